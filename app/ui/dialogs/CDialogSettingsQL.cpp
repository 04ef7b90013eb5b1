/*
 * Extends the shared device dialog with the operation mode, the show-mode flag and the styles
 * folder. Folder and flag live in the record copy and pass through DoDataExchange, while the mode
 * is a separate member that the caller takes by itself. Each Change button updates its member
 * first and then the control that displays it. The check for missing devices on OK and Cancel is
 * inherited; only the wording of its question is supplied here.
 */
#include "app/ui/dialogs/CDialogSettingsQL.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/instruments/CInstrument.h"
#include "app/shared/OperationMode.h"
#include "app/ui/dialogs/CDialogSettingsModeQL.h"
#include "app/ui/dialogs/CSettingsDialogApplication.h"
#include "app/ui/dialogs/SettingsDialogIds.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/FileDialogs.h"

CDialogSettingsQL::CDialogSettingsQL(int modelId, const INSTRUMENT_SETTINGS* record, CDeviceListMIDI* devices,
                                     CSettingsDialogApplication* app, CWorkspaceSettings* settings, CWnd* parent)
    : CDialogSettingsDevices(IDD_SETTINGS_QL, modelId, record, devices, app, settings, parent), m_ModelId(modelId)
{
    // The base constructor has already set m_pApp. Without an application the dialog starts from
    // the styles mode.
    m_OperationMode = m_pApp ? m_pApp->GetOperationMode() : OPERATION_MODE_STYLES_INSTRUMENT;
}

void CDialogSettingsQL::BuildDialog()
{
    SetWindowText("Settings Zorvan QL Series");
    auto* layout = new QVBoxLayout(this);

    auto* mode = AddControl<QGroupBox>(0, "Mode");
    auto* modeLayout = new QGridLayout(mode);
    auto* modeName = AddControl<CEdit>(IDC_QL_MODE);
    // Mode and device fields are read-only because their text is derived from members; typing
    // there would change nothing in the result.
    modeName->setReadOnly(true);
    modeName->setMinimumWidth(360);
    modeLayout->addWidget(modeName, 0, 0);
    modeLayout->addWidget(AddButton(IDC_QL_CHANGE_MODE, "Change"), 0, 1);
    modeLayout->addWidget(AddControl<QCheckBox>(IDC_QL_SHOW_MODE, "Show Mode in Instrument Tree View"), 1, 0);
    auto* note = AddControl<QLabel>(IDC_QL_WIZARD_NOTE, "Connection Wizard at QL must not be in COMPUTER/SEQUENCER mode");
    modeLayout->addWidget(note, 2, 0, 1, 2);
    layout->addWidget(mode);

    auto* devices = AddControl<QGroupBox>(0, "MIDI Devices");
    auto* devicesLayout = new QGridLayout(devices);
    devicesLayout->addWidget(AddControl<QLabel>(0, "Out"), 0, 0);
    auto* out = AddControl<CEdit>(IDC_INSTRUMENT_OUT_DEVICE);
    out->setReadOnly(true);
    devicesLayout->addWidget(out, 0, 1);
    devicesLayout->addWidget(AddControl<QLabel>(0, "In  "), 1, 0);
    auto* in = AddControl<CEdit>(IDC_INSTRUMENT_IN_DEVICE);
    in->setReadOnly(true);
    devicesLayout->addWidget(in, 1, 1);
    devicesLayout->addWidget(AddButton(IDC_INSTRUMENT_CHANGE_DEVICES, "Change Devices"), 0, 2, 2, 1);
    layout->addWidget(devices);

    auto* styles = AddControl<QGroupBox>(0, "Root directory of the \"My Styles\" folder for external styles");
    auto* stylesLayout = new QHBoxLayout(styles);
    // Unlike the fields above, this one can be typed in, and DoDataExchange takes the text over as
    // it stands.
    auto* folder = AddControl<CEdit>(IDC_QL_STYLES_FOLDER);
    folder->setMinimumWidth(360);
    stylesLayout->addWidget(folder, 1);
    stylesLayout->addWidget(AddButton(IDC_QL_CHANGE_STYLES_FOLDER, "Change"));
    layout->addWidget(styles);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
}

