// The RtMidi back-end against a real JACK server (dummy driver) that the test starts under a name
// of its own and stops again. An echo client in the test passes what VEXA sends back to VEXA.
// Skipped, with a message, where no JACK server can start.
#include <gtest/gtest.h>

#include <RtMidi.h>
#include <jack/jack.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Log.h"
#include "platform/midi/CRtMidiBackend.h"
#include "platform/midi/Midi.h"
#include "platform/thread/Thread.h"
#include "tests/support/JackEnvironment.h"

namespace {

// Sends MIDI through a real JACK server and back, and checks how sends fail when the far side goes
// away. Echo offers an input and an output port; Find gives their device ids, the tests open them
// through the MIDI calls, and Next waits for the messages that return. Arrivals come from other
// threads, so the tests wait with time limits instead of looking once. The tests share one server,
// and the one that stops it has to start it again. The function here swallows RtMidi's error
// reports for the echo client.
void Quiet(RtMidiError::Type, const std::string&, void*)
{
}

// Runs during static initialisation, so the environment is registered before the tests start.
// GoogleTest owns the object; it must not be deleted here.
const auto* g_Environment =
    ::testing::AddGlobalTestEnvironment(new JackTestEnvironment(JackTestEnvironment::WithRtMidi));

// A JACK client with an input "echo_in:in" whose data goes out again at "echo_out:out".
class Echo {
public:
    // The two names become two JACK clients, which is why the ports appear as "echo_in:in" and
    // "echo_out:out".
    Echo() : m_In(RtMidi::UNIX_JACK, "echo_in"), m_Out(RtMidi::UNIX_JACK, "echo_out")
    {
        m_In.setErrorCallback(Quiet, nullptr);
        m_Out.setErrorCallback(Quiet, nullptr);
        // RtMidi drops SysEx, timing and active sensing on inputs unless told otherwise; without
        // this the long SysEx would not come back.
        m_In.ignoreTypes(false, false, false);
        // Set before the port opens, so that no message can arrive without a receiver.
        m_In.setCallback(&Echo::Pass, this);
        m_In.openVirtualPort("in");
        m_Out.openVirtualPort("out");
    }
    ~Echo()
    {
        // The input closes first, so that Pass is no longer called when the output goes.
        m_In.closePort();
        m_Out.closePort();
    }

private:
    // Called by RtMidi for each incoming message, outside the test's own flow. The user pointer is
    // the Echo given to setCallback, and the time stamp is not used.
    static void Pass(double, std::vector<unsigned char>* message, void* user)
    {
        static_cast<Echo*>(user)->m_Out.sendMessage(message);
    }
    RtMidiIn m_In;
    RtMidiOut m_Out;
};

// Returns the device id, or -1 if no port has this name. Callers check for that before the cast to
// UINT, which would turn -1 into a huge id.
int Find(bool input, const char* name)
{
    UINT count = input ? midiInGetNumDevs() : midiOutGetNumDevs();
    for (UINT i = 0; i < count; ++i) {
        // Starts out as zeros, so a device whose caps cannot be read has an empty name and does
        // not match.
        char pname[MAXPNAMELEN] = {};
        if (input) {
            MIDIINCAPS caps;
            if (midiInGetDevCaps(i, &caps, sizeof(caps)) == MMSYSERR_NOERROR)
                std::memcpy(pname, caps.szPname, sizeof(pname));
        } else {
            MIDIOUTCAPS caps;
            if (midiOutGetDevCaps(i, &caps, sizeof(caps)) == MMSYSERR_NOERROR)
                std::memcpy(pname, caps.szPname, sizeof(pname));
        }
        if (!std::strcmp(pname, name))
            return static_cast<int>(i);
    }
    return -1;
}

// Waits for a message of the wanted kind and throws away others that come before it. The time is
// checked between waits of 100 ms, so it can run over by about that much.
bool Next(MSG* msg, UINT wanted, int timeoutMs = 5000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline)
        if (CurrentThreadQueue()->Get(msg, 100) && msg->message == wanted)
            return true;
    return false;
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(RtMidiJack, PortsOfAJackServerCarryShortMessagesAndLongSysExThroughALoop)
{
    SKIP_WITHOUT_JACK();
    Echo echo;
    // The directions cross over: the client's input is an output device here, and its output is an
    // input device.
    int out = Find(false, "echo_in:in");
    int in = Find(true, "echo_out:out");
    ASSERT_GE(out, 0);
    ASSERT_GE(in, 0);

    DWORD me = GetCurrentThreadId();
    CurrentThreadQueue();
    HMIDIIN hin = nullptr;
    HMIDIOUT hout = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, midiInOpen(&hin, static_cast<UINT>(in), me, 0, CALLBACK_THREAD));
    ASSERT_EQ(MMSYSERR_NOERROR, midiOutOpen(&hout, static_cast<UINT>(out), me, 0, CALLBACK_THREAD));
    // VEXA's own ports are not offered as devices.
    EXPECT_EQ(-1, Find(true, "VEXA:out"));
    UINT inputs = midiInGetNumDevs();
    for (UINT i = 0; i < inputs; ++i) {
        MIDIINCAPS caps;
        ASSERT_EQ(MMSYSERR_NOERROR, midiInGetDevCaps(i, &caps, sizeof(caps)));
        // Compares the first four characters only, so any port of VEXA's own client would be
        // found, whatever its port name.
        EXPECT_NE(0, std::strncmp(caps.szPname, "VEXA", 4)) << caps.szPname;
    }

