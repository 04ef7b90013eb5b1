// The text dump of a style file as the reader and the writer describe it: section headers, the
// address, length and size tables, one line per data block, the address report of a pattern and
// its bar-state records; and the message of a file whose structure is in error.
#include <algorithm>
#include <cstdio>

#include "platform/base/MessageBox.h"
#include "suite/Miruvo.h"
#include "stylelib/StyleInternal.h"

namespace {

constexpr int STAR_LINE = 88;

// Starts on a new line but does not end the line; callers add their own line break.
void Stars(FILE* out)
{
    std::fputc('\n', out);
    for (int i = 0; i < STAR_LINE; ++i)
        std::fputc('*', out);
}

// Control characters would break the lines of the dump; they show as blanks.
int Printable(unsigned char c)
{
    return c < 32 ? ' ' : c;
}

// Bar, beat and tick of a time, counted from 1 (bar and beat) as the dump shows them.
void BarBeatTick(int time, int resolution, int numerator, int* bar, int* beat, int* tick)
{
    // With resolution 96 and 4 beats, a bar has 384 ticks, and time 500 becomes bar 2, beat 2,
    // tick 20. The lower bounds of 1 prevent a division by zero when a file gives no resolution or
    // beats.
    const int barTicks = std::max(1, resolution * numerator);
    resolution = std::max(1, resolution);
    *bar = time / barTicks + 1;
    *beat = time % barTicks / resolution + 1;
    *tick = time % resolution;
}

void NoteName(int key, char* name)
{
    // A temporary event lends its GetNoteName to a bare key number. The caller provides the
    // buffer; StyleBlockText passes 8 characters.
    CEventMIDI note;
    note.m_Data1 = static_cast<unsigned char>(key);
    note.GetNoteName(name);
}

void ReportLine(FILE* out, const char* label, long long value)
{
    // The hexadecimal column shows the low 32 bits, the decimal one the whole value, so a negative
    // difference appears as FFFF.... beside its signed number.
    std::fprintf(out, "\n  %-46s: %08X  (%lld)", label, static_cast<unsigned>(value), value);
}

// One record of a bar-state block from position i: its length up to and with its closing 0xFF.
int RecordLength(const unsigned char* block, int size, int i)
{
    // Skips the distance and the first-event byte, which may themselves be 0xFF, and then steps by
    // whole elements because their data may contain 0xFF as well. For five leading bytes, 3C 40 10
    // and FF, j goes from 5 to 8 and the length is 9. A block that ends early gives the length up
    // to its end.
    int j = i + 5;
    while (j < size && block[j] != 0xFF)
        j += StyleStateElementLength(block[j]);
    return std::min(j + 1, size) - i;
}

} // namespace

// Lengths include the first byte. Below 128 it is a carried note's key, followed by velocity and
// ticks. Unknown tags count as two bytes, so a walk through a record still moves on.
int StyleStateElementLength(int first)
{
    if (first < 128 || first == 0x87)
        return 3;
    if (first == 0x88 || first == 0xC0)
        return 4;
    return 2;
}

// Each label opens a new line; an unknown tag gets the indent without a name.
const char* StyleStateTagLabel(int tag)
{
    switch (tag) {
    case 0x80: return "\n    Modulation: ";
    case 0x81: return "\n    Pan:        ";
    case 0x82: return "\n    Expression: ";
    case 0x84: return "\n    Reverb:     ";
    case 0x85: return "\n    Chorus:     ";
    case 0x87: return "\n    Pitch Wheel:";
    case 0x88: return "\n    Patch:      ";
    case 0xC0: return "\n    ACV:        ";
    default: return "\n    ";
    }
}

