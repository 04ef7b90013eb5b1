// CEditorSong: the first processing of a song or style, the initial assignment of tracks to
// instrument parts, the configuration of the instruments from the substitutes, and the checks and
// edits of track and part assignments.
#include "app/songs/CEditorSong.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/CSoundBox.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundRecord.h"
#include "app/instruments/SuggestedSound.h"
#include "app/shared/ThreadMessages.h"
#include "app/songs/CSongApplication.h"
#include "app/songs/SongsInternal.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"

namespace {

// The basic part parameters that the initial assignment takes from a sub-track.
constexpr int kBasicParameters[9] = {7, 11, 10, 91, 93, 130, 129, 131, 134};

// What the initial assignment takes of each sub-track, gathered in one walk of the track: events
// of the sub-track (shared ones included), notes, the first note-on and the first value of each
// basic parameter among its events and the shared ones.
struct SubTrackStats {
    // Events of sub-channel 0 are counted in the entry with index 0, so a sub-track's own count
    // leaves them out; InitialAssignment adds the two counts together.
    int own = 0;
    bool notes = false;
    // Stays -1 until a note-on is met. A sub-track that holds only note-offs has notes set while
    // this remains -1.
    int firstNote = -1;
    // 0xFF marks a parameter that has no value yet. It cannot clash with a real one, because MIDI
    // data bytes end at 127.
    BYTE values[9] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};

// The result has count + 1 entries: index 0 for the shared events, 1 to count for the sub-tracks.
// "First" means first in list order, so the values and the first note tick are the earliest ones
// only if the event list is sorted by time.
std::vector<SubTrackStats> CollectStats(const CEditorTrack& track, int count)
{
    std::vector<SubTrackStats> stats(static_cast<size_t>(count) + 1);
    std::vector<BYTE> sharedValues(9, 0xFF);
    for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = track.m_EventList.GetNext(pos);
        const int sub = e.m_SubChannel;
        // A sub-channel above the number of sub-tracks has no entry in stats; without this test
        // the indexing below would run past the end of the vector.
        if (sub > count)
            continue;
        SubTrackStats& s = stats[static_cast<size_t>(sub)];
        ++s.own;
        // Events that are not channel messages still count towards own, but they carry neither
        // notes nor controller values. The status is tested before its upper four bits are taken
        // as the message kind.
        if (!e.IsChannelMessage() || e.m_Status < 0x80)
            continue;
        const int kind = e.m_Status & 0xF0;
        // Notes on sub-channel 0 are left out, since they belong to no single sub-track. Note-offs
        // count as notes too, but only a note-on can set the first tick.
        if (sub > 0 && (kind == 0x80 || kind == 0x90)) {
            s.notes = true;
            if (kind == 0x90 && s.firstNote < 0)
                s.firstNote = e.m_Ticks;
        }
        if (kind != 0xB0)
            continue;
        for (int i = 0; i < 9; ++i) {
            if (e.m_Data1 != kBasicParameters[i])
                continue;
            // Example: with two sub-tracks, sub-track 2 sets parameter 7 to 80 and a shared change
            // to 100 follows. Sub-track 1 gets 100 and sub-track 2 keeps 80. If sub-track 1 later
            // sets 60 itself, its entry stays at 100, because a filled entry is not replaced.
            if (sub == 0) {
                // A shared change is the first value of every sub-track that has none yet.
                for (int k = 1; k <= count; ++k)
                    if (stats[static_cast<size_t>(k)].values[i] == 0xFF)
                        stats[static_cast<size_t>(k)].values[i] = e.m_Data2;
            } else if (s.values[i] == 0xFF) {
                s.values[i] = e.m_Data2;
            }
        }
    }
    return stats;
}

// The sub-table of a part's sub-part and its table, when both exist (the caller then holds the
// returned lock's table).
SUBPART_LUT* SubTable(CInstrumentPart* part, int subPart, PART_LUT** table)
{
    PART_LUT* lut = part ? part->GetPartLut() : nullptr;
    if (table)
        *table = lut;
    // The index is checked against the current count on each call. Callers that looked at the
    // count before taking the lock therefore call this again under it, and null tells them that
    // the sub-part has gone in the meantime.
    if (!lut || subPart < 0 || subPart >= lut->SubPartCount)
        return nullptr;
    return &lut->SubParts[subPart];
}

// Moves the events, snapshots, name and channel of a track into an empty one.
void MoveTrackData(CEditorTrack& from, CEditorTrack& to)
{
    // Taking from the head and adding at the tail keeps the order. The target has to be empty, as
    // its own entries would otherwise stay in front of the moved ones.
    while (!from.m_EventList.IsEmpty())
        to.m_EventList.AddTail(from.m_EventList.RemoveHead());
    while (!from.m_PatchList.IsEmpty())
        to.m_PatchList.AddTail(from.m_PatchList.RemoveHead());
    to.m_Name = from.m_Name;
    to.m_Channel = from.m_Channel;
    // A remembered list position belongs to the earlier contents of the list and must not be used
    // on the new ones.
    to.m_CachedPos = nullptr;
    from.Clear();
    // The emptied track must not keep its old channel number, or it would still look like a track
    // bound to that channel.
    from.m_Channel = TRACK_CHANNEL_NO_DATA;
}

bool IsSoundOf(CInstrument* instrument, int key)
{
    // A missing instrument and a negative key, such as an unset one, both give false, so callers
    // can pass lookup results on without testing them first.
    return instrument && key >= 0 && instrument->FindSoundIndexByKey(key) >= 0;
}

// The channel a substitute's notes are played on: its track's, else the one of the file.
int PlayedChannel(const CEditorSong& song, const CSubstitute& s)
{
    // The range test also keeps substitutes that stand for no song track, such as the control
    // track's, from indexing m_Tracks. A track channel outside 0 to 15 falls through to the file's
    // channel, which InitialAssignment sets to -1 when there was none.
    if (s.m_Track >= 0 && s.m_Track < SONG_TRACKS) {
        const int channel = song.m_Tracks[s.m_Track].GetChannel();
        if (channel >= 0 && channel <= 15)
            return channel;
    }
    return s.m_OriginalChannel;
}

} // namespace

int InstrumentGmLevel(int id)
{
    // Ids 0 to 3, -2 and -18 to -11 give 2, only -1 gives 1, and the rest give 0: -11 gives 2,
    // while -10 and 4 give 0. InitialAssignment needs at least 1 to assume program 0, and
    // ApplySubTrackSetting hands the level on to SendTrackSetup.
    if ((id >= 0 && id <= 3) || id == -2 || (id >= -18 && id <= -11))
        return 2;
    return id == -1 ? 1 : 0;
}

// ---- First processing and initial assignment ----

int CEditorSong::FirstProcessing(int styleFlag)
{
    // Only a song has its sub-tracks determined and its original instrument chosen here; for a
    // style both steps are skipped and the stored original id is used. Leaving the choice without
    // IDOK returns 1 before any substitute is made.
    if (styleFlag == 0) {
        // This has to come before InitialAssignment, which makes one substitute for each entry of
        // a track's patch list and reads the sub-channel numbers of the events.
        for (CEditorTrack& track : m_Tracks)
            track.DetermineSubTracks(nullptr, nullptr);
        // The id starts as the target's, so the target also becomes the original instrument if the
        // call returns IDOK and leaves the value as it is.
        int id = m_TargetInstrumentId;
        if (!m_pApp || m_pApp->ChooseOriginalInstrument(this, nullptr, &id) != IDOK)
            return 1;
        m_OriginalInstrumentId = static_cast<std::int16_t>(id);
    }
    const int result = InitialAssignment(styleFlag);
    if (result != 0)
        return result;
    // The suggestions work on the substitutes, so they can only follow an assignment that
    // succeeded.
    SuggestSubstitutes();
    return 0;
}

