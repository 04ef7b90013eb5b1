// Standard MIDI File reader: CSongMIDI::Read and CSongMIDI::ReadTrack.
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <sys/stat.h>

#include "platform/base/MessageBox.h"
#include "suite/CSongMIDI.h"
#include "suite/Callbacks.h"
#include "suite/MidiFile.h"
#include "suite/MidiFileLog.h"
#include "suite/PathHelpers.h"

namespace {

constexpr int kNumberMaxBytes = 4;
constexpr size_t kReadStep = size_t{1} << 20;
constexpr size_t kProbeStep = 4096;
constexpr int kMaster = -1;  // routing targets beside the channel tracks 0-31
constexpr int kSuite = -2;
constexpr int kSlots = SONG_TRACKS + 2;  // per-track bookkeeping: channel tracks, master, suite
constexpr int kMaxTimeSignatureExponent = 7;  // 1/128
constexpr int kRuleWidth = 59;

const char kRepairQuestion[] =
    "MIRUVO supports MIDI files in file format 1\nonly if all MIDI events in each track\nare using the same MIDI "
    "channel.\n\nIn the selected file this is not true for all tracks.\nMIRUVO can automatically correct this "
    "error.\nDo you want the auto-correction and the\nre-arrangement of the tracks by MIRUVO?";

// Shows a message box with the formatted text and writes the text as a line of the log.
void Report(FILE* log, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Report(FILE* log, const char* format, ...)
{
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    if (log) {
        std::fputs(text, log);
        std::fputc('\n', log);
    }
    AfxMessageBox(text);
}

uint32_t BigEndian32(const unsigned char* b)
{
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 | b[3];
}

// Up to length bytes from the file; fewer when the file ends first. Memory follows what the file
// holds, not what the length claims.
void ReadBody(FILE* file, uint32_t length, std::vector<unsigned char>& body)
{
    body.clear();
    // A regular file gives what is left of it in one read; anything else goes step by step.
    size_t want = kReadStep;
    size_t next = kReadStep;
    struct stat st;
    const long at = std::ftell(file);
    if (at >= 0 && ::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode)) {
        want = st.st_size > at ? static_cast<size_t>(st.st_size - at) : 1;
        next = kProbeStep;  // the file should be at its end now
    }
    while (body.size() < length) {
        want = std::min<size_t>(want, length - body.size());
        const size_t old = body.size();
        body.resize(old + want);
        const size_t got = std::fread(body.data() + old, 1, want, file);
        body.resize(old + got);
        if (got < want)
            break;
        want = next;
    }
}

// Skips length bytes; false when the file ends first.
bool SkipBody(FILE* file, uint32_t length)
{
    unsigned char scratch[4096];
    uint32_t left = length;
    while (left > 0) {
        size_t want = std::min<uint32_t>(left, sizeof scratch);
        size_t got = std::fread(scratch, 1, want, file);
        left -= static_cast<uint32_t>(got);
        if (got < want)
            return false;
    }
    return true;
}

void ReportTrackError(FILE* log, int code, int index)
{
    switch (code) {
    case SMF_TRACK_END_OF_FILE:
        Report(log, "Unexpected end of file in track %d.\nCannot read the file!", index + 1);
        break;
    case SMF_TRACK_BAD_NUMBER:
        Report(log, "Variable-length number of more than %d bytes in track %d.\nCannot read the file!",
               kNumberMaxBytes, index + 1);
        break;
    case SMF_TRACK_TIME_OVERFLOW:
        Report(log, "Time of an event in track %d is out of range.\nCannot read the file!", index + 1);
        break;
    case SMF_TRACK_BEYOND_CHUNK:
        Report(log, "Event in track %d runs past the end of the track.\nCannot read the file!", index + 1);
        break;
    case SMF_TRACK_TOO_LONG:
        Report(log, "Event in track %d holds more than %d bytes of data.\nCannot read the file!", index + 1,
               MIDI_DATA_MAX_EXTENDED);
        break;
    case SMF_TRACK_TOO_MANY:
        Report(log, "More than %d tracks in MIDI file.\nCannot read the file!", SONG_TRACKS);
        break;
    default:
        break;
    }
}

// Reads the events of one track chunk from its body and routes them into the song.
class ChunkReader {
public:
    ChunkReader(CSongMIDI& song, const std::vector<unsigned char>& body, uint32_t length, int index, bool allToMaster,
                bool byChannel, int progressFactor, FILE* log)
        : m_Song(song), m_Body(body.data()), m_Size(body.size()), m_Length(length), m_Index(index),
          m_AllToMaster(allToMaster), m_ByChannel(byChannel), m_Log(log)
    {
        long long range = static_cast<long long>(length) * progressFactor;
        m_Range = range > INT_MAX ? INT_MAX : range > 0 ? static_cast<int>(range) : 0;
    }

