// Standard MIDI File writer: CSongMIDI::Write and its track and event writers.
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "platform/base/Files.h"
#include "platform/base/MessageBox.h"
#include "platform/base/MidiBytes.h"
#include "suite/CSongMIDI.h"
#include "suite/MidiFile.h"
#include "suite/MidiFileLog.h"

namespace {

// Below 128, so the length of a packet fits in a single variable-length byte.
constexpr int kSysExPacket = 124;                 // extended bytes per SysEx packet
constexpr long long kMaxDelta = (1LL << 28) - 1;  // the largest 4-byte variable-length number
constexpr int kRuleWidth = 79;
// 60000000 / 4 is 15000000 and fits below 2^24 (16777216); a tempo of 3 would give 20000000 and
// lose its top bits.
constexpr int kMinTempo = 4;                      // 60000000 / tempo must fit 3 bytes
constexpr int kMaxResolution = 0x7FFF;            // the top bit of the division means time code
constexpr size_t kStreamBuffer = size_t{1} << 16;

const char kTracksNotWritten[] = "Error while writing tracks to file.\nData not saved correctly!";

// Takes no stream lock, so no other thread may use the stream during a write.
inline void Put(FILE* file, unsigned char b)
{
    putc_unlocked(b, file);
}

// Writes a variable-length number (at most 2^28 - 1); the number of bytes written.
int PutNumber(FILE* file, uint32_t value)
{
    // The 7-bit groups are collected lowest first and written in reverse. All but the lowest carry
    // the 0x80 continuation bit: 200 becomes 48 then 81 here and reaches the file as 81 48.
    unsigned char bytes[4];
    int n = 0;
    bytes[n++] = value & 0x7F;
    while ((value >>= 7) != 0 && n < 4)
        bytes[n++] = static_cast<unsigned char>(0x80 | (value & 0x7F));
    for (int i = n - 1; i >= 0; --i)
        Put(file, bytes[i]);
    return n;
}

void PutBytes(FILE* file, const unsigned char* bytes, int count)
{
    if (count > 0)
        std::fwrite(bytes, 1, static_cast<size_t>(count), file);
}

// For a meta event, m_Data2 holds the type byte; the payload is in the extended data.
bool HasMeta(const CTrackMIDI& track, unsigned char type)
{
    for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = track.m_EventList.GetNext(pos);
        if (e.m_Status == 0xFF && e.m_Data2 == type)
            return true;
    }
    return false;
}

// When the allocation fails the event comes back without its payload, which is why Write compares
// m_SizeDataExtended with the expected size before using it.
CEventMIDI MetaEvent(unsigned char type, const unsigned char* payload, int size)
{
    CEventMIDI e;
    e.m_Status = 0xFF;
    e.m_Data2 = type;
    if (e.DataAllocate(size) == MIDI_DATA_OK)
        for (int i = 0; i < size; ++i)
            e.m_DataExtended[i] = payload[i];
    return e;
}

// The exponent of a power of two (rounded down for other positive numbers).
int Log2(int value)
{
    int exponent = 0;
    while (value > 1) {
        value >>= 1;
        ++exponent;
    }
    return exponent;
}

// Copies the whole file at path to the stream; a missing file copies nothing.
bool CopyExisting(const char* path, FILE* to)
{
    // Only ENOENT counts as success, so appending to a file that does not exist yet starts a new
    // one, while an unreadable file stops the write instead of being replaced.
    FILE* from = std::fopen(path, "rb");
    if (!from)
        return errno == ENOENT;
    unsigned char buffer[1 << 15];
    bool ok = true;
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, from)) > 0)
        if (std::fwrite(buffer, 1, got, to) != got) {
            ok = false;
            break;
        }
    // fread returns 0 both at the end and on a read error; ferror tells them apart, so a partial
    // copy is not taken for the whole file.
    ok = ok && !std::ferror(from);
    std::fclose(from);
    return ok;
}

} // namespace

