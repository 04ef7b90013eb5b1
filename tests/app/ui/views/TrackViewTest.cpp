// The Track View for a song: its rows, the expanded rows across rebuilds, and its commands.
#include <memory>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>

#include "app/application/CommandRules.h"
#include "app/application/TrackDialogs.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/CEditorStyle.h"
#include "app/songs/CPlayThread.h"
#include "suite/CPatchMIDI.h"
#include "app/ui/views/CTrackView.h"
#include "app/ui/views/ViewIds.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/CCmdUI.h"
#include "tests/app/ui/views/ViewTestSupport.h"
#include "tests/support/Screenshot.h"

namespace {

CEventMIDI Event(int ticks, int status, int data1, int data2, int subTrack)
{
    CEventMIDI e;
    e.m_Ticks = ticks;
    e.m_Status = static_cast<unsigned char>(status);
    e.m_Data1 = static_cast<unsigned char>(data1);
    e.m_Data2 = static_cast<unsigned char>(data2);
    e.m_SubChannel = static_cast<unsigned char>(subTrack);
    return e;
}

CSubstitute Substitute(int track, int subTrack)
{
    CSubstitute s;
    s.m_Track = track;
    s.m_SubTrack = subTrack;
    s.m_EventCount = 2;
    s.m_HasNotes = 1;
    s.m_OriginalTrackName = "Piano";
    s.m_OriginalChannel = track;
    return s;
}

// The state of a command's menu item or button.
struct UiState {
    bool enabled = false;
    bool checked = false;
};

class ProbeCmdUI : public CCmdUI {
public:
    explicit ProbeCmdUI(UINT id) : CCmdUI(id, static_cast<QAction*>(nullptr)) {}
    void Enable(BOOL on) override { state.enabled = on != 0; }
    void SetCheck(int check) override { state.checked = check != 0; }
    void SetText(const char*) override {}
    UiState state;
};

class TrackViewTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        PrepareArranger(m_Ql, INSTRUMENT_QL_4M);
        SetMode(OPERATION_MODE_SONG_EDITOR);
        m_App.m_Player = &m_Player;
        m_Player.m_pSong.store(&m_Song);
        m_Song.Init(&m_App);
        m_Song.SetFileNames("/songs/Demo.mid");
        m_Song.m_Para.m_Resolution = 480;
        m_View.SetApplication(&m_App);
    }
    void TearDown() override
    {
        m_Player.m_pSong.store(nullptr);
        ViewTest::TearDown();
    }
    // Track t with n sub-tracks of notes (sub-track k's note at tick 1000 * (k + 1)), bound to part
    // `part` of the arranger, one substitute per sub-track on sub-parts 0 to n - 1.
    void AddTrack(int t, int n, int part)
    {
        CEditorTrack& track = m_Song.m_Tracks[t];
        for (int k = 0; k < n; ++k) {
            CPatchMIDI patch;
            patch.SetSubIndex(static_cast<unsigned char>(k + 1));
            track.AddPatch(&patch);
            track.m_EventList.AddTail(Event(1000 * (k + 1), 0x90 | t, 60 + k, 100, k + 1));
            track.m_EventList.AddTail(Event(1000 * (k + 1) + 100, 0x80 | t, 60 + k, 0, k + 1));
        }
        track.m_InstrumentId = INSTRUMENT_QL_4M;
        track.m_PartIndex = part;
        track.m_pInstrument = &m_Ql;
        if (n > 0)
            MakeSubParts(m_Ql, part, n);
        for (int k = 0; k < n; ++k) {
            CSubstitute s = Substitute(t, k);
            s.m_pInstrument = &m_Ql;
            s.m_InstrumentId = INSTRUMENT_QL_4M;
            s.m_PartIndex = part;
            s.m_SubPart = k;
            m_Song.m_Substitutes.push_back(s);
        }
    }
    VIEW_NODES Build()
    {
        VIEW_NODES nodes;
        m_View.BuildTrackNodes(&nodes);
        return nodes;
    }
    UiState State(UINT id)
    {
        ProbeCmdUI ui(id);
        m_View.OnUpdateCmdUI(&ui);
        return ui.state;
    }
    void Select(std::uint64_t word)
    {
        QTreeWidgetItem* item = m_View.GetTree()->FindItem(word);
        ASSERT_NE(nullptr, item);
        m_View.GetTree()->SelectItem(item);
    }

    CInstrumentQL m_Ql;
    CEditorPlayer m_Player;
    CEditorSong m_Song;
    CTrackView m_View;
};

}  // namespace

