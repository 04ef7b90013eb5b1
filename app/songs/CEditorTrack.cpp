// CEditorTrack: copying, instrument assignment, sub-tracks, event editing, queries and export.
#include "app/songs/CEditorTrack.h"

#include <cstdio>
#include <new>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/songs/SongsInternal.h"
#include "platform/base/MessageBox.h"
#include "suite/CSongMIDI.h"
#include "suite/CSongPara.h"
#include "suite/Patch.h"

namespace {

// Tests the kind of message only, so a note-on with velocity 0 passes too.
bool IsNoteOn(const CEventMIDI& e)
{
    return (e.m_Status & 0xF0) == 0x90;
}

// True for note-ons and note-offs alike.
bool IsNote(const CEventMIDI& e)
{
    const int kind = e.m_Status & 0xF0;
    return e.IsChannelMessage() && (kind == 0x80 || kind == 0x90);
}

// A program change or bank select on any channel (the suite's IsPatchSelect knows channel 1 only).
bool IsSoundSelect(const CEventMIDI& e)
{
    if (!e.IsChannelMessage() || e.m_Status < 0x80)
        return false;
    const int kind = e.m_Status & 0xF0;
    return kind == 0xC0 || (kind == 0xB0 && (e.m_Data1 == 0 || e.m_Data1 == 32));
}

// Number 0 stands for the whole track. The queries below pass their number on to this test, which
// is why 0 makes them look at every event.
bool OfSubTrack(const CEventMIDI& e, int number)
{
    return number == 0 || e.m_SubChannel == number;
}

// The controllers whose repeated changes a freeze may drop.
bool IsRepeatFiltered(int controller)
{
    // Modulation (1) and sustain (64) are not in the list, so their repeats are kept.
    switch (controller) {
    case 0:
    case 5:
    case 7:
    case 10:
    case 11:
    case 32:
    case 91:
    case 93:
        return true;
    default:
        return controller >= 71 && controller <= 78;
    }
}

} // namespace

CEditorTrack::CEditorTrack() = default;

// The members get their defaults first, because the assignment reads and clears lists that must
// already exist.
CEditorTrack::CEditorTrack(const CEditorTrack& other) : CEditorTrack()
{
    *this = other;
}

CEditorTrack::~CEditorTrack() = default;

// Written by hand because the atomic mute flag cannot be copied as a member. Instrument, part and
// input thread are shared with the other track, not duplicated.
CEditorTrack& CEditorTrack::operator=(const CEditorTrack& other)
{
    if (this == &other)
        return *this;
    // CopyTrackData appends to the lists, so they must be empty before it runs.
    m_EventList.RemoveAll();
    m_PatchList.RemoveAll();
    CopyTrackData(&other);
    m_Mute.store(other.m_Mute.load());
    m_pInstrument = other.m_pInstrument;
    m_pPart = other.m_pPart;
    m_pInputThread = other.m_pInputThread;
    m_InstrumentId = other.m_InstrumentId;
    m_PartIndex = other.m_PartIndex;
    m_NextTick = other.m_NextTick;
    m_LoopLength = other.m_LoopLength;
    m_Loop = other.m_Loop;
    m_LoopPass = other.m_LoopPass;
    m_StyleAssignment = other.m_StyleAssignment;
    m_Reserved = other.m_Reserved;
    // The playing position is not taken over from the other track, since a position is only valid
    // in the list it came from.
    Rewind();
    return *this;
}

// Sets the fields back to an unassigned track and leaves events and patches alone. A style
// assignment of 0 reads back from GetStyleAssignment as state 0, channel 0 and marker -1.
void CEditorTrack::ResetEditorFields()
{
    m_StyleLength = 0;
    m_StyleSize = 0;
    m_Reference = -1;
    m_Mute.store(0);
    m_pInstrument = nullptr;
    m_pPart = nullptr;
    m_pInputThread = nullptr;
    m_SettingsScope = 0;
    m_InstrumentId = INSTRUMENT_NONE;
    m_PartIndex = -1;
    m_NextTick = -1;
    m_LoopLength = 0;
    m_Loop = 0;
    m_LoopPass = 0;
    m_StyleAssignment = 0;
    m_NextPosition = nullptr;
    m_pCurrentEvent = nullptr;
    m_Reserved = 0;
}

// The reset has to come before the copy: CopyTrackData fills the reference, the style length and
// the style size, which a later reset would wipe out. A null track leaves this one empty and
// unassigned.
void CEditorTrack::AssignTrack(const CTrackMIDI* track)
{
    ResetEditorFields();
    m_EventList.RemoveAll();
    m_PatchList.RemoveAll();
    m_CachedPos = nullptr;
    if (track)
        CopyTrackData(track);
}

