/*
 * Writes MIDI events as text: semicolon-separated tables, message lists whose items start with
 * '#', and note lines for an Arduino sketch. WriteEvent makes the lines of one event in the table
 * and message modes; it asks the history of the events before it, so an event joins the history
 * after its own line. The sketch has its own walk, which pairs note ons with note offs. A file
 * from ExporterFileOpen is held in g_Streams until CloseStream commits it, so it must be closed
 * here and not with fclose. ExporterTrackASCII holds its file itself.
 */
#include "suite/Exporter.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/base/Files.h"
#include "platform/base/MessageBox.h"
#include "suite/CSongMIDI.h"
#include "suite/ExportHistory.h"
#include "suite/LogStream.h"
#include "suite/MidiNames.h"
#include "suite/SongExport.h"
#include "suite/SongTime.h"
#include "suite/SysExDescription.h"

namespace {

// Per stream: the file that ExporterFileOpen made for it, and the running numbers of its dump
// lines.
struct StreamState {
    // Empty when WriteEvent made the entry for the dump numbers of a stream opened elsewhere;
    // CloseStream then closes that stream with fclose.
    std::unique_ptr<AtomicFile> File;
    int StyleNumber = 0;
    int DrumNumber = 0;
};

std::mutex g_StreamsLock;
std::map<FILE*, StreamState> g_Streams;

void ForgetStream(FILE* stream)
{
    // A FILE address can be handed out again once its stream is closed; a leftover entry would let
    // the new file go on with the old dump numbers.
    std::lock_guard<std::mutex> lock(g_StreamsLock);
    g_Streams.erase(stream);
}

// Filled by position in the brace lists further down, so a new or moved member has to be followed
// in each of them.
struct LineOptions {
    int PerformanceChannel1;
    int PerformanceChannel2;
    bool Hexadecimal;
    int Mode;
    bool RecogniseDumps;
    bool BeforeCounts;
    bool DumpLines;
    // Leaves the line open, without its newline, and puts the status byte before the SysEx data.
    bool ContinueLine;
    bool NoBlankLines;
    int Unrecognised;
};

void WriteCsvHeader(FILE* f, bool location)
{
    const char s = ';';
    std::fprintf(f, "%s%cSent%cMIDI%cData%cFurther%c %c %c\n", location ? "Location" : "Time", s, s, s, s, s, s, s);
    std::fprintf(f, "%s%cBefore%cChannel%cType%cInfo%c %c %c\n", location ? "[bar:beat:ticks]" : "[min:sec:msec]", s, s,
                 s, s, s, s, s);
}

void WriteTime(FILE* f, const CEventMIDI& event, const CSongPara* para)
{
    if (para) {
        int bar = 0;
        int beat = 0;
        unsigned tick = 0;
        TicksToBarBeat(static_cast<unsigned>(event.m_Ticks), para, &bar, &beat, &tick);
        std::fprintf(f, " %02d:%02d:%03d%c", bar, beat, tick, ';');
    } else {
        // Without song parameters the ticks are taken as milliseconds: 125250 gives 2 minutes, 125
        // % 60 = 5 seconds and 250, written 02:05:250.
        const int ticks = event.m_Ticks;
        std::fprintf(f, " %02d:%02d:%03d%c", ticks / 60000, ticks / 1000 % 60, ticks % 1000, ';');
    }
}

// The SysEx bytes, aligned in columns by the description row in mode 0.
void WriteSysExColumns(FILE* f, const CEventMIDI& event, const SYSEX_DESCRIPTION_TYPE* row,
                       const CString& description, const LineOptions& o)
{
    const char* byteFormat = o.Hexadecimal ? " %02X" : " %d";
    const unsigned char* m = event.m_DataExtended;
    const int n = m ? event.m_SizeDataExtended : 0;
    if (o.ContinueLine)
        std::fprintf(f, o.Hexadecimal ? " %02X;" : " %d;", event.m_Status);
    const bool aligned = o.Mode == EXPORT_MODE_CSV && row;
    // Counts bytes and filler cells together, so that the data behind the address starts in the
    // same column in different rows. With ChecksumOffset 5 and AddressEnd 8, bytes 0 to 4 take one
    // filler to reach 6, bytes 5 to 7 bring 9, and three more fillers reach 12. A part that is
    // already wider gets no filler.
    int columns = 0;
    for (int i = 0; i < n; ++i) {
        std::fprintf(f, byteFormat, m[i]);
        ++columns;
        if (i < n - 1)
            std::fputs(" ;", f);
        if (!aligned)
            continue;
        if (i == row->ChecksumOffset - 1) {
            for (; columns < 6; ++columns)
                std::fputs(" ---- ;", f);
        }
        if (i == row->ChecksumOffset)
            std::fputc(';', f);
        if (i == row->AddressEnd - 1) {
            for (; columns < 12; ++columns)
                std::fputs(" ---- ;", f);
            std::fputc(';', f);
        }
        if (row->ChecksumMark >= 0 && i == n - 3)
            std::fputc(';', f);
    }
    if (o.Mode == EXPORT_MODE_CSV && !description.IsEmpty()) {
        // The more bytes follow the address of a long message, the fewer empty cells it gets,
        // which keeps the description in one column: n = 29 with AddressEnd 8 leaves 30 - 8 = 22
        // bytes, so the gap is 18. Short messages, and those that fill the 40, take 4.
        int gap = 4;
        if (row && n + 1 > 16 && 40 - (n + 1 - row->AddressEnd) > 0)
            gap = 40 - (n + 1 - row->AddressEnd);
        for (int i = 0; i < gap; ++i)
            std::fputc(';', f);
        std::fprintf(f, " %s %c", description.GetString(), ';');
    }
}

// One event line. history holds the events before it in its track; null without a track.
void WriteEvent(FILE* f, const CEventMIDI& event, const CSongPara* para, const ExportHistory* history,
                const LineOptions& o)
{
    const char sep = o.Mode == EXPORT_MODE_MESSAGES_DECIMAL || o.Mode == EXPORT_MODE_MESSAGES_HEX ? '#' : ' ';
    const unsigned char status = event.m_Status;
    const int channel = status < 0xF0 ? status & 0x0F : -1;
    // System messages keep the full byte, so 0xF0, 0xFA and 0xFF reach different cases; channel
    // messages lose their channel, so 0x93 is handled as 0x90.
    const int statusClass = status < 0xF0 ? status & 0xF0 : status;
    const int mark = event.m_UserData2;
    CString info;
    CString description;
    CString partText;
    CString parameterText;

    int sent = 0;
    int received = 0;
    if (history) {
        history->Repeats(event, &sent, &received);
        // The event is not in its own history yet, so it is added here: a message sent twice
        // before shows 3.
        sent += mark == EVENT_MARK_SENT ? 1 : 0;
        received += mark == EVENT_MARK_RECEIVED ? 1 : 0;
    }

    bool isText = false;
    const SYSEX_DESCRIPTION_TYPE* row = nullptr;
    switch (statusClass) {
    case 0x90:
    case 0xA0:
        info = event.GetNoteNameString();
        break;
    case 0xB0:
        info = event.GetControllerName();
        break;
    case 0xC0:
        if (history) {
            int msb = -1;
            int lsb = -1;
            history->Bank(channel, mark, &msb, &lsb);
            if (msb == 122 && lsb != -1 && (channel == o.PerformanceChannel1 || channel == o.PerformanceChannel2))
                info = "Performance";
        }
        break;
    case 0xFF:
        info = event.GetMetaName(&isText);
        break;
    case 0xFA:
    case 0xFC:
        if (!o.NoBlankLines)
            std::fputc('\n', f);
        break;
    case 0xF0: {
        const unsigned char* m = event.m_DataExtended;
        const int n = m ? event.m_SizeDataExtended : 0;
        int code = -1;
        int part = -1;
        bool recognised = false;
        if (n >= 4) {
            const short count = static_cast<short>(n);
            recognised = SysExClassify(m, &count, &code, &part);
            if (SysExGroup(code) == SYSEX_GROUP_GS)
                SysExDescribeGsParameter(m + 4, &partText, &parameterText);
            else if (SysExGroup(code) == SYSEX_GROUP_MODULE)
                SysExDescribeModuleParameter(code, m + 8, &partText, &parameterText);
        }
        row = SysExFindDescription(code);
        // A dump found here replaces the event's line: a table gets the dump's own lines, while
        // the message modes leave the event out.
        if (o.RecogniseDumps && o.DumpLines && !recognised) {
            int dump = -1;
            SysExFindDataDump(&dump, &event, n);
            if (dump != -1) {
                if (o.Mode != EXPORT_MODE_MESSAGES_DECIMAL && o.Mode != EXPORT_MODE_MESSAGES_HEX) {
                    std::lock_guard<std::mutex> lock(g_StreamsLock);
                    // The lookup makes an entry, with both numbers 0, for a stream that has none.
                    // The lock stays held during the write, so SysExWriteDataDump must not call
                    // anything that takes g_StreamsLock, which is not recursive.
                    StreamState& state = g_Streams[f];
                    SysExWriteDataDump(dump, &event, f, sep, &state.StyleNumber, &state.DrumNumber);
                }
                return;
            }
        }
        if (code == 0x2000A) {
            // Bytes 23 to n - 3 become text without their zeros, which leaves out the last two
            // bytes; with n below 26 the loop does not run.
            for (int i = 23; i <= n - 3; ++i)
                if (m[i])
                    description.AppendChar(static_cast<char>(m[i]));
        } else if (code == 0x40006 && n > 29) {
            description.Format(" %d / %d ", m[26] >> 4, 2 * (m[27] >> 4));
        } else if ((code == 0x1000001 || code == 0x1000004 || code == 0x1000005) && n > 15 && m[15] < 76) {
            description.Format(": Part %d", m[15] + 1);
        }
        if (row) {
            info.Format("%s %s", row->Name, parameterText.GetString());
            if (!o.NoBlankLines && (row->SystemFlag || (code == 0x20004 && !o.ContinueLine)))
                std::fputc('\n', f);
        }
        break;
    }
    default:
        break;
    }

    const CString type = event.GetTypeName();
    if (o.Mode == EXPORT_MODE_CSV) {
        if (o.Unrecognised == 1)
            std::fprintf(f, "UNKNOWN EVENT%c", ';');
        WriteTime(f, event, para);
        if (o.BeforeCounts) {
            if (sent > 0)
                std::fprintf(f, "%3d", sent);
            else
                std::fputs("      ", f);
            std::fputc(';', f);
        }
        if (mark == EVENT_MARK_RECEIVED)
            std::fputs("  <<==  ", f);
        else if (mark == EVENT_MARK_SENT)
            std::fputs("  ==>>  ", f);
        if (o.BeforeCounts && received > 0)
            std::fprintf(f, "%3d", received);
        std::fputc(';', f);
        if (channel >= 0)
            std::fprintf(f, "%d%c", channel + 1, ';');
        else if (!partText.IsEmpty())
            std::fprintf(f, "%s%c", partText.GetString(), ';');
        else
            std::fprintf(f, " -- %c", ';');
        std::fprintf(f, "%s%c", type.GetString(), ';');
        std::fprintf(f, "%s %s%c", info.GetString(), description.GetString(), ';');
    } else if (o.Mode == EXPORT_MODE_MESSAGES_DECIMAL || o.Mode == EXPORT_MODE_MESSAGES_HEX) {
        // A message takes two lines: a descriptive one led by '#', then the quoted name with the
        // bytes behind it. The status byte is written here, while a table row shows its type name
        // instead.
        std::fprintf(f, "\n%c %s %s    %s\n \"%s %s\" ", sep, type.GetString(), info.GetString(),
                     description.GetString(), type.GetString(), info.GetString());
        std::fprintf(f, o.Hexadecimal ? "%X%c" : "%d%c", status, ';');
    }

    if (status == 0xF0) {
        WriteSysExColumns(f, event, row, description, o);
    } else if (status == 0xFF) {
        const unsigned char* m = event.m_DataExtended;
        const int n = m ? event.m_SizeDataExtended : 0;
        // The text is written by its length, so it needs no terminating zero; its bytes follow
        // again as numbers behind m_Data2.
        if (isText)
            std::fwrite(m, 1, static_cast<size_t>(n), f);
        std::fputc(';', f);
        std::fprintf(f, o.Hexadecimal ? "%02X%c" : "%d%c", event.m_Data2, ';');
        for (int i = 0; i < n; ++i)
            std::fprintf(f, o.Hexadecimal ? "%02X%c" : "%d%c", m[i], ';');
    } else {
        // The size includes the status byte: 3 prints both data bytes, 2 just the first. Both
        // semicolons are written either way, so the cells stay in line.
        const int size = ChannelMessageSize(&event);
        if (size > 1)
            std::fprintf(f, o.Hexadecimal ? "%X" : "%d", event.m_Data1);
        std::fputc(';', f);
        if (size > 2)
            std::fprintf(f, o.Hexadecimal ? "%02X" : "%d", event.m_Data2);
        std::fputc(';', f);
    }
    if (!o.ContinueLine)
        std::fputc('\n', f);
}

// Every event of the track in list order, each with the events before it as its history.
void WriteTrackEvents(FILE* f, const CTrackMIDI& track, const CSongPara* para, const LineOptions& o)
{
    ExportHistory history;
    for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& event = track.m_EventList.GetNext(pos);
        WriteEvent(f, event, para, &history, o);
        history.Add(event);
    }
}

