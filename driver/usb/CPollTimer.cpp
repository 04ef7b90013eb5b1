#include "driver/usb/CPollTimer.h"

#include "driver/CDeviceContext.h"
#include "driver/midi/CSpinLockGuard.h"

namespace tqmx {

BOOLEAN PollTimerArm(CPollTimer* timer)
{
    CSpinLockGuard guard(&timer->Lock);
    if (timer->Armed.load())
        return TRUE;
    KeInitializeTimer(&timer->Timer);
    KeInitializeDpc(&timer->Dpc, PollTimerDpc, timer->Context);
    timer->DueTime = POLL_DUE_TIME;
    timer->Armed = 1;
    LARGE_INTEGER due{timer->DueTime};
    return KeSetTimer(&timer->Timer, due, &timer->Dpc);
}

void PollTimerStop(CPollTimer* timer)
{
    {
        CSpinLockGuard guard(&timer->Lock);
        if (!timer->Armed.load())
            return;
        timer->Armed = 0;
        KeCancelTimer(&timer->Timer);
    }
    // The DPC sets the timer again only under the lock while Armed, so from here no new DPC is
    // queued; wait for one that is queued or running now.
    KeFlushQueuedDpcs();
}

void PollTimerDpc(KDPC*, PVOID context, PVOID, PVOID)
{
    auto* device = static_cast<CDeviceContext*>(context);
    if (!device)
        return;
    if (device->Usb.DeviceState.load() == DeviceRunning) {
        CPortTable& ports = device->Usb.Ports();
        ports.Out.CountError(&ports.Worker.RecoverOutEvent);
        ports.In.CountError(&ports.Worker.RecoverInEvent);
    }
    CPollTimer* timer = &device->PollTimer;
    CSpinLockGuard guard(&timer->Lock);
    if (timer->Armed.load()) {
        LARGE_INTEGER due{timer->DueTime};
        KeSetTimer(&timer->Timer, due, &timer->Dpc);
    }
}

} // namespace tqmx
