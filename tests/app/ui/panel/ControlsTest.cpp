// The panel controls' own rules: ranges, values, drags, states and hit tests, and the parameter
// message's operations.
#include <gtest/gtest.h>

#include <cmath>

#include "app/instruments/ParameterMessage.h"
#include "app/ui/panel/CPanelDisplay.h"
#include "app/ui/panel/CPanelFaderHorizontal.h"
#include "app/ui/panel/CPanelFaderVertical.h"
#include "app/ui/panel/CPanelHotSpot.h"
#include "app/ui/panel/CPanelKnob.h"
#include "app/ui/panel/CPanelSwitch.h"
#include "app/ui/panel/PanelDrawing.h"

// Checks panel controls as plain objects, with no window. A test binds a variable to a control,
// sets its geometry and range, and then compares the bound variable, the control's value and its
// rectangles. For knobs and faders a hit test comes before the drags, because it fixes where the
// control was taken; each drag is then worked out from there. The parameter message and the page
// record are tested first, on their initial values and on which arguments leave a field alone.
TEST(ParameterMessage, SetLeavesNegativeArgumentsAndFlagAndId)
{
    PARAMETER_MESSAGE_TYPE message;
    ParameterMessageInit(&message);
    EXPECT_EQ(-69, message.Kind);
    EXPECT_EQ(1, message.Flag);
    EXPECT_EQ(-1, message.Id);
    message.Id = 7;
    message.Flag = 0;
    message.Value1 = 3;
    // An argument of -1 means "leave this field": Value1 keeps its 3 while Value2 takes the 5. Id
    // and Flag have no argument here, so the values set by hand above must survive.
    ParameterMessageSet(&message, 402, -1, 5, -1, -1, -1);
    EXPECT_EQ(402, message.Kind);
    EXPECT_EQ(3, message.Value1);
    EXPECT_EQ(5, message.Value2);
    EXPECT_EQ(7, message.Id);
    EXPECT_EQ(0, message.Flag);

    // The value word is compared as a 16-bit number: 0xFFFF is -1 and leaves it.
    ParameterMessageSet(&message, -1, -1, -1, -1, -1, 12);
    EXPECT_EQ(12, message.ValueWord);
    ParameterMessageSet(&message, -1, -1, -1, -1, -1, 0xFFFF);
    EXPECT_EQ(12, message.ValueWord);
    // The separate setter writes the word directly, so the 12 that survived both calls above
    // becomes 1.
    ParameterMessageSetWord(&message, 1);
    EXPECT_EQ(1, message.ValueWord);

    const int two = 2;
    const int minusOne = -1;
    // Offsets come by pointer so that -1 can be a real offset; a null pointer skips its field.
    // Value1 goes from 3 to 5, Value2 stays 5, and Value3 goes from its initial 0 to -1.
    ParameterMessageAddOffsets(&message, &two, nullptr, &minusOne, nullptr);
    EXPECT_EQ(5, message.Value1);
    EXPECT_EQ(5, message.Value2);
    EXPECT_EQ(-1, message.Value3);
    ParameterMessageReset(&message);
    EXPECT_EQ(-69, message.Kind);
    EXPECT_EQ(0, message.ValueWord);

    PANEL_PAGE_TYPE page;
    // Set to something other than the initial value first, so the check for 0 shows that the init
    // really writes the field.
    page.ViewKind = 3;
    PanelPageInit(&page);
    EXPECT_EQ(0, page.ViewKind);
    EXPECT_EQ(-1, page.Page);
    EXPECT_EQ(-1, page.SubPart);
    EXPECT_EQ(-120, page.InstrumentId);
    EXPECT_EQ(0, page.Extra);
}

