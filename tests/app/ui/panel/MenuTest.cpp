// The context menus: the tables, which menu a display's code opens, what a chosen item writes and
// sends, and the clean-up after every command.
#include <functional>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "app/arranger/ArrangerPages.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundRecord.h"
#include "app/shared/CommandIds.h"
#include "app/shared/OperationMode.h"
#include "app/ui/panel/PanelMenus.h"
#include "tests/app/ui/panel/PanelTestSupport.h"

namespace {

// Checks the context menus from their tables up to the effect of a chosen item. Plain tests build
// menus by id and compare captions, item codes and the command ids that stand for them. The
// fixture tests open a view, open a menu by a press or a menu code, trigger an item by its
// caption, and then look at the instrument's model, the bytes the peer received or the message
// boxes. The menu code and message stay in the view from opening until a command or the next
// button press clears them, so many tests also check that clean-up. The helper here flattens
// popups in display order and returns pointers into the menu it was given, which must outlive the
// result.
std::vector<const PANEL_MENU_ENTRY*> Items(const std::vector<PANEL_MENU_ENTRY>& entries)
{
    std::vector<const PANEL_MENU_ENTRY*> items;
    for (const PANEL_MENU_ENTRY& entry : entries) {
        if (entry.Kind == PANEL_MENU_ENTRY::Type::Item)
            items.push_back(&entry);
        else if (entry.Kind == PANEL_MENU_ENTRY::Type::Popup)
            for (const PANEL_MENU_ENTRY* child : Items(entry.Children))
                items.push_back(child);
    }
    return items;
}

std::vector<int> Codes(int menuId)
{
    std::vector<int> codes;
    // Kept in a variable because the item pointers refer into it; flattening a temporary menu
    // would leave them dangling.
    const PANEL_MENU menu = PanelBuildMenu(menuId);
    for (const PANEL_MENU_ENTRY* item : Items(menu.Entries))
        codes.push_back(item->Code);
    return codes;
}

std::string Texts(int menuId)
{
    // Looks at the top level only: a popup adds its caption but not its children, and a separator
    // shows as a dash, so grouping can be compared as well as wording.
    std::string texts;
    for (const PANEL_MENU_ENTRY& entry : PanelBuildMenu(menuId).Entries)
        texts += (entry.Kind == PANEL_MENU_ENTRY::Type::Separator ? std::string("-") : entry.Text) + "|";
    return texts;
}

} // namespace

TEST(PanelMenus, CommandIdsCarryTheirCodes)
{
    struct Case {
        // The ids do not rise evenly with the codes: 33171 carries 67 but 33172 carries 66, and
        // 33931 to 33933 go up in twos from 114 to 118. Two ids may also share a code, as 32773
        // and 33880 do with 0, so no single subtraction can replace the table.
        UINT id;
        int code;
    };
    for (const Case& c : {Case{32773, 0}, Case{32789, 16}, Case{32902, 17}, Case{32949, 64}, Case{33170, 65},
                          Case{33172, 66}, Case{33171, 67}, Case{33173, 68}, Case{33184, 79}, Case{33188, 80},
                          Case{33185, 81}, Case{33187, 83}, Case{33303, 84}, Case{33314, 95}, Case{33867, 96},
                          Case{33872, 101}, Case{33931, 114}, Case{33932, 116}, Case{33933, 118}, Case{33880, 0},
                          Case{33873, 1}, Case{33879, 3}, Case{33877, 5}, Case{33851, 128}, Case{33858, 135},
                          Case{33336, -1}}) {
        // No case uses -99, so an output the call leaves untouched is noticed. The last case needs
        // this care, since -1 is a real code there and the return value alone tells whether the id
        // belongs to a menu.
        int code = -99;
        EXPECT_TRUE(PanelMenuCodeOfCommand(c.id, &code)) << c.id;
        EXPECT_EQ(c.code, code) << c.id;
    }
    // A command outside the menus is refused, and the code pointer may be null then. Id 33335 is
    // refused although its neighbour 33336 is a menu command.
    EXPECT_FALSE(PanelMenuCodeOfCommand(ID_GLOBAL_SETTINGS, nullptr));
    EXPECT_FALSE(PanelMenuCodeOfCommand(33335, nullptr));

    // Every item of every menu carries an id whose code is the item's.
    for (int id : PanelMenuIds()) {
        const PANEL_MENU menu = PanelBuildMenu(id);
        for (const PANEL_MENU_ENTRY* item : Items(menu.Entries)) {
            int code = -99;
            // The way back from a code needs the menu id as well, because one code has different
            // commands in different menus. An item whose id led to another code would make the
            // view apply the wrong value.
            const UINT command = PanelMenuCommandOfCode(id, item->Code);
            ASSERT_TRUE(PanelMenuCodeOfCommand(command, &code)) << id << ": " << item->Text;
            EXPECT_EQ(item->Code, code) << id << ": " << item->Text;
        }
    }
    // Code 3 is a slot command in menu 764 but 32776 in menu 592.
    EXPECT_EQ(ID_PANEL_SLOT_3, PanelMenuCommandOfCode(764, 3));
    EXPECT_EQ(32776u, PanelMenuCommandOfCode(592, 3));
}

