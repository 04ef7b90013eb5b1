/*
 * Surrounds a test with process-wide state of its own and puts the former state back when the
 * world ends. The constructor resets the registries, saves what the program had set, then installs
 * the captures, the profile folder and the virtual MIDI back-end. The destructor resets again
 * first, so leaked ports are counted, and then restores each saved value. The captured log goes
 * last, because a failed test still prints it.
 */
#include "tests/support/TestWorld.h"

#include <cstdio>
#include <cstdlib>

#include "platform/midi/MidiApi.h"
#include "platform/midi/MidiBackend.h"
#include "platform/net/HttpGet.h"
#include "platform/profile/Profile.h"
#include "platform/thread/CEvent.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/UIThread.h"
#include "suite/LogFile.h"

namespace {

const char kProfileDir[] = "VEXA_PROFILE_DIR";

// Drops what waits in the calling thread's queue (payloads are freed), without running it.
void DropWaitingMessages()
{
    MSG msg;
    while (PeekMessage(&msg, PM_REMOVE)) {
    }
}

} // namespace

void TestProfile::Reopen()
{
    SetProfileName("");
    SetProfileName("VEXA");
}

unsigned ResetProcessRegistries()
{
    // Taken first, while the ports left open can still be counted; the devices they were opened on
    // go next.
    unsigned ports = MidiDropOpenPorts();
    VirtualMidi::Clear();
    MidiSetBackend(nullptr);
    SetProfileName("");
    SetRegistryKey("");
    LogFileStop();
    // Last, so that a message posted by a step above is dropped too.
    DropWaitingMessages();
    return ports;
}

TestWorld::TestWorld()
    : m_SavedWaitBound(GetInfiniteWaitBound()), m_SavedUiThread(GetUIThread()), m_Folder("world"),
      m_ProfileFolder("profile")
{
    ResetProcessRegistries();
    // No test reaches another host: once a world was made, downloads go to the loopback only.
    HttpSetLoopbackOnly(true);
    // Copied into a string, since the setenv below may invalidate the pointer; the flag tells a
    // variable set to empty from one not set.
    if (const char* dir = std::getenv(kProfileDir)) {
        m_HadProfileDir = true;
        m_SavedProfileDir = dir;
    }
    m_SavedTool = NameOfTool.Str();

    m_Log = std::make_unique<LogCapture>();
    m_Boxes = std::make_unique<ScriptedMessageBoxes>();

    m_Profile.m_Path = m_ProfileFolder.Path();
    ::setenv(kProfileDir, m_Profile.m_Path.c_str(), 1);
    SetRegistryKey("Ostrix");
    SetProfileName("VEXA");

    MidiSetBackend(VirtualMidi::CreateBackend());
}

TestWorld::~TestWorld()
{
    // The check below is an EXPECT, so the restoring goes on after a leak, and the leak itself
    // makes the log print.
    unsigned ports = ResetProcessRegistries();
    EXPECT_EQ(ports, 0u) << "MIDI ports were left open";

    m_Clock.reset();
    SetInfiniteWaitBound(m_SavedWaitBound);
    // Detaches before attaching; with no thread saved it stays detached.
    if (GetUIThread() != m_SavedUiThread) {
        UIThreadDetach();
        if (m_SavedUiThread)
            UIThreadAttach(m_SavedUiThread);
    }
    NameOfTool = m_SavedTool.c_str();
    if (m_HadProfileDir)
        ::setenv(kProfileDir, m_SavedProfileDir.c_str(), 1);
    else
        ::unsetenv(kProfileDir);

    m_Boxes.reset();
    if (::testing::Test::HasFailure() && m_Log->Count() > 0) {
        std::fprintf(stderr, "The log of the failed test:\n");
        for (const LogCapture::Line& line : m_Log->Lines()) {
            // A line "a\n" is printed as it is, while "a" gets a line end added.
            bool lineEnd = !line.text.empty() && line.text.back() == '\n';
            std::fprintf(stderr, "  [%s] %s%s", LogCategoryName(line.category), line.text.c_str(), lineEnd ? "" : "\n");
        }
    }
    m_Log.reset();
}

ManualClock& TestWorld::UseManualClock()
{
    // Later calls return the same clock, so time already advanced is kept.
    if (!m_Clock) {
        m_Clock.emplace();
        m_Clock->Install();
    }
    return *m_Clock;
}

void TestWorld::AddMidiInputs(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        VirtualMidi::AddInput(name);
}

void TestWorld::AddMidiOutputs(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        VirtualMidi::AddOutput(name);
}

void TestWorld::AddMidiLoopback(const char* name)
{
    VirtualMidi::AddLoopback(name);
}

void TestWorld::AttachMidiPeer(const char* output, std::shared_ptr<CVirtualPeer> peer)
{
    VirtualMidi::AttachPeer(output, std::move(peer));
}
