// Instrument parts and effect units.
#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CSubstitute.h"
#include "tests/app/instruments/InstrumentTestSupport.h"

// An effect unit answers for parameters 0 to 39. An index on either side of that range reads as
// -1, which is also the value the control rectangle gets for index 8 after construction.
TEST(EffectUnit, ResetValuesMirroredParametersAndAddresses)
{
    CEffectUnit unit;
    EXPECT_STREQ(" ", unit.m_Name);
    EXPECT_EQ(-1, unit.m_Type);
    EXPECT_EQ(12, unit.m_Count);
    EXPECT_EQ(64, unit.m_Small[1][3]);
    PANEL_RECT rect;
    unit.GetControlRect(&rect, 8);
    EXPECT_EQ(-1, rect.left);
    EXPECT_EQ(-1, unit.GetParameter(40));
    EXPECT_EQ(-1, unit.GetParameter(-1));

    // The two mirror slots name parameters 3 and 5. A write to a parameter named there is kept
    // apart from m_Values, so the 99 put into m_Values[3] further down does not change the 30 that
    // GetParameter returns.
    unit.m_MirroredIndexes[0] = 3;
    unit.m_MirroredIndexes[1] = 5;
    unit.SetParameter(3, 30);
    unit.SetParameter(5, 50);
    unit.m_Values[3] = 99;
    EXPECT_EQ(30, unit.GetParameter(3));  // the mirrored value, whatever the values hold
    EXPECT_EQ(50, unit.GetParameter(5));
    // 40 is one past the last parameter. Nothing is checked afterwards; the write just has to
    // return without harm to the unit used below.
    unit.SetParameter(40, 1);

    struct Case {
        int kind, type, n, address, messageKind;
    };
    // Each row gives message kind, type and parameter number, then the expected address and
    // message kind. In the rows with kind 0, parameters 3 and 39 lie on a line of four addresses
    // per parameter: 17 + 4 * (39 - 3) = 161. Parameter 40 is outside the unit and gives address
    // -1.
    const Case cases[] = {
        {EFFECT_KIND_REVERB, 2, 0, 1, 376},  {EFFECT_KIND_REVERB, 2, 1, 3, 375},  {EFFECT_KIND_REVERB, 4, 3, 15, 375},
        {EFFECT_KIND_REVERB, 5, 3, 15, 375}, {EFFECT_KIND_CHORUS, 0, 0, 1, 376},  {EFFECT_KIND_CHORUS, 0, 1, 3, 376},
        {EFFECT_KIND_CHORUS, 0, 2, 4, 375},  {0, 0, 2, 3, 376},                   {0, 0, 3, 17, 375},
        {0, 0, 39, 161, 375},                {0, 0, 40, -1, 0},
    };
    for (const Case& c : cases) {
        unit.m_Messages[1].Kind = c.kind;
        unit.m_Type = c.type;
        // Cleared for every row, so a value left by the previous row cannot pass for this row's
        // result.
        int messageKind = 0;
        EXPECT_EQ(c.address, unit.GetParameterAddress(c.n, &messageKind)) << c.kind << " " << c.n;
        EXPECT_EQ(c.messageKind, messageKind) << c.kind << " " << c.n;
    }
    int kind = 0, offset = 0;
    unit.m_Messages[1].Kind = EFFECT_KIND_REVERB;
    unit.m_Type = 4;
    unit.GetTypeInfo(nullptr, &kind, &offset);
    EXPECT_EQ(1, kind);
    EXPECT_EQ(4, offset);
    // A message kind that belongs to no known effect gives kind -1. The offset is not looked at in
    // that case.
    unit.m_Messages[1].Kind = 122;
    unit.GetTypeInfo(nullptr, &kind, &offset);
    EXPECT_EQ(-1, kind);
    // Reset has to drop both stores: parameter 3 held 30 as a mirrored value and 99 in m_Values,
    // and must now read 0.
    unit.Reset();
    EXPECT_EQ(0, unit.GetParameter(3));
}

