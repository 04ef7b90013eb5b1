#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>

#include "platform/thread/Thread.h"
#include "platform/ui/Ui.h"
#include "tests/support/UiTestApp.h"

// A worker asks for a box while the UI thread waits for that worker: the pumping wait shows the
// box on the UI thread, the script answers it, and both go on.
TEST(UiThreadBoxes, WorkerBoxIsAnsweredWhileTheUiThreadWaits)
{
    ModalScript script;
    std::atomic<bool> shownOnUi{false};
    script.Push([&](QDialog* window) {
        shownOnUi = IsUIThread() && qobject_cast<QMessageBox*>(window) != nullptr;
        ClickDlgItem(window, IDNO);
    });
    CEvent done(true, false);
    std::atomic<int> answer{0};
    std::thread worker([&] {
        answer = AfxMessageBox("Continue without saving?", MB_YESNO | MB_ICONQUESTION);
        done.SetEvent();
    });
    EXPECT_EQ(WaitForSingleObject(&done, 5000), WAIT_OBJECT_0);
    worker.join();
    EXPECT_EQ(answer.load(), IDNO);
    EXPECT_TRUE(shownOnUi.load());
    EXPECT_EQ(script.Shown(), 1);
}

// A call handed to the UI thread while it runs Qt's event loop is run by the loop (the queue's
// wake-up), as is a thread timer of the UI thread.
TEST(UiThreadBoxes, EventLoopDrainsTheUiQueue)
{
    std::atomic<bool> ranOnUi{false};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        UIThreadCall([&] {
            ranOnUi = IsUIThread();
            return 0;
        });
        finished = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!finished && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    worker.join();
    EXPECT_TRUE(ranOnUi.load());

    static std::atomic<int> ticks{0};
    UINT_PTR id = SetTimer(nullptr, 0, 5, [](void*, UINT, UINT_PTR, DWORD) { ++ticks; });
    ASSERT_NE(id, 0u);
    timer.restart();
    while (ticks < 2 && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    KillTimer(nullptr, id);
    EXPECT_GE(ticks.load(), 2);
}
