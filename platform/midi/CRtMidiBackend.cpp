/*
 * Serves the MIDI back-end interface through RtMidi on ALSA. Two RtMidi objects that live as long
 * as the back-end list the ports under one lock, while each opened port gets an RtMidi object of
 * its own. A device index is turned into a full port name from the filtered list, and that name is
 * looked up again in the new object's list for the number RtMidi needs. Errors come either as
 * exceptions or through the installed callback, so opening and sending check for both; CRtErrors
 * holds the callback's text until it is taken or logged.
 */
#include "platform/midi/CRtMidiBackend.h"

#include <RtMidi.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/midi/CMidiSendFailures.h"

namespace {

// Names the clients registered with ALSA and is also the prefix IsOwnPort filters by, so the two
// change together.
constexpr const char* kClientName = "VEXA";

// What RtMidi reported through its error callback since it was last asked. RtMidi calls the
// callback on the thread that made the call which failed.
class CRtErrors {
public:
    explicit CRtErrors(std::string what) : m_What(std::move(what)) {}
    static void Callback(RtMidiError::Type type, const std::string& text, void* user)
    {
        // An empty m_Text means that nothing was reported, so an error that comes without text
        // gets a substitute.
        if (type != RtMidiError::DEBUG_WARNING)
            static_cast<CRtErrors*>(user)->m_Text = text.empty() ? "unknown RtMidi error" : text;
    }
    template <class RT>
    void Install(RT& rt)
    {
        // RtMidi keeps this bare pointer, so the CRtErrors must outlive rt and stay at the same
        // address.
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
        // Stored even when empty: a pass without errors ends the run, and the same text is logged
        // again if it comes back later.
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
    // After the prefix, either a colon or a dash, digits and a colon must follow: "VEXA:in" and
    // "VEXA-01:in" match, while "VEXAS:in" and "VEXA-b:in" do not.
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
    CRtInput(IMidiInputSink* sink, const std::string& name) : m_Errors("IN \"" + name + "\""), m_Sink(sink) {}
    ~CRtInput() override
    {
        // Null when opening failed before Take; the port then never belonged to this object.
        if (!m_In)
            return;
        // An exception that left a destructor would end the process, so RtMidi's are swallowed
        // here.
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
        // Runs on RtMidi's input thread. The user pointer is the CRtInput given to setCallback,
        // and the time is taken on arrival because RtMidi passes only the delta to the previous
        // message.
        auto* self = static_cast<CRtInput*>(user);
        if (message && !message->empty())
            self->m_Sink->OnMidiInput(message->data(), message->size(), timeGetTime());
    }

private:
    CRtErrors m_Errors;
    std::unique_ptr<RtMidiIn> m_In;
    IMidiInputSink* m_Sink;
};

// An open output. A send that RtMidi reports as failed returns false with a log line.
class CRtOutput : public IMidiBackendOutput {
public:
    explicit CRtOutput(const std::string& name) : m_Errors("OUT \"" + name + "\""), m_Failures(name) {}
    ~CRtOutput() override
    {
        if (m_Out) {
            try {
                m_Out->closePort();
            } catch (const RtMidiError&) {
            }
        }
    }
    CRtErrors& Errors() { return m_Errors; }
    void Take(std::unique_ptr<RtMidiOut> out) { m_Out = std::move(out); }

    bool Send(const BYTE* data, size_t length) override
    {
        // Throws away an error left from opening or an earlier call, which would otherwise make
        // this send look failed.
        m_Errors.Take();
        try {
            m_Out->sendMessage(data, length);
        } catch (const RtMidiError& e) {
            m_Failures.Failed(length, e.getMessage());
            return false;
        }
        // With an error callback installed RtMidi reports a failure there and returns normally, so
        // a send without an exception may still have failed.
        std::string error = m_Errors.Take();
        if (!error.empty()) {
            m_Failures.Failed(length, error);
            return false;
        }
        m_Failures.Recovered();
        return true;
    }

private:
    // Declared before m_Out and so destroyed after it: RtMidi can still report into m_Errors while
    // it is torn down.
    CRtErrors m_Errors;
    CMidiSendFailures m_Failures;
    std::unique_ptr<RtMidiOut> m_Out;
};

class CRtMidiBackend : public IMidiBackend {
public:
    CRtMidiBackend(std::unique_ptr<RtMidiIn> in, std::unique_ptr<RtMidiOut> out)
        : m_InErrors("IN (device list)"), m_OutErrors("OUT (device list)"), m_In(std::move(in)), m_Out(std::move(out))
    {
        // Replaces the callbacks set by CreateRtMidiBackend, whose target is a local variable of
        // that function.
        m_InErrors.Install(*m_In);
        m_OutErrors.Install(*m_Out);
    }
    const char* Name() const override { return "alsa"; }

