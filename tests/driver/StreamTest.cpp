// The miniport's render and capture streams, directly and through pins of the port as the system's
// MIDI stack opens them: states, the open limits, the render pump, the capture service, and pins
// whose device goes.
#include <mutex>

#include "driver/PoolNew.h"
#include "driver/midi/CMidiStreamIn.h"
#include "driver/midi/CPortTable.h"
#include "tests/driver/DriverWorld.h"

using namespace tqmx;

namespace {

// What a capture pin hands over (on the kernel's clock thread).
struct CaptureSink {
    // The returned function keeps a pointer to this object, so the sink must outlive the pin it is
    // given to. The tests declare it before opening the pin and close the pin before it goes out
    // of scope.
    KmMidiPinSink Sink()
    {
        return [this](const UCHAR* bytes, ULONG length) {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Bytes.insert(m_Bytes.end(), bytes, bytes + length);
        };
    }
    // Returns a copy made under the lock, because the clock thread may append and move the
    // vector's storage at any time.
    std::vector<UCHAR> Bytes()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Bytes;
    }
    // Polls until at least count bytes have arrived; more may be there already. The leading :: is
    // needed because this member hides the free function of the same name.
    bool WaitFor(size_t count)
    {
        return ::WaitFor([&] { return Bytes().size() >= count; });
    }

    std::mutex m_Lock;
    std::vector<UCHAR> m_Bytes;
};

// Bytes as USB-MIDI packets on cable 0, as the device sends them.
std::vector<UCHAR> Packets(const std::vector<UCHAR>& sysEx)
{
    // Splits one SysEx into packets of three bytes. The loop stops while one to three bytes are
    // left, so the last packet carries an end code: 0x05, 0x06 or 0x07 for one, two or three
    // bytes. A length of 6 gives one 0x04 packet and one 0x07 packet, not two of 0x04. Unused
    // places are zero. The input must not be empty.
    std::vector<UCHAR> out;
    size_t i = 0;
    while (sysEx.size() - i > 3) {
        out.insert(out.end(), {0x04, sysEx[i], sysEx[i + 1], sysEx[i + 2]});
        i += 3;
    }
    size_t left = sysEx.size() - i;
    UCHAR cin = static_cast<UCHAR>(left == 1 ? 0x05 : left == 2 ? 0x06 : 0x07);
    out.push_back(cin);
    for (size_t k = 0; k < 3; ++k)
        out.push_back(k < left ? sysEx[i + k] : 0);
    return out;
}

// Needs a length of at least 2, for the start and end bytes. The bytes between follow their
// position modulo 128, so none looks like a status byte and a lost or swapped one shows up in a
// comparison.
std::vector<UCHAR> SysEx(size_t length)
{
    std::vector<UCHAR> bytes(length);
    bytes.front() = 0xF0;
    for (size_t i = 1; i + 1 < length; ++i)
        bytes[i] = static_cast<UCHAR>(i % 0x80);
    bytes.back() = 0xF7;
    return bytes;
}

// The MIDI bytes of the packets the device received.
std::vector<UCHAR> Decoded(const std::vector<UCHAR>& packets)
{
    // Goes through whole packets and ignores an incomplete one at the end. The first byte becomes
    // the lowest of the packet word. The last byte is cast before the shift by 24, which could
    // otherwise reach the sign bit of an int. DecodePacket returns how many MIDI bytes the packet
    // holds, so padding is left out.
    std::vector<UCHAR> bytes;
    for (size_t i = 0; i + 4 <= packets.size(); i += 4) {
        ULONG packet = packets[i] | packets[i + 1] << 8 | packets[i + 2] << 16 | static_cast<ULONG>(packets[i + 3]) << 24;
        UCHAR out[3];
        ULONG n = DecodePacket(packet, out);
        bytes.insert(bytes.end(), out, out + n);
    }
    return bytes;
}

// Tests reach the streams in two ways: directly, through a miniport made by Miniport() and the
// static NewStream(), or through OpenPin() on the port of a plugged device. The direct way shows
// states and refusals without the port; the pins add the render pump and the capture service.
class DriverStreams : public DriverWorld {
protected:
    void TearDown() override
    {
        // The miniport goes before the base class takes the devices down, because its PortRecord
        // points into a device context. Tests that use pins alone leave the pointer null.
        if (m_Miniport)
            m_Miniport->NonDelegatingRelease();
        DriverWorld::TearDown();
    }

