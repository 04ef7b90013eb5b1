// VEXA (offscreen) on VEXA's JACK client with the vexa_peer program as its sound module, while the
// JACK server (dummy driver, started by the test program's environment in JackStartupTest.cpp)
// stops under it: the user is told once, in a box and in the message window, that the server went
// and how to connect again, and the log file says so; "Re-Connect all MIDI Links" connects again
// once a server runs, and a second stop is told again. A song playing into the module stops with
// the server, as STOP stops it, and plays again after "Re-Connect".
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>

#include "app/instruments/CInputMIDI.h"
#include "app/instruments/COutputMIDI.h"
#include "app/shared/OperationMode.h"
#include "app/shared/TaskState.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/COutputRowModel.h"
#include "app/ui/frame/COutputTab.h"
#include "app/ui/frame/COutputWnd.h"
#include "app/ui/frame/FrameIds.h"
#include "platform/midi/CJackMidiBackend.h"
#include "platform/midi/Midi.h"
#include "platform/thread/UIThread.h"
#include "tests/app/main/GmDrumSong.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CPeerProcess.h"
#include "tests/support/JackEnvironment.h"
#include "tests/support/Screenshot.h"

namespace {

constexpr const char* kTold = "The JACK server has stopped";

bool Has(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

class JackServerLossTest : public ::testing::Test {
protected:
    // The operation mode the program starts in; -1 the stored default.
    virtual int StartMode() const { return -1; }

    void SetUp() override
    {
        SKIP_WITHOUT_JACK();
        std::string why;
        auto backend = CreateJackMidiBackend(&why);
        if (!backend)
            GTEST_SKIP() << "the JACK back-end cannot reach the server: " << why;
        MidiSetBackend(std::move(backend));
        ASSERT_TRUE(m_Peer->Start({"--name", "Cantara", "--cantara"})) << m_Peer->Error();
        m_Vexa.StoreSettings([this](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
            INSTRUMENT_SETTINGS* module = settings.GetInstrumentSettings(INSTRUMENT_SOUND_MODULE);
            module->m_Enabled = 1;
            module->m_MidiInDeviceName = m_Peer->OutPort().c_str();
            module->m_MidiOutDeviceName = m_Peer->InPort().c_str();
            settings.m_WindowRect = {0, 0, 1280, 800};
            if (StartMode() >= 0)
                settings.m_OperationMode.store(StartMode());
        });
        CVexaApp& app = m_Vexa.MakeApp("VEXA -logfile -logname \"" + m_Vexa.LogDir() + "\"");
        ASSERT_TRUE(app.InitInstance());
        m_App = &app;
    }
    void TearDown() override
    {
        if (m_App) {
            m_Vexa.Boxes().Clear();
            m_App->m_App.PrepareExit(true);
        }
        m_Vexa.EndApp();
        m_Peer->Stop();
        // The other tests of the program need the server.
        if (!JackTestEnvironment::SkipReason().empty() || JackTestEnvironment::Server().Running())
            return;
        EXPECT_EQ("", JackTestEnvironment::Server().Start());
    }

    CInstrument& Module() { return m_App->m_App.m_SoundModule; }
    // Runs the user-interface thread until the condition holds (up to 20 s).
    bool RunUntil(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            PumpUIThread();
            QApplication::processEvents();
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::string Title() { return m_App->GetMainFrame()->windowTitle().toStdString(); }
    // The server stops: the module's ports close, the title shows it, and what the module's
    // threads posted on the way has reached the user-interface thread.
    void StopServer()
    {
        JackTestEnvironment::Server().Stop();
        ASSERT_TRUE(RunUntil([this] { return Title() == "VEXA [MIDI BLOCKED]"; })) << Title();
        ASSERT_TRUE(RunUntil([this] { return !Module().ArePortsOpen(false, true) && !Module().ArePortsOpen(true, false); }));
        ASSERT_TRUE(ThreadReached(Module().GetInputThread()->m_nThreadID));
        ASSERT_TRUE(ThreadReached(Module().GetOutputThread()->m_nThreadID));
        PumpUIThread();
        QApplication::processEvents();
    }
    // A server again, the module's program again, and "Re-Connect all MIDI Links".
    void Reconnect()
    {
        m_Peer->Stop();
        ASSERT_EQ("", JackTestEnvironment::Server().Start());
        m_Peer = std::make_unique<CPeerProcess>();
        ASSERT_TRUE(m_Peer->Start({"--name", "Cantara", "--cantara"})) << m_Peer->Error();
        m_App->GetMainFrame()->OnCmdMsg(ID_MIDI_RECONNECT);
        ASSERT_TRUE(RunUntil([this] { return Title() == "VEXA"; })) << Title();
        EXPECT_TRUE(Module().ArePortsOpen(true, true));
    }
    size_t ToldBoxes()
    {
        size_t count = 0;
        for (const MessageBoxRequest& box : m_Vexa.Boxes().Shown())
            count += Has(box.text, kTold) ? 1 : 0;
        return count;
    }
    // The lines of the message window's "General" tab that tell of the stop.
    int ToldLines()
    {
        COutputRowModel* rows = m_App->GetMainFrame()->GetOutputWnd()->GetTab(0)->GetModel();
        int count = 0;
        for (int row = 0; row < rows->rowCount(); ++row)
            for (int column = 0; column < rows->columnCount(); ++column)
                count += Has(rows->CellText(row, column).toStdString(), kTold) ? 1 : 0;
        return count;
    }
    int ToldLogLines()
    {
        int count = 0;
        for (const std::string& line : m_Vexa.LogFileTexts())
            count += Has(line, "The JACK server has stopped: the MIDI links") ? 1 : 0;
        return count;
    }

    VexaWorld m_Vexa;
    std::unique_ptr<CPeerProcess> m_Peer = std::make_unique<CPeerProcess>();
    CVexaApp* m_App = nullptr;
};

// The same in the song editor, with a song to play.
class JackServerLossSongTest : public JackServerLossTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SONG_EDITOR; }

    // A GM file of a minute: a piano on channel 1 and drums on channel 10, a note every second.
    std::string WriteLongSong()
    {
        return WriteGmVoices(m_Vexa, {{kChannels[0], 0}, {kChannels[1], 0}}, "Long", 60, 240);
    }
    CEditorPlayer& Player() { return m_App->m_App.m_EditorPlayer; }
    int PlayState() { return Player().GetPlayThread() ? Player().GetPlayThread()->GetPlayState() : -1; }
    bool Stopped() { return PlayState() == PLAY_STATE_IDLE && m_App->m_App.GetTaskState() == TASK_READY; }
    // Play, then the user-interface thread runs until the module's program received a note on each
    // channel of the song, while the song plays.
    bool PlayUntilNotesArrive()
    {
        m_App->GetMainFrame()->GetTrackView()->OnCmdMsg(ID_PLAY_SONG);
        const size_t before = NotesOnChannels().size();
        EXPECT_EQ(0u, before);
        DWORD asked = 0;
        bool arrived = false;
        return RunUntil([&] {
            // The program is asked for its trace ten times a second.
            if (!arrived && timeGetTime() - asked >= 100) {
                asked = timeGetTime();
                arrived = NotesOnChannels().size() == std::size(kChannels);
            }
            return arrived && PlayState() == PLAY_STATE_PLAYING;
        });
    }
    // The channels on which the module's program received a note-on.
    std::set<int> NotesOnChannels()
    {
        std::set<int> channels;
        PeerProgramReport report;
        if (m_Peer->Report(&report))
            for (const PeerTraceEntry& e : report.trace)
                if (e.direction == PeerDirection::Received && e.bytes.size() == 3 && (e.bytes[0] & 0xF0) == 0x90 &&
                    e.bytes[2] > 0)
                    channels.insert(e.bytes[0] & 0x0F);
        return channels;
    }
    std::vector<std::string> OtherBoxes()
    {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : m_Vexa.Boxes().Shown())
            if (!Has(box.text, kTold))
                texts.push_back(box.text);
        return texts;
    }

