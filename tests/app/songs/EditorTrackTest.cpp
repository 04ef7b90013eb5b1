// The editor track: sub-tracks, event edits and queries.
#include <tuple>

#include "app/songs/CEditorTrack.h"
#include "suite/CSongMIDI.h"
#include "suite/CSongPara.h"
#include "tests/app/songs/SongTestSupport.h"

namespace {

// Builds small tracks in memory, runs one CEditorTrack operation on them and compares the whole
// event list afterwards. MakeEvent, MakeMeta and MakeSysEx supply the events, AddEvents or
// AppendEvent put them into a track, and Describe turns the list into lines of tick, status in
// hex, two data bytes and sub-channel, so "0:B0:7:90:1" is a volume of 90 at tick 0 in sub-track
// 1. Sub-channel 0 marks events shared by the sub-tracks; higher numbers come from
// DetermineSubTracks or are set by hand. Operations that report an error to the user are checked
// through the last message box text.
class TrackTest : public WorldTest {};

// Reads the sub-channel numbers in list order, not sorted by time. GetNext returns the event at
// pos and moves pos on; pos becomes null after the last event, which ends the loop, and an empty
// track gives an empty vector.
std::vector<int> SubTracks(const CTrackMIDI& track)
{
    std::vector<int> subs;
    for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;)
        subs.push_back(track.m_EventList.GetNext(pos).m_SubChannel);
    return subs;
}

// One input track with its expected split. The vector subs needs one entry per event, and the size
// of patches doubles as the expected number of sub-tracks. A value of 0xFF in a snapshot means
// that the program or bank byte was not set.
struct SubTrackCase {
    const char* name;
    std::vector<CEventMIDI> events;
    std::vector<int> subs;
    // sub-track number, program, bank MSB, bank LSB of each snapshot
    std::vector<std::tuple<int, int, int, int>> patches;
};

} // namespace

TEST_F(TrackTest, SubTracksFollowTheSoundsInTheOrderTheyAppear)
{
    // In the second case the programs 10, 20, 10, 30 give the numbers 1, 2, 1, 3: a sound is
    // looked up before a new number is handed out. In the third, the bank selects shape the sound
    // (5, 3, 1) yet keep sub-channel 0 themselves, as do the volume changes; the program change
    // and the notes get number 1.
    const std::vector<SubTrackCase> cases = {
        {"a note before any program change plays an unset sound",
         {MakeEvent(0, 0x90, 60, 100), MakeEvent(10, 0x80, 60)},
         {1, 1},
         {{1, 0xFF, 0xFF, 0xFF}}},
        {"a repeated sound goes back to its sub-track, a third one late is number 3",
         {MakeEvent(0, 0xC0, 10), MakeEvent(1, 0x90, 60, 90), MakeEvent(2, 0x80, 60), MakeEvent(3, 0xC0, 20),
          MakeEvent(4, 0x90, 62, 90), MakeEvent(5, 0x80, 62), MakeEvent(6, 0xC0, 10), MakeEvent(7, 0x90, 64, 90),
          MakeEvent(8, 0x80, 64), MakeEvent(1000, 0xC0, 30), MakeEvent(1001, 0x90, 65, 90)},
         {1, 1, 1, 2, 2, 2, 1, 1, 1, 3, 3},
         {{1, 10, 0xFF, 0xFF}, {2, 20, 0xFF, 0xFF}, {3, 30, 0xFF, 0xFF}}},
        {"bank selects before a program change make its sound, controllers stay shared",
         {MakeEvent(0, 0xB0, 0, 3), MakeEvent(0, 0xB0, 32, 1), MakeEvent(0, 0xC0, 5), MakeEvent(1, 0xB0, 7, 90),
          MakeEvent(2, 0x90, 60, 100), MakeEvent(3, 0xB0, 7, 50), MakeEvent(4, 0x80, 60)},
         {0, 0, 1, 0, 1, 0, 1},
         {{1, 5, 3, 1}}},
        {"the same program in another bank is another sound",
         {MakeEvent(0, 0xB0, 0, 1), MakeEvent(0, 0xC0, 5), MakeEvent(1, 0x90, 60, 1), MakeEvent(2, 0xB0, 0, 2),
          MakeEvent(2, 0xC0, 5), MakeEvent(3, 0x90, 60, 1)},
         {0, 1, 1, 0, 2, 2},
         {{1, 5, 1, 0xFF}, {2, 5, 2, 0xFF}}},
        {"meta events and a track without notes make no sub-track",
         {MakeMeta(0, 3, {'A'}), MakeEvent(5, 0xB0, 7, 100)},
         {0, 0},
         {}},
    };
    for (const SubTrackCase& c : cases) {
        SCOPED_TRACE(c.name);
        CEditorTrack track;
        for (const CEventMIDI& e : c.events)
            track.AppendEvent(&e);
        // Starts at -1 so that the 0 expected for a track without notes must have been written by
        // the call.
        int count = -1;
        EXPECT_EQ(0, track.DetermineSubTracks(nullptr, &count));
        EXPECT_EQ(static_cast<int>(c.patches.size()), count);
        EXPECT_EQ(c.subs, SubTracks(track));
        // Must stop the test on a mismatch, because the loop below uses i as an index into
        // c.patches and would read past its end if the track held more snapshots.
        ASSERT_EQ(static_cast<int>(c.patches.size()), track.GetNumberPatches(0));
        int i = 0;
        for (POSITION pos = track.GetFirstPatchPos(); pos; ++i) {
            CPatchMIDI* patch = nullptr;
            // Hands out the snapshot through the pointer and returns the position of the next one,
            // so pos has already moved on while patch is being checked.
            pos = track.GetNextPatch(&patch, pos);
            const auto& [sub, program, msb, lsb] = c.patches[static_cast<size_t>(i)];
            EXPECT_EQ(sub, patch->GetSubIndex());
            EXPECT_EQ(program, patch->m_Program);
            EXPECT_EQ(msb, patch->m_BankMSB);
            EXPECT_EQ(lsb, patch->m_BankLSB);
            // The expected byte is the program shifted left by five and cut to eight bits: 10
            // becomes 320, which leaves 64, and the unset 0xFF leaves 0xE0.
            EXPECT_EQ(static_cast<unsigned char>(patch->m_Program << 5), patch->m_ShiftedPatch[1]);
        }
        // The next free number follows the highest one in use, so three sounds give 4. A track
        // without sub-tracks reports 0, not 1.
        EXPECT_EQ(count == 0 ? 0 : count + 1, track.GetNextSubIndex());
    }
}

