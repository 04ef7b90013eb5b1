/*
 * Recognises, checks and builds the maker's data sets and requests. CheckMakerSysEx finds the
 * command behind a model of varying length, tells foreign messages from broken ones and compares
 * the checksum. MakeMakerSysEx uses the same MakerChecksum, so both sides agree on the bytes
 * summed.
 */
#include "tests/peers/MakerSysEx.h"

#include <algorithm>

BYTE MakerChecksum(const BYTE* bytes, size_t length)
{
    unsigned sum = 0;
    for (size_t i = 0; i < length; ++i)
        sum += bytes[i];
    // A sum of 128 leaves 0 and gives 0, as 128 itself wouldn't fit in a data byte.
    unsigned rest = sum % 128;
    return static_cast<BYTE>(rest == 0 ? 0 : 128 - rest);
}

MakerCheck CheckMakerSysEx(const BYTE* data, size_t length, MakerSysEx* message)
{
    MakerSysEx parsed;
    // Five bytes make data[3] and data[4] readable below.
    if (length < 5 || data[0] != 0xF0 || data[1] != kMakerId)
        return MakerCheck::Other;
    // The model: one byte, 00 xx or 00 00 xx; the command follows it.
    size_t command = data[3] != 0 ? 4 : data[4] != 0 ? 5 : 6;
    if (length <= command || (data[command] != kMakerRQ1 && data[command] != kMakerDT1))
        return MakerCheck::Other;
    parsed.device = data[2];
    parsed.command = data[command];
    parsed.model = data + 3;
    parsed.modelLength = command - 3;
    // From here on it is a data set or request; everything wrong about it counts.
    bool whole = data[length - 1] == 0xF7 && length >= command + 4;
    for (size_t i = 1; whole && i < length - 1; ++i)
        whole = data[i] < 0x80;
    if (whole) {
        parsed.body = data + command + 1;
        // Takes off the command, the checksum and F7 as well: 11 bytes with the command at 4 leave
        // 4.
        parsed.bodyLength = length - command - 3;
        // Capped so that DataLength() can't wrap below 0.
        parsed.addressLength = std::min<size_t>(parsed.modelLength == 1 ? 3 : 4, parsed.bodyLength);
        parsed.checksum = data[length - 2];
    }
    if (message)
        *message = parsed;
    return whole && parsed.checksum == MakerChecksum(parsed.body, parsed.bodyLength) ? MakerCheck::Right
                                                                                     : MakerCheck::Wrong;
}

std::vector<BYTE> MakeMakerSysEx(std::initializer_list<BYTE> head, BYTE command, const std::vector<BYTE>& body)
{
    std::vector<BYTE> bytes{0xF0, kMakerId};
    bytes.insert(bytes.end(), head.begin(), head.end());
    bytes.push_back(command);
    bytes.insert(bytes.end(), body.begin(), body.end());
    bytes.push_back(MakerChecksum(body.data(), body.size()));
    bytes.push_back(0xF7);
    return bytes;
}
