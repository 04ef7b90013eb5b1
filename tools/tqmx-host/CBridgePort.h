// One device's port as one of the host's bridges (JACK, ALSA sequencer) offers it: a render pin
// that takes what programs send to the device, and a capture pin whose bytes, cut into whole
// messages, wait in a ring for the bridge to pass them on. Pins are opened while programs are
// connected, as the system's MIDI stack opens a device while a program has it open.
//
// Threads: the pins and Render/Pump belong to the bridge's worker (under the bridge's lock); the
// Received ring is filled by the bridge's receiving side and emptied by the worker; the Captured
// ring is filled by the capture pin (the kernel's clock thread) and emptied by the bridge's sending
// side.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/PortClass.h"
#include "tools/tqmx-host/CMidiMessageSplitter.h"
#include "tools/tqmx-host/CRecordRing.h"

class CBridgePort {
public:
    // what: for log lines ("JACK QL-4m"); onCaptured: called (on the kernel's clock thread) after
    // messages went into the Captured ring.
    CBridgePort();
    ~CBridgePort();
    CBridgePort(const CBridgePort&) = delete;
    CBridgePort& operator=(const CBridgePort&) = delete;

    void Attach(std::string what, IPortMidi* port, std::function<void()> onCaptured = nullptr);
    // Closes both pins and forgets the port; the rings are emptied.
    void Detach();
    bool Attached() const { return m_Port != nullptr; }
    const std::string& What() const { return m_What; }

    bool OpenRender();
    void CloseRender();
    bool OpenCapture();
    void CloseCapture();
    bool RenderOpen() const { return m_Render != nullptr; }
    bool CaptureOpen() const { return m_CaptureOpen.load(); }

    // Bytes for the device; what the pin cannot take now waits (bounded) for Pump.
    void Render(const uint8_t* bytes, size_t length);
    // Offers the waiting bytes again; true when none wait.
    bool Pump();
    // Moves the Received ring into the render pin; true when nothing waits.
    bool PumpReceived();

    CRecordRing& Received() { return m_Received; }
    CRecordRing& Captured() { return m_Captured; }

private:
    void Logged(const char* what, unsigned* count);

    std::string m_What;
    IPortMidi* m_Port = nullptr;  // referenced
    KmMidiPin* m_Render = nullptr;
    KmMidiPin* m_Capture = nullptr;
    std::atomic<bool> m_CaptureOpen{false};
    std::function<void()> m_OnCaptured;
    CMidiMessageSplitter m_Splitter;
    std::vector<uint8_t> m_Waiting;
    CRecordRing m_Received;
    CRecordRing m_Captured;
    std::atomic<unsigned> m_CaptureLost{0};
    unsigned m_RenderLost = 0;
};
