// The sound module: its set-up and sound table, filters, texts and labels, the expansion load
// request from a board dropped on a slot, and its part page's sound list.
#include <QApplication>

#include <algorithm>
#include <cstring>
#include <set>

#include "app/instruments/SoundRecord.h"
#include "app/ui/panel/SoundModulePage.h"
#include "tests/app/ui/panel/PanelTestSupport.h"

// Drives a prepared sound module through its own methods and through mouse clicks on its pages,
// and checks the outcome at both ends: the module's state and what the simulated peer received. A
// click or call changes the filters, slots or part values, and the resulting message reaches the
// peer by way of the output thread. Checks on the peer therefore come after WaitForPeer, or after
// SyncOutput where nothing more may arrive. The peer's messages are not cleared within a test, so
// expected counts add up from step to step. The slots are reached through SoundModuleData() and
// not through the module, so tests set them directly.
TEST_F(PanelTest, TheModuleIsSetUpWithItsSoundsPartsAndFilters)
{
    PrepareModule();
    EXPECT_EQ(5739, m_Module.m_SoundCount);
    EXPECT_EQ(5518, m_Module.m_MelodicCount);
    EXPECT_EQ(221, m_Module.m_DrumSetCount);
    EXPECT_EQ(0, m_Module.ValidateSoundList());  // every patch once, numbered in order
    std::set<int> types;
    for (int i = 0; i < m_Module.m_SoundCount; ++i) {
        const SOUND_TYPE* sound = m_Module.GetSound(i);
        ASSERT_LE(std::strlen(sound->Name), 30u);
        ASSERT_GT(std::strlen(sound->Name), 0u);
        ASSERT_LT(sound->Board, SOUND_BANK_COUNT) << i;
        // Comparing two conditions checks the border from both sides: entries 0 to 5517 must not
        // be drum sets, and the 221 entries from 5518 to 5738 must be.
        ASSERT_EQ(i >= 5518, sound->Category == SOUND_CATEGORY_DRUM_SET) << i;
        // The pages use a display's value as an index for GetSound, so a sound's stored index has
        // to match its place in the list.
        ASSERT_EQ(i, sound->ListIndex);
        types.insert(sound->Type);
    }
    // Comparing whole sets demands that each of the five types occurs and that no other does.
    EXPECT_EQ((std::set<int>{1, 2, 3, 4, 5}), types);
    EXPECT_STREQ("Zorvan", m_Module.m_MakerName.GetString());
    EXPECT_STREQ("Cantara 2", m_Module.m_ModelName.GetString());
    EXPECT_STREQ("Drums", m_Module.m_GroupLabels[5].GetString());
    EXPECT_EQ(0x41, m_Module.m_MakerId);
    EXPECT_EQ(0x64, m_Module.m_ModelByte);
    EXPECT_EQ(224u | 130u << 8 | 85u << 16, m_Module.GetBaseColour());
    EXPECT_EQ(0, PanelSetOf(&m_Module));
    ASSERT_EQ(16, m_Module.m_PartCount);
    for (int i = 0; i < 16; ++i) {
        const CInstrumentPart* part = m_Module.m_Parts[i];
        EXPECT_EQ(i, part->GetRxChannel());
        EXPECT_EQ(5, part->m_SoundFilterMode);
        // Asserted rather than expected, because the loop below reads 39 rows of this filter.
        ASSERT_EQ(39, part->m_FilterCounts[3]);
        EXPECT_EQ(38, part->m_FilterCounts[2]);
        EXPECT_EQ(5, part->m_FilterCounts[4]);
        // Rows 1, 3, 5, 7 and 9 start switched off; the even rows and everything from row 10 up
        // start on.
        for (int row = 0; row < 39; ++row)
            EXPECT_EQ(row < 10 && row % 2 == 1 ? 0 : 1, part->m_Filters[3][row]) << row;
    }
    // -1 marks a slot without a board.
    for (int slot : SoundModuleData().Slots)
        EXPECT_EQ(-1, slot);
    // The panel pictures of the bank rows.
    EXPECT_NE(nullptr, PanelSoundBank(10, 0));
    EXPECT_NE(nullptr, PanelSoundBank(27, 2));
    EXPECT_EQ(nullptr, PanelSoundBank(5, 2));
}

