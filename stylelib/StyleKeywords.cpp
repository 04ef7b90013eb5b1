// The keyword blocks that instrument-saved style files carry after their patterns: one-touch
// settings, make-up addresses and settings, equalizer settings, MFX settings and the style
// information, each found by its keyword; and their text dump.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "data/patchcharts/PatchCharts.h"
#include "platform/base/MessageBox.h"
#include "suite/Miruvo.h"
#include "stylelib/CStyleFile.h"
#include "stylelib/StyleInternal.h"

namespace {

// Stepping back by this length from the position FindKeyword returns gives the keyword's first
// byte.
constexpr int KEYWORD_BYTES = 11;  // every keyword but "Style Info"
// The keyword (11) and nine 4-byte addresses (36) make 47 bytes. The 12 bytes after them are read
// with the block but not used here, yet the file must hold them or the read fails.
constexpr int MAKEUP_ADDRESS_BYTES = 59;
constexpr int MAKEUP_POSITIONS = 9;  // eight style parts and the common block
// Column count of the one-touch dump. Further sets are still loaded into the style, they just have
// no column.
constexpr int OTS_DUMP_SETS = 4;

// Reads from start until the last bytes read equal the keyword; the position is then just after
// it. At the end of the file: the message, and false.
bool FindKeyword(CStyleFile* file, const char* keyword, long long start, long long* after)
{
    const int length = static_cast<int>(std::strlen(keyword));
    std::vector<char> window(static_cast<size_t>(length), 0);
    int filled = 0;
    // The start is clamped because a caller passes the file size minus 250, which is negative for
    // a file shorter than that.
    if (file->Seek(std::max(0LL, start))) {
        for (int byte; (byte = file->ReadByte()) >= 0;) {
            // The window slides by one byte per byte read, so a match is found at whatever offset
            // it begins, even right after a partial match. The first occurrence at or after start
            // wins.
            std::memmove(window.data(), window.data() + 1, static_cast<size_t>(length - 1));
            window[static_cast<size_t>(length - 1)] = static_cast<char>(byte);
            if (filled < length)
                ++filled;
            // Nothing is compared until a full keyword length has been read, so the zeros the
            // window starts with do not take part in a match.
            if (filled == length && std::memcmp(window.data(), keyword, static_cast<size_t>(length)) == 0) {
                *after = file->Tell();
                return true;
            }
        }
    }
    // Reached when the seek fails as well as at the end of the file. The value behind after is
    // left untouched in both cases.
    CString text;
    text.Format("Cannot find keyword\n     \"%s\"\nin selected file.\nData not read successfully!", keyword);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// Reads four bytes, lowest first, as an unsigned number: 10 02 00 00 gives 0x210 = 528. The top
// byte is widened before its shift, so a value with bit 31 set stays positive. On failure the
// target keeps its old value.
bool ReadLE32(CStyleFile* file, long long* value)
{
    unsigned char b[4];
    if (!file->ReadAll(b, 4))
        return false;
    *value = static_cast<long long>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<unsigned long long>(b[3]) << 24);
    return true;
}

// The same conversion for bytes already in memory. The caller must supply four readable bytes.
long long LE32(const unsigned char* b)
{
    return static_cast<long long>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<unsigned long long>(b[3]) << 24);
}

// The trailer of the one-touch and MFX blocks: a zero byte, the data position, the set size and
// the number of sets.
struct SET_TRAILER {
    // An absolute file position, taken from the file as it stands. The callers compare it with the
    // file size or the trailer's end before they use it.
    long long data = 0;
    int setSize = 0;
    int count = 0;
    long long end = 0;  // the position after the trailer
};

