// The pattern for the threads to come: message map, InitInstance, ready event, bounded shutdown.
//
// A worker thread. Its owner starts it with CWorkerThread::Start, which creates the thread, posts
// TM_WORKER_INIT and waits a bounded time for the thread to report ready (it sets its ready flag
// before the event; the owner reads the flag after the wait). Work arrives as messages through the
// message map: plain ones, or ones with an owned payload that the handler takes. Windows are
// updated with UIThreadPost, never by calling into them. The owner ends the thread with
// CWorkerThread::Stop, which posts TM_WORKER_TERMINATE and waits a bounded time for the end; the
// thread object deletes itself when it ends. Derived classes add their own entries to the message
// map (an entry of theirs overrides the base's for the same message) and their own set-up.
//
// This worker answers echo requests to the thread named by TM_WORKER_INIT; tests and benchmarks of
// the message road use it.
#pragma once

#include <atomic>
#include <memory>
#include <utility>

#include "platform/thread/CEvent.h"
#include "platform/thread/CWinThread.h"

// wParam 0; lParam: the id of the thread that gets the answers.
constexpr UINT TM_WORKER_INIT = WM_APP + 0x7F00;
// wParam: any value. Answered with TM_WORKER_ECHOED: the same wParam, lParam the worker's id.
constexpr UINT TM_WORKER_ECHO = WM_APP + 0x7F01;
constexpr UINT TM_WORKER_ECHOED = WM_APP + 0x7F02;
// An owned CString (PostThreadText). Answered with TM_WORKER_TEXTED carrying the same text, owned,
// and the same wParam.
constexpr UINT TM_WORKER_TEXT = WM_APP + 0x7F03;
constexpr UINT TM_WORKER_TEXTED = WM_APP + 0x7F04;
// No parameters: ends the thread.
constexpr UINT TM_WORKER_TERMINATE = WM_APP + 0x7F05;

class CWorkerThread : public CWinThread {
public:
    static constexpr DWORD kReadyBound = 7500;  // ms the owner waits for the ready event
    static constexpr DWORD kStopBound = 5000;   // ms the owner waits for the end

    CWorkerThread();

    // Creates a worker of class T (a CWorkerThread) and starts it as described above. Null when the
    // thread could not start or did not report ready within readyBound (a log line says which; a
    // late one is told to end).
    template <class T = CWorkerThread, class... Args>
    static T* Start(DWORD answerThread, int priority = THREAD_PRIORITY_NORMAL, DWORD readyBound = kReadyBound,
                    Args&&... args)
    {
        T* worker = new T(std::forward<Args>(args)...);
        return Launch(worker, answerThread, priority, readyBound) ? worker : nullptr;
    }
    // Ends the worker and sets *worker to null (the object deletes itself). False, with a log line,
    // when the thread did not end within bound.
    template <class T>
    static bool Stop(T*& worker, DWORD bound = kStopBound)
    {
        CWorkerThread* ending = worker;
        worker = nullptr;
        return Terminate(ending, bound);
    }

    // Whether the thread has reported ready.
    bool IsReady() const { return m_Handshake->ready.load() != 0; }

protected:
    bool InitInstance() override;
    int ExitInstance() override;

    void OnInit(WPARAM wParam, LPARAM lParam);
    void OnEcho(WPARAM wParam, LPARAM lParam);
    void OnText(WPARAM wParam, LPARAM lParam);
    void OnTerminate(WPARAM wParam, LPARAM lParam);

    // The thread that gets the answers (from TM_WORKER_INIT).
    DWORD m_AnswerThread = 0;

private:
    // What the owner and the thread share; it outlives the thread object, which deletes itself.
    struct Handshake {
        CEvent event{true, false};
        std::atomic<int> ready{0};
    };
    static bool Launch(CWorkerThread* worker, DWORD answerThread, int priority, DWORD readyBound);
    static bool Terminate(CWorkerThread* worker, DWORD bound);

    const std::shared_ptr<Handshake> m_Handshake;

    DECLARE_THREAD_MESSAGE_MAP()
};
