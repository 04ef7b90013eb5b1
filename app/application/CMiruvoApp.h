// The application object of VEXA. The program has one; it owns the long-lived model objects by
// value (the instruments, controllers, settings, device lists, user instruments, substitution
// table) and holds the windows that the UI makes for it. It is what the instruments and threads,
// the arrangers and the songs reach the program through (CInstrumentApplication,
// CArrangerApplication, CSongApplication), and it holds the model side of start-up and shutdown,
// the system data files, the services the other components call, the MIDI port commands and the
// timers.
//
// The class is split by concern: CMiruvoApp.cpp (object, look-ups, the instruments' services),
// CMiruvoAppStartup.cpp (command line, instruments and controllers, thread checks, shutdown),
// CMiruvoAppFiles.cpp (MIRUVO.cfg, the system data directory and files, configurations),
// CMiruvoAppServices.cpp (reports, boxes, questions, settings run, devices), CMiruvoAppPorts.cpp
// (MIDI ports and connection state), CMiruvoAppTimers.cpp (timers, busy and progress windows),
// CMiruvoAppNews.cpp (the news and versions download), CMiruvoAppTools.cpp (the developer tools),
// CMiruvoAppDocuments.cpp (the panel documents and their pages), CMiruvoAppSoundDialogs.cpp
// (look-up-table dialogs, sound selection and substitution, external styles).
//
// This header stays free of Qt, gdi and ui: a window is held as a UiObject of a forward-declared
// class. Only the UI side makes one (MakeUiObject, where the class is complete), which also gives
// it the function that deletes it; the model never needs the class. The windows go with this
// object, in the reverse of the member order below, so the program's Qt application class keeps
// this object as a member: it is destroyed while the Qt application still exists. What the object
// asks of the windows goes through m_pWindows (AppWindows.h).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "app/application/CInstanceLock.h"
#include "app/application/CSoundScan.h"
#include "app/application/CStartupFiles.h"
#include "app/application/CTrafficRecorder.h"
#include "app/application/DisplayJobs.h"
#include "app/application/RecentFileList.h"
#include "app/arranger/CArrangerApplication.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/arranger/CPerformanceLists.h"
#include "app/arranger/PerformanceTransfer.h"
#include "app/instruments/CController.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CSoundBox.h"
#include "app/instruments/SubstitutionTable.h"
#include "app/instruments/SysExJob.h"
#include "app/midi/CDeviceListMIDI.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/InstrumentIds.h"
#include "app/shared/OperationMode.h"
#include "app/shared/TaskState.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/COnlineMonitorMIDI.h"
#include "app/songs/CSongApplication.h"
#include "platform/base/CString.h"
#include "platform/base/Files.h"
#include "platform/base/Types.h"
#include "platform/thread/CEvent.h"

class CAppWindows;
class CSplashWnd;
class CDialogBusyDisplay;
class CPartView;
class CTrackView;
class CTableView;
class CDialogProgress;
class CDialogTransfer;
class CDialogMessageSenderMIDI;
class CDialogSysExWQ;
class CDialogPerformanceList;
class CDialogPlayControlSong;
class CDialogLookUpTable;
class CDialogLookUpTables;
class CDialogStylesExternal;
class CInfoDisplay;
class CTrackMIDI;
class CMessageThread;
class CNewsTickerDisplay;
class CUpdateCheckThread;
class CWinThread;
struct MODULES_BITMAPS_TYPE;
struct PANEL_PAGE_TYPE;

// Deletes a window of the UI side with the function that MakeUiObject stored.
template <class T>
struct UiObjectDeleter {
    void (*destroy)(T*) = nullptr;
    void operator()(T* object) const
    {
        if (destroy)
            destroy(object);
    }
};

template <class T>
using UiObject = std::unique_ptr<T, UiObjectDeleter<T>>;

// Makes a window held by the application object. Called only by the UI side, where T is complete;
// the window has no Qt parent, so that nothing but its UiObject deletes it.
template <class T, class... Args>
UiObject<T> MakeUiObject(Args&&... args)
{
    return UiObject<T>(new T(std::forward<Args>(args)...), UiObjectDeleter<T>{[](T* object) { delete object; }});
}

// "Any instrument" for the document operations that take an id.
constexpr int INSTRUMENT_ANY = 0x8000;

// Which pages OpenInstrumentViews may still open: [view kind][part or subpage], 1 to open.
struct DISPLAY_MASK {
    BYTE Rows[5][32];
};

// Message classes of the status lines.
constexpr int TEXT_CLASS_PLAIN = 0;
constexpr int TEXT_CLASS_DEVICES = 1;
constexpr int TEXT_CLASS_STYLES = 5;
constexpr int TEXT_CLASS_PRIORITY = 9;
constexpr int TEXT_CLASS_FILES = 10;
constexpr int TEXT_CLASS_USER_INSTRUMENTS = 11;
constexpr int TEXT_CLASS_PORTS = 13;
// The message window's general tab.
constexpr int TAB_GENERAL = -112;

// The busy display's picture, and the steps of ShowBusyDisplay.
constexpr int BUSY_BITMAP = 542;
constexpr int BUSY_KEEP_BITMAP = -1;
constexpr int BUSY_CLOSE = -2;

// Ids of the application's timers.
constexpr UINT_PTR STATUS_TIMER_ID = 25;

// What the command line asks for.
struct COMMAND_LINE_OPTIONS {
    bool LogFile = false;       // "-logfile" anywhere
    bool HasLogName = false;    // "-logname" followed by a blank and a double quote
    CString LogDirectory;       // the text after that quote up to the next one (or the end)
};
COMMAND_LINE_OPTIONS ParseCommandLine(const char* commandLine);

// What MIRUVO.cfg sets; each value stays as it was unless a line sets it.
struct STARTUP_CONFIG {
    bool Logging = false;
    CString LogDirectory;
    bool RegistryDelete = false;
    bool RegistryIgnore = false;
    signed char Toolbars = 1;
};
// Reads the file at path over the values (a missing file changes nothing).
void ReadStartupConfigFile(const char* path, STARTUP_CONFIG* config);

// While anything (file, folder, link) of the path exists, one "_" is appended to the path.
void MakeUniqueFileName(CString* path);

// What a conversion keeps of a track: channels 0 everything, 1 the events without a channel, n + 1
// the events of MIDI channel n (1 to 16).
void KeepChannels(CTrackMIDI* track, int channels);

