// The Part, Track and Table View panes in the running program: the program serves them, fills them
// once start-up has completed, and the Track View shows a song loaded in the song editor. Pictures
// of the three panes are written when VEXA_SHOTS_DIR names a folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QThread>
#include <QTreeWidgetItem>

#include "app/application/CMiruvoApp.h"
#include "app/application/OperationModeChanges.h"
#include "app/instruments/CInputMIDI.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CEditorSong.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CTableView.h"
#include "app/ui/dialogs/EditorDialogIds.h"
#include "app/ui/views/CTrackView.h"
#include "app/ui/views/CViewApplication.h"
#include "app/ui/views/ViewIds.h"
#include "platform/ui/CCmdUI.h"
#include "suite/CSongMIDI.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CCantaraPeer.h"
#include "tests/peers/CQLArrangerPeer.h"
#include "tests/support/Screenshot.h"

namespace {

// Whether a command of a pane is enabled, as its menu item or button would show it.
class ProbeCmdUI : public CCmdUI {
public:
    explicit ProbeCmdUI(UINT id) : CCmdUI(id, static_cast<QAction*>(nullptr)) {}
    void Enable(BOOL on) override { enabled = on != 0; }
    void SetCheck(int) override {}
    void SetText(const char*) override {}
    bool enabled = false;
};

bool Enabled(CDockablePane* pane, UINT id)
{
    ProbeCmdUI ui(id);
    pane->OnUpdateCmdUI(&ui);
    return ui.enabled;
}

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void ShootPane(CMainFrame* frame, CDockablePane* pane, const char* name)
{
    pane->ShowPane(TRUE, FALSE, TRUE);
    pane->raise();
    Settle();
    QImage picture = GrabWindow(frame, name);
    EXPECT_FALSE(picture.isNull()) << name;
}

std::string Text(const QTreeWidgetItem* item)
{
    return item ? item->text(0).toStdString() : std::string();
}

// A format-1 file of two tracks (or fewer): a piano line on channel 1, a bass line on channel 2.
std::string WriteSong(VexaWorld& vexa, int tracks = 2, const char* name = "Tune", bool withSounds = false)
{
    CSongMIDI file;
    for (int t = 0; t < tracks; ++t) {
        if (withSounds) {
            CEventMIDI program;
            program.m_Status = static_cast<unsigned char>(0xC0 | t);
            program.m_Data1 = static_cast<unsigned char>(t == 0 ? 4 : 33);
            file.m_Tracks[t].m_EventList.AddTail(program);
        }
        for (int k = 0; k < 4; ++k) {
            CEventMIDI on;
            on.m_Ticks = 480 * k;
            on.m_Status = static_cast<unsigned char>(0x90 | t);
            on.m_Data1 = static_cast<unsigned char>(48 + 12 * (1 - t) + k);
            on.m_Data2 = 100;
            file.m_Tracks[t].m_EventList.AddTail(on);
            CEventMIDI off = on;
            off.m_Ticks += 240;
            off.m_Status = static_cast<unsigned char>(0x80 | t);
            off.m_Data2 = 0;
            file.m_Tracks[t].m_EventList.AddTail(off);
        }
    }
    file.m_Tracks[0].m_Name = "Piano";
    if (tracks > 1)
        file.m_Tracks[1].m_Name = "Bass";
    const std::string base = vexa.World().File(name);
    CString path = base.c_str();
    EXPECT_EQ(0, file.Write(&path, 1, false));
    return base + ".mid";
}

// Settings of one enabled instrument in an operation mode, with a window large enough for the panes.
void StoreInstrument(VexaWorld& vexa, int id, const char* name, int mode)
{
    vexa.StoreSettings([id, name, mode](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
        VexaWorld::Enable(settings, id, name);
        settings.m_WindowRect = {0, 0, 1280, 800};
        settings.m_OperationMode.store(mode);
    });
}

}  // namespace

