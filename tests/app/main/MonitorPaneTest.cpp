// The MIDI monitor of the started program slides out at a readable width, wide enough for its
// columns, and is sized on its inner edge; while its switches are on it lists every message sent to
// and received from the instruments, slid out or not. A controller's SysEx reaches its THRU target
// and the controller's tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QToolButton>

#include "app/main/CVexaApp.h"
#include "app/shared/CommandIds.h"
#include "app/shared/OperationMode.h"
#include "app/ui/dialogs/CDialogMessageSenderMIDI.h"
#include "app/ui/dialogs/MidiDialogIds.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/COutputTab.h"
#include "app/ui/frame/COutputWnd.h"
#include "app/ui/frame/COutputWndToolBar.h"
#include "app/ui/frame/FrameIds.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/CAutoHideBar.h"
#include "platform/ui/CColourTabWidget.h"
#include "tests/app/main/BothInstrumentsProgram.h"
#include "tests/app/main/ControllerThru.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CCantaraPeer.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TextFit.h"

namespace {

void Settle()
{
    for (int i = 0; i < 5; ++i) {
        PumpUIThread();
        QApplication::processEvents();
    }
}

using Bytes = std::vector<BYTE>;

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

namespace {

// Both instruments with their monitor tabs; the monitor slid in, as the program starts.
class MonitorTrafficTest : public BothInstrumentsProgramTest {
protected:
    void Configure(CWorkspaceSettings& settings) override
    {
        BothInstrumentsProgramTest::Configure(settings);
        settings.m_WindowRect = {0, 0, 1600, 1000};
    }