// Returns 0 when the substitutes were made and 1 when a check stopped the work, after the user has
// been told. The instrument checks come before any track is touched. Tracks that are merely
// skipped are reported, but do not change the result.
int CEditorSong::InitialAssignment(int styleFlag)
{
    const bool style = styleFlag != 0;
    CInstrumentApplication* instruments = SongInstruments(m_pApp);
    CInstrument* target = SongFindInstrument(m_pApp, m_TargetInstrumentId);
    CString text;
    // This message is only set here, not shown. The checks of the target below may replace it, so
    // the user sees one box, and a problem with the target takes precedence over a missing
    // original instrument.
    if (!SongFindInstrument(m_pApp, m_OriginalInstrumentId) &&
        !(m_pApp && m_pApp->FindUserInstrument(m_OriginalInstrumentId)))
        text = "The original instrument selected is not available in MIRUVO.\nPlease re-load it as user-defined "
               "instrument.";
    if (!target)
        text = "The instrument selected for initial\nassignment is not available!\nPlease try again and select\na "
               "different instrument!";
    else if (!SongInstrumentEnabled(m_pApp, m_TargetInstrumentId))
        text = "The instrument you selected is not enabled in the \"Global Settings\"!\nPlease change or enable the "
               "instrument and try again!";
    else if (!target->GetInputThread())
        text = "The instrument selected for initial assignment\ndoes not have an active MIDI input thread!\nPlease try "
               "again and select\na different instrument!";
    if (!text.IsEmpty()) {
        SongBox(m_pApp, text, MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    const char* family = target->m_MakerName.GetString();
    const char* model = target->m_ModelName.GetString();

    // Song tracks whose events all carry one channel move to the internal track of that channel;
    // origin[] keeps the file track of each internal track. All of them are taken out first, so
    // that tracks may swap their places.
    int origin[SONG_TRACKS];
    // Tracks that stay in place are their own origin. Only the entries of channels that receive a
    // lifted track are changed below.
    for (int j = 0; j < SONG_TRACKS; ++j)
        origin[j] = j;
    if (!style) {
        std::unique_ptr<CEditorTrack> lifted[SONG_TRACKS];
        for (int j = 0; j < SONG_TRACKS; ++j) {
            CEditorTrack& track = m_Tracks[j];
            // Channels above 15 are marks, such as several channels or no data, and such tracks
            // stay where they are. Channel and index both count from 0: a track at index 5 whose
            // events are on channel 9 is lifted, while one at index 9 is already in its place.
            if (!track.HasEvents() || track.m_Channel > 15 || track.m_Channel == j)
                continue;
            lifted[j] = std::make_unique<CEditorTrack>();
            MoveTrackData(track, *lifted[j]);
        }
        // Example: track 0 holds channel 1 and track 1 holds channel 0. Both have been lifted, so
        // each finds its place free. Moving them one by one would have found the other track's
        // events still in the way.
        for (int j = 0; j < SONG_TRACKS; ++j) {
            if (!lifted[j])
                continue;
            const int channel = lifted[j]->m_Channel;
            CEditorTrack& into = m_Tracks[channel];
            // A place can be taken by a track that stayed there or by a lower track of the same
            // channel put back earlier in this loop. The first one keeps it; the later one is
            // reported, and its data ends with lifted[].
            if (into.HasChannelEvents()) {
                text.Format("Track %d of the data read from the file\nhas MIDI events with MIDI channel %d.\nThe "
                            "software re-arranges the tracks and wants to move the events of track %d of the file to "
                            "the internal track %d.\nBut unfortunately there are already MIDI events on track "
                            "%d.\nTherefore the events of track %d of the file cannot be moved and will be lost.\n\nTo "
                            "avoid this please modify your file accordingly and try it again.",
                            j + 1, channel + 1, j + 1, channel + 1, channel + 1, j + 1);
                SongBox(m_pApp, text, MB_OK | MB_ICONEXCLAMATION);
                continue;
            }
            // The internal track may hold events without a channel (names, markers): they stay.
            if (into.HasEvents())
                into.MergeEvents(lifted[j].get());
            else
                MoveTrackData(*lifted[j], into);
            for (POSITION pos = lifted[j]->m_PatchList.GetHeadPosition(); pos;)
                into.m_PatchList.AddTail(lifted[j]->m_PatchList.GetNext(pos));
            // The track that brings the channel's events names it (not a conductor track it joins).
            if (!lifted[j]->m_Name.IsEmpty())
                into.m_Name = lifted[j]->m_Name;
            into.m_Channel = static_cast<unsigned char>(channel);
            // Keeps the file's numbering for the substitutes: a track lifted from index 5 to
            // channel 9 gives origin[9] = 5, which ends up in m_OriginalTrack.
            origin[channel] = j;
        }
    }

    // Tracks that hold data, and the highest of them.
    int used = 0;
    int highest = -1;
    for (int j = 0; j < SONG_TRACKS; ++j) {
        // In a style, a track that has patches but no events counts as data as well, since the
        // loop below makes style substitutes from the patch list alone.
        const bool data = m_Tracks[j].HasEvents() || (style && !m_Tracks[j].m_PatchList.IsEmpty());
        if (!data)
            continue;
        ++used;
        highest = j;
    }
    // A style may hold data on the tracks with index 0 to 9 only. A higher one ends the loading
    // before any substitute exists.
    if (style && highest > 9) {
        text.Format("Track %d of style contains data.\nBut styles can only handle data on dedicated style "
                    "tracks!\nError while loading the style!",
                    highest);
        SongBox(m_pApp, text, MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    // Example: a target with 8 parts gives a limit of 8. If the tracks 0 to 9 all hold data, used
    // is 10 and the message says that 2 tracks will be ignored. This only warns; the tracks are
    // left out by the part check in the loop below.
    const int limit = std::min(target->m_PartCount, 16);
    if (!style && highest + 1 >= limit && used > limit) {
        text.Format("The data read from file has %d tracks.\nBut %s %s supports\nonly %d tracks simultaneously!\n%d "
                    "tracks will be ignored!",
                    used, family, model, limit, used - limit);
        SongBox(m_pApp, text, MB_OK | MB_ICONEXCLAMATION);
    }

    for (int j = 0; j < SONG_TRACKS; ++j) {
        CEditorTrack& track = m_Tracks[j];
        if (style) {
            if (track.m_PatchList.IsEmpty())
                continue;
        } else {
            if (!track.HasEvents())
                continue;
            // A part receives on one channel, so a track with mixed channels cannot be given to
            // one. It is skipped with a message, and the tracks after it are still assigned.
            if (track.m_Channel == TRACK_CHANNEL_SEVERAL) {
                text.Format("Track %d of the data read from file has MIDI events with different MIDI channels.\nBut "
                            "this software expects only one MIDI channel for each track.\nIf you want to work with "
                            "the data on track %d,\nplease modify your file accordingly and try it again.\nWith the "
                            "data provided, the events in track %d will be ignored!",
                            j + 1, j + 1, j + 1);
                SongBox(m_pApp, text, MB_OK | MB_ICONEXCLAMATION);
                continue;
            }
        }
        // The part index is the track index, so gaps between used tracks stay gaps. With 8 parts,
        // a track at index 9 has no part even if few other tracks are used. The first such track
        // ends the loop, because the ones after it lie higher still.
        const int p = j;
        if (p >= target->m_PartCount) {
            text.Format("The data read from file has more than %d tracks.\nBut %s %s supports\nonly %d tracks "
                        "simultaneously!\nThe remaining racks will be ignored!",
                        target->m_PartCount, family, model, target->m_PartCount);
            SongBox(m_pApp, text, MB_OK | MB_ICONEXCLAMATION);
            break;
        }
        const int channel = track.m_Channel;
        track.AssignInstrument(m_TargetInstrumentId, p, false, instruments);
        // The part has to listen on the channel that the track's events carry. A track whose
        // channel value is a mark above 15 leaves the part's receive channel as it is.
        if (channel <= 15) {
            CInstrumentPart* part = SongPart(target, p);
            if (part)
                target->SetPartRxChannel(this, p, part->GetRxChannel(), channel, instruments);
        }

        // A track without any patch still gets one substitute. With three patches, k runs from 1
        // to 3: k is the sub-channel number in the events and the patch, while m_SubTrack and
        // m_SubPart hold k - 1, from 0 to 2.
        const int count = std::max(1, track.m_PatchList.GetCount());
        const std::vector<SubTrackStats> stats = style ? std::vector<SubTrackStats>() : CollectStats(track, count);
        const bool channelEvents = track.HasChannelEvents();
        for (int k = 1; k <= count; ++k) {
            CSubstitute s;
            s.m_Track = j;
            s.m_SubTrack = k - 1;
            CPatchMIDI* patch = track.FindPatch(k);
            // A style asks the track anew for each sub-track and takes its event count from the
            // patch; a song uses the numbers gathered in the one walk above.
            if (style) {
                s.m_EventCount = patch ? patch->GetUseCount() : 0;
                s.m_HasNotes = track.HasNotes(k) ? 1 : 0;
                s.m_FirstNoteTick = track.GetFirstNoteOnTick(k);
            } else {
                const SubTrackStats& st = stats[static_cast<size_t>(k)];
                // Shared events act on each sub-track, so they are counted in each one. The counts
                // of a track's substitutes therefore add up to more than its events as soon as it
                // has shared ones.
                s.m_EventCount = st.own + stats[0].own;
                s.m_HasNotes = st.notes ? 1 : 0;
                s.m_FirstNoteTick = st.firstNote;
                // A parameter the file never sets is not written, so the substitute keeps its
                // initial value for it.
                for (int i = 0; i < 9; ++i)
                    if (st.values[i] != 0xFF)
                        s.m_Values[kBasicParameters[i]] = st.values[i];
            }
            s.m_HasChannelData = channelEvents ? 1 : 0;
            s.m_OriginalInstrumentId = m_OriginalInstrumentId;
            s.m_OriginalTrack = origin[j];
            s.m_OriginalChannel = channel <= 15 ? channel : -1;
            // The patch is null when the track has an empty patch list and count was raised to 1.
            if (patch) {
                PatchSetValues(&s.m_OriginalPatch, patch->m_Program, patch->m_BankMSB, patch->m_BankLSB);
                PatchDetermineID(&s.m_OriginalPatch);
            }
            // A channel of a General MIDI instrument plays program 0 until a program change says
            // otherwise: on channel 10 the standard drum set, on the others the first sound.
            if (s.m_OriginalPatch.Program == 0xFF && channel <= 15 && InstrumentGmLevel(m_OriginalInstrumentId) >= 1) {
                // Only the program is filled in. Bank values found in the file are passed back
                // unchanged, and the id is determined again because it depends on the completed
                // patch.
                PatchSetValues(&s.m_OriginalPatch, 0, s.m_OriginalPatch.BankMSB, s.m_OriginalPatch.BankLSB);
                PatchDetermineID(&s.m_OriginalPatch);
            }
            if (s.m_OriginalPatch.Program != 0xFF)
                s.FormatOriginalSoundName(nullptr, instruments);
            // The sound name serves as the fallback, so it has to be formatted before this line.
            s.m_OriginalTrackName = track.m_Name.IsEmpty() ? s.m_OriginalSoundName : track.m_Name;
            s.m_pInstrument = target;
            s.m_InstrumentId = m_TargetInstrumentId;
            s.m_PartIndex = p;
            s.m_SubPart = k - 1;
            m_Substitutes.push_back(s);
        }
    }

    const int targetId = m_TargetInstrumentId;
    const int originalId = m_OriginalInstrumentId;
    EnsureControlTrackSubstitute(&targetId, &originalId);
    m_UsedTrackCount = -1;
    SetModifiedFlag();
    return 0;
}

// Can be called repeatedly: an existing control substitute is updated, and a new one is added only
// if there is none. A null targetId stands for the song's own target, while a null originalId
// leaves the stored original id alone. The result is always 0.
int CEditorSong::EnsureControlTrackSubstitute(const int* targetId, const int* originalId)
{
    CSubstitute* control = nullptr;
    for (CSubstitute& s : m_Substitutes)
        if (s.m_Track == SUBSTITUTE_CONTROL_TRACK) {
            control = &s;
            break;
        }
    if (!control) {
        CSubstitute s;
        s.m_Track = SUBSTITUTE_CONTROL_TRACK;
        m_Substitutes.push_back(s);
        // The pointer is taken after push_back, because the local s is copied and the vector may
        // move its elements when it grows. For the same reason, callers must not hold pointers to
        // substitutes across this call.
        control = &m_Substitutes.back();
    }
    const int target = targetId ? *targetId : m_TargetInstrumentId;
    CInstrument* instrument = SongFindInstrument(m_pApp, target);
    m_ControlTrack.m_InstrumentId = static_cast<std::int16_t>(target);
    m_ControlTrack.m_pInstrument = instrument;
    if (originalId)
        control->m_OriginalInstrumentId = static_cast<std::int16_t>(*originalId);
    control->m_InstrumentId = static_cast<std::int16_t>(target);
    control->m_pInstrument = instrument;
    return 0;
}

// Rebuilds the track bindings from substitutes that already exist, the reverse of
// InitialAssignment. The song's original instrument becomes the first one set among the track
// substitutes, or INSTRUMENT_NONE if none has one.
void CEditorSong::BindTracksToSubstitutes(int targetId)
{
    CInstrumentApplication* instruments = SongInstruments(m_pApp);
    int originalId = INSTRUMENT_NONE;
    for (const CSubstitute& s : m_Substitutes) {
        if (s.m_Track < 0 || s.m_Track >= SONG_TRACKS)
            continue;
        if (originalId == INSTRUMENT_NONE)
            originalId = s.m_OriginalInstrumentId;
        if (s.m_InstrumentId != INSTRUMENT_NONE)
            m_Tracks[s.m_Track].AssignInstrument(s.m_InstrumentId, s.m_PartIndex, false, instruments);
    }
    m_TargetInstrumentId = static_cast<std::int16_t>(targetId);
    m_OriginalInstrumentId = static_cast<std::int16_t>(originalId);
    EnsureControlTrackSubstitute(&targetId, &originalId);
}

// ---- Configuration of the instruments ----

namespace {

// Whether the substitute's instrument is enabled and has its input thread, which holds its tables.
bool PlaysOnEnabled(CSongApplication* app, const CSubstitute* s)
{
    CInstrument* instrument = SongFindInstrument(app, s->m_InstrumentId);
    return instrument && SongInstrumentEnabled(app, s->m_InstrumentId) && instrument->GetInputThread();
}

} // namespace

// The track setups are sent only after the tables were configured without error, since they look
// at the sound each sub-part has by then.
int CEditorSong::SetUpInstruments(CEditorSong* settings, bool report, bool again)
{
    const int result = ConfigureInstruments(settings, true, report, again);
    if (result == 0)
        ApplySubTrackSettings(settings, again);
    return result;
}

// Carries choices from the instrument's tables back into the substitutes. Only a sound whose
// origin is SUBPART_SOUND_DEFINED is taken; for any other origin the substitute keeps its former
// selection.
void CEditorSong::KeepChosenSounds(int instrumentId)
{
    CInstrument* instrument = SongFindInstrument(m_pApp, instrumentId);
    if (!instrument)
        return;
    for (CSubstitute& s : m_Substitutes) {
        if (s.m_Track < 0 || s.m_InstrumentId != instrumentId)
            continue;
        const SUBPART_SOUND sound = instrument->GetSubPartSound(s.m_PartIndex, s.m_SubPart);
        if (sound.Origin == SUBPART_SOUND_DEFINED)
            s.m_SelectedSound = sound.Key;
    }
}

// Works in two passes: the first makes room for the sub-parts, the second writes received patch,
// suggestion, selection and part settings into the tables. Returns 0, 1 if the allocation failed,
// or 836 if a substitute, its table or its sub-part is not there. With allocate false, the
// sub-parts must exist already.
int CEditorSong::ConfigureInstruments(CEditorSong* settings, bool allocate, bool report, bool again)
{
    CInstrumentApplication* instruments = SongInstruments(m_pApp);
    const int count = static_cast<int>(m_Substitutes.size());
    // Only a repeated configuration leaves out substitutes whose instrument is disabled or has no
    // input thread. In the first one they are not skipped, and a missing table ends it with an
    // error.
    auto left = [&](const CSubstitute* s) { return again && !PlaysOnEnabled(m_pApp, s); };
    if (allocate) {
        if (report)
            SongReport(m_pApp, "Configure Instruments: Allocate Memory of Sub-Parts");
        for (int i = 0; i < count; ++i) {
            CSubstitute* s = GetSubstituteFor(i, settings);
            if (!s || s->m_PartIndex < 0 || s->m_SubPart < 0 || left(s))
                continue;
            CInstrument* instrument = SongFindInstrument(m_pApp, s->m_InstrumentId);
            CInstrumentPart* part = SongPart(instrument, s->m_PartIndex);
            if (!part || s->m_SubPart < SongSubPartCount(part))
                continue;
            // Looks ahead so that a part grows once to its final size. Example: a part has 1
            // sub-part and the substitutes need the indexes 0, 1 and 2. Index 0 fits already; at
            // index 1 the search finds 2 further on and asks for 3, after which index 2 fits.
            int needed = s->m_SubPart + 1;
            for (int j = i + 1; j < count; ++j) {
                const CSubstitute* later = GetSubstituteFor(j, settings);
                if (later && later->m_InstrumentId == s->m_InstrumentId && later->m_PartIndex == s->m_PartIndex)
                    needed = std::max(needed, later->m_SubPart + 1);
            }
            if (instrument->InitPartSubParts(part, needed) != 0) {
                SongBox(m_pApp, "Cannot allocate memory for track and part data!", MB_OK | MB_ICONSTOP);
                return 1;
            }
        }
        if (report)
            SongReport(m_pApp, "Configure Instruments: Memory successfully allocated");
    }
    if (report)
        SongReport(m_pApp, "Configure Instruments: Sounds will be assigned to the Sub-Parts");

    int result = 0;
    for (int i = 0; i < count && result == 0; ++i) {
        // The control track's substitute has no sub-part to fill. It is recognised in the song's
        // own list, before GetSubstituteFor may fail on it and end the loop with an error.
        const int trackIndex = m_Substitutes[static_cast<size_t>(i)].m_Track;
        if (trackIndex == SUBSTITUTE_CONTROL_TRACK || trackIndex == SUBSTITUTE_CONTROL_TRACK_MARK)
            continue;
        CSubstitute* s = GetSubstituteFor(i, settings);
        if (!s) {
            result = 836;
            break;
        }
        if (left(s))
            continue;
        CInstrument* instrument = SongFindInstrument(m_pApp, s->m_InstrumentId);
        s->m_pInstrument = instrument;
        CInstrumentPart* part = SongPart(instrument, s->m_PartIndex);
        PART_LUT* lut = part ? part->GetPartLut() : nullptr;
        // A first check without the lock. The count can still change until the lock is held, which
        // is why SubTable checks the index again below.
        if (!lut || s->m_SubPart < 0 || s->m_SubPart >= SongSubPartCount(part)) {
            result = 836;
            break;
        }
        if (s->m_OriginalPatch.Program != 0xFF)
            part->SetReceivedPatch(s->m_OriginalPatch.Program, s->m_OriginalPatch.BankMSB, s->m_OriginalPatch.BankLSB,
                                   s->m_SubPart);
        const bool suggested = IsSoundOf(instrument, s->m_SuggestedSound);
        const bool selected = IsSoundOf(instrument, s->m_SelectedSound);
        instrument->MarkPartSoundChanged(s->m_PartIndex);  // the panes show the sub-part's sound anew
        CPartLutLock lock(lut);
        SUBPART_LUT* sub = SubTable(part, s->m_SubPart, nullptr);
        if (!sub) {
            result = 836;  // removed by the input thread meanwhile
            break;
        }
        if (suggested)
            sub->ReservedKey = s->m_SuggestedSound;
        // Given again, a sound chosen for the sub-part since stays.
        if (selected && !(again && instrument->IsSoundChosen(sub->DefinedKey)))
            SubPartSetDefinedSound(sub, s->m_SelectedSound);
        // A negative index means that no sub-part is active yet. An index already set, perhaps by
        // an earlier substitute of the same part, is kept.
        if (lut->ActiveSubPart < 0)
            lut->ActiveSubPart = 0;
        // The part settings the substitute holds (the sound is its keys').
        for (int entry = 0; entry < SUBSTITUTE_VALUES; ++entry) {
            // Values above 127 are no MIDI data and mean that the substitute has no setting.
            // Program and bank are left out because the sound is given by the keys written above;
            // setting them here as well would be a second source for the same thing.
            const BYTE value = s->m_Values[entry];
            if (value > 127 || entry == PART_PARAMETER_PROGRAM || entry == PART_PARAMETER_BANK_MSB ||
                entry == PART_PARAMETER_BANK_LSB)
                continue;
            SubPartLutSetValue(sub, entry, nullptr, &value, nullptr);
        }
    }
    if (report) {
        CString text;
        text.Format("Configure Instruments: Sounds were%sassigned to the Sub-Parts ", result == 0 ? " " : " not ");
        SongReport(m_pApp, text);
    }
    SetModifiedFlag();
    if (instruments)
        instruments->SetPartPaneDirty();
    // Substitutes before the failing one have already been written to the tables, so a failure
    // resets the tables instead of leaving them half configured.
    if (result != 0)
        SongResetLookUpTables(m_pApp, true);
    return result;
}

// When repeated, the same substitutes are left out as in ConfigureInstruments: those whose
// instrument is disabled or has no input thread, and those not found.
void CEditorSong::ApplySubTrackSettings(CEditorSong* settings, bool again)
{
    for (int i = 0; i < static_cast<int>(m_Substitutes.size()); ++i) {
        const CSubstitute* s = GetSubstituteFor(i, settings);
        if (!again || (s && PlaysOnEnabled(m_pApp, s)))
            ApplySubTrackSetting(i, settings, again);
    }
}

void CEditorSong::ApplySubTrackSetting(int index, CEditorSong* settings, bool again)
{
    CEditorTrack* track = GetSubstituteTrack(index);
    CSubstitute* substitute = GetSubstituteFor(index, settings);
    if (!track || !substitute || track == &m_ControlTrack)
        return;
    // A sub-track that sets no sound before its notes gets the one its file means; given again, each
    // gets the sound its sub-part plays, and so does a song's sub-track whose sub-part has a sound
    // chosen (as a saved song brings it back): the file's program change would choose the file's
    // sound over it. A style element's program changes are the style's own sounds.
    CInstrument* instrument = settings == this ? SongFindInstrument(m_pApp, substitute->m_InstrumentId) : nullptr;
    // The instrument is null when the settings come from another song, so chosen is then false and
    // only again can ask for the sub-part's sound. Suggested sounds do not count as chosen either.
    const bool chosen = instrument && instrument->GetSubPartSound(substitute->m_PartIndex, substitute->m_SubPart).Origin ==
                                          SUBPART_SOUND_DEFINED;
    track->SendTrackSetup(substitute->m_InstrumentId, substitute->m_PartIndex, substitute->m_SubPart, true,
                          SongInstruments(m_pApp), &substitute->m_OriginalPatch, again || chosen,
                          InstrumentGmLevel(substitute->m_OriginalInstrumentId));
}

// ---- Suggestions accepted, one substitute applied ----

void CEditorSong::ExecuteAssignments(CSubstitute* only, bool redraw)
{
    for (size_t i = 0; i < m_Substitutes.size(); ++i) {
        CSubstitute& s = m_Substitutes[i];
        if ((only && &s != only) || s.m_Track < 0 || s.m_Track >= SONG_TRACKS)
            continue;
        char letter[2];
        SubTrackLetter(s.m_SubTrack, letter);
        CString text;
        text.Format("   Execute Assignment for Track %d (sub track %s)", s.m_Track + 1, letter);
        SongReport(m_pApp, text);
        CInstrument* instrument = s.m_pInstrument ? s.m_pInstrument : SongFindInstrument(m_pApp, s.m_InstrumentId);
        CInstrumentPart* part = SongPart(instrument, s.m_PartIndex);
        bool done = false;
        int reserved = LUT_KEY_NONE;
        bool chosen = false;
        bool table = false;
        // The keys are copied out under the lock, and the lock is released before the instrument
        // is searched and messages are sent. If the part has no table or no such sub-part, table
        // stays false and the log only says that the assignment was not done.
        if (PART_LUT* lut = part ? part->GetPartLut() : nullptr) {
            CPartLutLock lock(lut);
            if (SUBPART_LUT* sub = SubTable(part, s.m_SubPart, nullptr)) {
                table = true;
                // A suggestion the instrument lacks (made for another instrument) is none.
                reserved = SuggestedSoundKey(instrument, sub);
                chosen = instrument->IsSoundChosen(sub->DefinedKey);
            }
        }
        // A sound already chosen is never replaced by a suggestion. That case has its own log line
        // below, apart from the one for a missing suggestion.
        if (table && !chosen) {
            if (!IsSoundOf(instrument, reserved)) {
                SongReport(m_pApp, "       ==> No valid sound patch found!");
            } else {
                // The suggestion becomes the selection: the sub-part's sound and the substitute's.
                if (PART_LUT* lut = part->GetPartLut()) {
                    // The lock was given up after reading, so the sub-part is looked up afresh;
                    // the earlier pointer could refer to a table that has changed since.
                    CPartLutLock lock(lut);
                    if (SUBPART_LUT* sub = SubTable(part, s.m_SubPart, nullptr))
                        SubPartSetDefinedSound(sub, reserved);
                }
                s.SetParameterValue(SUBSTITUTE_ENTRY_SOUND, reserved);
                // The substitute has to hold the new key before this call, because it is the
                // substitute that is passed on.
                instrument->SendPartSubstitutions(this, &s, false, true);
                CString name = "Unknown";
                if (SOUND_TYPE* sound = instrument->FindSoundByKey(reserved, true))
                    RecordGetName(sound, &name);
                text.Format("       ==> Sound %s assigned", name.GetString());
                SongReport(m_pApp, text);
                done = true;
                if (redraw && m_pApp)
                    m_pApp->RedrawViews();
            }
        } else if (table) {
            SongReport(m_pApp, "       ==> Sound already selected by user!");
        }
        // Both formats take the same arguments in the same order and have to be kept that way.
        text.Format(done ? "   Track %d (sub track %s): Assignment done" : "   Track %d (sub track %s): Assignment not done",
                    s.m_Track + 1, letter);
        SongReport(m_pApp, text);
    }
    SetModifiedFlag();
}

// Brings the tables, channels and tracks in line with s. old describes the assignment before the
// change and may be null; if it names another part, the whole part moves, including the other
// substitutes on it. A null soundIndex leaves the sound alone. The checks come before the move, so
// an error code from them means that no assignment was moved.
int CEditorSong::AssignSubstitute(CSubstitute* old, CSubstitute* s, const int* soundIndex, bool log, bool refresh)
{
    CInstrumentApplication* instruments = SongInstruments(m_pApp);
    if (!s || s->m_InstrumentId < 0)
        return 36;
    CInstrument* instrument = SongFindInstrument(m_pApp, s->m_InstrumentId);
    s->m_pInstrument = instrument;
    if (!instrument)
        return 36;
    SOUND_TYPE* sound = nullptr;
    // A substitute that moves to another part takes the old part's sub-parts with it (below): its
    // sub-part is checked against those.
    const bool moving = old && (old->m_InstrumentId != s->m_InstrumentId || old->m_PartIndex != s->m_PartIndex);
    if (soundIndex) {
        if (s->m_PartIndex < 0 || s->m_PartIndex >= instrument->m_PartCount)
            return 34;
        CInstrumentPart* part = SongPart(instrument, s->m_PartIndex);
        if (!part)
            return 39;
        if (!part->GetPartLut())
            return 34;
        // Example: the old part has 3 sub-parts, the new one has 1, and s wants index 2. Checked
        // against the new part it would be refused, although the move is about to give that part 3
        // sub-parts.
        CInstrumentPart* former = moving ? SongPart(SongFindInstrument(m_pApp, old->m_InstrumentId), old->m_PartIndex)
                                         : nullptr;
        const int subParts = former ? SongSubPartCount(former) : SongSubPartCount(part);
        if (s->m_SubPart < 0 || s->m_SubPart >= subParts)
            return 38;
        sound = instrument->GetSound(*soundIndex);
        if (!sound)
            return 213;
        if (log) {
            CString text;
            text.Format("      Track %02d (Subtrack %02d): ", s->m_Track + 1, s->m_SubTrack + 1);
            SongReport(m_pApp, text);
            CString name;
            RecordGetName(sound, &name);
            text.Format("         => Assign %s, Patch %s", instrument->m_ModelName.GetString(), name.GetString());
            SongReport(m_pApp, text);
        }
    }
    if (refresh)
        MarkSubstitutePartChanged(s);
    int result = 0;
    std::vector<int> moved;
    if (moving) {
        // The sounds chosen on the old part, by sub-part.
        std::vector<int> chosenKeys;
        CInstrumentPart* from = SongPart(SongFindInstrument(m_pApp, old->m_InstrumentId), old->m_PartIndex);
        if (PART_LUT* lut = from ? from->GetPartLut() : nullptr) {
            CPartLutLock lock(lut);
            for (int i = 0; i < lut->SubPartCount; ++i)
                chosenKeys.push_back(lut->SubParts[i].DefinedKey);
        }
        // Has to be determined before FollowPartMove and the lines after it, which overwrite the
        // instrument id of old and would make the two ids equal.
        const bool otherInstrument = old->m_InstrumentId != s->m_InstrumentId;
        result = MovePartAssignment(old->m_InstrumentId, old->m_PartIndex, s->m_InstrumentId, s->m_PartIndex);
        if (result != 0)
            return result;  // nothing moved
        // Runs only after the move succeeded. The old ids are passed by value, so the search still
        // uses them even if old is itself one of the substitutes being changed.
        moved = FollowPartMove(old->m_InstrumentId, old->m_PartIndex, instrument, s->m_PartIndex);
        old->m_InstrumentId = s->m_InstrumentId;
        old->m_pInstrument = instrument;
        old->m_PartIndex = s->m_PartIndex;
        // Within the same instrument the old sound keys remain valid. On another one they may name
        // nothing, so each moved substitute gets a new suggestion where its chosen sound is
        // missing.
        if (otherInstrument)
            for (int index : moved)
                SuggestOnNewInstrument(&m_Substitutes[static_cast<size_t>(index)], chosenKeys);
    }
    CInstrumentPart* part = SongPart(instrument, s->m_PartIndex);
    // Set before SendPartSubstitutions, which is given this substitute, and before m_SelectedSound
    // is read further down.
    if (sound)
        s->SetParameterValue(SUBSTITUTE_ENTRY_SOUND, sound->Patch.ID);
    if (part) {
        // A part that moved has its tables already; on its own part the sub-part's keys are posted.
        if (!moving)
            instrument->SendPartSubstitutions(this, s, false, true);
        instrument->SetPartRxChannel(this, s->m_PartIndex, part->GetRxChannel(), PlayedChannel(*this, *s), instruments);
    }
    // The moved sub-tracks set up their new part as a loaded song's do.
    for (int index : moved)
        ApplySubTrackSetting(index, this);
    if (sound && part) {
        part->SetDefinedKeyFromSubstitute(s, true, s->m_SubPart);
        if (PART_LUT* lut = part->GetPartLut()) {
            CPartLutLock lock(lut);
            if (SUBPART_LUT* sub = SubTable(part, s->m_SubPart, nullptr))
                SubPartSetDefinedSound(sub, s->m_SelectedSound);
        }
        const int key = s->m_SelectedSound;
        instrument->SelectPartSound(part, s->m_PartIndex, s->m_SubPart, &key, nullptr, true, 0, instruments);
        // The settings are sent twice: first with -1 in the sub-part's place, then for the
        // sub-part that got the sound.
        part->SendSettings(instruments, nullptr, instrument, -1, 0, -1, 0);
        part->SendSettings(instruments, nullptr, instrument, s->m_SubPart, 0, -1, 0);
        // Substitutes outside the range of song tracks have no entry in m_Tracks to bind.
        if (s->m_Track >= 0 && s->m_Track < SONG_TRACKS)
            m_Tracks[s->m_Track].AssignInstrument(s->m_InstrumentId, s->m_PartIndex, false, instruments);
    }
    if (refresh) {
        if (old)
            MarkSubstitutePartChanged(old);
        if (instruments) {
            instruments->SetPartPaneDirty();
            instruments->UpdatePartPane(s->m_InstrumentId, s->m_PartIndex);
        }
        if (m_pApp)
            m_pApp->RedrawViews();
    }
    SetModifiedFlag();
    return result;
}

// Copies the received, defined and suggested keys and the active sub-part to the new part, then
// resets the old one. Substitutes and tracks are not touched; that is the task of FollowPartMove.
// Moving a part onto itself succeeds at once, as otherwise the final reset would wipe the part
// just filled.
int CEditorSong::MovePartAssignment(int oldId, int oldPart, int newId, int newPart)
{
    if (oldId == newId && oldPart == newPart)
        return 0;
    CInstrument* fresh = SongFindInstrument(m_pApp, newId);
    if (!fresh)
        return PART_MOVE_NO_NEW_INSTRUMENT;
    CInstrument* former = SongFindInstrument(m_pApp, oldId);
    if (!former)
        return PART_MOVE_NO_OLD_INSTRUMENT;
    CInstrumentPart* from = SongPart(former, oldPart);
    CInstrumentPart* to = SongPart(fresh, newPart);
    if (!from || !to || !to->GetPartLut() || !from->GetPartLut()) {
        SongBox(m_pApp, "Memory Problems.\nCannot continue!", MB_OK | MB_ICONSTOP);
        return PART_MOVE_NO_MEMORY;
    }
    const int count = SongSubPartCount(from);
    // The new part needs at least as many sub-parts as the old one before keys are sent to it. A
    // failure here returns before any key has been copied.
    if (count > 0 && fresh->InitPartSubParts(to, count) != 0) {
        SongBox(m_pApp, "Memory Problems.\nCannot continue!", MB_OK | MB_ICONSTOP);
        return PART_MOVE_NO_MEMORY;
    }
    struct SUB_PART_KEYS {
        int received;
        int defined;
        int suggested;
    };
    std::vector<SUB_PART_KEYS> keys;
    int active = -1;
    {
        PART_LUT* lut = from->GetPartLut();
        // The keys go into a local list so that the old table's lock is released before the new
        // one's is taken; the two are never held together here.
        CPartLutLock lock(lut);
        for (int i = 0; i < lut->SubPartCount && i < count; ++i)
            keys.push_back({lut->SubParts[i].ReceivedKey, lut->SubParts[i].DefinedKey, lut->SubParts[i].ReservedKey});
        active = lut->ActiveSubPart;
    }
    // The keys go to the new part itself (addressed by its index, not by a channel that other parts
    // of the instrument may share); a key the old sub-part does not have stays unset.
    const WPARAM byPart = 0xFF;
    for (size_t i = 0; i < keys.size(); ++i) {
        // The part index takes bits 20 to 31, the sub-part bits 4 to 19, and the low four bits are
        // left for the command. Part 3, sub-part 1 gives 0x300010. In the WPARAM the key sits
        // above the low byte, so key 0x123 becomes 0x123FF.
        const LPARAM sub = static_cast<LPARAM>(newPart & 0xFFF) << 20 | static_cast<LPARAM>(i & 0xFFFF) << 4;
        if (keys[i].received >= 0)
            fresh->PostToInput(TM_IN_LUT_SET_CC, static_cast<WPARAM>(keys[i].received & 0xFFFFFF) << 8 | byPart,
                               sub | LUT_COMMAND_RECEIVED_KEY);
        if (keys[i].defined >= 0)
            fresh->PostToInput(TM_IN_LUT_SET_CC, static_cast<WPARAM>(keys[i].defined & 0xFFFFFF) << 8 | byPart,
                               sub | LUT_COMMAND_DEFINED_KEY);
    }
    if (PART_LUT* lut = to->GetPartLut()) {
        // The suggestion has no table command: it is written in place, as the configuration does.
        CPartLutLock lock(lut);
        // Unlike the two posted keys, the suggestion is copied even when it is unset, so that no
        // earlier suggestion of the new part remains.
        for (int i = 0; i < lut->SubPartCount && i < static_cast<int>(keys.size()); ++i)
            lut->SubParts[i].ReservedKey = keys[static_cast<size_t>(i)].suggested;
        lut->ActiveSubPart = active;
    }
    // The old part is reset last, after its keys have been read and handed on. Both parts are then
    // marked as changed, because both look different now.
    from->ResetInputTable();
    fresh->MarkPartChanged(newPart);
    former->MarkPartChanged(oldPart);
    return 0;
}

// Expects the substitute to carry the new instrument's id already. Returns the chosen key if that
// instrument has it, otherwise a fresh suggestion, or LUT_KEY_NONE if there is neither.
int CEditorSong::SoundOnNewInstrument(CSubstitute* moved, int chosenKey)
{
    CInstrument* instrument = moved ? SongFindInstrument(m_pApp, moved->m_InstrumentId) : nullptr;
    if (!instrument)
        return LUT_KEY_NONE;
    if (instrument->IsSoundChosen(chosenKey))
        return chosenKey;
    // The old instrument's suggestion names none of the new one's sounds.
    moved->m_SuggestedSound = LUT_KEY_NONE;
    // The old suggestion was cleared first, so if the search finds nothing, no key of the former
    // instrument can be taken for a result.
    SuggestSound(moved);
    return IsSoundOf(instrument, moved->m_SuggestedSound) ? moved->m_SuggestedSound : LUT_KEY_NONE;
}

// chosenKeys is indexed by sub-part and holds the old part's chosen keys from before the move. A
// sub-part beyond its end counts as having no chosen sound.
void CEditorSong::SuggestOnNewInstrument(CSubstitute* moved, const std::vector<int>& chosenKeys)
{
    CInstrument* instrument = moved ? SongFindInstrument(m_pApp, moved->m_InstrumentId) : nullptr;
    CInstrumentPart* part = SongPart(instrument, moved ? moved->m_PartIndex : -1);
    if (!part)
        return;
    const int subPart = moved->m_SubPart;
    const bool known = subPart >= 0 && subPart < static_cast<int>(chosenKeys.size());
    const int chosen = known ? chosenKeys[static_cast<size_t>(subPart)] : LUT_KEY_NONE;
    if (instrument->IsSoundChosen(chosen))
        return;  // the new instrument has the chosen sound
    const int suggested = SoundOnNewInstrument(moved, chosen);
    // Without a suggestion, the table keeps the key that the move copied. ExecuteAssignments reads
    // it through SuggestedSoundKey, which does not accept a sound the instrument lacks.
    if (suggested < 0)
        return;
    if (PART_LUT* lut = part->GetPartLut()) {
        CPartLutLock lock(lut);
        if (SUBPART_LUT* sub = SubTable(part, subPart, nullptr))
            sub->ReservedKey = suggested;
    }
}

// Returns the positions of the changed substitutes in m_Substitutes. They stay right only as long
// as no substitute is removed, so the caller has to use them before that.
std::vector<int> CEditorSong::FollowPartMove(int oldId, int oldPart, CInstrument* instrument, int newPart)
{
    std::vector<int> moved;
    if (!instrument)
        return moved;
    const std::int16_t newId = static_cast<std::int16_t>(instrument->m_TypeId);
    for (size_t i = 0; i < m_Substitutes.size(); ++i) {
        CSubstitute& s = m_Substitutes[i];
        if (s.m_InstrumentId != oldId || s.m_PartIndex != oldPart)
            continue;
        s.m_InstrumentId = newId;
        s.m_pInstrument = instrument;
        s.m_PartIndex = newPart;
        moved.push_back(static_cast<int>(i));
    }
    CInstrumentApplication* instruments = SongInstruments(m_pApp);
    // The tracks are searched on their own account, so a track bound to the old part follows even
    // if no substitute refers to it.
    for (CEditorTrack& track : m_Tracks)
        if (track.m_InstrumentId == oldId && track.m_PartIndex == oldPart)
            track.AssignInstrument(newId, newPart, false, instruments);
    return moved;
}

// ---- Track assignment ----

bool CEditorSong::IsTrackAssignmentValid(int track, int* flag)
{
    if (flag)
        *flag = 0;
    for (const CSubstitute& s : m_Substitutes) {
        if (s.m_Track != track)
            continue;
        CInstrument* instrument = s.m_pInstrument ? s.m_pInstrument : SongFindInstrument(m_pApp, s.m_InstrumentId);
        CInstrumentPart* part = SongPart(instrument, s.m_PartIndex);
        if (!part || s.m_SubPart < 0)
            return false;
        PART_LUT* lut = part->GetPartLut();
        if (!lut)
            return false;
        CPartLutLock lock(lut);
        SUBPART_LUT* sub = SubTable(part, s.m_SubPart, nullptr);
        if (!sub)
            return false;
        // A sub-track with notes needs a chosen sound; a mere suggestion is not enough. One
        // without notes passes as soon as its sub-part exists.
        if (s.m_HasNotes == 1 && !instrument->IsSoundChosen(sub->DefinedKey))
            return false;
    }
    return true;
}

// Looks at the substitutes and at the tracks, because a part can be taken by either alone. The
// excepted track is left out of both searches, so giving a track the part it already has is no
// conflict.
bool CEditorSong::IsPartUsed(int instrumentId, int part, int exceptTrack) const
{
    for (const CSubstitute& s : m_Substitutes) {
        if (s.m_Track == exceptTrack)
            continue;
        if (s.m_InstrumentId == instrumentId && s.m_PartIndex == part)
            return true;
        if (s.m_Track >= 0 && s.m_Track < SONG_TRACKS) {
            const CEditorTrack& t = m_Tracks[s.m_Track];
            if (t.m_InstrumentId == instrumentId && t.m_PartIndex == part)
                return true;
        }
    }
    for (int i = 0; i < SONG_TRACKS; ++i)
        if (i != exceptTrack && m_Tracks[i].m_InstrumentId == instrumentId && m_Tracks[i].m_PartIndex == part)
            return true;
    return false;
}

// Returns 0 when assigned, 2 for an invalid track or instrument, 3 for a part the instrument does
// not have and 4 for a part in use. Nothing is changed unless all checks pass. A null or empty
// name keeps the track's present one.
int CEditorSong::AssignTrack(const char* name, int instrumentId, int part, int track)
{
    CInstrumentApplication* instruments = SongInstruments(m_pApp);
    CInstrument* instrument = SongFindInstrument(m_pApp, instrumentId);
    if (track < 0 || track >= SONG_TRACKS) {
        SongBox(m_pApp, "The selected track is not possible!\nPlease select a different track!", MB_OK | MB_ICONEXCLAMATION);
        return 2;
    }
    if (!instrument) {
        SongBox(m_pApp, "The selected instrument is not possible!\nPlease select a different instrument!",
                MB_OK | MB_ICONEXCLAMATION);
        return 2;
    }
    if (part < 0 || part >= instrument->m_PartCount) {
        SongBox(m_pApp,
                "The selected part does not exist in the selected instrument!\nPlease select a valid part or a "
                "different instrument!",
                MB_OK | MB_ICONEXCLAMATION);
        return 3;
    }
    if (IsPartUsed(instrumentId, part, track)) {
        SongBox(m_pApp,
                "The selected part in the selected instrument\nis already used by another track.\nPlease select a "
                "part not already used!",
                MB_OK | MB_ICONEXCLAMATION);
        return 4;
    }
    CEditorTrack& t = m_Tracks[track];
    if (name && *name)
        t.m_Name = name;
    t.AssignInstrument(instrumentId, part, true, instruments);
    SetModifiedFlag();
    return 0;
}

void CEditorSong::RemoveSubstitutesOfTrack(int track)
{
    for (auto it = m_Substitutes.begin(); it != m_Substitutes.end();) {
        // erase moves the later elements forward and returns the next one, so the iterator is not
        // advanced as well. Indexes and pointers to substitutes held elsewhere no longer fit after
        // this.
        if (it->m_Track == track)
            it = m_Substitutes.erase(it);
        else
            ++it;
    }
}

void CEditorSong::ReleaseParts()
{
    for (CEditorTrack& track : m_Tracks)
        if (track.m_pPart)
            track.m_pPart->ReleaseInputTable();
}

// Returns 0 when the part was given free, 1 for an invalid track and 2 when the user kept the
// binding.
int CEditorSong::RemoveTrackAssignment(int track, bool ask)
{
    if (track < 0 || track >= SONG_TRACKS)
        return 1;
    CEditorTrack& t = m_Tracks[track];
    // The substitutes, the part's table and the track's contents go before the question is asked.
    // The question concerns only the binding of track and part: answering no keeps that binding,
    // but does not bring the contents back.
    RemoveSubstitutesOfTrack(track);
    if (t.m_pPart)
        t.m_pPart->ResetInputTable();
    t.Clear();
    SetModifiedFlag();
    if (ask) {
        CString text;
        if (t.m_pInstrument)
            text.Format("The track %d of the song was assigned to the part %d\nin the instrument %s %s.", track + 1,
                        t.m_PartIndex + 1, t.m_pInstrument->m_MakerName.GetString(),
                        t.m_pInstrument->m_ModelName.GetString());
        else
            text.Format("The track %d of the song was assigned to the part %d\nin the instrument.", track + 1,
                        t.m_PartIndex + 1);
        text += "\nDo you want to remove the assignment of track and part\nto re-use this part for other purposes?";
        if (SongBox(m_pApp, text, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 2;
    }
    t.AssignInstrument(INSTRUMENT_NONE, -1, false, nullptr);
    return 0;
}

// A free track has no events, no instrument and no part. An empty track that is still bound to a
// part is not free. Returns -1 if there is none.
int CEditorSong::FindFreeTrack() const
{
    for (int i = 0; i < SONG_TRACKS; ++i) {
        const CEditorTrack& t = m_Tracks[i];
        if (!t.HasEvents() && t.m_InstrumentId == INSTRUMENT_NONE && t.m_PartIndex < 0)
            return i;
    }
    return -1;
}

void CEditorSong::UpdateSubstituteStatistics(int index)
{
    if (index < 0 || index >= static_cast<int>(m_Substitutes.size()))
        return;
    CSubstitute& s = m_Substitutes[static_cast<size_t>(index)];
    CEditorTrack* track = GetSubstituteTrack(index);
    if (!track)
        return;
    // The track numbers its sub-tracks from 1, as sub-channel 0 holds the shared events, while
    // m_SubTrack counts from 0.
    const int number = s.m_SubTrack + 1;
    s.m_HasChannelData = track->HasChannelEvents() ? 1 : 0;
    s.m_FirstNoteTick = track->GetFirstNoteOnTick(number);
    s.m_EventCount = track->GetNumberEvents(number);
    s.m_HasNotes = track->HasNotes(number) ? 1 : 0;
}

void CEditorSong::MarkSubstitutePartChanged(CSubstitute* substitute)
{
    if (!substitute)
        return;
    // The cached pointer is preferred, and the id serves when it is not set. Changing a
    // substitute's id therefore means changing m_pInstrument too, or the wrong part would be
    // marked.
    CInstrument* instrument =
        substitute->m_pInstrument ? substitute->m_pInstrument : SongFindInstrument(m_pApp, substitute->m_InstrumentId);
    CInstrumentPart* part = SongPart(instrument, substitute->m_PartIndex);
    if (!part)
        return;
    part->m_Redraw[PART_REDRAW_SOUND] = 1;
    part->m_Redraw[PART_REDRAW_CONTROLLER] = 1;
    part->m_Redraw[PART_REDRAW_SUBSTITUTE] = 1;
    instrument->MarkPartChanged(substitute->m_PartIndex);
}

int CEditorSong::CopySubstituteSettings(CEditorSong* other)
{
    // The two lists are matched by position alone, so both songs have to hold the same substitutes
    // in the same order. Only the size can be checked; if it differs, nothing is copied.
    if (!other || other->m_Substitutes.size() != m_Substitutes.size()) {
        SongBox(m_pApp,
                "Cannot save/restore data due to internal problems!\nYour (last) modifications of the sound "
                "patches\nand controllers will be lost!",
                MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    for (int i = 0; i < static_cast<int>(m_Substitutes.size()); ++i) {
        const CEditorTrack* mine = GetSubstituteTrack(i);
        const CEditorTrack* theirs = other->GetSubstituteTrack(i);
        // A pair is copied if either of its tracks has the settings scope 1. A missing track on
        // one side does not prevent this, as the other side can still decide.
        if ((mine && mine->m_SettingsScope == 1) || (theirs && theirs->m_SettingsScope == 1))
            m_Substitutes[static_cast<size_t>(i)].CopyAssignment(&other->m_Substitutes[static_cast<size_t>(i)]);
    }
    return 0;
}

// Each output pointer may be null if its number is not wanted. The first counts tracks with events
// or patches, the other three sum up the patch kinds over all tracks.
void CEditorSong::GetPatchStatistics(int* tracks, int* full, int* partial, int* programOnly) const
{
    int t = 0;
    int f = 0;
    int p = 0;
    int o = 0;
    for (const CEditorTrack& track : m_Tracks) {
        if (track.HasEvents() || !track.m_PatchList.IsEmpty())
            ++t;
        // The counters start at 0 for each track, so the sums are right whether CountPatchKinds
        // sets its outputs or adds to them.
        int a = 0;
        int b = 0;
        int c = 0;
        track.CountPatchKinds(&a, &b, &c);
        f += a;
        p += b;
        o += c;
    }
    if (tracks)
        *tracks = t;
    if (full)
        *full = f;
    if (partial)
        *partial = p;
    if (programOnly)
        *programOnly = o;
}
