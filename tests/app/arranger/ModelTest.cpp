// The QL arranger's model per model: capacities and tables, the set-up, part names, roles and
// addresses, the part order per operation mode, styles and the value texts of its display types.
#include <set>
#include <string>
#include <tuple>

#include "app/arranger/QLModelTables.h"
#include "app/instruments/ParameterValueText.h"
#include "app/shared/OperationMode.h"
#include "app/shared/ThreadMessages.h"
#include "data/patchcharts/PatchCharts.h"
#include "tests/app/arranger/ArrangerTestSupport.h"

// Checks the arranger's model in memory, with no device attached. The first three tests read the
// constant tables through their free functions; the fixture tests build a CInstrumentQL with
// MakeModel and question it. Each fixture test makes its own instrument, so a filter, style list
// or mode changed in one cannot reach the next. Most of them run rows of a case table through one
// loop and print the row on failure. Tests that depend on the operation mode store it in m_App's
// settings before they call the model. The last ones look at what leaves the model: an exported
// file, posts to the output thread, and the check pages shown.
TEST(QLModelTables, CapacitiesPerModelAndKind)
{
    struct Case {
        int type, kind, expected;
    };
    // The kinds are the counts that InitModel later copies: 0 melodic sounds, 1 drum sets, 2
    // internal styles, 3 tone MFX units, 4 song MFX units. The last four rows step outside the
    // ranges, with kinds 10 and -1 and types 0 and -1, and must answer 0.
    const Case cases[] = {
        {1, 0, 1131}, {2, 0, 1172}, {3, 0, 1720}, {1, 1, 62},  {2, 1, 61},  {3, 1, 94}, {1, 2, 433},
        {2, 2, 305},  {3, 2, 540},  {1, 3, 1},    {2, 3, 1},   {3, 3, 2},   {1, 4, 3},  {2, 4, 2},
        {3, 4, 3},    {2, 5, 84},   {2, 6, 8},    {2, 7, 8},   {1, 8, 12},  {2, 8, 8},  {3, 8, 12},
        {3, 9, 8},    {1, 10, 0},   {1, -1, 0},   {0, 0, 0},   {-1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, GetQLModelCapacity(c.type, c.kind)) << c.type << "/" << c.kind;
    // Type 4 is one past the last model, so all ten kinds have to answer 0 for it.
    for (int kind = 0; kind <= 9; ++kind)
        EXPECT_EQ(0, GetQLModelCapacity(4, kind)) << kind;
}

TEST(QLModelTables, SoundAndStyleTablesHaveTheModelsCountsAndUniqueBanks)
{
    for (int type = 1; type <= 3; ++type) {
        int sounds = 0;
        const QL_SOUND_RECORD* table = QLSoundTable(type, &sounds);
        ASSERT_NE(nullptr, table);
        // One table holds both sorts of sound, so its length is the sum of two capacities: 1131 +
        // 62 = 1193 for type 1.
        EXPECT_EQ(GetQLModelCapacity(type, 0) + GetQLModelCapacity(type, 1), sounds);
        std::set<std::tuple<int, int, int>> keys;
        for (int i = 0; i < sounds; ++i) {
            // insert() returns false in second when the key was already there. A repeated triple
            // would make a lookup by bank and program, such as FindSoundEntry, ambiguous.
            EXPECT_TRUE(keys.insert({table[i].BankMSB, table[i].BankLSB, table[i].Program}).second)
                << ModelName(type) << " sound " << i << " repeats its bank and program";
            // Both sides are booleans and must agree: melodic sounds come first and carry 255,
            // drum sets follow and carry something else. For type 1 the change falls between
            // entries 1130 and 1131.
            EXPECT_EQ(i >= GetQLModelCapacity(type, 0), table[i].DrumProgram != 255) << i;
        }
        int styles = 0;
        const QL_STYLE_RECORD* styleTable = QLStyleTable(type, &styles);
        ASSERT_NE(nullptr, styleTable);
        EXPECT_EQ(GetQLModelCapacity(type, 2), styles);
        std::set<std::pair<int, int>> banks;
        for (int i = 0; i < styles; ++i) {
            // A style is identified by its two bank bytes alone, the pair FindStyleByBank takes,
            // so the key has no program.
            EXPECT_TRUE(banks.insert({styleTable[i].BankMSB, styleTable[i].BankLSB}).second) << i;
            EXPECT_GE(styleTable[i].Number, 0) << ModelName(type) << " style " << i << " has no number";
        }
    }
    EXPECT_EQ(nullptr, QLSoundTable(4, nullptr));
    // The QL-4m's list is PatchCharts' list.
    int count = 0;
    const QL_SOUND_RECORD* ql4m = QLSoundTable(INSTRUMENT_QL_4M, &count);
    ASSERT_EQ(PATCH_CHARTS_SOUNDS, count);
    EXPECT_STREQ("Concert Grand", ql4m[0].Name);
}

TEST(QLModelTables, EffectTypesHaveTheirCountsAndLevels)
{
    // Indexed by the effect table constants. A table added to EFFECT_TABLES without a count here
    // is compared with 0 and fails.
    const int counts[EFFECT_TABLES] = {84, 12, 8, 8, 8};
    for (int table = 0; table < EFFECT_TABLES; ++table) {
        int count = 0;
        const EFFECT_TYPE_RECORD* records = QLEffectTable(table, &count);
        ASSERT_NE(nullptr, records);
        EXPECT_EQ(counts[table], count);
        for (int i = 0; i < count; ++i) {
            EXPECT_GE(records[i].ParameterCount, 1);
            EXPECT_LE(records[i].ParameterCount, EFFECT_TYPE_PARAMETERS);
        }
    }
    int count = 0;
    const EFFECT_TYPE_RECORD* mfx = QLEffectTable(EFFECT_TABLE_MFX, &count);
    for (int i = 0; i < count; ++i) {
        // ASSERT, because the next lines read the first three parameters. Every MFX type opens
        // with the same three levels, so what is particular to a type starts at index 3.
        ASSERT_GE(mfx[i].ParameterCount, 3);
        EXPECT_STREQ("Level Dry", mfx[i].Parameters[0].Name);
        EXPECT_STREQ("Level Chorus", mfx[i].Parameters[1].Name);
        EXPECT_STREQ("Level Reverb", mfx[i].Parameters[2].Name);
    }
}

TEST_F(ArrangerModelTest, InitModelSetsEachModelUp)
{
    for (int type = 1; type <= 3; ++type) {
        // Adds the model's name to each failure inside the loop body, as the same checks run three
        // times.
        SCOPED_TRACE(ModelName(type));
        // A new instrument per pass, so nothing set up for the previous model can satisfy a check.
        CInstrumentQL ql;
        MakeModel(ql, type);
        EXPECT_EQ(type, ql.m_TypeId);
        EXPECT_STREQ("Zorvan", ql.m_MakerName);
        EXPECT_STREQ(ModelName(type), ql.m_ModelName);
        // Parts 0 to 15 are the channel slots, among them the style parts; 16 to 23 are the tone
        // parts.
        EXPECT_EQ(24, ql.m_PartCount);
        EXPECT_EQ(GetQLModelCapacity(type, 0), ql.m_MelodicCount);
        EXPECT_EQ(GetQLModelCapacity(type, 1), ql.m_DrumSetCount);
        EXPECT_EQ(0, ql.ValidateSoundList());
        EXPECT_EQ(GetQLModelCapacity(type, 2), ql.GetStyleCount(STYLE_KIND_INTERNAL));
        EXPECT_EQ(GetQLModelCapacity(type, 3), ql.m_ToneMfxCount);
        EXPECT_EQ(GetQLModelCapacity(type, 4), ql.m_SongMfxCount);
        EXPECT_EQ(84, ql.GetMfxTypeCount());
        // The type id is the index of the output ring, so two models never share one.
        EXPECT_EQ(&OutputRings[type], ql.m_OutputRing);
        EXPECT_EQ(0x41, ql.m_MakerId);
        EXPECT_EQ(0x54, ql.m_ModelByte);
        EXPECT_EQ(1, ql.m_ConnectionCheck);
        EXPECT_EQ(13479755u, ql.m_Colours[0]);
        EXPECT_EQ(type == INSTRUMENT_QL_4M ? PatchCharts.Table : nullptr, ql.m_SoundTable);
        // The units start with their types' defaults; the QL-3's tone reverb has eight types.
        EXPECT_EQ(0, ql.m_EffectUnits[QL_UNIT_MFX_1].m_Type);
        EXPECT_EQ(3, ql.m_EffectUnits[QL_UNIT_TONE_REVERB].m_Type);
        EXPECT_EQ(4, ql.m_EffectUnits[QL_UNIT_TONE_CHORUS].m_Type);
        EXPECT_EQ(1, ql.m_EffectUnits[QL_UNIT_SONG_REVERB].m_Type);
        EXPECT_STREQ("MFX 1", ql.m_EffectUnits[QL_UNIT_MFX_1].m_Name);
        // The QL-3's tone reverb takes the second table's types, and its names with them.
        const EFFECT_TYPE_RECORD* reverbs =
            QLEffectTable(type == INSTRUMENT_QL_3 ? EFFECT_TABLE_REVERB_2 : EFFECT_TABLE_REVERB_1, nullptr);
        EXPECT_STREQ(reverbs[2].Name, ql.GetReverbTypeName(true, 2));
        // Type 11 exists only in a table of twelve. The QL-3's eight types end at 7, so the
        // request is refused there and the unit keeps its default 3; the other models take 11.
        ql.SelectEffectType(QL_CODE_TONE_REVERB, -1, 11, false, true, false, nullptr, &m_App, 0);
        EXPECT_EQ(type == INSTRUMENT_QL_3 ? 3 : 11, ql.m_EffectUnits[QL_UNIT_TONE_REVERB].m_Type);
        // Part tables: DRUMS on the drum flag and the drum key, channels on their slots.
        PART_LUT* drums = ql.m_Parts[9]->GetPartLut();
        ASSERT_NE(nullptr, drums);
        EXPECT_EQ(1, ql.GetPartMapState(9));
        EXPECT_EQ(0, ql.GetPartMapState(0));
        // Channels count from 0: slot 9 receives on 9, which a user knows as MIDI channel 10. A
        // tone part's channel does not follow from its index: part 16 starts on 3, part 23 on 15.
        EXPECT_EQ(9, ql.m_Parts[9]->GetRxChannelForKind(PART_KIND_SONG));
        EXPECT_EQ(3, ql.m_Parts[16]->GetRxChannelForKind(PART_KIND_TONE));
        EXPECT_EQ(15, ql.m_Parts[23]->GetRxChannelForKind(PART_KIND_TONE));
        // These are the kinds straight after set-up. ConfigureForOperationMode rewrites m_Kind for
        // each mode, which RolesAndChannelsOfEachMode checks.
        EXPECT_EQ(PART_KIND_TONE, ql.m_Parts[16]->m_Kind);
        EXPECT_EQ(PART_KIND_STYLE, ql.m_Parts[0]->m_Kind);
        EXPECT_EQ(PART_KIND_SONG, ql.m_Parts[3]->m_Kind);
        // The drum part has the number 0x10, ahead of part 0's 0x11; PartAddresses shows the same
        // shift.
        EXPECT_EQ(0x10, ql.m_Parts[9]->m_Number);
    }
    // Returns 1 for a type that is none of the three models.
    EXPECT_EQ(1, CInstrumentQL().InitModel(4, &m_App));
}

TEST_F(ArrangerModelTest, TheModelIsInitialisedThroughTheInstrumentsTypeId)
{
    CInstrumentQL ql;
    MakeModel(ql, INSTRUMENT_QL_3);
    EXPECT_EQ(0, ql.InitByType(&m_App, INSTRUMENT_QL_3, 0));
    EXPECT_STREQ("QL-3", ql.m_ModelName);
    // A QL-3 sound is found by its bytes, its number through the remap.
    const SOUND_TYPE* kit = ql.GetSound(ql.m_MelodicCount);
    // The index m_MelodicCount is the first drum set, since the melodic sounds fill the list
    // before it.
    ASSERT_NE(nullptr, kit);
    EXPECT_EQ(kit, ql.FindSoundEntry(kit->Patch.Program, kit->Patch.BankMSB, kit->Patch.BankLSB));
    // Mind the byte order: FindSound takes MSB, LSB, program in an array, while FindSoundEntry
    // above takes the program first. All the lookups must return the same pointer, the list's own
    // entry.
    const BYTE patch[3] = {kit->Patch.BankMSB, kit->Patch.BankLSB, kit->Patch.Program};
    EXPECT_EQ(kit, ql.FindSound(patch, true));
    EXPECT_EQ(kit, ql.GetSoundByNumber(kit->ListIndex));
}

TEST_F(ArrangerModelTest, PartAddresses)
{
    CInstrumentQL ql;
    MakeModel(ql);
    struct Case {
        int part;
        int role;  // -1: the part's own
        bool valid;
        int block, address;
    };
    // In block 0x40, part 9 has 0x10, parts 0 to 8 move up to 0x11 to 0x19, and 10 to 15 have 0x1A
    // to 0x1F. Block 0x50 is shared: style parts keep their low byte there, and tone parts fill
    // the gaps. Part 16 takes 0x14, the byte of slot 3, which is no style part; so slot 3 stays in
    // 0x40 even with role 1. Part 8 with role 2 is valid but gets block 0.
    const Case cases[] = {
        {9, 0, true, 0x40, 0x10},   {0, 0, true, 0x40, 0x11},   {15, 0, true, 0x40, 0x1F},  {9, 1, true, 0x50, 0x10},
        {0, 1, true, 0x50, 0x11},   {8, 2, true, 0, 0x19},      {3, 1, true, 0x40, 0x14},   {10, -1, true, 0x40, 0x1A},
        {16, -1, true, 0x50, 0x14}, {17, -1, true, 0x50, 0x16}, {18, -1, true, 0x50, 0x1A}, {19, -1, true, 0x50, 0x1B},
        {20, -1, true, 0x50, 0x1C}, {21, -1, true, 0x50, 0x1D}, {22, -1, true, 0x50, 0x1E}, {23, -1, true, 0x50, 0x1F},
        {24, -1, false, 0, 0},      {-1, -1, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The start value -5 is no possible answer, so the zeros expected for parts 24 and -1
        // prove that the call clears both outputs when it refuses a part.
        int block = -5, address = -5;
        int role = c.role;
        // A null role makes the model use the part's own kind; otherwise the call gets the address
        // of a local copy, because the case is const.
        EXPECT_EQ(c.valid, ql.GetPartAddress(c.part, c.role < 0 ? nullptr : &role, &block, &address)) << c.part;
        EXPECT_EQ(c.block, block) << c.part << " role " << c.role;
        EXPECT_EQ(c.address, address) << c.part << " role " << c.role;
    }
    // Agrees with the address map the classifier reads replies with.
    for (int part = 0; part < 24; ++part) {
        int block = 0, address = 0;
        // The song role puts parts 0 to 15 in block 0x40 and the tone role puts 16 to 23 in 0x50,
        // the blocks handed to PartToAddressByte below.
        int role = part < 16 ? PART_KIND_SONG : PART_KIND_TONE;
        ASSERT_TRUE(ql.GetPartAddress(part, &role, &block, &address));
        if (part < 16)
            EXPECT_EQ(PartToAddressByte(part, 0x40), address) << part;
        else
            EXPECT_EQ(PartToAddressByte(part, 0x50), address) << part;
    }
}

TEST_F(ArrangerModelTest, PartNamesPerMode)
{
    CInstrumentQL ql;
    MakeModel(ql);
    struct Case {
        int part, mode;
        const char* longName;
        const char* shortName;
    };
    // Only style parts change name, and only in modes 1 and 2: part 3 stays "Part 4" in mode 2.
    // The accompaniment parts are 0, 2, 4, 6, 7 and 8, numbered without gaps, so part 8 is "ACC
    // 6". Tone parts have the same name in every mode tried.
    const Case cases[] = {
        {0, 0, "Part 1", "P01"},   {0, 1, "ACC 1", "AC1"},   {0, 2, "ACC 1", "AC1"}, {9, 2, "DRUMS", "DRM"},
        {9, 5, "Part 10", "P10"},  {3, 2, "Part 4", "P04"},  {15, 1, "Part 16", "P16"}, {22, 0, "HV", "HVA"},
        {22, 3, "HV", "HVA"},      {23, 6, "FULL", "FLL"},   {16, 4, "UP 1", "UP1"},  {1, 2, "BASS", "BAS"},
        {8, 1, "ACC 6", "AC6"},    {8, 3, "Part 9", "P09"},
    };
    for (const Case& c : cases) {
        CString longName, shortName;
        ql.GetPartName(c.part, c.mode, &longName, &shortName);
        EXPECT_STREQ(c.longName, longName) << c.part << " mode " << c.mode;
        EXPECT_STREQ(c.shortName, shortName) << c.part << " mode " << c.mode;
    }
    CString longName, shortName;
    // The number is one-based here, unlike the part index above: 7 gives "Part 07", padded to two
    // digits, and 10 below is the drum part. The last argument adds a letter, 1 giving "-B" and -1
    // none.
    ql.FormatPartName(0, &longName, &shortName, true, 7, -1);
    EXPECT_STREQ("Part 07", longName);
    EXPECT_STREQ("P07", shortName);
    ql.FormatPartName(2, &longName, &shortName, false, 10, 1);
    EXPECT_STREQ("DRUMS-B", longName);
    EXPECT_STREQ("DRM-B", shortName);
    // Through the instrument's label operation.
    CString label;
    static_cast<CInstrument&>(ql).FormatPartLabel(2, &label, true, 1, -1, nullptr);
    EXPECT_STREQ("AC1", label);
    // This operation gives the long name, whereas FormatPartLabel above gave the short one.
    static_cast<CInstrument&>(ql).GetPartName(16, 0, &label);
    EXPECT_STREQ("UP 1", label);
}

TEST_F(ArrangerModelTest, PartOrderPerOperationMode)
{
    CInstrumentQL ql;
    MakeModel(ql);
    // Modes 1 and 2 list the eight style parts first, drums leading, then the tone parts, then the
    // slots that no style part uses. Each order must hold every part once.
    const int styleOrder[24] = {9, 1, 0, 2, 4, 6, 7, 8, 16, 17, 20, 18, 21, 19, 22, 23, 3, 5, 10, 11, 12, 13, 14, 15};
    const int songOrder[24] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 20, 18, 21, 19, 22, 23};
    for (int mode = 0; mode < OperationModeCount; ++mode) {
        for (int position = 0; position < 24; ++position) {
            int expected = position;
            // Modes 0 and 3 fall through both branches and keep the plain order. Position 18, for
            // example, is part 18 in mode 0, part 3's neighbour list aside, and part 20 in mode 4.
            if (mode == 1 || mode == 2)
                expected = styleOrder[position];
            else if (mode >= 4)
                expected = songOrder[position];
            EXPECT_EQ(expected, ql.MapPartForOperationMode(mode, position)) << mode << "/" << position;
        }
    }
    // A position past the 24 parts comes back unchanged instead of being looked up.
    EXPECT_EQ(30, ql.MapPartForOperationMode(1, 30));
}

// The roles, receive switches, per-channel settings, message modes and part lists that a mode
// change writes into the model (nothing sent).
TEST_F(ArrangerModelTest, RolesAndChannelsOfEachMode)
{
    CInstrumentQL ql;
    MakeModel(ql);
    INSTRUMENT_SETTINGS* settings = m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M);
    // Role of the channel slots' parts, the style parts, the tone parts; THRU, patch handling, Local
    // Control song and style/tone of a style part's channel (1) and of a slot's channel (4).
    struct Case {
        int mode;
        int slotRole, styleRole, toneRole;
        int styleChannel[4];
        int slotChannel[4];
    };
    // Role 0 turns song receive on, roles 1 and 2 turn style/tone receive on, and role 3 leaves
    // both off. So in mode 2 the tone parts receive neither, and in modes 0 to 2 the same holds
    // for the slots that are no style parts.
    const Case cases[] = {
        {0, 3, 1, 2, {0, 0, 0, 1}, {0, 0, 0, 1}}, {1, 3, 0, 2, {1, 1, 0, 0}, {0, 0, 1, 0}},
        {2, 3, 1, 3, {0, 1, 0, 1}, {0, 0, 1, 0}}, {3, 0, 0, 2, {0, 0, 1, 0}, {0, 0, 1, 0}},
        {4, 0, 0, 2, {1, 1, 0, 0}, {1, 1, 0, 0}}, {5, 0, 0, 3, {0, 1, 1, 0}, {0, 1, 1, 0}},
        {6, 0, 0, 3, {0, 0, 1, 0}, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        m_App.m_Settings.m_OperationMode.store(c.mode);
        int mode = c.mode;
        // The mode goes in by pointer and must come back as it was. 0 means done; the next test
        // meets 2 for a cancelled change and 1 for missing settings.
        ASSERT_EQ(0, ql.ConfigureForOperationMode(&mode, true, false, settings, &m_App));
        EXPECT_EQ(c.mode, mode);
        for (int part = 0; part < 24; ++part) {
            // The tone test comes first, so IsStylePart decides only among the sixteen slots.
            int role = part >= 16 ? c.toneRole : CInstrumentQL::IsStylePart(part) ? c.styleRole : c.slotRole;
            ASSERT_EQ(role, ql.m_Parts[part]->m_Kind) << part;
            PART_LUT* lut = ql.m_Parts[part]->GetPartLut();
            // Held to the end of this pass, because the values of the table are read below.
            CPartLutLock lock(lut);
            EXPECT_EQ(role == 0 ? 1 : 0, lut->DefaultSubPart.DefinedValues[PART_PARAMETER_RX_SONG]) << part;
            EXPECT_EQ(role == 1 || role == 2 ? 1 : 0, lut->DefaultSubPart.DefinedValues[PART_PARAMETER_RX_STYLE_TONE])
                << part;
            int messageMode = lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CONTROLLER_MODE];
            // Style parts use channel messages in modes 0 to 2 only, and tone parts 20, 21 and 23
            // in every mode. Part 22 is left out on purpose of the rule: it expects 0.
            bool channelMessages = (CInstrumentQL::IsStylePart(part) && c.mode <= 2) || part == 20 || part == 21 ||
                                   part == 23;
            EXPECT_EQ(channelMessages ? 1 : 0, messageMode) << part;
        }
        // Brings two storages into one row: columns 0 and 1 are separate value arrays, columns 2
        // and 3 are bits 0 and 1 of the channel's flag byte. For {0, 0, 1, 0}, both values are 0
        // and the flags have bit 0 set and bit 1 clear.
        auto column = [&](int channel, int k) {
            return k < 2 ? ql.m_ChannelValues[k][channel] : (ql.m_ChannelFlags[channel] >> (k - 2)) & 1;
        };
        for (int k = 0; k < 4; ++k) {
            // Channel 0 belongs to a style part and channel 3 to a slot that is none, which is why
            // these two stand for their groups.
            EXPECT_EQ(c.styleChannel[k], column(0, k)) << "style channel, column " << k;
            EXPECT_EQ(c.slotChannel[k], column(3, k)) << "slot channel, column " << k;
        }
        EXPECT_EQ(c.mode >= 3 ? 0 : 1, ql.m_ModeBytes[0].load());
        EXPECT_EQ(c.mode == 1 || c.mode == 2 ? 1 : 0, ql.m_ModeBytes[1].load());
        // The model keeps the order it worked out, so the first entry is part 9 in modes 1 and 2
        // and part 0 in the others.
        EXPECT_EQ(ql.MapPartForOperationMode(c.mode, 0), ql.m_PartOrder[0]);
        // These entries are compared with constants inside the mode loop: the lists must come out
        // alike in all seven modes. -1 marks a place with no part.
        EXPECT_EQ(28, ql.m_PartLists[QL_LIST_SONG][16]);
        EXPECT_EQ(23, ql.m_PartLists[QL_LIST_TONE][15]);
        EXPECT_EQ(9, ql.m_PartLists[QL_LIST_STYLE][8]);
        EXPECT_EQ(3, ql.m_PartLists[QL_LIST_TONE_CHANNEL][8]);
        EXPECT_EQ(-1, ql.m_PartLists[QL_LIST_TONE][0]);
        EXPECT_EQ(c.mode, m_App.m_Settings.m_OperationMode.load());
    }
    EXPECT_TRUE(m_App.m_ModeChangesOpened.empty());  // the settings held each mode already
    EXPECT_TRUE(m_App.Boxes().empty());
}

