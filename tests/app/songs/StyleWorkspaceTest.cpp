// The style workspace: a style file made with the style-file builder loaded into the grid, adapted
// (merged sub-tracks, general assignment, loops), selected element by element, written and read
// back; element loops; titles.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "app/shared/OperationMode.h"
#include "app/songs/CEditorStyle.h"
#include "tests/app/songs/SongTestSupport.h"
#include "tests/stylelib/StyleFileBuilder.h"

namespace {

using namespace stylefile;

// Style parts of the builder: 0 drums (track 9), 1 bass (track 1), 2 ACC 1 (track 0).
constexpr int kDrums = 0;
constexpr int kBass = 1;
// Division slots of the builder: MAIN 1 and MAIN 2 (grid MAIN, variations 0 and 1).
constexpr int kMain1 = 1;
constexpr int kMain2 = 7;

Pattern BassPattern(int slot, std::vector<Block> blocks)
{
    Pattern p;
    p.part = kBass;
    p.slot = slot;
    p.length = 4 * RESOLUTION;
    p.blocks = std::move(blocks);
    return p;
}

// MAIN 1: the bass plays sound A (program 33) then sound B (program 34); MAIN 2 only sound B; the
// drums play in MAIN 2 with their kit.
StyleFile SmallStyle()
{
    StyleFile file = TwoSections();
    file.section0.header.tempoMicros = 5000;  // 100 BPM
    file.section0.patterns.push_back(BassPattern(
        kMain1, {PatchChange(0, 33, 0, 0), Note(60, 40, 100, 60), PatchChange(0, 34, 0, 0), Note(60, 43, 100, 60)}));
    file.section0.patterns.push_back(BassPattern(kMain2, {PatchChange(0, 34, 0, 0), Note(100, 45, 100, 100)}));
    Pattern drums;
    drums.part = kDrums;
    drums.slot = kMain2;
    drums.length = 4 * RESOLUTION;
    drums.blocks = {PatchChange(0, 0, 120, 0), Note(120, 36, 110, 30), Note(120, 38, 110, 30)};
    file.section0.patterns.push_back(drums);
    return file;
}

class StyleWorkspaceTest : public SongTest {
protected:
    void SetUp() override
    {
        SongTest::SetUp();
        MakeArranger(m_Ql);
        m_App.m_InstrumentChoice = INSTRUMENT_QL_4M;
        m_App.m_OriginalChoice = INSTRUMENT_QL_4M;
    }

    std::string WriteStyle(const StyleFile& file, const char* name = "Groove")
    {
        const std::string path = m_World.File(std::string(name) + ".stl");
        EXPECT_TRUE(WriteBytes(path, file.Build()));
        return path;
    }

    static std::vector<int> SubTracksOfNotes(const CEditorTrack& track)
    {
        std::vector<int> out;
        for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
            const CEventMIDI& e = track.m_EventList.GetNext(pos);
            if ((e.m_Status & 0xF0) == 0x90)
                out.push_back(e.m_SubChannel);
        }
        return out;
    }

    static std::vector<int> Programs(const CEditorTrack& track)
    {
        std::vector<int> out;
        for (POSITION pos = track.m_PatchList.GetHeadPosition(); pos;)
            out.push_back(track.m_PatchList.GetNext(pos).m_Program);
        return out;
    }
};

} // namespace

