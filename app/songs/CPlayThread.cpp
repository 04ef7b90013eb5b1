/*
 * Plays a song or a style element on a thread of its own, sending each event once the clock has
 * reached its tick. Thread messages lead through ExecuteCommand to PlayRun, which prepares and
 * checks the tracks, runs RunLoop until the end or a stop, and returns to idle. The loop takes no
 * messages, so other threads end it through RequestStop, which changes the atomic play state and
 * wakes its sleep. Progress goes back as posted status messages, and window updates run later on
 * the user-interface thread.
 */
#include "app/songs/CPlayThread.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <thread>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "app/shared/TaskState.h"
#include "app/shared/ThreadMessages.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/CEditorStyle.h"
#include "app/songs/CPlayPacing.h"
#include "app/songs/CSongApplication.h"
#include "app/songs/SongsInternal.h"
#include "platform/base/MessageBox.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/ThreadPriority.h"
#include "platform/thread/UIThread.h"


namespace {

// Passes in a row that read the same time: the clock stands still (a test's clock), and the loop
// sleeps on it instead of spinning.
constexpr int kStandStill = 1000;
constexpr ClockTime kNever = CPlayTempo::kNever;

int ClampInt(std::int64_t value)
{
    return value >= INT_MAX ? INT_MAX : value <= INT_MIN ? INT_MIN : static_cast<int>(value);
}

// A 16-bit half of the solo selection, above 0x8000 standing for the value - 0x10000.
int SignedHalf(std::uint32_t half)
{
    // 0xFFFF becomes -1 and 0xFFFE becomes -2, while a track number such as 3 stays as it is.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(half & 0xFFFF));
}

bool SubPartHasSound(CInstrument* instrument, int part, int subPart)
{
    if (!instrument || !instrument->m_Parts || part < 0 || part >= instrument->m_PartCount || !instrument->m_Parts[part])
        return false;
    const CInstrumentPart* partObject = instrument->m_Parts[part];
    PART_LUT* lut = partObject->GetPartLut();
    if (!lut)
        return false;
    // Held from the check of the count to the lookup of the sound, so that both see the same
    // table.
    CPartLutLock lock(lut);
    if (subPart < 0 || subPart >= lut->SubPartCount)
        return false;  // the sub-part is not there, nor its sound
    const SUBPART_SOUND sound = instrument->GetSubTableSound(lut, &lut->SubParts[subPart], partObject->GetKind());
    // Only a key from 0 to 127 is a MIDI note; a larger low byte counts as no sound.
    return sound.Origin != SUBPART_SOUND_NONE && (sound.Key & 0xFF) <= 127;
}

} // namespace

BEGIN_THREAD_MESSAGE_MAP(CPlayThread, CWorkerThread)
    ON_THREAD_MESSAGE(TM_PLAY_COMMAND, OnCommandMessage)
END_THREAD_MESSAGE_MAP()

CPlayThread::CPlayThread(CSongApplication* app, CEditorPlayer* player) : m_pApp(app), m_pPlayer(player)
{
}

bool CPlayThread::InitInstance()
{
    if (!m_pApp || !m_pPlayer)
        return false;
    m_PlayState.store(PLAY_STATE_IDLE);
    m_SoloTrack = -1;
    m_SoloSubTrack = -1;
    m_TicksPerMs = 0;
    SongPosition.store(0);
    // The thread idles at the lowest priority; PlayRun raises it for the preparation and again for
    // the loop, and lowers it at its end.
    SetThreadPriority(THREAD_PRIORITY_LOWEST);
    return CWorkerThread::InitInstance();
}

bool CPlayThread::SetPlayState(int state)
{
    int current = m_PlayState.load();
    for (;;) {
        // A stop or pause already requested is not replaced, so the first request decides whether
        // PlayRun keeps the position.
        if (current == PLAY_STATE_STOP || current == PLAY_STATE_PAUSE)
            return false;
        if ((state == PLAY_STATE_STOP || state == PLAY_STATE_PAUSE) && current != PLAY_STATE_PREPARING &&
            current != PLAY_STATE_PLAYING)
            return false;
        // If another thread changed the state meanwhile, the exchange loads the new value into
        // current and the rules above are applied again. A stop that meets PLAY_STATE_IDLE in this
        // way is refused.
        if (m_PlayState.compare_exchange_weak(current, state)) {
            // The wake-up follows the change of state, so that the loop finds the request when it
            // looks.
            if (state == PLAY_STATE_STOP || state == PLAY_STATE_PAUSE)
                Interrupt();
            return true;
        }
    }
}