// Appends patches and events and takes over the plain track data. Instrument, loop and mute
// settings are not touched, so operator= copies these itself. The cached position is dropped
// because the list has changed.
void CEditorTrack::CopyTrackData(const CTrackMIDI* other)
{
    if (!other || other == this)
        return;
    for (POSITION pos = other->m_PatchList.GetHeadPosition(); pos;)
        m_PatchList.AddTail(other->m_PatchList.GetNext(pos));
    for (POSITION pos = other->m_EventList.GetHeadPosition(); pos;)
        m_EventList.AddTail(other->m_EventList.GetNext(pos));
    m_CachedPos = nullptr;
    m_Reference = other->m_Reference;
    m_Index = other->m_Index;
    m_Name = other->m_Name;
    m_Channel = other->m_Channel;
    m_Modified = other->m_Modified;
    m_StyleLength = other->m_StyleLength;
    m_StyleSize = other->m_StyleSize;
}

// Always returns 0. The id and the part index are kept even if the instrument is not found, in
// which case the pointers stay null. A part index of -1, as Adapt passes for the control track,
// assigns the instrument without a part.
int CEditorTrack::AssignInstrument(int instrumentId, int partIndex, bool takeChannel, CInstrumentApplication* app)
{
    m_PartIndex = partIndex;
    m_InstrumentId = static_cast<std::int16_t>(instrumentId);
    m_pPart = nullptr;
    m_pInputThread = nullptr;
    m_pInstrument = app ? app->FindInstrument(instrumentId) : nullptr;
    if (!m_pInstrument)
        return 0;
    if (m_pInstrument->m_Parts && partIndex >= 0 && partIndex < m_pInstrument->m_PartCount)
        m_pPart = m_pInstrument->m_Parts[partIndex];
    m_pInputThread = m_pInstrument->GetInputThread();
    // The channel follows the part only on request; otherwise the track keeps the channel its
    // events were made for.
    if (m_pPart && takeChannel)
        m_Channel = static_cast<unsigned char>(m_pPart->GetRxChannel());
    return 0;
}

// ---- Sub-tracks ----

int CEditorTrack::DetermineSubTracks(CEditorTrack* target, int* count)
{
    // Splits the track by sound. It walks the events once while keeping a running snapshot of the
    // controllers, and writes into each note, program change and note-off the number of the
    // sub-track in force. The snapshots go to the target's patch list, or to this track's own
    // list, which is emptied first.
    CList<CPatchMIDI>& list = target ? target->m_PatchList : m_PatchList;
    CPatchMIDI working;
    const int targetNext = target ? target->GetNextSubIndex() : 0;
    // GetNextSubIndex gives 0 for an empty list, but 0 on an event means no sub-track, so the
    // numbering begins at 1.
    working.SetSubIndex(static_cast<unsigned char>(targetNext != 0 ? targetNext : 1));
    if (!target)
        m_PatchList.RemoveAll();
    int current = working.GetSubIndex();
    // Points first at the running snapshot and later into the list. A pointer into the list stays
    // valid while more patches are appended, because list nodes do not move.
    CPatchMIDI* sound = &working;
    int made = 0;

    // Appends a copy of the snapshot as sub-track made + 1; it becomes the current sound.
    auto newSubTrack = [&](CPatchMIDI& snapshot) {
        snapshot.SetSubIndex(static_cast<unsigned char>(made + 1));
        snapshot.UpdateShiftedPatch();
        POSITION at = list.AddTail(snapshot);
        sound = &list.GetAt(at);
        ++made;
    };

    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        CEventMIDI& e = m_EventList.GetNext(pos);
        if (!e.IsChannelMessage() || e.m_Status < 0x80)
            continue;
        switch (e.m_Status & 0xF0) {
        case 0x80:
            e.m_SubChannel = static_cast<unsigned char>(current);
            break;
        case 0x90:
            sound->AddUseCount(1);
            // A note before the first program change still needs a sub-track, so one is made from
            // the controllers seen so far. Take a note, program 5 and another note: the first note
            // gets number 1, and the program change and second note get number 2.
            if (made == 0) {
                current = 1;
                newSubTrack(working);
            }
            e.m_SubChannel = static_cast<unsigned char>(current);
            break;
        // The running snapshot takes every controller, so later sub-tracks inherit it. The current
        // sub-track takes a tracked one only until its first note is counted; after that its
        // starting values stay fixed. The controller event itself keeps the sub-track number it
        // already has.
        case 0xB0: {
            const unsigned char controller = e.m_Data1;
            const unsigned char value = e.m_Data2;
            working.SetParameter(&value, &controller);
            if (PatchControllerIsTracked(controller) && sound->GetUseCount() == 0)
                sound->SetParameter(&value, &controller);
            break;
        }
        case 0xC0: {
            // The candidate combines the running controllers, the bank selects seen so far and the
            // new program. The program goes into this copy only, not into the running snapshot.
            CPatchMIDI candidate = working;
            // 0xFF means that no bank select is known, the same value that CountPatchKinds tests
            // for.
            unsigned char msb = 0xFF;
            unsigned char lsb = 0xFF;
            working.GetParameter(&msb, 0);
            working.GetParameter(&lsb, 32);
            candidate.SetPatch(msb, lsb, e.m_Data1);
            CPatchMIDI* found = nullptr;
            for (POSITION p = list.GetHeadPosition(); p;) {
                CPatchMIDI& known = list.GetNext(p);
                if (known.IsSamePatch(&candidate)) {
                    found = &known;
                    break;
                }
            }
            // Going back to an earlier sound returns to its sub-track. Programs 5, 9 and 5 give
            // the numbers 1, 2 and 1, not a third sub-track.
            if (found) {
                current = found->GetSubIndex();
                sound = found;
            } else {
                current = made + 1;
                newSubTrack(candidate);
            }
            e.m_SubChannel = static_cast<unsigned char>(current);
            break;
        }
        default:
            break;
        }
    }
    m_CachedPos = nullptr;
    if (count)
        *count = made;
    return 0;
}

