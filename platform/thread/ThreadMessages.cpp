#include "platform/thread/ThreadMessages.h"

#include <shared_mutex>
#include <unordered_map>

#include "platform/thread/CWinThread.h"
#include "platform/thread/ThreadState.h"

namespace vexa_thread {
namespace {

struct Registry {
    std::shared_mutex lock;
    std::unordered_map<DWORD, CMessageQueue*> queues;
    std::atomic<DWORD> nextId{1};
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry;  // lives to the very end of the process
    return *registry;
}

} // namespace

ThreadState::~ThreadState()
{
    if (own) {
        Unregister(id);
        TimersOfThreadEnded(id);
        own->Close();
    }
}

ThreadState& Current()
{
    thread_local ThreadState state;
    return state;
}

DWORD NewThreadId()
{
    DWORD id = TheRegistry().nextId.fetch_add(1);
    return id;
}

void Register(DWORD id, CMessageQueue* queue)
{
    Registry& r = TheRegistry();
    std::unique_lock<std::shared_mutex> lock(r.lock);
    r.queues[id] = queue;
}

void Unregister(DWORD id)
{
    Registry& r = TheRegistry();
    std::unique_lock<std::shared_mutex> lock(r.lock);
    r.queues.erase(id);
}

} // namespace vexa_thread

using namespace vexa_thread;

DWORD GetCurrentThreadId()
{
    ThreadState& state = Current();
    if (!state.id)
        state.id = NewThreadId();
    return state.id;
}

bool PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    Registry& r = TheRegistry();
    std::shared_lock<std::shared_mutex> lock(r.lock);
    auto it = r.queues.find(threadId);
    if (it == r.queues.end())
        return false;
    return it->second->Post(message, wParam, lParam);
}

bool ThreadExists(DWORD threadId)
{
    Registry& r = TheRegistry();
    std::shared_lock<std::shared_mutex> lock(r.lock);
    return r.queues.count(threadId) != 0;
}

CMessageQueue* CurrentThreadQueue()
{
    ThreadState& state = Current();
    if (!state.queue) {
        GetCurrentThreadId();
        state.own = std::make_unique<CMessageQueue>();
        state.queue = state.own.get();
        Register(state.id, state.queue);
    }
    return state.queue;
}

int GetMessage(MSG* msg)
{
    if (!CurrentThreadQueue()->Get(msg))
        return -1;
    return msg->message == WM_QUIT ? 0 : 1;
}

bool PeekMessage(MSG* msg, UINT remove)
{
    return CurrentThreadQueue()->Peek(msg, remove == PM_REMOVE);
}

void PostQuitMessage(int exitCode)
{
    CurrentThreadQueue()->Quit(exitCode);
}

bool DispatchMessage(const MSG* msg)
{
    if (!msg)
        return false;
    if (CWinThread* thread = Current().thread)
        return thread->DispatchThreadMessage(*msg);
    return DispatchTimer(*msg);
}
