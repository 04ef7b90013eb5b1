// A sound chosen for a song's sub-part on the part page stays with the saved song, in the running
// program on the simulated QL-4m: a GM song opened, Part 6 → Sub-Part A clicked in the Part View,
// sounds clicked on its page (the last "Full Strings"); Save Song As ... (which writes MIDI files)
// answered by the file dialog; the file opened again and played: the arranger holds Full Strings for
// the part, and the Track View names it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QTest>
#include <QTreeWidgetItem>

#include "app/instruments/SoundRecord.h"
#include "app/shared/OperationMode.h"
#include "app/ui/panel/CPanelDisplay.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CViewTree.h"
#include "app/ui/views/ViewWords.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/GmDrumSong.h"

namespace {

// The part page's sound list: displays 15 to 49.
constexpr int kFirstListDisplay = 15;
constexpr int kListDisplays = 35;
constexpr int kTrack = 5;  // track 6, played by part 6
constexpr int kStringsProgram = 51;  // the file's synth strings
const std::vector<int> kChosen = {0, 0, 48};  // Full Strings: bank MSB, bank LSB, program
const char kChosenName[] = "Full Strings";

class SavedSound : public ArrangerProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SONG_EDITOR; }

    CEditorSong* Song() { return m_App->m_App.m_EditorPlayer.GetSong(); }
    const CSubstitute* SubTrackA()
    {
        for (const CSubstitute& s : Song()->m_Substitutes)
            if (s.m_Track == kTrack && s.m_SubTrack == 0)
                return &s;
        return nullptr;
    }
    // The Track View's row of the track's sub-track A.
    std::string TrackViewRow()
    {
        const CSubstitute* s = SubTrackA();
        if (!s)
            return "?";
        CTrackView* view = Frame()->GetTrackView();
        view->FillTrackView();
        Settle();
        const int index = static_cast<int>(s - Song()->m_Substitutes.data()) + 1;
        QTreeWidgetItem* row = view->GetTree()->FindItem(MakeTrackIndexWord(TRACK_ROW_SUB_TRACK, kTrack, index));
        return row ? row->text(0).toStdString() : "?";
    }
    // A click on the Part View's row of a sub-part, as the mouse gives it.
    void ClickSubPartRow(int part, int subPart)
    {
        CPartView* pane = Frame()->GetPartView();
        pane->FillPartView();
        Settle();
        CViewTree* tree = pane->GetTree();
        QTreeWidgetItem* row =
            tree->FindItem(CPartView::MakeItemData(part, subPart, INSTRUMENT_QL_4M, PART_NODE_SUB_PART, nullptr));
        ASSERT_NE(row, nullptr);
        for (QTreeWidgetItem* up = row->parent(); up; up = up->parent())
            up->setExpanded(true);
        tree->scrollToItem(row);
        Settle();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(row).center());
        Settle();
    }
    // Clicks the sound of that patch in the page's list; false when the list does not show it.
    bool ClickSound(CMiruvoView* page, const SOUND_TYPE* sound)
    {
        for (int i = 0; i < kListDisplays; ++i) {
            const CPanelDisplay* display = page->GetDisplay(kFirstListDisplay + i);
            if (!display || display->GetValue() != static_cast<int>(sound->Patch.ID & 0xFFFFFF))
                continue;
            const RECT r = display->GetRedrawRect();
            ClickPanel(page, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            Flush();
            return true;
        }
        return false;
    }
    std::vector<int> HeldByArranger(int part)
    {
        const QLToneSound sound = m_QL.PartSound(part);
        return {sound.msb, sound.lsb, sound.program};
    }
};

} // namespace

TEST_F(SavedSound, ASoundChosenOnThePartPageComesBackWithTheSavedSong)
{
    CEditorPlayer& player = m_App->m_App.m_EditorPlayer;
    LoadGmSong(m_Vexa, player,
               WriteGmVoices(m_Vexa, {{0, 0}, {1, 33}, {2, 24}, {3, 0}, {4, 73}, {kTrack, kStringsProgram}}, "Strings"),
               kOriginalRowGm);
    Flush();
    const CSubstitute* s = SubTrackA();
    ASSERT_NE(s, nullptr);
    const int part = s->m_PartIndex;
    const int subPart = s->m_SubPart;
    const SOUND_TYPE* suggested = QL().FindPartSound(part, subPart);
    ASSERT_NE(suggested, nullptr);
    const SOUND_TYPE* chosen = QL().FindSoundByKey(kChosen[2] | kChosen[0] << 8 | kChosen[1] << 16, true);
    ASSERT_NE(chosen, nullptr);
    ASSERT_EQ(std::string(chosen->Name), kChosenName);
    ASSERT_NE(suggested, chosen);

    // Part View → the part's Sub-Part A: its page; two sounds clicked there, Full Strings last.
    ClickSubPartRow(part, subPart);
    CMiruvoView* page = m_App->GetCommands()->GetPanels()->FindInstrumentView(INSTRUMENT_QL_4M, VIEW_KIND_PART_MAIN,
                                                                              part, subPart);
    ASSERT_NE(page, nullptr);
    page = OpenPage(VIEW_KIND_PART_MAIN, part, subPart);  // laid out whole
    ASSERT_NE(page, nullptr);
    const SOUND_TYPE* other = nullptr;
    for (int i = 0; i < kListDisplays && !other; ++i) {
        const CPanelDisplay* display = page->GetDisplay(kFirstListDisplay + i);
        const SOUND_TYPE* listed = display ? QL().FindSoundByKey(display->GetValue(), true) : nullptr;
        if (listed && listed != chosen && listed != suggested)
            other = listed;
    }
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(ClickSound(page, other));
    ASSERT_TRUE(ClickSound(page, chosen)) << kChosenName << " is not listed";
    const std::string named = "6-A: " + std::string(kChosenName);
    ASSERT_EQ(TrackViewRow().rfind(named, 0), 0u) << TrackViewRow();
    ASSERT_EQ(HeldByArranger(part), kChosen);

    // Save Song As ..., then the saved file opened again.
    const std::string saved = m_Vexa.World().File("Chosen.mid");
    m_Vexa.World().FileDialogs().PushChoice(saved);
    Command(ID_SONG_SAVE_AS);
    ASSERT_EQ(std::string(Song()->m_PathName), saved) << m_Vexa.Boxes().LastText();
    m_Vexa.Boxes().Clear();
    m_Vexa.World().FileDialogs().PushChoice(saved);
    Command(ID_SONG_LOAD);
    ASSERT_NE(Song(), nullptr);
    ASSERT_EQ(std::string(Song()->m_PathName), saved) << m_Vexa.Boxes().LastText();

    // PLAY: the part plays Full Strings, and the views name it.
    m_QL.ClearTrace();
    TrackCommand(ID_PLAY_SONG);
    ASSERT_TRUE(SettleUntil([&] { return NoteOnsReceived(m_QL).count(kTrack) > 0; })) << m_Vexa.Boxes().LastText();
    TrackCommand(ID_STOP_SONG);
    ASSERT_TRUE(SettleUntil([&] { return PlayState() == PLAY_STATE_IDLE; }));
    Flush();
    EXPECT_EQ(HeldByArranger(part), kChosen);
    for (const std::vector<int>& sent : PartSoundsSent(m_QL.Received(), part))
        EXPECT_EQ(sent, kChosen);
    EXPECT_EQ(TrackViewRow().rfind(named, 0), 0u) << TrackViewRow();
    EXPECT_EQ(m_Vexa.Boxes().Count(), 0u) << m_Vexa.Boxes().LastText();
}
