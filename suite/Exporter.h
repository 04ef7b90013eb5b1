// Text exports of MIDI events: one event as a line of a CSV file, of a MIDI message file (*.mmd
// decimal, *.mmh hexadecimal) or of the log file; a whole track as such a file; a track's notes
// as lines of an Arduino sketch.
#pragma once

#include <cstdio>

#include "platform/base/CString.h"
#include "platform/base/Types.h"
#include "suite/MiruvoApi.h"

class CEventMIDI;
class CSongPara;
class CTrackMIDI;

// Output modes; any other value writes the data columns only.
constexpr int EXPORT_MODE_CSV = 0;
constexpr int EXPORT_MODE_MESSAGES_DECIMAL = 1;
constexpr int EXPORT_MODE_MESSAGES_HEX = 2;
constexpr int EXPORT_MODE_ARDUINO = 99;

// Opens a file for writing; it replaces the file at path only when ExporterFileClose closes it.
// Mode 0 writes the CSV header. On failure "Cannot save data in file!" and null.
MIRUVO_API FILE* ExporterFileOpen(char* path, int mode);
// Closes an open stream (a file of ExporterFileOpen takes its place now) and sets it to null.
MIRUVO_API void ExporterFileClose(FILE** stream);

// Writes one event. A null stream address writes into the log file. With a track, the line counts
// the earlier repetitions of the message and names a performance selection; next is the list
// position after the event in the track. instrument, channelA and channelB are not used.
MIRUVO_API void ExportEventASCII(FILE** stream, int instrument, int channelA, int channelB, int performanceChannel1,
                                 int performanceChannel2, CEventMIDI* event, CSongPara* para, CTrackMIDI* track,
                                 POSITION next, bool hexadecimal, int mode, bool recogniseDumps, bool beforeCounts,
                                 bool dumpLines, bool continueLine, bool noBlankLines, int unrecognised);
// Writes a track as "<path>.csv", ".mmd", ".mmh" (modes 0, 1, 2) or ".txt" (mode 99, sketch).
MIRUVO_API void ExporterTrackASCII(CString* path, int mode, int instrument, int channelA, int channelB,
                                   int performanceChannel1, int performanceChannel2, CSongPara* para, CTrackMIDI* track,
                                   bool hexadecimal, bool recogniseDumps, bool dumpLines, bool beforeCounts);
// The notes of MIDI channel 1 as alternating tone and pause calls of a sketch.
MIRUVO_API void ExportTrackArduino(FILE** stream, CTrackMIDI* track, CSongPara* para);
