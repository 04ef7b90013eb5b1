/*
 * Serves named in-memory MIDI devices from one process-wide registry, by index to the back-end
 * classes and by name to the VirtualMidi functions. A send on an open output is refused if the
 * device was unplugged; otherwise it is recorded, then handed to the peer and to the input half of
 * a loopback, whose Deliver passes it to the open sink. The registry's lock covers the lists and
 * the scripted faults, and each device's lock covers its ports, recording and peer. A lookup
 * releases the registry's lock before a device's lock is taken, so the two are not nested.
 */
#include "platform/midi/VirtualMidi.h"

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "platform/base/Clock.h"
#include "platform/midi/CMidiSendFailures.h"

namespace {

struct Device;
using DevicePtr = std::shared_ptr<Device>;

// One struct serves both directions. Ports share ownership, so an open port keeps its device alive
// after Unplug or Clear has taken it off the lists. The name is set before the device is listed
// and not changed afterwards, which is why it is read without the device's lock.
struct Device {
    std::string name;
    // Held while the sink and the watchers are called, and not recursive: such a callback must not
    // inject into, open or close the same device.
    std::mutex lock;
    // input side
    IMidiInputSink* sink = nullptr;
    // output side
    bool capture = true;
    std::vector<VirtualMidiMessage> captured;
    std::shared_ptr<CVirtualPeer> peer;
    DevicePtr loop;  // the input of a loopback pair
    // One entry per open output, so an owner with two outputs appears twice. Null owners are not
    // entered.
    std::vector<IMidiPortEvents*> watchers;  // the open outputs' owners
    bool gone = false;  // unplugged

    // Calling the sink under the lock makes closing the port wait for a delivery in progress, so
    // the sink gets no call after its port is destroyed. *taken becomes false, and the bytes are
    // dropped, when no port is open or the device is gone.
    void Deliver(const BYTE* data, size_t length, bool* taken)
    {
        std::lock_guard<std::mutex> guard(lock);
        *taken = sink != nullptr && !gone;
        if (*taken)
            sink->OnMidiInput(data, length, timeGetTime());
    }
};

struct Registry {
    std::mutex lock;
    std::vector<DevicePtr> inputs;
    std::vector<DevicePtr> outputs;
    std::map<MidiOp, std::deque<MMRESULT>> faults;
};

Registry& TheRegistry()
{
    // Allocated once and not freed, so it stays usable while other static objects are destroyed at
    // exit.
    static Registry* registry = new Registry;
    return *registry;
}

// The caller holds the registry's lock. Among devices of equal name the first one added wins, and
// a null name matches none. The comparison uses the name as added, not the shortened or numbered
// one that NameOf reports.
DevicePtr Find(std::vector<DevicePtr>& list, const char* name)
{
    for (const DevicePtr& d : list)
        if (name && d->name == name)
            return d;
    return nullptr;
}

DevicePtr FindInput(const char* name)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.lock);
    return Find(r.inputs, name);
}

DevicePtr FindOutput(const char* name)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.lock);
    return Find(r.outputs, name);
}

class CVirtualInput : public IMidiBackendInput {
public:
    CVirtualInput(DevicePtr device, IMidiInputSink* sink) : m_Device(std::move(device))
    {
        std::lock_guard<std::mutex> lock(m_Device->lock);
        m_Device->sink = sink;
    }
    ~CVirtualInput() override
    {
        std::lock_guard<std::mutex> lock(m_Device->lock);
        m_Device->sink = nullptr;
    }

private:
    DevicePtr m_Device;
};

