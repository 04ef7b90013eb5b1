// CEditorSong: loading and saving, Standard MIDI Files and the suite song file.
#include "app/songs/CEditorSong.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "app/songs/CEditorPlayer.h"
#include "app/songs/CSongApplication.h"
#include "app/songs/SongsInternal.h"
#include "platform/base/Files.h"
#include "platform/base/MessageBox.h"
#include "suite/MidiFile.h"

namespace {

constexpr int kMaxResolution = 0x7FFF;  // the top bit of the division means time code
constexpr int kMinTempo = 4;            // 60000000 / tempo fits three bytes

const char kTracksNotWritten[] = "Error while writing tracks to file.\nData not saved correctly!";

CEventMIDI MetaEvent(unsigned char type, const unsigned char* payload, int size)
{
    CEventMIDI e;
    e.m_Status = 0xFF;
    e.m_Data2 = type;
    if (e.DataAllocate(size) == MIDI_DATA_OK)
        std::memcpy(e.m_DataExtended, payload, static_cast<size_t>(size));
    return e;
}

bool HasMeta(const CTrackMIDI& track, unsigned char type)
{
    for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = track.m_EventList.GetNext(pos);
        if (e.m_Status == 0xFF && e.m_Data2 == type)
            return true;
    }
    return false;
}

// Merges time-ordered tracks into one list: at equal ticks the earlier source first. Channel
// messages of a source whose channel byte is a channel take that channel (as the track's chunk
// would be written).
void MergeTracks(const std::vector<const CTrackMIDI*>& sources, bool ownChannels, CList<CEventMIDI>& merged)
{
    std::vector<POSITION> at;
    for (const CTrackMIDI* source : sources)
        at.push_back(source->m_EventList.GetHeadPosition());
    for (;;) {
        int pick = -1;
        for (size_t i = 0; i < sources.size(); ++i)
            if (at[i] && (pick < 0 || sources[i]->m_EventList.GetAt(at[i]).m_Ticks <
                                          sources[static_cast<size_t>(pick)]->m_EventList.GetAt(at[static_cast<size_t>(pick)]).m_Ticks))
                pick = static_cast<int>(i);
        if (pick < 0)
            break;
        const CTrackMIDI* source = sources[static_cast<size_t>(pick)];
        POSITION added = merged.AddTail(source->m_EventList.GetNext(at[static_cast<size_t>(pick)]));
        CEventMIDI& e = merged.GetAt(added);
        if (!ownChannels && e.m_Status >= 0x80 && e.m_Status < 0xF0 && source->m_Channel <= 15)
            e.SetChannel(source->m_Channel);
    }
}

// The track's name as it is now, once at its start: the name events read with the track (their
// texts make the name) or left from before a rename give way to it. An empty track stays empty.
void WriteTrackName(CTrackMIDI& track)
{
    CList<CEventMIDI>& list = track.m_EventList;
    const bool empty = list.IsEmpty();
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        const CEventMIDI& e = list.GetNext(pos);
        if (e.m_Status == 0xFF && e.m_Data2 == 0x03)
            list.RemoveAt(at);
    }
    track.m_CachedPos = nullptr;
    if (empty || track.m_Name.IsEmpty())
        return;
    CEventMIDI name = MetaEvent(0x03, reinterpret_cast<const unsigned char*>(track.m_Name.GetString()),
                                track.m_Name.GetLength());
    track.PrependEvent(&name);
}

int Log2(int value)
{
    int exponent = 0;
    while (value > 1) {
        value >>= 1;
        ++exponent;
    }
    return exponent;
}

} // namespace

// ---- Loading ----

