// What the instruments use of the application: its objects, state and settings, the MIDI threads
// it starts, its message boxes and device dialogs, its status display and its views. The
// application object implements it; tests give a fake.
//
// The instruments reach it by the application argument of their operations; a null argument means
// "without an application" as each operation states. The installed application serves where an
// operation falls back on the program's current application.
#pragma once

#include <cstdio>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Types.h"

class CController;
class CDeviceListMIDI;
class CEvent;
class CInputMIDI;
class CInstrument;
class CInstrumentQL;
class CMidiCheckPage;
class CMiruvoView;
class CPerformanceLists;
class CSubstituteList;
class CMidiCapture;
class COutputMIDI;
class CWorkspaceSettings;
struct PANEL_PAGE_TYPE;
struct PERFORMANCE_NAME_REQUEST;
struct SYSEX_JOB_CONTROL;
struct SYSEX_JOB_TYPE;

class CInstrumentApplication {
public:
    virtual ~CInstrumentApplication() = default;

    // Objects. The instrument of an id (0 sound module, 1 to 3 QL, -1 GM, -2 GM2, controllers);
    // the QL arranger of 1, 2 or 3; the controller of -101 to -103; null for other ids.
    virtual CInstrument* FindInstrument(int id) = 0;
    virtual CInstrument* FindArranger(int id) = 0;
    virtual CController* FindController(int id) = 0;
    virtual CWorkspaceSettings* GetWorkspaceSettings() = 0;
    virtual CDeviceListMIDI* GetMidiDevices() = 0;
    // The substitutes of the song or style that keep a part's settings (the transport's settings
    // owner); null when none.
    virtual CSubstituteList* GetSettingsOwner(int substitute) = 0;

    // State.
    virtual int GetOperationMode() = 0;
    virtual int GetTaskState() = 0;
    // 1 from the beginning of start-up until it is complete.
    virtual bool IsStartingUp() = 0;
    // Set by an input thread after TM_IN_RESET_COUNTERS.
    virtual CEvent* GetInputAckEvent() = 0;
    // Written between the cells of configuration reports (';' by default).
    virtual char GetReportSeparator() = 0;

    // Settings: the device names of an instrument's record (empty when none), its enable byte (which
    // recomputes the active arranger), and saving them.
    virtual void GetMidiInDeviceName(int id, CString* name) = 0;
    virtual void GetMidiOutDeviceName(int id, int output, CString* name) = 0;
    virtual void SetInstrumentFlag(int id, BYTE value) = 0;
    virtual bool SaveSettings() = 0;

    // The MIDI threads: a started thread of its class (null when it cannot start), and binding it to
    // an instrument. AttachInputThread stores the thread, names it ("MIDI IN:  %s") and, when
    // asked, links each part to its table in the thread (else unlinks them).
    virtual CInputMIDI* BeginInputThread() = 0;
    virtual COutputMIDI* BeginOutputThread() = 0;
    virtual void AttachInputThread(CInputMIDI* thread, CInstrument* instrument, bool linkParts);
    virtual void AttachOutputThread(COutputMIDI* thread, CInstrument* instrument);

    // Boxes and dialogs. ShowMessageBox may be called from any thread. ShowNotice shows notice n for
    // an instrument (its answer as CMiruvoApp::ShowNotice gives it). ShowDisconnectedDialog shows
    // why an instrument is not connected: 1 go on without connection, 2 choose devices, 3 disable,
    // anything else try again. ChooseMidiDevices shows the device dialog (kind 0 instrument, 2
    // controller) with the names given and, when confirmed, hands back the chosen ones.
    virtual int ShowMessageBox(const char* text, UINT style) = 0;
    virtual int ShowNotice(int notice, int bits, int id) = 0;
    virtual int ShowDisconnectedDialog(bool inFound, bool outFound, const char* text, const char* title) = 0;
    virtual bool ChooseMidiDevices(int kind, int id, CString* outName, CString* inName) = 0;
    virtual void ShowBusyDisplay(int step, const char* text) = 0;

