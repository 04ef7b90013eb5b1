// The settings dialog against the real driver: tqmx-host in the test with two simulated arrangers,
// its control sockets where DriverSettings looks for them and its install values in the driver's
// registry file. Offscreen.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>

#include <cstring>

#include "driver/control/Settings.h"
#include "drvsettings/CDrvPropDlg.h"
#include "drvsettings/DrvSettingsIds.h"
#include "drvsettings/DrvStrings.h"
#include "platform/kernel/KernelAudit.h"
#include "platform/kernel/Registry.h"
#include "tests/drvsettings/DrvTestSupport.h"
#include "tools/tqmx-host/CControlServer.h"
#include "tools/tqmx-host/CSimUsbMidiDevice.h"
#include "tools/tqmx-host/CTqmxHost.h"
#include "tools/tqmx-host/InstallValues.h"

namespace {

// Runs the dialog through the real control sockets into the driver host, so a setting travels from
// the check box to the server, the driver and the registry. The base fixture must first redirect
// the runtime and registry folders; only then are the registry reloaded, the host loaded and the
// server started. Tests plug simulated devices, run the dialog under a script, and compare the
// server's request counts, the boxes and the stored value.
const std::u16string kCommonKey =
    u"\\Registry\\Machine\\System\\CurrentControlSet\\Services\\Tqmx4402\\Parameters\\Common";

// Returns 0xFFFFFFFF when the value is missing or is not four bytes long, which keeps "never
// written" apart from a stored 0 or 1.
ULONG RegistryLightLoad()
{
    ULONG type = 0;
    std::vector<UCHAR> data;
    if (!KmRegistryGetValue(kCommonKey, u"MidiInLite", &type, &data) || data.size() != 4)
        return 0xFFFFFFFF;
    ULONG value;
    std::memcpy(&value, data.data(), 4);
    return value;
}

class HostDialogTest : public DrvSettingsTest {
protected:
    // The base SetUp goes first because it sets the folders that the registry and the sockets use.
    // It also installs the fake control, which the null pointer then takes out again.
    void SetUp() override
    {
        DrvSettingsTest::SetUp();
        SetDriverControl(nullptr);  // the sockets, as the program has them
        KmRegistryReload();
        ASSERT_EQ(m_Host.Load(), STATUS_SUCCESS);
        m_Server = std::make_unique<CControlServer>();
        ASSERT_TRUE(m_Server->Start());
    }
    // Takes things down in reverse: the server stops before the host it serves, and the simulated
    // devices go only after the host has unloaded, as it was given raw pointers to them. The audit
    // comes last, when nothing of the driver should be left over.
    void TearDown() override
    {
        m_Server.reset();
        EXPECT_TRUE(m_Host.Unload());
        m_Sims.clear();
        KmAuditReport audit = KmAudit();
        EXPECT_TRUE(audit.Clean()) << audit.Text();
        KmRegistryReload();
        DrvSettingsTest::TearDown();
    }

    // Can be called again after an unplug. The earlier simulators stay in m_Sims until TearDown,
    // so a second call leaves four objects there with two of them plugged.
    void PlugTwo()
    {
        for (int i = 0; i < 2; ++i) {
            m_Sims.push_back(std::make_unique<CSimUsbMidiDevice>());
            ASSERT_TRUE(m_Host.Started(m_Host.Plug(m_Sims.back().get())));
        }
    }
    static INT_PTR RunDialog()
    {
        CDrvPropDlg dialog;
        dialog.SetDefaultDevices();
        return dialog.DoModal();
    }
    // The count runs from the server's start and is not reset between dialogs.
    unsigned Served(int number, uint32_t code) const { return m_Server->Served(number, code); }

    CTqmxHost m_Host;
    std::vector<std::unique_ptr<CSimUsbMidiDevice>> m_Sims;
    std::unique_ptr<CControlServer> m_Server;
};

} // namespace

