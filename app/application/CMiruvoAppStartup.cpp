// CMiruvoApp: the model side of start-up and shutdown: run-time state, command line, log file,
// registry, toolbar guard, instruments and controllers with their threads, the message thread,
// the system data files at start and exit.
#include "app/application/CMiruvoApp.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>

#include "app/application/AppWindows.h"
#include "app/application/OperationModeChanges.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/COutputMIDI.h"
#include "app/midi/MessageRing.h"
#include "app/shared/TaskState.h"
#include "app/shared/ThreadMessages.h"
#include "data/patchcharts/PatchCharts.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/profile/Profile.h"
#include "platform/thread/CWinThread.h"
#include "platform/thread/ThreadMessages.h"
#include "suite/Miruvo.h"

namespace {

// The longest wait, in milliseconds, that CheckMidiThreads grants one thread for its ready event.
// It is atomic so that a new value can be set without a lock while a check is under way.
std::atomic<DWORD> g_ThreadReadyBound{7500};

// The folder of a file's path (up to its last separator).
CString FolderOf(const CString& path)
{
    int cut = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (IsPathSeparator(path[i]))
            cut = i;
    // A cut at index 0 counts as no folder: "/x.ini" and "x.ini" both give an empty string,
    // "a/b/x.ini" gives "a/b".
    return cut > 0 ? path.Left(cut) : CString();
}

// A line of the one log (MIRUVO's log file in the program, while one is open).
void Log(const char* text)
{
    LogWrite(LogCategory::General, "%s", text);
}

} // namespace

DWORD CMiruvoApp::SetThreadReadyBound(DWORD milliseconds)
{
    return g_ThreadReadyBound.exchange(milliseconds);
}

// Brings the object to the state before a start. Pointers and marks get their empty values without
// ending or freeing what they stood for, so the message thread and the news thread of an earlier
// run have to be ended first. It must run before ApplyCommandLine, whose log settings it would
// clear.
void CMiruvoApp::ResetRunTimeState()
{
    g_pMiruvoApp = this;
    SetInstrumentApplication(this);
    LongMessageRingsReset();
    SysExJobInit(&m_SysExJob);
    m_SysExJobControl.cancel.store(0);
    // A signal left from an earlier run would let a waiter pass too early; CompleteStartup sets
    // m_EventStartupDone again.
    m_EventStartupDone.ResetEvent();
    m_EventThreadsStarted.ResetEvent();
    m_EventInputAck.ResetEvent();
    m_pMessageThread = nullptr;
    m_pNewsThread = nullptr;
    m_pTrackView = nullptr;
    m_pTableView = nullptr;
    SetTaskState(TASK_STARTING);
    m_ReadyTime.store(0);
    m_DisplayState = DISPLAY_TIMER_STATE{};
    m_PartPaneDirty.store(0);
    m_ProgressShown = 0;
    m_ReceivedReplies.store(0);
    NameOfTool = "VEXA";
    m_Logging.store(false);
    {
        std::lock_guard<std::mutex> lock(m_TextLock);
        m_LogDirectory.Empty();
        m_LogFilePath.Empty();
    }
    for (int& bits : m_NoticeBits)
        bits = 0;
    m_StartTime.store(0);
    m_FileVersion[0] = m_FileVersion[1] = m_FileVersion[2] = 0;
    m_StartingUp.store(1);
    m_StartupFiles.Clear();
    m_ExitLeftFilesUnwritten = false;
    m_CsvSeparator = ';';
    m_DpiScaleX = 1.0f;
    m_DpiScaleY = 1.0f;
    m_MidiActive.store(0);
    m_MidiOutActive.store(0);
}

void CMiruvoApp::SetProgramPath(const char* programPath)
{
    m_ProgramPath = programPath ? programPath : "";
    int cut = -1;
    for (int i = 0; i < m_ProgramPath.GetLength(); ++i)
        if (IsPathSeparator(m_ProgramPath[i]))
            cut = i;
    // Without a separator the current directory stands in: "vexa" gives ".", "/opt/vexa/bin" gives
    // "/opt/vexa". A null path has become an empty text above and gives "." as well.
    m_InstallDir = cut < 0 ? CString(".") : m_ProgramPath.Left(cut);
}