// The pointer leads into the patch list and is valid only until that patch is removed. Null means
// that no patch has the number.
CPatchMIDI* CEditorTrack::FindPatch(int number)
{
    for (POSITION pos = m_PatchList.GetHeadPosition(); pos;) {
        CPatchMIDI& patch = m_PatchList.GetNext(pos);
        if (patch.GetSubIndex() == number)
            return &patch;
    }
    return nullptr;
}

// One above the highest number in use; gaps are not filled. Patches 1 and 3 give 4, and an empty
// list gives 0.
int CEditorTrack::GetNextSubIndex() const
{
    int highest = -1;
    for (POSITION pos = m_PatchList.GetHeadPosition(); pos;) {
        const int index = m_PatchList.GetNext(pos).GetSubIndex();
        if (index > highest)
            highest = index;
    }
    return highest + 1;
}

// A single sub-track counts as one patch without checking that it exists; only 0 asks for the size
// of the list.
int CEditorTrack::GetNumberPatches(int subTrack) const
{
    return subTrack != 0 ? 1 : m_PatchList.GetCount();
}

// Hands out the patch at the position and returns the position of the following one, or null after
// the last. A null position gives null and leaves the output untouched.
POSITION CEditorTrack::GetNextPatch(CPatchMIDI** patch, POSITION pos)
{
    if (!pos)
        return nullptr;
    CPatchMIDI& p = m_PatchList.GetNext(pos);
    if (patch)
        *patch = &p;
    return pos;
}

CPatchMIDI* CEditorTrack::GetLastPatch()
{
    return m_PatchList.IsEmpty() ? nullptr : &m_PatchList.GetTail();
}

void CEditorTrack::AddPatch(const CPatchMIDI* patch)
{
    if (patch)
        m_PatchList.AddTail(*patch);
}

// Puts a patch in force at the beginning of the track, both as events and in the patch list. The
// returned pointer refers to the copy in the list, not to the argument.
CPatchMIDI* CEditorTrack::InsertPatchEvents(const CPatchMIDI* patch)
{
    if (!patch)
        return nullptr;
    CEventMIDI events[3];
    events[0].m_Status = 0xB0;
    events[0].m_Data1 = 0;
    events[0].m_Data2 = patch->m_BankMSB;
    events[1].m_Status = 0xB0;
    events[1].m_Data1 = 32;
    events[1].m_Data2 = patch->m_BankLSB;
    events[2].m_Status = 0xC0;
    events[2].m_Data1 = patch->m_Program;
    // Put at the head in reverse, so that they stand MSB, LSB, program.
    for (int i = 2; i >= 0; --i)
        m_EventList.AddHead(events[i]);
    m_CachedPos = nullptr;
    m_PatchList.AddHead(*patch);
    return &m_PatchList.GetHead();
}

// Sorts the patches by how completely their sound is named. Program 5 with both banks is full,
// with one bank partial, and with none program only. A patch without a program (0xFF) is not
// counted at all.
void CEditorTrack::CountPatchKinds(int* full, int* partial, int* programOnly) const
{
    int f = 0;
    int p = 0;
    int o = 0;
    for (POSITION pos = m_PatchList.GetHeadPosition(); pos;) {
        const CPatchMIDI& patch = m_PatchList.GetNext(pos);
        if (patch.m_Program == 0xFF)
            continue;
        // Each comparison counts as 0 or 1, so the sum is the number of banks that are set.
        const int banks = (patch.m_BankMSB != 0xFF) + (patch.m_BankLSB != 0xFF);
        if (banks == 2)
            ++f;
        else if (banks == 1)
            ++p;
        else
            ++o;
    }
    if (full)
        *full = f;
    if (partial)
        *partial = p;
    if (programOnly)
        *programOnly = o;
}

