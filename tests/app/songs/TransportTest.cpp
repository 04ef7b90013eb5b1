// The transport: steps with auto-repeat, stop and pause, opening, saving and closing songs, the
// instrument choice and the connect-device callback.
#include <atomic>
#include <memory>
#include <thread>

#include "platform/base/Files.h"
#include "platform/midi/VirtualMidi.h"
#include "suite/Callbacks.h"
#include "tests/app/songs/SongTestSupport.h"

namespace {

// Fixture for the tests that drive m_Player as the user interface does. Commands are called
// directly on the test's thread, while the play thread started in SetUp runs beside it, so a test
// has to wait for a thread state before it checks what that thread has done.
class TransportTest : public SongTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the player starts last, once the arranger m_Ql is
        // ready for it.
        SongTest::SetUp();
        MakeArranger(m_Ql);
        StartPlayer();
    }

    // Installs a song whose first track plays on channel byte 0. The caller gets a plain pointer,
    // which must not be used after the player has closed the song.
    CEditorSong* SongWithANote()
    {
        CEditorSong* song = InstallSong();
        // The note-off lies far away on purpose: 100000 ticks at 120 per quarter are about 833
        // quarters, so a run is still busy when a test stops, pauses or closes it.
        AddEvents(song->m_Tracks[0], {MakeEvent(0, 0x90, 60, 90), MakeEvent(100000, 0x80, 60)});
        BindTrack(song->m_Tracks[0], 0);
        return song;
    }

    // Pumps messages until the play thread reports the state, and returns false if it does not get
    // there. The thread pointer is read once, before the wait, so the play thread must exist and
    // must not be ended meanwhile.
    bool WaitState(int state)
    {
        CPlayThread* thread = m_Player.GetPlayThread();
        return PumpUntil([thread, state] { return thread->GetPlayState() == state; });
    }
};

} // namespace

// The limits themselves are valid tempos: 11 steps down to 10, while a further step down from 10
// or up from 240 changes nothing.
TEST_F(TransportTest, TempoStepsStayWithinTenAnd240)
{
    CEditorSong* song = InstallSong();
    struct Case {
        int tempo, argument, expected;
    };
    for (const Case& c : {Case{240, 1, 240}, Case{10, -1, 10}, Case{120, 1, 121}, Case{120, -1, 119}, Case{11, -1, 10}}) {
        song->SetTempo(c.tempo);
        m_Player.OnPlayCommand(PLAY_COMMAND_TEMPO_STEP, c.argument, 0);
        EXPECT_EQ(c.expected, song->GetTempo()) << c.tempo << " " << c.argument;
        // The panel is given the tempo after each of these steps, even when the limit left it
        // unchanged.
        EXPECT_EQ(c.expected, m_App.m_PanelTempos.back());
    }
    // One timer per step, five in all, so the two steps that met a limit asked for the 250 timer
    // as well.
    EXPECT_EQ((std::vector<int>{250, 250, 250, 250, 250}), m_App.m_RepeatTimers);
    m_Player.OnPlayCommand(PLAY_COMMAND_TEMPO_STEP, 0, 0);
    EXPECT_EQ(5u, m_App.m_RepeatTimers.size());  // no step, no timer
}

TEST_F(TransportTest, PositionStepsGoByQuartersOrTwentyTicks)
{
    InstallSong();  // 120 ticks per quarter
    struct Case {
        int position, argument, expected;
        bool repeats;
    };
    // A position on a quarter moves by a whole quarter (480 to 600 or 360), one that is only a
    // multiple of 20 moves by 20 (500 to 520 or 480, 60 to 40). 481 is on neither grid: it stays
    // where it is and ends the repeat. Going back from 0 stays at 0 but keeps the repeat.
    const std::vector<Case> cases = {
        {481, 1, 481, false}, {500, 1, 520, true}, {500, -1, 480, true}, {480, 1, 600, true},
        {480, -1, 360, true}, {60, -1, 40, true},  {0, -1, 0, true},     {0, 1, 120, true},
    };
    for (const Case& c : cases) {
        SongPosition.store(c.position);
        // Set to the value that a held position button leaves here, so that the case at 481 can be
        // seen to clear it and the others to keep it.
        m_Player.m_RepeatCommand = 0xF00020;
        m_Player.OnPlayCommand(PLAY_COMMAND_POSITION_STEP, c.argument, 0);
        EXPECT_EQ(c.expected, SongPosition.load()) << c.position << " " << c.argument;
        EXPECT_EQ(c.repeats, m_Player.m_RepeatCommand != 0) << c.position;
    }
}

