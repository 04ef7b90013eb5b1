// The test world: what one test leaves in the process-wide registries is gone for the next, and
// what the test program installed for all its tests is as it was.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/gdi/BitmapResources.h"
#include "platform/midi/MidiApi.h"
#include "platform/profile/Profile.h"
#include "platform/thread/CEvent.h"
#include "platform/thread/CWinThread.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/ThreadPayload.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/CursorResources.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Shell.h"
#include "suite/LogFile.h"
#include "tests/support/UiTestWorld.h"

namespace fs = std::filesystem;

namespace {

// Counts its live objects, so a test can see whether a queued payload was freed.
struct Tracked {
    static inline std::atomic<int> alive{0};
    Tracked() { ++alive; }
    ~Tracked() { --alive; }
};

// Adds nothing to its base; the test of the UI thread needs just an object to attach.
class CSomeThread : public CWinThread {};

QImage Picture()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

} // namespace

// Runs two worlds one after the other: the first fills the registries, the second must find none
// of it.
TEST(TestWorld, WhatATestRegisteredIsGoneForTheNext)
{
    // Copies of the paths, because the world that owns them is gone when they are checked.
    std::string folder;
    std::string profileFolder;
    {
        UiTestWorld world;
        folder = world.Folder().Path();
        ASSERT_TRUE(RegisterBitmapResource(9001, 2, 2, 24, &Picture));
        ASSERT_TRUE(RegisterCursorResource(9002, Qt::PointingHandCursor));
        world.AddMidiInputs({"Keyboard", "Pads"});
        world.AddMidiOutputs({"Synth"});
        world.AddMidiLoopback("Loop");
        // The loopback counts on both sides: Keyboard, Pads and Loop make 3 inputs, Synth and Loop
        // make 2 outputs.
        EXPECT_EQ(midiInGetNumDevs(), 3u);
        EXPECT_EQ(midiOutGetNumDevs(), 2u);
        // No output is opened in this world, so the fault is still pending when it ends.
        VirtualMidi::FailNext(MidiOp::OutOpen, MMSYSERR_ALLOCATED);
        EXPECT_TRUE(WriteProfileInt("Settings", "Song Mode", 3));
        EXPECT_TRUE(fs::exists(world.Profile().File()));
        // The profile written above lies in the world's second folder, so this one stays empty.
        EXPECT_TRUE(fs::is_empty(world.Folder().Path()));
        profileFolder = world.Profile().Path();
        NameOfTool = "VEXA";
    }
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(profileFolder));
    EXPECT_TRUE(GetProfileFilePath().IsEmpty());
    // The name set inside the world is replaced by the one saved when it was made, which was
    // empty.
    EXPECT_TRUE(NameOfTool.IsEmpty());

    UiTestWorld world;
    EXPECT_EQ(FindBitmapResource(9001), nullptr);
    EXPECT_FALSE(LoadCursorResource(9002, nullptr));
    EXPECT_EQ(midiInGetNumDevs(), 0u);
    // The same name again, now the sole output and so device 0, the one the pending fault would
    // have hit.
    world.AddMidiOutputs({"Synth"});
    HMIDIOUT out = nullptr;
    EXPECT_EQ(midiOutOpen(&out, 0, 0, 0, 0), MMSYSERR_NOERROR);  // the fault went with the old world
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
    // The stored 3 is gone with the old folder, so the default 1 comes back.
    EXPECT_EQ(GetProfileInt("Settings", "Song Mode", 1), 1);
    EXPECT_NE(world.Folder().Path(), folder);
}

TEST(TestWorld, PortsLeftOpenFailTheTestAndAreDropped)
{
    // Declared outside the statement below, so the handle can still be tried once the world that
    // opened it has ended.
    static HMIDIIN in = nullptr;
    // Expects exactly one non-fatal failure with this text; it comes from the world's destructor,
    // at the closing brace of the block.
    EXPECT_NONFATAL_FAILURE(
        {
            TestWorld world;
            world.AddMidiInputs({"Keyboard"});
            ASSERT_EQ(midiInOpen(&in, 0, 0, 0, 0), MMSYSERR_NOERROR);
        },
        "MIDI ports were left open");
    // The destructor dropped the port, so its handle is no longer known.
    EXPECT_EQ(midiInClose(in), MMSYSERR_INVALHANDLE);
    EXPECT_FALSE(VirtualMidi::IsInputOpen("Keyboard"));
}

