// The Part View's and the Track View's context menus in the running program with a General MIDI song
// loaded in the song editor (simulated sound module and arranger): a command acts on the row
// right-clicked and the substitution table opens filled; a track moved to the other instrument is
// named once as assigned; sounds chosen with "Assign all suggested sounds" come back chosen after
// the song was saved as a MIDI file and opened again; and an unset patch byte (255) is shown as no
// value in the substitution tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTreeWidgetItem>

#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundRecord.h"
#include "app/ui/dialogs/CDialogLookUpTable.h"
#include "app/ui/dialogs/CSoundSelection.h"
#include "app/ui/dialogs/EditorDialogIds.h"
#include "app/ui/dialogs/SoundDialogIds.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CViewTree.h"
#include "app/ui/views/ViewWords.h"
#include "platform/ui/CColumnList.h"
#include "tests/app/main/BothInstrumentsProgram.h"
#include "tests/app/main/GmDrumSong.h"

namespace {

constexpr int kDrumPart = 9;  // "Part 10": channel 10 of the file

// Selects the entry of the combo box whose text contains the text; false when there is none.
bool ChooseEntry(QDialog* dialog, int id, const char* text)
{
    auto* combo = qobject_cast<QComboBox*>(FindDlgItem(dialog, id));
    const int index = combo ? combo->findText(QString::fromLatin1(text), Qt::MatchContains) : -1;
    if (index >= 0)
        combo->setCurrentIndex(index);
    return index >= 0;
}

QAction* MenuAction(QMenu* menu, const char* text)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QString::fromLatin1(text))
            return action;
    return nullptr;
}

// A right click on the row, as the mouse gives it to the tree.
void RightClick(CViewTree* tree, QTreeWidgetItem* item)
{
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &event);
}

bool HoldsUnsetByte(const CString& text)
{
    return std::string(text.GetString()).find("255") != std::string::npos;
}

class ViewCommandsTest : public BothInstrumentsProgramTest {
protected:
    CEditorPlayer& Player() { return m_App->m_App.m_EditorPlayer; }
    CEditorSong* Song() { return Player().GetSong(); }
    CTrackView* Tracks() { return Frame()->GetTrackView(); }
    CDialogLookUpTable* Table() { return m_App->m_App.m_DlgLookUpTable.get(); }
    void FlushBoth()
    {
        Flush();
        FlushModule();
    }
    void PushInstrumentChoice(const char* model)
    {
        m_Vexa.World().Modals().Push([model](QDialog* window) {
            EXPECT_EQ(window->windowTitle().toStdString(), "Select Instrument");
            EXPECT_TRUE(ChooseEntry(window, IDC_INSTRUMENT_COMBO, model)) << model;
            ClickDlgItem(window, IDOK);
        });
    }
    // A GM file with a sound on channels 1, 2, 3 and drums on 10, loaded for the sound module.
    void LoadOnModule()
    {
        const std::string path = WriteGmSong(m_Vexa, {0, 1, 2, kGmDrumChannel});
        PushInstrumentChoice("Cantara");
        LoadGmSong(m_Vexa, Player(), path, kOriginalRowGm);
        FlushBoth();
        ASSERT_NE(Song(), nullptr);
    }
    // The context menu of the row with the word in a pane's tree; null when there is none.
    template <class Pane>
    QMenu* MenuOfRow(Pane* pane, std::uint64_t word)
    {
        QTreeWidgetItem* item = pane->GetTree()->FindItem(word);
        if (!item)
            return nullptr;
        RightClick(pane->GetTree(), item);
        Settle();
        return pane->GetOpenMenu();
    }
    // The texts of a song track's row and of the rows right under it.
    std::vector<std::string> TrackRows(int track)
    {
        Tracks()->FillTrackView();
        Settle();
        const CEditorTrack& t = Song()->m_Tracks[track];
        QTreeWidgetItem* row =
            Tracks()->GetTree()->FindItem(MakeTrackPartWord(TRACK_ROW_SONG_TRACK, track, t.m_InstrumentId, t.m_PartIndex));
        std::vector<std::string> texts;
        if (!row)
            return texts;
        row->setExpanded(true);
        texts.push_back(row->text(0).toStdString());
        for (int i = 0; i < row->childCount(); ++i)
            texts.push_back(row->child(i)->text(0).toStdString());
        return texts;
    }
    // The sub-track rows (their texts) of the song's tracks with notes.
    std::vector<std::string> SubTrackRows()
    {
        std::vector<std::string> texts;
        for (const CSubstitute& s : Song()->m_Substitutes) {
            if (s.m_Track < 0)
                continue;
            for (const std::string& text : TrackRows(s.m_Track))
                if (text.rfind(std::to_string(s.m_Track + 1) + "-", 0) == 0)
                    texts.push_back(text);
        }
        return texts;
    }
    // The sound each substitute's sub-part plays as chosen by the user (its defined key).
    std::vector<int> ChosenKeys()
    {
        std::vector<int> keys;
        for (const CSubstitute& s : Song()->m_Substitutes) {
            if (s.m_Track < 0 || !s.m_pInstrument)
                continue;
            PART_LUT* lut = s.m_pInstrument->m_Parts[s.m_PartIndex]->GetPartLut();
            CPartLutLock lock(lut);
            keys.push_back(s.m_SubPart < lut->SubPartCount ? lut->SubParts[s.m_SubPart].DefinedKey : LUT_KEY_NONE);
        }
        return keys;
    }
};

} // namespace