// h must hold the whole header. Bytes 2 to 19 appear twice, first as characters and then as
// numbers. section counts from 0 and is shown from 1.
void StyleDumpHeader(FILE* out, const unsigned char* h, int section, long long position)
{
    Stars(out);
    std::fprintf(out, "\n****** Header in Section %d of File *****************************************************",
                 section + 1);
    Stars(out);
    std::fputc('\n', out);
    std::fprintf(out, "File Address: %08X\n\n", static_cast<unsigned>(position));
    std::fprintf(out, "File Format:\n%03d %03d  [%c %c]\n\nUnknown:\n", h[0], h[1], Printable(h[0]), Printable(h[1]));
    for (int i = 2; i < 20; ++i)
        std::fprintf(out, "   %c ", Printable(h[i]));
    std::fputc('\n', out);
    for (int i = 2; i < STYLE_HEADER_BYTES; ++i) {
        // The case labels are header offsets: a heading is printed just before the byte it
        // introduces. The breaks at 32, 40 and 48 split the division lengths into rows of eight.
        switch (i) {
        case 20: std::fputs("\n\nTempo:\n", out); break;
        case 22: std::fputs("\n\nResolution ? :\n ", out); break;
        case 24: std::fputs("\n\nMeasures in different divisions:\n", out); break;
        case 32:
        case 40:
        case 48: std::fputc('\n', out); break;
        case 56: std::fputs("\n\nUnknown:\n", out); break;
        default: break;
        }
        std::fprintf(out, " %03d ", h[i]);
    }
}

// starts holds absolute file addresses; the value in brackets is relative to sectionStart, as the
// table stores it. The table is ordered by file index, whereas starts is indexed by slot, so
// StyleDivisionSlot translates between them.
void StyleDumpAddressTable(FILE* out, int section, long long tablePosition, long long sectionStart,
                           const long long starts[STYLE_PARTS][STYLE_DIVISION_SLOTS][STYLE_CHORD_TYPES], bool writing)
{
    Stars(out);
    std::fprintf(out, "\n****** Divisions in Section %d of file **************************************************",
                 section + 1);
    Stars(out);
    std::fputc('\n', out);
    std::fprintf(out, writing ? " File Address: %08X\n" : "File Address: %08X\n", static_cast<unsigned>(tablePosition));
    int entries = 0;
    for (int part = 0; part < STYLE_PARTS; ++part) {
        for (int index = 0; index < STYLE_FILE_INDEXES; ++index) {
            const int slot = StyleDivisionSlot(index, section);
            if (slot == STYLE_NO_DIVISION)
                continue;
            for (int chord = 0; chord < STYLE_CHORD_TYPES; ++chord) {
                // Computed from the indexes rather than counted, so skipped entries still take up
                // their place. Part 0, index 2, chord 1 is entry 7, 28 bytes behind the table's
                // start.
                const long long entry = tablePosition + 4LL * ((part * STYLE_FILE_INDEXES + index) * 3 + chord);
                const long long start = starts[part][slot][chord];
                // 0 stands for no pattern and must stay 0; subtracting sectionStart would turn it
                // into a false offset.
                const long long stored = start == 0 ? 0 : start - sectionStart;
                std::fprintf(out, "\n %08X:  %08X (%08X)  Track: %s   Division: %s %s", static_cast<unsigned>(entry),
                             static_cast<unsigned>(start), static_cast<unsigned>(stored), PART_LABEL_STYLE[part],
                             DIVISION_ORDER_STYLE[slot].name, CHORD_NAME_STYLE[chord].name);
                // A blank line after every third entry separates the divisions, each of which has
                // three chord types.
                if (++entries % 3 == 0)
                    std::fputc('\n', out);
            }
        }
    }
}

void StyleDumpLengthSizeTables(FILE* out, int section, int resolution,
                               const int lengths[STYLE_PARTS][STYLE_DIVISION_SLOTS][STYLE_CHORD_TYPES],
                               const int sizes[STYLE_PARTS][STYLE_DIVISION_SLOTS][STYLE_CHORD_TYPES], bool writing)
{
    // The beats are a division by resolution, so 0 is raised to 1.
    resolution = std::max(1, resolution);
    // One line per part and division with the three chord types' entries.
    auto table = [&](const int values[STYLE_PARTS][STYLE_DIVISION_SLOTS][STYLE_CHORD_TYPES], bool length) {
        for (int part = 0; part < STYLE_PARTS; ++part) {
            for (int index = 0; index < STYLE_FILE_INDEXES; ++index) {
                const int slot = StyleDivisionSlot(index, section);
                if (slot == STYLE_NO_DIVISION)
                    continue;
                std::fprintf(out, "\n   %s  - %s: ", PART_LABEL_STYLE[part], DIVISION_ORDER_STYLE[slot].name);
                for (int chord = 0; chord < STYLE_CHORD_TYPES; ++chord) {
                    const int value = values[part][slot][chord];
                    // Lengths show the ticks in hexadecimal and the whole beats: 384 at resolution
                    // 96 gives 0180 ( 4). Sizes show the low byte first: 300 (0x012C) gives 2C01 (
                    // 300).
                    if (length)
                        std::fprintf(out, "%04X (%2d)  ", value, value / resolution);
                    else
                        std::fprintf(out, "%02X%02X (%4d)   ", value & 0xFF, (value >> 8) & 0xFF, value);
                }
            }
        }
    };
    Stars(out);
    std::fprintf(out, "\n****** Further Data for the Divisions in Section %d of file *****************************",
                 section + 1);
    Stars(out);
    std::fputs("\n  ******* Duration of Pattern: Nr of Ticks (Nr of Beats) *********\n", out);
    table(lengths, true);
    if (writing)
        std::fputc('\n', out);
    std::fputs("\n  ******* Nr of Data Blocks in File ******************************\n", out);
    table(sizes, false);
}

