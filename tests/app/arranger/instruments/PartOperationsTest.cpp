// The instrument's operations on its parts: features and parts by operation mode, labels, the
// channel slots, change marking and the views.
#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CController.h"
#include "tests/app/instruments/InstrumentTestSupport.h"

TEST_F(InstrumentTest, FeaturesFollowTheOperationModeAndOnlyTheModesThereAre)
{
    CInstrumentQL ql;
    ql.m_TypeId = INSTRUMENT_QL_4M;
    CWorkspaceSettings settings;
    // mode: features 0 to 8
    const struct {
        // The array index is the feature number. Features 6 and 8 hold in each mode from 0 to 6,
        // so the rows of false below show that a mode without a row is turned down before the
        // feature is looked at.
        int mode;
        bool features[9];
    } table[] = {
        {0, {true, false, false, false, true, false, true, true, true}},
        {1, {true, true, false, false, true, false, true, true, true}},
        {2, {false, true, false, false, false, false, true, false, true}},
        {3, {true, false, false, false, false, false, true, true, true}},
        {4, {true, false, false, false, false, true, true, true, true}},
        {5, {false, false, false, false, false, true, true, false, true}},
        {6, {false, false, false, false, false, true, true, false, true}},
        // No row of the mode table: nothing, also for the features that name mode 8.
        {7, {false, false, false, false, false, false, false, false, false}},
        {8, {false, false, false, false, false, false, false, false, false}},
        {-1, {false, false, false, false, false, false, false, false, false}},
        {1000, {false, false, false, false, false, false, false, false, false}},
    };
    for (const auto& row : table) {
        settings.m_OperationMode.store(row.mode);
        for (int feature = 0; feature < 9; ++feature)
            EXPECT_EQ(row.features[feature], ql.SupportsFeature(&settings, feature)) << row.mode << " " << feature;
        // Feature 9 is one past the last and is refused in each of the modes.
        EXPECT_FALSE(ql.SupportsFeature(&settings, 9));
    }
    EXPECT_FALSE(ql.SupportsFeature(nullptr, 0));
    CInstrument module;
    module.m_TypeId = INSTRUMENT_SOUND_MODULE;
    // The settings still hold mode 1000 from the last row, so the sound module's features 3 and 5
    // don't depend on a valid mode.
    for (int feature = 0; feature < 9; ++feature)
        EXPECT_EQ(feature == 3 || feature == 5, module.SupportsFeature(&settings, feature)) << feature;
    CInstrument gm;
    gm.m_TypeId = INSTRUMENT_GM;
    EXPECT_FALSE(gm.SupportsFeature(&settings, 3));

    settings.m_OperationMode.store(OPERATION_MODE_STYLE_EDITOR);
    EXPECT_FALSE(ql.IsArrangerModeActive(&settings, &m_App));
    settings.m_OperationMode.store(OPERATION_MODE_SONGS_THRU);
    EXPECT_TRUE(ql.IsArrangerModeActive(&settings, &m_App));
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);
    // Null settings fall back to the application's own, which is why the mode is stored there
    // first. SupportsFeature above answers false for null instead.
    EXPECT_TRUE(ql.IsArrangerModeActive(nullptr, &m_App));
    // The mode is still the one that made the arranger active, so here the instrument type
    // decides.
    EXPECT_FALSE(gm.IsArrangerModeActive(&settings, &m_App));
}

