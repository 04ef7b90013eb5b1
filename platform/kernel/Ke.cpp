/*
 * Emulates a kernel's scheduling objects on ordinary C++ threads. Events, timers and thread
 * objects carry a signal state guarded by one dispatcher lock; code that signals one wakes the
 * shared condition variable, and each waiter rechecks its own objects. Timer and DPC calls only
 * edit lists in ClockThread and wake its thread, which expires timers, signals them and runs the
 * routines. The interrupt level is a per-thread number that calls check, not a real mask. Handles
 * live in a separate table under its own lock, and no function here holds both locks at once.
 */
#include "platform/kernel/Ke.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"

namespace {

thread_local KIRQL t_Irql = PASSIVE_LEVEL;
thread_local KTHREAD* t_Thread = nullptr;

std::atomic<ULONG> g_Violations{0};
// Milliseconds: 60000 ends a wait without a time-out after 60 seconds.
std::atomic<ULONG> g_WaitBound{60000};
std::atomic<LONG> g_ResolutionRequests{0};

// The dispatcher lock guards every dispatcher header, the timer list and the DPC queue. They are
// never destroyed: a thread still waiting at process exit must not find them gone.
std::mutex& g_Dispatcher = *new std::mutex;
std::condition_variable& g_WaitCond = *new std::condition_variable;   // waiters on dispatcher objects
std::condition_variable& g_TimerCond = *new std::condition_variable;  // the clock thread
std::condition_variable& g_DoneCond = *new std::condition_variable;   // flushes and settles

// HeaderOf uses this set to tell a KTHREAD from an event or timer. DeleteThread must take a thread
// out before freeing it, or a later object at the same address would pass for a thread.
std::set<KTHREAD*> g_Threads;  // thread objects alive (for waits on them)
ULONG g_ThreadsRunning = 0;

// Turns a kernel time-out into a point on the process clock, in 100-nanosecond units. For example
// -10000 becomes 1,000,000 ns, or 1 ms from now, while +50000 means the absolute clock time
// 5,000,000 ns. Zero gives the present moment, and null gives the wait bound and sets unbounded.
ClockTime Deadline(const LARGE_INTEGER* timeout, bool* unbounded)
{
    *unbounded = timeout == nullptr;
    if (!timeout)
        return ClockDeadline(g_WaitBound.load());
    if (timeout->QuadPart <= 0)
        return ClockNow() + std::chrono::nanoseconds(-timeout->QuadPart * 100);
    return std::chrono::nanoseconds(timeout->QuadPart * 100);
}

} // namespace

// Object has to stay the first member: the Ob functions and DeleteThread convert between KmObject
// and KTHREAD pointers without adjusting them. Header keeps the notification type, so once the
// thread has ended every later wait on it succeeds.
struct KTHREAD {
    KmObject Object;
    DISPATCHER_HEADER Header;
    std::thread Thread;
    PKSTART_ROUTINE Routine = nullptr;
    PVOID Context = nullptr;
    KPRIORITY Priority = 8;
};

namespace {

// Finds the signal state behind an untyped pointer; call it with the dispatcher lock held. The set
// lookup compares addresses without reading the object. Events and timers begin with their header,
// but a KTHREAD begins with its KmObject, so its header must be addressed by name. A KmEventObject
// also begins with a KmObject, so waits need the KEVENT that KmEventOf gives.
DISPATCHER_HEADER* HeaderOf(PVOID object)
{
    auto* thread = static_cast<KTHREAD*>(object);
    if (g_Threads.count(thread))
        return &thread->Header;
    return static_cast<DISPATCHER_HEADER*>(object);
}

// With the dispatcher lock held: whether the object is signalled; a satisfied wait on a
// synchronization event resets it.
bool TrySatisfy(DISPATCHER_HEADER* header, bool consume)
{
    if (header->SignalState <= 0)
        return false;
    // Only a synchronization event is used up, so one set lets one wait through. Notification
    // events, timers and threads stay signalled for every waiter.
    if (consume && header->Type == SynchronizationEvent)
        header->SignalState = 0;
    return true;
}

// The clock thread: expires timers and runs DPCs.
class ClockThread {
public:
    // A std::thread destroyed while still joinable ends the process, so the thread is joined
    // first.
    ~ClockThread() { Stop(); }

