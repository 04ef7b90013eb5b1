/*
 * Sends a single note or control change to a chosen instrument so that the MIDI connection can be
 * heard. DoDataExchange fills the boxes from the public members, and from then on a change in a
 * box goes through TakeSelections back into those members, which OnSend reads to build its
 * message. The flag m_Filling keeps the program's own changes to the boxes from being taken as
 * choices. The flag m_Sending covers the second between note on and note off.
 */
#include "app/ui/dialogs/CDialogTestMIDI.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/shared/CWorkspaceSettings.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/ui/dialogs/DialogCombos.h"
#include "app/ui/dialogs/MidiDialogIds.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/UiWait.h"
#include "suite/MidiNames.h"

namespace {

// Status bytes for channel 0. OnSend adds the zero-based channel to them, so a note on MIDI
// channel 10 goes out as 144 + 9 = 153.
constexpr int kNoteOn = 144;
constexpr int kControl = 176;
// The ids offered in the instrument box, in this order, as far as each is found and enabled.
constexpr int kInstrumentIds[4] = {0, 1, 2, 3};
constexpr DWORD kNoteMs = 1000;

} // namespace

BEGIN_MESSAGE_MAP(CDialogTestMIDI, CDialog)
    ON_BN_CLICKED(IDC_TEST_SEND, OnSend)
END_MESSAGE_MAP()

CDialogTestMIDI::CDialogTestMIDI(CInstrumentApplication* app, int, CWnd* parent)
    : CDialog(IDD_TEST_MIDI, parent), m_pApp(app ? app : GetInstrumentApplication())
{
}

// The five box pointers set here are used by the other methods without a null check, so this has
// to run before the first data exchange.
void CDialogTestMIDI::BuildDialog()
{
    SetWindowText("MIDI Connection");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_pInstruments = AddControl<CComboBox>(IDC_TEST_INSTRUMENT);
    form->addRow(QStringLiteral("Instrument:"), m_pInstruments);
    auto* out = AddControl<CEdit>(IDC_TEST_OUT_DEVICE);
    auto* in = AddControl<CEdit>(IDC_TEST_IN_DEVICE);
    out->setReadOnly(true);
    in->setReadOnly(true);
    form->addRow(QStringLiteral("Out:"), out);
    form->addRow(QStringLiteral("In:"), in);
    m_pChannels = AddControl<CComboBox>(IDC_TEST_CHANNEL);
    m_pTypes = AddControl<CComboBox>(IDC_TEST_TYPE);
    m_pNumbers = AddControl<CComboBox>(IDC_TEST_NUMBER);
    m_pValues = AddControl<CComboBox>(IDC_TEST_VALUE);
    form->addRow(QStringLiteral("MIDI Channel:"), m_pChannels);
    form->addRow(QStringLiteral("Event Type:"), m_pTypes);
    form->addRow(QStringLiteral("Note / Controller:"), m_pNumbers);
    form->addRow(QStringLiteral("Velocity / Value:"), m_pValues);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddButton(IDC_TEST_SEND, "Send MIDI Event"));
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    layout->addLayout(buttons);
    // One handler serves the five boxes: whichever changes, TakeSelections reads them all again. A
    // change made while the code fills a box is ignored.
    for (CComboBox* box : {m_pInstruments, m_pChannels, m_pTypes, m_pNumbers, m_pValues})
        QObject::connect(box, &QComboBox::currentIndexChanged, this, [this](int) {
            if (!m_Filling)
                TakeSelections();
        });
}

