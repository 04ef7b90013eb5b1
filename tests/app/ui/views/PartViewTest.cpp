// The Part View: the tree of an arranger in the operation modes, its nodes and its commands.
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QMenu>

#include "app/ui/views/CPartView.h"
#include "app/ui/views/ViewIds.h"
#include "app/ui/views/ViewWords.h"
#include "tests/app/ui/views/ViewTestSupport.h"

namespace {

class PartViewTest : public ViewTest {
protected:
    // A failed build is reported but does not end the test, so callers check the nodes before they
    // use them.
    VIEW_NODES Build()
    {
        VIEW_NODES nodes;
        EXPECT_TRUE(CPartView::BuildPartNodes(&m_App, &nodes));
        return nodes;
    }
    CInstrumentQL m_Ql;
};

// Searches depth first and returns null when nothing matches. The whole text must agree, with
// ampersands and trailing spaces, and an entry that opens a submenu is compared before its
// contents.
QAction* FindAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction* inner = FindAction(action->menu(), text))
                return inner;
    }
    return nullptr;
}

}  // namespace

TEST_F(PartViewTest, ArrangerInModeTwoShowsToneAndStyleGroupsAndPages)
{
    PrepareArranger(m_Ql, INSTRUMENT_QL_4M);
    SetMode(OPERATION_MODE_STYLE_EDITOR);
    VIEW_NODES nodes = Build();
    ASSERT_EQ(1u, nodes.size());
    const VIEW_NODE& root = nodes.front();
    // Position 0 means the text begins with the name; whatever follows it is left open.
    EXPECT_EQ(0, root.Text.Find("Zorvan QL-4m"));
    EXPECT_TRUE(root.Bold);
    // A node's word packs part, sub-part, instrument and kind. The instrument node uses part 0 and
    // sub-part -1.
    EXPECT_EQ(MakePartNodeWord(0, -1, INSTRUMENT_QL_4M, PART_NODE_INSTRUMENT), root.Word);
    const std::vector<std::string> groups = Texts(root.Children);
    // Mode 2 enables no tone parts: style group, then "General" and "Mixers".
    ASSERT_GE(groups.size(), 3u);
    EXPECT_EQ("Style Parts", groups[0]);
    // Only the first and the last two groups are fixed, and others may stand between them. The
    // size check above keeps the indexes apart: with three groups they are 0, 1 and 2.
    EXPECT_EQ("General", groups[groups.size() - 2]);
    EXPECT_EQ("Mixers", groups.back());
    const VIEW_NODE* style = FindNode(nodes, "Style Parts");
    ASSERT_NE(nullptr, style);
    EXPECT_FALSE(style->Children.empty());
    for (const VIEW_NODE& part : style->Children) {
        EXPECT_EQ(PART_NODE_PART, DecodePartNodeWord(static_cast<DWORD>(part.Word)).Kind);
        EXPECT_NE(std::string::npos, std::string(part.Text.GetString()).find("(Ch "));
    }
    const VIEW_NODE* general = FindNode(nodes, "General");
    ASSERT_NE(nullptr, general);
    // The folder carries a fixed word instead of one made from a part and an instrument.
    EXPECT_EQ(PART_NODE_FOLDER_WORD, general->Word);
    for (const VIEW_NODE& page : general->Children)
        EXPECT_EQ(PART_NODE_PAGE, DecodePartNodeWord(static_cast<DWORD>(page.Word)).Kind);
}

// Style thru mode shows tone and style parts, song thru mode tone and song parts. Each absent
// group is checked too, so a tree that always showed everything would fail.
TEST_F(PartViewTest, ModesOneAndFourChooseTheirGroups)
{
    PrepareArranger(m_Ql, INSTRUMENT_QL_4M);
    SetMode(OPERATION_MODE_STYLES_THRU);
    VIEW_NODES one = Build();
    EXPECT_NE(nullptr, FindNode(one, "Tone Parts"));
    EXPECT_NE(nullptr, FindNode(one, "Style Parts"));
    EXPECT_EQ(nullptr, FindNode(one, "Song Parts"));
    SetMode(OPERATION_MODE_SONGS_THRU);
    VIEW_NODES four = Build();
    EXPECT_NE(nullptr, FindNode(four, "Tone Parts"));
    EXPECT_EQ(nullptr, FindNode(four, "Style Parts"));
    const VIEW_NODE* song = nullptr;
    for (const VIEW_NODE& group : four.front().Children) {
        // The text alone does not settle it: the node must also decode as a group before its
        // children are counted.
        if (group.Text == "Song Parts" && DecodePartNodeWord(static_cast<DWORD>(group.Word)).Kind == PART_NODE_GROUP)
            song = &group;
    }
    ASSERT_NE(nullptr, song);
    // Song parts on the channels of tone parts are left out.
    EXPECT_EQ(8u, song->Children.size());
}

