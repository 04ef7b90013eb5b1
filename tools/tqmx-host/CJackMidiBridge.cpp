/*
 * One worker thread keeps the JACK client, its ports and the device pins in step, under m_Lock.
 * Other threads only leave work for it, in rings or atomic flags, and call Wake; calls about
 * devices take the lock themselves. Each round deals with a lost server, tries to connect, opens
 * or closes pins after connection changes, and then moves bytes both ways. Ports are always
 * released before the device port they feed is detached.
 */
#include "tools/tqmx-host/CJackMidiBridge.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

#include "platform/base/Log.h"

namespace {

constexpr const char* kClientName = "Tqmx4402";
constexpr auto kRetry = std::chrono::seconds(2);

} // namespace

void CJackMidiBridge::CReceiver::OnJackMidi(const BYTE* data, size_t length, DWORD)
{
    // The ring takes records of a bounded length; the bytes are a stream to the device.
    for (size_t at = 0; at < length; at += CRecordRing::kMaxRecord) {
        // A length of two full records and 5 bytes is pushed as three pieces, the last one of 5
        // bytes.
        size_t piece = std::min(length - at, CRecordRing::kMaxRecord);
        // Runs on the client's thread, so a full ring is only counted here and the worker writes
        // the log line.
        if (!m_Port.Received().Push(data + at, piece))
            ++m_Bridge.m_ReceivedLost;
    }
    m_Bridge.Wake();
}

CJackMidiBridge::CJackMidiBridge()
{
    // Non-blocking, so that the worker's read returns at once after a poll that merely timed out.
    m_Wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CJackMidiBridge::~CJackMidiBridge()
{
    Stop();
    if (m_Wake >= 0)
        ::close(m_Wake);
}

void CJackMidiBridge::Start()
{
    if (m_Worker.joinable())
        return;
    m_Stop = false;
    m_Worker = std::thread([this] { Work(); });
}

// The worker is joined before m_Lock is taken; it takes that lock in each round, so waiting for it
// with the lock held could hang.
void CJackMidiBridge::Stop()
{
    if (m_Worker.joinable()) {
        m_Stop = true;
        Wake();
        m_Worker.join();
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    DisconnectServer();
    for (Device& d : m_Devices) {
        d.Port.Detach();
        d.Slot = -1;
    }
}

bool CJackMidiBridge::Connected()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Client != nullptr && !m_Client->Stopped();
}

bool CJackMidiBridge::RenderOpen(int number)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return number >= 1 && number <= kDevices && m_Devices[number - 1].Port.RenderOpen();
}

bool CJackMidiBridge::CaptureOpen(int number)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return number >= 1 && number <= kDevices && m_Devices[number - 1].Port.CaptureOpen();
}

void CJackMidiBridge::DeviceStarted(int slot, int number, IPortMidi* port)
{
    if (number < 1 || number > kDevices)
        return;
    std::lock_guard<std::mutex> lock(m_Lock);
    Device& d = m_Devices[number - 1];
    // A device already held under this number is taken down first, so that its ports and pins do
    // not outlive it.
    if (d.Slot >= 0) {
        UnregisterPorts(d);
        d.Port.Detach();
    }
    d.Slot = slot;
    d.Name = DevicePortName(number);
    d.Port.Attach("JACK " + d.Name, port, [this] { Wake(); });
    // Without a client, the device just waits in its place; ConnectServer makes its ports later.
    if (m_Client)
        RegisterPorts(d);
}

void CJackMidiBridge::DeviceGoing(int slot)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (Device& d : m_Devices)
        if (d.Slot == slot) {
            // The ports go first, so no receiver is still filling the ring when the port is
            // detached.
            UnregisterPorts(d);
            d.Port.Detach();
            d.Slot = -1;
        }
}

void CJackMidiBridge::Wake()
{
    uint64_t one = 1;
    if (m_Wake >= 0)
        (void)!::write(m_Wake, &one, sizeof(one));
}

