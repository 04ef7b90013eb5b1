/*
 * Carries the state an update handler chooses over to the Qt objects of one command id, a menu or
 * toolbar action or a control. DoUpdate lets the target's update handler call Enable, SetCheck and
 * SetText; without such a handler it sets the enabled state itself.
 */
#include "platform/ui/CCmdUI.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QWidget>

#include "platform/gdi/Text1252.h"
#include "platform/ui/CCmdTarget.h"

void CCmdUI::Enable(BOOL on)
{
    if (m_pAction)
        m_pAction->setEnabled(on != FALSE);
    if (m_pControl)
        m_pControl->setEnabled(on != FALSE);
    m_bEnableChanged = true;
}

void CCmdUI::SetCheck(int check)
{
    if (m_pAction) {
        m_pAction->setCheckable(true);
        m_pAction->setChecked(check != 0);
    }
    if (auto* button = dynamic_cast<QAbstractButton*>(m_pControl)) {
        // Qt ignores setChecked on a button that is not checkable, so a plain push button keeps
        // its look.
        if (button->isCheckable())
            button->setChecked(check != 0);
    }
}

void CCmdUI::SetText(const char* text)
{
    QString string = FromWindows1252(text);
    if (m_pAction)
        m_pAction->setText(string);
    if (auto* button = dynamic_cast<QAbstractButton*>(m_pControl))
        button->setText(string);
    else if (auto* label = dynamic_cast<QLabel*>(m_pControl))
        label->setText(string);
}

void CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!target)
        return;
    // Cleared before the handler runs, so that afterwards it tells whether this update set the
    // enabled state.
    m_bEnableChanged = false;
    if (target->OnUpdateCmdUI(this))
        return;
    if (target->HasCommandHandler(m_nID))
        Enable(TRUE);
    else if (disableIfNoHandler)
        Enable(FALSE);
}
