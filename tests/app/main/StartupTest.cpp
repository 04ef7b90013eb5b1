// The program starts with the simulated sound module and arranger as its instruments (virtual
// back-end), and ends again: the order of start-up, the threads, ports, loop probes and THRU, the
// files written at exit, the threads ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CMessageThread.h"
#include "app/instruments/COutputMIDI.h"
#include "app/instruments/InstrumentPause.h"
#include "app/main/CVexaApp.h"
#include "app/shared/ThreadMessages.h"
#include "app/songs/CPlayThread.h"
#include "app/ui/dialogs/CDialogTransfer.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/FrameIds.h"
#include "platform/midi/VirtualMidi.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/UIThread.h"
#include "suite/Callbacks.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CCantaraPeer.h"
#include "tests/peers/CQLArrangerPeer.h"

namespace {

using Bytes = std::vector<BYTE>;

bool Contains(const std::vector<Bytes>& messages, const Bytes& message)
{
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

// The position of the first line holding part, from `from` on; -1 when none.
int Find(const std::vector<std::string>& lines, const std::string& part, int from = 0)
{
    for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i)
        if (lines[static_cast<size_t>(i)].find(part) != std::string::npos)
            return i;
    return -1;
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Cantara.OpenVirtual("Cantara-2");
        m_QL.OpenVirtual("QL-4m");
        m_Vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
            VexaWorld::Enable(settings, 0, "Cantara-2");
            VexaWorld::Enable(settings, 1, "QL-4m");
        });
    }
    void TearDown() override
    {
        m_Vexa.EndApp();
        m_Cantara.Close();
        m_QL.Close();
    }

    VexaWorld m_Vexa;
    CCantaraPeer m_Cantara;
    CQLArrangerPeer m_QL;
};

} // namespace

TEST_F(StartupTest, BringsInstrumentsThreadsAndPortsUpInOrder)
{
    CVexaApp& app = m_Vexa.MakeApp("VEXA -logfile -logname \"" + m_Vexa.LogDir() + "\"");
    ASSERT_TRUE(app.InitInstance());
    CMiruvoApp& model = app.m_App;
    EXPECT_EQ(model.m_TaskState.load(), 1);
    EXPECT_EQ(model.m_StartingUp.load(), 0);
    EXPECT_TRUE(model.m_EventStartupDone.IsSet());
    EXPECT_EQ(model.m_MidiActive.load(), 1);
    EXPECT_EQ(model.m_MidiOutActive.load(), 1);
    EXPECT_FALSE(model.m_InitialConfigPending);

    // Threads bound to their instruments, the ports open; nothing for the disabled ones.
    for (int id : {0, 1}) {
        CInstrument* instrument = model.FindInstrument(id);
        ASSERT_NE(instrument->GetInputThread(), nullptr) << id;
        ASSERT_NE(instrument->GetOutputThread(), nullptr) << id;
        EXPECT_EQ(instrument->GetInputThread()->GetInstrument(), instrument);
        EXPECT_NE(instrument->GetInputThread()->GetReady(), 0);
        EXPECT_TRUE(instrument->GetOutputThread()->IsInitialised());
        EXPECT_TRUE(instrument->ArePortsOpen(true, true)) << id;
        EXPECT_EQ(instrument->GetInputThread()->GetThreadName(), "MIDI IN:  " + std::string(instrument->m_ModelName));
    }
    for (int id : {2, 3, -101, -102, -103})
        EXPECT_EQ(model.FindInstrument(id)->GetInputThread(), nullptr) << id;
    EXPECT_TRUE(model.AreAllInstrumentsConnected());
    EXPECT_EQ(model.CountClosedPorts(), 0);
    ASSERT_NE(model.m_pMessageThread, nullptr);

    // The loop probe reached the sound module (its processing thread probes the arranger
    // itself), and internal THRU is on.
    ASSERT_TRUE(m_Cantara.WaitForTrace(1));
    EXPECT_TRUE(Contains(m_Cantara.Received(), Bytes{0xF0, 0x5F, 0x02, 0x00, 0xF7}));
    EXPECT_NE(model.m_SoundModule.GetInputThread()->GetThruMode(), 0);

    // The documented order of the log lines.
    std::vector<std::string> lines = m_Vexa.LogFileTexts();
    int at = 0;
    for (const char* line :
         {"Logfile started", "File Version 1.0  Build 0", "Read Registry start", "Read Registry complete",
          "Further bitmaps for the Panel loaded", "Title of MainFrame initialized", "Callbacks Set",
          "Path of system files checked", "Display Scaled", "Mainframe successfully opened",
          "Loading Patch Charts ...", "Allocate memory for instruments started", "    Insert instrument 3",
          "Start the MIDI threads", "Initialization of instruments done.", "Initialize data for General MIDI 1 and 2",
          "Allocate the external MIDI controllers", "Initialization of controllers done.",
          "Read settings of MIDI controllers started ...", "Check MIDI Devices started ...", "==> 2 MIDI OUT Devices found",
          "Check MIDI Devices done", "Increase Process Priority from Normal to High Priority",
          "Read substitution tables started ...", "Read favorite ranking of sounds started ...",
          "Read external styles started ...", "Read user-defined instruments started",
          "MIDI Ports will be activated and opened", "Set Mode of Instruments", "Enter Operation Mode of Instrument",
          "Read configuration from instrument and set specific parameters",
          "Read configuration of the instruments completed", "Miruvo App: Init Instance: Task completed!"}) {
        int found = Find(lines, line, at);
        EXPECT_GE(found, 0) << "missing or out of order: " << line;
        if (found >= 0)
            at = found + 1;
    }
    // The patch-name scripts went to the user's data directory.
    EXPECT_TRUE(std::filesystem::exists(m_Vexa.DataFile("Temp/CubasePatchNames Tones.txt")));
    EXPECT_TRUE(std::filesystem::exists(m_Vexa.DataFile("Temp/CubasePatchNames Styles.txt")));
    EXPECT_EQ(std::string(CInstrumentQL::StyleScriptPath()), m_Vexa.DataFile("Temp/CubasePatchNames Styles.txt"));
}

