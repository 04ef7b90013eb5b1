// The instrument object: reset, parts, rings, colours, set-up by type, the GM and GM2 reference
// instruments and the controllers.
#include <set>
#include <tuple>

#include "app/instruments/CController.h"
#include "tests/app/instruments/InstrumentTestSupport.h"

namespace {

// Checks instruments and controllers against fixed expected values, using objects on the stack and
// the fixture's fake application, which is new for each test. The type id drives most of it: it
// selects the rings, the names, the colours and the sound list that a set-up fills in. Messages
// arrive in two places: refused part counts and unsupported types show in m_App.Boxes(), a failed
// sound list check in m_Boxes. RingIndex turns a ring pointer into its array position, so that one
// table can hold the expected rings of every id.
int RingIndex(const MESSAGE_RING* ring, MESSAGE_RING* rings, int count)
{
    for (int i = 0; i < count; ++i)
        if (ring == &rings[i])
            return i;
    // Null gives -1 and a ring from outside the array gives -2, so a wrong ring cannot pass for
    // the "none" of a table row.
    return ring ? -2 : -1;
}

} // namespace

TEST_F(InstrumentTest, ResetGivesTheDocumentedStartingValues)
{
    CInstrument instrument;
    EXPECT_EQ(INSTRUMENT_NONE, instrument.m_TypeId);
    EXPECT_STREQ("Unknown", instrument.m_MakerName);
    EXPECT_STREQ("", instrument.m_ModelName);
    const char* labels[] = {"Parts", "Tone Parts", "Song Parts", "Style Parts", "Part", "Drums",
                            "Sound", "Category", "Technology", "Expansion", "Performances"};
    for (int i = 0; i < INSTRUMENT_GROUP_LABELS; ++i)
        EXPECT_STREQ(labels[i], instrument.m_GroupLabels[i]) << i;
    EXPECT_EQ(CONNECTION_UNCHECKED, instrument.m_ConnectionState.load());
    EXPECT_EQ(16, instrument.m_DeviceId);
    EXPECT_EQ(-1, instrument.m_SpecialBankMsb);
    EXPECT_EQ(9, instrument.m_LayoutValues[0]);
    EXPECT_EQ(1, instrument.m_ChannelValues[1][15]);
    EXPECT_EQ(0x000000u, instrument.GetBaseColour());

    instrument.m_ModelName = "Model";
    instrument.m_TypeId = 3;
    instrument.Reset(false);  // the names stay
    EXPECT_STREQ("Model", instrument.m_ModelName);
    // Keeping the names does not keep the type: the id 3 set above is gone, so whoever resets this
    // way has to set the id again.
    EXPECT_EQ(INSTRUMENT_NONE, instrument.m_TypeId);
}

TEST_F(InstrumentTest, AllocatePartsTakesOneToTwentyFiveParts)
{
    struct Case {
        int count;
        int result;
        int parts;
        bool message;
    };
    // The result alone does not tell whether parts exist: 26 returns 0 like a valid count, but
    // leaves no parts and shows a box, while -1 returns 1 with no box.
    for (Case c : {Case{0, 0, 0, false}, Case{1, 0, 1, false}, Case{25, 0, 25, false}, Case{26, 0, 0, true},
                   Case{-1, 1, 0, false}}) {
        CInstrument instrument;
        // Starting from three parts makes the cases 0, 26 and -1 meaningful: a part count of 0
        // then proves that the old parts were dropped.
        instrument.AllocateParts(3, &m_App);  // a count given again replaces the parts
        // The boxes add up over the cases, so each case compares with the count taken just before
        // its own call.
        size_t boxes = m_App.Boxes().size();
        EXPECT_EQ(c.result, instrument.AllocateParts(c.count, &m_App)) << c.count;
        EXPECT_EQ(c.parts, instrument.m_PartCount) << c.count;
        for (int i = 0; i < c.parts; ++i) {
            EXPECT_EQ(i, instrument.m_Parts[i]->GetIndex());
            EXPECT_EQ(&instrument, instrument.m_Parts[i]->GetOwner());
            EXPECT_EQ(i, instrument.m_PartOrder[i]);
        }
        auto shown = m_App.Boxes();
        // Has to stop the test on failure, since back() on an empty list is undefined.
        ASSERT_EQ(boxes + (c.message ? 1 : 0), shown.size()) << c.count;
        if (c.message) {
            EXPECT_EQ("Want to allocate 26 parts for an instrument.\nThis is not possible!\nPlease close the software "
                      "and start it again",
                      shown.back().text);
        }
    }
}

