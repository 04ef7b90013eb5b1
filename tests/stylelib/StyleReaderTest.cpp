/*
 * Reads well-formed style files and checks what ends up in the CStyleZorvan object. A StyleFile is
 * turned into bytes by Build and passed to the reader; the header gives tempo and measure, and a
 * pattern goes by slot and chord to one song of the grid and by part to one track of that song.
 * Several tests read more than once into the same object, so they also depend on a read clearing
 * what the last one left. Asking for a dump changes the result: the bar records are then checked
 * against computed ones, and control events are taken out of the tracks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/stylelib/StyleTestHelpers.h"
#include "tests/support/TestWorld.h"

using namespace stylefile;

namespace {

class StyleReader : public WorldTest {
protected:
    TempFolder& m_Folder = m_World.Folder();
    ScriptedMessageBoxes& m_Boxes = m_World.Boxes();
    CStyleZorvan m_Style;

    // Reads into the fixture's m_Style and passes false for header-only; the tests that want just
    // the header call ReadBytes themselves.
    int Read(const StyleFile& file, bool dump = false, const char* logBase = nullptr)
    {
        return ReadBytes(m_Style, m_Folder, file.Build(), dump, false, logBase);
    }
};

// A style with one pattern in section 0 (and an empty section 1).
StyleFile OnePattern(const std::vector<Block>& blocks, int part = 1, int slot = 1, int chord = 0, int length = 480)
{
    StyleFile file = TwoSections();
    Pattern p;
    p.part = part;
    p.slot = slot;
    p.chord = chord;
    p.length = length;
    p.blocks = blocks;
    file.section0.patterns.push_back(p);
    return file;
}

} // namespace

TEST_F(StyleReader, HeaderGivesTempoAndTimeSignature)
{
    struct Case {
        unsigned tempoMicros;
        int numerator;
        int exponent;
        int tempo;
        int denominator;
    };
    // The tempo value fits microseconds per tick at 120 ticks a quarter: 5000 * 120 = 600000
    // microseconds per beat, and 60000000 / 600000 = 100. 4166 leads to 120.02 and is stored as
    // 120. The denominator is 2 to the power of the exponent, so 3 gives 8, and 0x22 keeps 2 in
    // its low five bits and gives 4.
    const Case cases[] = {
        {4166, 4, 2, 120, 4},
        {5000, 3, 3, 100, 8},
        {4166, 6, 3, 120, 8},
        {4166, 4, 0x22, 120, 4},  // only the low five bits of the exponent count
    };
    for (const Case& c : cases) {
        StyleFile file = TwoSections();
        // Both headers get the same values, because sections with different measures are refused.
        for (Section* s : {&file.section0, &*file.section1}) {
            s->header.tempoMicros = c.tempoMicros;
            s->header.numerator = c.numerator;
            s->header.exponent = c.exponent;
        }
        ASSERT_EQ(Read(file), 0) << c.tempoMicros;
        EXPECT_EQ(m_Style.m_Tempo, c.tempo);
        EXPECT_EQ(m_Style.m_Resolution, 120);
        EXPECT_EQ(m_Style.m_Numerator, c.numerator);
        EXPECT_EQ(m_Style.m_Denominator, c.denominator);
        // The songs hold parameters of their own, which must agree with those of the style object.
        CSongPara* para = m_Style.GetSong(1, 0, 0)->GetParaPtr();
        EXPECT_EQ(para->m_Tempo, c.tempo);
        EXPECT_EQ(para->m_Numerator, c.numerator);
        EXPECT_EQ(para->m_Denominator, c.denominator);
        EXPECT_EQ(para->m_Resolution, 120);
        EXPECT_EQ(m_Style.m_Header[0], 'G');
        // m_Header keeps the raw bytes. Byte 20 is the high byte of the tempo value: 4166 >> 8 is
        // 16.
        EXPECT_EQ(m_Style.m_Header[20], c.tempoMicros >> 8);
    }
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

TEST_F(StyleReader, HeaderOnlyLeavesTheGridEmpty)
{
    StyleFile file = OnePattern({Note(0, 60, 100, 10)});
    file.section0.header.tempoMicros = 5000;
    file.section0.header.numerator = 3;
    file.section0.header.exponent = 3;
    file.section1->header = file.section0.header;
    // The last argument asks for the header alone. The file does hold a pattern for this song, so
    // the null song below shows that the grid was not built.
    ASSERT_EQ(ReadBytes(m_Style, m_Folder, file.Build(), false, true), 0);
    EXPECT_EQ(m_Style.m_Tempo, 100);
    EXPECT_EQ(m_Style.m_Numerator, 3);
    EXPECT_EQ(m_Style.m_Denominator, 8);
    EXPECT_EQ(m_Style.m_Header[24], 3);
    EXPECT_EQ(m_Style.GetSong(1, 0, 0), nullptr);
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

TEST_F(StyleReader, HeaderOnlyWithDumpDumpsTheHeader)
{
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile);
        // Both rounds write into the same folder; a dump left by the first could make the second
        // pass on old text.
        std::remove(m_Folder.File("style.txt").c_str());
        const Bytes bytes = OnePattern({Note(0, 60, 100, 10)}).Build();
        ASSERT_EQ(fromFile ? ReadBytesFromFile(m_Style, m_Folder, bytes, true, true)
                           : ReadBytes(m_Style, m_Folder, bytes, true, true),
                  0);
        const std::string dump = ReadWholeFile(m_Folder.File("style.txt"));
        EXPECT_NE(dump.find("\n****** Header in Section 1 of File *****"), std::string::npos);
        EXPECT_NE(dump.find("File Format:\n071 056  [G 8]"), std::string::npos);
        EXPECT_NE(dump.find("\n\nTempo:\n"), std::string::npos);
        // Only the header: no tables, no second section.
        EXPECT_EQ(dump.find("Divisions in Section"), std::string::npos);
        EXPECT_EQ(dump.find("Header in Section 2"), std::string::npos);
        EXPECT_EQ(m_Style.GetSong(1, 0, 0), nullptr);
    }
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

TEST_F(StyleReader, EveryBlockKindGivesItsEvents)
{
    struct Case {
        const char* name;
        std::vector<Block> blocks;
        std::vector<Ev> events;
    };
    // The first number of a block is the time until the next block, so it delays what follows and
    // not the block itself. The long note lasts 255 + 255 + 45 = 555 ticks. A bank of 0xFF sends
    // no bank controllers. After an NRPN, controllers 99 and 98 are set to 127, which deselects
    // the parameter. Alteration mode and chord voicing share status 0xFE; the 128, which is no
    // MIDI data value, tells them apart.
    const Case cases[] = {
        {"note", {Note(0, 60, 100, 30)}, {{0, 0x90, 60, 100}, {30, 0x80, 60, 0}}},
        {"note of no length starts before it ends", {Note(0, 60, 100, 0)}, {{0, 0x90, 60, 100}, {0, 0x80, 60, 0}}},
        {"note end only (velocity 128 or more)", {{0, 60, 0, 200, 0, 40}}, {{40, 0x80, 60, 0}}},
        {"long note start", {LongNoteStart(0, 60, 100)}, {{0, 0x90, 60, 100}}},
        {"long note", {LongNoteStart(255, 48, 90), LongNoteExtension(255, 48, 90), LongNoteEnd(0, 48, 90, 45)},
         {{0, 0x90, 48, 90}, {555, 0x80, 48, 0}}},
        {"time extender", {TimeExtender(200), Note(0, 60, 1, 1)}, {{200, 0x90, 60, 1}, {201, 0x80, 60, 0}}},
        {"track marker 1", {TrackMarker1(0, 5, 6)}, {{0, 0xF4, 5, 6}}},
        {"track marker 2", {TrackMarker2(0, 3, 4)}, {{0, 0xF5, 3, 4}}},
        {"bar marker", {BarMarker(0, 1, 2)}, {{0, 0xFD, 1, 2}}},
        {"alteration mode", {AlterationMode(0, 7)}, {{0, 0xFE, 7, 128}}},
        {"chord voicing", {ChordVoicing(0, 1, 2)}, {{0, 0xFE, 1, 2}}},
        {"end-of-division indicator", {EndIndicator(0, 1, 2)}, {}},
        {"patch change", {PatchChange(0, 5, 8, 3)}, {{0, 0xB0, 0, 8}, {0, 0xB0, 32, 3}, {0, 0xC0, 5, 0}}},
        {"patch change without bank", {PatchChange(0, 5, 0xFF, 0xFF)}, {{0, 0xC0, 5, 0}}},
        {"controller", {Controller(0, 7, 100)}, {{0, 0xB0, 7, 100}}},
        {"nrpn", {Nrpn(0, 1, 2, 64)},
         {{0, 0xB0, 99, 1}, {0, 0xB0, 98, 2}, {0, 0xB0, 6, 64}, {0, 0xB0, 99, 127}, {0, 0xB0, 98, 127}}},
        {"pitch wheel", {PitchWheel(0, 0, 64)}, {{0, 0xE0, 0, 64}}},
        {"times add up", {Controller(10, 7, 1), Controller(20, 7, 2), Controller(0, 7, 3)},
         {{0, 0xB0, 7, 1}, {10, 0xB0, 7, 2}, {30, 0xB0, 7, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Read(OnePattern(c.blocks)), 0);
        CTrackMIDI* track = PartTrack(m_Style, 1, 0, 1);
        ASSERT_NE(track, nullptr);
        // PlainEvents leaves out the control events that fill the bars; without a dump they are
        // still in the track.
        EXPECT_EQ(PlainEvents(*track), c.events);
    }
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

TEST_F(StyleReader, MfxSwitchGivesTwoSysExMessagesWithChecksum)
{
    ASSERT_EQ(Read(OnePattern({MfxSwitch(0, 2, 3)})), 0);
    CTrackMIDI* track = PartTrack(m_Style, 1, 0, 1);
    std::vector<std::vector<int>> messages;
    for (POSITION pos = track->m_EventList.GetHeadPosition(); pos;) {
        // GetNext returns the current event and moves pos on, so the continue below cannot stall
        // the loop.
        const CEventMIDI& e = track->m_EventList.GetNext(pos);
        if (e.m_Status != 0xF0)
            continue;
        // The event holds 0xF0 as its status and the bytes up to 0xF7 as extended data; joined,
        // they give the whole message.
        std::vector<int> bytes{0xF0};
        for (int i = 0; i < e.m_SizeDataExtended; ++i)
            bytes.push_back(e.m_DataExtended[i]);
        messages.push_back(bytes);
    }
    // Checksums: 128 - (0x18 + 0x12 + 0x29 + 3) % 128 and 128 - (0x18 + 0x12 + 0x2A + 3) % 128.
    const std::vector<std::vector<int>> expected = {
        {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x12, 0x29, 0x03, 0x2A, 0xF7},
        {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x12, 0x2A, 0x03, 0x29, 0xF7},
    };
    // For the first message the sum is 24 + 18 + 41 + 3 = 86, and 128 - 86 = 42 is 0x2A. For the
    // second, 87 leaves 41, which is 0x29.
    EXPECT_EQ(messages, expected);
}

TEST_F(StyleReader, PatternsLandInTheirGridSlotsAndTracksOfBothSections)
{
    // The slot selects kind and variation: 1 gives (1, 0), 15 gives (2, 0) and 9 gives (4, 2). The
    // chord is the third index of the grid. The part selects the track through the order in
    // PART_INDEX_STYLE, so part 3 lands in track 2 and part 0 in track 9.
    StyleFile file = TwoSections();
    Pattern main1;  // section 0, Main 1, BASS, minor
    main1.part = 1;
    main1.slot = 1;
    main1.chord = 1;
    main1.length = 960;
    main1.blocks = {Note(0, 40, 90, 20)};
    Pattern ending1;  // section 1, Ending 1, ACC 2, seventh
    ending1.part = 3;
    ending1.slot = 15;
    ending1.chord = 2;
    ending1.length = 480;
    ending1.blocks = {Note(0, 64, 80, 10)};
    Pattern fillDown3;  // section 0, Fill Down 3, DRUMS, major
    fillDown3.part = 0;
    fillDown3.slot = 9;
    fillDown3.blocks = {Note(0, 36, 127, 5)};
    file.section0.patterns = {main1, fillDown3};
    file.section0.noisyFiller = true;  // entries of indexes without division are skipped
    file.section1->patterns = {ending1};
    file.section1->noisyFiller = true;
    ASSERT_EQ(Read(file), 0);

    CTrackMIDI* bass = &m_Style.GetSong(1, 0, 1)->m_Tracks[1];
    EXPECT_EQ(PlainEvents(*bass), (std::vector<Ev>{{0, 0x90, 40, 90}, {20, 0x80, 40, 0}}));
    // Track names are five characters wide here, which is why a blank follows "Bass".
    EXPECT_EQ(bass->m_Name, CString("Bass "));
    EXPECT_EQ(bass->m_StyleLength, 960);
    EXPECT_EQ(bass->m_StyleSize, 12 + 6 + 6);  // two blocks, two bar records
    CTrackMIDI* acc2 = &m_Style.GetSong(2, 0, 2)->m_Tracks[2];
    EXPECT_EQ(PlainEvents(*acc2), (std::vector<Ev>{{0, 0x90, 64, 80}, {10, 0x80, 64, 0}}));
    EXPECT_EQ(acc2->m_Name, CString("ACC 2"));
    CTrackMIDI* drums = &m_Style.GetSong(4, 2, 0)->m_Tracks[9];
    EXPECT_EQ(PlainEvents(*drums).size(), 2u);
    EXPECT_EQ(drums->m_Name, CString("Drums"));
    // Slots without a pattern keep no events; fill-up 4 and fill-down 4 stay empty songs.
    EXPECT_EQ(m_Style.GetSong(1, 0, 0)->m_Tracks[1].m_EventList.GetCount(), 0);
    EXPECT_EQ(m_Style.GetSong(1, 0, 0)->m_Tracks[1].m_Name, CString("Bass "));
    EXPECT_NE(m_Style.GetSong(3, 3, 0), nullptr);
    EXPECT_EQ(m_Boxes.Count(), 0u);  // a file that ends after section 1 is not broken
}

TEST_F(StyleReader, BarsOfAPatternFollowItsLength)
{
    // Without a dump the control events stay: time extenders up to the bars' end show the bars.
    struct Case {
        int length;
        int extenders;  // every 255 ticks below bars x 480
    };
    // The bars are the length divided by 480, rounded down, but at least one. 1200 gives two bars
    // or 960 ticks, with extenders at 255, 510 and 765; the next at 1020 would lie outside. 1920
    // has room for seven, the last at 1785.
    const Case cases[] = {
        {100, 1},   // below one bar: 1 bar
        {700, 1},   // below two bars: 1 bar
        {1200, 3},  // 2.5 bars: 2 bars
        {1920, 7},  // 4 bars
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ASSERT_EQ(Read(OnePattern({}, 1, 1, 0, c.length)), 0);
        CTrackMIDI* track = PartTrack(m_Style, 1, 0, 1);
        int extenders = 0;
        // The pattern has no blocks of its own, so nothing but extenders may appear.
        for (const Ev& e : TrackEvents(*track)) {
            EXPECT_EQ(e.status, 0xF8);
            ++extenders;
        }
        EXPECT_EQ(extenders, c.extenders);
    }
}

TEST_F(StyleReader, SectionZeroAloneReadsWithItsNotice)
{
    StyleFile file = OnePattern({Note(0, 60, 100, 30)});
    file.section1.reset();
    // A missing section 1 brings a notice and not an error, and section 0 stays usable. A section
    // 1 that starts but is cut short fails with 58 instead.
    ASSERT_EQ(Read(file), 0);
    EXPECT_EQ(PlainEvents(*PartTrack(m_Style, 1, 0, 1)).size(), 2u);
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(),
              "This style does not contain\nINTRO 1, INTRO 2,\nENDING 1, ENDING 2,\nFILL UP 2, FILL DOWN 2");
}

TEST_F(StyleReader, ProgressRunsOverEveryPatternSlotThenEnds)
{
    // The callback below captures nothing, so it can only reach a static. Being static, the list
    // also outlives the test and has to be cleared before use.
    static std::vector<std::pair<int, int>> calls;
    calls.clear();
    CallbackSetProgressBarUpdate(
        [](int position, int range) {
            calls.emplace_back(position, range);
            return 0;
        },
        nullptr);
    ASSERT_EQ(Read(OnePattern({Note(0, 60, 100, 30)})), 0);
    // The callback is set for the whole process. It has to be taken off here, or reads in later
    // tests would go on adding to the list.
    CallbackSetProgressBarUpdate(nullptr, nullptr);
    // 432 steps and one closing call. The range of 864 is twice the number of steps, so reading
    // ends at half of the bar, which the last call states as 50 of 100.
    ASSERT_EQ(calls.size(), 433u);
    for (int i = 0; i < 432; ++i)
        EXPECT_EQ(calls[static_cast<size_t>(i)], std::make_pair(i, 864));
    EXPECT_EQ(calls.back(), std::make_pair(50, 100));
}

TEST_F(StyleReader, FlagIsClearedAndObjectReleasedBeforeReading)
{
    ASSERT_EQ(Read(OnePattern({Note(0, 60, 100, 30)})), 0);
    // The second file uses part 2, so an event still found in part 1 could only come from the
    // first read.
    ASSERT_EQ(Read(OnePattern({Controller(0, 7, 1)}, 2)), 0);
    EXPECT_EQ(PartTrack(m_Style, 1, 0, 1)->m_EventList.GetCount(), 0);
    EXPECT_EQ(PlainEvents(*PartTrack(m_Style, 1, 0, 2)), (std::vector<Ev>{{0, 0xB0, 7, 1}}));

    ASSERT_TRUE(WriteBytes(m_Folder.File("style.stl"), OnePattern({Controller(0, 7, 1)}, 2).Build()));
    // ReadFile is called directly to pass the flag. The path has no extension although the file
    // was written as style.stl, because the reader adds it.
    CString path(m_Folder.File("style").c_str());
    bool flag = true;
    ASSERT_EQ(m_Style.ReadFile(&path, false, &flag, nullptr, false), 0);
    EXPECT_FALSE(flag);
}

namespace {

// What the grid holds, slot by slot and track by track.
std::vector<std::string> GridSummary(CStyleZorvan& style)
{
    // One row per track in a fixed order, so two grids can be compared as plain lists. A missing
    // song gives a row of its own and therefore never equals a song that is merely empty.
    std::vector<std::string> rows;
    for (int k = 0; k < STYLE_KINDS; ++k)
        for (int v = 0; v < STYLE_VARIATIONS; ++v)
            for (int c = 0; c < STYLE_CHORD_TYPES; ++c) {
                CSongMIDI* song = style.GetSong(k, v, c);
                if (!song) {
                    rows.push_back("no song");
                    continue;
                }
                for (const CTrackMIDI& track : song->m_Tracks) {
                    std::string row = std::string(track.m_Name) + " " + std::to_string(track.m_StyleLength) + " " +
                                      std::to_string(track.m_StyleSize) + " " + std::to_string(track.m_Channel);
                    // The control events that fill the bars are left out of the summary.
                    for (const Ev& e : PlainEvents(track))
                        row += " " + std::to_string(e.ticks) + ":" + std::to_string(e.status) + ":" +
                               std::to_string(e.data1) + ":" + std::to_string(e.data2);
                    for (const auto& bar : track.m_BarStates)
                        for (int state : bar)
                            row += "," + std::to_string(state);
                    rows.push_back(row);
                }
            }
    return rows;
}

} // namespace

TEST_F(StyleReader, AReadIntoAUsedObjectGivesWhatAReadIntoANewOneGives)
{
    // The object keeps its grid between reads: nothing of a fuller file may stay.
    StyleFile full = OnePattern({Controller(0, 1, 64), Note(255, 60, 100, 50), TimeExtender(245), Note(0, 62, 100, 50)},
                                1, 1, 0, 1440);
    full.section0.patterns[0].barStates = {BarState{{0x80, 64}}};
    Pattern drums;
    drums.part = 0;
    drums.slot = 9;
    drums.blocks = {Note(0, 36, 127, 5)};
    full.section0.patterns.push_back(drums);
    // Another part, slot, chord and length than in the fuller file, so that events, lengths or bar
    // states left behind would show.
    const StyleFile sparse = OnePattern({Controller(0, 7, 1)}, 2, 3, 2, 960);

    CStyleZorvan fresh;
    ASSERT_EQ(ReadBytes(fresh, m_Folder, sparse.Build(), false, false, nullptr), 0);
    ASSERT_EQ(Read(full), 0);
    // Guards the comparison after the next read: if both files gave the same grid, that would
    // prove nothing.
    ASSERT_NE(GridSummary(m_Style), GridSummary(fresh));
    ASSERT_EQ(Read(sparse), 0);
    EXPECT_EQ(GridSummary(m_Style), GridSummary(fresh));
    // The summary does not include the raw header, so it is compared separately.
    EXPECT_EQ(0, std::memcmp(m_Style.m_Header, fresh.m_Header, sizeof(fresh.m_Header)));

    // A grid missing a song is made whole again.
    STYLE_SONG* slot = m_Style.GetSongData(2, 1, 2);
    // The pointer must be set to null right after the delete, or the object would later use or
    // delete the freed song. The next read then has to create a song for this one slot.
    delete slot->song;
    slot->song = nullptr;
    ASSERT_EQ(Read(sparse), 0);
    EXPECT_EQ(GridSummary(m_Style), GridSummary(fresh));
}

namespace {

// Three bars; a modulation change before the first note, so bar 1's record carries modulation 64.
StyleFile CheckedPattern(const Bytes& barOneEntries)
{
    StyleFile file = OnePattern({Controller(0, 1, 64), Note(255, 60, 100, 50), TimeExtender(245), Note(0, 62, 100, 50)},
                                1, 1, 0, 1440);
    // The entries are pairs of parameter and value, such as 0x80 with 64 for the modulation. The
    // second note starts at 255 + 245 = 500 and so falls into bar 1, whose record is the one
    // replaced here.
    file.section0.patterns[0].barStates = {BarState{barOneEntries}};
    return file;
}

} // namespace

TEST_F(StyleReader, ConversionCheckCountsDifferencesWhileDumping)
{
    struct Case {
        const char* name;
        Bytes entries;
        int row;   // counted row, -1 none
        int slot;
        const char* mark;
    };
    // The computed record has 64 under 0x80 each time. 70 therefore differs, an empty record
    // leaves the value only computed, and 0x81, which nothing in the pattern sets, is only read.
    // Differences under 0x80 are counted in slot 4, those under 0x81 in slot 6.
    const Case cases[] = {
        {"same", {0x80, 64}, -1, 0, nullptr},
        {"different", {0x80, 70}, CONVERSION_DIFFERENT, 4, " ==> ERROR "},
        {"missing in the file", {}, CONVERSION_ONLY_COMPUTED, 4, " ==> ONLY COMPUTED"},
        {"only in the file", {0x80, 64, 0x81, 30}, CONVERSION_ONLY_READ, 6, " ==> ONLY READ "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Read(CheckedPattern(c.entries), true), 0);
        // The same object is read again for each case, so a total of exactly 1 also shows that the
        // counters start from zero with every read.
        int total = 0;
        for (int r = 0; r < 3; ++r)
            total += m_Style.m_Errors.counts[r][CONVERSION_TOTAL];
        if (c.row < 0) {
            EXPECT_EQ(total, 0);
        } else {
            EXPECT_EQ(total, 1);
            // One difference raises two counters of its row, its own slot and the total, so the
            // loop above adds up only the totals.
            EXPECT_EQ(m_Style.m_Errors.counts[c.row][c.slot], 1);
            EXPECT_EQ(m_Style.m_Errors.counts[c.row][CONVERSION_TOTAL], 1);
        }
        std::string dump = ReadWholeFile(m_Folder.File("style.txt"));
        EXPECT_NE(dump.find("Parameter : |     Reference"), std::string::npos);
        if (c.mark) {
            EXPECT_NE(dump.find(c.mark), std::string::npos);
        }
        EXPECT_NE(dump.find("============== END OF FILE =============="), std::string::npos);
        // With a dump the control events are taken out again.
        for (const Ev& e : TrackEvents(*PartTrack(m_Style, 1, 0, 1)))
            EXPECT_TRUE(e.status != 0xF8 && e.status != 0xF9);
    }
    // Without a dump there is no check.
    ASSERT_EQ(Read(CheckedPattern({0x80, 70})), 0);
    EXPECT_EQ(m_Style.m_Errors.counts[CONVERSION_DIFFERENT][CONVERSION_TOTAL], 0);
    for (const auto& box : m_Boxes.Shown())
        ADD_FAILURE() << box.text;
}

TEST_F(StyleReader, RuleLogsGetTheReadAndTheMarkedPattern)
{
    std::string base = m_Folder.File("rules");
    // The dump is needed for the check to run, and 70 against the computed 64 gives the mark that
    // the Error log must contain.
    ASSERT_EQ(Read(CheckedPattern({0x80, 70}), true, base.c_str()), 0);
    const char* kinds[] = {"Error", "Rules.Ignored", "FinalBar", "Decision"};
    for (const char* kind : kinds) {
        // The base is a path without an ending; each log adds its kind and ".log" to it.
        std::string log = ReadWholeFile(base + "." + kind + ".log");
        EXPECT_NE(log.find("\n\n ****** " + m_Folder.File("style.stl") + " \n"), std::string::npos) << kind;
    }
    std::string error = ReadWholeFile(base + ".Error.log");
    EXPECT_NE(error.find("Track: Bass "), std::string::npos);
    EXPECT_NE(error.find(" ==> ERROR "), std::string::npos);
    // The Decision log gets the heading of the read but no track, unlike the Error log.
    EXPECT_EQ(ReadWholeFile(base + ".Decision.log").find("Track:"), std::string::npos);
    // The second pass leaves the pattern's events once, without control events.
    EXPECT_EQ(TrackEvents(*PartTrack(m_Style, 1, 0, 1)).size(), 5u);
}
