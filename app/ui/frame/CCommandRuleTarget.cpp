/*
 * Connects the command table to menus and keys. AddActions makes an action per table entry,
 * OnUpdateCmdUI sets its state from the rules, and OnCmdMsg passes a chosen command to the
 * callback.
 */
#include "app/ui/frame/CCommandRuleTarget.h"

#include <QAction>
#include <QKeySequence>
#include <QString>

#include "platform/ui/CCmdUI.h"
#include "platform/ui/CCommandActions.h"

CCommandRuleTarget::CCommandRuleTarget(std::function<COMMAND_STATE()> state, std::function<void(UINT)> command)
    : m_State(std::move(state)), m_Command(std::move(command))
{
}

BOOL CCommandRuleTarget::OnCmdMsg(UINT id)
{
    const COMMAND_ENTRY* entry = FindCommand(id);
    // Unknown and pending commands are reported as not handled; a known one counts as handled even
    // without a callback.
    if (!entry || entry->Pending)
        return FALSE;
    if (m_Command)
        m_Command(id);
    return TRUE;
}

BOOL CCommandRuleTarget::OnUpdateCmdUI(CCmdUI* ui)
{
    COMMAND_UPDATE update;
    // Without a state function the rules work on a default COMMAND_STATE.
    if (!ui || !UpdateCommand(ui->m_nID, m_State ? m_State() : COMMAND_STATE{}, &update))
        return FALSE;
    ui->Enable(update.Enabled ? TRUE : FALSE);
    // Only items that have a check mark get one: the others stay plain.
    const bool checkable = ui->m_pAction && ui->m_pAction->isCheckable();
    if (update.Checked || checkable)
        ui->SetCheck(update.Checked ? 1 : 0);
    if (update.HasText) {
        // A recent file's name is a path: its bytes are UTF-8.
        if (RecentFileOfCommand(ui->m_nID) >= 0 && ui->m_pAction)
            ui->m_pAction->setText(QString::fromUtf8(update.Text.GetString()));
        else
            ui->SetText(update.Text);
    }
    return TRUE;
}

void CCommandRuleTarget::AddActions(CCommandActions* actions, QObject* parent)
{
    for (const COMMAND_ENTRY& entry : CommandTable()) {
        QAction* action = actions->Add(entry.Id, *entry.Text ? entry.Text : "", parent);
        // An entry without text shows its number, so the action is not blank.
        if (!*entry.Text)
            action->setText(QString::number(entry.Id));
        const QString keys = QString::fromLatin1(entry.Keys);
        if (!keys.isEmpty()) {
            QList<QKeySequence> sequences;
            // Splitting gives alternative shortcuts; QKeySequence would read the whole
            // comma-separated text as keys pressed one after another.
            for (const QString& key : keys.split(", "))
                sequences.append(QKeySequence(key));
            CCommandActions::SetKeys(action, sequences);
        }
    }
}
