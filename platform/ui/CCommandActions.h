// Binds Qt actions (menu items, toolbar buttons) to command ids of a command target: triggering an
// action runs the target's handler of its id, and UpdateAll asks the update handlers.
#pragma once

#include <map>

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QPointer>

#include "platform/base/Types.h"

class QObject;
class CCmdTarget;

class CCommandActions {
public:
    // The target must outlive the bindings.
    explicit CCommandActions(CCmdTarget* target) : m_pTarget(target) {}
    CCommandActions(const CCommandActions&) = delete;
    CCommandActions& operator=(const CCommandActions&) = delete;

    // A new action with the 8-bit text, owned by parent, bound to the id.
    QAction* Add(UINT id, const char* text, QObject* parent);
    // Binds an existing action; an id holds one action (a later bind replaces it).
    void Bind(UINT id, QAction* action);
    QAction* Find(UINT id) const;
    // The keys of an action of the program's key table: they act in every window of the program
    // (floating panes and panels, modeless dialogs) as in the window that owns the action, once a
    // press; a modal dialog keeps them from the windows it blocks.
    static void SetKeys(QAction* action, const QList<QKeySequence>& keys);
    // Runs the update handler of every bound id (ids without a handler are disabled unless the
    // target handles them).
    void UpdateAll();

private:
    CCmdTarget* m_pTarget;
    std::map<UINT, QPointer<QAction>> m_Actions;
};
