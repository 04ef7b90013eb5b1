// The SysEx rows and address names that MIRUVO's export descriptions and VEXA's own classifier
// share: one numbering of the message codes (SYSEX_REPLY_CODE), the rows' names, layouts and
// patterns, the name tables of the GS addresses, and the look-up of a code's row in the groups.
// Each side builds its own tables from these (its own flags, its own placement of the display
// rows' distinguishing bytes).
//
// Header only: the tables are constants of each file that includes it, and nothing here is
// exported.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <iterator>

#include "suite/NamePacking.h"

// Code groups (code & 0xFFFF0000); the row is code & 0xFFFF.
constexpr int SYSEX_GROUP_GS = 0x10000;            // GS part blocks of model 42
constexpr int SYSEX_GROUP_REPLY = 0x20000;         // the arranger's replies
constexpr int SYSEX_GROUP_DISPLAY = 0x40000;       // display and realtime information
constexpr int SYSEX_GROUP_DUMP = 0x80000;          // the arranger's data dumps
constexpr int SYSEX_GROUP_MODULE = 0x100000;       // the sound module
constexpr int SYSEX_GROUP_MODULE_PART = 0x1000000; // further module messages
constexpr int SYSEX_GROUP_UNIVERSAL = 0x8000000;
constexpr int SYSEX_GROUP_REQUEST = 0x10000000;
constexpr int SYSEX_GROUP_OWN = 0x20000000;        // the program's loop probe

constexpr int SysExGroup(int code) { return static_cast<int>(static_cast<unsigned>(code) & 0xFFFF0000u); }

// A row with the layout values of its group (checksum offset and the two further values) and the
// match byte of its code.
constexpr MIDI_SYS_EX_TYPE SysExRow(int code, const char* name, int length = 0,
                                    std::initializer_list<unsigned char> bytes = {}, unsigned char systemFlag = 0)
{
    MIDI_SYS_EX_TYPE row{};
    row.Code = code;
    row.Length = length;
    for (int i = 0; name[i] && i < 31; ++i)
        row.Name[i] = name[i];
    switch (SysExGroup(code)) {
    case SYSEX_GROUP_GS:
    case SYSEX_GROUP_REPLY:
    case SYSEX_GROUP_DISPLAY:
    case SYSEX_GROUP_REQUEST:
        row.ChecksumOffset = 3;
        row.AddressEnd = 7;
        row.ChecksumMark = 2;
        break;
    case SYSEX_GROUP_MODULE:
    case SYSEX_GROUP_MODULE_PART:
        row.ChecksumOffset = 5;
        row.AddressEnd = 10;
        row.ChecksumMark = 2;
        break;
    case SYSEX_GROUP_UNIVERSAL:
        row.ChecksumOffset = -10;
        row.AddressEnd = 4;
        row.ChecksumMark = -1;
        break;
    default:
        row.ChecksumOffset = -1;
        row.AddressEnd = -1;
        row.ChecksumMark = -1;
        break;
    }
    if (code >= 0x20000 && code <= 0x20003)
        row.MatchByte = 81;
    else if (code == 0x2000F)
        row.MatchByte = 80;
    else if (code == 0x20012)
        row.MatchByte = 48;
    else
        row.MatchByte = -1;
    row.SystemFlag = systemFlag;
    int i = 0;
    for (unsigned char b : bytes)
        if (i < 35)
            row.Bytes[i++] = b;
    return row;
}

// The rows with the system flag set for the given codes.
template <std::size_t N>
constexpr std::array<MIDI_SYS_EX_TYPE, N> SysExRowsFlagged(const MIDI_SYS_EX_TYPE (&rows)[N],
                                                           std::initializer_list<int> flagged)
{
    std::array<MIDI_SYS_EX_TYPE, N> out{};
    for (std::size_t r = 0; r < N; ++r) {
        out[r] = rows[r];
        for (int code : flagged)
            if (code == rows[r].Code)
                out[r].SystemFlag = 1;
    }
    return out;
}

