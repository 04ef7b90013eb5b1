/*
 * Offers the MIDI ports of other JACK clients as numbered input and output devices, and opens one
 * by making an own port connected to it. Each list, name or open request first obtains the shared
 * client, reopening it if its server stopped, and then reads the port list afresh, so an index
 * counts only against the list of that moment. An opened device owns its port and is also that
 * port's receiver: received events and the loss of the connection go straight through it to the
 * caller's sink or events object.
 */
#include "platform/midi/CJackMidiBackend.h"

#include <mutex>
#include <set>
#include <vector>

#include "platform/base/Log.h"
#include "platform/midi/CJackClient.h"
#include "platform/midi/CJackMidiPort.h"
#include "platform/midi/CMidiSendFailures.h"

namespace {

constexpr const char* kClientName = "VEXA";

// An open input: the port's events go to the MIDI API's sink.
class CJackInput : public IMidiBackendInput, public IJackMidiReceiver {
public:
    // The sink is borrowed, and events reach it on the client's thread.
    explicit CJackInput(IMidiInputSink* sink) : m_Sink(sink) {}
    // The port needs its receiver when it is registered, so this object exists first and gets the
    // port afterwards. The handlers below use only m_Sink, so they also work before this call.
    void Take(std::unique_ptr<CJackMidiPort> port) { m_Port = std::move(port); }
    void OnJackMidi(const BYTE* data, size_t length, DWORD time) override { m_Sink->OnMidiInput(data, length, time); }
    void OnJackPortLost(const char* reason) override { m_Sink->OnMidiDeviceLost(reason); }

private:
    IMidiInputSink* m_Sink;
    std::unique_ptr<CJackMidiPort> m_Port;  // goes first: no event comes after the destructor
};

// An open output. It is a receiver too, because that is how the port tells of a lost connection.
class CJackOutput : public IMidiBackendOutput, public IJackMidiReceiver {
public:
    CJackOutput(const std::string& device, IMidiPortEvents* events) : m_Events(events), m_Failures(device) {}
    // Drops the port while the members its receiver calls rely on still exist.
    ~CJackOutput() override { m_Port.reset(); }
    void Take(std::unique_ptr<CJackMidiPort> port) { m_Port = std::move(port); }
    // Needs the port from Take. The result of each send, good or bad, is also passed to
    // m_Failures, with the port's reason when it failed.
    bool Send(const BYTE* data, size_t length) override
    {
        const char* reason = nullptr;
        if (!m_Port->Send(data, length, &reason)) {
            m_Failures.Failed(length, reason);
            return false;
        }
        m_Failures.Recovered();
        return true;
    }
    void OnJackMidi(const BYTE*, size_t, DWORD) override {}
    void OnJackPortLost(const char* reason) override
    {
        if (m_Events)
            m_Events->OnMidiDeviceLost(reason);
    }

private:
    // May be null: then a lost connection is not passed on.
    IMidiPortEvents* m_Events;
    CMidiSendFailures m_Failures;
    std::unique_ptr<CJackMidiPort> m_Port;
};

class CJackMidiBackend : public IMidiBackend {
public:
    explicit CJackMidiBackend(std::shared_ptr<CJackClient> client) : m_Client(std::move(client)) {}
    const char* Name() const override { return "jack"; }
    // The client's thread hands received events on (CJackClient).
    bool DeliversOnItsOwnThread() const override { return true; }
    // The client goes from the server at once, and no other is opened.
    void LetGo() override
    {
        // Client() tests m_LetGo under the same lock, so no request can open a new client once
        // this has run.
        std::lock_guard<std::mutex> lock(m_Lock);
        m_LetGo = true;
        if (m_Client)
            m_Client->Close();
    }

    UINT InputCount() override { return static_cast<UINT>(Ports(false).size()); }
    UINT OutputCount() override { return static_cast<UINT>(Ports(true).size()); }
    bool InputName(UINT index, std::string* name) override { return Pick(Ports(false), index, name, nullptr); }
    bool OutputName(UINT index, std::string* name) override { return Pick(Ports(true), index, name, nullptr); }

