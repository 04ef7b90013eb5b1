// Part-parameter messages: from the kind and its inputs to the exact bytes and road, the special
// kinds, the part operations that build them, and the refusals of values a data byte cannot hold.
#include <string>
#include <vector>

#include "app/arranger/CInstrumentQL.h"
#include "tests/app/instruments/InstrumentTestSupport.h"

namespace {

using Bytes = std::vector<BYTE>;

struct Sent {
    bool toInput;      // TM_IN_PART_MESSAGE, else TM_OUT_SHORT_MESSAGE / TM_OUT_LONG_MESSAGE
    WPARAM wParam;     // without the ring number
    LPARAM lParam;     // short messages
    Bytes bytes;       // long messages
};

class ParameterTest : public InstrumentTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before the arranger is made, and the arranger made
        // before its input thread and its parts are touched.
        InstrumentTest::SetUp();
        MakeArranger(m_Ql);
        // With a thru port counted, the channel kinds 176, 192 and 270 show up on the input road
        // in the table of cases. Tests that set the count to 0 afterwards look at the other
        // branch.
        Input(m_Ql)->m_ThruPortCount.store(1);
        // Channel 3 differs from part number 5, so an expected value built from the wrong one of
        // the two does not match: 3 << 24 in a controller's lParam, 12 << 4 | 3 in a program's.
        m_Ql.m_Parts[5]->SetControllerValue(PART_PARAMETER_CHANNEL_SONG, -1, 3, false);
    }

    // Everything the stand-ins got since the last call, in the order of each road.
    std::vector<Sent> Take()
    {
        // The markers already logged are counted before new ones are posted; waiting for one more
        // than that cannot be satisfied by an old marker.
        size_t out = m_Threads.outLog->Posts(TM_OUT_PANE_ECHO_OFF).size();
        size_t in = m_Threads.inLog->Posts(TM_IN_MONITOR_OFF).size();
        m_Ql.PostToOutput(TM_OUT_PANE_ECHO_OFF, 0, 0);
        m_Ql.PostToInput(TM_IN_MONITOR_OFF, 0, 0);
        EXPECT_TRUE(m_Threads.outLog->WaitFor(out + 1, TM_OUT_PANE_ECHO_OFF));
        EXPECT_TRUE(m_Threads.inLog->WaitFor(in + 1, TM_IN_MONITOR_OFF));
        std::vector<Sent> sent;
        // Input posts come first in the result, then output posts. The order within a road is
        // kept, but the order between the two roads is lost, so an expected list must name its
        // input messages first.
        for (const StandInPost& post : m_Threads.inLog->Posts(TM_IN_PART_MESSAGE))
            sent.push_back({true, post.wParam & 0xFFFFFFFF, post.bytes.empty() ? post.lParam : 0, post.bytes});
        // Other output messages, the marker among them, are passed over. The mask on a long
        // message's wParam keeps the low 32 bits and drops the ring number above them.
        for (const StandInPost& post : m_Threads.outLog->Posts()) {
            if (post.message == TM_OUT_SHORT_MESSAGE)
                sent.push_back({false, post.wParam, post.lParam, {}});
            else if (post.message == TM_OUT_LONG_MESSAGE)
                sent.push_back({false, post.wParam & 0xFFFFFFFF, 0, post.bytes});
        }
        // Clearing both logs makes the next call start from nothing; without it, messages already
        // checked would be returned again.
        m_Threads.outLog->Clear();
        m_Threads.inLog->Clear();
        return sent;
    }

    CInstrumentQL m_Ql;
};

// Builds a parameter message from its kind and four values.
PARAMETER_MESSAGE_TYPE Kind(int kind, int x1 = 0, int x2 = 0, int x3 = 0, int x4 = 0)
{
    PARAMETER_MESSAGE_TYPE message;
    // Must come before the assignments: it gives the fields not set here, such as Id, a defined
    // value. A test that needs an Id sets it on the returned message.
    ParameterMessageInit(&message);
    message.Kind = kind;
    message.Value1 = x1;
    message.Value2 = x2;
    message.Value3 = x3;
    message.Value4 = x4;
    return message;
}