TEST_F(ArrangerModelTest, ModeChangeAsksForTheChannelSettingsAndKeepsTheModeOnCancel)
{
    CInstrumentQL ql;
    MakeModel(ql);
    INSTRUMENT_SETTINGS* settings = m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M);
    // The stored mode differs from the requested one, so this call is a real change and has to ask
    // first.
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_INSTRUMENT);
    m_App.m_ModeChangesAnswer = false;
    int mode = OPERATION_MODE_STYLE_EDITOR;
    EXPECT_EQ(2, ql.ConfigureForOperationMode(&mode, true, true, settings, &m_App));
    // After a cancel the settings must still hold the old mode, so a caller can rely on 2 meaning
    // that nothing was switched.
    EXPECT_EQ(OPERATION_MODE_STYLES_INSTRUMENT, m_App.m_Settings.m_OperationMode.load());
    ASSERT_EQ(1u, m_App.m_ModeChangesOpened.size());
    EXPECT_EQ(2, m_App.m_ModeChangesOpened[0]);
    EXPECT_FALSE(ql.IsBusy());  // nothing sent
    EXPECT_TRUE(Sent().empty());
    // Without instrument settings the call fails with 1.
    EXPECT_EQ(1, ql.ConfigureForOperationMode(&mode, true, false, nullptr, &m_App));
}

