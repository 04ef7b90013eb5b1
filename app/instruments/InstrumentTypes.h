// Ids, limits and the message buffer of VEXA's instruments.
#pragma once

#include <cstdint>

#include "app/shared/InstrumentIds.h"
#include "platform/base/Types.h"

inline bool IsControllerId(int id)
{
    return id <= INSTRUMENT_CONTROLLER_1 && id >= INSTRUMENT_CONTROLLER_3;
}
inline bool IsArrangerId(int id)
{
    return id >= INSTRUMENT_QL_4M && id <= INSTRUMENT_QL_6;
}

// Parts of one instrument: 1 to 25.
constexpr int INSTRUMENT_MAX_PARTS = 25;

// A message as the program builds it for sending: status first; SysEx from F0 to F7.
constexpr int MIDI_MESSAGE_MAX = 200;
struct MIDI_MESSAGE {
    std::int32_t Length = 0;
    BYTE Data[MIDI_MESSAGE_MAX] = {};
};

// Copies the length and the first length bytes (a length outside 0 to 200 copies none).
void MidiMessageCopy(MIDI_MESSAGE* target, const MIDI_MESSAGE* source);
// Length 0, all bytes 0.
void MidiMessageClear(MIDI_MESSAGE* message);
// Sets the message from bytes; false (message cleared) for a length outside 0 to 200.
bool MidiMessageSet(MIDI_MESSAGE* message, const BYTE* bytes, int length);
