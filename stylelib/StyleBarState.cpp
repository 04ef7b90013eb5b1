// The per-bar state of a pattern track: which notes each bar carries over its end and which
// controller, pitch-wheel and patch values the next bar's record holds; and the bar-state block
// built from it.
#include <algorithm>
#include <cstring>

#include "platform/base/MessageBox.h"
#include "suite/Miruvo.h"
#include "stylelib/StyleInternal.h"

namespace {

bool HasFlag(int value, int flag)
{
    return (value & flag) != 0;
}

// An entry is set when it has the event flag and its low byte is not BAR_STATE_NONE. Values merely
// carried over from earlier bars come without the flag and do not count.
bool IsSet(int value)
{
    return HasFlag(value, BAR_STATE_EVENT) && (value & 0xFF) != BAR_STATE_NONE;
}

// Decides bar d's final values while bar c is the current bar.
void Decide(CTrackMIDI* track, BAR_STATE_RECORD* records, int d, int c)
{
    BAR_STATE_RECORD& bar = records[d];
    const BAR_STATE_RECORD& now = records[c];
    for (int s = 0; s < STYLE_STATE_SLOTS; ++s) {
        int initial = bar.initial[s];
        int current = bar.current[s];
        // A value from before the track's first note wins over a later one in the same bar; the
        // pitch wheel (slot 2) does not use it.
        bool useInitial = s != 2 && IsSet(initial);
        bool useCurrent = IsSet(current);
        bool nowSets = HasFlag(now.initial[s], BAR_STATE_EVENT) || HasFlag(now.current[s], BAR_STATE_EVENT);
        // Drops a change when bar c sets the same slot before its first note and no crossing note
        // was seen at the change; the patch (slot 3) is exempt from this rule. A change made
        // before the track's first note is dropped too, except for the pitch wheel.
        bool suppressed =
            (!HasFlag(current, BAR_STATE_CROSSING) && !HasFlag(current, BAR_STATE_BEFORE_NOTE) && s != 3 && nowSets &&
             now.noteOnsInBar == 0) ||
            (HasFlag(current, BAR_STATE_BEFORE_NOTE) && s != 2);
        int final = BAR_STATE_NONE;
        if (useInitial)
            final = initial;
        else if (useCurrent && !suppressed)
            final = current;
        bar.final[s] = final;
        // Stores the bare value without its flags. Slots with no final value keep the
        // BAR_STATE_NONE set at the start.
        if (final != BAR_STATE_NONE)
            track->m_BarStates[d][s] = final & BAR_STATE_VALUE;
    }
}

} // namespace

