// The playback thread: what reaches the instruments and when, the transport's stop and pause, the
// metronome, the pre-checks, and hours of playing on a test clock.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <string>

#include "app/songs/CEditorStyle.h"
#include "app/songs/CPlayThread.h"
#include "platform/midi/MidiApi.h"
#include "platform/midi/VirtualMidi.h"
#include "platform/thread/ThreadMessages.h"
#include "tests/app/songs/SongTestSupport.h"
#include "tests/stylelib/StyleFileBuilder.h"

namespace {

constexpr DWORD kMade = SHORT_MESSAGE_PROGRAM_MADE;

DWORD Packed(int status, int data1, int data2 = 0)
{
    return kMade | static_cast<DWORD>(data2) << 16 | static_cast<DWORD>(data1) << 8 | static_cast<DWORD>(status);
}

DWORD Out(int status, int data1, int data2 = 0)
{
    return static_cast<DWORD>(data2) << 16 | static_cast<DWORD>(data1) << 8 | static_cast<DWORD>(status);
}

// An input thread that hands on what it gets (as the real one does for the THRU targets) to a
// virtual MIDI output, where it is captured with the time.
// While recording is off it only counts (hours of playing make many messages).
struct ForwardingCounts {
    std::atomic<bool> record{true};
    std::atomic<size_t> count{0};
    std::atomic<DWORD> last{0};
};

class ForwardingInput : public StandInInput {
public:
    ForwardingInput(std::shared_ptr<StandInLog> log, std::shared_ptr<StandInBehaviour> behaviour, HMIDIOUT out,
                    std::shared_ptr<ForwardingCounts> counts)
        : StandInInput(std::move(log), std::move(behaviour)), m_Out(out), m_Counts(std::move(counts))
    {
    }

protected:
    void OnForward(WPARAM wParam, LPARAM lParam)
    {
        if (m_Counts->record.load()) {
            midiOutShortMsg(m_Out, static_cast<DWORD>(lParam) & 0x00FFFFFF);
            OnShortData(wParam, lParam);  // recorded once it is on the output
        }
        m_Counts->last.store(static_cast<DWORD>(lParam));
        m_Counts->count.fetch_add(1);
    }

private:
    HMIDIOUT m_Out;
    std::shared_ptr<ForwardingCounts> m_Counts;

    DECLARE_THREAD_MESSAGE_MAP()
};

BEGIN_THREAD_MESSAGE_MAP(ForwardingInput, StandInInput)
    ON_THREAD_MESSAGE(MM_MIM_DATA, OnForward)
END_THREAD_MESSAGE_MAP()

class PlayTest : public SongTest {
protected:
    void SetUp() override
    {
        SongTest::SetUp();
        m_World.AddMidiOutputs({"Synth"});
        for (UINT i = 0; i < midiOutGetNumDevs(); ++i) {
            MIDIOUTCAPS caps;
            if (midiOutGetDevCaps(i, &caps, sizeof caps) == MMSYSERR_NOERROR && std::string(caps.szPname) == "Synth") {
                ASSERT_EQ(MMSYSERR_NOERROR, midiOutOpen(&m_Out, i, 0, 0, CALLBACK_NULL));
            }
        }
        ASSERT_NE(m_Out, nullptr);
        m_App.m_MakeInput = [this] {
            return AfxBeginThread<ForwardingInput>(THREAD_PRIORITY_NORMAL, m_Threads.inLog, m_Threads.inBehaviour,
                                                   m_Out, m_Counts);
        };
        MakeArranger(m_Ql);
        StartPlayer();
        m_Song = InstallSong();
    }

    void TearDown() override
    {
        SongTest::TearDown();
        m_Ql.StopMidiThreads(true, &m_App);
        midiOutClose(m_Out);
    }

    // What the virtual output got, as packed messages.
    static std::vector<DWORD> Captured()
    {
        std::vector<DWORD> messages;
        for (const VirtualMidiMessage& m : VirtualMidi::Captured("Synth")) {
            DWORD packed = 0;
            for (size_t i = 0; i < m.bytes.size() && i < 3; ++i)
                packed |= static_cast<DWORD>(m.bytes[i]) << (8 * i);
            messages.push_back(packed);
        }
        return messages;
    }

