/*
 * Sends MIDI messages built from six slots, each with a choice and a value from 0 to 127. In mode
 * 0 a slot stands for a controller; in mode 1 the choices come from loaded message files. A change
 * goes into m_Settings, RefreshSlots shows it, and ShowOrSendMessages plans messages from it for
 * the preview or for Send. Files are read by m_Reader and handed to OnFileRead on the
 * user-interface thread. m_Filling silences the handlers while controls are filled; m_Reading and
 * m_Sending hold off the actions that would interfere.
 */
#include "app/ui/dialogs/CDialogMessageSenderMIDI.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QVBoxLayout>

#include "app/shared/CWorkspaceSettings.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/MessageFile.h"
#include "app/ui/dialogs/CSenderChoiceModel.h"
#include "app/ui/dialogs/DialogCombos.h"
#include "app/ui/dialogs/MidiDialogIds.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/CListBox.h"
#include "platform/ui/CSliderCtrl.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/UiWait.h"
#include "suite/MidiNames.h"

namespace {

constexpr int kInstrumentIds[4] = {0, 1, 2, 3};
// Waited after each message and also after a break, on top of the break's own time.
constexpr DWORD kAfterMessageMs = 2;
// A file of this size or more is read with the progress window.
constexpr size_t kProgressFileSize = 1 << 20;
constexpr int kPercent = 100;
// Pixels the dropped list of a choice box is wide at least.
constexpr int kChoiceListWidth = 280;

// A complaint beyond the first goes to the log, on one line.
void LogComplaint(const CString& text)
{
    CString line = text;
    line.Replace("\n", " ");
    LogWrite(LogCategory::Files, "%s", line.GetString());
}

// The controllers whose table value a sent control change sets: not the bank select, which takes
// effect with a program change only, nor the channel mode messages.
bool PartHoldsController(int number)
{
    // Controllers 0 and 32 are the two halves of the bank select, and 120 to 127 are the channel
    // mode messages. So 7 and 64 pass, while 0, 32 and 123 do not.
    constexpr int kBankMsb = 0;
    constexpr int kBankLsb = 32;
    constexpr int kFirstChannelMode = 120;
    return number != kBankMsb && number != kBankLsb && number < kFirstChannelMode;
}

// A control change sent to an instrument is what its parts on that channel hold now: the table
// they play takes it, as a turn on their page does.
void TakeSentController(CInstrument* instrument, const BYTE* bytes, int length)
{
    // Takes a lone three-byte control change. For B2 07 64 the status is B, the channel 2 counted
    // from 0, the controller 7 and the value 100.
    if (!instrument || length != 3 || (bytes[0] & 0xF0) != 0xB0 || !PartHoldsController(bytes[1]))
        return;
    const int channel = bytes[0] & 0x0F;
    for (int p = 0; p < instrument->m_PartCount; ++p) {
        CInstrumentPart* part = instrument->m_Parts ? instrument->m_Parts[p] : nullptr;
        // A part the operation mode leaves unused receives on no channel.
        if (!part || !part->GetPartLut() || CInstrumentPart::RxChannelEntry(part->GetKind()) < 0 ||
            part->GetRxChannel() != channel)
            continue;
        int played = -1;
        {
            // The played sub-part is copied under the table's lock, and the inner block releases
            // the lock before SetControllerValue is called.
            CPartLutLock lock(part->GetPartLut());
            played = part->GetPartLut()->ActiveSubPart;
        }
        part->SetControllerValue(bytes[1], played, bytes[2], true);
    }
}

} // namespace

// A file read on the worker: what it gave, for the dialog to take on the user-interface thread.
struct CDialogMessageSenderMIDI::FILE_READ {
    // Shared by the callbacks, the job and the posted call, so it lives until the last of them is
    // done. The job writes it and OnFileRead looks at it after the job has ended, which is why it
    // needs no lock.
    CString path;
    CMessageFileStore messages;
    MESSAGE_FILE_RESULT result;
    CString firstProblem;  // the box's text; every further one went to the log
    bool progress = false;  // the progress window shows
    int percent = 0;
};

CDialogMessageSenderMIDI::CDialogMessageSenderMIDI(CInstrumentApplication* app)
    : CDialog(IDD_MESSAGE_SENDER), m_pApp(app ? app : GetInstrumentApplication())
{
    // A target of the dialog's own, so that there is something to plan and send for while no
    // instrument is enabled. The destructor gives it back.
    m_pOwnInstrument = CInstrument::CreateGM();
    if (m_pOwnInstrument)
        m_pOwnInstrument->InitGeneralMidi(INSTRUMENT_GM);
    m_pTarget = m_pOwnInstrument;
    // The model keeps pointers to the messages and the selection flags and so works on the
    // dialog's current data; Refresh tells it after these have changed.
    m_pChoiceModel = std::make_unique<CSenderChoiceModel>(&m_Messages, &m_FileSelected, nullptr);
}