    // Status, logs and views.
    virtual void ReportProgress(const char* text, int options, int id) = 0;
    // The text into the traffic logs of an input and an output instrument (INSTRUMENT_NONE none).
    virtual void WriteLogMarker(const char* text, int inId, int outId, bool withTime) = 0;
    virtual void SetPartPaneDirty() = 0;
    virtual void RefreshLookUpTableDialog() = 0;
    virtual void UpdatePartPane(int id, int part) = 0;
    virtual void UpdatePartDocuments(const PANEL_PAGE_TYPE& page) = 0;
    virtual void RequestTableViewUpdate(int id, int part, int subPart) = 0;
    // The page a panel view shows; false without a view.
    virtual bool GetViewPage(CMiruvoView* view, PANEL_PAGE_TYPE* page) = 0;
    // An opened configuration report file (mode 1 CSV, 2 binary body), or null.
    virtual FILE* ChooseConfigurationFile(int mode, CInstrument* instrument) = 0;
    // Ends the write of a file ChooseConfigurationFile gave: keep it (true when it is complete on
    // disk) or drop it, leaving what the path held before.
    virtual bool CloseConfigurationFile(FILE* file, bool keep)
    {
        return file && std::fclose(file) == 0 && keep;
    }

    // The QL arrangers' dialogs and progress displays. The defaults stand for a program without
    // these windows. Called on the user-interface thread unless a line says "any thread" (the long
    // sends call those from their worker thread; the windows are updated by posted calls).
    //
    // The transfer-settings dialog (812) for an arranger, opened with *mask: true when confirmed,
    // the chosen groups then in *mask.
    virtual bool ShowTransferSettingsDialog(CInstrumentQL*, DWORD*) { return false; }
    // Any thread: the transfer progress dialog (750) shown in the state of the two direction flags
    // (CDialogTransfer::SetDirection), or hidden; a line of its log (and the log file); a step.
    virtual void ShowTransferDialog(bool, bool, bool) {}
    virtual void AddTransferLogLine(const char*) {}
    virtual void StepTransferProgress(int, int) {}
    // Any thread: the progress dialog shown at 0 or hidden, and set to position of total.
    virtual void ShowProgressDialog(bool) {}
    virtual void UpdateProgressDialog(int, int) {}
    // Any thread: an empty line in the instrument's IN and OUT traffic logs.
    virtual void WriteLogSeparator(int) {}
    // The dialog of the per-channel settings of a new operation mode (706), filled with columns
    // (MIDI THRU, patch handling, Local Control of the song parts, of the style and tone parts; 16
    // channels each): true on OK, the columns then as the user left them.
    virtual bool ShowInstrumentModeChanges(CInstrument*, int, int (*)[16]) { return true; }
    // A page of the MIDI-settings check for the arranger (QL_MIDI_CHECK_PAGE), owned by the
    // caller; null where the windows have none.
    virtual CMidiCheckPage* MakeMidiCheckPage(int, CInstrumentQL*) { return nullptr; }

    // The arrangers' style control, pages and performance commands (user-interface thread). The
    // defaults stand for a program without these windows.
    //
    // The open panel view of an instrument page (view kind, subpage or part, part -1); null: none.
    virtual CMiruvoView* FindInstrumentView(int /*id*/, int /*viewKind*/, int /*page*/, int /*part*/) { return nullptr; }
    // The track and table panes need rebuilding (the part pane has SetPartPaneDirty).
    virtual void SetTrackAndTablePanesDirty() {}
    // The windows of the page redrawn; a document of it without a view is closed and opened again.
    virtual void RedrawOrReopenDocument(const PANEL_PAGE_TYPE& /*page*/) {}
    // Every open window of an instrument page showing the editors (pages 4 and 7).
    virtual void RedrawEditorPages() {}
    // The external-styles dialog of an arranger (modeless), bound to it with the two show flags:
    // 0, or 1 when it cannot be shown.
    virtual int ShowExternalStylesDialog(CInstrumentQL* /*arranger*/, bool /*showAdd*/, bool /*showGenerate*/) { return 1; }
    // Any thread: a step of n of the transfer progress (CDialogTransfer::StepProgress).
    virtual void StepTransferDialog(int /*n*/) {}
    // A message box with two buttons of these texts: 1 for the first, 2 for the second.
    virtual int ShowMessageBoxButtons(const char* /*text*/, const char* /*first*/, const char* /*second*/) { return 2; }
    // The operation-mode dialog of the QL (627) opened with the current mode: the mode chosen, -1
    // when it was closed without one.
    virtual int ShowOperationModeDialog(int /*current*/) { return -1; }
    // Selects an operation mode (the application's mode change): 0 done or unchanged, else refused.
    virtual int SelectOperationMode(int /*mode*/) { return 1; }
    // Asks before unsaved changes of the song, the style or the performance lists are lost; false
    // when the user keeps them.
    virtual bool QueryDiscardChanges(bool /*song*/, bool /*style*/, bool /*performanceLists*/) { return true; }
    // The Performance List Manager (585), modeless: shown (made when it has no window, set up again
    // when it has one) for a model (1 to 3) with the application's lists (their *.ups list) or an
    // arranger's lists (the names read from it); its window state; closed.
    virtual bool ShowPerformanceListManager(int /*model*/, CPerformanceLists* /*lists*/) { return false; }
    virtual bool IsPerformanceListManagerOpen() { return false; }
    virtual void ClosePerformanceListManager() {}
    // The message window's page shown (its status timer restarted).
    virtual void UpdateOutputWindow(int /*id*/) {}
    // Every display of the instrument refreshed.
    virtual void UpdateAllDisplays(int /*id*/) {}
    // The notice that a style chosen in VEXA cannot be sent to the arranger (dialog 646);
    // *dontShowAgain gets its check box. The dialog's result.
    virtual int ShowExternalStyleSendNotice(int /*instrumentId*/, bool* dontShowAgain)
    {
        if (dontShowAgain)
            *dontShowAgain = false;
        return 2;
    }

