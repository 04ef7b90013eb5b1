// CSongMIDI::Convert: a Standard MIDI File read and one of its tracks exported as text.
#include "suite/CSongMIDI.h"
#include "suite/MidiFile.h"
#include "suite/SongExport.h"

int CSongMIDI::Convert(CString* path, bool mode, long offset, bool log, int track, int decimalCsv,
                       int decimalMessages, int hexadecimalCsv, int hexadecimalMessages, int sketch, bool dumpLines)
{
    if (!path || Read(path, mode ? SMF_READ_ALL_TO_MASTER : 0, offset, log, 0) != SMF_READ_OK)
        return 1;
    return SongExportTrack(this, *path, track, decimalCsv, decimalMessages, hexadecimalCsv, hexadecimalMessages, sketch,
                           dumpLines);
}
