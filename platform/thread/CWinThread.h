// The thread class of VEXA: a thread object with its own message queue, a message loop and a
// message table per class that binds thread messages to handlers.
//
// The queue exists from the object's construction and the thread id is valid from then on, so
// nothing posted before the thread runs is lost. The id is never reused; once the loop has ended,
// posting to it fails. On the new thread InitInstance runs first; when it returns true the message
// loop runs until WM_QUIT or AfxEndThread; ExitInstance runs last, then an auto-delete object
// deletes itself and m_hThread is set.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/thread/CEvent.h"
#include "platform/thread/CMessageQueue.h"
#include "platform/thread/ThreadPayload.h"
#include "platform/thread/ThreadTypes.h"

class CWinThread;

using THREAD_MESSAGE_HANDLER = void (CWinThread::*)(WPARAM, LPARAM);

struct THREAD_MESSAGE_ENTRY {
    UINT message;
    THREAD_MESSAGE_HANDLER handler;  // null ends the table
};

struct THREAD_MESSAGE_MAP {
    const THREAD_MESSAGE_MAP* (*baseMap)();  // the base class's table, null for CWinThread
    const THREAD_MESSAGE_ENTRY* entries;
};

// In the class: DECLARE_THREAD_MESSAGE_MAP(). In its source:
//   BEGIN_THREAD_MESSAGE_MAP(CInputMIDI, CWinThread)
//       ON_THREAD_MESSAGE(TM_IN_INIT, OnInit)
//   END_THREAD_MESSAGE_MAP()
// Handlers are void OnX(WPARAM, LPARAM). A class's own entries come before its base's.
#define DECLARE_THREAD_MESSAGE_MAP()                                \
protected:                                                          \
    static const THREAD_MESSAGE_MAP* GetThisMessageMap();           \
    const THREAD_MESSAGE_MAP* GetMessageMap() const override;       \
                                                                    \
private:

#define BEGIN_THREAD_MESSAGE_MAP(theClass, baseClass)                                        \
    const THREAD_MESSAGE_MAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const THREAD_MESSAGE_MAP* theClass::GetThisMessageMap()                                  \
    {                                                                                        \
        using ThisClass = theClass;                                                          \
        using TheBaseClass = baseClass;                                                      \
        static_assert(sizeof(ThisClass) > 0 && sizeof(TheBaseClass) > 0);                    \
        static const THREAD_MESSAGE_ENTRY entries[] = {

#define ON_THREAD_MESSAGE(message, memberFunction) \
    {static_cast<UINT>(message), static_cast<THREAD_MESSAGE_HANDLER>(&ThisClass::memberFunction)},

#define END_THREAD_MESSAGE_MAP()                                                         \
    {0, nullptr}};                                                                       \
        static const THREAD_MESSAGE_MAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
        return &map;                                                                     \
    }

// How many times in this process the system refused to start a thread (no thread left to the user,
// or no memory for its stack): CWinThread::CreateThread and the other starts of this layer count.
unsigned RefusedThreadStarts();
void CountRefusedThreadStart();

class CWinThread {
public:
    CWinThread();
    virtual ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    // Starts the thread. False when the system cannot start one (the object stays usable); the
    // refusal is counted (RefusedThreadStarts).
    bool CreateThread();

    virtual bool InitInstance() { return true; }
    // The message loop; returns the exit code.
    virtual int Run();
    // Runs last on the thread; its result is the thread's exit code.
    virtual int ExitInstance() { return m_ExitCode; }

    // Runs the handler of the message from this class's table (or its bases'); false when none.
    // WM_TIMER of a thread timer calls the timer's procedure, WM_THREAD_CALL runs the posted call.
    bool DispatchThreadMessage(const MSG& msg);
    // Whether DispatchThreadMessage does anything with a message of this kind (WM_QUIT ends the
    // loop; timers and posted calls are handled). The table's ids are gathered once per object.
    bool HandlesMessage(UINT message) const;
    // Runs a message on the calling thread in this thread's place while it idles (see
    // RunInPlaceOfIdleThread), where its handler may run there; false when it did not run (the
    // caller posts it). The base runs none.
    virtual bool DispatchInPlace(const MSG&) { return false; }

    bool PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // See PostThreadPayload (ThreadPayload.h).
    template <class T>
    bool PostThreadPayload(UINT message, WPARAM wParam, std::unique_ptr<T> payload)
    {
        return ::PostThreadPayload(m_nThreadID, message, wParam, std::move(payload));
    }

    // Recorded as set and applied as far as the system allows; never fails.
    bool SetThreadPriority(int priority);
    int GetThreadPriority() const { return m_Priority.load(); }
    // The name shown by the system, cut to the 15 characters Linux keeps.
    void SetThreadName(const char* name);
    std::string GetThreadName() const;

    // Binds the object to the calling thread (a thread not made by CreateThread, such as the main
    // thread): messages posted to m_nThreadID reach this object's queue, and PumpMessages runs them.
    void AttachToCurrentThread();
    void DetachFromCurrentThread();
    // Runs the calls waiting for this thread and the queued messages, at most limit messages
    // (-1: all); returns the number of messages run. Only on the attached thread.
    int PumpMessages(int limit = -1);

    CMessageQueue& Queue() { return m_Queue; }
    static CWinThread* Current();

    const DWORD m_nThreadID;
    bool m_bAutoDelete = true;
    // Set when the thread has ended (after ExitInstance and the auto delete).
    const std::shared_ptr<CEvent> m_hThread;

protected:
    static const THREAD_MESSAGE_MAP* GetThisMessageMap();
    virtual const THREAD_MESSAGE_MAP* GetMessageMap() const;

private:
    friend void AfxEndThread(int exitCode);
    static void ThreadMain(CWinThread* thread);
    void ApplyPriority();
    void ApplyName();
    // The ids of the class's table and its bases', sorted; built on first use.
    const std::vector<UINT>& HandledMessages() const;

    CMessageQueue m_Queue;
    mutable std::atomic<const std::vector<UINT>*> m_Handled{nullptr};
    std::atomic<int> m_Priority{THREAD_PRIORITY_NORMAL};
    std::atomic<int> m_Tid{0};  // the system's id while the thread runs
    std::string m_Name;  // whole; the system keeps its first 15 characters
    mutable std::mutex m_NameLock;
    int m_ExitCode = 0;
    bool m_EndRequested = false;
    bool m_Registered = true;
    std::atomic<bool> m_Started{false};
};

// Creates a thread object of class T, sets its priority and starts it; null when it cannot start.
template <class T, class... Args>
T* AfxBeginThread(int priority = THREAD_PRIORITY_NORMAL, Args&&... args)
{
    T* thread = new T(std::forward<Args>(args)...);
    thread->SetThreadPriority(priority);
    if (!thread->CreateThread()) {
        delete thread;
        return nullptr;
    }
    return thread;
}

// Ends the calling thread's message loop after the current handler; what is still queued is
// dropped and later posts fail.
void AfxEndThread(int exitCode);
