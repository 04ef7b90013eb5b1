// A track of the song and style workspace: the suite's track with the editor's own fields behind
// it (the instrument part that plays it, mute, settings scope, a playback cursor with loop state,
// the style-import assignment word). Inside a track the notes played with one sound form a
// sub-track, numbered from 1 in the order the sounds appear; every event carries its sub-track
// number in its part byte (0: shared by all sub-tracks) and each sub-track has one snapshot in the
// patch list.
//
// Split by concern: CEditorTrack.cpp (copying, sub-tracks, editing, queries, export) and
// CEditorTrackPlay.cpp (the playback cursor and the outputs to the instrument).
//
// Tracks belong to the user-interface thread, except that the playback thread walks the cursor of
// the tracks it plays and sets m_Mute when the user mutes a track in its pre-check; the transport
// keeps editing and playing apart.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <vector>

#include "app/midi/CRecordTrack.h"
#include "app/shared/InstrumentIds.h"
#include "platform/base/Types.h"

class CInputMIDI;
class CInstrument;
class CInstrumentApplication;
class CInstrumentPart;
class CSongPara;
struct MIDI_PATCH_TYPE;

// m_NextTick of a track that has nothing more to send.
constexpr int TRACK_NOTHING_DUE = INT_MAX;

// Event tags (the first user value of an event): pending edits and recorded traffic.
constexpr int EVENT_TAG_DELETE = 1;
constexpr int EVENT_TAG_MOVE_FIRST = 2;
constexpr int EVENT_TAG_MOVE_LAST = 5;
constexpr int EVENT_TAG_INSERT_BEFORE = 6;
constexpr int EVENT_TAG_INSERT_AFTER = 7;
constexpr int EVENT_TAG_MARK = 8;
constexpr int EVENT_TAG_RECORDED_OUT = 128;
constexpr int EVENT_TAG_RECORDED_IN = 129;

class CEditorTrack : public CRecordTrack {
public:
    CEditorTrack();
    CEditorTrack(const CEditorTrack& other);
    ~CEditorTrack();
    // The other's data (CopyTrackData) and editor fields but its settings scope; the cursor is
    // rewound so that it never refers to the other's events.
    CEditorTrack& operator=(const CEditorTrack& other);

    // Copying.
    // The editor fields to their construction values, the lists emptied, then the track's data.
    void AssignTrack(const CTrackMIDI* track);
    // Appends the other's snapshots and events; takes its index, reference, name, channel byte,
    // modified flag and the two style values.
    void CopyTrackData(const CTrackMIDI* other);

    // Instrument assignment: the instrument of the id (none without an application), its part at
    // partIndex when it has one and the instrument's input thread; with takeChannel the part's
    // receive channel becomes the track's channel. Result 0.
    int AssignInstrument(int instrumentId, int partIndex, bool takeChannel, CInstrumentApplication* app);
    int GetInstrumentId() const { return m_InstrumentId; }
    int GetPart() const { return m_PartIndex; }
    int GetChannel() const { return m_Channel; }
    void SetChannel(int channel) { m_Channel = static_cast<unsigned char>(channel); }
    void SetModifiedFlag() { m_Modified = 1; }
    CInstrument* GetInstrument() const { return m_pInstrument; }
    CInstrumentPart* GetPartObject() const { return m_pPart; }
    bool IsMuted() const { return m_Mute.load() != 0; }
    void SetMute(bool mute) { m_Mute.store(mute ? 1 : 0); }

