// Sound assignment: first processing of a small song, the suggestions for a substitute from the
// substitution table, the original instrument, GM2 and GM, the part checks and the move of a
// part's sub-parts as the input thread sees it.
#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>

#include "app/instruments/SubstitutionTable.h"
#include "tests/app/instruments/sounds/SoundTestSupport.h"
#include "tests/app/songs/SongTestSupport.h"

namespace {

int Key(int program, int msb, int lsb)
{
    return program | msb << 8 | lsb << 16;
}

MIDI_PATCH_TYPE Patch(int program, int msb, int lsb)
{
    MIDI_PATCH_TYPE patch;
    patch.Program = static_cast<unsigned char>(program);
    patch.BankMSB = static_cast<unsigned char>(msb);
    patch.BankLSB = static_cast<unsigned char>(lsb);
    PatchDetermineID(&patch);
    return patch;
}

class SoundAssignmentTest : public SongTest {
protected:
    void SetUp() override
    {
        SongTest::SetUp();
        MakeArranger(m_Ql);
        // The arranger's sounds: 0 and 1 of its own banks, 2 a GM2 variation, 3 and 4 the GM
        // banks 121 and 120, 5 the piano of bank 121.
        MakeSoundList(m_Ql, {{10, 0, 0, "Strings QL"},
                             {33, 0, 0, "Finger Bass"},
                             {10, 121, 1, "GM2 Music Box"},
                             {25, 121, 0, "GM Steel Gt"},
                             {0, 120, 0, "GM Standard Kit"},
                             {0, 121, 0, "GM Piano"}});
        m_Module.m_TypeId = INSTRUMENT_SOUND_MODULE;
        m_Module.m_MakerName = "Zorvan";
        m_Module.m_ModelName = "Cantara-2";
        MakeSoundList(m_Module, {{10, 121, 1, "Module Music Box"}, {25, 121, 0, "Module Steel Gt"}});
        m_App.m_Instruments[INSTRUMENT_SOUND_MODULE] = &m_Module;
        m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_SOUND_MODULE)->m_Enabled = 1;
        SubstitutionTableInit(&m_App.m_SubstitutionTable);
    }
    void TearDown() override
    {
        SubstitutionTableFree(&m_App.m_SubstitutionTable);
        m_App.m_Instruments.erase(INSTRUMENT_SOUND_MODULE);
        SongTest::TearDown();
    }

    CInstrument m_Module;
};

} // namespace

