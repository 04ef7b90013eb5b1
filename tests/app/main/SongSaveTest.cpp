// Songs loaded and saved in the running program (mode 5, the simulated QL-4m on the virtual
// back-end): Save Song As writes the file the question was about, a song just loaded or saved
// counts as unmodified, a song saved as a MIDI file comes back with its assignments, its tracks
// bound and named, and plays; a song closed for a load that fails leaves the views; closing the
// main window asks about a modified song before quitting; and drums on channel 10 of a GM file get
// a drum set and are named one in the Track View.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QThread>

#include "app/instruments/InstrumentPause.h"
#include "app/main/CVexaApp.h"
#include "app/shared/TaskState.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/CPlayThread.h"
#include "app/ui/dialogs/DialogIds.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/FrameIds.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CTrackView.h"
#include "app/ui/views/ViewIds.h"
#include "app/ui/views/ViewWords.h"
#include "platform/base/Clock.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/ModalScript.h"
#include "suite/CSongMIDI.h"
#include "tests/app/main/GmDrumSong.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/support/Screenshot.h"
#include "tests/peers/CQLArrangerPeer.h"

namespace {

struct NoPauses {
    NoPauses() : previous(SetInstrumentPause([](DWORD) {})) {}
    ~NoPauses() { SetInstrumentPause(previous); }
    InstrumentPauseFunction previous;
};

class SongSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_QL.OpenVirtual("QL-4m");
        m_Vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
            VexaWorld::Enable(settings, 1, "QL-4m");
            settings.m_OperationMode.store(OPERATION_MODE_SONG_EDITOR);
        });
        CVexaApp& app = m_Vexa.MakeApp();
        ASSERT_TRUE(app.InitInstance());
        m_App = &app;
        Settle();
    }
    void TearDown() override
    {
        if (m_App)
            m_App->m_App.PrepareExit(true);
        m_Vexa.EndApp();
        m_QL.Close();
    }
    CEditorPlayer& Player() { return m_App->m_App.m_EditorPlayer; }
    void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            PumpUIThread();
            QApplication::processEvents();
        }
    }
    void Command(UINT id)
    {
        m_App->GetMainFrame()->OnCmdMsg(id);
        Settle();
    }
    // Settles until the condition holds (bounded).
    bool Until(const std::function<bool()>& condition)
    {
        const DWORD deadline = timeGetTime() + 15000;
        while (!condition()) {
            if (timeGetTime() > deadline)
                return false;
            Settle();
            QThread::msleep(1);
        }
        return true;
    }
    int PlayState() { return Player().GetPlayThread() ? Player().GetPlayThread()->GetPlayState() : -1; }
    // A song of a few notes on channel 1, as a MIDI file in the test's folder.
    std::string WriteSong(const std::string& name)
    {
        CSongMIDI file;
        file.m_Para.ParaSet(4, 4, 120, 120);
        for (int k = 0; k < 8; ++k) {
            CEventMIDI on;
            on.m_Ticks = 120 * k;
            on.m_Status = 0x90;
            on.m_Data1 = static_cast<unsigned char>(60 + k);
            on.m_Data2 = 100;
            file.m_Tracks[0].m_EventList.AddTail(on);
            CEventMIDI off = on;
            off.m_Ticks += 60;
            off.m_Status = 0x80;
            off.m_Data2 = 0;
            file.m_Tracks[0].m_EventList.AddTail(off);
        }
        const std::string base = m_Vexa.World().File(name);
        CString path = base.c_str();
        EXPECT_EQ(0, file.Write(&path, 1, false));
        return base + ".mid";
    }

    // Loads the GM song for the arranger, made for the original instrument of this row.
    void LoadGmSong(const std::string& path, int originalRow)
    {
        ::LoadGmSong(m_Vexa, Player(), path, originalRow);
        Settle();
    }

    VexaWorld m_Vexa;
    CQLArrangerPeer m_QL;
    NoPauses m_NoPauses;
    CVexaApp* m_App = nullptr;
};

} // namespace

