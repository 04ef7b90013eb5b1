// The program's start alone on an X server of the test's own (a child of this test, which makes
// the check of the display and then the program object, as main() does), with the simulated
// Cantara-2 on the virtual back-end: the check leaves the server as it was. An X server whose last
// client leaves resets (and a connection made meanwhile waits or is refused); started with
// -terminate it ends there instead, so that a reset shows as a start refused and a server gone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <QGuiApplication>

#include "app/main/CVexaApp.h"
#include "app/ui/frame/CMainFrame.h"
#include "platform/ui/CWinApp.h"
#include "tests/app/main/ChildProgram.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/app/main/XServer.h"
#include "tests/peers/CCantaraPeer.h"

namespace {

// Set in the environment of the child that starts on the X server.
constexpr const char* kChildSetting = "VEXA_TEST_DISPLAY_CHILD";
// Bound against a hang only: of the child's run.
constexpr auto kChildBound = std::chrono::seconds(180);

} // namespace

// The child: the start as main() makes it, on the X server, to the main window.
TEST(DisplayServerChild, TheStartGetsToItsMainWindow)
{
    if (!std::getenv(kChildSetting))
        GTEST_SKIP() << "runs only as the child of DisplayServer.TheDisplayCheckLeavesAServerWithNoOtherClientAsItWas";
    CCantaraPeer cantara;
    cantara.OpenVirtual("Cantara-2");
    VexaWorld vexa;
    vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
        VexaWorld::Enable(settings, 0, "Cantara-2");
        settings.m_WindowRect = {0, 0, 1280, 800};
    });
    // The world chose the offscreen windows; the child's are the X server's.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    ASSERT_TRUE(CWinApp::CheckWindowSystem("VEXA"));
    CVexaApp& app = vexa.MakeApp();
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(app.GetMainFrame()->isVisible());
    app.m_App.PrepareExit(true);
    vexa.EndApp();
    cantara.Close();
}

TEST(DisplayServer, TheDisplayCheckLeavesAServerWithNoOtherClientAsItWas)
{
    if (std::getenv(kChildSetting))
        GTEST_SKIP() << "the child runs its own case only";
    const XChildLeaks leaks;
    ASSERT_TRUE(leaks.Made());
    struct Case {
        const char* what;
        std::vector<std::string> options;
    };
    const std::vector<Case> cases{
        {"a server that ends where it would reset", {"-terminate"}},
        {"a server that resets", {"-reset"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XServer server;
        const std::string reason = server.Start(c.options);
        if (!reason.empty())
            GTEST_SKIP() << "no X server: " << reason;
        ChildProgram child;
        ASSERT_TRUE(child.Start({"/proc/self/exe", "--gtest_filter=DisplayServerChild.*"},
                                {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=",
                                 "XDG_SESSION_TYPE=", std::string(kChildSetting) + "=1",
                                 leaks.Setting()}));
        const ChildProgram::End end = child.Wait(kChildBound);
        ASSERT_TRUE(end.ended) << "the child hangs";
        EXPECT_TRUE(end.exited) << "the child ended by signal " << end.code;
        EXPECT_EQ(0, end.exited ? end.code : 0) << "the start did not get to its main window";
    }
}
