#include "app/instruments/SysExClassifier.h"

#include <algorithm>
#include <iterator>

#include "suite/CEventMIDI.h"

namespace {

// The program's rows: the GS reset and exit switch a system mode; the display rows' distinguishing
// bytes stand at the place that the match from position 23 compares.
constexpr auto GsRows = SysExRowsFlagged(SysExGsRows, {0x10000, 0x10001});
constexpr auto DisplayRows = SysExDisplayRows(24);

constexpr MIDI_SYS_EX_TYPE ModulePartRows[12] = {
    SysExModulePartRows[0],
    SysExModulePartRows[1],
    SysExModulePartRows[2],
    SysExModulePartRows[3],
    SysExModulePartRows[4],
    SysExModulePartRows[5],
    SysExModulePartRows[6],
    SysExModulePartRows[7],
    SysExRow(0x1000008, "Vantrel: MFX C Settings"),
    SysExRow(0x1000009, "Vantrel: ?????  "),
    SysExRow(0x100000A, "Vantrel: ?????  "),
    SysExRow(0x100000B, "Vantrel: ?????  "),
};

struct Family {
    int Code;
    const MIDI_SYS_EX_TYPE* Rows;
    int Count;
};

template <class Rows>
constexpr Family MakeFamily(int code, const Rows& rows)
{
    return {code, std::data(rows), static_cast<int>(std::size(rows))};
}

constexpr Family Families[] = {
    MakeFamily(SYSEX_GROUP_GS, GsRows),
    MakeFamily(SYSEX_GROUP_REPLY, SysExReplyRows),
    MakeFamily(SYSEX_GROUP_DISPLAY, DisplayRows),
    MakeFamily(SYSEX_GROUP_MODULE, SysExModuleRows),
    MakeFamily(SYSEX_GROUP_MODULE_PART, ModulePartRows),
    MakeFamily(SYSEX_GROUP_UNIVERSAL, SysExUniversalRows),
    MakeFamily(SYSEX_GROUP_REQUEST, SysExRequestRows),
    MakeFamily(SYSEX_GROUP_OWN, SysExOwnRows),
};

const Family* FindFamily(int group)
{
    for (const Family& f : Families)
        if (f.Code == group)
            return &f;
    return nullptr;
}

// The first row of the family that the message matches from position e: message and row compared
// at the same place behind F0, m[e] .. m[L - 3] against the row's bytes e + 1 .. L - 2. A row of
// length L is a candidate only when the message has those bytes (n >= L - 1).
bool MatchRows(int group, const unsigned char* m, int n, int e, int* code)
{
    const Family* family = FindFamily(group);
    for (int r = 0; family && r < family->Count; ++r) {
        const MIDI_SYS_EX_TYPE& row = family->Rows[r];
        const int last = std::min(row.Length - 3, 33);
        if (n < row.Length - 1)
            continue;
        bool match = true;
        for (int i = e; match && i <= last; ++i)
            match = m[i] == row.Bytes[i + 1];
        if (match && row.MatchByte != -1)
            match = n > 23 && m[21] == row.MatchByte;
        if (match) {
            *code = row.Code;
            return true;
        }
    }
    return false;
}

// The arranger's own address 00 00 6E t (m[7] = t, n >= 8).
bool IdentifyOwnAddress(const unsigned char* m, int n, bool dataSet, bool full, int* code)
{
    switch (m[7]) {
    case 0:
        if (n > 23 && m[22] == 0) {
            const bool blank = std::all_of(m + 7, m + 23, [](unsigned char b) { return b == 0; });
            if (!full || !blank) {
                *code = 0x4000C;
                return false;
            }
            if (n > 24 && m[24] >= 0x10 && m[24] <= 0x12)
                *code = 0x40009 + (m[24] - 0x10);
            return dataSet ? MatchRows(SYSEX_GROUP_DISPLAY, m, n, 23, code)
                           : MatchRows(SYSEX_GROUP_REQUEST, m, n, 8, code);
        }
        if (n > 22 && m[22] == 0x51) {
            *code = 0x20000;
            return true;
        }
        return false;
    case 1:
        if (n > 22 && m[22] == 0x51) {
            *code = m[8] == 0 ? 0x20001 : m[8] == 4 ? 0x20002 : 0x20003;
            return true;
        }
        if (n >= 12 && m[8] == 0x00 && m[9] == 0x00 && m[10] == 0x11 && m[11] == 0xF7) {
            *code = 0x10000000;
            return false;
        }
        return true;
    case 2:
        *code = dataSet ? 0x20004 : 0x10000005;
        return true;
    case 3:
        *code = dataSet ? 0x20005 : 0x10000001;
        return true;
    case 4:
        *code = 0x20008;
        return true;
    case 5:
        *code = dataSet ? 0x20009 : 0x10000004;
        return true;
    case 7:
        *code = dataSet ? 0x20009 : 0x10000003;
        return true;
    case 8:
        *code = 0x2000A;
        return true;
    case 17:
        *code = 0x2000B;
        return false;
    case 18:
        *code = 0x2000C;
        return false;
    case 19:
        *code = 0x20007;
        return true;
    case 21:
        *code = 0x20006;
        return true;
    default:
        *code = dataSet ? 0x20011 : 0x20010;
        return false;
    }
}

void SetText(CString* text, const char* value)
{
    if (text)
        *text = value;
}

} // namespace

