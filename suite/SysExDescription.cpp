#include "suite/SysExDescription.h"

#include <cstring>
#include <initializer_list>

namespace {

// The column layout by group: checksum offset (index of the command byte), address end and
// checksum mark.
struct Layout {
    int ChecksumOffset;
    int AddressEnd;
    int ChecksumMark;
};

constexpr Layout LayoutOf(int group)
{
    switch (group) {
    case SYSEX_GROUP_GS:
    case SYSEX_GROUP_REPLY:
    case SYSEX_GROUP_DISPLAY:
    case SYSEX_GROUP_REQUEST:
        return {3, 7, 2};
    case SYSEX_GROUP_MODULE:
    case SYSEX_GROUP_MODULE_PART:
        return {5, 10, 2};
    case SYSEX_GROUP_UNIVERSAL:
        return {-10, 4, -1};
    default:
        return {-1, -1, -1};
    }
}

// Rows whose byte 21 is part of the match.
constexpr int MatchByteOf(int code)
{
    if (code >= 0x20000 && code <= 0x20003)
        return 81;
    if (code == 0x2000F)
        return 80;
    if (code == 0x20012)
        return 48;
    return -1;
}

constexpr SYSEX_DESCRIPTION_TYPE Row(int code, const char* name, unsigned char blankLine = 0, int length = 0,
                                     std::initializer_list<unsigned char> bytes = {})
{
    SYSEX_DESCRIPTION_TYPE row{};
    row.Code = code;
    row.Length = length;
    for (int i = 0; name[i] && i < 31; ++i)
        row.Name[i] = name[i];
    Layout layout = LayoutOf(SysExGroup(code));
    row.ChecksumOffset = layout.ChecksumOffset;
    row.AddressEnd = layout.AddressEnd;
    row.ChecksumMark = layout.ChecksumMark;
    row.MatchByte = MatchByteOf(code);
    row.SystemFlag = blankLine;
    int i = 0;
    for (unsigned char b : bytes)
        row.Bytes[i++] = b;
    return row;
}

// A reply of the arranger's display area: F0 41 10 42 12 00 00 6E, the type byte, zeros, and the
// row's own bytes from index 25 on.
constexpr SYSEX_DESCRIPTION_TYPE DisplayRow(int code, const char* name, int length,
                                            std::initializer_list<unsigned char> tail, unsigned char type = 0)
{
    SYSEX_DESCRIPTION_TYPE row = Row(code, name, 0, length, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, type});
    int i = 25;
    for (unsigned char b : tail)
        row.Bytes[i++] = b;
    return row;
}

constexpr SYSEX_DESCRIPTION_TYPE GsRows[] = {
    Row(0x10000, "GS: GS Reset"),        Row(0x10001, "GS: Exit GS Mode"),    Row(0x10002, "GS Common"),
    Row(0x10003, "GS Common Eff."),      Row(0x10004, "Song Part Drums:"),    Row(0x10005, "Song Part  1:"),
    Row(0x10006, "Song Part  2:"),       Row(0x10007, "Song Part  3:"),       Row(0x10008, "Song Part  4:"),
    Row(0x10009, "Song Part  5:"),       Row(0x1000A, "Song Part  6:"),       Row(0x1000B, "Song Part  7:"),
    Row(0x1000C, "Song Part  8:"),       Row(0x1000D, "Song Part  9:"),       Row(0x1000E, "Song Part 11:"),
    Row(0x1000F, "Song Part 12:"),       Row(0x10010, "Song Part 13:"),       Row(0x10011, "Song Part 14:"),
    Row(0x10012, "Song Part 15:"),       Row(0x10013, "Song Part 16:"),       Row(0x10014, "GS Common"),
    Row(0x10015, "GS Common Eff."),      Row(0x10016, "Style DRUMS:"),        Row(0x10017, "Style BASS:"),
    Row(0x10018, "Style ACC 1:"),        Row(0x10019, "Style ACC 2:"),        Row(0x1001A, "Style ACC 3:"),
    Row(0x1001B, "Style ACC 4:"),        Row(0x1001C, "Style ACC 5:"),        Row(0x1001D, "Style ACC 6:"),
    Row(0x1001E, "Tone UP 1:"),          Row(0x1001F, "Tone UP 2:"),          Row(0x10020, "Tone UP 3:"),
    Row(0x10021, "Tone LW 1:"),          Row(0x10022, "Tone LW 2:"),          Row(0x10023, "Tone MBS:"),
    Row(0x10024, "Tone HV:"),            Row(0x10025, "Tone WHOLE:"),         Row(0x10026, "GS DT1", 1),
    Row(0x10027, "GS RQ1", 1),
};