void ShowCannotOpen(const CString& path)
{
    CString text;
    text.Format("Cannot open file \"%s\" to save data!", path.GetString());
    AfxMessageBox(text);
}

// The Arduino sketch's pause after a note: from the mark (the note off) to the taken event.
void WritePause(FILE* f, int takenTicks, bool furtherEvent, const CEventMIDI& noteOff, int mark,
                const CSongPara* para)
{
    int bar = 0;
    int beat = 0;
    unsigned tick = 0;
    TicksToBarBeat(static_cast<unsigned>(noteOff.m_Ticks), para, &bar, &beat, &tick);
    // For a note off at 480 and the next note on at 600 the pause is 120 ticks. A note off at the
    // end of the track passes its own ticks as takenTicks, so the pause is 0 and the line ends
    // with Ende.
    const int pause = takenTicks - mark;
    std::fprintf(f, "\n    // Stop: %d Ticks  (Takt: %02d:%02d:%03d)     ", mark, bar, beat, tick);
    if (pause > 0)
        std::fprintf(f, "     Pause      Dauer: %d Ticks", pause);
    else if (!furtherEvent)
        std::fputs("      Ende", f);
    if (pause > 0)
        std::fprintf(f, "\n    colorLEDspalte(0,0,%d * s); \n", pause);
}

} // namespace

