#include "platform/midi/CRtMidiBackend.h"

#include <RtMidi.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Log.h"

namespace {

constexpr const char* kClientName = "VEXA";

// What RtMidi reported through its error callback since it was last asked. RtMidi calls the
// callback on the thread that made the call which failed.
class CRtErrors {
public:
    explicit CRtErrors(std::string what) : m_What(std::move(what)) {}
    static void Callback(RtMidiError::Type type, const std::string& text, void* user)
    {
        if (type != RtMidiError::DEBUG_WARNING)
            static_cast<CRtErrors*>(user)->m_Text = text.empty() ? "unknown RtMidi error" : text;
    }
    template <class RT>
    void Install(RT& rt)
    {
        rt.setErrorCallback(&CRtErrors::Callback, this);
    }
    // The text of the error reported since the last call, empty if none.
    std::string Take() { return std::exchange(m_Text, std::string()); }
    // Logs what was reported, once for a run of the same text.
    void Log()
    {
        std::string text = Take();
        if (!text.empty() && text != m_Logged)
            LogWrite(LogCategory::Midi, "MIDI %s: %s", m_What.c_str(), text.c_str());
        m_Logged = text;
    }

private:
    std::string m_What;
    std::string m_Text;
    std::string m_Logged;
};

// Whether a port belongs to one of VEXA's own clients ("VEXA:..." or "VEXA-01:...").
bool IsOwnPort(const std::string& name)
{
    std::string prefix = kClientName;
    if (name.compare(0, prefix.size(), prefix) != 0)
        return false;
    size_t i = prefix.size();
    if (i < name.size() && name[i] == ':')
        return true;
    if (i < name.size() && name[i] == '-') {
        ++i;
        while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])))
            ++i;
        return i < name.size() && name[i] == ':';
    }
    return false;
}

template <class RT>
std::vector<std::string> PortNames(RT& rt)
{
    std::vector<std::string> names;
    unsigned count = rt.getPortCount();
    for (unsigned i = 0; i < count; ++i)
        names.push_back(rt.getPortName(i));
    return names;
}

// A client of the JACK server that only looks: whether a port exists, what it is connected to,
// whether the server still runs. RtMidi tells none of this: a message sent to a port that is gone
// disappears without an error.
class CJackWatch {
public:
    static std::shared_ptr<CJackWatch> Open()
    {
        jack_status_t status;
        jack_client_t* client = jack_client_open(kClientName, JackNoStartServer, &status);
        if (!client)
            return nullptr;
        auto watch = std::shared_ptr<CJackWatch>(new CJackWatch(client));
        jack_on_info_shutdown(client, &CJackWatch::OnShutdown, watch.get());
        return watch;
    }
    ~CJackWatch() { jack_client_close(m_Client); }

    bool Stopped() const { return m_Stopped.load(std::memory_order_acquire); }
    jack_port_t* Port(const std::string& name) const { return jack_port_by_name(m_Client, name.c_str()); }
    std::vector<std::string> Connections(const jack_port_t* port) const
    {
        std::vector<std::string> names;
        if (!port)
            return names;
        if (const char** list = jack_port_get_all_connections(m_Client, port)) {
            for (const char** n = list; *n; ++n)
                names.push_back(*n);
            jack_free(list);
        }
        return names;
    }

private:
    explicit CJackWatch(jack_client_t* client) : m_Client(client) {}
    static void OnShutdown(jack_status_t, const char*, void* user)
    {
        static_cast<CJackWatch*>(user)->m_Stopped.store(true, std::memory_order_release);
    }

    jack_client_t* m_Client;
    std::atomic<bool> m_Stopped{false};
};

class CRtInput : public IMidiBackendInput {
public:
    CRtInput(IMidiInputSink* sink, const std::string& name) : m_Errors("IN \"" + name + "\""), m_Sink(sink) {}
    ~CRtInput() override
    {
        if (!m_In)
            return;
        try {
            m_In->closePort();
            m_In->cancelCallback();
        } catch (const RtMidiError&) {
        }
        m_Errors.Log();
    }
    CRtErrors& Errors() { return m_Errors; }
    void Take(std::unique_ptr<RtMidiIn> in) { m_In = std::move(in); }
    static void Callback(double, std::vector<unsigned char>* message, void* user)
    {
        auto* self = static_cast<CRtInput*>(user);
        if (message && !message->empty())
            self->m_Sink->OnMidiInput(message->data(), message->size());
    }

private:
    CRtErrors m_Errors;
    std::unique_ptr<RtMidiIn> m_In;
    IMidiInputSink* m_Sink;
};

