// Part values that the input thread turns into messages (TM_IN_PART_MESSAGE and the values it maps):
// sounds and parameters by controller mode, their destination by operation mode, and the arranger's
// own part messages.
#include <gtest/gtest.h>

#include "tests/app/arranger/threads/ThreadTestSupport.h"

namespace {

Bytes GsSet(BYTE a, BYTE b, BYTE c, BYTE value)
{
    int sum = (a + b + c + value) % 128;
    return {0xF0, 0x41, 0x10, 0x42, 0x12, a, b, c, value, static_cast<BYTE>(sum ? 128 - sum : 0), 0xF7};
}

WPARAM PartWParam(int kind, int part, int subPart)
{
    return static_cast<WPARAM>(kind) | static_cast<WPARAM>(part & 0xFFF) << 4 | static_cast<WPARAM>(subPart & 0xFFF) << 16;
}

class PartValueTest : public MidiThreadsTest {
protected:
    void SetUp() override
    {
        MidiThreadsTest::SetUp();
        PrepareArranger();
        SetMode(OPERATION_MODE_STYLES_THRU);
        ThruOn(m_QL);
    }
    std::vector<Bytes> Out()
    {
        SyncInput(m_QL);
        SyncOutput(m_QL);
        std::vector<Bytes> got = m_QLPeer->Received();
        m_QLPeer->ClearTrace();
        return got;
    }
    void ControllerMode(int part, int mode)
    {
        PART_LUT* lut = Lut(m_QL, part);
        CPartLutLock lock(lut);
        lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CONTROLLER_MODE] = static_cast<BYTE>(mode);
    }
    void Defined(int part, int row, int value)
    {
        PART_LUT* lut = Lut(m_QL, part);
        CPartLutLock lock(lut);
        lut->DefaultSubPart.DefinedValues[row] = static_cast<BYTE>(value);
    }
};

struct ValueCase {
    const char* name;
    int controllerMode;
    int kind;
    int part;
    LPARAM lParam;
    std::vector<Bytes> out;
};

TEST_F(PartValueTest, SoundsAndParametersByControllerMode)
{
    Defined(0, PART_PARAMETER_BANK_MSB, 0x10);
    Defined(0, PART_PARAMETER_BANK_LSB, 0x02);
    const ValueCase cases[] = {
        {"program in controller mode 1", 1, PART_MESSAGE_PROGRAM, 0, 0x05 << 4 | 0,
         {{0xB0, 0x00, 0x10}, {0xB0, 0x20, 0x02}, {0xC0, 0x05}}},
        {"program in controller mode 0", 0, PART_MESSAGE_PROGRAM, 0, 0x05 << 4 | 0, {GsSet(0x00, 0x02, 0x10, 0x05)}},
        {"sound key", 0, PART_MESSAGE_PATCH_KEY, 3, 0x071122 << 4 | 3, {GsSet(0x03, 0x07, 0x11, 0x22)}},
        {"volume of a song part", 0, PART_MESSAGE_CONTROLLER, 0, 0 << 24 | 7 << 12 | 100, {GsSet(0x40, 0x11, 0x19, 100)}},
        {"volume in controller mode 1", 1, PART_MESSAGE_CONTROLLER, 0, 0 << 24 | 7 << 12 | 100, {{0xB0, 0x07, 100}}},
        {"all sounds off in controller mode 0", 0, PART_MESSAGE_CONTROLLER, 0, 0 << 24 | 120 << 12 | 0,
         {{0xB0, 0x78, 0x00}}},
        {"a part beyond the instrument's", 0, PART_MESSAGE_PROGRAM, 30, 0x05 << 4, {}},
        {"a program without a part", 0, PART_MESSAGE_PROGRAM, -1, 0x05 << 4, {}},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.part >= 0 && c.part < 24)
            ControllerMode(c.part, c.controllerMode);
        PostIn(m_QL, TM_IN_PART_MESSAGE, PartWParam(c.kind, c.part, -1), c.lParam);
        EXPECT_EQ(c.out, Out());
    }
    // Every part message asks for an update of the table pane.
    EXPECT_EQ(8u, m_App.TableViewUpdates().size());
}

// While the instrument controls its parts (modes 0, 3, 6) its own output thread gets the messages;
// otherwise the THRU targets do, and nothing goes out while none is connected.
TEST_F(PartValueTest, DestinationByOperationMode)
{
    ASSERT_EQ(0, m_QL.SetMidiThru(&m_App.m_Settings, true));
    ASSERT_EQ(0, m_QL.GetInputThread()->GetThruPortCount());
    for (int mode : {1, 4, 2, 5}) {
        SCOPED_TRACE(mode);
        SetMode(mode);
        PostIn(m_QL, TM_IN_PART_MESSAGE, PartWParam(PART_MESSAGE_CONTROLLER, 0, -1), 7 << 12 | 90);
        EXPECT_TRUE(Out().empty());
    }
    for (int mode : {0, 3, 6}) {
        SCOPED_TRACE(mode);
        SetMode(mode);
        PostIn(m_QL, TM_IN_PART_MESSAGE, PartWParam(PART_MESSAGE_CONTROLLER, 0, -1), 7 << 12 | 90);
        EXPECT_EQ((std::vector<Bytes>{GsSet(0x40, 0x11, 0x19, 90)}), Out());
    }
}

// The part's sound and parameters as the instrument sends them while THRU is on: routed through
// the input thread (kinds 4, 5, 10).
TEST_F(PartValueTest, RoutedMessagesOfTheInstrument)
{
    ASSERT_GT(m_QL.GetInputThread()->GetThruPortCount(), 0);
    // A GS part message whose offset has no part parameter goes on as it is, F7 included.
    const BYTE other[11] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x15, 0x05, 0x00, 0xF7};
    MIDI_MESSAGE message;
    MidiMessageSet(&message, other, 11);
    m_QL.SendMessage(&message, 5, 1, -1, PART_MESSAGE_GS);
    std::vector<Bytes> out = Out();
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(GsSet(0x40, 0x11, 0x15, 0x05), out[0]);
    // Offset 0: the part's sound, bank MSB from byte 8, program from byte 9, LSB 4.
    const BYTE sound[12] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x00, 0x10, 0x22, 0x00, 0xF7};
    MidiMessageSet(&message, sound, 12);
    m_QL.SendMessage(&message, 5, 1, -1, PART_MESSAGE_GS);
    EXPECT_EQ((std::vector<Bytes>{GsSet(0x01, 0x04, 0x10, 0x22)}), Out());
    // A control change of an enabled part: its parameter.
    const BYTE volume[3] = {0xB1, 0x07, 0x50};
    MidiMessageSet(&message, volume, 3);
    m_QL.SendMessage(&message, 0, 1, -1, 1);
    EXPECT_EQ((std::vector<Bytes>{GsSet(0x40, 0x12, 0x19, 0x50)}), Out());
    // Kinds without handling take their slot all the same: the sender's ring never fills.
    for (int i = 0; i < 70; ++i) {
        MidiMessageSet(&message, other, 11);
        m_QL.SendMessage(&message, 5, 1, -1, 13);
    }
    SyncInput(m_QL);
    EXPECT_EQ(0u, OutputRings[1].lost.load());
    EXPECT_EQ(0u, m_World.Log().CountContaining("was not taken"));
}

} // namespace
