/*
 * Checks how CStyleZorvan reads the blocks that follow the patterns in a style file: one-touch
 * settings, the make-up of tones and kits per part, the common block and the equalizers. A test
 * fills a Keywords value, lets the helpers build a complete file around it, reads that and looks
 * at the public fields of the style object. A fault in these blocks leaves the return value at 0,
 * so the message boxes and the filled fields are what tell the outcome. One-touch data that was
 * read stays when a later block is bad.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "data/patchcharts/PatchCharts.h"
#include "tests/stylelib/StyleTestHelpers.h"
#include "tests/support/TestWorld.h"

using namespace stylefile;

namespace {

// gtest builds a new fixture for each test, so m_Style starts out empty. The two references own
// nothing; they point into m_World, which the base class has built before they are bound.
class StyleKeywords : public WorldTest {
protected:
    TempFolder& m_Folder = m_World.Folder();
    ScriptedMessageBoxes& m_Boxes = m_World.Boxes();
    CStyleZorvan m_Style;

    // One note in section 0 puts a real pattern in front of the keyword blocks; no assertion here
    // looks at its values.
    static StyleFile WithKeywords(const Keywords& keywords)
    {
        StyleFile file = TwoSections();
        Pattern p;
        p.blocks = {Note(0, 60, 100, 10)};
        file.section0.patterns.push_back(p);
        file.keywords = keywords;
        return file;
    }

    int Read(const Keywords& keywords, bool dump = false)
    {
        return ReadBytes(m_Style, m_Folder, WithKeywords(keywords).Build(), dump);
    }

    // Looks at the pointers as well as the counts, so a part whose counts were reset while its
    // arrays were kept still fails.
    bool MakeUpEmpty() const
    {
        for (const MAKEUP_PART_TYPE& part : m_Style.m_MakeUp)
            if (part.toneCount || part.kitCount || part.tones || part.kits)
                return false;
        return true;
    }
};

// Copies the record into a Bytes value, because comparing two raw pointers would compare
// addresses. The record must hold at least 8 bytes.
Bytes Eq(const unsigned char* record)
{
    return Bytes(record, record + 8);
}

} // namespace

TEST_F(StyleKeywords, InstrumentBlocksFillOneTouchMakeUpAndEqualizers)
{
    Keywords k;
    k.kits = {Kit::Make(25, 0, 0, {36, 38, 42}), Kit::Make(26, 5, 1, {40, 50})};
    // Index 0 is BASS and lands in m_MakeUp[1], index 6 is ACC 6 and lands in m_MakeUp[7];
    // m_MakeUp[0] belongs to the kits. The seven empty lists replace the tones that a default
    // Keywords brings along.
    k.tones = std::vector<std::vector<Tone>>(7);
    k.tones[0] = {Tone::Make(33, 0, 71), Tone::Make(34, 8, 71)};  // BASS
    k.tones[6] = {Tone::Make(48, 0, 71)};                           // ACC 6
    k.tones[6][0].equalizer = {10, 11, 12, 13, 14, 15, 16, 1};
    ASSERT_EQ(Read(k), 0);
    EXPECT_EQ(m_Boxes.Count(), 0u);

    EXPECT_EQ(m_Style.m_OtsSetSize, 8);
    // Four sets of 8 bytes. The assertion has to stop the test on a smaller size, since byte 31 is
    // read next.
    ASSERT_EQ(m_Style.m_OtsTotalSize, 32);
    EXPECT_EQ(m_Style.m_OtsData[0], 1);
    EXPECT_EQ(m_Style.m_OtsData[31], 4);

    const MAKEUP_PART_TYPE& drums = m_Style.m_MakeUp[0];
    ASSERT_EQ(drums.kitCount, 2);
    // A kit takes 553 bytes plus 23 for each key: 553 + 69 + 553 + 46 = 1221.
    EXPECT_EQ(drums.byteCount, 553 + 3 * 23 + 553 + 2 * 23);
    EXPECT_EQ(drums.kits[0].bankMSB, 120);  // a kit's bank MSB 0 stands for 120
    EXPECT_EQ(drums.kits[0].program, 25);
    EXPECT_EQ(drums.kits[1].bankMSB, 5);
    EXPECT_EQ(drums.kits[1].bankLSB, 1);
    ASSERT_EQ(drums.kits[0].keyCount, 3);
    ASSERT_EQ(drums.kits[1].keyCount, 2);
    EXPECT_EQ(drums.kits[0].keyBytes, 69);
    EXPECT_EQ(drums.kits[0].keyRecords[2].key, 42);
    EXPECT_EQ(drums.kits[1].keyRecords[1].key, 50);
    EXPECT_EQ(drums.kits[0].keys[36][0], 1);
    // Equalizers in record order: the file's on/off byte comes first.
    const unsigned char kitEq[8] = {1, 0, 1, 15, 5, 15, 0, 2};
    EXPECT_EQ(Eq(drums.kits[1].equalizer), Eq(kitEq));
    const unsigned char keyEq[8] = {1, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(Eq(drums.kits[1].keyRecords[1].equalizer), Eq(keyEq));

    const MAKEUP_PART_TYPE& bass = m_Style.m_MakeUp[1];
    ASSERT_EQ(bass.toneCount, 2);
    // Two tones of 49 bytes each.
    EXPECT_EQ(bass.byteCount, 98);
    EXPECT_EQ(bass.tones[1].program, 34);
    EXPECT_EQ(bass.tones[1].bankMSB, 8);
    EXPECT_EQ(bass.tones[1].bankLSB, 71);
    EXPECT_EQ(bass.tones[0].reserved, -1);
    for (int p = 2; p < 7; ++p)
        EXPECT_EQ(m_Style.m_MakeUp[p].toneCount, 0) << p;
    ASSERT_EQ(m_Style.m_MakeUp[7].toneCount, 1);
    const unsigned char toneEq[8] = {1, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(Eq(m_Style.m_MakeUp[7].tones[0].equalizer), Eq(toneEq));

    EXPECT_EQ(m_Style.m_CommonSize, 16);
    EXPECT_EQ(m_Style.m_Common[15], 7);

    // Free has to drop arrays and counts together, or a loop over toneCount would walk through
    // freed memory.
    m_Style.Free();
    EXPECT_TRUE(MakeUpEmpty());
    EXPECT_EQ(m_Style.m_OtsData, nullptr);
}

TEST_F(StyleKeywords, AFileWithoutKeywordBlocksAfterItsPatternsSaysSo)
{
    StyleFile file = WithKeywords({});
    // Three stray bytes in place of the keywords make a file that goes on after its last pattern.
    // A file that simply ends there shows no box.
    file.keywords.reset();
    file.trailing = {'x', 'y', 'z'};
    ASSERT_EQ(ReadBytes(m_Style, m_Folder, file.Build()), 0);
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(), "Cannot find keyword\n     \"Style OTc 1\"\nin selected file.\nData not read successfully!");
    EXPECT_EQ(m_Style.m_OtsTotalSize, 0);
    EXPECT_TRUE(MakeUpEmpty());
}

TEST_F(StyleKeywords, ProblemsEndTheKeywordReadingButNotTheRead)
{
    // The two flags follow the order of reading: one-touch data first, then the make-up, then the
    // equalizers. A bad equalizer therefore leaves both flags true.
    struct Case {
        const char* name;
        void (*change)(Keywords&);
        const char* message;  // nullptr: no box
        bool otsRead;
        bool makeUpRead;
    };
    // A bad position spoils the make-up as a whole: overriding entry 2 or entry 8 also leaves part
    // 0 without kits. Positions near the 32-bit limit matter because 0xFFFFFFF0 + 16 wraps to 0,
    // so a check of the sum alone would accept them.
    const Case cases[] = {
        {"non-zero byte after the one-touch keyword", [](Keywords& k) { k.otsZeroByte = 1; }, nullptr, false, false},
        {"one-touch sets beyond the file", [](Keywords& k) { k.otsCount = 255; k.otsSetSize = 60000; },
         "There is OTS data in the style file.\nBut not possible to read this data.\nPlease make sure you use the QL to\n"
         "save the style and try it again!",
         false, false},
        {"one-touch position beyond the file", [](Keywords& k) { k.otsPosition = 0xFFFFFF00u; },
         "There is OTS data in the style file.", false, false},
        {"equalizer entry size 7", [](Keywords& k) { k.eqEntrySize = 7; }, "Error in file (EQ settings of style tracks)",
         true, true},
        {"equalizer block of another size", [](Keywords& k) { k.eqExtraEntries = 1; },
         "Error in file (EQ settings of style tracks)", true, true},
        {"make-up position beyond the file", [](Keywords& k) { k.positionOverride[2] = 0x7FFFFFF0u; }, nullptr, true,
         false},
        {"common block beyond the file", [](Keywords& k) { k.positionOverride[8] = 0xFFFFFFF0u; }, nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Default Keywords hold one-touch sets and a drum kit; without them the flags could not
        // turn true.
        Keywords k;
        c.change(k);
        ScriptedMessageBoxes boxes;
        CStyleZorvan style;
        ASSERT_EQ(ReadBytes(style, m_Folder, WithKeywords(k).Build()), 0);
        if (c.message) {
            ASSERT_EQ(boxes.Count(), 1u);
            // Compares only as many characters as the case gives, so a case may state just the
            // first line of a text.
            EXPECT_EQ(boxes.LastText().substr(0, std::strlen(c.message)), c.message);
        } else {
            EXPECT_EQ(boxes.Count(), 0u);
        }
        EXPECT_EQ(style.m_OtsTotalSize != 0, c.otsRead);
        EXPECT_EQ(style.m_MakeUp[0].kitCount != 0, c.makeUpRead);
    }
}

TEST_F(StyleKeywords, PartWithoutPositionHasNoDataAndTheOneBeforeTakesTheNextPosition)
{
    Keywords k;
    k.tones[0] = {Tone::Make(1, 0, 0)};                       // BASS
    k.tones[1] = {Tone::Make(2, 0, 0), Tone::Make(3, 0, 0)};  // ACC 1, written as position 0
    // The position becomes 0 although the tones of ACC 1 are still written, so their bytes stay
    // between BASS and ACC 2.
    k.partPositionZero[2] = true;
    ASSERT_EQ(Read(k), 0);
    EXPECT_EQ(m_Boxes.Count(), 0u);
    EXPECT_EQ(m_Style.m_MakeUp[2].byteCount, 0);
    EXPECT_EQ(m_Style.m_MakeUp[2].toneCount, 0);
    // BASS runs up to ACC 2's position: its own tone and those of ACC 1.
    EXPECT_EQ(m_Style.m_MakeUp[1].byteCount, 3 * 49);
    ASSERT_EQ(m_Style.m_MakeUp[1].toneCount, 3);
    EXPECT_EQ(m_Style.m_MakeUp[1].tones[2].program, 3);
}

TEST_F(StyleKeywords, DumpDescribesEveryBlock)
{
    // The charts must exist while the dump is written, because it takes its tone names from them.
    PatchChartsGenerate(true);
    CString name;
    ASSERT_EQ(PatchChartsGetName(0, 0, 0, &name), 0);
    Keywords k;
    k.tones[2] = {Tone::Make(200, 255, 0)};  // bytes that are no MIDI data name no sound
    k.otsSets = {Bytes(8, 65), Bytes(8, 66)};  // fewer sets than the dump shows
    ASSERT_EQ(Read(k, true), 0);
    PatchChartsRemove();
    EXPECT_EQ(m_Boxes.Count(), 0u);
    std::string dump = ReadWholeFile(m_Folder.File("style.txt"));
    for (const char* text : {"STYLE OTS", "  Volume    UP  1   ", "Terminator", "Vantrel Block for Part DRUMS with 1 Tone Definition",
                             "Vantrel Block for Part ACC 6 with 1 Tone Definition", "Data for selected (i.e. used) keys",
                             "Vantrel Block Common", "STYLE EQUALIZER", "Nr of Equalizer Settings: 10",
                             "Individual Tones: Key 38", "MFX A", "Address (Begin of Block 2)",
                             "============== END OF FILE =============="}) {
        EXPECT_NE(dump.find(text), std::string::npos) << text;
    }
    EXPECT_NE(dump.find(std::string("Tone 0: ") + static_cast<const char*>(name)), std::string::npos);
    // The read keeps the byte 200 as it stands, even though the dump finds no name for it.
    EXPECT_EQ(m_Style.m_MakeUp[3].tones[0].program, 200);
}
