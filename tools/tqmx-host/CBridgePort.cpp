/*
 * Holds one device port's render and capture streams for a bridge. Captured bytes go from the
 * pin's callback through the splitter into the m_Captured ring, which the bridge empties; bytes
 * for the device go straight to the pin, and what it does not take waits for Pump. Apart from the
 * rings and the atomic members there is no locking here, so the owner has to serialise its calls.
 */
#include "tools/tqmx-host/CBridgePort.h"

#include <algorithm>

#include "platform/base/Log.h"

namespace {

constexpr size_t kWaitingLimit = 1 << 16;

} // namespace

CBridgePort::CBridgePort()
    : m_Splitter([this](const uint8_t* message, size_t length) {
          // Runs inside the capture callback, so a full ring is counted here and logged later by
          // CloseCapture.
          if (!m_Captured.Push(message, length))
              ++m_CaptureLost;
      })
{
}

CBridgePort::~CBridgePort()
{
    Detach();
}

void CBridgePort::Attach(std::string what, IPortMidi* port, std::function<void()> onCaptured)
{
    Detach();
    m_What = std::move(what);
    m_Port = port;
    if (m_Port)
        m_Port->AddRef();
    m_OnCaptured = std::move(onCaptured);
}

void CBridgePort::Detach()
{
    // Both streams close before the port they were opened on is released, and the callback they
    // may call is cleared after that.
    CloseRender();
    CloseCapture();
    if (m_Port)
        m_Port->Release();
    m_Port = nullptr;
    m_Waiting.clear();
    m_Received.Clear();
    m_Captured.Clear();
    m_OnCaptured = nullptr;
}

bool CBridgePort::OpenRender()
{
    if (m_Render)
        return true;
    if (!m_Port)
        return false;
    NTSTATUS status = KmMidiPinOpen(m_Port, false, nullptr, &m_Render);
    if (!NT_SUCCESS(status)) {
        m_Render = nullptr;
        LogWrite(LogCategory::Driver, "%s: the device's MIDI OUT cannot be opened (status 0x%08X)", m_What.c_str(),
                 static_cast<unsigned>(status));
        return false;
    }
    return true;
}

void CBridgePort::CloseRender()
{
    if (m_Render)
        KmMidiPinClose(m_Render);
    m_Render = nullptr;
    m_Waiting.clear();
    Logged("bytes for the device were dropped", &m_RenderLost);
}

bool CBridgePort::OpenCapture()
{
    if (m_Capture)
        return true;
    if (!m_Port)
        return false;
    // Reset before the pin opens, as bytes may arrive from then on.
    m_Splitter.Reset();
    NTSTATUS status = KmMidiPinOpen(
        m_Port, true,
        [this](const UCHAR* bytes, ULONG length) {
            m_Splitter.Put(bytes, length);
            if (m_OnCaptured)
                m_OnCaptured();
        },
        &m_Capture);
    if (!NT_SUCCESS(status)) {
        m_Capture = nullptr;
        LogWrite(LogCategory::Driver, "%s: the device's MIDI IN cannot be opened (status 0x%08X)", m_What.c_str(),
                 static_cast<unsigned>(status));
        return false;
    }
    m_CaptureOpen = true;
    return true;
}

void CBridgePort::CloseCapture()
{
    if (m_Capture)
        KmMidiPinClose(m_Capture);
    m_Capture = nullptr;
    m_CaptureOpen = false;
    // Taken and zeroed in one step, so no loss counted meanwhile by another thread disappears.
    unsigned lost = m_CaptureLost.exchange(0);
    Logged("messages from the device were dropped (no room)", &lost);
}

void CBridgePort::Logged(const char* what, unsigned* count)
{
    if (*count)
        LogWrite(LogCategory::Driver, "%s: %u %s", m_What.c_str(), *count, what);
    *count = 0;
}

void CBridgePort::Render(const uint8_t* bytes, size_t length)
{
    if (!m_Render) {
        m_RenderLost += static_cast<unsigned>(length);
        return;
    }
    // Written directly only when nothing waits; otherwise new bytes would overtake older ones.
    if (m_Waiting.empty()) {
        ULONG taken = KmMidiPinWrite(m_Render, bytes, static_cast<ULONG>(length));
        bytes += taken;
        length -= taken;
    }
    // With 65000 bytes waiting and 1000 more, room is 536: 536 are kept and 464 counted as lost.
    size_t room = kWaitingLimit - std::min(m_Waiting.size(), kWaitingLimit);
    size_t kept = std::min(room, length);
    m_Waiting.insert(m_Waiting.end(), bytes, bytes + kept);
    m_RenderLost += static_cast<unsigned>(length - kept);
}

// True when nothing is left waiting; false tells the caller to come back soon.
bool CBridgePort::Pump()
{
    if (m_Render && !m_Waiting.empty()) {
        ULONG taken = KmMidiPinWrite(m_Render, m_Waiting.data(), static_cast<ULONG>(m_Waiting.size()));
        m_Waiting.erase(m_Waiting.begin(), m_Waiting.begin() + taken);
    }
    if (!m_Render)
        m_Waiting.clear();
    return m_Waiting.empty();
}

// Drains m_Received in order through Render, so these bytes queue behind those already waiting.
bool CBridgePort::PumpReceived()
{
    uint8_t buffer[CRecordRing::kMaxRecord];
    while (size_t length = m_Received.FrontLength()) {
        m_Received.CopyFront(0, buffer, length);
        m_Received.Pop();
        Render(buffer, length);
    }
    return Pump();
}