    // Sub-tracks.
    // Numbers the sub-tracks and fills the snapshots into target's patch list (null: this track's
    // own, emptied first); count (may be null) receives the number of sub-tracks made. Result 0.
    int DetermineSubTracks(CEditorTrack* target, int* count);
    // The snapshot of a sub-track number; null when none.
    CPatchMIDI* FindPatch(int number);
    // The highest sub-track number of the snapshots + 1; 0 without snapshots.
    int GetNextSubIndex() const;
    // 1 for a sub-track number, the number of snapshots for 0.
    int GetNumberPatches(int subTrack) const;
    POSITION GetFirstPatchPos() const { return m_PatchList.GetHeadPosition(); }
    // The snapshot at pos into *patch; the result is the next position.
    POSITION GetNextPatch(CPatchMIDI** patch, POSITION pos);
    CPatchMIDI* GetLastPatch();
    void AddPatch(const CPatchMIDI* patch);
    // Bank select MSB, LSB and program of the snapshot at tick 0 in front of the events, a copy of
    // the snapshot in front of the patch list; returns that copy.
    CPatchMIDI* InsertPatchEvents(const CPatchMIDI* patch);
    // Over the snapshots with a program: both bank bytes, one of them, none.
    void CountPatchKinds(int* full, int* partial, int* programOnly) const;
    // True when snapshots exist and at most 75 % of them have a bank MSB other than 120, 111, 127.
    bool IsSpecialBankTrack() const;
    // Gives the events of sub-track from the number to; 1 (after a message) when an event already
    // carries to, else 0.
    int RenumberSubTrack(int from, int to);
    // Deletes the sub-track's events (with all, its program changes and bank selects too; when no
    // other sub-track remains, the whole event list).
    void DeleteSubTrackEvents(int number, bool all);
    // Appends source's events of the sub-track (shared ones included, patch selects left out);
    // every event for number 0 or below. Result 0.
    int CopySubTrackEvents(const CEditorTrack* source, int number);
    // Extracts a sub-track into this empty track: 0 done, 1 no source, 5 number not positive,
    // 11 this track not empty.
    int MoveSubTrack(CEditorTrack* source, int number, bool keepSource);
    // The part's active sub-part from the last program change before tick (or the first after).
    void SelectSubPartAt(int tick);

    // Event editing.
    // Empties the track as CRecordTrack::Clear does; the playback cursor to none.
    void Clear();
    // A copy of each source event in time order (after events of the same tick). Result 0.
    int MergeEvents(const CTrackMIDI* source);
    // Source's events shifted and put on channel, inserted in time order from the tail.
    void InsertTrackShifted(const CTrackMIDI* source, int shift, int channel);
    // Each channel message on channel with a tick in [start, end) present at the start: a copy
    // shifted by shift at the tail, the event itself put on newChannel. -1 when start + shift < 0.
    int CopyRangeToStart(int start, int end, int channel, int newChannel, int shift);
    // Inserts a copy of event at the first mark (tag 6 before, 7 after it); returns the mark, or
    // null after a message when there is none.
    CEventMIDI* InsertAtMark(const CEventMIDI* event);
    // Applies the pending deletes (tag 1) and moves (tags 2 to 5), then clears every tag.
    void ApplyEventEdits();
    // Deletes program changes and bank selects and the snapshots; true when events went.
    bool RemovePatchEvents();
    // Deletes the changes of controllers 0, 5, 7, 10, 11, 32, 71 to 78, 91, 93 that repeat the value
    // in force on their channel; count (may be null) receives the number deleted.
    void RemoveRepeatedControllers(int* count);
    int ScaleTicks(double factor);
    // A last event on a bar line moves one tick earlier with the events of its tick. Result 0.
    int MoveEndEventsIntoBar(int ticksPerBar);
    int SetEventTags(int tag, int value);

    // Queries.
    bool HasChannelEvents() const;
    bool HasNotes(int number) const;
    int CountNoteOns(int number) const;
    int CountSysEx(BYTE byte1, BYTE byte2) const;
    bool HasProcessingData(BYTE byte1, BYTE byte2) const { return CountSysEx(byte1, byte2) >= 1; }
    // The value of the first change of the controller (of sub-track number; any for 0); 255 none.
    int GetControllerValue(int controller, int number) const;
    int GetFirstEventTick() const;
    int GetFirstNoteOnTick(int number) const;
    CEventMIDI* GetLastEvent();
    POSITION GetLastEventPos() const { return m_EventList.GetTailPosition(); }
    CEventMIDI* FindEvent(int tag);
    // The assignment word: state bits 4 to 8, channel bits 0 to 3, marker (bits 10 and up) - 1.
    void GetStyleAssignment(int* state, int* channel, int* marker) const;
    // A null channel or marker keeps its current value; returns the new word.
    std::uint32_t SetStyleAssignment(int state, const int* channel, const int* marker);

