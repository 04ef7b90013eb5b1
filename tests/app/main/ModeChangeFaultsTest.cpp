// Operation-mode changes in the started program as a new user makes them: the offer to check the
// arranger's MIDI settings answered "Start later" while the pages of the former mode are still
// open, the part pages of a part the new mode does not list, and the Part View after a sound was
// clicked on the sound module's page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QDialog>
#include <QTreeWidgetItem>

#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/SoundRecord.h"
#include "app/main/CAppCommands.h"
#include "app/shared/OperationMode.h"
#include "app/ui/frame/FrameIds.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelDisplay.h"
#include "app/ui/panel/CPanelWindows.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CViewTree.h"
#include "app/ui/views/ViewWords.h"
#include "platform/ui/CColourTabWidget.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CMDIChildWndEx.h"
#include "tests/app/main/BothInstrumentsProgram.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

constexpr const char* kNoChannelText = "Cannot determine the MIDI channel of a part.";

size_t BoxesWith(const ScriptedMessageBoxes& boxes, const char* text)
{
    size_t count = 0;
    for (const MessageBoxRequest& box : boxes.Shown())
        count += box.text == text ? 1 : 0;
    return count;
}

// A fresh profile: the QL-4m alone in the first mode, the offer to check its MIDI settings not
// declined yet ("Start later" at start-up).
class ModeChangeFaultsTest : public ArrangerProgramTest {
protected:
    void Configure(CWorkspaceSettings& settings) override
    {
        settings.GetInstrumentSettings(INSTRUMENT_QL_4M)->m_NoticeBits[VexaWorld::kMidiCheckNotice] = 0;
        m_Vexa.World().Modals().PushClick(IDC_BUTTON_CENTRE);  // "Start later" at start-up
    }

    // The mode chosen in the toolbar's mode box; the offer of the check is answered "Start later"
    // once the arranger's jobs for the mode are done, the display timer has run a round meanwhile
    // and the panes and pages have painted, as a user takes a moment to read it.
    void ChooseInModeBox(int mode)
    {
        m_Vexa.World().Modals().Push([this](QDialog* notice) {
            SettleUntil([this] { return QL().WaitForJobs(0); });
            for (int tick = 0; tick < kDisplayRound; ++tick) {
                m_App->m_App.OnDisplayTimer();
                Settle();
            }
            ClickDlgItem(notice, IDC_BUTTON_CENTRE);
        });
        if (mode == OPERATION_MODE_SONG_EDITOR)
            m_Vexa.World().FileDialogs().PushCancel();  // the song file dialog of the editor
        CComboBox* combo = Frame()->FindModeComboButton(ID_COMBO_OPERATION_MODE);
        ASSERT_NE(combo, nullptr);
        combo->SetCurSel(mode);
        Command(ID_COMBO_OPERATION_MODE);
        ASSERT_EQ(mode, m_App->m_App.GetOperationMode());
    }

    // The texts of the tabs of the arranger's part pages.
    std::vector<std::string> PartTabs()
    {
        std::vector<std::string> tabs;
        CColourTabWidget* area = Frame()->GetDocumentArea();
        for (const PANEL_DOCUMENT& document : m_App->GetPanelDocuments()) {
            if (document.Page.InstrumentId != INSTRUMENT_QL_4M || !document.View ||
                (document.Page.ViewKind != VIEW_KIND_PART_MAIN && document.Page.ViewKind != VIEW_KIND_PART_MISC))
                continue;
            const int index = area->indexOf(document.View->GetParentFrame());
            tabs.push_back(index < 0 ? std::string() : area->tabText(index).toStdString());
        }
        std::sort(tabs.begin(), tabs.end());
        return tabs;
    }
};

} // namespace

// From the first mode to the song editor and back, again and again, the offer answered "Start
// later" each time: the pages and panes of the mode left are painted while the parts already
// have the new mode's kinds, and no part is asked for a channel of a kind it does not have.
TEST_F(ModeChangeFaultsTest, TheCheckOfferAnsweredLaterBringsNoChannelError)
{
    m_Vexa.Boxes().Clear();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ChooseInModeBox(OPERATION_MODE_SONG_EDITOR);
        Flush();
        ChooseInModeBox(OPERATION_MODE_STYLES_INSTRUMENT);
        Flush();
    }
    EXPECT_EQ(0u, BoxesWith(m_Vexa.Boxes(), kNoChannelText));
    EXPECT_EQ(0, m_Vexa.World().Modals().Pending());
}