TEST_F(StartupTest, ThePlaybackReportsAndTheConnectCallbackReachTheProgram)
{
    CVexaApp& app = m_Vexa.MakeApp();
    ASSERT_TRUE(app.InitInstance());
    CMiruvoApp& model = app.m_App;
    ASSERT_EQ(model.m_TaskState.load(), 1);
    // The playback thread's reports arrive as UI messages and go to the transport in an editor
    // mode; in the other modes they are ignored.
    model.m_Settings.m_OperationMode.store(OPERATION_MODE_SONG_EDITOR);
    ASSERT_TRUE(::PostThreadMessage(GetUIThreadId(), TM_UI_PLAY_STATUS, 0x10 | PLAY_STATUS_STARTED, 0));
    PumpUIThread();
    EXPECT_EQ(model.m_TaskState.load(), 2);
    ASSERT_TRUE(::PostThreadMessage(GetUIThreadId(), TM_UI_PLAY_STATUS, PLAY_STATUS_STOPPED, 0));
    PumpUIThread();
    EXPECT_EQ(model.m_TaskState.load(), 1);
    model.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);
    ASSERT_TRUE(::PostThreadMessage(GetUIThreadId(), TM_UI_PLAY_STATUS, PLAY_STATUS_STARTED, 0));
    PumpUIThread();
    EXPECT_EQ(model.m_TaskState.load(), 1);

    // MIRUVO's connect-device callback: the QL-4m's ports are there; another model is refused.
    m_Vexa.Boxes().Clear();
    EXPECT_EQ(ConnectDevice(0, INSTRUMENT_QL_4M), 1);
    EXPECT_EQ(ConnectDevice(0, INSTRUMENT_QL_3), 0);
    ASSERT_EQ(m_Vexa.Boxes().Count(), 1u);
    EXPECT_EQ(m_Vexa.Boxes().Shown()[0].text, "Selected instrument not supported!");
    EXPECT_EQ(ConnectDevice(2, INSTRUMENT_QL_4M), -1);

    // After the program the callback reaches nothing.
    model.PrepareExit(true);
    m_Vexa.EndApp();
    EXPECT_EQ(ConnectDevice(0, INSTRUMENT_QL_4M), 0);
}