// A part made on its own has no table, so its getters answer with defaults, -1 or null, and a
// setter leaves things as they are. Requests that make no sense also show a message box, which the
// fixture records.
TEST_F(InstrumentTest, APartStartsResetAndFallsBackOnTheTableDefaults)
{
    CInstrumentPart part;
    EXPECT_EQ(PART_KIND_UNSET, part.GetKind());
    EXPECT_EQ(-1, part.GetIndex());
    EXPECT_EQ(1, part.m_Redraw[0]);
    EXPECT_EQ(0, part.m_Redraw[7]);
    EXPECT_EQ(1, part.GetMfxModule(false));
    // The kind is set by hand because the receive switch is looked up by kind: the song kind reads
    // as enabled, the other kind as disabled.
    part.m_Kind = PART_KIND_SONG;
    EXPECT_EQ(-1, part.GetRxChannel());                    // no table
    EXPECT_TRUE(part.IsRxEnabled(PART_KIND_SONG));         // the table's default
    EXPECT_EQ(120, part.GetControllerValue(7, -1, nullptr, false));
    EXPECT_EQ(nullptr, part.GetSoundName(-1, nullptr));
    part.SetControllerValue(7, -1, 1, false);              // nothing without a table
    // Controller 200 is outside the known entries: the caller gets 0 and the user a box, unlike
    // controller 7, whose default of 120 comes back silently.
    EXPECT_EQ(0, part.GetControllerValue(200, -1, nullptr, false));
    EXPECT_EQ("Invalid controller processed!", m_Boxes.LastText());
    EXPECT_FALSE(part.IsRxEnabled(PART_KIND_OTHER));
    EXPECT_EQ(-1, part.GetRxChannelForKind(PART_KIND_UNSET));
    EXPECT_EQ("Cannot determine the MIDI channel of a part.", m_Boxes.LastText());

    part.AllocateFilters(3, 1, 4, 33, 1, 1, 5);
    EXPECT_EQ(5, part.m_FilterCounts[4]);
    EXPECT_EQ(1, part.m_FilterCounts[6]);
    EXPECT_FALSE(part.IsFavoriteFilterActive());
    // A freshly allocated filter entry lets its item through, so no filter counts as active.
    // Clearing a single entry is enough to make one active: entry 2 of list 4 for the favorites,
    // entry 0 of list 3 for the banks. The category filter stays inactive, which shows that the
    // lists are judged separately.
    part.m_Filters[4][2] = 0;
    EXPECT_TRUE(part.IsFavoriteFilterActive());
    part.m_Filters[3][0] = 0;
    EXPECT_TRUE(part.IsBankFilterActive());
    EXPECT_FALSE(part.IsCategoryFilterActive());
    // Clear takes the counts down together with the filters; a count left at 5 would promise
    // entries that no longer belong to the part.
    part.Clear();
    EXPECT_EQ(0, part.m_FilterCounts[4]);
}