// The press steps at once; each tick of the timer steps again until the button is let go.
TEST_F(TransportTest, AutoRepeatStepsUntilTheButtonIsReleased)
{
    InstallSong();
    // Tick 0 is on a quarter, so each step from here is 120 ticks: the press gives 120 and the two
    // timer ticks give 240 and 360.
    SongPosition.store(0);
    m_Player.OnPlayCommand(PLAY_COMMAND_POSITION_REPEAT, 1, 0);
    EXPECT_EQ(0xF00020, m_Player.m_RepeatCommand);
    EXPECT_EQ(100, m_App.m_RepeatTimers.back());
    EXPECT_EQ(120, SongPosition.load());
    // A timer tick hands back the stored repeat command as its argument, and that value decides
    // what is stepped: the position here, the tempo further down.
    m_Player.OnPlayCommand(PLAY_COMMAND_REPEAT_TICK, m_Player.m_RepeatCommand, 0x60000);
    m_Player.OnPlayCommand(PLAY_COMMAND_REPEAT_TICK, m_Player.m_RepeatCommand, 0x60000);
    EXPECT_EQ(360, SongPosition.load());
    // Argument 0 means the button was let go. It clears the stored command, so a tick that still
    // arrives afterwards carries 0 and steps nothing.
    m_Player.OnPlayCommand(PLAY_COMMAND_POSITION_REPEAT, 0, 0);
    EXPECT_EQ(0, m_Player.m_RepeatCommand);
    m_Player.OnPlayCommand(PLAY_COMMAND_REPEAT_TICK, m_Player.m_RepeatCommand, 0x60000);
    EXPECT_EQ(360, SongPosition.load());

    // The tempo repeat works the same way with its own command value and a timer of 250 instead of
    // 100. The installed song starts at tempo 60, hence 59 after the press and 58 after one tick.
    m_Player.OnPlayCommand(PLAY_COMMAND_TEMPO_REPEAT, -1, 0);
    EXPECT_EQ(0x0F0016, m_Player.m_RepeatCommand);
    EXPECT_EQ(250, m_App.m_RepeatTimers.back());
    EXPECT_EQ(59, m_Player.GetSong()->GetTempo());
    m_Player.OnPlayCommand(PLAY_COMMAND_REPEAT_TICK, m_Player.m_RepeatCommand, 0x60000);
    EXPECT_EQ(58, m_Player.GetSong()->GetTempo());
    m_Player.OnPlayCommand(PLAY_COMMAND_TEMPO_REPEAT, 0, 0);
    m_Player.OnPlayCommand(PLAY_COMMAND_REPEAT_TICK, m_Player.m_RepeatCommand, 0x60000);
    EXPECT_EQ(58, m_Player.GetSong()->GetTempo());
}

TEST_F(TransportTest, CommandsNeedTheThreadASongAndAnEditorMode)
{
    // 500 is a position from which an accepted step would lead to 520, so finding 500 again proves
    // that the command was ignored.
    SongPosition.store(500);
    m_Player.OnPlayCommand(PLAY_COMMAND_POSITION_STEP, 1, 0);  // no song
    EXPECT_EQ(500, SongPosition.load());
    InstallSong();
    // The song is installed now, which leaves the player's state as the only reason for refusing
    // the next two commands.
    m_Player.m_State = PLAYER_NONE;
    m_Player.OnPlayCommand(PLAY_COMMAND_POSITION_STEP, 1, 0);
    m_Player.OnPlayCommand(PLAY_COMMAND_PLAY, -1, 0);
    EXPECT_EQ(500, SongPosition.load());
    // The refused play command stopped before it reset any channel.
    EXPECT_EQ(0, m_App.m_ChannelResets);
    m_Player.m_State = PLAYER_SONG_EDITOR;
    // The same step as before now moves by 20 ticks, which shows that the state alone had blocked
    // it.
    m_Player.OnPlayCommand(PLAY_COMMAND_POSITION_STEP, 1, 0);
    EXPECT_EQ(520, SongPosition.load());
}