constexpr SYSEX_DESCRIPTION_TYPE ReplyRows[] = {
    Row(0x20000, "Tone Change"),          Row(0x20001, "Style Selected Intern"),
    Row(0x20002, "Style Selected USB"),   Row(0x20003, "Style Change"),
    Row(0x20004, "Mute Tone Parts on panel"), Row(0x20005, "Arranger Settings"),
    Row(0x20006, "Performances in List"), Row(0x20007, "Performance List"),
    Row(0x20008, "Tone Key Parts"),       Row(0x20009, "Style Status"),
    Row(0x2000A, "Version of OS in QL"),  Row(0x2000B, "Chord of Arranger"),
    Row(0x2000C, "Tone Key Part Change"), Row(0x2000D, "Performance Selected"),
    Row(0x2000E, "Change Mode"),          Row(0x2000F, "QL 6 Data"),
    Row(0x20010, "RQ1 Data Request"),     Row(0x20011, "QL Special Info"),
    Row(0x20012, "Scale Tuning"),
};

constexpr SYSEX_DESCRIPTION_TYPE DisplayRows[] = {
    DisplayRow(0x40000, "Connection Confirmed", 27, {0x10, 0x40}),
    DisplayRow(0x40001, "GS: Lyrics Display", 27, {0x10, 0x60}),
    DisplayRow(0x40002, "Realtime 12 00", 27, {0x12, 0x00}),
    DisplayRow(0x40003, "GS: Chord 1 (Song)", 28, {0x11, 0x00, 0x00}),
    DisplayRow(0x40004, "GS: Chord 2 (Song)", 28, {0x11, 0x00, 0x10}),
    DisplayRow(0x40005, "GS: Name of Song", 27, {0x11, 0x20}),
    DisplayRow(0x40006, "GS: Bar / Beat", 27, {0x11, 0x40}),
    DisplayRow(0x40007, "GS: Tempo", 27, {0x12, 0x20}),
    DisplayRow(0x40008, "GS Default Answer", 27, {0x10, 0x40}, 0x01),
    DisplayRow(0x40009, "Display Info (10)", 26, {0x10}),
    DisplayRow(0x4000A, "Display Info (11)", 26, {0x11}),
    DisplayRow(0x4000B, "Display Info (12)", 26, {0x12}),
    DisplayRow(0x4000C, "Display Info", 26, {0x00}),
    Row(0x4000D, "GS Realtime Info", 0, 9, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x00}),
};

constexpr SYSEX_DESCRIPTION_TYPE ModuleRows[] = {
    Row(0x100000, "SYSTEM COMMON"),           Row(0x100001, "Effect On/Off"),
    Row(0x100002, "Performance Common"),      Row(0x100003, "Effect Settings MFX 1:"),
    Row(0x100004, "Effect Settings MFX 2:"),  Row(0x100005, "Effect Settings Reverb:"),
    Row(0x100006, "Effect Settings Chorus:"), Row(0x100007, "Effect Settings MFX A:"),
    Row(0x100008, "Effect Settings MFX B:"),  Row(0x100009, "Effect Settings MFX C:"),
    Row(0x10000A, "Perform. Part"),           Row(0x10000B, "WQ Message"),
};

constexpr SYSEX_DESCRIPTION_TYPE ModulePartRows[] = {
    Row(0x1000000, "WQ (T 24): Part"),         Row(0x1000001, "Vantrel: Sound Settings"),
    Row(0x1000002, "Vantrel: Drum Kit Settings"), Row(0x1000003, "Vantrel: Drum Kit Keys"),
    Row(0x1000004, "Vantrel: EQ Settings"),    Row(0x1000005, "Vantrel: MFX Assignment"),
    Row(0x1000006, "Vantrel: MFX A Settings"), Row(0x1000007, "Vantrel: MFX B Settings"),
};