    MMRESULT OpenInput(UINT index, IMidiInputSink* sink, std::unique_ptr<IMidiBackendInput>* input) override
    {
        std::string listed;
        std::string full;
        std::shared_ptr<CJackClient> client;
        // Without a client the list is empty and every index fails here, so client is not null
        // below.
        if (!Pick(Ports(false, &client), index, &listed, &full))
            return MMSYSERR_BADDEVICEID;
        auto result = std::make_unique<CJackInput>(sink);
        // Registers on the very client that gave the list, even if another thread has replaced
        // m_Client since.
        std::unique_ptr<CJackMidiPort> port = Register(*client, listed + " in", true, full, result.get());
        if (!port)
            return MIDIERR_NODEVICE;
        result->Take(std::move(port));
        *input = std::move(result);
        return MMSYSERR_NOERROR;
    }

    MMRESULT OpenOutput(UINT index, IMidiPortEvents* events, std::unique_ptr<IMidiBackendOutput>* output) override
    {
        std::string listed;
        std::string full;
        std::shared_ptr<CJackClient> client;
        if (!Pick(Ports(true, &client), index, &listed, &full))
            return MMSYSERR_BADDEVICEID;
        auto result = std::make_unique<CJackOutput>(full, events);
        std::unique_ptr<CJackMidiPort> port = Register(*client, listed + " out", false, full, result.get());
        if (!port)
            return MIDIERR_NODEVICE;
        result->Take(std::move(port));
        *output = std::move(result);
        return MMSYSERR_NOERROR;
    }

private:
    // The client, a new one when the server stopped (null while none runs, and after LetGo).
    std::shared_ptr<CJackClient> Client()
    {
        // Held during the open as well, so that two threads finding a stopped client do not each
        // open one.
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_LetGo)
            return nullptr;
        if (!m_Client || m_Client->Stopped()) {
            std::string reason;
            m_Client = CJackClient::Open(kClientName, false, &reason);
            // Callers may ask again and again while no server runs; only a reason that differs
            // from the last is logged. A success clears m_Reason, so the same failure is logged
            // anew later.
            if (!m_Client && reason != m_Reason)
                LogWrite(LogCategory::Midi, "MIDI (JACK): %s", reason.c_str());
            m_Reason = m_Client ? std::string() : reason;
        }
        return m_Client;
    }
    // Full names of the ports of others that take data (sinks) or give it, in the server's order.
    std::vector<std::string> Ports(bool sinks, std::shared_ptr<CJackClient>* used = nullptr)
    {
        std::shared_ptr<CJackClient> client = Client();
        if (used)
            *used = client;
        return client ? client->OtherPorts(sinks) : std::vector<std::string>();
    }
    static bool Pick(const std::vector<std::string>& names, UINT index, std::string* listed, std::string* full)
    {
        if (index >= names.size())
            return false;
        // The device names are made from the whole list, then picked by the same index as the full
        // name.
        if (listed)
            *listed = MidiPortDeviceNames(names)[index];
        if (full)
            *full = names[index];
        return true;
    }
    // A port of VEXA's client connected to the device's; a name in use gets a number.
    static std::unique_ptr<CJackMidiPort> Register(CJackClient& client, const std::string& name, bool input,
                                                   const std::string& device, IJackMidiReceiver* receiver)
    {
        std::string reason;
        std::string candidate = name;
        for (int n = 2; n < 100; ++n) {
            if (auto port = client.AddPort(candidate, input, device, receiver, &reason))
                return port;
            // Only a reason with this 17-character beginning leads to another name; any other ends
            // the tries, so the wording must match what AddPort reports.
            if (reason.compare(0, 17, "JACK refused the ") != 0)
                break;
            // For "X in" the tries are "X in", "X in 2", "X in 3" and so on up to "X in 98", as
            // the loop ends before the name made at n = 99 is used.
            candidate = name + " " + std::to_string(n);
        }
        LogWrite(LogCategory::Midi, "MIDI %s \"%s\": %s", input ? "IN" : "OUT", device.c_str(), reason.c_str());
        return nullptr;
    }

    std::mutex m_Lock;
    std::shared_ptr<CJackClient> m_Client;
    std::string m_Reason;  // why the last try to reach the server failed
    bool m_LetGo = false;
};

} // namespace

// The first open hands its reason to the caller instead of logging it; later opens go through
// Client().
std::unique_ptr<IMidiBackend> CreateJackMidiBackend(std::string* reason)
{
    std::shared_ptr<CJackClient> client = CJackClient::Open(kClientName, false, reason);
    if (!client)
        return nullptr;
    return std::make_unique<CJackMidiBackend>(std::move(client));
}