// An option that is absent leaves the former value alone. StartLogFile uses the result, so this
// has to run before it.
void CMiruvoApp::ApplyCommandLine(const char* commandLine)
{
    COMMAND_LINE_OPTIONS options = ParseCommandLine(commandLine);
    if (options.LogFile)
        m_Logging.store(true);
    if (options.HasLogName) {
        std::lock_guard<std::mutex> lock(m_TextLock);
        m_LogDirectory = options.LogDirectory;
    }
}

// Opens the log from the mark and the folder that the command line left. LogFileStart gets copies
// and writes its results into them, so m_TextLock is held for the two assignments only and not
// during the file work. The reply counters start at zero because the message at the close counts
// for one log file.
void CMiruvoApp::StartLogFile()
{
    m_UndefinedReplies.store(0);
    m_UnprocessedReplies.store(0);
    // Without a folder of its own the log goes into the user's data directory of the program.
    CString directory = m_LogDirectory.IsEmpty() ? UserDataDirectory() : m_LogDirectory;
    CString path = m_LogFilePath;
    CString run = m_LogDirectory;
    int startTime = 0;
    LogFileStart(m_Logging.load(), &directory, "VEXA", &path, &run, &startTime);
    {
        std::lock_guard<std::mutex> lock(m_TextLock);
        m_LogFilePath = path;
        m_LogDirectory = run;
    }
    m_StartTime.store(static_cast<DWORD>(startTime));
    Log("Logfile started\n");
}

void CMiruvoApp::SetFileVersion(int major, int minor, int build)
{
    m_FileVersion[0] = major;
    m_FileVersion[1] = minor;
    m_FileVersion[2] = build;
    CString text;
    text.Format("File Version %d.%d  Build %d\n", major, minor, build);
    Log(text);
}

// Loads the settings from the selected profile. m_InitialConfigPending ends as true in two cases:
// the registry is to be ignored, and then nothing is read or written here, or LoadSettings fails.
void CMiruvoApp::ReadRegistry()
{
    SelectRegistryProfile();
    m_InitialConfigPending = false;
    if (m_RegistryIgnore) {
        m_InitialConfigPending = true;
        return;
    }
    Log("Read Registry start \n");
    if (!LoadSettings())
        m_InitialConfigPending = true;
    // With the log on, the settings are written straight after the read, also after a failed one.
    if (m_Logging.load())
        SaveSettings(true);
    Log("Read Registry complete \n");
}

// Claims the profile for this program. False means that another one holds it, and the caller has
// to end the start; with no profile file, or when the lock file cannot be made, the start goes on
// without a lock. For a profile "a/v.ini" the two files beside it are "a/v.ini.instance" and
// "a/v.ini.lock".
bool CMiruvoApp::TakeProfileLock()
{
    SelectRegistryProfile();
    const CString profile = GetProfileFilePath();
    if (profile.IsEmpty())
        return true;
    const CString instance = profile + ".instance";
    const CString saveLock = profile + ".lock";
    // Which of them the start makes; the profile itself is watched from here on: what the start
    // writes of it, and only that, is put back when the start ends.
    m_StartupFiles.NoteFolder(FolderOf(profile));
    // Asked before Take, which can create the instance file: afterwards a file made by this start
    // could not be told from one that was there before.
    const bool instanceThere = FileExists(instance);
    const bool saveLockThere = FileExists(saveLock);
    switch (m_InstanceLock.Take(instance.GetString())) {
    case CInstanceLock::LOCK_TAKEN:
        m_StartupFiles.NoteLockFile(instance, instanceThere);
        m_StartupFiles.NoteLockFile(saveLock, saveLockThere);
        m_StartupFiles.NoteFile(profile);
        return true;
    case CInstanceLock::LOCK_NO_FILE:
        // Another VEXA may write the profile meanwhile: a write of its own is not put back over it.
        Log("  The profile's instance lock cannot be made: another VEXA on this profile goes unnoticed\n");
        m_StartupFiles.NoteFile(profile);
        return true;
    case CInstanceLock::LOCK_HELD:
        break;
    }
    // The profile and its folder are the other program's: nothing of them is put back.
    m_StartupFiles.Clear();
    Log("  VEXA runs already with this profile: this start ends\n");
    ShowMessageBox("VEXA is already running.\n\nOnly one VEXA at a time can work with the same settings and "
                   "MIDI instruments: this second start ends here, and the VEXA that is running keeps its "
                   "settings and files.",
                   MB_OK | MB_ICONSTOP);
    return false;
}

