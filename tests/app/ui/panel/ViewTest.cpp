// The panel view: scaling, hit tests, the release and drag rules, auto-repeat, sending a control's
// parameter, titles and what is drawn.
#include <functional>

#include <QApplication>
#include <QElapsedTimer>

#include "app/ui/panel/PanelDrawing.h"
#include "tests/app/ui/panel/PanelTestSupport.h"

namespace {

// Lets the event loop run for a while (the view's timers).
void RunEvents(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // processEvents returns as soon as nothing is pending, so it is called again until the time is
    // up and timers get their chance to fire.
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Lets the event loop run until done() holds, at most for the bound; whether it holds.
bool RunEventsUntil(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds without running
    // any events.
    while (!done()) {
        if (timer.elapsed() >= milliseconds)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

PARAMETER_MESSAGE_TYPE PartMessage(int entry, int part)
{
    PARAMETER_MESSAGE_TYPE message;
    // An EXPECT, because an ASSERT returns without a value and cannot stand in a function that
    // returns a message.
    EXPECT_EQ(0, PartControllerBuildMessage(entry, INSTRUMENT_SOUND_MODULE, part, PART_KIND_SONG, &message));
    message.Id = entry;
    return message;
}

} // namespace

TEST_F(PanelTest, WindowPointsBecomePanelPointsByZoomAndScroll)
{
    struct Case {
        double zoom;
        POINT scroll;
        QPoint window;
        POINT panel;
        SIZE total;
    };
    // The scroll position is added to the window point, the sum is divided by the zoom and the
    // fraction is dropped. In the first row y is (300 + 100) / 1.5 = 266.67, hence 266; in the
    // third x is (11 + 40) / 2 = 25.5, hence 25.
    const Case cases[] = {
        {1.5, {0, 100}, {150, 300}, {100, 266}, {1800, 1200}},
        {1.0, {0, 0}, {0, 0}, {0, 0}, {1200, 800}},
        {2.0, {40, 0}, {11, 21}, {25, 10}, {2400, 1600}},
        {0.85, {0, 0}, {100, 100}, {117, 117}, {1020, 680}},
    };
    for (const Case& c : cases) {
        // Set before the window opens, so that the view is created at this zoom.
        m_Windows->SetZoom(c.zoom);
        CMiruvoView* view = Open(1, 0);
        ASSERT_NE(nullptr, view);
        EXPECT_EQ(c.total.cx, view->GetTotalSize().cx) << c.zoom;
        EXPECT_EQ(c.total.cy, view->GetTotalSize().cy) << c.zoom;
        view->ScrollToPosition(c.scroll);
        const CPoint panel = view->PanelPoint(CPoint(c.window));
        EXPECT_EQ(c.panel.x, panel.x) << c.zoom;
        EXPECT_EQ(c.panel.y, panel.y) << c.zoom;
    }

    // -1 sides are the panel's edges, scaled and shifted by the scroll position.
    m_Windows->SetZoom(1.5);
    CMiruvoView* view = Open(1, 0);
    view->ScrollToPosition(POINT{0, 100});
    view->InvalidatePanelRect(-1, -1, -1, -1);
    EXPECT_EQ(CRect(0, 0, 1199, 799), CRect(view->GetLastInvalidatedRect()));
    // The other direction multiplies first and then takes off the scroll position: 1199 * 1.5
    // gives 1798, and 799 * 1.5 = 1198.5 becomes 1198 - 100 = 1098.
    EXPECT_EQ(CRect(0, -100, 1798, 1098), view->WindowRect(0, 0, 1199, 799));
    // Just the sides given as -1 are replaced; 10 and 20 stay as they are.
    view->InvalidatePanelRect(10, -1, 20, -1);
    EXPECT_EQ(CRect(10, 0, 20, 799), CRect(view->GetLastInvalidatedRect()));
}

// Lays a display under a knob and a fader and presses where they overlap. The tracked control
// shows which kind the hit test took first.
TEST_F(PanelTest, HitTestTakesKnobsBeforeFadersSwitchesHotSpotsAndDisplays)
{
    CMiruvoView* view = Open(4, 0);  // hot spots answer presses on subpage 0
    ASSERT_NE(nullptr, view);
    // Creates one switch, one horizontal fader, two hot spots, one display and one knob, in the
    // order of the non-zero counts.
    ASSERT_EQ(0, view->CreateControls(0, 1, 1, 0, 2, 1, 1));
    std::int32_t knobValue = 10;
    std::int32_t faderValue = 10;
    CPanelKnob* knob = view->GetKnob(0);
    knob->SetPosition(100, 100, 20);
    knob->BindInt(&knobValue);
    CPanelDisplay* display = view->GetDisplay(0);
    display->SetArea(60, 60, 300, 140);  // under the knob and beyond it
    CPanelFaderHorizontal* fader = view->GetHorizontalFader(0);
    fader->SetRange(0, 127);
    fader->SetCapSize(20, 20);
    fader->BindInt(&faderValue);
    fader->SetTrack(180, 400, 100);  // its cap at (200, 100), also over the display
    CPanelHotSpot* onPress = view->GetHotSpot(0);
    onPress->SetArea(500, 500, 540, 540);
    onPress->SetFiresOnPress(1);
    CPanelHotSpot* onRelease = view->GetHotSpot(1);
    onRelease->SetArea(600, 500, 640, 540);

    Press(view, 100, 100);
    EXPECT_EQ(knob, view->GetTrackedKnob());
    EXPECT_TRUE(knob->IsHighlighted());
    EXPECT_EQ(nullptr, view->GetTrackedDisplay());
    Release(view, 100, 100);
    EXPECT_FALSE(knob->IsHighlighted());

    Press(view, 200, 100);
    EXPECT_EQ(fader, view->GetTrackedHorizontalFader());
    EXPECT_EQ(nullptr, view->GetTrackedKnob());
    // Released far from the controls, because a release over a hot spot or switch acts on it even
    // without a press there.
    Release(view, 900, 700);

    // This point is inside the display but clear of the knob and the fader's cap, so the display
    // gets its turn.
    Press(view, 250, 130);
    EXPECT_EQ(display, view->GetTrackedDisplay());
    Release(view, 900, 700);

    // Not followed by a release: the next press itself has to clear the tracked hot spot.
    Press(view, 520, 520);
    EXPECT_EQ(onPress, view->GetTrackedHotSpot());
    Press(view, 620, 520);  // fires on the release: nothing on the press
    EXPECT_EQ(nullptr, view->GetTrackedHotSpot());
    Release(view, 620, 520);
    EXPECT_EQ(onRelease, view->GetTrackedHotSpot());
    EXPECT_TRUE(view->IsActiveControl(1, PANEL_CONTROL_HOT_SPOT));
    EXPECT_FALSE(view->IsActiveControl(1, 9));
    // An index past the last control or below zero yields null.
    EXPECT_EQ(nullptr, view->GetKnob(1));
    EXPECT_EQ(nullptr, view->GetSwitch(-1));
}

// Puts the same press-firing hot spot on several pages and presses it. Kind 4 answers on subpages
// 0 and 4 but not on 3 or 6, and kind 1 does not answer on its page 0.
TEST_F(PanelTest, HotSpotsAnswerPressesOnlyOnSubpagesZeroAndFour)
{
    struct Case {
        int kind, page;
        bool fires;
    };
    for (const Case& c : {Case{4, 0, true}, Case{4, 4, true}, Case{4, 3, false}, Case{4, 6, false}, Case{1, 0, false}}) {
        CMiruvoView* view = Open(c.kind, c.page);
        ASSERT_NE(nullptr, view);
        ASSERT_EQ(0, view->CreateControls(0, 0, 0, 0, 1, 0, 0));
        CPanelHotSpot* spot = view->GetHotSpot(0);
        spot->SetArea(10, 10, 50, 50);
        spot->SetFiresOnPress(1);
        Press(view, 20, 20);
        // Checked before the release, since a release can make a hot spot the tracked one as well.
        EXPECT_EQ(c.fires, view->GetTrackedHotSpot() == spot) << c.kind << "/" << c.page;
        Release(view, 20, 20);
    }
}

TEST_F(PanelTest, AReleaseOverASwitchTogglesItWherNoPressWas)
{
    CMiruvoView* view = Open(1, 0);
    ASSERT_EQ(0, view->CreateControls(0, 1, 0, 0, 0, 0, 0));
    CPanelSwitch* item = view->GetSwitch(0);
    item->SetDrawMode(0, 1);
    // The first four numbers are the area that takes the mouse, from (300, 300) to (360, 340).
    item->SetGeometry(300, 300, 360, 340, 300, 300, -1, 57);
    EXPECT_EQ(1, item->IsOn());
    // This press hits nothing, so the change below comes from the release alone.
    Press(view, 10, 10);
    Release(view, 320, 320);
    EXPECT_EQ(0, item->IsOn());
    EXPECT_EQ(nullptr, view->GetTrackedSwitch());
    // A full click changes the switch once, not twice, which shows that the press does not toggle
    // it.
    Click(view, 359, 339);
    EXPECT_EQ(1, item->IsOn());
    // One unit beyond the right edge at 360, so the switch keeps its state.
    Click(view, 361, 339);
    EXPECT_EQ(1, item->IsOn());
}

// Drags a fader with the mouse far above and below it. Each move must still set and send the value
// until the button is released, after which moves have no effect.
TEST_F(PanelTest, AFaderDragSendsUntilTheNextButtonEventWhereverTheMouseGoes)
{
    PrepareModule();
    CMiruvoView* view = Open(4, 4);  // the controls of subpage 4 address part 0
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(0, view->CreateControls(0, 0, 1, 0, 0, 0, 0));
    CPanelFaderHorizontal* fader = view->GetHorizontalFader(0);
    fader->SetRange(0, 30);
    fader->SetCapSize(20, 20);
    fader->BindPart(&m_Module, 0, PANEL_SUBPART_DEFAULT, 156);  // EQ low gain
    const PARAMETER_MESSAGE_TYPE message = PartMessage(156, 0);
    fader->SetMessage(message.Kind, message.Value1, message.Value2, message.Value3, message.Value4, 156);
    // The cap takes 20 of the 140 units, so its centre runs from 110 to 230. A mouse at x 150
    // gives (150 - 110) / 120 * 30 = 10.
    fader->SetTrack(100, 240, 400);  // 120 units for 30 steps
    // Asked from the fader because the cap's place depends on the value the part holds at the
    // start.
    const POINT cap = fader->GetCapCentre();
    Press(view, cap.x, cap.y);
    ASSERT_EQ(fader, view->GetTrackedHorizontalFader());
    Move(view, 110, 700);  // far below the fader
    Move(view, 150, 20);
    // Two moves make two messages; the press itself sends none.
    ASSERT_TRUE(WaitForPeer(2));
    EXPECT_EQ(10, m_Peer->PartValue(0, 0x46));
    Release(view, 150, 20);
    // This would move the cap to its right end if the drag were still going on.
    Move(view, 300, 400);
    SyncOutput();
    EXPECT_EQ(2u, m_Peer->Received().size());
    EXPECT_EQ(0u, m_Peer->WrongChecksums());
    int definedFlag = 0;
    // The drag must also leave its value in the part's default table, marked as defined.
    EXPECT_EQ(10, m_Module.m_Parts[0]->GetControllerValue(156, -1, &definedFlag, false));
    EXPECT_EQ(1, definedFlag);
}

// Turns the same knob with different message kinds. Its value must change each time, but a message
// may reach the peer only where the kind and the page do not keep it for the page.
TEST_F(PanelTest, KnobsOfPageKindsGoToThePageOthersAreSent)
{
    PrepareModule();
    struct Case {
        int viewKind, page;
        int kind;  // -1: the part's own message
        bool sent;
    };
    const Case cases[] = {
        {4, 4, -1, true}, {4, 4, 378, false}, {4, 4, 379, false}, {4, 4, PARAMETER_KIND_NONE, false},
        {3, 0, -1, false},  // every knob of a Misc page goes to the page
    };
    for (const Case& c : cases) {
        // The peer outlives the cases, and those that send nothing are checked against an empty
        // list.
        m_Peer->ClearTrace();
        CMiruvoView* view = Open(c.viewKind, c.page);
        ASSERT_NE(nullptr, view);
        ASSERT_EQ(0, view->CreateControls(0, 0, 0, 0, 0, 0, 1));
        CPanelKnob* knob = view->GetKnob(0);
        knob->SetPosition(300, 300, 30);
        knob->SetRange(0, 30);
        knob->BindPart(&m_Module, 0, PANEL_SUBPART_DEFAULT, 156);  // EQ low gain
        CPanelValue start;
        start.BindPart(&m_Module, 0, PANEL_SUBPART_DEFAULT, 156);
        // Sets the start through a second value bound to the same entry, so the drag begins at 10
        // whatever the case before left there.
        ASSERT_TRUE(start.Write(10));
        PARAMETER_MESSAGE_TYPE message = PartMessage(156, 0);
        if (c.kind != -1)
            message.Kind = c.kind;
        knob->CopyMessage(&message);
        Press(view, 320, 280);  // right of the centre: moving up turns it up
        ASSERT_EQ(knob, view->GetTrackedKnob());
        Move(view, 320, 270);
        // Ten units upwards raise 10 to 20. This is checked before the sending, as it holds for
        // the cases that send nothing too.
        EXPECT_EQ(20, knob->GetValue()) << c.kind;
        Release(view, 320, 270);
        SyncOutput();
        if (c.sent)
            EXPECT_TRUE(m_Peer->WaitForTrace(1, PeerDirection::Received, 10000)) << c.kind;
        else
            EXPECT_TRUE(m_Peer->Received().empty()) << c.viewKind << " " << c.kind;
        m_Frame->CloseAllChildFrames();
        // Qt puts off the deletion of closed windows. Forcing it here keeps the old view out of
        // the next case.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Calls the repeat's step directly instead of waiting for the timer, which shows the limits at
// once: 239 goes to 240 and stays there, and 41 goes down to 40 and stays.
TEST_F(PanelTest, AutoRepeatStepsAtOnceAndEndsWithTheReleaseAnywhere)
{
    CMiruvoView* view = Open(1, 0);
    ASSERT_NE(nullptr, view);
    std::int32_t tempo = 239;
    view->StartRepeat(&tempo, 2, 1, 40, 240, 0, 0, 100, 100);
    EXPECT_EQ(240, tempo);
    EXPECT_TRUE(view->IsRepeating());
    // The repeat is shared by all views through static members, so it can be asked for without a
    // view.
    EXPECT_EQ(view, CMiruvoView::RepeatView());
    EXPECT_EQ(2, CMiruvoView::RepeatMode());
    view->RepeatStep(0);
    EXPECT_EQ(240, tempo);  // at the maximum
    ReleaseAt(view, QPoint(-300, 2000));  // far outside the window
    EXPECT_FALSE(view->IsRepeating());
    EXPECT_EQ(nullptr, CMiruvoView::RepeatView());
    // After the release the step must leave the number alone, even when it is called by hand.
    view->RepeatStep(0);
    EXPECT_EQ(240, tempo);

    std::int32_t down = 41;
    view->StartRepeat(&down, 2, 0, 40, 240, 0, 0, 100, 100);
    EXPECT_EQ(40, down);
    view->RepeatStep(0);
    EXPECT_EQ(40, down);
    view->RepeatStep(-1);  // mode -1 does nothing
    EXPECT_EQ(2, CMiruvoView::RepeatMode());
    // The repeat holds a pointer to a local of this test, so it has to end before the function
    // does.
    view->StopRepeat();
}

TEST_F(PanelTest, ARepeatStartedInASecondWindowStopsTheFirst)
{
    CMiruvoView* first = Open(1, 0);
    CMiruvoView* second = Open(4, 3);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    std::int32_t a = 100;
    std::int32_t b = 100;
    first->StartRepeat(&a, 2, 1, 40, 240, 0, 0, 10, 10);
    EXPECT_EQ(101, a);
    // There is one repeat for all windows, and starting it here takes it away from the first view.
    // The step at once turns 100 into 99.
    second->StartRepeat(&b, 2, 0, 40, 240, 0, 0, 10, 10);
    EXPECT_EQ(99, b);
    EXPECT_EQ(second, CMiruvoView::RepeatView());
    EXPECT_FALSE(first->IsRepeating());
    // The first window's steps have ended: its timer is gone, and a step of its own does nothing.
    first->RepeatStep(0);
    // Long enough for a timer left running in the first window to step several times.
    RunEvents(350);
    // The second one goes on every 100 ms (as soon as a loaded machine lets its timer run).
    EXPECT_TRUE(RunEventsUntil([&b] { return b < 99; }, 10000));
    // Checked after the second window's timer has been seen to work, so the event loop did deliver
    // timers in the meantime.
    EXPECT_EQ(101, a);
    // A release on the first window leaves the second repeating.
    Release(first, 5, 5);
    EXPECT_TRUE(second->IsRepeating());
    ReleaseAt(second, QPoint(5, 5));
    EXPECT_FALSE(second->IsRepeating());
    // Taken after the stop, since b had gone on falling until then. The wait that follows covers
    // more than two steps of 100 ms.
    const int stopped = b;
    RunEvents(250);
    EXPECT_EQ(stopped, b);
}

TEST_F(PanelTest, AHiddenOrClosedWindowStopsItsRepeat)
{
    CMiruvoView* view = Open(1, 0);
    std::int32_t value = 60;
    view->StartRepeat(&value, 2, 1, 40, 240, 0, 0, 10, 10);
    ASSERT_TRUE(view->IsRepeating());
    view->hide();
    EXPECT_FALSE(view->IsRepeating());
    EXPECT_EQ(nullptr, CMiruvoView::RepeatView());
    view->show();

    view->StartRepeat(&value, 2, 1, 40, 240, 0, 0, 10, 10);
    ASSERT_TRUE(view->IsRepeating());
    // Closing deletes the view once the posted deletion below is handled. The shared repeat must
    // not keep pointing at it, and the test does not use the view afterwards.
    m_Frame->CloseChildFrame(view->GetParentFrame());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(nullptr, CMiruvoView::RepeatView());
}

// Sends one parameter from many pages and checks two effects: which part gets its defined flag,
// and how many messages arrive. The flag goes to the part the page addresses and not to part 4,
// for which the message is built.
TEST_F(PanelTest, SendControlParameterMarksAndSendsByViewKindAndSubpage)
{
    PrepareModule();
    // Part 2 has sub-parts, the second of them active.
    {
        PART_LUT* lut = Lut(2);
        ASSERT_EQ(0, PartLutAddSubPart(lut, true));
        ASSERT_EQ(0, PartLutAddSubPart(lut, true));
        // Taken after both sub-parts have been added, and just for the choice of the active one.
        CPartLutLock lock(lut);
        lut->ActiveSubPart = 1;
    }
    struct Case {
        int kind, page;
        int id;
        int value4;          // of the message (subpage 0, id 355: the part)
        int flaggedPart;     // whose default table gets the defined flag; -1 none
        size_t sent;         // messages the peer receives
    };
    // Kinds 2 and 3 flag the part given as their page. Of kind 4, subpage 4 flags part 0 and the
    // other subpages here flag none, though they still send. Kind 1 and the id -1 send nothing.
    const Case cases[] = {
        {2, 3, 135, 0, 3, 1},  {3, 5, 135, 0, 5, 1},  {4, 4, 135, 0, 0, 1},   {4, 3, 135, 0, -1, 1},
        {4, 8, 135, 0, -1, 1}, {4, 6, 135, 0, -1, 1}, {4, 0, 355, 6, -1, 1},  {4, 0, 135, 0, -1, 1},
        {1, 0, 135, 0, -1, 0}, {2, 3, -1, 0, -1, 0},  {2, 2, 135, 0, 2, 1},
    };
    for (const Case& c : cases) {
        for (int part = 0; part < 16; ++part) {
            CPartLutLock lock(Lut(part));
            // Clears the flags in the default and the sub-part tables, because a flag set by one
            // case would still be there in the next.
            Lut(part)->DefaultSubPart.DefinedFlags[135] = 0;
            for (int s = 0; s < Lut(part)->SubPartCount; ++s)
                Lut(part)->SubParts[s].DefinedFlags[135] = 0;
        }
        m_Peer->ClearTrace();
        CMiruvoView* view = Open(c.kind, c.page);
        ASSERT_NE(nullptr, view);
        PARAMETER_MESSAGE_TYPE message = PartMessage(135, 4);
        // A zero in the case keeps the value that PartMessage filled in.
        message.Value4 = c.value4 ? c.value4 : message.Value4;
        view->SendControlParameter(c.id, 33, &message);
        if (c.id != -1 && c.kind >= 2) {
            // The call changes the caller's message, so the result can be read from it afterwards.
            EXPECT_EQ(1, message.ValueWord);
        }
        SyncOutput();
        if (c.sent) {
            ASSERT_TRUE(m_Peer->WaitForTrace(c.sent));
        }
        // The exact count comes after the wait, so it catches a message too many as well as a
        // missing one.
        EXPECT_EQ(c.sent, m_Peer->Received().size()) << c.kind << "/" << c.page << " id " << c.id;
        for (int part = 0; part < 16; ++part) {
            CPartLutLock lock(Lut(part));
            EXPECT_EQ(part == c.flaggedPart ? 1 : 0, Lut(part)->DefaultSubPart.DefinedFlags[135])
                << c.kind << "/" << c.page << " part " << part;
            // Part 2 has its second sub-part active. The flag goes into the default table and that
            // sub-part, while the inactive first one stays untouched.
            if (part == 2 && c.flaggedPart == 2) {
                EXPECT_EQ(0, Lut(2)->SubParts[0].DefinedFlags[135]);
                EXPECT_EQ(1, Lut(2)->SubParts[1].DefinedFlags[135]);
            }
        }
        m_Frame->CloseAllChildFrames();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(0u, m_Peer->WrongChecksums());
}

// Gives bare documents a page description and compares the title they make, then checks that an
// open window carries its title on the frame and the tab.
TEST_F(PanelTest, TitlesByKindPartAndSubpage)
{
    PrepareModule();
    {
        CPartLutLock lock(Lut(9));
        Lut(9)->DrumFlag = 1;
    }
    PrepareArranger(m_Arranger, INSTRUMENT_QL_4M);
    struct Case {
        int id, kind, part, subPart, mode;
        const char* title;  // null: none made
    };
    // Pages count from 0 and part titles from 1, so part 2 becomes "Part 03". For the arranger's
    // subpage 5 the mode decides: 2 gives the plain mixer, 3 and 4 the song parts and 0 the style
    // parts.
    const Case cases[] = {
        {0, 1, 0, -1, 6, "Cantara 2"},
        {0, 1, -1, -1, 6, nullptr},
        {0, 2, 2, -1, 6, "Part 03"},
        {0, 2, 9, -1, 6, "Drums 10"},
        {0, 3, 0, -1, 6, "Part 01 Misc"},
        {0, 2, 1, 0, 6, nullptr},  // no sub-part 0
        {0, 2, 16, -1, 6, nullptr},
        {0, 4, 3, -1, 6, "Expansion"},
        {0, 4, 5, -1, 3, "Mixer"},
        {0, 4, 9, -1, 6, nullptr},
        {1, 4, 0, -1, 0, "Mixer Tone Parts"},
        {1, 4, 1, -1, 0, "Mixer Style Parts"},
        {1, 4, 2, -1, 0, "Mixer Song Parts"},
        {1, 4, 4, -1, 0, "Styles"},
        {1, 4, 5, -1, 2, "Mixer"},
        {1, 4, 5, -1, 3, "Mixer Song Parts"},
        {1, 4, 5, -1, 4, "Mixer Song Parts"},
        {1, 4, 5, -1, 0, "Mixer Style Parts"},
        {1, 4, 6, -1, 0, "Effects"},
        {1, 4, 7, -1, 0, "Performances"},
        {1, 4, 8, -1, 0, "Setup"},
    };
    for (const Case& c : cases) {
        // Set before SetPage, which makes the title from the mode in force at that moment.
        m_App.m_Settings.m_OperationMode.store(c.mode);
        PANEL_PAGE_TYPE page;
        PanelPageInit(&page);
        page.ViewKind = c.kind;
        page.Page = c.part;
        page.SubPart = c.subPart;
        page.InstrumentId = c.id;
        CMiruvoDoc document;
        // A title set beforehand shows whether a case without one leaves the old text in place.
        document.SetTitle("before");
        document.SetPage(page, m_Windows.get());
        // The page counts as set even where no title could be made for it.
        EXPECT_EQ(1, document.IsPageSet());
        EXPECT_STREQ(c.title ? c.title : "before", document.GetTitle().GetString())
            << c.id << " " << c.kind << "/" << c.part << " mode " << c.mode;
    }

    // An open window's title labels its window and tab.
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_SOUND_MODULE);
    CMiruvoView* view = Open(2, 2);
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(QString("Part 03"), view->GetParentFrame()->windowTitle());
    EXPECT_EQ(QString("Part 03"), m_Frame->GetDocumentArea()->tabText(m_Frame->GetDocumentArea()->currentIndex()));

    // GetPage skips null outputs and leaves the id without an instrument; SetPart keeps the title.
    CMiruvoDoc* document = view->GetPanelDocument();
    document->GetPage(nullptr, nullptr, nullptr, nullptr);
    document->SetPart(4, 1);
    // Start values that differ from the expected results, so an output that was not written would
    // be noticed.
    int part = -9, subPart = -9, kind = -9, id = 77;
    document->GetPage(&part, &subPart, &kind, &id);
    EXPECT_EQ(4, part);
    EXPECT_EQ(1, subPart);
    EXPECT_EQ(2, kind);
    EXPECT_EQ(0, id);
    EXPECT_STREQ("Part 03", document->GetTitle().GetString());
    CMiruvoDoc empty;
    id = 77;
    empty.GetPage(nullptr, nullptr, nullptr, &id);
    EXPECT_EQ(77, id);
    EXPECT_EQ(0, empty.IsPageSet());
}

// Sends a parameter from four arranger subpages and reads back which part was flagged. Messages
// are not looked at, as the arranger is prepared without ports.
TEST_F(PanelTest, ArrangerSubpagesAddressTheirListPartOrThePerformanceChannel)
{
    PrepareArranger(m_Arranger, INSTRUMENT_QL_4M);
    m_Arranger.SetStyleListPosition(1, 6);
    m_Arranger.m_PerformanceChannel.store(12);
    struct Case {
        int subpage;
        int flaggedPart;
    };
    // Subpage 1 takes its part from the list position set above, 6, and subpage 7 takes it from
    // the performance channel, 12. Subpage 4 addresses part 0 and subpage 8 none.
    for (const Case& c : {Case{1, 6}, Case{7, 12}, Case{4, 0}, Case{8, -1}}) {
        for (int part = 0; part < m_Arranger.m_PartCount; ++part) {
            CPartLutLock lock(m_Arranger.m_Parts[part]->GetPartLut());
            // Removes the flag that the subpage before left on its part.
            m_Arranger.m_Parts[part]->GetPartLut()->DefaultSubPart.DefinedFlags[7] = 0;
        }
        CMiruvoView* view = Open(4, c.subpage, -1, INSTRUMENT_QL_4M);
        ASSERT_NE(nullptr, view);
        PARAMETER_MESSAGE_TYPE message;
        ParameterMessageInit(&message);
        message.Kind = 176;
        message.Id = 7;
        view->SendControlParameter(7, 90, &message);
        for (int part = 0; part < m_Arranger.m_PartCount; ++part) {
            // Reset for each part, so that a call that leaves the output alone counts as not
            // flagged.
            int flag = 0;
            m_Arranger.m_Parts[part]->GetControllerValue(7, -1, &flag, false);
            EXPECT_EQ(part == c.flaggedPart ? 1 : 0, flag) << c.subpage << " part " << part;
        }
    }
}
