// The message queue of one thread. Nodes come from a pool that grows in blocks and is reused, so a
// post allocates nothing once the pool has held as many messages as the queue ever held at once.
// A message may carry an owned payload, which the queue frees when it drops the message. Besides
// messages it carries synchronous calls (UIThreadCall) that the owner runs when it pumps or waits.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/thread/ThreadPayload.h"
#include "platform/thread/ThreadTypes.h"

class CMessageQueue {
public:
    // A call that waits to run on the queue's thread; lives on the caller's stack.
    struct CallRequest {
        const std::function<int()>* function = nullptr;
        int result = 0;
        bool started = false;
        bool finished = false;
        CallRequest* next = nullptr;
    };

    CMessageQueue();
    ~CMessageQueue();
    CMessageQueue(const CMessageQueue&) = delete;
    CMessageQueue& operator=(const CMessageQueue&) = delete;

    // Appends a message; false when the queue is closed. Without wakeOwner an owner asleep in Get
    // is left asleep until WakeForPosts (or Notify). The owner is woken after the queue's lock is
    // released, so the caller keeps the queue alive until the post returns (the registry does).
    bool Post(UINT message, WPARAM wParam, LPARAM lParam, bool wakeOwner = true);
    // The same with the time the message carries (MSG::time) given instead of now.
    bool PostAt(UINT message, WPARAM wParam, LPARAM lParam, DWORD time, bool wakeOwner = true);
    // Appends a message that carries payload (its lParam is the payload's address). The queue takes
    // the payload only when it returns true; otherwise the caller still holds it.
    bool Post(UINT message, WPARAM wParam, ThreadPayload& payload, bool wakeOwner = true);
    // Takes the oldest message, waiting up to timeout ms of the installed clock (INFINITE: as long as
    // it takes; this is the idle wait of a message loop). After Quit, WM_QUIT comes once the queue is
    // empty. False on time-out or when the queue is closed. The message's payload moves to *payload;
    // without one to receive it, it is freed. While the owner is in Get it idles (see Lend); Get
    // does not return while the queue is lent.
    bool Get(MSG* msg, DWORD timeout = INFINITE, ThreadPayload* payload = nullptr);
    // The oldest message without waiting; removed when remove is set (its payload as with Get).
    bool Peek(MSG* msg, bool remove, ThreadPayload* payload = nullptr);
    // Asks the loop to end: Get returns WM_QUIT (wParam = code) once the queue is empty.
    void Quit(int exitCode);
    // Refuses further posts and drops what is queued, freeing the payloads; waiting calls are answered
    // with 0.
    void Close();
    bool IsClosed() const;
    size_t Count() const { return m_Count.load(std::memory_order_relaxed); }
    // Nodes ever allocated (the pool's size); for tests of the pool.
    size_t PoolSize() const;

    // Called (on the posting thread, without the queue's lock) when a post or a call makes an idle
    // queue non-empty; an event loop installs it to learn that the queue wants draining.
    using WakeFunction = void (*)(void* context);
    void SetWakeCallback(WakeFunction wake, void* context);

    // Lends the idle owner's place to the calling thread: true when the owner waits in Get, nothing
    // is queued and the queue is open; from then until EndLend, Get returns nothing, so the caller
    // may do what the owner's handlers do and what is posted meanwhile comes after it.
    bool Lend();
    // Gives the place back. The messages without payload posted meanwhile that unhandled(message,
    // context) says the owner does nothing with are dropped first, as the owner would drop them,
    // so that they do not keep its place from being lent again.
    void EndLend(bool (*unhandled)(const MSG& msg, void* context) = nullptr, void* context = nullptr);

    // Synchronous calls: Submit queues one (false when closed), TakeCall hands the oldest to the
    // owner, Finish answers it, Cancel withdraws one that has not started (true when withdrawn).
    bool Submit(CallRequest* request);
    CallRequest* TakeCall();
    void Finish(CallRequest* request, int result);
    bool Cancel(CallRequest* request);
    // Waits for a submitted call to finish, up to the deadline (installed clock); true when finished.
    bool WaitFinished(CallRequest* request, ClockTime deadline);

    // Waits until ready() holds (evaluated under the queue's lock), a call is pending, or the
    // deadline (installed clock) passes. True when ready() or a call is pending. Notify wakes such a
    // wait.
    bool WaitActivity(const std::function<bool()>& ready, ClockTime deadline);
    // Wakes under the lock: a waiter that returns may end the queue's thread and the queue with it.
    void Notify();
    // Wakes the owner for what was posted without waking it. The wake follows the lock's release,
    // so the caller keeps the queue alive (as a poster does by holding the registry).
    void WakeForPosts();

private:
    struct Node {
        MSG msg;
        ThreadPayload payload;
        Node* next;
    };
    Node* NewNode();  // under the lock
    bool Append(UINT message, WPARAM wParam, LPARAM lParam, ThreadPayload* payload, DWORD time, bool wakeOwner);
    // Unlinks the head (there is one) into *msg and *payload.
    void TakeHead(MSG* msg, ThreadPayload* payload);

    mutable std::mutex m_Lock;
    std::condition_variable m_Cond;      // the owner waits here
    std::condition_variable m_CallDone;  // callers of synchronous calls wait here
    Node* m_Head = nullptr;
    Node* m_Tail = nullptr;
    Node* m_Free = nullptr;
    std::vector<std::unique_ptr<Node[]>> m_Blocks;
    size_t m_BlockNodes = 0;
    std::atomic<size_t> m_Count{0};
    CallRequest* m_CallHead = nullptr;
    CallRequest* m_CallTail = nullptr;
    int m_Waiting = 0;
    int m_AwaitingReturn = 0;  // owners whose Get timed out while the place was lent
    std::atomic<bool> m_OwnerIdle{false};  // the owner is in Get (cleared under the lock)
    bool m_Lent = false;
    bool m_Closed = false;
    bool m_Quit = false;
    int m_ExitCode = 0;
    WakeFunction m_Wake = nullptr;
    void* m_WakeContext = nullptr;
};