TEST(PanelMenus, TheControlSlotMenuShowsTheNamedSlots)
{
    // Slots 1 and 2 named: two names, two greyed empty items and a fifth item that cannot be chosen.
    PANEL_MENU menu = PanelBuildMenu(764);
    // The menu has six items: OFF followed by one for each of the five slots, so item n belongs to
    // slot n and to index n - 1 here.
    const std::string twoSlots[5] = {"Rate", "Depth", "", "", ""};
    ASSERT_TRUE(PanelFillSlotMenu(&menu, twoSlots));
    const std::vector<const PANEL_MENU_ENTRY*> items = Items(menu.Entries);
    ASSERT_EQ(6u, items.size());
    EXPECT_EQ("OFF", items[0]->Text);
    EXPECT_TRUE(items[0]->Enabled && !items[0]->Greyed);
    EXPECT_EQ("Rate", items[1]->Text);
    EXPECT_EQ("Depth", items[2]->Text);
    EXPECT_TRUE(items[1]->Enabled && !items[1]->Greyed && items[2]->Enabled && !items[2]->Greyed);
    EXPECT_TRUE(items[3]->Text.empty() && items[3]->Greyed);
    EXPECT_TRUE(items[4]->Text.empty() && items[4]->Greyed);
    // Enabled and Greyed are separate marks. The fifth slot's item is never enabled, and it is
    // greyed only when the slot has a name, so neither mark can be worked out from the other.
    EXPECT_FALSE(items[5]->Enabled);
    EXPECT_FALSE(items[5]->Greyed);

    // A fifth slot with a name is shown greyed, still not chosen.
    PANEL_MENU fifth = PanelBuildMenu(764);
    const std::string fiveSlots[5] = {"", "", "", "", "Level"};
    ASSERT_TRUE(PanelFillSlotMenu(&fifth, fiveSlots));
    EXPECT_EQ("Level", Items(fifth.Entries)[5]->Text);
    EXPECT_TRUE(Items(fifth.Entries)[5]->Greyed);
    EXPECT_FALSE(Items(fifth.Entries)[5]->Enabled);

    // No slot: no menu.
    PANEL_MENU none = PanelBuildMenu(764);
    const std::string noSlots[5] = {};
    // With five empty names the fill reports false, which tells the caller not to open a menu at
    // all.
    EXPECT_FALSE(PanelFillSlotMenu(&none, noSlots));

    // The popup: the items not to be chosen are disabled, only enabled items run their command.
    QWidget owner;
    std::vector<UINT> run;
    // The command goes out through the callback rather than straight to a window, so the test can
    // collect the ids. Both a greyed item and one that is not enabled become disabled actions.
    QMenu* popup = PanelMakeQMenu(menu, &owner, [&run](UINT id) { run.push_back(id); });
    std::vector<QAction*> actions;
    for (QAction* action : popup->actions()) {
        if (!action->isSeparator())
            actions.push_back(action);
    }
    ASSERT_EQ(6u, actions.size());
    EXPECT_TRUE(actions[1]->isEnabled());
    EXPECT_FALSE(actions[3]->isEnabled());
    EXPECT_FALSE(actions[5]->isEnabled());
    actions[2]->trigger();
    // Qt does not emit the signal of a disabled action, so this leaves no entry and only slot 2's
    // command is in the list.
    actions[5]->trigger();
    EXPECT_EQ((std::vector<UINT>{ID_PANEL_SLOT_2}), run);
}