// Text for failure output, one line per message with the values in hex.
std::string Show(const std::vector<Sent>& sent)
{
    std::string text;
    for (const Sent& s : sent) {
        char line[64];
        // The casts match %lx. Where unsigned long has 32 bits, the upper half of a value is not
        // shown, so two values that differ there print alike. Even with 16 hex digits for each
        // number the line fits into 64 characters.
        std::snprintf(line, sizeof(line), "%s w=%lx l=%lx [", s.toInput ? "IN" : "OUT", static_cast<unsigned long>(s.wParam),
                      static_cast<unsigned long>(s.lParam));
        text += line;
        for (BYTE b : s.bytes) {
            std::snprintf(line, sizeof(line), " %02X", b);
            text += line;
        }
        text += " ]\n";
    }
    return text;
}

// Flag that the expected wParam of an output message carries beside its byte count: the 15-byte
// identity reply is 15 | kMade, the single byte FA is 1 | kMade.
constexpr WPARAM kMade = OUT_MESSAGE_PROGRAM_MADE;

// Packs the wParam of an input-road message: the kind in the low 4 bits, the part in the 12 above,
// the sub-part in 12 bits from bit 16. The kind is not masked, so it must stay below 16. A
// sub-part of -1 becomes 0xFFF: kind 10, part 5, sub-part -1 gives 0x0FFF005A.
WPARAM PartWParam(int kind, int part, int sub)
{
    return static_cast<WPARAM>(kind) | static_cast<WPARAM>(part & 0xFFF) << 4 | static_cast<WPARAM>(sub & 0xFFF) << 16;
}

} // namespace

