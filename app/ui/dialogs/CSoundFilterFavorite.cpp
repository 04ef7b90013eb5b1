/*
 * Edits a copy of the ranking switches through check boxes listed from the highest ranking down.
 * The switches are stored from ranking 1 up, so CheckOfRanking ties the two orders together for
 * both BuildDialog and DoDataExchange. The caller fetches the result with GetSwitches.
 */
#include "app/ui/dialogs/CSoundFilterFavorite.h"

#include <algorithm>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ui/dialogs/SoundDialogIds.h"
#include "platform/base/MessageBox.h"

namespace {

// From the top: the rankings 5 to 1.
const char* const kRankings[FAVORITE_FILTER_SWITCHES] = {"5: Premium Class, Excellent", "4: Very good",
                                                         "3: Good, Better than Standard", "2:  Standard Quality",
                                                         "1: Below Standard"};

// The ids fall as the ranking rises: ranking 1 has IDC_FAVORITE_RANKING_1 itself, ranking 5 the id
// four below it.
int CheckOfRanking(int ranking)
{
    return IDC_FAVORITE_RANKING_1 - (ranking - 1);
}

} // namespace

CSoundFilterFavorite::CSoundFilterFavorite(const std::int32_t* switches, int count, CWnd* parent)
    : CDialog(IDD_SOUND_FILTER_FAVORITE, parent)
{
    if (count > FAVORITE_FILTER_SWITCHES) {
        AfxMessageBox("Error in the definition of the sound categories!", MB_OK | MB_ICONERROR);
        count = FAVORITE_FILTER_SWITCHES;
    }
    // A negative count becomes 0, which hides every box; the copy below then does nothing.
    m_Count = std::max(count, 0);
    for (int i = 0; i < m_Count && switches; ++i)
        m_Switches[i] = switches[i];
}

void CSoundFilterFavorite::GetSwitches(std::int32_t* switches) const
{
    for (int i = 0; i < m_Count && switches; ++i)
        switches[i] = m_Switches[i];
}

void CSoundFilterFavorite::BuildDialog()
{
    SetWindowText("Sound Filter");
    auto* layout = new QVBoxLayout(this);
    auto* group = AddControl<QGroupBox>(0, "Ranking");
    auto* rows = new QVBoxLayout(group);
    for (int i = 0; i < FAVORITE_FILTER_SWITCHES; ++i) {
        // Turns the position from the top into the ranking: i = 0 gives 5, i = 4 gives 1. With a
        // count of 3, the first two boxes are made but hidden.
        const int ranking = FAVORITE_FILTER_SWITCHES - i;
        auto* check = AddControl<QCheckBox>(CheckOfRanking(ranking), kRankings[i]);
        check->setVisible(ranking <= m_Count);
        rows->addWidget(check);
    }
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
    // Ties the dialog to its layout's size hint, so hidden rankings leave no gap and the user
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CSoundFilterFavorite::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    for (int ranking = 1; ranking <= m_Count; ++ranking) {
        // Ranking r sits in switch r - 1. A value other than 0 shows as checked and is saved as 1.
        int value = m_Switches[ranking - 1] != 0 ? 1 : 0;
        DDX_Check(dx, CheckOfRanking(ranking), value);
        if (dx->m_bSaveAndValidate)
            m_Switches[ranking - 1] = value;
    }
}