// The snapshot is taken at the note-on at tick 2. The volume of 90 from tick 1 is in it, and the
// 50 from tick 3 comes too late to change it.
TEST_F(TrackTest, ASoundKeepsTheControllersSetBeforeItsFirstNote)
{
    CEditorTrack track;
    AddEvents(track, {MakeEvent(0, 0xC0, 5), MakeEvent(1, 0xB0, 7, 90), MakeEvent(1, 0xB0, 1, 20),
                      MakeEvent(2, 0x90, 60, 100), MakeEvent(3, 0xB0, 7, 50), MakeEvent(4, 0x80, 60)});
    // Both arguments may be null when the caller does not need the results.
    track.DetermineSubTracks(nullptr, nullptr);
    CPatchMIDI* sound = track.FindPatch(1);
    ASSERT_NE(sound, nullptr);
    unsigned char volume = 0;
    unsigned char modulation = 0;
    sound->GetParameter(&volume, 7);
    sound->GetParameter(&modulation, 1);
    EXPECT_EQ(90, volume);         // tracked, before the first note
    EXPECT_EQ(0xFF, modulation);   // not a tracked controller
    EXPECT_EQ(1, sound->GetUseCount());
    EXPECT_EQ(nullptr, track.FindPatch(2));
    // The result is 1 although no snapshot has sub-index 2, so this argument does not pick a
    // sub-track by number as the one of FindPatch does.
    EXPECT_EQ(1, track.GetNumberPatches(2));
}

