// Part look-up tables: sub-tables and the active index, defaults and their skip mask, the reset that
// keeps receive switches and channels, the CSV block, the messages of part parameters, and the lock
// that lets the input thread change a table while another thread reads it.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/arranger/CInstrumentQL.h"
#include "platform/base/Files.h"
#include "tests/app/instruments/InstrumentTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

// Strips the file name and three folders from __FILE__ to reach tests/, so moving this source to
// another folder depth needs a different number of parent_path calls.
std::filesystem::path Fixture(const char* name)
{
    // tests/app/arranger/instruments/ -> tests/fixtures/instruments/
    const std::filesystem::path tests = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
    return tests / "fixtures" / "instruments" / name;
}

std::string ReadText(const std::filesystem::path& path)
{
    // Binary mode keeps the line ends as stored, so the golden files are compared byte for byte. A
    // file that can't be opened gives an empty string, which shows up as a failed comparison and
    // not as an error here.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the block to a temporary file and reads it back as one string. The check is EXPECT and
// not ASSERT because ASSERT returns without a value, which doesn't compile in a function that
// returns a string.
std::string Csv(const PART_LUT& lut, int channel, bool hex)
{
    std::FILE* file = std::tmpfile();
    EXPECT_EQ(0, PartLutWriteCsv(&lut, channel, hex, file));
    // A stream that was written needs a reposition before it is read; this one also starts the
    // read at the first byte.
    std::rewind(file);
    std::string text;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, n);
    std::fclose(file);
    return text;
}

// A table with count sub-tables whose ReceivedKey is their number.
void Tagged(PART_LUT* lut, int count, int active)
{
    // A failed ASSERT leaves just this helper, and the calling test goes on. The allocation comes
    // before the lock, which then covers the direct field writes.
    ASSERT_EQ(0, PartLutAllocSubParts(lut, count));
    CPartLutLock lock(lut);
    for (int i = 0; i < count; ++i)
        lut->SubParts[i].ReceivedKey = i;
    lut->ActiveSubPart = active;
}

std::vector<int> Tags(const PART_LUT& lut)
{
    // Count and array are read under one lock, so they belong to the same state of the list.
    CPartLutLock lock(&lut);
    std::vector<int> tags;
    for (int i = 0; i < lut.SubPartCount; ++i)
        tags.push_back(lut.SubParts[i].ReceivedKey);
    return tags;
}

} // namespace

TEST(PartLut, AFreshSubTableAndTheAdaptionStatus)
{
    PART_LUT lut;
    const SUBPART_LUT& sub = lut.DefaultSubPart;
    for (int i = 0; i < LUT_ENTRIES; ++i) {
        EXPECT_EQ(LUT_FACTOR_ONE, sub.AdaptFactor[i]);
        EXPECT_EQ(ADAPT_REPLACE, sub.AdaptStatus[i]);
        EXPECT_EQ(LUT_UNSET, sub.DefinedValues[i]);
    }
    EXPECT_EQ(-1, sub.DefinedKey);
    EXPECT_EQ(-1, lut.ActiveSubPart);

    // The setter needs a table it can change, so it works on a copy of the const defaults.
    SUBPART_LUT table = sub;
    BYTE value = 10;
    table.AdaptStatus[7] = ADAPT_SCALE;
    table.AdaptStatus[8] = ADAPT_COMPUTE;
    // The last three arguments are the received, the defined and the sent value, null for one that
    // isn't given. A received value turns ADAPT_SCALE into ADAPT_COMPUTE, as on entry 7, while
    // ADAPT_COMPUTE on entry 8 and ADAPT_REPLACE on entry 9 stay.
    SubPartLutSetValue(&table, 7, &value, nullptr, nullptr);
    SubPartLutSetValue(&table, 8, nullptr, &value, nullptr);
    SubPartLutSetValue(&table, 9, &value, &value, &value);
    EXPECT_EQ(ADAPT_COMPUTE, table.AdaptStatus[7]);
    EXPECT_EQ(ADAPT_COMPUTE, table.AdaptStatus[8]);
    EXPECT_EQ(ADAPT_REPLACE, table.AdaptStatus[9]);
    table.AdaptStatus[10] = ADAPT_SCALE;
    SubPartLutSetValue(&table, 10, nullptr, nullptr, &value);  // a sent value leaves the status
    EXPECT_EQ(ADAPT_SCALE, table.AdaptStatus[10]);
    EXPECT_EQ(1, table.SentFlags[10]);
}