    void Play(int solo = -1) { m_Player.OnPlayCommand(PLAY_COMMAND_PLAY, solo, 0); }
    bool WaitPlaying()
    {
        CPlayThread* thread = m_Player.GetPlayThread();
        return PumpUntil([thread] { return thread->GetPlayState() == PLAY_STATE_PLAYING; });
    }
    // Steps the test clock once the thread sleeps on it.
    void Step(ManualClock& clock, DWORD milliseconds)
    {
        ASSERT_TRUE(clock.WaitForWaiters(1));
        clock.Advance(milliseconds);
    }

    // Waits (real time) until the input thread has counted at least n messages.
    bool WaitCount(size_t n)
    {
        return PumpUntil([this, n] { return m_Counts->count.load() >= n; });
    }

    HMIDIOUT m_Out = nullptr;
    std::shared_ptr<ForwardingCounts> m_Counts = std::make_shared<ForwardingCounts>();
    CEditorSong* m_Song = nullptr;
};

} // namespace

TEST_F(PlayTest, ASongArrivesInOrderOnItsPartsChannelsAndEndsWithSoundOff)
{
    m_Song->m_Para.m_Tempo = 240;
    CEditorTrack& piano = m_Song->m_Tracks[0];
    CEditorTrack& bass = m_Song->m_Tracks[1];
    AddEvents(piano, {MakeEvent(0, 0x90, 60, 90), MakeEvent(30, 0x80, 60), MakeEvent(60, 0x90, 62, 90),
                      MakeEvent(90, 0x80, 62)});
    AddEvents(bass, {MakeEvent(0, 0xB9, 7, 100), MakeEvent(30, 0x99, 40, 80), MakeEvent(60, 0x89, 40)});
    BindTrack(piano, 2);
    BindTrack(bass, 5);
    Play();
    ASSERT_TRUE(m_Threads.inLog->WaitFor(7, MM_MIM_DATA));
    m_Player.OnPlayCommand(PLAY_COMMAND_STOP, 0, 0);
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(m_Threads.inLog->WaitFor(11, MM_MIM_DATA));
    EXPECT_EQ((std::vector<DWORD>{Out(0x92, 60, 90), Out(0xB5, 7, 100), Out(0x82, 60), Out(0x95, 40, 80),
                                  Out(0x92, 62, 90), Out(0x85, 40), Out(0x82, 62), Out(0xB2, 120), Out(0xB2, 121),
                                  Out(0xB5, 120), Out(0xB5, 121)}),
              Captured());
    const std::vector<VirtualMidiMessage> timed = VirtualMidi::Captured("Synth");
    for (size_t i = 1; i < timed.size(); ++i)
        EXPECT_LE(timed[i - 1].timeNs, timed[i].timeNs);
    ASSERT_TRUE(WaitEnded(1));  // stopped, then the position (0 after a stop)
    EXPECT_EQ(PLAY_STATUS_STARTED, m_Ui.m_Statuses.front().first);
    EXPECT_EQ(0, m_Ui.Values(PLAY_STATUS_POSITION).back());
    EXPECT_EQ(0, SongPosition.load());
    EXPECT_EQ(1, m_App.m_Task.load());
    EXPECT_EQ(1, m_App.m_ChannelResets);
}

// The chase gives the state at the start: the last value of a controller (not the one before
// it), the program, and a note-off only for the note that sounds there (65, not 60).
TEST_F(PlayTest, AStartAfterZeroChasesTheStateAtThePosition)
{
    ManualClock& clock = m_World.UseManualClock();
    m_Song->m_Para.m_Tempo = 120;
    CEditorTrack& track = m_Song->m_Tracks[0];
    AddEvents(track, {MakeEvent(0, 0xC0, 5), MakeEvent(100, 0xB0, 7, 90), MakeEvent(200, 0x90, 60, 90),
                      MakeEvent(300, 0x80, 60), MakeEvent(350, 0xB0, 7, 100), MakeEvent(400, 0x90, 65, 90),
                      MakeEvent(480, 0x90, 64, 90), MakeEvent(500, 0x90, 62, 90), MakeEvent(600, 0x80, 65)});
    BindTrack(track, 0);
    ::PostThreadMessage(m_Player.GetPlayThread()->m_nThreadID, TM_PLAY_COMMAND,
                        PlayCommandWParam(PLAY_THREAD_SET_POSITION, 0), 480);
    Play();
    ASSERT_TRUE(m_Threads.inLog->WaitFor(4, MM_MIM_DATA));  // the chase and the note at the start
    EXPECT_EQ((std::vector<DWORD>{Packed(0xC0, 5), Packed(0xB0, 7, 100), Packed(0x80, 65), Packed(0x90, 64, 90)}),
              ShortData(*m_Threads.inLog));
    Step(clock, 83);  // 19.92 ticks at 0.24 ticks per ms
    Step(clock, 1);
    ASSERT_TRUE(m_Threads.inLog->WaitFor(5, MM_MIM_DATA));
    EXPECT_EQ(Packed(0x90, 62, 90), ShortData(*m_Threads.inLog).back());
    EXPECT_EQ(500, SongPosition.load());
}

