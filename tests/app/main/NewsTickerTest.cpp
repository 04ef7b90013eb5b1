// The news ticker in the started program: "Newsticker ..." and "Latest Version ..." fetch from the
// local HTTP server through the news thread, the ticker shows the stages and the new items with the
// last row in view, the newest date goes to the profile, the download button opens the newest
// program's address, and the exit ends a hung download within its bound. The ticker is grabbed at
// its stages (VEXA_SHOTS_DIR).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QThread>

#include "app/application/CNewsTickerData.h"
#include "app/application/CUpdateCheckThread.h"
#include "app/main/CAppCommands.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/CNewsTickerDisplay.h"
#include "app/ui/frame/FrameIds.h"
#include "platform/profile/Profile.h"
#include "platform/thread/ThreadTimers.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/CListBox.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CCantaraPeer.h"
#include "tests/peers/CQLArrangerPeer.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/Screenshot.h"

namespace {

// Waiting for a download from a server that answers, with the program's own bounds: past this it hangs.
constexpr int kAnsweredBound = 40000;

using Clock = std::chrono::steady_clock;

class NewsTickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Server.Start());
        ASSERT_TRUE(m_Server.File("/news.txt", "news.txt"));
        ASSERT_TRUE(m_Server.File("/versions.txt", "versions.txt"));
        ASSERT_TRUE(m_Server.File("/html", "news.html"));
        m_Server.ServeFaults("/news.txt");
        std::string lines;
        for (int i = 1; i <= 30; ++i)
            lines += "\t\tLine " + std::to_string(i) + " of the long news\n";
        m_Server.Route("/long", HTTP_ROUTE::Text("<News MIRUVO>\n<Message>\n\t<Type>Information</Type>\n\t<Date>20240610</Date>"
                                                 "\n\t<MessageText>\n" + lines + "\t</MessageText>\n</Message>\n</News MIRUVO>\n"));
        HTTP_BOUNDS bounds;
        bounds.ConnectMs = 1000;
        bounds.WholeMs = 1500;
        m_Bounds = CNewsTickerData::SetDownloadBounds(bounds);

        m_Module.OpenVirtual("Cantara-2");
        m_QL.OpenVirtual("QL-4m");
        m_Vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
            VexaWorld::Enable(settings, 0, "Cantara-2");
            VexaWorld::Enable(settings, 1, "QL-4m");
            settings.m_WindowRect = {0, 0, 1280, 800};
            settings.m_NewsMode = 1;
            settings.m_NewsUpdateLast = 20240301;
        });
        if (m_OwnAddresses) {
            SetAddress("News URL", "/news.txt");
            SetAddress("Versions URL", "/versions.txt");
            SetAddress("Download URL", "/VEXA.zip");
        }
        CVexaApp& app = m_Vexa.MakeApp("VEXA -logfile -logname \"" + m_Vexa.LogDir() + "\"");
        ASSERT_TRUE(app.InitInstance());
        m_App = &app;
        if (m_OwnAddresses) {
            // The automatic check of the start is the test's to run.
            KillTimer(nullptr, app.m_App.m_NewsTimer);
            app.m_App.m_NewsTimer = 0;
        }
        Settle();
    }
    void TearDown() override
    {
        m_Vexa.EndApp();
        m_QL.Close();
        m_Module.Close();
        CNewsTickerData::SetDownloadBounds(m_Bounds);
    }

    void SetAddress(const char* name, const std::string& path)
    {
        TestProfile::Reopen();
        WriteProfileString("Settings", name, m_Server.Url(path).c_str());
    }
    void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            PumpUIThread();
            QApplication::processEvents();
        }
    }
    // Serves the program until the fetch is over.
    bool ServeUntilDone(int ms = 10000)
    {
        auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (m_App->m_App.m_pNewsThread) {
            if (Clock::now() > end)
                return false;
            Settle();
        }
        Settle();
        return true;
    }
    void Command(UINT id)
    {
        m_App->GetMainFrame()->OnCmdMsg(id);
        Settle();
    }
    CNewsTickerDisplay* Ticker() { return m_App->m_App.m_NewsTicker.get(); }
    bool m_OwnAddresses = true;  // the local server's addresses in the profile; else the built-in ones
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        auto* list = Ticker()->GetDlgItemAs<CListBox>(IDC_NEWS_LIST);
        for (int i = 0; list && i < list->GetCount(); ++i) {
            CString text;
            list->GetText(i, text);
            rows.push_back(text.GetString());
        }
        return rows;
    }
    bool ButtonShown() { return Ticker()->GetDlgItem(IDC_NEWS_DOWNLOAD)->isVisible(); }
    std::string Title() { return Ticker()->GetDlgItem(IDC_PRODUCT_NAME)->property("text").toString().toStdString(); }
    void Shoot(const char* name)
    {
        Settle();
        QImage picture = GrabWindow(Ticker(), name);
        EXPECT_FALSE(picture.isNull());
        EXPECT_GT(picture.width(), 600);
    }

    VexaWorld m_Vexa;
    CCantaraPeer m_Module;
    CQLArrangerPeer m_QL;
    CLocalHttpServer m_Server{VEXA_NEWS_FIXTURES};
    HTTP_BOUNDS m_Bounds;
    CVexaApp* m_App = nullptr;
};

