// A controller on JACK in the started program (VEXA's JACK client on a server of the test's own,
// dummy driver; the QL-4m and the keys as vexa_peer programs, or a client that plays at known
// frames): its SysEx through internal THRU to the QL-4m, a bulk dump of several KB whole and listed
// once on the controller's monitor tab, malformed SysEx in a stream at ten times MIDI speed not
// passed on and nothing beside them lost; and a track recorded from it at 1,024 frames a period
// keeps the time each note came at within its period, by the frames the player stamped its notes
// with. Skipped, with a message, where no JACK server can start.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QTimer>

#include "app/midi/CRecordTrack.h"
#include "app/shared/CommandIds.h"
#include "app/shared/OperationMode.h"
#include "platform/midi/CJackMidiBackend.h"
#include "platform/midi/Midi.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/ControllerThru.h"
#include "tests/app/main/TrackRecording.h"
#include "tests/peers/CPeerProcess.h"
#include "tests/support/JackEnvironment.h"
#include "tests/support/JackNotePlayer.h"

namespace {

// What the QL-4m's program received.
std::vector<ThruBytes> Received(CPeerProcess& peer)
{
    std::vector<ThruBytes> received;
    PeerProgramReport report;
    if (peer.Report(&report))
        for (const PeerTraceEntry& e : report.trace)
            if (e.direction == PeerDirection::Received)
                received.push_back(e.bytes);
    return received;
}

std::vector<ThruBytes> ReceivedOfTheStream(CPeerProcess& peer)
{
    return OfTheStream(Received(peer));
}

size_t Malformed(CPeerProcess& peer)
{
    PeerProgramReport report;
    return peer.Report(&report) ? report.malformed : ~size_t{0};
}

// The program started on JACK with the QL-4m's program on "QL" and the keys' program on "Keys" as
// controller 1, aimed at the QL-4m in a mode with internal THRU; the controller's monitor tab in
// front with its MIDI IN on.
class JackControllerThru : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_JACK();
        std::string why;
        auto backend = CreateJackMidiBackend(&why);
        if (!backend)
            GTEST_SKIP() << "the JACK back-end cannot reach the server: " << why;
        MidiSetBackend(std::move(backend));
        ASSERT_TRUE(m_Arranger.Start({"--name", "QL", "--ql", "QL-4m"})) << m_Arranger.Error();
        ASSERT_TRUE(m_Keys.Start({"--name", "Keys"})) << m_Keys.Error();
        m_Vexa.StoreSettings([this](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
            Plug(settings, INSTRUMENT_QL_4M, m_Arranger);
            Plug(settings, INSTRUMENT_CONTROLLER_1, m_Keys);
            settings.GetInstrumentSettings(INSTRUMENT_CONTROLLER_1)->m_ControllerTarget1 = INSTRUMENT_QL_4M;
            settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);
        });
        CVexaApp& app = m_Vexa.MakeApp("VEXA -logfile -logname \"" + m_Vexa.LogDir() + "\"");
        // The arranger asks which groups to send at the end of the start (dialog 812): all.
        m_Vexa.World().Modals().Push([](QDialog* dialog) { ClickDlgItem(dialog, IDOK); });
        ASSERT_TRUE(app.InitInstance());
        m_App = &app;
        ASSERT_TRUE(m_App->m_App.m_ArrangersQL[0].WaitForJobs(60000));
        m_Tab = ShowMonitorTab(m_App->GetMainFrame(), INSTRUMENT_CONTROLLER_1);
        ASSERT_NE(m_Tab, nullptr);
        if (!m_Tab->m_pMonitorState->monitorIn.load())
            m_App->GetMainFrame()->OnCmdMsg(ID_MONITOR_MIDI_IN);
        ASSERT_TRUE(m_Tab->m_pMonitorState->monitorIn.load());
        // JACK makes a connection active a cycle later: a note-off (none of a stream's messages)
        // is played until it arrives.
        const ThruBytes probe{0x80, 0x40, 0x00};
        ASSERT_TRUE(Until([&] {
            const std::vector<ThruBytes> got = Received(m_Arranger);
            if (std::find(got.begin(), got.end(), probe) != got.end())
                return true;
            m_Keys.Send(probe);
            return false;
        }));
        ASSERT_EQ(std::vector<std::string>{"ok"}, m_Arranger.Command("clear"));
    }
    void TearDown() override
    {
        if (m_App) {
            m_Vexa.Boxes().Clear();
            m_App->m_App.PrepareExit(true);
        }
        m_Vexa.EndApp();
        m_Keys.Stop();
        m_Arranger.Stop();
    }
    static void Plug(CWorkspaceSettings& settings, int id, const CPeerProcess& peer)
    {
        INSTRUMENT_SETTINGS* record = settings.GetInstrumentSettings(id);
        record->m_Enabled = 1;
        record->m_MidiInDeviceName = peer.OutPort().c_str();
        record->m_MidiOutDeviceName = peer.InPort().c_str();
    }
    // Runs the user-interface thread until the condition holds (up to 30 s).
    bool Until(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Run(20);
        }
        return true;
    }
    void Run(int milliseconds)
    {
        QTimer::singleShot(milliseconds, [this] { m_App->Quit(0); });
        m_App->Run();
    }
    size_t ListedTimes(const ThruBytes& message) const
    {
        const std::vector<ThruBytes> listed = Listed(m_Tab, 0);
        return static_cast<size_t>(std::count(listed.begin(), listed.end(), message));
    }

    VexaWorld m_Vexa;
    NoPauses m_NoPauses;
    CPeerProcess m_Arranger;
    CPeerProcess m_Keys;
    CVexaApp* m_App = nullptr;
    COutputTab* m_Tab = nullptr;
};

} // namespace

