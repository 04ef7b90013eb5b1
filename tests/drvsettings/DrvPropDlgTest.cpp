// The settings dialog against the fake control devices: what it reads, what it writes and to whom,
// the messages after a write, the no-device dialog, Cancel, the retry after a busy answer, the
// version, notice and readme from the driver's registry file, and the language.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>

#include "drvsettings/CDrvPropDlg.h"
#include "drvsettings/DrvSettingsIds.h"
#include "drvsettings/DrvStrings.h"
#include "tests/drvsettings/DrvTestSupport.h"

namespace {

// Sets up whatever devices, registry values and locale a case needs, then queues callbacks in a
// ModalScript, because RunDialog blocks in DoModal and the callbacks act while the dialog is open.
// They copy control states into locals and click or press a key; the checks afterwards use those
// locals, the requests recorded by the fake control and the boxes collected in m_Boxes. Loops over
// different device answers install a fake control of their own for each case and put the previous
// one back, so scripted statuses and request counts do not leak from one case into the next.
class DrvPropDlgTest : public DrvSettingsTest {
protected:
    // Runs the dialog over the four devices (the installed script answers it); returns its result.
    static INT_PTR RunDialog()
    {
        // A new dialog for each call, so a test that calls this twice sees the second one start
        // from what the devices and the registry hold by then.
        CDrvPropDlg dialog;
        dialog.SetDefaultDevices();
        return dialog.DoModal();
    }

