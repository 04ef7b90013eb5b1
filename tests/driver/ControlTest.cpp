// The control device's I/O controls through an open of its link: information, the private OUT
// opens and writes, the private readers, lengths that do not hold a record, and what an open gives
// back when it is closed or its device goes.
#include <cstring>

#include "driver/control/ControlRequests.h"
#include "tests/driver/DriverWorld.h"

using namespace tqmx;

namespace {

constexpr NTSTATUS kMissing = STATUS_INVALID_HANDLE;

std::vector<UCHAR> NoteOns(size_t count)
{
    std::vector<UCHAR> bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.insert(bytes.end(), {0x90, static_cast<UCHAR>(i & 0x7F), static_cast<UCHAR>(1 + i % 100)});
    return bytes;
}

class DriverControl : public DriverWorld {
protected:
    void TearDown() override
    {
        for (HANDLE h : m_Handles)
            KmCloseFile(h);
        for (HANDLE e : m_Events)
            ZwClose(e);
        DriverWorld::TearDown();
    }

    HANDLE Open(int number = 1)
    {
        std::u16string path = u"\\\\.\\Tqmx440200" + std::u16string(1, static_cast<char16_t>(u'0' + number));
        HANDLE handle = nullptr;
        EXPECT_EQ(KmOpenFile(path, &handle), STATUS_SUCCESS);
        m_Handles.push_back(handle);
        return handle;
    }
    void Close(HANDLE handle)
    {
        std::erase(m_Handles, handle);
        EXPECT_EQ(KmCloseFile(handle), STATUS_SUCCESS);
    }
    HANDLE NewEvent()
    {
        m_Events.push_back(KmCreateEventHandle(NotificationEvent, FALSE));
        return m_Events.back();
    }

    template <class T>
    static NTSTATUS Ioctl(HANDLE handle, ULONG code, T* record, ULONG* returned = nullptr)
    {
        ULONG got = 0;
        NTSTATUS status = KmDeviceIoControl(handle, code, record, sizeof(T), record, sizeof(T), &got);
        if (returned)
            *returned = got;
        return status;
    }

    static ULONG PortsInUse(HANDLE handle)
    {
        ULONG inUse = 99;
        EXPECT_EQ(Ioctl(handle, IOCTL_GET_PORTS_IN_USE, &inUse), STATUS_SUCCESS);
        return inUse;
    }
    static NTSTATUS OutOpen(HANDLE handle, LONG port = 0, ULONG* result = nullptr)
    {
        OUT_PORT_REQUEST request{7, port};
        NTSTATUS status = Ioctl(handle, IOCTL_OUT_OPEN, &request);
        if (result)
            *result = request.Result;
        return status;
    }
    static NTSTATUS OutClose(HANDLE handle)
    {
        OUT_PORT_REQUEST request{0, 0};
        return Ioctl(handle, IOCTL_OUT_CLOSE, &request);
    }
    // A private reader; its identity, 0 when refused.
    ULONGLONG InOpen(HANDLE handle)
    {
        IN_OPEN_REQUEST request{};
        request.Event = NewEvent();
        if (Ioctl(handle, IOCTL_IN_OPEN, &request) != STATUS_SUCCESS)
            return 0;
        EXPECT_EQ(request.Result, 1u);
        return request.ClientId;
    }
    static NTSTATUS InRequest(HANDLE handle, ULONG code, ULONGLONG id, IN_CLIENT_REQUEST* out = nullptr)
    {
        IN_CLIENT_REQUEST request{0xFFFFFFFF, 0, id};
        NTSTATUS status = Ioctl(handle, code, &request);
        if (out)
            *out = request;
        return status;
    }