FILE* ExporterFileOpen(char* path, int mode)
{
    // The file object lives on the heap, so its stream stays valid when ownership moves into
    // g_Streams below.
    auto file = std::make_unique<AtomicFile>();
    if (!path || !file->Open(path)) {
        AfxMessageBox("Cannot save data in file!");
        return nullptr;
    }
    FILE* stream = file->Stream();
    // This heading promises bar:beat:ticks, so rows for this stream need song parameters; without
    // them WriteTime gives minutes and seconds.
    if (mode == EXPORT_MODE_CSV)
        WriteCsvHeader(stream, true);
    std::lock_guard<std::mutex> lock(g_StreamsLock);
    StreamState& state = g_Streams[stream];
    state = StreamState{};
    state.File = std::move(file);
    return stream;
}

namespace {

// ExporterFileClose: false when the file could not be completed (after its message).
bool CloseStream(FILE** stream)
{
    if (!stream || !*stream)
        return true;
    FILE* f = *stream;
    *stream = nullptr;
    // The file is taken out under the lock and committed after the lock is released, so a slow
    // write or an open message box does not hold up other streams.
    std::unique_ptr<AtomicFile> file;
    {
        std::lock_guard<std::mutex> lock(g_StreamsLock);
        auto it = g_Streams.find(f);
        if (it != g_Streams.end()) {
            file = std::move(it->second.File);
            g_Streams.erase(it);
        }
    }
    if (!file)
        return std::fclose(f) == 0;
    if (file->Commit())
        return true;
    AfxMessageBox("Cannot save data in file!");
    return false;
}

} // namespace