TEST_F(NewsTickerTest, TheNewsCommandFetchesAndTheTickerShowsTheNewItems)
{
    Command(ID_NEWS_TICKER);
    ASSERT_NE(Ticker(), nullptr);
    EXPECT_TRUE(m_App->IsNewsTickerOpen());
    ASSERT_TRUE(ServeUntilDone());
    EXPECT_EQ(Title(), "NEWS");
    // Asked for: compared with 20150101, both items are new.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"The Ostrix stand at the winter fair: hall 3.",
                                                "Come and play the QL-6 with VEXA.", "VEXA 1.1 is ready for download.",
                                                "New: the news ticker, and sounds for the Caf\xE9 Jazz styles."}));
    EXPECT_TRUE(ButtonShown());
    Shoot("news-ticker-news");
    // The newest date seen is in the profile now.
    TestProfile::Reopen();
    EXPECT_EQ(GetProfileInt("Settings", "News Update Last", 0), 20240520);
    EXPECT_EQ(m_App->m_App.m_Settings.m_NewsUpdateLast, 20240520);

    // The button opens the newest program's address with the desktop.
    Ticker()->OnCommand(IDC_NEWS_DOWNLOAD);
    ASSERT_EQ(m_Vexa.World().Shell().Opened().size(), 1u);
    EXPECT_EQ(m_Vexa.World().Shell().Opened()[0], m_Server.Url("/VEXA.zip"));

    // While the ticker is open, "Newsticker ..." says why it does not fetch.
    size_t asked = m_Server.RequestCount();
    Command(ID_NEWS_TICKER);
    EXPECT_EQ(m_Vexa.Boxes().LastText(), "Cannot connect to the news server due to other tasks");
    EXPECT_EQ(m_Server.RequestCount(), asked);

    // Escape closes it as OK does; it is closed then, and opens again for the next fetch.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(Ticker(), &escape);
    Settle();
    EXPECT_FALSE(m_App->IsNewsTickerOpen());
    EXPECT_EQ(Ticker()->GetSafeHwnd(), nullptr);
    SetAddress("News URL", "/long");
    Command(ID_NEWS_TICKER);
    EXPECT_TRUE(m_App->IsNewsTickerOpen());
    // A new fetch: no button until its items come.
    EXPECT_FALSE(ButtonShown());
    ASSERT_TRUE(ServeUntilDone());
    std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows.back(), "Line 30 of the long news");
    // No update among them: no button; the last row in view.
    EXPECT_FALSE(ButtonShown());
    QScrollBar* bar = Ticker()->GetDlgItemAs<CListBox>(IDC_NEWS_LIST)->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(NewsTickerTest, LatestVersionShowsTheVersionsWithTheButton)
{
    // While a download runs, "Latest Version ..." is disabled; afterwards it shows the versions.
    SetAddress("News URL", "/silent");
    Command(ID_NEWS_TICKER);
    CAppCommands* commands = m_App->GetCommands();
    commands->UpdateActions();
    EXPECT_FALSE(commands->GetActions().Find(ID_LATEST_VERSION)->isEnabled());
    EXPECT_TRUE(commands->GetActions().Find(ID_NEWS_TICKER)->isEnabled());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Connecting to the news server ....", "Please wait."}));
    Shoot("news-ticker-stage1");
    ASSERT_TRUE(ServeUntilDone());
    commands->UpdateActions();
    EXPECT_TRUE(commands->GetActions().Find(ID_LATEST_VERSION)->isEnabled());
    Ticker()->OnCommand(IDOK);
    Settle();
    EXPECT_FALSE(m_App->IsNewsTickerOpen());

    // The versions come from a server that answers: the program's own bounds, which only guard
    // against a server that never does (the short ones above made the silent one end soon; a loaded
    // machine may take longer than those to answer).
    CNewsTickerData::SetDownloadBounds(HTTP_BOUNDS{});
    Command(ID_LATEST_VERSION);
    EXPECT_TRUE(m_App->IsNewsTickerOpen());
    ASSERT_TRUE(ServeUntilDone(kAnsweredBound));
    EXPECT_EQ(Title(), "Versions");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"VEXA 1.0.3: sound lists of the QL-3 mended.",
                                                "VEXA 1.1: news ticker, developer tools.",
                                                "Download it with the button below."}));
    EXPECT_TRUE(ButtonShown());
    Shoot("news-ticker-versions");
    EXPECT_EQ(m_Server.Requests().back().target, "/versions.txt");
}