int CEditorSong::LoadSong(const char* path, int readMode, bool log)
{
    const CString ext = SongPathExtension(path);
    const bool midi = ext == "mid";
    const bool suite = ext == "mvs";
    if (!midi && !suite) {
        SongBox(m_pApp, "File format not supported!\nCannot read data!", MB_OK | MB_ICONEXCLAMATION);
        return LOAD_UNSUPPORTED;
    }
    if (suite)
        readMode = 0;

    const int instrumentId = ChooseSongInstrument(m_pApp);
    if (instrumentId == INSTRUMENT_NONE)
        return LOAD_NO_INSTRUMENT;

    CString text;
    SongReport(m_pApp, "");
    SongReport(m_pApp, "");
    text.Format("Load \"%s\" started!", path);
    SongReport(m_pApp, text);
    if (m_pApp) {
        m_pApp->SetWaitCursor(true);
        m_pApp->ShowProgressDialog(true);
    }

    const CString base = SongPathWithoutExtension(path);
    int result = 0;
    if (midi) {
        if (readMode == 0) {
            result = LOAD_READ_MODE_ZERO;
        } else {
            // The file as it is named (its extension in any case); the reader takes its bytes.
            std::vector<unsigned char> bytes;
            auto song = std::make_unique<CSongMIDI>();
            if (!ReadWholeFile(path, &bytes)) {
                CString text;
                text.Format("Cannot open selected file\n\"%s\"!", path);
                SongBox(m_pApp, text, MB_OK | MB_ICONEXCLAMATION);
                result = SMF_READ_NOT_OPENED;
            } else {
                FILE* logFile = nullptr;
                if (log) {
                    CString logName;
                    logName.Format("%s.Read.log", base.GetString());
                    logFile = std::fopen(logName, "w");
                }
                result = song->ReadMemory(bytes.data(), bytes.size(), readMode, 1, logFile);
                if (logFile)
                    std::fclose(logFile);
            }
            if (result == 0)
                result = CopyFromSong(song.get());
        }
    } else if (const int own = ReadOwnSongPath(path); own != 0) {
        result = own == COPY_NO_MEMORY ? COPY_NO_MEMORY : LOAD_SUITE_SONG_FAILED;
    }

    if (m_pApp) {
        m_pApp->SetWaitCursor(false);
        m_pApp->ShowProgressDialog(false);
    }
    SongReport(m_pApp, result != 0 ? "Error while loading selected song" : "Selected song successfully loaded!");
    if (m_pApp)
        m_pApp->RememberFolder(path, suite ? FOLDER_KIND_SUITE_SONG : FOLDER_KIND_MIDI_FILE);

    if (result == 0) {
        SetFileNames(path);
        SongReport(m_pApp, "Check data loaded");
        m_Para.CheckPara();
        m_UsedTrackCount = CountUsedTracks();
        SongReport(m_pApp, "All checks successfully completed!");
    } else {
        SongReport(m_pApp, "Error while checking data!");
    }

    if (result == 0) {
        if (m_ProcessingTrack.HasProcessingData(0x5E, 0xD7)) {
            SongReport(m_pApp, "Song was processed with MIRUVO before");
            SongReport(m_pApp, "Re-construction of the last processing");
            // The file keeps no sub-track numbers: they are given again, in the same order.
            for (CEditorTrack& track : m_Tracks)
                track.DetermineSubTracks(nullptr, nullptr);
            result = ReconstructOriginal(&m_ProcessingTrack);
            m_ProcessingTrack.Clear();
            if (result == 0)
                BindTracksToSubstitutes(instrumentId);
        } else {
            SongReport(m_pApp, "Song was not processed with MIRUVO before");
            m_TargetInstrumentId = static_cast<std::int16_t>(instrumentId);
            result = FirstProcessing(0);
        }
    }
    if (result == 0)
        result = SetUpInstruments(this, true);

    if (result != 0) {
        DeleteAll();
        Init(m_pApp);
        // The workspace is emptied: no track keeps what was read before the failure.
        for (CEditorTrack& track : m_Tracks)
            track.AssignTrack(nullptr);
        m_ControlTrack.AssignTrack(nullptr);
        m_ProcessingTrack.AssignTrack(nullptr);
        for (int i = 0; i < SONG_TRACKS; ++i)
            m_Tracks[i].m_Index = i;
        if (result == COPY_NO_MEMORY)
            SongBox(m_pApp, "Memory Problems!\nCannot load the song!", MB_OK | MB_ICONSTOP);
        else
            SongBox(m_pApp, "Error while loading the file!\nCannot load song data!", MB_OK | MB_ICONEXCLAMATION);
    } else {
        // A song just loaded holds what its file holds: nothing to save yet.
        ResetModifiedFlag();
    }
    return result;
}

int CEditorSong::ReadOwnSongFile(const char* basePath)
{
    CString fileName;
    fileName.Format("%s.mvs", basePath ? basePath : "");
    return ReadOwnSongPath(fileName);
}