// The previous state of m_Filling is saved and put back at the end, because refilling the number
// and value boxes below fires their change signals and would otherwise enter this method again.
void CDialogTestMIDI::TakeSelections()
{
    const bool filling = m_Filling;
    m_Filling = true;
    // An empty selection gives INSTRUMENT_NONE here, while the other boxes keep the value held so
    // far.
    m_InstrumentId = ComboSelectedItem(m_pInstruments, INSTRUMENT_NONE);
    ShowDevices();
    m_Channel = ComboSelectedItem(m_pChannels, m_Channel);
    const int status = ComboSelectedItem(m_pTypes, m_Status);
    // After a change of type the two boxes still list the old type's entries. They are refilled
    // before they are read; otherwise a switch from note to control would store note 60 as
    // controller 60.
    if (status != m_Status) {
        m_Status = status;
        FillNumbers();
        FillValues();
    }
    const int number = ComboSelectedItem(m_pNumbers, -1);
    const int value = ComboSelectedItem(m_pValues, -1);
    // Notes and controllers keep separate members, so switching the type back brings up the
    // earlier pair, such as note 60 with velocity 45. The value -1 means that nothing is selected
    // and leaves the member as it is.
    if (m_Status == kNoteOn) {
        m_Note = number >= 0 ? number : m_Note;
        m_Velocity = value >= 0 ? value : m_Velocity;
    } else {
        m_Controller = number >= 0 ? number : m_Controller;
        m_ControllerValue = value >= 0 ? value : m_ControllerValue;
    }
    m_Filling = filling;
}

// Without an application, settings or a record for the chosen id, both fields read "Unknown
// device".
void CDialogTestMIDI::ShowDevices()
{
    CWorkspaceSettings* settings = m_pApp ? m_pApp->GetWorkspaceSettings() : nullptr;
    INSTRUMENT_SETTINGS* record = settings ? settings->GetInstrumentSettings(m_InstrumentId) : nullptr;
    SetDlgItemText(IDC_TEST_OUT_DEVICE, record ? record->m_MidiOutDeviceName.GetString() : "Unknown device");
    SetDlgItemText(IDC_TEST_IN_DEVICE, record ? record->m_MidiInDeviceName.GetString() : "Unknown device");
}

void CDialogTestMIDI::FillNumbers()
{
    m_pNumbers->ResetContent();
    if (m_Status == kNoteOn) {
        // One note per octave: 12, 24 and so on up to 84, seven entries that include the default
        // 60.
        for (int note = 12; note <= 84; note += 12) {
            char name[16] = {};
            const auto byte = static_cast<unsigned char>(note);
            NoteGetName(&byte, name);
            CString text;
            text.Format(" %s   (%03d)", name, note);
            ComboAddItem(m_pNumbers, text, note);
        }
    } else {
        for (int controller = 0; controller <= 126; ++controller) {
            char name[64] = {};
            const auto byte = static_cast<unsigned char>(controller);
            ControllerGetName(&byte, name);
            CString text;
            text.Format(" %03d   (%s)", controller, name);
            ComboAddItem(m_pNumbers, text, controller);
        }
    }
    ComboSelectItem(m_pNumbers, m_Status == kNoteOn ? m_Note : m_Controller);
}

void CDialogTestMIDI::FillValues()
{
    m_pValues->ResetContent();
    // Steps of 5 from 0 to 125 give 26 entries. The defaults 45 and 100 are both on this grid; a
    // default between two steps would have no entry of its own.
    for (int value = 0; value <= 125; value += 5) {
        CString text;
        text.Format("  %03d", value);
        ComboAddItem(m_pValues, text, value);
    }
    ComboSelectItem(m_pValues, m_Status == kNoteOn ? m_Velocity : m_ControllerValue);
}

