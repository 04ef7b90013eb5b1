// The arranger's instrument subpages driven with the mouse against the simulated arranger: the
// style control and tone list of subpage 0, the styles page's paging and filters, the performance
// list's commands, the setup page's hot spots, switches and visibility, the menu codes they place,
// and every subpage painted and pressed over extreme values.
#include <QApplication>
#include <QMenu>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/arranger/ArrangerPages.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/ui/panel/PanelArranger.h"
#include "app/ui/panel/arranger/CArrangerPages.h"
#include "tests/app/ui/panel/ArrangerPagesSupport.h"

namespace {

// Gives the tests the page routines themselves, so that a hot spot can be run by its number
// without knowing where it lies on the page. The cast gives null if other routines are installed;
// callers use the result unchecked, so the arranger's own routines must be in place.
CArrangerPages* Pages()
{
    return dynamic_cast<CArrangerPages*>(GetArrangerPageRoutines());
}

// Looks for a message that starts with the given bytes, at any place in the list. A test can so
// leave out a message's tail: "F0 41 10 42 12 40 00 7F 00" matches although a system exclusive
// message goes on to its closing F7. A message shorter than the wanted bytes is passed over before
// the comparison, which would otherwise read past its end.
bool HasMessage(const std::vector<Bytes>& messages, const std::string& hex)
{
    const Bytes want = Hex(hex);
    return std::any_of(messages.begin(), messages.end(), [&want](const Bytes& m) {
        return m.size() >= want.size() && std::equal(want.begin(), want.end(), m.begin());
    });
}

// One message per line in hex, for the text of a failed check.
std::string Dump(const std::vector<Bytes>& messages)
{
    std::string text;
    for (const Bytes& m : messages)
        text += HexOf(m) + "\n";
    return text;
}

// Turns a control's rectangle into a click position, in whole pixels: {422, 96, 476, 162} gives
// (449, 129).
POINT Centre(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Replaces the three style lists: count styles of each kind named "<letter><index>", category 1.
void SetStyles(CInstrumentQL& arranger, int internal, int external, int performance)
{
    // Indexed by style kind, so the order internal, external, performance must match the kind
    // numbers 0, 1 and 2.
    const int counts[STYLE_KINDS] = {internal, external, performance};
    for (int kind = 0; kind < STYLE_KINDS; ++kind) {
        // Every kind is emptied first, also one that gets no styles, so nothing of an earlier case
        // or of the arranger's own styles stays in the lists.
        arranger.ClearStyles(kind);
        if (counts[kind] == 0)
            continue;
        // A failed ASSERT leaves this helper only; the calling test goes on with the lists as they
        // are then.
        ASSERT_EQ(0, arranger.GrowStyleArray(counts[kind], kind));
        for (int i = 0; i < counts[kind]; ++i) {
            STYLE_TYPE* style = arranger.GetStyle(i, kind);
            ASSERT_NE(nullptr, style);
            StyleInit(style);
            char name[32];
            // The kind picks the letter: external style 1 is named "E1", performance style 0 "P0".
            // Tests can tell from the name alone which list a style came from.
            std::snprintf(name, sizeof name, "%c%d", "IEP"[kind], i);
            StyleSetName(style, name);
            StyleSetSource(style, kind);
            StyleSetCategory(style, i, i);
            // Set last, so that all styles end in category 1 whatever StyleSetCategory stored. A
            // test that filters by category then moves a single style to another one.
            style->Category = 1;
        }
    }
}

} // namespace

class ArrangerSubpagesTest : public ArrangerPagesTest {};

// ---- Subpage 0: style control and tone list ------------------------------------------------------------

TEST_F(ArrangerSubpagesTest, kMainControls)
{
    Start(QLModel::QL6, 1);
    CMiruvoView* view = Page(4, ARRANGER_PAGE_MIXER);
    ASSERT_NE(nullptr, view);
    const int channel = m_Arranger.m_Control.m_StyleChannel;
    char programChange[16];
    // Builds a program change on the style channel as hex text: channel 9 and number 1 give "C9
    // 01". The buffer is shared by all calls, so each result is copied into its own string before
    // the next call overwrites it.
    auto program = [&](int number) {
        std::snprintf(programChange, sizeof programChange, "%02X %02X", 0xC0 | channel, number);
        return std::string(programChange);
    };
    struct Case {
        const char* what;
        POINT at;
        std::string message;                                // what the peer gets first (empty: see check)
        std::function<bool(const QLArrangerState&)> check;  // the peer's state afterwards (null: none)
    };
    // The cases run in this order on one page and build on each other. Start and Stop press the
    // same button, Auto Fill In goes off and then on, and Sync Start must be on before the next
    // case can turn it off. The ending comes last because the checks after the loop need it armed.
    const Case cases[] = {
        {"Variation 2", Centre({422, 96, 476, 162}), program(1), [](const QLArrangerState& s) { return s.variation == 1; }},
        {"Fill In Up 1", Centre({170, 201, 226, 267}), program(96), nullptr},
        {"Fill In Down 3", Centre({290, 304, 346, 370}), program(89), nullptr},
        {"Start", Centre({93, 96, 149, 162}), "FA", nullptr},
        {"Stop", Centre({93, 96, 149, 162}), "FC", nullptr},
        {"Auto Fill In off (the style-control group carries it)", Centre({230, 96, 286, 162}), "",
         [](const QLArrangerState& s) { return !s.fillInAuto; }},
        {"Auto Fill In on", Centre({230, 96, 286, 162}), "", [](const QLArrangerState& s) { return s.fillInAuto; }},
        {"Sync Start", Centre({33, 201, 89, 267}), "", [](const QLArrangerState& s) { return s.sync == 1; }},
        {"Sync Start/Stop turns Sync Start off", Centre({93, 201, 149, 267}), "",
         [](const QLArrangerState& s) { return s.sync == 2; }},
        {"Bass Invers off", Centre({170, 96, 226, 162}), "", [](const QLArrangerState& s) { return !s.bassInversion; }},
        {"Ending 1 arms the ending", Centre({362, 304, 418, 370}), program(74), nullptr},
    };
    // Takes away what opening the page sent, so that the first case sees the messages of its own
    // click.
    Sent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Click(view, c.at.x, c.at.y);
        const std::vector<Bytes> sent = Sent();
        // With an empty message the case is judged by the peer's state alone.
        if (!c.message.empty())
            EXPECT_TRUE(HasMessage(sent, c.message)) << Dump(sent);
        if (c.check)
            EXPECT_TRUE(c.check(m_QLPeer->State())) << Dump(sent);
    }
    // The program's own side of the last sync case: sync 2 at the peer goes with Sync Start off
    // and Sync Start/Stop on.
    EXPECT_EQ(0, m_Arranger.m_Control.m_SyncStart);
    EXPECT_EQ(1, m_Arranger.m_Control.m_SyncStartStop);
    EXPECT_EQ(0u, m_QLPeer->Refused());