class CMiruvoApp : public CInstrumentApplication, public CArrangerApplication, public CSongApplication {
public:
    CMiruvoApp();
    ~CMiruvoApp() override;
    CMiruvoApp(const CMiruvoApp&) = delete;
    CMiruvoApp& operator=(const CMiruvoApp&) = delete;

    // ---- State, settings and what the profile keeps of this object.

    // The settings' operation mode.
    int GetOperationMode() override;
    // Stores the state; 2 and 3 set the busy flag, 5 the play flag (the other flag unchanged),
    // every other state clears both. A state outside 0 to 12 is refused with a log line.
    void SetTaskState(int state) override;
    // Sets the state (as SetTaskState) only while it is `expected`, in one step; false otherwise.
    bool ExchangeTaskState(int expected, int state) override;
    // Stores the folder of a chosen file as the last folder of its kind and saves the settings:
    // 0 saved configurations, 1 suite songs, 2 Standard MIDI Files, 3 Zorvan styles, 4 performance
    // lists, 5 Yamaha styles, 7 instrument definitions; other kinds store nothing but save. An
    // empty path does nothing.
    void RememberFolder(const char* path, int kind) override;
    // The active arranger becomes the QL enabled first in the order QL-4m, QL-3, QL-6 (its id, or
    // INSTRUMENT_NONE when none is enabled).
    int SelectActiveArranger();
    CInstrumentQL* GetActiveArrangerQL();
    // The settings and what the profile keeps of this object (notice words, controller names):
    // CWorkspaceSettings::LoadFromRegistry and SaveToRegistry with them.
    bool LoadSettings();
    bool SaveSettings(bool toLog);
    // The name of controller -101, -102 or -103 ("NAME_CONTROLLER" in the profile); empty for
    // other ids. Setting a name for another id does nothing.
    CString GetControllerName(int id) const;
    void SetControllerName(int id, const CString& name);

    // ---- Look-ups (any thread; they read members that never move and take no lock).

    CInstrument* FindInstrument(int id) override;
    CInstrument* FindArranger(int id) override { return FindArrangerQL(id); }
    CInstrumentQL* FindArrangerQL(int id);
    CController* FindController(int id) override;
    CSoundBox* FindUserInstrument(int id) override;
    // 0, or 836 for an id outside the table (outputs left at 0).
    int ClassifyInstrument(int id, int* gmLevel, int* arranger, int* gm2Family);
    // "%s %s" of family and model name, a user instrument's name, a reference name, else " ";
    // true when the text is shorter than 2 characters.
    bool GetInstrumentName(int id, CString* text);
    int FindInstrumentByMidiIn(const char* deviceName);
    int FindInstrumentByDeviceName(const char* deviceName);
    SOUND_TYPE* FindInstrumentSound(int id, const int* packedPatch, const MIDI_PATCH_TYPE* patch, const int* soundIndex);
    static void FormatPatchText(const MIDI_PATCH_TYPE* patch, const int* packedPatch, CString* text);
    int GetFirstEnabledInstrument();
    int CountEnabledInstruments();

    // ---- Start-up and shutdown (UI thread).

    // The run-time state at the beginning of start-up: pointers, task state, flags, times, log
    // fields, notices, DPI scales; m_StartingUp 1.
    void ResetRunTimeState();
    // The installation directory and the program's path; MIRUVO.cfg is read from the directory.
    void SetProgramPath(const char* programPath);
    // The command line's logging options into m_Logging and m_LogDirectory.
    void ApplyCommandLine(const char* commandLine);
    // MIRUVO.cfg of the installation directory into the logging, registry and toolbar switches.
    void ReadStartupConfig();
    // Starts MIRUVO's log file when logging is on (counters reset first), logs "Logfile started".
    void StartLogFile();
    // The program's version (from the build); logs it.
    void SetFileVersion(int major, int minor, int build);
    // Selects the profile and loads the settings unless REGISTRY_IGNORE; sets m_InitialConfigPending.
    void ReadRegistry();
    // Toolbars Display 0 shows notice 11 (once ticked, never again) and switches the toolbars off;
    // a start with toolbars stores 2 first (and a start that is abandoned puts the profile back).
    void ApplyToolbarGuard();
    // Selects the profile and takes its lock, held until the program ends, before the settings are
    // read; the profile's folder and files are noted first (m_StartupFiles). False, with a box, when another VEXA holds it: that program owns
    // the profile and the system data files, and this one must end before it writes anything or
    // opens a port.
    bool TakeProfileLock();
    int AllocateInstruments();
    void AllocateControllers();
    // Initialises the MIDI threads of the enabled instruments (and controllers) and waits until each
    // reports ready; 0 when all are. An input thread already ready for its own instrument is not
    // initialised again: its part tables (the loaded song's sub-parts and sounds) stay; a thread new
    // or bound to another instrument is.
    int CheckMidiThreads(bool instruments, bool controllers, bool quiet);
    // The bound of each wait for a thread to report ready (7500 ms); returns the previous one.
    static DWORD SetThreadReadyBound(DWORD milliseconds);
    void SetPartOwners();
    // Starts (enabled) or stops the controllers' threads; chooses the active arranger; sets
    // m_EventThreadsStarted.
    void StartControllerThreads();
    void StopAllInputs();
    void StopAllOutputs();
    void TerminateThreads();
    // Starts the message thread ("Messages", below normal); nothing when it cannot start.
    void StartMessageThread();
    // Ends it: the running job cancelled, a bounded wait; the pointer cleared.
    void StopMessageThread();
    // Tries the high priority for the program (a refusal is no error); the report line.
    void RaiseProcessPriority();
    // Reads SubTable.mvd, Favorites.mvd, the external styles and UserInstruments.mvd, with their
    // busy texts and reports.
    void ReadSystemDataFiles();
    // Task state 1, the operation mode of the settings entered, the arrangers asked for their
    // connection and configuration status.
    void EnterStartupMode();
    // The ready time, the timers, the busy display closed.
    void CompleteStartup();
    // The configuration sent when exactly one instrument is enabled and its MIDI OUT is open.
    void SendSingleInstrumentConfiguration();
    // The two patch-name scripts, in the folder of PatchScriptFolder().
    void WritePatchScripts();
    CString PatchScriptFolder() const;

