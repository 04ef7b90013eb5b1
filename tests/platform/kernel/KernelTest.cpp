// The kernel model: its rules, dispatcher objects on the process clock, requests, registry, USB helpers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/kernel/Client.h"
#include "platform/kernel/Io.h"
#include "platform/kernel/Pool.h"
#include "platform/kernel/Registry.h"
#include "platform/kernel/Usb.h"

namespace {

// Zeroes the violation count on entry, so earlier tests can't disturb an exact count, and again on
// exit, so rules broken on purpose here don't show up in later tests. Being a destructor, the
// second reset also runs when an ASSERT returns early.
struct ViolationScope {
    ViolationScope() { KmResetViolations(); }
    ~ViolationScope() { KmResetViolations(); }
};

} // namespace

TEST(KernelRules, WaitsAboveDispatchAndRecursiveSpinLocksAreCountedNotHung)
{
    ViolationScope scope;
    LogCapture log;
    KSPIN_LOCK lock;
    KeInitializeSpinLock(&lock);
    // From here until the release the thread stays at DISPATCH_LEVEL, the state that turns the
    // calls below into broken rules.
    KIRQL old = KeAcquireSpinLockRaiseToDpc(&lock);
    EXPECT_EQ(KeGetCurrentIrql(), DISPATCH_LEVEL);
    KEVENT event;
    KeInitializeEvent(&event, NotificationEvent, FALSE);
    // First violation: a null timeout asks for a wait without limit. Nobody sets this event, so
    // the call has to return an error instead of blocking.
    EXPECT_EQ(KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, nullptr), STATUS_INVALID_PARAMETER);
    LARGE_INTEGER zero{0};
    EXPECT_EQ(KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, &zero), STATUS_TIMEOUT);  // a poll is fine
    // The result is dropped because old must keep the level from the first acquisition; the one
    // release below restores it.
    KeAcquireSpinLockRaiseToDpc(&lock);  // twice: counted, not taken
    HANDLE key = nullptr;
    OBJECT_ATTRIBUTES attributes;
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, u"\\Registry\\Machine");
    InitializeObjectAttributes(&attributes, &name, 0, nullptr, nullptr);
    // Third violation: registry calls belong at PASSIVE_LEVEL. The test asks only that the call
    // fails, not for a particular status.
    EXPECT_NE(ZwOpenKey(&key, KEY_READ, &attributes), STATUS_SUCCESS);
    KeReleaseSpinLock(&lock, old);
    EXPECT_EQ(KeGetCurrentIrql(), PASSIVE_LEVEL);
    // The unlimited wait, the second acquisition and the registry call make 1 + 1 + 1 = 3; the
    // poll with a zero timeout adds nothing. Each violation also writes one log line.
    EXPECT_EQ(KmViolations(), 3u);
    EXPECT_EQ(log.CountContaining("Kernel rule broken"), 3u);
}

TEST(KernelEvents, SynchronizationEventsWakeOneWaitNotificationEventsStay)
{
    KEVENT sync, notify;
    KeInitializeEvent(&sync, SynchronizationEvent, TRUE);
    KeInitializeEvent(&notify, NotificationEvent, TRUE);
    LARGE_INTEGER zero{0};
    EXPECT_EQ(KeWaitForSingleObject(&sync, Executive, KernelMode, FALSE, &zero), STATUS_SUCCESS);
    EXPECT_EQ(KeWaitForSingleObject(&sync, Executive, KernelMode, FALSE, &zero), STATUS_TIMEOUT);
    EXPECT_EQ(KeWaitForSingleObject(&notify, Executive, KernelMode, FALSE, &zero), STATUS_SUCCESS);
    EXPECT_EQ(KeWaitForSingleObject(&notify, Executive, KernelMode, FALSE, &zero), STATUS_SUCCESS);
    PVOID both[2] = {&sync, &notify};
    // The first wait above used up sync, while notify is still signalled. WaitAny therefore
    // reports the index of notify, 1, added to STATUS_WAIT_0.
    EXPECT_EQ(KeWaitForMultipleObjects(2, both, WaitAny, Executive, KernelMode, FALSE, &zero, nullptr),
              STATUS_WAIT_0 + 1);
    // Set from another thread while waiting.
    std::thread setter([&] { KeSetEvent(&sync, 0, FALSE); });
    // Negative times are relative, in units of 100 ns: 10,000,000 of them are one second. The wait
    // succeeds whether the setter runs before or after it begins, since the event stays set until
    // a wait takes it.
    LARGE_INTEGER second{-10 * 1000 * 1000};
    EXPECT_EQ(KeWaitForSingleObject(&sync, Executive, KernelMode, FALSE, &second), STATUS_SUCCESS);
    setter.join();
    // The successful wait reset the event, and the joined setter can't set it again.
    EXPECT_EQ(KeReadStateEvent(&sync), 0);
}

