#include "app/instruments/SysExClassifier.h"

#include <algorithm>

#include "suite/CEventMIDI.h"
#include "suite/SysExAddress.h"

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

constexpr SYSEX_ROW_GROUPS Families = SysExRowGroups(GsRows, DisplayRows, ModulePartRows);

// The routing texts of a performance part: value 0 names both effect routings, value 2 is shown
// as unknown.
constexpr const char* const SwitchRoutes[4] = {": Output Tones MFX: Output Backinng MFX", ": Output Tones Direct",
                                               nullptr, ": Output Backing Direct"};

// The first row of the family that the message matches from position e: message and row compared
// at the same place behind F0, m[e] .. m[L - 3] against the row's bytes e + 1 .. L - 2. A row of
// length L is a candidate only when the message has those bytes (n >= L - 1).
bool MatchRows(int group, const unsigned char* m, int n, int e, int* code)
{
    const SYSEX_ROW_GROUP* family = SysExFindGroup(Families, group);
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
    default:
        return SysExReplyTypeCode(m[7], dataSet, code);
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
    return SysExFindRow(Families, code);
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
    int c = -1;
    const bool found = SysExDecodeGsPartAddress(a, &c, part);
    // Another block leaves the code alone.
    if (code && a && SysExIsGsPartBlock(a[0]))
        *code = c;
    return found;
}

bool ClassifyEffectAddress(const unsigned char* m, int n, int* code, int* part)
{
    if (part)
        *part = -1;
    return m && n >= 10 && SysExDecodeModuleAddress(m, code, part);
}

int DescribeSysExAddress(SYSEX_REPLY_CODE, const unsigned char* a, CString* section, CString* parameter)
{
    return SysExDescribeGsParameter(a, section, parameter);
}

int DescribeSwitchAddress(SYSEX_REPLY_CODE code, const unsigned char* b, CString* section, CString* parameter)
{
    return SysExDescribeModuleAddress(code, b, SwitchRoutes, section, parameter);
}