    // The open input works on these local headers until the reset below, so they must stay in
    // place until then. Four buffers give 1024 bytes, enough for the 700 of the SysEx.
    MIDIHDR headers[4];
    char buffers[4][256];
    for (int i = 0; i < 4; ++i) {
        headers[i] = MIDIHDR{};
        headers[i].lpData = buffers[i];
        headers[i].dwBufferLength = 256;
        ASSERT_EQ(MMSYSERR_NOERROR, midiInPrepareHeader(hin, &headers[i], sizeof(MIDIHDR)));
        ASSERT_EQ(MMSYSERR_NOERROR, midiInAddBuffer(hin, &headers[i], sizeof(MIDIHDR)));
    }
    ASSERT_EQ(MMSYSERR_NOERROR, midiInStart(hin));

    // JACK makes new connections active in a later process cycle: a message sent at once may be
    // lost on a busy machine, so the first one is repeated until the loop carries it.
    MSG msg;
    bool arrived = false;
    // At most 20 attempts of half a second each, so a loop that does not work fails after about 10
    // seconds.
    for (int attempt = 0; attempt < 20 && !arrived; ++attempt) {
        ASSERT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(hout, 0x64409A));
        arrived = Next(&msg, MM_MIM_DATA, 500);
    }
    ASSERT_TRUE(arrived);
    EXPECT_EQ(0x64409A, msg.lParam);
    // Runs until 300 ms pass without a note, so that no repeat is still under way when the SysEx
    // is sent.
    while (Next(&msg, MM_MIM_DATA, 300))  // repeats that arrived late
        EXPECT_EQ(0x64409A, msg.lParam);

    std::vector<char> sysex(700);
    sysex[0] = static_cast<char>(0xF0);
    // The values stay below 0x80 as SysEx data must. They repeat every 100 bytes, which does not
    // divide 256, so exchanged buffers would show in the comparison.
    for (size_t i = 1; i < 699; ++i)
        sysex[i] = static_cast<char>(i % 100);
    sysex[699] = static_cast<char>(0xF7);
    MIDIHDR longHeader{};
    longHeader.lpData = sysex.data();
    longHeader.dwBufferLength = 700;
    ASSERT_EQ(MMSYSERR_NOERROR, midiOutPrepareHeader(hout, &longHeader, sizeof(longHeader)));
    ASSERT_EQ(MMSYSERR_NOERROR, midiOutLongMsg(hout, &longHeader, sizeof(longHeader)));
    std::vector<char> joined;
    // 700 bytes fill two headers with 256 and a third with 188, in the order in which they were
    // queued.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Next(&msg, MM_MIM_LONGDATA, 15000)) << i;
        auto* h = reinterpret_cast<MIDIHDR*>(msg.lParam);
        EXPECT_EQ(&headers[i], h);
        joined.insert(joined.end(), h->lpData, h->lpData + h->dwBytesRecorded);
    }
    EXPECT_EQ(sysex, joined);

    // Brings back the fourth header, which was not used; while it is queued it could not be
    // unprepared, nor the port closed.
    EXPECT_EQ(MMSYSERR_NOERROR, midiInReset(hin));
    for (auto& h : headers)
        EXPECT_EQ(MMSYSERR_NOERROR, midiInUnprepareHeader(hin, &h, sizeof(MIDIHDR)));
    EXPECT_EQ(MMSYSERR_NOERROR, midiInClose(hin));
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutUnprepareHeader(hout, &longHeader, sizeof(longHeader)));
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutClose(hout));
}

