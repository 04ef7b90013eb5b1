// Basic types, status codes and wide text of the kernel model.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/Types.h"

using NTSTATUS = std::int32_t;
using ULONG = std::uint32_t;
using USHORT = std::uint16_t;
using UCHAR = std::uint8_t;
using CHAR = char;
using CCHAR = std::int8_t;
using SHORT = std::int16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using ULONG_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using SIZE_T = std::size_t;
using BOOLEAN = std::uint8_t;
using PVOID = void*;
using HANDLE = void*;
using KIRQL = std::uint8_t;
using KPRIORITY = std::int32_t;
using ACCESS_MASK = std::uint32_t;
using WCHAR = char16_t;
using DEVICE_TYPE = ULONG;

constexpr NTSTATUS StatusCode(std::uint32_t value) { return static_cast<NTSTATUS>(value); }

constexpr NTSTATUS STATUS_SUCCESS = 0;
constexpr NTSTATUS STATUS_TIMEOUT = 0x102;
constexpr NTSTATUS STATUS_PENDING = 0x103;
constexpr NTSTATUS STATUS_UNSUCCESSFUL = StatusCode(0xC0000001);
constexpr NTSTATUS STATUS_NOT_IMPLEMENTED = StatusCode(0xC0000002);
constexpr NTSTATUS STATUS_ACCESS_VIOLATION = StatusCode(0xC0000005);
constexpr NTSTATUS STATUS_INVALID_HANDLE = StatusCode(0xC0000008);
constexpr NTSTATUS STATUS_INVALID_PARAMETER = StatusCode(0xC000000D);
constexpr NTSTATUS STATUS_NO_SUCH_DEVICE = StatusCode(0xC000000E);
constexpr NTSTATUS STATUS_INVALID_DEVICE_REQUEST = StatusCode(0xC0000010);
constexpr NTSTATUS STATUS_MORE_PROCESSING_REQUIRED = StatusCode(0xC0000016);
constexpr NTSTATUS STATUS_BUFFER_TOO_SMALL = StatusCode(0xC0000023);
constexpr NTSTATUS STATUS_OBJECT_NAME_NOT_FOUND = StatusCode(0xC0000034);
constexpr NTSTATUS STATUS_OBJECT_NAME_COLLISION = StatusCode(0xC0000035);
constexpr NTSTATUS STATUS_DELETE_PENDING = StatusCode(0xC0000056);
constexpr NTSTATUS STATUS_INSUFFICIENT_RESOURCES = StatusCode(0xC000009A);
constexpr NTSTATUS STATUS_DEVICE_NOT_CONNECTED = StatusCode(0xC000009D);
constexpr NTSTATUS STATUS_NOT_SUPPORTED = StatusCode(0xC00000BB);
constexpr NTSTATUS STATUS_CANCELLED = StatusCode(0xC0000120);
constexpr NTSTATUS STATUS_DEVICE_REMOVED = StatusCode(0xC00002B6);

constexpr bool NT_SUCCESS(NTSTATUS status) { return status >= 0; }

struct LARGE_INTEGER {
    LONGLONG QuadPart = 0;
};

// A counted wide string; Length and MaximumLength in bytes.
struct UNICODE_STRING {
    USHORT Length = 0;
    USHORT MaximumLength = 0;
    WCHAR* Buffer = nullptr;
};

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using REFIID = const GUID&;
using REFCLSID = const GUID&;

inline bool IsEqualGUID(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

enum POOL_TYPE { NonPagedPool = 0, PagedPool = 1 };

// A four-character pool tag as the code writes it ("PcCr"): the first character in the low byte.
constexpr ULONG PoolTag(const char (&text)[5])
{
    return static_cast<ULONG>(static_cast<unsigned char>(text[0])) |
           static_cast<ULONG>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<ULONG>(static_cast<unsigned char>(text[2])) << 16 |
           static_cast<ULONG>(static_cast<unsigned char>(text[3])) << 24;
}

// Wide text helpers.
size_t WideLength(const WCHAR* text);
void RtlInitUnicodeString(UNICODE_STRING* target, const WCHAR* source);
// The counted string as text (the model's names are ASCII; others become '?').
std::string WideToNarrow(const UNICODE_STRING& text);
std::string WideToNarrow(std::u16string_view text);
std::u16string NarrowToWide(std::string_view text);
// UTF-16 to UTF-8 and back (a lone surrogate or a broken sequence becomes U+FFFD).
std::string WideToUtf8(std::u16string_view text);
std::u16string Utf8ToWide(std::string_view text);
// printf-like formatting into a wide buffer of count characters, always terminated when count > 0.
// Returns the characters written without the terminator, or -1 when the text was cut.
int SnwPrintf(WCHAR* buffer, size_t count, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Case-insensitive comparison of two counted strings (ASCII letters).
bool RtlEqualUnicodeString(const UNICODE_STRING* a, const UNICODE_STRING* b, BOOLEAN caseInsensitive);
