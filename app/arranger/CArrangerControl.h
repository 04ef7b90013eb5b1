// The style-control state of a QL arranger: the selected style, the arranger settings shown on the
// style page and sent with the configuration, and the style-list filter.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"
#include "suite/Patch.h"

class CInstrumentApplication;
class CInstrumentQL;
struct STYLE_TYPE;

constexpr int ARRANGER_MODE_NAMES = 12;
constexpr int ARRANGER_TIME_SIGNATURES = 7;
// The arranger-mode names, rows 0 to 8 named, rows 9 to 11 empty.
extern const char ArrangerModeNames[ARRANGER_MODE_NAMES][32];

class CArrangerControl {
public:
    CArrangerControl();
    ~CArrangerControl();
    CArrangerControl(const CArrangerControl&) = delete;
    CArrangerControl& operator=(const CArrangerControl&) = delete;

    // Every field to its default (the filter arrays are kept).
    void SetDefaults();
    // Category flags and selected categories with these numbers of entries, every entry 1; a count
    // stays 0 when it is not positive or its allocation fails.
    void AllocFilterArrays(int categoryCount, int selectedCount);
    void FreeFilterArrays();
    // The style of the selected index and kind; null without an instrument or selection.
    STYLE_TYPE* GetSelectedStyle(CInstrumentQL* instrument) const;
    // (CArrangerControlSelect.cpp) The selection becomes the previous one; the style (null: an
    // external style that cannot be identified, index -1 kind 1) becomes the selected one. Nothing
    // without an application, an instrument or its settings record. The caller holds the
    // instrument's data lock.
    void SelectStyle(STYLE_TYPE* style, CInstrumentQL* instrument, bool send, CInstrumentApplication* app);

    std::int32_t m_SelectedKind = -1;
    std::int32_t m_SelectedIndex = -1;
    std::int32_t m_PreviousKind = -1;
    std::int32_t m_PreviousIndex = -1;
    BYTE m_PerformanceStylesShown = 0;
    BYTE m_ExternalStylesShown = 0;
    BYTE m_PartFlags[16] = {};
    std::int32_t m_SecondStyleChannel = 9;  // 0-based
    std::int32_t m_StyleChannel = 9;        // 0-based
    std::int32_t m_MainPageValue = 0;
    std::int32_t m_ArrangerMode = 0;        // row of ArrangerModeNames; -1 none
    BYTE m_ArrangerModeFixed = 1;
    std::int32_t m_Tempo = 120;
    std::int32_t m_Variation = 1;           // 0 to 3
    std::int32_t m_ActiveVariation = 1;
    BYTE m_IntroArmed = 0;
    std::int32_t m_IntroVariation = 1;
    BYTE m_EndingArmed = 0;
    std::int32_t m_EndingVariation = 1;
    BYTE m_FillInAuto = 1;
    BYTE m_FillInHalfBar = 0;
    std::int32_t m_PanelValue = 0;
    BYTE m_BassInversion = 1;
    BYTE m_HoldArranger = 1;
    BYTE m_SyncStart = 0;
    BYTE m_SyncStartStop = 0;
    BYTE m_FillInRitardando = 0;
    std::int32_t m_TempoRitardandoFill = 8;  // per cent, 5 to 92
    std::int32_t m_TempoRitardando = 20;     // per cent, 5 to 92
    std::int32_t m_TempoChangeLength = 480;  // ticks, 0 to 3825
    MIDI_PATCH_TYPE m_StylePatch{};
    std::int32_t m_PageFirstIndex = 0;
    std::int32_t m_PageFirstKind = 0;
    std::int32_t m_PageLastIndex = 0;
    std::int32_t m_PageLastKind = 0;
    BYTE m_TimeSignatureFilterOn = 0;
    std::int32_t m_TimeSignatureFlags[ARRANGER_TIME_SIGNATURES] = {1, 1, 1, 1, 1, 1, 1};
    BYTE m_TempoFilterOn = 0;
    std::int32_t m_TempoMinimum = 40;
    std::int32_t m_TempoMaximum = 240;
    std::int32_t m_CategoryFilterMode = 1;  // 1 one category, 2 a set, else none
    std::int32_t m_CategoryFlagCount = 0;
    std::int32_t* m_CategoryFlags = nullptr;
    std::int32_t m_SelectedCategoryCount = 0;
    std::int32_t* m_SelectedCategories = nullptr;
    BYTE m_ArrangerModeCandidates[9] = {};
};