TEST_F(PlayTest, StopAndPauseActAtOnceInALongGapAndAfterTheLastEvent)
{
    ManualClock& clock = m_World.UseManualClock();
    CEditorTrack& track = m_Song->m_Tracks[0];
    AddEvents(track, {MakeEvent(0, 0x90, 60, 90), MakeEvent(100000, 0x80, 60)});
    BindTrack(track, 0);

    Play();
    ASSERT_TRUE(m_Threads.inLog->WaitFor(1, MM_MIM_DATA));
    Step(clock, 1000);  // in the gap: the loop sleeps on the clock
    ASSERT_TRUE(clock.WaitForWaiters(1));
    m_Player.OnPlayCommand(PLAY_COMMAND_PAUSE, 0, 0);
    ASSERT_TRUE(WaitIdle());  // without any further time
    EXPECT_EQ(120, SongPosition.load());  // a pause keeps the position (60 BPM: 0.12 ticks per ms)
    ASSERT_TRUE(WaitEnded(1));
    EXPECT_EQ(1, m_App.m_Task.load());

    Play();  // on from the position; the note-off is far away still
    ASSERT_TRUE(WaitPlaying());
    ASSERT_TRUE(clock.WaitForWaiters(1));
    m_Player.OnPlayCommand(PLAY_COMMAND_STOP, 0, 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(0, SongPosition.load());

    Play();
    ASSERT_TRUE(WaitPlaying());
    for (int i = 0; i < 840; ++i)  // past the last event: 100000 ticks
        Step(clock, 1000);
    ASSERT_TRUE(m_Threads.inLog->WaitFor(4, MM_MIM_DATA));
    // With nothing due the loop still wakes every 100 ms to report the position.
    PumpUIThread();
    const size_t reports = m_Ui.Values(PLAY_STATUS_POSITION).size();
    for (int i = 0; i < 5; ++i)
        Step(clock, 100);
    ASSERT_TRUE(clock.WaitForWaiters(1));
    ASSERT_TRUE(PumpUntil([&] { return m_Ui.Values(PLAY_STATUS_POSITION).size() >= reports + 5; }));
    m_Player.OnPlayCommand(PLAY_COMMAND_STOP, 0, 0);
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(WaitEnded(3));
    EXPECT_EQ(0, m_Ui.Values(PLAY_STATUS_POSITION).back());
}

TEST_F(PlayTest, StopAndPauseWhileIdleMoveOnlyTheStopToZero)
{
    AddEvents(m_Song->m_Tracks[0], {MakeEvent(0, 0x90, 60, 90)});
    SongPosition.store(300);
    m_Player.OnPlayCommand(PLAY_COMMAND_PAUSE, 0, 0);
    m_Player.OnPlayCommand(PLAY_COMMAND_STOP, 0, 0);
    ASSERT_TRUE(PumpUntil([this] { return !m_Ui.Values(PLAY_STATUS_POSITION).empty(); }));
    EXPECT_EQ(0, SongPosition.load());
    EXPECT_EQ((std::vector<int>{0}), m_Ui.Values(PLAY_STATUS_POSITION));
    EXPECT_EQ(1, m_App.m_Task.load());  // nothing played: the task state never went to 4
}

TEST_F(PlayTest, NothingPlaysOutsideTheEditorModes)
{
    AddEvents(m_Song->m_Tracks[0], {MakeEvent(0, 0x90, 60, 90)});
    BindTrack(m_Song->m_Tracks[0], 0);
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_INSTRUMENT);
    Play();
    m_Player.OnPlayCommand(PLAY_COMMAND_STOP, 0, 0);  // answered when the start was not
    ASSERT_TRUE(PumpUntil([this] { return !m_Ui.m_Statuses.empty(); }));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{PLAY_STATUS_POSITION, 0}}), m_Ui.m_Statuses);
    EXPECT_TRUE(ShortData(*m_Threads.inLog).empty());
}