    UINT InputCount() override { return static_cast<UINT>(Inputs().size()); }
    UINT OutputCount() override { return static_cast<UINT>(Outputs().size()); }
    bool InputName(UINT index, std::string* name) override { return Pick(Inputs(), index, name, nullptr); }
    bool OutputName(UINT index, std::string* name) override { return Pick(Outputs(), index, name, nullptr); }

    MMRESULT OpenInput(UINT index, IMidiInputSink* sink, std::unique_ptr<IMidiBackendInput>* input) override
    {
        std::string full;
        // The index counts only the ports of others, but openPort counts all of them. With the
        // ports "VEXA:in", "A:1" and "B:1", index 1 picks "B:1", which Find then locates at
        // position 2.
        if (!Pick(Inputs(), index, nullptr, &full))
            return MMSYSERR_BADDEVICEID;
        // Declared before the RtMidiIn, so on an early return the RtMidiIn goes first and its
        // callbacks never point at a destroyed CRtInput.
        auto result = std::make_unique<CRtInput>(sink, full);
        try {
            auto in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, kClientName, 1024);
            result->Errors().Install(*in);
            // RtMidi drops SysEx, timing and active sensing by default; the three false values let
            // them through.
            in->ignoreTypes(false, false, false);
            int port = Find(PortNames(*in), full);
            // The port can disappear between the two listings, and then its name is no longer
            // found.
            if (port < 0) {
                result->Errors().Log();
                return MIDIERR_NODEVICE;
            }
            // Set before the port opens, so that the first message already finds its receiver.
            // Moving the unique_ptr later does not move the object, and the pointer stays valid.
            in->setCallback(&CRtInput::Callback, result.get());
            in->openPort(static_cast<unsigned>(port), "in");
            result->Errors().Log();
            // A refused open may be reported through the callback alone, without an exception, so
            // the state of the port decides.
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

    MMRESULT OpenOutput(UINT index, IMidiPortEvents*, std::unique_ptr<IMidiBackendOutput>* output) override
    {
        std::string full;
        if (!Pick(Outputs(), index, nullptr, &full))
            return MMSYSERR_BADDEVICEID;
        auto result = std::make_unique<CRtOutput>(full);
        try {
            auto out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, kClientName);
            result->Errors().Install(*out);
            // Looks the name up again as OpenInput does, since this list still holds VEXA's own
            // ports.
            int port = Find(PortNames(*out), full);
            if (port < 0) {
                result->Errors().Log();
                return MIDIERR_NODEVICE;
            }
            out->openPort(static_cast<unsigned>(port), "out");
            result->Errors().Log();
            // Catches an open that failed without throwing; the reason has just been logged.
            if (!out->isPortOpen())
                return MMSYSERR_ALLOCATED;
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
        // The listing object and its error text are shared by all callers, so one listing runs at
        // a time.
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
            // PortNames finishes its whole list before the loop starts, so an exception gives an
            // empty list and not a partial one.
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
        // The whole list is converted, not just one entry, because the number added to a repeated
        // name depends on the names before it.
        if (listed)
            *listed = MidiPortDeviceNames(names)[index];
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
    // The error holders come before the RtMidi objects that point to them, and are therefore
    // destroyed after them.
    std::mutex m_Lock;
    CRtErrors m_InErrors;
    CRtErrors m_OutErrors;
    std::unique_ptr<RtMidiIn> m_In;    // lists the inputs
    std::unique_ptr<RtMidiOut> m_Out;  // lists the outputs
};

} // namespace

std::unique_ptr<IMidiBackend> CreateRtMidiBackend()
{
    const RtMidi::Api api = RtMidi::LINUX_ALSA;
    // Errors while the back-end starts mean that it cannot start; they are not logged.
    std::string failed;
    auto note = [](RtMidiError::Type type, const std::string& text, void* user) {
        if (type != RtMidiError::DEBUG_WARNING)
            *static_cast<std::string*>(user) = text;
    };
    try {
        auto in = std::make_unique<RtMidiIn>(api, kClientName);
        in->setErrorCallback(note, &failed);
        // RtMidi falls back to another compiled API when the wanted one does not work, so a
        // successful construction alone does not prove that ALSA is in use.
        if (in->getCurrentApi() != api)
            return nullptr;
        auto out = std::make_unique<RtMidiOut>(api, kClientName);
        out->setErrorCallback(note, &failed);
        if (out->getCurrentApi() != api || !failed.empty())
            return nullptr;
        return std::make_unique<CRtMidiBackend>(std::move(in), std::move(out));
    } catch (const RtMidiError&) {
        return nullptr;
    }
}
