// "Style Filter: Tempo" (dialog 597): the tempo range of the style-list filter, in BPM. A maximum
// below the minimum is told and the two are exchanged.
#pragma once

#include "platform/ui/CDialog.h"

class CDialogTempo : public CDialog {
public:
    CDialogTempo(int minimum, int maximum, CWnd* parent = nullptr);

    int m_Minimum;
    int m_Maximum;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};