TEST(PanelMenus, ItemsAndTheirCodes)
{
    EXPECT_EQ((std::vector<int>{60, 61, 62, 63, 64, 65, 66, 67, 68}), Codes(593));
    EXPECT_EQ((std::vector<int>{61, 62, 63, 64, 65, 66, 67}), Codes(642));
    EXPECT_EQ("Stanndard|Intelligent|Easy|-|Pianist 1|Pianist 2|-|Accordeonist 1|Accordeonist 2|Accordeonist 3|-|"
              "Guitarist|",
              Texts(595));
    // Codes follow the order on the screen, not their size. Together with the captions above,
    // Intelligent is 7, Easy is 8 and Pianist 1 is 1; sorting this table would attach the wrong
    // mode to a caption.
    EXPECT_EQ((std::vector<int>{0, 7, 8, 1, 2, 3, 4, 5, 6}), Codes(595));
    EXPECT_EQ((std::vector<int>{0, 10, 2, 1, 3, 5, 7, 8, 9}), Codes(596));
    EXPECT_EQ((std::vector<int>{8, 0, 1, 2, 3, 4, 5, 6, 7}), Codes(760));
    EXPECT_EQ((std::vector<int>{5, 4, 3, 2, 1}), Codes(640));
    EXPECT_EQ((std::vector<int>{0, 2, 1}), Codes(776));
    EXPECT_EQ((std::vector<int>{0, 1, 3}), Codes(777));
    EXPECT_EQ((std::vector<int>{0, 114, 116, 118}), Codes(563));
    EXPECT_EQ((std::vector<int>{0, 2, 8}), Codes(572));
    std::vector<int> numbers = Codes(643);
    // Guards the two index reads below. The last entries are 24 and 25, so the code here equals
    // the position.
    ASSERT_EQ(26u, numbers.size());
    EXPECT_EQ(24, numbers[24]);
    EXPECT_EQ(25, numbers[25]);
    EXPECT_EQ(65u, Codes(552).size());
    EXPECT_EQ(96u, Codes(594).size());
    const PANEL_MENU channels = PanelBuildMenu(524);
    EXPECT_EQ(std::string("01"), Items(channels.Entries)[0]->Text);
    EXPECT_EQ((std::vector<int>{17, 18, 21, 19, 22, 20, 10, 2, 1, 3, 5, 7, 8, 9, 4, 6, 11, 12, 13, 14, 15, 16}),
              Codes(632));

    // The controller menus: names after four blanks, 91 to 95 without parentheses.
    const PANEL_MENU controllers = PanelBuildMenu(763);
    std::vector<std::string> captions;
    // Keyed by code so that a controller can be looked up without knowing which popup holds it.
    // The items sit inside the popups, and only the captions are read from the top level.
    std::map<int, std::string> texts;
    for (const PANEL_MENU_ENTRY& entry : controllers.Entries)
        if (entry.Kind == PANEL_MENU_ENTRY::Type::Popup)
            captions.push_back(entry.Text);
    for (const PANEL_MENU_ENTRY* item : Items(controllers.Entries))
        texts[item->Code] = item->Text;
    ASSERT_EQ(10u, captions.size());
    EXPECT_EQ("CC    1 ... 9", captions[0]);
    EXPECT_EQ("CC   10 ... 19", captions[1]);
    EXPECT_EQ("CC    90 ... 95", captions[9]);
    EXPECT_EQ("1    (Modulation)", texts[1]);
    EXPECT_EQ("3", texts[3]);
    EXPECT_EQ("91    Send Level  Reverb", texts[91]);
    EXPECT_EQ("System Control 4", texts[101]);
    EXPECT_EQ("Pitch Bender", texts[96]);
    // Finding the text at position 0 means the menu starts with it; what follows is left open.
    EXPECT_EQ(0u, Texts(765).find("OFF|-|Aftertouch|Pitch Bender|-|"));

    // The reverb, chorus and MFX type names come from the arranger's tables.
    PANEL_MENU_NAMES names;
    names.ToneReverbTypes = [] { return std::vector<std::string>{"Room", "Hall"}; };
    names.ToneChorusTypes = [] { return std::vector<std::string>{"Chorus", "Flanger", "Delay"}; };
    // The MFX menu asks for types by group name. Just one group answers here, and the other groups
    // must add no items.
    names.MfxTypes = [](const char* group) {
        return std::string(group) == "Chorus" ? std::vector<std::pair<int, std::string>>{{21, "Chorus"}}
                                              : std::vector<std::pair<int, std::string>>{};
    };
    names.LastMfxType = [] { return std::pair<int, std::string>{83, "Last"}; };
    EXPECT_EQ("Room|Hall|", [&] {
        std::string t;
        for (const PANEL_MENU_ENTRY& e : PanelBuildMenu(561, names).Entries)
            t += e.Text + "|";
        return t;
    }());
    const PANEL_MENU chorusMenu = PanelBuildMenu(567, names);
    const std::vector<const PANEL_MENU_ENTRY*> choruses = Items(chorusMenu.Entries);
    ASSERT_EQ(3u, choruses.size());
    EXPECT_EQ("Delay", choruses[2]->Text);
    // For reverb and chorus the code is the position in the list, counted from 0, so Delay is 2.
    // The MFX types below bring their own numbers.
    EXPECT_EQ(2, choruses[2]->Code);
    const PANEL_MENU mfxMenu = PanelBuildMenu(565, names);
    const std::vector<const PANEL_MENU_ENTRY*> mfx = Items(mfxMenu.Entries);
    // The three items are the fixed first entry with code 0, the single type of the answering
    // group, and the last type, which comes from its own callback.
    ASSERT_EQ(3u, mfx.size());
    EXPECT_EQ(0, mfx[0]->Code);
    EXPECT_EQ(21, mfx[1]->Code);
    EXPECT_EQ(83, mfx[2]->Code);
    // An unknown menu id gives an empty menu rather than a failure.
    EXPECT_TRUE(PanelBuildMenu(999).Entries.empty());
}

// Opens the main page of the sound module's first part for each test. The base set-up has to run
// first, because the module and the view are built on what it prepares. A failed assertion in the
// set-up stops the test body from running, so the tests can use the view without checking it.
class PanelMenuTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        PrepareModule();
        m_View = Open(2, 0);
        ASSERT_NE(nullptr, m_View);
    }

    // Opens the menu of a display of the view by a press in it.
    QMenu* PressDisplay(int index)
    {
        const CPanelDisplay* display = m_View->GetDisplay(index);
        const RECT& r = display->GetRedrawRect();
        // Presses the middle of the display's rectangle, so a test depends on the display's index
        // and not on its place. The result is null when the press opened no menu, which some tests
        // want.
        Press(m_View, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return m_View->GetOpenMenu();
    }

    CMiruvoView* m_View = nullptr;
};

