#include "platform/thread/CMessageQueue.h"

#include "platform/base/Clock.h"
#include "platform/thread/ThreadMessages.h"

#include <chrono>

namespace {
constexpr size_t kBlock = 256;  // nodes per pool block
constexpr int kSpinMicroseconds = 20;
constexpr int kLockTries = 100;

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}
}

CMessageQueue::CMessageQueue() = default;

CMessageQueue::~CMessageQueue()
{
    Close();
}

CMessageQueue::Node* CMessageQueue::NewNode()
{
    if (!m_Free) {
        m_Blocks.push_back(std::make_unique<Node[]>(kBlock));
        Node* block = m_Blocks.back().get();
        for (size_t i = 0; i < kBlock; ++i) {
            block[i].next = m_Free;
            m_Free = &block[i];
        }
        m_BlockNodes += kBlock;
    }
    Node* node = m_Free;
    m_Free = node->next;
    return node;
}

bool CMessageQueue::Append(UINT message, WPARAM wParam, LPARAM lParam, ThreadPayload* payload, DWORD now,
                           bool wakeOwner)
{
    WakeFunction wake = nullptr;
    void* context = nullptr;
    bool notify = false;
    const std::optional<std::uint32_t> origin = CurrentOrigin();  // the poster's
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Closed)
            return false;
        Node* node = NewNode();
        node->msg = MSG{message, wParam, lParam, now, origin};
        if (payload)
            node->payload = std::move(*payload);
        node->next = nullptr;
        if (m_Tail)
            m_Tail->next = node;
        else
            m_Head = node;
        m_Tail = node;
        bool wasIdle = m_Count.fetch_add(1, std::memory_order_relaxed) == 0 && !m_CallHead;
        // While the place is lent the owner takes nothing: EndLend wakes it.
        notify = wakeOwner && m_Waiting && !m_Lent;
        if (wasIdle) {
            wake = m_Wake;
            context = m_WakeContext;
        }
    }
    // Woken after the lock is released: an owner woken while the poster still holds it (a thread
    // of higher priority on the poster's processor) would at once wait for the lock again.
    if (notify)
        m_Cond.notify_one();
    if (wake)
        wake(context);
    return true;
}

bool CMessageQueue::Post(UINT message, WPARAM wParam, LPARAM lParam, bool wakeOwner)
{
    return Append(message, wParam, lParam, nullptr, timeGetTime(), wakeOwner);
}

bool CMessageQueue::PostAt(UINT message, WPARAM wParam, LPARAM lParam, DWORD time, bool wakeOwner)
{
    return Append(message, wParam, lParam, nullptr, time, wakeOwner);
}

bool CMessageQueue::Post(UINT message, WPARAM wParam, ThreadPayload& payload, bool wakeOwner)
{
    return Append(message, wParam, reinterpret_cast<LPARAM>(payload.Get()), &payload, timeGetTime(), wakeOwner);
}

void CMessageQueue::TakeHead(MSG* msg, ThreadPayload* payload)
{
    Node* node = m_Head;
    m_Head = node->next;
    if (!m_Head)
        m_Tail = nullptr;
    if (msg)
        *msg = node->msg;
    *payload = std::move(node->payload);
    node->next = m_Free;
    m_Free = node;
    m_Count.fetch_sub(1, std::memory_order_relaxed);
}

bool CMessageQueue::Get(MSG* msg, DWORD timeout, ThreadPayload* payload)
{
    // The owner's previous message is done: until Get returns its place may be lent.
    m_OwnerIdle.store(true, std::memory_order_release);
    // A short spin before sleeping: a message that follows within microseconds is taken without
    // the cost of waking the thread. It is a spin of real time, whatever clock is installed.
    if (m_Count.load(std::memory_order_relaxed) == 0 && timeout != 0) {
        auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kSpinMicroseconds);
        while (m_Count.load(std::memory_order_relaxed) == 0 && std::chrono::steady_clock::now() < until) {
        }
    }
    ThreadPayload dropped;  // freed after the lock is released
    ThreadPayload* into = payload ? payload : &dropped;
    std::unique_lock<std::mutex> lock(m_Lock, std::defer_lock);
    // A message seen while spinning was counted under the lock its poster still holds: the lock
    // is tried a few times before the thread sleeps on it and its poster has to wake it.
    if (m_Count.load(std::memory_order_relaxed) != 0)
        for (int tries = 0; tries < kLockTries && !lock.try_lock(); ++tries)
            CpuRelax();
    if (!lock.owns_lock())
        lock.lock();
    auto leave = [this](bool result) {
        m_OwnerIdle.store(false, std::memory_order_relaxed);
        return result;
    };
    ClockTime deadline = timeout == INFINITE ? ClockTime::max() : ClockDeadline(timeout);
    for (;;) {
        if (!m_Lent) {
            if (m_Closed)
                return leave(false);
            if (m_Head) {
                TakeHead(msg, into);
                return leave(true);
            }
            if (m_Quit) {
                if (msg)
                    *msg = MSG{WM_QUIT, static_cast<WPARAM>(m_ExitCode), 0, timeGetTime(), std::nullopt};
                return leave(true);
            }
        }
        ++m_Waiting;
        if (timeout == INFINITE) {
            m_Cond.wait(lock);
            --m_Waiting;
        } else {
            bool woken =
                ClockWaitUntil(lock, m_Cond, deadline, [this] { return !m_Lent && (m_Closed || m_Head || m_Quit); });
            if (!woken) {
                // A lent place comes back before the owner goes on.
                ++m_AwaitingReturn;
                m_Cond.wait(lock, [this] { return !m_Lent; });
                --m_AwaitingReturn;
                --m_Waiting;
                return leave(false);
            }
            --m_Waiting;
        }
    }
}

