// The part look-up tables of the input thread: the mapping of values, the sub-parts of the sounds a
// part receives, the table commands of the program (and their hand-shakes) and the table dump.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/app/arranger/threads/ThreadTestSupport.h"
#include "tests/app/instruments/sounds/SoundTestSupport.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

SUBPART_LUT Fresh()
{
    SUBPART_LUT sub;
    SubPartLutClear(&sub);
    return sub;
}

TEST(MapPartControllerValue, AdaptsReplacesOrTakesOverAsTheRowSays)
{
    PART_LUT lut;
    int out = -1;
    bool changed = false;

    // Adapt status 2: the factor is computed from the received value (volume, centre 0).
    SUBPART_LUT sub = Fresh();
    sub.DefinedFlags[7] = 1;
    sub.DefinedValues[7] = 80;
    sub.AdaptStatus[7] = ADAPT_COMPUTE;
    sub.ReceivedValues[7] = 100;
    ASSERT_EQ(MAP_VALUE_OK, MapPartControllerValue(&lut, &sub, 7, 100, &out, &changed));
    EXPECT_EQ(80, out);
    EXPECT_EQ(800, sub.AdaptFactor[7]);
    EXPECT_EQ(ADAPT_SCALE, sub.AdaptStatus[7]);
    sub.ReceivedValues[7] = 50;
    ASSERT_EQ(MAP_VALUE_OK, MapPartControllerValue(&lut, &sub, 7, 50, &out, nullptr));
    EXPECT_EQ(40, out);

    // Factor 2.0 around the centre 64 (pan), limited to 0 to 127.
    sub = Fresh();
    sub.DefinedFlags[10] = 1;
    sub.AdaptStatus[10] = ADAPT_SCALE;
    sub.AdaptFactor[10] = 2000;
    MapPartControllerValue(&lut, &sub, 10, 100, &out, nullptr);
    EXPECT_EQ(127, out);
    MapPartControllerValue(&lut, &sub, 10, 0, &out, nullptr);
    EXPECT_EQ(0, out);

    // Replace.
    sub = Fresh();
    sub.DefinedFlags[91] = 1;
    sub.DefinedValues[91] = 33;
    MapPartControllerValue(&lut, &sub, 91, 100, &out, nullptr);
    EXPECT_EQ(33, out);

    // Neither defined nor received; data entry rows.
    sub = Fresh();
    EXPECT_EQ(MAP_VALUE_UNKNOWN_ROW, MapPartControllerValue(&lut, &sub, 7, 100, &out, nullptr));
    EXPECT_EQ(MAP_VALUE_DATA_ENTRY, MapPartControllerValue(&lut, &sub, 6, 100, &out, nullptr));

    // Received but not defined: the value passes and becomes the defined one.
    sub.ReceivedFlags[11] = 1;
    sub.ReceivedValues[11] = 70;
    ASSERT_EQ(MAP_VALUE_OK, MapPartControllerValue(&lut, &sub, 11, 70, &out, &changed));
    EXPECT_EQ(70, out);
    EXPECT_TRUE(changed);
    EXPECT_EQ(70, sub.DefinedValues[11]);
    EXPECT_EQ(70, lut.DefaultSubPart.DefinedValues[11]);

    // Without a sub-part the value is only noted as received.
    ASSERT_EQ(MAP_VALUE_OK, MapPartControllerValue(&lut, nullptr, 7, 90, &out, nullptr));
    EXPECT_EQ(90, out);
    EXPECT_EQ(90, lut.DefaultSubPart.ReceivedValues[7]);
    EXPECT_EQ(MAP_VALUE_NOTHING, MapPartControllerValue(&lut, nullptr, 7, -1, &out, nullptr));
}

