// The read of the arranger's performance names end to end: the real MIDI threads, the processing
// thread and the end-of-reply timer against the simulated QL arranger; the blocked and the silent
// read, the comparison with a loaded list, the selection of a performance on the arranger, and the
// style-control programs as the arranger takes them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "app/arranger/CProcessZorvanQL.h"
#include "app/arranger/PerformanceTransfer.h"
#include "app/shared/CWorkspaceSettings.h"
#include "platform/thread/ThreadMessages.h"
#include "tests/app/arranger/ArrangerTestSupport.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kBlocked = "Cannot initiate the transfer of the performances\nbecause the tool is currently blocked "
                                 "with other tasks";

std::vector<std::string> Names(int count, const char* stem = "Perf ")
{
    std::vector<std::string> names;
    for (int k = 0; k < count; ++k)
        names.push_back(stem + std::to_string(k));
    return names;
}

class PerformanceTransfer : public ArrangerWireTest {
protected:
    void SetUp() override
    {
        ArrangerWireTest::SetUp();
        m_Transfer.m_TimerPeriod = 150;
        m_App.m_NameReceivedHook = [this](int id) { m_Transfer.OnPerformanceNameReceived(id); };
        m_App.m_RequestHook = [this](int a, int id, int b, int c, int d) {
            return m_Transfer.RequestPerformances(a, id, b, c, d);
        };
    }
    void TearDown() override
    {
        if (m_Peer)
            m_Peer->SetSendGate(nullptr);
        m_Transfer.StopPerformanceReceiveTimer();
        m_App.m_NameReceivedHook = nullptr;
        m_App.m_RequestHook = nullptr;
        m_QL.StopProcessThread();
        ArrangerWireTest::TearDown();
    }
    void Start(int type = INSTRUMENT_QL_4M)
    {
        Prepare(type);
        m_QL.StartProcessThread(&m_App);
        ASSERT_NE(nullptr, m_QL.GetProcessingThread());
        // About a name a millisecond, faster than a MIDI cable; and never more replies on their way
        // than the processing thread's ring holds, however slowly a loaded machine runs it.
        m_Peer->SetNameGap(1, 1);
        const size_t sentBefore = m_Peer->RepliesSent();
        const DWORD takenBefore = RepliesTaken();
        m_Peer->SetSendGate([this, sentBefore, takenBefore](size_t sent) {
            if (!m_QL.GetProcessingThread())
                return true;
            return sent - sentBefore < static_cast<size_t>(RepliesTaken() - takenBefore) + kRepliesOnTheWay;
        });
    }
    // Runs this thread's messages (the timer's) until the condition holds; false after 60 s.
    template <class Condition>
    bool PumpUntil(Condition condition)
    {
        auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            MSG msg;
            while (PeekMessage(&msg, PM_REMOVE))
                DispatchMessage(&msg);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    bool PumpUntilEnded()
    {
        return PumpUntil([this] { return m_Transfer.GetTransferRequest() == 0 && !m_Transfer.IsTimerRunning(); });
    }
    // The replies of the arranger that the processing thread has taken.
    DWORD RepliesTaken()
    {
        const CProcessZorvanQL* thread = m_QL.GetProcessingThread();
        return thread ? thread->m_RepliesEvaluated.load() + thread->m_RepliesLost.load() + thread->m_MessagesBlocked.load()
                      : 0;
    }
    // A read ends when a period of its timer passes without a reply. Nothing races the peer's
    // pace: the read starts with a period longer than any test, and only once the replies the
    // peer sends (the names and the list's name) have all been taken does the short period run.
    void StartRead(int openManager = 0, int compare = 0)
    {
        m_Transfer.m_TimerPeriod = kHeldPeriod;
        m_RepliesBefore = RepliesTaken();
        ASSERT_EQ(1, m_App.RequestPerformances(1, m_Type, openManager, 0, compare));
        EXPECT_EQ(TASK_READING_PERFORMANCES, m_App.GetTaskState());
        EXPECT_NE(0, m_Transfer.GetTransferRequest());
    }
    void EndRead(DWORD replies)
    {
        ASSERT_TRUE(PumpUntil([&] { return RepliesTaken() - m_RepliesBefore >= replies; }));
        m_Transfer.m_TimerPeriod = kEndPeriod;
        m_Transfer.StartPerformanceReceiveTimer();
        ASSERT_TRUE(PumpUntilEnded());
    }
    // A read started as the read command starts it, run to its end; the peer answers with the
    // names and the list's name (silent: nothing).
    void Read(int compare, int names, bool silent = false)
    {
        StartRead(0, compare);
        EndRead(silent ? 0 : static_cast<DWORD>(names) + 1);
    }
    // The read has ended in every way it must.
    void ExpectEnded()
    {
        EXPECT_EQ(TASK_READY, m_App.GetTaskState());
        EXPECT_EQ(0, m_Transfer.GetTransferRequest());
        EXPECT_FALSE(m_Transfer.IsTimerRunning());
        EXPECT_FALSE(m_QL.GetProcessingThread()->IsCounting());
        EXPECT_EQ(0u, m_QL.GetProcessingThread()->m_RepliesLost.load());
        std::vector<std::string> events = m_App.TransferEvents();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ("show 0", events.back());
    }
    // A performance list of the arranger's own, as a loaded *.ups file gives it.
    void LoadList(const std::vector<std::string>& names, const char* path = "/data/Live.ups")
    {
        CPerformanceList& list = m_QL.m_PerformanceLists.List();
        list.Clear(nullptr);
        m_QL.InitPerformanceRecordFormat(&list, &m_App);
        for (const std::string& name : names) {
            QL_PERFORMANCE record{};
            ASSERT_GE(list.InsertPerformance(name.c_str(), &record, nullptr, nullptr, INSERT_AT_TAIL, 0, &m_App), 0);
        }
        list.SetPath(path);
        m_QL.m_PerformanceLists.SetModeValue(PERFORMANCE_MODE_FILE);
    }

    static constexpr size_t kRepliesOnTheWay = 32;  // half the ring
    static constexpr UINT kHeldPeriod = 600000;
    static constexpr UINT kEndPeriod = 150;
    CPerformanceTransfer m_Transfer{&m_App};
    DWORD m_RepliesBefore = 0;
};

TEST_F(PerformanceTransfer, ReadsCountsNamesAndTheListName)
{
    Start();
    for (int count : {0, 1, 300, 999}) {
        SCOPED_TRACE(count);
        const std::string listName = "List " + std::to_string(count);
        m_Peer->SetPerformanceList(listName, Names(count));
        m_App.m_BoxAnswers.push_back(IDYES);  // names from the read before are overwritten
        Read(0, count);
        ExpectEnded();
        const CPerformanceNameList& names = m_QL.m_PerformanceLists.Names();
        EXPECT_EQ(count, names.GetCount());
        EXPECT_EQ(listName, std::string(names.GetListName().GetString()));
        for (int k = 0; k < count; ++k)
            if (names.GetName(k) != CString(("Perf " + std::to_string(k)).c_str()))
                ADD_FAILURE() << "name " << k << ": " << names.GetName(k).GetString();
        EXPECT_EQ(PERFORMANCE_MODE_NAMES, m_QL.m_PerformanceLists.GetMode());
        EXPECT_EQ(TASK_READY, m_App.GetTaskState());
        m_App.ClearRecords();
    }
    // Every name stepped the transfer dialog by 100.
    EXPECT_EQ(100 * (0 + 1 + 300 + 999) + 100 * 4, m_App.m_TransferSteps.load());
}

TEST_F(PerformanceTransfer, ARefusedOverwriteEndsTheReadAndKeepsTheNames)
{
    Start();
    m_Peer->SetPerformanceList("First", Names(3));
    Read(0, 3);
    m_Peer->SetPerformanceList("Second", Names(5, "Other "));
    m_App.m_BoxAnswers.push_back(IDNO);
    EXPECT_EQ(0, m_App.RequestPerformances(1, m_Type, 0, 0, 0));
    ExpectEnded();
    EXPECT_EQ("Your currently loaded performance list will be overwritten!\nDo you really want to continue?",
              m_App.Boxes().back().text);
    EXPECT_EQ(3, m_QL.m_PerformanceLists.Names().GetCount());
    EXPECT_EQ(CString("Perf 2"), m_QL.m_PerformanceLists.Names().GetName(2));
}

TEST_F(PerformanceTransfer, ABlockedReadShowsItsMessageAndLeavesTheNames)
{
    Start();
    m_Peer->SetPerformanceList("First", Names(4));
    Read(0, 4);
    m_Peer->ClearTrace();
    m_App.SetTaskState(5);  // a song plays
    EXPECT_EQ(0, m_App.RequestPerformances(1, m_Type, 0, 0, 0));
    EXPECT_EQ(kBlocked, m_App.Boxes().back().text);
    EXPECT_EQ(5, m_App.GetTaskState());
    EXPECT_EQ(0, m_Transfer.GetTransferRequest());
    EXPECT_FALSE(m_Transfer.IsTimerRunning());
    EXPECT_EQ(4, m_QL.m_PerformanceLists.Names().GetCount());
    EXPECT_EQ(CString("First"), m_QL.m_PerformanceLists.Names().GetListName());
    Flush();
    EXPECT_TRUE(Received().empty());
}

TEST_F(PerformanceTransfer, WithoutAProcessingThreadNoReadStarts)
{
    Prepare();
    EXPECT_EQ(0, m_Transfer.RequestPerformances(1, m_Type, 0, 0, 0));
    EXPECT_EQ("Cannot initiate the transfer of the performances\ndue to an internal processing error!",
              m_App.Boxes().back().text);
    EXPECT_EQ(TASK_READY, m_App.GetTaskState());
    EXPECT_EQ(0, m_Transfer.GetTransferRequest());
    EXPECT_FALSE(m_Transfer.IsTimerRunning());
}

TEST_F(PerformanceTransfer, AReadWhoseProcessingThreadEndedStillEnds)
{
    Start();
    m_Peer->SetMode(PeerMode::Silent);
    ASSERT_EQ(1, m_App.RequestPerformances(1, m_Type, 0, 0, 0));
    m_QL.StopProcessThread();
    ASSERT_TRUE(PumpUntilEnded());
    EXPECT_EQ(TASK_READY, m_App.GetTaskState());
    EXPECT_EQ(0, m_Transfer.GetTransferRequest());
    EXPECT_FALSE(m_Transfer.IsTimerRunning());
    EXPECT_EQ("show 0", m_App.TransferEvents().back());
}

TEST_F(PerformanceTransfer, SilenceGivesNoPerformancesAndOffersToRemoveTheLoadedList)
{
    Start();
    LoadList(Names(12));
    m_Peer->SetMode(PeerMode::Silent);
    m_App.m_ButtonAnswers.push_back(1);  // "Remove list"
    Read(1, 0, true);
    ExpectEnded();
    EXPECT_EQ(0, m_QL.m_PerformanceLists.Names().GetCount());
    // The counts differ first, then the question of the list that the arranger has not.
    std::vector<FakeInstrumentApplication::Box> boxes = m_App.Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(std::string::npos, boxes.back().text.find("This performance list contains 12 performances."));
    EXPECT_NE(std::string::npos, boxes.back().text.find("In the QL a performance list\nis loaded and this list contains 0"));
    ASSERT_EQ(1u, m_App.m_ButtonBoxes.size());
    const std::string& question = m_App.m_ButtonBoxes[0];
    EXPECT_NE(std::string::npos, question.find("\"Live.ups\"\nin its internal memory?\n (as there is no list loaded in the QL)"
                                               "|Remove list|Ignore message"));
    // Removed; the mode stays that of the file.
    EXPECT_EQ(0, m_QL.m_PerformanceLists.List().GetCount());
    EXPECT_EQ(PERFORMANCE_MODE_FILE, m_QL.m_PerformanceLists.GetMode());
    EXPECT_TRUE(m_QL.GetRefreshFlag(QL_REFRESH_PERFORMANCES));
}

TEST_F(PerformanceTransfer, EqualListsCompareWithoutAQuestion)
{
    Start();
    LoadList(Names(300));
    m_Peer->SetPerformanceList("Live", Names(300));
    const size_t boxesBefore = m_App.Boxes().size();
    Read(1, 300);
    ExpectEnded();
    EXPECT_EQ(300, m_QL.m_PerformanceLists.Names().GetCount());
    EXPECT_EQ(boxesBefore, m_App.Boxes().size());
    EXPECT_TRUE(m_App.m_ButtonBoxes.empty());
    EXPECT_EQ(300, m_QL.m_PerformanceLists.List().GetCount());
    EXPECT_EQ(PERFORMANCE_MODE_FILE, m_QL.m_PerformanceLists.GetMode());  // a compare keeps the file
}

TEST_F(PerformanceTransfer, DifferentListsOfferToCopyTheArrangersList)
{
    Start();
    struct Case {
        int loaded;
        int received;
        const char* expected;  // in the first box
    };
    const Case cases[] = {
        {5, 3, "This performance list contains 5 performances."},
        {3, 3, "Example: Performance 2:\nFile => Perf 1\nQL   => Else 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loaded);
        LoadList(Names(c.loaded));
        std::vector<std::string> received = Names(c.received);
        if (c.loaded == c.received)
            received[1] = "Else 1";
        m_Peer->SetPerformanceList("Arranger List", received);
        m_App.m_BoxAnswers = {IDYES};
        m_App.m_ButtonAnswers = {1};  // "Copy list from QL"
        m_App.m_ButtonBoxes.clear();
        const size_t boxesBefore = m_App.Boxes().size();
        Read(1, c.received);
        ExpectEnded();
        std::vector<FakeInstrumentApplication::Box> boxes = m_App.Boxes();
        ASSERT_GT(boxes.size(), boxesBefore);
        EXPECT_NE(std::string::npos, boxes.back().text.find(c.expected)) << boxes.back().text;
        ASSERT_EQ(1u, m_App.m_ButtonBoxes.size());
        EXPECT_NE(std::string::npos, m_App.m_ButtonBoxes[0].find("copy the list\n\"Arranger List\"\n from the QL to "
                                                                 "VEXA's internal memory?|Copy list from QL|Use "
                                                                 "different lists"));
        EXPECT_EQ(0, m_QL.m_PerformanceLists.List().GetCount());
        EXPECT_EQ(PERFORMANCE_MODE_NAMES, m_QL.m_PerformanceLists.GetMode());
        EXPECT_EQ(c.received, m_QL.m_PerformanceLists.Names().GetCount());
    }
}

TEST_F(PerformanceTransfer, TheManagerOpensAfterTheReadThatAskedForIt)
{
    Start();
    m_Peer->SetPerformanceList("L", Names(2));
    StartRead(1);
    EXPECT_EQ(m_Type | TRANSFER_OPEN_MANAGER, m_Transfer.GetTransferRequest());
    EndRead(2 + 1);
    ExpectEnded();
    EXPECT_EQ(std::vector<int>{m_Type}, m_App.m_ManagerShown);
}

TEST_F(PerformanceTransfer, APerformanceIsSelectedByBankAndProgramOrByTheArrangerMessage)
{
    Start();
    m_QL.SetPerformanceChannels(12, -1);
    m_QL.SelectPerformance(300 % 128, 300 / 128, &m_App);
    Flush();
    ASSERT_TRUE(m_Peer->WaitForTrace(3, PeerDirection::Received));
    std::vector<Bytes> received = Received();
    ASSERT_GE(received.size(), 3u);
    EXPECT_EQ((Bytes{0xBC, 32, 2}), received[received.size() - 3]);
    EXPECT_EQ((Bytes{0xBC, 0, 122}), received[received.size() - 2]);
    EXPECT_EQ((Bytes{0xCC, 44}), received.back());
    EXPECT_EQ(300, m_Peer->State().performance);
    EXPECT_EQ(QLSelection::Performance, m_Peer->State().selection);

    // Without a performance channel the arranger message of type 20 carries LSB and program.
    m_QL.m_PerformanceLists.m_PerformanceChannel.store(-1);
    m_Peer->ClearTrace();
    m_QL.SelectPerformance(5, 3, &m_App);
    Flush();
    ASSERT_TRUE(m_Peer->WaitForTrace(1, PeerDirection::Received));
    EXPECT_EQ(1u, m_Peer->ArrangerMessages(20));
    EXPECT_EQ(3 * 128 + 5, m_Peer->State().performance);
}

TEST_F(PerformanceTransfer, StyleControlProgramsChangeTheArrangersVariationIntroAndEnding)
{
    Start();
    m_QL.SetStyleControlChannels(9, 9);
    m_QL.SendArrangerCommand(nullptr, 9, &m_App);  // variation 4
    Flush();
    ASSERT_TRUE(m_Peer->WaitForTrace(1, PeerDirection::Received));
    EXPECT_EQ(3, m_Peer->State().variation);
    m_Peer->ClearTrace();
    m_QL.SendArrangerCommand(nullptr, 65, &m_App);  // the intro of variation 4 armed: once
    Flush();
    ASSERT_TRUE(m_Peer->WaitForTrace(1, PeerDirection::Received));
    EXPECT_EQ((Bytes{0xC9, 65}), Received().back());
    EXPECT_TRUE(m_Peer->State().intro);
    EXPECT_EQ(3, m_Peer->State().introVariation);
    m_Peer->ClearTrace();
    m_QL.SendArrangerCommand(nullptr, 73, &m_App);  // the ending of variation 4 armed, the intro not
    Flush();
    ASSERT_TRUE(m_Peer->WaitForTrace(1, PeerDirection::Received));
    EXPECT_EQ((Bytes{0xC9, 73}), Received().back());
    const QLArrangerState state = m_Peer->State();
    EXPECT_TRUE(state.ending);
    EXPECT_EQ(3, state.endingVariation);
    EXPECT_FALSE(state.intro);
}

} // namespace
