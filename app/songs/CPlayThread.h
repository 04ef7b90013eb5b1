// The playback thread: plays the song workspace (operation mode "Editor Songs") or the current
// element of the style workspace ("Editor Styles") in real time. It receives TM_PLAY_COMMAND and
// reports to the user-interface thread with TM_UI_PLAY_STATUS. While it plays it stays in its play
// routine: a timing loop on the platform clock hands every due event to its track's instrument,
// clicks a metronome while a track is recorded, and publishes the position in SongPosition.
//
// Built on the worker pattern (CWorkerThread): the transport starts it once with
// CWorkerThread::Start<CPlayThread>(ui thread id, ..., application, transport) and ends it with the
// Quit command.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "app/instruments/InstrumentTypes.h"
#include "app/shared/SongPosition.h"
#include "app/songs/CPlayTempo.h"
#include "platform/base/Clock.h"
#include "platform/thread/CWorkerThread.h"

class CEditorPlayer;
class CEditorSong;
class CInstrument;
class CSongApplication;


// TM_PLAY_COMMAND: wParam bits 24 to 27 the command (bits 16 to 23 a sender mark), lParam its
// argument.
constexpr int PLAY_THREAD_START = 0x1;  // lParam: solo track (low half), solo sub-track (high half)
constexpr int PLAY_THREAD_PAUSE = 0x2;
constexpr int PLAY_THREAD_STOP = 0x3;
constexpr int PLAY_THREAD_SET_POSITION = 0x5;  // lParam: the position in ticks
constexpr int PLAY_THREAD_QUIT = 0xF;

inline WPARAM PlayCommandWParam(int command, int senderMark)
{
    return static_cast<WPARAM>(static_cast<std::uint32_t>(senderMark) & 0x00FF0000u) |
           static_cast<WPARAM>(command & 0xF) << 24;
}

// TM_UI_PLAY_STATUS: wParam the kind, lParam its value.
constexpr int PLAY_STATUS_STARTED = 1;
constexpr int PLAY_STATUS_STOPPED = 2;
constexpr int PLAY_STATUS_STOPPED_RECORDING = 3;
constexpr int PLAY_STATUS_POSITION = 5;

// m_PlayState.
constexpr int PLAY_STATE_IDLE = 0;
constexpr int PLAY_STATE_PREPARING = 1;
constexpr int PLAY_STATE_PLAYING = 2;
constexpr int PLAY_STATE_STOP = 3;
constexpr int PLAY_STATE_PAUSE = 4;

class CPlayThread : public CWorkerThread {
public:
    static constexpr std::chrono::milliseconds kReportPeriod{100};

    CPlayThread(CSongApplication* app, CEditorPlayer* player);

    // From the user-interface thread: nothing while a stop or pause is requested; 0 always; 3 and
    // 4 only while preparing or playing (a sleeping loop wakes at once); other values as given.
    // True when the state was taken.
    bool SetPlayState(int state);
    // A stop (3) or pause (4) of the current run with the task state to stopping (from playing),
    // in one step: the run cannot end between the two, so the next run never gets the stopping
    // state meant for this one. True when the request was taken.
    bool RequestStop(int state);
    int GetPlayState() const { return m_PlayState.load(); }
    // The time (of the platform clock) at which the current or last timing loop started: an event
    // at tick t is due the run's tempo (anchored at its start) TimeOf(t) after it.
    ClockTime GetLoopStart() const { return ClockTime(m_LoopStart.load()); }
    // The song position that run reached at a time of the platform clock (before its loop started:
    // back from its start at the tempo there); 0 before any run.
    std::int64_t PlayedTickAt(ClockTime time) const;

    // The thread's side (also called directly by tests on the thread that owns the object).
    void ExecuteCommand(int command, LPARAM argument);
    void PlayRun(int start, LPARAM selection);
    // The pre-checks; 0 when playing may start.
    int CheckTrackSounds(CEditorSong* played, CEditorSong* settings, int* usedTrackCount, int soloTrack,
                         int soloSubTrack);
    int CheckTrackInstruments(CEditorSong* played, CEditorSong* settings, int usedTrackCount);
    // The metronome of a recording: click messages and timing; the start moves back by the count-in.
    // Always 0.
    int PrepareMetronome(CEditorSong* settings, int* start);

    double m_TicksPerMs = 0;
    MIDI_MESSAGE m_ClickFirst;
    MIDI_MESSAGE m_ClickOther;
    MIDI_MESSAGE m_ClickOff;
    int m_SoloTrack = -1;
    int m_SoloSubTrack = -1;

    // The metronome as PrepareMetronome set it (no click: m_pClickInstrument null).
    CInstrument* m_pClickInstrument = nullptr;
    std::int64_t m_NextClickTick = 0;
    int m_TicksPerClick = 0;
    int m_ClicksPerBar = 0;

protected:
    bool InitInstance() override;
    void OnCommandMessage(WPARAM wParam, LPARAM lParam);

private:
    bool StopRequested() const;
    void PostStatus(int kind, int value);
    // The timing loop; returns when playing ends.
    void RunLoop(CEditorSong* played, int start, int filter, int usedTrackCount, CPlayTempo tempo);
    void SendClick(const MIDI_MESSAGE& click);
    // A window update of the song, posted to the user-interface thread.
    void PostToWindows(CEditorSong* song, std::function<void(CSongApplication*)> update);
    // Sleeps on the platform clock until the deadline or a stop or pause request.
    void SleepUntil(ClockTime deadline);
    void Interrupt();

    CSongApplication* const m_pApp;
    CEditorPlayer* const m_pPlayer;
    std::atomic<int> m_PlayState{PLAY_STATE_IDLE};
    std::atomic<std::int64_t> m_LoopStart{0};
    mutable std::mutex m_TempoLock;
    CPlayTempo m_LoopTempo;  // of that run, anchored at its start; under m_TempoLock
    bool m_ClickSounding = false;
    std::mutex m_WakeLock;
    std::condition_variable m_Wake;
    bool m_WakeRequested = false;  // under m_WakeLock
    std::mutex m_RunLock;  // a stop request and the end of a run

    DECLARE_THREAD_MESSAGE_MAP()
};
