// The style export into a song and the import from a marked song without their windows: the
// element list's rows (data words, colours, order), the export's markers and tracks, the marker
// names' proposals, the decisions in the assignment words, and the round trip of a whole style
// through a Standard MIDI File. Also the play-control panel's positions and areas.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/songs/CEditorStyle.h"
#include "app/songs/CPlayThread.h"
#include "app/songs/PlayControlPanel.h"
#include "app/songs/StyleElementList.h"
#include "app/songs/StyleExport.h"
#include "app/songs/StyleImport.h"
#include "tests/app/songs/SongTestSupport.h"

namespace {

// A style of the time signature whose elements hold, per style track row, notes on the row's
// track for the given bars (0: the element stays empty).
void FillStyle(CEditorStyle* style, int numerator, int denominator, const std::function<int(int, int, int)>& bars)
{
    style->m_Para.ParaSet(numerator, denominator, 120, 100);
    ASSERT_EQ(0, style->AllocateElements(STYLE_DIVISIONS, STYLE_VARIATIONS_COUNT, STYLE_CHORDS));
    for (int d = 0; d < STYLE_DIVISIONS; ++d)
        for (int v = 0; v < StyleVariationCount(d); ++v)
            for (int c = 0; c < STYLE_CHORDS; ++c) {
                CEditorSong* element = style->GetElement(d, v, c);
                element->m_Para = style->m_Para;
                const int count = bars(d, v, c);
                const int ticksPerBar = element->GetTicksPerBar();
                for (int r = 0; r < STYLE_PARTS_COUNT && count > 0; ++r) {
                    const int track = STYLE_TRACK_TABLE[r].Track;
                    CEditorTrack& t = element->m_Tracks[track];
                    t.SetChannel(track);
                    for (int b = 0; b < count; ++b) {
                        const int note = 36 + r * 5 + d + v + c;
                        AddEvents(t, {MakeEvent(b * ticksPerBar + r * 7, 0x90 | track, note, 90 - b),
                                      MakeEvent(b * ticksPerBar + ticksPerBar / 2, 0x80 | track, note, 0)});
                    }
                }
            }
}

std::vector<std::string> Notes(const CEditorTrack& track)
{
    std::vector<std::string> out;
    for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = track.m_EventList.GetNext(pos);
        if (e.m_Status >= 0x80 && e.m_Status < 0xF0)
            out.push_back(std::to_string(e.m_Ticks) + ":" + std::to_string(e.m_Status) + ":" + std::to_string(e.m_Data1) +
                          ":" + std::to_string(e.m_Data2));
    }
    return out;
}

std::vector<std::string> MetaTexts(const CTrackMIDI& track, int type)
{
    std::vector<std::string> out;
    for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = track.m_EventList.GetNext(pos);
        if (e.m_Status == 0xFF && e.m_Data2 == type)
            out.push_back(std::to_string(e.m_Ticks) + ":" +
                          std::string(reinterpret_cast<const char*>(e.m_DataExtended), e.m_SizeDataExtended));
    }
    return out;
}

class StyleExportImportTest : public SongTest {
protected:
    void SetUp() override
    {
        SongTest::SetUp();
        MakeArranger(m_Ql);
        m_App.m_InstrumentChoice = INSTRUMENT_QL_4M;
        m_App.m_OriginalChoice = INSTRUMENT_QL_4M;
    }
};

} // namespace

