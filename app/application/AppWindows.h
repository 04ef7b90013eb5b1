// What the application object asks of the windows: the main window and its panes, the small
// windows (busy display, progress window, information box) and the dialogs. The program's Qt
// application class gives it (CMiruvoApp::m_pWindows); without it the application works as without
// a main window: no lines are shown, no window is made and every dialog is cancelled.
//
// Everything here is called on the user-interface thread, except the last group.
#pragma once

#include <vector>

#include "app/instruments/ParameterMessage.h"
#include "platform/base/CString.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Types.h"

class CEditorSong;
class CEditorStyle;
class CInstrumentQL;
class CMidiCheckPage;
class CMiruvoDoc;
class CSubstitute;
class CSubstitutionLists;
class CMiruvoView;
class CPerformanceList;
class CPlayThread;
class CSongMIDI;
struct PANEL_PAGE_TYPE;
class CWorkspaceSettings;
struct INSTRUMENT_SETTINGS;
struct NEWS_TICKER_CONTENT;
struct PERFORMANCE_NAME_REQUEST;
struct RECORD_TARGET;
struct RECORDING_SETTINGS;
struct STYLE_FREEZE_SCOPE;
struct WINDOW_RECT;

// An open panel window as the application object sees it: its document, the page it shows, and
// its view (null while the document has none).
struct PANEL_DOCUMENT {
    CMiruvoDoc* Document = nullptr;
    PANEL_PAGE_TYPE Page;
    CMiruvoView* View = nullptr;
};

class CAppWindows {
public:
    virtual ~CAppWindows() = default;

    // The main window. Panes: 0 the message window, 1 the MIDI monitor.
    virtual bool HasMainWindow() = 0;
    virtual void AddMessageLine(const char* text, int textClass, int tabId, int flag, int activate) = 0;
    virtual void SetOutputPaneAutoHide(bool on, int pane, char edge) = 0;
    virtual void ShowOutputPane(bool show, int pane) = 0;
    virtual void ActivateOutputTab(int instrumentId, bool enabled, int pane) = 0;
    virtual void RemoveOutputTabs(int pane) = 0;
    virtual void AddOutputTab(const char* label, int instrumentId, int pane) = 0;
    virtual void SetTitle(const char* title) = 0;
    // The window's place on the screen; false without a main window.
    virtual bool GetWindowRect(WINDOW_RECT* rect) = 0;
    virtual void UpdateToolbarCombos() = 0;
    virtual void ShowToolbars() = 0;
    virtual void ShowTrackPane(bool show) = 0;
    virtual void ShowTablePane(bool show) = 0;
    virtual void ShowPartPane(bool show) = 0;
    // Rebuilds the Track View (without a song) and the Table View with the code.
    virtual void UpdateTrackPane(int code) = 0;
    virtual void UpdateTablePane(int code) = 0;
    // Rebuilds the Part View.
    virtual void UpdatePartView() {}
    // Leaving an operation mode: the Track View forgets its song or style and the expanded rows of
    // both panes go (no rebuild).
    virtual void ResetPanes() {}
    // The Track View of a song (or a style element); kind 21 style, 5 song, -1 none.
    virtual void UpdateTrackView(CEditorSong* song, CEditorSong* element, CEditorStyle* style, int kind) = 0;

    // The busy display (bitmap: the picture's id; -1 keeps the picture).
    virtual bool HasBusyDisplay() = 0;
    virtual void OpenBusyDisplay(const char* text, int bitmap) = 0;
    virtual void SetBusyText(const char* text, int bitmap) = 0;
    virtual void CloseBusyDisplay() = 0;

    // The progress window (mode 0 with the bar, 1 timed; percent 0 to 100).
    virtual bool HasProgressDialog() = 0;
    virtual void OpenProgressDialog(int mode) = 0;
    virtual void SetProgress(int percent, int mode) = 0;
    virtual void CloseProgressDialog() = 0;

    // The information box of a notice (0 to 12) for an instrument, modal: the button's value when it
    // ended with one that counts as OK, else -1; *doNotShow tells whether its tick box was ticked.
    virtual int ShowInformation(int notice, int instrumentId, bool* doNotShow) = 0;