TEST(PartLut, RemovingASubTableMovesTheLaterOnesAndTheActiveIndex)
{
    struct Case {
        int count, active, index;
        int result;
        std::vector<int> tags;
        int activeAfter;
    };
    // Removing an index at or below the active one lowers the active index by one: active 2
    // becomes 1 when 1 goes, and active 1 becomes 0 when 1 itself goes. Removing active 0
    // therefore ends at -1, although sub-tables remain. An index of -1 or equal to the count
    // returns 1 and changes nothing.
    const Case cases[] = {
        {0, -1, 0, 1, {}, -1},
        {3, 0, 0, 0, {1, 2}, -1},  // the active one removed: none active
        {3, 1, 2, 0, {0, 1}, 1},   // after the active one: unchanged
        {3, 2, 1, 0, {0, 2}, 1},
        {3, 1, 1, 0, {0, 2}, 0},
        {1, 0, 0, 0, {}, -1},      // the only one: the list is freed
        {3, 0, 3, 1, {0, 1, 2}, 0},
        {3, 0, -1, 1, {0, 1, 2}, 0},
    };
    for (const Case& c : cases) {
        PART_LUT lut;
        // A count of 0 leaves the table as constructed, so the first row removes from a list that
        // was never allocated.
        if (c.count)
            Tagged(&lut, c.count, c.active);
        EXPECT_EQ(c.result, PartLutRemoveSubPart(&lut, c.index)) << c.count << " " << c.index;
        EXPECT_EQ(c.tags, Tags(lut)) << c.count << " " << c.index;
        EXPECT_EQ(c.activeAfter, lut.ActiveSubPart) << c.count << " " << c.index;
        // An empty list has to mean a null pointer too, whether it was never filled or lost its
        // last sub-table.
        if (c.tags.empty()) {
            EXPECT_EQ(nullptr, lut.SubParts);
        }
    }
}

TEST(PartLut, SubTablesAreAddedCopiedAndFreed)
{
    PART_LUT lut;
    EXPECT_EQ(0, PartLutAddSubPart(&lut, true));
    EXPECT_EQ(0, PartLutAddSubPart(&lut, false));
    EXPECT_EQ(2, lut.SubPartCount);
    {
        // The block ends the lock before PartLutCopy is called on the same table.
        CPartLutLock lock(&lut);
        lut.DrumFlag = 1;
        lut.ActiveSubPart = 1;
        lut.SubParts[1].DefinedKey = 77;
    }
    PART_LUT copy;
    EXPECT_EQ(0, PartLutCopy(&copy, &lut));
    EXPECT_EQ(2, copy.SubPartCount);
    EXPECT_EQ(1, copy.ActiveSubPart);
    EXPECT_EQ(77, copy.SubParts[1].DefinedKey);
    EXPECT_EQ(1, copy.DrumFlag);
    // Source and target may be the same table; the copy then still reports success.
    EXPECT_EQ(0, PartLutCopy(&copy, &copy));
    // Two ways to free: this one drops the sub-tables and leaves the table's other fields, while
    // PartLutFree below also puts the drum flag back to 0 and the active index to -1.
    EXPECT_EQ(0, PartLutFreeSubParts(&lut));
    EXPECT_EQ(0, lut.SubPartCount);
    EXPECT_EQ(1, lut.DrumFlag);  // kept
    EXPECT_EQ(0, PartLutFree(&copy));
    EXPECT_EQ(0, copy.DrumFlag);
    EXPECT_EQ(-1, copy.ActiveSubPart);
    // A negative count and a null table are both refused with 1.
    EXPECT_EQ(1, PartLutAllocSubParts(&lut, -1));
    EXPECT_EQ(1, PartLutRemoveSubPart(nullptr, 0));
}

