// The news thread ("Newsticker", lowest priority): started by the application for one news or
// versions download (TM_NEWS_FETCH), it reports to the user-interface thread with TM_UI_NEWS_STATUS
// and ends on TM_NEWS_TERMINATE, which the application posts after the fetch's last report (or
// CWorkerThread::Stop at exit, after Cancel). The object deletes itself when the thread ends.
#pragma once

#include <atomic>

#include "app/application/CNewsTickerData.h"
#include "platform/thread/CWorkerThread.h"

class CUpdateCheckThread : public CWorkerThread {
public:
    CUpdateCheckThread() = default;

    // Starts the thread; it reports to the user-interface thread. Null when it could not start.
    static CUpdateCheckThread* Start();
    // Ends a download that runs (any thread): the fetch reports a failure soon.
    void Cancel() { m_Cancel.store(true); }

    // The fetch's data: written by this thread before each report, read by the user-interface
    // thread when the report arrives.
    CNewsTickerData m_Data;

protected:
    bool InitInstance() override;
    // TM_NEWS_FETCH: wParam bits 0-7 the news mode, NEWS_FETCH_STORED_DATE (compare with lParam,
    // the stored date), NEWS_FETCH_VERSIONS, NEWS_FETCH_AUTOMATIC. The addresses are the profile's.
    void CheckNews(WPARAM wParam, LPARAM lParam);
    void OnNewsTerminate(WPARAM wParam, LPARAM lParam);

private:
    std::atomic<bool> m_Cancel{false};

    DECLARE_THREAD_MESSAGE_MAP()
};

// The address of the news list, of the versions list or of the newest program: the profile's value
// ("News URL", "Versions URL", "Download URL" in section "Settings") when it is there (an empty
// one means none), else the maker's.
CString NewsAddress(const char* valueName);