TEST_F(PanelMenuTest, MenuCodesOpenTheirMenus)
{
    // The operation mode matters for code 2, where it picks menu 632, 628, 629 or 524. A menu of 0
    // stands for codes that must open nothing.
    struct Case {
        int code;
        int mode;
        int menu;  // 0: none
    };
    const Case cases[] = {
        {1, 6, 524},  {2, 0, 632}, {2, 1, 632},  {2, 2, 628},  {2, 4, 629},  {2, 6, 524},  {3, 6, 775},
        {4, 6, 526},  {5, 6, 525}, {6, 6, 527},  {7, 6, 529},  {8, 6, 528},  {9, 6, 530},  {10, 6, 531},
        {11, 6, 777}, {13, 6, 563}, {14, 6, 565}, {19, 6, 561}, {20, 6, 567}, {21, 6, 575}, {22, 6, 576},
        {23, 6, 590}, {24, 6, 592}, {25, 6, 642}, {26, 6, 593}, {27, 6, 594}, {28, 6, 595}, {29, 6, 596},
        {33, 6, 599}, {34, 6, 598}, {37, 6, 633}, {38, 6, 640}, {39, 6, 591}, {40, 6, 644}, {41, 6, 643},
        {42, 6, 760}, {43, 6, 763}, {44, 6, 765}, {45, 6, 810}, {46, 6, 811}, {49, 6, 532}, {50, 6, 533},
        {51, 6, 552}, {55, 6, 803}, {57, 6, 804}, {60, 6, 805}, {61, 6, 527}, {62, 6, 806}, {63, 6, 530},
        {64, 6, 807}, {65, 6, 808}, {0, 6, 0},    {47, 6, 0},   {48, 6, 0},   {53, 6, 0},   {58, 6, 0},
        {66, 6, 0},   {-3, 6, 0},  {52, 6, 0},  // menu 764 without an arranger: nothing to assign
    };
    PARAMETER_MESSAGE_TYPE message;
    ParameterMessageInit(&message);
    for (const Case& c : cases) {
        // The mode has to be set before the menu is asked for, since it is read while choosing the
        // menu.
        m_App.m_Settings.m_OperationMode.store(c.mode);
        m_View->ShowContextMenu(c.code, &message, CPoint(10, 10), RECT{0, 0, 10, 10});
        QMenu* menu = m_View->GetOpenMenu();
        if (c.menu == 0) {
            EXPECT_EQ(nullptr, menu) << c.code;
        } else {
            ASSERT_NE(nullptr, menu) << c.code;
            EXPECT_EQ(QString("PanelMenu%1").arg(c.menu), menu->objectName()) << c.code;
            // Closed before the next code, so that a later case expecting no menu does not find
            // this one still open.
            menu->close();
        }
    }

    // The chorus output of a part that is no tone part: the message instead of a menu.
    const size_t boxes = m_App.Boxes().size();
    m_View->ShowContextMenu(12, &message, CPoint(10, 10), RECT{0, 0, 10, 10});
    EXPECT_EQ(nullptr, m_View->GetOpenMenu());
    // Exactly one new box, counted from before the call, so messages from opening the view do not
    // matter.
    ASSERT_EQ(boxes + 1, m_App.Boxes().size());
    EXPECT_EQ("The output of the chorus of song or style parts\ncan only be connected to the Main OUT!",
              m_App.Boxes().back().text);
}

TEST_F(PanelMenuTest, ChosenItemsWriteThePartValueAndTheModuleReceivesIt)
{
    // Each row names a display, the caption to choose and the two places where the value must
    // arrive: the part's controller entry and the byte at the module's own offset. Signed captions
    // are stored around 64, so "+2" is 66 and "-3" is 61.
    struct Case {
        int display;
        const char* item;
        int entry;
        int value;
        BYTE offset;  // the module's own address of the part parameter
    };
    const Case cases[] = {
        {36, "Mono", 135, 0, 0x0D},   {37, "ON", 136, 1, 0x0E},          {38, "+2", 162, 66, 0x1B},
        {39, "Dry Out (Backing)", 129, 3, 0x29}, {40, "400 Hz", 155, 1, 0x45}, {41, "1000 Hz", 157, 7, 0x47},
        {42, "4.0", 159, 3, 0x49},   {43, "8000 Hz", 160, 2, 0x4A},     {38, "-3", 162, 61, 0x1B},
    };
    // Counts messages over the whole loop: each choice must add one, so the wait always asks for
    // one more than before.
    size_t expected = 0;
    for (const Case& c : cases) {
        QMenu* menu = PressDisplay(c.display);
        ASSERT_NE(nullptr, menu) << c.item;
        CPanelDisplay* display = m_View->GetDisplay(c.display);
        EXPECT_TRUE(display->IsHighlighted());
        QAction* action = FindItem(menu, c.item);
        ASSERT_NE(nullptr, action) << c.item;
        action->trigger();
        // The part holds the value as soon as the action returns, but the peer has to be waited
        // for before its copy is compared.
        EXPECT_EQ(c.value, m_Module.m_Parts[0]->GetControllerValue(c.entry, -1, nullptr, false)) << c.item;
        ASSERT_TRUE(WaitForPeer(++expected)) << c.item;
        EXPECT_EQ(c.value, m_Peer->PartValue(0, c.offset)) << c.item;
        // The clean-up after the command.
        EXPECT_FALSE(display->IsHighlighted());
        EXPECT_EQ(nullptr, m_View->GetTrackedDisplay());
        EXPECT_EQ(-1, m_View->GetMenuCode());
        EXPECT_EQ(PARAMETER_KIND_NONE, m_View->GetMenuMessage().Kind);
        // Only the display that was changed is invalidated, not the whole view.
        EXPECT_EQ(CRect(display->GetRedrawRect()), CRect(m_View->GetLastInvalidatedRect()));
        menu->close();
    }
    EXPECT_EQ(0u, m_Peer->WrongChecksums());
}

// The module's parts receive on fixed channels: a part's channel shows and offers no other.
TEST_F(PanelMenuTest, TheModulesChannelOffersNoOtherChannel)
{
    // Display 35 shows the channel. The press must open nothing, and the channel must still be 0
    // afterwards with no message box shown.
    EXPECT_EQ(nullptr, PressDisplay(35));
    Release(m_View, 1190, 790);
    EXPECT_EQ(0, m_Module.m_Parts[0]->GetRxChannel());
    EXPECT_TRUE(m_App.Boxes().empty());
}