// With an instrument behind it, the part reads and writes its own table. The patch is spread over
// three entries there: 0 holds the MSB, 32 the LSB and 128 the program, so three controller writes
// can be read back as one defined patch.
TEST_F(InstrumentTest, ControllerValuesAndPatchesLiveInThePartsTable)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    CInstrumentPart* part = ql.m_Parts[4];
    EXPECT_EQ(4, part->GetRxChannel());
    part->SetControllerValue(0, -1, 87, true);
    part->SetControllerValue(32, -1, 64, true);
    part->SetControllerValue(128, -1, 5, true);
    int program = 0, msb = 0, lsb = 0;
    part->GetDefinedPatch(-1, &program, &msb, &lsb);
    EXPECT_EQ(5, program);
    EXPECT_EQ(87, msb);
    EXPECT_EQ(64, lsb);
    EXPECT_EQ(1, ql.m_Modified.load());  // entry 128 marks the part changed

    // Starts at 1 so that the 0 expected below must have been written by the call.
    int flag = 1;
    EXPECT_EQ(87, part->GetControllerValue(0, -1, &flag, false));
    EXPECT_EQ(0, flag);  // a stored value does not define the entry
    // 128 does not fit a 7-bit MIDI value. The write is refused with one log line, and the entry
    // goes on reading as its default of 120.
    part->SetControllerValue(7, -1, 128, false);
    EXPECT_EQ(120, part->GetControllerValue(7, -1, nullptr, false));
    EXPECT_EQ(1u, m_Log.CountContaining("value 128 of \"Volume\" refused"));

    // The return value packs the patch with the program in the low byte, the MSB above it and the
    // LSB on top: 1 | 2 << 8 | 3 << 16 = 0x030201.
    EXPECT_EQ(0x030201, part->SetReceivedPatch(1, 2, 3, -1));
    part->GetReceivedPatch(-1, &program, &msb, &lsb);
    EXPECT_EQ(1, program);
    EXPECT_EQ(2, msb);
    EXPECT_EQ(3, lsb);

    part->SetRxEnabled(0, PART_KIND_SONG);
    EXPECT_FALSE(part->IsRxEnabled(PART_KIND_SONG));
    // 300 is no valid switch value. The part must stay disabled as the 0 before left it, not turn
    // on because the number is non-zero.
    part->SetRxEnabled(300, PART_KIND_SONG);
    EXPECT_FALSE(part->IsRxEnabled(PART_KIND_SONG));

    EXPECT_TRUE(part->SetReceivedSound(-1, true, false, 0, 127, 0, &ql, &m_App));
    {
        // The table is read under its lock, and the block ends the lock before the test goes on.
        CPartLutLock lock(part->GetPartLut());
        EXPECT_EQ(1, part->GetPartLut()->DrumFlag);
    }
    EXPECT_GE(m_App.m_PartPaneDirty, 1);
}

// PostValue has three message layouts, told apart by the low four bits of wParam: 5 for an
// ordinary entry, 4 for the program and 6 for a whole patch key. Bits 4 and up carry the 2, and
// bits 16 and up the last argument.
TEST_F(InstrumentTest, PostValuePacksEntryValueAndChannel)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    CInstrumentPart* part = ql.m_Parts[2];
    EXPECT_EQ(0, part->PostValue(7, 100, nullptr, 2, -1));
    EXPECT_EQ(0, part->PostValue(PART_PARAMETER_PROGRAM, 0x105, nullptr, 2, 3));
    EXPECT_EQ(0, part->PostValue(LUT_ENTRY_PATCH_KEY, 0x12345678, nullptr, 2, 0));
    ASSERT_TRUE(m_Threads.inLog->WaitFor(3, TM_IN_PART_MESSAGE));
    auto posts = m_Threads.inLog->Posts(TM_IN_PART_MESSAGE);
    // The last argument -1 is cut to twelve bits and becomes 0xFFF, so wParam is 0x0FFF0025. In
    // lParam the entry number sits above the value: 2 << 24 | 7 << 12 | 100 = 0x02007064.
    EXPECT_EQ(5u | 2u << 4 | 0xFFFu << 16, posts[0].wParam);
    EXPECT_EQ(2 << 24 | 7 << 12 | 100, posts[0].lParam);
    EXPECT_EQ(4u | 2u << 4 | 3u << 16, posts[1].wParam);
    // The program 0x105 loses its upper bit and goes out as 0x05, so lParam is 0x52.
    EXPECT_EQ(0x05 << 4 | 2, posts[1].lParam);
    EXPECT_EQ(6u | 2u << 4, posts[2].wParam);
    // The patch key is cut to 24 bits: 0x12345678 becomes 0x345678, and lParam 0x3456782.
    EXPECT_EQ(static_cast<LPARAM>(0x345678) << 4 | 2, posts[2].lParam);

    // A part outside an instrument returns 1; a part whose instrument has no threads returns 2.
    CInstrumentPart orphan;
    EXPECT_EQ(1, orphan.PostValue(7, 1, nullptr, 0, 0));
    CInstrument noThreads;
    noThreads.AllocateParts(1, &m_App);
    EXPECT_EQ(2, noThreads.m_Parts[0]->PostValue(7, 1, nullptr, 0, 0));
}

