// The message thread: boxes by case number and the SysEx composer's jobs (sizing, sending through
// the active arranger, the list of sent messages and its CSV export).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "tests/app/arranger/threads/ThreadTestSupport.h"

namespace {

// Runs SysEx composer jobs on a real message thread and checks what reaches the virtual
// instrument, what the program's window is told and which boxes appear. A test fills m_Job, posts
// a job to the thread, and then reads the instrument's trace, the recorded progress posts and the
// job's own list of entries. The test and the thread share m_Job and m_Control without a lock
// here, so m_Job is changed only while no job is running; a running job is influenced through
// m_Control or the program's state. The last tests call the sizing, percentage, export and field
// functions directly.
class MessageThreadTest : public MidiThreadsTest {
protected:
    void SetUp() override
    {
        MidiThreadsTest::SetUp();
        PrepareArranger();
        // Job and control are initialised and hung on the program before the thread starts, so the
        // thread finds them complete with its first message.
        SysExJobInit(&m_Job);
        m_Control.pauseMs.store(0);
        m_App.m_SysExJob = &m_Job;
        m_App.m_SysExControl = &m_Control;
        m_Thread = CMessageThread::Start(&m_App);
        ASSERT_NE(nullptr, m_Thread);
    }
    void TearDown() override
    {
        // The thread must have ended before the job is cleared, because a job still running would
        // use the entries being released.
        EXPECT_TRUE(CMessageThread::Stop(m_Thread));
        SysExJobClear(&m_Job);
        MidiThreadsTest::TearDown();
    }
    // Runs a job and waits until the thread is done with it.
    void Run(WPARAM kind)
    {
        ASSERT_TRUE(m_Thread->PostThreadMessage(TM_MSG_RUN_JOB, kind, 0));
        // The call is queued behind the job on the same thread, so the event is set only after the
        // job has returned. This also covers jobs posted earlier, which is why tests use Run to
        // wait for a send they started themselves.
        CEvent done{true, false};
        ASSERT_TRUE(PostThreadCall(m_Thread->m_nThreadID, [&done] { done.SetEvent(); }));
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(&done, 30000));
    }
    // Waits for the output thread first, so that messages still queued there are counted. The
    // trace is cleared, so each call returns only what arrived since the one before.
    std::vector<Bytes> Sent()
    {
        SyncOutput(m_QL);
        std::vector<Bytes> got = m_QLPeer->Received();
        m_QLPeer->ClearTrace();
        return got;
    }
    // Gives the posts in order as pairs of step code and value. Unlike Sent it clears nothing, so
    // the posts of earlier jobs in the same test are included.
    std::vector<std::pair<WPARAM, LPARAM>> Progress()
    {
        std::vector<std::pair<WPARAM, LPARAM>> steps;
        for (const auto& post : m_App.UiPosts(TM_UI_JOB_PROGRESS))
            steps.emplace_back(post.wParam, post.lParam);
        return steps;
    }
    // Switches the whole job to scanning and sets one row; the other rows keep what they had.
    void Scan(int position, BYTE start, BYTE stop, BYTE increment)
    {
        m_Job.addressMode = 1;
        m_Job.start[position] = start;
        m_Job.stop[position] = stop;
        m_Job.increment[position] = increment;
    }

    SYSEX_JOB_TYPE m_Job{};
    SYSEX_JOB_CONTROL m_Control;
    CMessageThread* m_Thread = nullptr;
};

