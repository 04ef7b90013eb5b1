// The track's playback cursor and its outputs, against a QL-4m on stand-in threads.
#include "tests/app/songs/SongTestSupport.h"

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

class TrackPlaybackTest : public SongTest {
protected:
    void SetUp() override
    {
        SongTest::SetUp();
        MakeArranger(m_Ql);
    }

    // Waits for the stand-in input to have the count of MM_MIM_DATA and returns them.
    std::vector<DWORD> Sent(size_t count)
    {
        EXPECT_TRUE(m_Threads.inLog->WaitFor(count, MM_MIM_DATA));
        return ShortData(*m_Threads.inLog);
    }
    std::vector<DWORD> OutSent(size_t count)
    {
        EXPECT_TRUE(m_Threads.outLog->WaitFor(count, TM_OUT_SHORT_MESSAGE));
        return OutShorts(*m_Threads.outLog);
    }

    bool Due(CEditorTrack& track, int position, int* nextDue, bool mute = false, int filter = 0)
    {
        return track.SendDueEvents(&position, mute, &filter, nextDue);
    }
};

} // namespace

TEST_F(TrackPlaybackTest, EventsGoOutOnceThePositionHasPassedThemOnThePartsChannel)
{
    CEditorTrack track;
    AddEvents(track, {MakeEvent(0, 0xB0, 7, 100), MakeEvent(120, 0x90, 60, 90), MakeEvent(240, 0x80, 60)});
    BindTrack(track, 2);
    EXPECT_EQ(2, track.GetChannel());
    track.Rewind();
    EXPECT_EQ(0, track.m_NextTick);

    int next = TRACK_NOTHING_DUE;
    EXPECT_TRUE(Due(track, 130, &next));
    EXPECT_EQ(240, track.m_NextTick);
    EXPECT_EQ(240, next);
    EXPECT_EQ((std::vector<DWORD>{Packed(0xB2, 7, 100), Packed(0x92, 60, 90)}), Sent(2));

    next = TRACK_NOTHING_DUE;
    EXPECT_TRUE(Due(track, 240, &next));  // at the position: not yet
    EXPECT_EQ(240, next);
    EXPECT_FALSE(Due(track, 300, &next));
    EXPECT_EQ(TRACK_NOTHING_DUE, track.m_NextTick);
    EXPECT_EQ(Packed(0x82, 60), Sent(3).back());
    EXPECT_FALSE(Due(track, 400, &next));
    EXPECT_EQ(3u, ShortData(*m_Threads.inLog).size());

    CEditorTrack empty;
    empty.Rewind();
    EXPECT_EQ(-1, empty.m_NextTick);
    EXPECT_FALSE(Due(empty, 10, &next));
}

TEST_F(TrackPlaybackTest, AMutedTrackSendsEverythingButItsNotes)
{
    CEditorTrack track;
    AddEvents(track, {MakeEvent(0, 0xC0, 5), MakeEvent(0, 0xB0, 10, 30), MakeEvent(1, 0x90, 60, 90),
                      MakeEvent(2, 0x80, 60), MakeEvent(3, 0xE0, 0, 64)});
    BindTrack(track, 4);
    track.Rewind();
    int next = TRACK_NOTHING_DUE;
    EXPECT_FALSE(Due(track, 10, &next, true));
    EXPECT_EQ((std::vector<DWORD>{Packed(0xC4, 5), Packed(0xB4, 10, 30), Packed(0x84, 60), Packed(0xE4, 0, 64)}),
              Sent(4));
}

// A chase gives the part the track's state at the position, in the track's order, on the track's
// channel: the last value of each controller, the program with the bank it was played with (a bank
// select after it follows it), the last pitch bend and channel pressure, every data entry with its
// parameter number, the pressure of a sounding key only, and a note-off for each sounding note; the
// notes that All Notes Off ended and the mode messages themselves are left out.
TEST_F(TrackPlaybackTest, AChaseSendsTheStateAtThePositionOnce)
{
    CEditorTrack track;
    AddEvents(track, {MakeEvent(0, 0xB0, 7, 50), MakeEvent(0, 0xB0, 0, 16), MakeEvent(0, 0xC0, 3),
                      MakeEvent(0, 0xB0, 101, 0), MakeEvent(0, 0xB0, 100, 0), MakeEvent(0, 0xB0, 6, 12),
                      MakeEvent(10, 0x90, 60, 90), MakeEvent(10, 0x90, 62, 90), MakeEvent(20, 0xB0, 123, 0),
                      MakeEvent(30, 0xE0, 0, 70), MakeEvent(30, 0xD0, 20), MakeEvent(40, 0x90, 64, 90),
                      MakeEvent(45, 0xA0, 62, 30), MakeEvent(45, 0xA0, 64, 40), MakeEvent(50, 0xB0, 7, 60),
                      MakeEvent(50, 0xB0, 0, 17), MakeEvent(60, 0xE0, 0, 80), MakeEvent(60, 0xD0, 25),
                      MakeEvent(70, 0x90, 67, 90), MakeEvent(80, 0x80, 67), MakeEvent(100, 0xB0, 7, 90)});
    BindTrack(track, 2);
    track.Rewind();
    track.Chase(100);
    EXPECT_EQ((std::vector<DWORD>{Packed(0xB2, 0, 16), Packed(0xC2, 3), Packed(0xB2, 101, 0), Packed(0xB2, 100, 0),
                                  Packed(0xB2, 6, 12), Packed(0x82, 64), Packed(0xA2, 64, 40), Packed(0xB2, 7, 60),
                                  Packed(0xB2, 0, 17), Packed(0xE2, 0, 80), Packed(0xD2, 25)}),
              Sent(11));
    // The cursor stands at the position: the next event is the one at 100.
    EXPECT_EQ(100, track.m_NextTick);
    int next = TRACK_NOTHING_DUE;
    EXPECT_FALSE(Due(track, 101, &next));
    EXPECT_EQ(Packed(0xB2, 7, 90), Sent(12).back());
}

