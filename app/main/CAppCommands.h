// The application's commands, menus and the display timer's work on the windows: what the program
// gives the command flows, the display jobs and the user-interface thread's messages of the
// application object (CCommandFlowHost, CDisplayJobHost, CUiMessageHost). The program makes one when
// its main window exists and drops it before the window goes; it owns the menus' actions, the
// rule target of the command table, the performance commands and the panel windows.
//
// Split by concern: CAppCommands.cpp (menus, update pass, the table of the commands),
// CAppCommandsTools.cpp (the MIDI tools' commands).
//
// Everything here runs on the user-interface thread.
#pragma once

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <QObject>

#include "app/application/CommandFlows.h"
#include "app/application/CommandRules.h"
#include "app/application/DisplayJobs.h"
#include "app/shared/UiMessages.h"
#include "app/ui/dialogs/PerformanceCommands.h"
#include "app/ui/frame/CCommandRuleTarget.h"
#include "platform/ui/CCommandActions.h"

class CCmdUI;
class CMainFrame;
class CMiruvoApp;
class COutputTab;
class CPanelWindows;
class QAction;
class QMenu;
class QTimer;

class CAppCommands : public CCommandFlowHost, public CDisplayJobHost, public CUiMessageHost {
public:
    CAppCommands(CMiruvoApp* app, CMainFrame* frame);
    ~CAppCommands() override;
    CAppCommands(const CAppCommands&) = delete;
    CAppCommands& operator=(const CAppCommands&) = delete;

    // The menu bar's menus with an action for every command (the keys of the key-only commands
    // on the main window).
    void CreateMenus();
    // The commands and update handlers of the application (after the message map of the program).
    BOOL OnCmdMsg(UINT id);
    BOOL OnUpdateCmdUI(CCmdUI* ui);
    // Runs the update rules of every action once.
    void UpdateActions();
    // The state the rules read, from the program's objects now.
    COMMAND_STATE BuildState();
    // Whether a command of the table has its work here (the others stay disabled).
    static bool IsWired(UINT id);
    // The ids of the commands RunCommand finds in its table.
    static std::vector<UINT> RunTableIds();

    CPanelWindows* GetPanels() const { return m_Panels.get(); }
    CCommandActions& GetActions() { return m_Actions; }
    QMenu* FindMenu(const char* title) const;
    // The MIDI menu's item that reads the performance list.
    QAction* GetTransferAction() const;
    // Pages of a kind and part (-1 any) whose windows need a redraw at the display timer's next
    // job of that kind.
    void MarkViewsDirty(int kind, int part);

    // CCommandFlowHost.
    std::vector<int> InstrumentIds() override;
    std::vector<int> ControllerIds() override;
    bool HasInstrument(int id) override;
    bool HasSettingsRecord(int id) override;
    bool IsArrangerQL(int id) override;
    bool IsInstrumentEnabled(int id) override;
    void SetInstrumentFlag(int id, BYTE value) override;
    CString FamilyName(int id) override;
    CString ModelName(int id) override;
    int GetTaskState() override;
    int GetOperationMode() override;
    bool QueryDiscardChanges(int songStyle, int lists, int manager) override;
    void Log(const char* text) override;
    int ShowMessageBox(const char* text, UINT style) override;
    bool RunArrangerSettings(int id, int* mode) override;
    void CloseInstrumentDocuments(int id, bool withInstrumentView) override;
    void StartThreads(int id) override;
    void StopThreads(int id, bool wait) override;
    bool CheckMidiThreads() override;
    bool ReopenPorts() override;
    int SelectOperationMode(int mode, bool keepIfUnchanged, bool openEditorFile) override;
    void RequestVersionInfos() override;
    void SendLoopProbes(int value) override;
    void SaveSettings() override;
    bool HasModeCombo() override;
    void RefillModeCombo() override;
    void SaveConfiguration(bool newFile, int kind, int id) override;
    CWorkspaceSettings* GetSettings() override;
    void ReopenInstrumentViews() override;
    void EditGlobalSettings() override;
    bool ToolbarsCreated() override;
    void SetLargeIcons(bool on, double ratio) override;

    // CDisplayJobHost.
    bool IsSoundScanRunning() override;
    int GetPartWindowMode() override;
    int RefreshViews(int kind, int part) override;
    bool IsPartPaneDirty() override;
    void UpdatePartPane(int code) override;
    bool IsTrackPaneDirty() override;
    void UpdateTrackPane(int code) override;
    bool IsTablePaneDirty() override;
    void RefreshTablePane(int code) override;
    DWORD GetPendingTablePosition() override;
    void ClearPendingTablePosition() override;
    bool HasLookUpTableDialog() override;
    void ShowLookUpTableDialog(int instrument, int part, int item) override;
    void RecheckConnections() override;
    void SendConnectionChecks(bool repeat) override;

    // CUiMessageHost.
    void OnPlayStatus(int status, LPARAM value) override;
    void RefreshEditorPage(int instrumentId, int channel) override;
    void ReportStatus(const char* text, int textClass, int id, bool flag) override;
    void NotifyPartChanged(int instrumentId, int part, int subPart, int row) override;
    void SoundScanStep(int create) override;
    void OnLookUpTableChanged(int instrumentId) override;

private:
    // A command's work, given the id it runs for.
    using COMMAND_HANDLER = void (*)(CAppCommands& commands, UINT id);
    struct COMMAND_RUN {
        UINT Id;
        COMMAND_HANDLER Run;
    };
    // The commands run by id, in menu order; the ranges of CommandRules.h's helpers (recent files,
    // modes, screen sizes, divisions, chords) are not in it.
    static const std::vector<COMMAND_RUN>& RunTable();
    static const COMMAND_RUN* FindRun(UINT id);

    // Runs the command of the id; nothing for other ids.
    void RunCommand(UINT id);
    // The MIDI tools (CAppCommandsTools.cpp).
    void RunMidiChecks();
    void TestMidiConnection();
    void OpenEventEditor();
    // Opens the sender (0 controller board, 1 message files) or the composer, or closes it.
    void ToggleMessageSender(int index);
    void ToggleSysExComposer();
    void ShowMidiDevices();
    // Drops the editors' documents after the question; false when the user keeps them.
    bool CloseEditorDocuments();
    void RunModeCommand(int mode);
    // A selection in one of the style toolbar's combo boxes.
    void OnStyleCombo(UINT id);
    void InitInstrumentForMode();
    void ToggleRecordMidiIn();
    void WriteUserMarker();
    void ToggleOutputPane(int pane);
    // The MIDI monitor's tab in front, or null.
    COutputTab* ActiveMonitorTab() const;

    CMiruvoApp* const m_pApp;
    CMainFrame* const m_pFrame;
    CCommandRuleTarget m_Rules;
    CCommandActions m_Actions;
    CPerformanceCommands m_Performance;
    std::unique_ptr<CPanelWindows> m_Panels;
    std::set<std::pair<int, int>> m_DirtyViews;
    // The state of the update pass that runs (computed once per pass).
    COMMAND_STATE m_PassState;
    bool m_InPass = false;
    // The context of the connections to this object (menus, update timer).
    std::unique_ptr<QObject> m_Context;
    QTimer* m_UpdateTimer = nullptr;
    QAction* m_TransferAction = nullptr;
};