    // The shutdown sequence. asked: the close handler has asked its questions and the user let the
    // unsaved work go (it is dropped without asking again); otherwise they are asked here, and a
    // decline is logged but ends the program all the same, with files written, ports closed and
    // threads ended. Always 0.
    int PrepareExit(bool asked);
    // Whether the last shutdown left a file unwritten (the profile or a system data file).
    bool ExitLeftFilesUnwritten() const { return m_ExitLeftFilesUnwritten; }
    // The end of a start-up that cannot go on: threads ended, what they used freed, the log closed;
    // no file written (what was read may be incomplete), what the start changed in the profile's
    // and the system data's folders put back, no port left open.
    void AbandonStartup();
    // Writes the system data files (unless skipFiles) and closes the log (reopened at once unless
    // exiting); true when every write succeeded. With a list, the paths of the files not written
    // are added to it and no writer shows a box of its own (the caller tells of them at once).
    bool WriteSystemDataAndCloseLogs(bool verbose, bool skipFiles, std::vector<CString>* unwritten = nullptr);
    // UserInstruments.mvd, SubTable.mvd, Controller.mvd and Favorites.mvd, all attempted in this
    // order; true when every one was written. The list as above.
    bool WriteSystemDataFiles(bool verbose, std::vector<CString>* unwritten);
    // One box that names the files the exit could not write (nothing when there are none).
    void ReportUnwrittenFiles(const std::vector<CString>& files);
    // The system data files written into another directory (a new system data directory), the log
    // started anew: false when one could not be written there.
    bool WriteSystemDataInto(const CString& directory);

    // ---- System data directory and files (UI thread).

    bool CheckSystemDirectory();
    CString SystemDataPath(const char* fileName) const;
    void ReadControllers(bool verbose);
    // true on failure.
    bool WriteControllers(bool verbose);
    void ReadFavorites(bool verbose);
    // Full write (both null) or one sound appended; true on failure.
    bool WriteFavorites(const int* instrumentId, const int* soundIndex, bool verbose);
    void ReadUserInstruments(bool verbose);
    // 0 written, 1 a record failed, 4 the file cannot be opened.
    int WriteUserInstruments(bool verbose);
    void FreeUserInstruments();
    // ID_USER_INSTRUMENTS: the user-defined instruments' dialog over the records; Cancel puts every record
    // back as it was (added ones removed, names, lists and GM-map flags restored), OK offers to
    // write UserInstruments.mvd.
    void OnEditUserInstruments();
    void ReadSubstitutionTable();
    // SubTable.mvd at exit; false when it was not written.
    bool WriteSubstitutionTable();
    // 0 done, 1 no instrument, 2 no file, 5 busy, 35 the configuration cannot be written.
    int SaveConfiguration(bool newFile, bool noFile, int kind, int instrumentId);
    FILE* ChooseConfigurationFile(int kind, bool openVariant, CInstrument* instrument);
    FILE* ChooseConfigurationFile(int mode, CInstrument* instrument) override;
    bool CloseConfigurationFile(FILE* file, bool keep) override;
    void SaveConfigurationCommand(bool newFile, int kind, int instrumentId);
    void OpenConfiguration();
    void LoadExternalStyles();

    // ---- Services (UI thread unless told).

    void ReportProgress(const char* text, int textClass, int tabId, int flag, int activate);
    // Report, then an empty line in the log and in the message window.
    void ReportWithBlank(const char* text, int textClass);
    // A status line posted by another thread (TM_UI_STATUS_TEXT): ignored while exiting.
    void OnStatusText(WPARAM wParam, const CString& text);
    static WPARAM PackStatusParam(int instrumentId, int textClass, int flag);
    void UpdateStatusPanes(bool monitor);
    int UpdateOutputWindow();
    // What the arrangers ask for: the same, the instrument's page aside.
    void UpdateOutputWindow(int /*id*/) override { UpdateOutputWindow(); }
    bool CheckTaskIdle();
    int ShowNotice(int notice, int bits, int id) override;
    // Any thread.
    void ShowProgressDialog(bool show) override;
    void ToggleTimedProgressDialog(bool show);
    // position × 100 / range per cent (computed in 64 bits). Any thread (the window changes on the
    // user-interface thread).
    void UpdateProgressDialog(int position, int range, int mode);
    // ---- Look-up-table dialogs, sound selection, external styles (CMiruvoAppSoundDialogs.cpp;
    // user-interface thread unless told).

    bool IsLookUpTableDialogOpen();
    // show: the dialog made for the instrument, part and sub-part when it has no window, else told
    // to show them; otherwise its window destroyed.
    void ShowLookUpTableDialog(bool show, int instrumentId, int part, int subPart);
    // The dialog rebuilt at the display timer's next tick when it shows that instrument (an
    // existing one) and that part and sub-part (-1: any).
    void RefreshLookUpTableDialog(int instrumentId, int part, int subPart);
    // TM_UI_LUT_CHANGED: the input thread of the instrument changed its tables; the parts and
    // sub-parts it changed since the last one are taken from the instrument.
    void OnLookUpTableChanged(int instrumentId);
    // The substitutes' dialog of the loaded song or style: opened (show), or its window destroyed.
    void ShowLookUpTablesDialog(bool show);
    // ID_SOUND_SELECTION: the sound selection dialog over a copy of the user-defined instruments, which
    // are put back when it ends with anything but OK. Its result.
    int OnSoundSelection();
    // The external-styles dialog of the arranger (CInstrumentQL::ShowExternalStyles).
    int ShowExternalStylesDialog(CInstrumentQL* arranger, bool showAdd, bool showGenerate) override;
    // The arranger's fixed panel areas redrawn at the display timer's next turn.
    void InvalidateArrangerPanel(int instrumentId);
    // Also the instruments' question (song, style, performance lists): they ask with (false, false,
    // true), the performance lists only, which means the same here.
    bool QueryDiscardChanges(bool manager, bool songAndStyle, bool lists) override;
    // The same questions, and nothing dropped yet: for a close that may still be called off, whose
    // exit preparation drops the work (PrepareExit with asked).
    bool AskDiscardChanges(bool manager, bool songAndStyle, bool lists);
    bool ConfirmStopMonitoring(const char* text);
    int ConfirmRootDirectoryChange(CInstrumentQL* arranger);
    void EditGlobalSettings(bool showDialog);
    // The settings dialog of one instrument (0 to 3): after OK its record and the arranger's mode
    // stored (the mode is not entered) and the displays refreshed.
    void EditInstrumentSettings(int id);
    // Takes the settings chosen in Global Settings over: the connections closed, the threads of
    // what they disable stopped and of what they enable started, the settings stored, the
    // connections opened again; an arranger just enabled takes its configuration for the mode.
    void ApplyGlobalSettings(const CWorkspaceSettings& chosen);
    // The device lists anew, with a box for a direction without devices, and the connections of the
    // enabled instruments and controllers checked. False, with nothing shown, when the MIDI back-end
    // could not start a thread it needs (JACK's, at its first use).
    bool CheckMidiDevices();
    int ReadInstrumentConfiguration(int argument);
    void ConvertMidiFile(int kind);
    void ResetInputChannelStates() override;
    void ClearAllDefinedFlags();
    void CleanAllLookUpTables();
    void SetModifiedFlag();
    void RefreshMidiDevices();
    void UpdateOutputTabs();
    void ResetOutputTabs(int pane);
    // A tab of each enabled instrument (and, in the MIDI monitor, controller) added to the pane.
    void AddOutputTabs(int pane);
    void UpdateToolbars() override;
    void SetOutputPaneAutoHide(bool on, int pane);
    void ShowOutputPane(bool show, int pane);
    // The recent-file list's entry n: a style or a song is loaded; other names do nothing.
    void OpenRecentFile(int index);
    CString GetRecentFileName(int index) const;
    void AddToRecentFileList(const char* path) override;
    // ---- Panel documents and their pages (UI thread; CMiruvoAppDocuments.cpp). Without windows
    // nothing is open and nothing opens.

