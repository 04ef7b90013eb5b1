// The Table View: channel rows per operation mode, sub-channels and controllers, the expanded rows
// across rebuilds, and the commands that reach the input thread's tables.
#include <QAction>
#include <QMenu>

#include "app/instruments/CInputMIDI.h"
#include "app/ui/views/CTableView.h"
#include "app/ui/views/ViewIds.h"
#include "platform/base/Clock.h"
#include "stylelib/StyleTables.h"
#include "tests/app/ui/views/ViewTestSupport.h"

namespace {

// Checks the channel table that CTableView builds from the application's mode, settings and part
// tables. Some tests call BuildTableNodes through Build and inspect plain nodes; the others drive
// a real view with UpdateView and commands, and find rows again by their packed word. Part tables
// are changed under CPartLutLock in short blocks, so the lock is released before the next build or
// command. Nodes are a snapshot, so a test that changes a table or setting builds again before it
// looks.
class TableViewTest : public ViewTest {
protected:
    // Builds the nodes without any widget and returns them by value. Keep them in a variable while
    // using the reference Channels gives, which points into them.
    VIEW_NODES Build(const TABLE_VIEW_STATE& state = TABLE_VIEW_STATE())
    {
        VIEW_NODES nodes;
        CTableView::BuildTableNodes(&m_App, state, &nodes);
        return nodes;
    }
    // The channel rows of the first instrument.
    static const VIEW_NODES& Channels(const VIEW_NODES& nodes) { return nodes.front().Children.front().Children; }
    // Waits (real time, bounded) until the condition holds.
    static bool Eventually(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One last check after the deadline: a condition that came true during the final sleep
        // still counts.
        return condition();
    }
    CInstrumentQL m_Ql;
};

}  // namespace

// In this mode the rows are only the style parts, so row i takes its channel from
// PART_INDEX_STYLE[i]. The text counts channels from 1 and the packed word from 0: channel index 0
// reads "(Channel 1)" and decodes to 0.
TEST_F(TableViewTest, ModeOneShowsTheEightStyleParts)
{
    PrepareArranger(m_Ql, INSTRUMENT_QL_4M);
    SetMode(OPERATION_MODE_STYLES_THRU);
    VIEW_NODES nodes = Build();
    ASSERT_EQ(1u, nodes.size());
    EXPECT_EQ("Stage Companion  (Styles)", std::string(nodes.front().Text.GetString()));
    EXPECT_EQ(MakeTableWord(0, 0xF, -1, -1, 0x3F, 0x7F), nodes.front().Word);
    ASSERT_EQ(1u, nodes.front().Children.size());
    EXPECT_EQ("Zorvan QL-4m", std::string(nodes.front().Children.front().Text.GetString()));
    const VIEW_NODES& channels = Channels(nodes);
    ASSERT_EQ(8u, channels.size());
    int i = 0;
    for (const VIEW_NODE& row : channels) {
        const int channel = PART_INDEX_STYLE[i];
        CString expected;
        expected.Format("%s (Channel %d)", PART_NAME_STYLE[i], channel + 1);
        EXPECT_EQ(expected, row.Text);
        TABLE_VIEW_SELECTION selection;
        DecodeTableSelection(row.Word, &selection);
        EXPECT_EQ(TABLE_ROW_CHANNEL, selection.Kind);
        EXPECT_EQ(channel, selection.Channel);
        EXPECT_EQ(channel, selection.Part);
        ++i;
    }
    // Without the channel setting the names stand alone.
    m_App.m_Settings.m_TableViewShowChannel = 0;
    EXPECT_EQ("DRUMS", std::string(Channels(Build()).front().Text.GetString()));
}

