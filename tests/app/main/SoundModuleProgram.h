// The program started with the simulated Cantara-2 sound module (virtual back-end) as its only
// instrument: the fixture of the tests that drive the module's panel pages.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include "app/main/CAppCommands.h"
#include "app/main/CVexaApp.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/panel/CPanelWindows.h"
#include "platform/thread/UIThread.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/peers/CCantaraPeer.h"
#include "tests/support/Screenshot.h"

class SoundModuleProgramTest : public ::testing::Test {
protected:
    // The operation mode the program starts in.
    virtual int StartMode() const { return OPERATION_MODE_SONG_EDITOR; }

    void SetUp() override
    {
        m_Cantara.OpenVirtual("Cantara-2");
        const int mode = StartMode();
        m_Vexa.StoreSettings([mode](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
            VexaWorld::Enable(settings, 0, "Cantara-2");
            settings.m_WindowRect = {0, 0, 1280, 800};
            settings.m_OperationMode.store(mode);
        });
        CVexaApp& app = m_Vexa.MakeApp();
        ASSERT_TRUE(app.InitInstance());
        m_App = &app;
        Settle();
    }
    void TearDown() override
    {
        if (m_App)
            m_App->m_App.PrepareExit(true);
        m_Vexa.EndApp();
        m_Cantara.Close();
    }

    // What the threads posted to the user-interface thread, and the windows' events.
    void Settle()
    {
        for (int i = 0; i < 10; ++i) {
            PumpUIThread();
            QApplication::processEvents();
        }
    }
    CInstrument& Module() { return m_App->m_App.m_SoundModule; }
    CPanelWindows* Panels() { return m_App->GetCommands()->GetPanels(); }
    // The window with the message window put away.
    void Grab(const char* name)
    {
        m_App->ShowOutputPane(false, 0);
        Settle();
        GrabWindow(m_App->GetMainFrame(), name);
    }

    VexaWorld m_Vexa;
    CCantaraPeer m_Cantara;
    NoPauses m_NoPauses;
    CVexaApp* m_App = nullptr;
};
