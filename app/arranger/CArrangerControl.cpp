/*
 * Keeps the style selection, the arranger settings and the style-list filter at known values.
 * Construction and SetDefaults give the plain fields their start values, while the two filter
 * arrays are owned separately, allocated on request and freed by the destructor. The selection is
 * a pair of kind and index, which GetSelectedStyle resolves through the instrument's style lists.
 */
#include "app/arranger/CArrangerControl.h"

#include <algorithm>
#include <new>

#include "app/arranger/CInstrumentQL.h"

const char ArrangerModeNames[ARRANGER_MODE_NAMES][32] = {
    "Standard", "Pianist 1", "Pianist 2", "Accordion 1", "Accordion 2", "Accordion 3",
    "Guitarist", "Intelligent", "Easy", "", "", "",
};

CArrangerControl::CArrangerControl()
{
    SetDefaults();
}

CArrangerControl::~CArrangerControl()
{
    FreeFilterArrays();
}

void CArrangerControl::SetDefaults()
{
    // Kind -1 means that nothing is selected; GetSelectedStyle tests for it.
    m_SelectedKind = m_SelectedIndex = -1;
    m_PreviousKind = m_PreviousIndex = -1;
    m_PerformanceStylesShown = 0;
    m_ExternalStylesShown = 0;
    std::fill(std::begin(m_PartFlags), std::end(m_PartFlags), 0);
    m_SecondStyleChannel = 9;
    m_StyleChannel = 9;
    m_MainPageValue = 0;
    m_ArrangerMode = 0;
    m_ArrangerModeFixed = 1;
    m_Tempo = 120;
    m_Variation = 1;
    m_ActiveVariation = 1;
    m_IntroArmed = 0;
    m_IntroVariation = 1;
    m_EndingArmed = 0;
    m_EndingVariation = 1;
    m_FillInAuto = 1;
    m_FillInHalfBar = 0;
    m_PanelValue = 0;
    m_BassInversion = 1;
    m_HoldArranger = 1;
    m_SyncStart = 0;
    m_SyncStartStop = 0;
    m_FillInRitardando = 0;
    m_TempoRitardandoFill = 8;
    m_TempoRitardando = 20;
    m_TempoChangeLength = 480;
    PatchInit(&m_StylePatch);
    m_PageFirstIndex = m_PageFirstKind = m_PageLastIndex = m_PageLastKind = 0;
    m_TimeSignatureFilterOn = 0;
    std::fill(std::begin(m_TimeSignatureFlags), std::end(m_TimeSignatureFlags), 1);
    m_TempoFilterOn = 0;
    m_TempoMinimum = 40;
    m_TempoMaximum = 240;
    m_CategoryFilterMode = 1;
}

void CArrangerControl::AllocFilterArrays(int categoryCount, int selectedCount)
{
    // Freeing first keeps a repeated call from leaking and sets both counts to 0, so a failed
    // allocation leaves a null pointer with count 0.
    FreeFilterArrays();
    if (categoryCount > 0) {
        m_CategoryFlags = new (std::nothrow) std::int32_t[static_cast<size_t>(categoryCount)];
        if (m_CategoryFlags) {
            std::fill(m_CategoryFlags, m_CategoryFlags + categoryCount, 1);
            m_CategoryFlagCount = categoryCount;
        }
    }
    if (selectedCount > 0) {
        m_SelectedCategories = new (std::nothrow) std::int32_t[static_cast<size_t>(selectedCount)];
        if (m_SelectedCategories) {
            // With the default filter mode 1, the entry value 1 makes category 1 the one that
            // ApplyStyleFilter shows.
            std::fill(m_SelectedCategories, m_SelectedCategories + selectedCount, 1);
            m_SelectedCategoryCount = selectedCount;
        }
    }
}

void CArrangerControl::FreeFilterArrays()
{
    delete[] m_CategoryFlags;
    delete[] m_SelectedCategories;
    m_CategoryFlags = nullptr;
    m_SelectedCategories = nullptr;
    m_CategoryFlagCount = 0;
    m_SelectedCategoryCount = 0;
}

STYLE_TYPE* CArrangerControl::GetSelectedStyle(CInstrumentQL* instrument) const
{
    // Only the kind decides whether there is a selection. Index -1 with kind 1 goes on to
    // GetStyle, which answers with the instrument's current-style record.
    if (!instrument || m_SelectedKind < 0)
        return nullptr;
    return instrument->GetStyle(m_SelectedIndex, m_SelectedKind);
}