TEST_F(InstrumentTest, RingsAreAssignedByTheInstrumentId)
{
    // id, InputRings index, ThruRings index, OutputRings index (-1 none)
    const std::tuple<int, int, int, int> table[] = {
        {0, 0, 0, 0},     {1, 1, 1, 1},     {2, 2, 2, 2},     {3, 3, 3, 3},      {-1, 7, -1, -1},
        {-2, -1, -1, -1}, {-80, -1, -1, -1}, {-101, 4, 4, -1}, {-102, 5, 5, -1}, {-103, 6, 6, -1},
        {-120, -1, -1, -1}, {4, -1, -1, -1}, {-104, -1, -1, -1}};
    for (auto [id, in, thru, out] : table) {
        CInstrument instrument;
        instrument.m_TypeId = static_cast<std::int16_t>(id);
        instrument.AssignRings();
        EXPECT_EQ(in, RingIndex(instrument.m_InputRing, InputRings, 8)) << id;
        EXPECT_EQ(thru, RingIndex(instrument.m_ThruRing, ThruRings, 7)) << id;
        EXPECT_EQ(out, RingIndex(instrument.m_OutputRing, OutputRings, 4)) << id;
    }
}

TEST_F(InstrumentTest, ColoursGoByElementKind)
{
    CInstrument instrument;
    // With kind 4 the second argument picks the element: 0 leads to element 4, 2 to element 11 and
    // 8 to element 10.
    EXPECT_EQ(0x0DC8F7u, instrument.GetColour(4, 2));  // element 11
    EXPECT_EQ(0x7F7F7Fu, instrument.GetColour(5, 0));  // element 1
    EXPECT_EQ(0x1E1EE3u, instrument.GetColour(2, 7));
    EXPECT_EQ(0x1E1EE3u, instrument.GetColour(3, 0));
    EXPECT_EQ(0x07A66Cu, instrument.GetColour(4, 0));  // element 4
    EXPECT_EQ(0x000000u, instrument.GetColour(4, 8));  // element 10, not set by the reset
    // Index 9 gives the same grey as kind 5 above, not the black of an unset element.
    EXPECT_EQ(0x7F7F7Fu, instrument.GetColour(4, 9));
}