TEST_F(MessageThreadTest, SingleModeSendsTheStartValuesOnce)
{
    m_Job.messageType = SYSEX_TYPE_WQ_DT1;
    const BYTE values[5] = {0x01, 0x02, 0x03, 0x04, 0x05};
    // Stop and increment are filled in as well to show that they have no effect while the job is
    // not scanning: one message goes out, not a series.
    for (int i = 0; i < 5; ++i) {
        m_Job.start[i] = values[i];
        m_Job.stop[i] = 0x7F;
        m_Job.increment[i] = 3;
    }
    Run(SYSEX_JOB_SEND);
    std::vector<Bytes> sent = Sent();
    ASSERT_EQ(1u, sent.size());
    // The checksum brings the data bytes to a multiple of 128: 1+2+3+4+5 is 15, and 128-15 is 113,
    // hexadecimal 71.
    EXPECT_EQ((Bytes{0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x02, 0x03, 0x04, 0x05, 0x71, 0xF7}), sent[0]);
    EXPECT_EQ(0u, m_QLPeer->WrongChecksums());
    ASSERT_EQ(1, m_Job.entryCount);
    EXPECT_EQ(sent[0], Bytes(m_Job.entries[0].bytes, m_Job.entries[0].bytes + m_Job.entries[0].length));
    // Code 2 opens the job, code 1 carries the percentage done and code 3 closes it.
    EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{2, 0}, {1, 100}, {3, 100}}), Progress());
}

// Hexadecimal 10 to 20 in steps of 5: 10, 15, 1A, 1F, four messages.
TEST_F(MessageThreadTest, ScanSizing)
{
    m_Job.messageType = SYSEX_TYPE_GS_DT1;
    // The stop value is a limit and need not be hit: after 1F the next value would be 24, which is
    // above 20. Rows 3 and 4 land in bytes 7 and 8 of this message type.
    Scan(3, 0x10, 0x20, 0x05);
    Scan(4, 0x30, 0x30, 0x00);  // equal start and stop with increment 0: once, increment set to 1
    Run(SYSEX_JOB_SEND);
    std::vector<Bytes> sent = Sent();
    ASSERT_EQ(4u, sent.size());
    const BYTE expected[4] = {0x10, 0x15, 0x1A, 0x1F};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i], sent[static_cast<size_t>(i)][7]);
        EXPECT_EQ(0x30, sent[static_cast<size_t>(i)][8]);
    }
    EXPECT_EQ(1, m_Job.increment[4]);
    EXPECT_EQ((std::pair<WPARAM, LPARAM>{3, 100}), Progress().back());
    EXPECT_EQ(0u, m_QLPeer->WrongChecksums());
}

TEST_F(MessageThreadTest, InvalidRangesSendNothing)
{
    // Row 0 is valid, so the box can only come from row 2, whose stop lies below its start.
    Scan(0, 0x10, 0x20, 1);
    Scan(2, 0x20, 0x10, 1);
    Run(SYSEX_JOB_SEND);
    // Increment 0 is refused here because start and stop differ; with equal values it is accepted,
    // as ScanSizing shows.
    Scan(2, 0x10, 0x20, 0);
    Run(SYSEX_JOB_SEND);
    auto boxes = m_App.Boxes();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ("Stop values must be greater or equal to the start values.\nPlease correct accordingly!", boxes[0].text);
    EXPECT_EQ("Increment values are not allowed to be 0 or negative.\nPlease correct accordingly!", boxes[1].text);
    EXPECT_TRUE(Sent().empty());
    // Both jobs were refused while being sized, before even the opening progress post.
    EXPECT_TRUE(Progress().empty());
}

// A step with a byte above 7F shows its box and is skipped; the next step is sent.
TEST_F(MessageThreadTest, OutOfRangeBytesSkipTheirStep)
{
    m_Job.messageType = SYSEX_TYPE_WQ_DT1;
    // Two steps: 7F can be sent, 80 cannot, since data bytes of a SysEx have the top bit clear.
    Scan(0, 0x7F, 0x80, 1);
    Run(SYSEX_JOB_SEND);
    EXPECT_EQ(1u, Sent().size());
    auto boxes = m_App.Boxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Message to be sent to the instrument is:\nF0 41 10 00 00 54 12 80 00 00 00 00 CS F7\nNot all "
              "user-defined bytes are in the range between 00 and 7F.\nCannot send the message!",
              boxes[0].text);
    // The refused step is not entered in the list of sent messages either.
    EXPECT_EQ(1, m_Job.entryCount);
}

