/*
 * Lets the user edit a minimum and a maximum tempo in BPM, both held in public members that the
 * caller sets through the constructor and reads back after OK. DoDataExchange copies them into the
 * two edit fields and back again, and puts them in order when they are saved.
 */
#include "app/ui/dialogs/CDialogTempo.h"

#include <utility>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/dialogs/SoundDialogIds.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/CEdit.h"

CDialogTempo::CDialogTempo(int minimum, int maximum, CWnd* parent)
    : CDialog(IDD_TEMPO, parent), m_Minimum(minimum), m_Maximum(maximum)
{
}

void CDialogTempo::BuildDialog()
{
    SetWindowText("Style Filter: Tempo");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Min. Tempo"), this), 0, 0);
    grid->addWidget(AddControl<CEdit>(IDC_TEMPO_MINIMUM, ""), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("BPM"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Max. Tempo"), this), 1, 0);
    grid->addWidget(AddControl<CEdit>(IDC_TEMPO_MAXIMUM, ""), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("BPM"), this), 1, 2);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CDialogTempo::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_TEMPO_MINIMUM, m_Minimum);
    DDX_Text(dx, IDC_TEMPO_MAXIMUM, m_Maximum);
    // Runs only when saving and after both fields were read without failure, so the comparison
    // sees two fresh numbers. Typing 140 and 90 shows the message and leaves 90 and 140; equal
    // values pass unchanged.
    if (dx->m_bSaveAndValidate && !dx->m_bFail && m_Maximum < m_Minimum) {
        AfxMessageBox("Your min. tempo was faster than the max tempo. Therefore the min and max values will be "
                      "exchanged!",
                      MB_OK | MB_ICONINFORMATION);
        std::swap(m_Minimum, m_Maximum);
    }
}