bool CPlayThread::RequestStop(int state)
{
    // PlayRun takes the same lock to return both the task state and the play state to idle. A
    // request therefore either comes before that return or is refused; it cannot mark a finished
    // run as stopping.
    std::lock_guard<std::mutex> lock(m_RunLock);
    if (!SetPlayState(state))
        return false;
    // Playing may stand at task state 2 or 3, and either becomes 4. Any other state is left alone.
    if (!m_pApp->ExchangeTaskState(2, 4))
        m_pApp->ExchangeTaskState(3, 4);
    return true;
}

void CPlayThread::Interrupt()
{
    std::lock_guard<std::mutex> lock(m_WakeLock);
    // The flag stays set until the next PlayRun clears it, so a request that arrives just before
    // the loop goes to sleep is not lost.
    m_WakeRequested = true;
    m_Wake.notify_all();
}

void CPlayThread::SleepUntil(ClockTime deadline)
{
    std::unique_lock<std::mutex> lock(m_WakeLock);
    auto requested = [this] { return m_WakeRequested; };
    // Returns at the deadline or as soon as a wake-up is requested, so the loop must read the
    // clock again and not assume that the deadline has passed.
    ClockWaitUntil(lock, m_Wake, deadline, requested);
}

void CPlayThread::OnCommandMessage(WPARAM wParam, LPARAM lParam)
{
    // The command is in bits 24 to 27 of wParam: 0x03000000 carries command 3.
    ExecuteCommand(static_cast<int>((wParam >> 24) & 0xF), lParam);
}

void CPlayThread::ExecuteCommand(int command, LPARAM argument)
{
    switch (command) {
    case PLAY_THREAD_START: {
        const int mode = m_pApp->Instruments()->GetOperationMode();
        // PlayRun returns only when playing has ended, so this call keeps the thread busy for the
        // whole play.
        if (m_PlayState.load() == PLAY_STATE_IDLE && ModeFlag(mode, MODE_FLAG_EDITOR))
            PlayRun(SongPosition.load(), argument);
        break;
    }
    case PLAY_THREAD_PAUSE: {
        int playing = PLAY_STATE_PLAYING;
        m_PlayState.compare_exchange_strong(playing, PLAY_STATE_PAUSE);
        break;
    }
    case PLAY_THREAD_STOP: {
        int playing = PLAY_STATE_PLAYING;
        // During a play PlayRun sets the position to 0 at its end. With nothing playing, for
        // instance after a pause, that is done here and reported.
        if (!m_PlayState.compare_exchange_strong(playing, PLAY_STATE_STOP)) {
            SongPosition.store(0);
            PostStatus(PLAY_STATUS_POSITION, 0);
        }
        break;
    }
    case PLAY_THREAD_SET_POSITION:
        // During a play the loop overwrites the position on each pass, so a new one is accepted
        // only while idle.
        if (m_PlayState.load() == PLAY_STATE_IDLE)
            SongPosition.store(static_cast<int>(argument));
        break;
    case PLAY_THREAD_QUIT:
        // Signalled before AfxEndThread, because that call does not return.
        m_pPlayer->m_EventThreadEnded.SetEvent();
        AfxEndThread(0);
        break;
    default:
        break;
    }
}

bool CPlayThread::StopRequested() const
{
    // The task state counts as well, so the loop also ends when the program marks the editor as
    // stopping without touching the play state.
    const int state = m_PlayState.load();
    return state == PLAY_STATE_STOP || state == PLAY_STATE_PAUSE || m_pApp->Instruments()->GetTaskState() == TASK_EDITOR_STOPPING;
}

void CPlayThread::PostStatus(int kind, int value)
{
    ::PostThreadMessage(m_AnswerThread, TM_UI_PLAY_STATUS, static_cast<WPARAM>(kind), static_cast<LPARAM>(value));
}

void CPlayThread::PostToWindows(CEditorSong* song, std::function<void(CSongApplication*)> update)
{
    // Run on the UI thread later: by then the song may have been closed, and then nothing is shown.
    CSongApplication* app = m_pApp;
    CEditorPlayer* player = m_pPlayer;
    UIThreadPost([app, player, song, update = std::move(update)] {
        // The captured pointer is only compared until it is known to be the current song or style;
        // the update that may use it runs after that.
        if (player->GetSong() == song || (song && static_cast<CEditorSong*>(player->GetStyle()) == song))
            update(app);
    });
}

