// The main window: creation with its toolbars and panes, the toolbar combos, the window's place,
// the looks, the close sequence, the output panes' showing and hiding, the document tabs.
#include <gtest/gtest.h>

#include <set>

#include <QDockWidget>
#include <QListWidget>
#include <QMenuBar>
#include <QToolBar>

#include "app/ui/frame/Frame.h"
#include "app/ui/frame/ApplicationLooks.h"
#include "app/ui/views/Views.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/profile/Profile.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/Ui.h"
#include "tests/app/ui/frame/FrameTestSupport.h"
#include "tests/support/TestWorld.h"
#include "tests/support/UiTestApp.h"

namespace {

// The loop condition tests the pointer before each GetCount, so a null combo gives an empty list.
// A comparison with an empty list therefore cannot tell a missing combo from an empty one.
std::vector<std::string> ComboTexts(CComboBox* combo)
{
    std::vector<std::string> texts;
    for (int i = 0; combo && i < combo->GetCount(); ++i) {
        CString text;
        combo->GetLBText(i, text);
        texts.emplace_back(text.GetString());
    }
    return texts;
}

// Null comes back when the Styles toolbar does not exist and also when the control under this id
// is not a CComboBox. Tests that use the result without a check rely on the frame having created
// that toolbar.
CComboBox* StyleCombo(CMainFrame& frame, UINT id)
{
    CToolBar* styles = frame.GetToolBarByResource(IDR_TOOLBAR_STYLES);
    return styles ? dynamic_cast<CComboBox*>(styles->FindControl(id)) : nullptr;
}

// Asks isHidden and not isVisible, because isHidden gives the toolbar's own state whether or not
// its parent window is on screen. A toolbar that was not created counts as not shown.
bool Shown(CMainFrame& frame, UINT resourceId)
{
    CToolBar* toolbar = frame.GetToolBarByResource(resourceId);
    return toolbar && !toolbar->isHidden();
}

}  // namespace

TEST(MainFrame, ToolbarsAndCombosFollowTheModeAndTheToolbarSettings)
{
    struct Case {
        int mode;
        int toolbars;
        int display;
        // Existing and being shown are separate: with the toolbars setting 0 and display 1 the
        // toolbars are created, yet none of them shows. Display 0 creates none.
        bool created;
        std::vector<UINT> shown;  // of main, Styles, Songs, MIDI, Performances
        // Whether the Find...Combo functions hand out a combo. They give null while the toolbars
        // are switched off, and also while display is 2, although the toolbars show then.
        bool combosUsable;
    };
    // Each row is checked against this whole list, so a toolbar missing from the row's shown list
    // must be hidden; one too many fails as well as one too few.
    const std::vector<UINT> all = {IDR_MAINFRAME, IDR_TOOLBAR_STYLES, IDR_TOOLBAR_SONGS, IDR_TOOLBAR_MIDI, IDR_TOOLBAR_PERFORMANCES};
    // The main and MIDI toolbars show in each row that shows any, and the mode picks the third: 2
    // gives Styles, 5 gives Songs, 4 and 0 give Performances.
    const Case cases[] = {
        {2, 1, 1, true, {IDR_MAINFRAME, IDR_TOOLBAR_STYLES, IDR_TOOLBAR_MIDI}, true},
        {5, 1, 1, true, {IDR_MAINFRAME, IDR_TOOLBAR_SONGS, IDR_TOOLBAR_MIDI}, true},
        {4, 1, 1, true, {IDR_MAINFRAME, IDR_TOOLBAR_MIDI, IDR_TOOLBAR_PERFORMANCES}, true},
        {0, 1, 1, true, {IDR_MAINFRAME, IDR_TOOLBAR_MIDI, IDR_TOOLBAR_PERFORMANCES}, true},
        {2, 0, 1, true, {}, false},
        {5, 1, 0, false, {}, false},
        // A start still under way (2): the toolbars exist and show, the combos wait for 1.
        {2, 1, 2, true, {IDR_MAINFRAME, IDR_TOOLBAR_STYLES, IDR_TOOLBAR_MIDI}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " toolbars " + std::to_string(c.toolbars) + " display " +
                     std::to_string(c.display));
        FakeFrameApplication app;
        // The fake application is filled before the frame is built, because the created column is
        // about what the creation makes of the display value.
        app.m_Mode = c.mode;
        app.m_Settings.m_Toolbars = static_cast<signed char>(c.toolbars);
        app.m_Settings.m_ToolbarsDisplay = static_cast<BYTE>(c.display);
        app.m_StyleLoaded = true;
        app.m_Division = 2;
        app.m_Variation = 1;
        app.m_ChordType = 1;
        MainFrameUnderTest test;
        ASSERT_TRUE(test.ok);
        CMainFrame& frame = *test.frame;
        // The flag 1 asks for a refresh although no pointer is passed. Whether the combos really
        // get filled still depends on the settings of the row.
        frame.UpdateToolbarCombos(nullptr, 1);

        // The main toolbar stands for the others here; which of them show is checked one by one in
        // the loop.
        EXPECT_EQ(frame.GetToolBarByResource(IDR_MAINFRAME) != nullptr, c.created);
        EXPECT_NE(frame.menuBar(), nullptr);
        for (UINT id : all) {
            bool expected = std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end();
            EXPECT_EQ(Shown(frame, id), expected) << "toolbar " << id;
        }
        // The images toolbar may be absent, but if it exists it must be both hidden and disabled,
        // whatever the mode and settings of the row.
        CToolBar* images = frame.GetToolBarByResource(IDR_TOOLBAR_IMAGES);
        EXPECT_TRUE(!images || (images->isHidden() && !images->isEnabled()));

        CComboBox* mode = frame.FindModeComboButton(ID_COMBO_OPERATION_MODE);
        EXPECT_EQ(mode != nullptr, c.combosUsable);
        EXPECT_EQ(frame.FindComboButton(ID_COMBO_STYLE_DIVISION) != nullptr, c.combosUsable);
        if (c.combosUsable) {
            // An ASSERT, since the lines below index into the texts and a shorter list would be
            // read past its end. It leaves the whole test, so later rows do not run.
            ASSERT_EQ(mode->GetCount(), 7);
            // Compared through the item data and not the index, because the position of an entry
            // in the list need not equal its mode number.
            EXPECT_EQ(static_cast<int>(mode->GetItemData(mode->GetCurSel())), c.mode);
            EXPECT_EQ(ComboTexts(mode)[2], "Editor Styles");
            CComboBox* division = StyleCombo(frame, ID_COMBO_STYLE_DIVISION);
            EXPECT_EQ(ComboTexts(division), (std::vector<std::string>{" MAIN", " INTRO", "ENDING", " FILL_DOWN", " FILL-UP"}));
            EXPECT_EQ(division->GetCurSel(), 2);  // "ENDING", item data 2
            EXPECT_EQ(StyleCombo(frame, ID_COMBO_STYLE_VARIATION)->GetCurSel(), 1);
            EXPECT_EQ(ComboTexts(StyleCombo(frame, ID_COMBO_STYLE_CHORD_TYPE)),
                      (std::vector<std::string>{" MAJOR", " minor", " 7th"}));
            EXPECT_EQ(StyleCombo(frame, ID_COMBO_STYLE_CHORD_TYPE)->GetCurSel(), 1);
        } else if (c.created) {
            // Not refilled: the style combos stay empty and disabled.
            EXPECT_EQ(StyleCombo(frame, ID_COMBO_STYLE_DIVISION)->GetCount(), 0);
            // This branch serves two rows: the toolbars created but switched off, and the start
            // still under way. In both the refresh above must leave the combos alone.
            EXPECT_FALSE(StyleCombo(frame, ID_COMBO_STYLE_DIVISION)->isEnabled());
        }
    }
}