// Runs each kind through SendPartParameter and compares the result, the road and the exact bytes.
// A result of 1 means the message was dealt with here, 0 that it is left to the model's own
// builder or, for kind 271 on part 24, that the part has no such message.
TEST_F(ParameterTest, EachKindBuildsItsBytesAndTakesItsRoad)
{
    struct Case {
        const char* name;
        PARAMETER_MESSAGE_TYPE message;
        int part, sub, entry, value;
        // Plain ints rather than bytes, as SendPartParameter takes them. The order differs from
        // the wire: for kind 271 the input 87, 12, 64 goes out as 57 40 0C, that is MSB, LSB,
        // program.
        std::vector<int> bytes;  // the bytes argument (MSB, program, LSB)
        int result;
        std::vector<Sent> expected;
    };
    // The byte before F7 in a data set is the checksum: address and data bytes are summed and the
    // sum is filled up to a multiple of 128. For kind 400: 0x40 + 0x10 + 0x19 + 0x64 = 205, and
    // 256 - 205 = 51 = 0x33. Changing any address or value here means recomputing it. The two rows
    // of kind 403 show that its value is converted, not copied: 4400 gives 0x0400, 4399 gives
    // 0x03FD, three less rather than one.
    const std::vector<Case> cases = {
        {"176 controller", Kind(176), 5, 0, 7, 100, {}, 1,
         {{true, PartWParam(5, 5, 0), 3 << 24 | 7 << 12 | 100, {}}}},
        {"192 program", Kind(192), 5, 1, 128, 12, {}, 1, {{true, PartWParam(4, 5, 1), 12 << 4 | 3, {}}}},
        {"270 sound: bank MSB, bank LSB, program", Kind(270), 5, 0, -1, -1, {87, 12, 64}, 1,
         {{true, PartWParam(5, 5, 0), 3 << 24 | 0 << 12 | 87, {}},
          {true, PartWParam(5, 5, 0), 3 << 24 | 32 << 12 | 64, {}},
          {true, PartWParam(4, 5, 0), 12 << 4 | 3, {}}}},
        {"271 song part", Kind(271), 3, 0, -1, -1, {87, 12, 64}, 1,
         {{true, PartWParam(14, 3, 0), 0,
           {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x23, 0x06, 0x57, 0x40, 0x0C, 0x1C, 0xF7}}}},
        {"271 tone part", Kind(271), 19, 0, -1, -1, {87, 12, 64}, 1,
         {{true, PartWParam(11, 19, 0), 0,
           {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x00, 0x05, 0x57, 0x40, 0x0C, 0, 0, 0, 0, 0,
            0,    0,    0,    0,    0,    0x51, 0,    0,    0,    0,    0x19, 0xF7}}}},
        {"271 beyond the tone parts", Kind(271), 24, 0, -1, -1, {87, 12, 64}, 0, {}},
        {"280 identity reply", Kind(280), 5, 0, -1, -1, {}, 1,
         {{false, 15 | kMade, 0, {0xF0, 0x7E, 0x10, 0x06, 0x02, 0x41, 0x54, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0xF7}}}},
        {"349", Kind(349, 1, 2, 3, 4), 5, 0, -1, 5, {}, 1,
         {{false, 14 | kMade, 0, {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x02, 0x03, 0x04, 0x05, 0x71, 0xF7}}}},
        {"351 goes through the input thread", Kind(351, 1, 2, 3, 4), 5, 2, -1, 5, {}, 1,
         {{true, PartWParam(13, 5, 2), 0, {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x02, 0x03, 0x04, 0x05, 0x71, 0xF7}}}},
        {"352 value in nibbles", Kind(352, 1, 2, 3, 4), 5, 0, -1, 0xAB, {}, 1,
         {{false, 15 | kMade, 0,
           {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x02, 0x03, 0x04, 0x0A, 0x0B, 0x61, 0xF7}}}},
        {"371", Kind(371, 1, 2, 3, 4), 5, 0, -1, 5, {}, 1,
         {{false, 14 | kMade, 0, {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x02, 0x03, 0x04, 0x05, 0x71, 0xF7}}}},
        {"376 takes the first byte", Kind(376, 1, 2, 3, 4), 5, 0, -1, 5, {9, 0, 0}, 1,
         {{false, 14 | kMade, 0, {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x02, 0x03, 0x04, 0x09, 0x6D, 0xF7}}}},
        {"400 GS", Kind(400, 0x40, 0x10, 0x19), 5, 0, -1, 100, {}, 1,
         {{false, 11 | kMade, 0, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x10, 0x19, 0x64, 0x33, 0xF7}}}},
        {"402 GS through the input thread", Kind(402, 0x40, 0x10, 0x19), 5, 0, -1, 100, {}, 1,
         {{true, PartWParam(10, 5, 0), 0, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x10, 0x19, 0x64, 0x33, 0xF7}}}},
        {"403 at 4400", Kind(403, 0x40, 0x10, 0x17), 5, 0, -1, 4400, {}, 1,
         {{false, 14 | kMade, 0,
           {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x10, 0x17, 0x00, 0x04, 0x00, 0x00, 0x15, 0xF7}}}},
        {"403 at 4399", Kind(403, 0x40, 0x10, 0x17), 5, 0, -1, 4399, {}, 1,
         {{false, 14 | kMade, 0,
           {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x10, 0x17, 0x00, 0x03, 0x0F, 0x0D, 0x7A, 0xF7}}}},
        {"405", Kind(405, 0x50, 0x11, 0x17), 5, 0, -1, 130, {}, 1,
         {{false, 12 | kMade, 0, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x50, 0x11, 0x17, 0x00, 0x02, 0x06, 0xF7}}}},
        {"801", Kind(801, 0x7E, 0x7F, 0x09, 0x01), 5, 0, -1, 0, {}, 1,
         {{false, 6 | kMade, 0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}}},
        {"802 GS data set", Kind(802, 0x40, 0x00, 0x7F, 0x00), 5, 0, -1, 0, {}, 1,
         {{false, 11 | kMade, 0, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}}}},
        {"900", Kind(900, 1, 1, 1, 1), 5, 0, 3, 100, {}, 1,
         {{false, 13 | kMade, 0, {0xF0, 0x7F, 0x7F, 0x04, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x03, 0x64, 0xF7}}}},
        {"401 master volume also to the own address", Kind(401, 0x40, 0x00, 0x04), 5, 0, -1, 100, {}, 1,
         {{false, 11 | kMade, 0, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x64, 0x58, 0xF7}},
          {false, 14 | kMade, 0, {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x02, 0x00, 0x00, 0x05, 0x64, 0x15, 0xF7}}}},
        {"250 start", Kind(250), 5, 0, -1, 0, {}, 1, {{false, 1 | kMade, 0xFA, {}}}},
        {"252 stop", Kind(252), 5, 0, -1, 0, {}, 1, {{false, 1 | kMade, 0xFC, {}}}},
        {"380 below 3 is 376", Kind(380, 1, 2, 3, 4), 5, 0, 2, 5, {}, 1,
         {{false, 14 | kMade, 0, {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x02, 0x03, 0x04, 0x05, 0x71, 0xF7}}}},
        {"380 from 3 is the model's 375", Kind(380, 1, 2, 3, 4), 5, 0, 3, 5, {}, 0, {}},
        {"382 at 0 is 376", Kind(382, 1, 2, 3, 4), 5, 0, 0, 5, {}, 1,
         {{false, 14 | kMade, 0, {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x02, 0x03, 0x04, 0x05, 0x71, 0xF7}}}},
        {"a model's kind", Kind(504), 5, 0, -1, 5, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Works on a copy, because the call may rewrite the message: kinds 380 and 381 are turned
        // into another kind in place.
        PARAMETER_MESSAGE_TYPE message = c.message;
        EXPECT_EQ(c.result, m_Ql.SendPartParameter(c.part, c.sub, c.entry, c.value,
                                                   c.bytes.empty() ? nullptr : c.bytes.data(), &message, &m_App));
        std::vector<Sent> sent = Take();
        // An assertion, not an expectation: with differing sizes the loop below would index past
        // the end of one list.
        ASSERT_EQ(c.expected.size(), sent.size()) << Show(sent);
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(c.expected[i].toInput, sent[i].toInput) << i;
            EXPECT_EQ(c.expected[i].wParam, sent[i].wParam) << i << "\n" << Show(sent);
            EXPECT_EQ(c.expected[i].lParam, sent[i].lParam) << i;
            EXPECT_EQ(c.expected[i].bytes, sent[i].bytes) << i << "\n" << Show(sent);
        }
    }
    // Entry 2 already gives 375 for kind 381, whereas kind 380 with an entry below 3 becomes 376.
    // The caller sees the change in its own message, which is how the model's builder learns the
    // kind.
    PARAMETER_MESSAGE_TYPE model = Kind(381);
    m_Ql.SendPartParameter(5, 0, 2, 0, nullptr, &model, &m_App);
    EXPECT_EQ(375, model.Kind);  // handed on to the model's builder as 375
}