// Parts, sub-parts and channel values all count from 0 here, while the texts count from 1 or use
// letters.
TEST_F(PartViewTest, SubPartsChannelsAndActiveMark)
{
    PrepareArranger(m_Ql, INSTRUMENT_QL_4M);
    SetMode(OPERATION_MODE_SONGS_THRU);
    MakeSubParts(m_Ql, 10, 3);
    {
        PART_LUT* lut = Lut(m_Ql, 10);
        CPartLutLock lock(lut);
        lut->ActiveSubPart = 1;
    }
    // Part 12 receives on channel 16 (value 15), part 13 on a value above 15.
    {
        PART_LUT* lut = Lut(m_Ql, 11);
        CPartLutLock lock(lut);
        lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CHANNEL_SONG] = 15;
    }
    {
        PART_LUT* lut = Lut(m_Ql, 12);
        CPartLutLock lock(lut);
        // One past the last channel: 15 is shown as "(Ch 16)", while 16 has no number to show and
        // must become "(Ch --)".
        lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CHANNEL_SONG] = 16;
    }
    VIEW_NODES nodes = Build();

    const VIEW_NODE* part = nullptr;
    // The part is recognised by its decoded word, since its text also carries a channel and would
    // change with the settings.
    for (const VIEW_NODE& group : nodes.front().Children)
        for (const VIEW_NODE& node : group.Children)
            if (DecodePartNodeWord(static_cast<DWORD>(node.Word)).Kind == PART_NODE_PART &&
                DecodePartNodeWord(static_cast<DWORD>(node.Word)).Part == 10)
                part = &node;
    ASSERT_NE(nullptr, part);
    // The second last character must be the colon, so exactly one character follows it.
    EXPECT_EQ(':', part->Text.GetString()[part->Text.GetLength() - 2]) << part->Text.GetString();
    ASSERT_EQ(3u, part->Children.size());
    std::vector<std::string> texts = Texts(part->Children);
    // Sub-parts without a sound of their own play the default of the part's channel.
    EXPECT_EQ("Sub-Part A: Concert Grand", texts[0]);
    // ActiveSubPart was set to 1, which is the second sub-part and so letter B. The third is
    // checked for not having the mark.
    EXPECT_EQ("Sub-Part B: Concert Grand (active)", texts[1]);
    EXPECT_EQ(std::string::npos, texts[2].find(" (active)"));
    EXPECT_EQ(MakePartNodeWord(10, 2, INSTRUMENT_QL_4M, PART_NODE_SUB_PART), part->Children.back().Word);

    // Both flags start false and change only when their part is met, so a part missing from the
    // tree fails the test just like a wrong channel text.
    bool channel16 = false;
    bool dashes = false;
    for (const VIEW_NODE& group : nodes.front().Children)
        for (const VIEW_NODE& node : group.Children) {
            const PART_NODE_FIELDS fields = DecodePartNodeWord(static_cast<DWORD>(node.Word));
            if (fields.Kind != PART_NODE_PART)
                continue;
            const std::string text = node.Text.GetString();
            if (fields.Part == 11)
                channel16 = text.find("(Ch 16)") != std::string::npos;
            if (fields.Part == 12)
                dashes = text.find("(Ch --)") != std::string::npos;
        }
    EXPECT_TRUE(channel16);
    EXPECT_TRUE(dashes);
}