TEST_F(InstrumentTest, FillDefaultsLeavesTheMaskedEntries)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    CInstrumentPart* tone = ql.m_Parts[18];
    // The pairs hold different numbers so that the checks on entries 129 and 130 can tell which
    // half of each was taken: 2 from the ports, 4 from the MFX slots.
    tone->SetOutputPort(2, 3);
    tone->SetMfxModule(4, 5);  // first slot 5, second 4
    struct Case {
        int mask;
        int kept;
    };
    // Each mask bit protects one entry. With 0x10, entry 164 must come through untouched while 165
    // to 168 are filled; each pass moves the protected entry up by one.
    for (Case c : {Case{0x10, 164}, Case{0x20, 165}, Case{0x01, 166}, Case{0x02, 167}, Case{0x100, 168}}) {
        SUBPART_LUT sub;
        // The fill byte marks what the call didn't write: a protected entry still reads 0x55
        // afterwards, and a filled one has its flag at 0.
        std::memset(&sub, 0x55, sizeof(sub));
        SubPartLutFillDefaults(&sub, c.mask, 1, tone, true, true, &m_App);
        for (int entry = 164; entry <= 168; ++entry) {
            if (entry == c.kept) {
                EXPECT_EQ(0x55, sub.DefinedValues[entry]) << c.mask;
                EXPECT_EQ(0x55, sub.DefinedFlags[entry]) << c.mask;
            } else {
                EXPECT_EQ(0, sub.DefinedFlags[entry]) << c.mask << " " << entry;
            }
        }
        EXPECT_EQ(111, sub.DefinedValues[0]);    // drum flag
        EXPECT_EQ(4, sub.ReceivedValues[32]);    // Bank Select LSB default
        EXPECT_EQ(120, sub.DefinedValues[7]);
        EXPECT_EQ(2, sub.DefinedValues[129]);    // the part's first output port
        EXPECT_EQ(4, sub.DefinedValues[130]);    // the part's second MFX slot
        // With mask 0x01 entry 166 still holds the fill byte, so the channel can't be checked in
        // that pass.
        if (c.kept != 166) {
            EXPECT_EQ(10, sub.DefinedValues[166]);  // tone part 18 plays on the channel of part 10
        }
        EXPECT_EQ(LUT_KEY_NONE, sub.DefinedKey);  // the defaults' program names no sound chosen
        EXPECT_EQ(-1, sub.ReservedKey);
        EXPECT_EQ(-1, sub.ReceivedKey);
        EXPECT_EQ(-1, sub.SentKey);
        EXPECT_EQ(LUT_FACTOR_ONE, sub.AdaptFactor[50]);
        EXPECT_EQ(0, sub.AdaptStatus[50]);
        EXPECT_EQ(LUT_UNSET, sub.SentValues[50]);
    }
    SUBPART_LUT sub;
    std::memset(&sub, 0x55, sizeof(sub));
    // The fifth argument switches the received half and the sixth the defined half. The received
    // half therefore keeps its fill, 0x55 as a byte and 0x55555555 as a whole key. Entry 0 gets 0
    // here, against 111 in the calls with 1 as the third argument.
    SubPartLutFillDefaults(&sub, 0, 0, nullptr, false, true, &m_App);  // defined half only
    EXPECT_EQ(0x55, sub.ReceivedValues[7]);
    EXPECT_EQ(0x55555555, sub.ReceivedKey);
    EXPECT_EQ(0, sub.DefinedValues[0]);
    EXPECT_EQ(1, sub.DefinedValues[166]);  // no part: the table's default
}

