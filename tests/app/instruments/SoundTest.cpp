// Sound records and the sound look-up of an instrument.
#include <cstring>
#include <vector>

#include "tests/app/instruments/InstrumentTestSupport.h"

namespace {

// A [program][bank MSB][bank LSB] table of sound indexes, all -1 at first.
class SoundTable {
public:
    SoundTable() : m_Cells(128 * 128 * 128, -1), m_Rows(128 * 128), m_Planes(128)
    {
        // Rows point into m_Cells and planes into m_Rows. The three vectors get their full size
        // before this loop and are never resized, so the stored addresses stay valid while the
        // object lives.
        for (int p = 0; p < 128; ++p) {
            for (int m = 0; m < 128; ++m)
                m_Rows[static_cast<size_t>(p * 128 + m)] = &m_Cells[static_cast<size_t>((p * 128 + m) * 128)];
            m_Planes[static_cast<size_t>(p)] = &m_Rows[static_cast<size_t>(p * 128)];
        }
    }
    std::int16_t*** Table() { return m_Planes.data(); }
    void Set(int program, int msb, int lsb, int index)
    {
        // Program 0, MSB 16, LSB 4 lands in cell 16 * 128 + 4 = 2052, the one Table()[0][16][4]
        // reads. Each argument must be 0 to 127: an LSB of 128 would land in the row of the next
        // MSB.
        m_Cells[static_cast<size_t>((program * 128 + msb) * 128 + lsb)] = static_cast<std::int16_t>(index);
    }

private:
    std::vector<std::int16_t> m_Cells;
    std::vector<std::int16_t*> m_Rows;
    std::vector<std::int16_t**> m_Planes;
};

// Sounds 0: P0 0/0, 1: P0 0/1, 2: P1 0/0, 3: P1 111/0 (a user sound), 4: P5 8/0.
void MakeSounds(CInstrument& instrument)
{
    const int patches[5][3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 111, 0}, {5, 8, 0}};
    // ASSERT_EQ returns from this helper only, so after a failure here the calling test still runs
    // on, without its sounds.
    ASSERT_EQ(0, instrument.AllocateSounds(5));
    for (int i = 0; i < 5; ++i) {
        SOUND_TYPE* sound = instrument.GetSound(i);
        sound->Index = sound->ListIndex = i;
        SoundSetPatch(sound, patches[i][0], patches[i][1], patches[i][2]);
    }
    instrument.m_SpecialBankMsb = 111;
}

// Compares addresses, so it finds the very record a look-up returned. A null pointer matches no
// record and gives -1, which lets the case table state a miss as a plain number.
int IndexOf(CInstrument& instrument, const SOUND_TYPE* sound)
{
    for (int i = 0; i < instrument.m_SoundCount; ++i)
        if (instrument.GetSound(i) == sound)
            return i;
    return -1;
}

} // namespace

