// The byte log of the Standard MIDI File reader and writer: a column header and one line per
// event. Internal to the library.
#pragma once

#include <cstdio>

class CDataMIDI;

// Byte counts of one event and the running totals of its chunk.
struct MIDI_FILE_LOG_COUNTS {
    int Loop;         // events read or written in the chunk, this one included
    int Stored;       // events stored (reader) or written (writer) so far
    int DeltaBytes;
    int StatusBytes;
    int DataBytes;
    int TotalBytes;   // bytes of the chunk so far
};

// The column header line.
void MidiFileLogHeader(FILE* log);
// One event line; nothing without a log.
void MidiFileLogEvent(FILE* log, const MIDI_FILE_LOG_COUNTS& counts, int ticks, const CDataMIDI& data,
                      bool runningStatus);
// A line of count copies of c.
void MidiFileLogRule(FILE* log, char c, int count);
