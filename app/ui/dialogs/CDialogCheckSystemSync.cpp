#include "app/ui/dialogs/CDialogCheckSystemSync.h"

#include "app/ui/dialogs/MidiDialogIds.h"

CDialogCheckSystemSync::CDialogCheckSystemSync(CInstrument* arranger, CInstrumentApplication* app, int)
    : CDialogMidiCheck(IDD_CHECK_SYSTEM_SYNC, MIDI_CHECK_SYSTEM_SYNC, arranger, app)
{
}

std::vector<CDialogMidiCheck::Row> CDialogCheckSystemSync::MakeRows()
{
    // Mode 4 plays songs: the SMF rows; otherwise the style rows.
    if (Mode() == 4)
        return {{"Sync Rx", {"On"}, ""}, {"Mode", {"Auto"}, ""}, {"SMF Start/Stop Tx", {"On"}, ""},
                {"SMF Clock Tx", {"On"}, ""}};
    return {{"Sync Rx", {"On"}, ""}, {"Mode", {"Auto"}, ""}, {"Stl Start/Stop Tx", {"On"}, ""},
            {"Stl Clock Tx", {"On"}, ""}};
}
