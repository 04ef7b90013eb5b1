// Recording of the MIDI traffic, the marker lines of the traffic logs and the track exports, with
// the real MIDI threads, the simulated arranger and the fake application.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/application/CTrafficRecorder.h"
#include "app/shared/ThreadMessages.h"
#include "app/songs/COnlineMonitorMIDI.h"
#include "platform/base/Clock.h"
#include "tests/app/arranger/threads/ThreadTestSupport.h"

namespace {

namespace fs = std::filesystem;

// The file is read in binary, so the text holds the bytes as they were written, line ends
// included. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& extension)
{
    std::vector<fs::path> files;
    // With the error code given, a folder that does not exist yields an empty list instead of an
    // exception. The extension is compared with its dot and in exact case.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == extension)
            files.push_back(entry.path());
    return files;
}

// Input and output threads that only note the log requests posted to them.
class MarkerInput : public CInputMIDI {
public:
    // The log is shared between the thread object and the test, so posts can still be read
    // whichever of the two ends first.
    explicit MarkerInput(std::shared_ptr<StandInLog> log) : m_Log(std::move(log)) {}

protected:
    void OnLog(WPARAM wParam, LPARAM lParam) { m_Log->Add({TM_IN_LOG_FILE, wParam, lParam, {}, false}); }

private:
    std::shared_ptr<StandInLog> m_Log;
    DECLARE_THREAD_MESSAGE_MAP()
};
BEGIN_THREAD_MESSAGE_MAP(MarkerInput, CInputMIDI)
    ON_THREAD_MESSAGE(TM_IN_LOG_FILE, OnLog)
END_THREAD_MESSAGE_MAP()

class MarkerOutput : public COutputMIDI {
public:
    explicit MarkerOutput(std::shared_ptr<StandInLog> log) : m_Log(std::move(log)) {}

protected:
    void OnLog(WPARAM wParam, LPARAM lParam) { m_Log->Add({TM_OUT_LOG_FILE, wParam, lParam, {}, false}); }

private:
    std::shared_ptr<StandInLog> m_Log;
    DECLARE_THREAD_MESSAGE_MAP()
};
BEGIN_THREAD_MESSAGE_MAP(MarkerOutput, COutputMIDI)
    ON_THREAD_MESSAGE(TM_OUT_LOG_FILE, OnLog)
END_THREAD_MESSAGE_MAP()

class RecorderTest : public MidiThreadsTest {
protected:
    // The base fixture is set up first, then the application gets the monitor and the temporary
    // folders. "/Data" is only named here, not made: the tests of saved recordings rely on the
    // save to create it. The log file functions are replaced by counters, and the start reports
    // success so that the recorder goes on.
    void SetUp() override
    {
        MidiThreadsTest::SetUp();
        m_App.m_OnlineMonitor = &m_Monitor;
        m_App.m_LogFolder = m_World.Folder().Path() + "/";
        m_App.m_Settings.m_SystemDataDirectory = (m_World.Folder().Path() + "/Data").c_str();
        m_Recorder.StartLogFile = [this] {
            ++m_LogStarts;
            return true;
        };
        m_Recorder.StopLogFile = [this] { ++m_LogStops; };
    }
    void TearDown() override
    {
        for (const auto& entry : m_MarkerThreads) {
            // The copy of the shared pointer keeps the end event alive while waiting, whatever
            // becomes of the thread object after the terminate message.
            std::shared_ptr<CEvent> ended = entry.thread->m_hThread;
            PostThreadMessage(entry.thread->m_nThreadID, entry.output ? TM_OUT_TERMINATE : TM_IN_TERMINATE, 0, entry.id);
            WaitForSingleObject(ended.get(), 5000);
        }
        m_QL.StopProcessThread();
        MidiThreadsTest::TearDown();
        // The monitor is a member of this class and is destroyed before the inherited application,
        // so the application's pointer to it is cleared here.
        m_App.m_OnlineMonitor = nullptr;
    }
    // Marker-noting threads for an instrument record of id (input always, output unless a
    // controller).
    void AddMarkerThreads(CInstrument& instrument, int id, std::shared_ptr<StandInLog> inLog,
                          std::shared_ptr<StandInLog> outLog)
    {
        // The id serves three purposes: it is the record's type, the key under which the
        // application finds the instrument, and the value sent back with the terminate message in
        // TearDown.
        instrument.m_TypeId = static_cast<std::int16_t>(id);
        m_App.m_Instruments[id] = &instrument;
        auto* input = AfxBeginThread<MarkerInput>(THREAD_PRIORITY_NORMAL, inLog);
        instrument.SetInputThread(input);
        m_MarkerThreads.push_back({input, id, false});
        // A null output log means an instrument without an output thread.
        if (outLog) {
            auto* output = AfxBeginThread<MarkerOutput>(THREAD_PRIORITY_NORMAL, outLog);
            instrument.SetOutputThread(output);
            m_MarkerThreads.push_back({output, id, true});
        }
    }
    // What the arranger's processing thread handed the application, fed into the recording
    // tracks with arrival times 100 ms apart from the capture's start.
    void FeedTraffic(size_t count)
    {
        // The count is the total since the start of the test, not the number of new events. A
        // failed assertion leaves only this helper, not the calling test.
        ASSERT_TRUE(WaitUntilTraffic(count));
        auto traffic = m_App.Take(m_App.m_Traffic);
        // Only events after the last fed one are appended, but the time still follows the overall
        // index: the third event gets base + 300 ms, even when it is fed by a call of its own.
        // This keeps the order in time equal to the order of arrival.
        for (size_t i = m_Fed; i < traffic.size(); ++i)
            m_Recorder.AppendTrafficEvent(traffic[i].id, traffic[i].direction, traffic[i].bytes.data(),
                                          static_cast<int>(traffic[i].bytes.size()),
                                          m_Monitor.GetCaptureBase() + 100 * static_cast<DWORD>(i + 1));
        m_Fed = traffic.size();
    }
    bool WaitUntilTraffic(size_t count)
    {
        // 5000 tries with 2 ms between them give the threads at least 10 seconds before the wait
        // fails.
        for (int i = 0; i < 5000; ++i) {
            if (m_App.Take(m_App.m_Traffic).size() >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Declared before the recorder, which takes its address, so that the monitor is constructed
    // first and destroyed last.
    COnlineMonitorMIDI m_Monitor;
    CTrafficRecorder m_Recorder{&m_App, &m_Monitor};
    struct MarkerThread {
        CWinThread* thread;
        int id;
        bool output;
    };
    std::vector<MarkerThread> m_MarkerThreads;
    int m_LogStarts = 0;
    int m_LogStops = 0;
    size_t m_Fed = 0;
};

TEST_F(RecorderTest, MarkerRingWrapsAtThirty)
{
    m_Recorder.SetLogging(true);
    // The index moves on before the text is stored: the first marker goes into slot 1, the 30th
    // into slot 0 and the 31st into slot 1 again, over the first.
    for (int n = 1; n <= 31; ++n) {
        CString text;
        text.Format("marker %d", n);
        m_Recorder.WriteUserMarker(text);
        EXPECT_EQ(n % 30, m_Recorder.GetMarkerIndex()) << n;
    }
    EXPECT_EQ(CString("; marker 30"), m_Recorder.GetMarkerText(0));
    EXPECT_EQ(CString("; marker 31"), m_Recorder.GetMarkerText(1));
    EXPECT_EQ(CString("; marker 2"), m_Recorder.GetMarkerText(2));
    // Index 30 lies just past the ring's slots 0 to 29 and gives an empty text.
    EXPECT_EQ(CString(""), m_Recorder.GetMarkerText(30));
}

TEST_F(RecorderTest, MarkersReachTheSelectedThreads)
{
    auto inModule = std::make_shared<StandInLog>();
    auto outModule = std::make_shared<StandInLog>();
    auto inQL = std::make_shared<StandInLog>();
    auto outQL = std::make_shared<StandInLog>();
    auto inController = std::make_shared<StandInLog>();
    // Each thread gets its own log, so a post to a wrong direction or instrument shows up in that
    // log's count.
    AddMarkerThreads(m_Module, 0, inModule, outModule);
    AddMarkerThreads(m_QL, 1, inQL, outQL);
    AddMarkerThreads(m_Controller, -101, inController, nullptr);

    // Off: dropped.
    EXPECT_EQ(-1, m_Recorder.WriteLogMarker("dropped", LOG_SELECT_ALL, LOG_SELECT_ALL, false));
    m_Recorder.SetLogging(true);
    // Without a text the call returns 0x8028 instead of a ring index, and the same value reaches
    // each of the five threads as lParam.
    EXPECT_EQ(0x8028, m_Recorder.WriteLogMarker(nullptr, LOG_SELECT_ALL, LOG_SELECT_ALL, true));
    for (const auto& log : {inModule, outModule, inQL, outQL, inController}) {
        ASSERT_TRUE(log->WaitFor(1));
        auto posts = log->Posts();
        ASSERT_EQ(1u, posts.size());
        EXPECT_EQ(LOG_FILE_MARKER, posts[0].wParam);
        EXPECT_EQ(0x8028, posts[0].lParam);
    }
    // A text for the arranger's MIDI IN only.
    EXPECT_EQ(1, m_Recorder.WriteLogMarker("Send configuration", 1, LOG_SELECT_NONE, false));
    // The second post is the text marker; the first was the one sent to all. Its lParam is 1, the
    // ring slot of the text, so neither the dropped marker nor the one without text used up a
    // slot.
    ASSERT_TRUE(inQL->WaitFor(2));
    EXPECT_EQ(1, inQL->Posts()[1].lParam);
    EXPECT_EQ(CString("; Send configuration"), m_Recorder.GetMarkerText(1));
    // The first argument selects the inputs, the second the outputs. Only the module's output, id
    // 0, gets this separator.
    m_Recorder.WriteLogSeparator(LOG_SELECT_NONE, 0);
    ASSERT_TRUE(outModule->WaitFor(2));
    EXPECT_EQ(0x8028, outModule->Posts()[1].lParam);
    // The other logs still hold just the one post from the marker sent to all.
    EXPECT_EQ(1u, inModule->Posts().size());
    EXPECT_EQ(1u, outQL->Posts().size());
    EXPECT_EQ(1u, inController->Posts().size());
}

TEST_F(RecorderTest, ExportTypeComesFromTheExtension)
{
    CEditorTrack track;
    CEventMIDI event;
    // The status byte 0x90 is what the exports are searched for: "144" in the decimal file, "90"
    // in the hexadecimal one.
    event.SetData(0x90, 0x40, 0x64);
    event.SetTicks(10);
    track.AppendEvent(&event);
    const std::string folder = m_World.Folder().Path();
    struct Case {
        const char* name;
        int result;
        const char* file;     // written, or null
        const char* content;  // found in it
    };
    // The extension is matched without regard to case and written in lower case, so "b.MMH"
    // becomes "b.mmh". An unknown extension cancels the export.
    const Case cases[] = {
        {"a.mmd", EXPORT_DONE, "a.mmd", "144"},
        {"b.MMH", EXPORT_DONE, "b.mmh", "90"},
        {"c.CsV", EXPORT_DONE, "c.csv", "NOTE"},
        {"d.txt", EXPORT_CANCELLED, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString path((folder + "/" + c.name).c_str());
        // The type asked for is overruled by the extension.
        EXPECT_EQ(c.result, m_Recorder.ExportTrackAsText(path, 0, nullptr, &track, true, TRACK_EXPORT_CSV, true));
        if (c.file) {
            std::string text = ReadFile(folder + "/" + c.file);
            EXPECT_NE(std::string::npos, text.find(c.content)) << text;
        }
    }
    // Neither the name as given nor one with the extension of the requested type may have been
    // written.
    EXPECT_FALSE(fs::exists(folder + "/d.txt"));
    EXPECT_FALSE(fs::exists(folder + "/d.csv"));
    EXPECT_EQ(EXPORT_CANCELLED, m_Recorder.ExportTrackAsText("x.c", 0, nullptr, &track, true, 0, true));
    // Without a path the dialog asks; cancelled: nothing.
    EXPECT_EQ(EXPORT_CANCELLED, m_Recorder.ExportTrackAsText("", 0, nullptr, &track, true, TRACK_EXPORT_HEX, true));
    // Exactly one dialog so far: the exports above, which had a path, did not ask. The suggested
    // name follows the requested type, here hexadecimal.
    ASSERT_EQ(1u, m_App.SaveDialogs().size());
    EXPECT_NE(std::string::npos, m_App.SaveDialogs()[0].find("NewHex.mmh"));
    // Chosen: the folder becomes the message folder.
    m_App.m_SaveAnswers.push_back(folder + "/chosen.mmd");
    EXPECT_EQ(EXPORT_DONE, m_Recorder.ExportTrackAsText("", 0, nullptr, &track, true, TRACK_EXPORT_DECIMAL, true));
    EXPECT_EQ(CString(folder.c_str()), m_App.m_Settings.m_FolderMidiMessages);
    EXPECT_TRUE(fs::exists(folder + "/chosen.mmd"));
    event.DataFree();
}

// The log switch records the arranger's traffic with the peer: the CSV merges both directions in
// time order (received "<<==", sent "==>>"), the *.mmh holds the sent messages, both in the
// "Logfiles" folder that the save makes.
TEST_F(RecorderTest, LogSwitchRecordsAndSavesTheArrangersTraffic)
{
    PrepareArranger();
    m_QL.StartProcessThread(&m_App);
    ASSERT_NE(nullptr, m_QL.GetProcessThread());
    const fs::path logs = m_World.Folder().Path() + "/Data/Logfiles";
    ASSERT_FALSE(fs::exists(logs));

    // The same call switches logging on and, further down, off again; the second call also saves
    // the recording.
    m_Recorder.OnLogFile();
    EXPECT_TRUE(m_Recorder.IsLogging());
    EXPECT_EQ(1, m_LogStarts);
    EXPECT_EQ(1, m_QL.m_InRecording.load());
    EXPECT_EQ(1, m_QL.m_OutRecording.load());
    SyncInput(m_QL);
    SyncOutput(m_QL);

    // The low part of wParam is the message length and lParam holds the bytes with the first one
    // lowest: length 2 and 0x05C0 are C0 05, and length 3 and 0x6407B0 below are B0 07 64.
    ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_SHORT_MESSAGE, 2 | OUT_MESSAGE_PROGRAM_MADE, 0x05C0));
    // Waiting for each event before causing the next fixes the order as sent, received, sent.
    // Without it the input and output threads could deliver in another order.
    FeedTraffic(1);
    Play(m_QL, "QL-4m", {0x90, 0x40, 0x64});
    FeedTraffic(2);
    ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_SHORT_MESSAGE, 3 | OUT_MESSAGE_PROGRAM_MADE, 0x6407B0));
    FeedTraffic(3);

