/*
 * Turns MIDI numbers into display text, message sizes, frequencies and colours, using constant
 * tables and switches and no changing state. The text functions write into a buffer of the caller
 * and bound each write by a fixed size, 8 for notes and 32 for the rest, so a buffer must be at
 * least that large. Null pointers are checked first: text functions then write nothing, numeric
 * ones return 0.
 */
#include "suite/MidiNames.h"

#include <cstdio>
#include <cstring>

#include "suite/ArticulationNames.h"
#include "suite/CDataMIDI.h"

namespace {

// Naturals carry a trailing space so that each name is two characters wide and octave numbers line
// up.
const char* const NoteNames[12] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "};

// Frequencies of the pitch classes in the lowest octave (note 0 to 11).
const double NoteBaseFrequencies[12] = {16.351598, 17.323914, 18.354048, 19.445436, 20.601722, 21.826764,
                                        23.124651, 24.499715, 25.956544, 27.5,      29.135235, 30.867706};

// The index is the controller number, so the "CC nnn" entries must stay as place holders; removing
// one would shift every later name. Entries 80 and 81 take their text from the articulation names.
const char* const ControllerNames[128] = {
    "Bank Select MSB",
    "Modulation",
    "Breath Controller",
    "CC 003",
    "Foot Controller",
    "Portamento Time",
    "Data Entry MSB",
    "Volume",
    "Balance",
    "CC 009",
    "Pan",
    "Expression",
    "Effect Control 1",
    "Effect Control 2",
    "CC 014",
    "CC 015",
    "Tone Modifier 1",
    "Tone Modifier 2",
    "Tone Modifier 3",
    "Tone Modifier 4",
    "CC 020",
    "CC 021",
    "CC 022",
    "CC 023",
    "CC 024",
    "CC 025",
    "CC 026",
    "CC 027",
    "CC 028",
    "CC 029",
    "CC 030",
    "CC 031",
    "Bank Select LSB",
    "Modulation LSB",
    "Breath Ctrl LSB",
    "CC 035",
    "Foot Ctrl  LSB",
    "Portam. Time LSB",
    "Data Entry LSB",
    "Volume LSB",
    "Balance LSB",
    "CC 041",
    "Pan LSB",
    "Expression LSB",
    "Effect Ctrl 1 LB",
    "Effect Ctrl 2 LB",
    "CC 046",
    "CC 047",
    "Tone Modif. 1 LB",
    "Tone Modif. 2 LB",
    "Tone Modif. 3 LB",
    "Tone Modif. 4 LB",
    "CC 052",
    "CC 053",
    "CC 054",
    "CC 055",
    "CC 056",
    "CC 057",
    "CC 058",
    "CC 059",
    "CC 060",
    "CC 061",
    "CC 062",
    "CC 063",
    "Hold",
    "Portamento",
    "Sostenuto",
    "Soft",
    "Legato",
    "Hold 2",
    "Sound Control 1: Variation",
    "Filter Resonance",
    "Release Time",
    "Attack Time",
    "Cutoff",
    "Decay Time",
    "Vibrato Rate",
    "Vibrato Depth",
    "Vibrato Delay",
    "Sound Ctrl 10",
    ARTICULATION_STACCATO,
    ARTICULATION_FALL,
    "General Purp. 7",
    "General Purp. 8",
    "Portamento Ctrl",
    "CC 085",
    "CC 086",
    "CC 087",
    "HR Velo. Prefix",
    "CC 089",
    "CC 090",
    "Reverb",
    "Tremolo",
    "Chorus",
    "Celeste Depth",
    "Phaser Depth",
    "Data Increment",
    "Data Decrement",
    "NRPN LSB",
    "NRPN MSB",
    "RPN LSB",
    "RPN MSB",
    "CC 102",
    "CC 103",
    "CC 104",
    "CC 105",
    "CC 106",
    "CC 107",
    "CC 108",
    "CC 109",
    "CC 110",
    "CC 111",
    "CC 112",
    "CC 113",
    "CC 114",
    "CC 115",
    "CC 116",
    "CC 117",
    "CC 118",
    "CC 119",
    "All Sounds Off",
    "Reset All Ctrls",
    "Local Control",
    "All Notes Off",
    "OMNI Mode Off",
    "OMNI Mode On",
    "MONO Mode On",
    "POLY Mode On",
};

} // namespace

void NoteGetName(const unsigned char* note, char* out)
{
    if (!note || !out)
        return;
    // Note 61 gives 61 % 12 = 1 and 61 / 12 - 1 = 4, so "C#4"; note 0 gives "C -1". Even 255
    // yields only "D#20", which fits the 8 characters.
    std::snprintf(out, 8, "%s%d", NoteNames[*note % 12], *note / 12 - 1);
}

void ControllerGetName(const unsigned char* controller, char* out)
{
    ControllerGetName(controller, out, false);
}

void ControllerGetName(const unsigned char* controller, char* out, bool shortName)
{
    if (!controller || !out)
        return;
    const char* name = "UNKNOWN";
    // An unsigned char reaches 255 but the table ends at 127, so this check keeps the index inside
    // it.
    if (*controller < 128)
        name = ControllerNames[*controller];
    if (shortName && *controller == 2)
        name = "Breath Ctrl";
    else if (shortName && *controller == 70)
        name = "Sound Ctrl 1 Var";
    std::snprintf(out, 32, "%s", name);
}

int ChannelMessageSize(const CDataMIDI* data)
{
    if (!data)
        return 0;
    // The size includes the status byte, and the mask ignores the channel: 0x93 counts as 0x90 and
    // gives 3.
    switch (data->m_Status & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
        return 3;
    case 0xC0:
    case 0xD0:
        return 2;
    default:
        return 0;
    }
}

double NoteGetFrequency(const CDataMIDI* data)
{
    if (!data)
        return 0.0;
    double frequency = NoteBaseFrequencies[data->m_Data1 % 12];
    // Each octave doubles the frequency; notes 0 to 11 skip the loop and return the table value
    // itself.
    for (int octave = data->m_Data1 / 12; octave > 0; --octave)
        frequency *= 2.0;
    return frequency;
}

void ChannelSummaryGetText(int code, char* out)
{
    if (!out)
        return;
    if (code >= 0 && code <= 15) {
        std::snprintf(out, 32, "Ch %d", code + 1);
        return;
    }
    const char* text = nullptr;
    switch (code) {
    case 21:
        text = "no channel data";
        break;
    case 28:
        text = "multiple channels";
        break;
    case 32:
        text = "not determined";
        break;
    case 120:
        text = "not defined";
        break;
    default:
        // The buffer is not even terminated here, so a caller that may pass other codes has to
        // fill it beforehand.
        return;
    }
    std::snprintf(out, 32, "%s", text);
}

// Expects the class with the channel bits already cleared: 0x90 gives blue, but 0x93 matches no
// case and gives 0, which is black. With red in the low byte, 0x0000FF for class 0xF0 is pure red.
DWORD StatusGetColour(int statusClass)
{
    switch (statusClass) {
    case 0x80:
        return 0x880000;
    case 0x90:
        return 0xFF0000;
    case 0xA0:
        return 0x009977;
    case 0xB0:
        return 0x008000;
    case 0xC0:
        return 0x8515AA;
    case 0xD0:
        return 0x005577;
    case 0xE0:
        return 0x00CCBB;
    case 0xF0:
        return 0x0000FF;
    default:
        return 0;
    }
}