TEST_F(JackControllerThru, ABulkDumpArrivesWholeAndIsListedOnce)
{
    for (size_t length : {size_t{257}, size_t{4000}}) {
        SCOPED_TRACE(length);
        const ThruBytes dump = BulkDump(length, static_cast<int>(length));
        ASSERT_TRUE(m_Keys.Send(dump));
        EXPECT_TRUE(Until([&] { return ListedTimes(dump) == 1; }))
            << ListedTimes(dump) << " rows of it, " << Listed(m_Tab, 0).size() << " rows listed";
        ASSERT_TRUE(Until([&] { return !ReceivedOfTheStream(m_Arranger).empty(); }));
        EXPECT_EQ(ReceivedOfTheStream(m_Arranger), std::vector<ThruBytes>{dump});
        EXPECT_EQ(Malformed(m_Arranger), 0u);
        ASSERT_EQ(std::vector<std::string>{"ok"}, m_Arranger.Command("clear"));
    }
}

TEST_F(JackControllerThru, MalformedSysExAreNotPassedOnAndNothingBesideThemIsLost)
{
    const ThruStream stream = MixedSysExStream(150);
    // A burst each 10 ms, by the clock.
    const auto start = std::chrono::steady_clock::now();
    for (size_t b = 0; b < stream.bursts.size(); ++b) {
        const auto due = start + std::chrono::milliseconds(10 * b);
        if (std::chrono::steady_clock::now() < due)
            Run(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     due - std::chrono::steady_clock::now()).count()) + 1);
        ASSERT_TRUE(m_Keys.Send(stream.bursts[b]));
    }
    EXPECT_TRUE(Until([&] { return ReceivedOfTheStream(m_Arranger).size() >= stream.passed.size(); }))
        << ReceivedOfTheStream(m_Arranger).size() << " of " << stream.passed.size();
    EXPECT_EQ(ReceivedOfTheStream(m_Arranger), stream.passed);
    EXPECT_EQ(Malformed(m_Arranger), 0u);
}

namespace {

constexpr int kRecordPeriod = 1024;
constexpr int kRecordedNotes = 20;

// The program started on a JACK server at 1,024 frames a period, the QL-4m's program playing the
// songs, and controller 1 on a client that plays notes at known frames ("player:out").
class JackTrackRecord : public TrackRecordingTest<ArrangerProgramTest> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_JACK();
        ASSERT_EQ("", JackTestEnvironment::Server().Start(false, kRecordPeriod));
        m_Restart = true;
        std::string why;
        auto backend = CreateJackMidiBackend(&why);
        ASSERT_TRUE(backend) << why;
        MidiSetBackend(std::move(backend));
        ASSERT_TRUE(m_Arranger.Start({"--name", "QL", "--ql", "QL-4m"})) << m_Arranger.Error();
        m_Player = std::make_unique<JackNotePlayer>("player");
        ASSERT_TRUE(m_Player->Ok());
        TrackRecordingTest<ArrangerProgramTest>::SetUp();
    }
    void TearDown() override
    {
        TrackRecordingTest<ArrangerProgramTest>::TearDown();
        MidiSetBackend(nullptr);
        m_Player.reset();
        m_Arranger.Stop();
        if (m_Restart)
            EXPECT_EQ("", JackTestEnvironment::Server().Start());
    }
    void Configure(CWorkspaceSettings& settings) override
    {
        INSTRUMENT_SETTINGS* ql = settings.GetInstrumentSettings(INSTRUMENT_QL_4M);
        ql->m_MidiInDeviceName = m_Arranger.OutPort().c_str();
        ql->m_MidiOutDeviceName = m_Arranger.InPort().c_str();
        INSTRUMENT_SETTINGS* keys = settings.GetInstrumentSettings(INSTRUMENT_CONTROLLER_1);
        keys->m_Enabled = 1;
        keys->m_MidiInDeviceName = m_Player->Out().c_str();
        keys->m_ControllerTarget1 = INSTRUMENT_QL_4M;
    }

    CPeerProcess m_Arranger;
    std::unique_ptr<JackNotePlayer> m_Player;
    bool m_Restart = false;
};

} // namespace