constexpr SYSEX_DESCRIPTION_TYPE UniversalRows[] = {
    Row(0x8000000, "Identity Request", 0, 6, {0xF0, 0x7E, 0x10, 0x06, 0x01, 0xF7}),
    Row(0x8000001, "GM System Off", 1, 6, {0xF0, 0x7E, 0x7F, 0x09, 0x02, 0xF7}),
    Row(0x8000002, "GM2 System On", 1, 6, {0xF0, 0x7E, 0x7F, 0x09, 0x03, 0xF7}),
    Row(0x8000003, "GM1 System On", 1, 6, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}),
    Row(0x8000004, "Broadcast: Master Volume", 0, 5, {0xF0, 0x7F, 0x7F, 0x04, 0x01}),
    Row(0x8000005, "Broadcast: Fine Tuning", 0, 5, {0xF0, 0x7F, 0x7F, 0x04, 0x03}),
    Row(0x8000006, "Broadcast: Coarse Tuning", 0, 5, {0xF0, 0x7F, 0x7F, 0x04, 0x04}),
    Row(0x8000007, "Global Parameter: Reverb", 0, 5, {0xF0, 0x7F, 0x7F, 0x04, 0x05}),
    Row(0x8000008, "Global Parameter: Chorus", 0, 5, {0xF0, 0x7F, 0x7F, 0x04, 0x06}),
    Row(0x8000009, "Realtime Broadcasting", 0, 3, {0xF0, 0x7F, 0x7F}),
    Row(0x800000A, "Universal Non Realtime", 0, 2, {0xF0, 0x7E}),
    Row(0x800000B, "Universal Realtime Mess.", 0, 2, {0xF0, 0x7F}),
};

constexpr SYSEX_DESCRIPTION_TYPE RequestRows[] = {
    Row(0x10000000, "RQ1: Connection Status", 0, 13,
        {0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x01, 0x00, 0x00, 0x11, 0xF7}),
    Row(0x10000001, "RQ1: Configuration Status", 0, 13,
        {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x03, 0x00, 0x00, 0x0F, 0xF7}),
    Row(0x10000002, "RQ1: Name of Performance List", 0, 13,
        {0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x01, 0x00, 0x00, 0x00, 0xF7}),
    Row(0x10000003, "RQ1: Performances in List", 0, 13,
        {0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x07, 0x00, 0x00, 0x00, 0xF7}),
    Row(0x10000004, "RQ1: Version Operating System", 0, 13,
        {0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x05, 0x00, 0x00, 0x0D, 0xF7}),
    Row(0x10000005, "RQ1: Scale Tune", 0, 13,
        {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x02, 0x00, 0x00, 0x00, 0xF7}),
};

constexpr SYSEX_DESCRIPTION_TYPE OwnRows[] = {
    Row(0x20000000, "Check Soft THRU (Supervision)", 0, 5, {0xF0, 0x5F, 0x01, 0x01, 0xF7}),
    Row(0x20000001, "Check Soft THRU (Mode Enter)", 0, 5, {0xF0, 0x5F, 0x02, 0x01, 0xF7}),
    Row(0x20000002, "Check Soft THRU (Boot App)", 0, 5, {0xF0, 0x5F, 0x03, 0x01, 0xF7}),
    Row(0x20000003, "Check Soft THRU (Msg Received)", 0, 5, {0xF0, 0x5F, 0x04, 0x01, 0xF7}),
};

struct Group {
    int Code;
    const SYSEX_DESCRIPTION_TYPE* Rows;
    int Count;
};

template <size_t N>
constexpr Group MakeGroup(int code, const SYSEX_DESCRIPTION_TYPE (&rows)[N])
{
    return {code, rows, static_cast<int>(N)};
}

constexpr Group Groups[] = {
    MakeGroup(SYSEX_GROUP_GS, GsRows),           MakeGroup(SYSEX_GROUP_REPLY, ReplyRows),
    MakeGroup(SYSEX_GROUP_DISPLAY, DisplayRows), MakeGroup(SYSEX_GROUP_MODULE, ModuleRows),
    MakeGroup(SYSEX_GROUP_MODULE_PART, ModulePartRows), MakeGroup(SYSEX_GROUP_UNIVERSAL, UniversalRows),
    MakeGroup(SYSEX_GROUP_REQUEST, RequestRows), MakeGroup(SYSEX_GROUP_OWN, OwnRows),
};