TEST_F(PanelMenuTest, AMenuClosedWithoutAChoiceKeepsItsStateUntilTheNextButton)
{
    QMenu* menu = PressDisplay(36);
    ASSERT_NE(nullptr, menu);
    // Closing without a choice runs no command, so the clean-up that follows a command does not
    // happen. The view keeps menu code 24 and the highlight until another button press arrives.
    menu->close();
    EXPECT_EQ(24, m_View->GetMenuCode());
    EXPECT_TRUE(m_View->GetDisplay(36)->IsHighlighted());
    // A press away from the display is enough to drop the highlight; it need not open another
    // menu.
    Press(m_View, 1190, 790);
    EXPECT_FALSE(m_View->GetDisplay(36)->IsHighlighted());
    Release(m_View, 1190, 790);
}

TEST_F(PanelMenuTest, MenuCode56OpensThePartsMainPageInsteadOfAMenu)
{
    CMiruvoView* misc = Open(3, 4);
    ASSERT_NE(nullptr, misc);
    // Asks for one display and no other controls, so index 0 is the one given the menu code below.
    ASSERT_EQ(0, misc->CreateControls(0, 0, 0, 0, 0, 1, 0));
    CPanelDisplay* display = misc->GetDisplay(0);
    display->SetArea(100, 100, 200, 130);
    display->SetMenuCode(56);
    // One Main window per part.
    m_App.m_Settings.m_PartWindowMode = 0;
    // Counted beforehand because the fixture has already opened a Main page for part 0.
    const size_t before = m_Windows->GetDocuments().size();
    Press(misc, 150, 110);
    EXPECT_EQ(nullptr, misc->GetOpenMenu());
    ASSERT_EQ(before + 1, m_Windows->GetDocuments().size());
    int part = -1, kind = -1;
    // The new document is the Main page (kind 2) of part 4, the part of the page that was pressed.
    // Null pointers leave out the fields not wanted.
    m_Windows->GetDocuments().back()->GetPage(&part, nullptr, &kind, nullptr);
    EXPECT_EQ(4, part);
    EXPECT_EQ(2, kind);
    // Once open, it is brought forward, not opened again.
    Release(misc, 150, 110);
    Press(misc, 150, 110);
    EXPECT_EQ(before + 1, m_Windows->GetDocuments().size());
    Release(misc, 150, 110);

    // One Main window that follows the part: the open one shows the part.
    m_App.m_Settings.m_PartWindowMode = 1;
    // In this mode the fixture's own window is reused: it was opened for part 0 and now shows part
    // 4, while the number of documents stays the same.
    Press(misc, 150, 110);
    EXPECT_EQ(before + 1, m_Windows->GetDocuments().size());
    m_View->GetPanelDocument()->GetPage(&part, nullptr, nullptr, nullptr);
    EXPECT_EQ(4, part);
}

TEST_F(PanelMenuTest, AFavouriteRankIsStoredAndWrittenOutForThePartsSound)
{
    CInstrumentPart* part = m_Module.m_Parts[0];
    const SOUND_TYPE* listed = m_Module.GetSound(100);
    ASSERT_NE(nullptr, listed);
    // The key packs the program into the lowest byte, the bank MSB into the next and the bank LSB
    // above it. Program 5 with MSB 1 and LSB 2, for example, gives 5 + 256 + 131072 = 131333.
    const int key = listed->Patch.Program | listed->Patch.BankMSB << 8 | listed->Patch.BankLSB << 16;
    SOUND_TYPE* sound = m_Module.FindSoundByKey(key, true);
    ASSERT_NE(nullptr, sound);
    // Starts from another rank and a shown sound, so both the new rank 3 and the hiding can be
    // seen as changes.
    SoundSetFavoriteRank(sound, 2);
    SoundSetShown(sound, true);
    {
        // The lock covers only this write and is released at the end of the block, before the menu
        // command runs.
        CPartLutLock lock(Lut(0));
        Lut(0)->DefaultSubPart.DefinedKey = key;
    }
    // The part's favourite filter hides rank 3.
    ASSERT_GE(part->m_FilterCounts[4], 3);
    // The filter entries count from 0 while ranks count from 1, so index 2 is rank 3. The
    // assertion above makes sure that the entry exists.
    part->m_Filters[4][2] = 0;
    std::vector<std::pair<int, int>> written;
    // Collects the write-outs instead of storing them, so the test can tell one write from none.
    m_Windows->m_WriteFavorites = [&written](int id, int index) { written.emplace_back(id, index); };

    PARAMETER_MESSAGE_TYPE message;
    ParameterMessageInit(&message);
    m_View->ShowContextMenu(PANEL_MENU_CODE_FAVORITE_RANK, &message, CPoint(10, 10), RECT{0, 0, 10, 10});
    QMenu* menu = m_View->GetOpenMenu();
    ASSERT_NE(nullptr, menu);
    FindItem(menu, "3: Gool; Better than Standard")->trigger();
    EXPECT_EQ(3, SoundGetFavoriteRank(sound));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{INSTRUMENT_SOUND_MODULE, sound->Index}}), written);
    // Choosing the rank also applies the part's filter at once: the sound was shown with rank 2
    // and disappears as soon as it has the hidden rank 3.
    EXPECT_FALSE(SoundIsShown(sound));
    EXPECT_EQ(-1, m_View->GetMenuCode());

    // The same rank again changes nothing and writes nothing.
    m_View->ShowContextMenu(PANEL_MENU_CODE_FAVORITE_RANK, &message, CPoint(10, 10), RECT{0, 0, 10, 10});
    FindItem(m_View->GetOpenMenu(), "3: Gool; Better than Standard")->trigger();
    // Still the single entry from the first choice.
    EXPECT_EQ(1u, written.size());
}