CDialogMessageSenderMIDI::~CDialogMessageSenderMIDI()
{
    // A read still running ends at its next step; what it read is dropped.
    m_Reader.Stop();
    CInstrument::DestroyGM(m_pOwnInstrument);
}

BOOL CDialogMessageSenderMIDI::CreateModeless(int mode, CWnd* owner)
{
    // FALSE means either that the window already exists or that it could not be created.
    if (GetSafeHwnd())
        return FALSE;
    m_Settings.mode = mode == 1 ? 1 : 0;
    // The channel box starts on its first entry: the file's channel, or channel 1 without files.
    if (m_OpenFileOnCreate)
        m_Settings.channelMode = m_Settings.mode == 1 ? SENDER_CHANNEL_FROM_FILE : SENDER_CHANNEL_FIXED;
    // A failed Create leaves m_OpenFileOnCreate set, so the next attempt still asks for a file.
    if (!Create(IDD_MESSAGE_SENDER, owner))
        return FALSE;
    if (m_Settings.mode == 1 && m_OpenFileOnCreate) {
        m_OpenFileOnCreate = false;
        // Once the window shows.
        QTimer::singleShot(0, this, [this] {
            if (GetSafeHwnd())
                ReadMessageFile();
        });
    }
    // Creating the window in mode 0 uses the flag up as well.
    m_OpenFileOnCreate = false;
    return TRUE;
}

