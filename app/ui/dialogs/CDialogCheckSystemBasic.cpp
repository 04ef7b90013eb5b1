#include "app/ui/dialogs/CDialogCheckSystemBasic.h"

#include "app/ui/dialogs/MidiDialogIds.h"

CDialogCheckSystemBasic::CDialogCheckSystemBasic(CInstrument* arranger, CInstrumentApplication* app, int)
    : CDialogMidiCheck(IDD_CHECK_SYSTEM_BASIC, MIDI_CHECK_SYSTEM_BASIC, arranger, app)
{
}

std::vector<CDialogMidiCheck::Row> CDialogCheckSystemBasic::MakeRows()
{
    return {{"Rx", {"On"}, ""},
            {"Rx Channel", {MidiCheckChannelText(ArrangerChannel(3))}, ""},
            {"Performance Pc Rx", {"On"}, ""},
            {"Master Volume Rx", {"On"}, ""},
            {"Tx", {"On"}, ""},
            {"Tx Channel", {MidiCheckChannelText(ArrangerChannel(2))}, ""}};
}