TEST_F(SoundAssignmentTest, SuggestionsComeFromTheTableTheOriginalGm2AndGm)
{
    constexpr int kQl = INSTRUMENT_QL_4M;
    constexpr int kModule = INSTRUMENT_SOUND_MODULE;
    constexpr int kUser = 20001;
    struct Case {
        const char* what;
        int original;
        MIDI_PATCH_TYPE patch;
        int assigned;
        int tableSuggestion;  // -1: no table entry; else the entry's flag (to the arranger's sound 1)
        int selected;
        int suggested;
        int channel = -1;  // of the original track
    };
    const int none = -1;
    const Case cases[] = {
        {"unset program", kUser, Patch(0xFF, 0xFF, 0xFF), kQl, 0, none, none},
        {"table entry, flag 0", kUser, Patch(5, 0, 0), kQl, 0, Key(33, 0, 0), Key(33, 0, 0)},
        {"table entry, flag 1", kUser, Patch(5, 0, 0), kQl, 1, none, Key(33, 0, 0)},
        {"same instrument", kQl, Patch(10, 0, 0), kQl, -1, Key(10, 0, 0), Key(10, 0, 0)},
        {"same instrument, sound missing", kQl, Patch(11, 0, 0), kQl, -1, none, none},
        {"GM2 on the arranger", -2, Patch(10, 121, 1), kQl, -1, none, Key(10, 121, 1)},
        {"GM2 on the module", -2, Patch(10, 121, 1), kModule, -1, none, Key(10, 121, 1)},
        {"GM2 without LSB", 2, Patch(25, 121, 0xFF), kQl, -1, none, Key(25, 121, 0)},
        {"GM on the arranger: bank 121", -1, Patch(25, 0xFF, 0xFF), kQl, -1, none, Key(25, 121, 0)},
        {"GM on the module", -1, Patch(25, 0xFF, 0xFF), kModule, -1, none, Key(25, 121, 0)},
        {"GM drums: bank 120", -1, Patch(0, 127, 0xFF), kQl, -1, none, Key(0, 120, 0)},
        {"GM, no such sound", -1, Patch(99, 0xFF, 0xFF), kQl, -1, none, none},
        // Channel 10 plays the drum sets unless a bank other than 0 says otherwise.
        {"GM on channel 1: the piano", -1, Patch(0, 0xFF, 0xFF), kQl, -1, none, Key(0, 121, 0), 0},
        {"GM on channel 10: drums", -1, Patch(0, 0xFF, 0xFF), kQl, -1, none, Key(0, 120, 0), 9},
        {"GM on channel 10, bank 0: drums", -1, Patch(0, 0, 0), kQl, -1, none, Key(0, 120, 0), 9},
        {"GM2 on channel 10: drums", -2, Patch(0, 0xFF, 0xFF), kQl, -1, none, Key(0, 120, 0), 9},
        {"GM2 on channel 10, bank 121: the piano", -2, Patch(0, 121, 0), kQl, -1, none, Key(0, 121, 0), 9},
        {"another instrument's file", kUser, Patch(10, 0, 0), kQl, -1, none, none},
    };
    for (const Case& c : cases) {
        SubstitutionTableFree(&m_App.m_SubstitutionTable);
        SubstitutionTableInit(&m_App.m_SubstitutionTable);
        if (c.tableSuggestion >= 0)
            AddTableEntry(c.original, c.patch, kQl, 1, c.tableSuggestion);
        CEditorSong song(&m_App);
        song.SetInstrumentIds(c.original, c.assigned);
        CSubstitute s;
        s.m_Track = 0;
        s.m_SubTrack = 0;
        s.m_OriginalPatch = c.patch;
        s.m_OriginalInstrumentId = static_cast<std::int16_t>(c.original);
        s.m_OriginalChannel = c.channel;
        s.m_InstrumentId = static_cast<std::int16_t>(c.assigned);
        s.m_PartIndex = 0;
        s.m_SubPart = 0;
        song.m_Substitutes.push_back(s);
        EXPECT_EQ(0, song.SuggestSubstitutes());
        EXPECT_EQ(c.selected, song.m_Substitutes[0].m_SelectedSound) << c.what;
        EXPECT_EQ(c.suggested, song.m_Substitutes[0].m_SuggestedSound) << c.what;
        EXPECT_EQ(c.assigned, song.m_Substitutes[0].m_InstrumentId) << c.what;
    }
}

