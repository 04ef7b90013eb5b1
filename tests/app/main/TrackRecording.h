// A track recorded in the running program while a GM song (480 ticks a quarter, 120 quarters a
// minute) plays on the QL-4m: the Track View's "Add new Track ..." and "Record Track ..." with an
// input of the test's choice, metronome off; the recording stopped, saved with "Save Song As ..."
// and read back. For fixtures on ArrangerProgramTest.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "app/shared/OperationMode.h"
#include "app/ui/dialogs/EditorDialogIds.h"
#include "app/ui/views/CViewTree.h"
#include "app/ui/views/ViewWords.h"
#include "suite/MidiFile.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/GmDrumSong.h"

constexpr int kRecordQuarter = 480;
constexpr int kRecordTempo = 120;  // as the GM songs of the tests
constexpr double kRecordTicksPerMs = kRecordQuarter * kRecordTempo / 60000.0;  // 0.96
constexpr int kRecordedFirstNote = 80;  // the recorded notes are 80 and up, none of the song's

// The ticks of the note-ons of the recorded notes in a track, in order.
inline std::vector<int> RecordedNoteTicks(const CList<CEventMIDI>& events)
{
    std::vector<int> ticks;
    for (POSITION pos = events.GetHeadPosition(); pos;) {
        const CEventMIDI& e = events.GetNext(pos);
        if ((e.m_Status & 0xF0) == 0x90 && e.m_Data2 > 0 && e.m_Data1 >= kRecordedFirstNote)
            ticks.push_back(e.m_Ticks);
    }
    return ticks;
}

template <class Base>
class TrackRecordingTest : public Base {
protected:
    int StartMode() const override { return OPERATION_MODE_SONG_EDITOR; }

    // The GM song loaded: a piano on channel 1, a quarter note each beat for sixteen bars.
    void LoadSong()
    {
        CEditorPlayer& player = this->m_App->m_App.m_EditorPlayer;
        LoadGmSong(this->m_Vexa, player,
                   WriteGmVoices(this->m_Vexa, {{0, 0}}, "Piano", 64, kRecordQuarter, kRecordQuarter), kOriginalRowGm);
        this->Flush();
        ASSERT_NE(Song(), nullptr);
    }
    CEditorSong* Song() { return this->m_App->m_App.m_EditorPlayer.GetSong(); }

    // "Add new Track ...": track 2 on a free part of the arranger, with the name it offers.
    void AddTrack(std::string* offered)
    {
        CTrackView* view = this->Frame()->GetTrackView();
        CViewTree* tree = view->GetTree();
        view->FillTrackView();
        this->Settle();
        ASSERT_GE(tree->topLevelItemCount(), 1);
        tree->SelectItem(tree->topLevelItem(0));
        this->m_Vexa.World().Modals().Push([offered](QDialog* dialog) {
            *offered = qobject_cast<QLineEdit*>(FindDlgItem(dialog, IDC_TRACK_NAME))->text().toStdString();
            ClickDlgItem(dialog, IDOK);
        });
        this->TrackCommand(ID_ADD_TRACK);
        ASSERT_EQ(Song()->m_Tracks[kTrack].m_InstrumentId, INSTRUMENT_QL_4M);
        ASSERT_LE(Song()->m_Tracks[kTrack].GetChannel(), 15);
    }

    // "Record Track ..." on the new track from the input whose name begins with device, the
    // metronome off, until the song plays; the input chosen.
    void StartRecording(const std::string& device, std::string* chosen)
    {
        CTrackView* view = this->Frame()->GetTrackView();
        CViewTree* tree = view->GetTree();
        view->FillTrackView();
        this->Settle();
        const int part = Song()->m_Tracks[kTrack].m_PartIndex;
        QTreeWidgetItem* row = tree->FindItem(MakeTrackPartWord(TRACK_ROW_SONG_TRACK, kTrack, INSTRUMENT_QL_4M, part));
        ASSERT_NE(row, nullptr);
        tree->SelectItem(row);
        this->m_Vexa.World().Modals().Push([device, chosen](QDialog* dialog) {
            auto* devices = qobject_cast<QComboBox*>(FindDlgItem(dialog, IDC_RECORD_DEVICE));
            devices->setCurrentIndex(devices->findText(QString::fromStdString(device), Qt::MatchStartsWith));
            *chosen = devices->currentText().toStdString();
            qobject_cast<QCheckBox*>(FindDlgItem(dialog, IDC_RECORD_METRONOME))->setChecked(false);
            ClickDlgItem(dialog, IDOK);
        });
        this->TrackCommand(ID_RECORD_TRACK);
        ASSERT_TRUE(this->SettleUntil([&] { return this->PlayState() == PLAY_STATE_PLAYING; }))
            << this->m_Vexa.Boxes().LastText();
    }

    // Waits until playing has ended and the capture with it.
    void StopSong()
    {
        this->TrackCommand(ID_STOP_SONG);
        ASSERT_TRUE(this->SettleUntil(
            [&] { return this->PlayState() == PLAY_STATE_IDLE && this->m_App->m_App.GetCaptureKind() == 0; }));
        this->Settle();
    }

    // "Save Song As ..." to a new file, read back into song.
    void SaveAndReadBack(CSongMIDI* song)
    {
        const std::string saved = this->m_Vexa.World().File("Recorded.mid");
        this->m_Vexa.World().FileDialogs().PushChoice(saved);
        this->Command(ID_SONG_SAVE_AS);
        ASSERT_TRUE(std::filesystem::exists(saved)) << this->m_Vexa.Boxes().LastText();
        const std::string bytes = ReadWholeFile(saved);
        ASSERT_EQ(0, song->ReadMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                      SMF_READ_REPAIR_SILENTLY, 1, nullptr));
        EXPECT_EQ(song->m_Para.m_Resolution, kRecordQuarter);
    }

    // The track of a song read back that holds the recorded notes; null when none.
    static const CTrackMIDI* RecordedTrack(const CSongMIDI& song)
    {
        const CTrackMIDI* recorded = nullptr;
        for (const CTrackMIDI& t : song.m_Tracks)
            if (!RecordedNoteTicks(t.m_EventList).empty())
                recorded = &t;
        return recorded;
    }

    static constexpr int kTrack = 1;  // the track "Add new Track ..." makes on the GM song
};
