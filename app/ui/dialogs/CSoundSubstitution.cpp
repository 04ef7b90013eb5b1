/*
 * Shows one sound of a MIDI file with its patch numbers and offers lists of replacement sounds,
 * one of which can be taken. Proposals have to be added before the data exchange towards the
 * controls, because that exchange is what fills the combo boxes. Taking a proposal stores its
 * combined id in m_Selected and ends with OK; cancelling stores -1. Both ways empty the list
 * object, so a caller reads the result from m_Selected or GetSelectedSound and not from the lists.
 */
#include "app/ui/dialogs/CSoundSubstitution.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CSubstitute.h"
#include "app/instruments/SoundRecord.h"
#include "app/ui/dialogs/SoundDialogIds.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CEdit.h"

namespace {

// Indexed by the zero-based list number, so the order has to match the list numbers FillList asks
// for: caption 0 belongs to list 1 of CSubstitutionLists.
const char* const kListCaptions[SUBSTITUTION_LISTS] = {
    "Sounds with identical Program Change (and identical  CC0, CC32)", "Sounds with the identical Program Change ID",
    "Sounds used in former substitutions", "Sounds in identical Sound Category"};

} // namespace

// Without lists from the caller the dialog works on m_OwnLists. That member is constructed after
// m_pLists, so the initialiser may take its address but must not use it yet. Lists passed in have
// to outlive the dialog.
CSoundSubstitution::CSoundSubstitution(CInstrumentApplication* app, const CSubstitute* substitute, bool show,
                                       CSubstitutionLists* lists, CWnd* parent)
    : CDialog(IDD_SOUND_SUBSTITUTION, parent), m_pApp(app), m_pSubstitute(substitute), m_Show(show),
      m_pLists(lists ? lists : &m_OwnLists)
{
    m_Continue = show ? 1 : 0;
    m_DrumsTrack = SubstituteIsDrumSet(substitute, app) ? 1 : 0;
}

bool CSoundSubstitution::AddToLists(bool first, bool second, bool third, bool fourth, bool preferred, int soundId)
{
    return m_pLists->AddToLists(first, second, third, fourth, preferred, soundId);
}

bool CSoundSubstitution::GetSelectedSound(int* instrumentId, int* position) const
{
    return SplitSoundId(m_Selected, instrumentId, position);
}

void CSoundSubstitution::BuildDialog()
{
    SetWindowText("Sound Substitution");
    auto* layout = new QVBoxLayout(this);
    auto* original = AddControl<QGroupBox>(0, "Original Sound in MIDI File");
    auto* originalRows = new QGridLayout(original);
    const struct {
        const char* label;
        int id;
        int width;
    } fields[4] = {{"Sound", IDC_SUBSTITUTION_SOUND, 240}, {"PC", IDC_SUBSTITUTION_PC, 50},
                   {"CC 00", IDC_SUBSTITUTION_CC00, 50}, {"CC 32", IDC_SUBSTITUTION_CC32, 50}};
    for (int i = 0; i < 4; ++i) {
        originalRows->addWidget(new QLabel(QString::fromLatin1(fields[i].label), original), 0, i);
        auto* edit = AddControl<CEdit>(fields[i].id, "");
        edit->setMinimumWidth(fields[i].width);
        originalRows->addWidget(edit, 1, i);
    }
    layout->addWidget(original);

    auto* suggested = AddControl<QGroupBox>(0, "Suggested Sounds Substitutions");
    auto* suggestedRows = new QVBoxLayout(suggested);
    suggestedRows->addWidget(AddControl<QCheckBox>(IDC_SUBSTITUTION_DRUMS, "Drums Track"));
    for (int n = 0; n < SUBSTITUTION_LISTS; ++n) {
        auto* group = AddControl<QGroupBox>(0, kListCaptions[n]);
        auto* row = new QHBoxLayout(group);
        m_pCombos[n] = AddControl<CComboBox>(IDC_SUBSTITUTION_LIST[n]);
        m_pCombos[n]->setMinimumWidth(460);
        // With a fixed-pitch font, columns padded with spaces stay aligned from entry to entry.
        // The style hint lets Qt choose another monospaced font where this one is not installed.
        QFont fixed(QStringLiteral("Liberation Mono"));
        fixed.setStyleHint(QFont::Monospace);
        m_pCombos[n]->setFont(fixed);
        row->addWidget(m_pCombos[n], 1);
        row->addWidget(AddButton(IDC_SUBSTITUTION_SELECT[n], "Select"));
        // Qt emits activated for a user's choice only, not for SetCurSel, which is why FillList
        // sets m_Current itself. n is captured by value because the handler outlives the loop.
        QObject::connect(m_pCombos[n], &QComboBox::activated, this, [this, n](int index) {
            m_Current[n] = index < 0 ? -1 : static_cast<int>(m_pCombos[n]->GetItemData(index));
        });
        suggestedRows->addWidget(group);
    }
    layout->addWidget(suggested);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(AddControl<QCheckBox>(IDC_SUBSTITUTION_CONTINUE, "Continue with all other sounds not yet substituted"));
    bottom->addStretch(1);
    bottom->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CSoundSubstitution::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_SUBSTITUTION_DRUMS, m_DrumsTrack);
    DDX_Check(dx, IDC_SUBSTITUTION_CONTINUE, m_Continue);
    // Saving reads just the two check boxes. Without this return, the UpdateData(TRUE) in OnSelect
    // would refill the combo boxes and put them back on their first entries.
    if (dx->m_bSaveAndValidate)
        return;
    CString name;
    if (m_pSubstitute) {
        name = m_pSubstitute->m_OriginalSoundName;
        // The name is looked for in three steps: the one stored with the substitute, then the
        // sound that the original instrument has at that patch, then a fixed text for unknown.
        if (name.IsEmpty()) {
            CInstrument* source = m_pApp ? m_pApp->FindInstrument(m_pSubstitute->m_OriginalInstrumentId) : nullptr;
            if (const SOUND_TYPE* sound = source ? source->FindSoundByPatch(&m_pSubstitute->m_OriginalPatch, true) : nullptr)
                RecordGetName(sound, &name);
        }
    }
    if (name.IsEmpty())
        name = "-- unknown --";
    SetDlgItemText(IDC_SUBSTITUTION_SOUND, name);
    const MIDI_PATCH_TYPE patch = m_pSubstitute ? m_pSubstitute->m_OriginalPatch : MIDI_PATCH_TYPE{0xFF, 0xFF, 0xFF, PATCH_ID_NONE};
    CString text;
    text.Format("%d", patch.Program);
    SetDlgItemText(IDC_SUBSTITUTION_PC, text);
    text.Format("%d", patch.BankMSB);
    // MIDI data bytes end at 127, so 255 can't be a real bank number and is shown as dashes. Bank
    // 0 is real and is shown as 0.
    SetDlgItemText(IDC_SUBSTITUTION_CC00, patch.BankMSB == 255 ? CString("---") : text);
    text.Format("%d", patch.BankLSB);
    SetDlgItemText(IDC_SUBSTITUTION_CC32, patch.BankLSB == 255 ? CString("---") : text);
    if (QWidget* check = GetDlgItem(IDC_SUBSTITUTION_CONTINUE))
        check->setVisible(m_Show);
    for (int n = 0; n < SUBSTITUTION_LISTS; ++n)
        FillList(n);
    // These controls only inform. As "Drums Track" can't be clicked, the lists keep the drum or
    // melodic choice made in the constructor.
    for (int id : {IDC_SUBSTITUTION_DRUMS, IDC_SUBSTITUTION_SOUND, IDC_SUBSTITUTION_PC, IDC_SUBSTITUTION_CC00,
                   IDC_SUBSTITUTION_CC32})
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(false);
}

