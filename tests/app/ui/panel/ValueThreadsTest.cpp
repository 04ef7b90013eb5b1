// Controls bound to a part's table read and write it under the table's lock while the input
// thread changes the table: sub-parts added and removed, values written.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/instruments/Instruments.h"
#include "app/midi/AppMidi.h"
#include "app/shared/ThreadMessages.h"
#include "app/ui/panel/CPanelKnob.h"
#include "app/ui/panel/CPanelSwitch.h"
#include "app/ui/panel/CPanelValue.h"
#include "platform/thread/Thread.h"
#include "tests/app/instruments/FakeInstrumentApplication.h"
#include "tests/app/instruments/ThreadHandshake.h"
#include "tests/support/TestWorld.h"

namespace {

// Checks that panel values, knobs and switches follow a part's table as it is at the moment of
// access, even while sub-parts disappear and return. The fixture starts a sixteen-part module with
// real MIDI threads, because a part has its table only with an input thread linked. The tests then
// change the tables through the module or from a thread of their own and compare what the controls
// report. The last test does the same for controls bound to plain variables, which are shared
// through PanelStore.
class ValueThreadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LongMessageRingsReset();
        m_App.Install();
        m_App.m_StartingUp = true;
        // The factories have to be in place before StartMidiThreads, which gets its threads from
        // them.
        m_App.m_MakeInput = [] { return AfxBeginThread<CInputMIDI>(THREAD_PRIORITY_NORMAL); };
        m_App.m_MakeOutput = [] { return AfxBeginThread<COutputMIDI>(THREAD_PRIORITY_NORMAL); };
        m_Module.m_TypeId = INSTRUMENT_SOUND_MODULE;
        m_App.m_Instruments[INSTRUMENT_SOUND_MODULE] = &m_Module;
        // Parts come first, then their rings, the threads and the link between threads and ports.
        // The tables are filled last because they need the linked input thread.
        ASSERT_EQ(0, m_Module.AllocateParts(16, &m_App));
        m_Module.AssignRings();
        m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_SOUND_MODULE)->m_Enabled = 1;
        m_Module.StartMidiThreads(&m_App);
        ASSERT_NE(nullptr, m_Module.GetInputThread());
        ASSERT_TRUE(InitMidiThreads(m_Module, INSTRUMENT_SOUND_MODULE, false));
        m_Module.BindPortThreads(&m_App);
        for (int i = 0; i < 16; ++i) {
            CInstrumentPart* part = m_Module.m_Parts[i];
            PartLutInitDefaults(part->GetPartLut(), 0, 0, part, false, true, &m_App);
            CPartLutLock lock(part->GetPartLut());
            // Gives each part the channel of its own index, so part 3 is on channel 3.
            part->GetPartLut()->DefaultSubPart.DefinedValues[PART_PARAMETER_CHANNEL_SONG] = static_cast<BYTE>(i);
        }
    }

    // The threads work on the module and the application, so they must end before these members
    // are destroyed.
    void TearDown() override { m_Module.StopMidiThreads(true, &m_App); }

    PART_LUT* Lut(int part) { return m_Module.m_Parts[part]->GetPartLut(); }

    TestWorld m_World;
    FakeInstrumentApplication m_App;
    CInstrument m_Module;
};

} // namespace

TEST_F(ValueThreadsTest, AControlOfASubPartThatTheInputThreadRemovedReadsNothing)
{
    PART_LUT* lut = Lut(3);
    ASSERT_EQ(0, PartLutAddSubPart(lut, true));
    ASSERT_EQ(0, PartLutAddSubPart(lut, true));
    CPanelKnob knob;
    knob.SetPosition(100, 100, 20);
    // This default is what the knob must report once its sub-part is gone.
    knob.SetDefault(64);
    knob.BindPart(&m_Module, 3, 1, 7);
    ASSERT_TRUE(knob.HitTest(POINT{110, 95}));
    ASSERT_TRUE(knob.Drag(110, 100));
    // Read before the lock below is taken, since the knob locks the table itself.
    const int dragged = knob.GetValue();
    {
        CPartLutLock lock(lut);
        EXPECT_EQ(dragged, lut->SubParts[1].DefinedValues[7]);
    }

    // The input thread removes the sub-part (table command 24) and grows the tables again.
    m_Module.m_Parts[3]->DeleteSubPart(1);
    {
        CPartLutLock lock(lut);
        // Asserted straight after the call, so DeleteSubPart must not return before the input
        // thread has removed the sub-part.
        ASSERT_EQ(1, lut->SubPartCount);
    }
    EXPECT_EQ(64, knob.GetValue());
    EXPECT_FALSE(knob.Drag(110, 120));
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(0, PartLutAddSubPart(lut, true));
    // A sub-part 1 exists again: the knob reads the new table, whatever was written there.
    {
        CPartLutLock lock(lut);
        lut->SubParts[1].DefinedValues[7] = 21;
        lut->SubParts[1].DefinedFlags[7] = 1;
    }
    BYTE active = 0;
    EXPECT_EQ(21, knob.GetValue(&active));
    EXPECT_EQ(1, active);

    // A part without table (no input thread linked) reads nothing either.
    CPanelValue value;
    // Part 40 lies beyond the sixteen parts of the module.
    value.BindPart(&m_Module, 40, PANEL_SUBPART_DEFAULT, 7);
    int read = -1;
    EXPECT_FALSE(value.Read(&read));
    EXPECT_FALSE(value.Write(1));
}

