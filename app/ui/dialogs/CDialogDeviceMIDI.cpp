/*
 * Lets the user pick the MIDI IN and OUT devices of an instrument or, for a controller, the
 * instrument it is to control. The constructor turns the given names into list indexes,
 * OnInitDialog fills the lists, and the Take methods carry each choice into the members. Device
 * choices also go into the caller's record at once, not only at OK, so OnCancel has to put the
 * saved names back. A device that the application reports as taken is undone on the spot. Lists
 * are refilled with their signals blocked, so filling never counts as a choice.
 */
#include "app/ui/dialogs/CDialogDeviceMIDI.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/instruments/CInstrument.h"
#include "app/midi/CDeviceListMIDI.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/ui/dialogs/CDeviceDialogApplication.h"
#include "app/ui/dialogs/DeviceDialogIds.h"
#include "app/ui/dialogs/DialogCombos.h"
#include "platform/base/MessageBox.h"

namespace {

// The list of a dialog without application: no device of either kind.
const CDeviceListMIDI& NoDevices()
{
    // Static, so that the pointer Devices() hands out stays valid after the call.
    static const CDeviceListMIDI empty;
    return empty;
}

} // namespace

CDialogDeviceMIDI::CDialogDeviceMIDI(int kind, std::int16_t instrumentId, const CString* outName,
                                     const CString* inName, std::int16_t target1, std::int16_t target2,
                                     INSTRUMENT_SETTINGS* record, const CWorkspaceSettings* settings,
                                     CDeviceDialogApplication* app, CWnd* parent)
    : CDialog(IDD_DEVICE_MIDI, parent),
      m_Target1(target1),
      m_Target2(target2),
      m_pApp(app),
      m_pSettings(settings ? settings : (app ? &app->GetSettings() : nullptr)),
      m_Kind(kind),
      m_pRecord(record),
      m_InstrumentId(instrumentId)
{
    if (m_pApp) {
        // Enumerating comes before the FindDevice calls below, because the indexes they give are
        // positions in the fresh list.
        m_pApp->GetMidiDevices().Enumerate(true);
        m_pInstrument = m_pApp->FindInstrument(instrumentId);
    }
    const CDeviceListMIDI* devices = Devices();
    // The names given are what Cancel puts back, whatever the lists hold now: an instrument
    // unplugged while the dialog is open keeps its stored device.
    m_SavedOutName = outName ? *outName : (record ? record->m_MidiOutDeviceName : CString());
    m_SavedInName = inName ? *inName : (record ? record->m_MidiInDeviceName : CString());
    // Without a name or without devices the index falls back to 0, the first entry.
    m_OutIndex = outName && devices->GetDeviceCount(CDeviceListMIDI::TYPE_OUT) > 0
                     ? devices->FindDevice(*outName, CDeviceListMIDI::TYPE_OUT)
                     : 0;
    m_InIndex = inName && devices->GetDeviceCount(CDeviceListMIDI::TYPE_IN) > 0
                    ? devices->FindDevice(*inName, CDeviceListMIDI::TYPE_IN)
                    : 0;
}

const CDeviceListMIDI* CDialogDeviceMIDI::Devices() const
{
    return m_pApp ? &m_pApp->GetMidiDevices() : &NoDevices();
}

int CDialogDeviceMIDI::GetSelectedInDevice(CString* name) const
{
    return Devices()->GetDeviceName(m_InIndex, CDeviceListMIDI::TYPE_IN, name);
}

// A controller has no OUT device of its own: the result is 2 without a place for the name, else 1
// with a placeholder text. Otherwise the result is that of GetDeviceName, where 0 means that a
// name was found.
int CDialogDeviceMIDI::GetSelectedOutDevice(CString* name, int /*which*/) const
{
    if (m_Kind == DEVICE_DIALOG_CONTROLLER) {
        if (!name)
            return 2;
        *name = "Not specified";
        return 1;
    }
    return Devices()->GetDeviceName(m_OutIndex, CDeviceListMIDI::TYPE_OUT, name);
}