    // While the ending is armed a variation switch still sends its variation, once as always; the
    // ending stays armed.
    ASSERT_EQ(1, m_Arranger.m_Control.m_EndingArmed);
    // A point inside the Variation 2 button, whose rectangle starts at x 422 in the cases above.
    Click(view, 422 + 20, 120);
    const std::vector<Bytes> variation = Sent();
    // Compares whole messages, unlike HasMessage, and counts them, so a variation sent twice fails
    // too.
    EXPECT_EQ(1, std::count(variation.begin(), variation.end(), Hex(program(1)))) << Dump(variation);
    EXPECT_EQ(1, m_Arranger.m_Control.m_EndingArmed);
    EXPECT_EQ(1, m_QLPeer->State().variation);

    // The tempo hot spot steps while held; the release ends it.
    const int tempo = m_Arranger.m_Control.m_Tempo;
    // The release follows the press at once, so the hold gives a single step.
    Press(view, 140, 330);
    Release(view, 140, 330);
    EXPECT_EQ(tempo + 1, m_Arranger.m_Control.m_Tempo);
    Sent();
    EXPECT_EQ(tempo + 1, m_QLPeer->State().tempo);
    // 240 is the upper end: a further press leaves the tempo there instead of stepping to 241.
    m_Arranger.m_Control.m_Tempo = 240;
    Press(view, 140, 330);
    Release(view, 140, 330);
    EXPECT_EQ(240, m_Arranger.m_Control.m_Tempo);
}

TEST_F(ArrangerSubpagesTest, TheStyleControlFollowsTheModeAndTheListOpensItsParts)
{
    Start(QLModel::QL6, 2);
    CMiruvoView* view = Page(4, ARRANGER_PAGE_MIXER);
    ASSERT_NE(nullptr, view);
    // Mode 2 plays no styles: the section hides, the tone list and Start/Stop stay.
    for (int i = 72; i <= 88; ++i)
        EXPECT_FALSE(view->GetSwitch(i)->IsVisible()) << i;
    for (int i = 10; i <= 17; ++i)
        EXPECT_FALSE(view->GetHotSpot(i)->IsVisible()) << i;
    EXPECT_TRUE(view->GetHotSpot(18)->IsVisible());
    EXPECT_FALSE(view->GetDisplay(82)->IsVisible());
    for (int i : {75, 76, 78, 79, 80, 81})
        EXPECT_TRUE(view->GetDisplay(i)->IsVisible()) << i;
    EXPECT_EQ(0, view->GetDisplay(77)->IsVisible());
    Sent();
    // The point lies in the row of the style buttons. Hidden controls must not react, so the click
    // may send nothing.
    Click(view, 350, 130);
    EXPECT_TRUE(Sent().empty());

    // The LW 2 row opens the Misc and then the Main page of part 21.
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);
    // The page is asked for again after the mode has changed, so that the click meets it as the
    // new mode shows it.
    view = Page(4, ARRANGER_PAGE_MIXER);
    Click(view, 100, 675);
    // The second argument is the kind of view, 2 for Main and 3 for Misc. Both must be open after
    // the one click.
    EXPECT_NE(nullptr, m_Windows->FindInstrumentView(Id(), 2, 21, -1));
    EXPECT_NE(nullptr, m_Windows->FindInstrumentView(Id(), 3, 21, -1));
}

TEST_F(ArrangerSubpagesTest, TheStyleDisplayNamesTheStyleOfItsKind)
{
    Start(QLModel::QL6, 1);
    SetStyles(m_Arranger, 3, 2, 0);
    {
        // The selection is written under the data lock, and the braces release it before the page
        // is opened.
        auto data = m_Arranger.LockData();
        m_Arranger.m_Control.m_SelectedKind = STYLE_KIND_EXTERNAL;
        m_Arranger.m_Control.m_SelectedIndex = 1;
    }
    CMiruvoView* view = Page(4, ARRANGER_PAGE_MIXER);
    ASSERT_NE(nullptr, view);
    CPanelDisplay* display = view->GetDisplay(82);
    ASSERT_TRUE(display->IsVisible());
    CString name;
    // The name is looked up with the display's own value and format argument, so both must lead to
    // the external list. Index 1 of the internal list would give "I1".
    EXPECT_TRUE(m_Arranger.FormatParameterValue(50, display->GetValue(), display->GetFormatArgument(), &name));
    EXPECT_STREQ("E1", name.GetString());
    // A click opens the styles page.
    Click(view, 90, 435);
    EXPECT_NE(nullptr, m_Windows->FindInstrumentView(Id(), 4, ARRANGER_PAGE_STYLES, -1));
}

// ---- Subpage 4: styles ----------------------------------------------------------------------------------