TEST(RtMidiJack, ASendToAPortThatIsGoneFailsAndTheLogSaysWhy)
{
    SKIP_WITHOUT_JACK();
    LogCapture log;
    log.Clear();
    // Held by pointer so that the port can be removed in the middle of the test.
    auto echo = std::make_unique<Echo>();
    int out = Find(false, "echo_in:in");
    ASSERT_GE(out, 0);
    HMIDIOUT hout = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, midiOutOpen(&hout, static_cast<UINT>(out), 0, 0, CALLBACK_NULL));
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(hout, 0x64409A));
    // A send that works leaves nothing in the log, so the lines counted later come from the
    // failures.
    EXPECT_TRUE(log.Texts(LogCategory::Midi).empty());

    echo.reset();  // the port goes
    EXPECT_EQ(MMSYSERR_ERROR, midiOutShortMsg(hout, 0x64409A));
    char sysex[] = "\xF0\x7E\x7F\x06\x01\xF7";
    MIDIHDR header{};
    header.lpData = sysex;
    header.dwBufferLength = 6;
    ASSERT_EQ(MMSYSERR_NOERROR, midiOutPrepareHeader(hout, &header, sizeof(header)));
    EXPECT_EQ(MMSYSERR_ERROR, midiOutLongMsg(hout, &header, sizeof(header)));
    EXPECT_EQ(MMSYSERR_ERROR, midiOutReset(hout));  // the All Notes Off of channel 11 is lost too
    std::vector<std::string> lines = log.Texts(LogCategory::Midi);
    // Three sends have failed by now: the note, the SysEx and the reset's message.
    ASSERT_EQ(1u, lines.size());  // a run of failures for one reason: its first only
    EXPECT_TRUE(Contains(lines[0], "echo_in:in")) << lines[0];
    EXPECT_TRUE(Contains(lines[0], "not sent: the port is gone")) << lines[0];
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutUnprepareHeader(hout, &header, sizeof(header)));
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutClose(hout));
    lines = log.Texts(LogCategory::Midi);
    ASSERT_EQ(2u, lines.size());  // and the count when the output closes
    // Three failures less the one already logged make 2.
    EXPECT_TRUE(Contains(lines[1], "2 more messages were not sent: the port is gone")) << lines[1];
}

TEST(RtMidiJack, ASendOverAConnectionSomeoneRemovedFails)
{
    SKIP_WITHOUT_JACK();
    LogCapture log;
    log.Clear();
    Echo echo;
    int out = Find(false, "echo_in:in");
    ASSERT_GE(out, 0);
    HMIDIOUT hout = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, midiOutOpen(&hout, static_cast<UINT>(out), 0, 0, CALLBACK_NULL));
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(hout, 0x64409A));

    // A patchbay removes VEXA's connection; the port itself stays.
    jack_client_t* patchbay = jack_client_open("patchbay", JackNoStartServer, nullptr);
    ASSERT_NE(nullptr, patchbay);
    // The name of VEXA's side of the connection is not known here, so it is read from the echo
    // port.
    const char** connections = jack_port_get_all_connections(patchbay, jack_port_by_name(patchbay, "echo_in:in"));
    ASSERT_NE(nullptr, connections);
    ASSERT_NE(nullptr, connections[0]);
    // JACK takes the source port first and the destination second.
    EXPECT_EQ(0, jack_disconnect(patchbay, connections[0], "echo_in:in"));
    // The list belongs to the caller and must be released with JACK's own function.
    jack_free(connections);
    jack_client_close(patchbay);

    EXPECT_EQ(MMSYSERR_ERROR, midiOutShortMsg(hout, 0x64409A));
    std::vector<std::string> lines = log.Texts(LogCategory::Midi);
    ASSERT_EQ(1u, lines.size());
    // The port still exists, so the reason differs from the one for a port that is gone.
    EXPECT_TRUE(Contains(lines[0], "connection to the port was removed")) << lines[0];
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutClose(hout));
}

TEST(RtMidiJack, ASendAfterTheServerStoppedFails)
{
    SKIP_WITHOUT_JACK();
    LogCapture log;
    log.Clear();
    auto echo = std::make_unique<Echo>();
    int out = Find(false, "echo_in:in");
    ASSERT_GE(out, 0);
    HMIDIOUT hout = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, midiOutOpen(&hout, static_cast<UINT>(out), 0, 0, CALLBACK_NULL));
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(hout, 0x64409A));

    JackTestEnvironment::Server().Stop();
    // The server's notice reaches the back-end on a thread of the JACK library: wait for it.
    MMRESULT result = MMSYSERR_NOERROR;
    // Sends may still succeed until the notice arrives. The loop ends at the first failure, or
    // after 100 rounds of 20 ms, about 2 seconds.
    for (int i = 0; i < 100 && result == MMSYSERR_NOERROR; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        result = midiOutShortMsg(hout, 0x64409A);
    }
    EXPECT_EQ(MMSYSERR_ERROR, result);
    std::vector<std::string> lines = log.Texts(LogCategory::Midi);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(Contains(lines.back(), "the JACK server has stopped")) << lines.back();
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutClose(hout));
    // The old echo client belongs to the stopped server and is removed before a new one starts.
    echo.reset();

    // A server again for the other tests.
    MidiSetBackend(nullptr);
    // Start returns the reason why no server could run. Storing it lets later tests be skipped
    // with that message if the restart fails.
    JackTestEnvironment::SkipReason() = JackTestEnvironment::Start(JackTestEnvironment::WithRtMidi);
}