TEST(MainFrame, VariationComboOffersThreeVariationsForFillsAndNothingWithoutStyle)
{
    struct Case {
        bool loaded;
        int division;
        // Counts from 0, while the entries are labelled from 1: variation 3 is the entry "  4". A
        // value beyond the list selects its last entry.
        int variation;
        std::vector<std::string> entries;
        int selected;
    };
    // Division 1 offers four entries and the fills, 3 and 4, offer three. Variation 3 thus selects
    // index 3 in the first row but is cut to index 2 in the second. A negative division or
    // variation, or no loaded style, leaves the combo empty with the selection -1.
    const Case cases[] = {
        {true, 1, 3, {"  1", "  2", "  3", "  4"}, 3},
        {true, 3, 3, {"  1", "  2", "  3"}, 2},
        {true, 4, 1, {"  1", "  2", "  3"}, 1},
        {true, 0, -1, {}, -1},
        {true, -1, 0, {}, -1},
        {false, 1, 0, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("division " + std::to_string(c.division) + " variation " + std::to_string(c.variation));
        FakeFrameApplication app;
        app.m_Mode = 2;
        MainFrameUnderTest test;
        // The style is set after the frame is built, so the entries checked below come from the
        // explicit refresh and not from what the creation found.
        app.m_StyleLoaded = c.loaded;
        app.m_Division = c.division;
        app.m_Variation = c.variation;
        test.frame->UpdateToolbarCombos(nullptr, 1);
        CComboBox* variation = StyleCombo(*test.frame, ID_COMBO_STYLE_VARIATION);
        EXPECT_EQ(ComboTexts(variation), c.entries);
        EXPECT_EQ(variation->GetCurSel(), c.selected);
        // The enabled state must follow the entries: a combo with nothing to choose is disabled.
        EXPECT_EQ(variation->isEnabled(), !c.entries.empty());
        // The item data equals the index, so it carries the variation number counted from 0, one
        // less than the text shows.
        for (int i = 0; i < variation->GetCount(); ++i)
            EXPECT_EQ(static_cast<int>(variation->GetItemData(i)), i);
    }
}

TEST(MainFrame, ComboRefreshWaitsForAPointerOrAFlag)
{
    FakeFrameApplication app;
    app.m_Mode = 2;
    MainFrameUnderTest test;
    app.m_StyleLoaded = true;
    // A null pointer with flag 0 does nothing, even with a style loaded. The count must still be 0
    // here, or the wait for the posted message below would prove nothing.
    test.frame->UpdateToolbarCombos(nullptr, 0);
    EXPECT_EQ(StyleCombo(*test.frame, ID_COMBO_STYLE_DIVISION)->GetCount(), 0);
    // Message 0x8045 refills them, also when posted from elsewhere.
    test.frame->PostRefreshToolbarCombos();
    // The refresh is posted and not run at once, so events must be processed until the division
    // combo has its five entries. The combo is looked up anew at each try.
    EXPECT_TRUE(ProcessUntil([&] { return StyleCombo(*test.frame, ID_COMBO_STYLE_DIVISION)->GetCount() == 5; }));
    // The style combos are enabled by their update handlers while they have entries.
    test.frame->UpdateCommandStates();
    EXPECT_TRUE(StyleCombo(*test.frame, ID_COMBO_STYLE_DIVISION)->isEnabled());
    // Changing the setting alone does not touch the controls; the mode combo is disabled by the
    // next UpdateCommandStates.
    app.m_Settings.m_Toolbars = 0;
    test.frame->UpdateCommandStates();
    // Reached through the toolbar's FindControl, because FindModeComboButton gives null with the
    // toolbars switched off and the disabled state could not be read from it.
    EXPECT_FALSE(test.frame->GetToolBarByResource(IDR_MAINFRAME)->FindControl(ID_COMBO_OPERATION_MODE)->isEnabled());
}

TEST(MainFrame, WindowPlaceComesFromTheSettingsWithDefaults)
{
    struct Case {
        WINDOW_RECT stored;
        QRect expected;
    };
    // Each value falls back on its own: a negative x or y becomes 0, a width of 0 or less becomes
    // 1000 and a height of 0 or less becomes 700. So {-20, 30, 900, 0} keeps y 30 and width 900
    // but starts at x 0 and is 700 high.
    const Case cases[] = {
        {{-1, -1, 0, 0}, QRect(0, 0, 1000, 700)},
        {{0, 0, -5, -5}, QRect(0, 0, 1000, 700)},
        {{50, 60, 800, 600}, QRect(50, 60, 800, 600)},
        {{-20, 30, 900, 0}, QRect(0, 30, 900, 700)},
        {{1, -7, 1200, 900}, QRect(1, 0, 1200, 900)},
    };
    for (const Case& c : cases) {
        FakeFrameApplication app;
        app.m_Settings.m_WindowRect = c.stored;
        MainFrameUnderTest test(false);
        // In Qt, geometry() leaves out the border and title bar of the window, so the stored
        // rectangle describes the inner area.
        EXPECT_EQ(test.frame->geometry(), c.expected) << c.stored.x << " " << c.stored.y;
        EXPECT_EQ(test.frame->windowTitle(), QStringLiteral("VEXA"));
    }
}

TEST(MainFrame, FivePanesWithTheirIdsNamesAndEdges)
{
    FakeFrameApplication app;
    // The two scales differ so that a mix-up shows: the part width of 226 gives 339 with the
    // horizontal scale but would give 282 with the vertical one.
    app.m_ScaleX = 1.5f;
    app.m_ScaleY = 1.25f;
    // Puts the monitor at the right edge. With both panes at the left edge only one could be slid
    // out, and the visibility checks at the end would fail.
    app.m_Settings.m_MonitorDocking = 'r';
    // Must stand before the frame, because the log lines counted at the end are written while the
    // frame is being created.
    LogCapture log;
    MainFrameUnderTest test;
    CMainFrame& frame = *test.frame;
    ASSERT_TRUE(test.ok);

    std::vector<CDockablePane*> panes = {frame.GetPartView(), frame.GetTrackView(), frame.GetTableView(),
                                         frame.GetOutputWnd(), frame.GetMonitorWnd()};
    std::vector<UINT> ids;
    std::set<QString> names;
    for (CDockablePane* pane : panes) {
        // An ASSERT, since the next lines read from the pane and would crash on a null pointer.
        ASSERT_NE(pane, nullptr);
        ids.push_back(pane->GetPaneId());
        names.insert(pane->objectName());
    }
    // The Track and Table Views share the id 130, so a pane cannot be found by its id alone.
    EXPECT_EQ(ids, (std::vector<UINT>{133, 130, 130, 149, 156}));
    // A set drops duplicates, so five entries mean five different object names. Qt identifies dock
    // widgets by object name when it saves and restores a layout, so two equal names would make
    // that ambiguous.
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(frame.GetPartView()->windowTitle(), QStringLiteral("Part View"));
    EXPECT_EQ(frame.GetOutputWnd()->windowTitle(), QStringLiteral("Messages"));
    EXPECT_EQ(frame.GetMonitorWnd()->windowTitle(), QStringLiteral("MIDI Monitor"));
    EXPECT_EQ(app.m_Settings.m_PartWindowWidth, 339);  // int(226 * 1.5)
    // The application must hold pointers to the very panes the frame returns, not to other objects
    // of the same kind.
    EXPECT_EQ(app.m_PartView, frame.GetPartView());
    EXPECT_EQ(app.m_TableView, frame.GetTableView());

    // The kinds, the minimum sizes and the monitor's toolbar.
    EXPECT_EQ(frame.GetOutputWnd()->GetKind(), 0);
    EXPECT_EQ(frame.GetMonitorWnd()->GetKind(), 1);
    // The minimum sizes are not scaled: they stay at 350 although the scales are 1.5 and 1.25.
    EXPECT_EQ(frame.GetOutputWnd()->minimumSize(), QSize(350, 350));
    EXPECT_EQ(frame.GetMonitorWnd()->minimumHeight(), 350);
    EXPECT_GE(frame.GetMonitorWnd()->minimumWidth(), 80);  // its toolbar may ask for more
    EXPECT_EQ(frame.GetOutputWnd()->GetToolBar(), nullptr);
    ASSERT_NE(frame.GetMonitorWnd()->GetToolBar(), nullptr);
    EXPECT_EQ(frame.GetMonitorWnd()->GetToolBar()->GetButtonIds(),
              (std::vector<UINT>{ID_MONITOR_MIDI_OUT, ID_MONITOR_MIDI_IN, ID_OUTPUT_HIDE, ID_OUTPUT_CLEAR, ID_OUTPUT_COLOURS_TOGGLE, ID_OUTPUT_FORMAT_TOGGLE, ID_OUTPUT_AUTO_SCROLL_TOGGLE}));

    // The initial layout: the Part View docked with the Track and Table Views as tabs of its
    // group, the message window slid out at the left, the monitor slid out at the right.
    EXPECT_FALSE(frame.GetPartView()->IsAutoHideMode());
    EXPECT_TRUE(frame.GetPartView()->IsPaneVisible());
    // Qt leaves out the pane that is asked about, so 2 here means a group of three tabs.
    EXPECT_EQ(frame.tabifiedDockWidgets(frame.GetPartView()).size(), 2);
    EXPECT_TRUE(frame.GetOutputWnd()->IsAutoHideMode());
    EXPECT_EQ(frame.GetOutputWnd()->GetAutoHideEdge(), Qt::LeftDockWidgetArea);
    // Auto-hide mode and being slid out are two states: the first ties the pane to an edge, the
    // second says whether it is open at the moment. IsOutputPaneVisible below is true for a pane
    // in auto-hide mode that is slid out.
    EXPECT_TRUE(frame.GetOutputWnd()->IsSlidOut());
    EXPECT_TRUE(frame.GetMonitorWnd()->IsAutoHideMode());
    EXPECT_EQ(frame.GetMonitorWnd()->GetAutoHideEdge(), Qt::RightDockWidgetArea);
    EXPECT_TRUE(frame.GetMonitorWnd()->IsSlidOut());
    // The selector 0 means the message window and 1 the monitor, here and in the other calls that
    // take one.
    EXPECT_TRUE(frame.IsOutputPaneVisible(0));
    EXPECT_TRUE(frame.IsOutputPaneVisible(1));
    EXPECT_EQ(log.CountContaining("  Create Docking Windows finished!"), 1u);
    EXPECT_EQ(log.CountContaining("Init Window Layout for MIDI Monitor"), 1u);
}

TEST(MainFrame, BothOutputPanesAtTheLeftEdgeShowOneAtATime)
{
    FakeFrameApplication app;
    MainFrameUnderTest test;
    CMainFrame& frame = *test.frame;
    // The docking setting is left at the fake's default, which places the monitor at the left, the
    // same edge as the message window.
    EXPECT_EQ(frame.GetMonitorWnd()->GetAutoHideEdge(), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(frame.IsOutputPaneVisible(1));
    EXPECT_FALSE(frame.IsOutputPaneVisible(0));  // slid in when the monitor slid out
    // Sliding one pane out slides the other one in, in either direction. Code that shows a pane
    // here must not assume that the other is still open.
    frame.ShowOutputPane(TRUE, 0);
    EXPECT_TRUE(frame.IsOutputPaneVisible(0));
    EXPECT_FALSE(frame.IsOutputPaneVisible(1));
}

TEST(MainFrame, ShowOutputPaneSlidesAutoHiddenPanesAndDocksTheOthers)
{
    struct Case {
        bool autoHide;
        bool show;
        bool visibleAfter;
        bool autoHideAfter;
    };
    // The last row is the odd one: hiding a docked pane also turns it into an auto-hide pane,
    // while showing a docked one leaves it docked. An auto-hide pane keeps its mode both ways.
    const Case cases[] = {
        {true, true, true, true},
        {true, false, false, true},
        {false, true, true, false},
        {false, false, false, true},
    };
    for (BYTE selector : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string("pane ") + (selector ? "monitor" : "messages") + (c.autoHide ? " auto-hide" : " docked") +
                         (c.show ? " show" : " hide"));
            FakeFrameApplication app;
            app.m_Settings.m_MonitorDocking = 'r';
            MainFrameUnderTest test;
            CMainFrame& frame = *test.frame;
            COutputWnd* pane = selector ? frame.GetMonitorWnd() : frame.GetOutputWnd();
            // The opposite of what is asked: slid in / hidden in the layout for show, out / shown for hide.
            frame.SetOutputPaneAutoHide(c.autoHide, selector, 'r');
            if (c.autoHide)
                pane->Slide(!c.show, FALSE);
            else
                pane->ShowPane(!c.show, FALSE, FALSE);
            // Makes sure that the start really is the opposite of what is asked. Otherwise a
            // ShowOutputPane that did nothing could pass.
            ASSERT_EQ(frame.IsOutputPaneVisible(selector), !c.show);

            frame.ShowOutputPane(c.show, selector);
            EXPECT_EQ(frame.IsOutputPaneVisible(selector), c.visibleAfter);
            // IsAutoHideMode gives a BOOL, an integer that may hold any nonzero value for true, so
            // it is turned into a bool before the comparison.
            EXPECT_EQ(pane->IsAutoHideMode() != FALSE, c.autoHideAfter);
            // The edge is kept in two places: a pane in auto-hide mode knows its own edge, while
            // for a docked one the main window is asked for the dock area. Both must give the
            // right for the monitor and the left for the messages.
            if (pane->IsAutoHideMode())
                EXPECT_EQ(pane->GetAutoHideEdge(), selector ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea);
            else
                EXPECT_EQ(frame.dockWidgetArea(pane), selector ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea);
        }
    }
}