void StyleDumpPatternTitle(FILE* out, long long start, int part, int slot, int chord)
{
    std::fprintf(out, "\n\n*****************************************************************");
    std::fprintf(out, "\n   %08X   Track: %s     Division: %s %s", static_cast<unsigned>(start), PART_LABEL_STYLE[part],
                 DIVISION_ORDER_STYLE[slot].name, CHORD_NAME_STYLE[chord].name);
    std::fprintf(out, "\n*****************************************************************\n");
}

// Expects a block of six bytes, whose second byte is a key below 0x80 or else the kind of event.
// Kinds and value patterns not handled here give an empty text. writing affects only how a note's
// end is shown.
CString StyleBlockText(const unsigned char* b, int time, int resolution, int numerator, bool writing)
{
    CString text;
    const int kind = b[1];
    char name[8] = "";
    if (kind < 0x80) {
        NoteName(kind, name);
        text.Format("Note  %03d  %03d  %03d  %s   ", kind, b[3], b[5], name);
        // A note longer than 255 ticks is spread over several blocks. A value below 128 in b[3]
        // marks its first block; 128 and 255 in b[4] and b[5] mean that another follows. The two
        // tests together give the four texts: complete note, start, extension and end.
        const bool start = b[3] < 128;
        const bool held = b[4] == 128 && b[5] == 255;
        CString part;
        if (start && !held)
            part.Format("Note: Start Duration %03d  (End : ", b[5]);
        else if (start)
            part = "Note: Start Duration 255  (till: ";
        else if (held)
            part.Format("Note: Ext   Duration %03d  (till: ", b[5]);
        else
            part.Format("Note:  End  Duration %03d  (End : ", b[5]);
        text += part;
        // The reader shows the last tick inside the note, the writer the first one behind it: 96
        // ticks from time 0 end at 01:01:095 or 01:02:000 at resolution 96. The maximum keeps a
        // duration of 0 from ending before its start.
        const int end = std::max(time, time + b[5] - (writing ? 0 : 1));
        int bar = 0, beat = 0, tick = 0;
        BarBeatTick(end, resolution, numerator, &bar, &beat, &tick);
        part.Format("%02d:%02d:%03d) ", bar, beat, tick);
        text += part;
        int startBar = 0;
        BarBeatTick(time, resolution, numerator, &startBar, &beat, &tick);
        // Follows from the end as shown: with 384 ticks per bar, a note ending at 384 overlaps
        // when writing, but ends at 383 and does not when reading.
        if (bar > startBar)
            text += " ==> overlap bar";
        return text;
    }
    switch (kind) {
    case 0x80:
        // The order of the tests matters, as the first match wins. Six-byte blocks with four zero
        // values would also pass the last test and be shown as a bar. In the MFX text, b[3] + 62
        // makes a letter, so 3 gives A; when b[2] is below 16 it is a blank.
        if (b[2] == 0 && b[3] == 0 && b[4] == 0 && b[5] == 0)
            text = "Time                       Time Extender";
        else if (b[4] == 2 && b[5] == 0x18)
            text.Format("SysEx %03d  %03d  %03d  %03d   MFX %s %c", b[2], b[3], b[4], b[5],
                        b[2] < 16 ? "OFF" : "ON => MFX ", b[2] < 16 ? ' ' : b[3] + 62);
        else if (b[2] == 0 && b[5] == 0x18)
            text.Format("Trk1  %03d  %03d  %03d  %03d", b[2], b[3], b[4], b[5]);
        else if (b[4] == 0 && b[5] == 0x18)
            text.Format("Trk2 %03d  %03d  %03d  %03d", b[2], b[3], b[4], b[5]);
        else if (b[4] == 0 && b[5] == 0)
            text.Format("Bar  %03d  %03d  %03d  %03d", b[2], b[3], b[4], b[5]);
        break;
    case 0x8A:
        // The value 128 in both b[4] and b[5] tells the alteration mode from chord voicing, which
        // shares this kind.
        text.Format(b[4] == 128 && b[5] == 128 ? "Alteration Mode   %03d  %03d  %03d  %03d"
                                               : "Adaptive Chord Voicing %03d  %03d  %03d  %03d",
                    b[2], b[3], b[4], b[5]);
        break;
    case 0x8F:
        text.Format("End of division indicator %03d  %03d  %03d  %03d", b[2], b[3], b[4], b[5]);
        break;
    case 0xE5:
        // The first number counts programs from 1, the PC in brackets from 0: b[4] = 0 shows as
        // 001 and 000.
        text.Format("Patch %03d  %03d  %03d        Patch Change [PC: %03d; CC00: %03d; CC32 %03d]", b[4] + 1, b[5], b[3],
                    b[4], b[5], b[3]);
        break;
    case 0xE6:
        text.Format("Ctrl  %03d  %03d             Controller %s", b[4], b[5], StyleControllerName(b[4]));
        break;
    case 0xEA:
        // The NRPN's LSB is read as a key number, so the line can name the note it applies to.
        NoteName(b[5], name);
        text.Format("Ctrl  %03d  %03d             NRPN MSB (CC99): %03d   LSB (CC98): %03d = %s   Value = %03d", b[2],
                    b[3], b[4], b[5], name, b[3]);
        break;
    case 0xEB:
        text.Format("Pitch %03d  %03d  %03d  %03d   Pitch Wheel", b[2], b[3], b[4], b[5]);
        break;
    default:
        break;
    }
    return text;
}