    COutputWnd* Monitor() { return Frame()->GetMonitorWnd(); }
    QToolButton* SideTab() { return Frame()->GetAutoHideBar(Monitor()->GetAutoHideEdge())->GetButton(Monitor()); }
    // A click on the monitor's tab at the frame's edge, and the end of its slide.
    void ClickSideTab()
    {
        QToolButton* tab = SideTab();
        ASSERT_NE(tab, nullptr);
        tab->click();
        // The slide's time run out at once: the animation timer of a program started after another
        // in the same test process does not always tick.
        auto* slide = Monitor()->GetContent()->parentWidget()->findChild<QPropertyAnimation*>();
        ASSERT_NE(slide, nullptr);
        if (slide->state() == QAbstractAnimation::Running)
            slide->setCurrentTime(slide->totalDuration());
        Settle();
        ASSERT_EQ(slide->state(), QAbstractAnimation::Stopped);
    }
    void SlideIn()
    {
        if (Monitor()->IsPaneVisible())
            ClickSideTab();
        ASSERT_FALSE(Frame()->IsOutputPaneVisible(1));
    }
    COutputTab* ShowTab(int id) { return ShowMonitorTab(Frame(), id); }
    static std::vector<Bytes> Of(const std::vector<PeerTraceEntry>& trace, PeerDirection direction)
    {
        std::vector<Bytes> messages;
        for (const PeerTraceEntry& entry : trace)
            if (entry.direction == direction)
                messages.push_back(entry.bytes);
        return messages;
    }
    // The controller board sends controller 10 = 1 on all sixteen channels to the instrument.
    void SendControllers(const char* model)
    {
        Command(ID_MESSAGE_SENDER_CONTROLLERS);
        CDialogMessageSenderMIDI* board = m_App->m_App.m_DlgMessageSender[0].get();
        ASSERT_NE(board, nullptr);
        auto* instruments = qobject_cast<QComboBox*>(FindDlgItem(board, IDC_SENDER_INSTRUMENT));
        auto* channels = qobject_cast<QComboBox*>(FindDlgItem(board, IDC_SENDER_CHANNEL));
        auto* slot = qobject_cast<QComboBox*>(FindDlgItem(board, IDC_SENDER_CHOICE[2]));
        ASSERT_TRUE(instruments && channels && slot);
        instruments->setCurrentIndex(instruments->findText(QString::fromLatin1(model), Qt::MatchEndsWith));
        ASSERT_GE(instruments->currentIndex(), 0) << model << " among " << instruments->count() << ": "
                                                  << instruments->itemText(0).toStdString();
        channels->setCurrentIndex(channels->findText(QStringLiteral("All Channels")));
        slot->setCurrentIndex(11);  // controller 10
        if (board->Settings().slotValue[2] == 0)
            ClickDlgItem(board, IDC_SENDER_PLUS + 2);
        ClickDlgItem(board, IDC_SENDER_SEND);
        Command(ID_MESSAGE_SENDER_CONTROLLERS);
    }
};

}  // namespace

// "Monitor MIDI OUT" and "Monitor MIDI IN" ticked on each instrument's tab with the monitor slid
// in: everything sent to the instrument and everything it sends is listed, in order, and is there
// when the monitor is opened by its tab at the edge, the last row in sight.
TEST_F(MonitorTrafficTest, AHiddenMonitorListsEverythingSentAndReceivedWhileMonitoring)
{
    struct Case {
        int id;
        const char* model;
        CInstrumentPeer* peer;
    };
    const Case cases[] = {{INSTRUMENT_QL_4M, "QL-4m", &m_QL}, {INSTRUMENT_SOUND_MODULE, "Cantara 2", &m_Cantara}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        ASSERT_NO_FATAL_FAILURE(SlideIn());
        COutputTab* tab = ShowTab(c.id);
        ASSERT_NE(tab, nullptr);
        ASSERT_FALSE(tab->m_pMonitorState->monitorOut.load() || tab->m_pMonitorState->monitorIn.load());
        Command(ID_MONITOR_MIDI_OUT);
        Command(ID_MONITOR_MIDI_IN);
        ASSERT_TRUE(tab->m_pMonitorState->monitorOut.load() && tab->m_pMonitorState->monitorIn.load());
        c.peer->ClearTrace();

        // Three sends of the board, 48 messages; twenty notes played on the instrument.
        for (int i = 0; i < 3; ++i)
            ASSERT_NO_FATAL_FAILURE(SendControllers(c.model));
        ASSERT_TRUE(c.peer->WaitForTrace(48));
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(c.peer->Send({0x90, static_cast<BYTE>(48 + i), static_cast<BYTE>(i % 2 ? 100 : 0)}));
        ASSERT_FALSE(Frame()->IsOutputPaneVisible(1));
        ASSERT_TRUE(c.peer->WaitForTrace(20, PeerDirection::Sent));
        // What the instrument got and sent meanwhile is listed in a run, in order (the program's own
        // traffic of the moments before and after around it).
        const std::vector<PeerTraceEntry> trace = c.peer->Trace();
        const std::vector<Bytes> got = Of(trace, PeerDirection::Received);
        const std::vector<Bytes> sent = Of(trace, PeerDirection::Sent);
        ASSERT_TRUE(SettleUntil([&] { return Listed(tab, 1).size() >= got.size() && Listed(tab, 0).size() >= sent.size(); },
                                10000))
            << Listed(tab, 1).size() << " of " << got.size() << " sent and " << Listed(tab, 0).size() << " of "
            << sent.size() << " received listed";
        const std::vector<Bytes> listedOut = Listed(tab, 1);
        const std::vector<Bytes> listedIn = Listed(tab, 0);
        EXPECT_NE(std::search(listedOut.begin(), listedOut.end(), got.begin(), got.end()), listedOut.end());
        EXPECT_NE(std::search(listedIn.begin(), listedIn.end(), sent.begin(), sent.end()), listedIn.end());
        const int rows = tab->GetModel()->rowCount();
        EXPECT_GE(rows, 48 + 20);

        // Opened by its tab at the edge: every row there, the last in sight.
        ClickSideTab();
        ASSERT_TRUE(Frame()->IsOutputPaneVisible(1));
        EXPECT_GE(tab->GetModel()->rowCount(), rows);  // and what came since
        const QRect last = tab->visualRect(tab->GetModel()->index(tab->GetModel()->rowCount() - 1, 0));
        EXPECT_TRUE(tab->viewport()->rect().intersects(last)) << last.y() << " of " << tab->viewport()->height();
        GrabWindow(Frame(), c.id == INSTRUMENT_QL_4M ? "monitor-listed-ql4m" : "monitor-listed-cantara2");

        Command(ID_MONITOR_MIDI_OUT);
        Command(ID_MONITOR_MIDI_IN);
    }
}

// Both MIDI Monitor menu items ticked with the Cantara-2's tab in front, then the message sender
// sends a file of six messages to the module: its tab lists all six as sent, in order. The items
// switch the monitors of the tab in front, and its OUT and IN buttons show them.
TEST_F(MonitorTrafficTest, AMessageFileSentToTheModuleIsListedOnItsTab)
{
    ASSERT_NO_FATAL_FAILURE(SlideIn());
    COutputWndToolBar* buttons = Monitor()->GetToolBar();
    ASSERT_NE(buttons, nullptr);
    const auto ticked = [&](UINT id) {
        buttons->UpdateCommandStates();
        return buttons->FindButton(id)->isChecked();
    };
    const auto buttonsOn = [&] { return ticked(ID_MONITOR_MIDI_OUT) && ticked(ID_MONITOR_MIDI_IN); };
    // The menu's items act on the tab in front: the module's, then the arranger's, each on its own.
    COutputTab* tab = ShowTab(INSTRUMENT_SOUND_MODULE);
    ASSERT_NE(tab, nullptr);
    EXPECT_FALSE(ticked(ID_MONITOR_MIDI_OUT) || ticked(ID_MONITOR_MIDI_IN));
    Command(ID_MONITOR_MIDI_OUT);
    Command(ID_MONITOR_MIDI_IN);
    EXPECT_TRUE(buttonsOn());
    ASSERT_NE(ShowTab(INSTRUMENT_QL_4M), nullptr);
    EXPECT_FALSE(ticked(ID_MONITOR_MIDI_OUT) || ticked(ID_MONITOR_MIDI_IN));
    Command(ID_MONITOR_MIDI_OUT);
    Command(ID_MONITOR_MIDI_IN);
    EXPECT_TRUE(buttonsOn());
    ASSERT_EQ(ShowTab(INSTRUMENT_SOUND_MODULE), tab);
    EXPECT_TRUE(buttonsOn());

    const std::string file = m_Vexa.World().File("module.mmh");
    ASSERT_TRUE(WriteWholeFile(file, " \"Volume\" B0;07;64;\n \"Pan\" B1;0A;30;\n \"Program\" C2;05;\n"
                                     " \"Reverb\" F0 41 10 42 12 40 01 30 04 CS F7\n \"Note\" 93;3C;64;\n"
                                     " \"Off\" 83;3C;00;\n"));
    m_Vexa.World().FileDialogs().PushChoice(file);
    Command(ID_MESSAGE_SENDER_FILES);
    CDialogMessageSenderMIDI* sender = m_App->m_App.m_DlgMessageSender[1].get();
    ASSERT_NE(sender, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return sender->GetMessages().Count() == 6; }, 10000));
    auto* instruments = qobject_cast<QComboBox*>(FindDlgItem(sender, IDC_SENDER_INSTRUMENT));
    auto* which = qobject_cast<QComboBox*>(FindDlgItem(sender, IDC_SENDER_CHOICE[0]));
    ASSERT_TRUE(instruments && which);
    instruments->setCurrentIndex(instruments->findText(QStringLiteral("Cantara 2"), Qt::MatchEndsWith));
    ASSERT_EQ(sender->GetTargetId(), INSTRUMENT_SOUND_MODULE);
    which->setCurrentIndex(which->count() - 1);  // every message of the file
    m_Cantara.ClearTrace();
    ClickDlgItem(sender, IDC_SENDER_SEND);
    ASSERT_TRUE(m_Cantara.WaitForTrace(6));
    const std::vector<Bytes> got = Of(m_Cantara.Trace(), PeerDirection::Received);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_TRUE(SettleUntil(
        [&] {
            const std::vector<Bytes> listed = Listed(tab, 1);
            return std::search(listed.begin(), listed.end(), got.begin(), got.end()) != listed.end();
        },
        10000))
        << Listed(tab, 1).size() << " sent messages listed";
    Command(ID_MESSAGE_SENDER_FILES);
    // Unticked with the module's tab in front, its monitors are off; the arranger's stay on.
    Command(ID_MONITOR_MIDI_OUT);
    Command(ID_MONITOR_MIDI_IN);
    EXPECT_FALSE(ticked(ID_MONITOR_MIDI_OUT) || ticked(ID_MONITOR_MIDI_IN));
    ASSERT_NE(ShowTab(INSTRUMENT_QL_4M), nullptr);
    EXPECT_TRUE(buttonsOn());
}