TEST_F(InstrumentTest, PartsByKindAndOperationMode)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    for (int mode : {0, 1, 2}) {
        m_App.m_Settings.m_OperationMode.store(mode);
        EXPECT_FALSE(ql.IsPartActiveInMode(4, &m_App)) << mode;  // a style part
        EXPECT_TRUE(ql.IsPartActiveInMode(3, &m_App)) << mode;
    }
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_SONG_EDITOR);
    EXPECT_TRUE(ql.IsPartActiveInMode(4, &m_App));
    // Mode 9 isn't a known mode, so even part 3, which was active in modes 0 to 2, is off.
    m_App.m_Settings.m_OperationMode.store(9);
    EXPECT_FALSE(ql.IsPartActiveInMode(3, &m_App));

    int mapped = -1;
    // Tone parts map to the part eight below: 19 gives 11, and 23 gives 15 in MapSoundIndex. 15
    // and 24 lie just outside the range, and a part below it, such as 7, maps to itself.
    EXPECT_TRUE(ql.IsTonePart(19, &mapped));
    EXPECT_EQ(11, mapped);
    EXPECT_FALSE(ql.IsTonePart(24, &mapped));
    EXPECT_FALSE(ql.IsTonePart(15, &mapped));
    EXPECT_EQ(15, ql.MapSoundIndex(23, &m_App));
    EXPECT_EQ(7, ql.MapSoundIndex(7, &m_App));
    CInstrument gm;
    gm.m_TypeId = INSTRUMENT_GM;
    // A GM instrument has no split by part number: even 40 counts as a song part, and 0 is no
    // style part.
    EXPECT_TRUE(gm.IsSongPart(40));
    EXPECT_FALSE(gm.IsStylePart(0));
    EXPECT_EQ(-1, gm.MapSoundIndex(3, &m_App));
    EXPECT_EQ(3, gm.MapPartIndex(0, 3));

    // Style parts receive on the channel of their style/tone entry.
    ql.m_Parts[9]->m_Kind = PART_KIND_STYLE;
    ql.m_Parts[9]->SetControllerValue(PART_PARAMETER_CHANNEL_STYLE_TONE, -1, 12, false);
    // Channel 12 is found through the entry just written for part 9; no fixed part receives on 13.
    EXPECT_TRUE(ql.IsChannelOfFixedParts(12));
    EXPECT_FALSE(ql.IsChannelOfFixedParts(13));

    ql.m_Parts[4]->m_Kind = PART_KIND_STYLE;
    ql.UpdatePartEnables(-1, 2);  // style parts only
    EXPECT_TRUE(ql.m_Parts[4]->IsEnabled());
    EXPECT_FALSE(ql.m_Parts[3]->IsEnabled());
    EXPECT_FALSE(ql.m_Parts[17]->IsEnabled());  // tone parts never
    // The channel slots follow the enabled parts, so slot 4 is taken and slot 3 is free.
    EXPECT_EQ(1, ql.m_ChannelInUse[4]);
    EXPECT_EQ(0, ql.m_ChannelInUse[3]);
    // The second call replaces the first result and doesn't add to it: part 3 comes on and part 4
    // goes off.
    ql.UpdatePartEnables(-1, 5);
    EXPECT_TRUE(ql.m_Parts[3]->IsEnabled());
    EXPECT_FALSE(ql.m_Parts[4]->IsEnabled());
}

TEST_F(InstrumentTest, PartLabelsOfAPlainInstrument)
{
    CInstrument gm;
    gm.m_TypeId = INSTRUMENT_GM;
    gm.AllocateParts(16, &m_App);
    struct Case {
        int kind;
        bool shortForm;
        int number, subPart;
        const char* label;
    };
    // Numbers are padded to two digits, and number 0 leaves just the prefix. A sub-part of 0 or
    // more adds a letter counted from A, so 1 gives B and 25 gives Z. The short form drops the
    // prefix for kind 0 but keeps it for kind 8.
    const Case cases[] = {
        {0, false, 3, -1, "Part 03"}, {0, true, 3, -1, "03"},   {8, false, 3, -1, "MIDI Ch 03"},
        {0, false, 3, 1, "Part 03-B"}, {0, false, 0, -1, "Part "}, {8, true, 12, 25, "MIDI Ch 12-Z"},
    };
    for (const Case& c : cases) {
        CString label;
        gm.FormatPartLabel(c.kind, &label, c.shortForm, c.number, c.subPart, nullptr);
        EXPECT_STREQ(c.label, label);
    }
    CString name;
    // The part name counts from 1 without padding, so index 4 gives "Part 5", unlike the padded
    // labels above.
    gm.GetPartName(4, 0, &name);
    EXPECT_STREQ("Part 5", name);
    // A plain instrument's part n receives as a song part on channel n + 1 once it has its table.
    EXPECT_EQ(PART_KIND_SONG, gm.m_Parts[5]->GetKind());
}

