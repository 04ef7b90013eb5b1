// An application object and its own empty profile for each test, and a log to read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/core/Core.h"
#include "suite/Miruvo.h"
#include "tests/platform/profile/ProfileTestFolder.h"

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NameOfTool = "VEXA";
        SelectRegistryProfile();
    }
    void TearDown() override { LogFileStop(); }

    // Starts the log in the profile folder; LogText() reads what it holds.
    void StartLog()
    {
        CString directory(m_Folder.Path() + "/log");
        CString run;
        LogFileStart(true, &directory, "VEXA", &m_LogPath, &run, nullptr);
    }
    std::string LogText()
    {
        LogFileStop();
        std::ifstream in(m_LogPath.GetString(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ProfileTestFolder m_Folder;
    CMiruvoApp m_App;
    CString m_LogPath;
};