    m_Recorder.OnLogFile();
    EXPECT_FALSE(m_Recorder.IsLogging());
    EXPECT_EQ(1, m_LogStops);
    EXPECT_EQ(0, m_QL.m_InRecording.load());
    EXPECT_EQ(0, m_QL.m_OutRecording.load());
    auto boxes = m_App.Boxes();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ("Logfile opened!", boxes[0].text);
    EXPECT_EQ("Logfile closed!", boxes[1].text);

    auto csv = FilesIn(logs, ".csv");
    auto mmh = FilesIn(logs, ".mmh");
    ASSERT_EQ(1u, csv.size());
    ASSERT_EQ(1u, mmh.size());
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the name begins with the model and the first digits of the year.
    EXPECT_EQ(0u, csv[0].filename().string().rfind("QL-4m 20", 0)) << csv[0];
    const std::string text = ReadFile(csv[0]);
    const size_t first = text.find("==>>");
    const size_t second = text.find("<<==");
    // The search starts one character after the first sent mark, so that it finds the second sent
    // message.
    const size_t third = text.find("==>>", first + 1);
    ASSERT_NE(std::string::npos, first) << text;
    ASSERT_NE(std::string::npos, second) << text;
    ASSERT_NE(std::string::npos, third) << text;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_EQ(std::string::npos, text.find("<<==", second + 1));
    const std::string sent = ReadFile(mmh[0]);
    EXPECT_NE(std::string::npos, sent.find("C0")) << sent;
    EXPECT_NE(std::string::npos, sent.find("B0")) << sent;
    // The received note, status 90, must not turn up among the sent messages.
    EXPECT_EQ(std::string::npos, sent.find("90")) << sent;
    // The tracks are empty again.
    std::lock_guard<std::mutex> lock(CaptureTrackLock());
    EXPECT_FALSE(m_QL.m_InRecordTrack.HasEvents());
    EXPECT_FALSE(m_QL.m_OutRecordTrack.HasEvents());
}

// A recording of which only one direction is still captured (its MIDI IN taken over by another
// capture) is stopped and saved all the same.
TEST_F(RecorderTest, HalfStartedRecordingIsStoppedAndSaved)
{
    PrepareModule();
    PrepareArranger();
    m_QL.StartProcessThread(&m_App);
    // The result is 0 when the call changed something and 1 when the recording was already in the
    // requested state.
    ASSERT_EQ(0, m_Recorder.ToggleRecording(1, true));
    EXPECT_EQ(1, m_Recorder.ToggleRecording(1, true));  // already on
    SyncOutput(m_QL);
    // The module's MIDI IN capture takes the monitor's one MIDI IN capture over.
    ASSERT_EQ(0, m_Monitor.StartCapture(0, CAPTURE_ONLINE, false, &m_App));
    // Only the arranger's input side has ended; its output is still being recorded.
    EXPECT_EQ(0, m_QL.m_InRecording.load());
    EXPECT_EQ(1, m_QL.m_OutRecording.load());

    ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_SHORT_MESSAGE, 2 | OUT_MESSAGE_PROGRAM_MADE, 0x05C0));
    FeedTraffic(1);
    EXPECT_EQ(0, m_Recorder.ToggleRecording(1, false));
    EXPECT_EQ(0, m_QL.m_OutRecording.load());
    EXPECT_EQ(CAPTURE_NONE, m_Monitor.GetOutKind());
    EXPECT_EQ(0, m_Monitor.GetInId());  // the module's capture goes on
    const fs::path logs = m_World.Folder().Path() + "/Data/Logfiles";
    // Both files are written although there is only sent traffic.
    EXPECT_EQ(1u, FilesIn(logs, ".csv").size());
    EXPECT_EQ(1u, FilesIn(logs, ".mmh").size());
    EXPECT_EQ(1, m_Recorder.ToggleRecording(1, false));  // nothing more to stop
    // The module's capture was started by the test itself, so the recorder does not end it.
    m_Monitor.StopCapture(0, 0, &m_App);
}

