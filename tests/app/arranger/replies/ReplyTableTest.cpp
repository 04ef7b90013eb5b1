// The evaluation of the arranger's replies: fixtures as bytes, each with the model change it makes
// or the log entry it leaves.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/shared/CWorkspaceSettings.h"
#include "platform/thread/ThreadMessages.h"
#include "tests/app/arranger/replies/ReplyTestSupport.h"

namespace {

// The tone-part switches (type 2): m[8] UP 1, m[9] UP 2, m[11] LWR, m[13] MBS, m[15] harmony.
Bytes PartSwitches(int last, BYTE marker, BYTE up1, BYTE lwr, BYTE harmony)
{
    // Fields(last) holds m[8] to m[last], so last also sets the message length: with m[0] being
    // the 0x41 after F0, and checksum and F7 added, last 21 gives 24 bytes and last 22 gives 25.
    std::vector<BYTE> f = Fields(last);
    SetField(f, 8, up1);
    SetField(f, 11, lwr);
    SetField(f, 15, harmony);
    // SetField goes through at(), which throws past the end, so the marker is set only when the
    // message is long enough to hold m[22].
    if (last >= 22)
        SetField(f, 22, marker);
    return ArrangerReply(2, f);
}

// The arranger status (type 3) up to m[last]; tempo 150, variation 3, intro.
Bytes Status(int last, BYTE marker)
{
    // Last must be at least 20 here, because the fields up to m[20] are set without a length
    // check.
    std::vector<BYTE> f = Fields(last);
    SetField(f, 8, 0);   // fill-in auto off
    SetField(f, 11, 1);  // variation 3 (i = 2)
    SetField(f, 13, 1);  // intro
    SetField(f, 16, 0);  // bass inversion off
    SetField(f, 17, 4);  // arranger type
    SetField(f, 20, 2);  // sync start/stop
    // The tempo is split into 7-bit halves around the marker: 150 >> 7 is 1 in m[21] and 150 &
    // 0x7F is 22 in m[23], and 1 * 128 + 22 gives 150 again.
    if (last >= 21)
        SetField(f, 21, 150 >> 7);
    if (last >= 22)
        SetField(f, 22, marker);
    if (last >= 23)
        SetField(f, 23, 150 & 0x7F);
    // Only a status reaching m[24] carries the style indicator; the fixture that ends at m[23] is
    // expected to count as not processed.
    if (last >= 24)
        SetField(f, 24, 3);
    return ArrangerReply(3, f);
}

// Builds a type 21 reply. The number travels as two 7-bit halves, so 998 becomes 7 in m[11] and
// 102 in m[12], and 5000 becomes 39 and 8. Last must be at least 12.
Bytes NameReply(int number, const std::string& name, int last = 22)
{
    std::vector<BYTE> f = Fields(last);
    SetField(f, 11, static_cast<BYTE>(number >> 7 & 0x7F));
    SetField(f, 12, static_cast<BYTE>(number & 0x7F));
    if (last >= 22)
        SetField(f, 22, 0x51);
    // The packed name is appended behind the marker, so its first byte is m[23]; a shorter reply
    // gets neither marker nor name.
    if (last >= 22) {
        std::vector<BYTE> packed = CQLArrangerPeer::PackName(name);
        f.insert(f.end(), packed.begin(), packed.end());
    }
    return ArrangerReply(21, f);
}

// Puts the four characters of the version at m[28] to m[31]. A smaller last cuts the text: with
// 30, "1.05" arrives as "1.0". Last must be at least 22 for the marker, and text needs four
// characters.
Bytes Version(const char* text, int last = 32)
{
    std::vector<BYTE> f = Fields(last);
    SetField(f, 22, 0x51);
    for (int i = 0; i < 4 && 28 + i <= last; ++i)
        SetField(f, 28 + i, static_cast<BYTE>(text[i]));
    return ArrangerReply(8, f);
}

// One row of the table. The bytes come from a function, so each message is built inside the loop,
// under the trace that names its row.
struct Fixture {
    const char* name;
    std::function<Bytes()> bytes;
    // False means that the counter must stay as it is, although the reply changes nothing in the
    // model either.
    bool notProcessed;  // logged as defined but not processed
};

class ReplyTable : public ReplyModelTest {};

// Reply calls the evaluation directly on the test's own thread, so the model can be checked as
// soon as it returns. Each row is compared with the values taken before the loop, so a change made
// by one row also shows in the rows after it.
TEST_F(ReplyTable, RepliesThatChangeNothingAreLoggedAsNotProcessed)
{
    Make();
    const Fixture fixtures[] = {
        {"part switches of 24 bytes", [] { return PartSwitches(21, 0x50, 1, 1, 1); }, true},
        {"part switches with marker 0x52", [] { return PartSwitches(22, 0x52, 1, 1, 1); }, true},
        {"status with marker 0x51", [] { return Status(24, 0x51); }, false},
        {"status too short for its indicator", [] { return Status(23, 0x50); }, true},
        {"version without its last digit", [] { return Version("1.05", 30); }, true},
        {"tone sounds too short", [] { return ArrangerReply(4, [] { auto f = Fields(22); SetField(f, 22, 0x50); return f; }()); }, true},
        {"tone sounds with marker 0x51", [] { return ArrangerReply(4, [] { auto f = Fields(24); SetField(f, 22, 0x51); return f; }()); }, false},
        {"selection too short", [] { return ArrangerReply(5, Fields(20)); }, true},
        {"part status of an unknown slot mode", [] { return OwnReply({0x18, 0x00, 0x2C, 0x09, 0x40}); }, true},
        {"effect switch of an unknown unit", [] { return OwnReply({0x01, 0x00, 0x00, 0x35, 0x01}); }, true},
        {"part parameter of an offset without entry", [] { return GsReply({0x50, 0x14, 0x40, 0x12}); }, true},
    };
    const int tempo = m_QL.m_Control.m_Tempo;
    const int variation = m_QL.m_Control.m_Variation;
    const bool up1 = m_QL.m_Parts[16]->IsRxEnabled(2);
    const int version = Thread()->GetOsVersion();
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        // The counter runs on through the rows, so it is read anew for each one and only the
        // difference is checked.
        const DWORD before = Thread()->m_NotProcessed.load();
        EXPECT_FALSE(Reply(fixture.bytes()));  // classified
        EXPECT_EQ(before + (fixture.notProcessed ? 1 : 0), Thread()->m_NotProcessed.load());
        EXPECT_EQ(tempo, m_QL.m_Control.m_Tempo);
        EXPECT_EQ(variation, m_QL.m_Control.m_Variation);
        EXPECT_EQ(up1, m_QL.m_Parts[16]->IsRxEnabled(2));
        EXPECT_EQ(version, Thread()->GetOsVersion());
        EXPECT_TRUE(m_App.Boxes().empty());
    }
    EXPECT_EQ(0, m_App.m_NamesReceived.load());
}