    // A miniport of the device's port record, for streams made directly.
    CMiniportMidi* Miniport(CDeviceContext* context)
    {
        // Init is not called, so this miniport has no port and no service group. The fixture holds
        // one reference and remembers one miniport, so a test should call this once; a second call
        // would replace the pointer that TearDown releases.
        m_Miniport = PoolNew<CMiniportMidi>(NonPagedPool, TAG_CREATE, true, nullptr);
        m_Miniport->NonDelegatingAddRef();
        m_Miniport->PortRecord = &context->Usb.Ports().Records[0];
        return m_Miniport;
    }
    // Returns null when the miniport refuses, with the reason in *status if asked for. The caller
    // owns the stream and must release it. A service group handed out along with it is released at
    // once, since these tests read the stream themselves.
    static IMiniportMidiStream* NewStream(CMiniportMidi* miniport, bool capture, NTSTATUS* status = nullptr)
    {
        KSDATAFORMAT format = {sizeof(KSDATAFORMAT), 0, 0, 0, KSDATAFORMAT_TYPE_MUSIC, KSDATAFORMAT_SUBTYPE_MIDI,
                               KSDATAFORMAT_SPECIFIER_NONE};
        IMiniportMidiStream* stream = nullptr;
        IServiceGroup* group = nullptr;
        NTSTATUS s = miniport->NewStream(&stream, nullptr, NonPagedPool, capture ? 2 : 0, capture, &format, &group);
        if (status)
            *status = s;
        if (group)
            group->Release();
        return stream;
    }
    // Takes the bytes in pieces of 64 until a read returns none or fails. An empty result can
    // therefore also mean that the stream does not support reading.
    static std::vector<UCHAR> ReadAll(IMiniportMidiStream* stream)
    {
        std::vector<UCHAR> bytes;
        UCHAR buffer[64];
        ULONG n = 0;
        while (stream->Read(buffer, sizeof(buffer), &n) == STATUS_SUCCESS && n > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        return bytes;
    }
    // The first wait makes sure there is a read for the packets to complete. The second sees the
    // driver's next read, which means the last one has been handled, so a test may read its
    // streams straight after this call.
    void Inject(const std::vector<UCHAR>& packets)
    {
        ASSERT_TRUE(Sim(0).WaitInPending());
        Sim(0).InjectIn(packets);
        ASSERT_TRUE(Sim(0).WaitInPending());
    }
    KmMidiPin* OpenPin(int slot, bool capture, KmMidiPinSink sink = nullptr)
    {
        // The lookup returns a reference, which is given back as soon as the pin is open. Failures
        // are recorded with EXPECT because ASSERT cannot be used in a function that returns a
        // value; callers check for null themselves.
        IPortMidi* port = KmFindMidiPort(m_Host.AdapterDevice(slot), u"Midi1-1");
        EXPECT_NE(port, nullptr);
        if (!port)
            return nullptr;
        KmMidiPin* pin = nullptr;
        EXPECT_EQ(KmMidiPinOpen(port, capture, std::move(sink), &pin), STATUS_SUCCESS);
        port->Release();
        return pin;
    }

    CMiniportMidi* m_Miniport = nullptr;
};

} // namespace