// An open output. A send that RtMidi reports as failed, or that could not reach the port, returns
// false with a log line; a run of failures for the same reason logs its first and then a count.
class CRtOutput : public IMidiBackendOutput {
public:
    explicit CRtOutput(const std::string& name) : m_Name(name), m_Errors("OUT \"" + name + "\"") {}
    ~CRtOutput() override
    {
        if (m_Out) {
            try {
                m_Out->closePort();
            } catch (const RtMidiError&) {
            }
        }
        Recovered();
    }
    CRtErrors& Errors() { return m_Errors; }
    void Take(std::unique_ptr<RtMidiOut> out) { m_Out = std::move(out); }
    // JACK: the watch, the port sent to, and VEXA's own port connected to it (null when unknown).
    void Watch(std::shared_ptr<CJackWatch> watch, jack_port_t* own)
    {
        m_Watch = std::move(watch);
        m_Own = own;
    }

    bool Send(const BYTE* data, size_t length) override
    {
        if (const char* reason = Unreachable()) {
            Failed(length, reason);
            return false;
        }
        m_Errors.Take();
        try {
            m_Out->sendMessage(data, length);
        } catch (const RtMidiError& e) {
            Failed(length, e.getMessage());
            return false;
        }
        std::string error = m_Errors.Take();
        if (!error.empty()) {
            Failed(length, error);
            return false;
        }
        Recovered();
        return true;
    }

private:
    const char* Unreachable() const
    {
        if (!m_Watch)
            return nullptr;
        if (m_Watch->Stopped())
            return "the JACK server has stopped";
        if (!m_Watch->Port(m_Name))
            return "the port is gone";
        if (m_Own && jack_port_connected(m_Own) <= 0)
            return "VEXA's connection to the port was removed";
        return nullptr;
    }
    void Failed(size_t length, const std::string& reason)
    {
        if (reason == m_Reason) {
            ++m_Repeated;
            return;
        }
        Recovered();
        m_Reason = reason;
        LogWrite(LogCategory::Midi, "MIDI OUT \"%s\": a message of %zu bytes was not sent: %s", m_Name.c_str(),
                 length, reason.c_str());
    }
    void Recovered()
    {
        if (m_Repeated)
            LogWrite(LogCategory::Midi, "MIDI OUT \"%s\": %d more messages were not sent: %s", m_Name.c_str(),
                     m_Repeated, m_Reason.c_str());
        m_Repeated = 0;
        m_Reason.clear();
    }

    const std::string m_Name;  // the port's full name
    CRtErrors m_Errors;
    std::unique_ptr<RtMidiOut> m_Out;
    std::shared_ptr<CJackWatch> m_Watch;
    jack_port_t* m_Own = nullptr;
    std::string m_Reason;  // of the failures in a row
    int m_Repeated = 0;    // failures for it after the first
};

class CRtMidiBackend : public IMidiBackend {
public:
    CRtMidiBackend(RtMidi::Api api, std::unique_ptr<RtMidiIn> in, std::unique_ptr<RtMidiOut> out,
                   std::shared_ptr<CJackWatch> watch)
        : m_Api(api), m_InErrors("IN (device list)"), m_OutErrors("OUT (device list)"), m_In(std::move(in)),
          m_Out(std::move(out)), m_Watch(std::move(watch))
    {
        m_InErrors.Install(*m_In);
        m_OutErrors.Install(*m_Out);
    }
    const char* Name() const override { return m_Api == RtMidi::UNIX_JACK ? "jack" : "alsa"; }

    UINT InputCount() override { return static_cast<UINT>(Inputs().size()); }
    UINT OutputCount() override { return static_cast<UINT>(Outputs().size()); }
    bool InputName(UINT index, std::string* name) override { return Pick(Inputs(), index, name, nullptr); }
    bool OutputName(UINT index, std::string* name) override { return Pick(Outputs(), index, name, nullptr); }