constexpr MIDI_SYS_EX_TYPE SysExGsRows[40] = {
    SysExRow(0x10000, "GS: GS Reset"),   SysExRow(0x10001, "GS: Exit GS Mode"), SysExRow(0x10002, "GS Common"),
    SysExRow(0x10003, "GS Common Eff."), SysExRow(0x10004, "Song Part Drums:"), SysExRow(0x10005, "Song Part  1:"),
    SysExRow(0x10006, "Song Part  2:"),  SysExRow(0x10007, "Song Part  3:"),    SysExRow(0x10008, "Song Part  4:"),
    SysExRow(0x10009, "Song Part  5:"),  SysExRow(0x1000A, "Song Part  6:"),    SysExRow(0x1000B, "Song Part  7:"),
    SysExRow(0x1000C, "Song Part  8:"),  SysExRow(0x1000D, "Song Part  9:"),    SysExRow(0x1000E, "Song Part 11:"),
    SysExRow(0x1000F, "Song Part 12:"),  SysExRow(0x10010, "Song Part 13:"),    SysExRow(0x10011, "Song Part 14:"),
    SysExRow(0x10012, "Song Part 15:"),  SysExRow(0x10013, "Song Part 16:"),    SysExRow(0x10014, "GS Common"),
    SysExRow(0x10015, "GS Common Eff."), SysExRow(0x10016, "Style DRUMS:"),     SysExRow(0x10017, "Style BASS:"),
    SysExRow(0x10018, "Style ACC 1:"),   SysExRow(0x10019, "Style ACC 2:"),     SysExRow(0x1001A, "Style ACC 3:"),
    SysExRow(0x1001B, "Style ACC 4:"),   SysExRow(0x1001C, "Style ACC 5:"),     SysExRow(0x1001D, "Style ACC 6:"),
    SysExRow(0x1001E, "Tone UP 1:"),     SysExRow(0x1001F, "Tone UP 2:"),       SysExRow(0x10020, "Tone UP 3:"),
    SysExRow(0x10021, "Tone LW 1:"),     SysExRow(0x10022, "Tone LW 2:"),       SysExRow(0x10023, "Tone MBS:"),
    SysExRow(0x10024, "Tone HV:"),       SysExRow(0x10025, "Tone WHOLE:"),      SysExRow(0x10026, "GS DT1"),
    SysExRow(0x10027, "GS RQ1"),
};

constexpr MIDI_SYS_EX_TYPE SysExReplyRows[19] = {
    SysExRow(0x20000, "Tone Change"),          SysExRow(0x20001, "Style Selected Intern"),
    SysExRow(0x20002, "Style Selected USB"),   SysExRow(0x20003, "Style Change"),
    SysExRow(0x20004, "Mute Tone Parts on panel"), SysExRow(0x20005, "Arranger Settings"),
    SysExRow(0x20006, "Performances in List"), SysExRow(0x20007, "Performance List"),
    SysExRow(0x20008, "Tone Key Parts"),       SysExRow(0x20009, "Style Status"),
    SysExRow(0x2000A, "Version of OS in QL"),  SysExRow(0x2000B, "Chord of Arranger"),
    SysExRow(0x2000C, "Tone Key Part Change"), SysExRow(0x2000D, "Performance Selected"),
    SysExRow(0x2000E, "Change Mode"),          SysExRow(0x2000F, "QL 6 Data"),
    SysExRow(0x20010, "RQ1 Data Request"),     SysExRow(0x20011, "QL Special Info"),
    SysExRow(0x20012, "Scale Tuning"),
};

// A row of the display group: F0 41 10 42 12 00 00 6E, the type byte, zeros, and the row's
// distinguishing bytes.
struct SYSEX_DISPLAY_ROW {
    int Code;
    const char* Name;
    int Length;
    unsigned char Type;
    int TailCount;
    unsigned char Tail[3];
};

constexpr SYSEX_DISPLAY_ROW SysExDisplayRowPatterns[13] = {
    {0x40000, "Connection Confirmed", 27, 0x00, 2, {0x10, 0x40}},
    {0x40001, "GS: Lyrics Display", 27, 0x00, 2, {0x10, 0x60}},
    {0x40002, "Realtime 12 00", 27, 0x00, 2, {0x12, 0x00}},
    {0x40003, "GS: Chord 1 (Song)", 28, 0x00, 3, {0x11, 0x00, 0x00}},
    {0x40004, "GS: Chord 2 (Song)", 28, 0x00, 3, {0x11, 0x00, 0x10}},
    {0x40005, "GS: Name of Song", 27, 0x00, 2, {0x11, 0x20}},
    {0x40006, "GS: Bar / Beat", 27, 0x00, 2, {0x11, 0x40}},
    {0x40007, "GS: Tempo", 27, 0x00, 2, {0x12, 0x20}},
    {0x40008, "GS Default Answer", 27, 0x01, 2, {0x10, 0x40}},
    {0x40009, "Display Info (10)", 26, 0x00, 1, {0x10}},
    {0x4000A, "Display Info (11)", 26, 0x00, 1, {0x11}},
    {0x4000B, "Display Info (12)", 26, 0x00, 1, {0x12}},
    {0x4000C, "Display Info", 26, 0x00, 1, {0x00}},
};

