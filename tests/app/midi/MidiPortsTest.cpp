// The port layer over the virtual back-end: opening and closing by name, headers, retries,
// refused closes, THRU targets, device names and lists.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/midi/AppMidi.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/MessageBox.h"
#include "platform/thread/Thread.h"
#include "tests/support/TestWorld.h"

namespace {

// Opens, feeds, refuses and closes MIDI ports on a virtual back-end and checks what the port layer
// leaves in its contexts, headers and device lists. The fixture adds two inputs and two outputs
// and resets one context for each direction; a test then opens a port by name, injects bytes or
// makes a chosen driver call fail, and reads the result from the context, the thread's queue or
// the back-end. The headers and work areas are global and picked by the context's slot, so a port
// has to be closed before the next one uses that slot. Two tests lock a port record from a second
// thread under a manual clock, and the last ones cover device names and lists.
const char* const kLongName = "Zorvan QL-4m USB MIDI Interface Port 1";  // 38 characters

class PortLayerTest : public WorldTest {
protected:
    void SetUp() override
    {
        m_World.AddMidiInputs({"Keyboard", kLongName});
        m_World.AddMidiOutputs({"Synth", "Module"});
        // The result is not needed here; Drain reads this same queue, to which inputs opened with
        // GetCurrentThreadId() post.
        CurrentThreadQueue();
        // The filling makes a field that the reset forgets show up as 0x33 instead of a lucky
        // zero.
        std::memset(&m_In, 0x33, sizeof(m_In));
        std::memset(&m_Out, 0x33, sizeof(m_Out));
        MidiInContextReset(&m_In);
        MidiOutContextReset(&m_Out);
        // Set after the reset so that the slot stands. Slot 2 rather than 0 shows that the port
        // layer uses the slot when it picks headers and work area.
        m_In.portSlot = 2;
        m_Out.portSlot = 2;
        MonitorStateInit(&m_State);
        // The init leaves the key operations as they were, so the clear has to follow it.
        MonitorStateClear(&m_State);
    }
    void TearDown() override
    {
        // This also runs after a failed ASSERT, so a port still held by a context does not stay
        // open on the shared headers.
        MidiInContextClose(&m_In);
        MidiOutContextClose(&m_Out);
    }
    // Empties this thread's queue and returns the short and long input data in order of arrival;
    // other messages are taken off and dropped.
    static std::vector<MSG> Drain()
    {
        std::vector<MSG> got;
        MSG msg;
        while (CurrentThreadQueue()->Get(&msg, 0))
            if (msg.message == MM_MIM_DATA || msg.message == MM_MIM_LONGDATA)
                got.push_back(msg);
        return got;
    }
    // Counts the headers that the driver holds at this moment, going by their MHDR_INQUEUE flag;
    // empty places in the array are skipped.
    static int Queued(const MIDI_IN_PORT_TYPE* port)
    {
        int n = 0;
        for (MIDIHDR* h : port->headers)
            if (h && (h->dwFlags & MHDR_INQUEUE))
                ++n;
        return n;
    }

    MIDI_IN_PORT_CONTEXT m_In;
    MIDI_OUT_PORT_CONTEXT m_Out;
    MONITOR_STATE_TYPE m_State;
};

} // namespace

TEST_F(PortLayerTest, NoNameNoneOrAnUnknownDeviceOpensNothing)
{
    // "keyboard" differs from a real input by its case alone, so names must match exactly. The
    // cast gives the list a single element type, which a bare nullptr beside string literals would
    // not.
    for (const char* name : {static_cast<const char*>(nullptr), "", "(None)", "Nowhere", "keyboard"}) {
        EXPECT_EQ(nullptr, MidiInPortOpen(name, &m_In)) << (name ? name : "null");
        EXPECT_EQ(nullptr, MidiOutPortOpen(name, &m_Out)) << (name ? name : "null");
    }
    // The names are good from here on, so only the slot can be the reason for the refusal: 8 for
    // an input, 4 for an output.
    m_In.portSlot = 8;
    EXPECT_EQ(nullptr, MidiInPortOpen("Keyboard", &m_In));
    m_Out.portSlot = 4;
    EXPECT_EQ(nullptr, MidiOutPortOpen("Synth", &m_Out));
    EXPECT_FALSE(VirtualMidi::IsInputOpen("Keyboard"));
}

