// The Main page of the arranger's first tone part (UP 1), which the start-up opens in the modes that
// play the tone parts: drawn first while the operation mode's sends still run on the arranger's
// job thread, it shows the part's MIDI channel once the sends have set it, without being switched
// away from and back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QScreen>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/InstrumentPause.h"
#include "app/main/CAppCommands.h"
#include "app/main/CVexaApp.h"
#include "app/shared/OperationMode.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelDisplay.h"
#include "app/ui/panel/CPanelWindows.h"
#include "platform/thread/UIThread.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CQLArrangerPeer.h"

namespace {

constexpr int kUpper1 = 16;  // the first tone part
constexpr int kChannelDisplay = 1;

// The arranger's sends wait at their first pause until released (bounded); the user-interface
// thread's pauses pass. Released, the pauses are those in force before.
std::atomic<bool> g_Held{false};
void HeldPause(DWORD)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!IsUIThread() && g_Held.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

struct HeldPauses {
    HeldPauses() : previous(SetInstrumentPause(HeldPause)) { g_Held.store(true); }
    ~HeldPauses()
    {
        g_Held.store(false);
        SetInstrumentPause(previous);
    }
    InstrumentPauseFunction previous;
};

class PartPageStartTest : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override
    {
        g_Held.store(false);
        if (m_App)
            m_App->m_App.PrepareExit(true);
        m_Vexa.EndApp();
        m_QL.Close();
    }
    void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            PumpUIThread();
            QApplication::processEvents();
        }
    }
    // The display's rectangle of the page as the window shows it now (not drawn anew) and as a new
    // drawing of the page shows it.
    std::pair<QImage, QImage> ShownAndDrawn(CMiruvoView* view, const CPanelDisplay* display)
    {
        const RECT& area = display->GetRedrawRect();
        const CRect window = view->WindowRect(area.left, area.top, area.right, area.bottom);
        const QRect rect(window.left, window.top, window.Width(), window.Height());
        QWidget* viewport = view->viewport();
        const QPoint at = viewport->mapTo(m_App->GetMainFrame(), rect.topLeft());
        const QImage shown = m_App->GetMainFrame()
                                 ->screen()
                                 ->grabWindow(m_App->GetMainFrame()->winId(), at.x(), at.y(), rect.width(), rect.height())
                                 .toImage();
        const QImage drawn = viewport->grab(rect).toImage();
        return {shown.convertToFormat(QImage::Format_RGB32), drawn.convertToFormat(QImage::Format_RGB32)};
    }

    VexaWorld m_Vexa;
    CQLArrangerPeer m_QL;
    NoPauses m_NoPauses;
    CVexaApp* m_App = nullptr;
};

} // namespace

TEST_P(PartPageStartTest, TheToneMainPageShowsItsChannelOnceTheModesSendsSetIt)
{
    const int mode = GetParam();
    m_QL.OpenVirtual("QL-4m");
    m_Vexa.StoreSettings([mode](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
        VexaWorld::Enable(settings, INSTRUMENT_QL_4M, "QL-4m");
        settings.m_OperationMode.store(mode);
        settings.m_WindowRect = {0, 0, 1280, 800};
    });
    CVexaApp& app = m_Vexa.MakeApp();
    // The arranger asks which groups to send at the end of the start (dialog 812): all.
    m_Vexa.World().Modals().Push([](QDialog* dialog) { ClickDlgItem(dialog, IDOK); });
    CInstrumentQL* arranger = nullptr;
    CMiruvoView* page = nullptr;
    std::string first;
    {
        HeldPauses held;
        ASSERT_TRUE(app.InitInstance());
        m_App = &app;
        arranger = &app.m_App.m_ArrangersQL[0];
        page = app.GetCommands()->GetPanels()->FindInstrumentView(INSTRUMENT_QL_4M, VIEW_KIND_PART_MAIN, kUpper1, -1);
        ASSERT_NE(nullptr, page);
        // Drawn while the sends wait.
        Settle();
        first = page->GetDisplay(kChannelDisplay)->GetText(arranger).GetString();
    }
    ASSERT_TRUE(arranger->WaitForJobs(60000));
    for (int tick = 0; tick < kDisplayRound; ++tick) {
        app.m_App.OnDisplayTimer();
        Settle();
    }
    char channel[4];
    std::snprintf(channel, sizeof channel, "%02d", arranger->m_Parts[kUpper1]->GetRxChannel() + 1);
    // The sends set the channel after the first drawing.
    EXPECT_NE(channel, first);
    EXPECT_EQ(channel, std::string(page->GetDisplay(kChannelDisplay)->GetText(arranger).GetString()));
    const auto [shown, drawn] = ShownAndDrawn(page, page->GetDisplay(kChannelDisplay));
    EXPECT_EQ(drawn, shown);
}

INSTANTIATE_TEST_SUITE_P(Modes, PartPageStartTest,
                         ::testing::Values(OPERATION_MODE_STYLES_THRU, OPERATION_MODE_SONGS_INSTRUMENT,
                                           OPERATION_MODE_SONGS_THRU),
                         [](const ::testing::TestParamInfo<int>& info) { return "Mode" + std::to_string(info.param); });