// What moves is every event on the last tick, provided that tick is a multiple of the bar length.
// Earlier events on a bar line stay.
TEST_F(TrackTest, EndEventsOnABarLineMoveOneTickEarlier)
{
    struct Case {
        std::vector<int> ticks;
        int ticksPerBar;
        std::vector<int> expected;
    };
    // With bars of 480, the third case ends at 960 = 2 * 480, so both events there go to 959 while
    // the one at 480 stays. An end at tick 0 is left alone, as it would become negative, and a bar
    // length of 0 changes nothing.
    const std::vector<Case> cases = {
        {{0, 120, 480}, 480, {0, 120, 479}},
        {{0, 120, 470}, 480, {0, 120, 470}},
        {{480, 960, 960}, 480, {480, 959, 959}},
        {{0}, 480, {0}},
        {{0, 480}, 0, {0, 480}},
    };
    for (const Case& c : cases) {
        CEditorTrack track;
        for (int t : c.ticks)
            AddEvents(track, {MakeEvent(t, 0x90, 60, 1)});
        EXPECT_EQ(0, track.MoveEndEventsIntoBar(c.ticksPerBar));
        std::vector<int> ticks;
        for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;)
            ticks.push_back(track.m_EventList.GetNext(pos).m_Ticks);
        EXPECT_EQ(c.expected, ticks);
    }
}

// The channel is the low half of the status byte, counted from 0, so 0x93 gives 3. Meta and SysEx
// events carry no channel and are passed over.
TEST_F(TrackTest, TheChannelOfATrackIsItsOneChannelOrAMark)
{
    struct Case {
        std::vector<CEventMIDI> events;
        int channel;
    };
    // The fourth case keeps channel 0 distinct from the mark for no data. In the last one the
    // return to channel 3 after channel 4 does not undo the mark for several channels.
    const std::vector<Case> cases = {
        {{}, TRACK_CHANNEL_NO_DATA},
        {{MakeMeta(0, 3, {'x'}), MakeSysEx(0, {0x41, 0x10, 0xF7})}, TRACK_CHANNEL_NO_DATA},
        {{MakeMeta(0, 3, {'x'}), MakeEvent(1, 0x93, 60, 1), MakeEvent(2, 0xB3, 7, 1)}, 3},
        {{MakeEvent(1, 0x90, 60, 1), MakeEvent(2, 0xB0, 7, 1)}, 0},
        {{MakeEvent(1, 0x93, 60, 1), MakeEvent(2, 0x94, 60, 1), MakeEvent(3, 0x93, 60, 0)}, TRACK_CHANNEL_SEVERAL},
    };
    for (const Case& c : cases) {
        CEditorTrack track;
        for (const CEventMIDI& e : c.events)
            track.AppendEvent(&e);
        EXPECT_EQ(c.channel, track.DetermineChannel());
        // A track with several channels does have channel events, so only the mark for no data
        // goes with false.
        EXPECT_EQ(c.channel != TRACK_CHANNEL_NO_DATA, track.HasChannelEvents());
    }
}

// The comparison is with the latest value, not with all earlier ones. Volume runs 100, 80, 80,
// 100: the second 80 goes, while the last 100 stays because 80 is in force by then.
TEST_F(TrackTest, RepeatedControllersGoOnlyWhenTheyRepeatTheValueInForceOnTheirChannel)
{
    CEditorTrack track;
    // The ticks jump back from 30 to 0 on purpose to no effect: the events stay in the order given
    // here, as the expected lines show.
    AddEvents(track, {
                         MakeEvent(0, 0xB0, 7, 100),   // volume automation: every change stays ...
                         MakeEvent(10, 0xB0, 7, 80),
                         MakeEvent(20, 0xB0, 7, 80),   // ... but a repeat of the value in force
                         MakeEvent(30, 0xB0, 7, 100),
                         MakeEvent(0, 0xB1, 10, 64),   // the same pan on two channels is no repeat
                         MakeEvent(1, 0xB2, 10, 64),
                         MakeEvent(2, 0xB1, 10, 64),   // a repeat on channel 2
                         MakeEvent(40, 0xB0, 0, 1),    // later bank selects stay
                         MakeEvent(50, 0xB0, 0, 2),
                         MakeEvent(60, 0xB0, 1, 5),    // the modulation wheel is not filtered
                         MakeEvent(70, 0xB0, 1, 5),
                     });
    int count = -1;
    track.RemoveRepeatedControllers(&count);
    // The two removed events are the volume at tick 20 and the pan at tick 2.
    EXPECT_EQ(2, count);
    EXPECT_EQ((std::vector<std::string>{"0:B0:7:100:0", "10:B0:7:80:0", "30:B0:7:100:0", "0:B1:10:64:0",
                                        "1:B2:10:64:0", "40:B0:0:1:0", "50:B0:0:2:0", "60:B0:1:5:0", "70:B0:1:5:0"}),
              Describe(track));
    EXPECT_EQ(1, track.m_Modified);
}