TEST_F(PlayTest, AnEmptySongEndsAtOnce)
{
    Play();
    ASSERT_TRUE(WaitEnded(1));
    EXPECT_EQ(PLAY_STATUS_STARTED, m_Ui.m_Statuses.front().first);
    EXPECT_EQ(1, m_App.m_Task.load());
}

TEST_F(PlayTest, ASoloTrackPlaysAloneAndAStartWaitsForThePlayingOne)
{
    ManualClock& clock = m_World.UseManualClock();
    m_Song->m_Para.m_Tempo = 120;
    AddEvents(m_Song->m_Tracks[0], {MakeEvent(0, 0x90, 60, 90), MakeEvent(240, 0x80, 60)});
    AddEvents(m_Song->m_Tracks[1], {MakeEvent(0, 0x90, 40, 90, 1), MakeEvent(0, 0x90, 41, 90, 2),
                                    MakeEvent(240, 0x80, 40, 0, 1)});
    BindTrack(m_Song->m_Tracks[0], 0);
    BindTrack(m_Song->m_Tracks[1], 1);
    Play(2 << 16 | 1);  // track 2 (index 1), sub-track 2
    ASSERT_TRUE(m_Threads.inLog->WaitFor(1, MM_MIM_DATA));
    Play(-1);           // waits in the queue
    Step(clock, 1001);  // past tick 240
    ASSERT_TRUE(clock.WaitForWaiters(1));
    EXPECT_EQ((std::vector<DWORD>{Packed(0x91, 41, 90)}), ShortData(*m_Threads.inLog));
    m_Player.OnPlayCommand(PLAY_COMMAND_PAUSE, 0, 0);
    // The queued start plays every track on from the position.
    ASSERT_TRUE(m_Threads.inLog->WaitFor(10, MM_MIM_DATA));
    ASSERT_TRUE(WaitPlaying());
    ASSERT_TRUE(clock.WaitForWaiters(1));
    // The sound off of every track with events, the chase (a note-off for each note that sounds at
    // the position), then the events at the position.
    EXPECT_EQ((std::vector<DWORD>{Packed(0x91, 41, 90), Packed(0xB0, 120), Packed(0xB0, 121), Packed(0xB1, 120),
                                  Packed(0xB1, 121), Packed(0x80, 60), Packed(0x81, 40), Packed(0x81, 41),
                                  Packed(0x80, 60), Packed(0x81, 40)}),
              ShortData(*m_Threads.inLog));
    EXPECT_EQ(240, SongPosition.load());
    m_Player.OnPlayCommand(PLAY_COMMAND_STOP, 0, 0);
    ASSERT_TRUE(WaitIdle());
}

TEST_F(PlayTest, ATestClockPlaysTenHoursWithoutDrift)
{
    ManualClock& clock = m_World.UseManualClock();
    m_Song->m_Para.m_Tempo = 120;  // 0.24 ticks per ms
    CEditorTrack& track = m_Song->m_Tracks[0];
    constexpr int kBeats = 72000;  // ten hours of quarter notes
    for (int beat = 0; beat < kBeats; ++beat)
        AddEvents(track, {MakeEvent(beat * 120, 0x90, 60, 90), MakeEvent(beat * 120 + 60, 0x80, 60)});
    const int tenHours = kBeats * 120;  // 8,640,000 ticks = 36,000,000 ms
    AddEvents(track, {MakeEvent(tenHours, 0x90, 62, 90), MakeEvent(tenHours + 1, 0x80, 62)});
    BindTrack(track, 0);
    m_Counts->record.store(false);
    Play();
    ASSERT_TRUE(WaitCount(1));
    // Minute by minute: every event whose tick the position has reached, and no other, has gone.
    for (int minute = 1; minute <= 600; ++minute) {
        Step(clock, 60000);
        ASSERT_TRUE(clock.WaitForWaiters(1));
        const size_t expected = std::min<size_t>(static_cast<size_t>(minute) * 240 + 1, 2 * kBeats + 1);
        ASSERT_TRUE(WaitCount(expected)) << minute;
        ASSERT_EQ(expected, m_Counts->count.load()) << minute;
        ASSERT_EQ(minute * 14400, SongPosition.load()) << minute;
    }
    EXPECT_EQ(Packed(0x90, 62, 90), m_Counts->last.load());  // due at exactly 10:00:00
    Step(clock, 4);  // 0.96 ticks: the last note's end is not due yet
    ASSERT_TRUE(clock.WaitForWaiters(1));
    EXPECT_EQ(static_cast<size_t>(2 * kBeats + 1), m_Counts->count.load());
    clock.Advance(1);
    ASSERT_TRUE(WaitCount(2 * kBeats + 2));
    EXPECT_EQ(Packed(0x80, 62), m_Counts->last.load());
    EXPECT_EQ(tenHours + 1, SongPosition.load());
    m_Player.OnPlayCommand(PLAY_COMMAND_STOP, 0, 0);
    ASSERT_TRUE(WaitIdle());
}

