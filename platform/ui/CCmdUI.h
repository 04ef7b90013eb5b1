// What an update handler changes: the enabled state, check state and text of the menu action,
// toolbar action or control of one command id.
#pragma once

#include "platform/base/Types.h"

class QAction;
class QWidget;
class CCmdTarget;

class CCmdUI {
public:
    CCmdUI(UINT id, QAction* action) : m_nID(id), m_pAction(action) {}
    CCmdUI(UINT id, QWidget* control) : m_nID(id), m_pControl(control) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL on = TRUE);
    // 0 unchecked, 1 checked (2, indeterminate, shows as checked).
    virtual void SetCheck(int check = 1);
    // 8-bit text.
    virtual void SetText(const char* text);

    // Asks the target's update handler; an id without one is enabled when the target handles the
    // command and, with disableIfNoHandler, disabled otherwise.
    void DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    const UINT m_nID;
    QAction* const m_pAction = nullptr;
    QWidget* const m_pControl = nullptr;
    bool m_bEnableChanged = false;
};
