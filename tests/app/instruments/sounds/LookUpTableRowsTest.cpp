// What the look-up-table dialog shows of a part's table without its window: the rows (texts,
// adapt modes, colours), the sub-table found anew under its lock, and the CSV export; the seeds of
// its fuzz target are real tables.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/LookUpTableRows.h"
#include "app/instruments/ParameterValueText.h"
#include "tests/app/instruments/FakeInstrumentApplication.h"
#include "tests/app/instruments/sounds/SoundTestSupport.h"
#include "tests/fuzz/LookUpTableInput.h"
#include "tests/support/TempFolder.h"

namespace {

// Checks the rows, texts, colours and CSV export made from one part's look-up table. The fixture
// hangs m_Lut, with two sub-tables, on part 3 of a sixteen-part instrument. Tests fill a sub-table
// through Set, and Rows copies it with TakeLookUpTableSnapshot and builds the rows from that copy,
// as the tables can change in another thread. The part keeps a pointer to m_Lut, so it is attached
// after the parts exist and detached before the fixture goes. The last test builds whole tables
// anew and compares their bytes with the stored fuzz seeds.
constexpr DWORD Rgb(int r, int g, int b)
{
    return static_cast<DWORD>(r | g << 8 | b << 16);
}

class LookUpTableRows : public ::testing::Test {
protected:
    // AllocateParts has to come before m_Parts[3] is used. The sounds are given as program, MSB,
    // LSB and name, and the tests find these names again through packed keys.
    void SetUp() override
    {
        m_Instrument.m_TypeId = INSTRUMENT_UNKNOWN_MODEL;
        MakeSoundList(m_Instrument, {{0, 0, 0, "Grand"}, {5, 8, 1, "Tine"}, {48, 0, 0, "Strings"}});
        ASSERT_EQ(0, m_Instrument.AllocateParts(16, &m_App));
        m_Instrument.m_Parts[3]->SetPartLut(&m_Lut);
        ASSERT_EQ(0, PartLutAllocSubParts(&m_Lut, 2));
    }
    // Members are destroyed in reverse order, so m_Lut goes before m_Instrument; without this call
    // the part would still point to a destroyed table.
    void TearDown() override { m_Instrument.m_Parts[3]->SetPartLut(nullptr); }

    SUBPART_LUT& Sub(int s) { return m_Lut.SubParts[s]; }
    // A negative number is passed on as a null pointer, meaning no value for that column, so 0
    // stays usable as a real value. The bytes are locals because the call takes addresses.
    static void Set(SUBPART_LUT& sub, int entry, int received, int defined, int sent)
    {
        BYTE r = static_cast<BYTE>(received), d = static_cast<BYTE>(defined), x = static_cast<BYTE>(sent);
        SubPartLutSetValue(&sub, entry, received >= 0 ? &r : nullptr, defined >= 0 ? &d : nullptr,
                           sent >= 0 ? &x : nullptr);
    }
    std::vector<LUT_ROW> Rows(int subPart, bool hexadecimal)
    {
        SUBPART_LUT copy;
        std::vector<LUT_ROW> rows;
        const bool shown = TakeLookUpTableSnapshot(&m_Instrument, 3, subPart, &copy, nullptr);
        // Without a snapshot the builder gets null instead of the unfilled copy, and the tests
        // expect no rows from that.
        BuildLookUpTableRows(shown ? &copy : nullptr, &m_Instrument, hexadecimal, &rows);
        return rows;
    }
    // Searches by entry, since the position of a row is not its controller number. The pointer
    // leads into the caller's vector and holds only while that vector is unchanged.
    const LUT_ROW* Row(const std::vector<LUT_ROW>& rows, int entry)
    {
        for (const LUT_ROW& row : rows)
            if (row.Entry == entry)
                return &row;
        return nullptr;
    }
    // Expected texts come from the program's own formatter with the entry's display type, so these
    // tests check which value stands in a cell, not how it is worded.
    std::string Text(int entry, int value)
    {
        CString text;
        FormatParameterValue(&m_Instrument, Controller4Parts[entry].DisplayType, value, -1, &text);
        return text.GetString();
    }