TEST_F(SongSaveTest, SaveAsAsksAboutTheFileItWritesAndLeavesTheSongSaved)
{
    const std::string tune = WriteSong("Tune");
    m_Vexa.World().Modals().PushClick(IDOK);  // the original instrument, if asked
    ASSERT_EQ(0, Player().CreateSong(tune.c_str()));
    Settle();
    CEditorSong* song = Player().GetSong();
    ASSERT_NE(song, nullptr);
    // Just loaded: nothing to save.
    EXPECT_FALSE(song->GetModifiedFlag());

    // "keep.mvs" typed for a MIDI file: the file written is keep.mid, and it is asked about.
    const std::string keepMid = m_Vexa.World().File("keep.mid");
    WriteWholeFile(keepMid, "precious");
    m_Vexa.Boxes().Clear();
    m_Vexa.Boxes().Push(IDNO);
    m_Vexa.World().FileDialogs().PushChoice(m_Vexa.World().File("keep.mvs"));
    Command(ID_SONG_SAVE_AS);
    ASSERT_GE(m_Vexa.Boxes().Count(), 1u);
    EXPECT_EQ(m_Vexa.Boxes().Shown().at(0).text, "File " + keepMid + " exists already.\nDo you want to overwrite it?");
    EXPECT_EQ(ReadWholeFile(keepMid), "precious");
    EXPECT_FALSE(std::filesystem::exists(m_Vexa.World().File("keep.mvs")));

    // Yes: keep.mid is the song now, and the song counts as saved.
    m_Vexa.Boxes().Clear();
    m_Vexa.Boxes().Push(IDYES);
    m_Vexa.World().FileDialogs().PushChoice(m_Vexa.World().File("keep.mvs"));
    Command(ID_SONG_SAVE_AS);
    EXPECT_EQ(ReadWholeFile(keepMid).substr(0, 4), "MThd");
    EXPECT_EQ(std::string(song->m_PathName), keepMid);
    EXPECT_FALSE(song->GetModifiedFlag());

    // Opening another song asks nothing about modifications.
    const std::string other = WriteSong("Other");
    m_Vexa.Boxes().Clear();
    m_Vexa.World().Modals().PushClick(IDOK);
    ASSERT_EQ(0, Player().CreateSong(other.c_str()));
    for (const MessageBoxRequest& box : m_Vexa.Boxes().Shown())
        EXPECT_EQ(box.text.find("modifications"), std::string::npos) << box.text;
}

TEST_F(SongSaveTest, AFailedLoadLeavesNoViewWithTheSongItClosed)
{
    const std::string tune = WriteSong("Tune");
    m_Vexa.World().Modals().PushClick(IDOK);
    ASSERT_EQ(0, Player().CreateSong(tune.c_str()));
    Settle();
    CMainFrame* frame = m_App->GetMainFrame();
    CViewTree* tracks = frame->GetTrackView()->GetTree();
    CViewTree* parts = frame->GetPartView()->GetTree();
    ASSERT_EQ(1, tracks->topLevelItemCount());
    ASSERT_GE(parts->topLevelItem(0)->child(0)->childCount(), 1);

    // A text file named .mid: the song before is closed, the new one cannot be read.
    const std::string text = m_Vexa.World().File("Notes.mid");
    WriteWholeFile(text, "These are notes about a song, not a song.\n");
    m_Vexa.Boxes().Clear();
    m_Vexa.World().Modals().PushClick(IDOK);
    EXPECT_NE(0, Player().CreateSong(text.c_str()));
    Settle();
    EXPECT_EQ(Player().GetSong(), nullptr);
    EXPECT_EQ(0, tracks->topLevelItemCount());
    // The parts give back the sub-parts the song had (their input threads free them).
    auto subParts = [&] {
        int count = 0;
        const QTreeWidgetItem* songParts = parts->topLevelItem(0)->child(0);
        for (int i = 0; i < songParts->childCount(); ++i)
            count += songParts->child(i)->childCount();
        return count;
    };
    for (int i = 0; i < 100 && subParts() > 0; ++i) {
        QThread::msleep(10);
        Settle();
    }
    const QTreeWidgetItem* songParts = parts->topLevelItem(0)->child(0);
    for (int i = 0; i < songParts->childCount(); ++i)
        EXPECT_EQ(0, songParts->child(i)->childCount()) << songParts->child(i)->text(0).toStdString();
}

