// Little-endian fields of the instruments' binary files, read and written one by one, and the
// bytes a stream has left (to bound counts and lengths by the file).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/types.h>

#include "platform/base/CString.h"

namespace binary_file {

inline bool ReadByte(FILE* file, std::uint8_t* value)
{
    const int c = std::getc(file);
    if (c == EOF)
        return false;
    *value = static_cast<std::uint8_t>(c);
    return true;
}

inline bool ReadInt16(FILE* file, std::int16_t* value)
{
    unsigned char bytes[2];
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes)
        return false;
    *value = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8));
    return true;
}

inline bool ReadInt32(FILE* file, std::int32_t* value)
{
    unsigned char bytes[4];
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes)
        return false;
    *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                       static_cast<std::uint32_t>(bytes[2]) << 16 |
                                       static_cast<std::uint32_t>(bytes[3]) << 24);
    return true;
}

inline bool WriteByte(FILE* file, std::uint8_t value)
{
    return std::fputc(value, file) != EOF;
}

inline bool WriteInt16(FILE* file, std::int16_t value)
{
    const auto u = static_cast<std::uint16_t>(value);
    const unsigned char bytes[2] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8)};
    return std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
}

inline bool WriteInt32(FILE* file, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                    static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    return std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
}

inline bool WriteBytes(FILE* file, const char* bytes, int length)
{
    return length <= 0 || std::fwrite(bytes, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
}

// Bytes from the position to the end of the file; -1 when the stream cannot tell.
inline long long BytesLeft(FILE* file)
{
    const off_t position = ftello(file);
    if (position < 0 || fseeko(file, 0, SEEK_END) != 0)
        return -1;
    const off_t end = ftello(file);
    if (fseeko(file, position, SEEK_SET) != 0 || end < position)
        return -1;
    return static_cast<long long>(end - position);
}

// Whether count items of at least itemSize bytes each can lie in the rest of the file (a stream
// that cannot tell is read until it ends).
inline bool Fits(FILE* file, long long count, long long itemSize)
{
    if (count < 0)
        return false;
    const long long left = BytesLeft(file);
    return left < 0 || count <= left / (itemSize > 0 ? itemSize : 1);
}

// Reads length bytes as text (in pieces, so that a length beyond the file costs nothing); false
// when the file ended first.
inline bool ReadText(FILE* file, std::int32_t length, CString* text)
{
    std::string bytes;
    char chunk[4096];
    for (std::int32_t remaining = length; remaining > 0;) {
        const size_t want = remaining < static_cast<std::int32_t>(sizeof chunk) ? static_cast<size_t>(remaining)
                                                                                 : sizeof chunk;
        const size_t got = std::fread(chunk, 1, want, file);
        bytes.append(chunk, got);
        remaining -= static_cast<std::int32_t>(got);
        if (got != want)
            return false;
    }
    if (text)
        *text = CString(std::move(bytes));
    return true;
}

// Skips length bytes; false when the file ended first.
inline bool Skip(FILE* file, std::int32_t length)
{
    return ReadText(file, length, nullptr);
}

} // namespace binary_file
