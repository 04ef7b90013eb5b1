// Writes the seed files of the fuzz target fuzz_style_read into the folder named by
// VEXA_STYLE_SEEDS. Run on demand: test_stylelib --gtest_also_run_disabled_tests
// --gtest_filter='*FuzzSeeds*'.
#include <gtest/gtest.h>

#include "tests/stylelib/StyleTestHelpers.h"

using namespace stylefile;

// Builds three files from one shared pattern: section 0 alone, two sections, and two sections with
// keywords. Each is then read back, so a seed the reader rejects fails the run.
TEST(StyleFuzzSeeds, DISABLED_Write)
{
    const char* folder = std::getenv("VEXA_STYLE_SEEDS");
    ASSERT_NE(folder, nullptr);
    const std::string dir = folder;

    // One pattern mixes many kinds of block, so that every seed takes the reader through many of
    // its branches.
    Pattern blocks;
    blocks.blocks = {PatchChange(0, 5, 8, 3), Controller(0, 1, 64), Note(30, 60, 100, 30), LongNoteStart(255, 48, 90),
                     LongNoteExtension(255, 48, 90), LongNoteEnd(0, 48, 90, 45), MfxSwitch(0, 2, 3),
                     TrackMarker1(0, 5, 6), TrackMarker2(0, 3, 4), BarMarker(0, 1, 2), AlterationMode(0, 7),
                     ChordVoicing(0, 1, 2), EndIndicator(0, 1, 2), Nrpn(0, 1, 2, 64), PitchWheel(0, 0, 64),
                     TimeExtender(200), Note(0, 62, 100, 0)};
    blocks.length = 960;
    blocks.barStates = {BarState{{0x80, 64, 0x88, 5, 8, 3}}};

    StyleFile section0;
    section0.section0.patterns = {blocks};
    ASSERT_TRUE(WriteBytes(dir + "/section0.stl", section0.Build()));

    // Starts from TwoSections because section1 is dereferenced below and has to exist.
    StyleFile both = TwoSections();
    both.section0.patterns = {blocks};
    Pattern intro1;
    intro1.part = 0;
    intro1.slot = 12;
    intro1.chord = 2;
    intro1.blocks = {Note(0, 36, 127, 10), Note(120, 38, 100, 10), Controller(0, 10, 20)};
    both.section1->patterns = {intro1};
    ASSERT_TRUE(WriteBytes(dir + "/two-sections.stl", both.Build()));

    StyleFile keywords = TwoSections();
    keywords.section0.patterns = {blocks};
    Keywords k;
    // Seven tone lists are made but only the first gets an entry; the other six stay empty.
    k.tones = std::vector<std::vector<Tone>>(7);
    k.tones[0] = {Tone::Make(33, 0, 71)};
    keywords.keywords = k;
    ASSERT_TRUE(WriteBytes(dir + "/keywords.stl", keywords.Build()));

    // Every seed reads without failure.
    for (const char* name : {"section0", "two-sections", "keywords"}) {
        // Made anew for each seed, so the count below belongs to that file alone.
        ScriptedMessageBoxes boxes;
        CStyleZorvan style;
        // The path is given without the .stl ending under which the seeds were written.
        CString path((dir + "/" + name).c_str());
        EXPECT_EQ(style.ReadFile(&path, false, nullptr, nullptr, false), 0) << name;
        EXPECT_LE(boxes.Count(), 1u) << name;  // section0: the notice of the missing section 1
    }
}