TEST_F(ArrangerModelTest, SoundFiltersOfTheParts)
{
    CInstrumentQL ql;
    MakeModel(ql);
    CInstrumentPart* part = ql.m_Parts[0];
    SOUND_TYPE sound{};
    SoundInit(&sound);
    SoundSetCategory(&sound, 5);
    SoundSetPatch(&sound, 12, 0, 0);
    // Mode 1 compares the sound's category with the first entry of filter 1: 5 matches 5, and 6
    // does not.
    part->m_SoundFilterMode = 1;
    part->m_Filters[1][0] = 5;
    EXPECT_TRUE(ql.IsSoundAllowedForPart(&sound, part));
    part->m_Filters[1][0] = 6;
    EXPECT_FALSE(ql.IsSoundAllowedForPart(&sound, part));
    // Mode 2 uses filter 0 as a row of switches indexed by category, so entry 5 at 0 shuts out
    // category 5 and entry 37 at 1 lets category 37 in.
    part->m_SoundFilterMode = 2;
    part->m_Filters[0][5] = 0;
    EXPECT_FALSE(ql.IsSoundAllowedForPart(&sound, part));
    SoundSetCategory(&sound, 37);  // a category the filter has
    part->m_Filters[0][37] = 1;
    EXPECT_TRUE(ql.IsSoundAllowedForPart(&sound, part));
    // Modes 3 and 4 compare the program with the sixth and the seventh filter's first entry.
    part->m_SoundFilterMode = 3;
    part->m_Filters[5][0] = 12;
    EXPECT_TRUE(ql.IsSoundAllowedForPart(&sound, part));
    part->m_SoundFilterMode = 4;
    EXPECT_FALSE(ql.IsSoundAllowedForPart(&sound, part));  // the seventh starts at 0
    part->m_Filters[6][0] = 12;
    EXPECT_TRUE(ql.IsSoundAllowedForPart(&sound, part));
    // Mode 0 ignores the filters: filter 1 still holds 6 while the sound's category is 37, which
    // mode 1 would refuse.
    part->m_SoundFilterMode = 0;
    EXPECT_TRUE(ql.IsSoundAllowedForPart(&sound, part));
}