// Unlike the styles mode with its eight rows, the editor lists all sixteen channels. Rows 0 to 7
// carry part names; from row 8 on only the number is left, so i = 8 must read "Channel 9".
TEST_F(TableViewTest, ModeTwoNamesTheChannelsBeyondTheStyleParts)
{
    PrepareArranger(m_Ql, INSTRUMENT_QL_4M);
    SetMode(OPERATION_MODE_STYLE_EDITOR);
    const VIEW_NODES nodes = Build();
    const std::vector<std::string> texts = Texts(Channels(nodes));
    ASSERT_EQ(16u, texts.size());
    EXPECT_EQ("DRUMS (Channel 1)", texts[0]);
    EXPECT_EQ("ACC 6 (Channel 8)", texts[7]);
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ("Channel " + std::to_string(i + 1), texts[i]);
}

TEST_F(TableViewTest, SongModesNameThePartOfEachChannel)
{
    PrepareArranger(m_Ql, INSTRUMENT_QL_4M);
    SetMode(OPERATION_MODE_SONGS_THRU);
    // No part receives on channel 4 any more (part 4 is a song part: its song channel counts).
    ASSERT_EQ(PART_KIND_SONG, m_Ql.m_Parts[3]->GetKind());
    {
        PART_LUT* lut = Lut(m_Ql, 3);
        CPartLutLock lock(lut);
        // Value 1 takes part 4 off its own channel. Row index 3 must still be listed, but with no
        // part: its text says so and its word decodes to part -1.
        lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CHANNEL_SONG] = 1;
    }
    const VIEW_NODES nodes = Build();
    EXPECT_EQ("Stage Companion  (Songs)", std::string(nodes.front().Text.GetString()));
    const std::vector<std::string> texts = Texts(Channels(nodes));
    ASSERT_EQ(16u, texts.size());
    EXPECT_EQ(" Part 1 (Channel 1)", texts[0]);
    EXPECT_EQ(" No Part for Channel 4", texts[3]);
    auto row = std::next(Channels(nodes).begin(), 3);
    TABLE_VIEW_SELECTION selection;
    DecodeTableSelection(row->Word, &selection);
    EXPECT_EQ(-1, selection.Part);
}

TEST_F(TableViewTest, ImagesMarkSoundlessMutedAndDrumChannels)
{
    PrepareArranger(m_Ql, INSTRUMENT_QL_4M);
    SetMode(OPERATION_MODE_SONGS_THRU);
    // Writes the receive switch for songs and for the style tone alike, so the helper does not
    // depend on the kind of the part.
    auto setDefined = [&](int part, int key, int rx, BYTE drums) {
        PART_LUT* lut = Lut(m_Ql, part);
        CPartLutLock lock(lut);
        lut->DefaultSubPart.DefinedKey = key;
        lut->DefaultSubPart.DefinedValues[PART_PARAMETER_RX_SONG] = static_cast<BYTE>(rx);
        lut->DefaultSubPart.DefinedValues[PART_PARAMETER_RX_STYLE_TONE] = static_cast<BYTE>(rx);
        lut->DrumFlag = drums;
    };
    setDefined(0, 0x000100, 1, 0);  // a sound, receiving
    setDefined(1, 0x000100, 0, 0);  // muted
    setDefined(2, -1, 0, 0);        // no sound (muted or not)
    setDefined(3, -1, 1, 1);        // no sound, drums
    setDefined(4, 0x000100, 1, 1);  // drums
    const VIEW_NODES nodes = Build();
    std::vector<int> images;
    std::vector<bool> bold;
    for (const VIEW_NODE& row : Channels(nodes)) {
        images.push_back(row.Image);
        bold.push_back(row.Bold);
    }
    ASSERT_GE(images.size(), 5u);
    // Row i shows part i here. A missing sound outranks the receive switch: part 3 is switched off
    // and also has no sound, and gets 14 rather than the muted 13. The drum flag changes both
    // cases, 14 to 18 without a sound and 11 to 15 with one. Bold is expected for the two rows
    // that have a sound and receive, not for the muted one.
    EXPECT_EQ(11, images[0]);
    EXPECT_TRUE(bold[0]);
    EXPECT_EQ(13, images[1]);
    EXPECT_FALSE(bold[1]);
    EXPECT_EQ(14, images[2]);
    EXPECT_EQ(18, images[3]);
    EXPECT_EQ(15, images[4]);
    EXPECT_TRUE(bold[4]);
}

