// "MIDI Connection": sends one note (on, and off a second later) or one control change to an
// enabled instrument on a chosen channel, to hear whether MIDI reaches it. The boxes take the
// choices at once; a change of the event type refills the number and value boxes.
#pragma once

#include "platform/ui/CDialog.h"

class CComboBox;
class CInstrumentApplication;

class CDialogTestMIDI : public CDialog {
public:
    explicit CDialogTestMIDI(CInstrumentApplication* app, int unused = 0, CWnd* parent = nullptr);

    // The choices (defaults: the sound module, channel 1, a note 60 of velocity 45; controller 7,
    // value 100). INSTRUMENT_NONE: no instrument is enabled.
    int m_InstrumentId = 0;
    int m_Channel = 0;
    int m_Status = 144;
    int m_Note = 60;
    int m_Controller = 7;
    int m_Velocity = 45;
    int m_ControllerValue = 100;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnCancel() override;
    void OnSend();

private:
    void FillNumbers();
    void FillValues();
    void TakeSelections();
    void ShowDevices();

    CInstrumentApplication* m_pApp;
    CComboBox* m_pInstruments = nullptr;
    CComboBox* m_pChannels = nullptr;
    CComboBox* m_pTypes = nullptr;
    CComboBox* m_pNumbers = nullptr;
    CComboBox* m_pValues = nullptr;
    bool m_Sending = false;
    bool m_Filling = false;

    DECLARE_MESSAGE_MAP()
};
