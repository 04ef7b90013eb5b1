// The MIDI threads over VEXA's JACK client on a server that the test starts (dummy driver), with the
// vexa_peer program as the instrument in a second process: short messages and SysEx through the
// arranger's internal THRU and back, and what the program itself sends. Skipped, with a message,
// where no JACK server can start.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/midi/CJackMidiBackend.h"
#include "tests/app/arranger/threads/ThreadTestSupport.h"
#include "tests/peers/CPeerProcess.h"
#include "tests/peers/MakerSysEx.h"
#include "tests/support/JackEnvironment.h"

namespace {

const auto* g_Environment = ::testing::AddGlobalTestEnvironment(new JackTestEnvironment);

class JackThreadsTest : public MidiThreadsTest {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_JACK();
        MidiThreadsTest::SetUp();
        auto backend = CreateJackMidiBackend();
        if (!backend)
            GTEST_SKIP() << "the JACK back-end cannot reach the server";
        MidiSetBackend(std::move(backend));
        ASSERT_TRUE(m_Peer.Start({"--name", "QL"})) << m_Peer.Error();
        m_App.m_Devices.Enumerate(false);
        m_App.m_Arrangers[1] = &m_QL;
        m_App.m_ActiveArranger.store(&m_QL);
        // VEXA's input reads the program's output port, its output writes the program's input port.
        Prepare(m_QL, 1, "QL-4m", 24, m_Peer.OutPort(), m_Peer.InPort());
        SetMode(OPERATION_MODE_STYLES_THRU);
        ThruOn(m_QL);
        ASSERT_EQ(1, m_QL.GetInputThread()->GetThruPortCount());
    }
    void TearDown() override
    {
        MidiThreadsTest::TearDown();
        m_Peer.Stop();
    }
    // The messages the program received, once there are at least count (up to 5 s).
    std::vector<Bytes> ReceivedByPeer(size_t count, PeerProgramReport* report = nullptr)
    {
        PeerProgramReport got;
        std::vector<Bytes> received;
        for (int i = 0; i < 50; ++i) {
            received.clear();
            EXPECT_TRUE(m_Peer.Report(&got));
            for (const PeerTraceEntry& e : got.trace)
                if (e.direction == PeerDirection::Received)
                    received.push_back(e.bytes);
            if (received.size() >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (report)
            *report = got;
        return received;
    }

    // JACK makes new connections active in a later cycle: the note is repeated until one comes
    // back through the arranger's THRU.
    bool NoteComesBack(const Bytes& note)
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (!m_Peer.Send(note))
                return false;
            if (!ReceivedByPeer(1).empty())
                return true;
        }
        return false;
    }

    CPeerProcess m_Peer;
};

TEST_F(JackThreadsTest, ShortAndSysExRoundTrips)
{
    const Bytes note{0x90, 0x3C, 0x64};
    ASSERT_TRUE(NoteComesBack(note));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(std::vector<std::string>{"ok"}, m_Peer.Command("clear"));

    // A data set of 600 bytes (in pieces of 256 bytes through the threads) and a short SysEx
    // between notes: the short messages come back in their order, the arranger's own SysEx never
    // goes back to it.
    const Bytes dump = MakeMakerSysEx({0x10, 0x00, 0x00, 0x54}, kMakerDT1, Bytes(600, 0x33));
    const std::vector<Bytes> sent{note, dump, {0x80, 0x3C, 0x00}, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
                                  {0xB0, 0x01, 0x20}};
    for (const Bytes& b : sent)
        ASSERT_TRUE(m_Peer.Send(b));
    const std::vector<Bytes> expected{note, {0x80, 0x3C, 0x00}, {0xB0, 0x01, 0x20}};
    PeerProgramReport report;
    EXPECT_EQ(expected, ReceivedByPeer(expected.size(), &report));
    EXPECT_EQ(0u, report.wrong);
    EXPECT_EQ(0u, report.malformed);
    ASSERT_EQ(std::vector<std::string>{"ok"}, m_Peer.Command("clear"));

    // What the program sends itself: a data set with its checksum, through the instrument's output
    // ring and thread.
    const BYTE gsReset[11] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x00, 0xF7};
    MIDI_MESSAGE message;
    MidiMessageSet(&message, gsReset, 11);
    m_QL.SendMessage(&message, 5, -1, -1, 0);
    std::vector<Bytes> got = ReceivedByPeer(1, &report);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(0x41, got[0][9]);
    EXPECT_EQ(1u, report.checked);
    EXPECT_EQ(0u, report.wrong);
    EXPECT_GE(m_QL.GetOutputThread()->m_SentCount.load(), 5u);
}

// What comes in from the instrument and is only passed on goes through THRU on the JACK client's
// thread in the place of the idle input thread, which is not woken for it; a bank select and a
// program change, which the part tables map, are left to the input thread.
TEST_F(JackThreadsTest, WhatIsOnlyPassedOnIsHandledInThePlaceOfTheIdleInputThread)
{
    ASSERT_TRUE(NoteComesBack({0x90, 0x3C, 0x64}));
    CInputMIDI* input = m_QL.GetInputThread();
    auto idle = [input] {
        for (int i = 0; i < 500; ++i) {
            if (RunInPlaceOfIdleThread(input->m_nThreadID, [](CWinThread*) { return true; }))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    struct Case {
        Bytes message;
        bool inPlace;
    };
    const Case cases[] = {
        {{0x90, 0x3E, 0x64}, true}, {{0xE0, 0x00, 0x50}, true}, {{0xB0, 0x00, 0x10}, false},
        {{0xC0, 0x05}, false},      {{0x80, 0x3E, 0x00}, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(idle());
        const DWORD received = input->m_ShortReceived.load();
        const DWORD inPlace = input->m_ShortInPlace.load();
        ASSERT_TRUE(m_Peer.Send(c.message));
        for (int i = 0; i < 500 && input->m_ShortReceived.load() == received; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(received + 1, input->m_ShortReceived.load()) << std::hex << int(c.message[0]);
        EXPECT_EQ(inPlace + (c.inPlace ? 1 : 0), input->m_ShortInPlace.load()) << std::hex << int(c.message[0]);
    }
}

} // namespace
