// The sounds of the parts: a part's sound, the parts on a board, and the filters that show or hide
// sounds for a part (the sound module's bank and category filters, the arranger's sound filter
// modes, the favourite rankings). Parts are linked to the tables of stand-in input threads.
#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/ParameterValueText.h"
#include "tests/app/instruments/InstrumentTestSupport.h"
#include "tests/app/instruments/sounds/SoundTestSupport.h"

namespace {

// Sets a part's default sub-table keys (-1: none).
void SetKeys(CInstrumentPart* part, int definedKey, int receivedKey)
{
    PART_LUT* lut = part->GetPartLut();
    ASSERT_NE(nullptr, lut);
    CPartLutLock lock(lut);
    lut->DefaultSubPart.DefinedKey = definedKey;
    lut->DefaultSubPart.ReceivedKey = receivedKey;
}

int Key(int program, int msb, int lsb)
{
    return program | msb << 8 | lsb << 16;
}

std::vector<int> Shown(CInstrument& instrument)
{
    std::vector<int> shown;
    for (int i = 0; i < instrument.m_SoundCount; ++i)
        if (SoundIsShown(instrument.GetSound(i)))
            shown.push_back(i);
    return shown;
}

void SetAllShown(CInstrument& instrument, bool shown)
{
    for (int i = 0; i < instrument.m_SoundCount; ++i)
        SoundSetShown(instrument.GetSound(i), shown);
}

class SoundPartsTest : public InstrumentTest {
protected:
    void TearDown() override
    {
        m_Arranger.StopMidiThreads(true, &m_App);
        m_Module.StopMidiThreads(true, &m_App);
    }

    // A QL-4m with sounds on boards 10 and 11 and every part's keys cleared.
    void MakeArrangerWithSounds()
    {
        MakeArranger(m_Arranger);
        MakeSoundList(m_Arranger, {
                                      {0, 0, 0, "Grand", 1, 10},
                                      {1, 0, 0, "Bright", 1, 10},
                                      {2, 8, 0, "Tine", 2, 11},
                                      {3, 0, 0, "Clavi", 3, 12},
                                  });
        for (int part = 0; part < m_Arranger.m_PartCount; ++part)
            SetKeys(m_Arranger.m_Parts[part], -1, -1);
    }

    // The sound module with 16 parts on stand-in threads; part 0 gets the module's filters.
    void MakeModule()
    {
        m_Module.m_TypeId = INSTRUMENT_SOUND_MODULE;
        m_App.m_Instruments[INSTRUMENT_SOUND_MODULE] = &m_Module;
        ASSERT_EQ(0, m_Module.AllocateParts(16, &m_App));
        m_Module.AssignRings();
        StartThreads(m_Module);
        for (int i = 0; i < 16; ++i) {
            m_Module.m_Parts[i]->m_Kind = PART_KIND_SONG;
            m_Module.m_Parts[i]->SetEnabled(true);
        }
        m_Module.m_Parts[0]->AllocateFilters(0, 0, 38, 39, 0, 0, 5);
    }

    CInstrumentQL m_Arranger;
    CInstrument m_Module;
};

} // namespace

TEST_F(SoundPartsTest, APartsSoundIsThatOfItsDefinedKeyElseOfItsReceivedKey)
{
    MakeArrangerWithSounds();
    CInstrumentPart* part = m_Arranger.m_Parts[2];
    SetKeys(part, Key(2, 8, 0), Key(1, 0, 0));
    EXPECT_EQ(2, IndexOf(m_Arranger, m_Arranger.FindPartSound(2, -1)));
    SetKeys(part, -1, Key(1, 0, 0));
    EXPECT_EQ(1, IndexOf(m_Arranger, m_Arranger.FindPartSound(2, -1)));
    SetKeys(part, Key(3, 0, 9), -1);  // not exact: the sound of program and MSB
    EXPECT_EQ(3, IndexOf(m_Arranger, m_Arranger.FindPartSound(2, -1)));
    SetKeys(part, -1, -1);
    EXPECT_EQ(nullptr, m_Arranger.FindPartSound(2, -1));
    EXPECT_EQ(nullptr, m_Arranger.FindPartSound(-1, -1));
    EXPECT_EQ(nullptr, m_Arranger.FindPartSound(24, -1));

    CInstrument unlinked;  // parts without tables
    ASSERT_EQ(0, unlinked.AllocateParts(2, &m_App));
    MakeSoundList(unlinked, {{0, 0, 0}});
    EXPECT_EQ(nullptr, unlinked.FindPartSound(0, -1));
}