// A song part's pages open in the song editor; in the first mode, which lists the tone parts
// only, the part pages show UP 1.
TEST_F(ModeChangeFaultsTest, ThePartPagesOfAPartTheNewModeDoesNotListGoToItsFirstPart)
{
    ChooseInModeBox(OPERATION_MODE_SONG_EDITOR);
    Flush();
    constexpr int kPart7 = 6;
    CPartView* pane = Frame()->GetPartView();
    QTreeWidgetItem* item =
        pane->GetTree()->FindItem(CPartView::MakeItemData(kPart7, -1, INSTRUMENT_QL_4M, PART_NODE_PART, nullptr));
    ASSERT_NE(nullptr, item);
    pane->GetTree()->SelectItem(item);
    pane->OpenSelectedItem(FALSE);
    Settle();
    ASSERT_EQ((std::vector<std::string>{"Part 7 Main", "Part 7 Misc"}), PartTabs());

    ChooseInModeBox(OPERATION_MODE_STYLES_INSTRUMENT);
    Flush();
    Grab("mode-change-part-pages");
    EXPECT_EQ((std::vector<std::string>{"UP 1 Main", "UP 1 Misc"}), PartTabs());
    for (const PANEL_DOCUMENT& document : m_App->GetPanelDocuments())
        if (document.Page.InstrumentId == INSTRUMENT_QL_4M &&
            (document.Page.ViewKind == VIEW_KIND_PART_MAIN || document.Page.ViewKind == VIEW_KIND_PART_MISC))
            EXPECT_EQ(16, document.Page.Page);
}

namespace {

class ModuleModeChangeTest : public BothInstrumentsProgramTest {
protected:
    // The text of a part's row of the module in the Part View.
    std::string ModuleRow(int part)
    {
        const DWORD word = CPartView::MakeItemData(part, -1, INSTRUMENT_SOUND_MODULE, PART_NODE_PART, nullptr);
        QTreeWidgetItem* item = Frame()->GetPartView()->GetTree()->FindItem(word);
        return item ? item->text(0).toStdString() : std::string();
    }
    // Ticks the display timer for at most one round of its jobs until the row names the text.
    bool RowNamesWithinOneRound(int part, const std::string& text)
    {
        for (int tick = 0; tick < kDisplayRound && ModuleRow(part).find(text) == std::string::npos; ++tick) {
            m_App->m_App.OnDisplayTimer();
            Settle();
        }
        return ModuleRow(part).find(text) != std::string::npos;
    }
};

} // namespace

// Songs played in the song editor, then the sound module's mode: a sound clicked in the list of a
// module part's page shows in the part's row of the Part View once the display timer has run,
// without a re-draw.
TEST_F(ModuleModeChangeTest, ASoundClickedOnTheModulesPageShowsInThePartView)
{
    CMiruvoApp& app = m_App->m_App;
    ASSERT_EQ(0, app.SelectOperationMode(OPERATION_MODE_SOUND_MODULE, true, false));
    Flush();
    FlushModule();
    for (int i = 0; i < kDisplayRound; ++i) {
        app.OnDisplayTimer();
        Settle();
    }
    constexpr int kPart = 5;
    CPanelWindows* panels = m_App->GetCommands()->GetPanels();
    panels->OpenInstrumentPage(INSTRUMENT_SOUND_MODULE, VIEW_KIND_PART_MAIN, kPart, -1);
    Settle();
    CMiruvoView* view = panels->FindInstrumentView(INSTRUMENT_SOUND_MODULE, VIEW_KIND_PART_MAIN, kPart, -1);
    ASSERT_NE(nullptr, view);
    view->BindPage();
    const std::string before = ModuleRow(kPart);
    ASSERT_FALSE(before.empty());

    const int entry = 9;
    const SOUND_TYPE* sound = Module().GetSound(view->GetDisplay(entry)->GetValue());
    ASSERT_NE(nullptr, sound);
    CString name;
    RecordGetName(sound, &name);
    ASSERT_EQ(std::string::npos, before.find(name.GetString())) << before;
    const RECT r = view->GetDisplay(entry)->GetRedrawRect();
    PanelClick(view, r.left + 10, r.top + 10);
    Settle();
    EXPECT_TRUE(RowNamesWithinOneRound(kPart, name.GetString())) << before << " -> " << ModuleRow(kPart);
    // As a re-draw shows it.
    Frame()->GetPartView()->FillPartView();
    EXPECT_NE(std::string::npos, ModuleRow(kPart).find(name.GetString())) << ModuleRow(kPart);
}
