// The receive tests of the MIDI-settings check as steps: the song parts' sound change and notes,
// the tone parts' (SysEx for 16 to 19, bank and program for 20 to 23), a tone part whose channel is
// off skipped with a text, the boxes before the tests; and the supervisor's rows.
#include <gtest/gtest.h>

#include "app/arranger/MidiCheckSteps.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "suite/PartParameters.h"
#include "tests/app/arranger/ArrangerTestSupport.h"

namespace {

Bytes MessageOf(const MIDI_CHECK_STEP& step)
{
    return Bytes(step.message.Data, step.message.Data + step.message.Length);
}

void SetToneChannel(CInstrumentQL& ql, int part, int channel)
{
    PART_LUT* lut = nullptr;
    ASSERT_EQ(0, ql.GetPartLut(&lut, part));
    CPartLutLock lock(lut);
    lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CHANNEL_STYLE_TONE] = static_cast<BYTE>(channel);
}

} // namespace

TEST_F(ArrangerModelTest, SongReceiveTestOfOnePart)
{
    CInstrumentQL ql;
    MakeModel(ql);
    std::vector<MIDI_CHECK_STEP> steps = MidiCheckSongReceiveSteps(&ql, 3);
    // Text, then twice: sound change, note on, 500 ms, note off, 100 ms; the text emptied.
    ASSERT_EQ(12u, steps.size());
    EXPECT_EQ(MIDI_CHECK_STEP_TEXT, steps[0].kind);
    EXPECT_STREQ("Test Part 3 (MIDI Channel 3)", steps[0].text.GetString());
    for (int pass = 0; pass < 2; ++pass) {
        const size_t at = 1 + static_cast<size_t>(pass) * 5;
        EXPECT_EQ((Bytes{0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x22, 0x06, 0x00, 0x04,
                         static_cast<BYTE>(pass ? 49 : 0), 0x00, 0xF7}),
                  MessageOf(steps[at]));
        EXPECT_EQ(7, steps[at].checksumStart);
        EXPECT_EQ((Bytes{0x92, 62, 0x40}), MessageOf(steps[at + 1]));
        EXPECT_EQ(500u, steps[at + 2].waitMs);
        EXPECT_EQ((Bytes{0x82, 62, 0x40}), MessageOf(steps[at + 3]));
        EXPECT_EQ(100u, steps[at + 4].waitMs);
    }
    EXPECT_EQ(MIDI_CHECK_STEP_TEXT, steps.back().kind);
    EXPECT_STREQ("", steps.back().text.GetString());
    EXPECT_EQ(1u + 16u * 11u, MidiCheckSongReceiveSteps(&ql, 0).size());
    EXPECT_TRUE(MidiCheckSongReceiveSteps(&ql, 17).empty());
}

