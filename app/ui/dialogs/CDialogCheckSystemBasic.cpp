/*
 * Lists six basic settings for the user to compare with the arranger; the two channels are worked
 * out when the rows are made, the rest is fixed text.
 */
#include "app/ui/dialogs/CDialogCheckSystemBasic.h"

#include "app/midi/KeyOperations.h"
#include "app/ui/dialogs/MidiDialogIds.h"

CDialogCheckSystemBasic::CDialogCheckSystemBasic(CInstrument* arranger, CInstrumentApplication* app, int)
    : CDialogMidiCheck(IDD_CHECK_SYSTEM_BASIC, MIDI_CHECK_SYSTEM_BASIC, arranger, app)
{
}

std::vector<CDialogMidiCheck::Row> CDialogCheckSystemBasic::MakeRows()
{
    return {{"Rx", {"On"}, ""},
            {"Rx Channel", {MidiCheckChannelText(ArrangerChannel(KEY_PATCH_PERFORMANCE_2))}, ""},
            {"Performance Pc Rx", {"On"}, ""},
            {"Master Volume Rx", {"On"}, ""},
            {"Tx", {"On"}, ""},
            {"Tx Channel", {MidiCheckChannelText(ArrangerChannel(KEY_PATCH_PERFORMANCE))}, ""}};
}
