// What the IN and OUT traffic logs of the MIDI threads share: creating a new log file in the log
// folder of the run, the time since the program's start, the columns and the line of one message.
#pragma once

#include <cstdio>

#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CInstrumentApplication;

// The field separator of the traffic logs.
constexpr char TRAFFIC_LOG_SEPARATOR = ';';

// Creates a new log file: the log folder of the run (made when missing) and the file name; with
// ask, the save-file dialog of the traffic logs comes first (cancel: none). While a file of that
// path exists an underscore is appended to the whole path. An existing file is never opened or
// replaced. Null when there is no application or the file cannot be made; *path the file's path.
FILE* TrafficLogCreate(CInstrumentApplication* app, const CString& fileName, bool ask, CString* path);
// The milliseconds since the start time.
DWORD TrafficLogTime(CInstrumentApplication* app);
// Minutes, seconds within the minute and milliseconds within the second since the start time.
void TrafficLogElapsed(CInstrumentApplication* app, int* minutes, int* seconds, int* milliseconds);
// The columns of a message after the direction: "Ch %d" (the channel plus channelBase) or " --",
// the status name, the note or short controller name, then every byte (at most 256) as "%c %02X" or
// "%c %03d", with a blank after each byte when blankAfter is set.
CString TrafficLogColumns(const BYTE* bytes, int length, int channelBase, bool hexadecimal, bool blankAfter);

// The line of a message: received (IN log), sent as a short or as a long message (OUT log).
enum class TrafficLogMessage { Received, Sent, SentLong };
// The whole line of a message as the log holds it, with the line break before it: the time stamp
// (elapsed ms since the start), the direction and the columns.
CString TrafficLogMessageLine(TrafficLogMessage kind, const BYTE* bytes, int length, DWORD elapsed, bool hexadecimal);
