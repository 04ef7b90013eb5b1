// The part initialisation's rules on an arranger's parts: which parts each choice covers and the
// messages of a part in both modes for the boxes ticked, as they go out through the instrument.
#include <gtest/gtest.h>

#include <vector>

#include "app/instruments/InstrumentPause.h"
#include "app/instruments/MessageTables.h"
#include "app/instruments/PartInit.h"
#include "tests/app/instruments/InstrumentTestSupport.h"

namespace {

using Bytes = std::vector<BYTE>;

// Copies only the Length bytes of each message, so that messages compare by value, whatever lies
// in the buffer behind them, and gtest can print both lists on a mismatch.
std::vector<Bytes> AsBytes(const std::vector<MIDI_MESSAGE>& messages)
{
    std::vector<Bytes> all;
    for (const MIDI_MESSAGE& m : messages)
        all.emplace_back(m.Data, m.Data + m.Length);
    return all;
}

// Builds a new arranger for each test, so the kind, channel and number changes made in one test do
// not reach the next.
class PartInitTest : public InstrumentTest {
protected:
    void SetUp() override
    {
        InstrumentTest::SetUp();
        MakeArranger(m_QL);
    }
    CInstrument m_QL;
};

} // namespace

// Asks PartInitCovers about each part in turn and compares the covered indices, in rising order,
// with the expected list. The changes to the parts come after the table has been checked, because
// they would alter its results.
TEST_F(PartInitTest, EachChoiceCoversItsPartsAndOnlyPartsWithAChannel)
{
    struct Case {
        int choice;
        std::vector<int> parts;
    };
    // A choice is either one of the named groups or a plain part index, as in the last row, where
    // 5 covers part 5 alone. The style group has gaps: parts 3 and 5 are not in it, though the
    // song group takes all of 0 to 15.
    const Case cases[] = {
        {PART_INIT_ALL_PARTS, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
        {PART_INIT_TONE_PARTS, {16, 17, 18, 19, 20, 21, 22, 23}},
        {PART_INIT_STYLE_PARTS, {0, 1, 2, 4, 6, 7, 8, 9}},
        {PART_INIT_SONG_PARTS, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {5, {5}},
    };
    for (const Case& c : cases) {
        std::vector<int> covered;
        for (int part = 0; part < m_QL.m_PartCount; ++part)
            if (PartInitCovers(&m_QL, part, c.choice))
                covered.push_back(part);
        EXPECT_EQ(c.parts, covered) << c.choice;
    }
    // Kind 3 and a part without a channel (none, or a value above 15) get nothing.
    m_QL.m_Parts[3]->m_Kind = PART_KIND_OTHER;
    EXPECT_FALSE(PartInitCovers(&m_QL, 3, PART_INIT_ALL_PARTS));
    {
        // The lock is held only within this block, so it is released before PartInitCovers is
        // called on the same part.
        PART_LUT* lut = m_QL.m_Parts[4]->GetPartLut();
        CPartLutLock lock(lut);
        lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CHANNEL_SONG] = 255;
    }
    EXPECT_FALSE(PartInitCovers(&m_QL, 4, PART_INIT_ALL_PARTS));
    // The arranger's parts are 0 to 23, so 24 is the first index past the end. It must give false,
    // as must a null instrument.
    EXPECT_FALSE(PartInitCovers(&m_QL, 24, PART_INIT_ALL_PARTS));
    EXPECT_FALSE(PartInitCovers(nullptr, 0, PART_INIT_ALL_PARTS));
}

TEST_F(PartInitTest, TheMessagesFollowTheModeAndTheBoxes)
{
    // The number differs from the part's index on purpose: control changes are expected with
    // status 0xB2, data sets with 0x13 as their part byte, so a mix-up of the two shows.
    m_QL.m_Parts[2]->m_Number = 0x13;  // the part's own GS byte
    // Used unchanged, a choice has every box ticked and the control change mode.
    PART_INIT_CHOICE all;
    PART_INIT_CHOICE none;
    for (int& group : none.Groups)
        group = 0;
    PART_INIT_CHOICE vibrato = none;
    // Group 14 alone brings controllers 76, 77 and 78.
    vibrato.Groups[14] = 1;
    PART_INIT_CHOICE equalizer = none;
    equalizer.Groups[PART_INIT_EQUALIZER] = 1;
    // Takes the choice by value, so the originals stay in control change mode for the other rows.
    auto sysex = [](PART_INIT_CHOICE c) {
        c.Mode = PART_INIT_SYSEX;
        return c;
    };
    auto cc = [](int controller, int value) { return Bytes{0xB2, static_cast<BYTE>(controller), static_cast<BYTE>(value)}; };
    // The byte before 0xF7 is expected as 0: the messages are built without their checksum, which
    // is filled in when they are sent.
    auto ds = [](int address, int value) {
        return Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x13, static_cast<BYTE>(address), static_cast<BYTE>(value), 0, 0xF7};
    };
    struct Case {
        const char* what;
        PART_INIT_CHOICE choice;
        std::vector<Bytes> messages;
    };
    // The lists are compared in order. Controller 127, or data set 0x13 with value 1, is expected
    // even with no box ticked. The equalizer box adds nothing to it in either mode.
    const Case cases[] = {
        {"CC, every box",
         all,
         {cc(16, 0), cc(17, 0), cc(18, 0), cc(19, 0), cc(20, 0), cc(80, 0), cc(81, 0), cc(82, 0), cc(83, 0), cc(84, 0),
          cc(127, 0), cc(91, 0), cc(93, 0), cc(73, 64), cc(75, 64), cc(72, 64), cc(76, 64), cc(77, 64), cc(78, 64),
          cc(74, 64), cc(71, 64)}},
        {"CC, no box", none, {cc(127, 0)}},
        {"CC, vibrato", vibrato, {cc(127, 0), cc(76, 64), cc(77, 64), cc(78, 64)}},
        {"CC, equalizer only", equalizer, {cc(127, 0)}},
        {"SysEx, every box",
         sysex(all),
         {ds(0x1F, 0), ds(0x20, 0), ds(0x13, 1), ds(0x22, 0), ds(0x21, 0), ds(0x34, 64), ds(0x35, 64), ds(0x36, 64),
          ds(0x30, 64), ds(0x31, 64), ds(0x37, 64), ds(0x32, 64), ds(0x33, 64)}},
        {"SysEx, no box", sysex(none), {ds(0x13, 1)}},
        {"SysEx, equalizer only", sysex(equalizer), {ds(0x13, 1)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.messages, AsBytes(PartInitMessages(&m_QL, 2, c.choice))) << c.what;
}

// The send: a pause before each covered part, the data sets with the maker's checksum filled in.
TEST_F(PartInitTest, TheSendPausesPerPartAndFillsInTheChecksums)
{
    // Static because the pause function below captures nothing and can't reach a local otherwise.
    // It therefore outlives the test and is emptied first, in case the test runs again in the same
    // process.
    static std::vector<DWORD> pauses;
    pauses.clear();
    InstrumentPauseFunction previous = SetInstrumentPause([](DWORD ms) { pauses.push_back(ms); });
    PART_INIT_CHOICE choice;
    choice.Mode = PART_INIT_SYSEX;
    choice.Part = PART_INIT_TONE_PARTS;
    std::vector<std::pair<int, int>> progress;
    EXPECT_EQ(8, SendPartInit(&m_QL, choice, [&](int part, int count) { progress.emplace_back(part, count); }));
    // Puts the former pause function back before the checks, so that a failing ASSERT can't leave
    // the recording one installed.
    SetInstrumentPause(previous);
    EXPECT_EQ(std::vector<DWORD>(8, PART_INIT_PAUSE), pauses);
    // Progress is reported for all 24 parts, also the 16 that the choice doesn't cover, while
    // pauses and the return value count only the 8 covered ones.
    ASSERT_EQ(24u, progress.size());
    EXPECT_EQ(std::make_pair(23, 24), progress.back());
    // The messages reach the log through the output thread, so the test waits for them before
    // reading it: 8 parts with 13 data sets each, 104 in all.
    ASSERT_TRUE(m_Threads.outLog->WaitFor(8u * 13u, TM_OUT_LONG_MESSAGE));
    const std::vector<Bytes> sent = m_Threads.outLog->Messages();
    ASSERT_EQ(8u * 13u, sent.size());
    for (const Bytes& message : sent) {
        MIDI_MESSAGE m;
        MidiMessageSet(&m, message.data(), static_cast<int>(message.size()));
        // The sum starts at byte 5, the first address byte. Bytes 5 to 7 are the address and byte
        // 8 the value, which puts the checksum at byte 9, just before 0xF7.
        EXPECT_EQ(ComputeZorvanChecksum(&m, 5), message[9]);
    }
}
