// The panes read the input thread's tables while the thread adds, removes and changes sub-tables,
// and write them (mute) only under the table's lock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/instruments/Instruments.h"
#include "app/midi/AppMidi.h"
#include "app/shared/ThreadMessages.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CTableView.h"
#include "platform/thread/Thread.h"
#include "tests/app/instruments/ThreadHandshake.h"
#include "tests/app/ui/views/FakeViewApplication.h"
#include "tests/support/TestWorld.h"

namespace {

// Runs the sound module with sixteen song parts and live input and output threads. The starting-up
// flag stays set through the whole setup and drops only after the last part is enabled; then the
// mode becomes song editor.
class ViewThreadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LongMessageRingsReset();
        m_App.Install();
        m_App.m_StartingUp = true;
        m_App.m_MakeInput = [] { return AfxBeginThread<CInputMIDI>(THREAD_PRIORITY_NORMAL); };
        m_App.m_MakeOutput = [] { return AfxBeginThread<COutputMIDI>(THREAD_PRIORITY_NORMAL); };
        m_Module.m_TypeId = INSTRUMENT_SOUND_MODULE;
        m_Module.m_MakerName = "Maker";
        m_Module.m_ModelName = "Module";
        m_App.m_Instruments[INSTRUMENT_SOUND_MODULE] = &m_Module;
        m_App.m_List = {INSTRUMENT_SOUND_MODULE};
        ASSERT_EQ(0, m_Module.AllocateParts(16, &m_App));
        m_Module.AssignRings();
        m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_SOUND_MODULE)->m_Enabled = 1;
        m_Module.StartMidiThreads(&m_App);
        ASSERT_NE(nullptr, m_Module.GetInputThread());
        ASSERT_TRUE(InitMidiThreads(m_Module, INSTRUMENT_SOUND_MODULE, false));
        m_Module.BindPortThreads(&m_App);
        for (int i = 0; i < 16; ++i) {
            CInstrumentPart* part = m_Module.m_Parts[i];
            part->m_Kind = PART_KIND_SONG;
            PartLutInitDefaults(part->GetPartLut(), 0, 0, part, false, true, &m_App);
            // Held to the end of the iteration, so the channel, the key and the enabling of one
            // part fall under a single lock.
            CPartLutLock lock(part->GetPartLut());
            part->GetPartLut()->DefaultSubPart.DefinedValues[PART_PARAMETER_CHANNEL_SONG] = static_cast<BYTE>(i);
            part->GetPartLut()->DefaultSubPart.DefinedKey = 0;
            part->SetEnabled(true);
        }
        m_App.m_StartingUp = false;
        m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_SONG_EDITOR);
    }

    void TearDown() override { m_Module.StopMidiThreads(true, &m_App); }

    TestWorld m_World;
    FakeViewApplication m_App;
    CInstrument m_Module;
};

}  // namespace

// Two threads work on parts 0 to 3 at once: the changer reshapes the tables while the test thread
// rebuilds both panes 200 times and flips a mute value. The rows in the trees depend on timing, so
// only the single top row of the table pane and the success of the part pane are checked.
TEST_F(ViewThreadsTest, RebuildsReadTheTablesWhileTheInputThreadChangesThem)
{
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        int round = 0;
        while (!stop.load()) {
            CInstrumentPart* part = m_Module.m_Parts[round % 4];
            // The remainders of 4, 5 and 3 mix part, count and reset: round 7 gives part 3 three
            // sub-parts without a reset, round 9 gives part 1 five and then resets it.
            part->CreateSubParts(1 + round % 5, true);
            m_Module.PostToInput(TM_IN_LUT_SET_CC, LutSetCcWParam(LUT_CC_NO_CHANNEL, 7),
                                 LutSetCcLParam(LUT_COMMAND_DEFINED_VALUE, 0, round % 4));
            if (round % 3 == 0)
                part->ResetInputTable();
            ++round;
        }
    });
    for (int i = 0; i < 200; ++i) {
        VIEW_NODES table;
        CTableView::BuildTableNodes(&m_App, TABLE_VIEW_STATE(), &table);
        ASSERT_EQ(1u, table.size());
        VIEW_NODES parts;
        ASSERT_TRUE(CPartView::BuildPartNodes(&m_App, &parts));
        // The mute switch, written under the table's lock.
        PART_LUT* lut = nullptr;
        ASSERT_EQ(0, m_Module.GetPartLut(&lut, i % 4));
        {
            // The block limits the lock to the flip, so it is released before IsPartMuted is
            // called on the same part.
            CPartLutLock lock(lut);
            BYTE& value = lut->DefaultSubPart.DefinedValues[PART_PARAMETER_RX_SONG];
            value = value == 0 ? 1 : 0;
        }
        // Called for the read alone; its answer is not checked, since the changer may reset the
        // same part between the flip and this call.
        CTableView::IsPartMuted(&m_Module, i % 4);
    }
    // The changer looks at the flag only between rounds, so the join waits for the round in
    // progress to finish.
    stop.store(true);
    changer.join();
}