TEST_F(ArrangerSubpagesTest, kStylePaging)
{
    Start(QLModel::QL3, 1);
    CMiruvoView* view = Page(4, ARRANGER_PAGE_STYLES);
    ASSERT_NE(nullptr, view);
    CArrangerControl& c = m_Arranger.m_Control;
    struct Case {
        const char* what;
        int internal, external, performance;
        int hiddenFrom;  // internal styles from here are filtered out (-1 none)
        int firstIndex, firstKind;
        int spot;  // 0 back, 1 forward, 2 first, 3 last
        int afterIndex, afterKind;
    };
    // A page holds 35 styles and runs on from one kind into the next. With 40 internals and 50
    // externals, the page from internal 35 shows 5 internals and externals 0 to 29, so forward
    // leads to external 30, and back from there to internal 35. The last page starts 35 before the
    // end: of 40 + 50 + 5 = 95 styles it begins at the 60th after the first, which is external 20.
    // With 15 styles in all it stays at the start.
    const Case cases[] = {
        {"forward from the first page", 40, 0, 0, -1, 0, 0, 1, 35, 0},
        {"forward from the last page changes nothing", 40, 0, 0, -1, 35, 0, 1, 35, 0},
        {"forward after an external continues with the externals", 40, 50, 0, -1, 35, 0, 1, 30, 1},
        {"forward into the performance styles", 10, 30, 5, -1, 0, 0, 1, 25, 1},
        {"forward over a filtered-out tail changes nothing", 40, 0, 0, 35, 0, 0, 1, 0, 0},
        {"forward over an empty kind to the next", 35, 0, 4, -1, 0, 0, 1, 0, 2},
        {"back to the first page", 40, 0, 0, -1, 35, 0, 0, 0, 0},
        {"back over the kinds", 40, 50, 0, -1, 30, 1, 0, 35, 0},
        {"first page", 40, 50, 0, -1, 30, 1, 2, 0, 0},
        {"last page", 40, 50, 5, -1, 0, 0, 3, 20, 1},
        {"last page when it shows the end", 10, 0, 5, -1, 0, 0, 3, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetStyles(m_Arranger, k.internal, k.external, k.performance);
        // The filters are turned off before ApplyStyleFilter runs, so that a case starts with all
        // its styles visible.
        c.m_CategoryFilterMode = 0;
        c.m_TempoFilterOn = c.m_TimeSignatureFilterOn = 0;
        c.ApplyStyleFilter(&m_Arranger);
        // Hiding by hand has to follow ApplyStyleFilter, so that nothing the filter does to
        // Visible can undo it. With 40 styles hidden from 35, no visible style is left for a
        // second page.
        if (k.hiddenFrom >= 0) {
            for (int i = k.hiddenFrom; i < k.internal; ++i)
                m_Arranger.GetStyle(i, 0)->Visible = 0;
        }
        c.m_PageFirstIndex = k.firstIndex;
        c.m_PageFirstKind = k.firstKind;
        // Painted before the hot spot runs, so that the view shows this case's position and not
        // that of the case before.
        Render(view);
        EXPECT_EQ(0, Pages()->ArrangerStylesPageMouse(&m_Arranger, view, PANEL_ACTION_HOT_SPOT, k.spot, 0));
        EXPECT_EQ(k.afterIndex, c.m_PageFirstIndex);
        EXPECT_EQ(k.afterKind, c.m_PageFirstKind);
        // The grid never comes out empty while styles are visible.
        Render(view);
        // A cell without a style holds -1, so a value from 0 up means that the first cell is
        // filled.
        EXPECT_GE(view->GetDisplay(0)->GetValue(), 0);
    }
}

TEST_F(ArrangerSubpagesTest, TheStylesPageFiltersSelectsAndShowsItsLists)
{
    Start(QLModel::QL6, 1);
    SetStyles(m_Arranger, 20, 3, 0);
    // The one style outside category 1: a filter on category 5 must leave it alone in the grid.
    m_Arranger.GetStyle(4, 0)->Category = 5;
    CArrangerControl& c = m_Arranger.m_Control;
    c.m_CategoryFilterMode = 0;
    CMiruvoView* view = Page(4, ARRANGER_PAGE_STYLES);
    ASSERT_NE(nullptr, view);
    // Category mode off: the 28 switches hide; Single shows them, switch 4 (category 5) filters.
    Render(view);
    EXPECT_FALSE(view->GetSwitch(0)->IsVisible());
    Click(view, 56, 340);
    EXPECT_EQ(1, c.m_CategoryFilterMode);
    Render(view);
    EXPECT_TRUE(view->GetSwitch(0)->IsVisible());
    EXPECT_EQ(1, view->GetSwitch(40)->IsOn());
    Click(view, 251 + 50, 441 - 30);
    EXPECT_EQ(5, c.m_SelectedCategories[0]);
    Render(view);
    // Style 4 moves up to the first cell and the next cell is empty: the grid closes the gaps left
    // by filtered styles.
    EXPECT_EQ(4, view->GetDisplay(0)->GetValue());
    EXPECT_EQ(-1, view->GetDisplay(1)->GetValue());
    // Single again: off.
    Click(view, 56, 340);
    EXPECT_EQ(0, c.m_CategoryFilterMode);

    // A click on a cell selects the style and sends it.
    Render(view);
    // The 20 internals fill cells 0 to 19 and the externals follow, so cell 21 holds external 1. A
    // cell's value carries the kind from bit 24 up and the index below it.
    const int value = view->GetDisplay(21)->GetValue();
    ASSERT_EQ(STYLE_KIND_EXTERNAL << 24 | 1, value);
    Sent();
    // Cells run down the columns, seven to a column, 198 pixels apart across and 34 down. Cell 21
    // is column 3, row 0, so the click goes to (817, 100).
    Click(view, 173 + 3 * 198 + 50, 88 + 12);
    EXPECT_EQ(STYLE_KIND_EXTERNAL, c.m_SelectedKind);
    EXPECT_EQ(1, c.m_SelectedIndex);
    // An empty cell selects nothing.
    Click(view, 173 + 4 * 198 + 50, 88 + 6 * 34 + 12);
    EXPECT_EQ(1, c.m_SelectedIndex);

    // Switch 49 without a list: the first box, the switch stays off.
    Click(view, 317, 737);
    ASSERT_FALSE(m_App.Boxes().empty());
    EXPECT_NE(std::string::npos,
              m_App.Boxes().back().text.find("Currently no external styles are referenced from performances."));
    EXPECT_NE(std::string::npos, m_App.Boxes().back().text.find("style list of VEXA"));
    EXPECT_EQ(0, c.m_PerformanceStylesShown);

    // The tempo and measure filters ask their dialogs (which store the values); Cancel clears the
    // switch, OK keeps it on.
    int askedFrom = -1;
    bool answer = false;
    // Stands in for the tempo dialog and stores the values itself, as the page expects of it. It
    // reads the answer by reference, so the same hook serves for Cancel and then for OK.
    m_Windows->m_StyleTempoDialog = [&](CInstrumentQL* arranger) {
        askedFrom = arranger->m_Control.m_TempoMinimum;
        if (answer) {
            arranger->m_Control.m_TempoMinimum = 100;
            arranger->m_Control.m_TempoMaximum = 110;
        }
        return answer;
    };
    Click(view, 56, 264);
    // The -1 set at the start would still be here if the dialog had not been asked. 40 is the
    // minimum it found.
    EXPECT_EQ(40, askedFrom);
    EXPECT_EQ(0, c.m_TempoFilterOn);
    answer = true;
    Click(view, 56, 264);
    EXPECT_EQ(1, c.m_TempoFilterOn);
    EXPECT_EQ(100, c.m_TempoMinimum);
    EXPECT_EQ(110, c.m_TempoMaximum);
    // With no dialog to ask, the switch goes back off as after Cancel.
    m_Windows->m_StyleMeasureDialog = nullptr;
    Click(view, 126, 264);
    EXPECT_EQ(0, c.m_TimeSignatureFilterOn);
}

// ---- Subpage 7: performance list -----------------------------------------------------------------------

TEST_F(ArrangerSubpagesTest, kPerformanceCommands)
{
    Start(QLModel::QL6, 1);
    CPerformanceLists& lists = m_Arranger.m_PerformanceLists;
    const std::string writeHint = "Currently a performance is not selected.";
    const std::string noSelection = "Currently no performance is selected.";
    const std::string deleteQuestion = "Do you really want to delete the performance \"Two\"";
    const std::string writeError = "Error while writing the performance to the list.";
    // The numbers of the hot spots, passed to the mouse routine as they are.
    enum Command { Write = 10, WriteAs = 11, Rename = 12, Delete = 15 };
    struct Case {
        const char* what;
        int mode;       // PERFORMANCE_MODE_...
        int selection;  // the number the arranger reported
        int command;
        int answer;     // the box's answer (0 none asked)
        std::string box;
        int count;      // records afterwards
        int after;      // the selection afterwards
        bool modified;
    };
    // The list has records 0 to 2, so selection 3 is the first one past its end and -1 means none.
    // Mode 0 shows the arranger's names and has no list to write to, so both write commands refuse
    // there. Only the write over a selection and the confirmed delete may mark the list as
    // modified. Deleting record 1 leaves two records and no selection.
    const Case cases[] = {
        {"write without a selection", 1, -1, Write, 0, writeHint, 3, -1, false},
        {"write past the list", 1, 5000, Write, 0, writeHint, 3, 5000, false},
        {"write in name mode", 0, 1, Write, 0, writeHint, 3, 1, false},
        {"write over the selection keeps its place and name", 1, 1, Write, 0, "", 3, 1, true},
        {"write as in name mode", 0, 1, WriteAs, 0, writeError, 3, 1, false},
        {"rename without a selection", 1, -1, Rename, 0, noSelection, 3, -1, false},
        {"rename past the list", 1, 3, Rename, 0, noSelection, 3, 3, false},
        {"delete past the list", 1, 3, Delete, 0, noSelection, 3, 3, false},
        {"delete without a selection", 1, -1, Delete, 0, noSelection, 3, -1, false},
        {"delete, No", 1, 1, Delete, IDNO, deleteQuestion, 3, 1, false},
        {"delete, Yes", 1, 1, Delete, IDYES, deleteQuestion, 2, -1, true},
    };
    const char* names[3] = {"One", "Two", "Three"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The records are made in file mode whatever mode the case tests. The reference taken here
        // is kept, so the checks below look at this list even when the case runs in name mode.
        lists.SetModeValue(PERFORMANCE_MODE_FILE);
        CPerformanceList& list = lists.List();
        list.Clear();
        ASSERT_EQ(0, list.Grow(3, true));
        for (int i = 0; i < 3; ++i)
            list.SetFieldText(list.GetRecord(i), names[i], PERFORMANCE_FIELD_NAME);
        lists.SetModeValue(c.mode);
        // Making the records may count as a change. Both marks are cleared so that the one checked
        // afterwards comes from the command.
        lists.ClearModified();
        list.SetModified(false);
        lists.SetListNumber(c.selection);
        CMiruvoView* view = Page(4, ARRANGER_PAGE_PERFORMANCES);
        ASSERT_NE(nullptr, view);
        const size_t boxes = m_App.Boxes().size();
        // Queued before the command runs, because the box is answered inside the call. 0 stands
        // for no box to answer, as neither IDYES nor IDNO is 0.
        if (c.answer)
            m_App.m_BoxAnswers.push_back(c.answer);
        EXPECT_EQ(0, Pages()->ArrangerPerformancePageMouse(&m_Arranger, view, PANEL_ACTION_HOT_SPOT, c.command, 0));
        const auto shown = m_App.Boxes();
        if (c.box.empty()) {
            EXPECT_EQ(boxes, shown.size());
        } else {
            // Checked with ASSERT so that the last box is read only if this command added exactly
            // one.
            ASSERT_EQ(boxes + 1, shown.size());
            // The box must begin with the expected text; what follows it, such as the end of the
            // delete question, is left open.
            EXPECT_EQ(0u, shown.back().text.find(c.box)) << shown.back().text;
        }
        EXPECT_EQ(c.count, list.GetCount());
        EXPECT_EQ(c.after, lists.GetListNumber());
        EXPECT_EQ(c.modified, list.IsModified());
        // Write replaces the record's contents but must leave its name, so record 1 is still
        // "Two".
        if (c.command == Write && c.modified) {
            CString name;
            list.GetFieldText(1, &name, PERFORMANCE_FIELD_NAME);
            EXPECT_STREQ("Two", name.GetString());
        }
        // An answer that was not used would otherwise go to a box of the next case.
        m_App.m_BoxAnswers.clear();
        m_Frame->CloseAllChildFrames();
        // Qt keeps deferred deletions until control returns to the event loop, and processEvents
        // does not carry them out. Sending them here removes the closed view, so the next case
        // opens a new page.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ArrangerSubpagesTest, APerformanceCellSelectsAndPagesMove)
{
    Start(QLModel::QL6, 1);
    CPerformanceLists& lists = m_Arranger.m_PerformanceLists;
    CPerformanceList& list = lists.List();
    lists.SetModeValue(PERFORMANCE_MODE_NAMES);
    for (int i = 0; i < 140; ++i) {
        char name[16];
        // Odd numbers get a B and even ones a C ("C000", "B001"), so the letter filter below can
        // be checked by the number alone.
        std::snprintf(name, sizeof name, "%c%03d", i % 2 ? 'B' : 'C', i);
        lists.SetReceivedName(i, name);
    }
    (void)list;
    CMiruvoView* view = Page(4, ARRANGER_PAGE_PERFORMANCES);
    ASSERT_NE(nullptr, view);
    // Last page: the last 35 visible names; a click on performance 130 selects program 2 of bank 1.
    EXPECT_EQ(0, Pages()->ArrangerPerformancePageMouse(&m_Arranger, view, PANEL_ACTION_HOT_SPOT, 3, 0));
    // 140 names less a page of 35 leave 105 as the first entry shown.
    EXPECT_EQ(105, lists.m_PageValues[0]);
    Render(view);
    Sent();
    const int cell = 130 - 105;
    EXPECT_EQ(130, view->GetDisplay(cell)->GetValue());
    // Performance 130 is in cell 25, which is column 3, row 4: the click goes to (807, 234).
    Click(view, 173 + 198 * (cell / 7) + 40, 88 + 34 * (cell % 7) + 10);
    EXPECT_EQ(130, lists.GetListNumber());
    const std::vector<Bytes> sent = Sent();
    // 130 is 1 * 128 + 2, so the low bank byte (controller 32, hex 20) is 1 and the program is 2.
    // The controllers and the program change go out on the same channel, the C in BC and CC.
    EXPECT_TRUE(HasMessage(sent, "BC 20 01")) << Dump(sent);
    EXPECT_TRUE(HasMessage(sent, "BC 00 7A")) << Dump(sent);
    EXPECT_TRUE(HasMessage(sent, "CC 02")) << Dump(sent);
    // Page back from the first page does nothing; forward from the last does nothing.
    lists.m_PageValues[0] = 0;
    EXPECT_EQ(0, Pages()->ArrangerPerformancePageMouse(&m_Arranger, view, PANEL_ACTION_HOT_SPOT, 0, 0));
    EXPECT_EQ(0, lists.m_PageValues[0]);
    // Letter filter kind 2 with only B: the grid shows the B names only.
    lists.m_FilterKind = 2;
    // The flags are counted from A, so flag 1 is the letter B. The new flags take effect with
    // ApplyLetterFilter.
    for (int i = 0; i < lists.GetLetterFlagCount(); ++i)
        lists.GetLetterFlags()[i] = i == 1 ? 1 : 0;
    lists.ApplyLetterFilter();
    Render(view);
    for (int c = 0; c < 35; ++c) {
        const int entry = view->GetDisplay(c)->GetValue();
        // Empty cells are left out because -1 % 2 is -1 in C++ and would fail the check.
        if (entry >= 0)
            EXPECT_EQ(1, entry % 2) << entry;
    }
    // An empty cell changes nothing.
    lists.m_PageValues[0] = 130;
    // From position 130 of 140 fewer than 35 names can follow, so the last cell must be empty.
    Render(view);
    EXPECT_EQ(-1, view->GetDisplay(34)->GetValue());
    Sent();
    // Cell 34 again, column 4 and row 6, at (1005, 302). The selection stays at 130 and nothing
    // goes to the arranger.
    Click(view, 173 + 198 * 4 + 40, 88 + 34 * 6 + 10);
    EXPECT_EQ(130, lists.GetListNumber());
    EXPECT_TRUE(Sent().empty());
}

// ---- Subpage 8: setup -----------------------------------------------------------------------------------

TEST_F(ArrangerSubpagesTest, kSetupHotSpots)
{
    Start(QLModel::QL6, 1);
    CMiruvoView* view = Page(4, ARRANGER_PAGE_SETUP);
    ASSERT_NE(nullptr, view);
    // Reads one of a part's values at its default sub-part. The cases use entry 164 for the song
    // switches and 165 for the style and tone switches.
    auto rx = [this](int part, int entry) { return Value(part, entry, PANEL_SUBPART_DEFAULT); };
    struct Case {
        const char* what;
        POINT at;
        std::string message;
        std::function<bool()> check;
    };
    // Each Off comes before its On, so that every On has something to change. The switches are
    // checked on two parts of their group, such as 0 and 15 for the song or 16 and 23 for the
    // tones, to show that the click reaches more than one part. Song Init Rx Ch gives each part
    // its own number as channel, so part 4 must have channel 4.
    const Case cases[] = {
        {"GM1 On", Centre({282, 376, 320, 401}), "F0 7E 7F 09 01 F7", nullptr},
        {"GM2 On", Centre({347, 376, 385, 401}), "F0 7E 7F 09 03 F7", nullptr},
        {"GM Off", Centre({282, 332, 320, 357}), "F0 7E 7F 09 02 F7", nullptr},
        {"GS Reset", Centre({412, 332, 459, 357}), "F0 41 10 42 12 40 00 7F 00", nullptr},
        {"GS Exit", Centre({412, 376, 459, 401}), "F0 41 10 42 12 40 00 7F 7F", nullptr},
        {"Song Rx Off", Centre({347, 194, 385, 219}), "", [&] { return rx(0, 164) == 0 && rx(15, 164) == 0; }},
        {"Song Rx On", Centre({347, 241, 385, 266}), "", [&] { return rx(0, 164) == 1 && rx(15, 164) == 1; }},
        {"Style Off", Centre({59, 332, 99, 357}), "", [&] { return rx(9, 165) == 0 && rx(1, 165) == 0; }},
        {"Style Rx On", Centre({125, 376, 165, 401}), "", [&] { return rx(9, 165) == 1 && rx(1, 165) == 1; }},
        {"Tone Off", Centre({59, 194, 99, 219}), "", [&] { return rx(16, 165) == 0 && rx(23, 165) == 0; }},
        {"Tone Rx On", Centre({125, 241, 165, 266}), "", [&] { return rx(16, 165) == 1 && rx(23, 165) == 1; }},
        {"Song Init Rx Ch", Centre({412, 241, 459, 266}), "",
         [&] { return rx(4, 164) == 1 && rx(4, PART_PARAMETER_CHANNEL_SONG) == 4; }},
    };
    Sent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Click(view, c.at.x, c.at.y);
        const std::vector<Bytes> sent = Sent();
        // Without a fixed message the click must still send something, as a switch changed only in
        // the program would leave the arranger behind.
        if (!c.message.empty())
            EXPECT_TRUE(HasMessage(sent, c.message)) << Dump(sent);
        else
            EXPECT_FALSE(sent.empty());
        if (c.check)
            EXPECT_TRUE(c.check()) << Dump(sent);
    }
    EXPECT_EQ(0u, m_QLPeer->Refused());
    // Tone Off and Tone Rx Off set the same switches with different messages.
    EXPECT_EQ(1, Pages()->ArrangerSetupPageMouse(&m_Arranger, view, PANEL_ACTION_HOT_SPOT, 23, 0));

    // Local Control: the dialog's flags into the song group's bits, then CC 122 on each channel.
    m_Windows->m_LocalControlDialog = [](CInstrumentQL*, int local[16], int* group) {
        // Only channel 3 keeps local control, so the checks below see one channel turned on and
        // its neighbour turned off.
        for (int c = 0; c < 16; ++c)
            local[c] = c == 3 ? 1 : 0;
        *group = 1;
        return true;
    };
    Click(view, 435, 122);
    const std::vector<Bytes> sent = Sent();
    // Controller 122 (hex 7A) is MIDI's Local Control, with 7F for on and 00 for off. Channels
    // count from 0, so B3 is the channel of local[3].
    EXPECT_TRUE(HasMessage(sent, "B3 7A 7F")) << Dump(sent);
    EXPECT_TRUE(HasMessage(sent, "B4 7A 00")) << Dump(sent);
    // Bit 0 of a channel's flags holds its local control; the other bits are masked out, as they
    // are not part of this check.
    EXPECT_EQ(1, m_Arranger.m_ChannelFlags[3] & 1);
    EXPECT_EQ(0, m_Arranger.m_ChannelFlags[4] & 1);

    // Sound mode opens its dialog for this arranger; the part initialisation gets the arranger and
    // the operation mode for its part labels.
    std::vector<CInstrumentQL*> soundMode;
    m_Windows->m_SoundModeDialog = [&](CInstrumentQL* arranger) {
        soundMode.push_back(arranger);
        return true;
    };
    Click(view, 79, 122);
    // Comparing the whole list checks both that the dialog opened once and that it got this
    // arranger.
    EXPECT_EQ(std::vector<CInstrumentQL*>{&m_Arranger}, soundMode);
    std::vector<std::pair<CInstrument*, int>> partInit;
    m_Windows->m_PartInitDialog = [&](CInstrument* instrument, int labelArgument) {
        partInit.emplace_back(instrument, labelArgument);
    };
    Click(view, 210, 122);
    ASSERT_EQ(1u, partInit.size());
    EXPECT_EQ(&m_Arranger, partInit[0].first);
    // The label argument is the operation mode the test started with.
    EXPECT_EQ(1, partInit[0].second);
    // Without hooks nothing opens and nothing is sent.
    m_Windows->m_ChannelMessagesDialog = nullptr;
    m_Windows->m_PartInitDialog = nullptr;
    Click(view, 300, 122);
    Click(view, 210, 122);
    // Nothing has emptied the messages since the Local Control check, so this also shows that the
    // sound mode and part initialisation clicks sent nothing themselves.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ArrangerSubpagesTest, kSetupVisibility)
{
    Start(QLModel::QL6, 1);
    MASTERING_EQUALIZER& eq = m_Arranger.m_MasteringEqualizer;
    MASTERING_COMPRESSOR& comp = m_Arranger.m_MasteringCompressor;
    struct Case {
        const char* what;
        BYTE eqMastering, eqOn, compMastering, compOn;
        int toneControllers;
        bool eqSwitch, eqControls, compSwitch, compControls, toneDisplays;
    };
    // A section's switch shows when its mastering is on, whatever the section itself is set to.
    // Its controls need both, so the last case, sections on under a mastering that is off, hides
    // everything. The tone displays depend on the tone control mode alone.
    const Case cases[] = {
        {"all off", 0, 0, 0, 0, 0, false, false, false, false, false},
        {"mastering on, sections off", 1, 0, 1, 0, 1, true, false, true, false, true},
        {"both on", 1, 1, 1, 1, 1, true, true, true, true, true},
        {"sections on, mastering off", 0, 1, 0, 1, 0, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto data = m_Arranger.LockData();
            eq.SectionSwitch = c.eqMastering;
            eq.Switch = c.eqOn;
            comp.SectionSwitch = c.compMastering;
            comp.Switch = c.compOn;
            m_Arranger.m_ToneControlMode = c.toneControllers;
        }
        // Opened after the values are set, since the page decides what it shows from them.
        CMiruvoView* view = Page(4, ARRANGER_PAGE_SETUP);
        ASSERT_NE(nullptr, view);
        EXPECT_EQ(c.eqSwitch, view->GetSwitch(3)->IsVisible() != 0);
        EXPECT_EQ(c.compSwitch, view->GetSwitch(4)->IsVisible() != 0);
        // Displays 4 to 8 and faders 1 to 3 belong to the equalizer, display 9 and knobs 8 to 26
        // to the compressor.
        for (int i : {4, 5, 6, 7, 8})
            EXPECT_EQ(c.eqControls, view->GetDisplay(i)->IsVisible() != 0) << i;
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(c.eqControls, view->GetVerticalFader(i)->IsVisible() != 0) << i;
        EXPECT_EQ(c.compControls, view->GetDisplay(9)->IsVisible() != 0);
        for (int i = 8; i <= 26; ++i)
            EXPECT_EQ(c.compControls, view->GetKnob(i)->IsVisible() != 0) << i;
        for (int i = 14; i <= 17; ++i)
            EXPECT_EQ(c.toneDisplays, view->GetDisplay(i)->IsVisible() != 0) << i;
        // Closed and deleted so that the next case builds its page from its own values rather than
        // finding this one.
        m_Frame->CloseAllChildFrames();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Turning the mastering EQ on with the equalizer on shows its controls and sends it.
    {
        auto data = m_Arranger.LockData();
        eq.SectionSwitch = 0;
        eq.Switch = 1;
    }
    CMiruvoView* view = Page(4, ARRANGER_PAGE_SETUP);
    Sent();
    Click(view, 631, 58);
    EXPECT_EQ(1, eq.SectionSwitch);
    // The page is not opened again: the click itself has to bring the controls into view.
    EXPECT_TRUE(view->GetDisplay(4)->IsVisible());
    const std::vector<Bytes> sent = Sent();
    // The byte as the simulated arranger holds it after the message, so the value has both been
    // sent and arrived at the right address.
    EXPECT_EQ(eq.Switch, m_QLPeer->OwnByte(0x02, 0x00, 0x02, 0x02)) << Dump(sent);
}

TEST_F(ArrangerSubpagesTest, TheSubpagesMenuCodesStoreTheirValues)
{
    Start(QLModel::QL6, 1);
    PARAMETER_MESSAGE_TYPE message = ParameterMessageMake(350, 2, 0, 2, 3);
    EXPECT_TRUE(ArrangerSetMenuValue(&m_Arranger, 42, 5, 5, &message));
    EXPECT_EQ(5, m_Arranger.m_MidiSet);
    // The three codes belong to the three bands in order: code 61 stores 4 in band 1. Each gets
    // another value, so a mix-up of the bands would show.
    for (int code = 60; code <= 62; ++code) {
        EXPECT_TRUE(ArrangerSetMenuValue(&m_Arranger, code, 0, code - 57, &message));
        EXPECT_EQ(code - 57, m_Arranger.m_MasteringEqualizer.BandFirst[code - 60]);
    }
    EXPECT_TRUE(ArrangerSetMenuValue(&m_Arranger, 63, 0, 4, &message));
    EXPECT_EQ(4, m_Arranger.m_MasteringEqualizer.ValueC);

    // Through the view: the mid frequency's menu stores and sends 02 00 02 05.
    {
        auto data = m_Arranger.LockData();
        // Both switches have to be on, or the equalizer's controls are hidden and the press below
        // finds no menu.
        m_Arranger.m_MasteringEqualizer.SectionSwitch = 1;
        m_Arranger.m_MasteringEqualizer.Switch = 1;
    }
    CMiruvoView* view = Page(4, ARRANGER_PAGE_SETUP);
    ASSERT_NE(nullptr, view);
    Sent();
    // The menu opens with the press, so there is no release before it is used.
    Press(view, 670, 470);
    QMenu* menu = view->GetOpenMenu();
    ASSERT_NE(nullptr, menu);
    QAction* item = FindItem(menu, "800 Hz");
    ASSERT_NE(nullptr, item);
    item->trigger();
    // Lets the work that the chosen item has queued run before the result is checked.
    QApplication::processEvents();
    // The menu's text and the stored value differ: "800 Hz" is stored as 6, and the same 6 must
    // reach the arranger.
    EXPECT_EQ(6, m_Arranger.m_MasteringEqualizer.BandFirst[1]);
    const std::vector<Bytes> sent = Sent();
    EXPECT_EQ(6, m_QLPeer->OwnByte(0x02, 0x00, 0x02, 0x05)) << Dump(sent);

    // The Harmovia mode's menu shows notice 7.
    const size_t notices = m_App.Notices().size();
    Press(view, 260, 745);
    menu = view->GetOpenMenu();
    ASSERT_NE(nullptr, menu);
    item = FindItem(menu, "Organ");
    ASSERT_NE(nullptr, item);
    item->trigger();
    QApplication::processEvents();
    EXPECT_EQ(1, m_Arranger.m_HarmonyType);
    // Exactly one new notice, checked before the last one is read.
    ASSERT_EQ(notices + 1, m_App.Notices().size());
    EXPECT_EQ(7, m_App.Notices().back());
}

// ---- Extreme values ------------------------------------------------------------------------------------

TEST_F(ArrangerSubpagesTest, TheSubpagesOverExtremeValues)
{
    Start(QLModel::QL3, 1);
    SetStyles(m_Arranger, 40, 3, 2);
    CPerformanceLists& lists = m_Arranger.m_PerformanceLists;
    lists.SetModeValue(PERFORMANCE_MODE_NAMES);
    for (int i = 0; i < 999; ++i)
        lists.SetReceivedName(i, "Performance with a name longer than twenty characters");
    // The first set lies past the end of the lists, the second holds negative values. In the
    // third, 39 and 998 are the last valid indexes of the 40 internal styles and 999 names.
    const ArrangerExtreme extremes[] = {{0, 5000, 2, 5000, 2, 5000}, {300, -1, -1, -7, -3, -1}, {-5, 39, 0, 39, 0, 998}};
    for (const ArrangerExtreme& e : extremes) {
        // Set once for each set of values: the sizes and subpages after the first start from
        // whatever the clicks before them have left.
        SetExtreme(e);
        for (double zoom : {1.0, 2.0}) {
            m_Windows->SetZoom(zoom);
            for (int subpage : {ARRANGER_PAGE_MIXER, ARRANGER_PAGE_STYLES, ARRANGER_PAGE_PERFORMANCES,
                                ARRANGER_PAGE_SETUP}) {
                SCOPED_TRACE(subpage);
                CMiruvoView* view = Page(4, subpage);
                ASSERT_NE(nullptr, view);
                // The styles page's paging from the extreme positions.
                for (int hot = 0; hot < 4; ++hot)
                    Pages()->ArrangerStylesPageMouse(&m_Arranger, view, PANEL_ACTION_HOT_SPOT, hot, 0);
                // Hot spots that open dialogs or change lists are left to their own tests.
                ClickAllOver(view, 113, 97, subpage == ARRANGER_PAGE_PERFORMANCES ? 550 : 800, false);
            }
        }
    }
    Sent();
    // However far out the values were, the simulated arranger must not have turned down a message.
    EXPECT_EQ(0u, m_QLPeer->Refused());
}

// ---- Pictures --------------------------------------------------------------------------------------------

class ArrangerSubpageScreensTest : public ArrangerPagesTest, public ::testing::WithParamInterface<QLModel> {};

TEST_P(ArrangerSubpageScreensTest, TheSubpagesAtBothSizes)
{
    const QLModel model = GetParam();
    Start(model, 1);
    // Names the model in the picture's file name. Any model but the QL-6 counts as "ql3", which
    // holds for the two models run below.
    const std::string name = model == QLModel::QL6 ? "ql6" : "ql3";
    SetStyles(m_Arranger, 30, 4, 3);
    // A second category, so that the category filter set below has something to tell apart.
    m_Arranger.GetStyle(2, 0)->Category = 5;
    {
        auto data = m_Arranger.LockData();
        m_Arranger.m_Control.m_SelectedKind = 0;
        m_Arranger.m_Control.m_SelectedIndex = 3;
        m_Arranger.m_Control.m_CategoryFilterMode = 2;
        m_Arranger.m_Control.m_Tempo = 96;
        m_Arranger.m_MasteringEqualizer.SectionSwitch = 1;
        m_Arranger.m_MasteringEqualizer.Switch = 1;
        m_Arranger.m_MasteringCompressor.SectionSwitch = 1;
        m_Arranger.m_MasteringCompressor.Switch = 1;
    }
    CPerformanceLists& lists = m_Arranger.m_PerformanceLists;
    for (int i = 0; i < 40; ++i) {
        char text[24];
        // The letters start again at A after 26 names. The longest text, such as "N Performance
        // 39", has 16 characters and fits the 24 of the buffer.
        std::snprintf(text, sizeof text, "%c Performance %d", 'A' + i % 26, i);
        lists.SetReceivedName(i, text);
    }
    lists.SetListNumber(2);
    struct Screen {
        const char* name;
        int subpage, mode, performanceMode, toneControllers;
    };
    // The Main page appears in modes 1 and 2, as mode 2 hides the style section, the performances
    // with the arranger's names and with the list, and the setup page with and without its tone
    // controllers.
    const Screen screens[] = {
        {"main-mode1", 0, 1, 0, 1},        {"main-mode2", 0, 2, 0, 1},       {"styles", 4, 1, 0, 1},
        {"performances-names", 7, 1, 0, 1}, {"performances-list", 7, 1, 1, 1}, {"setup", 8, 1, 0, 1},
        {"setup-no-tone-controllers", 8, 1, 0, 0},
    };
    for (double zoom : {1.0, 2.0}) {
        m_Windows->SetZoom(zoom);
        const std::string size = zoom == 1.0 ? "100" : "200";
        for (const Screen& s : screens) {
            SCOPED_TRACE(s.name);
            // The modes are stored before the page is opened, so that it is laid out for them.
            m_App.m_Settings.m_OperationMode.store(s.mode);
            lists.SetModeValue(s.performanceMode);
            {
                auto data = m_Arranger.LockData();
                m_Arranger.m_ToneControlMode = s.toneControllers;
            }
            CMiruvoView* view = Page(4, s.subpage);
            ASSERT_NE(nullptr, view);
            // The name tells model, screen and size apart, as in "arranger-ql6-setup-200", so no
            // picture overwrites another.
            Shot(view, "arranger-" + name + "-" + s.name + "-" + size);
            m_Frame->CloseAllChildFrames();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, ArrangerSubpageScreensTest, ::testing::Values(QLModel::QL3, QLModel::QL6),
                         [](const ::testing::TestParamInfo<QLModel>& info) {
                             // Names the runs after their model instead of a plain index. Test
                             // names may hold only letters, digits and underscores, and must
                             // differ from each other.
                             return std::string(info.param == QLModel::QL3 ? "QL3" : "QL6");
                         });
