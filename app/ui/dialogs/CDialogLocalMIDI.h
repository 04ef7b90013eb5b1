// "MIDI Local Control": Local On or Off per MIDI channel, for the song parts (part group 1, the 16
// channels) or the style parts (part group 2, the channels of DRUMS, BASS, ACC 1 to ACC 6). The
// caller reads the 16 flags (indexed by MIDI channel) and the part group after OK, stores them in
// the instrument and sends them.
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/CDialog.h"

class CInstrument;
class CComboBox;

class CDialogLocalMIDI : public CDialog {
public:
    explicit CDialogLocalMIDI(CInstrument* instrument, CWnd* parent = nullptr);

    int GetPartGroup() const { return m_PartGroup; }
    // 1 Local On, per MIDI channel.
    int m_Local[16];
    // The MIDI channel of each row; -1: the row stands for no channel (hidden, or a style part
    // whose channel is off, whose row is disabled).
    int m_ChannelOfRow[16];

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnAllOff();
    void OnAllOn();
    void OnGroupChanged();

private:
    void BuildChannelMap();
    void ShowRows();
    void SetAllRows(bool on);

    CInstrument* m_pInstrument;
    int m_PartGroup = 1;
    CString m_RowNames[16];
    CComboBox* m_pGroup = nullptr;

    DECLARE_MESSAGE_MAP()
};