// The flag decides about the bank select and program change of the sub-track: false removes just
// its notes, true removes its sound as well.
TEST_F(TrackTest, DeletingASubTrackKeepsItsSoundUnlessAllGoes)
{
    // One shared volume event in sub-channel 0 and four events in sub-track 1, two for the sound
    // and two for the note.
    auto make = [](CEditorTrack& track) {
        AddEvents(track, {MakeEvent(0, 0xB0, 7, 90), MakeEvent(0, 0xB0, 0, 1, 1), MakeEvent(0, 0xC0, 5, 0, 1),
                          MakeEvent(1, 0x90, 60, 1, 1), MakeEvent(2, 0x80, 60, 0, 1)});
    };
    CEditorTrack kept;
    make(kept);
    kept.DeleteSubTrackEvents(1, false);
    EXPECT_EQ((std::vector<std::string>{"0:B0:7:90:0", "0:B0:0:1:1", "0:C0:5:0:1"}), Describe(kept));

    CEditorTrack all;
    make(all);
    all.DeleteSubTrackEvents(1, true);  // no other sub-track: the shared events go too
    EXPECT_TRUE(Describe(all).empty());
    EXPECT_EQ(1, all.m_Modified);

    // The note in sub-track 2 still needs the shared volume, so this time the volume survives the
    // deletion of sub-track 1.
    CEditorTrack other;
    make(other);
    AddEvents(other, {MakeEvent(3, 0x90, 62, 1, 2)});
    other.DeleteSubTrackEvents(1, true);
    EXPECT_EQ((std::vector<std::string>{"0:B0:7:90:0", "3:90:62:1:2"}), Describe(other));

    // Number 0 stands for the shared events and is no sub-track, so the call leaves all five
    // events in place.
    CEditorTrack none;
    make(none);
    none.DeleteSubTrackEvents(0, true);
    EXPECT_EQ(5u, Describe(none).size());
}

// Edits are first noted in the events as a tag with a value and carried out together by
// ApplyEventEdits, which also restores time order.
TEST_F(TrackTest, PendingEditsAreAppliedAndTheTagsCleared)
{
    CEditorTrack track;
    AddEvents(track, {MakeEvent(0, 0xB0, 7, 90), MakeEvent(10, 0x90, 60, 100), MakeEvent(20, 0x90, 62, 100),
                      MakeEvent(30, 0x80, 60), MakeEvent(40, 0x80, 62), MakeEvent(50, 0xB0, 10, 64)});
    POSITION pos = track.m_EventList.GetHeadPosition();
    track.m_EventList.GetNext(pos).SetUserData(EVENT_TAG_DELETE, 0);  // a controller: deleted
    track.m_EventList.GetNext(pos).SetUserData(EVENT_TAG_DELETE, 2);  // a note with its note-off
    track.m_EventList.GetNext(pos).SetUserData(3, 45);                // moved to tick 45
    // These two calls just step over the note-offs at ticks 30 and 40, so that the mark lands on
    // the controller at tick 50.
    track.m_EventList.GetNext(pos);
    track.m_EventList.GetNext(pos);
    track.m_EventList.GetNext(pos).SetUserData(EVENT_TAG_MARK, 0);
    track.ApplyEventEdits();
    // The delete of note 60 also takes its note-off at tick 30. Only the tagged note-on of 62
    // moves, from 20 to 45, so its note-off at 40 now stands first in the list.
    EXPECT_EQ((std::vector<std::string>{"40:80:62:0:0", "45:90:62:100:0", "50:B0:10:64:0"}), Describe(track));
    EXPECT_EQ(nullptr, track.FindEvent(EVENT_TAG_MARK));
    EXPECT_EQ(1, track.m_Modified);
    // The first event left is at tick 40, and the playing position must point there, not at the
    // deleted tick 0.
    EXPECT_EQ(40, track.m_NextTick);  // rewound
}

// The note-off at tick 8 has the same key but belongs to channel 4, so the search must go on to
// tick 10. There a note-on with velocity 0 serves as the note-off of channel 3.
TEST_F(TrackTest, ADeletedNoteTakesItsNoteOffOnItsOwnChannel)
{
    CEditorTrack track;
    AddEvents(track, {MakeEvent(0, 0x93, 60, 100), MakeEvent(5, 0x94, 60, 100), MakeEvent(8, 0x84, 60),
                      MakeEvent(10, 0x93, 60, 0)});
    track.m_EventList.GetHead().SetUserData(EVENT_TAG_DELETE, 2);
    track.ApplyEventEdits();
    EXPECT_EQ((std::vector<std::string>{"5:94:60:100:0", "8:84:60:0:0"}), Describe(track));
}