void CDialogTestMIDI::DoDataExchange(CDataExchange* dx)
{
    // Saving only reads the boxes again. Loading, below, fills them in an order that matters: the
    // type has to be settled before FillNumbers and FillValues, which choose their entries by
    // m_Status.
    if (dx->m_bSaveAndValidate) {
        TakeSelections();
        return;
    }
    // Clearing and filling the boxes changes their current index. With the flag set, no
    // half-filled box overwrites a member that is still needed to select its entry.
    m_Filling = true;
    // The instruments enabled in the settings.
    m_pInstruments->ResetContent();
    CWorkspaceSettings* settings = m_pApp ? m_pApp->GetWorkspaceSettings() : nullptr;
    for (int id : kInstrumentIds) {
        CInstrument* instrument = m_pApp ? m_pApp->FindInstrument(id) : nullptr;
        if (!instrument || !settings || !settings->IsInstrumentEnabled(id))
            continue;
        CString text;
        text.Format("%s %s", instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
        ComboAddItem(m_pInstruments, text, id);
    }
    if (m_pInstruments->GetCount() == 0 && m_pApp)
        m_pApp->ShowMessageBox("No instrument enabled in the \"Global Settings\".\nCannot test MIDI connection!",
                               MB_OK | MB_ICONEXCLAMATION);
    ComboSelectItem(m_pInstruments, m_InstrumentId);
    // With nothing enabled no instrument is chosen: a send says it is not available.
    m_InstrumentId = ComboSelectedItem(m_pInstruments, INSTRUMENT_NONE);
    ShowDevices();
    m_pChannels->ResetContent();
    for (int channel = 0; channel < 16; ++channel) {
        CString text;
        text.Format("  %02d", channel + 1);
        ComboAddItem(m_pChannels, text, channel);
    }
    ComboSelectItem(m_pChannels, m_Channel);
    // Reads back what was really selected, with channel 0 as the fallback, so member and box
    // agree.
    m_Channel = ComboSelectedItem(m_pChannels, 0);
    m_pTypes->ResetContent();
    ComboAddItem(m_pTypes, " NOTE", kNoteOn);
    ComboAddItem(m_pTypes, " CONTROL", kControl);
    ComboSelectItem(m_pTypes, m_Status);
    m_Status = ComboSelectedItem(m_pTypes, kNoteOn);
    FillNumbers();
    FillValues();
    m_Filling = false;
    // A last pass with the boxes complete brings the members in line with what they show.
    TakeSelections();
}

// The dialog refuses to be cancelled while a note sounds, as OnSend still has to send the note off
// from this object after its wait.
void CDialogTestMIDI::OnCancel()
{
    if (!m_Sending)
        CDialog::OnCancel();
}

void CDialogTestMIDI::OnSend()
{
    if (m_Sending)
        return;
    // Looked up anew for each send. Without an application the pointer stays null and the method
    // returns without a message.
    CInstrument* instrument = m_pApp && m_InstrumentId != INSTRUMENT_NONE ? m_pApp->FindInstrument(m_InstrumentId) : nullptr;
    if (!instrument) {
        if (m_pApp)
            m_pApp->ShowMessageBox("Selected instrument not available!\nCannot test MIDI connection!", MB_OK);
        return;
    }
    MIDI_MESSAGE message;
    message.Length = 3;
    // The status byte carries the event type in its upper four bits and the channel, 0 to 15, in
    // the lower four.
    message.Data[0] = static_cast<BYTE>((m_Status + m_Channel) & 0xFF);
    if (m_Status == kNoteOn) {
        message.Data[1] = static_cast<BYTE>(m_Note);
        message.Data[2] = static_cast<BYTE>(m_Velocity);
    } else if (m_Status == kControl) {
        message.Data[1] = static_cast<BYTE>(m_Controller);
        message.Data[2] = static_cast<BYTE>(m_ControllerValue);
    } else {
        if (m_pApp)
            m_pApp->ShowMessageBox("Type of MIDI Event (Status Byte) not supported", MB_OK | MB_ICONERROR);
        return;
    }
    instrument->SendMessage(&message, 0, -1, -1, 0);
    // A control change is complete with one message; only a note needs a second one to end it.
    if (m_Status != kNoteOn)
        return;
    // The note sounds a second; the buttons rest meanwhile.
    m_Sending = true;
    setEnabled(false);
    UiWait(kNoteMs);
    // The same message is sent again with only its status changed to note off. Data[1] still holds
    // the note, which has to match the one started; on channel 10 the status is 128 + 9 = 137.
    message.Data[0] = static_cast<BYTE>(0x80 + m_Channel);
    instrument->SendMessage(&message, 0, -1, -1, 0);
    setEnabled(true);
    m_Sending = false;
}