TEST_F(StyleWorkspaceTest, AStyleFileLoadsIntoTheGridAndIsAdapted)
{
    const std::string path = WriteStyle(SmallStyle());
    CEditorStyle style;
    ASSERT_EQ(0, style.LoadStyle(path.c_str(), 0, false, nullptr, &m_App)) << ::testing::PrintToString(m_App.BoxTexts());
    EXPECT_EQ(5, style.m_Divisions);
    EXPECT_EQ(4, style.m_Variations);
    EXPECT_EQ(3, style.m_ChordTypes);
    EXPECT_EQ(STYLE_SOURCE_STYLE_FILE, style.m_SourceKind);
    EXPECT_EQ(100, style.GetTempo());
    EXPECT_EQ(120, style.GetResolution());
    // The header as the library read it: the style's name is in it.
    const std::string header(reinterpret_cast<const char*>(style.m_Header), sizeof style.m_Header);
    EXPECT_NE(std::string::npos, header.find("FIXTURE"));
    // MAIN 2 MAJOR is current.
    EXPECT_EQ(1, style.GetDivision());
    EXPECT_EQ(1, style.GetVariation());
    EXPECT_EQ(0, style.GetChordType());
    CString title;
    style.GetTitle(&title, true);
    EXPECT_EQ("Groove: MAIN 2 - MAJOR", std::string(title));
    style.GetTitle(&title, false);
    EXPECT_EQ("Groove: MAIN 2", std::string(title));
    EXPECT_FALSE(style.IsNotFrozen());
    EXPECT_FALSE((style.m_Modified != 0));

    // The general bass track gathers both sounds; MAIN 2's only sound keeps the number it has
    // there (2), so its notes are sub-track 2.
    EXPECT_EQ((std::vector<int>{33, 34}), Programs(style.m_Tracks[1]));
    CEditorSong* main1 = style.GetElement(1, 0, 0);
    CEditorSong* main2 = style.GetElement(1, 1, 0);
    ASSERT_NE(nullptr, main1);
    ASSERT_NE(nullptr, main2);
    EXPECT_EQ((std::vector<int>{1, 2}), SubTracksOfNotes(main1->m_Tracks[1]));
    EXPECT_EQ((std::vector<int>{2}), SubTracksOfNotes(main2->m_Tracks[1]));
    ASSERT_EQ(1, main2->m_Tracks[1].m_PatchList.GetCount());
    EXPECT_EQ(2, main2->m_Tracks[1].m_PatchList.GetHead().GetSubIndex());
    // The element masks of the general snapshots: MAIN 1 (bit 4) for both, MAIN 2 (bit 5) for B.
    EXPECT_EQ(1 << 4, style.m_Tracks[1].m_PatchList.GetHead().m_ElementMask);
    EXPECT_EQ(1 << 4 | 1 << 5, style.m_Tracks[1].m_PatchList.GetTail().m_ElementMask);

    // Every element received the general assignment: bass sounds on part 1, sub-parts 0 and 1.
    for (CEditorSong* element : {main1, main2}) {
        int bass = 0;
        for (const CSubstitute& s : element->m_Substitutes)
            if (s.m_Track == 1) {
                EXPECT_EQ(INSTRUMENT_QL_4M, s.m_InstrumentId);
                EXPECT_EQ(1, s.m_PartIndex);
                EXPECT_EQ(bass++, s.m_SubPart);
            }
        EXPECT_EQ(2, bass);
        EXPECT_EQ(1, element->m_Tracks[1].m_SettingsScope);
    }
    EXPECT_EQ(style.m_Substitutes.size(), main2->m_Substitutes.size());
    // MAIN tracks loop, others do not; the current element's loops are adapted.
    EXPECT_EQ(1, main2->m_Tracks[1].m_Loop);
    EXPECT_EQ(1, main2->m_Tracks[9].m_Loop);
    EXPECT_EQ(0, main2->m_Tracks[3].m_Loop);
    EXPECT_EQ(0, style.GetElement(0, 0, 0)->m_Tracks[1].m_Loop);
    EXPECT_EQ(480, main2->m_Tracks[9].m_LoopLength);
    EXPECT_EQ(std::make_pair(path, FOLDER_KIND_STYLE_FILE), m_App.m_Folders.back());
}