// Decides from m_ToolbarsDisplay whether the toolbars may appear. 0 switches them off, after a
// notice; with any other value and m_Toolbars set, 2 is stored and saved at once, so the mark is
// in the profile even if this run ends early.
void CMiruvoApp::ApplyToolbarGuard()
{
    constexpr int kToolbarNotice = 11;
    if (m_Settings.m_ToolbarsDisplay == 0) {
        // Only the low 16 bits decide: the notice is shown while they are all zero. The user's
        // choice not to see it again sets all of them and leaves the upper half of the word as it
        // was.
        if ((m_NoticeBits[kToolbarNotice] & 0xFFFF) == 0 && m_pWindows) {
            bool doNotShow = false;
            m_pWindows->ShowInformation(kToolbarNotice, INSTRUMENT_NONE, &doNotShow);
            if (doNotShow)
                m_NoticeBits[kToolbarNotice] |= 0xFFFF;
        }
        // The log lines below ask for m_Toolbars first and would otherwise report the toolbars as
        // enabled.
        m_Settings.m_Toolbars = 0;
    }
    if (m_Settings.m_Toolbars && m_Settings.m_ToolbarsDisplay != 0) {
        m_Settings.m_ToolbarsDisplay = 2;
        SaveSettings(false);
    }
    if (m_Logging.load()) {
        if (m_Settings.m_Toolbars)
            Log("  => Toolbars enabled\n");
        else if (m_Settings.m_ToolbarsDisplay != 0)
            Log("  => Toolbars disabled by user\n");
        else
            Log("  => Toolbars disabled by program to avoid crash\n");
    }
}

// ---- Instruments and controllers.

int CMiruvoApp::AllocateInstruments()
{
    // Sets up the instruments in a fixed order: list, threads, models, check of the threads,
    // General MIDI data, part owners. The result is the number of enabled instruments; it is 0
    // when none is enabled, when the system refused a thread and when CheckMidiThreads failed. In
    // the two failure cases the later steps do not run, and threads already started are left as
    // they are.
    Log("Allocate memory for instruments started\n");
    int count = 0;
    if (InstrumentListSize() == 0) {
        for (int i = 0; i < 4; ++i) {
            CString text;
            text.Format("    Allocate memory for instrument %d!\n", i);
            Log(text);
            // The list points to members of the application, so it owns nothing. Index 0 is
            // m_SoundModule, and 1 to 3 are m_ArrangersQL[0] to [2]; the index is also the type id
            // under which the settings are asked.
            CInstrument* instrument = i == 0 ? &m_SoundModule : &m_ArrangersQL[i - 1];
            instrument->m_TypeId = static_cast<std::int16_t>(i);
            text.Format("    Insert instrument %d into list of instruments!\n", i);
            Log(text);
            m_InstrumentList[i] = instrument;
            // The count grows after the pointer is in place and with release order: a thread that
            // loads it with acquire order never sees an index whose pointer is still missing.
            m_InstrumentCount.store(i + 1, std::memory_order_release);
        }
    }
    for (int i = 0; i < InstrumentListSize(); ++i) {
        CString text;
        text.Format("    Check settings of instrument %d\n", i);
        Log(text);
        if (m_Settings.IsInstrumentEnabled(m_InstrumentList[i]->m_TypeId))
            ++count;
    }
    Log("Allocate memory for instruments done (Error Code 0)\n");
    ShowBusyDisplay("Start the MIDI threads", BUSY_KEEP_BITMAP);
    Log("Start the MIDI threads\n");
    // Refusals before this point do not count, as only a change from this reading ends the start.
    const unsigned refused = RefusedThreadStarts();
    for (int i = 0; i < InstrumentListSize(); ++i) {
        CInstrument* instrument = m_InstrumentList[i];
        if (m_Settings.IsInstrumentEnabled(instrument->m_TypeId))
            instrument->StartThreads(this);
        else
            instrument->StopThreads(false, this);
        // A thread the system refused ends the start: the rest would be refused as well.
        if (RefusedThreadStarts() != refused) {
            Log("    A thread of the instruments cannot start\n");
            return 0;
        }
    }
    Log("Initialization of instruments started ... \n");
    for (int i = 0; i < InstrumentListSize(); ++i) {
        CInstrument* instrument = m_InstrumentList[i];
        // A failed model is noted in the log and does not end the start; the instrument stays in
        // the list and in the count.
        if (instrument->InitByType(this, i, 0) != 0) {
            CString text;
            text.Format("    Instrument %d: its model could not be set up\n", i);
            Log(text);
        }
    }
    Log("Initialization of instruments done.\n");
    if (CheckMidiThreads(true, false, false) != 0)
        return 0;
    Log("Initialize data for General MIDI 1 and 2\n");
    m_InstrumentGM.InitGeneralMidi(INSTRUMENT_GM);
    m_InstrumentGM2.InitGeneralMidi(INSTRUMENT_GM2);
    Log("Set pointers to instruments correctly\n\n");
    SetPartOwners();
    return count;
}