// Separates three things that could open a window: filling the tree, the focus and a real
// selection. Only the selection of a part may do so by itself; the instrument node needs the
// command.
TEST_F(PartViewTest, SelectionTrackingOpensPartsButNotInstrumentsOrFolders)
{
    PrepareArranger(m_Ql, INSTRUMENT_QL_4M);
    SetMode(OPERATION_MODE_SONGS_THRU);
    CPartView view;
    view.SetApplication(&m_App);
    view.FillPartView();
    CViewTree* tree = view.GetTree();
    ASSERT_GT(tree->topLevelItemCount(), 0);
    // Filling opened nothing, with tracking on or off.
    view.SetSelectionTracking(1);
    view.FillPartView();
    // The focus moves Qt's current row to the first one: no selection, no window.
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(tree, &focus);
    EXPECT_TRUE(m_App.m_Documents.empty());
    EXPECT_TRUE(m_App.m_Opened.empty());

    tree->SelectItem(tree->topLevelItem(0));
    EXPECT_TRUE(m_App.m_Opened.empty());
    tree->SelectItem(tree->FindItem(PART_NODE_FOLDER_WORD));
    EXPECT_TRUE(m_App.m_Opened.empty());
    EXPECT_TRUE(m_App.m_Documents.empty());
    tree->SelectItem(tree->FindItem(MakePartNodeWord(5, -1, INSTRUMENT_QL_4M, PART_NODE_PART)));
    // Selecting a part is recorded in m_Documents, while the Open Window command is recorded in
    // m_Opened. The page holds the part index, 5, and the instrument.
    ASSERT_EQ(1u, m_App.m_Documents.size());
    EXPECT_EQ(5, m_App.m_Documents[0].Page);
    EXPECT_EQ(INSTRUMENT_QL_4M, m_App.m_Documents[0].InstrumentId);

    // "&Open Window" on the instrument opens its title window; on "Mixers" nothing.
    tree->SelectItem(tree->topLevelItem(0));
    view.OnCmdMsg(ID_OPEN_WINDOW);
    ASSERT_EQ(1u, m_App.m_Opened.size());
    EXPECT_EQ(1, m_App.m_Opened[0].ViewKind);
    tree->SelectItem(tree->FindItem(PART_NODE_FOLDER_WORD));
    view.OnCmdMsg(ID_OPEN_WINDOW);
    // Still the one entry from the instrument: the command on a folder adds none.
    EXPECT_EQ(1u, m_App.m_Opened.size());
}

TEST_F(PartViewTest, ContextMenusByKindAndMissingDialogsDisabled)
{
    PrepareArranger(m_Ql, INSTRUMENT_QL_4M);
    SetMode(OPERATION_MODE_SONGS_THRU);
    CPartView view;
    view.SetApplication(&m_App);
    view.FillPartView();
    CViewTree* tree = view.GetTree();
    view.ShowContextMenu(tree->topLevelItem(0), QPoint(10, 10));
    QMenu* menu = view.GetOpenMenu();
    ASSERT_NE(nullptr, menu);
    QAction* settings = FindAction(menu, "&Settings of Instrument...");
    ASSERT_NE(nullptr, settings);
    // m_Dialogs holds nothing yet, so the entry is there but disabled. "Reset Sound Assignment"
    // needs no such dialog and stays enabled.
    EXPECT_FALSE(settings->isEnabled());
    EXPECT_TRUE(FindAction(menu, "Reset Sound Assignment")->isEnabled());
    menu->close();

    m_App.m_Dialogs.insert(ViewDialog::InstrumentSettings);
    // The menu is opened anew after the dialog was added, because the first one was made without
    // it.
    view.ShowContextMenu(tree->topLevelItem(0), QPoint(10, 10));
    menu = view.GetOpenMenu();
    EXPECT_TRUE(FindAction(menu, "&Settings of Instrument...")->isEnabled());
    FindAction(menu, "&Settings of Instrument...")->trigger();
    // The command must pass on the id of the instrument whose node was clicked, once.
    EXPECT_EQ(std::vector<int>{INSTRUMENT_QL_4M}, m_App.m_Settings_);
    menu->close();

    view.ShowContextMenu(tree->FindItem(PART_NODE_FOLDER_WORD), QPoint(10, 10));
    menu = view.GetOpenMenu();
    ASSERT_NE(nullptr, FindAction(menu, "&Open Window"));
    EXPECT_NE(nullptr, FindAction(menu, "Drums Track"));
    menu->close();

    view.ShowContextMenu(tree->FindItem(MakePartNodeWord(3, -1, INSTRUMENT_QL_4M, PART_NODE_PART)), QPoint(10, 10));
    menu = view.GetOpenMenu();
    EXPECT_FALSE(FindAction(menu, "Reset Substitution Table")->isEnabled());
    // The trailing space belongs to the text; FindAction would return null without it. The node is
    // a whole part, sub-part -1, so the command for a sub-part is disabled.
    EXPECT_FALSE(FindAction(menu, "Open Window of this Sub Part ")->isEnabled());
    menu->close();
}

