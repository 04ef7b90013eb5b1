// The editors' song: the suite's song extended by 32 editor tracks, a control track (the song's
// master track), a processing-data track (the song's suite track), the song-level fields of the
// assignment and the substitutes, one per sub-track. The transport owns one for the song editor;
// the style workspace derives from it.
//
// Split by concern: CEditorSong.cpp (object, copying, accessors, export), CEditorSongFiles.cpp
// (loading and saving, the suite song file), CEditorSongPlay.cpp (what the playback thread uses),
// CEditorSongRecord.cpp (recording a track), CEditorSongAssign.cpp (first processing, initial
// assignment, configuration of the instruments, track and part assignment),
// CEditorSongSuggest.cpp (sound suggestions), CEditorSongProcessing.cpp (the processing data kept
// in saved songs), CEditorSongFreeze.cpp (freezing the substitutes into the tracks).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/instruments/CSubstitute.h"
#include "app/shared/InstrumentIds.h"
#include "app/songs/CEditorTrack.h"
#include "platform/base/CString.h"
#include "suite/CSongMIDI.h"

class CInstrument;
class CSongApplication;
class CSubstitutionLists;
struct RECORD_TARGET;
struct STYLE_FREEZE_SCOPE;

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
// CopyFromSong ran out of memory.
constexpr int COPY_NO_MEMORY = 36;
// ReadOwnSongFile: the version is not supported (or the file is not a suite song file).
constexpr int SUITE_SONG_UNSUPPORTED = 836;
// Results of MovePartAssignment beside 0.
constexpr int PART_MOVE_NO_NEW_INSTRUMENT = 1;
constexpr int PART_MOVE_NO_OLD_INSTRUMENT = 2;
constexpr int PART_MOVE_NO_MEMORY = 3;

class CEditorSong : public CSongMIDI, public CSubstituteList {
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
    // the processing-data track of the suite track; names and parameters; marked modified. 0, or
    // COPY_NO_MEMORY with every track empty and the rest as it was.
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
    void TakeRecordedEvents(CRecordTrack* capture, RECORD_TARGET* target);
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

    // Sound assignment (CEditorSongAssign.cpp, CEditorSongSuggest.cpp).
    // First processing of a song (style flag 0: sub-tracks and the original-instrument dialog
    // first) or of a style (1): initial assignment and suggestions. 0, or 1 (dialog cancelled,
    // assignment refused).
    int FirstProcessing(int styleFlag);
    // The substitutes built from the tracks for the target instrument; 0 or 1 (after a message).
    int InitialAssignment(int styleFlag);
    // The control track's substitute (song track -1) made or found and bound to the target. 0.
    int EnsureControlTrackSubstitute(const int* targetId, const int* originalId);
    // The tracks bound to the instruments and parts of their substitutes, and the control track to
    // the target (a song rebuilt from its processing data).
    void BindTracksToSubstitutes(int targetId);
    // A sound suggested (or kept) for every substitute. 0.
    int SuggestSubstitutes();
    // The same for one substitute on its assigned instrument (its m_SuggestedSound, and its
    // m_SelectedSound where the table or the original instrument settles it), logged; false when the
    // search must stop.
    bool SuggestSound(CSubstitute* substitute);
    // The search for one substitute's sound: 0 (with *soundIndex the chosen sound of the assigned
    // instrument, -1 none), 100 nothing chosen, -3 no free part, -10 (interactive) a list of
    // proposals could not grow. The non-interactive form takes the table's entry; the interactive
    // form proposes the entry's sound and the sounds of every enabled instrument (or of targetId
    // when it is 0 or above) that match the original's patch, program or category, and lets the
    // substitution dialog choose (option: shows its "continue" check box and receives it).
    int SuggestSubstitute(int targetId, CSubstitute* substitute, CSubstitute* copy, int* soundIndex, bool interactive,
                          bool* option, bool applyParts);
    // The proposals of the instruments' sounds into lists; true when a list could not grow.
    bool CollectSubstitutionCandidates(int targetId, const CSubstitute* substitute, CSubstitutionLists* lists);
    // Sizes the sub-parts (allocate) and writes the substitutes into them: 0, 1 (sub-parts not
    // made) or 836 (a substitute without instrument, part or sub-part). Again (the song given to
    // its instruments once more): the substitutes of an instrument not enabled, or without its
    // input thread, are left out, and a sub-part keeps a sound chosen for it since.
    int ConfigureInstruments(CEditorSong* settings, bool allocate, bool report, bool again = false);
    // Sends each sub-track's settings before its first note; again, only to the enabled
    // instruments that have their input threads, each with the sound its sub-part plays.
    void ApplySubTrackSettings(CEditorSong* settings, bool again = false);
    // What loading gives the instruments: the sub-parts made and the substitutes written into
    // them, then each sub-track's settings sent (its sound among them); again as
    // ConfigureInstruments says. 0 or the configuration's code.
    int SetUpInstruments(CEditorSong* settings, bool report, bool again = false);
    // Each sub-part of the instrument whose sound was chosen for it keeps that sound as its
    // substitute's selection (the instrument's tables go with its threads).
    void KeepChosenSounds(int instrumentId);
    // The same for the substitute of the index.
    void ApplySubTrackSetting(int index, CEditorSong* settings, bool again = false);
    // The suggested sound of one substitute (or of all: null) becomes its sub-part's sound.
    void ExecuteAssignments(CSubstitute* substitute, bool redraw);
    // Applies a substitute's instrument, part, sub-part and sound (without soundIndex the instrument
    // and part alone): 0, 34, 36, 38, 39, 213, or the code of MovePartAssignment. A new instrument
    // or part takes the old part's tables, and every substitute and track of the old part goes
    // with them; the song is modified only when the assignment was made.
    int AssignSubstitute(CSubstitute* old, CSubstitute* substitute, const int* soundIndex, bool log, bool refresh);
    // Moves a part's sub-part tables (their received, defined and suggested sounds and the active
    // sub-part) to another part and frees the old one's: 0 or a PART_MOVE_ code.
    int MovePartAssignment(int oldId, int oldPart, int newId, int newPart);
    // The sound key a substitute plays on the instrument it names, taken there from another one
    // whose sub-part had chosenKey: that sound when the instrument has it, else the song's
    // suggestion there (the substitute's suggested sound becomes it); LUT_KEY_NONE without one.
    int SoundOnNewInstrument(CSubstitute* moved, int chosenKey);
    bool IsTrackAssignmentValid(int track, int* flag);
    bool IsPartUsed(int instrumentId, int part, int exceptTrack) const;
    // Binds an empty track to a part: 0, 2 track or instrument not possible, 3 no such part, 4
    // part used.
    int AssignTrack(const char* name, int instrumentId, int part, int track);
    // Deletes the track's data and frees its part (with ask, after a question); 0, 1 track out of
    // range, 2 kept.
    int RemoveTrackAssignment(int track, bool ask);
    // Frees the sub-parts the tracks' parts hold for the song (asked of the input threads), when
    // the song is closed.
    void ReleaseParts();
    int FindFreeTrack() const;
    void RemoveSubstitutesOfTrack(int track);
    void UpdateSubstituteStatistics(int index);
    void MarkSubstitutePartChanged(CSubstitute* substitute);
    // The assignments of tracks with general settings from the other workspace: 0, 1 (after a
    // message) when the counts differ.
    int CopySubstituteSettings(CEditorSong* other);
    // Tracks with events or patches, and the patches with both bank bytes, with one, program only.
    void GetPatchStatistics(int* tracks, int* full, int* partial, int* programOnly) const;

