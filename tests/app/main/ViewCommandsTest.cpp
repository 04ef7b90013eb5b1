// The Part View's and the Track View's context menus in the running program with a General MIDI song
// loaded in the song editor (simulated sound module and arranger): a command acts on the row
// right-clicked and the substitution table opens filled; a track moved to the other instrument is
// named once as assigned; sounds chosen with "Assign all suggested sounds" come back chosen after
// the song was saved as a MIDI file and opened again; and an unset patch byte (255) is shown as no
// value in the substitution tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTreeWidgetItem>

#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundRecord.h"
#include "app/ui/dialogs/CDialogLookUpTable.h"
#include "app/ui/dialogs/CDialogPlayControlSong.h"
#include "app/ui/dialogs/CSoundSelection.h"
#include "app/ui/dialogs/EditorDialogIds.h"
#include "app/ui/dialogs/SoundDialogIds.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelDisplay.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CTableView.h"
#include "app/ui/views/CViewTree.h"
#include "app/ui/views/ViewWords.h"
#include "platform/base/Files.h"
#include "platform/ui/CColumnList.h"
#include "tests/app/main/BothInstrumentsProgram.h"
#include "tests/app/main/GmDrumSong.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

constexpr int kDrumPart = 9;  // "Part 10": channel 10 of the file
constexpr int kStringsChannel = 2;  // MIDI channel 3
// The part page's sound list (its displays) and the table's "Sent (MIDI)" column.
constexpr int kPartPageFirstListDisplay = 15;
constexpr int kPartPageListDisplays = 35;
constexpr int kSentColumn = 4;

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
    CEditorSong* Song() { return Player().GetSong(); }
    CTrackView* Tracks() { return Frame()->GetTrackView(); }
    CDialogLookUpTable* Table() { return m_App->m_App.m_DlgLookUpTable.get(); }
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
    // "Assign Instrument ..." from the menu of the drum track's row, while track 1's row is
    // selected: the track goes to Part 10 of the arranger. The track the editor showed.
    void MoveDrumsToArranger(std::string* edited = nullptr)
    {
        Tracks()->FillTrackView();
        Settle();
        const CEditorTrack& first = Song()->m_Tracks[0];
        QTreeWidgetItem* other = Tracks()->GetTree()->FindItem(
            MakeTrackPartWord(TRACK_ROW_SONG_TRACK, 0, first.m_InstrumentId, first.m_PartIndex));
        ASSERT_NE(other, nullptr);
        Tracks()->GetTree()->SelectItem(other);
        Settle();
        const CEditorTrack& drums = Song()->m_Tracks[kGmDrumChannel];
        QMenu* menu = MenuOfRow(Tracks(), MakeTrackPartWord(TRACK_ROW_SONG_TRACK, kGmDrumChannel, drums.m_InstrumentId,
                                                            drums.m_PartIndex));
        QAction* assign = MenuAction(menu, "Assign Instrument ...");
        ASSERT_NE(assign, nullptr);
        m_Vexa.World().Modals().Push([&](QDialog* dialog) {
            if (edited)
                *edited = DlgItemText(dialog, IDC_EDITOR_TRACK);
            EXPECT_TRUE(ChooseEntry(dialog, IDC_TRACK_INSTRUMENT, "QL-4m"));
            EXPECT_TRUE(ChooseEntry(dialog, IDC_TRACK_PART, "Part 10"));
            ClickDlgItem(dialog, IDOK);
        });
        assign->trigger();
        menu->close();
        FlushBoth();
        ASSERT_EQ(Song()->m_Tracks[kGmDrumChannel].m_InstrumentId, INSTRUMENT_QL_4M);
    }
    // The Part View's menu of a part's row (sub-part -1) or of a sub-part's row.
    QMenu* PartViewMenu(int instrumentId, int part, int subPart)
    {
        CPartView* pane = Frame()->GetPartView();
        pane->FillPartView();
        Settle();
        return MenuOfRow(pane, CPartView::MakeItemData(part, subPart, instrumentId,
                                                       subPart < 0 ? PART_NODE_PART : PART_NODE_SUB_PART, nullptr));
    }
    // The display timer's jobs, each once.
    void DisplayRound()
    {
        for (int tick = 0; tick < kDisplayRound; ++tick) {
            m_App->m_App.OnDisplayTimer();
            Settle();
        }
    }
    // The sound the simulated arranger holds for a part: bank MSB, bank LSB, program.
    std::vector<int> HeldByArranger(int part)
    {
        const QLToneSound sound = m_QL.PartSound(part);
        return {sound.msb, sound.lsb, sound.program};
    }
    // The open substitution table's "Sent (MIDI)" text of the sound patch row.
    std::string SentColumn()
    {
        auto* list = Table() ? dynamic_cast<CColumnList*>(FindDlgItem(Table(), IDC_LUT_LIST)) : nullptr;
        if (!list || list->GetItemCount() < 1)
            return "?";
        return list->GetItemText(0, kSentColumn).GetString();
    }
    // The Table View's text of a part's sub-channel, the pane filled anew.
    std::string TableViewText(int part, int subPart)
    {
        CTableView* view = Frame()->GetTableView();
        view->FillTableView();
        Settle();
        std::string found = "?";
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
            TABLE_VIEW_SELECTION row;
            DecodeTableSelection(CViewTree::ItemWord(item), &row);
            if (row.Kind == TABLE_ROW_SUB_CHANNEL && row.Part == part && row.SubChannel == subPart &&
                row.InstrumentId == INSTRUMENT_QL_4M)
                found = item->text(0).toStdString();
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i));
        };
        for (int i = 0; i < view->GetTree()->topLevelItemCount(); ++i)
            walk(view->GetTree()->topLevelItem(i));
        return found;
    }
    static std::string FullName(CInstrument& instrument)
    {
        return std::string(instrument.m_MakerName.GetString()) + " " + instrument.m_ModelName.GetString();
    }
    // The defined sound keys of a part's sub-parts.
    std::vector<int> DefinedKeys(CInstrument& instrument, int part)
    {
        std::vector<int> keys;
        PART_LUT* lut = instrument.m_Parts[part]->GetPartLut();
        CPartLutLock lock(lut);
        for (int i = 0; i < lut->SubPartCount; ++i)
            keys.push_back(lut->SubParts[i].DefinedKey);
        return keys;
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
    std::string edited;
    MoveDrumsToArranger(&edited);
    EXPECT_EQ(edited, "10");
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

// The first "Show Substitution Table ..." of a run, after the song was loaded and a track moved to
// the other instrument, shows the table of the sub-part right-clicked also once the display timer
// has run its jobs; its Sub-Part box names the sound of a sub-part without bank select.
TEST_F(ViewCommandsTest, TheFirstTableOpenedIsTheOneOfTheSubPartClicked)
{
    LoadOnModule();
    MoveDrumsToArranger();
    ASSERT_FALSE(m_App->IsLookUpTableDialogOpen());
    constexpr int kPart = 2;  // "Part 03"
    QMenu* menu = PartViewMenu(INSTRUMENT_SOUND_MODULE, kPart, 0);
    QAction* show = MenuAction(menu, "Show Substitution Table ...");
    ASSERT_NE(show, nullptr);
    show->trigger();
    menu->close();
    Settle();
    DisplayRound();
    ASSERT_TRUE(m_App->IsLookUpTableDialogOpen());
    int id = INSTRUMENT_NONE, part = -1, subPart = -1;
    Table()->GetSelection(&id, &part, &subPart);
    EXPECT_EQ(id, INSTRUMENT_SOUND_MODULE);
    EXPECT_EQ(part, kPart);
    EXPECT_EQ(subPart, 0);
    EXPECT_EQ(Table()->windowTitle().toStdString(), FullName(Module()) + ": Substitution Table: Part 3");
    auto* box = qobject_cast<QComboBox*>(FindDlgItem(Table(), IDC_LUT_SUB_PART));
    ASSERT_NE(box, nullptr);
    const SOUND_TYPE* sound = Module().FindPartSound(kPart, 0);
    ASSERT_NE(sound, nullptr);
    CString name;
    RecordGetName(sound, &name);
    EXPECT_EQ(box->currentText().toStdString(), std::string("A: ") + name.GetString());
    Table()->resize(760, 520);
    Settle();
    GrabWindow(Table(), "substitution-table-first-opened");
    m_App->m_App.ShowLookUpTableDialog(false, INSTRUMENT_NONE, -1, -1);
}

// "Reset Substitution Table" on a sub-part's row, and on a part's row, gives the sub-parts the
// song's suggestions back in place of the chosen sounds; it is enabled only where a sound was
// chosen, and leaves the other parts as they are.
TEST_F(ViewCommandsTest, ResetSubstitutionTableGivesBackTheSuggestions)
{
    LoadOnModule();
    Command(ID_ASSIGN_ALL_SUGGESTED);
    FlushBoth();
    const std::vector<int> chosen = ChosenKeys();
    ASSERT_EQ(chosen.size(), 4u);
    auto enabled = [&](int part, int subPart) {
        QMenu* menu = PartViewMenu(INSTRUMENT_SOUND_MODULE, part, subPart);
        QAction* reset = MenuAction(menu, "Reset Substitution Table");
        const bool on = reset && reset->isEnabled();
        if (menu)
            menu->close();
        Settle();
        return on;
    };
    auto reset = [&](int part, int subPart, const char* shot) {
        QMenu* menu = PartViewMenu(INSTRUMENT_SOUND_MODULE, part, subPart);
        QAction* action = MenuAction(menu, "Reset Substitution Table");
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        if (shot)
            GrabWindow(menu, shot);
        action->trigger();
        menu->close();
        FlushBoth();
    };
    // A part without a song track has nothing to reset.
    EXPECT_FALSE(enabled(4, -1));

    // Sub-Part A of Part 1.
    reset(0, 0, "part-view-reset-menu");
    EXPECT_EQ(DefinedKeys(Module(), 0), std::vector<int>{LUT_KEY_NONE});
    EXPECT_EQ(Module().GetSubPartSound(0, 0).Origin, SUBPART_SOUND_SUGGESTED);
    EXPECT_EQ(Module().GetSubPartSound(0, 0).Key, chosen[0]);
    EXPECT_EQ(Song()->m_Substitutes[0].m_SelectedSound, LUT_KEY_NONE);
    EXPECT_TRUE(Song()->GetModifiedFlag());
    EXPECT_EQ(DefinedKeys(Module(), 1), std::vector<int>{chosen[1]});
    EXPECT_FALSE(enabled(0, 0));
    EXPECT_FALSE(enabled(0, -1));
    // The reset sent the suggestion: the module holds it, and the sub-track names it.
    const int suggested = chosen[0];
    EXPECT_TRUE(SettleUntil([&] {
        return m_Cantara.PartValue(0, 0x06) == (suggested >> 8 & 0xFF) && m_Cantara.PartValue(0, 0x07) == (suggested >> 16 & 0xFF) &&
               m_Cantara.PartValue(0, 0x08) == (suggested & 0xFF);
    }));
    const SOUND_TYPE* held = Module().FindSoundByKey(suggested, true);
    ASSERT_NE(held, nullptr);
    const std::vector<std::string> rows = TrackRows(0);
    EXPECT_NE(std::find(rows.begin(), rows.end(), std::string("1-A: ") + held->Name), rows.end())
        << ::testing::PrintToString(rows);

    // The whole of Part 2.
    EXPECT_TRUE(enabled(1, -1));
    reset(1, -1, nullptr);
    EXPECT_EQ(DefinedKeys(Module(), 1), std::vector<int>{LUT_KEY_NONE});
    EXPECT_EQ(DefinedKeys(Module(), 2), std::vector<int>{chosen[2]});
    EXPECT_FALSE(enabled(1, -1));
    Frame()->GetPartView()->ShowPane(TRUE, FALSE, TRUE);
    Frame()->GetPartView()->raise();
    Grab("part-view-after-reset");
    Tracks()->ShowPane(TRUE, FALSE, TRUE);
    Tracks()->raise();
    Grab("track-view-after-reset");
}

// On the arranger a sound chosen on a sub-part's part page (and sent) is reset with "Reset
// Substitution Table": the arranger gets the sound the views name again, its suggestion, and keeps
// it when the song plays; the Table View and the table's "Sent (MIDI)" column name that sound.
TEST_F(ViewCommandsTest, AResetSubstitutionTableSendsTheSoundTheViewsName)
{
    const std::string path = WriteGmVoices(m_Vexa, {{0, 73}, {kStringsChannel, 48}}, "Strings");
    PushInstrumentChoice("QL-4m");
    LoadGmSong(m_Vexa, Player(), path, kOriginalRowGm);
    FlushBoth();
    ASSERT_NE(Song(), nullptr);
    const CSubstitute* strings = nullptr;
    for (const CSubstitute& s : Song()->m_Substitutes)
        if (s.m_Track >= 0 && s.m_OriginalChannel == kStringsChannel)
            strings = &s;
    ASSERT_NE(strings, nullptr);
    ASSERT_EQ(strings->m_InstrumentId, INSTRUMENT_QL_4M);
    const int part = strings->m_PartIndex;
    const int subPart = strings->m_SubPart;
    ASSERT_EQ(QL().GetSubPartSound(part, subPart).Origin, SUBPART_SOUND_SUGGESTED);
    const SOUND_TYPE* suggested = QL().FindPartSound(part, subPart);
    ASSERT_NE(suggested, nullptr);
    const std::string suggestedName = suggested->Name;
    const std::vector<int> suggestedPatch = {suggested->Patch.BankMSB, suggested->Patch.BankLSB, suggested->Patch.Program};

    // "Soft Strings" clicked in the part page's sound list: chosen and sent.
    CMiruvoView* page = OpenPage(VIEW_KIND_PART_MAIN, part, subPart);
    ASSERT_NE(page, nullptr);
    const SOUND_TYPE* soft = nullptr;
    for (int i = 0; i < kPartPageListDisplays && !soft; ++i) {
        CPanelDisplay* display = page->GetDisplay(kPartPageFirstListDisplay + i);
        const SOUND_TYPE* sound = display ? QL().FindSoundByKey(display->GetValue(), true) : nullptr;
        if (!sound || std::string(sound->Name) != "Soft Strings")
            continue;
        soft = sound;
        const RECT r = display->GetRedrawRect();
        PanelClick(page, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    ASSERT_NE(soft, nullptr) << "Soft Strings not listed beside " << suggestedName;
    ASSERT_NE(std::string(soft->Name), suggestedName);
    FlushBoth();
    const std::vector<int> softPatch = {soft->Patch.BankMSB, soft->Patch.BankLSB, soft->Patch.Program};
    ASSERT_EQ(QL().GetSubPartSound(part, subPart).Origin, SUBPART_SOUND_DEFINED);
    ASSERT_EQ(HeldByArranger(part), softPatch);

    // The table of the sub-part open beside the Part View, as the user watches it.
    QMenu* menu = PartViewMenu(INSTRUMENT_QL_4M, part, subPart);
    QAction* show = MenuAction(menu, "Show Substitution Table ...");
    ASSERT_NE(show, nullptr);
    show->trigger();
    menu->close();
    Settle();
    ASSERT_TRUE(m_App->IsLookUpTableDialogOpen());
    EXPECT_EQ(SentColumn(), std::string(soft->Name));

    menu = PartViewMenu(INSTRUMENT_QL_4M, part, subPart);
    QAction* reset = MenuAction(menu, "Reset Substitution Table");
    ASSERT_NE(reset, nullptr);
    ASSERT_TRUE(reset->isEnabled());
    reset->trigger();
    menu->close();
    // The input thread sends the sound and notes it as sent; then the output thread.
    ASSERT_TRUE(ThreadReached(QL().GetInputThread()->m_nThreadID));
    FlushBoth();
    DisplayRound();

    // The views name the suggestion, and the arranger holds it.
    EXPECT_EQ(QL().GetSubPartSound(part, subPart).Origin, SUBPART_SOUND_SUGGESTED);
    const SOUND_TYPE* named = QL().FindPartSound(part, subPart);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(std::string(named->Name), suggestedName);
    EXPECT_EQ(HeldByArranger(part), suggestedPatch);
    EXPECT_EQ(SentColumn(), suggestedName);
    Table()->resize(760, 520);
    Settle();
    GrabWindow(Table(), "substitution-table-after-reset-on-arranger");
    EXPECT_NE(TableViewText(part, subPart).find("=> " + suggestedName), std::string::npos) << TableViewText(part, subPart);
    Frame()->GetPartView()->ShowPane(TRUE, FALSE, TRUE);
    Frame()->GetPartView()->raise();
    Grab("part-view-after-reset-on-arranger");

    // Playing the song leaves it there.
    const size_t from = m_QL.Received().size();
    PlayUntil([&] { return NoteOnsReceived(m_QL, from)[kStringsChannel] >= 4; });
    EXPECT_EQ(NoteOnsReceived(m_QL, from)[kStringsChannel], 4);
    EXPECT_EQ(HeldByArranger(part), suggestedPatch);
    EXPECT_EQ(QL().GetSubPartSound(part, subPart).Origin, SUBPART_SOUND_SUGGESTED);
    m_App->m_App.ShowLookUpTableDialog(false, INSTRUMENT_NONE, -1, -1);
}

// The Track View's texts: a sub-track row is "<track>-<letter>: <sound>", and the song's row names
// the instrument the tracks play on, or both once a track moved to the other.
TEST_F(ViewCommandsTest, TheTrackViewNamesSubTracksAndInstrumentsInUse)
{
    LoadOnModule();
    Command(ID_ASSIGN_ALL_SUGGESTED);
    FlushBoth();
    for (const std::string& row : SubTrackRows()) {
        EXPECT_EQ(row.find(": :"), std::string::npos) << row;
        EXPECT_EQ(row.find(": "), row.find('-') + 2) << row;
    }
    const std::vector<std::string> before = RootRows();
    EXPECT_NE(std::find(before.begin(), before.end(), "Assigned: " + FullName(Module())), before.end())
        << ::testing::PrintToString(before);
    MoveDrumsToArranger();
    const std::vector<std::string> after = RootRows();
    EXPECT_NE(std::find(after.begin(), after.end(), "Assigned: " + FullName(Module()) + ", " + FullName(QL())),
              after.end())
        << ::testing::PrintToString(after);
    Tracks()->ShowPane(TRUE, FALSE, TRUE);
    Tracks()->raise();
    Grab("track-view-texts");
}

namespace {

// A format-1 file: a conductor track (its name and the tempo) and a track named "Piano" on
// channel 1 with a program change and four notes. The path.
std::string WriteConductorSong(VexaWorld& vexa)
{
    auto name = [](const std::string& text) {
        std::vector<BYTE> bytes = {0x00, 0xFF, 0x03, static_cast<BYTE>(text.size())};
        bytes.insert(bytes.end(), text.begin(), text.end());
        return bytes;
    };
    std::vector<BYTE> conductor = name("Conductor");
    conductor.insert(conductor.end(), {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00});
    std::vector<BYTE> piano = name("Piano");
    piano.insert(piano.end(), {0x00, 0xC0, 0x00});
    for (int k = 0; k < 4; ++k)
        piano.insert(piano.end(), {0x00, 0x90, 0x3C, 0x64, 0x3C, 0x80, 0x3C, 0x00});
    piano.insert(piano.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::string file = std::string("MThd\0\0\0\6\0\1\0\2\0\x78", 14);
    for (const std::vector<BYTE>* track : {&conductor, &piano}) {
        const size_t size = track->size();
        file += "MTrk";
        for (int shift : {24, 16, 8, 0})
            file += static_cast<char>(size >> shift & 0xFF);
        file.append(track->begin(), track->end());
    }
    const std::string path = vexa.World().File("Conductor.mid");
    WriteWholeFile(path, file);
    return path;
}

} // namespace

// A track that follows a conductor track keeps its own name.
TEST_F(ViewCommandsTest, ATrackAfterAConductorTrackKeepsItsName)
{
    const std::string path = WriteConductorSong(m_Vexa);
    PushInstrumentChoice("Cantara");
    LoadGmSong(m_Vexa, Player(), path, kOriginalRowGm);
    FlushBoth();
    ASSERT_NE(Song(), nullptr);
    const std::vector<std::string> rows = TrackRows(0);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "Track 1: Piano (MIDI Ch 1)");
}

// Songs -> Close Song leaves the song control panel without the closed song's title; the Open
// dialog on the way into Editor Songs starts in the songs folder, as Songs -> Load Song does.
TEST_F(ViewCommandsTest, ThePanelAndTheOpenDialogFollowTheSongs)
{
    LoadOnModule();
    Command(ID_SONG_PLAY_PANEL);
    ASSERT_TRUE(m_App->m_App.m_DlgPlayControl && m_App->m_App.m_DlgPlayControl->GetSafeHwnd());
    CDialogPlayControlSong* panel = m_App->m_App.m_DlgPlayControl.get();
    EXPECT_EQ(panel->GetTitle().GetString(), std::string("General.mid"));
    Command(ID_SONG_CLOSE);
    ASSERT_EQ(Song(), nullptr);
    ASSERT_TRUE(panel->GetSafeHwnd());
    EXPECT_EQ(panel->GetTitle().GetString(), std::string("Play Control"));
    EXPECT_EQ(panel->windowTitle().toStdString(), "Play Control");
    GrabWindow(panel, "play-panel-after-close");

    Command(ID_SONG_LOAD);
    Command(ID_MODE_SONGS_THRU);
    Command(ID_MODE_SONG_EDITOR);
    const std::vector<FileDialogRequest> asked = m_Vexa.World().FileDialogs().Requests();
    ASSERT_GE(asked.size(), 2u);
    const std::string folder = m_App->m_App.m_Settings.m_FolderSongsSMF.GetString();
    ASSERT_FALSE(folder.empty());
    for (const FileDialogRequest& request : asked)
        EXPECT_EQ(request.initialPath.rfind(folder + "/", 0), 0u) << request.initialPath << " not in " << folder;
}

// With no songs folder remembered yet (a first start), the Open dialog on the way into Editor
// Songs starts in an existing folder, not at the file system's root.
TEST_F(ViewCommandsTest, WithoutASongsFolderTheOpenDialogDoesNotStartAtTheRoot)
{
    m_App->m_App.m_Settings.m_FolderSongsSMF = "";
    Command(ID_MODE_SONGS_THRU);
    Command(ID_MODE_SONG_EDITOR);
    const std::vector<FileDialogRequest> asked = m_Vexa.World().FileDialogs().Requests();
    ASSERT_FALSE(asked.empty());
    const std::string path = asked.back().initialPath;
    const size_t slash = path.rfind('/');
    ASSERT_NE(slash, std::string::npos) << path;
    const std::string folder = path.substr(0, slash);
    EXPECT_FALSE(folder.empty()) << path;
    EXPECT_TRUE(DirectoryExists(folder.c_str())) << path;
}

// A General MIDI song loaded for either instrument: each sub-track row names the sound that the
// instrument's part holds, as the Part View does, once the song's sounds were sent to it.
TEST_F(ViewCommandsTest, TheTrackViewNamesTheSoundsTheInstrumentsHold)
{
    const std::string path = WriteEightTrackGmSong(m_Vexa);
    for (const char* model : {"Cantara", "QL-4m"}) {
        SCOPED_TRACE(model);
        PushInstrumentChoice(model);
        LoadGmSong(m_Vexa, Player(), path, kOriginalRowGm);
        FlushBoth();
        ASSERT_NE(Song(), nullptr);
        const std::vector<std::string> rows = SubTrackRows();
        int named = 0;
        for (const CSubstitute& s : Song()->m_Substitutes) {
            if (s.m_Track < 0)
                continue;
            ASSERT_NE(s.m_pInstrument, nullptr);
            // The part's sound in the simulated instrument's memory: bank MSB, LSB, program.
            std::vector<int> held = HeldByArranger(s.m_PartIndex);
            if (s.m_InstrumentId == INSTRUMENT_SOUND_MODULE)
                held = {m_Cantara.PartValue(s.m_PartIndex, 0x06), m_Cantara.PartValue(s.m_PartIndex, 0x07),
                        m_Cantara.PartValue(s.m_PartIndex, 0x08)};
            const SOUND_TYPE* sound = s.m_pInstrument->FindSoundEntry(held[2], held[0], held[1]);
            ASSERT_NE(sound, nullptr) << ::testing::PrintToString(held);
            const std::string expected = std::to_string(s.m_Track + 1) + "-A: " + sound->Name;
            EXPECT_NE(std::find(rows.begin(), rows.end(), expected), rows.end())
                << expected << " in " << ::testing::PrintToString(rows);
            ++named;
        }
        EXPECT_EQ(named, 8);
        Tracks()->ShowPane(TRUE, FALSE, TRUE);
        Tracks()->raise();
        Grab(std::string(model) == "Cantara" ? "track-view-held-sounds-module" : "track-view-held-sounds-arranger");
        m_Vexa.Boxes().Push(IDNO);
        Command(ID_SONG_CLOSE);
        ASSERT_EQ(Song(), nullptr);
    }
}