// Which sound a sub-part plays has one answer, and every view asks it: the part's sound name (the
// mixers' strips) and its sound (their SELECTED display, the part pages) are the same sound.
TEST_F(SoundPartsTest, WhatASubPartPlaysHasOneAnswerThatEveryReaderGives)
{
    MakeArranger(m_Arranger);
    MakeSoundList(m_Arranger, {{0, 0, 0, "Concert Grand"},
                               {52, 0, 0, "Voice Ooh"},
                               {53, 0, 0, "Lush Voices"},
                               {0, 127, 0, "Standard Kit"},
                               {48, 127, 0, "Orchestra Kit"}},
                  3);
    struct Case {
        const char* what;
        int channel;
        int definedKey;
        bool definedFlag;
        int suggestedKey;
        int receivedKey;
        bool receivedFlag;
        int origin;
        const char* plays;
    };
    const Case cases[] = {
        {"defined by the input thread, another received", 0, Key(52, 0, 0), false, -1, Key(53, 0, 0), true,
         SUBPART_SOUND_DEFINED, "Voice Ooh"},
        {"defined over suggested", 0, Key(52, 0, 0), true, Key(53, 0, 0), -1, false, SUBPART_SOUND_DEFINED,
         "Voice Ooh"},
        {"suggested over received", 0, -1, false, Key(53, 0, 0), Key(52, 0, 0), true, SUBPART_SOUND_SUGGESTED,
         "Lush Voices"},
        {"received sound of the instrument", 0, -1, false, -1, Key(52, 0, 0), true, SUBPART_SOUND_RECEIVED,
         "Voice Ooh"},
        {"received GM2 drum bank the arranger lacks, channel 10", 9, -1, false, -1, Key(0, 120, 0), true,
         SUBPART_SOUND_CHANNEL_DEFAULT, "Standard Kit"},
        {"nothing known on channel 10", 9, -1, false, -1, -1, false, SUBPART_SOUND_CHANNEL_DEFAULT, "Standard Kit"},
        {"nothing known on channel 1", 0, -1, false, -1, -1, false, SUBPART_SOUND_CHANNEL_DEFAULT, "Concert Grand"},
        {"a program 0 of bank 0/0 is a sound like any other", 0, Key(0, 0, 0), true, Key(52, 0, 0), -1, false,
         SUBPART_SOUND_DEFINED, "Concert Grand"},
        // Keys another instrument gave (a track moved here): a bank this one lacks is no sound of it.
        {"defined bank the arranger lacks", 0, Key(0, 120, 0), true, Key(52, 0, 0), -1, false,
         SUBPART_SOUND_SUGGESTED, "Voice Ooh"},
        {"suggested bank the arranger lacks, channel 10", 9, -1, false, Key(0, 120, 0), -1, false,
         SUBPART_SOUND_CHANNEL_DEFAULT, "Standard Kit"},
    };
    const int partIndex = 4;
    CInstrumentPart* part = m_Arranger.m_Parts[partIndex];
    ASSERT_EQ(0, m_Arranger.InitPartSubParts(part, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            PART_LUT* lut = part->GetPartLut();
            CPartLutLock lock(lut);
            lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CHANNEL_SONG] = static_cast<BYTE>(c.channel);
            lut->ActiveSubPart = 0;
            SUBPART_LUT* sub = &lut->SubParts[0];
            SubPartLutClear(sub);
            sub->DefinedKey = c.definedKey;
            sub->DefinedFlags[PART_PARAMETER_PROGRAM] = c.definedFlag ? 1 : 0;
            sub->ReservedKey = c.suggestedKey;
            sub->ReceivedKey = c.receivedKey;
            sub->ReceivedFlags[PART_PARAMETER_PROGRAM] = c.receivedFlag ? 1 : 0;
        }
        const SUBPART_SOUND playing = m_Arranger.GetSubPartSound(partIndex, 0);
        EXPECT_EQ(c.origin, playing.Origin);
        int key = -1;
        const SOUND_TYPE* named = part->GetSoundName(0, &key);
        ASSERT_NE(named, nullptr);
        EXPECT_STREQ(c.plays, named->Name);
        EXPECT_EQ(key, playing.Key);
        EXPECT_EQ(named, m_Arranger.FindPartSound(partIndex, 0));
        EXPECT_EQ(named, m_Arranger.FindPartSound(partIndex, -1));  // the active one
    }
    // A sub-part the part lacks names nothing.
    EXPECT_EQ(nullptr, part->GetSoundName(3, nullptr));
}

