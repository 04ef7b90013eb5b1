#include "suite/SysExDescription.h"

#include <cstring>
#include <initializer_list>
#include <iterator>

namespace {

// The shared rows; exports write an empty line before GS DT1 and RQ1 and before the GM modes.
// The display rows' distinguishing bytes stand from index 25 on.
constexpr auto GsRows = SysExRowsFlagged(SysExGsRows, {0x10026, 0x10027});
constexpr auto DisplayRows = SysExDisplayRows(25);

struct Group {
    int Code;
    const SYSEX_DESCRIPTION_TYPE* Rows;
    int Count;
};

template <class Rows>
constexpr Group MakeGroup(int code, const Rows& rows)
{
    return {code, std::data(rows), static_cast<int>(std::size(rows))};
}

constexpr Group Groups[] = {
    MakeGroup(SYSEX_GROUP_GS, GsRows),
    MakeGroup(SYSEX_GROUP_REPLY, SysExReplyRows),
    MakeGroup(SYSEX_GROUP_DISPLAY, DisplayRows),
    MakeGroup(SYSEX_GROUP_MODULE, SysExModuleRows),
    MakeGroup(SYSEX_GROUP_MODULE_PART, SysExModulePartRows),
    MakeGroup(SYSEX_GROUP_UNIVERSAL, SysExUniversalRows),
    MakeGroup(SYSEX_GROUP_REQUEST, SysExRequestRows),
    MakeGroup(SYSEX_GROUP_OWN, SysExOwnRows),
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
                parameter = SysExGsSystemNames[low];
            else if (low == 0x7F && data == 0x00)
                parameter = "GS Reset";
            else if (low == 0x7F && data == 0x7F)
                parameter = "GS Exit";
            result = 0;
        } else if (partByte == 0x01) {
            partName = "Common";
            if (low < 91)
                parameter = SysExGsCommonNames[low];
            result = 0;
        } else if (partByte >= 0x10 && partByte <= 0x1F) {
            int code = -1;
            int part = -1;
            SysExDecodeGsPartAddress(address, &code, &part);
            if (code == -1 || part == -1) {
                result = 2;
            } else if (block == 0x40 && part < 16) {
                partName.Format("Song %s", SysExSongPartNames[part]);
                result = 0;
            } else if (block == 0x50 && part < 24) {
                const bool style = part <= 2 || part == 4 || (part >= 6 && part <= 9);
                const bool tone = part >= 16;
                partName.Format(style ? "Style %s" : tone ? "Tone %s" : "%s", SysExArrangerPartNames[part]);
                result = 0;
            }
            if (result == 0 && low < 108)
                parameter = SysExGsPartParameterNames[low];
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