TEST_F(DriverStreams, PinsCarryShortMessagesAndLongSysExBothWays)
{
    int slot = PlugNew();
    CaptureSink captured;
    KmMidiPin* render = OpenPin(slot, false);
    KmMidiPin* capture = OpenPin(slot, true, captured.Sink());
    ASSERT_TRUE(render && capture);
    EXPECT_EQ(m_Host.Context(slot)->Usb.Out().Slot.OpenCount, 1);
    EXPECT_EQ(m_Host.Context(slot)->Usb.In().List.OpenCount, 1);

    // The second note, 3E 40, has no status byte and relies on the running 90.
    std::vector<UCHAR> out = {0x90, 0x3C, 0x40, 0x3E, 0x40, 0xB0, 0x07, 0x64};
    std::vector<UCHAR> sysEx = SysEx(256);
    out.insert(out.end(), sysEx.begin(), sysEx.end());
    EXPECT_EQ(KmMidiPinWrite(render, out.data(), static_cast<ULONG>(out.size())), out.size());
    // Written are 8 + 256 = 264 bytes. The device's packets spell out the one omitted status byte,
    // so 265 are awaited.
    ASSERT_TRUE(WaitFor([&] { return Decoded(Sim(0).OutBytes()).size() >= out.size() + 1; }));
    std::vector<UCHAR> expected = {0x90, 0x3C, 0x40, 0x90, 0x3E, 0x40, 0xB0, 0x07, 0x64};  // running status spelled out
    expected.insert(expected.end(), sysEx.begin(), sysEx.end());
    EXPECT_EQ(Decoded(Sim(0).OutBytes()), expected);

    ULONG notified = 0;
    {
        IPortMidi* port = KmFindMidiPort(m_Host.AdapterDevice(slot), u"Midi1-1");
        // Taken before anything is received, so that the later comparison counts notifications
        // caused by this input.
        notified = KmMidiPortNotifications(port);
        port->Release();
    }
    std::vector<UCHAR> in = SysEx(700);
    // The 700 bytes become 233 full packets and a last one with a single byte, 234 packets or 936
    // bytes. That makes 14 transfers of 64 bytes and one of 40, so the SysEx has to be joined
    // across transfers.
    std::vector<UCHAR> packets = Packets(in);
    // In transfers of at most 64 bytes, as a full-speed device sends them.
    for (size_t at = 0; at < packets.size(); at += 64)
        Inject(std::vector<UCHAR>(packets.begin() + static_cast<long>(at),
                                  packets.begin() + static_cast<long>(std::min(packets.size(), at + 64))));
    Inject({0x09, 0x90, 0x3C, 0x40});
    // 700 bytes of SysEx and 3 of the note that follows it.
    ASSERT_TRUE(captured.WaitFor(703));
    in.insert(in.end(), {0x90, 0x3C, 0x40});
    EXPECT_EQ(captured.Bytes(), in);
    IPortMidi* port = KmFindMidiPort(m_Host.AdapterDevice(slot), u"Midi1-1");
    EXPECT_GT(KmMidiPortNotifications(port), notified);
    port->Release();

    KmMidiPinClose(render);
    KmMidiPinClose(capture);
    // Closing a pin gives its place in the direction back, and with both closed no request for a
    // finer timer resolution may be left.
    EXPECT_EQ(m_Host.Context(slot)->Usb.Out().Slot.OpenCount, 0);
    EXPECT_EQ(m_Host.Context(slot)->Usb.In().List.OpenCount, 0);
    EXPECT_EQ(KmTimerResolutionRequests(), 0);
}

TEST_F(DriverStreams, ACaptureStreamReceivesOnlyWhileRunning)
{
    int slot = PlugNew();
    CMiniportMidi* miniport = Miniport(m_Host.Context(slot));
    IMiniportMidiStream* a = NewStream(miniport, true);
    IMiniportMidiStream* b = NewStream(miniport, true);
    ASSERT_TRUE(a && b);
    // A note that arrives before RUN is dropped, not kept for later: once a runs, it reads exactly
    // one note although three were injected in all.
    for (KSSTATE state : {KSSTATE_ACQUIRE, KSSTATE_PAUSE}) {
        a->SetState(state);
        Inject({0x09, 0x90, 0x3C, 0x40});
        EXPECT_TRUE(ReadAll(a).empty());
    }
    a->SetState(KSSTATE_RUN);
    b->SetState(KSSTATE_RUN);
    Inject({0x09, 0x90, 0x3C, 0x40});
    EXPECT_EQ(ReadAll(a), (std::vector<UCHAR>{0x90, 0x3C, 0x40}));
    EXPECT_EQ(ReadAll(b), (std::vector<UCHAR>{0x90, 0x3C, 0x40}));
    // Stopped, b loses what comes meanwhile; a still gets it.
    b->SetState(KSSTATE_PAUSE);
    b->SetState(KSSTATE_ACQUIRE);
    b->SetState(KSSTATE_STOP);
    // A program change has two MIDI bytes; the fourth packet byte is padding and does not reach
    // the reader. It arrives while b is stopped, so b finds nothing after running again.
    Inject({0x0C, 0xC0, 0x05, 0x00});
    b->SetState(KSSTATE_RUN);
    EXPECT_TRUE(ReadAll(b).empty());
    EXPECT_EQ(ReadAll(a), (std::vector<UCHAR>{0xC0, 0x05}));
    // Writing to a capture stream and reading from a render stream fail.
    UCHAR byte = 0x90;
    ULONG n = 9;
    // A stream has one direction, and the call for the other one fails even while the stream is
    // running.
    EXPECT_EQ(a->Write(&byte, 1, &n), STATUS_UNSUCCESSFUL);
    IMiniportMidiStream* render = NewStream(miniport, false);
    EXPECT_EQ(render->Read(&byte, 1, &n), STATUS_UNSUCCESSFUL);
    // All streams are released before the count is checked, and before TearDown releases the
    // miniport they came from.
    render->Release();
    a->Release();
    b->Release();
    EXPECT_EQ(m_Host.Context(slot)->Usb.In().List.OpenCount, 0);
}