bool SysExIdentify(const unsigned char* m, int n, bool full, int* code, int* part)
{
    int c = -1;
    int p = -1;
    bool classified = false;
    if (m && n >= 4) {
        if (m[0] == 0x41 && m[1] == 0x10 && m[2] == 0x42 && (m[3] == 0x12 || m[3] == 0x11)) {
            // The address m[4..6] and the type or first data byte m[7].
            if (n >= 8) {
                const bool dataSet = m[3] == 0x12;
                if (m[4] == 0x00 && m[5] == 0x00 && m[6] == 0x6E) {
                    classified = IdentifyOwnAddress(m, n, dataSet, full, &c);
                } else {
                    if (!ClassifyPartAddress(m + 4, &c, &p))
                        c = dataSet ? 0x10026 : 0x10027;
                    classified = true;
                }
            }
        } else if (m[0] == 0x41 && m[1] == 0x10 && m[2] == 0x00 && m[3] == 0x00) {
            // Model 00 00 54, command, the address a1 .. a4 and its data byte.
            if (n >= 11 && m[4] == 0x54) {
                if (!ClassifyEffectAddress(m, n, &c, &p))
                    c = 0x10000B;
                classified = true;
            }
        } else if (m[0] == 0x7E && m[1] == 0x10) {
            if (full)
                classified = MatchRows(SYSEX_GROUP_UNIVERSAL, m, n, 0, &c);
            else
                c = 0x0800000A;
        } else if (m[0] == 0x5F) {
            if (full)
                classified = MatchRows(SYSEX_GROUP_OWN, m, n, 0, &c);
            else
                c = 0x20000000;
        }
    }
    if (code)
        *code = c;
    if (part)
        *part = p;
    return classified;
}

bool SysExIdentify(const CEventMIDI* event, int n, bool full, int* code, int* part)
{
    const unsigned char* m = event ? event->GetData3Ptr(0) : nullptr;
    const int held = m ? event->GetSizeDataExtended() : 0;
    return SysExIdentify(m, std::min(n, held), full, code, part);
}

const MIDI_SYS_EX_TYPE* SysExGetRow(SYSEX_REPLY_CODE code)
{
    if (code < 0)
        return nullptr;
    const Family* family = FindFamily(SysExGroup(code));
    const int row = code & 0xFFFF;
    return family && row < family->Count ? &family->Rows[row] : nullptr;
}

const MIDI_SYS_EX_TYPE* SysExDescribe(const unsigned char* bytes, int length, bool startsWithF0, bool mustClassify,
                                      int* code, int* part, CString* section, CString* parameter)
{
    int c = -1;
    int p = -1;
    SetText(section, "");
    SetText(parameter, "");
    const MIDI_SYS_EX_TYPE* row = nullptr;
    if (bytes && length > 3 && (!startsWithF0 || bytes[0] == 0xF0)) {
        const unsigned char* m = startsWithF0 ? bytes + 1 : bytes;
        const int n = startsWithF0 ? length - 1 : length;
        const bool classified = SysExIdentify(m, n, true, &c, &p);
        if ((classified || !mustClassify) && c != -1) {
            row = SysExGetRow(c);
            CString sectionText;
            CString parameterText;
            switch (SysExGroup(c)) {
            case SYSEX_GROUP_GS:  // classified with the address and its first data byte (n >= 8)
                DescribeSysExAddress(c, m + 4, &sectionText, &parameterText);
                break;
            case SYSEX_GROUP_MODULE:  // classified with a1 .. a4 and the data byte (n >= 11)
                DescribeSwitchAddress(c, m + 8, &sectionText, &parameterText);
                break;
            case SYSEX_GROUP_REPLY:
            case SYSEX_GROUP_DISPLAY:
            case SYSEX_GROUP_MODULE_PART:
            case SYSEX_GROUP_UNIVERSAL:
            case SYSEX_GROUP_REQUEST:
            case SYSEX_GROUP_OWN:
                break;
            default:
                row = nullptr;
                break;
            }
            if (row) {
                SetText(section, sectionText);
                SetText(parameter, parameterText);
            }
        }
    }
    if (code)
        *code = c;
    if (part)
        *part = p;
    return row;
}

