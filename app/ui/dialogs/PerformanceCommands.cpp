/*
 * Binds the performance-list command ids to handlers that pass the same id on to the performance
 * transfer, so the decision what a command does lies there. The shared update handler asks the
 * transfer for the state of the id in question and enables or checks the item accordingly. Both
 * paths accept a null transfer: commands then do nothing and items are disabled.
 */
#include "app/ui/dialogs/PerformanceCommands.h"

#include "app/arranger/PerformanceTransfer.h"
#include "platform/ui/CCmdUI.h"

// ID_ALWAYS_ENABLED has an update entry but no command entry here; like the others, it is enabled
// only when the transfer reports it so.
BEGIN_MESSAGE_MAP(CPerformanceCommands, CCmdTarget)
    ON_COMMAND(ID_PERFORMANCE_NEW_QL3, OnNewListQL3)
    ON_COMMAND(ID_PERFORMANCE_NEW_QL4M, OnNewListQL4m)
    ON_COMMAND(ID_PERFORMANCE_NEW_QL6, OnNewListQL6)
    ON_COMMAND(ID_PERFORMANCE_LOAD, OnLoadList)
    ON_COMMAND(ID_PERFORMANCE_SAVE_AS, OnSaveListAs)
    ON_COMMAND(ID_PERFORMANCE_MANAGER, OnListManager)
    ON_COMMAND(ID_PERFORMANCE_READ, OnReadList)
    ON_COMMAND(ID_USB_MOUNTED_AT_QL, OnUsbMountedAtQL)
    ON_COMMAND(ID_USB_MOUNTED_AT_PC, OnUsbMountedAtPC)
    ON_UPDATE_COMMAND_UI(ID_PERFORMANCE_NEW_QL3, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(ID_PERFORMANCE_NEW_QL4M, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(ID_PERFORMANCE_NEW_QL6, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(ID_PERFORMANCE_LOAD, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(ID_PERFORMANCE_SAVE_AS, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(ID_PERFORMANCE_MANAGER, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(ID_PERFORMANCE_READ, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(ID_USB_MOUNTED_AT_QL, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(ID_USB_MOUNTED_AT_PC, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(ID_ALWAYS_ENABLED, OnUpdateCommand)
END_MESSAGE_MAP()

void CPerformanceCommands::Run(UINT id)
{
    if (m_pTransfer)
        m_pTransfer->OnCommand(id);
}

void CPerformanceCommands::OnNewListQL3() { Run(ID_PERFORMANCE_NEW_QL3); }
void CPerformanceCommands::OnNewListQL4m() { Run(ID_PERFORMANCE_NEW_QL4M); }
void CPerformanceCommands::OnNewListQL6() { Run(ID_PERFORMANCE_NEW_QL6); }
void CPerformanceCommands::OnLoadList() { Run(ID_PERFORMANCE_LOAD); }
void CPerformanceCommands::OnSaveListAs() { Run(ID_PERFORMANCE_SAVE_AS); }
void CPerformanceCommands::OnListManager() { Run(ID_PERFORMANCE_MANAGER); }
void CPerformanceCommands::OnReadList() { Run(ID_PERFORMANCE_READ); }
void CPerformanceCommands::OnUsbMountedAtQL() { Run(ID_USB_MOUNTED_AT_QL); }
void CPerformanceCommands::OnUsbMountedAtPC() { Run(ID_USB_MOUNTED_AT_PC); }

void CPerformanceCommands::OnUpdateCommand(CCmdUI* ui)
{
    PERFORMANCE_COMMAND_STATE state;
    // The null test must come first, and state is read only after GetCommandState has returned
    // true, since it starts uninitialised.
    if (!m_pTransfer || !m_pTransfer->GetCommandState(ui->m_nID, &state)) {
        ui->Enable(FALSE);
        return;
    }
    ui->Enable(state.enabled ? TRUE : FALSE);
    // A negative value leaves the item's check mark alone; 0 and above are passed on unchanged.
    if (state.checked >= 0)
        ui->SetCheck(state.checked);
}