TEST_F(StyleWorkspaceTest, TheStyleIsWrittenAndReadBack)
{
    const std::string path = WriteStyle(SmallStyle());
    CEditorStyle style;
    ASSERT_EQ(0, style.LoadStyle(path.c_str(), 0, false, nullptr, &m_App));
    const std::string copy = m_World.File("Copy.stl");
    EXPECT_EQ(0, style.SaveAs(copy.c_str(), STYLE_SOURCE_STYLE_FILE, 0));
    EXPECT_FALSE((style.m_Modified != 0));

    CEditorStyle again;
    ASSERT_EQ(0, again.LoadStyle(copy.c_str(), 0, false, nullptr, &m_App));
    EXPECT_EQ(style.GetTempo(), again.GetTempo());
    // The header names the file it was written to.
    const std::string header(reinterpret_cast<const char*>(again.m_Header), sizeof again.m_Header);
    EXPECT_NE(std::string::npos, header.find("Copy"));
    for (int d = 0; d < STYLE_DIVISIONS; ++d)
        for (int v = 0; v < STYLE_VARIATIONS_COUNT; ++v)
            for (int c = 0; c < STYLE_CHORDS; ++c)
                for (int t : {0, 1, 9}) {
                    std::vector<std::string> before = Describe(style.GetElement(d, v, c)->m_Tracks[t]);
                    std::vector<std::string> after = Describe(again.GetElement(d, v, c)->m_Tracks[t]);
                    EXPECT_EQ(before, after) << d << " " << v << " " << c << " track " << t;
                }
    EXPECT_FALSE(SubTracksOfNotes(again.GetElement(1, 1, 0)->m_Tracks[1]).empty());
}

TEST_F(StyleWorkspaceTest, ExtensionsAndFilesThatAreNotStyles)
{
    CEditorStyle style;
    // The extension is compared without case.
    const std::string upper = WriteStyle(SmallStyle(), "Upper");
    const std::string renamed = m_World.File("Upper.STL");
    ASSERT_EQ(0, std::rename(upper.c_str(), renamed.c_str()));
    EXPECT_EQ(0, style.LoadStyle(renamed.c_str(), 0, false, nullptr, &m_App));

    CEditorStyle other;
    EXPECT_EQ(1, other.LoadStyle(m_World.File("Sound.wav").c_str(), 0, false, nullptr, &m_App));
    EXPECT_EQ("File extension *.wav is not a style file!", m_App.BoxTexts().back());
    EXPECT_EQ(-2, other.LoadStyle(renamed.c_str(), 1, false, nullptr, &m_App));

    // A missing style file fails and leaves the style empty.
    EXPECT_NE(0, other.LoadStyle(m_World.File("Missing.stl").c_str(), 0, false, nullptr, &m_App));
    EXPECT_EQ(0, other.m_Divisions);
    EXPECT_EQ(nullptr, other.GetElement(1, 1, 0));

    // The original-instrument dialog cancelled: the load fails, nothing kept.
    m_App.m_OriginalChoice = FakeSongApplication::kCancel;
    CEditorStyle cancelled;
    EXPECT_NE(0, cancelled.LoadStyle(renamed.c_str(), 0, false, nullptr, &m_App));
    EXPECT_EQ(0, cancelled.m_Divisions);
}

TEST_F(StyleWorkspaceTest, AYamahaStyleFileIsOpenedButGivesNoElements)
{
    const std::string path = m_World.File("Pop.sty");
    ASSERT_TRUE(WriteBytes(path, Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6}));
    CEditorStyle style;
    const size_t boxes = m_App.BoxTexts().size();
    EXPECT_EQ(0, style.LoadStyle(path.c_str(), 0, false, nullptr, &m_App));
    EXPECT_EQ(STYLE_SOURCE_YAMAHA, style.m_SourceKind);
    EXPECT_EQ(nullptr, style.GetCurrentElement(nullptr, nullptr, nullptr));
    ASSERT_GT(m_App.BoxTexts().size(), boxes);
    EXPECT_EQ("Selected Style Module not defined in Style!", m_App.BoxTexts().back());
    EXPECT_EQ(std::make_pair(path, FOLDER_KIND_YAMAHA_STYLE), m_App.m_Folders.back());
    // It is not written back: nothing is saved and the modified flag stays.
    style.SetModifiedFlag();
    EXPECT_EQ(1, style.SaveAs(m_World.File("Pop.stl").c_str(), STYLE_SOURCE_YAMAHA, 0));
    EXPECT_TRUE((style.m_Modified != 0));
    EXPECT_FALSE(std::filesystem::exists(m_World.File("Pop.stl")));

    // A missing one fails.
    CEditorStyle missing;
    EXPECT_NE(0, missing.LoadStyle(m_World.File("None.sty").c_str(), 0, false, nullptr, &m_App));
}