TEST_F(TransportTest, AStopAndItsTaskStateReachOnlyTheRunItStops)
{
    // The clock has to be in place before the start. Its time does not pass by itself, so the play
    // thread falls asleep in its first wait and the run cannot reach its end on its own.
    ManualClock& clock = m_World.UseManualClock();
    SongWithANote();
    m_Player.OnPlayCommand(PLAY_COMMAND_PLAY, -1, 0);
    ASSERT_TRUE(WaitState(PLAY_STATE_PLAYING));
    // PLAYING alone does not tell where the thread is; once the clock has a waiter, the thread is
    // known to be asleep inside the run.
    ASSERT_TRUE(clock.WaitForWaiters(1));
    EXPECT_EQ(2, m_App.m_Task.load());
    m_Player.OnPlayCommand(PLAY_COMMAND_PLAY, -1, 0);  // a start waits behind the playing run
    // The transport is held between its two steps for a second: the run it stopped does not end
    // meanwhile, so no next run starts that the stopping state could reach.
    // (The hook stays until the thread is idle: the thread reads it too.)
    CPlayThread* thread = m_Player.GetPlayThread();
    // Both flags are shared with the hook, which holds its own references, because the hook can be
    // called from the play thread as well as from this one.
    auto held = std::make_shared<std::atomic<bool>>(true);
    auto endedBetween = std::make_shared<std::atomic<bool>>(false);
    m_App.m_BeforeTaskChange = [thread, held, endedBetween] {
        // The order of the test matters: the play thread leaves before it touches the flag, so
        // only the first call on the UI thread takes it and is held. Later calls pass straight
        // through.
        if (!IsUIThread() || !held->exchange(false))
            return;
        // At most 1000 waits of 1 ms. The loop ends early as soon as the thread leaves the STOP
        // state, which is the very event that must not happen here.
        for (int i = 0; i < 1000 && !endedBetween->load(); ++i) {
            endedBetween->store(thread->GetPlayState() != PLAY_STATE_STOP);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    // The hook runs inside this call, so when it returns the flag has been taken and the result of
    // the watch is final.
    m_Player.OnPlayCommand(PLAY_COMMAND_STOP, 0, 0);
    EXPECT_FALSE(held->load());
    EXPECT_FALSE(endedBetween->load());
    ASSERT_TRUE(WaitEnded(1));

    // The waiting start plays on, in the playing task state, until it is paused.
    ASSERT_TRUE(WaitState(PLAY_STATE_PLAYING));
    // The second run must be asleep in its wait as well before its task state is judged and the
    // pause is sent.
    ASSERT_TRUE(clock.WaitForWaiters(1));
    EXPECT_EQ(PLAY_STATE_PLAYING, thread->GetPlayState());
    // Had the stopping state of the first run been set late, it would have replaced the 2 of this
    // run with 1.
    EXPECT_EQ(2, m_App.m_Task.load());
    m_Player.OnPlayCommand(PLAY_COMMAND_PAUSE, 0, 0);
    ASSERT_TRUE(WaitEnded(2));
    EXPECT_EQ(1, m_App.m_Task.load());
    ASSERT_TRUE(WaitState(PLAY_STATE_IDLE));
    m_App.m_BeforeTaskChange = nullptr;
}

// The reports are passed in by hand here, so the test covers the player's reaction to them without
// any run.
TEST_F(TransportTest, StatusReportsSetTheTaskStateAndThePanel)
{
    SongPosition.store(77);
    m_Player.OnPlayStatus(PLAY_STATUS_STARTED, 0);
    EXPECT_EQ(2, m_App.m_Task.load());
    m_Player.OnPlayStatus(PLAY_STATUS_POSITION, 120);
    m_Player.OnPlayStatus(PLAY_STATUS_STOPPED, 0);
    EXPECT_EQ(1, m_App.m_Task.load());
    // The capture kind is set only for the last report; the count of 1 below shows that this
    // report ended the capture.
    m_App.m_CaptureKind.store(CAPTURE_KIND_RECORD);
    m_Player.OnPlayStatus(PLAY_STATUS_STOPPED_RECORDING, 0);
    EXPECT_EQ(1, m_App.m_CaptureStops);
    // A position report shows its own argument, 120. The start and both stop reports show
    // SongPosition instead, which stays at 77 throughout.
    EXPECT_EQ((std::vector<int>{77, 120, 77, 77}), m_App.m_PanelPositions);
}

// Closing goes through up to three stages, the question, the file dialog and the writing, and the
// song survives a stop at the second or third.
TEST_F(TransportTest, ClosingAModifiedSongKeepsItWhenItsSaveIsCancelledOrFails)
{
    CEditorSong* song = SongWithANote();
    song->SetModifiedFlag();
    m_App.m_BoxAnswers = {IDYES};
    m_App.m_Files = {""};  // the save dialog is cancelled
    EXPECT_FALSE(m_Player.CloseSong());
    EXPECT_EQ(song, m_Player.GetSong());

    m_App.m_BoxAnswers = {IDYES};
    // The folder does not exist, so the name is accepted by the dialog and only the writing fails.
    m_App.m_Files = {m_World.File("no/such/folder/song.mid")};
    EXPECT_FALSE(m_Player.CloseSong());
    EXPECT_EQ(song, m_Player.GetSong());
    EXPECT_EQ("Error while saving the song.\nSong not saved correctly.\nPlease try it again!", m_App.BoxTexts().back());

    m_App.m_BoxAnswers = {IDYES};
    m_App.m_Files = {m_World.File("saved")};  // the dialog adds ".mid"
    EXPECT_TRUE(m_Player.CloseSong());
    EXPECT_EQ(nullptr, m_Player.GetSong());
    EXPECT_TRUE(FileExists(m_World.File("saved.mid").c_str()));
    EXPECT_EQ("Standard MIDI File (*.mid)|*.mid|", m_App.m_FileRequests.back().filter);
    EXPECT_FALSE(m_App.m_FileRequests.back().open);

    CEditorSong* second = SongWithANote();
    second->SetModifiedFlag();
    m_App.m_BoxAnswers = {IDNO};
    EXPECT_TRUE(m_Player.CloseSong());  // not saved, closed
    // The three requests belong to the cancelled, the failed and the successful save; answering No
    // opens no dialog. The four questions asked so far and the two boxes of the failed save make
    // up the six boxes counted at the end.
    EXPECT_EQ(3u, m_App.m_FileRequests.size());

    SongWithANote();
    EXPECT_TRUE(m_Player.CloseSong());  // unmodified: no question
    // The failed save showed "Cannot open selected file" and the error: six boxes in all.
    EXPECT_EQ(6u, m_App.Boxes().size());
}

TEST_F(TransportTest, SavingChoosesTheFileOnlyWhenAskedOrWithoutAPath)
{
    CEditorSong* song = SongWithANote();
    // Kind 0 is no format that can be written: the result is 1 with a message, while a save given
    // up by the user returns 2.
    EXPECT_EQ(1, m_Player.SaveSongFile(0, false));
    EXPECT_EQ("File Format not supported!", m_App.BoxTexts().back());
    m_App.m_Files = {m_World.File("first.mvs")};
    EXPECT_EQ(0, m_Player.SaveSongFile(3, false));
    EXPECT_EQ("MIRUVO Song (*.mvs)|*.mvs|", m_App.m_FileRequests.back().filter);
    EXPECT_TRUE(FileExists(m_World.File("first.mvs").c_str()));
    EXPECT_EQ(m_World.File("first.mvs"), std::string(song->m_PathName));
    // After saving the name text is the path, and the song is saved: closing asks nothing.
    EXPECT_FALSE(song->GetModifiedFlag());
    EXPECT_EQ(m_World.File("first.mvs"), std::string(song->m_FileName));

    m_App.m_BoxAnswers = {IDYES};  // overwrite
    EXPECT_EQ(0, m_Player.SaveSongFile(3, false));
    // Still one request: the second save took the path kept from the first and asked only about
    // overwriting.
    EXPECT_EQ(1u, m_App.m_FileRequests.size());
    m_App.m_BoxAnswers = {IDNO};  // keep the file: not saved, and no error
    const size_t boxes = m_App.Boxes().size();
    EXPECT_EQ(2, m_Player.SaveSongFile(3, false));
    EXPECT_EQ(boxes + 1, m_App.Boxes().size());
    // The flag asks for the dialog although the song has a path by now; cancelling it gives 2
    // again.
    m_App.m_Files = {""};
    EXPECT_EQ(2, m_Player.SaveSongFile(2, true));
}

TEST_F(TransportTest, ANewSongTakesTheChosenMeasure)
{
    m_App.m_MeasureChoice = 4;  // 6/8
    EXPECT_EQ(0, m_Player.CreateSong(nullptr));
    CEditorSong* song = m_Player.GetSong();
    ASSERT_NE(nullptr, song);
    EXPECT_EQ(6, song->m_Para.m_Numerator);
    EXPECT_EQ(8, song->m_Para.m_Denominator);
    EXPECT_STREQ("New Song", song->m_FileName);
    EXPECT_EQ("/New Song.mid", std::string(song->m_PathName));
    EXPECT_FALSE(m_App.m_PanelOpen);

    // Cancelling the choice of the measure comes too late for the open song, which has already
    // been closed at that point.
    m_App.m_MeasureChoice = -1;
    EXPECT_EQ(SONG_CANCELLED, m_Player.CreateSong(nullptr));
    EXPECT_EQ(nullptr, m_Player.GetSong());  // the open song was closed for the new one
    EXPECT_EQ("Error while loading the new song!", m_App.BoxTexts().back());

    // Each refusal has its own result, so a caller can tell a refused discard from a refused mode
    // change and from a cancelled choice.
    m_App.m_Discard = false;
    EXPECT_EQ(SONG_DISCARD_REFUSED, m_Player.CreateSong(nullptr));
    m_App.m_Discard = true;
    // The refusal can only show when the mode really has to change, so the settings are first
    // moved away from the song editor.
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_INSTRUMENT);
    m_App.m_RefuseMode = true;
    EXPECT_EQ(SONG_MODE_REFUSED, m_Player.CreateSong(nullptr));
    m_App.m_RefuseMode = false;
    m_App.m_MeasureChoice = 0;
    EXPECT_EQ(0, m_Player.CreateSong(nullptr));  // the mode becomes "Editor Songs"
    EXPECT_EQ(OPERATION_MODE_SONG_EDITOR, m_App.m_Settings.m_OperationMode.load());
    EXPECT_EQ(PLAYER_SONG_EDITOR, m_Player.GetState());
}

TEST_F(TransportTest, TheInstrumentOfAFileIsTheOneEnabledOrTheChosenOne)
{
    // With a single enabled instrument there is nothing to choose, so it is returned without a
    // dialog.
    EXPECT_EQ(INSTRUMENT_QL_4M, m_Player.ChooseInstrument());
    EXPECT_EQ(0, m_App.m_InstrumentDialogs);

    CInstrumentQL module;
    module.m_TypeId = INSTRUMENT_SOUND_MODULE;
    // The application keeps a pointer to this local object, so the entry has to be erased before
    // the test returns.
    m_App.m_Instruments[INSTRUMENT_SOUND_MODULE] = &module;
    // A second enabled instrument is what brings up the dialog.
    m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_SOUND_MODULE)->m_Enabled = 1;
    m_App.m_InstrumentChoice = INSTRUMENT_SOUND_MODULE;
    EXPECT_EQ(INSTRUMENT_SOUND_MODULE, m_Player.ChooseInstrument());
    EXPECT_EQ(1, m_App.m_InstrumentDialogs);
    m_App.m_InstrumentChoice = -1000;
    EXPECT_EQ(-120, m_Player.ChooseInstrument());
    // The dialog's answer is checked again: an instrument that is not enabled is refused with a
    // message and -120.
    m_App.m_InstrumentChoice = INSTRUMENT_QL_3;
    EXPECT_EQ(-120, m_Player.ChooseInstrument());
    EXPECT_NE(std::string::npos, m_App.BoxTexts().back().find("The instrument you selected is not enabled in VEXA."));

    m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_SOUND_MODULE)->m_Enabled = 0;
    m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M)->m_Enabled = 0;
    EXPECT_EQ(-120, m_Player.ChooseInstrument());
    EXPECT_EQ("No instruument enabled in VEXA.\nNot possible to load the file.\nPlease enable one instrument and try "
              "it again!",
              m_App.BoxTexts().back());
    m_App.m_Instruments.erase(INSTRUMENT_SOUND_MODULE);
}