TEST_F(InstrumentTest, ChangesAreMarkedAndShownInTheViews)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    ql.SetModified(&m_App);
    EXPECT_EQ(1, ql.m_Modified.load());
    EXPECT_EQ(1, m_App.m_PartPaneDirty);
    EXPECT_EQ(1, m_App.m_LookUpTableRefreshes);
    // Cleared so that the next checks see which call sets it: SetPartModified raises the refresh
    // flag of the style group and leaves this at 0, and MarkPartChanged then sets it.
    ql.m_Modified.store(0);
    ql.m_ModeBytes[1].store(1);  // a style mode: channel parts change as style parts
    ql.SetPartModified(3);       // the arranger marks its part group
    EXPECT_EQ(0, ql.m_Modified.load());
    EXPECT_TRUE(ql.GetRefreshFlag(QL_REFRESH_STYLE_PARTS));
    ql.MarkPartChanged(3);
    EXPECT_EQ(1, ql.m_Modified.load());
    // Reset by hand, so that the 1 read afterwards can only come from the call.
    ql.m_Parts[3]->m_Redraw[PART_REDRAW_SOUND] = 0;
    EXPECT_EQ(0, ql.MarkPartSoundChanged(3));
    EXPECT_EQ(1, ql.m_Parts[3]->m_Redraw[PART_REDRAW_SOUND]);
    // Parts run from 0 to 23; 24 is refused with 1.
    EXPECT_EQ(1, ql.MarkPartSoundChanged(24));

    CInstrument module;
    module.m_TypeId = INSTRUMENT_SOUND_MODULE;
    // The sound module's change is kept outside the object: SoundModuleIsChanged takes no
    // instrument.
    module.NotifyDataChanged(&m_App);
    EXPECT_TRUE(SoundModuleIsChanged());

    auto* view = reinterpret_cast<CMiruvoView*>(0x1);  // the fake asks nothing of it
    // Without a view nothing is opened, whatever the page.
    ql.ShowPartInViews(3, 1, true, nullptr, &m_App);
    EXPECT_TRUE(m_App.m_Documents.empty());
    m_App.m_ViewPage.Page = 3;
    m_App.m_ViewPage.SubPart = 1;
    ql.ShowPartInViews(3, 1, true, view, &m_App);  // shown already
    EXPECT_TRUE(m_App.m_Documents.empty());
    ql.ShowPartInViews(3, 2, true, view, &m_App);
    // The page and sub-part are the ones already shown, but with false as the third argument a
    // document is opened all the same. Together with the call for sub-part 2 that makes two.
    ql.ShowPartInViews(3, 1, false, view, &m_App);
    ASSERT_EQ(2u, m_App.m_Documents.size());
    EXPECT_EQ(INSTRUMENT_QL_4M, m_App.m_Documents[0].InstrumentId);
    EXPECT_EQ(3, m_App.m_Documents[0].Page);
    EXPECT_EQ(2, m_App.m_Documents[0].SubPart);
    EXPECT_EQ(0, m_App.m_Documents[0].ViewKind);

    INSTRUMENT_REF ref;
    m_App.m_Instruments[INSTRUMENT_SOUND_MODULE] = &module;
    // The reference gathers the instrument, the sound module and the settings from the
    // application, so the module has to be registered there first.
    InstrumentRefSet(&ref, &m_App, INSTRUMENT_QL_4M);
    EXPECT_EQ(&ql, ref.Instrument);
    EXPECT_EQ(&module, ref.SoundModule);
    EXPECT_EQ(m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M), ref.Settings);
    InstrumentRefClear(&ref);
    EXPECT_EQ(nullptr, ref.Instrument);

    // No controller is registered yet, so the lookup gives null.
    EXPECT_EQ(nullptr, ql.GetController(&m_App));
    CController controller;
    controller.SetId(INSTRUMENT_CONTROLLER_3, true);
    m_App.m_Controllers[INSTRUMENT_CONTROLLER_3] = &controller;
    // A controller finds itself through its id in the application's list, so the id and the slot
    // have to match.
    EXPECT_EQ(&controller, controller.GetController(&m_App));
    EXPECT_EQ(&ql, AsArrangerQL(&ql));
    CInstrument plain;
    plain.m_TypeId = INSTRUMENT_QL_3;  // an arranger id, but no arranger object
    EXPECT_EQ(nullptr, AsArrangerQL(&plain));
    // The module is a plain CInstrument, and its type id is enough here, while AsArrangerQL above
    // refuses a plain object in spite of its arranger id.
    EXPECT_EQ(&module, module.AsSoundModule());
}
