/*
 * Lists six style-control settings for the user to compare with the arranger; the two channels are
 * worked out when the rows are made, the rest is fixed text.
 */
#include "app/ui/dialogs/CDialogCheckSystemStyle.h"

#include "app/midi/KeyOperations.h"
#include "app/ui/dialogs/MidiDialogIds.h"

CDialogCheckSystemStyle::CDialogCheckSystemStyle(CInstrument* arranger, CInstrumentApplication* app, int)
    : CDialogMidiCheck(IDD_CHECK_SYSTEM_STYLE, MIDI_CHECK_SYSTEM_STYLE, arranger, app)
{
}

std::vector<CDialogMidiCheck::Row> CDialogCheckSystemStyle::MakeRows()
{
    return {{"Rx", {"On"}, ""},
            {"Rx Channel", {MidiCheckChannelText(ArrangerChannel(KEY_PATCH_STYLE_CONTROL))}, ""},
            {"Style Volume Rx", {"On"}, ""},
            {"Style Pc Rx", {"On"}, ""},
            {"Tx", {"On"}, ""},
            {"Tx Channel", {MidiCheckChannelText(ArrangerChannel(KEY_PATCH_STYLE_CONTROL_2))}, ""}};
}