    // With the dispatcher lock held.
    void EnsureRunning()
    {
        // The thread starts on first need. After Stop has begun, no new one may start, as nothing
        // would join it.
        if (!m_Thread.joinable() && !m_Stopping)
            m_Thread = std::thread([this] { Run(); });
    }
    // The flag is set under the lock so that Run cannot miss it between its check and its sleep.
    // The join comes after the lock is released, because Run needs that lock to leave its loop.
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(g_Dispatcher);
            m_Stopping = true;
            g_TimerCond.notify_all();
        }
        if (m_Thread.joinable())
            m_Thread.join();
    }

    // Unsorted raw pointers, owned by the callers: a timer must stay alive while its Inserted flag
    // is set.
    std::vector<KTIMER*> Timers;
    std::deque<KDPC*> Dpcs;
    // Running totals that KeFlushQueuedDpcs compares. Each DPC taken from the queue, whether run
    // or removed, must raise DpcsDone, or a flush would wait until its bound.
    ULONGLONG DpcsQueued = 0;
    ULONGLONG DpcsDone = 0;
    // Numbered requests from KmSettleTimers; SettleDone holds the newest number that a full pass
    // of the clock thread has covered.
    ULONGLONG SettleRequests = 0;
    ULONGLONG SettleDone = 0;
    // Ends the clock thread's sleep so that it works out the earliest deadline again. Cancelling a
    // timer does not set it: waking for a cancelled deadline merely finds nothing due.
    bool Changed = false;
    bool Held = false;  // DPCs wait in their queue (tests)
    std::thread::id Id;

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(g_Dispatcher);
        Id = std::this_thread::get_id();  // read by others under the dispatcher lock
        while (!m_Stopping) {
            // Read before the timers are scanned. A request that arrives while DPCs run is thus
            // not acknowledged by this pass, which may have missed its timers, but by the next
            // one.
            ULONGLONG settle = SettleRequests;
            LONGLONG now = ClockNow().count();
            bool signalled = false;
            for (size_t i = 0; i < Timers.size();) {
                KTIMER* timer = Timers[i];
                if (timer->Deadline > now) {
                    ++i;
                    continue;
                }
                // The index stays put, as the erase moves the next timer into this slot.
                Timers.erase(Timers.begin() + static_cast<long>(i));
                timer->Inserted = false;
                timer->Header.SignalState = 1;
                signalled = true;
                // A DPC sits in the queue at most once, so a timer that expires while its DPC is
                // still queued adds no second run.
                if (timer->Dpc && !timer->Dpc->Queued) {
                    timer->Dpc->Queued = true;
                    Dpcs.push_back(timer->Dpc);
                    ++DpcsQueued;
                }
            }
            if (signalled)
                g_WaitCond.notify_all();
            while (!Dpcs.empty() && !Held) {
                KDPC* dpc = Dpcs.front();
                Dpcs.pop_front();
                // Cleared before the routine runs, so that the routine can queue its own DPC
                // again.
                dpc->Queued = false;
                // Copied while locked, since the DPC can be queued again with other arguments once
                // the lock is released. The DPC is not read after its routine returns.
                PKDEFERRED_ROUTINE routine = dpc->DeferredRoutine;
                PVOID context = dpc->DeferredContext;
                PVOID a1 = dpc->SystemArgument1;
                PVOID a2 = dpc->SystemArgument2;
                // Routines call functions such as KeSetEvent and KeSetTimer, which take this
                // non-recursive lock; holding it here would deadlock.
                lock.unlock();
                t_Irql = DISPATCH_LEVEL;
                if (routine)
                    routine(dpc, context, a1, a2);
                // Restores the level even if the routine left another one behind.
                t_Irql = PASSIVE_LEVEL;
                lock.lock();
                ++DpcsDone;
                g_DoneCond.notify_all();
            }
            SettleDone = settle;
            g_DoneCond.notify_all();
            // With no timer set, the thread sleeps for at most one hour of the process clock.
            LONGLONG earliest = ClockNow().count() + 3600LL * 1000000000LL;
            for (KTIMER* timer : Timers)
                earliest = std::min(earliest, timer->Deadline);
            // A timer may have fallen due while the DPCs ran; it is handled at once instead of
            // after a sleep.
            if (earliest <= ClockNow().count() && !m_Stopping)
                continue;
            // Held is part of the condition because queued but held DPCs would otherwise end every
            // sleep immediately and make the loop spin.
            ClockWaitUntil(lock, g_TimerCond, ClockTime(earliest), [this, settle] {
                return m_Stopping || Changed || SettleRequests != settle || (!Dpcs.empty() && !Held);
            });
            Changed = false;
        }
    }

    std::thread m_Thread;
    bool m_Stopping = false;
};