void CPlayThread::SendClick(const MIDI_MESSAGE& click)
{
    if (!m_pClickInstrument)
        return;
    // A copy is sent because SendMessage takes a pointer it could write through, and the prepared
    // click is needed again for later beats.
    MIDI_MESSAGE message = click;
    m_pClickInstrument->SendMessage(&message, -1, -1, -1, 0);
}

void CPlayThread::PlayRun(int start, LPARAM selection)
{
    int idle = PLAY_STATE_IDLE;
    // Only one run can leave idle; a start that finds another state does nothing.
    if (!m_PlayState.compare_exchange_strong(idle, PLAY_STATE_PREPARING))
        return;
    {
        std::lock_guard<std::mutex> lock(m_WakeLock);
        // An interrupt left from an earlier run would make every sleep of this one return at once.
        // A stop that arrived since the exchange is not lost, since the play state holds it.
        m_WakeRequested = false;
    }
    SetThreadPriority(THREAD_PRIORITY_NORMAL);

    // The low half holds the track, the high half the sub-track: 0x00020003 means track 3 and
    // sub-track 2.
    const std::uint32_t word = static_cast<std::uint32_t>(selection);
    const int soloTrack = SignedHalf(word);
    const int soloSubTrack = SignedHalf(word >> 16);
    int filter = 0;
    if (soloTrack < 0 || soloTrack >= SONG_TRACKS) {
        m_SoloTrack = -1;  // -1 and -2 (and any number that is no track) play every track
        m_SoloSubTrack = -1;
    } else {
        m_SoloTrack = soloTrack;
        m_SoloSubTrack = soloSubTrack < 0 ? -1 : soloSubTrack;
        // The loop's filter gets the sub-track number as it came, while m_SoloSubTrack turns every
        // negative one into -1.
        filter = soloSubTrack;
    }

    // "Editor Songs" plays the song; "Editor Styles" the style's current element with the style's
    // settings.
    CEditorSong* played = nullptr;
    CEditorSong* settings = nullptr;
    int used = 0;
    const int mode = m_pApp->Instruments()->GetOperationMode();
    if (mode == OPERATION_MODE_SONG_EDITOR) {
        played = settings = m_pPlayer->GetSongForPlay();
        if (played) {
            used = played->GetUsedTrackCount();
            m_pApp->SetTaskState(TASK_EDITOR_PLAYING);
        }
    } else if (mode == OPERATION_MODE_STYLE_EDITOR) {
        CEditorStyle* style = m_pPlayer->GetStyleForPlay();
        played = style ? style->GetCurrentElement(nullptr, nullptr, nullptr) : nullptr;
        if (played) {
            settings = style;
            used = style->GetTrackCount();
            style->AdaptElementLoops(played);
            m_pApp->SetTaskState(TASK_EDITOR_STARTING);
        }
    }
    CPlayTempo tempo;
    bool failed = !played;
    if (!failed) {
        m_TicksPerMs = settings->GetTicksPerMs(nullptr);
        // A song plays at its file's tempo, scaled by the song's; a style element at the style's.
        const std::int64_t ticksPerMinute = static_cast<std::int64_t>(settings->GetTempo()) * settings->GetResolution();
        tempo = played == settings ? CPlayTempo(settings->m_ControlTrack, settings->GetResolution(), settings->GetTempo())
                                   : CPlayTempo(ticksPerMinute);
        // Has to come before the check of the instruments: it may raise the number of used tracks,
        // and the next call goes through that many.
        const int sounds = CheckTrackSounds(played, settings, &used, m_SoloTrack, m_SoloSubTrack);
        const int instruments = CheckTrackInstruments(played, settings, used);
        // May move the start back by the count-in bars, even below 0.
        PrepareMetronome(settings, &start);
        PostToWindows(settings, [settings](CSongApplication* app) { app->PlayPanelSetSong(settings); });
        failed = sounds != 0 || instruments != 0 || !tempo.IsValid();
    }

    bool playing = false;
    if (!failed) {
        int preparing = PLAY_STATE_PREPARING;
        // Fails when a stop or pause came during the preparation. The loop is then skipped, but
        // failed stays false, so the stop is still reported below.
        playing = m_PlayState.compare_exchange_strong(preparing, PLAY_STATE_PLAYING);
    }
    if (playing) {
        PostStatus(PLAY_STATUS_STARTED, 0);
        SetThreadPriority(THREAD_PRIORITY_HIGHEST);
        // The tracks go back to their beginning before they are chased forward to the start. A
        // start at or below 0, as a count-in gives, needs no chase.
        played->RewindTracks(m_SoloTrack);
        if (start > 0)
            played->ChaseTo(start, m_SoloTrack);
        SongPosition.store(start);
        // The state is looked at once more, since a stop may have arrived during the chase. The
        // sounds are switched off below in either case.
        if (!StopRequested())
            RunLoop(played, start, filter, used, tempo);
        played->SendSoundOffAll();
        if (m_ClickSounding)
            SendClick(m_ClickOff);  // the last click ends with playing
    }
    m_ClickSounding = false;
    m_pClickInstrument = nullptr;
    // Only a stop returns to 0. A pause, and a play that reached its end, keep the last position.
    if (m_PlayState.load() == PLAY_STATE_STOP)
        SongPosition.store(0);
    SetThreadPriority(THREAD_PRIORITY_LOWEST);
    {
        // The task state and the play state change together under the lock of RequestStop, and
        // idle comes last because it lets the next run begin.
        std::lock_guard<std::mutex> lock(m_RunLock);
        // Back to ready only from the states of playing: a state the program set meanwhile stays.
        for (int state : {2, 3, 4})
            if (m_pApp->ExchangeTaskState(state, 1))
                break;
        // The workspace is no longer walked from here on.
        m_PlayState.store(PLAY_STATE_IDLE);
    }
    // Set after the state is idle and also when the preparation failed, so that whoever waits for
    // the end of a play is released in each case.
    m_pPlayer->m_EventPlayFinished.SetEvent();
    if (failed)
        return;  // a failed preparation reports nothing
    PostStatus(m_pApp->GetCaptureKind() == CAPTURE_KIND_RECORD ? PLAY_STATUS_STOPPED_RECORDING : PLAY_STATUS_STOPPED, 0);
    PostStatus(PLAY_STATUS_POSITION, SongPosition.load());
    m_SoloTrack = -1;
    m_SoloSubTrack = -1;
}

