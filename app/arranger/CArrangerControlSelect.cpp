// CArrangerControl: the selection of a style. The notices and sends that go with a selection made
// on VEXA's side come with the style control's own issue; what the arranger's replies need is the
// selection itself.
#include "app/arranger/CArrangerControl.h"

#include "app/arranger/CInstrumentQL.h"
#include "app/core/CWorkspaceSettings.h"
#include "app/instruments/CInstrumentApplication.h"

void CArrangerControl::SelectStyle(STYLE_TYPE* style, CInstrumentQL* instrument, bool, CInstrumentApplication* app)
{
    CWorkspaceSettings* settings = app ? app->GetWorkspaceSettings() : nullptr;
    if (!instrument || !settings || !settings->GetInstrumentSettings(instrument->m_TypeId))
        return;
    m_PreviousKind = m_SelectedKind;
    m_PreviousIndex = m_SelectedIndex;
    if (style) {
        m_SelectedIndex = style->ListIndex;
        m_SelectedKind = style->Kind;
    } else {
        m_SelectedIndex = -1;
        m_SelectedKind = STYLE_KIND_EXTERNAL;
    }
}
