// Pictures drawn and converted by Qt in pieces on its thread pool, while no thread can start.
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <QAccessible>
#include <QPainter>
#include <QThreadPool>

#include "platform/gdi/CBitmapData.h"
#include "platform/gdi/PaintThreads.h"
#include "tests/support/AddressSpace.h"
#include "tests/support/ThreadLimit.h"

// Qt's hooks for debugging tools.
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

// As another program of the same user would at the worst moment: once armed, it takes the one
// thread left to the process as the next QObject is made on the armed thread. In the start of the
// painting threads that is the pool's thread object, made after the check that a thread can start
// and before the start of the thread. Qt calls the hook in entry 3 of its hook table from every
// QObject's constructor (entry 1 holds the number of entries).
class SlotTakenAtTheNextObject {
public:
    static constexpr size_t kHookCount = 1;
    static constexpr size_t kHookObjectMade = 3;

    // False when Qt has no hook to take.
    static bool Install()
    {
        if (qtHookData[kHookCount] <= kHookObjectMade)
            return false;
        s_Previous = qtHookData[kHookObjectMade];
        qtHookData[kHookObjectMade] = reinterpret_cast<quintptr>(&Made);
        return true;
    }
    static void Arm()
    {
        s_Armed = pthread_self();
        s_Arming = true;
    }
    static bool Took() { return s_Took; }
    // Lets the taken thread end.
    static void Stop()
    {
        s_Stop = true;
        if (s_Took)
            pthread_join(s_Held, nullptr);
    }

private:
    static void Made(QObject* object)
    {
        if (s_Arming && pthread_equal(pthread_self(), s_Armed)) {
            s_Arming = false;
            s_Took = pthread_create(&s_Held, nullptr, &Hold, nullptr) == 0;
        }
        if (s_Previous)
            reinterpret_cast<void (*)(QObject*)>(s_Previous)(object);
    }
    static void* Hold(void*)
    {
        while (!s_Stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return nullptr;
    }

    static inline quintptr s_Previous = 0;
    static inline pthread_t s_Armed{};
    static inline pthread_t s_Held{};
    static inline std::atomic<bool> s_Arming{false};
    static inline std::atomic<bool> s_Took{false};
    static inline std::atomic<bool> s_Stop{false};
};

// A thread that another program takes between the check that a thread can start and the start of
// a painting thread: the start of the painting threads leaves nothing in Qt's pool that the end of
// the program would wait for (without end before).
TEST(PaintThreads, AThreadTakenByAnotherProgramLeavesNothingForTheExitToWaitFor)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(60);  // only against a wait without end
            if (!CountOwnThreadsOnly())
                std::_Exit(3);
            // What the start makes besides the pool's threads is made before: the pool, and
            // whatever the question for accessibility makes.
            QThreadPool::globalInstance();
            QAccessible::isActive();
            if (!SlotTakenAtTheNextObject::Install())
                std::_Exit(7);
            // One thread more: the checks find it free, the other program takes it.
            if (!LimitThreads(ThreadsOfProcess() + 1))
                std::_Exit(4);
            SlotTakenAtTheNextObject::Arm();
            const bool started = StartPaintThreads();
            const bool took = SlotTakenAtTheNextObject::Took();
            SlotTakenAtTheNextObject::Stop();
            if (!took)
                std::_Exit(8);  // the case was not tried
            if (started)
                std::_Exit(5);  // the taken thread was the only one left
            // What the end of the program waits for: every task of the pool done.
            if (!QThreadPool::globalInstance()->waitForDone(5000))
                std::_Exit(6);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