// With kind 0 the Id decides: 200 counts as handled without a message, 7 is left to the model. A
// null message counts as handled as well. None of the three calls may put anything on a road.
TEST_F(ParameterTest, KindZeroTakesItsControllerFromTheId)
{
    PARAMETER_MESSAGE_TYPE message = Kind(0);
    message.Id = 200;
    EXPECT_EQ(1, m_Ql.SendPartParameter(5, 0, -1, 5, nullptr, &message, &m_App));  // nothing, handled
    message.Id = 7;
    EXPECT_EQ(0, m_Ql.SendPartParameter(5, 0, -1, 5, nullptr, &message, &m_App));  // the model's
    EXPECT_EQ(1, m_Ql.SendPartParameter(5, 0, -1, 5, nullptr, nullptr, &m_App));
    EXPECT_TRUE(Take().empty());
}

// The result is 1 although nothing is sent, so the caller does not pass the message on to the
// model. The logged number is the part plus one for 30, while the negative -3 is shown as it is.
TEST_F(ParameterTest, AChannelMessageForAMissingPartIsLoggedNotSent)
{
    PARAMETER_MESSAGE_TYPE message = Kind(176);
    EXPECT_EQ(1, m_Ql.SendPartParameter(30, 0, 7, 100, nullptr, &message, &m_App));
    message = Kind(192);
    EXPECT_EQ(1, m_Ql.SendPartParameter(-3, 0, 128, 1, nullptr, &message, &m_App));
    EXPECT_TRUE(Take().empty());
    auto markers = m_App.LogMarkers();
    ASSERT_EQ(2u, markers.size());
    EXPECT_EQ("Want to send a MIDI message\nto part 31 of Zorvan QL-4m.\nBut Zorvan QL-4m has max. 24 parts available",
              markers[0]);
    EXPECT_EQ("Want to send a MIDI message\nto part -3 of Zorvan QL-4m.\nBut Zorvan QL-4m has max. 24 parts available",
              markers[1]);
}

