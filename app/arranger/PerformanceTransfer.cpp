/*
 * Reads the performance names of a QL over MIDI and handles the commands that create, load, save
 * and show performance lists. RequestPerformances has the processing thread count the replies,
 * starts the read and then a timer; every reply sets a flag, and the first tick that finds it
 * unset calls EvaluateReceivedPerformances. That method ends the read on failures too: it stops
 * the timer, switches counting off, refreshes the views and, after a timed end, may open the
 * manager or compare the two lists. The request with its flags lives in m_TransferRequest from
 * start to end, and the task state decides whether a tick or a progress step still counts.
 */
#include "app/arranger/PerformanceTransfer.h"

#include <map>
#include <mutex>

#include "app/arranger/ArrangerPages.h"
#include "app/arranger/CArrangerApplication.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/arranger/CProcessZorvanQL.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/thread/CEvent.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/ThreadTimers.h"

namespace {

constexpr const char* kProgramName = "VEXA";
// The number of the counting switch in a TM_PROC_CONTROL message; the last parameter is 1 for on
// and 0 for off.
constexpr WPARAM kControlCounting = 5;

// The timers' owners: a thread timer calls a plain function.
std::mutex g_TimerLock;
// Timer id to owner, guarded by g_TimerLock. An entry lasts from the start of a timer to its stop,
// and the destructor stops it, so no entry outlives its object.
std::map<UINT_PTR, CPerformanceTransfer*> g_Timers;

// The lock is given back before the owner is called: OnPerformanceTimer can reach
// StopPerformanceReceiveTimer, which takes the same non-recursive mutex and would block forever. A
// tick that arrives after the stop finds no entry and does nothing.
void TimerProcedure(void*, UINT, UINT_PTR id, DWORD)
{
    CPerformanceTransfer* owner = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_TimerLock);
        auto found = g_Timers.find(id);
        if (found != g_Timers.end())
            owner = found->second;
    }
    if (owner)
        owner->OnPerformanceTimer();
}

CString FileNameOf(const CString& path)
{
    int slash = path.ReverseFind('/');
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

} // namespace

// The application is not owned and is used without a check, so it must be valid and outlive this
// object.
CPerformanceTransfer::CPerformanceTransfer(CArrangerApplication* app) : m_pApp(app) {}

CPerformanceTransfer::~CPerformanceTransfer()
{
    StopPerformanceReceiveTimer();
}

// ---- Reading an arranger's performance names ----------------------------------------------------

