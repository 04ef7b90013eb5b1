// One performance of a QL arranger: the 1800-byte record the arranger keeps per performance and
// the *.ups files carry (the first 1252 bytes on the QL-4m and QL-3, 1798 on the QL-6), and the
// layout of a *.ups file.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"
#include "platform/base/Types.h"

constexpr int QL_PERFORMANCE_SIZE = 1800;

struct QL_PERFORMANCE {
    BYTE Bytes[QL_PERFORMANCE_SIZE];
};

// Record lengths in the files.
constexpr int QL_RECORD_LENGTH_SHORT = 1252;  // QL-4m, QL-3
constexpr int QL_RECORD_LENGTH_LONG = 1798;   // QL-6
constexpr int QL_HEADER_LENGTH = 32;
constexpr int QL_HEADER_MAX = 40;

// The three name fields of a record: the performance name, the style file, the song name.
constexpr int PERFORMANCE_FIELD_NAME = 0;
constexpr int PERFORMANCE_FIELD_STYLE = 1;
constexpr int PERFORMANCE_FIELD_SONG = 2;
constexpr int PERFORMANCE_FIELDS = 3;
constexpr int PERFORMANCE_FIELD_LENGTH = 256;
constexpr int PERFORMANCE_FIELD_OFFSETS[PERFORMANCE_FIELDS] = {0, 715, 971};

// Bytes the style selection is kept in.
constexpr int PERFORMANCE_STYLE_MSB = 385;
constexpr int PERFORMANCE_STYLE_LSB = 386;
constexpr int PERFORMANCE_TEMPO = 407;

// *.ups file (numbers big-endian): 0..19 the magic, 20..23 H + 2 + (n - 1) * L, 24..25 0,
// 26..27 the record count n, 28..29 0, 30 (L >> 8) - 1, 31 L & 0xFF; then n records of L bytes.
constexpr char UPS_MAGIC[] = "PRFS_QL4Ver01.00PERF";
constexpr int UPS_MAGIC_LENGTH = 20;
// A file holds at most this many records (its count is 16 bits).
constexpr int UPS_MAX_RECORDS = 65535;

// The byte a new record carries at a position of its QL-6 part (1252 to 1797); 255 elsewhere.
int PerformanceExtensionDefault(int position);

// What the performance-name dialog (CDialogParaNamePerform) asks and answers: the name, the insert
// mode (INSERT_* of CPerformanceList.h; 4 renames only), the position (0-based) with its upper
// bound count, and whether the name may be edited.
struct PERFORMANCE_NAME_REQUEST {
    CString name;
    int mode = 1;
    int position = 0;
    int count = 0;
    bool nameEditable = true;
};