// The 14 rows of the display group, the distinguishing bytes of each placed from tailStart on
// (F0 counted as 0); the last row is the nine-byte head that every blank display message has.
constexpr std::array<MIDI_SYS_EX_TYPE, 14> SysExDisplayRows(int tailStart)
{
    std::array<MIDI_SYS_EX_TYPE, 14> rows{};
    for (int r = 0; r < 13; ++r) {
        const SYSEX_DISPLAY_ROW& p = SysExDisplayRowPatterns[r];
        rows[static_cast<std::size_t>(r)] =
            SysExRow(p.Code, p.Name, p.Length, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, p.Type});
        for (int i = 0; i < p.TailCount && tailStart + i < 35; ++i)
            rows[static_cast<std::size_t>(r)].Bytes[tailStart + i] = p.Tail[i];
    }
    rows[13] = SysExRow(0x4000D, "GS Realtime Info", 9, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x00});
    return rows;
}

constexpr MIDI_SYS_EX_TYPE SysExModuleRows[12] = {
    SysExRow(0x100000, "SYSTEM COMMON"),           SysExRow(0x100001, "Effect On/Off"),
    SysExRow(0x100002, "Performance Common"),      SysExRow(0x100003, "Effect Settings MFX 1:"),
    SysExRow(0x100004, "Effect Settings MFX 2:"),  SysExRow(0x100005, "Effect Settings Reverb:"),
    SysExRow(0x100006, "Effect Settings Chorus:"), SysExRow(0x100007, "Effect Settings MFX A:"),
    SysExRow(0x100008, "Effect Settings MFX B:"),  SysExRow(0x100009, "Effect Settings MFX C:"),
    SysExRow(0x10000A, "Perform. Part"),           SysExRow(0x10000B, "WQ Message"),
};

// The rows of the further module group that both sides name (the program has four more).
constexpr MIDI_SYS_EX_TYPE SysExModulePartRows[8] = {
    SysExRow(0x1000000, "WQ (T 24): Part"),            SysExRow(0x1000001, "Vantrel: Sound Settings"),
    SysExRow(0x1000002, "Vantrel: Drum Kit Settings"), SysExRow(0x1000003, "Vantrel: Drum Kit Keys"),
    SysExRow(0x1000004, "Vantrel: EQ Settings"),       SysExRow(0x1000005, "Vantrel: MFX Assignment"),
    SysExRow(0x1000006, "Vantrel: MFX A Settings"),    SysExRow(0x1000007, "Vantrel: MFX B Settings"),
};

constexpr MIDI_SYS_EX_TYPE SysExUniversalRows[12] = {
    SysExRow(0x8000000, "Identity Request", 6, {0xF0, 0x7E, 0x10, 0x06, 0x01, 0xF7}),
    SysExRow(0x8000001, "GM System Off", 6, {0xF0, 0x7E, 0x7F, 0x09, 0x02, 0xF7}, 1),
    SysExRow(0x8000002, "GM2 System On", 6, {0xF0, 0x7E, 0x7F, 0x09, 0x03, 0xF7}, 1),
    SysExRow(0x8000003, "GM1 System On", 6, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, 1),
    SysExRow(0x8000004, "Broadcast: Master Volume", 5, {0xF0, 0x7F, 0x7F, 0x04, 0x01}),
    SysExRow(0x8000005, "Broadcast: Fine Tuning", 5, {0xF0, 0x7F, 0x7F, 0x04, 0x03}),
    SysExRow(0x8000006, "Broadcast: Coarse Tuning", 5, {0xF0, 0x7F, 0x7F, 0x04, 0x04}),
    SysExRow(0x8000007, "Global Parameter: Reverb", 5, {0xF0, 0x7F, 0x7F, 0x04, 0x05}),
    SysExRow(0x8000008, "Global Parameter: Chorus", 5, {0xF0, 0x7F, 0x7F, 0x04, 0x06}),
    SysExRow(0x8000009, "Realtime Broadcasting", 3, {0xF0, 0x7F, 0x7F}),
    SysExRow(0x800000A, "Universal Non Realtime", 2, {0xF0, 0x7E}),
    SysExRow(0x800000B, "Universal Realtime Mess.", 2, {0xF0, 0x7F}),
};

// The predefined requests (13 bytes each; rows 1 and 5 hold the command byte 12 as stored).
constexpr MIDI_SYS_EX_TYPE SysExRequestRows[6] = {
    SysExRow(0x10000000, "RQ1: Connection Status", 13,
             {0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x01, 0x00, 0x00, 0x11, 0xF7}),
    SysExRow(0x10000001, "RQ1: Configuration Status", 13,
             {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x03, 0x00, 0x00, 0x0F, 0xF7}),
    SysExRow(0x10000002, "RQ1: Name of Performance List", 13,
             {0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x01, 0x00, 0x00, 0x00, 0xF7}),
    SysExRow(0x10000003, "RQ1: Performances in List", 13,
             {0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x07, 0x00, 0x00, 0x00, 0xF7}),
    SysExRow(0x10000004, "RQ1: Version Operating System", 13,
             {0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x05, 0x00, 0x00, 0x0D, 0xF7}),
    SysExRow(0x10000005, "RQ1: Scale Tune", 13,
             {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x02, 0x00, 0x00, 0x00, 0xF7}),
};

