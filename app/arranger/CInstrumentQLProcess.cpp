// CInstrumentQL: start and stop of the processing thread.
#include "app/arranger/CInstrumentQL.h"

#include <atomic>
#include <memory>

#include "app/arranger/CProcessZorvanQL.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Log.h"
#include "platform/thread/CEvent.h"
#include "platform/thread/ThreadMessages.h"

namespace {

std::atomic<DWORD> g_ProcessStopBound{5000};

constexpr WPARAM kControlPriority = 21;

} // namespace

DWORD CInstrumentQL::SetProcessStopBound(DWORD milliseconds)
{
    return g_ProcessStopBound.exchange(milliseconds);
}

CProcessZorvanQL* CInstrumentQL::GetProcessingThread() const
{
    return static_cast<CProcessZorvanQL*>(GetProcessThread());
}

void CInstrumentQL::StartProcessThread(CInstrumentApplication* app)
{
    if (!app)
        return;
    CWorkspaceSettings* settings = app->GetWorkspaceSettings();
    const bool enabled = settings && settings->IsInstrumentEnabled(m_TypeId);
    const int priority = enabled ? THREAD_PRIORITY_TIME_CRITICAL : THREAD_PRIORITY_LOWEST;
    if (CWinThread* running = GetProcessThread()) {
        PostThreadMessage(running->m_nThreadID, TM_PROC_CONTROL, kControlPriority, priority);
        return;
    }
    if (!enabled)
        return;
    // The thread finds its arranger by the id it is made with; it reports ready once it runs.
    CProcessZorvanQL* thread = CWorkerThread::Start<CProcessZorvanQL>(0, priority, CWorkerThread::kReadyBound, app,
                                                                      static_cast<int>(m_TypeId));
    if (!thread) {
        LogWrite(LogCategory::Thread, "The processing thread of %s %s could not be started", m_MakerName.GetString(),
                 m_ModelName.GetString());
        return;
    }
    SetProcessThread(thread);
    NameProcessThread();
}

void CInstrumentQL::StopProcessThread()
{
    CWinThread* thread = GetProcessThread();
    if (!thread)
        return;
    // The thread clears the pointer itself and ends; the caller then frees what it read. The wait
    // keeps serving the boxes the thread may be waiting for (a pumping wait on the UI thread).
    const std::shared_ptr<CEvent> ended = thread->m_hThread;
    const DWORD id = thread->m_nThreadID;
    if (PostThreadMessage(id, TM_PROC_TERMINATE, 0, m_TypeId)) {
        const DWORD bound = g_ProcessStopBound.load();
        if (WaitForSingleObject(ended.get(), bound) != WAIT_OBJECT_0)
            LogWrite(LogCategory::Thread, "The processing thread of %s did not end within %u ms",
                     m_ModelName.GetString(), static_cast<unsigned>(bound));
    }
    ReleaseProcessThread(thread);
}