// Each case switches one category off, applies the filters and collects the categories of the
// sounds that became hidden. Switching off 14 must hide 14 and 15, for example, and nothing else.
TEST_F(PanelTest, TheCategoryFilterFoldsRelatedCategories)
{
    PrepareModule();
    struct Case {
        int off;                      // the category switched off
        std::vector<int> hidden;      // every category whose sounds it hides
    };
    const Case cases[] = {
        {28, {28, 29, 30, 32, 36}}, {14, {14, 15}}, {34, {34, 35}}, {24, {24, 37}}, {1, {1}},
    };
    CInstrumentPart* part = m_Module.m_Parts[0];
    // Some bank rows start switched off. Left that way they would hide sounds of unrelated
    // categories and spoil the comparison.
    std::fill(part->m_Filters[3], part->m_Filters[3] + 39, 1);  // every bank shown
    for (const Case& c : cases) {
        // Puts back the switch that the case before turned off, so that hidden categories do not
        // pile up.
        std::fill(part->m_Filters[2], part->m_Filters[2] + 38, 1);
        part->m_Filters[2][c.off] = 0;
        // The filter arrays hold just the switches; the Shown flags read below change with this
        // call.
        m_Module.ApplySoundFilters(0, -1);
        std::set<int> hidden;
        for (int i = 0; i < m_Module.m_SoundCount; ++i) {
            const SOUND_TYPE* sound = m_Module.GetSound(i);
            // One hidden sound is enough to enter its category, so a category hidden by mistake
            // shows up in the set as well.
            if (!sound->Shown)
                hidden.insert(sound->Category);
        }
        EXPECT_EQ(std::set<int>(c.hidden.begin(), c.hidden.end()), hidden) << c.off;
        EXPECT_FALSE(hidden.empty());
        // Folding leads from a related category back to the one with the switch: 36 gives 28, 15
        // gives 14, 35 gives 34 and 37 gives 24, while 1 stays 1.
        EXPECT_EQ(c.off, SoundModuleFoldCategory(c.hidden.back()));
    }
}

TEST_F(PanelTest, LabelsTextsAndTheModePage)
{
    PrepareModule();
    {
        // The table belongs to the input thread, so the flag is written under its lock. Index 9 is
        // the part that the labels below number 10.
        CPartLutLock lock(Lut(9));
        Lut(9)->DrumFlag = 1;
    }
    struct Case {
        int number, subPart;
        const char* label;
    };
    // Numbers count from one, and sub-parts 0 and 1 add "-A" and "-B" while -1 adds nothing.
    // Number 17 lies past the sixteen parts and still gets a plain label.
    for (const Case& c : {Case{10, -1, "Drums 10"}, Case{3, 1, "Part 03-B"}, Case{1, -1, "Part 01"},
                          Case{10, 0, "Drums 10-A"}, Case{17, -1, "Part 17"}}) {
        CString text;
        m_Module.FormatPartLabel(6, &text, false, c.number, c.subPart, nullptr);
        EXPECT_STREQ(c.label, text.GetString());
    }
    CString text;
    // The texts are compared character by character: the first carries its unit, the second is a
    // bare number and the third begins with a space.
    FormatParameterValue(&m_Module, 16, 1, -1, &text);
    EXPECT_STREQ("400 Hz", text.GetString());
    FormatParameterValue(&m_Module, 18, 2, 0, &text);
    EXPECT_STREQ("8000", text.GetString());
    FormatParameterValue(&m_Module, 56, 2, 0, &text);
    EXPECT_STREQ(" T", text.GetString());

    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_SOUND_MODULE);
    EXPECT_TRUE(m_Module.HasPageForMode(nullptr, 0, &m_App));
    EXPECT_TRUE(m_App.Boxes().empty());
    m_App.m_Settings.m_OperationMode.store(7);
    EXPECT_FALSE(m_Module.HasPageForMode(nullptr, 0, &m_App));
    // Asserted because the text of the first box is read next. The supported mode above must not
    // have added a box of its own.
    ASSERT_EQ(1u, m_App.Boxes().size());
    EXPECT_EQ("The page for this mode is not available!\nPLease waitf for next update or contact the MIRUVO Support",
              m_App.Boxes()[0].text);
    // Adding 5 to both sides leaves the claim that the mixer's chosen part is 0 before one is set.
    EXPECT_EQ(5, SoundModuleGetMixerPart(5) + 5);
    // Subpage 5, the mixer, keeps a chosen part. The part given for subpage 4 is not kept, and
    // asking for it yields -1.
    SoundModuleSetMixerPart(5, 3);
    SoundModuleSetMixerPart(4, 9);
    EXPECT_EQ(3, SoundModuleGetMixerPart(5));
    EXPECT_EQ(-1, SoundModuleGetMixerPart(4));
}