// The monitor opened by a click on its tab at the frame's edge is wide enough for all its columns,
// every caption whole, the first time and the next (after it slid in again).
TEST_F(MonitorTrafficTest, TheSideTabOpensTheMonitorWideEnoughForItsColumns)
{
    ASSERT_NO_FATAL_FAILURE(SlideIn());
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        ClickSideTab();
        ASSERT_TRUE(Monitor()->IsSlidOut());
        QWidget* panel = Monitor()->GetContent()->parentWidget();
        COutputTab* tab = Monitor()->GetActiveMonitorTab();
        ASSERT_TRUE(panel && tab);
        ASSERT_GT(tab->GetModel()->columnCount(), 12);
        EXPECT_EQ(tab->horizontalScrollBar()->maximum(), 0)
            << "the panel is " << panel->width() << " wide, the list shows " << tab->viewport()->width() << " of "
            << tab->ColumnsWidth();
        EXPECT_EQ(CutTexts(panel), std::vector<std::string>());
        if (opening == 0)
            GrabWindow(Frame(), "monitor-slid-out");
        ClickSideTab();
        ASSERT_FALSE(Monitor()->IsPaneVisible());
    }
}

namespace {

// The controller's THRU target is the QL-4m; the program started in the mode of the parameter.
class ControllerSysExTest : public ArrangerWithKeysTest<CCantaraPeer>, public ::testing::WithParamInterface<int> {
protected:
    int StartMode() const override { return GetParam(); }
};

}  // namespace

