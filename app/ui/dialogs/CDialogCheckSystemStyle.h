// A page of the MIDI-settings check: the style settings with the arranger's two style-control
// channels.
#pragma once

#include "app/ui/dialogs/CDialogMidiCheck.h"

class CDialogCheckSystemStyle : public CDialogMidiCheck {
public:
    // The last argument is not used.
    CDialogCheckSystemStyle(CInstrument* arranger, CInstrumentApplication* app, int unused = 0);

protected:
    std::vector<CString> MenuPath() const override { return {"Edit Systems", "Style"}; }
    std::vector<Row> MakeRows() override;
};
