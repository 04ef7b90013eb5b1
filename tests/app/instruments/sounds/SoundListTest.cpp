// Sound look-up order, the sound list check, banks, the sound-number remap and the fixed tables.
#include <cstring>
#include <string>

#include "app/instruments/CPatchINS.h"
#include "platform/base/MessageBox.h"
#include "tests/app/instruments/sounds/SoundTestSupport.h"

namespace {

// Programs 0 to 2 in a few banks; 111 is the user bank.
void MakeFixtureList(CInstrument& instrument)
{
    // The look-ups below name sounds by these indexes, and the fallbacks pick the first or last
    // matching row, so adding or moving a row changes expected values. The melodic count is left
    // at its default, which counts all eight rows as melodic.
    MakeSoundList(instrument, {
                                  {0, 0, 0, "Grand"},       // 0
                                  {0, 0, 1, "Grand 2"},     // 1
                                  {0, 8, 0, "Grand Wide"},  // 2
                                  {1, 0, 0, "Bright"},      // 3
                                  {1, 111, 0, "User 1"},    // 4
                                  {2, 5, 3, "Tine"},        // 5
                                  {2, 5, 7, "Tine 2"},      // 6
                                  {2, 6, 0, "Tine 3"},      // 7
                              });
}

// Four instruments, three of them with the same eight sounds, so that a different result comes
// from the model type, the special MSB or the table and not from the list.
class SoundLookUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Module.m_TypeId = INSTRUMENT_SOUND_MODULE;
        m_Module.m_SpecialBankMsb = 111;
        MakeFixtureList(m_Module);

        m_Plain.m_TypeId = INSTRUMENT_UNKNOWN_MODEL;
        m_Plain.m_SpecialBankMsb = 8;  // a special MSB that is no special bank
        MakeFixtureList(m_Plain);

        ASSERT_EQ(0, m_Gm.InitGeneralMidi(INSTRUMENT_GM));

        m_Arranger.m_TypeId = INSTRUMENT_QL_4M;
        m_Arranger.m_SpecialBankMsb = 111;
        MakeFixtureList(m_Arranger);
        // The arguments are program, MSB, LSB and then the sound index. Cells not set here stay
        // -1, which sends a look-up to the fallbacks. The table need not agree with the list:
        // sound 2 has MSB 8 there but answers for MSB 0, LSB 4 here, which shows which of the two
        // gave a result.
        m_Table.Set(0, 0, 0, 0);
        m_Table.Set(0, 0, 1, 1);
        m_Table.Set(0, 0, 4, 2);   // LSB 4 of MSB 0
        m_Table.Set(0, 16, 4, 3);  // LSB 4 of MSB 16
        m_Arranger.m_SoundTable = m_Table.Table();
    }
    // m_Table is declared after m_Arranger and so is destroyed before it. Taking the pointer back
    // here keeps the instrument's destructor from meeting a table whose vectors are already gone.
    void TearDown() override { m_Arranger.m_SoundTable = nullptr; }

    CInstrument& Pick(char which)
    {
        switch (which) {
        case 'M':
            return m_Module;
        case 'P':
            return m_Plain;
        case 'G':
            return m_Gm;
        default:
            return m_Arranger;
        }
    }

    ScriptedMessageBoxes m_Boxes;
    CInstrument m_Module, m_Plain, m_Gm, m_Arranger;
    SparseSoundTable m_Table;
};

} // namespace

