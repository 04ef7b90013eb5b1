// A page of the MIDI-settings check: the receive settings of the tone parts, with the tone receive
// test per part or for all.
#pragma once

#include "app/ui/dialogs/CDialogMidiCheck.h"

class CDialogCheckPartsToneRx : public CDialogMidiCheck {
public:
    // The last argument is not used.
    CDialogCheckPartsToneRx(CInstrument* arranger, CInstrumentApplication* app, int unused = 0);

protected:
    std::vector<CString> MenuPath() const override { return {"Edit Tone Parts"}; }
    std::vector<Row> MakeRows() override;
    void OnCheck(int row) override;
    bool HasCheckAll() const override { return true; }
    bool HasCurrentTest() const override { return true; }
    CString Note() const override;
};
