// What the arrangers' processing threads and performance lists use of the application: traffic-log
// markers, reply counters, recording tracks, the performance-receive mark, the dialogs shown on the
// user-interface thread for another thread, the performance-list file and the posted refreshes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/arranger/CArrangerApplication.h"
#include "app/arranger/PerformanceRecord.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/CEditorStyle.h"
#include "tests/app/application/AppTestSupport.h"

namespace {

class ArrangerServicesTest : public AppTest {
protected:
    void SetUp() override
    {
        m_App.ResetRunTimeState();
        m_App.m_InstrumentList = {&m_App.m_SoundModule, &m_App.m_ArrangersQL[0], &m_App.m_ArrangersQL[1],
                                  &m_App.m_ArrangersQL[2]};
        for (int i = 0; i < 4; ++i)
            m_App.m_InstrumentList[i]->m_TypeId = static_cast<std::int16_t>(i);
        m_App.m_InstrumentCount.store(4);
    }

    // Runs call on another thread while this one, the user-interface thread, keeps pumping.
    void OnWorker(const std::function<void()>& call)
    {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            call();
            done.store(true);
        });
        while (!done.load()) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        worker.join();
        Pump();
    }
};

TEST_F(ArrangerServicesTest, TheArrangersFindTheApplicationThroughTheInstrumentsServices)
{
    CInstrumentApplication* instruments = &m_App;
    CArrangerApplication& face = ArrangerApplication(instruments);
    EXPECT_EQ(static_cast<CArrangerApplication*>(&m_App), &face);
    EXPECT_EQ(instruments, face.Instruments());
    EXPECT_EQ(&m_App.m_PerformanceLists, face.GetApplicationPerformanceLists());
}

TEST_F(ArrangerServicesTest, MarkerTextsGoRoundTheRingWithTheSeparatorOnlyWhileLogging)
{
    m_App.WriteLogMarker("ignored", 999, 999, false);
    EXPECT_EQ(m_App.GetLogMarkerText(1), "");

    // The index starts at 0: the first text goes to 1, the 30th to 0, the 31st over the first.
    m_App.m_Logging.store(true);
    m_App.WriteLogMarker("Start to exit the current mode", -120, 1, true);
    EXPECT_EQ(m_App.GetLogMarkerText(1), "; Start to exit the current mode");
    // A separator stores no text.
    m_App.WriteLogSeparator(1);
    EXPECT_EQ(m_App.GetLogMarkerText(2), "");
    for (int i = 1; i < 30; ++i)
        m_App.WriteLogMarker(("marker " + std::to_string(i)).c_str(), 999, 999, false);
    EXPECT_EQ(m_App.GetLogMarkerText(29), "; marker 28");
    EXPECT_EQ(m_App.GetLogMarkerText(0), "; marker 29");
    m_App.WriteLogMarker("wrapped", 999, 999, false);
    EXPECT_EQ(m_App.GetLogMarkerText(1), "; wrapped");
    EXPECT_EQ(m_App.GetLogMarkerText(2), "; marker 1");
    EXPECT_EQ(m_App.GetLogMarkerText(30), "");
}

TEST_F(ArrangerServicesTest, RepliesAndPerformanceNamesAreCountedFromAnyThread)
{
    m_App.SetTaskState(8);
    OnWorker([this] {
        m_App.CountLoggedReply(true);
        m_App.CountLoggedReply(false);
        m_App.CountLoggedReply(false);
        m_App.OnPerformanceNameReceived(1);
        m_App.OnPerformanceNameReceived(1);
    });
    EXPECT_EQ(m_App.m_UndefinedReplies.load(), 1);
    EXPECT_EQ(m_App.m_UnprocessedReplies.load(), 2);
    EXPECT_EQ(m_App.m_ReceivedReplies.load(), 2);
    EXPECT_EQ(m_Windows.transferSteps, (std::vector<int>{100, 100}));
    // Outside the receipt of performances the bar stays.
    m_App.SetTaskState(1);
    m_App.OnPerformanceNameReceived(1);
    EXPECT_EQ(m_Windows.transferSteps.size(), 2u);
}

