/*
 * Carries the program from start-up through the message loop to the teardown, and links the
 * application object m_App with its windows. InitInstance runs StartUp, whose failures end in
 * AbortStartup; after Run, ExitInstance takes back what StartUp registered. Requests of the frame
 * are passed on to m_App, while the window methods further down work in the other direction and
 * check m_MainFrame where they use it, since they can be called while no frame exists. Two atomic
 * pointers, m_MonitorFrame and m_TransferDialog, serve calls from other threads and are emptied
 * before the windows are destroyed.
 */
#include "app/main/CVexaApp.h"

#include <malloc.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <system_error>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "app/instruments/CInputMIDI.h"
#include "app/instruments/COutputMIDI.h"
#include "app/main/AddressSpaceRoom.h"
#include "app/main/CAppCommands.h"
#include "app/main/CDialogSystemDirectory.h"
#include "app/main/CVexaViewApplication.h"
#include "app/midi/KeyOperations.h"
#include "app/shared/CommandIds.h"
#include "app/shared/OperationMode.h"
#include "app/shared/TaskState.h"
#include "app/shared/ThreadMessages.h"
#include "app/songs/CEditorStyle.h"
#include "app/ui/dialogs/CDialogCheckPartsSongRx.h"
#include "app/ui/dialogs/CDialogCheckPartsSongTx.h"
#include "app/ui/dialogs/CDialogCheckPartsStyleTx.h"
#include "app/ui/dialogs/CDialogCheckPartsToneRx.h"
#include "app/ui/dialogs/CDialogCheckSystemBasic.h"
#include "app/ui/dialogs/CDialogCheckSystemParameter.h"
#include "app/ui/dialogs/CDialogCheckSystemStyle.h"
#include "app/ui/dialogs/CDialogCheckSystemSync.h"
#include "app/ui/dialogs/CDialogExStylesQL.h"
#include "app/ui/dialogs/CDialogExStylesReminder.h"
#include "app/ui/dialogs/CDialogFileReaderMIDI.h"
#include "app/ui/dialogs/CDialogMessageSenderMIDI.h"
#include "app/ui/dialogs/CDialogSysExWQ.h"
#include "app/ui/dialogs/CDialogMeasure.h"
#include "app/ui/dialogs/CDialogParaNamePerform.h"
#include "app/ui/dialogs/CDialogStyleFreeze.h"
#include "app/ui/dialogs/CDialogTransfer.h"
#include "app/ui/dialogs/CDialogTransferSettings.h"
#include "app/ui/dialogs/CInstrumentOriginal.h"
#include "app/ui/dialogs/CInstrumentSelect.h"
#include "app/ui/dialogs/TransferDialogPost.h"
#include "app/ui/frame/CDialogBusyDisplay.h"
#include "app/ui/frame/CDialogProgress.h"
#include "app/ui/frame/CLimitationInfo.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/CNewsTickerDisplay.h"
#include "app/ui/frame/CSplashWnd.h"
#include "app/ui/frame/MiruvoCallbacks.h"
#include "app/ui/frame/ShellRoutines.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CTableView.h"
#include "app/ui/views/CTrackView.h"
#include "data/panel/Panel.h"
#include "data/patchcharts/PatchCharts.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/gdi/PaintThreads.h"
#include "platform/thread/CWinThread.h"
#include "platform/thread/ThreadPayload.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/CFileDialog.h"

#ifndef VEXA_FILE_VERSION_MAJOR
// Only the major number is tested, so a build that defines it must define the other two as well.
// Without it the version reads 1.0.0.
#define VEXA_FILE_VERSION_MAJOR 1
#define VEXA_FILE_VERSION_MINOR 0
#define VEXA_FILE_VERSION_BUILD 0
#endif

namespace {

constexpr int kHeaps = 2;

// The text goes through a "%s" format, so a percent sign in it is printed and not taken as a
// format.
void Log(const char* text)
{
    LogWrite(LogCategory::General, "%s", text);
}

} // namespace

BEGIN_THREAD_MESSAGE_MAP(CVexaApp, CWinApp)
    ON_THREAD_MESSAGE(TM_UI_PORT_STATUS, OnPortStatus)
    ON_THREAD_MESSAGE(TM_UI_MIDI_LOOP_DETECTED, OnMidiLoopDetected)
    ON_THREAD_MESSAGE(TM_UI_THRU_PORT_COUNT, OnThruPortCount)
    ON_THREAD_MESSAGE(TM_UI_STATUS_TEXT, OnStatusText)
    ON_THREAD_MESSAGE(TM_UI_PLAY_STATUS, OnPlayStatus)
    ON_THREAD_MESSAGE(TM_UI_PROGRAM_CHANGE_SENT, OnProgramChangeSent)
    ON_THREAD_MESSAGE(TM_UI_PART_CHANGED, OnPartChanged)
    ON_THREAD_MESSAGE(TM_UI_STEP, OnUiStep)
    ON_THREAD_MESSAGE(TM_UI_JOB_PROGRESS, OnJobProgress)
    ON_THREAD_MESSAGE(TM_UI_NEWS_STATUS, OnNewsStatus)
    ON_THREAD_MESSAGE(TM_UI_LUT_CHANGED, OnLookUpTableChanged)
END_THREAD_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CVexaApp, CWinApp)
    ON_COMMAND(ID_MIDI_CONNECT, OnConnect)
    ON_UPDATE_COMMAND_UI(ID_MIDI_CONNECT, OnUpdateConnect)
    ON_COMMAND(ID_MIDI_RECONNECT, OnReconnect)
    ON_COMMAND(ID_MIDI_IN_ALL_PORTS, OnMidiInAllPorts)
    ON_UPDATE_COMMAND_UI(ID_MIDI_IN_ALL_PORTS, OnUpdateMidiInAllPorts)
    ON_COMMAND(ID_MIDI_OUT_ALL_PORTS, OnMidiOutAllPorts)
    ON_UPDATE_COMMAND_UI(ID_MIDI_OUT_ALL_PORTS, OnUpdateMidiOutAllPorts)
    ON_COMMAND(ID_MIDI_ALL_NOTES_OFF, OnAllNotesOff)
    ON_COMMAND(ID_MIDI_SYSEX_REQUESTS, OnToggleSysExRequests)
END_MESSAGE_MAP()

CVexaApp::CVexaApp() : CWinApp("VEXA")
{
    // Qt sets the user's locale when it starts; numbers in files and texts keep the C form.
    std::setlocale(LC_NUMERIC, "C");
    // Set already here, so m_App can call the window methods during all of StartUp; those that
    // test m_MainFrame do nothing until the frame exists.
    m_App.m_pWindows = this;
}