    // Dialogs. Each answers as its dialog would: IDOK or IDCANCEL, or the values told.
    // The system directory: the folder shown first; *directory the chosen one after OK.
    virtual int ChooseSystemDirectory(CString* directory) = 0;
    // Why an instrument is not connected: 1 go on without connection, 2 choose devices, 3 disable,
    // anything else try again.
    virtual int ShowDisconnectedDialog(bool inFound, bool outFound, const char* text, const char* title) = 0;
    // The MIDI devices of an instrument (kind 0) or controller (kind 2); true after OK with the
    // chosen names.
    virtual bool ChooseMidiDevices(int kind, int id, CString* outName, CString* inName) = 0;
    // The settings dialog of an instrument or controller over a copy of its record; after IDOK the
    // copy holds the new values and *mode the operation mode chosen (-1 none).
    virtual int EditInstrumentSettings(int id, INSTRUMENT_SETTINGS* record, int* mode) = 0;
    // The Global Settings dialog over a copy of the settings.
    virtual int EditGlobalSettings(CWorkspaceSettings* settings) = 0;
    // A file dialog: open (true) or save; filter as "CSV File (*.csv)|*.csv|"; *path in: the
    // proposed path, out: the chosen one. False when cancelled.
    virtual bool ChooseFile(bool open, const char* filter, const char* defaultExtension, CString* path) = 0;
    // The MIDI file reader dialog of a conversion to text files: IDOK with the channels chosen (0
    // all, 1 the messages without a channel, n + 1 MIDI channel n) and the three file choices
    // (decimal CSV, message files, hexadecimal CSV; shown as they come in).
    virtual int ChooseConversion(int* channels, int choices[3]) = 0;
    // A page of the MIDI-settings check for the arranger (QL_MIDI_CHECK_PAGE), owned by the caller;
    // null without windows.
    virtual CMidiCheckPage* MakeMidiCheckPage(int /*page*/, CInstrumentQL* /*arranger*/) { return nullptr; }
    // The instrument for the tracks of a song among the enabled ones: IDOK with *id, or IDCANCEL.
    virtual int ChooseInstrument(int* id) = 0;
    // A time signature by its index (0 4/4 ... 6 5/4), *index in and out: IDOK or IDCANCEL.
    virtual int ChooseTimeSignature(int* index) = 0;

    // The wait cursor while a long job runs on the user-interface thread.
    virtual void SetWaitCursor(bool on) = 0;
    // Opens a file with the program the system associates with it; false when it could not.
    virtual bool OpenWithShell(const char* path) = 0;

    // The transfer settings (dialog 812) over *mask: IDOK with the chosen groups in *mask.
    virtual int ShowTransferSettings(DWORD* mask) = 0;
    // An open-file dialog: title, filter as in ChooseFile, the proposed path; true with the chosen
    // paths (several when multiple is set).
    virtual bool ChooseOpenFiles(const char* title, const char* filter, const char* proposed, bool multiple,
                                 std::vector<CString>* paths) = 0;
    // The arranger's external-style notice (647): its result, *dontShowAgain its check box.
    virtual int ShowExternalStyleNotice(bool* dontShowAgain) = 0;
    // The notice that a style chosen here cannot be sent to the arranger: its result (2 without
    // windows).
    virtual int ShowExternalStyleSendNotice(bool* /*dontShowAgain*/) { return 2; }
    // The panel windows: the documents of a page redrawn, and the page a view shows.
    virtual void UpdatePartDocuments(const PANEL_PAGE_TYPE& /*page*/) {}
    virtual bool GetViewPage(CMiruvoView* /*view*/, PANEL_PAGE_TYPE* /*page*/) { return false; }
    // The open panel windows (a page set, not being closed), in the order they were opened.
    virtual std::vector<PANEL_DOCUMENT> GetPanelDocuments() { return {}; }
    // Opens a new panel window for the page; false when none was opened.
    virtual bool OpenPanelWindow(const PANEL_PAGE_TYPE& /*page*/) { return false; }
    // Closes the window of the document.
    virtual void ClosePanelDocument(CMiruvoDoc* /*document*/) {}
    // Redraws the rectangle of the panel (-1 for all four: the whole panel) in the document's
    // views.
    virtual void RedrawPanelDocument(CMiruvoDoc* /*document*/, int /*left*/, int /*top*/, int /*right*/,
                                     int /*bottom*/)
    {
    }
    // Every window and pane redrawn.
    virtual void RefreshEditorsAndPanes() {}
    // The windows of pages of a kind and part (-1 any) redrawn at the display timer's next turn.
    virtual void MarkViewsDirty(int /*kind*/, int /*part*/) {}
    // The news ticker (dialog 584): whether its window is open; opening it; what it shows of a fetch
    // at a stage (the window keeps a copy). Without windows nothing shows.
    virtual bool IsNewsTickerOpen() { return false; }
    virtual void OpenNewsTicker() {}
    virtual void SetNews(const NEWS_TICKER_CONTENT& /*content*/, int /*stage*/) {}
    // Whether the transfer dialog (750) has a window.
    virtual bool HasTransferDialogWindow() { return false; }
    // The reminder of the internal style (797): 1 keep the external style, 2 take the internal one.
    virtual int ShowExternalStyleReminder(const char* externalStyle, const char* internalStyle, bool* remember) = 0;
    // The performance-name dialog (586) over the request: true on OK, the request then changed.
    virtual bool AskPerformanceName(PERFORMANCE_NAME_REQUEST* request) = 0;
    // The original-instrument dialog for one song or two (second may be null), opened with *id:
    // IDOK with the chosen id, or IDCANCEL.
    virtual int ChooseOriginalInstrument(CEditorSong* song, CEditorSong* second, int* id) = 0;
    // The style freeze dialog for the current element: IDOK with the chosen scope, or IDCANCEL.
    virtual int ChooseStyleFreezeScope(int chordType, int variation, int division, STYLE_FREEZE_SCOPE* scope) = 0;