TEST_F(ArrangerServicesTest, TrafficIsRecordedFromTheProcessingThreadWhileTheTrackRecords)
{
    CInstrumentQL& arranger = m_App.m_ArrangersQL[0];
    const BYTE noteOn[] = {0x90, 60, 100};
    const BYTE sysEx[] = {0xF0, 0x41, 0x10, 0x42, 0xF7};
    arranger.m_InRecording.store(1);
    // The processing thread hands the messages over; the track has its lock.
    OnWorker([&] {
        m_App.RecordTrafficEvent(1, 0, noteOn, 3, 1250);
        m_App.RecordTrafficEvent(1, 1, sysEx, 5, 1300);  // OUT is not recorded
        m_App.RecordTrafficEvent(1, 0, noteOn, 0, 1300);  // nothing to record
        m_App.RecordTrafficEvent(1, 2, noteOn, 3, 1300);  // no such direction
        m_App.RecordTrafficEvent(7, 0, noteOn, 3, 1300);  // no such instrument
    });
    ASSERT_EQ(arranger.m_InRecordTrack.GetNumberEvents(0), 1);
    EXPECT_EQ(arranger.m_OutRecordTrack.GetNumberEvents(0), 0);
    CEventMIDI* event = nullptr;
    arranger.m_InRecordTrack.GetNextEventPtr(&event, arranger.m_InRecordTrack.GetFirstEventPos());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetStatus(), 0x90);

    arranger.m_OutRecording.store(1);
    m_App.RecordTrafficEvent(1, 1, sysEx, 5, 1300);
    EXPECT_EQ(arranger.m_OutRecordTrack.GetNumberEvents(0), 1);
    // While the program closes nothing is added.
    m_App.SetTaskState(11);
    m_App.RecordTrafficEvent(1, 1, sysEx, 5, 1400);
    EXPECT_EQ(arranger.m_OutRecordTrack.GetNumberEvents(0), 1);
}

TEST_F(ArrangerServicesTest, StyleDialogsRunOnTheUserInterfaceThreadForTheProcessingThread)
{
    bool dontShow = false;
    int notice = 0;
    m_Windows.styleTicked = true;
    OnWorker([&] { notice = m_App.ShowExternalStyleNotice(1, &dontShow); });
    EXPECT_EQ(notice, IDOK);
    EXPECT_TRUE(dontShow);
    EXPECT_EQ(m_Windows.styleNotices, 1);

    struct Case {
        int windowAnswer;
        int expected;
    };
    // -1: the window closed without either button.
    for (Case c : {Case{1, 1}, Case{2, 2}, Case{-1, 2}}) {
        m_Windows.reminderAnswer = c.windowAnswer;
        bool remember = false;
        int answer = 0;
        OnWorker([&] { answer = m_App.ShowExternalStyleReminder(1, "USB Pop", "Pop 1", &remember); });
        EXPECT_EQ(answer, c.expected) << c.windowAnswer;
        EXPECT_EQ(remember, c.windowAnswer != -1) << c.windowAnswer;
    }
    EXPECT_EQ(m_Windows.reminders.back(), "USB Pop|Pop 1");

    // Without windows: the notice is cancelled, the reminder keeps the internal style.
    m_App.m_pWindows = nullptr;
    bool remember = true;
    dontShow = true;
    EXPECT_EQ(m_App.ShowExternalStyleNotice(1, &dontShow), IDCANCEL);
    EXPECT_FALSE(dontShow);
    EXPECT_EQ(m_App.ShowExternalStyleReminder(1, "a", "b", &remember), 2);
    EXPECT_FALSE(remember);
    m_App.m_pWindows = &m_Windows;
}

TEST_F(ArrangerServicesTest, PerformanceNameAndOpenFileDialogsHandBackTheChoice)
{
    PERFORMANCE_NAME_REQUEST request;
    request.name = "Old";
    EXPECT_FALSE(m_App.AskPerformanceName(&request));
    EXPECT_EQ(request.name, "Old");
    m_Windows.nameAnswer = "Ballad";
    OnWorker([&] { EXPECT_TRUE(m_App.AskPerformanceName(&request)); });
    EXPECT_EQ(request.name, "Ballad");
    EXPECT_FALSE(m_App.AskPerformanceName(nullptr));

    std::vector<CString> paths;
    EXPECT_FALSE(m_App.ChooseOpenFiles("Open Performance List", "*.ups", "/lists", "New.ups", true, &paths));
    EXPECT_TRUE(paths.empty());
    m_Windows.openAnswers = {"/lists/a.ups", "/lists/b.ups"};
    OnWorker([&] {
        EXPECT_TRUE(m_App.ChooseOpenFiles("Open Performance List", "*.ups", "/lists", "New.ups", true, &paths));
    });
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[1], "/lists/b.ups");
    // A single choice hands back one path only.
    EXPECT_TRUE(m_App.ChooseOpenFiles("Open", "*.ups", "", "x.ups", false, &paths));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], "/lists/a.ups");
    EXPECT_EQ(m_Windows.openDialogs,
              (std::vector<std::string>{"Open Performance List|/lists/New.ups|*",
                                        "Open Performance List|/lists/New.ups|*", "Open|x.ups"}));
}