TEST(PanelKnob, RangeCentreAndStepsAndTheValueRule)
{
    // The centre is the midpoint with halves rounded up: 0 to 127 gives 63.5, so 64, and 1 to 16
    // gives 8.5, so 9. The degrees per step are whole numbers and shrink as the range grows: 22
    // for 15 steps, 2 for 127 steps.
    struct Case {
        int minimum, maximum, centre, degrees;
    };
    for (const Case& c : {Case{0, 127, 64, 2}, Case{0, 30, 15, 11}, Case{40, 240, 140, 1}, Case{1, 16, 9, 22}}) {
        CPanelKnob knob;
        knob.SetRange(c.minimum, c.maximum);
        EXPECT_EQ(c.centre, knob.GetCentreValue()) << c.maximum;
        EXPECT_EQ(c.degrees, knob.GetDegreesPerStep()) << c.maximum;
    }

    CPanelKnob knob;
    // The rectangles are larger than the knob's radius of 20. The redraw rectangle reaches 22 from
    // the centre, so 78 to 122, and the bounds reach 23, so they start at 77 and are 46 wide.
    knob.SetPosition(100, 100, 20);
    EXPECT_EQ(78, knob.GetRedrawRect().left);
    EXPECT_EQ(122, knob.GetRedrawRect().bottom);
    int x, y, w, h;
    knob.GetBounds(&x, &y, &w, &h);
    EXPECT_EQ(77, x);
    EXPECT_EQ(46, w);
    EXPECT_FALSE(knob.Drag(110, 100));  // nothing bound: no drag
    BYTE value = 200;
    BYTE active = 0;
    knob.BindByte(&value, &active);
    knob.SetDefault(50);
    // Starts at 9 so that the 0 read back must have been copied from the bound active byte.
    BYTE flag = 9;
    EXPECT_EQ(50, knob.GetValue(&flag));  // above the maximum: the default
    EXPECT_EQ(0, flag);
    value = 10;
    active = 1;
    EXPECT_EQ(10, knob.GetValue(&flag));
    EXPECT_EQ(1, flag);
}

TEST(PanelKnob, PointerTurnsFromMinus128To126Degrees)
{
    // At 2 degrees per step, value 64 is the centre and points straight up. Value 0 turns to (0 -
    // 64) * 2 = -128 degrees, and 127 would turn to 126.
    std::int32_t value = 64;
    CPanelKnob knob;
    knob.SetPosition(200, 200, 30);
    knob.BindInt(&value);
    POINT rim, inner;
    knob.GetPointer(&rim, &inner);
    EXPECT_EQ(200, rim.x);  // straight up at the centre value
    EXPECT_EQ(170, rim.y);
    // The inner end of the pointer lies at half the radius: 200 - 15.
    EXPECT_EQ(185, inner.y);
    value = 0;
    knob.GetPointer(&rim, &inner);
    EXPECT_LT(rim.x, 200);  // -128 degrees: left and below the centre
    EXPECT_GT(rim.y, 200);
    // The offset is cut towards zero, not rounded: sin(-128 degrees) * 30 is about -23.6, which
    // gives -23 and a rim at x = 177. A change to rounding would move the pointer by a pixel.
    EXPECT_EQ(200 + static_cast<int>(std::sin(-128 * 0.017452777) * 30), rim.x);
}