TEST_F(NewsTickerTest, FailuresStayInTheTickerWithTheirReason)
{
    SetAddress("News URL", "/404");
    Command(ID_NEWS_TICKER);
    ASSERT_TRUE(ServeUntilDone());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Connecting to the news server ....",
                                                "Connection to news server not possible.",
                                                "(the server answered with status 404)"}));
    EXPECT_FALSE(ButtonShown());
    Shoot("news-ticker-stage2");
    Ticker()->OnCommand(IDOK);
    Settle();

    SetAddress("News URL", "/html");
    Command(ID_NEWS_TICKER);
    ASSERT_TRUE(ServeUntilDone());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Connecting to the news server ....",
                                                "The news server sent no readable news.",
                                                "(the text has no news frame)"}));
    Shoot("news-ticker-stage5");
}

// The automatic check of the start opens the ticker only for new items.
TEST_F(NewsTickerTest, TheAutomaticCheckOpensTheTickerForNewItems)
{
    m_App->m_App.OnNewsTimer();
    EXPECT_FALSE(m_App->IsNewsTickerOpen());
    ASSERT_TRUE(ServeUntilDone());
    ASSERT_TRUE(m_App->IsNewsTickerOpen());
    // Compared with the stored date: only the update is new.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"VEXA 1.1 is ready for download.",
                                                "New: the news ticker, and sounds for the Caf\xE9 Jazz styles."}));
    Ticker()->OnCommand(IDOK);
    Settle();
    m_App->m_App.OnNewsTimer();
    ASSERT_TRUE(ServeUntilDone());
    EXPECT_FALSE(m_App->IsNewsTickerOpen());
}

// The program with the built-in addresses, which name a reserved example host.
class BuiltInNewsAddressTest : public NewsTickerTest {
protected:
    BuiltInNewsAddressTest() { m_OwnAddresses = false; }
};

// Nothing is asked for the built-in addresses: neither by the automatic check of the start nor by
// the commands, whose ticker says that no address is set. The net layer, which refuses every host
// but the loopback in the tests and logs the refusal, is never reached.
TEST_F(BuiltInNewsAddressTest, NoCheckAsksForThem)
{
    // The automatic check, 4 s after the start.
    auto until = Clock::now() + std::chrono::seconds(30);
    while (m_App->m_App.m_NewsTimer && Clock::now() < until) {
        Settle();
        QThread::msleep(10);
    }
    ASSERT_EQ(0u, m_App->m_App.m_NewsTimer) << "the automatic check did not run";
    ASSERT_TRUE(ServeUntilDone());
    EXPECT_FALSE(m_App->IsNewsTickerOpen());
    for (UINT command : {ID_NEWS_TICKER, ID_LATEST_VERSION}) {
        SCOPED_TRACE(command);
        Command(command);
        ASSERT_TRUE(ServeUntilDone());
        ASSERT_TRUE(m_App->IsNewsTickerOpen());
        EXPECT_EQ(Rows(), (std::vector<std::string>{"Connecting to the news server ....",
                                                    "Connection to news server not possible.",
                                                    "(no address is set)"}));
        EXPECT_FALSE(ButtonShown());
        Ticker()->OnCommand(IDOK);
        Settle();
    }
    m_Vexa.EndApp();
    bool checked = false;
    for (const std::string& line : m_Vexa.LogFileTexts()) {
        checked = checked || line.find("News download of") != std::string::npos;
        EXPECT_EQ(std::string::npos, line.find("only the loopback may be reached")) << line;
    }
    EXPECT_TRUE(checked) << "no check was logged";
}

// The exit while a download hangs: the program ends well within the download's own 30 s.
TEST_F(NewsTickerTest, TheExitEndsAHungDownloadWithinItsBound)
{
    CNewsTickerData::SetDownloadBounds(HTTP_BOUNDS{});
    SetAddress("News URL", "/silent");
    Command(ID_NEWS_TICKER);
    ASSERT_NE(m_App->m_App.m_pNewsThread, nullptr);
    auto asked = Clock::now() + std::chrono::seconds(10);
    while (m_Server.RequestCount() == 0 && Clock::now() < asked) {
        Settle();
        QThread::msleep(10);
    }
    ASSERT_EQ(m_Server.RequestCount(), 1u);
    auto start = Clock::now();
    m_Vexa.EndApp();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_LT(took, 10000);
}

} // namespace
