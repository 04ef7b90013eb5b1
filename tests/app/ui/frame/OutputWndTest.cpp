// The message window and the MIDI monitor through the main window's services: tabs, monitor rows,
// program-change names, filters, message routing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/frame/Frame.h"
#include "platform/base/Clock.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/Ui.h"
#include "tests/app/ui/frame/FrameTestSupport.h"
#include "tests/support/UiTestApp.h"

namespace {

// A main window with monitor tabs for QL-4m (1), the sound module (0) and controller -101, and
// message tabs "General", QL-4m and Cantara-2.
class OutputPanes : public ::testing::Test {
protected:
    // The order of the calls fixes the indexes used below. Message tabs: 0 General, 1 QL-4m, 2
    // Cantara-2. Monitor tabs: 0 QL-4m, 1 Cantara-2, 2 controller. Instrument 0 is thus at index 1
    // or 2, never at the index equal to its id.
    void SetUp() override
    {
        m_App.AddInstrument(0, "Zorvan", "Cantara-2", RGB(0, 140, 70));
        m_App.AddInstrument(-101, "MIDI", "Controller 1", RGB(120, 120, 0));
        m_App.m_Settings.m_MonitorDocking = 'r';  // both panes shown at once
        m_Frame = std::make_unique<MainFrameUnderTest>();
        // The last argument picks the pane, here and in the other calls: 1 is the monitor, 0 the
        // message window.
        frame().ShowOutputPane(TRUE, 1);
        frame().ShowOutputPane(TRUE, 0);
        frame().AddOutputTab("General", OutputGeneralId, 0);
        frame().AddOutputTab("QL-4m", 1, 0);
        frame().AddOutputTab("Cantara-2", 0, 0);
        frame().AddOutputTab("QL-4m", 1, 1);
        frame().AddOutputTab("Cantara-2", 0, 1);
        frame().AddOutputTab("Controller 1", -101, 1);
    }
    void TearDown() override { m_Frame.reset(); }

    CMainFrame& frame() { return *m_Frame->frame; }
    COutputWnd& monitor() { return *frame().GetMonitorWnd(); }
    COutputWnd& messages() { return *frame().GetOutputWnd(); }
    COutputTab& monitorTab(int index) { return *monitor().GetTab(index); }
    COutputTab& messageTab(int index) { return *messages().GetTab(index); }

    // Only posts the event. A test has to call Pump before it looks at the rows, and can check the
    // state in between. Direction 0 is received, 1 is sent.
    void Event(int id, std::vector<BYTE> bytes, int direction = 0)
    {
        frame().AddMonitorEvent(id, bytes.data(), static_cast<int>(bytes.size()), 0, direction);
    }
    // What the UI thread has waiting, as the event loop would run it.
    static void Pump() { PumpUIThread(); }

    // Takes every column of the model, so comparing with a full list also checks the number of
    // columns.
    static std::vector<std::string> Row(COutputTab& tab, int row)
    {
        std::vector<std::string> cells;
        for (int column = 0; column < tab.GetModel()->columnCount(); ++column)
            cells.push_back(tab.GetModel()->CellText(row, column).toStdString());
        return cells;
    }

