// The world of the program's tests: the window world (UiTestWorld) with the user's data directory
// in its folder (XDG_DATA_HOME), an installation folder for MIRUVO.cfg, a profile made from settings,
// and the program object, made after the world and with its boxes answered by script.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <QDialog>

#include "app/application/CMiruvoApp.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/COutputMIDI.h"
#include "app/main/CVexaApp.h"
#include "platform/base/MessageBox.h"
#include "platform/thread/CEvent.h"
#include "platform/thread/ThreadPayload.h"
#include "suite/LogFile.h"
#include "tests/support/UiTestWorld.h"

// Sets an environment variable for the life of the object.
class EnvironmentSetting {
public:
    EnvironmentSetting(const char* name, const std::string& value) : m_Name(name)
    {
        if (const char* old = std::getenv(name))
            m_Old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvironmentSetting()
    {
        if (m_Old)
            ::setenv(m_Name.c_str(), m_Old->c_str(), 1);
        else
            ::unsetenv(m_Name.c_str());
    }
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    std::string m_Name;
    std::optional<std::string> m_Old;
};

// Whether a thread has taken what was posted to it so far (it took a call posted after it, within
// ten seconds).
inline bool ThreadReached(DWORD threadId)
{
    CEvent reached{true, false};
    return threadId && PostThreadCall(threadId, [&reached] { reached.SetEvent(); }) &&
           WaitForSingleObject(&reached, 10000) == WAIT_OBJECT_0;
}

// Runs the step until the condition holds or the time is up: for what threads and instruments do in
// their own time, however loaded the machine. Whether it held.
inline bool WaitUntil(const std::function<void()>& step, const std::function<bool()>& condition,
                      int milliseconds = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        step();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Whether what was handed to the output thread so far has gone out.
inline bool OutputSent(COutputMIDI* output)
{
    return output && ThreadReached(output->m_nThreadID);
}

// Whether what the instruments' MIDI threads were handed so far has gone out: every input thread
// (which passes part values on to its own or another instrument's output thread) has taken what
// it was given, then every output thread has sent it. An instrument without its threads is left.
inline bool InstrumentsSent(std::initializer_list<CInstrument*> instruments)
{
    for (CInstrument* instrument : instruments)
        if (CInputMIDI* input = instrument ? instrument->GetInputThread() : nullptr)
            if (!ThreadReached(input->m_nThreadID))
                return false;
    for (CInstrument* instrument : instruments)
        if (COutputMIDI* output = instrument ? instrument->GetOutputThread() : nullptr)
            if (!OutputSent(output))
                return false;
    return true;
}

// Every file of the folders, with its contents.
inline std::map<std::string, std::string> FilesIn(const std::vector<std::string>& folders)
{
    std::map<std::string, std::string> files;
    for (const std::string& folder : folders) {
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
            if (entry.is_regular_file())
                files[entry.path().string()] = ReadWholeFile(entry.path().string());
    }
    return files;
}

class VexaWorld {
public:
    // The notice that offers the check of an arranger's MIDI settings.
    static constexpr int kMidiCheckNotice = 2;

    VexaWorld()
        : m_Offscreen("QT_QPA_PLATFORM", "offscreen"), m_Data("XDG_DATA_HOME", m_World.File("data")),
          m_Runtime("XDG_RUNTIME_DIR", m_World.File("runtime"))
    {
        std::filesystem::create_directories(InstallDir());
        std::filesystem::create_directories(m_World.File("runtime"));
        std::filesystem::permissions(m_World.File("runtime"), std::filesystem::perms::owner_all);
    }

    UiTestWorld& World() { return m_World; }
    // The user's data directory of the program: the default system data directory.
    std::string DataDir() const { return m_World.File("data") + "/VEXA"; }
    std::string DataFile(const std::string& name) const { return DataDir() + "/" + name; }
    std::string InstallDir() const { return m_World.File("install"); }
    std::string LogDir() const { return m_World.File("logs"); }
    // The texts (after the time fields) of the log file that "-logfile -logname LogDir()" writes,
    // in order; empty while there is none.
    std::vector<std::string> LogFileTexts() const
    {
        std::vector<std::string> texts;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(LogDir(), error)) {
            if (entry.path().filename() != "Logfile.csv")
                continue;
            std::string text = ReadWholeFile(entry.path().string());
            size_t start = 0;
            while (start < text.size()) {
                size_t end = text.find('\n', start);
                if (end == std::string::npos)
                    end = text.size();
                std::string line = text.substr(start, end - start);
                size_t field = line.find(" ; ;");
                texts.push_back(field == std::string::npos ? line : line.substr(field + 4));
                start = end + 1;
            }
        }
        return texts;
    }

    void WriteStartupConfig(const std::string& text) { WriteWholeFile(InstallDir() + "/MIRUVO.cfg", text); }

    // A complete profile: every instrument and controller disabled, then edit.
    void StoreSettings(const std::function<void(CWorkspaceSettings&, APP_STORED_VALUES&)>& edit = {})
    {
        CWorkspaceSettings settings;
        APP_STORED_VALUES values;
        for (INSTRUMENT_SETTINGS& record : settings.m_Instruments) {
            record.m_Enabled = 0;
            // The offer to check an arranger's MIDI settings was answered "Start never" before.
            record.m_NoticeBits[kMidiCheckNotice] = 0xFFFF;
        }
        if (edit)
            edit(settings, values);
        ASSERT_TRUE(settings.SaveToRegistry(false, &values));
        TestProfile::Reopen();
    }
    // An instrument enabled with the device of this name for IN and OUT.
    static void Enable(CWorkspaceSettings& settings, int id, const char* device)
    {
        INSTRUMENT_SETTINGS* record = settings.GetInstrumentSettings(id);
        record->m_Enabled = 1;
        record->m_MidiInDeviceName = device;
        record->m_MidiOutDeviceName = device;
    }
    CWorkspaceSettings LoadSettings()
    {
        TestProfile::Reopen();
        CWorkspaceSettings settings;
        APP_STORED_VALUES values;
        settings.LoadFromRegistry(&values);
        return settings;
    }

    // The program, made after the world (its Qt application is its own); boxes answered by script
    // from then on.
    CVexaApp& MakeApp(const std::string& commandLine = "VEXA")
    {
        m_App = std::make_unique<CVexaApp>();
        m_App->SetProgramPath(InstallDir() + "/VEXA");
        m_App->SetCommandLine(commandLine);
        m_Boxes = std::make_unique<ScriptedMessageBoxes>();
        return *m_App;
    }
    CVexaApp& App() { return *m_App; }
    ScriptedMessageBoxes& Boxes() { return *m_Boxes; }
    // Ends the program as main() does after its loop (shutdown unless it ran), then drops it.
    int EndApp()
    {
        int result = m_App ? m_App->ExitInstance() : 0;
        m_Boxes.reset();
        m_App.reset();
        return result;
    }
    ~VexaWorld()
    {
        if (m_App)
            EndApp();
    }

private:
    UiTestWorld m_World;
    EnvironmentSetting m_Offscreen;
    EnvironmentSetting m_Data;
    EnvironmentSetting m_Runtime;
    std::unique_ptr<CVexaApp> m_App;
    std::unique_ptr<ScriptedMessageBoxes> m_Boxes;
};
