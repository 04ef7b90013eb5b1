// "Confirm the modifications" (dialog 816): which style parts and which range of style elements a
// freeze of the current element's modifications covers. The caller runs DoModal and, on IDOK,
// takes GetScope.
#pragma once

#include <cstdint>

#include "app/songs/CEditorStyle.h"
#include "platform/ui/CDialog.h"

class CDialogStyleFreeze : public CDialog {
public:
    // The current element's indices; every part chosen, the range "all".
    CDialogStyleFreeze(int chordType, int variation, int division, CWnd* parent = nullptr);

    STYLE_FREEZE_SCOPE GetScope() const;

    // The dialog as the transport asks for it (CSongApplication::ChooseStyleFreezeScope): IDOK
    // with the scope, or IDCANCEL.
    static int Choose(int chordType, int variation, int division, STYLE_FREEZE_SCOPE* scope, CWnd* parent = nullptr);

    std::int32_t m_Tracks[STYLE_PARTS_COUNT];
    std::int32_t m_ChordType = -1;
    std::int32_t m_Variation = -1;
    std::int32_t m_Division = -1;
    // The range choice: 0 the one element, 1 its chord types, 2 its division's variations, 3 all.
    int m_Range = 3;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void SetRangeTexts();

    std::int32_t m_CurrentChordType;
    std::int32_t m_CurrentVariation;
    std::int32_t m_CurrentDivision;
};