    // The Performance List Manager (585), modeless: made when it has no window, then set up for the
    // list (mode 1) or the names of the arranger's lists (mode 2); false when it cannot show. Its
    // window exists; it is closed.
    virtual bool ShowPerformanceListManager(CPerformanceList* /*list*/, int /*instrumentId*/, int /*mode*/)
    {
        return false;
    }
    virtual bool IsPerformanceListManagerOpen() { return false; }
    virtual void ClosePerformanceListManager() {}
    // The play-control panel (536), modeless: its window, made and destroyed; the song and playback
    // thread it shows (null: none), its title (a path; the name after its folder shows), the song's
    // tempo, and a position.
    virtual bool IsPlayPanelOpen() { return false; }
    virtual void CreatePlayPanel() {}
    virtual void DestroyPlayPanel() {}
    virtual void PlayPanelSetSong(CEditorSong* /*song*/) {}
    virtual void PlayPanelSetThread(CPlayThread* /*thread*/) {}
    virtual void PlayPanelSetTitle(const char* /*path*/) {}
    virtual void PlayPanelShowTempo() {}
    virtual void PlayPanelUpdatePosition(int /*position*/) {}
    // The style export (792) of the style, modal.
    virtual void RunStyleExport(CEditorStyle* /*style*/) {}
    // The style import (791) of the marked song into the style's element tracks: IDOK or IDCANCEL.
    virtual int RunStyleImport(CEditorStyle* /*style*/, CSongMIDI* /*song*/, const char* /*fileName*/)
    {
        return IDCANCEL;
    }
    // A box with two buttons of the caller's texts (CMessageBox): 1 the first, 2 the second.
    virtual int ShowMessageBoxButtons(const char* /*text*/, const char* /*first*/, const char* /*second*/) { return 2; }
    // The record dialog (744) for the request: IDOK with the settings and the target's device,
    // device instrument and play instrument filled, or IDCANCEL.
    virtual int RunTrackRecord(RECORDING_SETTINGS* /*settings*/, RECORD_TARGET* /*target*/) { return IDCANCEL; }
    // The look-up-table dialog (modeless): whether it has a window; show true makes it for the
    // instrument, part and sub-part (or shows them when it exists), false destroys its window; what it
    // shows (false without a window); its rows rebuilt.
    virtual bool IsLookUpTableDialogOpen() { return false; }
    virtual void ShowLookUpTableDialog(bool /*show*/, int /*instrumentId*/, int /*part*/, int /*subPart*/) {}
    virtual bool GetLookUpTableSelection(int* /*instrumentId*/, int* /*part*/, int* /*subPart*/) { return false; }
    virtual void RefreshLookUpTableDialog() {}
    // The substitutes' dialog of the loaded song or style (modeless): opened or closed; rebuilt.
    virtual bool IsLookUpTablesDialogOpen() { return false; }
    virtual void ShowLookUpTablesDialog(bool /*show*/) {}
    virtual void RefreshLookUpTablesDialog() {}
    // The sound selection dialog ("Sound Substitution Table"), modal: IDOK or IDCANCEL (2).
    virtual int RunSoundSelection() { return 2; }
    // The sound substitution dialog over the proposals (CSongApplication::RunSoundSubstitution).
    virtual int RunSoundSubstitution(CSubstitute* /*substitute*/, CSubstitutionLists* /*lists*/, bool /*showContinue*/,
                                     int* soundId, bool* continueAll)
    {
        if (soundId)
            *soundId = -1;
        if (continueAll)
            *continueAll = false;
        return 2;
    }
    // The external-styles dialog (modeless), bound to the arranger with its two show flags; made
    // with a listing scan when it has no window.
    virtual void ShowExternalStyles(CInstrumentQL* /*arranger*/, INSTRUMENT_SETTINGS* /*settings*/, bool /*showAdd*/,
                                    bool /*showGenerate*/) {}
    // The user-defined instruments (dialog 690) over the application's records: IDOK or IDCANCEL.
    virtual int EditUserInstruments() { return IDCANCEL; }

    // From any thread (each is posted to the user-interface thread, in order):
    // a row of the MIDI monitor (direction 0 IN, 1 OUT);
    virtual void AddMonitorEvent(int instrumentId, const BYTE* bytes, int length, int direction) = 0;
    // the transfer dialog (750) shown in the state of the two flags, or hidden; a line of its log;
    // its bar at counter of total.
    virtual void ShowTransferDialog(bool show, bool first, bool second) = 0;
    virtual void AddTransferLogLine(const CString& text) = 0;
    virtual void SetTransferProgress(int counter, int total) = 0;
    // its bar moved on by step (of its range 0 to 10000).
    virtual void StepTransferProgress(int step) = 0;
};