// Needs the events in time order. The first pass fills style->m_Carry and finds the starting
// patch; the second fills records and track->m_BarStates. Returns 1 after a message when there are
// too many bars, with the tables then partly filled.
int StyleBarStateCompute(CStyleZorvan* style, CTrackMIDI* track, int ticksPerBar, BAR_STATE_RECORD records[STYLE_CARRY_BARS])
{
    // Each row has two halves indexed by key: the velocity, where 0 means no carried note, and the
    // ticks left after the bar line.
    for (auto& row : style->m_Carry) {
        std::memset(row, 0, 128);
        std::memset(row + 128, 255, 128);
    }
    for (auto& row : track->m_BarStates)
        for (int& value : row)
            value = BAR_STATE_NONE;
    for (int b = 0; b < STYLE_CARRY_BARS; ++b) {
        for (int s = 0; s < STYLE_STATE_SLOTS; ++s)
            records[b].initial[s] = records[b].current[s] = records[b].final[s] = BAR_STATE_NONE;
        records[b].noteOnsInBar = records[b].notesCrossing = 0;
    }
    // Tested after the reset, so a missing bar length yields empty tables instead of old values.
    if (ticksPerBar <= 0)
        return 0;

    // First pass: carried notes and the patch before the first program change.
    int bar = 0;
    long long barEnd = ticksPerBar;
    int initialMSB = 0xFF, initialLSB = 0xFF, initialProgram = 0xFF;
    bool programSeen = false;
    for (POSITION pos = track->GetFirstEventPos(); pos;) {
        CEventMIDI* event = nullptr;
        pos = track->GetNextEventPtr(&event, pos);
        // A gap of up to 255 ticks may pass a whole bar of a short measure: every bar counts.
        while (event->m_Ticks >= barEnd) {
            ++bar;
            barEnd += ticksPerBar;
            if (bar >= STYLE_CARRY_BARS) {
                AfxMessageBox("Too many bars (more than 32 bars) in one section");
                return 1;
            }
        }
        bool note = event->m_Status == 0x90 || event->m_Status == 0xF9;
        if (note && event->m_Data1 < 128) {
            CEventMIDI* off = nullptr;
            if (track->GetNoteOff(event, pos, &off) == 0) {
                // A note's single block lasts at most 255 ticks, so the overhang is measured from
                // the shortened length. With 384 ticks per bar, a note at 300 lasting 200 gives
                // 300 + 200 - 384 = 116. One lasting 400 gives 300 + 255 - 384 = 171. As the note
                // starts before barEnd, the result is at most 254 and fits a byte.
                long long d = static_cast<long long>(off->m_Ticks) - event->m_Ticks;
                long long over = event->m_Ticks + std::min<long long>(d, 255) - barEnd;
                if (over > 0) {
                    int key = event->m_Data1;
                    // Bit 7 marks a note longer than 255 ticks. A second carried note of the same
                    // key in this bar replaces the first.
                    style->m_Carry[bar][key] = static_cast<unsigned char>((event->m_Data2 & 0x7F) | (d > 255 ? 0x80 : 0));
                    style->m_Carry[bar][128 + key] = static_cast<unsigned char>(over);
                }
            }
        }
        // Bank values count up to the first program change; a bank select behind it does not
        // belong to the starting patch.
        if (!programSeen) {
            if (event->m_Status == 0xB0 && event->m_Data1 == 0)
                initialMSB = event->m_Data2;
            else if (event->m_Status == 0xB0 && event->m_Data1 == 32)
                initialLSB = event->m_Data2;
            else if (event->m_Status == 0xC0) {
                initialProgram = event->m_Data1;
                programSeen = true;
            }
        }
    }
    // Values not found go in as 0xFF. The result is used only if a program change was seen, which
    // the test initialProgram < 128 below checks.
    const int initialPatch = PatchDetermineID(static_cast<unsigned char>(initialProgram),
                                              static_cast<unsigned char>(initialMSB),
                                              static_cast<unsigned char>(initialLSB));

    // Second pass: values per bar, and the decisions of the bars that are complete.
    int running[STYLE_STATE_SLOTS];
    for (int& value : running)
        value = BAR_STATE_NONE;
    // index is the bar being read and decided the next bar awaiting its final values. sounding
    // counts open notes, and noteOns counts all notes of the track so far and is not reset at a
    // bar line.
    int index = -1, decided = 0, sounding = 0, noteOns = 0;
    long long barStart = 0, nextBoundary = 0;
    POSITION pos = track->GetFirstEventPos();
    bool first = true;
    for (;;) {
        CEventMIDI* event = nullptr;
        // After the last event the loop runs once more without an event, to enter the bar behind
        // the last boundary.
        bool closing = pos == nullptr;
        if (!closing)
            pos = track->GetNextEventPtr(&event, pos);
        long long time = closing ? nextBoundary : event->m_Ticks;
        // Enters the next bar, and every further bar that the event lies beyond (bars without
        // events); the closing step, at the next boundary, enters one.
        while (first || time >= nextBoundary) {
            // With 384 ticks per bar, an event at 1000 that follows one in bar 0 enters bar 1
            // (from 384) and bar 2 (from 768), then stops at the boundary 1152.
            ++index;
            barStart = first ? 0 : nextBoundary;
            nextBoundary = barStart + ticksPerBar;
            first = false;
            if (index >= STYLE_CARRY_BARS) {
                AfxMessageBox("Too many bars in one section");
                return 1;
            }
            BAR_STATE_RECORD& entered = records[index];
            // A new bar starts from the values in force, stored without flags, so that they are
            // not taken for changes made in this bar.
            std::memcpy(entered.initial, running, sizeof(running));
            std::memcpy(entered.current, running, sizeof(running));
            // The starting patch is placed in bar 0 before its program change is reached, marked
            // as an event before the first note.
            if (index == 0 && initialProgram < 128)
                entered.initial[3] = entered.current[3] = initialPatch | BAR_STATE_EVENT | BAR_STATE_BEFORE_NOTE;
        }
        // Waits for an event behind the bar line, so that the changes and notes on the bar's first
        // tick are already in its record when Decide looks at them. One bar is decided per event,
        // so decided can lag behind after empty bars.
        if (decided < index && time > barStart) {
            Decide(track, records, decided, index);
            ++decided;
        }
        BAR_STATE_RECORD& now = records[index];
        if (closing) {
            --sounding;
            break;
        }
        int slot = -1;
        int value = 0;
        switch (event->m_Status) {
        case 0x90: {
            ++noteOns;
            ++sounding;
            ++now.noteOnsInBar;
            CEventMIDI* off = nullptr;
            // A note ending exactly on the bar line does not cross it.
            if (track->GetNoteOff(event, pos, &off) == 0 && off->m_Ticks > nextBoundary)
                ++now.notesCrossing;
            break;
        }
        case 0x80:
            --sounding;
            break;
        case 0xB0:
            slot = StyleMakeUpSlot(0xB0, event->m_Data1);
            value = event->m_Data2;
            break;
        case 0xC0:
            slot = 3;
            // Packs program, running[0] and running[1] into one number: program 5 with 8 and 0
            // gives 5 + 2048 = 2053 (0x000805). The bank values must come before the program
            // change; later ones leave this slot as it is.
            value = event->m_Data1 + 256 * (running[0] & 0xFF) + 65536 * (running[1] & 0xFF);
            break;
        case 0xE0:
            slot = 2;
            // Keeps the two data bytes apart: a centred wheel (0, 64) gives 16384, or 0x4000.
            value = event->m_Data1 + 256 * event->m_Data2;
            break;
        default:
            break;
        }
        // Events that leave slot negative change no state.
        if (slot >= 0) {
            running[slot] = value;
            int current = value | BAR_STATE_EVENT | (sounding > 0 ? BAR_STATE_NOTE : BAR_STATE_NO_NOTE);
            if (now.notesCrossing > 0)
                current |= BAR_STATE_CROSSING;
            if (sounding > 0 && decided < index)
                current |= BAR_STATE_UNDECIDED;
            // Before the track's first note the value is also kept as the bar's initial one, which
            // Decide prefers.
            if (noteOns == 0) {
                now.initial[slot] = value | BAR_STATE_EVENT;
                current |= BAR_STATE_BEFORE_NOTE;
            }
            now.current[slot] = current;
        }
    }
    return 0;
}

