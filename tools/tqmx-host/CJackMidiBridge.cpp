#include "tools/tqmx-host/CJackMidiBridge.h"

#include <jack/midiport.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

#include "platform/base/Log.h"

namespace {

constexpr const char* kClientName = "Tqmx4402";
constexpr auto kRetry = std::chrono::seconds(2);

} // namespace

CJackMidiBridge::CJackMidiBridge()
{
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
    return m_Client != nullptr && !m_ServerGone;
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
    if (d.Slot >= 0) {
        UnregisterPorts(d);
        d.Port.Detach();
    }
    d.Slot = slot;
    d.Name = DevicePortName(number);
    d.Port.Attach("JACK " + d.Name, port);
    if (m_Client)
        RegisterPorts(d);
}

void CJackMidiBridge::DeviceGoing(int slot)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (Device& d : m_Devices)
        if (d.Slot == slot) {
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

int CJackMidiBridge::Process(jack_nframes_t frames, void* self)
{
    auto* bridge = static_cast<CJackMidiBridge*>(self);
    bridge->m_InCycle = true;
    bool received = false;
    for (Device& d : bridge->m_Devices) {
        if (jack_port_t* playback = d.Playback.load()) {
            void* buffer = jack_port_get_buffer(playback, frames);
            uint32_t count = jack_midi_get_event_count(buffer);
            for (uint32_t i = 0; i < count; ++i) {
                jack_midi_event_t event;
                if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0)
                    continue;
                if (d.Port.Received().Push(event.buffer, event.size))
                    received = true;
                else
                    ++bridge->m_ReceivedLost;
            }
        }
        if (jack_port_t* capture = d.Capture.load()) {
            void* buffer = jack_port_get_buffer(capture, frames);
            jack_midi_clear_buffer(buffer);
            bridge->Send(d, buffer);
        }
    }
    if (received)
        bridge->Wake();
    ++bridge->m_Cycles;
    bridge->m_InCycle = false;
    return 0;
}

// The captured messages into the port's buffer: as many as fit this cycle, a message too long
// for what is left in pieces (the rest in the next cycles).
void CJackMidiBridge::Send(Device& d, void* buffer)
{
    CRecordRing& ring = d.Port.Captured();
    while (size_t length = ring.FrontLength()) {
        size_t room = jack_midi_max_event_size(buffer);
        if (room == 0)
            return;
        size_t piece = std::min(length - d.Offset, room);
        jack_midi_data_t* data = jack_midi_event_reserve(buffer, 0, piece);
        if (!data)
            return;
        ring.CopyFront(d.Offset, data, piece);
        d.Offset += piece;
        if (d.Offset == length) {
            ring.Pop();
            d.Offset = 0;
        }
    }
}

void CJackMidiBridge::OnConnect(jack_port_id_t, jack_port_id_t, int, void* self)
{
    auto* bridge = static_cast<CJackMidiBridge*>(self);
    bridge->m_ConnectionsChanged = true;
    bridge->Wake();
}

void CJackMidiBridge::OnShutdown(void* self)
{
    auto* bridge = static_cast<CJackMidiBridge*>(self);
    bridge->m_ServerGone = true;
    bridge->Wake();
}

void CJackMidiBridge::Work()
{
    bool waiting = false;
    while (!m_Stop) {
        pollfd fd{m_Wake, POLLIN, 0};
        // Bytes that a stream did not take yet are offered again soon.
        ::poll(&fd, 1, waiting ? 1 : 250);
        uint64_t count;
        (void)!::read(m_Wake, &count, sizeof(count));
        if (m_Stop)
            break;
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_ServerGone) {
            LogWrite(LogCategory::Driver, "JACK: the server has stopped; the devices' JACK ports are gone");
            DisconnectServer();
        }
        if (!m_Client && std::chrono::steady_clock::now() >= m_NextTry) {
            ConnectServer();
            m_NextTry = std::chrono::steady_clock::now() + kRetry;
        }
        if (m_Client && m_ConnectionsChanged.exchange(false))
            for (Device& d : m_Devices)
                Evaluate(d);
        waiting = false;
        for (Device& d : m_Devices)
            if (d.Slot >= 0 && !d.Port.PumpReceived())
                waiting = true;
        if (unsigned lost = m_ReceivedLost.exchange(0))
            LogWrite(LogCategory::Driver, "JACK: %u messages for the devices were dropped (no room)", lost);
    }
}