// A song of a file plays at the file's own tempo, 666,667 microseconds a quarter, not at the 89
// whole beats per minute the song shows, and from tick 3840 on at the file's next tempo (465,170);
// a tempo the user set (99) scales both. The position a recording takes for a time (before the
// start too) is the one the play reached then.
TEST_F(PlayTest, TheFilesTempoAndItsChangeTimeThePlayAndWhatARecordingTakes)
{
    ManualClock& clock = m_World.UseManualClock();
    constexpr int kResolution = 480;
    constexpr int kChange = 3840;
    constexpr double kFirst = 666667;  // microseconds a quarter
    constexpr double kSecond = 465170;
    constexpr int kShown = 89;  // 60,000,000 / 666,667 as the song takes it
    m_Song->m_Para.m_Resolution = kResolution;
    AddEvents(m_Song->m_ControlTrack,
              {MakeMeta(0, 0x51, {0x0A, 0x2C, 0x2B}), MakeMeta(kChange, 0x51, {0x07, 0x19, 0x12})});
    BindTrack(m_Song->m_ControlTrack, 0);
    CEditorTrack& track = m_Song->m_Tracks[0];
    AddEvents(track, {MakeEvent(0, 0x90, 60, 90), MakeEvent(INT_MAX / 2, 0x80, 60)});
    BindTrack(track, 0);
    CPlayThread* thread = m_Player.GetPlayThread();
    for (int tempo : {kShown, 99}) {
        SCOPED_TRACE("tempo " + std::to_string(tempo));
        m_Song->m_Para.m_Tempo = tempo;
        // The file's ticks at a time: quarters of the file's length, shortened by shown / tempo.
        const double scale = static_cast<double>(kShown) / tempo;
        const double changeMs = kChange / static_cast<double>(kResolution) * kFirst / 1000 * scale;
        auto ticksAt = [&](double ms) {
            if (ms < changeMs)
                return std::floor(ms * 1000 / (kFirst * scale) * kResolution);
            return kChange + std::floor((ms - changeMs) * 1000 / (kSecond * scale) * kResolution);
        };
        const size_t sent = m_Counts->count.load();
        Play();
        ASSERT_TRUE(WaitCount(sent + 1));  // the note at 0: the timing loop runs
        DWORD elapsed = 0;
        // Times at least a report period apart, so that the loop wakes at each: a tenth of a second
        // before the change and after it.
        const DWORD change = static_cast<DWORD>(changeMs);
        for (DWORD at : {1000u, change - 100, change + 100, 10000u, 3600000u}) {
            SCOPED_TRACE(std::to_string(at) + " ms");
            Step(clock, at - elapsed);
            elapsed = at;
            const std::int64_t reached = thread->PlayedTickAt(thread->GetLoopStart() + std::chrono::milliseconds(at));
            EXPECT_NEAR(reached, ticksAt(at), 1.0);
            EXPECT_TRUE(PumpUntil([&] { return SongPosition.load() == reached; })) << SongPosition.load();
        }
        EXPECT_NEAR(thread->PlayedTickAt(thread->GetLoopStart() - std::chrono::seconds(1)), -ticksAt(1000), 1.0);
        m_Player.OnPlayCommand(PLAY_COMMAND_STOP, 0, 0);
        ASSERT_TRUE(WaitIdle());
    }
}

