// The program's shape: one static application object whose members are windows, constructed
// before main; Run is Qt's event loop, which drains the UI thread's queue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include <QVBoxLayout>

#include "platform/thread/Thread.h"
#include "platform/ui/Ui.h"

namespace {

constexpr UINT TM_UI_TEST_STEP = WM_APP + 0x40;

class CStepDialog : public CDialog {
public:
    CStepDialog() : CDialog(700) {}

protected:
    // The button carries IDOK so that the click scripted in OnStep finds it and ends DoModal.
    void BuildDialog() override
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(AddButton(IDOK, "OK", true));
    }
};

class CStaticApp : public CWinApp {
public:
    CStaticApp() : CWinApp("VEXA") {}

    CStepDialog m_Dialog;  // a window member, made after the Qt application
    int m_Steps = 0;
    // Once false it stays false, so a single step off the UI thread is enough to fail the test.
    bool m_StepsOnUi = true;

protected:
    // Steps 1 and 2 only count. Step 3 also runs a modal dialog from inside a message handler,
    // then calls Quit(7), which makes Run return 7.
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

BEGIN_THREAD_MESSAGE_MAP(CStaticApp, CWinThread)
    ON_THREAD_MESSAGE(TM_UI_TEST_STEP, OnStep)
END_THREAD_MESSAGE_MAP()

const bool g_Offscreen = [] {
    // Must stand above theApp: objects of one source file are constructed in order of definition,
    // and Qt reads the variable when its application is made. The last argument 0 keeps a platform
    // already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return true;
}();

CStaticApp theApp;

}  // namespace

TEST(StaticApplication, RunDrainsMessagesPostedFromOtherThreads)
{
    ASSERT_EQ(AfxGetApp(), &theApp);
    ASSERT_TRUE(IsUIThread());
    std::thread worker([] {
        for (WPARAM step = 1; step <= 3; ++step)
            EXPECT_TRUE(PostThreadMessage(GetUIThreadId(), TM_UI_TEST_STEP, step, 0));
    });
    // The worker has ended before Run starts, so all three messages are already waiting in the
    // queue.
    worker.join();
    EXPECT_EQ(theApp.Run(), 7);
    EXPECT_EQ(theApp.m_Steps, 3);
    EXPECT_TRUE(theApp.m_StepsOnUi);
    EXPECT_EQ(theApp.m_DialogResult, IDOK);
}