TEST_F(InstrumentTest, APostedValueReachesTheMatchingSubstitute)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    CInstrumentPart* part = ql.m_Parts[2];
    part->CreateSubParts(2, false);
    CSubstituteList song;
    // Entry 0 stays as constructed and must not match. Entries 1 and 2 are equal, so the test can
    // see that the first match takes the value and the search ends there: entry 2 keeps 0xFF, and
    // the part remembers index 1.
    song.m_Substitutes.resize(3);
    song.m_Substitutes[1].m_InstrumentId = 1;
    song.m_Substitutes[1].m_PartIndex = 2;
    song.m_Substitutes[1].m_SubPart = 1;
    song.m_Substitutes[2] = song.m_Substitutes[1];
    EXPECT_EQ(0, part->PostValue(7, 90, &song, 2, 1));
    EXPECT_EQ(90, song.m_Substitutes[1].GetParameterValue(7));
    EXPECT_EQ(0xFF, song.m_Substitutes[2].GetParameterValue(7));
    EXPECT_EQ(1, part->m_SubstitutionCache);
    // The remembered index still points at the substitute of sub-part 1. It must be checked
    // against the sub-part asked for, or 91 would land in the wrong entry.
    EXPECT_EQ(0, part->PostValue(7, 91, &song, 2, 2));  // no such sub-part: no substitute
    EXPECT_EQ(90, song.m_Substitutes[1].GetParameterValue(7));
}

// Sub-parts are made and removed by commands to the input thread. The test reads the counts right
// after each call, so it relies on the calls returning after the table has changed.
TEST_F(InstrumentTest, SubTablesAreMadeAndRemovedByTheInputThread)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    CInstrumentPart* part = ql.m_Parts[6];
    EXPECT_EQ(0, ql.InitPartSubParts(part, 3));
    EXPECT_EQ(3, ql.GetSubPartCount(6));
    EXPECT_TRUE(part->IsEnabled());
    {
        CPartLutLock lock(part->GetPartLut());
        // The last of the three sub-parts is made active so that deleting sub-part 0 has to move
        // the active number along: the count goes from 3 to 2 and the active one from 2 to 1.
        part->GetPartLut()->ActiveSubPart = 2;
    }
    EXPECT_EQ(2, ql.GetActiveSubPart(6));
    part->DeleteSubPart(0);
    EXPECT_EQ(2, ql.GetSubPartCount(6));
    EXPECT_EQ(1, ql.GetActiveSubPart(6));
    EXPECT_EQ(2, ql.HasSubParts(part, 0));
    EXPECT_EQ(1, ql.HasSubParts(part, -1));
    part->DeleteSubPart(-1);  // nothing
    ql.ResetPartSubParts(part);
    EXPECT_EQ(0, ql.GetSubPartCount(6));
    EXPECT_EQ(1, ql.InitPartSubParts(part, 0));
    auto commands = m_Threads.inLog->Posts(TM_IN_LUT_SET);
    ASSERT_EQ(5u, commands.size());
    // lParam holds the part number above the command. Making sub-parts frees the old ones first,
    // so a part never adds new sub-parts to earlier ones.
    EXPECT_EQ(6 << 16 | LUT_COMMAND_FREE_SUB_PARTS, commands[0].lParam);
    EXPECT_EQ(6 << 16 | LUT_COMMAND_CREATE_SUB_PARTS, commands[1].lParam);
    // Three sub-parts on channel 6 give 0x306.
    EXPECT_EQ(3u << 8 | 6u, commands[1].wParam);  // the value and the part's channel
    EXPECT_EQ(6 << 16 | LUT_COMMAND_REMOVE_SUB_PART, commands[2].lParam);
    // -1 means there is no such part, as opposed to 0 for a part without sub-parts.
    EXPECT_EQ(-1, ql.GetSubPartCount(40));
}