// The unsaved work first, then the quit question: a kept work asks no quit question; a No or a
// floating pane put away keeps the window, and only a close that goes ahead prepares the exit.
TEST(MainFrame, CloseAsksAboutTheWorkThenQuitsOrTucksAway)
{
    enum Floating { None, Messages, Monitor };
    struct Case {
        bool discardAnswer;
        int quitAnswer;  // 0: no quit question
        Floating floating;
        bool closes;
        // The exact calls the application must receive, in order. A missing "prepare exit" is as
        // important as a present one, since the frame lives on when the close is refused.
        std::vector<std::string> calls;
    };
    // Traced for Yes with the monitor floating: the work is asked about, the quit question is
    // answered, then the pane is put away and the close is refused, so "prepare exit" does not
    // appear. With no floating pane the same answers close the window.
    const Case cases[] = {
        {false, 0, None, false, {"discard 111"}},
        {false, 0, Monitor, false, {"discard 111"}},
        {true, IDNO, None, false, {"discard 111"}},
        {true, IDNO, Monitor, false, {"discard 111"}},
        {true, IDYES, Messages, false, {"discard 111"}},
        {true, IDYES, Monitor, false, {"discard 111"}},
        {true, IDYES, None, true, {"discard 111", "prepare exit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("discard " + std::to_string(c.discardAnswer) + " answer " + std::to_string(c.quitAnswer) +
                     " floating " + std::to_string(c.floating));
        FakeFrameApplication app;
        app.m_DiscardAnswer = c.discardAnswer;
        MainFrameUnderTest test;
        CMainFrame& frame = *test.frame;
        COutputWnd* floating = c.floating == Messages ? frame.GetOutputWnd() : c.floating == Monitor ? frame.GetMonitorWnd() : nullptr;
        if (floating) {
            // The pane starts in auto-hide mode, so it is taken out of that first and only then
            // made floating; the ASSERT below confirms that it worked.
            floating->SetAutoHideMode(FALSE, Qt::LeftDockWidgetArea);
            floating->setFloating(true);
            floating->show();
            ASSERT_TRUE(floating->IsFloating());
        }
        // With the answer 0 the script is empty, and the count of boxes checked below must stay 0.
        ScriptedMessageBoxes boxes(c.quitAnswer ? std::vector<int>{c.quitAnswer} : std::vector<int>{});
        // QWidget::close returns whether the close was accepted. The visibility is checked too,
        // because a refused close must leave the window on screen.
        bool closed = frame.close();
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(frame.isVisible(), !c.closes);
        EXPECT_EQ(app.m_Calls, c.calls);
        ASSERT_EQ(boxes.Count(), c.quitAnswer ? 1u : 0u);
        if (c.quitAnswer) {
            EXPECT_EQ(boxes.Shown()[0].text, "Do you really want to quit?");
            EXPECT_EQ(boxes.Shown()[0].caption, "VEXA");
            EXPECT_EQ(boxes.Shown()[0].type, MB_YESNO | MB_ICONQUESTION);
        }
        if (floating && c.quitAnswer == IDYES) {
            // Tucked away at its edge; closing again asks again and goes on.
            EXPECT_TRUE(floating->IsAutoHideMode());
            EXPECT_FALSE(floating->IsPaneVisible());
            // The second answer is pushed only now, after the count of the first round has been
            // checked. The pane no longer floats, so this close goes through.
            boxes.Push(IDYES);
            EXPECT_TRUE(frame.close());
            // The question about the work is repeated with each attempt, since an earlier answer
            // is not remembered after a refused close. Preparing the exit happens once, at the
            // end.
            EXPECT_EQ(app.m_Calls, (std::vector<std::string>{"discard 111", "discard 111", "prepare exit"}));
        } else if (floating) {
            // When the close stops at either question the floating pane must be left as it was; it
            // is put away only after a Yes.
            EXPECT_TRUE(floating->IsFloating());
        }
    }
}

TEST(MainFrame, PaneCloseButtonsHideTheOutputPanesOnly)
{
    FakeFrameApplication app;
    MainFrameUnderTest test;
    CMainFrame& frame = *test.frame;
    // Docked: the button hides the pane as its Hide command does.
    frame.GetMonitorWnd()->SetAutoHideMode(FALSE, Qt::LeftDockWidgetArea);
    frame.GetMonitorWnd()->close();
    // The list holds this one entry, so the creation of the frame recorded no call and the hiding
    // reported to the application exactly once.
    EXPECT_EQ(app.m_Calls, (std::vector<std::string>{"status panes monitor"}));
    // Floating: tucked away at its edge.
    frame.GetOutputWnd()->SetAutoHideMode(FALSE, Qt::LeftDockWidgetArea);
    frame.GetOutputWnd()->setFloating(true);
    frame.GetOutputWnd()->close();
    EXPECT_TRUE(frame.GetOutputWnd()->IsAutoHideMode());
    EXPECT_FALSE(frame.GetOutputWnd()->IsPaneVisible());
    // The Part, Track and Table Views are not closed.
    frame.GetTrackView()->close();
    // The call to close() is made directly, without a button, and the pane must refuse it and stay
    // shown.
    EXPECT_FALSE(frame.GetTrackView()->isHidden());
    // The Part View also lacks Qt's closable feature, so its title bar offers no close button.
    EXPECT_FALSE(frame.GetPartView()->features() & QDockWidget::DockWidgetClosable);
}

TEST(MainFrame, DocumentTabsActivateByTitleIgnoringCaseAndTakeColours)
{
    FakeFrameApplication app;
    MainFrameUnderTest test;
    CMainFrame& frame = *test.frame;
    frame.SetActiveTabColour(RGB(1, 2, 3));  // no window: nothing
    // The result is 0 when a tab with the title was found and 1 when not, the reverse of a bool.
    // An empty document area counts as not found.
    EXPECT_EQ(frame.ActivateDocumentTab("anything"), 1);

    for (const char* title : {"Zorvan QL-4m", "Cantara-2 Sound Module", "Zorvan QL-6 - Setup"}) {
        auto* child = new CChildFrame;
        child->setWindowTitle(QString::fromLatin1(title));
        frame.AddChildFrame(child);
    }
    CColourTabWidget* tabs = frame.GetDocumentArea();
    ASSERT_EQ(tabs->count(), 3);
    // Each added window becomes the current tab, so after three of them the index is 2.
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(frame.ActivateDocumentTab("cantara-2 SOUND module"), 0);
    EXPECT_EQ(tabs->currentIndex(), 1);
    // The whole title must match apart from case. The beginning of a title is not enough, and a
    // failed search leaves the current tab as it is.
    EXPECT_EQ(frame.ActivateDocumentTab("Cantara-2"), 1);
    EXPECT_EQ(tabs->currentIndex(), 1);

    frame.SetActiveTabColour(RGB(127, 127, 127));
    COLORREF colour = 0;
    // The colour went to tab 1 because that was the current tab when it was set. Tab 0 has none of
    // its own, for which GetTabColour returns false.
    EXPECT_TRUE(tabs->GetTabBar()->GetTabColour(1, &colour));
    EXPECT_EQ(colour, RGB(127, 127, 127));
    EXPECT_FALSE(tabs->GetTabBar()->GetTabColour(0, &colour));

    // A window that closes leaves the area; the colour stays with its own tab.
    EXPECT_TRUE(frame.CloseChildFrame(frame.GetChildFrames()[0]));
    EXPECT_EQ(tabs->count(), 2);
    // Closing the first window moves the coloured tab from index 1 to 0. The other tab is made
    // current before the colour is read, so the check also shows that the colour does not follow
    // the current tab.
    EXPECT_EQ(frame.ActivateDocumentTab("ZORVAN QL-6 - SETUP"), 0);
    EXPECT_TRUE(tabs->GetTabBar()->GetTabColour(0, &colour));
}

TEST(MainFrame, ApplicationLookRoundTripsThroughTheProfile)
{
    TestWorld world;
    FakeFrameApplication app;
    {
        MainFrameUnderTest test;
        EXPECT_EQ(test.frame->GetApplicationLook(), 214u);  // default
        // The fallback given here is 0, so reading 214 proves that the default look was written to
        // the profile when the frame was created.
        EXPECT_EQ(GetProfileInt("Workspace", "ApplicationLook", 0), 214);
        // The command id is the number of the look itself, so running command 216 selects look 216
        // and stores it.
        EXPECT_TRUE(test.frame->OnCmdMsg(216));
        EXPECT_EQ(GetProfileInt("Workspace", "ApplicationLook", 0), 216);
        EXPECT_EQ(test.frame->palette().color(QPalette::Window), ApplicationLookPalette(216).color(QPalette::Window));
        QAction black(nullptr), blue(nullptr);
        CCmdUI blackItem(216, &black), blueItem(215, &blue);
        // DoUpdate runs the frame's update handler for the item's id, which sets the check mark on
        // the current look and leaves the others without one.
        blackItem.DoUpdate(test.frame.get(), TRUE);
        blueItem.DoUpdate(test.frame.get(), TRUE);
        EXPECT_TRUE(black.isChecked());
        EXPECT_FALSE(blue.isChecked());
    }
    // The first frame is destroyed at its closing brace and the profile is opened again, so the
    // 216 found below must come from the stored value and not from memory.
    TestProfile::Reopen();
    {
        MainFrameUnderTest test;
        EXPECT_EQ(test.frame->GetApplicationLook(), 216u);
        // An id outside the looks gives the silver look.
        test.frame->OnApplicationLook(300);
        EXPECT_EQ(test.frame->palette().color(QPalette::Window), ApplicationLookPalette(217).color(QPalette::Window));
    }
    for (UINT id = 210; id <= 218; ++id)
        EXPECT_STRNE(ApplicationLookName(id), "");
}

TEST(MainFrame, CommandsWithoutHandlerAreDisabledAndTheFramesOwnAreEnabled)
{
    FakeFrameApplication app;
    MainFrameUnderTest test;
    test.frame->UpdateCommandStates();
    CToolBar* main = test.frame->GetToolBarByResource(IDR_MAINFRAME);
    EXPECT_FALSE(main->FindButton(ID_FILE_NEW)->isEnabled());  // the application has no handler yet
    QAction customize(nullptr);
    CCmdUI item(ID_VIEW_CUSTOMIZE, &customize);
    // A new QAction is enabled already, so it is disabled first; only then does the check below
    // show that the update enabled it.
    customize.setEnabled(false);
    item.DoUpdate(test.frame.get(), TRUE);
    EXPECT_TRUE(customize.isEnabled());
}

TEST(MainFrame, CustomizeShowsAndHidesToolbarsAndButtonsAndMakesUserToolbars)
{
    FakeFrameApplication app;
    MainFrameUnderTest test;
    CMainFrame& frame = *test.frame;
    ModalScript script;
    // The dialogs are modal and block the caller, so their handlers are queued before the command
    // opens the first. The second handler runs inside the first one, when the New button opens the
    // text dialog.
    script.Push([&](QDialog* window) {
        auto* toolbars = dynamic_cast<QListWidget*>(FindDlgItem(window, IDC_TOOLBAR_LIST));
        auto* buttons = dynamic_cast<QListWidget*>(FindDlgItem(window, IDC_TOOLBAR_BUTTONS));
        // A failing ASSERT in a lambda leaves only the lambda, not the test, which is why the
        // counts of shown and unanswered dialogs are checked after the command returns.
        ASSERT_TRUE(toolbars && buttons);
        ASSERT_EQ(toolbars->count(), 5);
        EXPECT_EQ(toolbars->item(0)->text(), QStringLiteral("Standard"));
        // Hide the MIDI toolbar and the first button of the Standard toolbar.
        toolbars->item(1)->setCheckState(Qt::Unchecked);
        // The button list shows the buttons of the selected toolbar, so the row must be chosen
        // before the first button is unticked.
        toolbars->setCurrentRow(0);
        buttons->item(0)->setCheckState(Qt::Unchecked);
        // A user toolbar, named in the Edit Text dialog.
        ClickDlgItem(window, IDC_TOOLBAR_NEW);
        // The click returns only after the text dialog has been answered, so the new toolbar is
        // already in the list. It is also the current one, and the buttons ticked next go to it.
        EXPECT_EQ(toolbars->count(), 6);
        EXPECT_EQ(toolbars->currentItem()->text(), QStringLiteral("Drums"));
        // Any toolbar command can join it.
        for (int i = 0; i < buttons->count(); ++i) {
            // The entry is found by its command id in the user data, since its position in the
            // list is not fixed here.
            if (buttons->item(i)->data(Qt::UserRole).toUInt() == ID_MIDI_ALL_NOTES_OFF)
                buttons->item(i)->setCheckState(Qt::Checked);
        }
        ClickDlgItem(window, IDOK);
    });
    script.Push([](QDialog* window) {
        auto* edit = dynamic_cast<CEdit*>(FindDlgItem(window, IDC_EDIT_TEXT));
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("Drums"));
        ClickDlgItem(window, IDOK);
    });
    frame.OnCmdMsg(ID_VIEW_CUSTOMIZE);
    EXPECT_EQ(script.Overrun(), 0);
    EXPECT_EQ(script.Shown(), 2);
    EXPECT_EQ(script.Unanswered(), 0);
    EXPECT_TRUE(frame.GetToolBarByResource(IDR_TOOLBAR_MIDI)->isHidden());
    EXPECT_FALSE(frame.GetToolBarByResource(IDR_MAINFRAME)->IsButtonVisible(ID_FILE_NEW));
    ASSERT_EQ(frame.GetUserToolBars().size(), 1u);
    CToolBar* drums = frame.GetUserToolBars()[0];
    EXPECT_EQ(drums->windowTitle(), QStringLiteral("Drums"));
    // A new user toolbar is not empty: it starts with the customize command, and the ticked
    // command follows it.
    EXPECT_EQ(drums->GetButtonIds(), (std::vector<UINT>{ID_VIEW_CUSTOMIZE, ID_MIDI_ALL_NOTES_OFF}));

    // Up to ten user toolbars.
    for (int i = 2; i <= 10; ++i)
        EXPECT_NE(frame.CreateUserToolBar("More"), nullptr);
    // The toolbar made in the dialog is the first and the loop adds nine, from 2 to 10, which
    // makes ten. The next request gives null and leaves the count at ten, so callers must check
    // the result.
    EXPECT_EQ(frame.CreateUserToolBar("Eleventh"), nullptr);
    EXPECT_EQ(frame.GetUserToolBars().size(), 10u);
    // The basic commands stay as data.
    EXPECT_EQ(CMainFrame::GetBasicCommands().size(), 24u);
    EXPECT_EQ(CMainFrame::GetBasicCommands().front(), ID_SAVE_CONFIGURATION_AS);
}