TEST_F(InstrumentTest, ResettingThePartTablesKeepsReceiveSwitchesChannelsAndControllerMode)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    CInputMIDI* input = Input(ql);
    // Gives a part two sub-tables and sets each defined entry to 9 with its flag on. 9 differs
    // from the default 120 of entry 7, so a kept entry can be told from a reset one.
    auto prepare = [&](int part) {
        PART_LUT* lut = input->GetPartLut(part);
        PartLutAllocSubParts(lut, 2);
        CPartLutLock lock(lut);
        for (int entry = 0; entry < LUT_ENTRIES; ++entry) {
            lut->DefaultSubPart.DefinedValues[entry] = 9;
            lut->DefaultSubPart.DefinedFlags[entry] = 1;
        }
    };
    for (int part = 0; part < 24; ++part)
        prepare(part);
    // Part 4 loses its sub-tables and part 3 keeps both, which shows where the restriction to
    // style parts takes effect.
    ql.ResetPartLuts(input->GetPartLuts(), input->GetPartLutCount(), true, &m_App);  // style parts only
    EXPECT_EQ(0, input->GetPartLut(4)->SubPartCount);
    EXPECT_EQ(2, input->GetPartLut(3)->SubPartCount);
    // Part 4 goes through its second reset here, and its entries 164 to 168 must still hold 9
    // after it.
    ql.ResetPartLuts(input->GetPartLuts(), input->GetPartLutCount(), false, &m_App);
    for (int part = 0; part < 24; ++part) {
        const PART_LUT* lut = input->GetPartLut(part);
        CPartLutLock lock(lut);
        EXPECT_EQ(0, lut->SubPartCount);
        EXPECT_EQ(-1, lut->ActiveSubPart);
        const SUBPART_LUT& sub = lut->DefaultSubPart;
        // These are the five entries that the mask bits of SubPartLutFillDefaults protect. Both
        // value and flag survive, while entry 7 below goes back to 120 with its flag cleared.
        for (int entry = 164; entry <= 168; ++entry) {
            EXPECT_EQ(9, sub.DefinedValues[entry]) << part << " " << entry;
            EXPECT_EQ(1, sub.DefinedFlags[entry]) << part << " " << entry;
        }
        EXPECT_EQ(120, sub.DefinedValues[7]);
        EXPECT_EQ(0, sub.DefinedFlags[7]);
        EXPECT_EQ(120, sub.ReceivedValues[7]);
        EXPECT_EQ(LUT_KEY_NONE, sub.DefinedKey);
    }
    // The table command 16 does the same on the input thread.
    prepare(2);
    // The count is read straight after the call, so the reset has already taken effect when it
    // returns; the log then shows that it went out as a single posted command.
    ql.CleanLookUpTables(&m_App, false, true);
    EXPECT_EQ(0, input->GetPartLut(2)->SubPartCount);
    auto commands = m_Threads.inLog->Posts(TM_IN_LUT_SET);
    // ASSERT stops the test before commands[0] is read from an empty list.
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ(LUT_COMMAND_RESET_TABLES, commands[0].lParam);
    EXPECT_EQ(1u << 8, commands[0].wParam);
}

