// CMiruvoApp: the timers of the user-interface thread, the busy display, the timed progress display
// and the message thread.
#include "app/application/CMiruvoApp.h"

#include "app/application/AppWindows.h"
#include "app/instruments/CMessageThread.h"
#include "platform/base/Log.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/ThreadTimers.h"

namespace {

// All four are milliseconds. Each handler kills its own timer first, so these are delays of a
// single shot and not lasting periods.
constexpr UINT kStatusPeriod = 5000;
constexpr UINT kNewsDelay = 4000;
constexpr UINT kDisplayFirst = 100;
constexpr UINT kProgressPeriod = 5000;

// The procedures reach the application through its one pointer; without it they do nothing.
void StatusTimerProc(void*, UINT, UINT_PTR, DWORD)
{
    if (g_pMiruvoApp)
        g_pMiruvoApp->OnStatusTimer();
}

void NewsTimerProc(void*, UINT, UINT_PTR, DWORD)
{
    if (g_pMiruvoApp)
        g_pMiruvoApp->OnNewsTimer();
}

void DisplayTimerProc(void*, UINT, UINT_PTR, DWORD)
{
    if (g_pMiruvoApp)
        g_pMiruvoApp->OnDisplayTimer();
}

void ProgressTimerProc(void*, UINT, UINT_PTR, DWORD)
{
    if (g_pMiruvoApp)
        g_pMiruvoApp->OnProgressTimer();
}

void RepeatTimerProc(void*, UINT, UINT_PTR, DWORD)
{
    if (g_pMiruvoApp)
        g_pMiruvoApp->OnPlayerRepeatTimer();
}

// A zero id means that no timer runs. The id is cleared with the timer, so a second call does
// nothing and tests such as the one in ShowProgressDialogTimed can rely on it.
void Kill(UINT_PTR* id)
{
    if (*id)
        KillTimer(nullptr, *id);
    *id = 0;
}

} // namespace

void CMiruvoApp::ShowBusyDisplay(const char* text, int bitmap)
{
    if (!m_pWindows)
        return;
    if (!m_pWindows->HasBusyDisplay())
        m_pWindows->OpenBusyDisplay(text, bitmap);
    else
        m_pWindows->SetBusyText(text, bitmap);
    // BUSY_CLOSE first shows its text like other values and then closes the display, even one
    // opened just above.
    if (bitmap == BUSY_CLOSE)
        m_pWindows->CloseBusyDisplay();
}

void CMiruvoApp::RestartStatusTimer()
{
    Kill(&m_StatusTimer);
    if (m_AutoHideOutput == 1)
        m_StatusTimer = SetTimer(nullptr, 0, kStatusPeriod, StatusTimerProc);
}

void CMiruvoApp::OnStatusTimer()
{
    Kill(&m_StatusTimer);
    UpdateStatusPanes(false);
}

// Clears the ids without killing anything, so it fits only before a timer runs: a running one
// could no longer be stopped by its id.
void CMiruvoApp::ClearTimerIds()
{
    m_StatusTimer = 0;
    m_NewsTimer = 0;
    m_DisplayTimer = 0;
    m_PerformanceTimer = 0;
    m_RepeatTimer = 0;
    m_ProgressTimer = 0;
    m_ScanTimer = 0;
}

void CMiruvoApp::StartTimers()
{
    Kill(&m_NewsTimer);
    m_NewsTimer = SetTimer(nullptr, 0, kNewsDelay, NewsTimerProc);
    Kill(&m_DisplayTimer);
    m_DisplayTimer = SetTimer(nullptr, 0, kDisplayFirst, DisplayTimerProc);
    if (m_AutoHideOutput == 1) {
        Kill(&m_StatusTimer);
        m_StatusTimer = SetTimer(nullptr, 0, kStatusPeriod, StatusTimerProc);
    }
}

void CMiruvoApp::KillTimers()
{
    Kill(&m_StatusTimer);
    Kill(&m_NewsTimer);
    Kill(&m_DisplayTimer);
    Kill(&m_PerformanceTimer);
    m_PerformanceTransfer.StopPerformanceReceiveTimer();
    Kill(&m_RepeatTimer);
    Kill(&m_ProgressTimer);
    Kill(&m_ScanTimer);
}