    // Opens a window for the page (only subpages while the part window mode is 2 or more).
    void OpenInstrumentWindow(const PANEL_PAGE_TYPE& page);
    // The pages of the instrument that its mode offers: subpages, the Misc and Main pages of the
    // mode's part and, with openInstrumentView, the instrument page; only those the mask (when
    // given) still asks for. Nothing unless the instrument is enabled or force is set.
    void OpenInstrumentViews(int id, bool force, bool openInstrumentView, const DISPLAY_MASK* mask);
    // Keeps and redraws the open pages of the instrument that its mode still offers, closes the
    // others, and opens the missing ones.
    void UpdateAllDisplays(int id, bool openInstrumentView);
    void UpdateAllDisplays(int id) override { UpdateAllDisplays(id, false); }
    // Closes the instrument's windows (its instrument page only with the flag).
    void CloseInstrumentDocuments(int id, bool withInstrumentView);
    // id or INSTRUMENT_ANY: each instrument's windows but its instrument page closed, then (while
    // it is enabled and the settings are complete) its pages opened again.
    void ReopenInstrumentViews(int id = INSTRUMENT_ANY);
    // The windows of the instruments that are not enabled (but their instrument pages) closed.
    void CloseDisabledDocuments();
    // id or INSTRUMENT_ANY: the Main and Misc page windows closed.
    void ClosePartWindows(int id);
    // Whether the instrument exists and is enabled and, for part pages, the part and sub-part exist.
    bool IsPageValid(int part, int subPart, int kind, int id);
    // Closes every window whose page is not valid; then the part pane is rebuilt.
    void CloseInvalidDocuments();
    // The windows after a change of the settings: instruments enabled now or in another mode
    // updated, instruments disabled now closed, the part windows closed when they now follow the
    // part, the part pane rebuilt when the song mode changed.
    void ApplyDisplaySettings(const CWorkspaceSettings& before, const CWorkspaceSettings& after);
    // Redraws the rectangle (all -1: the whole panel) in the views of every matching window
    // (sub-part -1: any).
    void InvalidatePageRect(int id, int kind, int part, int subPart, int left, int top, int right, int bottom);
    // The view of the first window of the page (sub-part -1: any); null when none is open.
    CMiruvoView* FindInstrumentView(int id, int viewKind, int part, int subPart) override;
    // Redraws the windows of the page (sub-part -1: any); one without a view is closed and opened
    // again. True when any matched.
    bool RedrawOrReopen(const PANEL_PAGE_TYPE& page);
    void RedrawOrReopenDocument(const PANEL_PAGE_TYPE& page) override { RedrawOrReopen(page); }
    // Every open subpage 4 and 7 window redrawn.
    void RedrawEditorPages() override;
    // The arranger's subpage of an editor mode: the song parts in the song editor, the style mixer
    // in the style editor; -1 in other modes.
    static int EditorSubpage(int mode);
    // A program change went out in an editor mode: the instrument's editor page marked for the
    // display timer's redraw (the refresh flag of its subpage set).
    void RefreshEditorPage(int instrumentId, int channel);
    // The Re-Draw of all views: every panel window, the part pane, the editors' views, the track and
    // table panes (the table pane once more at the display timer's next pane job).
    void OnRedrawViews();
    void RefreshEditorsAndPanes();

    // ---- MIDI ports and connection state (UI thread).

    bool AreAllInstrumentsConnected();
    int CountClosedPorts();
    // The ports of the enabled instruments and controllers asked to open; with closedOnly only
    // those not open (a port already open stays as it is, no one is asked to open twice).
    int OpenMidiPorts(bool check, bool closedOnly = false);
    int CloseMidiPorts();
    // The threads checked and the ports opened again; then, with giveSongSounds, the enabled
    // instruments get the loaded song's sounds again, as loading gives them (an instrument may
    // have been switched off and on meanwhile). 0 when connected.
    int ReopenMidiConnections(bool restoreViews, bool giveSongSounds = true);
    // The loop probes (2) and THRU of every instrument and controller after the ports opened: 0, or
    // the first failure.
    int SetMidiThruAfterConnect(int probe);
    // Whether no other enabled instrument of the settings uses the device; else the refusal's box.
    // Null settings: those a settings dialog edits while its device choice runs, else the
    // application's.
    bool CheckMidiInDeviceFree(int id, const char* deviceName, const CWorkspaceSettings* settings = nullptr);
    bool CheckMidiOutDeviceFree(int id, const char* deviceName, const CWorkspaceSettings* settings = nullptr);
    bool CheckDeviceFree(int id, const char* deviceName, bool input, const CWorkspaceSettings* settings = nullptr);
    // The instrument's MIDI IN (or OUT) device: stored, saved, and the port opened again on it.
    void ChangeMidiDevice(int id, const char* deviceName, bool input);
    void ChangeMidiInDevice(int id, const char* deviceName);
    void ChangeMidiOutDevice(int id, const char* deviceName);
    void SendLoopProbes(int probe);
    void RequestVersionInfos();
    void SendConnectionChecks(bool repeat);
    int SetMidiThruAll(bool thru, int probe);
    void RecheckConnections();
    int UpdateBlockedTitle();
    void ResetLookUpTables();
    void OnPortStatus(WPARAM wParam, LPARAM lParam);
    // The MIDI server the ports were on stopped: the log, the message window and a box say so once,
    // until a port opens again.
    void TellMidiServerStopped();
    void OnMidiLoopDetected(WPARAM wParam, LPARAM lParam);
    void OnThruPortCount(WPARAM wParam, LPARAM lParam);
    void OnConnect();
    void OnReconnect();
    void OnMidiInAllPorts();
    void OnMidiOutAllPorts();
    void OnAllNotesOff();
    void OnToggleSysExRequests();
    // The QL-4m's effect switch (Shift+F on, Ctrl+F off): for its address blocks 0x10 and 0x18 in
    // turn, the two switch values of address 35 (41 and 42), with a pause after each block.
    void SendEffectSwitch(bool on);