    int Run();

private:
    // Error for bytes that are not there: the file ended, or the event runs past the chunk.
    int Short() const { return m_Size < m_Length ? SMF_TRACK_END_OF_FILE : SMF_TRACK_BEYOND_CHUNK; }
    int Need(uint32_t n) const { return m_Size - m_Pos >= n ? 0 : Short(); }
    int ReadNumber(uint32_t* value, int* bytes);
    static int Slot(int target) { return target >= 0 ? target : SONG_TRACKS - 1 - target; }
    CTrackMIDI& TrackOfSlot(int slot);
    // Stores the event in its track: 0, SMF_TRACK_TOO_MANY when the chunk has no channel track
    // of its own, or noMemory.
    int Route(int target, CEventMIDI& event, int noMemory);
    int Store(int target, CEventMIDI& event);
    void MergeRuns();
    void Progress();

    int ChannelEvent(unsigned char status, int ticks);
    int SysExPacket(unsigned char status, int ticks);
    int MetaEvent(int ticks);

    CSongMIDI& m_Song;
    const unsigned char* m_Body;
    size_t m_Size;      // bytes of the chunk body that the file holds
    size_t m_Length;    // bytes the chunk header announces
    size_t m_Pos = 0;
    int m_Index;
    bool m_AllToMaster;
    bool m_ByChannel;
    FILE* m_Log;
    int m_Range = 0;
    int m_LastPercent = -1;

    CEventMIDI m_SysEx;         // the SysEx message being assembled from packets
    bool m_SysExOpen = false;
    bool m_EndOfTrack = false;
    MIDI_FILE_LOG_COUNTS m_Counts = {};  // of the current event, for the byte log
    bool m_Running = false;              // the current event used running status

    // The tail of each target track before this chunk: a later chunk may hold earlier events,
    // and its run is merged in time order at the end.
    bool m_Touched[kSlots] = {};
    bool m_Unsorted[kSlots] = {};
    POSITION m_RunTail[kSlots] = {};
    int m_RunTailTicks[kSlots] = {};
};

int ChunkReader::ReadNumber(uint32_t* value, int* bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < kNumberMaxBytes; ++i) {
        if (m_Pos >= m_Size)
            return Short();
        unsigned char b = m_Body[m_Pos++];
        v = v << 7 | (b & 0x7F);
        if (!(b & 0x80)) {
            *value = v;
            *bytes = i + 1;
            return 0;
        }
    }
    return SMF_TRACK_BAD_NUMBER;
}

CTrackMIDI& ChunkReader::TrackOfSlot(int slot)
{
    if (slot == Slot(kMaster))
        return m_Song.m_MasterTrack;
    if (slot == Slot(kSuite))
        return m_Song.m_SuiteTrack;
    return m_Song.m_Tracks[slot];
}