// The thread keeps its own counters; those of the application are separate and are checked here
// with logging switched on. A known type with an unexpected marker counts as not processed, a type
// without a code as undefined.
TEST_F(ReplyTable, LoggedRepliesGoToTheApplicationsCountersWhileLogging)
{
    Make();
    m_App.m_Logging.store(true);
    Reply(PartSwitches(22, 0x52, 1, 1, 1));
    // A recognised arranger header without a code: undefined.
    Reply(ArrangerReply(1, Fields(22)));
    EXPECT_EQ(1, m_App.m_LoggedNotProcessed.load());
    EXPECT_EQ(1, m_App.m_LoggedUndefined.load());
    EXPECT_EQ(1u, Thread()->m_Undefined.load());
    // Not the arranger's: not classified.
    const Bytes other{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    // True is the answer for a message the evaluation does not claim; the arranger's replies in
    // these tests give false, even when they change nothing.
    EXPECT_TRUE(Reply(other));
}

// The switches land on parts 16, 17 and 18 from m[8], m[9] and m[11], and the harmony status comes
// from m[15].
TEST_F(ReplyTable, PartSwitchesOf25BytesSetTheTonePartsAndTheHarmony)
{
    Make();
    // UP 2 is switched on beforehand, so that the zero in m[9] has something to switch off.
    m_QL.m_Parts[17]->SetRxEnabled(1, 2);
    EXPECT_FALSE(Reply(PartSwitches(22, 0x50, 1, 0, 1)));
    EXPECT_TRUE(m_QL.m_Parts[16]->IsRxEnabled(2));
    EXPECT_FALSE(m_QL.m_Parts[17]->IsRxEnabled(2));  // m[9] 0
    EXPECT_FALSE(m_QL.m_Parts[18]->IsRxEnabled(2));
    EXPECT_EQ(1, m_QL.m_HarmonyStatus);
    EXPECT_TRUE(m_QL.GetRefreshFlag(QL_REFRESH_TONE_PARTS));
    EXPECT_TRUE(m_QL.GetRefreshFlag(QL_REFRESH_SETUP));
    EXPECT_EQ(0u, Thread()->m_NotProcessed.load());
}

// Checks each field of the status against the control it sets. Several are translated: 1 in m[11]
// becomes variation index 2, and the 2 in m[20] sets start/stop while leaving plain sync start at
// 0.
TEST_F(ReplyTable, StatusWith0x50SetsTheStyleControlAndRedrawsItsPages)
{
    Make();
    EXPECT_FALSE(Reply(Status(24, 0x50)));
    const CArrangerControl& c = m_QL.m_Control;
    EXPECT_EQ(150, c.m_Tempo);
    EXPECT_EQ(2, c.m_Variation);
    EXPECT_EQ(1, c.m_IntroArmed);
    EXPECT_EQ(0, c.m_FillInAuto);
    EXPECT_EQ(0, c.m_BassInversion);
    EXPECT_EQ(4, c.m_ArrangerMode);
    EXPECT_EQ(0, c.m_SyncStart);
    EXPECT_EQ(1, c.m_SyncStartStop);
    EXPECT_EQ(3, m_QL.m_StyleIndicator.load());
    const auto refreshes = m_App.Take(m_App.m_ViewRefreshes);
    // The whole list is compared, so a missing, additional or reordered refresh fails the test.
    EXPECT_EQ((std::vector<std::vector<int>>{{4, 0, 1}, {4, 1, 1}, {4, 4, 1}}), refreshes);
}

// Walks the names through three states: counting off, where the name is dropped; counting on,
// where rows are added as needed; and a number outside the table, which is neither stored nor
// counted.
TEST_F(ReplyTable, PerformanceNamesCountOnlyWhileCountingAndNeverBeyondTheRows)
{
    Make();
    CPerformanceLists& lists = m_QL.m_PerformanceLists;
    lists.SetModeValue(PERFORMANCE_MODE_NAMES);
    Reply(NameReply(13, "Jazz Trio"));
    EXPECT_EQ(0, lists.Names().GetCount());

    // The event is reset before the message is posted. Otherwise a signal left from earlier could
    // end the wait before the thread has switched counting on.
    m_QL.GetEvent(EVENT_PROCESS_ACK)->ResetEvent();
    ASSERT_TRUE(PostThreadMessage(Thread()->m_nThreadID, TM_PROC_CONTROL, 5, 1));
    // Unlike Reply, the control message passes through the thread's queue, so the test must wait
    // for its acknowledgement before it reads the state.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_QL.GetEvent(EVENT_PROCESS_ACK), 10000));
    ASSERT_TRUE(Thread()->IsCounting());

    Reply(NameReply(13, "Jazz Trio"));
    // Rows count from 0, so storing name 13 needs at least 14 of them.
    EXPECT_GE(lists.Names().GetCount(), 14);
    EXPECT_STREQ("Jazz Trio", lists.Names().GetName(13));
    EXPECT_TRUE(lists.IsModified());
    // Name 5000 lies beyond the 999 rows: nothing changes, and the filter stays within its rows.
    Reply(NameReply(5000, "Beyond"));
    EXPECT_EQ(14, lists.Names().GetCount());
    EXPECT_EQ(1, Thread()->GetPerformancesReceived());
    EXPECT_EQ(1, m_App.m_NamesReceived.load());
    // Nothing is compared here: the filter is run over the 14 rows, and again below over all 999,
    // to show that it copes with both sizes.
    lists.ApplyLetterFilter();
    // 998 is the last row.
    Reply(NameReply(998, "Last"));
    // One name at row 998 takes the list from 14 rows to its full 999, although the rows between
    // were not received.
    EXPECT_EQ(999, lists.Names().GetCount());
    EXPECT_STREQ("Last", lists.Names().GetName(998));
    lists.ApplyLetterFilter();

    // The same handshake again, now with 0 to switch counting off.
    m_QL.GetEvent(EVENT_PROCESS_ACK)->ResetEvent();
    ASSERT_TRUE(PostThreadMessage(Thread()->m_nThreadID, TM_PROC_CONTROL, 5, 0));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_QL.GetEvent(EVENT_PROCESS_ACK), 10000));
    EXPECT_FALSE(Thread()->IsCounting());
}

