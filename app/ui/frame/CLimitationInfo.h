// The information box (dialog 813): a title, up to seven lines and up to three buttons chosen by a
// case number 0 to 12, with an optional "Do not show this message again" check box. Only its
// buttons close it: Enter, Escape and the close box do nothing. After it ran, the caller reads
// m_Result and m_DoNotShow.
#pragma once

#include "platform/ui/CDialog.h"

class CFrameApplication;
class CInstrument;

class CLimitationInfo : public CDialog {
public:
    CLimitationInfo(CFrameApplication* application, int caseNumber, short instrumentId);

    static constexpr int kMaxLines = 10;

    // The case's texts for the product name: the title, the lines (count of them) and the texts of
    // the left, centre and right buttons (empty: hidden); sets the buttons' result values and
    // whether the check box shows.
    void BuildInfoText(const char* product, CString& title, CString lines[kMaxLines], int& lineCount,
                       CString buttons[3]);

    int m_DoNotShow = 0;
    int m_Result = -1;
    int m_Case;
    BYTE m_bCheckShown = 0;
    int m_LeftResult = 0;
    int m_CentreResult = 0;
    int m_RightResult = 0;
    CInstrument* m_pInstrument = nullptr;
    CFrameApplication* m_pApplication;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override {}
    void OnCancel() override {}

    void OnButtonLeft();
    void OnButtonCentre();
    void OnButtonRight();

    DECLARE_MESSAGE_MAP()

private:
    void ApplyResult(int value);
};
