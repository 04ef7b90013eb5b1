/*
 * Runs message boxes and SysEx jobs on a worker thread, one handler for each kind of thread
 * message. The handlers take the job record and its control from the application, and progress
 * goes back to the user interface as posted messages. A send runs inside its handler for as long
 * as the scan lasts, so it polls the cancel flag and the closing state itself instead of relying
 * on the terminate message. Start and Stop are called from outside, and Stop works from copies of
 * the thread's event and id.
 */
#include "app/instruments/CMessageThread.h"

#include <algorithm>
#include <cstdint>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/SysExJob.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "app/shared/TaskState.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/thread/ThreadMessages.h"

namespace {

constexpr const char* kProgramName = "VEXA";

const char* ModeName(int mode)
{
    return OperationModeName(mode);
}

} // namespace

BEGIN_THREAD_MESSAGE_MAP(CMessageThread, CWorkerThread)
    ON_THREAD_MESSAGE(TM_MSG_SHOW_MESSAGE, OnShowMessage)
    ON_THREAD_MESSAGE(TM_MSG_RUN_JOB, OnRunJob)
    ON_THREAD_MESSAGE(TM_MSG_TERMINATE, OnTerminateMessages)
END_THREAD_MESSAGE_MAP()

CMessageThread::CMessageThread(CInstrumentApplication* app) : m_pApp(app ? app : GetInstrumentApplication())
{
}

CMessageThread* CMessageThread::Start(CInstrumentApplication* app)
{
    CMessageThread* thread =
        CWorkerThread::Start<CMessageThread>(0, THREAD_PRIORITY_BELOW_NORMAL, CWorkerThread::kReadyBound, app);
    if (thread)
        thread->SetThreadName("Messages");
    return thread;
}

bool CMessageThread::Stop(CMessageThread*& thread, DWORD bound)
{
    if (!thread)
        return true;
    // The event and the id are copied before the post, because the thread object may be gone once
    // the thread ends. The shared pointer keeps the event alive for the wait.
    std::shared_ptr<CEvent> ended = thread->m_hThread;
    DWORD id = thread->m_nThreadID;
    // Cleared before the wait, so the caller's pointer is null after a timeout too. In that case
    // the thread may still be running and the result is false.
    thread = nullptr;
    ::PostThreadMessage(id, TM_MSG_TERMINATE, 0, 0);
    if (WaitForSingleObject(ended.get(), bound) == WAIT_OBJECT_0)
        return true;
    LogWrite(LogCategory::Thread, "The message thread did not end within %u ms", bound);
    return false;
}

// Asks for the application a second time, since it may have been installed after the constructor
// found none.
bool CMessageThread::InitInstance()
{
    // Without the application there is nothing to show or run: the thread ends at once.
    if (!m_pApp)
        m_pApp = GetInstrumentApplication();
    return m_pApp && CWorkerThread::InitInstance();
}

int CMessageThread::Box(const char* text)
{
    return m_pApp ? m_pApp->ShowMessageBox(text, MB_OK | MB_ICONINFORMATION) : AfxMessageBox(text, MB_OK);
}

void CMessageThread::Progress(WPARAM kind, LPARAM value)
{
    if (m_pApp)
        m_pApp->PostToUserInterface(TM_UI_JOB_PROGRESS, kind, value);
}

// Without an application this is false, so it does not end a job by itself.
bool CMessageThread::Stopping() const
{
    return m_pApp && m_pApp->GetTaskState() == TASK_CLOSING;
}

// Uses no thread state, so it can be called without a thread. The detail appears in cases 4 and 5
// and in the unknown case, the mode in cases 1 and 2; case 3 has a fixed text.
CString CMessageThread::CaseText(int caseNumber, LPARAM detail, int mode)
{
    CString text;
    switch (caseNumber) {
    case 1:
        text.Format("%s is currently in operation mode\n\"%s\".\nNow a style was selected at the QL.\nIt is therefore "
                    "recommended\nto change the operation mode to\n\"%s\" or\n\"%s\"",
                    kProgramName, ModeName(mode), ModeName(OPERATION_MODE_STYLES_INSTRUMENT),
                    ModeName(OPERATION_MODE_STYLES_THRU));
        break;
    case 2:
        text.Format("%s is currently in operation mode\n\"%s\".\nNow a song was selected at the QL.\nIt is therefore "
                    "recommended\nto change the operation mode to\n\"%s\" or\n\"%s\"",
                    kProgramName, ModeName(mode), ModeName(OPERATION_MODE_SONGS_INSTRUMENT),
                    ModeName(OPERATION_MODE_SONGS_THRU));
        break;
    case 3:
        text = "In received Sys Ex 05 00 00 the byte 10 is 2.\nAssumption is that this value is set to 2\nif the QL is "
               "played from a sequencer!";
        break;
    case 4:
        text.Format("In Arranger Status sent with Sys Ex 05 00 00\nbyte 15 is %d and this is not expected",
                    static_cast<int>(detail));
        break;
    case 5:
        text.Format("In Arranger Status sent with Sys Ex 05 00 00\nbyte 10 is %d and this is not expected",
                    static_cast<int>(detail));
        break;
    default:
        text.Format("Unkown message %d with Option %d", caseNumber, static_cast<int>(detail));
        break;
    }
    return text;
}

