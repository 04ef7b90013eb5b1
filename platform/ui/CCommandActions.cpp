/*
 * Keeps a table from command ids to Qt actions, sends each trigger of a bound action to the
 * command target, and lets the target update the actions still alive.
 */
#include "platform/ui/CCommandActions.h"

#include "platform/gdi/Text1252.h"
#include "platform/ui/CCmdTarget.h"
#include "platform/ui/CCmdUI.h"

QAction* CCommandActions::Add(UINT id, const char* text, QObject* parent)
{
    auto* action = new QAction(FromWindows1252(text), parent);
    Bind(id, action);
    return action;
}

void CCommandActions::Bind(UINT id, QAction* action)
{
    if (!action)
        return;
    m_Actions[id] = action;
    CCmdTarget* target = m_pTarget;
    // The lambda captures the target and the id rather than this object, and the action as context
    // ends the connection when the action is deleted.
    QObject::connect(action, &QAction::triggered, action, [target, id] { target->OnCmdMsg(id); });
}

QAction* CCommandActions::Find(UINT id) const
{
    auto found = m_Actions.find(id);
    return found == m_Actions.end() ? nullptr : found->second.data();
}

void CCommandActions::SetKeys(QAction* action, const QList<QKeySequence>& keys)
{
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::ApplicationShortcut);
}

void CCommandActions::UpdateAll()
{
    for (auto& [id, action] : m_Actions) {
        if (!action)
            continue;  // deleted with its menu or toolbar
        CCmdUI ui(id, action.data());
        ui.DoUpdate(m_pTarget, TRUE);
    }
}