void ExporterFileClose(FILE** stream)
{
    CloseStream(stream);
}

void ExportEventASCII(FILE** stream, int, int, int, int performanceChannel1, int performanceChannel2,
                      CEventMIDI* event, CSongPara* para, CTrackMIDI* track, POSITION next, bool hexadecimal, int mode,
                      bool recogniseDumps, bool beforeCounts, bool dumpLines, bool continueLine, bool noBlankLines,
                      int unrecognised)
{
    if (!event)
        return;
    const LineOptions options{performanceChannel1, performanceChannel2, hexadecimal, mode,         recogniseDumps,
                              beforeCounts,        dumpLines,           continueLine, noBlankLines, unrecognised};
    // The events before this one: the walk ends at the event whose successor is next.
    std::unique_ptr<ExportHistory> history;
    // Each call walks the list from its head, so exporting a long track event by event takes
    // quadratic time; WriteTrackEvents keeps one history instead. Without a track there are no
    // counts and no Performance name.
    if (track) {
        history = std::make_unique<ExportHistory>();
        for (POSITION pos = track->m_EventList.GetHeadPosition(); pos;) {
            const CEventMIDI& earlier = track->m_EventList.GetNext(pos);
            // For the last event next is null, and so is pos once that event is taken, so the walk
            // stops before adding it. A position that is not in the list would let every event in.
            if (pos == next)
                break;
            history->Add(earlier);
        }
    }
    // A null stream pointer means the log file; a pointer to a null stream writes nothing.
    if (!stream) {
        LogFileUseStream([&](FILE* log) { WriteEvent(log, *event, para, history.get(), options); });
        return;
    }
    if (*stream)
        WriteEvent(*stream, *event, para, history.get(), options);
}