int ChunkReader::Store(int target, CEventMIDI& event)
{
    if (m_Log) {
        ++m_Counts.Stored;
        m_Counts.TotalBytes = static_cast<int>(m_Pos);
        MidiFileLogEvent(m_Log, m_Counts, event.m_Ticks, event, m_Running);
    }
    const int slot = Slot(target);
    CTrackMIDI& track = TrackOfSlot(slot);
    CList<CEventMIDI>& list = track.m_EventList;
    if (!m_Touched[slot]) {
        m_Touched[slot] = true;
        m_RunTail[slot] = list.GetTailPosition();
        m_RunTailTicks[slot] = list.IsEmpty() ? INT_MIN : list.GetTail().m_Ticks;
    }
    if (event.m_Ticks < m_RunTailTicks[slot])
        m_Unsorted[slot] = true;
    // A SysEx message is stored when its last packet is read, at the time of its first: it goes
    // back behind the chunk's events that are not later, so that the chunk's run stays in order.
    POSITION after = list.GetTailPosition();
    while (after && after != m_RunTail[slot] && list.GetAt(after).m_Ticks > event.m_Ticks)
        list.GetPrev(after);
    const bool atTail = after == list.GetTailPosition();
    try {
        if (atTail && !event.m_DataExtended) {
            list.AddTail(event);
        } else {
            POSITION at = atTail ? list.AddTail(CEventMIDI())
                                 : after ? list.InsertAfter(after, CEventMIDI()) : list.AddHead(CEventMIDI());
            list.GetAt(at) = std::move(event);  // the buffer moves into the list
        }
    } catch (const std::bad_alloc&) {
        return 1;
    }
    track.m_CachedPos = nullptr;
    return 0;
}

int ChunkReader::Route(int target, CEventMIDI& event, int noMemory)
{
    if (target >= SONG_TRACKS)
        return SMF_TRACK_TOO_MANY;
    if (target == m_Index && event.m_Status == 0xFF && event.m_Data2 == 0x03)
        m_Song.m_Tracks[target].m_Name.Append(reinterpret_cast<const char*>(event.m_DataExtended),
                                              event.m_SizeDataExtended);
    if (Store(target, event) != 0) {
        AfxMessageBox("MIDI data got lost due to memory problems!");
        return noMemory;
    }
    return 0;
}

void ChunkReader::MergeRuns()
{
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!m_Unsorted[slot])
            continue;
        CList<CEventMIDI>& list = TrackOfSlot(slot).m_EventList;
        POSITION a = list.GetHeadPosition();
        POSITION b = m_RunTail[slot];
        list.GetNext(b);  // the first event of this chunk's run
        while (b) {
            const int ticks = list.GetAt(b).m_Ticks;
            while (a != b && list.GetAt(a).m_Ticks <= ticks)
                list.GetNext(a);
            if (a == b)
                break;  // the rest of the run is in place
            POSITION next = b;
            list.GetNext(next);
            POSITION moved = list.InsertBefore(a, CEventMIDI());
            list.GetAt(moved) = std::move(list.GetAt(b));
            list.RemoveAt(b);
            b = next;
        }
        TrackOfSlot(slot).m_CachedPos = nullptr;
    }
}

void ChunkReader::Progress()
{
    if (m_Range <= 0 || m_Length == 0)
        return;
    int percent = static_cast<int>(m_Pos * 100 / m_Length);
    if (percent == m_LastPercent)
        return;  // the display shows per cent: one call per step is enough
    m_LastPercent = percent;
    ProgressBarUpdate(static_cast<int>(static_cast<long long>(m_Pos) * m_Range / static_cast<long long>(m_Length)),
                      m_Range);
}

int ChunkReader::ChannelEvent(unsigned char status, int ticks)
{
    const unsigned char kind = status & 0xF0;
    const uint32_t n = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    if (int error = Need(n))
        return error;
    CEventMIDI e;
    e.SetData(status, m_Body[m_Pos], n == 2 ? m_Body[m_Pos + 1] : 0);
    e.m_Ticks = ticks;
    m_Pos += n;
    m_Counts.DataBytes = static_cast<int>(n);
    int target = m_Index;
    if (m_AllToMaster) {
        target = kMaster;
        e.m_SubChannel = status & 0x0F;
    } else if (m_ByChannel) {
        target = status & 0x0F;
    }
    return Route(target, e, SMF_TRACK_NO_MEMORY_SYSEX);
}

