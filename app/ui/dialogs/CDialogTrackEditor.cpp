/*
 * Shows one track with its original sound patch and lets the user assign it to an instrument and
 * part, or to a target track, depending on the mode. All state lives in m_Values, made by
 * InitTrackEditor in the constructor; the helper functions named TrackEditor... work on that
 * record, and the methods here bring the controls in line with it. A new instrument renews the
 * parts and then the sound texts, a new part only the texts. Handlers store each choice at once,
 * so saving has just the check box left to read.
 */
#include "app/ui/dialogs/CDialogTrackEditor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/application/CMiruvoApp.h"
#include "app/ui/dialogs/EditorDialogIds.h"
#include "app/ui/dialogs/TrackChoiceCombo.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CEdit.h"

namespace {

// A patch byte of the edits; 255 is unset: the original's is left out, the chosen one reads
// unset.
constexpr int kUnsetPatchByte = 255;

// MIDI data bytes end at 127, so 255 cannot be a real value. A value of 0 is a valid patch byte
// and gives "0", while 255 gives the text in unset: empty by default, "---" for the chosen patch.
CString ValueText(int value, const char* unset = "")
{
    CString text = unset;
    if (value != kUnsetPatchByte)
        text.Format("%d", value);
    return text;
}

} // namespace

CDialogTrackEditor::CDialogTrackEditor(CMiruvoApp* app, CEditorSong* workspace, const CSubstitute& record,
                                       bool hideOriginal, int mode, CWnd* parent)
    : CDialog(IDD_TRACK_EDITOR, parent), m_pApp(app), m_pWorkspace(workspace)
{
    m_Values = InitTrackEditor(app, workspace, record, hideOriginal, mode);
}