class LookUpTableTest : public MidiThreadsTest {
protected:
    void SetUp() override
    {
        MidiThreadsTest::SetUp();
        PrepareArranger();
        SetMode(OPERATION_MODE_STYLES_THRU);
        ThruOn(m_QL);
    }
    std::vector<Bytes> Thru()
    {
        SyncInput(m_QL);
        SyncOutput(m_QL);
        std::vector<Bytes> got = m_QLPeer->Received();
        m_QLPeer->ClearTrace();
        return got;
    }
    void Counts(int part, int* count, int* active)
    {
        PART_LUT* lut = Lut(m_QL, part);
        CPartLutLock lock(lut);
        *count = lut->SubPartCount;
        *active = lut->ActiveSubPart;
    }
    static Bytes GsSet(BYTE a, BYTE b, BYTE c, BYTE value)
    {
        int sum = (a + b + c + value) % 128;
        return {0xF0, 0x41, 0x10, 0x42, 0x12, a, b, c, value, static_cast<BYTE>(sum ? 128 - sum : 0), 0xF7};
    }
};

// First sound: sub-part 0 made (bit 23); again: nothing; another: sub-part 1; back: sub-part 0.
TEST_F(LookUpTableTest, SubPartsFollowTheSoundsAPartReceives)
{
    int count = 0, active = 0;
    Play(m_QL, "QL-4m", {0xB0, 0x00, 0x10, 0xB0, 0x20, 0x02, 0xC0, 0x05});
    Counts(0, &count, &active);
    EXPECT_EQ(1, count);
    EXPECT_EQ(0, active);
    auto changed = m_App.UiPosts(TM_UI_PART_CHANGED);
    ASSERT_EQ(1u, changed.size());
    EXPECT_EQ(PartChangedWParam(1, 0), changed[0].wParam);
    EXPECT_EQ(PART_CHANGED_NEW_SUB_PART | 0, changed[0].lParam);
    // The sound goes out as the part's data set: address part, LSB, MSB; value the program.
    EXPECT_EQ((std::vector<Bytes>{GsSet(0x00, 0x02, 0x10, 0x05)}), Thru());

    Play(m_QL, "QL-4m", {0xC0, 0x05});
    Counts(0, &count, &active);
    EXPECT_EQ(1, count);
    EXPECT_EQ(1u, m_App.UiPosts(TM_UI_PART_CHANGED).size());
    EXPECT_TRUE(Thru().empty());  // nothing changed: nothing goes out

    Play(m_QL, "QL-4m", {0xC0, 0x06});
    Counts(0, &count, &active);
    EXPECT_EQ(2, count);
    EXPECT_EQ(1, active);
    changed = m_App.UiPosts(TM_UI_PART_CHANGED);
    ASSERT_EQ(2u, changed.size());
    EXPECT_EQ(PartChangedWParam(1, 1), changed[1].wParam);

    Play(m_QL, "QL-4m", {0xC0, 0x05});
    Counts(0, &count, &active);
    EXPECT_EQ(2, count);
    EXPECT_EQ(0, active);
    EXPECT_EQ(2u, m_App.UiPosts(TM_UI_PART_CHANGED).size());
}