    // What the MIDI threads use.
    //
    // The two MIDI switches (MIDI IN, MIDI OUT).
    virtual bool IsMidiInActive() = 0;
    virtual bool IsMidiOutActive() = 0;
    // Sets the task state; ExchangeTaskState sets it only while it is `expected` (false otherwise).
    virtual void SetTaskState(int state) = 0;
    virtual bool ExchangeTaskState(int expected, int state);
    // The QL arranger whose processing thread takes the received messages (null: none).
    virtual CInstrument* GetActiveArranger() = 0;
    // The id of the processing thread of an arranger or controller (0: none).
    virtual DWORD GetProcessThreadId(int instrumentId) = 0;
    // An arranger's channel of a kind: 0 and 1 its two style-control channels, 2 its performance
    // channel, 3 its second performance channel; 0 to 15, -1 off or unknown.
    virtual int GetArrangerChannel(int arrangerId, int kind) = 0;
    // Posts to the UI thread (by default the one of platform/thread); a text travels as an owned
    // copy, which the handler takes with TakeThreadPayload<CString>.
    virtual bool PostToUserInterface(UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool PostTextToUserInterface(UINT message, WPARAM wParam, const CString& text);
    // A row of the MIDI monitor (direction 0 IN, 1 OUT); it is posted, nobody waits for the UI.
    virtual void AddMonitorEvent(int instrumentId, const BYTE* bytes, int length, int direction) = 0;
    // The Re-Draw of all views (after a MIDI Stop); posted.
    virtual void RequestRedraw() = 0;
    // The log file: whether it is written, the folder of this run (with its closing separator), the
    // time base of the traffic logs (timeGetTime at start) and the marker text n (0 to 29).
    virtual bool IsLogging() = 0;
    virtual CString GetLogFolder() = 0;
    // The folder of the table dumps and developer outputs, with its closing separator: the log's
    // run folder while logging, else the user's data folder.
    virtual CString GetOutputFolder() { return GetLogFolder(); }
    virtual DWORD GetStartTime() = 0;
    virtual CString GetLogMarkerText(int n) = 0;
    // A save-file dialog (shown on the UI thread; the caller waits): true with the chosen path.
    // filter as "CSV File (*.csv)|*.csv|".
    virtual bool ChooseSaveFile(const char* title, const char* filter, const char* defaultExtension,
                                const char* initialFolder, const char* initialName, CString* path) = 0;
    // Opens a file with the program the system associates with it (the shell's open).
    virtual bool ShellOpenFile(const char* path) = 0;
    // Stores the folder of the CSV exports in the settings (on the UI thread).
    virtual void SetCsvExportFolder(const CString& folder) = 0;
    // Posts to the message thread (the SysEx composer's jobs); false when there is none.
    virtual bool PostToMessageThread(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return false; }
    // The SysEx composer's job record and its pause and cancel flag (null: none).
    virtual SYSEX_JOB_TYPE* GetSysExJob() = 0;
    virtual SYSEX_JOB_CONTROL* GetSysExJobControl() = 0;

    // What the arrangers' processing threads and performance lists use. The defaults stand for a
    // program without these windows. "Any thread, posted": the call returns at once, the windows
    // are updated later on the user-interface thread. "Any thread, waits": a dialog shown on the
    // user-interface thread while the caller waits for its answer (DESIGN §8).
    //
    // Any thread: a reply written to the log file as undefined or as defined but not processed.
    virtual void CountLoggedReply(bool /*undefined*/) {}
    // Any thread, posted: a received (direction 0) or sent (1) message appended to the instrument's
    // IN or OUT recording track; time is the timeGetTime of its arrival.
    virtual void RecordTrafficEvent(int /*instrumentId*/, int /*direction*/, const BYTE* /*bytes*/, int /*length*/,
                                    DWORD /*time*/) {}
    // Any thread, posted: the open panel views of the instrument that show the page (view kind 4:
    // an instrument page) are redrawn.
    virtual void RefreshViews(int /*viewKind*/, int /*page*/, int /*instrumentId*/) {}
    // Any thread, posted: a part of the instrument changed (its displays and panes refreshed).
    virtual void NotifyPartChanged(int /*instrumentId*/, int /*part*/) {}
    // Any thread, posted: the panel elements of an effect unit (its type code) are redrawn.
    virtual void InvalidateArrangerElements(int /*instrumentId*/, int /*code*/, int /*type*/) {}
    // Any thread: one more performance name arrived while a list is read (the reply-received mark
    // of the end-of-reply timer, the received-names counter, a step of the transfer progress).
    virtual void OnPerformanceNameReceived(int /*instrumentId*/) {}
    // Any thread, waits: the notice that an external style was selected on the arranger (dialog
    // 647); *dontShowAgain gets its check box. The dialog's result.
    virtual int ShowExternalStyleNotice(int /*instrumentId*/, bool* dontShowAgain)
    {
        if (dontShowAgain)
            *dontShowAgain = false;
        return IDCANCEL;
    }
    // Any thread, waits: the reminder that the arranger still plays an internal style (dialog 797):
    // 1 keep the external style, 2 take the internal one; *remember gets its check box.
    virtual int ShowExternalStyleReminder(int /*instrumentId*/, const char* /*externalStyle*/,
                                          const char* /*internalStyle*/, bool* remember)
    {
        if (remember)
            *remember = false;
        return 2;
    }
    // The performance-name dialog (586) with the request's values; true on OK, the request then
    // holding the user's name, mode and position. Called on the user-interface thread.
    virtual bool AskPerformanceName(PERFORMANCE_NAME_REQUEST* /*request*/) { return false; }
    // An open-file dialog (on the user-interface thread): true with the chosen paths (several when
    // multiple is set). filter as "Performnce Lists of QL series (*.ups)|*.ups|".
    virtual bool ChooseOpenFiles(const char* /*title*/, const char* /*filter*/, const char* /*initialFolder*/,
                                 const char* /*initialName*/, bool /*multiple*/, std::vector<CString>* /*paths*/)
    {
        return false;
    }
    // The application's performance lists (those of the Performance List Manager); null: none.
    virtual CPerformanceLists* GetApplicationPerformanceLists() { return nullptr; }
    // The folder of a chosen file kept as the last folder of a kind (4 performance lists).
    virtual void RememberFolder(const char* /*path*/, int /*kind*/) {}
    // The performance commands of the application: a list file
    // loaded for the manager or the arranger (0 loaded, 1 no new list, 2 no arranger, 3 nothing
    // loaded), and a read of the performance names over MIDI (nonzero when it started).
    virtual int LoadPerformanceListFile(int /*instrumentId*/, bool /*manager*/, int /*flag*/) { return 3; }
    virtual int RequestPerformances(int /*a*/, int /*instrumentId*/, int /*b*/, int /*c*/, int /*d*/) { return 0; }
    // A marker with the text at the end of the instrument's recorded outgoing traffic (while it is
    // recorded).
    virtual void InsertRecordingMarker(int /*instrumentId*/, const char* /*text*/) {}
    // The online monitor (its captures, their time base and the open event editor); null: none.
    virtual CMidiCapture* GetOnlineMonitor() { return nullptr; }
    // The developer's sound scan (any thread): the arranger's "Tone Key Parts" reply, with the two
    // bytes of part 16's internal sound number, whether that part has a sound now and its defined
    // key. Written under the scan's lock while a key awaits its answer.
    virtual void SoundScanReply(CInstrument* /*arranger*/, int /*internalMSB*/, int /*internalLSB*/,
                                bool /*partHasSound*/, int /*definedKey*/)
    {
    }
};

// The program's current application (AfxGetApp for the instruments); null before it is installed.
void SetInstrumentApplication(CInstrumentApplication* app);
CInstrumentApplication* GetInstrumentApplication();
