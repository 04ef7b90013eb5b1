// The program's Qt application class: the UI thread and its event loop (CWinApp), the application
// object with the model (m_App), what the main window and the small windows ask of the application
// (CFrameApplication), and what the application object asks of the windows (CAppWindows). It is the
// one place where start-up (InitInstance) and shutdown (ExitInstance) put model, threads and
// windows together and take them apart. The UI thread's messages (TM_UI_...) and the application's
// MIDI commands arrive here and go to the application object.
//
// Split by concern: CVexaApp.cpp (start-up, shutdown, windows, dialogs), CVexaAppCommands.cpp
// (commands, menus, panel windows, hooks), CVexaAppSettings.cpp (the settings dialogs).
//
// main() makes the one object, on the main thread; it is never a static object, whose Qt
// application would outlive what Qt tears down at exit.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "app/application/AppWindows.h"
#include "app/application/CMiruvoApp.h"
#include "app/main/CVexaDialogApplication.h"
#include "app/ui/frame/CFrameApplication.h"
#include "platform/ui/CWinApp.h"
#include "suite/Callbacks.h"
#include "suite/LogFile.h"

class CAppCommands;
class CCmdUI;
class CMainFrame;
class CVexaViewApplication;

class CVexaApp : public CWinApp, public CFrameApplication, public CAppWindows {
public:
    CVexaApp();
    ~CVexaApp() override;

    // What main() hands over before start-up: the whole command line (arguments that are no option
    // in double quotes, see CommandLineText) and the program's path (default: the running executable).
    void SetCommandLine(const std::string& commandLine) { m_CommandLine = commandLine; }
    void SetProgramPath(const std::string& programPath) { m_ProgramPathOverride = programPath; }
    // The command line text of main's arguments.
    static std::string CommandLineText(int argc, const char* const* argv);

    // Start-up; false ends the program without a main window. A start-up that runs out of memory
    // ends with the message NoMemoryText, one that cannot start a thread it needs with NoThreadText
    // (in a box where windows can be shown, always on stderr and in the log), having written no file.
    bool InitInstance() override;
    // Limits what the threads' heaps take, then whether the address space left holds what start-up
    // needs. main() asks before the program object is made, InitInstance again.
    static bool PrepareMemory();
    // The address space that start-up and shutdown take at most, with room to spare: pictures,
    // fonts, thread stacks.
    static constexpr size_t StartupRoom = 256 * 1024 * 1024;
    static constexpr const char* NoMemoryText =
        "VEXA cannot start: there is not enough memory.\n\nClose other programs and start VEXA again.";
    // A thread that start-up needs could not start (the user's limit on processes, or memory).
    static constexpr const char* NoThreadText =
        "VEXA cannot start: the system refuses the threads it needs (too many processes run, or too "
        "little memory is free).\n\nClose other programs and start VEXA again.";
    // Shutdown (unless the main window's close handler ran it), the main window destroyed, the
    // application object and the log sink uninstalled; returns the exit code of the event loop, or
    // EXIT_FAILURE after a start that ended.
    int ExitInstance() override;
    int Run() override;
    // A key or mouse-button press closes the splash window first.
    BOOL PreTranslateMessage(MSG* msg) override;

    // The main window, or null before start-up and after shutdown.
    CMainFrame* GetMainFrame() const { return m_MainFrame.get(); }

    // The application's commands, menus and panel windows (null without a main window).
    CAppCommands* GetCommands() const { return m_Commands.get(); }
    BOOL OnCmdMsg(UINT id) override;
    BOOL OnUpdateCmdUI(CCmdUI* ui) override;

