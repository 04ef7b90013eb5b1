// The song workspace's accessors, recording into a track, the substitutes export and the exact
// timing of the playback loop.
#include "app/songs/CPlayThread.h"
#include "tests/app/songs/SongTestSupport.h"
#include "tests/support/AddressSpace.h"

namespace {

// Gives the tests of this fixture an enabled arranger with 24 parts; those that play also call
// StartPlayer and InstallSong themselves.
class WorkspaceTest : public SongTest {
protected:
    void SetUp() override
    {
        SongTest::SetUp();
        MakeArranger(m_Ql);
    }
};

} // namespace

// A song copied into the workspace while memory runs short: the copy fails (COPY_NO_MEMORY) with no
// exception escaping, every track empty; with memory again the same copy succeeds.
TEST(SongCopy, ACopyShortOfMemoryFailsWithEveryTrackEmpty)
{
    if (!AddressSpaceCanBeLimited())
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
    // This style runs the statement in a freshly started process, so the memory limit does not
    // touch the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells which step failed: 2 when the limit could not be set, 3 when the copy
    // was not refused or left events behind, 4 when the copy with memory available failed. The
    // source song is built before the limit, and 2 MiB of headroom is far less than 20000 events
    // on each track need.
    EXPECT_EXIT(
        {
            constexpr int kEventsPerTrack = 20000;
            CSongMIDI song;
            for (int t = 0; t < SONG_TRACKS; ++t)
                for (int i = 0; i < kEventsPerTrack; ++i)
                    song.m_Tracks[t].m_EventList.AddTail(MakeEvent(i * 10, 0x90 | (t & 15), 60, 100));
            CEditorSong editor(nullptr);
            if (!LimitAddressSpace(AddressSpaceInUse() + 2 * 1024 * 1024))
                std::_Exit(2);
            const int refused = editor.CopyFromSong(&song);
            LimitAddressSpace(RLIM_INFINITY);
            if (refused != COPY_NO_MEMORY || editor.HasEvents() || editor.m_ControlTrack.HasEvents())
                std::_Exit(3);
            const bool copied = editor.CopyFromSong(&song) == 0 &&
                                editor.m_Tracks[SONG_TRACKS - 1].m_EventList.GetCount() == kEventsPerTrack;
            std::_Exit(copied ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(PlayTiming, TicksAndTimesStayExactForHoursOfPlaying)
{
    using std::chrono::hours;
    using std::chrono::milliseconds;
    using std::chrono::nanoseconds;
    // 120 BPM at 120 ticks per quarter: 14400 ticks a minute.
    EXPECT_EQ(0, PlayTicksAt(nanoseconds(0), 14400));
    // One tick lasts 60000000000 / 14400 = 4166666.67 nanoseconds. Ticks are rounded down, so
    // 4166666 is still tick 0 and 4166667 is tick 1.
    EXPECT_EQ(0, PlayTicksAt(nanoseconds(4166666), 14400));
    EXPECT_EQ(1, PlayTicksAt(nanoseconds(4166667), 14400));
    // 600 minutes of 14400 ticks make 8640000.
    EXPECT_EQ(8640000, PlayTicksAt(hours(10), 14400));
    // 10000 hours are 3.6e16 nanoseconds; multiplied by 14400 that is about 5.2e20, beyond a
    // 64-bit integer, so the conversion cannot be a plain 64-bit product followed by a division.
    EXPECT_EQ(8640000LL * 1000, PlayTicksAt(hours(10000), 14400));
    // The fastest song: 240 BPM at 32767 ticks per quarter, ten hours of nanoseconds.
    EXPECT_EQ(240LL * 32767 * 600, PlayTicksAt(hours(10), 240LL * 32767));
    // The way back must round up. Tick 1 is due at 4166667, not 4166666, or the loop would wake
    // one nanosecond early and still count tick 0. Tick 120 falls on exactly 500000000, where
    // there is nothing to round.
    for (std::int64_t ticks : {1LL, 119LL, 120LL, 8640000LL, 8640001LL, 1LL << 36}) {
        const ClockTime due = PlayTimeOfTicks(ticks, 14400);
        EXPECT_EQ(ticks, PlayTicksAt(due, 14400)) << ticks;           // reached at its time
        EXPECT_EQ(ticks - 1, PlayTicksAt(due - nanoseconds(1), 14400));  // and not a nanosecond before
    }
    // A negative tick is due at time 0, not before the start.
    EXPECT_EQ(ClockTime(0), PlayTimeOfTicks(-5, 14400));
    EXPECT_EQ(milliseconds(36000000), PlayTimeOfTicks(8640000, 14400));
}

TEST_F(WorkspaceTest, AccessorsOfTheSong)
{
    CEditorSong song(&m_App);
    // A stored count of -1 means not counted yet; the getter then counts by itself and gives 0 for
    // an empty song, so use the getter rather than the field.
    EXPECT_EQ(-1, song.m_UsedTrackCount);
    EXPECT_EQ(0, song.GetUsedTrackCount());
    EXPECT_FALSE(song.HasEvents());
    // Even an empty song has one bar.
    EXPECT_EQ(1, song.GetBarCount());
    AddEvents(song.m_Tracks[4], {MakeEvent(1000, 0x90, 60, 1)});
    // Adding to a track's list directly does not update the stored count, so it is set back to -1
    // to be counted again. The last track with events is 4, which makes 5.
    song.m_UsedTrackCount = -1;
    EXPECT_EQ(5, song.GetUsedTrackCount());
    EXPECT_EQ(3, song.GetBarCount());  // 1000 / 480 + 1
    // Null means the song's own tempo, and a pointer replaces it for this call. At 120 ticks per
    // quarter, 120 BPM gives 120 * 120 / 60000 = 0.24 ticks a millisecond, and half that tempo
    // gives 0.12.
    EXPECT_NEAR(0.12, song.GetTicksPerMs(nullptr), 1e-12);
    const int tempo = 120;
    EXPECT_NEAR(0.24, song.GetTicksPerMs(&tempo), 1e-12);

    EXPECT_EQ(0, song.SetTimeSignatureByIndex(3));
    EXPECT_EQ(std::make_pair(12, 8), std::make_pair(song.m_Para.m_Numerator, song.m_Para.m_Denominator));
    // 12 eighths are 12 * 4 / 8 = 6 quarters.
    EXPECT_EQ(6, song.GetQuarterNotesPerBar());
    // An index without a time signature is refused with a message box and result 1.
    EXPECT_EQ(1, song.SetTimeSignatureByIndex(7));
    EXPECT_EQ("Cannot set the measure correctly!", m_World.Boxes().LastText());

    song.SetFileNames("/music/My Song.mid");
    EXPECT_STREQ("My Song", song.m_FileName);
    CString path;
    song.GetFilePath(&path);
    EXPECT_STREQ("/music/My Song.mid", path);

    // Four entries for the four cases of the lookup: a real track, the control track, the mark,
    // and a track number outside the song.
    song.m_Substitutes.resize(4);
    song.m_Substitutes[0].m_Track = 4;
    song.m_Substitutes[1].m_Track = SUBSTITUTE_CONTROL_TRACK;
    song.m_Substitutes[2].m_Track = SUBSTITUTE_CONTROL_TRACK_MARK;
    song.m_Substitutes[2].m_InstrumentId = 1;
    song.m_Substitutes[3].m_Track = 40;
    EXPECT_EQ(&song.m_Tracks[4], song.GetSubstituteTrack(0));
    EXPECT_EQ(&song.m_ControlTrack, song.GetSubstituteTrack(1));
    // The mark is an entry about the control track but stands for no track, so it gives null, as
    // does an index past the end of the list.
    EXPECT_EQ(nullptr, song.GetSubstituteTrack(2));
    EXPECT_EQ(nullptr, song.GetSubstituteTrack(9));
    CEditorSong settings(&m_App);
    settings.m_Substitutes.resize(4);
    // The track's settings scope chooses whose substitute is used: the song's own by default, the
    // one at the same index in the passed song for 1, and none for 2.
    EXPECT_EQ(&song.m_Substitutes[0], song.GetSubstituteFor(0, &settings));
    song.m_Tracks[4].m_SettingsScope = 1;
    EXPECT_EQ(&settings.m_Substitutes[0], song.GetSubstituteFor(0, &settings));
    song.m_Tracks[4].m_SettingsScope = 2;
    EXPECT_EQ(nullptr, song.GetSubstituteFor(0, &settings));
    int id = 0, original = 0, index = -1;
    // The search finds the mark at index 2, not the control track's own entry at index 1, and
    // takes the instrument id 1 from it.
    EXPECT_TRUE(song.FindControlTrackSubstitute(&id, &original, &index));
    EXPECT_EQ(std::make_tuple(1, -120, 2), std::make_tuple(id, original, index));

    // Deleting the song's content drops the substitutes too, so pointers into the list are invalid
    // afterwards.
    song.DeleteAll();
    EXPECT_TRUE(song.m_Substitutes.empty());
}

TEST_F(WorkspaceTest, TheSubstitutesExportWritesABlockPerSubstitute)
{
    CEditorSong song(&m_App);
    song.m_Substitutes.resize(2);
    char* buffer = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&buffer, &size);
    song.ExportSubstitutes(file, true);
    // A null file is accepted and writes nothing; the count of two blocks below would show any
    // extra output.
    song.ExportSubstitutes(nullptr, true);
    // The stream must be closed before the buffer and size are read, since closing is what brings
    // both up to date. The buffer then belongs to the test, which frees it.
    std::fclose(file);
    const std::string text(buffer, size);
    std::free(buffer);
    EXPECT_EQ(0u, text.find("\n\n===========================================================\n========= Export of "
                            "Substitutes ===========================\n"));
    EXPECT_NE(std::string::npos, text.find("\n === Substitute  1 =========================================\n"));
    // Each substitute's block has this column heading once, so two substitutes give two.
    EXPECT_EQ(2, [&] {
        int n = 0;
        for (size_t at = text.find(";;Controller;GUI;"); at != std::string::npos;
             at = text.find(";;Controller;GUI;", at + 1))
            ++n;
        return n;
    }());
}

// RecordTrack makes its checks in order, and each has its own result: 1 for a track outside the
// song, 2 when the user keeps the existing events, 3 without an instrument, 4 when the dialog is
// cancelled, 5 when the capture cannot start, and 0 when recording runs. The test clears one
// obstacle after another.
TEST_F(WorkspaceTest, RecordingNeedsAnEmptyTrackWithAnInstrument)
{
    StartPlayer();
    CEditorSong* song = InstallSong();
    RECORD_TARGET target;
    EXPECT_EQ(1, song->RecordTrack(32, &target));
    AddEvents(song->m_Tracks[2], {MakeEvent(0, 0x90, 60, 1)});
    m_App.m_BoxAnswers = {IDNO};
    EXPECT_EQ(2, song->RecordTrack(2, &target));
    EXPECT_TRUE(song->m_Tracks[2].HasEvents());
    m_App.m_BoxAnswers = {IDYES, IDYES};  // delete the events, and free the part
    EXPECT_EQ(3, song->RecordTrack(2, &target));
    // The old events are already gone when the instrument check fails: agreeing to the deletion is
    // not undone by a later refusal.
    EXPECT_FALSE(song->m_Tracks[2].HasEvents());
    EXPECT_EQ("No instrument assigned to this track.\nRecording is only possible if instrument\nis assigned to the "
              "track.\nPlease assign an instrument and try it again!",
              m_App.BoxTexts().back());

    BindTrack(song->m_Tracks[2], 2);
    m_App.m_RecordDialogAnswer = false;
    EXPECT_EQ(4, song->RecordTrack(2, &target));
    // The target is filled in before the dialog is answered, so it holds values after a cancel as
    // well, while no capture has been started.
    EXPECT_EQ(song, target.Workspace);
    EXPECT_EQ(2, target.Track);
    EXPECT_EQ(2, target.Part);
    EXPECT_EQ(INSTRUMENT_QL_4M, target.PlayInstrumentId);
    EXPECT_EQ(0, m_App.m_CaptureStarts);

    // A capture that cannot start: its message, and nothing plays.
    m_App.m_RecordDialogAnswer = true;
    m_App.m_CaptureFails = true;
    EXPECT_EQ(5, song->RecordTrack(2, &target));
    // Failed attempts count as starts too, which is why the successful recording below brings the
    // number to 2.
    EXPECT_EQ(1, m_App.m_CaptureStarts);
    EXPECT_EQ("The recording cannot start: no MIDI messages can be captured\nat the selected MIDI IN device.",
              m_App.BoxTexts().back());
    // Pumped first, so that a report already posted would be seen; without it the empty list would
    // prove nothing.
    PumpUIThread();
    EXPECT_TRUE(m_Ui.m_Statuses.empty());
    EXPECT_EQ(PLAY_STATE_IDLE, m_Player.GetPlayThread()->GetPlayState());

    m_App.m_CaptureFails = false;
    EXPECT_EQ(0, song->RecordTrack(2, &target));
    EXPECT_EQ(2, m_App.m_CaptureStarts);
    EXPECT_STREQ("Keys", target.DeviceName);
    // Stopping has to wait for the first report, so that the command meets a song that is really
    // playing.
    ASSERT_TRUE(PumpUntil([this] { return !m_Ui.m_Statuses.empty(); }));  // playing started
    m_Player.OnPlayCommand(PLAY_COMMAND_STOP, 0, 0);
    ASSERT_TRUE(WaitEnded(1));
    // A recording ends with its own kind of stop report, and the capture is stopped once.
    EXPECT_EQ(1u, m_Ui.Values(PLAY_STATUS_STOPPED_RECORDING).size());
    EXPECT_EQ(1, m_App.m_CaptureStops);

    ResetRecordTarget(&target);
    EXPECT_EQ(nullptr, target.Workspace);
    EXPECT_EQ(-1, target.Track);
    EXPECT_EQ(-120, target.PlayInstrumentId);
    EXPECT_TRUE(target.DeviceName.IsEmpty());
}

TEST_F(WorkspaceTest, ARecordingOnTheTracksChannelBecomesTheTrack)
{
    CEditorSong song(&m_App);
    RECORD_TARGET target;
    target.Workspace = &song;
    target.Track = 1;
    target.Part = 3;
    target.PlayInstrumentId = INSTRUMENT_QL_4M;
    song.m_Tracks[1].SetChannel(3);
    song.m_Tracks[1].m_Name = "Track 2";
    song.m_Para.ParaSet(4, 4, 480, 120);  // 0.96 ticks a millisecond
    m_App.m_StartingUp = true;  // no question about the part's channel

    // The capture's times are milliseconds since it began; without a play of the recording, the
    // song's ticks from there at the song's tempo.
    CEditorTrack capture;
    // At 0.96 ticks a millisecond the notes at 250, 500 and 1000 land on ticks 240, 480 and 960.
    // The events at 0 and 750 are a bank select and two program changes, which do not stay in the
    // track.
    AddEvents(capture, {MakeEvent(0, 0xB3, 0, 2), MakeEvent(0, 0xC3, 7), MakeEvent(250, 0x93, 60, 90),
                        MakeEvent(500, 0x83, 60), MakeEvent(750, 0xC3, 9), MakeEvent(1000, 0x93, 62, 90)});
    song.TakeRecordedEvents(&capture, &target);
    CEditorTrack& track = song.m_Tracks[1];
    // The sounds are taken out of the track and kept by its substitutes; the track keeps its name.
    EXPECT_EQ((std::vector<std::string>{"240:93:60:90:1", "480:83:60:0:1", "960:93:62:90:1"}), Describe(track));
    EXPECT_EQ(std::string(track.m_Name), "Track 2");
    // Both program changes are on one channel, so they share one substitute instead of making one
    // each.
    ASSERT_EQ(1u, song.m_Substitutes.size());
    const CSubstitute& s = song.m_Substitutes[0];
    EXPECT_EQ(std::make_tuple(1, 0, 0, 3, INSTRUMENT_QL_4M),
              std::make_tuple(s.m_Track, s.m_SubTrack, s.m_SubPart, s.m_PartIndex, static_cast<int>(s.m_InstrumentId)));
    EXPECT_EQ(1, s.m_HasNotes);
    EXPECT_EQ(1, s.m_HasChannelData);
    // Three events are counted, the ones left in the track, and the first note tick is the
    // converted 240 rather than the captured 250.
    EXPECT_EQ(3, s.m_EventCount);
    EXPECT_EQ(240, s.m_FirstNoteTick);
    EXPECT_EQ(3, m_Ql.m_Parts[3]->GetRxChannel());
    EXPECT_EQ(1, m_Ql.m_Parts[3]->GetPartLut()->SubPartCount);
    EXPECT_EQ(1, m_App.m_Redraws);
    EXPECT_TRUE(m_App.BoxTexts().empty());
}

TEST_F(WorkspaceTest, ARecordingOnOtherChannelsIsRefused)
{
    CEditorSong song(&m_App);
    RECORD_TARGET target;
    target.Workspace = &song;
    target.Track = 0;
    target.Part = 3;
    target.PlayInstrumentId = INSTRUMENT_QL_4M;
    song.m_Tracks[0].SetChannel(2);
    // An event already in the track, so that a refused recording can be seen to leave it alone.
    AddEvents(song.m_Tracks[0], {MakeEvent(0, 0x92, 50, 1)});

    CEditorTrack other;
    // Channels are counted from 0 in the status bytes and from 1 in the messages: 0x93 is reported
    // as channel 4, and the track's channel 2 as channel 3.
    AddEvents(other, {MakeEvent(0, 0x93, 60, 90), MakeEvent(10, 0x83, 60)});
    song.TakeRecordedEvents(&other, &target);
    CEditorTrack several;
    // One event on the track's channel and one on another. The recording is refused as a whole,
    // and the matching event is not taken either.
    AddEvents(several, {MakeEvent(0, 0x92, 60, 90), MakeEvent(10, 0x83, 60)});
    song.TakeRecordedEvents(&several, &target);
    CEditorTrack nothing;
    song.TakeRecordedEvents(&nothing, &target);
    // A null capture is treated like an empty one.
    song.TakeRecordedEvents(nullptr, &target);
    // Six boxes in order: the two recordings on wrong channels give a reason and the loss message
    // each, while the empty and the null capture give one message each.
    EXPECT_EQ((std::vector<std::string>{
                  "0 messages were received on MIDI channel 3.\nAnd 2 messages were received on MIDI channel 4.\nOnly "
                  "messages on channel 3 can be processsed!",
                  "Error while recording a new track.\nRecorded data is lost.",
                  "Messages were received on different MIDI channels.\nOnly messages on channel 3 will be processsed!",
                  "Error while recording a new track.\nRecorded data is lost.",
                  "0 messages were received via MIDI.\nPlease check your instruments and your\ncable connections and "
                  "try again!",
                  "0 messages were received via MIDI.\nPlease check your instruments and your\ncable connections and "
                  "try again!"}),
              m_App.BoxTexts());
    EXPECT_EQ((std::vector<std::string>{"0:92:50:1:0"}), Describe(song.m_Tracks[0]));  // nothing taken

    CEditorTrack meta;  // no channel events: taken as it is
    // A SysEx event has no channel, so the channel check finds nothing to refuse.
    AddEvents(meta, {MakeSysEx(0, {0x41, 0x10, 0xF7})});
    target.PlayInstrumentId = 9;  // but without a known instrument the data is lost
    song.TakeRecordedEvents(&meta, &target);
    // Unlike the refusals above, this failure comes after the old events were removed, so the
    // track ends up empty.
    EXPECT_FALSE(song.m_Tracks[0].HasEvents());
    EXPECT_EQ("Error while recording a new track.\nRecorded data is lost.", m_App.BoxTexts().back());
}
