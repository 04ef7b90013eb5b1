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