// The data word of a row, its colours and its order by each column; a bar count beyond 255 is held
// at 255 without touching the state bits, and the text shows the whole count.
TEST(StyleElementRows, DataWordsColoursAndOrder)
{
    struct Row {
        int row, chord, variation, division, bars, state;
        DWORD data;
    };
    const Row kElementRows[] = {
        {0, 0, 0, 0, 0, 0, 0x00000000},
        {3, 2, 1, 4, 4, 1, 0x010450A3},
        {7, 1, 3, 2, 300, 0x10, 0x10FF4997},
        {1, 0, 2, 1, 255, 6, 0x06FF4501},
    };
    for (const Row& r : kElementRows) {
        SCOPED_TRACE(r.data);
        const DWORD data = MakeStyleRowData(r.row, r.chord, r.variation, r.division, r.bars, r.state);
        EXPECT_EQ(r.data, data);
        int row, chord, variation, division, bars, state;
        SplitStyleRowData(data, &row, &chord, &variation, &division, &bars, &state);
        EXPECT_EQ(r.row, row);
        EXPECT_EQ(r.chord, chord);
        EXPECT_EQ(r.variation, variation);
        EXPECT_EQ(r.division, division);
        EXPECT_EQ(std::min(r.bars, 255), bars);
        EXPECT_EQ(r.state, state);
    }
    // Colours: assigned blue, confirmed green, proposed orange, else black; selected white on blue.
    struct Colours {
        int state;
        DWORD text;
        bool background;
    };
    const Colours kColours[] = {{0, 0, false},           {1, 0xFA0000, false}, {6, 0x00FA00, false},
                                {2, 0x0096FA, false},    {5, 0xFA0000, false}, {0x11, 0xFFFFFF, true},
                                {0x1A, 0xFFFFFF, true}};
    for (const Colours& c : kColours) {
        DWORD text = 1;
        DWORD background = 1;
        StyleRowColours(MakeStyleRowData(0, 0, 0, 0, 1, c.state), &text, &background);
        EXPECT_EQ(c.text, text) << c.state;
        EXPECT_EQ(c.background ? 0xFF0000u : 1u, background) << c.state;
    }
    // Sorting by each column's field, the sign reversing; other columns compare equal.
    const DWORD a = MakeStyleRowData(2, 1, 3, 0, 9, 1);
    const DWORD b = MakeStyleRowData(5, 0, 1, 4, 2, 2);
    EXPECT_LT(CompareStyleRows(a, b, 0, 1), 0);
    EXPECT_GT(CompareStyleRows(a, b, 0, -1), 0);
    EXPECT_GT(CompareStyleRows(a, b, 1, 1), 0);
    EXPECT_GT(CompareStyleRows(a, b, 2, 1), 0);
    EXPECT_LT(CompareStyleRows(a, b, 3, 1), 0);
    EXPECT_GT(CompareStyleRows(a, b, 4, 1), 0);
    EXPECT_LT(CompareStyleRows(a, b, 5, 1), 0);
    EXPECT_EQ(0, CompareStyleRows(a, b, 6, 1));
}

TEST_F(StyleExportImportTest, TheListFollowsTheFiltersAndTheSelectionMarksTheTracks)
{
    CEditorStyle style;
    FillStyle(&style, 4, 4, [](int d, int, int c) { return d == 1 && c == 0 ? 300 : d == 0 ? 2 : 0; });
    STYLE_ELEMENT_FILTER filter;
    // One row per element: 3 x 4 + 2 x 3 variations, 3 chord types.
    std::vector<STYLE_ELEMENT_ROW> rows = BuildStyleElementRows(&style, filter);
    ASSERT_EQ(54u, rows.size());
    EXPECT_EQ("INTRO", std::string(rows[0].Cells[0]));
    EXPECT_EQ("1", std::string(rows[0].Cells[1]));
    EXPECT_EQ("MAJOR", std::string(rows[0].Cells[2]));
    EXPECT_EQ("  2", std::string(rows[0].Cells[4]));
    // A drum track without events: " %2d" of 0 and bit 14 clear; 300 bars shown whole.
    const STYLE_ELEMENT_ROW& ending = rows[24];
    EXPECT_EQ("  0", std::string(ending.Cells[4]));
    EXPECT_EQ(0u, ending.Data & (1u << 14));
    EXPECT_EQ(" 300", std::string(rows[12].Cells[4]));
    // FILL-UP offers three variations; the tracks with a track filter but without displayed tracks
    // show nothing.
    filter.Division = STYLE_DIVISION_FILL_UP;
    EXPECT_EQ(9u, BuildStyleElementRows(&style, filter).size());
    filter.Track = 2;
    EXPECT_TRUE(BuildStyleElementRows(&style, filter).empty());
    filter.DisplayTracks = true;
    rows = BuildStyleElementRows(&style, filter);
    ASSERT_EQ(9u, rows.size());
    EXPECT_EQ("ACC 1", std::string(rows[0].Cells[3]));
    EXPECT_EQ(2, static_cast<int>(rows[0].Data & 0x0F));

    // Selecting a row per element marks all eight style tracks; a row per track only its own.
    filter = STYLE_ELEMENT_FILTER();
    rows = BuildStyleElementRows(&style, filter);
    MarkStyleRowSelected(&style, rows[0].Data, false, true);
    int marked = 0;
    ForEachStyleTrack(&style, [&](CEditorSong*, int, CEditorTrack* track) {
        int state = 0;
        track->GetStyleAssignment(&state, nullptr, nullptr);
        marked += (state & STYLE_STATE_SELECTED) != 0;
    });
    EXPECT_EQ(8, marked);
    MarkStyleRowSelected(&style, rows[0].Data, false, false);
    MarkStyleRowSelected(&style, MakeStyleRowData(1, 0, 0, 0, 1, 0), true, true);
    int state = 0;
    style.GetElement(0, 0, 0)->m_Tracks[1].GetStyleAssignment(&state, nullptr, nullptr);
    EXPECT_EQ(STYLE_STATE_SELECTED, state);
    style.GetElement(0, 0, 0)->m_Tracks[9].GetStyleAssignment(&state, nullptr, nullptr);
    EXPECT_EQ(0, state);
}