// "Show Substitution Table ..." on Sub-Part A of each part shows that part's table, filled, however
// the tree's selection moves while the menu is open (the part's windows open, the pane is rebuilt).
// A track without bank select has its received banks unset: they show as no value.
TEST_F(ViewCommandsTest, ThePartViewMenuShowsTheTableOfTheSubPartClicked)
{
    LoadOnModule();
    CPartView* pane = Frame()->GetPartView();
    ASSERT_EQ(1, pane->GetSelectionTracking());
    pane->FillPartView();
    Settle();
    for (int part : {0, 1, 2, kDrumPart}) {
        SCOPED_TRACE("Part " + std::to_string(part + 1));
        m_App->m_App.ShowLookUpTableDialog(false, INSTRUMENT_NONE, -1, -1);
        Settle();
        QMenu* menu = MenuOfRow(pane, CPartView::MakeItemData(part, 0, INSTRUMENT_SOUND_MODULE, PART_NODE_SUB_PART, nullptr));
        QAction* show = MenuAction(menu, "Show Substitution Table ...");
        ASSERT_NE(show, nullptr);
        // The display timer rebuilds the pane while the menu is open, and the selection moves to
        // another part (the part that plays, a selection put back).
        pane->FillPartView();
        Settle();
        const int other = part == kDrumPart ? 0 : kDrumPart;
        QTreeWidgetItem* otherRow = pane->GetTree()->FindItem(
            CPartView::MakeItemData(other, 0, INSTRUMENT_SOUND_MODULE, PART_NODE_SUB_PART, nullptr));
        ASSERT_NE(otherRow, nullptr);
        pane->GetTree()->SelectItem(otherRow);
        Settle();
        ASSERT_TRUE(menu->isVisible());
        show->trigger();
        menu->close();
        Settle();
        ASSERT_NE(Table(), nullptr);
        ASSERT_TRUE(m_App->IsLookUpTableDialogOpen());
        int id = INSTRUMENT_NONE, shownPart = -1, subPart = -1;
        Table()->GetSelection(&id, &shownPart, &subPart);
        EXPECT_EQ(id, INSTRUMENT_SOUND_MODULE);
        EXPECT_EQ(shownPart, part);
        EXPECT_EQ(subPart, 0);
        EXPECT_GT(Table()->GetRows().size(), 1u);
        EXPECT_NE(Table()->windowTitle().toStdString().find(": Part " + std::to_string(part + 1)), std::string::npos)
            << Table()->windowTitle().toStdString();
        for (const LUT_ROW& row : Table()->GetRows()) {
            EXPECT_FALSE(HoldsUnsetByte(row.Received)) << row.Type.GetString() << ": " << row.Received.GetString();
            EXPECT_FALSE(HoldsUnsetByte(row.Defined)) << row.Type.GetString() << ": " << row.Defined.GetString();
            EXPECT_FALSE(HoldsUnsetByte(row.Sent)) << row.Type.GetString() << ": " << row.Sent.GetString();
            if (row.Received == "---")
                EXPECT_STRNE(row.Adapt.GetString(), "received via MIDI") << row.Type.GetString();
        }
        if (part == 0 || part == kDrumPart) {
            Table()->resize(760, 520);
            Settle();
            GrabWindow(Table(), part == 0 ? "substitution-table-part-1" : "substitution-table-part-10");
        }
    }
    m_App->m_App.ShowLookUpTableDialog(false, INSTRUMENT_NONE, -1, -1);
}