namespace {

int g_DpcRuns = 0;
// The counter arrives through the context pointer given to KeInitializeDpc, so each test can count
// in its own local variable.
void CountDpc(KDPC*, PVOID context, PVOID, PVOID)
{
    ++*static_cast<int*>(context);
    EXPECT_EQ(KeGetCurrentIrql(), DISPATCH_LEVEL);
}

} // namespace

TEST(KernelTimers, TimersExpireOnTheManualClockAndRunTheirDpcAtDispatchLevel)
{
    // Installed before the timer is set, so that the due time is measured on this clock and moves
    // only with Advance.
    ManualClock clock;
    clock.Install();
    KTIMER timer;
    KDPC dpc;
    int runs = 0;
    KeInitializeTimer(&timer);
    KeInitializeDpc(&dpc, CountDpc, &runs);
    LARGE_INTEGER due{-5 * 10000};  // 5 ms
    EXPECT_FALSE(KeSetTimer(&timer, due, &dpc));
    clock.Advance(4);
    // Expiry has to be settled after each Advance before the timer's state is read. At 4 ms the
    // timer must still be unset; the next step reaches exactly 5 ms, and a timer expires at its
    // due time, not after it.
    ASSERT_TRUE(KmSettleTimers());
    EXPECT_FALSE(KeReadStateTimer(&timer));
    clock.Advance(1);
    ASSERT_TRUE(KmSettleTimers());
    EXPECT_TRUE(KeReadStateTimer(&timer));
    // Waits for queued DPCs to finish; without it the plain int could be read before or while
    // CountDpc changes it.
    KeFlushQueuedDpcs();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(KmTimersSet(), 0u);
    // An expired timer is no longer queued, so setting it again returns FALSE. The first cancel
    // finds it queued and the second does not. Cancelling also matters because timer and dpc live
    // on this stack and must not stay queued after the test returns.
    EXPECT_FALSE(KeSetTimer(&timer, due, &dpc));
    EXPECT_TRUE(KeCancelTimer(&timer));
    EXPECT_FALSE(KeCancelTimer(&timer));
    (void)g_DpcRuns;
}