int CEditorSong::ReadOwnSongPath(const char* fileName)
{
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(fileName, &bytes)) {
        SongBox(m_pApp, "Cacnnot open selected file!", MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    m_PathName = fileName;
    std::int32_t version = 0;
    if (bytes.size() >= 4)
        version = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                            static_cast<std::uint32_t>(bytes[2]) << 16 |
                                            static_cast<std::uint32_t>(bytes[3]) << 24);
    // A file too short for its version word, or of a version this one does not read, is no song.
    if (bytes.size() < 4 || version < 1 || version >= 2) {
        SongBox(m_pApp, "File Format not supported!\nCannot read selected file", MB_OK | MB_ICONEXCLAMATION);
        return SUITE_SONG_UNSUPPORTED;
    }
    auto song = std::make_unique<CSongMIDI>();
    if (bytes.size() > static_cast<size_t>(SUITE_SONG_BODY)) {
        const int read = song->ReadMemory(bytes.data() + SUITE_SONG_BODY, bytes.size() - SUITE_SONG_BODY,
                                          SMF_READ_REPAIR_SILENTLY, 1, nullptr);
        if (read != 0)
            return read;
    }
    if (const int copied = CopyFromSong(song.get()); copied != 0)
        return copied;
    m_PathName = fileName;
    return 0;
}

// ---- Saving ----

int CEditorSong::WriteMidiBody(FILE* file) const
{
    auto song = std::make_unique<CSongMIDI>();
    CopyToSong(song.get());
    for (CTrackMIDI& track : song->m_Tracks)
        WriteTrackName(track);
    const CSongPara& para = song->m_Para;
    const bool addTempo = !HasMeta(song->m_MasterTrack, 0x51);
    const bool addTimeSignature = !HasMeta(song->m_MasterTrack, 0x58);
    if (para.m_Resolution < 1 || para.m_Resolution > kMaxResolution || (addTempo && para.m_Tempo < kMinTempo) ||
        (addTimeSignature && (para.m_Numerator < 1 || para.m_Numerator > 255 || para.m_Denominator < 1)))
        return 1;
    if (addTempo) {
        const int microseconds = 60000000 / para.m_Tempo;
        const unsigned char payload[3] = {static_cast<unsigned char>(microseconds >> 16),
                                          static_cast<unsigned char>(microseconds >> 8),
                                          static_cast<unsigned char>(microseconds)};
        CEventMIDI tempo = MetaEvent(0x51, payload, 3);
        song->m_MasterTrack.PrependEvent(&tempo);
    }
    if (addTimeSignature) {
        const unsigned char payload[4] = {static_cast<unsigned char>(para.m_Numerator),
                                          static_cast<unsigned char>(Log2(para.m_Denominator)),
                                          static_cast<unsigned char>(para.m_Denominator == 3 ? 32 : 24), 8};
        CEventMIDI signature = MetaEvent(0x58, payload, 4);
        song->m_MasterTrack.PrependEvent(&signature);
    }

    // Chunk k holds song track k, so that the reader (which fills track k from chunk k) gives every
    // track back at its place: chunk 0 carries the control track and the processing data with track
    // 0 (tempo, time signature and the program's records go back to their own tracks). At least
    // two chunks: a file of one chunk would be read by channel.
    int last = 0;
    for (int i = 0; i < SONG_TRACKS; ++i)
        if (!song->m_Tracks[i].m_EventList.IsEmpty())
            last = i;
    const int count = std::max(2, last + 1);
    CList<CEventMIDI> first;
    MergeTracks({&song->m_MasterTrack, &song->m_SuiteTrack}, true, first);
    CTrackMIDI head;
    for (POSITION pos = first.GetHeadPosition(); pos;)
        head.m_EventList.AddTail(first.GetNext(pos));
    song->m_MasterTrack.m_EventList.RemoveAll();
    MergeTracks({&head, &song->m_Tracks[0]}, false, song->m_MasterTrack.m_EventList);
    const unsigned char header[14] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1,
                                      static_cast<unsigned char>(count >> 8), static_cast<unsigned char>(count),
                                      static_cast<unsigned char>(para.m_Resolution >> 8),
                                      static_cast<unsigned char>(para.m_Resolution)};
    if (std::fwrite(header, 1, sizeof header, file) != sizeof header)
        return 1;
    if (song->WriteTrack(file, -1, nullptr) != 0)
        return 1;
    for (int i = 1; i < count; ++i)
        if (song->WriteTrack(file, i, nullptr) != 0)
            return 1;
    return std::ferror(file) ? 1 : 0;
}