void CDialogDeviceMIDI::BuildDialog()
{
    SetWindowText("MIDI Connection");
    auto* layout = new QVBoxLayout(this);
    auto band = [&](int frameId, const char* text, int comboId) {
        auto* frame = AddControl<QGroupBox>(frameId, text);
        auto* inside = new QVBoxLayout(frame);
        auto* combo = AddControl<CComboBox>(comboId);
        combo->setMinimumWidth(420);
        inside->addWidget(combo);
        layout->addWidget(frame);
    };
    band(IDC_DEVICE_FIRST_FRAME, "Select Device for MIDI OUT(Primary OUT, mandatory)", IDC_DEVICE_FIRST);
    band(IDC_DEVICE_SECOND_FRAME, "Select Device for MIDI OUT (Second Out, optional)", IDC_DEVICE_SECOND);
    layout->addWidget(AddControl<QLabel>(IDC_DEVICE_ONE_OUT_NOTE, "For this instrument only one MIDI OUT is supported"));
    band(IDC_DEVICE_IN_FRAME, "Select Device for MIDI IN", IDC_DEVICE_IN);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
    // The window follows its contents, so it closes up when OnInitDialog hides the note or the
    // second band.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CDialogDeviceMIDI::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_DEVICE_FIRST, m_First);
    DDX_Control(dx, IDC_DEVICE_SECOND, m_Second);
    DDX_Control(dx, IDC_DEVICE_IN, m_In);
}

BOOL CDialogDeviceMIDI::OnInitDialog()
{
    // The base call comes first, since the data exchange ties m_First, m_Second and m_In to the
    // combo boxes used below.
    const BOOL result = CDialog::OnInitDialog();
    // While this is set, the Take methods store the selection without asking whether the device is
    // free, so opening the dialog raises no conflict message about a choice already in force.
    m_Initialising = true;
    // In a sorted list the position need not match the device index, so choices are read from the
    // item data instead.
    for (CComboBox* box : {&m_First, &m_Second, &m_In})
        box->ModifyStyle(0, CBS_SORT);
    FillInList();
    TakeInChoice();
    FillList(0);
    TakeChoice(0);
    // The captions follow the instrument's own nature, whereas the contents of the lists follow
    // m_Kind.
    const bool controller = m_pInstrument && m_pInstrument->IsController();
    const char* model = m_pInstrument ? m_pInstrument->m_ModelName.GetString() : "";
    if (controller) {
        if (m_Kind == DEVICE_DIALOG_CONTROLLER) {
            FillList(1);
            TakeChoice(1);
        }
        if (QWidget* note = GetDlgItem(IDC_DEVICE_ONE_OUT_NOTE))
            note->hide();
        CString text;
        text.Format("Select Instrument to be controlled with %s", "VEXA");
        SetDlgItemText(IDC_DEVICE_FIRST_FRAME, text);
        text.Format("Select Instrument 2 to be controlled with %s", "VEXA");
        SetDlgItemText(IDC_DEVICE_SECOND_FRAME, text);
        text.Format("Select Device for MIDI IN (to receive MIDI data from %s)", model);
        SetDlgItemText(IDC_DEVICE_IN_FRAME, text);
    } else {
        m_Second.hide();
    }
    m_Initialising = false;
    CString title;
    if (controller)
        title.Format("Select MIDI Ports (Devices) for %s", model);
    else
        title.Format("Select MIDI Ports (Devices) for %s %s", m_pInstrument ? m_pInstrument->m_MakerName.GetString() : "",
                     model);
    SetWindowText(title);
    // One target instrument per controller.
    m_Second.hide();
    if (QWidget* frame = GetDlgItem(IDC_DEVICE_SECOND_FRAME))
        frame->hide();

    // Drops the connections of an earlier initialisation, which would otherwise make each change
    // run its handler twice.
    for (auto& connection : m_Changed)
        QObject::disconnect(connection);
    // Connected only after the lists are filled; until then the Take methods are called by hand.
    m_Changed[0] = QObject::connect(&m_First, &QComboBox::currentIndexChanged, this, [this](int) { TakeChoice(0); });
    m_Changed[1] = QObject::connect(&m_Second, &QComboBox::currentIndexChanged, this, [this](int) {
        // The second list is filled only for a controller; without this test a change in it would
        // overwrite m_OutIndex.
        if (m_Kind == DEVICE_DIALOG_CONTROLLER)
            TakeChoice(1);
    });
    m_Changed[2] = QObject::connect(&m_In, &QComboBox::currentIndexChanged, this, [this](int) { TakeInChoice(); });
    return result;
}