TEST_F(PortLayerTest, AnOpenInputQueuesItsSlotsHeadersAndDeliversToTheContextsThread)
{
    // The last argument names the thread that gets the input messages; it is this one, so that
    // Drain finds them.
    MIDI_IN_PORT_TYPE* port = MidiInContextOpen("Keyboard", &m_In, &m_State, GetCurrentThreadId());
    ASSERT_NE(nullptr, port);
    EXPECT_EQ(port, m_In.port);
    EXPECT_EQ(1, m_In.openAttempted);
    EXPECT_STREQ("Keyboard", m_In.deviceName);
    EXPECT_EQ(&m_State, m_In.monitorState);
    EXPECT_EQ(0, port->kind);
    EXPECT_EQ(1, port->started);
    EXPECT_STREQ("Keyboard", port->name);
    EXPECT_EQ(MidiInWorkAreas[2], port->workArea);
    EXPECT_EQ(1024, port->workAreaSize);
    EXPECT_EQ(0, port->busy.load());
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(&MidiInHeaders[2][j], port->headers[j]);
        EXPECT_EQ(256u, port->headers[j]->dwBufferLength);
    }
    EXPECT_EQ(8, Queued(port));

    // 700 bytes do not fit one 256-byte header: they fill two and leave 700 - 512 = 188 for the
    // third.
    std::vector<BYTE> sysex(700, 0x11);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    VirtualMidi::Inject("Keyboard", sysex.data(), sysex.size());
    VirtualMidi::Inject("Keyboard", {0xFE, 0x90, 0x40, 0x7F});
    std::vector<MSG> got = Drain();
    // Three long messages for the SysEx, then two short ones: the lone 0xFE and the note.
    ASSERT_EQ(5u, got.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(MM_MIM_LONGDATA, got[static_cast<size_t>(i)].message);
        EXPECT_EQ(reinterpret_cast<LPARAM>(&MidiInHeaders[2][i]), got[static_cast<size_t>(i)].lParam);
    }
    EXPECT_EQ(188u, MidiInHeaders[2][2].dwBytesRecorded);
    EXPECT_EQ(0xFE, got[3].lParam);
    // The status byte is lowest and the data bytes follow upwards: 0x90, 0x40, 0x7F become
    // 0x7F4090.
    EXPECT_EQ(0x7F4090, got[4].lParam);

    EXPECT_EQ(1, MidiInContextClose(&m_In));
    EXPECT_EQ(nullptr, m_In.port);
    EXPECT_EQ(0, m_In.openAttempted);
    EXPECT_EQ(nullptr, m_In.monitorState);
    // The slot outlives the close, so the same context can be opened again without being set up
    // anew.
    EXPECT_EQ(2, m_In.portSlot);
    EXPECT_EQ(nullptr, MidiInHeaders[2][0].lpData);
    EXPECT_FALSE(VirtualMidi::IsInputOpen("Keyboard"));
}

