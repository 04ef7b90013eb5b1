// The arranger's instrument subpages in the started program against the simulated arranger, for
// the QL-4m, the QL-3 and the QL-6: the style control, the styles and performance pages and the
// setup page send what the arranger stores; Auto Fill In survives the arranger's status reply; the
// arranger's own selection and status show on the open pages after a tick of the display timer,
// without a click; a variation chosen after an intro reaches the arranger; the monitor names the
// arranger's style and performance channels and its styles.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QThread>

#include "app/arranger/ArrangerPages.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/arranger/CPerformanceList.h"
#include "app/instruments/COutputMIDI.h"
#include "app/instruments/InstrumentPause.h"
#include "app/main/CAppCommands.h"
#include "app/main/CVexaApp.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "platform/base/Clock.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/UIThread.h"
#include "tests/app/main/PanelPage.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/app/ui/panel/PanelMouse.h"
#include "tests/peers/CQLArrangerPeer.h"

namespace {

using Bytes = std::vector<BYTE>;

struct NoPauses {
    NoPauses() : previous(SetInstrumentPause([](DWORD) {})) {}
    ~NoPauses() { SetInstrumentPause(previous); }
    InstrumentPauseFunction previous;
};

class ArrangerSubpagesAppTest : public ::testing::TestWithParam<QLModel> {
protected:
    void SetUp() override
    {
        QLPeerSettings settings;
        settings.model = GetParam();
        m_Peer = std::make_unique<CQLArrangerPeer>(settings);
        m_Peer->OpenVirtual(QLModelName(GetParam()));
        m_Id = static_cast<int>(GetParam());
        const int id = m_Id;
        const char* name = QLModelName(GetParam());
        m_Vexa.StoreSettings([id, name](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
            VexaWorld::Enable(settings, id, name);
            // The arranger plays styles.
            settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);
        });
        CVexaApp& app = m_Vexa.MakeApp();
        m_Vexa.World().Modals().Push([](QDialog* dialog) { ClickDlgItem(dialog, IDOK); });
        ASSERT_TRUE(app.InitInstance());
        m_App = &app;
        ASSERT_TRUE(QL().WaitForJobs(60000));
        Settle();
        m_Panels = app.GetCommands()->GetPanels();
        ASSERT_NE(nullptr, m_Panels);
    }
    void TearDown() override
    {
        if (m_App)
            m_App->m_App.PrepareExit(true);
        m_Vexa.EndApp();
        m_Peer->Close();
    }

    CInstrumentQL& QL() { return m_App->m_App.m_ArrangersQL[m_Id - 1]; }
    void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            PumpUIThread();
            QApplication::processEvents();
        }
    }
    CMiruvoView* Open(int subpage)
    {
        return OpenPanelPage(m_Panels, m_Id, VIEW_KIND_INSTRUMENT_PAGE, subpage);
    }
    static void Render(CMiruvoView* view)
    {
        QImage image(view->viewport()->size(), QImage::Format_RGB32);
        view->viewport()->render(&image);
    }
    // What was sent so far has reached the peer; the messages the peer got since the last call.
    std::vector<Bytes> Flush()
    {
        EXPECT_TRUE(QL().WaitForJobs(60000));
        if (COutputMIDI* output = QL().GetOutputThread()) {
            CEvent done{true, false};
            EXPECT_TRUE(PostThreadCall(output->m_nThreadID, [&done] { done.SetEvent(); }));
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(&done, 10000));
        }
        QThread::msleep(20);
        Settle();
        const std::vector<Bytes> all = m_Peer->Received();
        std::vector<Bytes> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(m_Seen, all.size())), all.end());
        m_Seen = all.size();
        return fresh;
    }
    static bool Has(const std::vector<Bytes>& messages, const Bytes& want)
    {
        return std::any_of(messages.begin(), messages.end(), [&want](const Bytes& m) {
            return m.size() >= want.size() && std::equal(want.begin(), want.end(), m.begin());
        });
    }
    // Ticks of the display timer until the condition holds (at most 40).
    bool Ticks(const std::function<bool()>& condition)
    {
        const DWORD deadline = timeGetTime() + 10000;
        for (int tick = 0; !condition() && timeGetTime() < deadline; ++tick) {
            if (tick < 40)
                m_App->m_App.OnDisplayTimer();
            Settle();
            QThread::msleep(5);
        }
        return condition();
    }

    VexaWorld m_Vexa;
    std::unique_ptr<CQLArrangerPeer> m_Peer;
    NoPauses m_NoPauses;
    CVexaApp* m_App = nullptr;
    CPanelWindows* m_Panels = nullptr;
    int m_Id = 0;
    size_t m_Seen = 0;
};

} // namespace

