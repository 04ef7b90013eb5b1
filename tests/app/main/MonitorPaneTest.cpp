// The MIDI monitor of the started program slides out at a readable width, wide enough for its
// columns, and is sized on its inner edge; while its switches are on it lists every message sent to
// and received from the instruments, slid out or not. A controller's SysEx reaches its THRU target
// and the controller's tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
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
    // The message sender opened on a file of `count` messages, every message of it chosen, aimed at
    // the instrument whose model its list names.
    struct SENDER {
        CDialogMessageSenderMIDI* dialog = nullptr;
        QComboBox* instruments = nullptr;
        QComboBox* which = nullptr;
    };
    void OpenSender(const std::string& file, int count, SENDER* out)
    {
        m_Vexa.World().FileDialogs().PushChoice(file);
        Command(ID_MESSAGE_SENDER_FILES);
        out->dialog = m_App->m_App.m_DlgMessageSender[1].get();
        ASSERT_NE(out->dialog, nullptr);
        ASSERT_TRUE(SettleUntil([&] { return out->dialog->GetMessages().Count() == count; }, 10000));
        out->instruments = qobject_cast<QComboBox*>(FindDlgItem(out->dialog, IDC_SENDER_INSTRUMENT));
        out->which = qobject_cast<QComboBox*>(FindDlgItem(out->dialog, IDC_SENDER_CHOICE[0]));
        ASSERT_TRUE(out->instruments && out->which);
    }
    void AimSender(const SENDER& sender, const char* model, int id)
    {
        sender.instruments->setCurrentIndex(sender.instruments->findText(QString::fromLatin1(model), Qt::MatchEndsWith));
        ASSERT_EQ(sender.dialog->GetTargetId(), id);
        sender.which->setCurrentIndex(sender.which->count() - 1);  // every message of the file
    }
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
    SENDER sender;
    ASSERT_NO_FATAL_FAILURE(OpenSender(file, 6, &sender));
    ASSERT_NO_FATAL_FAILURE(AimSender(sender, "Cantara 2", INSTRUMENT_SOUND_MODULE));
    m_Cantara.ClearTrace();
    ClickDlgItem(sender.dialog, IDC_SENDER_SEND);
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

// A file for the message sender whose first three lines make one SysEx of 600 bytes (a message of
// the file holds at most 200), sent to each instrument, and a fourth line that begins a SysEx and
// never ends it: the instrument receives each whole (the program ends the second with F7 when its
// rest does not come), and its tab lists each once as sent, whole, and none of their pieces.
TEST_F(MonitorTrafficTest, ASysExTheMessageSenderSendsInPiecesIsListedOnceWhole)
{
    const Bytes whole = BulkDump(600, 7);
    const Bytes open{0xF0, 0x7D, 0x05, 0x06};
    const Bytes ended{0xF0, 0x7D, 0x05, 0x06, 0xF7};
    std::string text;
    for (size_t first = 0; first < whole.size(); first += 200) {
        text += " \"Piece " + std::to_string(first / 200 + 1) + "\"";
        for (size_t i = first; i < first + 200; ++i) {
            char byte[4];
            std::snprintf(byte, sizeof(byte), " %02X", whole[i]);
            text += byte;
        }
        text += "\n";
    }
    text += " \"Open\" F0 7D 05 06\n";
    const std::string file = m_Vexa.World().File("long.mmh");
    ASSERT_TRUE(WriteWholeFile(file, text));
    SENDER sender;
    ASSERT_NO_FATAL_FAILURE(OpenSender(file, 4, &sender));

    struct Case {
        int id;
        const char* model;
        CInstrumentPeer* peer;
    };
    const Case cases[] = {{INSTRUMENT_QL_4M, "QL-4m", &m_QL}, {INSTRUMENT_SOUND_MODULE, "Cantara 2", &m_Cantara}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        COutputTab* tab = ShowTab(c.id);
        ASSERT_NE(tab, nullptr);
        Command(ID_MONITOR_MIDI_OUT);
        ASSERT_TRUE(tab->m_pMonitorState->monitorOut.load());
        ASSERT_NO_FATAL_FAILURE(AimSender(sender, c.model, c.id));
        c.peer->ClearTrace();
        const size_t before = Listed(tab, 1).size();
        ClickDlgItem(sender.dialog, IDC_SENDER_SEND);
        const std::vector<Bytes> expected{whole, ended};
        EXPECT_TRUE(SettleUntil([&] { return OfTheStream(c.peer->Received()).size() >= 2; }, 10000));
        EXPECT_EQ(OfTheStream(c.peer->Received()), expected);
        EXPECT_EQ(c.peer->Malformed(), 0u);
        EXPECT_TRUE(SettleUntil([&] { return OfTheStream(ListedSince(tab, 1, before)).size() >= 2; }, 10000));
        const std::vector<Bytes> listed = ListedSince(tab, 1, before);
        EXPECT_EQ(OfTheStream(listed), expected);
        EXPECT_EQ(PiecesListed(listed, expected), 0u) << listed.size() << " messages listed as sent";
    }
    Command(ID_MESSAGE_SENDER_FILES);
}