// The export: markers where the elements before end, the tracks' events shifted and on their
// channels, the style's time signature and tempo; what each mode takes.
TEST_F(StyleExportImportTest, ExportedElementsFollowEachOtherBehindTheirMarkers)
{
    CEditorStyle style;
    // INTRO 1 MAJOR 4 bars, INTRO 1 minor 2 bars, INTRO 2 MAJOR 4 bars; nothing else.
    FillStyle(&style, 3, 4, [](int d, int v, int c) {
        return d == 0 && v == 0 && c == 0 ? 4 : d == 0 && v == 0 && c == 1 ? 2 : d == 0 && v == 1 && c == 0 ? 4 : 0;
    });
    STYLE_ELEMENT_FILTER filter;
    filter.Division = 0;
    filter.Variation = STYLE_FILTER_ALL;
    CEditorSong song(&m_App);
    // Visible with INTRO only: 12 elements of INTRO, 3 of them with events.
    EXPECT_EQ(12, ExportStyleIntoSong(&style, STYLE_EXPORT_VISIBLE, filter, &song));
    EXPECT_EQ(3, song.m_Para.m_Numerator);
    EXPECT_EQ(100, song.m_Para.m_Tempo);
    const int bar = 3 * 120;
    const std::vector<std::string> markers = MetaTexts(song.m_ControlTrack, 6);
    ASSERT_GE(markers.size(), 3u);
    EXPECT_EQ("0:INTRO 1 MAJOR", markers[0]);
    EXPECT_EQ(std::to_string(4 * bar) + ":INTRO 1 minor", markers[1]);
    EXPECT_EQ(std::to_string(6 * bar) + ":INTRO 1 7th", markers[2]);
    EXPECT_EQ(std::to_string(7 * bar) + ":INTRO 2 MAJOR", markers[3]);
    EXPECT_EQ((std::vector<std::string>{"0:Drums"}), MetaTexts(song.m_Tracks[0], 3));
    // The bass row (row 1, element track 1) in song track 1 on channel 2, the second element shifted.
    const std::vector<std::string> bass = Notes(song.m_Tracks[1]);
    ASSERT_EQ(20u, bass.size());
    EXPECT_EQ("7:145:41:90", bass[0]);
    EXPECT_EQ(std::to_string(4 * bar + 7) + ":145:42:90", bass[8]);

    // With every filter on " All", Visible is All.
    CEditorSong all(&m_App);
    CEditorSong visible(&m_App);
    EXPECT_EQ(ExportStyleIntoSong(&style, STYLE_EXPORT_ALL, STYLE_ELEMENT_FILTER(), &all),
              ExportStyleIntoSong(&style, STYLE_EXPORT_VISIBLE, STYLE_ELEMENT_FILTER(), &visible));
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(Notes(all.m_Tracks[t]), Notes(visible.m_Tracks[t])) << t;
    // A track filter while the tracks are hidden: the list is empty, Visible still takes every
    // track of the elements that pass the other filters.
    STYLE_ELEMENT_FILTER hidden;
    hidden.Division = 0;
    hidden.Track = 3;
    EXPECT_TRUE(BuildStyleElementRows(&style, hidden).empty());
    CEditorSong filtered(&m_App);
    ExportStyleIntoSong(&style, STYLE_EXPORT_VISIBLE, hidden, &filtered);
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(Notes(song.m_Tracks[t]), Notes(filtered.m_Tracks[t])) << t;
    // Selected with no selected flag: only the eight track names.
    CEditorSong none(&m_App);
    EXPECT_EQ(0, ExportStyleIntoSong(&style, STYLE_EXPORT_SELECTED, STYLE_ELEMENT_FILTER(), &none));
    EXPECT_TRUE(none.m_ControlTrack.m_EventList.IsEmpty());
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(1, none.m_Tracks[t].m_EventList.GetCount()) << t;
    // The bass of INTRO 1 minor selected: its marker at bar 0, its notes from 0.
    int selected = STYLE_STATE_SELECTED;
    style.GetElement(0, 0, 1)->m_Tracks[1].SetStyleAssignment(selected, nullptr, nullptr);
    CEditorSong one(&m_App);
    EXPECT_EQ(1, ExportStyleIntoSong(&style, STYLE_EXPORT_SELECTED, STYLE_ELEMENT_FILTER(), &one));
    EXPECT_EQ((std::vector<std::string>{"0:INTRO 1 minor"}), MetaTexts(one.m_ControlTrack, 6));
    EXPECT_EQ(4u, Notes(one.m_Tracks[1]).size());
    EXPECT_TRUE(Notes(one.m_Tracks[0]).empty());

    // Saved through the save dialog; the transport's song and the views stay as they are.
    m_Player.m_pApp = &m_App;
    m_App.m_Files.push_back(m_World.File("Export.mid"));
    const int redraws = m_App.m_Redraws;
    EXPECT_EQ(0, SaveStyleExport(&style, STYLE_EXPORT_ALL, STYLE_ELEMENT_FILTER(), &m_App));
    EXPECT_TRUE(std::filesystem::exists(m_World.File("Export.mid")));
    EXPECT_EQ(nullptr, m_Player.GetSong());
    EXPECT_EQ(redraws, m_App.m_Redraws);
    EXPECT_TRUE(m_App.m_TrackPaneKinds.empty());
    // Cancelled: nothing written.
    EXPECT_EQ(2, SaveStyleExport(&style, STYLE_EXPORT_ALL, STYLE_ELEMENT_FILTER(), &m_App));
}