TEST_F(TrackPlaybackTest, OnlyChannelAndShortSystemMessagesArePlayed)
{
    CEditorTrack control;
    AddEvents(control, {MakeMeta(0, 0x51, {0x07, 0xA1, 0x20}), MakeMeta(0, 0x2F, {}), MakeMeta(0, 0x01, {}),
                        MakeSysEx(0, {0x41, 0x10, 0x42, 0x12, 0xF7}), MakeEvent(1, 0xB0, 7, 64)});
    control.AssignInstrument(m_Ql.m_TypeId, -1, false, &m_App);
    control.Rewind();
    int next = TRACK_NOTHING_DUE;
    control.Chase(10);
    // Nothing but the controller: a meta event would reach the instrument as a System Reset (FF).
    ASSERT_TRUE(m_Threads.inLog->WaitFor(1, MM_MIM_DATA));
    EXPECT_FALSE(Due(control, 20, &next));
    EXPECT_EQ((std::vector<DWORD>{Packed(0xB0, 7, 64)}), ShortData(*m_Threads.inLog));
    EXPECT_EQ(0, control.GetChannel());  // learnt from its first channel message
}

TEST_F(TrackPlaybackTest, ALoopingTrackFinishesAPassBeforeItStartsTheNext)
{
    CEditorTrack track;
    AddEvents(track, {MakeEvent(0, 0x90, 60, 1), MakeEvent(480, 0x90, 62, 1)});
    BindTrack(track, 0);
    track.m_Loop = 1;
    track.m_LoopLength = 960;
    track.Rewind();

    int next = TRACK_NOTHING_DUE;
    EXPECT_TRUE(Due(track, 100, &next));
    EXPECT_EQ(480, next);
    EXPECT_EQ((std::vector<DWORD>{Packed(0x90, 60, 1)}), Sent(1));

    next = TRACK_NOTHING_DUE;
    EXPECT_TRUE(Due(track, 1000, &next));  // pass 1: the rest of pass 0 first, then tick 0 again
    EXPECT_EQ(1, track.m_LoopPass);
    EXPECT_EQ(1440, next);  // the next due as a song position
    EXPECT_EQ((std::vector<DWORD>{Packed(0x90, 60, 1), Packed(0x90, 62, 1), Packed(0x90, 60, 1)}), Sent(3));

    next = TRACK_NOTHING_DUE;
    EXPECT_TRUE(Due(track, 1440, &next));
    EXPECT_EQ(1440, next);
    EXPECT_TRUE(Due(track, 1441, &next));
    EXPECT_EQ(Packed(0x90, 62, 1), Sent(4).back());
    next = TRACK_NOTHING_DUE;
    EXPECT_TRUE(Due(track, 1500, &next));  // the pass is used up: due at the start of the next
    EXPECT_EQ(1920, next);
    EXPECT_EQ(4u, ShortData(*m_Threads.inLog).size());
}

TEST_F(TrackPlaybackTest, ASubTrackFilterPassesThatSubTrackOnly)
{
    CEditorTrack track;
    AddEvents(track, {MakeEvent(0, 0xB0, 7, 1, 0), MakeEvent(1, 0x90, 60, 1, 1), MakeEvent(2, 0x90, 62, 1, 2),
                      MakeEvent(3, 0x80, 62, 0, 2)});
    BindTrack(track, 0);
    track.Rewind();
    int next = TRACK_NOTHING_DUE;
    EXPECT_FALSE(Due(track, 10, &next, false, 2));
    EXPECT_EQ((std::vector<DWORD>{Packed(0x90, 62, 1), Packed(0x80, 62)}), Sent(2));
    track.Rewind();
    EXPECT_FALSE(Due(track, 10, &next, false, -1));  // below 1: everything
    EXPECT_EQ(6u, Sent(6).size());
}