TEST_F(SoundAssignmentTest, FirstProcessingBindsTracksAndBuildsSubstitutes)
{
    CEditorSong song(&m_App);
    song.SetInstrumentIds(INSTRUMENT_QL_4M, INSTRUMENT_QL_4M);
    // Track 1: two sounds on channel 2 (the track stays where it is: its channel is taken into the
    // part); track 3: no program change.
    AddEvents(song.m_Tracks[0], {MakeEvent(0, 0xB1, 7, 100), MakeEvent(0, 0xC1, 10), MakeEvent(10, 0x91, 60, 90),
                                 MakeEvent(20, 0x81, 60), MakeEvent(30, 0xC1, 33), MakeEvent(30, 0xB1, 10, 20),
                                 MakeEvent(40, 0x91, 40, 90), MakeEvent(50, 0x81, 40)});
    song.m_Tracks[0].m_Name = "Keys";
    song.m_Tracks[0].SetChannel(song.m_Tracks[0].DetermineChannel());
    m_App.m_OriginalChoice = INSTRUMENT_QL_4M;
    ASSERT_EQ(0, song.FirstProcessing(0)) << ::testing::PrintToString(m_App.BoxTexts());
    ASSERT_EQ(1u, m_App.m_OriginalOpened.size());

    std::vector<const CSubstitute*> track;
    const CSubstitute* control = nullptr;
    for (const CSubstitute& s : song.m_Substitutes) {
        if (s.m_Track == SUBSTITUTE_CONTROL_TRACK)
            control = &s;
        else
            track.push_back(&s);
    }
    ASSERT_NE(nullptr, control);
    EXPECT_EQ(INSTRUMENT_QL_4M, control->m_InstrumentId);
    ASSERT_GE(track.size(), 2u);
    const int t = track[0]->m_Track;
    EXPECT_EQ(track[0]->m_Track, track[1]->m_Track);
    EXPECT_EQ(0, track[0]->m_SubTrack);
    EXPECT_EQ(1, track[1]->m_SubTrack);
    EXPECT_EQ(Key(10, 0xFF, 0xFF), track[0]->m_OriginalPatch.ID & 0xFFFFFF);
    EXPECT_EQ(33, track[1]->m_OriginalPatch.Program);
    EXPECT_EQ(1, track[0]->m_OriginalChannel);
    EXPECT_EQ(100, track[0]->m_Values[7]);   // its volume before the first note
    EXPECT_EQ(100, track[1]->m_Values[7]);   // a shared controller counts for every sub-track
    EXPECT_EQ(20, track[1]->m_Values[10]);   // pan after the program change
    EXPECT_EQ(0xFF, track[1]->m_Values[91]);  // no reverb anywhere
    EXPECT_EQ(10, track[0]->m_FirstNoteTick);
    EXPECT_EQ(40, track[1]->m_FirstNoteTick);
    EXPECT_EQ(0, track[0]->m_SubPart);
    EXPECT_EQ(1, track[1]->m_SubPart);
    EXPECT_EQ(INSTRUMENT_QL_4M, song.m_Tracks[t].m_InstrumentId);
    EXPECT_EQ(track[0]->m_PartIndex, song.m_Tracks[t].m_PartIndex);
    // The same instrument: its own sounds are selected.
    EXPECT_EQ(Key(10, 0, 0), track[0]->m_SelectedSound);
    EXPECT_EQ(Key(33, 0, 0), track[1]->m_SelectedSound);

    // Cancelled: nothing is processed.
    CEditorSong other(&m_App);
    other.SetInstrumentIds(INSTRUMENT_QL_4M, INSTRUMENT_QL_4M);
    AddEvents(other.m_Tracks[0], {MakeEvent(0, 0x90, 60, 90)});
    m_App.m_OriginalChoice = FakeSongApplication::kCancel;
    EXPECT_EQ(1, other.FirstProcessing(0));
    EXPECT_TRUE(other.m_Substitutes.empty());
}

TEST_F(SoundAssignmentTest, InitialAssignmentRefusesWhatItCannotPlay)
{
    struct Case {
        int original, target;
        bool enable;
        const char* message;
    };
    const Case cases[] = {
        {555, INSTRUMENT_QL_4M, true, "The original instrument selected is not available in MIRUVO."},
        {INSTRUMENT_QL_4M, INSTRUMENT_QL_6, true, "The instrument selected for initial\nassignment is not available!"},
        {INSTRUMENT_QL_4M, INSTRUMENT_QL_4M, false, "is not enabled in the \"Global Settings\"!"},
    };
    for (const Case& c : cases) {
        m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M)->m_Enabled = c.enable ? 1 : 0;
        CEditorSong song(&m_App);
        song.SetInstrumentIds(c.original, c.target);
        AddEvents(song.m_Tracks[0], {MakeEvent(0, 0x90, 60, 90)});
        EXPECT_EQ(1, song.InitialAssignment(0)) << c.message;
        EXPECT_NE(std::string::npos, m_App.BoxTexts().back().find(c.message)) << m_App.BoxTexts().back();
    }
    m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M)->m_Enabled = 1;
    // A style holds data only on its style tracks 0 to 9.
    CEditorSong style(&m_App);
    style.SetInstrumentIds(INSTRUMENT_QL_4M, INSTRUMENT_QL_4M);
    AddEvents(style.m_Tracks[12], {MakeEvent(0, 0x9C, 60, 90)});
    EXPECT_EQ(1, style.InitialAssignment(1));
    EXPECT_NE(std::string::npos, m_App.BoxTexts().back().find("Track 12 of style contains data."));
}