TEST_F(ValueThreadsTest, ReadsAndWritesWhileAnotherThreadReshapesTheTable)
{
    PART_LUT* lut = Lut(5);
    ASSERT_EQ(0, PartLutAddSubPart(lut, true));
    std::atomic<bool> stop{false};
    // The input thread's part: sub-parts come and go, values are written.
    std::thread input([&] {
        // Even rounds add a sub-part and odd rounds remove the last one, so the count swings
        // between 1 and 2. Sub-part 0 stays throughout while sub-part 1 comes and goes.
        for (int round = 0; !stop.load(); ++round) {
            if (round % 2 == 0) {
                PartLutAddSubPart(lut, true);
            } else {
                int count;
                {
                    // The lock is released again before the removal. The count stays valid in
                    // between because no other thread adds or removes sub-parts.
                    CPartLutLock lock(lut);
                    count = lut->SubPartCount;
                }
                if (count > 1)
                    PartLutRemoveSubPart(lut, count - 1);
            }
            CPartLutLock lock(lut);
            lut->DefaultSubPart.DefinedValues[10] = static_cast<BYTE>(round & 0x7F);
            if (lut->SubPartCount > 0)
                lut->SubParts[0].DefinedValues[10] = static_cast<BYTE>(round & 0x7F);
        }
    });
    CPanelValue defaultTable;
    defaultTable.BindPart(&m_Module, 5, PANEL_SUBPART_DEFAULT, 10);
    CPanelValue firstSub;
    firstSub.BindPart(&m_Module, 5, 0, 10);
    CPanelValue lastSub;
    // Bound to the sub-part that comes and goes. Its reads and writes may succeed or fail, so
    // their results are not checked.
    lastSub.BindPart(&m_Module, 5, 1, 10);
    CPanelSwitch item;
    item.BindPart(&m_Module, 5, PANEL_SUBPART_ACTIVE, 10);
    int reads = 0;
    for (int i = 0; i < 20000; ++i) {
        // Reset on each pass, so that a failed read leaves -1 and not the value of the pass
        // before.
        int value = -1;
        if (defaultTable.Read(&value))
            ++reads;
        EXPECT_LE(value, 127);
        firstSub.Read(&value);
        lastSub.Write(i & 0x7F);
        lastSub.Read(&value);
        item.IsOn();
        if (i % 100 == 0)
            item.Toggle();
    }
    stop.store(true);
    // The thread uses locals of this test and must be joined before they go. The checks before
    // this point are EXPECTs, as an early return with the thread still running would end the
    // program.
    input.join();
    // The default table exists whatever happens to the sub-parts, so none of its reads may fail.
    EXPECT_EQ(20000, reads);
}

TEST(PanelValueBinding, ModelValuesAreReadAndWrittenWhole)
{
    std::int32_t number = 0;
    BYTE flag = 0;
    CPanelValue value;
    value.BindInt(&number);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // The counter runs upwards from 0, so a negative number read below would be a value caught
        // half written.
        for (int i = 0; !stop.load(); ++i) {
            PanelStore(&number, i);
            PanelStore(&flag, static_cast<BYTE>(i & 1));
        }
    });
    CPanelValue byte;
    BYTE content = 0;
    byte.BindByte(&content, &flag);
    for (int i = 0; i < 20000; ++i) {
        int read = 0;
        bool active = false;
        EXPECT_TRUE(value.Read(&read));
        EXPECT_GE(read, 0);
        byte.Read(&read, &active);
    }
    stop.store(true);
    writer.join();
    // This value was bound to a number without a flag, so there is nothing to set active.
    EXPECT_FALSE(value.SetActive(true));
}