// Takes the zero-based index of the combo box, while GetItems counts lists from 1. The combined
// sound id travels as item data, so a choice never has to be parsed from the text.
void CSoundSubstitution::FillList(int list)
{
    CComboBox* combo = m_pCombos[list];
    combo->ResetContent();
    std::vector<CSubstitutionLists::ITEM> items;
    m_pLists->GetItems(list + 1, m_DrumsTrack != 0, m_pApp, &items);
    for (const CSubstitutionLists::ITEM& item : items) {
        const int index = combo->AddString(item.Text);
        combo->SetItemData(index, static_cast<DWORD_PTR>(item.SoundId));
    }
    // The first proposal is preselected, so "Select" works without opening the list. An empty list
    // gets -1 and has its combo box and button disabled.
    combo->SetCurSel(items.empty() ? -1 : 0);
    m_Current[list] = items.empty() ? -1 : items.front().SoundId;
    combo->setEnabled(!items.empty());
    if (QWidget* button = GetDlgItem(IDC_SUBSTITUTION_SELECT[list]))
        button->setEnabled(!items.empty());
}

void CSoundSubstitution::OnSelect(int list)
{
    CComboBox* combo = m_pCombos[list];
    const int index = combo->GetCurSel();
    if (index < 0)
        return;
    // EndDialog is called directly below, so the state of the "Continue" check box has to be
    // fetched here for the caller to find it in m_Continue.
    UpdateData(TRUE);
    m_Current[list] = static_cast<int>(combo->GetItemData(index));
    m_Selected = m_Current[list];
    // The id was copied from the combo box's item data, so emptying the lists no longer affects
    // the result.
    m_pLists->Clear();
    EndDialog(IDOK);
}

BOOL CSoundSubstitution::OnCommand(UINT id)
{
    for (int n = 0; n < SUBSTITUTION_LISTS; ++n) {
        if (static_cast<int>(id) == IDC_SUBSTITUTION_SELECT[n]) {
            OnSelect(n);
            return TRUE;
        }
    }
    return CDialog::OnCommand(id);
}

// The check boxes are not read here: m_Continue keeps the value of the last exchange, and
// m_Selected = -1 tells the caller that nothing was chosen.
void CSoundSubstitution::OnCancel()
{
    m_pLists->Clear();
    m_Selected = -1;
    EndDialog(IDCANCEL);
}