// A known sound received again: the part's patch becomes the sound its sub-part plays, the
// instrument's one answer, in whatever state the sub-part is (chosen, only suggested, chosen for
// another instrument, nothing).
TEST_F(LookUpTableTest, AKnownSoundSetsThePartsPatchToTheSubPartsSound)
{
    MakeSoundList(m_QL, {{10, 0, 0}, {33, 0, 0}, {0, 121, 0}, {5, 16, 2}});
    auto key = [](int program, int msb, int lsb) { return program | msb << 8 | lsb << 16; };
    // Sub-part 0 for program 5 (banks 16, 2), sub-part 1 for program 6.
    Play(m_QL, "QL-4m", {0xB0, 0x00, 0x10, 0xB0, 0x20, 0x02, 0xC0, 0x05, 0xC0, 0x06});
    int count = 0, active = 0;
    Counts(0, &count, &active);
    ASSERT_EQ(2, count);
    struct Case {
        const char* state;
        int defined;
        int suggested;
    };
    const Case cases[] = {
        {"chosen", key(33, 0, 0), -1},
        {"suggested only", -1, key(10, 0, 0)},
        {"chosen for another instrument, suggested", key(50, 7, 7), key(10, 0, 0)},
        {"chosen and suggested", key(33, 0, 0), key(10, 0, 0)},
        {"nothing but what it received", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Play(m_QL, "QL-4m", {0xC0, 0x06});
        {
            PART_LUT* lut = Lut(m_QL, 0);
            CPartLutLock lock(lut);
            lut->SubParts[0].DefinedKey = c.defined;
            lut->SubParts[0].ReservedKey = c.suggested;
        }
        Play(m_QL, "QL-4m", {0xC0, 0x05});
        Counts(0, &count, &active);
        ASSERT_EQ(0, active);
        const SUBPART_SOUND playing = m_QL.GetSubPartSound(0, 0);
        ASSERT_NE(SUBPART_SOUND_NONE, playing.Origin);
        const BYTE* patch = m_QL.m_Parts[0]->m_Patch;
        EXPECT_EQ((std::vector<int>{playing.Key >> 8 & 0xFF, playing.Key >> 16 & 0xFF, playing.Key & 0xFF}),
                  (std::vector<int>{patch[0], patch[1], patch[2]}));
    }
}

// A received volume of 100 where the active sub-part defines 80 with adapt status 2 goes out as 80;
// the next 50 as 40.
TEST_F(LookUpTableTest, ReceivedControllersAreMappedThroughTheActiveSubPart)
{
    Play(m_QL, "QL-4m", {0xC0, 0x05});
    Thru();
    {
        PART_LUT* lut = Lut(m_QL, 0);
        CPartLutLock lock(lut);
        SUBPART_LUT& sub = lut->SubParts[lut->ActiveSubPart];
        sub.DefinedFlags[7] = 1;
        sub.DefinedValues[7] = 80;
        sub.AdaptStatus[7] = ADAPT_COMPUTE;
    }
    Play(m_QL, "QL-4m", {0xB0, 0x07, 100});
    EXPECT_EQ((std::vector<Bytes>{GsSet(0x40, 0x11, 0x19, 80)}), Thru());
    Play(m_QL, "QL-4m", {0xB0, 0x07, 50});
    EXPECT_EQ((std::vector<Bytes>{GsSet(0x40, 0x11, 0x19, 40)}), Thru());
    // In controller mode 1 the same goes out as control change 7.
    {
        PART_LUT* lut = Lut(m_QL, 0);
        CPartLutLock lock(lut);
        lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CONTROLLER_MODE] = 1;
    }
    Play(m_QL, "QL-4m", {0xB0, 0x07, 100});
    EXPECT_EQ((std::vector<Bytes>{{0xB0, 0x07, 80}}), Thru());
}

// A part takes at most INPUT_MAX_SUB_PARTS sounds, with one log line; further sounds still play.
TEST_F(LookUpTableTest, SubPartsOfAPartAreCapped)
{
    for (int lsb = 0; lsb < 2; ++lsb) {
        Bytes burst = {0xB0, 0x00, 0x00};
        for (int program = 0; program < 128; ++program) {
            if (lsb == 1 && program > 2)
                break;
            for (BYTE b : {BYTE(0xB0), BYTE(0x20), BYTE(lsb), BYTE(0xC0), BYTE(program)})
                burst.push_back(b);
        }
        Play(m_QL, "QL-4m", burst);
    }
    int count = 0, active = 0;
    Counts(0, &count, &active);
    EXPECT_EQ(INPUT_MAX_SUB_PARTS, count);
    EXPECT_EQ(-1, active);
    EXPECT_EQ(1u, m_World.Log().CountContaining("the most it keeps"));
    EXPECT_EQ(131u, Thru().size());  // every sound went out
    // Freeing the part's sub-parts starts again.
    m_QL.m_Parts[0]->ResetInputTable();
    Play(m_QL, "QL-4m", {0xC0, 0x10});
    Counts(0, &count, &active);
    EXPECT_EQ(1, count);
}