// What was sent to the instrument stays known through a reset: the sent half is kept and its values
// are the part's; entries nothing sent take the defaults.
TEST_F(InstrumentTest, ResettingThePartTablesKeepsWhatWasSent)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    CInputMIDI* input = Input(ql);
    PART_LUT* lut = input->GetPartLut(1);
    const MIDI_PATCH_TYPE bass{0, 0, 33, 33};
    constexpr int kVolume = 7;  // controller numbers are the entries
    constexpr int kPan = 10;
    {
        CPartLutLock lock(lut);
        // 127 differs from the default volume of 120, so the defined value after the reset shows
        // which of the two it came from.
        const BYTE volume = 127;
        SubPartLutSetValue(&lut->DefaultSubPart, kVolume, nullptr, nullptr, &volume);
        // The arguments are pairs of patch and count for received, defined and sent. Only the sent
        // pair is given, so after the reset SentKey names the bass while DefinedKey stays
        // LUT_KEY_NONE.
        SubPartLutSetPatches(&lut->DefaultSubPart, nullptr, 0, nullptr, 0, &bass, 1);
    }
    ql.ResetPartLuts(input->GetPartLuts(), input->GetPartLutCount(), false, &m_App);
    CPartLutLock lock(lut);
    const SUBPART_LUT& sub = lut->DefaultSubPart;
    EXPECT_EQ(bass.ID, sub.SentKey);
    EXPECT_EQ(1, sub.SentFlags[PART_PARAMETER_PROGRAM]);
    EXPECT_EQ(127, sub.SentValues[kVolume]);
    EXPECT_EQ(127, sub.DefinedValues[kVolume]);
    EXPECT_EQ(33, sub.DefinedValues[PART_PARAMETER_PROGRAM]);
    // Nothing was sent for pan, so it takes the default 64.
    EXPECT_EQ(64, sub.DefinedValues[kPan]);
    EXPECT_EQ(LUT_KEY_NONE, sub.DefinedKey);
}

TEST(PartLut, TheCsvBlockMatchesTheGoldenFiles)
{
    PART_LUT lut;
    ASSERT_EQ(0, PartLutAllocSubParts(&lut, 2));
    {
        CPartLutLock lock(&lut);
        // The second sub-table is the active one, so the block has an active number to show that
        // isn't that of the first.
        lut.ActiveSubPart = 1;
        SUBPART_LUT& first = lut.SubParts[0];
        first.ReceivedValues[128] = 5;
        first.ReceivedValues[0] = 121;
        first.ReceivedValues[32] = 0;
        first.ReceivedValues[7] = 127;
        first.DefinedValues[128] = 40;
        first.DefinedValues[7] = 100;
        first.DefinedValues[10] = 64;
        SUBPART_LUT& second = lut.SubParts[1];
        second.ReceivedValues[91] = 40;
        second.ReceivedValues[78] = 0;
        second.DefinedValues[93] = 10;
        second.DefinedValues[74] = 127;
    }
    // The same table is written twice, so the two golden files differ just by the number format.
    EXPECT_EQ(ReadText(Fixture("part-lut.csv")), Csv(lut, 4, false));
    EXPECT_EQ(ReadText(Fixture("part-lut-hex.csv")), Csv(lut, 4, true));

    PART_LUT empty;
    // Channel 15 is printed as 16 and an active index of -1 as 0, so both appear one higher than
    // stored. A table without sub-tables ends after these three lines, with no line break at the
    // end.
    EXPECT_EQ("\n\n\nMIDI Ch;16\nNr Subs;0\nActive Sub;0", Csv(empty, 15, false));
    EXPECT_EQ(1, PartLutWriteCsv(&lut, 0, false, nullptr));

    TempFolder folder("lut");
    AtomicFile file;
    std::string name = folder.Path() + "/Part 5";
    // The open adds the .csv extension itself; the name passed in has none.
    ASSERT_EQ(0, PartLutCsvOpen(&file, name.c_str()));
    ASSERT_EQ(0, PartLutWriteCsv(&lut, 4, false, file.Stream()));
    EXPECT_EQ(0, PartLutCsvClose(&file));
    // The file is read only after the close has succeeded, and must hold the same bytes as the
    // block written to the temporary file above.
    EXPECT_EQ(ReadText(Fixture("part-lut.csv")), ReadText(name + ".csv"));
    // A second close finds nothing open and returns 1. An open in a folder that doesn't exist
    // fails with 1 as well.
    EXPECT_EQ(1, PartLutCsvClose(&file));
    EXPECT_EQ(1, PartLutCsvOpen(&file, (folder.Path() + "/missing/Part").c_str()));
}

