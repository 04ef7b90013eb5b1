/*
 * Lets the user pick the division, variation and chord type used for style elements whose marker
 * does not tell them. The constructor takes the three starting values, BuildDialog lays out one
 * combo box per value, and OnInitDialog fills them with those values selected. From then on
 * OnChosen writes each choice straight into the matching member, and GetValues hands the members
 * out. The list of variations depends on the chosen division, so the two values have to be kept in
 * step.
 */
#include "app/ui/dialogs/CImportStyleDefault.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/songs/CEditorStyle.h"
#include "app/songs/StyleImport.h"
#include "app/ui/dialogs/CStyleElementDialog.h"
#include "app/ui/dialogs/DialogCombos.h"
#include "app/ui/dialogs/EditorDialogIds.h"
#include "platform/ui/CComboBox.h"

CImportStyleDefault::CImportStyleDefault(int division, int variation, int chordType, CWnd* parent)
    : CDialog(IDD_IMPORT_DEFAULTS, parent), m_Division(division), m_Variation(variation), m_ChordType(chordType)
{
}

// The members follow each choice at once, not only on OK, so the caller has to look at the result
// of DoModal before taking them over.
void CImportStyleDefault::GetValues(int* division, int* variation, int* chordType) const
{
    if (division)
        *division = m_Division;
    if (variation)
        *variation = m_Variation;
    if (chordType)
        *chordType = m_ChordType;
}

void CImportStyleDefault::BuildDialog()
{
    SetWindowText("Default Parameters for Import of Styles");
    auto* layout = new QVBoxLayout(this);
    auto* first = AddControl<QLabel>(0, "The style elements in the MIDI file are assigned to the different divisions, "
                                        "variations, and chords in the style depending on the names of the markers "
                                        "(found in the MIDI file)");
    first->setWordWrap(true);
    layout->addWidget(first);
    auto* second = AddControl<QLabel>(0, "If some values cannot be determined by the PC, the user has two options:  "
                                         "Either the related element is ignored or the default values defined (in this "
                                         "dialog) are used instead.");
    second->setWordWrap(true);
    layout->addWidget(second);
    const std::pair<int, const char*> groups[3] = {{IDC_DEFAULT_DIVISION, "If division not defined"},
                                                   {IDC_DEFAULT_VARIATION, "If variation is not defined"},
                                                   {IDC_DEFAULT_CHORD, "If chord is not defined"}};
    // Kept parallel to groups: entry i is the id of the frame around combo box i.
    const int groupIds[3] = {1295, 1296, 0};
    auto* row = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto* group = AddControl<QGroupBox>(groupIds[i], groups[i].second);
        auto* inside = new QVBoxLayout(group);
        CComboBox* combo = AddControl<CComboBox>(groups[i].first);
        // The id is copied into the lambda, since i and the groups array are gone by the time a
        // choice is made.
        const int id = groups[i].first;
        connect(combo, &QComboBox::currentIndexChanged, this, [this, id](int) { OnChosen(id); });
        inside->addWidget(combo);
        row->addWidget(group);
    }
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
    setMinimumWidth(560);
}

BOOL CImportStyleDefault::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The variation list reads m_Division, which the constructor has already set, so it fits the
    // division from the start.
    for (int id : {IDC_DEFAULT_DIVISION, IDC_DEFAULT_VARIATION, IDC_DEFAULT_CHORD})
        FillCombo(id);
    return TRUE;
}

// Refills one list and passes the matching member as the value to select. Each list also gets the
// row for ignoring the element, which stands for STYLE_DEFAULT_IGNORE.
void CImportStyleDefault::FillCombo(int id)
{
    CComboBox* combo = GetDlgItemAs<CComboBox>(id);
    const char* const ignore = " -- ignore element -- ";
    if (id == IDC_DEFAULT_DIVISION) {
        CStyleElementDialog::FillStyleCombo(combo, ignore, STYLE_DEFAULT_IGNORE, STYLE_CHOICE_DIVISION, 0, m_Division);
    } else if (id == IDC_DEFAULT_VARIATION) {
        // Variations count from 0, so a division with three of them has 0 to 2. A remembered 3
        // would have no row there and is pulled back to 2, the last one.
        if (StyleVariationCount(m_Division) == 3 && m_Variation == 3)
            m_Variation = 2;
        CStyleElementDialog::FillStyleCombo(combo, ignore, STYLE_DEFAULT_IGNORE, STYLE_CHOICE_VARIATION, m_Division,
                                            m_Variation);
    } else {
        CStyleElementDialog::FillStyleCombo(combo, ignore, STYLE_DEFAULT_IGNORE, STYLE_CHOICE_CHORD, 0, m_ChordType);
    }
}

// Runs on each index change, including one caused by a list being cleared. Then nothing is
// selected and the member keeps its value.
void CImportStyleDefault::OnChosen(int id)
{
    CComboBox* combo = GetDlgItemAs<CComboBox>(id);
    if (!combo || combo->GetCurSel() < 0)
        return;
    const int value = ComboSelectedItem(combo, STYLE_DEFAULT_IGNORE);
    if (id == IDC_DEFAULT_DIVISION) {
        m_Division = value;
        // A fill division can offer fewer variations, so the list is built anew for it, and
        // FillCombo corrects m_Variation if needed. m_Division must already hold the new value
        // here.
        if (value == STYLE_DIVISION_FILL_UP || value == STYLE_DIVISION_FILL_DOWN)
            FillCombo(IDC_DEFAULT_VARIATION);
    } else if (id == IDC_DEFAULT_VARIATION) {
        m_Variation = value;
    } else {
        m_ChordType = value;
    }
}