// Must be called with the file just behind the keyword, where FindKeyword leaves it. The trailer
// takes 1 + 4 + 2 + 1 = 8 bytes, so the keyword begins 19 bytes before the recorded end.
bool ReadSetTrailer(CStyleFile* file, SET_TRAILER* trailer)
{
    if (file->ReadByte() != 0)
        return false;
    unsigned char b[3];
    if (!ReadLE32(file, &trailer->data) || !file->ReadAll(b, 3))
        return false;
    // Two bytes for the size and one for the count limit them to 65535 and 255. Either may be 0.
    trailer->setSize = b[0] | b[1] << 8;
    trailer->count = b[2];
    trailer->end = file->Tell();
    return true;
}

// The sound name of a patch, empty when the bytes are no MIDI data or name no sound.
CString SoundName(int program, int msb, int lsb)
{
    // The range test keeps bytes of 128 and above away from the chart lookup, and the name then
    // stays empty.
    CString name;
    if (program <= 127 && msb <= 127 && lsb <= 127)
        PatchChartsGetName(program, msb, lsb, &name);
    return name;
}

// Labels of the byte rows of a one-touch set.
CString OtsLabel(int i, bool* nameRow)
{
    // The name flag is set before the label is chosen, because the last branches depend on it and
    // the caller uses it to print the bytes as characters. The rows concerned are 503 to 527 and
    // 1024 to 1279.
    CString label;
    *nameRow = (i >= 503 && i <= 527) || (i >= 1024 && i <= 1279);
    // The clamp keeps the index inside the 17 track names whatever offset a branch passes.
    auto part = [](int offset) { return TRACK_NAME_STYLE[std::clamp(offset, 0, 16)]; };
    // Patch rows run in groups of three per part, in this order. Row 125 is 6 past 119, so it is
    // the MSB (6 % 3 = 0) of part 2 (6 / 3).
    static const char* const patch[3] = {"MSB", "LSB", "PC "};
    // The first four branches test only an upper limit and rely on the ones before them for the
    // lower one, so their order matters. Rows that fall in no range get their plain number as
    // label.
    if (i <= 16)
        label.Format("  Volume    %s   ", part(i));
    else if (i <= 25)
        label.Format("  Pan       %s   ", part(i - 17));
    else if (i <= 34)
        label.Format("  Reverb    %s   ", part(i - 26));
    else if (i <= 43)
        label.Format("  Chorus    %s   ", part(i - 35));
    else if (i >= 119 && i <= 166)
        label.Format("  Patch  %s  %s ", patch[(i - 119) % 3], part((i - 119) / 3));
    else if (i >= 196 && i <= 201)
        label.Format("  Vib Rate    %s", part(i - 196));
    else if (i >= 202 && i <= 207)
        label.Format("  Vib Depth   %s", part(i - 202));
    else if (i >= 208 && i <= 213)
        label.Format("  Vib Delay   %s", part(i - 208));
    else if (i >= 214 && i <= 220)
        label.Format("  Cutoff      %s", part(i - 214));
    else if (i >= 221 && i <= 227)
        label.Format("  Resonance   %s", part(i - 221));
    else if (i >= 228 && i <= 233)
        label.Format("  Attack      %s", part(i - 228));
    else if (i >= 234 && i <= 239)
        label.Format("  Decay       %s", part(i - 234));
    else if (i >= 240 && i <= 245)
        label.Format("  Release     %s", part(i - 240));
    else if (i >= 246 && i <= 250)
        label.Format("  C1          %s", part(i - 246));
    else if (i == 355)
        label.Format("  Portam Time %s", part(0));
    else if (i >= 845 && i <= 892)
        label.Format("  EQ %s %s", EQ_PARAMETER_NAME[(i - 845) % 8], part((i - 845) / 8));
    else if (*nameRow)
        label = "  Name            ";
    else
        label.Format("  %10d:   ", i);
    return label;
}