bool CMessageQueue::Lend()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Lent || m_Closed || m_Quit || m_Head || m_CallHead || !m_OwnerIdle.load(std::memory_order_acquire))
        return false;
    m_Lent = true;
    return true;
}

void CMessageQueue::EndLend(bool (*unhandled)(const MSG& msg, void* context), void* context)
{
    ThreadPayload none;
    std::lock_guard<std::mutex> lock(m_Lock);
    // Only messages without a payload: a payload is freed where its handler would have run.
    while (unhandled && m_Head && !m_Head->payload && unhandled(m_Head->msg, context))
        TakeHead(nullptr, &none);
    m_Lent = false;
    // The owner is woken only when it has something to do or waits for its place.
    if (m_Waiting && (m_Head || m_Quit || m_Closed || m_AwaitingReturn))
        m_Cond.notify_all();
}

bool CMessageQueue::Peek(MSG* msg, bool remove, ThreadPayload* payload)
{
    ThreadPayload dropped;
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Closed)
        return false;
    if (!m_Head) {
        if (!m_Quit)
            return false;
        if (msg)
            *msg = MSG{WM_QUIT, static_cast<WPARAM>(m_ExitCode), 0, timeGetTime(), std::nullopt};
        return true;
    }
    if (remove)
        TakeHead(msg, payload ? payload : &dropped);
    else if (msg)
        *msg = m_Head->msg;
    return true;
}

void CMessageQueue::Quit(int exitCode)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Quit = true;
    m_ExitCode = exitCode;
    m_Cond.notify_all();
}

void CMessageQueue::Close()
{
    std::vector<ThreadPayload> dropped;  // freed after the lock is released: a payload's destructor may post
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Closed = true;
    while (m_Head) {
        Node* node = m_Head;
        m_Head = node->next;
        if (node->payload)
            dropped.push_back(std::move(node->payload));
        node->next = m_Free;
        m_Free = node;
    }
    m_Tail = nullptr;
    m_Count.store(0, std::memory_order_relaxed);
    while (m_CallHead) {
        CallRequest* request = m_CallHead;
        m_CallHead = request->next;
        request->started = true;
        request->finished = true;
        request->result = 0;
    }
    m_CallTail = nullptr;
    m_Cond.notify_all();
    m_CallDone.notify_all();
}

bool CMessageQueue::IsClosed() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Closed;
}

size_t CMessageQueue::PoolSize() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_BlockNodes;
}

void CMessageQueue::SetWakeCallback(WakeFunction wake, void* context)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Wake = wake;
    m_WakeContext = context;
}

bool CMessageQueue::Submit(CallRequest* request)
{
    WakeFunction wake = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Closed)
            return false;
        request->next = nullptr;
        request->started = false;
        request->finished = false;
        if (m_CallTail)
            m_CallTail->next = request;
        else
            m_CallHead = request;
        m_CallTail = request;
        if (!m_Head && m_CallHead == request) {
            wake = m_Wake;
            context = m_WakeContext;
        }
        m_Cond.notify_all();
    }
    if (wake)
        wake(context);
    return true;
}

CMessageQueue::CallRequest* CMessageQueue::TakeCall()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    CallRequest* request = m_CallHead;
    if (!request)
        return nullptr;
    m_CallHead = request->next;
    if (!m_CallHead)
        m_CallTail = nullptr;
    request->next = nullptr;
    request->started = true;
    return request;
}

void CMessageQueue::Finish(CallRequest* request, int result)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    request->result = result;
    request->finished = true;
    m_CallDone.notify_all();
}

bool CMessageQueue::Cancel(CallRequest* request)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (request->started)
        return false;
    CallRequest* previous = nullptr;
    for (CallRequest* r = m_CallHead; r; previous = r, r = r->next) {
        if (r != request)
            continue;
        if (previous)
            previous->next = r->next;
        else
            m_CallHead = r->next;
        if (m_CallTail == r)
            m_CallTail = previous;
        return true;
    }
    return false;
}

bool CMessageQueue::WaitFinished(CallRequest* request, ClockTime deadline)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    return ClockWaitUntil(lock, m_CallDone, deadline, [request] { return request->finished; });
}

bool CMessageQueue::WaitActivity(const std::function<bool()>& ready, ClockTime deadline)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    ++m_Waiting;
    ClockWaitUntil(lock, m_Cond, deadline, [&] { return m_CallHead || m_Closed || ready(); });
    --m_Waiting;
    return m_CallHead || ready();
}

void CMessageQueue::Notify()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Cond.notify_all();
}

void CMessageQueue::WakeForPosts()
{
    // The lock orders this after an owner that is about to wait.
    { std::lock_guard<std::mutex> lock(m_Lock); }
    m_Cond.notify_all();
}