TEST_F(SoundAssignmentTest, PartChecksAndTrackAssignment)
{
    CEditorSong song(&m_App);
    song.m_Tracks[2].AssignInstrument(INSTRUMENT_QL_4M, 4, false, &m_App);
    CSubstitute s;
    s.m_Track = 5;
    s.m_InstrumentId = INSTRUMENT_QL_4M;
    s.m_PartIndex = 6;
    song.m_Substitutes.push_back(s);
    EXPECT_TRUE(song.IsPartUsed(INSTRUMENT_QL_4M, 4, -1));
    EXPECT_FALSE(song.IsPartUsed(INSTRUMENT_QL_4M, 4, 2));
    EXPECT_TRUE(song.IsPartUsed(INSTRUMENT_QL_4M, 6, -1));
    EXPECT_FALSE(song.IsPartUsed(INSTRUMENT_QL_4M, 6, 5));
    EXPECT_FALSE(song.IsPartUsed(INSTRUMENT_QL_4M, 7, -1));
    EXPECT_FALSE(song.IsPartUsed(INSTRUMENT_SOUND_MODULE, 4, -1));

    struct Case {
        int instrument, part, track;
        int result;
        const char* message;
    };
    const Case cases[] = {
        {INSTRUMENT_QL_4M, 0, 32, 2, "The selected track is not possible!"},
        {INSTRUMENT_QL_4M, 0, -1, 2, "The selected track is not possible!"},
        {INSTRUMENT_QL_6, 0, 1, 2, "The selected instrument is not possible!"},
        {INSTRUMENT_QL_4M, 24, 1, 3, "The selected part does not exist"},
        {INSTRUMENT_QL_4M, 4, 1, 4, "is already used by another track."},
        {INSTRUMENT_QL_4M, 6, 1, 4, "is already used by another track."},
        {INSTRUMENT_QL_4M, 4, 2, 0, nullptr},  // its own part again
        {INSTRUMENT_QL_4M, 9, 1, 0, nullptr},
    };
    for (const Case& c : cases) {
        const size_t boxes = m_App.BoxTexts().size();
        EXPECT_EQ(c.result, song.AssignTrack("Bass", c.instrument, c.part, c.track)) << c.part << " " << c.track;
        if (c.message) {
            ASSERT_EQ(boxes + 1, m_App.BoxTexts().size());
            EXPECT_NE(std::string::npos, m_App.BoxTexts().back().find(c.message));
        } else {
            EXPECT_EQ(boxes, m_App.BoxTexts().size());
        }
    }
    // Bound, with the part's receive channel and the name.
    EXPECT_EQ(9, song.m_Tracks[1].m_PartIndex);
    EXPECT_EQ(m_Ql.m_Parts[9]->GetRxChannel(), song.m_Tracks[1].GetChannel());
    EXPECT_EQ("Bass", std::string(song.m_Tracks[1].m_Name));
    EXPECT_EQ(0, song.FindFreeTrack());
}

TEST_F(SoundAssignmentTest, MovingAPartPostsItsSubPartsToTheNewPart)
{
    CEditorSong song(&m_App);
    CInstrumentPart* from = m_Ql.m_Parts[2];
    ASSERT_EQ(0, m_Ql.InitPartSubParts(from, 2));
    {
        PART_LUT* lut = from->GetPartLut();
        CPartLutLock lock(lut);
        lut->SubParts[0].ReceivedKey = Key(10, 0, 0);
        lut->SubParts[0].DefinedKey = Key(33, 0, 0);
        lut->SubParts[1].ReceivedKey = Key(11, 0, 0);
        lut->SubParts[1].DefinedKey = Key(25, 121, 0);
        lut->ActiveSubPart = 1;
    }
    m_Threads.inLog->Clear();
    EXPECT_EQ(0, song.MovePartAssignment(INSTRUMENT_QL_4M, 2, INSTRUMENT_QL_4M, 7));
    ASSERT_TRUE(m_Threads.inLog->WaitFor(4, TM_IN_LUT_SET_CC));
    // Per sub-part: the received key (code 0) and the defined key (code 1), addressed to part 7.
    std::vector<std::pair<WPARAM, LPARAM>> posts;
    for (const StandInPost& post : m_Threads.inLog->Posts(TM_IN_LUT_SET_CC))
        posts.emplace_back(post.wParam, post.lParam);
    const LPARAM part7 = static_cast<LPARAM>(7) << 20;
    const std::vector<std::pair<WPARAM, LPARAM>> expected = {
        {static_cast<WPARAM>(Key(10, 0, 0)) << 8 | 0xFF, part7 | 0 << 4},
        {static_cast<WPARAM>(Key(33, 0, 0)) << 8 | 0xFF, part7 | 0 << 4 | 1},
        {static_cast<WPARAM>(Key(11, 0, 0)) << 8 | 0xFF, part7 | 1 << 4},
        {static_cast<WPARAM>(Key(25, 121, 0)) << 8 | 0xFF, part7 | 1 << 4 | 1},
    };
    EXPECT_EQ(expected, posts);
    // The old part's table is reset (command 25) and the new part has its sub-parts and its
    // active sub-part.
    bool reset = false;
    for (const StandInPost& post : m_Threads.inLog->Posts(TM_IN_LUT_SET))
        reset = reset || ((post.lParam & 0xFFFF) == 25 && (post.lParam >> 16 & 0xFFF) == 2);
    EXPECT_TRUE(reset);
    EXPECT_EQ(1, m_Ql.m_Parts[7]->GetPartLut()->ActiveSubPart);

    // Nothing to move; a missing instrument.
    m_Threads.inLog->Clear();
    EXPECT_EQ(0, song.MovePartAssignment(INSTRUMENT_QL_4M, 7, INSTRUMENT_QL_4M, 7));
    EXPECT_TRUE(m_Threads.inLog->Posts(TM_IN_LUT_SET_CC).empty());
    EXPECT_EQ(1, song.MovePartAssignment(INSTRUMENT_QL_4M, 7, INSTRUMENT_QL_6, 7));
    EXPECT_EQ(2, song.MovePartAssignment(INSTRUMENT_QL_6, 7, INSTRUMENT_QL_4M, 3));
}