ClockThread& Clocks()
{
    static ClockThread clocks;
    return clocks;
}

// Guards the table and the next value. It is released before objects are dereferenced, because
// deleting a thread takes the dispatcher lock and may join.
std::mutex g_HandleLock;
std::map<ULONG_PTR, KmObject*> g_Handles;
ULONG_PTR g_NextHandle = 0x104;

} // namespace

KIRQL KeGetCurrentIrql()
{
    return t_Irql;
}

// A wrong direction is reported but the level is still set, here and in KeLowerIrql.
void KeRaiseIrql(KIRQL newIrql, KIRQL* oldIrql)
{
    *oldIrql = t_Irql;
    if (newIrql < t_Irql)
        KmViolation("KeRaiseIrql to a lower level");
    t_Irql = newIrql;
}

void KeLowerIrql(KIRQL newIrql)
{
    if (newIrql > t_Irql)
        KmViolation("KeLowerIrql to a higher level");
    t_Irql = newIrql;
}

void KmViolation(const char* what)
{
    ++g_Violations;
    LogWrite(LogCategory::Driver, "Kernel rule broken: %s", what);
}

ULONG KmViolations()
{
    return g_Violations.load();
}

void KmResetViolations()
{
    g_Violations = 0;
}

void ObReferenceObject(PVOID object)
{
    if (object)
        static_cast<KmObject*>(object)->References.fetch_add(1);
}

void ObfDereferenceObject(PVOID object)
{
    if (!object)
        return;
    auto* header = static_cast<KmObject*>(object);
    // fetch_sub answers the count before the call, so 1 means this was the last reference and 0 is
    // left. Only one caller can see that step, so Delete runs once. Do not call this with the
    // dispatcher lock held: DeleteThread takes it.
    LONG left = header->References.fetch_sub(1) - 1;
    if (left == 0 && header->Delete)
        header->Delete(header);
    else if (left < 0)
        KmViolation("object dereferenced more often than referenced");
}

void KeInitializeSpinLock(KSPIN_LOCK* lock)
{
    lock->Owner = std::thread::id();
}

KIRQL KeAcquireSpinLockRaiseToDpc(KSPIN_LOCK* lock)
{
    KIRQL old = t_Irql;
    // Checked before locking, since locking a std::mutex twice on one thread is undefined. The
    // unlocked read is enough: only this thread ever stores its own id, so a match cannot come
    // from another thread.
    if (lock->Owner.load() == std::this_thread::get_id()) {
        KmViolation("spin lock acquired twice by one thread");
        return old;
    }
    lock->Mutex.lock();
    lock->Owner = std::this_thread::get_id();
    // Raises only; a thread already at a higher level keeps it.
    if (t_Irql < DISPATCH_LEVEL)
        t_Irql = DISPATCH_LEVEL;
    return old;
}

void KeAcquireSpinLock(KSPIN_LOCK* lock, KIRQL* oldIrql)
{
    *oldIrql = KeAcquireSpinLockRaiseToDpc(lock);
}

void KeReleaseSpinLock(KSPIN_LOCK* lock, KIRQL oldIrql)
{
    if (lock->Owner.load() != std::this_thread::get_id()) {
        KmViolation("spin lock released by a thread that does not hold it");
        return;
    }
    // Cleared while the mutex is still held. After the unlock, this store could wipe out the id of
    // the next owner.
    lock->Owner = std::thread::id();
    lock->Mutex.unlock();
    t_Irql = oldIrql;
}

void KeInitializeEvent(KEVENT* event, EVENT_TYPE type, BOOLEAN state)
{
    std::lock_guard<std::mutex> lock(g_Dispatcher);
    event->Header.Type = type;
    event->Header.SignalState = state ? 1 : 0;
}

// Wakes all waiters because waits on different objects share one condition variable. For a
// synchronization event the first waiter to get the lock resets it and the others sleep on. Sets
// are not counted: two before a wait release one waiter. Priority and wait flag are ignored.
LONG KeSetEvent(KEVENT* event, KPRIORITY, BOOLEAN)
{
    std::lock_guard<std::mutex> lock(g_Dispatcher);
    LONG previous = event->Header.SignalState;
    event->Header.SignalState = 1;
    g_WaitCond.notify_all();
    return previous;
}