TEST_F(MessageThreadTest, CancelStillEndsTheJob)
{
    // With 5 ms between messages the 128 steps take over half a second, which leaves time to
    // cancel in the middle.
    m_Control.pauseMs.store(5);
    m_Job.messageType = SYSEX_TYPE_GS_DT1;
    Scan(4, 0x00, 0x7F, 1);
    ASSERT_TRUE(m_Thread->PostThreadMessage(TM_MSG_RUN_JOB, SYSEX_JOB_SEND, 0));
    ASSERT_TRUE(m_QLPeer->WaitForTrace(3));
    m_Control.cancel.store(1);
    // The clear job waits in the queue until the cancelled send has ended, and its own post, code
    // 4, therefore comes last.
    Run(SYSEX_JOB_CLEAR);
    auto progress = Progress();
    ASSERT_GE(progress.size(), 4u);
    EXPECT_EQ((std::pair<WPARAM, LPARAM>{4, 0}), progress.back());
    EXPECT_EQ((std::pair<WPARAM, LPARAM>{3, 100}), progress[progress.size() - 2]);
    // A cancelled job still reports 100 before it closes, so the display does not stay at a
    // partial value.
    EXPECT_EQ((std::pair<WPARAM, LPARAM>{1, 100}), progress[progress.size() - 3]);
    EXPECT_LT(Sent().size(), 128u);
    EXPECT_EQ(0, m_Job.entryCount);
}

// A running job stops at its next step once the program closes.
TEST_F(MessageThreadTest, ARunningJobStopsWhenTheProgramCloses)
{
    m_Control.pauseMs.store(5);
    m_Job.messageType = SYSEX_TYPE_GS_DT1;
    Scan(4, 0x00, 0x7F, 1);
    ASSERT_TRUE(m_Thread->PostThreadMessage(TM_MSG_RUN_JOB, SYSEX_JOB_SEND, 0));
    ASSERT_TRUE(m_QLPeer->WaitForTrace(2));
    m_App.SetTaskState(11);
    Run(SYSEX_JOB_CLEAR);
    // The last post belongs to the clear job, so the one before it is the end of the send.
    EXPECT_EQ((std::pair<WPARAM, LPARAM>{3, 100}), Progress()[Progress().size() - 2]);
    m_App.SetTaskState(1);
    EXPECT_LT(Sent().size(), 128u);
}

// The job sends through the active arranger, whichever model it is.
TEST_F(MessageThreadTest, SendsThroughTheActiveArranger)
{
    CInstrumentQL ql6;
    auto peer = std::make_shared<CInstrumentPeer>();
    // The port has to exist before the devices are enumerated, or Prepare could not find it by
    // name.
    peer->OpenVirtual("QL-6");
    m_App.m_Devices.Enumerate(false);
    m_App.m_Arrangers[3] = &ql6;
    Prepare(ql6, 3, "QL-6", 24, "QL-6");
    m_App.m_ActiveArranger.store(&ql6);
    Run(SYSEX_JOB_SEND);
    SyncOutput(ql6);
    EXPECT_EQ(1u, peer->Received().size());
    EXPECT_TRUE(Sent().empty());
    // This arranger is local to the test: its threads are stopped, its entry is taken off the
    // fixture's list and the active pointer is set back before it goes out of scope, so that
    // TearDown does not touch it.
    ql6.StopMidiThreads(true, &m_App);
    m_Prepared.pop_back();
    peer->Close();
    m_App.m_ActiveArranger.store(&m_QL);
}

// Without the arranger's output thread the job stops with a box and records nothing as sent.
TEST_F(MessageThreadTest, WithoutAnOutputThreadNothingIsRecorded)
{
    // Two ways to have no output thread: no active arranger at all, then an active one whose
    // threads are stopped. Each gives one box.
    m_App.m_ActiveArranger.store(nullptr);
    Run(SYSEX_JOB_SEND);
    m_QL.StopMidiThreads(true, &m_App);
    m_App.m_ActiveArranger.store(&m_QL);
    Run(SYSEX_JOB_SEND);
    EXPECT_EQ(0, m_Job.entryCount);
    auto boxes = m_App.Boxes();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_NE(std::string::npos, boxes[0].text.find("cannot be sent"));
    EXPECT_TRUE(Progress().empty());
}