    MMRESULT OpenInput(UINT index, IMidiInputSink* sink, std::unique_ptr<IMidiBackendInput>* input) override
    {
        std::string full;
        if (!Pick(Inputs(), index, nullptr, &full))
            return MMSYSERR_BADDEVICEID;
        auto result = std::make_unique<CRtInput>(sink, full);
        try {
            auto in = std::make_unique<RtMidiIn>(m_Api, kClientName, 1024);
            result->Errors().Install(*in);
            in->ignoreTypes(false, false, false);
            int port = Find(PortNames(*in), full);
            if (port < 0) {
                result->Errors().Log();
                return MIDIERR_NODEVICE;
            }
            in->setCallback(&CRtInput::Callback, result.get());
            in->openPort(static_cast<unsigned>(port), "in");
            result->Errors().Log();
            if (!in->isPortOpen())
                return MMSYSERR_ALLOCATED;
            result->Take(std::move(in));
            *input = std::move(result);
        } catch (const RtMidiError& e) {
            LogWrite(LogCategory::Midi, "MIDI IN \"%s\": %s", full.c_str(), e.getMessage().c_str());
            return MMSYSERR_ERROR;
        }
        return MMSYSERR_NOERROR;
    }

    MMRESULT OpenOutput(UINT index, std::unique_ptr<IMidiBackendOutput>* output) override
    {
        std::string full;
        if (!Pick(Outputs(), index, nullptr, &full))
            return MMSYSERR_BADDEVICEID;
        auto result = std::make_unique<CRtOutput>(full);
        try {
            auto out = std::make_unique<RtMidiOut>(m_Api, kClientName);
            result->Errors().Install(*out);
            int port = Find(PortNames(*out), full);
            if (port < 0) {
                result->Errors().Log();
                return MIDIERR_NODEVICE;
            }
            std::vector<std::string> before;
            if (m_Watch)
                before = m_Watch->Connections(m_Watch->Port(full));
            out->openPort(static_cast<unsigned>(port), "out");
            result->Errors().Log();
            if (!out->isPortOpen())
                return MMSYSERR_ALLOCATED;
            if (m_Watch)
                result->Watch(m_Watch, OwnPort(before, m_Watch->Connections(m_Watch->Port(full))));
            result->Take(std::move(out));
            *output = std::move(result);
        } catch (const RtMidiError& e) {
            LogWrite(LogCategory::Midi, "MIDI OUT \"%s\": %s", full.c_str(), e.getMessage().c_str());
            return MMSYSERR_ERROR;
        }
        return MMSYSERR_NOERROR;
    }

private:
    // Full names of the ports of others, in the system's order.
    std::vector<std::string> Inputs()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return Others(*m_In, m_InErrors);
    }
    std::vector<std::string> Outputs()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return Others(*m_Out, m_OutErrors);
    }
    template <class RT>
    static std::vector<std::string> Others(RT& rt, CRtErrors& errors)
    {
        std::vector<std::string> names;
        try {
            for (const std::string& n : PortNames(rt))
                if (!IsOwnPort(n))
                    names.push_back(n);
        } catch (const RtMidiError&) {
        }
        errors.Log();
        return names;
    }
    static bool Pick(const std::vector<std::string>& names, UINT index, std::string* listed, std::string* full)
    {
        if (index >= names.size())
            return false;
        if (listed)
            *listed = RtMidiDeviceNames(names)[index];
        if (full)
            *full = names[index];
        return true;
    }
    static int Find(const std::vector<std::string>& names, const std::string& full)
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == full)
                return static_cast<int>(i);
        return -1;
    }
    // VEXA's port that the opening connected to the target: the one own port among its new
    // connections; null when that is not clear.
    jack_port_t* OwnPort(const std::vector<std::string>& before, const std::vector<std::string>& after) const
    {
        std::string own;
        for (const std::string& name : after) {
            if (!IsOwnPort(name) || std::find(before.begin(), before.end(), name) != before.end())
                continue;
            if (!own.empty())
                return nullptr;
            own = name;
        }
        return own.empty() ? nullptr : m_Watch->Port(own);
    }

    RtMidi::Api m_Api;
    std::mutex m_Lock;
    CRtErrors m_InErrors;
    CRtErrors m_OutErrors;
    std::unique_ptr<RtMidiIn> m_In;    // lists the inputs
    std::unique_ptr<RtMidiOut> m_Out;  // lists the outputs
    std::shared_ptr<CJackWatch> m_Watch;  // JACK only
};

} // namespace

