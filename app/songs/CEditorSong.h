// The editors' song: the suite's song extended by 32 editor tracks, a control track (the song's
// master track), a processing-data track (the song's suite track), the song-level fields of the
// assignment and the substitutes, one per sub-track. The transport owns one for the song editor;
// the style workspace derives from it.
//
// Split by concern: CEditorSong.cpp (object, copying, accessors, export), CEditorSongFiles.cpp
// (loading and saving, the suite song file), CEditorSongPlay.cpp (what the playback thread uses),
// CEditorSongRecord.cpp (recording a track), CEditorSongAssign.cpp (the assignment steps of loading
// and saving).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/songs/CEditorTrack.h"
#include "app/songs/CSubstitute.h"
#include "platform/base/CString.h"
#include "suite/CSongMIDI.h"

class CSongApplication;
struct RECORD_TARGET;

// Song tracks of substitutes beside 0 to 31.
constexpr int SUBSTITUTE_CONTROL_TRACK = -1;
constexpr int SUBSTITUTE_CONTROL_TRACK_MARK = -20;

// The suite song file: "<base>.mvs", a 32-bit little-endian version word (this version writes 1),
// then the song as a format-1 Standard MIDI File with its processing data.
constexpr std::int32_t SUITE_SONG_VERSION = 1;
constexpr long SUITE_SONG_BODY = 4;

// Results of LoadSong beside 0 and the reader's codes.
constexpr int LOAD_UNSUPPORTED = -1;
constexpr int LOAD_NO_INSTRUMENT = -2;
constexpr int LOAD_SUITE_SONG_FAILED = 9;
constexpr int LOAD_READ_MODE_ZERO = 35;
// ReadOwnSongFile: the version is not supported (or the file is not a suite song file).
constexpr int SUITE_SONG_UNSUPPORTED = 836;

class CEditorSong : public CSongMIDI {
public:
    explicit CEditorSong(CSongApplication* app = nullptr);
    ~CEditorSong();
    CEditorSong(const CEditorSong&) = delete;
    CEditorSong& operator=(const CEditorSong&) = delete;

    // Lifecycle and copying.
    // The suite song emptied again and the song-level fields to their initial values (the
    // substitutes stay).
    void Init(CSongApplication* app);
    // The suite song's tracks deleted (the editor tracks keep their data), the substitutes gone.
    void DeleteAll();
    // Every track a copy of the song's track of its index, the control track of the master track,
    // the processing-data track of the suite track; names and parameters; marked modified. 0.
    int CopyFromSong(const CSongMIDI* song);
    // The reverse into a suite song. 0.
    int CopyToSong(CSongMIDI* song) const;
    void CopySettingsFrom(const CEditorSong* other);

    // Loading and saving (CEditorSongFiles.cpp). LoadSong: "*.mid" (read mode above 0) or "*.mvs";
    // 0, or a code (LOAD_*, the reader's, or of the assignment steps). ReadOwnSongFile and
    // WriteOwnSongFile: "<base>.mvs". SaveFile: type 0 by the extension, 1 MIDI file of format 0,
    // 2 of format 1 with the processing data, 3 suite song file; 0 saved, 1 not.
    int LoadSong(const char* path, int readMode, bool log);
    int ReadOwnSongFile(const char* basePath);
    int WriteOwnSongFile(const char* basePath);
    int SaveFile(const char* path, int type);

    // Accessors.
    int GetUsedTrackCount();
    bool HasEvents() const;
    int GetBarCount() const;
    int GetQuarterNotesPerBar() const;
    int GetTempo() const { return m_Para.m_Tempo; }
    void SetTempo(int tempo) { m_Para.m_Tempo = tempo; }
    int GetResolution() const { return m_Para.m_Resolution; }
    // 0 done; 1 after "Cannot set the measure correctly!" for an index outside 0 to 6.
    int SetTimeSignatureByIndex(int index);
    void GetElementIndices(int* division, int* variation, int* chordType) const;
    void SetElementIndices(int division, int variation, int chordType);
    void SetInstrumentIds(int original, int target);
    // The name: the path without folder and its last four characters; the file path: the path.
    void SetFileNames(const char* path);
    void SetFileNameText(const char* text);
    void GetFilePath(CString* out) const;
    void FormatFileName(CString* out) const;
    // The track of a substitute: 0 to 31, the control track for -1; null otherwise.
    CEditorTrack* GetSubstituteTrack(int index);
    // The substitute of this workspace (individual settings) or of the settings workspace (general).
    CSubstitute* GetSubstituteFor(int index, CEditorSong* settings);
    bool FindControlTrackSubstitute(int* instrumentId, int* originalId, int* index) const;
    void SelectActiveSubParts(int tick);
    // 1 when a track failed, else 0.
    int ScaleResolution(double factor);
    void MoveEndEventsIntoBars();

    // Recording (CEditorSongRecord.cpp).
    int RecordTrack(int track, RECORD_TARGET* target);
    void TakeRecordedEvents(CEditorTrack* capture, RECORD_TARGET* target);
    int BuildRecordedSubstitutes(int track, RECORD_TARGET* target);
    void ExportSubstitutes(FILE* file, bool semicolons) const;

    // Playback (CEditorSongPlay.cpp), on the playback thread.
    // Resolution x tempo / 60000, with the song's tempo unless one is given.
    double GetTicksPerMs(const int* tempo) const;
    void RewindTracks(int soloTrack);
    // Every event before the position except note-ons, control track first.
    void ChaseTo(int position, int soloTrack);
    // Sends what is due before *position; *pendingCount the tracks still taking part and *nextTick
    // the earliest song position due next. True while anything is pending.
    bool SendDueEvents(const int* position, const int* filter, const int* usedTrackCount, int* pendingCount,
                       int* nextTick);
    void SendSoundOffAll();

    // The assignment steps of loading and saving (CEditorSongAssign.cpp). The processing data and
    // the first processing of a song come with the style workspace; these keep their places in
    // loading and saving.
    int SaveProcessingData(CEditorTrack* track);
    int ReconstructOriginal(CEditorTrack* track);
    int FirstProcessing(int styleFlag);
    int ConfigureInstruments(CEditorSong* settings, bool allocate, bool report);
    void ApplySubTrackSettings(CEditorSong* settings);
    // Deletes the track's data and frees its part (with ask, after a question); 0, 1 track out of
    // range, 2 kept.
    int RemoveTrackAssignment(int track, bool ask);
    void RemoveSubstitutesOfTrack(int track);

    CSongApplication* GetApp() const { return m_pApp; }

    CEditorTrack m_Tracks[SONG_TRACKS];
    CEditorTrack m_ControlTrack;
    CEditorTrack m_ProcessingTrack;
    std::int16_t m_TargetInstrumentId = -120;
    std::int16_t m_OriginalInstrumentId = -120;
    std::int32_t m_Division = -1;
    std::int32_t m_Variation = -1;
    std::int32_t m_ChordType = -1;
    std::int32_t m_UsedTrackCount = -1;
    BYTE m_LoopsAdapted = 0;
    std::vector<CSubstitute> m_Substitutes;

private:
    int CountUsedTracks() const;
    // The suite song file at the path as it is named.
    int ReadOwnSongPath(const char* fileName);
    // Writes the song as a Standard MIDI File of format 1 to an open stream: 0, else 1.
    int WriteMidiBody(FILE* file) const;
    // Format 0 carries one track: the control track merged with every track, channel messages on
    // their track's channel.
    void MergeIntoMaster(CSongMIDI* song) const;

    CSongApplication* m_pApp = nullptr;
};
