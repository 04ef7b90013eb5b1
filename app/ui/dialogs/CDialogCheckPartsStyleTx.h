// A page of the MIDI-settings check: the transmit settings of the eight style parts; every check
// opens the MIDI supervisor for the style parts in MIDI OUT mode.
#pragma once

#include "app/ui/dialogs/CDialogMidiCheck.h"

class CDialogCheckPartsStyleTx : public CDialogMidiCheck {
public:
    // The last argument is not used.
    CDialogCheckPartsStyleTx(CInstrument* arranger, CInstrumentApplication* app, int unused = 0);

protected:
    std::vector<CString> MenuPath() const override { return {"Edit Style Parts"}; }
    std::vector<Row> MakeRows() override;
    void OnCheck(int row) override;
    bool HasCheckAll() const override { return true; }
};