    // ---- Timers, busy and progress display (UI thread).

    void ShowBusyDisplay(const char* text, int bitmap);
    void RestartStatusTimer();
    void OnStatusTimer();
    void ClearTimerIds();
    void StartTimers();
    void KillTimers();
    void OnNewsTimer();
    void OnDisplayTimer();
    void ShowProgressDialogTimed();
    void OnProgressTimer();
    void StartPlayerRepeatTimer(int period) override;
    void OnPlayerRepeatTimer();
    void StartPerformanceReceiveTimer();
    void StopPerformanceReceiveTimer();
    void OnPerformanceReceiveTimer();

    // ---- The news and versions download (UI thread).

    // Starts a news thread for one fetch: the news list, or the versions list; compared with the
    // stored date ("News Update Last") or with 20150101. A manual request opens the ticker first and
    // is refused with a message while a news thread runs or the transfer dialog is open; an
    // automatic one then does nothing.
    void StartNewsCheck(bool useStoredDate, bool versions, bool automatic);
    // TM_UI_NEWS_STATUS: a stage for the ticker, a newest date to store with the number of new items
    // (the ticker opened), or (0, 0), the end of the fetch: the thread is told to end.
    void OnNewsStatus(WPARAM wParam, LPARAM lParam);
    // Cancels a download that runs and ends the thread, within its bound (exit).
    void StopNewsThread();
    // Whether the news ticker window is open.
    bool IsNewsTickerOpen();

    // ---- Developer tools (UI thread; the sound scan's reply on the arranger's processing thread).

    // ID_SOUND_SCAN: starts the sound scan, or ends the one that runs.
    void OnSoundScan();
    // TM_UI_STEP: the next key of the scan; create 1 may open the scan file (the first step).
    void SoundScanStep(int create);
    // The scan's step timer (its id).
    void OnScanStepTimer(UINT_PTR timer);
    bool IsSoundScanRunning() const { return m_SoundScan.IsOpen(); }
    // Ends a scan that runs (exit).
    void EndSoundScan();
    // ID_SONG_DUMP: the loaded song's substitutes into "Song.txt" and every instrument's look-up
    // tables into "Look Up Table.csv", in the output folder.
    void OnSongDump();
    // ID_CONVERT_STYLE_FOLDER with "stl": every style file of the developer folder MIRUVO read with the
    // conversion check, and the statistics written. 0 when the user declines or the program is not
    // ready, 1 after a run.
    int ConvertStyleFolder(const char* extension);
    // A folder of the user's data directory, created; ends with '/'.
    static CString DeveloperFolder(const char* name);

    // ---- What the instruments use (CInstrumentApplication).

    CWorkspaceSettings* GetWorkspaceSettings() override { return &m_Settings; }
    CDeviceListMIDI* GetMidiDevices() override { return &m_MidiDevices; }
    CSubstituteList* GetSettingsOwner(int substitute) override;
    int GetTaskState() override { return m_TaskState.load(); }
    bool IsStartingUp() override { return m_StartingUp.load() != 0; }
    CEvent* GetInputAckEvent() override { return &m_EventInputAck; }
    char GetReportSeparator() override { return m_CsvSeparator; }
    void GetMidiInDeviceName(int id, CString* name) override;
    void GetMidiOutDeviceName(int id, int output, CString* name) override;
    void SetInstrumentFlag(int id, BYTE value) override;
    bool SaveSettings() override { return SaveSettings(false); }
    CInputMIDI* BeginInputThread() override;
    COutputMIDI* BeginOutputThread() override;
    int ShowMessageBox(const char* text, UINT style) override;
    int ShowDisconnectedDialog(bool inFound, bool outFound, const char* text, const char* title) override;
    bool ChooseMidiDevices(int kind, int id, CString* outName, CString* inName) override;
    // The device choice of a settings dialog over its copy of a record (kind 0 instrument, 2
    // controller): true after OK with the choice in *record. settings: the settings being edited.
    bool ChooseMidiDevicesFor(int kind, int id, INSTRUMENT_SETTINGS* record, const CWorkspaceSettings* settings);
    void ShowBusyDisplay(int step, const char* text) override;
    void ReportProgress(const char* text, int options, int id) override;
    void WriteLogMarker(const char* text, int inId, int outId, bool withTime) override;
    void SetPartPaneDirty() override { m_PartPaneDirty.store(1); }
    // Any thread: the look-up-table dialog rebuilt at the display timer's next tick.
    void RefreshLookUpTableDialog() override { m_LookUpTableDirty.store(true); }
    // On the user-interface thread the part pane rebuilt now; from another thread marked for the
    // display timer.
    void UpdatePartPane(int id, int part) override;
    void UpdatePartDocuments(const PANEL_PAGE_TYPE& page) override;
    void RequestTableViewUpdate(int id, int part, int subPart) override;
    bool GetViewPage(CMiruvoView* view, PANEL_PAGE_TYPE* page) override;
    bool IsMidiInActive() override { return m_MidiActive.load() != 0; }
    bool IsMidiOutActive() override { return m_MidiOutActive.load() == 1; }
    CInstrument* GetActiveArranger() override { return GetActiveArrangerQL(); }
    DWORD GetProcessThreadId(int instrumentId) override;
    int GetArrangerChannel(int arrangerId, int kind) override;
    void AddMonitorEvent(int instrumentId, const BYTE* bytes, int length, int direction) override;
    // Posted: the Re-Draw of all views.
    void RequestRedraw() override;
    bool IsLogging() override { return m_Logging.load(); }
    CString GetLogFolder() override;
    DWORD GetStartTime() override { return m_StartTime.load(); }
    CString GetLogMarkerText(int n) override;
    bool ChooseSaveFile(const char* title, const char* filter, const char* defaultExtension, const char* initialFolder,
                        const char* initialName, CString* path) override;
    bool ShellOpenFile(const char* path) override;
    void SetCsvExportFolder(const CString& folder) override;
    bool PostToMessageThread(UINT message, WPARAM wParam, LPARAM lParam) override;
    SYSEX_JOB_TYPE* GetSysExJob() override { return &m_SysExJob; }
    SYSEX_JOB_CONTROL* GetSysExJobControl() override { return &m_SysExJobControl; }
    // Any thread.
    void UpdateProgressDialog(int position, int range) override { UpdateProgressDialog(position, range, 0); }

