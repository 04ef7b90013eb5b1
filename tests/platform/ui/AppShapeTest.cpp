// The program's shape: main() makes the one application object on the main thread (never a static
// object, whose Qt application would be torn down after Qt's own statics); its window members are
// made after the Qt application; Run is Qt's event loop, which drains the UI thread's queue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include <QApplication>
#include <QVBoxLayout>

#include "platform/thread/Thread.h"
#include "platform/ui/Ui.h"

namespace {

constexpr UINT TM_UI_TEST_STEP = WM_APP + 0x40;

class CStepDialog : public CDialog {
public:
    CStepDialog() : CDialog(700) {}

protected:
    void BuildDialog() override
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(AddButton(IDOK, "OK", true));
    }
};

class CShapeApp : public CWinApp {
public:
    CShapeApp() : CWinApp("VEXA") {}

    CStepDialog m_Dialog;  // a window member, made after the Qt application
    int m_Steps = 0;
    bool m_StepsOnUi = true;

protected:
    void OnStep(WPARAM wParam, LPARAM)
    {
        ++m_Steps;
        m_StepsOnUi = m_StepsOnUi && IsUIThread();
        if (wParam == 3) {
            ModalScript script;
            script.PushClick(IDOK);
            m_DialogResult = static_cast<int>(m_Dialog.DoModal());
            Quit(7);
        }
    }

public:
    int m_DialogResult = 0;

    DECLARE_THREAD_MESSAGE_MAP()
};

BEGIN_THREAD_MESSAGE_MAP(CShapeApp, CWinThread)
    ON_THREAD_MESSAGE(TM_UI_TEST_STEP, OnStep)
END_THREAD_MESSAGE_MAP()

const bool g_Offscreen = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return true;
}();

}  // namespace

TEST(ApplicationShape, RunDrainsMessagesPostedFromOtherThreads)
{
    ASSERT_TRUE(g_Offscreen);
    CShapeApp app;
    ASSERT_EQ(AfxGetApp(), &app);
    ASSERT_TRUE(IsUIThread());
    std::thread worker([] {
        for (WPARAM step = 1; step <= 3; ++step)
            EXPECT_TRUE(PostThreadMessage(GetUIThreadId(), TM_UI_TEST_STEP, step, 0));
    });
    worker.join();
    EXPECT_EQ(app.Run(), 7);
    EXPECT_EQ(app.m_Steps, 3);
    EXPECT_TRUE(app.m_StepsOnUi);
    EXPECT_EQ(app.m_DialogResult, IDOK);
}

TEST(ApplicationShape, TheQtApplicationLivesAsLongAsTheApplicationObject)
{
    {
        CShapeApp app;
        EXPECT_NE(QApplication::instance(), nullptr);
        EXPECT_TRUE(IsUIThread());
    }
    EXPECT_EQ(QApplication::instance(), nullptr);
    EXPECT_EQ(AfxGetApp(), nullptr);
}
