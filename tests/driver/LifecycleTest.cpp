// Start, names, control-device opens, removal, power and unload of Tqmx4402 through tqmx-host.
#include "tests/driver/DriverWorld.h"

#include "driver/CAdapter.h"

using namespace tqmx;

namespace {

// The number becomes one character by adding it to u'0', so only 0 to 9 give a digit: Link(2) ends
// in "Tqmx4402002".
std::u16string Link(int number)
{
    return u"\\DosDevices\\Tqmx440200" + std::u16string(1, static_cast<char16_t>(u'0' + number));
}

} // namespace

using DriverLifecycle = DriverWorld;

// Numbers run from 1 to 4, so four starts use them all up and the fifth has nothing to take. The
// second half frees one number in the middle and expects the next start to fill that gap.
TEST_F(DriverLifecycle, FiveDevicesTheFifthFailsAndAFreedNumberIsReused)
{
    std::vector<int> slots;
    for (int i = 0; i < 5; ++i)
        slots.push_back(PlugNew());
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(m_Host.Started(slots[i])) << i;
        EXPECT_EQ(m_Host.Context(slots[i])->Control.Number, static_cast<ULONG>(i + 1));
        EXPECT_TRUE(KmLinkExists(Link(i + 1)));
        EXPECT_NE(KmFindDevice(u"\\Device\\Tqmx440200" + std::u16string(1, static_cast<char16_t>(u'1' + i))), nullptr);
    }
    // The refused start must leave no context and no fifth link, while the four running devices
    // keep theirs.
    EXPECT_EQ(m_Host.StartStatus(slots[4]), STATUS_INSUFFICIENT_RESOURCES);
    EXPECT_EQ(m_Host.Context(slots[4]), nullptr);
    EXPECT_EQ(KmLinkCount(), 4u);

    m_Host.Unplug(slots[4]);
    // This slot holds number 2. With 1, 3 and 4 still in use, 2 is the only number the next device
    // can get.
    m_Host.Unplug(slots[1]);
    EXPECT_FALSE(KmLinkExists(Link(2)));
    int again = PlugNew();
    ASSERT_TRUE(m_Host.Started(again));
    EXPECT_EQ(m_Host.Context(again)->Control.Number, 2u);
    // The index counts from 0 and the number from 1, so number 2 goes with index 1.
    EXPECT_EQ(m_Host.Context(again)->DeviceIndex, 1u);
    EXPECT_TRUE(KmLinkExists(Link(2)));
}

// Checks what a start registers with the port class: one subdevice whose filter has four pins and
// two connections, plus the name tables and the poll timer.
TEST_F(DriverLifecycle, StartRegistersOneBidirectionalPortWithFourPinsAndTwoConnections)
{
    int slot = PlugNew();
    ASSERT_TRUE(m_Host.Started(slot));
    std::vector<std::u16string> names = KmSubdeviceNames(m_Host.AdapterDevice(slot));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], u"Midi1-1");
    IPortMidi* port = KmFindMidiPort(m_Host.AdapterDevice(slot), u"Midi1-1");
    ASSERT_NE(port, nullptr);
    const PCFILTER_DESCRIPTOR* filter = KmMidiPortDescription(port);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->PinCount, 4u);
    EXPECT_EQ(filter->ConnectionCount, 2u);
    EXPECT_EQ(filter->Pins[0].KsPinDescriptor.DataFlow, KSPIN_DATAFLOW_IN);
    EXPECT_EQ(filter->Pins[2].KsPinDescriptor.DataFlow, KSPIN_DATAFLOW_OUT);
    // The lookup handed out a reference, and it is given back only after the last use of the
    // filter description, which belongs to the port. A reference kept here would outlive the
    // unload in the teardown.
    port->Release();
    tqmx::CPortTable& ports = m_Host.Context(slot)->Usb.Ports();
    // Tables count from 0 and names from 1, so entry 15 is the sixteenth name.
    EXPECT_EQ(std::u16string(ports.MidiOutNames[15]), u"MidiOut1-16");
    EXPECT_EQ(std::u16string(ports.MidiInNames[0]), u"MidiIn1-1");
    EXPECT_EQ(m_Host.Context(slot)->Usb.DeviceState.load(), DeviceRunning);
    EXPECT_EQ(KmTimersSet(), 1u);
}

