/*
 * Copies, clears and fills message buffers of fixed size, checking the length before each copy so
 * that none runs past Data.
 */
#include "app/instruments/InstrumentTypes.h"

#include <cstring>

void MidiMessageCopy(MIDI_MESSAGE* target, const MIDI_MESSAGE* source)
{
    if (!target || !source)
        return;
    int length = source->Length;
    target->Length = length;
    if (length > 0 && length <= MIDI_MESSAGE_MAX)
        std::memcpy(target->Data, source->Data, static_cast<size_t>(length));
}

void MidiMessageClear(MIDI_MESSAGE* message)
{
    if (!message)
        return;
    message->Length = 0;
    std::memset(message->Data, 0, sizeof(message->Data));
}

bool MidiMessageSet(MIDI_MESSAGE* message, const BYTE* bytes, int length)
{
    // Clearing comes before the checks, so a refused call leaves an empty message; bytes must not
    // point into this message's own Data.
    MidiMessageClear(message);
    if (!message || length < 0 || length > MIDI_MESSAGE_MAX || (length > 0 && !bytes))
        return false;
    message->Length = length;
    if (length > 0)
        std::memcpy(message->Data, bytes, static_cast<size_t>(length));
    return true;
}