TEST_F(TrackViewTest, SongRowsTracksSubTracksAndControlTrack)
{
    AddTrack(0, 2, 3);
    // Track 2: an instrument, no events: listed without sub-tracks. Track 3: nothing: not listed.
    m_Song.m_Tracks[1].m_InstrumentId = INSTRUMENT_QL_4M;
    m_Song.m_Tracks[1].m_PartIndex = 5;
    m_Song.m_Tracks[0].m_Name = "Grand";
    m_Song.m_Tracks[0].SetChannel(0);
    // Sub-part A has a chosen sound (program 0 of bank 0/0, a sound like any other), B only a
    // suggestion.
    {
        PART_LUT* lut = Lut(m_Ql, 3);
        CPartLutLock lock(lut);
        lut->SubParts[0].DefinedKey = 0;
        lut->SubParts[0].ReservedKey = -1;
        lut->SubParts[1].SentKey = -1;
        lut->SubParts[1].ReservedKey = m_Ql.GetSound(1)->Patch.ID;  // a sound of the arranger
    }
    m_View.UpdateSong(&m_Song, nullptr, nullptr, 5);
    VIEW_NODES nodes = Build();
    ASSERT_EQ(1u, nodes.size());
    const VIEW_NODE& root = nodes.front();
    EXPECT_EQ(MakeTrackIndexWord(TRACK_ROW_ROOT, TRACK_NONE, 0), root.Word);
    EXPECT_TRUE(root.Bold);
    // One enabled instrument: "Assigned: ..." under the root, then tracks 1 and 2, the control track.
    const std::vector<std::string> rows = Texts(root.Children);
    ASSERT_EQ(4u, rows.size());
    EXPECT_EQ("Assigned: Zorvan QL-4m", rows[0]);
    EXPECT_EQ("Track 1: Grand (MIDI Ch 1)", rows[1]);
    EXPECT_EQ(0u, rows[2].rfind("Track 2 ", 0));
    EXPECT_EQ("Control Track", rows[3]);
    const VIEW_NODE& track1 = *std::next(root.Children.begin());
    EXPECT_EQ(MakeTrackPartWord(TRACK_ROW_SONG_TRACK, 0, INSTRUMENT_QL_4M, 3), track1.Word);
    EXPECT_EQ(11, track1.Image);
    const VIEW_NODE& track2 = *std::next(root.Children.begin(), 2);
    EXPECT_TRUE(track2.Children.empty());

    // Track 1: its own assignment line, then the sub-tracks A and B.
    const std::vector<std::string> children = Texts(track1.Children);
    ASSERT_EQ(3u, children.size());
    EXPECT_EQ("Assigned: Zorvan QL-4m, Part 4", children[0]);
    const VIEW_NODE& a = *std::next(track1.Children.begin());
    const VIEW_NODE& b = *std::next(track1.Children.begin(), 2);
    EXPECT_EQ(0, a.Text.Find("1-A: "));
    EXPECT_EQ(18, a.Image);
    EXPECT_EQ(MakeTrackIndexWord(TRACK_ROW_SUB_TRACK, 0, 1), a.Word);
    EXPECT_EQ("1-B: *** No Patch selected yet *** ", std::string(b.Text.GetString()));
    EXPECT_EQ(19, b.Image);
    // B's children: the suggestion, then its file data.
    ASSERT_GE(b.Children.size(), 2u);
    EXPECT_EQ(0, b.Children.front().Text.Find("Suggested Patch: "));
    const MIDI_PATCH_TYPE& suggested = m_Ql.GetSound(1)->Patch;
    CString patchText;
    patchText.Format("PC = %03d, CC00 = %03d, CC32 = %03d", suggested.Program, suggested.BankMSB, suggested.BankLSB);
    EXPECT_NE(-1, b.Children.front().Text.Find(patchText)) << b.Children.front().Text.GetString();
    EXPECT_EQ("Original (as defined in File): Piano", std::string(b.Children.back().Text.GetString()));
    EXPECT_EQ("MIDI Ch 1   (2 Events)", std::string(b.Children.back().Children.back().Text.GetString()));
}

TEST_F(TrackViewTest, SubTracksWithoutInstrumentShowTheirFileSound)
{
    CEditorTrack& track = m_Song.m_Tracks[4];
    track.m_EventList.AddTail(Event(0, 0x94, 60, 100, 1));
    CSubstitute required = Substitute(4, 0);
    required.m_HasNotes = 0;
    CSubstitute missing = Substitute(4, 1);
    CSubstitute named = Substitute(4, 2);
    named.m_OriginalSoundName = "Strings";
    m_Song.m_Substitutes = {required, missing, named};
    m_View.UpdateSong(&m_Song, nullptr, nullptr, 5);
    VIEW_NODES nodes = Build();
    const VIEW_NODE* row = FindNodePrefix(nodes, "Track 5");
    ASSERT_NE(nullptr, row);
    const std::vector<std::string> texts = Texts(row->Children);
    ASSERT_EQ(3u, texts.size());
    EXPECT_EQ("5-: No patch required", texts[0]);
    EXPECT_EQ("5-: ** Patch not found/defined **", texts[1]);
    EXPECT_EQ("5-: Strings ()", texts[2]);
    EXPECT_EQ(18, row->Children.front().Image);
    EXPECT_EQ(8, std::next(row->Children.begin())->Image);
}

TEST_F(TrackViewTest, ExpandedRowsSurviveRebuildsAndANewSongExpandsOnce)
{
    AddTrack(0, 2, 3);
    AddTrack(2, 1, 5);
    m_View.UpdateSong(&m_Song, nullptr, nullptr, 5);
    CViewTree* tree = m_View.GetTree();
    const std::uint64_t track1 = MakeTrackPartWord(TRACK_ROW_SONG_TRACK, 0, INSTRUMENT_QL_4M, 3);
    const std::uint64_t subA = MakeTrackIndexWord(TRACK_ROW_SUB_TRACK, 0, 1);
    ASSERT_NE(nullptr, tree->FindItem(track1));
    EXPECT_TRUE(tree->FindItem(track1)->isExpanded());
    EXPECT_FALSE(tree->FindItem(subA)->isExpanded());
    // What the build opened for the new song (root, tracks 1 and 3) counts as expanded.
    const std::uint64_t track3 = MakeTrackPartWord(TRACK_ROW_SONG_TRACK, 2, INSTRUMENT_QL_4M, 5);
    const std::vector<std::uint64_t> opened = {MakeTrackIndexWord(TRACK_ROW_ROOT, TRACK_NONE, 0), track1, track3};
    EXPECT_EQ(opened, m_View.GetExpanded());

    tree->FindItem(subA)->setExpanded(true);
    tree->FindItem(track1)->setExpanded(false);
    tree->FindItem(track1)->setExpanded(true);
    EXPECT_EQ(4u, m_View.GetExpanded().size());

    m_View.UpdateSong(nullptr, nullptr, nullptr, VIEW_UPDATE_REDRAW);
    EXPECT_TRUE(tree->FindItem(subA)->isExpanded());
    // A command's rebuild keeps them too.
    Select(track1);
    m_View.OnCmdMsg(ID_MUTE_TRACK);
    EXPECT_TRUE(tree->FindItem(subA)->isExpanded());
    // Track 3, opened for the song and never closed, stays open; a row the user closes stays closed.
    EXPECT_TRUE(tree->FindItem(track3)->isExpanded());
    tree->FindItem(track3)->setExpanded(false);
    m_View.UpdateSong(nullptr, nullptr, nullptr, VIEW_UPDATE_REDRAW);
    EXPECT_FALSE(tree->FindItem(track3)->isExpanded());

    // Another song: the list goes, the tracks open once.
    m_View.UpdateSong(&m_Song, nullptr, nullptr, 5);
    EXPECT_EQ(opened, m_View.GetExpanded());
    EXPECT_FALSE(tree->FindItem(subA)->isExpanded());
    EXPECT_TRUE(tree->FindItem(track3)->isExpanded());
    // Type 19 and Reset forget without a rebuild.
    m_View.UpdateSong(nullptr, nullptr, nullptr, VIEW_UPDATE_CLOSED);
    EXPECT_EQ(nullptr, m_View.GetElementSong());
    EXPECT_EQ(1, tree->topLevelItemCount());
    m_View.FillTrackView();
    EXPECT_EQ(0, tree->topLevelItemCount());
}

