// The program's application class through its life: start-up, event loop, shutdown, end.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "app/core/OperationMode.h"
#include "app/main/CVexaApp.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/COutputWnd.h"
#include "platform/base/MessageBox.h"
#include "app/ui/frame/CDialogProgress.h"
#include "app/ui/frame/CSplashWnd.h"
#include "platform/base/Log.h"
#include "suite/LogFile.h"
#include "tests/support/TestWorld.h"

namespace {

const bool g_Offscreen = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return true;
}();

}  // namespace

TEST(VexaApplication, StartsRunsUntilTheMainWindowClosesAndEndsCleanly)
{
    ASSERT_TRUE(g_Offscreen);
    {
        CVexaApp app;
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
        ScriptedMessageBoxes boxes({IDYES});
        QTimer::singleShot(0, frame->GetWidget(), [frame] { frame->GetWidget()->close(); });
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(boxes.Shown().at(0).text, "Do you really want to quit?");
        EXPECT_EQ(app.m_App.m_TaskState.load(), 11);  // the exit was prepared
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_EQ(AfxGetMainWnd(), nullptr);
        EXPECT_EQ(g_pMiruvoApp, nullptr);
        EXPECT_EQ(GetFrameApplication(), nullptr);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(QApplication::instance(), nullptr);
}

TEST(VexaApplication, TheFrameInterfaceAnswersWithoutInstruments)
{
    CVexaApp app;
    app.m_App.m_Settings.m_OperationMode = 4;
    EXPECT_EQ(app.GetOperationMode(), 4);
    EXPECT_STREQ(app.GetOperationModeName(4), OperationModeTable[4].Name);
    EXPECT_STREQ(app.GetOperationModeName(7), "");
    EXPECT_EQ(app.FindInstrument(1), nullptr);
    EXPECT_FALSE(app.IsModelPortPresent(1));
    // A total of 0 changes nothing: no window is made.
    app.UpdateProgressDialog(0, 0, false);
    EXPECT_FALSE(app.m_App.m_DlgProgress);
    EXPECT_TRUE(app.QueryDiscardChanges(true, true, true));
    EXPECT_FALSE(app.GetMonitorState(1));
    EXPECT_EQ(app.GetMidiThreadId(1, false), 0u);
}

TEST(VexaApplication, HidingAnOutputPaneWaitsForTheStartToEnd)
{
    CVexaApp app;
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_TRUE(frame->IsOutputPaneVisible(1));
    app.m_App.SetTaskState(0);
    app.UpdateStatusPanes(true);
    EXPECT_TRUE(frame->IsOutputPaneVisible(1));
    app.m_App.SetTaskState(1);
    app.UpdateStatusPanes(true);
    EXPECT_FALSE(frame->IsOutputPaneVisible(1));
    EXPECT_TRUE(frame->GetMonitorWnd()->IsAutoHideMode());
    app.ExitInstance();
}

TEST(VexaApplication, WhileItRunsTheOneLogWritesIntoMiruvosLogFile)
{
    TestWorld world;
    CString directory(world.Folder().Path().c_str());
    CString path;
    CString run;
    LogFileStart(true, &directory, "VEXA", &path, &run, nullptr);
    {
        CVexaApp app;
        LogWrite(LogCategory::General, "before start-up\n");
        ASSERT_TRUE(app.InitInstance());
        LogWrite(LogCategory::Midi, "MIDI back-end \"%s\" is not available", "jack");
        app.ExitInstance();
        LogWrite(LogCategory::General, "after shutdown\n");
    }
    {
        CVexaApp app;  // ends without ExitInstance
        ASSERT_TRUE(app.InitInstance());
        LogWrite(LogCategory::General, "second run\n");
    }
    LogWrite(LogCategory::General, "after the end\n");
    LogFileStop();

    std::string text = ReadWholeFile(path.GetString());
    EXPECT_NE(text.find(" ; ;MIDI back-end \"jack\" is not available\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" ; ;second run\n"), std::string::npos) << text;
    for (const char* elsewhere : {"before start-up", "after shutdown", "after the end"}) {
        EXPECT_EQ(text.find(elsewhere), std::string::npos) << elsewhere;
        EXPECT_EQ(world.Log().CountContaining(elsewhere), 1u) << elsewhere;
    }
    EXPECT_EQ(world.Log().Count(), 3u);
}