TEST_F(TrackTest, InsertingAtAMarkPutsTheEventBeforeOrAfterIt)
{
    CEditorTrack track;
    AddEvents(track, {MakeEvent(0, 0x90, 60, 1), MakeEvent(10, 0x90, 62, 1)});
    track.m_EventList.GetTail().SetUserData(EVENT_TAG_INSERT_BEFORE, 0);
    CEventMIDI inserted = MakeEvent(5, 0xB0, 7, 90);
    // The return value is the marked event, not the inserted one, and its tag is already cleared,
    // so a mark serves for one insert.
    CEventMIDI* mark = track.InsertAtMark(&inserted);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(10, mark->m_Ticks);
    EXPECT_EQ(0, mark->m_UserData1);
    EXPECT_EQ((std::vector<std::string>{"0:90:60:1:0", "5:B0:7:90:0", "10:90:62:1:0"}), Describe(track));

    track.m_EventList.GetHead().SetUserData(EVENT_TAG_INSERT_AFTER, 0);
    CEventMIDI after = MakeEvent(1, 0xC0, 3);
    track.InsertAtMark(&after);
    EXPECT_EQ("1:C0:3:0:0", Describe(track)[1]);

    // Both marks are used up by now. Without a mark nothing can be placed: the call returns null
    // and shows a message, and an empty track gives null as well.
    EXPECT_EQ(nullptr, track.InsertAtMark(&after));
    EXPECT_EQ("Error while inserting MIDI events!", m_World.Boxes().LastText());
    CEditorTrack empty;
    EXPECT_EQ(nullptr, empty.InsertAtMark(&after));
}

TEST_F(TrackTest, ARangeIsCopiedOnceEvenWhenItsCopiesFallIntoIt)
{
    CEditorTrack track;
    AddEvents(track, {MakeEvent(0, 0xB0, 7, 90), MakeEvent(10, 0x90, 60, 1), MakeEvent(20, 0x91, 60, 1),
                      MakeMeta(25, 6, {'M'}), MakeEvent(30, 0x90, 62, 1)});
    // The three events of channel 0 exist twice afterwards, on channels 0 and 5, while the channel
    // 1 note and the meta event occur once: 5 + 3 = 8. The channel 0 events stand at the tail
    // behind tick 30, so the list is no longer in time order.
    EXPECT_EQ(0, track.CopyRangeToStart(0, 1000, 0, 5, 0));
    EXPECT_EQ((std::vector<std::string>{"0:B5:7:90:0", "10:95:60:1:0", "20:91:60:1:0", "25:FF:0:6:0",
                                        "30:95:62:1:0", "0:B0:7:90:0", "10:90:60:1:0", "30:90:62:1:0"}),
              Describe(track));
    // The last argument of -11 is refused with -1, and the count still has to be the 8 of the
    // first call.
    EXPECT_EQ(-1, track.CopyRangeToStart(10, 20, 0, 5, -11));
    EXPECT_EQ(8u, Describe(track).size());
}

TEST_F(TrackTest, ASubTrackMovesIntoAnEmptyTrackBehindItsSound)
{
    CEditorTrack source;
    AddEvents(source, {MakeEvent(0, 0xB0, 7, 90), MakeEvent(0, 0xB0, 0, 2), MakeEvent(0, 0xC0, 5),
                       MakeEvent(1, 0x90, 60, 1), MakeEvent(2, 0x80, 60), MakeEvent(3, 0xC0, 6),
                       MakeEvent(4, 0x90, 64, 1), MakeEvent(5, 0x80, 64)});
    // Has to come before the move: the events start in sub-channel 0, and this call gives them the
    // numbers and creates the sounds that MoveSubTrack works with.
    source.DetermineSubTracks(nullptr, nullptr);
    CEditorTrack target;
    // Zero means success. A null source gives 1, the shared number 0 gives 5, and a target that
    // already has events gives 11 further down.
    EXPECT_EQ(1, target.MoveSubTrack(nullptr, 2, false));
    EXPECT_EQ(5, target.MoveSubTrack(&source, 0, false));
    EXPECT_EQ(0, target.MoveSubTrack(&source, 2, false));
    // The sound is written anew at tick 0, so the program change from tick 3 appears there as
    // 0:C0:6. The unset bank LSB goes out as 255. The shared volume is copied, which is why the
    // source keeps its own.
    EXPECT_EQ((std::vector<std::string>{"0:B0:0:2:0", "0:B0:32:255:0", "0:C0:6:0:0", "0:B0:7:90:0",
                                        "4:90:64:1:2", "5:80:64:0:2"}),
              Describe(target));
    EXPECT_EQ(6, target.m_PatchList.GetHead().m_Program);
    EXPECT_EQ((std::vector<std::string>{"0:B0:7:90:0", "0:B0:0:2:0", "0:C0:5:0:1", "1:90:60:1:1", "2:80:60:0:1"}),
              Describe(source));
    EXPECT_EQ(11, target.MoveSubTrack(&source, 1, true));
    EXPECT_NE(std::string::npos, m_World.Boxes().LastText().find("Destination track is not empty."));
}