// Prepares an arranger instead of the sound module and starts each test with an initialised
// message. Tests set only the message fields their menu needs and open their own pages, since the
// kind of part decides which menu appears.
class ArrangerMenuTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        PrepareArranger(m_Arranger, INSTRUMENT_QL_4M);
        ParameterMessageInit(&m_Message);
    }

    // The menu of the code on a page of the arranger's part.
    QMenu* Menu(CMiruvoView* view, int code)
    {
        view->ShowContextMenu(code, &m_Message, CPoint(20, 20), RECT{0, 0, 10, 10});
        return view->GetOpenMenu();
    }

    PARAMETER_MESSAGE_TYPE m_Message;
};

TEST_F(ArrangerMenuTest, EffectMenusTakeTheArrangersTypeNamesAndSelectTheType)
{
    // Part 16 is a tone part and part 0, opened below, is a song part. The reverb menu is tried on
    // the tone part and so changes the tone reverb unit.
    CMiruvoView* tone = Open(2, 16, -1, INSTRUMENT_QL_4M);
    ASSERT_NE(nullptr, tone);
    QMenu* reverbs = Menu(tone, 19);
    ASSERT_NE(nullptr, reverbs);
    EXPECT_EQ(QString("PanelMenu561"), reverbs->objectName());
    EXPECT_EQ(12, reverbs->actions().size());
    // The caption is taken from the arranger's own table, so the test follows the table: choosing
    // the name of type 4 must store 4.
    QAction* hall = FindItem(reverbs, m_Arranger.GetReverbTypeName(true, 4).GetString());
    ASSERT_NE(nullptr, hall);
    hall->trigger();
    EXPECT_EQ(4, m_Arranger.GetEffectUnit(QL_UNIT_TONE_REVERB).m_Type);
    EXPECT_EQ(-1, tone->GetMenuCode());

    CMiruvoView* song = Open(2, 0, -1, INSTRUMENT_QL_4M);
    QMenu* mfx = Menu(song, 14);
    ASSERT_NE(nullptr, mfx);
    EXPECT_EQ(QString("PanelMenu565"), mfx->objectName());
    QAction* chorus = FindItem(mfx, m_Arranger.GetMfxTypeName(15).GetString());
    ASSERT_NE(nullptr, chorus);
    chorus->trigger();
    EXPECT_EQ(15, m_Arranger.GetEffectUnit(QL_UNIT_MFX_1).m_Type);
    // Every MFX type 1 to 83 can be chosen from the menu.
    mfx = Menu(song, 14);
    // The menu is put together from groups and a separate last type, so a type missing from every
    // group would show up here as a name that cannot be found.
    for (int type = 1; type <= 83; ++type)
        EXPECT_NE(nullptr, FindItem(mfx, m_Arranger.GetMfxTypeName(type).GetString())) << type;
    mfx->close();
}

TEST_F(ArrangerMenuTest, ChorusOutputAndMfxAssignmentByPartKind)
{
    CMiruvoView* tone = Open(2, 16, -1, INSTRUMENT_QL_4M);
    QMenu* output = Menu(tone, 12);
    ASSERT_NE(nullptr, output);
    EXPECT_EQ(QString("PanelMenu776"), output->objectName());
    FindItem(output, "Reverb Out")->trigger();
    // The stored 1 is the item's code, not its place: menu 776 lists the codes 0, 2, 1.
    EXPECT_EQ(1, m_Arranger.GetEffectUnit(QL_UNIT_TONE_CHORUS).GetParameter(1));

    QMenu* assignment = Menu(tone, 13);
    ASSERT_NE(nullptr, assignment);
    // The menu depends on how many MFX units the tone parts have: one gives menu 570, otherwise
    // 572.
    EXPECT_EQ(QString(m_Arranger.m_ToneMfxCount == 1 ? "PanelMenu570" : "PanelMenu572"), assignment->objectName());
    FindItem(assignment, "OFF (Direct Output)")->trigger();
    // Direct output is port 1 for a tone part but port 3 for the song part below, so the same
    // choice must be translated by the kind of part.
    EXPECT_EQ(1, m_Arranger.m_Parts[16]->GetControllerValue(PART_PARAMETER_OUTPUT_PORT, -1, nullptr, false));

    CMiruvoView* song = Open(2, 2, -1, INSTRUMENT_QL_4M);
    const size_t boxes = m_App.Boxes().size();
    // A song part gets the message box instead of the chorus output menu that the tone part got.
    EXPECT_EQ(nullptr, Menu(song, 12));
    EXPECT_EQ(boxes + 1, m_App.Boxes().size());
    assignment = Menu(song, 13);
    ASSERT_NE(nullptr, assignment);
    EXPECT_EQ(QString(m_Arranger.m_SongMfxCount == 2 ? "PanelMenu571" : "PanelMenu563"), assignment->objectName());
    // The two menus word this item differently, so the caption has to be picked by the same count
    // as the menu.
    FindItem(assignment, QString::fromLatin1(m_Arranger.m_SongMfxCount == 2 ? "OFF Direct Output)"
                                                                             : "OFF (Direct Output)"))
        ->trigger();
    EXPECT_EQ(3, m_Arranger.m_Parts[2]->GetControllerValue(PART_PARAMETER_OUTPUT_PORT, -1, nullptr, false));
}