bool ClassifyPartAddress(const unsigned char* a, int* code, int* part)
{
    if (part)
        *part = -1;
    if (!a)
        return false;
    int c = -1;
    int p = -1;
    const unsigned char partByte = a[1];
    if (a[0] == 0x40) {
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
    } else if (a[0] == 0x50) {
        // Part bytes 0x10 to 0x1F: code and part.
        static constexpr int styleTone[16][2] = {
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
    } else {
        return false;
    }
    if (code)
        *code = c;
    if (part)
        *part = p;
    return c != -1;
}

bool ClassifyEffectAddress(const unsigned char* m, int n, int* code, int* part)
{
    if (part)
        *part = -1;
    if (!m || n < 10)
        return false;
    const unsigned char a1 = m[6], a2 = m[7], a3 = m[8], a4 = m[9];
    if (a2 != 0)
        return false;
    int c = -1;
    int p = -1;
    if (a1 == 0x01) {
        if (a3 == 0 && a4 >= 0x32 && a4 <= 0x3F)
            c = 0x100001;
    } else if (a1 == 0x18) {
        switch (a3) {
        case 0x00:
            c = 0x100002;
            break;
        case 0x02:
            c = 0x100003;
            break;
        case 0x08:
            c = 0x100004;
            break;
        case 0x06:
            c = 0x100005;
            break;
        case 0x04:
            c = 0x100006;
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

int DescribeSysExAddress(SYSEX_REPLY_CODE, const unsigned char* a, CString* section, CString* parameter)
{
    CString sectionText("-----");
    CString parameterText("----");
    int result = 1;
    if (a) {
        const unsigned char partByte = a[1];
        const unsigned char low = a[2];
        if (partByte == 0x00) {
            sectionText = "Common";
            if (low < 6)
                parameterText = SysExGsSystemNames[low];
            else if (low == 0x7F && a[3] == 0x00)
                parameterText = "GS Reset";
            else if (low == 0x7F && a[3] == 0x7F)
                parameterText = "GS Exit";
            result = 0;
        } else if (partByte == 0x01) {
            sectionText = "Common";
            if (low < 91)
                parameterText = SysExGsCommonNames[low];
            result = 0;
        } else if (partByte >= 0x10 && partByte <= 0x1F) {
            int c = -1;
            int p = -1;
            ClassifyPartAddress(a, &c, &p);
            if (p < 0) {
                result = 2;
            } else if (a[0] == 0x40 && p < 16) {
                sectionText.Format("Song %s", SysExSongPartNames[p]);
                result = 0;
            } else if (a[0] == 0x50 && p <= 23) {
                const bool style = p <= 2 || p == 4 || (p >= 6 && p <= 9);
                const bool tone = p >= 16;
                sectionText.Format(style ? "Style %s" : tone ? "Tone %s" : "%s", SysExArrangerPartNames[p]);
                result = 0;
            }
            if (result == 0 && low < 108)
                parameterText = SysExGsPartParameterNames[low];
        }
    }
    SetText(section, sectionText);
    SetText(parameter, parameterText);
    return result;
}

int DescribeSwitchAddress(SYSEX_REPLY_CODE code, const unsigned char* b, CString* section, CString* parameter)
{
    CString sectionText;
    CString parameterText;
    int result = 1;
    if (b && code == 0x100001) {
        const char* name = nullptr;
        switch (b[1]) {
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
            parameterText = name;
            if (b[2] == 0)
                parameterText += " Off";
            else if (b[2] == 1)
                parameterText += " On";
            result = 0;
        }
    } else if (b && code == 0x10000A) {
        if (b[0] < 0x20 || b[0] > 0x2F) {
            result = 3;
        } else {
            const int number = b[0] - 0x20 + 1;
            sectionText.Format(number == 4 || number == 6 ? "Part %d " : "Part %d", number);
            const unsigned char data = b[2];
            switch (b[1]) {
            case 0x29:  // output assignment
                parameterText = data == 0   ? ": Output Tones MFX: Output Backinng MFX"
                                : data == 1 ? ": Output Tones Direct"
                                : data == 3 ? ": Output Backing Direct"
                                            : ": Output unknown";
                break;
            case 0x2A: {  // MFX assignment
                static const char* const assignments[6] = {": MFX On (MFX 1)", ": MFX On (MFX 2)", ": MFX Off",
                                                           ": MFX On (MFX A)", ": MFX On (MFX B)", ": MFX On (MFX C)"};
                parameterText = data <= 5 ? assignments[data] : ": MFX unknown";
                break;
            }
            case 0x44:  // equalizer
                parameterText = data == 0 ? ": EQ Off" : data == 1 ? ": EQ On" : ": EQ";
                break;
            default:
                break;
            }
            result = 0;
        }
    }
    SetText(section, sectionText);
    SetText(parameter, parameterText);
    return result;
}
