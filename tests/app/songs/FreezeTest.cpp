// Freezing: substituted program changes take their sound with its bank selects, controller values
// are adapted, repeated values removed; the style parts and elements a style freeze covers; a
// failed freeze put back.
#include "app/instruments/PartLut.h"
#include "app/songs/CEditorStyle.h"
#include "tests/app/instruments/sounds/SoundTestSupport.h"
#include "tests/app/songs/SongTestSupport.h"
#include "tests/stylelib/StyleFileBuilder.h"

namespace {

int Key(int program, int msb, int lsb)
{
    return program | msb << 8 | lsb << 16;
}

class FreezeTest : public SongTest {
protected:
    void SetUp() override
    {
        SongTest::SetUp();
        MakeArranger(m_Ql);
        MakeSoundList(m_Ql, {{10, 0, 0, "Piano"}, {33, 5, 2, "Bass"}, {0, 120, 0, "Kit"}, {16, 120, 0, "Rock Kit"}});
    }

    // A substitute of sub-track 1 of a track on the arranger's part, sub-part 0.
    CSubstitute Substitute(int track, int part, int originalProgram, int selected)
    {
        CSubstitute s;
        s.m_Track = track;
        s.m_SubTrack = 0;
        s.m_OriginalPatch.Program = static_cast<unsigned char>(originalProgram);
        s.m_OriginalPatch.BankMSB = 0xFF;
        s.m_OriginalPatch.BankLSB = 0xFF;
        PatchDetermineID(&s.m_OriginalPatch);
        s.m_OriginalInstrumentId = INSTRUMENT_QL_4M;
        s.m_InstrumentId = INSTRUMENT_QL_4M;
        s.m_PartIndex = part;
        s.m_SubPart = 0;
        s.m_SelectedSound = selected;
        return s;
    }

    static void Prepare(CEditorTrack& track, int channel, std::initializer_list<CEventMIDI> events)
    {
        AddEvents(track, events);
        track.SetChannel(channel);
        track.DetermineSubTracks(nullptr, nullptr);
    }

    // The track's events without sub-track numbers: "tick:status:data1:data2".
    static std::vector<std::string> Plain(const CTrackMIDI& track)
    {
        std::vector<std::string> out;
        for (std::string text : Describe(track))
            out.push_back(text.substr(0, text.rfind(':')));
        return out;
    }
};

} // namespace

TEST_F(FreezeTest, ASubstitutedProgramChangeGetsItsBanksAndAutomationStays)
{
    CEditorSong song(&m_App);
    // Expression automation of the sub-track, which the part leaves undefined (its adapted values
    // carry bit 7), a shared volume, a bank select after the last program change.
    Prepare(song.m_Tracks[0], 0,
            {MakeEvent(0, 0xC0, 10), MakeEvent(0, 0xB0, 7, 90), MakeEvent(10, 0x90, 60, 90),
             MakeEvent(20, 0xB0, 11, 40, 1), MakeEvent(30, 0xB0, 11, 60, 1), MakeEvent(40, 0xB0, 11, 60, 1),
             MakeEvent(50, 0x80, 60), MakeEvent(60, 0xB0, 0, 7)});
    // Track 2 keeps its sound: selected = original.
    Prepare(song.m_Tracks[1], 1, {MakeEvent(0, 0xC1, 10), MakeEvent(10, 0x91, 62, 90), MakeEvent(20, 0x81, 62)});
    song.m_Substitutes = {Substitute(0, 0, 10, Key(33, 5, 2)), Substitute(1, 1, 10, Key(10, 0xFF, 0xFF))};
    const std::vector<std::string> keptBefore = Plain(song.m_Tracks[1]);

    ASSERT_EQ(0, song.Freeze(nullptr, false, nullptr)) << ::testing::PrintToString(m_App.BoxTexts());
    EXPECT_EQ((std::vector<std::string>{"0:B0:0:5", "0:B0:32:2", "0:C0:33:0", "0:B0:7:90", "10:90:60:90",
                                        "20:B0:11:40", "30:B0:11:60", "50:80:60:0", "60:B0:0:7"}),
              Plain(song.m_Tracks[0]));
    EXPECT_EQ(keptBefore, Plain(song.m_Tracks[1]));
    for (const CEditorTrack* track : {&song.m_Tracks[0], &song.m_Tracks[1]})
        for (POSITION pos = track->m_EventList.GetHeadPosition(); pos;) {
            const CEventMIDI& e = track->m_EventList.GetNext(pos);
            EXPECT_LE(e.m_Data1, 127);
            EXPECT_LE(e.m_Data2, 127);
            EXPECT_EQ(0, e.m_UserData1);
        }
}

