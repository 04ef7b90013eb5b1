/*
 * Each call moves one value between a variable and the dialog control of an id, in the direction
 * m_bSaveAndValidate gives, or binds a member control. The calls share the CDataExchange object: a
 * missing control or a refused value sets m_bFail, and nothing here clears it. A range check
 * therefore belongs after the exchange that fills its value.
 */
#include "platform/ui/CDataExchange.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/base/MessageBox.h"
#include "platform/ui/CWnd.h"

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    QWidget* control = dx->m_pDlgWnd->GetDlgItem(id);
    if (!control) {
        dx->m_bFail = true;
        return;
    }
    if (dx->m_bSaveAndValidate)
        value = CWnd::GetWidgetText(control);
    else
        CWnd::SetWidgetText(control, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    CString text;
    if (!dx->m_bSaveAndValidate)
        text.Format("%d", value);
    DDX_Text(dx, id, text);
    // After a failure, here or earlier in the exchange, value keeps its old number and no message
    // is shown.
    if (!dx->m_bSaveAndValidate || dx->m_bFail)
        return;
    text.Trim();
    const char* start = text.GetString();
    char* end = nullptr;
    // strtol reports overflow through errno but does not reset it on success.
    errno = 0;
    const long parsed = std::strtol(start, &end, 10);
    // The whole trimmed text must be a number: " 42 " gives 42, while "12a" stops at the a and is
    // refused. An empty text would otherwise pass as 0, and the INT limits matter where long is
    // wider than int.
    if (text.IsEmpty() || *end != '\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) {
        AfxMessageBox("Please enter an integer.", MB_OK | MB_ICONEXCLAMATION);
        dx->m_bFail = true;
        return;
    }
    value = static_cast<int>(parsed);
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum)
{
    if (!dx->m_bSaveAndValidate || dx->m_bFail)
        return;
    if (value < minimum || value > maximum) {
        CString text;
        text.Format("Please enter an integer between %d and %d.", minimum, maximum);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        dx->m_bFail = true;
    }
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    auto* button = dx->m_pDlgWnd->GetDlgItemAs<QAbstractButton>(id);
    if (!button) {
        dx->m_bFail = true;
        return;
    }
    if (dx->m_bSaveAndValidate) {
        value = button->isChecked() ? 1 : 0;
    } else {
        // Qt ignores setChecked on a button that is not checkable.
        button->setCheckable(true);
        button->setChecked(value != 0);
    }
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index)
{
    auto* list = dx->m_pDlgWnd->GetDlgItemAs<QListWidget>(id);
    if (!list) {
        dx->m_bFail = true;
        return;
    }
    if (dx->m_bSaveAndValidate)
        index = list->currentRow();
    else
        list->setCurrentRow(index);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index)
{
    auto* combo = dx->m_pDlgWnd->GetDlgItemAs<QComboBox>(id);
    if (!combo) {
        dx->m_bFail = true;
        return;
    }
    if (dx->m_bSaveAndValidate)
        index = combo->currentIndex();
    else
        combo->setCurrentIndex(index);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // Exchanges run many times in a dialog's life; a control that has its window already stays
    // bound.
    if (control.GetSafeHwnd())
        return;
    if (!control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd))
        dx->m_bFail = true;
}