// The lookup yields the part's table, its default sub-part and the chosen sub-part. When no
// sub-part applies, the chosen pointer equals the default one, so a caller that got 0 can use it
// without a null check.
TEST_F(InstrumentTest, ThePartTablesOfAPartAreFoundByPartAndSubPart)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    CInstrumentPart* part = ql.m_Parts[1];
    part->CreateSubParts(2, false);
    PART_LUT* lut = nullptr;
    SUBPART_LUT* defaults = nullptr;
    SUBPART_LUT* chosen = nullptr;
    EXPECT_EQ(0, ql.GetPartLuts(&lut, &defaults, &chosen, 1, 1));
    EXPECT_EQ(&lut->SubParts[1], chosen);
    EXPECT_EQ(&lut->DefaultSubPart, defaults);
    EXPECT_EQ(0, ql.GetPartLuts(&lut, &defaults, &chosen, 1, -1));
    EXPECT_EQ(defaults, chosen);  // no active sub-part
    // Two sub-parts were made, so number 2 is one too far and gives 3. A part number outside 0 to
    // 23 gives 2 instead.
    EXPECT_EQ(3, ql.GetPartLuts(&lut, &defaults, &chosen, 1, 2));
    EXPECT_EQ(2, ql.GetPartLuts(&lut, &defaults, &chosen, 24, 0));
    EXPECT_EQ(2, ql.GetPartLuts(&lut, &defaults, &chosen, -1, 0));
    // In a disabled part the sub-part number no longer counts: sub-part 1 still exists, but the
    // defaults are chosen.
    part->SetEnabled(false);
    EXPECT_EQ(0, ql.GetPartLuts(&lut, &defaults, &chosen, 1, 1));
    EXPECT_EQ(defaults, chosen);
    EXPECT_EQ(0, ql.GetPartLut(&lut, 23));
    // GetPartLut has return codes of its own: a bad part number is 1 here, not 2, and 3 means the
    // instrument has no threads.
    EXPECT_EQ(1, ql.GetPartLut(&lut, 24));
    CInstrument noThreads;
    EXPECT_EQ(3, noThreads.GetPartLut(&lut, 0));
}

TEST_F(InstrumentTest, ChangingAReceiveChannelAsksAndRebuildsTheChannelLists)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_SONGS_THRU);
    // Each channel's list of part numbers ends with 0xFF. At the start part 3 is alone on channel
    // 3.
    ql.BuildChannelPartMap(255);
    EXPECT_EQ(3, ql.m_ChannelParts[3][0]);
    EXPECT_EQ(0xFF, ql.m_ChannelParts[3][1]);
    CInstrumentPart* part = ql.m_Parts[2];

    part->SetRxChannel(2, 4, false, false, &m_App);  // the stored channel: nothing, not asked
    EXPECT_TRUE(m_App.Boxes().empty());

    // Answering no must leave the channel alone. The box counts from one, so part 2 on channel 3
    // is shown as "Part 3" and "channel 4".
    m_App.m_BoxAnswers.push_back(IDNO);
    part->SetRxChannel(3, 4, false, false, &m_App);
    ASSERT_EQ(1u, m_App.Boxes().size());
    EXPECT_EQ("Do you want to set the MIDI Rx channel\nof the part Part 3 in the Zorvan QL-4m\nto channel 4?",
              m_App.Boxes()[0].text);
    EXPECT_EQ(2, part->GetRxChannel());

    m_App.m_BoxAnswers.push_back(IDYES);
    part->SetRxChannel(3, 4, false, false, &m_App);
    EXPECT_EQ(3, part->GetRxChannel());
    // The lists are rebuilt after the change: channel 3 now holds parts 2 and 3 in ascending
    // order, and channel 2, which lost its part, starts with the end mark.
    EXPECT_EQ(2, ql.m_ChannelParts[3][0]);
    EXPECT_EQ(3, ql.m_ChannelParts[3][1]);
    EXPECT_EQ(0xFF, ql.m_ChannelParts[2][0]);
    EXPECT_TRUE(part->IsEnabled());
    EXPECT_EQ(1, ql.m_ChannelInUse[3]);
    ASSERT_FALSE(m_App.m_PartPaneUpdates.empty());
    EXPECT_EQ(std::make_pair(1, 2), m_App.m_PartPaneUpdates.back());

    m_App.m_StartingUp = true;  // no question while starting up
    part->SetRxChannel(5, 4, false, false, &m_App);
    EXPECT_EQ(5, part->GetRxChannel());
    EXPECT_EQ(2u, m_App.Boxes().size());

    // With 9 instead of 4 as second argument the call is rejected with an error box, even while
    // starting up. The check for channel 5 below covers this call too, as well as channel 16,
    // which is past the last channel, 15.
    part->SetRxChannel(6, 9, false, false, &m_App);
    EXPECT_EQ("Internal Error 23", m_App.Boxes().back().text);
    part->SetRxChannel(16, 4, false, false, &m_App);
    EXPECT_EQ(5, part->GetRxChannel());

    ql.SetPartRxChannel(nullptr, 2, 5, 5, &m_App);  // unchanged: nothing
    // This route names the old and the new channel and changes the part without a question. For a
    // part number that does not exist it reports through the general message box, not the
    // application's.
    ql.SetPartRxChannel(nullptr, 2, 5, 7, &m_App);
    EXPECT_EQ(7, part->GetRxChannel());
    ql.SetPartRxChannel(nullptr, 30, 5, 7, &m_App);
    EXPECT_EQ("Fatal Error.\nCannot change the MIDI channel!", m_Boxes.LastText());
}