// Each global pointer is cleared only while it still names this object, so a registration made by
// another one is left alone.
CVexaApp::~CVexaApp()
{
    // What ExitInstance undoes, in case it did not run.
    m_pMainWnd = nullptr;
    // After a normal ExitInstance this is the second run; the owners are empty by then and the
    // resets do nothing.
    DestroyHeldWindows();
    m_App.m_pWindows = nullptr;
    if (g_pMiruvoApp == &m_App)
        g_pMiruvoApp = nullptr;
    if (GetFrameApplication() == this)
        SetFrameApplication(nullptr);
    if (m_ViewApp && GetViewApplication() == m_ViewApp.get())
        SetViewApplication(nullptr);
    RemoveCallbacks();
    RemoveLogSink();
}

void CVexaApp::RemoveCallbacks()
{
    // MIRUVO's callbacks of this thread reach this object: they go with it.
    CALLBACK_VARIABLES* current = CallbackGetVariables();
    // Cleared only if this thread still holds the callback recorded in m_Callbacks. The test for
    // null keeps an empty record from matching an empty slot, which would otherwise lead to a
    // needless set.
    if (current->pConnectDevice == m_Callbacks.pConnectDevice && m_Callbacks.pConnectDevice)
        CallbackSetConnectDevice(nullptr, &m_Callbacks);
    if (current->pProgressBarUpdate == m_Callbacks.pProgressBarUpdate && m_Callbacks.pProgressBarUpdate)
        CallbackSetProgressBarUpdate(nullptr, &m_Callbacks);
}

// Joins the arguments into one line for ApplyCommandLine. For example, the arguments vexa, -x and
// my song.mid give: vexa -x "my song.mid". The program name is taken without quotes.
std::string CVexaApp::CommandLineText(int argc, const char* const* argv)
{
    std::string text = argc > 0 && argv[0] ? argv[0] : "VEXA";
    for (int i = 1; i < argc; ++i) {
        // A null or empty argument becomes a pair of double quotes, so it keeps its place in the
        // line.
        std::string argument = argv[i] ? argv[i] : "";
        text += ' ';
        // An option as it is; every other argument in double quotes, as the shell took them off.
        if (!argument.empty() && argument[0] == '-')
            text += argument;
        else
            text += '"' + argument + '"';
    }
    return text;
}

void CVexaApp::BuildVersion(int* major, int* minor, int* build)
{
    *major = VEXA_FILE_VERSION_MAJOR;
    *minor = VEXA_FILE_VERSION_MINOR;
    *build = VEXA_FILE_VERSION_BUILD;
}

// Turns the exceptions for lack of memory and for a failed system call into an orderly end with a
// message. Exceptions of other types are not caught here and pass on to the caller.
bool CVexaApp::InitInstance()
{
    try {
        return StartUp();
    } catch (const std::bad_alloc&) {
        return EndStartup(NoMemoryText, "no memory");
    } catch (const std::system_error& error) {
        // A thread that the standard library could not start says so with this code.
        const bool thread = error.code() == std::errc::resource_unavailable_try_again;
        // A system error with any other code is reported with the memory text; its own description
        // goes along as the cause.
        return EndStartup(thread ? NoThreadText : NoMemoryText, error.what());
    }
}

// The common end for failures that have a message. It returns the false of AbortStartup, so
// callers can return its result directly.
bool CVexaApp::EndStartup(const char* message, const char* cause)
{
    // Written before the message box is tried, so the reason is on record even if the box cannot
    // open or something below throws.
    std::fprintf(stderr, "%s (%s)\n", message, cause);
    LogWrite(LogCategory::General, "Start-up ends (%s): %s", cause, message);
    try {
        // Without the threads that windows need, a box would wait for ever: the message stays on
        // stderr and in the log.
        if (StartPaintThreads())
            AfxMessageBox(message, MB_OK | MB_ICONSTOP);
        return AbortStartup();
    } catch (const std::exception&) {
        // Not even the end of start-up can run: the process ends here, writing nothing.
        std::_Exit(EXIT_FAILURE);
    }
}

// Must run before StartUp starts its threads, since the limit does not take back heaps that
// already exist. False means that the address space left is less than StartupRoom.
bool CVexaApp::PrepareMemory()
{
    // Every thread that allocates would get a heap of its own, each holding 64 MB of address space:
    // the threads share two instead.
    mallopt(M_ARENA_MAX, kHeaps);
    return AddressSpaceRoom(StartupRoom);
}