TEST_F(StartupTest, ClosingWritesTheFilesClosesThePortsAndEndsEveryThread)
{
    CVexaApp& app = m_Vexa.MakeApp();
    ASSERT_TRUE(app.InitInstance());
    CMiruvoApp& model = app.m_App;
    std::shared_ptr<CEvent> inputEnded = model.m_SoundModule.GetInputThread()->m_hThread;
    std::shared_ptr<CEvent> outputEnded = model.m_ArrangersQL[0].GetOutputThread()->m_hThread;
    std::shared_ptr<CEvent> messagesEnded = model.m_pMessageThread->m_hThread;
    ASSERT_NE(model.m_EditorPlayer.GetPlayThread(), nullptr);  // started first of all
    EXPECT_EQ(model.m_EditorPlayer.GetPlayThread()->GetThreadName(), "Play Song");
    std::shared_ptr<CEvent> playEnded = model.m_EditorPlayer.GetPlayThread()->m_hThread;

    m_Vexa.Boxes().Clear();
    m_Vexa.Boxes().Push(IDYES);  // "Do you really want to quit?"
    QTimer::singleShot(0, app.GetMainFrame(), [&app] { app.GetMainFrame()->close(); });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(model.m_TaskState.load(), 11);

    // The threads ended (each object is gone once its event is set); the instruments know it.
    EXPECT_TRUE(inputEnded->IsSet());
    EXPECT_TRUE(outputEnded->IsSet());
    EXPECT_TRUE(messagesEnded->IsSet());
    EXPECT_TRUE(playEnded->IsSet());
    EXPECT_EQ(model.m_EditorPlayer.GetPlayThread(), nullptr);
    EXPECT_EQ(model.m_pMessageThread, nullptr);
    for (int id : {0, 1}) {
        EXPECT_EQ(model.FindInstrument(id)->GetInputThread(), nullptr);
        EXPECT_EQ(model.FindInstrument(id)->GetOutputThread(), nullptr);
    }
    EXPECT_EQ(model.m_MidiActive.load(), 0);
    // The system data files in the system data directory.
    for (const char* file : {"Controller.mvd", "Favorites.mvd", "UserInstruments.mvd", "SubTable.mvd"})
        EXPECT_TRUE(std::filesystem::exists(m_Vexa.DataFile(file))) << file;
    // The window's place went into the settings.
    EXPECT_EQ(m_Vexa.LoadSettings().m_WindowRect.width, app.GetMainFrame()->geometry().width());
    EXPECT_EQ(m_Vexa.Boxes().Count(), 1u);  // no second question at exit
    EXPECT_EQ(m_Vexa.EndApp(), 0);
}