bool CEditorTrack::IsSpecialBankTrack() const
{
    const int count = m_PatchList.GetCount();
    if (count == 0)
        return false;
    int ordinary = 0;
    for (POSITION pos = m_PatchList.GetHeadPosition(); pos;) {
        const CPatchMIDI& patch = m_PatchList.GetNext(pos);
        if (!BankIsSpecialMsb(patch.m_Program, patch.m_BankMSB, patch.m_BankLSB, 0))
            ++ordinary;
    }
    // True when at least a quarter of the patches lie in special banks, computed without
    // fractions. With 3 ordinary patches out of 4 it compares 12 with 12 and holds; with 4 out of
    // 5 it compares 16 with 15 and does not.
    return ordinary * 4 <= count * 3;
}

// The new number must not be in use, or two sub-tracks would melt into one. The test runs during
// the walk, so after a return of 1 the events before the clash may already carry the new number.
// The patch list is not changed.
int CEditorTrack::RenumberSubTrack(int from, int to)
{
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        CEventMIDI& e = m_EventList.GetNext(pos);
        if (e.m_SubChannel == to) {
            AfxMessageBox("Error in the subindex of the currently evaluated track.\nNot possible to work with this data");
            return 1;
        }
        if (e.m_SubChannel == from)
            e.m_SubChannel = static_cast<unsigned char>(to);
    }
    return 0;
}

// Removes one event and returns the position behind it, so a loop can go on from there. The
// position must not be null.
POSITION CEditorTrack::RemoveEventAt(POSITION pos)
{
    POSITION next = pos;
    m_EventList.GetNext(next);
    // The playing position and the current event would otherwise refer to a node that is gone.
    // Both are cleared together, even if only one of them is hit.
    if (pos == m_NextPosition || (m_pCurrentEvent && &m_EventList.GetAt(pos) == m_pCurrentEvent)) {
        m_NextPosition = nullptr;
        m_pCurrentEvent = nullptr;
    }
    m_EventList.RemoveAt(pos);
    m_CachedPos = nullptr;
    return next;
}

// Removes the events of one sub-track. With all set to false its program changes and bank selects
// stay. Events numbered 0 belong to no single sub-track and are kept as long as another sub-track
// remains. The patch list is left to the caller.
void CEditorTrack::DeleteSubTrackEvents(int number, bool all)
{
    if (number <= 0)
        return;
    bool others = false;
    bool deleted = false;
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        CEventMIDI& e = m_EventList.GetAt(pos);
        if (e.m_SubChannel == 0) {
            m_EventList.GetNext(pos);
            continue;
        }
        if (e.m_SubChannel != number) {
            others = true;
            m_EventList.GetNext(pos);
            continue;
        }
        if (all || !IsSoundSelect(e)) {
            pos = RemoveEventAt(pos);
            deleted = true;
        } else {
            m_EventList.GetNext(pos);
        }
    }
    // No other sub-track is left, so the events numbered 0 have nothing to serve and go too. With
    // events numbered 0, 1 and 2, deleting 1 leaves 0 and 2; deleting 2 afterwards empties the
    // track.
    if (!others && all && !m_EventList.IsEmpty()) {
        m_EventList.RemoveAll();
        m_pCurrentEvent = nullptr;
        m_NextPosition = nullptr;
        deleted = true;
    }
    if (deleted) {
        m_Modified = 1;
        m_CachedPos = nullptr;
    }
}

// Appends the events of one sub-track together with those numbered 0, in the order of the source.
// Sound selects are left out, since MoveSubTrack has already put the patch in front through
// InsertPatchEvents. A number of 0 or less copies everything, sound selects included.
int CEditorTrack::CopySubTrackEvents(const CEditorTrack* source, int number)
{
    if (!source)
        return 0;
    bool copied = false;
    for (POSITION pos = source->m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = source->m_EventList.GetNext(pos);
        if (number > 0 && ((e.m_SubChannel != number && e.m_SubChannel != 0) || IsSoundSelect(e)))
            continue;
        m_EventList.AddTail(e);
        copied = true;
    }
    m_CachedPos = nullptr;
    if (copied)
        m_Modified = 1;
    return 0;
}