void CMessageThread::OnShowMessage(WPARAM wParam, LPARAM lParam)
{
    int caseNumber = static_cast<int>(wParam);
    // Case 0 means no message and shows no box.
    if (!m_pApp || caseNumber == 0)
        return;
    // The mode is read when the box is about to be shown, so it can differ from the mode at the
    // time of posting.
    Box(CaseText(caseNumber, lParam, m_pApp->GetOperationMode()));
}

// The job kind travels in wParam; an unknown kind is ignored.
void CMessageThread::OnRunJob(WPARAM wParam, LPARAM)
{
    switch (wParam) {
    case SYSEX_JOB_SEND:
        RunSendJob();
        break;
    case SYSEX_JOB_CLEAR:
        RunClearJob();
        break;
    case SYSEX_JOB_EXPORT:
        RunExportJob();
        break;
    default:
        break;
    }
}

void CMessageThread::OnTerminateMessages(WPARAM, LPARAM)
{
    AfxEndThread(0);
}

// Checks the ranges and the output, then walks five nested loops, one for each user-defined byte,
// with p[4] changing fastest. If p[3] runs from 0 to 1 and p[4] from 0 to 2 in steps of 1 while
// the others stand still, six combinations are tried, from (0, 0), (0, 1), (0, 2) on to (1, 2).
// The early returns come before JOB_PROGRESS_STARTED, so a refused job posts no progress at all.
void CMessageThread::RunSendJob()
{
    SYSEX_JOB_TYPE* job = m_pApp ? m_pApp->GetSysExJob() : nullptr;
    if (!job)
        return;
    SYSEX_JOB_CONTROL* control = m_pApp->GetSysExJobControl();
    std::int64_t steps = 1;
    int first[SYSEX_JOB_BYTES], last[SYSEX_JOB_BYTES], increment[SYSEX_JOB_BYTES];
    // Fills the three arrays and the step count that the loops use. The increments must be
    // positive, or the loops would not advance.
    switch (SysExJobSize(job, &steps, first, last, increment)) {
    case 1:
        Box("Stop values must be greater or equal to the start values.\nPlease correct accordingly!");
        return;
    case 2:
        Box("Increment values are not allowed to be 0 or negative.\nPlease correct accordingly!");
        return;
    default:
        break;
    }
    // The messages go to the active arranger; without its output thread nothing could go out.
    CInstrument* arranger = m_pApp->GetActiveArranger();
    auto noOutput = [&] {
        Box("The messages cannot be sent:\nthe arranger has no MIDI OUT connection.\nPlease check the instrument "
            "and its settings!");
    };
    if (!arranger || !arranger->GetOutputThread()) {
        noOutput();
        return;
    }
    // A cancel pressed after the job was posted (the composer cleared the flag then) counts.
    Progress(JOB_PROGRESS_STARTED, 0);
    int type = job->messageType;
    std::int64_t progress = 0;
    bool stop = false;
    int p[SYSEX_JOB_BYTES];
    // Tested in the condition of each of the five loops, so one stop ends the whole scan. The
    // lambda captures by reference and sees later changes of stop.
    auto cancelled = [&] { return stop || (control && control->cancel.load()) || Stopping(); };
    for (p[0] = first[0]; p[0] <= last[0] && !cancelled(); p[0] += increment[0])
        for (p[1] = first[1]; p[1] <= last[1] && !cancelled(); p[1] += increment[1])
            for (p[2] = first[2]; p[2] <= last[2] && !cancelled(); p[2] += increment[2])
                for (p[3] = first[3]; p[3] <= last[3] && !cancelled(); p[3] += increment[3])
                    for (p[4] = first[4]; p[4] <= last[4] && !cancelled(); p[4] += increment[4]) {
                        // Each combination adds 100, also one that is refused below, so the
                        // percentage follows the scan and not the number of messages sent.
                        progress += 100;
                        BYTE bytes[16];
                        int checksumStart = 0;
                        int length = SysExJobBuildMessage(type, p, bytes, &checksumStart);
                        if (length == 0) {
                            // The break leaves just the innermost loop; the flag makes the outer
                            // four end as well.
                            stop = true;
                            break;
                        }
                        // The first user byte that the message type uses: all five for
                        // SYSEX_TYPE_WQ_DT1, otherwise p[0] is left out of the range check.
                        int used = type == SYSEX_TYPE_WQ_DT1 ? 0 : 1;
                        bool inRange = true;
                        for (int i = used; i < SYSEX_JOB_BYTES; ++i)
                            if ((p[i] & 0xFF) > 0x7F)
                                inRange = false;
                        if (!inRange) {
                            CString text = "Message to be sent to the instrument is:\n";
                            // The last two bytes are left out and shown as "CS F7" instead.
                            for (int i = 0; i < length - 2; ++i)
                                text.AppendFormat("%02X ", bytes[i]);
                            text += "CS F7\nNot all user-defined bytes are in the range between 00 and 7F.\nCannot send "
                                    "the message!";
                            Box(text);
                            // Goes on with the next combination, without a pause, since nothing
                            // was sent.
                            continue;
                        }
                        // Checked again for each message, as the connection can go away during a
                        // long scan.
                        if (!arranger->GetOutputThread()) {
                            noOutput();
                            stop = true;
                            break;
                        }
                        MIDI_MESSAGE message;
                        MidiMessageSet(&message, bytes, length);
                        arranger->SendMessage(&message, checksumStart, -1, -1, 0);
                        // Appended after the send and from the same structure, so the list holds
                        // the message as SendMessage left it.
                        SysExJobAppend(job, message.Data, message.Length);
                        // Read anew for each message, so a changed pause takes effect during the
                        // scan. Without a control record it is 50 ms.
                        int pause = control ? control->pauseMs.load() : 50;
                        // Progress grows by 100, so it is a multiple of 250 at each fifth step
                        // (500, 1000 and so on). With pauses above 200 ms each message sent is
                        // reported, as the display would otherwise stand still too long.
                        if (progress % 250 == 0 || pause > 200)
                            Progress(JOB_PROGRESS_PERCENT, SysExJobPercent(progress, steps));
                        Pause(pause, control);
                    }
    // Reached after a cancel or a lost output as well, so a job that posted its start also posts
    // its end.
    Progress(JOB_PROGRESS_PERCENT, 100);
    Progress(JOB_PROGRESS_ENDED, 100);
}