TEST(StyleProposal, MarkerNamesProposeElements)
{
    struct Case {
        const char* name;
        int defaults[3];
        int division, variation, chord;
    };
    const Case kProposals[] = {
        {"Main 2 Minor", {255, 255, 0}, 1, 1, 1},
        {"Ending 1 7th", {255, 255, 0}, 2, 0, 2},
        {"Fill Up 3", {255, 255, 0}, 3, 2, 0},
        {"Main Fill-Up", {255, 255, 0}, 1, 255, 0},
        {"Main 12", {255, 255, 0}, 1, 1, 0},
        {"Intro", {255, 255, 0}, 0, 255, 0},
        {"Verse 1", {255, 255, 0}, 255, 0, 0},
        {"Legend 4", {0, 0, 0}, 2, 3, 0},
        {"Dominant", {0, 0, 255}, 0, 0, 1},
        // A fill's fourth variation exists while importing: "4" names it.
        {"Fill Down 4", {255, 255, 0}, 4, 3, 0},
        {"Fill Up 4 maj", {255, 255, 255}, 3, 3, 0},
        // 8-bit letters are lowered through unsigned char and never match a keyword by accident.
        {"\xC4\xD6\xDC MAIN 3 MIN", {255, 255, 255}, 1, 2, 1},
        {"\xE9ND\xC9 2", {4, 0, 2}, 4, 1, 2},
    };
    for (const Case& c : kProposals) {
        SCOPED_TRACE(c.name);
        int d = -1, v = -1, chord = -1;
        ProposeStyleElement(c.name, c.defaults[0], c.defaults[1], c.defaults[2], &d, &v, &chord);
        EXPECT_EQ(c.division, d);
        EXPECT_EQ(c.variation, v);
        EXPECT_EQ(c.chord, chord);
    }
}