void CDialogMessageSenderMIDI::BuildDialog()
{
    const bool files = m_Settings.mode == 1;
    SetWindowText(files ? "MIDI Controllers" : "Controllers for MIDI CC Messages");
    auto* layout = new QHBoxLayout(this);

    // The six sliders side by side, each under its slot's number, and below them the six choice
    // boxes, one to a row after the number of their slot: as wide as their longest entry.
    auto* slots = new QGridLayout;
    // Each slot takes two grid columns, slot 2 for example columns 4 and 5: the scale's labels
    // stand in the first and the slider in the second, while number, value and buttons span both.
    for (int s = 0; s < SENDER_SLOTS; ++s) {
        CString number;
        number.Format("%d", s + 1);
        slots->addWidget(AddControl<QLabel>(IDC_SENDER_NUMBER + s, number), 0, 2 * s, 1, 2, Qt::AlignHCenter);
        auto* value = AddControl<CEdit>(IDC_SENDER_VALUE[s]);
        value->setReadOnly(true);
        value->setAlignment(Qt::AlignCenter);
        value->setMaximumWidth(60);
        slots->addWidget(value, 1, 2 * s, 1, 2, Qt::AlignHCenter);
        slots->addWidget(AddButton(IDC_SENDER_PLUS + s, "+"), 2, 2 * s, 1, 2, Qt::AlignHCenter);
        auto* slider = AddControl<CSliderCtrl>(IDC_SENDER_SLIDER[s]);
        slider->SetRange(0, 127);
        slider->SetTicFreq(16);
        slider->setMinimumHeight(220);
        // The slider counts from the top, the value from the bottom, hence the 127 - position:
        // position 0 is 7F and position 27 is 100. RefreshSlots turns it round again when it sets
        // the slider.
        slider->OnPositionChanged = [this, s](int position) { OnSlotValue(s, 127 - position); };
        m_pSliders[s] = slider;
        auto* labels = new QVBoxLayout;
        // Three label ids per slot, so slot 2 uses offsets 6 to 8; RefreshSlots counts the same
        // way.
        labels->addWidget(AddControl<QLabel>(IDC_SENDER_LABEL + 3 * s, "7F"));
        labels->addStretch(1);
        labels->addWidget(AddControl<QLabel>(IDC_SENDER_LABEL + 3 * s + 1, "40"));
        labels->addStretch(1);
        labels->addWidget(AddControl<QLabel>(IDC_SENDER_LABEL + 3 * s + 2, "00"));
        slots->addLayout(labels, 3, 2 * s);
        slots->addWidget(slider, 3, 2 * s + 1);
        slots->addWidget(AddButton(IDC_SENDER_MINUS + s, "-"), 4, 2 * s, 1, 2, Qt::AlignHCenter);
    }
    // The sliders stay together at the left.
    slots->setColumnStretch(2 * SENDER_SLOTS, 1);
    auto* choices = new QGridLayout;
    for (int s = 0; s < SENDER_SLOTS; ++s) {
        CString number;
        number.Format("%d", s + 1);
        // These numbers use the ids after those above the sliders. RefreshSlots leaves them alone,
        // so the number stays beside its choice box when the slider is hidden.
        choices->addWidget(AddControl<QLabel>(IDC_SENDER_NUMBER + SENDER_SLOTS + s, number), s, 0);
        auto* choice = AddControl<CComboBox>(IDC_SENDER_CHOICE[s]);
        if (files) {
            // The six boxes share the entries of the loaded messages, made as they are drawn; the
            // boxes are made as wide as the widest of them when files come (FitChoiceWidths), not
            // by measuring every entry at each layout.
            choice->setModel(m_pChoiceModel.get());
            choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            // A list that drops below the box, a few entries high: the popup over the box would
            // measure every entry each time it opens.
            choice->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
            if (auto* list = qobject_cast<QListView*>(choice->view())) {
                list->setUniformItemSizes(true);
                list->setLayoutMode(QListView::Batched);
                list->setMinimumWidth(kChoiceListWidth);
            }
        }
        m_pChoices[s] = choice;
        choices->addWidget(choice, s, 1);
        // This signal also comes when code changes the selection, so every fill has to set
        // m_Filling or the slot's choice would be overwritten halfway.
        QObject::connect(choice, &QComboBox::currentIndexChanged, this, [this, s](int) {
            if (!m_Filling)
                OnChoiceChanged(s);
        });
    }
    choices->setColumnStretch(1, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(slots);
    left->addLayout(choices);
    left->addStretch(1);
    layout->addLayout(left);

    // Channel, instrument, files and preview.
    auto* side = new QVBoxLayout;
    auto* targets = new QGridLayout;
    m_pChannels = AddControl<CComboBox>(IDC_SENDER_CHANNEL);
    m_pInstruments = AddControl<CComboBox>(IDC_SENDER_INSTRUMENT);
    targets->addWidget(AddControl<QLabel>(0, "MIDI Channel:"), 0, 0);
    targets->addWidget(m_pChannels, 0, 1);
    targets->addWidget(AddControl<QLabel>(0, "Instrument:"), 1, 0);
    targets->addWidget(m_pInstruments, 1, 1);
    side->addLayout(targets);
    QObject::connect(m_pChannels, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_Filling)
            OnChannelChanged();
    });
    QObject::connect(m_pInstruments, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_Filling)
            OnInstrumentChanged();
    });

    auto* group = AddControl<QGroupBox>(IDC_SENDER_GROUP, files ? "MIDI Message Files" : "Information related to CC messages");
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(AddControl<QLabel>(IDC_SENDER_FILES_CAPTION, files ? "Loaded Files" : "List with all Controllers"));
    m_pFiles = AddControl<CListBox>(IDC_SENDER_FILES);
    // In mode 1 the selection decides which files take part; in mode 0 the list is for reading.
    m_pFiles->setSelectionMode(files ? QAbstractItemView::MultiSelection : QAbstractItemView::NoSelection);
    m_pFiles->setMinimumSize(300, 120);
    // The controllers' names in one column after their numbers.
    m_pFiles->SetTabStopsFor(0, {{QStringLiteral("Controller 127")}, {}});
    groupLayout->addWidget(m_pFiles);
    QObject::connect(m_pFiles, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_Filling)
            OnFilesSelected();
    });
    auto* fileButtons = new QHBoxLayout;
    auto* add = AddButton(IDC_SENDER_ADD_FILE, "Add File ...");
    auto* clear = AddButton(IDC_SENDER_CLEAR, "Clear List");
    add->setVisible(files);
    clear->setVisible(files);
    fileButtons->addWidget(add);
    fileButtons->addWidget(clear);
    fileButtons->addStretch(1);
    groupLayout->addLayout(fileButtons);
    side->addWidget(group);

    side->addWidget(AddControl<QLabel>(IDC_SENDER_PREVIEW_CAPTION, " "));
    m_pPreview = AddControl<CColumnList>(IDC_SENDER_PREVIEW);
    m_pPreview->SetColumns({{"Byte", 160}, {"Hex", 50}, {"Dec", 50}});
    // The list is given the address of m_PreviewRows, so a change of the rows is followed by a
    // Reset of the list.
    m_pPreview->SetRows(&m_PreviewRows);
    m_pPreview->setMinimumSize(300, 150);
    side->addWidget(m_pPreview, 1);
    side->addWidget(AddControl<QCheckBox>(IDC_SENDER_IMMEDIATELY, "Send immediately after variable value is modified"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddButton(IDC_SENDER_SEND, "Send Messages Now"));
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDCANCEL, "Close"));
    side->addLayout(buttons);
    layout->addLayout(side);
}

