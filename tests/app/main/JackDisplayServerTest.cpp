// VEXA itself (the program, a child process) on an X server of the test's own, with the JACK
// back-end and the simulated Cantara-2 and QL-4m as programs on the test's JACK server (started by
// the test program's environment in JackStartupTest.cpp). The X server killed while the
// instruments' threads send their start-up messages ends VEXA with its exit status, never by a
// signal, and its JACK client leaves the server with it. On a lone X server that ends with its
// last client (-terminate), started as a user starts one, VEXA gets to its main window.
// Skipped, with a message, where no JACK server or no X server can start.
#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/CJackClient.h"
#include "tests/app/main/ChildProgram.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/app/main/XServer.h"
#include "tests/peers/CPeerProcess.h"
#include "tests/support/JackEnvironment.h"

namespace {

// Bound against a hang only: of a start, of an end.
constexpr auto kBound = std::chrono::seconds(180);
// The exit status of a program whose display connection broke (Qt's X11 plugin ends it so).
constexpr int kDisplayLostStatus = 1;
// A log line of the start written once the main window is shown.
constexpr const char* kShownLine = "Increase Process Priority";
// The server's cycles after which a change of its ports shows.
constexpr unsigned long kCycles = 3;
// The main window's place and size in the settings.
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 800;

// Waits until done() holds, up to the bound; whether it held.
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds bound = kBound)
{
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// What xwininfo tells (its options).
std::string WindowInfo(const std::string& display, const std::string& options)
{
    return CommandOutput("xwininfo -display " + display + " " + options);
}

// Whether a top-level window "VEXA" of the main window's size is shown on the display.
bool MainWindowShown(const std::string& display)
{
    const std::string size = std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight) + "+";
    std::istringstream lines(WindowInfo(display, "-root -children"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("\"VEXA\": (") == std::string::npos || line.find(size) == std::string::npos)
            continue;
        std::istringstream words(line);
        std::string id;
        words >> id;
        if (WindowInfo(display, "-id " + id).find("Map State: IsViewable") != std::string::npos)
            return true;
    }
    return false;
}

// An X display number that no server holds: its lock file is not there, or names a process that
// has ended (a server starting there removes it). Above the numbers that servers choosing their own
// take first.
int FreeDisplayNumber()
{
    for (int number = 300;; ++number) {
        std::ifstream lock("/tmp/.X" + std::to_string(number) + "-lock");
        pid_t holder = 0;
        if (!lock || !(lock >> holder) || holder <= 0 || (kill(holder, 0) != 0 && errno == ESRCH))
            return number;
    }
}

class JackDisplayServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_JACK();
        if (OnPath("Xvfb").empty())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(m_Cantara.Start({"--name", "Cantara", "--cantara"})) << m_Cantara.Error();
        ASSERT_TRUE(m_QL.Start({"--name", "QL", "--ql", "QL-4m"})) << m_QL.Error();
        std::string reason;
        m_Probe = CJackClient::Open("vexa-display-probe", false, &reason);
        ASSERT_TRUE(m_Probe) << reason;
    }

    // A start's settings and folders, as none had started before: both instruments on their
    // programs' ports, no log.
    void PrepareStart()
    {
        std::filesystem::remove_all(m_Vexa.LogDir());
        std::filesystem::create_directories(m_Vexa.LogDir());
        m_Vexa.StoreSettings([this](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
            Plug(settings, 0, m_Cantara);
            Plug(settings, 1, m_QL);
            settings.m_WindowRect = {0, 0, kWindowWidth, kWindowHeight};
        });
        ASSERT_EQ(std::vector<std::string>{"ok"}, m_Cantara.Command("clear"));
        ASSERT_EQ(std::vector<std::string>{"ok"}, m_QL.Command("clear"));
    }

    // VEXA on the display, with the JACK back-end and its log.
    void StartVexa(const std::string& display)
    {
        m_Program = std::make_unique<ChildProgram>();
        m_Program->SendErrorsTo(m_Vexa.World().File("stderr.txt"));
        // A finding of the sanitizers ends the program by a signal, not with a status that looks
        // like its own. A program ended from outside its shutdown keeps what its threads hold: no
        // leak check at its end.
        ASSERT_TRUE(m_Program->Start({VEXA_PROGRAM, "-logfile", "-logname", m_Vexa.LogDir()},
                                     {"VEXA_PROFILE_DIR=" + m_Vexa.World().Profile().Path(),
                                      "VEXA_MIDI_BACKEND=jack", "DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                                      "WAYLAND_DISPLAY=", "XDG_SESSION_TYPE=",
                                      "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"}));
    }
    std::string Errors() { return ReadWholeFile(m_Vexa.World().File("stderr.txt")); }
    // Whether the program's errors hold a sanitizer's finding: one on another thread than the one
    // that ends the process may be cut short, with the status of that end.
    bool SanitizerFound()
    {
        const std::string errors = Errors();
        return errors.find("Sanitizer") != std::string::npos || errors.find("runtime error:") != std::string::npos;
    }

    bool Logged(const char* part)
    {
        for (const std::string& line : m_Vexa.LogFileTexts())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    // The messages the two instruments received so far.
    size_t Received()
    {
        size_t count = 0;
        for (CPeerProcess* peer : {&m_Cantara, &m_QL}) {
            PeerProgramReport report;
            if (peer->Report(&report))
                for (const PeerTraceEntry& e : report.trace)
                    count += e.direction == PeerDirection::Received;
        }
        return count;
    }

    // The ports of VEXA's client on the JACK server, once the server has run its next cycles (its
    // list of ports changes with a cycle).
    std::vector<std::string> VexaPorts()
    {
        m_Probe->WaitCycles(kCycles);
        std::vector<std::string> ports;
        for (bool sinks : {true, false})
            for (const std::string& port : m_Probe->OtherPorts(sinks))
                if (port.rfind("VEXA", 0) == 0)
                    ports.push_back(port);
        return ports;
    }

    static void Plug(CWorkspaceSettings& settings, int id, const CPeerProcess& peer)
    {
        INSTRUMENT_SETTINGS* record = settings.GetInstrumentSettings(id);
        record->m_Enabled = 1;
        record->m_MidiInDeviceName = peer.OutPort().c_str();
        record->m_MidiOutDeviceName = peer.InPort().c_str();
    }

    VexaWorld m_Vexa;
    CPeerProcess m_Cantara;
    CPeerProcess m_QL;
    std::shared_ptr<CJackClient> m_Probe;
    std::unique_ptr<ChildProgram> m_Program;
};

} // namespace

