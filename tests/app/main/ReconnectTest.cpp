// The program connecting anew with the simulated QL-4m and QL-3: an arranger chosen in the menu
// "Instrument" is connected in the mode of its settings dialog (the current one too), with its
// panels, part rows and message; after Global Settings OK the parts keep their MIDI channels. With
// a controller enabled, switching the arranger (menu or Global Settings) keeps the controller's
// port, names the chosen arranger on the panes' tabs and asks nothing when nothing is wrong; with
// the arranger's cable pulled and plugged in again, "Connect" connects it and keeps the controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QThread>
#include <QTreeWidgetItem>

#include "app/application/AppWindows.h"
#include "app/application/SettingsDialogRules.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/shared/CommandIds.h"
#include "app/ui/dialogs/SettingsDialogIds.h"
#include "app/ui/frame/COutputTab.h"
#include "app/ui/frame/COutputWnd.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CViewTree.h"
#include "app/ui/views/ViewWords.h"
#include "platform/midi/MidiApi.h"
#include "platform/midi/VirtualMidi.h"
#include "platform/ui/CColourTabWidget.h"
#include "platform/ui/CComboBox.h"
#include "tests/app/main/ArrangerProgram.h"

namespace {

QLPeerSettings QL3Settings()
{
    QLPeerSettings settings;
    settings.model = QLModel::QL3;
    return settings;
}

class ReconnectTest : public ArrangerProgramTest {
protected:
    void SetUp() override
    {
        m_QL3.OpenVirtual("QL-3");
        ArrangerProgramTest::SetUp();
    }
    void TearDown() override
    {
        ArrangerProgramTest::TearDown();
        m_QL3.Close();
    }
    // The QL-3 has its devices, but is not enabled.
    void Configure(CWorkspaceSettings& settings) override
    {
        VexaWorld::Enable(settings, INSTRUMENT_QL_3, "QL-3");
        settings.GetInstrumentSettings(INSTRUMENT_QL_3)->m_Enabled = 0;
        settings.m_WindowRect = {0, 0, 1280, 800};
    }

    CMiruvoApp& App() { return m_App->m_App; }
    // The text of a row of the Part View (rebuilt first); empty when the row is not there.
    std::string Row(int id, int part, int node)
    {
        CPartView* pane = Frame()->GetPartView();
        pane->FillPartView();
        QTreeWidgetItem* item = pane->GetTree()->FindItem(CPartView::MakeItemData(part, -1, id, node, nullptr));
        return item ? item->text(0).toStdString() : std::string();
    }
    int PanelWindows(int id)
    {
        int count = 0;
        for (const PANEL_DOCUMENT& document : App().m_pWindows->GetPanelDocuments())
            count += document.Page.InstrumentId == id;
        return count;
    }

    CQLArrangerPeer m_QL3{QL3Settings()};
};

// The same with controller 1 enabled on the device "Ctrl", aimed at the QL-4m.
class ReconnectControllerTest : public ReconnectTest {
protected:
    static constexpr int kController = INSTRUMENT_CONTROLLER_1;

    void SetUp() override
    {
        m_Ctrl.OpenVirtual("Ctrl");
        ReconnectTest::SetUp();
    }
    void TearDown() override
    {
        ReconnectTest::TearDown();
        m_Ctrl.Close();
    }
    void Configure(CWorkspaceSettings& settings) override
    {
        ReconnectTest::Configure(settings);
        INSTRUMENT_SETTINGS* ctrl = settings.GetInstrumentSettings(kController);
        ctrl->m_Enabled = 1;
        ctrl->m_MidiInDeviceName = "Ctrl";
        ctrl->m_ControllerTarget1 = INSTRUMENT_QL_4M;
    }

