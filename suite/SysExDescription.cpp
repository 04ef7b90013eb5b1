#include "suite/SysExDescription.h"

#include <cstring>
#include <initializer_list>

namespace {

// The shared rows; exports write an empty line before GS DT1 and RQ1 and before the GM modes.
// The display rows' distinguishing bytes stand from index 25 on.
constexpr auto GsRows = SysExRowsFlagged(SysExGsRows, {0x10026, 0x10027});
constexpr auto DisplayRows = SysExDisplayRows(25);

constexpr SYSEX_ROW_GROUPS Groups = SysExRowGroups(GsRows, DisplayRows, SysExModulePartRows);

// The routing texts of a performance part.
constexpr const char* const ModuleRoutes[4] = {": Output Tones MFX", ": Output Tones Direct", ": Output Backing MFX",
                                               ": Output Backing Direct"};

// The first row of the group that the message matches, comparing message byte i with template
// byte i + 1 from index start through the template's last byte; -1 when none. A universal row
// that names sub-ids matches under every device id.
int SearchTemplates(int group, const unsigned char* m, int n, int start)
{
    const SYSEX_ROW_GROUP* g = SysExFindGroup(Groups, group);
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
                default:
                    recognised = SysExReplyTypeCode(m[7], dataSet, &c);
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

int SysExDescribeModuleParameter(int code, const unsigned char* address, CString* partText, CString* parameterText)
{
    return SysExDescribeModuleAddress(code, address, ModuleRoutes, partText, parameterText);
}

const SYSEX_DESCRIPTION_TYPE* SysExFindDescription(int code)
{
    return SysExFindRow(Groups, code);
}