TEST(TestWorld, BoxesLogAndDialogsAreScriptedAndWhatWasInstalledComesBack)
{
    int programBoxes = 0;
    // Stands for a handler the test program installed before any world. It refers to a local
    // counter, so the previous handler must be back before the test returns.
    MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxRequest&) {
        ++programBoxes;
        return IDOK;
    });
    // Made before the world, whose own capture then takes the lines; this one must stay empty
    // until the world ends.
    LogCapture programLog;
    {
        UiTestWorld world;
        world.Boxes().Push(IDNO);
        EXPECT_EQ(AfxMessageBox("Replace the file?", MB_YESNO), IDNO);
        EXPECT_EQ(AfxMessageBox("Again?", MB_YESNO), IDYES);  // beyond the script: the default
        EXPECT_EQ(world.Boxes().Count(), 2u);

        LogWrite(LogCategory::Midi, "a line of the test");
        EXPECT_EQ(world.Log().CountContaining("a line of the test"), 1u);

        FileDialogRequest request;
        // Nothing was scripted for this dialog, so it ends without a choice, yet the request is
        // recorded.
        EXPECT_FALSE(ShowFileDialog(request).ok);
        EXPECT_EQ(world.FileDialogs().Requests().size(), 1u);
        // By the ShellExecute convention, a result above 32 means success; the world records the
        // address.
        EXPECT_GT(ShellOpen("https://example.invalid/"), 32);
        EXPECT_EQ(world.Shell().Opened().size(), 1u);
        EXPECT_EQ(ModalScript::Current(), &world.Modals());
    }
    EXPECT_EQ(ModalScript::Current(), nullptr);
    EXPECT_EQ(programBoxes, 0);
    EXPECT_EQ(programLog.Count(), 0u);
    // With the world gone, the box and the log line reach the program's handler and capture, one
    // each.
    AfxMessageBox("After the world");
    LogWrite(LogCategory::General, "after the world");
    EXPECT_EQ(programBoxes, 1);
    EXPECT_EQ(programLog.Count(), 1u);
    SetMessageBoxHandler(std::move(previous));
}

TEST(TestWorld, TheManualClockIsTheWorldsAlone)
{
    {
        TestWorld world;
        ManualClock& clock = world.UseManualClock();
        // Asking again must give the same object, not a clock started anew.
        EXPECT_EQ(&world.UseManualClock(), &clock);
        DWORD start = timeGetTime();
        clock.Advance(600000);
        // Ten minutes in milliseconds, passed without waiting; the unsigned difference holds even
        // if the counter wraps.
        EXPECT_EQ(timeGetTime() - start, 600000u);
    }
    // Checks the type of the clock in use, as the world's manual one must no longer be installed.
    EXPECT_EQ(dynamic_cast<ManualClock*>(&GetClock()), nullptr);
}

TEST(TestWorld, MessagesLeftForTheTestThreadAreDroppedAndTheirPayloadsFreed)
{
    {
        TestWorld world;
        ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_USER + 1, 0, 0));
        ASSERT_TRUE(PostThreadPayload(GetCurrentThreadId(), WM_USER + 2, 0, std::make_unique<Tracked>()));
        // The payload is alive while its message waits, which shows that the 0 below comes from
        // the world's end.
        EXPECT_EQ(Tracked::alive.load(), 1);
    }
    EXPECT_EQ(Tracked::alive.load(), 0);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, PM_REMOVE));
}

TEST(TestWorld, TheUiThreadAndTheWaitBoundAreAsTheyWere)
{
    DWORD bound = GetInfiniteWaitBound();
    // Outlives the world, so the attached pointer stays valid until the destructor detaches it.
    CSomeThread thread;
    {
        TestWorld world;
        UIThreadAttach(&thread);
        SetInfiniteWaitBound(5);
    }
    // No UI thread was attached before the world, so the destructor detaches this one and attaches
    // none.
    EXPECT_EQ(GetUIThread(), nullptr);
    EXPECT_EQ(GetInfiniteWaitBound(), bound);
}

// Covers both ways back: a variable that had a value gets it again, and one that was not set is
// removed rather than left empty.
TEST(TestWorld, TheProfileFolderComesBack)
{
    ::setenv("VEXA_PROFILE_DIR", "/nowhere", 1);
    {
        TestWorld world;
        EXPECT_STREQ(std::getenv("VEXA_PROFILE_DIR"), world.Profile().Path().c_str());
        EXPECT_EQ(std::string(GetProfileFilePath()), world.Profile().File());
    }
    EXPECT_STREQ(std::getenv("VEXA_PROFILE_DIR"), "/nowhere");
    ::unsetenv("VEXA_PROFILE_DIR");
    {
        TestWorld world;
    }
    EXPECT_EQ(std::getenv("VEXA_PROFILE_DIR"), nullptr);
}

TEST(TempFolder, GoesWithFoldersMadeReadOnlyInside)
{
    std::string path;
    {
        TempFolder folder("world-test");
        path = folder.Path();
        EXPECT_EQ(fs::path(path).parent_path(), fs::current_path());
        // The modes set below would stop a plain removal by a user other than root: "a" cannot be
        // entered and "b" cannot lose its file. The destructor of TempFolder opens each folder
        // before the iterator steps into it, "a" first and then "b", and removes the tree
        // afterwards.
        fs::create_directories(folder.File("a/b"));
        EXPECT_TRUE(folder.Write("a/b/file", "bytes"));
        EXPECT_EQ(folder.Read("a/b/file"), "bytes");
        ::chmod(folder.File("a/b").c_str(), 0500);
        ::chmod(folder.File("a").c_str(), 0);
    }
    EXPECT_FALSE(fs::exists(path));
}