    // The labels of the tabs of a pane (0 messages, 1 MIDI monitor), in order.
    std::vector<std::string> TabLabels(int pane)
    {
        COutputWnd* window = pane == 0 ? Frame()->GetOutputWnd() : Frame()->GetMonitorWnd();
        std::vector<std::string> labels;
        for (int i = 0; i < window->GetTabCount(); ++i)
            labels.push_back(window->GetTabControl()->tabText(i).toStdString());
        return labels;
    }
    // The boxes shown since the last Clear, by text.
    std::vector<std::string> BoxTexts()
    {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : m_Vexa.Boxes().Shown())
            texts.push_back(box.text);
        return texts;
    }
    // Whether a note played on the controller reaches the arranger once.
    bool NoteReaches(CQLArrangerPeer& peer)
    {
        const std::vector<BYTE> note = {0x90, 0x3C, 0x64};
        peer.ClearTrace();
        EXPECT_TRUE(m_Ctrl.Send(note));
        const DWORD deadline = timeGetTime() + 10000;
        auto count = [&] {
            const std::vector<std::vector<BYTE>> received = peer.Received();
            return std::count(received.begin(), received.end(), note);
        };
        while (count() == 0 && timeGetTime() < deadline) {
            Settle();
            QThread::msleep(5);
        }
        // Nothing more follows.
        Settle();
        QThread::msleep(50);
        return count() == 1;
    }
    // The arranger chosen in the menu "Instrument", its settings dialog left with OK.
    void ChooseInMenu(UINT command)
    {
        m_Vexa.World().Modals().PushClick(IDOK);
        Frame()->OnCmdMsg(command);
    }
    // The arranger chosen in Global Settings, left with OK.
    void ChooseInGlobalSettings(int id)
    {
        m_Vexa.World().Modals().Push([id](QDialog* dialog) {
            auto* arrangers = dynamic_cast<CComboBox*>(FindDlgItem(dialog, IDC_SETTINGS_ARRANGER));
            ASSERT_NE(nullptr, arrangers);
            for (int i = 0; i < arrangers->GetCount(); ++i)
                if (static_cast<int>(arrangers->GetItemData(i)) == ARRANGER_ITEM_OFFSET + id)
                    arrangers->SetCurSel(i);
            ClickDlgItem(dialog, IDOK);
        });
        Frame()->OnCmdMsg(ID_GLOBAL_SETTINGS);
    }

    // The arranger's cable pulled (its ports close) and plugged in again, then "Connect PC and
    // Instruments via MIDI/USB" from the menu; the boxes are those of the command.
    void ConnectAfterReplug()
    {
        ASSERT_TRUE(VirtualMidi::Unplug("QL-4m"));
        // Both ports are told of the lost device, each on its own thread: wait until both closed.
        const DWORD deadline = timeGetTime() + 10000;
        while ((QL().ArePortsOpen(true, false) || QL().ArePortsOpen(false, true)) && timeGetTime() < deadline) {
            Settle();
            QThread::msleep(5);
        }
        ASSERT_FALSE(QL().ArePortsOpen(true, false));
        ASSERT_FALSE(QL().ArePortsOpen(false, true));
        ASSERT_FALSE(App().AreAllInstrumentsConnected());
        m_QL.OpenVirtual("QL-4m");
        m_Vexa.Boxes().Clear();
        Command(ID_MIDI_CONNECT);
    }

    CInstrumentPeer m_Ctrl;
};

// And controller 2 on the device "Held", which another program holds open.
class ReconnectHeldPortTest : public ReconnectControllerTest {
protected:
    void SetUp() override
    {
        VirtualMidi::AddInput("Held");
        for (UINT i = 0; i < midiInGetNumDevs(); ++i) {
            MIDIINCAPS caps;
            if (midiInGetDevCaps(i, &caps, sizeof(caps)) == MMSYSERR_NOERROR && std::string(caps.szPname) == "Held")
                ASSERT_EQ(MMSYSERR_NOERROR, midiInOpen(&m_Held, i, 0, 0, CALLBACK_NULL));
        }
        ASSERT_NE(nullptr, m_Held);
        ReconnectControllerTest::SetUp();
    }
    void TearDown() override
    {
        ReconnectControllerTest::TearDown();
        if (m_Held)
            midiInClose(m_Held);
    }
    void Configure(CWorkspaceSettings& settings) override
    {
        ReconnectControllerTest::Configure(settings);
        INSTRUMENT_SETTINGS* held = settings.GetInstrumentSettings(INSTRUMENT_CONTROLLER_2);
        held->m_Enabled = 1;
        held->m_MidiInDeviceName = "Held";
    }

    HMIDIIN m_Held = nullptr;
};

} // namespace

