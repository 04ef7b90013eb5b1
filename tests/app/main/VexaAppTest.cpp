// The program's application class through its life: start-up, event loop, shutdown, end.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "app/main/CVexaApp.h"
#include "app/shared/OperationMode.h"
#include "app/ui/frame/CDialogProgress.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/COutputWnd.h"
#include "app/ui/frame/CSplashWnd.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/thread/ThreadTimers.h"
#include "suite/LogFile.h"
#include "tests/app/main/VexaTestSupport.h"

TEST(VexaApplication, StartsRunsUntilTheMainWindowClosesAndEndsCleanly)
{
    VexaWorld vexa;
    vexa.StoreSettings();
    {
        CVexaApp& app = vexa.MakeApp();
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(g_pMiruvoApp, nullptr);  // set by start-up, not before
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(g_pMiruvoApp, &app.m_App);
        EXPECT_EQ(GetFrameApplication(), &app);
        CWnd* frame = AfxGetMainWnd();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->GetWidget()->isVisible());
        // The main window with its panes, which the application object knows.
        ASSERT_EQ(frame, app.GetMainFrame());
        EXPECT_EQ(app.m_App.m_pPartView, app.GetMainFrame()->GetPartView());
        EXPECT_NE(app.m_App.m_pTableView, nullptr);
        EXPECT_EQ(app.m_App.m_Settings.m_ToolbarsDisplay, 1);  // the start with toolbars is complete

        // Windows held by the application object: made by the UI side, deleted with it.
        app.UpdateProgressDialog(0, 10, false);
        ASSERT_TRUE(app.m_App.m_DlgProgress);
        EXPECT_NE(app.m_App.m_DlgProgress->GetSafeHwnd(), nullptr);
        app.UpdateProgressDialog(5, 10, false);
        EXPECT_EQ(app.m_App.m_DlgProgress->m_LastPosition, 50);
        app.m_App.m_Splash = MakeUiObject<CSplashWnd>();
        EXPECT_TRUE(app.m_App.m_Splash->Create());

        // The progress window stays open; closing the main window (after its question) still ends
        // the loop.
        vexa.Boxes().Clear();
        vexa.Boxes().Push(IDYES);
        QTimer::singleShot(0, frame->GetWidget(), [frame] { frame->GetWidget()->close(); });
        EXPECT_EQ(app.Run(), 0);
        ASSERT_GE(vexa.Boxes().Shown().size(), 1u);
        EXPECT_EQ(vexa.Boxes().Shown().at(0).text, "Do you really want to quit?");
        EXPECT_EQ(app.m_App.m_TaskState.load(), 11);  // the exit was prepared
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_EQ(AfxGetMainWnd(), nullptr);
        EXPECT_EQ(g_pMiruvoApp, nullptr);
        EXPECT_EQ(GetFrameApplication(), nullptr);
        vexa.EndApp();
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(QApplication::instance(), nullptr);
}

TEST(VexaApplication, TheFrameInterfaceAnswersBeforeStartUp)
{
    VexaWorld vexa;
    CVexaApp& app = vexa.MakeApp();
    app.m_App.m_Settings.m_OperationMode = 4;
    EXPECT_EQ(app.GetOperationMode(), 4);
    EXPECT_STREQ(app.GetOperationModeName(4), OperationModeTable[4].Name);
    EXPECT_STREQ(app.GetOperationModeName(7), "");
    // The instruments are members from the start; their ports and threads come with start-up.
    EXPECT_EQ(app.FindInstrument(1), &app.m_App.m_ArrangersQL[0]);
    EXPECT_EQ(app.FindInstrument(-101), nullptr);  // the controllers join the list at start-up
    EXPECT_FALSE(app.IsModelPortPresent(1));
    // A total of 0 changes nothing: no window is made.
    app.UpdateProgressDialog(0, 0, false);
    EXPECT_FALSE(app.m_App.m_DlgProgress);
    EXPECT_TRUE(app.AskDiscardChanges(true, true, true));
    EXPECT_EQ(app.GetMidiThreadId(1, false), 0u);
    int major = -1, minor = -1, build = -1;
    app.GetVersion(&major, &minor, &build);
    EXPECT_EQ(major, 0);  // read at start-up
}