// A Windows capability record holds 31 characters and the closing null, and the first 31 of this
// name end just before " Port 1". A match on the cut name could not tell one port of the device
// from another, so only the full name and the listed short name may open it.
TEST_F(PortLayerTest, ALongNameOpensByItsListedNameOrInFull)
{
    struct Case {
        std::string name;
        bool opens;
    } cases[] = {
        {kLongName, true},                                     // the full name, longer than 31
        {MidiShortDeviceName(kLongName), true},                // the name it is listed under
        {std::string(kLongName, 32), false},                   // cut names are other names
        {std::string(kLongName, 31), false},
        {std::string(kLongName, 30), false},
        {std::string(kLongName, 31) + "other ending", false},  // differs only beyond 31 characters
    };
    for (const Case& c : cases) {
        MIDI_IN_PORT_TYPE* port = MidiInPortOpen(c.name.c_str(), &m_In);
        EXPECT_EQ(c.opens, port != nullptr) << c.name;
        if (port) {
            EXPECT_TRUE(VirtualMidi::IsInputOpen(kLongName));
            // Closed in each round that opened it; otherwise the next name could fail because the
            // device is taken and not because of its spelling.
            EXPECT_EQ(1, MidiInPortClose(&port));
        }
    }
}

TEST_F(PortLayerTest, TwoPortsOfOneDeviceAreListedApartAndOpenEachItsOwn)
{
    // The last character is replaced, so the two names differ at character 38 alone, far beyond
    // the 31 that a capability record holds.
    const std::string second = std::string(kLongName, std::strlen(kLongName) - 1) + "2";
    VirtualMidi::AddInput(second.c_str());
    CDeviceListMIDI list;
    list.Enumerate(false);
    CString first, other;
    ASSERT_EQ(0, list.GetDeviceName(1, CDeviceListMIDI::TYPE_IN, &first));
    // Index 2, because the new input comes after the two that SetUp added.
    ASSERT_EQ(0, list.GetDeviceName(2, CDeviceListMIDI::TYPE_IN, &other));
    EXPECT_STRNE(first, other);
    EXPECT_EQ(2, list.FindDevice(other, CDeviceListMIDI::TYPE_IN));
    for (const char* name : {static_cast<const char*>(other), second.c_str()}) {
        MIDI_IN_PORT_TYPE* port = MidiInPortOpen(name, &m_In);
        ASSERT_NE(nullptr, port) << name;
        EXPECT_TRUE(VirtualMidi::IsInputOpen(second.c_str()));
        // Matching by the first 31 characters would stop at the earlier device and open that one
        // instead.
        EXPECT_FALSE(VirtualMidi::IsInputOpen(kLongName));
        EXPECT_EQ(1, MidiInPortClose(&port));
    }
}

TEST_F(PortLayerTest, DefaultAndMidiMapperOpenTheMapperOnlyForOutput)
{
    for (const char* name : {"Default", "MIDI Mapper"}) {
        MIDI_OUT_PORT_TYPE* port = MidiOutPortOpen(name, &m_Out);
        ASSERT_NE(nullptr, port) << name;
        // Outputs carry kind 1, inputs kind 0.
        EXPECT_EQ(1, port->kind);
        midiOutShortMsg(port->handle, 0x7F07B0);
        EXPECT_EQ(1, MidiOutPortClose(&port));
        EXPECT_EQ(nullptr, port);
    }
    // Two, as each of the two names was opened once and sent one short message.
    EXPECT_EQ(2u, VirtualMidi::Captured("Synth").size());  // the mapper plays through the first output
    // The mapper exists for output alone, so for an input these are plain names that no device has
    // yet.
    EXPECT_EQ(nullptr, MidiInPortOpen("Default", &m_In));
    EXPECT_EQ(nullptr, MidiInPortOpen("MIDI Mapper", &m_In));
    VirtualMidi::AddInput("Default");  // an input of that name is found like any other
    MIDI_IN_PORT_TYPE* in = MidiInPortOpen("Default", &m_In);
    ASSERT_NE(nullptr, in);
    EXPECT_EQ(1, MidiInPortClose(&in));
}

