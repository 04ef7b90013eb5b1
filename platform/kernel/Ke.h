// The executive core of the kernel model: interrupt request levels, spin locks, dispatcher
// objects (events, timers, threads) and waits, DPCs, system threads and object references.
//
// Time is the process clock of platform/base: timers expire and bounded waits end on its time, so
// a test that installs a ManualClock steps them with Advance. Timers are kept by one clock thread,
// which also runs the DPCs at dispatch level, one at a time and in the order they were queued.
//
// Rules that the model checks (a violation is logged and counted, see KmViolations): no wait with
// a time-out and no registry call above passive level, no spin lock taken twice by one thread, no
// spin lock released by a thread that does not hold it.
#pragma once

#include <mutex>
#include <thread>

#include "platform/kernel/KernelTypes.h"

constexpr KIRQL PASSIVE_LEVEL = 0;
constexpr KIRQL APC_LEVEL = 1;
constexpr KIRQL DISPATCH_LEVEL = 2;

KIRQL KeGetCurrentIrql();
void KeRaiseIrql(KIRQL newIrql, KIRQL* oldIrql);
void KeLowerIrql(KIRQL newIrql);

// Counts a broken rule of the model and writes a log line.
void KmViolation(const char* what);
ULONG KmViolations();
void KmResetViolations();

// Every object that Ob functions reference starts with this header.
struct KmObject {
    enum Type : ULONG { None, Device, Driver, Thread, File, Key, Event };
    ULONG ObjectType = None;
    std::atomic<LONG> References{1};
    void (*Delete)(KmObject* object) = nullptr;  // runs when the last reference goes
};
void ObReferenceObject(PVOID object);
void ObfDereferenceObject(PVOID object);
inline void ObDereferenceObject(PVOID object) { ObfDereferenceObject(object); }

// Spin locks. The model blocks instead of spinning; the owner is kept for the checks.
struct KSPIN_LOCK {
    std::mutex Mutex;
    std::atomic<std::thread::id> Owner{};
};
void KeInitializeSpinLock(KSPIN_LOCK* lock);
KIRQL KeAcquireSpinLockRaiseToDpc(KSPIN_LOCK* lock);
void KeAcquireSpinLock(KSPIN_LOCK* lock, KIRQL* oldIrql);
void KeReleaseSpinLock(KSPIN_LOCK* lock, KIRQL oldIrql);

// Dispatcher objects.
enum EVENT_TYPE { NotificationEvent = 0, SynchronizationEvent = 1 };
enum KWAIT_REASON { Executive = 0 };
enum KPROCESSOR_MODE { KernelMode = 0, UserMode = 1 };
enum WAIT_TYPE { WaitAll = 0, WaitAny = 1 };

struct DISPATCHER_HEADER {
    ULONG Type = 0;  // 0 notification, 1 synchronization (auto reset)
    LONG SignalState = 0;
};

struct KEVENT {
    DISPATCHER_HEADER Header;
};

void KeInitializeEvent(KEVENT* event, EVENT_TYPE type, BOOLEAN state);
LONG KeSetEvent(KEVENT* event, KPRIORITY increment, BOOLEAN wait);
LONG KeResetEvent(KEVENT* event);
void KeClearEvent(KEVENT* event);
LONG KeReadStateEvent(KEVENT* event);

struct KDPC;
using PKDEFERRED_ROUTINE = void (*)(KDPC* dpc, PVOID context, PVOID argument1, PVOID argument2);

struct KDPC {
    PKDEFERRED_ROUTINE DeferredRoutine = nullptr;
    PVOID DeferredContext = nullptr;
    PVOID SystemArgument1 = nullptr;
    PVOID SystemArgument2 = nullptr;
    bool Queued = false;
};

struct KTIMER {
    DISPATCHER_HEADER Header;
    LONGLONG Deadline = 0;  // nanoseconds of the process clock
    bool Inserted = false;
    KDPC* Dpc = nullptr;
};

void KeInitializeDpc(KDPC* dpc, PKDEFERRED_ROUTINE routine, PVOID context);
BOOLEAN KeInsertQueueDpc(KDPC* dpc, PVOID argument1, PVOID argument2);
BOOLEAN KeRemoveQueueDpc(KDPC* dpc);
// Waits until every DPC queued before the call has run (passive level only).
void KeFlushQueuedDpcs();

