// The devices' MIDI ports on the ALSA sequencer, where the system has one (/dev/snd/seq): the
// client "Tqmx4402" with one port "<device>" per device that programs both write to and read from.
// A device's render stream is open while a program writes to its port (a subscription to it) and
// its capture stream while one reads from it, as the system's MIDI stack opens a device while a
// program has it open; the client follows the system's announcements of subscriptions.
#pragma once

#include <alsa/asoundlib.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "tools/tqmx-host/CBridgePort.h"
#include "tools/tqmx-host/CTqmxHost.h"

class CAlsaMidiBridge final : public IHostDeviceObserver {
public:
    static constexpr int kDevices = 4;

    CAlsaMidiBridge();
    ~CAlsaMidiBridge();
    CAlsaMidiBridge(const CAlsaMidiBridge&) = delete;
    CAlsaMidiBridge& operator=(const CAlsaMidiBridge&) = delete;

    // Whether the system has a sequencer.
    static bool Available();
    // Opens the sequencer client and starts the worker; false (logged) when it cannot.
    bool Start();
    void Stop();

    void DeviceStarted(int slot, int number, IPortMidi* port) override;
    void DeviceGoing(int slot) override;

private:
    struct Device {
        int Slot = -1;
        std::string Name;
        int SeqPort = -1;
        CBridgePort Port;
        snd_midi_event_t* Encoder = nullptr;
        snd_midi_event_t* Decoder = nullptr;
    };

    void Work();
    void Wake();
    // With m_Lock held.
    void MakePort(Device& device);
    void RemovePort(Device& device);
    void Evaluate(Device& device);
    void Receive();
    void SendCaptured(Device& device);

    Device m_Devices[kDevices];
    std::mutex m_Lock;  // the devices, their streams, the sequencer
    snd_seq_t* m_Seq = nullptr;
    int m_Announce = -1;  // the client's own port for the system's announcements
    int m_Wake = -1;
    std::atomic<bool> m_Stop{false};
    std::thread m_Worker;
};
