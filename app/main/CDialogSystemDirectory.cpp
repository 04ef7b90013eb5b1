/*
 * Builds a small form with Qt layouts in which a folder is typed or picked. The control ids tie
 * the parts together: the message map finds the button by its id, and DoDataExchange finds the
 * edit field by its id. A picked folder goes only into the edit control, and m_Directory takes it
 * over at the next data exchange.
 */
#include "app/main/CDialogSystemDirectory.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/main/MainIds.h"
#include "app/ui/frame/ShellRoutines.h"
#include "platform/ui/CEdit.h"

BEGIN_MESSAGE_MAP(CDialogSystemDirectory, CDialog)
    ON_BN_CLICKED(IDC_SYSTEM_DIRECTORY_CHANGE, OnChange)
END_MESSAGE_MAP()

CDialogSystemDirectory::CDialogSystemDirectory(CWnd* parent) : CDialog(IDD_SYSTEM_DIRECTORY, parent)
{
}

void CDialogSystemDirectory::BuildDialog()
{
    SetWindowText("System Directory");
    auto* layout = new QVBoxLayout(this);
    // The three paragraphs become separate labels; word wrap lets each of them follow the width of
    // the dialog.
    for (const char* text :
         {"You have to specify a system directory for MIRUVO.\nMIRUVO willl save all system related data in this "
          "system directory.",
          "Defaukt system directory is the installation directory. But it seemms that you are not allowed to write "
          "into tnto the installation directory.",
          "Please change MIRUVO's system directory to a directory with full write access for MIRUVO. Without system "
          "directory MIRUVO will not run.."}) {
        auto* label = AddControl<CStatic>(0, text);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto* group = AddControl<QGroupBox>(0, "System Directory");
    auto* inside = new QVBoxLayout(group);
    inside->addWidget(AddControl<CStatic>(0, "MIRUVOI System Directory (with full write access)"));
    auto* row = new QHBoxLayout;
    auto* edit = AddControl<CEdit>(IDC_SYSTEM_DIRECTORY);
    edit->setMinimumWidth(360);
    row->addWidget(edit, 1);
    row->addWidget(AddButton(IDC_SYSTEM_DIRECTORY_CHANGE, "Change"));
    inside->addLayout(row);
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
}

void CDialogSystemDirectory::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_SYSTEM_DIRECTORY, m_Directory);
}

void CDialogSystemDirectory::OnChange()
{
    // Zeroed and passed with its size, so the browser knows the limit of 260 bytes including the
    // terminator.
    char folder[260] = {};
    HWND owner = GetSafeHwnd();
    // On false the method leaves at once, and a path typed earlier stays in the field.
    if (!BrowseForFolder(&owner, folder, sizeof folder, true))
        return;
    SetDlgItemText(IDC_SYSTEM_DIRECTORY, folder);
}