// "Instrument" -> the arranger -> OK: the chosen arranger is connected and takes its configuration,
// whether its settings dialog keeps the current mode or chooses another.
TEST_F(ReconnectTest, AnArrangerChosenInTheMenuIsConnectedInItsMode)
{
    struct Choice {
        UINT command;
        int id;
        int former;
        CQLArrangerPeer* peer;
        int modeButton;  // 0: the mode stays
        int mode;
        const char* shot;
    };
    const Choice kChoices[] = {
        {ID_SELECT_QL_3, INSTRUMENT_QL_3, INSTRUMENT_QL_4M, &m_QL3, 0, OPERATION_MODE_STYLES_INSTRUMENT,
         "reconnect-ql3-same-mode"},
        {ID_SELECT_QL_4M, INSTRUMENT_QL_4M, INSTRUMENT_QL_3, &m_QL, IDC_MODE_SONGS_LOCAL_ON, OPERATION_MODE_SONGS_INSTRUMENT,
         "reconnect-ql4m-song-mode"},
    };
    for (const Choice& c : kChoices) {
        SCOPED_TRACE(c.shot);
        c.peer->ClearTrace();
        m_Vexa.Boxes().Clear();
        const size_t restored = CountLines(LogText(), "MIDI Ports restored!");
        m_Vexa.World().Modals().Push([&](QDialog* dialog) {
            EXPECT_EQ("Settings Zorvan QL Series", dialog->windowTitle().toStdString());
            if (c.modeButton) {
                m_Vexa.World().Modals().PushClick(c.modeButton);
                ClickDlgItem(dialog, IDC_QL_CHANGE_MODE);
            }
            ClickDlgItem(dialog, IDOK);
        });
        Frame()->OnCmdMsg(c.command);
        ASSERT_TRUE(App().FindArrangerQL(c.id)->WaitForJobs(60000));
        Settle();
        EXPECT_EQ(0, m_Vexa.World().Modals().Unanswered());
        EXPECT_EQ(0u, m_Vexa.Boxes().Count()) << m_Vexa.Boxes().LastText();

        CInstrument* chosen = App().FindInstrument(c.id);
        EXPECT_TRUE(App().m_Settings.IsInstrumentEnabled(c.id));
        EXPECT_FALSE(App().m_Settings.IsInstrumentEnabled(c.former));
        EXPECT_EQ(nullptr, App().FindInstrument(c.former)->GetInputThread());
        EXPECT_EQ(c.mode, App().GetOperationMode());
        // Connected: both ports, the title not blocked, the message in the message window.
        EXPECT_TRUE(chosen->ArePortsOpen(true, true));
        EXPECT_EQ(-1, App().m_FrameTitle.Find("BLOCKED")) << App().m_FrameTitle.GetString();
        EXPECT_EQ(restored + 1, CountLines(LogText(), "MIDI Ports restored!"));
        // The configuration of the mode reached the arranger.
        EXPECT_TRUE(chosen->GetOutputThread() && OutputSent(chosen->GetOutputThread()));
        ASSERT_TRUE(c.peer->WaitForTrace(1, PeerDirection::Received, 10000));
        EXPECT_GT(c.peer->CheckedSysEx(), 0u);
        EXPECT_EQ(0u, c.peer->WrongChecksums());
        // Its panels and its rows in the Part View, with their channels.
        EXPECT_GT(PanelWindows(c.id), 0);
        EXPECT_EQ(0, PanelWindows(c.former));
        EXPECT_NE(std::string::npos, Row(c.id, 0, PART_NODE_INSTRUMENT).find(chosen->m_ModelName.GetString()));
        EXPECT_TRUE(Row(c.former, 0, PART_NODE_INSTRUMENT).empty());
        Grab(c.shot);
    }
}