TEST_F(TrackPlaybackTest, SoundOffGoesOnlyToATrackWithAChannelEventsAndAnInstrument)
{
    CEditorTrack track;
    AddEvents(track, {MakeEvent(0, 0x90, 60, 1)});
    track.SendSoundOff();  // no instrument
    track.AssignInstrument(m_Ql.m_TypeId, 3, false, &m_App);
    track.SendSoundOff();  // channel byte 120
    CEditorTrack empty;
    empty.AssignInstrument(m_Ql.m_TypeId, 3, true, &m_App);
    empty.SendSoundOff();  // no events
    track.SetChannel(3);
    track.SendSoundOff();
    EXPECT_EQ((std::vector<DWORD>{Packed(0xB3, 120, 0), Packed(0xB3, 121, 0)}), Sent(2));
}

TEST_F(TrackPlaybackTest, TrackSetupSendsTheSettingsBeforeTheFirstNoteWithBank127)
{
    CEditorTrack track;
    AddEvents(track, {MakeEvent(0, 0xB0, 7, 90), MakeEvent(0, 0xB0, 1, 20), MakeEvent(0, 0xB0, 0, 127),
                      MakeEvent(0, 0xB0, 32, 0), MakeEvent(0, 0xC0, 5), MakeEvent(1, 0x90, 60, 1),
                      MakeEvent(2, 0xB0, 10, 40)});
    EXPECT_EQ(0, track.SendTrackSetup(m_Ql.m_TypeId, 6, -1, true, &m_App));
    // Volume (a part controller), then the sound with its bank: MSB 127 is a bank like any other.
    EXPECT_EQ((std::vector<DWORD>{Out(0xB6, 7, 90), Out(0xB6, 0, 127), Out(0xB6, 32, 0), Out(0xC6, 5)}), OutSent(4));
    m_Threads.outLog->Clear();
    EXPECT_EQ(0, track.SendTrackSetup(m_Ql.m_TypeId, 6, -1, false, &m_App));
    EXPECT_EQ(Out(0xB6, 10, 40), OutSent(5).back());
}

TEST_F(TrackPlaybackTest, TrackSetupOfASubPartTakesItsSubTrackAndTheSharedEvents)
{
    CEditorTrack track;
    AddEvents(track, {MakeEvent(0, 0xB0, 7, 90, 0), MakeEvent(0, 0xC0, 5, 0, 1), MakeEvent(1, 0x90, 60, 1, 1),
                      MakeEvent(2, 0xC0, 6, 0, 2), MakeEvent(3, 0x90, 62, 1, 2)});
    // Sub-part 0 plays sub-track 1.
    EXPECT_EQ(0, track.SendTrackSetup(m_Ql.m_TypeId, 1, 0, true, &m_App));
    EXPECT_EQ((std::vector<DWORD>{Out(0xB1, 7, 90), Out(0xC1, 5)}), OutSent(2));
    m_Threads.outLog->Clear();
    EXPECT_EQ(0, track.SendTrackSetup(m_Ql.m_TypeId, 1, 1, true, &m_App));
    EXPECT_EQ((std::vector<DWORD>{Out(0xB1, 7, 90), Out(0xC1, 6)}), OutSent(2));
}

TEST_F(TrackPlaybackTest, TrackSetupNamesWhatIsMissing)
{
    CEditorTrack track;
    track.m_Index = 4;
    track.m_InstrumentId = 7;
    AddEvents(track, {MakeEvent(0, 0xB0, 7, 90)});
    EXPECT_EQ(2, track.SendTrackSetup(7, 0, -1, true, &m_App));
    EXPECT_EQ(2, track.SendTrackSetup(2, 0, -1, true, nullptr));

    CInstrumentQL silent;  // defined and enabled, but without threads
    silent.m_TypeId = INSTRUMENT_QL_3;
    ASSERT_EQ(0, silent.AllocateParts(24, &m_App));
    m_App.m_Instruments[INSTRUMENT_QL_3] = &silent;
    EXPECT_EQ(2, track.SendTrackSetup(INSTRUMENT_QL_3, 0, -1, true, &m_App));
    m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_3)->m_Enabled = 1;
    EXPECT_EQ(4, track.SendTrackSetup(INSTRUMENT_QL_3, 0, -1, true, &m_App));
    EXPECT_EQ(3, track.SendTrackSetup(m_Ql.m_TypeId, 24, -1, true, &m_App));
    EXPECT_EQ((std::vector<std::string>{
                  "The instrument 7 selected for the track 4 is not defined.\nPlease select a different instrument "
                  "for the track and try it again",
                  "The instrument 7 selected for the track 4 is not enabled.\nPlease enable the instrument and try "
                  "it again",
                  "The input thread of the instrument 7 assigned to the track 4 cannot be addressed.\nPlease select "
                  "a valid part and try it again",
                  "The part 24 of the instrument 7 assigned to the track 4 is not valid.\nPlease select a valid "
                  "part and try it again"}),
              m_App.BoxTexts());
    EXPECT_NE(std::string::npos, m_World.Boxes().LastText().find("is not defined"));  // without an application
    m_App.m_Instruments.erase(INSTRUMENT_QL_3);
    EXPECT_TRUE(OutShorts(*m_Threads.outLog).empty());
}