void CDialogTrackEditor::BuildDialog()
{
    SetWindowText("Track Editor");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    // Each field takes two grid columns, the label at twice the given column and the edit beside
    // it: field column 2 uses grid columns 4 and 5.
    auto field = [this, top](int row, int column, int labelId, const char* label, int id) {
        top->addWidget(AddControl<QLabel>(labelId, label), row, column * 2);
        CEdit* edit = AddControl<CEdit>(id);
        edit->setReadOnly(true);
        top->addWidget(edit, row, column * 2 + 1);
    };
    field(0, 0, 0, "Track", IDC_EDITOR_TRACK);
    field(0, 1, 0, "Sub Track", IDC_EDITOR_SUB_TRACK);
    field(0, 2, 0, "MIDI Events", IDC_EDITOR_EVENTS);
    layout->addLayout(top);

    auto* original = AddControl<QGroupBox>(IDC_EDITOR_ORIGINAL_GROUP, "Original Sound Patch in File");
    auto* originalLayout = new QGridLayout(original);
    const int originalIds[4] = {IDC_EDITOR_ORIGINAL_PC, IDC_EDITOR_ORIGINAL_CC0, IDC_EDITOR_ORIGINAL_CC32,
                                IDC_EDITOR_ORIGINAL_SOUND};
    const char* const labels[4] = {"PC", "CC 0", "CC 32", "Sound (Patch)"};
    // The ids and labels run in parallel, so index i means the same patch value in each array.
    // Index 3 is the sound name, on which ShowModeControls relies.
    for (int i = 0; i < 4; ++i) {
        originalLayout->addWidget(AddControl<QLabel>(IDC_EDITOR_ORIGINAL_LABELS[i], labels[i]), 0, i);
        CEdit* edit = AddControl<CEdit>(originalIds[i]);
        edit->setReadOnly(true);
        originalLayout->addWidget(edit, 1, i);
    }
    layout->addWidget(original);

    auto* assignment = new QGridLayout;
    CComboBox* instruments = AddControl<CComboBox>(IDC_TRACK_INSTRUMENT);
    CComboBox* parts = AddControl<CComboBox>(IDC_TRACK_PART);
    instruments->setMinimumWidth(180);
    // Index -1, sent when the box is cleared, is not passed on. The change itself is left to
    // OnInstrumentChanged, because it can be turned down.
    connect(instruments, &QComboBox::currentIndexChanged, this, [this, instruments](int index) {
        if (index >= 0)
            OnInstrumentChanged(static_cast<int>(instruments->GetItemData(index)));
    });
    connect(parts, &QComboBox::currentIndexChanged, this, [this, parts](int index) {
        if (index < 0)
            return;
        // Stored before the texts are renewed, as these are worked out from m_Values.
        m_Values.Part = static_cast<int>(parts->GetItemData(index));
        UpdateSoundTexts(false);
    });
    assignment->addWidget(instruments, 0, 0);
    assignment->addWidget(parts, 0, 1);
    assignment->addWidget(AddControl<QLabel>(IDC_EDITOR_TARGET_LABEL, "Track (in Song)"), 0, 2);
    CComboBox* targets = AddControl<CComboBox>(IDC_EDITOR_TARGET_TRACK);
    connect(targets, &QComboBox::currentIndexChanged, this, [this, targets](int index) {
        if (index >= 0)
            m_Values.TargetTrack = static_cast<int>(targets->GetItemData(index));
    });
    assignment->addWidget(targets, 0, 3);
    const int chosenIds[4] = {IDC_EDITOR_CHOSEN_PC, IDC_EDITOR_CHOSEN_CC0, IDC_EDITOR_CHOSEN_CC32,
                              IDC_EDITOR_CHOSEN_SOUND};
    for (int i = 0; i < 4; ++i) {
        assignment->addWidget(AddControl<QLabel>(IDC_EDITOR_CHOSEN_LABELS[i], labels[i]), 1, i);
        CEdit* edit = AddControl<CEdit>(chosenIds[i]);
        edit->setReadOnly(true);
        assignment->addWidget(edit, 2, i);
    }
    layout->addLayout(assignment);
    auto* suggestRow = new QHBoxLayout;
    suggestRow->addWidget(AddButton(IDC_EDITOR_SUGGEST, "Suggest Sounds"));
    auto* save = AddControl<QCheckBox>(IDC_EDITOR_SAVE_SUBSTITUTION, "Save selected sound substitution in substitution table");
    connect(save, &QCheckBox::toggled, this, [this](bool on) { m_Values.SaveSubstitution = on ? 1 : 0; });
    suggestRow->addWidget(save);
    layout->addLayout(suggestRow);
    auto* hidden = AddControl<QLabel>(IDC_TRACK_NOTE, "");
    hidden->setVisible(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
}

// The suggest button is handled here and reported as done; other ids, such as OK and Cancel, go on
// to the base class.
BOOL CDialogTrackEditor::OnCommand(UINT id)
{
    if (static_cast<int>(id) == IDC_EDITOR_SUGGEST) {
        OnSuggestSounds();
        return TRUE;
    }
    return CDialog::OnCommand(id);
}

void CDialogTrackEditor::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    int save = m_Values.SaveSubstitution;
    DDX_Check(dx, IDC_EDITOR_SAVE_SUBSTITUTION, save);
    m_Values.SaveSubstitution = save;
    // The rest is for loading only. On saving, the instrument, part and target are already in
    // m_Values.
    if (dx->m_bSaveAndValidate)
        return;
    CString text;
    text.Format("%d", m_Values.Record.m_Track + 1);
    SetDlgItemText(IDC_EDITOR_TRACK, text);
    // A negative sub track means there is none and shows as "--"; from 0 on it is turned into a
    // letter.
    if (m_Values.Record.m_SubTrack >= 0) {
        char letter[8] = {};
        SubTrackLetter(m_Values.Record.m_SubTrack, letter);
        SetDlgItemText(IDC_EDITOR_SUB_TRACK, letter);
    } else {
        SetDlgItemText(IDC_EDITOR_SUB_TRACK, "--");
    }
    // With HideOriginal set, the three patch bytes of the file are not written to their fields.
    if (!m_Values.HideOriginal) {
        const MIDI_PATCH_TYPE& patch = m_Values.Record.m_OriginalPatch;
        SetDlgItemText(IDC_EDITOR_ORIGINAL_PC, ValueText(patch.Program));
        SetDlgItemText(IDC_EDITOR_ORIGINAL_CC0, ValueText(patch.BankMSB));
        SetDlgItemText(IDC_EDITOR_ORIGINAL_CC32, ValueText(patch.BankLSB));
    }
    text.Format("%d", m_Values.EventCount);
    SetDlgItemText(IDC_EDITOR_EVENTS, text);
    ShowModeControls();
    // The original's sound name is asked for once, here. The boxes are then filled, instrument
    // before part because the part list depends on it, and since filling may settle on another
    // instrument or part, the chosen sound's texts are written again afterwards.
    UpdateSoundTexts(true);
    FillInstruments();
    FillParts();
    UpdateSoundTexts(false);
    FillTargets();
}