TEST_F(PortLayerTest, AnOutputPreparesItsHeadersAndSendsLongMessagesThroughThem)
{
    MIDI_OUT_PORT_TYPE* port = MidiOutContextOpen("Module", &m_Out, &m_State, GetCurrentThreadId());
    ASSERT_NE(nullptr, port);
    for (int k = 0; k < 8; ++k) {
        MIDIHDR* h = port->headers[k];
        EXPECT_EQ(&MidiOutHeaders[2][k], h);
        EXPECT_EQ(256u, h->dwBufferLength);
        EXPECT_EQ(256u, h->dwBytesRecorded);
        EXPECT_TRUE(h->dwFlags & MHDR_PREPARED);
    }
    MIDIHDR* h = port->headers[1];
    static const BYTE gmOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    std::memcpy(h->lpData, gmOn, sizeof(gmOn));
    // The header was prepared for 256 bytes, and the buffer length tells the driver how many to
    // send. It is cut to the 6 of this message; left alone, the rest of the buffer would go out as
    // well.
    h->dwBufferLength = h->dwBytesRecorded = sizeof(gmOn);
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutLongMsg(port->handle, h, sizeof(MIDIHDR)));
    auto sent = VirtualMidi::Captured("Module");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(std::vector<BYTE>(gmOn, gmOn + sizeof(gmOn)), sent[0].bytes);
    EXPECT_EQ(1, MidiOutContextClose(&m_Out));
    EXPECT_EQ(nullptr, m_Out.port);
}

