/*
 * Checks the patch chart table, a global lookup from program, bank MSB and bank LSB to a sound
 * number, against the sound list it stands for. The list is expanded here a second time into plain
 * records, and a record's position is the number its table cell must hold. Table is shared by the
 * whole process, so a test that generates it must also remove it. The lifecycle tests make those
 * calls themselves, while the others leave them to a fixture.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "data/patchcharts/PatchCharts.h"

namespace {

// The sound list as its source file states it, read here independently of the library.
struct Line {
    int BankMSB;
    int BankLSB;
    int Program;
    bool Kit;
    std::string Name;
};

// Redefining TONE and KIT turns each entry of the included list into one Line, in list order, so
// an index into the result is a sound number. The static local is built once, on the first call,
// and the returned reference stays valid for later ones.
const std::vector<Line>& SoundLines()
{
    static const std::vector<Line> lines = {
#define TONE(msb, lsb, program, family, name) {msb, lsb, program, false, name},
#define KIT(msb, lsb, program, flags, name) {msb, lsb, program, true, name},
#include "data/patchcharts/SoundList.inc"
#undef TONE
#undef KIT
    };
    return lines;
}

// Builds the table afresh for each test and removes it afterwards. Without the removal, the
// lifecycle test that begins by expecting a null Table would depend on the order in which tests
// run.
class PatchChartsTable : public ::testing::Test {
protected:
    void SetUp() override { PatchChartsGenerate(true); }
    void TearDown() override { PatchChartsRemove(); }
};

}  // namespace

TEST(PatchChartsLifecycle, NoTableBeforeGenerationAfterRemovalOrWhenNotAsked)
{
    // The old text makes the check meaningful: the name can only be empty afterwards if the
    // failing call cleared it.
    CString name("stale");
    ASSERT_EQ(PatchCharts.Table, nullptr);
    EXPECT_EQ(PatchChartsGetName(0, 0, 0, &name), -1);
    EXPECT_TRUE(name.IsEmpty());

    PatchChartsGenerate(false);
    EXPECT_EQ(PatchCharts.Table, nullptr);
    EXPECT_EQ(PatchChartsGetName(0, 0, 0, &name), -1);

    PatchChartsGenerate(true);
    ASSERT_NE(PatchCharts.Table, nullptr);
    EXPECT_EQ(PatchChartsGetName(0, 0, 0, &name), 0);
    EXPECT_FALSE(name.IsEmpty());

    PatchChartsRemove();
    EXPECT_EQ(PatchCharts.Table, nullptr);
    name = "stale";
    EXPECT_EQ(PatchChartsGetName(0, 0, 0, &name), -1);
    EXPECT_TRUE(name.IsEmpty());
    PatchChartsRemove();  // nothing to free: no harm
    EXPECT_EQ(PatchCharts.Table, nullptr);
}

TEST(PatchChartsLifecycle, SecondGenerationKeepsTheTableItsReadersHold)
{
    PatchChartsGenerate(true);
    std::int16_t*** first = PatchCharts.Table;
    ASSERT_NE(first, nullptr);
    PatchChartsGenerate(true);
    EXPECT_EQ(PatchCharts.Table, first);
    CString name;
    EXPECT_EQ(PatchChartsGetName(127, 127, 127, &name), 0);
    PatchChartsRemove();  // the leak check of the test build sees a second table left behind
    EXPECT_EQ(PatchCharts.Table, nullptr);
}

TEST(PatchChartsData, SoundListHasTheDocumentedShape)
{
    const auto& lines = SoundLines();
    ASSERT_EQ(static_cast<int>(lines.size()), PATCH_CHARTS_SOUNDS);
    int kits = 0;
    size_t longest = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.Kit) {
            ++kits;
            EXPECT_EQ(line.BankMSB, 111) << line.Name;
        } else {
            // The count is still 0 until the first kit, so a melodic line that follows a kit fails
            // here.
            EXPECT_EQ(kits, 0) << "melodic sounds come before the kits: " << line.Name;
        }
        EXPECT_FALSE(line.Name.empty());
        longest = std::max(longest, line.Name.size());
    }
    EXPECT_EQ(kits, 62);
    EXPECT_EQ(longest, 15u);
    // For these lines index and program are equal, which is why a fallback to program 5 in bank
    // 0/0 is sound 5.
    for (int p = 0; p < 120; ++p) {
        EXPECT_EQ(lines[p].Program, p);
        EXPECT_EQ(lines[p].BankMSB, 0);
        EXPECT_EQ(lines[p].BankLSB, 0);
    }
}

TEST_F(PatchChartsTable, EverySoundRecordLeadsBackToItself)
{
    const auto& lines = SoundLines();
    CString name;
    for (size_t k = 0; k < lines.size(); ++k) {
        const Line& line = lines[k];
        // Two lines sharing program and bank would also fail here, because one cell holds a single
        // number.
        EXPECT_EQ(PatchCharts.Table[line.Program][line.BankMSB][line.BankLSB], static_cast<int>(k))
            << line.Name;
        ASSERT_EQ(PatchChartsGetName(line.Program, line.BankMSB, line.BankLSB, &name), 0);
        EXPECT_EQ(std::string(name.GetString()), line.Name);
    }
}

TEST_F(PatchChartsTable, EveryCombinationNamesASound)
{
    const auto& lines = SoundLines();
    CString name;
    int failures = 0;
    for (int p = 0; p < 128; ++p) {
        for (int msb = 0; msb < 128; ++msb) {
            ASSERT_NE(PatchCharts.Table[p], nullptr);
            ASSERT_NE(PatchCharts.Table[p][msb], nullptr);
            for (int lsb = 0; lsb < 128; ++lsb) {
                int cell = PatchCharts.Table[p][msb][lsb];
                int result = PatchChartsGetName(p, msb, lsb, &name);
                // The range tests on cell come before the lookup, so a bad cell is reported and
                // never used as an index.
                if (result != 0 || cell < 0 || cell >= PATCH_CHARTS_SOUNDS ||
                    lines[static_cast<size_t>(cell)].Name != name.GetString()) {
                    // Only the first nine mismatches are printed, out of 128 * 128 * 128
                    // combinations; the count goes on for the final check.
                    if (++failures < 10)
                        ADD_FAILURE() << "program " << p << " MSB " << msb << " LSB " << lsb
                                      << ": result " << result << ", cell " << cell;
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(PatchChartsTable, CombinationsWithoutASoundFallBack)
{
    struct Case {
        int program, msb, lsb;
        int sound;
    } cases[] = {
        {5, 99, 99, 5},       // programs 0 to 119: the same program in bank MSB 0
        {119, 127, 0, 119},
        {0, 0, 1, 0},
        {120, 0, 0, 0},       // programs 120 to 127: sound 0
        {127, 55, 127, 0},
    };
    const auto& lines = SoundLines();
    CString name;
    for (const Case& c : cases) {
        // The first case reads Table[5][99][99] and expects 5, the sound at program 5 in bank 0/0.
        EXPECT_EQ(PatchCharts.Table[c.program][c.msb][c.lsb], c.sound);
        EXPECT_EQ(PatchChartsGetName(c.program, c.msb, c.lsb, &name), 0);
        EXPECT_EQ(std::string(name.GetString()), lines[static_cast<size_t>(c.sound)].Name);
    }
}

TEST_F(PatchChartsTable, IndexesOutsideTheTableNameNoSound)
{
    // The style library passes bytes taken from files.
    const int bad[][3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {128, 0, 0}, {0, 128, 0},
                          {0, 0, 128}, {255, 255, 255}, {INT_MIN, 0, 0}, {0, 0, INT_MAX}};
    for (const auto& b : bad) {
        CString name("stale");
        EXPECT_EQ(PatchChartsGetName(b[0], b[1], b[2], &name), 1) << b[0] << " " << b[1] << " " << b[2];
        EXPECT_TRUE(name.IsEmpty());
    }
    EXPECT_EQ(PatchChartsGetName(0, 0, 0, nullptr), 0);  // no name wanted
}

TEST_F(PatchChartsTable, CellsOutsideTheSoundListAreReported)
{
    // The table is the library's; a reader that finds a bad cell gets 1 or 2, not a stray name.
    std::int16_t& cell = PatchCharts.Table[3][4][5];
    // The test writes into the live table through the reference, so the original value is saved
    // and put back at the end.
    std::int16_t kept = cell;
    CString name;
    cell = -1;
    EXPECT_EQ(PatchChartsGetName(3, 4, 5, &name), 1);
    // The first number past the list, whose last valid index is one lower. It gives 2, whereas a
    // negative cell gives 1, the same result as an index outside the table.
    cell = PATCH_CHARTS_SOUNDS;
    EXPECT_EQ(PatchChartsGetName(3, 4, 5, &name), 2);
    EXPECT_TRUE(name.IsEmpty());
    cell = kept;
}