void ExporterTrackASCII(CString* path, int mode, int, int, int, int performanceChannel1, int performanceChannel2,
                        CSongPara* para, CTrackMIDI* track, bool hexadecimal, bool recogniseDumps, bool dumpLines,
                        bool beforeCounts)
{
    const char* extension = nullptr;
    switch (mode) {
    case EXPORT_MODE_CSV:
        extension = "csv";
        break;
    case EXPORT_MODE_MESSAGES_DECIMAL:
        extension = "mmd";
        break;
    case EXPORT_MODE_MESSAGES_HEX:
        extension = "mmh";
        break;
    case EXPORT_MODE_ARDUINO:
        extension = "txt";
        break;
    default:
        return;
    }
    CString name;
    name.Format("%s.%s", path ? path->GetString() : "", extension);
    AtomicFile file;
    if (!file.Open(name)) {
        ShowCannotOpen(name);
        return;
    }
    FILE* f = file.Stream();
    if (mode == EXPORT_MODE_CSV)
        WriteCsvHeader(f, para != nullptr);
    if (mode == EXPORT_MODE_ARDUINO) {
        ExportTrackArduino(&f, track, para);
    } else if (track) {
        const LineOptions options{performanceChannel1, performanceChannel2, hexadecimal, mode,  recogniseDumps,
                                  beforeCounts,        dumpLines,           false,       false, 0};
        WriteTrackEvents(f, *track, para, options);
    }
    // WriteEvent may have made an entry for the dump numbers. It goes before the file is
    // completed: once the stream is closed, another thread could own the same address and lose its
    // entry.
    ForgetStream(f);
    if (!file.Commit())
        AfxMessageBox("Cannot save data in file!");
}

