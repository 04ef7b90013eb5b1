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

#include "app/instruments/SoundRecord.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CPlayThread.h"
#include "app/ui/dialogs/EditorDialogIds.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CTrackView.h"
#include "app/ui/views/CViewTree.h"
#include "app/ui/views/ViewIds.h"
#include "app/ui/views/ViewWords.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/GmDrumSong.h"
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
    // The sends of both instruments (either passes part values on to the other).
    void FlushBoth()
    {
        ASSERT_TRUE(QL().WaitForJobs(60000));
        Settle();
        ASSERT_TRUE(InstrumentsSent({&QL(), &Module()}));
        Settle();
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
    // Loads the GM file, made for "GM Level 1", for the instrument whose name contains the text.
    void LoadGmFileFor(const std::string& path, const char* instrument)
    {
        m_Vexa.World().Modals().Push([instrument](QDialog* window) {
            EXPECT_TRUE(Choose(window, IDC_INSTRUMENT_COMBO, instrument));
            ClickDlgItem(window, IDOK);
        });
        LoadGmSong(m_Vexa, Player(), path, kOriginalRowGm);
        FlushBoth();
        ASSERT_NE(Player().GetSong(), nullptr);
    }
    // The GM song (piano on channel 1, drums on channel 10), loaded for the instrument whose name
    // holds the text.
    void LoadGmSongFor(const char* instrument) { LoadGmFileFor(WriteGmSong(m_Vexa), instrument); }
    // The module's sends, as the arranger's Flush does for its own.
    void FlushModule()
    {
        Settle();
        ASSERT_TRUE(InstrumentsSent({&Module()}));
        Settle();
    }

    // Selects a song track's row in the Track View as the user does.
    void SelectTrack(int track)
    {
        CTrackView* view = Frame()->GetTrackView();
        view->FillTrackView();
        Settle();
        const CEditorTrack& t = Player().GetSong()->m_Tracks[track];
        QTreeWidgetItem* row =
            view->GetTree()->FindItem(MakeTrackPartWord(TRACK_ROW_SONG_TRACK, track, t.m_InstrumentId, t.m_PartIndex));
        ASSERT_NE(row, nullptr);
        view->GetTree()->SelectItem(row);
        ASSERT_EQ(view->GetSelection().Kind, TRACK_ROW_SONG_TRACK);
        ASSERT_EQ(view->GetSelection().Track, track);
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

    // The sound the Part View names in a part's row once the display timer has run a round: the
    // text after "): "; empty for a part with sub-parts (their rows name theirs) or without a row.
    std::string PartViewSound(int id, int part)
    {
        for (int tick = 0; tick < kDisplayRound; ++tick) {
            m_App->m_App.OnDisplayTimer();
            Settle();
        }
        CPartView* pane = Frame()->GetPartView();
        QTreeWidgetItem* row = pane->GetTree()->FindItem(CPartView::MakeItemData(part, -1, id, PART_NODE_PART, nullptr));
        const std::string text = row ? row->text(0).toStdString() : std::string();
        const size_t colon = text.find("): ");
        return colon == std::string::npos ? std::string() : text.substr(colon + 3);
    }
    // The name of the sound the simulated instrument's own memory holds for a part, as the
    // instrument's list names its patch; "---" when no sound was sent to the part.
    std::string HeldSoundName(int id, int part)
    {
        int msb, lsb, program;
        if (id == INSTRUMENT_SOUND_MODULE) {
            if (!m_Cantara.PartWritten(part, 0x08))
                return "---";
            msb = m_Cantara.PartValue(part, 0x06);
            lsb = m_Cantara.PartValue(part, 0x07);
            program = m_Cantara.PartValue(part, 0x08);
        } else {
            const QLToneSound sound = m_QL.PartSound(part);
            if (sound.program < 0)
                return "---";
            msb = sound.msb;
            lsb = sound.lsb;
            program = sound.program;
        }
        CInstrument& instrument = id == INSTRUMENT_SOUND_MODULE ? Module() : static_cast<CInstrument&>(QL());
        CString text;
        if (const SOUND_TYPE* sound = instrument.FindSoundByKey(program | msb << 8 | lsb << 16, true))
            RecordGetName(sound, &text);
        else
            text.Format("PC: %03d  / CC00: %03d / CC32: %03d", program, msb, lsb);
        return text.GetString();
    }

    // Every part of both instruments whose Part View row names a sound names the one the
    // instrument holds, or "---" where none was sent to it.
    void ExpectPartsNameHeldSounds()
    {
        for (int id : {INSTRUMENT_SOUND_MODULE, INSTRUMENT_QL_4M}) {
            for (int part = 0; part < 16; ++part) {
                SCOPED_TRACE(::testing::Message() << "instrument " << id << " part " << part + 1);
                const std::string shown = PartViewSound(id, part);
                if (!shown.empty())
                    EXPECT_EQ(shown, HeldSoundName(id, part));
            }
        }
    }

    CCantaraPeer m_Cantara;
};