TEST_F(TransportTest, OpeningAMidiFileLoadsItIntoANewSongAndShowsThePanel)
{
    CSongMIDI file;
    // Status 0x93 carries channel nibble 3, which is the fourth channel and so matches
    // m_Tracks[3], counted from 0.
    AddEvents(file.m_Tracks[3], {MakeEvent(0, 0x93, 60, 90), MakeEvent(120, 0x83, 60)});
    file.m_Para.m_Tempo = 100;
    // The name is given without an extension; the file is then opened as Tune.mid.
    CString base = m_World.File("Tune").c_str();
    ASSERT_EQ(0, file.Write(&base, 1, false));
    m_App.m_Settings.m_FolderSongsSMF = m_World.Folder().Path().c_str();

    m_App.m_Files = {m_World.File("Tune.mid")};
    EXPECT_EQ(0, m_Player.OpenSongFile(2));
    CEditorSong* song = m_Player.GetSong();
    ASSERT_NE(nullptr, song);
    // The file's second chunk is the song's track 2 (the reader numbers tracks by chunk); its one
    // channel takes it to track 4, where it is sub-track A.
    EXPECT_EQ((std::vector<std::string>{"0:93:60:90:1", "120:83:60:0:1"}), Describe(song->m_Tracks[3]));
    // m_Tracks[1] is track 2, where the reader first put the notes: they were moved to track 4,
    // not copied.
    EXPECT_FALSE(song->m_Tracks[1].HasEvents());
    EXPECT_EQ(100, song->GetTempo());
    // The count reaches up to the last used track: it is 4 although track 2 is empty.
    EXPECT_EQ(4, song->GetUsedTrackCount());
    EXPECT_EQ(m_World.File("New.mid"), m_App.m_FileRequests.back().proposed);
    EXPECT_TRUE(m_App.m_FileRequests.back().open);
    EXPECT_EQ((std::vector<std::string>{m_World.File("Tune.mid")}), m_App.m_Recent);
    EXPECT_TRUE(m_App.m_PanelOpen);
    EXPECT_EQ(song, m_App.m_PanelSong);
    EXPECT_EQ(1, m_App.m_EditorViews);
    EXPECT_EQ(m_World.Folder().Path(), std::string(m_App.m_Settings.m_FolderSongsSMF));
    EXPECT_EQ(std::make_pair(m_World.File("Tune.mid"), FOLDER_KIND_MIDI_FILE), m_App.m_Folders.front());
    EXPECT_EQ(0, m_App.m_WaitCursor);

    m_App.m_Files = {""};
    // A cancelled dialog and an unknown kind both return 1, so the result alone does not tell them
    // apart.
    EXPECT_EQ(1, m_Player.OpenSongFile(4));
    EXPECT_EQ("MIRUVO Song (*.mvs)|*.mvs|", m_App.m_FileRequests.back().filter);
    EXPECT_EQ(1, m_Player.OpenSongFile(7));  // no such kind
}

