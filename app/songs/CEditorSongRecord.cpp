// CEditorSong: recording a track (the record dialog and the capture are the program's; this starts
// them and takes what they recorded).
#include "app/songs/CEditorSong.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/CMidiCapture.h"
#include "app/instruments/PartLut.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CPlayThread.h"
#include "app/songs/CSongApplication.h"
#include "app/songs/SongsInternal.h"
#include "platform/base/MessageBox.h"

namespace {

const char kRecordingLost[] = "Error while recording a new track.\nRecorded data is lost.";

// The capture stamps each event with the milliseconds since the capture began (captureBase, the
// low 32 bits of the clock's milliseconds). A recording is kept in song ticks: the position the
// play of the recording had reached when the event came (before the song's start: 0). Without
// such a play (the last one began before the capture) the song's tempo from the capture's start.
void StampSongTicks(CEditorTrack* track, DWORD captureBase, const CPlayThread* player, std::int64_t ticksPerMinute)
{
    using std::chrono::milliseconds;
    const ClockTime loopStart = player ? player->GetLoopStart() : ClockTime(0);
    const milliseconds loopMs = std::chrono::duration_cast<milliseconds>(loopStart);
    // The capture's base against the play's start, with the 32-bit milliseconds' wrap.
    const std::int32_t baseAfterLoop = static_cast<std::int32_t>(captureBase - static_cast<DWORD>(loopMs.count()));
    // If the play started at 5000 ms and the capture at 4800 ms, the difference is -200 and this
    // play belongs to the recording. A positive difference means the play had begun before the
    // capture.
    const bool played = player && loopStart.count() > 0 && baseAfterLoop <= 0;
    // With a play the base is the capture's start on the play's clock (4800 ms in that case).
    // Without one it is 0, and the stamps count from the capture's start.
    const ClockTime base = played ? ClockTime(loopMs + milliseconds(baseAfterLoop)) : ClockTime(0);
    for (POSITION pos = track->m_EventList.GetHeadPosition(); pos;) {
        CEventMIDI& e = track->m_EventList.GetNext(pos);
        // The stamp is a 32-bit millisecond count; the unsigned cast keeps one beyond 2147483647
        // from turning negative.
        const ClockTime at = base + milliseconds(static_cast<DWORD>(e.m_Ticks));
        const std::int64_t tick = played ? player->PlayedTickAt(at) : PlayTicksAt(at, ticksPerMinute);
        // Events that came before the song's start would have negative ticks and are moved to 0;
        // the upper limit keeps the result within an int.
        e.m_Ticks = static_cast<int>(std::clamp<std::int64_t>(tick, 0, INT_MAX));
    }
}

} // namespace