// Puts bank rows into the four slots, sends the load request and compares the raw bytes at the
// peer as well as the boards it took from them.
TEST_F(PanelTest, TheLoadRequestCarriesTheBoardsOfTheFourSlots)
{
    PrepareModule();
    struct Case {
        int slots[4];
        Bytes boards;
    };
    // Rows 10 to 27 stand for boards 1 to 18, so the row less 9 is sent: 27 becomes 18 and 10
    // becomes 1. An empty slot and the rows just outside, 9 and 28, are sent as 0.
    const Case cases[] = {
        {{5, 27, -1, 10}, {0, 18, 0, 1}},
        {{22, 9, 28, 21}, {13, 0, 0, 12}},
        {{-1, -1, -1, -1}, {0, 0, 0, 0}},
    };
    size_t sent = 0;
    for (const Case& c : cases) {
        std::copy(std::begin(c.slots), std::end(c.slots), SoundModuleData().Slots);
        PARAMETER_MESSAGE_TYPE message;
        ParameterMessageInit(&message);
        message.Kind = PARAMETER_KIND_SOUND_MODULE;
        m_Module.SendPartParameterFull(-1, -1, -1, 0, nullptr, &message, &m_App);
        // The expected count is raised before the wait because the peer keeps the requests of
        // earlier cases.
        ASSERT_TRUE(WaitForPeer(++sent));
        const Bytes request = m_Peer->Received().back();
        Bytes expected = {0xF0, 0x41, 0x10, 0x00, 0x00, 0x64, 0x11, 0x0F, 0x00, 0x30, 0x00};
        expected.insert(expected.end(), c.boards.begin(), c.boards.end());
        int sum = 0;
        // The sum leaves out the first seven bytes and starts with the four before the boards. In
        // the first case these give 15 + 48 = 63 and the boards 19, together 82, so the checksum
        // is 128 - 82 = 46.
        for (size_t i = 7; i < expected.size(); ++i)
            sum += expected[i];
        // The outer remainder turns 128 into 0 when the sum is a multiple of 128, since a data
        // byte inside a system exclusive message must stay below 128.
        expected.push_back(static_cast<BYTE>((128 - sum % 128) % 128));
        expected.push_back(0xF7);
        EXPECT_EQ(expected, request);
        const auto boards = m_Peer->Boards();
        EXPECT_EQ(c.boards, Bytes(boards.begin(), boards.end()));
    }
    EXPECT_EQ(sent, m_Peer->BoardLoads());
    EXPECT_EQ(0u, m_Peer->WrongChecksums());
    // Another kind sends nothing of the module's own.
    PARAMETER_MESSAGE_TYPE other;
    ParameterMessageInit(&other);
    other.Kind = 700;
    SoundModuleSendParameter(&m_Module, nullptr, -1, -1, 0, &other, &m_App);
    // With no message to wait for, the output thread has to work off its queue before the
    // unchanged count proves anything.
    SyncOutput();
    EXPECT_EQ(sent, m_Peer->Received().size());
}