int CPerformanceTransfer::RequestPerformances(int request, int arrangerId, int openManager, int, int compare)
{
    // Returns 1 when the read is running and 0 when it did not start, after a box that gives the
    // reason unless ReadPerformances itself failed. The request parameter is the task state the
    // application must be in for the read to begin.
    CInstrumentApplication* app = m_pApp->Instruments();
    CInstrumentQL* arranger = FindArrangerQL(app, arrangerId);
    // A read that cannot start changes nothing: the names received before stay.
    if (app->GetTaskState() != request) {
        app->ShowMessageBox("Cannot initiate the transfer of the performances\nbecause the tool is currently blocked "
                            "with other tasks",
                            MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // A missing arranger also ends up without a thread, so behind the next check both pointers are
    // valid.
    CProcessZorvanQL* thread = arranger ? arranger->GetProcessingThread() : nullptr;
    if (!thread) {
        // The control message goes to the processing thread: without it there is no read.
        if (arranger)
            LogWrite(LogCategory::Midi, "%s: performances not read: no processing thread",
                     arranger->m_ModelName.GetString());
        app->ShowMessageBox("Cannot initiate the transfer of the performances\ndue to an internal processing error!",
                            MB_OK | MB_ICONERROR);
        return 0;
    }
    // The id takes the low 16 bits and the flags must lie above them, so that one atomic value
    // carries both. EvaluateReceivedPerformances reads the id back as a signed 16-bit number: -1
    // is stored as 65535 and comes out as -1 again.
    int transfer = arrangerId & 0xFFFF;
    if (openManager)
        transfer += TRANSFER_OPEN_MANAGER;
    if (compare)
        transfer |= TRANSFER_COMPARE;
    m_TransferRequest.store(transfer);
    m_NamesReceived.store(0);
    m_pApp->ShowTransferDialog(true, true, false);

    CEvent* ack = arranger->GetEvent(EVENT_PROCESS_ACK);
    // Reset before the post: a signal left from an earlier message would otherwise end the wait
    // before the thread has switched.
    ack->ResetEvent();
    bool started = PostThreadMessage(thread->m_nThreadID, TM_PROC_CONTROL, kControlCounting, 1);
    // The wait keeps serving the boxes other threads ask for.
    if (!started || WaitForSingleObject(ack, m_StartBound) != WAIT_OBJECT_0) {
        LogWrite(LogCategory::Midi, "%s: the processing thread did not start counting within %u ms",
                 arranger->m_ModelName.GetString(), static_cast<unsigned>(m_StartBound));
        app->ShowMessageBox("Cannot start the reading of performances.\nPlease try again later!",
                            MB_OK | MB_ICONEXCLAMATION);
        // The request is stored and the dialog is open by now, so a failed start goes through the
        // normal end, which puts both back and switches counting off.
        EvaluateReceivedPerformances(false);
        return 0;
    }
    // The state is set only when the thread counts, and before the timer starts: a tick in any
    // other state just stops the timer.
    app->SetTaskState(TASK_READING_PERFORMANCES);
    // ReadPerformances answers 0 when the read has begun.
    if (arranger->ReadPerformances(app, 0) == 0) {
        StartPerformanceReceiveTimer();
        return 1;
    }
    EvaluateReceivedPerformances(false);
    return 0;
}

int CPerformanceTransfer::EvaluateReceivedPerformances(bool byTimer, const char* listName)
{
    // Ends a read, whether it ran out by timer or never got going (byTimer false). A listName,
    // when given, replaces the arranger's own list name in the log line.
    CInstrumentApplication* app = m_pApp->Instruments();
    // Copied first, because the stored request is set to 0 below while the flags are still needed
    // at the end.
    const int request = m_TransferRequest.load();
    const int id = static_cast<std::int16_t>(request & 0xFFFF);
    CInstrumentQL* arranger = FindArrangerQL(app, id);
    CString name = listName ? CString(listName) : arranger ? arranger->m_PerformanceLists.Names().GetListName()
                                                           : CString();

    m_pApp->AddTransferLogLine("Stop timers");
    // Both the progress step and the log line depend on the task state, so they come before it
    // changes to TASK_READY.
    UpdateTransferProgress(100);
    if (app->GetTaskState() == TASK_READING_PERFORMANCES && !name.IsEmpty()) {
        CString line;
        line.Format("List \"%s\" loaded\n", name.GetString());
        m_pApp->AddTransferLogLine(line);
    }
    // Stopped before the wait below, so that a tick arriving meanwhile finds no owner and cannot
    // start a second evaluation.
    StopPerformanceReceiveTimer();
    m_TransferRequest.store(0);

    // Counting off. Without a processing thread (it ended meanwhile) there is nothing to switch.
    if (CProcessZorvanQL* thread = arranger ? arranger->GetProcessingThread() : nullptr) {
        CEvent* ack = arranger->GetEvent(EVENT_PROCESS_ACK);
        ack->ResetEvent();
        const bool posted = PostThreadMessage(thread->m_nThreadID, TM_PROC_CONTROL, kControlCounting, 0);
        m_pApp->AddTransferLogLine("Post messages to threads");
        // A failed post skips the wait. In that case, or when no answer comes in time, the flag is
        // cleared directly, so that counting does not stay on after the read.
        if (!posted || WaitForSingleObject(ack, m_StopBound) != WAIT_OBJECT_0) {
            LogWrite(LogCategory::Midi, "%s: counting of performances switched off without the processing thread",
                     arranger->m_ModelName.GetString());
            thread->m_CountPerformances.store(false);
        }
    }

    if (arranger) {
        // A comparing read that ended by timer leaves the mode alone, since the user is asked
        // further down whether to change lists. Every other end with an arranger switches to the
        // names.
        if (!(byTimer && (request & TRANSFER_COMPARE))) {
            arranger->m_PerformanceLists.SetModeValue(PERFORMANCE_MODE_NAMES);
            m_pApp->AddTransferLogLine("Set mode and instrument");
        }
        CString line;
        line.Format("%d Performances received from the QL", arranger->m_PerformanceLists.Names().GetCount());
        app->ReportProgress(line, 0, id);
        app->ReportProgress("", 0, id);
        LogWrite(LogCategory::Midi, "%s", "");
        app->ReportProgress("Evaluating the received performances (=> detect external styles)", 0, id);
        app->ReportProgress("Received performances evaluated", 0, id);
        arranger->OnPerformancesChanged(app, 2);
    }

    // From here a new read passes the state check of RequestPerformances again, even while one of
    // the boxes below is open.
    app->SetTaskState(TASK_READY);
    m_pApp->AddTransferLogLine("Update Screens");
    if (arranger) {
        // Each flag gets its value before the page it belongs to is refreshed, so the refresh
        // already finds it.
        arranger->SetRefreshFlag(QL_REFRESH_PERFORMANCES, true);
        m_pApp->RefreshViews(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_PERFORMANCES, id);
        arranger->SetRefreshFlag(QL_REFRESH_STYLES, false);
        m_pApp->RefreshViews(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLES, id);
    }
    m_pApp->RedrawEditorPages();
    m_pApp->ShowTransferDialog(false, false, false);

    // A read that failed to start stops here: it opens no manager and compares nothing.
    if (!byTimer || !arranger)
        return 0;
    // Only the manager's own read asks for it: it shows the names it read.
    if (request & TRANSFER_OPEN_MANAGER)
        OpenPerformanceListManager(id, true);
    // ComparePerformanceLists has already shown what differs when it returns false; the question
    // below only asks what to do about it. It also returns true for an empty list, so there is at
    // least one record in the list here.
    if ((request & TRANSFER_COMPARE) && !ComparePerformanceLists(id)) {
        CPerformanceLists& lists = arranger->m_PerformanceLists;
        CString text;
        text.Format("The performances in the performance list of %s\n", kProgramName);
        text += "and the performances in the performance list of\n";
        text += "the QL are not identical.\n";
        text += "For a proper work with the performance lists\n";
        text += "it is recommended to have the same lists loaded\n";
        text.AppendFormat("in %s and in the QL.\n", kProgramName);
        text += "Although you can continue and work with different\n";
        text.AppendFormat("lists in %s and in the QL, it is recommended to\n", kProgramName);
        text += "synchronize the data sets and to use identical lists\n";
        text.AppendFormat("in %s and in the QL.\n", kProgramName);
        const CString file = FileNameOf(lists.List().GetPath());
        // An empty answer from the QL leaves nothing to take over, so the question then offers
        // only to remove the list.
        const bool none = lists.Names().GetCount() == 0;
        int answer;
        if (none) {
            text.AppendFormat("\n\nShould %s remove its current performance list\n\"%s\"\nin its internal memory?\n "
                              "(as there is no list loaded in the QL)",
                              kProgramName, file.GetString());
            answer = m_pApp->ShowMessageBoxButtons(text, "Remove list", "Ignore message");
        } else {
            text.AppendFormat("\n\nShould %s remove its current performance list\n\"%s\"\nin its internal memory and "
                              "copy the list\n\"%s\"\n from the QL to %s's internal memory?",
                              kProgramName, file.GetString(), lists.Names().GetListName().GetString(), kProgramName);
            answer = m_pApp->ShowMessageBoxButtons(text, "Copy list from QL", "Use different lists");
        }
        // 1 stands for the first button. The other answer leaves both lists and the mode as they
        // are.
        if (answer == 1) {
            lists.List().Clear(arranger);
            // No record is copied: the names are already in the arranger's lists, and the change
            // of mode makes them the current ones. This is the switch that the comparing read left
            // out above.
            if (!none)
                lists.SetModeValue(PERFORMANCE_MODE_NAMES);
            arranger->SetRefreshFlag(QL_REFRESH_PERFORMANCES, true);
            m_pApp->RedrawEditorPages();
        }
    }
    return 0;
}

// True means there is nothing to ask about, which covers a missing arranger and an empty list as
// well as equal ones. On a difference it shows one box and returns false.
bool CPerformanceTransfer::ComparePerformanceLists(int arrangerId)
{
    CInstrumentApplication* app = m_pApp->Instruments();
    CInstrumentQL* arranger = FindArrangerQL(app, arrangerId);
    if (!arranger)
        return true;
    CPerformanceLists& lists = arranger->m_PerformanceLists;
    CPerformanceList& list = lists.List();
    const int count = list.GetCount();
    if (count <= 0)
        return true;
    const CPerformanceNameList& names = lists.Names();
    const int received = names.GetCount();
    const CString listName = names.GetListName();
    const CString file = FileNameOf(list.GetPath());
    // Different counts settle the matter without looking at names, and the loop below can rely on
    // both lists having count entries.
    if (count != received) {
        CString text;
        text.Format("%s works with the performance list\n%s.\nThis performance list contains %d performances.\n\n",
                    kProgramName, file.GetString(), count);
        CString loaded;
        if (listName.IsEmpty())
            loaded = "a performance list";
        else
            loaded.Format("the performance list\n\"%s\"", listName.GetString());
        text.AppendFormat("In the QL %s\nis loaded and this list contains %d performancess\n", loaded.GetString(),
                          received);
        text.AppendFormat("Obviously the list in %s and in the QL should\nbe identical.", kProgramName);
        text += "But they seem to be different!";
        app->ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Equal counts: the first name that differs is shown as an example.
    for (int i = 0; i < count; ++i) {
        CString fileName;
        list.GetFieldText(i, &fileName, PERFORMANCE_FIELD_NAME);
        const CString qlName = names.GetName(i);
        if (fileName == qlName)
            continue;
        CString text;
        text.Format("%s compared the performances of the performance list\n", kProgramName);
        text.AppendFormat("\"%s\"\n", file.GetString());
        text += "loaded from disk with the performances received from\n";
        text += "the QL via MIDI.\nBut the performances are not identical.\n";
        text.AppendFormat("Example: Performance %d:\n", i + 1);
        text.AppendFormat("File => %s", fileName.IsEmpty() ? " -- undefined -- " : fileName.GetString());
        text.AppendFormat("\nQL   => %s", qlName.IsEmpty() ? " -- undefined -- " : qlName.GetString());
        app->ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

// Sets the flag that keeps the next tick from ending the read. The number passed in is not used,
// and progress moves only while the task state allows it.
void CPerformanceTransfer::OnPerformanceNameReceived(int)
{
    m_ReplyReceived.store(true);
    m_NamesReceived.fetch_add(1);
    UpdateTransferProgress(0);
}

// While names are read, each call steps the dialog by 100 whatever value says; only a plain
// transfer uses value. In other states nothing moves, so a late reply does not touch the dialog.
void CPerformanceTransfer::UpdateTransferProgress(int value)
{
    const int state = m_pApp->Instruments()->GetTaskState();
    if (state == TASK_READING_PERFORMANCES)
        m_pApp->StepTransferDialog(100);
    else if (state == TASK_TRANSFER)
        m_pApp->StepTransferDialog(value);
}

// The flag starts cleared, so the first tick ends the read unless a reply arrives within the first
// period.
void CPerformanceTransfer::StartPerformanceReceiveTimer()
{
    m_ReplyReceived.store(false);
    // Held from SetTimer until the entry is in the map, so that a tick cannot look for its owner
    // too early.
    std::lock_guard<std::mutex> lock(g_TimerLock);
    // Without a window, SetTimer replaces the thread's timer whose id is passed and creates a new
    // one for 0. Either way the id it returns is the one to keep.
    const UINT_PTR id = SetTimer(nullptr, m_TimerId.load(), m_TimerPeriod, &TimerProcedure);
    if (id == 0) {
        LogWrite(LogCategory::Thread, "The timer of the performance read could not be started");
        return;
    }
    m_TimerId.store(id);
    g_Timers[id] = this;
}

// Can be called at any time: the exchange hands the id to one caller only, and a second call finds
// 0 and returns. The destructor, the evaluation and a late tick all rely on that.
void CPerformanceTransfer::StopPerformanceReceiveTimer()
{
    std::lock_guard<std::mutex> lock(g_TimerLock);
    const UINT_PTR id = m_TimerId.exchange(0);
    if (id == 0)
        return;
    KillTimer(nullptr, id);
    g_Timers.erase(id);
}

void CPerformanceTransfer::OnPerformanceTimer()
{
    // Something else has ended the read, so only the timer is left to remove; evaluating again
    // would repeat the refreshes.
    if (m_pApp->Instruments()->GetTaskState() != TASK_READING_PERFORMANCES) {
        StopPerformanceReceiveTimer();
        return;
    }
    // Reads and clears the flag in one step, so a reply that comes right after counts for the next
    // tick. With replies in the first two periods and none in the third, ticks one and two return
    // here and the third evaluates.
    if (m_ReplyReceived.exchange(false))
        return;  // replies still coming: another second
    EvaluateReceivedPerformances(true);
}

// ---- Lists --------------------------------------------------------------------------------------

void CPerformanceTransfer::RefreshOpenManager()
{
    // Only brings an open manager up to date; a closed one stays closed.
    if (m_pApp->IsPerformanceListManagerOpen())
        m_pApp->ShowPerformanceListManager(GetPerformanceListModel(), m_pApp->GetApplicationPerformanceLists());
}

void CPerformanceTransfer::ClearPerformanceLists(int arrangerId)
{
    // Empties the arranger's own lists. The manager's list belongs to the application and is not
    // touched.
    if (CInstrumentQL* arranger = FindArrangerQL(m_pApp->Instruments(), arrangerId))
        arranger->m_PerformanceLists.Clear();
}

void CPerformanceTransfer::OpenPerformanceListManager(int instrumentId, bool names)
{
    CInstrumentApplication* app = m_pApp->Instruments();
    CWorkspaceSettings* settings = app->GetWorkspaceSettings();
    CInstrument* instrument = app->FindInstrument(instrumentId);
    // The instrument must exist and be enabled in the workspace. If not, the box below names it,
    // with empty text for an instrument that was not found.
    if (settings && instrument && settings->IsInstrumentEnabled(instrumentId)) {
        // An open manager is set up again too: its rows follow the list as it is now.
        CInstrumentQL* arranger = names ? FindArrangerQL(app, instrumentId) : nullptr;
        // With names set, the manager shows the arranger's own lists, where a read puts its names;
        // otherwise, or when no arranger is found, it shows the application's lists.
        m_pApp->ShowPerformanceListManager(instrumentId, arranger ? &arranger->m_PerformanceLists
                                                                  : m_pApp->GetApplicationPerformanceLists());
        return;
    }
    CString text;
    text.Format("The data format of the currently loaded performance\nlist is valid for the %s %s.\n",
                instrument ? instrument->m_MakerName.GetString() : "", instrument ? instrument->m_ModelName.GetString() : "");
    text.AppendFormat("Currently this instrument is not activated in %s.\nPlease activate this instrument and try it "
                      "again!",
                      kProgramName);
    app->ShowMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

// Empties the manager's list or the arranger's own and sets it to file mode. 0 means done; every
// other code means that the list was not emptied, and the number tells at which check it stopped.
int CPerformanceTransfer::NewPerformanceList(int model, bool manager)
{
    CInstrumentApplication* app = m_pApp->Instruments();
    CInstrumentQL* arranger = FindArrangerQL(app, model);
    if (manager) {
        CPerformanceLists* lists = m_pApp->GetApplicationPerformanceLists();
        if (!lists)
            return 1;
        // Data in the manager is removed only with the user's consent; 35 reports that it was
        // kept.
        if (lists->GetCount() > 0) {
            CString text("Before you can work with a new performance list\nin the Performance List Manager, the "
                         "current data\nin the Performance List Manager must be removed.\n");
            text += "Do you want to continue and do you want toremove\nthe current data?";
            if (m_pApp->ShowMessageBoxButtons(text, "Remove Data", "Cancel") != 1)
                return 35;
        }
        // Checked before Clear, so that an unknown model does not cost the user the current list.
        if (!arranger) {
            app->ShowMessageBox("Cannot create new performance list\nbecause type of instrument is not known!",
                                MB_OK | MB_ICONERROR);
            return 1;
        }
        lists->Clear();
        // The format comes from the arranger of the chosen model and is set on the emptied list,
        // before any record is added.
        arranger->InitPerformanceRecordFormat(&lists->List(), app);
        lists->SetModeValue(PERFORMANCE_MODE_FILE);
        return 0;
    }
    if (!arranger) {
        app->ShowMessageBox("Cannot create new performance list\nbecause no access to the instrument!",
                            MB_OK | MB_ICONERROR);
        return 1;
    }
    // The arranger's own list is changed only for an instrument that has a settings record and is
    // enabled, and after the question about unsaved changes.
    CWorkspaceSettings* settings = app->GetWorkspaceSettings();
    INSTRUMENT_SETTINGS* record = settings ? settings->GetInstrumentSettings(model) : nullptr;
    if (!record)
        return 2;
    if (!record->m_Enabled)
        return 3;
    if (!m_pApp->QueryDiscardChanges(false, false, true))
        return 4;
    // EnsurePerformanceEditorMode reports here whether it had to switch; only then are the
    // displays redrawn, and after the lists have been cleared.
    bool changed = false;
    if (!arranger->EnsurePerformanceEditorMode(app, &changed))
        return 5;
    arranger->m_PerformanceLists.Clear();
    if (changed) {
        m_pApp->UpdateAllDisplays(model);
        app->UpdatePartPane(model, -1);
    }
    arranger->m_PerformanceLists.SetModeValue(PERFORMANCE_MODE_FILE);
    return 0;
}

int CPerformanceTransfer::LoadPerformanceListFile(int model, bool manager, int flag)
{
    CInstrumentApplication* app = m_pApp->Instruments();
    // The old list goes before the file is read, so a load that brings nothing leaves an empty
    // list. Refused consent ends here with the old list intact.
    if (NewPerformanceList(model, manager) != 0)
        return 1;
    CInstrumentQL* arranger = FindArrangerQL(app, model);
    if (!arranger)
        return 2;
    // The manager loads into the application's lists, but the arranger of the model still does the
    // reading.
    CPerformanceLists* lists = manager ? m_pApp->GetApplicationPerformanceLists() : &arranger->m_PerformanceLists;
    // A list of the arranger's own is compared with the arranger's when the notice lets it be read.
    arranger->OpenPerformanceListFile(false, app, lists, manager, flag, manager ? 0 : 1);
    // Success is judged by the records that arrived, so a cancelled or failed load gives the same
    // box and code.
    if (!lists || lists->List().GetCount() <= 0) {
        app->ShowMessageBox("No performances loaded!", MB_OK | MB_ICONEXCLAMATION);
        return 3;
    }
    return 0;
}

// ---- Commands -----------------------------------------------------------------------------------

CInstrumentQL* CPerformanceTransfer::SingleEnabledArranger(int* id) const
{
    // Succeeds only when exactly one instrument is enabled and it is an arranger; with two enabled
    // there is no telling which one a command means.
    CWorkspaceSettings* settings = m_pApp->Instruments()->GetWorkspaceSettings();
    int single = INSTRUMENT_NONE;
    if (!settings || settings->GetSingleEnabledInstrument(&single) != 1 || !IsArrangerId(single))
        return nullptr;
    // The id is filled in before the arranger is looked up, so it can be set even when the result
    // is null.
    if (id)
        *id = single;
    return FindArrangerQL(m_pApp->Instruments(), single);
}

// True means the command belongs here, even if it was cancelled or found nothing to work on; false
// leaves it to other handlers.
bool CPerformanceTransfer::OnCommand(UINT command)
{
    CInstrumentApplication* app = m_pApp->Instruments();
    switch (command) {
    case ID_PERFORMANCE_NEW_QL3:
    case ID_PERFORMANCE_NEW_QL4M:
    case ID_PERFORMANCE_NEW_QL6: {
        // The model numbers are 2 for the QL-3, 1 for the QL-4m and 3 for the QL-6.
        // GetCommandState compares with the same numbers, so both places must change together.
        const int model = command == ID_PERFORMANCE_NEW_QL3 ? 2 : command == ID_PERFORMANCE_NEW_QL4M ? 1 : 3;
        // The box on the file format the QL-3 shares with the QL-4m names the QL-3.
        if (command == ID_PERFORMANCE_NEW_QL3)
            app->ShowNotice(8, 1, INSTRUMENT_QL_3);
        // The model changes with the manager's list only: a list kept (cancelled) keeps its model.
        if (NewPerformanceList(model, true) != 0) {
            RefreshOpenManager();
            return true;
        }
        SetPerformanceListModel(model);
        OpenPerformanceListManager(model);
        return true;
    }
    case ID_PERFORMANCE_LOAD: {
        CPerformanceLists* lists = m_pApp->GetApplicationPerformanceLists();
        if (lists && lists->GetCount() > 0 &&
            app->ShowMessageBox("If a  new performance list is loaded into the Performance List Manager, all former "
                                "data in the Performance List Manager will be deleted.\n\nDo you really want to "
                                "continue and delete all data in the Performance List Manager?",
                                MB_YESNO | MB_ICONQUESTION) != IDYES)
            return true;
        // The file is read in the format of the model chosen last with one of the New commands.
        const int model = GetPerformanceListModel();
        if (LoadPerformanceListFile(model, true, 0) == 0)
            OpenPerformanceListManager(model);
        else
            RefreshOpenManager();  // a failed load may have emptied the list
        return true;
    }
    case ID_PERFORMANCE_SAVE_AS: {
        int id = INSTRUMENT_NONE;
        CInstrumentQL* arranger = SingleEnabledArranger(&id);
        CWorkspaceSettings* settings = app->GetWorkspaceSettings();
        INSTRUMENT_SETTINGS* record = settings ? settings->GetInstrumentSettings(id) : nullptr;
        if (arranger && record && record->m_Enabled)
            arranger->SavePerformanceListFile(true, app, nullptr);
        return true;
    }
    case ID_PERFORMANCE_MANAGER:
        // The command is a toggle: it closes an open manager and opens a closed one.
        if (m_pApp->IsPerformanceListManagerOpen())
            m_pApp->ClosePerformanceListManager();
        else
            OpenPerformanceListManager(GetPerformanceListModel());
        return true;
    case ID_PERFORMANCE_READ: {
        int id = INSTRUMENT_NONE;
        // TASK_READY as the request means that the read begins only when no other task is running.
        if (SingleEnabledArranger(&id))
            RequestPerformances(TASK_READY, id, 0, 0, 0);
        return true;
    }
    case ID_USB_MOUNTED_AT_QL:
    case ID_USB_MOUNTED_AT_PC: {
        const int mode = command == ID_USB_MOUNTED_AT_QL ? PERFORMANCE_MODE_NAMES : PERFORMANCE_MODE_FILE;
        CInstrumentQL* arranger = SingleEnabledArranger();
        // Choosing the mode that is already set does nothing.
        if (arranger && arranger->m_PerformanceLists.GetMode() != mode)
            arranger->m_PerformanceLists.SetMode(mode, app);
        return true;
    }
    default:
        return false;
    }
}

// Gives the check mark and the enabled state of a command. False means the command is not one of
// these, and state is then left untouched.
bool CPerformanceTransfer::GetCommandState(UINT command, PERFORMANCE_COMMAND_STATE* state)
{
    PERFORMANCE_COMMAND_STATE s;
    CInstrumentApplication* app = m_pApp->Instruments();
    switch (command) {
    case ID_PERFORMANCE_NEW_QL3:
        s.checked = GetPerformanceListModel() == 2;
        break;
    case ID_PERFORMANCE_NEW_QL4M:
        s.checked = GetPerformanceListModel() == 1;
        break;
    case ID_PERFORMANCE_NEW_QL6:
        s.checked = GetPerformanceListModel() == 3;
        break;
    // These two keep the defaults of PERFORMANCE_COMMAND_STATE.
    case ID_PERFORMANCE_LOAD:
    case ID_ALWAYS_ENABLED:
        break;
    case ID_PERFORMANCE_SAVE_AS: {
        int id = INSTRUMENT_NONE;
        CInstrumentQL* arranger = SingleEnabledArranger(&id);
        CWorkspaceSettings* settings = app->GetWorkspaceSettings();
        INSTRUMENT_SETTINGS* record = settings ? settings->GetInstrumentSettings(id) : nullptr;
        // Saving needs at least one record in the arranger's own list; what the manager holds does
        // not count here.
        s.enabled = arranger && record && record->m_Enabled && arranger->m_PerformanceLists.List().GetCount() > 0;
        break;
    }
    case ID_PERFORMANCE_MANAGER: {
        CPerformanceLists* lists = m_pApp->GetApplicationPerformanceLists();
        s.enabled = lists && lists->GetCount() > 0;
        break;
    }
    case ID_PERFORMANCE_READ: {
        CInstrumentQL* arranger = SingleEnabledArranger();
        // Reading is offered only while the arranger's lists are in names mode, the mode an
        // ordinary read ends in.
        s.enabled = arranger && arranger->m_PerformanceLists.GetMode() == PERFORMANCE_MODE_NAMES;
        break;
    }
    case ID_USB_MOUNTED_AT_QL:
    case ID_USB_MOUNTED_AT_PC: {
        CInstrumentQL* arranger = SingleEnabledArranger();
        // The two USB commands act as a pair: the one that matches the current mode carries the
        // check mark, and both are disabled without a single enabled arranger.
        const int mode = command == ID_USB_MOUNTED_AT_QL ? PERFORMANCE_MODE_NAMES : PERFORMANCE_MODE_FILE;
        s.enabled = arranger != nullptr;
        s.checked = arranger && arranger->m_PerformanceLists.GetMode() == mode;
        break;
    }
    default:
        return false;
    }
    // A null state is allowed, for callers that only ask whether the command is known.
    if (state)
        *state = s;
    return true;
}