BOOL CDialogMessageSenderMIDI::OnInitDialog()
{
    CDialog::OnInitDialog();
    CheckDlgButton(IDC_SENDER_IMMEDIATELY, m_SendImmediately ? BST_CHECKED : BST_UNCHECKED);
    // Nothing is planned yet; ShowOrSendMessages enables the button when a plan holds messages.
    if (QWidget* send = GetDlgItem(IDC_SENDER_SEND))
        send->setEnabled(false);
    // The order matters: FillChoiceBoxes may set a slot back to "Disabled", and RefreshSlots then
    // decides from the choices which sliders show.
    FillChannels();
    FillInstruments();
    FillFileList();
    FillChoiceBoxes();
    RefreshSlots();
    // A slot selected in an earlier window makes FillChannels plan a preview; this empties it
    // again.
    ShowOrSendMessages(0);
    EnableFileButtons();
    return TRUE;
}

void CDialogMessageSenderMIDI::FillChannels()
{
    m_Filling = true;
    m_pChannels->ResetContent();
    // The item data stands for the channel: -1 is the file's own, 0 to 15 are channels 1 to 16,
    // and 16 is all of them. OnChannelChanged reads it back by the same rule.
    if (m_Settings.mode == 1)
        ComboAddItem(m_pChannels, "Channel from file", -1);
    for (int c = 0; c < 16; ++c) {
        CString text;
        text.Format("Channel %d", c + 1);
        ComboAddItem(m_pChannels, text, c);
    }
    ComboAddItem(m_pChannels, "All Channels", 16);
    const int current = m_Settings.channelMode == SENDER_CHANNEL_FROM_FILE ? -1
                        : m_Settings.channelMode == SENDER_CHANNEL_ALL ? 16
                                                                       : m_Settings.channel;
    ComboSelectItem(m_pChannels, current);
    m_Filling = false;
    // The selection above was made with the handler silenced, so it is called once by hand to
    // bring m_Settings in line with the box.
    OnChannelChanged();
}

void CDialogMessageSenderMIDI::FillInstruments()
{
    m_Filling = true;
    m_pInstruments->ResetContent();
    CWorkspaceSettings* settings = m_pApp ? m_pApp->GetWorkspaceSettings() : nullptr;
    for (int id : kInstrumentIds) {
        CInstrument* instrument = m_pApp ? m_pApp->FindInstrument(id) : nullptr;
        // The ids are stored as item data, so leaving an instrument out does not shift the others.
        if (!instrument || !settings || !settings->IsInstrumentEnabled(id))
            continue;
        CString text;
        text.Format("%s %s", instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
        ComboAddItem(m_pInstruments, text, id);
    }
    ComboSelectItem(m_pInstruments, m_TargetId);
    m_Filling = false;
    // The entry shown is the target.
    OnInstrumentChanged();
}

void CDialogMessageSenderMIDI::FillFileList()
{
    // Without this, the first setSelected below would run OnFilesSelected, which would copy the
    // half-filled list over m_FileSelected and lose the flags of the files still to come.
    m_Filling = true;
    m_pFiles->ResetContent();
    if (m_Settings.mode == 0) {
        for (int c = 0; c < 128; ++c) {
            char name[64] = {};
            const auto byte = static_cast<unsigned char>(c);
            ControllerGetName(&byte, name);
            CString text;
            text.Format("Controller %3d\t%s", c, name);
            m_pFiles->AddString(text);
        }
    } else {
        for (size_t i = 0; i < m_FilePaths.size(); ++i) {
            const CString& path = m_FilePaths[i];
            CString text = path;
            // Keeps the end of a long path, where the file name is: of 50 characters the first 10
            // give way to the dots.
            if (path.GetLength() >= 40)
                text = "..." + path.Right(40);
            m_pFiles->AddString(text);
            // Row i belongs to m_FilePaths[i] and m_FileSelected[i]; nothing may sort the list.
            if (QListWidgetItem* item = m_pFiles->item(static_cast<int>(i)))
                item->setSelected(m_FileSelected[i] != 0);
        }
    }
    m_Filling = false;
}

void CDialogMessageSenderMIDI::FitChoiceWidths()
{
    for (CComboBox* box : m_pChoices) {
        if (!box)
            continue;
        QStyleOptionComboBox option;
        option.initFrom(box);
        const int widest = m_pChoiceModel->WidestText(box->fontMetrics());
        // The style adds the frame and the arrow to the width of the text. The result is a
        // minimum, so the layout can still make the box wider.
        const QSize size =
            box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest, box->sizeHint().height()), box);
        box->setMinimumWidth(size.width());
    }
}

