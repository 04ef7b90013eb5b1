/*
 * Runs a download as one message handler on a worker thread of its own. CheckNews unpacks the
 * message parameters into m_Data, runs the fetch to its end and posts a status to the answer
 * thread; the terminate message then ends the thread. NewsAddress picks each address from the
 * profile or the built-in ones.
 */
#include "app/application/CUpdateCheckThread.h"

#include "app/application/Maker.h"
#include "app/shared/ThreadMessages.h"
#include "platform/profile/Profile.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/UIThread.h"

BEGIN_THREAD_MESSAGE_MAP(CUpdateCheckThread, CWorkerThread)
    ON_THREAD_MESSAGE(TM_NEWS_FETCH, CheckNews)
    ON_THREAD_MESSAGE(TM_NEWS_TERMINATE, OnNewsTerminate)
END_THREAD_MESSAGE_MAP()

CString NewsAddress(const char* valueName)
{
    // The type is tested, not the text, so a value stored as empty still overrides the built-in
    // address.
    if (GetProfileValueType("Settings", valueName) != ProfileType::None)
        return GetProfileString("Settings", valueName, "");
    const CString name(valueName);
    if (name == "Versions URL")
        return kMakerVersionsAddress;
    if (name == "Download URL")
        return kMakerDownloadAddress;
    return kMakerNewsAddress;
}

CUpdateCheckThread* CUpdateCheckThread::Start()
{
    CUpdateCheckThread* thread = CWorkerThread::Start<CUpdateCheckThread>(GetUIThreadId());
    if (thread)
        thread->SetThreadName("Newsticker");
    return thread;
}

bool CUpdateCheckThread::InitInstance()
{
    // Without a user-interface thread nobody would get the reports.
    if (!GetUIThreadId())
        return false;
    SetThreadPriority(THREAD_PRIORITY_LOWEST);
    return CWorkerThread::InitInstance();
}

void CUpdateCheckThread::CheckNews(WPARAM wParam, LPARAM lParam)
{
    CNewsTickerData& data = m_Data;
    data.m_NewsMode = static_cast<int>(wParam & 0xFF);
    data.m_bUseStoredDate = (wParam & NEWS_FETCH_STORED_DATE) ? 1 : 0;
    data.m_bVersions = (wParam & NEWS_FETCH_VERSIONS) ? 1 : 0;
    data.m_bAutomatic = (wParam & NEWS_FETCH_AUTOMATIC) ? 1 : 0;
    // lParam counts only with the stored-date flag; otherwise the default date is used.
    data.m_LastDate = data.m_bUseStoredDate ? static_cast<int>(lParam) : NEWS_DEFAULT_DATE;
    data.m_Url = NewsAddress(data.m_bVersions ? "Versions URL" : "News URL");
    data.m_DownloadUrl = NewsAddress("Download URL");
    data.m_AnswerThread = m_AnswerThread;
    // Cancel sets this flag from another thread while Fetch runs here. Nothing sets it back, so a
    // cancelled thread object stays cancelled.
    data.m_pCancel = &m_Cancel;
    data.Fetch();
    ::PostThreadMessage(m_AnswerThread, TM_UI_NEWS_STATUS, 0, 0);
}

void CUpdateCheckThread::OnNewsTerminate(WPARAM, LPARAM)
{
    AfxEndThread(0);
}