TEST(SoundRecord, AFreshRecordAndItsAccessors)
{
    SOUND_TYPE sound{};
    SoundInit(&sound);
    EXPECT_STREQ("Unknown", sound.Name);
    EXPECT_EQ(0xFF, sound.Patch.BankMSB);
    EXPECT_EQ(0xFFFFFF, sound.Patch.ID);
    EXPECT_EQ(255, SoundGetBoardIndex(&sound));
    EXPECT_EQ(0, sound.Category);
    EXPECT_EQ(2, SoundGetFavoriteRank(&sound));
    EXPECT_EQ(-120, sound.Owner);
    EXPECT_EQ(255, sound.ReferenceProgram);

    // The rank is held within 1 to 5, so 0 becomes 1 and 9 becomes 5. The result tells whether the
    // rank changed: setting 5 when it is already 5 gives false.
    EXPECT_TRUE(SoundSetFavoriteRank(&sound, 0));
    EXPECT_EQ(1, SoundGetFavoriteRank(&sound));
    EXPECT_TRUE(SoundSetFavoriteRank(&sound, 9));
    EXPECT_EQ(5, SoundGetFavoriteRank(&sound));
    EXPECT_FALSE(SoundSetFavoriteRank(&sound, 5));

    // The ID holds the LSB in bits 16 to 23, the MSB in bits 8 to 15 and the program lowest: 64 is
    // 0x40 and 87 is 0x57, hence 0x405705.
    SoundSetPatch(&sound, 5, 87, 64);
    EXPECT_EQ(0x405705, sound.Patch.ID);

    CString text;
    SoundSetCategory(&sound, 38);
    SoundFormatCategory(&sound, &text);
    EXPECT_STREQ("Unknown", text);
    SoundGetCategoryName(&sound, &text);
    EXPECT_STREQ("Unknown", text);
    SoundSetCategory(&sound, SOUND_CATEGORY_DRUM_SET);
    SoundFormatCategory(&sound, &text);
    EXPECT_STREQ("Drum Set", text);

    SoundSetBoardIndex(&sound, 34);
    EXPECT_EQ(255, SoundGetBoardIndex(&sound));
    SoundSetBoardIndex(&sound, 33);
    EXPECT_EQ(255, SoundGetBoardIndex(&sound));  // SOUND_BANK has rows 0 to 32
    SoundSetBoardIndex(&sound, 32);
    EXPECT_EQ(32, SoundGetBoardIndex(&sound));
    for (int board : {1, 3, 5, 7, 9}) {
        SoundSetBoardIndex(&sound, board);
        EXPECT_FALSE(SoundCheckKind(&sound)) << board;
    }
    for (int board : {0, 2, 255}) {
        SoundSetBoardIndex(&sound, board);
        EXPECT_TRUE(SoundCheckKind(&sound)) << board;
    }

    SoundSetName(&sound, "A name longer than thirty-one characters in all");
    EXPECT_EQ(31u, std::strlen(sound.Name));
    RecordGetName(&sound, &text);
    EXPECT_STREQ("A name longer than thirty-one c", text);

    sound.KeyTexts = new CString[SOUND_KEY_TEXTS];
    // Deletes the array handed over in KeyTexts and sets the pointer to null, so the second call
    // finds nothing to free.
    SoundFreeList(&sound);
    EXPECT_EQ(nullptr, sound.KeyTexts);
    SoundFreeList(&sound);
}

TEST_F(InstrumentTest, FindSoundFallsBackByBankThenByProgram)
{
    CInstrument instrument;
    instrument.m_TypeId = INSTRUMENT_SOUND_MODULE;
    MakeSounds(instrument);
    struct Case {
        int msb, lsb, program;
        bool exact;
        int expected;  // sound index, -1 none
    };
    // Sounds 0 and 1 share program 0 and MSB 0, so looking up 0/9 shows the last match winning
    // (1), while an unset bank shows the first one winning (0).
    const Case cases[] = {
        {0, 1, 0, false, 1},        // exact hit
        {0, 9, 0, false, 1},        // no such LSB: the last sound with program and MSB
        {0, 9, 0, true, -1},
        {127, 0, 1, false, 3},      // a special bank is searched under the special bank MSB
        {111, 0, 1, false, 3},
        {120, 0, 1, false, 3},
        {99, 0, 5, false, 4},       // no sound of that MSB: the last sound with the program
        {0xFF, 0xFF, 0, false, 0},  // MSB not set: the first sound with the program
        {0, 0xFF, 1, false, 2},     // LSB not set: the first sound with program and MSB
        {0xFF, 0xFF, 0xFF, false, -1},
        {0, 0, 9, false, -1},
    };
    for (const Case& c : cases) {
        // FindSound takes MSB, LSB, program, not the program-first order of SoundSetPatch.
        const BYTE patch[3] = {static_cast<BYTE>(c.msb), static_cast<BYTE>(c.lsb), static_cast<BYTE>(c.program)};
        EXPECT_EQ(c.expected, IndexOf(instrument, instrument.FindSound(patch, c.exact)))
            << c.msb << "/" << c.lsb << "/" << c.program << (c.exact ? " exact" : "");
    }
    // Key 0x010000 unpacks to LSB 1, MSB 0, program 0, the patch of sound 1. In -1 every byte is
    // 0xFF, so nothing is set and nothing is found.
    EXPECT_EQ(instrument.GetSound(1), instrument.FindSoundByKey(0x010000, true));
    EXPECT_EQ(nullptr, instrument.FindSoundByKey(-1, false));
    EXPECT_EQ(0, instrument.ValidateSoundList());
}

