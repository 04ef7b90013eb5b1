/*
 * Asks which style parts and which range of style elements a set of modifications is to be
 * confirmed for. The constructor takes the indices of the current element, BuildDialog lays out
 * the part boxes and the range buttons, and DoDataExchange moves the choices between controls and
 * members. Each exchange also turns the range into three indices, in which -1 stands for no
 * restriction. Choose wraps the whole course, from the modal run to the copied result.
 */
#include "app/ui/dialogs/CDialogStyleFreeze.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ui/dialogs/DialogIds.h"

namespace {

const char* const kTrackLabels[STYLE_PARTS_COUNT] = {"Drums ", "Bass",  "ACC 1", "ACC 2 ",
                                                     "ACC 3",  "ACC 4", "ACC 5", "ACC 6"};

// An index outside the table gives an empty string, so a text can be formatted for any element
// indices.
const char* NameOf(const STYLE_NAME_ENTRY* table, int count, int index)
{
    return index >= 0 && index < count ? table[index].Name : "";
}

} // namespace

CDialogStyleFreeze::CDialogStyleFreeze(int chordType, int variation, int division, CWnd* parent)
    : CDialog(IDD_STYLE_FREEZE, parent),
      m_CurrentChordType(chordType),
      m_CurrentVariation(variation),
      m_CurrentDivision(division)
{
    // Every part starts chosen; the first exchange copies these flags to the check boxes.
    for (auto& flag : m_Tracks)
        flag = 1;
}

STYLE_FREEZE_SCOPE CDialogStyleFreeze::GetScope() const
{
    STYLE_FREEZE_SCOPE scope;
    for (int i = 0; i < STYLE_PARTS_COUNT; ++i)
        scope.Tracks[i] = m_Tracks[i];
    scope.ChordType = m_ChordType;
    scope.Variation = m_Variation;
    scope.Division = m_Division;
    return scope;
}

int CDialogStyleFreeze::Choose(int chordType, int variation, int division, STYLE_FREEZE_SCOPE* scope, CWnd* parent)
{
    CDialogStyleFreeze dialog(chordType, variation, division, parent);
    if (dialog.DoModal() != IDOK)
        return IDCANCEL;
    // A cancelled dialog leaves the caller's scope untouched; after OK a null scope only drops the
    // result.
    if (scope)
        *scope = dialog.GetScope();
    return IDOK;
}

void CDialogStyleFreeze::BuildDialog()
{
    SetWindowText("Confirm the modifications");
    auto* layout = new QVBoxLayout(this);
    auto* parts = AddControl<QGroupBox>(0, "Style parts");
    auto* partRows = new QHBoxLayout(parts);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    // Parts 0 to 3 (drums to ACC 2) fill the left column, the others the right one.
    for (int i = 0; i < STYLE_PARTS_COUNT; ++i)
        (i < 4 ? left : right)->addWidget(AddControl<QCheckBox>(IDC_FREEZE_TRACK[i], kTrackLabels[i]));
    partRows->addLayout(left);
    partRows->addLayout(right);
    layout->addWidget(parts);

    auto* range = AddControl<QGroupBox>(0, "Confirm the modifications");
    auto* rangeRows = new QVBoxLayout(range);
    // The buttons get their texts from SetRangeTexts at the end of each exchange, since these
    // depend on the current element.
    for (int id : IDC_FREEZE_RANGE)
        rangeRows->addWidget(AddControl<QRadioButton>(id, ""));
    layout->addWidget(range);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CDialogStyleFreeze::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    for (int i = 0; i < STYLE_PARTS_COUNT; ++i)
        DDX_Check(dx, IDC_FREEZE_TRACK[i], m_Tracks[i]);
    if (dx->m_bSaveAndValidate) {
        for (int i = 0; i < 4; ++i) {
            auto* button = GetDlgItemAs<QAbstractButton>(IDC_FREEZE_RANGE[i]);
            // If no button is checked, m_Range keeps its earlier value.
            if (button && button->isChecked())
                m_Range = i;
        }
    } else {
        for (int i = 0; i < 4; ++i)
            if (auto* button = GetDlgItemAs<QAbstractButton>(IDC_FREEZE_RANGE[i]))
                button->setChecked(i == m_Range);
    }
    // Each higher range lifts one more restriction. For chord type 5, variation 1, division 3,
    // range 0 gives 5, 1, 3, range 2 gives -1, -1, 3 and range 3 gives -1 throughout.
    m_ChordType = m_Range > 0 ? -1 : m_CurrentChordType;
    m_Variation = m_Range > 1 ? -1 : m_CurrentVariation;
    m_Division = m_Range > 2 ? -1 : m_CurrentDivision;
    SetRangeTexts();
}

void CDialogStyleFreeze::SetRangeTexts()
{
    const char* division = NameOf(DIVISION_NAMES, STYLE_DIVISIONS, m_CurrentDivision);
    const char* chord = NameOf(CHORD_TYPE_NAMES, STYLE_CHORDS, m_CurrentChordType);
    // The index counts from 0, the shown number from 1.
    const int variation = m_CurrentVariation + 1;
    CString text;
    text.Format("only for the chord %s of %s %d", chord, division, variation);
    SetDlgItemText(IDC_FREEZE_RANGE[0], text);
    text.Format("all chord types of %s %d", division, variation);
    SetDlgItemText(IDC_FREEZE_RANGE[1], text);
    text.Format("all chord types of %s 1, %s 2, %s 3", division, division, division);
    // The two fill divisions are listed with three variations, the others with a fourth.
    if (m_CurrentDivision != STYLE_DIVISION_FILL_UP && m_CurrentDivision != STYLE_DIVISION_FILL_DOWN)
        text.AppendFormat(", %s 4", division);
    SetDlgItemText(IDC_FREEZE_RANGE[2], text);
    SetDlgItemText(IDC_FREEZE_RANGE[3], "all chord types, all variations, and all divisions");
}