// Every message of the list is exported: 11, 13 and 14 bytes.
TEST_F(MessageThreadTest, ExportWritesEveryEntry)
{
    const Bytes gs{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x19, 0x64, 0x32, 0xF7};
    const Bytes request{0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x40, 0x11, 0x19, 0x64, 0x32, 0xF7};
    const Bytes wq{0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x02, 0x03, 0x04, 0x05, 0x71, 0xF7};
    for (const Bytes& b : {gs, request, wq})
        ASSERT_TRUE(SysExJobAppend(&m_Job, b.data(), static_cast<int>(b.size())));
    std::string path = m_World.File("sent.csv");
    m_App.m_Settings.m_FolderCsvExport = m_World.Folder().Path().c_str();
    m_App.m_SaveAnswers.push_back(path);
    Run(SYSEX_JOB_EXPORT);
    auto dialogs = m_App.SaveDialogs();
    ASSERT_EQ(1u, dialogs.size());
    EXPECT_EQ("Select the File to save the MIDI Messages|" + m_World.Folder().Path() + "/Monitor.csv", dialogs[0]);
    std::string text = ReadWholeFile(path);
    int lines = 0;
    // F7 occurs once in each entry, as its end byte, so counting it counts the exported messages.
    for (size_t at = text.find("; F7"); at != std::string::npos; at = text.find("; F7", at + 1))
        ++lines;
    EXPECT_EQ(3, lines) << text;
    EXPECT_NE(std::string::npos, text.find("RQ1")) << text;
    EXPECT_NE(std::string::npos, text.find("WQ")) << text;
    // A cancelled dialog writes nothing.
    Run(SYSEX_JOB_EXPORT);
    // Only one answer was supplied, so this second dialog counts as cancelled.
    EXPECT_EQ(2u, m_App.SaveDialogs().size());
}

TEST_F(MessageThreadTest, EmptyListExportsAnEmptyFile)
{
    std::string path = m_World.File("empty.csv");
    ASSERT_EQ(0, SysExJobExportCsv(&m_Job, path.c_str(), false, &m_App));
    EXPECT_EQ("", ReadWholeFile(path));
    // The folder does not exist, so opening fails: result 2 and a box, against 0 for a written
    // file.
    EXPECT_EQ(2, SysExJobExportCsv(&m_Job, (m_World.Folder().Path() + "/missing/x.csv").c_str(), false, &m_App));
    ASSERT_FALSE(m_App.Boxes().empty());
    EXPECT_NE(std::string::npos, m_App.Boxes().back().text.find("Cannot open file"));
}

// One box expected from the thread: detail is the number that some texts include, such as the 3 in
// case 4.
struct CaseText {
    int caseNumber;
    LPARAM detail;
    const char* text;
};

TEST_F(MessageThreadTest, BoxesByCaseNumber)
{
    // The text of case 1 quotes the current operation mode, so the mode is fixed first.
    SetMode(OPERATION_MODE_SONGS_INSTRUMENT);
    const CaseText cases[] = {
        {1, 0,
         "VEXA is currently in operation mode\n\"Play Songs  (Song Control in Instrument)\".\nNow a style was selected "
         "at the QL.\nIt is therefore recommended\nto change the operation mode to\n\"Play Styles (Style Control in "
         "Instrument)\" or\n\"Play Styles (Style Control via MIDI THRU)\""},
        {4, 3, "In Arranger Status sent with Sys Ex 05 00 00\nbyte 15 is 3 and this is not expected"},
        {7, 2, "Unkown message 7 with Option 2"},
    };
    for (const CaseText& c : cases) {
        ASSERT_TRUE(m_Thread->PostThreadMessage(TM_MSG_SHOW_MESSAGE, static_cast<WPARAM>(c.caseNumber), c.detail));
    }
    ASSERT_TRUE(m_Thread->PostThreadMessage(TM_MSG_SHOW_MESSAGE, 0, 0));  // nothing
    // No job of this kind is expected to do anything; the call only waits until the boxes posted
    // before it have been shown.
    Run(99);
    auto boxes = m_App.Boxes();
    ASSERT_EQ(3u, boxes.size());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(cases[i].text, boxes[i].text);
}

} // namespace