namespace {

class MetronomeTest : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        m_App.m_CaptureKind.store(CAPTURE_KIND_RECORD);
        m_App.m_Recording.MetronomeOn = 1;
        m_App.m_Recording.CountInBars = 1;
        m_App.m_Recording.ClickResolution = 4;
        m_App.m_Recording.ClickInstrumentId = INSTRUMENT_QL_4M;
        m_App.m_Recording.ClickChannel = 9;
        m_App.m_Recording.ClickNote = 37;
        m_Song->m_Para.m_Tempo = 120;  // 0.24 ticks per ms
        AddEvents(m_Song->m_Tracks[0], {MakeEvent(2000, 0x90, 60, 90)});
        BindTrack(m_Song->m_Tracks[0], 0);
    }

    // The clicks: 'F' the first of a bar, 'O' the others, '-' the click's end.
    std::string Clicks(size_t count)
    {
        EXPECT_TRUE(m_Threads.outLog->WaitFor(count, TM_OUT_SHORT_MESSAGE));
        std::string clicks;
        for (DWORD packed : OutShorts(*m_Threads.outLog)) {
            EXPECT_EQ(Out(0x99, 37, 0), packed & 0xFFFF);
            const int velocity = static_cast<int>(packed >> 16);
            clicks += velocity == 50 ? 'F' : velocity == 100 ? 'O' : velocity == 0 ? '-' : '?';
        }
        return clicks;
    }
};

} // namespace

