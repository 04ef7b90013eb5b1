/*
 * Edits the settings for recording a track in one TRACK_RECORD_VALUES copy, which the controls
 * change while the dialog is open. BuildDialog creates and connects the controls, so a ticked box
 * or a picked entry is stored at once and not first at OK. The filling half of DoDataExchange then
 * loads the combo boxes from the choice lists and takes back the value that each fill returns.
 * UpdateComments hands the current values to the caller's function and shows the two lines it
 * gives.
 */
#include "app/ui/dialogs/CDialogTrackRecord.h"

#include <utility>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/dialogs/EditorDialogIds.h"
#include "app/ui/dialogs/TrackChoiceCombo.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/CComboBox.h"

// The dialog works on its own copy of the values, so the caller's record stays as it was. m_Values
// changes while the user edits and therefore holds those edits after Cancel too; the caller has to
// look at the dialog's result before using it.
CDialogTrackRecord::CDialogTrackRecord(const TRACK_RECORD_VALUES& values, std::vector<TRACK_CHOICE> devices,
                                       std::vector<TRACK_CHOICE> instruments, CommentLines comments, CWnd* parent)
    : CDialog(IDD_TRACK_RECORD, parent), m_Values(values), m_Devices(std::move(devices)),
      m_Instruments(std::move(instruments)), m_Comments(std::move(comments))
{
}

