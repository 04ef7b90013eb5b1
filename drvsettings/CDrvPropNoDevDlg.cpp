/*
 * Shows a message with a readme button and OK, which CDrvPropDlg opens when it has no device to
 * work with. BuildDialog lays out the controls with English texts; OnInitDialog then puts the
 * loaded strings over them through the static helpers of CDrvPropDlg, so both dialogs get the same
 * title.
 */
#include "drvsettings/CDrvPropNoDevDlg.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "drvsettings/CDrvPropDlg.h"
#include "drvsettings/DrvDialogSupport.h"
#include "drvsettings/DrvSettingsIds.h"
#include "drvsettings/InstallValues.h"

CDrvPropNoDevDlg::CDrvPropNoDevDlg(CWnd* parent) : CDialog(IDD_NODEVICE_DIALOG, parent)
{
}

void CDrvPropNoDevDlg::BuildDialog()
{
    SetDrvDialogFrame(this);
    setWindowIcon(DrvPropIcon());
    // The marker stands only until OnInitDialog sets the title from MakeTitle.
    SetWindowText("__MODEL__ Driver Settings");
    // The text over the whole width; the readme button left below it, OK right.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(DluX(this, 12), DluY(this, 6), DluX(this, 12), DluY(this, 7));
    layout->setSpacing(DluY(this, 6));
    auto* text = AddControl<CStatic>(IDC_NODEVICE_TEXT,
                                     "To make settings, connect the device and then execute once again.");
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setFixedWidth(DluX(this, 174));
    text->setMinimumHeight(DluY(this, 24));
    layout->addWidget(text);

    auto* buttons = new QHBoxLayout;
    buttons->addSpacing(DluX(this, 6));
    CButton* readme = AddButton(IDC_SHOW_README, "Show \"README\"");
    readme->setMinimumWidth(DluX(this, 90));
    buttons->addWidget(readme);
    buttons->addStretch(1);
    CButton* ok = AddButton(IDOK, "OK", true);
    ok->setMinimumWidth(DluX(this, 54));
    buttons->addWidget(ok);
    buttons->addSpacing(DluX(this, 4));
    layout->addLayout(buttons);
}

BOOL CDrvPropNoDevDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    setWindowTitle(CDrvPropDlg::MakeTitle());
    CDrvPropDlg::SetCaption(this, IDC_NODEVICE_TEXT, IDS_NO_DEVICE);
    if (QWidget* readme = GetDlgItem(IDC_SHOW_README)) {
        CDrvPropDlg::SetCaption(this, IDC_SHOW_README, IDS_SHOW_README);
        // Without a readme the button stays visible but disabled, so the user cannot ask for a
        // text that is not there.
        readme->setEnabled(ReadmeExists());
    }
    CDrvPropDlg::SetCaption(this, IDOK, IDS_OK);
    return TRUE;
}

BOOL CDrvPropNoDevDlg::OnCommand(UINT id)
{
    // Handled here and not passed on, so the dialog stays open after showing the readme; OK and
    // other ids go to the base class.
    if (id == static_cast<UINT>(IDC_SHOW_README)) {
        ShowReadme();
        return TRUE;
    }
    return CDialog::OnCommand(id);
}