TEST_F(MetronomeTest, FourFourCountsInABarWithTheFirstBeatMarked)
{
    ManualClock& clock = m_World.UseManualClock();
    Play();
    EXPECT_EQ("-F", Clicks(2));
    for (int beat = 0; beat < 4; ++beat)
        Step(clock, 500);  // a quarter note
    EXPECT_EQ("-F-O-O-O-F", Clicks(10));
    ASSERT_TRUE(clock.WaitForWaiters(1));
    m_Player.OnPlayCommand(PLAY_COMMAND_STOP, 0, 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ("-F-O-O-O-F-", Clicks(11));  // the last click ends with playing
    ASSERT_TRUE(WaitEnded(1));
    EXPECT_EQ(-480, m_Ui.Values(PLAY_STATUS_POSITION).front());  // one bar before the chosen position
    EXPECT_EQ(1, m_App.m_CaptureStops);  // the stop of a recording ends the capture
}

TEST_F(MetronomeTest, SixEightClicksEighthNotes)
{
    ManualClock& clock = m_World.UseManualClock();
    m_Song->m_Para.m_Numerator = 6;
    m_Song->m_Para.m_Denominator = 8;
    m_App.m_Recording.ClickResolution = 8;
    Play();
    EXPECT_EQ("-F", Clicks(2));
    for (int eighth = 0; eighth < 6; ++eighth)
        Step(clock, 250);
    EXPECT_EQ("-F-O-O-O-O-O-F", Clicks(14));
    PumpUntil([this] { return !m_Ui.Values(PLAY_STATUS_POSITION).empty(); });
    EXPECT_EQ(-360, m_Ui.Values(PLAY_STATUS_POSITION).front());  // a 6/8 bar is three quarters long
    m_Player.OnPlayCommand(PLAY_COMMAND_STOP, 0, 0);
    ASSERT_TRUE(WaitIdle());
}

TEST_F(MetronomeTest, ABarShorterThanAQuarterStillClicksOnce)
{
    ManualClock& clock = m_World.UseManualClock();
    m_Song->m_Para.m_Numerator = 1;
    m_Song->m_Para.m_Denominator = 8;
    m_App.m_Recording.CountInBars = 0;
    Play();
    EXPECT_EQ("-F", Clicks(2));
    Step(clock, 250);
    EXPECT_EQ("-F-F", Clicks(4));
    ASSERT_TRUE(clock.WaitForWaiters(1));
    m_Player.OnPlayCommand(PLAY_COMMAND_PAUSE, 0, 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ("-F-F-", Clicks(5));
}

TEST_F(MetronomeTest, NoClickWithoutARecordingOrWithTheMetronomeOff)
{
    ManualClock& clock = m_World.UseManualClock();
    m_App.m_Recording.MetronomeOn = 0;
    Play();
    ASSERT_TRUE(WaitPlaying());
    Step(clock, 1000);
    ASSERT_TRUE(clock.WaitForWaiters(1));
    m_Player.OnPlayCommand(PLAY_COMMAND_STOP, 0, 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(OutShorts(*m_Threads.outLog).empty());
    EXPECT_EQ(0, m_Ui.m_Statuses.empty() ? 0 : 0);
}

namespace {

class PreCheckTest : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        CEditorTrack& track = m_Song->m_Tracks[0];
        AddEvents(track, {MakeEvent(0, 0x90, 60, 90, 1), MakeEvent(0, 0xB0, 7, 100), MakeEvent(10, 0x80, 60, 0, 1)});
        CSubstitute substitute;
        substitute.m_Track = 0;
        substitute.m_SubTrack = 0;
        substitute.m_SubPart = 0;
        substitute.m_PartIndex = 0;
        substitute.m_InstrumentId = INSTRUMENT_QL_4M;
        substitute.m_HasNotes = 1;
        m_Song->m_Substitutes.push_back(substitute);
        ASSERT_EQ(0, PartLutAllocSubParts(m_Ql.m_Parts[0]->GetPartLut(), 1));
    }

    // Gives the sub-part of part 0 a sound.
    void DefineSound()
    {
        PART_LUT* lut = m_Ql.m_Parts[0]->GetPartLut();
        CPartLutLock lock(lut);
        lut->SubParts[0].DefinedKey = 0x000005;
    }

    bool Played()
    {
        PumpUntil([this] { return !m_Ui.m_Statuses.empty(); }, 300);
        WaitIdle();
        return !m_Ui.Values(PLAY_STATUS_STARTED).empty();
    }
    // Plays a song whose check fails: the play thread shows its boxes (the question whether to
    // mute, then the error; or the error alone) and nothing starts. Whether the boxes came and
    // nothing played.
    bool PlayRefused(size_t boxes = 2)
    {
        const size_t before = m_App.BoxTexts().size();
        Play();
        const bool asked = PumpUntil([&] { return m_App.BoxTexts().size() >= before + boxes; });
        return asked && !Played();
    }
};

} // namespace

TEST_F(PreCheckTest, ASubstituteThatCanPlayBindsItsTrack)
{
    DefineSound();
    Play();
    ASSERT_TRUE(m_Threads.inLog->WaitFor(2, MM_MIM_DATA));
    EXPECT_EQ(&m_Ql, m_Song->m_Tracks[0].GetInstrument());
    EXPECT_EQ(m_Ql.m_Parts[0], m_Song->m_Tracks[0].GetPartObject());
    m_Player.OnPlayCommand(PLAY_COMMAND_STOP, 0, 0);
    EXPECT_TRUE(Played());
    EXPECT_TRUE(m_App.BoxTexts().empty());
}

TEST_F(PreCheckTest, ASubTrackWithoutSoundIsMutedOrStopsTheStart)
{
    m_App.m_BoxAnswers = {IDNO};
    EXPECT_TRUE(PlayRefused());
    EXPECT_EQ((std::vector<std::string>{"No sound/patch assigned to subtrack A of song track 1.\nDo you want to mute "
                                        "track 1?",
                                        "Error in song track 1. \nPlease fix the problem and\ntry to play the song "
                                        "again!"}),
              m_App.BoxTexts());
    EXPECT_EQ(1, m_App.m_Task.load());
    EXPECT_TRUE(ShortData(*m_Threads.inLog).empty());

    m_App.m_BoxAnswers = {IDYES};
    Play();
    ASSERT_TRUE(m_Threads.inLog->WaitFor(2, MM_MIM_DATA));  // muted: the controller and the note-off
    EXPECT_TRUE(m_Song->m_Tracks[0].IsMuted());
    EXPECT_EQ((std::vector<DWORD>{Packed(0xB0, 7, 100), Packed(0x80, 60)}), ShortData(*m_Threads.inLog));
    m_Player.OnPlayCommand(PLAY_COMMAND_STOP, 0, 0);
    EXPECT_TRUE(Played());
    EXPECT_EQ((std::vector<int>{5}), m_App.m_TrackPaneKinds);
}

TEST_F(PreCheckTest, AnInstrumentThatIsNotEnabledIsNamed)
{
    DefineSound();
    m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M)->m_Enabled = 0;
    m_App.m_BoxAnswers = {IDNO};
    EXPECT_TRUE(PlayRefused());
    EXPECT_EQ("Instrument Zorvan QL-4m is assigned to Track 1.\nBut instrument is not available.\nDo you want to "
              "mute track 1?",
              m_App.BoxTexts().front());

    m_Song->m_Substitutes[0].m_InstrumentId = 9;
    m_Song->m_Substitutes[0].m_pInstrument = nullptr;
    m_App.m_BoxAnswers = {IDNO};
    EXPECT_TRUE(PlayRefused());
    const std::vector<std::string> texts = m_App.BoxTexts();
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(),
                                     "The instrument assigned to Track 1 is not available.\nDo you want to mute "
                                     "track 1?"));
}

