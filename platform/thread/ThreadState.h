// Internal: per-thread state and the registry of thread ids.
#pragma once

#include <memory>

#include "platform/thread/CMessageQueue.h"

class CWinThread;

namespace vexa_thread {

struct ThreadState {
    DWORD id = 0;
    CWinThread* thread = nullptr;
    CMessageQueue* queue = nullptr;
    std::unique_ptr<CMessageQueue> own;  // a queue made on first use
    ~ThreadState();
};

ThreadState& Current();
DWORD NewThreadId();
void Register(DWORD id, CMessageQueue* queue);
void Unregister(DWORD id);
void TimersOfThreadEnded(DWORD id);
bool DispatchTimer(const MSG& msg);

} // namespace vexa_thread
