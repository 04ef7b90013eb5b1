// A toolbar whose buttons are command ids: each button is an action of this toolbar bound to the
// id in a command target's table (CCommandActions), so that the target's update handlers enable,
// check or re-label it. A button can be replaced by a control (a combo box) that keeps the id;
// buttons can be hidden one by one (customisation) without touching other toolbars.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QToolBar>

#include "platform/ui/CCommandActions.h"
#include "platform/ui/CWndT.h"

constexpr UINT ID_SEPARATOR = 0;

class CToolBar : public CWndT<QToolBar> {
public:
    explicit CToolBar(QWidget* parent = nullptr);

    // Adds the buttons in order (ID_SEPARATOR for a separator), bound to the target, with the
    // 8-bit texts that the function gives (tool tips and labels). The resource id names the
    // toolbar. FALSE without a target.
    BOOL LoadToolBar(UINT resourceId, const std::vector<UINT>& ids, CCmdTarget* target, const char* (*textOf)(UINT) = nullptr);
    UINT GetResourceId() const { return m_nResourceId; }
    CCmdTarget* GetTarget() const { return m_pTarget; }

    // Appends one button.
    QAction* AddButton(UINT id, const char* text);
    // Puts the control in the place of the button of the id; the control keeps the id (its
    // enabling follows the update handler). FALSE when the toolbar has no button of the id.
    BOOL ReplaceButton(UINT id, QWidget* control);
    // The action of the id (a button's, or the one that holds a control), or null.
    QAction* FindButton(UINT id) const;
    // The control that replaced the button of the id, or null.
    QWidget* FindControl(UINT id) const;
    // The ids of the buttons in order, separators left out.
    std::vector<UINT> GetButtonIds() const;
    void SetButtonVisible(UINT id, bool visible);
    bool IsButtonVisible(UINT id) const;

    // Runs the target's update handlers for every button.
    void UpdateCommandStates();

private:
    UINT m_nResourceId = 0;
    CCmdTarget* m_pTarget = nullptr;
    std::unique_ptr<CCommandActions> m_pActions;
    std::vector<std::pair<UINT, QAction*>> m_Buttons;
    std::vector<std::pair<UINT, QWidget*>> m_Controls;
};
