// The output half of CSongMIDI::Convert: one track of a song that has been read, written as CSV,
// message files and sketch. Internal to MIRUVO.
#pragma once

#include "platform/base/CString.h"

class CSongMIDI;

// Track numbers below 2 export the master track, 2 to 33 song track number - 2. The outputs
// "<path> Dec.csv", "<path> Hex.csv", "<path>.mmh", "<path>.mmd" and "<path>.txt" are written in
// this order, each when its argument is not 0. 0 done, 2 an output could not be opened or
// written whole (the outputs written before it remain).
int SongExportTrack(CSongMIDI* song, const CString& path, int track, int decimalCsv, int decimalMessages,
                    int hexadecimalCsv, int hexadecimalMessages, int sketch, bool dumpLines);