TEST_F(TrackTest, EditsKeepTimeOrderAndMarkTheChannel)
{
    CEditorTrack track;
    AddEvents(track, {MakeEvent(0, 0x90, 60, 1), MakeEvent(10, 0x80, 60)});
    CEditorTrack source;
    AddEvents(source, {MakeEvent(0, 0xB0, 7, 1), MakeEvent(10, 0xB0, 7, 2), MakeEvent(20, 0xB0, 7, 3)});
    // On equal ticks the events already in the track stay ahead of the merged ones.
    EXPECT_EQ(0, track.MergeEvents(&source));
    EXPECT_EQ((std::vector<std::string>{"0:90:60:1:0", "0:B0:7:1:0", "10:80:60:0:0", "10:B0:7:2:0", "20:B0:7:3:0"}),
              Describe(track));

    // The tie order of the suite's insert from the tail (program change before note-on, other
    // events before both).
    CEditorTrack style;
    // Starting from the mark for no data lets the first insert set the channel; the second one, on
    // channel 3, then turns it into the mark for several.
    style.m_Channel = TRACK_CHANNEL_NO_DATA;
    CEditorTrack element;
    AddEvents(element, {MakeEvent(0, 0x95, 60, 1), MakeEvent(0, 0xC5, 4), MakeMeta(0, 6, {'F'})});
    // Adds 480 to the ticks and rewrites the channel of the events, 0x95 to 0x90 and 0xC5 to 0xC0.
    // The meta event keeps its status.
    style.InsertTrackShifted(&element, 480, 0);
    EXPECT_EQ(0, style.GetChannel());
    EXPECT_EQ((std::vector<std::string>{"480:FF:0:6:0", "480:C0:4:0:0", "480:90:60:1:0"}), Describe(style));
    style.InsertTrackShifted(&element, 960, 3);
    const std::vector<std::string> lines = Describe(style);
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "960:93:60:1:0"));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "960:C3:4:0:0"));
    EXPECT_EQ(TRACK_CHANNEL_SEVERAL, style.GetChannel());
}