TEST_F(StyleWorkspaceTest, MainLoopsCoverTheLastEventInWholeBars)
{
    struct Case {
        int lastTick;
        int expectedLength;
    };
    const Case cases[] = {{479, 480}, {480, 480}, {600, 960}, {0, 480}, {959, 960}};
    for (const Case& c : cases) {
        CEditorStyle style;
        style.Reset(&m_App);
        ASSERT_EQ(0, style.AllocateElements(5, 4, 3));
        style.SetTempo(120);
        CEditorSong* element = style.GetElement(STYLE_DIVISION_MAIN, 0, 0);
        AddEvents(element->m_Tracks[2], {MakeEvent(0, 0x92, 60, 90), MakeEvent(c.lastTick, 0x82, 60)});
        style.SetMainLoops(true);
        style.PrepareElements();
        element->MoveEndEventsIntoBars();  // as the adaption does
        style.AdaptElementLoops(element);
        EXPECT_EQ(c.expectedLength, element->m_Tracks[2].m_LoopLength) << c.lastTick;
        EXPECT_EQ(1, element->m_LoopsAdapted);
        // Adapted once: a later call only restarts the passes.
        element->m_Tracks[2].m_LoopPass = 3;
        style.AdaptElementLoops(element);
        EXPECT_EQ(0, element->m_Tracks[2].m_LoopPass);
        EXPECT_EQ(c.expectedLength, element->m_Tracks[2].m_LoopLength);
        EXPECT_EQ(0, style.GetElement(0, 0, 0)->m_Tracks[2].m_Loop);
        EXPECT_EQ(0, element->m_Tracks[3].m_Loop);
    }
}

TEST_F(StyleWorkspaceTest, ElementSelectionTitlesAndTheGrid)
{
    const std::string path = WriteStyle(SmallStyle());
    CEditorStyle style;
    ASSERT_EQ(0, style.LoadStyle(path.c_str(), 0, false, nullptr, &m_App));
    // The fourth variation of a FILL means the third.
    EXPECT_TRUE(style.SelectElement(STYLE_DIVISION_FILL_UP, 3, 2, false));
    EXPECT_EQ(STYLE_DIVISION_FILL_UP, style.GetDivision());
    EXPECT_EQ(2, style.GetVariation());
    EXPECT_EQ(2, style.GetChordType());
    CString title;
    style.GetTitle(&title, true);
    EXPECT_EQ("Groove: FILL-UP 3 - 7th", std::string(title));
    EXPECT_TRUE(style.SelectElement(STYLE_DIVISION_MAIN, 3, 1, false));
    EXPECT_EQ(3, style.GetVariation());
    EXPECT_FALSE(style.SelectElement(-1, 0, 0, false));
    EXPECT_EQ("Selected Style Module not defined in Style!", m_App.BoxTexts().back());

    // Unconfirmed modifications are offered for freezing first (No: not frozen).
    style.SetModifiedFlag();
    m_App.m_BoxAnswers.push_back(IDNO);
    EXPECT_TRUE(style.SelectElement(STYLE_DIVISION_MAIN, 1, 0, false));
    EXPECT_NE(std::string::npos, m_App.BoxTexts().back().find("have not been confirmed (frozen) yet."));
    EXPECT_TRUE(m_App.m_FreezeOpened.empty());

    // Outside the grid: none; the grid freed: no element, no title suffix.
    EXPECT_EQ(nullptr, style.GetElement(5, 0, 0));
    EXPECT_EQ(nullptr, style.GetElement(0, 4, 0));
    EXPECT_EQ(nullptr, style.GetElement(0, 0, 3));
    style.Clear();
    EXPECT_EQ(nullptr, style.GetCurrentElement(nullptr, nullptr, nullptr));
    EXPECT_EQ(-1, style.GetDivision());
    style.GetTitle(&title, true);
    EXPECT_EQ("", std::string(title));
}