    // ---- What the arrangers use (CArrangerApplication); the services above answer the rest.

    CInstrumentApplication* Instruments() override { return this; }
    bool ShowTransferSettingsDialog(CInstrumentQL* arranger, DWORD* mask) override;
    CMidiCheckPage* MakeMidiCheckPage(int page, CInstrumentQL* arranger) override;
    // Any thread.
    void ShowTransferDialog(bool show, bool first, bool second) override;
    void AddTransferLogLine(const char* text) override;
    void StepTransferProgress(int counter, int total) override;
    // Any thread.
    void WriteLogSeparator(int id) override { WriteLogMarker(nullptr, id, id, true); }
    // Any thread: the track and table panes rebuilt at the display timer's next pane job.
    void SetTrackAndTablePanesDirty() override { m_TrackTablePanesDirty.store(3); }
    void CountLoggedReply(bool undefined) override;
    // Any thread: appended to the instrument's IN or OUT recording track while that is recorded,
    // stamped with the time since the capture started.
    void RecordTrafficEvent(int instrumentId, int direction, const BYTE* bytes, int length, DWORD time) override;
    // Posted: the part pane marked for its next redraw (the panel views redraw from it).
    void RefreshViews(int viewKind, int page, int instrumentId) override;
    // Posted: ApplyPartChange for the part (-1 all parts), any sub-part, modified.
    void NotifyPartChanged(int instrumentId, int part) override;
    // A part (-1 all parts) of an existing instrument changed: its Main page flag (and with
    // modified its modified flag) set, the part, track and table panes and the look-up table
    // dialog marked for the display timer, the open Main pages of the part marked for a redraw.
    void ApplyPartChange(int instrumentId, int part, int subPart, bool modified);
    void InvalidateArrangerElements(int instrumentId, int code, int type) override;
    // The reply-received mark of the performance-receive timer; while performances are received
    // (task state 8) the transfer bar moves on by 100.
    void OnPerformanceNameReceived(int instrumentId) override;
    // Shown on the user-interface thread; the calling thread waits. Without windows (or when the
    // user-interface thread does not take the call) the notice is cancelled and the reminder
    // keeps the internal style.
    int ShowExternalStyleNotice(int instrumentId, bool* dontShowAgain) override;
    int ShowExternalStyleReminder(int instrumentId, const char* externalStyle, const char* internalStyle,
                                  bool* remember) override;
    bool AskPerformanceName(PERFORMANCE_NAME_REQUEST* request) override;
    // What the sound assignment and the style workspace use (CSongApplication).
    SUBSTITUTION_TABLE* GetSubstitutionTable() override { return &m_SubstitutionTable; }
    CSoundBox* GetUserInstrument(int index) override;
    CSoundBox* AddUserInstrument() override;
    int ChooseOriginalInstrument(CEditorSong* song, CEditorSong* second, int* id) override;
    int ChooseStyleFreezeScope(int chordType, int variation, int division, STYLE_FREEZE_SCOPE* scope) override;
    int RunStyleImportDialog(CEditorStyle* style, CSongMIDI* song, const char* fileName) override;
    int RunSoundSubstitution(CSubstitute* substitute, CSubstitutionLists* lists, bool showContinue, int* soundId,
                             bool* continueAll) override;
    bool EnsureStyleEditorMode(int arrangerId, bool* changed) override;
    bool ChooseOpenFiles(const char* title, const char* filter, const char* initialFolder, const char* initialName,
                         bool multiple, std::vector<CString>* paths) override;
    CPerformanceLists* GetApplicationPerformanceLists() override { return &m_PerformanceLists; }
    // The arranger's open dialog for *.ups files into the manager's or the arranger's lists: 0
    // loaded, 2 no arranger of the id, 3 nothing loaded.
    int LoadPerformanceListFile(int instrumentId, bool manager, int flag) override;
    int RequestPerformances(int request, int instrumentId, int openManager, int unused, int compare) override;
    COnlineMonitorMIDI* GetOnlineMonitor() override { return &m_OnlineMonitor; }
    void InsertRecordingMarker(int instrumentId, const char* text) override;
    void StepTransferDialog(int n) override;
    int ShowExternalStyleSendNotice(int instrumentId, bool* dontShowAgain) override;
    int SelectOperationMode(int mode) override { return SelectOperationMode(mode, true, false); }
    // Any thread: the sound scan's reply; the step timer stopped and the next step posted when it
    // took the key.
    void SoundScanReply(CInstrument* arranger, int internalMSB, int internalLSB, bool partHasSound,
                        int definedKey) override;
    // Any thread: the log's run folder while logging, else the user's data folder (created).
    CString GetOutputFolder() override;
    // The mode choice (627) and the mode's per-channel settings (706) through the windows.
    int ShowOperationModeDialog(int current) override;
    bool ShowInstrumentModeChanges(CInstrument* instrument, int mode, int (*columns)[16]) override;

    // ---- What the songs, the transport and the playback thread use (CSongApplication).

