// What the QL arrangers use of the program beyond the instruments' services: the dialogs and
// progress displays of their sends and mode changes, their style control, pages and performance
// commands, and what their processing threads and performance lists report. The application object
// implements it; tests give a fake.
//
// The defaults stand for a program without these windows. Calls run on the user-interface thread
// unless a line says otherwise. "Any thread": the long sends and the processing threads call it from
// their own thread. "Any thread, posted": the call returns at once, the windows are updated later on
// the user-interface thread. "Any thread, waits": a dialog shown on the user-interface thread while
// the caller waits for its answer (DESIGN §8).
#pragma once

#include "platform/base/MessageBox.h"
#include "platform/base/Types.h"

class CInstrument;
class CInstrumentApplication;
class CInstrumentQL;
class CMidiCheckPage;
class CMiruvoView;
class CPerformanceLists;
struct PANEL_PAGE_TYPE;
struct PERFORMANCE_NAME_REQUEST;

class CArrangerApplication {
public:
    virtual ~CArrangerApplication() = default;

    // The services of the instruments (objects by id, settings, operation mode, boxes from any
    // thread, status lines).
    virtual CInstrumentApplication* Instruments() = 0;

    // ---- The sends' and mode changes' dialogs and progress displays.
    //
    // The transfer-settings dialog (812) for an arranger, opened with *mask: true when confirmed,
    // the chosen groups then in *mask.
    virtual bool ShowTransferSettingsDialog(CInstrumentQL*, DWORD*) { return false; }
    // Any thread: the transfer progress dialog (750) shown in the state of the two direction flags
    // (CDialogTransfer::SetDirection), or hidden; a line of its log (and the log file); a step.
    virtual void ShowTransferDialog(bool, bool, bool) {}
    virtual void AddTransferLogLine(const char*) {}
    virtual void StepTransferProgress(int, int) {}
    // Any thread: a step of n of the transfer progress (CDialogTransfer::StepProgress).
    virtual void StepTransferDialog(int /*n*/) {}
    // Any thread: an empty line in the instrument's IN and OUT traffic logs.
    virtual void WriteLogSeparator(int) {}
    // The dialog of the per-channel settings of a new operation mode (706), filled with columns
    // (MIDI THRU, patch handling, Local Control of the song parts, of the style and tone parts; 16
    // channels each): true on OK, the columns then as the user left them.
    virtual bool ShowInstrumentModeChanges(CInstrument*, int, int (*)[16]) { return true; }
    // A page of the MIDI-settings check for the arranger (QL_MIDI_CHECK_PAGE), owned by the
    // caller; null where the windows have none.
    virtual CMidiCheckPage* MakeMidiCheckPage(int, CInstrumentQL*) { return nullptr; }
    // The operation-mode dialog of the QL (627) opened with the current mode: the mode chosen, -1
    // when it was closed without one.
    virtual int ShowOperationModeDialog(int /*current*/) { return -1; }
    // Selects an operation mode (the application's mode change): 0 done or unchanged, else refused.
    virtual int SelectOperationMode(int /*mode*/) { return 1; }

    // ---- Style control, pages and performance commands.
    //
    // The open panel view of an instrument page (view kind, subpage or part, part -1); null: none.
    virtual CMiruvoView* FindInstrumentView(int /*id*/, int /*viewKind*/, int /*page*/, int /*part*/) { return nullptr; }
    // The track and table panes need rebuilding (the part pane has SetPartPaneDirty).
    virtual void SetTrackAndTablePanesDirty() {}
    // The windows of the page redrawn; a document of it without a view is closed and opened again.
    virtual void RedrawOrReopenDocument(const PANEL_PAGE_TYPE& /*page*/) {}
    // Every open window of an instrument page showing the editors (pages 4 and 7).
    virtual void RedrawEditorPages() {}
    // The message window's page shown (its status timer restarted).
    virtual void UpdateOutputWindow(int /*id*/) {}
    // Every display of the instrument refreshed.
    virtual void UpdateAllDisplays(int /*id*/) {}
    // The external-styles dialog of an arranger (modeless), bound to it with the two show flags:
    // 0, or 1 when it cannot be shown.
    virtual int ShowExternalStylesDialog(CInstrumentQL* /*arranger*/, bool /*showAdd*/, bool /*showGenerate*/) { return 1; }
    // The notice that a style chosen in VEXA cannot be sent to the arranger (dialog 646);
    // *dontShowAgain gets its check box. The dialog's result.
    virtual int ShowExternalStyleSendNotice(int /*instrumentId*/, bool* dontShowAgain)
    {
        if (dontShowAgain)
            *dontShowAgain = false;
        return 2;
    }
    // A message box with two buttons of these texts: 1 for the first, 2 for the second.
    virtual int ShowMessageBoxButtons(const char* /*text*/, const char* /*first*/, const char* /*second*/) { return 2; }
    // Asks before unsaved changes of the song, the style or the performance lists are lost; false
    // when the user keeps them.
    virtual bool QueryDiscardChanges(bool /*song*/, bool /*style*/, bool /*performanceLists*/) { return true; }
    // The Performance List Manager (585), modeless: shown (made when it has no window, set up again
    // when it has one) for a model (1 to 3) with the application's lists (their *.ups list) or an
    // arranger's lists (the names read from it); its window state; closed.
    virtual bool ShowPerformanceListManager(int /*model*/, CPerformanceLists* /*lists*/) { return false; }
    virtual bool IsPerformanceListManagerOpen() { return false; }
    virtual void ClosePerformanceListManager() {}
    // The application's performance lists (those of the Performance List Manager); null: none.
    virtual CPerformanceLists* GetApplicationPerformanceLists() { return nullptr; }
    // The performance-name dialog (586) with the request's values; true on OK, the request then
    // holding the user's name, mode and position.
    virtual bool AskPerformanceName(PERFORMANCE_NAME_REQUEST* /*request*/) { return false; }
    // The folder of a chosen file kept as the last folder of a kind (FOLDER_KIND_*).
    virtual void RememberFolder(const char* /*path*/, int /*kind*/) {}
    // The performance commands of the application: a list file
    // loaded for the manager or the arranger (0 loaded, 1 no new list, 2 no arranger, 3 nothing
    // loaded), and a read of the performance names over MIDI (nonzero when it started).
    virtual int LoadPerformanceListFile(int /*instrumentId*/, bool /*manager*/, int /*flag*/) { return 3; }
    virtual int RequestPerformances(int /*a*/, int /*instrumentId*/, int /*b*/, int /*c*/, int /*d*/) { return 0; }

    // ---- What the processing threads report.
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
    // The developer's sound scan (any thread): the arranger's "Tone Key Parts" reply, with the two
    // bytes of part 16's internal sound number, whether that part has a sound now and its defined
    // key. Written under the scan's lock while a key awaits its answer.
    virtual void SoundScanReply(CInstrument* /*arranger*/, int /*internalMSB*/, int /*internalLSB*/,
                                bool /*partHasSound*/, int /*definedKey*/)
    {
    }
};

// The arrangers' face of the application an operation was given: the same object when it
// implements this face too (the application object does), else one that answers every call with
// its default (null, or an application with the instruments' services only).
CArrangerApplication& ArrangerApplication(CInstrumentApplication* app);
