// The program started with the simulated QL-4m arranger and the simulated Cantara-2 sound module
// (virtual back-end) both enabled: the fixture of the tests that play and move songs across the
// two instruments.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QComboBox>
#include <QDialog>
#include <QThread>
#include <QTreeWidgetItem>

#include "app/songs/CEditorPlayer.h"
#include "app/songs/CPlayThread.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/views/CTrackView.h"
#include "app/ui/views/CViewTree.h"
#include "app/ui/views/ViewIds.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/peers/CCantaraPeer.h"

// The text a combo box of the dialog shows; "?" without the box.
inline std::string ComboText(QDialog* dialog, int id)
{
    auto* combo = qobject_cast<QComboBox*>(FindDlgItem(dialog, id));
    return combo ? combo->currentText().toStdString() : std::string("?");
}

// Selects the entry of the combo box whose text contains the part; false when there is none.
inline bool Choose(QDialog* dialog, int id, const char* part)
{
    auto* combo = qobject_cast<QComboBox*>(FindDlgItem(dialog, id));
    if (!combo)
        return false;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).contains(QString::fromLatin1(part))) {
            combo->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

class BothInstrumentsProgramTest : public ArrangerProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SONG_EDITOR; }
    void Configure(CWorkspaceSettings& settings) override { VexaWorld::Enable(settings, 0, "Cantara-2"); }
    // With two instruments the start sends no configuration, and asks nothing.
    bool AsksSendGroups() const override { return false; }

    void SetUp() override
    {
        m_Cantara.OpenVirtual("Cantara-2");
        ArrangerProgramTest::SetUp();
        ASSERT_NE(m_App, nullptr);
        ASSERT_TRUE(m_App->m_App.m_Settings.IsInstrumentEnabled(INSTRUMENT_SOUND_MODULE));
        ASSERT_TRUE(m_App->m_App.m_Settings.IsInstrumentEnabled(INSTRUMENT_QL_4M));
        ASSERT_NE(Module().GetInputThread(), nullptr);
        ASSERT_NE(QL().GetInputThread(), nullptr);
        EXPECT_EQ(m_Vexa.World().Modals().Shown(), 0) << ::testing::PrintToString(m_Vexa.World().Modals().Titles());
    }
    void TearDown() override
    {
        ArrangerProgramTest::TearDown();
        m_Cantara.Close();
    }

    CInstrument& Module() { return m_App->m_App.m_SoundModule; }
    CEditorPlayer& Player() { return m_App->m_App.m_EditorPlayer; }
    // The sends of both instruments.
    void FlushBoth()
    {
        Flush();
        FlushModule();
    }
    // Presses Play in the Track View, waits until what should arrive has (or a bound), then Stop,
    // and waits until the player is idle.
    void PlayUntil(const std::function<bool()>& arrived)
    {
        Frame()->GetTrackView()->OnCmdMsg(ID_PLAY_SONG);
        const DWORD deadline = timeGetTime() + 20000;
        while (!arrived() && timeGetTime() < deadline) {
            Settle();
            QThread::msleep(2);
        }
        Player().OnPlayCommand(PLAY_COMMAND_STOP, -1, 0x30000);
        while (Player().GetPlayThread() && Player().GetPlayThread()->GetPlayState() != PLAY_STATE_IDLE &&
               timeGetTime() < deadline + 5000) {
            Settle();
            QThread::msleep(1);
        }
        FlushBoth();
    }
    // The module's sends, as the arranger's Flush does for its own.
    void FlushModule()
    {
        Settle();
        if (COutputMIDI* output = Module().GetOutputThread())
            ASSERT_TRUE(OutputSent(output));
        Settle();
    }

    // The texts of the rows right under the Track View's root, the pane filled anew.
    std::vector<std::string> RootRows()
    {
        CTrackView* view = Frame()->GetTrackView();
        view->FillTrackView();
        Settle();
        std::vector<std::string> texts;
        QTreeWidgetItem* root = view->GetTree()->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i)
            texts.push_back(root->child(i)->text(0).toStdString());
        return texts;
    }

    CCantaraPeer m_Cantara;
};