TEST_F(StyleWorkspaceTest, AMarkedSongFillsTheAssignedElementTracks)
{
    // Two sections of one bar each (480 ticks a quarter): "Main A" and "Fill"; channel 3 plays a
    // note in each, channel 5 one in the first.
    CSongMIDI file;
    file.m_Para.ParaSet(4, 4, 480, 100);
    AddEvents(file.m_MasterTrack, {MakeMeta(0, 0x06, {'M', 'a', 'i', 'n', ' ', 'A'}),
                                   MakeMeta(1920, 0x06, {'F', 'i', 'l', 'l'})});
    AddEvents(file.m_Tracks[1], {MakeEvent(0, 0x92, 60, 90), MakeEvent(480, 0x82, 60), MakeEvent(1920, 0x92, 64, 80),
                                 MakeEvent(2400, 0x82, 64), MakeEvent(3840, 0x82, 64)});
    AddEvents(file.m_Tracks[2], {MakeEvent(240, 0x94, 40, 70), MakeEvent(720, 0x84, 40)});
    CString base = m_World.File("Marked").c_str();
    ASSERT_EQ(0, file.Write(&base, 1, false));

    int markers = -1;
    m_App.m_ImportDialog = [&markers](CEditorStyle* style, CSongMIDI* song) {
        markers = song->m_MarkerCount;
        const int channel3 = 2;
        const int channel5 = 4;
        const int first = 0;
        const int second = 1;
        // MAIN 1: ACC 1 (track 0) from channel 3 of "Main A"; the bass (track 1) from channel 5.
        style->GetElement(1, 0, 0)->m_Tracks[0].SetStyleAssignment(1, &channel3, &first);
        style->GetElement(1, 0, 0)->m_Tracks[1].SetStyleAssignment(4, &channel5, &first);
        // FILL-UP 1: ACC 1 from channel 3 of "Fill"; a track marked as excluded (bit 3) stays empty.
        style->GetElement(3, 0, 0)->m_Tracks[0].SetStyleAssignment(1, &channel3, &second);
        style->GetElement(3, 0, 0)->m_Tracks[2].SetStyleAssignment(9, &channel3, &second);
        return IDOK;
    };
    CEditorStyle style;
    ASSERT_EQ(0, style.LoadStyle(m_World.File("Marked.mid").c_str(), 0, false, nullptr, &m_App))
        << ::testing::PrintToString(m_App.BoxTexts());
    EXPECT_EQ(2, markers);
    EXPECT_EQ(STYLE_SOURCE_MIDI_FILE, style.m_SourceKind);
    // One resolution for style and elements: 120; the events shifted to 0 and on the track's channel.
    EXPECT_EQ(120, style.GetResolution());
    CEditorSong* main1 = style.GetElement(1, 0, 0);
    EXPECT_EQ(120, main1->GetResolution());
    auto plain = [](const CTrackMIDI& track) {
        std::vector<std::string> out;
        for (std::string text : Describe(track))
            out.push_back(text.substr(0, text.rfind(':')));
        return out;
    };
    EXPECT_EQ((std::vector<std::string>{"0:90:60:90", "120:80:60:0"}), plain(main1->m_Tracks[0]));
    EXPECT_EQ((std::vector<std::string>{"60:91:40:70", "180:81:40:0"}), plain(main1->m_Tracks[1]));
    CEditorSong* fill = style.GetElement(3, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"0:90:64:80", "120:80:64:0"}), plain(fill->m_Tracks[0]));
    EXPECT_FALSE(fill->m_Tracks[2].HasEvents());
    EXPECT_FALSE(style.GetElement(1, 1, 0)->m_Tracks[0].HasEvents());

    // A style from a MIDI file is not written back as one: nothing saved, still modified.
    style.SetModifiedFlag();
    EXPECT_EQ(1, style.SaveAs(m_World.File("Back.mid").c_str(), STYLE_SOURCE_MIDI_FILE, 0));
    EXPECT_NE(0, style.m_Modified);

    // The import dialog cancelled: nothing loaded.
    m_App.m_ImportDialog = [](CEditorStyle*, CSongMIDI*) { return IDCANCEL; };
    CEditorStyle cancelled;
    EXPECT_NE(0, cancelled.LoadStyle(m_World.File("Marked.mid").c_str(), 0, false, nullptr, &m_App));
    EXPECT_EQ(0, cancelled.m_Divisions);
}