// The bytes from position to end, each "%4d [%02X] ", with a label before the bytes at the given
// distances from the end.
void DumpLabelledBytes(FILE* dump, CStyleFile* file, long long position, long long end,
                       const std::vector<std::pair<int, const char*>>& labels)
{
    if (!file->Seek(position))
        return;
    // The bytes are read in sequence after the one seek, so p has to advance in step with the
    // reads. A start at or past the end prints nothing.
    for (long long p = position; p < end; ++p) {
        int byte = file->ReadByte();
        if (byte < 0)
            break;
        // The distance is counted from the end, so a label appears just before the byte it names.
        // A label whose distance is greater than the whole range is not printed.
        for (const auto& label : labels)
            if (end - p == label.first)
                std::fprintf(dump, "\n  %s:\n  ", label.second);
        std::fprintf(dump, "%4d [%02X] ", byte, byte);
    }
}

void DumpOts(FILE* dump, const CStyleZorvan* style, CStyleFile* file, const SET_TRAILER& trailer)
{
    // The style's sizes and buffer must already be set when this runs. With a total of 0 the
    // buffer is not touched, since the row loop needs at least one set and a non-zero set size.
    const unsigned char* data = style->m_OtsData;
    const int total = style->m_OtsTotalSize;
    std::fprintf(dump, "\n\n    STYLE OTS          (Address: %08X)\n", static_cast<unsigned>(trailer.data));
    std::fprintf(dump, "    Total size: %d Bytes\n    Number of data sets: %d\n    Size of one data set: %d Bytes\n",
                 total, trailer.count, trailer.setSize);
    if (total > 0)
        std::fprintf(dump, "    First byte: %02X   Last byte: %02X\n", data[0], data[total - 1]);
    // Only the sets the file holds are shown.
    const int sets = std::min(trailer.count, OTS_DUMP_SETS);
    for (int i = 0; i < trailer.setSize && sets > 0; ++i) {
        // Columns without a set keep the value 0 and are printed as blanks.
        int values[OTS_DUMP_SETS] = {};
        bool allZero = true;
        for (int k = 0; k < sets; ++k) {
            // The sets lie one after another, so a row collects byte i of each shown set. With a
            // set size of 1280, row 10 of set 2 is byte 2 * 1280 + 10 = 2570.
            values[k] = data[k * trailer.setSize + i];
            allZero = allZero && values[k] == 0;
        }
        // From row 965 on, a row is left out when its byte is 0 in the shown sets. Earlier rows
        // are printed even when they are zero.
        if (i >= 965 && allZero)
            continue;
        bool nameRow = false;
        CString label = OtsLabel(i, &nameRow);
        std::fprintf(dump, "\n%s", static_cast<const char*>(label));
        // A later set's decimal column stays blank where it equals the first set, so differences
        // stand out. The hexadecimal columns below repeat the value regardless.
        for (int k = 0; k < OTS_DUMP_SETS; ++k) {
            if (k >= sets || (k > 0 && values[k] == values[0]))
                std::fprintf(dump, "\t    ");
            else if (nameRow && values[k] > 31)
                std::fprintf(dump, "\t%c  ", values[k]);
            else
                std::fprintf(dump, "\t%03d ", values[k]);
        }
        for (int k = 0; k < OTS_DUMP_SETS; ++k) {
            if (k < sets)
                std::fprintf(dump, "\t[%02X]", values[k]);
            else
                std::fprintf(dump, "\t    ");
        }
    }
    std::fprintf(dump, "\n");
    // Counted back from the trailer's end: size and count take 3 bytes, the address 4 more (7),
    // the zero byte and the keyword 12 more (19). The one byte before the keyword is the
    // terminator.
    DumpLabelledBytes(dump, file, trailer.data + total, trailer.end,
                      {{20, "Terminator"}, {19, "Keyword"}, {7, "File Address"}, {3, "Size and number of data sets"}});
}