TEST_F(SoundLookUp, FindSoundOrder)
{
    struct Case {
        char instrument;  // M module, P plain, G General MIDI, Q QL-4m with a sparse table
        int msb, lsb, program;
        bool exact;
        int expected;  // sound index, -1 none
        const char* why;
    };
    // Worked through the list: M with MSB 5, LSB 9, program 2 has no exact sound, so the last row
    // with program 2 and MSB 5 wins, index 6; with MSB 9 no bank fits and the last row of program
    // 2 wins, index 7. P with MSB 8, LSB 1 is searched as MSB 0 and hits index 1, where MSB 8
    // taken as it stands would fall back to index 2.
    const Case cases[] = {
        {'M', 0, 1, 0, false, 1, "exact hit"},
        {'M', 0, 1, 0, true, 1, "exact hit, exact asked"},
        {'M', 0, 9, 0, false, 1, "bank fallback: the last sound of program and MSB"},
        {'M', 5, 9, 2, false, 6, "bank fallback among several"},
        {'M', 5, 9, 2, true, -1, "no fallback when exact"},
        {'M', 9, 0, 2, false, 7, "program fallback: the last sound of the program"},
        {'M', 9, 0, 0, false, 2, "program fallback"},
        {'M', 127, 0, 1, false, 4, "special bank 127 is searched under 111"},
        {'M', 127, 5, 1, false, 4, "special bank, LSB unknown: bank fallback under 111"},
        {'M', 120, 0, 1, false, 4, "MSB 120 with LSB 0 is special"},
        {'M', 120, 1, 0, false, 2, "MSB 120 with another LSB is not"},
        {'M', 0xFF, 0xFF, 0, false, 0, "MSB unset: the first sound of the program"},
        {'M', 5, 0xFF, 2, false, 5, "LSB unset: the first sound of program and MSB"},
        {'M', 0, 0, 9, false, -1, "no such program"},
        {'M', 0, 0, 0xFF, false, -1, "program unset"},
        {'P', 8, 1, 0, false, 1, "the special MSB of a plain bank is searched as MSB 0"},
        {'G', 121, 3, 10, false, 10, "GM ignores the bank"},
        {'G', 0, 0, 10, true, -1, "GM sounds hold no bank: exact fails"},
        {'G', 0xFF, 0xFF, 10, true, 10, "GM exact with unset bank bytes"},
        {'Q', 0, 1, 0, false, 1, "table hit"},
        {'Q', 0, 7, 0, false, 2, "QL-4m: LSB 4 of the MSB"},
        {'Q', 0, 7, 0, true, -1, "QL-4m exact: no LSB-4 fallback"},
        {'Q', 0xFF, 0xFF, 0, false, 3, "QL-4m: MSB unset takes LSB 4 of MSB 16"},
        {'Q', 8, 0, 0, false, 2, "QL-4m: a table miss is searched in the list"},
    };
    for (const Case& c : cases) {
        CInstrument& instrument = Pick(c.instrument);
        // The bytes go in as MSB, LSB, program, while PatchSetValues below takes the program
        // first.
        const BYTE patch[3] = {static_cast<BYTE>(c.msb), static_cast<BYTE>(c.lsb), static_cast<BYTE>(c.program)};
        // IndexOf gives -1 for a pointer that is not in the list, so an expected -1 stands for a
        // null result.
        EXPECT_EQ(c.expected, IndexOf(instrument, instrument.FindSound(patch, c.exact))) << c.why;
        MIDI_PATCH_TYPE record;
        PatchSetValues(&record, static_cast<unsigned char>(c.program), static_cast<unsigned char>(c.msb),
                       static_cast<unsigned char>(c.lsb));
        EXPECT_EQ(instrument.FindSound(patch, c.exact), instrument.FindSoundByPatch(&record, c.exact)) << c.why;
    }
    EXPECT_EQ(nullptr, m_Module.FindSoundByPatch(nullptr, false));
}

TEST_F(SoundLookUp, FindSoundEntryTakesOnlyExactBytes)
{
    EXPECT_EQ(5, IndexOf(m_Module, m_Module.FindSoundEntry(2, 5, 3)));
    EXPECT_EQ(nullptr, m_Module.FindSoundEntry(2, 5, 4));  // no fallback without a table
    EXPECT_EQ(2, IndexOf(m_Arranger, m_Arranger.FindSoundEntry(0, 0, 9)));  // QL-4m: LSB 4 of the MSB
    EXPECT_EQ(nullptr, m_Arranger.FindSoundEntry(2, 5, 3));  // with a table, no list search
    // One value on each side of 0 to 127 and the unset byte, put in each position in turn; the
    // table has 128 cells in a dimension, so each must be refused before it is used as an index.
    for (int bad : {-1, 128, 0xFF}) {
        EXPECT_EQ(nullptr, m_Arranger.FindSoundEntry(bad, 0, 0));
        EXPECT_EQ(nullptr, m_Arranger.FindSoundEntry(0, bad, 0));
        EXPECT_EQ(nullptr, m_Arranger.FindSoundEntry(0, 0, bad));
    }
}

TEST_F(SoundLookUp, FindSoundIndexInRangeKeepsToMelodicSoundsOrDrumSets)
{
    CInstrument gm2;
    ASSERT_EQ(0, gm2.InitGeneralMidi(INSTRUMENT_GM2));
    // The last argument chooses the part of the list: 0 the melodic sounds, 1 the drum sets.
    const int standardKit = gm2.FindSoundIndexInRange(0, 120, 0, 1);
    ASSERT_GE(standardKit, 256);
    EXPECT_EQ(0, gm2.GetSound(standardKit)->Patch.Program);
    EXPECT_EQ(0, gm2.FindSoundIndexInRange(0, 121, 0, 0));
    EXPECT_EQ(-1, gm2.FindSoundIndexInRange(0, 121, 0, 1));  // no drum set of that patch

    // A table entry outside the range is not taken; the list is searched from the range's start.
    m_Arranger.m_MelodicCount = 4;
    // The eight rows are now split: indexes 0 to 3 are melodic, 4 to 7 are drum sets.
    m_Arranger.m_DrumSetCount = 4;
    // The table now claims sound 1 for program 2, MSB 5, LSB 3, while the list holds that patch at
    // index 5. Asked for drum sets, the look-up passes over 1, which lies below 4, and finds 5 in
    // the list.
    m_Table.Set(2, 5, 3, 1);
    EXPECT_EQ(5, m_Arranger.FindSoundIndexInRange(2, 5, 3, 1));
    EXPECT_EQ(1, m_Arranger.FindSoundIndexInRange(0, 0, 1, 0));
    EXPECT_EQ(-1, m_Arranger.FindSoundIndexInRange(0, 0, 1, 1));
}

