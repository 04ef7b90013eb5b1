// The SysEx composer's jobs: the record of the messages sent so far (the composer's monitor list),
// the five user-defined bytes with their start, stop and increment values, and the CSV export of
// the list. The message thread runs the jobs; the composer fills the record and shows it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/base/CString.h"
#include "platform/base/Types.h"
#include "platform/thread/CEvent.h"

class CInstrumentApplication;

constexpr int SYSEX_JOB_ENTRY_SIZE = 200;
constexpr int SYSEX_JOB_BLOCK = 25;  // entries are added in blocks of this many
constexpr int SYSEX_JOB_BYTES = 5;

struct SYSEX_JOB_ENTRY {
    std::int32_t length;
    BYTE bytes[SYSEX_JOB_ENTRY_SIZE];
};

// Message types (the composer's radio buttons).
constexpr int SYSEX_TYPE_GS_DT1 = 0;          // F0 41 10 42 12 p1 p2 p3 p4 CS F7
constexpr int SYSEX_TYPE_WQ_DT1 = 1;          // F0 41 10 00 00 54 12 p0 p1 p2 p3 p4 CS F7
constexpr int SYSEX_TYPE_GS_LONG_ADDRESS = 2; // F0 41 10 42 11 00 00 p1 p2 p3 p4 CS F7

struct SYSEX_JOB_TYPE {
    std::int32_t entryCount;
    SYSEX_JOB_ENTRY* entries;  // C heap, grown in blocks of 25; null when empty
    std::int32_t nextToShow;
    BYTE start[SYSEX_JOB_BYTES];
    BYTE stop[SYSEX_JOB_BYTES];
    BYTE increment[SYSEX_JOB_BYTES];
    std::int32_t messageType;
    std::int32_t addressMode;  // 0 single address, 1 scan
    // Held by the message thread while it appends or grows the list, and by the UI thread while it
    // reads it.
    std::mutex lock;
};

// What the composer's dialog owns and a running job reads at each step. The job's pause between two
// messages waits on wake, so that a cancel (or the program's exit) ends it at once.
struct SYSEX_JOB_CONTROL {
    std::atomic<int> pauseMs{50};
    std::atomic<BYTE> cancel{0};
    CEvent wake{true, false};
};
// Cancels the running job: the cancel flag set and its pause woken.
void SysExJobCancel(SYSEX_JOB_CONTROL* control);
// Before a job is posted: the cancel flag cleared, the wake event reset.
void SysExJobArm(SYSEX_JOB_CONTROL* control);

// entryCount 0, no entries, nextToShow 0, start and stop 0, increment 1, type 1, single mode.
void SysExJobInit(SYSEX_JOB_TYPE* job);
// Frees the entries (under the record's lock); entryCount 0.
void SysExJobClear(SYSEX_JOB_TYPE* job);
// Appends a message (at most 200 bytes are kept), growing the list in blocks of 25; when it cannot
// grow, the list is emptied and the message not recorded (false). Under the record's lock.
bool SysExJobAppend(SYSEX_JOB_TYPE* job, const BYTE* bytes, int length);

// The sizing of a send job: the step count (up to 128^5, hence 64 bits), with the values of each
// position in *first / *last / *step (single mode: start, start, 1). A position of a scan whose stop
// equals its start and whose increment is 0 gets the increment 1 in the record. 0 with the counts;
// 1 a stop value below its start; 2 an increment of 0 with start and stop apart (nothing changed but
// what was fixed before).
int SysExJobSize(SYSEX_JOB_TYPE* job, std::int64_t* steps, int* first, int* last, int* increment);
// The message of one step from the five values p0 to p4 (checksum byte 0): its length, and the
// checksum start in *checksumStart; 0 for an unknown type. bytes holds at least 14.
int SysExJobBuildMessage(int messageType, const int* values, BYTE* bytes, int* checksumStart);
// The percent done after progress counter P (100 per step) of steps: P / steps, 0 without steps.
int SysExJobPercent(std::int64_t progress, std::int64_t steps);

// A field of the composer (start, stop or increment) read as hexadecimal: its low byte into *value;
// false when the text is no hexadecimal number (blanks around it are allowed, an empty field is 0).
bool SysExJobParseField(const char* text, BYTE* value);

// Writes the entries of 11, 12, 13 and 14 bytes as lines of the event exporter (hexadecimal): 0
// written; 1 no memory for the work events; 2 the file cannot be written (each with its box through
// the application's boxes).
int SysExJobExportCsv(SYSEX_JOB_TYPE* job, const char* path, bool describeSysEx, CInstrumentApplication* app);
