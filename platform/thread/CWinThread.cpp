/*
 * Ties a thread object to a message queue and runs the thread's life from start to end signal.
 * CreateThread starts ThreadMain, which publishes the object in the thread's ThreadState, runs
 * InitInstance, Run and ExitInstance, and sets the end event last. Run takes messages from the
 * queue and hands them to DispatchThreadMessage, which tries timers, then thread calls, then the
 * message maps. An object can also be attached to a thread that already runs, which then drains
 * the queue through PumpMessages.
 */
#include "platform/thread/CWinThread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/thread/ThreadMessages.h"
#include "platform/thread/ThreadPriority.h"
#include "platform/thread/ThreadState.h"
#include "platform/thread/UIThread.h"

using namespace vexa_thread;

namespace {

int SystemThreadId()
{
    return static_cast<int>(syscall(SYS_gettid));
}

// The null handler ends a table and the null baseMap ends the chain of maps; the loops over the
// maps rely on both.
const THREAD_MESSAGE_ENTRY g_NoEntries[] = {{0, nullptr}};
const THREAD_MESSAGE_MAP g_BaseMap = {nullptr, g_NoEntries};

std::atomic<unsigned> g_RefusedStarts{0};

} // namespace

unsigned RefusedThreadStarts()
{
    return g_RefusedStarts.load();
}

void CountRefusedThreadStart()
{
    g_RefusedStarts.fetch_add(1);
}

// The end event is manual reset: it stays set once the thread has ended, so every later wait for
// it succeeds too.
CWinThread::CWinThread() : m_nThreadID(NewThreadId()), m_hThread(std::make_shared<CEvent>(true, false))
{
    Register(m_nThreadID, &m_Queue, this);
}

CWinThread::~CWinThread()
{
    // ThreadMain clears m_Registered after doing this work itself, so this covers objects whose
    // thread never ran, such as attached ones.
    if (m_Registered) {
        Unregister(m_nThreadID);
        m_Queue.Close();
    }
    ThreadState& state = vexa_thread::Current();
    // Destroyed while still attached to the calling thread: the thread goes back to its own queue
    // and id, or its state would point into freed memory.
    if (state.thread == this) {
        state.thread = nullptr;
        state.queue = state.own.get();
        state.id = state.ownId;
    }
    delete m_Handled.load();
}

const THREAD_MESSAGE_MAP* CWinThread::GetThisMessageMap()
{
    return &g_BaseMap;
}

const THREAD_MESSAGE_MAP* CWinThread::GetMessageMap() const
{
    return &g_BaseMap;
}

bool CWinThread::CreateThread()
{
    if (m_Started.exchange(true))
        return false;
    try {
        // The thread is detached and may delete an auto-delete object at any moment, so no member
        // is touched after a successful start.
        std::thread(&CWinThread::ThreadMain, this).detach();
    } catch (const std::system_error&) {
        // Cleared so that CreateThread can be tried again after the system refused a thread.
        m_Started = false;
        CountRefusedThreadStart();
        return false;
    }
    return true;
}

void CWinThread::ThreadMain(CWinThread* thread)
{
    // Own copies of the event and the id: the event must outlive the object, which may be deleted
    // below before the event is set.
    std::shared_ptr<CEvent> ended = thread->m_hThread;
    DWORD id = thread->m_nThreadID;
    ThreadState& state = vexa_thread::Current();
    state.id = id;
    state.thread = thread;
    state.queue = &thread->m_Queue;
    // Set before the name and priority are applied, since both do nothing while m_Tid is 0. Values
    // given before the start are therefore applied here.
    thread->m_Tid = SystemThreadId();
    thread->ApplyName();
    thread->ApplyPriority();

    if (thread->InitInstance())
        thread->m_ExitCode = thread->Run();
    // From here on the id is gone: posts fail and what is queued is dropped.
    Unregister(id);
    TimersOfThreadEnded(id);
    thread->m_Queue.Close();
    thread->m_Registered = false;
    // Runs even when InitInstance failed, and its result replaces the exit code that Run returned.
    thread->m_ExitCode = thread->ExitInstance();
    // From now on SetThreadName and SetThreadPriority only store their values and no longer
    // address a system id that the kernel may give to another thread.
    thread->m_Tid = 0;
    state.thread = nullptr;
    state.queue = nullptr;
    if (thread->m_bAutoDelete)
        delete thread;
    // Comes last because a waiter may destroy an object without auto delete as soon as the event
    // is set.
    ended->SetEvent();
}

int CWinThread::Run()
{
    MSG msg;
    // AfxEndThread called in a handler stops the loop here after that handler returns, with
    // messages possibly still queued; ThreadMain's Close drops them.
    while (!m_EndRequested) {
        ThreadPayload payload;  // freed at the end of the turn unless the handler took it
        if (!m_Queue.Get(&msg, INFINITE, &payload))
            break;
        if (msg.message == WM_QUIT) {
            m_ExitCode = static_cast<int>(msg.wParam);
            break;
        }
        HandlingPayload handling(&payload);
        DispatchThreadMessage(msg);
    }
    return m_ExitCode;
}

