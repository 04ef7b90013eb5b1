// A page of the MIDI-settings check: the basic settings with the arranger's two performance
// channels.
#pragma once

#include "app/ui/dialogs/CDialogMidiCheck.h"

class CDialogCheckSystemBasic : public CDialogMidiCheck {
public:
    // The last argument is not used.
    CDialogCheckSystemBasic(CInstrument* arranger, CInstrumentApplication* app, int unused = 0);

protected:
    std::vector<CString> MenuPath() const override { return {"Edit Systems", "Basic"}; }
    std::vector<Row> MakeRows() override;
};