TEST_F(ReplyTable, EveryTenthNameGoesToTheTransferLog)
{
    Make();
    // Counting is switched on directly in the thread object; no message is posted, so there is
    // nothing to wait for.
    Thread()->m_CountPerformances.store(true);
    for (int k = 0; k < 20; ++k)
        Reply(NameReply(k, "P" + std::to_string(k)));
    std::vector<std::string> events = m_App.TransferEvents();
    // The names run from 0 to 19, so the tenth is number 9 and the twentieth number 19; the other
    // eighteen leave no entry in the log.
    EXPECT_EQ((std::vector<std::string>{" 10 Performances received", " 20 Performances received"}), events);
}

// The list name uses type 19 and the same packing as a performance name, starting behind the
// marker at m[22], but it carries no number.
TEST_F(ReplyTable, ListNameIsStored)
{
    Make();
    std::vector<BYTE> f = Fields(22);
    SetField(f, 22, 0x51);
    std::vector<BYTE> packed = CQLArrangerPeer::PackName("Live Set");
    f.insert(f.end(), packed.begin(), packed.end());
    Reply(ArrangerReply(19, f));
    EXPECT_STREQ("Live Set", m_QL.m_PerformanceLists.Names().GetListName());

    // A list-name reply longer than a ring slot is read up to a slot's worth, never past the buffer.
    Bytes wire = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x13, 0x00, 0x01, 0x00, 0x00,
                  0x0D, 0x02, 0x4E, 0x2F, 0x00, 0x00, 0x00, 0x20, 0x00, 0x01};
    // Fills the message with 0x12 up to 288 bytes. Reply drops the leading F0, so the evaluation
    // is given 287 bytes, with neither checksum nor F7 at the end.
    wire.resize(1 + 287, 0x12);
    Reply(wire);
    // This is an upper bound of two characters for each byte of a slot; the exact length of the
    // name is left open.
    EXPECT_LE(m_QL.m_PerformanceLists.Names().GetListName().GetLength(), 2 * MESSAGE_RING_SLOT_SIZE);
}