// Forces each device state by hand and tries an open in it, without going through the real power
// or removal paths.
TEST_F(DriverLifecycle, ControlDeviceOpensOnlyWhileRunningResumingOrPoweredDown)
{
    int slot = PlugNew();
    CDeviceContext* context = m_Host.Context(slot);
    ASSERT_NE(context, nullptr);
    const struct {
        ULONG state;
        NTSTATUS expected;
    } cases[] = {
        {DeviceNotStarted, STATUS_DELETE_PENDING}, {DeviceRunning, STATUS_SUCCESS},
        {DeviceResuming, STATUS_SUCCESS},          {DevicePoweredDown, STATUS_SUCCESS},
        {DeviceSurpriseRemoved, STATUS_DELETE_PENDING}, {DeviceRemoved, STATUS_DELETE_PENDING},
    };
    for (const auto& c : cases) {
        context->Usb.DeviceState = c.state;
        HANDLE handle = nullptr;
        EXPECT_EQ(KmOpenFile(u"\\\\.\\Tqmx4402001", &handle), c.expected) << "state " << c.state;
        // The handle starts as null in each round, so the close runs only where the open gave one
        // back.
        if (handle) {
            EXPECT_EQ(KmCloseFile(handle), STATUS_SUCCESS);
        }
    }
    // The last case left the state at DeviceRemoved. It is put back so that the teardown removes a
    // device that counts as running.
    context->Usb.DeviceState = DeviceRunning;
    LONG references = context->ReferenceCount.load();
    // One reference is left, the device's own. Three opens succeeded and were closed, and the
    // three refused ones must not have kept a reference.
    EXPECT_EQ(references, 1);
}

