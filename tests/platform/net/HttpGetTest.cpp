// The HTTP GET against the local server: what it asks for, what it follows, and how each faulty
// answer ends: by itself, within its bound, with its kind and a reason.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/net/HttpGet.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestWorld.h"

namespace {

using Ms = std::chrono::milliseconds;

// Limits for answers that stall: such a download ends after 1.5 s, where the default bounds allow
// 30 s. MaxBytes is 1u << 20 = 1048576, which /exact just fits and /large passes by one byte.
HTTP_BOUNDS ShortBounds()
{
    HTTP_BOUNDS bounds;
    bounds.ConnectMs = 1000;
    bounds.WholeMs = 1500;
    bounds.MaxBytes = 1u << 20;
    return bounds;
}

// Gives each test its own world and its own server. A failed ASSERT in SetUp keeps the test body
// from running, so the tests can count on a listening server with /news.txt in place.
class HttpGetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Server.Start());
        ASSERT_TRUE(m_Server.File("/news.txt", "news.txt"));
    }

    // Built before the server and destroyed after it, by the order of declaration. The NotLoopback
    // results below rest on the loopback-only mode that a TestWorld switches on.
    TestWorld m_World;
    CLocalHttpServer m_Server{VEXA_NEWS_FIXTURES};
};

TEST_F(HttpGetTest, FetchesTheBodyAsTheNewsReaderAsksForIt)
{
    std::string body;
    HTTP_RESULT result = HttpGet(m_Server.Url("/news.txt").c_str(), &body, ShortBounds(), nullptr);
    ASSERT_TRUE(result.Ok()) << result.Reason;
    EXPECT_EQ(result.Status, 200);
    EXPECT_EQ(body, m_Server.Fixture("news.txt"));
    EXPECT_TRUE(result.Reason.empty());
    // The agent, and never a copy from a cache.
    ASSERT_EQ(m_Server.Requests().size(), 1u);
    // Index 0 is valid because the ASSERT above ends the test unless exactly one request arrived.
    HTTP_REQUEST_SEEN seen = m_Server.Requests()[0];
    EXPECT_EQ(seen.target, "/news.txt");
    EXPECT_EQ(seen.userAgent, "HTTPRIP");
    EXPECT_EQ(seen.cacheControl, "no-cache");
    EXPECT_EQ(seen.pragma, "no-cache");

    // The scheme in capitals is an http address as well; a 450-character address is used whole.
    std::string longPath = "/" + std::string(450 - m_Server.Url("/").size(), 'n');
    m_Server.Route(longPath, HTTP_ROUTE::Text("long"));
    std::string url = m_Server.Url(longPath);
    ASSERT_EQ(url.size(), 450u);
    result = HttpGet(url.c_str(), &body, ShortBounds(), nullptr);
    ASSERT_TRUE(result.Ok()) << result.Reason;
    EXPECT_EQ(body, "long");
    EXPECT_EQ(m_Server.Requests().back().target, longPath);
    std::string upper = m_Server.Url("/news.txt");
    // Changes the first four characters alone, so host, port and path stay as they were.
    upper.replace(0, 4, "HTTP");
    EXPECT_TRUE(HttpGet(upper.c_str(), &body, ShortBounds(), nullptr).Ok());
}

TEST_F(HttpGetTest, FollowsUpToFiveRedirectsEachCheckedLikeTheFirstAddress)
{
    // /r5 -> /r4 -> ... -> /r1 -> /news.txt: five redirects.
    m_Server.ServeFaults("/news.txt");
    std::string body;
    HTTP_RESULT result = HttpGet(m_Server.Url("/r5").c_str(), &body, ShortBounds(), nullptr);
    ASSERT_TRUE(result.Ok()) << result.Reason;
    EXPECT_EQ(result.Redirects, 5);
    EXPECT_EQ(body, m_Server.Fixture("news.txt"));

    // From /r6 the body is six redirects away. Five are followed and the sixth ends the download,
    // so Redirects stays at 5.
    result = HttpGet(m_Server.Url("/r6").c_str(), &body, ShortBounds(), nullptr);
    EXPECT_EQ(result.Failure, HttpFailure::TooManyRedirects);
    EXPECT_EQ(result.Redirects, 5);
    EXPECT_FALSE(result.Reason.empty());
}