// A track's instrument and part assigned without a sound (the Track View's "Assign Instrument
// ..."): the part's sub-parts go to the new part with their received, chosen and suggested sounds
// (a sound a sub-part has not is not posted as one), every substitute and track of the old part goes
// with them, and the song is modified; a move that cannot be made changes nothing.
TEST_F(SoundAssignmentTest, AssigningATracksInstrumentMovesItsSubPartsSubstitutesAndTrack)
{
    CEditorSong song(&m_App);
    BindTrack(song.m_Tracks[2], 2);
    BindTrack(song.m_Tracks[5], 5);
    auto substitute = [](int track, int part, int subPart) {
        CSubstitute s;
        s.m_Track = track;
        s.m_SubTrack = subPart;
        s.m_InstrumentId = INSTRUMENT_QL_4M;
        s.m_PartIndex = part;
        s.m_SubPart = subPart;
        s.m_OriginalChannel = part;
        return s;
    };
    song.m_Substitutes = {substitute(2, 2, 0), substitute(2, 2, 1), substitute(5, 5, 0)};
    ASSERT_EQ(0, m_Ql.InitPartSubParts(m_Ql.m_Parts[2], 2));
    {
        PART_LUT* lut = m_Ql.m_Parts[2]->GetPartLut();
        CPartLutLock lock(lut);
        lut->SubParts[0].ReceivedKey = Key(10, 0, 0);
        lut->SubParts[0].ReservedKey = Key(0, 120, 0);
        lut->SubParts[1].ReceivedKey = Key(11, 0, 0);
        lut->SubParts[1].DefinedKey = Key(25, 121, 0);
        lut->ActiveSubPart = 1;
    }
    // The track's row: its instrument and part, no sub-track.
    CSubstitute track;
    track.m_Track = 2;
    track.m_InstrumentId = INSTRUMENT_QL_4M;
    track.m_PartIndex = 2;
    CSubstitute chosen = track;
    chosen.m_PartIndex = 7;

    // An old instrument that is not there: nothing moves, nothing is modified.
    CSubstitute missing = track;
    missing.m_InstrumentId = INSTRUMENT_QL_6;
    song.ResetModifiedFlag();
    CSubstitute target = chosen;
    EXPECT_EQ(PART_MOVE_NO_OLD_INSTRUMENT, song.AssignSubstitute(&missing, &target, nullptr, false, false));
    EXPECT_FALSE(song.GetModifiedFlag());
    EXPECT_EQ(2, song.m_Tracks[2].m_PartIndex);
    EXPECT_EQ(2, song.m_Substitutes[0].m_PartIndex);

    m_Threads.inLog->Clear();
    target = chosen;
    ASSERT_EQ(0, song.AssignSubstitute(&track, &target, nullptr, false, false));
    EXPECT_TRUE(song.GetModifiedFlag());
    ASSERT_TRUE(m_Threads.inLog->WaitFor(3, TM_IN_LUT_SET_CC));
    std::vector<std::pair<WPARAM, LPARAM>> posts;
    for (const StandInPost& post : m_Threads.inLog->Posts(TM_IN_LUT_SET_CC))
        posts.emplace_back(post.wParam, post.lParam);
    const LPARAM part7 = static_cast<LPARAM>(7) << 20;
    const std::vector<std::pair<WPARAM, LPARAM>> expected = {
        {static_cast<WPARAM>(Key(10, 0, 0)) << 8 | 0xFF, part7 | 0 << 4},
        {static_cast<WPARAM>(Key(11, 0, 0)) << 8 | 0xFF, part7 | 1 << 4},
        {static_cast<WPARAM>(Key(25, 121, 0)) << 8 | 0xFF, part7 | 1 << 4 | 1},
    };
    EXPECT_EQ(expected, posts);
    {
        PART_LUT* lut = m_Ql.m_Parts[7]->GetPartLut();
        CPartLutLock lock(lut);
        ASSERT_EQ(2, lut->SubPartCount);
        EXPECT_EQ(Key(0, 120, 0), lut->SubParts[0].ReservedKey);
        EXPECT_EQ(-1, lut->SubParts[1].ReservedKey);
        EXPECT_EQ(1, lut->ActiveSubPart);
    }
    // Both sub-tracks of track 3 and the track play on part 8 now; track 6 stays.
    for (int i : {0, 1}) {
        EXPECT_EQ(7, song.m_Substitutes[static_cast<size_t>(i)].m_PartIndex) << i;
        EXPECT_EQ(&m_Ql, song.m_Substitutes[static_cast<size_t>(i)].m_pInstrument) << i;
        EXPECT_EQ(i, song.m_Substitutes[static_cast<size_t>(i)].m_SubPart) << i;
    }
    EXPECT_EQ(7, song.m_Tracks[2].m_PartIndex);
    EXPECT_EQ(m_Ql.m_Parts[7], song.m_Tracks[2].GetPartObject());
    EXPECT_EQ(5, song.m_Substitutes[2].m_PartIndex);
    EXPECT_EQ(5, song.m_Tracks[5].m_PartIndex);
    // Part 8 receives on channel 8: the only question is whether it takes the track's channel.
    for (const std::string& box : m_App.BoxTexts())
        EXPECT_EQ(0u, box.rfind("Do you want to set the MIDI Rx channel", 0)) << box;
}

