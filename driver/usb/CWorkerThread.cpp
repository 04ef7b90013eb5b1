/*
 * Runs a system thread that sleeps on three events and carries out its owner's OUT and IN transfer
 * recoveries. Initialise must come first, since it builds the wait list that Run reads; Start then
 * creates the thread, and a caller ends it by setting Terminate and calling Stop. Done carries the
 * end of Run back to Stop.
 */
#include "driver/usb/CWorkerThread.h"

#include "driver/midi/CPortTable.h"
#include "platform/base/Log.h"

namespace tqmx {

namespace {

void ThreadStart(PVOID context)
{
    static_cast<CWorkerThread*>(context)->Run();
}

// Negative means relative to now, in units of 100 ns: 10 * 1000 * 1000 units are one second, times
// 3600 an hour.
constexpr LONGLONG kIdleWait = -10LL * 1000 * 1000 * 3600;  // an hour; the thread waits again

} // namespace

void CWorkerThread::Initialise(CPortTable* owner)
{
    Owner = owner;
    KeInitializeEvent(&Done, NotificationEvent, FALSE);
    KeInitializeEvent(&Terminate, SynchronizationEvent, FALSE);
    KeInitializeEvent(&RecoverOutEvent, SynchronizationEvent, FALSE);
    KeInitializeEvent(&RecoverInEvent, SynchronizationEvent, FALSE);
    // The slot is the number Run gets back: STATUS_WAIT_0 + 1 means RecoverOutEvent. A new order
    // here needs the same change in the branches of Run.
    WaitList[0] = &Terminate;
    WaitList[1] = &RecoverOutEvent;
    WaitList[2] = &RecoverInEvent;
    Started = 0;
}

bool CWorkerThread::Start()
{
    if (Started.load())
        return false;
    // A Terminate given while no thread ran would end the new one at its first wait.
    KeClearEvent(&Terminate);
    KeClearEvent(&Done);
    HANDLE handle = nullptr;
    if (!NT_SUCCESS(PsCreateSystemThread(&handle, 0, nullptr, nullptr, nullptr, ThreadStart, this)))
        return false;
    PVOID object = nullptr;
    if (NT_SUCCESS(ObReferenceObjectByHandle(handle, 0, nullptr, KernelMode, &object, nullptr)))
        Thread = static_cast<PKTHREAD>(object);
    ZwClose(handle);
    Started = 1;
    return true;
}

bool CWorkerThread::Stop()
{
    if (!Started.load())
        return false;
    if (KeWaitForSingleObject(&Done, Executive, KernelMode, FALSE, nullptr) == STATUS_TIMEOUT) {
        LogWrite(LogCategory::Driver, "The recovery thread did not end");
        return false;
    }
    if (Thread) {
        // Join: the thread has left Run; wait until it has ended before its owner may go.
        if (KeWaitForSingleObject(Thread, Executive, KernelMode, FALSE, nullptr) == STATUS_TIMEOUT) {
            LogWrite(LogCategory::Driver, "The recovery thread did not end");
            return false;
        }
        ObDereferenceObject(Thread);
        Thread = nullptr;
    }
    Started = 0;
    // Done is a notification event and stays signalled until it is reset.
    KeResetEvent(&Done);
    return true;
}

void CWorkerThread::Run()
{
    KeSetPriorityThread(KeGetCurrentThread(), 16);
    for (;;) {
        LARGE_INTEGER timeout{kIdleWait};
        NTSTATUS status = KeWaitForMultipleObjects(3, WaitList, WaitAny, Executive, KernelMode, FALSE, &timeout,
                                                   nullptr);
        if (status == STATUS_WAIT_0) {
            // The base KeepRunning returns false, so Terminate ends the loop; an override that
            // returns true keeps the thread waiting.
            if (!KeepRunning()) {
                KeSetEvent(&Done, 0, FALSE);
                return;
            }
        } else if (status == STATUS_WAIT_0 + 1) {
            OnRecoverOut();
        } else if (status == STATUS_WAIT_0 + 2) {
            OnRecoverIn();
        }
    }
}

void CWorkerThread::OnRecoverOut()
{
    Owner->Out.RecoverOut();
}

void CWorkerThread::OnRecoverIn()
{
    Owner->In.RecoverIn();
}

} // namespace tqmx
