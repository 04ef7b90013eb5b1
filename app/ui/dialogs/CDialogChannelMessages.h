// "Reset All Controllers" (kind 0) or "All Sounds Off" (kind 1) on the MIDI channels the user ticks,
// sent through an instrument: controller 121 or 120 with value 0 per ticked channel, 50 ms apart,
// with the progress window.
#pragma once

#include "platform/ui/CDialog.h"

class CInstrument;
class CInstrumentApplication;

class CDialogChannelMessages : public CDialog {
public:
    CDialogChannelMessages(CInstrument* instrument, int kind, CInstrumentApplication* app, CWnd* parent = nullptr);

    // 1 ticked; all ticked at the start.
    int m_Channels[16];

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // "Send".
    void OnOK() override;
    // Not while the messages go out.
    void OnCancel() override;
    void OnSelectAll();
    void OnSelectNone();

private:
    CInstrument* m_pInstrument;
    int m_Kind;
    CInstrumentApplication* m_pApp;
    bool m_Sending = false;

    DECLARE_MESSAGE_MAP()
};