void CJackMidiBridge::Work()
{
    // True after a round in which a pin left bytes over; the next wait is then 1 ms instead of
    // 250. The longer limit also lets the retry and the check for a stopped server run without a
    // wake.
    bool waiting = false;
    while (!m_Stop) {
        pollfd fd{m_Wake, POLLIN, 0};
        // Bytes that a stream did not take yet are offered again soon.
        ::poll(&fd, 1, waiting ? 1 : 250);
        // One read sets the counter back to zero, however many wakes came, so they merge into one
        // round.
        uint64_t count;
        (void)!::read(m_Wake, &count, sizeof(count));
        if (m_Stop)
            break;
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Client && m_Client->Stopped()) {
            LogWrite(LogCategory::Driver, "JACK: the server has stopped; the devices' JACK ports are gone");
            DisconnectServer();
            // Lets the connection test just below try again in this same round.
            m_NextTry = std::chrono::steady_clock::now();
        }
        if (!m_Client && std::chrono::steady_clock::now() >= m_NextTry) {
            ConnectServer();
            m_NextTry = std::chrono::steady_clock::now() + kRetry;
        }
        // The flag is cleared before the ports are looked at, so a change that comes meanwhile
        // sets it again and is seen next round. Without a client it stays set.
        if (m_Client && m_ConnectionsChanged.exchange(false))
            for (Device& d : m_Devices)
                Evaluate(d);
        waiting = false;
        for (Device& d : m_Devices) {
            if (d.Slot < 0)
                continue;
            SendCaptured(d);
            if (!d.Port.PumpReceived())
                waiting = true;
        }
        if (unsigned lost = m_ReceivedLost.exchange(0))
            LogWrite(LogCategory::Driver, "JACK: %u messages for the devices were dropped (no room)", lost);
    }
}

void CJackMidiBridge::ConnectServer()
{
    std::string reason;
    std::shared_ptr<CJackClient> client = CJackClient::Open(kClientName, true, &reason);
    if (!client) {
        // Only a reason that begins with "another" is logged; other failures end the attempt
        // without a line, and the worker tries again later.
        if (reason.compare(0, 7, "another") == 0)
            LogWrite(LogCategory::Driver, "JACK: %s; the devices are not offered", reason.c_str());
        return;
    }
    // The callback only sets a flag and wakes the worker. It takes no lock, so it cannot block on
    // a worker that holds m_Lock.
    client->SetGraphWatcher([this] {
        m_ConnectionsChanged = true;
        Wake();
    });
    m_Client = std::move(client);
    LogWrite(LogCategory::Driver, "JACK: the devices are offered as client %s", kClientName);
    for (Device& d : m_Devices)
        if (d.Slot >= 0)
            RegisterPorts(d);
    // Makes the worker look at every port once, even if no change is reported after the
    // connection.
    m_ConnectionsChanged = true;
}

void CJackMidiBridge::DisconnectServer()
{
    if (!m_Client)
        return;
    for (Device& d : m_Devices)
        UnregisterPorts(d);
    // The watcher holds a pointer to this bridge, so it is removed before the client is let go;
    // the client is shared and might live longer.
    m_Client->SetGraphWatcher(nullptr);
    m_Client.reset();
}

void CJackMidiBridge::RegisterPorts(Device& d)
{
    std::string reason;
    // Made before the playback port, which is given a plain pointer to it.
    d.Receiver = std::make_unique<CReceiver>(*this, d.Port);
    d.Playback = m_Client->AddPort(d.Name + " playback", true, "", d.Receiver.get(), &reason);
    if (d.Playback)
        d.Capture = m_Client->AddPort(d.Name + " capture", false, "", nullptr, &reason);
    // A device has both ports or neither: if one fails, the other is taken back, and Evaluate then
    // passes the device over.
    if (!d.Playback || !d.Capture) {
        LogWrite(LogCategory::Driver, "JACK: the ports of %s cannot be made: %s", d.Name.c_str(), reason.c_str());
        UnregisterPorts(d);
    }
}

// The receiver must outlive the playback port that points to it, and the rings are cleared last,
// when nothing fills them from the JACK side. Ports that were never made are no problem.
void CJackMidiBridge::UnregisterPorts(Device& d)
{
    d.Port.CloseRender();
    d.Port.CloseCapture();
    d.Playback.reset();  // no event comes for it after this
    d.Capture.reset();
    d.Receiver.reset();
    d.Port.Received().Clear();
    d.Port.Captured().Clear();
}

// Runs for every device after any change, so the open and close calls may also reach a pin already
// in that state.
void CJackMidiBridge::Evaluate(Device& d)
{
    if (!d.Playback || !d.Capture)
        return;
    if (d.Playback->Connected())
        d.Port.OpenRender();
    else
        d.Port.CloseRender();
    if (d.Capture->Connected())
        d.Port.OpenCapture();
    else
        d.Port.CloseCapture();
}

// The device's captured messages out at its capture port, whole, in their order.
void CJackMidiBridge::SendCaptured(Device& d)
{
    CRecordRing& ring = d.Port.Captured();
    uint8_t message[CRecordRing::kMaxRecord];
    // A length of zero means that the ring is empty. Messages are taken out even without a capture
    // port, so old ones do not pile up for a later connection.
    while (size_t length = ring.FrontLength()) {
        ring.CopyFront(0, message, length);
        ring.Pop();
        if (d.Capture)
            d.Capture->Send(message, length);
    }
}
