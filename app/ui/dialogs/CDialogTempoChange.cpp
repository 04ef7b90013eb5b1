/*
 * Edits four settings for tempo variations: a switch for the fill-in ritardando, two percentages
 * and a length in ticks. The constructor stores the caller's values, BuildDialog lays out one
 * control for each, and DoDataExchange moves the values both ways and checks the ranges printed
 * beside the fields.
 */
#include "app/ui/dialogs/CDialogTempoChange.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/dialogs/SoundDialogIds.h"
#include "platform/ui/CEdit.h"

// The switch is kept as an int of 1 or 0, because DDX_Check exchanges an int and not a bool.
CDialogTempoChange::CDialogTempoChange(bool fillInRitardando, int fillChange, int change, int length, CWnd* parent)
    : CDialog(IDD_TEMPO_CHANGE, parent), m_FillInRitardando(fillInRitardando ? 1 : 0), m_FillChange(fillChange),
      m_Change(change), m_Length(length)
{
}

void CDialogTempoChange::BuildDialog()
{
    SetWindowText("Tempo Variations");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(AddControl<QCheckBox>(IDC_TEMPO_FILL_RITARDANDO, "Fill-In Ritardando"), 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Tempo Change of the Ritardando Fill-In"), this), 1, 0);
    grid->addWidget(AddControl<CEdit>(IDC_TEMPO_FILL_CHANGE, ""), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("% (5 ... 92)"), this), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Tempo Change of Ritardando/Accelerando"), this), 2, 0);
    grid->addWidget(AddControl<CEdit>(IDC_TEMPO_CHANGE, ""), 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("% (5 ... 92)"), this), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Tempo Change CPT"), this), 3, 0);
    grid->addWidget(AddControl<CEdit>(IDC_TEMPO_CHANGE_LENGTH, ""), 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ticks (0 ... 3825)"), this), 3, 2);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Each range check directly follows the transfer of its own field, so it tests the number just
// read and a failure belongs to that field. Both limits count as valid: 5 and 92 pass, 4 and 93 do
// not. The limits are repeated in the label texts of BuildDialog and have to change together with
// them.
void CDialogTempoChange::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_TEMPO_FILL_RITARDANDO, m_FillInRitardando);
    DDX_Text(dx, IDC_TEMPO_FILL_CHANGE, m_FillChange);
    DDV_MinMaxInt(dx, m_FillChange, 5, 92);
    DDX_Text(dx, IDC_TEMPO_CHANGE, m_Change);
    DDV_MinMaxInt(dx, m_Change, 5, 92);
    DDX_Text(dx, IDC_TEMPO_CHANGE_LENGTH, m_Length);
    DDV_MinMaxInt(dx, m_Length, 0, 3825);
}
