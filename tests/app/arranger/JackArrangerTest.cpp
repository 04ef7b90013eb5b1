// The arranger's configuration send over VEXA's JACK client on a server that the test starts (dummy
// driver), with the vexa_peer program as a QL-4m in a second process, at the sends' own pauses.
// Skipped, with a message, where no JACK server can start.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "platform/midi/CJackMidiBackend.h"
#include "platform/midi/Midi.h"
#include "tests/app/arranger/ArrangerTestSupport.h"
#include "tests/peers/CPeerProcess.h"
#include "tests/support/JackEnvironment.h"

namespace {

const auto* g_Environment = ::testing::AddGlobalTestEnvironment(new JackTestEnvironment);

class JackArrangerTest : public ArrangerWireTest {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_JACK();
        ArrangerWireTest::SetUp();
        auto backend = CreateJackMidiBackend();
        if (!backend)
            GTEST_SKIP() << "the JACK back-end cannot reach the server";
        MidiSetBackend(std::move(backend));
        ASSERT_TRUE(m_Program.Start({"--name", "QL", "--ql", "QL-4m"})) << m_Program.Error();
        // VEXA's input reads the program's output port, its output writes the program's input port.
        PrepareOn(INSTRUMENT_QL_4M, m_Program.OutPort(), m_Program.InPort());
        SetInstrumentPause(nullptr);  // the real pauses
    }
    void TearDown() override
    {
        ArrangerWireTest::TearDown();
        m_Program.Stop();
        // The JACK client and its ports go with the test: the next one starts from the default back-end.
        MidiSetBackend(nullptr);
    }
    // The program's report once it received at least count messages (up to 20 s).
    PeerProgramReport WaitForReceived(size_t count)
    {
        PeerProgramReport report;
        for (int i = 0; i < 200; ++i) {
            EXPECT_TRUE(m_Program.Report(&report));
            size_t received = 0;
            for (const PeerTraceEntry& e : report.trace)
                received += e.direction == PeerDirection::Received ? 1 : 0;
            if (received >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return report;
    }
    // The value of one name of the program's "state" answer; -1 when it is not there.
    int StateValue(const std::string& name)
    {
        for (const std::string& line : m_Program.Command("state")) {
            std::istringstream words(line);
            std::string word;
            while (words >> word)
                if (word == name && words >> word)
                    return std::stoi(word);
        }
        return -1;
    }

    CPeerProcess m_Program;
};

} // namespace

TEST_F(JackArrangerTest, AConfigurationReachesTheArrangerProgram)
{
    {
        auto data = m_QL.LockData();
        m_QL.m_Control.m_Tempo = 132;
        m_QL.m_MasteringEqualizer.SectionSwitch = 1;
    }
    ASSERT_TRUE(m_QL.SendConfiguration(QL_SEND_ALL, -1, -1, 0, &m_App, 0, nullptr, false));
    Flush();
    const size_t sent = m_QL.GetOutputThread()->m_SentCount.load();
    // The data sets, requests and channel messages of every part; a part with no sound known to
    // the program is sent none.
    ASSERT_GT(sent, 250u);
    PeerProgramReport report = WaitForReceived(sent);
    size_t received = 0;
    for (const PeerTraceEntry& e : report.trace)
        received += e.direction == PeerDirection::Received ? 1 : 0;
    EXPECT_EQ(sent, received);
    EXPECT_GT(report.checked, 150u);  // the data sets and requests among them
    EXPECT_EQ(0u, report.wrong);
    EXPECT_EQ(0u, report.malformed);
    // The program notes a message before it takes it: the last one may still be on its way in.
    int tempo = StateValue("tempo");
    for (int i = 0; i < 50 && tempo != 132; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        tempo = StateValue("tempo");
    }
    EXPECT_EQ(132, tempo);
    EXPECT_EQ(0u, OutputRings[INSTRUMENT_QL_4M].lost.load());
}