void ExportTrackArduino(FILE** stream, CTrackMIDI* track, CSongPara* para)
{
    if (!stream || !*stream)
        return;
    FILE* f = *stream;
    if (track) {
        // The status to wait for, switching between note on and note off. Whole status bytes are
        // compared and the pitch is not, so one note runs at a time: a further note on before the
        // next note off is passed over.
        unsigned char expected = 0x90;
        const CEventMIDI* noteOn = nullptr;
        const CEventMIDI* noteOff = nullptr;
        // Tick where the current note or pause began. Notes from 0 to 480 and from 600 to 960 give
        // a duration of 480, a pause of 600 - 480 = 120 and a duration of 960 - 600 = 360.
        int mark = 0;
        for (POSITION pos = track->m_EventList.GetHeadPosition(); pos;) {
            const CEventMIDI& event = track->m_EventList.GetNext(pos);
            if (event.m_Status != expected)
                continue;
            if (expected == 0x90) {
                if (noteOff) {
                    WritePause(f, event.m_Ticks, true, *noteOff, mark, para);
                    mark = event.m_Ticks;
                    noteOff = nullptr;
                }
                noteOn = &event;
                expected = 0x80;
                continue;
            }
            int bar = 0;
            int beat = 0;
            unsigned tick = 0;
            TicksToBarBeat(static_cast<unsigned>(noteOn->m_Ticks), para, &bar, &beat, &tick);
            char name[32];
            NoteGetName(&noteOn->m_Data1, name);
            const int duration = event.m_Ticks - mark;
            std::fprintf(f, "\n    // Start: %d Ticks  (Takt: %02d:%02d:%03d)", mark, bar, beat, tick);
            std::fprintf(f, "     Note: %s", name);
            std::fprintf(f, "      Dauer: %d Ticks", duration);
            std::fprintf(f, "\n    colorLEDSpalte(8,%.1lf, %d * s); ", NoteGetFrequency(noteOn), duration);
            mark = event.m_Ticks;
            noteOn = nullptr;
            noteOff = &event;
            expected = 0x90;
            if (!pos) {
                WritePause(f, event.m_Ticks, false, *noteOff, mark, para);
                mark = event.m_Ticks;
                noteOff = nullptr;
            }
        }
    }
    std::fputs("\n    NoTone(8); ", f);
    *stream = f;
}

int SongExportTrack(CSongMIDI* song, const CString& path, int track, int decimalCsv, int decimalMessages,
                    int hexadecimalCsv, int hexadecimalMessages, int sketch, bool dumpLines)
{
    if (!song)
        return 2;
    // Stays null for a track number of 34 or more: the wanted files are then still made, with at
    // most their heading or closing line.
    CTrackMIDI* source = nullptr;
    if (track < 2)
        source = &song->m_MasterTrack;
    else if (track - 2 < SONG_TRACKS)
        source = &song->m_Tracks[track - 2];
    CSongPara para = song->m_Para;

    struct Output {
        int Wanted;
        const char* Suffix;
        int Mode;
        bool Hexadecimal;
    };
    const Output outputs[] = {
        {decimalCsv, " Dec.csv", EXPORT_MODE_CSV, false},
        {hexadecimalCsv, " Hex.csv", EXPORT_MODE_CSV, true},
        {hexadecimalMessages, ".mmh", EXPORT_MODE_MESSAGES_HEX, true},
        {decimalMessages, ".mmd", EXPORT_MODE_MESSAGES_DECIMAL, false},
        {sketch, ".txt", EXPORT_MODE_ARDUINO, false},
    };
    for (const Output& output : outputs) {
        if (!output.Wanted)
            continue;
        // ExporterFileOpen takes a writable char*, hence GetBuffer; ReleaseBuffer has to come
        // before name is used again.
        CString name = path + output.Suffix;
        FILE* f = ExporterFileOpen(name.GetBuffer(), output.Mode);
        name.ReleaseBuffer();
        if (!f) {
            ShowCannotOpen(name);
            return 2;
        }
        if (output.Mode == EXPORT_MODE_ARDUINO) {
            ExportTrackArduino(&f, source, &para);
        } else if (source) {
            // The -1 matches no channel from 0 to 15, so program changes are not named Performance
            // in these files.
            const LineOptions options{-1, -1, output.Hexadecimal, output.Mode, true, false, dumpLines, false, false, 0};
            WriteTrackEvents(f, *source, &para, options);
        }
        // CloseStream is called directly because ExporterFileClose drops the result, and a failed
        // commit must end in 2. Files completed before it are kept.
        if (!CloseStream(&f)) {
            ShowCannotOpen(name);
            return 2;
        }
    }
    return 0;
}
