// A page of the MIDI-settings check: the receive settings of the sixteen song parts, with the song
// receive test per part or for all.
#pragma once

#include "app/ui/dialogs/CDialogMidiCheck.h"

class CDialogCheckPartsSongRx : public CDialogMidiCheck {
public:
    // The last argument is not used.
    CDialogCheckPartsSongRx(CInstrument* arranger, CInstrumentApplication* app, int unused = 0);

protected:
    std::vector<CString> MenuPath() const override { return {"Edit Song Parts"}; }
    std::vector<Row> MakeRows() override;
    void OnCheck(int row) override;
    bool HasCheckAll() const override { return true; }
    bool HasCurrentTest() const override { return true; }
};
