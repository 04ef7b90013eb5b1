// The per-device poll timer: a one-shot timer of 800 microseconds that its DPC sets again while
// Armed. The DPC counts standing transfer errors; after 100 expiries it wakes the worker thread.
// Once PollTimerStop returns, no DPC of the timer runs or sets it again.
#pragma once

#include <atomic>

#include "platform/kernel/Ke.h"

namespace tqmx {

constexpr LONGLONG POLL_DUE_TIME = 800 * -10;  // 800 microseconds, relative

struct CPollTimer {
    KTIMER Timer;
    KDPC Dpc;
    LONGLONG DueTime = POLL_DUE_TIME;
    std::atomic<ULONG> Armed{0};
    PVOID Context = nullptr;  // the CDeviceContext
    KSPIN_LOCK Lock;          // Armed against the DPC's setting of the timer
};

BOOLEAN PollTimerArm(CPollTimer* timer);
void PollTimerStop(CPollTimer* timer);
void PollTimerDpc(KDPC* dpc, PVOID context, PVOID argument1, PVOID argument2);

} // namespace tqmx
