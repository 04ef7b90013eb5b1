// Reading a style file: the section headers, the address, length and size tables, the patterns
// decoded into events of the grid's songs, the conversion check of the stored bar states, and the
// keyword blocks that follow the patterns.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/base/MessageBox.h"
#include "suite/Miruvo.h"
#include "stylelib/CStyleFile.h"
#include "stylelib/StyleInternal.h"

namespace {

// The order is shared with RULE_LOG_NAME and READ_CONTEXT::logFiles, and LOG_COUNT sizes both
// arrays, so a new log needs its name at the same place.
enum RuleLog { LOG_ERROR, LOG_IGNORED, LOG_FINAL_BAR, LOG_DECISION, LOG_COUNT };
const char* const RULE_LOG_NAME[LOG_COUNT] = {"Error", "Rules.Ignored", "FinalBar", "Decision"};

// Results of the reader besides 0.
constexpr int READ_FAILED = 1;           // open failure, pattern layout, bar-state block, bar states
constexpr int READ_VERSION = 2;          // the version id is not "G8"
constexpr int READ_WRONG_DATA = 3;       // resolution fields
constexpr int READ_TEMPO = 4;
constexpr int READ_MEASURE = 5;
constexpr int READ_ADDRESS = 6;
// This result and the negative ones below are returned without a message box of their own.
// ReadOpened hands them to StyleStructureError when no dump is open.
constexpr int READ_SHORT_HEADER = 58;
constexpr int READ_NO_MEMORY = 7;
constexpr int READ_SHORT_TABLE = -10;
constexpr int READ_SHORT_BLOCK = -101;
constexpr int READ_BLOCK_LIMIT = -102;
constexpr int READ_NOTE_EXTENSIONS = -103;
constexpr int READ_BAR_INDEX = -119;

// What ConversionCheck found in one pattern. ReadPattern starts its second pass only when one of
// these is set, and picks the log by their priority. Some marks of the check, such as the missing
// ACV, set no flag at all.
struct CHECK_FLAGS {
    bool error = false;
    bool decision = false;
    bool finalBar = false;
    bool rule = false;
    bool Any() const { return error || decision || finalBar || rule; }
};

// The state of one read, made new by ReadFile or ReadMemory and passed by reference through every
// step. The tables are filled per section by ReadTables and then used pattern by pattern.
struct READ_CONTEXT {
    CStyleZorvan* style = nullptr;
    CStyleFile file;
    long long fileSize = 0;
    CString fileName;
    AtomicFile dumpFile;
    FILE* dump = nullptr;
    // Set only when a log base name is given and a dump is asked for; the headings in the logs
    // need the base name alone.
    bool logs = false;
    CString logBase;
    FILE* logFiles[LOG_COUNT] = {};
    bool reported = false;  // the failure has been shown with its own message
    // Runs on through both sections, so the progress bar does not start again with section 1.
    int step = 0;
    long long sectionStart = 0;
    // Absolute file positions, with the section start already added. 0 means that there is no
    // pattern.
    long long starts[STYLE_PARTS][STYLE_DIVISION_SLOTS][STYLE_CHORD_TYPES] = {};
    // Pattern lengths in ticks; ReadPattern divides them by the ticks of a bar.
    int lengths[STYLE_PARTS][STYLE_DIVISION_SLOTS][STYLE_CHORD_TYPES] = {};
    // Bytes from the pattern start to its end, the event blocks and the bar-state block together.
    int sizes[STYLE_PARTS][STYLE_DIVISION_SLOTS][STYLE_CHORD_TYPES] = {};
    // How many blocks begin in each bar of the pattern decoded last, the end block included. Every
    // DecodePattern call overwrites them.
    int counters[STYLE_BAR_COUNTERS] = {};
    // Kept because section 1 reads its header into the same m_Header; SectionOneFollows compares
    // against this copy.
    unsigned char headerSection0[STYLE_HEADER_BYTES] = {};
};

// Shows a failure that has its own text and gives its result.
int Fail(READ_CONTEXT& ctx, int result, const char* text)
{
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
    // Keeps ReadOpened from showing a second, general message for the same failure.
    ctx.reported = true;
    return result;
}

// Low byte first, as the size table stores its values: bytes 01 02 give 0x0201 = 513.
int LE16(const unsigned char* b)
{
    return b[0] | b[1] << 8;
}

// High byte first, as the tempo field and the length table store their values: bytes 01 02 give
// 0x0102 = 258.
int BE16(const unsigned char* b)
{
    return b[0] << 8 | b[1];
}

void AddEvent(CTrackMIDI* track, int ticks, unsigned char status, unsigned char data1, unsigned char data2)
{
    CEventMIDI event;
    event.m_Ticks = ticks;
    event.SetData(status, data1, data2);
    track->InsertEventReverse(&event, false);
}

// An event behind every event of its tick. The track is in time order, and the events after the
// tick (ends of notes) are few: the place is searched from the tail.
void AddEventLast(CTrackMIDI* track, int ticks, unsigned char status, unsigned char data1, unsigned char data2)
{
    CEventMIDI event;
    event.m_Ticks = ticks;
    event.SetData(status, data1, data2);
    CList<CEventMIDI, const CEventMIDI&>& list = track->m_EventList;
    POSITION after = nullptr;
    for (POSITION pos = list.GetTailPosition(); pos;) {
        // GetPrev returns the element at pos and moves pos on to the one before, so the place must
        // be saved first.
        POSITION here = pos;
        // Equal ticks stop the search too, which puts the new event behind the last event of its
        // own tick. When all events are later, after stays null and the event becomes the head.
        if (list.GetPrev(pos).m_Ticks <= ticks) {
            after = here;
            break;
        }
    }
    try {
        if (after)
            list.InsertAfter(after, event);
        else
            list.AddHead(event);
    } catch (const std::bad_alloc&) {
        return;  // the event is lost, as with AddEvent
    }
    // The list was changed directly and not through InsertEventReverse, so the cached position is
    // dropped and the track marked as modified here.
    track->m_CachedPos = nullptr;
    track->m_Modified = 1;
}

// The two SysEx messages of an MFX switch block: 13 bytes from F0 to F7, the checksum in byte 11.
void AddMfxSwitch(CTrackMIDI* track, int ticks, unsigned char part, unsigned char type)
{
    unsigned char message[13] = {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x10, 0, 0, 0, 0xF7};
    // The caller has made sure that 0x10 + part stays below 128, as a data byte inside a SysEx
    // message must.
    message[8] = static_cast<unsigned char>(0x10 + part);
    const unsigned char index[2] = {0x29, 0x2A};
    // The first message tells 3 or 0 depending on the part, the second carries the type. Part 2
    // with type 5 gives bytes 8 to 10 as 12 29 03 and then 12 2A 05.
    const unsigned char value[2] = {static_cast<unsigned char>(part < 16 ? 3 : 0), type};
    for (int m = 0; m < 2; ++m) {
        message[9] = index[m];
        message[10] = value[m];
        CEventMIDI event;
        // Set again for each message because SetFromBytes takes it by pointer.
        short length = sizeof(message);
        // A message that is not accepted is left out alone; the other one is still tried.
        if (event.SetFromBytes(message, &length) != 0)
            continue;
        // Index 10 here is byte 11 of the message. It can be computed only now, when the index and
        // value bytes are in place.
        event.m_DataExtended[10] = event.ComputeCheckSumDT1(5);
        event.m_Ticks = ticks;
        track->InsertEventReverse(&event, false);
    }
}

// An unknown block does not stop the read: it adds no event, and decoding goes on with the next
// one. The text goes to the dump when there is one, otherwise to a message box. The second pass
// sets quiet so that the same block is not reported twice.
void ReportUnknown(READ_CONTEXT& ctx, const unsigned char* b, bool quiet)
{
    if (quiet)
        return;
    CString text;
    text.Format("Unknown event %03d  %03d  %03d  %03d  %03d", b[1], b[2], b[3], b[4], b[5]);
    if (ctx.dump)
        std::fprintf(ctx.dump, "\n%s", static_cast<const char*>(text));
    else
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// Puts the events of one data block at time t into the track. Data bytes above 127 do not become
// MIDI data: a bank byte above 127 is "not set" and gives no bank select; any other such block is
// reported like a block of unknown kind.
void ApplyBlock(READ_CONTEXT& ctx, CTrackMIDI* track, int t, const unsigned char* b, bool quiet)
{
    // Byte 0 is the time to the next block and is used by DecodePattern. Byte 1 is the key of a
    // note when below 0x80, otherwise the kind of event, and bytes 2 to 5 are its operands.
    const unsigned char kind = b[1];
    if (kind < 0x80) {
        // With 128 or more in b3 the block starts no note but may still end one that an earlier
        // block began.
        bool noteOn = b[3] < 128;
        if (noteOn)
            AddEvent(track, t, 0x90, kind, b[3]);
        // 128 and 255 together mean that the note goes on past this block, so no end is made here.
        // Otherwise b5 is the length: key 60 with b3 = 100, b4 = 0 and b5 = 90 at tick 480 starts
        // at 480 and ends at 570.
        if (!(b[4] == 128 && b[5] == 255)) {
            if (noteOn && b[5] == 0) {
                // A note of no length ends right after its start, not before it.
                AddEventLast(track, t, 0x80, kind, 0);
            } else {
                AddEvent(track, t + b[5], 0x80, kind, 0);
            }
        }
        return;
    }
    switch (kind) {
    // Several events share this kind and are told apart by their operands, so the order of the
    // tests matters. The all-zero block would also match the last case, and b2 = 0 with b4 = 2 and
    // b5 = 0x18 would also match the second.
    case 0x80:
        if (b[2] == 0 && b[3] == 0 && b[4] == 0 && b[5] == 0)
            return;  // time extender
        if (b[4] == 2 && b[5] == 0x18) {
            // The part byte is sent as 0x10 + b2, so b2 may be at most 111.
            if (0x10 + b[2] > 127 || b[3] > 127)
                ReportUnknown(ctx, b, quiet);
            else
                AddMfxSwitch(track, t, b[2], b[3]);
        } else if (b[2] == 0 && b[5] == 0x18) {
            // F4, F5 and FD are undefined in standard MIDI; here they are statuses of events that
            // keep the operands of the block in the track.
            AddEvent(track, t, 0xF4, b[3], b[4]);
        } else if (b[2] != 0 && b[4] == 0 && b[5] == 0x18) {
            AddEvent(track, t, 0xF5, b[2], b[3]);
        } else if (b[4] == 0 && b[5] == 0) {
            AddEvent(track, t, 0xFD, b[2], b[3]);
        } else {
            ReportUnknown(ctx, b, quiet);
        }
        return;
    case 0x8A: {
        // data1 and data2 are b3 and b4; the event keeps all four operands for the writer.
        CEventMIDI event;
        event.m_Ticks = t;
        event.SetData(0xFE, b[3], b[4]);
        // Without the memory for the operands the event still goes in, with b3 and b4 only.
        if (event.DataAllocate(4) == MIDI_DATA_OK)
            for (int i = 0; i < 4; ++i)
                event.SetDataExtended(b[2 + i], i);
        track->InsertEventReverse(&event, false);
        return;
    }
    // Gets here only when DecodePattern did not take the block as the end, for example because its
    // delta is not 0. It adds no event, but its delta still counts.
    case 0x8F:
        return;  // end-of-division indicator
    case 0xE5:
        // Tested before the bank bytes, so that a refused program does not leave a lone bank
        // select in the track.
        if (b[4] > 127) {
            ReportUnknown(ctx, b, quiet);
            return;
        }
        // Controllers 0 and 32 are the high and low byte of the bank. They go in before the
        // program change because a MIDI receiver applies the bank only when the program arrives.
        if (b[5] < 128)
            AddEvent(track, t, 0xB0, 0, b[5]);
        if (b[3] < 128)
            AddEvent(track, t, 0xB0, 32, b[3]);
        AddEvent(track, t, 0xC0, b[4], 0);
        return;
    case 0xE6:
        if (b[4] > 127 || b[5] > 127)
            ReportUnknown(ctx, b, quiet);
        else
            AddEvent(track, t, 0xB0, b[4], b[5]);
        return;
    case 0xEA:
        // All three operands are tested before the first insert, so the sequence below goes in
        // whole or not at all.
        if (b[3] > 127 || b[4] > 127 || b[5] > 127) {
            ReportUnknown(ctx, b, quiet);
            return;
        }
        // An NRPN message: controllers 99 and 98 choose the parameter and controller 6 sets its
        // value. The closing 127 and 127 deselect it, so that a later data entry does not change
        // this parameter by accident.
        AddEvent(track, t, 0xB0, 99, b[4]);
        AddEvent(track, t, 0xB0, 98, b[5]);
        AddEvent(track, t, 0xB0, 6, b[3]);
        AddEvent(track, t, 0xB0, 99, 127);
        AddEvent(track, t, 0xB0, 98, 127);
        return;
    case 0xEB:
        if (b[4] > 127 || b[5] > 127)
            ReportUnknown(ctx, b, quiet);
        else
            AddEvent(track, t, 0xE0, b[4], b[5]);
        return;
    default:
        ReportUnknown(ctx, b, quiet);
        return;
    }
}

// Decodes the data blocks of one pattern from start, at most size / 6 blocks, into the track
// (when there is one). The block counters per bar are cleared first. lines (when given) receives
// one line per block.
int DecodePattern(READ_CONTEXT& ctx, CTrackMIDI* track, long long start, int size, int* blocksRead, bool quiet,
                  FILE* lines)
{
    std::memset(ctx.counters, 0, sizeof(ctx.counters));
    *blocksRead = 0;
    // The size counts the bar-state bytes too, so this is only an upper bound for the event
    // blocks.
    const int limit = size / STYLE_BLOCK_BYTES;
    // ReadHeader refuses a numerator of 0, so the divisions by barTicks below cannot fail. With a
    // resolution of 120 and 4 beats a bar would have 480 ticks.
    const int barTicks = ctx.style->m_Resolution * ctx.style->m_Numerator;
    if (!ctx.file.Seek(start))
        return READ_SHORT_BLOCK;
    int t = 0;
    int previousDelta = 0;
    for (int n = 1;; ++n) {
        unsigned char b[STYLE_BLOCK_BYTES];
        if (!ctx.file.ReadAll(b, STYLE_BLOCK_BYTES))
            return READ_SHORT_BLOCK;
        *blocksRead = n;
        // Byte 2 is not tested. The delta must be 0, otherwise the block is an ordinary one and
        // decoding goes on.
        bool end = b[1] == 0x8F && b[0] == 0 && b[3] == 0 && b[4] == 0 && b[5] == 0;
        // The last block that fits must be the end. A size of 60 gives a limit of 10, so block 10
        // has to be the end block; a size below 6 gives 0 and fails at the first block.
        if (n > limit || (n == limit && !end))
            return READ_BLOCK_LIMIT;
        int bar = t / barTicks;
        // Must stand before the increment, since bar is the index into the counters and comes from
        // the file's deltas.
        if (bar >= STYLE_BAR_COUNTERS)
            return READ_BAR_INDEX;
        // The end block is counted as well; ReadPattern relies on this when it works out the
        // number of bars.
        ++ctx.counters[bar];
        if (end) {
            if (lines) {
                std::fprintf(lines, "\n     %6d:  ========= End of Pattern =========", n);
                std::fprintf(lines, "\n\n  => Data blocks read: %d (each with 6 bytes)", n);
            }
            return 0;
        }
        if (lines) {
            // t - previousDelta is the time of the block before, so a gap is printed where a new
            // bar begins.
            if (n > 1 && bar != (t - previousDelta) / barTicks)
                std::fputs("\n                    ", lines);
            StyleDumpBlockLine(lines, b, n, t, ctx.style->m_Resolution, ctx.style->m_Numerator, false);
        }
        if (track)
            ApplyBlock(ctx, track, t, b, quiet);
        // The delta is the time to the next block and is added after this one is applied. One byte
        // holds at most 255 ticks, so longer pauses take extra blocks: 255 and 45 make 300.
        previousDelta = b[0];
        t += b[0];
    }
}

// The note extensions that CTrackMIDI::StyleControlInsert adds: one every 255 ticks of each note,
// up to the first end of its key after it.
long long NoteExtensions(const CTrackMIDI& track)
{
    // The walk goes from the tail to the head, so each entry holds the nearest end of that key
    // after the event looked at, or -1 when none follows.
    long long nextEnd[128];
    for (long long& end : nextEnd)
        end = -1;
    long long count = 0;
    for (POSITION pos = track.m_EventList.GetTailPosition(); pos;) {
        const CEventMIDI& e = track.m_EventList.GetPrev(pos);
        // Would index past nextEnd; such an event cannot be a note.
        if (e.m_Data1 >= 128)
            continue;
        // A note-on with velocity 0 is a note end in MIDI.
        if (e.m_Status == 0x80 || (e.m_Status == 0x90 && e.m_Data2 == 0)) {
            nextEnd[e.m_Data1] = e.m_Ticks;
        } else if (e.m_Status == 0x90 && nextEnd[e.m_Data1] > e.m_Ticks) {
            // The 1 is taken off because a note of exactly 255 ticks needs no extension: 255 gives
            // 0, 256 gives 1 and 600 gives 599 / 255 = 2. An end is not used up by a start, so
            // each start of the key before it counts up to the same end.
            count += (nextEnd[e.m_Data1] - e.m_Ticks - 1) / 255;
        }
    }
    return count;
}

// The bar records of a bar-state block: a record ends before the first position j, at least 2 after
// its start, where bytes j and j - 1 are 0xFF and byte j - 2 is not.
std::vector<std::pair<int, int>> SplitBarRecords(const unsigned char* block, int size)
{
    std::vector<std::pair<int, int>> records;
    int start = 0;
    for (int j = 2; j < size; ++j) {
        // The first of the two FF bytes stays with the record before. Bytes 10 20 FF FF 30 40
        // match at j = 3 and give the ranges 0 to 3 and 3 to 6, the end not included.
        if (j - start >= 2 && block[j] == 0xFF && block[j - 1] == 0xFF && block[j - 2] != 0xFF) {
            records.emplace_back(start, j);
            start = j;
        }
    }
    // What is left after the last split is the last record. An empty block gives no record at all.
    if (start < size)
        records.emplace_back(start, size);
    return records;
}

// The value of a tag in a bar record, or 255 when the record has none.
int FindTag(const unsigned char* block, std::pair<int, int> record, int tag)
{
    // The elements begin after the first five bytes of the record. Each is a tag byte followed by
    // its value bytes.
    for (int i = record.first + 5; i < record.second;) {
        int first = block[i];
        int length = StyleStateElementLength(first);
        // An element that would run past the record ends the search, so no byte of the next record
        // or behind the block is read as its value.
        if (i + length > record.second)
            break;
        if (first == tag) {
            int value = 0;
            // The value is stored low byte first, so it is built from the last byte back: 11 00 04
            // after the tag gives 0x040011.
            for (int k = length - 1; k >= 1; --k)
                value = value << 8 | block[i + k];
            return value;
        }
        i += length;
    }
    return BAR_STATE_NONE;
}

// Prints one cell of the check table: the value in decimal by bytes, then the whole value in hex.
// The bytes are shown low first, so 0x040011 under tag 0x88 appears as 017-000-004.
void CheckColumn(FILE* out, int tag, int value)
{
    // The computed states can hold bits outside BAR_STATE_VALUE. They are masked off for this test
    // but stay visible in the hex column.
    if ((value & BAR_STATE_VALUE) == BAR_STATE_NONE)
        std::fprintf(out, "|    %c----     ", ' ');
    else if (tag == 0x88 || tag == 0xC0)
        std::fprintf(out, "|%c(%03d-%03d-%03d)", ' ', value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    else if (tag == 0x87)
        std::fprintf(out, "|  %c(%03d-%03d)  ", ' ', value & 0xFF, (value >> 8) & 0xFF);
    else
        std::fprintf(out, "|    %c(%03d)    ", ' ', value & 0xFF);
    std::fprintf(out, " %8X ", static_cast<unsigned>(value));
}

// The values of slots that the file may leave out because they are the default. For any other slot
// the result is false and the value is not touched.
bool SlotDefault(int slot, int* value)
{
    switch (slot) {
    case 2: *value = 0x4000; return true;
    case 4: *value = 0; return true;
    case 6: *value = 64; return true;
    default: return false;
    }
}

// Compares the bar states that the file stores with those computed from the decoded pattern.
// out (when given) receives the check table; count adds the differences to m_Errors.
void ConversionCheck(READ_CONTEXT& ctx, CTrackMIDI* track, int trackIndex, const unsigned char* readBlock, int readSize,
                     const unsigned char* computed, int computedSize, int bars, const BAR_STATE_RECORD* records,
                     FILE* out, bool count, CHECK_FLAGS* flags)
{
    auto readRecords = SplitBarRecords(readBlock, readSize);
    auto computedRecords = SplitBarRecords(computed, computedSize);
    if (out)
        std::fprintf(out, "\n\n                 Parameter : |     Reference          |        Computed        |     "
                          "Initial Value      |     Current Value      |     Final Value");
    // The records array has STYLE_CARRY_BARS entries, so bars beyond that are not compared.
    const int rows = std::min(bars, STYLE_CARRY_BARS);
    for (int b = 0; b < rows; ++b) {
        if (out && b >= 1)
            std::fprintf(out, "\n  Bar %2d =>%2d :              |", b - 1, b);
        for (int tag = 128; tag <= 192; ++tag) {
            // A side with fewer bar records than rows counts as having no value there.
            int r = b < static_cast<int>(readRecords.size()) ? FindTag(readBlock, readRecords[b], tag) : BAR_STATE_NONE;
            int c = b < static_cast<int>(computedRecords.size()) ? FindTag(computed, computedRecords[b], tag)
                                                                 : BAR_STATE_NONE;
            if (r == BAR_STATE_NONE && c == BAR_STATE_NONE)
                continue;
            int slot = StyleStateSlotOfTag(tag);
            // A tag without a slot is listed in the table but neither compared nor counted.
            if (slot < 0) {
                if (out)
                    std::fprintf(out, "\n    Unknown Value:%02X (%03d) :", tag, tag);
                continue;
            }
            // Kept for bar 0 too, and as BAR_STATE_NONE where only the computed side has the tag.
            track->m_BarStates[b][slot] = r;
            // Bar 0 has no bar before it, and the tests below need the state at the end of the
            // previous bar.
            if (b < 1)
                continue;
            const BAR_STATE_RECORD& previous = records[b - 1];
            const BAR_STATE_RECORD& current = records[b];
            if (out) {
                std::fprintf(out, "%s  %02X (%03d) : ", StyleStateTagLabel(tag), tag, tag);
                CheckColumn(out, tag, r);
                CheckColumn(out, tag, c);
                CheckColumn(out, tag, previous.initial[slot]);
                CheckColumn(out, tag, previous.current[slot]);
                CheckColumn(out, tag, previous.final[slot]);
            }
            const char* mark = nullptr;
            int row = -1;
            int defaultValue = 0;
            // The first test that fits decides, from the special cases down to the plain
            // differences. Only the last three kinds set row and so count as errors; equal values
            // get no mark.
            if (r == c) {
            } else if (tag == 0xC0) {
                mark = " ==> ACV MISSING ";
            } else if (slot == 3 && trackIndex == 9 && r == 0x40011 && c == 0x40003) {
                mark = " ==> UNKNOWN PATCH MODIFICATION";
            } else if (r == (previous.final[slot] & BAR_STATE_VALUE)) {
                // The file holds the value that was in force at the end of the bar before, so the
                // two sides chose differently between two known values.
                mark = " ==> WRONG DECISION ";
                flags->decision = true;
            } else if (b == bars - 1 && r == (current.final[slot] & BAR_STATE_VALUE)) {
                // Only in the last bar: the file holds the value that is in force at the end of
                // this same bar.
                mark = " ==> FINAL BAR SELECTION ";
                flags->finalBar = true;
            } else if (slot == 3 && ((c == BAR_STATE_NONE && r == (records[0].final[3] & BAR_STATE_VALUE)) ||
                                     (r == BAR_STATE_NONE && c == (records[0].final[3] & BAR_STATE_VALUE)))) {
                mark = " ==> PATCH PROBLEM ";
                flags->rule = true;
            } else if (r == BAR_STATE_NONE) {
                // The computed side wrote out a default that the file leaves out, so it is marked
                // but is not an error.
                if (SlotDefault(slot, &defaultValue) && c == defaultValue) {
                    mark = " ==> DEFAULT VALUE NOT REQUIRED ";
                } else {
                    mark = " ==> ONLY COMPUTED     ";
                    row = CONVERSION_ONLY_COMPUTED;
                }
            } else if (c == BAR_STATE_NONE) {
                mark = " ==> ONLY READ ";
                row = CONVERSION_ONLY_READ;
            } else {
                mark = " ==> ERROR ";
                row = CONVERSION_DIFFERENT;
            }
            if (row >= 0) {
                flags->error = true;
                // False in the second pass, which compares the same pattern again and would count
                // each difference twice.
                if (count) {
                    ++ctx.style->m_Errors.counts[row][slot];
                    ++ctx.style->m_Errors.counts[row][CONVERSION_TOTAL];
                }
            }
            if (out && mark)
                std::fputs(mark, out);
        }
    }
}

// The smallest pattern start of the tables read so far that lies after position; 0 when none.
long long NextPatternStart(const READ_CONTEXT& ctx, long long position)
{
    long long next = 0;
    for (const auto& part : ctx.starts)
        for (const auto& slot : part)
            for (long long start : slot)
                if (start > position && (next == 0 || start < next))
                    next = start;
    return next;
}

// Reads and tests the header of one section. Section 0 sets the tempo and measure of the style;
// section 1 overwrites m_Header but must agree with the measure already set.
int ReadHeader(READ_CONTEXT& ctx, int section)
{
    CStyleZorvan* style = ctx.style;
    unsigned char* h = style->m_Header;
    if (!ctx.file.ReadAll(h, STYLE_HEADER_BYTES))
        return READ_SHORT_HEADER;
    if (ctx.dump)
        StyleDumpHeader(ctx.dump, h, section, ctx.sectionStart);
    if (h[0] != 0x47 || h[1] != 0x38) {
        CString text;
        text.Format("Style file has version ID %c%c.\nThis is not supported!", h[0], h[1]);
        return Fail(ctx, READ_VERSION, text);
    }
    if (h[18] != 0x78 || h[19] != 0 || h[22] != 0 || h[23] != 0x78)
        return Fail(ctx, READ_WRONG_DATA, "Style file has wrong data\nThis is not supported!");
    const char* measure = "Error in the definition of the measure.\nNot all parts of the style have the same "
                          "measure.\nThis is not supported!";
    if (section == 0) {
        int t = BE16(h + 20);
        // Tested before the division by t below.
        if (t == 0)
            return Fail(ctx, READ_TEMPO, "Error in the definition of the tempo.\nCannot read the file!");
        style->m_Resolution = STYLE_RESOLUTION;
        // Works out to 500000 / t beats per minute, with the fraction cut off: t = 4167 gives
        // 119.99 and so 119.
        style->m_Tempo = static_cast<int>((1.0 / (t * 0.000001)) * 60.0 / 120.0);
        style->m_Numerator = h[24];
        // Only the low five bits are the exponent: 2 gives a denominator of 4 and 3 gives 8.
        int exponent = h[25] & 31;
        // A bar of no beats, or a note value no time signature has, cannot be read.
        if (style->m_Numerator == 0 || exponent > STYLE_MAX_EXPONENT)
            return Fail(ctx, READ_MEASURE, measure);
        style->m_Denominator = 1 << exponent;
        std::memcpy(ctx.headerSection0, h, STYLE_HEADER_BYTES);
    }
    // The 16 pairs in bytes 24 to 55 must all repeat the style's measure, since the whole style
    // works with one bar length. The exponent is tested before it is used as a shift.
    for (int pair = 0; pair < 16; ++pair) {
        int numerator = h[24 + 2 * pair];
        int exponent = h[25 + 2 * pair] & 31;
        if (numerator != style->m_Numerator || exponent > STYLE_MAX_EXPONENT || (1 << exponent) != style->m_Denominator)
            return Fail(ctx, READ_MEASURE, measure);
    }
    for (int k = 0; k < style->m_Kinds; ++k)
        for (int v = 0; v < style->m_Variations; ++v)
            for (int c = 0; c < style->m_ChordTypes; ++c)
                if (CSongMIDI* song = style->GetSong(k, v, c))
                    song->GetParaPtr()->ParaSet(style->m_Numerator, style->m_Denominator, style->m_Resolution,
                                                style->m_Tempo);
    return 0;
}

// Reads the three tables in file order: addresses, lengths, sizes. They must be read to the last
// byte, including entries without a division, because the position alone tells which entry comes
// next.
int ReadTables(READ_CONTEXT& ctx, int section, long long sectionStart)
{
    for (int part = 0; part < STYLE_PARTS; ++part) {
        for (int index = 0; index < STYLE_FILE_INDEXES; ++index) {
            int slot = StyleDivisionSlot(index, section);
            unsigned char skip[12];
            if (slot == STYLE_NO_DIVISION) {
                if (!ctx.file.ReadAll(skip, 12))
                    return READ_SHORT_TABLE;
                continue;
            }
            for (int chord = 0; chord < STYLE_CHORD_TYPES; ++chord) {
                unsigned char b[4];
                for (int i = 0; i < 4; ++i) {
                    // Read byte by byte so that the message can name the byte of the address that
                    // was missing.
                    int byte = ctx.file.ReadByte();
                    if (byte < 0) {
                        CString text;
                        text.Format("Error in the address %d in the file.\nCannot read file!", i);
                        return Fail(ctx, READ_ADDRESS, text);
                    }
                    b[i] = static_cast<unsigned char>(byte);
                }
                // The top byte is widened before the shift because a value of 0x80 or more shifted
                // by 24 does not fit an int.
                unsigned long long v = b[0] | b[1] << 8 | b[2] << 16 | static_cast<unsigned long long>(b[3]) << 24;
                // An entry beyond the file is no pattern.
                unsigned long long start = v + static_cast<unsigned long long>(sectionStart);
                if (v == 0 || v > static_cast<unsigned long long>(ctx.fileSize) ||
                    start > static_cast<unsigned long long>(ctx.fileSize))
                    start = 0;
                ctx.starts[part][slot][chord] = static_cast<long long>(start);
            }
        }
    }
    // Pass 0 reads all lengths and pass 1 all sizes. The two tables have the same layout but
    // opposite byte order.
    for (int table = 0; table < 2; ++table) {
        for (int part = 0; part < STYLE_PARTS; ++part) {
            for (int index = 0; index < STYLE_FILE_INDEXES; ++index) {
                int slot = StyleDivisionSlot(index, section);
                unsigned char b[6];
                if (!ctx.file.ReadAll(b, 6))
                    return READ_SHORT_TABLE;
                if (slot == STYLE_NO_DIVISION)
                    continue;
                const DIVISION_ORDER_TYPE& division = DIVISION_ORDER_STYLE[slot];
                for (int chord = 0; chord < STYLE_CHORD_TYPES; ++chord) {
                    CSongMIDI* song = ctx.style->GetSong(division.kind, division.variation, chord);
                    // Without a song the values are still kept in ctx, because the pattern has to
                    // be decoded to test the layout of the file.
                    CTrackMIDI* track = song ? &song->m_Tracks[PART_INDEX_STYLE[part]] : nullptr;
                    if (table == 0) {
                        ctx.lengths[part][slot][chord] = BE16(b + 2 * chord);
                        if (track)
                            track->m_StyleLength = ctx.lengths[part][slot][chord];
                    } else {
                        ctx.sizes[part][slot][chord] = LE16(b + 2 * chord);
                        if (track)
                            track->m_StyleSize = ctx.sizes[part][slot][chord];
                    }
                }
            }
        }
    }
    return 0;
}

// Reads one pattern: decodes its blocks, tests that its end meets the next pattern, reads the
// stored bar states and computes the same states from the track. With a dump the two are compared.
// Relies on the tables that ReadTables filled for this section.
int ReadPattern(READ_CONTEXT& ctx, int part, int slot, int chord)
{
    CStyleZorvan* style = ctx.style;
    const DIVISION_ORDER_TYPE& division = DIVISION_ORDER_STYLE[slot];
    CSongMIDI* song = style->GetSong(division.kind, division.variation, chord);
    const int trackIndex = PART_INDEX_STYLE[part];
    CTrackMIDI* track = song ? &song->m_Tracks[trackIndex] : nullptr;
    // Done before the test for an empty pattern, so tracks without events get their name as well.
    if (track)
        track->m_Name.Format("%s", PART_LABEL_STYLE[part]);
    const long long start = ctx.starts[part][slot][chord];
    if (start == 0)
        return 0;

    const int size = ctx.sizes[part][slot][chord];
    if (ctx.dump)
        StyleDumpPatternTitle(ctx.dump, start, part, slot, chord);
    int blocks = 0;
    int result = DecodePattern(ctx, track, start, size, &blocks, false, ctx.dump);
    if (result != 0)
        return result;
    const long long position = ctx.file.Tell();
    const long long end = start + size;
    const long long next = NextPatternStart(ctx, position);
    // Patterns must follow each other without a gap, so the nearest later start has to be the end
    // of this one. 0 means that no later pattern is known, and then there is nothing to compare.
    if (next != 0 && next != end) {
        if (ctx.dump)
            std::fprintf(ctx.dump, "\nError in addresses:  NextFileAddress %08X      StopAddress %08X",
                         static_cast<unsigned>(next), static_cast<unsigned>(end));
        return READ_FAILED;
    }
    const long long stateSize = end - position;
    // Negative when the blocks ran past the stated size. The upper bound protects the fixed array
    // that the bytes are read into.
    if (stateSize < 0 || stateSize >= STYLE_BAR_STATE_MAX)
        return READ_FAILED;
    unsigned char stored[STYLE_BAR_STATE_MAX];
    if (!ctx.file.ReadAll(stored, static_cast<int>(stateSize)))
        return READ_SHORT_BLOCK;

    const int barTicks = style->m_Resolution * style->m_Numerator;
    const int lengthBar = ctx.lengths[part][slot][chord] / barTicks;
    // The bar of the pattern's length must lie within the block counters.
    if (lengthBar >= STYLE_BAR_COUNTERS)
        return READ_BAR_INDEX;
    // A bar is added when blocks begin in the bar where the length ends. With 480 ticks a bar and
    // a length of 960, lengthBar is 2; an end block at tick 960 makes counters[2] = 1 and so 3
    // bars.
    const int bars = lengthBar + (ctx.counters[lengthBar] >= 1 ? 1 : 0);
    if (ctx.dump) {
        STYLE_ADDRESS_REPORT report;
        report.part = part;
        report.slot = slot;
        report.chord = chord;
        report.sectionStart = ctx.sectionStart;
        report.start = start;
        report.next = next;
        report.position = position;
        report.size = size;
        report.stateBytes = stateSize;
        report.bars = bars;
        report.counters = ctx.counters;
        StyleDumpAddressReport(ctx.dump, report, false);
    }
    // A pattern without a song has been tested and dumped by now, but there is no track to compute
    // bar states from.
    if (!track)
        return 0;
    // A file holds a block for every 255 ticks of a long note; notes of one key that start again
    // before they end would ask for more and multiply the events.
    if (NoteExtensions(*track) > blocks)
        return READ_NOTE_EXTENSIONS;
    track->StyleControlInsert(bars * song->GetTicksPerBar());
    BAR_STATE_RECORD records[STYLE_CARRY_BARS];
    if (StyleBarStateCompute(style, track, song->GetTicksPerBar(), records) != 0) {
        // Stops ReadOpened from adding its general message to this failure.
        ctx.reported = true;
        return READ_FAILED;
    }
    unsigned char computed[STYLE_BAR_STATE_MAX];
    int computedSize = StyleBarStateBuild(style, track, ctx.counters, bars, song->GetTicksPerBar(), computed,
                                          STYLE_BAR_STATE_MAX, start, position);
    // ConversionCheck reads this many bytes of computed, so the size must not exceed the array.
    computedSize = std::min(computedSize, STYLE_BAR_STATE_MAX);
    // The comparison, its counts in m_Errors and the rule logs are made only with a dump.
    if (!ctx.dump)
        return 0;

    CHECK_FLAGS flags;
    ConversionCheck(ctx, track, trackIndex, stored, static_cast<int>(stateSize), computed, computedSize, bars, records,
                    ctx.dump, true, &flags);
    // Takes out the control events that were needed only for the computed states.
    track->StyleControlRemove();
    // The rule logs cover chord 0 only, and only patterns with a flagged difference.
    if (chord != 0 || !flags.Any())
        return 0;

    // Second pass for the rule logs: the pattern again without control events, its block lines
    // into the log that the first pass chose.
    RuleLog log = flags.error ? LOG_ERROR : flags.decision ? LOG_DECISION : flags.finalBar ? LOG_FINAL_BAR : LOG_IGNORED;
    FILE* out = ctx.logs ? ctx.logFiles[log] : nullptr;
    if (out)
        StyleDumpPatternTitle(out, start, part, slot, chord);
    // Emptied first, otherwise the second decoding would put every event in twice.
    track->m_EventList.RemoveAll();
    track->m_CachedPos = nullptr;
    result = DecodePattern(ctx, track, start, size, &blocks, true, out);
    if (result != 0)
        return result;
    ctx.file.Seek(end);  // the next pattern or section follows the bar-state block
    if (!ctx.logs)
        return 0;
    // The first pass has already succeeded, so a failure here only leaves the log without its
    // table and does not fail the read.
    if (StyleBarStateCompute(style, track, song->GetTicksPerBar(), records) != 0)
        return 0;
    CHECK_FLAGS again;
    ConversionCheck(ctx, track, trackIndex, stored, static_cast<int>(stateSize), computed, computedSize, bars, records,
                    out, false, &again);
    return 0;
}

// Opens for appending, so the sections and the headings from ReadOpened collect in the same files.
// A log that cannot be opened stays null and is skipped by its users.
void OpenRuleLogs(READ_CONTEXT& ctx)
{
    if (!ctx.logs)
        return;
    for (int i = 0; i < LOG_COUNT; ++i) {
        CString name;
        name.Format("%s.%s.log", static_cast<const char*>(ctx.logBase), RULE_LOG_NAME[i]);
        ctx.logFiles[i] = std::fopen(name, "a");
    }
}

void CloseRuleLogs(READ_CONTEXT& ctx)
{
    for (FILE*& log : ctx.logFiles) {
        if (log)
            std::fclose(log);
        // Set to null so that no closed file is used or closed again; section 1 opens the logs
        // anew.
        log = nullptr;
    }
}

// Reads one section from the present position: header, tables, then its patterns in table order.
// The start is noted first because the addresses count from it.
int ReadSection(READ_CONTEXT& ctx, int section, bool headerOnly)
{
    const long long sectionStart = ctx.file.Tell();
    ctx.sectionStart = sectionStart;
    int result = ReadHeader(ctx, section);
    // Leaves with the file just behind the header when only the header is wanted.
    if (result != 0 || headerOnly)
        return result;
    result = ReadTables(ctx, section, sectionStart);
    if (result != 0)
        return result;
    if (ctx.dump) {
        StyleDumpAddressTable(ctx.dump, section, sectionStart + STYLE_ADDRESS_TABLE, sectionStart, ctx.starts, false);
        StyleDumpLengthSizeTables(ctx.dump, section, ctx.style->m_Resolution, ctx.lengths, ctx.sizes, false);
    }
    OpenRuleLogs(ctx);
    for (int part = 0; part < STYLE_PARTS && result == 0; ++part) {
        for (int index = 0; index < STYLE_FILE_INDEXES && result == 0; ++index) {
            int slot = StyleDivisionSlot(index, section);
            if (slot == STYLE_NO_DIVISION)
                continue;
            for (int chord = 0; chord < STYLE_CHORD_TYPES && result == 0; ++chord) {
                ProgressBarUpdate(ctx.step++, STYLE_PROGRESS_STEPS);
                result = ReadPattern(ctx, part, slot, chord);
            }
        }
    }
    // Also reached when a pattern failed, so the logs do not stay open.
    CloseRuleLogs(ctx);
    return result;
}

// After section 0: whether section 1 follows at the present position.
bool SectionOneFollows(READ_CONTEXT& ctx)
{
    const long long position = ctx.file.Tell();
    unsigned char probe[10];
    int n = ctx.file.Read(probe, 10);
    // The probe only looks ahead; ReadHeader or the keyword blocks must start from this same
    // position.
    ctx.file.Seek(position);
    // Section 1 repeats the first 10 header bytes of section 0. Any other bytes, or the end of the
    // file, mean that the style has one section only.
    if (n == 10 && std::memcmp(probe, ctx.headerSection0, 10) == 0)
        return true;
    if (n > 0 && n < 10)
        return true;  // a broken rest: section 1's header read reports it
    const char* text = "This style does not contain\nINTRO 1, INTRO 2,\nENDING 1, ENDING 2,\nFILL UP 2, FILL DOWN 2";
    if (ctx.dump)
        std::fprintf(ctx.dump, "\n%s\n", text);
    else
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
    return false;
}

// The read of an opened file (steps after the open): the rule logs' headings, the grid, the
// sections, the keyword blocks and the final report.
int ReadOpened(READ_CONTEXT& ctx, CString* path, bool dump, bool* flag, CString* logBase, bool headerOnly)
{
    CStyleZorvan* style = ctx.style;
    // Pattern entries in the logs need a dump, since ReadPattern compares only when there is one.
    if (logBase && !logBase->IsEmpty() && dump) {
        ctx.logs = true;
        ctx.logBase = *logBase;
    }
    if (logBase && !logBase->IsEmpty()) {
        for (const char* kind : RULE_LOG_NAME) {
            CString name;
            name.Format("%s.%s.log", static_cast<const char*>(*logBase), kind);
            if (FILE* log = std::fopen(name, "a")) {
                std::fprintf(log, "\n\n ****** %s \n", static_cast<const char*>(ctx.fileName));
                std::fclose(log);
            }
        }
    }

    // A header read drops the grid; a full read needs a new one to decode into.
    if (headerOnly)
        style->Free();
    else
        style->Renew();
    ctx.fileSize = ctx.file.Size();
    if (dump && path) {
        CString dumpName;
        dumpName.Format("%s.txt", static_cast<const char*>(*path));
        // When the dump file cannot be opened the read goes on without it, and messages go to
        // boxes instead.
        if (ctx.dumpFile.Open(dumpName))
            ctx.dump = ctx.dumpFile.Stream();
    }

    int result = 0;
    // Renew has no songs to offer, so the loop below must not start.
    if (!headerOnly && !style->m_Songs)
        result = Fail(ctx, READ_NO_MEMORY, "Cannot read file because of memory problems!");
    for (int section = 0; section < 2 && result == 0; ++section) {
        result = ReadSection(ctx, section, headerOnly);
        if (headerOnly || result != 0)
            break;
        // Without section 1 the position stays where it is, and the keyword blocks are read from
        // there.
        if (section == 0 && !SectionOneFollows(ctx))
            break;
        if (section == 0 && ctx.dump)
            std::fprintf(ctx.dump, "\n  File Address: %08X\n", static_cast<unsigned>(ctx.file.Tell()));
    }
    // The keyword blocks have no place of their own in the tables; they are whatever follows the
    // last pattern, so every section must have been read without failure.
    if (result == 0 && !headerOnly) {
        if (ctx.file.Tell() < ctx.fileSize)
            StyleKeywordsRead(style, &ctx.file, ctx.fileSize, flag, ctx.dump);
        if (ctx.dump && ctx.file.Tell() >= ctx.fileSize)
            std::fprintf(ctx.dump, "\n        ============== END OF FILE ==============");
    }
    // With a dump the failure is noted there and no general message is shown.
    if (result != 0) {
        if (ctx.dump) {
            std::fprintf(ctx.dump, " ERROR");
        } else if (!ctx.reported) {
            StyleStructureError(result);
        }
    }
    // Also done after a failure, so the dump shows how far the read came.
    if (ctx.dump)
        ctx.dumpFile.Commit(AtomicFile::Sync::Unsynced);  // a dump is made again at will
    ctx.file.Close();
    ProgressBarUpdate(50, 100);
    return result;
}

void CannotOpen(const CString& fileName)
{
    CString text;
    text.Format("Cannot open selected file\n\"%s\"!", static_cast<const char*>(fileName));
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

} // namespace

// Reads path with ".stl" added. The error counts and the flag are reset before the open, so they
// do not keep values of an earlier read when it fails.
int CStyleZorvan::ReadFile(CString* path, bool dump, bool* flag, CString* logBase, bool headerOnly)
{
    ConversionErrorInit(&m_Errors);
    if (flag)
        *flag = false;
    READ_CONTEXT ctx;
    ctx.style = this;
    ctx.fileName.Format("%s.%s", path ? static_cast<const char*>(*path) : "", "stl");
    if (!ctx.file.Open(ctx.fileName, "rb")) {
        CannotOpen(ctx.fileName);
        return READ_FAILED;
    }
    return ReadOpened(ctx, path, dump, flag, logBase, headerOnly);
}

// The same read from bytes in memory. Here path opens nothing for input; it only gives the name
// for messages, log headings and the dump.
int CStyleZorvan::ReadMemory(const unsigned char* data, size_t size, CString* path, bool dump, bool* flag,
                             CString* logBase, bool headerOnly)
{
    ConversionErrorInit(&m_Errors);
    if (flag)
        *flag = false;
    READ_CONTEXT ctx;
    ctx.style = this;
    ctx.fileName.Format("%s.%s", path ? static_cast<const char*>(*path) : "", "stl");
    if (!ctx.file.OpenMemory(data, size)) {
        CannotOpen(ctx.fileName);
        return READ_FAILED;
    }
    return ReadOpened(ctx, path, dump, flag, logBase, headerOnly);
}
