// What the pages of the MIDI-settings check do with the arranger, without windows: the steps of the
// receive tests (a text for "Current Test", a message to send, a pause), the text of the box shown
// before a test, and the rows of the MIDI supervisor.
//
// A receive test plays a note on a part's channel, changes the part's sound and plays the note
// again, for each part tested. A tone part whose channel is off (16) is skipped with a text that
// says so: its note would be a message of another status.
#pragma once

#include <vector>

#include "app/instruments/InstrumentTypes.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CInstrument;
class CInstrumentQL;

enum MIDI_CHECK_STEP_KIND {
    MIDI_CHECK_STEP_TEXT = 0,  // "Current Test" shows text
    MIDI_CHECK_STEP_SEND = 1,  // message goes out (checksumStart 0: none)
    MIDI_CHECK_STEP_WAIT = 2,  // a pause of waitMs
};

struct MIDI_CHECK_STEP {
    int kind = MIDI_CHECK_STEP_TEXT;
    CString text;
    MIDI_MESSAGE message;
    int checksumStart = 0;
    DWORD waitMs = 0;
};

// The tone parts' buttons pass these part numbers; 0 tests all tone parts.
constexpr int MIDI_CHECK_ALL_PARTS = 0;

// A channel as the pages show it: 1 to 16 for 0 to 15, "Off" for any other value.
CString MidiCheckChannelText(int channel);
// The part's receive channel of its kind (the song channel for song, the style/tone channel for
// style and tone): 0 to 15, 16 off, -1 when the part does not exist.
int MidiCheckPartChannel(CInstrument* arranger, int part, bool song);

// The song receive test: n = 1 to 16 one song part, 0 all sixteen.
std::vector<MIDI_CHECK_STEP> MidiCheckSongReceiveSteps(CInstrument* arranger, int n);
// The tone receive test: part 16 to the part count - 1 one tone part, 0 all of them.
std::vector<MIDI_CHECK_STEP> MidiCheckToneReceiveSteps(CInstrumentQL* arranger, int part);
// The boxes before the tests (program name VEXA).
CString MidiCheckSongReceiveText(int n);
CString MidiCheckToneReceiveText(CInstrument* arranger, int part);

// The rows of the MIDI supervisor's list, "\t"-separated: part filter below 0 all parts, else one
// row; style rows (the eight style parts) or song rows (the sixteen song parts); MIDI THRU mode
// reads the probe acknowledgement of the input thread, MIDI OUT mode its channels seen. No rows
// without the arranger's input thread.
std::vector<CString> MidiSupervisorRows(CInstrumentQL* arranger, int partFilter, bool style, bool thru);