// Returns true only after the last step. Failures that need a message leave through EndStartup;
// the profile lock, the system directory and the main window leave through AbortStartup directly,
// without a message from this method.
bool CVexaApp::StartUp()
{
    // The lines of the one log go into MIRUVO's log file (while one is open).
    if (!m_LogSinkInstalled) {
        // The flag keeps this to one installation. A second one would store m_LogSink as its own
        // predecessor, and RemoveLogSink would then put it back instead of removing it.
        m_PreviousLogSink = SetLogSink(&m_LogSink);
        m_LogSinkInstalled = true;
    }
    SetFrameApplication(this);
    m_RunResult = 0;
    if (!PrepareMemory())
        return EndStartup(NoMemoryText, "less address space than start-up needs");
    // Every thread start that the system refuses from here on ends the start.
    const unsigned refused = RefusedThreadStarts();
    // Compares the running count with the value taken above. If the count was 0 and two starts
    // were refused since, it is 2 and the test is true. The value is never renewed, so each later
    // check also covers the steps before the earlier ones.
    auto threadRefused = [refused] { return RefusedThreadStarts() != refused; };
    if (!StartPaintThreads())
        return EndStartup(NoThreadText, "the threads that windows need cannot start");

    // The application pointer, the rings, the run-time state; both MIDI switches off.
    m_App.ResetRunTimeState();

    // The program's path, the command line, MIRUVO.cfg, the log file and the version; the log
    // first, so that it tells of a thread refused from here on.
    if (!m_ProgramPathOverride.empty()) {
        // An override replaces the whole path, file name included.
        m_App.SetProgramPath(m_ProgramPathOverride.c_str());
    } else {
        // The file name is fixed, so only the directory depends on where the executable lies.
        CString path = ExecutableDirectory() + "/VEXA";
        m_App.SetProgramPath(path);
    }
    m_App.ApplyCommandLine(m_CommandLine.c_str());
    m_App.ReadStartupConfig();
    m_App.StartLogFile();
    int major, minor, build;
    BuildVersion(&major, &minor, &build);
    m_App.SetFileVersion(major, minor, build);

    // The playback thread, before anything that may post to it.
    if (!m_App.m_EditorPlayer.StartPlayThread(&m_App))
        return EndStartup(NoThreadText, "the playback thread cannot start");

    // The profile held, then the settings (so that no other VEXA on the profile saves after they
    // were read), the panel pictures, the toolbar guard, the title and MIRUVO's callbacks.
    if (!m_App.TakeProfileLock())
        return AbortStartup();
    m_App.ReadRegistry();
    // The entries point into the PanelModules table and nothing is copied. Both arrays must hold
    // at least 47 elements.
    for (int i = 0; i < 47; ++i)
        m_App.m_PanelModules[i] = &PanelModules[i];
    Log("Further bitmaps for the Panel loaded\n");
    m_App.ApplyToolbarGuard();
    Log("Title of MainFrame initialized\n");
    m_App.m_FrameTitle = "VEXA";
    // m_Callbacks is handed over with each registration; RemoveCallbacks later compares against it
    // to find out whether the callbacks are still this object's.
    CallbackSetConnectDevice(CEditorPlayer::ConnectDevice, &m_Callbacks);
    CallbackSetProgressBarUpdate(OnProgressBarUpdate, &m_Callbacks);
    Log("Callbacks Set\n");
    Log("Instance initialized\n");
    Log("Name of Tool evaluated\n");

    // The system data directory, the recent files, the screen.
    if (!m_App.CheckSystemDirectory())
        return AbortStartup();
    Log("Path of system files checked\n");
    Log("Load ini files\n");
    m_App.m_RecentFiles.Load(8);
    ReadDisplayDpi();
    Log("Display Scaled\n");
    Log("Templates registration\n");
    Log("Open MainFrame ... \n");
    // Made and registered before the main window, so the view application can already be reached
    // while the frame is built. m_ViewApp owns the object and the registration is only a plain
    // pointer.
    m_ViewApp = std::make_unique<CVexaViewApplication>(this);
    SetViewApplication(m_ViewApp.get());
    if (!CreateMainWindow())
        return AbortStartup();
    Log("Mainframe successfully opened\n\n");
    // A stored value of 2 is taken as 1 for this run; other values stay as they are.
    if (m_App.m_Settings.m_ToolbarsDisplay == 2)
        m_App.m_Settings.m_ToolbarsDisplay = 1;

    // The message window's general tab before the first status line.
    m_App.ResetOutputTabs(0);
    Log("Loading Initial Configuration\n");
    // With the flag already set, no busy display is opened at this point.
    if (!m_App.m_InitialConfigPending)
        m_App.ShowBusyDisplay("Loading Initial Configuration", BUSY_BITMAP);
    ShowTrackPane(false);
    Log("Show Track View\n");
    ShowTablePane(false);
    Log("Show Table View\n");

    // The sound table, the instruments with their threads, the controllers and Controller.mvd.
    Log("Loading Patch Charts ...\n");
    Log("Loading Patch Charts ...\n");
    m_App.ShowBusyDisplay("Loading Patch Charts ...", BUSY_KEEP_BITMAP);
    PatchChartsGenerate(true);
    Log("Loading Instruments ...\n");
    Log("Loading Instruments ...\n");
    m_App.ShowBusyDisplay("Loading Instruments ...", BUSY_KEEP_BITMAP);
    // A start without a single instrument counts as an incomplete configuration, so the settings
    // dialog opens further down.
    if (m_App.AllocateInstruments() == 0)
        m_App.m_InitialConfigPending = true;
    // The instruments' threads are started inside the call above, and its result counts only
    // instruments. A refused thread is therefore seen only through this check.
    if (threadRefused())
        return EndStartup(NoThreadText, "a thread of the instruments cannot start");
    m_App.AllocateControllers();
    m_App.ShowBusyDisplay("Read settings of controllers", BUSY_KEEP_BITMAP);
    m_App.ReportProgress("Read settings of MIDI controllers started ...", TEXT_CLASS_FILES, TAB_GENERAL, 0, 0);
    m_App.ReadControllers(true);
    m_App.ReportWithBlank("Read settings of MIDI controllers done", TEXT_CLASS_FILES);

    // The MIDI monitor's tabs, the devices, the controllers' threads, the panes.
    m_App.ResetOutputTabs(1);
    // Both output panes, 0 and 1, get the same stored setting.
    m_App.SetOutputPaneAutoHide(m_App.m_AutoHideOutput != 0, 0);
    m_App.SetOutputPaneAutoHide(m_App.m_AutoHideOutput != 0, 1);
    m_App.ShowBusyDisplay("Check the MIDI devices", BUSY_KEEP_BITMAP);
    m_App.ReportProgress("Check MIDI Devices started ...", TEXT_CLASS_DEVICES, TAB_GENERAL, 0, 0);
    // A false result means here that the threads of the MIDI back-end did not start. Finding no
    // devices is a different matter: the counts below then simply read 0.
    if (!m_App.CheckMidiDevices())
        return EndStartup(NoThreadText, "the MIDI back-end cannot start its threads");
    CString text;
    text.Format("  ==> %d MIDI OUT Devices found", m_App.m_MidiDevices.GetDeviceCount(CDeviceListMIDI::TYPE_OUT));
    m_App.ReportProgress(text, TEXT_CLASS_DEVICES, TAB_GENERAL, 0, 0);
    text.Format("  ==> %d MIDI IN  Devices found", m_App.m_MidiDevices.GetDeviceCount(CDeviceListMIDI::TYPE_IN));
    m_App.ReportProgress(text, TEXT_CLASS_DEVICES, TAB_GENERAL, 0, 0);
    m_App.ReportWithBlank("Check MIDI Devices done", TEXT_CLASS_DEVICES);
    m_App.StartControllerThreads();
    if (threadRefused())
        return EndStartup(NoThreadText, "a thread of the controllers cannot start");
    m_MainFrame->InitPaneLayout();
    m_App.AddOutputTabs(0);
    // Set only after the check for refused threads, so whoever waits for it is not released by a
    // start that has already failed.
    m_App.m_EventThreadsStarted.SetEvent();

    // The controllers' threads checked, MIDI on, the window shown, the ports opened.
    m_App.ShowBusyDisplay("Check the MIDI threads", BUSY_KEEP_BITMAP);
    m_App.CheckMidiThreads(false, true, false);
    // ResetRunTimeState left both switches off, and they go on only now that the threads have been
    // checked. The value is exactly 1 because the menu updates compare with 1.
    m_App.m_MidiActive.store(1);
    m_App.m_MidiOutActive.store(1);
    m_MainFrame->ShowToolbars();
    m_MainFrame->OnRefreshToolbarCombos();
    // Shown after the toolbars and their combo boxes are filled, so the window first appears with
    // its contents in place.
    m_MainFrame->show();
    m_App.ClearTimerIds();
    SetTitle(m_App.m_FrameTitle);
    m_App.OpenMidiPorts(false);
    m_App.SaveSettings(false);

    // The settings dialog when the stored settings were incomplete.
    if (m_App.m_InitialConfigPending) {
        // The busy display is closed while the modal settings dialog runs and opened again for the
        // steps that remain.
        m_App.ShowBusyDisplay("Loading Initial Configuration", BUSY_CLOSE);
        m_App.EditGlobalSettings(true);
        m_App.ShowBusyDisplay("Loading Initial Configuration", BUSY_BITMAP);
    }

    // The message thread, the title, the priority, the tabs.
    m_App.StartMessageThread();
    // The call above returns nothing that is used, so the missing thread object is the sign that
    // the start failed.
    if (!m_App.m_pMessageThread)
        return EndStartup(NoThreadText, "the message thread cannot start");
    m_App.UpdateBlockedTitle();
    m_App.RaiseProcessPriority();
    m_App.m_ConfigFilePath.Empty();
    m_App.UpdateOutputTabs();

    // The system data files, the operation mode, the configuration, the timers.
    m_App.ReadSystemDataFiles();
    m_App.EnterStartupMode();
    m_App.CompleteStartup();
    // The last check for refused threads. After it the start counts as successful, and the notes
    // kept for taking it back are dropped.
    if (threadRefused())
        return EndStartup(NoThreadText, "the timers' thread cannot start");
    // The start runs: what it wrote stays.
    m_App.m_StartupFiles.Clear();
    m_App.SendSingleInstrumentConfiguration();
    m_App.WritePatchScripts();
    // Comes last, when the instruments, the system data and the operation mode that the panes may
    // show are in place.
    m_ViewApp->FillPanes();
    return true;
}

