// "Default Parameters for Import of Styles" (dialog 796): the division, variation and chord type a
// marker gets when its name does not tell, each also "ignore element" (255).
#pragma once

#include <cstdint>

#include "platform/ui/CDialog.h"

class CImportStyleDefault : public CDialog {
public:
    CImportStyleDefault(int division, int variation, int chordType, CWnd* parent = nullptr);

    // The three values (any out may be null).
    void GetValues(int* division, int* variation, int* chordType) const;

    std::int32_t m_Division;
    std::int32_t m_Variation;
    std::int32_t m_ChordType;

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;

private:
    void FillCombo(int id);
    void OnChosen(int id);
};