int CSongMIDI::WriteChannelEvent(FILE* file, const CDataMIDI* data, int channel, int* dataBytes, int* statusBytes)
{
    // A status that is no channel message (the writer passes none) keeps two data bytes.
    const int n = data->m_Status >= 0x80 && data->m_Status < 0xF0 ? MidiDataBytes(data->m_Status) : 2;
    // The message type comes from the high nibble of the status, the channel from the caller, so
    // the stored event is not changed when its track imposes another channel.
    Put(file, static_cast<unsigned char>((data->m_Status & 0xF0) | (channel & 0x0F)));
    Put(file, data->m_Data1);
    if (n == 2)
        Put(file, data->m_Data2);
    if (statusBytes)
        *statusBytes = 1;
    if (dataBytes)
        *dataBytes = n;
    return 0;
}

// Splits the data into an F0 packet and F7 continuations, and counts the bytes by kind for the
// track length. 300 bytes become packets of 124, 124 and 52: 3 status bytes, 2 zero deltas between
// packets and 303 data bytes, of which 3 are lengths.
int CSongMIDI::WriteSysExEvent(FILE* file, const CDataMIDI* data, int* dataBytes, int* statusBytes, int* deltaBytes)
{
    const unsigned char* bytes = data->m_DataExtended;
    const int size = bytes ? data->m_SizeDataExtended : 0;
    int status = 0;
    int count = 0;
    int deltas = 0;
    int done = 0;
    // The body runs once even for size 0, so an empty SysEx still writes F0 00 after the delta
    // that WriteTrack has already put out.
    do {
        const int packet = size - done < kSysExPacket ? size - done : kSysExPacket;
        // Each packet is an event of its own in the file and needs a delta; 0 keeps the
        // continuation at the same time as the first packet. The delta of the first comes from
        // WriteTrack.
        if (done > 0) {
            Put(file, 0x00);
            ++deltas;
        }
        Put(file, done == 0 ? 0xF0 : 0xF7);
        ++status;
        count += PutNumber(file, static_cast<uint32_t>(packet));
        PutBytes(file, bytes + done, packet);
        count += packet;
        done += packet;
    } while (done < size);
    if (dataBytes)
        *dataBytes = count;
    if (statusBytes)
        *statusBytes = status;
    if (deltaBytes)
        *deltaBytes = deltas;
    return 0;
}

int CSongMIDI::WriteMetaEvent(FILE* file, const CDataMIDI* data, int* dataBytes, int* statusBytes)
{
    const int size = data->m_DataExtended ? data->m_SizeDataExtended : 0;
    Put(file, 0xFF);
    Put(file, data->m_Data2);
    // The type and length bytes count as data: a tempo event with 3 payload bytes reports 5 data
    // bytes and 1 status byte.
    int count = 1 + PutNumber(file, static_cast<uint32_t>(size));
    PutBytes(file, data->m_DataExtended, size);
    count += size;
    if (dataBytes)
        *dataBytes = count;
    if (statusBytes)
        *statusBytes = 1;
    return 0;
}