// Two ways to have no receive channel: no table at all, and a table whose channel is 0xFF. In
// both, SendPartParameter returns 1, PostValue returns 3, and each attempt leaves a log line.
TEST_F(ParameterTest, APartWithoutChannelSendsAndPostsNothing)
{
    Input(m_Ql)->m_ThruPortCount.store(0);
    CInstrumentPart* part = m_Ql.m_Parts[5];
    // The pointer is kept because the table is put back below, where the second half of the test
    // writes the unset channel into it.
    PART_LUT* lut = part->GetPartLut();
    part->SetPartLut(nullptr);  // no table: receive channel -1
    for (int kind : {176, 192, 270}) {
        PARAMETER_MESSAGE_TYPE message = Kind(kind);
        const int bytes[3] = {0, 1, 0};
        EXPECT_EQ(1, m_Ql.SendPartParameter(5, 0, 7, 100, bytes, &message, &m_App)) << kind;
    }
    EXPECT_EQ(3, part->PostValue(7, 100, nullptr, 5, 0));
    EXPECT_EQ(3, part->PostValue(PART_PARAMETER_PROGRAM, 1, nullptr, 5, 0));
    part->SetPartLut(lut);
    {
        CPartLutLock lock(lut);
        lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CHANNEL_SONG] = 0xFF;  // unset
    }
    PARAMETER_MESSAGE_TYPE message = Kind(176);
    EXPECT_EQ(1, m_Ql.SendPartParameter(5, 0, 7, 100, nullptr, &message, &m_App));
    EXPECT_EQ(3, part->PostValue(7, 100, nullptr, 5, 0));
    EXPECT_TRUE(Take().empty());
    // Four sends were dropped: kinds 176, 192 and 270 without a table, and 176 with the unset
    // channel. The three lines counted next come from the PostValue calls, two without a table and
    // one with it.
    EXPECT_EQ(4u, m_Log.CountContaining("; message of kind"));
    EXPECT_EQ(3u, m_Log.CountContaining("not posted"));
}

// Values just outside 0 to 127, or far outside, in each place they can enter: controller number,
// value, address byte, bank and entry. The whole message is refused, with result 1 and one log
// line per case.
TEST_F(ParameterTest, AValueADataByteCannotHoldIsRefused)
{
    struct Case {
        PARAMETER_MESSAGE_TYPE message;
        int entry, value;
        std::vector<int> bytes;
    };
    // These inputs must be checked before they are narrowed to a byte. Cut to 8 bits, 0x17F would
    // become 0x7F and the message would pass for the valid GS data set of kind 802.
    const Case cases[] = {
        {Kind(176), 7, 200, {}},          {Kind(176), 7, -1, {}},          {Kind(176), 130, 1, {}},
        {Kind(192), 128, 128, {}},        {Kind(400, 0x40, 0x10, 0x19), -1, 128, {}},
        {Kind(349, 0x80, 0, 0, 0), -1, 1, {}}, {Kind(802, 0x40, 0x00, 0x17F, 0), -1, 0, {}},
        {Kind(270), -1, -1, {0xFF, 1, 0}}, {Kind(271), -1, -1, {0, 1, 0x80}}, {Kind(900, 1, 1, 1, 1), 3, 300, {}},
    };
    for (const Case& c : cases) {
        PARAMETER_MESSAGE_TYPE message = c.message;
        EXPECT_EQ(1, m_Ql.SendPartParameter(5, 0, c.entry, c.value, c.bytes.empty() ? nullptr : c.bytes.data(),
                                            &message, &m_App))
            << c.message.Kind;
    }
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(std::size(cases), m_Log.CountContaining("(a data byte holds 0 to 127)"));
}