// A GS parameter set (master volume) played on the controller reaches the arranger through THRU
// and is listed as received on the controller's monitor tab: after the start, after Re-Connect and
// after Global Settings -> OK.
TEST_P(ControllerSysExTest, AControllersSysExReachesItsThruTargetAndTheMonitor)
{
    const Bytes masterVolume = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x7F, 0x3D, 0xF7};
    m_Vexa.Boxes().Clear();
    const struct {
        const char* road;
        UINT command;  // 0: none
    } roads[] = {{"the start", 0}, {"Re-Connect", ID_MIDI_RECONNECT}, {"Global Settings", ID_GLOBAL_SETTINGS}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        if (road.command == ID_GLOBAL_SETTINGS) {
            // With the monitor on, the settings ask first to end the monitoring: Yes.
            m_Vexa.Boxes().Push(IDYES);
            m_Vexa.World().Modals().Push([](QDialog* dialog) { ClickDlgItem(dialog, IDOK); });
        }
        if (road.command)
            Command(road.command);
        EXPECT_EQ(m_Vexa.World().Modals().Unanswered(), 0);
        if (road.command == ID_GLOBAL_SETTINGS) {
            EXPECT_EQ(m_Vexa.Boxes().Count(), 1u);
            EXPECT_NE(m_Vexa.Boxes().LastText().find("Terminate the recording and monitoring?"), std::string::npos)
                << m_Vexa.Boxes().LastText();
            m_Vexa.Boxes().Clear();
        }
        COutputTab* tab = ShowMonitorTab(Frame(), kKeysController);
        ASSERT_NE(tab, nullptr);
        if (!tab->m_pMonitorState->monitorIn.load())
            Command(ID_MONITOR_MIDI_IN);
        ASSERT_TRUE(tab->m_pMonitorState->monitorIn.load());
        const auto listedNow = [&] {
            const std::vector<Bytes> listed = Listed(tab, 0);
            return std::count(listed.begin(), listed.end(), masterVolume);
        };
        const auto before = listedNow();
        m_QL.ClearTrace();

        ASSERT_TRUE(m_Keys.Send(masterVolume));
        EXPECT_TRUE(SettleUntil(
            [&] {
                const std::vector<Bytes> received = m_QL.Received();
                return std::find(received.begin(), received.end(), masterVolume) != received.end();
            },
            10000))
            << "the arranger did not receive it";
        EXPECT_TRUE(SettleUntil([&] { return listedNow() == before + 1; }, 10000))
            << listedNow() - before << " rows of it on the controller's tab";
    }
    EXPECT_EQ(m_Vexa.Boxes().Count(), 0u) << m_Vexa.Boxes().LastText();
}

INSTANTIATE_TEST_SUITE_P(Modes, ControllerSysExTest,
                         ::testing::Values(OPERATION_MODE_STYLES_INSTRUMENT, OPERATION_MODE_STYLES_THRU,
                                           OPERATION_MODE_SONGS_THRU));
