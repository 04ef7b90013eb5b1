/*
 * Shows up to twelve parameters of an effect type as sliders and keeps the sheet's m_Values in
 * step with them. Attach has to come first, since the sheet supplies the type, the values and the
 * live mode. ParameterOfRow maps a row to its parameter, and both DoDataExchange and UpdateValues
 * go through it, so they agree on which rows are in use. A slider move runs through OnHScroll into
 * UpdateValues, which stores the positions and either sends the changed ones or marks the page as
 * modified.
 */
#include "app/ui/dialogs/CDlgParameterPageMFX.h"

#include <algorithm>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/arranger/QLModelTables.h"
#include "app/instruments/ParameterValueText.h"
#include "app/ui/dialogs/CParameterEditMFX.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/CSliderCtrl.h"
#include "platform/ui/CStatic.h"

namespace {

// One text for each control of IDC_MFX_TEXT, in the same order; DoDataExchange decides whether
// they are visible.
const char* const kNoDialogTexts[3] = {
    "We apologize for the inconvenience - but the parameter dialogue for this MFX type is not availaable in "
    "this version of MIRUVO",
    "As there are 83 different types of MFX and each of them requires its own dialogue, it takes some time to "
    "design/develop all 83 dialogues.",
    "We will add further dialogues in the next releases and we expect to have all dialogues available in August "
    "2015.\n\nThank you for your patience!"};

// The editor's sliders lie horizontally.
class CHorizontalSlider : public CSliderCtrl {
public:
    // Takes the parent alone, as AddControl passes no orientation.
    explicit CHorizontalSlider(QWidget* parent) : CSliderCtrl(parent, false) {}
};

} // namespace

CDlgParameterPageMFX::CDlgParameterPageMFX() : CPropertyPage(IDD_PARAMETER_PAGE_MFX) {}

void CDlgParameterPageMFX::Attach(CParameterEditMFX* sheet, int number, int first, int count)
{
    m_pSheet = sheet;
    m_Number = number;
    // The range counts from 0 and the caption from 1. With first 0, page 1 and a count of 20, from
    // is 12 and to is 20, giving "Parameters 13 - 20". A page that starts at or past the count
    // gets no numbers.
    const int from = first + 12 * number;
    const int to = std::min(from + 12, std::max(count, from + 1));
    if (count <= from)
        m_Caption = "Parameters";
    else
        m_Caption.Format("Parameters %d - %d", from + 1, to);
}

// Null until Attach has been called, or when the sheet has no record; a non-null result also means
// m_pSheet is set.
const EFFECT_TYPE_RECORD* CDlgParameterPageMFX::Type() const
{
    return m_pSheet ? m_pSheet->GetTypeRecord() : nullptr;
}

int CDlgParameterPageMFX::ParameterOfRow(int row) const
{
    const EFFECT_TYPE_RECORD* type = Type();
    if (!type || row < 0 || row >= MFX_PAGE_ROWS)
        return -1;
    // With first 0, row 3 of page 1 is parameter 15. The 12 has to agree with MFX_PAGE_ROWS, or
    // pages would overlap or leave gaps.
    const int b = m_pSheet->m_First + 12 * m_Number + row;
    if (b >= type->ParameterCount || b >= EFFECT_PARAMETERS)
        return -1;
    // A parameter without a name hides its own row; the rows after it do not move up.
    const char* name = type->Parameters[b].Name;
    return name && *name ? b : -1;
}

void CDlgParameterPageMFX::BuildDialog()
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setColumnMinimumWidth(1, 260);
    grid->setColumnStretch(1, 1);
    for (int r = 0; r < MFX_PAGE_ROWS; ++r) {
        auto* label = AddControl<CStatic>(IDC_MFX_LABEL[r], "");
        label->setMinimumWidth(110);
        auto* slider = AddControl<CHorizontalSlider>(IDC_MFX_SLIDER[r]);
        slider->setTickPosition(QSlider::NoTicks);
        slider->OnPositionChanged = [this](int) { OnHScroll(); };
        m_Sliders[r] = slider;
        auto* value = AddControl<CEdit>(IDC_MFX_VALUE[r], "");
        value->setReadOnly(true);
        value->setFixedWidth(90);
        value->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, r, 0);
        grid->addWidget(slider, r, 1);
        grid->addWidget(value, r, 2);
    }
    layout->addLayout(grid);
    for (int i = 0; i < 3; ++i) {
        auto* text = AddControl<CStatic>(IDC_MFX_TEXT[i], kNoDialogTexts[i]);
        text->setWordWrap(true);
        text->setMinimumWidth(420);
        layout->addWidget(text);
    }
    layout->addStretch(1);
}

void CDlgParameterPageMFX::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    // Taking the values reads the sliders in the same way as a move does, but sends nothing.
    if (dx->m_bSaveAndValidate) {
        UpdateValues(false);
        return;
    }
    const EFFECT_TYPE_RECORD* type = Type();
    for (int r = 0; r < MFX_PAGE_ROWS; ++r) {
        const int b = ParameterOfRow(r);
        const bool shown = b >= 0;
        for (int id : {IDC_MFX_LABEL[r], IDC_MFX_SLIDER[r], IDC_MFX_VALUE[r]})
            if (QWidget* control = GetDlgItem(id))
                control->setVisible(shown);
        // A shown row also proves that type is not null, which the lines below depend on.
        if (!shown)
            continue;
        const EFFECT_PARAMETER_RECORD& parameter = type->Parameters[b];
        SetDlgItemText(IDC_MFX_LABEL[r], parameter.Name);
        // The range goes in before the position, because a slider limits its position to the range
        // it has at that moment.
        m_Sliders[r]->SetRange(parameter.Minimum, parameter.Maximum);
        m_Sliders[r]->SetPos(m_pSheet->m_Values[b]);
    }
    // Without any type the rows are hidden as well, but the texts stay hidden too.
    const bool noParameters = type && type->ParameterCount <= 0;
    for (int id : IDC_MFX_TEXT)
        if (QWidget* text = GetDlgItem(id))
            text->setVisible(noParameters);
    if (type)
        UpdateValues(false);
}

void CDlgParameterPageMFX::UpdateValues(bool fromSlider)
{
    const EFFECT_TYPE_RECORD* type = Type();
    if (!type || !GetSafeHwnd())
        return;
    bool changed[MFX_PAGE_ROWS] = {};
    for (int r = 0; r < MFX_PAGE_ROWS; ++r) {
        const int b = ParameterOfRow(r);
        if (b < 0)
            continue;
        const int position = m_Sliders[r]->GetPos();
        // Compared before the stored value is overwritten; this is the only record of which rows
        // have to be sent.
        changed[r] = position != m_pSheet->m_Values[b];
        m_pSheet->m_Values[b] = position;
        SetDlgItemText(IDC_MFX_VALUE[r], FormatEffectValue(type->Parameters[b].DisplayType, position));
    }
    const bool live = m_pSheet->IsLive();
    // Only a slider move in live mode leaves the page unmodified, since its values go out at once.
    // Every other call marks it, including the one that ends a filling exchange.
    if (!(live && fromSlider))
        SetModified(TRUE);
    // A second pass, so that all positions are in m_Values before the first parameter is sent.
    if (live && fromSlider)
        for (int r = 0; r < MFX_PAGE_ROWS; ++r)
            if (changed[r])
                m_pSheet->SendParameter(ParameterOfRow(r));
}

void CDlgParameterPageMFX::OnHScroll()
{
    UpdateValues(true);
}