TEST(ViewPanes, TheProgramFillsThePanesAndShowsALoadedSong)
{
    VexaWorld vexa;
    CQLArrangerPeer arranger;
    arranger.OpenVirtual("QL-4m");
    vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
        VexaWorld::Enable(settings, 1, "QL-4m");
        settings.m_WindowRect = {0, 0, 1280, 800};
        settings.m_OperationMode.store(OPERATION_MODE_SONG_EDITOR);
        settings.m_TrackViewShowNrEvents = 1;
        settings.m_TrackViewShowChannel = 1;
    });
    CVexaApp& app = vexa.MakeApp();
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(nullptr, GetViewApplication());
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(nullptr, frame);
    Settle();

    // The Part View: the arranger with its groups; the Table View: the root with the arranger.
    EXPECT_EQ(1, frame->GetPartView()->GetSelectionTracking());
    CViewTree* parts = frame->GetPartView()->GetTree();
    ASSERT_GE(parts->topLevelItemCount(), 1);
    EXPECT_EQ(0u, Text(parts->topLevelItem(0)).find("Zorvan QL-4m")) << Text(parts->topLevelItem(0));
    EXPECT_GT(parts->topLevelItem(0)->childCount(), 1);
    CViewTree* tables = frame->GetTableView()->GetTree();
    ASSERT_EQ(1, tables->topLevelItemCount());
    EXPECT_EQ(0u, Text(tables->topLevelItem(0)).find("Stage Companion "));
    ASSERT_GE(tables->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ("Zorvan QL-4m", Text(tables->topLevelItem(0)->child(0)));
    EXPECT_EQ(16, tables->topLevelItem(0)->child(0)->childCount());
    // No song yet: the Track View is empty.
    CViewTree* tracks = frame->GetTrackView()->GetTree();
    EXPECT_EQ(0, tracks->topLevelItemCount());

    // A song loaded in the song editor fills the Track View; the arranger's start-up sends are done
    // by then, as a user's arranger has them done before the first song.
    ASSERT_TRUE(app.m_App.m_ArrangersQL[0].WaitForJobs(60000));
    const std::string path = WriteSong(vexa);
    vexa.World().Modals().PushClick(IDOK);  // the original instrument, if asked
    ASSERT_EQ(0, app.m_App.m_EditorPlayer.CreateSong(path.c_str()));
    Settle();
    // What the load sent the arranger's parts has gone through its input thread and out.
    ASSERT_TRUE(ThreadReached(app.m_App.m_ArrangersQL[0].GetInputThread()->m_nThreadID));
    ASSERT_TRUE(OutputSent(app.m_App.m_ArrangersQL[0].GetOutputThread()));
    Settle();
    ASSERT_EQ(1, tracks->topLevelItemCount());
    QTreeWidgetItem* root = tracks->topLevelItem(0);
    // The title is the song's file name as the editor set it.
    EXPECT_NE(std::string::npos, Text(root).find("Tune")) << Text(root);
    EXPECT_TRUE(root->isExpanded());
    std::vector<std::string> rows;
    for (int i = 0; i < root->childCount(); ++i)
        rows.push_back(Text(root->child(i)));
    // The one enabled instrument, the two tracks on their channels, the control track.
    EXPECT_EQ(std::vector<std::string>({"Assigned: Zorvan QL-4m", "Track 1 (MIDI Ch 1)", "Track 2 (MIDI Ch 2)",
                                        "Control Track"}),
              rows);
    // Each track shows its sub-track, assigned to a part of the arranger.
    for (int t = 1; t <= 2; ++t) {
        QTreeWidgetItem* track = root->child(t);
        EXPECT_TRUE(track->isExpanded());
        bool subTrack = false;
        for (int i = 0; i < track->childCount(); ++i)
            subTrack = subTrack || Text(track->child(i)).rfind(std::to_string(t) + "-", 0) == 0;
        EXPECT_TRUE(subTrack) << Text(track);
    }

    // The program redrew the other panes after the load: the parts the song uses show their
    // sub-part, the channels their sub-channel.
    const QTreeWidgetItem* songParts = parts->topLevelItem(0)->child(0);
    ASSERT_NE(nullptr, songParts);
    ASSERT_GE(songParts->childCount(), 1);
    EXPECT_EQ("Part 1 (Ch 1): ", Text(songParts->child(0)));
    ASSERT_EQ(1, songParts->child(0)->childCount());
    EXPECT_EQ(0u, Text(songParts->child(0)->child(0)).find("Sub-Part A: "));
    frame->GetTableView()->FillTableView();  // as its timer does after the load
    QTreeWidgetItem* channel1 = tables->FindItem(CViewTree::ItemWord(tables->topLevelItem(0)->child(0)->child(0)));
    ASSERT_NE(nullptr, channel1);
    EXPECT_EQ(" Part 1 (Channel 1)", Text(channel1));
    ASSERT_EQ(1, channel1->childCount());
    // The sub-channel of the track's sub-part and the sound sent to it: the load sends each
    // sub-part the sound its track means before its first note (a track without a program change
    // means the General MIDI default), and the input thread, reached above, has recorded it.
    const SOUND_TYPE* subPartSound = app.m_App.m_ArrangersQL[0].FindPartSound(0, 0);
    ASSERT_NE(nullptr, subPartSound);
    EXPECT_EQ(std::string("Channel 1, Sub-Channel 1 => ") + subPartSound->Name, Text(channel1->child(0)));

    // What the program offers the Track View's commands: the song's suggestions and freezing,
    // the transport, the name editor and the track dialogs.
    CTrackView* trackView = frame->GetTrackView();
    EXPECT_TRUE(Enabled(trackView, ID_ASSIGN_ALL_SUGGESTED));
    EXPECT_TRUE(Enabled(trackView, ID_FREEZE_DATA));
    EXPECT_TRUE(Enabled(trackView, ID_PLAY_SONG));
    tracks->SelectItem(tracks->topLevelItem(0));
    EXPECT_TRUE(Enabled(trackView, ID_EDIT_NAME));
    tracks->SelectItem(tracks->FindItem(MakeTrackIndexWord(TRACK_ROW_SUB_TRACK, 0, 1)));
    EXPECT_EQ(TRACK_ROW_SUB_TRACK, trackView->GetSelection().Kind);
    // The track editor of the sub-track: its track, letter, event count and patch; Cancel changes
    // nothing.
    EXPECT_TRUE(Enabled(trackView, ID_SELECT_SOUND));
    std::string editorTitle, trackText, subTrackText, eventsText;
    std::vector<std::string> chosenPatch;
    vexa.World().Modals().Push([&](QDialog* dialog) {
        editorTitle = dialog->windowTitle().toStdString();
        trackText = qobject_cast<QLineEdit*>(FindDlgItem(dialog, IDC_EDITOR_TRACK))->text().toStdString();
        subTrackText = qobject_cast<QLineEdit*>(FindDlgItem(dialog, IDC_EDITOR_SUB_TRACK))->text().toStdString();
        eventsText = qobject_cast<QLineEdit*>(FindDlgItem(dialog, IDC_EDITOR_EVENTS))->text().toStdString();
        for (int id : {IDC_EDITOR_CHOSEN_PC, IDC_EDITOR_CHOSEN_CC0, IDC_EDITOR_CHOSEN_CC32})
            chosenPatch.push_back(qobject_cast<QLineEdit*>(FindDlgItem(dialog, id))->text().toStdString());
        dialog->adjustSize();
        GrabWindow(dialog, "track-editor");
        ClickDlgItem(dialog, IDCANCEL);
    });
    trackView->OnCmdMsg(ID_SELECT_SOUND);
    Settle();
    EXPECT_EQ("Track Editor", editorTitle);
    EXPECT_EQ("1", trackText);
    EXPECT_EQ("A", subTrackText);
    EXPECT_EQ("8", eventsText);
    // The song gives the track no sound: the editor shows the one its sub-part plays, the General
    // MIDI program 0 of the arranger.
    const SUBPART_SOUND playing = app.m_App.m_ArrangersQL[0].GetSubPartSound(0, 0);
    ASSERT_NE(SUBPART_SOUND_NONE, playing.Origin);
    EXPECT_EQ(0, playing.Key & 0xFF);
    EXPECT_EQ(std::vector<std::string>({std::to_string(playing.Key & 0xFF), std::to_string(playing.Key >> 8 & 0xFF),
                                        std::to_string(playing.Key >> 16 & 0xFF)}),
              chosenPatch);
    // "Add new Track ...": the third track on a free part of the arranger. The pane's rows are
    // looked up again: its timer may have rebuilt them meanwhile.
    tracks->SelectItem(tracks->topLevelItem(0));
    EXPECT_TRUE(Enabled(trackView, ID_ADD_TRACK));
    std::string addTitle;
    int partsOffered = 0;
    vexa.World().Modals().Push([&](QDialog* dialog) {
        addTitle = dialog->windowTitle().toStdString();
        partsOffered = qobject_cast<QComboBox*>(FindDlgItem(dialog, IDC_TRACK_PART))->count();
        qobject_cast<QLineEdit*>(FindDlgItem(dialog, IDC_TRACK_NAME))->setText(QStringLiteral("Strings"));
        dialog->adjustSize();
        GrabWindow(dialog, "track-add");
        ClickDlgItem(dialog, IDOK);
    });
    trackView->OnCmdMsg(ID_ADD_TRACK);
    Settle();
    EXPECT_EQ("Add Track 3", addTitle);
    EXPECT_GE(partsOffered, 1);
    EXPECT_LE(partsOffered, 16);
    CEditorSong* loaded = app.m_App.m_EditorPlayer.GetSong();
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(INSTRUMENT_QL_4M, loaded->m_Tracks[2].m_InstrumentId);
    EXPECT_GE(loaded->m_Tracks[2].m_PartIndex, 0);
    // "Assign all suggested sounds" reaches the song and redraws the panes.
    CEditorSong* song = app.m_App.m_EditorPlayer.GetSong();
    ASSERT_NE(nullptr, song);
    song->ResetModifiedFlag();
    trackView->OnCmdMsg(ID_ASSIGN_ALL_SUGGESTED);
    Settle();
    EXPECT_TRUE(song->GetModifiedFlag());
    ASSERT_EQ(1, tracks->topLevelItemCount());
    EXPECT_TRUE(tracks->topLevelItem(0)->isExpanded());

    // The message window's fly-out closed, so that the panes are seen.
    app.ShowOutputPane(false, 0);
    app.ShowOutputPane(false, 1);
    ShootPane(frame, frame->GetPartView(), "vexa-part-view");
    ShootPane(frame, frame->GetTrackView(), "vexa-track-view");
    ShootPane(frame, frame->GetTableView(), "vexa-table-view");

    // Leaving the song editor: the Track View forgets the song (its rows go at the next rebuild).
    ASSERT_NE(nullptr, trackView->GetElementSong());
    ExitOperationMode(&app.m_App);
    EXPECT_EQ(nullptr, trackView->GetElementSong());
    trackView->FillTrackView();
    EXPECT_EQ(0, tracks->topLevelItemCount());

    app.m_App.PrepareExit(true);
    vexa.EndApp();
    EXPECT_EQ(nullptr, GetViewApplication());
    arranger.Close();
}