TEST(VexaApplication, HidingAnOutputPaneWaitsForTheStartToEnd)
{
    VexaWorld vexa;
    vexa.StoreSettings();
    CVexaApp& app = vexa.MakeApp();
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    // The end of start-up shows the message window with its lines.
    ASSERT_TRUE(frame->IsOutputPaneVisible(0));
    app.m_App.SetTaskState(0);
    app.UpdateStatusPanes(false);
    EXPECT_TRUE(frame->IsOutputPaneVisible(0));
    app.m_App.SetTaskState(1);
    app.UpdateStatusPanes(false);
    EXPECT_FALSE(frame->IsOutputPaneVisible(0));
    EXPECT_TRUE(frame->GetOutputWnd()->IsAutoHideMode());
}

TEST(VexaApplication, WhileItRunsTheOneLogWritesIntoMiruvosLogFile)
{
    VexaWorld vexa;
    vexa.StoreSettings();
    CString directory(vexa.World().Folder().Path().c_str());
    CString path;
    CString run;
    LogFileStart(true, &directory, "VEXA", &path, &run, nullptr);
    {
        CVexaApp& app = vexa.MakeApp();
        LogWrite(LogCategory::General, "before start-up\n");
        ASSERT_TRUE(app.InitInstance());
        LogWrite(LogCategory::Midi, "MIDI back-end \"%s\" is not available", "jack");
        vexa.EndApp();
        LogWrite(LogCategory::General, "after shutdown\n");
    }
    {
        CVexaApp& app = vexa.MakeApp();  // ends without ExitInstance
        ASSERT_TRUE(app.InitInstance());
        LogWrite(LogCategory::General, "second run\n");
        app.m_App.PrepareExit(true);
        vexa.Boxes().Clear();
    }
    vexa.EndApp();
    LogWrite(LogCategory::General, "after the end\n");
    LogFileStop();

    std::string text = ReadWholeFile(path.GetString());
    EXPECT_NE(text.find(" ; ;MIDI back-end \"jack\" is not available\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" ; ;second run\n"), std::string::npos) << text;
    for (const char* elsewhere : {"before start-up", "after shutdown", "after the end"}) {
        EXPECT_EQ(text.find(elsewhere), std::string::npos) << elsewhere;
        EXPECT_EQ(vexa.World().Log().CountContaining(elsewhere), 1u) << elsewhere;
    }
}

TEST(VexaApplication, NumbersKeepTheCFormAfterQtStarts)
{
    VexaWorld vexa;
    EnvironmentSetting locale("LC_ALL", "C.UTF-8");  // Qt takes the user's locale when it starts
    CVexaApp& app = vexa.MakeApp();
    (void)app;
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", 1.5);
    EXPECT_STREQ(text, "1.50");
}

namespace {

// The threads of this process.
int ProcessThreadCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// Their names, for a failure message.
std::string ThreadNames()
{
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        names += ReadWholeFile(entry.path().string() + "/comm");
    return names;
}

} // namespace

TEST(VexaApplication, AsMainRunsItTheProgramOpensClosesAndLeavesNoThreadBehind)
{
    VexaWorld vexa;
    // The instruments' devices are not there: they connect later.
    vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
        VexaWorld::Enable(settings, 0, "Cantara-2");
        VexaWorld::Enable(settings, 1, "QL-4m");
        VexaWorld::Enable(settings, -101, "Keys");
    });
    // What the process keeps for its life (the timers' service thread, made at the first timer)
    // is there before the count.
    KillTimer(nullptr, SetTimer(nullptr, 0, 1000, [](void*, UINT, UINT_PTR, DWORD) {}));
    int before = ProcessThreadCount();
    {
        CVexaApp& app = vexa.MakeApp();
        ASSERT_TRUE(app.InitInstance());
        EXPECT_TRUE(app.GetMainFrame()->isVisible());
        EXPECT_NE(app.m_App.m_pMessageThread, nullptr);
        EXPECT_NE(app.m_App.m_EditorPlayer.GetPlayThread(), nullptr);
        EXPECT_GT(ProcessThreadCount(), before);
        // The user closes the window a moment later and says yes.
        vexa.Boxes().Clear();
        vexa.Boxes().Push(IDYES);
        QTimer::singleShot(200, app.GetMainFrame(), [&app] { app.GetMainFrame()->close(); });
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_EQ(vexa.Boxes().Shown().at(0).text, "Do you really want to quit?");
        vexa.EndApp();
    }
    // Every thread of the program has ended (a thread's last steps may take a moment).
    int after = ProcessThreadCount();
    for (int i = 0; i < 100 && after > before; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        after = ProcessThreadCount();
    }
    EXPECT_LE(after, before) << ThreadNames();
}