// Closing the main window with a modified song: the song's question comes first. No keeps VEXA
// and the song and asks nothing more; Yes and No to quitting keep them too (closing again asks
// again); Yes and Yes end the program without a question about saving.
TEST_F(SongSaveTest, ClosingTheWindowAsksAboutTheModifiedSongBeforeQuitting)
{
    const std::string tune = WriteSong("Tune");
    m_Vexa.World().Modals().PushClick(IDOK);
    ASSERT_EQ(0, Player().CreateSong(tune.c_str()));
    Settle();
    CEditorSong* song = Player().GetSong();
    ASSERT_NE(song, nullptr);
    Player().SetModifiedFlag(OPERATION_MODE_SONG_EDITOR);
    ASSERT_TRUE(song->GetModifiedFlag());
    CMainFrame* frame = m_App->GetMainFrame();
    const std::string songQuestion = "The modifications of the song have not been saved yet.\nIf you continue, all "
                                     "modifications will be lost.\nDo you really want to continue?";
    const std::string quitQuestion = "Do you really want to quit?";
    auto texts = [&] {
        std::vector<std::string> shown;
        for (const MessageBoxRequest& box : m_Vexa.Boxes().Shown())
            shown.push_back(box.text);
        return shown;
    };
    struct Case {
        std::vector<int> answers;
        std::vector<std::string> shown;
    };
    const Case keeps[] = {
        {{IDNO}, {songQuestion}},
        {{IDYES, IDNO}, {songQuestion, quitQuestion}},
    };
    for (const Case& c : keeps) {
        SCOPED_TRACE(c.answers.size());
        m_Vexa.Boxes().Clear();
        for (int answer : c.answers)
            m_Vexa.Boxes().Push(answer);
        frame->close();
        Settle();
        EXPECT_EQ(texts(), c.shown);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_NE(TASK_CLOSING, m_App->m_App.m_TaskState.load());
        EXPECT_EQ(Player().GetSong(), song);
        EXPECT_TRUE(song->GetModifiedFlag());
        EXPECT_EQ(1, frame->GetTrackView()->GetTree()->topLevelItemCount());
    }

    m_Vexa.Boxes().Clear();
    m_Vexa.Boxes().Push(IDYES);
    m_Vexa.Boxes().Push(IDYES);
    frame->close();
    Settle();
    EXPECT_EQ(texts(), (std::vector<std::string>{songQuestion, quitQuestion}));
    EXPECT_EQ(TASK_CLOSING, m_App->m_App.m_TaskState.load());
    EXPECT_EQ(Player().GetSong(), nullptr);
    m_App = nullptr;  // the close prepared the exit
}

TEST_F(SongSaveTest, DrumsOnChannelTenOfAGmFileGetADrumSet)
{
    const std::string path = WriteGmSong(m_Vexa);
    // Made for General MIDI (level 1, then level 2), loaded for the arranger.
    for (int level : {0, 1}) {
        LoadGmSong(path, level);
        CEditorSong* song = Player().GetSong();
        ASSERT_NE(song, nullptr);
        // The suggestions are sounds of the arranger: a drum set for channel 10, a melodic sound
        // for channel 1.
        CInstrument* ql = m_App->m_App.FindInstrument(1);
        auto isDrumSet = [ql](int key) {
            const int index = ql->FindSoundIndexByKey(key);
            return index >= ql->m_MelodicCount && index < ql->m_SoundCount;
        };
        int drums = 0;
        int piano = 0;
        for (const CSubstitute& s : song->m_Substitutes) {
            if (s.m_OriginalChannel == 9 && ++drums)
                EXPECT_TRUE(isDrumSet(s.m_SuggestedSound)) << "channel 10, GM level " << level + 1;
            if (s.m_OriginalChannel == 0 && ++piano) {
                EXPECT_NE(s.m_SuggestedSound, -1) << "channel 1, GM level " << level + 1;
                EXPECT_FALSE(isDrumSet(s.m_SuggestedSound)) << "channel 1, GM level " << level + 1;
            }
        }
        EXPECT_EQ(drums, 1);
        EXPECT_EQ(piano, 1);
    }
}

