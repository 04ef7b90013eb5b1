// The sound module's board page: a board clicked asks for its slot in a modal dialog. While the
// dialog is open the page may be laid out anew (its displays made again); the release then ends
// without the display it started on, and the simulated module gets nothing. A click on the page as
// it is then loads the board into the slot the dialog gives.
#include <gtest/gtest.h>

#include <array>

#include <QDialog>
#include <QThread>

#include "app/instruments/SoundModule.h"
#include "app/ui/dialogs/DeviceDialogIds.h"
#include "app/ui/panel/CPanelDisplay.h"
#include "platform/base/Clock.h"
#include "tests/app/main/PanelPage.h"
#include "tests/app/main/SoundModuleProgram.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

constexpr int kSlotB = 1;
constexpr int kNoBoard = 0;

class SlotDialogRelayoutTest : public SoundModuleProgramTest {
protected:
    void TearDown() override
    {
        for (int s = 0; s < SOUND_MODULE_SLOTS; ++s)
            SoundModuleData().Slots[s] = -1;
        SoundModuleProgramTest::TearDown();
    }
    // A click on the middle of a board's display.
    void ClickBoard(CMiruvoView* view, int board)
    {
        const RECT r = view->GetDisplay(board)->GetRedrawRect();
        PanelClick(view, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Settle();
    }
    // The module has carried out the load requests; false after the wait.
    bool WaitForLoads(size_t loads)
    {
        const DWORD deadline = timeGetTime() + 20000;
        while (m_Cantara.BoardLoads() < loads) {
            if (timeGetTime() > deadline)
                return false;
            Settle();
            QThread::msleep(2);
        }
        return true;
    }
};

} // namespace

TEST_F(SlotDialogRelayoutTest, APageLaidOutAnewDuringTheDialogEndsTheReleaseAndTheNextClickLoadsTheBoard)
{
    CMiruvoView* view = OpenPanelPage(Panels(), INSTRUMENT_SOUND_MODULE, VIEW_KIND_INSTRUMENT_PAGE,
                                      SOUND_MODULE_PAGE_EXPANSION);
    ASSERT_NE(nullptr, view);
    ASSERT_GT(view->GetDisplayCount(), 0);
    const int board = view->GetDisplay(0)->GetValue();
    const CPanelDisplay* first = view->GetDisplay(0);

    // During the dialog the page is bound anew, as a redraw of the program does: its displays are
    // made again. Slot B, OK.
    const CPanelDisplay* remade = nullptr;
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        view->InvalidatePanel();
        RenderPanel(view);
        remade = view->GetDisplay(0);
        ClickDlgItem(window, IDC_SLOT_RADIO[kSlotB]);
        ClickDlgItem(window, IDOK);
    });
    ClickBoard(view, 0);
    ASSERT_EQ(1, m_Vexa.World().Modals().Shown());
    ASSERT_NE(nullptr, remade);
    // Allocated anew: the display the press took is gone.
    EXPECT_NE(first, remade);
    Settle();
    EXPECT_EQ(0u, m_Cantara.BoardLoads());
    EXPECT_EQ(kNoBoard, m_Cantara.Boards()[kSlotB]);
    EXPECT_EQ(-1, SoundModuleData().Slots[kSlotB]);
    EXPECT_EQ(nullptr, view->GetTrackedDisplay());

    // The page as it is now: the board goes to slot B, and the module loads it there.
    m_Vexa.World().Modals().Push([](QDialog* window) {
        ClickDlgItem(window, IDC_SLOT_RADIO[kSlotB]);
        ClickDlgItem(window, IDOK);
    });
    ClickBoard(view, 0);
    ASSERT_EQ(2, m_Vexa.World().Modals().Shown());
    ASSERT_TRUE(WaitForLoads(1));
    EXPECT_EQ(board, SoundModuleData().Slots[kSlotB]);
    EXPECT_EQ(board - SOUND_MODULE_FIRST_BOARD_ROW + 1, m_Cantara.Boards()[kSlotB]);
    Grab("module-boards-after-relayout");
    EXPECT_EQ(0u, m_Cantara.WrongChecksums());
}