TEST_F(PortLayerTest, AHeaderTheDeviceKeepsRefusingIsLeftOutAfterFiveTries)
{
    // Header 0 is refused five times and left out; header 1 twice, then taken.
    VirtualMidi::FailNext(MidiOp::InAddBuffer, MIDIERR_STILLPLAYING, 7);
    // The 7 refusals are used up in header order: 5 by header 0 and 2 by header 1, whose third try
    // succeeds.
    auto start = std::chrono::steady_clock::now();
    MIDI_IN_PORT_TYPE* port = MidiInPortOpen("Keyboard", &m_In);
    auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_NE(nullptr, port);
    // A lower bound on the waiting between tries; a slow machine can only make it longer.
    EXPECT_GE(waited, std::chrono::milliseconds(500 + 50));
    EXPECT_EQ(7, Queued(port));
    EXPECT_FALSE(port->headers[0]->dwFlags & MHDR_INQUEUE);
    EXPECT_TRUE(port->headers[1]->dwFlags & MHDR_INQUEUE);
    // Closing does not wait for the header that never went into the queue.
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(1, MidiInPortClose(&port));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(PortLayerTest, AFailedOpenLeavesNothingOpen)
{
    // Each case fails another step of the open, so the steps done before it have to be undone.
    // Adding a buffer fails here with a plain error, which ends the open at once, unlike the
    // "still playing" answer that is tried again.
    struct Case {
        MidiOp op;
        MMRESULT result;
    } cases[] = {{MidiOp::InOpen, MMSYSERR_ALLOCATED}, {MidiOp::InPrepare, MMSYSERR_NOMEM},
                 {MidiOp::InAddBuffer, MMSYSERR_ERROR}, {MidiOp::InStart, MMSYSERR_ERROR}};
    for (const Case& c : cases) {
        VirtualMidi::FailNext(c.op, c.result);
        EXPECT_EQ(nullptr, MidiInPortOpen("Keyboard", &m_In));
        EXPECT_FALSE(VirtualMidi::IsInputOpen("Keyboard"));
        // A header left prepared or queued would still belong to the closed device and spoil the
        // next open on this slot.
        for (const MIDIHDR& h : MidiInHeaders[2])
            EXPECT_FALSE(h.dwFlags & (MHDR_PREPARED | MHDR_INQUEUE));
        MIDI_IN_PORT_TYPE* port = MidiInPortOpen("Keyboard", &m_In);  // the device is free again
        ASSERT_NE(nullptr, port);
        EXPECT_EQ(1, MidiInPortClose(&port));
        Drain();
    }
    VirtualMidi::FailNext(MidiOp::OutOpen, MMSYSERR_ALLOCATED);
    EXPECT_EQ(nullptr, MidiOutPortOpen("Synth", &m_Out));
}

TEST_F(PortLayerTest, ARefusedCloseKeepsThePortForASecondTry)
{
    // These are the four driver calls of a close. Whichever one fails, the close returns 0 and the
    // context keeps its port, since dropping it would leave the device open with nobody able to
    // close it.
    for (MidiOp op : {MidiOp::InStop, MidiOp::InReset, MidiOp::InUnprepare, MidiOp::InClose}) {
        ASSERT_NE(nullptr, MidiInContextOpen("Keyboard", &m_In, &m_State, GetCurrentThreadId()));
        MIDI_IN_PORT_TYPE* port = m_In.port;
        VirtualMidi::FailNext(op, MMSYSERR_ERROR);
        EXPECT_EQ(0, MidiInContextClose(&m_In));
        EXPECT_EQ(port, m_In.port);
        EXPECT_EQ(1, m_In.openAttempted);
        EXPECT_TRUE(VirtualMidi::IsInputOpen("Keyboard"));
        // The second try goes over steps that already succeeded the first time, and must not fail
        // on them.
        EXPECT_EQ(1, MidiInContextClose(&m_In));
        EXPECT_EQ(nullptr, m_In.port);
        EXPECT_FALSE(VirtualMidi::IsInputOpen("Keyboard"));
        Drain();
    }
    MIDI_OUT_PORT_TYPE* out = MidiOutPortOpen("Synth", &m_Out);
    ASSERT_NE(nullptr, out);
    VirtualMidi::FailNext(MidiOp::OutClose, MMSYSERR_ERROR);
    EXPECT_EQ(0, MidiOutPortClose(&out));
    // The caller's pointer is set to null only by a close that succeeded.
    EXPECT_NE(nullptr, out);
    EXPECT_EQ(1, MidiOutPortClose(&out));
    EXPECT_EQ(nullptr, out);
    // With nothing to close, the answer is success, both for a null argument and for a pointer
    // that is null.
    EXPECT_EQ(1, MidiInPortClose(nullptr));
    MIDI_IN_PORT_TYPE* none = nullptr;
    EXPECT_EQ(1, MidiInPortClose(&none));
}

TEST_F(PortLayerTest, ThruTargets)
{
    BYTE mask[16];
    for (int i = 0; i < 16; ++i)
        mask[i] = static_cast<BYTE>(i % 2);
    // Refusals have codes of their own: 1 without an input context, 3 and 4 for a target index
    // below 0 or above 1. Success is 0.
    EXPECT_EQ(1, ThruTargetSet(mask, &m_Out, nullptr, 0));
    EXPECT_EQ(3, ThruTargetSet(mask, &m_Out, &m_In, -1));
    EXPECT_EQ(4, ThruTargetSet(mask, &m_Out, &m_In, 2));

    // A target whose port is closed: no THRU, every channel marked.
    m_Out.callbackThread = 77;
    // The output context has a thread, 77, but no open port; the target must not take that thread
    // over, or messages would be sent on to a closed output.
    EXPECT_EQ(0, ThruTargetSet(mask, &m_Out, &m_In, 1));
    EXPECT_EQ(0u, m_In.thru[1].threadId);
    for (BYTE b : m_In.thru[1].channelMask)
        EXPECT_EQ(1, b);

    // 4242 is just a number to find again in the target; nothing is posted to it here.
    ASSERT_NE(nullptr, MidiOutContextOpen("Synth", &m_Out, &m_State, 4242));
    EXPECT_EQ(0, ThruTargetSet(mask, &m_Out, &m_In, 1));
    EXPECT_EQ(4242u, m_In.thru[1].threadId);
    EXPECT_EQ(0, std::memcmp(mask, m_In.thru[1].channelMask, 16));
    // Without a mask every channel goes through, so the last one, 15, is marked too.
    EXPECT_EQ(0, ThruTargetSet(nullptr, &m_Out, &m_In, 0));
    EXPECT_EQ(4242u, m_In.thru[0].threadId);
    EXPECT_EQ(1, m_In.thru[0].channelMask[15]);

    EXPECT_EQ(0, ThruTargetSet(nullptr, nullptr, &m_In, 1));  // removed
    EXPECT_EQ(0u, m_In.thru[1].threadId);
    // A removed target has its channels cleared, unlike the closed port above and the reset below,
    // which mark them all.
    EXPECT_EQ(0, m_In.thru[1].channelMask[0]);
    MidiInContextReset(&m_In);
    EXPECT_EQ(0u, m_In.thru[0].threadId);
    EXPECT_EQ(1, m_In.thru[0].channelMask[3]);
}

// The other thread is seen waiting on the clock for the record before the holder frees it.
TEST_F(PortLayerTest, PortLockWaitsForTheHolder)
{
    // Time stands still until Advance is called, so the waiting thread cannot run on by itself.
    ManualClock& clock = m_World.UseManualClock();
    MIDI_IN_PORT_TYPE record;
    PortLock(&record);
    std::atomic<bool> taken{false};
    std::thread other([&] {
        PortLock(&record);
        taken = true;
        record.busy = 0;
    });
    // Once the other thread waits on the clock, it has found the record taken, so the check that
    // follows does not depend on how the threads are scheduled.
    EXPECT_TRUE(clock.WaitForWaiters(1)) << "the other thread does not wait for the record";
    EXPECT_FALSE(taken.load());
    // Freed before the clock moves: a waiter woken while the record is still busy would go on
    // waiting, and with no further Advance the join would never return.
    record.busy = 0;
    clock.Advance(1);
    other.join();
    EXPECT_TRUE(taken.load());
}

TEST_F(PortLayerTest, APortLockGuardHoldsTheRecordForItsScope)
{
    ManualClock& clock = m_World.UseManualClock();
    MIDI_IN_PORT_TYPE record;
    std::atomic<bool> taken{false};
    // Declared outside the block because it can be joined only after the guard is gone; a join
    // inside would wait for a thread that itself waits for the guard.
    std::thread other;
    {
        CPortLockGuard guard(&record);
        EXPECT_EQ(1, record.busy.load());
        other = std::thread([&] {
            CPortLockGuard inner(&record);
            taken = true;
        });
        EXPECT_TRUE(clock.WaitForWaiters(1)) << "the other thread does not wait for the record";
        EXPECT_FALSE(taken.load());
    }
    // The guard has freed the record at the end of the block, so this one step lets the waiter
    // take it.
    clock.Advance(1);
    other.join();
    EXPECT_TRUE(taken.load());
    // The inner guard has ended with its thread, so the record is free again.
    EXPECT_EQ(0, record.busy.load());
}

TEST(DeviceMIDI, ANewEntryHasNoNameAndIndexMinusOne)
{
    CDeviceMIDI device;
    EXPECT_TRUE(device.m_Name.IsEmpty());
    // 0 would already name the first device.
    EXPECT_EQ(-1, device.m_Id);
}

TEST_F(PortLayerTest, DeviceNamesAreCutToTheBuffer)
{
    char buffer[16];
    // The x's show which bytes a call writes and, for a missing device, that it writes none.
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(8, MidiInGetDeviceName(0, buffer, 16));
    EXPECT_STREQ("Keyboard", buffer);
    // The name ends at byte 8, so a zero in byte 15 shows that the rest of the buffer is cleared
    // as well.
    EXPECT_EQ(0, buffer[15]);
    // 38 characters meet a buffer of 16: 15 are copied, one place stays for the closing null, and
    // the result is the copied length.
    EXPECT_EQ(15, MidiInGetDeviceName(1, buffer, 16));
    EXPECT_EQ(std::string(kLongName, 15), buffer);
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(0, MidiInGetDeviceName(5, buffer, 16));  // no such device: buffer untouched
    EXPECT_EQ('x', buffer[0]);
    EXPECT_EQ(0, MidiInGetDeviceName(-1, buffer, 16));
    // For an output, -1 is the mapper, whose name has 11 characters; for an input the same index
    // is no device.
    EXPECT_EQ(11, MidiOutGetDeviceName(-1, buffer, 16));
    EXPECT_STREQ("MIDI Mapper", buffer);
    EXPECT_EQ(5, MidiOutGetDeviceName(0, buffer, 16));
}

TEST_F(PortLayerTest, TheDeviceListsFollowTheSystem)
{
    CDeviceListMIDI list;
    // The list is empty until it is first enumerated.
    EXPECT_EQ(0, list.GetDeviceCount(1));
    EXPECT_EQ(0, list.Enumerate(true));
    EXPECT_EQ(2, list.GetDeviceCount(CDeviceListMIDI::TYPE_IN));
    EXPECT_EQ(2, list.GetDeviceCount(CDeviceListMIDI::TYPE_OUT));
    EXPECT_EQ(0, list.GetDeviceCount(3));
    EXPECT_EQ(1, list.FindDevice("Module", 2));
    EXPECT_EQ(-1, list.FindDevice("module", 2));
    // Type 1 means inputs and 2 outputs, so an output's name is not found among the inputs.
    EXPECT_EQ(-1, list.FindDevice("Module", 1));
    EXPECT_EQ(1, list.FindDevice(MidiShortDeviceName(kLongName).c_str(), 1));
    EXPECT_EQ(-1, list.FindDevice("Module", 3));

    CString name = "old";
    EXPECT_EQ(0, list.GetDeviceName(0, 1, &name));
    EXPECT_STREQ("Keyboard", name);
    // A bad index gives 1 and an unknown type gives 0, yet both replace the text. The result alone
    // therefore does not tell that a name was found.
    struct Case {
        int index;
        int type;
        int result;
    } cases[] = {{-1, 1, 1}, {2, 2, 1}, {0, 3, 0}, {5, 0, 0}};
    for (const Case& c : cases) {
        name = "old";
        EXPECT_EQ(c.result, list.GetDeviceName(c.index, c.type, &name));
        EXPECT_STREQ("Not specified", name);
    }
    EXPECT_EQ(2, list.GetDeviceName(0, 1, nullptr));

    // A device whose capabilities cannot be read keeps its place under a name of its own.
    VirtualMidi::FailNext(MidiOp::OutCaps, MMSYSERR_NODRIVER);
    EXPECT_EQ(0, list.Enumerate(false));
    list.GetDeviceName(0, 2, &name);
    EXPECT_STREQ("Unnamed MIDI OUT device 0", name);
    // The unreadable output still counts, so the indexes after it keep matching the system's
    // device numbers.
    EXPECT_EQ(2, list.GetDeviceCount(2));
}

TEST_F(PortLayerTest, AnEmptySystemIsReportedWhenAsked)
{
    // Removes the devices that SetUp added.
    VirtualMidi::Clear();
    CDeviceListMIDI list;
    {
        // Kept in a block of its own, so that it ends before the second recorder starts counting.
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(1, list.Enumerate(true));
        ASSERT_EQ(2u, boxes.Count());
        EXPECT_EQ("Cannot find any MIDI OUT devices!", boxes.Shown()[0].text);
        EXPECT_EQ("Cannot find any MIDI IN devices!", boxes.Shown()[1].text);
    }
    ScriptedMessageBoxes quiet;
    // The system is still empty, but the result is 0 when no report was asked for; the device
    // count has to tell.
    EXPECT_EQ(0, list.Enumerate(false));
    EXPECT_EQ(0u, quiet.Count());
    EXPECT_EQ(0, list.GetDeviceCount(1));
}