TEST_F(ArrangerMenuTest, ControllerSlotsOutsideZeroToThreeChangeNothing)
{
    CMiruvoView* view = Open(4, 8, -1, INSTRUMENT_QL_4M);
    ASSERT_NE(nullptr, view);
    // Copied before the command, because all four slots must be compared with what they held and
    // not with fixed numbers.
    const int before[4] = {m_Arranger.m_SystemControllers[0], m_Arranger.m_SystemControllers[1],
                           m_Arranger.m_SystemControllers[2], m_Arranger.m_SystemControllers[3]};
    m_Message.Value4 = 36;  // i = 4
    QMenu* menu = Menu(view, 44);
    ASSERT_NE(nullptr, menu);
    FindItem(menu, "7    (Volume)")->trigger();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(before[i], m_Arranger.m_SystemControllers[i]);
    // The clean-up happens even when the chosen item was not applied.
    EXPECT_EQ(-1, view->GetMenuCode());
    // The slot is Value4 - 32: the 36 above gave 4, just past the last slot, and 33 gives slot 1.
    m_Message.Value4 = 33;  // i = 1
    menu = Menu(view, 44);
    FindItem(menu, "7    (Volume)")->trigger();
    EXPECT_EQ(7, m_Arranger.m_SystemControllers[1]);
    menu = Menu(view, 34);
    FindItem(menu, "Gospel")->trigger();
    EXPECT_EQ(10, m_Arranger.m_HarmonyType);
}

TEST_F(ArrangerMenuTest, AChannelIsAskedForAndSetOnThePart)
{
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_SONG_EDITOR);
    CMiruvoView* view = Open(2, 2, -1, INSTRUMENT_QL_4M);
    ASSERT_NE(nullptr, view);
    // The question is asked only once the start is over, so this has to be cleared before the item
    // is chosen.
    m_App.m_StartingUp = false;  // the start is over: the user is asked
    // Queues the answer to the coming box; it must be there before the action runs, as the box is
    // answered from this list.
    m_App.m_BoxAnswers.push_back(IDYES);
    QMenu* menu = Menu(view, PANEL_MENU_CODE_CHANNEL);
    ASSERT_NE(nullptr, menu);
    FindItem(menu, "05")->trigger();
    // Channels are stored from 0 but shown from 1, so "05" becomes 4 while the question speaks of
    // channel 5. Parts follow the same rule: index 2 is Part 3.
    EXPECT_EQ(4, m_Arranger.m_Parts[2]->GetRxChannel());
    ASSERT_FALSE(m_App.Boxes().empty());
    EXPECT_EQ("Do you want to set the MIDI Rx channel\nof the part Part 3 in the Zorvan QL-4m\nto channel 5?",
              m_App.Boxes().back().text);
    menu->close();

    m_App.m_BoxAnswers.push_back(IDNO);
    menu = Menu(view, PANEL_MENU_CODE_CHANNEL);
    ASSERT_NE(nullptr, menu);
    FindItem(menu, "09")->trigger();
    // After a No the channel keeps the 4 from the first half; applying "09" would have made it 8.
    EXPECT_EQ(4, m_Arranger.m_Parts[2]->GetRxChannel());
    menu->close();
}

TEST_F(ArrangerMenuTest, ThePartMenuShowsTheChosenPart)
{
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLE_EDITOR);
    CMiruvoView* view = Open(2, 0, -1, INSTRUMENT_QL_4M);
    QMenu* menu = Menu(view, 2);
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(QString("PanelMenu628"), menu->objectName());
    FindItem(menu, "UP 2")->trigger();
    ASSERT_FALSE(m_App.m_Documents.empty());
    // The choice does not change the open view here but asks the application for a document: UP 2
    // is page 17, with -1 for no sub-part.
    EXPECT_EQ(17, m_App.m_Documents.back().Page);
    EXPECT_EQ(-1, m_App.m_Documents.back().SubPart);
}

