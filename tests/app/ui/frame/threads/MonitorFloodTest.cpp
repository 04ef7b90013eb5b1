// A worker floods the MIDI monitor while the user-interface thread clears, removes and adds tabs,
// switches the pane and its filter: no event waits for the user-interface thread, nothing races,
// and once the tabs are still every event reaches its tab.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <QApplication>

#include "app/ui/frame/Frame.h"
#include "platform/thread/UIThread.h"
#include "tests/app/ui/frame/FrameTestSupport.h"
#include "tests/support/UiTestApp.h"

namespace {

void Flood(CMainFrame* frame, std::atomic<bool>* stop, std::atomic<int>* sent, int limit)
{
    const BYTE note[] = {0x90, 60, 100};
    std::vector<BYTE> sysex(20, 0x11);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    std::vector<BYTE> reply(23, 0);
    const BYTE head[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x01, 0x6E};
    std::copy(std::begin(head), std::end(head), reply.begin());
    for (int i = 0; i < limit && !stop->load(); ++i) {
        switch (i % 4) {
        case 0: frame->AddMonitorEvent(1, note, 3, 0, 0); break;
        case 1: frame->AddMonitorEvent(3, note, 3, 0, 1); break;
        case 2: frame->AddMonitorEvent(1, sysex.data(), static_cast<int>(sysex.size()), 0, 1); break;
        default: frame->AddMonitorEvent(3, reply.data(), static_cast<int>(reply.size()), 0, 0); break;
        }
        if (i % 64 == 0)
            frame->AddMessageLine("from the worker", 2, OutputGeneralId, 0, 0);
        sent->fetch_add(1);
    }
}

}  // namespace

TEST(MonitorFlood, WorkersNeverWaitAndTheUserInterfaceMayChangeTheTabsMeanwhile)
{
    FakeFrameApplication app;
    app.m_Settings.m_MonitorDocking = 'r';
    // Not shown: Qt paints with threads of its own, which the thread sanitizer cannot follow. The
    // panes keep their own visibility.
    MainFrameUnderTest test(false);
    CMainFrame& frame = *test.frame;
    ASSERT_TRUE(frame.IsOutputPaneVisible(1));
    COutputWnd& monitor = *frame.GetMonitorWnd();
    frame.AddOutputTab("General", OutputGeneralId, 0);
    frame.AddOutputTab("QL-4m", 1, 1);
    frame.AddOutputTab("QL-6", 3, 1);

    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread worker(Flood, &frame, &stop, &sent, 20000);
    for (int round = 0; round < 200 && sent.load() < 20000; ++round) {
        PumpUIThread();
        switch (round % 6) {
        case 0: monitor.GetTab(0)->OnClearDisplay(); break;
        case 1:
            frame.RemoveOutputTab(3, 1);
            frame.AddOutputTab("QL-6", 3, 1);
            break;
        case 2: frame.ShowOutputPane(FALSE, 1); break;
        case 3: frame.ShowOutputPane(TRUE, 1); break;
        case 4:
            app.m_Settings.m_ShowMessages6E ^= 1;
            frame.UpdateCommandStates();
            break;
        default: frame.RemoveOutputTabs(0); frame.AddOutputTab("General", OutputGeneralId, 0); break;
        }
        QApplication::processEvents();
    }
    stop = true;
    worker.join();
    PumpUIThread();

    // Still tabs: every event of a second worker arrives, in order.
    frame.ShowOutputPane(TRUE, 1);
    app.m_Settings.m_ShowMessages6E = 1;
    frame.UpdateCommandStates();
    monitor.GetTab(0)->OnClearDisplay();
    monitor.GetTab(1)->OnClearDisplay();
    std::atomic<bool> never{false};
    std::atomic<int> counted{0};
    std::thread second(Flood, &frame, &never, &counted, 4000);
    second.join();
    PumpUIThread();
    ASSERT_EQ(monitor.GetTab(0)->m_InstrumentId, 1);
    ASSERT_EQ(monitor.GetTab(1)->m_InstrumentId, 3);
    EXPECT_EQ(monitor.GetTab(0)->m_LineCount, 1000 + 1000 * 3);  // notes, and SysEx in three rows
    EXPECT_EQ(monitor.GetTab(1)->m_LineCount, 1000 + 1000 * 3);  // notes, and the status replies
    EXPECT_EQ(monitor.GetTab(0)->GetModel()->rowCount(), monitor.GetTab(0)->m_LineCount);
}