namespace {

// Appends bytes to a bounded buffer and counts every byte, also those that do not fit.
struct BoundedBlock {
    unsigned char* buffer;
    int capacity;
    int count = 0;
    // Stores the low 8 bits, so callers may pass shifted values unmasked.
    void Put(int byte)
    {
        if (count < capacity)
            buffer[count] = static_cast<unsigned char>(byte);
        ++count;
    }
};

} // namespace

// Writes one record per bar: a four-byte distance, the first event's offset, the notes and values
// carried in from the bar before, and a closing 0xFF. The returned size includes bytes that did
// not fit, so a result above bufferSize means the buffer holds just the beginning.
int StyleBarStateBuild(const CStyleZorvan* style, const CTrackMIDI* track, const int counters[STYLE_BAR_COUNTERS],
                       int bars, int ticksPerBar, unsigned char* buffer, int bufferSize, long long patternStart,
                       long long blockPosition, int* barsBuilt)
{
    BoundedBlock block{buffer, bufferSize};
    // Tested only before a record begins; a started record is finished even if it passes the
    // limit.
    const int limit = STYLE_BAR_STATE_MAX - 30;
    long long blocksBefore = 0;
    bars = std::min(bars, STYLE_BAR_COUNTERS);
    int b = 0;
    for (; b < bars && block.count < limit; ++b) {
        if (b > 0)
            blocksBefore += counters[b - 1];
        // The distance runs from this record's own position to the bar's first data block. With
        // 6-byte blocks, patternStart 1000, 10 blocks in bar 0, blockPosition 2000 and 10 bytes
        // written, bar 1 gets 1000 + 60 - 2010 = -950, stored as FF FF FC 4A.
        long long distance = patternStart + STYLE_BLOCK_BYTES * blocksBefore - (blockPosition + block.count);
        auto d = static_cast<unsigned int>(static_cast<int>(distance));
        block.Put(d >> 24);
        block.Put(d >> 16);
        block.Put(d >> 8);
        block.Put(d);

        long long barStart = static_cast<long long>(b) * ticksPerBar;
        // Ticks from the bar line to the first event that is not a note-off, or 0xFF if none
        // follows. The search goes on past the bar's end and keeps the low 8 bits: with the bar at
        // 384, an event at 396 gives 12 and one at 700 gives 316 & 255 = 60.
        int first = 0xFF;
        for (POSITION pos = track->m_EventList.GetHeadPosition(); pos;) {
            const CEventMIDI& e = track->m_EventList.GetNext(pos);
            if (e.m_Ticks >= barStart && e.m_Status != 0x80) {
                first = static_cast<int>((e.m_Ticks - barStart) & 0xFF);
                break;
            }
        }
        block.Put(first);

        // A record holds what the bar before left behind, so the first bar has neither notes nor
        // values.
        int row = b - 1;
        if (b > 0 && row < STYLE_CARRY_BARS) {
            for (int key = 0; key < 128; ++key) {
                if (style->m_Carry[row][key] != 0) {
                    block.Put(key);
                    block.Put(style->m_Carry[row][key]);
                    block.Put(style->m_Carry[row][128 + key]);
                }
            }
            for (int slot = 2; slot <= 9; ++slot) {
                int value = track->m_BarStates[row][slot];
                // MIDI data bytes stay below 128, so a low byte from 128 up means there is no
                // value to write.
                if ((value & 0xFF) >= 128)
                    continue;
                block.Put(STATE_TAG_STYLE[slot]);
                block.Put(value & 0xFF);
                if (slot == 3 || slot == 2)
                    block.Put((value >> 8) & 0xFF);
                if (slot == 3)
                    block.Put((value >> 16) & 0xFF);
            }
        }
        block.Put(0xFF);
    }
    // Less than the requested number of bars when the size limit stopped the loop.
    if (barsBuilt)
        *barsBuilt = b;
    return block.count;
}
