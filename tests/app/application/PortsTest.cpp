// The MIDI port commands with the real MIDI threads against the simulated instruments: the port
// threads' reports by task state, Connect and Re-Connect (ports, loop probes, THRU), closing all
// ports, the blocked-MIDI title, the MIDI switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/instruments/CInputMIDI.h"
#include "app/instruments/COutputMIDI.h"
#include "tests/app/application/AppTestSupport.h"
#include "tests/peers/CCantaraPeer.h"
#include "tests/peers/CQLArrangerPeer.h"

namespace {

using Bytes = std::vector<BYTE>;
// A complete system-exclusive message, from F0 to F7. Probes() compares whole messages, so a
// received message that differs in one byte is not counted.
const Bytes kProbe2{0xF0, 0x5F, 0x02, 0x00, 0xF7};

// Runs the application model against two virtual instruments, whose port names are the ones the
// stored settings enable for ids 0 and 1. Each test therefore begins with both instruments
// connected. What the module received is read through Collect() and then counted by Probes().
class PortsTest : public AppTest {
protected:
    void SetUp() override
    {
        // The virtual ports have to exist before StartModel(), because the settings refer to them
        // by name and start-up opens them.
        m_Module.OpenVirtual("Cantara-2");
        m_QL.OpenVirtual("QL-4m");
        StoreSettings([](CWorkspaceSettings& settings) {
            Enable(settings, 0, "Cantara-2");
            Enable(settings, 1, "QL-4m");
            settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);  // a mode with internal THRU
        });
        StartModel();
        Pump();
        // Drops the lines written during start-up, so a test sees only what it causes itself.
        m_Windows.lines.clear();
    }
    void TearDown() override
    {
        m_Module.Close();
        m_QL.Close();
    }

    bool PortsOpen(CInstrument& instrument) { return instrument.ArePortsOpen(true, true); }
    // A missing input thread counts as THRU off, so a test can ask without checking the thread
    // first.
    bool ThruOn(CInstrument& instrument)
    {
        CInputMIDI* input = instrument.GetInputThread();
        return input && input->GetThruPortCount() > 0;
    }
    // Counts in the copy made by Collect(); without a fresh Collect() the number is that of an
    // earlier moment.
    size_t Probes() { return std::count(m_Received.begin(), m_Received.end(), kProbe2); }
    void Collect() { m_Received = m_Module.Received(); }

    CCantaraPeer m_Module;
    CQLArrangerPeer m_QL;
    std::vector<Bytes> m_Received;
};

} // namespace

TEST_F(PortsTest, StartUpOpensThePortsOfTheEnabledInstruments)
{
    EXPECT_TRUE(PortsOpen(m_App.m_SoundModule));
    EXPECT_TRUE(PortsOpen(m_App.m_ArrangersQL[0]));
    EXPECT_EQ(m_App.m_SoundModule.m_ConnectionState.load(), CONNECTION_CONNECTED);
    EXPECT_TRUE(m_App.AreAllInstrumentsConnected());
    EXPECT_EQ(m_App.UpdateBlockedTitle(), 0);
    EXPECT_EQ(m_Windows.title, "VEXA");
}

