// The program's message thread: it shows message boxes chosen by a case number on behalf of other
// threads (TM_MSG_SHOW_MESSAGE), and runs the SysEx composer's jobs (TM_MSG_RUN_JOB): sending one
// composed message or a scan over a range of addresses, clearing the list of sent messages, and
// exporting it as CSV. Jobs report to the UI thread with TM_UI_JOB_PROGRESS. A send job stops at its
// next step when the composer cancels it or the program closes (task state 11).
//
// It follows the worker pattern: CMessageThread::Start (ready within the bound) and Stop, or
// TM_MSG_TERMINATE, which the program's exit posts without waiting.
#pragma once

#include "platform/thread/CWorkerThread.h"

class CInstrumentApplication;
struct SYSEX_JOB_TYPE;
struct SYSEX_JOB_CONTROL;

class CMessageThread : public CWorkerThread {
public:
    // app: the application whose boxes, job record and UI thread the thread uses (default: the
    // installed one).
    explicit CMessageThread(CInstrumentApplication* app = nullptr);

    // Starts the thread (below normal priority, named "Messages"); null when it does not start.
    static CMessageThread* Start(CInstrumentApplication* app);
    // Posts TM_MSG_TERMINATE and waits up to bound for the end; the pointer becomes null.
    static bool Stop(CMessageThread*& thread, DWORD bound = kStopBound);

    // The text of a box case (1 to 5, others: the unknown-case text); mode is the current
    // operation mode for cases 1 and 2.
    static CString CaseText(int caseNumber, LPARAM detail, int mode);

    // The job kinds, for a direct call on the thread (tests) and from the message handler.
    void RunSendJob();
    void RunClearJob();
    void RunExportJob();

protected:
    bool InitInstance() override;

    void OnShowMessage(WPARAM wParam, LPARAM lParam);
    void OnRunJob(WPARAM wParam, LPARAM lParam);
    void OnTerminateMessages(WPARAM wParam, LPARAM lParam);

private:
    int Box(const char* text);
    void Progress(WPARAM kind, LPARAM value);
    bool Stopping() const;
    // The pause between two messages: ends early on a cancel or when the program closes.
    void Pause(int milliseconds, SYSEX_JOB_CONTROL* control);

    CInstrumentApplication* m_pApp = nullptr;

    DECLARE_THREAD_MESSAGE_MAP()
};
