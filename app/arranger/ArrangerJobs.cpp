/*
 * Runs closures in turn on one worker thread that the first Run starts. Run counts a job in
 * m_Pending before posting it, and Finished counts it off on the worker; m_Idle is signalled when
 * the count returns to zero, which is what WaitIdle blocks on. Stop clears the worker and the
 * stopping flag, so a later Run can start a new one.
 */
#include "app/arranger/ArrangerJobs.h"

#include "platform/base/Log.h"
#include "platform/thread/CWorkerThread.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/ThreadPayload.h"

CArrangerJobs::~CArrangerJobs()
{
    Stop();
}

bool CArrangerJobs::Run(std::function<void()> job, const char* name)
{
    if (!job || m_Stopping.load())
        return false;
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Worker) {
        m_Worker = CWorkerThread::Start<CWorkerThread>(0, THREAD_PRIORITY_BELOW_NORMAL);
        if (!m_Worker) {
            LogWrite(LogCategory::Thread, "The send \"%s\" cannot run: no worker thread", name ? name : "");
            return false;
        }
        m_ThreadId.store(m_Worker->m_nThreadID);
    }
    // Counted before the post, since the worker may finish the job before this thread continues.
    if (m_Pending.fetch_add(1) == 0)
        m_Idle.ResetEvent();
    CString title(name ? name : "");
    // The closure owns a copy of the name, as the caller's pointer may be gone when the job runs.
    auto call = [this, job = std::move(job), title]() {
        // A job reached during Stop is skipped but still counted off.
        if (!m_Stopping.load()) {
            LogWrite(LogCategory::Thread, "Job \"%s\" started", title.GetString());
            job();
        }
        Finished(title);
    };
    if (!PostThreadCall(m_ThreadId.load(), std::move(call))) {
        if (m_Pending.fetch_sub(1) == 1)
            m_Idle.SetEvent();
        LogWrite(LogCategory::Thread, "The send \"%s\" could not be handed to the worker", title.GetString());
        return false;
    }
    return true;
}

void CArrangerJobs::Finished(const CString& name)
{
    LogWrite(LogCategory::Thread, "Job \"%s\" done", name.GetString());
    // fetch_sub returns the old count: with two jobs pending, the first gets 2 and the second 1,
    // which signals idle.
    if (m_Pending.fetch_sub(1) == 1)
        m_Idle.SetEvent();
}

bool CArrangerJobs::WaitIdle(DWORD milliseconds)
{
    if (!IsBusy())
        return true;
    if (IsJobThread())
        return false;  // a job never waits for itself
    if (WaitForSingleObject(&m_Idle, milliseconds) == WAIT_OBJECT_0)
        return true;
    LogWrite(LogCategory::Thread, "Arranger sends still running after %u ms", milliseconds);
    return false;
}

bool CArrangerJobs::IsJobThread() const
{
    DWORD id = m_ThreadId.load();
    return id != 0 && GetCurrentThreadId() == id;
}

void CArrangerJobs::Stop()
{
    CWorkerThread* worker = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        worker = m_Worker;
        m_Worker = nullptr;
    }
    if (!worker)
        return;
    // Set before the worker is ended, so that queued jobs skip their work and a running one can
    // poll IsStopping.
    m_Stopping.store(true);
    CWorkerThread::Stop(worker, kStopBound);
    m_ThreadId.store(0);
    // Jobs that never ran are gone with the worker's queue.
    m_Pending.store(0);
    m_Idle.SetEvent();
    m_Stopping.store(false);
}