    static CByteRing* ReaderOf(CDeviceContext* context, ULONGLONG id)
    {
        CSpinLockGuard guard(&context->Usb.In().Lock);
        for (CByteRing* r = context->Usb.In().List.Head; r; r = r->Next)
            if (r->ClientId == id)
                return r;
        return nullptr;
    }
    // Bytes a reader holds.
    static ULONG Held(CDeviceContext* context, ULONGLONG id)
    {
        CSpinLockGuard guard(&context->Usb.In().Lock);
        for (CByteRing* r = context->Usb.In().List.Head; r; r = r->Next)
            if (r->ClientId == id)
                return r->Count();
        return 0;
    }
    static ULONG Readers(CDeviceContext* context)
    {
        CSpinLockGuard guard(&context->Usb.In().Lock);
        ULONG n = 0;
        for (CByteRing* r = context->Usb.In().List.Head; r; r = r->Next)
            ++n;
        return n;
    }

    std::vector<HANDLE> m_Handles;
    std::vector<HANDLE> m_Events;
};

} // namespace

// Every code with a record: one byte short of what the handler reads or writes fails as a missing
// buffer does and changes nothing; codes without a record succeed with no buffer at all.
TEST_F(DriverControl, ALengthThatDoesNotHoldTheRecordFailsAndTouchesNothing)
{
    int slot = PlugNew();
    CDeviceContext* context = m_Host.Context(slot);
    HANDLE handle = Open();
    HANDLE event = NewEvent();
    std::vector<UCHAR> bytes = NoteOns(4);
    KmUserMemoryScope memory(bytes.data(), bytes.size());

    struct Case {
        ULONG code;
        ULONG in;   // what the handler reads (0: nothing)
        ULONG out;  // what it writes
    };
    const Case cases[] = {
        {IOCTL_GET_INF_PATH, 0, 4},
        {IOCTL_GET_PORTS_IN_USE, 0, 4},
        {IOCTL_GET_HOST_NAME, 0, 8},
        {IOCTL_GET_FIXED_INFO, 0, 8},
        {IOCTL_GET_HIGH_SPEED, 0, 4},
        {IOCTL_READ_SETTINGS, 0, 328},
        {IOCTL_WRITE_SETTINGS, 328, 328},
        {IOCTL_OUT_OPEN, 8, 8},
        {IOCTL_OUT_SHORT, 24, 24},
        {IOCTL_OUT_BYTES, 32, 32},
        {IOCTL_OUT_RESET, 24, 24},
        {IOCTL_OUT_CLOSE, 8, 0},
        {IOCTL_IN_OPEN, 32, 32},
        {IOCTL_IN_START, 16, 0},
        {IOCTL_IN_CHECK, 16, 16},
        {IOCTL_IN_STOP, 16, 0},
        {IOCTL_IN_CLOSE, 16, 0},
    };
    // A full record of every kind, valid where it can be: the bytes point at real memory, the
    // event is real, the settings would change Light Load.
    std::vector<UCHAR> record(400, 0);
    auto prepare = [&](ULONG code) {
        std::fill(record.begin(), record.end(), 0);
        if (code == IOCTL_OUT_SHORT) {
            OUT_SHORT_REQUEST r{0, 0, 0, 0x403C90};
            std::memcpy(record.data(), &r, sizeof(r));
        } else if (code == IOCTL_OUT_BYTES) {
            OUT_BYTES_REQUEST r{0, 0, 0, reinterpret_cast<ULONG_PTR>(bytes.data()), static_cast<LONG>(bytes.size())};
            std::memcpy(record.data(), &r, sizeof(r));
        } else if (code == IOCTL_IN_OPEN) {
            IN_OPEN_REQUEST r{};
            r.Event = event;
            std::memcpy(record.data(), &r, sizeof(r));
        } else if (code == IOCTL_WRITE_SETTINGS) {
            DRIVER_SETTINGS_IO io{};
            SetDefaultSettings(&io.Block);
            io.Block.MidiInLite = 1;
            std::memcpy(record.data(), &io, sizeof(io));
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        for (int shortSide : {0, 1}) {
            ULONG in = c.in, out = c.out;
            if (shortSide == 0 && in == 0)
                continue;
            if (shortSide == 1 && out == 0)
                continue;
            (shortSide == 0 ? in : out) -= 1;
            prepare(c.code);
            std::vector<UCHAR> answer(record.size(), 0xEE);
            ULONG returned = 99;
            EXPECT_EQ(KmDeviceIoControl(handle, c.code, record.data(), in, answer.data(), out, &returned), kMissing);
            EXPECT_EQ(returned, 0u);
            EXPECT_EQ(answer, std::vector<UCHAR>(record.size(), 0xEE));
        }
    }
    // Nothing happened: no open, no reader, no packet, the settings as they were.
    EXPECT_EQ(PortsInUse(handle), 0u);
    EXPECT_EQ(Readers(context), 0u);
    EXPECT_EQ(QueuedPackets(context), 0u);
    EXPECT_TRUE(Sim(0).OutBytes().empty());
    DRIVER_SETTINGS_IO io{};
    EXPECT_EQ(Ioctl(handle, IOCTL_READ_SETTINGS, &io), STATUS_SUCCESS);
    EXPECT_EQ(io.Block.MidiInLite, 0u);
    EXPECT_EQ(KmTimerResolutionRequests(), 0);

    // No record, no buffer: success.
    std::vector<ULONG> bare(std::begin(NO_EFFECT_CODES), std::end(NO_EFFECT_CODES));
    bare.push_back(IOCTL_OUT_NOP);
    bare.push_back(IOCTL_IN_QUERY);
    for (ULONG code : bare) {
        SCOPED_TRACE(testing::Message() << std::hex << code);
        EXPECT_EQ(KmDeviceIoControl(handle, code, nullptr, 0, nullptr, 0, nullptr), STATUS_SUCCESS);
    }
    // Codes outside the table.
    for (ULONG code : {0x222030u, 0x222048u, 0x2221ACu, 0x2221F0u, 0x22208Cu}) {
        SCOPED_TRACE(testing::Message() << std::hex << code);
        EXPECT_EQ(KmDeviceIoControl(handle, code, record.data(), 32, record.data(), 32, nullptr),
                  STATUS_INVALID_PARAMETER);
    }
}

TEST_F(DriverControl, InformationRequests)
{
    CSimUsbMidiDevice& sim = NewDevice(true);
    sim.SetControllerName(u"Test controller", true);
    int slot = m_Host.Plug(&sim);
    ASSERT_TRUE(m_Host.Started(slot));
    HANDLE handle = Open();

    UCHAR fixed[8];
    std::memset(fixed, 0xEE, sizeof(fixed));
    EXPECT_EQ(Ioctl(handle, IOCTL_GET_FIXED_INFO, &fixed), STATUS_SUCCESS);
    EXPECT_EQ(std::vector<UCHAR>(fixed, fixed + 8), (std::vector<UCHAR>{1, 0, 0, 0, 0, 0, 1, 1}));
    ULONG high = 7;
    EXPECT_EQ(Ioctl(handle, IOCTL_GET_HIGH_SPEED, &high), STATUS_SUCCESS);
    EXPECT_EQ(high, 1u);

    // The host name from offset 8 with its length at 4; bytes 0 to 3 come back as they went.
    UCHAR name[64];
    std::memset(name, 0xAB, sizeof(name));
    ULONG returned = 0;
    EXPECT_EQ(Ioctl(handle, IOCTL_GET_HOST_NAME, &name, &returned), STATUS_SUCCESS);
    EXPECT_EQ(returned, sizeof(name));
    ULONG length;
    std::memcpy(&length, name + 4, 4);
    EXPECT_EQ(length, 30u);
    EXPECT_EQ(name[0], 0xAB);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name + 8), 15), u"Test controller");
    EXPECT_EQ(name[8 + 30], 0);
    EXPECT_EQ(name[8 + 31], 0);
    sim.SetControllerName(u"", false);
    std::memset(name, 0xAB, sizeof(name));
    EXPECT_EQ(Ioctl(handle, IOCTL_GET_HOST_NAME, &name), STATUS_SUCCESS);
    std::memcpy(&length, name + 4, 4);
    EXPECT_EQ(length, 20u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name + 8), 10), u"NoHostName");
    // No memory for the query: the request fails and nothing comes back.
    KmPoolFailAllocation(KM_UNTAGGED);
    std::memset(name, 0xAB, sizeof(name));
    EXPECT_EQ(Ioctl(handle, IOCTL_GET_HOST_NAME, &name), StatusCode(0xFFFFFFFF));
    KmPoolClearFailures();
    EXPECT_EQ(name[4], 0xAB);

    // InfPath from the device's driver key, as the host wrote it when the device came.
    UCHAR inf[48];
    std::memset(inf, 0xCD, sizeof(inf));
    EXPECT_EQ(Ioctl(handle, IOCTL_GET_INF_PATH, &inf), STATUS_SUCCESS);
    EXPECT_EQ(inf[0], 0xCD);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(inf + 4)), u"Tqmx4402.inf");
    DEVICE_OBJECT* pdo = KmUsbPhysicalDevice(m_Host.Port(slot));
    std::u16string key = pdo->DriverKey;
    ASSERT_FALSE(key.empty());
    const char16_t value[] = u"oem7.inf";
    ASSERT_TRUE(KmRegistrySetValue(key, u"InfPath", REG_SZ,
                                   std::vector<UCHAR>(reinterpret_cast<const UCHAR*>(value),
                                                      reinterpret_cast<const UCHAR*>(value) + sizeof(value))));
    EXPECT_EQ(Ioctl(handle, IOCTL_GET_INF_PATH, &inf), STATUS_SUCCESS);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(inf + 4)), u"oem7.inf");
    // A driver key without the value: the request fails.
    pdo->DriverKey = key + u"9";
    EXPECT_EQ(Ioctl(handle, IOCTL_GET_INF_PATH, &inf), kMissing);
    pdo->DriverKey = key;
    // An output too short for the whole value gets what fits.
    UCHAR shortInf[10];
    std::memset(shortInf, 0xCD, sizeof(shortInf));
    EXPECT_EQ(Ioctl(handle, IOCTL_GET_INF_PATH, &shortInf), STATUS_SUCCESS);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(shortInf + 4), 3), u"oem");

    // A code without effect reports its output length and gives the caller its input back.
    UCHAR echo[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(Ioctl(handle, 0x222058, &echo, &returned), STATUS_SUCCESS);
    EXPECT_EQ(returned, 12u);
    EXPECT_EQ(echo[11], 12);
}