TEST_F(TrackTest, QueriesTellAboutSubTracksAndSounds)
{
    CEditorTrack track;
    AddEvents(track, {MakeEvent(0, 0xB3, 7, 90, 0), MakeEvent(5, 0xB4, 7, 70, 2), MakeEvent(10, 0x90, 60, 1, 1),
                      MakeEvent(20, 0x90, 62, 1, 2), MakeSysEx(30, {0x5E, 0xD7, 0xF7}), MakeSysEx(40, {0x5E, 0x45, 0xF7})});
    // The second argument is a sub-track, not a MIDI channel: the two volumes are told apart by
    // their sub-channels 0 and 2. A controller that does not occur gives 255.
    EXPECT_EQ(90, track.GetControllerValue(7, 0));
    EXPECT_EQ(70, track.GetControllerValue(7, 2));
    EXPECT_EQ(255, track.GetControllerValue(10, 0));
    // Here 0 counts the notes of all sub-tracks, 1 + 1 = 2.
    EXPECT_EQ(2, track.CountNoteOns(0));
    EXPECT_EQ(1, track.CountNoteOns(2));
    EXPECT_EQ(20, track.GetFirstNoteOnTick(2));
    EXPECT_EQ(-1, track.GetFirstNoteOnTick(3));
    EXPECT_TRUE(track.HasNotes(1));
    EXPECT_FALSE(track.HasNotes(3));
    EXPECT_EQ(1, track.CountSysEx(0x5E, 0xD7));
    EXPECT_TRUE(track.HasProcessingData(0x5E, 0xD7));
    EXPECT_FALSE(track.HasProcessingData(0x5E, 0x46));
    EXPECT_EQ(0, track.GetFirstEventTick());
    EXPECT_EQ(40, track.GetLastEvent()->m_Ticks);

    CEditorTrack sounds;
    auto addPatch = [&sounds](int program, int msb, int lsb) {
        CPatchMIDI patch;
        patch.SetPatch(static_cast<unsigned char>(msb), static_cast<unsigned char>(lsb),
                       static_cast<unsigned char>(program));
        sounds.AddPatch(&patch);
    };
    addPatch(1, 0, 0);
    addPatch(2, 120, 0xFF);
    addPatch(3, 0xFF, 0xFF);
    addPatch(0xFF, 0xFF, 0xFF);
    int full = -1, partial = -1, programOnly = -1;
    // The four sounds have both bank bytes, just the MSB, just a program, and nothing set. The
    // last kind is in none of the three counts.
    sounds.CountPatchKinds(&full, &partial, &programOnly);
    EXPECT_EQ(std::make_tuple(1, 1, 1), std::make_tuple(full, partial, programOnly));
    // An unset MSB counts as ordinary, so 0, 0xFF, 0xFF and 0 stand against the 120: 80 per cent.
    // The MSB of 127 added next is not ordinary and brings the share down to about 67.
    addPatch(4, 0, 0);
    EXPECT_FALSE(sounds.IsSpecialBankTrack());  // 4 of 5 have an ordinary bank MSB
    addPatch(5, 127, 0);
    EXPECT_TRUE(sounds.IsSpecialBankTrack());  // 4 of 6 is at most 75 per cent
    EXPECT_FALSE(CEditorTrack().IsSpecialBankTrack());
}

// The word holds the channel in its low four bits, the state from bit 4 and the marker plus one
// from bit 10. Null pointers leave the old channel and marker in place.
TEST_F(TrackTest, TheStyleAssignmentWordKeepsWhatIsNotGiven)
{
    CEditorTrack track;
    const int channel = 9;
    const int marker = 4;
    EXPECT_EQ((5u << 10) | (3u << 4) | 9u, track.SetStyleAssignment(3, &channel, &marker));
    EXPECT_EQ((5u << 10) | (17u << 4) | 9u, track.SetStyleAssignment(17, nullptr, nullptr));
    int state = 0, c = 0, m = 0;
    track.GetStyleAssignment(&state, &c, &m);
    EXPECT_EQ(std::make_tuple(17, 9, 4), std::make_tuple(state, c, m));
    // The comma makes the call finish before m is read. The marker is stored plus one, so a new
    // track reads back as -1, replacing the 4 that m still held.
    EXPECT_EQ(-1, (CEditorTrack().GetStyleAssignment(nullptr, nullptr, &m), m));
}

TEST_F(TrackTest, LettersAndBarsAreShownAsTheUserCountsThem)
{
    const std::vector<std::pair<int, std::string>> letters = {{0, "A"},  {1, "B"},  {25, "Z"}, {26, "a"},
                                                              {51, "z"}, {52, "0"}, {61, "9"}, {62, "#"},
                                                              {-1, ""}};
    for (const auto& [index, text] : letters) {
        // Room for one character and its terminator; SubTrackLetter must not write more. Index -1
        // leaves an empty string, and 62 gives the # that follows the 62 letters and digits.
        char buffer[2] = {'?', '?'};
        SubTrackLetter(index, buffer);
        EXPECT_EQ(text, std::string(buffer)) << index;
    }

    CSongPara para;
    struct Case {
        int position;
        int bar, beat, tick;
    };
    // With four beats of 120 ticks a bar has 480. Position 600 is one bar and one beat in, so bar
    // 2, beat 2, tick 0; 479 = 3 * 120 + 119 is the last tick of bar 1. Bars and beats count from
    // 1, ticks from 0.
    for (const Case& c : {Case{0, 1, 1, 0}, Case{600, 2, 2, 0}, Case{479, 1, 4, 119}, Case{481, 2, 1, 1}}) {
        int bar = -1, beat = -1, tick = -1;
        // The function returns false on success and true on failure.
        EXPECT_FALSE(TicksToBarBeat(c.position, &para, &bar, &beat, &tick));
        EXPECT_EQ(std::make_tuple(c.bar, c.beat, c.tick), std::make_tuple(bar, beat, tick)) << c.position;
    }
    int bar = -1;
    // Without song parameters the bar is set to 0, and the null beat and tick pointers are
    // accepted. A resolution of 0 fails too, since no beat length can be worked out from it.
    EXPECT_TRUE(TicksToBarBeat(600, nullptr, &bar, nullptr, nullptr));
    EXPECT_EQ(0, bar);
    para.m_Resolution = 0;
    EXPECT_TRUE(TicksToBarBeat(600, &para, &bar, nullptr, nullptr));
}