TEST_F(DriverStreams, ARenderStreamRunningAgainStartsClean)
{
    int slot = PlugNew();
    IMiniportMidiStream* stream = NewStream(Miniport(m_Host.Context(slot)), false);
    ASSERT_NE(stream, nullptr);
    stream->SetState(KSSTATE_ACQUIRE);
    stream->SetState(KSSTATE_PAUSE);
    stream->SetState(KSSTATE_RUN);
    // Ends inside a SysEx. F0 43 10 fill a packet and go out; 4C waits for more bytes and is
    // dropped when the stream runs again.
    std::vector<UCHAR> first = {0x90, 0x3C, 0x40, 0xF0, 0x43, 0x10, 0x4C};
    ULONG written = 0;
    EXPECT_EQ(stream->Write(first.data(), static_cast<ULONG>(first.size()), &written), STATUS_SUCCESS);
    EXPECT_EQ(written, first.size());
    stream->SetState(KSSTATE_PAUSE);
    stream->SetState(KSSTATE_RUN);
    // Neither the open SysEx nor the running status goes on.
    std::vector<UCHAR> second = {0x00, 0x7E, 0x3E, 0x40, 0xF7, 0x80, 0x3C, 0x00};
    // After the restart the parser knows no status, so 00 7E 3E 40 are stray data bytes, and F7
    // ends a SysEx that is no longer open. These five are discarded; the first thing sent is 80 3C
    // 00.
    EXPECT_EQ(stream->Write(second.data(), static_cast<ULONG>(second.size()), &written), STATUS_SUCCESS);
    std::vector<UCHAR> expected = {0x90, 0x3C, 0x40, 0xF0, 0x43, 0x10, 0x80, 0x3C, 0x00};
    // An empty ring is not yet a finished transfer: wait for the bytes at the device.
    ASSERT_TRUE(WaitFor([&] {
        return QueuedPackets(m_Host.Context(slot)) == 0 && Decoded(Sim(0).OutBytes()).size() >= expected.size();
    }));
    std::vector<UCHAR> sent = Decoded(Sim(0).OutBytes());
    EXPECT_EQ(sent, expected);
    stream->Release();
}