// Files that cannot be written at exit (here each target replaced by a folder after the start, so
// that the new version cannot take its place; root writes read-only folders all the same): one box
// names every one of them, so does the log before it closes, and the exit goes on, ending with a
// failure status.
TEST_F(StartupTest, ClosingNamesTheFilesThatCouldNotBeWrittenInOneBox)
{
    const std::string profile = m_Vexa.World().Profile().File();
    const std::string users = m_Vexa.DataFile("UserInstruments.mvd");
    const std::string table = m_Vexa.DataFile("SubTable.mvd");
    const std::string controllers = m_Vexa.DataFile("Controller.mvd");
    const std::string favorites = m_Vexa.DataFile("Favorites.mvd");
    const std::vector<std::vector<std::string>> cases = {
        {profile}, {table}, {favorites}, {users}, {profile, users, table, controllers, favorites}};
    for (const std::vector<std::string>& blocked : cases) {
        SCOPED_TRACE(blocked.size() == 1 ? blocked[0] : "all of them");
        std::filesystem::remove_all(m_Vexa.LogDir());
        CVexaApp& app = m_Vexa.MakeApp("VEXA -logfile -logname \"" + m_Vexa.LogDir() + "\"");
        ASSERT_TRUE(app.InitInstance());
        for (const std::string& target : blocked) {
            std::filesystem::remove_all(target);
            std::filesystem::create_directory(target);
        }
        m_Vexa.Boxes().Clear();
        m_Vexa.Boxes().Push(IDYES);  // "Do you really want to quit?"
        QTimer::singleShot(0, app.GetMainFrame(), [&app] { app.GetMainFrame()->close(); });
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(app.m_App.m_TaskState.load(), 11);

        ASSERT_EQ(m_Vexa.Boxes().Count(), 2u) << m_Vexa.Boxes().LastText();
        const std::string told = m_Vexa.Boxes().LastText();
        EXPECT_EQ(0u, told.find("VEXA could not write these files")) << told;
        for (const std::string& target : blocked)
            EXPECT_NE(told.find("\n   " + target), std::string::npos) << told;
        for (const std::string& file : {profile, users, table, controllers, favorites})
            if (std::find(blocked.begin(), blocked.end(), file) == blocked.end())
                EXPECT_EQ(told.find(file), std::string::npos) << file << " was written";
        // Settings were lost: the program does not end with success.
        EXPECT_EQ(m_Vexa.EndApp(), EXIT_FAILURE);
        const std::vector<std::string> logged = m_Vexa.LogFileTexts();
        const int named = Find(logged, "VEXA could not write these files");
        EXPECT_GE(named, 0) << "the log does not name the files";
        for (const std::string& target : blocked)
            EXPECT_GT(Find(logged, "   " + target, named), named) << target;
        for (const std::string& target : blocked)
            std::filesystem::remove_all(target);
        // The profile of the test again, for the next start.
        m_Vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
            VexaWorld::Enable(settings, 0, "Cantara-2");
            VexaWorld::Enable(settings, 1, "QL-4m");
        });
    }
}

TEST(StartupSettings, TheGlobalSettingsRunComesAfterTheMainWindowWhenTheSettingsAreIncomplete)
{
    struct Case {
        const char* name;
        const char* config;
        bool instruments;
        bool settingsRun;
    } cases[] = {
        {"complete settings", "", true, false},
        {"REGISTRY_IGNORE ON", "REGISTRY_IGNORE ON\n", true, true},
        {"no instrument enabled", "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VexaWorld vexa;
        CCantaraPeer module;
        module.OpenVirtual("Cantara-2");
        vexa.WriteStartupConfig(c.config);
        vexa.StoreSettings([&c](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
            if (c.instruments)
                VexaWorld::Enable(settings, 0, "Cantara-2");
        });
        CVexaApp& app = vexa.MakeApp("VEXA -logfile -logname \"" + vexa.LogDir() + "\"");
        // Without the settings the QL-4m plays alone, without devices: the musician says so.
        if (std::string(c.config).find("IGNORE") != std::string::npos)
            vexa.World().Modals().Push([](QDialog* dialog) { ClickDlgItem(dialog, 1677); });
        // The settings run shows Global Settings: cancelled here.
        if (c.settingsRun)
            vexa.World().Modals().Push([](QDialog* dialog) {
                EXPECT_EQ(dialog->windowTitle().toStdString(), "Global Settings");
                ClickDlgItem(dialog, IDCANCEL);
            });
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(vexa.World().Modals().Unanswered(), 0);
        std::string log;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(vexa.LogDir()))
            if (entry.path().filename() == "Logfile.csv")
                log = ReadWholeFile(entry.path().string());
        size_t window = log.find("Mainframe successfully opened");
        size_t run = log.find("Edit Global Settings ... ");
        ASSERT_NE(window, std::string::npos);
        EXPECT_EQ(run != std::string::npos, c.settingsRun);
        if (run != std::string::npos) {
            EXPECT_GT(run, window);
        }
        EXPECT_EQ(app.m_App.m_RegistryIgnore, std::string(c.config).find("IGNORE") != std::string::npos);
        vexa.EndApp();
        module.Close();
    }
}