TEST_F(FreezeTest, DefinedPartValuesMoveTheControllersAndOldBankSelectsGo)
{
    CEditorSong song(&m_App);
    // Two bank selects of each kind before the program change: only the inserted ones stay. The
    // volume is defined as 100 for the part: the sub-track's first value becomes 100, the next
    // follows it; a volume shared by all sub-tracks (number 0) stays.
    Prepare(song.m_Tracks[0], 0,
            {MakeEvent(0, 0xB0, 0, 1), MakeEvent(0, 0xB0, 32, 1), MakeEvent(0, 0xC0, 10),
             MakeEvent(5, 0xB0, 7, 70, 1), MakeEvent(10, 0x90, 60, 90), MakeEvent(20, 0xB0, 7, 80, 1),
             MakeEvent(25, 0xB0, 7, 30), MakeEvent(30, 0x80, 60)});
    song.m_Substitutes = {Substitute(0, 0, 10, Key(33, 5, 2))};
    song.m_Substitutes[0].m_OriginalPatch.BankMSB = 1;
    song.m_Substitutes[0].m_OriginalPatch.BankLSB = 1;
    PatchDetermineID(&song.m_Substitutes[0].m_OriginalPatch);
    song.m_Substitutes[0].m_Values[7] = 100;
    ASSERT_EQ(0, song.Freeze(nullptr, false, nullptr));
    EXPECT_EQ((std::vector<std::string>{"0:B0:0:5", "0:B0:32:2", "0:C0:33:0", "5:B0:7:100", "10:90:60:90",
                                        "20:B0:7:110", "25:B0:7:30", "30:80:60:0"}),
              Plain(song.m_Tracks[0]));
}

TEST_F(FreezeTest, AStyleElementFreezesOnlyTheChosenParts)
{
    struct Case {
        int off;  // the style part left out (index of STYLE_TRACK_TABLE), -1 none
        bool drumsFrozen;
        bool bassFrozen;
    };
    const Case cases[] = {{-1, true, true}, {0, false, true}, {1, true, false}};
    for (const Case& c : cases) {
        CEditorSong element(&m_App);
        Prepare(element.m_Tracks[9], 9, {MakeEvent(0, 0xC9, 0), MakeEvent(10, 0x99, 36, 90), MakeEvent(20, 0x89, 36)});
        Prepare(element.m_Tracks[1], 1, {MakeEvent(0, 0xC1, 10), MakeEvent(10, 0x91, 40, 90), MakeEvent(20, 0x81, 40)});
        element.m_Substitutes = {Substitute(9, 9, 0, Key(16, 120, 0)), Substitute(1, 1, 10, Key(33, 5, 2))};
        STYLE_FREEZE_SCOPE scope;
        if (c.off >= 0)
            scope.Tracks[c.off] = 0;
        ASSERT_EQ(0, element.Freeze(nullptr, true, &scope));
        EXPECT_EQ(c.drumsFrozen, Plain(element.m_Tracks[9]).size() == 5) << c.off;
        EXPECT_EQ(c.bassFrozen, Plain(element.m_Tracks[1]).size() == 5) << c.off;
    }
}