TEST_F(TableViewTest, SubChannelsAndControllersFollowTheSetting)
{
    PrepareArranger(m_Ql, INSTRUMENT_QL_4M);
    SetMode(OPERATION_MODE_SONG_EDITOR);  // an editor mode: sub-channels by number
    MakeSubParts(m_Ql, 0, 2);
    {
        PART_LUT* lut = Lut(m_Ql, 0);
        CPartLutLock lock(lut);
        ASSERT_EQ(2, lut->SubPartCount);
        SUBPART_LUT& sub = lut->SubParts[1];
        sub.SentKey = -1;
        // Three sources for one controller with two different values, 90 received and 100 defined
        // and sent. They must come out as a single controller row with two child rows, the
        // received value first.
        sub.ReceivedFlags[7] = 1;
        sub.ReceivedValues[7] = 90;
        sub.DefinedFlags[7] = 1;
        sub.DefinedValues[7] = 100;
        sub.SentFlags[7] = 1;
        sub.SentValues[7] = 100;
    }
    TABLE_VIEW_STATE state;
    VIEW_NODES nodes = Build(state);
    const VIEW_NODE& channel = Channels(nodes).front();
    ASSERT_EQ(2u, channel.Children.size());
    EXPECT_EQ("Channel 1, Sub-Channel 1", std::string(channel.Children.front().Text.GetString()));
    const VIEW_NODE& second = channel.Children.back();
    EXPECT_EQ(19, second.Image);
    ASSERT_EQ(1u, second.Children.size());
    const VIEW_NODE& controller = second.Children.front();
    EXPECT_EQ(22, controller.Image);
    EXPECT_EQ(0, controller.Text.Find(PartControllerGetName(7) + ": "));
    TABLE_VIEW_SELECTION selection;
    DecodeTableSelection(controller.Word, &selection);
    EXPECT_EQ(TABLE_ROW_CONTROLLER, selection.Kind);
    EXPECT_EQ(7, selection.Controller);
    EXPECT_EQ(1, selection.SubChannel);
    ASSERT_EQ(2u, controller.Children.size());
    EXPECT_NE(-1, controller.Children.front().Text.Find(" (Received via MIDI)"));
    EXPECT_EQ(4, controller.Children.front().Image);
    EXPECT_NE(-1, controller.Children.back().Text.Find(" (Settings in VEXA)"));
    EXPECT_EQ(3, controller.Children.back().Image);

    m_App.m_Settings.m_TableViewShowControllers = 0;
    // Assigning new nodes destroys the old ones, so channel, second and controller must not be
    // used from here on.
    nodes = Build(state);
    EXPECT_TRUE(Channels(nodes).front().Children.back().Children.empty());

    // Outside the editor modes a sub-channel is named by its letter and received sound.
    SetMode(OPERATION_MODE_SONGS_THRU);
    nodes = Build(state);
    EXPECT_EQ(0, Channels(nodes).front().Children.front().Text.Find("A: "));
}

TEST_F(TableViewTest, NoTreeWhilePlayingOrWithIncompleteSettings)
{
    PrepareArranger(m_Ql, INSTRUMENT_QL_4M);
    m_App.m_Playing = true;
    EXPECT_TRUE(Build().empty());
    // Cleared first, so that the next empty result can come only from the incomplete settings.
    m_App.m_Playing = false;
    m_App.m_SettingsIncomplete = true;
    EXPECT_TRUE(Build().empty());
    m_App.m_SettingsIncomplete = false;
    EXPECT_FALSE(Build().empty());
}