LONG KeResetEvent(KEVENT* event)
{
    std::lock_guard<std::mutex> lock(g_Dispatcher);
    LONG previous = event->Header.SignalState;
    event->Header.SignalState = 0;
    return previous;
}

void KeClearEvent(KEVENT* event)
{
    KeResetEvent(event);
}

LONG KeReadStateEvent(KEVENT* event)
{
    std::lock_guard<std::mutex> lock(g_Dispatcher);
    return event->Header.SignalState;
}

void KeInitializeDpc(KDPC* dpc, PKDEFERRED_ROUTINE routine, PVOID context)
{
    std::lock_guard<std::mutex> lock(g_Dispatcher);
    dpc->DeferredRoutine = routine;
    dpc->DeferredContext = context;
    dpc->Queued = false;
}

BOOLEAN KeInsertQueueDpc(KDPC* dpc, PVOID argument1, PVOID argument2)
{
    std::lock_guard<std::mutex> lock(g_Dispatcher);
    // The queued entry keeps its earlier arguments; the new ones are dropped.
    if (dpc->Queued)
        return FALSE;
    dpc->SystemArgument1 = argument1;
    dpc->SystemArgument2 = argument2;
    dpc->Queued = true;
    ClockThread& clocks = Clocks();
    clocks.Dpcs.push_back(dpc);
    ++clocks.DpcsQueued;
    clocks.EnsureRunning();
    g_TimerCond.notify_all();
    return TRUE;
}

// Takes back a DPC that has not started. Queued is cleared before a routine runs, so FALSE can
// also mean that the routine is running right now; KeFlushQueuedDpcs waits for that.
BOOLEAN KeRemoveQueueDpc(KDPC* dpc)
{
    std::lock_guard<std::mutex> lock(g_Dispatcher);
    if (!dpc->Queued)
        return FALSE;
    ClockThread& clocks = Clocks();
    auto it = std::find(clocks.Dpcs.begin(), clocks.Dpcs.end(), dpc);
    if (it == clocks.Dpcs.end())
        return FALSE;
    clocks.Dpcs.erase(it);
    dpc->Queued = false;
    // Counted as done, so that a flush does not wait for it.
    ++clocks.DpcsDone;
    g_DoneCond.notify_all();
    return TRUE;
}

// Notes the queued total and waits for the done total to reach it: with 5 queued and 3 done it
// waits for two more. DPCs queued later do not raise the target. When the bound passes it logs and
// returns with work possibly still pending.
void KeFlushQueuedDpcs()
{
    if (t_Irql != PASSIVE_LEVEL) {
        KmViolation("KeFlushQueuedDpcs above passive level");
        return;
    }
    ClockThread& clocks = Clocks();
    std::unique_lock<std::mutex> lock(g_Dispatcher);
    // A DPC routine that has lowered its level gets this far; waiting would block the very thread
    // that runs the DPCs.
    if (clocks.Id == std::this_thread::get_id())
        return;
    ULONGLONG target = clocks.DpcsQueued;
    ULONG bound = g_WaitBound.load();
    if (!ClockWaitUntil(lock, g_DoneCond, ClockDeadline(bound), [&] { return clocks.DpcsDone >= target; }))
        LogWrite(LogCategory::Driver, "A wait for queued DPCs ended after %u ms", bound);
}

void KeInitializeTimer(KTIMER* timer)
{
    std::lock_guard<std::mutex> lock(g_Dispatcher);
    timer->Header.Type = NotificationEvent;
    timer->Header.SignalState = 0;
    timer->Inserted = false;
    timer->Dpc = nullptr;
}

BOOLEAN KeSetTimer(KTIMER* timer, LARGE_INTEGER dueTime, KDPC* dpc)
{
    bool unbounded;
    ClockTime deadline = Deadline(&dueTime, &unbounded);
    std::lock_guard<std::mutex> lock(g_Dispatcher);
    ClockThread& clocks = Clocks();
    bool was = timer->Inserted;
    // The old entry goes first, so that a timer is in the list once and has one deadline.
    if (was)
        clocks.Timers.erase(std::find(clocks.Timers.begin(), clocks.Timers.end(), timer));
    timer->Deadline = deadline.count();
    timer->Dpc = dpc;
    // An expired timer stays signalled until it is set again here.
    timer->Header.SignalState = 0;
    timer->Inserted = true;
    clocks.Timers.push_back(timer);
    clocks.Changed = true;
    clocks.EnsureRunning();
    g_TimerCond.notify_all();
    return was ? TRUE : FALSE;
}