TEST_F(PortsTest, PortReportsActOnlyWhileStartingOrLeavingAMode)
{
    // Leaves the arranger with IN open and OUT closed while the module has both open. The same
    // report can then be tried on both, as with 0x21, which gives a line for id 1 and none for id
    // 0.
    m_App.m_ArrangersQL[0].ClosePorts(false, true, false, &m_App);  // the arranger's OUT closed
    Pump();
    m_Windows.lines.clear();
    struct Case {
        int state;
        int id;
        LPARAM report;
        const char* line;  // "" none
    } cases[] = {
        {0, 0, 0x91, "\tVEXA is not yet able to receive MIDI messages"},
        {0, 0, 0x11, "\tVEXA is now ready to receive MIDI messages"},
        {6, 0, 0x12, "\tVEXA is now ready to send MIDI messages"},
        {0, 1, 0x91, ""},  // its OUT port is closed
        {0, 1, 0x22, ""},  // its IN port is still open
        {0, 1, 0x21, "\tVEXA terminated the MIDI IN connection"},  // its OUT port is closed
        {0, 0, 0x21, ""},  // its OUT port is open
        {1, 0, 0x91, ""},
        {11, 0, 0x11, ""},
        {0, 9, 0x11, ""},  // no such instrument
    };
    for (const Case& c : cases) {
        // Cleared for each case, since the checks below count the lines of one report alone.
        m_Windows.lines.clear();
        m_App.SetTaskState(c.state);
        m_App.OnPortStatus(static_cast<WPARAM>(c.id), c.report);
        if (*c.line) {
            // A report that acts writes two lines: the text on the tab of its instrument, then an
            // empty one.
            ASSERT_EQ(m_Windows.lines.size(), 2u) << c.state << " " << c.report << " " << m_Windows.lines.size()
                                                  << (m_Windows.lines.empty() ? "" : m_Windows.lines[0].text);
            EXPECT_EQ(m_Windows.lines[0].text, c.line);
            EXPECT_EQ(m_Windows.lines[0].tabId, c.id);
            EXPECT_EQ(m_Windows.lines[0].activate, 1);
            EXPECT_EQ(m_Windows.lines[1].text, "");
        } else {
            EXPECT_TRUE(m_Windows.lines.empty()) << c.state << " " << c.report;
        }
    }
    m_App.SetTaskState(1);
}

TEST_F(PortsTest, AConnectResultWhileStartingSwitchesThruOn)
{
    // THRU is on after start-up, so it is switched off first; otherwise the checks at the end
    // would pass without the report doing anything.
    m_App.SetMidiThruAll(false, -1);
    ASSERT_FALSE(ThruOn(m_App.m_SoundModule));
    m_App.SetTaskState(0);
    // The report names instrument 0 only, yet THRU comes on for the arranger as well.
    m_App.OnPortStatus(0, 0x12);
    EXPECT_TRUE(ThruOn(m_App.m_SoundModule));
    EXPECT_TRUE(ThruOn(m_App.m_ArrangersQL[0]));
    m_App.SetTaskState(1);
}

TEST_F(PortsTest, ConnectOpensThePortsSendsTheProbesAndSwitchesThruOn)
{
    // With THRU off and all ports closed, the state checked below can only come from OnConnect().
    m_App.SetMidiThruAll(false, -1);
    m_App.CloseMidiPorts();
    EXPECT_FALSE(m_App.m_SoundModule.GetInputThread()->HasOpenPort());
    EXPECT_FALSE(m_App.m_ArrangersQL[0].GetOutputThread()->HasOpenPort());
    // Cleared after closing, so the probe counted later was sent by Connect and not by start-up.
    m_Module.ClearTrace();

    m_App.OnConnect();  // in task state 1, as the menu runs it
    EXPECT_TRUE(PortsOpen(m_App.m_SoundModule));
    EXPECT_TRUE(PortsOpen(m_App.m_ArrangersQL[0]));
    EXPECT_TRUE(ThruOn(m_App.m_SoundModule));
    EXPECT_TRUE(ThruOn(m_App.m_ArrangersQL[0]));
    // The probe passes through the real MIDI threads, so the test waits for it before copying the
    // trace.
    ASSERT_TRUE(m_Module.WaitForTrace(1));
    Collect();
    EXPECT_EQ(Probes(), 1u);
    EXPECT_EQ(m_World.Boxes().Count(), 0u);

    // All connected: Connect offers to disconnect.
    m_World.Boxes().Push(IDYES);
    m_App.OnConnect();
    EXPECT_EQ(m_World.Boxes().LastText(), "Do you really want to disconnect\nthe MIDI links to the instruments?");
    EXPECT_FALSE(m_App.m_SoundModule.GetOutputThread()->HasOpenPort());
    // The result is 2 with the ports closed and 0 when all is connected, as the start-up test
    // shows; the window title changes with it.
    EXPECT_EQ(m_App.UpdateBlockedTitle(), 2);
    EXPECT_EQ(m_Windows.title, "VEXA [MIDI BLOCKED]");
}

