// The MIDI monitor of the started program slides out at a readable width and is sized on its inner
// edge.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "app/main/CVexaApp.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/COutputWnd.h"
#include "platform/thread/UIThread.h"
#include "tests/app/main/VexaTestSupport.h"

namespace {

void Settle()
{
    for (int i = 0; i < 5; ++i) {
        PumpUIThread();
        QApplication::processEvents();
    }
}

void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST(MonitorPane, SlidOutItIsReadableAndItsInnerEdgeSizesIt)
{
    VexaWorld vexa;
    vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) { settings.m_WindowRect = {0, 0, 1280, 800}; });
    CVexaApp& app = vexa.MakeApp();
    ASSERT_TRUE(app.InitInstance());
    Settle();
    CMainFrame* frame = app.GetMainFrame();
    COutputWnd* monitor = frame->GetMonitorWnd();
    ASSERT_TRUE(monitor->IsAutoHideMode());
    monitor->Slide(TRUE, FALSE);
    Settle();
    ASSERT_TRUE(monitor->IsSlidOut());
    QWidget* panel = monitor->GetContent()->parentWidget();
    ASSERT_NE(panel, nullptr);
    const int opened = panel->width();
    EXPECT_GE(opened, 300) << "the monitor slides out too narrow to read";

    // Dragging the inner edge (the one away from the strip) 150 px outwards widens it; the next
    // slide keeps the width.
    const bool right = monitor->GetAutoHideEdge() == Qt::RightDockWidgetArea;
    const QPoint grip(right ? 2 : panel->width() - 3, panel->height() / 2);
    const QPoint to = grip + QPoint(right ? -150 : 150, 0);
    Mouse(panel, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    Mouse(panel, QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(panel, QEvent::MouseButtonRelease, to, Qt::NoButton);
    Settle();
    EXPECT_EQ(panel->width(), opened + 150);
    monitor->Slide(FALSE, FALSE);
    monitor->Slide(TRUE, FALSE);
    Settle();
    EXPECT_EQ(panel->width(), opened + 150);

    // Docked and squeezed to 110 px by its neighbours, then auto-hidden again: it still slides out
    // readable.
    const Qt::DockWidgetArea edge = monitor->GetAutoHideEdge();
    monitor->SetAutoHideMode(FALSE, edge);
    Settle();
    frame->resizeDocks({monitor}, {110}, Qt::Horizontal);
    Settle();
    monitor->SetAutoHideMode(TRUE, edge);
    monitor->Slide(TRUE, FALSE);
    Settle();
    EXPECT_GE(panel->width(), 300);
    vexa.EndApp();
}