TEST_F(InstrumentTest, TheTableIsReadOnlyWithBytesUpTo127)
{
    SoundTable table;
    CInstrument instrument;
    instrument.m_TypeId = INSTRUMENT_QL_4M;
    MakeSounds(instrument);
    instrument.m_SoundTable = table.Table();
    table.Set(0, 0, 0, 0);
    table.Set(0, 0, 1, 1);
    table.Set(0, 0, 4, 1);
    // Sound 2 has program 1, so when a look-up for program 0 returns it, the answer must come from
    // this cell and not from the sound list.
    table.Set(0, 16, 4, 2);

    const BYTE unknownLsb[3] = {0, 7, 0};
    EXPECT_EQ(1, IndexOf(instrument, instrument.FindSound(unknownLsb, false)));  // LSB 4 of that MSB
    EXPECT_EQ(nullptr, instrument.FindSound(unknownLsb, true));
    const BYTE unset[3] = {0xFF, 0xFF, 0};
    EXPECT_EQ(2, IndexOf(instrument, instrument.FindSound(unset, false)));  // LSB 4 of MSB 16

    // An unset program (0xFF) or bank byte never indexes the table.
    const BYTE unsetProgram[3] = {0, 0, 0xFF};
    EXPECT_EQ(nullptr, instrument.FindSound(unsetProgram, false));
    EXPECT_EQ(nullptr, instrument.FindSoundByKey(-1, false));
    // Arguments are program, MSB, LSB. The table has 128 entries per level: program 255 would
    // reach past the planes, and LSB 200 would read cell 200, which belongs to MSB 1, LSB 72.
    EXPECT_EQ(-1, instrument.FindSoundIndex(0xFF, 0, 0));
    EXPECT_EQ(-1, instrument.FindSoundIndex(0, 0xFF, 0));
    EXPECT_EQ(-1, instrument.FindSoundIndex(0, 0, 200));
    EXPECT_EQ(-1, instrument.FindSoundIndex(-1, 0, 0));
    EXPECT_EQ(-1, instrument.FindSoundIndexByKey(-1));
    EXPECT_EQ(1, instrument.FindSoundIndex(0, 0, 1));
    EXPECT_EQ(3, instrument.FindSoundIndex(1, 111, 0));  // not in the table: the list
    instrument.m_SoundTable = nullptr;
}

TEST_F(InstrumentTest, ASoundNumberThroughTheRemapMustNameItsOwnPatch)
{
    CInstrument instrument;
    MakeSounds(instrument);
    // Entry i names the sound that ListIndex i leads to, at first the sound itself. With entry 4
    // changed to 3 below, sound 4 (P5 8/0) leads to P1 111/0 and fails the check.
    instrument.m_SoundRemap = new std::int16_t[5]{0, 1, 2, 3, 4};
    instrument.m_SoundRemapCount = 5;
    EXPECT_EQ(0, instrument.ValidateSoundList());
    instrument.m_SoundRemap[4] = 3;  // sound 4's number leads to another patch
    EXPECT_EQ(1, instrument.ValidateSoundList());
    EXPECT_NE(std::string::npos, m_Boxes.LastText().find("Sound with index 4 is not correct!"));
    instrument.GetSound(2)->ListIndex = 9;  // outside the remap
    // Sound 4 is still wrong, yet the result stays 1 and the box names sound 2: 1 means failure
    // and is no count of bad sounds.
    EXPECT_EQ(1, instrument.ValidateSoundList());
    EXPECT_NE(std::string::npos, m_Boxes.LastText().find("Sound with index 2 is not correct!"));
}

TEST_F(InstrumentTest, SoundListsAreReplacedAndFreed)
{
    CInstrument instrument;
    EXPECT_EQ(1, instrument.AllocateSounds(-1));
    EXPECT_EQ(0, instrument.AllocateSounds(3));
    instrument.GetSound(0)->KeyTexts = new CString[SOUND_KEY_TEXTS];
    EXPECT_EQ(0, instrument.AllocateSounds(2));  // the old list goes, key texts and all
    EXPECT_EQ(2, instrument.m_SoundCount);
    EXPECT_EQ(nullptr, instrument.GetSound(2));
    EXPECT_EQ(nullptr, instrument.GetSound(-1));
    instrument.FreeSounds();
    EXPECT_EQ(0, instrument.m_SoundCount);
    // FreeBanks takes over the array and the objects in it, so m_BankCount must equal the number
    // of pointers stored.
    instrument.m_Banks = new CPatchINS*[2]{new CPatchINS, new CPatchINS};
    instrument.m_BankCount = 2;
    instrument.FreeBanks();
    EXPECT_EQ(0, instrument.m_BankCount);
}
