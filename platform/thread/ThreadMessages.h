// Thread ids and thread messages: posting by id, the calling thread's queue, its message loop.
#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>

#include "platform/thread/CMessageQueue.h"
#include "platform/thread/ThreadTypes.h"

class CWinThread;

// The calling thread's id. Every thread gets one (threads not made by CWinThread on first use);
// ids are 32-bit and never reused.
DWORD GetCurrentThreadId();

// Posts to the queue of the thread with that id; false when no such thread (never was, or ended).
bool PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// The same with the time the message carries (MSG::time, timeGetTime) given: when what it reports
// happened, rather than when it was posted.
bool PostThreadMessageAt(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam, DWORD time);

// The calling thread's queue, made on first use for a thread not made by CWinThread.
CMessageQueue* CurrentThreadQueue();

// The calling thread's next message, waiting for it. 1: a message; 0: WM_QUIT; -1: the queue is
// closed. A payload the message carries waits for DispatchMessage (TakeThreadPayload in the
// handler); it is freed after the dispatch, or by the next GetMessage or PeekMessage.
int GetMessage(MSG* msg);
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;
bool PeekMessage(MSG* msg, UINT remove);
// Asks the calling thread's loop to end: GetMessage gives WM_QUIT once the queue is empty.
void PostQuitMessage(int exitCode);
// Runs a message on the calling thread: through its thread object's table, a timer's procedure or a
// posted call.
bool DispatchMessage(const MSG* msg);

// While it lives, the messages the calling thread posts wake their threads only at its end: a
// thread that posts several messages at once (the due events of a played song's tick) has them all
// queued before a thread that takes them runs, maybe on its processor.
class CPostBatch {
public:
    CPostBatch();
    ~CPostBatch();
    CPostBatch(const CPostBatch&) = delete;
    CPostBatch& operator=(const CPostBatch&) = delete;
};

// Runs work(thread, context) on the calling thread in the place of the thread threadId while that
// thread idles: it waits for a message and none is queued. Until work returns the thread takes no
// message, so work may do what the thread's own handlers do, and what is posted meanwhile comes
// after it. False, without running work, when the thread is busy, has messages waiting, has no
// thread object or does not exist; otherwise what work returns.
bool RunInPlaceOfIdleThread(DWORD threadId, bool (*work)(CWinThread* thread, void* context), void* context);
template <class Work>
bool RunInPlaceOfIdleThread(DWORD threadId, Work&& work)
{
    using Function = std::remove_reference_t<Work>;
    return RunInPlaceOfIdleThread(
        threadId, [](CWinThread* thread, void* context) { return (*static_cast<Function*>(context))(thread); },
        static_cast<void*>(&work));
}

// The origin of what the calling thread handles now: the JACK frame at which the received MIDI
// event that led to it was due. A thread message carries its poster's origin; its handler runs
// with it, so a message posted or a MIDI event sent on the way is timed from the event received.
std::optional<std::uint32_t> CurrentOrigin();
// Makes origin the calling thread's while it lives: a thread that hands on what it received.
class CScopedOrigin {
public:
    explicit CScopedOrigin(std::optional<std::uint32_t> origin);
    ~CScopedOrigin();
    CScopedOrigin(const CScopedOrigin&) = delete;
    CScopedOrigin& operator=(const CScopedOrigin&) = delete;

private:
    std::optional<std::uint32_t> m_Previous;
};

// The time the message the calling thread handles now carries (MSG::time, timeGetTime): when what
// it tells of happened, for a received MIDI message when it came in; now outside a handler.
DWORD CurrentMessageTime();
// Makes time the calling thread's message time while it lives (the dispatch of a message).
class CScopedMessageTime {
public:
    explicit CScopedMessageTime(DWORD time);
    ~CScopedMessageTime();
    CScopedMessageTime(const CScopedMessageTime&) = delete;
    CScopedMessageTime& operator=(const CScopedMessageTime&) = delete;

private:
    std::optional<DWORD> m_Previous;
};

// Whether a thread with that id exists now.
bool ThreadExists(DWORD threadId);