    FakeInstrumentApplication m_App;
    CInstrument m_Instrument;
    PART_LUT m_Lut;
};

} // namespace

// The Part's cases, one entry per case: which halves are set, the adapt mode, the texts and the
// colour of its row.
TEST_F(LookUpTableRows, TextsAdaptModesAndColoursOfTheEntries)
{
    struct Case {
        const char* what;
        int entry;
        // -1 stands for a value that is not set.
        int received, defined, sent;
        BYTE status;
        // In thousandths: 1500 shows as 1.50, and the received 50 becomes 75.
        int factor;
        bool hexadecimal;
        const char* number;
        const char* adapt;  // null: the substitute text of the defined value
        DWORD colour;
    };
    // The adapt text follows the halves first: without a sent value it is "not required", with
    // only a received one beside it "received via MIDI", with only a defined one "defined in
    // VEXA". The adapt status decides only when all three are set. A defined value gives the
    // stronger colour: Volume is blue 255 when defined and 160 when only received.
    const Case cases[] = {
        {"hex defined volume", 7, -1, 100, -1, ADAPT_REPLACE, 1000, true, "07", "not required", Rgb(0, 0, 255)},
        {"received volume only", 7, 90, -1, -1, ADAPT_REPLACE, 1000, false, "007", "not required", Rgb(0, 0, 160)},
        {"pan replaced", 10, 40, 70, 70, ADAPT_REPLACE, 1000, false, "010", nullptr, Rgb(0, 0, 255)},
        {"reverb scaled", 91, 50, 75, 75, ADAPT_SCALE, 1500, false, "091", "1.50 * received", Rgb(0, 0, 255)},
        {"chorus to compute", 93, 30, 20, 20, ADAPT_COMPUTE, 1000, false, "093", "", Rgb(0, 0, 255)},
        {"expression received and sent", 11, 99, -1, 99, ADAPT_REPLACE, 1000, false, "011", "received via MIDI",
         Rgb(0, 0, 160)},
        {"bank MSB defined and sent", 0, -1, 8, 8, ADAPT_REPLACE, 1000, false, "000", "defined in VEXA",
         Rgb(255, 0, 255)},
        {"bank LSB received", 32, 1, -1, -1, ADAPT_REPLACE, 1000, false, "032", "not required", Rgb(160, 0, 160)},
        {"sound controller defined", 71, -1, 64, -1, ADAPT_REPLACE, 1000, false, "071", "not required",
         Rgb(0, 240, 0)},
        {"sound controller received", 74, 10, -1, -1, ADAPT_REPLACE, 1000, false, "074", "not required",
         Rgb(0, 160, 0)},
        {"program defined", 128, -1, 5, -1, ADAPT_REPLACE, 1000, false, "---", "not required", Rgb(255, 0, 0)},
        {"portamento only sent", 5, -1, -1, 20, ADAPT_REPLACE, 1000, false, "005", "",
         Rgb(200, 200, 200)},
        {"MFX module received", 130, 2, -1, -1, ADAPT_REPLACE, 1000, false, "---", "not required", Rgb(50, 50, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share sub-table 0, so the values of the case before must go first.
        SubPartLutClear(&Sub(0));
        Set(Sub(0), c.entry, c.received, c.defined, c.sent);
        Sub(0).AdaptStatus[c.entry] = c.status;
        Sub(0).AdaptFactor[c.entry] = c.factor;
        const std::vector<LUT_ROW> rows = Rows(0, c.hexadecimal);
        // The entry's own row and the Sound Patch row, which is present even when no patch is set.
        ASSERT_EQ(2u, rows.size());
        const LUT_ROW* row = Row(rows, c.entry);
        ASSERT_NE(nullptr, row);
        EXPECT_STREQ(Controller4Parts[c.entry].Name, row->Type);
        EXPECT_STREQ(c.number, row->Number);
        EXPECT_EQ(c.colour, row->Colour);
        // Builds the expected cell: dashes for an unset value, two hexadecimal digits (100 gives
        // 64), or the formatted text.
        auto value = [&](int v) {
            if (v < 0)
                return std::string("---");
            if (c.hexadecimal) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%02X", v);
                return std::string(hex);
            }
            return Text(c.entry, v);
        };
        EXPECT_EQ(value(c.received), std::string(row->Received));
        EXPECT_EQ(value(c.defined), std::string(row->Defined));
        EXPECT_EQ(value(c.sent), std::string(row->Sent));
        const std::string adapt = c.adapt ? c.adapt : "substitute: " + Text(c.entry, c.defined);
        EXPECT_EQ(adapt, std::string(row->Adapt));
    }
}

TEST_F(LookUpTableRows, TheSoundPatchComesFirstInRedAndTheEntriesInTheirOrder)
{
    SubPartLutClear(&Sub(1));
    // Keys hold the program in the low byte, then MSB, then LSB: 5, 8 and 1 name "Tine". The
    // defined key 48 has both bank bytes 0 and names "Strings".
    Sub(1).ReceivedKey = 5 | 8 << 8 | 1 << 16;
    Sub(1).DefinedKey = 48;
    // Set in the order 93, 7, 128 but expected as 128, 7, 93, so the rows follow neither the order
    // of setting nor the numbers.
    Set(Sub(1), 93, 1, -1, -1);
    Set(Sub(1), 7, 1, -1, -1);
    Set(Sub(1), 128, 1, -1, -1);
    Set(Sub(1), 1, 1, 1, 1);  // Modulation: not listed
    const std::vector<LUT_ROW> rows = Rows(1, false);
    // Sound Patch and three entries; Modulation adds no row although all its values are set.
    ASSERT_EQ(4u, rows.size());
    EXPECT_EQ(LUT_ROW_SOUND_PATCH, rows[0].Entry);
    EXPECT_STREQ("Sound Patch", rows[0].Type);
    EXPECT_STREQ("---", rows[0].Number);
    EXPECT_STREQ("Tine", rows[0].Received);
    EXPECT_STREQ("Strings", rows[0].Defined);
    EXPECT_STREQ("---", rows[0].Sent);
    EXPECT_EQ(Rgb(250, 0, 0), rows[0].Colour);
    EXPECT_EQ(128, rows[1].Entry);
    EXPECT_EQ(7, rows[2].Entry);
    EXPECT_EQ(93, rows[3].Entry);
    // With these flags Volume loses its blue and gets the same grey as the entry above that was
    // only sent.
    EXPECT_EQ(Rgb(200, 200, 200), LookUpTableRowColour(7, true, true, false));
}

// The dialog keeps ids only: the input thread may shrink or free the sub-tables, and a sub-part
// past the count shows nothing instead of reading past the table.
TEST_F(LookUpTableRows, ASubPartPastTheTableOrWithoutTablesShowsNothing)
{
    // Starts at a value that no table has, so the check shows that the count was really written.
    int count = -1;
    // The copy may be null when only the existence of the sub-part and the count are wanted.
    EXPECT_TRUE(TakeLookUpTableSnapshot(&m_Instrument, 3, 1, nullptr, &count));
    EXPECT_EQ(2, count);
    ASSERT_EQ(0, PartLutRemoveSubPart(&m_Lut, 1));
    // Index 1 was valid until the removal. The count is filled in even though the call fails, so
    // the caller can tell how many sub-parts are left.
    EXPECT_FALSE(TakeLookUpTableSnapshot(&m_Instrument, 3, 1, nullptr, &count));
    EXPECT_EQ(1, count);
    EXPECT_TRUE(Rows(1, false).empty());
    EXPECT_FALSE(TakeLookUpTableSnapshot(&m_Instrument, 3, -1, nullptr, nullptr));
    ASSERT_EQ(0, PartLutFreeSubParts(&m_Lut));
    EXPECT_FALSE(TakeLookUpTableSnapshot(&m_Instrument, 3, 0, nullptr, &count));
    EXPECT_EQ(0, count);
    EXPECT_TRUE(Rows(0, false).empty());
    // Parts without a table, parts outside the instrument, no instrument.
    EXPECT_FALSE(TakeLookUpTableSnapshot(&m_Instrument, 4, 0, nullptr, nullptr));
    // Sixteen parts have the indices 0 to 15, so 16 is the first one outside.
    EXPECT_FALSE(TakeLookUpTableSnapshot(&m_Instrument, 16, 0, nullptr, nullptr));
    EXPECT_FALSE(TakeLookUpTableSnapshot(nullptr, 3, 0, nullptr, nullptr));
}

TEST_F(LookUpTableRows, TheExportWritesOnePartOrAllAndTellsWhatFailed)
{
    TempFolder folder;
    Set(Sub(0), 7, 100, 110, -1);
    const std::string one = folder.File("Table Channel 04");
    // The export adds ".csv" to the given path itself, so callers pass the name without it.
    EXPECT_EQ(0, ExportLookUpTables(&m_Instrument, 3, true, one.c_str()));
    const std::string text = ReadWholeFile(one + ".csv");
    // Part indices start at 0 and channel numbers at 1, so part 3 is written as 04.
    EXPECT_NE(std::string::npos, text.find("MIDI Ch;04\nNr Subs;2\nActive Sub;0"));
    // The export was asked for hexadecimal: the received 100 is 64, and the defined 110 in the GUI
    // line is 6E.
    EXPECT_NE(std::string::npos, text.find(";;Received; --- ; --- ; --- ; 64"));
    EXPECT_NE(std::string::npos, text.find(";;GUI     ; --- ; --- ; --- ; 6E"));
    // All parts: only the parts with a table.
    const std::string all = folder.File("Table all");
    EXPECT_EQ(0, ExportLookUpTables(&m_Instrument, -1, false, all.c_str()));
    EXPECT_NE(std::string::npos, ReadWholeFile(all + ".csv").find("MIDI Ch;04"));
    // Nothing to write; a folder that does not exist.
    EXPECT_EQ(1, ExportLookUpTables(&m_Instrument, 5, false, folder.File("x").c_str()));
    // The results differ so that a caller can tell them apart: 1 for nothing to write, 2 for a
    // file that cannot be written.
    EXPECT_EQ(2, ExportLookUpTables(&m_Instrument, 3, false, folder.File("missing/Table").c_str()));
}

TEST_F(LookUpTableRows, OneHalfOfASubTableForTheSubstitutesDialog)
{
    SubPartLutClear(&Sub(0));
    // Key 0 is a real patch, program 0 in bank 0, and must show as "Grand", not as unset.
    Sub(0).DefinedKey = 0;
    Set(Sub(0), 7, 90, 100, -1);
    // Pan has only a received value, so it is missing from the defined half (two lines) and
    // present in the received one (three).
    Set(Sub(0), 10, 64, -1, -1);
    std::vector<CString> lines;
    BuildLookUpTableHalf(&Sub(0), &m_Instrument, LUT_HALF_DEFINED, true, &lines);
    ASSERT_EQ(2u, lines.size());
    EXPECT_STREQ("Sound Patch\tGrand", lines[0]);
    EXPECT_STREQ("Volume\t64", lines[1]);
    BuildLookUpTableHalf(&Sub(0), &m_Instrument, LUT_HALF_RECEIVED, true, &lines);
    ASSERT_EQ(3u, lines.size());
    EXPECT_STREQ("Sound Patch\t---", lines[0]);
    // 7 is neither half. The vector still holds three lines from the call before, so this also
    // shows that old lines are removed.
    BuildLookUpTableHalf(&Sub(0), &m_Instrument, 7, true, &lines);
    EXPECT_TRUE(lines.empty());
}

// The corpus of fuzz_look_up_table_rows holds tables as the program makes them: a part's defaults,
// two sounds of a song's track with their values, five kits of a drum part. VEXA_WRITE_FUZZ_SEEDS=1
// writes them anew (after a change of the table's layout or defaults).
TEST_F(LookUpTableRows, TheFuzzSeedsAreRealTables)
{
    const CInstrumentPart* part = m_Instrument.m_Parts[3];
    auto patch = [](int program, int msb, int lsb) {
        MIDI_PATCH_TYPE p{};
        p.BankMSB = static_cast<unsigned char>(msb);
        p.BankLSB = static_cast<unsigned char>(lsb);
        p.Program = static_cast<unsigned char>(program);
        p.ID = program | msb << 8 | lsb << 16;
        return p;
    };
    // Appends one sub-table, starts it from the table's defaults and then sets patches and values
    // over them. The lock is taken after the sub-table has been added and is held until the lambda
    // returns. A failing ASSERT leaves only this lambda, not the test.
    auto sound = [&](PART_LUT* lut, int program, int msb, int lsb, int volume, int pan) {
        ASSERT_EQ(0, PartLutAddSubPart(lut, true));
        CPartLutLock lock(lut);
        SUBPART_LUT& sub = lut->SubParts[lut->SubPartCount - 1];
        SubPartLutCopy(&sub, &lut->DefaultSubPart);
        const MIDI_PATCH_TYPE p = patch(program, msb, lsb);
        SubPartLutSetPatches(&sub, &p, 1, &p, 1, &p, 1);
        // A volume of 100 is received as 100 but defined and sent as 90; pan is not sent, and
        // entry 91 has no received value, so the seeds mix full and partial entries.
        Set(sub, 7, volume, volume - 10, volume - 10);
        Set(sub, 10, pan, pan, -1);
        Set(sub, 91, -1, 40, 40);
    };
    struct Seed {
        const char* name;
        BYTE drumFlag;
        std::function<void(PART_LUT*)> fill;
        std::array<int, 4> shown;
        bool hexadecimal;
    };
    const Seed seeds[] = {
        {"defaults", 0, [](PART_LUT*) {}, {-1, 0, 1, 5}, false},
        {"two-sounds", 0,
         [&](PART_LUT* lut) {
             sound(lut, 0, 0, 0, 100, 64);
             sound(lut, 5, 8, 1, 90, 20);
             lut->ActiveSubPart = 1;
         },
         {0, 1, 2, -1}, true},
        {"five-kits", 1,
         [&](PART_LUT* lut) {
             // Programs 0, 8, 16, 24 and 32, with volumes falling from 127 to 123, so that no two
             // kits are alike.
             for (int kit = 0; kit < 5; ++kit)
                 sound(lut, kit * 8, 0, 0, 127 - kit, 64);
             lut->ActiveSubPart = 4;
         },
         {4, 3, 0, 6}, false},
    };
    // Four steps up from this source file reach the tests folder, so the source tree must be
    // present where the test runs.
    const std::filesystem::path corpus = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path()
                                             .parent_path() / "fuzz" / "corpus" / "fuzz_look_up_table_rows";
    // Only the presence of the variable counts; even the value 0 turns writing on.
    const bool write = std::getenv("VEXA_WRITE_FUZZ_SEEDS") != nullptr;
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.name);
        PART_LUT lut;
        lut.DrumFlag = seed.drumFlag;
        // The defaults must be in place before fill runs, because each added sound copies
        // DefaultSubPart.
        ASSERT_EQ(0, PartLutInitDefaults(&lut, 0, seed.drumFlag, part, true, true, &m_App));
        seed.fill(&lut);
        const std::vector<std::uint8_t> input = LookUpTableFuzzInput(&lut, seed.shown, 3, seed.hexadecimal);
        // Built from iterators, so zero bytes in the table do not cut the string short.
        const std::string bytes(input.begin(), input.end());
        const std::string path = (corpus / seed.name).string();
        if (write)
            ASSERT_TRUE(WriteWholeFile(path, bytes));
        // Compared inside EXPECT_TRUE so that a difference prints the path and not two binary
        // strings. After writing, this reads the new file back.
        EXPECT_TRUE(ReadWholeFile(path) == bytes) << path << " is not the table made now: VEXA_WRITE_FUZZ_SEEDS=1";
    }
}