int ChunkReader::SysExPacket(unsigned char status, int ticks)
{
    uint32_t length = 0;
    int lengthBytes = 0;
    if (int error = ReadNumber(&length, &lengthBytes))
        return error;
    if (int error = Need(length))
        return error;
    if (status == 0xF7 && !m_SysExOpen)
        Report(m_Log, "Error in Sys Ex Data.\nCannot read the file!");
    if (!m_SysExOpen) {
        m_SysEx.InitData();
        m_SysEx.m_Status = 0xF0;
        m_SysEx.m_Data1 = 0xF7;
        m_SysEx.m_Ticks = ticks;
        m_SysExOpen = true;
    }
    const int old = m_SysEx.m_SizeDataExtended;
    if (length > static_cast<uint32_t>(MIDI_DATA_MAX_EXTENDED - old))
        return SMF_TRACK_TOO_LONG;
    if (length > 0) {
        if (m_SysEx.DataAllocate(old + static_cast<int>(length)) != MIDI_DATA_OK)
            return SMF_TRACK_NO_MEMORY_SYSEX;
        std::memcpy(m_SysEx.m_DataExtended + old, m_Body + m_Pos, length);
    }
    m_Pos += length;
    m_Counts.DataBytes = lengthBytes + static_cast<int>(length);
    const int size = m_SysEx.m_SizeDataExtended;
    if (size == 0 || m_SysEx.m_DataExtended[size - 1] != 0xF7) {
        if (m_Log)
            std::fputc('\n', m_Log);  // the message goes on in the next packet
        return 0;
    }
    m_SysExOpen = false;
    int target = m_Index;
    if (m_SysEx.m_DataExtended[0] == 0x5E)
        target = kSuite;
    else if (m_AllToMaster || m_ByChannel)
        target = kMaster;
    return Route(target, m_SysEx, SMF_TRACK_NO_MEMORY_SYSEX);
}

int ChunkReader::MetaEvent(int ticks)
{
    if (int error = Need(1))
        return error;
    const unsigned char type = m_Body[m_Pos++];
    uint32_t length = 0;
    int lengthBytes = 0;
    if (int error = ReadNumber(&length, &lengthBytes))
        return error;
    if (int error = Need(length))
        return error;
    if (length > static_cast<uint32_t>(MIDI_DATA_MAX_EXTENDED))
        return SMF_TRACK_TOO_LONG;
    m_Counts.DataBytes = 1 + lengthBytes + static_cast<int>(length);
    if (type == 0x2F) {
        m_Pos += length;
        m_EndOfTrack = true;  // not stored
        return 0;
    }
    CEventMIDI e;
    e.m_Status = 0xFF;
    e.m_Data2 = type;
    e.m_Ticks = ticks;
    if (length > 0) {
        if (e.DataAllocate(static_cast<int>(length)) != MIDI_DATA_OK)
            return SMF_TRACK_NO_MEMORY_META;
        std::memcpy(e.m_DataExtended, m_Body + m_Pos, length);
    }
    m_Pos += length;
    int target = m_Index;
    if (type == 0x02 || type == 0x51 || type == 0x58 || m_AllToMaster)
        target = kMaster;
    return Route(target, e, SMF_TRACK_NO_MEMORY_META);
}

int ChunkReader::Run()
{
    if (m_Range > 0)
        ProgressBarUpdate(0, m_Range);
    int error = 0;
    long long time = 0;
    unsigned char lastStatus = 0;
    while (m_Pos < m_Length && error == 0) {
        if (m_EndOfTrack) {
            // The caller's file position is at the end of the chunk already.
            Report(m_Log, "End of track %d reached but still data in track %d", m_Index + 1, m_Index + 1);
            break;
        }
        Progress();
        uint32_t delta = 0;
        if ((error = ReadNumber(&delta, &m_Counts.DeltaBytes)) != 0)
            break;
        if (time + delta > INT_MAX) {
            error = SMF_TRACK_TIME_OVERFLOW;
            break;
        }
        time += delta;
        if (m_Pos >= m_Size) {
            error = Short();
            break;
        }
        // A data byte in place of the status repeats the last status and is read again as the
        // event's first data byte.
        unsigned char status = lastStatus;
        m_Running = m_Body[m_Pos] < 0x80;
        m_Counts.StatusBytes = m_Running ? 0 : 1;
        if (!m_Running)
            status = m_Body[m_Pos++];
        lastStatus = status;
        ++m_Counts.Loop;
        m_Counts.DataBytes = 0;
        const int ticks = static_cast<int>(time);
        if (status >= 0x80 && status < 0xF0) {
            error = ChannelEvent(status, ticks);
        } else if (status == 0xF0 || status == 0xF7) {
            error = SysExPacket(status, ticks);
        } else if (status == 0xFF) {
            error = MetaEvent(ticks);
        } else if (status != 0xF8 && status != 0xFE) {  // those two are a status alone, not stored
            Report(m_Log, "Status Byte %d read in MIDI file.\nBut this status byte is not supported!", status);
            error = SMF_TRACK_BAD_STATUS;
        }
    }
    ReportTrackError(m_Log, error, m_Index);
    MergeRuns();
    if (m_Range > 0)
        ProgressBarUpdate(m_Range, m_Range);
    return error;
}

} // namespace