// Four opens at a time, render streams included; the fifth is refused until one closes.
TEST_F(DriverControl, FourOutOpensAtATime)
{
    int slot = PlugNew();
    HANDLE handle = Open();
    EXPECT_EQ(PortsInUse(handle), 0u);
    // A close without an open changes nothing.
    EXPECT_EQ(OutClose(handle), STATUS_SUCCESS);
    EXPECT_EQ(m_Host.Context(slot)->Usb.Out().Slot.OpenCount, 0);
    ULONG result = 7;
    EXPECT_EQ(OutOpen(handle, 1, &result), kMissing);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(OutOpen(handle, 0, &result), STATUS_SUCCESS);
        EXPECT_EQ(result, 1u);
    }
    EXPECT_EQ(PortsInUse(handle), 1u);
    EXPECT_EQ(OutOpen(handle), kMissing);
    EXPECT_EQ(OutClose(handle), STATUS_SUCCESS);
    EXPECT_EQ(OutOpen(handle), STATUS_SUCCESS);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(OutClose(handle), STATUS_SUCCESS);
    EXPECT_EQ(PortsInUse(handle), 0u);
    EXPECT_EQ(KmTimerResolutionRequests(), 0);

    // A render stream holds one of the four.
    IPortMidi* port = KmFindMidiPort(m_Host.AdapterDevice(slot), u"Midi1-1");
    ASSERT_NE(port, nullptr);
    KmMidiPin* pin = nullptr;
    ASSERT_EQ(KmMidiPinOpen(port, false, nullptr, &pin), STATUS_SUCCESS);
    port->Release();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(OutOpen(handle), STATUS_SUCCESS);
    EXPECT_EQ(OutOpen(handle), kMissing);
    // Closes of this open never take the stream's place.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(OutClose(handle), STATUS_SUCCESS);
    EXPECT_EQ(m_Host.Context(slot)->Usb.Out().Slot.OpenCount, 1);
    KmMidiPinClose(pin);
    EXPECT_EQ(PortsInUse(handle), 0u);
}

