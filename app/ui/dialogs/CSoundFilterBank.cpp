/*
 * Shows a copy of the bank switches as check boxes in four groups and writes the boxes back into
 * the copy. Data goes from the constructor into m_Switches, through DoDataExchange to the boxes
 * and back, and out through GetSwitches, which the caller uses after OK. The group buttons change
 * switches and boxes together, so the two stay in step while the dialog is open.
 */
#include "app/ui/dialogs/CSoundFilterBank.h"

#include <algorithm>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/instruments/SoundRecord.h"
#include "app/ui/dialogs/SoundDialogIds.h"
#include "platform/base/MessageBox.h"

namespace {

struct BankGroup {
    const char* title;
    int first;
    int last;
    int columns;
};
// The ranges index SOUND_BANK and IDC_BANK_FILTER alike and cover rows 0 to 27 without a gap.
// OnCommand repeats their bounds as numbers, so a changed range has to be changed there too.
constexpr BankGroup kGroups[] = {
    {"Tone Technology: Internal Banks", 0, 5, 2},
    {"Sampled Technology: Internal Banks", 6, 9, 2},
    {"Sampled Technology: Sample Expansions", 10, 21, 3},
    {"Tone Technology: Tone Expansions", 22, 27, 3},
};

} // namespace

CSoundFilterBank::CSoundFilterBank(const std::int32_t* switches, int count, CWnd* parent)
    : CDialog(IDD_SOUND_FILTER_BANK, parent)
{
    if (count > BANK_FILTER_SWITCHES) {
        AfxMessageBox("Error in the definition of the sound banks!", MB_OK | MB_ICONERROR);
        // The copy has room for BANK_FILTER_SWITCHES entries, so the count is cut before anything
        // is copied. A negative count becomes 0, and a null pointer leaves the switches at 0.
        count = BANK_FILTER_SWITCHES;
    }
    m_Count = std::max(count, 0);
    for (int i = 0; i < m_Count && switches; ++i)
        m_Switches[i] = switches[i];
}

void CSoundFilterBank::GetSwitches(std::int32_t* switches) const
{
    for (int i = 0; i < m_Count && switches; ++i)
        switches[i] = m_Switches[i];
}

void CSoundFilterBank::BuildDialog()
{
    SetWindowText("Bank Filter");
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QGridLayout;
    int place = 0;
    for (const BankGroup& group : kGroups) {
        auto* box = AddControl<QGroupBox>(0, group.title);
        auto* grid = new QGridLayout(box);
        for (int row = group.first; row <= group.last; ++row) {
            // The place within the group, filled row by row: bank 13 in the group from 10 with
            // three columns has k = 3 and goes to grid row 1, column 0.
            const int k = row - group.first;
            grid->addWidget(AddControl<QCheckBox>(IDC_BANK_FILTER[row], SOUND_BANK[row].LongName), k / group.columns,
                            k % group.columns);
        }
        groups->addWidget(box, place / 2, place % 2);
        ++place;
    }
    layout->addLayout(groups);
    auto* technology = new QHBoxLayout;
    technology->addWidget(AddButton(IDC_BANK_FIRST_ON, "Tone Technology: All On"));
    technology->addWidget(AddButton(IDC_BANK_FIRST_OFF, "Tone Technology: All Off"));
    technology->addWidget(AddButton(IDC_BANK_SAMPLED_ON, "Sampled Technology: All On"));
    technology->addWidget(AddButton(IDC_BANK_SAMPLED_OFF, "Sampled Technology: All Off"));
    layout->addLayout(technology);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
}

void CSoundFilterBank::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    for (int row = 0; row < BANK_FILTER_CONTROLS; ++row) {
        // A box without a switch behind it is greyed out and left out of the exchange.
        if (row >= m_Count) {
            if (QWidget* box = GetDlgItem(IDC_BANK_FILTER[row]))
                box->setEnabled(false);
            continue;
        }
        // Any value other than 0 counts as on, and saving stores it as 1. Switches beyond the rows
        // with boxes are not touched here and keep their original value.
        int value = m_Switches[row] != 0 ? 1 : 0;
        DDX_Check(dx, IDC_BANK_FILTER[row], value);
        if (dx->m_bSaveAndValidate)
            m_Switches[row] = value;
    }
}

// Stops at m_Count, so boxes that have no switch are neither set nor checked.
void CSoundFilterBank::SetGroup(int first, int last, int on)
{
    for (int row = first; row <= last && row < m_Count; ++row) {
        m_Switches[row] = on;
        CheckDlgButton(IDC_BANK_FILTER[row], static_cast<UINT>(on));
    }
}

BOOL CSoundFilterBank::OnCommand(UINT id)
{
    switch (static_cast<int>(id)) {
    case IDC_BANK_FIRST_ON:
    case IDC_BANK_FIRST_OFF: {
        const int on = static_cast<int>(id) == IDC_BANK_FIRST_ON ? 1 : 0;
        // The check boxes of the other groups may have changed: they are taken first.
        UpdateData(TRUE);
        SetGroup(0, 5, on);
        SetGroup(22, 27, on);
        return TRUE;
    }
    case IDC_BANK_SAMPLED_ON:
    case IDC_BANK_SAMPLED_OFF:
        UpdateData(TRUE);
        // The two sampled groups, 6 to 9 and 10 to 21, adjoin and need one call; the tone groups
        // lie on either side of them and need two.
        SetGroup(6, 21, static_cast<int>(id) == IDC_BANK_SAMPLED_ON ? 1 : 0);
        return TRUE;
    default:
        return CDialog::OnCommand(id);
    }
}