// Drags one board to eight points in turn. A point inside a slot must fill that slot and send one
// request; a point in a gap must leave the slots empty and send nothing.
TEST_F(PanelTest, ABoardDroppedOnASlotIsLoadedAndDropsInTheGapsAssignNothing)
{
    PrepareModule();
    CMiruvoView* view = Open(4, 3);
    ASSERT_NE(nullptr, view);
    // The displays hold bank rows from 10 upwards, so index 17 exists only if there are 18 of
    // them.
    ASSERT_EQ(18, view->GetDisplayCount());
    // Board 18 (bank row 27) is the last display.
    const CPanelDisplay* board = view->GetDisplay(17);
    ASSERT_EQ(27, board->GetValue());
    const RECT& r = board->GetRedrawRect();
    struct Case {
        POINT drop;
        int slot;  // -1: none
    };
    // The last two points lie one unit apart and fix an edge: at y 150, x 1005 still belongs to
    // slot 2 and x 1006 to none.
    const Case cases[] = {
        {{685, 200}, -1}, {{1168, 269}, 3}, {{850, 150}, -1}, {{700, 100}, 1},
        {{531, 87}, 0},   {{1000, 270}, -1}, {{1006, 150}, -1}, {{1005, 150}, 2},
    };
    size_t loads = 0;
    for (const Case& c : cases) {
        // A hit leaves row 27 in its slot, which would make the next case look filled before its
        // drop.
        std::fill(std::begin(SoundModuleData().Slots), std::end(SoundModuleData().Slots), -1);
        // The board is grabbed 30 units from its left edge and keeps that distance while dragged,
        // so a mouse at x 685 puts it at 655.
        Press(view, r.left + 30, r.top + 40);
        EXPECT_TRUE(view->IsDragging());
        Move(view, (r.left + c.drop.x) / 2, (r.top + c.drop.y) / 2);
        Move(view, c.drop.x, c.drop.y);
        EXPECT_EQ(c.drop.x - 30, view->GetDragPlace().x);
        Release(view, c.drop.x, c.drop.y);
        EXPECT_FALSE(view->IsDragging());
        // Looks at all four slots, so that a board landing in a neighbour is noticed too.
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(slot == c.slot ? 27 : -1, SoundModuleData().Slots[slot]) << c.drop.x << "," << c.drop.y;
        if (c.slot >= 0) {
            ASSERT_TRUE(WaitForPeer(++loads));
            EXPECT_EQ(18, m_Peer->Boards()[static_cast<size_t>(c.slot)]);
        }
        // Runs after hits and misses alike: a request sent for a gap, or a second one for a hit,
        // would have arrived by now.
        SyncOutput();
        EXPECT_EQ(loads, m_Peer->Received().size()) << c.drop.x << "," << c.drop.y;
    }
    EXPECT_EQ(loads, m_Peer->BoardLoads());
    EXPECT_EQ(0u, m_Peer->WrongChecksums());
    // Starts at a value the call never returns here, so the -1 below shows that a failed search
    // writes its output too.
    int slot = 5;
    EXPECT_FALSE(SoundModuleFindSlot(nullptr, POINT{600, 100}, &slot));
    EXPECT_EQ(-1, slot);
}

// A press and release without movement between them asks for the slot through the dialog callback,
// which the test replaces. The answer 1 puts row 10 into slot 1, and the peer sees it there as
// board 1.
TEST_F(PanelTest, AClickedBoardGoesToTheSlotTheUserChooses)
{
    PrepareModule();
    CMiruvoView* view = Open(4, 3);
    std::vector<int> asked;
    m_Windows->m_ExpansionSlotDialog = [&asked](CInstrument*, int row) {
        asked.push_back(row);
        return 1;
    };
    const RECT& r = view->GetDisplay(0)->GetRedrawRect();
    Click(view, r.left + 10, r.top + 10);
    EXPECT_EQ((std::vector<int>{10}), asked);
    EXPECT_EQ(10, SoundModuleData().Slots[1]);
    ASSERT_TRUE(WaitForPeer(1));
    EXPECT_EQ(1, m_Peer->Boards()[1]);

    // Cancelled: nothing changes.
    m_Windows->m_ExpansionSlotDialog = [](CInstrument*, int) { return -1; };
    // The callback now answers -1, and the peer's count must stay at the one request of the first
    // click.
    Click(view, r.left + 10, r.top + 10);
    SyncOutput();
    EXPECT_EQ(1u, m_Peer->Received().size());
}