// Sound mode shows the original and chosen patches with the suggestion controls; any other mode
// hides these and shows the target track with its label instead.
void CDialogTrackEditor::ShowModeControls()
{
    const bool sound = m_Values.Mode == TRACK_EDITOR_MODE_SOUND;
    for (int id : {IDC_EDITOR_ORIGINAL_GROUP, IDC_EDITOR_ORIGINAL_PC, IDC_EDITOR_ORIGINAL_CC0, IDC_EDITOR_ORIGINAL_CC32,
                   IDC_EDITOR_ORIGINAL_SOUND, IDC_EDITOR_CHOSEN_PC, IDC_EDITOR_CHOSEN_CC0, IDC_EDITOR_CHOSEN_CC32,
                   IDC_EDITOR_SUGGEST, IDC_EDITOR_SAVE_SUBSTITUTION})
        if (QWidget* control = GetDlgItem(id))
            control->setVisible(sound);
    for (int i = 0; i < 4; ++i) {
        if (QWidget* label = GetDlgItem(IDC_EDITOR_ORIGINAL_LABELS[i]))
            label->setVisible(sound);
        // The label at index 3 stays in both modes, because the field below it,
        // IDC_EDITOR_CHOSEN_SOUND, is not in the list of hidden controls above.
        if (QWidget* label = GetDlgItem(IDC_EDITOR_CHOSEN_LABELS[i]))
            label->setVisible(sound || i == 3);
    }
    for (int id : {IDC_EDITOR_TARGET_TRACK, IDC_EDITOR_TARGET_LABEL})
        if (QWidget* control = GetDlgItem(id))
            control->setVisible(!sound);
}

// With original false, a null pointer tells TrackEditorSoundTexts that the text of the original is
// not wanted, and its field keeps what it shows. The chosen patch bytes are read only after that
// call, which gets m_Values by a pointer it can write through.
void CDialogTrackEditor::UpdateSoundTexts(bool original)
{
    CString chosen;
    CString originalText;
    TrackEditorSoundTexts(&m_Values, m_pApp, &chosen, original ? &originalText : nullptr);
    SetDlgItemText(IDC_EDITOR_CHOSEN_SOUND, chosen);
    SetDlgItemText(IDC_EDITOR_CHOSEN_PC, ValueText(m_Values.Patch.Program, "---"));
    SetDlgItemText(IDC_EDITOR_CHOSEN_CC0, ValueText(m_Values.Patch.BankMSB, "---"));
    SetDlgItemText(IDC_EDITOR_CHOSEN_CC32, ValueText(m_Values.Patch.BankLSB, "---"));
    if (original)
        SetDlgItemText(IDC_EDITOR_ORIGINAL_SOUND, originalText);
}

void CDialogTrackEditor::FillInstruments()
{
    CComboBox* combo = GetDlgItemAs<CComboBox>(IDC_TRACK_INSTRUMENT);
    const int chosen = FillTrackChoiceCombo(combo, TrackInstrumentChoices(m_pApp), m_Values.InstrumentId, true);
    // The box may settle on another instrument than the stored one. That counts as a change and
    // takes the same path as a choice by the user, so that the rest of m_Values follows.
    if (chosen != m_Values.InstrumentId)
        OnInstrumentChanged(chosen);
}

void CDialogTrackEditor::FillParts()
{
    CInstrument* instrument = m_pApp ? m_pApp->FindInstrument(m_Values.InstrumentId) : nullptr;
    // The part that the box really selected is stored, so record and display agree even when the
    // former part is not in the new list.
    m_Values.Part = FillTrackChoiceCombo(GetDlgItemAs<CComboBox>(IDC_TRACK_PART),
                                         TrackEditorPartChoices(m_Values, m_pWorkspace, instrument), m_Values.Part, true);
}

void CDialogTrackEditor::FillTargets()
{
    // As with the parts, the selected entry is written back to the record.
    m_Values.TargetTrack = FillTrackChoiceCombo(GetDlgItemAs<CComboBox>(IDC_EDITOR_TARGET_TRACK),
                                                TrackEditorTargetChoices(m_Values, m_pWorkspace), m_Values.TargetTrack,
                                                true);
}

// TrackEditorChangeInstrument decides on the change, and only a result of 0 means that it took
// place. The parts are then listed for the new instrument before the texts are written, since the
// texts depend on the part as well.
void CDialogTrackEditor::OnInstrumentChanged(int instrumentId)
{
    const int result = TrackEditorChangeInstrument(&m_Values, m_pApp, m_pWorkspace, instrumentId);
    if (result != 0) {
        // Refused or kept: the combo shows the instrument in force again.
        FillTrackChoiceCombo(GetDlgItemAs<CComboBox>(IDC_TRACK_INSTRUMENT), TrackInstrumentChoices(m_pApp),
                             m_Values.InstrumentId, true);
        // Parts and texts still belong to the instrument in force and need no renewal.
        return;
    }
    FillParts();
    UpdateSoundTexts(false);
}

// The suggestion is written into m_Values first, and the controls follow in the order instrument,
// part, texts. The instrument box is filled directly and its result is not compared, unlike in
// FillInstruments, so this method does not itself call OnInstrumentChanged for the suggested
// instrument.
void CDialogTrackEditor::OnSuggestSounds()
{
    TrackEditorSuggest(&m_Values, m_pApp, m_pWorkspace);
    FillTrackChoiceCombo(GetDlgItemAs<CComboBox>(IDC_TRACK_INSTRUMENT), TrackInstrumentChoices(m_pApp),
                         m_Values.InstrumentId, true);
    FillParts();
    UpdateSoundTexts(false);
}
