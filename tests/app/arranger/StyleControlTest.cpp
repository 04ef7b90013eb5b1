// The arranger's style control: the style-list filter and the previous-page walk of the style
// page, the style-control commands, the page dispatch over the panel's routines (a recording
// stand-in), page availability per operation mode, the part-sound marking and the forwarding of a
// channel's parameter to the tone parts.
#include <string>
#include <vector>

#include "app/arranger/ArrangerPages.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/COutputMIDI.h"
#include "app/shared/CWorkspaceSettings.h"
#include "platform/thread/ThreadPayload.h"
#include "tests/app/arranger/ArrangerTestSupport.h"

namespace {

// One style for SetStyles. The tables fill it by position: {0, 3, 120, 4, 4} is kind 0, category
// 3, tempo 120 and 4/4 time.
struct StyleEntry {
    int kind;
    int category;
    int tempo;
    int numerator;
    int denominator;
};

// Replaces the three lists with these styles, in order.
void SetStyles(CInstrumentQL& ql, const std::vector<StyleEntry>& entries)
{
    // The styles that came with the model go first, so indexes in the tests start at 0 in each
    // list.
    for (int kind = 0; kind < STYLE_KINDS; ++kind)
        ql.ClearStyles(kind);
    for (const StyleEntry& s : entries) {
        // A list grows by one record at a time, and the new record is fetched only after the
        // growth because it does not exist before. Three entries of kind 2 thus get the indexes 0,
        // 1 and 2 in that list, whatever other kinds stand between them.
        const int count = ql.GetStyleCount(s.kind) + 1;
        ASSERT_EQ(0, ql.GrowStyleArray(count, s.kind));
        STYLE_TYPE* style = ql.GetStyle(count - 1, s.kind);
        style->Category = s.category;
        style->Tempo = s.tempo;
        style->Numerator = s.numerator;
        style->Denominator = s.denominator;
        style->Kind = s.kind;
        // Visible is not set here. The previous-page test hides styles by hand and relies on new
        // records being visible.
        style->ListIndex = count - 1;
    }
}

// The panel's page routines, recorded by name.
class RecordingPages : public CArrangerPageRoutines {
public:
    // Puts itself in place of the current routines and remembers them. The destructor puts them
    // back, so the recorder works exactly as long as its scope and must end before another one
    // that was set earlier.
    RecordingPages() { m_Previous = SetArrangerPageRoutines(this); }
    ~RecordingPages() override { SetArrangerPageRoutines(m_Previous); }

