// Writing a style file: both sections with their headers and their address, length and size
// tables, every pattern track encoded as 6-byte data blocks with its bar-state block, and the text
// dump. The file is written aside and replaces the previous one only when it is complete.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/base/MessageBox.h"
#include "suite/Miruvo.h"
#include "stylelib/CStyleFile.h"
#include "stylelib/StyleInternal.h"

namespace {

// Results of the writer besides 0.
constexpr int WRITE_FAILED = 1;        // open or completion failure, bar states, a table write
constexpr int WRITE_NO_SONGS = 2;      // no grid, or a division without its song
constexpr int WRITE_TEMPO = 3;
constexpr int WRITE_MEASURE = 4;
constexpr int WRITE_TOO_LARGE = 5;     // an address, length or size beyond its field
constexpr int WRITE_TIME_ORDER = 6;    // events of a track not in time order
constexpr int WRITE_NO_NOTE_OFF = 35;
constexpr int WRITE_SHORT_HEADER = 287;
constexpr int WRITE_BARS = 432;
constexpr int WRITE_SHORT_BLOCK = -101;
constexpr int WRITE_BAR_INDEX = -119;

constexpr int TEMPO_MIN = 10;
constexpr int TEMPO_MAX = 240;
constexpr long long ADDRESS_MAX = 0xFFFFF;  // the address entry keeps bits 0-19 (and 24-31)
constexpr long long FIELD16_MAX = 0xFFFF;
constexpr int MAX_DELTA = 255;
constexpr int TABLE_BYTES = STYLE_PATTERNS - STYLE_ADDRESS_TABLE;

// The MFX switch messages that the reader puts into a track: F0 41 10 00 00 54 12 18 (10 + part)
// index value checksum F7, index 0x29 (value 3 below part 16, else 0) and then 0x2A (the type).
constexpr unsigned char MFX_PREFIX[7] = {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18};
constexpr int MFX_MESSAGE_BYTES = 12;  // after F0

struct WRITE_CONTEXT {
    CStyleZorvan* style = nullptr;
    CStyleFile file;
    CString fileName;
    AtomicFile dumpFile;
    FILE* dump = nullptr;
    bool reported = false;  // the failure has been shown with its own message
    int step = STYLE_PROGRESS_WRITE;
    int barTicks = 0;
    long long sectionOffset = 0;
    long long starts[STYLE_PARTS][STYLE_DIVISION_SLOTS][STYLE_CHORD_TYPES] = {};
    int counters[STYLE_BAR_COUNTERS] = {};
};

// One data block of a pattern before it is written: its time and bytes b1 to b5 (b0, the delta,
// follows from the next block). A dropped block was taken up by a later one; a message entry
// holds the text of an event that has no block.
struct PENDING_BLOCK {
    int time = 0;
    unsigned char b[STYLE_BLOCK_BYTES] = {};
    bool dropped = false;
    int message = -1;  // index into the messages; the entry is no block
};

int Fail(WRITE_CONTEXT& ctx, int result, const char* text)
{
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
    ctx.reported = true;
    return result;
}

// A write that failed (a full disk, a file too large): the error and its cause, with or without
// a dump.
void WriteError(WRITE_CONTEXT& ctx)
{
    CString text;
    if (ctx.file.WriteError() != 0)
        text.Format("Cannot write the selected file\n\"%s\"!\n%s.\nThe previous file is kept.",
                    static_cast<const char*>(ctx.fileName), std::strerror(ctx.file.WriteError()));
    else
        text.Format("Cannot write the selected file\n\"%s\"!\nThe previous file is kept.",
                    static_cast<const char*>(ctx.fileName));
    Fail(ctx, 0, text);
}

// The song of every division slot of both sections must be there.
bool GridComplete(CStyleZorvan* style)
{
    if (!style->m_Songs)
        return false;
    for (const DIVISION_ORDER_TYPE& division : DIVISION_ORDER_STYLE)
        for (int chord = 0; chord < STYLE_CHORD_TYPES; ++chord)
            if (!style->GetSong(division.kind, division.variation, chord))
                return false;
    return true;
}

int Exponent(int denominator)
{
    for (int e = 0; e <= STYLE_MAX_EXPONENT; ++e)
        if (denominator == 1 << e)
            return e;
    return -1;
}

int CheckStyle(WRITE_CONTEXT& ctx)
{
    CStyleZorvan* style = ctx.style;
    if (!GridComplete(style))
        return Fail(ctx, WRITE_NO_SONGS, "No style data defined.\nNo data to be saved!");
    if (style->m_Tempo < TEMPO_MIN || style->m_Tempo > TEMPO_MAX) {
        CString text;
        text.Format("The tempo %d of the style cannot be saved.\nThe tempo must lie between %d and %d!",
                    style->m_Tempo, TEMPO_MIN, TEMPO_MAX);
        return Fail(ctx, WRITE_TEMPO, text);
    }
    if (style->m_Numerator < 1 || style->m_Numerator > 255 || Exponent(style->m_Denominator) < 0) {
        CString text;
        text.Format("The time signature %d/%d of the style cannot be saved.\nThe numerator must lie between 1 and "
                    "255, the denominator must be 1, 2, 4, 8, 16, 32 or 64!",
                    style->m_Numerator, style->m_Denominator);
        return Fail(ctx, WRITE_MEASURE, text);
    }
    return 0;
}

void BuildHeader(CStyleZorvan* style, const CString& fileName)
{
    unsigned char* h = style->m_Header;
    std::memset(h, 0, STYLE_HEADER_BYTES);
    h[0] = 0x47;
    h[1] = 0x38;
    CString full(fileName);
    CString name = RemovePath(&full);
    const int length = std::min(std::max(name.GetLength() - 4, 0), 16);
    std::memcpy(h + 2, static_cast<const char*>(name), static_cast<size_t>(length));
    h[18] = 0x78;
    h[19] = 0x00;
    style->m_Resolution = STYLE_RESOLUTION;
    const int t = static_cast<int>(1.0 / ((style->m_Tempo * 120.0) / 60.0) / 0.000001);
    h[20] = static_cast<unsigned char>(t / 256);
    h[21] = static_cast<unsigned char>(t % 256);
    h[22] = 0x00;
    h[23] = 0x78;
    for (int pair = 0; pair < 16; ++pair) {
        h[24 + 2 * pair] = static_cast<unsigned char>(style->m_Numerator);
        h[25 + 2 * pair] = static_cast<unsigned char>(Exponent(style->m_Denominator));
    }
    h[56] = 0x00;
    h[57] = 0x03;
}

CTrackMIDI* PatternTrack(CStyleZorvan* style, int part, int slot, int chord)
{
    const DIVISION_ORDER_TYPE& division = DIVISION_ORDER_STYLE[slot];
    CSongMIDI* song = style->GetSong(division.kind, division.variation, chord);
    return song ? &song->m_Tracks[PART_INDEX_STYLE[part]] : nullptr;
}

bool FitsPattern(long long length, long long size)
{
    return length >= 0 && length <= FIELD16_MAX && size >= 0 && size <= FIELD16_MAX;
}

int TooLong(WRITE_CONTEXT& ctx, int part, int slot, int chord, long long length, long long size)
{
    CString text;
    text.Format("The pattern %s %s of %s (%lld ticks, %lld bytes) is too long for a style file.\n"
                "A pattern holds at most %lld ticks and %lld bytes!",
                DIVISION_ORDER_STYLE[slot].name, CHORD_NAME_STYLE[chord].name, PART_NAME_STYLE[part], length, size,
                FIELD16_MAX, FIELD16_MAX);
    return Fail(ctx, WRITE_TOO_LARGE, text);
}

// The address table of a section at position (0: here), from the pattern start table.
int WriteAddressTable(WRITE_CONTEXT& ctx, int section, long long position)
{
    if (position != 0 && !ctx.file.Seek(position))
        return WRITE_FAILED;
    unsigned char table[STYLE_PARTS * STYLE_FILE_INDEXES * 12] = {};
    unsigned char* entry = table;
    for (int part = 0; part < STYLE_PARTS; ++part) {
        for (int index = 0; index < STYLE_FILE_INDEXES; ++index) {
            const int slot = StyleDivisionSlot(index, section);
            for (int chord = 0; chord < STYLE_CHORD_TYPES; ++chord, entry += 4) {
                if (slot == STYLE_NO_DIVISION)
                    continue;
                const long long start = ctx.starts[part][slot][chord];
                const long long value = start == 0 ? 0 : start - ctx.sectionOffset;
                entry[0] = static_cast<unsigned char>(value & 0xFF);
                entry[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
                entry[2] = static_cast<unsigned char>((value >> 16) & 0x0F);
                entry[3] = static_cast<unsigned char>((value >> 24) & 0xFF);
            }
        }
    }
    if (!ctx.file.Write(table, sizeof(table)))
        return WRITE_FAILED;
    if (ctx.dump && position != 0)
        StyleDumpAddressTable(ctx.dump, section, position, ctx.sectionOffset, ctx.starts, true);
    return 0;
}

// The length and size tables of a section at position (0: here), from the tracks' style fields.
int WriteLengthSizeTables(WRITE_CONTEXT& ctx, int section, long long position)
{
    if (position != 0 && !ctx.file.Seek(position))
        return WRITE_FAILED;
    int lengths[STYLE_PARTS][STYLE_DIVISION_SLOTS][STYLE_CHORD_TYPES] = {};
    int sizes[STYLE_PARTS][STYLE_DIVISION_SLOTS][STYLE_CHORD_TYPES] = {};
    unsigned char tables[2][STYLE_PARTS * STYLE_FILE_INDEXES * 6] = {};
    for (int part = 0; part < STYLE_PARTS; ++part) {
        for (int index = 0; index < STYLE_FILE_INDEXES; ++index) {
            const int slot = StyleDivisionSlot(index, section);
            if (slot == STYLE_NO_DIVISION)
                continue;
            for (int chord = 0; chord < STYLE_CHORD_TYPES; ++chord) {
                // A track that never held a pattern has its fields unset (-1): nothing to store.
                const CTrackMIDI* track = PatternTrack(ctx.style, part, slot, chord);
                const int length = track ? std::max(track->m_StyleLength, 0) : 0;
                const int size = track ? std::max(track->m_StyleSize, 0) : 0;
                if (!FitsPattern(length, size))
                    return TooLong(ctx, part, slot, chord, length, size);
                lengths[part][slot][chord] = length;
                sizes[part][slot][chord] = size;
                const int at = ((part * STYLE_FILE_INDEXES + index) * 3 + chord) * 2;
                tables[0][at] = static_cast<unsigned char>(length >> 8);
                tables[0][at + 1] = static_cast<unsigned char>(length & 0xFF);
                tables[1][at] = static_cast<unsigned char>(size & 0xFF);
                tables[1][at + 1] = static_cast<unsigned char>(size >> 8);
            }
        }
    }
    if (!ctx.file.Write(tables, sizeof(tables)))
        return WRITE_FAILED;
    if (ctx.dump && position != 0)
        StyleDumpLengthSizeTables(ctx.dump, section, ctx.style->m_Resolution, lengths, sizes, true);
    return 0;
}

// The part, index and value of an MFX switch message as the reader makes it; false for any other.
bool MfxMessage(const CEventMIDI& event, int* part, int* index, int* value)
{
    if (event.m_Status != 0xF0 || event.m_SizeDataExtended != MFX_MESSAGE_BYTES || !event.m_DataExtended)
        return false;
    const unsigned char* m = event.m_DataExtended;
    if (std::memcmp(m, MFX_PREFIX, sizeof(MFX_PREFIX)) != 0 || m[7] < 0x10 || m[7] > 0x7F || m[9] > 0x7F ||
        m[11] != 0xF7 || (m[8] != 0x29 && m[8] != 0x2A) || m[10] != event.ComputeCheckSumDT1(5))
        return false;
    *part = m[7] - 0x10;
    *index = m[8];
    *value = m[9];
    return true;
}

PENDING_BLOCK Block(int time, unsigned char kind, int b2, int b3, int b4, int b5)
{
    PENDING_BLOCK block;
    block.time = time;
    block.b[1] = kind;
    block.b[2] = static_cast<unsigned char>(b2);
    block.b[3] = static_cast<unsigned char>(b3);
    block.b[4] = static_cast<unsigned char>(b4);
    block.b[5] = static_cast<unsigned char>(b5);
    return block;
}

// Turns the track's events into data blocks in list order. Bank selects give no block: every
// program change carries the last bank MSB and LSB of the track in its patch block (0xFF for one
// never seen). NRPN number controllers directly followed by a data entry become one NRPN block,
// and the closing number reset that the reader adds after it belongs to that block.
int CollectBlocks(CTrackMIDI* track, std::vector<PENDING_BLOCK>* blocks, std::vector<CString>* messages)
{
    int bank[2] = {0xFF, 0xFF};  // the last values of controllers 0 and 32
    int number[2] = {-1, -1};  // pending blocks of controllers 99 and 98
    bool reset[2] = {false, false};  // a reset of 99 / 98 may follow the last NRPN block
    int resetTime = -1;
    auto ignore = [&](const CEventMIDI& e) {
        CString text;
        text.Format("MIDI Event with Status %03d and\nData1 %03d and Data2 %03d cannot\nbe considered in style.\n"
                    "Event will be ignored!",
                    e.m_Status, e.m_Data1, e.m_Data2);
        PENDING_BLOCK entry;
        entry.time = e.m_Ticks;
        entry.message = static_cast<int>(messages->size());
        messages->push_back(text);
        blocks->push_back(entry);
    };
    for (POSITION pos = track->GetFirstEventPos(); pos;) {
        CEventMIDI* e = nullptr;
        pos = track->GetNextEventPtr(&e, pos);
        const unsigned char status = e->m_Status < 0xF0 ? e->m_Status & 0xF0 : e->m_Status;
        const int t = e->m_Ticks;
        const bool nrpnPart = status == 0xB0 && (e->m_Data1 == 99 || e->m_Data1 == 98 || e->m_Data1 == 6);
        if (!nrpnPart) {
            number[0] = number[1] = -1;
            reset[0] = reset[1] = false;
        }
        // A data byte above 127 would turn the block into another kind.
        if (status < 0xF0 && (e->m_Data1 > 127 || e->m_Data2 > 127)) {
            ignore(*e);
            continue;
        }
        switch (status) {
        case 0x80:
            break;
        case 0x90:
        case 0xF9: {
            if (e->m_Data1 > 127) {
                ignore(*e);
                break;
            }
            CEventMIDI* off = nullptr;
            if (track->GetNoteOff(e, pos, &off) != 0)
                return WRITE_NO_NOTE_OFF;
            const long long d = static_cast<long long>(off->m_Ticks) - t;
            if (d > MAX_DELTA)
                blocks->push_back(Block(t, e->m_Data1, 0, e->m_Data2, 128, 255));
            else
                blocks->push_back(Block(t, e->m_Data1, 0, e->m_Data2, 0, static_cast<int>(std::max(d, 0LL))));
            break;
        }
        case 0xB0: {
            const int c = e->m_Data1;
            const int v = e->m_Data2;
            if (c == 0 || c == 32) {
                bank[c == 0 ? 0 : 1] = v;
            } else if (c == 99 || c == 98) {
                const int k = c == 99 ? 0 : 1;
                if (reset[k] && v == 127 && t == resetTime) {
                    reset[k] = false;
                    break;
                }
                reset[0] = reset[1] = false;
                number[k] = static_cast<int>(blocks->size());
                blocks->push_back(Block(t, 0xE6, 0, 0, c, v));
            } else if (c == 6 && number[0] >= 0 && number[1] >= 0) {
                PENDING_BLOCK& msb = (*blocks)[static_cast<size_t>(number[0])];
                PENDING_BLOCK& lsb = (*blocks)[static_cast<size_t>(number[1])];
                msb.dropped = lsb.dropped = true;
                blocks->push_back(Block(t, 0xEA, 0, v, msb.b[5], lsb.b[5]));
                number[0] = number[1] = -1;
                reset[0] = reset[1] = true;
                resetTime = t;
            } else {
                number[0] = number[1] = -1;
                reset[0] = reset[1] = false;
                blocks->push_back(Block(t, 0xE6, 0, 0, c, v));
            }
            break;
        }
        case 0xC0:
            blocks->push_back(Block(t, 0xE5, 0, bank[1], e->m_Data1, bank[0]));
            break;
        case 0xE0:
            blocks->push_back(Block(t, 0xEB, 0, 0, e->m_Data1, e->m_Data2));
            break;
        case 0xF0: {
            int part = 0, index = 0, value = 0;
            if (MfxMessage(*e, &part, &index, &value) && index == 0x29 && value == (part < 16 ? 3 : 0) && pos) {
                CEventMIDI* type = nullptr;
                POSITION after = track->GetNextEventPtr(&type, pos);
                int typePart = 0, typeIndex = 0, typeValue = 0;
                if (MfxMessage(*type, &typePart, &typeIndex, &typeValue) && typeIndex == 0x2A && typePart == part &&
                    type->m_Ticks == t) {
                    blocks->push_back(Block(t, 0x80, part, typeValue, 2, 0x18));
                    pos = after;
                    break;
                }
            }
            ignore(*e);
            break;
        }
        case 0xF4:
            blocks->push_back(Block(t, 0x80, 0, e->m_Data1, e->m_Data2, 0x18));
            break;
        case 0xF5:
            blocks->push_back(Block(t, 0x80, e->m_Data1, e->m_Data2, 0, 0x18));
            break;
        case 0xF8:
            blocks->push_back(Block(t, 0x80, 0, 0, 0, 0));
            break;
        case 0xFD:
            blocks->push_back(Block(t, 0x80, e->m_Data1, e->m_Data2, 0, 0));
            break;
        case 0xFE: {
            // All four bytes of the block when the event has them; else the two the reader keeps
            // (an alteration mode has 128 in both of its last bytes).
            unsigned char x[4] = {0, e->m_Data1, e->m_Data2, static_cast<unsigned char>(e->m_Data2 == 128 ? 128 : 0)};
            if (e->m_SizeDataExtended >= 4)
                for (int i = 0; i < 4; ++i)
                    e->GetDataExtended(&x[i], i);
            blocks->push_back(Block(t, 0x8A, x[0], x[1], x[2], x[3]));
            break;
        }
        default:
            ignore(*e);
            break;
        }
    }
    return 0;
}

// The time of the pattern's last event that gives a block (NOTE OFFs give none).
int LastEventTime(const CTrackMIDI& track)
{
    for (POSITION pos = track.m_EventList.GetTailPosition(); pos;) {
        const CEventMIDI& e = track.m_EventList.GetPrev(pos);
        if ((e.m_Status & 0xF0) != 0x80)
            return e.m_Ticks;
    }
    return 0;
}

struct ENCODED {
    int blocks = 0;  // data blocks written with the end-of-division block
    int end = 0;     // time of the end-of-division block
};

// Writes one block; its bar gets counted.
int PutBlock(WRITE_CONTEXT& ctx, const unsigned char* b, int time, ENCODED* encoded, bool end = false)
{
    const int bar = time / ctx.barTicks;
    if (bar >= STYLE_BAR_COUNTERS)
        return WRITE_BAR_INDEX;
    ++ctx.counters[bar];
    ++encoded->blocks;
    if (ctx.dump && !end)
        StyleDumpBlockLine(ctx.dump, b, encoded->blocks, time, ctx.style->m_Resolution, ctx.style->m_Numerator, true);
    if (!ctx.file.Write(b, STYLE_BLOCK_BYTES))
        return WRITE_SHORT_BLOCK;
    return 0;
}

// Writes the collected blocks with their delta times up to end, then the end-of-division block
// at end. A gap above 255 ticks (around events without block) is bridged with time extenders.
int WriteBlocks(WRITE_CONTEXT& ctx, const std::vector<PENDING_BLOCK>& blocks, const std::vector<CString>& messages,
                int end, ENCODED* encoded)
{
    std::memset(ctx.counters, 0, sizeof(ctx.counters));
    // The first block lies at the pattern's start: a later first event waits behind a time
    // extender.
    PENDING_BLOCK lead = Block(0, 0x80, 0, 0, 0, 0);
    std::vector<const PENDING_BLOCK*> order;
    bool started = false;
    for (const PENDING_BLOCK& block : blocks) {
        if (block.dropped)
            continue;
        if (!started && block.message < 0) {
            if (block.time > 0)
                order.push_back(&lead);
            started = true;
        }
        order.push_back(&block);
    }
    if (!started && end > 0)
        order.push_back(&lead);
    for (size_t i = 0; i < order.size(); ++i) {
        const PENDING_BLOCK& block = *order[i];
        if (block.message >= 0) {
            const CString& text = messages[static_cast<size_t>(block.message)];
            if (ctx.dump)
                std::fprintf(ctx.dump, "\n%s\n", static_cast<const char*>(text));
            else
                AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        long long next = end;
        for (size_t j = i + 1; j < order.size(); ++j)
            if (order[j]->message < 0) {
                next = order[j]->time;
                break;
            }
        // Events before the pattern's start, or not in time order, have no place in it.
        long long gap = next - block.time;
        if (gap < 0 || block.time < 0) {
            CString text;
            text.Format("Wrong time stamp (%lld) of MIDI event!\nThe events of the track are not in time order.\n"
                        "The style is not saved!",
                        block.time < 0 ? static_cast<long long>(block.time) : gap);
            return Fail(ctx, WRITE_TIME_ORDER, text);
        }
        unsigned char b[STYLE_BLOCK_BYTES];
        std::memcpy(b, block.b, sizeof(b));
        int time = block.time;
        for (;;) {
            b[0] = static_cast<unsigned char>(std::min<long long>(gap, MAX_DELTA));
            if (int result = PutBlock(ctx, b, time, encoded))
                return result;
            time += b[0];
            gap -= b[0];
            if (gap == 0)
                break;
            const unsigned char extender[STYLE_BLOCK_BYTES] = {0, 0x80, 0, 0, 0, 0};
            std::memcpy(b, extender, sizeof(b));
        }
    }
    const unsigned char endBlock[STYLE_BLOCK_BYTES] = {0, 0x8F, 0, 0, 0, 0};
    if (int result = PutBlock(ctx, endBlock, end, encoded, true))
        return result;
    encoded->end = end;
    return 0;
}

// Encodes one pattern track at the present file position and writes its bar-state block.
int WritePattern(WRITE_CONTEXT& ctx, int part, int slot, int chord)
{
    CStyleZorvan* style = ctx.style;
    CTrackMIDI* track = PatternTrack(style, part, slot, chord);
    ctx.starts[part][slot][chord] = 0;
    if (!track || track->GetNumberEvents(-1) == 0)
        return 0;

    const long long start = ctx.file.Tell();
    if (start - ctx.sectionOffset > ADDRESS_MAX) {
        CString text;
        text.Format("The style is too large for a style file.\nA section holds at most %lld bytes of patterns!",
                    ADDRESS_MAX + 1);
        return Fail(ctx, WRITE_TOO_LARGE, text);
    }
    const int length = track->m_StyleLength;
    const int bars = length > 0 ? (length + ctx.barTicks - 1) / ctx.barTicks : 0;

    // Control events of an earlier read or write go first: they are made anew for this length.
    track->StyleControlRemove();
    const int end = std::max(length, LastEventTime(*track));
    if (!FitsPattern(end, 0))
        return TooLong(ctx, part, slot, chord, end, track->m_StyleSize);
    track->StyleControlInsert(end);

    std::vector<PENDING_BLOCK> blocks;
    std::vector<CString> messages;
    int result = CollectBlocks(track, &blocks, &messages);
    if (result != 0)
        return result;
    int lastBlock = 0;
    for (const PENDING_BLOCK& block : blocks) {
        if (block.dropped || block.message >= 0)
            continue;
        if (block.time >= static_cast<long long>(bars) * ctx.barTicks)
            return WRITE_BARS;
        lastBlock = std::max(lastBlock, block.time);
    }
    // The end-of-division block lies in the last bar, not at the length (the first tick of the
    // bar after it): right after the last block, or at the last bar's start when the blocks end
    // before it. The length table keeps the length.
    const int endBlock = std::max(lastBlock, (bars - 1) * ctx.barTicks);

    if (ctx.dump)
        StyleDumpPatternTitle(ctx.dump, start, part, slot, chord);
    ENCODED encoded;
    result = WriteBlocks(ctx, blocks, messages, endBlock, &encoded);
    if (result != 0)
        return result;
    if (ctx.dump) {
        std::fputs("\n              ========= End of Pattern =========", ctx.dump);
        std::fprintf(ctx.dump, "\n\n  => Data blocks written: %d (each with 6 bytes)", encoded.blocks);
    }
    track->m_StyleLength = end;
    track->m_StyleSize = encoded.blocks * STYLE_BLOCK_BYTES;

    // One bar record for every bar up to the one of the end-of-division block: the bars of the
    // length, as the reader counts them.
    const int records = encoded.end / ctx.barTicks + 1;
    if (records > STYLE_CARRY_BARS)
        return Fail(ctx, WRITE_FAILED, "Too many bars in one section");
    BAR_STATE_RECORD state[STYLE_CARRY_BARS];
    if (StyleBarStateCompute(style, track, ctx.barTicks, state) != 0) {
        ctx.reported = true;
        return WRITE_FAILED;
    }
    const long long position = ctx.file.Tell();
    unsigned char buffer[STYLE_BAR_STATE_MAX];
    int built = 0;
    const int stateBytes = StyleBarStateBuild(style, track, ctx.counters, records, ctx.barTicks, buffer,
                                              STYLE_BAR_STATE_MAX, start, position, &built);
    if (stateBytes >= STYLE_BAR_STATE_MAX || built < records) {
        CString text;
        text.Format("The bar states of the pattern %s %s of %s need more than %d bytes.\nThe pattern cannot be saved "
                    "in a style file!",
                    DIVISION_ORDER_STYLE[slot].name, CHORD_NAME_STYLE[chord].name, PART_NAME_STYLE[part],
                    STYLE_BAR_STATE_MAX - 1);
        return Fail(ctx, WRITE_FAILED, text);
    }
    if (ctx.dump) {
        STYLE_ADDRESS_REPORT report;
        report.part = part;
        report.slot = slot;
        report.chord = chord;
        report.sectionStart = ctx.sectionOffset;
        report.start = start;
        report.position = position;
        report.size = track->m_StyleSize + stateBytes;
        report.stateBytes = stateBytes;
        report.bars = records;
        report.counters = ctx.counters;
        StyleDumpAddressReport(ctx.dump, report, true);
        if (encoded.end / ctx.barTicks + 1 != records)
            std::fprintf(ctx.dump, "\n CRITICAL ERROR!  Number of bars not correct! Either %d or %d!\n",
                         encoded.end / ctx.barTicks + 1, records);
        StyleDumpBarStates(ctx.dump, buffer, stateBytes);
        track->StyleControlRemove();
    }
    if (!ctx.file.Write(buffer, stateBytes))
        return WRITE_FAILED;
    track->m_StyleSize += stateBytes;
    if (!FitsPattern(end, track->m_StyleSize))
        return TooLong(ctx, part, slot, chord, end, track->m_StyleSize);
    ctx.starts[part][slot][chord] = start;
    return 0;
}

int WriteSection(WRITE_CONTEXT& ctx, int section)
{
    CStyleZorvan* style = ctx.style;
    if (ctx.dump)
        StyleDumpHeader(ctx.dump, style->m_Header, section, ctx.sectionOffset);
    if (!ctx.file.Write(style->m_Header, STYLE_HEADER_BYTES))
        return WRITE_SHORT_HEADER;
    // The tables are written again with their values once the patterns are written.
    const long long tables = ctx.file.Tell();
    static const unsigned char zeros[TABLE_BYTES] = {};
    if (!ctx.file.Write(zeros, TABLE_BYTES))
        return WRITE_FAILED;
    int result = 0;
    for (int part = 0; part < STYLE_PARTS && result == 0; ++part) {
        for (int index = 0; index < STYLE_FILE_INDEXES && result == 0; ++index) {
            const int slot = StyleDivisionSlot(index, section);
            if (slot == STYLE_NO_DIVISION)
                continue;
            for (int chord = 0; chord < STYLE_CHORD_TYPES && result == 0; ++chord) {
                ProgressBarUpdate(ctx.step++, STYLE_PROGRESS_STEPS);
                result = WritePattern(ctx, part, slot, chord);
            }
        }
    }
    if (result != 0)
        return result;
    result = WriteAddressTable(ctx, section, tables);
    if (result == 0)
        result = WriteLengthSizeTables(ctx, section, tables + (STYLE_LENGTH_TABLE - STYLE_ADDRESS_TABLE));
    if (result != 0)
        return result;
    return ctx.file.SeekEnd() ? 0 : WRITE_FAILED;
}

} // namespace

int CStyleZorvan::WriteFile(CString* path, bool dump, bool* flag)
{
    if (flag)
        *flag = false;
    WRITE_CONTEXT ctx;
    ctx.style = this;
    ctx.fileName.Format("%s.%s", path ? static_cast<const char*>(*path) : "", "stl");
    int result = CheckStyle(ctx);
    if (result != 0)
        return result;
    if (!path || !ctx.file.Create(ctx.fileName)) {
        CString text;
        text.Format("Cannot open the selected file\n\"%s\"!", static_cast<const char*>(ctx.fileName));
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        return WRITE_FAILED;
    }
    if (dump) {
        CString dumpName;
        dumpName.Format("%s.txt", static_cast<const char*>(*path));
        if (ctx.dumpFile.Open(dumpName))
            ctx.dump = ctx.dumpFile.Stream();
    }
    BuildHeader(this, ctx.fileName);
    ctx.barTicks = m_Numerator * m_Resolution;

    for (int section = 0; section < 2 && result == 0; ++section) {
        result = WriteSection(ctx, section);
        if (result == 0) {
            ctx.sectionOffset = ctx.file.Tell();
            if (ctx.dump && section == 0)
                std::fprintf(ctx.dump, "\n Offset of file addresses for section %d: %08X\n", section + 2,
                             static_cast<unsigned>(ctx.sectionOffset));
        }
    }
    if (result == 0 && !ctx.file.Commit())
        result = WRITE_FAILED;
    ctx.file.Close();
    if (result != 0 && ctx.file.WriteFailed())
        WriteError(ctx);
    if (ctx.dump) {
        if (result != 0)
            std::fprintf(ctx.dump, "}n\n ERROR %d !!!!!!!!!!!!!!!!!!!!!!!!!!!", result);
        else
            std::fputs("\n        ============== END OF FILE ==============", ctx.dump);
        ctx.dumpFile.Commit(AtomicFile::Sync::Unsynced);  // a dump is made again at will
    } else if (result != 0 && !ctx.reported) {
        StyleStructureError(result);
    }
    return result;
}
