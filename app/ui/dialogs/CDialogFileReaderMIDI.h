// "MIDI File Reader": which channels of a Standard MIDI File to read (0 all channels, 1 only the
// messages without a channel of the master channel, n + 1 MIDI channel n) and which files to write:
// CSV with hexadecimal or decimal coding, MIDI message files. The caller may preset the three
// output flags and reads the choices after OK.
#pragma once

#include "platform/ui/CDialog.h"

class CComboBox;

class CDialogFileReaderMIDI : public CDialog {
public:
    explicit CDialogFileReaderMIDI(CWnd* parent = nullptr);

    int m_Channels = 0;
    int m_HexadecimalCsv = 0;
    int m_DecimalCsv = 0;
    int m_MessageFiles = 0;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    CComboBox* m_pChannels = nullptr;
    bool m_Filled = false;
};