int CEditorSong::WriteOwnSongFile(const char* basePath)
{
    CString fileName;
    fileName.Format("%s.mvs", basePath ? basePath : "");
    if (FileExists(fileName)) {
        CString question;
        question.Format("File %s exists already.\nDo you want to overwrite it?", fileName.GetString());
        if (SongBox(m_pApp, question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 2;  // declined: nothing written, and nothing saved
    }
    AtomicFile out;
    if (!out.Open(fileName)) {
        SongBox(m_pApp, "Cannot open file to save song data!", MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    const unsigned char version[4] = {SUITE_SONG_VERSION & 0xFF, 0, 0, 0};
    bool written = std::fwrite(version, 1, sizeof version, out.Stream()) == sizeof version;
    if (written) {
        // A record that could not be made fails the save: the file would lose the processing data.
        written = SaveProcessingData(&m_ProcessingTrack) != 2 && WriteMidiBody(out.Stream()) == 0;
        m_ProcessingTrack.Clear();
    }
    if (!written || !out.Commit()) {
        out.Abandon();
        SongBox(m_pApp, kTracksNotWritten, MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    return 0;
}

int CEditorSong::WriteMidiFile(const char* basePath)
{
    CString fileName;
    fileName.Format("%s.mid", basePath ? basePath : "");
    AtomicFile out;
    if (!out.Open(fileName)) {
        CString text;
        text.Format("Cannot open selected file\n\"%s\"!", fileName.GetString());
        SongBox(m_pApp, text, MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    if (WriteMidiBody(out.Stream()) != 0 || !out.Commit()) {
        out.Abandon();
        SongBox(m_pApp, kTracksNotWritten, MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    return 0;
}

void CEditorSong::MergeIntoMaster(CSongMIDI* song) const
{
    std::vector<const CTrackMIDI*> sources = {&m_ControlTrack};
    for (const CEditorTrack& track : m_Tracks)
        sources.push_back(&track);
    CList<CEventMIDI>& merged = song->m_MasterTrack.m_EventList;
    merged.RemoveAll();
    MergeTracks(sources, false, merged);
    song->m_MasterTrack.m_CachedPos = nullptr;
    for (CTrackMIDI& track : song->m_Tracks)
        track.m_EventList.RemoveAll();
}

int CEditorSong::SaveFile(const char* path, int type)
{
    const CString ext = SongPathExtension(path);
    if (type == 0)
        type = ext == "mid" ? 2 : ext == "mvs" ? 3 : -1;
    const CString base = SongPathWithoutExtension(path);
    if (type < 0 || base.IsEmpty()) {
        CString text;
        text.Format("Selected name \"%s\" not valid!\nCannot write file!", path ? path : "");
        SongBox(m_pApp, text, MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    if (m_pApp)
        m_pApp->SetWaitCursor(true);
    int result = 1;
    CString filePath;
    if (type == 3) {
        result = WriteOwnSongFile(base);
        if (result == 0) {
            if (m_pApp)
                m_pApp->RememberFolder(path, FOLDER_KIND_SUITE_SONG);
            filePath.Format("%s.%s", base.GetString(), "mvs");
        }
    } else if (type == 1 || type == 2) {
        // A record that could not be made fails the save: the file would lose the processing data.
        if (type == 2 && SaveProcessingData(&m_ProcessingTrack) == 2) {
            result = 1;
        } else if (type == 2) {
            // The song's own layout, as in its *.mvs: chunk k holds track k, so that the tracks
            // come back at the places the processing records name.
            result = WriteMidiFile(base);
        } else {
            auto song = std::make_unique<CSongMIDI>();
            CopyToSong(song.get());
            MergeIntoMaster(song.get());
            CString writePath = base;
            result = song->Write(&writePath, 0, false) == 0 ? 0 : 1;
        }
        m_ProcessingTrack.Clear();
        if (result == 0) {
            if (m_pApp)
                m_pApp->RememberFolder(path, FOLDER_KIND_MIDI_FILE);
            filePath.Format("%s.%s", base.GetString(), "mid");
        }
    }
    if (m_pApp)
        m_pApp->SetWaitCursor(false);
    if (result == 0) {
        SetFileNames(filePath);
        ResetModifiedFlag();
    }
    return result;
}
