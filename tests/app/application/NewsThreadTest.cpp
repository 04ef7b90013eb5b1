// The news and versions download of the application: the news thread against the local HTTP server,
// the stages it reports, what the ticker gets and what the settings keep; every faulty answer ends by
// itself with its stage and reason while the user-interface thread serves; exit ends a hung download
// within its bound.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/application/CNewsTickerData.h"
#include "app/application/CUpdateCheckThread.h"
#include "app/application/Maker.h"
#include "platform/profile/Profile.h"
#include "tests/app/application/AppTestSupport.h"
#include "tests/support/LocalHttpServer.h"

namespace {

using Clock = std::chrono::steady_clock;

class NewsThreadTest : public AppTest {
protected:
    NewsThreadTest()
    {
        EXPECT_TRUE(m_Server.Start());
        EXPECT_TRUE(m_Server.File("/news.txt", "news.txt"));
        EXPECT_TRUE(m_Server.File("/versions.txt", "versions.txt"));
        // Ample for the local server on a busy machine, within ServeUntilDone's wait; a test that
        // waits for a silent server takes the short bounds.
        HTTP_BOUNDS bounds;
        bounds.ConnectMs = 5000;
        bounds.WholeMs = 8000;
        m_Bounds = CNewsTickerData::SetDownloadBounds(bounds);
        m_App.m_Settings.m_NewsMode = 1;
        m_App.m_Settings.m_NewsUpdateLast = 20240301;
        SetAddresses("/news.txt");
    }
    ~NewsThreadTest() override
    {
        m_App.StopNewsThread();
        CNewsTickerData::SetDownloadBounds(m_Bounds);
    }
    // Bounds that a silent or dripping server passes soon.
    static void ShortBounds()
    {
        HTTP_BOUNDS bounds;
        bounds.ConnectMs = 1000;
        bounds.WholeMs = 1500;
        CNewsTickerData::SetDownloadBounds(bounds);
    }
    void SetAddresses(const std::string& news, const std::string& versions = "/versions.txt")
    {
        WriteProfileString("Settings", "News URL", m_Server.Url(news).c_str());
        WriteProfileString("Settings", "Versions URL", m_Server.Url(versions).c_str());
        WriteProfileString("Settings", "Download URL", m_Server.Url("/VEXA.zip").c_str());
    }
    // Serves the user-interface thread until the fetch is over (the thread told to end).
    bool ServeUntilDone(int ms = 10000)
    {
        auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (m_App.m_pNewsThread) {
            if (Clock::now() > end)
                return false;
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    std::vector<int> Stages() const
    {
        std::vector<int> stages;
        for (const FakeAppWindows::News& news : m_Windows.news)
            stages.push_back(news.stage);
        return stages;
    }

    CLocalHttpServer m_Server{VEXA_NEWS_FIXTURES};
    HTTP_BOUNDS m_Bounds;
};

// "Newsticker ...": the ticker opens, the stages come, the new item is shown and its date kept.
TEST_F(NewsThreadTest, AManualFetchShowsItsStagesAndTheNewItems)
{
    m_App.StartNewsCheck(false, false, false);
    EXPECT_EQ(m_Windows.tickerOpened, 1);
    ASSERT_NE(m_App.m_pNewsThread, nullptr);
    EXPECT_EQ(m_App.m_pNewsThread->GetThreadName(), "Newsticker");
    ASSERT_TRUE(ServeUntilDone());
    // Opened at stage 1, then 1, 3, 4 from the thread and 4 with the new items.
    EXPECT_EQ(Stages(), (std::vector<int>{1, 1, 3, 4, 4}));
    const NEWS_TICKER_CONTENT& shown = m_Windows.news.back().content;
    EXPECT_FALSE(shown.Versions);
    // Compared with 20150101: both items of the list are new.
    EXPECT_EQ(shown.LastDate, NEWS_DEFAULT_DATE);
    ASSERT_EQ(shown.Items.size(), 2u);
    EXPECT_EQ(std::string(shown.Items[1].Text), "VEXA 1.1 is ready for download.\nNew: the news ticker, and sounds for "
                                                "the Caf\xE9 Jazz styles.\n");
    EXPECT_EQ(std::string(shown.DownloadUrl), m_Server.Url("/VEXA.zip"));
    // The newest date is kept in the settings and in the profile.
    EXPECT_EQ(m_App.m_Settings.m_NewsUpdateLast, 20240520);
    EXPECT_EQ(GetProfileInt("Settings", "News Update Last", 0), 20240520);
    // The request as the reader makes it.
    ASSERT_EQ(m_Server.Requests().size(), 1u);
    EXPECT_EQ(m_Server.Requests()[0].userAgent, "HTTPRIP");
    // The thread ends by itself.
    EXPECT_EQ(m_App.m_pNewsThread, nullptr);
}

// The automatic check compares with the stored date, opens the ticker only for new items and
// reports nothing of a failure.
TEST_F(NewsThreadTest, TheAutomaticCheckComparesWithTheStoredDate)
{
    m_App.OnNewsTimer();
    EXPECT_EQ(m_Windows.tickerOpened, 0);
    ASSERT_TRUE(ServeUntilDone());
    EXPECT_EQ(m_Windows.tickerOpened, 1);
    ASSERT_FALSE(m_Windows.news.empty());
    const NEWS_TICKER_CONTENT& shown = m_Windows.news.back().content;
    EXPECT_EQ(shown.LastDate, 20240301);
    EXPECT_EQ(Stages().back(), NEWS_STAGE_ITEMS);
    EXPECT_EQ(m_App.m_Settings.m_NewsUpdateLast, 20240520);

    // Nothing newer now: stages 1, 3 and 4 only, and the ticker stays closed.
    m_Windows.news.clear();
    m_Windows.tickerOpen = false;
    m_App.OnNewsTimer();
    ASSERT_TRUE(ServeUntilDone());
    EXPECT_EQ(Stages(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(m_Windows.tickerOpened, 1);

    // A failed automatic check opens nothing either.
    SetAddresses("/missing");
    m_Windows.news.clear();
    m_App.OnNewsTimer();
    ASSERT_TRUE(ServeUntilDone());
    EXPECT_EQ(Stages(), (std::vector<int>{1, 2}));
    EXPECT_EQ(m_Windows.tickerOpened, 1);
}

// "Latest Version ...": asked for by the user, the ticker shows the versions, compared with
// 20150101, with the download button's address.
TEST_F(NewsThreadTest, TheVersionsListIsFetchedOnRequest)
{
    m_App.m_Settings.m_NewsMode = 2;
    m_App.StartNewsCheck(false, true, false);
    EXPECT_EQ(m_Windows.tickerOpened, 1);
    ASSERT_TRUE(ServeUntilDone());
    ASSERT_FALSE(m_Windows.news.empty());
    const NEWS_TICKER_CONTENT& shown = m_Windows.news.back().content;
    EXPECT_TRUE(shown.Versions);
    EXPECT_EQ(shown.LastDate, NEWS_DEFAULT_DATE);
    bool update = false;
    std::vector<CString> rows = NewsTickerRows(shown, NEWS_STAGE_ITEMS, &update);
    EXPECT_TRUE(update);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(std::string(rows[0]), "VEXA 1.0.3: sound lists of the QL-3 mended.");
    EXPECT_EQ(m_Server.Requests().back().target, "/versions.txt");
}

// A second request while one runs, or while the transfer dialog is open, is refused: the user's with
// the message.
TEST_F(NewsThreadTest, RequestsWhileOtherTasksRun)
{
    m_Server.ServeFaults("/news.txt");
    SetAddresses("/silent");
    ShortBounds();
    m_App.StartNewsCheck(false, false, false);
    CUpdateCheckThread* running = m_App.m_pNewsThread;
    ASSERT_NE(running, nullptr);
    m_App.StartNewsCheck(false, false, true);
    EXPECT_EQ(m_World.Boxes().Count(), 0u);
    m_App.StartNewsCheck(false, true, false);
    EXPECT_EQ(m_World.Boxes().LastText(), "Cannot connect to the news server due to other tasks");
    EXPECT_EQ(m_App.m_pNewsThread, running);
    // The silent server: the fetch ends by itself at the bound with stage 2.
    ASSERT_TRUE(ServeUntilDone());
    EXPECT_EQ(Stages().back(), NEWS_STAGE_FAILED);

    m_Windows.transferWindow = true;
    m_World.Boxes().Clear();
    m_App.StartNewsCheck(true, false, true);
    EXPECT_EQ(m_App.m_pNewsThread, nullptr);
    EXPECT_EQ(m_World.Boxes().Count(), 0u);
    m_App.StartNewsCheck(false, false, false);
    EXPECT_EQ(m_App.m_pNewsThread, nullptr);
    EXPECT_EQ(m_World.Boxes().LastText(), "Cannot connect to the news server due to other tasks");
}

// Every faulty answer ends by itself with its stage and reason, the user-interface thread serving
// meanwhile.
TEST_F(NewsThreadTest, FaultyAnswersEndWithTheirStageAndReason)
{
    m_Server.ServeFaults("/news.txt");
    ASSERT_TRUE(m_Server.File("/html", "news.html"));
    ASSERT_TRUE(m_Server.File("/utf16", "news-utf16.txt"));
    m_Server.Route("/empty", HTTP_ROUTE::Text(""));
    std::string longPath = "/" + std::string(450 - m_Server.Url("/").size(), 'n');
    ASSERT_TRUE(m_Server.File(longPath, "news.txt"));

    struct Case {
        const char* name;
        std::string url;  // the profile's "News URL"
        int stage;
        const char* reason;  // a part of it
    };
    const std::string refused = "http://127.0.0.1:" + std::to_string(CLocalHttpServer::UnusedPort()) + "/news.txt";
    const Case cases[] = {
        {"404", m_Server.Url("/404"), NEWS_STAGE_FAILED, "status 404"},
        {"500", m_Server.Url("/500"), NEWS_STAGE_FAILED, "status 500"},
        {"an HTML page", m_Server.Url("/html"), NEWS_STAGE_UNREADABLE, "no news frame"},
        {"an empty answer", m_Server.Url("/empty"), NEWS_STAGE_UNREADABLE, "empty"},
        {"over 1 MiB", m_Server.Url("/large"), NEWS_STAGE_FAILED, "larger than"},
        {"a cut body", m_Server.Url("/cut"), NEWS_STAGE_FAILED, "transfer failed"},
        {"five redirects", m_Server.Url("/r5"), NEWS_STAGE_ITEMS, ""},
        {"six redirects", m_Server.Url("/r6"), NEWS_STAGE_FAILED, "redirects"},
        {"a redirect to file:", m_Server.Url("/to-file"), NEWS_STAGE_FAILED, "not http or https"},
        {"a server that never answers", m_Server.Url("/silent"), NEWS_STAGE_FAILED, "in time"},
        {"a server that drips", m_Server.Url("/drip"), NEWS_STAGE_FAILED, "in time"},
        {"a refused port", refused, NEWS_STAGE_FAILED, "no connection"},
        {"not HTTP", m_Server.Url("/garbage"), NEWS_STAGE_FAILED, "transfer failed"},
        {"not an http address", "ftp://127.0.0.1/news.txt", NEWS_STAGE_FAILED, "not an http or https address"},
        {"no address", "", NEWS_STAGE_FAILED, "no address"},
        {"another host", "https://news.elsewhere.example/news.txt", NEWS_STAGE_FAILED, "loopback"},
        // Not even asked (the loopback switch would have refused it).
        {"the built-in address", kMakerNewsAddress, NEWS_STAGE_FAILED, "no address is set"},
        {"a 450-character address", m_Server.Url(longPath), NEWS_STAGE_ITEMS, ""},
        {"UTF-16", m_Server.Url("/utf16"), NEWS_STAGE_UNREADABLE, "zero byte"},
    };
    const HTTP_BOUNDS ample = CNewsTickerData::SetDownloadBounds(HTTP_BOUNDS{});
    CNewsTickerData::SetDownloadBounds(ample);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Windows.news.clear();
        if (std::string(c.reason) == "in time")
            ShortBounds();
        else
            CNewsTickerData::SetDownloadBounds(ample);
        WriteProfileString("Settings", "News URL", c.url.c_str());
        m_App.StartNewsCheck(false, false, false);
        ASSERT_NE(m_App.m_pNewsThread, nullptr);
        ASSERT_TRUE(ServeUntilDone());
        ASSERT_FALSE(m_Windows.news.empty());
        const FakeAppWindows::News& last = m_Windows.news.back();
        EXPECT_EQ(last.stage, c.stage);
        EXPECT_NE(std::string(last.content.Reason).find(c.reason), std::string::npos) << last.content.Reason;
        if (c.stage != NEWS_STAGE_ITEMS)
            EXPECT_EQ(NewsTickerRows(last.content, c.stage, nullptr).size(), 3u);
    }
    // The 450-character address was asked for whole.
    bool asked = false;
    for (const HTTP_REQUEST_SEEN& seen : m_Server.Requests())
        asked = asked || seen.target == longPath;
    EXPECT_TRUE(asked);
}

// The exit cancels a download that hangs and ends the thread within its bound (the program's own
// 30 s would not pass).
TEST_F(NewsThreadTest, ExitDuringAHungDownloadEndsWithinTheBound)
{
    CNewsTickerData::SetDownloadBounds(HTTP_BOUNDS{});
    m_Server.ServeFaults("/news.txt");
    SetAddresses("/silent");
    m_App.StartNewsCheck(false, false, false);
    ASSERT_NE(m_App.m_pNewsThread, nullptr);
    for (int i = 0; i < 500 && m_Server.RequestCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto start = Clock::now();
    m_App.StopNewsThread();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_EQ(m_App.m_pNewsThread, nullptr);
    EXPECT_LT(took, static_cast<long long>(CWorkerThread::kStopBound));
    // The reports the ended thread left are ignored.
    size_t shown = m_Windows.news.size();
    Pump();
    EXPECT_EQ(m_Windows.news.size(), shown);
}

// The profile's addresses when they are there; the maker's otherwise.
TEST_F(NewsThreadTest, AddressesComeFromTheProfile)
{
    EXPECT_EQ(std::string(NewsAddress("News URL")), m_Server.Url("/news.txt"));
    WriteProfileString("Settings", "Download URL", "");
    EXPECT_EQ(std::string(NewsAddress("Download URL")), "");
    TestProfile::Reopen();
    m_World.Profile().WriteFile("");
    TestProfile::Reopen();
    EXPECT_EQ(std::string(NewsAddress("News URL")), "https://www.ostrix.example/vexa/news.txt");
    EXPECT_EQ(std::string(NewsAddress("Versions URL")), "https://www.ostrix.example/vexa/versions.txt");
    EXPECT_EQ(std::string(NewsAddress("Download URL")), "https://www.ostrix.example/vexa/VEXA.zip");
}

} // namespace
