// Puts a long SysEx together again from the pieces of at most 256 bytes in which it travels
// through the message rings: the first piece begins with F0, the last ends with F7, and the ones
// between are data bytes. Room for the longest SysEx is taken once, at construction.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/Types.h"
#include "platform/midi/MidiTypes.h"

class CSysExJoiner {
public:
    // The longest SysEx put together; a longer one is dropped whole.
    static constexpr size_t kMaxLength = MIDI_SYSEX_MAX_LENGTH;

    CSysExJoiner();

    // Takes the next long message of one sender. True, with the whole message (the piece itself,
    // or the joiner's own bytes, valid until the next call), when a message is complete; a piece
    // that is no SysEx at all comes back as it is. False while a SysEx waits for its rest, and for
    // what cannot be put together: a rest without its beginning, a SysEx that a new one cuts short
    // or one too long (counted in Dropped).
    bool Take(const BYTE* piece, int length, const BYTE** whole, int* wholeLength);
    // A piece of the sender was lost: the SysEx that waits for its rest is dropped (counted), and
    // its rest with it.
    void Break();
    // Pieces and SysEx dropped so far.
    size_t Dropped() const { return m_Dropped; }

private:
    std::vector<BYTE> m_Bytes;
    size_t m_Length = 0;
    bool m_Open = false;     // a SysEx waits for its rest
    bool m_TooLong = false;  // the open one is dropped: its pieces are skipped up to its end
    size_t m_Dropped = 0;
};