    // Declared before m_Frame, so it is built first and destroyed after the window.
    FakeFrameApplication m_App;
    std::unique_ptr<MainFrameUnderTest> m_Frame;
};

// Builds F0, counting data bytes, F7. The data is not masked, so it stays below 80 hexadecimal
// only up to a length of 129; the tests here use 20 and 23.
std::vector<BYTE> SysEx(int length)
{
    std::vector<BYTE> bytes(static_cast<size_t>(length));
    bytes[0] = 0xF0;
    for (int i = 1; i < length - 1; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<BYTE>(i);
    bytes.back() = 0xF7;
    return bytes;
}

}  // namespace

TEST_F(OutputPanes, ALongSysExTakesThreeRowsWithTheTextsOnTheFirst)
{
    ManualClock clock;
    // The time shown is the clock less the time base: 186250 - 125000 = 61250 ms, which is 1
    // minute, 1 second and 250 ms.
    clock.SetMilliseconds(125000 + 61250);
    clock.Install();
    m_App.m_TimeBase = 125000;
    Event(1, SysEx(20));
    EXPECT_EQ(monitorTab(0).m_LineCount, 0);  // posted, not yet shown
    Pump();
    // Comes after Pump, so that posting and listing both ran with the manual clock.
    SetClock(nullptr);

    COutputTab& tab = monitorTab(0);
    EXPECT_EQ(tab.m_LineCount, 3);
    ASSERT_EQ(tab.GetModel()->rowCount(), 3);
    // Eight bytes go in columns 4 to 11, so 20 bytes fill 8 + 8 + 4 cells. The dashes stand where
    // a channel message has its channel.
    EXPECT_EQ(Row(tab, 0), (std::vector<std::string>{"  1:01:250", "---", "SYS-EX", "", "F0", "01", "02", "03", "04", "05",
                                                     "06", "07", ""}));
    EXPECT_EQ(Row(tab, 1), (std::vector<std::string>{"", "", "", "", "08", "09", "0A", "0B", "0C", "0D", "0E", "0F", ""}));
    EXPECT_EQ(Row(tab, 2), (std::vector<std::string>{"", "", "", "", "10", "11", "12", "F7", "", "", "", "", ""}));
    for (int row = 0; row < 3; ++row) {
        // The status is in the low byte and the message length above it: F0 and 20 give 14F0
        // hexadecimal. The rows that continue the message carry the same value as the first.
        EXPECT_EQ(tab.GetModel()->RowData(row), 0xF0u | 20u << 8);
        EXPECT_EQ(tab.GetModel()->RowImage(row), 0);
    }
    EXPECT_EQ(tab.GetModel()->columnCount(), 13);
    EXPECT_EQ(tab.GetModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Time [m:s:ms]"));
}

TEST_F(OutputPanes, NoteOnWithVelocityZeroCountsAsNoteOffButKeepsItsName)
{
    Event(1, {0x93, 60, 0});
    Event(1, {0x83, 60, 64}, 1);
    Event(1, {0xB3, 121, 0});
    Pump();
    COutputTab& tab = monitorTab(0);
    ASSERT_EQ(tab.m_LineCount, 3);
    // The data holds the kind without the channel, and 80 is note off although the status byte was
    // 93.
    EXPECT_EQ(tab.GetModel()->RowData(0) & 0xFF, 0x80u);
    // Channels are shown from 1, so the low half 3 of the status byte becomes 4.
    EXPECT_EQ(Row(tab, 0)[1], "4");
    EXPECT_EQ(Row(tab, 0)[2], "NOTE ON");
    EXPECT_EQ(Row(tab, 0)[3], "C 4");
    // The colour follows the kind in the row data and not the shown name, so this NOTE ON looks
    // like the real note off below it.
    EXPECT_EQ(tab.GetModel()->RowColour(0), tab.GetModel()->RowColour(1));
    EXPECT_EQ(tab.GetModel()->RowColour(0), QColor(0, 0, 0x88));
    // Image 1 marks a sent message, 0 a received one.
    EXPECT_EQ(tab.GetModel()->RowImage(1), 1);
    // Controller 121 lies in the range 120 to 127, which MIDI reserves for channel mode messages.
    EXPECT_EQ(Row(tab, 2)[12], "Channel Mode Message");

    // Directions: sent red, received green; no colours: black. Rows already shown repaint.
    tab.m_ColourMode = 1;
    tab.Redraw();
    EXPECT_EQ(tab.GetModel()->RowColour(0), QColor(0, 220, 0));
    EXPECT_EQ(tab.GetModel()->RowColour(1), QColor(255, 0, 0));
    tab.m_ColourMode = 0;
    tab.Redraw();
    EXPECT_EQ(tab.GetModel()->RowColour(1), QColor(Qt::black));
}

TEST_F(OutputPanes, ProgramChangesAreNamedFromTheBankMemoryOfTheirDirection)
{
    FakeFrameApplication::Instrument& ql = *m_App.Find(1);
    ql.arranger = true;
    // Channels are counted from 0 here, like the low half of the status byte: 9 belongs to B9 and
    // C9, 12 to BC and CC.
    ql.styleChannels = {9};
    ql.performanceChannels = {12};
    // The key is program, then bank MSB shifted by 8, then bank LSB shifted by 16. FF in the LSB's
    // place, as in the next entry, means that no LSB has been seen.
    ql.sounds[10 | 5 << 8 | 0 << 16] = "Warm Strings";
    ql.sounds[10 | 7 << 8 | 0xFF << 16] = "Jazz Organ";
    ql.sounds[3 | 127 << 8 | 0 << 16] = "Drum Kit";
    // A style is found by its bank alone, MSB 4 and LSB 1. The program number 20 sent below has no
    // part in the key.
    ql.styles[4 << 8 | 1] = "Bossa Nova";
    frame().RemoveOutputTabs(1);  // a tab learns at its making whether its instrument is an arranger
    frame().AddOutputTab("QL-4m", 1, 1);
    struct Step {
        std::vector<BYTE> bytes;
        int direction;
        std::string name;  // of the last column, for program changes
    };
    // The order matters: each program change is named from the bank selects before it on the same
    // channel and in the same direction.
    const Step steps[] = {
        {{0xB2, 0, 5}, 0, ""},
        {{0xB2, 32, 0}, 0, ""},
        {{0xC2, 10}, 0, "Warm Strings"},  // received bank 5/0 on channel 3
        {{0xC2, 10}, 1, ""},               // the sent bank is not known: no sound
        {{0xB2, 0, 7}, 1, ""},
        {{0xC2, 10}, 1, "Jazz Organ"},    // sent bank 7/none
        {{0xC2, 10}, 0, "Warm Strings"},  // the received memory is unchanged
        {{0xB9, 0, 4}, 0, ""},
        {{0xB9, 32, 1}, 0, ""},
        {{0xC9, 20}, 0, "Bossa Nova"},  // a style-control channel names the style
        {{0xBC, 0, 122}, 0, ""},
        {{0xBC, 32, 2}, 0, ""},
        {{0xCC, 5}, 0, "Performance #261"},  // 2 * 128 + 5 on a performance channel
        {{0xBB, 0, 122}, 0, ""},
        {{0xCB, 5}, 0, ""},  // bank 122 elsewhere: nothing
        {{0xB9, 0, 127}, 0, ""},
        {{0xB9, 32, 0}, 0, ""},
        {{0xC9, 3}, 0, "Drum Kit"},  // a special bank on the style channel is a sound
    };
    for (const Step& step : steps)
        Event(1, step.bytes, step.direction);
    Pump();
    COutputTab& tab = monitorTab(0);
    // No step takes more than one row, so row i belongs to step i in the loop below.
    ASSERT_EQ(tab.m_LineCount, static_cast<int>(std::size(steps)));
    for (size_t i = 0; i < std::size(steps); ++i) {
        // Only program changes are compared. The empty names of the bank selects are just fillers.
        if ((steps[i].bytes[0] & 0xF0) == 0xC0) {
            EXPECT_EQ(Row(tab, static_cast<int>(i))[12], steps[i].name) << "row " << i;
        }
    }
    // Index 2 is channel 3. The sent 7 has not touched the received 5.
    EXPECT_EQ(tab.m_BankMsbReceived[2], 5);
    EXPECT_EQ(tab.m_BankMsbSent[2], 7);
    // No LSB was sent on this channel, so the memory still holds FF, the value that matched the
    // key of "Jazz Organ".
    EXPECT_EQ(tab.m_BankLsbSent[2], 0xFF);
}

TEST_F(OutputPanes, StatusRepliesFollowShowMessages6E)
{
    // 23 bytes is the length that counts as a status reply here. The head below replaces the first
    // eight bytes and leaves the rest and the closing F7.
    std::vector<BYTE> reply = SysEx(23);
    const BYTE head[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x01, 0x6E};
    std::copy(std::begin(head), std::end(head), reply.begin());
    std::vector<BYTE> shortReply(reply.begin(), reply.begin() + 22);
    // Cutting to 22 bytes took the F7 off, so it is put back to keep the message complete.
    shortReply.back() = 0xF7;

    m_App.m_Settings.m_ShowMessages6E = 0;
    frame().UpdateCommandStates();  // the frame takes the setting while idle
    Event(1, reply);
    Event(1, shortReply);  // shorter than a status reply: shown
    Pump();
    // Only the short message is listed: 22 bytes take 8 + 8 + 6 cells, which is three rows.
    EXPECT_EQ(monitorTab(0).m_LineCount, 3);
    m_App.m_Settings.m_ShowMessages6E = 1;
    frame().UpdateCommandStates();
    Event(1, reply);
    Pump();
    // The same long reply now adds its own three rows.
    EXPECT_EQ(monitorTab(0).m_LineCount, 6);
}

TEST_F(OutputPanes, AHiddenMonitorListsAllTheSameAndUnknownIdsAreDropped)
{
    frame().ShowOutputPane(FALSE, 1);
    ASSERT_FALSE(frame().IsOutputPaneVisible(1));
    Event(1, {0x90, 60, 100});
    Event(1, {0x80, 60, 0}, 1);
    Pump();
    EXPECT_EQ(monitorTab(0).m_LineCount, 2);
    EXPECT_EQ(monitorTab(0).GetModel()->rowCount(), 2);
    frame().ShowOutputPane(TRUE, 1);
    // Showing the pane again neither loses rows nor lists them twice.
    EXPECT_EQ(monitorTab(0).GetModel()->rowCount(), 2);
    Event(2, {0x90, 60, 100});  // no tab for the QL-3
    Event(-112, {0x90, 60, 100});
    Event(0, {});                // nothing to show
    Event(0, {0xFE});
    Pump();
    int total = 0;
    for (int i = 0; i < monitor().GetTabCount(); ++i)
        total += monitorTab(i).m_LineCount;
    // The two notes from before and the single FE for instrument 0. The unknown ids and the empty
    // event added nothing.
    EXPECT_EQ(total, 3);
    EXPECT_EQ(monitorTab(1).m_LineCount, 1);
    EXPECT_EQ(Row(monitorTab(1), 0)[2], "ACTIVE SENSING");
    // The message window takes no monitor events, the monitor no message lines.
    messages().AddMonitorEvent(1, std::vector<BYTE>{0x90, 1, 1}.data(), 3, 0, 0);
    monitor().AddMessageLine("x", 1, 1, 0, 0);
    Pump();
    EXPECT_EQ(messageTab(1).m_LineCount, 0);
}

TEST_F(OutputPanes, MessageLinesGoToTheirTabWithCategoriesAndAreCut)
{
    frame().AddMessageLine("x", 7, OutputGeneralId, 0, 0);
    // The last argument 1 also brings the tab to the front, which is checked below by the current
    // index.
    frame().AddMessageLine("x", 7, 1, 0, 1);
    frame().AddMessageLine("lost", 3, 7, 0, 0);    // no tab of id 7
    frame().AddMessageLine("lost", 3, -101, 0, 0);  // controllers have no message tab
    // A null text still makes a line, with empty cells.
    frame().AddMessageLine(nullptr, 2, 0, 0, 0);
    frame().AddMessageLine(std::string(300, 'a').c_str(), 16, OutputGeneralId, 0, 0);
    // Category 0 leaves both category columns of the general tab empty.
    frame().AddMessageLine("in", 0, OutputGeneralId, 0, 0);

    COutputTab& general = messageTab(0);
    // Nothing was pumped: on the UI thread message lines are listed at once, unlike monitor
    // events.
    ASSERT_EQ(general.m_LineCount, 3);
    EXPECT_EQ(Row(general, 0), (std::vector<std::string>{"Song", "Load", "x"}));
    // 300 characters went in, and the text is cut to 250.
    EXPECT_EQ(Row(general, 1), (std::vector<std::string>{"Song", "Sound Assign", std::string(250, 'a')}));
    EXPECT_EQ(Row(general, 2), (std::vector<std::string>{"", "", "in"}));
    // The low word holds the tab's id plus 1024, which makes a negative id positive: -112 gives
    // 912. The category 7 is in the high word.
    EXPECT_EQ(general.GetModel()->RowData(0), static_cast<DWORD>((-112 + 1024) | 7 << 16));
    EXPECT_EQ(general.GetModel()->RowColour(0), QColor(Qt::black));

    COutputTab& ql = messageTab(1);
    ASSERT_EQ(ql.m_LineCount, 1);
    // An instrument's tab has one category column where the general tab has two, so the same
    // category 7 shows only "Load".
    EXPECT_EQ(Row(ql, 0), (std::vector<std::string>{"Load", "x"}));
    EXPECT_EQ(ql.GetModel()->RowColour(0), QColor(0, 90, 200));  // the QL-4m's colour
    EXPECT_EQ(messages().GetTabControl()->currentIndex(), 1);      // activated

    COutputTab& module = messageTab(2);
    ASSERT_EQ(module.m_LineCount, 1);
    EXPECT_EQ(Row(module, 0), (std::vector<std::string>{"", ""}));

    // The tabs take their instruments' colours, the general tab grey.
    COLORREF colour = 0;
    CColourTabBar* bar = messages().GetTabControl()->GetTabBar();
    EXPECT_TRUE(bar->GetTabColour(0, &colour));
    EXPECT_EQ(colour, RGB(0x70, 0x70, 0x70));
    EXPECT_TRUE(bar->GetTabColour(2, &colour));
    EXPECT_EQ(colour, RGB(0, 140, 70));
    EXPECT_EQ(messages().GetTabControl()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(general.GetModel()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Information"));
    EXPECT_EQ(ql.GetModel()->columnCount(), 2);
}

TEST_F(OutputPanes, AnInstrumentTabInFrontShowsItsLinesInItsOwnColumns)
{
    // Without a general tab an instrument's tab may be the first; its lines keep its columns.
    frame().RemoveOutputTabs(0);
    frame().AddOutputTab("QL-4m first", 1, 0);
    frame().AddMessageLine("ready", 9, 1, 0, 0);
    // Index 0 is otherwise the general tab with three columns. The layout must follow the tab's
    // instrument and not its position.
    COutputTab& tab = messageTab(0);
    ASSERT_EQ(tab.m_LineCount, 1);
    EXPECT_EQ(Row(tab, 0), (std::vector<std::string>{"Init", "ready"}));
}

TEST_F(OutputPanes, MessageLinesFromOtherThreadsArePosted)
{
    std::thread worker([this] { frame().AddMessageLine("from a worker", 1, OutputGeneralId, 0, 0); });
    // After the join the call has surely finished, so the count of 0 below shows that the line is
    // waiting for the UI thread and is not merely late.
    worker.join();
    EXPECT_EQ(messageTab(0).m_LineCount, 0);
    Pump();
    ASSERT_EQ(messageTab(0).m_LineCount, 1);
    EXPECT_EQ(Row(messageTab(0), 0)[2], "from a worker");
}

TEST_F(OutputPanes, TabsStayInStepThroughAMiddleRemovalAndRefuseASixth)
{
    COutputWnd& pane = monitor();
    ASSERT_EQ(pane.GetTabCount(), 3);
    m_App.AddInstrument(3, "Zorvan", "QL-6", RGB(170, 40, 40));
    m_App.AddInstrument(-102, "MIDI", "Controller 2", 0);
    m_App.AddInstrument(-103, "MIDI", "Controller 3", 0);

    // Remove the middle tab (the sound module's); the next tab lands behind the others.
    EXPECT_EQ(pane.RemoveTab(0, 1), 0);
    EXPECT_EQ(pane.GetTabCount(), 2);
    EXPECT_EQ(pane.AddTab("QL-6", 3, 1), 0);
    ASSERT_EQ(pane.GetTabCount(), 3);
    std::vector<QString> labels;
    for (int i = 0; i < pane.GetTabCount(); ++i) {
        labels.push_back(pane.GetTabControl()->tabText(i));
        // The pane's own list and the control must hold the same widget at each index, because
        // events use the one and the user's selection the other.
        EXPECT_EQ(pane.GetTabControl()->widget(i), pane.GetTab(i));  // slot i is tab i
    }
    EXPECT_EQ(labels, (std::vector<QString>{"QL-4m", "Controller 1", "QL-6"}));

    // Events and selection reach the right tabs.
    Event(3, {0x90, 60, 1});
    Event(-101, {0x90, 60, 1});
    Event(-101, {0x80, 60, 1});
    Event(0, {0x90, 60, 1});  // its tab is gone
    Pump();
    EXPECT_EQ(pane.GetTab(2)->m_InstrumentId, 3);
    EXPECT_EQ(pane.GetTab(2)->m_LineCount, 1);
    EXPECT_EQ(pane.GetTab(1)->m_LineCount, 2);
    EXPECT_EQ(pane.GetTab(0)->m_LineCount, 0);
    // Activating goes by instrument id, not by index: id 3 is at index 2.
    frame().ActivateOutputTab(3, 0, 1);
    EXPECT_EQ(pane.GetTabControl()->currentIndex(), 2);
    EXPECT_EQ(pane.GetActiveMonitorTab(), pane.GetTab(2));

    // Five at most.
    EXPECT_EQ(pane.AddTab("Controller 2", -102, 1), 0);
    EXPECT_EQ(pane.AddTab("Controller 3", -103, 1), 0);
    // The tab of instrument 0 was removed above, so -1 comes from the limit of five and not from a
    // tab that already exists.
    EXPECT_EQ(pane.AddTab("Cantara-2", 0, 1), -1);
    EXPECT_EQ(pane.GetTabCount(), 5);

    // Ids outside the instruments are ignored; an id without tab is -2.
    EXPECT_EQ(pane.RemoveTab(5, 1), 0);
    // 2 is the id of an instrument, but one without a tab, so it is told apart from 5, which is
    // ignored with 0.
    EXPECT_EQ(pane.RemoveTab(2, 1), -2);
    EXPECT_EQ(pane.GetTabCount(), 5);
    // Removing the first, then the last keeps the others in step.
    EXPECT_EQ(pane.RemoveTab(1, 1), 0);
    EXPECT_EQ(pane.RemoveTab(-103, 1), 0);
    ASSERT_EQ(pane.GetTabCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pane.GetTabControl()->widget(i), pane.GetTab(i));
    EXPECT_EQ(pane.GetTab(0)->m_InstrumentId, -101);
    EXPECT_EQ(pane.GetTab(2)->m_InstrumentId, -102);
    EXPECT_EQ(frame().RemoveOutputTabs(1), 0);
    EXPECT_EQ(pane.GetTabCount(), 0);
    // With no tab left there is no active one either, so callers must expect a null pointer.
    EXPECT_EQ(pane.GetActiveMonitorTab(), nullptr);
}

TEST_F(OutputPanes, ListIdsFollowTheInstrumentGroups)
{
    // The group times 256 plus a number within it: QL-4m gives 256, the sound module 513 and
    // controller -101, in group 0, gives 2.
    EXPECT_EQ(CWnd::GetControlId(monitor().GetTab(0)), 1 * 256);      // QL-4m
    EXPECT_EQ(CWnd::GetControlId(monitor().GetTab(1)), 2 * 256 + 1);  // sound module
    EXPECT_EQ(CWnd::GetControlId(monitor().GetTab(2)), 2);            // controller 1
}

TEST_F(OutputPanes, Screenshots)
{
    frame().resize(1400, 860);
    frame().SetOutputPaneAutoHide(FALSE, 1, 'r');  // docked, to be drawn on its own
    frame().ShowOutputPane(TRUE, 1);
    frame().ActivateOutputTab(1, 0, 1);
    frame().resizeDocks({&monitor()}, {760}, Qt::Horizontal);
    const std::vector<std::vector<BYTE>> traffic = {
        {0x90, 60, 100}, {0x90, 64, 90}, {0xB0, 0, 5}, {0xB0, 32, 0}, {0xC0, 10}, {0xB0, 7, 110},
        {0xE0, 0, 70},   {0x80, 60, 0},  {0x90, 64, 0}, {0xA0, 60, 20}, {0xD0, 30},   {0xF8}};
    // The key has no LSB because the directions alternate: the MSB 5 and the program change are
    // sent, while the LSB between them is received and goes to the other memory.
    m_App.Find(1)->sounds[10 | 5 << 8 | 0xFF << 16] = "Warm Strings";
    int direction = 0;
    // Flips before each call, so the first message is sent, the second received, and so on. Both
    // directions' colours and images thus appear in the pictures.
    for (const auto& message : traffic)
        Event(1, message, direction ^= 1);
    Event(1, SysEx(20), 1);
    Pump();
    // The same rows are drawn twice, first coloured by event type, then by direction. Redraw
    // applies the mode that was set directly on the tab.
    monitor().GetTab(0)->m_ColourMode = 2;
    monitor().GetTab(0)->Redraw();
    // Checks only that a picture was made. How it looks is not compared.
    EXPECT_FALSE(SaveScreenshot(&monitor(), "monitor-colours-events").isNull());
    monitor().GetTab(0)->m_ColourMode = 1;
    monitor().GetTab(0)->Redraw();
    EXPECT_FALSE(SaveScreenshot(&monitor(), "monitor-colours-directions").isNull());
}