TEST_F(DriverControl, ShortMessagesResetAndByteStringsResumedWithTheReturnedValues)
{
    int slot = PlugNew();
    CDeviceContext* context = m_Host.Context(slot);
    CSimUsbMidiDevice& sim = Sim(0);
    HANDLE handle = Open();

    OUT_SHORT_REQUEST note{0, 0, 0, 0x403C90};
    EXPECT_EQ(Ioctl(handle, IOCTL_OUT_SHORT, &note), STATUS_SUCCESS);
    ASSERT_TRUE(sim.WaitOutBytes(4));
    EXPECT_EQ(sim.OutBytes(), (std::vector<UCHAR>{0x09, 0x90, 0x3C, 0x40}));
    EXPECT_EQ(EncoderStatus(note.EncoderState), 0x90);
    OUT_SHORT_REQUEST cable{0, 16, 0, 0x403C90};
    EXPECT_EQ(Ioctl(handle, IOCTL_OUT_SHORT, &cable), kMissing);
    OUT_SHORT_REQUEST reset{0, 2, 0, 0};
    EXPECT_EQ(Ioctl(handle, IOCTL_OUT_RESET, &reset), STATUS_SUCCESS);
    ASSERT_TRUE(sim.WaitOutBytes(4 + 32 * 4));
    EXPECT_EQ(sim.OutBytes()[4], 0x2B);  // cable 2, control change

    // The device held back (the system works again, the device is not yet in D0): the ring fills.
    m_Host.SetSystemPower(slot, PowerSystemSleeping3);
    m_Host.SetDevicePower(slot, PowerDeviceD3);
    m_Host.SetSystemPower(slot, PowerSystemWorking);
    ASSERT_EQ(OutRunState(context), OutHold);
    size_t sent = sim.OutBytes().size();

    std::vector<UCHAR> bytes = NoteOns(12000);
    KmUserMemoryScope memory(bytes.data(), bytes.size());
    OUT_BYTES_REQUEST request{0, 0, 0, reinterpret_cast<ULONG_PTR>(bytes.data()), static_cast<LONG>(bytes.size())};
    EXPECT_EQ(Ioctl(handle, IOCTL_OUT_BYTES, &request), STATUS_SUCCESS);
    ULONG taken = static_cast<ULONG>(bytes.size()) - static_cast<ULONG>(request.Count);
    EXPECT_EQ(EncoderBlocked(request.EncoderState), ENCODER_CUT_SHORT);
    EXPECT_EQ(request.Data, reinterpret_cast<ULONG_PTR>(bytes.data()) + taken);
    EXPECT_EQ(taken % 3, 0u);
    EXPECT_EQ(QueuedPackets(context), taken / 3);
    // Again with the ring still full: nothing more, the same values back.
    OUT_BYTES_REQUEST again = request;
    EXPECT_EQ(Ioctl(handle, IOCTL_OUT_BYTES, &again), STATUS_SUCCESS);
    EXPECT_EQ(again.Data, request.Data);
    EXPECT_EQ(again.Count, request.Count);
    // A short message now is refused whole.
    OUT_SHORT_REQUEST refused{0, 0, 0, 0x0000C0};
    EXPECT_EQ(Ioctl(handle, IOCTL_OUT_SHORT, &refused), STATUS_SUCCESS);
    EXPECT_EQ(EncoderBlocked(refused.EncoderState), ENCODER_REFUSED);

    // Back in D0 the ring goes out and the resumed request sends the rest, in order.
    m_Host.SetDevicePower(slot, PowerDeviceD0);
    ASSERT_TRUE(sim.WaitOutBytes(sent + taken / 3 * 4));
    while (request.Count > 0) {
        ULONG before = static_cast<ULONG>(request.Count);
        EXPECT_EQ(Ioctl(handle, IOCTL_OUT_BYTES, &request), STATUS_SUCCESS);
        if (static_cast<ULONG>(request.Count) == before) {
            ASSERT_TRUE(WaitFor([&] { return QueuedPackets(context) == 0; }));
        }
    }
    EXPECT_EQ(EncoderBlocked(request.EncoderState), ENCODER_NOT_BLOCKED);
    ASSERT_TRUE(sim.WaitOutBytes(sent + 12000 * 4));
    std::vector<UCHAR> out = sim.OutBytes();
    for (size_t i = 0; i < 12000; ++i) {
        ASSERT_EQ(out[sent + i * 4 + 2], bytes[i * 3 + 1]) << i;
        ASSERT_EQ(out[sent + i * 4 + 3], bytes[i * 3 + 2]) << i;
    }
}