TEST(PanelKnob, DragsUpWhenMovedUpOrRightWhereverTakenAndStopsAtTheEnds)
{
    std::int32_t value = 64;
    CPanelKnob knob;
    knob.SetPosition(100, 100, 20);
    knob.BindInt(&value);
    // Taken in each quarter of the knob: up and right turn it up, down and left turn it down.
    for (POINT taken : {POINT{110, 95}, POINT{90, 95}, POINT{110, 105}, POINT{90, 105}}) {
        SCOPED_TRACE(::testing::Message() << "taken at " << taken.x << ", " << taken.y);
        value = 64;
        // The hit test also stores the taken point, from which the first drag is measured. Without
        // it the drag would start from the point left by the previous quarter.
        ASSERT_TRUE(knob.HitTest(taken));
        // One pixel is one step, and each drag counts from the previous mouse position, not from
        // the taken point. Up 5 gives 69, right 3 gives 72, then left 13 (from +3 to -10) gives 59
        // and down 7 gives 52.
        EXPECT_TRUE(knob.Drag(taken.x, taken.y - 5));
        EXPECT_EQ(69, value);
        EXPECT_TRUE(knob.Drag(taken.x + 3, taken.y - 5));
        EXPECT_EQ(72, value);
        EXPECT_FALSE(knob.Drag(taken.x + 3, taken.y - 5));  // no movement
        EXPECT_TRUE(knob.Drag(taken.x - 10, taken.y - 5));
        EXPECT_EQ(59, value);
        EXPECT_TRUE(knob.Drag(taken.x - 10, taken.y + 2));
        EXPECT_EQ(52, value);
    }

    value = 127;
    ASSERT_TRUE(knob.HitTest(POINT{110, 95}));
    EXPECT_FALSE(knob.Drag(110, 91));  // at the maximum a move up does nothing
    EXPECT_EQ(127, value);
    value = 0;
    ASSERT_TRUE(knob.HitTest(POINT{110, 95}));
    EXPECT_FALSE(knob.Drag(110, 100));  // at the minimum a move down does nothing
    EXPECT_TRUE(knob.Drag(110, -400));  // clamped to the maximum
    EXPECT_EQ(127, value);
    // The hit area is the square from 80 to 120 on both axes, edges included. The corner (120,
    // 120) therefore hits although it lies outside the circle, while x = 121 is one pixel too far.
    EXPECT_FALSE(knob.HitTest(POINT{121, 100}));  // a square of the radius
    EXPECT_TRUE(knob.HitTest(POINT{120, 120}));
}

TEST(PanelFader, TrackScaleCapAndDrag)
{
    std::int32_t value = 0;
    CPanelFaderHorizontal fader;
    fader.SetRange(0, 100);
    fader.SetCapSize(20, 10);
    fader.BindInt(&value);
    // The cap's centre can travel only between points half a cap from the ends: 100 + 10 = 110 and
    // 320 - 10 = 310. Those 200 pixels over 100 steps give the scale of 2 pixels per step.
    fader.SetTrack(100, 320, 50);
    EXPECT_EQ(110, fader.GetTrackStart());
    EXPECT_EQ(310, fader.GetTrackEnd());
    EXPECT_DOUBLE_EQ(2.0, fader.GetScale());
    EXPECT_EQ(110, fader.GetCapCentre().x);
    ASSERT_TRUE(fader.HitTest(POINT{115, 52}));  // grabbed 5 right of the cap centre
    // The grab offset of 5 is kept, so the cap centre goes to 210 and not 215: (210 - 110) / 2 =
    // 50. The y coordinate plays no part in a horizontal drag.
    EXPECT_TRUE(fader.Drag(POINT{215, 0}));
    EXPECT_EQ(50, value);
    EXPECT_TRUE(fader.Drag(POINT{900, 0}));  // past the track end: the maximum
    EXPECT_EQ(100, value);
    EXPECT_FALSE(fader.HitTest(POINT{110, 50}));  // the cap is at the end now
    // The redraw rectangle covers the old and the new place.
    value = 0;
    // The bound value changed behind the fader's back, so the cap must be placed anew. The
    // rectangle runs from the new cap's left edge, 110 - 10, to one past the old cap's right edge,
    // 310 + 10 + 1; anything smaller would leave the old cap on the screen.
    EXPECT_TRUE(fader.UpdateCapRect());
    EXPECT_EQ(100, fader.GetRedrawRect().left);
    EXPECT_EQ(320 + 1, fader.GetRedrawRect().right);

    // A value below the minimum puts the cap left of the track start.
    fader.SetRange(10, 110);
    fader.SetTrack(100, 320, 50);
    value = 0;
    fader.UpdateCapRect();
    // Placing the cap does not clamp it to the track, unlike a drag, which stops at the ends.
    EXPECT_LT(fader.GetCapCentre().x, fader.GetTrackStart());
}