// The import's decisions in the assignment words: assign (without a marker, without a selection,
// with the row's own channel or the entry's), the proposal with its counts, confirm, ignore, reset.
TEST_F(StyleExportImportTest, ImportDecisionsSetTheAssignmentWords)
{
    CEditorStyle style;
    FillStyle(&style, 4, 4, [](int, int, int) { return 0; });
    CSongMIDI song;
    song.m_Para.ParaSet(4, 4, 120, 100);
    AddEvents(song.m_MasterTrack, {MakeMeta(0, 6, {'M', 'a', 'i', 'n', ' ', '2'}), MakeEvent(10, 0x99, 36, 90),
                                   MakeEvent(20, 0x90, 60, 90), MakeMeta(480, 6, {'F', 'i', 'l', 'l', ' ', 'D', 'o', 'w', 'n', ' ', '4'}),
                                   MakeEvent(490, 0x99, 38, 90), MakeMeta(960, 6, {'V', 'e', 'r', 's', 'e'}),
                                   MakeEvent(970, 0x91, 40, 90), MakeEvent(1400, 0x81, 40, 0)});
    ASSERT_EQ(0, song.EvaluateMarkers());
    ASSERT_EQ(3, song.m_MarkerCount);
    // The marker list: one entry per marker, or per channel with events.
    std::vector<STYLE_MARKER_ENTRY> entries = BuildStyleMarkerEntries(&song, false);
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("  1\t  1\t \tMain 2", std::string(entries[0].Text));
    EXPECT_EQ(16, entries[0].Data);
    entries = BuildStyleMarkerEntries(&song, true);
    ASSERT_EQ(4u, entries.size());
    EXPECT_EQ(16, entries[0].Data);
    EXPECT_EQ(16 + 9, entries[1].Data);
    EXPECT_EQ("  1\t  1\t10\tMain 2", std::string(entries[1].Text));

    // Assign: no marker, then no selection.
    EXPECT_EQ(1, AssignStyleMarker(&style, &song, -1, false, &m_App));
    EXPECT_EQ(2, AssignStyleMarker(&style, &song, 16, false, &m_App));
    EXPECT_EQ(2u, m_App.BoxTexts().size());
    // A row per element: every style track takes its own track number as channel.
    MarkStyleRowSelected(&style, MakeStyleRowData(0, 0, 0, 0, 0, 0), false, true);
    EXPECT_EQ(0, AssignStyleMarker(&style, &song, 32, false, &m_App));
    int state = 0, channel = 0, marker = 0;
    style.GetElement(0, 0, 0)->m_Tracks[9].GetStyleAssignment(&state, &channel, &marker);
    EXPECT_EQ(STYLE_STATE_ASSIGNED, state);
    EXPECT_EQ(9, channel);
    EXPECT_EQ(1, marker);
    std::vector<STYLE_ELEMENT_ROW> rows = BuildStyleElementRows(&style, STYLE_ELEMENT_FILTER(), &song);
    EXPECT_EQ("Fill Down 4", std::string(rows[0].Cells[5]));
    EXPECT_EQ("multi", std::string(rows[0].Cells[6]));
    EXPECT_EQ("mult", std::string(rows[0].Cells[3]));

    // The proposal: "Main 2" → MAIN 2 MAJOR (default chord 0) channels 1 and 10; "Fill Down 4" →
    // FILL_DOWN 4, "Verse" unknown.
    const STYLE_PROPOSAL_COUNTS counts = ProposeStyleAssignments(&style, &song, 255, 255, 0);
    EXPECT_EQ(3, counts.Markers);
    EXPECT_EQ(2, counts.Proposed);
    EXPECT_EQ(1, counts.DivisionUnknown);
    EXPECT_EQ(1, counts.VariationUnknown);
    EXPECT_EQ(0, counts.ChordUnknown);
    EXPECT_NE(std::string(StyleProposalMessage(counts)).find("All 3 markers in the MIDI file ehave been evaluated.\n2 got"),
              std::string::npos);
    style.GetElement(1, 1, 0)->m_Tracks[9].GetStyleAssignment(&state, &channel, &marker);
    EXPECT_EQ(STYLE_STATE_PROPOSED, state);
    EXPECT_EQ(0, marker);
    style.GetElement(4, 3, 0)->m_Tracks[9].GetStyleAssignment(&state, &channel, &marker);
    EXPECT_EQ(STYLE_STATE_PROPOSED, state);
    EXPECT_EQ(1, marker);
    style.GetElement(4, 2, 0)->m_Tracks[9].GetStyleAssignment(&state, nullptr, nullptr);
    EXPECT_EQ(0, state);

    // Confirm leaves the assigned tracks alone; Ignore after it changes nothing confirmed.
    ConfirmStyleProposals(&style);
    style.GetElement(1, 1, 0)->m_Tracks[0].GetStyleAssignment(&state, nullptr, nullptr);
    EXPECT_EQ(6, state);
    style.GetElement(0, 0, 0)->m_Tracks[9].GetStyleAssignment(&state, nullptr, nullptr);
    EXPECT_EQ(STYLE_STATE_ASSIGNED, state);
    IgnoreStyleProposals(&style);
    style.GetElement(1, 1, 0)->m_Tracks[0].GetStyleAssignment(&state, nullptr, nullptr);
    EXPECT_EQ(10, state);
    // Reset: the selected ones (none now: the message), then all.
    EXPECT_EQ(1, ResetSelectedStyleTracks(&style, &m_App));
    ResetAllStyleTracks(&style);
    style.GetElement(0, 0, 0)->m_Tracks[9].GetStyleAssignment(&state, &channel, &marker);
    EXPECT_EQ(STYLE_STATE_IGNORED, state);
    EXPECT_EQ(1, marker);
    EXPECT_EQ("...56789012345678901234567890123456789.mid",
              std::string(StyleImportFileName("0123456789012345678901234567890123456789")));
    EXPECT_EQ("Short.mid", std::string(StyleImportFileName("Short")));
}