// A save into a folder that cannot be made is reported, not passed over.
TEST_F(RecorderTest, FailedSaveIsReported)
{
    const std::string blocker = m_World.Folder().Path() + "/Blocked";
    // A plain file now stands where the data folder should be, so no folder can be made below it.
    // The temporary stream closes the file at the end of the statement, before the save runs.
    std::ofstream(blocker) << "a file, no folder";
    m_App.m_Settings.m_SystemDataDirectory = blocker.c_str();
    CEditorTrack track;
    EXPECT_EQ(EXPORT_FAILED, m_Recorder.SaveRecording(-120, false, false, 'h', &track));
    auto boxes = m_App.Boxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::string::npos, boxes[0].text.find("Cannot create directory")) << boxes[0].text;
    auto progress = m_App.Progress();
    ASSERT_GE(progress.size(), 2u);
    EXPECT_NE(std::string::npos, progress[0].find("Recording terminated.")) << progress[0];
}

// Two saves within the same second have the same name: the later one replaces the earlier file,
// and both are reported as saved.
TEST_F(RecorderTest, SaveInTheSameSecondReplacesTheFile)
{
    // The clock stands still between the two saves, which gives both the same file name.
    ManualClock& clock = m_World.UseManualClock();
    SYSTEMTIME time{};
    time.wYear = 2026;
    time.wMonth = 3;
    time.wDay = 4;
    time.wHour = 5;
    time.wMinute = 6;
    time.wSecond = 7;
    clock.SetLocalTime(time);
    m_Module.m_ModelName = "Cantara-2";
    m_App.m_Instruments[0] = &m_Module;
    CEditorTrack first;
    CEditorTrack second;
    CEventMIDI event;
    // The two tracks differ only in the data byte, 11 or 22, which tells below whose content the
    // file holds.
    event.SetData(0xC0, 0x11, 0);
    first.AppendEvent(&event);
    event.SetData(0xC0, 0x22, 0);
    second.AppendEvent(&event);
    CString path;
    EXPECT_EQ(EXPORT_DONE, m_Recorder.SaveRecording(0, false, false, 'h', &first, &path));
    EXPECT_EQ(EXPORT_DONE, m_Recorder.SaveRecording(0, false, false, 'h', &second, &path));
    // Date and time parts are padded to two digits, and the time uses hyphens because Windows file
    // names cannot contain colons.
    const std::string expected = m_World.Folder().Path() + "/Data/Logfiles/Cantara-2 2026-03-04 05-06-07.mmh";
    EXPECT_EQ(CString(expected.c_str()), path);
    const std::string text = ReadFile(expected);
    EXPECT_NE(std::string::npos, text.find("22")) << text;
    EXPECT_EQ(std::string::npos, text.find("11")) << text;
    EXPECT_EQ(1u, FilesIn(m_World.Folder().Path() + "/Data/Logfiles", ".mmh").size());
}

