// A page of the MIDI-settings check: "Rx SysEx", "Tx SysEx" and "Soft Thru" of the arranger's
// system parameters; the Soft Thru check sends the loop probe and opens the MIDI supervisor in MIDI
// THRU mode.
#pragma once

#include "app/ui/dialogs/CDialogMidiCheck.h"

class CDialogCheckSystemParameter : public CDialogMidiCheck {
public:
    // The last argument is not used.
    CDialogCheckSystemParameter(CInstrument* arranger, CInstrumentApplication* app, int unused = 0);

protected:
    std::vector<CString> MenuPath() const override { return {"Edit System", "Parameters"}; }
    std::vector<Row> MakeRows() override;
    void OnCheck(int row) override;
};