const Group* FindGroup(int group)
{
    for (const Group& g : Groups)
        if (g.Code == group)
            return &g;
    return nullptr;
}

// The first row of the group that the message matches, comparing message byte i with template
// byte i + 1 from index start through the template's last byte; -1 when none. A universal row
// that names sub-ids matches under every device id.
int SearchTemplates(int group, const unsigned char* m, int n, int start)
{
    const Group* g = FindGroup(group);
    if (!g)
        return -1;
    for (int r = 0; r < g->Count; ++r) {
        const SYSEX_DESCRIPTION_TYPE& row = g->Rows[r];
        if (n < row.Length - 1)
            continue;
        bool match = true;
        for (int i = start; match && i <= row.Length - 2; ++i) {
            if (group == SYSEX_GROUP_UNIVERSAL && i == 1 && row.Length > 3)
                continue;
            match = m[i] == row.Bytes[i + 1];
        }
        if (match && row.MatchByte >= 0 && n > 23 && m[21] != row.MatchByte)
            match = false;
        if (match)
            return row.Code;
    }
    return -1;
}

bool Equals(const unsigned char* m, std::initializer_list<unsigned char> bytes)
{
    int i = 0;
    for (unsigned char b : bytes)
        if (m[i++] != b)
            return false;
    return true;
}

const char* const GsSystemNames[6] = {
    "Master Tune", "Master Tune", "Master Tune", "Master Tune", "Master Volume", "Master Key Shift",
};

const char* const GsCommonNames[91] = {
    "Name of Patch", "Name of Patch", "Name of Patch", "Name of Patch", "Name of Patch", "Name of Patch",
    "Name of Patch", "Name of Patch", "Name of Patch", "Name of Patch", "Name of Patch", "Name of Patch",
    "Name of Patch", "Name of Patch", "Name of Patch", "Name of Patch", "Voice Reserve Part 10",
    "Voice Reserve Part 1", "Voice Reserve Part 2", "Voice Reserve Part 3", "Voice Reserve Part 4",
    "Voice Reserve Part 5", "Voice Reserve Part 6", "Voice Reserve Part 7", "Voice Reserve Part 8",
    "Voice Reserve Part 9", "Voice Reserve Part 11", "Voice Reserve Part 12", "Voice Reserve Part 13",
    "Voice Reserve Part 14", "Voice Reserve Part 15", "Voice Reserve Part 16", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "Reverb Macro", "Reverb Character", "Reverb Pre - LPF", "Reverb Level",
    "Reverb Time", "Reverb Delay Feedback", " ", "Reverb Pre - Delay Time", "Chorus Macro",
    "Chorus Pre - LPF", "Chorus Level", "Chorus Feedback", "Chorus Delay", "Chorus Rate", "Chorus Depth",
    "Chorus Send Level Reverb", "Chorus Send Level Delay", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "Delay Macro", "Delay Pre - LPF", "Delay Time Center", "Delay Time Rartio Left",
    "Delay Time Rartio Right", "Delay Level Center", "Delay Level Rartio Lef", "Delay Level Rartio Right",
    "Delay Level", "Delay Feedback", "Delay Send Level Reverb",
};

const char* const GsPartParameterNames[108] = {
    "Bank Select MSB", "Bank Select PC", "Rx Channel ", "Rx : Pitch Bend", "Rx : Ch Pressure",
    "Rx : Program Change", "Rx : Control Change", "Rx : Poly Pressure", "Rx : Note Message", "Rx : RPN",
    "Rx : NRPN", "Rx : Modulation", "R : Volume", "Rx : Pan", "Rx : Espression", "Rx : Hold - 1",
    "Rx : Portamento", "Rx : Sostenuto", "Rx : Soft", "Mono / Poly", "Assign Mode", "Use for Rhythm",
    "Pitch Key Shift", "Pitch Offset Fine", "Pitch Offset Fine", "Part Level", "Velocity Sens Depth",
    "Velocity Sens Offset", "Pan", "Key Range Low", "Key Range High", "CC 1 Controller Number",
    "CC 2 Controller Number", "Chorus Send Level", "Reverb Send Level", "Rx : Bank Select",
    "Rx : Bank Select LSB", "Tone Remain", "Pitch Fine Tune", "Pitch Fine Tune", "", "",
    "Bank Select LSB Range(from)", "Bank Select LSB Range(to)", "Pitch Fine Tune", "Pitch Fine Tune", "", "",
    "Vibrato Rate", "Vibrato Depth", "Cutoff", "Resonance", "Attack", "Decay", "Release", "Vibrato Delay", "",
    "", "", "", "", "", "", "", "Scale Tuning C ", "Scale Tuning C#", "Scale Tuning D", "Scale Tuning D#",
    "Scale Tuning E", "Scale Tuning F", "Scale Tuning F'", "Scale Tuning G", "Scale Tuning G#",
    "Scale Tuning A", "Scale Tuning A#", "Scale Tuning B", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "Scale Tuning Range C", "Scale Tuning Range  C#", "Scale Tuning Range  D",
    "Scale Tuning Range  D#", "Scale Tuning Range  E", "Scale Tuning Range  F", "Scale Tuning Range  F'",
    "Scale Tuning Range  G", "Scale Tuning Range  G#", "Scale Tuning Range  A", "Scale Tuning Range  A#",
    "Scale Tuning Range  B",
};