// Returns 0 when done, 1 without a source or a matching patch, 5 for an invalid number and 11 if
// this track already has events. All checks come before the first change, so a refused move leaves
// both tracks as they were.
int CEditorTrack::MoveSubTrack(CEditorTrack* source, int number, bool keepSource)
{
    if (!source)
        return 1;
    if (number <= 0)
        return 5;
    if (GetNumberEvents(0) > 0) {
        AfxMessageBox("Destination track is not empty.\nCannot move data to this track!\nPlease delete data in "
                      "destination track first!");
        return 11;
    }
    CPatchMIDI* snapshot = source->FindPatch(number);
    if (!snapshot)
        return 1;
    const CPatchMIDI copy = *snapshot;
    // Has to run before the events are copied. The copies are appended behind it, so the sound is
    // set before the first note.
    InsertPatchEvents(&copy);
    CopySubTrackEvents(source, number);
    if (!keepSource)
        source->DeleteSubTrackEvents(number, true);
    Rewind();
    return 0;
}

// Makes the sub-part active that sounds at the given tick. With program changes for sub-track 1 at
// tick 0 and sub-track 2 at 480, tick 100 selects sub-part 0 and tick 500 selects sub-part 1. If
// the first program change comes only after the tick, that one is used.
void CEditorTrack::SelectSubPartAt(int tick)
{
    PART_LUT* lut = m_pPart ? m_pPart->GetPartLut() : nullptr;
    if (!lut)
        return;
    int active = -1;
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = m_EventList.GetNext(pos);
        if (e.m_Ticks > tick && active >= 0)
            break;  // the sound in force at tick is known
        // Sub-tracks count from 1 and sub-parts from 0. The events must therefore have been
        // numbered before; a program change still numbered 0 yields -1, which is treated as no
        // sound.
        if ((e.m_Status & 0xF0) == 0xC0 && e.IsChannelMessage())
            active = e.m_SubChannel - 1;
    }
    // Taken only after the walk over the events, so that the table is locked just for the check
    // and the write.
    CPartLutLock lock(lut);
    // A track whose sound no program change sets plays its first sub-part.
    if (active < 0 && lut->SubPartCount > 0)
        active = 0;
    lut->ActiveSubPart = active;
}

// ---- Event editing ----

void CEditorTrack::Clear()
{
    // The base class empties the track, after which the current event and the next position would
    // refer to removed nodes.
    CRecordTrack::Clear();
    m_pCurrentEvent = nullptr;
    m_NextPosition = nullptr;
}

// Sorts copies of the source's events in by tick. The track itself is refused as a source because
// the walk would keep meeting its own insertions.
int CEditorTrack::MergeEvents(const CTrackMIDI* source)
{
    if (!source || source == this)
        return 0;
    // For a source in time order one walk through this track places every event; an event earlier
    // than the one before it starts the search at the head again.
    POSITION at = m_EventList.GetHeadPosition();
    int previous = INT_MIN;
    for (POSITION pos = source->m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = source->m_EventList.GetNext(pos);
        if (e.m_Ticks < previous)
            at = m_EventList.GetHeadPosition();
        previous = e.m_Ticks;
        // Goes past events at the same tick, so a merged event lands behind those already there.
        // Merging tick 480 into 0, 480 and 960 places it before 960.
        while (at && m_EventList.GetAt(at).m_Ticks <= e.m_Ticks)
            m_EventList.GetNext(at);
        if (at)
            m_EventList.InsertBefore(at, e);
        else
            m_EventList.AddTail(e);
    }
    m_Modified = 1;
    m_CachedPos = nullptr;
    return 0;
}

void CEditorTrack::InsertTrackShifted(const CTrackMIDI* source, int shift, int channel)
{
    // Decided before anything is inserted, as an empty track simply takes over the channel. A
    // second, different channel marks the track as holding several.
    if (m_EventList.IsEmpty() || m_Channel == TRACK_CHANNEL_NO_DATA)
        m_Channel = static_cast<unsigned char>(channel);
    else if (m_Channel != channel)
        m_Channel = TRACK_CHANNEL_SEVERAL;
    if (!source)
        return;
    for (POSITION pos = source->m_EventList.GetHeadPosition(); pos;) {
        CEventMIDI copy = source->m_EventList.GetNext(pos);
        copy.m_Ticks += shift;
        // Only channel messages carry a channel in their status; changing other events would turn
        // them into a different message.
        if (copy.IsChannelMessage())
            copy.SetChannel(static_cast<unsigned char>(channel));
        InsertEventReverse(&copy, false);
    }
}