TEST(StartupSingleArranger, TheOneEnabledArrangerGetsItsConfigurationAtTheEnd)
{
    VexaWorld vexa;
    CQLArrangerPeer arranger;
    arranger.OpenVirtual("QL-4m");
    vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
        VexaWorld::Enable(settings, 1, "QL-4m");
        settings.m_OperationMode.store(OPERATION_MODE_STYLES_INSTRUMENT);
    });
    // The sends' pauses between messages are not waited for here.
    struct NoPauses {
        NoPauses() : previous(SetInstrumentPause([](DWORD) {})) {}
        ~NoPauses() { SetInstrumentPause(previous); }
        InstrumentPauseFunction previous;
    } noPauses;
    CVexaApp& app = vexa.MakeApp();
    // The arranger asks which groups to send (dialog 812): all it proposes.
    std::string title;
    vexa.World().Modals().Push([&title](QDialog* dialog) {
        title = dialog->windowTitle().toStdString();
        ClickDlgItem(dialog, IDOK);
    });
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(vexa.World().Modals().Shown(), 1);
    EXPECT_FALSE(title.empty());
    CInstrumentQL& ql = app.m_App.m_ArrangersQL[0];
    EXPECT_TRUE(ql.WaitForJobs(60000));
    QApplication::processEvents();
    EXPECT_GT(arranger.CheckedSysEx(), 20u);
    EXPECT_EQ(arranger.WrongChecksums(), 0u);
    // The transfer dialog came and went with the send.
    EXPECT_EQ(app.m_App.m_DlgTransfer->GetSafeHwnd(), nullptr);
    app.m_App.PrepareExit(true);
    vexa.EndApp();
    arranger.Close();
}

// A device that goes while VEXA runs (the cable pulled): the instrument's threads close their ports
// as the port layer tells them, the title shows the blocked state and the log says why; once the
// device is back, "Re-Connect all MIDI Links" opens the ports again and the mark goes.
TEST_F(StartupTest, AnUnpluggedInstrumentBlocksTheTitleUntilReconnectingFindsItAgain)
{
    CVexaApp& app = m_Vexa.MakeApp("VEXA -logfile -logname \"" + m_Vexa.LogDir() + "\"");
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    auto settle = [](auto condition) {
        for (int i = 0; i < 500 && !condition(); ++i) {
            PumpUIThread();
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return condition();
    };
    ASSERT_TRUE(settle([&] { return frame->windowTitle() == QStringLiteral("VEXA"); }))
        << frame->windowTitle().toStdString();
    CInstrument& ql = app.m_App.m_ArrangersQL[0];

    ASSERT_TRUE(VirtualMidi::Unplug("QL-4m"));
    EXPECT_TRUE(settle([&] { return frame->windowTitle() == QStringLiteral("VEXA [MIDI PARTLY BLOCKED]"); }))
        << frame->windowTitle().toStdString();
    EXPECT_FALSE(ql.ArePortsOpen(true, true));
    std::vector<std::string> lines = m_Vexa.LogFileTexts();
    EXPECT_GE(Find(lines, "MIDI IN \"QL-4m\": the device is gone; the port is closed"), 0);
    EXPECT_GE(Find(lines, "MIDI OUT \"QL-4m\": the device is gone; the port is closed"), 0);

    // Back again: the user reconnects.
    m_QL.OpenVirtual("QL-4m");
    frame->OnCmdMsg(ID_MIDI_RECONNECT);
    EXPECT_TRUE(settle([&] { return frame->windowTitle() == QStringLiteral("VEXA"); }))
        << frame->windowTitle().toStdString();
    EXPECT_TRUE(ql.ArePortsOpen(true, true));
    app.m_App.PrepareExit(true);
}
