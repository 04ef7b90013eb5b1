/*
 * Converts names between 8-bit characters and the 7-bit data bytes SysEx allows, treating both
 * sides as one continuous bit stream. DecryptName undoes EncryptName's packing; SysExDecryptString
 * chooses mode and skip from the type code, then hands the name bytes to DecryptName.
 */
#include "suite/NamePacking.h"

#include <cstring>

void EncryptName(CString* text, unsigned char* output, int* count, int leadingPositions, int)
{
    if (!text || !output || leadingPositions < 0 || text->GetLength() + leadingPositions > NAME_PACK_MAX_TEXT)
        return;
    const int length = text->GetLength();
    const int characters = leadingPositions + length + 1;
    const int bits = characters * 8;
    // Rounds up: "AB" without leading positions makes 3 characters, 24 bits, so 4 bytes.
    const int bytes = (bits + 6) / 7;
    std::memset(output, 0, static_cast<size_t>(bytes));
    for (int i = 0; i < characters; ++i) {
        int index = i - leadingPositions;
        unsigned char ch = index >= 0 && index < length ? static_cast<unsigned char>(text->GetAt(index)) : 0;
        for (int b = 0; b < 8; ++b) {
            if (!(ch & (0x80 >> b)))
                continue;
            int bit = i * 8 + b;
            // 0x40 is the highest of the seven data bits, so bit 7 stays clear, as SysEx data
            // requires.
            output[bit / 7] |= static_cast<unsigned char>(0x40 >> (bit % 7));
        }
    }
    // Seven characters fill 8 bytes exactly; the zero written behind them is not included in
    // *count.
    if (bits % 7 == 0)
        output[bytes] = 0;
    if (count)
        *count = bytes;
}

void DecryptName(CString* text, unsigned char* packed, int count, int* skip, int mode)
{
    if (!text)
        return;
    if (mode == 2 && count > 4 && packed) {
        text->Format(" %d / %d ", packed[3] >> 4, 2 * (packed[4] >> 4));
        return;
    }
    text->Empty();
    if (!packed || count <= 1)
        return;
    const int skipBytes = skip ? *skip : 0;
    const long long characters = 7LL * count / 8;
    for (long long i = 0; i < characters; ++i) {
        unsigned ch = 0;
        for (int b = 0; b < 8; ++b) {
            long long bit = i * 8 + b;
            ch = ch << 1 | ((packed[bit / 7] >> (6 - bit % 7)) & 1u);
        }
        ch &= 0x7F;
        // The top bit was masked off, so the first data bit is i * 8 + 1. With a skip of 3,
        // characters 0 to 2 start in bytes 0 to 2 and are dropped; character 3 starts in byte 3
        // and stays.
        if ((i * 8 + 1) / 7 < skipBytes)
            continue;
        if (mode == 0) {
            if (ch)
                text->AppendChar(static_cast<char>(ch));
        } else if (mode == 1) {
            text->AppendFormat(";%02X", ch);
        }
    }
}

int SysExDecryptString(MIDI_SYS_EX_TYPE* type, unsigned char* message, short* size, bool startsWithStatus,
                       CString* text)
{
    if (!type || !message || !size || !text)
        return 0;
    int length = *size;
    if (startsWithStatus) {
        if (length < 1 || message[0] != 0xF0)
            return 0;
        // Stepping past F0 lets the same offsets serve both message forms; *size itself is not
        // changed.
        ++message;
        --length;
    }
    int mode = 0;
    int skip = 0;
    switch (type->Code) {
    case 0x20006:
    case 0x20007:
    case 0x2000A:
    case 0x2000B:
    case 0x2000D:
    case 0x4000A:
        break;
    case 0x2000F:
        mode = 1;
        break;
    case 0x40001:
    case 0x40003:
    case 0x40004:
    case 0x40005:
    case 0x40006:
    case 0x40007:
        skip = 3;
        break;
    default:
        // An unlisted code leaves the text as the caller passed it.
        return text->GetLength();
    }
    // The name lies behind the 23 header bytes and before the checksum and the end byte.
    int count = length - 25;
    if (count > 1)
        DecryptName(text, message + 23, count, &skip, mode);
    else
        text->Empty();
    return text->GetLength();
}
