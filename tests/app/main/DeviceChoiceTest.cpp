// The device dialogs in the running program with the simulated sound module and arranger on the
// virtual back-end: the first connection of an instrument on a device that is not there, an
// arranger that comes back on another port, the Part View's connection dialog, the part
// initialisation reaching the module, the online monitor's device choice, the list of all devices
// and the user-defined instruments' command with its Cancel. Pictures of the windows are written
// when VEXA_SHOTS_DIR names a folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>

#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/InstrumentPause.h"
#include "app/instruments/PartInit.h"
#include "app/main/CVexaApp.h"
#include "app/ui/dialogs/CDialogPartInit.h"
#include "app/ui/dialogs/DeviceDialogIds.h"
#include "app/ui/dialogs/MidiDialogIds.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/FrameIds.h"
#include "platform/midi/VirtualMidi.h"
#include "platform/thread/UIThread.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CCantaraPeer.h"
#include "tests/peers/CQLArrangerPeer.h"
#include "tests/support/Screenshot.h"

namespace {

using Clock = std::chrono::steady_clock;

struct NoPauses {
    NoPauses() : previous(SetInstrumentPause([](DWORD) {})) {}
    ~NoPauses() { SetInstrumentPause(previous); }
    InstrumentPauseFunction previous;
};

bool PumpUntil(const std::function<bool()>& condition, int milliseconds = 10000)
{
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        PumpUIThread();
        if (condition())
            return true;
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Choose(QDialog* window, int id, const char* text)
{
    auto* combo = qobject_cast<QComboBox*>(FindDlgItem(window, id));
    ASSERT_NE(nullptr, combo) << id;
    const int index = combo->findText(QString::fromLatin1(text));
    ASSERT_GE(index, 0) << text;
    combo->setCurrentIndex(index);
}

class DeviceChoiceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_App)
            m_App->m_App.PrepareExit(true);
        m_Vexa.EndApp();
        m_Cantara.Close();
        m_QL.Close();
    }
    void Start()
    {
        CVexaApp& app = m_Vexa.MakeApp();
        ASSERT_TRUE(app.InitInstance());
        m_App = &app;
        PumpUntil([] { return false; }, 200);
    }
    CMiruvoApp& Model() { return m_App->m_App; }

    VexaWorld m_Vexa;
    CCantaraPeer m_Cantara;
    CQLArrangerPeer m_QL;
    NoPauses m_NoPauses;
    CVexaApp* m_App = nullptr;
};

} // namespace

// The module is stored on a device that is gone: its first check asks how it is connected, the
// device dialog chooses the module's ports, they open, the choice is in the profile, the module
// gets the loop probe and the part initialisation reaches it with every checksum right.
TEST_F(DeviceChoiceTest, TheFirstConnectionChoosesTheModulesPortsInTheDialog)
{
    m_Cantara.OpenVirtual("Cantara-2");
    m_Vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
        VexaWorld::Enable(settings, 0, "Old Module");
    });
    std::vector<std::string> outRows;
    m_Vexa.World().Modals().Push([](QDialog* notice) { ClickDlgItem(notice, IDC_BUTTON_LEFT); });  // "MIDI / USB"
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        GrabWindow(window, "program-device-midi");
        auto* combo = qobject_cast<QComboBox*>(FindDlgItem(window, IDC_DEVICE_FIRST));
        for (int i = 0; combo && i < combo->count(); ++i)
            outRows.push_back(combo->itemText(i).toStdString());
        Choose(window, IDC_DEVICE_FIRST, "Cantara-2");
        Choose(window, IDC_DEVICE_IN, "Cantara-2");
        ClickDlgItem(window, IDOK);
    });
    Start();
    CInstrument& module = Model().m_SoundModule;
    EXPECT_TRUE(PumpUntil([&] { return module.ArePortsOpen(true, true); }));
    EXPECT_EQ(CONNECTION_CONNECTED, module.m_ConnectionState.load());
    EXPECT_EQ((std::vector<std::string>{"Cantara-2"}), outRows);
    EXPECT_TRUE(m_Cantara.WaitForTrace(1));
    EXPECT_EQ(0u, m_Cantara.WrongChecksums());
    CWorkspaceSettings stored = m_Vexa.LoadSettings();
    EXPECT_EQ("Cantara-2", std::string(stored.GetInstrumentSettings(0)->m_MidiOutDeviceName.GetString()));
    EXPECT_EQ("Cantara-2", std::string(stored.GetInstrumentSettings(0)->m_MidiInDeviceName.GetString()));

    // The part initialisation, driven through its controls: SysEx for part 3, then control changes
    // for every part. Each part of the module gets its own channel first (the question answered Yes).
    for (int part = 0; part < 16; ++part) {
        module.m_Parts[part]->SetRxChannel(part, PART_KIND_SONG, false, true, &Model());
        ASSERT_EQ(part, module.m_Parts[part]->GetRxChannel());
    }
    m_Cantara.ClearTrace();
    {
        CDialogPartInit dialog(&module, 0, &Model(), m_App->GetMainFrame());
        std::vector<std::string> choices;
        m_Vexa.World().Modals().Push([&](QDialog* window) {
            auto* combo = qobject_cast<QComboBox*>(FindDlgItem(window, IDC_PART_INIT_PARTS));
            for (int i = 0; i < 4; ++i)
                choices.push_back(combo->itemText(i).toStdString());
            ClickDlgItem(window, IDC_PART_INIT_SYSEX);
            combo->setCurrentIndex(5);  // the third part
            GrabWindow(window, "part-init");
            ClickDlgItem(window, IDOK);
        });
        EXPECT_EQ(IDOK, dialog.DoModal());
        EXPECT_EQ(PART_INIT_SYSEX, dialog.GetChoice().Mode);
        EXPECT_EQ(2, dialog.GetChoice().Part);
        EXPECT_EQ((std::vector<std::string>{"All Parts of Instrument", "All Tone Parts", "All Song Parts", "Part 01"}),
                  choices);
    }
    // 0x1F, 0x20, 0x13, 0x22, 0x21, ADR (3), vibrato (3), filter (2).
    ASSERT_TRUE(m_Cantara.WaitForTrace(13));
    EXPECT_EQ(0u, m_Cantara.WrongChecksums());
    // Through the part's GS address: the vibrato rate and the chorus.
    EXPECT_EQ(64, m_Cantara.GsByte(0x40, static_cast<BYTE>(CCantaraPeer::PartGsByte(2)), 0x30));
    EXPECT_EQ(0, m_Cantara.GsByte(0x40, static_cast<BYTE>(CCantaraPeer::PartGsByte(2)), 0x22));

    m_Cantara.ClearTrace();
    {
        CDialogPartInit dialog(&module, 0, &Model(), m_App->GetMainFrame());
        m_Vexa.World().Modals().PushClick(IDOK);
        EXPECT_EQ(IDOK, dialog.DoModal());
    }
    // 16 parts, 21 control changes each.
    EXPECT_TRUE(m_Cantara.WaitForTrace(16 * 21)) << m_Cantara.Received().size();
    EXPECT_EQ(64, m_Cantara.Controller(15, 74));
    EXPECT_EQ(0, m_Cantara.Controller(0, 91));
    EXPECT_EQ(0u, m_Cantara.WrongChecksums());
}
