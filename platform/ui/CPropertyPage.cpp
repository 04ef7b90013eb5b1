/*
 * Builds a page's window inside a tab of its sheet and reports changes and the Enter and Escape
 * keys back to that sheet. The two are linked by m_pSheet, which the sheet clears in its
 * destructor, while the page's destructor takes the page off the sheet's list; so either may go
 * first.
 */
#include "platform/ui/CPropertyPage.h"

#include <QKeyEvent>
#include <QLayout>
#include <QWidget>

#include "platform/ui/CPropertySheet.h"

CPropertyPage::CPropertyPage(UINT templateId, const char* caption) : CDialog(templateId)
{
    if (caption)
        m_Caption = caption;
}

CPropertyPage::~CPropertyPage()
{
    if (m_pSheet)
        m_pSheet->ForgetPage(this);
}

void CPropertyPage::SetModified(BOOL changed)
{
    m_bModified = changed != FALSE;
    if (m_pSheet)
        m_pSheet->OnPageModified();
}

BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply()
{
    // OnOK comes first, so that an override takes its data before the modified mark is cleared and
    // the Apply button follows.
    OnOK();
    m_bModified = false;
    if (m_pSheet)
        m_pSheet->OnPageModified();
    return TRUE;
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel()
{
    OnReset();
}

BOOL CPropertyPage::CreatePage(CPropertySheet* sheet, QWidget* container)
{
    m_pSheet = sheet;
    // The sheet is noted even when the page already has a window and nothing is built.
    if (m_hWnd || !container)
        return FALSE;
    setParent(container, Qt::Widget);
    if (QLayout* host = container->layout())
        host->addWidget(this);
    // A layout left from an earlier build has to go first, because a QWidget accepts only one.
    if (layout())
        DestroyChildren();
    BuildDialog();
    if (layout())
        layout()->activate();
    MarkCreated(false);
    OnInitDialog();
    show();
    return TRUE;
}

void CPropertyPage::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape belong to the sheet.
    if (m_pSheet && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        m_pSheet->OnCommand(IDOK);
        return;
    }
    if (m_pSheet && event->key() == Qt::Key_Escape) {
        m_pSheet->OnCommand(IDCANCEL);
        return;
    }
    CDialog::keyPressEvent(event);
}
