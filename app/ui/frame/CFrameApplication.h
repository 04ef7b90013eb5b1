// What the main window and its small windows need of the application object. The application
// object derives from this and installs itself at start-up (SetFrameApplication); until then the
// windows and MIRUVO's callbacks act as without an application. Everything here is called on the
// user-interface thread.
//
// Instruments are named by their ids (0 to 3 the instruments, -1 and -2 the GM and GM2
// instruments, -101 to -103 the controllers).
#pragma once

#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CInstrument;
class CDialogProgress;
class CTrackMIDI;
class CWorkspaceSettings;
class CPartView;
class CTrackView;
class CTableView;
struct MONITOR_STATE_TYPE;

class CFrameApplication {
public:
    virtual ~CFrameApplication() = default;

    // Drives the application's progress window (see ProgressDialogUpdate).
    virtual void UpdateProgressDialog(int position, int total, bool pictureOnly) = 0;
    // For instrument 1 (QL-4m): true when a MIDI OUT and a MIDI IN device named after the model
    // are present; other ids show "Selected instrument not supported!" and give false.
    virtual bool IsModelPortPresent(int instrumentId) = 0;
    // Runs the instrument's MIDI device dialog; true when the user confirmed it.
    virtual bool EditInstrumentPorts(int instrumentId) = 0;
    // The instrument of the id, or null.
    virtual CInstrument* FindInstrument(int instrumentId) = 0;
    // Long name and model name of the instrument.
    virtual void GetInstrumentNames(const CInstrument* instrument, CString* longName, CString* modelName) = 0;
    // The current operation mode 0 to 6 and the name of a mode.
    virtual int GetOperationMode() = 0;
    virtual CString GetOperationModeName(int mode) = 0;
    // The first three parts of the program's file version.
    virtual void GetVersion(int* major, int* minor, int* build) = 0;

    // The main window.
    // The settings record (toolbars, window place, monitor docking and rectangle, output window
    // mode, "Show Messages 6E").
    virtual CWorkspaceSettings& GetSettings() = 0;
    // Screen dots per inch / 96, horizontally and vertically.
    virtual void GetDisplayScale(float* x, float* y) = 0;
    virtual int GetTaskState() = 0;
    // Asks whether unsaved work (performance lists of the Performance List Manager, song and style,
    // the arrangers' performance lists) may be dropped; false when the user keeps it. Nothing is
    // dropped yet: a close called off afterwards keeps the work, PrepareExit drops it.
    virtual bool AskDiscardChanges(bool performanceListManager, bool songAndStyle, bool arrangerLists) = 0;
    // The shutdown sequence up to the destruction of the main window, the unsaved work dropped.
    virtual void PrepareExit() = 0;
    // Hides the MIDI monitor (true) or the message window (false): auto-hide at its edge, slid in.
    virtual void UpdateStatusPanes(bool monitor) = 0;
    // The loaded style's current element: false when no style is loaded or no element is current.
    virtual bool GetCurrentStyleElement(int* division, int* variation, int* chordType) = 0;
    // The frame made its Part, Track and Table View panes.
    virtual void SetPaneViews(CPartView* partView, CTrackView* trackView, CTableView* tableView) = 0;

    // The instruments, for the message window and the MIDI monitor.
    // Family and model name of an id; false (both empty) when the id has no instrument.
    virtual bool GetInstrumentNamesById(int instrumentId, CString* familyName, CString* modelName) = 0;
    // The first colour of the instrument's colour table; false when the id has no instrument.
    virtual bool GetInstrumentBaseColour(int instrumentId, DWORD* colour) = 0;
    // The instrument's monitor switches, or null.
    virtual MONITOR_STATE_TYPE* GetMonitorState(int instrumentId) = 0;
    // The id of the instrument's input (output false) or output thread; 0 when it has none.
    virtual DWORD GetMidiThreadId(int instrumentId, bool output) = 0;
    // The name of the instrument's sound of program and bank; false when it has none.
    virtual bool GetSoundName(int instrumentId, int program, int bankMsb, int bankLsb, CString* name) = 0;
    // For a QL arranger (ids 1 to 3): true when the id is one.
    virtual bool IsArranger(int instrumentId) = 0;
    // The arranger's two style-control channels and its two performance channels (0 to 15).
    virtual bool IsStyleControlChannel(int instrumentId, int channel) = 0;
    virtual bool IsPerformanceChannel(int instrumentId, int channel) = 0;
    // The name of the arranger's internal style selected by the bank pair; false when none.
    virtual bool GetStyleNameByBank(int instrumentId, int bankMsb, int bankLsb, CString* name) = 0;
    // timeGetTime() when the initial configuration completed: the time base of monitor rows.
    virtual DWORD GetMonitorTimeBase() = 0;
    // Writes a recorded track (times in milliseconds, user data 0x81 received, 0x80 sent) as 'c'
    // CSV, 'm' Standard MIDI File or 'h' MMH, asking for the file when ask is set; false when
    // nothing was written.
    virtual bool SaveRecording(int instrumentId, bool merge, bool ask, char format, CTrackMIDI* track) = 0;
};

void SetFrameApplication(CFrameApplication* application);
CFrameApplication* GetFrameApplication();
