// Bulk transfers through the simulated device: sizes, received packets, errors and recovery.
#include <atomic>

#include "tests/driver/DriverWorld.h"

using namespace tqmx;

namespace {

// Every message has its own status byte, so count messages make count packets. The note numbers
// start again at 0 after 127.
std::vector<UCHAR> NoteOns(size_t count)
{
    std::vector<UCHAR> bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.insert(bytes.end(), {0x90, static_cast<UCHAR>(i & 0x7F), 0x40});
    return bytes;
}

// A reader of the device's IN port, as a capture stream has one.
struct Reader {
    // Opening a reader puts its ring on the device's list; setting Enabled is what makes packets
    // arrive in it. The ring is null if the open was refused, so Take must not be called then. The
    // device has to stay until the reader is destroyed, because the destructor uses in.
    explicit Reader(CDeviceContext* context) : in(&context->Usb.In())
    {
        ring = OpenStreamReader(in, nullptr, 0);
        if (ring)
            ring->Enabled = 1;
    }
    ~Reader() { CloseStreamReader(in, 0, ring); }
    // Empties the ring under the lock of the IN direction, since received packets are put into the
    // same ring by another thread.
    std::vector<UCHAR> Take()
    {
        std::vector<UCHAR> bytes;
        CSpinLockGuard guard(&in->Lock);
        UCHAR b;
        while (ring->Get(&b))
            bytes.push_back(b);
        return bytes;
    }
    CBulkIn* in;
    CByteRing* ring;
};

} // namespace

using DriverTransfers = DriverWorld;

TEST_F(DriverTransfers, ReadsAre64BytesAtFullSpeedAnd512AtHighSpeedAndWritesNeverAbove64)
{
    for (bool high : {false, true}) {
        SCOPED_TRACE(high ? "high speed" : "full speed");
        int slot = PlugNew(high);
        // The second round plugs another device beside the first one's simulation, so the newest
        // entry is the one to look at.
        CSimUsbMidiDevice& sim = *m_Sims.back();
        ASSERT_TRUE(sim.WaitInPending());
        ASSERT_FALSE(sim.InReadLengths().empty());
        EXPECT_EQ(sim.InReadLengths().front(), high ? 512u : 64u);
        CDeviceContext* context = m_Host.Context(slot);
        // 128 packets of 4 bytes are 512 bytes and 16 packets are 64. The loop below shows that
        // writes stay within 64 bytes at high speed too, although the larger count is set.
        EXPECT_EQ(context->Usb.Out().PacketsPerTransfer, high ? 128u : 16u);
        std::vector<UCHAR> bytes = NoteOns(300);
        EXPECT_EQ(Write(context, bytes), bytes.size());
        ASSERT_TRUE(sim.WaitOutBytes(300 * 4));
        for (ULONG size : sim.OutTransferSizes()) {
            EXPECT_LE(size, 64u);
            // A transfer carries whole packets; one split over two transfers would leave a
            // remainder here.
            EXPECT_EQ(size % 4, 0u);
        }
        std::vector<UCHAR> out = sim.OutBytes();
        ASSERT_EQ(out.size(), 1200u);
        for (size_t i = 0; i < 300; ++i) {
            // 0x09 is cable 0 with the code for note on. The note number at offset 2 follows i,
            // which shows that the order is kept across transfers.
            EXPECT_EQ(out[i * 4], 0x09);
            EXPECT_EQ(out[i * 4 + 2], i & 0x7F);
        }
        m_Host.Unplug(slot, false);
    }
}

TEST_F(DriverTransfers, ReceivedPacketsReachEveryEnabledReader)
{
    int slot = PlugNew();
    CSimUsbMidiDevice& sim = Sim(0);
    CDeviceContext* context = m_Host.Context(slot);
    Reader a(context), b(context), off(context);
    // This reader stays on the list but is switched off, so it must be passed over while the two
    // others get a full copy each.
    off.ring->Enabled = 0;
    ASSERT_TRUE(sim.WaitInPending());
    sim.InjectIn({0x09, 0x90, 0x3C, 0x40, 0x39, 0x90, 0x3C, 0x40, 0x0C, 0xC0, 0x05, 0x00, 0x01, 0x90, 0x3C, 0x40});
    ASSERT_TRUE(sim.WaitInPending());
    // Cable 3 and CIN 1 are dropped.
    EXPECT_EQ(a.Take(), (std::vector<UCHAR>{0x90, 0x3C, 0x40, 0xC0, 0x05}));
    EXPECT_EQ(b.Take(), (std::vector<UCHAR>{0x90, 0x3C, 0x40, 0xC0, 0x05}));
    EXPECT_TRUE(off.Take().empty());
}

