// The arranger's MIDI Stop in a mode that plays through VEXA's MIDI THRU: once it has ended the
// playing the arranger started, all views are redrawn: the panel pages and the panes.
#include <gtest/gtest.h>

#include "app/shared/TaskState.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CTableView.h"
#include "platform/base/Clock.h"
#include "tests/app/main/ArrangerProgram.h"

namespace {

class RedrawAfterStopTest : public ArrangerProgramTest {
protected:
    // Style control via MIDI THRU: the arranger's Start and Stop pass through the program.
    int StartMode() const override { return 1; }

    // Settles until the condition holds (bounded).
    template <class Condition>
    bool SettleUntil(Condition condition)
    {
        const DWORD deadline = timeGetTime() + 10000;
        while (!condition() && timeGetTime() < deadline)
            Settle();
        return condition();
    }
};

} // namespace

TEST_F(RedrawAfterStopTest, AMidiStopRedrawsThePagesAndRebuildsThePanes)
{
    CViewTree* parts = Frame()->GetPartView()->GetTree();
    CViewTree* tables = Frame()->GetTableView()->GetTree();
    ASSERT_GE(parts->topLevelItemCount(), 1);
    ASSERT_GE(tables->topLevelItemCount(), 1);
    CMiruvoView* view = m_App->m_App.FindInstrumentView(1, 4, 1, -1);  // the style mixer of the mode
    ASSERT_NE(view, nullptr);

    // The arranger starts playing: the program follows it.
    ASSERT_TRUE(m_QL.Send({0xFA}));
    ASSERT_TRUE(SettleUntil([this] { return m_App->m_App.m_TaskState.load() == TASK_ARRANGER_PLAYING; }));
    parts->clear();
    tables->clear();
    view->InvalidatePanelRect(10, 10, 20, 20);

    // Its Stop ends the playing and redraws.
    ASSERT_TRUE(m_QL.Send({0xFC}));
    EXPECT_TRUE(SettleUntil([&] { return parts->topLevelItemCount() >= 1 && tables->topLevelItemCount() >= 1; }));
    EXPECT_EQ(m_App->m_App.m_TaskState.load(), TASK_READY);
    EXPECT_EQ(view->GetLastInvalidatedRect().left, 0);
    EXPECT_EQ(view->GetLastInvalidatedRect().right, PANEL_WIDTH - 1);
}