std::int64_t CPlayThread::PlayedTickAt(ClockTime time) const
{
    // The tempo and the start of the loop are read under the lock that RunLoop holds while it sets
    // both; a new tempo with an old start would give a wrong tick.
    std::lock_guard<std::mutex> lock(m_TempoLock);
    return m_LoopTempo.TickAt(time - GetLoopStart());
}

void CPlayThread::RunLoop(CEditorSong* played, int start, int filter, int usedTrackCount, CPlayTempo tempo)
{
    // The parameter is the loop's own copy, so its conversions below need no lock. The copy in
    // m_LoopTempo serves PlayedTickAt.
    tempo.Anchor(start);
    const ClockTime zero = ClockNow();
    {
        std::lock_guard<std::mutex> lock(m_TempoLock);
        m_LoopTempo = tempo;
        m_LoopStart.store(zero.count());
    }
    // Zero for the events and the report makes both due in the first pass, so playing begins and
    // reports its position without a sleep.
    ClockTime nextEventAt(0);
    ClockTime nextClickAt = m_pClickInstrument ? tempo.TimeOf(m_NextClickTick) : kNever;
    ClockTime reportAt(0);
    ClockTime lastRead(-1);
    std::uint64_t lastSwitches = 0;  // the thread's involuntary switches at lastRead
    int stillReadings = 0;
    // A full bar to begin with, so that the first click is sent as the first of a bar.
    int beat = m_ClicksPerBar;
    CPlayPacing pacing;
    while (!StopRequested()) {
        const ClockTime now = ClockNow();
        const ClockTime t = now - zero;
        const ClockTime wake = std::min({nextEventAt, nextClickAt, reportAt});
        // Sleep while the next thing to do is further away than the spin margin, waking that much
        // before it; then spin to it. With nothing due the report period bounds the sleep.
        if (wake - t > pacing.SpinAhead(now)) {
            // With the next event at 2'000'000 ns and a margin of 60'000 ns, the sleep ends at
            // 1'940'000 ns after the start and the loop spins through the rest.
            const ClockTime target = zero + wake - pacing.SpinAhead(now);
            SleepUntil(target);
            pacing.Woke(target, ClockNow());
            // Forgotten so that the next pass counts as a first one. Otherwise the length of the
            // sleep itself could be taken for a spin pass that lost the processor.
            lastRead = ClockTime(-1);
            stillReadings = 0;
            continue;
        }
        if (now == lastRead) {
            if (++stillReadings >= kStandStill) {
                // The deadline lies at least 1 ns ahead of the standing clock, even if something
                // is already due, so the wait ends when the clock moves or an interrupt comes.
                SleepUntil(zero + std::max(wake, t + ClockTime(1)));
                lastRead = ClockTime(-1);
                stillReadings = 0;
                continue;
            }
        } else {
            const std::uint64_t switches = ThreadInvoluntarySwitches();
            // Any change of the count since the last reading means that the thread was displaced,
            // however often.
            pacing.Spun(lastRead, now, switches != lastSwitches);
            lastRead = now;
            lastSwitches = switches;
            stillReadings = 0;
        }
        // While spinning on a free machine the thread gives its processor to any other that is ready
        // there, such as an input thread just woken by the last event sent. On a loaded machine a
        // yield hands the processor to the load for a whole slice: the thread sleeps instead.
        if (!pacing.Loaded(now))
            std::this_thread::yield();

        // An event plays once the position has reached its tick: the tracks get the first tick not
        // yet reached.
        const std::int64_t reached = tempo.TickAt(t);
        const int position = ClampInt(reached);
        SongPosition.store(position);
        // The limit is the first tick that must wait: at position 479 it is 480, so an event at
        // 480 is sent once the position is 480. At INT_MAX adding one would overflow.
        const int limit = position < INT_MAX ? position + 1 : INT_MAX;
        int pending = 0;
        int nextTick = TRACK_NOTHING_DUE;
        bool playing;
        {
            // A tick's events are all queued before the input threads that take them wake: a thread
            // woken for the first one could take the player's processor before it posts the rest.
            CPostBatch batch;
            playing = played->SendDueEvents(&limit, &filter, &usedTrackCount, &pending, &nextTick);
        }
        // No track has anything left to play; this is how a play ends without being stopped.
        if (!playing)
            break;
        // Nothing due is not the end: the tracks may still be playing, and the loop goes on at the
        // pace of the position reports.
        nextEventAt = nextTick >= TRACK_NOTHING_DUE ? kNever : tempo.TimeOf(nextTick);

        if (t >= reportAt) {
            PostStatus(PLAY_STATUS_POSITION, position);
            // Counted from this pass and not from the planned time, so that a delay is not
            // followed by a burst of reports.
            reportAt = t + kReportPeriod;
        }

        if (m_pClickInstrument && reached >= m_NextClickTick) {
            // Ends the previous click before the same note is struck again. Before the very first
            // click there is nothing to end.
            SendClick(m_ClickOff);
            // With 4 clicks per bar, beat runs 4, 1, 2, 3 before the clicks, so every fourth one
            // is sent as m_ClickFirst.
            if (beat >= m_ClicksPerBar) {
                SendClick(m_ClickFirst);
                beat = 1;
            } else {
                SendClick(m_ClickOther);
                ++beat;
            }
            m_ClickSounding = true;
            // Advanced from the planned tick and not from the one reached, so a late pass does not
            // shift the clicks after it.
            m_NextClickTick += m_TicksPerClick;
            nextClickAt = tempo.TimeOf(m_NextClickTick);
        }
    }
}

