// The arranger's data dumps of sounds, styles, categories and drum sets as table lines.
#include <cstring>

#include "suite/CEventMIDI.h"
#include "suite/NamePacking.h"
#include "suite/SysExDescription.h"

namespace {

// Recognises the arranger's data dumps and prints them as separator-marked table lines. A
// message's leading bytes are compared with a table of rows built at compile time, and the
// matching row's code then selects the line layout in the writer. The writer doesn't check the
// message against that code, so the two calls must be given the same event. Running style and
// drum-set numbers live with the caller, which keeps them counting across calls.
constexpr SYSEX_DUMP_TYPE DumpRow(int code, const char* name, unsigned char type)
{
    SYSEX_DUMP_TYPE row{};
    row.Code = code;
    for (int i = 0; name[i] && i < 67; ++i)
        row.Name[i] = name[i];
    row.Length = 9;
    const unsigned char head[8] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E};
    for (int i = 0; i < 8; ++i)
        row.Bytes[i] = head[i];
    row.Bytes[8] = type;
    row.Byte22 = 80;
    return row;
}

// The type bytes skip 0x08, so a code can't be computed from its type: 0x07 gives 0x80001, but
// 0x09 gives 0x80002.
constexpr SYSEX_DUMP_TYPE DumpRows[] = {
    DumpRow(0x80000, "Data Dump: Preset Sound", 0x06),
    DumpRow(0x80001, "Data Dump: Nr. Preset Sounds", 0x07),
    DumpRow(0x80002, "Data Dump: Sound Category", 0x09),
    DumpRow(0x80003, "Data Dump: Nr Sound Categories", 0x0A),
    DumpRow(0x80004, "Data Dump: Internal Style", 0x0B),
    DumpRow(0x80005, "Data Dump: Nr Internal Styles", 0x0C),
    DumpRow(0x80006, "Data Dump: Style Category", 0x0D),
    DumpRow(0x80007, "Data Dump: Nr Style Categories", 0x0E),
    DumpRow(0x80008, "Data Dump: Drum Set", 0x0F),
    DumpRow(0x80009, "Data Dump: Nr. Drum Set", 0x10),
};

// The bytes of a dump message; a byte that a short message lacks reads as 0.
class DumpBytes {
public:
    // m_Count's initialiser reads m_Bytes, so m_Bytes must stay declared first. A null event or
    // null data gives a count of 0, and the event is then not dereferenced.
    explicit DumpBytes(const CEventMIDI* event)
        : m_Bytes(event ? event->m_DataExtended : nullptr), m_Count(m_Bytes ? event->m_SizeDataExtended : 0)
    {
    }
    int operator[](int index) const { return index >= 0 && index < m_Count ? m_Bytes[index] : 0; }
    // Joins two 7-bit bytes, high one first: 0x02 0x05 gives 2 * 128 + 5 = 261.
    int Word(int high) const { return (*this)[high] * 128 + (*this)[high + 1]; }
    // The packed name from byte 23 on, before the checksum and the end byte.
    CString Name() const
    {
        CString name;
        // 25 is the 23 bytes before the name plus the two after it. At least two packed bytes are
        // required, so a message under 27 bytes gives an empty name.
        if (m_Count - 25 > 1)
            DecryptName(&name, m_Bytes + 23, m_Count - 25, nullptr, 0);
        return name;
    }

private:
    // Borrowed from the event, which must outlive this object.
    unsigned char* m_Bytes;
    int m_Count;
};

} // namespace

void SysExFindDataDump(int* code, const CEventMIDI* event, int count)
{
    // The upper bound on count keeps the reads below inside the event's data; the lower one covers
    // the eight compared bytes.
    if (!code || !event || !event->m_DataExtended || count < 8 || count > event->m_SizeDataExtended)
        return;
    const unsigned char* m = event->m_DataExtended;
    for (const SYSEX_DUMP_TYPE& row : DumpRows) {
        // Bytes + 1 skips the row's F0, which the message doesn't hold.
        if (std::memcmp(m, row.Bytes + 1, 8) != 0)
            continue;
        // A message under 24 bytes is accepted on its first eight bytes alone.
        if (count >= 24 && m[22] != row.Byte22)
            continue;
        *code = row.Code;
        return;
    }
}

void SysExWriteDataDump(int code, const CEventMIDI* event, FILE* stream, char sep, int* styleNumber,
                        int* drumNumber)
{
    if (!stream || !event)
        return;
    const DumpBytes b(event);
    switch (code) {
    case 0x80000:
        std::fprintf(stream, "\n%c    { ", sep);
        std::fprintf(stream, "; %4d, ", b.Word(11));
        std::fprintf(stream, "; %4d, ", b.Word(20));
        std::fprintf(stream, "; %3d, ", b[13]);
        std::fprintf(stream, "; %3d, ", b[14]);
        std::fprintf(stream, "; %d ;},", b[15]);
        std::fprintf(stream, "  // ;%2d ", b[16]);
        std::fprintf(stream, "; %s ; \n", b.Name().GetString());
        break;
    case 0x80001:
    case 0x80003:
    case 0x80005:
    case 0x80007:
    case 0x80009: {
        // These five messages announce how many entries a table has, so they print its heading.
        const int count = b.Word(16);
        CString heading;
        if (code == 0x80001)
            heading.Format(";Nr Sounds;%d;%d\n\n;Index;Internal;CC 00; CC 32; PC;;Category;Name", count, count);
        else if (code == 0x80003)
            heading.Format(";Nr Sound Categories ;%d\n\n;Name;;ID", count);
        else if (code == 0x80005)
            heading.Format(";Nr Styles;%d\n\n;Index;Internal;CC0;CC32;;;Category;Name", count);
        else if (code == 0x80007)
            heading.Format(";Nr Rhythm Families;%d\n\n;Name;;ID", count);
        else
            heading.Format(";Nr Drum Sets;%d\n\n;Index;Internal;CC0;CC32;;;???;Name", count);
        std::fprintf(stream, "\n\n\n%c%s\n", sep, heading.GetString());
        break;
    }
    case 0x80002:
    case 0x80006:
        std::fprintf(stream, "\n;%c%s ", sep, b.Name().GetString());
        std::fprintf(stream, ";; %d \n", b[12]);
        break;
    case 0x80004: {
        // The line shows the number before the increment; without a counter it shows 0.
        const int number = styleNumber ? (*styleNumber)++ : 0;
        std::fprintf(stream, "\n%c   {; %3d,", sep, number);
        std::fprintf(stream, "; %3d, ", b.Word(18));
        std::fprintf(stream, "; %3d, ", b[13]);
        std::fprintf(stream, "; %3d ", b[14]);
        std::fprintf(stream, ";;}, //; %2d ", b[12]);
        std::fprintf(stream, "; %s  \n", b.Name().GetString());
        break;
    }
    case 0x80008: {
        // Drum sets count separately from styles.
        const int number = drumNumber ? (*drumNumber)++ : 0;
        std::fprintf(stream, "\n%c   {; %3d,", sep, number);
        std::fprintf(stream, "; %3d, ", b[20]);
        std::fprintf(stream, "; %3d, ", b[14]);
        std::fprintf(stream, "; %3d, ", b[15]);
        std::fprintf(stream, ";;}, //; %2d ", b[12]);
        std::fprintf(stream, "; %s \n", b.Name().GetString());
        break;
    }
    default:
        break;
    }
}