void CDialogDeviceMIDI::FillInList()
{
    // TakeInChoice calls this method after a refusal; an unblocked signal would lead straight back
    // into it.
    const QSignalBlocker quiet(&m_In);
    m_In.ResetContent();
    const CDeviceListMIDI* devices = Devices();
    const int count = devices->GetDeviceCount(CDeviceListMIDI::TYPE_IN);
    if (count <= 0) {
        AfxMessageBox("Cannot find any MIDI IN device!", MB_OK | MB_ICONEXCLAMATION);
        m_In.SetCurSel(-1);
        return;
    }
    for (int i = 0; i < count; ++i) {
        CString name;
        devices->GetDeviceName(i, CDeviceListMIDI::TYPE_IN, &name);
        ComboAddItem(&m_In, name, i);
    }
    ComboSelectItem(&m_In, m_InIndex);
}

CString CDialogDeviceMIDI::RecordName(bool input) const
{
    if (!m_pRecord)
        return CString();
    return input ? m_pRecord->m_MidiInDeviceName : m_pRecord->m_MidiOutDeviceName;
}

void CDialogDeviceMIDI::WriteRecordName(bool input, int index)
{
    if (!m_pRecord)
        return;
    CString name;
    // "Not specified" is no device: the record keeps its name.
    if (Devices()->GetDeviceName(index, input ? CDeviceListMIDI::TYPE_IN : CDeviceListMIDI::TYPE_OUT, &name) != 0)
        return;
    (input ? m_pRecord->m_MidiInDeviceName : m_pRecord->m_MidiOutDeviceName) = name;
}

// Stores the new IN device first and asks afterwards. If device 2 is picked while 0 was in force
// and the application refuses, m_InIndex returns to 0, the record gets its former name and the
// list is refilled to show device 0 again.
void CDialogDeviceMIDI::TakeInChoice()
{
    const int previous = m_InIndex;
    // Kept as a name, because the record may hold a device that is no longer listed and that the
    // previous index could not give back.
    const CString before = RecordName(true);
    m_InIndex = ComboSelectedItem(&m_In, -1);
    WriteRecordName(true, m_InIndex);
    if (m_Initialising || m_InIndex == previous || !m_pApp)
        return;
    CString name;
    Devices()->GetDeviceName(m_InIndex, CDeviceListMIDI::TYPE_IN, &name);
    if (m_pApp->CheckMidiInDeviceFree(m_InstrumentId, name))
        return;
    m_InIndex = previous;
    if (m_pRecord)
        m_pRecord->m_MidiInDeviceName = before;
    FillInList();
}