// Shared by the destructor, AbortStartup and ExitInstance, so it must cope with windows that were
// never made and with being called twice.
void CVexaApp::DestroyHeldWindows()
{
    // Emptied first, so that calls arriving from now on find no window. A step already posted by
    // StepTransferProgress still holds the plain dialog pointer, which is why the queue is run
    // before the dialog goes.
    m_MonitorFrame.store(nullptr);
    m_TransferDialog.store(nullptr);
    // Window updates posted before (by the threads, now ended) run while their windows exist.
    if (IsUIThread())
        PumpUIThread();
    // The commands keep a pointer to the frame, so they must go before it.
    DestroyCommands();
    m_MainFrame.reset();
    // These objects belong to m_App but are released here, so no window is left over for the
    // destructor of m_App.
    m_App.m_DlgSysEx.reset();
    m_App.m_DlgMessageSender[0].reset();
    m_App.m_DlgMessageSender[1].reset();
    m_App.m_DlgBusy.reset();
    m_App.m_DlgProgress.reset();
    m_App.m_DlgTransfer.reset();
    m_App.m_DlgPerformanceList.reset();
    m_App.m_DlgPlayControl.reset();
    m_App.m_NewsTicker.reset();
    m_App.m_DlgLookUpTable.reset();
    m_App.m_DlgLookUpTables.reset();
    m_App.m_DlgStylesExternal.reset();
    m_App.m_Splash.reset();
}

// Ends a failed start without PrepareExit. The result is always false, so that StartUp and
// EndStartup can return it as their own.
bool CVexaApp::AbortStartup()
{
    // The program ends without its loop, and not with success.
    m_RunResult = EXIT_FAILURE;
    // What was read may be incomplete and must not be written: no shutdown sequence.
    m_App.AbandonStartup();
    // A plain pointer to the frame, cleared before its owner destroys the frame.
    m_pMainWnd = nullptr;
    DestroyHeldWindows();
    return false;
}

// The order matters: frame, then the pointers for the other threads, then the commands that need
// the frame. False is returned only when the frame cannot be loaded.
bool CVexaApp::CreateMainWindow()
{
    // Held locally until LoadFrame has succeeded. Until then m_MainFrame is empty, so window calls
    // that test it do nothing, and on failure the frame is destroyed on return.
    auto frame = std::make_unique<CMainFrame>();
    if (!frame->LoadFrame())
        return false;
    m_pMainWnd = frame.get();
    m_MainFrame = std::move(frame);
    m_MonitorFrame.store(m_MainFrame.get());
    // The dialog object is made now, before the instruments' threads are started, so other threads
    // never have to create it. Having the object does not mean that its window is open.
    m_App.m_DlgTransfer = MakeUiObject<CDialogTransfer>();
    m_TransferDialog.store(m_App.m_DlgTransfer.get());
    CreateCommands();
    return true;
}

// Without a primary screen both scales keep the values they had. The axes are read separately, so
// 120 dpi across and 96 down give 1.2 and 0.96.
void CVexaApp::ReadDisplayDpi()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Dots per inch / 100, as the panels expect them (96 dpi gives 0.96).
    m_App.m_DpiScaleX = static_cast<float>(screen->logicalDotsPerInchX() / 100.0);
    m_App.m_DpiScaleY = static_cast<float>(screen->logicalDotsPerInchY() / 100.0);
}

// The result is kept because ExitInstance may still turn a success into a failure and returns the
// final value.
int CVexaApp::Run()
{
    m_RunResult = CWinApp::Run();
    return m_RunResult;
}

// Takes back the registrations of StartUp. Windows go first, then the view application and the
// global pointers, then the callbacks and the log sink.
int CVexaApp::ExitInstance()
{
    Log(" Miruvo App: Exit Instance: Start\n");
    // Skipped when the state is already TASK_CLOSING, so the shutdown work is not done twice. The
    // first condition leaves it out when m_App is no longer the current application.
    if (g_pMiruvoApp == &m_App && m_App.m_TaskState.load() != TASK_CLOSING)
        m_App.PrepareExit(false);
    m_pMainWnd = nullptr;
    DestroyHeldWindows();
    // Plain pointers that SetPaneViews stored; the views are reached through the frame, which is
    // gone by now.
    m_App.m_pPartView = nullptr;
    m_App.m_pTrackView = nullptr;
    m_App.m_pTableView = nullptr;
    // Unregistered before the reset, so the global pointer never names a destroyed object.
    if (GetViewApplication() == m_ViewApp.get())
        SetViewApplication(nullptr);
    m_ViewApp.reset();
    SetFrameApplication(nullptr);
    g_pMiruvoApp = nullptr;
    SetInstrumentApplication(nullptr);
    RemoveCallbacks();
    // Removed near the end, so lines logged during the teardown above still pass through
    // m_LogSink.
    RemoveLogSink();
    // Settings that could not be written are lost: the exit is no success.
    if (m_RunResult == 0 && m_App.ExitLeftFilesUnwritten())
        m_RunResult = EXIT_FAILURE;
    // A failure code that was already set is kept; only a result of 0 can be changed by unwritten
    // files.
    return m_RunResult;
}

// The flag makes a second call do nothing, so ExitInstance and the destructor can both call it.
void CVexaApp::RemoveLogSink()
{
    if (m_LogSinkInstalled) {
        SetLogSink(m_PreviousLogSink);
        m_LogSinkInstalled = false;
    }
}

// While a splash window exists it sees each message first. TRUE means that it used the message up,
// and the normal handling is left out.
BOOL CVexaApp::PreTranslateMessage(MSG* msg)
{
    if (CSplashWnd::c_pSplashWnd && CSplashWnd::PreTranslateAppMessage(msg))
        return TRUE;
    return CWinApp::PreTranslateMessage(msg);
}

// ---- The UI thread's messages and the MIDI commands.

void CVexaApp::OnPortStatus(WPARAM wParam, LPARAM lParam)
{
    m_App.OnPortStatus(wParam, lParam);
}

void CVexaApp::OnMidiLoopDetected(WPARAM wParam, LPARAM lParam)
{
    m_App.OnMidiLoopDetected(wParam, lParam);
}