// Bytes outside 0 to 127 (an unset 0xFF, a bad caller's value) never index the 128-cell table.
TEST_F(SoundLookUp, FindSoundIndexInRangeIndexesTheTableOnlyWithDataBytes)
{
    for (int bad : {-1, 128, 0xFF, 200}) {
        EXPECT_EQ(-1, m_Arranger.FindSoundIndexInRange(bad, 0, 0, 0)) << bad;
        EXPECT_EQ(-1, m_Arranger.FindSoundIndexInRange(0, bad, 0, 0)) << bad;
        EXPECT_EQ(-1, m_Arranger.FindSoundIndexInRange(0, 0, bad, 1)) << bad;
    }
    EXPECT_EQ(1, m_Arranger.FindSoundIndexInRange(0, 0, 1, 0));
}

TEST_F(SoundLookUp, ADuplicatePatchFailsTheListCheckAtTheSecond)
{
    EXPECT_EQ(0, m_Module.ValidateSoundList());
    CInstrument instrument;
    instrument.m_MakerName = "Zorvan";
    instrument.m_ModelName = "Cantara 2";
    // Row 3 repeats the patch of row 1. The message names the later row, index 3, and not the one
    // it collides with.
    MakeSoundList(instrument, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}});
    EXPECT_EQ(1, instrument.ValidateSoundList());
    EXPECT_EQ("Error in definition of instrument Zorvan Cantara 2:\nSound with index 3 is not correct!",
              m_Boxes.LastText());
}

TEST_F(SoundLookUp, TheRemapLeadsFromSoundNumbersToTheList)
{
    // Numbers 10, 12, 11 for the first three sounds; the rest have none.
    m_Module.GetSound(0)->ListIndex = 10;
    m_Module.GetSound(1)->ListIndex = 12;
    m_Module.GetSound(2)->ListIndex = 11;
    // MakeSoundList numbered the sounds by their index, so without this sounds 3 to 7 would keep
    // numbers 3 to 7, and number 5 below would lead to a sound.
    for (int i = 3; i < m_Module.m_SoundCount; ++i)
        m_Module.GetSound(i)->ListIndex = -1;
    // The highest number in use is 12, so 13 cells, 0 to 12, are just enough. A fresh remap holds
    // -1 in every cell until BuildSoundRemap fills it.
    ASSERT_EQ(0, m_Module.AllocateSoundRemap(13));
    for (int k = 0; k < 13; ++k)
        EXPECT_EQ(-1, m_Module.m_SoundRemap[k]);
    m_Module.BuildSoundRemap();
    EXPECT_EQ(0, m_Module.m_SoundRemap[10]);
    EXPECT_EQ(2, m_Module.m_SoundRemap[11]);
    EXPECT_EQ(m_Module.GetSound(1), m_Module.GetSoundByNumber(12));
    EXPECT_EQ(nullptr, m_Module.GetSoundByNumber(5));   // a number without a sound
    EXPECT_EQ(nullptr, m_Module.GetSoundByNumber(13));  // beyond the remap
    EXPECT_EQ(nullptr, m_Module.GetSoundByNumber(-1));

    ASSERT_EQ(0, m_Module.AllocateSoundRemap(0));  // without a remap the number is the index
    EXPECT_EQ(m_Module.GetSound(3), m_Module.GetSoundByNumber(3));
    EXPECT_EQ(nullptr, m_Module.GetSoundByNumber(8));
}