// Only stops a future expiry. The signal state stays as it is, and a DPC that the timer has
// already queued still runs unless KeRemoveQueueDpc takes it out.
BOOLEAN KeCancelTimer(KTIMER* timer)
{
    std::lock_guard<std::mutex> lock(g_Dispatcher);
    if (!timer->Inserted)
        return FALSE;
    ClockThread& clocks = Clocks();
    clocks.Timers.erase(std::find(clocks.Timers.begin(), clocks.Timers.end(), timer));
    timer->Inserted = false;
    return TRUE;
}

BOOLEAN KeReadStateTimer(KTIMER* timer)
{
    std::lock_guard<std::mutex> lock(g_Dispatcher);
    return timer->Header.SignalState > 0 ? TRUE : FALSE;
}

NTSTATUS KeWaitForSingleObject(PVOID object, KWAIT_REASON reason, KPROCESSOR_MODE mode, BOOLEAN alertable,
                               LARGE_INTEGER* timeout)
{
    PVOID objects[1] = {object};
    return KeWaitForMultipleObjects(1, objects, WaitAny, reason, mode, alertable, timeout, nullptr);
}

// Looks at the objects first, then sleeps until they satisfy the wait or the deadline passes.
// Reason, mode, alertable and wait blocks have no effect. A zero time-out only polls, which is why
// it is allowed at dispatch level.
NTSTATUS KeWaitForMultipleObjects(ULONG count, PVOID objects[], WAIT_TYPE type, KWAIT_REASON, KPROCESSOR_MODE,
                                  BOOLEAN, LARGE_INTEGER* timeout, PVOID)
{
    bool poll = timeout && timeout->QuadPart == 0;
    if (t_Irql >= DISPATCH_LEVEL && !poll) {
        KmViolation("wait with a time-out above passive level");
        return STATUS_INVALID_PARAMETER;
    }
    if (count == 0 || !objects)
        return STATUS_INVALID_PARAMETER;
    bool unbounded;
    ClockTime deadline = poll ? ClockNow() : Deadline(timeout, &unbounded);
    if (poll)
        unbounded = false;
    std::unique_lock<std::mutex> lock(g_Dispatcher);
    NTSTATUS result = STATUS_TIMEOUT;
    // The condition only looks (a clock may evaluate it more than once); the wait that it ends
    // takes a synchronization event afterwards.
    auto signalled = [&] {
        if (type == WaitAny) {
            for (ULONG i = 0; i < count; ++i)
                if (HeaderOf(objects[i])->SignalState > 0) {
                    // The lowest signalled index wins: if objects 1 and 2 are signalled, the
                    // result is STATUS_WAIT_0 + 1 and take resets only object 1.
                    result = STATUS_WAIT_0 + static_cast<NTSTATUS>(i);
                    return true;
                }
            return false;
        }
        // No event is consumed until all objects are signalled together, so a wait that times out
        // leaves them untouched.
        for (ULONG i = 0; i < count; ++i)
            if (HeaderOf(objects[i])->SignalState <= 0)
                return false;
        result = STATUS_WAIT_0;
        return true;
    };
    // Runs under the same lock hold as the successful check, so no other waiter can use up the
    // event in between.
    auto take = [&] {
        if (type == WaitAny) {
            TrySatisfy(HeaderOf(objects[result - STATUS_WAIT_0]), true);
        } else {
            for (ULONG i = 0; i < count; ++i)
                TrySatisfy(HeaderOf(objects[i]), true);
        }
        return result;
    };
    if (signalled())
        return take();
    if (poll)
        return STATUS_TIMEOUT;
    if (ClockWaitUntil(lock, g_WaitCond, deadline, signalled))
        return take();
    if (unbounded)
        LogWrite(LogCategory::Driver, "A wait without time limit ended after %u ms", g_WaitBound.load());
    return STATUS_TIMEOUT;
}

ULONG KmWaitBound()
{
    return g_WaitBound.load();
}

// Hands back the old bound so that a caller can restore it. Waits already under way keep their
// deadline.
ULONG KmSetWaitBound(ULONG milliseconds)
{
    return g_WaitBound.exchange(milliseconds);
}

