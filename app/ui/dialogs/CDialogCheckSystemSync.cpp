/*
 * Lists four synchronisation settings as fixed text, chosen by the operation mode at the moment
 * the rows are made.
 */
#include "app/ui/dialogs/CDialogCheckSystemSync.h"

#include "app/shared/OperationMode.h"
#include "app/ui/dialogs/MidiDialogIds.h"

CDialogCheckSystemSync::CDialogCheckSystemSync(CInstrument* arranger, CInstrumentApplication* app, int)
    : CDialogMidiCheck(IDD_CHECK_SYSTEM_SYNC, MIDI_CHECK_SYSTEM_SYNC, arranger, app)
{
}

std::vector<CDialogMidiCheck::Row> CDialogCheckSystemSync::MakeRows()
{
    // Songs via MIDI THRU: the SMF rows; otherwise the style rows.
    if (Mode() == OPERATION_MODE_SONGS_THRU)
        return {{"Sync Rx", {"On"}, ""}, {"Mode", {"Auto"}, ""}, {"SMF Start/Stop Tx", {"On"}, ""},
                {"SMF Clock Tx", {"On"}, ""}};
    // Both sets have four rows in the same order with the same values; only the labels of the last
    // two change, from SMF to Stl.
    return {{"Sync Rx", {"On"}, ""}, {"Mode", {"Auto"}, ""}, {"Stl Start/Stop Tx", {"On"}, ""},
            {"Stl Clock Tx", {"On"}, ""}};
}