// Eighth notes exactly 250 ms apart (12,000 frames), each at another place in its period: every
// captured note lies where the player's stamps put it, within a millisecond; in the song and the
// saved file each step is then 240 ticks, within a millisecond's worth and the rounding of ticks.
TEST_F(JackTrackRecord, ANoteKeepsTheTimeItCameAtWithinItsPeriod)
{
    ASSERT_TRUE(SettleUntil([&] { return m_Player->ClockSettled(); }, 60000)) << "the server's clock did not settle";
    ASSERT_NO_FATAL_FAILURE(LoadSong());
    std::string offered;
    ASSERT_NO_FATAL_FAILURE(AddTrack(&offered));
    const int channel = Song()->m_Tracks[kTrack].GetChannel();
    std::string device;
    ASSERT_NO_FATAL_FAILURE(StartRecording(m_Player->Out(), &device));
    EXPECT_NE(device.find("Controller 1"), std::string::npos) << device;

    const jack_nframes_t eighth = m_Player->Rate() / 4;  // 250 ms
    std::vector<JackNotePlayer::Event> notes;
    for (int k = 0; k < kRecordedNotes; ++k) {
        const auto note = static_cast<unsigned char>(kRecordedFirstNote + k);
        notes.push_back({eighth * static_cast<jack_nframes_t>(k), {static_cast<unsigned char>(0x90 | channel), note, 100}});
        notes.push_back({eighth * static_cast<jack_nframes_t>(k) + eighth / 2,
                         {static_cast<unsigned char>(0x80 | channel), note, 0}});
    }
    m_Player->Play(notes);
    ASSERT_TRUE(SettleUntil([&] { return m_Player->Done(); }, 60000)) << m_Player->Played() << " played";
    // Every note on and off captured, stamped in milliseconds from the capture's start.
    CInstrument* keys = m_App->m_App.FindInstrument(INSTRUMENT_CONTROLLER_1);
    ASSERT_NE(keys, nullptr);
    std::vector<int> captured;
    EXPECT_TRUE(SettleUntil([&] {
        std::lock_guard<std::mutex> lock(CaptureTrackLock());
        captured = RecordedNoteTicks(keys->m_InRecordTrack.m_EventList);
        return keys->m_InRecordTrack.m_EventList.GetCount() >= static_cast<int>(notes.size());
    }));
    ASSERT_NO_FATAL_FAILURE(StopSong());

    // Where the player's stamps put each note-on against the first, in milliseconds: the times of
    // their frames on the server's clock (a busy machine runs the dummy driver's periods late now
    // and then).
    std::vector<double> expectedMs;
    for (int k = 0; k < kRecordedNotes; ++k)
        expectedMs.push_back(static_cast<double>(m_Player->Time(2 * static_cast<size_t>(k)) - m_Player->Time(0)) / 1000.0);
    // Captured: each note within a millisecond of where the player put it (in whole milliseconds,
    // and the tenth of one that allows for reading the server's clock and the program's).
    constexpr double kWithinMs = 1.1;
    ASSERT_EQ(captured.size(), static_cast<size_t>(kRecordedNotes));
    for (int k = 1; k < kRecordedNotes; ++k)
        EXPECT_LE(std::fabs(captured[k] - captured[0] - expectedMs[k]), kWithinMs)
            << "note " << k << ": " << ::testing::PrintToString(captured) << " for " << ::testing::PrintToString(expectedMs);
    // In the song and the saved file, in ticks: each step within a millisecond's worth of ticks of
    // the player's, and the tick whole ticks round off.
    constexpr double kStepTolerance = kRecordTicksPerMs * kWithinMs + 1.0;
    auto expectAsPlayed = [&](const std::vector<int>& ticks) {
        ASSERT_EQ(ticks.size(), static_cast<size_t>(kRecordedNotes)) << m_Vexa.Boxes().LastText();
        for (int k = 1; k < kRecordedNotes; ++k)
            EXPECT_NEAR(ticks[k] - ticks[k - 1], (expectedMs[k] - expectedMs[k - 1]) * kRecordTicksPerMs, kStepTolerance)
                << "step to note " << k << ": " << ::testing::PrintToString(ticks);
    };
    expectAsPlayed(RecordedNoteTicks(Song()->m_Tracks[kTrack].m_EventList));
    CSongMIDI back;
    ASSERT_NO_FATAL_FAILURE(SaveAndReadBack(&back));
    const CTrackMIDI* recorded = RecordedTrack(back);
    ASSERT_NE(recorded, nullptr);
    expectAsPlayed(RecordedNoteTicks(recorded->m_EventList));
}