TEST(KernelWaits, AWaitWithoutTimeLimitEndsAtTheBoundWithALogLine)
{
    ManualClock clock;
    clock.Install();
    LogCapture log;
    // The bound outlives this test, so the previous value is kept and put back after the join.
    ULONG previous = KmSetWaitBound(100);
    KEVENT event;
    KeInitializeEvent(&event, NotificationEvent, FALSE);
    NTSTATUS result = STATUS_SUCCESS;
    // Atomic because the loop reads it while the waiter runs; result can be a plain variable since
    // it is read only after the join.
    std::atomic<bool> ended{false};
    std::thread waiter([&] {
        result = KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, nullptr);
        ended = true;
    });
    // The kernel's clock thread may be waiting on the clock too: step until the waiter is through.
    for (int step = 0; step < 10000 && !ended; ++step) {
        // One waiter on the clock need not be the thread under test, so a single Advance of 100
        // may pass before its wait has begun. Repeating the step covers that, and the short real
        // sleep lets the waiter run.
        clock.WaitForWaiters(1);
        clock.Advance(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    waiter.join();
    KmSetWaitBound(previous);
    EXPECT_EQ(result, STATUS_TIMEOUT);
    EXPECT_EQ(log.CountContaining("without time limit"), 1u);
}

namespace {

// Copies the final status into the caller's variable, then stops completion by returning
// STATUS_MORE_PROCESSING_REQUIRED. The request thereby stays with the code that allocated it,
// which may then reuse and free it.
NTSTATUS Keep(DEVICE_OBJECT*, IRP* irp, PVOID context)
{
    *static_cast<NTSTATUS*>(context) = irp->IoStatus.Status;
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// The read that Dispatch left pending, kept so the test can see that its own request arrived.
IRP* g_Held = nullptr;
// Runs with the cancel spin lock held. The lock must be released, at the level stored in the
// request, before completion, because completing calls other routines such as Keep.
void Cancel(DEVICE_OBJECT*, IRP* irp)
{
    IoReleaseCancelSpinLock(irp->CancelIrql);
    irp->IoStatus.Status = STATUS_CANCELLED;
    IofCompleteRequest(irp, IO_NO_INCREMENT);
}

// Serves every major function Entry registers. A read is left pending until Cancel completes it;
// everything else completes at once with success, a device control after filling its buffer.
NTSTATUS Dispatch(DEVICE_OBJECT*, IRP* irp)
{
    IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
    if (stack->MajorFunction == IRP_MJ_DEVICE_CONTROL) {
        // Buffered: the answer goes into the system buffer, longer than the caller's output.
        std::memset(irp->AssociatedIrp.SystemBuffer, 0x5A, stack->Parameters.DeviceIoControl.OutputBufferLength);
        // Claims 64 bytes although the test's output buffer holds 8, so the request model has to
        // cut the count down.
        irp->IoStatus.Information = 64;
    } else if (stack->MajorFunction == IRP_MJ_READ) {
        // A request must be marked pending when its dispatch routine returns STATUS_PENDING. This
        // comes before the cancel routine is set, since from then on a cancel may complete the
        // request.
        IoMarkIrpPending(irp);
        g_Held = irp;
        IoSetCancelRoutine(irp, Cancel);
        return STATUS_PENDING;
    }
    irp->IoStatus.Status = STATUS_SUCCESS;
    IofCompleteRequest(irp, IO_NO_INCREMENT);
    return STATUS_SUCCESS;
}

NTSTATUS Entry(DRIVER_OBJECT* driver, UNICODE_STRING*)
{
    for (UCHAR major : {IRP_MJ_CREATE, IRP_MJ_CLOSE, IRP_MJ_CLEANUP, IRP_MJ_DEVICE_CONTROL, IRP_MJ_READ})
        driver->MajorFunction[major] = Dispatch;
    return STATUS_SUCCESS;
}

} // namespace

TEST(KernelRequests, CompletionRoutinesKeepTheRequestAndCancelReachesItsRoutine)
{
    std::string dir = (std::filesystem::current_path() / "tmp-kreg-requests").string();
    std::filesystem::create_directories(dir);
    ::setenv("VEXA_KERNEL_REGISTRY_DIR", dir.c_str(), 1);
    // The reload comes after the variable is set so that the registry is taken from this test's
    // own directory before the driver loads.
    KmRegistryReload();
    DRIVER_OBJECT* driver = nullptr;
    ASSERT_EQ(KmLoadDriver(u"ModelTest", Entry, &driver), STATUS_SUCCESS);
    UNICODE_STRING name, link;
    RtlInitUnicodeString(&name, u"\\Device\\ModelTest");
    RtlInitUnicodeString(&link, u"\\DosDevices\\ModelTest");
    DEVICE_OBJECT* device = nullptr;
    ASSERT_EQ(IoCreateDevice(driver, 16, &name, FILE_DEVICE_UNKNOWN, 0, FALSE, &device), STATUS_SUCCESS);
    // The name is already taken. The rest of the test goes on using device, so the failed call
    // must leave the pointer from the first one in place.
    EXPECT_EQ(IoCreateDevice(driver, 16, &name, FILE_DEVICE_UNKNOWN, 0, FALSE, &device), STATUS_OBJECT_NAME_COLLISION);
    ASSERT_EQ(IoCreateSymbolicLink(&link, &name), STATUS_SUCCESS);

    // Buffered I/O: only the caller's output length comes back.
    HANDLE handle = nullptr;
    ASSERT_EQ(KmOpenFile(u"\\\\.\\ModelTest", &handle), STATUS_SUCCESS);
    UCHAR out[8] = {};
    UCHAR in[4] = {1, 2, 3, 4};
    ULONG returned = 0;
    // Dispatch reports 64 bytes and the caller offers 8, so returned becomes 8; out[7] is the last
    // byte that may be filled.
    EXPECT_EQ(KmDeviceIoControl(handle, CTL_CODE(FILE_DEVICE_UNKNOWN, 1, METHOD_BUFFERED, 0), in, 4, out, 8, &returned),
              STATUS_SUCCESS);
    EXPECT_EQ(returned, 8u);
    EXPECT_EQ(out[7], 0x5A);

    // A driver's own request with a completion routine that keeps it.
    IRP* irp = IoAllocateIrp(static_cast<CCHAR>(device->StackSize + 1), FALSE);
    ASSERT_NE(irp, nullptr);
    NTSTATUS seen = 0;
    // The next location becomes the current one that Dispatch reads once IofCallDriver moves down,
    // so it must be filled before the call.
    IoGetNextIrpStackLocation(irp)->MajorFunction = IRP_MJ_READ;
    // The three TRUE values ask for the routine on success, error and cancel; this request ends by
    // the last.
    IoSetCompletionRoutine(irp, Keep, &seen, TRUE, TRUE, TRUE);
    EXPECT_EQ(IofCallDriver(device, irp), STATUS_PENDING);
    EXPECT_EQ(g_Held, irp);
    // Everything happens inside this call: it runs Cancel, which completes the request, which runs
    // Keep. That is why seen can be checked right after it.
    EXPECT_TRUE(IoCancelIrp(irp));
    EXPECT_EQ(seen, STATUS_CANCELLED);
    EXPECT_TRUE(irp->Cancel);
    // Still ours: reused and freed.
    IoReuseIrp(irp, STATUS_SUCCESS);
    EXPECT_FALSE(irp->Cancel);
    // After reuse no cancel routine is set, so there is nothing to call and the result is FALSE.
    EXPECT_FALSE(IoCancelIrp(irp));
    IoFreeIrp(irp);

    EXPECT_EQ(KmCloseFile(handle), STATUS_SUCCESS);
    // Unloading is refused while the driver's device still exists, and works once the link and
    // device are deleted.
    EXPECT_EQ(KmUnloadDriver(driver), STATUS_UNSUCCESSFUL);
    IoDeleteSymbolicLink(&link);
    IoDeleteDevice(device);
    EXPECT_EQ(KmUnloadDriver(driver), STATUS_SUCCESS);
    EXPECT_EQ(KmPoolBlocks(), 0u);
    EXPECT_EQ(KmHandlesOpen(), 0u);
    ::unsetenv("VEXA_KERNEL_REGISTRY_DIR");
    KmRegistryReload();
    std::filesystem::remove_all(dir);
}

TEST(KernelRegistry, KeysAndValuesLiveInTheIniFile)
{
    std::string dir = (std::filesystem::current_path() / "tmp-kreg-values").string();
    // Clears what an interrupted run may have left; an existing Parameters key would change the
    // disposition checked below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ::setenv("VEXA_KERNEL_REGISTRY_DIR", dir.c_str(), 1);
    KmRegistryReload();
    KmRegistryEnsureKey(u"\\Registry\\Machine\\Services\\X");
    OBJECT_ATTRIBUTES attributes;
    UNICODE_STRING name;
    HANDLE root = nullptr, key = nullptr;
    // Spelled in another case than the key made above, yet it must open the same key.
    RtlInitUnicodeString(&name, u"\\REGISTRY\\Machine\\Services\\x");
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
    ASSERT_EQ(ZwOpenKey(&root, KEY_ALL_ACCESS, &attributes), STATUS_SUCCESS);
    RtlInitUnicodeString(&name, u"Deeper\\Still");
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, root, nullptr);
    // Only the last part of a path can be created; Deeper does not exist, so Still has no parent.
    EXPECT_EQ(ZwCreateKey(&key, KEY_ALL_ACCESS, &attributes, 0, nullptr, 0, nullptr), STATUS_OBJECT_NAME_NOT_FOUND);
    // The attributes hold a pointer to name, so changing name is enough and they need no new
    // initialisation.
    RtlInitUnicodeString(&name, u"Parameters");
    ULONG disposition = 0;
    ASSERT_EQ(ZwCreateKey(&key, KEY_ALL_ACCESS, &attributes, 0, nullptr, 0, &disposition), STATUS_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    UNICODE_STRING value;
    RtlInitUnicodeString(&value, u"Level");
    // Has bits in both 16-bit halves: a value cut to 16 bits would come back as 1.
    ULONG data = 0x10001;
    ASSERT_EQ(ZwSetValueKey(key, &value, 0, REG_DWORD, &data, 4), STATUS_SUCCESS);
    ZwClose(key);
    ZwClose(root);

    KmRegistryReload();  // as a new process: from the file
    ULONG type = 0;
    std::vector<UCHAR> bytes;
    ASSERT_TRUE(KmRegistryGetValue(u"\\Registry\\Machine\\Services\\X\\Parameters", u"LEVEL", &type, &bytes));
    EXPECT_EQ(type, REG_DWORD);
    ASSERT_EQ(bytes.size(), 4u);
    std::memcpy(&data, bytes.data(), 4);
    EXPECT_EQ(data, 0x10001u);
    EXPECT_EQ(KmHandlesOpen(), 0u);
    ::unsetenv("VEXA_KERNEL_REGISTRY_DIR");
    KmRegistryReload();
    std::filesystem::remove_all(dir);
}

// Text values keep any character (UTF-8 in the file), the key's default value is "@" there, and a
// text that would break the file's lines is refused.
TEST(KernelRegistry, TextValuesAndTheDefaultValue)
{
    std::string dir = (std::filesystem::current_path() / "tmp-kreg-text").string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ::setenv("VEXA_KERNEL_REGISTRY_DIR", dir.c_str(), 1);
    KmRegistryReload();
    const std::u16string key = u"\\Registry\\Machine\\Software\\K";
    KmRegistryEnsureKey(key);
    // Builds the bytes of a REG_SZ value: two per UTF-16 unit, with the terminating zero included.
    // The text "ab" gives 6 bytes.
    auto text = [](std::u16string value) {
        value.push_back(0);
        const auto* b = reinterpret_cast<const UCHAR*>(value.data());
        return std::vector<UCHAR>(b, b + value.size() * 2);
    };
    // The last character lies outside the 16-bit range, so it is a surrogate pair in UTF-16 and
    // must become one four-byte UTF-8 sequence in the file.
    const std::u16string folder = u"/home/ana/M\u00FAsica/\u041A\u0438\u043D\u043E \U0001F3B9";
    ASSERT_TRUE(KmRegistrySetValue(key, u"", REG_SZ, text(folder)));
    EXPECT_FALSE(KmRegistrySetValue(key, u"bad", REG_SZ, text(u"two\nlines")));
    KmRegistryReload();
    std::string file;
    {
        FILE* f = std::fopen((dir + "/KernelRegistry.ini").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buffer[512];
        size_t n = std::fread(buffer, 1, sizeof(buffer), f);
        std::fclose(f);
        file.assign(buffer, n);
    }
    EXPECT_NE(file.find("@=sz:/home/ana/M\xC3\xBAsica/"), std::string::npos) << file;
    EXPECT_EQ(file.find("bad="), std::string::npos);
    std::vector<UCHAR> bytes;
    ASSERT_TRUE(KmRegistryGetValue(key, u"@", nullptr, &bytes));
    EXPECT_EQ(bytes, text(folder));
    // Through the key: the empty name is the default value.
    OBJECT_ATTRIBUTES attributes;
    UNICODE_STRING name;
    HANDLE handle = nullptr;
    RtlInitUnicodeString(&name, key.c_str());
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
    ASSERT_EQ(ZwOpenKey(&handle, KEY_READ, &attributes), STATUS_SUCCESS);
    UNICODE_STRING empty{};
    empty.Buffer = const_cast<WCHAR*>(u"");
    // Aligned because the bytes are read below as a structure with ULONG members.
    alignas(8) UCHAR info[256];
    ULONG got = 0;
    ASSERT_EQ(ZwQueryValueKey(handle, &empty, KeyValuePartialInformation, info, sizeof(info), &got), STATUS_SUCCESS);
    auto* partial = reinterpret_cast<KEY_VALUE_PARTIAL_INFORMATION*>(info);
    // Reading up to the zero works because text() stored the terminator with the value.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(partial->Data)), folder);
    ZwClose(handle);
    ::unsetenv("VEXA_KERNEL_REGISTRY_DIR");
    KmRegistryReload();
    std::filesystem::remove_all(dir);
}

TEST(KernelObjects, EventHandlesAndTheCallersMemory)
{
    HANDLE event = KmCreateEventHandle(NotificationEvent, FALSE);
    PVOID object = nullptr;
    ASSERT_EQ(ObReferenceObjectByHandle(event, 0, ExEventObjectType, UserMode, &object, nullptr), STATUS_SUCCESS);
    ASSERT_NE(KmEventOf(object), nullptr);
    EXPECT_EQ(ZwClose(event), STATUS_SUCCESS);  // the reference keeps the event
    KeSetEvent(KmEventOf(object), 0, FALSE);
    EXPECT_EQ(KeReadStateEvent(KmEventOf(object)), 1);
    ObDereferenceObject(object);
    // The handle was closed earlier and the last reference is now gone, so the old handle value
    // must not find anything.
    EXPECT_EQ(ObReferenceObjectByHandle(event, 0, ExEventObjectType, UserMode, &object, nullptr), STATUS_INVALID_HANDLE);
    EXPECT_EQ(KmHandlesOpen(), 0u);

    UCHAR memory[16];
    EXPECT_EQ(KmProbeForRead(memory, 4, 1), STATUS_ACCESS_VIOLATION);  // nothing named
    EXPECT_EQ(KmProbeForRead(memory, 0, 1), STATUS_SUCCESS);
    {
        // Names these 16 bytes as the caller's memory until the block ends; the same probe fails
        // before and after it.
        KmUserMemoryScope scope(memory, sizeof(memory));
        EXPECT_EQ(KmProbeForRead(memory, 16, 1), STATUS_SUCCESS);
        EXPECT_EQ(KmProbeForRead(memory + 4, 12, 1), STATUS_SUCCESS);
        // 4 + 12 = 16 ends exactly at the limit, while 4 + 13 = 17 is one byte too far.
        EXPECT_EQ(KmProbeForRead(memory + 4, 13, 1), STATUS_ACCESS_VIOLATION);
        // Goes through integers because forming a pointer before the start of an array is
        // undefined in C++.
        auto at = [&](LONG_PTR offset) { return reinterpret_cast<const void*>(reinterpret_cast<ULONG_PTR>(memory) + offset); };
        EXPECT_EQ(KmProbeForRead(at(-1), 2, 1), STATUS_ACCESS_VIOLATION);
        EXPECT_EQ(KmProbeForRead(memory + 16, 1, 1), STATUS_ACCESS_VIOLATION);
        // Start plus length wraps past the top of the address space to 5, so a check of the end
        // alone would be misled.
        EXPECT_EQ(KmProbeForRead(reinterpret_cast<const void*>(~ULONG_PTR{0} - 2), 8, 1), STATUS_ACCESS_VIOLATION);
    }
    EXPECT_EQ(KmProbeForRead(memory, 4, 1), STATUS_ACCESS_VIOLATION);
}

TEST(KernelUsb, DescriptorHelpersStayWithinTheBytes)
{
    // Lengths add up to 9 + 9 + 7 + 7 = 32: the configuration, an interface ending at byte 18 and
    // two endpoints ending at 25 and 32. The shortened lengths below each cut one of them.
    std::vector<UCHAR> c = {9, 2, 32, 0, 1, 1, 0, 0x80, 50, 9, 4, 0, 0, 2, 0xFF, 0, 0, 0,
                            7, 5, 0x01, 2, 64, 0, 0, 7, 5, 0x82, 2, 64, 0, 0};
    auto* config = reinterpret_cast<USB_CONFIGURATION_DESCRIPTOR*>(c.data());
    USB_INTERFACE_DESCRIPTOR* i = UsbdParseInterface(config, 32, 0, 0);
    ASSERT_NE(i, nullptr);
    ASSERT_NE(UsbdParseEndpoint(config, 32, i, 1), nullptr);
    EXPECT_EQ(UsbdParseEndpoint(config, 30, i, 1), nullptr);  // the second endpoint is cut
    EXPECT_EQ(UsbdParseInterface(config, 17, 0, 0), nullptr);
    c[9] = 0;  // bLength 0: the walk stops
    EXPECT_EQ(UsbdParseInterface(config, 32, 0, 0), nullptr);
    c[9] = 9;
    c[2] = 200;  // wTotalLength beyond the buffer: the length given bounds the walk
    EXPECT_NE(UsbdParseInterface(config, 32, 0, 0), nullptr);
    EXPECT_EQ(UsbdParseInterface(config, 32, 0, 1), nullptr);
}