TEST_F(RecorderTest, RecordingMarkerIsACuePointInTheOutTrack)
{
    ManualClock& clock = m_World.UseManualClock();
    // The marker's ticks are the milliseconds since the ready time: 90000 - 40000 = 50000.
    clock.SetMilliseconds(90000);
    m_Recorder.m_ReadyTime.store(40000);
    m_Recorder.InsertRecordingMarker(&m_Module, "Messages.mmh");
    std::lock_guard<std::mutex> lock(CaptureTrackLock());
    ASSERT_TRUE(m_Module.m_OutRecordTrack.HasEvents());
    const CEventMIDI& marker = m_Module.m_OutRecordTrack.m_EventList.GetHead();
    // FF is the status of a meta event and 07 its cue point type. The data is that type byte
    // followed by the 12 characters of "Messages.mmh", without a terminating null.
    EXPECT_EQ(0xFF, marker.m_Status);
    EXPECT_EQ(50000, marker.m_Ticks);
    ASSERT_EQ(1 + 12, marker.m_SizeDataExtended);
    EXPECT_EQ(0x07, marker.m_DataExtended[0]);
    EXPECT_EQ('M', marker.m_DataExtended[1]);
    // This ends the life of the marker referred to above, so it comes after the last check.
    m_Module.m_OutRecordTrack.Clear();
}

} // namespace
