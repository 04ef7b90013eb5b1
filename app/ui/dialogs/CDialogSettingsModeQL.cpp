/*
 * Offers the operation modes as buttons and ends as soon as one is pressed. One table ties each
 * button to its caption, its resulting mode and the flag that enables it; building, enabling and
 * command handling all walk that table. The result travels in m_SelectedMode, which is set before
 * the dialog ends with IDOK. OK and Cancel both run into OnClose, which ends the dialog only when
 * the current mode may be kept and the user agrees.
 */
#include "app/ui/dialogs/CDialogSettingsModeQL.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/shared/OperationMode.h"
#include "app/ui/dialogs/SettingsBitmaps.h"
#include "app/ui/dialogs/SettingsDialogIds.h"
#include "platform/base/MessageBox.h"

namespace {

// Names the constructor flag that a button depends on. Four buttons share kLive, while the other
// three values serve one button each.
enum Enabler { kLive, kStyleEditor, kSongEditor, kModule };

struct MODE_BUTTON {
    int Id;
    const char* Text;
    int Mode;
    Enabler EnabledBy;
};

// The order here does not decide the layout, since BuildDialog picks rows by id. A new row also
// needs its id in one of the groups there: OnInitDialog fetches the control of each row and uses
// it without a null check. The two Local Off rows give the same value, so a caller cannot tell
// them apart.
constexpr MODE_BUTTON kButtons[] = {
    {IDC_MODE_STYLES_LOCAL_ON, "Arranger with Styles (QL Local On)", OPERATION_MODE_STYLES_INSTRUMENT, kLive},
    {IDC_MODE_STYLES_LOCAL_OFF, "Arranger with Styles (QL Local Off)", MODE_CHOICE_LOCAL_OFF, kLive},
    {IDC_MODE_STYLE_EDITOR, "Style Editor (Adaptation of Styles)", OPERATION_MODE_STYLE_EDITOR, kStyleEditor},
    {IDC_MODE_SONGS_LOCAL_ON, "Play Keyboard with MIDI FIles (QL Local On)", OPERATION_MODE_SONGS_INSTRUMENT, kLive},
    {IDC_MODE_SONGS_LOCAL_OFF, "Play Keyboard with MIDI FIles (QL Local Off)", MODE_CHOICE_LOCAL_OFF, kLive},
    {IDC_MODE_SONG_EDITOR, "Song Editor (Adaptation of MIDI Files)", OPERATION_MODE_SONG_EDITOR, kSongEditor},
    {IDC_MODE_SOUND_EXPANDER, "Sound Expander", OPERATION_MODE_SOUND_MODULE, kModule},
};

constexpr const char* kSongNote = "Song Parts: MIDI Rx & Tx must be 'ON'\nTone Parts: Avoid MIDI channels of Song Parts";
constexpr const char* kToneNote = "Tone Parts: MIDI Rx & Tx must be 'ON'\nSong Parts: Avoid MIDI channels of Tone Parts";

} // namespace

// The four enable flags are neighbouring bools in the order module, song editor, style editor,
// live, so swapped arguments would compile unnoticed. currentMode is stored twice: as the result
// so far and as the value OnClose goes back to.
CDialogSettingsModeQL::CDialogSettingsModeQL(int currentMode, bool keepAllowed, bool moduleEnabled,
                                             bool songEditorEnabled, bool styleEditorEnabled, bool liveEnabled,
                                             CWnd* parent)
    : CDialog(IDD_SETTINGS_MODE_QL, parent), m_SelectedMode(currentMode), m_KeepAllowed(keepAllowed),
      m_ModuleEnabled(moduleEnabled), m_SongEditorEnabled(songEditorEnabled), m_StyleEditorEnabled(styleEditorEnabled),
      m_LiveEnabled(liveEnabled), m_InitialMode(currentMode)
{
}