TEST_F(ArrangerModelTest, StyleLists)
{
    CInstrumentQL ql;
    MakeModel(ql);
    const int internal = ql.GetStyleCount(STYLE_KIND_INTERNAL);
    // Index -1 means the current style, whatever list is asked for. It is a separate object, not
    // an entry of a list.
    EXPECT_EQ(&ql.m_CurrentStyle, ql.GetStyle(-1, STYLE_KIND_INTERNAL));
    EXPECT_EQ(&ql.m_CurrentStyle, ql.GetStyle(-1, STYLE_KIND_PERFORMANCE));
    // The count itself is the first index past the end and gives null, as does index 0 of a list
    // that is still empty.
    EXPECT_EQ(nullptr, ql.GetStyle(internal, STYLE_KIND_INTERNAL));
    EXPECT_EQ(nullptr, ql.GetStyle(0, STYLE_KIND_EXTERNAL));
    EXPECT_EQ(-1, ql.m_CurrentStyle.ListIndex);
    EXPECT_EQ(-1, ql.m_CurrentStyle.Tempo);
    EXPECT_EQ(STYLE_KIND_EXTERNAL, ql.m_CurrentStyle.Kind);
    STYLE_TYPE* style = ql.GetStyle(5, STYLE_KIND_INTERNAL);
    ASSERT_NE(nullptr, style);
    EXPECT_EQ(5, style->ListIndex);
    // FindStyleIndex goes from a style's number to its list position, the reverse of reading
    // Number from an entry.
    EXPECT_EQ(5, ql.FindStyleIndex(style->Number));
    EXPECT_EQ(style, ql.FindStyleByBank(style->BankMSB, style->BankLSB));
    EXPECT_EQ(nullptr, ql.FindStyleByBank(255, 255));
    EXPECT_EQ(-1, ql.FindStyleIndex(-7));
    // The QL-4m numbers its styles apart from their positions.
    STYLE_TYPE* late = ql.GetStyle(200, STYLE_KIND_INTERNAL);
    EXPECT_NE(200, late->Number);
    EXPECT_EQ(200, ql.FindStyleIndex(late->Number));

    // Growing keeps the styles, new ones start as StyleInit leaves them; shrinking deletes the rest.
    ASSERT_EQ(0, ql.GrowStyleArray(3, STYLE_KIND_EXTERNAL));
    EXPECT_EQ(3, ql.GetStyleCount(STYLE_KIND_EXTERNAL));
    EXPECT_STREQ("Unknown", ql.GetStyle(2, STYLE_KIND_EXTERNAL)->Name);
    EXPECT_EQ(120, ql.GetStyle(2, STYLE_KIND_EXTERNAL)->Tempo);
    StyleSetName(ql.GetStyle(0, STYLE_KIND_EXTERNAL), "Kept");
    // Backslashes are turned into slashes when the path is stored.
    StyleSetPath(ql.GetStyle(0, STYLE_KIND_EXTERNAL), "\\Rock\\Live");
    EXPECT_STREQ("/Rock/Live", ql.GetStyle(0, STYLE_KIND_EXTERNAL)->Path);
    ASSERT_EQ(0, ql.GrowStyleArray(5, STYLE_KIND_EXTERNAL));
    // The entry is fetched again after each change of size; the test holds no pointer from before,
    // since the list may have moved.
    EXPECT_STREQ("Kept", ql.GetStyle(0, STYLE_KIND_EXTERNAL)->Name);
    ql.ResizeStyleArray(1, STYLE_KIND_EXTERNAL);
    EXPECT_EQ(1, ql.GetStyleCount(STYLE_KIND_EXTERNAL));
    EXPECT_STREQ("Kept", ql.GetStyle(0, STYLE_KIND_EXTERNAL)->Name);
    // A negative count is refused with 1, but an unknown kind counts as nothing to do and returns
    // 0.
    EXPECT_EQ(1, ql.GrowStyleArray(-1, STYLE_KIND_EXTERNAL));
    EXPECT_EQ(0, ql.GrowStyleArray(4, 7));
    ql.ClearStyles(STYLE_KIND_EXTERNAL);
    EXPECT_EQ(0, ql.GetStyleCount(STYLE_KIND_EXTERNAL));
    EXPECT_EQ(nullptr, ql.GetStyle(0, STYLE_KIND_EXTERNAL));

    // A null text gives 14 as well, so 14 alone does not prove that a category's name was found.
    // With two names in the text the later one wins: "Rock Jazz" gives 7, "Jazz Rock" gives 3.
    EXPECT_EQ(14, FindStyleCategoryInText("My Favourites"));
    EXPECT_EQ(3, FindStyleCategoryInText("Rock"));
    EXPECT_EQ(7, FindStyleCategoryInText("Rock Jazz"));  // found later in the text
    EXPECT_EQ(3, FindStyleCategoryInText("Jazz Rock"));
    EXPECT_EQ(14, FindStyleCategoryInText(nullptr));
    CString name;
    StyleGetCategoryName(style, &name);
    EXPECT_STREQ(STYLE_CATEGORY[style->Category].Name, name);
    STYLE_TYPE odd{};
    StyleInit(&odd);
    // 29 equals the number of category flags checked below, so it is the first category without a
    // name.
    odd.Category = 29;
    StyleGetCategoryName(&odd, &name);
    EXPECT_STREQ("Unknown", name);

    // A position reads -1 until it is set.
    EXPECT_EQ(-1, ql.GetStyleListPosition(3));
    ql.SetStyleListPosition(5, 42);
    EXPECT_EQ(42, ql.GetStyleListPosition(5));
    // With -1 for the second channel, that channel is expected to read 9 and not -1.
    ql.SetStyleControlChannels(3, -1);
    EXPECT_EQ(3, ql.m_Control.m_StyleChannel);
    EXPECT_EQ(9, ql.m_Control.m_SecondStyleChannel);
    EXPECT_EQ(29, ql.m_Control.m_CategoryFlagCount);
    EXPECT_EQ(1, ql.m_Control.m_SelectedCategoryCount);
}