TEST_F(TrackViewTest, EnableAndCheckRulesFollowTheSelection)
{
    AddTrack(0, 2, 3);
    m_View.UpdateSong(&m_Song, nullptr, nullptr, 5);
    struct Case {
        const char* row;
        std::uint64_t word;
        UINT command;
        bool enabled;
    };
    const std::uint64_t track = MakeTrackPartWord(TRACK_ROW_SONG_TRACK, 0, INSTRUMENT_QL_4M, 3);
    const std::uint64_t sub = MakeTrackIndexWord(TRACK_ROW_SUB_TRACK, 0, 1);
    const std::uint64_t root = MakeTrackIndexWord(TRACK_ROW_ROOT, TRACK_NONE, 0);
    const std::uint64_t control = MakeTrackPartWord(TRACK_ROW_CONTROL, TRACK_NONE, 0, 0);
    const Case cases[] = {
        {"track", track, ID_MUTE_TRACK, true},           {"track", track, ID_DELETE_TRACK, true},
        {"track", track, ID_ASSIGN_SUGGESTED, false},    {"track", track, ID_DELETE_SUB_TRACK_EVENTS, false},
        {"track", track, ID_EDIT_NAME, false},  // no name dialog yet
        {"track", track, ID_DRUMS_TRACK, false},         {"track", track, ID_TRACK_STRUCTURE, false},
        {"track", track, ID_SHOW_NUMBER_EVENTS, true},   {"track", track, ID_GROUP_BY_INSTRUMENTS, true},
        {"sub", sub, ID_MUTE_TRACK, false},              {"sub", sub, ID_ASSIGN_SUGGESTED, true},
        {"sub", sub, ID_DELETE_SUB_TRACK_EVENTS, true},  {"sub", sub, ID_EXTRACT_SUB_TRACK, false},
        {"sub", sub, ID_SELECT_SUGGESTED, false},        {"root", root, ID_ADD_TRACK, false},
        {"root", root, ID_SAME_INSTRUMENT, true},        {"control", control, ID_MUTE_TRACK, true},
        {"control", control, ID_DELETE_TRACK, true},     {"control", control, ID_ASSIGN_SUGGESTED, false},
        {"track", track, ID_DIVISION_MAIN_1, false},                  {"track", track, ID_CHORD_MAJOR, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << " " << c.command);
        Select(c.word);
        EXPECT_EQ(c.enabled, State(c.command).enabled);
    }
    // With the dialogs there, their commands follow the row.
    m_App.m_Dialogs = {ViewDialog::TrackEditor, ViewDialog::EditName, ViewDialog::TrackAdd};
    Select(sub);
    EXPECT_TRUE(State(ID_EXTRACT_SUB_TRACK).enabled);
    EXPECT_TRUE(State(ID_SELECT_SOUND).enabled);
    EXPECT_FALSE(State(ID_EDIT_NAME).enabled);
    Select(root);
    EXPECT_TRUE(State(ID_ADD_TRACK).enabled);
    EXPECT_TRUE(State(ID_EDIT_NAME).enabled);

    // Show and hide items: checked by the setting, exactly one of each pair.
    m_App.m_Settings.m_TrackViewShowInstruments = 1;
    EXPECT_TRUE(State(ID_SHOW_ASSIGNMENT).checked);
    EXPECT_FALSE(State(ID_HIDE_ASSIGNMENT).checked);
    m_View.OnCmdMsg(ID_HIDE_ASSIGNMENT);
    EXPECT_EQ(0, m_App.m_Settings.m_TrackViewShowInstruments);
    EXPECT_TRUE(State(ID_HIDE_ASSIGNMENT).checked);
    EXPECT_FALSE(State(ID_SHOW_ASSIGNMENT).checked);
    // Grouping: checked by the grouping, the tree changes at the next rebuild.
    EXPECT_TRUE(State(ID_GROUP_BY_TRACKS).checked);
    m_View.OnCmdMsg(ID_GROUP_BY_INSTRUMENTS);
    EXPECT_TRUE(State(ID_GROUP_BY_INSTRUMENTS).checked);
    EXPECT_EQ(1, m_View.GetGrouping());
    VIEW_NODES nodes = Build();
    const VIEW_NODE* instrument = FindNode(nodes, "Zorvan QL-4m");
    ASSERT_NE(nullptr, instrument);
    ASSERT_EQ(16u, instrument->Children.size());
    // Part 4 lists the two sub-tracks assigned to it.
    EXPECT_EQ(2u, std::next(instrument->Children.begin(), 3)->Children.size());
}

TEST_F(TrackViewTest, ChannelCommandsSetTheirChannelAndMuteToggles)
{
    AddTrack(0, 1, 3);
    m_View.UpdateSong(&m_Song, nullptr, nullptr, 5);
    const std::uint64_t track = MakeTrackPartWord(TRACK_ROW_SONG_TRACK, 0, INSTRUMENT_QL_4M, 3);
    for (int c = 0; c < 16; ++c) {
        const UINT id = c == 0 ? ID_CHANNEL_1 : ID_CHANNEL_2 + static_cast<UINT>(c - 1);
        Select(track);
        m_App.m_BoxAnswers.push_back(IDNO);
        m_View.OnCmdMsg(id);
        EXPECT_EQ(c, m_Song.m_Tracks[0].GetChannel()) << id;
        Select(track);
        EXPECT_TRUE(State(id).checked);
    }
    // "Channel  7" is index 6; the question names the part and the channels.
    Select(track);
    m_App.m_BoxAnswers.push_back(IDNO);
    m_View.OnCmdMsg(33560);
    EXPECT_EQ(6, m_Song.m_Tracks[0].GetChannel());
    const auto boxes = m_App.Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(0u, boxes.back().text.find("Track 1 is assigned to part 4 of Zorvan QL-4m.\n\nDo you want to change the "
                                         "MIDI channel of part 4?\n(New channel 7 instead of current channel"));

    Select(track);
    EXPECT_FALSE(State(ID_MUTE_TRACK).checked);
    const int modified = m_App.m_Modified;
    m_View.OnCmdMsg(ID_MUTE_TRACK);
    EXPECT_TRUE(m_Song.m_Tracks[0].IsMuted());
    EXPECT_EQ(modified + 1, m_App.m_Modified);
    EXPECT_EQ(13, [&] {
        VIEW_NODES nodes = Build();
        return std::next(nodes.front().Children.begin())->Image;
    }());
    Select(track);
    EXPECT_TRUE(State(ID_MUTE_TRACK).checked);
    m_View.OnCmdMsg(ID_MUTE_TRACK);
    EXPECT_FALSE(m_Song.m_Tracks[0].IsMuted());
}