// The version is the text times one hundred, so "1.05" stands for 105, the form in which the
// thread keeps it.
struct VersionCase {
    int type;
    const char* text;
    int version;
    bool box;
};

// Combines the model fixture with the parameter, so each case gets a fresh model of its own
// instrument type.
class VersionReplies : public ReplyModelTest, public ::testing::WithParamInterface<VersionCase> {};

// The version is stored for both models. The box depends on the model and on any difference from
// 107, so the newer 1.10 brings it up just as 1.05 does.
TEST_P(VersionReplies, OnlyTheQL4mOutside107ShowsTheMessage)
{
    const VersionCase& c = GetParam();
    Make(c.type);
    EXPECT_FALSE(Reply(Version(c.text)));
    EXPECT_EQ(c.version, Thread()->GetOsVersion());
    // This must stop the test on failure, because at(0) below would throw on an empty list.
    ASSERT_EQ(c.box ? 1u : 0u, m_App.Boxes().size());
    if (c.box) {
        CString expected;
        // Dividing by 100.0 keeps the fraction and passes the double that %.2f needs: 105 becomes
        // 1.05.
        expected.Format("Version of  the operating system in the QL-4m is %.2f\nVEXA was designed for OS version "
                        "1.07.\nPlease upgrade the operating system of your QL-4m",
                        c.version / 100.0);
        EXPECT_EQ(std::string(expected.GetString()), m_App.Boxes().at(0).text);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, VersionReplies,
                         ::testing::Values(VersionCase{INSTRUMENT_QL_4M, "1.07", 107, false},
                                           VersionCase{INSTRUMENT_QL_4M, "1.05", 105, true},
                                           VersionCase{INSTRUMENT_QL_4M, "1.10", 110, true},
                                           VersionCase{INSTRUMENT_QL_6, "1.05", 105, false},
                                           VersionCase{INSTRUMENT_QL_6, "1.10", 110, false}));

// The third address byte is 0x20 plus the slot, so 0x2C is slot 12. In these messages the slot
// mode arrives 0x20 above the value it governs: 0x29 for 0x09, 0x2A for 0x0A. The mode must come
// first, since a value for a slot of unknown mode is not processed.
TEST_F(ReplyTable, PartStatusOfSlot12AddressesUp3WhileTheArrangerModeIsActive)
{
    // The mode is stored before Make, so that it is already in place when the model is set up and
    // its thread starts.
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);
    Make();
    // Its slot mode first: 1, the tone part.
    EXPECT_FALSE(Reply(OwnReply({0x18, 0x00, 0x2C, 0x29, 0x01})));
    EXPECT_EQ(1, m_QL.m_ChannelSlotModes[12].load());
    EXPECT_FALSE(Reply(OwnReply({0x18, 0x00, 0x2C, 0x09, 0x55})));
    {
        // The lock lives only in this block, so it is released before the next table is locked and
        // before further replies are evaluated.
        CPartLutLock lock(Lut(20));
        EXPECT_EQ(0x55, Lut(20)->DefaultSubPart.ReceivedValues[7]);
        EXPECT_EQ(0x55, Lut(20)->DefaultSubPart.DefinedValues[7]);
    }
    {
        CPartLutLock lock(Lut(12));
        // Shows that the value was redirected to part 20 and not written to the channel part as
        // well.
        EXPECT_NE(0x55, Lut(12)->DefaultSubPart.ReceivedValues[7]);
    }
    // Mode 3: the channel part itself.
    Reply(OwnReply({0x18, 0x00, 0x2C, 0x2A, 0x03}));
    Reply(OwnReply({0x18, 0x00, 0x2C, 0x0A, 0x21}));
    // No further reply follows, so this lock may stay until the end of the test.
    CPartLutLock lock(Lut(12));
    EXPECT_EQ(0x21, Lut(12)->DefaultSubPart.ReceivedValues[10]);
}