TEST_F(DriverStreams, FourStreamsOfEachKindAtATimeWhateverTheFormat)
{
    int slot = PlugNew();
    CMiniportMidi* miniport = Miniport(m_Host.Context(slot));
    // The limit of four holds for each direction by itself. All streams of one direction are
    // released before the other is tried.
    for (bool capture : {false, true}) {
        SCOPED_TRACE(capture ? "capture" : "render");
        std::vector<IMiniportMidiStream*> streams;
        for (int i = 0; i < 4; ++i) {
            // A format that is no MIDI at all is not looked at.
            KSDATAFORMAT format = {16, 0, 0, 0, KSCATEGORY_AUDIO, KSCATEGORY_AUDIO, KSCATEGORY_AUDIO};
            IMiniportMidiStream* stream = nullptr;
            IServiceGroup* group = nullptr;
            // Pin number 99 and an audio format are accepted alike: the capture flag alone picks
            // the direction.
            ASSERT_EQ(miniport->NewStream(&stream, nullptr, NonPagedPool, 99, capture, &format, &group), STATUS_SUCCESS);
            EXPECT_EQ(group, nullptr);  // this miniport was never initialised: no service group
            streams.push_back(stream);
        }
        NTSTATUS status = STATUS_SUCCESS;
        EXPECT_EQ(NewStream(miniport, capture, &status), nullptr);
        EXPECT_EQ(status, STATUS_UNSUCCESSFUL);
        // Releasing one stream frees its place at once, so the next open succeeds where the fifth
        // was refused.
        streams.back()->Release();
        streams.pop_back();
        IMiniportMidiStream* again = NewStream(miniport, capture);
        ASSERT_NE(again, nullptr);
        streams.push_back(again);
        for (IMiniportMidiStream* s : streams)
            s->Release();
    }
    EXPECT_EQ(KmTimerResolutionRequests(), 0);
    // A port record without the direction refuses the stream.
    CPortRecord empty;
    miniport->PortRecord = &empty;
    NTSTATUS status = STATUS_SUCCESS;
    EXPECT_EQ(NewStream(miniport, true, &status), nullptr);
    // A missing direction has its own status, different from the STATUS_UNSUCCESSFUL of a
    // direction whose four places are taken.
    EXPECT_EQ(status, STATUS_INVALID_PARAMETER);
    EXPECT_EQ(NewStream(miniport, false, &status), nullptr);
    EXPECT_EQ(status, STATUS_INVALID_PARAMETER);
}

// The pump offers what the stream did not take again, until it is taken.
TEST_F(DriverStreams, TheRenderPumpOffersBytesAgainUntilTaken)
{
    int slot = PlugNew();
    CDeviceContext* context = m_Host.Context(slot);
    // Held back: the ring fills and stays full.
    m_Host.SetSystemPower(slot, PowerSystemSleeping3);
    m_Host.SetDevicePower(slot, PowerDeviceD3);
    m_Host.SetSystemPower(slot, PowerSystemWorking);
    KmMidiPin* pin = OpenPin(slot, false);
    ASSERT_NE(pin, nullptr);
    std::vector<UCHAR> bytes;
    // 12000 complete messages make 12000 packets, more than the ring holds. Each one has its own
    // status byte and a velocity from 1 to 120, so what the device receives decodes to exactly the
    // bytes written.
    for (int i = 0; i < 12000; ++i)
        bytes.insert(bytes.end(), {0x90, static_cast<UCHAR>(i % 128), static_cast<UCHAR>(1 + i % 120)});
    // The pin accepts everything at once and keeps what the stream has not taken yet;
    // KmMidiPinPending tells how much that is.
    EXPECT_EQ(KmMidiPinWrite(pin, bytes.data(), static_cast<ULONG>(bytes.size())), bytes.size());
    ASSERT_TRUE(WaitFor([&] { return QueuedPackets(context) > 10000; }));
    // Gives the pump several more chances. Bytes still pending after them show that the ring is
    // full, not that the pump was slow.
    Tick(5);
    EXPECT_GT(KmMidiPinPending(pin), 0u);
    m_Host.SetDevicePower(slot, PowerDeviceD0);
    // With the device powered, each tick lets the pump offer the rest again. The number of rounds
    // is limited so that a stuck pump fails the check below instead of hanging the test.
    for (int i = 0; i < 2000 && KmMidiPinPending(pin) > 0; ++i)
        Tick();
    EXPECT_EQ(KmMidiPinPending(pin), 0u);
    ASSERT_TRUE(Sim(0).WaitOutBytes(12000 * 4));
    std::vector<UCHAR> sent = Decoded(Sim(0).OutBytes());
    // The length is compared first: a refused byte that was lost or taken twice shows up here as a
    // wrong count.
    ASSERT_EQ(sent.size(), bytes.size());
    EXPECT_EQ(sent, bytes);
    KmMidiPinClose(pin);
}