void CDialogSettingsQL::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_QL_STYLES_FOLDER, m_Record.m_StylesRootFolder);
    // The check box works on an int while the record holds a byte. Any nonzero byte counts as
    // checked, and the copy is normalised even when the controls are only being filled: a stored 5
    // becomes 1.
    int showMode = m_Record.m_ShowMode != 0 ? 1 : 0;
    DDX_Check(dx, IDC_QL_SHOW_MODE, showMode);
    m_Record.m_ShowMode = static_cast<BYTE>(showMode);
    Refresh();
}

// Leaves the folder field and the check box alone, so it can run in the middle of editing without
// losing input that the record has not taken yet.
void CDialogSettingsQL::Refresh()
{
    ShowDevices();
    if (QWidget* note = GetDlgItem(IDC_QL_WIZARD_NOTE))
        note->hide();
    SetDlgItemText(IDC_QL_MODE, OperationModeName(m_OperationMode));
}

BOOL CDialogSettingsQL::OnCommand(UINT id)
{
    switch (id) {
    case IDC_INSTRUMENT_CHANGE_DEVICES:
        OnChangeDevices();
        return TRUE;
    case IDC_QL_CHANGE_MODE:
        OnChangeMode();
        return TRUE;
    case IDC_QL_CHANGE_STYLES_FOLDER:
        OnChangeStylesFolder();
        return TRUE;
    default:
        return CDialogSettingsDevices::OnCommand(id);
    }
}

void CDialogSettingsQL::OnChangeMode()
{
    // Until a mode is chosen: the two "Local Off" buttons name none.
    for (;;) {
        // keepAllowed is false, so the inner dialog insists on a button, and the four true flags
        // enable all seven.
        CDialogSettingsModeQL dialog(m_OperationMode, false, true, true, true, true, this);
        const INT_PTR result = dialog.DoModal();
        // The mode stays as it was; looping here would try to open the window again and again.
        if (result < 0)
            return;  // no window
        if (result != IDOK) {
            AfxMessageBox("Please select one of the modes!", MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        // A Local Off button returns 8, which fails this test, so the loop opens a fresh dialog
        // still based on the old m_OperationMode.
        if (IsValidOperationMode(dialog.m_SelectedMode)) {
            // Only the member changes here. The application's own mode is not touched by this
            // dialog.
            m_OperationMode = dialog.m_SelectedMode;
            break;
        }
    }
    Refresh();
}

void CDialogSettingsQL::OnChangeStylesFolder()
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::Folder;
    request.title = "Select root directory for folder \"My Styles\"";
    request.owner = this;
    const FileDialogAnswer answer = ShowFileDialog(request);
    if (!answer.ok || answer.paths.empty() || answer.paths.front().empty())
        return;
    std::string folder = answer.paths.front();
    // Drops one trailing separator before the subfolder is added: "/data/" becomes "/data" and
    // then "/data/My Styles". The size test keeps a lone "/" from becoming empty.
    if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    m_Record.m_StylesRootFolder = (folder + "/My Styles").c_str();
    // The edit must receive the new path too, or the next exchange that reads the controls would
    // put the old text back into the record.
    SetDlgItemText(IDC_QL_STYLES_FOLDER, m_Record.m_StylesRootFolder);
}

// Called by the inherited OnCancel. Without an application, or when it does not know the model,
// the question does without maker and model name.
CString CDialogSettingsQL::DisableQuestion() const
{
    CString text;
    CInstrument* instrument = m_pApp ? m_pApp->FindInstrument(m_ModelId) : nullptr;
    if (instrument)
        text.Format("Error with the selection of the MIDI devices.\nDo you want to disable the %s %s in %s?",
                    instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString(), "VEXA");
    else
        text.Format("Error with the selection of the MIDI devices.\nDo you want to disable the instrument in %s?",
                    "VEXA");
    return text;
}