// Address 0x4A of the block leads to entry 160, and 161 is the last. A reply running past the end
// is still accepted: its first two bytes are stored and the part is marked for redrawing.
TEST_F(ReplyTable, PartStatusEqBytesGoIntoTheEqEntriesAndStopAtTheLast)
{
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);
    Make();
    // Channel part 0 (ACC 1) from entry 160: two bytes fit, the third is left.
    EXPECT_FALSE(Reply(OwnReply({0x18, 0x00, 0x20, 0x4A, 0x11, 0x12, 0x13})));
    CPartLutLock lock(Lut(0));
    EXPECT_EQ(0x11, Lut(0)->DefaultSubPart.ReceivedValues[160]);
    EXPECT_EQ(0x12, Lut(0)->DefaultSubPart.ReceivedValues[161]);
    EXPECT_EQ(1, m_QL.m_Parts[0]->m_Redraw[7]);
}

TEST_F(ReplyTable, MfxRepliesTakeTypeSendsAndSignedNibbleParameters)
{
    Make();
    // MFX 1 block, offset 0: type 5, sends 10, 20, 30, then the nibble groups from m[27]: -5, 300.
    Bytes reply = OwnReply({0x18, 0x00, 0x02, 0x00, 0x05, 10, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0x07, 0x0F, 0x0F, 0x0B, 0x08, 0x01, 0x02, 0x0C});
    EXPECT_FALSE(Reply(reply));
    // This is a copy of the unit as it stands now, which is why the check after the switch reads
    // the unit again.
    const CEffectUnit unit = m_QL.GetEffectUnit(QL_UNIT_MFX_1);
    EXPECT_EQ(5, unit.m_Type);
    EXPECT_EQ(10, unit.GetParameter(0));
    EXPECT_EQ(30, unit.GetParameter(2));
    // Four nibbles form a 16-bit number with 0x8000 as zero: 7, F, F, B give 0x7FFB, which is 5
    // below, and 8, 1, 2, C give 0x812C, which is 0x12C or 300 above. These values follow the
    // three sends, so they start at parameter 3.
    EXPECT_EQ(-5, unit.GetParameter(3));
    EXPECT_EQ(300, unit.GetParameter(4));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{QL_CODE_MFX_1, 5}}), m_App.Take(m_App.m_EffectRedraws));
    // The effect switch of MFX 1 off.
    EXPECT_FALSE(Reply(OwnReply({0x01, 0x00, 0x00, 0x33, 0x00})));
    EXPECT_EQ(0, m_QL.GetEffectUnit(QL_UNIT_MFX_1).m_Valid);
}