TEST_F(LookUpTableTest, CommandsOfThePartsAndTheInstrument)
{
    CInstrumentPart* part = m_QL.m_Parts[2];
    PART_LUT* lut = Lut(m_QL, 2);
    {
        CPartLutLock lock(lut);
        lut->DefaultSubPart.ReceivedValues[7] = 99;
    }
    part->CreateSubParts(3, false);  // waits for the part's first event
    {
        CPartLutLock lock(lut);
        ASSERT_EQ(3, lut->SubPartCount);
        EXPECT_EQ(99, lut->SubParts[2].ReceivedValues[7]);
    }
    part->DeleteSubPart(1);
    {
        CPartLutLock lock(lut);
        EXPECT_EQ(2, lut->SubPartCount);
    }
    // The received key of sub-part 1 for the parts on channel 2; the defined key for part 2 named.
    PostIn(m_QL, TM_IN_LUT_SET_CC, LutSetCcWParam(2, 0x030507), LutSetCcLParam(LUT_COMMAND_RECEIVED_KEY, 1, 0));
    PostIn(m_QL, TM_IN_LUT_SET_CC, LutSetCcWParam(LUT_CC_NO_CHANNEL, 0x040608),
           LutSetCcLParam(LUT_COMMAND_DEFINED_KEY, 1, 2));
    {
        CPartLutLock lock(lut);
        EXPECT_EQ(0x030507, lut->SubParts[1].ReceivedKey);
        EXPECT_EQ(0x030507, lut->DefaultSubPart.ReceivedKey);
        EXPECT_EQ(0x040608, lut->SubParts[1].DefinedKey);
        lut->SubParts[1].DefinedFlags[7] = 1;
    }
    // Codes 3 and 4 of the sub-part form clear the row's defined flag.
    PostIn(m_QL, TM_IN_LUT_SET_CC, LutSetCcWParam(2, 7), LutSetCcLParam(LUT_COMMAND_DEFINED_VALUE, 1, 0));
    {
        CPartLutLock lock(lut);
        EXPECT_EQ(0, lut->SubParts[1].DefinedFlags[7]);
    }
    // A sub-part that is not there: the box, nothing changed.
    PostIn(m_QL, TM_IN_LUT_SET_CC, LutSetCcWParam(2, 0x111111), LutSetCcLParam(LUT_COMMAND_RECEIVED_KEY, 9, 0));
    ASSERT_FALSE(m_App.Boxes().empty());
    EXPECT_EQ("Problems with QL-4m.\nLook-Up Table for received sound\npatches of Part 3 not correct.\n(Size of "
              "Table: 2, Item Index: 9)",
              m_App.Boxes().back().text);
    // Command 27 onto itself does nothing.
    PostIn(m_QL, TM_IN_LUT_SET, static_cast<WPARAM>(2) << 24, static_cast<LPARAM>(2) << 16 | LUT_COMMAND_CHANNEL_CHANGE);
    {
        CPartLutLock lock(lut);
        EXPECT_EQ(2, lut->SubPartCount);
    }
    part->ResetInputTable();
    {
        CPartLutLock lock(lut);
        EXPECT_EQ(0, lut->SubPartCount);
    }
    m_QL.ClearReceivedValues();
    EXPECT_TRUE(m_QL.GetEvent(EVENT_RECEIVED_CLEARED)->IsSet());
    m_QL.ClearDefinedFlags();
    EXPECT_TRUE(m_QL.GetEvent(EVENT_DEFINED_CLEARED)->IsSet());
    m_QL.CleanLookUpTables(&m_App, false, false);
    EXPECT_TRUE(m_QL.GetEvent(EVENT_TABLES_RESET)->IsSet());
}

// A command the caller waits for is answered also when the thread refuses it (here: unbound).
TEST_F(LookUpTableTest, RefusedCommandsStillAnswer)
{
    DWORD saved = SetInfiniteWaitBound(3000);
    PostIn(m_QL, TM_IN_INIT, 0, INSTRUMENT_NONE);
    EXPECT_EQ(0, m_QL.GetInputThread()->GetReady());
    m_QL.CleanLookUpTables(&m_App, false, false);
    EXPECT_TRUE(m_QL.GetEvent(EVENT_TABLES_RESET)->IsSet());
    m_QL.ClearReceivedValues();
    EXPECT_TRUE(m_QL.GetEvent(EVENT_RECEIVED_CLEARED)->IsSet());
    m_QL.ClearDefinedFlags();
    EXPECT_TRUE(m_QL.GetEvent(EVENT_DEFINED_CLEARED)->IsSet());
    // The parts' events reset themselves when their wait takes them: a wait that ran into the
    // bound would say so in the log.
    CInstrumentPart* part = m_QL.m_Parts[4];
    part->CreateSubParts(2, false);
    part->DeleteSubPart(0);
    part->ResetInputTable();
    EXPECT_EQ(0u, m_World.Log().CountContaining("without time limit"));
    SetInfiniteWaitBound(saved);
}

