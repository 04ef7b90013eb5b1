#include "app/ui/dialogs/CDialogCheckSystemStyle.h"

#include "app/ui/dialogs/MidiDialogIds.h"

CDialogCheckSystemStyle::CDialogCheckSystemStyle(CInstrument* arranger, CInstrumentApplication* app, int)
    : CDialogMidiCheck(IDD_CHECK_SYSTEM_STYLE, MIDI_CHECK_SYSTEM_STYLE, arranger, app)
{
}

std::vector<CDialogMidiCheck::Row> CDialogCheckSystemStyle::MakeRows()
{
    return {{"Rx", {"On"}, ""},
            {"Rx Channel", {MidiCheckChannelText(ArrangerChannel(0))}, ""},
            {"Style Volume Rx", {"On"}, ""},
            {"Style Pc Rx", {"On"}, ""},
            {"Tx", {"On"}, ""},
            {"Tx Channel", {MidiCheckChannelText(ArrangerChannel(1))}, ""}};
}