int CSongMIDI::ReadTrack(FILE* file, int index, bool allToMaster, bool byChannel, int progressFactor, FILE* log)
{
    if (log)
        std::fprintf(log, "Read Track %d of MIDI File\n", index + 1);
    unsigned char head[8];
    if (!file || std::fread(head, 1, sizeof head, file) != sizeof head) {
        ReportTrackError(log, SMF_TRACK_END_OF_FILE, index);
        return SMF_TRACK_END_OF_FILE;
    }
    const uint32_t length = BigEndian32(head + 4);
    if (log) {
        std::fprintf(log, "Chunk of track %d:  %d [%c] %d [%c] %d [%c] %d [%c]    \n", index, head[0], head[0], head[1],
                     head[1], head[2], head[2], head[3], head[3]);
        std::fprintf(log, "Number of Bytes in the track:  %u\n", length);
        MidiFileLogHeader(log);
    }
    if (std::memcmp(head, "MTrk", 4) != 0) {
        Report(log, "Chunk \"%s\" in file is not supported!\n(I will ignore this chunk and continue....)",
               CString(reinterpret_cast<const char*>(head), 4).GetString());
        if (!SkipBody(file, length)) {
            ReportTrackError(log, SMF_TRACK_END_OF_FILE, index);
            return SMF_TRACK_END_OF_FILE;
        }
        return SMF_TRACK_OK;
    }
    // A chunk beyond the 32 channel tracks is read as long as its events go elsewhere (by channel,
    // into the master or the suite track); the first one that needs a track of its own fails.
    int error = SMF_TRACK_OK;
    std::vector<unsigned char> body;
    try {
        ReadBody(file, length, body);
        error = ChunkReader(*this, body, length, index, allToMaster, byChannel, progressFactor, log).Run();
    } catch (const std::bad_alloc&) {
        AfxMessageBox("MIDI data got lost due to memory problems!");
        error = SMF_TRACK_NO_MEMORY_SYSEX;
    }
    if (log) {
        std::fprintf(log, "Track read with error Status = %d\n", error);
        MidiFileLogRule(log, '=', kRuleWidth);
        std::fputc('\n', log);
        MidiFileLogRule(log, '=', kRuleWidth);
    }
    return error;
}

