#include "platform/ui/CDataExchange.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>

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
    if (control.GetSafeHwnd())
        return;
    if (!control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd))
        dx->m_bFail = true;
}
