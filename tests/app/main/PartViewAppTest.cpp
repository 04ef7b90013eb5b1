// The Part View of the started program follows the parts: tone sounds the arranger reports, a sound
// and a channel chosen on a part's Main page show in the part's row once the display timer has run,
// as a rebuild of the pane would show them; made to float, it is minimised apart from the main
// window.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include <QAction>
#include <QMenu>
#include <QThread>
#include <QTreeWidgetItem>
#include <QWindow>

#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundRecord.h"
#include "app/main/CAppCommands.h"
#include "app/shared/OperationMode.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CViewTree.h"
#include "app/ui/views/ViewWords.h"
#include "platform/base/Clock.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

constexpr int kUp1 = 16;  // the first tone part
constexpr int kBass = 1;

class PartViewAppTest : public ArrangerProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SONGS_THRU; }

    // The text of a part's row in the Part View.
    std::string Row(int part)
    {
        CPartView* pane = Frame()->GetPartView();
        const DWORD word = CPartView::MakeItemData(part, -1, INSTRUMENT_QL_4M, PART_NODE_PART, nullptr);
        QTreeWidgetItem* item = pane->GetTree()->FindItem(word);
        return item ? item->text(0).toStdString() : std::string();
    }
    // Ticks the display timer for at most one round of its jobs (every job once) until the part's
    // row satisfies the condition.
    bool RowWithinOneRound(int part, const std::function<bool(const std::string&)>& condition)
    {
        for (int tick = 0; tick < kDisplayRound && !condition(Row(part)); ++tick) {
            m_App->m_App.OnDisplayTimer();
            Settle();
        }
        return condition(Row(part));
    }
    static bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
    // The row as a rebuild of the pane shows it.
    std::string RebuiltRow(int part)
    {
        Frame()->GetPartView()->FillPartView();
        return Row(part);
    }
    CMiruvoView* OpenMainPage(int part)
    {
        CPanelWindows* panels = m_App->GetCommands()->GetPanels();
        panels->OpenInstrumentPage(INSTRUMENT_QL_4M, VIEW_KIND_PART_MAIN, part, -1);
        Settle();
        CMiruvoView* view = panels->FindInstrumentView(INSTRUMENT_QL_4M, VIEW_KIND_PART_MAIN, part, -1);
        if (view) {
            view->parentWidget()->resize(1300, 900);
            view->BindPage();
        }
        return view;
    }
};

} // namespace

TEST_F(PartViewAppTest, ThePartRowsFollowTheArrangerAndThePanel)
{
    CInstrumentQL& ql = QL();
    ASSERT_FALSE(Row(kUp1).empty());
    ASSERT_FALSE(Row(kBass).empty());
    // The panes settle first.
    for (int i = 0; i < 20; ++i) {
        m_App->m_App.OnDisplayTimer();
        Settle();
    }

    // Tone sounds reported by the arranger: a sound the part does not have yet.
    const std::string before = Row(kUp1);
    int number = 1;
    CString name;
    for (; number < 200; ++number) {
        const SOUND_TYPE* sound = ql.GetSoundByNumber(number);
        if (!sound)
            continue;
        RecordGetName(sound, &name);
        if (!name.IsEmpty() && !Contains(before, std::string(": ") + name.GetString()))
            break;
    }
    ASSERT_LT(number, 200);
    std::array<int, 8> numbers;
    numbers.fill(number);
    ASSERT_TRUE(m_QL.PanelSendToneSounds(numbers));
    // The reply taken into UP 1's table.
    const int key = ql.GetSoundByNumber(number)->Patch.ID;
    PART_LUT* lut = ql.m_Parts[kUp1]->GetPartLut();
    ASSERT_NE(nullptr, lut);
    auto taken = [&] {
        CPartLutLock lock(lut);
        return lut->DefaultSubPart.DefinedKey == key;
    };
    const DWORD deadline = timeGetTime() + 10000;
    while (!taken() && timeGetTime() < deadline) {
        Settle();
        QThread::msleep(5);
    }
    ASSERT_TRUE(taken());
    const std::string sound = std::string(": ") + name.GetString();
    EXPECT_TRUE(RowWithinOneRound(kUp1, [&](const std::string& row) { return Contains(row, sound); }))
        << before << " -> " << Row(kUp1) << ", not " << sound;
    GrabWindow(Frame()->GetPartView(), "part-view-tone-sounds");

    EXPECT_EQ(Row(kUp1), RebuiltRow(kUp1));

    // A sound of BASS's list chosen on its Main page: the third of the first column.
    CMiruvoView* view = OpenMainPage(kBass);
    ASSERT_NE(nullptr, view);
    const std::string unchosen = Row(kBass);
    PanelClick(view, 173 + 20, 88 + 34 * 2 + 10);
    Settle();
    // The row changed, as a rebuilt pane shows it.
    EXPECT_TRUE(RowWithinOneRound(kBass, [&](const std::string& row) { return row != unchosen; })) << unchosen;
    const std::string chosen = Row(kBass);
    EXPECT_EQ(chosen, RebuiltRow(kBass));
    GrabWindow(Frame()->GetPartView(), "part-view-main-page-sound");

    // BASS's channel chosen on its Main page.
    const int channel = ql.m_Parts[kBass]->GetRxChannel() == 4 ? 5 : 4;
    const std::string item = channel + 1 < 10 ? "0" + std::to_string(channel + 1) : std::to_string(channel + 1);
    PanelPress(view, 260, 42);
    QMenu* menu = view->GetOpenMenu();
    PanelRelease(view, 260, 42);
    QAction* action = PanelMenuItem(menu, QString::fromStdString(item));
    ASSERT_NE(nullptr, action);
    action->trigger();
    menu->close();
    Settle();
    EXPECT_EQ(channel, ql.m_Parts[kBass]->GetRxChannel());
    const std::string shown = "(Ch " + std::to_string(channel + 1) + "):";
    EXPECT_TRUE(RowWithinOneRound(kBass, [&](const std::string& row) { return Contains(row, shown); }))
        << Row(kBass) << ", not " << shown;
    EXPECT_EQ(Row(kBass), RebuiltRow(kBass));
    GrabWindow(Frame()->GetPartView(), "part-view-channel");
}

// The Part View made to float is a window of its own: minimised, it goes alone and the main window
// stays; docked again it is in the main window.
TEST_F(PartViewAppTest, TheFloatingPartViewIsMinimisedAlone)
{
    CPartView* pane = Frame()->GetPartView();
    ASSERT_TRUE(Frame()->isVisible());
    pane->setFloating(true);
    pane->ShowPane(TRUE, FALSE, FALSE);
    Settle();
    ASSERT_TRUE(pane->IsFloating());
    ASSERT_NE(nullptr, pane->windowHandle());
    EXPECT_EQ(nullptr, pane->windowHandle()->transientParent());
    pane->showMinimized();
    Settle();
    EXPECT_TRUE(pane->isMinimized());
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_FALSE(Frame()->isMinimized());
    pane->showNormal();
    pane->setFloating(false);
    Settle();
    EXPECT_TRUE(pane->IsDocked());
    EXPECT_TRUE(PaneShown(pane));
}