    // Processing data (CEditorSongProcessing.cpp). SaveProcessingData: 0 every substitute stored,
    // 1 some could not be (each skipped with a log line), 2 a record could not be allocated.
    // ReconstructOriginal: 0, or 1, 6, 15, 20.
    int SaveProcessingData(CEditorTrack* track);
    int ReconstructOriginal(CEditorTrack* track);

    // Freeze (CEditorSongFreeze.cpp): the substitutes of this workspace (or, for tracks with
    // general settings, of the settings workspace) written into its tracks; with a scope only the
    // chosen style parts. 0 frozen, 1 failed (restored when the user asked for it).
    int Freeze(CEditorSong* settings, bool styleElement, const STYLE_FREEZE_SCOPE* scope);
    // 0, or 1 when the track, substitute, instrument, part or look-up data is missing or an
    // insertion failed.
    int FreezeSubstitute(CEditorTrack* track, CSubstitute* substitute, CInstrument* instrument);

    CSongApplication* GetApp() const { return m_pApp; }

    CEditorTrack m_Tracks[SONG_TRACKS];
    CEditorTrack m_ControlTrack;
    CEditorTrack m_ProcessingTrack;
    std::int16_t m_TargetInstrumentId = INSTRUMENT_NONE;
    std::int16_t m_OriginalInstrumentId = INSTRUMENT_NONE;
    std::int32_t m_Division = -1;
    std::int32_t m_Variation = -1;
    std::int32_t m_ChordType = -1;
    std::int32_t m_UsedTrackCount = -1;
    BYTE m_LoopsAdapted = 0;

private:
    int CountUsedTracks() const;
    // The substitutes and tracks of the old part are the new part's: the indexes of the substitutes.
    std::vector<int> FollowPartMove(int oldId, int oldPart, CInstrument* instrument, int newPart);
    // A substitute moved to another instrument whose sub-part's chosen sound (chosenKeys: the old
    // part's defined keys by sub-part) the new instrument lacks: the song's suggestion on the new
    // instrument becomes the sub-part's, so that it plays what loading the song there would give.
    void SuggestOnNewInstrument(CSubstitute* moved, const std::vector<int>& chosenKeys);
    // The suite song file at the path as it is named.
    int ReadOwnSongPath(const char* fileName);
    // Writes the song as a Standard MIDI File of format 1 to an open stream: 0, else 1.
    int WriteMidiBody(FILE* file) const;
    // "<base>.mid" of format 1 with the processing data, in the layout of WriteMidiBody: 0, else 1
    // (after its message); a failed write leaves the file as it was.
    int WriteMidiFile(const char* basePath);
    // Format 0 carries one track: the control track merged with every track, channel messages on
    // their track's channel.
    void MergeIntoMaster(CSongMIDI* song) const;

protected:
    CSongApplication* m_pApp = nullptr;

public:
    void SetApp(CSongApplication* app) { m_pApp = app; }
};

// GM level of an instrument the file was made for: 2 for 0 to 3, -2 and -11 to -18, 1 for -1 (the
// GM instrument), 0 for any other id.
int InstrumentGmLevel(int id);