// Each faulty answer ends by itself, with its kind and a reason, within the bound (1.5 s).
TEST_F(HttpGetTest, FaultyAnswersEndWithTheirKindAndReason)
{
    m_Server.ServeFaults("/news.txt");
    // The Connect row needs a port on which nothing listens, so the server's own port will not do.
    const std::string refused = "http://127.0.0.1:" + std::to_string(CLocalHttpServer::UnusedPort()) + "/news.txt";

    struct Case {
        const char* name;
        std::string url;
        HttpFailure failure;
        // The last HTTP status received, or 0 when none was: a refused redirect keeps its 302 and
        // a body cut short its 200, while a silent server leaves 0.
        long status;
    };
    // A bad scheme has two kinds: a file: address given directly is NotHttp, but as the target of
    // a redirect it is RedirectRefused. Another host is NotLoopback either way.
    const Case cases[] = {
        {"404", m_Server.Url("/404"), HttpFailure::Status, 404},
        {"500", m_Server.Url("/500"), HttpFailure::Status, 500},
        {"one byte over 1 MiB", m_Server.Url("/large"), HttpFailure::TooLarge, 200},
        {"a body cut short", m_Server.Url("/cut"), HttpFailure::Transfer, 200},
        {"a server that never answers", m_Server.Url("/silent"), HttpFailure::TimedOut, 0},
        {"a server that drips", m_Server.Url("/drip"), HttpFailure::TimedOut, 200},
        {"not HTTP", m_Server.Url("/garbage"), HttpFailure::Transfer, 0},
        {"a redirect to file:", m_Server.Url("/to-file"), HttpFailure::RedirectRefused, 302},
        {"a redirect to ftp:", m_Server.Url("/to-ftp"), HttpFailure::RedirectRefused, 302},
        {"a redirect to another host", m_Server.Url("/to-other-host"), HttpFailure::NotLoopback, 302},
        {"a refused port", refused, HttpFailure::Connect, 0},
        {"a file: address", "file:///etc/passwd", HttpFailure::NotHttp, 0},
        {"an ftp: address", "ftp://127.0.0.1/news.txt", HttpFailure::NotHttp, 0},
        {"an empty address", "", HttpFailure::NotHttp, 0},
        {"an address without a host", "http://", HttpFailure::NotHttp, 0},
        {"another host", "http://192.0.2.7/news.txt", HttpFailure::NotLoopback, 0},
        {"a name of another host", "https://www.ostrix.example/vexa/news.txt", HttpFailure::NotLoopback, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string body = "old";
        auto start = std::chrono::steady_clock::now();
        HTTP_RESULT result = HttpGet(c.url.c_str(), &body, ShortBounds(), nullptr);
        auto took = std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - start);
        EXPECT_EQ(result.Failure, c.failure) << result.Reason;
        EXPECT_EQ(result.Status, c.status);
        EXPECT_FALSE(result.Reason.empty());
        EXPECT_LE(body.size(), 1u << 20);
        // Far above the 1500 ms of WholeMs, to allow for a busy machine, yet far below the 30 s of
        // the default bounds.
        EXPECT_LT(took.count(), 5000);
    }
    // Exactly 1 MiB is no fault.
    std::string body;
    EXPECT_TRUE(HttpGet(m_Server.Url("/exact").c_str(), &body, ShortBounds(), nullptr).Ok());
    EXPECT_EQ(body.size(), 1u << 20);
    // Nothing was asked of another host, or of the file system.
    for (const HTTP_REQUEST_SEEN& seen : m_Server.Requests())
        EXPECT_EQ(seen.target.find("passwd"), std::string::npos);
}

TEST_F(HttpGetTest, TheCancelFlagEndsAHungDownloadSoon)
{
    m_Server.ServeFaults("/news.txt");
    // The long default matters here: with ShortBounds the download could time out by itself, and
    // the result would not show that the flag ended it.
    HTTP_BOUNDS bounds;  // the program's own: 30 s
    std::atomic<bool> cancel{false};
    HTTP_RESULT result;
    auto start = std::chrono::steady_clock::now();
    // The thread writes result and the test reads it after join(), which puts the two accesses in
    // order without a lock.
    std::thread download([&] {
        std::string body;
        result = HttpGet(m_Server.Url("/silent").c_str(), &body, bounds, &cancel);
    });
    // Wait until the server holds the request, then cancel.
    for (int i = 0; i < 200 && m_Server.RequestCount() == 0; ++i)
        std::this_thread::sleep_for(Ms(10));
    // The wait above gives up after 200 x 10 ms = 2 s, so the flag is set and the thread ends even
    // if no request ever arrives.
    cancel.store(true);
    download.join();
    auto took = std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(result.Failure, HttpFailure::Cancelled);
    EXPECT_LT(took.count(), 5000);

    // A flag set before the start asks nothing.
    std::string body;
    // The flag is still true from the first download. The count is taken after that one has ended,
    // so a single further request would show.
    size_t asked = m_Server.RequestCount();
    EXPECT_EQ(HttpGet(m_Server.Url("/news.txt").c_str(), &body, bounds, &cancel).Failure, HttpFailure::Cancelled);
    EXPECT_EQ(m_Server.RequestCount(), asked);
}

TEST(HttpAddresses, SchemesHostsAndTheLoopback)
{
    struct Case {
        const char* url;
        bool web;
        const char* host;
        bool loopback;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/a", true, "127.0.0.1", true},
        {"HtTpS://localhost/a", true, "localhost", true},
        {"http://[::1]:99/", true, "::1", true},
        {"http://127.200.1.9/", true, "127.200.1.9", true},
        {"http://128.0.0.1/", true, "128.0.0.1", false},
        {"http://www.ostrix.example/vexa", true, "www.ostrix.example", false},
        {"http://localhost.ostrix.example/", true, "localhost.ostrix.example", false},
        {"httpx://localhost/", false, "", false},
        {"file:///tmp/a", false, "", false},
        {"http:/localhost", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::string host;
        EXPECT_EQ(HttpIsWebAddress(c.url, &host), c.web);
        if (c.web) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(HttpIsLoopbackHost(host), c.loopback);
        }
    }
    EXPECT_FALSE(HttpIsWebAddress(nullptr));
    // The test world switched the loopback-only mode on.
    TestWorld world;
    EXPECT_TRUE(HttpIsLoopbackOnly());
}

} // namespace