TEST_F(ArrangerModelTest, ValueTextsOfTheArrangersDisplayTypes)
{
    CInstrumentQL ql;
    // Not a QL-3, because the case for type 73 needs tone reverb type 11, which a QL-3 does not
    // have.
    MakeModel(ql, INSTRUMENT_QL_6);
    const STYLE_TYPE* third = ql.GetStyle(2, STYLE_KIND_INTERNAL);
    struct Case {
        int type, value, extra;
        std::string text;
    };
    // For types 16 and 18, extra -1 appends the unit and 0 leaves it off; " 90" is padded to three
    // places. For type 50, extra is the style list and the value a position in it, so 900 lies
    // past the QL-6's styles and reads "Unknown".
    const Case cases[] = {
        {16, 2, -1, "180 Hz"},
        {16, 0, 0, " 90"},
        {18, 6, -1, "12k Hz"},
        {18, 1, 0, "2000"},
        {38, 2, 0, "C"},
        {38, 5, 0, "2"},
        {42, -1, 0, "MFX disabled"},
        {42, 1, 0, ql.GetMfxTypeName(1).GetString()},
        {50, 2, STYLE_KIND_INTERNAL, third->Name},
        {50, 900, STYLE_KIND_INTERNAL, "Unknown"},
        {56, 0, 0, "Mon."},
        {56, 3, 0, "Poly"},
        {73, 11, 0, ql.GetReverbTypeName(true, 11).GetString()},
        {74, 0, 0, ql.GetChorusTypeName(true, 0).GetString()},
        {75, 7, 0, ql.GetReverbTypeName(false, 7).GetString()},
        {76, 3, 0, ql.GetChorusTypeName(false, 3).GetString()},
    };
    for (const Case& c : cases) {
        CString own, common;
        EXPECT_TRUE(ql.FormatParameterValue(c.type, c.value, c.extra, &own)) << c.type;
        EXPECT_EQ(c.text, own.GetString()) << c.type << "/" << c.value;
        // The common formatter asks the arranger for its own types.
        FormatParameterValue(&ql, c.type, c.value, c.extra, &common);
        EXPECT_EQ(c.text, common.GetString()) << c.type << "/" << c.value;
    }
    // False tells the caller that the type is not one of the arranger's own. The text pointer is
    // null, so the refusal has to come before anything is written.
    EXPECT_FALSE(ql.FormatParameterValue(61, 1, 0, nullptr));
    EXPECT_EQ("Thru", std::string(ql.GetMfxTypeName(0)));
    // 84 and, below, 8 are the first indices past their tables: MFX types run from 0 to 83, song
    // reverb types from 0 to 7. Out of range gives an empty name.
    EXPECT_TRUE(ql.GetMfxTypeName(84).IsEmpty());
    EXPECT_TRUE(ql.GetMfxTypeName(-1).IsEmpty());
    EXPECT_TRUE(ql.GetReverbTypeName(false, 8).IsEmpty());
    // Display type 65 names MFX type v (v >= 1) through the arranger's table, long names cut.
    CString text;
    FormatParameterValue(&ql, 65, 0, 1, &text);
    EXPECT_STREQ("  OFF", text);
    FormatParameterValue(&ql, 65, 1, 1, &text);
    EXPECT_STREQ(ql.GetMfxTypeName(1), text);
    // The name has 14 characters; the result keeps the first nine and adds two dots, 11 in all.
    FormatParameterValue(&ql, 65, 13, 1, &text);  // "Tremolo Chorus"
    EXPECT_STREQ("Tremolo C..", text);
}