    CEditorPlayer* GetEditorPlayer() override { return &m_EditorPlayer; }
    RECORDING_SETTINGS* GetRecordingSettings() override { return &m_RecordingSettings; }
    int GetCaptureKind() override { return m_OnlineMonitor.GetInKind(); }
    bool RunTrackRecordDialog(RECORD_TARGET* target) override;
    bool StartRecordCapture(RECORD_TARGET* target) override;
    void StopRecordCapture() override;
    bool ChooseFile(bool open, const char* filter, const char* defaultExtension, const char* proposed,
                    CString* path) override;
    int ChooseInstrument(int* id) override;
    int ChooseTimeSignature(int* index) override;
    // Whether unsaved song, style and performance-list changes may be dropped.
    bool QueryDiscardChanges() override { return QueryDiscardChanges(false, true, true); }
    // keepIfUnchanged: the current mode again does nothing. 0 done, 1 a style is loaded or the mode
    // cannot be left, 2 a song is loaded.
    int SelectOperationMode(int mode, bool keepIfUnchanged) override { return SelectOperationMode(mode, keepIfUnchanged, false); }
    int SelectOperationMode(int mode, bool keepIfUnchanged, bool openEditorFile);
    // Posts the priority requests of a mode (OPERATION_MODE_NONE: leaving one) to the instruments' MIDI threads.
    void SetThreadPrioritiesForMode(int mode);
    void SetWaitCursor(bool on) override;
    void UpdateTrackPane(CEditorSong* song, CEditorSong* element, CEditorStyle* style, int kind) override;
    void ShowTrackPane(bool show) override;
    void ShowPartPane(bool show) override;
    // The panes rebuilt keeping their expanded rows (type 69), the Part View rebuilt.
    void RedrawViews() override;
    // The editor page of the mode (EditorSubpage) of the active arranger redrawn, or opened when
    // it is closed; nothing outside the editor modes.
    void OpenEditorView() override;
    // The play-control panel through the windows (nothing without them); the title is the
    // style's path when there is one, else the song's.
    bool IsPlayPanelOpen() override;
    void CreatePlayPanel() override;
    void DestroyPlayPanel() override;
    void PlayPanelSetSong(CEditorSong* song) override;
    void PlayPanelSetThread(CPlayThread* thread) override;
    void PlayPanelSetTitle(const char* style, const char* song) override;
    void PlayPanelShowTempo(int tempo) override;
    void PlayPanelUpdatePosition(int position) override;
    // The Performance List Manager: the application's lists show their *.ups list (mode 1), an
    // arranger's lists the names read from it (mode 2).
    bool ShowPerformanceListManager(int model, CPerformanceLists* lists) override;
    bool IsPerformanceListManagerOpen() override;
    void ClosePerformanceListManager() override;
    // The two-button box of the windows (the second button without them).
    int ShowMessageBoxButtons(const char* text, const char* first, const char* second) override;

    // ---- Members, in the order of construction.

    CInstrument m_SoundModule;
    CInstrumentQL m_ArrangersQL[3];
    CController m_MidiControllers[3];
    // Pointers to the members above, filled by start-up; they own nothing. Readers on other
    // threads see an entry once the count includes it.
    std::array<CInstrument*, 4> m_InstrumentList{};
    std::atomic<int> m_InstrumentCount{0};
    std::array<CController*, 3> m_ControllerList{};
    std::atomic<int> m_ControllerCount{0};
    CInstrument m_InstrumentGM;
    CInstrument m_InstrumentGM2;
    std::vector<std::unique_ptr<CSoundBox>> m_UserInstruments;
    CWorkspaceSettings m_Settings;
    // The transport with the song workspace and the playback thread.
    CEditorPlayer m_EditorPlayer;
    CString m_InstallDir;
    CString m_ProgramPath;
    CString m_FrameTitle;
    CEvent m_EventStartupDone{true, false};
    CEvent m_EventThreadsStarted{true, false};
    CEvent m_EventInputAck{true, false};
    CString m_LogFilePath;
    CString m_LogDirectory;
    COnlineMonitorMIDI m_OnlineMonitor;
    // The traffic recordings, exports and the marker texts of the traffic logs.
    CTrafficRecorder m_Recorder{this, &m_OnlineMonitor};
    CPerformanceLists m_PerformanceLists;
    // The read of the arrangers' performance names and the performance commands' work.
    CPerformanceTransfer m_PerformanceTransfer{this};
    CString m_ConfigFilePath;
    // The configuration file being written: it replaces the file of its path once complete.
    AtomicFile m_ConfigOut;
    CDeviceListMIDI m_MidiDevices;
    CRecentFileList m_RecentFiles;
    // Held on the profile while this program runs (TakeProfileLock).
    CInstanceLock m_InstanceLock;
    // What the start may change in the profile's and the system data's folders, put back when the
    // start ends (AbandonStartup).
    CStartupFiles m_StartupFiles;
    // Set by PrepareExit when a file could not be written.
    bool m_ExitLeftFilesUnwritten = false;

    // Further members of start-up, shutdown and the services.
    SUBSTITUTION_TABLE m_SubstitutionTable{};
    RECORDING_SETTINGS m_RecordingSettings;
    SYSEX_JOB_TYPE m_SysExJob{};
    SYSEX_JOB_CONTROL m_SysExJobControl;
    CMessageThread* m_pMessageThread = nullptr;
    // The news thread of the fetch that runs; set and cleared on the user-interface thread.
    CUpdateCheckThread* m_pNewsThread = nullptr;
    // The developer's sound scan.
    CSoundScan m_SoundScan;
    // The windows of the UI side; null without them.
    CAppWindows* m_pWindows = nullptr;
    // The settings a settings dialog edits while its device choice runs (user-interface thread).
    const CWorkspaceSettings* m_pEditedSettings = nullptr;

