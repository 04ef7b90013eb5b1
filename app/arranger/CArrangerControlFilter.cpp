// CArrangerControl: the style-list filter and the previous-page walk of the style page.
#include <algorithm>

#include "app/arranger/CArrangerControl.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/shared/TimeSignatures.h"

// Recomputes the Visible mark of the styles in each list from scratch, so a style hidden by an
// earlier filter comes back when it passes now. The data lock is held throughout because the lists
// may otherwise be resized during the walk.
void CArrangerControl::ApplyStyleFilter(CInstrumentQL* instrument)
{
    if (!instrument)
        return;
    auto data = instrument->LockData();
    // Mode 1 compares with the one selected category; a missing array means no category filter.
    const bool oneCategory = m_CategoryFilterMode == 1 && m_SelectedCategories && m_SelectedCategoryCount > 0;
    const bool categorySet = m_CategoryFilterMode == 2 && m_CategoryFlags && m_CategoryFlagCount > 0;
    for (int kind = 0; kind < STYLE_KINDS; ++kind) {
        const int count = instrument->GetStyleCount(kind);
        for (int i = 0; i < count; ++i) {
            STYLE_TYPE* style = instrument->GetStyle(i, kind);
            if (!style)
                continue;
            BYTE visible = 1;
            const int category = style->Category;
            if (oneCategory && category != m_SelectedCategories[0])
                visible = 0;
            else if (categorySet && category >= 0 && category < m_CategoryFlagCount && m_CategoryFlags[category] == 0)
                visible = 0;
            // Both limits are inclusive: with 40 to 240, a tempo of 240 stays visible. A tempo of
            // 0 or below counts as unknown and passes.
            if (m_TempoFilterOn && style->Tempo > 0 && (style->Tempo < m_TempoMinimum || style->Tempo > m_TempoMaximum))
                visible = 0;
            if (m_TimeSignatureFilterOn && style->Numerator > 0 && style->Denominator > 0) {
                const int signature = TimeSignatureToIndex(style->Numerator, style->Denominator);
                // A signature without an index has no flag to test, so the filter leaves it
                // visible.
                if (signature >= 0 && m_TimeSignatureFlags[signature] == 0)
                    visible = 0;
            }
            style->Visible = visible;
        }
    }
}

// Steps back from the given position, itself excluded, to the count-th visible style. With all
// styles visible, index 5 and count 2 pass 4 and end at 3.
void FindSelectedStyleBackward(const CArrangerControl*, CInstrumentQL* instrument, int index, int kind, int* outIndex,
                               int* outKind, int count)
{
    int resultIndex = 0;
    int resultKind = 0;
    if (instrument) {
        auto data = instrument->LockData();
        int k = std::clamp(kind, 0, STYLE_KINDS - 1);
        // An index past the end of the list is cut to the list's length, so the walk starts at its
        // last style.
        int i = std::min(index, instrument->GetStyleCount(k)) - 1;
        int found = 0;
        if (count <= 0) {
            resultIndex = index;
            resultKind = kind;
        }
        while (count > 0) {
            // A loop rather than a single step, so that empty lists are crossed on the way to a
            // lower kind.
            while (i < 0 && k > 0) {
                --k;
                i = instrument->GetStyleCount(k) - 1;
            }
            if (i < 0)
                break;  // before the first internal style: internal index 0
            const STYLE_TYPE* style = instrument->GetStyle(i, k);
            if (style && style->Visible == 1 && ++found == count) {
                resultIndex = i;
                resultKind = k;
                break;
            }
            --i;
        }
    }
    if (outIndex)
        *outIndex = std::max(resultIndex, 0);
    if (outKind)
        *outKind = std::max(resultKind, 0);
}
