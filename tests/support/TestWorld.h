// The shared test world: what a test of VEXA runs in instead of the user's machine. While a
// TestWorld lives:
//   - Folder(): an empty temporary folder of its own (TempFolder.h);
//   - Profile(): the per-user profile in another one (VEXA_PROFILE_DIR), the profile "Ostrix" /
//     "VEXA" chosen and empty;
//   - Boxes(): message boxes answered by script and recorded (default answer once the script ends);
//   - Log(): every line of the one log captured (printed when the test has failed);
//   - the system clock, or the manual clock once the test asks for it (UseManualClock());
//   - MIDI: the virtual back-end without devices; the test adds named devices and peers;
//   - HTTP: only the loopback can be reached (HttpSetLoopbackOnly, set for the rest of the process);
//     LocalHttpServer.h serves there.
// Before and after, it puts the process-wide registries of the Qt-free layers back as a fresh
// process has them (ResetProcessRegistries); what the test program set for all its tests (the UI
// thread, the message-box handler, the log sink, the bound of waits without limit, MIRUVO's tool
// name, VEXA_PROFILE_DIR) it leaves as it found it. A test that left MIDI ports open fails.
// UiTestWorld.h adds the windows' side.
//
// Use it as the fixture (class MyTest : public WorldTest {}; then m_World.Boxes() ...) or as an
// object in a test (TestWorld world;). One world at a time, made on the test's main thread.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/midi/VirtualMidi.h"
#include "tests/support/TempFolder.h"

class CWinThread;

// The profile folder of a world.
class TestProfile {
public:
    // The folder VEXA_PROFILE_DIR names, and the profile file in it.
    const std::string& Path() const { return m_Path; }
    std::string File() const { return m_Path + "/VEXA.ini"; }
    std::string ReadFile() const { return ReadWholeFile(File()); }
    void WriteFile(const std::string& text) const { WriteWholeFile(File(), text); }
    // Forgets what the profile read so far, as a new process would.
    static void Reopen();

private:
    friend class TestWorld;
    std::string m_Path;
};

// Puts back what a fresh process has: no MIDI port open (those left are dropped, their number
// returned), the virtual devices and their faults gone, the MIDI back-end chosen again on next use,
// no profile chosen, MIRUVO's log file closed, no messages waiting for the calling thread.
unsigned ResetProcessRegistries();

class TestWorld {
public:
    TestWorld();
    virtual ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    TempFolder& Folder() { return m_Folder; }
    // A path in the temporary folder.
    std::string File(const std::string& name) const { return m_Folder.File(name); }
    TestProfile& Profile() { return m_Profile; }
    ScriptedMessageBoxes& Boxes() { return *m_Boxes; }
    LogCapture& Log() { return *m_Log; }

    // Installs the manual clock (on the first call) and returns it; it stays until the world ends.
    ManualClock& UseManualClock();

    // MIDI devices of the virtual back-end, by name (VirtualMidi.h has injection and capture).
    void AddMidiInputs(std::initializer_list<const char*> names);
    void AddMidiOutputs(std::initializer_list<const char*> names);
    // An output and an input of one name; what is sent to the output arrives at the input.
    void AddMidiLoopback(const char* name);

    // Peers: a scripted peer on a virtual output sees what is sent there and answers through an
    // input. The simulated instruments of tests/peers attach here.
    void AttachMidiPeer(const char* output, std::shared_ptr<CVirtualPeer> peer);

private:
    std::string m_SavedProfileDir;
    bool m_HadProfileDir = false;
    std::string m_SavedTool;
    DWORD m_SavedWaitBound;
    CWinThread* m_SavedUiThread;
    TempFolder m_Folder;
    TempFolder m_ProfileFolder;
    TestProfile m_Profile;
    std::unique_ptr<LogCapture> m_Log;
    std::unique_ptr<ScriptedMessageBoxes> m_Boxes;
    std::optional<ManualClock> m_Clock;
};

// The fixture of tests that run in a world: a fresh one for every test.
class WorldTest : public ::testing::Test {
protected:
    TestWorld m_World;
};