void CVexaApp::OnThruPortCount(WPARAM wParam, LPARAM lParam)
{
    m_App.OnThruPortCount(wParam, lParam);
}

void CVexaApp::OnStatusText(WPARAM wParam, LPARAM lParam)
{
    // The message carries a text on the heap and the handler takes over its ownership. It is freed
    // at the end of this statement, and an empty payload is ignored.
    if (std::unique_ptr<CString> text = TakeThreadPayload<CString>(lParam))
        m_App.OnStatusText(wParam, *text);
}

void CVexaApp::OnPlayStatus(WPARAM wParam, LPARAM lParam)
{
    // Only the editor modes play through the transport.
    int mode = m_App.GetOperationMode();
    // Only the low four bits of wParam are passed on, so 0x25 arrives as 5. In modes without the
    // editor flag the message is dropped.
    if (ModeFlag(mode, MODE_FLAG_EDITOR))
        m_App.m_EditorPlayer.OnPlayStatus(static_cast<int>(wParam & 0xF), static_cast<int>(lParam));
}

void CVexaApp::OnConnect()
{
    m_App.OnConnect();
}

void CVexaApp::OnUpdateConnect(CCmdUI* ui)
{
    // The check mark needs every instrument to be connected; a single missing one clears it.
    ui->SetCheck(m_App.AreAllInstrumentsConnected() ? 1 : 0);
}

void CVexaApp::OnReconnect()
{
    m_App.OnReconnect();
}

void CVexaApp::OnMidiInAllPorts()
{
    m_App.OnMidiInAllPorts();
}

void CVexaApp::OnUpdateMidiInAllPorts(CCmdUI* ui)
{
    ui->SetCheck(m_App.m_MidiActive.load() == 1 ? 1 : 0);
}

void CVexaApp::OnMidiOutAllPorts()
{
    m_App.OnMidiOutAllPorts();
}

void CVexaApp::OnUpdateMidiOutAllPorts(CCmdUI* ui)
{
    ui->SetCheck(m_App.m_MidiOutActive.load() == 1 ? 1 : 0);
}

void CVexaApp::OnAllNotesOff()
{
    m_App.OnAllNotesOff();
}

void CVexaApp::OnToggleSysExRequests()
{
    m_App.OnToggleSysExRequests();
}

// ---- CFrameApplication.

void CVexaApp::UpdateProgressDialog(int position, int total, bool pictureOnly)
{
    // A window is touched only on the UI thread.
    if (!IsUIThread())
        return;
    // Reached only on the UI thread. Calls from other threads are dropped, not queued, so a caller
    // there cannot count on the dialog showing each position.
    m_App.UpdateProgressDialog(position, total, pictureOnly ? 1 : 0);
}

