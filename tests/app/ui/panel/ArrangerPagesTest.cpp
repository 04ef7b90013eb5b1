// The arranger's panel pages driven with the mouse against the simulated arranger: the mixer
// strips' selection and controls, the Misc page's key range, the Main page's sound list and
// selectors, the part strip's bindings, the effect routine with the MFX editor (a scripted hook),
// the faults the pages mend, and every page painted and pressed over extreme values.
#include <QApplication>
#include <QMenu>

#include <algorithm>
#include <map>

#include "app/arranger/ArrangerPages.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundRecord.h"
#include "app/ui/panel/PanelArranger.h"
#include "app/ui/panel/arranger/CArrangerPages.h"
#include "tests/app/ui/panel/ArrangerPagesSupport.h"

namespace {

// Null if the registered page routines are of another class.
CArrangerPages* Pages()
{
    return dynamic_cast<CArrangerPages*>(GetArrangerPageRoutines());
}

// The pitch is 65.1 pixels and the offset is cut to a whole number: strip 4 starts at 40 + 260 =
// 300, strip 15 at 40 + 976 = 1016.
int StripLeft(int strip)
{
    return 40 + static_cast<int>(65.1 * strip);
}

// Whether a message of the list starts with the bytes (the checksum and F7 left out of the
// comparison when the bytes stop before them).
bool HasMessage(const std::vector<Bytes>& messages, const std::string& hex)
{
    // The length is compared first, since std::equal would otherwise read past the end of a
    // shorter message.
    const Bytes want = Hex(hex);
    return std::any_of(messages.begin(), messages.end(), [&want](const Bytes& m) {
        return m.size() >= want.size() && std::equal(want.begin(), want.end(), m.begin());
    });
}

// One message a line, as the text added to failed checks.
std::string Dump(const std::vector<Bytes>& messages)
{
    std::string text;
    for (const Bytes& m : messages)
        text += HexOf(m) + "\n";
    return text;
}

// The own part address byte c of a part: its channel part + 32.
int Channel(int part)
{
    return CInstrumentQL::MapTonePartToChannel(part) + 32;
}

} // namespace

// ---- Mixer strips -------------------------------------------------------------------------------------