TEST_P(ArrangerSubpagesAppTest, TheSubpagesControlsReachTheArranger)
{
    CInstrumentQL& ql = QL();
    const int style = ql.m_Control.m_StyleChannel;
    ASSERT_GE(style, 0);
    CMiruvoView* main = Open(ARRANGER_PAGE_MIXER);
    ASSERT_NE(nullptr, main);
    Flush();
    // Variation 2, Fill In Up 1, Start.
    PanelClick(main, 449, 129);
    std::vector<Bytes> sent = Flush();
    EXPECT_TRUE(Has(sent, {static_cast<BYTE>(0xC0 | style), 1}));
    EXPECT_EQ(1, m_Peer->State().variation);
    PanelClick(main, 198, 234);
    EXPECT_TRUE(Has(Flush(), {static_cast<BYTE>(0xC0 | style), 96}));
    PanelClick(main, 121, 129);
    EXPECT_TRUE(Has(Flush(), {0xFA}));

    // Auto Fill In off reaches the arranger and survives its status reply.
    ASSERT_EQ(1, ql.m_Control.m_FillInAuto);
    PanelClick(main, 258, 129);
    Flush();
    EXPECT_FALSE(m_Peer->State().fillInAuto);
    ASSERT_TRUE(m_Peer->PanelSendStatus());
    EXPECT_FALSE(Ticks([&ql] { return ql.m_Control.m_FillInAuto != 0; }));
    EXPECT_EQ(0, ql.m_Control.m_FillInAuto);

    // A style picked on the styles page: the arranger gets its selection.
    CMiruvoView* styles = Open(ARRANGER_PAGE_STYLES);
    ASSERT_NE(nullptr, styles);
    const int cell = styles->GetDisplay(1)->GetValue();
    ASSERT_GE(cell, 0);
    Flush();
    const size_t selections = m_Peer->ArrangerMessages(1);
    PanelClick(styles, 173 + 50, 88 + 34 + 10);
    sent = Flush();
    EXPECT_EQ(cell & 0xFFFFFF, ql.m_Control.m_SelectedIndex);
    const STYLE_TYPE* picked = ql.GetStyle(cell & 0xFFFFFF, 0);
    const Bytes bank{static_cast<BYTE>(0xB0 | style), 0, static_cast<BYTE>(picked->BankMSB)};
    EXPECT_TRUE(m_Peer->ArrangerMessages(1) > selections || Has(sent, bank)) << sent.size();

    // Performance 130 picked on the performance page.
    for (int i = 0; i < 140; ++i)
        ql.m_PerformanceLists.SetReceivedName(i, "Performance");
    ql.m_PerformanceLists.SetModeValue(PERFORMANCE_MODE_NAMES);
    CMiruvoView* performances = Open(ARRANGER_PAGE_PERFORMANCES);
    ASSERT_NE(nullptr, performances);
    ql.m_PerformanceLists.m_PageValues[0] = 105;
    Render(performances);
    Flush();
    const int channel = ql.m_PerformanceChannel.load();
    PanelClick(performances, 173 + 198 * 3 + 40, 88 + 34 * 4 + 10);
    sent = Flush();
    EXPECT_TRUE(Has(sent, {static_cast<BYTE>(0xB0 | channel), 32, 1}));
    EXPECT_TRUE(Has(sent, {static_cast<BYTE>(0xB0 | channel), 0, 122}));
    EXPECT_TRUE(Has(sent, {static_cast<BYTE>(0xC0 | channel), 2}));
    EXPECT_EQ(130, m_Peer->State().performance);

    // The setup page's GM1 On.
    CMiruvoView* setup = Open(ARRANGER_PAGE_SETUP);
    ASSERT_NE(nullptr, setup);
    Flush();
    PanelClick(setup, 301, 388);
    sent = Flush();
    std::string dump;
    for (const Bytes& m : sent)
        for (BYTE b : m)
            dump += std::to_string(b) + (&b == &m.back() ? "\n" : " ");
    EXPECT_TRUE(Has(sent, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7})) << dump;
    EXPECT_EQ(0u, m_Peer->Refused());
    EXPECT_EQ(0u, m_Peer->WrongChecksums());
    // No reply of the arranger's went back to it (a loop of replies fills the trace).
    EXPECT_EQ(0u, m_Peer->TraceDropped());

    // The monitor names the channels and styles the pages use.
    EXPECT_TRUE(m_App->IsStyleControlChannel(m_Id, style));
    EXPECT_TRUE(m_App->IsPerformanceChannel(m_Id, channel));
    const STYLE_TYPE* first = ql.GetStyle(0, 0);
    ASSERT_NE(nullptr, first);
    CString name;
    EXPECT_TRUE(m_App->GetStyleNameByBank(m_Id, first->BankMSB, first->BankLSB, &name));
    EXPECT_STREQ(first->Name, name.GetString());
}