// What each instrument sends of its own, back to back: the QL-4m its MFX 1 block as one data set of
// 413 bytes, a note and a bulk dump of 4,000 bytes; the Cantara-2 a bulk dump, a note and a SysEx of
// 300 bytes. Each tab lists them once as received, whole, in order, and none of their pieces; the
// QL-4m's block is taken into the arranger's model.
TEST_F(MonitorTrafficTest, TheInstrumentsLongSysExAreListedOnceWhole)
{
    // The MFX 1 block: type 9, sends 11, 22, 33; from byte 17 on the parameters 3 to 31 as four
    // nibbles each (5), then zeros.
    std::vector<BYTE> block(400, 0);
    block[0] = 9;
    block[1] = 11;
    block[2] = 22;
    block[3] = 33;
    for (size_t at = 17; at < 17 + 29 * 4; at += 4) {
        block[at] = 0x08;
        block[at + 3] = 0x05;
    }
    struct Case {
        int id;
        const char* model;
        CInstrumentPeer* peer;
        std::function<bool()> send;
    };
    const Case cases[] = {
        {INSTRUMENT_QL_4M, "QL-4m", &m_QL,
         [&] {
             return m_QL.PanelSendDataSet({0x18, 0x00, 0x02, 0x00}, block) && m_QL.Send({0x90, 0x40, 0x64}) &&
                    m_QL.Send(BulkDump(4000, 1));
         }},
        {INSTRUMENT_SOUND_MODULE, "Cantara 2", &m_Cantara,
         [&] { return m_Cantara.Send(BulkDump(4000, 2)) && m_Cantara.Send({0x90, 0x41, 0x64}) && m_Cantara.Send(BulkDump(300, 3)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        COutputTab* tab = ShowTab(c.id);
        ASSERT_NE(tab, nullptr);
        Command(ID_MONITOR_MIDI_IN);
        ASSERT_TRUE(tab->m_pMonitorState->monitorIn.load());
        c.peer->ClearTrace();
        const size_t before = Listed(tab, 0).size();
        ASSERT_TRUE(c.send());
        ASSERT_TRUE(c.peer->WaitForTrace(3, PeerDirection::Sent));
        const std::vector<Bytes> sent = Of(c.peer->Trace(), PeerDirection::Sent);
        ASSERT_EQ(sent.size(), 3u);
        ASSERT_GT(sent[0].size(), 256u);
        const auto listedInARun = [&] {
            const std::vector<Bytes> listed = ListedSince(tab, 0, before);
            return std::search(listed.begin(), listed.end(), sent.begin(), sent.end()) != listed.end();
        };
        EXPECT_TRUE(SettleUntil(listedInARun, 10000)) << ListedSince(tab, 0, before).size() << " messages listed";
        const std::vector<Bytes> listed = ListedSince(tab, 0, before);
        for (const Bytes& message : sent)
            EXPECT_EQ(std::count(listed.begin(), listed.end(), message), 1) << message.size() << " bytes";
        EXPECT_EQ(PiecesListed(listed, sent), 0u) << listed.size() << " messages listed as received";
    }
    const CEffectUnit unit = QL().GetEffectUnit(QL_UNIT_MFX_1);
    EXPECT_EQ(unit.m_Type, 9);
    EXPECT_EQ(unit.GetParameter(0), 11);
    EXPECT_EQ(unit.GetParameter(2), 33);
    EXPECT_EQ(unit.GetParameter(3), 5);
    EXPECT_EQ(unit.GetParameter(31), 5);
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