// The first column counts bars from 0, as the bar-state records do, while the position behind it
// counts from 1. number is printed as passed in.
void StyleDumpBlockLine(FILE* out, const unsigned char* b, int number, int time, int resolution, int numerator,
                        bool writing)
{
    int bar = 0, beat = 0, tick = 0;
    BarBeatTick(time, resolution, numerator, &bar, &beat, &tick);
    const CString text = StyleBlockText(b, time, resolution, numerator, writing);
    std::fprintf(out, "\n %3d %6d:  %04d  %02d:%02d:%03d %s", bar - 1, number, b[0], bar, beat, tick,
                 static_cast<const char*>(text));
}

// part, slot and chord index the name tables unchecked and must be valid. Both variants print much
// the same values under different labels; the reader adds the next pattern's address if it is not
// 0.
void StyleDumpAddressReport(FILE* out, const STYLE_ADDRESS_REPORT& r, bool writing)
{
    if (writing) {
        ReportLine(out, "Current Pattern File Address", r.start);
        ReportLine(out, "Nr Bytes used for separator", r.stateBytes);
        ReportLine(out, "Nr of bytes (to be written in file header)", r.size);
        ReportLine(out, "Start address of this pattern", r.start - r.sectionStart);
        ReportLine(out, "End address of this pattern", r.start + r.size);
        ReportLine(out, "Current address in this pattern (Start Sep.)", r.position);
        ReportLine(out, "Nr of bytes (this pattern, without separator)", r.position - r.start);
        ReportLine(out, "File size (nr of bytes) of separator block", r.stateBytes);
    } else {
        ReportLine(out, "Current Pattern File Address", r.start);
        if (r.next != 0)
            ReportLine(out, "Next Pattern Start Address", r.next);
        ReportLine(out, "Nr Bytes reserved for separator", r.stateBytes);
        ReportLine(out, "Nr of bytes (as defined in header of file)", r.size);
        ReportLine(out, "Start address of this pattern", r.start - r.sectionStart);
        ReportLine(out, "End address of this pattern", r.start + r.size);
        ReportLine(out, "Current address in this pattern", r.position);
        ReportLine(out, "Nr of bytes already read (current pattern)", r.position - r.start);
        ReportLine(out, "File size (nr of bytes) of separator block", r.stateBytes);
    }
    std::fprintf(out, "\n\n   Track: %s     Division: %s %s", PART_LABEL_STYLE[r.part], DIVISION_ORDER_STYLE[r.slot].name,
                 CHORD_NAME_STYLE[r.chord].name);
    std::fputs("\n         Nr of data sets (with 6 byte) in each bar:\n", out);
    // The end-of-division block is the pattern's last block: it lies in the last bar that has any.
    int endBar = -1;
    int total = 0;
    // Sums every counter, including bars beyond r.bars, and leaves endBar at -1 when the pattern
    // has no blocks.
    for (int b = 0; b < STYLE_BAR_COUNTERS; ++b) {
        total += r.counters[b];
        if (r.counters[b] > 0)
            endBar = b;
    }
    // Shows at least r.bars lines, and more if blocks lie in later bars: with r.bars 2 and the
    // last blocks in bar 3, four lines appear. The upper bound is the size of counters.
    const int shown = std::min(std::max(r.bars, endBar + 1), STYLE_BAR_COUNTERS);
    for (int b = 0; b < shown; ++b) {
        // The end-of-division block is taken off its bar and listed as "No Bar", but stays in the
        // total. Counters 10 and 7 show 10, 6 and 1, with a total of 17 (102 Bytes).
        const int n = r.counters[b] - (b == endBar ? 1 : 0);
        std::fprintf(out, "            Bar %02d: %6d  (%4d Bytes)\n", b, n, n * STYLE_BLOCK_BYTES);
    }
    if (endBar >= 0)
        std::fputs("            No Bar:      1  (   6 Bytes)\n", out);
    std::fprintf(out, "            Total : %6d  (%4d Bytes)\n            ", total, total * STYLE_BLOCK_BYTES);
}