class CVirtualOutput : public IMidiBackendOutput {
public:
    // m_Failures takes its name from m_Device, since the parameter has been moved from by then;
    // this relies on m_Device being declared first.
    CVirtualOutput(DevicePtr device, IMidiPortEvents* events)
        : m_Device(std::move(device)), m_Events(events), m_Failures(m_Device->name)
    {
        std::lock_guard<std::mutex> lock(m_Device->lock);
        if (m_Events)
            m_Device->watchers.push_back(m_Events);
    }
    ~CVirtualOutput() override
    {
        std::lock_guard<std::mutex> lock(m_Device->lock);
        auto& w = m_Device->watchers;
        // Removes a single entry, so another output of the same owner keeps its own.
        for (auto it = w.begin(); it != w.end(); ++it)
            if (*it == m_Events) {
                w.erase(it);
                break;
            }
    }
    // Peer and loopback are copied under the lock and called after its release, so a peer may
    // answer or read this output's recording without a deadlock. The copies also keep both alive
    // if the peer is replaced meanwhile. The result tells only whether the output was there: a
    // loopback whose input is closed still gives true.
    bool Send(const BYTE* data, size_t length) override
    {
        std::shared_ptr<CVirtualPeer> peer;
        DevicePtr loop;
        {
            std::lock_guard<std::mutex> lock(m_Device->lock);
            if (m_Device->gone) {
                m_Failures.Failed(length, "the device is gone");
                return false;
            }
            m_Failures.Recovered();
            if (m_Device->capture) {
                auto now = std::chrono::steady_clock::now().time_since_epoch();
                m_Device->captured.push_back(
                    {std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(),
                     std::vector<BYTE>(data, data + length)});
            }
            peer = m_Device->peer;
            loop = m_Device->loop;
        }
        if (peer)
            peer->OnReceive(data, length);
        if (loop) {
            bool taken;
            loop->Deliver(data, length, &taken);
        }
        return true;
    }

private:
    DevicePtr m_Device;
    IMidiPortEvents* m_Events;
    CMidiSendFailures m_Failures;  // under the device's lock
};

class CVirtualMidiBackend : public IMidiBackend {
public:
    const char* Name() const override { return "virtual"; }
    UINT InputCount() override
    {
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> lock(r.lock);
        return static_cast<UINT>(r.inputs.size());
    }
    UINT OutputCount() override
    {
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> lock(r.lock);
        return static_cast<UINT>(r.outputs.size());
    }
    bool InputName(UINT index, std::string* name) override { return NameOf(TheRegistry().inputs, index, name); }
    bool OutputName(UINT index, std::string* name) override { return NameOf(TheRegistry().outputs, index, name); }

    // An input takes one port at a time, and a second open gets MMSYSERR_ALLOCATED. An output can
    // be opened several times.
    MMRESULT OpenInput(UINT index, IMidiInputSink* sink, std::unique_ptr<IMidiBackendInput>* input) override
    {
        DevicePtr device = At(TheRegistry().inputs, index);
        if (!device)
            return MMSYSERR_BADDEVICEID;
        {
            std::lock_guard<std::mutex> lock(device->lock);
            if (device->sink)
                return MMSYSERR_ALLOCATED;
        }
        *input = std::make_unique<CVirtualInput>(device, sink);
        return MMSYSERR_NOERROR;
    }
    MMRESULT OpenOutput(UINT index, IMidiPortEvents* events, std::unique_ptr<IMidiBackendOutput>* output) override
    {
        DevicePtr device = At(TheRegistry().outputs, index);
        if (!device)
            return MMSYSERR_BADDEVICEID;
        *output = std::make_unique<CVirtualOutput>(device, events);
        return MMSYSERR_NOERROR;
    }
    // Each call uses up one result scripted by FailNext for this operation; with none left it
    // reports no error.
    MMRESULT Fault(MidiOp op) override
    {
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> lock(r.lock);
        auto it = r.faults.find(op);
        if (it == r.faults.end() || it->second.empty())
            return MMSYSERR_NOERROR;
        MMRESULT result = it->second.front();
        it->second.pop_front();
        return result;
    }

private:
    // Takes the registry's lock itself, so a caller must not hold it. An index past the end gives
    // null.
    static DevicePtr At(std::vector<DevicePtr>& list, UINT index)
    {
        std::lock_guard<std::mutex> lock(TheRegistry().lock);
        return index < list.size() ? list[index] : nullptr;
    }
    // All the names are needed even for one index, because MidiDeviceNames numbers duplicates by
    // their place: two devices "Synth" are listed as "Synth" and "Synth (2)".
    static bool NameOf(std::vector<DevicePtr>& list, UINT index, std::string* name)
    {
        std::vector<std::string> names;
        {
            std::lock_guard<std::mutex> lock(TheRegistry().lock);
            for (const DevicePtr& d : list)
                names.push_back(d->name);
        }
        if (index >= names.size())
            return false;
        *name = MidiDeviceNames(names)[index];
        return true;
    }
};

} // namespace

bool CVirtualPeer::Send(const char* input, const BYTE* data, size_t length)
{
    return VirtualMidi::Inject(input, data, length);
}

