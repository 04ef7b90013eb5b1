// The program connecting anew with the simulated QL-4m and QL-3: an arranger chosen in the menu
// "Instrument" is connected in the mode of its settings dialog (the current one too), with its
// panels, part rows and message; after Global Settings OK the parts keep their MIDI channels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QTreeWidgetItem>

#include "app/application/AppWindows.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/shared/CommandIds.h"
#include "app/ui/dialogs/SettingsDialogIds.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CViewTree.h"
#include "app/ui/views/ViewWords.h"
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
