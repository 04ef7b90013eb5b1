// "Sound Filter" (dialog 638): which favourite rankings (1 to 5) a part's sound list shows. It edits
// a copy of the part's favourite-filter switches; switch r - 1 belongs to the ranking r. Rankings
// above the count are not shown.
#pragma once

#include <cstdint>

#include "platform/ui/CDialog.h"

constexpr int FAVORITE_FILTER_SWITCHES = 5;

class CSoundFilterFavorite : public CDialog {
public:
    // More than 5 switches: "Error in the definition of the sound categories!" and the first 5
    // are taken.
    CSoundFilterFavorite(const std::int32_t* switches, int count, CWnd* parent = nullptr);

    void GetSwitches(std::int32_t* switches) const;

    int m_Count = 0;
    std::int32_t m_Switches[FAVORITE_FILTER_SWITCHES] = {};

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};