TEST_F(TransportTest, ASongIsFreedOnlyOnceThePlaybackThreadHasLeftIt)
{
    ManualClock& clock = m_World.UseManualClock();
    SongWithANote();
    m_Player.OnPlayCommand(PLAY_COMMAND_PLAY, -1, 0);
    ASSERT_TRUE(WaitState(PLAY_STATE_PLAYING));
    ASSERT_TRUE(clock.WaitForWaiters(1));
    EXPECT_TRUE(m_Player.CloseSong());  // the sleeping thread is stopped, then the song goes
    // Checked without any waiting: CloseSong returns only after the thread has left the song,
    // otherwise it would free events still in use.
    EXPECT_EQ(PLAY_STATE_IDLE, m_Player.GetPlayThread()->GetPlayState());
    EXPECT_EQ(nullptr, m_Player.GetSong());

    SongWithANote();
    m_Player.OnPlayCommand(PLAY_COMMAND_PLAY, -1, 0);
    ASSERT_TRUE(WaitState(PLAY_STATE_PLAYING));
    ASSERT_TRUE(clock.WaitForWaiters(1));
    m_App.m_MeasureChoice = 0;
    EXPECT_EQ(0, m_Player.CreateSong(nullptr));  // replaced while playing
    EXPECT_EQ(PLAY_STATE_IDLE, m_Player.GetPlayThread()->GetPlayState());

    // A newly created song has no note of its own, so it gets one here together with an instrument
    // to play it on.
    m_Player.GetSong()->m_Tracks[0].m_EventList.AddTail(MakeEvent(0, 0x90, 60, 1));
    BindTrack(m_Player.GetSong()->m_Tracks[0], 0);
    m_Player.OnPlayCommand(PLAY_COMMAND_PLAY, -1, 0);
    ASSERT_TRUE(WaitState(PLAY_STATE_PLAYING));
    ASSERT_TRUE(clock.WaitForWaiters(1));
    // Ending the thread also lets go of the song, so afterwards the player has neither.
    m_Player.EndPlayThread();  // at exit, while playing
    EXPECT_EQ(nullptr, m_Player.GetPlayThread());
    EXPECT_EQ(nullptr, m_Player.GetSong());
}