TEST_F(TrackViewTest, SoloStartsAtTheQuarterBeforeTheFirstNote)
{
    EXPECT_EQ(960, SoloStartTick(1000, 480));
    EXPECT_EQ(960, SoloStartTick(960, 480));
    EXPECT_EQ(0, SoloStartTick(479, 480));
    EXPECT_EQ(0, SoloStartTick(0, 480));

    AddTrack(0, 3, 3);
    m_View.UpdateSong(&m_Song, nullptr, nullptr, 5);
    SongPosition.store(0);
    // Sub-track C's first note lies at 3000: the quarter on or before it is 2880.
    Select(MakeTrackIndexWord(TRACK_ROW_SUB_TRACK, 0, 3));
    m_View.OnCmdMsg(ID_PLAY_SUB_TRACK);
    EXPECT_EQ(2880, SongPosition.load());
    // The whole track starts at its first note, 1000: 960.
    Select(MakeTrackPartWord(TRACK_ROW_SONG_TRACK, 0, INSTRUMENT_QL_4M, 3));
    m_View.OnCmdMsg(ID_PLAY_TRACK);
    EXPECT_EQ(960, SongPosition.load());
    SongPosition.store(0);
}

TEST_F(TrackViewTest, StyleModuleCommandsMapToDivisionAndVariation)
{
    struct Case {
        UINT id;
        int division, variation;
    };
    const Case cases[] = {{ID_DIVISION_INTRO_1, 0, 0},     {ID_DIVISION_INTRO_4, 0, 3},     {ID_DIVISION_MAIN_1, 1, 0},
                          {ID_DIVISION_MAIN_4, 1, 3},      {ID_DIVISION_ENDING_1, 2, 0},    {ID_DIVISION_ENDING_2, 2, 1},
                          {ID_DIVISION_ENDING_3, 2, 2},    {ID_DIVISION_ENDING_4, 2, 3},    {ID_DIVISION_FILL_UP_1, 3, 0},
                          {ID_DIVISION_FILL_UP_3, 3, 2},   {ID_DIVISION_FILL_DOWN_1, 4, 0}, {ID_DIVISION_FILL_DOWN_2, 4, 1},
                          {ID_DIVISION_FILL_DOWN_3, 4, 2}};
    for (const Case& c : cases) {
        int division = -1;
        int variation = -1;
        ASSERT_TRUE(DivisionOfCommand(c.id, &division, &variation)) << c.id;
        EXPECT_EQ(c.division, division) << c.id;
        EXPECT_EQ(c.variation, variation) << c.id;
    }
    int d = 0;
    int v = 0;
    EXPECT_FALSE(DivisionOfCommand(33742, &d, &v));
    EXPECT_FALSE(DivisionOfCommand(33744, &d, &v));
    EXPECT_EQ("PC = 005", std::string(FormatPatchText(5 | 0xFF << 8 | 0xFF << 16).GetString()));
    EXPECT_EQ("PC = 005, CC00 = 121, CC32 = 002", std::string(FormatPatchText(5 | 121 << 8 | 2 << 16).GetString()));
    EXPECT_EQ("PC = 005, CC32 = 002", std::string(FormatPatchText(5 | 0xFF << 8 | 2 << 16).GetString()));
    EXPECT_EQ("Invalid Sound", std::string(FormatPatchText(0xFF).GetString()));
}

TEST_F(TrackViewTest, ExtractingBLowersCAndGivesTheTargetBsTable)
{
    AddTrack(0, 3, 3);
    // Distinct tables for A, B, C.
    {
        PART_LUT* lut = Lut(m_Ql, 3);
        CPartLutLock lock(lut);
        for (int s = 0; s < 3; ++s) {
            lut->SubParts[s].SentKey = 0x10 + s;
            lut->SubParts[s].DefinedFlags[7] = 1;
            lut->SubParts[s].DefinedValues[7] = static_cast<BYTE>(100 + s);
        }
    }
    m_View.UpdateSong(&m_Song, nullptr, nullptr, 5);
    m_App.m_Dialogs.insert(ViewDialog::TrackEditor);
    TRACK_EDITOR_RESULT result;
    result.InstrumentId = INSTRUMENT_QL_4M;
    result.PartIndex = 10;
    result.DestinationTrack = 5;
    m_App.m_EditorAnswers.push_back({IDOK, result});
    Select(MakeTrackIndexWord(TRACK_ROW_SUB_TRACK, 0, 2));
    ASSERT_EQ(1, m_View.GetSelection().SubstituteIndex);
    m_View.OnCmdMsg(ID_EXTRACT_SUB_TRACK);
    for (const auto& box : m_App.Boxes())
        ADD_FAILURE() << box.text;

    ASSERT_EQ(1u, m_App.m_EditorCalls.size());
    EXPECT_EQ(1, m_App.m_EditorCalls[0].mode);
    // B's events moved to track 6; the source keeps A and C.
    EXPECT_TRUE(m_Song.m_Tracks[5].HasEvents());
    EXPECT_EQ(1000 * 2, m_Song.m_Tracks[5].GetFirstNoteOnTick(0));
    EXPECT_EQ(-1, m_Song.m_Tracks[0].GetFirstNoteOnTick(2));
    // The source part lost sub-part B; C moved down and its substitute with it.
    {
        PART_LUT* lut = Lut(m_Ql, 3);
        CPartLutLock lock(lut);
        ASSERT_EQ(2, lut->SubPartCount);
        EXPECT_EQ(0x10, lut->SubParts[0].SentKey);
        EXPECT_EQ(0x12, lut->SubParts[1].SentKey);
    }
    EXPECT_EQ(0, m_Song.m_Substitutes[0].m_SubPart);
    EXPECT_EQ(1, m_Song.m_Substitutes[2].m_SubPart);
    // The target part has one sub-part: B's table.
    {
        PART_LUT* lut = Lut(m_Ql, 10);
        CPartLutLock lock(lut);
        ASSERT_EQ(1, lut->SubPartCount);
        EXPECT_EQ(0x11, lut->SubParts[0].SentKey);
        EXPECT_EQ(101, lut->SubParts[0].DefinedValues[7]);
    }
    const CSubstitute& b = m_Song.m_Substitutes[1];
    EXPECT_EQ(5, b.m_Track);
    EXPECT_EQ(0, b.m_SubTrack);
    EXPECT_EQ(10, b.m_PartIndex);
    EXPECT_EQ(0, b.m_SubPart);
    EXPECT_EQ(INSTRUMENT_QL_4M, m_Song.m_Tracks[5].m_InstrumentId);
    EXPECT_EQ(10, m_Song.m_Tracks[5].m_PartIndex);
    EXPECT_EQ(1, m_App.m_PartPanes);
}

