#include "platform/midi/CRtMidiBackend.h"

#include <RtMidi.h>

#include <cctype>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr const char* kClientName = "VEXA";

void IgnoreError(RtMidiError::Type, const std::string&, void*)
{
}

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

class CRtInput : public IMidiBackendInput {
public:
    explicit CRtInput(IMidiInputSink* sink) : m_Sink(sink) {}
    ~CRtInput() override
    {
        if (!m_In)
            return;
        try {
            m_In->closePort();
            m_In->cancelCallback();
        } catch (const RtMidiError&) {
        }
    }
    void Take(std::unique_ptr<RtMidiIn> in) { m_In = std::move(in); }
    static void Callback(double, std::vector<unsigned char>* message, void* user)
    {
        auto* self = static_cast<CRtInput*>(user);
        if (message && !message->empty())
            self->m_Sink->OnMidiInput(message->data(), message->size());
    }

private:
    std::unique_ptr<RtMidiIn> m_In;
    IMidiInputSink* m_Sink;
};

class CRtOutput : public IMidiBackendOutput {
public:
    explicit CRtOutput(std::unique_ptr<RtMidiOut> out) : m_Out(std::move(out)) {}
    ~CRtOutput() override
    {
        try {
            m_Out->closePort();
        } catch (const RtMidiError&) {
        }
    }
    bool Send(const BYTE* data, size_t length) override
    {
        try {
            m_Out->sendMessage(data, length);
            return true;
        } catch (const RtMidiError&) {
            return false;
        }
    }

private:
    std::unique_ptr<RtMidiOut> m_Out;
};

class CRtMidiBackend : public IMidiBackend {
public:
    CRtMidiBackend(RtMidi::Api api, std::unique_ptr<RtMidiIn> in, std::unique_ptr<RtMidiOut> out)
        : m_Api(api), m_In(std::move(in)), m_Out(std::move(out))
    {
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
        try {
            auto in = std::make_unique<RtMidiIn>(m_Api, kClientName, 1024);
            in->setErrorCallback(IgnoreError, nullptr);
            in->ignoreTypes(false, false, false);
            int port = Find(PortNames(*in), full);
            if (port < 0)
                return MIDIERR_NODEVICE;
            auto result = std::make_unique<CRtInput>(sink);
            in->setCallback(&CRtInput::Callback, result.get());
            in->openPort(static_cast<unsigned>(port), "in");
            if (!in->isPortOpen())
                return MMSYSERR_ALLOCATED;
            result->Take(std::move(in));
            *input = std::move(result);
        } catch (const RtMidiError&) {
            return MMSYSERR_ERROR;
        }
        return MMSYSERR_NOERROR;
    }

    MMRESULT OpenOutput(UINT index, std::unique_ptr<IMidiBackendOutput>* output) override
    {
        std::string full;
        if (!Pick(Outputs(), index, nullptr, &full))
            return MMSYSERR_BADDEVICEID;
        try {
            auto out = std::make_unique<RtMidiOut>(m_Api, kClientName);
            out->setErrorCallback(IgnoreError, nullptr);
            int port = Find(PortNames(*out), full);
            if (port < 0)
                return MIDIERR_NODEVICE;
            out->openPort(static_cast<unsigned>(port), "out");
            if (!out->isPortOpen())
                return MMSYSERR_ALLOCATED;
            *output = std::make_unique<CRtOutput>(std::move(out));
        } catch (const RtMidiError&) {
            return MMSYSERR_ERROR;
        }
        return MMSYSERR_NOERROR;
    }

private:
    // Full names of the ports of others, in the system's order.
    std::vector<std::string> Inputs()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return Others(*m_In);
    }
    std::vector<std::string> Outputs()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return Others(*m_Out);
    }
    template <class RT>
    static std::vector<std::string> Others(RT& rt)
    {
        std::vector<std::string> names;
        try {
            for (const std::string& n : PortNames(rt))
                if (!IsOwnPort(n))
                    names.push_back(n);
        } catch (const RtMidiError&) {
        }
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

    RtMidi::Api m_Api;
    std::mutex m_Lock;
    std::unique_ptr<RtMidiIn> m_In;    // lists the inputs
    std::unique_ptr<RtMidiOut> m_Out;  // lists the outputs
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

std::vector<std::string> RtMidiDeviceNames(const std::vector<std::string>& portNames)
{
    std::vector<std::string> stable;
    for (const std::string& port : portNames) {
        std::string name = RtMidiStableName(port);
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
    try {
        auto in = std::make_unique<RtMidiIn>(api, kClientName);
        in->setErrorCallback(IgnoreError, nullptr);
        if (in->getCurrentApi() != api)
            return nullptr;
        if (system == RtMidiSystem::Jack) {
            // RtMidi reaches the JACK server only when it lists ports; a missing server shows here.
            // The output is made only after the server answered: an RtMidi JACK output that missed
            // the server leaks a buffer each time it tries again.
            bool failed = false;
            in->setErrorCallback([](RtMidiError::Type, const std::string&, void* user) { *static_cast<bool*>(user) = true; },
                                 &failed);
            in->getPortCount();
            in->setErrorCallback(IgnoreError, nullptr);
            if (failed)
                return nullptr;
        }
        auto out = std::make_unique<RtMidiOut>(api, kClientName);
        out->setErrorCallback(IgnoreError, nullptr);
        if (out->getCurrentApi() != api)
            return nullptr;
        return std::make_unique<CRtMidiBackend>(api, std::move(in), std::move(out));
    } catch (const RtMidiError&) {
        return nullptr;
    }
}