const char* const SongPartNames[16] = {
    "Part 1", "Part 2", "Part 3", "Part 4", "Part 5", "Part 6", "Part 7", "Part 8", "Part 9", "Part 10",
    "Part 11", "Part 12", "Part 13", "Part 14", "Part 15", "Part 16",
};

const char* const ArrangerPartNames[24] = {
    "ACC 1", "BASS", "ACC 2", "---", "ACC 3", "---", "ACC 4", "ACC 5", "ACC 6", "DRUMS", "---", "---", "---",
    "---", "---", "", "UP 1", "UP 2", "LWR", "MBS", "UP 3", "LW 2", "HV", "FULL",
};

} // namespace

bool SysExClassify(const unsigned char* m, const short* count, int* code, int* part)
{
    int c = -1;
    int p = -1;
    bool recognised = false;
    const int n = count ? *count : 0;
    if (m && n >= 4) {
        const bool dataSet = Equals(m, {0x41, 0x10, 0x42, 0x12});
        const bool request = Equals(m, {0x41, 0x10, 0x42, 0x11});
        if (dataSet || request) {
            // The address (bytes 4 to 6) and the reply type (byte 7) are needed in either case.
            if (n >= 8 && !Equals(m + 4, {0x00, 0x00, 0x6E})) {
                if (!SysExDecodeGsPartAddress(m + 4, &c, &p))
                    c = dataSet ? 0x10026 : 0x10027;
                recognised = true;
            } else if (n >= 8) {
                recognised = true;
                switch (m[7]) {
                case 0:
                    recognised = false;
                    if (n < 24 || m[22] != 0) {
                        if (n > 22 && m[22] == 0x51) {
                            c = 0x20000;
                            recognised = true;
                        }
                    } else {
                        bool zeros = true;
                        for (int i = 7; i <= 22; ++i)
                            zeros = zeros && m[i] == 0;
                        if (!zeros) {
                            c = 0x4000C;
                        } else {
                            if (n > 24 && m[24] >= 16 && m[24] <= 18)
                                c = 0x40009 + (m[24] - 16);
                            int found = dataSet ? SearchTemplates(SYSEX_GROUP_DISPLAY, m, n, 23)
                                                : SearchTemplates(SYSEX_GROUP_REQUEST, m, n, 8);
                            if (found != -1) {
                                c = found;
                                recognised = true;
                            }
                        }
                    }
                    break;
                case 1:
                    if (n > 22 && m[22] == 0x51) {
                        c = m[8] == 0 ? 0x20001 : m[8] == 4 ? 0x20002 : 0x20003;
                    } else {
                        // The requests and the default answer of type 1, compared from the type byte on.
                        int found = SearchTemplates(SYSEX_GROUP_REQUEST, m, n, 7);
                        if (found != -1) {
                            c = found;
                            recognised = false;
                        } else if (dataSet) {
                            c = SearchTemplates(SYSEX_GROUP_DISPLAY, m, n, 7);
                        }
                    }
                    break;
                case 2:
                    c = request ? 0x10000005 : 0x20004;
                    break;
                case 3:
                    c = request ? 0x10000001 : 0x20005;
                    break;
                case 4:
                    c = 0x20008;
                    break;
                case 5:
                    c = request ? 0x10000004 : 0x20009;
                    break;
                case 7:
                    c = request ? 0x10000003 : 0x20009;
                    break;
                case 8:
                    c = 0x2000A;
                    break;
                case 17:
                    c = 0x2000B;
                    recognised = false;
                    break;
                case 18:
                    c = 0x2000C;
                    recognised = false;
                    break;
                case 19:
                    c = 0x20007;
                    break;
                case 21:
                    c = 0x20006;
                    break;
                default:
                    c = request ? 0x20010 : 0x20011;
                    recognised = false;
                    break;
                }
            }
        } else if (Equals(m, {0x41, 0x10, 0x00, 0x00})) {
            // Address bytes 6 to 9 and the data byte behind them.
            if (n >= 11 && m[4] == 0x54) {
                if (!SysExDecodeModuleAddress(m, &c, &p))
                    c = 0x10000B;
                recognised = true;
            }
        } else if (m[0] == 0x7E || m[0] == 0x7F) {
            c = SearchTemplates(SYSEX_GROUP_UNIVERSAL, m, n, 0);
            recognised = c != -1;
        } else if (m[0] == 0x5F) {
            c = SearchTemplates(SYSEX_GROUP_OWN, m, n, 0);
            recognised = c != -1;
        }
    }
    if (code)
        *code = c;
    if (part)
        *part = p;
    return recognised;
}