TEST_F(InstrumentTest, PartSettingsAreNotSentForOtherParts)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    ql.m_Parts[2]->m_Kind = PART_KIND_OTHER;
    EXPECT_FALSE(ql.m_Parts[2]->SendSettings(&m_App, nullptr, nullptr, -1, 0, -1, 0));
    // The part itself could be sent here; the call fails because a report is asked for and no file
    // is passed.
    EXPECT_FALSE(ql.m_Parts[3]->SendSettings(&m_App, nullptr, nullptr, -1, 1, 7, 0));  // report without file
    CInstrumentPart orphan;
    EXPECT_FALSE(orphan.SendSettings(&m_App, nullptr, &ql, -1, 0, -1, 0));
}

// A substitute is sent as two messages: its original patch, then the sound chosen for it. When a
// pointer to the old channel is passed, a channel change command goes to the part's table as well.
TEST_F(InstrumentTest, SubstitutionsOfASongGoToTheInputThread)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    CInstrumentPart* part = ql.m_Parts[4];
    CSubstituteList song;
    CSubstitute substitute;
    substitute.m_InstrumentId = 1;
    substitute.m_PartIndex = 4;
    substitute.m_SubPart = 1;
    PatchSetValues(&substitute.m_OriginalPatch, 10, 0, 0);
    substitute.m_SelectedSound = 0x000512;
    song.m_Substitutes.push_back(substitute);
    EXPECT_EQ(0, part->SendSubstitutions(&song, nullptr, false, -1));
    int old = 9;
    EXPECT_EQ(0, part->SendSubstitutions(&song, &old, false, -1));
    EXPECT_EQ(0, ql.m_Parts[17]->SendSubstitutions(&song, nullptr, false, -1));  // a tone part: nothing
    m_App.Install();
    EXPECT_EQ(0, ql.SendPartSubstitutions(&song, &song.m_Substitutes[0], false, true));
    ASSERT_TRUE(m_Threads.inLog->WaitFor(4, TM_IN_LUT_SET_CC));
    auto sounds = m_Threads.inLog->Posts(TM_IN_LUT_SET_CC);
    // wParam is the patch key above the channel: 10 << 8 | 4 = 0xA04. lParam has the sub-part in
    // bits 4 and up, and its lowest bit separates the original patch (0) from the selected sound
    // (1).
    EXPECT_EQ(static_cast<WPARAM>(10) << 8 | 4, sounds[0].wParam);
    EXPECT_EQ(1 << 4, sounds[0].lParam);
    EXPECT_EQ(static_cast<WPARAM>(0x000512) << 8 | 4, sounds[1].wParam);
    EXPECT_EQ(1 << 4 | 1, sounds[1].lParam);
    auto tables = m_Threads.inLog->Posts(TM_IN_LUT_SET);
    ASSERT_EQ(1u, tables.size());
    // The one table command comes from the call that passed the old channel: 9 above the part's
    // present channel 4.
    EXPECT_EQ(9u << 8 | 4u, tables[0].wParam);
    EXPECT_EQ(LUT_COMMAND_CHANNEL_CHANGE, tables[0].lParam);
    CSubstitute far;
    far.m_PartIndex = 30;
    // A part number past the end gives 3, a negative one 2.
    EXPECT_EQ(3, ql.SendPartSubstitutions(&song, &far, false, false));
    far.m_PartIndex = -1;
    EXPECT_EQ(2, ql.SendPartSubstitutions(&song, &far, false, false));
}