// Returns 0 when playing may begin. Otherwise 1 stands for a missing song or track, 3 for a
// missing substitute or instrument, 4 for a missing sound and 5 for an instrument that is not
// enabled. The loop stops at the first failure that the user does not settle by muting the track.
int CPlayThread::CheckTrackSounds(CEditorSong* played, CEditorSong* settings, int* usedTrackCount, int soloTrack,
                                  int soloSubTrack)
{
    if (!played || !settings)
        return 1;
    CInstrumentApplication* instruments = m_pApp->Instruments();
    CWorkspaceSettings* workspace = instruments->GetWorkspaceSettings();
    const int count = static_cast<int>(settings->m_Substitutes.size());
    int failure = 0;
    for (int i = 0; i < count && failure == 0; ++i) {
        CEditorTrack* track = played->GetSubstituteTrack(i);
        if (track && track->m_SettingsScope != 1)
            track = settings->GetSubstituteTrack(i);
        if (!track) {
            failure = 1;
            break;
        }
        CSubstitute* substitute = played->GetSubstituteFor(i, settings);
        if (!substitute) {
            failure = 3;
            break;
        }
        // The solo sub-track counts from 1 and m_SubTrack from 0, so a selection of 2 matches
        // m_SubTrack 1. A selection of 0 or less takes in all sub-tracks of the track.
        bool takesPart = soloTrack == -1 || (substitute->m_Track == soloTrack &&
                                             (soloSubTrack <= 0 || soloSubTrack == substitute->m_SubTrack + 1));
        // A muted track takes no part even in a solo, so a fault of its instrument is passed over
        // below.
        if (track->IsMuted())
            takesPart = false;

        bool noSound = false;
        CInstrument* instrument = substitute->m_pInstrument;
        // Looked up once and kept in the substitute, so the next check of it finds the pointer.
        if (!instrument) {
            instrument = instruments->FindInstrument(substitute->m_InstrumentId);
            substitute->m_pInstrument = instrument;
        }
        if (!instrument) {
            failure = 3;
        } else if (!workspace || !workspace->IsInstrumentEnabled(substitute->m_InstrumentId)) {
            failure = 5;
        } else {
            if (takesPart) {
                // An index beyond the instrument's parts becomes -1 and is not passed on.
                const bool inRange = substitute->m_PartIndex >= 0 && substitute->m_PartIndex < instrument->m_PartCount;
                track->AssignInstrument(substitute->m_InstrumentId, inRange ? substitute->m_PartIndex : -1, false,
                                        instruments);
            }
            // Only a substitute with notes needs a sound; a track of controllers passes without
            // one.
            if (substitute->m_HasNotes == 1 &&
                !SubPartHasSound(instrument, substitute->m_PartIndex, substitute->m_SubPart)) {
                noSound = true;
                failure = 4;
            }
        }
        // A substitute that does not play this time, or plays no note (the control track, a
        // track of controllers), does not stop the others: muting it would change nothing.
        if (failure != 0 && (!takesPart || substitute->m_HasNotes != 1)) {
            failure = 0;
            continue;
        }
        const int number = substitute->m_Track + 1;
        if (failure != 0) {
            CString text;
            if (noSound) {
                char letter[2];
                // Two characters hold the letter and its terminating zero.
                SubTrackLetter(substitute->m_SubTrack, letter);
                text.Format("No sound/patch assigned to subtrack %s of song track %d.", letter, number);
            } else if (failure == 3) {
                text.Format("The instrument assigned to Track %d is not available.", number);
            } else {
                text.Format("Instrument %s %s is assigned to Track %d.\nBut instrument is not available.",
                            instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString(), number);
            }
            text.AppendFormat("\nDo you want to mute track %d?", number);
            // The box is answered before the loop goes on. Yes mutes the track and clears the
            // failure, so the remaining substitutes are still checked; any other answer ends the
            // check with the failure.
            if (SongBox(m_pApp, text, MB_YESNO | MB_ICONQUESTION) == IDYES) {
                track->SetMute(true);
                // For a song both pointers are the same object. For a style they differ, and
                // settings is then the style itself, which the cast in the other branch relies on.
                if (played == settings)
                    PostToWindows(played, [played](CSongApplication* app) { app->UpdateTrackPane(played, nullptr, nullptr, 5); });
                else
                    PostToWindows(settings, [played, settings](CSongApplication* app) {
                        app->UpdateTrackPane(nullptr, played, static_cast<CEditorStyle*>(settings), 21);
                    });
                failure = 0;
                continue;
            }
            text.Format("Error in song track %d. \nPlease fix the problem and\ntry to play the song again!", number);
            SongBox(m_pApp, text, MB_OK | MB_ICONEXCLAMATION);
            break;
        }
        // A track index of 5 needs a count of 6. Substitutes that were passed over or muted above
        // do not get this far and so do not raise the count.
        if (usedTrackCount && substitute->m_Track + 1 > *usedTrackCount)
            *usedTrackCount = substitute->m_Track + 1;
    }
    return failure;
}