// Writes one MTrk chunk at the current end of the stream: index -1 is the master track, -2 the
// suite track, 0 and up a channel track. The length is unknown until the events are out, so a zero
// placeholder is written first and patched at the end.
int CSongMIDI::WriteTrack(FILE* file, int index, FILE* log)
{
    if (index >= SONG_TRACKS || index < -2 || !file)
        return SMF_TRACK_WRITE_NO_TRACK;
    CTrackMIDI& track = index == -1 ? m_MasterTrack : index == -2 ? m_SuiteTrack : m_Tracks[index];
    // A channel track writes its channel into every channel message; a summary code (no, several
    // or unknown channels) is no channel, so the events keep their own.
    const bool ownChannel = index < 0 || track.m_Channel > 15;
    if (log) {
        std::fputs("\n\n", log);
        MidiFileLogRule(log, '*', kRuleWidth);
        if (index == -2)
            std::fputs("Write MIRUVO Track\n", log);
        else if (index == -1)
            std::fputs("Write Master Track\n", log);
        else
            std::fprintf(log, "Write Track %d (MIDI Channel %d)\n", index + 1, track.m_Channel + 1);
    }
    std::fwrite("MTrk\0\0\0\0", 1, 8, file);
    // Taken from the stream position rather than assumed, because in append mode the chunk follows
    // the copied content.
    const long lengthAt = std::ftell(file) - 4;
    if (log) {
        std::fprintf(log, "Address of track length:  %lX\n", static_cast<unsigned long>(lengthAt));
        MidiFileLogHeader(log);
    }

    int error = SMF_TRACK_WRITE_OK;
    // Kept in 64 bits so that an event earlier than its predecessor gives a negative delta, caught
    // below, instead of wrapping to a huge one.
    long long previous = 0;
    long long total = 0;
    MIDI_FILE_LOG_COUNTS counts = {};
    for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = track.m_EventList.GetNext(pos);
        const unsigned char status = e.m_Status;
        if (status == 0xF8 || status == 0xFE)
            continue;  // no bytes; the next delta counts from the last written event
        ++counts.Loop;
        const long long delta = static_cast<long long>(e.m_Ticks) - previous;
        // This check and the status check run before the event's first byte is written, so a
        // rejected event leaves no fragment behind.
        if (delta < 0 || delta > kMaxDelta) {
            error = SMF_TRACK_WRITE_BAD_DELTA;
            break;
        }
        const bool channelMessage = status >= 0x80 && status < 0xF0;
        // Besides channel messages only SysEx (F0) and meta events (FF) pass. F2, for instance, is
        // a MIDI status but has no event form of its own in a track, and ends the track here.
        if (!channelMessage && status != 0xF0 && status != 0xFF) {
            CString text;
            text.Format("Status byte %d write in MIDI file.\nBut this status byte is not supported!", status);
            if (log)
                std::fprintf(log, "%s\n", text.GetString());
            AfxMessageBox(text);
            error = SMF_TRACK_WRITE_BAD_STATUS;
            break;
        }
        counts.DeltaBytes = PutNumber(file, static_cast<uint32_t>(delta));
        // Stays 0 unless a SysEx is split; the deltas between its packets must also enter the
        // total, or the chunk length would come out short.
        int extraDelta = 0;
        if (channelMessage)
            WriteChannelEvent(file, &e, ownChannel ? status & 0x0F : track.m_Channel, &counts.DataBytes,
                              &counts.StatusBytes);
        else if (status == 0xF0)
            WriteSysExEvent(file, &e, &counts.DataBytes, &counts.StatusBytes, &extraDelta);
        else
            WriteMetaEvent(file, &e, &counts.DataBytes, &counts.StatusBytes);
        counts.DeltaBytes += extraDelta;
        total += counts.DeltaBytes + counts.StatusBytes + counts.DataBytes;
        if (log) {
            ++counts.Stored;
            counts.TotalBytes = static_cast<int>(total);
            MidiFileLogEvent(log, counts, e.m_Ticks, e, false);
        }
        // Set only after an event has been written, since file deltas are relative to the previous
        // event in the file.
        previous = e.m_Ticks;
    }
    if (log)
        std::fputs("Write Meta Event \"End of Track\"\n", log);
    if (error == SMF_TRACK_WRITE_OK) {
        // Delta 0 followed by the End of Track meta event, which closes every MTrk chunk; its 4
        // bytes belong to the chunk length.
        std::fwrite("\x00\xFF\x2F\x00", 1, 4, file);
        total += 4;
    }
    // MIDI files store numbers high byte first: a total of 300 is written as 00 00 01 2C.
    const uint32_t length = static_cast<uint32_t>(total);
    const unsigned char lengthBytes[4] = {static_cast<unsigned char>(length >> 24),
                                          static_cast<unsigned char>(length >> 16),
                                          static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)};
    if (lengthAt >= 0 && std::fseek(file, lengthAt, SEEK_SET) == 0) {
        std::fwrite(lengthBytes, 1, 4, file);
        // Back to the end, because the next chunk is written at the current position and would
        // otherwise overwrite this track's events.
        std::fseek(file, 0, SEEK_END);
    }
    if (log) {
        std::fprintf(log, "Nr of bytes in this track: %lld\n", total);
        std::fprintf(log, "Track written with error status = %d\n", error);
        MidiFileLogRule(log, '*', kRuleWidth);
    }
    return error;
}

