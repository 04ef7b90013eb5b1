// What the input thread makes of a short message before it acts: kind, channel, length, route,
// repeat filter, real-time action, and whether it goes to the processing threads and THRU.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/instruments/ShortMessageRoute.h"
#include "app/instruments/PartLut.h"
#include "app/shared/ThreadMessages.h"
#include "suite/PartParameters.h"

namespace {

// A row of the part parameter table of the kind, with or without the repeat filter (-1: any).
int RowOf(unsigned char kind, int repeatFilter = -1)
{
    // Takes the first row that fits among the 128 that a seven-bit controller number can name. The
    // callers assert that the result is not -1 before they use it as a data byte.
    for (int row = 0; row < 128; ++row)
        if (Controller4Parts[row].Kind == kind && (repeatFilter < 0 || Controller4Parts[row].RepeatFilter == repeatFilter))
            return row;
    return -1;
}

// Status in the low byte, then the data bytes: Packed(0x93, 60, 100) gives 0x643C93. Nothing is
// masked, so a data byte above 127 keeps its high bit, which one of the cases below relies on.
DWORD Packed(int status, int data1, int data2 = 0)
{
    return static_cast<DWORD>(status) | static_cast<DWORD>(data1) << 8 | static_cast<DWORD>(data2) << 16;
}

// The input thread as the cases start from it: bound to an instrument, monitoring with every echo
// on, received messages going THRU, part controllers mapped, no repeat filter.
struct World {
    // The braces clear the state, so keyCount starts at 0 and notes take the plain route unless a
    // case sets it.
    MONITOR_STATE_TYPE state{};
    SHORT_MESSAGE_CONTEXT context;
    World()
    {
        for (auto* flag : {&state.echoNotes, &state.echoProgramChanges, &state.echoControlChanges,
                           &state.echoPolyPressure, &state.echoChannelPressure, &state.echoPitchBend})
            flag->store(1);
        // The context points into this same object. A copied World would still point to the state
        // of the first one, so each user makes its own.
        context.state = &state;
        context.bound = true;
        context.thruReceived = true;
        context.mapControllers = true;
        context.forwarding = true;
    }
};

// What a case expects of the route, filled by position. Rows that stop after six values expect no
// repeat filter and no action, through the defaults of the last two fields.
struct Expected {
    int kind;
    int channel;
    int length;
    ShortRoute route;
    bool forward;
    bool plainThru;
    ShortFilter filter = ShortFilter::None;
    ShortAction action = ShortAction::None;
};

// One call of ClassifyShortMessage with its expected result. A received message carries everything
// in its packed word and leaves row, value and injected channel at -1, 0 and -1; an injected one
// has a word of 0 and uses those fields instead.
struct Case {
    const char* name;
    DWORD message;
    int status;  // -1: the message's own status byte
    int row;
    int value;
    // -1 for received messages, and also for an injected value whose part has no channel.
    int injectedChannel;
    // Changes the starting world for this case only; null leaves it as it is.
    std::function<void(World&)> setUp;
    Expected expected;
};

// Runs a case on a World of its own, so a switch turned by one case can't influence the next and
// the order of the rows doesn't matter.
void Check(const Case& c)
{
    World world;
    if (c.setUp)
        c.setUp(world);
    // The injected codes and the messages the program made name their status themselves; for the
    // others it is the low byte of the packed word, 0x93 for 0x643C93.
    int status = c.status >= 0 ? c.status : static_cast<int>(c.message & 0xFF);
    SHORT_MESSAGE_ROUTE r = ClassifyShortMessage(c.message, status, c.row, c.value, c.injectedChannel, world.context);
    // Names the case in each failure message, as the rows of a table share the same lines of code.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected.kind, r.kind);
    EXPECT_EQ(c.expected.channel, r.channel);
    EXPECT_EQ(c.expected.length, r.length);
    EXPECT_EQ(c.expected.route, r.route);
    EXPECT_EQ(c.expected.forward, r.forward);
    EXPECT_EQ(c.expected.plainThru, r.plainThru);
    EXPECT_EQ(c.expected.filter, r.filter);
    EXPECT_EQ(c.expected.action, r.action);
}

} // namespace