TEST(ViewPanes, APartViewAfterAShorterSongListsOnlyItsParts)
{
    VexaWorld vexa;
    CQLArrangerPeer arranger;
    arranger.OpenVirtual("QL-4m");
    StoreInstrument(vexa, 1, "QL-4m", OPERATION_MODE_SONG_EDITOR);
    CVexaApp& app = vexa.MakeApp();
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(nullptr, frame);
    Settle();
    CViewTree* parts = frame->GetPartView()->GetTree();
    // The sub-part rows of the song parts, part by part.
    auto subParts = [&] {
        std::vector<int> counts;
        const QTreeWidgetItem* top = parts->topLevelItem(0);
        const QTreeWidgetItem* songParts = top ? top->child(0) : nullptr;
        for (int i = 0; songParts && i < songParts->childCount(); ++i)
            counts.push_back(songParts->child(i)->childCount());
        return counts;
    };
    // The Part View is rebuilt in its own time: settled until the rows show the song's sub-parts.
    const auto settleUntil = [](const std::function<bool()>& shown) {
        for (int round = 0; round < 2000 && !shown(); ++round) {
            Settle();
            QThread::msleep(5);
        }
    };
    const auto partsWithSubParts = [&](std::vector<int> expected) {
        return [&subParts, expected] {
            const std::vector<int> counts = subParts();
            return counts.size() >= expected.size() && std::equal(expected.begin(), expected.end(), counts.begin());
        };
    };

    vexa.World().Modals().PushClick(IDOK);
    ASSERT_EQ(0, app.m_App.m_EditorPlayer.CreateSong(WriteSong(vexa, 2, "Long", true).c_str()));
    settleUntil(partsWithSubParts({1, 1}));
    std::vector<int> counts = subParts();
    ASSERT_GE(counts.size(), 2u);
    EXPECT_EQ(1, counts[0]);
    EXPECT_EQ(1, counts[1]);
    const QTreeWidgetItem* bass = parts->topLevelItem(0)->child(0)->child(1);
    const std::string bassSound = Text(bass->child(0));

    // A song of one track: the second part has no sub-part of the former song any more.
    vexa.World().Modals().PushClick(IDOK);
    vexa.Boxes().Push(IDNO);  // the former song is not saved, if asked
    ASSERT_EQ(0, app.m_App.m_EditorPlayer.CreateSong(WriteSong(vexa, 1, "Short").c_str()));
    settleUntil(partsWithSubParts({1, 0}));
    counts = subParts();
    ASSERT_GE(counts.size(), 2u);
    EXPECT_EQ(1, counts[0]);
    EXPECT_EQ(0, counts[1]);
    // Nothing of the former song's bass sound is left in the second part's row.
    const std::string part2 = Text(parts->topLevelItem(0)->child(0)->child(1));
    EXPECT_EQ(std::string::npos, part2.find(bassSound.substr(std::string("Sub-Part A: ").size(), 8))) << part2;

    app.m_App.PrepareExit(true);
    vexa.EndApp();
    arranger.Close();
}