TEST_F(DriverControl, BytesAreReadOnlyWhereTheCallersMemoryIs)
{
    PlugNew();
    HANDLE handle = Open();
    std::vector<UCHAR> bytes = NoteOns(10);
    OUT_BYTES_REQUEST request{0, 0, 0, reinterpret_cast<ULONG_PTR>(bytes.data()), 30};
    // No memory of the caller named: nothing is read.
    EXPECT_EQ(Ioctl(handle, IOCTL_OUT_BYTES, &request), kMissing);
    KmUserMemoryScope memory(bytes.data(), 15);
    EXPECT_EQ(Ioctl(handle, IOCTL_OUT_BYTES, &request), kMissing);  // beyond what was named
    request.Count = -1;
    EXPECT_EQ(Ioctl(handle, IOCTL_OUT_BYTES, &request), kMissing);
    request.Count = 15;
    EXPECT_EQ(Ioctl(handle, IOCTL_OUT_BYTES, &request), STATUS_SUCCESS);
    EXPECT_EQ(request.Count, 0);
    EXPECT_TRUE(Sim(0).WaitOutBytes(5 * 4));
}

TEST_F(DriverControl, PrivateReadersWithOpaqueIdentities)
{
    int slot = PlugNew();
    CDeviceContext* context = m_Host.Context(slot);
    HANDLE handle = Open();

    ULONGLONG a = InOpen(handle);
    ULONGLONG b = InOpen(handle);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    // The identity is no address of the driver's.
    EXPECT_NE(a, reinterpret_cast<ULONGLONG>(ReaderOf(context, a)));
    EXPECT_EQ(PortsInUse(handle), 1u);

    // The check writes its zero into the first word and leaves the identity whole.
    IN_CLIENT_REQUEST checked{};
    EXPECT_EQ(InRequest(handle, IOCTL_IN_CHECK, a, &checked), STATUS_SUCCESS);
    EXPECT_EQ(checked.Unused, 0u);
    EXPECT_EQ(checked.ClientId, a);

    // Unknown identities, identity 0, another port.
    EXPECT_EQ(InRequest(handle, IOCTL_IN_START, b + 1000), kMissing);
    EXPECT_EQ(InRequest(handle, IOCTL_IN_CHECK, b + 1000), kMissing);
    EXPECT_EQ(InRequest(handle, IOCTL_IN_CLOSE, 0), kMissing);
    IN_CLIENT_REQUEST otherPort{0, 1, a};
    EXPECT_EQ(Ioctl(handle, IOCTL_IN_START, &otherPort), kMissing);
    // Another open of the device does not reach this one's readers.
    HANDLE other = Open();
    EXPECT_EQ(InRequest(other, IOCTL_IN_START, a), kMissing);
    EXPECT_EQ(InRequest(other, IOCTL_IN_CLOSE, a), kMissing);

    // Started, a reader gets the packets of its cable.
    EXPECT_EQ(InRequest(handle, IOCTL_IN_START, a), STATUS_SUCCESS);
    ASSERT_TRUE(Sim(0).WaitInPending());
    Sim(0).InjectIn({0x09, 0x90, 0x3C, 0x40});
    ASSERT_TRUE(Sim(0).WaitInPending());
    EXPECT_EQ(Held(context, a), 3u);
    EXPECT_EQ(Held(context, b), 0u);
    EXPECT_EQ(InRequest(handle, IOCTL_IN_STOP, a), STATUS_SUCCESS);

    // Closed identities are gone for good; new ones are new.
    EXPECT_EQ(InRequest(handle, IOCTL_IN_CLOSE, a), STATUS_SUCCESS);
    EXPECT_EQ(InRequest(handle, IOCTL_IN_CLOSE, a), kMissing);
    ULONGLONG c = InOpen(handle);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);

    // A handle that is no event, and a fifth reader, are refused.
    IN_OPEN_REQUEST bad{};
    bad.Result = 5;
    bad.Event = reinterpret_cast<HANDLE>(0x1234567);
    EXPECT_EQ(Ioctl(handle, IOCTL_IN_OPEN, &bad), kMissing);
    InOpen(handle);
    InOpen(handle);
    EXPECT_EQ(InOpen(handle), 0u);
    EXPECT_EQ(Readers(context), 4u);
}

