/*
 * Lets the user pick one time signature or a set of them, depending on m_Mode. The constructor
 * copies the caller's values into m_Index or m_Flags, BuildDialog makes both groups of buttons and
 * shows one, and DoDataExchange moves the values between the members and the buttons. The caller
 * reads the result from the public members.
 */
#include "app/ui/dialogs/CDialogMeasure.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ui/dialogs/DialogIds.h"

namespace {

// The position in this table is the value of m_Index, the index into m_Flags and the index into
// both control id tables, so all of them must keep one order: index 3 is 12/8.
const char* const kMeasures[MEASURE_COUNT] = {"4/4", "3/4", "2/4", "12/8", "6/8", "2/2", "5/4"};

} // namespace

CDialogMeasure::CDialogMeasure(const int* values, std::uint8_t mode, CWnd* parent)
    : CDialog(IDD_MEASURE, parent), m_Mode(mode)
{
    if (!values)
        return;
    // A single int is read in this mode, while the other branch needs MEASURE_COUNT of them behind
    // the pointer.
    if (m_Mode == MEASURE_SINGLE) {
        m_Index = values[0];
    } else {
        for (int i = 0; i < MEASURE_COUNT; ++i)
            m_Flags[i] = values[i];
    }
}

void CDialogMeasure::BuildDialog()
{
    SetWindowText("Style Filter: Measure");
    auto* layout = new QVBoxLayout(this);
    // One group of radio buttons (one choice) and one of check boxes (a set); only the group of the
    // dialog's mode is shown.
    auto* single = AddControl<QGroupBox>(0, "Measure");
    auto* singleRows = new QVBoxLayout(single);
    auto* set = AddControl<QGroupBox>(0, "Measure");
    auto* setRows = new QVBoxLayout(set);
    for (int i = 0; i < MEASURE_COUNT; ++i) {
        singleRows->addWidget(AddControl<QRadioButton>(IDC_MEASURE_RADIO[i], kMeasures[i]));
        setRows->addWidget(AddControl<QCheckBox>(IDC_MEASURE_CHECK[i], kMeasures[i]));
    }
    single->setVisible(m_Mode == MEASURE_SINGLE);
    set->setVisible(m_Mode != MEASURE_SINGLE);
    layout->addWidget(single);
    layout->addWidget(set);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
    // The fixed size follows the layout's size hint, so the hidden group takes no room.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CDialogMeasure::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    if (m_Mode != MEASURE_SINGLE) {
        for (int i = 0; i < MEASURE_COUNT; ++i)
            DDX_Check(dx, IDC_MEASURE_CHECK[i], m_Flags[i]);
        return;
    }
    // Replaces the caption set in BuildDialog, which remains for the set of check boxes.
    SetWindowText("Select the Measure");
    // The radio index: the checked button of the group, -1 when none is.
    if (dx->m_bSaveAndValidate) {
        m_Index = -1;
        for (int i = 0; i < MEASURE_COUNT; ++i) {
            auto* button = GetDlgItemAs<QAbstractButton>(IDC_MEASURE_RADIO[i]);
            if (button && button->isChecked())
                m_Index = i;
        }
        return;
    }
    // An index outside the table, such as -1, matches no button and checks none.
    for (int i = 0; i < MEASURE_COUNT; ++i) {
        if (auto* button = GetDlgItemAs<QAbstractButton>(IDC_MEASURE_RADIO[i]))
            button->setChecked(i == m_Index);
        else
            dx->m_bFail = true;
    }
}