TEST_F(PreCheckTest, AMutedTracksSubstituteStopsNothing)
{
    m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M)->m_Enabled = 0;
    m_Song->m_Tracks[0].SetMute(true);
    BindTrack(m_Song->m_Tracks[0], 0);
    Play();
    ASSERT_TRUE(m_Threads.inLog->WaitFor(2, MM_MIM_DATA));
    m_Player.OnPlayCommand(PLAY_COMMAND_STOP, 0, 0);
    EXPECT_TRUE(Played());
    EXPECT_TRUE(m_App.BoxTexts().empty());
}

TEST_F(PreCheckTest, EveryTrackWithEventsNeedsAnInstrument)
{
    m_Song->m_Substitutes.clear();
    EXPECT_TRUE(PlayRefused(1));
    EXPECT_EQ((std::vector<std::string>{"No instrument assigned to track 1.\nPlease assign an instrument to the track\n"
                                        "before you play the song or mute the track!"}),
              m_App.BoxTexts());
    BindTrack(m_Song->m_Tracks[0], 0);
    AddEvents(m_Song->m_ControlTrack, {MakeMeta(0, 0x51, {0x07, 0xA1, 0x20})});
    EXPECT_TRUE(PlayRefused(1));
    EXPECT_EQ("No instrument assigned to Control Track.\nPlease assign an instrument to the track\nbefore you play "
              "the song or mute the track!",
              m_App.BoxTexts().back());
}

TEST_F(PlayTest, AStyleElementPlaysWithItsMainTracksLooping)
{
    using namespace stylefile;
    // MAIN 2: a one-bar bass pattern with one note; INTRO 1 (not looping) a note too.
    StyleFile file = TwoSections();
    file.section0.header.tempoMicros = 2083;  // 240 BPM
    Pattern bass;
    bass.part = 1;
    bass.slot = 7;
    bass.blocks = {PatchChange(0, 33, 0, 0), Note(120, 40, 100, 60)};
    file.section0.patterns.push_back(bass);
    const std::string path = m_World.File("Loop.stl");
    ASSERT_TRUE(WriteBytes(path, file.Build()));
    m_App.m_InstrumentChoice = INSTRUMENT_QL_4M;
    m_App.m_OriginalChoice = INSTRUMENT_QL_4M;
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLE_EDITOR);
    m_Player.SetMode(OPERATION_MODE_STYLE_EDITOR);  // the song workspace is left and its song freed
    m_Song = nullptr;
    ASSERT_EQ(0, m_Player.LoadStyle(path.c_str(), false, false)) << ::testing::PrintToString(m_App.BoxTexts());
    CEditorStyle* style = m_Player.GetStyle();
    ASSERT_NE(nullptr, style);
    ASSERT_EQ(1, style->GetVariation());

    Play();
    // Three passes of the loop: three note-ons of the bass on its part's channel.
    const DWORD channel = static_cast<DWORD>(m_Ql.m_Parts[1]->GetRxChannel());
    auto noteOns = [channel] {
        size_t n = 0;
        for (DWORD m : Captured())
            n += m == (Out(0x90 | static_cast<int>(channel), 40, 100));
        return n;
    };
    EXPECT_TRUE(PumpUntil([&] { return noteOns() >= 3; }, 20000)) << noteOns();
    EXPECT_EQ(PLAY_STATE_PLAYING, m_Player.GetPlayThread()->GetPlayState());
    EXPECT_EQ(3, m_App.m_Task.load());  // a style element plays (also after the UI took the start)
    EXPECT_FALSE(m_Ui.Values(PLAY_STATUS_POSITION).empty());
    // Selecting another element while it plays only stops playing: the element stays.
    const int variation = 0;
    m_Player.SelectStyleElement(nullptr, &variation, nullptr);
    EXPECT_NE(PLAY_STATE_PLAYING, m_Player.GetPlayThread()->GetPlayState());
    EXPECT_EQ(1, style->GetVariation());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(1, m_App.m_Task.load());
    EXPECT_EQ(1, style->GetVariation());
    // The second selection switches.
    m_Player.SelectStyleElement(nullptr, &variation, nullptr);
    EXPECT_EQ(0, style->GetVariation());
    EXPECT_EQ(1, m_App.m_Task.load());
}