TEST_F(ArrangerModelTest, EffectDescriptorsFindTheirUnits)
{
    CInstrumentQL ql;
    MakeModel(ql);
    struct Case {
        int v1, v3, v4;
        int unit;
        bool tone;
    };
    // With Value1 at 1, Value4 alone picks the unit; with 24, Value3 and Value4 do it together.
    // The tone flag is expected for MFX 1 and 2 only, not for the tone chorus or tone reverb. The
    // last two rows match no unit.
    const Case cases[] = {
        {1, 0, 51, QL_UNIT_MFX_1, true},        {1, 0, 52, QL_UNIT_MFX_2, true},
        {1, 0, 54, QL_UNIT_TONE_CHORUS, false}, {1, 0, 55, QL_UNIT_TONE_REVERB, false},
        {1, 0, 62, QL_UNIT_MFX_C, false},       {24, 2, 17, QL_UNIT_MFX_1, true},
        {24, 114, 0, QL_UNIT_MFX_A, false},     {24, 0, 32, QL_UNIT_MFX_B, false},
        {24, 6, 3, QL_UNIT_TONE_REVERB, false}, {24, 120, 0, -1, false},
        {1, 0, 53, -1, false},
    };
    for (const Case& c : cases) {
        PARAMETER_MESSAGE_TYPE message;
        ParameterMessageInit(&message);
        message.Value1 = c.v1;
        message.Value3 = c.v3;
        message.Value4 = c.v4;
        // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
        // fails, even where no unit is found.
        bool tone = !c.tone;
        CEffectUnit* unit = ql.GetEffectBlock(&message, &tone);
        // The null case is chosen before the index is used, as -1 would point in front of the
        // array.
        EXPECT_EQ(c.unit < 0 ? nullptr : &ql.m_EffectUnits[c.unit], unit) << c.v1 << "/" << c.v3 << "/" << c.v4;
        EXPECT_EQ(c.tone, tone);
    }
    EXPECT_EQ(&ql.m_EffectUnits[QL_UNIT_SONG_CHORUS], ql.GetEffectBlockByType(QL_CODE_SONG_CHORUS));
    EXPECT_EQ(nullptr, ql.GetEffectBlockByType(7));
    // A unit's effect kind is its type code.
    for (int unit = 0; unit < QL_EFFECT_UNITS; ++unit)
        EXPECT_EQ(CInstrumentQL::EffectCodeOfUnit(unit), ql.m_EffectUnits[unit].GetEffectKind()) << unit;
}