TEST_F(StyleWorkspaceTest, TheModifiedMarkReachesTheDocumentOfTheEditorModeOnly)
{
    StartPlayer();
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLE_EDITOR);
    m_Player.SetMode(OPERATION_MODE_STYLE_EDITOR);
    ASSERT_EQ(0, m_Player.LoadStyle(WriteStyle(SmallStyle()).c_str(), false, false));
    CEditorStyle* style = m_Player.GetStyle();
    ASSERT_NE(nullptr, style);
    CEditorSong* song = InstallSong();
    struct Case {
        int mode;
        bool songMarked, styleMarked;
    };
    const Case cases[] = {
        {OPERATION_MODE_SONG_EDITOR, true, false},
        {OPERATION_MODE_STYLE_EDITOR, false, true},
        {OPERATION_MODE_STYLES_INSTRUMENT, false, false},
        {OPERATION_MODE_SONGS_THRU, false, false},
    };
    for (const Case& c : cases) {
        song->ResetModifiedFlag();
        style->ResetModifiedFlag();
        m_Player.SetModifiedFlag(c.mode);
        EXPECT_EQ(c.songMarked, song->GetModifiedFlag()) << c.mode;
        EXPECT_EQ(c.styleMarked, style->GetModifiedFlag()) << c.mode;
    }
    song->ResetModifiedFlag();
    style->ResetModifiedFlag();
}

TEST_F(StyleWorkspaceTest, ClosingAModifiedStyleKeepsItWhenItsSaveIsCancelledOrFails)
{
    StartPlayer();
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLE_EDITOR);
    m_Player.SetMode(OPERATION_MODE_STYLE_EDITOR);
    const std::string path = WriteStyle(SmallStyle());
    ASSERT_EQ(0, m_Player.LoadStyle(path.c_str(), false, false));
    CEditorStyle* style = m_Player.GetStyle();
    ASSERT_NE(nullptr, style);
    style->SetModifiedFlag();

    struct Case {
        int answer;
        std::string file;  // the save dialog's answer ("" cancels)
        bool closed;
    };
    const Case cases[] = {
        {IDYES, "", false},                                            // cancelled
        {IDYES, m_World.File("no-such-folder/Groove.stl"), false},    // the write fails
        {IDYES, m_World.File("Saved.stl"), true},
    };
    for (const Case& c : cases) {
        m_App.m_BoxAnswers.push_back(c.answer);
        if (c.file.find("no-such") != std::string::npos)
            m_App.m_BoxAnswers.push_back(IDOK);  // the write error
        m_App.m_Files = {c.file};
        EXPECT_EQ(c.closed, m_Player.CloseStyle()) << c.file;
        if (!c.closed) {
            EXPECT_EQ(style, m_Player.GetStyle());
            EXPECT_TRUE(style->GetModifiedFlag());
        }
    }
    EXPECT_EQ(nullptr, m_Player.GetStyle());
    EXPECT_TRUE(std::filesystem::exists(m_World.File("Saved.stl")));

    // No: closed without saving.
    ASSERT_EQ(0, m_Player.LoadStyle(path.c_str(), false, false));
    m_Player.GetStyle()->SetModifiedFlag();
    m_App.m_BoxAnswers.push_back(IDNO);
    EXPECT_TRUE(m_Player.CloseStyle());
    EXPECT_EQ(nullptr, m_Player.GetStyle());
}

TEST_F(StyleWorkspaceTest, OpeningAStyleFileOffersItsKindAndShowsTheElement)
{
    StartPlayer();
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLE_EDITOR);
    m_Player.SetMode(OPERATION_MODE_STYLE_EDITOR);
    m_App.m_Settings.m_FolderStylesZorvan = m_World.Folder().Path().c_str();
    const std::string path = WriteStyle(SmallStyle());
    m_App.m_Files = {path};
    EXPECT_EQ(0, m_Player.OpenStyleFile(2, false));
    ASSERT_NE(nullptr, m_Player.GetStyle());
    EXPECT_EQ("Zorvan Style (*.stl)|*.stl|", m_App.m_FileRequests.back().filter);
    EXPECT_EQ(m_World.File("New.stl"), m_App.m_FileRequests.back().proposed);
    EXPECT_EQ(1, m_App.m_EditorViews);
    EXPECT_TRUE(m_App.m_PanelOpen);
    EXPECT_EQ(1, m_Player.GetStyle()->GetVariation());

    struct Case {
        int kind;
        const char* filter;
    };
    const Case cases[] = {{3, "Yamaha Style (*.sty)|*.sty|"}, {5, "Standard MIDI File (*.mid)|*.mid|"}};
    for (const Case& c : cases) {
        m_App.m_Files = {""};  // cancelled
        EXPECT_EQ(1, m_Player.OpenStyleFile(c.kind, false));
        EXPECT_EQ(c.filter, m_App.m_FileRequests.back().filter);
    }
    const size_t requests = m_App.m_FileRequests.size();
    EXPECT_EQ(1, m_Player.OpenStyleFile(7, false));  // no such kind
    EXPECT_EQ(requests, m_App.m_FileRequests.size());
}