// Byte counts of the eight parts: up to the next non-zero position among the following parts and
// the common block.
void MakeUpByteCounts(const long long* positions, long long* counts)
{
    // The file gives positions but no sizes, so a size is the gap to the next position in use.
    // With positions 0x1000, 0 and 0x1400 for parts 0 to 2, part 0 gets 0x400 bytes and part 1
    // none. Part 7 is closed by the common block.
    for (int p = 0; p < STYLE_PARTS; ++p) {
        counts[p] = 0;
        if (positions[p] == 0)
            continue;
        for (int q = p + 1; q < MAKEUP_POSITIONS; ++q) {
            if (positions[q] != 0) {
                // A following position that is not higher leaves the count at 0, and the search
                // still stops there, so a count is never negative.
                if (positions[q] > positions[p])
                    counts[p] = positions[q] - positions[p];
                break;
            }
        }
    }
}

// Reads the kits of the drums part. False ends the keyword reading.
bool ReadKits(CStyleFile* file, MAKEUP_PART_TYPE* part, long long position, long long byteCount)
{
    // The file does not state how many kits there are, so kits are read until the part's byte
    // count is used up. A count that ends inside a kit still has that kit read whole.
    if (!file->Seek(position))
        return false;
    long long used = 0;
    while (used < byteCount) {
        // Adds one kit and passes the present tone count so the tones stay as they are. If this
        // fails, the kits read before it are gone too, because the allocation releases the part's
        // records.
        if (MakeUpTonesAllocate(part, part->toneCount, part->kitCount + 1) != 0) {
            AfxMessageBox("Cannot read file because of memory problems!", MB_OK | MB_ICONERROR);
            return false;
        }
        // Taken after the growth, because growing may move the array and kitCount includes the new
        // kit only then.
        MAKEUP_KIT_TYPE* kit = &part->kits[part->kitCount - 1];
        unsigned char ignored[2];
        if (!file->ReadAll(kit->kit, MAKEUP_KIT_BYTES))
            return false;
        // Needs the kit block read just before, as the patch bytes come out of it.
        MakeUpKitPatch(kit);
        if (!file->ReadAll(kit->keys, sizeof(kit->keys)))
            return false;
        // A non-zero first byte marks a selected key. Their number has to be known here, because
        // it tells how many key records follow the tail.
        int selected = 0;
        for (const auto& entry : kit->keys)
            if (entry[0] != 0)
                ++selected;
        // The two bytes between the key table and the tail are read only to move past them.
        if (!file->ReadAll(ignored, 2) || !file->ReadAll(kit->tail, MAKEUP_KIT_TAIL_BYTES))
            return false;
        kit->keyBytes = selected * MAKEUP_KEY_BYTES;
        // With no key selected the call is skipped, since a count of 0 would clear the key entries
        // just read.
        if (selected > 0 && MakeUpKeysAllocate(kit, selected) != 0) {
            AfxMessageBox("Cannot read file! Memory problems!", MB_OK | MB_ICONERROR);
            return false;
        }
        for (int k = 0; k < kit->keyCount; ++k) {
            MAKEUP_KEY_TYPE* key = &kit->keyRecords[k];
            if (!file->ReadAll(key->block, MAKEUP_KEY_BYTES))
                return false;
            // The first byte of a key record is its key number, kept apart for later use such as
            // the equalizer dump.
            key->key = key->block[0];
        }
        // Must match the bytes consumed above, 553 for the kit's fixed pieces plus its key
        // records, or the loop would stop at the wrong kit.
        used += 553 + MAKEUP_KEY_BYTES * selected;
    }
    return true;
}

bool ReadTones(CStyleFile* file, MAKEUP_PART_TYPE* part, long long position, long long byteCount)
{
    // An unused part has a count of 0 and possibly position 0, so it is left before the seek and
    // counts as success.
    if (byteCount == 0)
        return true;
    if (!file->Seek(position))
        return false;
    // Whole tone records only; a remainder shorter than one record is not read.
    const int tones = static_cast<int>(byteCount / MAKEUP_TONE_BYTES);
    if (MakeUpTonesAllocate(part, tones, part->kitCount) != 0) {
        AfxMessageBox("Cannot read file because of memory problems!", MB_OK | MB_ICONERROR);
        return false;
    }
    for (int t = 0; t < part->toneCount; ++t) {
        if (!file->ReadAll(part->tones[t].tone, MAKEUP_TONE_BYTES))
            return false;
        MakeUpTonePatch(&part->tones[t]);
    }
    return true;
}

