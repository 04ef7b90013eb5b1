// VEXA (offscreen) over VEXA's JACK client on a server that the test starts (dummy driver), with the
// vexa_peer program as its sound module in a second process: start-up opens the ports, the loop
// probes reach the program, internal THRU passes what it plays back to it, and closing ends every
// thread; ports chosen in the device dialog open, and the part initialisation arrives; the ports of
// three devices re-open again and again, and a re-open without a server leaves VEXA able to end.
// Skipped, with a message, where no JACK server can start.
#include <gtest/gtest.h>

#include <jack/jack.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <QComboBox>
#include <QTimer>

#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/COutputMIDI.h"
#include "app/ui/dialogs/CDialogPartInit.h"
#include "app/ui/dialogs/DeviceDialogIds.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/FrameIds.h"
#include "platform/midi/CJackMidiBackend.h"
#include "platform/midi/Midi.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CPeerProcess.h"
#include "tests/support/JackEnvironment.h"
#include "tests/support/JackFrameSender.h"

namespace {

using Bytes = std::vector<BYTE>;

const auto* g_Environment = ::testing::AddGlobalTestEnvironment(new JackTestEnvironment);

// VEXA's JACK client as the MIDI back-end; skips the test where it cannot reach the server.
#define USE_JACK_BACKEND()                                                                         \
    do {                                                                                           \
        auto backend = CreateJackMidiBackend();                                                    \
        if (!backend)                                                                              \
            GTEST_SKIP() << "the JACK back-end cannot reach the server";                           \
        MidiSetBackend(std::move(backend));                                                        \
    } while (0)

// Closing the main window (its question answered Yes) ends VEXA: the instrument's input and
// output threads (their end events given) and the message thread end.
void ExpectClosingEndsVexa(VexaWorld& vexa, CVexaApp& app, CEvent& inputEnded, CEvent& outputEnded)
{
    vexa.Boxes().Clear();
    vexa.Boxes().Push(IDYES);
    QTimer::singleShot(0, app.GetMainFrame(), [&app] { app.GetMainFrame()->close(); });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(inputEnded.IsSet());
    EXPECT_TRUE(outputEnded.IsSet());
    EXPECT_EQ(app.m_App.m_pMessageThread, nullptr);
}

// What the program received, once it holds at least count messages (up to 5 s).
std::vector<Bytes> ReceivedByPeer(CPeerProcess& peer, size_t count)
{
    std::vector<Bytes> received;
    for (int i = 0; i < 50; ++i) {
        PeerProgramReport report;
        received.clear();
        if (peer.Report(&report))
            for (const PeerTraceEntry& e : report.trace)
                if (e.direction == PeerDirection::Received)
                    received.push_back(e.bytes);
        if (received.size() >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return received;
}

// Runs the user-interface thread until the main window's title is as wanted (up to 10 s); the
// title then.
std::string TitleWhen(CVexaApp& app, const char* wanted)
{
    CMainFrame* frame = app.GetMainFrame();
    for (int i = 0; i < 100 && frame->windowTitle() != QString(wanted); ++i) {
        QTimer::singleShot(100, [&app] { app.Quit(0); });
        app.Run();
    }
    return frame->windowTitle().toStdString();
}

// VEXA's input reads the program's output port, its output writes the program's input port.
void Plug(CWorkspaceSettings& settings, int id, const CPeerProcess& peer)
{
    INSTRUMENT_SETTINGS* record = settings.GetInstrumentSettings(id);
    record->m_Enabled = 1;
    record->m_MidiInDeviceName = peer.OutPort().c_str();
    record->m_MidiOutDeviceName = peer.InPort().c_str();
}

// Starts the sound module's program and plugs the module into it, in a mode with internal THRU.
::testing::AssertionResult StartModuleWithThru(VexaWorld& vexa, CPeerProcess& peer)
{
    if (!peer.Start({"--name", "Cantara", "--cantara"}))
        return ::testing::AssertionFailure() << peer.Error();
    vexa.StoreSettings([&peer](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
        Plug(settings, 0, peer);
        settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);
    });
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(JackStartup, VexaAndThePeerProgramAsTwoProcesses)
{
    SKIP_WITHOUT_JACK();
    VexaWorld vexa;
    USE_JACK_BACKEND();
    CPeerProcess peer;
    ASSERT_TRUE(StartModuleWithThru(vexa, peer));

    CVexaApp& app = vexa.MakeApp();
    ASSERT_TRUE(app.InitInstance());
    CInstrument& module = app.m_App.m_SoundModule;
    ASSERT_TRUE(module.ArePortsOpen(true, true));
    EXPECT_EQ(module.m_ConnectionState.load(), CONNECTION_CONNECTED);
    EXPECT_EQ(module.GetInputThread()->GetThruPortCount(), 1);
    EXPECT_EQ(vexa.Boxes().Count(), 0u) << vexa.Boxes().LastText();

    // The loop probes of entering the mode went out over JACK.
    std::vector<Bytes> received = ReceivedByPeer(peer, 1);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[0], (Bytes{0xF0, 0x5F, 0x02, 0x00, 0xF7}));

    // What the instrument plays comes back to it through internal THRU (JACK makes a connection
    // active a cycle later: the note is repeated until it arrives).
    ASSERT_EQ(std::vector<std::string>{"ok"}, peer.Command("clear"));
    const Bytes note{0x90, 0x3C, 0x64};
    bool back = false;
    for (int attempt = 0; attempt < 20 && !back; ++attempt) {
        ASSERT_TRUE(peer.Send(note));
        QTimer::singleShot(50, [&app] { app.Quit(0); });
        app.Run();  // the user-interface thread runs meanwhile
        for (const Bytes& got : ReceivedByPeer(peer, 1))
            back = back || got == note;
    }
    EXPECT_TRUE(back);

    // Closing the main window ends VEXA: its ports close and its threads end.
    std::shared_ptr<CEvent> inputEnded = module.GetInputThread()->m_hThread;
    std::shared_ptr<CEvent> outputEnded = module.GetOutputThread()->m_hThread;
    ExpectClosingEndsVexa(vexa, app, *inputEnded, *outputEnded);
    vexa.EndApp();
    peer.Stop();
}

// The sound module's program goes while VEXA runs and comes back; the server stops and starts
// again: each time the title shows the blocked state with a log line that says why, and "Re-Connect
// all MIDI Links" (ID_MIDI_RECONNECT) connects again.
TEST(JackStartup, AnInstrumentThatGoesBlocksTheTitleUntilReconnectingFindsItAgain)
{
    SKIP_WITHOUT_JACK();
    VexaWorld vexa;
    USE_JACK_BACKEND();
    auto peer = std::make_unique<CPeerProcess>();
    auto logged = [&vexa](const char* part) {
        for (const std::string& line : vexa.LogFileTexts())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(peer->Start({"--name", "Cantara", "--cantara"})) << peer->Error();
    vexa.StoreSettings([&peer](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
        INSTRUMENT_SETTINGS* module = settings.GetInstrumentSettings(0);
        module->m_Enabled = 1;
        module->m_MidiInDeviceName = peer->OutPort().c_str();
        module->m_MidiOutDeviceName = peer->InPort().c_str();
    });
    CVexaApp& app = vexa.MakeApp("VEXA -logfile -logname \"" + vexa.LogDir() + "\"");
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    CInstrument& module = app.m_App.m_SoundModule;
    auto title = [&app](const char* wanted) { return TitleWhen(app, wanted); };
    ASSERT_EQ("VEXA", title("VEXA"));

    // The program ends: its ports go.
    peer->Stop();
    EXPECT_EQ("VEXA [MIDI BLOCKED]", title("VEXA [MIDI BLOCKED]"));
    EXPECT_FALSE(module.ArePortsOpen(true, true));
    EXPECT_TRUE(logged("the port is gone"));

    // It comes back; the user reconnects.
    peer = std::make_unique<CPeerProcess>();
    ASSERT_TRUE(peer->Start({"--name", "Cantara", "--cantara"})) << peer->Error();
    frame->OnCmdMsg(ID_MIDI_RECONNECT);
    EXPECT_EQ("VEXA", title("VEXA"));
    EXPECT_TRUE(module.ArePortsOpen(true, true));

    // The server stops.
    JackTestEnvironment::Server().Stop();
    EXPECT_EQ("VEXA [MIDI BLOCKED]", title("VEXA [MIDI BLOCKED]"));
    EXPECT_TRUE(logged("the JACK server has stopped"));
    // A server again, the program again: reconnecting finds the module.
    peer->Stop();
    ASSERT_EQ("", JackTestEnvironment::Server().Start());
    ASSERT_TRUE(peer->Start({"--name", "Cantara", "--cantara"})) << peer->Error();
    frame->OnCmdMsg(ID_MIDI_RECONNECT);
    EXPECT_EQ("VEXA", title("VEXA"));
    EXPECT_TRUE(module.ArePortsOpen(true, true));

    vexa.Boxes().Clear();
    app.m_App.PrepareExit(true);
    vexa.EndApp();
    peer->Stop();
}

// The module's stored ports are not there: its first check leads to the device dialog, which
// lists the JACK ports; the peer program's ports chosen there open, and the part initialisation
// reaches the program with every checksum right.
TEST(JackStartup, ThePortsChosenInTheDeviceDialogOpenAndThePartInitialisationArrives)
{
    SKIP_WITHOUT_JACK();
    VexaWorld vexa;
    USE_JACK_BACKEND();
    CPeerProcess peer;
    ASSERT_TRUE(peer.Start({"--name", "Cantara", "--cantara"})) << peer.Error();
    vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
        INSTRUMENT_SETTINGS* module = settings.GetInstrumentSettings(0);
        module->m_Enabled = 1;
        module->m_MidiInDeviceName = "Old Module";
        module->m_MidiOutDeviceName = "Old Module";
    });
    vexa.World().Modals().Push([](QDialog* notice) { ClickDlgItem(notice, IDC_BUTTON_LEFT); });  // "MIDI / USB"
    vexa.World().Modals().Push([&peer](QDialog* window) {
        auto choose = [window](int id, const std::string& name) {
            auto* combo = qobject_cast<QComboBox*>(FindDlgItem(window, id));
            ASSERT_NE(nullptr, combo);
            const int index = combo->findText(QString::fromStdString(name));
            ASSERT_GE(index, 0) << name;
            combo->setCurrentIndex(index);
        };
        choose(IDC_DEVICE_FIRST, peer.InPort());
        choose(IDC_DEVICE_IN, peer.OutPort());
        ClickDlgItem(window, IDOK);
    });
    CVexaApp& app = vexa.MakeApp();
    ASSERT_TRUE(app.InitInstance());
    CInstrument& module = app.m_App.m_SoundModule;
    ASSERT_TRUE(module.ArePortsOpen(true, true));
    EXPECT_EQ(module.m_ConnectionState.load(), CONNECTION_CONNECTED);

    ASSERT_EQ(std::vector<std::string>{"ok"}, peer.Command("clear"));
    module.m_Parts[2]->SetRxChannel(2, PART_KIND_SONG, false, true, &app.m_App);
    CDialogPartInit dialog(&module, 0, &app.m_App, app.GetMainFrame());
    vexa.World().Modals().Push([](QDialog* window) {
        qobject_cast<QComboBox*>(FindDlgItem(window, IDC_PART_INIT_PARTS))->setCurrentIndex(5);  // the third part
        ClickDlgItem(window, IDC_PART_INIT_SYSEX);
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    // 13 data sets to the part's GS address.
    size_t dataSets = 0;
    for (const Bytes& message : ReceivedByPeer(peer, 13))
        if (message.size() == 11 && message[3] == 0x42 && message[5] == 0x40 && message[6] == 0x13)
            ++dataSets;
    EXPECT_EQ(13u, dataSets);
    PeerProgramReport report;
    ASSERT_TRUE(peer.Report(&report));
    EXPECT_EQ(0u, report.wrong);
    EXPECT_EQ(0u, report.malformed);
    app.m_App.PrepareExit(true);
    vexa.EndApp();
    peer.Stop();
}

// A flood at about ten times MIDI speed from the sound module's program comes back to it through
// VEXA's internal THRU over JACK: in the order it was played, each message once; what is lost under
// the load is counted and logged.
TEST(JackStartup, AFloodThroughThruKeepsItsOrderAndComesOnce)
{
    SKIP_WITHOUT_JACK();
    VexaWorld vexa;
    USE_JACK_BACKEND();
    CPeerProcess peer;
    ASSERT_TRUE(StartModuleWithThru(vexa, peer));
    CVexaApp& app = vexa.MakeApp("VEXA -logfile -logname \"" + vexa.LogDir() + "\"");
    ASSERT_TRUE(app.InitInstance());
    CInstrument& module = app.m_App.m_SoundModule;
    ASSERT_EQ(module.GetInputThread()->GetThruPortCount(), 1);
    // JACK makes the connections active a cycle later: a note goes round before the flood.
    bool back = false;
    for (int attempt = 0; attempt < 20 && !back; ++attempt) {
        ASSERT_TRUE(peer.Send({0x90, 0x3C, 0x64}));
        QTimer::singleShot(50, [&app] { app.Quit(0); });
        app.Run();
        for (const Bytes& got : ReceivedByPeer(peer, 1))
            back = back || got == Bytes{0x90, 0x3C, 0x64};
    }
    ASSERT_TRUE(back);
    ASSERT_EQ(std::vector<std::string>{"ok"}, peer.Command("clear"));

    // 200 bursts of 100 notes on and off (numbered by key, velocity and channel), 10 ms apart.
    auto message = [](int i) {
        return Bytes{static_cast<BYTE>((i % 2 ? 0x90 : 0x80) | i / (128 * 127) % 16), static_cast<BYTE>(i % 128),
                     static_cast<BYTE>(i / 128 % 127 + 1)};
    };
    constexpr int kBursts = 200;
    constexpr int kBurst = 100;
    for (int b = 0; b < kBursts; ++b) {
        Bytes burst;
        for (int i = b * kBurst; i < (b + 1) * kBurst; ++i) {
            Bytes m = message(i);
            burst.insert(burst.end(), m.begin(), m.end());
        }
        ASSERT_TRUE(peer.Send(burst));
        QTimer::singleShot(10, [&app] { app.Quit(0); });
        app.Run();
    }
    std::vector<Bytes> received;
    size_t before = 0;
    for (int round = 0; round < 50; ++round) {
        QTimer::singleShot(200, [&app] { app.Quit(0); });
        app.Run();
        received = ReceivedByPeer(peer, 0);
        if (round > 2 && received.size() == before)
            break;
        before = received.size();
    }

    // Every message back is the next one played or one after it.
    int next = 0;
    int wrong = 0;
    for (const Bytes& got : received) {
        int at = next;
        while (at < kBursts * kBurst && message(at) != got)
            ++at;
        if (at == kBursts * kBurst) {
            ++wrong;
            continue;
        }
        next = at + 1;
    }
    EXPECT_EQ(wrong, 0) << "of " << received.size();
    const size_t lost = kBursts * kBurst - (received.size() - static_cast<size_t>(wrong));
    std::printf("flood: %d played, %zu back, %d out of order or repeated, %zu lost\n", kBursts * kBurst,
                received.size(), wrong, lost);
    if (lost > 0) {
        bool logged = false;
        for (const std::string& line : vexa.LogFileTexts())
            logged = logged || line.find("lost") != std::string::npos || line.find("dropped") != std::string::npos;
        EXPECT_TRUE(logged) << lost << " messages lost without a log line";
    }
    vexa.Boxes().Clear();
    app.m_App.PrepareExit(true);
    vexa.EndApp();
    peer.Stop();
}

namespace {

// The full name of VEXA's JACK port connected to that port of another program.
std::string VexaPortOn(const std::string& other, bool vexaInput)
{
    std::string name;
    jack_client_t* patch = jack_client_open("vexapatch", JackNoStartServer, nullptr);
    if (!patch)
        return name;
    const char** ports =
        jack_get_ports(patch, "^VEXA:", JACK_DEFAULT_MIDI_TYPE, vexaInput ? JackPortIsInput : JackPortIsOutput);
    for (const char** p = ports; p && *p && name.empty(); ++p)
        if (jack_port_connected_to(jack_port_by_name(patch, *p), other.c_str()))
            name = *p;
    jack_free(ports);
    jack_client_close(patch);
    return name;
}

} // namespace

// Internal THRU over JACK passes each note on one period after the frame it came at, wherever in
// its period it came: at that very frame, or at the next cycle's first frame when VEXA's threads
// handed it on too late for it; never sooner.
TEST(JackStartup, InternalThruPassesEachNoteOnOnePeriodAfterItCame)
{
    SKIP_WITHOUT_JACK();
    VexaWorld vexa;
    USE_JACK_BACKEND();
    CPeerProcess peer;
    ASSERT_TRUE(StartModuleWithThru(vexa, peer));
    CVexaApp& app = vexa.MakeApp();
    ASSERT_TRUE(app.InitInstance());
    ASSERT_EQ(app.m_App.m_SoundModule.GetInputThread()->GetThruPortCount(), 1);

    // Beside the program: a client that plays notes at known frames into VEXA's input and one that
    // records what VEXA's output writes.
    constexpr size_t kNotes = 40;
    JackFrameSender player("thruplayer", kNotes);
    JackEcho recorder("thrurecorder");
    ASSERT_TRUE(player.Ok());
    ASSERT_TRUE(recorder.Ok());
    recorder.SetSilent(true);
    const std::string vexaIn = VexaPortOn(peer.OutPort(), true);
    const std::string vexaOut = VexaPortOn(peer.InPort(), false);
    ASSERT_FALSE(vexaIn.empty());
    ASSERT_FALSE(vexaOut.empty());
    ASSERT_TRUE(JackConnect(player.Out(), vexaIn));
    ASSERT_TRUE(JackConnect(vexaOut, recorder.In()));
    QTimer::singleShot(200, [&app] { app.Quit(0); });  // the connections are in use a cycle later
    app.Run();

    player.Go();
    auto notes = [&recorder] {
        std::vector<JackEcho::Arrival> played;
        for (const JackEcho::Arrival& a : recorder.Arrivals())
            if (a.status == 0x90 && a.size == 3)
                played.push_back(a);
        return played;
    };
    for (int i = 0; i < 100 && notes().size() < kNotes; ++i) {
        QTimer::singleShot(50, [&app] { app.Quit(0); });
        app.Run();
    }
    ASSERT_EQ(kNotes, notes().size());
    jack_client_t* probe = recorder.Client();
    const JackOnePeriodLater timing = OnePeriodLater(player, notes(), jack_get_buffer_size(probe));
    EXPECT_EQ(0u, timing.wrong);
    EXPECT_GT(timing.exact, 0u);

    vexa.Boxes().Clear();
    app.m_App.PrepareExit(true);
    vexa.EndApp();
    peer.Stop();
}

// Three devices on JACK, each a program of its own: the sound module, the QL-4m and a controller's
// keys. Global Settings left with OK and "Re-Connect all MIDI Links" re-open every port, five MIDI
// threads at once, again and again: each time every port opens and the title shows no block.
TEST(JackStartup, ThreeDevicesReopenTheirPortsAgainAndAgain)
{
    SKIP_WITHOUT_JACK();
    VexaWorld vexa;
    USE_JACK_BACKEND();
    NoPauses noPauses;
    CPeerProcess module;
    CPeerProcess arranger;
    CPeerProcess keys;
    ASSERT_TRUE(module.Start({"--name", "Cantara", "--cantara"})) << module.Error();
    ASSERT_TRUE(arranger.Start({"--name", "QL", "--ql", "QL-4m"})) << arranger.Error();
    ASSERT_TRUE(keys.Start({"--name", "Keys"})) << keys.Error();
    vexa.StoreSettings([&](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
        Plug(settings, 0, module);
        Plug(settings, INSTRUMENT_QL_4M, arranger);
        Plug(settings, INSTRUMENT_CONTROLLER_1, keys);
        settings.GetInstrumentSettings(INSTRUMENT_CONTROLLER_1)->m_ControllerTarget1 = INSTRUMENT_QL_4M;
        settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);
    });
    CVexaApp& app = vexa.MakeApp();
    // The arranger asks which groups to send at the end of the start (dialog 812): all.
    vexa.World().Modals().Push([](QDialog* dialog) { ClickDlgItem(dialog, IDOK); });
    ASSERT_TRUE(app.InitInstance());
    CMiruvoApp& model = app.m_App;
    ASSERT_EQ("VEXA", TitleWhen(app, "VEXA"));
    ASSERT_EQ(0, model.CountClosedPorts());

    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        if (round % 2 == 0) {
            vexa.World().Modals().Push([](QDialog* dialog) { ClickDlgItem(dialog, IDOK); });
            app.GetMainFrame()->OnCmdMsg(ID_GLOBAL_SETTINGS);
            EXPECT_EQ(vexa.World().Modals().Unanswered(), 0);
        } else {
            app.GetMainFrame()->OnCmdMsg(ID_MIDI_RECONNECT);
        }
        EXPECT_EQ("VEXA", TitleWhen(app, "VEXA"));
        ASSERT_EQ(0, model.CountClosedPorts());
    }
    EXPECT_EQ(vexa.Boxes().Count(), 0u) << vexa.Boxes().LastText();
    model.PrepareExit(true);
    vexa.EndApp();
}

// The server goes; re-opening the ports fails, and closing the main window still ends VEXA with
// every thread. A server again for the tests after it.
TEST(JackStartup, AReopenWithTheServerGoneFailsAndTheProgramStillEnds)
{
    SKIP_WITHOUT_JACK();
    VexaWorld vexa;
    USE_JACK_BACKEND();
    CPeerProcess module;
    ASSERT_TRUE(module.Start({"--name", "Cantara", "--cantara"})) << module.Error();
    vexa.StoreSettings([&](CWorkspaceSettings& settings, APP_STORED_VALUES&) { Plug(settings, 0, module); });
    CVexaApp& app = vexa.MakeApp();
    ASSERT_TRUE(app.InitInstance());
    CInstrument& instrument = app.m_App.m_SoundModule;
    ASSERT_EQ("VEXA", TitleWhen(app, "VEXA"));

    std::shared_ptr<CEvent> inputEnded = instrument.GetInputThread()->m_hThread;
    std::shared_ptr<CEvent> outputEnded = instrument.GetOutputThread()->m_hThread;

    JackTestEnvironment::Server().Stop();
    EXPECT_EQ("VEXA [MIDI BLOCKED]", TitleWhen(app, "VEXA [MIDI BLOCKED]"));
    vexa.World().Modals().Push([](QDialog* dialog) { ClickDlgItem(dialog, IDOK); });
    app.GetMainFrame()->OnCmdMsg(ID_GLOBAL_SETTINGS);
    app.GetMainFrame()->OnCmdMsg(ID_MIDI_RECONNECT);
    EXPECT_FALSE(instrument.ArePortsOpen(true, true));

    ExpectClosingEndsVexa(vexa, app, *inputEnded, *outputEnded);
    vexa.EndApp();
    MidiSetBackend(nullptr);
    module.Stop();
    ASSERT_EQ("", JackTestEnvironment::Server().Start());
}