std::string RtMidiStableName(const std::string& portName)
{
    // Cut a trailing " <digits>:<digits>".
    size_t end = portName.size();
    size_t i = end;
    auto digitsBack = [&](size_t& pos) {
        size_t start = pos;
        while (pos > 0 && std::isdigit(static_cast<unsigned char>(portName[pos - 1])))
            --pos;
        return pos < start;
    };
    if (!digitsBack(i) || i == 0 || portName[i - 1] != ':')
        return portName;
    --i;
    if (!digitsBack(i) || i == 0 || portName[i - 1] != ' ')
        return portName;
    return portName.substr(0, i - 1);
}

std::string RtMidiDriverHostName(const std::string& stableName)
{
    const std::string client = std::string(kDriverHostClient) + ":";
    if (stableName.compare(0, client.size(), client) != 0 || stableName.size() == client.size())
        return std::string();
    std::string name = stableName.substr(client.size());
    for (const char* side : {" playback", " capture"}) {
        size_t length = std::strlen(side);
        if (name.size() > length && name.compare(name.size() - length, length, side) == 0) {
            name.erase(name.size() - length);
            break;
        }
    }
    return name;
}

std::vector<std::string> RtMidiDeviceNames(const std::vector<std::string>& portNames)
{
    std::vector<std::string> stable;
    for (const std::string& port : portNames) {
        std::string name = RtMidiStableName(port);
        // A device of the driver host goes by its own name.
        if (std::string device = RtMidiDriverHostName(name); !device.empty()) {
            stable.push_back(device);
            continue;
        }
        // Too long for a capability name: a port name that repeats its client's name drops it
        // first ("Midi Through:Midi Through Port-0" becomes "Midi Through:Port-0").
        size_t colon = name.find(':');
        if (name.size() > MAXPNAMELEN - 1 && colon != std::string::npos && colon > 0 &&
            name.compare(colon + 1, colon, name, 0, colon) == 0 && name.size() > 2 * colon + 2 &&
            name[2 * colon + 1] == ' ')
            name.erase(colon + 1, colon + 1);
        stable.push_back(name);
    }
    return MidiDeviceNames(stable);
}

std::unique_ptr<IMidiBackend> CreateRtMidiBackend(RtMidiSystem system)
{
    RtMidi::Api api = system == RtMidiSystem::Jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
    // Errors while the back-end starts mean that it cannot start; they are not logged.
    std::string failed;
    auto note = [](RtMidiError::Type type, const std::string& text, void* user) {
        if (type != RtMidiError::DEBUG_WARNING)
            *static_cast<std::string*>(user) = text;
    };
    try {
        std::shared_ptr<CJackWatch> watch;
        if (system == RtMidiSystem::Jack) {
            watch = CJackWatch::Open();
            if (!watch)
                return nullptr;
        }
        auto in = std::make_unique<RtMidiIn>(api, kClientName);
        in->setErrorCallback(note, &failed);
        if (in->getCurrentApi() != api)
            return nullptr;
        if (system == RtMidiSystem::Jack) {
            // RtMidi reaches the JACK server only when it lists ports; a missing server shows here.
            // The output is made only after the server answered: an RtMidi JACK output that missed
            // the server leaks a buffer each time it tries again.
            in->getPortCount();
            if (!failed.empty())
                return nullptr;
        }
        auto out = std::make_unique<RtMidiOut>(api, kClientName);
        out->setErrorCallback(note, &failed);
        if (out->getCurrentApi() != api || !failed.empty())
            return nullptr;
        return std::make_unique<CRtMidiBackend>(api, std::move(in), std::move(out), std::move(watch));
    } catch (const RtMidiError&) {
        return nullptr;
    }
}