TEST(PartLut, PartParametersHaveTheirMessages)
{
    PARAMETER_MESSAGE_TYPE message;
    // Pitch Coarse on a QL song part: GS 40 1x 16.
    ASSERT_EQ(0, PartControllerBuildMessage(132, INSTRUMENT_QL_4M, 3, PART_KIND_SONG, &message));
    EXPECT_EQ(402, message.Kind);
    EXPECT_EQ(0x40, message.Value1);
    // GS gives part 10 block 0 and parts 1 to 9 blocks 1 to 9. Part index 3 is part 4 and gives
    // 0x14; index 9 in the style case below is part 10 and gives 0x10.
    EXPECT_EQ(0x14, message.Value2);
    EXPECT_EQ(0x16, message.Value3);
    EXPECT_EQ(-1, message.ValueWord);
    // Volume of a style part: block 50.
    ASSERT_EQ(0, PartControllerBuildMessage(7, INSTRUMENT_QL_3, 9, PART_KIND_STYLE, &message));
    EXPECT_EQ(0x50, message.Value1);
    EXPECT_EQ(0x10, message.Value2);
    // Pitch Fine has only the instrument's own address: 18 00 <the part's byte> 0C.
    ASSERT_EQ(0, PartControllerBuildMessage(133, INSTRUMENT_QL_6, 17, PART_KIND_SONG, &message));
    EXPECT_EQ(351, message.Kind);
    EXPECT_EQ(0x18, message.Value1);
    EXPECT_EQ(0x00, message.Value2);
    EXPECT_EQ(0x25, message.Value3);  // tone part 17 shares the byte of part 5
    EXPECT_EQ(0x0C, message.Value4);
    EXPECT_EQ(0, PartControllerBuildMessage(129, INSTRUMENT_SOUND_MODULE, 2, PART_KIND_STYLE, &message));
    // One code, -5, stands for each refusal: the same entry and part that worked as a song part
    // fail as a tone part, and an entry, a kind or an instrument without a message fails alike.
    EXPECT_EQ(-5, PartControllerBuildMessage(133, INSTRUMENT_QL_6, 17, PART_KIND_TONE, &message));
    EXPECT_EQ(-5, PartControllerBuildMessage(32, INSTRUMENT_SOUND_MODULE, 2, PART_KIND_STYLE, &message));
    EXPECT_EQ(-5, PartControllerBuildMessage(7, INSTRUMENT_QL_4M, 2, PART_KIND_OTHER, &message));
    EXPECT_EQ(-5, PartControllerBuildMessage(7, INSTRUMENT_GM, 2, PART_KIND_SONG, &message));
    EXPECT_EQ(-5, PartControllerBuildMessage(1, INSTRUMENT_QL_4M, 2, PART_KIND_SONG, &message));
    EXPECT_EQ(-5, PartControllerBuildMessage(170, INSTRUMENT_QL_4M, 2, PART_KIND_SONG, &message));

    // The range starts one below the first entry and ends at 170, which has no name either, so
    // both ends must answer false. 168 isn't special, although the reset keeps it together with
    // 164 to 167.
    for (int entry = -1; entry <= 170; ++entry) {
        bool special = entry == 7 || entry == 10 || entry == 91 || entry == 93 || entry == 129 || entry == 130 ||
                       entry == 154 || (entry >= 164 && entry <= 167);
        EXPECT_EQ(special, IsSpecialPartController(entry)) << entry;
    }
    EXPECT_STREQ("Volume", PartControllerGetName(7));
    EXPECT_STREQ("MIDI Ch (Song Part)", PartControllerGetName(166));
    // An entry outside the table gives an empty string and not null; EXPECT_STREQ would tell them
    // apart.
    EXPECT_STREQ("", PartControllerGetName(170));
    EXPECT_STREQ("", PartControllerGetName(-1));
}