// Commands act on the selected node, so the part is selected first. The second half sends the song
// mode command in a mode that refuses it and then in one that accepts it.
TEST_F(PartViewTest, DrumsMarkChangesUnderTheLockAndSongModeNeedsAnEditorMode)
{
    PrepareArranger(m_Ql, INSTRUMENT_QL_4M);
    SetMode(OPERATION_MODE_SONGS_THRU);
    CPartView view;
    view.SetApplication(&m_App);
    view.FillPartView();
    CViewTree* tree = view.GetTree();
    tree->SelectItem(tree->FindItem(MakePartNodeWord(3, -1, INSTRUMENT_QL_4M, PART_NODE_PART)));
    view.OnCmdMsg(ID_DRUMS_PART);
    {
        // The flag is read back under the part's lock, which is released before the windows and
        // the tree are looked at.
        PART_LUT* lut = Lut(m_Ql, 3);
        CPartLutLock lock(lut);
        EXPECT_EQ(1, lut->DrumFlag);
    }
    // Misc page first for an arranger, then the Main page; the rebuilt node shows the drum image.
    ASSERT_EQ(2u, m_App.m_Windows.size());
    EXPECT_EQ(3, m_App.m_Windows[0].ViewKind);
    EXPECT_EQ(2, m_App.m_Windows[1].ViewKind);
    // Looked up again by its word, because the tree was rebuilt and item pointers taken earlier
    // may no longer hold.
    QTreeWidgetItem* item = tree->FindItem(MakePartNodeWord(3, -1, INSTRUMENT_QL_4M, PART_NODE_PART));
    ASSERT_NE(nullptr, item);

    const int songMode = m_App.m_Settings.m_SongMode;
    SetMode(OPERATION_MODE_STYLES_THRU);
    view.OnCmdMsg(ID_SONG_MODE);
    ASSERT_EQ(1u, m_App.Boxes().size());
    EXPECT_EQ("Only effective in Song or Style Editor Mode\n(if song or style is loaded)", m_App.Boxes()[0].text);
    // The refusal shows one message box and must leave the setting as it was.
    EXPECT_EQ(songMode, m_App.m_Settings.m_SongMode);
    SetMode(OPERATION_MODE_SONG_EDITOR);
    view.OnCmdMsg(ID_SONG_MODE);
    // Only a change is required, whichever value the setting had at the start.
    EXPECT_NE(songMode, m_App.m_Settings.m_SongMode);
}

TEST_F(PartViewTest, TooManyPartsLeavesTheTreeEmpty)
{
    PrepareArranger(m_Ql, INSTRUMENT_QL_4M);
    SetMode(OPERATION_MODE_SONGS_THRU);
    // The true count is put back straight after the call, before the first ASSERT that could leave
    // the test, so that nothing later works with 256 parts.
    const int parts = m_Ql.m_PartCount;
    m_Ql.m_PartCount = 256;
    VIEW_NODES nodes;
    // Calls BuildPartNodes directly because the Build helper expects success. The refusal has
    // three signs: the false result, no nodes and one message box that names the count.
    EXPECT_FALSE(CPartView::BuildPartNodes(&m_App, &nodes));
    m_Ql.m_PartCount = parts;
    EXPECT_TRUE(nodes.empty());
    ASSERT_EQ(1u, m_App.Boxes().size());
    EXPECT_EQ(0, m_App.Boxes()[0].text.find("Instrument Zorvan QL-4m has 256 parts."));
}
