// Basic types and constants of VEXA's code, under the names the code uses.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using BOOL = int;
using LONG = std::int32_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;  // pointer-sized message parameters
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LPCSTR = const char*;
using LPCTSTR = const char*;
using LPSTR = char*;
using LPTSTR = char*;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// An opaque handle to a node of a CList.
struct __POSITION {};
using POSITION = __POSITION*;

// Local date and time, as the clock hands it out.
struct SYSTEMTIME {
    WORD wYear = 0;
    WORD wMonth = 0;  // 1 to 12
    WORD wDayOfWeek = 0;
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};

#define VEXA_EXPORT __attribute__((visibility("default")))