    // CFrameApplication.
    void UpdateProgressDialog(int position, int total, bool pictureOnly) override;
    bool IsModelPortPresent(int instrumentId) override;
    bool EditInstrumentPorts(int instrumentId) override;
    CInstrument* FindInstrument(int instrumentId) override;
    void GetInstrumentNames(const CInstrument* instrument, CString* longName, CString* modelName) override;
    int GetOperationMode() override;
    CString GetOperationModeName(int mode) override;
    void GetVersion(int* major, int* minor, int* build) override;
    CWorkspaceSettings& GetSettings() override { return m_App.m_Settings; }
    void GetDisplayScale(float* x, float* y) override;
    int GetTaskState() override { return m_App.m_TaskState.load(); }
    bool AskDiscardChanges(bool performanceListManager, bool songAndStyle, bool arrangerLists) override;
    void PrepareExit() override;
    void UpdateStatusPanes(bool monitor) override;
    bool GetCurrentStyleElement(int* division, int* variation, int* chordType) override;
    void SetPaneViews(CPartView* partView, CTrackView* trackView, CTableView* tableView) override;
    bool GetInstrumentNamesById(int instrumentId, CString* familyName, CString* modelName) override;
    bool GetInstrumentBaseColour(int instrumentId, DWORD* colour) override;
    MONITOR_STATE_TYPE* GetMonitorState(int instrumentId) override;
    DWORD GetMidiThreadId(int instrumentId, bool output) override;
    bool GetSoundName(int instrumentId, int program, int bankMsb, int bankLsb, CString* name) override;
    bool IsArranger(int instrumentId) override;
    bool IsStyleControlChannel(int instrumentId, int channel) override;
    bool IsPerformanceChannel(int instrumentId, int channel) override;
    bool GetStyleNameByBank(int instrumentId, int bankMsb, int bankLsb, CString* name) override;
    DWORD GetMonitorTimeBase() override { return m_App.m_MonitorTimeBase.load(); }
    bool SaveRecording(int instrumentId, bool merge, bool ask, char format, CTrackMIDI* track) override;