bool CWinThread::DispatchThreadMessage(const MSG& msg)
{
    CScopedOrigin origin(msg.origin);
    CScopedMessageTime time(msg.time);
    if (msg.message == WM_TIMER && DispatchTimer(msg))
        return true;
    if (DispatchThreadCall(msg))
        return true;
    // Walks from the most derived map to its bases and stops at the first match, so a derived
    // entry hides a base entry for the same message. A timer message that DispatchTimer declines
    // can still be handled here.
    for (const THREAD_MESSAGE_MAP* map = GetMessageMap(); map; map = map->baseMap ? map->baseMap() : nullptr) {
        for (const THREAD_MESSAGE_ENTRY* entry = map->entries; entry->handler; ++entry) {
            if (entry->message == msg.message) {
                (this->*entry->handler)(msg.wParam, msg.lParam);
                return true;
            }
        }
    }
    return false;
}

// Builds the sorted list on first use without a lock. Threads may build it at the same time, but
// only one list is published; the destructor frees that one, and a losing thread frees its own.
const std::vector<UINT>& CWinThread::HandledMessages() const
{
    if (const std::vector<UINT>* handled = m_Handled.load(std::memory_order_acquire))
        return *handled;
    auto built = std::make_unique<std::vector<UINT>>();
    for (const THREAD_MESSAGE_MAP* map = GetMessageMap(); map; map = map->baseMap ? map->baseMap() : nullptr)
        for (const THREAD_MESSAGE_ENTRY* entry = map->entries; entry->handler; ++entry)
            built->push_back(entry->message);
    std::sort(built->begin(), built->end());
    const std::vector<UINT>* expected = nullptr;
    if (m_Handled.compare_exchange_strong(expected, built.get(), std::memory_order_acq_rel))
        return *built.release();
    return *expected;  // another thread's list came first
}

bool CWinThread::HandlesMessage(UINT message) const
{
    // These are dealt with outside the message maps, so the list built from the maps would not
    // show them.
    if (message == WM_QUIT || message == WM_TIMER || message == WM_THREAD_CALL)
        return true;
    const std::vector<UINT>& handled = HandledMessages();
    return std::binary_search(handled.begin(), handled.end(), message);
}

bool CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostThreadMessage(m_nThreadID, message, wParam, lParam);
}

bool CWinThread::SetThreadPriority(int priority)
{
    m_Priority = priority;
    ApplyPriority();
    return true;
}

void CWinThread::ApplyPriority()
{
    int tid = m_Tid.load();
    if (tid)
        ThreadApplyPriority(tid, m_Priority.load());
}

void CWinThread::SetThreadName(const char* name)
{
    {
        std::lock_guard<std::mutex> lock(m_NameLock);
        m_Name = name ? name : "";
    }
    ApplyName();
}

std::string CWinThread::GetThreadName() const
{
    std::lock_guard<std::mutex> lock(m_NameLock);
    return m_Name;
}

void CWinThread::ApplyName()
{
    // Linux allows 16 bytes for a thread name including the ending zero, and pthread_setname_np
    // refuses longer ones. A name of 17 characters keeps its first 15.
    std::string name = GetThreadName().substr(0, 15);
    if (name.empty())
        return;
    int tid = m_Tid.load();
    if (!tid)
        return;
    if (tid == SystemThreadId()) {
        pthread_setname_np(pthread_self(), name.c_str());
        return;
    }
    // Another thread is named through its system id, as no pthread handle is kept. If the file
    // cannot be opened, the old system name stays.
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/self/task/%d/comm", tid);
    if (FILE* f = std::fopen(path, "w")) {
        std::fputs(name.c_str(), f);
        std::fclose(f);
    }
}

void CWinThread::AttachToCurrentThread()
{
    ThreadState& state = vexa_thread::Current();
    // Saved only when no object is attached yet. Attaching A and then B keeps the thread's
    // original id in ownId rather than overwriting it with A's.
    if (!state.thread)
        state.ownId = state.id;
    state.thread = this;
    state.queue = &m_Queue;
    state.id = m_nThreadID;
    m_Tid = SystemThreadId();
    ApplyName();
}

void CWinThread::DetachFromCurrentThread()
{
    ThreadState& state = vexa_thread::Current();
    // Does nothing if another object has been attached since, so that one stays in place.
    if (state.thread != this)
        return;
    state.thread = nullptr;
    state.queue = state.own.get();
    state.id = state.ownId;  // the thread's own id again, under which its own queue is found
    m_Tid = 0;
}

int CWinThread::PumpMessages(int limit)
{
    int count = 0;
    MSG msg;
    for (;;) {
        // Pending calls run before each message and do not count towards limit: with 0 only calls
        // run, and a negative limit pumps until the queue is empty.
        RunPendingCalls(&m_Queue);
        if (limit >= 0 && count >= limit)
            break;
        ThreadPayload payload;
        // Peek reports a quit requested through Quit without clearing it, so a later Get or Peek
        // still sees it.
        if (!m_Queue.Peek(&msg, true, &payload) || msg.message == WM_QUIT)
            break;
        HandlingPayload handling(&payload);
        DispatchThreadMessage(msg);
        ++count;
    }
    return count;
}

CWinThread* CWinThread::Current()
{
    return vexa_thread::Current().thread;
}

void AfxEndThread(int exitCode)
{
    // On a thread without a thread object this has no effect. Otherwise it only records the
    // request; the calling handler continues to its end.
    if (CWinThread* thread = CWinThread::Current()) {
        thread->m_ExitCode = exitCode;
        thread->m_EndRequested = true;
    }
}