void CJackMidiBridge::ConnectServer()
{
    jack_status_t status;
    jack_client_t* client =
        jack_client_open(kClientName, static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &status);
    if (!client) {
        if (status & JackNameNotUnique)
            LogWrite(LogCategory::Driver, "JACK: another client is named %s; the devices are not offered", kClientName);
        return;
    }
    jack_set_process_callback(client, &CJackMidiBridge::Process, this);
    jack_set_port_connect_callback(client, &CJackMidiBridge::OnConnect, this);
    jack_on_shutdown(client, &CJackMidiBridge::OnShutdown, this);
    if (jack_activate(client) != 0) {
        jack_client_close(client);
        return;
    }
    m_Client = client;
    m_ServerGone = false;
    LogWrite(LogCategory::Driver, "JACK: the devices are offered as client %s", kClientName);
    for (Device& d : m_Devices)
        if (d.Slot >= 0)
            RegisterPorts(d);
    m_ConnectionsChanged = true;
}

void CJackMidiBridge::DisconnectServer()
{
    if (!m_Client)
        return;
    for (Device& d : m_Devices) {
        d.Port.CloseRender();
        d.Port.CloseCapture();
        d.Playback = nullptr;
        d.Capture = nullptr;
    }
    // After the close the process thread runs no more: the rings are the worker's alone.
    jack_client_close(m_Client);
    m_Client = nullptr;
    m_ServerGone = false;
    m_InCycle = false;
    for (Device& d : m_Devices) {
        d.Offset = 0;
        d.Port.Received().Clear();
        d.Port.Captured().Clear();
    }
}

void CJackMidiBridge::RegisterPorts(Device& d)
{
    std::string playback = d.Name + " playback";
    std::string capture = d.Name + " capture";
    jack_port_t* in = jack_port_register(m_Client, playback.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_port_t* out = jack_port_register(m_Client, capture.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!in || !out) {
        LogWrite(LogCategory::Driver, "JACK: the ports of %s cannot be made", d.Name.c_str());
        if (in)
            jack_port_unregister(m_Client, in);
        if (out)
            jack_port_unregister(m_Client, out);
        return;
    }
    d.Offset = 0;
    d.Playback = in;
    d.Capture = out;
}

void CJackMidiBridge::UnregisterPorts(Device& d)
{
    jack_port_t* in = d.Playback.exchange(nullptr);
    jack_port_t* out = d.Capture.exchange(nullptr);
    d.Port.CloseRender();
    d.Port.CloseCapture();
    if (!m_Client)
        return;
    // A cycle that took the ports before they were cleared ends first.
    WaitForCycle();
    if (in)
        jack_port_unregister(m_Client, in);
    if (out)
        jack_port_unregister(m_Client, out);
    d.Offset = 0;
}

void CJackMidiBridge::WaitForCycle()
{
    unsigned long cycles = m_Cycles.load();
    for (int i = 0; i < 10000 && m_InCycle.load() && m_Cycles.load() == cycles; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (m_InCycle.load() && m_Cycles.load() == cycles)
        LogWrite(LogCategory::Driver, "JACK: a process cycle did not end within 1 s");
}

void CJackMidiBridge::Evaluate(Device& d)
{
    jack_port_t* in = d.Playback.load();
    jack_port_t* out = d.Capture.load();
    if (!in || !out)
        return;
    if (jack_port_connected(in) > 0)
        d.Port.OpenRender();
    else
        d.Port.CloseRender();
    if (jack_port_connected(out) > 0)
        d.Port.OpenCapture();
    else
        d.Port.CloseCapture();
}
