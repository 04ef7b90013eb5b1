// "Style Filter: Measure" (dialog 619): in mode 1 one time signature chosen with radio buttons
// ("Select the Measure"; the transport asks a new song's time signature with it), otherwise the set
// of the seven time signatures a style filter lets through, with check boxes. Order of both: 4/4,
// 3/4, 2/4, 12/8, 6/8, 2/2, 5/4 (TimeSignatureToIndex).
#pragma once

#include <cstdint>

#include "platform/ui/CDialog.h"

constexpr int MEASURE_SINGLE = 1;

class CDialogMeasure : public CDialog {
public:
    // values: seven ints; in mode 1 the first is the index, otherwise the seven flags. Null: index
    // 0, no flags.
    CDialogMeasure(const int* values, std::uint8_t mode, CWnd* parent = nullptr);

    std::uint8_t m_Mode;
    int m_Flags[7] = {};
    int m_Index = 0;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};