    // TASK_STATE, written by the user-interface and playback threads, read by every thread.
    std::atomic<int> m_TaskState{0};
    std::atomic<BYTE> m_Busy{0};
    std::atomic<BYTE> m_Playing{0};
    // The MIDI switches: IN (input threads drop received MIDI while 0) and OUT (output threads
    // send only while 1).
    std::atomic<BYTE> m_MidiActive{0};
    std::atomic<BYTE> m_MidiOutActive{0};
    std::atomic<bool> m_Logging{false};
    bool m_RegistryDelete = false;
    bool m_RegistryIgnore = false;
    bool m_InitialConfigPending = false;
    std::atomic<BYTE> m_StartingUp{0};
    // timeGetTime when the log started (0 without a log), and when start-up completed.
    std::atomic<DWORD> m_StartTime{0};
    std::atomic<DWORD> m_ReadyTime{0};
    int m_FileVersion[3] = {0, 0, 0};
    // The application-wide suppression words of the notices.
    int m_NoticeBits[NoticeCount] = {};
    float m_DpiScaleX = 1.0f;
    float m_DpiScaleY = 1.0f;
    char m_CsvSeparator = ';';
    std::atomic<int> m_UndefinedReplies{0};
    std::atomic<int> m_UnprocessedReplies{0};
    std::atomic<int> m_ReceivedReplies{0};
    BYTE m_AutoHideOutput = 0;
    BYTE m_ProgressShown = 0;
    std::atomic<BYTE> m_PartPaneDirty{0};
    bool m_MidiServerStopTold = false;  // user-interface thread
    // Bit 0 the track pane, bit 1 the table pane.
    std::atomic<BYTE> m_TrackTablePanesDirty{0};
    // The table position the look-up-table dialog shows at the display timer's next table job
    // (PackTablePosition; 0 none), and its pending rebuild.
    std::atomic<std::uint32_t> m_PendingTablePosition{0};
    std::atomic<bool> m_LookUpTableDirty{false};
    // One pointer per entry of Panel's module table, for the panel views (set by the UI side).
    MODULES_BITMAPS_TYPE* m_PanelModules[47] = {};

    // Timer ids, 0 while a timer does not run.
    UINT_PTR m_StatusTimer = 0;
    UINT_PTR m_NewsTimer = 0;
    UINT_PTR m_DisplayTimer = 0;
    UINT_PTR m_PerformanceTimer = 0;
    UINT_PTR m_RepeatTimer = 0;
    UINT_PTR m_ProgressTimer = 0;
    UINT_PTR m_ScanTimer = 0;
    // The display timer's round and what its jobs do (set by the program with its windows; the
    // timer rests without it).
    DISPLAY_TIMER_STATE m_DisplayState;
    CDisplayJobHost* m_pDisplayJobs = nullptr;
    int m_RepeatArgument = 0;

    // Id of the QL arranger whose processing thread gets the input threads' messages; INSTRUMENT_NONE none.
    std::atomic<int> m_ActiveArrangerId{INSTRUMENT_NONE};
    // timeGetTime() when the initial configuration of the start-up completed: the time base of
    // monitor rows and recorded MIDI.
    std::atomic<DWORD> m_MonitorTimeBase{0};

    // The main window's Part, Track and Table View panes, set when the main window makes them
    // (owned by it); null before.
    CPartView* m_pPartView = nullptr;
    CTrackView* m_pTrackView = nullptr;
    CTableView* m_pTableView = nullptr;

    // Windows of the UI side, null until it makes them; in the documented order of the members.
    UiObject<CSplashWnd> m_Splash;
    // The SysEx composer and the message senders (0 controller board, 1 message files): made on
    // first use, kept until exit.
    UiObject<CDialogSysExWQ> m_DlgSysEx;
    UiObject<CDialogMessageSenderMIDI> m_DlgMessageSender[2];
    UiObject<CDialogBusyDisplay> m_DlgBusy;
    UiObject<CDialogProgress> m_DlgProgress;
    UiObject<CDialogTransfer> m_DlgTransfer;
    UiObject<CDialogPerformanceList> m_DlgPerformanceList;
    // The transport's play-control panel.
    UiObject<CDialogPlayControlSong> m_DlgPlayControl;
    UiObject<CNewsTickerDisplay> m_NewsTicker;
    UiObject<CInfoDisplay> m_InfoDisplay;
    UiObject<CDialogLookUpTable> m_DlgLookUpTable;
    UiObject<CDialogLookUpTables> m_DlgLookUpTables;
    UiObject<CDialogStylesExternal> m_DlgStylesExternal;

private:
    // Guards the texts other threads read (log folder, marker texts).
    mutable std::mutex m_TextLock;
    CString m_ControllerNames[3];
    // The failed reads of the system data files: each is renamed aside before exit writes it.
    bool m_ReadFailedControllers = false;
    bool m_ReadFailedFavorites = false;
    bool m_ReadFailedUserInstruments = false;
    bool m_ReadFailedSubstitutions = false;

    int ControllerNumber(const CController* controller) const;
    // Whether the instrument's input or output thread reported ready (after its ready event).
    static bool InputThreadReady(CInstrument* instrument);
    static bool OutputThreadReady(CInstrument* instrument);
    int InstrumentListSize() const { return m_InstrumentCount.load(std::memory_order_acquire); }
    int ControllerListSize() const { return m_ControllerCount.load(std::memory_order_acquire); }
    // A path for a report: "%s" when short, else "...%s" with its last 30 characters.
    static CString ShortPath(const CString& path, int limit);
    // Renames a file that failed to read (*failed) to "<name>.damaged", or the first free name of
    // "<name>.damaged_...", and clears *failed. False when it could not be renamed: the caller
    // must not write the file then.
    bool SetAsideDamagedFile(const char* fileName, bool* failed);
    // Tells at start-up and in the log that the file is damaged (or, with the reason, cannot be
    // read) and will be kept aside.
    void ReportDamagedFile(const CString& path, const char* unreadable = nullptr);
    // Opens a system data file for reading; one that is there but cannot be opened (a folder, a
    // FIFO, no permission) sets *failed and is reported. Null when not opened.
    FILE* OpenSystemDataFile(const CString& path, bool* failed);
    bool WaitForPortsClosed(DWORD bound);
    // Every thread of the program ended (playback, MIDI, arrangers' workers, news, scan, messages,
    // timers), then the tables, rings and instruments they used freed.
    void EndThreadsAndFree();
    // Whether an instrument or controller of the lists still has a thread.
    bool AnyThreadRuns();
    // The questions about the arrangers' performance lists (lists) and the Performance List
    // Manager's list (manager); clear: an agreed list is marked unmodified.
    bool AskDiscardLists(bool manager, bool lists, bool clear);
    // Lets go of the song and style and refreshes the Track and Table View.
    void DetachDocuments();
    // Drops the unsaved work without a question: the song and style closed, every performance
    // list marked unmodified.
    void DiscardChanges();
};

// The one application object; set at the first step of start-up, null before.
extern CMiruvoApp* g_pMiruvoApp;