// An unknown control code fails with an error status but leaves the handle usable, so the close
// after it still succeeds.
TEST_F(DriverLifecycle, ControlDeviceRefusesOtherRequests)
{
    PlugNew();
    HANDLE handle = nullptr;
    ASSERT_EQ(KmOpenFile(u"\\\\.\\Tqmx4402001", &handle), STATUS_SUCCESS);
    ULONG returned = 99;
    UCHAR buffer[8] = {};
    EXPECT_EQ(KmDeviceIoControl(handle, 0x123456, buffer, 8, buffer, 8, &returned), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(KmCloseFile(handle), STATUS_SUCCESS);
}

// The open handle, not the device, decides how long the control device and its link live. Removal
// refuses new opens at once, and the close of the last handle takes the names away.
TEST_F(DriverLifecycle, RemovalWithAHandleOpenKeepsContextControlDeviceAndLinkUntilTheClose)
{
    int slot = PlugNew();
    HANDLE handle = nullptr;
    ASSERT_EQ(KmOpenFile(u"\\\\.\\Tqmx4402001", &handle), STATUS_SUCCESS);
    m_Host.Unplug(slot, true);
    EXPECT_TRUE(KmLinkExists(Link(1)));
    EXPECT_NE(KmFindDevice(u"\\Device\\Tqmx4402001"), nullptr);
    // The handle still works: the settings store is the driver's.
    DRIVER_SETTINGS_IO io{};
    ULONG returned = 0;
    EXPECT_EQ(KmDeviceIoControl(handle, IOCTL_READ_SETTINGS, &io, sizeof(io), &io, sizeof(io), &returned),
              STATUS_SUCCESS);
    EXPECT_EQ(returned, sizeof(io));
    EXPECT_EQ(io.Status, 1u);
    // A new open is refused: the device is gone.
    HANDLE second = nullptr;
    EXPECT_EQ(KmOpenFile(u"\\\\.\\Tqmx4402001", &second), STATUS_DELETE_PENDING);
    // This is the last use of the control device, so both names must be gone as soon as the close
    // returns.
    EXPECT_EQ(KmCloseFile(handle), STATUS_SUCCESS);
    EXPECT_FALSE(KmLinkExists(Link(1)));
    EXPECT_EQ(KmFindDevice(u"\\Device\\Tqmx4402001"), nullptr);
}

// The handle is opened before the removal so that the context can still be read afterwards.
// Without it the state check would touch freed memory.
TEST_F(DriverLifecycle, SurpriseRemovalMarksTheStateAndEndsPendingTransfers)
{
    int slot = PlugNew();
    CSimUsbMidiDevice& sim = Sim(0);
    // The IN transfer is submitted on another thread. Waiting for it makes sure there is something
    // to cancel, otherwise zero pending transfers would prove nothing.
    ASSERT_TRUE(sim.WaitInPending());
    HANDLE handle = nullptr;
    ASSERT_EQ(KmOpenFile(u"\\\\.\\Tqmx4402001", &handle), STATUS_SUCCESS);
    CDeviceContext* context = m_Host.Context(slot);
    sim.Disconnect();
    m_Host.Unplug(slot, true);
    // Torn down, but the context lives for the open handle.
    EXPECT_EQ(context->Usb.DeviceState.load(), DeviceRemoved);
    EXPECT_EQ(sim.PendingTransfers(), 0u);
    EXPECT_EQ(KmTimersSet(), 0u);
    EXPECT_EQ(KmThreadsRunning(), 0u);
    // This close drops the last hold on the context, so the pointer must not be used after it.
    KmCloseFile(handle);
}

TEST_F(DriverLifecycle, CapabilitiesAllowSurpriseRemoval)
{
    int slot = PlugNew();
    // Zeroed first, so the ones checked below must come from the query.
    DEVICE_CAPABILITIES caps{};
    EXPECT_EQ(m_Host.QueryCapabilities(slot, &caps), STATUS_SUCCESS);
    EXPECT_EQ(caps.SurpriseRemovalOK, 1u);
    EXPECT_EQ(caps.Removable, 1u);
}

// Follows one device through running, suspended and running again. Timer, thread and transfers
// must stop and come back together, with one of each kind of worker and no second timer from a
// repeated D0.
TEST_F(DriverLifecycle, PowerDownAndUpStopAndStartTimerThreadAndTransfers)
{
    int slot = PlugNew();
    CSimUsbMidiDevice& sim = Sim(0);
    CDeviceContext* context = m_Host.Context(slot);
    ASSERT_TRUE(sim.WaitInPending());
    EXPECT_EQ(KmThreadsRunning(), 1u);

    // D0 right after the start changes nothing.
    EXPECT_EQ(m_Host.SetDevicePower(slot, PowerDeviceD0), STATUS_SUCCESS);
    EXPECT_EQ(KmTimersSet(), 1u);

    m_Host.Suspend();
    EXPECT_EQ(context->Usb.DeviceState.load(), DevicePoweredDown);
    EXPECT_EQ(KmTimersSet(), 0u);
    EXPECT_EQ(KmThreadsRunning(), 0u);
    EXPECT_EQ(sim.PendingTransfers(), 0u);
    EXPECT_EQ(OutRunState(context), OutStopped);
    // Written while stopped: consumed and dropped.
    EXPECT_EQ(Write(context, {0x90, 0x3C, 0x40}), 3u);
    EXPECT_EQ(QueuedPackets(context), 0u);

    m_Host.Resume();
    EXPECT_EQ(context->Usb.DeviceState.load(), DeviceRunning);
    EXPECT_EQ(KmTimersSet(), 1u);
    EXPECT_EQ(KmThreadsRunning(), 1u);
    EXPECT_TRUE(sim.WaitInPending());
    EXPECT_EQ(Write(context, {0x90, 0x3C, 0x40}), 3u);
    ASSERT_TRUE(sim.WaitOutBytes(4));
    // Only the note written after the resume arrives. The one written while stopped must not come
    // back with it.
    EXPECT_EQ(sim.OutBytes(), (std::vector<UCHAR>{0x09, 0x90, 0x3C, 0x40}));
}

// Between system power and device power the OUT side is on hold: data is queued, neither sent nor
// dropped. The test also takes the detour of a D0 that comes while the device is unplugged.
TEST_F(DriverLifecycle, OutDataIsHeldAfterResumeUntilD0AndConnected)
{
    int slot = PlugNew();
    CSimUsbMidiDevice& sim = Sim(0);
    CDeviceContext* context = m_Host.Context(slot);
    m_Host.Suspend();

    EXPECT_EQ(m_Host.SetSystemPower(slot, PowerSystemWorking), STATUS_SUCCESS);
    EXPECT_EQ(context->Usb.DeviceState.load(), DeviceResuming);
    EXPECT_EQ(OutRunState(context), OutHold);
    EXPECT_EQ(Write(context, {0xC0, 0x05}), 2u);
    // Two bytes make one program change, so one packet waits in the ring.
    EXPECT_EQ(QueuedPackets(context), 1u);
    EXPECT_TRUE(sim.OutBytes().empty());

    // Not connected: D0 leaves everything stopped and the data held.
    sim.Disconnect();
    // The request itself succeeds even though nothing is started; the state stays at
    // DeviceResuming so that a later D0 can finish the job.
    EXPECT_EQ(m_Host.SetDevicePower(slot, PowerDeviceD0), STATUS_SUCCESS);
    EXPECT_EQ(context->Usb.DeviceState.load(), DeviceResuming);
    EXPECT_EQ(QueuedPackets(context), 1u);
    EXPECT_EQ(KmTimersSet(), 0u);

    // Connected again and through D3 to D0: what was held and what came since are sent.
    sim.Reconnect();
    // The packet held since the first resume has to survive this second power cycle.
    EXPECT_EQ(m_Host.SetDevicePower(slot, PowerDeviceD3), STATUS_SUCCESS);
    EXPECT_EQ(m_Host.SetSystemPower(slot, PowerSystemWorking), STATUS_SUCCESS);
    EXPECT_EQ(Write(context, {0xC0, 0x06}), 2u);
    EXPECT_TRUE(sim.OutBytes().empty());
    EXPECT_EQ(m_Host.SetDevicePower(slot, PowerDeviceD0), STATUS_SUCCESS);
    ASSERT_TRUE(sim.WaitOutBytes(8));
    // Oldest first: program 5 from before the failed D0, then program 6. Each two-byte message is
    // padded with a zero to a four-byte packet.
    EXPECT_EQ(sim.OutBytes(), (std::vector<UCHAR>{0x0C, 0xC0, 0x05, 0x00, 0x0C, 0xC0, 0x06, 0x00}));
    EXPECT_EQ(context->Usb.DeviceState.load(), DeviceRunning);
}

// The plain path without a disconnect: one D0 after the system is working releases the held note.
TEST_F(DriverLifecycle, HeldDataIsSentAtD0)
{
    int slot = PlugNew();
    CSimUsbMidiDevice& sim = Sim(0);
    CDeviceContext* context = m_Host.Context(slot);
    m_Host.Suspend();
    EXPECT_EQ(m_Host.SetSystemPower(slot, PowerSystemWorking), STATUS_SUCCESS);
    EXPECT_EQ(Write(context, {0x90, 0x3C, 0x40}), 3u);
    EXPECT_TRUE(sim.OutBytes().empty());
    EXPECT_EQ(m_Host.SetDevicePower(slot, PowerDeviceD0), STATUS_SUCCESS);
    ASSERT_TRUE(sim.WaitOutBytes(4));
    EXPECT_EQ(sim.OutBytes(), (std::vector<UCHAR>{0x09, 0x90, 0x3C, 0x40}));
}

// A shutdown does not remove the device, so its shutdown registration remains and the driver
// cannot be unloaded until the device is unplugged.
TEST_F(DriverLifecycle, ShutdownCompletesAndUnloadIsRefusedWhileDevicesRemain)
{
    int slot = PlugNew();
    m_Host.Shutdown();
    EXPECT_EQ(KmUnloadDriver(m_Host.Driver()), STATUS_UNSUCCESSFUL);
    EXPECT_EQ(KmShutdownRegistrations(), 1u);
    m_Host.Unplug(slot, false);
    EXPECT_EQ(KmShutdownRegistrations(), 0u);
}

// Mixes both speeds, an open handle, traffic in both directions, a power cycle and both kinds of
// unplug, then counts what is left.
TEST_F(DriverLifecycle, UnloadAfterUseLeavesNothingHeld)
{
    int a = PlugNew(false);
    int b = PlugNew(true);
    HANDLE handle = nullptr;
    // The second device plugged has number 2, so this handle belongs to b and stays open while a
    // is removed.
    ASSERT_EQ(KmOpenFile(u"\\\\.\\Tqmx4402002", &handle), STATUS_SUCCESS);
    EXPECT_EQ(Write(m_Host.Context(a), {0x90, 0x3C, 0x40}), 3u);
    ASSERT_TRUE(Sim(0).WaitOutBytes(4));
    Sim(1).InjectIn({0x09, 0x90, 0x3C, 0x40});
    m_Host.Suspend();
    m_Host.Resume();
    m_Host.Unplug(a, true);
    EXPECT_EQ(KmCloseFile(handle), STATUS_SUCCESS);
    m_Host.Unplug(b, false);
    // Unloaded here rather than left to the teardown, so that the pool and object counts can be
    // checked with the driver gone. The teardown then calls Unload again and expects it to succeed
    // once more.
    ASSERT_TRUE(m_Host.Unload());
    KmAuditReport audit = KmAudit();
    EXPECT_TRUE(audit.Clean()) << audit.Text();
    EXPECT_EQ(KmPoolBlocks(), 0u);
    EXPECT_EQ(KmPortClassObjects(), 0);
}

// Every part of the start that can fail gives back what the start took.
TEST_F(DriverLifecycle, AFailedStartGivesBackEverything)
{
    // How many requests a start allocates: the two transfer requests are the last of them.
    ULONG before = KmPoolAllocations(PoolTag("Irp "));
    int probe = PlugNew();
    ASSERT_TRUE(m_Host.Started(probe));
    // Measured instead of fixed, so the cases follow the real count. If a start made 6 such
    // requests, the OUT transfer would be the 5th and the IN transfer the 6th.
    ULONG perStart = KmPoolAllocations(PoolTag("Irp ")) - before;
    // The probe has to go first, since each case expects no link and no device at all.
    m_Host.Unplug(probe, false);

    const struct {
        const char* what;
        ULONG tag;
        ULONG nth;
    } cases[] = {
        {"adapter", PoolTag("PcCr"), 1},
        {"OUT transfer request", PoolTag("Irp "), perStart - 1},
        {"IN transfer request", PoolTag("Irp "), perStart},
        {"port", PoolTag("PcPt"), 1},
        {"miniport", PoolTag("PcCr"), 2},
        {"service group", PoolTag("PcSg"), 1},
    };
    // Adapter and miniport share one pool tag and differ only in order: failing the first
    // allocation hits the adapter, the second the miniport.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, so a leak is reported under the case that caused it.
        ULONG blocks = KmPoolBlocks();
        KmPoolFailAllocation(c.tag, c.nth);
        int slot = PlugNew();
        EXPECT_EQ(m_Host.StartStatus(slot), STATUS_UNSUCCESSFUL);
        EXPECT_EQ(m_Host.Context(slot), nullptr);
        EXPECT_EQ(KmLinkCount(), 0u);
        EXPECT_EQ(KmDeviceCount(), 0u);
        HANDLE handle = nullptr;
        EXPECT_EQ(KmOpenFile(u"\\\\.\\Tqmx4402001", &handle), STATUS_OBJECT_NAME_NOT_FOUND);
        // The failed slot is unplugged before the blocks are compared, and the failure is cleared
        // so that it cannot hit the next case.
        m_Host.Unplug(slot, false);
        KmPoolClearFailures();
        EXPECT_EQ(KmPoolBlocks(), blocks);
        EXPECT_EQ(KmPortClassObjects(), 0);
        EXPECT_EQ(KmTimersSet(), 0u);
        EXPECT_EQ(KmThreadsRunning(), 0u);
    }
    // The numbers are free again.
    int slot = PlugNew();
    ASSERT_TRUE(m_Host.Started(slot));
    // Six starts failed and there are only four numbers, so numbers that were not given back would
    // have run out by now.
    EXPECT_EQ(m_Host.Context(slot)->Control.Number, 1u);
}