// The make-up settings of the eight parts and the common block. False ends the keyword reading.
bool ReadMakeUp(CStyleZorvan* style, CStyleFile* file, long long fileSize, const long long* positions)
{
    // The range check runs over the eight parts before the first record is read, so a bad position
    // stops the work with no kit or tone loaded.
    long long counts[STYLE_PARTS];
    MakeUpByteCounts(positions, counts);
    style->m_CommonSize = STYLE_COMMON_BYTES;
    for (int p = 0; p < STYLE_PARTS; ++p) {
        // A part must lie within the file.
        if (positions[p] > fileSize || counts[p] > fileSize - positions[p])
            return false;
        style->m_MakeUp[p].byteCount = static_cast<int>(counts[p]);
    }
    // Part 0 is the drums part and holds kits; parts 1 to 7 hold tones.
    if (counts[0] > 0 && !ReadKits(file, &style->m_MakeUp[0], positions[0], counts[0]))
        return false;
    for (int p = 1; p < STYLE_PARTS; ++p)
        if (!ReadTones(file, &style->m_MakeUp[p], positions[p], counts[p]))
            return false;
    // Index 8 is the common block, whose position also closed the byte count of the last part in
    // use.
    return file->Seek(positions[8]) && file->ReadAll(style->m_Common, STYLE_COMMON_BYTES);
}

void DumpCommon(FILE* dump, const CStyleZorvan* style, long long position)
{
    std::fprintf(dump, "\n\n Vantrel Block Common ......   ......    ......    ......    ......    ......    "
                       "Style Vol .......");
    for (int i = 0; i < STYLE_COMMON_BYTES; ++i) {
        // Only two breaks, so the first line has 8 bytes and the second takes the rest.
        if (i == 0 || i == 8)
            std::fprintf(dump, "\n %04d (%08X):  ", i, static_cast<unsigned>(position + i));
        std::fprintf(dump, "%4d [%02X] ", style->m_Common[i], style->m_Common[i]);
    }
}

// One entry for each kit, each tone and each key record. A kit with 3 key records and 7 tones give
// 1 + 3 + 7 = 11. This has to cover the same records that ReadEqualizers walks, because the block
// size is checked against it.
int EqualizerCount(const CStyleZorvan* style)
{
    int count = 0;
    for (const MAKEUP_PART_TYPE& part : style->m_MakeUp) {
        count += part.kitCount + part.toneCount;
        for (int k = 0; k < part.kitCount; ++k)
            count += part.kits[k].keyCount;
    }
    return count;
}

