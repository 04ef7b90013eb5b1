// How programs of the user reach the control devices of the driver host: each link "\\.\Name" is
// a local stream socket "Name" in the host's private folder, and the bytes of an open, a request
// and a reply on it. Shared by the host (server) and its clients; standard C++ only.
//
// Every number is little-endian. A connection:
//   1. The client connects. The host answers with an open reply (8 bytes):
//        u32 magic "TQO1", u32 status (the create's NTSTATUS; 0 opened).
//      On any other status the host closes the connection: the device is not open.
//   2. Requests, one at a time; the client waits for the reply of each before the next.
//      Request (20 bytes, then the input bytes, then the attached bytes):
//        u32 magic "TQQ1", u32 code, u32 input length, u32 output length, u32 attached length
//      Reply (20 bytes, then the output bytes):
//        u32 magic "TQA1", u32 status (NTSTATUS), u64 information, u32 output length
//      The reply's output length is at most the request's. Attached bytes are the bytes that an
//      input record points at in the client's memory (IOCTL_OUT_BYTES: the Count bytes at Data);
//      the host points the record at its copy and answers the record with the client's own
//      address advanced by the bytes taken, so that the client can resume with what came back.
//   3. Disconnecting closes the device (what the connection opened is released).
// A peer that breaks the format (wrong magic, a length beyond its bound, a short read) is
// disconnected.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tqmxctl {

// "TQO1", "TQQ1", "TQA1" as they stand on the wire.
constexpr uint32_t kOpenMagic = 0x314F5154;
constexpr uint32_t kRequestMagic = 0x31515154;
constexpr uint32_t kReplyMagic = 0x31415154;

constexpr size_t kOpenReplySize = 8;
constexpr size_t kRequestHeaderSize = 20;
constexpr size_t kReplyHeaderSize = 20;

// Bounds of the byte blocks of one request.
constexpr uint32_t kMaxInputLength = 65536;
constexpr uint32_t kMaxOutputLength = 65536;
constexpr uint32_t kMaxAttachedLength = 65536;

// Link names: letters, digits, '_' and '-', at most this long.
constexpr size_t kMaxLinkNameLength = 64;
// Room for a socket's path (the system's address holds 108 bytes with the closing zero).
constexpr size_t kMaxSocketPathLength = 107;

struct ControlRequestHeader {
    uint32_t Code = 0;
    uint32_t InputLength = 0;
    uint32_t OutputLength = 0;
    uint32_t AttachedLength = 0;
};

struct ControlReplyHeader {
    uint32_t Status = 0;
    uint64_t Information = 0;
    uint32_t OutputLength = 0;
};

inline void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void PutU64(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint32_t GetU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline uint64_t GetU64(const uint8_t* p)
{
    return static_cast<uint64_t>(GetU32(p)) | static_cast<uint64_t>(GetU32(p + 4)) << 32;
}

inline std::array<uint8_t, kOpenReplySize> EncodeOpenReply(uint32_t status)
{
    std::array<uint8_t, kOpenReplySize> bytes{};
    PutU32(bytes.data(), kOpenMagic);
    PutU32(bytes.data() + 4, status);
    return bytes;
}

// False when the bytes are too few or the magic is wrong.
inline bool DecodeOpenReply(const uint8_t* bytes, size_t size, uint32_t* status)
{
    if (!bytes || size < kOpenReplySize || GetU32(bytes) != kOpenMagic)
        return false;
    *status = GetU32(bytes + 4);
    return true;
}

inline std::array<uint8_t, kRequestHeaderSize> EncodeRequestHeader(const ControlRequestHeader& header)
{
    std::array<uint8_t, kRequestHeaderSize> bytes{};
    PutU32(bytes.data(), kRequestMagic);
    PutU32(bytes.data() + 4, header.Code);
    PutU32(bytes.data() + 8, header.InputLength);
    PutU32(bytes.data() + 12, header.OutputLength);
    PutU32(bytes.data() + 16, header.AttachedLength);
    return bytes;
}

// False when the bytes are too few, the magic is wrong or a length is beyond its bound.
inline bool DecodeRequestHeader(const uint8_t* bytes, size_t size, ControlRequestHeader* header)
{
    if (!bytes || size < kRequestHeaderSize || GetU32(bytes) != kRequestMagic)
        return false;
    ControlRequestHeader h;
    h.Code = GetU32(bytes + 4);
    h.InputLength = GetU32(bytes + 8);
    h.OutputLength = GetU32(bytes + 12);
    h.AttachedLength = GetU32(bytes + 16);
    if (h.InputLength > kMaxInputLength || h.OutputLength > kMaxOutputLength ||
        h.AttachedLength > kMaxAttachedLength)
        return false;
    *header = h;
    return true;
}

inline std::array<uint8_t, kReplyHeaderSize> EncodeReplyHeader(const ControlReplyHeader& header)
{
    std::array<uint8_t, kReplyHeaderSize> bytes{};
    PutU32(bytes.data(), kReplyMagic);
    PutU32(bytes.data() + 4, header.Status);
    PutU64(bytes.data() + 8, header.Information);
    PutU32(bytes.data() + 16, header.OutputLength);
    return bytes;
}

// False when the bytes are too few, the magic is wrong or the output is longer than the request
// asked for.
inline bool DecodeReplyHeader(const uint8_t* bytes, size_t size, uint32_t requestedOutputLength,
                              ControlReplyHeader* header)
{
    if (!bytes || size < kReplyHeaderSize || GetU32(bytes) != kReplyMagic)
        return false;
    ControlReplyHeader h;
    h.Status = GetU32(bytes + 4);
    h.Information = GetU64(bytes + 8);
    h.OutputLength = GetU32(bytes + 16);
    if (h.OutputLength > requestedOutputLength || h.OutputLength > kMaxOutputLength)
        return false;
    *header = h;
    return true;
}

// The host's private folder of the sockets: "$XDG_RUNTIME_DIR/Tqmx4402" when that variable names
// an absolute folder, else "Tqmx4402" in the user's data directory ("$XDG_DATA_HOME/VEXA", by
// default "~/.local/share/VEXA"). The host makes it with mode 0700 and each socket with 0600.
// Empty when no folder can be named.
inline std::string ControlSocketFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return std::string(runtime) + "/Tqmx4402";
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return std::string(data) + "/VEXA/Tqmx4402";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share/VEXA/Tqmx4402";
    return std::string();
}

// The name of a link "\\.\Name"; empty when the text is not such a link or the name is not plain.
inline std::string ControlLinkName(std::u16string_view link)
{
    constexpr std::u16string_view prefix = u"\\\\.\\";
    if (link.substr(0, prefix.size()) != prefix)
        return std::string();
    std::u16string_view name = link.substr(prefix.size());
    if (name.empty() || name.size() > kMaxLinkNameLength)
        return std::string();
    std::string narrow;
    for (char16_t c : name) {
        bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                     c == u'_' || c == u'-';
        if (!plain)
            return std::string();
        narrow.push_back(static_cast<char>(c));
    }
    return narrow;
}

// The socket of the link in the folder; empty when the link is not plain or the path would not
// fit a socket address.
inline std::string ControlSocketPath(std::u16string_view link, const std::string& folder = ControlSocketFolder())
{
    std::string name = ControlLinkName(link);
    if (name.empty() || folder.empty())
        return std::string();
    std::string path = folder + "/" + name;
    if (path.size() > kMaxSocketPathLength)
        return std::string();
    return path;
}

}  // namespace tqmxctl
