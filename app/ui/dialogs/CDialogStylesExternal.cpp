/*
 * Shows the external styles of an arranger and hands the user's commands to m_Styles, which scans
 * and writes its lines back through AddString and ResetContent. Show binds the arranger and then
 * either refreshes the open window or creates one and starts a scan. The scan's idle flag governs
 * both the buttons and Close, and a callback keeps the buttons in step with it. The object can
 * exist without a window, so the methods called back by the scan test the window handle first.
 */
#include "app/ui/dialogs/CDialogStylesExternal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/application/CMiruvoApp.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/ui/dialogs/SoundDialogIds.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/CListBox.h"
#include "platform/ui/FileDialogs.h"

CDialogStylesExternal::CDialogStylesExternal() : CDialog(IDD_STYLES_EXTERNAL)
{
    m_Styles.OnStateChanged = [this] { UpdateButtons(); };
}

CDialogStylesExternal::~CDialogStylesExternal()
{
    // The callback holds a pointer to this dialog, and m_Styles is destroyed only after this body,
    // so it must be detached before the window goes.
    m_Styles.OnStateChanged = nullptr;
    if (GetSafeHwnd())
        DestroyWindow();
}

void CDialogStylesExternal::Show(CMiruvoApp* app, CInstrumentQL* arranger, INSTRUMENT_SETTINGS* settings, bool showAdd,
                                 bool showGenerate)
{
    m_pApp = app;
    m_Styles.Setup(app, arranger, settings, showAdd, showGenerate);
    // A window that is already open is only refreshed and raised; no scan is started here.
    if (GetSafeHwnd()) {
        UpdateData(FALSE);
        UpdateButtons();
        raise();
        return;
    }
    Create(IDD_STYLES_EXTERNAL);
    // The window has to exist before the scan, because AddString drops lines while there is none.
    // Both flags false ask for a listing only.
    m_Styles.Run(false, false, this);
}

void CDialogStylesExternal::BuildDialog()
{
    CString title = "External Styles";
    if (CInstrumentQL* arranger = m_Styles.GetArranger())
        title.Format("External Styles of the %s %s", arranger->m_MakerName.GetString(), arranger->m_ModelName.GetString());
    SetWindowText(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("\"Root\" directory of the external styles on the PC (the copy of "
                                                "\"My Styles\" of the USB stick):"),
                                 this));
    auto* root = new QHBoxLayout;
    auto* edit = AddControl<CEdit>(IDC_EXTERNAL_ROOT, "");
    edit->setReadOnly(true);
    edit->setMinimumWidth(420);
    root->addWidget(edit, 1);
    root->addWidget(AddButton(IDC_EXTERNAL_CHANGE, "Change"));
    root->addWidget(AddButton(IDC_EXTERNAL_SUBFOLDERS, "Create subdirectories"));
    layout->addLayout(root);
    m_pList = AddControl<CListBox>(IDC_EXTERNAL_LIST);
    m_pList->setMinimumSize(640, 320);
    layout->addWidget(m_pList, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddButton(IDC_EXTERNAL_ADD, "Add external styles to list of styles"));
    buttons->addWidget(AddButton(IDC_EXTERNAL_GENERATE, "Generate performance list with external styles"));
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "Close", true));
    layout->addLayout(buttons);
}

void CDialogStylesExternal::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // The root field is read-only, so it is only written and never read back.
    if (!dx->m_bSaveAndValidate)
        SetDlgItemText(IDC_EXTERNAL_ROOT, m_Styles.GetRoot());
    UpdateButtons();
}

void CDialogStylesExternal::UpdateButtons()
{
    if (!GetSafeHwnd())
        return;
    if (QWidget* generate = GetDlgItem(IDC_EXTERNAL_GENERATE))
        generate->setVisible(m_Styles.m_ShowGenerate);
    if (QWidget* add = GetDlgItem(IDC_EXTERNAL_ADD))
        add->setVisible(m_Styles.m_ShowAdd);
    // Disabled during a scan, so that these buttons can neither start a second one nor close the
    // window under it.
    for (int id : {IDC_EXTERNAL_CHANGE, IDC_EXTERNAL_ADD, IDC_EXTERNAL_GENERATE, IDOK})
        if (QWidget* button = GetDlgItem(id))
            button->setEnabled(m_Styles.m_Idle);
}

void CDialogStylesExternal::AddString(const char* text)
{
    // m_pList is null before the first window and is not cleared when a window goes, so the handle
    // test is what keeps lines from a closed window's list.
    if (m_pList && GetSafeHwnd())
        m_pList->AddString(text);
}

void CDialogStylesExternal::ResetContent()
{
    if (m_pList && GetSafeHwnd())
        m_pList->ResetContent();
}

void CDialogStylesExternal::Close()
{
    // A running scan refuses the close, whether it comes from OK, Cancel or the end of a command.
    if (!m_Styles.m_Idle || !GetSafeHwnd())
        return;
    DestroyWindow();
    if (m_pApp && m_Styles.GetArranger())
        m_pApp->InvalidateArrangerPanel(m_Styles.GetArranger()->m_TypeId);
}

void CDialogStylesExternal::OnOK()
{
    Close();
}

void CDialogStylesExternal::OnCancel()
{
    Close();
}

void CDialogStylesExternal::OnChangeRoot()
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::Folder;
    request.title = "Select \"root\" directory for external styles on the PC";
    request.initialPath = m_Styles.GetRoot().GetString();
    request.owner = this;
    const FileDialogAnswer answer = ShowFileDialog(request);
    if (answer.ok && !answer.paths.empty()) {
        m_Styles.ChangeRoot(answer.paths.front().c_str(), this);
    } else {
        // Nothing chosen: the root and its styles stay; the list shows them again.
        m_Styles.Run(false, false, this);
    }
    // Taken from m_Styles and not from the answer, so the field shows the root in force, whether
    // it was changed or not.
    SetDlgItemText(IDC_EXTERNAL_ROOT, m_Styles.GetRoot());
}

BOOL CDialogStylesExternal::OnCommand(UINT id)
{
    switch (static_cast<int>(id)) {
    case IDC_EXTERNAL_CHANGE:
        OnChangeRoot();
        return TRUE;
    case IDC_EXTERNAL_SUBFOLDERS:
        m_Styles.CreateCategoryFolders();
        return TRUE;
    case IDC_EXTERNAL_ADD:
        // The first flag of Run asks for the performance list, the second for the additions to the
        // style list. The Close that follows takes effect only if the scan is idle again by then;
        // otherwise the window stays.
        m_Styles.Run(false, true, this);
        Close();
        return TRUE;
    case IDC_EXTERNAL_GENERATE:
        m_Styles.Run(true, false, this);
        Close();
        return TRUE;
    default:
        return CDialog::OnCommand(id);
    }
}