TEST_P(ArrangerSubpagesAppTest, TheArrangersSelectionShowsAfterATick)
{
    CInstrumentQL& ql = QL();
    ASSERT_GE(ql.GetStyleCount(0), 3);
    const STYLE_TYPE* chosen = ql.GetStyle(2, 0);
    CMiruvoView* main = Open(ARRANGER_PAGE_MIXER);
    ASSERT_NE(nullptr, main);
    ASSERT_TRUE(m_Peer->PanelSelectStyle(chosen->Number, static_cast<BYTE>(chosen->BankMSB),
                                         static_cast<BYTE>(chosen->BankLSB), QLReport::DataSet5));
    EXPECT_TRUE(Ticks([&] {
        Render(main);
        return main->GetDisplay(82)->GetValue() == 2;
    }));
    EXPECT_EQ(STYLE_KIND_INTERNAL, main->GetDisplay(82)->GetFormatArgument());
}

// A list changed on the performance page is asked about when the main window closes, before the
// quit question: No keeps the program and the change and asks no more; Yes and then No to quitting
// keeps them too; Yes (and Yes to the Performance List Manager's list) and Yes to quitting lets the
// close go ahead.
TEST_P(ArrangerSubpagesAppTest, AListChangedOnThePageIsAskedAboutAtExit)
{
    CInstrumentQL& ql = QL();
    CPerformanceLists& lists = ql.m_PerformanceLists;
    lists.SetModeValue(PERFORMANCE_MODE_FILE);
    CPerformanceList& list = lists.List();
    list.Clear();
    ASSERT_EQ(0, list.Grow(3, true));
    const char* names[3] = {"One", "Two", "Three"};
    for (int i = 0; i < 3; ++i)
        list.SetFieldText(list.GetRecord(i), names[i], PERFORMANCE_FIELD_NAME);
    lists.ClearModified();
    list.SetModified(false);
    lists.SetListNumber(1);
    CMiruvoView* performances = Open(ARRANGER_PAGE_PERFORMANCES);
    ASSERT_NE(nullptr, performances);

    // Delete "Two", Yes.
    m_Vexa.Boxes().Clear();
    m_Vexa.Boxes().Push(IDYES);
    PanelClick(performances, 698, 735);
    Settle();
    ASSERT_EQ(1u, m_Vexa.Boxes().Count());
    EXPECT_NE(std::string::npos, m_Vexa.Boxes().LastText().find("delete the performance \"Two\""));
    EXPECT_EQ(2, list.GetCount());
    ASSERT_TRUE(lists.IsModified());

    // Close, then No to the lists' question: the program stays, the change too, and no quit question.
    CMainFrame* frame = m_App->GetMainFrame();
    ASSERT_NE(nullptr, frame);
    const std::string question = "The modifications of the performance lists\nhave not been saved yet.";
    m_Vexa.Boxes().Clear();
    m_Vexa.Boxes().Push(IDNO);
    frame->close();
    Settle();
    std::vector<MessageBoxRequest> shown = m_Vexa.Boxes().Shown();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(0u, shown[0].text.find(question)) << shown[0].text;
    EXPECT_TRUE(frame->isVisible());
    EXPECT_NE(TASK_CLOSING, m_App->m_App.m_TaskState.load());
    EXPECT_TRUE(lists.IsModified());

    // Yes to the lists' question, No to quitting: the program stays with the change.
    m_Vexa.Boxes().Clear();
    m_Vexa.Boxes().Push(IDYES);
    m_Vexa.Boxes().Push(IDNO);
    frame->close();
    Settle();
    shown = m_Vexa.Boxes().Shown();
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ(0u, shown[0].text.find(question)) << shown[0].text;
    EXPECT_EQ("Do you really want to quit?", shown[1].text);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_NE(TASK_CLOSING, m_App->m_App.m_TaskState.load());
    EXPECT_TRUE(lists.IsModified());

    // With the Performance List Manager's list changed too: Yes to both questions and to quitting,
    // and the close goes ahead.
    m_App->m_App.m_PerformanceLists.List().SetModified(true);
    m_Vexa.Boxes().Clear();
    for (int i = 0; i < 3; ++i)
        m_Vexa.Boxes().Push(IDYES);
    frame->close();
    Settle();
    shown = m_Vexa.Boxes().Shown();
    ASSERT_EQ(3u, shown.size());
    EXPECT_EQ(0u, shown[0].text.find(question)) << shown[0].text;
    EXPECT_NE(std::string::npos, shown[1].text.find("in the Performance List Manager might be lost")) << shown[1].text;
    EXPECT_EQ("Do you really want to quit?", shown[2].text);
    EXPECT_EQ(TASK_CLOSING, m_App->m_App.m_TaskState.load());
    m_App = nullptr;  // the close prepared the exit
}