// Global Settings OK connects the arranger anew: its parts keep their receive channels, the Part
// View does not read "Ch --".
TEST_F(ReconnectTest, GlobalSettingsOkKeepsThePartsChannels)
{
    auto channels = [this] {
        std::vector<int> all;
        for (int part = 0; part < QL().m_PartCount; ++part)
            all.push_back(QL().m_Parts[part]->GetRxChannel());
        return all;
    };
    const std::vector<int> before = channels();
    const int up1 = 16;  // the first tone part, on channel 4
    ASSERT_EQ(3, before[up1]);
    const std::string row = Row(INSTRUMENT_QL_4M, up1, PART_NODE_PART);
    ASSERT_NE(std::string::npos, row.find("(Ch 4)")) << row;

    m_Vexa.World().Modals().PushClick(IDOK);
    Command(ID_GLOBAL_SETTINGS);
    EXPECT_EQ(0, m_Vexa.World().Modals().Unanswered());
    ASSERT_TRUE(QL().ArePortsOpen(true, true));
    EXPECT_EQ(before, channels());
    EXPECT_EQ(row, Row(INSTRUMENT_QL_4M, up1, PART_NODE_PART));
    Grab("reconnect-global-settings");
}

// Switching the arranger and back, in the menu "Instrument" and in Global Settings, with the
// controller enabled: its port stays open once, its notes reach the arranger it is aimed at, the
// panes' tabs name the arranger chosen; while the controller is aimed at an arranger no longer
// enabled, each of its complaints is shown once.
TEST_F(ReconnectControllerTest, SwitchingTheArrangerKeepsTheControllerAndNamesTheChosenOne)
{
    struct Step {
        bool menu;  // else Global Settings
        int id;
        CQLArrangerPeer* peer;
        bool aimed;  // the controller is aimed at the arranger chosen
        const char* shot;
    };
    const Step kSteps[] = {
        {true, INSTRUMENT_QL_3, &m_QL3, false, "switch-menu-ql3"},
        {true, INSTRUMENT_QL_4M, &m_QL, true, "switch-menu-ql4m"},
        {false, INSTRUMENT_QL_3, &m_QL3, false, "switch-global-ql3"},
        {false, INSTRUMENT_QL_4M, &m_QL, true, "switch-global-ql4m"},
    };
    CController* controller = App().FindController(kController);
    ASSERT_NE(nullptr, controller);
    ASSERT_TRUE(controller->ArePortsOpen(false, true));
    ASSERT_TRUE(NoteReaches(m_QL));
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.shot);
        m_Vexa.Boxes().Clear();
        if (step.menu)
            ChooseInMenu(step.id == INSTRUMENT_QL_3 ? ID_SELECT_QL_3 : ID_SELECT_QL_4M);
        else
            ChooseInGlobalSettings(step.id);
        ASSERT_TRUE(App().FindArrangerQL(step.id)->WaitForJobs(60000));
        Settle();
        EXPECT_EQ(0, m_Vexa.World().Modals().Unanswered());
        ASSERT_TRUE(App().m_Settings.IsInstrumentEnabled(step.id));

        const std::vector<std::string> boxes = BoxTexts();
        for (const std::string& text : boxes) {
            EXPECT_EQ(std::string::npos, text.find("already open")) << text;
            EXPECT_EQ(1, std::count(boxes.begin(), boxes.end(), text)) << text;
        }
        if (step.aimed)
            EXPECT_TRUE(boxes.empty()) << m_Vexa.Boxes().LastText();
        else
            EXPECT_FALSE(boxes.empty());

        // The controller's port open (once: its notes arrive once), the chosen arranger connected.
        EXPECT_TRUE(controller->ArePortsOpen(false, true));
        EXPECT_TRUE(App().FindInstrument(step.id)->ArePortsOpen(true, true));
        EXPECT_EQ(0, App().CountClosedPorts());
        if (step.aimed)
            EXPECT_TRUE(NoteReaches(*step.peer));

        const std::string chosen = step.id == INSTRUMENT_QL_3 ? "Zorvan QL-3" : "Zorvan QL-4m";
        EXPECT_EQ((std::vector<std::string>{"General", chosen}), TabLabels(0));
        EXPECT_EQ((std::vector<std::string>{chosen, "MIDI Controller 1"}), TabLabels(1));
        // The chosen arranger's tab has the lines of its connection.
        COutputWnd* messages = Frame()->GetOutputWnd();
        EXPECT_GT(messages->GetTab(1)->m_LineCount, 0);
        messages->GetTabControl()->setCurrentIndex(1);
        m_App->ShowOutputPane(true, 0);
        Settle();
        GrabWindow(Frame(), step.shot);
    }
}

