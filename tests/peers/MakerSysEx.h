// The instrument maker's system-exclusive data set (DT1) and data request (RQ1):
//   F0 41 <device> <model> <command> <address and data> <checksum> F7
// The model is one byte (42 for GS), two bytes 00 xx or three bytes 00 00 xx (the arranger's
// 00 00 54). The checksum covers the bytes between the command and the checksum: their sum modulo
// 128, subtracted from 128, and 0 when that remainder is 0.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "platform/base/Types.h"

constexpr BYTE kMakerId = 0x41;
constexpr BYTE kMakerRQ1 = 0x11;
constexpr BYTE kMakerDT1 = 0x12;

BYTE MakerChecksum(const BYTE* bytes, size_t length);

// A data set or request as received. Pointers point into the message checked.
struct MakerSysEx {
    BYTE device = 0;
    BYTE command = 0;           // kMakerRQ1 or kMakerDT1
    const BYTE* model = nullptr;
    size_t modelLength = 0;     // 1, 2 or 3
    const BYTE* body = nullptr; // address and data: the bytes the checksum covers
    size_t bodyLength = 0;
    size_t addressLength = 0;   // 3 after a one-byte model, else 4 (at most bodyLength)
    BYTE checksum = 0;          // as received

    const BYTE* Address() const { return body; }
    const BYTE* Data() const { return body + addressLength; }
    size_t DataLength() const { return bodyLength - addressLength; }
};

enum class MakerCheck {
    Other,  // not a data set or request of the maker
    Right,
    Wrong,  // wrong checksum, no F7 at the end, a status byte inside, or nothing to sum
};

// Checks a whole message (F0 first). With Right, *message describes it; with Wrong, the fields
// that could be read are set.
MakerCheck CheckMakerSysEx(const BYTE* data, size_t length, MakerSysEx* message = nullptr);

// F0 41 <head> <command> <body> <checksum> F7; head is the device and the model bytes.
std::vector<BYTE> MakeMakerSysEx(std::initializer_list<BYTE> head, BYTE command, const std::vector<BYTE>& body);