namespace {

struct ReadPassResult {
    int Result;
    bool Repair;  // mixed channels found and the repair accepted: read again by channel
};

// Header and chunks of one pass (steps 2 to 8 of the read).
ReadPassResult ReadPass(CSongMIDI& song, CString* path, const CString& fileName, int mode, long offset,
                        bool& byChannel, int progressFactor, FILE* log)
{
    const bool allToMaster = mode == SMF_READ_ALL_TO_MASTER;
    song.DeleteAllTracks(false);
    FILE* file = std::fopen(fileName, "rb");
    if (!file) {
        Report(log, "Cannot open selected file\n\"%s\"!", fileName.GetString());
        return {SMF_READ_NOT_OPENED, false};
    }
    if (log)
        std::fprintf(log, "Reading file \"%s\"\n", fileName.GetString());
    song.m_FileName = RemovePath(path);
    if (offset > 0 && std::fseek(file, offset, SEEK_SET) != 0)
        std::fseek(file, 0, SEEK_END);  // the header check reports the missing bytes

    auto result = [&](int code) {
        std::fclose(file);
        return ReadPassResult{code, false};
    };
    static const unsigned char expected[8] = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    for (int i = 0; i < 8; ++i) {
        int c = std::fgetc(file);
        if (c == EOF) {
            Report(log, "Unexpected end of file in the header.\nCannot read the file!");
            return result(SMF_READ_BAD_HEADER);
        }
        if (c != expected[i]) {
            Report(log, "Format of file not supported!\n(Byte %d in header is %d, but %d expected)", i + 1, c,
                   expected[i]);
            return result(SMF_READ_BAD_HEADER);
        }
    }
    auto readWord = [file]() -> int {
        int high = std::fgetc(file);
        if (high == EOF)
            return -1;
        int low = std::fgetc(file);
        return low == EOF ? -1 : high << 8 | low;
    };
    const int format = readWord();
    if (format < 0) {
        Report(log, "Unexpected end of file in the header.\nCannot read the file!");
        return result(SMF_READ_BAD_FORMAT);
    }
    if (format > 2) {
        Report(log, "Type %d of midi file not supported!", format);
        return result(SMF_READ_BAD_FORMAT);
    }
    if (log)
        std::fprintf(log, "Format of file: %d\n", format);
    const int count = readWord();
    if (count < 0) {
        Report(log, "Unexpected end of file in the header.\nCannot read the file!");
        return result(SMF_READ_BAD_FORMAT);
    }
    if (log)
        std::fprintf(log, "Nr of tracks in file: %d\n", count);
    const int division = readWord();
    if (division < 0) {
        Report(log, "Resolution of MIDI file cannot be read.\nCannot read the file!");
        return result(SMF_READ_BAD_DIVISION);
    }
    if (division == 0) {
        Report(log, "Resolution of 0 ticks per quarter note in MIDI file not supported!\nCannot read the file!");
        return result(SMF_READ_BAD_DIVISION);
    }
    if (division & 0x8000) {
        Report(log, "MIDI file with time code based timing (division 0x%04X) not supported!\nCannot read the file!",
               division);
        return result(SMF_READ_BAD_DIVISION);
    }

    if (!allToMaster && (format == 0 || count == 1))
        byChannel = true;
    song.m_Para.m_Resolution = division;

    const int trackRange = count > 1 && progressFactor > 0 ? std::min<long long>(INT_MAX, 1LL * count * progressFactor) : 0;
    if (trackRange > 0)
        ProgressBarUpdate(0, trackRange);
    int code = SMF_READ_OK;
    for (int i = 0; i < count; ++i) {
        int c = std::fgetc(file);
        if (c == EOF)
            break;  // fewer chunks than announced: what is there counts
        std::ungetc(c, file);
        if (log)
            std::fprintf(log, "Reading track %d\n", i + 1);
        int error = song.ReadTrack(file, i, allToMaster, byChannel, count > 1 ? 0 : progressFactor, log);
        if (log)
            std::fprintf(log, "Track %d read with error %d\n", i + 1, error);
        if (error != 0) {
            code = SMF_READ_TRACK_FAILED;
            break;
        }
        if (trackRange > 0)
            ProgressBarUpdate(static_cast<int>(std::min<long long>(trackRange, 1LL * (i + 1) * progressFactor)),
                              trackRange);
    }
    if (log)
        std::fputs("Close file and go home\n", log);
    std::fclose(file);
    if (code != SMF_READ_OK || allToMaster)
        return {code, false};

    // Channel check: a track whose channel events use several channels is read again by channel.
    bool mixed = false;
    bool repair = false;
    for (CTrackMIDI& track : song.m_Tracks) {
        unsigned channels = 0;
        for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
            const CEventMIDI& e = track.m_EventList.GetNext(pos);
            if (e.m_Status >= 0x80 && e.m_Status < 0xF0)
                channels |= 1u << (e.m_Status & 0x0F);
        }
        if (channels == 0) {
            track.m_Channel = TRACK_CHANNEL_NO_DATA;
        } else if ((channels & (channels - 1)) == 0) {
            track.m_Channel = static_cast<unsigned char>(__builtin_ctz(channels));
        } else {
            track.m_Channel = TRACK_CHANNEL_SEVERAL;
            mixed = true;
            if (mode == SMF_READ_REPAIR_SILENTLY) {
                repair = true;
            } else if (AfxMessageBox(kRepairQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES) {
                repair = true;
            } else {
                break;
            }
        }
    }
    if (!mixed)
        return {SMF_READ_OK, false};
    if (repair && !byChannel) {
        byChannel = true;
        return {SMF_READ_OK, true};
    }
    return {SMF_READ_TRACK_FAILED, false};
}

// The first meta event of a type in the track, or null.
const CEventMIDI* FirstMeta(const CTrackMIDI& track, unsigned char type)
{
    for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = track.m_EventList.GetNext(pos);
        if (e.m_Status == 0xFF && e.m_Data2 == type)
            return &e;
    }
    return nullptr;
}