// A whole style exported, loaded again as a marked song, proposed and confirmed: every element
// track holds the same events, in 4/4 and 3/4, with empty elements among them.
TEST_F(StyleExportImportTest, kStyleRoundTrip)
{
    for (int numerator : {4, 3}) {
        SCOPED_TRACE(numerator);
        CEditorStyle original;
        FillStyle(&original, numerator, 4, [](int d, int v, int c) { return (d + v + c) % 4; });
        CEditorSong song(&m_App);
        ExportStyleIntoSong(&original, STYLE_EXPORT_ALL, STYLE_ELEMENT_FILTER(), &song);
        const std::string path = m_World.File("RoundTrip" + std::to_string(numerator) + ".mid");
        ASSERT_EQ(0, song.SaveFile(path.c_str(), 2));

        m_App.m_ImportDialog = [](CEditorStyle* style, CSongMIDI* marked) {
            ProposeStyleAssignments(style, marked, 255, 255, 0);
            ConfirmStyleProposals(style);
            return IDOK;
        };
        CEditorStyle loaded;
        ASSERT_EQ(0, loaded.LoadStyle(path.c_str(), 0, false, nullptr, &m_App))
            << ::testing::PrintToString(m_App.BoxTexts());
        for (int d = 0; d < STYLE_DIVISIONS; ++d)
            for (int v = 0; v < StyleVariationCount(d); ++v)
                for (int c = 0; c < STYLE_CHORDS; ++c)
                    for (int r = 0; r < STYLE_PARTS_COUNT; ++r) {
                        const int track = STYLE_TRACK_TABLE[r].Track;
                        ASSERT_EQ(Notes(original.GetElement(d, v, c)->m_Tracks[track]),
                                  Notes(loaded.GetElement(d, v, c)->m_Tracks[track]))
                            << d << " " << v << " " << c << " " << r;
                    }
    }
}