TEST_F(InstrumentTest, AdaptionStoresOnlySevenBitValues)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    CInstrumentPart* part = ql.m_Parts[2];
    PART_LUT* lut = part->GetPartLut();
    // Not defined: the value comes back with bit 7 set, the table keeps 7 bits.
    EXPECT_EQ(228, part->AdaptControllerValue(7, -1, 100));
    {
        // The returned 228 is 100 + 128. Both halves of the table take the plain 100, so the
        // marker bit never reaches a stored value.
        CPartLutLock lock(lut);
        EXPECT_EQ(100, lut->DefaultSubPart.DefinedValues[7]);
        EXPECT_EQ(100, lut->DefaultSubPart.ReceivedValues[7]);
    }
    // Defined, received 60: the defined value moves by the difference, limited to 0 to 127.
    {
        CPartLutLock lock(lut);
        BYTE received = 60, defined = 80;
        SubPartLutSetValue(&lut->DefaultSubPart, 11, &received, &defined, nullptr);
    }
    // 80 + (70 - 60) = 90. The next call, with 120, would pass the top of the range and is limited
    // to 127.
    EXPECT_EQ(90, part->AdaptControllerValue(11, -1, 70));
    EXPECT_EQ(127, part->AdaptControllerValue(11, -1, 120));
    EXPECT_EQ(200, part->AdaptControllerValue(12, -1, 200));  // not adapted: unchanged
    // An entry outside the table hands the value back unchanged and reports it in a message box.
    EXPECT_EQ(5, part->AdaptControllerValue(170, -1, 5));
    EXPECT_EQ("Invalid controller processed!", m_Boxes.LastText());
    {
        CPartLutLock lock(lut);
        lut->DefaultSubPart.ReceivedValues[11] = LUT_UNSET;
    }
    // The result is 127 and not the 80 set at first, because the adaption of 120 above left its
    // limited result as the defined value.
    EXPECT_EQ(127, part->AdaptControllerValue(11, -1, 3));  // nothing received: the defined value
}

TEST_F(InstrumentTest, ReadersAndTheInputThreadShareThePartTables)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    CInstrumentPart* part = ql.m_Parts[1];
    PART_LUT* lut = part->GetPartLut();
    std::atomic<bool> done{false};
    // The input thread's side: sub-tables come and go.
    std::thread changer([&] {
        // Each round adds two sub-tables and removes one, so the list grows by one until round % 7
        // == 0 frees it. After the free in round 0 it reaches 8 for a moment in round 7, then
        // drops to none again.
        for (int round = 0; round < 2000; ++round) {
            PartLutAddSubPart(lut, true);
            PartLutAddSubPart(lut, true);
            {
                // The active index is derived from the count, so both are handled under one lock;
                // a reader never sees an index taken from another count.
                CPartLutLock lock(lut);
                lut->ActiveSubPart = lut->SubPartCount - 1;
            }
            PartLutRemoveSubPart(lut, 0);
            if (round % 7 == 0)
                PartLutFreeSubParts(lut);
        }
        done.store(true);
    });
    // Other threads read and change single values of whatever sub-table is there.
    int reads = 0;
    while (!done.load()) {
        int flag = 0;
        // Sub-table 0 may be gone at any moment, so the results of these calls aren't checked. The
        // test is about the accesses themselves running side by side.
        part->GetControllerValue(7, 0, &flag, false);
        part->SetControllerValue(10, 1, 64, false);
        part->AdaptControllerValue(11, 0, 90);
        ql.GetActiveSubPart(1);
        ql.GetSubPartCount(1);
        PART_LUT* table = nullptr;
        SUBPART_LUT* chosen = nullptr;
        if (ql.GetPartLuts(&table, nullptr, &chosen, 1, -1) == 0) {
            // The pointer in chosen isn't followed: the other thread may have freed that sub-table
            // since the call returned. The sub-table is looked up again under the lock and read
            // before the lock is released.
            CPartLutLock lock(table);
            (void)PartLutGetSubPart(table, -1)->DefinedValues[7];
        }
        ++reads;
    }
    // The thread uses done and the tables of ql by reference, so it must end before they are
    // destroyed; destroying a thread that wasn't joined would also terminate the program.
    changer.join();
    EXPECT_GT(reads, 0);
}
