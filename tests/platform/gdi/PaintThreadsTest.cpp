// Pictures drawn and converted by Qt in pieces on its thread pool, while no thread can start.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <QPainter>
#include <QThreadPool>

#include "platform/gdi/CBitmapData.h"
#include "platform/gdi/PaintThreads.h"
#include "tests/support/AddressSpace.h"
#include "tests/support/ThreadLimit.h"

extern Q_DECL_IMPORT quintptr qtHookData[];

namespace {

constexpr int kSide = 600;  // large enough for Qt to fill and convert it in pieces
constexpr int kDepth = 24;  // drawn in 32 bits, converted

QImage PaintedSquare()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(10, 10, kSide - 20, kSide - 20, QColor(200, 30, 40));
    painter.setPen(QPen(Qt::blue, 9));
    painter.drawEllipse(20, 20, kSide - 40, kSide - 40);
    return image;
}

// As another program of the same user would: a thread that, once a thread beside the first two
// appears, starts threads until one starts, and holds that one until Stop. The one thread left to
// the process goes to the thief as soon as the thread that took it before ends.
class SlotThief {
public:
    explicit SlotThief(int others) : m_Others(others), m_Thread([this] { Run(); }) {}
    ~SlotThief() { Stop(); }
    void Stop()
    {
        m_Stop = true;
        if (m_Thread.joinable())
            m_Thread.join();
    }
    bool Took() const { return m_Took; }

private:
    // The threads of the process, from /proc/self/stat (a read that starts no thread).
    static int Threads()
    {
        std::ifstream stat("/proc/self/stat");
        std::string field;
        for (int i = 0; i < 20 && stat >> field; ++i) {
        }
        return std::atoi(field.c_str());
    }
    void Run()
    {
        while (!m_Stop && Threads() <= m_Others)
            std::this_thread::yield();
        pthread_t held;
        while (!m_Stop && !m_Took)
            m_Took = pthread_create(&held, nullptr, &SlotThief::Hold, this) == 0;
        if (m_Took)
            pthread_join(held, nullptr);
    }
    static void* Hold(void* self)
    {
        while (!static_cast<SlotThief*>(self)->m_Stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return nullptr;
    }

    const int m_Others;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Took{false};
    std::thread m_Thread;
};

// A hook of a debugging tool in the table's entry for made objects: it notes when it is called
// while the entry holds another hook (one that calls it in turn).
constexpr size_t kHookVersionEntry = 0;
constexpr size_t kHookQtVersionEntry = 2;
constexpr size_t kHookObjectMadeEntry = 3;
std::atomic<bool> g_EntryWritten{false};

void ToolHook(QObject*)
{
    if (qtHookData[kHookObjectMadeEntry] != reinterpret_cast<quintptr>(&ToolHook))
        g_EntryWritten = true;
}

} // namespace

// A hook table of a layout or of a Qt that the start does not know is left as it is (it was
// written whatever its version before): the threads start all the same.
TEST(PaintThreads, AHookTableItDoesNotKnowIsLeftAlone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (size_t entry : {kHookVersionEntry, kHookQtVersionEntry}) {
        SCOPED_TRACE(entry);
        EXPECT_EXIT(
            {
                alarm(60);  // only against a wait without end
                qtHookData[entry] += 0x100;
                qtHookData[kHookObjectMadeEntry] = reinterpret_cast<quintptr>(&ToolHook);
                const bool started = StartPaintThreads();
                const bool kept = qtHookData[kHookObjectMadeEntry] == reinterpret_cast<quintptr>(&ToolHook);
                qtHookData[kHookObjectMadeEntry] = 0;
                std::_Exit(!started ? 2 : (g_EntryWritten || !kept) ? 3 : 0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// With the painting threads started first, a picture that Qt paints and converts in pieces is
// finished although no new thread could start; without them the wait for a thread that never
// started did not end (the alarm ends the child then).
TEST(PaintThreads, APictureDrawnWhenNoThreadCanStartIsFinished)
{
    if (!AddressSpaceCanBeLimited())
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(60);  // only against a wait without end
            if (!StartPaintThreads())
                std::_Exit(2);
            // Room for the picture and its conversion, none for a thread's stack.
            if (!LimitAddressSpace(AddressSpaceInUse() + 6 * 1024 * 1024))
                std::_Exit(3);
            auto data = CBitmapData::FromRecipe(kSide, kSide, kDepth, PaintedSquare);
            QImage image = data->Image();
            const bool drawn = image.width() == kSide && image.format() == QImage::Format_RGB888 &&
                               image.pixelColor(kSide / 2, kSide / 2) == QColor(200, 30, 40);
            std::_Exit(drawn ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

// No thread at all: the program is told that nothing may be painted.
TEST(PaintThreads, WithoutRoomForAnyThreadNothingMayBePainted)
{
    if (!AddressSpaceCanBeLimited())
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(60);
            if (!LimitAddressSpace(AddressSpaceInUse() + 256 * 1024))
                std::_Exit(3);
            std::_Exit(StartPaintThreads() ? 5 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A thread that another program takes between the check that a thread can start and the start of
// a painting thread: the start of the painting threads leaves nothing in Qt's pool that the end of
// the program would wait for (without end before). The thief wins that race now and then, so the
// start is tried in many children; each child checks that the pool can be emptied, and tells
// whether the thief took the thread (exit code 0) or not (1).
TEST(PaintThreads, AThreadTakenByAnotherProgramLeavesNothingForTheExitToWaitFor)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int taken = 0;
    auto ended = [&taken](int status) {
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        taken += code == 0 ? 1 : 0;
        return code == 0 || code == 1;
    };
    for (int attempt = 0; attempt < 30; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        EXPECT_EXIT(
            {
                alarm(60);  // only against a wait without end
                if (!CountOwnThreadsOnly())
                    std::_Exit(3);
                const int alone = ThreadsOfProcess();
                SlotThief thief(alone + 1);
                // The thief and one thread more.
                if (!LimitThreads(alone + 2))
                    std::_Exit(4);
                const bool started = StartPaintThreads();
                const bool took = thief.Took();
                thief.Stop();
                if (took && started)
                    std::_Exit(5);  // the thief's thread was the only one left
                // What the end of the program waits for: every task of the pool done.
                if (!QThreadPool::globalInstance()->waitForDone(5000))
                    std::_Exit(6);
                std::_Exit(took ? 0 : 1);
            },
            ended, "");
    }
    EXPECT_GT(taken, 0) << "the thief never took the thread: the case was not tried";
}
