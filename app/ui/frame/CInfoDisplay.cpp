/*
 * Shows a window with a single list control and answers both OK and Cancel with a notice. Neither
 * handler calls its base class, because that would end the dialog.
 */
#include "app/ui/frame/CInfoDisplay.h"

#include <QVBoxLayout>

#include "app/ui/frame/FrameIds.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/CListBox.h"

CInfoDisplay::CInfoDisplay() : CDialog(IDD_INFO_DISPLAY)
{
}

void CInfoDisplay::BuildDialog()
{
    SetWindowText("MIRUVO Information Screen");
    auto* layout = new QVBoxLayout(this);
    auto* list = AddControl<CListBox>(IDC_STATUS_LIST);
    list->setMinimumSize(420, 220);
    layout->addWidget(list);
}

void CInfoDisplay::OnOK()
{
    AfxMessageBox("This information screen will be closed automatically\nif the task is completed.\n"
                  "You must not close it manually!",
                  MB_OK);
}

void CInfoDisplay::OnCancel()
{
    OnOK();
}