TEST_F(ArrangerModelTest, ToneReceiveTestOfEveryTonePart)
{
    CInstrumentQL ql;
    MakeModel(ql);
    std::vector<MIDI_CHECK_STEP> all = MidiCheckToneReceiveSteps(&ql, MIDI_CHECK_ALL_PARTS);
    std::vector<std::string> texts;
    for (const MIDI_CHECK_STEP& step : all)
        if (step.kind == MIDI_CHECK_STEP_TEXT)
            texts.push_back(step.text.GetString());
    // Parts 16 to 23, 22 and 23 too, though they have no button.
    ASSERT_EQ(9u, texts.size());
    EXPECT_EQ(0u, texts[0].find("Test Part UP 1 (MIDI Channel "));
    EXPECT_EQ(0u, texts[6].find("Test Part HV (MIDI Channel "));
    EXPECT_EQ(0u, texts[7].find("Test Part FULL (MIDI Channel "));

    // UP 2 (17): the 30-byte SysEx with code 1, checksum from byte 5.
    SetToneChannel(ql, 17, 4);
    std::vector<MIDI_CHECK_STEP> up2 = MidiCheckToneReceiveSteps(&ql, 17);
    ASSERT_EQ(12u, up2.size());
    EXPECT_STREQ("Test Part UP 2 (MIDI Channel 5)", up2[0].text.GetString());
    Bytes sysEx = MessageOf(up2[1]);
    ASSERT_EQ(30u, sysEx.size());
    EXPECT_EQ((Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x00, 0x01, 0x00, 0x04, 0x00}),
              Bytes(sysEx.begin(), sysEx.begin() + 13));
    EXPECT_EQ(0x51, sysEx[23]);
    EXPECT_EQ(0xF7, sysEx[29]);
    EXPECT_EQ(5, up2[1].checksumStart);
    EXPECT_EQ((Bytes{0x94, 77, 0x40}), MessageOf(up2[2]));
    EXPECT_EQ(49, MessageOf(up2[6])[12]);

    // UP 3 (20): bank select and program on its channel.
    SetToneChannel(ql, 20, 9);
    std::vector<MIDI_CHECK_STEP> up3 = MidiCheckToneReceiveSteps(&ql, 20);
    ASSERT_EQ(16u, up3.size());
    EXPECT_EQ((Bytes{0xB9, 0, 0}), MessageOf(up3[1]));
    EXPECT_EQ((Bytes{0xB9, 32, 4}), MessageOf(up3[2]));
    EXPECT_EQ((Bytes{0xC9, 0}), MessageOf(up3[3]));
    EXPECT_EQ((Bytes{0x99, 80, 0x40}), MessageOf(up3[4]));
    EXPECT_EQ((Bytes{0xC9, 49}), MessageOf(up3[10]));
}

// A tone part with its channel off would send a note of another status: it is skipped, saying so.
TEST_F(ArrangerModelTest, ToneReceiveTestSkipsAPartWhoseChannelIsOff)
{
    CInstrumentQL ql;
    MakeModel(ql);
    SetToneChannel(ql, 18, 16);
    std::vector<MIDI_CHECK_STEP> steps = MidiCheckToneReceiveSteps(&ql, 18);
    ASSERT_EQ(2u, steps.size());
    EXPECT_STREQ("Test Part LWR skipped: its MIDI channel is off", steps[0].text.GetString());
    for (const MIDI_CHECK_STEP& step : MidiCheckToneReceiveSteps(&ql, 0))
        if (step.kind == MIDI_CHECK_STEP_SEND && step.message.Data[0] < 0xF0)
            EXPECT_LT(step.message.Data[0] & 0x0F, 16);
    EXPECT_NE(std::string::npos, std::string(MidiCheckToneReceiveText(&ql, 18).GetString()).find("MIDI Channel Off"));
}

TEST_F(ArrangerModelTest, BoxesBeforeTheReceiveTests)
{
    CInstrumentQL ql;
    MakeModel(ql);
    const std::string one = MidiCheckSongReceiveText(3).GetString();
    EXPECT_EQ(0u, one.find("A note will be played on MIDI Channel 3.\nVEXA will send a MIDI message"));
    EXPECT_NE(std::string::npos, one.find("the \"Rx Event\" is sett correctly."));
    const std::string all = MidiCheckSongReceiveText(0).GetString();
    EXPECT_EQ(0u, all.find("A note will be played on each MIDI Channel.\n"));
    EXPECT_NE(std::string::npos, all.find("is set correctly."));
    SetToneChannel(ql, 16, 0);
    EXPECT_EQ(0u, std::string(MidiCheckToneReceiveText(&ql, 16).GetString()).find("A note will be played on MIDI Channel 1.\n"));
    EXPECT_EQ(0u, std::string(MidiCheckToneReceiveText(&ql, 0).GetString())
                      .find("A note will be played on the MIDI Channels of the Tone Parts.\n"));
}

TEST_F(ArrangerModelTest, SupervisorRowsWithoutAnInputThread)
{
    CInstrumentQL ql;
    MakeModel(ql);
    // The stand-in input thread is no CInputMIDI: no rows.
    CInstrumentQL bare;
    EXPECT_TRUE(MidiSupervisorRows(&bare, -1, false, false).empty());
    EXPECT_TRUE(MidiSupervisorRows(nullptr, -1, true, true).empty());
}