// A part counts on the board of the sound it plays and its views name (FindPartSound): its defined
// sound, found not exactly, else the sound it received.
TEST_F(SoundPartsTest, PartsOnABoardAreCountedAndTheFirstIsNamedFromOne)
{
    MakeArrangerWithSounds();
    SetKeys(m_Arranger.m_Parts[3], Key(0, 0, 0), -1);
    SetKeys(m_Arranger.m_Parts[7], Key(1, 0, 0), -1);
    SetKeys(m_Arranger.m_Parts[5], Key(2, 8, 0), -1);
    SetKeys(m_Arranger.m_Parts[9], Key(2, 8, 5), Key(0, 0, 0));  // not exact: Tine
    SetKeys(m_Arranger.m_Parts[11], -1, Key(3, 0, 0));            // received: Clavi
    SetKeys(m_Arranger.m_Parts[12], Key(7, 0, 0), Key(9, 0, 0));  // neither is a sound
    for (int part : {9, 11, 5})
        ASSERT_NE(nullptr, m_Arranger.FindPartSound(part, -1)) << part;
    EXPECT_EQ(nullptr, m_Arranger.FindPartSound(12, -1));
    int first = -7;
    EXPECT_EQ(2, m_Arranger.CountPartsOnBoard(10, &first));
    EXPECT_EQ(4, first);
    EXPECT_EQ(2, m_Arranger.CountPartsOnBoard(11, &first));
    EXPECT_EQ(6, first);
    EXPECT_EQ(1, m_Arranger.CountPartsOnBoard(12, &first));
    EXPECT_EQ(12, first);
    EXPECT_EQ(0, m_Arranger.CountPartsOnBoard(13, &first));
    EXPECT_EQ(0, first);
    EXPECT_EQ(19, m_Arranger.CountPartsOnBoard(-1, &first));  // parts without a sound
    EXPECT_EQ(1, first);
    EXPECT_EQ(2, m_Arranger.CountPartsOnBoard(10, nullptr));
}

TEST_F(SoundPartsTest, WithoutThePartEverySoundIsShown)
{
    MakeArrangerWithSounds();
    SetAllShown(m_Arranger, false);
    m_Arranger.ApplySoundFilters(-1, -1);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), Shown(m_Arranger));
    SetAllShown(m_Arranger, false);
    m_Arranger.ApplySoundFilters(24, -1);
    EXPECT_EQ(4u, Shown(m_Arranger).size());
}

TEST_F(SoundPartsTest, TheModulesBankCategoryAndFavouriteFiltersHideSounds)
{
    MakeModule();
    MakeSoundList(m_Module, {
                                {0, 0, 0, "Preset", 1, 0},    // 0
                                {1, 0, 0, "User", 1, 1},      // 1 a user bank
                                {2, 0, 0, "Hit", 15, 0},      // 2 category 15 goes with 14
                                {3, 0, 0, "Ensemble", 14, 0}, // 3
                                {4, 0, 0, "Far", 2, 40},      // 4 beyond the bank filter
                                {5, 0, 0, "Loved", 2, 0},     // 5 ranked 5
                            });
    SoundSetFavoriteRank(m_Module.GetSound(5), 5);
    CInstrumentPart* part = m_Module.m_Parts[0];

    m_Module.ApplySoundFilters(0, -1);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), Shown(m_Module));

    part->m_Filters[3][1] = 0;   // bank row 1 off
    part->m_Filters[2][14] = 0;  // category 14 off
    part->m_Filters[4][4] = 0;   // ranking 5 off
    m_Module.ApplySoundFilters(0, -1);
    EXPECT_EQ((std::vector<int>{0, 4}), Shown(m_Module));

    EXPECT_FALSE(SoundModuleIsParameterAvailable(m_Module.GetSound(1), part));
    // A new part of the module hides the user banks and shows the preset ones.
    EXPECT_FALSE(SoundModuleIsParameterAvailable(m_Module.GetSound(1), m_Module.m_Parts[1]));
    EXPECT_TRUE(SoundModuleIsParameterAvailable(m_Module.GetSound(0), m_Module.m_Parts[1]));

    // A drum part's list is left as it is.
    {
        CPartLutLock lock(part->GetPartLut());
        part->GetPartLut()->DrumFlag = 1;
    }
    SetAllShown(m_Module, true);
    m_Module.ApplySoundFilters(0, -1);
    EXPECT_EQ(6u, Shown(m_Module).size());
}