TEST_F(DriverTransfers, AZeroLengthReadDeliversNothingAndStartsTheNextRead)
{
    int slot = PlugNew();
    CSimUsbMidiDevice& sim = Sim(0);
    Reader reader(m_Host.Context(slot));
    ASSERT_TRUE(sim.WaitInPending());
    sim.InjectZeroLengthIn();
    ASSERT_TRUE(sim.WaitInPending());
    // One read from the start and one after the empty transfer. Error staying 0 shows that no
    // recovery was needed to start the second.
    EXPECT_EQ(sim.InReadLengths().size(), 2u);
    EXPECT_TRUE(reader.Take().empty());
    CSpinLockGuard guard(&m_Host.Context(slot)->Usb.In().Lock);
    EXPECT_EQ(m_Host.Context(slot)->Usb.In().Error, 0u);
}

TEST_F(DriverTransfers, AStalledOutIsRecoveredAfter100TicksWithItsQueueDropped)
{
    int slot = PlugNew();
    CSimUsbMidiDevice& sim = Sim(0);
    CDeviceContext* context = m_Host.Context(slot);
    sim.StallOut(true);
    EXPECT_EQ(Write(context, {0x90, 0x3C, 0x40}), 3u);
    // Both conditions are needed: the error must be noted and the failed transfer must be back
    // before the next write can show that packets are held.
    ASSERT_TRUE(WaitFor([&] {
        CSpinLockGuard guard(&context->Usb.Out().Lock);
        return context->Usb.Out().Error == 1u && context->Usb.Out().Pool.InFlight.load() == 0;
    }));
    // Written meanwhile: queued, not sent.
    EXPECT_EQ(Write(context, {0x80, 0x3C, 0x00, 0x80, 0x3D, 0x00}), 6u);
    EXPECT_EQ(QueuedPackets(context), 2u);

    // Recovery starts when the count reaches 100. After 99 ticks the pipe has not been reset and
    // the two packets are still queued; one more tick starts it.
    Tick(99);
    EXPECT_EQ(sim.PipeResets(CSimUsbMidiDevice::kOutEndpoint), 0u);
    {
        CSpinLockGuard guard(&context->Usb.Out().Lock);
        EXPECT_EQ(context->Usb.Out().ErrorCount, 99u);
    }
    Tick(1);
    // The recovery is not necessarily over when Tick returns, so the error flag is polled before
    // the reset and the queue are checked.
    ASSERT_TRUE(WaitFor([&] {
        CSpinLockGuard guard(&context->Usb.Out().Lock);
        return context->Usb.Out().Error == 0u;
    }));
    EXPECT_EQ(sim.PipeResets(CSimUsbMidiDevice::kOutEndpoint), 1u);
    EXPECT_EQ(QueuedPackets(context), 0u);
    // More ticks start no second recovery.
    Tick(150);
    EXPECT_EQ(sim.PipeResets(CSimUsbMidiDevice::kOutEndpoint), 1u);

    EXPECT_EQ(Write(context, {0xC0, 0x07}), 2u);
    ASSERT_TRUE(sim.WaitOutBytes(4));
    // Nothing but the new message arrives. The two note offs written during the error were dropped
    // with the queue, and the reset also ended the stall, which the test itself does not lift.
    EXPECT_EQ(sim.OutBytes(), (std::vector<UCHAR>{0x0C, 0xC0, 0x07, 0x00}));
}

TEST_F(DriverTransfers, AFailingPipeResetLeavesTheDirectionStoppedWithOneAttempt)
{
    int slot = PlugNew();
    CSimUsbMidiDevice& sim = Sim(0);
    CDeviceContext* context = m_Host.Context(slot);
    ASSERT_TRUE(sim.WaitInPending());
    sim.FailPipeResets(true);
    sim.FailNextIn(USBD_STATUS_STALL_PID);
    ASSERT_TRUE(WaitFor([&] {
        CSpinLockGuard guard(&context->Usb.In().Lock);
        return context->Usb.In().Error == 1u;
    }));
    Tick(100);
    // Waits for the single attempt to be made. The 200 ticks after it would be enough for two
    // more, so an unchanged count shows that the failed recovery is not repeated.
    ASSERT_TRUE(WaitFor([&] { return sim.PipeResets(CSimUsbMidiDevice::kInEndpoint) == 1u; }));
    Tick(200);
    EXPECT_EQ(sim.PipeResets(CSimUsbMidiDevice::kInEndpoint), 1u);
    EXPECT_FALSE(sim.InPending());
    // Power management stops and starts the engine again: reads resume.
    sim.FailPipeResets(false);
    m_Host.Suspend();
    m_Host.Resume();
    EXPECT_TRUE(sim.WaitInPending());
}