// A second TM_IN_INIT (a reconnect's thread check) lets the tables and the IN log go first.
TEST_F(LookUpTableTest, ASecondInitReleasesTablesAndLog)
{
    m_App.m_LogFolder = m_World.Folder().Path() + "/";
    m_App.m_Logging.store(true);
    PostIn(m_QL, TM_IN_INIT, 0, 1);
    CString first = m_QL.GetInputThread()->GetInputLogPath();
    ASSERT_FALSE(first.IsEmpty());
    EXPECT_EQ(m_App.m_LogFolder + " QL-4m IN.csv", std::string(first.GetString()));
    m_QL.BindPortThreads(&m_App);
    PartLutInitDefaults(Lut(m_QL, 0), 0, 0, m_QL.m_Parts[0], false, true, &m_App);
    SetChannel(m_QL.m_Parts[0], Lut(m_QL, 0), 0);
    Play(m_QL, "QL-4m", {0xC0, 0x05, 0xC0, 0x06});
    int count = 0, active = 0;
    Counts(0, &count, &active);
    ASSERT_EQ(2, count);
    EXPECT_EQ(1, OpenDescriptors(first.GetString()));

    PostIn(m_QL, TM_IN_INIT, 0, 1);
    Counts(0, &count, &active);
    EXPECT_EQ(0, count);
    EXPECT_EQ(0, OpenDescriptors(first.GetString()));
    CString second = m_QL.GetInputThread()->GetInputLogPath();
    EXPECT_EQ(std::string(first.GetString()) + "_", std::string(second.GetString()));
    std::string text = ReadAll(first.GetString());
    EXPECT_NE(std::string::npos, text.find("PROGRAM"));
    m_App.m_Logging.store(false);
}

TEST_F(LookUpTableTest, TheTableDumpIsWrittenAndOpenedOnRequest)
{
    m_App.m_LogFolder = m_World.Folder().Path() + "/";
    Play(m_QL, "QL-4m", {0xB0, 0x00, 0x08, 0xC0, 0x05});
    m_App.m_BoxAnswers.push_back(IDYES);
    PostIn(m_QL, TM_IN_LUT_SET, 0, LUT_COMMAND_WRITE_PART);  // part 0
    std::string path = m_App.m_LogFolder + "Look Up Table.csv";
    std::string text = ReadAll(path);
    EXPECT_EQ("\n\n============================================================\n Zorvan QL-4m: Look-Up-Table for Part "
              "01 MIDI Channel 1\n=====================================================\n"
              "\n 00: Patch Received MIDI:  PC: 005,    CC00 = 008,    CC00 = 255"
              "\n 00: Patch Selected GUI :  PC: 005,    CC00 = 008,    CC00 = 255\n"
              " 00: Controller:     000     MIDI = 008 ==> GUI = 008\n",
              text);
    ASSERT_FALSE(m_App.Boxes().empty());
    EXPECT_EQ("Log data saved in file\n\"" + path + "\".\n\nDo you want to open the file with \"Notepad\"?",
              m_App.Boxes().back().text);
    EXPECT_EQ(std::vector<std::string>{path}, m_App.ShellOpens());
    // No opening on No.
    m_App.m_BoxAnswers.push_back(IDNO);
    PostIn(m_QL, TM_IN_LUT_SET, 0, LUT_COMMAND_WRITE_ALL);
    EXPECT_EQ(1u, m_App.ShellOpens().size());
    EXPECT_NE(std::string::npos, ReadAll(path).find("Look-Up-Table for Part 24 MIDI Channel 16"));
}

} // namespace