TEST_F(SongSaveTest, TheTrackViewNamesTheOriginalSoundOfChannelTenOfAGmFileADrumSet)
{
    const std::string path = WriteGmSong(m_Vexa);
    CTrackView* view = m_App->GetMainFrame()->GetTrackView();
    CViewTree* tree = view->GetTree();
    const char* levels[] = {"GM", "GM2"};
    for (int level : {0, 1}) {
        SCOPED_TRACE(levels[level]);
        LoadGmSong(path, level);
        view->FillTrackView();
        Settle();
        // The texts under the drum track's row, opened as the user opens them.
        QTreeWidgetItem* drums = tree->FindItem(MakeTrackPartWord(TRACK_ROW_SONG_TRACK, 9, INSTRUMENT_QL_4M, 9));
        ASSERT_NE(drums, nullptr);
        std::vector<std::string> texts;
        std::function<void(QTreeWidgetItem*)> collect = [&](QTreeWidgetItem* item) {
            item->setExpanded(true);
            texts.push_back(item->text(0).toStdString());
            for (int i = 0; i < item->childCount(); ++i)
                collect(item->child(i));
        };
        collect(drums);
        auto shown = [&](const std::string& start) {
            return std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(start, 0) == 0; });
        };
        EXPECT_EQ(shown("Original (as defined in File): Standard Set"), 1) << ::testing::PrintToString(texts);
        EXPECT_EQ(shown("Patch: Standard Set ("), 1) << ::testing::PrintToString(texts);
    }
    m_App->ShowOutputPane(false, 0);
    Settle();
    GrabWindow(m_App->GetMainFrame(), "track-view-gm-drums");
}