TEST_F(DriverStreams, PinsOfADeviceThatGoesAreClosedWithIt)
{
    int slot = PlugNew();
    CaptureSink captured;
    KmMidiPin* render = OpenPin(slot, false);
    KmMidiPin* capture = OpenPin(slot, true, captured.Sink());
    ASSERT_TRUE(render && capture);
    m_Host.Unplug(slot, true);
    // The device's removal closes the streams, but the pin objects stay valid until
    // KmMidiPinClose. Writing to such a pin takes no bytes and does no harm.
    EXPECT_FALSE(KmMidiPinOpenStream(render));
    EXPECT_FALSE(KmMidiPinOpenStream(capture));
    UCHAR note[] = {0x90, 0x3C, 0x40};
    EXPECT_EQ(KmMidiPinWrite(render, note, 3), 0u);
    EXPECT_EQ(KmTimerResolutionRequests(), 0);
    KmMidiPinClose(render);
    KmMidiPinClose(capture);
    // Checked after both closes, because the pins are still there until then.
    EXPECT_EQ(KmPortClassObjects(), 0);
    // A port that is gone opens no pin.
    int again = PlugNew();
    IPortMidi* port = KmFindMidiPort(m_Host.AdapterDevice(again), u"Midi1-1");
    ASSERT_NE(port, nullptr);
    // The reference from the lookup keeps the port object alive past the unplug, so opening a pin
    // on it gets a clean refusal. The test must still release it.
    m_Host.Unplug(again, false);
    KmMidiPin* pin = nullptr;
    EXPECT_EQ(KmMidiPinOpen(port, false, nullptr, &pin), STATUS_DEVICE_NOT_CONNECTED);
    EXPECT_EQ(pin, nullptr);
    port->Release();
}

// Init without a service group gives back what it took, the port's reference included.
TEST_F(DriverStreams, AFailedInitGivesBackThePortReference)
{
    IPort* port = nullptr;
    ASSERT_EQ(PcNewPort(&port, CLSID_PortMidi), STATUS_SUCCESS);
    auto* midiPort = static_cast<IPortMidi*>(port);
    auto* miniport = PoolNew<CMiniportMidi>(NonPagedPool, TAG_CREATE, true, nullptr);
    miniport->NonDelegatingAddRef();
    // A non-null start value shows that Init itself clears the pointer when it fails. It is not an
    // object and must not be released.
    IServiceGroup* group = reinterpret_cast<IServiceGroup*>(0x1);
    // Makes the allocation of the service group fail and no other. The failure is cleared right
    // after Init, before anything else can run into it.
    KmPoolFailAllocation(PoolTag("PcSg"));
    EXPECT_EQ(miniport->Init(nullptr, nullptr, midiPort, &group), STATUS_INSUFFICIENT_RESOURCES);
    KmPoolClearFailures();
    EXPECT_EQ(group, nullptr);
    EXPECT_EQ(miniport->Port, nullptr);
    // Only the test's own reference is left: one more and one less bring it back to 1.
    EXPECT_EQ(midiPort->AddRef(), 2u);
    EXPECT_EQ(midiPort->Release(), 1u);
    // The miniport goes first; the port's count then has to drop to 0 with the test's own release,
    // which proves that the miniport kept no reference.
    miniport->NonDelegatingRelease();
    EXPECT_EQ(midiPort->Release(), 0u);
    EXPECT_EQ(KmPortClassObjects(), 0);
}

// Notes written one at a time, each waited for at the device, as a program playing live sends them.
TEST_F(DriverStreams, NotesWrittenOneAtATimeAllReachTheDevice)
{
    int slot = PlugNew();
    KmMidiPin* pin = OpenPin(slot, false);
    ASSERT_NE(pin, nullptr);
    // Each message must leave in a transfer of its own without a later one to push it: the wait
    // for (i + 1) * 4 bytes, 4 after the first note and 12000 after the last, comes before the
    // next write.
    for (int i = 0; i < 3000; ++i) {
        UCHAR note[] = {0x90, static_cast<UCHAR>(i % 128), static_cast<UCHAR>(1 + i % 126)};
        ASSERT_EQ(KmMidiPinWrite(pin, note, 3), 3u);
        ASSERT_TRUE(Sim(0).WaitOutBytes(static_cast<size_t>(i + 1) * 4, 2000)) << i;
    }
    KmMidiPinClose(pin);
}