    // CAppWindows.
    bool HasMainWindow() override { return m_MainFrame != nullptr; }
    void AddMessageLine(const char* text, int textClass, int tabId, int flag, int activate) override;
    void SetOutputPaneAutoHide(bool on, int pane, char edge) override;
    void ShowOutputPane(bool show, int pane) override;
    void ActivateOutputTab(int instrumentId, bool enabled, int pane) override;
    void RemoveOutputTabs(int pane) override;
    void AddOutputTab(const char* label, int instrumentId, int pane) override;
    void SetTitle(const char* title) override;
    bool GetWindowRect(WINDOW_RECT* rect) override;
    void UpdateToolbarCombos() override;
    void ShowToolbars() override;
    void ShowTrackPane(bool show) override;
    void ShowTablePane(bool show) override;
    void ShowPartPane(bool show) override;
    void UpdateTrackView(CEditorSong* song, CEditorSong* element, CEditorStyle* style, int kind) override;
    int ChooseInstrument(int* id) override;
    int ChooseTimeSignature(int* index) override;
    void UpdateTrackPane(int code) override;
    void UpdateTablePane(int code) override;
    void UpdatePartView() override;
    void ResetPanes() override;
    bool HasBusyDisplay() override;
    void OpenBusyDisplay(const char* text, int bitmap) override;
    void SetBusyText(const char* text, int bitmap) override;
    void CloseBusyDisplay() override;
    bool HasProgressDialog() override;
    void OpenProgressDialog(int mode) override;
    void SetProgress(int percent, int mode) override;
    void CloseProgressDialog() override;
    int ShowInformation(int notice, int instrumentId, bool* doNotShow) override;
    int ChooseSystemDirectory(CString* directory) override;
    int ShowDisconnectedDialog(bool inFound, bool outFound, const char* text, const char* title) override;
    bool ChooseMidiDevices(int kind, int id, CString* outName, CString* inName) override;
    bool ChooseMidiDevicesFor(int kind, int id, INSTRUMENT_SETTINGS* record,
                              const CWorkspaceSettings* settings) override;
    int EditInstrumentSettings(int id, INSTRUMENT_SETTINGS* record, int* mode, int* error) override;
    int ShowOperationModeDialog(int current) override;
    bool ShowInstrumentModeChanges(CInstrument* instrument, int mode, int (*columns)[16]) override;
    int EditGlobalSettings(CWorkspaceSettings* settings) override;
    bool ChooseFile(bool open, const char* filter, const char* defaultExtension, CString* path) override;
    int ChooseConversion(int* channels, int choices[3]) override;
    CMidiCheckPage* MakeMidiCheckPage(int page, CInstrumentQL* arranger) override;
    void SetWaitCursor(bool on) override;
    bool OpenWithShell(const char* path) override;
    void AddMonitorEvent(int instrumentId, const BYTE* bytes, int length, int direction) override;
    int ShowTransferSettings(DWORD* mask) override;
    bool ChooseOpenFiles(const char* title, const char* filter, const char* proposed, bool multiple,
                         std::vector<CString>* paths) override;
    int ShowExternalStyleNotice(bool* dontShowAgain) override;
    int ShowExternalStyleReminder(const char* externalStyle, const char* internalStyle, bool* remember) override;
    bool AskPerformanceName(PERFORMANCE_NAME_REQUEST* request) override;
    int ChooseOriginalInstrument(CEditorSong* song, CEditorSong* second, int* id) override;
    int ChooseStyleFreezeScope(int chordType, int variation, int division, STYLE_FREEZE_SCOPE* scope) override;
    void ShowTransferDialog(bool show, bool first, bool second) override;
    void AddTransferLogLine(const CString& text) override;
    void SetTransferProgress(int counter, int total) override;
    void StepTransferProgress(int step) override;
    int ShowExternalStyleSendNotice(bool* dontShowAgain) override;
    void UpdatePartDocuments(const PANEL_PAGE_TYPE& page) override;
    bool GetViewPage(CMiruvoView* view, PANEL_PAGE_TYPE* page) override;
    void MarkViewsDirty(int kind, int part) override;
    std::vector<PANEL_DOCUMENT> GetPanelDocuments() override;
    bool OpenPanelWindow(const PANEL_PAGE_TYPE& page) override;
    void ClosePanelDocument(CMiruvoDoc* document) override;
    void RedrawPanelDocument(CMiruvoDoc* document, int left, int top, int right, int bottom) override;
    void RefreshEditorsAndPanes() override;
    // The editors' and performance lists' windows (CVexaAppEditorWindows.cpp).
    bool ShowPerformanceListManager(CPerformanceList* list, int instrumentId, int mode) override;
    bool IsPerformanceListManagerOpen() override;
    void ClosePerformanceListManager() override;
    bool IsPlayPanelOpen() override;
    void CreatePlayPanel() override;
    void DestroyPlayPanel() override;
    void PlayPanelSetSong(CEditorSong* song) override;
    void PlayPanelSetThread(CPlayThread* thread) override;
    void PlayPanelSetTitle(const char* path) override;
    void PlayPanelShowTempo() override;
    void PlayPanelUpdatePosition(int position) override;
    void RunStyleExport(CEditorStyle* style) override;
    int RunStyleImport(CEditorStyle* style, CSongMIDI* song, const char* fileName) override;
    int RunTrackRecord(RECORDING_SETTINGS* settings, RECORD_TARGET* target) override;
    int ShowMessageBoxButtons(const char* text, const char* first, const char* second) override;
    bool IsNewsTickerOpen() override;
    void OpenNewsTicker() override;
    void SetNews(const NEWS_TICKER_CONTENT& content, int stage) override;
    bool HasTransferDialogWindow() override;
    // The sound dialogs (CVexaAppSoundDialogs.cpp).
    bool IsLookUpTableDialogOpen() override;
    void ShowLookUpTableDialog(bool show, int instrumentId, int part, int subPart) override;
    bool GetLookUpTableSelection(int* instrumentId, int* part, int* subPart) override;
    void RefreshLookUpTableDialog() override;
    bool IsLookUpTablesDialogOpen() override;
    void ShowLookUpTablesDialog(bool show) override;
    void RefreshLookUpTablesDialog() override;
    int RunSoundSelection() override;
    int RunSoundSubstitution(CSubstitute* substitute, CSubstitutionLists* lists, bool showContinue, int* soundId,
                             bool* continueAll) override;
    void ShowExternalStyles(CInstrumentQL* arranger, INSTRUMENT_SETTINGS* settings, bool showAdd,
                            bool showGenerate) override;
    // The MIDI device dialogs and the user-defined instruments (CVexaAppDevices.cpp): the online
    // monitor's port (IN with the in-use filter, or OUT), true with a device; the Part View's device
    // dialog of an instrument, whose ports are changed after OK.
    int EditUserInstruments() override;
    bool ChooseMonitorDevice(bool output, CString* name);
    void EditMidiConnection(int instrumentId);