// The descriptor announces 18 bytes but only four are there, so the start fails early, while the
// device is being set up. The status differs from the later failures in the test above.
TEST_F(DriverLifecycle, AFailedInitDeviceFreesTheContext)
{
    ULONG blocks = KmPoolBlocks();
    CSimUsbMidiDevice& sim = NewDevice();
    // Set before the plug, because the start reads the descriptor.
    sim.SetDeviceDescriptor({18, 1, 0, 2});
    int slot = m_Host.Plug(&sim);
    EXPECT_EQ(m_Host.StartStatus(slot), STATUS_INSUFFICIENT_RESOURCES);
    EXPECT_EQ(m_Host.Context(slot), nullptr);
    EXPECT_EQ(KmLinkCount(), 0u);
    m_Host.Unplug(slot, false);
    EXPECT_EQ(KmPoolBlocks(), blocks);
}

TEST_F(DriverLifecycle, HighSpeedComesFromTheBusInterface)
{
    int full = PlugNew(false);
    int high = PlugNew(true);
    EXPECT_EQ(m_Host.Context(full)->Usb.HighSpeed, 0u);
    EXPECT_EQ(m_Host.Context(high)->Usb.HighSpeed, 1u);
    // Both devices are still running here, so the start must have released the bus interface after
    // reading the speed.
    EXPECT_EQ(KmUsbInterfaceReferences(), 0);
}
