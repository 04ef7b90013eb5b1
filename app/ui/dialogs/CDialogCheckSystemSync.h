// A page of the MIDI-settings check: the synchronisation settings: the SMF rows when songs play via
// MIDI THRU, the style rows otherwise.
#pragma once

#include "app/ui/dialogs/CDialogMidiCheck.h"

class CDialogCheckSystemSync : public CDialogMidiCheck {
public:
    // The last argument is not used.
    CDialogCheckSystemSync(CInstrument* arranger, CInstrumentApplication* app, int unused = 0);

protected:
    std::vector<CString> MenuPath() const override { return {"Edit Systems", "Sync"}; }
    std::vector<Row> MakeRows() override;
};
