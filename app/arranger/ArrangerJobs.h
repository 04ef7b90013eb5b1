// The worker thread of a QL arranger's long sends (a configuration, a mode change): jobs run one
// after another, in the order given, away from the user-interface thread; the arranger is busy
// while any is queued or running.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "platform/base/CString.h"
#include "platform/base/Types.h"
#include "platform/thread/CEvent.h"

class CWorkerThread;

class CArrangerJobs {
public:
    // How long ending the worker waits for a job still running (ms of the installed clock).
    static constexpr DWORD kStopBound = 120000;

    CArrangerJobs() = default;
    ~CArrangerJobs();
    CArrangerJobs(const CArrangerJobs&) = delete;
    CArrangerJobs& operator=(const CArrangerJobs&) = delete;

    // Queues the job (the worker starts on the first); false when the worker cannot start or is
    // ending. name goes into the log.
    bool Run(std::function<void()> job, const char* name);
    bool IsBusy() const { return m_Pending.load() > 0; }
    // Waits until no job is queued or running (pumping on the user-interface thread); true when
    // none is, false after the bound (with a log line).
    bool WaitIdle(DWORD milliseconds);
    bool IsJobThread() const;
    // Set while the worker ends: a running job leaves out what it has not sent yet.
    bool IsStopping() const { return m_Stopping.load(); }
    // Ends the worker after the job it runs (bounded).
    void Stop();

private:
    void Finished(const CString& name);

    std::mutex m_Lock;
    CWorkerThread* m_Worker = nullptr;  // under m_Lock
    std::atomic<DWORD> m_ThreadId{0};
    std::atomic<int> m_Pending{0};
    std::atomic<bool> m_Stopping{false};
    CEvent m_Idle{true, true};
};