TEST_F(InstrumentTest, GeneralMidi2Has265SoundsThatPassTheCheck)
{
    CInstrument gm2;
    // The instrument is entered in the application's table under its type before the set-up runs.
    m_App.m_Instruments[INSTRUMENT_GM2] = &gm2;
    EXPECT_EQ(0, gm2.InitByType(&m_App, INSTRUMENT_GM2, 0));
    EXPECT_EQ(INSTRUMENT_GM2, gm2.m_TypeId);
    EXPECT_STREQ("General MIDI 2", gm2.m_MakerName);
    EXPECT_STREQ("GM 2", gm2.m_ModelName);
    // The loops below read sounds up to index 264, so a shorter list must end the test here.
    ASSERT_EQ(265, gm2.m_SoundCount);
    EXPECT_EQ(256, gm2.m_MelodicCount);
    EXPECT_EQ(9, gm2.m_DrumSetCount);
    EXPECT_EQ(0, gm2.ValidateSoundList());
    EXPECT_EQ(0u, m_Boxes.Count());
    // Melodic sounds by program, then bank LSB, all under bank MSB 121; every program has LSB 0.
    std::set<int> programs;
    for (int i = 0; i < 256; ++i) {
        const SOUND_TYPE* sound = gm2.GetSound(i);
        EXPECT_EQ(121, sound->Patch.BankMSB);
        EXPECT_EQ(i, sound->Index);
        EXPECT_EQ(i, sound->ListIndex);
        EXPECT_EQ(30, sound->Board);
        EXPECT_EQ(sound->Patch.Program, sound->ReferenceProgram);
        if (sound->Patch.BankLSB == 0)
            programs.insert(sound->Patch.Program);
        if (i > 0) {
            const SOUND_TYPE* before = gm2.GetSound(i - 1);
            // Neighbours either move to a higher program or stay on it with the LSB one up. This
            // rules out duplicates and gaps within a program, such as LSB 0 followed by 2.
            EXPECT_TRUE(before->Patch.Program < sound->Patch.Program ||
                        (before->Patch.Program == sound->Patch.Program && before->Patch.BankLSB + 1 == sound->Patch.BankLSB))
                << i;
        }
    }
    // With one LSB 0 sound for each of the 128 programs, the other 128 melodic sounds are
    // variations with a higher LSB.
    EXPECT_EQ(128u, programs.size());
    const int kits[9] = {0, 8, 16, 24, 25, 32, 40, 48, 56};
    for (int k = 0; k < 9; ++k) {
        // The kits follow the 256 melodic sounds, at 256 to 264, and differ from one another by
        // program alone.
        const SOUND_TYPE* kit = gm2.GetSound(256 + k);
        EXPECT_EQ(kits[k], kit->Patch.Program);
        EXPECT_EQ(120, kit->Patch.BankMSB);
        EXPECT_EQ(0, kit->Patch.BankLSB);
        EXPECT_EQ(SOUND_CATEGORY_DRUM_SET, kit->Category);
        // 128 lies one past the highest program, 127, so a kit cannot be mistaken for a melodic
        // reference.
        EXPECT_EQ(128, kit->ReferenceProgram);
    }
    EXPECT_STREQ("Acoustic Grand Piano", gm2.GetSound(0)->Name);
    EXPECT_STREQ("Wide Acoustic Grand", gm2.GetSound(1)->Name);
    EXPECT_STREQ("Standard Set", gm2.GetSound(256)->Name);
    EXPECT_STREQ("SFX Set", gm2.GetSound(264)->Name);
    // 121 is 0x79 and sits in the middle byte; program and LSB are both 0 here, so this value does
    // not show which outer byte holds which.
    EXPECT_EQ(0x007900, gm2.GetSound(0)->Patch.ID);  // program 0, MSB 121, LSB 0
}

TEST_F(InstrumentTest, GeneralMidiHasTheStandardProgramNamesAndIgnoresBanks)
{
    CInstrument gm;
    EXPECT_EQ(0, gm.InitGeneralMidi(INSTRUMENT_GM));
    ASSERT_EQ(128, gm.m_SoundCount);
    EXPECT_EQ(0, gm.ValidateSoundList());
    EXPECT_STREQ("Acoustic Grand Piano", gm.GetSound(0)->Name);
    EXPECT_STREQ("Tango Accordion", gm.GetSound(23)->Name);
    EXPECT_STREQ("Gunshot", gm.GetSound(127)->Name);
    for (int p = 0; p < 128; ++p) {
        const SOUND_TYPE* sound = gm.GetSound(p);
        EXPECT_EQ(p, sound->Patch.Program);
        // 0xFF is above 127, the highest MIDI data byte, so it cannot equal a bank that was really
        // received.
        EXPECT_EQ(0xFF, sound->Patch.BankMSB);
        EXPECT_EQ(29, sound->Board);
        EXPECT_GT(sound->Category, 0);
        EXPECT_LT(sound->Category, SOUND_CATEGORY_COUNT);
    }
    const BYTE anyBank[3] = {87, 3, 40};  // MSB, LSB, program
    // No sound of the list has bank 87/3, yet program 40 is found; comparing pointers shows that
    // the list's own entry is returned, not a copy.
    EXPECT_EQ(gm.GetSound(40), gm.FindSound(anyBank, false));
}

