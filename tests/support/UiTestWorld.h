// The test world of window tests: TestWorld, and besides modal windows answered by script
// (Modals(): a window without an answer is closed with IDCANCEL and counted, so no test blocks),
// file dialogs answered by script (FileDialogs(): cancelled once the script ends), the desktop's open
// and beep recorded (Shell()). Before and after, the registries of the window layers are emptied as
// well: bitmap and cursor resources. The Qt application is the test program's (UiTestApp.h, or one
// of its own); the world makes none.
#pragma once

#include "platform/ui/ModalScript.h"
#include "platform/ui/ScriptedFileDialogs.h"
#include "platform/ui/ScriptedShell.h"
#include "tests/support/TestWorld.h"

// Empties the registries of platform/gdi and platform/ui.
void ResetWindowRegistries();

class UiTestWorld : public TestWorld {
public:
    UiTestWorld();
    ~UiTestWorld() override;

    ModalScript& Modals() { return *m_Modals; }
    ScriptedFileDialogs& FileDialogs() { return *m_FileDialogs; }
    ScriptedShell& Shell() { return *m_Shell; }

private:
    std::unique_ptr<ModalScript> m_Modals;
    std::unique_ptr<ScriptedFileDialogs> m_FileDialogs;
    std::unique_ptr<ScriptedShell> m_Shell;
};

// The fixture of window tests that run in a world.
class UiWorldTest : public ::testing::Test {
protected:
    UiTestWorld m_World;
};