int CPlayThread::CheckTrackInstruments(CEditorSong* played, CEditorSong* settings, int usedTrackCount)
{
    if (!played || !settings)
        return 5;
    // Keeps the index into m_Tracks in range; the loop's one extra step goes to the control track
    // and never to m_Tracks[used].
    const int used = std::clamp(usedTrackCount, 0, SONG_TRACKS);
    for (int i = 0; i <= used; ++i) {
        const bool control = i == used;  // the tracks, then the control track
        CEditorTrack& track = control ? played->m_ControlTrack : played->m_Tracks[i];
        // An empty track has nothing to send and may stay without an instrument.
        if (!track.HasEvents())
            continue;
        CInstrument* instrument = track.m_pInstrument;
        if (!control && track.m_SettingsScope == 1)
            instrument = settings->m_Tracks[i].m_pInstrument;
        if (instrument)
            continue;
        CString text;
        if (control)
            text = "No instrument assigned to Control Track.\n";
        else
            text.Format("No instrument assigned to track %d.\n", i + 1);
        text += "Please assign an instrument to the track\nbefore you play the song or mute the track!";
        SongBox(m_pApp, text, MB_OK | MB_ICONEXCLAMATION);
        // One missing instrument is enough to refuse playing, so the user sees a single box and
        // not one for each track.
        return 5;
    }
    return 0;
}

