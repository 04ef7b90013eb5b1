// The application's commands on the command table: a command target whose update handler is the
// rule table of the application (CommandRules.h), asked with the state the program gives at
// each update pass, and whose command handler passes the id on. Pending commands (the program has
// no work for them) stay disabled and do nothing.
#pragma once

#include <functional>

#include "app/application/CommandRules.h"
#include "platform/ui/CCmdTarget.h"

class CCommandActions;
class QObject;

class CCommandRuleTarget : public CCmdTarget {
public:
    // state: the program's state for the rules; command: runs a command (may be empty).
    CCommandRuleTarget(std::function<COMMAND_STATE()> state, std::function<void(UINT)> command);

    BOOL OnCmdMsg(UINT id) override;
    BOOL OnUpdateCmdUI(CCmdUI* ui) override;

    // An action for every command of the table, with its menu text (or its id when it has none)
    // and keys (acting in every window of the program), bound to this target; owned by parent.
    void AddActions(CCommandActions* actions, QObject* parent);

private:
    std::function<COMMAND_STATE()> m_State;
    std::function<void(UINT)> m_Command;
};
