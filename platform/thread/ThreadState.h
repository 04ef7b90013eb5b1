// Internal: per-thread state and the registry of thread ids.
#pragma once

#include <memory>

#include "platform/thread/CMessageQueue.h"

class CWinThread;

namespace vexa_thread {

struct ThreadState {
    DWORD id = 0;
    DWORD ownId = 0;  // the thread's own id while a thread object is attached (id is the object's)
    CWinThread* thread = nullptr;
    CMessageQueue* queue = nullptr;
    std::unique_ptr<CMessageQueue> own;  // a queue made on first use, registered under ownQueueId
    DWORD ownQueueId = 0;
    ThreadPayload* handling = nullptr;   // the payload of the message being dispatched
    ThreadPayload lastTaken;             // the payload of the message GetMessage or PeekMessage took
    ~ThreadState();
};

ThreadState& Current();
DWORD NewThreadId();
void Register(DWORD id, CMessageQueue* queue, CWinThread* thread = nullptr);
void Unregister(DWORD id);
void TimersOfThreadEnded(DWORD id);
bool DispatchTimer(const MSG& msg);
// Runs a posted call (WM_THREAD_CALL); false for other messages.
bool DispatchThreadCall(const MSG& msg);

// Makes payload the one that TakeThreadPayload sees while it lives.
class HandlingPayload {
public:
    explicit HandlingPayload(ThreadPayload* payload) : m_State(Current()), m_Previous(m_State.handling)
    {
        m_State.handling = payload;
    }
    ~HandlingPayload() { m_State.handling = m_Previous; }
    HandlingPayload(const HandlingPayload&) = delete;
    HandlingPayload& operator=(const HandlingPayload&) = delete;

private:
    ThreadState& m_State;
    ThreadPayload* m_Previous;
};

} // namespace vexa_thread