void CDialogMessageSenderMIDI::FillChoiceBoxes()
{
    m_Filling = true;
    if (m_Settings.mode == 1) {
        // The rows depend on the messages and the selected files, so the model is renewed before
        // RowOf looks up a choice.
        m_pChoiceModel->Refresh();
        FitChoiceWidths();
    }
    for (int s = 0; s < SENDER_SLOTS; ++s) {
        CComboBox* box = m_pChoices[s];
        if (m_Settings.mode == 1) {
            // The slot's choice, else "Disabled".
            const int row = m_pChoiceModel->RowOf(m_Settings.slotChoice[s]);
            box->SetCurSel(row < 0 ? 0 : row);
            if (row < 0)
                m_Settings.slotChoice[s] = SENDER_CHOICE_DISABLED;
            continue;
        }
        box->ResetContent();
        ComboAddItem(box, "Disabled", SENDER_CHOICE_DISABLED);
        // A controller is stored as its number plus one: controller 7 is choice 8 and controller 0
        // is choice 1. That keeps 0 free, the value OnChoiceChanged takes when nothing is
        // selected.
        for (int c = 0; c < 128; ++c)
            ComboAddItem(box, SenderControllerText(c), c + 1);
        // The slot's choice, else "Disabled".
        if (!ComboSelectItem(box, m_Settings.slotChoice[s]))
            m_Settings.slotChoice[s] = SENDER_CHOICE_DISABLED;
    }
    m_Filling = false;
    // The window grows with the entries of the files added.
    FitToContents();
}

void CDialogMessageSenderMIDI::RefreshSlots()
{
    for (int s = 0; s < SENDER_SLOTS; ++s) {
        const int value = m_Settings.slotValue[s];
        CString text;
        text.Format("%02X", value);
        SetDlgItemText(IDC_SENDER_VALUE[s], text);
        // A value of 100 shows as 64 and puts the slider at position 27.
        m_pSliders[s]->SetPos(127 - value);
        // A slot whose value changes nothing in the messages hides its slider, buttons and labels.
        // The choice box stays, as it is the way to bring them back.
        const bool varies = SenderSlotVaries(m_Settings, s, m_Messages);
        for (int id : {IDC_SENDER_NUMBER + s, IDC_SENDER_VALUE[s], IDC_SENDER_PLUS + s, IDC_SENDER_MINUS + s,
                       IDC_SENDER_SLIDER[s], IDC_SENDER_LABEL + 3 * s, IDC_SENDER_LABEL + 3 * s + 1,
                       IDC_SENDER_LABEL + 3 * s + 2})
            if (QWidget* control = GetDlgItem(id))
                control->setVisible(varies);
    }
}

// Slider, plus and minus all end here, so the limits, the display, the preview and the immediate
// sending are handled in one place.
void CDialogMessageSenderMIDI::OnSlotValue(int slot, int value)
{
    if (slot < 0 || slot >= SENDER_SLOTS)
        return;
    // The buttons pass the old value plus or minus one without checking: 128 becomes 127 and -1
    // becomes 0. With immediate sending the unchanged limit value goes out again.
    m_Settings.slotValue[slot] = std::clamp(value, 0, 127);
    m_SelectedSlot = slot;
    RefreshSlots();
    ShowOrSendMessages(1);
    if (m_SendImmediately)
        ShowOrSendMessages(3);
}

void CDialogMessageSenderMIDI::OnChoiceChanged(int slot)
{
    // Both ways of reading the choice may give a negative number when nothing is selected, which
    // counts as 0.
    m_Settings.slotChoice[slot] = m_Settings.mode == 1
                                      ? std::max(m_pChoiceModel->ChoiceAt(m_pChoices[slot]->GetCurSel()), 0)
                                      : std::max(ComboSelectedItem(m_pChoices[slot], 0), 0);
    m_SelectedSlot = slot;
    RefreshSlots();
    // A new choice is previewed but not sent, even with immediate sending switched on.
    ShowOrSendMessages(1);
}

void CDialogMessageSenderMIDI::OnChannelChanged()
{
    // In mode 0 a result of -1 means that nothing is selected; it matches none of the branches and
    // leaves the channel as it was.
    const int data = ComboSelectedItem(m_pChannels, -1);
    if (data < 0 && m_Settings.mode == 1) {
        m_Settings.channelMode = SENDER_CHANNEL_FROM_FILE;
    } else if (data == 16) {
        m_Settings.channelMode = SENDER_CHANNEL_ALL;
    } else if (data >= 0) {
        m_Settings.channelMode = SENDER_CHANNEL_FIXED;
        m_Settings.channel = data;
    }
    // The channel is part of the planned bytes, so a preview of the selected slot has to be
    // planned anew.
    if (m_SelectedSlot >= 0)
        ShowOrSendMessages(1);
}

void CDialogMessageSenderMIDI::OnInstrumentChanged()
{
    const int id = ComboSelectedItem(m_pInstruments, INSTRUMENT_NONE);
    // An empty box has no id to look up, so the count is tested before FindInstrument is asked.
    CInstrument* instrument = m_pApp && m_pInstruments->GetCount() > 0 ? m_pApp->FindInstrument(id) : nullptr;
    if (instrument) {
        m_TargetId = id;
        m_pTarget = instrument;
    } else {
        // Nothing enabled: the dialog's own instrument, which reaches no port.
        m_TargetId = INSTRUMENT_NONE;
        m_pTarget = m_pOwnInstrument;
    }
}

