// CMiruvoApp: the news and versions download: the start of a news thread, its reports, the news
// ticker it fills, and its end.
#include "app/application/CMiruvoApp.h"

#include "app/application/AppWindows.h"
#include "app/application/CNewsTickerData.h"
#include "app/application/CUpdateCheckThread.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"

namespace {

constexpr const char* kOtherTasksText = "Cannot connect to the news server due to other tasks";

} // namespace

bool CMiruvoApp::IsNewsTickerOpen()
{
    return m_pWindows && m_pWindows->IsNewsTickerOpen();
}

void CMiruvoApp::StartNewsCheck(bool useStoredDate, bool versions, bool automatic)
{
    const bool transfer = m_pWindows && m_pWindows->HasTransferDialogWindow();
    if (m_pNewsThread || transfer) {
        // Another download, or a transfer with the instrument: a request of the user learns why.
        if (!automatic)
            ShowMessageBox(kOtherTasksText, MB_OK);
        return;
    }
    WPARAM wParam = static_cast<WPARAM>(m_Settings.m_NewsMode & 0xFF);
    LPARAM lParam = 0;
    if (useStoredDate) {
        wParam |= NEWS_FETCH_STORED_DATE;
        lParam = m_Settings.m_NewsUpdateLast;
    }
    if (versions)
        wParam |= NEWS_FETCH_VERSIONS;
    NEWS_TICKER_CONTENT start;
    start.NewsMode = static_cast<int>(wParam & 0xFF);
    start.Versions = versions;
    if (automatic) {
        wParam |= NEWS_FETCH_AUTOMATIC;
    } else if (m_pWindows) {
        m_pWindows->SetNews(start, NEWS_STAGE_CONNECTING);
        m_pWindows->OpenNewsTicker();
    }
    CUpdateCheckThread* thread = CUpdateCheckThread::Start();
    if (!thread) {
        LogWrite(LogCategory::Thread, "The news thread could not be started\n");
        if (!automatic && m_pWindows) {
            start.Reason = "the download could not be started";
            m_pWindows->SetNews(start, NEWS_STAGE_FAILED);
        }
        return;
    }
    m_pNewsThread = thread;
    thread->PostThreadMessage(TM_NEWS_FETCH, wParam, lParam);
}

void CMiruvoApp::OnNewsStatus(WPARAM wParam, LPARAM lParam)
{
    CUpdateCheckThread* thread = m_pNewsThread;
    if (!thread)
        return;
    // The thread wrote what a report names before it posted the report, and changes it no more.
    const CNewsTickerData& data = thread->m_Data;
    if (wParam != 0) {
        if (lParam <= 0)
            return;
        m_Settings.m_NewsUpdateLast = static_cast<int>(wParam);
        SaveSettings(false);
        if (m_pWindows) {
            m_pWindows->SetNews(data.Content(NEWS_STAGE_ITEMS), NEWS_STAGE_ITEMS);
            if (!m_pWindows->IsNewsTickerOpen())
                m_pWindows->OpenNewsTicker();
        }
        return;
    }
    if (lParam != 0 && lParam != -1) {
        if (m_pWindows)
            m_pWindows->SetNews(data.Content(static_cast<int>(lParam)), static_cast<int>(lParam));
        return;
    }
    if (lParam == 0) {
        // The fetch is over: the thread ends by itself, and a new one may start at once.
        m_pNewsThread = nullptr;
        thread->PostThreadMessage(TM_NEWS_TERMINATE, 0, 0);
    }
}

void CMiruvoApp::StopNewsThread()
{
    if (!m_pNewsThread)
        return;
    m_pNewsThread->Cancel();
    if (!CWorkerThread::Stop(m_pNewsThread))
        LogWrite(LogCategory::Thread, "The news thread did not end in time\n");
}