TEST_F(PortsTest, ReconnectEndsWithThePortsOpenAgainProbesAndThru)
{
    // Here the ports stay open, unlike in the Connect test, so OnReconnect() has to close and
    // reopen them itself.
    m_App.SetMidiThruAll(false, -1);
    m_Module.ClearTrace();
    m_App.OnReconnect();
    EXPECT_TRUE(PortsOpen(m_App.m_SoundModule));
    EXPECT_TRUE(PortsOpen(m_App.m_ArrangersQL[0]));
    EXPECT_TRUE(ThruOn(m_App.m_SoundModule));
    EXPECT_EQ(m_App.m_MidiActive.load(), 1);
    EXPECT_EQ(m_App.m_MidiOutActive.load(), 1);
    ASSERT_TRUE(m_Module.WaitForTrace(1));
    Collect();
    EXPECT_EQ(Probes(), 1u);
    EXPECT_TRUE(m_Windows.Shows("MIDI Ports restored!"));
    EXPECT_FALSE(m_Windows.busyOpen);
}

TEST_F(PortsTest, ClosingAllPortsReturnsOnceTheyAreClosed)
{
    // Checks directly after each call, with no Pump() or wait between. Repeating it gives a close
    // that returns too early more chances to show.
    for (int round = 0; round < 5; ++round) {
        m_App.CloseMidiPorts();
        // The casts give both list elements the common base type, which the braced list needs.
        for (CInstrument* instrument : {static_cast<CInstrument*>(&m_App.m_SoundModule),
                                        static_cast<CInstrument*>(&m_App.m_ArrangersQL[0])}) {
            EXPECT_FALSE(instrument->GetInputThread()->HasOpenPort()) << round;
            EXPECT_FALSE(instrument->GetOutputThread()->HasOpenPort()) << round;
        }
        m_App.OpenMidiPorts(false);
        EXPECT_TRUE(PortsOpen(m_App.m_SoundModule));
    }
    Pump();
}

TEST_F(PortsTest, TheMidiSwitchesAndAllNotesOff)
{
    // Each command toggles: the first pair of calls switches MIDI IN and OUT off, the second pair
    // switches them on again.
    m_App.OnMidiInAllPorts();
    m_App.OnMidiOutAllPorts();
    EXPECT_EQ(m_App.m_MidiActive.load(), 0);
    EXPECT_FALSE(m_App.IsMidiOutActive());
    m_App.OnMidiInAllPorts();
    m_App.OnMidiOutAllPorts();
    EXPECT_TRUE(m_App.IsMidiInActive());
    EXPECT_TRUE(m_App.IsMidiOutActive());

    m_Module.ClearTrace();
    m_App.OnAllNotesOff();
    // Two control changes on each of the 16 channels make 32 messages: controller 0x79, then 0x78.
    // The last is at index 2 * 15 + 1 = 31 and has status 0xBF, channel 16.
    ASSERT_TRUE(m_Module.WaitForTrace(32));
    Collect();
    EXPECT_EQ(m_Received[0], (Bytes{0xB0, 0x79, 0x00}));
    EXPECT_EQ(m_Received[1], (Bytes{0xB0, 0x78, 0x00}));
    EXPECT_EQ(m_Received[31], (Bytes{0xBF, 0x78, 0x00}));
}

TEST_F(PortsTest, ChangingADeviceReopensThatPort)
{
    m_Module.Close();
    CCantaraPeer other;
    other.OpenVirtual("Cantara spare");
    // The spare port was opened after start-up, so the device list is read again before the port
    // is chosen by name.
    m_App.m_MidiDevices.Enumerate(false);
    m_App.ChangeMidiOutDevice(0, "Cantara spare");
    EXPECT_STREQ(m_App.m_Settings.GetInstrumentSettings(0)->m_MidiOutDeviceName, "Cantara spare");
    EXPECT_TRUE(m_App.m_SoundModule.GetOutputThread()->HasOpenPort());
    // Anything sent while the port was being opened is dropped, so the 32 messages awaited come
    // from OnAllNotesOff().
    other.ClearTrace();
    m_App.OnAllNotesOff();
    EXPECT_TRUE(other.WaitForTrace(32));
    other.Close();
}