TEST_F(HostDialogTest, ReadsFromTheLowerWritesToBothAndAsksForAPowerCycle)
{
    KmRegistryEnsureKey(kCommonKey);
    ULONG one = 1;
    // Stored before the devices are plugged, so that they start with Light Load on. Clearing the
    // box then differs from the running state and needs a restart.
    ASSERT_TRUE(KmRegistrySetValue(kCommonKey, u"MidiInLite", REG_DWORD,
                                   std::vector<UCHAR>(reinterpret_cast<UCHAR*>(&one), reinterpret_cast<UCHAR*>(&one) + 4)));
    PlugTwo();

    ModalScript script;
    bool shownChecked = false;
    // Three entries so that device numbers 1 and 2 serve as indexes; entry 0 stays unused.
    unsigned readsBeforeOK[3] = {};
    script.Push([&](QDialog* dialog) {
        shownChecked = IsChecked(dialog);
        readsBeforeOK[1] = Served(1, tqmx::IOCTL_READ_SETTINGS);
        readsBeforeOK[2] = Served(2, tqmx::IOCTL_READ_SETTINGS);
        Toggle(dialog);
        ClickDlgItem(dialog, IDOK);
    });
    EXPECT_EQ(RunDialog(), IDOK);
    EXPECT_TRUE(shownChecked);
    EXPECT_EQ(readsBeforeOK[1], 1u);
    EXPECT_EQ(readsBeforeOK[2], 0u);
    EXPECT_EQ(Served(1, tqmx::IOCTL_WRITE_SETTINGS), 1u);
    EXPECT_EQ(Served(2, tqmx::IOCTL_WRITE_SETTINGS), 1u);
    // Both answered 2: Light Load takes effect at the next start.
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(), English(IDS_SWITCH_POWER));
    // The stored value went from 1 to 0 at once, although the running devices keep the old setting
    // until they start again.
    EXPECT_EQ(RegistryLightLoad(), 0u);

    // OK again without a change: the change still waits, the message again; after the devices
    // restart, none.
    script.PushClick(IDOK);
    // Writes the stored 0 back while the devices still run with 1, hence a second box. After the
    // replug they start with 0, the same write changes nothing, and the count stays at 2.
    RunDialog();
    EXPECT_EQ(m_Boxes.Count(), 2u);
    for (int slot : m_Host.Slots())
        m_Host.Unplug(slot, false);
    PlugTwo();
    script.PushClick(IDOK);
    RunDialog();
    EXPECT_EQ(m_Boxes.Count(), 2u);
    EXPECT_EQ(script.Unanswered(), 0);
}

TEST_F(HostDialogTest, CancelNeverWrites)
{
    PlugTwo();
    ModalScript script;
    script.Push([](QDialog* dialog) {
        Toggle(dialog);
        ClickDlgItem(dialog, IDCANCEL);
    });
    EXPECT_EQ(RunDialog(), IDCANCEL);
    EXPECT_EQ(Served(1, tqmx::IOCTL_WRITE_SETTINGS) + Served(2, tqmx::IOCTL_WRITE_SETTINGS), 0u);
    // The private registry starts without this value, so the marker shows that neither starting
    // the devices nor the cancelled dialog created it.
    EXPECT_EQ(RegistryLightLoad(), 0xFFFFFFFFu);  // never written
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

TEST_F(HostDialogTest, NoDeviceGivesTheNoDeviceDialog)
{
    // The order matters: the server is stopped for the second pass and not started again. An
    // answering server without devices and a silent socket must look the same to the user.
    for (bool hostRuns : {true, false}) {
        SCOPED_TRACE(hostRuns ? "a host without devices" : "no host at all");
        if (!hostRuns)
            m_Server->Stop();
        ModalScript script;
        QString text;
        script.Push([&](QDialog* dialog) {
            text = TextOf(dialog, IDC_NODEVICE_TEXT);
            ClickDlgItem(dialog, IDOK);
        });
        EXPECT_EQ(RunDialog(), IDCANCEL);
        EXPECT_EQ(script.Shown(), 1);
        EXPECT_EQ(text.toStdString(), English(IDS_NO_DEVICE));
    }
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

TEST_F(HostDialogTest, VersionNoticeAndReadmeFromTheInstallValues)
{
    QDir().mkpath(QString::fromStdString(Path("install/Readme")));
    QFile readme(QString::fromStdString(Path("install/Readme/Readme_EN.htm")));
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    readme.close();
    // The test passes only the folder, so the version and notice expected below come from the
    // install values themselves. They have to be written before the dialog opens.
    ASSERT_TRUE(WriteDriverInstallValues(Path("install")));
    PlugTwo();
    ModalScript script;
    QString version, notice;
    bool readmeEnabled = false;
    script.Push([&](QDialog* dialog) {
        version = TextOf(dialog, IDC_VERSION);
        notice = TextOf(dialog, IDC_NOTICE);
        readmeEnabled = FindDlgItem(dialog, IDC_SHOW_README)->isEnabled();
        ClickDlgItem(dialog, IDCANCEL);
    });
    RunDialog();
    EXPECT_EQ(version.toStdString(), "Zorvan Arranger Driver 1.0.0");
    EXPECT_EQ(notice, QString::fromUtf8("\u00A9 Zorvan Musical Instruments"));
    EXPECT_TRUE(readmeEnabled);
}