// The first two replies must each raise the counter by one; the third is accepted and shows that
// the type is translated before it is stored.
TEST_F(ReplyTable, ReverbAndChorusNeedOffsetZeroAndAValidType)
{
    Make();
    const DWORD before = Thread()->m_NotProcessed.load();
    Reply(OwnReply({0x18, 0x00, 0x06, 0x01, 0x02, 0x40}));  // offset 1
    Reply(OwnReply({0x18, 0x00, 0x06, 0x00, 0x00, 0x40, 0, 0, 0, 0, 0, 0, 0}));  // type value 0
    EXPECT_EQ(before + 2, Thread()->m_NotProcessed.load());
    // Type value 3 maps to type 1; level 0x50.
    Reply(OwnReply({0x18, 0x00, 0x06, 0x00, 0x03, 0x50, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(1, m_QL.GetEffectUnit(QL_UNIT_TONE_REVERB).m_Type);
    EXPECT_EQ(0x50, m_QL.GetEffectUnit(QL_UNIT_TONE_REVERB).GetParameter(0));
}

// The level is read back as controller 7 of the part. The same part with offset 0x40 is among the
// replies that are not processed in the table above.
TEST_F(ReplyTable, PartParameterRepliesSetDefinedValues)
{
    Make();
    // UP 1 (block 50, part byte 14), offset 0x19: the part level.
    EXPECT_FALSE(Reply(GsReply({0x50, 0x14, 0x19, 0x33})));
    EXPECT_EQ(0x33, m_QL.m_Parts[16]->GetControllerValue(7, -1, nullptr, false));
    EXPECT_EQ(0u, Thread()->m_NotProcessed.load());
}

TEST_F(ReplyTable, ToneSoundsTakeTheSoundsOfTheirNumbers)
{
    Make();
    SOUND_TYPE* sound = m_QL.GetSound(40);
    ASSERT_NE(nullptr, sound);
    // The reply carries the ListIndex, so the test first makes sure that this number leads back to
    // the very same sound.
    ASSERT_EQ(sound, m_QL.GetSoundByNumber(sound->ListIndex));
    // The message must reach m[24]; one that ends at m[22] is too short for this type.
    std::vector<BYTE> f = Fields(24);
    SetField(f, 22, 0x50);
    SetField(f, 8, static_cast<BYTE>(sound->ListIndex >> 7));
    SetField(f, 9, static_cast<BYTE>(sound->ListIndex & 0x7F));
    EXPECT_FALSE(Reply(ArrangerReply(4, f)));
    {
        CPartLutLock lock(Lut(16));
        // Both keys are checked, because a sound reported by the arranger counts as defined as
        // well as received.
        EXPECT_EQ(sound->Patch.ID, Lut(16)->DefaultSubPart.DefinedKey);
        EXPECT_EQ(sound->Patch.ID, Lut(16)->DefaultSubPart.ReceivedKey);
    }
    auto changed = m_App.Take(m_App.m_PartsChanged);
    // Calling front() on an empty list would be undefined, so the test stops here if no change was
    // reported.
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(std::make_pair(INSTRUMENT_QL_4M, 16), changed.front());
}

// The reply names the style by its Number, while the control keeps the index in the list, so the
// evaluation has to look up index 7 from the number.
TEST_F(ReplyTable, StyleSelectedOnTheArrangerSelectsTheInternalStyle)
{
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);
    Make();
    STYLE_TYPE* style = m_QL.GetStyle(7, STYLE_KIND_INTERNAL);
    ASSERT_NE(nullptr, style);
    // Ending at m[21] is enough for a selection; one byte less is rejected as too short.
    std::vector<BYTE> f = Fields(21);
    SetField(f, 11, static_cast<BYTE>(style->Number >> 7));
    SetField(f, 12, static_cast<BYTE>(style->Number & 0x7F));
    EXPECT_FALSE(Reply(ArrangerReply(5, f)));
    EXPECT_EQ(STYLE_KIND_INTERNAL, m_QL.m_Control.m_SelectedKind);
    EXPECT_EQ(7, m_QL.m_Control.m_SelectedIndex);
    EXPECT_EQ(0u, Thread()->m_NotProcessed.load());
}

// The setting steers the notice: at 1 it is shown and the value turns to -1, at -1 it stays away,
// and a ticked box turns it to 0 and saves.
TEST_F(ReplyTable, ExternalStyleOnTheArrangerShowsTheNoticeOnce)
{
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);
    Make();
    INSTRUMENT_SETTINGS* record = m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M);
    record->m_AnswerExternalStylesQL = 1;
    // An internal style is selected first, so that the external one reported next is a real
    // change; the later rounds do the same.
    m_QL.SelectStyle(3, STYLE_KIND_INTERNAL, false, false, false, &m_App);
    std::vector<BYTE> f = Fields(21);
    SetField(f, 10, 3);
    SetField(f, 11, 127);
    SetField(f, 12, 127);
    Reply(ArrangerReply(7, f));
    EXPECT_EQ(1, m_App.m_NoticesShown);
    EXPECT_EQ(-1, record->m_AnswerExternalStylesQL);
    EXPECT_EQ(STYLE_KIND_EXTERNAL, m_QL.m_Control.m_SelectedKind);
    // Internal again, then external: the value is -1 now, so no notice.
    m_QL.SelectStyle(3, STYLE_KIND_INTERNAL, false, false, false, &m_App);
    Reply(ArrangerReply(7, f));
    EXPECT_EQ(1, m_App.m_NoticesShown);
    // With the box ticked the value becomes 0 and the settings are saved.
    record->m_AnswerExternalStylesQL = 1;
    // Queues the answer for the next notice: its box is ticked.
    m_App.m_NoticeTicks.push_back(true);
    m_QL.SelectStyle(3, STYLE_KIND_INTERNAL, false, false, false, &m_App);
    // Earlier steps may have saved too, so only the difference is checked.
    const int saves = m_App.m_Saves;
    Reply(ArrangerReply(7, f));
    EXPECT_EQ(2, m_App.m_NoticesShown);
    EXPECT_EQ(0, record->m_AnswerExternalStylesQL);
    EXPECT_EQ(saves + 1, m_App.m_Saves);
}