// The X server is killed at moments of the start made by the instruments' traffic: once they have
// received a first message, and further on while their start-up messages go out. Each time VEXA
// ends with the status of a broken display connection, not by a signal (no core) and with nothing
// used after it was destroyed, and its JACK client is gone from the server when it has ended.
TEST_F(JackDisplayServerTest, TheDisplayKilledWhileTheInstrumentsAreSentToEndsVexaWithItsStatus)
{
    struct Moment {
        const char* what;
        size_t received;  // messages the instruments received when the server is killed
    };
    const std::vector<Moment> moments{
        {"at the first message", 1},
        {"after a few messages", 8},
        {"further on", 40},
    };
    constexpr int kRounds = 2;
    for (int round = 1; round <= kRounds; ++round) {
        for (const Moment& moment : moments) {
            SCOPED_TRACE(std::string(moment.what) + ", round " + std::to_string(round));
            PrepareStart();
            XServer server;
            const std::string reason = server.Start();
            if (!reason.empty())
                GTEST_SKIP() << "no X server: " << reason;
            StartVexa(server.Display());
            size_t received = 0;
            ASSERT_TRUE(WaitFor([&] {
                received = Received();
                return received >= moment.received || !m_Program->Running();
            })) << "the instruments received " << received;
            ASSERT_TRUE(m_Program->Running()) << "VEXA ended before the moment: " << Errors();
            server.Kill();
            const ChildProgram::End end = m_Program->Wait(kBound);
            ASSERT_TRUE(end.ended) << "VEXA does not end";
            EXPECT_TRUE(end.exited) << "VEXA ended by signal " << end.code << ": " << Errors();
            EXPECT_EQ(kDisplayLostStatus, end.exited ? end.code : -1) << Errors();
            EXPECT_FALSE(SanitizerFound()) << Errors();
            EXPECT_EQ(std::vector<std::string>{}, VexaPorts()) << "VEXA's client stays on the JACK server";
        }
    }
}

// A lone X server that ends with its last client, started as a user starts one (its display named,
// without waiting for it): VEXA, started at the server's start and 0.6 s after it, keeps the
// server and shows its main window on it.
TEST_F(JackDisplayServerTest, VexaOnALoneServerThatEndsWithItsLastClientKeepsItAndShowsItsMainWindow)
{
    struct Case {
        const char* what;
        std::chrono::milliseconds after;  // from the server's start to VEXA's
    };
    const std::vector<Case> cases{
        {"started with the server", std::chrono::milliseconds(0)},
        {"started 0.6 s after the server", std::chrono::milliseconds(600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareStart();
        XServer server;
        const std::string display = ":" + std::to_string(FreeDisplayNumber());
        ASSERT_TRUE(server.StartOn(display, {"-terminate", "-nolisten", "tcp"}));
        std::this_thread::sleep_for(c.after);
        StartVexa(display);
        ASSERT_TRUE(WaitFor([&] { return Logged(kShownLine) || !m_Program->Running() || !server.Running(); }))
            << "the start does not get to its main window";
        ASSERT_TRUE(server.Running()) << "the X server ended: " << Errors();
        ASSERT_TRUE(m_Program->Running()) << "VEXA ended: " << Errors();
        EXPECT_TRUE(WaitFor([&] { return MainWindowShown(display); })) << WindowInfo(display, "-root -children");
        // VEXA ends as its display goes.
        server.Kill();
        EXPECT_TRUE(m_Program->Wait(kBound).ended) << "VEXA does not end";
    }
}