namespace VirtualMidi {

// Drops only the registry's references. Ports still open keep their devices and are not told,
// unlike with Unplug.
void Clear()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.lock);
    r.inputs.clear();
    r.outputs.clear();
    r.faults.clear();
}

void AddInput(const char* name)
{
    Registry& r = TheRegistry();
    auto d = std::make_shared<Device>();
    d->name = name;
    std::lock_guard<std::mutex> lock(r.lock);
    r.inputs.push_back(d);
}

void AddOutput(const char* name)
{
    Registry& r = TheRegistry();
    auto d = std::make_shared<Device>();
    d->name = name;
    std::lock_guard<std::mutex> lock(r.lock);
    r.outputs.push_back(d);
}

void AddLoopback(const char* name)
{
    Registry& r = TheRegistry();
    auto in = std::make_shared<Device>();
    in->name = name;
    auto out = std::make_shared<Device>();
    out->name = name;
    // The reference runs only from output to input, so the pair forms no ownership cycle.
    out->loop = in;
    std::lock_guard<std::mutex> lock(r.lock);
    r.inputs.push_back(in);
    r.outputs.push_back(out);
}

bool Unplug(const char* name)
{
    std::vector<DevicePtr> gone;
    {
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> lock(r.lock);
        for (auto* list : {&r.inputs, &r.outputs})
            for (auto it = list->begin(); it != list->end();)
                if ((*it)->name == name) {
                    // Taken before the erase, so the device outlives its place in the list until
                    // its ports have been told.
                    gone.push_back(*it);
                    it = list->erase(it);
                } else {
                    ++it;
                }
    }
    // Runs after the registry's lock is released, so a callback may still count or look up
    // devices. The flag is set under the device's lock, so a later Send sees it and fails.
    for (const DevicePtr& d : gone) {
        std::lock_guard<std::mutex> lock(d->lock);
        d->gone = true;
        if (d->sink)
            d->sink->OnMidiDeviceLost("the device is gone");
        for (IMidiPortEvents* w : d->watchers)
            w->OnMidiDeviceLost("the device is gone");
    }
    return !gone.empty();
}

bool Inject(const char* input, const BYTE* data, size_t length)
{
    DevicePtr d = FindInput(input);
    if (!d)
        return false;
    bool taken;
    d->Deliver(data, length, &taken);
    return taken;
}

bool Inject(const char* input, std::initializer_list<BYTE> bytes)
{
    return Inject(input, bytes.begin(), bytes.size());
}

bool IsInputOpen(const char* input)
{
    DevicePtr d = FindInput(input);
    if (!d)
        return false;
    std::lock_guard<std::mutex> lock(d->lock);
    return d->sink != nullptr;
}

// Returns a copy, which later sends do not change. An unknown output gives an empty list, just
// like one that got nothing.
std::vector<VirtualMidiMessage> Captured(const char* output)
{
    DevicePtr d = FindOutput(output);
    if (!d)
        return {};
    std::lock_guard<std::mutex> lock(d->lock);
    return d->captured;
}

void ClearCaptured(const char* output)
{
    if (DevicePtr d = FindOutput(output)) {
        std::lock_guard<std::mutex> lock(d->lock);
        d->captured.clear();
    }
}

// Turning recording off keeps what was already captured.
void SetCapture(const char* output, bool on)
{
    if (DevicePtr d = FindOutput(output)) {
        std::lock_guard<std::mutex> lock(d->lock);
        d->capture = on;
    }
}

void AttachPeer(const char* output, std::shared_ptr<CVirtualPeer> peer)
{
    if (DevicePtr d = FindOutput(output)) {
        std::lock_guard<std::mutex> lock(d->lock);
        d->peer = std::move(peer);
    }
}

// Results queue behind those already waiting: two of A and then one of B come out as A, A, B. A
// count of zero or less adds nothing.
void FailNext(MidiOp op, MMRESULT result, int count)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.lock);
    for (int i = 0; i < count; ++i)
        r.faults[op].push_back(result);
}

// The object has no state of its own, so several back-ends would show the same devices and share
// the scripted faults.
std::unique_ptr<IMidiBackend> CreateBackend()
{
    return std::make_unique<CVirtualMidiBackend>();
}

} // namespace VirtualMidi