TEST(PanelFader, VerticalMaximumAtTheTopAndDefaultOutsideTheRange)
{
    std::int32_t value = 0;
    CPanelFaderVertical fader;
    fader.SetRange(0, 30);
    fader.SetDefault(15);
    fader.SetCapSize(20, 40);
    fader.BindInt(&value);
    // For a vertical fader the cap's height counts along the track: 100 + 20 = 120 and 260 - 20 =
    // 240. The axis is turned round, so value 0 sits at the larger y.
    fader.SetTrack(100, 260, 70);
    EXPECT_EQ(120, fader.GetTrackStart());
    EXPECT_EQ(240, fader.GetTrackEnd());
    EXPECT_EQ(240, fader.GetCapCentre().y);
    ASSERT_TRUE(fader.HitTest(POINT{70, 240}));
    EXPECT_TRUE(fader.Drag(POINT{0, 0}));  // past the top: the maximum
    EXPECT_EQ(30, value);
    EXPECT_TRUE(fader.Drag(POINT{0, 999}));  // past the bottom: the minimum
    EXPECT_EQ(0, value);
    value = 31;
    EXPECT_EQ(15, fader.GetValue());
    value = -1;
    EXPECT_EQ(15, fader.GetValue());
}

TEST(PanelFader, ATrackNoLongerThanTheCapKeepsTheValue)
{
    // Three ways to have no usable scale: a track exactly as long as the cap, one shorter than the
    // cap, and a range with no steps. The scale is then 0 and a drag must refuse instead of
    // working out a value from it.
    struct Case {
        int from, to;  // the track's ends; the cap is 40 long
        int minimum, maximum;
    };
    for (const Case& c : {Case{100, 140, 0, 127}, Case{100, 120, 0, 127}, Case{100, 300, 5, 5}}) {
        std::int32_t value = 9;
        CPanelFaderVertical vertical;
        vertical.SetRange(c.minimum, c.maximum);
        vertical.SetCapSize(20, 40);
        vertical.BindInt(&value);
        vertical.SetTrack(c.from, c.to, 50);
        EXPECT_EQ(0.0, vertical.GetScale());
        vertical.HitTest(vertical.GetCapCentre());
        EXPECT_FALSE(vertical.Drag(POINT{50, 0}));
        EXPECT_FALSE(vertical.Drag(POINT{50, 900}));
        // Even the third case keeps the 9, which lies outside its range of 5 to 5: a refused drag
        // does not pull the value into the range.
        EXPECT_EQ(9, value) << c.from << ".." << c.to;

        CPanelFaderHorizontal horizontal;
        horizontal.SetRange(c.minimum, c.maximum);
        horizontal.SetCapSize(40, 20);
        horizontal.BindInt(&value);
        horizontal.SetTrack(c.from, c.to, 50);
        horizontal.HitTest(horizontal.GetCapCentre());
        EXPECT_FALSE(horizontal.Drag(POINT{900, 50}));
        EXPECT_EQ(9, value);
    }
}

TEST(PanelSwitch, StatesOfByteInvertedAndOwnState)
{
    CPanelSwitch bound;
    BYTE state = 2;
    bound.BindByte(&state);
    // The on value is 7 and the off value 3. Only state 1 selects the on value, so the raw state 2
    // is handed back by IsOn but gives 3.
    bound.SetValues(7, 3);
    EXPECT_EQ(2, bound.IsOn());  // neither on nor off
    EXPECT_EQ(3, bound.GetValue());
    bound.Toggle();
    EXPECT_EQ(1, state);
    EXPECT_EQ(7, bound.GetValue());
    bound.Toggle();
    EXPECT_EQ(0, state);
    bound.SetClickable(0);
    // A switch that is not clickable ignores Toggle, yet SetState still writes through to the
    // bound byte.
    bound.Toggle();
    EXPECT_EQ(0, state);
    bound.SetState(1);
    EXPECT_EQ(1, state);

    CPanelSwitch inverted;
    inverted.SetInverted();
    EXPECT_EQ(1, inverted.GetOwnState());
    EXPECT_EQ(0, inverted.IsOn());
    inverted.Toggle();
    EXPECT_EQ(0, inverted.GetOwnState());
    EXPECT_EQ(1, inverted.IsOn());

    CPanelSwitch sevenBit;
    BYTE flags = 0x81;
    // Only the low seven bits count: 0x81 reads as 1 and 0x80 as 0. Toggling from 0x80 stores a
    // plain 1, so the top bit is not kept.
    sevenBit.Bind7Bit(&flags, nullptr);
    EXPECT_EQ(1, sevenBit.IsOn());
    flags = 0x80;
    EXPECT_EQ(0, sevenBit.IsOn());
    sevenBit.Toggle();
    EXPECT_EQ(1, flags);
    sevenBit.SetState(0);  // a 7-bit byte is not written by SetState
    EXPECT_EQ(1, flags);

    CPanelSwitch counted;
    std::int32_t number = 0x1234;
    // A bound integer reads as a plain 1 for 0x1234, unlike the byte above, whose 2 came back as
    // it was. SetState(0x1301) likewise stores 1 and not the whole number.
    counted.BindInt(&number);
    EXPECT_EQ(1, counted.IsOn());
    counted.SetState(0x1301);
    EXPECT_EQ(1, number);
}