TEST_F(PanelTest, ThePartPageListsPagesAndSelectsSounds)
{
    PrepareModule();
    CMiruvoView* view = Open(2, 0);
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(44, view->GetDisplayCount());
    CInstrumentPart* part = m_Module.m_Parts[0];
    // The user banks are hidden: the list shows preset sounds only.
    auto listed = [&] {
        // Reads the list from top to bottom; a negative value stands for a row without a sound.
        std::vector<int> values;
        for (int k = 0; k < SOUND_MODULE_SCREEN; ++k)
            values.push_back(view->GetDisplay(k)->GetValue());
        return values;
    };
    std::vector<int> first = listed();
    EXPECT_EQ(0, first.front());
    EXPECT_EQ(34, first.back());
    // Clicks the middle of a hot spot's area, so the test does not depend on where the page places
    // it.
    auto hotSpot = [&](int index) {
        const CPanelHotSpot* spot = view->GetHotSpot(index);
        int l, t, r, b;
        spot->GetArea(&l, &t, &r, &b);
        Click(view, (l + r) / 2, (t + b) / 2);
    };
    hotSpot(0);  // next
    // One step forward moves the list by a whole screen of 35 rows.
    EXPECT_EQ(35, part->m_SoundPage[0]);
    hotSpot(3);  // last
    std::vector<int> last = listed();
    EXPECT_EQ(5517, last.back());  // the last melodic sound
    // The last screen is filled with the final 35 sounds instead of showing a short remainder.
    EXPECT_EQ(35, std::count_if(last.begin(), last.end(), [](int v) { return v >= 0; }));
    hotSpot(0);  // nothing beyond the last screen
    EXPECT_EQ(last, listed());
    hotSpot(1);  // previous
    // Stepping back must end directly before the first sound of the last screen, with no overlap
    // and no gap.
    EXPECT_EQ(last.front() - 1, listed().back());
    hotSpot(2);  // first
    EXPECT_EQ(first, listed());
    hotSpot(1);  // nothing before the first
    EXPECT_EQ(first, listed());

    // A sound chosen from the list goes to the module as the part's sound.
    const CPanelDisplay* entry = view->GetDisplay(3);
    const SOUND_TYPE* sound = m_Module.GetSound(entry->GetValue());
    const RECT& r = entry->GetRedrawRect();
    Click(view, r.left + 5, r.top + 5);
    ASSERT_TRUE(WaitForPeer(1));
    // The peer keeps the three bytes of the patch under separate addresses, so each is compared by
    // itself.
    EXPECT_EQ(sound->Patch.BankMSB, m_Peer->PartValue(0, 0x06));
    EXPECT_EQ(sound->Patch.BankLSB, m_Peer->PartValue(0, 0x07));
    EXPECT_EQ(sound->Patch.Program, m_Peer->PartValue(0, 0x08));
    // Compares pointers: the part must now refer to the very entry of the sound list that was
    // clicked.
    EXPECT_EQ(sound, m_Module.FindPartSound(0, -1));

    // A category switched off takes its sounds out of the list.
    const CPanelSwitch* piano = view->GetSwitch(4);  // category 1
    const RECT& s = piano->GetStateRect();
    Click(view, s.left + 5, s.top + 5);
    EXPECT_EQ(0, part->m_Filters[2][1]);
    // The list has to follow the new filter at once, without a page step in between.
    for (int value : listed()) {
        if (value >= 0) {
            EXPECT_NE(1, m_Module.GetSound(value)->Category);
        }
    }
}

// Switches the equalizer of part 1 off and on again. Each click must change the stored value, the
// visibility of the controls and the peer's copy, with one message per click.
TEST_F(PanelTest, TheEqualizerSwitchSendsAndShowsItsControls)
{
    PrepareModule();
    CMiruvoView* view = Open(2, 1);
    ASSERT_NE(nullptr, view);
    EXPECT_TRUE(view->GetVerticalFader(0)->IsVisible());
    const RECT& s = view->GetSwitch(2)->GetStateRect();
    Click(view, s.left + 5, s.top + 5);
    EXPECT_EQ(0, m_Module.m_Parts[1]->GetControllerValue(PART_PARAMETER_EQ_ENABLED, -1, nullptr, false));
    EXPECT_FALSE(view->GetVerticalFader(0)->IsVisible());
    EXPECT_FALSE(view->GetDisplay(40)->IsVisible());
    ASSERT_TRUE(WaitForPeer(1));
    EXPECT_EQ(0, m_Peer->PartValue(1, 0x44));
    Click(view, s.left + 5, s.top + 5);
    // Waits for two messages because the one for switching off still counts.
    ASSERT_TRUE(WaitForPeer(2));
    EXPECT_EQ(1, m_Peer->PartValue(1, 0x44));
    EXPECT_TRUE(view->GetVerticalFader(2)->IsVisible());

    // The bank filter's dialog: every bank but the first hidden.
    m_Windows->m_BankFilterDialog = [](CInstrumentPart*, std::int32_t* switches, int count) {
        // The dialog edits the switches in place. Clearing comes first, as it would otherwise wipe
        // the one bank that stays on; returning true accepts the result.
        std::fill(switches, switches + count, 0);
        switches[0] = 1;
        return true;
    };
    const RECT& b = view->GetSwitch(0)->GetStateRect();
    Click(view, b.left + 5, b.top + 5);
    EXPECT_EQ(1, view->GetSwitch(0)->IsOn());
    for (int k = 0; k < SOUND_MODULE_SCREEN; ++k) {
        const int value = view->GetDisplay(k)->GetValue();
        if (value >= 0) {
            EXPECT_EQ(0, m_Module.GetSound(value)->Board);
        }
    }
}