// "Assign Instrument ..." from the menu of the drum track's row, while another row is selected,
// edits the drum track; moved to the arranger, the track is named once as assigned, to its new part.
TEST_F(ViewCommandsTest, AMoveFromTheTrackViewMenuNamesTheTrackOnceAsAssigned)
{
    LoadOnModule();
    CEditorSong* song = Song();
    Tracks()->FillTrackView();
    Settle();
    const CEditorTrack& first = song->m_Tracks[0];
    QTreeWidgetItem* other =
        Tracks()->GetTree()->FindItem(MakeTrackPartWord(TRACK_ROW_SONG_TRACK, 0, first.m_InstrumentId, first.m_PartIndex));
    ASSERT_NE(other, nullptr);
    Tracks()->GetTree()->SelectItem(other);
    Settle();

    const CEditorTrack& drums = song->m_Tracks[kGmDrumChannel];
    QMenu* menu = MenuOfRow(Tracks(), MakeTrackPartWord(TRACK_ROW_SONG_TRACK, kGmDrumChannel, drums.m_InstrumentId,
                                                        drums.m_PartIndex));
    QAction* assign = MenuAction(menu, "Assign Instrument ...");
    ASSERT_NE(assign, nullptr);
    std::string edited;
    m_Vexa.World().Modals().Push([&](QDialog* dialog) {
        edited = DlgItemText(dialog, IDC_EDITOR_TRACK);
        EXPECT_TRUE(ChooseEntry(dialog, IDC_TRACK_INSTRUMENT, "QL-4m"));
        EXPECT_TRUE(ChooseEntry(dialog, IDC_TRACK_PART, "Part 10"));
        ClickDlgItem(dialog, IDOK);
    });
    assign->trigger();
    menu->close();
    FlushBoth();
    EXPECT_EQ(edited, "10");
    ASSERT_EQ(song->m_Tracks[kGmDrumChannel].m_InstrumentId, INSTRUMENT_QL_4M);
    EXPECT_EQ(song->m_Tracks[0].m_InstrumentId, INSTRUMENT_SOUND_MODULE);

    for (int track : {0, 1, 2, kGmDrumChannel}) {
        SCOPED_TRACE("track " + std::to_string(track + 1));
        const std::vector<std::string> rows = TrackRows(track);
        std::vector<std::string> assigned;
        std::copy_if(rows.begin(), rows.end(), std::back_inserter(assigned),
                     [](const std::string& text) { return text.rfind("Assigned: ", 0) == 0; });
        CInstrument& to = track == kGmDrumChannel ? static_cast<CInstrument&>(QL()) : Module();
        const std::string expected = std::string("Assigned: ") + to.m_MakerName.GetString() + " " +
                                     to.m_ModelName.GetString() + ", Part " + std::to_string(track + 1);
        EXPECT_EQ(assigned, std::vector<std::string>{expected}) << ::testing::PrintToString(rows);
    }
    Tracks()->ShowPane(TRUE, FALSE, TRUE);
    Tracks()->raise();
    Grab("track-view-after-move");
}

// Sounds chosen with "Assign all suggested sounds" are the sub-parts' own after "Save Song As" to a
// MIDI file and opening it again, and the Track View names them as chosen.
TEST_F(ViewCommandsTest, ChosenSoundsComeBackChosenAfterSavingAndOpening)
{
    LoadOnModule();
    Command(ID_ASSIGN_ALL_SUGGESTED);
    FlushBoth();
    const std::vector<int> chosen = ChosenKeys();
    ASSERT_EQ(chosen.size(), 4u);
    for (int key : chosen)
        ASSERT_GE(key, 0);
    const std::vector<std::string> rows = SubTrackRows();
    ASSERT_EQ(rows.size(), 4u) << ::testing::PrintToString(rows);

    const std::string again = m_Vexa.World().File("Chosen.mid");
    m_Vexa.World().FileDialogs().PushChoice(again);
    Command(ID_SONG_SAVE_AS);
    ASSERT_TRUE(std::filesystem::exists(again));
    PushInstrumentChoice("Cantara");
    ASSERT_EQ(0, Player().CreateSong(again.c_str()));
    FlushBoth();
    ASSERT_NE(Song(), nullptr);

    EXPECT_EQ(ChosenKeys(), chosen);
    std::vector<int> selected;
    for (const CSubstitute& s : Song()->m_Substitutes)
        if (s.m_Track >= 0)
            selected.push_back(s.m_SelectedSound);
    EXPECT_EQ(selected, chosen);
    const std::vector<std::string> reopened = SubTrackRows();
    EXPECT_EQ(reopened, rows);
    for (const std::string& text : reopened)
        EXPECT_EQ(text.find("No Patch selected yet"), std::string::npos) << text;
    Tracks()->ShowPane(TRUE, FALSE, TRUE);
    Tracks()->raise();
    Grab("track-view-reopened-chosen");
}

// The sound substitution table of General MIDI: its sounds have no bank select, and no row shows
// 255 for the banks.
TEST_F(ViewCommandsTest, TheSoundSubstitutionTableShowsNoUnsetBanks)
{
    int rows = 0;
    std::vector<std::string> unset;
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        auto* selection = dynamic_cast<CSoundSelection*>(window);
        ASSERT_NE(selection, nullptr);
        auto* models = qobject_cast<QComboBox*>(FindDlgItem(window, IDC_SELECTION_MODEL));
        ASSERT_NE(models, nullptr);
        EXPECT_EQ(models->currentText().toStdString(), "General MIDI");
        CColumnList* list = selection->GetList();
        rows = list->GetItemCount();
        for (int row = 0; row < rows; ++row)
            for (int column : {2, 4, 5})
                if (HoldsUnsetByte(list->GetItemText(row, column)))
                    unset.push_back(std::to_string(row) + "/" + std::to_string(column) + ": " +
                                    list->GetItemText(row, column).GetString());
        window->resize(900, 520);
        GrabWindow(window, "sound-substitution-table-gm");
        ClickDlgItem(window, IDCANCEL);
    });
    Frame()->OnCmdMsg(ID_SOUND_SELECTION);
    Settle();
    EXPECT_EQ(m_Vexa.World().Modals().Shown(), 1);
    EXPECT_GE(rows, 128);
    EXPECT_TRUE(unset.empty()) << unset.size() << ", first: " << unset.front();
}