// A song's substitute on another instrument's part of the same number is not the part's: only the
// part's own sub-part keys are posted to it.
TEST_F(InstrumentTest, SubstitutionsOfAnotherInstrumentsPartOfTheSameNumberAreNotPosted)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    CSubstituteList song;
    CSubstitute module;
    module.m_InstrumentId = INSTRUMENT_SOUND_MODULE;
    module.m_PartIndex = 4;
    module.m_SubPart = 0;
    PatchSetValues(&module.m_OriginalPatch, 20, 0, 0);
    module.m_SelectedSound = 0x405733;
    // The foreign substitute goes in first. If it were posted, its key 20 with sub-part 0 would
    // show up ahead of the part's own key 10 with sub-part 1.
    song.m_Substitutes.push_back(module);
    CSubstitute own = module;
    own.m_InstrumentId = static_cast<std::int16_t>(ql.m_TypeId);
    own.m_SubPart = 1;
    PatchSetValues(&own.m_OriginalPatch, 10, 0, 0);
    own.m_SelectedSound = 0x000512;
    song.m_Substitutes.push_back(own);
    EXPECT_EQ(0, ql.m_Parts[4]->SendSubstitutions(&song, nullptr, false, -1));
    ASSERT_TRUE(m_Threads.inLog->WaitFor(2, TM_IN_LUT_SET_CC));
    const auto sounds = m_Threads.inLog->Posts(TM_IN_LUT_SET_CC);
    EXPECT_EQ(static_cast<WPARAM>(10) << 8 | 4, sounds[0].wParam);
    EXPECT_EQ(1 << 4, sounds[0].lParam);
    EXPECT_EQ(static_cast<WPARAM>(0x000512) << 8 | 4, sounds[1].wParam);
    EXPECT_EQ(1 << 4 | 1, sounds[1].lParam);
}

TEST_F(InstrumentTest, TheSoundOfAPartComesFromItsDefinedOrReceivedKey)
{
    CInstrument gm2;
    gm2.InitGeneralMidi(INSTRUMENT_GM2);
    gm2.AllocateParts(2, &m_App);
    // This instrument has no threads to supply a table, so the test lends the part a local one.
    PART_LUT lut;
    PartLutInit(&lut, true, true, true);
    CInstrumentPart* part = gm2.m_Parts[0];
    part->SetPartLut(&lut);
    int key = 0;
    EXPECT_EQ(nullptr, part->GetSoundName(-1, &key));
    EXPECT_EQ(-1, key);
    part->SetReceivedPatch(40, 121, 1, -1);
    ASSERT_NE(nullptr, part->GetSoundName(-1, &key));
    EXPECT_STREQ("Violin (slow attack)", part->GetSoundName(-1, &key)->Name);
    // Program 40, MSB 121 and LSB 1 make the key 0x017928.
    EXPECT_EQ(40 | 121 << 8 | 1 << 16, key);
    // The received patch is still in the table; a defined patch takes precedence over it.
    part->SetDefinedPatch(0, 120, 0, -1);
    EXPECT_STREQ("Standard Set", part->GetSoundName(-1, &key)->Name);
    // The table is declared after the instrument and so is destroyed before it. Without this line
    // the part would be left pointing at a dead table.
    part->SetPartLut(nullptr);

    SOUND_TYPE* sounds[4];
    for (int i = 0; i < 4; ++i)
        sounds[i] = gm2.GetSound(i);
    sounds[0]->Shown = sounds[2]->Shown = sounds[3]->Shown = 1;
    sounds[1]->Shown = 0;
    // Sound 1 is hidden and does not count as a step. Start 9 lies past the four entries, so
    // counting back from the end passes 3 and stops at 2. From 3, a request for more steps than
    // there are shown sounds ends at the first one, 0.
    EXPECT_EQ(2, part->StepBackInSoundList(sounds, 4, 9, 2));
    EXPECT_EQ(0, part->StepBackInSoundList(sounds, 4, 3, 3));
    EXPECT_EQ(0, part->StepBackInSoundList(sounds, 4, 3, 7));
}