// For channel messages the status is split: 0x93 becomes kind 0x90 and channel 3. Most rows differ
// from the starting world in one switch, so a failure points to the rule concerned.
TEST(ShortMessageRouteTest, ChannelMessages)
{
    // Rows are looked up by their kind rather than written as numbers, so the cases don't depend
    // on where the table keeps them. A kind missing from the table ends the test here instead of
    // packing -1 into a message.
    const int partRow = RowOf(PART_PARAMETER_KIND_CONTROLLER_PART);
    const int controllerRow = RowOf(PART_PARAMETER_KIND_CONTROLLER);
    const int dataEntryRow = RowOf(PART_PARAMETER_KIND_DATA_ENTRY);
    const int filteredRow = RowOf(PART_PARAMETER_KIND_CONTROLLER, 1);
    const int unfilteredRow = RowOf(PART_PARAMETER_KIND_CONTROLLER, 0);
    ASSERT_GE(partRow, 0);
    ASSERT_GE(controllerRow, 0);
    ASSERT_GE(dataEntryRow, 0);
    ASSERT_GE(filteredRow, 0);
    ASSERT_GE(unfilteredRow, 0);
    // The repeat filter has to be on in the context and, for a controller, also in its table row.
    // Program changes and pitch bends are filtered without such a row.
    auto filterOn = [](World& w) { w.context.redundancyFilter = true; };
    // Forwarding and THRU are decided separately: turning the note echo off stops only the first,
    // passNotes only the second. A mapped part controller takes the mapping route and isn't passed
    // on plainly, whereas a program change is mapped and still goes THRU. Program change and
    // channel pressure are two bytes long, the other channel messages three.
    const Case cases[] = {
        {"note on goes THRU and on", Packed(0x93, 60, 100), -1, -1, 0, -1, nullptr,
         {0x90, 3, 3, ShortRoute::Plain, true, true}},
        {"note on of a key with operations", Packed(0x90, 60, 100), -1, -1, 0, -1,
         [](World& w) { w.state.keyCount = 1; }, {0x90, 0, 3, ShortRoute::Key, true, true}},
        {"note off of a key with operations", Packed(0x80, 60, 0), -1, -1, 0, -1,
         [](World& w) { w.state.keyCount = 1; }, {0x80, 0, 3, ShortRoute::Key, true, true}},
        {"notes held back from THRU", Packed(0x90, 60, 100), -1, -1, 0, -1,
         [](World& w) { w.context.passNotes = false; }, {0x90, 0, 3, ShortRoute::Plain, true, false}},
        {"note echo off", Packed(0x90, 60, 100), -1, -1, 0, -1, [](World& w) { w.state.echoNotes.store(0); },
         {0x90, 0, 3, ShortRoute::Plain, false, true}},
        {"not forwarding", Packed(0x90, 60, 100), -1, -1, 0, -1, [](World& w) { w.context.forwarding = false; },
         {0x90, 0, 3, ShortRoute::Plain, false, true}},
        {"played by the program: its own THRU switch", Packed(0x90, 60, 100) | SHORT_MESSAGE_PROGRAM_MADE, 0x90, -1, 0,
         -1, nullptr, {0x90, 0, 3, ShortRoute::Plain, true, false}},
        {"a controller goes THRU in any mode", Packed(0x90, 60, 100), -1, -1, 0, -1,
         [](World& w) {
             // Both switches are set together: the controller flag has to bring the message THRU
             // even with THRU for received messages off.
             w.context.controller = true;
             w.context.thruReceived = false;
         },
         {0x90, 0, 3, ShortRoute::Plain, true, true}},
        {"unbound: no THRU", Packed(0x90, 60, 100), -1, -1, 0, -1, [](World& w) { w.context.bound = false; },
         {0x90, 0, 3, ShortRoute::Plain, true, false}},
        {"poly pressure", Packed(0xA2, 60, 10), -1, -1, 0, -1, nullptr, {0xA0, 2, 3, ShortRoute::Plain, true, true}},
        {"part controller mapped", Packed(0xB1, partRow, 64), -1, -1, 0, -1, nullptr,
         {0xB0, 1, 3, ShortRoute::Mapping, true, false}},
        {"part controller not mapped", Packed(0xB1, partRow, 64), -1, -1, 0, -1,
         [](World& w) { w.context.mapControllers = false; }, {0xB0, 1, 3, ShortRoute::Plain, true, true}},
        {"plain controller", Packed(0xB0, controllerRow, 64), -1, -1, 0, -1, nullptr,
         {0xB0, 0, 3, ShortRoute::Plain, true, true}},
        {"data entry: THRU only", Packed(0xB0, dataEntryRow, 1), -1, -1, 0, -1, nullptr,
         {0xB0, 0, 3, ShortRoute::Plain, false, true}},
        {"bank select is kept", Packed(0xB4, PART_PARAMETER_BANK_LSB, 3), -1, -1, 0, -1, nullptr,
         {0xB0, 4, 3, ShortRoute::BankSelect, false, true}},
        {"a filtered controller row", Packed(0xB0, filteredRow, 5), -1, -1, 0, -1, filterOn,
         {0xB0, 0, 3, ShortRoute::Plain, true, true, ShortFilter::Controller}},
        {"a controller row the filter passes", Packed(0xB0, unfilteredRow, 5), -1, -1, 0, -1, filterOn,
         {0xB0, 0, 3, ShortRoute::Plain, true, true}},
        {"program change", Packed(0xC5, 16), -1, -1, 0, -1, filterOn,
         {0xC0, 5, 2, ShortRoute::Mapping, true, true, ShortFilter::Program}},
        {"channel pressure", Packed(0xD0, 9), -1, -1, 0, -1, nullptr, {0xD0, 0, 2, ShortRoute::Plain, true, true}},
        {"pitch bend", Packed(0xEF, 0, 64), -1, -1, 0, -1, filterOn,
         {0xE0, 15, 3, ShortRoute::Plain, true, true, ShortFilter::PitchBend}},
    };
    for (const Case& c : cases)
        Check(c);
}