// The arranger's cable pulled and plugged in again, then "Connect PC and Instruments via MIDI/USB":
// the arranger is connected again, the controller's port stays open once, and no box tells of a
// port already open.
TEST_F(ReconnectControllerTest, ConnectOpensWhatIsClosedAndKeepsTheControllersPort)
{
    CController* controller = App().FindController(kController);
    ASSERT_NE(nullptr, controller);
    ASSERT_TRUE(controller->ArePortsOpen(false, true));
    ASSERT_TRUE(QL().ArePortsOpen(true, true));

    ASSERT_NO_FATAL_FAILURE(ConnectAfterReplug());
    ASSERT_TRUE(controller->ArePortsOpen(false, true));
    EXPECT_EQ(0, m_Vexa.World().Modals().Unanswered());
    for (const std::string& text : BoxTexts())
        EXPECT_EQ(std::string::npos, text.find("already open")) << text;
    EXPECT_TRUE(BoxTexts().empty()) << m_Vexa.Boxes().LastText();
    EXPECT_TRUE(QL().ArePortsOpen(true, true));
    EXPECT_TRUE(controller->ArePortsOpen(false, true));
    EXPECT_TRUE(App().AreAllInstrumentsConnected());
    EXPECT_EQ(0, App().CountClosedPorts());
    EXPECT_EQ(-1, App().m_FrameTitle.Find("BLOCKED")) << App().m_FrameTitle.GetString();
    EXPECT_TRUE(NoteReaches(m_QL));
    // The arranger's tab has the lines of its connection.
    COutputWnd* messages = Frame()->GetOutputWnd();
    EXPECT_GT(messages->GetTab(1)->m_LineCount, 0);
    messages->GetTabControl()->setCurrentIndex(1);
    m_App->ShowOutputPane(true, 0);
    Settle();
    GrabWindow(Frame(), "connect-after-replug");
}

// A controller's device that another program holds open is still told when the arranger is
// switched: its port is tried again and the box says so, once.
TEST_F(ReconnectHeldPortTest, APortHeldElsewhereStillGetsItsMessage)
{
    ASSERT_FALSE(App().FindController(INSTRUMENT_CONTROLLER_2)->ArePortsOpen(false, true));
    m_Vexa.Boxes().Clear();
    ChooseInMenu(ID_SELECT_QL_3);
    ASSERT_TRUE(App().FindArrangerQL(INSTRUMENT_QL_3)->WaitForJobs(60000));
    Settle();
    size_t held = 0;
    for (const std::string& text : BoxTexts()) {
        EXPECT_EQ(std::string::npos, text.find("already open")) << text;
        if (text.find("\"Held\"") != std::string::npos) {
            ++held;
            EXPECT_NE(std::string::npos, text.find("already\nbeen assigned to another application")) << text;
        }
    }
    EXPECT_EQ(1u, held);
    EXPECT_FALSE(App().FindController(INSTRUMENT_CONTROLLER_2)->ArePortsOpen(false, true));
    EXPECT_TRUE(App().FindController(kController)->ArePortsOpen(false, true));
}

// So is it when "Connect" connects the arranger again after its cable was pulled.
TEST_F(ReconnectHeldPortTest, ConnectStillTellsOfAPortHeldElsewhere)
{
    ASSERT_FALSE(App().FindController(INSTRUMENT_CONTROLLER_2)->ArePortsOpen(false, true));
    ASSERT_NO_FATAL_FAILURE(ConnectAfterReplug());
    std::vector<std::string> held;
    for (const std::string& text : BoxTexts()) {
        EXPECT_EQ(std::string::npos, text.find("already open")) << text;
        if (text.find("\"Held\"") != std::string::npos)
            held.push_back(text);
    }
    ASSERT_EQ(1u, held.size()) << m_Vexa.Boxes().LastText();
    EXPECT_NE(std::string::npos, held[0].find("already\nbeen assigned to another application")) << held[0];
    EXPECT_TRUE(QL().ArePortsOpen(true, true));
    EXPECT_FALSE(App().FindController(INSTRUMENT_CONTROLLER_2)->ArePortsOpen(false, true));
    EXPECT_TRUE(App().FindController(kController)->ArePortsOpen(false, true));
}