// Time signature and tempo from the master track (steps 11 and 12).
int ReadMeter(CSongMIDI& song, FILE* log)
{
    if (const CEventMIDI* e = FirstMeta(song.m_MasterTrack, 0x58)) {
        const unsigned char* p = e->m_DataExtended;
        if (!p || e->m_SizeDataExtended < 4) {
            Report(log, "Time signature in MIDI file holds %d bytes instead of 4.\nCannot read the file!",
                   e->m_SizeDataExtended);
            return SMF_READ_BAD_METER;
        }
        if (p[0] == 0 || p[1] > kMaxTimeSignatureExponent) {
            Report(log, "Time signature %d/2^%d in MIDI file not valid.\nCannot read the file!", p[0], p[1]);
            return SMF_READ_BAD_METER;
        }
        song.m_Para.m_Numerator = p[0];
        song.m_Para.m_Denominator = 1 << p[1];
        if (p[3] != 8)
            Report(log,
                   "In the selected MIDI file a 1/4 note does contain %d 1/32 notes!\nCan only read files if a 1/4 "
                   "contains 8 1/32 notes.",
                   p[3]);
    } else {
        Report(log, "No info related to measure and bars are in file !\nAssuming 4/4.");
        song.m_Para.m_Numerator = 4;
        song.m_Para.m_Denominator = 4;
    }
    if (const CEventMIDI* e = FirstMeta(song.m_MasterTrack, 0x51)) {
        const unsigned char* p = e->m_DataExtended;
        if (!p || e->m_SizeDataExtended < 3) {
            Report(log, "Tempo in MIDI file holds %d bytes instead of 3.\nCannot read the file!",
                   e->m_SizeDataExtended);
            return SMF_READ_BAD_METER;
        }
        const int microseconds = p[0] << 16 | p[1] << 8 | p[2];
        if (microseconds == 0) {
            Report(log, "Tempo of 0 microseconds per quarter note in MIDI file not valid.\nCannot read the file!");
            return SMF_READ_BAD_METER;
        }
        song.m_Para.m_Tempo = 60000000 / microseconds;
    } else {
        Report(log, "No info related to tempo is in file !\nAssuming 120 BPM");
        song.m_Para.m_Tempo = 120;
    }
    return SMF_READ_OK;
}

} // namespace

int CSongMIDI::Read(CString* path, int mode, long offset, bool log, int progressFactor, CMiruvoApp* /*app*/)
{
    CString base = path ? *path : CString();
    FILE* logFile = nullptr;
    if (log) {
        CString logName;
        logName.Format("%s.Read.log", base.GetString());
        logFile = std::fopen(logName, "w");  // without it the file is read without log
    }
    CString fileName;
    fileName.Format("%s.%s", base.GetString(), offset < 1 ? "mid" : "mvs");

    bool byChannel = false;
    ReadPassResult pass;
    do
        pass = ReadPass(*this, &base, fileName, mode, offset, byChannel, progressFactor, logFile);
    while (pass.Result == SMF_READ_OK && pass.Repair);

    ProgressBarUpdate(-1, 1);
    int result = pass.Result;
    if (result == SMF_READ_OK) {
        m_MasterTrack.m_Channel = TRACK_CHANNEL_NO_DATA;
        m_SuiteTrack.m_Channel = TRACK_CHANNEL_NO_DATA;
        result = ReadMeter(*this, logFile);
    }
    if (logFile)
        std::fclose(logFile);
    return result;
}