bool SysExDecodeGsPartAddress(const unsigned char* address, int* code, int* part)
{
    int c = -1;
    int p = -1;
    if (address) {
        const unsigned char block = address[0];
        const unsigned char partByte = address[1];
        if (block == 0x40) {
            if (partByte == 0x00) {
                c = 0x10002;
            } else if (partByte == 0x01) {
                c = 0x10003;
            } else if (partByte == 0x10) {
                c = 0x10004;
                p = 9;
            } else if (partByte >= 0x11 && partByte <= 0x19) {
                c = 0x10005 + (partByte - 0x11);
                p = partByte - 0x11;
            } else if (partByte >= 0x1A && partByte <= 0x1F) {
                c = 0x1000E + (partByte - 0x1A);
                p = partByte - 0x1A + 10;
            }
        } else if (block == 0x50) {
            // Part byte 0x10 to 0x1F: code and part.
            static const int styleTone[16][2] = {
                {0x10016, 9},  {0x10018, 0},  {0x10017, 1},  {0x10019, 2},  {0x1001E, 16}, {0x1001A, 4},
                {0x1001F, 17}, {0x1001B, 6},  {0x1001C, 7},  {0x1001D, 8},  {0x10021, 18}, {0x10023, 19},
                {0x10020, 20}, {0x10022, 21}, {0x10024, 22}, {0x10025, 23},
            };
            if (partByte == 0x00) {
                c = 0x10014;
            } else if (partByte == 0x01) {
                c = 0x10015;
            } else if (partByte >= 0x10 && partByte <= 0x1F) {
                c = styleTone[partByte - 0x10][0];
                p = styleTone[partByte - 0x10][1];
            }
        }
    }
    if (code)
        *code = c;
    if (part)
        *part = p;
    return c != -1;
}

bool SysExDecodeModuleAddress(const unsigned char* m, int* code, int* part)
{
    if (!m)
        return false;
    const unsigned char a1 = m[6], a2 = m[7], a3 = m[8], a4 = m[9];
    int c = -1;
    int p = -1;
    if (a1 == 0x01 && a2 == 0x00 && a3 == 0x00 && a4 >= 0x32 && a4 <= 0x3F) {
        c = 0x100001;
    } else if (a1 == 0x18 && a2 == 0x00) {
        switch (a3) {
        case 0x00:
            c = 0x100002;
            break;
        case 0x02:
            c = 0x100003;
            break;
        case 0x04:
            c = 0x100006;
            break;
        case 0x06:
            c = 0x100005;
            break;
        case 0x08:
            c = 0x100004;
            break;
        case 0x72:
            c = 0x100007;
            break;
        case 0x74:
            c = 0x100008;
            break;
        case 0x76:
            c = 0x100009;
            break;
        default:
            if (a3 >= 0x20 && a3 <= 0x2F) {
                c = 0x10000A;
                p = a3 & 0x0F;
            }
            break;
        }
    }
    if (c == -1)
        return false;
    if (code)
        *code = c;
    if (part)
        *part = p;
    return true;
}