// Supports a single model and reports any other id with a message box. The model counts as present
// only if its input and its output are both found.
bool CVexaApp::IsModelPortPresent(int instrumentId)
{
    if (instrumentId != INSTRUMENT_QL_4M) {
        AfxMessageBox("Selected instrument not supported!", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Enumerated on each call, so the answer does not rest on an older list. FindDevice gives an
    // index, and 0 is a valid one, hence the comparison with >= 0.
    m_App.m_MidiDevices.Enumerate(false);
    return m_App.m_MidiDevices.FindDevice("QL-4m", CDeviceListMIDI::TYPE_OUT) >= 0 &&
           m_App.m_MidiDevices.FindDevice("QL-4m", CDeviceListMIDI::TYPE_IN) >= 0;
}

// Returns false without a change when the id has no settings record or no instrument, or when the
// choice is not confirmed.
bool CVexaApp::EditInstrumentPorts(int instrumentId)
{
    INSTRUMENT_SETTINGS* record = m_App.m_Settings.GetInstrumentSettings(instrumentId);
    CInstrument* instrument = m_App.FindInstrument(instrumentId);
    if (!record || !instrument)
        return false;
    // The dialog edits copies, so a cancelled choice leaves the stored names untouched.
    CString outName = record->m_MidiOutDeviceName;
    CString inName = record->m_MidiInDeviceName;
    if (!ChooseMidiDevices(0, instrumentId, &outName, &inName))
        return false;
    record->m_MidiOutDeviceName = outName;
    record->m_MidiInDeviceName = inName;
    // The old ports are closed before the new ones are opened. The names must be in the record by
    // then, because OpenPorts gets the settings and not the names.
    instrument->ClosePorts(true, true, false, &m_App);
    instrument->OpenPorts(true, true, &m_App, &m_App.m_Settings, false);
    m_App.SaveSettings(false);
    return true;
}

CInstrument* CVexaApp::FindInstrument(int instrumentId)
{
    return m_App.FindInstrument(instrumentId);
}

// Either output may be null. Without an instrument the strings are emptied, so no name from an
// earlier call remains in them.
void CVexaApp::GetInstrumentNames(const CInstrument* instrument, CString* longName, CString* modelName)
{
    if (longName)
        *longName = instrument ? instrument->m_MakerName : CString();
    if (modelName)
        *modelName = instrument ? instrument->m_ModelName : CString();
}

int CVexaApp::GetOperationMode()
{
    return m_App.GetOperationMode();
}

CString CVexaApp::GetOperationModeName(int mode)
{
    return CString(OperationModeName(mode));
}

void CVexaApp::GetVersion(int* major, int* minor, int* build)
{
    // Each of the three outputs may be null. The numbers are those that StartUp stored with
    // SetFileVersion.
    if (major)
        *major = m_App.m_FileVersion[0];
    if (minor)
        *minor = m_App.m_FileVersion[1];
    if (build)
        *build = m_App.m_FileVersion[2];
}

void CVexaApp::GetDisplayScale(float* x, float* y)
{
    if (x)
        *x = m_App.m_DpiScaleX;
    if (y)
        *y = m_App.m_DpiScaleY;
}

bool CVexaApp::AskDiscardChanges(bool performanceListManager, bool songAndStyle, bool arrangerLists)
{
    return m_App.AskDiscardChanges(performanceListManager, songAndStyle, arrangerLists);
}

void CVexaApp::PrepareExit()
{
    // The close handler has asked its questions; the work goes now.
    m_App.PrepareExit(true);
}

void CVexaApp::UpdateStatusPanes(bool monitor)
{
    m_App.UpdateStatusPanes(monitor);
}

// True only if there is a style and it has a current element. Without a style the three outputs
// are not touched.
bool CVexaApp::GetCurrentStyleElement(int* division, int* variation, int* chordType)
{
    CEditorStyle* style = m_App.m_EditorPlayer.GetStyle();
    return style && style->GetCurrentElement(division, variation, chordType) != nullptr;
}

void CVexaApp::SetPaneViews(CPartView* partView, CTrackView* trackView, CTableView* tableView)
{
    m_App.m_pPartView = partView;
    m_App.m_pTrackView = trackView;
    m_App.m_pTableView = tableView;
}

// For an unknown id the result is false, and the names are still written, as empty strings.
bool CVexaApp::GetInstrumentNamesById(int instrumentId, CString* familyName, CString* modelName)
{
    CInstrument* instrument = m_App.FindInstrument(instrumentId);
    GetInstrumentNames(instrument, familyName, modelName);
    return instrument != nullptr;
}

bool CVexaApp::GetInstrumentBaseColour(int instrumentId, DWORD* colour)
{
    CInstrument* instrument = m_App.FindInstrument(instrumentId);
    if (!instrument)
        return false;
    // The colour is optional, so a call with null only asks whether the instrument exists. For an
    // unknown id the colour is left unchanged.
    if (colour)
        *colour = instrument->GetBaseColour();
    return true;
}

// Returns a pointer into the instrument itself and not a copy, so it must not be used after the
// instrument is gone. An unknown id gives null.
MONITOR_STATE_TYPE* CVexaApp::GetMonitorState(int instrumentId)
{
    CInstrument* instrument = m_App.FindInstrument(instrumentId);
    return instrument ? &instrument->m_MonitorState : nullptr;
}

// The result 0 means that there is no such instrument or that its thread for this direction does
// not exist; callers must test for it before they post.
DWORD CVexaApp::GetMidiThreadId(int instrumentId, bool output)
{
    CInstrument* instrument = m_App.FindInstrument(instrumentId);
    if (!instrument)
        return 0;
    if (output) {
        COutputMIDI* thread = instrument->GetOutputThread();
        return thread ? thread->m_nThreadID : 0;
    }
    CInputMIDI* thread = instrument->GetInputThread();
    return thread ? thread->m_nThreadID : 0;
}

// With a null name the call only tells whether the sound exists. The name is written only when an
// entry is found.
bool CVexaApp::GetSoundName(int instrumentId, int program, int bankMsb, int bankLsb, CString* name)
{
    CInstrument* instrument = m_App.FindInstrument(instrumentId);
    SOUND_TYPE* sound = instrument ? instrument->FindSoundEntry(program, bankMsb, bankLsb) : nullptr;
    if (!sound)
        return false;
    if (name)
        RecordGetName(sound, name);
    return true;
}

bool CVexaApp::IsArranger(int instrumentId)
{
    return IsArrangerId(instrumentId);
}

bool CVexaApp::IsStyleControlChannel(int instrumentId, int channel)
{
    // The first test keeps a negative channel from matching, whatever GetArrangerChannel gives for
    // a part without a channel. Either of the two style control parts is enough.
    return channel >= 0 && (channel == m_App.GetArrangerChannel(instrumentId, KEY_PATCH_STYLE_CONTROL) ||
                            channel == m_App.GetArrangerChannel(instrumentId, KEY_PATCH_STYLE_CONTROL_2));
}

bool CVexaApp::IsPerformanceChannel(int instrumentId, int channel)
{
    // Works like IsStyleControlChannel, with the two performance parts.
    return channel >= 0 && (channel == m_App.GetArrangerChannel(instrumentId, KEY_PATCH_PERFORMANCE) ||
                            channel == m_App.GetArrangerChannel(instrumentId, KEY_PATCH_PERFORMANCE_2));
}

bool CVexaApp::GetStyleNameByBank(int instrumentId, int bankMsb, int bankLsb, CString* name)
{
    // The search covers only the arrangers that FindArrangerQL knows; for other ids there is no
    // style and the result is false.
    CInstrumentQL* arranger = m_App.FindArrangerQL(instrumentId);
    const STYLE_TYPE* style = arranger ? arranger->FindStyleByBank(bankMsb, bankLsb) : nullptr;
    if (!style)
        return false;
    if (name)
        StyleGetName(style, name);
    return true;
}

bool CVexaApp::SaveRecording(int instrumentId, bool merge, bool ask, char format, CTrackMIDI* track)
{
    // Only EXPORT_DONE counts as saved. Callers cannot tell the other outcomes apart from this
    // result.
    return m_App.m_Recorder.SaveRecording(instrumentId, merge, ask, format, track) == EXPORT_DONE;
}

// ---- CAppWindows.

void CVexaApp::AddMessageLine(const char* text, int textClass, int tabId, int flag, int activate)
{
    // Without a frame the line is dropped and not kept for later, which also holds for the other
    // window calls with this test.
    if (m_MainFrame)
        m_MainFrame->AddMessageLine(text, textClass, tabId, flag, activate);
}

void CVexaApp::SetOutputPaneAutoHide(bool on, int pane, char edge)
{
    if (m_MainFrame)
        m_MainFrame->SetOutputPaneAutoHide(on ? TRUE : FALSE, static_cast<BYTE>(pane), edge);
}

void CVexaApp::ShowOutputPane(bool show, int pane)
{
    if (m_MainFrame)
        m_MainFrame->ShowOutputPane(show ? TRUE : FALSE, static_cast<BYTE>(pane));
}

void CVexaApp::ActivateOutputTab(int instrumentId, bool enabled, int pane)
{
    if (m_MainFrame)
        m_MainFrame->ActivateOutputTab(instrumentId, enabled ? 1 : 0, static_cast<BYTE>(pane));
}

void CVexaApp::RemoveOutputTabs(int pane)
{
    if (m_MainFrame)
        m_MainFrame->RemoveOutputTabs(static_cast<BYTE>(pane));
}

void CVexaApp::AddOutputTab(const char* label, int instrumentId, int pane)
{
    if (m_MainFrame)
        m_MainFrame->AddOutputTab(label, instrumentId, static_cast<BYTE>(pane));
}

void CVexaApp::SetTitle(const char* title)
{
    if (m_MainFrame)
        m_MainFrame->SetWindowText(title);
}

bool CVexaApp::GetWindowRect(WINDOW_RECT* rect)
{
    if (!m_MainFrame || !rect)
        return false;
    // Qt's geometry leaves out the title bar and the border, so the rectangle is that of the
    // window's inner area.
    QRect place = m_MainFrame->geometry();
    rect->x = place.x();
    rect->y = place.y();
    rect->width = place.width();
    rect->height = place.height();
    return true;
}

void CVexaApp::UpdateToolbarCombos()
{
    if (m_MainFrame)
        m_MainFrame->OnRefreshToolbarCombos();
}

void CVexaApp::ShowToolbars()
{
    if (m_MainFrame)
        m_MainFrame->ShowToolbars();
}

void CVexaApp::ShowTrackPane(bool show)
{
    // Both the frame and its view must exist. StartUp calls this early to hide the pane while the
    // data is loaded.
    if (m_MainFrame && m_MainFrame->GetTrackView())
        m_MainFrame->GetTrackView()->ShowPane(show ? TRUE : FALSE, FALSE, FALSE);
}

void CVexaApp::ShowTablePane(bool show)
{
    if (m_MainFrame && m_MainFrame->GetTableView())
        m_MainFrame->GetTableView()->ShowPane(show ? TRUE : FALSE, FALSE, FALSE);
}

void CVexaApp::ShowPartPane(bool show)
{
    if (m_MainFrame && m_MainFrame->GetPartView())
        m_MainFrame->GetPartView()->ShowPane(show ? TRUE : FALSE, FALSE, FALSE);
}

void CVexaApp::UpdateTrackView(CEditorSong* song, CEditorSong* element, CEditorStyle* style, int kind)
{
    // The frame takes the style before the element, so the two change places here.
    if (m_MainFrame)
        m_MainFrame->UpdateTrackView(song, style, element, kind);
}

// Returns the dialog's answer, and changes the id only on IDOK. A null id opens the dialog without
// a preset and the choice is not handed back.
int CVexaApp::ChooseInstrument(int* id)
{
    CInstrumentSelect dialog(&m_App, m_MainFrame.get());
    if (id)
        dialog.SetInstrumentId(*id);
    INT_PTR answer = dialog.DoModal();
    // The id is narrowed to a signed 16-bit value, so 0xFFFF would come back as -1.
    if (answer == IDOK && id)
        *id = static_cast<std::int16_t>(dialog.GetInstrumentId());
    return static_cast<int>(answer);
}

int CVexaApp::ChooseTimeSignature(int* index)
{
    // The dialog takes an array of seven values. Only the first carries the current index, or 0
    // for a null pointer, and the other six are 0.
    int values[7] = {index ? *index : 0};
    CDialogMeasure dialog(values, MEASURE_SINGLE, m_MainFrame.get());
    INT_PTR answer = dialog.DoModal();
    if (answer == IDOK && index)
        *index = dialog.m_Index;
    return static_cast<int>(answer);
}

void CVexaApp::UpdateTrackPane(int code)
{
    // The three null pointers pass no song, style or element, so only the code reaches the view.
    if (m_MainFrame)
        m_MainFrame->UpdateTrackView(nullptr, nullptr, nullptr, code);
}

void CVexaApp::UpdateTablePane(int code)
{
    if (m_MainFrame)
        m_MainFrame->UpdateTableView(code);
}

void CVexaApp::UpdatePartView()
{
    if (m_MainFrame)
        m_MainFrame->UpdatePartView(0);
}

void CVexaApp::ResetPanes()
{
    if (m_MainFrame && m_MainFrame->GetTrackView())
        m_MainFrame->GetTrackView()->Reset();
    if (m_MainFrame && m_MainFrame->GetTableView())
        m_MainFrame->GetTableView()->ResetSelection();
}

bool CVexaApp::HasBusyDisplay()
{
    // The object stays after its window is closed, so both must be tested.
    return m_App.m_DlgBusy && m_App.m_DlgBusy->GetSafeHwnd();
}

void CVexaApp::OpenBusyDisplay(const char* text, int bitmap)
{
    // Made on first use and used again each time the display opens.
    if (!m_App.m_DlgBusy)
        m_App.m_DlgBusy = MakeUiObject<CDialogBusyDisplay>();
    m_App.m_DlgBusy->Open(text, bitmap);
}

void CVexaApp::SetBusyText(const char* text, int bitmap)
{
    if (HasBusyDisplay())
        m_App.m_DlgBusy->SetText(text, bitmap);
}

void CVexaApp::CloseBusyDisplay()
{
    // Destroys only the window; m_DlgBusy keeps the object for the next OpenBusyDisplay.
    if (HasBusyDisplay())
        m_App.m_DlgBusy->DestroyWindow();
}

bool CVexaApp::HasProgressDialog()
{
    return m_App.m_DlgProgress && m_App.m_DlgProgress->GetSafeHwnd();
}

void CVexaApp::OpenProgressDialog(int mode)
{
    if (!m_App.m_DlgProgress)
        m_App.m_DlgProgress = MakeUiObject<CDialogProgress>();
    // Set back to 0 before the window opens, so it does not appear with the position of the
    // previous run.
    m_App.m_DlgProgress->SetProgress(0, static_cast<BYTE>(mode));
    m_App.m_DlgProgress->Open();
}

void CVexaApp::SetProgress(int percent, int mode)
{
    if (HasProgressDialog())
        m_App.m_DlgProgress->SetProgress(percent, static_cast<BYTE>(mode));
}

void CVexaApp::CloseProgressDialog()
{
    if (HasProgressDialog())
        m_App.m_DlgProgress->DestroyWindow();
}

int CVexaApp::ShowInformation(int notice, int instrumentId, bool* doNotShow)
{
    CLimitationInfo box(this, notice, static_cast<short>(instrumentId));
    INT_PTR answer = box.DoModal();
    // Written whatever the answer is, so the choice also counts when the box is cancelled.
    if (doNotShow)
        *doNotShow = box.m_DoNotShow != 0;
    // Every answer but IDOK gives -1 in place of the box's result.
    return answer == IDOK ? box.m_Result : -1;
}

int CVexaApp::ChooseSystemDirectory(CString* directory)
{
    // Before CreateMainWindow the frame is null, which equals the default parent of the dialog, so
    // this also works early in the start.
    CDialogSystemDirectory dialog(m_MainFrame.get());
    if (directory)
        dialog.m_Directory = *directory;
    INT_PTR answer = dialog.DoModal();
    if (answer == IDOK && directory)
        *directory = dialog.m_Directory;
    return static_cast<int>(answer);
}

// The choices are, in this order, decimal CSV, message files and hexadecimal CSV. They preset the
// dialog and are written back only on IDOK. Neither pointer may be null.
int CVexaApp::ChooseConversion(int* channels, int choices[3])
{
    CDialogFileReaderMIDI dialog(m_MainFrame.get());
    dialog.m_DecimalCsv = choices[0];
    dialog.m_MessageFiles = choices[1];
    dialog.m_HexadecimalCsv = choices[2];
    const int answer = static_cast<int>(dialog.DoModal());
    if (answer != IDOK)
        return answer;
    *channels = dialog.m_Channels;
    choices[0] = dialog.m_DecimalCsv;
    choices[1] = dialog.m_MessageFiles;
    choices[2] = dialog.m_HexadecimalCsv;
    return answer;
}

// Makes the page for a code of the MIDI check. Nothing here keeps the new page, so the caller has
// to take charge of it. An unknown code gives null.
CMidiCheckPage* CVexaApp::MakeMidiCheckPage(int page, CInstrumentQL* arranger)
{
    switch (page) {
    case MIDI_CHECK_SYSTEM_PARAMETER:
        return new CDialogCheckSystemParameter(arranger, &m_App);
    case MIDI_CHECK_SYSTEM_SYNC:
        return new CDialogCheckSystemSync(arranger, &m_App);
    case MIDI_CHECK_SYSTEM_STYLE:
        return new CDialogCheckSystemStyle(arranger, &m_App);
    case MIDI_CHECK_SYSTEM_BASIC:
        return new CDialogCheckSystemBasic(arranger, &m_App);
    case MIDI_CHECK_PARTS_STYLE_TX:
        return new CDialogCheckPartsStyleTx(arranger, &m_App);
    case MIDI_CHECK_PARTS_SONG_TX:
        return new CDialogCheckPartsSongTx(arranger, &m_App);
    case MIDI_CHECK_PARTS_SONG_RX:
        return new CDialogCheckPartsSongRx(arranger, &m_App);
    case MIDI_CHECK_PARTS_TONE_RX:
        return new CDialogCheckPartsToneRx(arranger, &m_App);
    default:
        return nullptr;
    }
}

// The path is both the proposal and the result, and it changes only on IDOK. Opening asks for an
// existing file, while saving asks before one is overwritten.
bool CVexaApp::ChooseFile(bool open, const char* filter, const char* defaultExtension, CString* path)
{
    if (!path)
        return false;
    DWORD flags = OFN_HIDEREADONLY | (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
    CFileDialog dialog(open ? TRUE : FALSE, defaultExtension, *path, flags, filter, m_MainFrame.get());
    if (dialog.DoModal() != IDOK)
        return false;
    *path = dialog.GetPathName();
    return true;
}

// Qt keeps the override cursors on a stack, so each call with true needs one with false; two calls
// with true need two to bring the normal cursor back.
void CVexaApp::SetWaitCursor(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool CVexaApp::OpenWithShell(const char* path)
{
    // Follows the convention of ShellExecute, where values up to 32 are errors: 33 counts as
    // success and 32 does not.
    return ::ShellOpenFile(path) > 32;
}

// The pointer is loaded once into a local, so the frame that was tested is the frame that is used,
// even if DestroyHeldWindows empties m_MonitorFrame in between.
void CVexaApp::AddMonitorEvent(int instrumentId, const BYTE* bytes, int length, int direction)
{
    // The frame posts the row to itself; the threads that call here end before it goes.
    if (CMainFrame* frame = m_MonitorFrame.load())
        frame->AddMonitorEvent(instrumentId, bytes, length, 0, direction);
}

int CVexaApp::ShowTransferSettings(DWORD* mask)
{
    CDialogTransferSettings dialog(m_MainFrame.get());
    if (mask)
        dialog.m_Mask = *mask;
    INT_PTR answer = dialog.DoModal();
    // The mask is handed back only on IDOK, so a cancelled dialog leaves the caller's value as it
    // was.
    if (answer == IDOK && mask)
        *mask = dialog.m_Mask;
    return static_cast<int>(answer);
}

void CVexaApp::ShowTransferDialog(bool show, bool first, bool second)
{
    PostShowTransferDialog(m_TransferDialog.load(), show, first, second);
}

void CVexaApp::AddTransferLogLine(const CString& text)
{
    PostTransferLogLine(m_TransferDialog.load(), text);
}

void CVexaApp::SetTransferProgress(int counter, int total)
{
    PostTransferProgress(m_TransferDialog.load(), counter, total);
}

bool CVexaApp::ChooseOpenFiles(const char* title, const char* filter, const char* proposed, bool multiple,
                               std::vector<CString>* paths)
{
    if (!paths)
        return false;
    // Each file must exist; the flags for a selection of several files are added only when the
    // caller allows it.
    DWORD flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | (multiple ? OFN_ALLOWMULTISELECT | OFN_EXPLORER : 0);
    CFileDialog dialog(TRUE, nullptr, proposed, flags, filter, m_MainFrame.get());
    dialog.SetTitle(title);
    if (dialog.DoModal() != IDOK)
        return false;
    // Cleared only after IDOK, so a cancelled dialog leaves the caller's list alone.
    paths->clear();
    POSITION position = dialog.GetStartPosition();
    while (position)
        paths->push_back(dialog.GetNextPathName(position));
    // Takes the single path name when the walk through the selection gave nothing. The result is
    // true only if the list holds at least one path.
    if (paths->empty() && !dialog.GetPathName().IsEmpty())
        paths->push_back(dialog.GetPathName());
    return !paths->empty();
}

int CVexaApp::ShowExternalStyleNotice(bool* dontShowAgain)
{
    return RunExternalStyleNotice(dontShowAgain, m_MainFrame.get());
}

int CVexaApp::ShowExternalStyleReminder(const char* externalStyle, const char* internalStyle, bool* remember)
{
    return RunExternalStyleReminder(externalStyle, internalStyle, remember, m_MainFrame.get());
}

bool CVexaApp::AskPerformanceName(PERFORMANCE_NAME_REQUEST* request)
{
    // A null request gives false and no dialog opens.
    return request && RunPerformanceNameDialog(request, m_MainFrame.get());
}

int CVexaApp::ChooseOriginalInstrument(CEditorSong* song, CEditorSong* second, int* id)
{
    return CInstrumentOriginal::Choose(&m_App, song, second, id, m_MainFrame.get());
}

int CVexaApp::ChooseStyleFreezeScope(int chordType, int variation, int division, STYLE_FREEZE_SCOPE* scope)
{
    return CDialogStyleFreeze::Choose(chordType, variation, division, scope, m_MainFrame.get());
}

// Can be called from any thread, since the work on the dialog is posted to the UI thread. With no
// dialog the step is dropped.
void CVexaApp::StepTransferProgress(int step)
{
    if (CDialogTransfer* dialog = m_TransferDialog.load())
        UIThreadPost([dialog, step] {
            // Tested when the posted step runs and not when it is posted, because the window may
            // have been closed in between.
            if (dialog->GetSafeHwnd())
                dialog->StepProgress(step);
        });
}

void CVexaApp::OnNewsStatus(WPARAM wParam, LPARAM lParam)
{
    m_App.OnNewsStatus(wParam, lParam);
}

bool CVexaApp::IsNewsTickerOpen()
{
    return m_App.m_NewsTicker && m_App.m_NewsTicker->IsOpen();
}

void CVexaApp::OpenNewsTicker()
{
    // Without this test a late call during the teardown could make a new ticker after the frame
    // has gone.
    if (!m_MainFrame)
        return;
    if (!m_App.m_NewsTicker)
        m_App.m_NewsTicker = MakeUiObject<CNewsTickerDisplay>();
    m_App.m_NewsTicker->Open();
}

void CVexaApp::SetNews(const NEWS_TICKER_CONTENT& content, int stage)
{
    if (!m_MainFrame)
        return;
    // News may arrive before the ticker is opened. The object is then made here and takes the
    // content, and OpenNewsTicker uses the same object.
    if (!m_App.m_NewsTicker)
        m_App.m_NewsTicker = MakeUiObject<CNewsTickerDisplay>();
    m_App.m_NewsTicker->SetNews(content, stage);
}

bool CVexaApp::HasTransferDialogWindow()
{
    CDialogTransfer* dialog = m_TransferDialog.load();
    // An existing window may still be hidden, so visibility is tested as well; only a dialog that
    // is on the screen counts.
    return dialog && dialog->GetSafeHwnd() && dialog->isVisible();
}