// Values injected by the program come with a table row, a value and the channel of their part
// instead of a packed message, so kind and channel follow from the arguments alone.
TEST(ShortMessageRouteTest, InjectedValuesGoToTheirPart)
{
    // A row with the repeat filter, so that when the second case expects no filter, the missing
    // channel is the only possible reason.
    const int partRow = RowOf(PART_PARAMETER_KIND_CONTROLLER_PART, 1);
    ASSERT_GE(partRow, 0);
    auto filterOn = [](World& w) { w.context.redundancyFilter = true; };
    // LUT_ENTRIES is the first row past the tables: kind and channel are still set, but length 0
    // and route None keep the value from going anywhere. A program goes THRU plainly, an injected
    // part controller doesn't.
    const Case cases[] = {
        {"a controller on the part's channel", 0, INPUT_INJECTED_CONTROLLER, partRow, 50, 4, filterOn,
         {0xB0, 4, 3, ShortRoute::Mapping, true, false, ShortFilter::Controller}},
        {"a part without channel is not filtered", 0, INPUT_INJECTED_CONTROLLER, partRow, 50, -1, filterOn,
         {0xB0, -1, 3, ShortRoute::Mapping, true, false}},
        {"a row beyond the tables goes nowhere", 0, INPUT_INJECTED_CONTROLLER, LUT_ENTRIES, 50, 4, filterOn,
         {0xB0, 4, 0, ShortRoute::None, false, false}},
        {"a program", 0, INPUT_INJECTED_PROGRAM, PART_PARAMETER_PROGRAM, 9, 2, nullptr,
         {0xC0, 2, 2, ShortRoute::Mapping, true, true}},
    };
    for (const Case& c : cases)
        Check(c);

    // Checks the fields that the table of cases doesn't cover. An injected value counts neither as
    // received nor as a channel message, although its kind is 0xB0.
    World world;
    SHORT_MESSAGE_ROUTE r =
        ClassifyShortMessage(0, INPUT_INJECTED_CONTROLLER, partRow, 50, 4, world.context);
    EXPECT_TRUE(r.injected);
    EXPECT_FALSE(r.received);
    EXPECT_FALSE(r.channelMessage);
    EXPECT_EQ(partRow, r.row);
    EXPECT_EQ(50, r.value);
    r = ClassifyShortMessage(0, INPUT_INJECTED_PROGRAM, PART_PARAMETER_PROGRAM, 9, 2, world.context);
    EXPECT_EQ(9, r.program);
}

