/*
 * Shows the OUT and IN device of the sound module and lets the user change them. The class adds
 * only the layout, the routing of one button and the wording of a question; showing and choosing
 * the devices is done by ShowDevices and OnChangeDevices of CDialogSettingsDevices.
 */
#include "app/ui/dialogs/CDialogSettingsCantara.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/instruments/InstrumentTypes.h"
#include "app/ui/dialogs/SettingsDialogIds.h"
#include "platform/ui/CEdit.h"

CDialogSettingsCantara::CDialogSettingsCantara(const INSTRUMENT_SETTINGS* record, CDeviceListMIDI* devices,
                                               CSettingsDialogApplication* app, CWorkspaceSettings* settings,
                                               CWnd* parent)
    : CDialogSettingsDevices(IDD_SETTINGS_CANTARA, INSTRUMENT_SOUND_MODULE, record, devices, app, settings, parent)
{
}

void CDialogSettingsCantara::BuildDialog()
{
    SetWindowText("Settings Zorvan Cantara 2");
    auto* layout = new QVBoxLayout(this);
    auto* devices = AddControl<QGroupBox>(0, "MIDI Devices");
    auto* grid = new QGridLayout(devices);
    grid->addWidget(AddControl<QLabel>(0, "Out"), 0, 0);
    auto* out = AddControl<CEdit>(IDC_INSTRUMENT_OUT_DEVICE);
    // Both fields are read-only, so a device can be changed only through the button.
    out->setReadOnly(true);
    out->setMinimumWidth(320);
    grid->addWidget(out, 0, 1);
    grid->addWidget(AddControl<QLabel>(0, "In  "), 1, 0);
    auto* in = AddControl<CEdit>(IDC_INSTRUMENT_IN_DEVICE);
    in->setReadOnly(true);
    grid->addWidget(in, 1, 1);
    grid->addWidget(AddButton(IDC_INSTRUMENT_CHANGE_DEVICES, "Change Devices"), 0, 2, 2, 1);
    layout->addWidget(devices);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
}

void CDialogSettingsCantara::DoDataExchange(CDataExchange* dx)
{
    // This calls CDialog directly and passes over CDialogSettingsDevices, so an exchange added to
    // that class would not run here. ShowDevices follows in both directions, as the fields are
    // only written.
    CDialog::DoDataExchange(dx);
    ShowDevices();
}

BOOL CDialogSettingsCantara::OnCommand(UINT id)
{
    if (id == IDC_INSTRUMENT_CHANGE_DEVICES) {
        OnChangeDevices();
        return TRUE;
    }
    // OK, Cancel and other commands go on to the base class.
    return CDialogSettingsDevices::OnCommand(id);
}

CString CDialogSettingsCantara::DisableQuestion() const
{
    CString text;
    // The program name is put in through %s, apart from the sentence.
    text.Format("Error with the selection of the MIDI devices.\nDo you want to disable the Zorvan CANTARA in %s?", "VEXA");
    return text;
}
