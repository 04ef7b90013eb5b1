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
class CMiruvoView;
class CSubstituteList;
class CMidiCapture;
class COutputMIDI;
class CWorkspaceSettings;
struct PANEL_PAGE_TYPE;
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

    // The progress dialog (any thread; the window is updated by posted calls): shown at 0 or
    // hidden, and set to position of total. The defaults stand for a program without it.
    virtual void ShowProgressDialog(bool) {}
    virtual void UpdateProgressDialog(int, int) {}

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

    // Open-file dialogs, the traffic recording and the online monitor. The defaults stand for a
    // program without them.
    //
    // An open-file dialog (on the user-interface thread): true with the chosen paths (several when
    // multiple is set). filter as "Performnce Lists of QL series (*.ups)|*.ups|".
    virtual bool ChooseOpenFiles(const char* /*title*/, const char* /*filter*/, const char* /*initialFolder*/,
                                 const char* /*initialName*/, bool /*multiple*/, std::vector<CString>* /*paths*/)
    {
        return false;
    }
    // A marker with the text at the end of the instrument's recorded outgoing traffic (while it is
    // recorded).
    virtual void InsertRecordingMarker(int /*instrumentId*/, const char* /*text*/) {}
    // The online monitor (its captures, their time base and the open event editor); null: none.
    virtual CMidiCapture* GetOnlineMonitor() { return nullptr; }
};

// The program's current application (AfxGetApp for the instruments); null before it is installed.
void SetInstrumentApplication(CInstrumentApplication* app);
CInstrumentApplication* GetInstrumentApplication();