// Style elements from a marked MIDI file: the loaded style is asked about but not closed; a read
// that ends without a style (the import dialog cancelled) leaves it loaded and modified, a read
// that gives one replaces it by a new style.
TEST_F(StyleWorkspaceTest, ImportedElementsReplaceTheLoadedStyleOnlyOnceTheyAreRead)
{
    StartPlayer();
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLE_EDITOR);
    m_Player.SetMode(OPERATION_MODE_STYLE_EDITOR);
    ASSERT_EQ(0, m_Player.LoadStyle(WriteStyle(SmallStyle()).c_str(), false, false));
    CEditorStyle* loaded = m_Player.GetStyle();
    ASSERT_NE(nullptr, loaded);
    loaded->SetModifiedFlag();

    CSongMIDI file;
    file.m_Para.ParaSet(4, 4, 480, 100);
    AddEvents(file.m_MasterTrack, {MakeMeta(0, 0x06, {'M', 'a', 'i', 'n'})});
    AddEvents(file.m_Tracks[1], {MakeEvent(0, 0x92, 60, 90), MakeEvent(480, 0x82, 60)});
    CString base = m_World.File("Marked").c_str();
    ASSERT_EQ(0, file.Write(&base, 1, false));
    const std::string marked = m_World.File("Marked.mid");

    // The user keeps the modifications: nothing is read.
    m_App.m_BoxAnswers.push_back(IDNO);
    m_App.m_Files = {marked};
    int dialogs = 0;
    m_App.m_ImportDialog = [&dialogs](CEditorStyle*, CSongMIDI*) {
        ++dialogs;
        return IDCANCEL;
    };
    EXPECT_EQ(SONG_DISCARD_REFUSED, m_Player.OpenStyleFile(5, false));
    EXPECT_EQ(loaded, m_Player.GetStyle());
    EXPECT_EQ(0, dialogs);

    // The import dialog cancelled: the read ends without a style, the loaded one stays as it was.
    m_App.m_BoxAnswers.push_back(IDYES);
    m_App.m_Files = {marked};
    EXPECT_NE(0, m_Player.OpenStyleFile(5, false));
    EXPECT_EQ(1, dialogs);
    EXPECT_EQ(loaded, m_Player.GetStyle());
    EXPECT_TRUE(loaded->GetModifiedFlag());
    EXPECT_EQ(STYLE_SOURCE_STYLE_FILE, loaded->m_SourceKind);
    EXPECT_EQ(1, loaded->GetVariation());

    // Confirmed: a new style of the marked song takes the loaded one's place.
    m_App.m_BoxAnswers.push_back(IDYES);
    m_App.m_Files = {marked};
    m_App.m_ImportDialog = [&dialogs](CEditorStyle* style, CSongMIDI*) {
        ++dialogs;
        const int channel3 = 2;
        const int first = 0;
        style->GetElement(1, 1, 0)->m_Tracks[0].SetStyleAssignment(1, &channel3, &first);
        return IDOK;
    };
    ASSERT_EQ(0, m_Player.OpenStyleFile(5, false)) << ::testing::PrintToString(m_App.BoxTexts());
    EXPECT_EQ(2, dialogs);
    CEditorStyle* imported = m_Player.GetStyle();
    ASSERT_NE(nullptr, imported);
    EXPECT_EQ(STYLE_SOURCE_MIDI_FILE, imported->m_SourceKind);
    EXPECT_TRUE(imported->GetElement(1, 1, 0)->m_Tracks[0].HasEvents());
    EXPECT_EQ(marked, m_App.m_Recent.back());
}
