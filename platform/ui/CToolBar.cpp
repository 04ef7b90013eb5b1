/*
 * Builds a toolbar from command ids and ties its actions to a command target. LoadToolBar stores
 * the target and makes the action table, after which AddButton creates each action and connects it
 * to its id. m_Buttons records ids and actions in order, and lookups, visibility and replacement
 * go through it. ReplaceButton swaps a button's action for one that holds a control, and
 * m_Controls remembers that control.
 */
#include "platform/ui/CToolBar.h"

#include <QWidgetAction>

#include "platform/gdi/Text1252.h"
#include "platform/ui/CCmdTarget.h"

CToolBar::CToolBar(QWidget* parent) : CWndT<QToolBar>(parent)
{
}

BOOL CToolBar::LoadToolBar(UINT resourceId, const std::vector<UINT>& ids, CCmdTarget* target, const char* (*textOf)(UINT))
{
    if (!target)
        return FALSE;
    m_nResourceId = resourceId;
    m_pTarget = target;
    // AddButton returns null until this table exists, so it is made before the loop.
    m_pActions = std::make_unique<CCommandActions>(target);
    for (UINT id : ids) {
        if (id == ID_SEPARATOR)
            addSeparator();
        else
            AddButton(id, textOf ? textOf(id) : "");
    }
    MarkCreated(false);
    return TRUE;
}

QAction* CToolBar::AddButton(UINT id, const char* text)
{
    if (!m_pActions)
        return nullptr;
    auto* action = new QAction(FromWindows1252(text), this);
    action->setToolTip(action->text());
    // Several buttons of one id share the command; the table binds the first.
    if (!m_pActions->Find(id))
        m_pActions->Bind(id, action);
    else
        QObject::connect(action, &QAction::triggered, this, [this, id] { m_pTarget->OnCmdMsg(id); });
    addAction(action);
    m_Buttons.emplace_back(id, action);
    return action;
}

BOOL CToolBar::ReplaceButton(UINT id, QWidget* control)
{
    // The reference lets the entry be changed in place, so the id keeps its position; with a
    // repeated id only the first button is replaced.
    for (auto& [buttonId, action] : m_Buttons) {
        if (buttonId != id)
            continue;
        // The holder goes in before the old action is removed, because that action marks the place
        // and supplies the tool tip.
        QAction* holder = insertWidget(action, control);
        holder->setToolTip(action->toolTip());
        removeAction(action);
        delete action;
        action = holder;
        m_pActions->Bind(id, holder);
        m_Controls.emplace_back(id, control);
        return TRUE;
    }
    return FALSE;
}

QAction* CToolBar::FindButton(UINT id) const
{
    for (const auto& [buttonId, action] : m_Buttons) {
        if (buttonId == id)
            return action;
    }
    return nullptr;
}

QWidget* CToolBar::FindControl(UINT id) const
{
    for (const auto& [controlId, control] : m_Controls) {
        if (controlId == id)
            return control;
    }
    return nullptr;
}

std::vector<UINT> CToolBar::GetButtonIds() const
{
    std::vector<UINT> ids;
    for (const auto& button : m_Buttons)
        ids.push_back(button.first);
    return ids;
}

void CToolBar::SetButtonVisible(UINT id, bool visible)
{
    if (QAction* action = FindButton(id))
        action->setVisible(visible);
}

bool CToolBar::IsButtonVisible(UINT id) const
{
    QAction* action = FindButton(id);
    return action && action->isVisible();
}

void CToolBar::UpdateCommandStates()
{
    if (m_pActions)
        m_pActions->UpdateAll();
}