TEST_F(TableViewTest, ExpandedRowsSurviveARedrawAndANewUpdateExpandsOnce)
{
    PrepareArranger(m_Ql, INSTRUMENT_QL_4M);
    SetMode(OPERATION_MODE_SONGS_THRU);
    MakeSubParts(m_Ql, 0, 2);
    CTableView view;
    view.SetApplication(&m_App);
    view.UpdateView(5);
    CViewTree* tree = view.GetTree();
    ASSERT_EQ(1, tree->topLevelItemCount());
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_TRUE(root->isExpanded());
    // What the first build opened (the root, the arranger, its sixteen channels) is in the list;
    // Qt's reports of that expansion added nothing.
    EXPECT_EQ(18u, view.GetState().Expanded.size());
    QTreeWidgetItem* channel = root->child(0)->child(0);
    ASSERT_NE(nullptr, channel);
    QTreeWidgetItem* sub = channel->child(1);
    ASSERT_NE(nullptr, sub);
    // The item pointers die when a rebuild replaces the rows. The words name the same rows
    // afterwards, so each row is looked up again by its word.
    const std::uint64_t subWord = CViewTree::ItemWord(sub);
    const std::uint64_t channelWord = CViewTree::ItemWord(channel);
    // The user opens a sub-channel (it has no children: give it a controller first).
    {
        PART_LUT* lut = Lut(m_Ql, 0);
        CPartLutLock lock(lut);
        lut->SubParts[1].DefinedFlags[7] = 1;
    }
    view.UpdateView(VIEW_UPDATE_REDRAW);
    tree = view.GetTree();
    sub = tree->FindItem(subWord);
    ASSERT_NE(nullptr, sub);
    EXPECT_FALSE(sub->isExpanded());
    sub->setExpanded(true);
    tree->FindItem(channelWord)->setExpanded(false);
    // The count alone hides the change: the sub-channel was added and the channel removed, 18 + 1
    // - 1 = 18. The checks after the redraw tell the two apart.
    ASSERT_EQ(18u, view.GetState().Expanded.size());

    view.UpdateView(VIEW_UPDATE_REDRAW);
    EXPECT_TRUE(tree->FindItem(subWord)->isExpanded());
    EXPECT_FALSE(tree->FindItem(channelWord)->isExpanded());
    view.OnCmdMsg(ID_TABLE_REFRESH);
    EXPECT_TRUE(tree->FindItem(subWord)->isExpanded());

    // Another update forgets the list and expands the top levels once.
    view.UpdateView(5);
    // Back to 1 root, 1 arranger and 16 channels: the opened sub-channel is gone from the list and
    // the closed channel is open again.
    EXPECT_EQ(18u, view.GetState().Expanded.size());
    EXPECT_TRUE(tree->FindItem(channelWord)->isExpanded());
    EXPECT_FALSE(tree->FindItem(subWord)->isExpanded());
    // Type 19 forgets without rebuilding.
    const int rows = tree->topLevelItemCount();
    view.UpdateView(VIEW_UPDATE_CLOSED);
    EXPECT_EQ(rows, tree->topLevelItemCount());
    EXPECT_TRUE(view.GetState().ExpandAll);
}