// Copies the events of one channel from start up to but not including end, shifted, and moves the
// originals to the new channel. With start 1920, end 3840 and shift -1920 the copies lie from 0 to
// 1919. The copies stand at the tail and are not sorted in by tick.
int CEditorTrack::CopyRangeToStart(int start, int end, int channel, int newChannel, int shift)
{
    // A copy must not fall before tick 0. The earliest possible one lies at start plus shift, so a
    // single test covers the range; the sum is formed in 64 bits to avoid overflow.
    if (static_cast<long long>(start) + shift < 0)
        return -1;
    // Only the events present at the start are handled; the copies appended behind them are not.
    const int present = m_EventList.GetCount();
    POSITION pos = m_EventList.GetHeadPosition();
    for (int i = 0; i < present && pos; ++i) {
        CEventMIDI& e = m_EventList.GetNext(pos);
        if (!e.IsChannelMessage() || e.m_Status < 0x80 || e.m_Ticks < start || e.m_Ticks >= end ||
            e.GetChannel() != channel)
            continue;
        // Copied before the original changes its channel, so the copy keeps the old one.
        CEventMIDI copy = e;
        copy.m_Ticks += shift;
        m_EventList.AddTail(copy);
        e.SetChannel(static_cast<unsigned char>(newChannel));
    }
    m_CachedPos = nullptr;
    return 0;
}

// Inserts the event before or after the first event tagged for it. Without a tagged event or
// without an event to insert, it shows a message and returns null.
CEventMIDI* CEditorTrack::InsertAtMark(const CEventMIDI* event)
{
    POSITION mark = nullptr;
    for (POSITION pos = m_EventList.GetHeadPosition(); pos; m_EventList.GetNext(pos)) {
        const int tag = m_EventList.GetAt(pos).m_UserData1;
        if (tag == EVENT_TAG_INSERT_BEFORE || tag == EVENT_TAG_INSERT_AFTER) {
            mark = pos;
            break;
        }
    }
    if (!mark || !event) {
        AfxMessageBox("Error while inserting MIDI events!");
        return nullptr;
    }
    CEventMIDI& at = m_EventList.GetAt(mark);
    const bool before = at.m_UserData1 == EVENT_TAG_INSERT_BEFORE;
    at.m_UserData1 = EVENT_TAG_MARK;
    if (before)
        m_EventList.InsertBefore(mark, *event);
    else
        m_EventList.InsertAfter(mark, *event);
    m_CachedPos = nullptr;
    // Returns the first event with the temporary tag and clears that tag. If the inserted event
    // does not carry this tag itself, the result is the marked event and not the new one.
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        CEventMIDI& e = m_EventList.GetNext(pos);
        if (e.m_UserData1 == EVENT_TAG_MARK) {
            e.m_UserData1 = 0;
            return &e;
        }
    }
    return nullptr;
}

// Carries out the deletions and moves noted in the events' tags in one walk. The second user value
// says how: for a move it is the new tick, and for a note-on marked for deletion 2 means together
// with its note end. Afterwards all tags are cleared, handled or not.
void CEditorTrack::ApplyEventEdits()
{
    bool changed = false;
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        CEventMIDI& e = m_EventList.GetAt(pos);
        const int tag = e.m_UserData1;
        if (tag == EVENT_TAG_DELETE) {
            if (IsNoteOn(e) && e.m_UserData2 == 2) {
                POSITION after = pos;
                m_EventList.GetNext(after);
                CEventMIDI* off = SongNoteEnd(m_EventList, e, after);
                if (off) {
                    // The note end lies further on, so it is only tagged here and removed when the
                    // walk gets there. It may be a note-on with velocity 0; the value 1 keeps it
                    // from being taken for the start of another pair.
                    off->m_UserData1 = EVENT_TAG_DELETE;
                    off->m_UserData2 = 1;
                    pos = RemoveEventAt(pos);
                    changed = true;
                    continue;
                }
                // A note whose end cannot be found is kept, and the final pass clears its tag.
                m_EventList.GetNext(pos);
                continue;
            }
            pos = RemoveEventAt(pos);
            changed = true;
            continue;
        }
        if (tag >= EVENT_TAG_MOVE_FIRST && tag <= EVENT_TAG_MOVE_LAST) {
            // Works on a copy because the original is removed before the new place is found. The
            // tag of the copy is cleared first: when moved to a later tick, the walk meets the
            // event again and must not move it twice.
            CEventMIDI moved = e;
            moved.m_Ticks = e.m_UserData2;
            moved.m_UserData1 = 0;
            pos = RemoveEventAt(pos);
            InsertEventSorted(&moved);
            changed = true;
            continue;
        }
        m_EventList.GetNext(pos);
    }
    if (changed)
        m_Modified = 1;
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;)
        m_EventList.GetNext(pos).m_UserData1 = 0;
    m_Reserved = 0;
    m_CachedPos = nullptr;
    Rewind();
}