TEST(PlayControlPanel, PositionsPicturesAndAreas)
{
    struct Position {
        int position, resolution, numerator;
        int bar, beat, tick;
    };
    const Position kPanelPositions[] = {
        {0, 120, 4, 0, 0, 0},     {1, 120, 4, 1, 1, 1},   {480, 120, 4, 2, 1, 0},
        {-240, 120, 4, 0, 0, 0},  // the count-in
        {500, 120, 0, 0, 0, 0},   // no numerator
        {500, 0, 4, 0, 0, 0},     {1000, 480, 3, 1, 3, 40},
    };
    for (const Position& p : kPanelPositions) {
        SCOPED_TRACE(p.position);
        const PLAY_PANEL_POSITION shown = PlayPanelPosition(p.position, p.resolution, p.numerator);
        EXPECT_EQ(p.bar, shown.Bar);
        EXPECT_EQ(p.beat, shown.Beat);
        EXPECT_EQ(p.tick, shown.Tick);
    }
    struct Area {
        int area, state;
        int command, value;
        bool soundOff;
    };
    const Area kPanelAreas[] = {
        {PANEL_AREA_STOP, PLAY_STATE_IDLE, PLAY_COMMAND_STOP, -1, false},
        {PANEL_AREA_STOP, PLAY_STATE_PLAYING, PLAY_COMMAND_STOP, -1, false},
        {PANEL_AREA_PLAY, PLAY_STATE_PLAYING, 0, 0, false},
        {PANEL_AREA_PAUSE, PLAY_STATE_PREPARING, PLAY_COMMAND_PAUSE, -1, false},
        {PANEL_AREA_PAUSE, PLAY_STATE_IDLE, 0, 0, false},
        {PANEL_AREA_PLAY, PLAY_STATE_IDLE, PLAY_COMMAND_PLAY, -1, false},
        {PANEL_AREA_FORWARD, PLAY_STATE_IDLE, PLAY_COMMAND_POSITION_REPEAT, 1, false},
        {PANEL_AREA_BACK, PLAY_STATE_IDLE, PLAY_COMMAND_POSITION_REPEAT, -1, false},
        {PANEL_AREA_TEMPO_UP, PLAY_STATE_IDLE, PLAY_COMMAND_TEMPO_REPEAT, 1, false},
        {PANEL_AREA_TEMPO_DOWN, PLAY_STATE_IDLE, PLAY_COMMAND_TEMPO_REPEAT, -1, false},
        {PANEL_AREA_SOUND_OFF, PLAY_STATE_IDLE, 0, 0, true},
        {PANEL_AREA_SOUND_OFF, PLAY_STATE_PLAYING, 0, 0, false},
    };
    for (const Area& a : kPanelAreas) {
        SCOPED_TRACE(a.area * 10 + a.state);
        const PLAY_PANEL_CLICK click = PlayPanelClick(a.area, a.state);
        EXPECT_EQ(a.command, click.Command);
        EXPECT_EQ(a.value, click.Value);
        EXPECT_EQ(a.soundOff, click.SoundOff);
    }
    EXPECT_EQ(PANEL_PICTURE_IDLE, PlayPanelPicture(false, true, PLAY_STATE_PLAYING, 0));
    EXPECT_EQ(PANEL_PICTURE_IDLE, PlayPanelPicture(true, false, PLAY_STATE_PLAYING, 0));
    EXPECT_EQ(PANEL_PICTURE_IDLE, PlayPanelPicture(true, true, PLAY_STATE_STOP, 0));
    EXPECT_EQ(PANEL_PICTURE_PLAYING, PlayPanelPicture(true, true, PLAY_STATE_PREPARING, 0));
    EXPECT_EQ(PANEL_PICTURE_RECORDING, PlayPanelPicture(true, true, PLAY_STATE_PLAYING, CAPTURE_KIND_RECORD));
}