TEST_F(TrackTest, ACopiedTrackHasItsOwnCursorAndTheSettingsScopeStays)
{
    CEditorTrack original;
    AddEvents(original, {MakeEvent(0, 0x90, 60, 1), MakeEvent(10, 0x80, 60)});
    original.m_Name = "Piano";
    original.m_Channel = 3;
    original.SetMute(true);
    original.m_SettingsScope = 1;
    // Puts the cursor on the first event, so that the copy has a cursor position to take over.
    original.Rewind();
    CEditorTrack copy;
    copy.m_SettingsScope = 0;
    copy = original;
    EXPECT_EQ(Describe(original), Describe(copy));
    EXPECT_STREQ("Piano", copy.m_Name);
    EXPECT_EQ(3, copy.GetChannel());
    EXPECT_TRUE(copy.IsMuted());
    EXPECT_EQ(0, copy.m_SettingsScope);
    ASSERT_NE(nullptr, copy.m_pCurrentEvent);
    // The cursor is a pointer into the event list. Taken over unchanged it would point into the
    // original's list and dangle once that track is gone.
    EXPECT_EQ(&copy.m_EventList.GetHead(), copy.m_pCurrentEvent);

    CEditorTrack assigned;
    assigned.m_InstrumentId = 2;
    // Unlike the assignment above, AssignTrack does not carry the mute over, and it replaces the
    // instrument set before with -120.
    assigned.AssignTrack(&original);
    EXPECT_EQ(-120, assigned.GetInstrumentId());
    EXPECT_FALSE(assigned.IsMuted());
    EXPECT_EQ(0, assigned.m_StyleLength);
    assigned.AssignTrack(&original);  // assigning again replaces, it does not append
    EXPECT_EQ(2, assigned.m_EventList.GetCount());
}

TEST_F(TrackTest, ATrackExportsAsAMidiFile)
{
    CEditorTrack track;
    AddEvents(track, {MakeEvent(0, 0x92, 60, 100), MakeEvent(120, 0x82, 60)});
    const std::string base = m_World.File("export");
    EXPECT_EQ(0, track.WriteMidiFile(base.c_str()));
    CSongMIDI song;
    CString path = base.c_str();
    // Reading the file back checks the export. The events of status 0x92 turn up in m_Tracks[2],
    // the track for their channel.
    ASSERT_EQ(0, song.Read(&path, 3, 0, false, 1));
    EXPECT_EQ((std::vector<std::string>{"0:92:60:100:0", "120:82:60:0:0"}), Describe(song.m_Tracks[2]));

    EXPECT_NE(0, track.WriteMidiFile(m_World.File("missing/folder/x").c_str()));
    EXPECT_NE(std::string::npos, m_World.Boxes().LastText().find("Error during export of data to MIDI file."));
}

// Copy takes over the patch, the sub-index and the use count, but the target's own mask of 0x15
// must survive the 0x2 of the source.
TEST_F(TrackTest, ASnapshotCopyKeepsItsElementMask)
{
    CPatchMIDI snapshot;
    EXPECT_EQ(0, snapshot.m_ElementMask);
    snapshot.m_ElementMask = 0x15;
    CPatchMIDI other;
    other.SetPatch(3, 1, 7);
    other.SetSubIndex(4);
    other.AddUseCount(2);
    other.m_ElementMask = 0x2;
    snapshot.Copy(&other);
    EXPECT_TRUE(snapshot.IsSamePatch(&other));
    EXPECT_EQ(4, snapshot.GetSubIndex());
    EXPECT_EQ(2, snapshot.GetUseCount());
    EXPECT_EQ(0x15, snapshot.m_ElementMask);
}