TEST_F(SoundAssignmentTest, TableCommandWaitsAreBoundedAndKeepServingBoxes)
{
    const DWORD previous = CInstrument::SetTableWaitBound(200);
    m_Threads.inBehaviour->answerTables = false;
    LogCapture log;
    // Another thread asks the user-interface thread for a box while it waits.
    std::atomic<bool> asking{false};
    std::atomic<bool> servedDuringWait{false};
    std::atomic<bool> waiting{false};
    std::thread asker([&] {
        asking = true;
        UIThreadCall([&] {
            servedDuringWait = waiting.load();
            return IDOK;
        });
    });
    while (!asking.load())
        std::this_thread::yield();
    // Sub-parts (command 22) and the reset of every table (16) go unanswered: each wait ends at
    // its bound with a log line.
    waiting = true;
    EXPECT_NE(0, m_Ql.InitPartSubParts(m_Ql.m_Parts[3], 2));
    waiting = false;
    asker.join();
    EXPECT_TRUE(servedDuringWait);
    EXPECT_EQ(1, log.CountContaining("table command 22 of part 4 not answered within 200 ms"));
    m_Ql.CleanLookUpTables(&m_App, false, false);
    EXPECT_EQ(1, log.CountContaining("did not reset the look-up tables within 200 ms"));
    m_Ql.ClearReceivedValues();
    EXPECT_EQ(1, log.CountContaining("did not clear the received values within 200 ms"));
    m_Ql.ClearDefinedFlags();
    EXPECT_EQ(1, log.CountContaining("did not clear the defined flags within 200 ms"));
    m_Threads.inBehaviour->answerTables = true;
    CInstrument::SetTableWaitBound(previous);
}