    // Writes the track's events as "<path>.mid" (format 1, one track); 0 when written.
    int WriteMidiFile(const char* path) const;

    // Playback (CEditorTrackPlay.cpp). The position is the first tick not yet due: an event is sent
    // once the position has moved past its tick.
    // Sends the events due at *position that pass *filter (0 or below: all; else that sub-track
    // only), note-ons not when skipNoteOns; lowers *nextDue to the song position of the track's
    // next event. False when the track has nothing more to send.
    bool SendDueEvents(const int* position, bool skipNoteOns, const int* filter, int* nextDue);
    // Moves the cursor to the position and gives the instrument the track's state there: of the
    // events before it, the last value of each controller, program, bank, channel pressure and
    // pitch bend of a channel, and a note-off for each note that sounds at the position, in the
    // order of the track. No note-on.
    void Chase(int position);
    // The cursor to the first event; m_NextTick its tick (-1 for an empty track).
    void Rewind();
    // All Sound Off and Reset All Controllers on the track's channel (0 to 15), for a track with
    // events and an instrument.
    void SendSoundOff();
    // Sends the track's (or a sub-track's) controller and program settings to a part: 0 done,
    // 2 instrument not defined or not enabled, 3 part or sub-part not valid, 4 no input thread.
    // When the settings hold no program change, the sound patch given (if any, with a program)
    // goes as one. With playingSound the program of the sound the sub-part plays goes in place of
    // the settings' program changes: the part's sound given again, a sound chosen since kept. In a
    // file made for an instrument of a General MIDI level (0 none), a bank select 0 on channel 10
    // names no bank: the program goes alone.
    int SendTrackSetup(int instrumentId, int partIndex, int subPart, bool stopAtFirstNote, CInstrumentApplication* app,
                       const MIDI_PATCH_TYPE* sound = nullptr, bool playingSound = false, int gmLevel = 0);

    std::atomic<BYTE> m_Mute{0};
    CInstrument* m_pInstrument = nullptr;      // not owned
    CInstrumentPart* m_pPart = nullptr;        // not owned
    CInputMIDI* m_pInputThread = nullptr;      // at the time of assignment; not owned
    std::int32_t m_SettingsScope = 0;          // 1 general settings of a style, 0 individual
    std::int16_t m_InstrumentId = INSTRUMENT_NONE;
    std::int32_t m_PartIndex = -1;
    std::int32_t m_NextTick = -1;              // tick of the next event due at the cursor
    std::int32_t m_LoopLength = 0;
    BYTE m_Loop = 0;
    std::int32_t m_LoopPass = 0;
    std::uint32_t m_StyleAssignment = 0;
    POSITION m_NextPosition = nullptr;         // the event after the current one
    CEventMIDI* m_pCurrentEvent = nullptr;     // sent next; null when exhausted
    std::int32_t m_Reserved = 0;

private:
    // While chasing: the events the cursor passes are gathered here instead of sent.
    std::vector<const CEventMIDI*>* m_pChased = nullptr;

    void ResetEditorFields();
    // Hands one event to the instrument's play path on the track's channel.
    void SendEvent(const CEventMIDI* event, bool skipNoteOns);
    // The cursor moves to the next event (null after the last).
    void StepCursor();
    // Removes the event at pos; returns the position after it.
    POSITION RemoveEventAt(POSITION pos);
};

// A position as bar (from 1), beat (from 1) and tick of the song parameters; false. Without
// parameters (or with a resolution or numerator below 1) all 0 and true. Null outputs are skipped.
bool TicksToBarBeat(int position, const CSongPara* para, int* bar, int* beat, int* tick);