TEST(MainFrame, Screenshots)
{
    for (int mode : {2, 5}) {
        FakeFrameApplication app;
        app.m_Mode = mode;
        app.m_Settings.m_MonitorDocking = 'r';
        app.m_StyleLoaded = mode == 2;
        // A fixed place and size keeps the pictures of the two modes comparable.
        app.m_Settings.m_WindowRect = WINDOW_RECT{0, 0, 1400, 860};
        app.AddInstrument(0, "Zorvan", "Cantara-2", RGB(0, 140, 70));
        MainFrameUnderTest test;
        CMainFrame& frame = *test.frame;
        // The tabs are added before any line is sent to them. The last argument is the pane
        // selector, 0 for the messages and 1 for the monitor.
        frame.AddOutputTab("General", OutputGeneralId, 0);
        for (int id : {0, 1})
            frame.AddOutputTab(id == 0 ? "Cantara-2" : "QL-4m", id, 0);
        for (int id : {0, 1})
            frame.AddOutputTab(id == 0 ? "Cantara-2" : "QL-4m", id, 1);
        frame.AddMessageLine("Start of VEXA", 9, OutputGeneralId, 0, 0);
        frame.AddMessageLine("Song \"Blue Bossa.mid\" loaded", 7, OutputGeneralId, 0, 0);
        frame.AddMessageLine("MIDI OUT port opened", 3, 1, 0, 0);
        const BYTE messages[][3] = {{0x90, 60, 100}, {0xB0, 7, 100}, {0xC0, 5, 0}, {0x80, 60, 0}, {0xE0, 0, 64}};
        // The rows all have three bytes, but a MIDI message starting with 0xC0 has only two, so 2
        // is passed for it and the zero that fills up the row is left out.
        for (const auto& message : messages)
            frame.AddMonitorEvent(1, message, message[0] == 0xC0 ? 2 : 3, 0, message[0] == 0xB0 ? 1 : 0);
        PumpUIThread();
        auto* child = new CChildFrame;
        child->setWindowTitle(QStringLiteral("Zorvan QL-4m"));
        frame.AddChildFrame(child);
        frame.SetActiveTabColour(RGB(0, 90, 200));
        frame.ActivateOutputTab(1, 0, 1);
        if (mode == 5) {
            // The user worked elsewhere: the message window slid in, the Part View shows.
            frame.GetOutputWnd()->Slide(FALSE, FALSE);
            frame.ShowPartView();
        }
        frame.UpdateCommandStates();
        // The condition is never true, so this keeps processing events for the whole waiting time;
        // its false result is expected and ignored.
        ProcessUntil([] { return false; }, 300);  // the slides end
        QImage shot = SaveScreenshot(&frame, mode == 2 ? "mainframe-mode2" : "mainframe-mode5");
        // The picture is not compared with another one: the test fails only if no image could be
        // made.
        EXPECT_FALSE(shot.isNull());
    }
}