    // The program's version, from the build.
    static void BuildVersion(int* major, int* minor, int* build);

    // The model and the windows it holds; destroyed before the Qt application (the base).
    CMiruvoApp m_App;

protected:
    // The UI thread's messages.
    void OnPortStatus(WPARAM wParam, LPARAM lParam);
    void OnMidiLoopDetected(WPARAM wParam, LPARAM lParam);
    void OnThruPortCount(WPARAM wParam, LPARAM lParam);
    void OnStatusText(WPARAM wParam, LPARAM lParam);
    void OnPlayStatus(WPARAM wParam, LPARAM lParam);
    // The other messages of the application (UiMessages), and the SysEx jobs' progress.
    void OnUiMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnProgramChangeSent(WPARAM wParam, LPARAM lParam);
    void OnPartChanged(WPARAM wParam, LPARAM lParam);
    void OnUiStep(WPARAM wParam, LPARAM lParam);
    void OnJobProgress(WPARAM wParam, LPARAM lParam);
    void OnNewsStatus(WPARAM wParam, LPARAM lParam);
    void OnLookUpTableChanged(WPARAM wParam, LPARAM lParam);
    // The MIDI commands.
    void OnConnect();
    void OnUpdateConnect(CCmdUI* ui);
    void OnReconnect();
    void OnMidiInAllPorts();
    void OnUpdateMidiInAllPorts(CCmdUI* ui);
    void OnMidiOutAllPorts();
    void OnUpdateMidiOutAllPorts(CCmdUI* ui);
    void OnAllNotesOff();
    void OnToggleSysExRequests();

    DECLARE_THREAD_MESSAGE_MAP()
    DECLARE_MESSAGE_MAP()

private:
    // The start-up sequence that InitInstance guards.
    bool StartUp();
    // Start-up from the main window on.
    bool CreateMainWindow();
    // A start that ends (before the main window exists, short of memory or of threads): nothing
    // written, every thread ended, the exit code a failure; false.
    bool AbortStartup();
    // The start-up that ran short of memory or of threads ends: the message (in a box when windows
    // can be shown, always on stderr and in the log, with the cause), then AbortStartup.
    bool EndStartup(const char* message, const char* cause);
    void ReadDisplayDpi();
    void RemoveLogSink();
    void RemoveCallbacks();
    // The device dialog over a record the caller owns (null: none) and the settings whose
    // instruments it lists: true after OK, with the names chosen in *outName and *inName ("Not
    // specified" keeps the name given) and a controller's targets in the record.
    bool RunDeviceDialog(int kind, int id, CString* outName, CString* inName, INSTRUMENT_SETTINGS* record,
                         const CWorkspaceSettings* settings);

    std::unique_ptr<CMainFrame> m_MainFrame;
    // What the MIDI device and settings dialogs ask of the program.
    CVexaDialogApplication m_DialogApp{m_App};
    // What the Part, Track and Table View panes ask of the program; installed while they exist.
    std::unique_ptr<CVexaViewApplication> m_ViewApp;
    std::unique_ptr<CAppCommands> m_Commands;
    // The commands, menus, panel windows and the hooks of the recorder and the online monitor,
    // once the main window exists; and taken away before it goes.
    void CreateCommands();
    void DestroyCommands();
    // The main window for the MIDI threads' monitor rows: set once it exists, cleared before it goes.
    std::atomic<CMainFrame*> m_MonitorFrame{nullptr};
    // The transfer dialog for the arrangers' workers, likewise.
    std::atomic<CDialogTransfer*> m_TransferDialog{nullptr};
    // Drops the windows the application object holds (what was posted to them runs first).
    void DestroyHeldWindows();
    std::string m_CommandLine;
    std::string m_ProgramPathOverride;
    int m_RunResult = 0;
    CLogFileSink m_LogSink;
    ILogSink* m_PreviousLogSink = nullptr;
    bool m_LogSinkInstalled = false;
    CALLBACK_VARIABLES m_Callbacks{};
};
