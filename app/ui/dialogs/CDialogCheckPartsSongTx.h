// A page of the MIDI-settings check: the transmit settings of the sixteen song parts; every check
// opens the MIDI supervisor for the song parts in MIDI OUT mode.
#pragma once

#include "app/ui/dialogs/CDialogMidiCheck.h"

class CDialogCheckPartsSongTx : public CDialogMidiCheck {
public:
    // The last argument is not used.
    CDialogCheckPartsSongTx(CInstrument* arranger, CInstrumentApplication* app, int unused = 0);

protected:
    std::vector<CString> MenuPath() const override { return {"Edit Song Parts"}; }
    std::vector<Row> MakeRows() override;
    void OnCheck(int row) override;
    bool HasCheckAll() const override { return true; }
};