// Reads the equalizer entries into the records in file order. False ends the keyword reading.
bool ReadEqualizers(CStyleZorvan* style, CStyleFile* file, long long data, long long blockSize, FILE* dump)
{
    if (!file->Seek(data))
        return false;
    // The block ends with 17 bytes that are no entries: the keyword (11), the address (4) and the
    // entry size (2).
    const long long entries = (blockSize - 17) / MAKEUP_EQ_BYTES;
    long long assigned = 0;
    if (dump) {
        std::fprintf(dump, "\n\n    STYLE EQUALIZER    (Address: %08X)    (Size: %d Bytes)\n ",
                     static_cast<unsigned>(data), static_cast<int>(blockSize));
        std::fprintf(dump, "  Nr of Equalizer Settings: %d\n", static_cast<int>(entries));
    }
    // Reads the next 8 bytes of the file into the given record, so the order of the calls decides
    // which record gets which entry. The dump shows the bytes in file order, with the on/off byte
    // last.
    auto take = [&](unsigned char* equalizer, const CString& line) {
        unsigned char entry[MAKEUP_EQ_BYTES];
        if (!file->ReadAll(entry, MAKEUP_EQ_BYTES))
            return false;
        MakeUpEqualizerFromFile(equalizer, entry);
        if (dump) {
            std::fprintf(dump, "%s", static_cast<const char*>(line));
            for (unsigned char byte : entry)
                std::fprintf(dump, "%03d [%02X] ", byte, byte);
        }
        // Key records advance this too although their lines print no number, so after kit 00 with
        // 3 keys the next numbered line is 04.
        ++assigned;
        return true;
    };
    // The file's order is part by part: a kit, then its key records, then the next kit, and the
    // part's tones last. The records must exist already, so the make-up settings are read before
    // this.
    for (int p = 0; p < STYLE_PARTS; ++p) {
        MAKEUP_PART_TYPE& part = style->m_MakeUp[p];
        for (int k = 0; k < part.kitCount; ++k) {
            MAKEUP_KIT_TYPE& kit = part.kits[k];
            CString line;
            line.Format("\n %02d: %s: %s", static_cast<int>(assigned), TRACK_NAME_STYLE[8 + p],
                        static_cast<const char*>(SoundName(kit.program, kit.bankMSB, kit.bankLSB)));
            if (!take(kit.equalizer, line))
                return false;
            for (int r = 0; r < kit.keyCount; ++r) {
                CString keyLine;
                keyLine.Format("\n Drums: %s - Individual Tones: Key %d",
                               static_cast<const char*>(SoundName(kit.program, kit.bankMSB, kit.bankLSB)),
                               kit.keyRecords[r].key);
                if (!take(kit.keyRecords[r].equalizer, keyLine))
                    return false;
            }
        }
        for (int t = 0; t < part.toneCount; ++t) {
            MAKEUP_TONE_TYPE& tone = part.tones[t];
            CString line;
            line.Format("\n %02d: %s: %s", static_cast<int>(assigned), TRACK_NAME_STYLE[8 + p],
                        static_cast<const char*>(SoundName(tone.program, tone.bankMSB, tone.bankLSB)));
            if (!take(tone.equalizer, line))
                return false;
        }
    }
    // The caller's size check ties the number of entries to the number of records; this catches a
    // block with more entries than records.
    if (assigned < entries) {
        AfxMessageBox("Error in the settings of the EQs of the style tracks.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (dump)
        DumpLabelledBytes(dump, file, data + blockSize - 17, data + blockSize,
                          {{17, "Keyword"}, {6, "File Address"}, {2, "Size of single data block"}});
    return true;
}

void DumpMfx(FILE* dump, CStyleFile* file, const SET_TRAILER& trailer)
{
    std::fprintf(dump, "\n\n    STYLE MFX          (Address: %08X)\n", static_cast<unsigned>(trailer.data));
    if (!file->Seek(trailer.data))
        return;
    // 11 keyword bytes and the 8 trailer bytes after them.
    const long long keyword = trailer.end - 19;
    // The block opens with three sets of setSize bytes; the 5-byte track rows start behind them.
    const long long rows = trailer.data + 3LL * trailer.setSize;
    static const char* const setName[3] = {"MFX A", "MFX B", "MFX C"};
    long long p = trailer.data;
    // Stops at the keyword if the three sets would run into it. As p stays below rows, the set
    // name index is 0 to 2, and with a set size of 0 the loop does not run.
    for (; p < rows && p < keyword; ++p) {
        long long offset = p - trailer.data;
        if (trailer.setSize > 0 && offset % trailer.setSize == 0)
            std::fprintf(dump, "\n  %s:\n  ", setName[offset / trailer.setSize]);
        int byte = file->ReadByte();
        if (byte < 0)
            return;
        std::fprintf(dump, "%4d [%02X] ", byte, byte);
    }
    std::fprintf(dump, "\n\n  Track    PC   MSB  LSB  MFX");
    // Goes on from where the sets ended, without a new seek. Whole rows only; leftover bytes
    // before the keyword are printed by the final call.
    for (; p + 5 <= keyword; p += 5) {
        unsigned char row[5];
        if (!file->ReadAll(row, 5))
            return;
        // Entries 8 to 16 of the track names belong to rows 0 to 8, and a higher number would pass
        // the table's end.
        const char* track = row[0] <= 8 ? TRACK_NAME_STYLE[8 + row[0]] : "?????";
        std::fprintf(dump, "\n %s ", track);
        std::fprintf(dump, "%4d %4d %4d ", row[1], row[2], row[3]);
        // 1 becomes A, 2 becomes B; 0 means no MFX and leaves the column empty.
        if (row[4] != 0)
            std::fprintf(dump, "%s   MFX %c", "", row[4] + 64);
    }
    DumpLabelledBytes(dump, file, p, trailer.end, {{19, "Keyword"}, {7, "File Address"}, {3, "Size of data set"}});
}

void DumpStyleInfo(FILE* dump, CStyleFile* file, long long position, long long fileSize)
{
    std::fprintf(dump, "\n\n    STYLE INFO         (Address: %08X)    (Size: %d Bytes)\n",
                 static_cast<unsigned>(position), static_cast<int>(fileSize - position));
    if (!file->Seek(position))
        return;
    for (long long p = position; p < fileSize; ++p) {
        int byte = file->ReadByte();
        if (byte < 0)
            break;
        long long offset = p - position;
        // The second block is recognised by its distance of 14 bytes from the end of the file, not
        // by its content. The test comes first so that its heading replaces an ordinary line
        // start.
        if (fileSize - p == 14)
            std::fprintf(dump, "\n Address (Begin of Block 2) %08X:  ", static_cast<unsigned>(p));
        else if (offset == 10 || (offset > 10 && (offset - 10) % 8 == 0))
            std::fprintf(dump, "\n %08X:  ", static_cast<unsigned>(p));
        // Each of the three forms is six characters wide, which keeps the columns aligned. Lines
        // after the 10 keyword bytes hold 8 bytes, starting at offsets 10, 18, 26 and so on.
        if (byte == 0)
            std::fprintf(dump, "      ");
        else if (byte > 31 && byte < 127)
            std::fprintf(dump, "%03d %c ", byte, byte);
        else
            std::fprintf(dump, "%03d   ", byte);
    }
}

} // namespace

// The steps depend on one another: the make-up addresses lead to the records, and the records tell
// how many equalizer entries to expect. A step that fails ends the work, and what earlier steps
// stored stays in the style. The result does not show how far it got.
int StyleKeywordsRead(CStyleZorvan* style, CStyleFile* file, long long fileSize, bool*, FILE* dump)
{
    // Taken before the first seek moves the file, as both the one-touch and the MFX search start
    // here.
    const long long afterPatterns = file->Tell();
    long long after = 0;

    // 1. One-touch settings.
    SET_TRAILER ots;
    if (!FindKeyword(file, "Style OTc 1", afterPatterns, &after) || !ReadSetTrailer(file, &ots))
        return 0;
    {
        // At most 255 * 65535 = 16,711,425, so the later casts to int lose nothing. The check
        // below compares with the room left after the data position, once that position is known
        // to be within the file.
        const long long total = static_cast<long long>(ots.count) * ots.setSize;
        const char* unreadable = "There is OTS data in the style file.\nBut not possible to read this data.\n"
                                 "Please make sure you use the QL to\nsave the style and try it again!";
        // The sets must lie within the file.
        if (ots.data > fileSize || total > fileSize - ots.data) {
            AfxMessageBox(unreadable, MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
        if (total > 0) {
            // The buffer belongs to the style from here on and stays there, with its sizes, even
            // if the read below fails.
            style->m_OtsData = new (std::nothrow) unsigned char[static_cast<size_t>(total)];
            if (!style->m_OtsData)
                return 0;
            style->m_OtsSetSize = ots.setSize;
            style->m_OtsTotalSize = static_cast<int>(total);
            if (!file->Seek(ots.data) || !file->ReadAll(style->m_OtsData, static_cast<int>(total))) {
                AfxMessageBox(unreadable, MB_OK | MB_ICONEXCLAMATION);
                return 0;
            }
        } else {
            style->m_OtsSetSize = ots.setSize;
        }
        if (dump)
            DumpOts(dump, style, file, ots);
    }

    // 2. Make-up addresses.
    if (!FindKeyword(file, "Makeup-tool", fileSize - 250, &after))
        return 0;
    // Back to the keyword's first byte, so that keyword and addresses come in one read. The search
    // covers only the last 250 bytes of the file.
    const long long makeUpKeyword = after - KEYWORD_BYTES;
    unsigned char addresses[MAKEUP_ADDRESS_BYTES];
    if (!file->Seek(makeUpKeyword) || !file->ReadAll(addresses, MAKEUP_ADDRESS_BYTES))
        return 0;
    long long positions[MAKEUP_POSITIONS];
    // Address i starts at byte 11 + 4 * i, so the common block's, i = 8, takes bytes 43 to 46.
    for (int i = 0; i < MAKEUP_POSITIONS; ++i)
        positions[i] = LE32(addresses + KEYWORD_BYTES + 4 * i);
    // Past the 47 bytes of keyword and addresses, so the text "Style Info" earlier in the file is
    // not taken for the style information.
    const long long infoSearch = makeUpKeyword + 48;

    // 3. Make-up settings.
    if (!ReadMakeUp(style, file, fileSize, positions))
        return 0;
    if (dump) {
        StyleMakeUpDump(dump, style->m_MakeUp, positions);
        DumpCommon(dump, style, positions[8]);
    }

    // 4. Equalizer settings.
    if (!FindKeyword(file, "Style Eqz 1", positions[8] + STYLE_COMMON_BYTES, &after))
        return 0;
    long long eqData = 0;
    unsigned char entrySize[2];
    if (!ReadLE32(file, &eqData) || !file->ReadAll(entrySize, 2))
        return 0;
    // Measured from the first entry to just behind the entry size, so it includes the 17 closing
    // bytes.
    const long long eqSize = file->Tell() - eqData;
    // Checked before any entry is stored: 11 records need 11 * 8 + 17 = 105 bytes. A different
    // size would mean that entries go to the wrong records.
    if (eqSize != EqualizerCount(style) * 8LL + 17 || (entrySize[0] | entrySize[1] << 8) != MAKEUP_EQ_BYTES) {
        AfxMessageBox("Error in file (EQ settings of style tracks)", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (!ReadEqualizers(style, file, eqData, eqSize, dump))
        return 0;

    // 5. MFX settings (only dumped).
    SET_TRAILER mfx;
    if (!FindKeyword(file, "Style Mfx 1", afterPatterns, &after) || !ReadSetTrailer(file, &mfx))
        return 0;
    // The keyword and its trailer are required even without a dump; a missing one ends the
    // reading. The block is skipped when its data position lies behind its own trailer.
    if (dump && mfx.data <= mfx.end)
        DumpMfx(dump, file, mfx);

    // 6. Style information (only dumped): from its keyword to the end of the file.
    if (!FindKeyword(file, "Style Info", infoSearch, &after))
        return 0;
    // "Style Info" has 10 characters, one fewer than the other keywords, so KEYWORD_BYTES does not
    // fit here.
    const long long info = after - 10;
    if (dump)
        DumpStyleInfo(dump, file, info, fileSize);
    // Only a complete run leaves the file at its end; an early return leaves it wherever the last
    // read or search stopped.
    file->Seek(fileSize);
    return 0;
}