void CMiruvoApp::AllocateControllers()
{
    Log("Allocate the external MIDI controllers: Controller 1\n");
    if (ControllerListSize() == 0) {
        for (int i = 0; i < 3; ++i) {
            CString text;
            text.Format("    Allocate memory for controller %d!\n", i);
            Log(text);
            text.Format("    Insert controller %d into list of controllers !\n", i);
            Log(text);
            m_ControllerList[i] = &m_MidiControllers[i];
            m_ControllerCount.store(i + 1, std::memory_order_release);
        }
    }
    Log("Initialization of controllers started ... \n");
    for (int i = 0; i < ControllerListSize(); ++i) {
        // Controller ids count down: list index 0 gets INSTRUMENT_CONTROLLER_1, index 1 the id one
        // below it, index 2 the id two below.
        int id = INSTRUMENT_CONTROLLER_1 - i;
        CController* controller = m_ControllerList[i];
        CString stored = GetControllerName(id);
        // A stored name counts only if settings for this id exist and the name is not empty. It is
        // set before Init, whose second argument is then false; without one Init gets true.
        bool storedName = m_Settings.GetInstrumentSettings(id) && !stored.IsEmpty();
        if (storedName) {
            controller->m_ModelName = stored;
            controller->m_MakerName = "MIDI";
        }
        controller->Init(id, !storedName);
    }
    Log("Initialization of controllers done.\n");
}