TEST_F(SoundPartsTest, TheArrangersFilterModes)
{
    MakeArrangerWithSounds();
    CInstrumentPart* part = m_Arranger.m_Parts[0];
    part->AllocateFilters(38, 1, 0, 0, 1, 1, 5);
    struct Case {
        int mode;
        int filter, entry, value;  // one filter entry set before
        std::vector<int> shown;
    };
    const std::vector<Case> cases = {
        {0, 0, 1, 0, {0, 1, 2, 3}},  // no filter
        {2, 0, 1, 0, {2, 3}},        // category 1 off
        {2, 0, 2, 1, {0, 1, 2, 3}},
        {1, 1, 0, 2, {2}},           // only category 2
        {3, 5, 0, 3, {3}},           // only program 3 (sixth filter)
        {4, 6, 0, 1, {1}},           // only program 1 (seventh filter)
        {4, 5, 0, 3, {0}},           // mode 4 reads the seventh filter (0 at first)
    };
    for (const Case& c : cases) {
        part->AllocateFilters(38, 1, 0, 0, 1, 1, 5);
        part->m_Filters[6][0] = 0;
        part->m_Filters[c.filter][c.entry] = c.value;
        part->m_SoundFilterMode = c.mode;
        m_Arranger.ApplySoundFilters(0, -1);
        EXPECT_EQ(c.shown, Shown(m_Arranger)) << "mode " << c.mode << " filter " << c.filter;
    }

    // Favourites apply on top of the mode.
    part->AllocateFilters(38, 1, 0, 0, 1, 1, 5);
    part->m_SoundFilterMode = 0;
    part->m_Filters[4][1] = 0;  // ranking 2, the standard, off
    SoundSetFavoriteRank(m_Arranger.GetSound(2), 4);
    m_Arranger.ApplySoundFilters(0, -1);
    EXPECT_EQ((std::vector<int>{2}), Shown(m_Arranger));
}

TEST_F(SoundPartsTest, WithoutTheInputThreadTheFiltersChangeNothing)
{
    CInstrument instrument;
    instrument.m_TypeId = INSTRUMENT_SOUND_MODULE;
    ASSERT_EQ(0, instrument.AllocateParts(2, &m_App));
    MakeSoundList(instrument, {{0, 0, 0}, {1, 0, 0}});
    SetAllShown(instrument, false);
    instrument.ApplySoundFilters(0, -1);
    EXPECT_TRUE(Shown(instrument).empty());
}

TEST(SoundModuleTexts, TheModulesOwnDisplayTypes)
{
    struct Case {
        int type, value;
        bool unit;
        bool made;
        const char* text;
    };
    const Case cases[] = {
        {16, 0, false, true, "200"},  {16, 1, true, true, "400 Hz"},  {16, 2, true, false, ""},
        {18, 2, true, true, "8000 Hz"}, {18, 0, false, true, "2000"}, {18, 3, false, false, ""},
        {38, 0, true, true, "MFX"},   {38, 1, false, true, "Dry"},    {38, 3, false, true, "Dry"},
        {38, 2, false, true, "---"},  {38, -5, false, true, "---"},   {56, 0, true, true, "Off"},
        {56, 1, false, true, "On"},   {56, 2, false, true, " T"},     {56, 3, false, false, ""},
        {17, 0, false, false, ""},
    };
    for (const Case& c : cases) {
        CString text;
        EXPECT_EQ(c.made, SoundModuleFormatValue(c.type, c.value, c.unit, &text)) << c.type << "/" << c.value;
        EXPECT_STREQ(c.text, text) << c.type << "/" << c.value;
    }

    CInstrument module;
    module.m_TypeId = INSTRUMENT_SOUND_MODULE;
    CString text;
    FormatParameterValue(&module, 38, 1, 0, &text);
    EXPECT_STREQ("Dry", text);
    FormatParameterValue(&module, 16, 1, -1, &text);
    EXPECT_STREQ("400 Hz", text);
    FormatParameterValue(&module, 16, 7, -1, &text);  // not the module's: the number
    EXPECT_STREQ("007", text);
}