TEST_F(FreezeTest, TheStyleScopeChoosesTheElements)
{
    using namespace stylefile;
    // The bass of MAIN 1 and MAIN 2 and of INTRO 1 repeats its volume; a freeze removes the repeat
    // in every element it covers.
    StyleFile file = TwoSections();
    for (int slot : {0, 1, 7}) {
        Pattern p;
        p.part = 1;
        p.slot = slot;
        p.blocks = {PatchChange(0, 33, 5, 2), Controller(0, 7, 90), Controller(0, 7, 90), Note(120, 40, 100, 60)};
        file.section0.patterns.push_back(p);
    }
    const std::string path = m_World.File("Scope.stl");
    ASSERT_TRUE(WriteBytes(path, file.Build()));
    m_App.m_InstrumentChoice = INSTRUMENT_QL_4M;
    m_App.m_OriginalChoice = INSTRUMENT_QL_4M;
    m_App.m_StyleModeAnswer = true;
    StartPlayer();
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLE_EDITOR);
    m_Player.SetMode(OPERATION_MODE_STYLE_EDITOR);
    ASSERT_EQ(0, m_Player.LoadStyle(path.c_str(), false, false)) << ::testing::PrintToString(m_App.BoxTexts());
    CEditorStyle* style = m_Player.GetStyle();
    ASSERT_NE(nullptr, style);
    auto volumes = [style](int d, int v) {
        int n = 0;
        const CEditorTrack& track = style->GetElement(d, v, 0)->m_Tracks[1];
        for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
            const CEventMIDI& e = track.m_EventList.GetNext(pos);
            n += (e.m_Status & 0xF0) == 0xB0 && e.m_Data1 == 7;
        }
        return n;
    };
    ASSERT_EQ(2, volumes(1, 0));
    ASSERT_EQ(2, volumes(1, 1));
    ASSERT_EQ(2, volumes(0, 2));  // slot 0 is INTRO 3
    // Variation 0 of every division, every chord type.
    STYLE_FREEZE_SCOPE scope;
    scope.Division = -1;
    scope.Variation = 0;
    scope.ChordType = -1;
    style->SetModifiedFlag();
    m_Player.FreezeStyleData(&scope);
    EXPECT_EQ(1, volumes(1, 0));
    EXPECT_EQ(2, volumes(1, 1));
    EXPECT_EQ(2, volumes(0, 2));
    EXPECT_FALSE(style->IsNotFrozen());
    // One element: MAIN 2 MAJOR.
    scope.Division = 1;
    scope.Variation = 1;
    scope.ChordType = 0;
    m_Player.FreezeStyleData(&scope);
    EXPECT_EQ(1, volumes(1, 1));
    EXPECT_EQ(2, volumes(0, 2));
    // The confirmation through the dialog: cancelled, nothing; answered, its scope.
    m_App.m_FreezeAnswer = false;
    m_Player.ConfirmStyleFreeze();
    EXPECT_EQ(2, volumes(0, 2));
    m_App.m_FreezeAnswer = true;
    m_App.m_FreezeScope = STYLE_FREEZE_SCOPE{};
    m_Player.ConfirmStyleFreeze();
    EXPECT_EQ(1, volumes(0, 2));
    ASSERT_FALSE(m_App.m_FreezeOpened.empty());
    EXPECT_EQ((std::vector<int>{0, 1, 1}), m_App.m_FreezeOpened.back());  // chord, variation, division
}

TEST_F(FreezeTest, AFailedFreezeIsPutBackWhenAsked)
{
    for (const int answer : {IDYES, IDNO}) {
        CEditorSong song(&m_App);
        Prepare(song.m_Tracks[0], 0, {MakeEvent(0, 0xC0, 10), MakeEvent(0, 0xB0, 7, 50), MakeEvent(0, 0xB0, 7, 50),
                                      MakeEvent(10, 0x90, 60, 90)});
        Prepare(song.m_Tracks[1], 1, {MakeEvent(0, 0xC1, 10), MakeEvent(10, 0x91, 60, 90)});
        // The second substitute names an instrument that is not there: the freeze fails.
        song.m_Substitutes = {Substitute(0, 0, 10, Key(33, 5, 2)), Substitute(1, 1, 10, Key(33, 5, 2))};
        song.m_Substitutes[1].m_InstrumentId = INSTRUMENT_QL_6;
        // A part setting made since loading.
        ASSERT_EQ(0, m_Ql.InitPartSubParts(m_Ql.m_Parts[0], 1));
        {
            PART_LUT* lut = m_Ql.m_Parts[0]->GetPartLut();
            CPartLutLock lock(lut);
            const BYTE value = 77;
            SubPartLutSetValue(&lut->SubParts[0], 91, nullptr, &value, nullptr);
        }
        const std::vector<std::string> before = Describe(song.m_Tracks[0]);
        m_App.m_BoxAnswers.push_back(answer);
        EXPECT_EQ(1, song.Freeze(nullptr, false, nullptr));
        EXPECT_EQ("Freezing was not successful. Do you want to restore the [former] data?", m_App.BoxTexts().back());
        PART_LUT* lut = m_Ql.m_Parts[0]->GetPartLut();
        CPartLutLock lock(lut);
        if (answer == IDYES) {
            EXPECT_EQ(before, Describe(song.m_Tracks[0]));
            ASSERT_EQ(2u, song.m_Substitutes.size());
            EXPECT_EQ(INSTRUMENT_QL_6, song.m_Substitutes[1].m_InstrumentId);
            ASSERT_EQ(1, lut->SubPartCount);
            EXPECT_EQ(77, lut->SubParts[0].DefinedValues[91]);
        } else {
            EXPECT_EQ(0, lut->SubPartCount);  // the tables start clean again
        }
    }
}