// A scan of all five rows over 00 to 7F has 2^35 steps: counted in 64 bits, its percentages are
// those of the steps done.
TEST_F(MessageThreadTest, AFiveRowScanIsSizedIn64Bits)
{
    m_Job.messageType = SYSEX_TYPE_WQ_DT1;
    for (int i = 0; i < 5; ++i)
        Scan(i, 0x00, 0x7F, 1);
    std::int64_t steps = 0;
    int first[5], last[5], increment[5];
    ASSERT_EQ(0, SysExJobSize(&m_Job, &steps, first, last, increment));
    // Five rows of 128 values give 128^5, or 2^35, which does not fit in 32 bits.
    EXPECT_EQ(std::int64_t{1} << 35, steps);
    // The first argument is the steps done times 100, so 500 stands for 5 steps. A total of 0
    // gives 0 instead of a division by zero.
    EXPECT_EQ(0, SysExJobPercent(500, steps));
    EXPECT_EQ(50, SysExJobPercent(steps * 50, steps));
    EXPECT_EQ(0, SysExJobPercent(100, 0));

    // Sent, it runs until cancelled, reporting as it goes.
    m_Control.pauseMs.store(1);
    ASSERT_TRUE(m_Thread->PostThreadMessage(TM_MSG_RUN_JOB, SYSEX_JOB_SEND, 0));
    // The sixth message shows that the report due after five steps has been made.
    ASSERT_TRUE(m_QLPeer->WaitForTrace(6));
    SysExJobCancel(&m_Control);
    Run(SYSEX_JOB_CLEAR);
    auto progress = Progress();
    ASSERT_GE(progress.size(), 4u);
    EXPECT_EQ((std::pair<WPARAM, LPARAM>{1, 0}), progress[1]);  // after 5 steps: 0 %
    EXPECT_EQ((std::pair<WPARAM, LPARAM>{3, 100}), progress[progress.size() - 2]);
}

// The pause between two messages ends at once when the job is cancelled.
TEST_F(MessageThreadTest, ACancelEndsTheLongPauseAtOnce)
{
    m_Control.pauseMs.store(60000);
    m_Job.messageType = SYSEX_TYPE_GS_DT1;
    Scan(4, 0x00, 0x7F, 1);
    ASSERT_TRUE(m_Thread->PostThreadMessage(TM_MSG_RUN_JOB, SYSEX_JOB_SEND, 0));
    ASSERT_TRUE(m_QLPeer->WaitForTrace(1));
    const auto start = std::chrono::steady_clock::now();
    // The job is now in its 60 second pause; without an early wake-up the wait in Run would
    // already fail after 30 seconds.
    SysExJobCancel(&m_Control);
    Run(SYSEX_JOB_CLEAR);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(1u, Sent().size());
    // A job armed again runs.
    SysExJobArm(&m_Control);
    m_Control.pauseMs.store(0);
    // Back to single mode, so that the new job sends exactly one message.
    m_Job.addressMode = 0;
    Run(SYSEX_JOB_SEND);
    EXPECT_EQ(1u, Sent().size());
}

TEST(SysExJobFieldTest, FieldsAreHexadecimalBytes)
{
    struct Case {
        const char* text;
        bool ok;
        BYTE value;
    };
    // Longer input keeps its low eight bits (1FF gives FF), outer blanks and a 0x prefix are
    // accepted, and an empty field is 0. A blank between digits is refused.
    const Case cases[] = {{"00", true, 0x00}, {"7f", true, 0x7F}, {"1FF", true, 0xFF}, {" 40 ", true, 0x40},
                          {"0x12", true, 0x12}, {"", true, 0x00},    {"G1", false, 0},    {"12 3", false, 0}};
    for (const Case& c : cases) {
        // Preset to a value that no case expects, so a parser that reports success without storing
        // anything is noticed.
        BYTE value = 0xEE;
        EXPECT_EQ(c.ok, SysExJobParseField(c.text, &value)) << c.text;
        if (c.ok)
            EXPECT_EQ(c.value, value) << c.text;
    }
}