void CMiruvoApp::OnNewsTimer()
{
    Kill(&m_NewsTimer);
    StartNewsCheck(true, false, true);
}

// Keeps itself going one shot at a time: DisplayTimerTick gives the wait until the next tick, and
// 0 or less ends the chain. A pending timer is killed first, so EndSoundScan can call this
// directly to set the chain going again. The mark m_LookUpTableDirty is cleared before the
// refresh, so a request that arrives during it is kept for the next tick.
void CMiruvoApp::OnDisplayTimer()
{
    Kill(&m_DisplayTimer);
    if (!m_pDisplayJobs)
        return;
    int period = DisplayTimerTick(&m_DisplayState, m_pDisplayJobs);
    // The dialog's rebuilds asked for since the last tick, as one.
    if (m_LookUpTableDirty.exchange(false) && m_pWindows && m_pWindows->IsLookUpTableDialogOpen())
        m_pWindows->RefreshLookUpTableDialog();
    if (period > 0)
        m_DisplayTimer = SetTimer(nullptr, 0, static_cast<UINT>(period), DisplayTimerProc);
}

// While the timer runs, a further call changes nothing and does not lengthen the five seconds.
void CMiruvoApp::ShowProgressDialogTimed()
{
    if (m_ProgressTimer)
        return;
    m_ProgressTimer = SetTimer(nullptr, 0, kProgressPeriod, ProgressTimerProc);
    m_ProgressShown = 1;
    ToggleTimedProgressDialog(true);
}

void CMiruvoApp::OnProgressTimer()
{
    Kill(&m_ProgressTimer);
    m_ProgressShown = 0;
    ToggleTimedProgressDialog(false);
}

// A pending repeat keeps its period. Periods of 0 or below become 1 millisecond: -5 gives 1, 40
// stays 40.
void CMiruvoApp::StartPlayerRepeatTimer(int period)
{
    if (!m_RepeatTimer)
        m_RepeatTimer = SetTimer(nullptr, 0, static_cast<UINT>(period > 0 ? period : 1), RepeatTimerProc);
}

void CMiruvoApp::OnPlayerRepeatTimer()
{
    // Killed before the command, because StartPlayerRepeatTimer does nothing while an id is set
    // and no further repeat could be asked for.
    Kill(&m_RepeatTimer);
    m_EditorPlayer.OnPlayCommand(PLAY_COMMAND_REPEAT_TICK, m_EditorPlayer.m_RepeatCommand, 0x60000);
}

// The end-of-reply timer of the performance read is the transfer's own.
void CMiruvoApp::StartPerformanceReceiveTimer()
{
    // Zeroed before the timer starts, so the count covers this read only.
    m_ReceivedReplies.store(0);
    m_PerformanceTransfer.StartPerformanceReceiveTimer();
}

void CMiruvoApp::StopPerformanceReceiveTimer()
{
    m_PerformanceTransfer.StopPerformanceReceiveTimer();
}

void CMiruvoApp::OnPerformanceReceiveTimer()
{
    m_PerformanceTransfer.OnPerformanceTimer();
}

void CMiruvoApp::StartMessageThread()
{
    if (!m_pMessageThread)
        m_pMessageThread = CMessageThread::Start(this);
}

bool CMiruvoApp::PostToMessageThread(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The pointer is read once, so the test and the use see the same value. False means no thread
    // or a refused post.
    CMessageThread* thread = m_pMessageThread;
    return thread && ::PostThreadMessage(thread->m_nThreadID, message, wParam, lParam);
}

void CMiruvoApp::StopMessageThread()
{
    if (!m_pMessageThread)
        return;
    // A running job ends at its next step; the thread is waited for, within a bound.
    SysExJobCancel(&m_SysExJobControl);
    if (!CMessageThread::Stop(m_pMessageThread))
        LogWrite(LogCategory::Thread, "The message thread did not end in time");
}