void CDialogMessageSenderMIDI::OnFilesSelected()
{
    if (m_Settings.mode != 1)
        return;
    // The flags are copied before the fills below, which depend on them: the entries offered come
    // from the selected files, and the sliders shown follow from the choices that are left.
    for (size_t i = 0; i < m_FileSelected.size(); ++i) {
        QListWidgetItem* item = m_pFiles->item(static_cast<int>(i));
        m_FileSelected[i] = item && item->isSelected() ? 1 : 0;
    }
    FillChoiceBoxes();
    RefreshSlots();
    ShowOrSendMessages(0);
}

void CDialogMessageSenderMIDI::OnClearList()
{
    // A read that ends later adds its file at an index taken from m_FilePaths, and a send is still
    // at work with the controls, so neither may find the list emptied under it.
    if (m_Reading || m_Sending)
        return;
    // Paths, flags and messages are tied together by the file's index and are cleared together.
    m_FilePaths.clear();
    m_FileSelected.clear();
    m_Messages.Clear();
    FillFileList();
    FillChoiceBoxes();
    RefreshSlots();
    ShowOrSendMessages(2);
    // With no slot selected, a change of channel plans no preview until a slot is used again.
    m_SelectedSlot = -1;
}

// Reads the given file, or asks for one when the path is null or empty. The result comes through
// OnFileRead, normally after this method has returned.
void CDialogMessageSenderMIDI::ReadMessageFile(const char* given)
{
    if (m_Reading)
        return;
    CWorkspaceSettings* settings = m_pApp ? m_pApp->GetWorkspaceSettings() : nullptr;
    CString path = given ? given : "";
    if (path.IsEmpty()) {
        std::vector<CString> chosen;
        const CString folder = settings ? settings->m_FolderMidiMessages : CString();
        if (!m_pApp || !m_pApp->ChooseOpenFiles("Open", "MIDI Messages (*.mmd;*.mmh)|*.mmd;*.mmh|", folder, "", false,
                                                &chosen) ||
            chosen.empty())
            return;
        path = chosen[0];
        if (settings) {
            // Remembers the folder for the next time: "/music/a.mmd" has its last separator at 6,
            // which gives "/music". A path with no separator, or with one at the very start alone,
            // leaves the stored folder alone.
            int cut = path.GetLength() - 1;
            while (cut >= 0 && !IsPathSeparator(path[cut]))
                --cut;
            if (cut > 0)
                settings->m_FolderMidiMessages = path.Left(cut);
            m_pApp->SaveSettings();
        }
    }
    // Set before the job starts, so that a second read and the clearing of the list are refused
    // until OnFileRead resets it.
    m_Reading = true;
    EnableFileButtons();
    auto read = std::make_shared<FILE_READ>();
    read->path = path;
    CInstrumentApplication* app = m_pApp;
    CArrangerJobs* reader = &m_Reader;
    // On the worker: the texts of the lines left out (the first for the box, the others to the log)
    // and the progress, shown for a large file by whole per cent; the read ends when the worker does.
    MESSAGE_FILE_CALLS calls;
    calls.problem = [read](const CString& text) {
        if (read->firstProblem.IsEmpty())
            read->firstProblem = text;
        else
            LogComplaint(text);
    };
    calls.progress = [read, app, reader](size_t done, size_t size) {
        // Returning false ends the read; the destructor asks for this through m_Reader.Stop.
        if (reader->IsStopping())
            return false;
        // Small files skip the progress window. This also keeps the division below away from a
        // size of 0.
        if (size < kProgressFileSize || !app)
            return true;
        if (!read->progress) {
            read->progress = true;
            app->ShowProgressDialog(true);
        }
        // Whole per cent, rounded down: 524288 of 2097152 bytes give 25. The window is updated
        // when the number rises, not at each call.
        const int percent = static_cast<int>(done * kPercent / size);
        if (percent > read->percent) {
            read->percent = percent;
            app->UpdateProgressDialog(percent, kPercent);
        }
        return true;
    };
    auto job = [read, calls] {
        // The leading colons pick the free function; without them the name would find this class's
        // own method.
        read->result = ::ReadMessageFile(read->path, 0, &read->messages, calls);
        read->messages.ShrinkToFit();
    };
    // The posted call may run after the dialog is gone. It holds a weak pointer to m_Alive and
    // tests it before it touches the dialog; if that fails, the result is dropped.
    std::weak_ptr<bool> alive = m_Alive;
    const bool started = m_Reader.Run(
        [this, job, read, alive] {
            job();
            UIThreadPost([this, read, alive] {
                if (auto flag = alive.lock(); flag && *flag)
                    OnFileRead(read);
            });
        },
        "Read message file");
    if (!started) {
        // Without a worker the file is read from here.
        job();
        // The job has run on this thread, so the result is taken directly and nothing is posted.
        OnFileRead(read);
    }
}