// The program's loop probe F0 5F k 01 F7.
constexpr MIDI_SYS_EX_TYPE SysExOwnRows[4] = {
    SysExRow(0x20000000, "Check Soft THRU (Supervision)", 5, {0xF0, 0x5F, 0x01, 0x01, 0xF7}),
    SysExRow(0x20000001, "Check Soft THRU (Mode Enter)", 5, {0xF0, 0x5F, 0x02, 0x01, 0xF7}),
    SysExRow(0x20000002, "Check Soft THRU (Boot App)", 5, {0xF0, 0x5F, 0x03, 0x01, 0xF7}),
    SysExRow(0x20000003, "Check Soft THRU (Msg Received)", 5, {0xF0, 0x5F, 0x04, 0x01, 0xF7}),
};

// GS system parameters, address 40 00 xx.
constexpr const char* const SysExGsSystemNames[6] = {
    "Master Tune", "Master Tune", "Master Tune", "Master Tune", "Master Volume", "Master Key Shift",
};

// GS common parameters, address 40 01 xx.
constexpr const char* const SysExGsCommonNames[91] = {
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

// GS part parameters, address 4x 1p xx.
constexpr const char* const SysExGsPartParameterNames[108] = {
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

// Song parts 0 to 15.
constexpr const char* const SysExSongPartNames[16] = {
    "Part 1", "Part 2", "Part 3", "Part 4", "Part 5", "Part 6", "Part 7", "Part 8", "Part 9", "Part 10",
    "Part 11", "Part 12", "Part 13", "Part 14", "Part 15", "Part 16",
};

// Style and tone parts 0 to 23.
constexpr const char* const SysExArrangerPartNames[24] = {
    "ACC 1", "BASS", "ACC 2", "---", "ACC 3", "---", "ACC 4", "ACC 5", "ACC 6", "DRUMS", "---", "---", "---",
    "---", "---", "", "UP 1", "UP 2", "LWR", "MBS", "UP 3", "LW 2", "HV", "FULL",
};

// A group of rows as one side builds it: the group's code (SYSEX_GROUP_*) and its rows.
struct SYSEX_ROW_GROUP {
    int Code;
    const MIDI_SYS_EX_TYPE* Rows;
    int Count;
};
using SYSEX_ROW_GROUPS = std::array<SYSEX_ROW_GROUP, 8>;

template <class Rows>
constexpr SYSEX_ROW_GROUP SysExRowGroup(int code, const Rows& rows)
{
    return {code, std::data(rows), static_cast<int>(std::size(rows))};
}

// The eight groups of one side: the shared rows with the side's own GS, display and further
// module rows.
template <class GsRows, class DisplayRows, class ModulePartRows>
constexpr SYSEX_ROW_GROUPS SysExRowGroups(const GsRows& gs, const DisplayRows& display,
                                          const ModulePartRows& modulePart)
{
    return {{
        SysExRowGroup(SYSEX_GROUP_GS, gs),
        SysExRowGroup(SYSEX_GROUP_REPLY, SysExReplyRows),
        SysExRowGroup(SYSEX_GROUP_DISPLAY, display),
        SysExRowGroup(SYSEX_GROUP_MODULE, SysExModuleRows),
        SysExRowGroup(SYSEX_GROUP_MODULE_PART, modulePart),
        SysExRowGroup(SYSEX_GROUP_UNIVERSAL, SysExUniversalRows),
        SysExRowGroup(SYSEX_GROUP_REQUEST, SysExRequestRows),
        SysExRowGroup(SYSEX_GROUP_OWN, SysExOwnRows),
    }};
}

// The group of that code among the groups; null when none.
constexpr const SYSEX_ROW_GROUP* SysExFindGroup(const SYSEX_ROW_GROUPS& groups, int group)
{
    for (const SYSEX_ROW_GROUP& g : groups)
        if (g.Code == group)
            return &g;
    return nullptr;
}

// The row of a code among the groups; null for a negative code and for codes no group holds.
constexpr const MIDI_SYS_EX_TYPE* SysExFindRow(const SYSEX_ROW_GROUPS& groups, int code)
{
    if (code < 0)
        return nullptr;
    const SYSEX_ROW_GROUP* g = SysExFindGroup(groups, SysExGroup(code));
    const int row = code & 0xFFFF;
    return g && row < g->Count ? &g->Rows[row] : nullptr;
}