TEST_F(ArrangerModelTest, StylePatchNameScript)
{
    CInstrumentQL ql;
    MakeModel(ql);
    TempFolder folder("arranger-script");
    const std::string path = folder.File("Temp/CubasePatchNames Styles.txt");
    ASSERT_TRUE(ql.ExportCubaseScript(path.c_str()));
    std::string text = ReadWholeFile(path);
    EXPECT_EQ(0u, text.find("[cubase parse file]\n[parser version 0001]\n"));
    EXPECT_NE(std::string::npos, text.find("[device manufacturer] Zorvan\n[device name] QL-4m\n"));
    EXPECT_NE(std::string::npos, text.find("\n\n[g1] Classic"));
    EXPECT_NE(std::string::npos, text.find("\n\n[g1] Measure 12/8"));
    const STYLE_TYPE* first = ql.GetStyle(0, STYLE_KIND_INTERNAL);
    CString line;
    // Each number is padded to three places, so banks 87 and 5 would read "[p2,   0,  87,   5]",
    // followed by the name.
    line.Format("\n[p2,   0, %3d, %3d] %s", first->BankMSB, first->BankLSB, first->Name);
    EXPECT_NE(std::string::npos, text.find(line.GetString()));
    // "\n[end]\n" is seven characters long, so finding its last occurrence at size - 7 proves that
    // nothing follows it.
    EXPECT_EQ(text.size() - 7, text.rfind("\n[end]\n"));
    EXPECT_FALSE(ql.ExportCubaseScript(""));
    EXPECT_NE(std::string::npos, std::string(CInstrumentQL::StyleScriptPath()).find("/Temp/CubasePatchNames Styles.txt"));
}