namespace {

// Runs when the last reference to a thread object goes. The dispatcher lock is released before the
// join, since an ending thread needs it to signal its object.
void DeleteThread(KmObject* object)
{
    auto* thread = reinterpret_cast<KTHREAD*>(object);
    {
        std::lock_guard<std::mutex> lock(g_Dispatcher);
        g_Threads.erase(thread);
    }
    if (thread->Thread.joinable()) {
        // The thread drops its own reference as its last step and may turn out to be the last
        // holder. It cannot join itself, so it detaches.
        if (thread->Thread.get_id() == std::this_thread::get_id())
            thread->Thread.detach();
        else
            thread->Thread.join();
    }
    delete thread;
}

} // namespace

NTSTATUS PsCreateSystemThread(HANDLE* threadHandle, ULONG, OBJECT_ATTRIBUTES*, HANDLE, CLIENT_ID*,
                              PKSTART_ROUTINE routine, PVOID context)
{
    if (!threadHandle || !routine)
        return STATUS_INVALID_PARAMETER;
    auto* thread = new KTHREAD;
    thread->Object.ObjectType = KmObject::Thread;
    thread->Object.References = 2;  // the handle and the running thread
    thread->Object.Delete = DeleteThread;
    thread->Routine = routine;
    thread->Context = context;
    {
        // Registered before the thread starts, so that waits recognise the object and the running
        // count cannot drop before it rises.
        std::lock_guard<std::mutex> lock(g_Dispatcher);
        g_Threads.insert(thread);
        ++g_ThreadsRunning;
    }
    *threadHandle = KmInsertHandle(&thread->Object);
    thread->Thread = std::thread([thread] {
        t_Thread = thread;
        t_Irql = PASSIVE_LEVEL;
        thread->Routine(thread->Context);
        if (t_Irql != PASSIVE_LEVEL)
            KmViolation("system thread ended above passive level");
        {
            std::lock_guard<std::mutex> lock(g_Dispatcher);
            // Signalled while the thread still holds its reference; after the dereference below
            // the object may be gone.
            thread->Header.SignalState = 1;
            --g_ThreadsRunning;
            g_WaitCond.notify_all();
        }
        t_Thread = nullptr;
        ObfDereferenceObject(thread);
    });
    return STATUS_SUCCESS;
}

// Null on threads that PsCreateSystemThread did not start, the clock thread included.
PKTHREAD KeGetCurrentThread()
{
    return t_Thread;
}

// The priority is only recorded and returned; the host thread's scheduling does not change.
KPRIORITY KeSetPriorityThread(PKTHREAD thread, KPRIORITY priority)
{
    if (!thread)
        return 0;
    std::lock_guard<std::mutex> lock(g_Dispatcher);
    KPRIORITY old = thread->Priority;
    thread->Priority = priority;
    return old;
}

// Adds no reference: the table takes over one from the caller, which ZwClose later drops. Values
// step by 4, so 0x104 is followed by 0x108.
HANDLE KmInsertHandle(KmObject* object)
{
    std::lock_guard<std::mutex> lock(g_HandleLock);
    ULONG_PTR value = g_NextHandle;
    g_NextHandle += 4;
    g_Handles[value] = object;
    return reinterpret_cast<HANDLE>(value);
}

// KmObject::None matches every type. The result carries no new reference, so it is good only while
// something else keeps the object alive.
KmObject* KmLookupHandle(HANDLE handle, ULONG type)
{
    std::lock_guard<std::mutex> lock(g_HandleLock);
    auto it = g_Handles.find(reinterpret_cast<ULONG_PTR>(handle));
    if (it == g_Handles.end() || (type != KmObject::None && it->second->ObjectType != type))
        return nullptr;
    return it->second;
}

// Unlike ZwClose, this leaves the reference count alone; the entry's reference passes to the
// caller.
bool KmRemoveHandle(HANDLE handle)
{
    std::lock_guard<std::mutex> lock(g_HandleLock);
    return g_Handles.erase(reinterpret_cast<ULONG_PTR>(handle)) != 0;
}

namespace {

// Only the address of this tag matters, as a unique value to compare object types with.
const int g_EventTypeTag = 0;

void DeleteEventObject(KmObject* object)
{
    delete reinterpret_cast<KmEventObject*>(object);
}

} // namespace

PVOID const ExEventObjectType = const_cast<int*>(&g_EventTypeTag);