int CPlayThread::PrepareMetronome(CEditorSong* settings, int* start)
{
    // Cleared first, so that each early return leaves the metronome off; RunLoop takes a null
    // click instrument as no metronome.
    m_pClickInstrument = nullptr;
    m_ClickSounding = false;
    RECORDING_SETTINGS* recording = m_pApp->GetRecordingSettings();
    if (!settings || !start || !recording || m_pApp->GetCaptureKind() != CAPTURE_KIND_RECORD ||
        recording->MetronomeOn != 1 || recording->ClickResolution <= 0)
        return 0;
    const int numerator = settings->m_Para.m_Numerator;
    const int denominator = settings->m_Para.m_Denominator;
    const int resolution = settings->m_Para.m_Resolution;
    if (numerator <= 0 || denominator <= 0 || resolution <= 0)
        return 0;
    // At least one click per bar (a bar shorter than a quarter has none by the quarter count).
    const int quarters = numerator * 4 / denominator;
    // In 6/8 there are 6 x 4 / 8 = 3 quarters, and a click resolution of 4 gives 3 clicks. In 1/8
    // the quarters come out as 0, and the bar still gets one click.
    const int clicks = std::max(1, quarters * recording->ClickResolution / 4);
    // The bar's length by its time signature (the resolution counts quarter notes).
    const std::int64_t barTicks = static_cast<std::int64_t>(numerator) * resolution * 4 / denominator;
    // In 4/4 at 480 ticks per quarter a bar has 1920 ticks, so two count-in bars move a start at 0
    // to -3840. A negative number of bars counts as none.
    const std::int64_t moved = static_cast<std::int64_t>(*start) - barTicks * std::max(0, recording->CountInBars);
    *start = ClampInt(moved);

    const BYTE status = static_cast<BYTE>(0x90 | (recording->ClickChannel & 0x0F));
    const BYTE note = static_cast<BYTE>(recording->ClickNote & 0x7F);
    const BYTE first[3] = {status, note, 50};
    const BYTE other[3] = {status, note, 100};
    // A note-on with velocity 0 ends the note by the MIDI standard, so the same status byte serves
    // all three messages.
    const BYTE off[3] = {status, note, 0};
    MidiMessageSet(&m_ClickFirst, first, 3);
    MidiMessageSet(&m_ClickOther, other, 3);
    MidiMessageSet(&m_ClickOff, off, 3);

    m_ClicksPerBar = clicks;
    // At least 1, since a step of 0 would leave the next click due for ever. In 6/8 at 480 the
    // bar's 1440 ticks make three steps of 480.
    m_TicksPerClick = static_cast<int>(std::max<std::int64_t>(1, barTicks / clicks));
    // The first click falls on the moved start, so the clicks sound through the count-in.
    m_NextClickTick = *start;
    // Null when the instrument is not found: playing then goes on without clicks, with the start
    // still moved back.
    m_pClickInstrument = m_pApp->Instruments()->FindInstrument(recording->ClickInstrumentId);
    return 0;
}