// Fills a list in one of two ways, and TakeChoice must decode the same way: a controller's list
// holds enabled instruments by type id plus an offset, otherwise the list holds OUT devices by
// index plus one.
void CDialogDeviceMIDI::FillList(int choice)
{
    CComboBox& box = List(choice);
    const QSignalBlocker quiet(&box);
    box.ResetContent();
    if (m_Kind == DEVICE_DIALOG_CONTROLLER) {
        const std::vector<CInstrument*> instruments =
            m_pApp ? m_pApp->GetInstrumentList() : std::vector<CInstrument*>();
        for (CInstrument* instrument : instruments) {
            if (!instrument || !instrument->IsEnabled(m_pSettings))
                continue;
            CString text;
            text.Format("%s %s", instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
            ComboAddItem(&box, text, instrument->m_TypeId + DEVICE_ITEM_INSTRUMENT_OFFSET);
        }
        ComboAddItem(&box, "-- no instrument assigned --", DEVICE_ITEM_NO_INSTRUMENT);
        ComboSelectItem(&box, (choice == 0 ? m_Target1 : m_Target2) + DEVICE_ITEM_INSTRUMENT_OFFSET);
        return;
    }
    const CDeviceListMIDI* devices = Devices();
    const int count = devices->GetDeviceCount(CDeviceListMIDI::TYPE_OUT);
    if (count <= 0) {
        AfxMessageBox("Cannot find any MIDI OUT equipment!", MB_OK | MB_ICONEXCLAMATION);
        box.SetCurSel(-1);
        return;
    }
    for (int i = 0; i < count; ++i) {
        CString name;
        devices->GetDeviceName(i, CDeviceListMIDI::TYPE_OUT, &name);
        // Device 0 is stored as 1 and device 3 as 4; TakeChoice subtracts the one again.
        ComboAddItem(&box, name, i + 1);
    }
    if (choice == 1)
        ComboAddItem(&box, "-- no device assigned --", DEVICE_ITEM_NO_DEVICE);
    ComboSelectItem(&box, m_OutIndex + 1);
}

// For a controller only the target changes and the record is left alone. For an instrument the OUT
// device is stored, then checked and taken back on refusal, as in TakeInChoice.
void CDialogDeviceMIDI::TakeChoice(int choice)
{
    CComboBox& box = List(choice);
    if (m_Kind == DEVICE_DIALOG_CONTROLLER) {
        const int target = ComboSelectedItem(&box, DEVICE_ITEM_NO_INSTRUMENT) - DEVICE_ITEM_INSTRUMENT_OFFSET;
        (choice == 0 ? m_Target1 : m_Target2) = static_cast<std::int16_t>(target);
        // Two unassigned targets may be equal, hence the test for a real id. On a clash the second
        // target gives way, whichever list was changed.
        if (m_Target2 == m_Target1 && m_Target2 >= 0) {
            AfxMessageBox("You have selected the same instrument for both controller outputs!\nThis is not possible!");
            m_Target2 = -1;
        }
        return;
    }
    const int previous = m_OutIndex;
    const CString before = RecordName(false);
    m_OutIndex = ComboSelectedItem(&box, DEVICE_ITEM_NO_DEVICE) - 1;
    // With no device chosen the record keeps its former name and nothing is checked.
    if (m_OutIndex < 0)
        return;
    WriteRecordName(false, m_OutIndex);
    if (m_Initialising || m_OutIndex == previous || !m_pApp)
        return;
    CString name;
    Devices()->GetDeviceName(m_OutIndex, CDeviceListMIDI::TYPE_OUT, &name);
    if (m_pApp->CheckMidiOutDeviceFree(m_InstrumentId, name))
        return;
    m_OutIndex = previous;
    if (m_pRecord)
        m_pRecord->m_MidiOutDeviceName = before;
    // Shows the restored device again; the refill is silent, so it does not start another check.
    FillList(choice);
}

// Only the record's names are put back. The indexes and targets keep the last choice, so they mean
// something to the caller only after OK.
void CDialogDeviceMIDI::OnCancel()
{
    if (m_pRecord) {
        m_pRecord->m_MidiOutDeviceName = m_SavedOutName;
        m_pRecord->m_MidiInDeviceName = m_SavedInName;
    }
    CDialog::OnCancel();
}