    // Replaces the whole file: WriteOnly truncates, so values from an earlier call are gone. Each
    // entry in lines needs its own newline; "@" names the key's default value and "sz:" marks a
    // text. The QFile closes when it leaves scope, so the text is on disk before the dialog runs.
    void WriteRegistry(const std::string& lines)
    {
        // The fixture only points the environment variable at this folder, and QFile does not
        // create missing folders.
        QDir().mkpath(QString::fromStdString(Path("registry")));
        QFile file(QString::fromStdString(Path("registry/KernelRegistry.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        std::string text =
            "[\\Registry\\Machine\\Software\\Classes\\CLSID\\{1C8A6AA7-9A48-4c8c-A990-EEA1B42D1D93}\\TQDV4402]\n" + lines;
        file.write(text.data(), static_cast<qint64>(text.size()));
    }

    // Keeps the order in which the writes arrived. Each io is the block as the device received it,
    // before the answer was filled in, so its Status shows what the caller sent.
    std::vector<FakeDriverControl::Request> Writes() const
    {
        std::vector<FakeDriverControl::Request> writes;
        for (const auto& r : m_Control.m_Requests)
            if (r.code == IOCTL_WRITE_SETTINGS)
                writes.push_back(r);
        return writes;
    }
};

TEST_F(DrvPropDlgTest, ReadsFromTheLowerDeviceWritesToBothAndAsksForAPowerCycle)
{
    m_Control.At(2).present = true;
    m_Control.At(4).present = true;
    m_Control.m_Pending.MidiInLite = 1;
    // Puts the 1 in effect as well as pending. Clearing the box then differs from the running
    // value and device 2 answers 2; without this the cleared value would match the default in
    // effect and the answer would be 0.
    m_Control.Restart();
    // The devices share one store, so device 4 would also answer 2. The scripted 0 makes the power
    // message depend on device 2's answer surviving the later one.
    m_Control.At(4).writeStatuses = {0};

    ModalScript script;
    bool shownChecked = false;
    std::vector<FakeDriverControl::Request> beforeOK;
    script.Push([&](QDialog* dialog) {
        shownChecked = IsChecked(dialog);
        // A copy, because the writes after OK are added to the same list and back() has to be the
        // request made on opening.
        beforeOK = m_Control.m_Requests;
        Toggle(dialog);
        ClickDlgItem(dialog, IDOK);
    });
    EXPECT_EQ(RunDialog(), IDOK);

    EXPECT_TRUE(shownChecked);
    // One read, from device 2 only.
    ASSERT_EQ(m_Control.CountRequests(IOCTL_READ_SETTINGS), 1);
    EXPECT_EQ(beforeOK.back().device, 2);
    // The write went to 2, then to 4 with the buffer 2 returned.
    auto writes = Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].device, 2);
    EXPECT_EQ(writes[0].io.Block.MidiInLite, 0u);
    EXPECT_EQ(writes[0].io.Status, 0u);
    EXPECT_EQ(writes[1].device, 4);
    EXPECT_EQ(writes[1].io.Block.MidiInLite, 0u);
    EXPECT_EQ(writes[1].io.Status, 2u);
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(), English(IDS_SWITCH_POWER));
    EXPECT_EQ(m_Boxes.Shown()[0].caption, " ");
    EXPECT_EQ(script.Unanswered(), 0);
}

// Covers both orders, so neither the first nor the last answer may simply win. A 2 from either
// device outweighs a 1 from the other, 3 counts like 2, 7 gives no box, and a 1 beside a 0 ends in
// the busy message.
TEST_F(DrvPropDlgTest, MergedStatusesOfTwoDevicesChooseTheMessage)
{
    struct Case {
        uint32_t first, second;
        const char* message;  // none, power or busy
    };
    const Case cases[] = {
        {2, 0, "power"}, {0, 2, "power"}, {3, 0, "power"}, {0, 0, "none"},
        {2, 1, "power"}, {1, 2, "power"}, {7, 0, "none"},  {1, 0, "busy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "," << c.second);
        FakeDriverControl control;
        CDriverControl* previous = SetDriverControl(&control);
        control.At(1).present = true;
        control.At(2).present = true;
        // Each status is queued twice because a busy answer leads to a second write. With only one
        // entry the retry would get the store's own answer, and the case 1,0 would not stay busy.
        control.At(1).writeStatuses = {c.first, c.first};
        control.At(2).writeStatuses = {c.second, c.second};
        m_Boxes.Clear();
        ModalScript script;
        script.PushClick(IDOK);
        RunDialog();
        // The control lives on this iteration's stack, so it must be uninstalled before the
        // iteration ends.
        SetDriverControl(previous);

        std::string expected = std::string(c.message) == "power" ? English(IDS_SWITCH_POWER)
                               : std::string(c.message) == "busy" ? English(IDS_DEVICE_BUSY)
                                                                  : std::string();
        // An empty text stands for no box at all, which only the count can show.
        if (expected.empty())
            EXPECT_EQ(m_Boxes.Count(), 0u);
        else
            EXPECT_EQ(m_Boxes.LastText(), expected);
    }
}

TEST_F(DrvPropDlgTest, NoDeviceGivesTheNoDeviceDialogAndNothingIsSent)
{
    ModalScript script;
    QString text;
    // Starts as the opposite of the expected value, so a callback that never ran cannot pass the
    // check below.
    bool readmeEnabled = true;
    script.Push([&](QDialog* dialog) {
        text = TextOf(dialog, IDC_NODEVICE_TEXT);
        readmeEnabled = FindDlgItem(dialog, IDC_SHOW_README)->isEnabled();
        ClickDlgItem(dialog, IDOK);
    });
    // The click was on OK, yet the result is IDCANCEL: without a device the caller sees the same
    // result as after a cancelled dialog.
    EXPECT_EQ(RunDialog(), IDCANCEL);
    EXPECT_EQ(script.Shown(), 1);
    ASSERT_EQ(script.Titles().size(), 1u);
    EXPECT_EQ(script.Titles()[0], "Zorvan Arranger Driver Settings");
    EXPECT_EQ(text.toStdString(), English(IDS_NO_DEVICE));
    EXPECT_FALSE(readmeEnabled);
    // Opening an absent device returns null in the fake, so no request can be recorded.
    EXPECT_TRUE(m_Control.m_Requests.empty());
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

// Two levels of failure. With readStatus 0 the request itself succeeds and only the Status inside
// the returned block is 0; with a failing requestStatus the reply carries no block at all.
TEST_F(DrvPropDlgTest, AReadThatFailsOrAnswersStatusZeroGivesTheNoDeviceDialog)
{
    for (bool statusZero : {true, false}) {
        SCOPED_TRACE(statusZero ? "status 0" : "request fails");
        FakeDriverControl control;
        CDriverControl* previous = SetDriverControl(&control);
        control.At(1).present = true;
        if (statusZero)
            control.At(1).readStatus = 0;
        else
            control.At(1).requestStatus = 0xC0000008;
        ModalScript script;
        script.PushClick(IDOK);
        EXPECT_EQ(RunDialog(), IDCANCEL);
        SetDriverControl(previous);
        // Only the no-device dialog showed, and nothing was written.
        EXPECT_EQ(script.Shown(), 1);
        EXPECT_EQ(control.CountRequests(IOCTL_WRITE_SETTINGS), 0);
    }
}

// Toggles first, so there is an unsaved change to lose, then leaves once by the button and once by
// Escape. Both runs use m_Control, so the zero counts at the end cover the two together.
TEST_F(DrvPropDlgTest, CancelNeverWrites)
{
    m_Control.At(1).present = true;
    for (int how : {0, 1}) {
        ModalScript script;
        script.Push([how](QDialog* dialog) {
            Toggle(dialog);
            if (how == 0)
                ClickDlgItem(dialog, IDCANCEL);
            else
                SendKey(dialog, Qt::Key_Escape);
        });
        EXPECT_EQ(RunDialog(), IDCANCEL);
    }
    EXPECT_EQ(m_Control.CountRequests(IOCTL_WRITE_SETTINGS), 0);
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

TEST_F(DrvPropDlgTest, LightLoadRoundTripWithTheDriversRules)
{
    // Checking Light Load asks for a power cycle; OK again without a change asks again while the
    // change waits; after the restart OK without a change says nothing.
    m_Control.At(1).present = true;
    // Each call is one whole dialog session. The box counts below add up over the sessions,
    // because m_Boxes is not cleared in between.
    auto pressOK = [&](bool toggle) {
        ModalScript script;
        script.Push([toggle](QDialog* dialog) {
            if (toggle)
                Toggle(dialog);
            ClickDlgItem(dialog, IDOK);
        });
        RunDialog();
    };
    // Pending becomes 1 while the value in effect stays 0, so the write answers 2 and the first
    // box shows.
    pressOK(true);
    EXPECT_EQ(m_Control.m_Pending.MidiInLite, 1u);
    EXPECT_EQ(m_Boxes.Count(), 1u);
    // The dialog reads the pending 1 and writes it back. It still differs from the 0 in effect, so
    // the answer is 2 again and the count rises to 2.
    pressOK(false);
    EXPECT_EQ(m_Boxes.Count(), 2u);
    m_Control.Restart();
    // The restart put the 1 in effect, so the same write now answers 0 and the count stays at 2.
    pressOK(false);
    EXPECT_EQ(m_Boxes.Count(), 2u);
    EXPECT_EQ(m_Control.m_Pending.MidiInLite, 1u);
}

TEST_F(DrvPropDlgTest, ABusyAnswerIsRetriedOnATimerWithoutHoldingTheWindow)
{
    struct Case {
        uint32_t retry;
        bool busyMessage;
    };
    // The first write is answered 1 each time and the retry gives c.retry. A second 1 ends in the
    // busy message; 0 and also 2 end without a box, although a 2 in the first round asks for a
    // power cycle.
    for (const Case& c : {Case{1, true}, Case{2, false}, Case{0, false}}) {
        SCOPED_TRACE(c.retry);
        FakeDriverControl control;
        CDriverControl* previous = SetDriverControl(&control);
        control.At(1).present = true;
        control.At(1).writeStatuses = {1, c.retry};
        m_Boxes.Clear();
        ModalScript script;
        int writesRightAfterOK = -1;
        bool stillOpen = false;
        bool okEnabled = true;
        script.Push([&](QDialog* dialog) {
            ClickDlgItem(dialog, IDOK);
            // Back from the click at once: the retry waits for its timer, the window stays.
            writesRightAfterOK = control.CountRequests(IOCTL_WRITE_SETTINGS);
            stillOpen = dialog->isVisible();
            okEnabled = FindDlgItem(dialog, IDOK)->isEnabled();
            // Cancel while the retry waits changes nothing.
            SendKey(dialog, Qt::Key_Escape);
        });
        // Escape came after OK but before the retry, so IDOK here together with two writes shows
        // that the key neither closed the dialog nor stopped the timer.
        EXPECT_EQ(RunDialog(), IDOK);
        SetDriverControl(previous);
        EXPECT_EQ(writesRightAfterOK, 1);
        EXPECT_TRUE(stillOpen);
        EXPECT_FALSE(okEnabled);
        EXPECT_EQ(control.CountRequests(IOCTL_WRITE_SETTINGS), 2);
        if (c.busyMessage)
            EXPECT_EQ(m_Boxes.LastText(), English(IDS_DEVICE_BUSY));
        else
            EXPECT_EQ(m_Boxes.Count(), 0u);
    }
}

TEST_F(DrvPropDlgTest, AWriteThatNoDeviceAnswersGivesTheNoDeviceDialog)
{
    m_Control.At(1).present = true;
    ModalScript script;
    script.Push([&](QDialog* dialog) {
        // The fake checks present only in Open, so this takes effect because the write opens the
        // device anew. A handle kept from the read would still be served.
        m_Control.At(1).present = false;  // unplugged while the dialog was open
        ClickDlgItem(dialog, IDOK);
    });
    // Queued second because the no-device dialog opens during the same RunDialog call, after the
    // OK in the first callback. Without this entry it would have no scripted answer.
    script.PushClick(IDOK);  // the no-device dialog
    EXPECT_EQ(RunDialog(), IDCANCEL);
    EXPECT_EQ(script.Shown(), 2);
    EXPECT_EQ(script.Unanswered(), 0);
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

TEST_F(DrvPropDlgTest, VersionNoticeAndReadmeComeFromTheDriversRegistryFile)
{
    m_Control.At(1).present = true;
    QDir().mkpath(QString::fromStdString(Path("install/Readme")));
    // An empty file is enough: the button needs the file to exist, and the scripted shell records
    // the path instead of opening it. The EN in the name goes with the English locale set by the
    // fixture.
    QFile readme(QString::fromStdString(Path("install/Readme/Readme_EN.htm")));
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    readme.close();
    WriteRegistry("@=sz:" + Path("install") + "\nversion=sz:1.0.2\ncopyright=sz:\n");

    ModalScript script;
    QString title, version, notice;
    bool readmeEnabled = false;
    script.Push([&](QDialog* dialog) {
        title = dialog->windowTitle();
        version = TextOf(dialog, IDC_VERSION);
        notice = TextOf(dialog, IDC_NOTICE);
        readmeEnabled = FindDlgItem(dialog, IDC_SHOW_README)->isEnabled();
        ClickDlgItem(dialog, IDC_SHOW_README);
        ClickDlgItem(dialog, IDCANCEL);
    });
    RunDialog();
    EXPECT_EQ(title.toStdString(), "Zorvan Arranger Driver Settings");
    EXPECT_EQ(version.toStdString(), "Zorvan Arranger Driver 1.0.2");
    EXPECT_EQ(notice.toStdString(), "");  // an empty value gives an empty line
    EXPECT_TRUE(readmeEnabled);
    ASSERT_EQ(m_Shell.Opened().size(), 1u);
    EXPECT_EQ(m_Shell.Opened()[0], Path("install/Readme/Readme_EN.htm"));
}

TEST_F(DrvPropDlgTest, MissingOrUnfitRegistryValuesLeaveTheirDefaults)
{
    m_Control.At(1).present = true;
    // Exists at the readme's exact path but is a folder, so a plain existence test would wrongly
    // enable the button in the second case.
    QDir().mkpath(QString::fromStdString(Path("install/Readme/Readme_EN.htm")));  // a folder
    struct Case {
        std::string lines;
        const char* why;
    };
    // The stored size counts two bytes a character and a terminator: (179 + 1) * 2 = 360. The
    // version of 179 digits in the third case reaches the same size, and both values are left out.
    const std::string longFolder = "/" + std::string(178, 'f');  // 179 characters: 360 bytes stored
    const Case cases[] = {
        {"", "no values"},
        {"@=sz:" + Path("install") + "\n", "the readme path names a folder"},
        {"@=sz:" + longFolder + "\nversion=sz:" + std::string(179, '1') + "\n", "values of 360 bytes"},
        {"@=dword:00000001\nversion=dword:00000001\ncopyright=hex:41,00\n", "values that are no text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WriteRegistry(c.lines);
        ModalScript script;
        QString version, notice;
        bool readmeEnabled = true;
        script.Push([&](QDialog* dialog) {
            version = TextOf(dialog, IDC_VERSION);
            notice = TextOf(dialog, IDC_NOTICE);
            readmeEnabled = FindDlgItem(dialog, IDC_SHOW_README)->isEnabled();
            ClickDlgItem(dialog, IDCANCEL);
        });
        RunDialog();
        EXPECT_EQ(version.toStdString(), "");
        // The default notice comes from the string table, so this also proves that the callback
        // ran; the empty version alone would not, as the local starts empty.
        EXPECT_EQ(notice.toStdString(), English(IDS_NOTICE));
        EXPECT_FALSE(readmeEnabled);
    }
}

TEST_F(DrvPropDlgTest, TextsFollowTheLocale)
{
    // Must come before the dialog is built, since its texts follow the default locale. TearDown
    // sets the default locale back.
    SetLanguage(QLocale::German, QLocale::Germany);
    m_Control.At(1).present = true;
    WriteRegistry("version=sz:1.0.2\n");
    ModalScript script;
    QString title, light, group, cancel, version;
    script.Push([&](QDialog* dialog) {
        title = dialog->windowTitle();
        light = TextOf(dialog, IDC_LIGHT_LOAD);
        cancel = TextOf(dialog, IDCANCEL);
        version = TextOf(dialog, IDC_VERSION);
        // The change makes the write answer 2, which brings up the power message, so the box text
        // is checked in German as well as the controls.
        Toggle(dialog);
        ClickDlgItem(dialog, IDOK);
    });
    RunDialog();
    EXPECT_EQ(title, QString::fromUtf8("Zorvan Arranger Treibereinstellungen"));
    EXPECT_EQ(light, QString::fromUtf8("Geringe Last"));
    EXPECT_EQ(cancel, QString::fromUtf8("Abbrechen"));
    EXPECT_EQ(version, QString::fromUtf8("Zorvan Arranger Treiber 1.0.2"));
    EXPECT_EQ(m_Boxes.LastText(),
              "Damit die geänderten Einstellungen wirksam werden, schalten Sie das Gerät aus und wieder ein.");
}

}  // namespace
