// The decoding of SysEx addresses that MIRUVO's export descriptions and VEXA's classifier share:
// the GS part blocks of model 42, the sound module's four-byte addresses, the arranger's reply
// types at address 00 00 6E, and the section and parameter texts of these addresses. The codes are
// those of SysExRows.h.
//
// Header only, like SysExRows.h: each side compiles it, and nothing here is exported.
#pragma once

#include "platform/base/CString.h"
#include "suite/SysExRows.h"

// Whether a GS address block is a part block: 0x40 song parts, 0x50 style and tone parts.
constexpr bool SysExIsGsPartBlock(unsigned char block) { return block == 0x40 || block == 0x50; }

// The code and part of a GS part-block address (block byte, part byte): the block's row and the
// part, -1 for the common blocks. Both are -1 for another block or part byte, and without an
// address; true when a code is found. Reads address[0] and address[1].
inline bool SysExDecodeGsPartAddress(const unsigned char* address, int* code, int* part)
{
    int c = -1;
    int p = -1;
    const unsigned char block = address ? address[0] : 0;
    const unsigned char partByte = address ? address[1] : 0;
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
    }
    if (code)
        *code = c;
    if (part)
        *part = p;
    return c != -1;
}

// The sound module's address a1 to a4 in bytes 6 to 9 of a message of model 00 00 54 (at least
// ten bytes): the code of an effect switch, performance common, an effect block or a performance
// part, and the part (0 to 15 for a performance part, else -1). False for another address or
// without a message; code and part are then left alone.
inline bool SysExDecodeModuleAddress(const unsigned char* m, int* code, int* part)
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

// The arranger's reply type t (byte 7) at address 00 00 6E, for the types that name their code
// alone (all but 0 and 1): the code of the data set or request. True when the message counts as
// classified (not for the chord and key-part changes and unknown types).
inline bool SysExReplyTypeCode(unsigned char type, bool dataSet, int* code)
{
    switch (type) {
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

// Texts of a GS address (block, part byte, parameter, first data byte; four bytes are read):
// 0 described, 1 not a described block, 2 a part byte that names no part. The section starts as
// "-----", the parameter as "----".
inline int SysExDescribeGsParameter(const unsigned char* address, CString* section, CString* parameter)
{
    CString sectionText("-----");
    CString parameterText("----");
    int result = 1;
    if (address) {
        const unsigned char block = address[0];
        const unsigned char partByte = address[1];
        const unsigned char low = address[2];
        const unsigned char data = address[3];
        if (partByte == 0x00) {
            sectionText = "Common";
            if (low < 6)
                parameterText = SysExGsSystemNames[low];
            else if (low == 0x7F && data == 0x00)
                parameterText = "GS Reset";
            else if (low == 0x7F && data == 0x7F)
                parameterText = "GS Exit";
            result = 0;
        } else if (partByte == 0x01) {
            sectionText = "Common";
            if (low < 91)
                parameterText = SysExGsCommonNames[low];
            result = 0;
        } else if (partByte >= 0x10 && partByte <= 0x1F) {
            int part = -1;
            SysExDecodeGsPartAddress(address, nullptr, &part);
            if (part == -1) {
                result = 2;
            } else if (block == 0x40 && part < 16) {
                sectionText.Format("Song %s", SysExSongPartNames[part]);
                result = 0;
            } else if (block == 0x50 && part < 24) {
                const bool style = part <= 2 || part == 4 || (part >= 6 && part <= 9);
                const bool tone = part >= 16;
                sectionText.Format(style ? "Style %s" : tone ? "Tone %s" : "%s", SysExArrangerPartNames[part]);
                result = 0;
            }
            if (result == 0 && low < 108)
                parameterText = SysExGsPartParameterNames[low];
        }
    }
    if (section)
        *section = sectionText;
    if (parameter)
        *parameter = parameterText;
    return result;
}

// The texts of a performance part's output routing values 0 to 3; null: the value is shown as
// unknown.
using SYSEX_ROUTE_TEXTS = const char* const[4];

// Texts of the sound module's effect switch (code 0x100001) or performance part (0x10000A) from
// b[0] = a3, b[1] = a4, b[2] = the data byte (three bytes are read), the routing values named by
// routes: 0 described, 1 an unknown switch or code, 3 a part byte outside 0x20 to 0x2F. Both texts
// start empty.
inline int SysExDescribeModuleAddress(int code, const unsigned char* b, SYSEX_ROUTE_TEXTS& routes,
                                      CString* section, CString* parameter)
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
            const unsigned char value = b[2];
            switch (b[1]) {
            case 0x29:  // output routing: tones or backing, through the effects or direct
                parameterText = value <= 3 && routes[value] ? routes[value] : ": Output unknown";
                break;
            case 0x2A: {  // effect module
                static const char* const modules[6] = {": MFX On (MFX 1)", ": MFX On (MFX 2)", ": MFX Off",
                                                       ": MFX On (MFX A)", ": MFX On (MFX B)", ": MFX On (MFX C)"};
                parameterText = value <= 5 ? modules[value] : ": MFX unknown";
                break;
            }
            case 0x44:  // equaliser
                parameterText = value == 0 ? ": EQ Off" : value == 1 ? ": EQ On" : ": EQ";
                break;
            default:
                break;
            }
            result = 0;
        }
    }
    if (section)
        *section = sectionText;
    if (parameter)
        *parameter = parameterText;
    return result;
}