void CDialogMessageSenderMIDI::OnFileRead(const std::shared_ptr<FILE_READ>& read)
{
    m_Reading = false;
    if (read->progress && m_pApp)
        m_pApp->ShowProgressDialog(false);
    const MESSAGE_FILE_RESULT& result = read->result;
    // A stopped read may hold part of a file, so none of it is taken and no complaint is shown.
    if (result.stopped)
        return;
    // The index the file gets if it is kept: with two files loaded it is 2, and the push_back
    // below puts it exactly there. Nothing may be added to m_FilePaths in between.
    const int fileIndex = static_cast<int>(m_FilePaths.size());
    // Take is called when there are messages to take; a file that did not open or held none counts
    // as kept here and is reported further down. So false means one thing, that Take had no room.
    bool kept = !result.opened || !result.anyTokens || m_Messages.Take(read->messages, fileIndex);
    // One box for the file: its first complaint; every further one goes to the log.
    std::vector<CString> complaints;
    // The order of these tests decides which complaint gets the box. A file that cannot be opened
    // is reported as such, and the missing messages that follow from it go to the log.
    if (!result.opened)
        complaints.emplace_back("Cannot open selected file!");
    if (result.tooLarge) {
        CString text;
        text.Format("File \"%s\" is too large!\n%llu bytes, at most %llu bytes can be read.\nFile will be "
                    "ignored",
                    read->path.GetString(), result.size, MESSAGE_FILE_MAX_SIZE);
        complaints.push_back(text);
    }
    if (!read->firstProblem.IsEmpty())
        complaints.push_back(read->firstProblem);
    if (!kept) {
        // The file's messages found no room beside those loaded before: none of them stays.
        CString text;
        text.Format("Error in line %d in file \"%s\"!\nNot enough memory", result.firstMessageLine,
                    read->path.GetString());
        complaints.push_back(text);
    }
    if (!result.opened || !result.anyTokens)
        complaints.emplace_back("No MIDI messages found in file!");
    if (!complaints.empty() && m_pApp)
        m_pApp->ShowMessageBox(complaints.front(), MB_OK | MB_ICONERROR);
    for (size_t i = 1; i < complaints.size(); ++i)
        LogComplaint(complaints[i]);
    // A file enters the list when its messages were taken, and starts out selected. Path and flag
    // are added together to keep both vectors the same length.
    if (result.opened && result.anyTokens && kept) {
        m_FilePaths.push_back(read->path);
        m_FileSelected.push_back(1);
    }
    // The window may have been closed during the read. The messages are kept, and OnInitDialog
    // fills the controls from them when it opens again.
    if (!GetSafeHwnd()) {
        m_pChoiceModel->Refresh();
        return;
    }
    FillFileList();
    FillChoiceBoxes();
    RefreshSlots();
    ShowOrSendMessages(0);
    EnableFileButtons();
}

void CDialogMessageSenderMIDI::EnableFileButtons()
{
    for (int id : {IDC_SENDER_ADD_FILE, IDC_SENDER_CLEAR})
        if (QWidget* button = GetDlgItem(id))
            button->setEnabled(!m_Reading && !m_Sending);
}

// The kinds: 0 empties the preview, 1 previews the selected slot, 2 previews all slots, 3 sends
// the selected slot and 4 sends all.
void CDialogMessageSenderMIDI::ShowOrSendMessages(int kind)
{
    const bool preview = kind == 1 || kind == 2;
    const bool send = kind == 3 || kind == 4;
    if (kind == 0 || preview) {
        m_PreviewMessages.Clear();
        m_PreviewRows.Reset();
        if (m_pPreview)
            m_pPreview->Reset();
    }
    if (kind == 0)
        return;
    const bool one = kind == 1 || kind == 3;
    // Kinds 1 and 3 need a slot, and m_SelectedSlot is -1 until one has been used.
    if (one && m_SelectedSlot < 0)
        return;
    CString caption = " ";
    if (one)
        caption.Format("Message of Parameter %d", m_SelectedSlot + 1);
    SetDlgItemText(IDC_SENDER_PREVIEW_CAPTION, caption);
    // Messages to send are planned into a local object. The preview may be planned anew while Send
    // waits, and that must not change the list it is going through.
    CSenderMessages sent;
    CSenderMessages& messages = preview ? m_PreviewMessages : sent;
    // A slot of -1 plans for all of them.
    messages.Plan(m_Settings, one ? m_SelectedSlot : -1, &m_Messages, m_FileSelected);
    if (preview) {
        m_PreviewRows.Reset();
        if (m_pPreview)
            m_pPreview->Reset();
    }
    // A failed plan sends nothing, shows its error and switches the send button off until a later
    // plan succeeds.
    if (messages.Failed()) {
        if (m_pApp)
            m_pApp->ShowMessageBox(messages.Error(), MB_OK | MB_ICONERROR);
        if (QWidget* button = GetDlgItem(IDC_SENDER_SEND))
            button->setEnabled(false);
        return;
    }
    if (send)
        Send(messages);
    // Decided after Send, which enables every button when it ends; a plan without messages
    // switches this one off again.
    if (QWidget* button = GetDlgItem(IDC_SENDER_SEND))
        button->setEnabled(messages.Count() > 0);
}