// Prepares the track, runs the dialog and starts capture and play; the events themselves are taken
// over by TakeRecordedEvents. Returns 0 once the capture runs, 1 for bad arguments, 2 when the
// user keeps the existing events, 3 without an instrument, 4 when the dialog does not confirm and
// 5 when the capture cannot start.
int CEditorSong::RecordTrack(int track, RECORD_TARGET* target)
{
    if (track < 0 || track >= SONG_TRACKS || !target)
        return 1;
    CEditorTrack& t = m_Tracks[track];
    if (t.HasEvents()) {
        if (SongBox(m_pApp,
                    "Selected Track is not empty.\nYou can only record into empty tracks.\nDo you want to delete\nall "
                    "events in this track?",
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 2;
        // This happens before the instrument test and the dialog, so a later return of 3, 4 or 5
        // does not undo it.
        RemoveTrackAssignment(track, true);
    }
    if (!t.m_pInstrument) {
        SongBox(m_pApp,
                "No instrument assigned to this track.\nRecording is only possible if instrument\nis assigned to the "
                "track.\nPlease assign an instrument and try it again!",
                MB_OK | MB_ICONEXCLAMATION);
        return 3;
    }
    // The reset has to come first, because the fields set below must survive it.
    ResetRecordTarget(target);
    target->Workspace = this;
    target->Track = track;
    target->Part = t.m_PartIndex;
    target->PlayInstrumentId = t.m_InstrumentId;
    if (!m_pApp || !m_pApp->RunTrackRecordDialog(target))
        return 4;
    // Nothing plays when nothing can be recorded.
    if (!m_pApp->StartRecordCapture(target)) {
        SongBox(m_pApp, "The recording cannot start: no MIDI messages can be captured\nat the selected MIDI IN device.",
                MB_OK | MB_ICONEXCLAMATION);
        return 5;
    }
    // Every track plays while the new one is recorded (a solo selection of -1).
    if (CEditorPlayer* player = m_pApp->GetEditorPlayer())
        player->OnPlayCommand(PLAY_COMMAND_PLAY, -1, 0x20000);
    return 0;
}

// Moves a finished capture into the target track: check the channel, replace the track's content,
// convert the stamps to ticks, then build the substitutes. There is no return value; failures are
// shown to the user in message boxes.
void CEditorSong::TakeRecordedEvents(CRecordTrack* capture, RECORD_TARGET* target)
{
    if (!capture || !capture->HasEvents()) {
        SongBox(m_pApp,
                "0 messages were received via MIDI.\nPlease check your instruments and your\ncable connections and "
                "try again!",
                MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const int track = target ? target->Track : -1;
    if (track < 0 || track >= SONG_TRACKS) {
        SongBox(m_pApp, kRecordingLost, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CEditorTrack& t = m_Tracks[track];
    const int trackChannel = t.GetChannel();
    const int channel = capture->DetermineChannel();
    // A capture goes on only if it has no channel data or matches the track's channel.
    if (channel != TRACK_CHANNEL_NO_DATA && channel != trackChannel) {
        CString text;
        if (channel == TRACK_CHANNEL_SEVERAL) {
            text.Format("Messages were received on different MIDI channels.\nOnly messages on channel %d will be "
                        "processsed!",
                        trackChannel + 1);
            SongBox(m_pApp, text, MB_OK | MB_ICONEXCLAMATION);
        } else if (channel <= 15) {
            int count = 0;
            for (POSITION pos = capture->m_EventList.GetHeadPosition(); pos;)
                if (capture->m_EventList.GetNext(pos).GetChannel() == channel)
                    ++count;
            text.Format("0 messages were received on MIDI channel %d.\nAnd %d messages were received on MIDI channel "
                        "%d.\nOnly messages on channel %d can be processsed!",
                        trackChannel + 1, count, channel + 1, trackChannel + 1);
            SongBox(m_pApp, text, MB_OK | MB_ICONEXCLAMATION);
        }
        // Nothing in the track has been changed up to this point, so returning here leaves it as
        // it was.
        SongBox(m_pApp, kRecordingLost, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (channel == trackChannel)
        capture->m_Channel = static_cast<unsigned char>(channel);
    // The capture's events in song ticks; the track keeps its name, number and settings scope.
    const CString name = t.m_Name;
    const int index = t.m_Index;
    RemoveTrackAssignment(track, false);
    // The scope is read after the removal, while name and index are saved before it. AssignTrack
    // comes next, so all three are written back afterwards.
    const int scope = t.m_SettingsScope;
    t.AssignTrack(capture);
    t.m_Name = name;
    t.m_Index = index;
    t.m_SettingsScope = scope;
    CEditorPlayer* player = m_pApp ? m_pApp->GetEditorPlayer() : nullptr;
    CMidiCapture* monitor = m_pApp && m_pApp->Instruments() ? m_pApp->Instruments()->GetOnlineMonitor() : nullptr;
    // The stamps are converted before the substitutes are built, because those record the tick of
    // their first note. The last argument is ticks per minute: tempo 120 at resolution 480 gives
    // 57600, so 500 ms is tick 480. Without a monitor there is no capture base to compare with a
    // play, and the tempo alone counts.
    StampSongTicks(&t, monitor ? monitor->GetCaptureBase() : 0, monitor && player ? player->GetPlayThread() : nullptr,
                   static_cast<std::int64_t>(GetTempo()) * GetResolution());
    t.Rewind();
    if (BuildRecordedSubstitutes(track, target) != 0) {
        RemoveTrackAssignment(track, false);
        SongBox(m_pApp, kRecordingLost, MB_OK | MB_ICONEXCLAMATION);
    }
    if (m_pApp)
        m_pApp->RedrawViews();
}

// Gives each recorded sub-track its own substitute and its own sub-part of the target part.
// Returns 0, or 2 for bad arguments, 3 when the sub-tracks cannot be determined, 4 for no
// sub-tracks or a part index out of range, 5 without an instrument and 6 without a part table.
int CEditorSong::BuildRecordedSubstitutes(int track, RECORD_TARGET* target)
{
    if (track < 0 || track >= SONG_TRACKS || !target)
        return 2;
    CEditorTrack& t = m_Tracks[track];
    // Patch events go before the sub-tracks are determined and their events counted below.
    t.RemovePatchEvents();
    int count = 0;
    if (t.DetermineSubTracks(nullptr, &count) != 0)
        return 3;
    CInstrumentApplication* instruments = m_pApp ? m_pApp->Instruments() : nullptr;
    CInstrument* instrument = instruments ? instruments->FindInstrument(target->PlayInstrumentId) : nullptr;
    if (count <= 0 || (instrument && (target->Part < 0 || target->Part >= instrument->m_PartCount)))
        return 4;
    if (!instrument)
        return 5;
    CInstrumentPart* part = instrument->m_Parts ? instrument->m_Parts[target->Part] : nullptr;
    PART_LUT* lut = part ? part->GetPartLut() : nullptr;
    if (!lut) {
        SongBox(m_pApp, "Memory Problems!\nCannot continue.\nData will be lost.", MB_OK | MB_ICONEXCLAMATION);
        return 6;
    }
    // The track's former substitutes are removed only after every check has passed, so an error
    // return leaves them in the table.
    RemoveSubstitutesOfTrack(track);
    part->CreateSubParts(count, true);
    {
        CPartLutLock lock(lut);
        lut->DrumFlag = 0;
    }
    part->SetRxChannel(t.GetChannel(), 4, false, false, instruments);
    const bool channelData = t.HasChannelEvents();
    // Events number their sub-tracks from 1, substitutes from 0. Counting down while inserting at
    // the front gives ascending order: with 3 sub-tracks, 2, 1 and 0 go in and the table starts
    // with 0, 1, 2.
    for (int k = count; k >= 1; --k) {
        CSubstitute substitute;
        substitute.m_Track = track;
        substitute.m_SubTrack = k - 1;
        substitute.m_SubPart = k - 1;
        substitute.m_InstrumentId = target->PlayInstrumentId;
        substitute.m_pInstrument = instrument;
        substitute.m_PartIndex = target->Part;
        substitute.m_HasChannelData = channelData ? 1 : 0;
        substitute.m_HasNotes = t.HasNotes(k) ? 1 : 0;
        substitute.m_EventCount = t.GetNumberEvents(k);
        substitute.m_FirstNoteTick = t.GetFirstNoteOnTick(k);
        if (const CPatchMIDI* snapshot = t.FindPatch(k); snapshot && snapshot->m_Program != 0xFF) {
            // The key goes into the substitute and into the sub-part's DefinedKey. Both are
            // needed: freezing and saving look at DefinedKey to see whether a sound was chosen.
            // With program 0xFF neither is set.
            const int key = PatchDetermineID(snapshot->m_Program, snapshot->m_BankMSB, snapshot->m_BankLSB);
            substitute.m_SelectedSound = key;
            CPartLutLock lock(lut);
            if (k - 1 < lut->SubPartCount)
                lut->SubParts[k - 1].DefinedKey = key;
        }
        m_Substitutes.insert(m_Substitutes.begin(), substitute);
    }
    SetModifiedFlag();
    return 0;
}
