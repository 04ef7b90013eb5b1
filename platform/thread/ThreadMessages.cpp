/*
 * Delivers messages between threads by id through a process-wide registry of queues. A post looks
 * the id up and queues the message while holding the registry's shared lock, so a queue cannot be
 * unregistered halfway through a post. On the receiving side, GetMessage or PeekMessage parks a
 * removed message's payload in the thread's state, DispatchMessage offers it to the handler, and
 * TakeThreadPayload claims it from there. Batches, message origins and message times are kept per
 * thread and need no lock.
 */
#include "platform/thread/ThreadMessages.h"

#include <iterator>
#include <shared_mutex>
#include <unordered_map>

#include "platform/base/Clock.h"
#include "platform/thread/CWinThread.h"
#include "platform/thread/ReadMostlyLock.h"
#include "platform/thread/ThreadPayload.h"
#include "platform/thread/ThreadState.h"

namespace vexa_thread {
namespace {

struct Registered {
    CMessageQueue* queue;
    CWinThread* thread;  // null for a queue without thread object
};

struct Registry {
    CReadMostlyLock lock;  // read for every message posted
    std::unordered_map<DWORD, Registered> queues;
    std::atomic<DWORD> nextId{1};
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry;  // lives to the very end of the process
    return *registry;
}

// The threads whose wake a batch of posts of the calling thread leaves to its end.
struct PostBatch {
    // Live CPostBatch objects on this thread; only the end of the outermost wakes.
    int depth = 0;
    size_t count = 0;
    DWORD ids[16];
};
thread_local PostBatch t_Batch;

// Whether a post to threadId leaves the wake of its thread to the end of the batch.
bool WakeLater(DWORD threadId)
{
    PostBatch& batch = t_Batch;
    if (batch.depth == 0)
        return false;
    // Each thread is noted once: posts to 7, 9 and 7 leave ids {7, 9}, so the end of the batch
    // makes two wakes.
    for (size_t i = 0; i < batch.count; ++i)
        if (batch.ids[i] == threadId)
            return true;
    // With 16 threads noted, a post to a 17th is not deferred but wakes its thread at once.
    if (batch.count == std::size(batch.ids))
        return false;
    batch.ids[batch.count++] = threadId;
    return true;
}

} // namespace

ThreadState::~ThreadState()
{
    if (own) {
        // Unregister waits for the write lock, so posts in progress finish first and later ones
        // find no entry; only then may the queue be closed and freed.
        Unregister(ownQueueId);
        TimersOfThreadEnded(ownQueueId);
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
    // Counts from 1, which leaves 0 to mean that a thread has no id yet.
    DWORD id = TheRegistry().nextId.fetch_add(1);
    return id;
}

void Register(DWORD id, CMessageQueue* queue, CWinThread* thread)
{
    Registry& r = TheRegistry();
    std::unique_lock<CReadMostlyLock> lock(r.lock);
    r.queues[id] = Registered{queue, thread};
}

void Unregister(DWORD id)
{
    Registry& r = TheRegistry();
    std::unique_lock<CReadMostlyLock> lock(r.lock);
    r.queues.erase(id);
}

bool DispatchThreadCall(const MSG& msg)
{
    if (msg.message != WM_THREAD_CALL)
        return false;
    // A call that was empty or already taken runs nothing, yet the message still counts as
    // handled.
    if (std::unique_ptr<std::function<void()>> call = TakeThreadPayload<std::function<void()>>(msg.lParam))
        if (*call)
            (*call)();
    return true;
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
    std::shared_lock<CReadMostlyLock> lock(r.lock);
    auto it = r.queues.find(threadId);
    if (it == r.queues.end())
        return false;
    return it->second.queue->Post(message, wParam, lParam, !WakeLater(threadId));
}

bool PostThreadMessageAt(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam, DWORD time)
{
    Registry& r = TheRegistry();
    std::shared_lock<CReadMostlyLock> lock(r.lock);
    auto it = r.queues.find(threadId);
    if (it == r.queues.end())
        return false;
    return it->second.queue->PostAt(message, wParam, lParam, time, !WakeLater(threadId));
}

bool PostThreadPayload(DWORD threadId, UINT message, WPARAM wParam, ThreadPayload payload)
{
    // A payload that is not posted is freed on return, after the registry's lock is released.
    Registry& r = TheRegistry();
    std::shared_lock<CReadMostlyLock> lock(r.lock);
    auto it = r.queues.find(threadId);
    if (it == r.queues.end())
        return false;
    return it->second.queue->Post(message, wParam, payload, !WakeLater(threadId));
}

bool PostThreadText(DWORD threadId, UINT message, WPARAM wParam, const CString& text)
{
    return PostThreadPayload(threadId, message, wParam, std::make_unique<CString>(text));
}

void* TakeThreadPayload(LPARAM lParam, const std::type_info& type)
{
    ThreadPayload* handling = Current().handling;
    // lParam must be the address of the payload being handled now; any other value, or a call with
    // none in hand, gives null.
    if (!handling || !lParam || handling->Get() != reinterpret_cast<void*>(lParam))
        return nullptr;
    return handling->Release(type);
}

bool PostThreadCall(DWORD threadId, std::function<void()> call)
{
    return PostThreadPayload(threadId, WM_THREAD_CALL, 0, std::make_unique<std::function<void()>>(std::move(call)));
}

CPostBatch::CPostBatch()
{
    ++t_Batch.depth;
}

CPostBatch::~CPostBatch()
{
    PostBatch& batch = t_Batch;
    if (--batch.depth > 0)
        return;
    Registry& r = TheRegistry();
    std::shared_lock<CReadMostlyLock> lock(r.lock);
    // A thread that ended since its post has no entry and is skipped.
    for (size_t i = 0; i < batch.count; ++i) {
        auto it = r.queues.find(batch.ids[i]);
        if (it != r.queues.end())
            it->second.queue->WakeForPosts();
    }
    batch.count = 0;
}

bool RunInPlaceOfIdleThread(DWORD threadId, bool (*work)(CWinThread* thread, void* context), void* context)
{
    // Copied out so that the registry's lock is free before work runs: work may post, which takes
    // that lock again, and a second read by the same thread can hang behind a waiting writer.
    Registered lent{nullptr, nullptr};
    {
        Registry& r = TheRegistry();
        std::shared_lock<CReadMostlyLock> lock(r.lock);
        auto it = r.queues.find(threadId);
        if (it == r.queues.end() || !it->second.thread || !it->second.queue->Lend())
            return false;
        lent = it->second;
    }
    // The thread stays in Get, so its object lives until the place is given back.
    bool done = work(lent.thread, context);
    lent.queue->EndLend(
        [](const MSG& msg, void* thread) { return !static_cast<CWinThread*>(thread)->HandlesMessage(msg.message); },
        lent.thread);
    return done;
}

namespace {
// The origin of what the thread handles now: trivial, so usable at any point of a thread's life.
thread_local std::optional<std::uint32_t> t_Origin;
} // namespace

std::optional<std::uint32_t> CurrentOrigin()
{
    return t_Origin;
}

// Scopes nest: each keeps what it replaced and puts it back, so an empty origin also hides the
// outer one while it lives.
CScopedOrigin::CScopedOrigin(std::optional<std::uint32_t> origin) : m_Previous(t_Origin)
{
    t_Origin = origin;
}

CScopedOrigin::~CScopedOrigin()
{
    t_Origin = m_Previous;
}

namespace {
thread_local std::optional<DWORD> t_MessageTime;
} // namespace

DWORD CurrentMessageTime()
{
    return t_MessageTime ? *t_MessageTime : timeGetTime();
}

CScopedMessageTime::CScopedMessageTime(DWORD time) : m_Previous(t_MessageTime)
{
    t_MessageTime = time;
}

CScopedMessageTime::~CScopedMessageTime()
{
    t_MessageTime = m_Previous;
}

bool ThreadExists(DWORD threadId)
{
    Registry& r = TheRegistry();
    std::shared_lock<CReadMostlyLock> lock(r.lock);
    // Only a snapshot: the thread may end as soon as the lock is released, so a later post can
    // still fail.
    return r.queues.count(threadId) != 0;
}

CMessageQueue* CurrentThreadQueue()
{
    ThreadState& state = Current();
    if (!state.queue) {
        // Assigns state.id, which the registration below needs; ownQueueId keeps that id for the
        // destructor.
        GetCurrentThreadId();
        state.own = std::make_unique<CMessageQueue>();
        state.queue = state.own.get();
        state.ownQueueId = state.id;
        Register(state.id, state.queue);
    }
    return state.queue;
}

int GetMessage(MSG* msg)
{
    CMessageQueue* queue = CurrentThreadQueue();
    ThreadState& state = Current();
    state.lastTaken.Reset();  // the previous message's payload, not taken by its handler
    // The closed queue's -1 is non-zero, so a loop must test for a result above 0.
    if (!queue->Get(msg, INFINITE, &state.lastTaken))
        return -1;
    return msg->message == WM_QUIT ? 0 : 1;
}

bool PeekMessage(MSG* msg, UINT remove)
{
    CMessageQueue* queue = CurrentThreadQueue();
    // Without removal, lastTaken stays untouched, so a message fetched earlier can still be
    // dispatched with its payload.
    if (remove != PM_REMOVE)
        return queue->Peek(msg, false);
    ThreadState& state = Current();
    state.lastTaken.Reset();
    return queue->Peek(msg, true, &state.lastTaken);
}

void PostQuitMessage(int exitCode)
{
    CurrentThreadQueue()->Quit(exitCode);
}

bool DispatchMessage(const MSG* msg)
{
    if (!msg)
        return false;
    ThreadState& state = Current();
    bool handled;
    {
        HandlingPayload handling(&state.lastTaken);
        // Without a thread object there is no message table; a timer is tried first, then a posted
        // call.
        if (CWinThread* thread = state.thread)
            handled = thread->DispatchThreadMessage(*msg);
        else
            handled = DispatchTimer(*msg) || DispatchThreadCall(*msg);
    }
    state.lastTaken.Reset();  // what the handler did not take
    return handled;
}