TEST_F(InstrumentTest, InitByTypeChoosesTheSetUpOfTheType)
{
    CInstrument instrument;
    EXPECT_EQ(1, instrument.InitByType(nullptr, INSTRUMENT_GM, 0));

    EXPECT_EQ(1, instrument.InitByType(&m_App, 7, 0));
    // One box after two failed calls: the null application failed silently and only type 7
    // reported itself.
    ASSERT_EQ(1u, m_App.Boxes().size());
    EXPECT_EQ("Instrument not yet supported", m_App.Boxes()[0].text);

    CInstrument gm;
    m_App.m_Instruments[INSTRUMENT_GM] = &gm;
    gm.m_TypeId = INSTRUMENT_GM;
    EXPECT_EQ(0, gm.InitByType(&m_App, INSTRUMENT_GM, 0));
    EXPECT_EQ(128, gm.m_SoundCount);
    // No call to AssignRings is made here, so the set-up has assigned the ring itself.
    EXPECT_EQ(&InputRings[7], gm.m_InputRing);

    CController controller;
    // Controllers are entered in a table of their own, not in m_Instruments.
    m_App.m_Controllers[INSTRUMENT_CONTROLLER_2] = &controller;
    EXPECT_EQ(0, controller.InitByType(&m_App, INSTRUMENT_CONTROLLER_2, 1));
    EXPECT_STREQ("Controller 2", controller.m_ModelName);
    EXPECT_EQ(&InputRings[5], controller.m_InputRing);
    EXPECT_EQ(nullptr, controller.m_OutputRing);

    CInstrument unknown;
    unknown.m_ModelName = "Kept";
    // A result of 0 does not mean that the object was set up: for this type the name and the empty
    // type id stay as they were.
    EXPECT_EQ(0, unknown.InitByType(&m_App, INSTRUMENT_UNKNOWN_MODEL, 0));
    EXPECT_STREQ("Kept", unknown.m_ModelName);
    EXPECT_EQ(INSTRUMENT_NONE, unknown.m_TypeId);

    // The sound module's set-up does not exist yet: the type fails instead of passing half made.
    CInstrument module;
    EXPECT_EQ(1, module.InitByType(&m_App, INSTRUMENT_SOUND_MODULE, 0));
}

TEST_F(InstrumentTest, ASoundListThatFailsTheCheckFailsTheSetUp)
{
    CInstrument gm;
    m_App.m_Instruments[INSTRUMENT_GM2] = &gm;
    ASSERT_EQ(0, gm.InitByType(&m_App, INSTRUMENT_GM2, 0));
    SoundSetPatch(gm.GetSound(5), 0, 121, 0);  // the same patch as sound 0
    EXPECT_EQ(1, gm.ValidateSoundList());
    // The later of two equal patches is blamed, index 5 and not 0, and the text joins maker and
    // model name.
    EXPECT_EQ("Error in definition of instrument General MIDI 2 GM 2:\nSound with index 5 is not correct!",
              m_Boxes.LastText());
}

TEST_F(InstrumentTest, ControllersGetTheirDefaultsWithTheirId)
{
    CController controller;
    EXPECT_EQ(0, controller.SetId(INSTRUMENT_CONTROLLER_2, true));
    EXPECT_STREQ("Controller 2", controller.m_ModelName);
    EXPECT_STREQ("MIDI", controller.m_MakerName);
    EXPECT_EQ(0x500050u, controller.GetBaseColour());
    EXPECT_EQ(1, controller.m_ChannelFlags[0]);
    EXPECT_EQ(0, controller.m_ChannelInUse[15]);
    EXPECT_TRUE(controller.IsController());

    CController other;
    other.m_ModelName = "Mine";
    // The call fails with 1 but the new id is stored all the same, so a caller cannot count on the
    // old id after a failure.
    EXPECT_EQ(1, other.SetId(-104, true));  // only the id changes
    EXPECT_EQ(-104, other.m_TypeId);
    EXPECT_STREQ("Mine", other.m_ModelName);
    EXPECT_EQ(0x000000u, other.GetBaseColour());

    // The same object is used again: a known id now replaces the name "Mine" and the black base
    // colour.
    EXPECT_EQ(0, other.Init(INSTRUMENT_CONTROLLER_3, true));
    EXPECT_STREQ("Controller 3", other.m_ModelName);
    EXPECT_EQ(0x301030u, other.GetBaseColour());
    // Init reports an id that is no controller with 20, where SetId above failed with 1.
    EXPECT_EQ(20, other.Init(5, true));
}

TEST_F(InstrumentTest, TheGmPairIsMadeAndFreed)
{
    CInstrument* gm = CInstrument::CreateGM();
    ASSERT_NE(nullptr, gm);
    EXPECT_STREQ("Part", gm->m_GroupLabels[4]);
    // Filling in the GM2 sounds first means that DestroyGM has to free an instrument with a full
    // sound list, not just an empty one.
    gm->InitGeneralMidi(INSTRUMENT_GM2);
    CInstrument::DestroyGM(gm);
}