// The controller mode of the part picks the form for parameters up to 127: an address message in
// mode 0, a channel message in mode 1. The first call passes no part, so number 5 alone has to
// find it.
TEST_F(ParameterTest, ApplyPartParameterChoosesChannelOrAddressMessages)
{
    CInstrumentPart* part = m_Ql.m_Parts[5];
    // Controller mode 0: the part parameter's own address (Volume: GS 40 1x 19, song part 5 is 16).
    m_Ql.ApplyPartParameter(nullptr, 5, -1, 7, 100, nullptr, &m_App, nullptr, 0);
    std::vector<Sent> sent = Take();
    ASSERT_EQ(1u, sent.size()) << Show(sent);
    EXPECT_EQ((Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x16, 0x19, 0x64, 0x2D, 0xF7}), sent[0].bytes);
    // The sub-part -1 of the call arrives as 0xFFF, the 12-bit form of "no sub-part".
    EXPECT_EQ(PartWParam(10, 5, 0xFFF), sent[0].wParam);

    // Controller mode 1: channel messages; with a sub-part the value goes into its table too.
    part->SetControllerValue(PART_PARAMETER_CONTROLLER_MODE, -1, 1, false);
    Input(m_Ql)->m_ThruPortCount.store(0);
    m_Ql.ApplyPartParameter(part, 5, 0, 7, 100, nullptr, &m_App, nullptr, 0);
    m_Ql.ApplyPartParameter(part, 5, -1, PART_PARAMETER_PROGRAM, 12, nullptr, &m_App, nullptr, 0);
    m_Ql.ApplyPartParameter(part, 5, -1, 169, 12, nullptr, &m_App, nullptr, 0);  // no message for it
    sent = Take();
    // Three calls, but not one message each: the volume with sub-part 0 gives two, the table's
    // value and the channel message, the program gives one, and parameter 169 gives none.
    ASSERT_EQ(3u, sent.size()) << Show(sent);
    EXPECT_TRUE(sent[0].toInput);  // the table's value
    EXPECT_EQ(PartWParam(5, 5, 0), sent[0].wParam);
    EXPECT_EQ(3 << 24 | 7 << 12 | 100, sent[0].lParam);
    // A short message packed with its first byte lowest: B3 is a control change on channel 3
    // counted from 0, 07 the controller, 0x64 the value 100.
    EXPECT_EQ(0x6407B3, sent[1].lParam);
    // A parameter above 127 keeps its address message whatever the controller mode.
    EXPECT_EQ((Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x16, 0x01, 0x0C, 0x1D, 0xF7}), sent[2].bytes);
}