TEST(PanelDisplay, ValueFixedValueOverrideAndPage)
{
    CPanelDisplay display;
    display.SetValue(40);
    EXPECT_EQ(40, display.GetValue());
    display.SetRange(0, 16);
    // The fixed value replaces a value above the maximum: 17 is over 16, so 99 shows. The 17
    // itself is kept, and it comes back once the maximum is 0.
    display.SetFixedValue(99);
    display.SetValue(17);
    EXPECT_EQ(99, display.GetValue());
    display.SetRange(0, 0);  // maximum 0: never the fixed value
    EXPECT_EQ(17, display.GetValue());

    BYTE value = 5;
    BYTE active = 0;
    BYTE overridden = 0;
    display.BindByte(&value, &active);
    display.BindOverride(&overridden, nullptr);
    BYTE flag = 1;
    EXPECT_EQ(5, display.GetValue(&flag));
    EXPECT_EQ(0, flag);
    // A set override byte shows the fixed value even though the maximum is still 0. It affects
    // reading only: SetValue goes on writing the bound byte.
    overridden = 1;
    EXPECT_EQ(99, display.GetValue());
    display.SetValue(8);
    EXPECT_EQ(8, value);

    display.SetArea(10, 20, 30, 40);
    int x, y;
    display.GetTextPosition(&x, &y);
    EXPECT_EQ(10, x);
    EXPECT_EQ(20, y);
    EXPECT_TRUE(display.HitTest(POINT{30, 40}, 4, 2));  // made for no page: every page
    EXPECT_FALSE(display.HitTest(POINT{31, 40}, 4, 2));
}

TEST(PanelHotSpotAndFonts, AreaFlagsAndOneFontPerHeight)
{
    CPanelHotSpot spot;
    spot.SetArea(5, 5, 15, 25);
    EXPECT_TRUE(spot.HitTest(POINT{15, 25}));
    EXPECT_FALSE(spot.HitTest(POINT{16, 25}));
    EXPECT_EQ(0, spot.FiresOnPress());
    EXPECT_TRUE(PanelHotSpotIsVisible(&spot));
    spot.SetVisible(0);
    EXPECT_FALSE(PanelHotSpotIsVisible(&spot));

    CPanelKnob knob;
    knob.SetFont(1, 2, 3, 4, 5, 6, 14);
    const CFont* first = knob.GetFont();
    ASSERT_NE(nullptr, first);
    // Fonts are shared by height alone: the other six arguments all differ, yet height 14 gives
    // the same object. Callers must therefore not alter a font they get from a control.
    knob.SetFont(9, 9, 9, 9, 9, 9, 14);
    EXPECT_EQ(first, knob.GetFont());
    knob.SetFont(9, 9, 9, 9, 9, 9, 15);
    EXPECT_NE(nullptr, knob.GetFont());

    // With both flags off each channel is halved by whole-number division, so 25 becomes 12. With
    // the first flag on, the second colour is used unchanged.
    EXPECT_EQ(RGB(50, 25, 12), PanelTextColour(RGB(100, 50, 25), RGB(255, 255, 255), false, false));
    EXPECT_EQ(RGB(255, 255, 255), PanelTextColour(RGB(100, 50, 25), RGB(255, 255, 255), true, false));
}