// The combo boxes are connected while they are still empty; DoDataExchange puts in the entries.
void CDialogTrackRecord::BuildDialog()
{
    SetWindowText("Track Record");
    auto* layout = new QVBoxLayout(this);
    auto* deviceGroup = AddControl<QGroupBox>(0, "Input Device for Recording");
    auto* deviceLayout = new QVBoxLayout(deviceGroup);
    CComboBox* devices = AddControl<CComboBox>(IDC_RECORD_DEVICE);
    devices->setMinimumWidth(360);
    deviceLayout->addWidget(devices);
    deviceLayout->addWidget(AddControl<QLabel>(IDC_RECORD_COMMENT1, ""));
    deviceLayout->addWidget(AddControl<QLabel>(IDC_RECORD_COMMENT2, ""));
    layout->addWidget(deviceGroup);

    auto* metronome = new QGridLayout;
    auto* on = AddControl<QCheckBox>(IDC_RECORD_METRONOME, "Metronome");
    auto* countIn = AddControl<QCheckBox>(IDC_RECORD_COUNT_IN, "Pre-Counter 1 Bar");
    metronome->addWidget(on, 0, 0);
    metronome->addWidget(countIn, 0, 1);
    connect(on, &QCheckBox::toggled, this, [this](bool value) { m_Values.Settings.MetronomeOn = value ? 1 : 0; });
    connect(countIn, &QCheckBox::toggled, this, [this](bool value) { m_Values.Settings.CountInBars = value ? 1 : 0; });
    struct Combo {
        int id;
        const char* label;
    };
    const Combo combos[4] = {{IDC_RECORD_RESOLUTION, "Resolution"},
                             {IDC_RECORD_CLICK_INSTRUMENT, "Instrument"},
                             {IDC_RECORD_CLICK_CHANNEL, "MIDI Channel"},
                             {IDC_RECORD_CLICK_NOTE, "Note"}};
    // Column i holds one setting, its label in row 1 and its box in row 2: Resolution in column 0,
    // Note in column 3.
    for (int i = 0; i < 4; ++i) {
        metronome->addWidget(AddControl<QLabel>(0, combos[i].label), 1, i);
        metronome->addWidget(AddControl<CComboBox>(combos[i].id), 2, i);
    }
    layout->addLayout(metronome);
    // Looks the box up by id, so the control must have been added before. The inner handler keeps
    // combo and apply by value because store itself is gone when BuildDialog returns.
    auto store = [this](int id, auto apply) {
        CComboBox* combo = GetDlgItemAs<CComboBox>(id);
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, apply](int index) {
            // A box that is emptied or has no selection reports -1, which has no item data to
            // store.
            if (index < 0)
                return;
            apply(static_cast<int>(combo->GetItemData(index)));
            // Comes after apply, because the comment lines are worked out from m_Values.
            UpdateComments();
        });
    };
    store(IDC_RECORD_DEVICE, [this](int value) { m_Values.DeviceIndex = value; });
    store(IDC_RECORD_RESOLUTION, [this](int value) { m_Values.Settings.ClickResolution = value; });
    store(IDC_RECORD_CLICK_INSTRUMENT,
          [this](int value) { m_Values.Settings.ClickInstrumentId = static_cast<std::int16_t>(value); });
    store(IDC_RECORD_CLICK_CHANNEL, [this](int value) { m_Values.Settings.ClickChannel = static_cast<BYTE>(value); });
    store(IDC_RECORD_CLICK_NOTE, [this](int value) { m_Values.Settings.ClickNote = static_cast<BYTE>(value); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
}

void CDialogTrackRecord::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    int metronome = m_Values.Settings.MetronomeOn;
    // The box knows only on and off, so any positive number of bars becomes 1: a record that came
    // with 2 bars holds 1 after the first exchange.
    int countIn = m_Values.Settings.CountInBars > 0 ? 1 : 0;
    DDX_Check(dx, IDC_RECORD_METRONOME, metronome);
    DDX_Check(dx, IDC_RECORD_COUNT_IN, countIn);
    m_Values.Settings.MetronomeOn = static_cast<BYTE>(metronome);
    m_Values.Settings.CountInBars = countIn;
    // Nothing is left to take for the combo boxes, as their handlers have already stored each
    // choice.
    if (dx->m_bSaveAndValidate)
        return;
    // The message does not end the dialog; it still opens, with an empty device list.
    if (m_Devices.empty())
        AfxMessageBox("Cannot find any MIDI IN device!", MB_OK | MB_ICONEXCLAMATION);
    // The fill's return value is assigned last, so it replaces whatever the index handlers stored
    // while the entries were going in. The same holds for the four boxes below.
    m_Values.DeviceIndex =
        FillTrackChoiceCombo(GetDlgItemAs<CComboBox>(IDC_RECORD_DEVICE), m_Devices, m_Values.DeviceIndex);
    UpdateComments();
    m_Values.Settings.ClickResolution = FillTrackChoiceCombo(GetDlgItemAs<CComboBox>(IDC_RECORD_RESOLUTION),
                                                             TrackRecordResolutionChoices(),
                                                             m_Values.Settings.ClickResolution);
    m_Values.Settings.ClickNote = static_cast<BYTE>(FillTrackChoiceCombo(
        GetDlgItemAs<CComboBox>(IDC_RECORD_CLICK_NOTE), TrackRecordNoteChoices(), m_Values.Settings.ClickNote));
    m_Values.Settings.ClickChannel = static_cast<BYTE>(FillTrackChoiceCombo(
        GetDlgItemAs<CComboBox>(IDC_RECORD_CLICK_CHANNEL), TrackRecordChannelChoices(), m_Values.Settings.ClickChannel));
    m_Values.Settings.ClickInstrumentId = static_cast<std::int16_t>(
        FillTrackChoiceCombo(GetDlgItemAs<CComboBox>(IDC_RECORD_CLICK_INSTRUMENT), m_Instruments,
                             m_Values.Settings.ClickInstrumentId));
}

void CDialogTrackRecord::UpdateComments()
{
    CString first;
    CString second;
    // Calling an empty std::function throws, so without one both lines are shown blank.
    if (m_Comments)
        m_Comments(m_Values, &first, &second);
    SetDlgItemText(IDC_RECORD_COMMENT1, first);
    SetDlgItemText(IDC_RECORD_COMMENT2, second);
}