void CMessageThread::Pause(int milliseconds, SYSEX_JOB_CONTROL* control)
{
    if (milliseconds <= 0)
        return;
    // With no control record there is neither a cancel flag nor a wake event, so the whole time is
    // slept at once.
    if (!control) {
        Sleep(static_cast<DWORD>(milliseconds));
        return;
    }
    // In slices, so that the program's closing is heard as well as a cancel.
    constexpr int kSlice = 100;
    // A pause of 250 ms waits 100, 100 and 50 ms. Both flags are tested before each slice, and the
    // wake event ends the wait at once.
    for (int left = milliseconds; left > 0 && !control->cancel.load() && !Stopping(); left -= kSlice)
        if (WaitForSingleObject(&control->wake, static_cast<DWORD>(std::min(left, kSlice))) == WAIT_OBJECT_0)
            break;
}

void CMessageThread::RunClearJob()
{
    SYSEX_JOB_TYPE* job = m_pApp ? m_pApp->GetSysExJob() : nullptr;
    if (!job)
        return;
    SysExJobClear(job);
    Progress(JOB_PROGRESS_CLEARED, 0);
}

void CMessageThread::RunExportJob()
{
    SYSEX_JOB_TYPE* job = m_pApp ? m_pApp->GetSysExJob() : nullptr;
    if (!job)
        return;
    CWorkspaceSettings* settings = m_pApp->GetWorkspaceSettings();
    CString folder = settings ? settings->m_FolderCsvExport : CString();
    CString initial;
    initial.Format("%s/Monitor.%s", folder.GetString(), "csv");
    CString path;
    // When no file is chosen, nothing is written and the remembered folder stays.
    if (!m_pApp->ChooseSaveFile("Select the File to save the MIDI Messages", "CSV File (*.csv)|*.csv|", "csv", folder,
                                initial, &path))
        return;
    // Looks back for the last separator. For "/a/b/x.csv" cut is 4 and the folder "/a/b". With no
    // separator, or with just the leading one, the remembered folder is not changed.
    int cut = path.GetLength() - 1;
    while (cut >= 0 && !IsPathSeparator(path[cut]))
        --cut;
    if (cut > 0)
        m_pApp->SetCsvExportFolder(path.Left(cut));
    // Comes after the folder is stored, so the choice is remembered whatever the export's outcome.
    SysExJobExportCsv(job, path, false, m_pApp);
}
