// The one log: categories, the installed sink, capture in tests, stderr without a sink.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Log.h"

TEST(Log, LinesReachTheInstalledSinkWithTheirCategory)
{
    LogCapture outer;
    LogWrite(LogCategory::Midi, "Long MIDI message of %d bytes refused\n", 300);
    {
        LogCapture inner;
        LogWrite(LogCategory::Profile, "  Registry: value \"%s\" is not valid", "Tempo");
        EXPECT_EQ(1u, inner.Count());
    }  // the outer capture is back
    const std::string longText(2000, 'x');
    LogWrite(LogCategory::Thread, "%s|%d", longText.c_str(), 42);  // longer than any small buffer
    LogWrite(LogCategory::General, "%s", "");

    std::vector<LogCapture::Line> lines = outer.Lines();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(LogCategory::Midi, lines[0].category);
    EXPECT_EQ("Long MIDI message of 300 bytes refused\n", lines[0].text);
    EXPECT_EQ(longText + "|42", lines[1].text);
    EXPECT_EQ(LogCategory::General, lines[2].category);
    EXPECT_EQ("", lines[2].text);
    EXPECT_EQ((std::vector<std::string>{longText + "|42"}), outer.Texts(LogCategory::Thread));
    EXPECT_EQ(1u, outer.CountContaining("refused"));
    outer.Clear();
    EXPECT_EQ(0u, outer.Count());
}

TEST(Log, WithoutASinkLinesGoToStderrWithTheirCategory)
{
    ILogSink* previous = SetLogSink(nullptr);
    testing::internal::CaptureStderr();
    LogWrite(LogCategory::Thread, "A wait ended after %u ms", 50u);
    LogWrite(LogCategory::Midi, "ends its own line\n");
    std::string err = testing::internal::GetCapturedStderr();
    SetLogSink(previous);
    EXPECT_EQ("[thread] A wait ended after 50 ms\n[midi] ends its own line\n", err);
    EXPECT_STREQ("driver", LogCategoryName(LogCategory::Driver));
}

namespace {
// Counts the lines it gets after it was replaced: there must be none.
class RetiringSink : public ILogSink {
public:
    void Write(LogCategory, const char* text) override
    {
        if (retired.load())
            ++afterRetirement;
        if (text[0] == 'w')
            ++lines;
    }
    std::atomic<bool> retired{false};
    std::atomic<int> afterRetirement{0};
    std::atomic<int> lines{0};
};
} // namespace

TEST(Log, WritersOfManyThreadsLoseNoLineAndAReplacedSinkGetsNoMore)
{
    LogCapture capture;
    RetiringSink first;
    constexpr int kWriters = 4;
    constexpr int kEach = 2000;
    std::atomic<int> started{0};
    std::vector<std::thread> writers;
    SetLogSink(&first);  // the capture goes back in below, and puts the sink before it back at the end
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            ++started;
            for (int i = 0; i < kEach; ++i)
                LogWrite(LogCategory::General, "writer %d line %d", w, i);
        });
    while (started < kWriters)
        std::this_thread::yield();
    while (first.lines < 100)  // the writers are busy with the first sink
        std::this_thread::yield();
    SetLogSink(&capture);
    first.retired = true;
    for (std::thread& t : writers)
        t.join();

    EXPECT_EQ(0, first.afterRetirement.load());
    // Every line reached one of the two sinks, whole and in each writer's order.
    std::vector<int> next(kWriters, -1);
    for (const LogCapture::Line& line : capture.Lines()) {
        int w = -1, i = -1;
        ASSERT_EQ(2, std::sscanf(line.text.c_str(), "writer %d line %d", &w, &i)) << line.text;
        ASSERT_TRUE(w >= 0 && w < kWriters);
        EXPECT_GT(i, next[static_cast<size_t>(w)]);
        next[static_cast<size_t>(w)] = i;
    }
    EXPECT_EQ(kWriters * kEach, first.lines.load() + static_cast<int>(capture.Count()));
}