// What an open holds goes back when it is closed, and when the device goes.
TEST_F(DriverControl, AClosedOpenGivesBackItsOpensAndReaders)
{
    int slot = PlugNew();
    CDeviceContext* context = m_Host.Context(slot);
    HANDLE gone = Open();
    HANDLE staying = Open();
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(OutOpen(gone), STATUS_SUCCESS);
    ASSERT_NE(InOpen(gone), 0u);
    ASSERT_NE(InOpen(gone), 0u);
    ASSERT_NE(InOpen(staying), 0u);
    EXPECT_EQ(OutOpen(staying), kMissing);
    ULONG blocks = KmPoolBlocks();

    Close(gone);
    EXPECT_EQ(OutOpen(staying), STATUS_SUCCESS);
    EXPECT_EQ(Readers(context), 1u);
    EXPECT_EQ(context->Usb.In().List.OpenCount, 1);
    EXPECT_LT(KmPoolBlocks(), blocks);
    Close(staying);
    EXPECT_EQ(context->Usb.Out().Slot.OpenCount, 0);
    EXPECT_EQ(Readers(context), 0u);
    EXPECT_EQ(KmTimerResolutionRequests(), 0);
}

TEST_F(DriverControl, TheDeviceGoingGivesBackWhatEveryOpenHolds)
{
    for (bool surprise : {true, false}) {
        SCOPED_TRACE(surprise ? "surprise removal" : "orderly removal");
        int slot = PlugNew();
        HANDLE handle = Open();
        ASSERT_EQ(OutOpen(handle), STATUS_SUCCESS);
        ASSERT_NE(InOpen(handle), 0u);
        ASSERT_GT(KmTimerResolutionRequests(), 0);
        m_Host.Unplug(slot, surprise);
        EXPECT_EQ(KmTimerResolutionRequests(), 0);
        // Closing afterwards gives nothing back twice.
        Close(handle);
        EXPECT_EQ(KmViolations(), 0u);
        EXPECT_EQ(KmLinkCount(), 0u);
    }
}

TEST_F(DriverControl, InQueryAndTheNoEffectCodesChangeNothing)
{
    int slot = PlugNew();
    HANDLE handle = Open();
    REQUEST_ENTRIES entries{{{1, 5}, {0, 6}, {1, 7}, {0, 8}}};
    REQUEST_ENTRIES copy = entries;
    ULONG returned = 0;
    EXPECT_EQ(Ioctl(handle, IOCTL_IN_QUERY, &entries, &returned), STATUS_SUCCESS);
    EXPECT_EQ(returned, sizeof(entries));
    EXPECT_EQ(std::memcmp(&entries, &copy, sizeof(entries)), 0);
    for (ULONG code : NO_EFFECT_CODES) {
        UCHAR buffer[16] = {9, 8, 7};
        EXPECT_EQ(KmDeviceIoControl(handle, code, buffer, sizeof(buffer), buffer, sizeof(buffer), nullptr),
                  STATUS_SUCCESS);
    }
    EXPECT_EQ(PortsInUse(handle), 0u);
    EXPECT_EQ(QueuedPackets(m_Host.Context(slot)), 0u);
}