// Makes sure that the MIDI threads of the enabled devices answer. Inputs are checked for
// instruments, controllers or both, outputs only for instruments. The result is 1 only if an
// output of an instrument is missing or does not get ready; a failed input is shown and logged but
// leaves the result at 0.
int CMiruvoApp::CheckMidiThreads(bool instruments, bool controllers, bool quiet)
{
    DWORD bound = g_ThreadReadyBound.load();
    auto checkInput = [&](CInstrument* instrument) {
        if (!m_Settings.IsInstrumentEnabled(instrument->m_TypeId))
            return;
        CString text;
        CInputMIDI* input = instrument->GetInputThread();
        if (!input) {
            text.Format("Threads of %s %s required to receive messages via MIDI/USB! was not successfully "
                        "started.\n\nPlease close the application and start it again.",
                        instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
        } else if (InputThreadReady(instrument) && input->GetInstrument() == instrument) {
            // Ready for this instrument already: its part tables stay.
            instrument->BindThreads(this);
            return;
        } else {
            CEvent* ready = instrument->GetEvent(EVENT_INPUT_READY);
            // Reset before the post: a signal left from before would end the wait at once, and a
            // reset after the post could wipe out the answer.
            ready->ResetEvent();
            // If the post fails, the wait is skipped, so a refused message does not cost the whole
            // bound.
            bool answered = instrument->PostToInput(TM_IN_INIT, quiet ? 0 : 307, instrument->m_TypeId) &&
                            WaitForSingleObject(ready, bound) == WAIT_OBJECT_0;
            if (answered && InputThreadReady(instrument)) {
                instrument->BindThreads(this);
                return;
            }
            text.Format("Threads of %s %s required to receive messages via MIDI/USB! was not successfully "
                        "initialized.\n\nPlease close the application and start it again.",
                        instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
        }
        ShowMessageBox(text, MB_OK | MB_ICONERROR);
        LogWrite(LogCategory::General, "%s\n", static_cast<const char*>(text));
    };
    if (instruments)
        for (int i = 0; i < InstrumentListSize(); ++i)
            checkInput(m_InstrumentList[i]);
    if (controllers)
        for (int i = 0; i < ControllerListSize(); ++i)
            checkInput(m_ControllerList[i]);
    if (!instruments)
        return 0;
    bool failed = false;
    for (int i = 0; i < InstrumentListSize(); ++i) {
        CInstrument* instrument = m_InstrumentList[i];
        if (!m_Settings.IsInstrumentEnabled(instrument->m_TypeId))
            continue;
        // One missing thread settles the result, but the loop goes on so that the other outputs
        // are initialised all the same.
        if (!instrument->GetOutputThread()) {
            failed = true;
            continue;
        }
        CEvent* ready = instrument->GetEvent(EVENT_OUTPUT_READY);
        ready->ResetEvent();
        // There is no short cut for an output that is ready already: each call initialises it
        // anew. The waits add up: with the bound of 7500, three silent outputs take 22500
        // milliseconds.
        bool answered = instrument->PostToOutput(TM_OUT_INIT, 0, instrument->m_TypeId) &&
                        WaitForSingleObject(ready, bound) == WAIT_OBJECT_0;
        if (!answered || !OutputThreadReady(instrument))
            failed = true;
    }
    if (failed) {
        const char* text = "Cannot start the threads required for\nthe communication with MIDI/USB!";
        ShowMessageBox(text, MB_OK | MB_ICONERROR);
        LogWrite(LogCategory::General, "%s\n", static_cast<const char*>(text));
        return 1;
    }
    return 0;
}

// Gives each part a pointer back to its instrument or controller. Empty slots and a missing
// m_Parts array are passed over, so parts created after the call are not covered by it.
void CMiruvoApp::SetPartOwners()
{
    auto own = [](CInstrument* instrument) {
        for (int p = 0; p < instrument->m_PartCount; ++p)
            if (instrument->m_Parts && instrument->m_Parts[p])
                instrument->m_Parts[p]->SetOwner(instrument);
    };
    for (int i = 0; i < InstrumentListSize(); ++i)
        own(m_InstrumentList[i]);
    for (int i = 0; i < ControllerListSize(); ++i)
        own(m_ControllerList[i]);
}

// Starts or stops each controller's threads as the settings say. The first refused start ends the
// loop and leaves the remaining controllers untouched; SelectActiveArranger runs in either case. A
// caller that must know of a refusal has to compare RefusedThreadStarts itself.
void CMiruvoApp::StartControllerThreads()
{
    ShowBusyDisplay("Start the MIDI threads", BUSY_KEEP_BITMAP);
    Log("Start the MIDI threads\n");
    const unsigned refused = RefusedThreadStarts();
    for (int i = 0; i < ControllerListSize() && RefusedThreadStarts() == refused; ++i) {
        CController* controller = m_ControllerList[i];
        if (m_Settings.IsInstrumentEnabled(controller->m_TypeId))
            controller->StartThreads(this);
        else
            controller->StopThreads(false, this);
    }
    SelectActiveArranger();
}

// Ends the capture while the threads still run. The two posts to the monitor's thread are only
// queued, so it may go on for a moment after the return.
void CMiruvoApp::StopAllInputs()
{
    for (int i = 0; i < InstrumentListSize(); ++i)
        m_InstrumentList[i]->StopInputCapture();
    for (int i = 0; i < ControllerListSize(); ++i)
        m_ControllerList[i]->StopInputCapture();
    if (CInputMIDI* monitor = m_OnlineMonitor.GetMonitorThread()) {
        PostThreadMessage(monitor->m_nThreadID, TM_IN_MONITOR_OFF, 0, 0);
        PostThreadMessage(monitor->m_nThreadID, TM_IN_RECORD_OFF, 0, 0);
    }
}

void CMiruvoApp::StopAllOutputs()
{
    for (int i = 0; i < InstrumentListSize(); ++i)
        m_InstrumentList[i]->StopOutputEcho();
    for (int i = 0; i < ControllerListSize(); ++i)
        m_ControllerList[i]->StopOutputEcho();
}

void CMiruvoApp::TerminateThreads()
{
    // Every instrument and controller whose threads run, also one disabled during the run (a
    // disabled one's threads would outlive the program otherwise).
    auto terminate = [this](CInstrument* instrument) {
        if (m_Settings.IsInstrumentEnabled(instrument->m_TypeId) || instrument->GetInputThread() ||
            instrument->GetOutputThread() || instrument->GetProcessThread())
            instrument->StopThreads(true, this);
    };
    for (int i = 0; i < InstrumentListSize(); ++i)
        terminate(m_InstrumentList[i]);
    for (int i = 0; i < ControllerListSize(); ++i)
        terminate(m_ControllerList[i]);
}

// On this scale a lower number means a higher priority: from 0 the process goes to -10, while one
// at -10 or below is left alone. Going lower needs rights that a normal user often lacks, so a
// refusal is logged and the program runs on.
void CMiruvoApp::RaiseProcessPriority()
{
    // getpriority can return -1 as a true value, so only errno tells an error from a result, and
    // it has to be zero beforehand.
    errno = 0;
    int current = getpriority(PRIO_PROCESS, 0);
    if (errno == 0 && current > -10 && setpriority(PRIO_PROCESS, 0, -10) != 0)
        LogWrite(LogCategory::Thread, "The high priority was refused: %s", std::strerror(errno));
    ReportWithBlank("Increase Process Priority from Normal to High Priority\n", TEXT_CLASS_PRIORITY);
}

// ---- The system data files at start.

void CMiruvoApp::ReadSystemDataFiles()
{
    // Four reads with the same frame: busy text, a line at the beginning, the read, a line at the
    // end. The closing line says only that the read is over, as no result is looked at.
    ShowBusyDisplay("Load subsitution tables", BUSY_KEEP_BITMAP);
    ReportProgress("Read substitution tables started ...", TEXT_CLASS_FILES, TAB_GENERAL, 0, 0);
    ReadSubstitutionTable();
    ReportWithBlank("Read substitution tables done", TEXT_CLASS_FILES);

    ShowBusyDisplay("Read favorite sounds", BUSY_KEEP_BITMAP);
    ReportProgress("Read favorite ranking of sounds started ...", TEXT_CLASS_FILES, TAB_GENERAL, 0, 0);
    ReadFavorites(true);
    ReportWithBlank("Read favorite ranking of sounds done", TEXT_CLASS_FILES);

    ShowBusyDisplay("Read external styles", BUSY_KEEP_BITMAP);
    ReportProgress("Read external styles started ...", TEXT_CLASS_STYLES, TAB_GENERAL, 0, 0);
    LoadExternalStyles();
    ReportWithBlank("Read external styles done", TEXT_CLASS_STYLES);

    ShowBusyDisplay("Read user-defined instruments", BUSY_KEEP_BITMAP);
    ReportProgress("Read user-defined instruments started", TEXT_CLASS_FILES, TAB_GENERAL, 0, 0);
    ReadUserInstruments(false);
    ReportWithBlank("Read user-defined instruments done ", TEXT_CLASS_FILES);
}

void CMiruvoApp::EnterStartupMode()
{
    ReportProgress("MIDI Ports will be activated and opened", TEXT_CLASS_PORTS, TAB_GENERAL, 0, 0);
    // From here the state is no longer TASK_STARTING, which CompleteStartup takes as its sign to
    // show the output pane.
    SetTaskState(TASK_READY);
    ReportProgress("Set Mode of Instruments", TEXT_CLASS_PORTS, TAB_GENERAL, 0, 0);
    ShowBusyDisplay("Set Mode of Instruments", BUSY_KEEP_BITMAP);
    ReportProgress("Enter Operation Mode of Instrument", TEXT_CLASS_PORTS, TAB_GENERAL, 0, 0);
    ChangeOperationMode(this, m_Settings.m_OperationMode.load(), true, false, true, true);
    ReportProgress("Read configuration from instrument and set specific parameters", TEXT_CLASS_PORTS, TAB_GENERAL, 0,
                   0);
    SendConnectionChecks(false);
    ReadInstrumentConfiguration(0);
}

void CMiruvoApp::CompleteStartup()
{
    ShowBusyDisplay("Complete initial configuration", BUSY_KEEP_BITMAP);
    DWORD now = timeGetTime();
    m_ReadyTime.store(now);
    m_Recorder.m_ReadyTime.store(now);
    m_MonitorTimeBase.store(now);
    StartTimers();
    ShowBusyDisplay("Initialization completed", BUSY_CLOSE);
    Log("Miruvo App: Init Instance: Task completed! \n\n");
    if (m_TaskState.load() != TASK_STARTING) {
        SetOutputPaneAutoHide(true, 0);
        ShowOutputPane(true, 0);
        // The start-up's own lines are what the message window shows first.
        if (m_pWindows && m_pWindows->HasMainWindow())
            m_pWindows->ActivateOutputTab(TAB_GENERAL, true, 0);
    }
    // The signal comes before the mark is cleared, so a thread woken by it can still read
    // m_StartingUp as 1 for a moment.
    m_EventStartupDone.SetEvent();
    m_StartingUp.store(0);
}

// Acts only if exactly one instrument is enabled and its ports are open; with none or two enabled
// it returns at once.
void CMiruvoApp::SendSingleInstrumentConfiguration()
{
    int id = INSTRUMENT_NONE;
    if (m_Settings.GetSingleEnabledInstrument(&id) != 1)
        return;
    CInstrument* instrument = FindInstrument(id);
    if (instrument && instrument->ArePortsOpen(true, false))
        SaveConfiguration(false, true, 0, id);
}

CString CMiruvoApp::PatchScriptFolder() const
{
    return UserDataDirectory() + "/Temp";
}

// The two scripts are independent: if one fails, this is logged and the other is still tried.
void CMiruvoApp::WritePatchScripts()
{
    CString folder = PatchScriptFolder();
    CreateDirectoryTree(folder);
    CString tones = folder + "/CubasePatchNames Tones.txt";
    if (!m_ArrangersQL[0].WriteCubasePatchScript(tones, &m_InstrumentGM))
        LogWrite(LogCategory::Files, "The patch-name script %s was not written", tones.GetString());
    CString styles = CInstrumentQL::StyleScriptPath();
    if (!m_ArrangersQL[0].ExportCubaseScript(styles))
        LogWrite(LogCategory::Files, "The patch-name script %s was not written", styles.GetString());
}

// ---- Shutdown.

int CMiruvoApp::PrepareExit(bool asked)
{
    // Ends the program in this order: unsaved work, data files and window place, log, operation
    // mode, documents, threads and memory. The files come early because EndThreadsAndFree frees
    // tables such as m_SubstitutionTable. The result is 0 in every case.
    Log(" Miruvo App: Prepare Exit Instance: Start\n");
    // Set first: in this state the log is not opened again after its close, and EndSoundScan
    // starts no timer.
    SetTaskState(TASK_CLOSING);
    // The close handler has asked already: the unsaved work goes without a question. Asked here,
    // a decline cannot keep the program.
    if (asked)
        DiscardChanges();
    else if (!QueryDiscardChanges(true, true, true))
        Log("  Unsaved changes were kept by the user, but the program ends: they are dropped\n");

    // The system data files and the window's place in the profile; the files that could not be
    // written are named while the log is still open, then it closes.
    std::vector<CString> unwritten;
    WriteSystemDataFiles(true, &unwritten);
    WINDOW_RECT rect;
    if (m_pWindows && m_pWindows->GetWindowRect(&rect)) {
        m_Settings.m_WindowRect = rect;
        if (!SaveSettings(false))
            unwritten.push_back(GetProfileFilePath());
    }
    ReportUnwrittenFiles(unwritten);
    m_ExitLeftFilesUnwritten = !unwritten.empty();
    // The files are written already, so the second argument skips them; the logs are closed, and
    // the counts of unclear replies may be shown.
    WriteSystemDataAndCloseLogs(true, true);
    m_MidiActive.store(0);
    m_MidiOutActive.store(0);
    {
        // Emptied only now because the message at the close names m_LogFilePath.
        std::lock_guard<std::mutex> lock(m_TextLock);
        m_LogFilePath.Empty();
        m_LogDirectory.Empty();
    }
    ExitOperationMode(this);
    CloseDisabledDocuments();
    EndThreadsAndFree();
    return 0;
}

void CMiruvoApp::AbandonStartup()
{
    Log(" Miruvo App: Start-up abandoned\n");
    SetTaskState(TASK_CLOSING);
    m_MidiActive.store(0);
    m_MidiOutActive.store(0);
    // The threads end before the files are put back, so that none of them writes behind Restore.
    EndThreadsAndFree();
    // The start ends in order, not in a crash: what it wrote goes (the toolbar guard's mark of a
    // start under way too), what it made is removed; the lock file last, while it is still held.
    if (!m_StartupFiles.Restore())
        Log("  Not every file that the start changed could be put back\n");
    m_InstanceLock.Release();
    // Last, so that the line above still reaches the log. The data files are skipped: writing them
    // now could change again what Restore has put back.
    WriteSystemDataAndCloseLogs(false, true);
}

// Shared by PrepareExit and AbandonStartup, which both set TASK_CLOSING before. Without that state
// EndSoundScan would set the display and status timers going again.
void CMiruvoApp::EndThreadsAndFree()
{
    m_EditorPlayer.EndPlayThread();

    // The monitor's stop is a message to its thread, so this has to run while that thread is
    // alive.
    StopAllInputs();
    StopAllOutputs();
    // The arrangers' workers first: their sends use the input threads' part tables (a send still
    // running leaves out the rest).
    for (CInstrumentQL& arranger : m_ArrangersQL)
        arranger.StopThreads();
    TerminateThreads();
    StopNewsThread();
    EndSoundScan();
    StopMessageThread();
    KillTimers();

    // What the threads used goes only after they ended.
    SubstitutionTableFree(&m_SubstitutionTable);
    FreeUserInstruments();
    PatchChartsRemove();
    LongMessageRingsFree();
}

bool CMiruvoApp::WriteSystemDataInto(const CString& directory)
{
    // The writers write where the settings point: there, for the time of the writes.
    const CString former = m_Settings.m_SystemDataDirectory;
    // Until the former value is back, each reader of this setting gets the directory given here,
    // so no other thread should use it meanwhile. The former value returns after a failed write
    // too.
    m_Settings.m_SystemDataDirectory = directory;
    const bool ok = WriteSystemDataAndCloseLogs(false, false);
    m_Settings.m_SystemDataDirectory = former;
    return ok;
}

// Writes the data files unless skipFiles is set, then closes the log and ends the recording of the
// instruments. The result speaks of the files only: it is true when they were skipped, and no
// trouble with the log changes it.
bool CMiruvoApp::WriteSystemDataAndCloseLogs(bool verbose, bool skipFiles, std::vector<CString>* unwritten)
{
    const bool ok = skipFiles || WriteSystemDataFiles(verbose, unwritten);
    Log(" Miruvo App: Close Logfile\n");
    if (m_Logging.load()) {
        LogFileStop();
        int undefined = m_UndefinedReplies.load();
        int unprocessed = m_UnprocessedReplies.load();
        if ((undefined > 0 || unprocessed > 0) && verbose) {
            CString text;
            text.Format("MIDI Messages saved in Logfile\n \"%s\" \n => %d messages undefined \n => %d messages defined "
                        "but not processeed",
                        m_LogFilePath.GetString(), undefined, unprocessed);
            ShowMessageBox(text, MB_OK | MB_ICONINFORMATION);
        }
        // If the program goes on, the log is opened again and the reply counters begin anew with
        // it; at the end it stays closed.
        if (m_TaskState.load() != TASK_CLOSING) {
            m_UndefinedReplies.store(0);
            m_UnprocessedReplies.store(0);
            m_Logging.store(true);
            CString directory = GetLogFolder();
            CString path = m_LogFilePath;
            // The two null arguments leave m_LogDirectory and m_StartTime as they were.
            LogFileStart(true, &directory, "VEXA", &path, nullptr, nullptr);
            std::lock_guard<std::mutex> lock(m_TextLock);
            m_LogFilePath = path;
        }
    }
    Log(" Miruvo App: Close Logfile(s) of instruments\n");
    if (m_OnlineMonitor.GetInId() != INSTRUMENT_NONE && m_OnlineMonitor.GetInKind() == 1)
        if (CInstrument* instrument = FindInstrument(m_OnlineMonitor.GetInId()))
            instrument->PostToInput(TM_IN_RECORD_OFF, 0, 0);
    if (m_OnlineMonitor.GetOutId() != INSTRUMENT_NONE && m_OnlineMonitor.GetOutKind() == 2)
        if (CInstrument* instrument = FindInstrument(m_OnlineMonitor.GetOutId()))
            instrument->PostToOutput(TM_OUT_CAPTURE_ECHO_OFF, 0, 0);
    return ok;
}

// A missing thread counts as not ready, so callers need no test of their own.
bool CMiruvoApp::InputThreadReady(CInstrument* instrument)
{
    CInputMIDI* input = instrument->GetInputThread();
    return input && input->GetReady() != 0;
}

bool CMiruvoApp::OutputThreadReady(CInstrument* instrument)
{
    COutputMIDI* output = instrument->GetOutputThread();
    return output && output->IsInitialised();
}