TEST(MainFrame, AFloatingOutputPaneKeepsItsPlaceInTheSettings)
{
    FakeFrameApplication app;
    MainFrameUnderTest test;
    COutputWnd* monitor = test.frame->GetMonitorWnd();
    monitor->SetAutoHideMode(FALSE, Qt::LeftDockWidgetArea);
    monitor->setFloating(true);
    monitor->show();
    monitor->setGeometry(120, 80, 450, 600);
    // Lets the pending move and resize events be handled before the place is read and compared.
    QApplication::processEvents();
    // The real geometry is read back, because the window system may not grant exactly the place
    // that was asked for.
    QRect place = monitor->geometry();
    EXPECT_EQ(app.m_Settings.m_MonitorRect, (WINDOW_RECT{place.x(), place.y(), place.width(), place.height()}));
    // Docked panes leave it as it is.
    WINDOW_RECT kept = app.m_Settings.m_MonitorRect;
    monitor->setFloating(false);
    // Forces a change of size while the pane is docked. If docked sizes were stored too, this
    // would overwrite the floating place that the pane should return to.
    test.frame->resizeDocks({monitor}, {300}, Qt::Horizontal);
    QApplication::processEvents();
    EXPECT_EQ(app.m_Settings.m_MonitorRect, kept);
}