TEST_F(TableViewTest, DeleteControllerReachesTheInputThreadWithTheSelectedFields)
{
    PrepareArranger(m_Ql, INSTRUMENT_QL_4M);
    SetMode(OPERATION_MODE_SONGS_THRU);
    MakeSubParts(m_Ql, 5, 3);
    // Reads under the lock because the input thread changes this table while the test polls it.
    // The value is copied out before the lock is released.
    auto flags = [&](int sub) {
        PART_LUT* lut = Lut(m_Ql, 5);
        CPartLutLock lock(lut);
        return lut->SubParts[sub].DefinedFlags[10];
    };
    {
        PART_LUT* lut = Lut(m_Ql, 5);
        CPartLutLock lock(lut);
        for (int s = 0; s < 3; ++s) {
            lut->SubParts[s].DefinedFlags[10] = 1;
            lut->SubParts[s].DefinedValues[10] = 64;
            lut->SubParts[s].DefinedFlags[7] = 1;
        }
    }
    CTableView view;
    view.SetApplication(&m_App);
    view.UpdateView(5);
    // Controller slot 5 is part parameter 10 (pan), on sub-channel 2 (index 1) of channel 6.
    const std::uint64_t word = MakeTableWord(TABLE_ROW_CONTROLLER, 5, 1, 5, INSTRUMENT_QL_4M, 5);
    QTreeWidgetItem* item = view.GetTree()->FindItem(word);
    ASSERT_NE(nullptr, item);
    // Opening the menu on a row also selects it. The command sent below acts on that selection,
    // with slot 5 already decoded to controller 10.
    view.ShowContextMenu(item, QPoint(5, 5));
    ASSERT_NE(nullptr, view.GetOpenMenu());
    EXPECT_EQ(TABLE_ROW_CONTROLLER, view.GetSelection().Kind);
    EXPECT_EQ(10, view.GetSelection().Controller);
    view.GetOpenMenu()->close();

    view.OnCmdMsg(ID_TABLE_DELETE_CONTROLLER);
    // The input thread does the deletion, so the row may still be there when the command returns;
    // the test polls instead of reading once.
    EXPECT_TRUE(Eventually([&] { return flags(1) == 0; }));
    // Only that row of that sub-part of that table.
    m_Ql.m_Parts[6]->ResetInputTable();  // a command to another part after ours: the thread has passed them
    EXPECT_EQ(1, flags(0));
    EXPECT_EQ(1, flags(2));
    {
        PART_LUT* lut = Lut(m_Ql, 5);
        CPartLutLock lock(lut);
        EXPECT_EQ(1, lut->SubParts[1].DefinedFlags[7]);
    }
    EXPECT_TRUE(m_App.Boxes().empty());
}

TEST_F(TableViewTest, MuteTogglesTheReceiveSwitchAndShowsTheMark)
{
    PrepareArranger(m_Ql, INSTRUMENT_QL_4M);
    SetMode(OPERATION_MODE_SONGS_THRU);
    {
        PART_LUT* lut = Lut(m_Ql, 3);
        CPartLutLock lock(lut);
        // The muted mark needs a sound: without a key the row would count as soundless whether or
        // not it receives.
        lut->DefaultSubPart.DefinedKey = 0x100;
        lut->DefaultSubPart.DefinedValues[PART_PARAMETER_RX_SONG] = 1;
    }
    CTableView view;
    view.SetApplication(&m_App);
    view.UpdateView(5);
    const std::uint64_t word = MakeTableWord(TABLE_ROW_CHANNEL, 3, -1, 3, INSTRUMENT_QL_4M, TABLE_SLOT_NONE);
    view.GetTree()->SelectItem(view.GetTree()->FindItem(word));
    ASSERT_EQ(TABLE_ROW_CHANNEL, view.GetSelection().Kind);
    // Selecting a channel updates the part's windows.
    ASSERT_FALSE(m_App.m_Documents.empty());
    EXPECT_EQ(3, m_App.m_Documents.back().Page);

    view.OnCmdMsg(ID_MUTE_CHANNEL);
    EXPECT_TRUE(CTableView::IsPartMuted(&m_Ql, 3));
    EXPECT_EQ(1, m_App.m_Modified);
    // The lambda reads the font, not the image number: it gives 13 for a row that is found and not
    // bold, 0 for a bold one and -1 for a missing one. The row is looked up by word again because
    // the command may have rebuilt the tree.
    EXPECT_EQ(13, [&] {
        QTreeWidgetItem* item = view.GetTree()->FindItem(word);
        return item ? 13 * (item->font(0).bold() ? 0 : 1) : -1;
    }());
    view.ShowContextMenu(view.GetTree()->FindItem(word), QPoint(5, 5));
    QMenu* menu = view.GetOpenMenu();
    ASSERT_NE(nullptr, menu);
    QAction* mute = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == "Mute Channel/Part")
            mute = action;
    ASSERT_NE(nullptr, mute);
    EXPECT_TRUE(mute->isChecked());
    // The second toggle goes through the menu action instead of OnCmdMsg, so it also proves that
    // the action is wired to the command.
    mute->trigger();
    EXPECT_FALSE(CTableView::IsPartMuted(&m_Ql, 3));
}