void CDialogSettingsModeQL::BuildDialog()
{
    SetWindowText("Select the Mode of the Zorvan QL");
    RegisterSettingsBitmaps();
    auto* layout = new QVBoxLayout(this);
    struct GROUP {
        const char* Title;
        UINT Picture;
        int Note;
        std::initializer_list<int> Buttons;
    };
    // The order of the groups and of the ids inside them is the order on screen.
    const GROUP groups[] = {
        {"Play the Arranger with its Styles", IDB_MODE_STYLES, IDC_MODE_NOTE_STYLES,
         {IDC_MODE_STYLES_LOCAL_ON, IDC_MODE_STYLES_LOCAL_OFF}},
        {"Play the Keyboard with MIDI Files", IDB_MODE_SONGS, IDC_MODE_NOTE_SONGS,
         {IDC_MODE_SONGS_LOCAL_ON, IDC_MODE_SONGS_LOCAL_OFF}},
        {"Editors and Sound Expander", IDB_MODE_EDITORS, IDC_MODE_NOTE_EDITORS,
         {IDC_MODE_STYLE_EDITOR, IDC_MODE_SONG_EDITOR, IDC_MODE_SOUND_EXPANDER}},
    };
    for (const GROUP& group : groups) {
        auto* box = AddControl<QGroupBox>(0, group.Title);
        auto* row = new QHBoxLayout(box);
        row->addWidget(AddPicture(0, group.Picture));
        auto* buttons = new QVBoxLayout;
        // An id without a row in kButtons gets no button, and nothing reports it.
        for (int id : group.Buttons) {
            for (const MODE_BUTTON& button : kButtons)
                if (button.Id == id) {
                    CButton* control = AddButton(id, button.Text);
                    control->setMinimumWidth(330);
                    buttons->addWidget(control);
                }
        }
        row->addLayout(buttons);
        auto* note = AddControl<QLabel>(group.Note);
        note->setMinimumWidth(300);
        // The stretch factor gives the spare width of the row to the note, not to the picture or
        // the buttons.
        row->addWidget(note, 1);
        layout->addWidget(box);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK"));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
}

BOOL CDialogSettingsModeQL::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    // Buttons are greyed, not hidden: with liveEnabled false, both Local On and both Local Off
    // buttons stay visible but cannot be pressed.
    for (const MODE_BUTTON& button : kButtons) {
        bool enabled = false;
        switch (button.EnabledBy) {
        case kLive: enabled = m_LiveEnabled; break;
        case kStyleEditor: enabled = m_StyleEditorEnabled; break;
        case kSongEditor: enabled = m_SongEditorEnabled; break;
        case kModule: enabled = m_ModuleEnabled; break;
        }
        GetDlgItem(button.Id)->setEnabled(enabled);
    }
    return result;
}

void CDialogSettingsModeQL::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // The direction of the exchange is not checked, as the notes are only written and never read
    // back. The styles group and the songs group share one text.
    SetDlgItemText(IDC_MODE_NOTE_STYLES, kSongNote);
    SetDlgItemText(IDC_MODE_NOTE_SONGS, kSongNote);
    SetDlgItemText(IDC_MODE_NOTE_EDITORS, kToneNote);
}

BOOL CDialogSettingsModeQL::OnCommand(UINT id)
{
    for (const MODE_BUTTON& button : kButtons) {
        if (static_cast<UINT>(button.Id) == id) {
            // Stored before EndDialog so that the caller finds the mode once DoModal returns.
            m_SelectedMode = button.Mode;
            EndDialog(IDOK);
            return TRUE;
        }
    }
    // These two ids must not reach the base class, whose usual handling would close the dialog
    // without a choice.
    if (id == static_cast<UINT>(IDOK) || id == static_cast<UINT>(IDCANCEL)) {
        OnClose();
        return TRUE;
    }
    return CDialog::OnCommand(id);
}

void CDialogSettingsModeQL::OnClose()
{
    if (!m_KeepAllowed) {
        AfxMessageBox("Please select one of the three modes!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Yes returns IDOK with the starting mode, so to the caller keeping a mode looks like choosing
    // it. No leaves the dialog open.
    if (AfxMessageBox("Do you want to keep the current operation mode?", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        m_SelectedMode = m_InitialMode;
        EndDialog(IDOK);
    }
}