TEST_F(ArrangerServicesTest, PerformanceListFilesLoadOnlyForAnArranger)
{
    EXPECT_EQ(m_App.GetApplicationPerformanceLists(), &m_App.m_PerformanceLists);
    // No new list for an instrument that is no arranger: nothing asked, nothing loaded.
    EXPECT_EQ(m_App.LoadPerformanceListFile(0, true, 0), 1);
    EXPECT_EQ(m_App.LoadPerformanceListFile(-101, false, 0), 1);
    EXPECT_TRUE(m_Windows.openDialogs.empty());
    // The dialog cancelled: nothing loaded.
    EXPECT_EQ(m_App.LoadPerformanceListFile(1, true, 0), 3);
    EXPECT_FALSE(m_Windows.openDialogs.empty());
}

TEST_F(ArrangerServicesTest, RefreshesFromOtherThreadsArePostedAndDroppedWhileExiting)
{
    OnWorker([this] { m_App.RefreshViews(4, 1, 1); });
    EXPECT_EQ(m_App.m_PartPaneDirty.load(), 1);
    m_App.m_PartPaneDirty.store(0);
    m_App.InvalidateArrangerElements(1, 0x10, 3);
    Pump();
    EXPECT_EQ(m_App.m_PartPaneDirty.load(), 1);
    m_App.m_PartPaneDirty.store(0);
    m_App.m_TrackTablePanesDirty.store(0);
    m_App.NotifyPartChanged(1, 2);
    Pump();
    // The part, track and table panes marked for the display timer's rebuild.
    EXPECT_EQ(m_App.m_PartPaneDirty.load(), 1);
    EXPECT_EQ(m_App.m_TrackTablePanesDirty.load(), 3);

    // A reply while no sound scan runs writes nothing and asks for no step.
    OnWorker([this] { m_App.SoundScanReply(&m_App.m_ArrangersQL[0], 1, 2, true, 0); });
    EXPECT_EQ(Pump(), 0);
    EXPECT_FALSE(m_App.IsSoundScanRunning());
}

} // namespace

// What the sound assignment and the style workspace ask of the application object: the table and the
// user instruments it owns, the dialogs through the windows on the user-interface thread, and the
// style editor mode only for an arranger that exists.
TEST_F(ArrangerServicesTest, SongServicesReachTheOwnedTablesAndTheWindows)
{
    CSongApplication& songs = m_App;
    EXPECT_EQ(songs.GetSubstitutionTable(), &m_App.m_SubstitutionTable);

    EXPECT_EQ(songs.GetUserInstrument(0), nullptr);
    m_App.m_UserInstruments.push_back(std::make_unique<CSoundBox>());
    EXPECT_EQ(songs.GetUserInstrument(0), m_App.m_UserInstruments[0].get());
    EXPECT_EQ(songs.GetUserInstrument(1), nullptr);
    EXPECT_EQ(songs.GetUserInstrument(-1), nullptr);
    m_App.m_UserInstruments.clear();

    CEditorSong song;
    int id = 1;
    int answer = 0;
    m_Windows.originalAnswer = IDOK;
    m_Windows.originalId = -2;
    OnWorker([&] { answer = songs.ChooseOriginalInstrument(&song, nullptr, &id); });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(id, -2);
    EXPECT_EQ(m_Windows.originalDialogs, 1);
    // Without windows the dialog is cancelled and the id stays.
    m_App.m_pWindows = nullptr;
    id = 1;
    EXPECT_EQ(songs.ChooseOriginalInstrument(&song, nullptr, &id), IDCANCEL);
    EXPECT_EQ(id, 1);
    m_App.m_pWindows = &m_Windows;

    STYLE_FREEZE_SCOPE scope{};
    EXPECT_EQ(songs.ChooseStyleFreezeScope(0, 0, 0, &scope), IDCANCEL);
    EXPECT_EQ(songs.RunStyleImportDialog(nullptr, nullptr, "song.mid"), IDCANCEL);

    bool changed = true;
    EXPECT_FALSE(songs.EnsureStyleEditorMode(77, &changed));
    EXPECT_FALSE(changed);
}