// The check goes out as a request (no echo unless requests are echoed), with the checksum of the
// configuration-status request it becomes.
TEST_F(ArrangerModelTest, ConnectionCheckIsARequestWithItsOwnChecksum)
{
    CInstrumentQL ql;
    MakeModel(ql);
    ql.SendConnectionCheck(false);
    // The message is posted to the output thread's log, so the test waits for it before reading.
    ASSERT_TRUE(m_Threads.outLog->WaitFor(1, TM_OUT_LONG_MESSAGE));
    std::vector<StandInPost> posts = m_Threads.outLog->Posts(TM_OUT_LONG_MESSAGE);
    ASSERT_EQ(1u, posts.size());
    // The checksum covers the six bytes after 0x11: 0x6E + 0x03 = 113, and 128 - 113 = 15, or
    // 0x0F.
    EXPECT_EQ((Bytes{0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x03, 0x00, 0x00, 0x0F, 0xF7}), posts[0].bytes);
    EXPECT_NE(0u, posts[0].wParam & OUT_MESSAGE_NO_ECHO);
    // The stored message itself stays the connection-status request.
    EXPECT_EQ(0x01, ql.m_CheckMessage.Data[8]);
    // With the check switched off a further call posts nothing, and the count stays at 1.
    ql.m_ConnectionCheck = 0;
    ql.SendConnectionCheck(false);
    EXPECT_EQ(1u, m_Threads.outLog->Posts(TM_OUT_LONG_MESSAGE).size());
}

namespace {

// A check page that applies as the pages' own tests say and answers as scripted.
class ScriptedCheckPage : public CMidiCheckPage {
public:
    // The page keeps pointers to the test's own list and cancel page, so both must outlive it, and
    // a later change of cancelAt reaches pages through the pointer.
    ScriptedCheckPage(int page, int mode, std::vector<int>* shown, int* cancelAt)
        : m_Page(page), m_Mode(mode), m_Shown(shown), m_CancelAt(cancelAt)
    {
    }
    bool GetRequiredChecks() override { return MidiCheckPageApplies(m_Page, m_Mode); }
    // Opens no window: it notes that the page was shown and answers at once. The page is noted
    // before the answer, so a cancelled page is in the list too.
    INT_PTR DoModal() override
    {
        m_Shown->push_back(m_Page);
        return m_Page == *m_CancelAt ? IDCANCEL : IDOK;
    }

private:
    int m_Page, m_Mode;
    std::vector<int>* m_Shown;
    int* m_CancelAt;
};

} // namespace

TEST_F(ArrangerModelTest, MidiCheckShowsThePagesOfTheMode)
{
    CInstrumentQL ql;
    MakeModel(ql);
    std::vector<int> shown;
    int cancelAt = -1;
    // Builds a page when the model asks for one and hands over the raw pointer; the test keeps
    // none and deletes none. The mode is read at that moment, so it must be stored before the
    // wizard runs.
    m_App.m_MakeCheckPage = [&](int page, CInstrumentQL* arranger) -> CMidiCheckPage* {
        EXPECT_EQ(&ql, arranger);
        return new ScriptedCheckPage(page, m_App.GetOperationMode(), &shown, &cancelAt);
    };
    using P = QL_MIDI_CHECK_PAGE;
    // Indexed by operation mode. The vectors are compared whole, so the order of the pages counts
    // as well as which ones appear.
    const std::vector<int> expected[7] = {
        {P::MIDI_CHECK_SYSTEM_PARAMETER, P::MIDI_CHECK_SYSTEM_STYLE, P::MIDI_CHECK_SYSTEM_BASIC, P::MIDI_CHECK_PARTS_TONE_RX},
        {P::MIDI_CHECK_SYSTEM_PARAMETER, P::MIDI_CHECK_SYSTEM_SYNC, P::MIDI_CHECK_SYSTEM_STYLE, P::MIDI_CHECK_SYSTEM_BASIC,
         P::MIDI_CHECK_PARTS_STYLE_TX, P::MIDI_CHECK_PARTS_SONG_RX, P::MIDI_CHECK_PARTS_TONE_RX},
        {P::MIDI_CHECK_SYSTEM_PARAMETER, P::MIDI_CHECK_SYSTEM_BASIC, P::MIDI_CHECK_PARTS_SONG_RX},
        {P::MIDI_CHECK_SYSTEM_PARAMETER, P::MIDI_CHECK_SYSTEM_BASIC, P::MIDI_CHECK_PARTS_TONE_RX},
        {P::MIDI_CHECK_SYSTEM_PARAMETER, P::MIDI_CHECK_SYSTEM_SYNC, P::MIDI_CHECK_SYSTEM_BASIC, P::MIDI_CHECK_PARTS_SONG_TX,
         P::MIDI_CHECK_PARTS_SONG_RX, P::MIDI_CHECK_PARTS_TONE_RX},
        {P::MIDI_CHECK_SYSTEM_PARAMETER, P::MIDI_CHECK_SYSTEM_BASIC, P::MIDI_CHECK_PARTS_SONG_RX},
        {P::MIDI_CHECK_SYSTEM_PARAMETER, P::MIDI_CHECK_SYSTEM_BASIC, P::MIDI_CHECK_PARTS_SONG_RX},
    };
    for (int mode = 0; mode < OperationModeCount; ++mode) {
        m_App.m_Settings.m_OperationMode.store(mode);
        // The pages add to this list, so it has to be emptied before each run.
        shown.clear();
        EXPECT_EQ(static_cast<int>(expected[mode].size()), ql.RunMidiCheckWizard(&m_App)) << mode;
        EXPECT_EQ(expected[mode], shown) << mode;
    }
    // Cancel on a page ends the check.
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);
    shown.clear();
    cancelAt = MIDI_CHECK_SYSTEM_PARAMETER;
    // The cancelled page is counted: stopping at the first gives 1. Stopping at the basic page
    // gives 4 below, after the parameter, sync and style pages.
    EXPECT_EQ(1, ql.RunMidiCheckWizard(&m_App));
    EXPECT_EQ(std::vector<int>{MIDI_CHECK_SYSTEM_PARAMETER}, shown);
    shown.clear();
    cancelAt = MIDI_CHECK_SYSTEM_BASIC;
    EXPECT_EQ(4, ql.RunMidiCheckWizard(&m_App));
    // Without pages from the windows nothing is shown.
    m_App.m_MakeCheckPage = nullptr;
    EXPECT_EQ(0, ql.RunMidiCheckWizard(&m_App));
}