TEST(ViewPanes, AMelodicPartIsNotNamedAfterADrumSetOfItsProgram)
{
    VexaWorld vexa;
    CCantaraPeer module;
    module.OpenVirtual("Cantara-2");
    StoreInstrument(vexa, 0, "Cantara-2", OPERATION_MODE_SOUND_MODULE);
    CVexaApp& app = vexa.MakeApp();
    ASSERT_TRUE(app.InitInstance());
    Settle();
    CInstrument* cantara = app.m_App.FindInstrument(INSTRUMENT_SOUND_MODULE);
    ASSERT_NE(nullptr, cantara);
    // Programs 0, 4 and 8 of bank 0/0, which the module has only as drum sets, on parts 1 to 3.
    const int programs[3] = {0, 4, 8};
    for (int part = 0; part < 3; ++part) {
        SUBPART_LUT* sub = nullptr;
        ASSERT_EQ(0, cantara->GetPartLuts(nullptr, &sub, nullptr, part, -1));
        sub->DefinedKey = programs[part];
    }
    CViewTree* parts = app.GetMainFrame()->GetPartView()->GetTree();
    app.GetMainFrame()->GetPartView()->FillPartView();
    Settle();
    const QTreeWidgetItem* songParts = parts->topLevelItem(0)->child(0);
    ASSERT_NE(nullptr, songParts);
    ASSERT_GE(songParts->childCount(), 3);
    // Each is named by the melodic sound the module plays for it: the General MIDI one of its program.
    const char* const playing[3] = {"Grand Piano GM", "Tine EP GM", "Celesta GM"};
    for (int part = 0; part < 3; ++part) {
        const std::string row = Text(songParts->child(part));
        EXPECT_EQ(std::string::npos, row.find("Kit")) << row;
        EXPECT_NE(std::string::npos, row.find(std::string(": ") + playing[part])) << row;
    }

    app.m_App.PrepareExit(true);
    vexa.EndApp();
    module.Close();
}

