// "Bank Filter" (dialog 332): which banks of the sound module a part's sound list shows. It edits a
// copy of the part's bank-filter switches (1 shown, 0 hidden), one per row of SOUND_BANK; the rows
// 0 to 27 have check boxes, the others are handed back unchanged. Four buttons switch the first
// tone technology (internal and expansion banks) or the sampled technology on or off.
#pragma once

#include <cstdint>

#include "platform/ui/CDialog.h"

constexpr int BANK_FILTER_SWITCHES = 39;

class CSoundFilterBank : public CDialog {
public:
    // More than 39 switches: "Error in the definition of the sound banks!" and the first 39 are
    // taken.
    CSoundFilterBank(const std::int32_t* switches, int count, CWnd* parent = nullptr);

    // After OK: the first m_Count switches into switches.
    void GetSwitches(std::int32_t* switches) const;
    BOOL OnCommand(UINT id) override;

    int m_Count = 0;
    std::int32_t m_Switches[BANK_FILTER_SWITCHES] = {};

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    // Switches first to last set to on, and only their check boxes shown again.
    void SetGroup(int first, int last, int on);
};