TEST_F(SoundLookUp, BankListCollectsTheDistinctBanksInListOrder)
{
    m_Plain.BuildBankList();
    // Eight sounds give seven banks, because sound 3 has the bank of sound 0. The order is that of
    // first appearance, not of the MSB: 111 comes before 5.
    const int expected[][2] = {{0, 0}, {0, 1}, {8, 0}, {111, 0}, {5, 3}, {5, 7}, {6, 0}};
    ASSERT_EQ(7, m_Plain.m_BankCount);
    for (int b = 0; b < 7; ++b) {
        const CPatchINS* bank = m_Plain.m_Banks[b];
        EXPECT_EQ(expected[b][0], bank->m_Patch.BankMSB) << b;
        EXPECT_EQ(expected[b][1], bank->m_Patch.BankLSB) << b;
        EXPECT_EQ(0xFF, bank->m_Patch.Program);
        EXPECT_EQ(PatchDetermineID(0xFF, bank->m_Patch.BankMSB, bank->m_Patch.BankLSB), bank->m_Patch.ID);
    }
    // Each sound's board byte is its bank's index - 24 (low 8 bits); sound 3 shares bank 0.
    EXPECT_EQ(static_cast<BYTE>(0 - 24), m_Plain.GetSound(3)->Board);
    // Bank 3 gives 3 - 24 = -21, stored as 235 in the byte.
    EXPECT_EQ(static_cast<BYTE>(3 - 24), m_Plain.GetSound(4)->Board);
    EXPECT_EQ(static_cast<BYTE>(6 - 24), m_Plain.GetSound(7)->Board);
    m_Plain.BuildBankList();  // built again: the same banks
    EXPECT_EQ(7, m_Plain.m_BankCount);

    m_Module.BuildBankList();  // not for the sound module, GM and GM2
    m_Gm.BuildBankList();
    EXPECT_EQ(0, m_Module.m_BankCount);
    EXPECT_EQ(0, m_Gm.m_BankCount);
}

TEST(SoundBanks, AllocateBanksGrowsKeepsAndFrees)
{
    CInstrument instrument;
    EXPECT_EQ(1, instrument.AllocateBanks(-1));
    ASSERT_EQ(0, instrument.AllocateBanks(2));
    // Marks one of the first two banks, to show that growing carries existing banks over with
    // their contents.
    instrument.m_Banks[1]->m_Name = "Kept";
    ASSERT_EQ(0, instrument.AllocateBanks(4));
    EXPECT_EQ(4, instrument.m_BankCount);
    EXPECT_STREQ("Kept", instrument.m_Banks[1]->m_Name);
    // A new bank starts with its three patch bytes unset, which gives 0xFFFFFF.
    EXPECT_EQ(0xFFFFFF, instrument.m_Banks[3]->m_Patch.ID);
    ASSERT_EQ(0, instrument.AllocateBanks(1));
    EXPECT_EQ(1, instrument.m_BankCount);
    EXPECT_EQ(0, instrument.AllocateBanks(0));
    EXPECT_EQ(0, instrument.m_BankCount);
    EXPECT_EQ(nullptr, instrument.m_Banks);
}

TEST(SoundTables, CategoriesAndBanksFitTheirFields)
{
    for (int row = 0; row < SOUND_CATEGORY_COUNT; ++row) {
        const SOUND_CATEGORY_TYPE& category = SOUND_CATEGORY[row];
        EXPECT_EQ(static_cast<std::uint32_t>(row), category.Code);
        // strnlen returns the field size when it finds no terminator, so a smaller result proves
        // that the name ends inside its field.
        EXPECT_LT(strnlen(category.ShortName, sizeof category.ShortName), sizeof category.ShortName);
        EXPECT_LT(strnlen(category.LongName, sizeof category.LongName), sizeof category.LongName);
        EXPECT_GT(std::strlen(category.ShortName), 0u) << row;
    }
    EXPECT_STREQ("Unknown", SOUND_CATEGORY[0].LongName);
    for (int row = 0; row < SOUND_BANK_COUNT; ++row) {
        const SOUND_BANK_TYPE& bank = SOUND_BANK[row];
        EXPECT_EQ(static_cast<std::uint32_t>(row), bank.Row);
        EXPECT_LT(strnlen(bank.ShortName, sizeof bank.ShortName), sizeof bank.ShortName);
        EXPECT_LT(strnlen(bank.LongName, sizeof bank.LongName), sizeof bank.LongName);
        // The odd rows from 1 to 9 are the user banks; their preset flag must be 0, and that of
        // all other rows 1.
        const bool user = row == 1 || row == 3 || row == 5 || row == 7 || row == 9;
        EXPECT_EQ(user ? 0 : 1, bank.Flags[SOUND_BANK_PRESET_FLAG]) << row;
    }
    EXPECT_STREQ("General MIDI", SOUND_BANK[29].LongName);  // the board of every GM sound
    EXPECT_STREQ("General MIDI 2", SOUND_BANK[30].LongName);
}

// The board byte names a row of SOUND_BANK; 33 is none, as every value beyond.
TEST(SoundTables, BoardIndexIsARowOfTheBankTable)
{
    SOUND_TYPE sound{};
    SoundInit(&sound);
    for (int board : {0, 9, 29, 32}) {
        SoundSetBoardIndex(&sound, board);
        EXPECT_EQ(board, SoundGetBoardIndex(&sound));
    }
    for (int board : {33, 34, 254}) {
        SoundSetBoardIndex(&sound, board);
        EXPECT_EQ(255, SoundGetBoardIndex(&sound)) << board;
    }
}
