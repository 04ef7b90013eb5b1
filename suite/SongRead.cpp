// Standard MIDI File reader: CSongMIDI::Read and CSongMIDI::ReadTrack.
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <sys/stat.h>

#include "platform/base/BlockMemory.h"
#include "platform/base/Files.h"
#include "platform/base/MessageBox.h"
#include "platform/base/MidiBytes.h"
#include "suite/CSongMIDI.h"
#include "suite/Callbacks.h"
#include "suite/MidiFile.h"
#include "suite/MidiFileLog.h"
#include "suite/PathHelpers.h"

namespace {

constexpr int kNumberMaxBytes = 4;
constexpr size_t kReadStep = 16384;
constexpr uint32_t kHeaderBytes = 14;  // "MThd", its length, format, tracks and division
constexpr size_t kBytesPerEvent = 4;  // of a short event with a 1-byte delta and its status
// Bytes of a file: a large body is read into huge pages where the system gives them.
using FileBytes = std::vector<unsigned char, BlockAllocator<unsigned char>>;
constexpr int kMaster = -1;  // routing targets beside the channel tracks 0-31
constexpr int kSuite = -2;
constexpr int kSlots = SONG_TRACKS + 2;  // per-track bookkeeping: channel tracks, master, suite
constexpr int kMaxTimeSignatureExponent = 7;  // 1/128
constexpr int kRuleWidth = 59;

const char kNoMemory[] = "MIDI data got lost due to memory problems!";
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

// Appends up to length bytes of the stream to bytes; fewer when the stream ends first. Memory
// follows what the stream holds, not what the length claims.
void ReadStream(FILE* file, size_t length, FileBytes& bytes)
{
    struct stat st;
    const long at = std::ftell(file);
    if (at >= 0 && ::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > at)
        bytes.reserve(bytes.size() + std::min<size_t>(length, static_cast<size_t>(st.st_size - at)));
    unsigned char step[kReadStep];
    size_t left = length;
    while (left > 0) {
        const size_t want = std::min(left, sizeof step);
        const size_t got = std::fread(step, 1, want, file);
        bytes.insert(bytes.end(), step, step + got);
        left -= got;
        if (got < want)
            break;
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

// The box of a failed allocation; it may fail itself when memory is short.
void ReportNoMemory()
{
    try {
        AfxMessageBox(kNoMemory);
    } catch (const std::bad_alloc&) {
    }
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
    // body holds available bytes of the chunk's length (fewer when the source ends first).
    // The tracks' new nodes come from arena when it is given.
    ChunkReader(CSongMIDI& song, const unsigned char* body, size_t available, uint32_t length, int index,
                bool allToMaster, bool byChannel, int progressFactor, FILE* log, BlockArena* arena)
        : m_Song(song), m_Body(body), m_Size(std::min<size_t>(available, length)), m_Length(length), m_Index(index),
          m_AllToMaster(allToMaster), m_ByChannel(byChannel), m_Log(log), m_Arena(arena)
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
    int Store(int target, CEventMIDI& event);  // may throw std::bad_alloc
    void MergeRuns();
    void Progress();

    int ChannelEvent(unsigned char status, int ticks);
    int SysExPacket(unsigned char status, int ticks);
    int MetaEvent(int ticks);

    CSongMIDI& m_Song;
    const unsigned char* m_Body;
    size_t m_Size;      // bytes of the chunk body that the source holds
    size_t m_Length;    // bytes the chunk header announces
    size_t m_Pos = 0;
    int m_Index;
    bool m_AllToMaster;
    bool m_ByChannel;
    FILE* m_Log;
    BlockArena* m_Arena;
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
        list.FillFrom(m_Arena);
    }
    if (event.m_Ticks < m_RunTailTicks[slot])
        m_Unsorted[slot] = true;
    // A SysEx message is stored when its last packet is read, at the time of its first: it goes
    // back behind the chunk's events that are not later, so that the chunk's run stays in order.
    POSITION after = list.GetTailPosition();
    while (after && after != m_RunTail[slot] && list.GetAt(after).m_Ticks > event.m_Ticks)
        list.GetPrev(after);
    const bool atTail = after == list.GetTailPosition();
    if (atTail && !event.m_DataExtended) {
        list.AddTail(event);
    } else {
        POSITION at = atTail ? list.AddTail(CEventMIDI())
                             : after ? list.InsertAfter(after, CEventMIDI()) : list.AddHead(CEventMIDI());
        list.GetAt(at) = std::move(event);  // the buffer moves into the list
    }
    track.m_CachedPos = nullptr;
    return 0;
}

int ChunkReader::Route(int target, CEventMIDI& event, int noMemory)
{
    if (target >= SONG_TRACKS)
        return SMF_TRACK_TOO_MANY;
    try {
        if (target == m_Index && event.m_Status == 0xFF && event.m_Data2 == 0x03)
            m_Song.m_Tracks[target].m_Name.Append(reinterpret_cast<const char*>(event.m_DataExtended),
                                                  event.m_SizeDataExtended);
        return Store(target, event);
    } catch (const std::bad_alloc&) {
        ReportNoMemory();
        return noMemory;
    }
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
    const uint32_t n = static_cast<uint32_t>(MidiDataBytes(status));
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

namespace {

// Where the header and the chunks come from: bytes in memory, or a file read a chunk at a time.
class ChunkSource {
public:
    virtual ~ChunkSource() = default;
    // Whether the source has no byte left.
    virtual bool AtEnd() = 0;
    // Back to the first byte, for another pass; false when the source cannot go back.
    virtual bool Rewind() = 0;
    // The bytes from the first to the end.
    virtual size_t Size() const = 0;
    // The 8 bytes of a chunk header; false when the source ends first.
    virtual bool Head(unsigned char* head) = 0;
    // Passes over a chunk body; false when the source ends first.
    virtual bool Skip(uint32_t length) = 0;
    // Up to length bytes (*available of them, fewer when the source ends first), valid until the
    // next call.
    virtual const unsigned char* Body(uint32_t length, size_t* available) = 0;
};

class MemorySource : public ChunkSource {
public:
    MemorySource(const unsigned char* bytes, size_t size) : m_Bytes(bytes), m_Size(bytes ? size : 0) {}
    bool AtEnd() override { return m_Pos >= m_Size; }
    bool Rewind() override
    {
        m_Pos = 0;
        return true;
    }
    size_t Size() const override { return m_Size; }
    bool Head(unsigned char* head) override
    {
        if (m_Size - m_Pos < 8) {
            m_Pos = m_Size;
            return false;
        }
        std::memcpy(head, m_Bytes + m_Pos, 8);
        m_Pos += 8;
        return true;
    }
    bool Skip(uint32_t length) override
    {
        const bool whole = m_Size - m_Pos >= length;
        m_Pos = whole ? m_Pos + length : m_Size;
        return whole;
    }
    const unsigned char* Body(uint32_t length, size_t* available) override
    {
        const unsigned char* body = m_Bytes + m_Pos;
        *available = std::min<size_t>(length, m_Size - m_Pos);
        m_Pos += *available;
        return body;
    }

private:
    const unsigned char* m_Bytes;
    size_t m_Size;
    size_t m_Pos = 0;
};

// A file from its position on; only one body at a time is in memory (the last one read).
class StreamSource : public ChunkSource {
public:
    explicit StreamSource(FILE* file) : m_File(file), m_Start(std::ftell(file)) {}
    bool AtEnd() override
    {
        const int c = std::getc(m_File);
        return c == EOF || std::ungetc(c, m_File) == EOF;
    }
    bool Rewind() override { return m_Start >= 0 && std::fseek(m_File, m_Start, SEEK_SET) == 0; }
    size_t Size() const override
    {
        struct stat st;
        return m_Start >= 0 && ::fstat(::fileno(m_File), &st) == 0 && st.st_size > m_Start
                   ? static_cast<size_t>(st.st_size - m_Start)
                   : 0;
    }
    bool Head(unsigned char* head) override { return std::fread(head, 1, 8, m_File) == 8; }
    bool Skip(uint32_t length) override { return SkipBody(m_File, length); }
    const unsigned char* Body(uint32_t length, size_t* available) override
    {
        m_Body.clear();  // its memory serves the next body
        ReadStream(m_File, length, m_Body);
        *available = m_Body.size();
        return m_Body.data();
    }

private:
    FILE* m_File;
    long m_Start;
    FileBytes m_Body;
};

// One chunk: its header (a chunk other than "MTrk" is skipped with a message), then its events into
// the song's tracks; the log gets the chunk's header, its events and its result.
int ReadChunk(CSongMIDI& song, ChunkSource& source, int index, bool allToMaster, bool byChannel, int progressFactor,
              FILE* log, BlockArena* arena)
{
    if (log)
        std::fprintf(log, "Read Track %d of MIDI File\n", index + 1);
    unsigned char head[8];
    if (!source.Head(head)) {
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
        if (!source.Skip(length)) {
            ReportTrackError(log, SMF_TRACK_END_OF_FILE, index);
            return SMF_TRACK_END_OF_FILE;
        }
        return SMF_TRACK_OK;
    }
    // A chunk beyond the 32 channel tracks is read as long as its events go elsewhere (by channel,
    // into the master or the suite track); the first one that needs a track of its own fails.
    int error = SMF_TRACK_OK;
    try {
        size_t available = 0;
        const unsigned char* body = source.Body(length, &available);
        error = ChunkReader(song, body, available, length, index, allToMaster, byChannel, progressFactor, log, arena)
                    .Run();
    } catch (const std::bad_alloc&) {
        ReportNoMemory();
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

} // namespace

int CSongMIDI::ReadTrack(FILE* file, int index, bool allToMaster, bool byChannel, int progressFactor, FILE* log)
{
    if (!file) {
        ReportTrackError(log, SMF_TRACK_END_OF_FILE, index);
        return SMF_TRACK_END_OF_FILE;
    }
    try {
        StreamSource source(file);
        return ReadChunk(*this, source, index, allToMaster, byChannel, progressFactor, log, nullptr);
    } catch (const std::bad_alloc&) {
        ReportNoMemory();
        return SMF_TRACK_NO_MEMORY_SYSEX;
    }
}

namespace {

struct ReadPassResult {
    int Result;
    bool Repair;  // mixed channels found and the repair accepted: read again by channel
};

// One pass over the source from its first byte: checks the header ("MThd", length 6, format 0 to 2, a
// division in ticks per quarter note), reads the announced chunks into the tracks, then gives each
// track its channel; a track whose events use several channels is read again by channel when the
// user (or the mode) agrees. fileName, when given, names the file in the log.
ReadPassResult ReadPass(CSongMIDI& song, ChunkSource& source, int mode, bool& byChannel, int progressFactor, FILE* log,
                        const char* fileName)
{
    const bool allToMaster = mode == SMF_READ_ALL_TO_MASTER;
    song.DeleteAllTracks(false);
    if (log && fileName)
        std::fprintf(log, "Reading file \"%s\"\n", fileName);
    // The tracks' nodes, for as many events as the source holds short ones, share one arena.
    BlockArenaHold arena(std::min(source.Size() / kBytesPerEvent, SIZE_MAX / CList<CEventMIDI>::kNodeBytes) *
                         CList<CEventMIDI>::kNodeBytes);

    size_t size = 0;
    const unsigned char* bytes = nullptr;
    if (source.Rewind())  // else: no bytes, the header check says so
        bytes = source.Body(kHeaderBytes, &size);
    static const unsigned char expected[8] = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    for (size_t i = 0; i < 8; ++i) {
        if (i >= size) {
            Report(log, "Format of file not supported!\n(File ends at byte %d of the header)", static_cast<int>(i + 1));
            return {SMF_READ_BAD_HEADER, false};
        }
        if (bytes[i] != expected[i]) {
            Report(log, "Format of file not supported!\n(Byte %d in header is %d, but %d expected)",
                   static_cast<int>(i + 1), bytes[i], expected[i]);
            return {SMF_READ_BAD_HEADER, false};
        }
    }
    size_t pos = 8;
    auto readWord = [&]() -> int {
        if (size - pos < 2) {
            pos = size;
            return -1;
        }
        const int word = bytes[pos] << 8 | bytes[pos + 1];
        pos += 2;
        return word;
    };
    const int format = readWord();
    if (format < 0) {
        Report(log, "File ends before the type of the midi file.\nFile format of midi file not supported!");
        return {SMF_READ_BAD_FORMAT, false};
    }
    if (format > 2) {
        Report(log, "Type %d of midi file not supported!", format);
        return {SMF_READ_BAD_FORMAT, false};
    }
    if (log)
        std::fprintf(log, "Format of file: %d\n", format);
    const int count = readWord();
    if (count < 0) {
        Report(log, "File ends before the number of tracks.\nFile format of midi file not supported!");
        return {SMF_READ_BAD_FORMAT, false};
    }
    if (log)
        std::fprintf(log, "Nr of tracks in file: %d\n", count);
    const int division = readWord();
    if (division < 0) {
        Report(log, "File ends before the resolution of the MIDI file.\nCannot read the file!");
        return {SMF_READ_BAD_DIVISION, false};
    }
    if (division == 0) {
        Report(log, "Resolution of 0 ticks per quarter note in MIDI file not supported!\nCannot read the file!");
        return {SMF_READ_BAD_DIVISION, false};
    }
    if (division & 0x8000) {
        Report(log, "MIDI file with time code based timing (division 0x%04X) not supported!\nCannot read the file!",
               division);
        return {SMF_READ_BAD_DIVISION, false};
    }

    if (!allToMaster && (format == 0 || count == 1))
        byChannel = true;
    song.m_Para.m_Resolution = division;

    const int trackRange = count > 1 && progressFactor > 0 ? std::min<long long>(INT_MAX, 1LL * count * progressFactor) : 0;
    if (trackRange > 0)
        ProgressBarUpdate(0, trackRange);
    int code = SMF_READ_OK;
    for (int i = 0; i < count && !source.AtEnd(); ++i) {  // fewer chunks than announced: what is there counts
        if (log)
            std::fprintf(log, "Reading track %d\n", i + 1);
        int error =
            ReadChunk(song, source, i, allToMaster, byChannel, count > 1 ? 0 : progressFactor, log, arena.Get());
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
    if (code != SMF_READ_OK || allToMaster)
        return {code, false};

    // Channel check: a track whose channel events use several channels is read again by channel.
    bool mixed = false;
    bool repair = false;
    for (CTrackMIDI& track : song.m_Tracks) {
        unsigned channels = 0;
        for (POSITION p = track.m_EventList.GetHeadPosition(); p;) {
            const CEventMIDI& e = track.m_EventList.GetNext(p);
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

// The song's time signature and tempo from the first such meta events of the master track; a song
// without them is 4/4 at 120 BPM.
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

// A song from the source's passes; fileName, when given, names the file in the log.
int ReadSource(CSongMIDI& song, ChunkSource& source, int mode, int progressFactor, FILE* log, const char* fileName)
{
    int result = SMF_READ_TRACK_FAILED;
    try {
        bool byChannel = false;
        ReadPassResult pass;
        do
            pass = ReadPass(song, source, mode, byChannel, progressFactor, log, fileName);
        while (pass.Result == SMF_READ_OK && pass.Repair);
        result = pass.Result;
        if (result == SMF_READ_OK) {
            song.m_MasterTrack.m_Channel = TRACK_CHANNEL_NO_DATA;
            song.m_SuiteTrack.m_Channel = TRACK_CHANNEL_NO_DATA;
            result = ReadMeter(song, log);
        }
    } catch (const std::bad_alloc&) {
        ReportNoMemory();
        result = SMF_READ_TRACK_FAILED;
    }
    ProgressBarUpdate(-1, 1);
    return result;
}

// An opened file from offset on (from its start when offset < 1), read a chunk at a time.
int ReadFile(CSongMIDI& song, FILE* file, long offset, int mode, int progressFactor, FILE* log, const char* fileName)
{
    if (offset < 1 || std::fseek(file, offset, SEEK_SET) == 0) {
        StreamSource source(file);
        return ReadSource(song, source, mode, progressFactor, log, fileName);
    }
    MemorySource none(nullptr, 0);  // the header check says so
    return ReadSource(song, none, mode, progressFactor, log, fileName);
}

} // namespace

int CSongMIDI::ReadMemory(const unsigned char* bytes, size_t size, int mode, int progressFactor, FILE* log)
{
    MemorySource source(bytes, size);
    return ReadSource(*this, source, mode, progressFactor, log, nullptr);
}

int CSongMIDI::Read(CString* path, int mode, long offset, bool log, int progressFactor, CMiruvoApp* /*app*/)
{
    FILE* logFile = nullptr;
    int result = SMF_READ_TRACK_FAILED;
    try {
        CString base = path ? *path : CString();
        if (log) {
            CString logName;
            logName.Format("%s.Read.log", base.GetString());
            logFile = std::fopen(logName, "w");  // without it the file is read without log
        }
        CString fileName;
        fileName.Format("%s.%s", base.GetString(), offset < 1 ? "mid" : "mvs");

        DeleteAllTracks(false);
        FILE* file = FOpenForReading(fileName);
        if (!file) {
            Report(logFile, "Cannot open selected file\n\"%s\"!", fileName.GetString());
            ProgressBarUpdate(-1, 1);
            result = SMF_READ_NOT_OPENED;
        } else {
            m_FileName = RemovePath(&base);
            try {
                result = ReadFile(*this, file, offset, mode, progressFactor, logFile, fileName);
            } catch (...) {
                std::fclose(file);
                throw;
            }
            std::fclose(file);
        }
    } catch (const std::bad_alloc&) {
        ReportNoMemory();
        ProgressBarUpdate(-1, 1);
        result = SMF_READ_TRACK_FAILED;
    }
    if (logFile)
        std::fclose(logFile);
    return result;
}