    int CreateControls(CMiruvoView*, CInstrumentQL*, const PANEL_CONTROL_COUNTS& counts) override
    {
        // The counts are recorded even when the creation is then refused through failCreate.
        created.push_back(counts);
        return failCreate ? 1 : 0;
    }
    void PrepareDeviceContext(CDC*, CMiruvoView*) override { calls.push_back("PrepareDeviceContext"); }
    void InvalidatePanelRect(CMiruvoView*, int l, int t, int r, int b) override
    {
        // Kept as text "left,top,right,bottom", so a test can compare a whole list of rectangles
        // at once.
        rects.push_back(std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
                        std::to_string(b));
    }
// The recorded text is made from the method's own name by the preprocessor, so the two cannot
// drift apart.
#define ROUTINE(name) \
    void name(CInstrumentQL*, CMiruvoView*) override { calls.push_back(#name); }
// Mouse routines also keep their three numbers and return result, which lets a test see that the
// dispatcher passes the value back.
#define MOUSE(name)                                                                 \
    int name(CInstrumentQL*, CMiruvoView*, int action, int index, int value) override \
    {                                                                               \
        calls.push_back(#name);                                                     \
        actions.push_back({action, index, value});                                  \
        return result;                                                              \
    }
    ROUTINE(ArrangerPartMainPageLayout)
    ROUTINE(ArrangerPartMiscPageLayout)
    ROUTINE(ArrangerMainPageLayout)
    ROUTINE(ArrangerEffectsSectionLayout)
    void ArrangerMixerStripsLayout(CInstrumentQL*, CMiruvoView*, int part) override
    {
        calls.push_back("ArrangerMixerStripsLayout");
        // Kept apart from the call names, because the layout test checks which part the strips are
        // laid out for.
        stripParts.push_back(part);
    }
    ROUTINE(ArrangerStylesPageLayout)
    ROUTINE(ArrangerPerformancePageLayout)
    ROUTINE(ArrangerSetupPageLayout)
    ROUTINE(ArrangerPartMainPageDraw)
    ROUTINE(ArrangerPartMiscPageDraw)
    ROUTINE(ArrangerMainPageDraw)
    ROUTINE(ArrangerEffectsSectionDraw)
    ROUTINE(ArrangerMixerStripsDraw)
    ROUTINE(ArrangerStylesPageDraw)
    ROUTINE(ArrangerPerformancePageDraw)
    ROUTINE(ArrangerSetupPageDraw)
    MOUSE(ArrangerPartMainPageMouse)
    MOUSE(ArrangerPartMiscPageMouse)
    int ArrangerMixerControlMouse(CInstrumentQL*, CMiruvoView*, int x, int y, PANEL_RECT* redraw) override
    {
        calls.push_back("ArrangerMixerControlMouse");
        points.push_back({x, y});
        // The rectangle is optional. The values 1 to 4 are marks: a left edge of 1 shows that the
        // caller's rectangle was filled by this routine.
        if (redraw)
            *redraw = PANEL_RECT{1, 2, 3, 4};
        return result;
    }
    MOUSE(ArrangerMainPageMouse)
    MOUSE(ArrangerEditMfxParameters)
    MOUSE(ArrangerStylesPageMouse)
    MOUSE(ArrangerPerformancePageMouse)
    MOUSE(ArrangerSetupPageMouse)
#undef ROUTINE
#undef MOUSE
    int ArrangerRefreshPartStrip(CInstrumentQL*, CMiruvoView*) override
    {
        calls.push_back("ArrangerRefreshPartStrip");
        return 0;
    }

    // Joins the names with single spaces and no space at the ends, so the order of the calls is
    // compared too, as in "ArrangerEffectsSectionDraw ArrangerMixerStripsDraw".
    std::string Calls() const
    {
        std::string text;
        for (const std::string& c : calls)
            text += (text.empty() ? "" : " ") + c;
        return text;
    }
    // Empties the records only; failCreate and result keep what the test gave them.
    void Clear()
    {
        calls.clear();
        rects.clear();
        created.clear();
        actions.clear();
        points.clear();
        stripParts.clear();
    }

    std::vector<std::string> calls;
    std::vector<std::string> rects;
    std::vector<PANEL_CONTROL_COUNTS> created;
    std::vector<std::vector<int>> actions;
    std::vector<std::vector<int>> points;
    std::vector<int> stripParts;
    bool failCreate = false;
    // Not 0 and not -1, so it differs from the answers the dispatcher gives when no routine runs.
    int result = 7;

private:
    // Not owned; held only to be installed again by the destructor.
    CArrangerPageRoutines* m_Previous;
};

// A view stands for itself only; the fake answers its page.
CMiruvoView* View(int n = 1)
{
    // The addresses of four static bytes serve as distinct views, so n must be 0 to 3. The
    // pointers may be compared and handed on but never read through, as there is no view object
    // behind them.
    static char views[4];
    return reinterpret_cast<CMiruvoView*>(&views[n]);
}

} // namespace

// The fixture for one arranger with its output thread. ShowPage decides which page the application
// reports for a view, and Drained is the way to look at sent MIDI, because sending runs on another
// thread and the log may lag behind the call under test.
class StyleControlTest : public ArrangerModelTest {
protected:
    void SetUp() override
    {
        ArrangerModelTest::SetUp();
        MakeModel(m_QL);
    }
    void ShowPage(int kind, int page)
    {
        // The record is reset first, so nothing of the page shown before remains in the fields not
        // set here.
        PanelPageInit(&m_App.m_ViewPage);
        m_App.m_ViewPage.ViewKind = kind;
        m_App.m_ViewPage.Page = page;
        m_App.m_ViewPage.InstrumentId = m_QL.m_TypeId;
    }
    // What the output stand-in got, after it took everything posted so far.
    std::vector<Bytes> Drained()
    {
        COutputMIDI* output = m_QL.GetOutputThread();
        CEvent done{true, false};
        // A marker call goes into the output thread's queue behind the messages already posted
        // there. Once it has run, those have been handled and the log can be read. Without this
        // wait a check for "nothing sent" could pass too early.
        EXPECT_TRUE(output && PostThreadCall(output->m_nThreadID, [&done] { done.SetEvent(); }));
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(&done, 10000));
        // The log keeps its older messages, so tests that count messages clear outLog before they
        // act.
        return Sent();
    }
    std::vector<int> Visible()
    {
        // List by list in the order of the kinds, and by index within a list.
        std::vector<int> visible;
        for (int kind = 0; kind < STYLE_KINDS; ++kind)
            for (int i = 0; i < m_QL.GetStyleCount(kind); ++i)
                visible.push_back(m_QL.GetStyle(i, kind)->Visible);
        return visible;
    }

    CInstrumentQL m_QL;
};

// ---- Filter ---------------------------------------------------------------------------------------

TEST_F(StyleControlTest, FilterByCategoryTempoAndTimeSignature)
{
    struct Case {
        const char* what;
        int categoryMode;  // 1 or 2 (flags: category 3 off), else none
        bool tempoOn;
        bool signatureOn;  // 3/4 off
        StyleEntry style;
        int visible;
    };
    // Three filters are tried one at a time. Mode 1 passes only the selected category 5, so
    // category 3 is hidden. Mode 2 looks the category up in the flags, and a value outside them,
    // such as 29 or -1, passes. The tempo limits are inclusive, 40 and 240, and a tempo of 0 or
    // less passes. A signature without a flag of its own, such as 7/8, passes too.
    const Case cases[] = {
        {"no filter", 0, false, false, {0, 3, 120, 3, 4}, 1},
        {"one category, another", 1, false, false, {0, 3, 120, 4, 4}, 0},
        {"one category, the selected", 1, false, false, {1, 5, 120, 4, 4}, 1},
        {"set: flag off", 2, false, false, {0, 3, 120, 4, 4}, 0},
        {"set: flag on", 2, false, false, {2, 4, 120, 4, 4}, 1},
        {"set: category 29 outside the flags", 2, false, false, {0, 29, 120, 4, 4}, 1},
        {"set: negative category", 2, false, false, {0, -1, 120, 4, 4}, 1},
        {"tempo 40 is the minimum", 0, true, false, {0, 3, 40, 4, 4}, 1},
        {"tempo 240 is the maximum", 0, true, false, {0, 3, 240, 4, 4}, 1},
        {"tempo 39", 0, true, false, {0, 3, 39, 4, 4}, 0},
        {"tempo 241", 0, true, false, {1, 3, 241, 4, 4}, 0},
        {"tempo 0 always passes", 0, true, false, {0, 3, 0, 4, 4}, 1},
        {"tempo -1 always passes", 0, true, false, {0, 3, -1, 4, 4}, 1},
        {"3/4 off", 0, false, true, {0, 3, 120, 3, 4}, 0},
        {"4/4 on", 0, false, true, {2, 3, 120, 4, 4}, 1},
        {"7/8 is none of the seven", 0, false, true, {0, 3, 120, 7, 8}, 1},
        {"no time signature", 0, false, true, {0, 3, 120, 0, 4}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CArrangerControl& control = m_QL.m_Control;
        // Allocated anew for each case, which sets up the flags again; the case then needs to turn
        // off only category 3 and the 3/4 signature.
        control.AllocFilterArrays(STYLE_CATEGORY_COUNT, 1);
        control.m_CategoryFilterMode = c.categoryMode;
        // Read in mode 1 only, while the flags below matter in mode 2; both are set in every case,
        // so the mode alone decides between them.
        control.m_SelectedCategories[0] = 5;
        control.m_CategoryFlags[3] = 0;
        control.m_TempoFilterOn = c.tempoOn;
        control.m_TimeSignatureFilterOn = c.signatureOn;
        control.m_TimeSignatureFlags[1] = 0;
        SetStyles(m_QL, {c.style});
        // Neither 0 nor 1, so the check shows that the filter wrote the field and did not merely
        // leave it alone.
        m_QL.GetStyle(0, c.style.kind)->Visible = 7;
        control.ApplyStyleFilter(&m_QL);
        EXPECT_EQ(c.visible, m_QL.GetStyle(0, c.style.kind)->Visible);
    }
}

TEST_F(StyleControlTest, WithoutTheCategoryArraysThereIsNoCategoryFilter)
{
    SetStyles(m_QL, {{0, 3, 120, 4, 4}, {1, 7, 120, 4, 4}, {2, 14, 120, 4, 4}});
    CArrangerControl& control = m_QL.m_Control;
    // Both category modes would have to read an array that is gone. The filter must then treat the
    // category as passed, so the three styles stay visible.
    for (int mode : {1, 2}) {
        // Freed as the instrument's threads free them, and never allocated.
        control.AllocFilterArrays(STYLE_CATEGORY_COUNT, 1);
        control.FreeFilterArrays();
        control.m_CategoryFilterMode = mode;
        control.ApplyStyleFilter(&m_QL);
        EXPECT_EQ((std::vector<int>{1, 1, 1}), Visible()) << mode;
    }
    // Only the category is left out: the tempo filter still works.
    control.m_TempoFilterOn = 1;
    // The styles have tempo 120, above the new maximum of 100, so they are hidden although the
    // category mode is still set.
    control.m_TempoMaximum = 100;
    control.ApplyStyleFilter(&m_QL);
    EXPECT_EQ((std::vector<int>{0, 0, 0}), Visible());
}

TEST_F(StyleControlTest, PreviousPageWalksBackOverTheThreeLists)
{
    // Internal 0..4 (2 hidden), external none, performance-based 0..2 (1 hidden).
    SetStyles(m_QL, {{0, 0, 120, 4, 4}, {0, 0, 120, 4, 4}, {0, 0, 120, 4, 4}, {0, 0, 120, 4, 4}, {0, 0, 120, 4, 4},
                     {2, 0, 120, 4, 4}, {2, 0, 120, 4, 4}, {2, 0, 120, 4, 4}});
    // Hidden styles are stepped over and do not count towards the number asked for.
    m_QL.GetStyle(2, 0)->Visible = 0;
    m_QL.GetStyle(1, 2)->Visible = 0;
    struct Case {
        int index, kind, count;
        int index2, kind2;
    };
    // The walk starts before the given style, so the start itself is not counted. From
    // performance-based 0 with a count of 3 it passes internal 4 and 3, skips the hidden 2 and
    // ends on 1. From performance-based 3, one past the last, a count of 3 passes 2, skips 1,
    // passes 0 and ends on internal 4.
    const Case cases[] = {
        {0, 0, 35, 0, 0},   // from internal 0 it stays there
        {0, 2, 1, 4, 0},    // from performance-based 0 on, past the empty external list
        {0, 2, 2, 3, 0},
        {0, 2, 3, 1, 0},    // internal 2 is hidden
        {3, 2, 1, 2, 2},
        {3, 2, 2, 0, 2},    // performance-based 1 is hidden
        {3, 2, 3, 4, 0},
        {3, 2, 35, 0, 0},   // fewer visible than asked for
        {5, 0, 2, 3, 0},
        {-4, -2, 5, 0, 0},  // negative results become 0
    };
    for (const Case& c : cases) {
        // A value no case expects, so an output the function failed to write would show.
        int index = -9, kind = -9;
        FindSelectedStyleBackward(&m_QL.m_Control, &m_QL, c.index, c.kind, &index, &kind, c.count);
        EXPECT_EQ(c.index2, index) << c.index << "/" << c.kind << " x" << c.count;
        EXPECT_EQ(c.kind2, kind) << c.index << "/" << c.kind << " x" << c.count;
    }
}

// ---- Style-control commands -----------------------------------------------------------------------

TEST_F(StyleControlTest, ArrangerCommandsSendProgramsAndArm)
{
    const BYTE pc = 0xC9;  // channel 10
    // These two differ only in the last byte, 5 for the intro and 6 for the ending. What follows
    // it in the real message is not compared.
    const Bytes type3Intro = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x03, 5};
    const Bytes type3Ending = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x03, 6};
    struct Case {
        // The first fields are the state before the command, then come the command and its
        // messages, and the last four are the state after it.
        const char* what;
        int page;
        int variation, active;
        bool intro;
        int introVariation;
        bool ending;
        int endingVariation;
        int command;
        std::vector<Bytes> sent;  // a prefix of each message
        bool introAfter, endingAfter;
        int variationAfter, activeAfter;
    };
    // Commands 66 and 74 toggle the intro and the ending, and arming one disarms the other.
    // Command 21 sends 64 plus the intro variation while the intro is armed: with variation 3,
    // active 1 and intro variation 1 it sends 65 and the active variation stays 1. With the intro
    // off, variation 2 sends 64 in these cases and becomes active. Command 9 selects variation 3,
    // which becomes active at once unless an armed intro is kept.
    const Case cases[] = {
        {"66 arms the intro", 0, 0, 0, false, 0, false, 0, 66, {{pc, 66}}, true, false, 0, 0},
        {"66 again disarms it; variation 0 active", 0, 0, 0, true, 0, false, 0, 66, {type3Intro}, false, false, 0, 0},
        {"66 again, other variation active", 0, 1, 1, true, 0, false, 0, 66, {{pc, 66}}, false, false, 0, 0},
        {"21 with variation 2, active 1", 0, 2, 1, false, 1, false, 1, 21, {{pc, 64}}, false, false, 2, 2},
        {"21 with the intro armed", 0, 3, 1, true, 1, true, 1, 21, {{pc, 65}}, true, false, 3, 1},
        {"9 sends once", 0, 0, 0, false, 0, false, 0, 9, {{pc, 9}}, false, false, 3, 3},
        {"9 keeps the armed intro off the styles page", 0, 0, 0, true, 0, false, 0, 9, {{pc, 9}}, true, false,
         3, 0},
        {"9 disarms on the styles page", 4, 0, 0, true, 0, false, 0, 9, {{pc, 9}}, false, false, 3, 3},
        {"74 disarms; no active variation", 0, 0, -1, false, 0, true, 0, 74, {type3Ending}, false, false, 0, -1},
        {"74 arms the ending", 0, 0, 0, true, 0, false, 0, 74, {{pc, 74}}, false, true, 0, 0},
        {"22 with an active variation", 0, 1, 0, false, 0, false, 0, 22, {{pc, 75}}, false, false, 1, 1},
        {"another program sends nothing", 0, 0, 0, false, 0, false, 0, 5, {}, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The page matters: on page 4, the styles page, command 9 disarms the intro, and on page 0
        // it leaves it armed.
        ShowPage(4, c.page);
        {
            CArrangerControl& s = m_QL.m_Control;
            // The state is written by hand for each case, as the command before has changed these
            // fields.
            s.m_Variation = c.variation;
            s.m_ActiveVariation = c.active;
            s.m_IntroArmed = c.intro;
            s.m_IntroVariation = c.introVariation;
            s.m_EndingArmed = c.ending;
            s.m_EndingVariation = c.endingVariation;
        }
        // The log is emptied before the command, so the count below is that of this command alone.
        m_Threads.outLog->Clear();
        m_QL.SendArrangerCommand(View(), c.command, &m_App);
        const std::vector<Bytes> sent = Drained();
        // The count must match before the loop, which uses the same index in both lists.
        ASSERT_EQ(c.sent.size(), sent.size());
        // Only as many bytes are compared as the table gives. A message shorter than that still
        // fails, since the two byte strings then differ in length.
        for (size_t i = 0; i < sent.size(); ++i)
            EXPECT_EQ(c.sent[i], Bytes(sent[i].begin(), sent[i].begin() + std::min(sent[i].size(), c.sent[i].size())));
        const CArrangerControl& s = m_QL.m_Control;
        EXPECT_EQ(c.introAfter, s.m_IntroArmed != 0);
        EXPECT_EQ(c.endingAfter, s.m_EndingArmed != 0);
        EXPECT_EQ(c.variationAfter, s.m_Variation);
        EXPECT_EQ(c.activeAfter, s.m_ActiveVariation);
    }
}

TEST_F(StyleControlTest, ArrangerCommandRedrawsItsPageAndAsksTheCheckToRedraw)
{
    RecordingPages pages;
    ShowPage(4, 0);
    // With the connection check on, the command also leaves a redraw request, which is seen as the
    // 1 below.
    m_QL.m_ConnectionCheck = 1;
    m_QL.m_RedrawRequest.store(0);
    m_QL.SendArrangerCommand(View(), 1, &m_App);
    // The area to repaint belongs to the page shown: one rectangle on page 0, another on page 4
    // and none on page 7.
    EXPECT_EQ((std::vector<std::string>{"361,94,618,371"}), pages.rects);
    EXPECT_EQ(1, m_QL.m_RedrawRequest.load());
    pages.Clear();
    ShowPage(4, 4);
    m_QL.SendArrangerCommand(View(), 8, &m_App);
    EXPECT_EQ((std::vector<std::string>{"910,380,1180,575"}), pages.rects);
    pages.Clear();
    ShowPage(4, 7);
    m_QL.SendArrangerCommand(View(), 0, &m_App);
    EXPECT_TRUE(pages.rects.empty());
}

// ---- Page dispatch --------------------------------------------------------------------------------

TEST_F(StyleControlTest, LayoutCreatesTheControlsOfThePageAndRunsItsRoutines)
{
    RecordingPages pages;
    struct Case {
        int kind, page;
        int result;
        PANEL_CONTROL_COUNTS counts;
        const char* routines;
    };
    // The six counts are compared as a whole, and the routines in their order. Pages 1 and 2 of
    // view kind 4 share both their counts and their routines.
    const Case cases[] = {
        {2, 0, 0, {36, 4, 3, 8, 71, 12}, "ArrangerPartMainPageLayout"},
        {3, 5, 0, {6, 0, 4, 4, 26, 25}, "ArrangerPartMiscPageLayout"},
        {4, 0, 0, {97, 0, 32, 19, 83, 122},
         "ArrangerMainPageLayout ArrangerEffectsSectionLayout ArrangerMixerStripsLayout"},
        {4, 1, 0, {72, 0, 32, 10, 75, 122}, "ArrangerEffectsSectionLayout ArrangerMixerStripsLayout"},
        {4, 2, 0, {72, 0, 32, 10, 75, 122}, "ArrangerEffectsSectionLayout ArrangerMixerStripsLayout"},
        {4, 4, 0, {59, 0, 0, 8, 42, 0}, "ArrangerStylesPageLayout"},
        {4, 5, 0, {64, 0, 32, 0, 65, 96}, "ArrangerEffectsSectionLayout ArrangerMixerStripsLayout"},
        {4, 6, 0, {10, 0, 0, 10, 65, 50}, "ArrangerEffectsSectionLayout"},
        {4, 7, 0, {34, 0, 0, 16, 39, 0}, "ArrangerPerformancePageLayout"},
        {4, 8, 0, {7, 0, 4, 23, 20, 27}, "ArrangerSetupPageLayout"},
    };
    for (const Case& c : cases) {
        pages.Clear();
        ShowPage(c.kind, c.page);
        EXPECT_EQ(c.result, m_QL.GetPageLayout(View(), &m_App)) << c.kind << "/" << c.page;
        // Exactly one creation per layout; the ASSERT also guards the access to the first record
        // below.
        ASSERT_EQ(1u, pages.created.size()) << c.kind << "/" << c.page;
        EXPECT_EQ(c.counts, pages.created[0]) << c.kind << "/" << c.page;
        EXPECT_EQ(c.routines, pages.Calls()) << c.kind << "/" << c.page;
        // The strips are laid out with part -1 on the pages that have them. On other pages the
        // list is empty and the loop does nothing.
        for (int part : pages.stripParts)
            EXPECT_EQ(-1, part) << c.kind << "/" << c.page;
    }
    // Subpage 3 and pages beyond 8: no controls, 2. Another view kind: 1. Controls refused: 1.
    for (int page : {3, 9, -1}) {
        pages.Clear();
        ShowPage(4, page);
        EXPECT_EQ(2, m_QL.GetPageLayout(View(), &m_App)) << page;
        EXPECT_TRUE(pages.created.empty());
        EXPECT_TRUE(pages.calls.empty());
    }
    pages.Clear();
    ShowPage(1, 0);
    EXPECT_EQ(1, m_QL.GetPageLayout(View(), &m_App));
    EXPECT_TRUE(pages.created.empty());
    // When the controls cannot be created the layout stops there: it returns 1 and no routine may
    // run, as there would be nothing for it to place.
    pages.failCreate = true;
    ShowPage(4, 4);
    EXPECT_EQ(1, m_QL.GetPageLayout(View(), &m_App));
    EXPECT_TRUE(pages.calls.empty());
    // The counts can also be asked for directly; a page without controls gives a record equal to
    // an empty one.
    EXPECT_EQ(PANEL_CONTROL_COUNTS{}, ArrangerPageControlCounts(4, 3));
}

TEST_F(StyleControlTest, DrawingAndMouseGoToTheRoutinesOfThePage)
{
    RecordingPages pages;
    struct Draw {
        int kind, page;
        const char* routines;
    };
    // For view kinds 2 and 3 the page number does not matter: page 3 draws there, while page 3 of
    // kind 4 has no routine. Page 5 draws only the mixer strips, although its layout also runs the
    // effects section.
    const Draw draws[] = {
        {2, 3, "ArrangerPartMainPageDraw"},
        {3, 3, "ArrangerPartMiscPageDraw"},
        {4, 0, "ArrangerMainPageDraw ArrangerEffectsSectionDraw ArrangerMixerStripsDraw"},
        {4, 1, "ArrangerEffectsSectionDraw ArrangerMixerStripsDraw"},
        {4, 2, "ArrangerEffectsSectionDraw ArrangerMixerStripsDraw"},
        {4, 3, ""},
        {4, 4, "ArrangerStylesPageDraw"},
        {4, 5, "ArrangerMixerStripsDraw"},
        {4, 6, "ArrangerEffectsSectionDraw"},
        {4, 7, "ArrangerPerformancePageDraw"},
        {4, 8, "ArrangerSetupPageDraw"},
    };
    for (const Draw& d : draws) {
        pages.Clear();
        ShowPage(d.kind, d.page);
        m_QL.DrawPage(nullptr, View(), &m_App);
        // The device context is prepared first even on a page that then draws nothing, which is
        // why the name stands alone for page 3.
        EXPECT_EQ(std::string("PrepareDeviceContext") + (*d.routines ? " " : "") + d.routines, pages.Calls())
            << d.kind << "/" << d.page;
    }
    struct Mouse {
        int kind, page, control;
        const char* routines;
    };
    // A page action passes -1 as its control; a control of 0 or more on a mixer subpage is the
    // strip hit test at the panel point.
    const Mouse mice[] = {
        {2, 0, -1, "ArrangerPartMainPageMouse ArrangerEditMfxParameters"},
        {3, 0, -1, "ArrangerPartMiscPageMouse ArrangerEditMfxParameters"},
        {4, 0, 2, "ArrangerMixerControlMouse"},
        {4, 5, 2, "ArrangerMixerControlMouse"},
        {4, 0, -1, "ArrangerMainPageMouse ArrangerEditMfxParameters"},
        {4, 1, -1, "ArrangerEditMfxParameters"},
        {4, 2, -1, "ArrangerEditMfxParameters"},
        {4, 6, 4, "ArrangerEditMfxParameters"},
        {4, 4, 4, "ArrangerStylesPageMouse"},
        {4, 7, -1, "ArrangerPerformancePageMouse"},
        {4, 8, -1, "ArrangerSetupPageMouse"},
        {4, 5, -1, ""},
        {4, 3, -1, ""},
    };
    for (const Mouse& m : mice) {
        pages.Clear();
        ShowPage(m.kind, m.page);
        // The same numbers serve both paths: 3, 20 and 127 arrive as action, index and value, or
        // the first two arrive as the point (3, 20).
        const int result = m_QL.DispatchPageCommand(View(), 3, 20, 127, m.control, &m_App);
        EXPECT_EQ(std::string(m.routines), pages.Calls()) << m.kind << "/" << m.page << "/" << m.control;
        // The routine's 7 has to come back unchanged; 0 means that no routine took the command.
        EXPECT_EQ(*m.routines ? 7 : 0, result) << m.kind << "/" << m.page;
        // Page actions reach every routine as (action, index, value); hit tests as the point.
        for (const std::vector<int>& action : pages.actions)
            EXPECT_EQ((std::vector<int>{3, 20, 127}), action) << m.kind << "/" << m.page;
        for (const std::vector<int>& point : pages.points)
            EXPECT_EQ((std::vector<int>{3, 20}), point) << m.kind << "/" << m.page;
    }

    // The view's press on a mixer subpage: the strip hit test with the rectangle to repaint; on
    // other pages none.
    for (int page : {0, 1, 2, 5, 6, 4}) {
        pages.Clear();
        ShowPage(4, page);
        // Starts as zeros, so the -1 expected on pages without strips must have been written by
        // the call.
        PANEL_RECT redraw{};
        const int entry = m_QL.MixerControlHitTest(View(), 500, 300, &redraw);
        // Pages 0, 1, 2 and 5 have strips. On 6 and 4 the answer is -1 and no routine runs.
        const bool mixer = page != 6 && page != 4;
        EXPECT_EQ(mixer ? 7 : -1, entry) << page;
        EXPECT_EQ(mixer ? 1 : -1, redraw.left) << page;
        EXPECT_EQ(mixer ? "ArrangerMixerControlMouse" : "", pages.Calls()) << page;
    }
    // Page number 0 alone is not enough: in a part view the same point hits no strip.
    ShowPage(2, 0);
    PANEL_RECT redraw{};
    EXPECT_EQ(-1, m_QL.MixerControlHitTest(View(), 500, 300, &redraw));
}

TEST_F(StyleControlTest, StylePageLayoutClearsTheShowFlagsAndRedrawsTheOpenPage)
{
    RecordingPages pages;
    SetStyles(m_QL, {{0, 3, 120, 4, 4}, {0, 5, 120, 4, 4}});
    m_QL.m_Control.m_ExternalStylesShown = 1;
    m_QL.m_Control.m_PerformanceStylesShown = 1;
    m_QL.m_Control.AllocFilterArrays(STYLE_CATEGORY_COUNT, 1);
    m_QL.m_Control.m_SelectedCategories[0] = 5;
    // The first call has no open styles page to repaint, yet it must still clear the two flags.
    m_QL.LayoutStylePage(&m_App);
    EXPECT_EQ(0, m_QL.m_Control.m_ExternalStylesShown);
    EXPECT_EQ(0, m_QL.m_Control.m_PerformanceStylesShown);
    EXPECT_TRUE(pages.rects.empty());  // no open styles page
    // The key is instrument, view kind and page, so from here on the application finds an open
    // styles page.
    m_App.m_Views[{m_QL.m_TypeId, 4, 4}] = View(2);
    m_QL.LayoutStylePage(&m_App);
    // Three separate areas are repainted, in this order.
    EXPECT_EQ((std::vector<std::string>{"290,560,920,796", "30,5,1160,320", "26,330,885,547"}), pages.rects);
    // The layout also runs the filter: category 3 is hidden and the selected category 5 stays
    // visible.
    EXPECT_EQ((std::vector<int>{0, 1}), Visible());
}

// ---- Page availability, part sound, forwarding -----------------------------------------------------

TEST_F(StyleControlTest, PagesPerOperationMode)
{
    // Parts: 0 style, 3 channel part, 9 style, 15 channel part, 16 and 23 tone parts, 24 none.
    const int parts[] = {0, 3, 9, 15, 16, 23, 24, -1};
    struct Case {
        int mode;
        std::vector<bool> available;
    };
    // The columns follow the order of parts above. Modes 0 to 2 leave out the channel parts and
    // whatever is no part, 24 and -1. Mode 5 leaves out only the tone parts 16 and 23. The other
    // modes listed offer everything.
    const Case cases[] = {
        {0, {true, false, true, false, true, true, false, false}},
        {1, {true, false, true, false, true, true, false, false}},
        {2, {true, false, true, false, true, true, false, false}},
        {3, {true, true, true, true, true, true, true, true}},
        {4, {true, true, true, true, true, true, true, true}},
        {5, {true, true, true, true, false, false, true, true}},
        {6, {true, true, true, true, true, true, true, true}},
        {8, {true, true, true, true, true, true, true, true}},
    };
    // The page check reads the mode from the settings passed to it, so the application's own
    // settings stay untouched in this loop.
    CWorkspaceSettings settings;
    for (const Case& c : cases) {
        settings.m_OperationMode.store(c.mode);
        for (size_t i = 0; i < std::size(parts); ++i)
            EXPECT_EQ(c.available[i], m_QL.IsPageAvailable(&settings, parts[i], &m_App)) << c.mode << "/" << parts[i];
    }
    // A page that is merely unavailable in a known mode is refused silently.
    EXPECT_TRUE(m_App.Boxes().empty());
    // A mode outside the table refuses even part 0, and tells the user once for each call, hence
    // three boxes.
    for (int mode : {7, 9, -1}) {
        settings.m_OperationMode.store(mode);
        EXPECT_FALSE(m_QL.IsPageAvailable(&settings, 0, &m_App)) << mode;
    }
    ASSERT_EQ(3u, m_App.Boxes().size());
    EXPECT_EQ("The page for this mode is not available!\nPLease waitf for next update or contact the MIRUVO Support",
              m_App.Boxes()[0].text);
    // Through the instrument, with the application's mode.
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_SONG_EDITOR);
    EXPECT_FALSE(m_QL.HasPageForMode(nullptr, 20, &m_App));
    EXPECT_TRUE(m_QL.HasPageForMode(nullptr, 3, &m_App));
}

TEST_F(StyleControlTest, APartSoundIsMarkedOnlyWhenItWasStored)
{
    CInstrumentPart* part = m_QL.m_Parts[4];
    SOUND_TYPE* sound = m_QL.GetSound(10);
    ASSERT_NE(nullptr, sound);
    // The sound is named by its patch ID, passed by address, so the copy has to live through the
    // calls below.
    const int key = sound->Patch.ID;
    // Sets the five marks back to zero, so that each check sees the effect of one call.
    auto reset = [&] {
        m_QL.m_Modified.store(0);
        for (int flag = 0; flag < QL_REFRESH_FLAGS; ++flag)
            m_QL.SetRefreshFlag(flag, false);
        m_App.m_PartPaneDirty = 0;
        m_App.m_TrackTablePanesDirty = 0;
    };
    // Adds up the five marks: 5 means that all of them were set once, and 0 that none was.
    auto marked = [&] {
        return m_QL.m_Modified.load() + m_QL.GetRefreshFlag(QL_REFRESH_STYLE_PARTS) +
               m_QL.GetRefreshFlag(QL_REFRESH_SUBPAGE_2) + m_App.m_PartPaneDirty + m_App.m_TrackTablePanesDirty;
    };
    reset();
    EXPECT_EQ(1, m_QL.SetPartSound(part, 4, -1, &key, nullptr, true, 2, true, &m_App));
    EXPECT_EQ(5, marked());
    reset();
    // The sound is still stored, as the result of 1 shows, but without the last flag nothing is
    // marked as changed.
    EXPECT_EQ(1, m_QL.SetPartSound(part, 4, -1, &key, nullptr, true, 2, false, &m_App));  // no mark flag
    EXPECT_EQ(0, marked());
    // The marks are still at zero from the call before, so no reset is needed here.
    EXPECT_EQ(0, m_QL.SetPartSound(part, 4, -1, &key, nullptr, false, 2, true, &m_App));  // not stored
    EXPECT_EQ(0, marked());
    // Without a part the call ends with 0 before anything is marked, even with both flags set.
    EXPECT_EQ(0, m_QL.SetPartSound(nullptr, 99, -1, &key, nullptr, true, 2, true, &m_App));  // no such part
    EXPECT_EQ(0, marked());
}

TEST_F(StyleControlTest, NoToneParameterIsForwardedInTheArrangerModes)
{
    PARAMETER_MESSAGE_TYPE message;
    ParameterMessageInit(&message);
    message.Kind = 404;
    message.Id = 7;
    for (int mode : {0, 1, 3, 4}) {
        m_App.m_Settings.m_OperationMode.store(mode);
        m_Threads.outLog->Clear();
        // Marks for "not written": the first value must still be -1 after the call, along with an
        // empty output.
        int bytes[3] = {-1, -1, -1};
        // Part 16 is a tone part, so its channel is one that could have had a receiver for the
        // message.
        m_QL.ForwardToneParameter(m_QL.m_Parts[16]->GetRxChannel(), 100, 3, bytes, &message, &m_App);
        EXPECT_TRUE(Drained().empty()) << mode;
        EXPECT_EQ(-1, bytes[0]);
    }
}

// ---- Selecting a style ----------------------------------------------------------------------------

TEST_F(StyleControlTest, AnExternalStyleChosenHereBringsTheNoticeUntilItIsTicked)
{
    INSTRUMENT_SETTINGS* record = m_App.m_Settings.GetInstrumentSettings(m_QL.m_TypeId);
    // Turns the notice on; the setting goes to 0 when the user ticks the notice.
    record->m_AnswerExternalStylesMiruvo = 1;
    {
        // The list is changed under the data lock. The block ends the lock before a style is
        // selected.
        auto data = m_QL.LockData();
        ASSERT_EQ(0, m_QL.GrowStyleArray(2, STYLE_KIND_EXTERNAL, &m_App));
        for (int i = 0; i < 2; ++i) {
            StyleSetSource(m_QL.GetStyle(i, STYLE_KIND_EXTERNAL), STYLE_KIND_EXTERNAL);
            StyleSetCategory(m_QL.GetStyle(i, STYLE_KIND_EXTERNAL), i, -21);
        }
    }
    // One answer for each notice expected: the first is closed without a tick, the second with
    // one.
    m_App.m_SendNoticeTicks = {false, true};
    m_QL.SelectStyle(0, STYLE_KIND_EXTERNAL, false, false, false, &m_App);
    EXPECT_EQ(STYLE_KIND_EXTERNAL, m_QL.m_Control.m_SelectedKind);
    EXPECT_EQ(0, m_QL.m_Control.m_SelectedIndex);
    EXPECT_EQ(1, record->m_AnswerExternalStylesMiruvo);
    // Taken after the first selection, so only a save made by the ticked notice counts.
    const int saves = m_App.m_Saves;
    m_QL.SelectStyle(1, STYLE_KIND_EXTERNAL, false, false, false, &m_App);
    EXPECT_EQ(0, record->m_AnswerExternalStylesMiruvo);  // ticked: not again
    EXPECT_EQ(saves + 1, m_App.m_Saves);
    // The style selected before this one is remembered as the previous one.
    EXPECT_EQ(0, m_QL.m_Control.m_PreviousIndex);
    m_QL.SelectStyle(0, STYLE_KIND_EXTERNAL, false, false, false, &m_App);
    // Three selections gave two notices, because the third came after the tick.
    EXPECT_EQ((std::vector<int>{m_QL.m_TypeId, m_QL.m_TypeId}), m_App.m_SendNotices);

    // While exporting (task state 10) no notice either.
    record->m_AnswerExternalStylesMiruvo = 1;
    m_App.SetTaskState(10);
    m_QL.SelectStyle(1, STYLE_KIND_EXTERNAL, false, false, false, &m_App);
    EXPECT_EQ(2u, m_App.m_SendNotices.size());
    m_App.SetTaskState(1);
}

TEST_F(StyleControlTest, APerformanceStyleWithoutItsListAsksForIt)
{
    // Performance changes go out on channel 12 counted from 0, which gives the status bytes 0xBC
    // and 0xCC below.
    m_QL.SetPerformanceChannels(12, -1);
    // No: nothing is loaded and the user is told.
    m_App.m_BoxAnswers = {IDNO};
    STYLE_TYPE style;
    StyleInit(&style);
    StyleSetSource(&style, STYLE_KIND_PERFORMANCE);
    StyleSetBank(&style, 122, 2);
    StyleSetProgram(&style, 44);
    m_Threads.outLog->Clear();
    // Goes straight to the style control with a style record that is in none of the lists.
    m_QL.m_Control.SelectStyle(&style, &m_QL, true, &m_App);
    auto boxes = m_App.Boxes();
    // Two boxes: the question, answered with No, and then the notice that the style was not
    // loaded.
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ("You selected an external style to be loaded with a performance.\nBut the corresponding performance list "
              "is not active.\nTherefpre the selected style has not been loaded!",
              boxes.back().text);
    EXPECT_TRUE(m_App.Take(m_App.m_ListLoads).empty());
    EXPECT_TRUE(Drained().empty());

    // Yes: a list file is loaded for the arranger and the performance selected on it.
    m_App.m_BoxAnswers = {IDYES};
    m_QL.m_Control.SelectStyle(&style, &m_QL, true, &m_App);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{m_QL.m_TypeId, 0}}), m_App.Take(m_App.m_ListLoads));
    const std::vector<Bytes> sent = Drained();
    // Bank 122/2 and program 44 become three messages: controller 32 with 2, controller 0 with
    // 122, then the program change. The program comes last because a receiver applies a bank
    // select only with the next program change.
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ((Bytes{0xBC, 32, 2}), sent[0]);
    EXPECT_EQ((Bytes{0xBC, 0, 122}), sent[1]);
    EXPECT_EQ((Bytes{0xCC, 44}), sent[2]);
    EXPECT_EQ(STYLE_KIND_PERFORMANCE, m_QL.m_Control.m_SelectedKind);
}

TEST_F(StyleControlTest, AnInternalStyleIsSentOnlyWithTheSendFlag)
{
    m_Threads.outLog->Clear();
    // The selection itself takes place without the send flag: index and tempo are taken over and
    // only the output stays silent.
    m_QL.SelectStyle(3, STYLE_KIND_INTERNAL, true, false, false, &m_App);
    // The jobs are waited for first, as they may still post MIDI. Drained covers only what has
    // already reached the output queue.
    m_QL.WaitForJobs(10000);
    EXPECT_TRUE(Drained().empty());
    EXPECT_EQ(3, m_QL.m_Control.m_SelectedIndex);
    EXPECT_EQ(m_QL.GetStyle(3, STYLE_KIND_INTERNAL)->Tempo, m_QL.m_Control.m_Tempo);
    m_QL.SelectStyle(4, STYLE_KIND_INTERNAL, false, false, true, &m_App);
    m_QL.WaitForJobs(10000);
    EXPECT_FALSE(Drained().empty());
    // The notice belongs to external styles; selecting internal ones brings none, whether sent or
    // not.
    EXPECT_TRUE(m_App.m_SendNotices.empty());
}