// Saves the song in stages: open the temporary file, check the parameters, complete the master
// track, write header and tracks, then commit. Each failure after the open leaves the old file in
// place, and each one after the master track was touched also restores that track.
int CSongMIDI::Write(CString* path, int mode, bool log)
{
    const CString base = path ? *path : CString();
    FILE* logFile = nullptr;
    if (log) {
        CString logName;
        logName.Format("%s.Write.log", base.GetString());
        // A log that cannot be opened leaves logFile null; the song is then written without one.
        logFile = std::fopen(logName, "w");
    }
    // Every return from here on goes through finish, so the log is closed on each path.
    auto finish = [&logFile](int result) {
        if (logFile)
            std::fclose(logFile);
        return result;
    };
    const bool append = mode == SMF_WRITE_APPEND;
    const bool allTracks = mode == SMF_WRITE_ALL_TRACKS;
    CString fileName;
    fileName.Format("%s.%s", base.GetString(), append ? "mvs" : "mid");

    // The new file is complete in a temporary file before it replaces the old one; appending
    // copies the old content first.
    AtomicFile out;
    // setvbuf has to come before any other operation on the stream, hence directly after the open
    // and ahead of CopyExisting.
    if (out.Open(fileName))
        std::setvbuf(out.Stream(), nullptr, _IOFBF, kStreamBuffer);
    if (!out.IsOpen() || (append && !CopyExisting(fileName, out.Stream()))) {
        out.Abandon();
        CString text;
        text.Format("Cannot open selected file\n\"%s\"!", fileName.GetString());
        AfxMessageBox(text);
        if (!allTracks)
            AfxMessageBox(kTracksNotWritten);
        return finish(SMF_WRITE_FAILED);
    }

    // Determined before anything is inserted. Tempo and time signature parameters are checked only
    // if they will be used, so a song with its own tempo event can be saved whatever m_Tempo
    // holds.
    const bool addTempo = !HasMeta(m_MasterTrack, 0x51);
    const bool addTimeSignature = !HasMeta(m_MasterTrack, 0x58);
    CString bad;
    if (m_Para.m_Resolution < 1 || m_Para.m_Resolution > kMaxResolution)
        bad.Format("Resolution of %d ticks per quarter note cannot be written to a MIDI file!", m_Para.m_Resolution);
    else if (addTempo && m_Para.m_Tempo < kMinTempo)
        bad.Format("Tempo of %d BPM cannot be written to a MIDI file!", m_Para.m_Tempo);
    else if (addTimeSignature && (m_Para.m_Numerator < 1 || m_Para.m_Numerator > 255 || m_Para.m_Denominator < 1))
        bad.Format("Time signature %d/%d cannot be written to a MIDI file!", m_Para.m_Numerator,
                   m_Para.m_Denominator);
    if (!bad.IsEmpty()) {
        out.Abandon();
        AfxMessageBox(bad + "\nData not saved!");
        return finish(SMF_WRITE_BAD_PARAMETERS);
    }

    // The master track gets the Tempo and Time Signature it lacks (Time Signature first); a
    // failed write takes them out again.
    int added = 0;
    // Relies on the added events being the first ones in the list, so it must run before anything
    // else is put in front. The cached position is cleared because it could refer to a removed
    // node.
    auto undo = [this, &added]() {
        for (; added > 0; --added)
            m_MasterTrack.m_EventList.RemoveAt(m_MasterTrack.m_EventList.GetHeadPosition());
        m_MasterTrack.m_CachedPos = nullptr;
    };
    bool completed = true;
    if (addTempo) {
        // The file stores microseconds per quarter note: 120 BPM gives 500000, written as 07 A1
        // 20.
        const int microseconds = 60000000 / m_Para.m_Tempo;
        const unsigned char payload[3] = {static_cast<unsigned char>(microseconds >> 16),
                                          static_cast<unsigned char>(microseconds >> 8),
                                          static_cast<unsigned char>(microseconds)};
        CEventMIDI tempo = MetaEvent(0x51, payload, 3);
        completed = tempo.m_SizeDataExtended == 3 && m_MasterTrack.PrependEvent(&tempo) == 0;
        added += completed;
    }
    if (addTimeSignature && completed) {
        // MIDI clocks per metronome click: one click per quarter note (24 clocks).
        const int denominator = m_Para.m_Denominator;
        // The denominator is stored as a power of two, so 6/8 gives 6, 3, 24, 8; the last byte is
        // the number of 32nd notes per quarter note.
        const unsigned char payload[4] = {static_cast<unsigned char>(m_Para.m_Numerator),
                                          static_cast<unsigned char>(Log2(denominator)),
                                          static_cast<unsigned char>(denominator == 3 ? 32 : 24), 8};
        CEventMIDI signature = MetaEvent(0x58, payload, 4);
        completed = signature.m_SizeDataExtended == 4 && m_MasterTrack.PrependEvent(&signature) == 0;
        added += completed;
    }
    if (!completed) {
        undo();
        out.Abandon();
        AfxMessageBox(kTracksNotWritten);
        return finish(SMF_WRITE_FAILED);
    }

    FILE* file = out.Stream();
    // The header precedes the tracks, so they are counted in advance, by the same emptiness tests
    // as the write loop below. The master track counts even when empty; modes other than all
    // tracks write just that one.
    int count = 1;
    if (allTracks) {
        for (const CTrackMIDI& track : m_Tracks)
            if (!track.m_EventList.IsEmpty())
                ++count;
        if (!m_SuiteTrack.m_EventList.IsEmpty())
            ++count;
    }
    const int format = allTracks ? 1 : append ? 0 : mode == 2 ? 2 : 0;
    // The chunk length 6 covers the three 16-bit fields format, track count and resolution. A
    // resolution of 480 is stored as 01 E0.
    const unsigned char header[14] = {'M', 'T', 'h', 'd', 0, 0, 0, 6,
                                      0, static_cast<unsigned char>(format),
                                      static_cast<unsigned char>(count >> 8), static_cast<unsigned char>(count),
                                      static_cast<unsigned char>(m_Para.m_Resolution >> 8),
                                      static_cast<unsigned char>(m_Para.m_Resolution)};
    std::fwrite(header, 1, sizeof header, file);

    int result = WriteTrack(file, -1, logFile);
    int written = result == 0 ? 1 : 0;
    if (allTracks) {
        // Stops at the first failing track. Its index is added to the result code, so the caller
        // can tell which one failed; master and suite track failures return WriteTrack's own code.
        for (int i = 0; i < SONG_TRACKS && result == 0; ++i) {
            if (m_Tracks[i].m_EventList.IsEmpty())
                continue;
            if (WriteTrack(file, i, logFile) != 0)
                result = SMF_WRITE_CHANNEL_TRACK + i;
            else
                ++written;
        }
        if (result == 0 && !m_SuiteTrack.m_EventList.IsEmpty()) {
            result = WriteTrack(file, -2, logFile);
            if (result == 0)
                ++written;
        }
    }
    // A header that announces another number of tracks than follow would make the file
    // inconsistent, so it is dropped before it can replace the old one.
    if (written != count) {
        undo();
        out.Abandon();
        AfxMessageBox(kTracksNotWritten);
        return finish(result != 0 ? result : SMF_WRITE_FAILED);
    }
    if (!out.Commit()) {
        undo();
        AfxMessageBox(kTracksNotWritten);
        return finish(SMF_WRITE_FAILED);
    }
    // After success the added tempo and time signature stay in the master track, so the next Write
    // finds them and adds no second pair.
    return finish(SMF_WRITE_OK);
}