// The initial reference count of 1 belongs to the handle, so closing it deletes the event unless
// someone else has referenced it.
HANDLE KmCreateEventHandle(EVENT_TYPE type, BOOLEAN state)
{
    auto* event = new KmEventObject;
    event->Object.ObjectType = KmObject::Event;
    event->Object.Delete = DeleteEventObject;
    KeInitializeEvent(&event->Event, type, state);
    return KmInsertHandle(&event->Object);
}

KEVENT* KmEventOf(PVOID eventObject)
{
    auto* object = static_cast<KmObject*>(eventObject);
    if (!object || object->ObjectType != KmObject::Event)
        return nullptr;
    return &reinterpret_cast<KmEventObject*>(object)->Event;
}

NTSTATUS ObReferenceObjectByHandle(HANDLE handle, ACCESS_MASK, PVOID objectType, KPROCESSOR_MODE, PVOID* object,
                                   PVOID)
{
    std::lock_guard<std::mutex> lock(g_HandleLock);
    auto it = g_Handles.find(reinterpret_cast<ULONG_PTR>(handle));
    if (it == g_Handles.end() || !object)
        return STATUS_INVALID_HANDLE;
    if (objectType == ExEventObjectType && it->second->ObjectType != KmObject::Event)
        return STATUS_INVALID_HANDLE;
    // Counted under the table lock, so that a ZwClose on another thread cannot drop the last
    // reference between the lookup and this step.
    it->second->References.fetch_add(1);
    *object = it->second;
    return STATUS_SUCCESS;
}

// Closing a thread's handle does not stop the thread, which holds a reference of its own until its
// routine has returned.
NTSTATUS ZwClose(HANDLE handle)
{
    KmObject* object;
    {
        std::lock_guard<std::mutex> lock(g_HandleLock);
        auto it = g_Handles.find(reinterpret_cast<ULONG_PTR>(handle));
        if (it == g_Handles.end())
            return STATUS_INVALID_HANDLE;
        object = it->second;
        g_Handles.erase(it);
    }
    ObfDereferenceObject(object);
    return STATUS_SUCCESS;
}

ULONG ExSetTimerResolution(ULONG desiredTime, BOOLEAN set)
{
    if (set)
        ++g_ResolutionRequests;
    else if (g_ResolutionRequests.fetch_sub(1) <= 0)
        KmViolation("timer resolution released more often than requested");
    return set ? desiredTime : 156250;
}

LONG KmTimerResolutionRequests()
{
    return g_ResolutionRequests.load();
}

// Takes the next request number and waits until a pass has covered it and the queue is empty. If
// the last number was 4, this call waits for SettleDone to reach 5. It answers false after 10
// seconds, as happens when held DPCs stay queued or when a DPC routine calls it.
bool KmSettleTimers()
{
    ClockThread& clocks = Clocks();
    std::unique_lock<std::mutex> lock(g_Dispatcher);
    clocks.EnsureRunning();
    ULONGLONG request = ++clocks.SettleRequests;
    g_TimerCond.notify_all();
    // Measured in real time, so a process clock that stands still cannot keep the caller here.
    return g_DoneCond.wait_for(lock, std::chrono::seconds(10), [&] {
        return clocks.SettleDone >= request && clocks.Dpcs.empty();
    });
}

// Does not stop a routine that is already running. Letting go wakes the clock thread, which then
// empties the queue in order.
void KmHoldDpcs(bool hold)
{
    std::lock_guard<std::mutex> lock(g_Dispatcher);
    ClockThread& clocks = Clocks();
    clocks.Held = hold;
    clocks.Changed = true;
    clocks.EnsureRunning();
    g_TimerCond.notify_all();
}

// A DPC whose routine is running has already left the queue and does not count.
bool KmQueuedDpcs()
{
    std::lock_guard<std::mutex> lock(g_Dispatcher);
    return !Clocks().Dpcs.empty();
}

ULONG KmTimersSet()
{
    std::lock_guard<std::mutex> lock(g_Dispatcher);
    return static_cast<ULONG>(Clocks().Timers.size());
}

ULONG KmThreadsRunning()
{
    std::lock_guard<std::mutex> lock(g_Dispatcher);
    return g_ThreadsRunning;
}

ULONG KmHandlesOpen()
{
    std::lock_guard<std::mutex> lock(g_HandleLock);
    return static_cast<ULONG>(g_Handles.size());
}
