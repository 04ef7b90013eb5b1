// The devices' MIDI ports on a JACK server, while one runs: the client "Tqmx4402" (the same JACK
// client code as VEXA's, platform/midi/CJackClient.h) with, for each device, an input port
// "<device> playback" (what programs send to the device) and an output port "<device> capture"
// (what the device sends, written one period after it came). A device's render stream is open
// while its playback port has connections and its capture stream while its capture port has, as
// the system's MIDI stack opens a device while a program has it open. Without a server, the bridge
// tries again every two seconds; when the server stops, the streams are closed, the client is let
// go at once and the bridge waits for the next server, where the ports are made once again.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/midi/CJackClient.h"
#include "platform/midi/CJackMidiPort.h"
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
    // What comes in at a playback port goes into the device's Received ring (the client's thread
    // is its producer, the worker its consumer).
    class CReceiver : public IJackMidiReceiver {
    public:
        CReceiver(CJackMidiBridge& bridge, CBridgePort& port) : m_Bridge(bridge), m_Port(port) {}
        void OnJackMidi(const BYTE* data, size_t length, DWORD time) override;

    private:
        CJackMidiBridge& m_Bridge;
        CBridgePort& m_Port;
    };

    struct Device {
        int Slot = -1;
        std::string Name;
        CBridgePort Port;
        std::unique_ptr<CReceiver> Receiver;
        std::unique_ptr<CJackMidiPort> Playback;
        std::unique_ptr<CJackMidiPort> Capture;
    };

    void Work();
    void Wake();
    // With m_Lock held.
    void ConnectServer();
    void DisconnectServer();
    void RegisterPorts(Device& device);
    void UnregisterPorts(Device& device);
    void Evaluate(Device& device);
    void SendCaptured(Device& device);

    Device m_Devices[kDevices];
    std::mutex m_Lock;  // the devices, their streams and ports, the client
    std::shared_ptr<CJackClient> m_Client;
    std::atomic<bool> m_ConnectionsChanged{false};
    std::atomic<unsigned> m_ReceivedLost{0};
    std::chrono::steady_clock::time_point m_NextTry{};
    int m_Wake = -1;
    std::atomic<bool> m_Stop{false};
    std::thread m_Worker;
};
