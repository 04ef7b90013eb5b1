// The devices' MIDI ports on a JACK server, while one runs: the client "Tqmx4402" with, for each
// device, an input port "<device> playback" (what programs send to the device) and an output port
// "<device> capture" (what the device sends). A device's render stream is open while its playback
// port has connections and its capture stream while its capture port has, as the system's MIDI
// stack opens a device while a program has it open. Without a server, the bridge tries again every
// two seconds; when the server stops, the streams are closed and the bridge waits for the next.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "tools/tqmx-host/CBridgePort.h"
#include "tools/tqmx-host/CTqmxHost.h"

class CJackMidiBridge final : public IHostDeviceObserver {
public:
    static constexpr int kDevices = 4;

    CJackMidiBridge();
    ~CJackMidiBridge();
    CJackMidiBridge(const CJackMidiBridge&) = delete;
    CJackMidiBridge& operator=(const CJackMidiBridge&) = delete;

    // Starts the worker, which reaches the server when there is one.
    void Start();
    // Closes the streams, the ports and the client.
    void Stop();

    // For tests and status: a server is reached; a device's streams are open (number 1 to 4).
    bool Connected();
    bool RenderOpen(int number);
    bool CaptureOpen(int number);

    void DeviceStarted(int slot, int number, IPortMidi* port) override;
    void DeviceGoing(int slot) override;

private:
    struct Device {
        int Slot = -1;
        std::string Name;
        CBridgePort Port;
        std::atomic<jack_port_t*> Playback{nullptr};
        std::atomic<jack_port_t*> Capture{nullptr};
        size_t Offset = 0;  // of the captured record being sent (process thread)
    };

    static int Process(jack_nframes_t frames, void* self);
    static void OnConnect(jack_port_id_t, jack_port_id_t, int, void* self);
    static void OnShutdown(void* self);
    void Send(Device& device, void* buffer);
    void Work();
    void Wake();
    // With m_Lock held.
    void ConnectServer();
    void DisconnectServer();
    void RegisterPorts(Device& device);
    void UnregisterPorts(Device& device);
    void WaitForCycle();
    void Evaluate(Device& device);

    Device m_Devices[kDevices];
    std::mutex m_Lock;  // the devices, their streams, the client (never taken by the process thread)
    jack_client_t* m_Client = nullptr;
    std::atomic<bool> m_ServerGone{false};
    std::atomic<bool> m_ConnectionsChanged{false};
    std::atomic<bool> m_InCycle{false};
    std::atomic<unsigned long> m_Cycles{0};
    std::atomic<unsigned> m_ReceivedLost{0};
    std::chrono::steady_clock::time_point m_NextTry{};
    int m_Wake = -1;
    std::atomic<bool> m_Stop{false};
    std::thread m_Worker;
};