TEST_F(SongSaveTest, ASongSavedAsMidiComesBackWithEveryAssignment)
{
    // A format-1 file whose first chunk holds only meta events (name, tempo), then seven tracks,
    // each with its own sound on its own channel.
    CSongMIDI file;
    file.m_Para.ParaSet(4, 4, 120, 100);
    CEventMIDI name;
    name.m_Status = 0xFF;
    name.m_Data2 = 3;
    const std::string title = "Seven Parts";
    name.DataAllocate(static_cast<int>(title.size()));
    for (size_t i = 0; i < title.size(); ++i)
        name.SetDataExtended(static_cast<unsigned char>(title[i]), static_cast<int>(i));
    file.m_MasterTrack.m_EventList.AddTail(name);
    for (int t = 0; t < 7; ++t) {
        CList<CEventMIDI>& events = file.m_Tracks[t].m_EventList;
        CEventMIDI program;
        program.m_Status = static_cast<unsigned char>(0xC0 | t);
        program.m_Data1 = static_cast<unsigned char>(10 * t + 5);
        events.AddTail(program);
        CEventMIDI on;
        on.m_Ticks = 10;
        on.m_Status = static_cast<unsigned char>(0x90 | t);
        on.m_Data1 = static_cast<unsigned char>(60 + t);
        on.m_Data2 = 100;
        events.AddTail(on);
        CEventMIDI off = on;
        off.m_Ticks = 100;
        off.m_Status = static_cast<unsigned char>(0x80 | t);
        off.m_Data2 = 0;
        events.AddTail(off);
    }
    const std::string base = m_Vexa.World().File("Seven");
    CString path = base.c_str();
    ASSERT_EQ(0, file.Write(&path, 1, false));

    // What each track is assigned to and the sound it plays (the one chosen, else the one suggested:
    // a reloaded song has its sounds chosen).
    auto assignments = [this] {
        std::vector<std::string> rows;
        for (const CSubstitute& s : Player().GetSong()->m_Substitutes) {
            if (s.m_Track < 0)
                continue;
            char row[160];
            std::snprintf(row, sizeof row, "track %d.%d: instrument %d part %d sub-part %d sound %x", s.m_Track,
                          s.m_SubTrack, s.m_InstrumentId, s.m_PartIndex, s.m_SubPart,
                          s.m_SelectedSound >= 0 ? s.m_SelectedSound : s.m_SuggestedSound);
            rows.push_back(row);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    m_Vexa.World().Modals().PushClick(IDOK);  // made for the arranger
    ASSERT_EQ(0, Player().CreateSong((base + ".mid").c_str()));
    const std::vector<std::string> loaded = assignments();
    ASSERT_EQ(loaded.size(), 7u);

    const std::string again = m_Vexa.World().File("Again.mid");
    m_Vexa.World().FileDialogs().PushChoice(again);
    Command(ID_SONG_SAVE_AS);
    ASSERT_TRUE(std::filesystem::exists(again));
    m_Vexa.World().Modals().PushClick(IDOK);
    ASSERT_EQ(0, Player().CreateSong(again.c_str()));
    EXPECT_EQ(assignments(), loaded);
}

TEST_F(SongSaveTest, ASongSavedAsMidiPlaysAfterReopeningWithItsTrackNames)
{
    const std::string tune = WriteSong("Tune");
    m_Vexa.World().Modals().PushClick(IDOK);  // made for the arranger
    ASSERT_EQ(0, Player().CreateSong(tune.c_str()));
    Command(ID_ASSIGN_ALL_SUGGESTED);
    // Track 1 renamed in the Track View.
    CTrackView* view = m_App->GetMainFrame()->GetTrackView();
    view->FillTrackView();
    Settle();
    CViewTree* tree = view->GetTree();
    QTreeWidgetItem* row = tree->FindItem(MakeTrackPartWord(TRACK_ROW_SONG_TRACK, 0, INSTRUMENT_QL_4M, 0));
    ASSERT_NE(row, nullptr);
    tree->SelectItem(row);
    m_Vexa.World().Modals().Push([](QDialog* window) {
        qobject_cast<QLineEdit*>(FindDlgItem(window, IDC_EDIT_TEXT))->setText(QStringLiteral("Melody"));
        ClickDlgItem(window, IDOK);
    });
    view->OnCmdMsg(ID_EDIT_NAME);
    Settle();
    ASSERT_EQ(std::string(Player().GetSong()->m_Tracks[0].m_Name), "Melody");

    const std::string again = m_Vexa.World().File("Again.mid");
    m_Vexa.World().FileDialogs().PushChoice(again);
    Command(ID_SONG_SAVE_AS);
    ASSERT_TRUE(std::filesystem::exists(again));
    m_Vexa.World().FileDialogs().PushChoice(again);
    Command(ID_SONG_LOAD);
    CEditorSong* song = Player().GetSong();
    ASSERT_NE(song, nullptr);
    ASSERT_EQ(std::string(song->m_PathName), again);
    CInstrument* ql = m_App->m_App.FindInstrument(INSTRUMENT_QL_4M);
    // The track and the control track are bound to the arranger again; the track keeps its name.
    EXPECT_EQ(song->m_Tracks[0].m_pInstrument, ql);
    EXPECT_EQ(song->m_Tracks[0].GetPart(), 0);
    EXPECT_EQ(song->m_ControlTrack.m_pInstrument, ql);
    EXPECT_EQ(std::string(song->m_Tracks[0].m_Name), "Melody");
    view->FillTrackView();
    Settle();
    row = tree->FindItem(MakeTrackPartWord(TRACK_ROW_SONG_TRACK, 0, INSTRUMENT_QL_4M, 0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(0).toStdString().rfind("Track 1: Melody", 0), 0u) << row->text(0).toStdString();
    GrabWindow(m_App->GetMainFrame(), "song-reopened");

    // Play: the notes reach the arranger, and nothing is asked.
    m_QL.ClearTrace();
    m_Vexa.Boxes().Clear();
    view->OnCmdMsg(ID_PLAY_SONG);
    EXPECT_TRUE(Until([&] {
        for (const auto& m : m_QL.Received())
            if (m.size() == 3 && m[0] == 0x90 && m[2] > 0)
                return true;
        return false;
    })) << m_Vexa.Boxes().LastText();
    Player().OnPlayCommand(PLAY_COMMAND_STOP, -1, 0x30000);
    EXPECT_TRUE(Until([&] { return PlayState() == PLAY_STATE_IDLE; }));
    EXPECT_EQ(m_Vexa.Boxes().Count(), 0u) << m_Vexa.Boxes().LastText();
}