// One code of each kind of menu command: the item chosen reaches the arranger's model, and the
// menu state is cleaned up after it.
TEST_F(ArrangerMenuTest, EachKindOfMenuCommandAppliesTheItemChosen)
{
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_SONGS_INSTRUMENT);
    CInstrumentQL& a = m_Arranger;
    // Looks the block up on each call, so a result is read from the model as it stands at that
    // moment.
    auto block = [&a](int key) { return a.GetEffectBlockByType(key); };
    auto part = [&a](int index, int entry) { return a.m_Parts[index]->GetControllerValue(entry, -1, nullptr, false); };
    // A row says where the menu is opened, what the display's message carries and how to read the
    // result. The result is a function because it is read twice, before and after the command;
    // prepare is optional and brings the model into the state a row needs.
    struct Case {
        int code;
        int viewKind;
        int page;
        int value3;  // of the display's message
        int value4;
        const char* item;
        std::function<int()> result;
        int expected;
        std::function<void()> prepare = {};
    };
    // The rows share one arranger and run in order, so a row starts from what earlier ones left:
    // the style volume strip sets the style channel to 10 and a later row sets it to 4. Channel
    // captions count from 1 and the stored values from 0.
    const Case cases[] = {
        // The channel of the effect block on the effects page, and the style channel of the style
        // volume strip.
        {PANEL_MENU_CODE_CHANNEL, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_EFFECTS, QL_CODE_MFX_A, 0, "05",
         [&] { return block(QL_CODE_MFX_A)->m_Count; }, 4},
        {PANEL_MENU_CODE_CHANNEL, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_MIXER, 0, 0, "11",
         [&] { return a.m_Control.m_StyleChannel; }, 10,
         [&] { a.SetStyleListPosition(ARRANGER_PAGE_MIXER, a.m_PartCount + 1); }},
        // The part a mixer subpage shows.
        {PANEL_MENU_CODE_PART, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_SONG_PARTS, 0, 0, "Song Part 3",
         [&] { return a.GetStyleListPosition(ARRANGER_PAGE_SONG_PARTS); }, 2,
         [&] { a.SetStyleListPosition(ARRANGER_PAGE_SONG_PARTS, 0); }},
        // Part values: written with the part status, written only, and an MFX assigned.
        {PANEL_MENU_CODE_AFTERTOUCH, VIEW_KIND_PART_MAIN, 0, 0, 0, "Pitch Up",
         [&] { return part(0, PART_PARAMETER_AFTERTOUCH); }, 4},
        {PANEL_MENU_CODE_HOLD_PEDAL, VIEW_KIND_PART_MAIN, 0, 0, 0, "Off",
         [&] { return part(0, PART_PARAMETER_HOLD_PEDAL); }, 2},
        // The tone part's MFX module, and its output port 0 (the MFX) in the last digit.
        {PANEL_MENU_CODE_MFX_ASSIGNMENT, VIEW_KIND_PART_MAIN, 16, 0, 0, "MFX 1",
         [&] { return part(16, PART_PARAMETER_EFFECT_MODULE) * 10 + part(16, PART_PARAMETER_OUTPUT_PORT); },
         QL_CODE_MFX_1 * 10},
        // Arranger members: stored only, stored and sent, by slot, with a page command.
        {PANEL_MENU_CODE_TRANSPOSE_MODE, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_SETUP, 0, 0, "Tone Parts*",
         [&] { return a.m_TransposeMode; }, 1},
        {PANEL_MENU_CODE_ARRANGER_MODE, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLES, 0, 0, "Intelligent",
         [&] { return a.m_Control.m_ArrangerMode; }, 7},
        {PANEL_MENU_CODE_COMPRESSOR_PRESET, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_SETUP, 0, 0, "Low Boost",
         [&] { return a.m_MasteringCompressor.ValueA; }, 2},
        {PANEL_MENU_CODE_EFFECT_CONTROL_SOURCE, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_EFFECTS, QL_CODE_MFX_1, 9,
         "7    (Volume)", [&] { return block(QL_CODE_MFX_1)->m_Small[0][2]; }, 7},
        {PANEL_MENU_CODE_TONE_CONTROL_MODE, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_SETUP, 0, 0,
         "Use System Controllers", [&] { return a.m_ToneControlMode; }, 0},
        {PANEL_MENU_CODE_EQUALIZER_PRESET, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_SETUP, 0, 0, "Jazz",
         [&] { return a.m_MasteringEqualizer.Preset; }, 3},
        // The style and performance channels.
        {PANEL_MENU_CODE_STYLE_CHANNEL, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLES, 0, 0, "05",
         [&] { return a.m_Control.m_StyleChannel; }, 4},
        {PANEL_MENU_CODE_STYLE_SECOND_CHANNEL, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLES, 0, 0, "07",
         [&] { return a.m_Control.m_SecondStyleChannel; }, 6},
        {PANEL_MENU_CODE_PERFORMANCE_CHANNEL, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_PERFORMANCES, 0, 0, "02",
         [&] { return a.m_PerformanceLists.m_PerformanceChannel.load(); }, 1},
        {PANEL_MENU_CODE_PERFORMANCE_LIST_CHANNEL, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_PERFORMANCES, 0, 0, "09",
         [&] { return a.m_PerformanceLists.m_ListChannel.load(); }, 8},
    };
    // Two of the result functions use these blocks without a check, so a missing block has to stop
    // the test here.
    ASSERT_NE(nullptr, block(QL_CODE_MFX_1));
    ASSERT_NE(nullptr, block(QL_CODE_MFX_A));
    // Answers for the questions that some of the channel commands may ask; without them a refused
    // change would look like a command that did nothing.
    m_App.m_BoxAnswers.assign(8, IDYES);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CMiruvoView* view = Open(c.viewKind, c.page, -1, INSTRUMENT_QL_4M);
        ASSERT_NE(nullptr, view);
        if (c.prepare)
            c.prepare();
        // The model must not hold the wanted value already, or the comparison after the trigger
        // would pass even if the command did nothing. It runs after prepare, which may change the
        // value.
        ASSERT_NE(c.expected, c.result());
        // Both fields are written in each round, because the message is shared and would otherwise
        // carry the previous row's values into this one.
        m_Message.Value3 = c.value3;
        m_Message.Value4 = c.value4;
        QMenu* menu = Menu(view, c.code);
        ASSERT_NE(nullptr, menu);
        QAction* item = FindItem(menu, c.item);
        ASSERT_NE(nullptr, item);
        item->trigger();
        EXPECT_EQ(c.expected, c.result());
        // The view is back in its state without a menu after every row: no menu code and no
        // message kind left for the next command to pick up.
        EXPECT_EQ(-1, view->GetMenuCode());
        EXPECT_EQ(PARAMETER_KIND_NONE, view->GetMenuMessage().Kind);
    }
}