TEST_F(ArrangerPagesTest, APressSelectsTheStripUnderIt)
{
    Start(QLModel::QL6, 1);
    // Mode 1: the song mixer shows parts 0 to 15 and the master; the tone mixer the tone parts in
    // strips 9 to 15 and the style volume; the style mixer the style parts in strips 8 to 15; the
    // tone-channel mixer the channel parts in strips 8 to 15.
    struct Case {
        const char* what;
        int subpage, x, y;
        int result;     // the strip's entry, or -1
        int selection;  // the subpage's selection afterwards
        bool redraw;    // the detail line is repainted
    };
    // The rows depend on their order, because each subpage keeps its selection from one row to the
    // next. "The same part again" asks for no redraw because part 4 is already selected, and
    // "above the strips" still finds 15 from the row before it. The strips take presses from y =
    // 87 on and no longer at 748.
    const Case cases[] = {
        {"the master at 1110 on the song mixer", 5, 1110, 300, 28, 28, true},
        {"the style volume at 1110 on the style mixer", 1, 1110, 300, 29, 29, true},
        {"a song part", 5, StripLeft(4) + 10, 300, 4, 4, true},
        {"the same part again", 5, StripLeft(4) + 10, 300, 4, 4, false},
        {"the gap after a strip", 5, StripLeft(3) + 60, 300, 3, 4, false},
        {"the last song part", 5, StripLeft(15) + 3, 600, 15, 15, true},
        {"above the strips", 5, StripLeft(2) + 10, 86, -1, 15, false},
        {"below the strips", 5, StripLeft(2) + 10, 748, -1, 15, false},
        {"the strips' top row", 5, StripLeft(2) + 10, 87, 2, 2, true},
        {"left of the first strip", 5, 20, 300, -1, 2, false},
        {"the first strip's left edge", 5, 37, 300, 0, 0, true},
        {"an empty tone strip", 0, StripLeft(2) + 10, 300, -1, 16, false},
        {"a tone part", 0, StripLeft(10) + 10, 300, 17, 17, true},
        {"the style volume of the tone mixer", 0, 1120, 300, 29, 29, true},
        {"a style part", 1, StripLeft(8) + 10, 300, 9, 9, true},
        {"an empty style strip", 1, StripLeft(3) + 10, 300, -1, 9, false},
        {"a channel part", 2, StripLeft(9) + 10, 300, 5, 5, true},
        {"beyond the parts on the channel mixer", 2, 1120, 300, 29, -1, true},
        {"a channel part again", 2, StripLeft(8) + 10, 300, 3, 3, true},
        {"right of the master", 5, 1195, 300, 28, 28, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The page is opened anew for each row; the selection lives in the arranger, so it
        // outlasts the view.
        CMiruvoView* view = Page(4, c.subpage);
        ASSERT_NE(nullptr, view);
        PANEL_RECT redraw{};
        // The result and the selection can differ: in the gap after strip 3, at x = 40 + 195 + 60
        // = 295, the routine returns 3 while part 4 stays selected. On the channel mixer x = 1120
        // returns 29 and leaves the selection at -1.
        EXPECT_EQ(c.result, Pages()->ArrangerMixerControlMouse(&m_Arranger, view, c.x, c.y, &redraw));
        EXPECT_EQ(c.selection, m_Arranger.GetStyleListPosition(c.subpage));
        // The rectangle goes in zeroed, so the -1 for "nothing to redraw" must have been written
        // by the routine. Otherwise it spans the detail line from 93 to 745.
        EXPECT_EQ(c.redraw ? 93 : -1, redraw.left);
        if (c.redraw)
            EXPECT_EQ(745, redraw.right);
    }
}

TEST_F(ArrangerPagesTest, AStripsControlsSendItsPart)
{
    Start(QLModel::QL4m, 4);
    CMiruvoView* view = Page(4, ARRANGER_PAGE_SONG_PARTS);
    ASSERT_NE(nullptr, view);
    const int part = 6;
    const int x = StripLeft(part);
    // The chorus knob: the press selects the strip, the drag raises the value by ten.
    const int chorus = Value(part, 93);
    Press(view, x + 21, 297);
    EXPECT_EQ(part, m_Arranger.GetStyleListPosition(5));
    Move(view, x + 21, 287);
    Release(view, x + 21, 287);
    EXPECT_EQ(chorus + 10, Value(part, 93));
    std::vector<Bytes> sent = Sent();
    // The byte is compared as the peer stored it, which covers the address as well as the value.
    EXPECT_EQ(chorus + 10, m_QLPeer->PartByte(0x40, part, 0x21)) << Dump(sent);

    // The receive switch: on sends the part's channel, off channel 16.
    const int channel = m_Arranger.m_Parts[part]->GetRxChannel();
    // Two clicks test both directions whatever state the switch starts in. The state is read
    // before each click, as the expected byte depends on it.
    for (int click = 0; click < 2; ++click) {
        const bool on = Value(part, PART_PARAMETER_RX_SONG, PANEL_SUBPART_DEFAULT) != 0;
        Click(view, x + 26, 495);
        sent = Sent();
        // The peer's receive channel must be 16 when the click switched the part off, else the
        // part's own channel.
        EXPECT_EQ(on ? 16 : channel, m_QLPeer->PartByte(0x40, part, 0x02)) << Dump(sent);
        EXPECT_EQ(on ? 0 : 1, Value(part, PART_PARAMETER_RX_SONG, PANEL_SUBPART_DEFAULT));
    }

    // The equalizer switch of the strip: the part's equalizer block at 18 00 c 44.
    const int equalizer = Value(part, PART_PARAMETER_EQ_ENABLED);
    Click(view, x + 26, 232);
    sent = Sent();
    EXPECT_EQ(equalizer ? 0 : 1, Value(part, PART_PARAMETER_EQ_ENABLED));
    EXPECT_EQ(equalizer ? 0 : 1, m_QLPeer->OwnByte(0x18, 0, static_cast<BYTE>(Channel(part)), 0x44)) << Dump(sent);

    // The master's fader: GS 40 00 04.
    CPanelFaderVertical* master = view->GetVerticalFader(28);
    ASSERT_NE(nullptr, master);
    ASSERT_TRUE(master->IsVisible());
    // The position comes from the fader itself, so the press lands on the cap whatever the present
    // volume is.
    const POINT cap = master->GetCapCentre();
    Press(view, cap.x, cap.y);
    // The new volume is not computed here; the test compares the value stored in the arranger with
    // the one that reached the peer.
    Move(view, cap.x, cap.y - 30);
    Release(view, cap.x, cap.y - 30);
    sent = Sent();
    EXPECT_EQ(28, m_Arranger.GetStyleListPosition(5));
    int volume = -1;
    {
        // The record is shared with the arranger's threads, so it is read under the data lock,
        // which is released before the comparison.
        auto data = m_Arranger.LockData();
        volume = m_Arranger.m_WideRecords[1].DefinedValues[7];
    }
    EXPECT_EQ(volume, m_QLPeer->GsByte(0x40, 0x00, 0x04)) << Dump(sent);
    // The peer must have accepted everything the strip's controls sent.
    EXPECT_EQ(0u, m_QLPeer->Refused());
}

// ---- Misc page: the key range -----------------------------------------------------------------------

TEST_F(ArrangerPagesTest, TheKeyRangeKeepsItsOrderAndSendsItsEnds)
{
    Start(QLModel::QL6, 1);
    struct Case {
        const char* what;
        int part;
        int knob;          // 1 lower, 2 fade lower, 3 fade upper, 4 upper
        int value;
        int before[4];     // lower, fade lower, fade upper, upper
        int after[4];
    };
    // The four numbers are lower, fade lower, fade upper, upper. On a style part a moved end
    // pushes the fades it passes: lower 60 over a fade lower of 50 raises that to 60, and upper 80
    // under a fade upper of 90 lowers that to 80. On a tone part the fades equal the ends, so
    // lower 20 gives 20, 20, 100, 100.
    const Case cases[] = {
        {"upper below lower drags lower down (style part)", 1, 4, 30, {40, 50, 90, 100}, {30, 50, 30, 30}},
        {"lower above fade lower raises it", 1, 1, 60, {40, 50, 90, 100}, {60, 60, 90, 100}},
        {"upper below fade upper lowers it", 1, 4, 80, {40, 50, 90, 100}, {40, 50, 80, 80}},
        {"a fade inside the range stays", 1, 2, 45, {40, 50, 90, 100}, {40, 45, 90, 100}},
        {"a tone part's fades follow its ends", 16, 1, 20, {40, 50, 90, 100}, {20, 20, 100, 100}},
        {"a tone part's upper below its lower", 16, 4, 10, {40, 40, 100, 100}, {10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMiruvoView* view = Page(3, c.part);
        ASSERT_NE(nullptr, view);
        // Entries 145 to 148 hold the four values in the order of the table.
        for (int k = 0; k < 4; ++k)
            SetValue(c.part, 145 + k, c.before[k]);
        // The page routine expects the turned knob's value to be stored already; knob 1 is entry
        // 145 and knob 4 is entry 148.
        SetValue(c.part, 144 + c.knob, c.value);
        // Empties the list of sent messages, so that those counted below come from the page
        // routine and not from setting up the values.
        Sent();
        EXPECT_EQ(0, Pages()->ArrangerPartMiscPageMouse(&m_Arranger, view, PANEL_ACTION_KNOB, c.knob, c.value));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(c.after[k], Value(c.part, 145 + k)) << k;
        const std::vector<Bytes> sent = Sent();
        // Parts from 16 on are tone parts. Their key range goes out in the GS address area 50, and
        // just the two ends are sent.
        const bool tone = c.part >= 16;
        if (tone) {
            const int address = CQLArrangerPeer::PartAddressByte(c.part, 0x50);
            EXPECT_EQ(c.after[0], m_QLPeer->GsByte(0x50, static_cast<BYTE>(address), 0x1D)) << Dump(sent);
            EXPECT_EQ(c.after[3], m_QLPeer->GsByte(0x50, static_cast<BYTE>(address), 0x1E));
            // Two messages, one for each end: the fades of a tone part change in the table but are
            // not sent.
            EXPECT_EQ(2u, sent.size()) << Dump(sent);
        } else {
            // For the other parts all four values are sent. The address order differs from the
            // table's: lower 1D, upper 1E, fade lower 1F, fade upper 20.
            const BYTE cp = static_cast<BYTE>(Channel(c.part));
            EXPECT_EQ(c.after[0], m_QLPeer->OwnByte(0x18, 0, cp, 0x1D)) << Dump(sent);
            EXPECT_EQ(c.after[1], m_QLPeer->OwnByte(0x18, 0, cp, 0x1F));
            EXPECT_EQ(c.after[2], m_QLPeer->OwnByte(0x18, 0, cp, 0x20));
            EXPECT_EQ(c.after[3], m_QLPeer->OwnByte(0x18, 0, cp, 0x1E));
        }
        // The four ends count as set by the user.
        for (int k : {0, 3}) {
            bool defined = false;
            CArrangerPages::PartValue(&m_Arranger, c.part, -1, 145 + k, -1, &defined);
            EXPECT_TRUE(defined) << k;
        }
        m_Frame->CloseAllChildFrames();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ---- Main page: the sound list and its selectors ----------------------------------------------------

class ArrangerMainPageTest : public ArrangerPagesTest {
protected:
    // The sound keys the list displays hold, in order.
    std::vector<int> List(CMiruvoView* view)
    {
        Render(view);
        std::vector<int> keys;
        for (int i = 15; i <= 49; ++i)
            keys.push_back(view->GetDisplay(i)->GetValue());
        return keys;
    }
    // The keys of count sounds from index first on in the arranger's sound list. The range must
    // lie inside that list, since the sound pointers are not tested.
    std::vector<int> Keys(int first, int count)
    {
        std::vector<int> keys;
        for (int i = first; i < first + count; ++i)
            keys.push_back(static_cast<int>(m_Arranger.GetSound(i)->Patch.ID));
        return keys;
    }
    CInstrumentPart* Part(int part) { return m_Arranger.m_Parts[part]; }
};

TEST_F(ArrangerMainPageTest, TheListPagesThroughTheMelodicSoundsOrTheWholeListForTheDrumPart)
{
    Start(QLModel::QL6, 1);
    const int melodic = m_Arranger.m_MelodicCount;
    // More than three pages of 35, so that the steps below land on different places: melodic - 70
    // is then above 35.
    ASSERT_GT(melodic, 105);
    ASSERT_GT(m_Arranger.m_SoundCount, melodic);
    Part(16)->m_SoundFilterMode = 0;
    Part(16)->m_SoundPage[0] = 0;
    CMiruvoView* view = Page(2, 16);
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(Keys(0, 35), List(view));
    struct Step {
        const char* what;
        POINT spot;
        int first;
    };
    // With 200 melodic sounds the first sounds would be 35, 165, 165, 130, 0 and 0. The last page
    // is a full one that ends at the last sound, and paging past either end stays where it is.
    const Step steps[] = {
        {"next", {126, 140}, 35},
        {"last", {126, 190}, melodic - 35},
        {"next at the end", {126, 140}, melodic - 35},
        {"previous", {56, 140}, melodic - 70},
        {"first", {56, 190}, 0},
        {"previous at the start", {56, 140}, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Click(view, s.spot.x, s.spot.y);
        EXPECT_EQ(s.first, Part(16)->m_SoundPage[0]);
        EXPECT_EQ(Keys(s.first, 35), List(view));
    }

    // The drum part opens at the first drum set and lists every sound whatever its filters say.
    Part(9)->m_SoundFilterMode = 1;
    Part(9)->m_Filters[1][0] = 39;  // a category no sound has
    CMiruvoView* drums = Page(2, 9);
    ASSERT_NE(nullptr, drums);
    // The page starts at the first sound after the melodic ones; if fewer than 35 follow, the
    // remaining places are expected to hold -1.
    const int count = std::min(35, m_Arranger.m_SoundCount - melodic);
    std::vector<int> expected = Keys(melodic, count);
    expected.resize(35, -1);
    EXPECT_EQ(expected, List(drums));
    Click(drums, 56, 190);  // first: the whole list from its start
    EXPECT_EQ(Keys(0, 35), List(drums));
    // For the drum part the last page counts from the whole sound list, not from the melodic part
    // that tone part 16 pages through.
    Click(drums, 126, 190);  // last: the end of the whole list
    EXPECT_EQ(Keys(m_Arranger.m_SoundCount - 35, 35), List(drums));
}

TEST_F(ArrangerMainPageTest, TheModeSwitchesAndTheSelectorButtonsFilterTheList)
{
    Start(QLModel::QL6, 1);
    Part(16)->m_SoundFilterMode = 0;
    // The arranger reported UP 1's sound: the sound the selector follows.
    const SOUND_TYPE* reported = m_Arranger.GetSound(0);
    ASSERT_NE(nullptr, reported);
    Part(16)->SetReceivedSound(-1, true, false, reported->Patch.Program, reported->Patch.BankMSB,
                               reported->Patch.BankLSB, &m_Arranger, nullptr);
    CMiruvoView* view = Page(2, 16);
    ASSERT_NE(nullptr, view);
    // Switches 4 to 31 are the selector's 28 buttons, in two rows of 14.
    auto buttonsShown = [view] {
        int shown = 0;
        for (int b = 4; b <= 31; ++b)
            shown += view->GetSwitch(b)->IsVisible();
        return shown;
    };
    // Category filter: on, then off again.
    Click(view, 126, 260);
    Render(view);
    EXPECT_EQ(2, Part(16)->m_SoundFilterMode);
    EXPECT_EQ(1, view->GetSwitch(33)->IsOn());
    EXPECT_EQ(28, buttonsShown());
    Click(view, 126, 260);
    Render(view);
    EXPECT_EQ(0, Part(16)->m_SoundFilterMode);
    EXPECT_EQ(0, buttonsShown());

    // One category: the selector follows the part's sound, then a button chooses category 1.
    Click(view, 56, 260);
    Render(view);
    EXPECT_EQ(1, Part(16)->m_SoundFilterMode);
    const SOUND_TYPE* current = m_Arranger.FindPartSound(16, -1);
    ASSERT_NE(nullptr, current);
    // The bit 0x10000 marks a category taken over from the part's sound. Choosing a button stores
    // the plain number, so category 1 is then just 1.
    EXPECT_EQ(current->Category | 0x10000, Part(16)->m_Filters[1][0]);
    Click(view, 60, 420);  // upper row, first column: category 1
    EXPECT_EQ(1, Part(16)->m_Filters[1][0]);
    for (int key : List(view)) {
        // Negative keys are empty places of a list shorter than the page.
        if (key < 0)
            continue;
        const SOUND_TYPE* sound = m_Arranger.FindSoundByKey(key, true);
        ASSERT_NE(nullptr, sound);
        EXPECT_EQ(1, sound->Category);
    }
    // The chosen category's button is lit: category 1 is switch 4, and its neighbour stays dark.
    EXPECT_EQ(1, view->GetSwitch(4)->IsOn());
    EXPECT_EQ(0, view->GetSwitch(5)->IsOn());

    // The number grid: number selector 45 lights group 5 and number 5.
    Click(view, 56, 308);
    EXPECT_EQ(4, Part(16)->m_SoundFilterMode);
    Render(view);
    // The number is group * 8 + number, so 45 = 5 * 8 + 5. It is written straight into the filter,
    // past the buttons, and the filters must be applied before the list can follow.
    Part(16)->m_Filters[6][0] = 45;
    m_Arranger.ApplySoundFilters(16, -1);
    Render(view);
    std::vector<int> on;
    for (int b = 4; b <= 31; ++b)
        if (view->GetSwitch(b)->IsVisible() && view->GetSwitch(b)->IsOn())
            on.push_back(b);
    // Group 5 lights switch 4 + 5 = 9 in the upper row. Number 5 lights switch 29, which is column
    // 11 of the lower row: 18 + 11.
    EXPECT_EQ((std::vector<int>{9, 29}), on);
    EXPECT_EQ(0, view->GetSwitch(4 + 8)->IsVisible());
    EXPECT_EQ(0, view->GetSwitch(4 + 9)->IsVisible());
    for (int key : List(view))
        if (key >= 0)
            EXPECT_EQ(45, m_Arranger.FindSoundByKey(key, true)->Patch.Program);
    // The columns are 61 pixels apart, so this is column 2. Changing the group keeps the number:
    // 45 becomes 2 * 8 + 5 = 21.
    Click(view, 60 + 61 * 2, 420);  // group 2, number kept
    EXPECT_EQ(2 * 8 + 5, Part(16)->m_Filters[6][0]);
    Click(view, 673 + 50, 508);  // lower row, column 11: number 5 becomes 5
    // Column 11 kept the number at 5; this one, a column to its left, makes it 4 and the filter 2
    // * 8 + 4 = 20.
    Click(view, 613 + 50, 508);  // lower row, column 10: number 4
    EXPECT_EQ(2 * 8 + 4, Part(16)->m_Filters[6][0]);
}

TEST_F(ArrangerMainPageTest, TheFavouriteSwitchAsksTheFilterDialog)
{
    Start(QLModel::QL3, 1);
    CMiruvoView* view = Page(2, 17);
    ASSERT_NE(nullptr, view);
    int asked = 0;
    bool answer = false;
    // Stands in for the dialog. It fills in the switches on both calls and differs only in its
    // answer, which the test changes through the captured variable.
    m_Windows->m_FavoriteFilterDialog = [&](CInstrumentPart* part, std::int32_t* switches, int count) {
        ++asked;
        EXPECT_EQ(Part(17), part);
        EXPECT_EQ(5, count);
        for (int i = 0; i < count; ++i)
            switches[i] = i >= 3 ? 1 : 0;
        return answer;
    };
    Click(view, 126, 308);
    EXPECT_EQ(1, asked);
    // The refused dialog must leave the filter off even though it had already changed the switches
    // passed to it.
    EXPECT_FALSE(Part(17)->IsFavoriteFilterActive());
    EXPECT_EQ(0, view->GetSwitch(35)->IsOn());
    answer = true;
    Click(view, 126, 308);
    EXPECT_EQ(2, asked);
    EXPECT_TRUE(Part(17)->IsFavoriteFilterActive());
    EXPECT_EQ(1, view->GetSwitch(35)->IsOn());
    // Switches off the category and number filters, so the list depends on the favourites alone.
    Part(17)->m_SoundFilterMode = 0;
    for (int key : List(view))
        if (key >= 0)
            EXPECT_GE(SoundGetFavoriteRank(m_Arranger.FindSoundByKey(key, true)), 4);
}

TEST_F(ArrangerMainPageTest, ChoosingASoundOrASubPart)
{
    Start(QLModel::QL6, 1);
    Part(16)->m_SoundFilterMode = 0;
    CMiruvoView* view = Page(2, 16);
    ASSERT_NE(nullptr, view);
    const std::vector<int> keys = List(view);
    // The fourth entry (column 0, row 3).
    Press(view, 173 + 20, 88 + 34 * 3 + 10);
    Release(view, 173 + 20, 88 + 34 * 3 + 10);
    int defined = -1;
    {
        PART_LUT* lut = Part(16)->GetPartLut();
        // The part's table is shared, so its key is read under the table's lock.
        CPartLutLock lock(lut);
        defined = lut->DefaultSubPart.DefinedKey;
    }
    EXPECT_EQ(keys[3], defined);
    const std::vector<Bytes> sent = Sent();
    EXPECT_FALSE(sent.empty());
    Render(view);
    // The selected display is the place's number counted from display 15: row 3 is display 18.
    EXPECT_EQ(15 + 3, view->m_SelectedDisplay10);

    // A part with more sub-parts than the screen lists 35 of them; the MFX display keeps its value.
    Part(1)->CreateSubParts(40, true);
    ASSERT_EQ(40, m_Arranger.GetSubPartCount(1));
    CMiruvoView* parts = Page(2, 1);
    ASSERT_NE(nullptr, parts);
    const std::vector<int> listed = List(parts);
    for (int i = 0; i < 35; ++i)
        EXPECT_EQ(i, listed[static_cast<size_t>(i)]);
    EXPECT_EQ(0, parts->GetDisplay(70)->IsVisible());
    EXPECT_EQ(PART_PARAMETER_EFFECT_MODULE, parts->GetDisplay(70)->GetBinding().GetEntry());
    // Choosing one shows it in the part's windows.
    m_App.m_Documents.clear();
    Press(parts, 173 + 20, 88 + 34 * 2 + 10);
    Release(parts, 173 + 20, 88 + 34 * 2 + 10);
    ASSERT_EQ(1u, m_App.m_Documents.size());
    EXPECT_EQ(1, m_App.m_Documents[0].Page);
    EXPECT_EQ(2, m_App.m_Documents[0].SubPart);
}

// ---- The part strip --------------------------------------------------------------------------------------

TEST_F(ArrangerPagesTest, AStriplessMfxSendsThePartToItsDirectOutput)
{
    Start(QLModel::QL6, 1);
    struct Case {
        int part;
        int module;  // entry 130
        int port;    // entry 129 afterwards, in the chosen and the default table
    };
    // Module 0 and module 7 have no MFX block to go through: the part goes to port 1 if it is a
    // tone part (16) and to port 3 if it is part 1. With modules 2, 8 and 114 the port stays 0.
    const Case cases[] = {{16, 0, 1}, {1, 0, 3}, {16, 7, 1}, {1, 2, 0}, {17, 8, 0}, {2, 114, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part * 1000 + c.module);
        SetValue(c.part, PART_PARAMETER_EFFECT_MODULE, c.module, PANEL_SUBPART_DEFAULT);
        // Set back to 0 for each case, so a port other than 0 must come from opening the page.
        SetValue(c.part, PART_PARAMETER_OUTPUT_PORT, 0, PANEL_SUBPART_DEFAULT);
        // The port is not reset between the two page kinds, so the second page also shows that a
        // port already corrected stays as it is.
        for (int kind : {2, 3}) {
            CMiruvoView* view = Page(kind, c.part);
            ASSERT_NE(nullptr, view);
            EXPECT_EQ(c.port, Value(c.part, PART_PARAMETER_OUTPUT_PORT));
            // Display 14 and the parameter button show only with an MFX block.
            const bool mfx = c.module == 2 || c.module == 8 || c.module == 114;
            EXPECT_EQ(mfx ? 1 : 0, view->GetHotSpot(0)->IsVisible()) << kind;
            m_Frame->CloseAllChildFrames();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

TEST_F(ArrangerPagesTest, TheStripBindsThePartsEntries)
{
    Start(QLModel::QL4m, 1);
    // The channel: entry 166 for a song part, 167 for style and tone parts (in mode 1 the style
    // parts are played as song parts).
    struct Case {
        int part;
        int channelEntry;
    };
    // The expected entries follow from the kinds of the parts, which depend on the mode; these
    // checks name the cause if the mode changes them.
    ASSERT_EQ(PART_KIND_SONG, m_Arranger.m_Parts[1]->m_Kind);
    ASSERT_EQ(PART_KIND_TONE, m_Arranger.m_Parts[16]->m_Kind);
    for (const Case& c : {Case{1, 166}, Case{16, 167}}) {
        CMiruvoView* view = Page(2, c.part);
        ASSERT_NE(nullptr, view);
        EXPECT_EQ(c.channelEntry, view->GetDisplay(1)->GetBinding().GetEntry()) << c.part;
        // The other controls of the strip have the same entries for both kinds of part; just the
        // channel display differs.
        EXPECT_EQ(168, view->GetDisplay(2)->GetBinding().GetEntry());
        EXPECT_EQ(PART_PARAMETER_EQ_ENABLED, view->GetSwitch(0)->GetBinding().GetEntry());
        EXPECT_EQ(5, view->GetKnob(0)->GetBinding().GetEntry());
    }
    // The equalizer off hides its faders and displays; on shows them.
    CMiruvoView* view = Page(3, 1);
    ASSERT_NE(nullptr, view);
    for (int on : {0, 1}) {
        SetValue(1, PART_PARAMETER_EQ_ENABLED, on);
        // The stored value does not show or hide anything by itself; the page decides that when it
        // is drawn.
        Render(view);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(on, view->GetVerticalFader(k)->IsVisible()) << on;
        for (int k = 4; k <= 7; ++k)
            EXPECT_EQ(on, view->GetDisplay(k)->IsVisible()) << on;
    }
    // The equalizer switch sends the switch alone at 18 00 c 44: the frequencies and gains stay as
    // the arranger holds them.
    SetValue(1, PART_PARAMETER_EQ_ENABLED, 1);
    Render(view);
    Click(view, 60, 452);
    const std::vector<Bytes> sent = Sent();
    EXPECT_EQ(0, Value(1, PART_PARAMETER_EQ_ENABLED));
    EXPECT_EQ(0, m_QLPeer->OwnByte(0x18, 0, static_cast<BYTE>(Channel(1)), 0x44)) << Dump(sent);
    // The peer answers -1 for an address it got nothing for, so the byte after the switch was not
    // sent along.
    EXPECT_EQ(-1, m_QLPeer->OwnByte(0x18, 0, static_cast<BYTE>(Channel(1)), 0x45)) << Dump(sent);
}

// ---- Faults the pages mend ---------------------------------------------------------------------------------

TEST_F(ArrangerPagesTest, APortamentoSwitchOfAReceived127TurnsOff)
{
    Start(QLModel::QL4m, 1);
    const int part = 1;
    // A received 127 must count as on, although the page's other switches toggle between 0 and 1.
    // The click has to turn it to 0, not to another value that still means on.
    SetValue(part, 65, 127);
    CMiruvoView* view = Page(2, part);
    ASSERT_NE(nullptr, view);
    CPanelSwitch* portamento = view->GetSwitch(2);
    ASSERT_TRUE(portamento->IsVisible());
    EXPECT_EQ(1, portamento->IsOn());
    const int channel = m_Arranger.m_Parts[part]->GetRxChannel();
    // Three clicks starting from 127 give 0, 127 and 0 again, and each must be stored and sent.
    for (int expected : {0, 127, 0}) {
        Click(view, 1044, 747);
        EXPECT_EQ(expected, Value(part, 65));
        const std::vector<Bytes> sent = Sent();
        // The message is a control change: status B0 with the channel in its low four bits,
        // controller 65, then the value.
        EXPECT_TRUE(HasMessage(sent, HexOf(Bytes{static_cast<BYTE>(0xB0 | channel), 65, static_cast<BYTE>(expected)})))
            << Dump(sent);
    }
}

TEST_F(ArrangerPagesTest, TheExpressionOffsetStaysAByte)
{
    Start(QLModel::QL4m, 1);
    const int part = 1;
    // Starts close to the lower end, so that a short drag runs past it.
    SetValue(part, 131, 3);
    CMiruvoView* view = Page(2, part);
    ASSERT_NE(nullptr, view);
    CPanelKnob* knob = view->GetKnob(9);
    ASSERT_TRUE(knob->IsVisible());
    EXPECT_EQ(0, knob->GetMinimum());
    EXPECT_EQ(127, knob->GetMaximum());
    // Turned down past 0 it stops at 0 and sends controller 11 = 0.
    Press(view, 535, 622);
    // 18 pixels down from 3 would give -15. Sent without a limit and cut to seven bits, that would
    // go out as 113, nearly full expression.
    Move(view, 535, 640);
    Release(view, 535, 640);
    EXPECT_EQ(0, Value(part, 131));
    const std::vector<Bytes> sent = Sent();
    const int channel = m_Arranger.m_Parts[part]->GetRxChannel();
    EXPECT_TRUE(HasMessage(sent, HexOf(Bytes{static_cast<BYTE>(0xB0 | channel), 11, 0}))) << Dump(sent);
    // Looks at the values on the way down too: a message for controller 11 with another value than
    // 0 fails, even if a right one follows.
    for (const Bytes& m : sent)
        EXPECT_FALSE(m.size() == 3 && m[1] == 11 && m[2] != 0) << HexOf(m);
}

TEST_F(ArrangerPagesTest, TheSongAndStyleEffectSwitchesStayOnAndSendNothing)
{
    Start(QLModel::QL6, 1);
    CMiruvoView* view = Page(4, ARRANGER_PAGE_EFFECTS);
    ASSERT_NE(nullptr, view);
    // Each type display addresses its own block's type.
    EXPECT_EQ(376, view->GetDisplay(60)->GetMessageKind());
    EXPECT_EQ(6, view->GetDisplay(60)->GetMessage()->Value3);
    EXPECT_EQ(4, view->GetDisplay(61)->GetMessage()->Value3);
    EXPECT_EQ(401, view->GetDisplay(62)->GetMessageKind());
    EXPECT_EQ(48, view->GetDisplay(62)->GetMessage()->Value3);
    EXPECT_EQ(56, view->GetDisplay(63)->GetMessage()->Value3);
    // Kept so that the test can show afterwards that the clicks did not change the reverb's type.
    const int reverbType = m_Arranger.GetEffectUnit(QL_UNIT_SONG_REVERB).m_Type;
    // The song/style chorus switch (switch 9) and reverb switch (switch 8): the arranger has no
    // switch for these blocks, so a click leaves them on.
    for (POINT at : {POINT{754, 157}, POINT{522, 157}}) {
        // The switch at x = 754 belongs to the chorus, the one at x = 522 to the reverb.
        const int unit = at.x == 754 ? QL_UNIT_SONG_CHORUS : QL_UNIT_SONG_REVERB;
        // Two clicks, since a switch that toggled would be back on after the second one and show
        // its fault after the first.
        for (int click = 0; click < 2; ++click) {
            Click(view, at.x, at.y);
            EXPECT_EQ(1, m_Arranger.GetEffectUnit(unit).m_Valid);
            const std::vector<Bytes> sent = Sent();
            EXPECT_TRUE(sent.empty()) << Dump(sent);
        }
    }
    EXPECT_EQ(reverbType, m_Arranger.GetEffectUnit(QL_UNIT_SONG_REVERB).m_Type);
    // Nothing arrived at the song reverb's GS address, so switching it was not imitated by sending
    // a type.
    EXPECT_EQ(-1, m_QLPeer->GsByte(0x40, 0x01, 0x30));
    // The tone parts' reverb switch sends its switch at 01 00 00 37.
    Click(view, 55, 157);
    const std::vector<Bytes> sent = Sent();
    EXPECT_EQ(0, m_Arranger.GetEffectUnit(QL_UNIT_TONE_REVERB).m_Valid);
    EXPECT_EQ(0, m_QLPeer->OwnByte(0x01, 0, 0, 0x37)) << Dump(sent);
}

// ---- The effect routine and the MFX editor ------------------------------------------------------------------

class ArrangerEffectsTest : public ArrangerPagesTest {
protected:
    // Starts in mode 1 and gives each effect block a known type and the state on, because the
    // editor does not open for an MFX block that is off. The MFX blocks get mfxType; the reverbs
    // and choruses get type 1.
    void StartWithEffects(QLModel model, int mfxType)
    {
        Start(model, 1);
        for (int code : {QL_CODE_MFX_1, QL_CODE_MFX_2, QL_CODE_MFX_A, QL_CODE_MFX_B, QL_CODE_MFX_C,
                         QL_CODE_TONE_REVERB, QL_CODE_TONE_CHORUS, QL_CODE_SONG_REVERB, QL_CODE_SONG_CHORUS}) {
            const bool mfx = CArrangerPages::IsMfxKey(code);
            m_Arranger.SelectEffectType(code, -1, mfx ? mfxType : 1, false, true, false, nullptr, &m_App, 0);
            // Taken after SelectEffectType has returned and released at the end of each round, so
            // the lock is not held while a type is being selected.
            auto data = m_Arranger.LockData();
            m_Arranger.GetEffectBlockByType(code)->m_Valid = 1;
        }
        // Stands in for the editor window: it records which block was opened under which title,
        // lets the test change the 40 values, and answers with m_Answer.
        m_Windows->m_MfxParameterDialog = [this](CInstrumentQL* arranger, int key, CMiruvoView*, const CString& title,
                                                 std::int32_t values[40]) {
            EXPECT_EQ(&m_Arranger, arranger);
            m_Opened.push_back(key);
            m_Titles.push_back(title.GetString());
            if (m_Edit)
                m_Edit(values);
            return m_Answer;
        };
    }
    std::vector<int> m_Opened;
    std::vector<std::string> m_Titles;
    // Changes the editor's values while it is open; left empty, the editor closes with the values
    // it was given.
    std::function<void(std::int32_t*)> m_Edit;
    // The editor's answer: true for OK, false for Cancel.
    bool m_Answer = true;
};

TEST_F(ArrangerEffectsTest, EachActionFindsItsBlock)
{
    StartWithEffects(QLModel::QL6, 5);
    // Part 16 is routed to the second MFX and part 1 to none, so the MFX button of their pages
    // opens a block for the first and finds none for the second.
    SetValue(16, PART_PARAMETER_EFFECT_MODULE, QL_CODE_MFX_2, PANEL_SUBPART_DEFAULT);
    SetValue(1, PART_PARAMETER_EFFECT_MODULE, 0, PANEL_SUBPART_DEFAULT);
    struct Case {
        int kind, page;  // view kind and part or subpage
        int action, index;
        int result;
        int opened;  // the block key of the editor opened, 0 none
    };
    // A result of 0 means that the action belongs to a block of the page, whether or not an editor
    // opens; 1 means that the page has no block for it. The same index can lead to different
    // blocks: index 2 on page kind 3 is the tone reverb for part 16 and the song reverb for part
    // 1.
    const Case cases[] = {
        {4, 0, 4, 0, 0, QL_CODE_MFX_1},      {4, 0, 4, 1, 0, QL_CODE_MFX_2},
        {4, 0, 4, 6, 0, QL_CODE_TONE_REVERB}, {4, 0, 4, 7, 0, QL_CODE_TONE_CHORUS},
        {4, 0, 4, 2, 1, 0},                  {4, 0, 4, 11, 1, 0},
        {4, 0, 2, 66, 0, 0},                 {4, 0, 1, 40, 1, 0},
        {4, 1, 4, 3, 0, QL_CODE_MFX_A},      {4, 1, 4, 5, 0, QL_CODE_MFX_C},
        {4, 1, 4, 9, 0, QL_CODE_SONG_CHORUS}, {4, 2, 4, 8, 0, QL_CODE_SONG_REVERB},
        {4, 2, 4, 0, 1, 0},                  {4, 6, 4, 0, 0, QL_CODE_MFX_1},
        {4, 6, 4, 2, 1, 0},                  {4, 6, 4, 4, 0, QL_CODE_MFX_B},
        {4, 6, 4, 6, 0, QL_CODE_TONE_REVERB}, {4, 6, 4, 7, 0, QL_CODE_TONE_CHORUS},
        {4, 6, 4, 8, 0, QL_CODE_SONG_REVERB}, {4, 6, 4, 9, 0, QL_CODE_SONG_CHORUS},
        {4, 6, 3, 5, 0, 0},                  {4, 6, 1, 10, 1, 0},
        {3, 16, 4, 2, 0, QL_CODE_TONE_REVERB}, {3, 16, 4, 3, 0, QL_CODE_TONE_CHORUS},
        {3, 16, 4, 0, 0, QL_CODE_MFX_2},     {3, 1, 4, 2, 0, QL_CODE_SONG_REVERB},
        {3, 1, 4, 3, 0, QL_CODE_SONG_CHORUS}, {3, 1, 4, 0, 1, 0},
        {2, 16, 4, 0, 0, QL_CODE_MFX_2},     {2, 16, 4, 5, 0, QL_CODE_MFX_2},
        {2, 16, 4, 1, 1, 0},                 {2, 16, 4, 4, 1, 0},
        {2, 1, 4, 0, 1, 0},                  {4, 7, 4, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.page) + " action " + std::to_string(c.action) +
                     " index " + std::to_string(c.index));
        CMiruvoView* view = Page(c.kind, c.page);
        ASSERT_NE(nullptr, view);
        // Cleared for each row, so the list holds what this call opened and nothing from the rows
        // before.
        m_Opened.clear();
        EXPECT_EQ(c.result, Pages()->ArrangerEditMfxParameters(&m_Arranger, view, c.action, c.index, 0));
        // Also fails if the right editor was opened twice.
        EXPECT_EQ(c.opened ? std::vector<int>{c.opened} : std::vector<int>{}, m_Opened);
        m_Frame->CloseAllChildFrames();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A view that is no arranger page.
    CMiruvoView* instrument = Open(1, 0, -1, Id());
    ASSERT_NE(nullptr, instrument);
    // The third result: 2 for a view whose kind the routine does not handle.
    EXPECT_EQ(2, Pages()->ArrangerEditMfxParameters(&m_Arranger, instrument, 4, 0, 0));
}

TEST_F(ArrangerEffectsTest, TheEditorKeepsItsValuesOrCancelRestoresAndResendsTheBlock)
{
    StartWithEffects(QLModel::QL3, 1);
    int type = -1;
    // Takes the first type with more than 6 parameters, because the test changes parameters 5 and
    // 6. Type 0 is left out of the search.
    for (int t = 1; t < 84 && type < 0; ++t)
        if (m_Arranger.GetEffectTypeParameterCount(QL_CODE_MFX_A, t) > 6)
            type = t;
    ASSERT_GT(type, 0);
    m_Arranger.SelectEffectType(QL_CODE_MFX_A, -1, type, false, true, false, nullptr, &m_App, 0);
    CMiruvoView* view = Page(4, 1);
    ASSERT_NE(nullptr, view);
    // Read before the edit, so that the check after it can show that 99 was not there already.
    const int before = m_Arranger.GetEffectUnit(QL_UNIT_MFX_A).GetParameter(5);

    // OK: the editor's values stay.
    m_Edit = [](std::int32_t* values) { values[5] = 99; };
    m_Answer = true;
    Click(view, 292 + 30, 212 + 140);  // MFX A's parameter button
    ASSERT_EQ((std::vector<int>{QL_CODE_MFX_A}), m_Opened);
    int count = 0;
    const EFFECT_TYPE_RECORD* table = m_Arranger.GetEffectTypeTable(QL_CODE_MFX_A, &count);
    // The title is built from the name of the block's present type, so it also shows that the type
    // chosen above was the one edited.
    EXPECT_EQ(std::string(table[type].Name) + ": Edit Parameter", m_Titles.back());
    EXPECT_EQ(99, m_Arranger.GetEffectUnit(QL_UNIT_MFX_A).GetParameter(5));
    EXPECT_NE(99, before);

    // Cancel: what the editor changed while open goes back, and the block goes out whole.
    Sent();
    // Changes the block itself as well as the values handed in, like an editor that applies each
    // step at once. Cancel therefore has to write the old values back and not just drop the new
    // ones.
    m_Edit = [this](std::int32_t* values) {
        values[5] = 7;
        auto data = m_Arranger.LockData();
        m_Arranger.GetEffectBlockByType(QL_CODE_MFX_A)->SetParameter(5, 7);
        m_Arranger.GetEffectBlockByType(QL_CODE_MFX_A)->SetParameter(6, 8);
    };
    m_Answer = false;
    Click(view, 292 + 30, 212 + 140);
    // Cancel goes back to the state at this opening, so to the 99 accepted before and not to the
    // value from the start of the test.
    EXPECT_EQ(99, m_Arranger.GetEffectUnit(QL_UNIT_MFX_A).GetParameter(5));
    const std::vector<Bytes> sent = Sent();
    // The block goes out from its type at 18 00 72 00 on; the message for address 11 below shows
    // that parameters were sent as well.
    EXPECT_EQ(type, m_QLPeer->OwnByte(0x18, 0, 0x72, 0x00)) << Dump(sent);
    EXPECT_TRUE(HasMessage(sent, "F0 41 10 00 00 54 12 18 00 72 11")) << Dump(sent);
    EXPECT_EQ(0u, m_QLPeer->Refused());

    // The reverb's editor opens whatever its type; a song reverb cancelled goes out as GS.
    m_Arranger.SelectEffectType(QL_CODE_SONG_REVERB, -1, 0, false, true, false, nullptr, &m_App, 0);
    m_Opened.clear();
    m_Edit = nullptr;
    // m_Answer is still false here, so this editor is cancelled too, without a change to its
    // values.
    Click(view, 43 + 10 + 20, 560 + 156);
    EXPECT_EQ((std::vector<int>{QL_CODE_SONG_REVERB}), m_Opened);
    const std::vector<Bytes> reverb = Sent();
    // The address 40 01 30 is followed by the type 0 selected above.
    EXPECT_TRUE(HasMessage(reverb, "F0 41 10 42 12 40 01 30 00")) << Dump(reverb);
}

TEST_F(ArrangerEffectsTest, AnMfxThatIsOffOrThruOpensNoEditor)
{
    StartWithEffects(QLModel::QL6, 5);
    CMiruvoView* view = Page(4, ARRANGER_PAGE_EFFECTS);
    ASSERT_NE(nullptr, view);
    struct Case {
        BYTE on;
        int type;
        const char* box;
    };
    // The first two rows are refused, each with its own message box. In the third, the negative
    // type is the mark of a block that was off: as the block is on, -3 becomes 3 and the editor
    // opens.
    const Case cases[] = {
        {0, 5, "MFX is disabled.\nNot possible to edit its paras!"},
        {1, 0, "\"Thru\" has no further parameters to edit!"},
        {1, -3, nullptr},  // an on block's type turns positive: the editor opens
    };
    for (const Case& c : cases) {
        {
            // The scope releases the lock before the page routine is called.
            auto data = m_Arranger.LockData();
            CEffectUnit* unit = m_Arranger.GetEffectBlockByType(QL_CODE_MFX_1);
            unit->m_Valid = c.on;
            unit->m_Type = c.type;
        }
        m_Opened.clear();
        // Boxes add up over the rows, so each row compares with the number before its call.
        const size_t boxes = m_App.Boxes().size();
        // A refusal still returns 0: the button belongs to a block, even though no editor opens.
        EXPECT_EQ(0, Pages()->ArrangerEditMfxParameters(&m_Arranger, view, PANEL_ACTION_HOT_SPOT, 0, 0));
        if (c.box) {
            ASSERT_EQ(boxes + 1, m_App.Boxes().size());
            EXPECT_EQ(c.box, m_App.Boxes().back().text);
            EXPECT_TRUE(m_Opened.empty());
        } else {
            EXPECT_EQ(boxes, m_App.Boxes().size());
            EXPECT_EQ((std::vector<int>{QL_CODE_MFX_1}), m_Opened);
        }
    }
    // An off block keeps its type negative; on again, positive.
    {
        // The block has type 3 from the last row. Off turns it to -3 and on turns it back to 3, so
        // the choice is not lost while the block is off.
        auto data = m_Arranger.LockData();
        m_Arranger.GetEffectBlockByType(QL_CODE_MFX_1)->m_Valid = 0;
    }
    Pages()->ArrangerEditMfxParameters(&m_Arranger, view, PANEL_ACTION_SWITCH, 0, 0);
    EXPECT_EQ(-3, m_Arranger.GetEffectUnit(QL_UNIT_MFX_1).m_Type);
    {
        auto data = m_Arranger.LockData();
        m_Arranger.GetEffectBlockByType(QL_CODE_MFX_1)->m_Valid = 1;
    }
    Pages()->ArrangerEditMfxParameters(&m_Arranger, view, PANEL_ACTION_SWITCH, 0, 0);
    EXPECT_EQ(3, m_Arranger.GetEffectUnit(QL_UNIT_MFX_1).m_Type);
}

TEST_F(ArrangerEffectsTest, TheToneReverbsLevelKnobSendsThroughTheEffectRoutine)
{
    StartWithEffects(QLModel::QL4m, 5);
    CMiruvoView* view = Page(4, ARRANGER_PAGE_EFFECTS);
    ASSERT_NE(nullptr, view);
    CPanelKnob* level = view->GetKnob(43);
    ASSERT_NE(nullptr, level);
    ASSERT_TRUE(level->IsVisible());
    EXPECT_EQ(378, level->GetMessageKind());
    // The expected value is relative to this one and stops at 127: from 64 it would be 74, from
    // 120 it would be 127.
    const int before = m_Arranger.GetEffectUnit(QL_UNIT_TONE_REVERB).GetParameter(1);
    // Knob B of the tone reverb at (35 + 170, 223).
    Press(view, 200, 223);
    Move(view, 200, 213);
    Release(view, 200, 213);
    EXPECT_EQ(std::min(127, before + 10), m_Arranger.GetEffectUnit(QL_UNIT_TONE_REVERB).GetParameter(1));
    const std::vector<Bytes> sent = Sent();
    // Compared up to the address 18 00 06, since the value depends on where the knob started.
    EXPECT_TRUE(HasMessage(sent, "F0 41 10 00 00 54 12 18 00 06")) << Dump(sent);
    // The tone chorus has no knob B: it is hidden and covered.
    EXPECT_EQ(0, view->GetKnob(45)->IsVisible());
}

TEST_F(ArrangerEffectsTest, TheMenusOfAnEffectBlockStoreTheirChoice)
{
    StartWithEffects(QLModel::QL6, 5);
    // The message names the block whose menu was opened; the calls below store into that block by
    // the menu's number and the index within it.
    const PARAMETER_MESSAGE_TYPE mfxB = ParameterMessageMake(376, 24, 0, QL_CODE_MFX_B, 0);
    EXPECT_TRUE(ArrangerSetMenuValue(&m_Arranger, 1, 0, 5, &mfxB));
    EXPECT_EQ(5, m_Arranger.GetEffectUnit(QL_UNIT_MFX_B).m_Count);
    // 16 is outside the range this menu takes, so the call reports false.
    EXPECT_FALSE(ArrangerSetMenuValue(&m_Arranger, 1, 0, 16, &mfxB));
    EXPECT_TRUE(ArrangerSetMenuValue(&m_Arranger, 43, 2, 74, &mfxB));
    // Menu 43 stores into the first row of m_Small and menu 52 into the third, each at the index
    // passed.
    EXPECT_EQ(74, m_Arranger.GetEffectUnit(QL_UNIT_MFX_B).m_Small[0][2]);
    EXPECT_TRUE(ArrangerSetMenuValue(&m_Arranger, 52, 1, 3, &mfxB));
    EXPECT_EQ(3, m_Arranger.GetEffectUnit(QL_UNIT_MFX_B).m_Small[2][1]);
    // Index 4 is past what the menu can address and must be refused instead of written.
    EXPECT_FALSE(ArrangerSetMenuValue(&m_Arranger, 52, 4, 3, &mfxB));
    // The same menu opened with a message of another kind has no such values to store.
    const PARAMETER_MESSAGE_TYPE none = ParameterMessageMake(401, 64, 1, 48, 0);
    EXPECT_FALSE(ArrangerSetMenuValue(&m_Arranger, 43, 0, 3, &none));
}

// ---- Extreme values -----------------------------------------------------------------------------------------

// Every page painted at both sizes and pressed all over with every table byte, effect type,
// selection and strip entry at the ends of their range and beyond: nothing reads outside what
// it holds (the sanitizers watch).
TEST_F(ArrangerPagesTest, EveryPagePaintsAndTakesPressesOverExtremeValues)
{
    Start(QLModel::QL3, 1);
    // Gives one part sub-part tables, so that they are filled and drawn too.
    m_Arranger.m_Parts[1]->CreateSubParts(3, true);
    struct Extreme {
        BYTE table;
        int type;
        int selection;
        int entry;
    };
    // Each set mixes values below, at and above the valid ranges. The first has every table byte
    // at 255 with a large negative type, the second zeros with a type far too high, the third 127
    // with values near the upper limits.
    const Extreme extremes[] = {{255, -300, 999, 100}, {0, 1000, -5, -7}, {127, 84, 40, 29}};
    struct PageOf {
        int kind, part;
    };
    // With three sets and two zooms the 13 pages are opened 78 times.
    const PageOf pages[] = {{2, 0},  {2, 1},  {2, 9},  {2, 16}, {2, 23}, {3, 1}, {3, 9}, {3, 16},
                            {4, 0},  {4, 1},  {4, 2},  {4, 5},  {4, 6}};
    for (const Extreme& e : extremes) {
        SCOPED_TRACE(e.table);
        for (int p = 0; p < m_Arranger.m_PartCount; ++p) {
            PART_LUT* lut = m_Arranger.m_Parts[p]->GetPartLut();
            // Locks one part's table at a time; it is released before the arranger's data lock is
            // taken below.
            CPartLutLock lock(lut);
            for (int entry = 0; entry < LUT_ENTRIES; ++entry) {
                lut->DefaultSubPart.DefinedValues[entry] = e.table;
                lut->DefaultSubPart.DefinedFlags[entry] = e.table;
                for (int s = 0; s < lut->SubPartCount; ++s)
                    lut->SubParts[s].DefinedValues[entry] = e.table;
            }
            // The sound key gets an extreme value of its own, because a byte cannot reach past its
            // range: 0x7F7F7F in the first set, the type's 1000 and 84 in the others.
            lut->DefaultSubPart.DefinedKey = e.table == 255 ? 0x7F7F7F : e.type;
        }
        {
            // The effect units, selections and strip lists belong to the arranger's shared data
            // and are changed under one lock, which is released before a page is drawn.
            auto data = m_Arranger.LockData();
            for (CEffectUnit& unit : m_Arranger.m_EffectUnits) {
                unit.m_Type = e.type;
                unit.m_Valid = e.table;
                for (int n = 0; n < EFFECT_PARAMETERS; ++n)
                    unit.m_Values[n] = e.type;
            }
            for (int& selected : m_Arranger.m_SelectedParts)
                selected = e.selection;
            // Puts a part number that may not exist into a strip of the song mixer and of the tone
            // mixer, which the mixer pages then have to look up.
            m_Arranger.m_PartLists[QL_LIST_SONG][3] = e.entry;
            m_Arranger.m_PartLists[QL_LIST_TONE][2] = e.entry;
            m_Arranger.m_WideRecords[1].DefinedValues[7] = e.table;
        }
        for (int k = 0; k < m_Arranger.m_PartCount; ++k)
            m_Arranger.m_Parts[k]->m_SoundPage[0] = e.selection;
        for (double zoom : {1.0, 2.0}) {
            // Set before the pages are opened, so that each page is created at this size.
            m_Windows->SetZoom(zoom);
            for (const PageOf& page : pages) {
                CMiruvoView* view = Page(page.kind, page.part);
                ASSERT_NE(nullptr, view);
                // Draws once more before the first press, so drawing is tested with the extreme
                // values as they were set.
                Render(view);
                if (zoom == 1.0) {
                    // 11 rows and 14 columns make 154 presses a page. The steps of 71 and 89 do
                    // not match the panel's regular spacing, so the presses fall on different
                    // spots of its controls.
                    for (int y = 20; y < 800; y += 71)
                        for (int x = 15; x < 1200; x += 89)
                            Click(view, x, y);
                    // A menu opened by a press is closed before the page is drawn again and its
                    // window goes away.
                    if (QMenu* menu = view->GetOpenMenu())
                        menu->close();
                    Render(view);
                }
                m_Frame->CloseAllChildFrames();
                // Deletes the closed windows now; otherwise they would pile up over the rounds and
                // could still refer to values the next set changes.
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
    }
}