bool CEditorTrack::RemovePatchEvents()
{
    bool deleted = false;
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        if (IsSoundSelect(m_EventList.GetAt(pos))) {
            pos = RemoveEventAt(pos);
            deleted = true;
        } else {
            m_EventList.GetNext(pos);
        }
    }
    // The patch list goes in any case, as its entries describe sounds the events no longer select.
    // The return value tells only whether events were removed.
    m_PatchList.RemoveAll();
    if (deleted) {
        m_Modified = 1;
        Rewind();
    }
    return deleted;
}

// Removes a change that sets a controller to the value it already has. For volume 100, 100, 90 and
// 100 on one channel only the second goes; the last stays because 90 is in force by then.
void CEditorTrack::RemoveRepeatedControllers(int* count)
{
    // The value in force per channel and controller; -1 before the first change.
    int inForce[16][128];
    for (auto& channel : inForce)
        for (int& value : channel)
            value = -1;
    int deleted = 0;
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = m_EventList.GetAt(pos);
        // The test for data below 128 also protects the index into the table.
        if ((e.m_Status & 0xF0) == 0xB0 && e.IsChannelMessage() && e.m_Data1 < 128 && IsRepeatFiltered(e.m_Data1)) {
            int& value = inForce[e.m_Status & 0x0F][e.m_Data1];
            if (value == e.m_Data2) {
                pos = RemoveEventAt(pos);
                ++deleted;
                continue;
            }
            value = e.m_Data2;
        }
        m_EventList.GetNext(pos);
    }
    if (deleted > 0) {
        m_Modified = 1;
        m_CachedPos = nullptr;
    }
    if (count) {
        *count = deleted;
        Rewind();
    }
}

int CEditorTrack::ScaleTicks(double factor)
{
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        CEventMIDI& e = m_EventList.GetNext(pos);
        const double scaled = static_cast<double>(e.m_Ticks) * factor;
        // Fractions are cut off: at a factor of 0.25 tick 481 becomes 120. Values beyond the range
        // of int are clamped first, because converting them would be undefined.
        e.m_Ticks = scaled >= INT_MAX ? INT_MAX : scaled <= INT_MIN ? INT_MIN : static_cast<int>(scaled);
    }
    return 0;
}

// An event exactly on the closing bar line already belongs to the next bar. With 480 ticks per
// bar, events at 1920 move to 1919 and so stay in the fourth bar; a last event at 1900 is left
// alone.
int CEditorTrack::MoveEndEventsIntoBar(int ticksPerBar)
{
    if (ticksPerBar <= 0 || m_EventList.IsEmpty())
        return 0;
    const int last = m_EventList.GetTail().m_Ticks;
    // Tick 0 is a multiple of any bar length but must not be moved, as it would become -1.
    if (last == 0 || last % ticksPerBar != 0)
        return 0;
    // Walks back from the tail and stops at the first different tick. This relies on the events
    // being in time order.
    for (POSITION pos = m_EventList.GetTailPosition(); pos;) {
        CEventMIDI& e = m_EventList.GetPrev(pos);
        if (e.m_Ticks != last)
            break;
        e.m_Ticks = last - 1;
    }
    return 0;
}

// Gives every event the same tag and value, so a later search by tag starts from a known state.
int CEditorTrack::SetEventTags(int tag, int value)
{
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;)
        m_EventList.GetNext(pos).SetUserData(tag, value);
    return 0;
}

// ---- Queries ----

bool CEditorTrack::HasChannelEvents() const
{
    // Stops at the first channel message; a track with only meta or system events gives false.
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;)
        if (m_EventList.GetNext(pos).IsChannelMessage())
            return true;
    return false;
}

// A single note-off is enough for true, unlike in CountNoteOns. Number 0 looks at the whole track.
bool CEditorTrack::HasNotes(int number) const
{
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = m_EventList.GetNext(pos);
        if (IsNote(e) && OfSubTrack(e, number))
            return true;
    }
    return false;
}

// DeterminePatches uses this to add up how many notes each sub-track plays.
int CEditorTrack::CountNoteOns(int number) const
{
    int n = 0;
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = m_EventList.GetNext(pos);
        if (IsNoteOn(e) && OfSubTrack(e, number))
            ++n;
    }
    return n;
}

int CEditorTrack::CountSysEx(BYTE byte1, BYTE byte2) const
{
    int n = 0;
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = m_EventList.GetNext(pos);
        // The size is tested before the first two data bytes are read, so shorter messages are
        // passed over.
        if (e.m_Status == 0xF0 && e.m_DataExtended && e.m_SizeDataExtended >= 2 && e.m_DataExtended[0] == byte1 &&
            e.m_DataExtended[1] == byte2)
            ++n;
    }
    return n;
}