TEST_F(TransportTest, QueryCloseAsksOnceAndClosesTheSong)
{
    CEditorSong* song = SongWithANote();
    song->SetModifiedFlag();
    m_App.m_BoxAnswers = {IDNO};
    // No to this question means stay: the song is kept, still modified, and the close is refused.
    EXPECT_FALSE(m_Player.QueryClose());
    EXPECT_EQ(song, m_Player.GetSong());
    m_App.m_BoxAnswers = {IDYES};
    EXPECT_TRUE(m_Player.QueryClose());
    EXPECT_EQ(nullptr, m_Player.GetSong());
    // One box for each of the two calls. The Yes also covers the unsaved changes, which are
    // dropped without a save.
    EXPECT_EQ(2u, m_App.Boxes().size());  // no second question about saving
    EXPECT_TRUE(m_Player.QueryClose());
}

// ConnectDevice is static and takes no player, so it is called here as a plain callback with a
// command and an instrument type.
TEST_F(TransportTest, TheConnectDeviceCallbackFindsAndChangesThePorts)
{
    // Command 0 looks for the instrument's ports: 0 while there are none, 1 once an input and an
    // output with its name exist.
    EXPECT_EQ(0, CEditorPlayer::ConnectDevice(0, INSTRUMENT_QL_4M));
    m_World.AddMidiInputs({"QL-4m"});
    m_World.AddMidiOutputs({"QL-4m"});
    EXPECT_EQ(1, CEditorPlayer::ConnectDevice(0, INSTRUMENT_QL_4M));
    EXPECT_EQ(0, CEditorPlayer::ConnectDevice(0, INSTRUMENT_QL_3));
    EXPECT_EQ("Selected instrument not supported!", m_App.BoxTexts().back());
    // An unknown command gives -1, which sets it apart from the 0 of a failed search.
    EXPECT_EQ(-1, CEditorPlayer::ConnectDevice(7, INSTRUMENT_QL_4M));

    // Command 1 lets the user choose the ports. The chosen names go into the instrument's
    // settings, which are then saved once.
    m_App.m_ChooseAnswer = true;
    m_App.m_ChosenIn = "Keys In";
    m_App.m_ChosenOut = "Keys Out";
    EXPECT_EQ(1, CEditorPlayer::ConnectDevice(1, INSTRUMENT_QL_4M));
    const INSTRUMENT_SETTINGS* record = m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M);
    EXPECT_STREQ("Keys In", record->m_MidiInDeviceName);
    EXPECT_STREQ("Keys Out", record->m_MidiOutDeviceName);
    EXPECT_EQ(1, m_App.m_Saves);
    EXPECT_EQ(0, CEditorPlayer::ConnectDevice(1, 9));
}

