// The steps of the application commands with logic of their own, over what the application does
// for them (CCommandFlowHost): selecting the active arranger, the toolbar's mode combo box and the
// configuration-save commands. The application object implements the host; tests give a fake.
//
// Everything runs on the user-interface thread.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CWorkspaceSettings;

class CCommandFlowHost {
public:
    virtual ~CCommandFlowHost() = default;

    // Instruments: the instrument list and the controllers, by id; names; the settings record.
    virtual std::vector<int> InstrumentIds() = 0;
    virtual std::vector<int> ControllerIds() = 0;
    virtual bool HasInstrument(int id) = 0;
    virtual bool HasSettingsRecord(int id) = 0;
    virtual bool IsArrangerQL(int id) = 0;
    virtual bool IsInstrumentEnabled(int id) = 0;
    virtual void SetInstrumentFlag(int id, BYTE value) = 0;
    virtual CString FamilyName(int id) = 0;
    virtual CString ModelName(int id) = 0;

    virtual int GetTaskState() = 0;
    virtual int GetOperationMode() = 0;
    // CMiruvoApp::QueryDiscardChanges: true when the user agrees.
    virtual bool QueryDiscardChanges(int songStyle, int lists, int manager) = 0;
    virtual void Log(const char* text) = 0;
    virtual int ShowMessageBox(const char* text, UINT style) = 0;

    // The arranger settings dialog for id on a copy of its record: true on OK (the record then
    // taken over) with the operation mode chosen in it.
    virtual bool RunArrangerSettings(int id, int* mode) = 0;
    virtual void CloseInstrumentDocuments(int id, bool withInstrumentView) = 0;
    virtual void StartThreads(int id) = 0;
    virtual void StopThreads(int id, bool wait) = 0;
    // All MIDI threads report ready.
    virtual bool CheckMidiThreads() = 0;
    // The ports of the enabled instruments and controllers closed and opened again, with their
    // views and the panes' tabs: true when they are open.
    virtual bool ReopenPorts() = 0;
    // Leaves the current mode and enters mode (the current one again unless keepIfUnchanged): 0
    // when entered.
    virtual int SelectOperationMode(int mode, bool keepIfUnchanged, bool openEditorFile) = 0;
    virtual void RequestVersionInfos() = 0;
    virtual void SendLoopProbes(int value) = 0;
    virtual void SaveSettings() = 0;

    // The mode combo box of the main toolbar: it exists (main window, toolbars shown); filled again
    // with the current mode selected.
    virtual bool HasModeCombo() = 0;
    virtual void RefillModeCombo() = 0;

    // CMiruvoApp::SaveConfigurationCommand (new-file flag, kind, instrument id).
    virtual void SaveConfiguration(bool newFile, int kind, int id) = 0;

    // The settings the view commands change; the instruments' views opened again (all); the
    // global settings dialog; the toolbars: shown (main window made, "Toolbars" above 0, toolbars
    // created) and their icons (large on with the ratio, or off).
    virtual CWorkspaceSettings* GetSettings() = 0;
    virtual void ReopenInstrumentViews() = 0;
    virtual void EditGlobalSettings() = 0;
    virtual bool ToolbarsCreated() = 0;
    virtual void SetLargeIcons(bool on, double ratio) = 0;
};

// Results of SelectArranger.
constexpr int SELECT_ARRANGER_DONE = 0;
constexpr int SELECT_ARRANGER_NOTHING = 1;    // enabled already, changes kept, no record or object
constexpr int SELECT_ARRANGER_CANCELLED = 2;  // the settings dialog was cancelled: nothing changed
constexpr int SELECT_ARRANGER_UNSUPPORTED = 3;

// ID_SELECT_QL_3 (id 2), ID_SELECT_QL_4M (1), ID_SELECT_QL_6 (3): the chosen arranger becomes the
// only enabled instrument of the list, connected, in the mode chosen in its settings dialog (entered
// anew when it is the current one, so that the arranger takes its configuration). Cancel in the
// dialog abandons the selection: the instruments, their threads and the mode stay as they were
// (a cancel after a failed attempt puts the former ones back).
int SelectArranger(CCommandFlowHost* host, int id);

// The mode combo box's selection changed to mode (-1 none): the mode is changed when it differs
// and the user agrees; a change that fails goes back to the former mode. The combo box shows the
// mode in force afterwards (filled again unless mode was taken). True when mode is in force.
bool ChangeModeFromCombo(CCommandFlowHost* host, int mode);

// ID_SAVE_CONFIGURATION (newFile false) and ID_SAVE_CONFIGURATION_AS (true): the configuration
// saved as a CSV file; refused with kBusyCommandText while the task state is not ready. True when
// the save ran.
bool SaveConfigurationCommand(CCommandFlowHost* host, bool newFile);

// The panel-size commands (ID_SCREEN_*): the size is stored when it differs, the zoom computed,
// every instrument's views opened again and the settings saved; the current size again does
// nothing. ID_SCREEN_USER_DEFINED runs the global settings and then opens the views again.
// True when the views were opened again.
bool SelectScreenSize(CCommandFlowHost* host, UINT id);

// ID_TOOLBAR_ICONS_16, _24, _32: the "Toolbar Icon Size" 16, 24 or 32, applied to the shown toolbars
// (16 small icons, 24 large at 1.5, 32 large at 2.0).
void SelectToolbarIconSize(CCommandFlowHost* host, int size);
