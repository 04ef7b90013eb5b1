// The reset of chosen controllers of chosen parts to fixed initial values, as control changes on the
// part's receive channel or as data sets to the part's GS address: the rows in sending order, which
// parts a choice covers, the messages of a part, and the send itself (long: run it on a worker).
#pragma once

#include <functional>
#include <vector>

#include "app/instruments/InstrumentTypes.h"

class CInstrument;

// The part choices besides a part index.
constexpr int PART_INIT_ALL_PARTS = 500;
constexpr int PART_INIT_TONE_PARTS = 521;
constexpr int PART_INIT_STYLE_PARTS = 555;
constexpr int PART_INIT_SONG_PARTS = 569;
// The transmission modes.
constexpr int PART_INIT_SYSEX = 0;
constexpr int PART_INIT_CONTROL_CHANGE = 1;
// The check groups, in the order of their ids (1501 to 1516); the last one ("Equalizer") sends
// nothing.
constexpr int PART_INIT_GROUPS = 16;
constexpr int PART_INIT_EQUALIZER = 15;
// The pause before each part's messages (ms).
constexpr DWORD PART_INIT_PAUSE = 50;

struct PART_INIT_CHOICE {
    int Part = PART_INIT_ALL_PARTS;
    int Mode = PART_INIT_CONTROL_CHANGE;
    // Group g (check box 1501 + g) ticked: all but "Equalizer" at first.
    int Groups[PART_INIT_GROUPS] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
};

// Whether the part is sent to: not of kind 3, covered by the choice, with a receive channel 0 to 15.
bool PartInitCovers(CInstrument* instrument, int part, int choice);
// The messages of one part in sending order (SysEx with the checksum byte 0: the send fills it in).
std::vector<MIDI_MESSAGE> PartInitMessages(const CInstrument* instrument, int part, const PART_INIT_CHOICE& choice);
// Sends to every covered part, in part order: the pause, then its messages through the instrument.
// progress(part index, part count) before each part. The number of parts sent to.
int SendPartInit(CInstrument* instrument, const PART_INIT_CHOICE& choice,
                 const std::function<void(int part, int count)>& progress = {});