    static constexpr int kChannels[] = {0, kGmDrumChannel};
};

} // namespace

TEST_F(JackServerLossTest, TheStopIsToldOnceAndReconnectingConnectsAgain)
{
    ASSERT_TRUE(RunUntil([this] { return Title() == "VEXA"; })) << Title();
    ASSERT_TRUE(Module().ArePortsOpen(true, true));
    m_Vexa.Boxes().Clear();

    // Both ports go: one box, one line in the message window, one log line.
    ASSERT_NO_FATAL_FAILURE(StopServer());
    EXPECT_EQ(1u, ToldBoxes()) << m_Vexa.Boxes().LastText();
    EXPECT_TRUE(Has(m_Vexa.Boxes().LastText(), "Re-Connect all MIDI Links between PC and Instruments"))
        << m_Vexa.Boxes().LastText();
    EXPECT_EQ(1, ToldLines());
    EXPECT_EQ(1, ToldLogLines());
    m_App->ShowOutputPane(true, 0);
    GrabWindow(m_App->GetMainFrame(), "jack-server-stopped");

    ASSERT_NO_FATAL_FAILURE(Reconnect());
    EXPECT_EQ(1u, ToldBoxes());

    // Stopped again after the reconnection: told again.
    ASSERT_NO_FATAL_FAILURE(StopServer());
    EXPECT_EQ(2u, ToldBoxes());
    EXPECT_EQ(2, ToldLines());
    EXPECT_EQ(2, ToldLogLines());
    ASSERT_NO_FATAL_FAILURE(Reconnect());
}

// A song plays into the module when the server stops: it stops as STOP stops it (the play thread
// idle, the program ready). With a server again and "Re-Connect", PLAY plays it again, without a
// question, on the module's program started anew.
TEST_F(JackServerLossSongTest, APlayingSongStopsWithTheServerAndPlaysAgainAfterReconnecting)
{
    ASSERT_TRUE(RunUntil([this] { return Title() == "VEXA"; })) << Title();
    LoadGmSong(m_Vexa, Player(), WriteLongSong(), kOriginalRowGm);
    m_Vexa.Boxes().Clear();
    ASSERT_TRUE(PlayUntilNotesArrive()) << ::testing::PrintToString(NotesOnChannels());

    ASSERT_NO_FATAL_FAILURE(StopServer());
    EXPECT_TRUE(RunUntil([this] { return Stopped(); })) << "still playing into the lost ports: " << PlayState();
    EXPECT_TRUE(OtherBoxes().empty()) << ::testing::PrintToString(OtherBoxes());

    ASSERT_NO_FATAL_FAILURE(Reconnect());
    EXPECT_TRUE(PlayUntilNotesArrive()) << ::testing::PrintToString(NotesOnChannels());
    Player().OnPlayCommand(PLAY_COMMAND_STOP, -1, 0x30000);
    EXPECT_TRUE(RunUntil([this] { return Stopped(); }));
    EXPECT_TRUE(OtherBoxes().empty()) << ::testing::PrintToString(OtherBoxes());
}