void KeInitializeTimer(KTIMER* timer);
// dueTime: negative, relative in 100-nanosecond units; positive, absolute on the process clock.
// TRUE when the timer was already set (it is set anew).
BOOLEAN KeSetTimer(KTIMER* timer, LARGE_INTEGER dueTime, KDPC* dpc);
BOOLEAN KeCancelTimer(KTIMER* timer);
BOOLEAN KeReadStateTimer(KTIMER* timer);

// Waits. A null timeout waits without limit in a real kernel; here it waits at most
// KmWaitBound() milliseconds of the process clock, then writes a log line and answers
// STATUS_TIMEOUT. Objects: KEVENT, KTIMER, KTHREAD (signalled when the thread has ended).
NTSTATUS KeWaitForSingleObject(PVOID object, KWAIT_REASON reason, KPROCESSOR_MODE mode, BOOLEAN alertable,
                               LARGE_INTEGER* timeout);
// Answers STATUS_WAIT_0 + index for WaitAny.
NTSTATUS KeWaitForMultipleObjects(ULONG count, PVOID objects[], WAIT_TYPE type, KWAIT_REASON reason,
                                  KPROCESSOR_MODE mode, BOOLEAN alertable, LARGE_INTEGER* timeout, PVOID waitBlocks);
constexpr NTSTATUS STATUS_WAIT_0 = 0;

ULONG KmWaitBound();
ULONG KmSetWaitBound(ULONG milliseconds);  // returns the previous bound

// System threads.
struct KTHREAD;
using PKTHREAD = KTHREAD*;
using PKSTART_ROUTINE = void (*)(PVOID context);
struct OBJECT_ATTRIBUTES;
struct CLIENT_ID;

NTSTATUS PsCreateSystemThread(HANDLE* threadHandle, ULONG desiredAccess, OBJECT_ATTRIBUTES* attributes,
                              HANDLE process, CLIENT_ID* clientId, PKSTART_ROUTINE routine, PVOID context);
PKTHREAD KeGetCurrentThread();
KPRIORITY KeSetPriorityThread(PKTHREAD thread, KPRIORITY priority);
// References the object of a thread, event or key handle; with ExEventObjectType as the type only
// an event's.
NTSTATUS ObReferenceObjectByHandle(HANDLE handle, ACCESS_MASK access, PVOID objectType, KPROCESSOR_MODE mode,
                                   PVOID* object, PVOID handleInformation);
// Closes a thread, event or registry key handle.
NTSTATUS ZwClose(HANDLE handle);

// Event objects with handles, as a user program holds them. ObReferenceObjectByHandle with
// ExEventObjectType as the type refuses any other object; the object it gives is the
// KmEventObject, whose Event a driver may set (KmEventOf), and which it dereferences when done.
struct KmEventObject {
    KmObject Object;
    KEVENT Event;
};
extern PVOID const ExEventObjectType;
HANDLE KmCreateEventHandle(EVENT_TYPE type, BOOLEAN state);
KEVENT* KmEventOf(PVOID eventObject);

// Handles: thread and key handles share one table; values are never reused.
HANDLE KmInsertHandle(KmObject* object);
KmObject* KmLookupHandle(HANDLE handle, ULONG type);
bool KmRemoveHandle(HANDLE handle);

// The system timer resolution: requests are counted (ExSetTimerResolution(x, TRUE) adds one,
// (0, FALSE) removes one).
ULONG ExSetTimerResolution(ULONG desiredTime, BOOLEAN set);
LONG KmTimerResolutionRequests();

// For tests: runs every timer that is due on the process clock, and every DPC queued until then,
// and returns when they are done (bounded by 10 s of real time).
bool KmSettleTimers();
// While held, DPCs stay in their queue (timers still expire); for tests of what runs when.
void KmHoldDpcs(bool hold);
bool KmQueuedDpcs();
// Number of timers set, threads running, handles open.
ULONG KmTimersSet();
ULONG KmThreadsRunning();
ULONG KmHandlesOpen();
