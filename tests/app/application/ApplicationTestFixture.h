// An application object in a test world (its own empty profile) for each test, and a log to read
// back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/application/Application.h"
#include "suite/Miruvo.h"
#include "tests/support/TestWorld.h"

class ApplicationTest : public WorldTest {
protected:
    void SetUp() override
    {
        NameOfTool = "VEXA";
        SelectRegistryProfile();
    }

    // Starts the log in the profile folder; LogText() reads what it holds.
    void StartLog()
    {
        CString directory(m_Profile.Path() + "/log");
        CString run;
        LogFileStart(true, &directory, "VEXA", &m_LogPath, &run, nullptr);
    }
    std::string LogText()
    {
        LogFileStop();
        return ReadWholeFile(m_LogPath.GetString());
    }

    TestProfile& m_Profile = m_World.Profile();
    CMiruvoApp m_App;
    CString m_LogPath;
};