// Gives the first value in the list, that is, the setting the track starts with and not the last
// one. 255 lies outside the MIDI data range and means that the controller does not occur.
int CEditorTrack::GetControllerValue(int controller, int number) const
{
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = m_EventList.GetNext(pos);
        if ((e.m_Status & 0xF0) == 0xB0 && e.IsChannelMessage() && e.m_Data1 == controller && OfSubTrack(e, number))
            return e.m_Data2;
    }
    return 255;
}

// Takes the head of the list, which is the earliest event only while the list is in time order. -1
// means an empty track.
int CEditorTrack::GetFirstEventTick() const
{
    return m_EventList.IsEmpty() ? -1 : m_EventList.GetHead().m_Ticks;
}

int CEditorTrack::GetFirstNoteOnTick(int number) const
{
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = m_EventList.GetNext(pos);
        if (IsNoteOn(e) && OfSubTrack(e, number))
            return e.m_Ticks;
    }
    return -1;
}

CEventMIDI* CEditorTrack::GetLastEvent()
{
    return m_EventList.IsEmpty() ? nullptr : &m_EventList.GetTail();
}

// Returns the first event with the tag, or null. The pointer leads into the list and ends with the
// event's removal.
CEventMIDI* CEditorTrack::FindEvent(int tag)
{
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        CEventMIDI& e = m_EventList.GetNext(pos);
        if (e.m_UserData1 == tag)
            return &e;
    }
    return nullptr;
}

// Unpacks one word: bits 0 to 3 hold the channel, bits 4 to 8 the state, and from bit 10 on stands
// the marker plus one. A stored 0 thus reads as marker -1, meaning none. Outputs that are not
// wanted may be null.
void CEditorTrack::GetStyleAssignment(int* state, int* channel, int* marker) const
{
    if (state)
        *state = static_cast<int>((m_StyleAssignment >> 4) & 0x1F);
    if (channel)
        *channel = static_cast<int>(m_StyleAssignment & 0x0F);
    if (marker)
        *marker = static_cast<int>(m_StyleAssignment >> 10) - 1;
}

// The state is always replaced, while a null channel or marker keeps its present value. State 5,
// channel 9 and marker 2 give 3 << 10 | 5 << 4 | 9, which is 0xC59.
std::uint32_t CEditorTrack::SetStyleAssignment(int state, const int* channel, const int* marker)
{
    int currentChannel;
    int currentMarker;
    GetStyleAssignment(nullptr, &currentChannel, &currentMarker);
    const int c = channel ? *channel : currentChannel;
    const int m = marker ? *marker : currentMarker;
    m_StyleAssignment = static_cast<std::uint32_t>(m + 1) << 10 | static_cast<std::uint32_t>(state & 0x1F) << 4 |
                        static_cast<std::uint32_t>(c & 0x0F);
    return m_StyleAssignment;
}

// Collects copies of the events in the master track of a temporary song, so this track is not
// changed. A failure is shown in a message box and its code passed on.
int CEditorTrack::WriteMidiFile(const char* path) const
{
    CSongMIDI song;
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;)
        song.m_MasterTrack.m_EventList.AddTail(m_EventList.GetNext(pos));
    CString base = path ? path : "";
    const int result = song.Write(&base, 1, false);
    if (result != 0)
        AfxMessageBox("Error during export of data to MIDI file.\nData not successfully written to file!");
    return result;
}

// Returns true when no position can be given, that is, without parameters or with a resolution or
// numerator below 1; all outputs are then 0. Otherwise bar and beat count from 1 and the tick from
// 0.
bool TicksToBarBeat(int position, const CSongPara* para, int* bar, int* beat, int* tick)
{
    int b = 0;
    int t = 0;
    int k = 0;
    bool none = !para || para->m_Resolution < 1 || para->m_Numerator < 1;
    if (!none) {
        const unsigned p = static_cast<unsigned>(position);
        const unsigned resolution = static_cast<unsigned>(para->m_Resolution);
        const unsigned numerator = static_cast<unsigned>(para->m_Numerator);
        // With resolution 120 and numerator 4, position 1000 is 8 whole beats and 40 ticks, which
        // gives bar 3, beat 1, tick 40. One beat is one resolution unit; the denominator plays no
        // part.
        b = static_cast<int>((p / resolution) / numerator + 1);
        t = static_cast<int>((p / resolution) % numerator + 1);
        k = static_cast<int>(p % resolution);
    }
    if (bar)
        *bar = b;
    if (beat)
        *beat = t;
    if (tick)
        *tick = k;
    return none;
}