TEST_F(DriverTransfers, AFailedReadIsRecoveredWithANewRead)
{
    int slot = PlugNew();
    CSimUsbMidiDevice& sim = Sim(0);
    Reader reader(m_Host.Context(slot));
    ASSERT_TRUE(sim.WaitInPending());
    sim.FailNextIn(USBD_STATUS_DEV_NOT_RESPONDING);
    ASSERT_TRUE(sim.WaitIdle());
    // The failed read does not start another by itself; without the ticks below the direction
    // would stay idle.
    EXPECT_FALSE(sim.InPending());
    Tick(100);
    ASSERT_TRUE(sim.WaitInPending());
    EXPECT_EQ(sim.PipeResets(CSimUsbMidiDevice::kInEndpoint), 1u);
    sim.InjectIn({0x0F, 0xF8, 0x00, 0x00});
    ASSERT_TRUE(sim.WaitInPending());
    // 0x0F marks a single byte, so F8 is delivered and the two zeros are not.
    EXPECT_EQ(reader.Take(), (std::vector<UCHAR>{0xF8}));
}

TEST_F(DriverTransfers, AReadEndingWithAnErrorWhileClosingIsNoError)
{
    int slot = PlugNew();
    CSimUsbMidiDevice& sim = Sim(0);
    CDeviceContext* context = m_Host.Context(slot);
    ASSERT_TRUE(sim.WaitInPending());
    // The cancel of the pending read ends it with a non-zero URB status.
    context->Usb.In().StopIn();
    // StopIn has finished its work by the time it returns: no transfer is in flight and Closing is
    // back to 0. The lock is released before the simulation is asked.
    CSpinLockGuard guard(&context->Usb.In().Lock);
    EXPECT_EQ(context->Usb.In().Error, 0u);
    EXPECT_EQ(context->Usb.In().Pool.InFlight.load(), 0);
    EXPECT_EQ(context->Usb.In().Closing, 0u);
    guard.Release();
    EXPECT_EQ(sim.PipeResets(CSimUsbMidiDevice::kInEndpoint), 0u);
}

TEST_F(DriverTransfers, ErrorsAreNotCountedWhilePoweredDown)
{
    int slot = PlugNew();
    CSimUsbMidiDevice& sim = Sim(0);
    CDeviceContext* context = m_Host.Context(slot);
    ASSERT_TRUE(sim.WaitInPending());
    sim.FailNextIn(USBD_STATUS_STALL_PID);
    ASSERT_TRUE(sim.WaitIdle());
    // Sets the state directly, without a power change that would stop the engine and clear the
    // error. 150 ticks would be more than enough for a recovery if they were counted.
    context->Usb.DeviceState = DevicePoweredDown;
    Tick(150);
    {
        CSpinLockGuard guard(&context->Usb.In().Lock);
        EXPECT_EQ(context->Usb.In().ErrorCount, 0u);
    }
    context->Usb.DeviceState = DeviceRunning;
    // The count starts from 0, so it takes the full 100 ticks in the running state to get a new
    // read.
    Tick(100);
    EXPECT_TRUE(sim.WaitInPending());
}

TEST_F(DriverTransfers, AHungDeviceDoesNotHangThePowerDown)
{
    int slot = PlugNew();
    CSimUsbMidiDevice& sim = Sim(0);
    ASSERT_TRUE(sim.WaitInPending());
    sim.HangTransfers(true, true);
    // Shortens the wait for a transfer to end and keeps the old bound, which is put back after the
    // thread has been joined.
    ULONG bound = KmSetWaitBound(50);
    LogCapture log;
    std::atomic<bool> done{false};
    // The power-down blocks until its wait runs out, so it needs a thread of its own while this
    // one moves the clock.
    std::thread down([&] {
        m_Host.SetDevicePower(slot, PowerDeviceD3);
        done = true;
    });
    // The cancel never ends; the bounded wait does, on the process clock. The clock goes on until
    // the power-down is through: on a loaded machine it may reach its wait late.
    ASSERT_TRUE(m_Clock.WaitForWaiters(1));
    for (int i = 0; i < 4000 && !done; ++i) {
        // A step of 60 goes past the bound of 50, so one step ends a wait that has already begun.
        // If the wait begins later, a following step ends it.
        m_Clock.Advance(60);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    down.join();
    KmSetWaitBound(bound);
    EXPECT_GE(log.CountContaining("did not end"), 1u);
    // The device lets go at last: the request comes back and the removal frees it.
    sim.HangTransfers(false);
    sim.Disconnect();
    // The hung request must have come back before the removal, which frees it.
    ASSERT_TRUE(sim.WaitIdle());
    m_Host.Unplug(slot, true);
}