// A mode change lets go of the song and the style, and frees them (the leak check of the test run
// sees one that is only dropped).
TEST_F(TransportTest, AModeChangeFreesTheSongAndTheStyle)
{
    SongWithANote();
    m_Player.SetMode(OPERATION_MODE_STYLE_EDITOR);
    EXPECT_EQ(nullptr, m_Player.GetSong());
    EXPECT_EQ(nullptr, m_Player.GetStyle());
    SongWithANote();
    // DetachDocuments lets go of the song too, without any change of the mode.
    m_Player.DetachDocuments();
    EXPECT_EQ(nullptr, m_Player.GetSong());
}

// Every file dialog of the transport offers its kind's filter and extension and starts in the
// remembered folder of the kind; a MIDI song file chosen to save keeps its folder for the next one.
TEST_F(TransportTest, EachFileDialogOffersItsKindInTheFolderOfTheKind)
{
    CWorkspaceSettings& settings = m_App.m_Settings;
    // Four different folders, so that the path a dialog proposes shows which setting it was built
    // from.
    settings.m_FolderSongsSMF = "/smf";
    settings.m_FolderSongsMiruvo = "/mvs";
    settings.m_FolderStylesZorvan = "/stl";
    settings.m_FolderStylesYamaha = "/sty";
    const char* const midi = "Standard MIDI File (*.mid)|*.mid|";
    const char* const suite = "MIRUVO Song (*.mvs)|*.mvs|";
    enum class Dialog { OpenSong, SaveSong, OpenStyle };
    struct Case {
        // Opening proposes the name New, saving proposes the song's own name, each with the
        // extension of the kind. Kind 0 for opening accepts both song formats but starts in the
        // MIDI folder.
        const char* proposed;  // the expected proposal, in the kind's folder
        Dialog dialog;
        int kind;
        const char* filter;
        const char* extension;
    } cases[] = {
        {"/smf/New.mid", Dialog::OpenSong, 0,
         "Song File (*.mid;*.mvs)|*.mid;*.mvs|Standard MIDI File (*.mid)|*.mid|MIRUVO Song (*.mvs)|*.mvs|", "mid"},
        {"/smf/New.mid", Dialog::OpenSong, 1, midi, "mid"},
        {"/smf/New.mid", Dialog::OpenSong, 2, midi, "mid"},
        {"/mvs/New.mvs", Dialog::OpenSong, 4, suite, "mvs"},
        {"/smf/New Song.mid", Dialog::SaveSong, 1, midi, "mid"},
        {"/smf/New Song.mid", Dialog::SaveSong, 2, midi, "mid"},
        {"/mvs/New Song.mvs", Dialog::SaveSong, 3, suite, "mvs"},
        {"/stl/New.stl", Dialog::OpenStyle, STYLE_SOURCE_STYLE_FILE, "Zorvan Style (*.stl)|*.stl|", "stl"},
        {"/sty/New.sty", Dialog::OpenStyle, STYLE_SOURCE_YAMAHA, "Yamaha Style (*.sty)|*.sty|", "sty"},
        {"/smf/New.mid", Dialog::OpenStyle, STYLE_SOURCE_MIDI_FILE, midi, "mid"},
    };
    SongWithANote();  // a song without a path: saving asks for one
    for (const Case& c : cases) {
        m_App.m_Files = {""};  // cancelled
        // Taken before the call, so that each case is shown to open exactly one dialog. Without a
        // new request, the checks below would read the one of the case before.
        const size_t requests = m_App.m_FileRequests.size();
        if (c.dialog == Dialog::OpenSong)
            EXPECT_EQ(1, m_Player.OpenSongFile(c.kind));
        else if (c.dialog == Dialog::SaveSong)
            EXPECT_EQ(2, m_Player.SaveSongFile(c.kind, true));
        else
            EXPECT_EQ(1, m_Player.OpenStyleFile(c.kind, false));
        ASSERT_EQ(requests + 1, m_App.m_FileRequests.size()) << c.kind;
        const auto& request = m_App.m_FileRequests.back();
        EXPECT_EQ(c.dialog != Dialog::SaveSong, request.open) << c.kind;
        EXPECT_EQ(c.filter, request.filter) << c.kind;
        EXPECT_EQ(c.extension, request.extension) << c.kind;
        EXPECT_EQ(c.proposed, request.proposed) << c.kind;
    }
    EXPECT_EQ("/smf", std::string(settings.m_FolderSongsSMF));  // a cancelled dialog keeps no folder

    // Saved as a suite song the MIDI folder stays; saved as a MIDI file the song's folder becomes it.
    m_App.m_BoxAnswers = {IDYES, IDYES};
    m_App.m_Files = {m_World.File("kept.mvs")};
    // The flag forces the dialog, so the new name is used even once the song has a path.
    m_Player.SaveSongFile(3, true);
    EXPECT_EQ("/smf", std::string(settings.m_FolderSongsSMF));
    EXPECT_EQ("/mvs", std::string(settings.m_FolderSongsMiruvo));
    m_App.m_Files = {m_World.File("kept.mid")};
    m_Player.SaveSongFile(1, true);
    EXPECT_EQ(m_World.Folder().Path(), std::string(settings.m_FolderSongsSMF));
    EXPECT_EQ("/mvs", std::string(settings.m_FolderSongsMiruvo));
}
