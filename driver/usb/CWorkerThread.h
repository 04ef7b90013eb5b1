// The device's system thread that runs the transfer recoveries at passive level: it waits for
// Terminate, RecoverOutEvent or RecoverInEvent. Start clears a Terminate left from before; Stop
// waits for the thread to end (bounded, with a log line) and joins it.
#pragma once

#include <atomic>

#include "platform/kernel/Ke.h"

namespace tqmx {

class CPortTable;

class CWorkerThread {
public:
    virtual ~CWorkerThread() = default;
    virtual void Run();
    virtual bool KeepRunning() { return false; }
    virtual void OnRecoverOut();
    virtual void OnRecoverIn();

    // At device start: events not signalled, not started.
    void Initialise(CPortTable* owner);
    bool Start();
    // The caller sets Terminate first. False when no thread was started, or it did not end within
    // the bound.
    bool Stop();

    std::atomic<ULONG> Started{0};
    KEVENT Done;
    KEVENT Terminate;
    KEVENT RecoverOutEvent;
    KEVENT RecoverInEvent;
    PVOID WaitList[3] = {};
    CPortTable* Owner = nullptr;
    PKTHREAD Thread = nullptr;  // referenced while started
};

} // namespace tqmx