// Prints each record as raw bytes and then element by element. Fewer than five bytes left at the
// end are not a record and are ignored.
void StyleDumpBarStates(FILE* out, const unsigned char* block, int size)
{
    int bar = 0;
    for (int i = 0; i + 5 <= size; ++bar) {
        // At least 5 under the loop's condition, so i advances with each record and the loop ends.
        const int length = RecordLength(block, size, i);
        // A record belongs to the change from the bar before; the first has none and shows 0 => 0.
        std::fprintf(out, "\n  Bar %2d =>%2d :  ", std::max(bar - 1, 0), bar);
        for (int k = 0; k < length; ++k)
            std::fprintf(out, "%02X ", block[i + k]);
        const int end = i + length;
        bool notes = false;
        for (int j = i + 5; j < end && block[j] != 0xFF;) {
            const int first = block[j];
            const int n = StyleStateElementLength(first);
            // An element cut off by the end of the record is not printed, since its bytes would be
            // read from beyond it.
            if (j + n > end)
                break;
            if (first < 128) {
                // The heading is printed once per record; all carried notes follow on the same
                // line.
                if (!notes)
                    std::fputs("\n   Overlapping Notes: ", out);
                notes = true;
                std::fprintf(out, "   [%03d %03d] %03d", first, block[j + 1], block[j + 2]);
            } else {
                std::fputs(StyleStateTagLabel(first), out);
                if (n == 4)
                    std::fprintf(out, "    %02X %02X %02X %02X ", first, block[j + 1], block[j + 2], block[j + 3]);
                else if (n == 3)
                    std::fprintf(out, "    %02X %02X %02X ", first, block[j + 1], block[j + 2]);
                else
                    std::fprintf(out, "    %02X %02X ", first, block[j + 1]);
            }
            j += n;
        }
        i = end;
    }
}

void StyleStructureError(int result)
{
    CString text;
    // Error codes may come with either sign; the message shows them without it.
    text.Format("Error in the structure of the file.\nError Code %d.\n"
                "Please send the style file to the support address for further analysis.",
                result < 0 ? -result : result);
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

// Returns an empty string, not null, for a number outside the table, so StyleBlockText can pass
// the result straight to its format.
const char* StyleControllerName(int controller)
{
    // Controller blocks name rows 0 to 127 of the part parameter table.
    if (controller < 0 || controller > 127)
        return "";
    return Controller4Parts[controller].Name;
}