// System messages have no channel, so the kind is the whole status byte and the channel -1. None
// of them goes THRU by this route, even though the starting world has THRU on.
TEST(ShortMessageRouteTest, SystemMessagesReachTheProcessingThreadsOnly)
{
    auto filterOn = [](World& w) { w.context.redundancyFilter = true; };
    auto notForwarding = [](World& w) { w.context.forwarding = false; };
    // Lengths follow the status: two bytes for 0xF1 and 0xF3, three for 0xF2, one for 0xF6 and the
    // transport messages. Length 0 marks what is not handled here, 0xF0 and 0xFF. Start has its
    // action only while received messages go THRU, stop only while the repeat filter is on; both
    // are forwarded either way.
    const Case cases[] = {
        {"time code", Packed(0xF1, 0x10), -1, -1, 0, -1, nullptr, {0xF1, -1, 2, ShortRoute::None, true, false}},
        {"song position", Packed(0xF2, 1, 2), -1, -1, 0, -1, nullptr, {0xF2, -1, 3, ShortRoute::None, true, false}},
        {"song select", Packed(0xF3, 4), -1, -1, 0, -1, nullptr, {0xF3, -1, 2, ShortRoute::None, true, false}},
        {"tune request", Packed(0xF6, 0), -1, -1, 0, -1, nullptr, {0xF6, -1, 1, ShortRoute::None, true, false}},
        {"continue", Packed(0xFB, 0), -1, -1, 0, -1, notForwarding, {0xFB, -1, 1, ShortRoute::None, false, false}},
        {"start resets the received values", Packed(0xFA, 0), -1, -1, 0, -1, nullptr,
         {0xFA, -1, 1, ShortRoute::None, true, false, ShortFilter::None, ShortAction::StartPlaying}},
        {"start without THRU", Packed(0xFA, 0), -1, -1, 0, -1, [](World& w) { w.context.thruReceived = false; },
         {0xFA, -1, 1, ShortRoute::None, true, false}},
        {"stop with the filter on", Packed(0xFC, 0), -1, -1, 0, -1, filterOn,
         {0xFC, -1, 1, ShortRoute::None, true, false, ShortFilter::None, ShortAction::AllSoundsOff}},
        {"stop", Packed(0xFC, 0), -1, -1, 0, -1, nullptr, {0xFC, -1, 1, ShortRoute::None, true, false}},
        {"SysEx status is not a short message", Packed(0xF0, 0), -1, -1, 0, -1, nullptr,
         {0xF0, -1, 0, ShortRoute::None, false, false}},
        {"reset", Packed(0xFF, 0), -1, -1, 0, -1, nullptr, {0xFF, -1, 0, ShortRoute::None, false, false}},
    };
    for (const Case& c : cases)
        Check(c);
}

// Covers what the processing threads and the log are given: the marker, the source and the message
// without the program's mark.
TEST(ShortMessageRouteTest, TheProcessingPostAndTheLogSeeTheMessage)
{
    World world;
    // Only the control change echo is off. The control change is still forwarded under a marker of
    // its own, while the note keeps the usual one, so one World serves both cases.
    world.state.echoControlChanges.store(0);
    struct Seen {
        DWORD message;
        int status;
        WPARAM marker;
        bool received;
        WPARAM source;
        DWORD packed;  // the message without the program's mark
        int data1;
        int data2;
    };
    // A control change while the monitor does not show them; a note the program played, whose data
    // bytes are taken as seven bits.
    const Seen cases[] = {
        {Packed(0xB2, 7, 100), 0xB2, PROC_MESSAGE_CONTROL_NO_ECHO, true, OUT_MESSAGE_RECEIVED, Packed(0xB2, 7, 100), 7,
         100},
        {Packed(0x91, 0xBC, 0xE4) | SHORT_MESSAGE_PROGRAM_MADE, 0x91, PROC_MESSAGE_SHORT, false, OUT_MESSAGE_PROGRAM_MADE,
         Packed(0x91, 0xBC, 0xE4), 0x3C, 0x64},
    };
    for (const Seen& c : cases) {
        // The status is passed apart from the word, and row, value and channel hold the same
        // fillers as for any message that isn't injected.
        SHORT_MESSAGE_ROUTE r = ClassifyShortMessage(c.message, c.status, -1, 0, -1, world.context);
        SCOPED_TRACE(c.status);
        EXPECT_EQ(c.marker, r.marker);
        EXPECT_EQ(c.received, r.received);
        EXPECT_EQ(c.source, r.source);
        EXPECT_EQ(c.packed, r.message);
        EXPECT_EQ(c.data1, r.data1);
        EXPECT_EQ(c.data2, r.data2);
        EXPECT_TRUE(r.channelMessage);
    }
    // The controller's row and value are its data bytes.
    SHORT_MESSAGE_ROUTE r = ClassifyShortMessage(Packed(0xB2, 7, 100), 0xB2, -1, 0, -1, world.context);
    EXPECT_EQ(7, r.row);
    EXPECT_EQ(100, r.value);
}