int SysExDescribeGsParameter(const unsigned char* address, CString* partText, CString* parameterText)
{
    CString partName("-----");
    CString parameter("----");
    int result = 1;
    if (address) {
        const unsigned char block = address[0];
        const unsigned char partByte = address[1];
        const unsigned char low = address[2];
        const unsigned char data = address[3];
        if (partByte == 0x00) {
            partName = "Common";
            if (low < 6)
                parameter = GsSystemNames[low];
            else if (low == 0x7F && data == 0x00)
                parameter = "GS Reset";
            else if (low == 0x7F && data == 0x7F)
                parameter = "GS Exit";
            result = 0;
        } else if (partByte == 0x01) {
            partName = "Common";
            if (low < 91)
                parameter = GsCommonNames[low];
            result = 0;
        } else if (partByte >= 0x10 && partByte <= 0x1F) {
            int code = -1;
            int part = -1;
            SysExDecodeGsPartAddress(address, &code, &part);
            if (code == -1 || part == -1) {
                result = 2;
            } else if (block == 0x40 && part < 16) {
                partName.Format("Song %s", SongPartNames[part]);
                result = 0;
            } else if (block == 0x50 && part < 24) {
                const bool style = part <= 2 || part == 4 || (part >= 6 && part <= 9);
                const bool tone = part >= 16;
                partName.Format(style ? "Style %s" : tone ? "Tone %s" : "%s", ArrangerPartNames[part]);
                result = 0;
            }
            if (result == 0 && low < 108)
                parameter = GsPartParameterNames[low];
        }
    }
    if (partText)
        *partText = partName;
    if (parameterText)
        *parameterText = parameter;
    return result;
}

int SysExDescribeModuleParameter(int code, const unsigned char* address, CString* partText, CString* parameterText)
{
    CString partName;
    CString parameter;
    int result = 1;
    if (address && code == 0x100001) {
        const char* name = nullptr;
        switch (address[1]) {
        case 0x33:
            name = "MFX 1";
            break;
        case 0x34:
            name = "MFX 2";
            break;
        case 0x36:
            name = "Chorus";
            break;
        case 0x37:
            name = "Reverb";
            break;
        case 0x3C:
            name = "MFX A";
            break;
        case 0x3D:
            name = "MFX B";
            break;
        case 0x3E:
            name = "MFX C";
            break;
        default:
            break;
        }
        if (name) {
            parameter = name;
            if (address[2] == 0)
                parameter += " Off";
            else if (address[2] == 1)
                parameter += " On";
            result = 0;
        }
    } else if (address && code == 0x10000A) {
        if (address[0] < 0x20 || address[0] > 0x2F) {
            result = 3;
        } else {
            const int number = address[0] - 0x20 + 1;
            partName.Format(number == 4 || number == 6 ? "Part %d " : "Part %d", number);
            const unsigned char value = address[2];
            switch (address[1]) {
            case 0x29: {  // output routing: tones or backing, through the effects or direct
                static const char* const routes[4] = {": Output Tones MFX", ": Output Tones Direct",
                                                      ": Output Backing MFX", ": Output Backing Direct"};
                parameter = value <= 3 ? routes[value] : ": Output unknown";
                break;
            }
            case 0x2A: {  // effect module
                static const char* const modules[6] = {": MFX On (MFX 1)", ": MFX On (MFX 2)", ": MFX Off",
                                                       ": MFX On (MFX A)", ": MFX On (MFX B)", ": MFX On (MFX C)"};
                parameter = value <= 5 ? modules[value] : ": MFX unknown";
                break;
            }
            case 0x44:  // equaliser
                parameter = value == 0 ? ": EQ Off" : value == 1 ? ": EQ On" : ": EQ";
                break;
            default:
                break;
            }
            result = 0;
        }
    }
    if (partText)
        *partText = partName;
    if (parameterText)
        *parameterText = parameter;
    return result;
}

const SYSEX_DESCRIPTION_TYPE* SysExFindDescription(int code)
{
    if (code < 0)
        return nullptr;
    const Group* g = FindGroup(SysExGroup(code));
    const int row = code & 0xFFFF;
    if (!g || row >= g->Count)
        return nullptr;
    return &g->Rows[row];
}