// On the tone parts' mixer a variation chosen after an intro was armed goes to the arranger as any
// variation does, its program once; the intro stays armed and leads into that variation.
TEST_P(ArrangerSubpagesAppTest, AVariationAfterAnIntroReachesTheArranger)
{
    CInstrumentQL& ql = QL();
    const BYTE change = static_cast<BYTE>(0xC0 | ql.m_Control.m_StyleChannel);
    CMiruvoView* main = Open(ARRANGER_PAGE_MIXER);
    ASSERT_NE(nullptr, main);
    Flush();
    auto count = [](const std::vector<Bytes>& messages, const Bytes& want) {
        return std::count(messages.begin(), messages.end(), want);
    };
    PanelClick(main, 390, 234);  // Intro 1
    EXPECT_EQ(1, count(Flush(), {change, 66}));
    ASSERT_TRUE(m_Peer->State().intro);
    PanelClick(main, 509, 129);  // Variation 3
    const std::vector<Bytes> sent = Flush();
    EXPECT_EQ(1, count(sent, {change, 8}));
    EXPECT_EQ(2, m_Peer->State().variation);
    EXPECT_TRUE(m_Peer->State().intro);
    EXPECT_EQ(2, ql.m_Control.m_Variation);
    EXPECT_EQ(1, ql.m_Control.m_IntroArmed);
}

INSTANTIATE_TEST_SUITE_P(Models, ArrangerSubpagesAppTest, ::testing::Values(QLModel::QL4m, QLModel::QL3, QLModel::QL6),
                         [](const ::testing::TestParamInfo<QLModel>& info) {
                             return std::string(info.param == QLModel::QL4m  ? "QL4m"
                                                : info.param == QLModel::QL3 ? "QL3"
                                                                             : "QL6");
                         });
