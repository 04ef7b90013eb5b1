/*
 * Prints the byte log of a MIDI file as fixed-width text: a heading, one line per event and
 * separator rules. The caller owns the stream and passes the running counts; a null stream turns
 * each function into a no-op.
 */
#include "suite/MidiFileLog.h"

#include "suite/CDataMIDI.h"

void MidiFileLogHeader(FILE* log)
{
    if (log)
        std::fputs("Loop     Event    BytesTime BytesStatus BytesData  BytesTotal   Ticks   Status  Data1  Data2\n",
                   log);
}

void MidiFileLogEvent(FILE* log, const MIDI_FILE_LOG_COUNTS& counts, int ticks, const CDataMIDI& data,
                      bool runningStatus)
{
    if (!log)
        return;
    std::fprintf(log, " %4d  %8d %9d %9d %12d %11d", counts.Loop, counts.Stored, counts.DeltaBytes,
                 counts.StatusBytes, counts.DataBytes, counts.TotalBytes);
    std::fprintf(log, " %9d %8d    ", ticks, data.m_Status);
    // Without a data block the size counts as 0, so the loop below never touches a null pointer.
    const int size = data.m_DataExtended ? data.m_SizeDataExtended : 0;
    // Masking drops the channel: status 149 (0x95) becomes 0x90 and prints two data bytes. The
    // 0xF0 class lands in default, where only 0xFF and 0xF0 print data.
    switch (data.m_Status & 0xF0) {
    case 0xC0:
    case 0xD0:
        std::fprintf(log, "%3d", data.m_Data1);
        break;
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
        std::fprintf(log, "%3d     %3d", data.m_Data1, data.m_Data2);
        break;
    default:
        if (data.m_Status == 0xFF)
            std::fprintf(log, "%3d    ", data.m_Data2);
        if (data.m_Status == 0xFF || data.m_Status == 0xF0)
            for (int i = 0; i < size; ++i)
                std::fprintf(log, "%3d    ", data.m_DataExtended[i]);
        break;
    }
    if (runningStatus)
        std::fputs("  RS", log);
    std::fputc('\n', log);
}

void MidiFileLogRule(FILE* log, char c, int count)
{
    if (!log)
        return;
    for (int i = 0; i < count; ++i)
        std::fputc(c, log);
    std::fputc('\n', log);
}
