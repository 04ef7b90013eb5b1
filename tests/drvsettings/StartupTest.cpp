// The start-up: the command line, the one running start per program file (keyed on its whole
// path), a second start that raises the first.
#include <sys/stat.h>

#include <QDialog>
#include <QLocalSocket>

#include "drvsettings/CSingleInstance.h"
#include "drvsettings/DrvPropStartup.h"
#include "drvsettings/DrvSettingsIds.h"
#include "tests/drvsettings/DrvTestSupport.h"

namespace {

using Params = std::vector<std::string>;

// Checks how a start is decided, from the arguments through the lock of the program file to the
// dialog. RunDriverSettings is called in-process: a command line of the wrong form returns
// NotAsked, a first start returns Ran after its dialog has closed, and a start while another of
// the same path is running returns RaisedRunning. Second starts are made from inside the first
// dialog's script step, since the lock is held only while the first runs. The last tests use
// CSingleInstance directly.
TEST(CommandLine, OnlyDrvConfigWithOneMoreArgumentAsksForTheDialog)
{
    struct Case {
        Params params;
        bool wanted;
    };
    // Arguments that begin with / or - are left out of the count: "DrvConfig", "-x", "1" still
    // makes two, while "/DrvConfig", "1" leaves one. The name must match exactly, with its case
    // and without a trailing space, and must come first; the second argument may be anything but
    // empty.
    const Case cases[] = {
        {{"DrvConfig", "1"}, true},
        {{"DrvConfig", "abc"}, true},
        {{"/x", "DrvConfig", "1"}, true},
        {{"DrvConfig", "-x", "1"}, true},
        {{"drvconfig", "1"}, false},
        {{"DrvConfig"}, false},
        {{"DrvConfig", "1", "2"}, false},
        {{}, false},
        {{"1", "DrvConfig"}, false},
        {{"DrvConfig ", "1"}, false},
        {{"DrvConfig", ""}, false},
        {{"/DrvConfig", "1"}, false},
    };
    for (const Case& c : cases) {
        std::string line;
        // The brackets make an empty argument or a trailing space visible in a failure message.
        for (const std::string& p : c.params)
            line += "[" + p + "]";
        SCOPED_TRACE(line);
        CCmdArg args;
        ParseCommandLine(&args, c.params);
        EXPECT_EQ(WantsSettingsDialog(args), c.wanted);
    }
}

TEST(CommandLine, KeepsTenArgumentsAndDropsTheRest)
{
    CCmdArg args;
    Params params;
    // Twelve arguments, a0 to a11: the first ten stay, a10 and a11 are dropped without an error.
    // An index outside the kept ones gives an empty string.
    for (int i = 0; i < 12; ++i)
        params.push_back("a" + std::to_string(i));
    ParseCommandLine(&args, params);
    EXPECT_EQ(args.CountArgs(), 10);
    EXPECT_EQ(args.GetArg(0), "a0");
    EXPECT_EQ(args.GetArg(9), "a9");
    EXPECT_EQ(args.GetArg(10), "");
    EXPECT_EQ(args.GetArg(-1), "");
}

class StartupTest : public DrvSettingsTest {};

TEST_F(StartupTest, AWrongCommandLineEndsWithoutAWindow)
{
    // No step is queued; the script is here only to count dialogs.
    ModalScript script;
    EXPECT_EQ(RunDriverSettings({"drvconfig", "1"}, "/opt/vexa/DriverSettings"), AppletStart::NotAsked);
    EXPECT_EQ(RunDriverSettings({}, "/opt/vexa/DriverSettings"), AppletStart::NotAsked);
    EXPECT_EQ(script.Shown(), 0);
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

TEST_F(StartupTest, DrvConfigRunsTheDialogOverTheFourDevices)
{
    ModalScript script;
    script.PushClick(IDOK);  // no device: the no-device dialog
    EXPECT_EQ(RunDriverSettings({"DrvConfig", "1"}, "/opt/vexa/DriverSettings"), AppletStart::Ran);
    EXPECT_EQ(script.Shown(), 1);
    // Every one of the four links was tried.
    m_Control.At(3).present = true;
    ModalScript again;
    again.PushClick(IDCANCEL);
    EXPECT_EQ(RunDriverSettings({"DrvConfig", "1"}, "/opt/vexa/DriverSettings"), AppletStart::Ran);
    EXPECT_EQ(m_Control.At(3).opens, 3);  // counted, read, and the open of the read
    // Three opens led to a single request, so finding the device and counting it send nothing.
    EXPECT_EQ(m_Control.m_Requests.size(), 1u);
}

TEST_F(StartupTest, ASecondStartOfTheSameProgramRaisesTheFirst)
{
    const std::string program = "/opt/vexa/bin/DriverSettings";
    m_Control.At(1).present = true;
    ModalScript script;
    // Starts with a value other than the expected one, so the test cannot pass if the step never
    // runs.
    AppletStart second = AppletStart::Ran;
    bool minimisedBefore = false;
    bool raised = false;
    // The step runs within the first dialog's modal loop, so the first start is still active and
    // holding its lock when the second is made.
    script.Push([&](QDialog* dialog) {
        dialog->showMinimized();
        minimisedBefore = dialog->isMinimized();
        second = RunDriverSettings({"DrvConfig", "7"}, program);
        // The request to raise reaches the first instance through its socket and is handled by the
        // event loop, so the window comes back only while events are pumped.
        raised = PumpUntil([dialog] { return !dialog->isMinimized(); });
        ClickDlgItem(dialog, IDCANCEL);
    });
    EXPECT_EQ(RunDriverSettings({"DrvConfig", "1"}, program), AppletStart::Ran);
    EXPECT_TRUE(minimisedBefore);
    EXPECT_EQ(second, AppletStart::RaisedRunning);
    EXPECT_TRUE(raised);
    // The second start showed no window of its own.
    EXPECT_EQ(script.Shown(), 1);
    // Once the first has ended, a start runs again.
    ModalScript after;
    after.PushClick(IDCANCEL);
    EXPECT_EQ(RunDriverSettings({"DrvConfig", "1"}, program), AppletStart::Ran);
}

TEST_F(StartupTest, CopiesInDifferentFoldersDoNotBlockEachOther)
{
    // Without the separators both paths read the same: each start must still run its own dialog.
    const std::string first = "/opt/a/bc/DriverSettings";
    // With the slashes removed, both paths would be optabcDriverSettings, so a name built that way
    // would make the second copy take the first for itself.
    const std::string second = "/opt/ab/c/DriverSettings";
    EXPECT_NE(CSingleInstance::NameOf(first), CSingleInstance::NameOf(second));
    m_Control.At(1).present = true;
    ModalScript script;
    AppletStart other = AppletStart::NotAsked;
    // The second copy's dialog opens while this step is still running, and takes the next queued
    // step; the first is cancelled only after the second has returned.
    script.Push([&](QDialog* dialog) {
        other = RunDriverSettings({"DrvConfig", "1"}, second);
        ClickDlgItem(dialog, IDCANCEL);
    });
    script.PushClick(IDCANCEL);  // the second copy's own dialog
    EXPECT_EQ(RunDriverSettings({"DrvConfig", "1"}, first), AppletStart::Ran);
    EXPECT_EQ(other, AppletStart::Ran);
    EXPECT_EQ(script.Shown(), 2);
    EXPECT_EQ(script.Unanswered(), 0);
}

TEST_F(StartupTest, TheLockIsHeldPerProgramFileInAPrivateFolder)
{
    // All three live in one process, so the lock must also tell two objects of the same process
    // apart. The path ending in 2 shows that the whole path counts, not its beginning.
    CSingleInstance a("/opt/vexa/DriverSettings");
    CSingleInstance b("/opt/vexa/DriverSettings");
    CSingleInstance c("/opt/vexa/DriverSettings2");
    EXPECT_EQ(a.Claim(nullptr), CSingleInstance::State::First);
    EXPECT_EQ(b.Claim(nullptr), CSingleInstance::State::Running);
    EXPECT_EQ(c.Claim(nullptr), CSingleInstance::State::First);
    struct stat st;
    ASSERT_EQ(::stat(CSingleInstance::Folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(CSingleInstance::Folder(), Path("run") + "/DriverSettings");
}

TEST_F(StartupTest, ARaiseRequestOfAnotherFormIsIgnored)
{
    int raised = 0;
    CSingleInstance first("/opt/vexa/DriverSettings");
    ASSERT_EQ(first.Claim([&] { ++raised; }), CSingleInstance::State::First);
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(first.SocketPath()));
    ASSERT_TRUE(socket.waitForConnected(2000));
    // Two hundred bytes of x do not form a raise request: the first instance drops the connection
    // without calling the callback.
    socket.write(QByteArray(200, 'x'));
    socket.flush();
    EXPECT_TRUE(PumpUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(raised, 0);
    // A proper request after the bad one shows that the first instance is still listening.
    CSingleInstance second("/opt/vexa/DriverSettings");
    ASSERT_EQ(second.Claim(nullptr), CSingleInstance::State::Running);
    EXPECT_TRUE(second.AskRunningToRaise());
    EXPECT_TRUE(PumpUntil([&] { return raised == 1; }));
}

}  // namespace
