// The arranger's subpages drawn and clicked over extreme values while the simulated arranger's
// replies and panel reports arrive: its status, style and performance selections and new name
// lists are evaluated on the arranger's threads as the user-interface thread reads and writes the
// same values. Also under the thread sanitizer.
#include <QApplication>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/arranger/ArrangerPages.h"
#include "tests/app/ui/panel/ArrangerPagesSupport.h"

// Qt converts large pictures on its own thread pool, handing them over by means the thread
// sanitizer cannot see (Qt is not instrumented): what Qt allocates and frees itself is left out.
// The program's own reads and writes are all checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Gui.so.6\ncalled_from_lib:libQt6Core.so.6\n";
}

namespace {

struct StyleKey {
    int number;
    BYTE msb, lsb;
};

} // namespace

class ArrangerPagesThreadsTest : public ArrangerPagesTest {};

TEST_F(ArrangerPagesThreadsTest, TheSubpagesWhileTheArrangersRepliesArrive)
{
    Start(QLModel::QL6, 1);
    // The thread that evaluates the arranger's replies, as the program starts it.
    m_Arranger.StartProcessThread(&m_App);
    ASSERT_NE(nullptr, m_Arranger.GetProcessingThread());
    CArrangerControl& c = m_Arranger.m_Control;
    CPerformanceLists& lists = m_Arranger.m_PerformanceLists;
    std::vector<StyleKey> styles;
    {
        auto data = m_Arranger.LockData();
        for (int i = 0; i < m_Arranger.GetStyleCount(0) && i < 40; ++i) {
            const STYLE_TYPE* style = m_Arranger.GetStyle(i, 0);
            styles.push_back({style->Number, static_cast<BYTE>(style->BankMSB), static_cast<BYTE>(style->BankLSB)});
        }
    }
    ASSERT_GE(styles.size(), 3u);
    lists.SetModeValue(PERFORMANCE_MODE_NAMES);
    for (int i = 0; i < 999; ++i)
        lists.SetReceivedName(i, "Performance with a name longer than twenty characters");
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("List performance " + std::to_string(i));

    // A style picked on the arranger's panel reaches the selection: the replies are evaluated.
    ASSERT_TRUE(m_QLPeer->PanelSelectStyle(styles[2].number, styles[2].msb, styles[2].lsb, QLReport::DataSet5));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto selected = [&] {
        auto data = m_Arranger.LockData();
        return c.m_SelectedKind == 0 && c.m_SelectedIndex == 2;
    };
    while (!selected() && std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(selected());

    // The musician on the arranger's panel, until the pages are done.
    std::atomic<bool> done{false};
    std::atomic<int> reports{0};
    std::thread panel([&] {
        for (int n = 0; !done.load(); ++n) {
            bool sent = false;
            switch (n % 5) {
            case 0:
                sent = m_QLPeer->PanelSendStatus();
                break;
            case 1: {
                const StyleKey& key = styles[static_cast<size_t>(n) % styles.size()];
                sent = m_QLPeer->PanelSelectStyle(key.number, key.msb, key.lsb, QLReport::DataSet5);
                break;
            }
            case 2:
                sent = m_QLPeer->PanelSelectPerformance(n % 999, n % 2 ? QLReport::DataSet5 : QLReport::Channel);
                break;
            case 3:
                sent = m_QLPeer->PanelSendPartSwitches();
                break;
            default:
                sent = n % 50 == 4 && m_QLPeer->PanelLoadList(n % 8, "List " + std::to_string(n), names);
                break;
            }
            if (sent)
                reports.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    const ArrangerExtreme extremes[] = {{0, 5000, 2, 5000, 2, 5000}, {300, -1, -1, -7, -3, -1}};
    for (const ArrangerExtreme& e : extremes) {
        for (int subpage : {ARRANGER_PAGE_MIXER, ARRANGER_PAGE_STYLES, ARRANGER_PAGE_PERFORMANCES, ARRANGER_PAGE_SETUP}) {
            SCOPED_TRACE(subpage);
            SetExtreme(e);
            CMiruvoView* view = Page(4, subpage);
            if (!view) {
                ADD_FAILURE() << "no view";  // the panel thread is still to be joined
                continue;
            }
            // Hot spots that open dialogs or change lists are left to their own tests.
            ClickAllOver(view, 149, 131, subpage == ARRANGER_PAGE_PERFORMANCES ? 550 : 800, true);
        }
    }
    done.store(true);
    panel.join();
    Sent();
    EXPECT_GT(reports.load(), 0);
    m_Arranger.StopProcessThread();
    EXPECT_EQ(0u, m_QLPeer->Refused());
}