// The order matters: the internal style is selected first and the external one after it, so that
// style 5 is the previous internal one when the arranger reports it.
TEST_F(ReplyTable, TheArrangersPreviousInternalStyleAsksTheReminder)
{
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);
    Make();
    STYLE_TYPE* internal = m_QL.GetStyle(5, STYLE_KIND_INTERNAL);
    ASSERT_NE(nullptr, internal);
    // Internal style 5, then an external one chosen in VEXA.
    m_QL.SelectStyle(5, STYLE_KIND_INTERNAL, false, false, false, &m_App);
    // Makes room for one external style, because index 0 is filled in and selected below.
    ASSERT_EQ(0, m_QL.GrowStyleArray(1, STYLE_KIND_EXTERNAL, &m_App));
    StyleSetName(m_QL.GetStyle(0, STYLE_KIND_EXTERNAL), "Swing.stl");
    m_QL.GetStyle(0, STYLE_KIND_EXTERNAL)->Kind = STYLE_KIND_EXTERNAL;
    m_QL.SelectStyle(0, STYLE_KIND_EXTERNAL, false, false, false, &m_App);
    ASSERT_EQ(STYLE_KIND_EXTERNAL, m_QL.m_Control.m_SelectedKind);
    // The arranger reports the internal one: choose it, and remember.
    m_App.m_ReminderAnswers.push_back({2, true});
    std::vector<BYTE> f = Fields(21);
    SetField(f, 11, static_cast<BYTE>(internal->Number >> 7));
    SetField(f, 12, static_cast<BYTE>(internal->Number & 0x7F));
    Reply(ArrangerReply(5, f));
    // The reminder is given the current external name and then the internal one, joined by a bar.
    EXPECT_EQ((std::vector<std::string>{std::string("Swing.stl|") + internal->Name}), m_App.Take(m_App.m_Reminders));
    EXPECT_EQ(STYLE_KIND_INTERNAL, m_QL.m_Control.m_SelectedKind);
    EXPECT_EQ(5, m_QL.m_Control.m_SelectedIndex);
    // The answer 2 was given with the remember flag, so it ends up in the instrument's settings.
    EXPECT_EQ(2, m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M)->m_ReminderExternalStyles);
}

} // namespace