TEST_F(SoundAssignmentTest, AssigningASubstituteChecksItsPlaceAndAcceptingKeepsTheUsersChoice)
{
    ASSERT_EQ(0, m_Ql.InitPartSubParts(m_Ql.m_Parts[4], 2));
    CEditorSong song(&m_App);
    auto substitute = [](int instrument, int part, int subPart) {
        CSubstitute s;
        s.m_Track = 4;
        s.m_SubTrack = subPart;
        s.m_InstrumentId = static_cast<std::int16_t>(instrument);
        s.m_PartIndex = part;
        s.m_SubPart = subPart;
        s.m_OriginalChannel = 4;
        return s;
    };
    struct Case {
        CSubstitute s;
        int sound;
        int result;
    };
    const Case cases[] = {
        {substitute(-120, 4, 0), 1, 36},
        {substitute(INSTRUMENT_QL_6, 4, 0), 1, 36},
        {substitute(INSTRUMENT_QL_4M, 30, 0), 1, 34},
        {substitute(INSTRUMENT_QL_4M, 4, 2), 1, 38},
        {substitute(INSTRUMENT_QL_4M, 4, 0), 99, 213},
        {substitute(INSTRUMENT_QL_4M, 4, 1), 1, 0},
    };
    for (const Case& c : cases) {
        CSubstitute s = c.s;
        EXPECT_EQ(c.result, song.AssignSubstitute(nullptr, &s, &c.sound, true, false)) << c.result;
        if (c.result == 0) {
            EXPECT_EQ(Key(33, 0, 0), s.m_SelectedSound);
            CPartLutLock lock(m_Ql.m_Parts[4]->GetPartLut());
            EXPECT_EQ(Key(33, 0, 0), m_Ql.m_Parts[4]->GetPartLut()->SubParts[1].DefinedKey);
        }
    }

    // Accepting the suggestions: sub-part 0 takes its suggested sound; sub-part 1 keeps the sound
    // the user chose.
    {
        PART_LUT* lut = m_Ql.m_Parts[4]->GetPartLut();
        CPartLutLock lock(lut);
        lut->SubParts[0].ReservedKey = Key(10, 0, 0);
        lut->SubParts[1].ReservedKey = Key(10, 0, 0);
    }
    song.m_Substitutes = {substitute(INSTRUMENT_QL_4M, 4, 0), substitute(INSTRUMENT_QL_4M, 4, 1)};
    m_App.ClearRecords();
    song.ExecuteAssignments(nullptr, false);
    {
        PART_LUT* lut = m_Ql.m_Parts[4]->GetPartLut();
        CPartLutLock lock(lut);
        EXPECT_EQ(Key(10, 0, 0), lut->SubParts[0].DefinedKey);
        EXPECT_EQ(Key(33, 0, 0), lut->SubParts[1].DefinedKey);
    }
    EXPECT_EQ(Key(10, 0, 0), song.m_Substitutes[0].m_SelectedSound);
    const std::vector<std::string> lines = m_App.Progress();
    auto has = [&lines](const char* text) {
        return std::any_of(lines.begin(), lines.end(), [text](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("==> Sound Strings QL assigned"));
    EXPECT_TRUE(has("==> Sound already selected by user!"));
    EXPECT_TRUE(has("Track 5 (sub track A): Assignment done"));
    EXPECT_TRUE(has("Track 5 (sub track B): Assignment not done"));
}

// "Has a sound been chosen?" and "which sound?" asked of one sub-part in every state it can be in:
// the assignment icon, the processing data stored with the song, the freeze and "Accept all" each
// give the instrument's one answer: a sub-part counts as chosen exactly where that answer is its
// defined sound, a chosen sound is the one stored and frozen, and accepting a suggestion chooses the
// sound the sub-part plays already.
TEST_F(SoundAssignmentTest, EveryPlaceGivesTheSubPartsOneSound)
{
    constexpr int kOriginalProgram = 20;
    struct Case {
        const char* state;
        int defined;
        int suggested;
        bool chosen;
    };
    const int none = LUT_KEY_NONE;
    const Case cases[] = {
        {"nothing defined", none, none, false},
        {"a defined key without a program", Key(0xFF, 0, 0), none, false},
        {"chosen", Key(33, 0, 0), none, true},
        {"suggested only", none, Key(10, 0, 0), false},
        {"chosen and suggested", Key(33, 0, 0), Key(10, 0, 0), true},
        {"chosen for another instrument, suggested", Key(50, 7, 7), Key(10, 0, 0), false},
        {"chosen for another instrument only", Key(50, 7, 7), none, false},
        {"suggested for another instrument only", none, Key(50, 7, 7), false},
    };
    // Each state on a part and track of its own (4, 5, ...): nothing one leaves behind reaches the
    // next.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.state);
        const int part = 4 + static_cast<int>(i);
        const int trackIndex = part;
        ASSERT_EQ(0, m_Ql.InitPartSubParts(m_Ql.m_Parts[part], 1));
        CEditorSong song(&m_App);
        CEditorTrack& track = song.m_Tracks[trackIndex];
        AddEvents(track, {MakeEvent(0, 0xC0 | part, kOriginalProgram), MakeEvent(10, 0x90 | part, 60, 90),
                          MakeEvent(20, 0x80 | part, 60)});
        track.SetChannel(part);
        track.DetermineSubTracks(nullptr, nullptr);
        BindTrack(track, part);
        CSubstitute s;
        s.m_Track = trackIndex;
        s.m_SubTrack = 0;
        s.m_OriginalPatch = Patch(kOriginalProgram, 0xFF, 0xFF);
        s.m_OriginalInstrumentId = INSTRUMENT_QL_4M;
        s.m_OriginalChannel = part;
        s.m_InstrumentId = INSTRUMENT_QL_4M;
        s.m_PartIndex = part;
        s.m_SubPart = 0;
        s.m_HasNotes = 1;
        s.m_SelectedSound = c.defined;
        song.m_Substitutes = {s};
        {
            PART_LUT* lut = m_Ql.m_Parts[part]->GetPartLut();
            CPartLutLock lock(lut);
            SUBPART_LUT* sub = &lut->SubParts[0];
            SubPartLutClear(sub);
            sub->DefinedKey = c.defined;
            sub->ReservedKey = c.suggested;
            lut->ActiveSubPart = 0;
        }
        const SUBPART_SOUND answer = m_Ql.GetSubPartSound(part, 0);
        ASSERT_NE(answer.Origin, SUBPART_SOUND_NONE);
        EXPECT_EQ(c.chosen, answer.Origin == SUBPART_SOUND_DEFINED);
        EXPECT_EQ(c.chosen, m_Ql.IsSoundChosen(c.defined));

        // The assignment icon: a track with notes is assigned where its sub-part has a chosen sound.
        EXPECT_EQ(c.chosen, song.IsTrackAssignmentValid(trackIndex, nullptr));

        // The processing data: the chosen sound is stored as the selection, nothing else is.
        CEditorTrack data;
        EXPECT_EQ(0, song.SaveProcessingData(&data));
        bool found = false;
        for (POSITION pos = data.m_EventList.GetHeadPosition(); pos;) {
            const CEventMIDI& e = data.m_EventList.GetNext(pos);
            if (e.m_Status != 0xF0 || !e.m_DataExtended || e.m_SizeDataExtended < 2 || e.m_DataExtended[1] != 0xD7)
                continue;
            found = true;
            int key = none, state = -1, mute = 0, general = 0;
            CSubstitute parsed;
            ASSERT_EQ(0, parsed.ParseRecord(e.m_DataExtended, &key, &state, &mute, &general, &m_App));
            // No sound stored reads back with its three bytes unset.
            EXPECT_EQ(c.chosen ? answer.Key : 0xFFFFFF, key & 0xFFFFFF);
        }
        EXPECT_TRUE(found);

        // The freeze: the original program change becomes the chosen sound, else stays.
        ASSERT_EQ(0, song.FreezeSubstitute(&track, &song.m_Substitutes[0], &m_Ql));
        int program = -1;
        for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
            const CEventMIDI& e = track.m_EventList.GetNext(pos);
            if ((e.m_Status & 0xF0) == 0xC0)
                program = e.m_Data1;
        }
        EXPECT_EQ(c.chosen ? (answer.Key & 0xFF) : kOriginalProgram, program);

        // "Accept all": the sub-part keeps the sound it plays, chosen now where it was suggested.
        song.ExecuteAssignments(nullptr, false);
        const SUBPART_SOUND accepted = m_Ql.GetSubPartSound(part, 0);
        EXPECT_EQ(answer.Key, accepted.Key);
        const bool suggested = answer.Origin == SUBPART_SOUND_SUGGESTED;
        EXPECT_EQ(c.chosen || suggested, accepted.Origin == SUBPART_SOUND_DEFINED);
    }
}