// "Assign Instrument ..." on a song track: the editor is asked for the track's instrument (its
// part, no sub-track); the choice of the track's own instrument and part moves nothing; a move that
// fails is called a memory problem only when it is one; only a move made modifies the song.
TEST_F(TrackViewTest, AssignInstrumentMovesTheTrackAndReportsOnlyMemoryProblemsAsSuch)
{
    AddTrack(0, 1, 9);
    m_View.UpdateSong(&m_Song, nullptr, nullptr, 5);
    m_App.m_Dialogs.insert(ViewDialog::TrackEditor);
    const std::uint64_t row = MakeTrackPartWord(TRACK_ROW_SONG_TRACK, 0, INSTRUMENT_QL_4M, 9);
    struct Case {
        const char* name;
        int part;  // chosen in the editor
        int result;  // of the assignment
        bool assigned;
        bool box;
        bool modified;
    };
    const Case cases[] = {
        {"its own part", 9, 0, false, false, false},
        {"no memory", 10, PART_MOVE_NO_MEMORY, true, true, false},
        {"another failure", 10, 39, true, false, false},
        {"made", 10, 0, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_App.m_EditorCalls.clear();
        m_App.m_Assignments.clear();
        m_App.ClearRecords();
        TRACK_EDITOR_RESULT result;
        result.InstrumentId = INSTRUMENT_QL_4M;
        result.PartIndex = c.part;
        m_App.m_EditorAnswers.push_back({IDOK, result});
        m_App.m_AssignResult = c.result;
        const int modified = m_App.m_Modified;
        Select(row);
        m_View.OnCmdMsg(ID_ASSIGN_INSTRUMENT);
        ASSERT_EQ(1u, m_App.m_EditorCalls.size());
        EXPECT_EQ(TRACK_EDITOR_MODE_INSTRUMENT, m_App.m_EditorCalls[0].mode);
        EXPECT_EQ(0, m_App.m_EditorCalls[0].track);
        EXPECT_EQ(-1, m_App.m_EditorCalls[0].subTrack);
        ASSERT_EQ(c.assigned ? 1u : 0u, m_App.m_Assignments.size());
        if (c.assigned) {
            EXPECT_EQ(9, m_App.m_Assignments[0].oldRecord.m_PartIndex);
            EXPECT_EQ(10, m_App.m_Assignments[0].newRecord.m_PartIndex);
            EXPECT_EQ(-1, m_App.m_Assignments[0].soundIndex);
        }
        bool memory = false;
        for (const auto& box : m_App.Boxes())
            memory = memory || box.text == "Data for subtrack assignment lost due to memory problems!";
        EXPECT_EQ(c.box, memory);
        EXPECT_EQ(c.modified, m_App.m_Modified != modified);
    }
}

TEST_F(TrackViewTest, ExtractionNeedsAnEmptyTrack)
{
    AddTrack(0, 2, 3);
    for (int t = 1; t < SONG_TRACKS; ++t)
        m_Song.m_Tracks[t].m_EventList.AddTail(Event(0, 0xB0, 7, 100, 0));
    m_View.UpdateSong(&m_Song, nullptr, nullptr, 5);
    m_App.m_Dialogs.insert(ViewDialog::TrackEditor);
    Select(MakeTrackIndexWord(TRACK_ROW_SUB_TRACK, 0, 1));
    m_View.OnCmdMsg(ID_EXTRACT_SUB_TRACK);
    ASSERT_EQ(1u, m_App.Boxes().size());
    EXPECT_EQ("No empty track found to move the extracted subtrack data!", m_App.Boxes()[0].text);
    EXPECT_TRUE(m_App.m_EditorCalls.empty());
}

TEST_F(TrackViewTest, GmTracksNameTheirInstrumentAndTheTableKeepsTheSoundsInstrument)
{
    CInstrument* gm = CInstrument::CreateGM();
    ASSERT_NE(nullptr, gm);
    m_App.m_Instruments[-1] = gm;
    CEditorTrack& track = m_Song.m_Tracks[7];
    track.m_EventList.AddTail(Event(0, 0x97, 60, 100, 1));
    track.m_InstrumentId = -1;
    track.m_PartIndex = 2;
    m_View.UpdateSong(&m_Song, nullptr, nullptr, 5);
    const std::uint64_t word = MakeTrackPartWord(TRACK_ROW_SONG_TRACK, 7, -1, 2);
    ASSERT_NE(nullptr, m_View.GetTree()->FindItem(word));
    Select(word);
    EXPECT_EQ(-1, m_View.GetSelection().InstrumentId);
    EXPECT_EQ(gm, m_View.GetSelection().Instrument);

    // A sound chosen for a substitute of the file's GM sound is stored as a sound of the
    // instrument it belongs to (the arranger), not of the instrument the sub-track had before.
    CSubstitute s = Substitute(7, 0);
    s.m_InstrumentId = -1;
    s.m_pInstrument = gm;
    s.m_PartIndex = 2;
    s.m_OriginalInstrumentId = -1;
    s.m_OriginalPatch.Program = 5;
    s.m_OriginalPatch.BankMSB = 0;
    s.m_OriginalPatch.BankLSB = 0;
    m_Song.m_Substitutes.push_back(s);
    m_View.UpdateSong(&m_Song, nullptr, nullptr, 5);
    m_App.m_Dialogs.insert(ViewDialog::TrackEditor);
    TRACK_EDITOR_RESULT result;
    result.InstrumentId = INSTRUMENT_QL_4M;
    result.PartIndex = 3;
    result.SoundIndex = 1;
    result.AddToTable = 1;
    m_App.m_EditorAnswers.push_back({IDOK, result});
    Select(MakeTrackIndexWord(TRACK_ROW_SUB_TRACK, 7, 1));
    m_View.OnCmdMsg(ID_SELECT_SOUND);
    ASSERT_EQ(1, m_App.m_Table.Count);
    EXPECT_EQ(-1, m_App.m_Table.Entries[0].SourceInstrument);
    EXPECT_EQ(INSTRUMENT_QL_4M, m_App.m_Table.Entries[0].TargetInstrument);
    EXPECT_EQ(m_Ql.GetSound(1)->Index, m_App.m_Table.Entries[0].TargetSound);
    m_App.m_Instruments.erase(-1);
    CInstrument::DestroyGM(gm);
}

TEST_F(TrackViewTest, SteppingRunsWhileTheButtonHoldsTheMouse)
{
    AddTrack(0, 1, 3);
    ASSERT_TRUE(m_Player.StartPlayThread(&m_App));
    m_Player.m_pSong.store(nullptr);  // the test's own song: not the transport's to free
    m_Player.SetMode(OPERATION_MODE_SONG_EDITOR);
    m_Player.m_pSong.store(&m_Song);
    m_View.UpdateSong(&m_Song, nullptr, nullptr, 5);
    CTrackToolBar* toolbar = m_View.GetToolBar();
    // The stepping buttons are commands of the pane, not on its default toolbar.
    ASSERT_EQ(nullptr, toolbar->FindButton(ID_FAST_FORWARD));
    toolbar->AddButton(ID_FAST_FORWARD, "Fast Forward");
    toolbar->WatchStepButtons();
    m_View.resize(400, 300);
    m_View.show();
    QWidget* button = toolbar->widgetForAction(toolbar->FindButton(ID_FAST_FORWARD));
    ASSERT_NE(nullptr, button);
    const QPointF inside(3, 3);
    QMouseEvent press(QEvent::MouseButtonPress, inside, button->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    EXPECT_TRUE(toolbar->IsStepping());
    EXPECT_EQ(0xF00020, m_Player.m_RepeatCommand);
    // The mouse leaves the button: stepping ends though the button is still held.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_FALSE(toolbar->IsStepping());
    EXPECT_EQ(0, m_Player.m_RepeatCommand);

    QApplication::sendEvent(button, &press);
    EXPECT_EQ(0xF00020, m_Player.m_RepeatCommand);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, button->mapToGlobal(inside), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(button, &release);
    EXPECT_EQ(0, m_Player.m_RepeatCommand);

    // While the editors play nothing steps.
    m_App.m_EditorPlayback = true;
    QApplication::sendEvent(button, &press);
    EXPECT_FALSE(toolbar->IsStepping());
    EXPECT_EQ(0, m_Player.m_RepeatCommand);
    QApplication::sendEvent(button, &release);
    m_Player.m_pSong.store(nullptr);
    m_Player.EndPlayThread();
}

TEST_F(TrackViewTest, AStyleShowsItsEightPartsStyleModulesAndSelectsElements)
{
    SetMode(OPERATION_MODE_STYLE_EDITOR);
    m_App.m_Settings.m_TrackViewShowNrEvents = 1;
    m_Player.m_pApp = &m_App;
    CEditorStyle style;
    style.Reset(&m_App);
    ASSERT_EQ(0, style.AllocateElements(5, 4, 3));
    style.SetFileNames("/styles/Pop8.stl");
    // One sub-track of the drums (track 10), on sub-part 0 of part 4; every element holds the
    // general assignment.
    CSubstitute drums = Substitute(9, 0);
    drums.m_pInstrument = &m_Ql;
    drums.m_InstrumentId = INSTRUMENT_QL_4M;
    drums.m_PartIndex = 3;
    drums.m_SubPart = 0;
    drums.m_OriginalChannel = 9;
    style.m_Substitutes.push_back(drums);
    style.m_Tracks[9].m_InstrumentId = INSTRUMENT_QL_4M;
    style.m_Tracks[9].m_PartIndex = 3;
    struct Module {
        int division, variation, events, scope;
    };
    // MAIN 1 (the current element, general settings), INTRO 1 (its own), FILL-UP 3 (its own).
    const Module modules[] = {{1, 0, 12, 1}, {0, 0, 3, 1}, {3, 2, 5, 0}};
    for (int d = 0; d < 5; ++d)
        for (int v = 0; v < 4; ++v)
            for (int c = 0; c < 3; ++c) {
                CEditorSong* element = style.GetElement(d, v, c);
                ASSERT_NE(nullptr, element);
                CSubstitute copy = drums;
                copy.m_EventCount = 0;
                for (const Module& m : modules)
                    if (m.division == d && m.variation == v && c == 0) {
                        copy.m_EventCount = m.events;
                        element->m_Tracks[9].m_SettingsScope = m.scope;
                    }
                element->m_Substitutes.push_back(copy);
            }
    CEditorSong* main1 = style.GetElement(1, 0, 0);
    main1->m_Tracks[9].m_EventList.AddTail(Event(0, 0x99, 36, 100, 1));
    main1->m_Tracks[9].m_EventList.AddTail(Event(10, 0x89, 36, 0, 1));
    m_Player.m_pStyle.store(&style);
    ASSERT_TRUE(style.SelectElement(1, 0, 0, false));
    ASSERT_EQ(main1, style.GetCurrentElement(nullptr, nullptr, nullptr));

    // The frame hands the style; the pane takes its current element and the style's settings.
    m_View.UpdateView(nullptr, &style, nullptr, 21);
    EXPECT_EQ(main1, m_View.GetElementSong());
    EXPECT_EQ(&style, m_View.GetGeneralSong());
    VIEW_NODES nodes = Build();
    ASSERT_EQ(1u, nodes.size());
    EXPECT_EQ("Pop8: MAIN 1 - MAJOR", std::string(nodes.front().Text.GetString()));
    std::vector<std::string> rows = Texts(nodes.front().Children);
    ASSERT_EQ(10u, rows.size());  // one instrument, eight parts (with or without events), the control track
    EXPECT_EQ("Assigned: Zorvan QL-4m", rows[0]);
    const char* names[8] = {"DRUMS", "BASS", "ACC 1", "ACC 2", "ACC 3", "ACC 4", "ACC 5", "ACC 6"};
    const int tracks[8] = {10, 2, 1, 3, 5, 7, 8, 9};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(0u, rows[i + 1].find(std::string(names[i]) + " (Track " + std::to_string(tracks[i]) + ") ")) << rows[i + 1];
    EXPECT_EQ("Control Track", rows[9]);
    // Parts without events have no sub-track rows.
    EXPECT_TRUE(std::next(nodes.front().Children.begin(), 2)->Children.empty());

    // The drums' sub-track with its text and image, and its style modules.
    const VIEW_NODE* subTrack = FindNodePrefix(nodes, "10-A: ");
    ASSERT_NE(nullptr, subTrack);
    EXPECT_EQ(MakeTrackIndexWord(TRACK_ROW_SUB_TRACK, 9, 1), subTrack->Word);
    // Its sub-part has neither a chosen nor a suggested sound: it plays its channel's default
    // (this arranger lists no drum set), not chosen.
    EXPECT_EQ("10-A: Concert Grand", std::string(subTrack->Text.GetString()));
    EXPECT_EQ(19, subTrack->Image);
    // Its children: the events, the file data, the style modules.
    EXPECT_EQ(std::vector<std::string>({"No patch in track found!", "MIDI Events: 2",
                                        "Original (as defined in File): Piano", "Style Modules"}),
              Texts(subTrack->Children));
    const VIEW_NODE* modulesRow = FindNode(nodes, "Style Modules");
    ASSERT_NE(nullptr, modulesRow);
    EXPECT_EQ(20, modulesRow->Image);
    EXPECT_EQ(MakeTrackIndexWord(TRACK_ROW_STYLE_MODULES, 9, 1), modulesRow->Word);
    EXPECT_EQ(std::vector<std::string>({"INTRO 1 (3 Events)", "MAIN 1 (12 Events)", "FILL-UP 3 (5 Events)"}),
              Texts(modulesRow->Children));
    // INTRO 1 has its own settings and is not current: 22; MAIN 1 is current: 23 + 1; FILL-UP 3
    // follows the current element's general settings: 23 + 3.
    std::vector<int> images;
    for (const VIEW_NODE& module : modulesRow->Children)
        images.push_back(module.Image);
    EXPECT_EQ(std::vector<int>({22, 24, 26}), images);
    EXPECT_EQ(MakeStyleModuleWord(3, 2, 0xF, 1), modulesRow->Children.back().Word);

    // A picture of the style with the drums' modules open (saved where VEXA_SHOTS_DIR names).
    m_View.FillTrackView();
    ASSERT_NE(nullptr, m_View.GetTree()->FindItem(MakeTrackIndexWord(TRACK_ROW_SUB_TRACK, 9, 1)));
    m_View.GetTree()->FindItem(MakeTrackIndexWord(TRACK_ROW_SUB_TRACK, 9, 1))->setExpanded(true);
    m_View.GetTree()->FindItem(MakeTrackIndexWord(TRACK_ROW_STYLE_MODULES, 9, 1))->setExpanded(true);
    m_View.resize(420, 640);
    m_View.show();
    EXPECT_FALSE(GrabWindow(&m_View, "views-track-view-style").isNull());

    // "Individual Settings" on a style module: the current element's track takes its own settings.
    const std::uint64_t fillWord = MakeStyleModuleWord(3, 2, 0xF, 1);
    Select(fillWord);
    EXPECT_EQ(TRACK_ROW_STYLE_MODULE, m_View.GetSelection().Kind);
    EXPECT_EQ(3, m_View.GetSelection().Division);
    EXPECT_EQ(2, m_View.GetSelection().Variation);
    EXPECT_TRUE(State(ID_GENERAL_SETTINGS).checked);
    EXPECT_FALSE(State(ID_INDIVIDUAL_SETTINGS).checked);
    m_View.OnCmdMsg(ID_INDIVIDUAL_SETTINGS);
    EXPECT_EQ(0, main1->m_Tracks[9].m_SettingsScope);
    nodes = Build();
    images.clear();
    for (const VIEW_NODE& module : FindNode(nodes, "Style Modules")->Children)
        images.push_back(module.Image);
    // Now the current element (MAIN 1) itself has its own settings: no module is highlighted.
    EXPECT_EQ(std::vector<int>({22, 22, 22}), images);
    m_View.OnCmdMsg(ID_GENERAL_SETTINGS);
    EXPECT_EQ(1, main1->m_Tracks[9].m_SettingsScope);

    // Chord types and style modules: enabled while the style is edited, checked for the current
    // element; choosing one switches the element.
    EXPECT_TRUE(State(ID_CHORD_MAJOR).enabled);
    EXPECT_TRUE(State(ID_CHORD_MAJOR).checked);
    EXPECT_FALSE(State(ID_CHORD_MINOR).checked);
    EXPECT_TRUE(State(ID_DIVISION_MAIN_1).checked);  // "Main 1"
    EXPECT_FALSE(State(ID_DIVISION_FILL_DOWN_1).checked);
    m_View.OnCmdMsg(ID_DIVISION_FILL_DOWN_1);  // "Fill Down 1"
    int d = -1;
    int v = -1;
    int c = -1;
    EXPECT_NE(nullptr, style.GetCurrentElement(&d, &v, &c));
    EXPECT_EQ(4, d);
    EXPECT_EQ(0, v);
    EXPECT_EQ(0, c);
    m_View.OnCmdMsg(ID_CHORD_SEVENTH);
    style.GetCurrentElement(&d, &v, &c);
    EXPECT_EQ(2, c);
    EXPECT_TRUE(State(ID_CHORD_SEVENTH).checked);
    // In the song editor mode they are disabled.
    SetMode(OPERATION_MODE_SONG_EDITOR);
    EXPECT_FALSE(State(ID_CHORD_MINOR).enabled);
    EXPECT_FALSE(State(ID_DIVISION_INTRO_1).enabled);
    m_View.UpdateView(nullptr, nullptr, nullptr, VIEW_UPDATE_CLOSED);
    m_Player.m_pStyle.store(nullptr);
}

TEST_F(TrackViewTest, QuestionsAndRefusalsOfTheTrackCommands)
{
    AddTrack(0, 2, 3);
    m_View.UpdateSong(&m_Song, nullptr, nullptr, 5);
    const std::uint64_t track = MakeTrackPartWord(TRACK_ROW_SONG_TRACK, 0, INSTRUMENT_QL_4M, 3);
    // "Delete Track ..." answered No: nothing changes, nothing is redrawn.
    Select(track);
    m_App.m_BoxAnswers.push_back(IDNO);
    m_View.OnCmdMsg(ID_DELETE_TRACK);
    EXPECT_EQ("Are you sure you want to delete this song track?", m_App.Boxes().back().text);
    EXPECT_TRUE(m_Song.m_Tracks[0].HasEvents());
    EXPECT_EQ(0, m_App.m_ViewRedraws);
    EXPECT_EQ(0, m_App.m_Modified);

    // "Assign suggested Sound / Patch" without a suggestion: the message, nothing assigned.
    {
        PART_LUT* lut = Lut(m_Ql, 3);
        CPartLutLock lock(lut);
        lut->SubParts[0].ReservedKey = -1;
        lut->SubParts[0].SentKey = -1;
    }
    Select(MakeTrackIndexWord(TRACK_ROW_SUB_TRACK, 0, 1));
    m_View.OnCmdMsg(ID_ASSIGN_SUGGESTED);
    EXPECT_EQ("No Sound / Patch suggested for this Sub-Track.\nNo assignment possible!", m_App.Boxes().back().text);
    EXPECT_EQ(0, m_App.m_Executions);
    // A suggestion the arranger lacks (one made for another instrument, say) is none either: the
    // message, nothing sent or assigned.
    constexpr int kLacking = 0x7D7E7F;
    ASSERT_FALSE(m_Ql.HasSoundOfKey(kLacking));
    {
        PART_LUT* lut = Lut(m_Ql, 3);
        CPartLutLock lock(lut);
        lut->SubParts[0].ReservedKey = kLacking;
    }
    const size_t boxes = m_App.Boxes().size();
    m_View.OnCmdMsg(ID_ASSIGN_SUGGESTED);
    ASSERT_EQ(boxes + 1, m_App.Boxes().size());
    EXPECT_EQ("No Sound / Patch suggested for this Sub-Track.\nNo assignment possible!", m_App.Boxes().back().text);
    EXPECT_EQ(0, m_App.m_Executions);
    {
        PART_LUT* lut = Lut(m_Ql, 3);
        CPartLutLock lock(lut);
        EXPECT_EQ(-1, lut->SubParts[0].SentKey);
    }
    // With a suggestion of the arranger it becomes the chosen sound and the assignment runs.
    const int suggested = static_cast<int>(m_Ql.GetSound(1)->Patch.ID & 0xFFFFFF);
    {
        PART_LUT* lut = Lut(m_Ql, 3);
        CPartLutLock lock(lut);
        lut->SubParts[0].ReservedKey = suggested;
    }
    m_View.OnCmdMsg(ID_ASSIGN_SUGGESTED);
    EXPECT_EQ(1, m_App.m_Executions);
    {
        PART_LUT* lut = Lut(m_Ql, 3);
        CPartLutLock lock(lut);
        EXPECT_EQ(suggested, lut->SubParts[0].SentKey);
    }

    // "Delete all MIDI Events in Sub-Track" answered Yes: B's events and its substitute go.
    Select(MakeTrackIndexWord(TRACK_ROW_SUB_TRACK, 0, 2));
    m_App.m_BoxAnswers.push_back(IDYES);
    m_View.OnCmdMsg(ID_DELETE_SUB_TRACK_EVENTS);
    EXPECT_EQ("Do you really want to delete all MIDI events of this subtrack?", m_App.Boxes().back().text);
    EXPECT_EQ(-1, m_Song.m_Tracks[0].GetFirstNoteOnTick(2));
    EXPECT_EQ(1000, m_Song.m_Tracks[0].GetFirstNoteOnTick(1));
    ASSERT_EQ(1u, m_Song.m_Substitutes.size());
    EXPECT_EQ(0, m_Song.m_Substitutes[0].m_SubTrack);
    EXPECT_EQ(1, m_App.m_ViewRedraws);
    EXPECT_EQ(1, m_App.m_Modified);
}

TEST_F(TrackViewTest, ASongTheTransportClosedIsForgottenNotRead)
{
    // A song the transport frees without an update (a load that failed after the old song was
    // closed): the next rebuild must not read it.
    auto closed = std::make_unique<CEditorSong>(&m_App);
    closed->Init(&m_App);
    closed->SetFileNames("/songs/Closed.mid");
    closed->m_Tracks[0].m_EventList.AddTail(Event(0, 0x90, 60, 100, 1));
    m_Player.m_pSong.store(closed.get());
    m_View.UpdateSong(closed.get(), nullptr, nullptr, 5);
    ASSERT_EQ(1, m_View.GetTree()->topLevelItemCount());
    m_Player.m_pSong.store(nullptr);
    closed.reset();
    m_View.UpdateSong(nullptr, nullptr, nullptr, VIEW_UPDATE_REDRAW);
    EXPECT_EQ(0, m_View.GetTree()->topLevelItemCount());
    EXPECT_EQ(nullptr, m_View.GetElementSong());
    EXPECT_EQ(nullptr, m_View.GetGeneralSong());
    // The song the transport holds is shown again once handed over.
    m_Player.m_pSong.store(&m_Song);
    m_View.UpdateSong(&m_Song, nullptr, nullptr, 5);
    EXPECT_EQ(1, m_View.GetTree()->topLevelItemCount());
}

TEST_F(TrackViewTest, GroupingGivesTheMenuButtonItsPictureAtOnceAndTheTreeAtTheNextRebuild)
{
    AddTrack(0, 2, 3);
    m_View.UpdateSong(&m_Song, nullptr, nullptr, 5);
    // The pane places no menu button itself: the grouping commands then only change the grouping.
    EXPECT_EQ(nullptr, m_View.GetToolBar()->GetMenuButton());
    m_View.OnCmdMsg(ID_GROUP_BY_INSTRUMENTS);
    m_View.OnCmdMsg(ID_GROUP_BY_TRACKS);
    EXPECT_EQ(0, m_View.GetGrouping());

    // A menu button as the first button.
    auto* button = new CTrackViewMenuButton;
    EXPECT_EQ(-1, button->GetImage());
    ASSERT_TRUE(m_View.GetToolBar()->ReplaceButton(ID_TRACK_STRUCTURE, button));
    ASSERT_EQ(button, m_View.GetToolBar()->GetMenuButton());
    m_View.OnCmdMsg(ID_GROUP_BY_INSTRUMENTS);
    EXPECT_EQ(1, button->GetImage());
    EXPECT_FALSE(button->icon().isNull());
    // The tree is the same until it is rebuilt.
    EXPECT_NE(nullptr, m_View.GetTree()->FindItem(MakeTrackPartWord(TRACK_ROW_SONG_TRACK, 0, INSTRUMENT_QL_4M, 3)));
    EXPECT_EQ(nullptr, m_View.GetTree()->FindItem(MakeTrackPartWord(TRACK_ROW_INSTRUMENT, TRACK_NONE, INSTRUMENT_QL_4M, 0xFFF)));
    m_View.FillTrackView();
    EXPECT_NE(nullptr, m_View.GetTree()->FindItem(MakeTrackPartWord(TRACK_ROW_INSTRUMENT, TRACK_NONE, INSTRUMENT_QL_4M, 0xFFF)));
    m_View.OnCmdMsg(ID_GROUP_BY_TRACKS);
    EXPECT_EQ(0, button->GetImage());
}