// With a file and a last argument of 1, ApplyPartParameter writes a report in place of sending.
// The value argument 0 does not appear in the text: the numbers come from the part's table.
TEST_F(ParameterTest, TheReportModeWritesReceivedAndDefinedValues)
{
    CInstrumentPart* part = m_Ql.m_Parts[5];
    {
        PART_LUT* lut = part->GetPartLut();
        CPartLutLock lock(lut);
        BYTE received = 90, defined = 100;
        // Received and defined value are set to different numbers, so the report shows which one
        // stands on which side of the arrow.
        SubPartLutSetValue(&lut->DefaultSubPart, 7, &received, &defined, nullptr);
    }
    std::FILE* file = std::tmpfile();
    ASSERT_NE(nullptr, file);
    m_Ql.ApplyPartParameter(part, 5, 0, 7, 0, nullptr, &m_App, file, 1);
    m_Ql.ApplyPartParameter(part, 5, -1, 10, 0, nullptr, &m_App, file, 1);
    m_Ql.ApplyPartParameter(part, 5, -1, 10, 0, nullptr, &m_App, file, 2);  // writes nothing
    // The stream was just written to; C requires a repositioning before it may be read.
    std::rewind(file);
    char text[128] = {};
    // One byte of the buffer stays free, and the comparison uses the count read, so a longer
    // report is not mistaken for the expected one.
    size_t n = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    EXPECT_EQ(" ;  090  ==>  100  ; [ C ]", std::string(text, n));  // pan 64 is the centre
}

// Follows one sound choice through its outcomes: sent and stored when it is given as a patch,
// posted when it is given as a key, and refused with 0 and no message when the sound, part or
// sub-part does not exist.
TEST_F(ParameterTest, SelectPartSoundSendsPostsAndStoresTheSound)
{
    ASSERT_EQ(0, m_Ql.AllocateSounds(2));
    // The patch arguments run program, MSB, LSB here, while the patch array below runs MSB, LSB,
    // program. Mixing them up selects a sound that is not in the list.
    SoundSetPatch(m_Ql.GetSound(0), 12, 87, 64);
    SoundSetPatch(m_Ql.GetSound(1), 13, 87, 64);
    CInstrumentPart* part = m_Ql.m_Parts[3];
    const BYTE patch[3] = {87, 64, 12};
    EXPECT_EQ(1, m_Ql.SelectPartSound(nullptr, 3, -1, nullptr, patch, true, 1, &m_App));
    std::vector<Sent> sent = Take();
    ASSERT_EQ(1u, sent.size()) << Show(sent);
    EXPECT_EQ(PartWParam(14, 3, 0xFFF), sent[0].wParam);
    // Byte 13 is the program: seven header bytes, four address bytes, then MSB, LSB and program.
    EXPECT_EQ(0x0C, sent[0].bytes[13]);
    int program = 0, msb = 0, lsb = 0;
    part->GetDefinedPatch(-1, &program, &msb, &lsb);
    EXPECT_EQ(12, program);
    EXPECT_EQ(87, msb);
    EXPECT_EQ(64, lsb);
    ASSERT_EQ(1u, m_App.m_TableViewUpdates.size());
    EXPECT_EQ((std::vector<int>{1, 3, -1}), m_App.m_TableViewUpdates[0]);

    // A sound key holds the program in the low byte, the MSB above it and the LSB above that: 13,
    // 87, 64 gives 0x40570D.
    const int key = 13 | 87 << 8 | 64 << 16;
    // The part passed in counts, not the number: the call says 0, yet the message below names part
    // 3.
    EXPECT_EQ(0, m_Ql.SelectPartSound(part, 0, -1, &key, nullptr, false, 0, &m_App));  // posted, not stored
    sent = Take();
    ASSERT_EQ(1u, sent.size()) << Show(sent);
    EXPECT_EQ(PartWParam(6, 3, 0xFFF), sent[0].wParam);
    // The key moves up four bits to make room for the 3 in the low ones, giving 0x40570D3.
    EXPECT_EQ(static_cast<LPARAM>(key) << 4 | 3, sent[0].lParam);

    // Read as a key, 99 is program 99 with both banks 0, which neither of the two sounds has.
    const int unknown = 99;
    EXPECT_EQ(0, m_Ql.SelectPartSound(part, 0, -1, &unknown, nullptr, true, 1, &m_App));
    EXPECT_EQ(0, m_Ql.SelectPartSound(nullptr, 40, -1, &key, nullptr, true, 1, &m_App));
    EXPECT_EQ(0, m_Ql.SelectPartSound(part, 0, 0, &key, nullptr, true, 1, &m_App));  // no sub-part 0
    EXPECT_TRUE(Take().empty());
}