void CDialogMessageSenderMIDI::Send(const CSenderMessages& messages)
{
    // Several moves during one send set the same flag and lead to one further send, not to one
    // each.
    if (m_Sending) {
        // A slider moved while messages go out: its value goes out after them.
        m_SendAgain = true;
        return;
    }
    m_Sending = true;
    // The sliders are no buttons and stay usable, which is how a new value can arrive while this
    // loop runs.
    for (QWidget* button : findChildren<QAbstractButton*>())
        button->setEnabled(false);
    for (size_t n = 0; n < messages.Count(); ++n) {
        const SENDER_MESSAGE message = messages.Message(n);
        // While the instrument's output is recorded, a marker with the message's description goes
        // in ahead of the message itself.
        if (m_pTarget && m_pTarget->m_OutRecording.load() && m_pApp) {
            CString marker;
            marker.Format(";%s;;;;;;(User Message sent from MIRUVO);;;;;", message.description.GetString());
            m_pApp->InsertRecordingMarker(m_pTarget->m_TypeId, marker);
        }
        // A break sends nothing. Its first byte is the time to wait, so a byte of 50 waits 50 and
        // then the usual 2.
        if (message.isBreak) {
            UiWait(message.length > 0 ? message.bytes[0] : 0);
        } else if (message.length > 0 && m_pTarget) {
            MIDI_MESSAGE out;
            MidiMessageSet(&out, message.bytes, message.length);
            m_pTarget->SendMessage(&out, 0, -1, -1, 0);
            // After sending, the instrument's tables take the same value; messages other than
            // control changes are passed over there.
            TakeSentController(m_pTarget, message.bytes, message.length);
        }
        UiWait(kAfterMessageMs);
        // The window can go away during the wait; the remaining messages are then dropped.
        if (!GetSafeHwnd())
            break;
    }
    for (QWidget* button : findChildren<QAbstractButton*>())
        button->setEnabled(true);
    // Cleared before EnableFileButtons, which tests it. That call follows the loop enabling
    // everything, so the file buttons stay off if a read is under way.
    m_Sending = false;
    EnableFileButtons();
    if (m_SendAgain) {
        // Cleared before the new send, which may set it again. The plan is made from m_Settings at
        // this point and so carries the latest value of the slot used last.
        m_SendAgain = false;
        ShowOrSendMessages(3);
    }
}

BOOL CDialogMessageSenderMIDI::OnCommand(UINT id)
{
    const int command = static_cast<int>(id);
    // The plus and minus ids run on from their base, one per slot, so the offset gives the slot.
    for (int s = 0; s < SENDER_SLOTS; ++s) {
        if (command == IDC_SENDER_PLUS + s) {
            OnSlotValue(s, m_Settings.slotValue[s] + 1);
            return TRUE;
        }
        if (command == IDC_SENDER_MINUS + s) {
            OnSlotValue(s, m_Settings.slotValue[s] - 1);
            return TRUE;
        }
    }
    switch (command) {
    case IDC_SENDER_SEND:
        ShowOrSendMessages(4);
        return TRUE;
    case IDC_SENDER_ADD_FILE:
        ReadMessageFile();
        return TRUE;
    case IDC_SENDER_CLEAR:
        OnClearList();
        return TRUE;
    case IDC_SENDER_IMMEDIATELY:
        // The flag is switched over rather than read from the check box. Both agree because
        // OnInitDialog sets the box from the flag.
        m_SendImmediately = m_SendImmediately ? 0 : 1;
        return TRUE;
    default:
        return CDialog::OnCommand(id);
    }
}

void CDialogMessageSenderMIDI::CloseWindow()
{
    // Closing is refused while messages go out, since Send still works with the window's buttons
    // after each wait.
    if (m_Sending)
        return;
    // After the click that asked for it: the window's controls go with it.
    QTimer::singleShot(0, this, [this] {
        // Tested again when the timer fires: two quick clicks queue two calls, and the second
        // finds no window.
        if (GetSafeHwnd())
            DestroyWindow();
    });
}

void CDialogMessageSenderMIDI::OnOK()
{
    // Enter closes nothing here: the window stays for the next message.
}

void CDialogMessageSenderMIDI::OnCancel()
{
    CloseWindow();
}
