#include "platform/thread/CWorkerThread.h"

#include "platform/base/Log.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/ThreadPayload.h"

BEGIN_THREAD_MESSAGE_MAP(CWorkerThread, CWinThread)
    ON_THREAD_MESSAGE(TM_WORKER_INIT, OnInit)
    ON_THREAD_MESSAGE(TM_WORKER_ECHO, OnEcho)
    ON_THREAD_MESSAGE(TM_WORKER_TEXT, OnText)
    ON_THREAD_MESSAGE(TM_WORKER_TERMINATE, OnTerminate)
END_THREAD_MESSAGE_MAP()

CWorkerThread::CWorkerThread() : m_Handshake(std::make_shared<Handshake>())
{
}

bool CWorkerThread::InitInstance()
{
    // What the thread needs before any message: nothing yet for this worker. Binding to the work
    // (ports, instrument) happens with TM_WORKER_INIT, on this thread.
    return true;
}

int CWorkerThread::ExitInstance()
{
    // An owner still waiting for the ready event learns at once that no report will come.
    m_Handshake->event.SetEvent();
    return CWinThread::ExitInstance();
}

void CWorkerThread::OnInit(WPARAM, LPARAM lParam)
{
    m_AnswerThread = static_cast<DWORD>(lParam);
    m_Handshake->ready = 1;  // the flag before the event
    m_Handshake->event.SetEvent();
}

void CWorkerThread::OnEcho(WPARAM wParam, LPARAM)
{
    ::PostThreadMessage(m_AnswerThread, TM_WORKER_ECHOED, wParam, static_cast<LPARAM>(m_nThreadID));
}

void CWorkerThread::OnText(WPARAM wParam, LPARAM lParam)
{
    // The text is this thread's now; it is handed on, not copied.
    if (std::unique_ptr<CString> text = TakeThreadPayload<CString>(lParam))
        ::PostThreadPayload(m_AnswerThread, TM_WORKER_TEXTED, wParam, std::move(text));
}

void CWorkerThread::OnTerminate(WPARAM, LPARAM)
{
    AfxEndThread(0);
}

bool CWorkerThread::Launch(CWorkerThread* worker, DWORD answerThread, int priority, DWORD readyBound)
{
    // Once running the object may delete itself at any time: keep what is needed.
    const DWORD id = worker->m_nThreadID;
    const std::shared_ptr<Handshake> handshake = worker->m_Handshake;
    const std::shared_ptr<CEvent> ended = worker->m_hThread;
    worker->SetThreadPriority(priority);
    if (!worker->CreateThread()) {
        delete worker;
        LogWrite(LogCategory::Thread, "A worker thread could not be started");
        return false;
    }
    ::PostThreadMessage(id, TM_WORKER_INIT, 0, static_cast<LPARAM>(answerThread));
    WaitForSingleObject(&handshake->event, readyBound);
    if (handshake->ready.load())
        return true;
    LogWrite(LogCategory::Thread, "Worker thread %u did not report ready within %u ms", id, readyBound);
    ::PostThreadMessage(id, TM_WORKER_TERMINATE, 0, 0);
    WaitForSingleObject(ended.get(), kStopBound);
    return false;
}

bool CWorkerThread::Terminate(CWorkerThread* worker, DWORD bound)
{
    if (!worker)
        return true;
    const DWORD id = worker->m_nThreadID;
    const std::shared_ptr<CEvent> ended = worker->m_hThread;
    ::PostThreadMessage(id, TM_WORKER_TERMINATE, 0, 0);  // fails quietly when it has ended already
    if (WaitForSingleObject(ended.get(), bound) == WAIT_OBJECT_0)
        return true;
    LogWrite(LogCategory::Thread, "Worker thread %u did not end within %u ms", id, bound);
    return false;
}
