/*
 * Builds the one application object when gtest sets up its environments and destroys it at their
 * teardown, so TestApp() is null outside that span. Messages go through a replaceable hook; with
 * none set, the answer is FALSE.
 */
#include "tests/support/UiTestApp.h"

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "platform/ui/Ui.h"

namespace {

std::function<int(MSG*)> g_PreTranslate;

class TestApplication : public CWinApp {
public:
    TestApplication() : CWinApp("VEXA") {}

    BOOL PreTranslateMessage(MSG* msg) override { return g_PreTranslate ? g_PreTranslate(msg) : FALSE; }
};

std::unique_ptr<TestApplication> g_App;

class UiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The last argument, 0, keeps a platform already chosen in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        g_App = std::make_unique<TestApplication>();
    }
    void TearDown() override { g_App.reset(); }
};

[[maybe_unused]] ::testing::Environment* const g_Environment =
    ::testing::AddGlobalTestEnvironment(new UiEnvironment);

}  // namespace

CWinApp* TestApp()
{
    return g_App.get();
}

void SetTestPreTranslate(std::function<int(MSG*)> hook)
{
    g_PreTranslate = std::move(hook);
}
