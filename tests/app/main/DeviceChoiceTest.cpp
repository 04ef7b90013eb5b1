// The device dialogs in the running program with the simulated sound module and arranger on the
// virtual back-end: the first connection of an instrument on a device that is not there, an
// arranger that comes back on another port, the Part View's connection dialog, the part
// initialisation reaching the module, the online monitor's device choice, the list of all devices,
// the user-defined instruments' command with its Cancel and a first start without any port. Pictures of the windows are written
// when VEXA_SHOTS_DIR names a folder.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/CSoundBox.h"
#include "app/instruments/InstrumentPause.h"
#include "app/instruments/PartInit.h"
#include "app/instruments/SoundModule.h"
#include "app/instruments/SoundRecord.h"
#include "app/main/CAppCommands.h"
#include "app/main/CVexaApp.h"
#include "app/ui/dialogs/CDialogPartInit.h"
#include "app/ui/dialogs/DeviceDialogIds.h"
#include "app/ui/dialogs/MidiDialogIds.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/FrameIds.h"
#include "app/ui/panel/CPanelWindows.h"
#include "platform/base/MessageBox.h"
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

namespace {

// The program with the QL-4m on its port; the arranger asks which groups to send at the end of
// the start (dialog 812): all.
class ArrangerDeviceTest : public DeviceChoiceTest {
protected:
    void StartWithArranger()
    {
        m_QL.OpenVirtual("QL-4m");
        m_Vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
            VexaWorld::Enable(settings, 1, "QL-4m");
            settings.m_WindowRect = {0, 0, 1280, 800};
        });
        m_Vexa.World().Modals().Push([](QDialog* dialog) { ClickDlgItem(dialog, IDOK); });
        Start();
        ASSERT_TRUE(Model().m_ArrangersQL[0].WaitForJobs(60000));
        PumpUntil([] { return false; }, 200);
        m_Vexa.Boxes().Clear();
    }
    CMainFrame* Frame() { return m_App->GetMainFrame(); }
    bool Titled(const char* title)
    {
        return PumpUntil([&] { return Frame()->windowTitle() == QString::fromLatin1(title); });
    }
};

} // namespace

// The arranger's OUT port is gone while its IN port is there: the connection problem offers a new
// device, the dialog chooses it and the arranger connects. The Part View's dialog moves it to
// another port, where the panel's notes go.
TEST_F(ArrangerDeviceTest, AnArrangersPortsAreMendedAndMovedInTheDialogs)
{
    m_QL.OpenVirtual("QL-4m");
    m_Vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
        VexaWorld::Enable(settings, 1, "QL-4m");
        settings.GetInstrumentSettings(1)->m_MidiOutDeviceName = "QL-4m Old";
        settings.m_WindowRect = {0, 0, 1280, 800};
    });
    std::string text, caption;
    m_Vexa.World().Modals().Push([&](QDialog* problem) {
        caption = problem->windowTitle().toStdString();
        if (auto* label = qobject_cast<QLabel*>(FindDlgItem(problem, IDC_DISCONNECTED_TEXT)))
            text = label->text().toStdString();
        GrabWindow(problem, "program-disconnected");
        ClickDlgItem(problem, IDC_DISCONNECTED_SELECT);
    });
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        Choose(window, IDC_DEVICE_FIRST, "QL-4m");
        ClickDlgItem(window, IDOK);
    });
    m_Vexa.World().Modals().Push([](QDialog* dialog) { ClickDlgItem(dialog, IDOK); });  // dialog 812
    Start();
    CInstrumentQL& ql = Model().m_ArrangersQL[0];
    ASSERT_TRUE(ql.WaitForJobs(60000));
    EXPECT_TRUE(Titled("VEXA")) << Frame()->windowTitle().toStdString();
    EXPECT_TRUE(ql.ArePortsOpen(true, true));
    EXPECT_EQ("Zorvan QL-4m: Problem with MIDI Connection", caption);
    EXPECT_EQ("MIDI connection of the Zorvan QL-4mwith problems!\n - MIDI OUT:  \"QL-4m Old\" not connected", text);
    EXPECT_TRUE(m_QL.WaitForTrace(1));
    EXPECT_EQ(0u, m_QL.WrongChecksums());
    CWorkspaceSettings stored = m_Vexa.LoadSettings();
    EXPECT_EQ("QL-4m", std::string(stored.GetInstrumentSettings(1)->m_MidiOutDeviceName.GetString()));

    // To another port through the Part View's "MIDI Device used for Connection...".
    CQLArrangerPeer other;
    other.OpenVirtual("QL-4m USB");
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        Choose(window, IDC_DEVICE_FIRST, "QL-4m USB");
        Choose(window, IDC_DEVICE_IN, "QL-4m USB");
        ClickDlgItem(window, IDOK);
    });
    m_App->EditMidiConnection(1);
    EXPECT_TRUE(PumpUntil([&] { return ql.ArePortsOpen(true, true); }));
    stored = m_Vexa.LoadSettings();
    EXPECT_EQ("QL-4m USB", std::string(stored.GetInstrumentSettings(1)->m_MidiInDeviceName.GetString()));
    EXPECT_EQ("QL-4m USB", std::string(stored.GetInstrumentSettings(1)->m_MidiOutDeviceName.GetString()));
    // A note played through the arranger goes out on the port chosen.
    other.ClearTrace();
    BYTE note[3] = {0x90, 60, 100};
    MIDI_MESSAGE message;
    MidiMessageSet(&message, note, 3);
    ql.SendMessage(&message, 0, -1, -1, 0);
    EXPECT_TRUE(other.WaitForTrace(1));
    EXPECT_EQ(0u, other.WrongChecksums());
    m_App->m_App.PrepareExit(true);
    m_App = nullptr;
    m_Vexa.EndApp();
    other.Close();
}

// "MIDI Online Monitor ...": the IN choice lists the ports in use; the event editor shows what
// comes in on the chosen one. "Show Available MIDI Devices ..." lists every port.
TEST_F(ArrangerDeviceTest, TheMonitorChoosesItsPortAndTheDeviceListShowsAll)
{
    m_Cantara.OpenVirtual("Cantara-2");  // a port that no instrument uses
    StartWithArranger();
    std::vector<std::string> rows;
    std::string editor;
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        auto* combo = qobject_cast<QComboBox*>(FindDlgItem(window, IDC_SELECT_IN));
        for (int i = 0; combo && i < combo->count(); ++i)
            rows.push_back(combo->itemText(i).toStdString());
        ClickDlgItem(window, IDOK);
    });
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        editor = window->windowTitle().toStdString();
        ClickDlgItem(window, IDCANCEL);
    });
    Frame()->OnCmdMsg(ID_ONLINE_MONITOR);
    EXPECT_EQ((std::vector<std::string>{"QL-4m"}), rows);
    EXPECT_FALSE(editor.empty());

    std::vector<std::string> outs, ins;
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        GrabWindow(window, "program-devices-midi");
        for (auto [id, list] : {std::pair{IDC_DEVICES_OUT, &outs}, std::pair{IDC_DEVICES_IN, &ins}}) {
            auto* widget = qobject_cast<QListWidget*>(FindDlgItem(window, id));
            for (int i = 0; widget && i < widget->count(); ++i)
                list->push_back(widget->item(i)->text().toStdString());
        }
        ClickDlgItem(window, IDOK);
    });
    Frame()->OnCmdMsg(ID_SHOW_MIDI_DEVICES);
    EXPECT_EQ((std::vector<std::string>{"Cantara-2", "QL-4m"}), outs);
    EXPECT_EQ((std::vector<std::string>{"Cantara-2", "QL-4m"}), ins);
}

// "Define further Instruments as References/Targets": Cancel takes back what the dialog did
// (an added instrument, a GM-map flag, a name); OK offers to save, and Yes writes the file.
TEST_F(ArrangerDeviceTest, TheUserInstrumentsCommandPutsEverythingBackOnCancel)
{
    StartWithArranger();
    std::filesystem::create_directories(m_Vexa.World().File("ins"));
    const std::string organ = m_Vexa.World().File("ins/Organ.ins");
    WriteWholeFile(organ, ".Instrument Definitions\n[Stage Organ]\nPatch[0]=Organs\n\n.Patch Names\n[Organs]\n0=Drawbar\n");
    auto add = [&](QDialog* window) {
        m_Vexa.World().FileDialogs().PushChoice(organ);
        ClickDlgItem(window, IDC_USER_ADD);
    };
    // Added, then cancelled.
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        add(window);
        ClickDlgItem(window, IDCANCEL);
    });
    Frame()->OnCmdMsg(ID_USER_INSTRUMENTS);
    EXPECT_EQ(0u, Model().m_UserInstruments.size());

    // Added and kept: saved after the question.
    m_Vexa.Boxes().Push(IDYES);
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        add(window);
        ClickDlgItem(window, IDOK);
    });
    Frame()->OnCmdMsg(ID_USER_INSTRUMENTS);
    ASSERT_EQ(1u, Model().m_UserInstruments.size());
    EXPECT_EQ("Do you want to save the updated list\nwith the external instruments?", m_Vexa.Boxes().LastText());
    EXPECT_TRUE(std::filesystem::exists(m_Vexa.DataFile("UserInstruments.mvd")));
    CSoundBox& box = *Model().m_UserInstruments[0];
    const int id = box.GetId();

    // Switched, renamed, another added, one deleted: Cancel puts every record back.
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        auto* list = qobject_cast<QListWidget*>(FindDlgItem(window, IDC_USER_LIST));
        list->item(0)->setSelected(true);
        ClickDlgItem(window, IDC_USER_GM_MAP);
        list->item(0)->setSelected(true);
        m_Vexa.World().Modals().Push([](QDialog* edit) {
            qobject_cast<QLineEdit*>(FindDlgItem(edit, IDC_EDIT_TEXT))->setText(QStringLiteral("Renamed"));
            ClickDlgItem(edit, IDOK);
        });
        ClickDlgItem(window, IDC_USER_RENAME);
        add(window);
        m_Vexa.Boxes().Push(IDYES);
        list->item(1)->setSelected(true);  // the first record (the new one is listed first)
        ClickDlgItem(window, IDC_USER_DELETE);
        ClickDlgItem(window, IDCANCEL);
    });
    Frame()->OnCmdMsg(ID_USER_INSTRUMENTS);
    ASSERT_EQ(1u, Model().m_UserInstruments.size());
    EXPECT_EQ(id, Model().m_UserInstruments[0]->GetId());
    EXPECT_EQ("Organ", std::string(Model().m_UserInstruments[0]->m_Name.GetString()));
    EXPECT_EQ(0, Model().m_UserInstruments[0]->m_Flag);
    EXPECT_NE(nullptr, Model().m_UserInstruments[0]->FindPatch(0));
}

// An empty and a cut instrument file: each shows its box and gives no instrument.
TEST_F(ArrangerDeviceTest, AnEmptyOrCutInstrumentFileGivesNoInstrument)
{
    StartWithArranger();
    std::filesystem::create_directories(m_Vexa.World().File("ins"));
    const std::string empty = m_Vexa.World().File("ins/Empty.ins");
    const std::string cut = m_Vexa.World().File("ins/Cut.ins");
    WriteWholeFile(empty, "");
    WriteWholeFile(cut, ".Instrument Definitions\n[Stage Organ]\nPatch[0]=Org");
    m_Vexa.Boxes().Clear();
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        m_Vexa.World().FileDialogs().PushChoice(std::vector<std::string>{empty, cut});
        ClickDlgItem(window, IDC_USER_ADD);
        ClickDlgItem(window, IDOK);
    });
    Frame()->OnCmdMsg(ID_USER_INSTRUMENTS);
    for (const auto& box : Model().m_UserInstruments)
        EXPECT_EQ(SOUND_BOX_EMPTY_ID, box->GetId()) << box->m_Name.GetString();
    std::vector<std::string> shown;
    for (const MessageBoxRequest& box : m_Vexa.Boxes().Shown())
        if (box.text.rfind("Do you want to save", 0) != 0)
            shown.push_back(box.text);
    EXPECT_EQ(shown, (std::vector<std::string>{"Was not possible to read file\n\"" + empty + "\".",
                                               "Was not possible to read file\n\"" + cut + "\"."}));
}

// A board clicked on the module's page asks for its slot (through the panel windows' hook): the
// slots show their boards and the parts using them; the first slot no part uses is preselected.
TEST_F(DeviceChoiceTest, TheExpansionSlotDialogShowsTheBoardsInUseAndPreselectsAFreeSlot)
{
    m_Cantara.OpenVirtual("Cantara-2");
    m_Vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
        VexaWorld::Enable(settings, 0, "Cantara-2");
    });
    Start();
    CInstrument& module = Model().m_SoundModule;
    // Parts 3 and 7 play sounds of the board of bank row 10.
    const SOUND_TYPE* sound = nullptr;
    for (int k = 0; k < module.m_SoundCount && !sound; ++k)
        if (SoundGetBoardIndex(module.GetSound(k)) == 10)
            sound = module.GetSound(k);
    ASSERT_NE(nullptr, sound);
    for (int part : {2, 6})
        module.m_Parts[part]->SetDefinedPatch(sound->Patch.Program, sound->Patch.BankMSB, sound->Patch.BankLSB, -1);
    CPanelWindows* panels = m_App->GetCommands()->GetPanels();
    ASSERT_TRUE(panels->m_ExpansionSlotDialog);

    struct Case {
        std::array<int, 4> slots;
        int preselected;
    };
    const Case cases[] = {
        {{10, 11, -1, -1}, 1},  // B: its board is used by no part
        {{10, -1, 11, -1}, 1},  // B: empty
        {{10, 10, 10, 10}, 0},  // every slot in use: A
    };
    for (const Case& c : cases) {
        for (int s = 0; s < 4; ++s)
            SoundModuleData().Slots[s] = c.slots[static_cast<size_t>(s)];
        int checked = -1;
        std::vector<std::string> texts, descriptions;
        std::string caption;
        m_Vexa.World().Modals().Push([&](QDialog* window) {
            if (&c == &cases[0])
                GrabWindow(window, "expansion-slot");
            caption = qobject_cast<QGroupBox*>(FindDlgItem(window, IDC_SLOT_CAPTION))->title().toStdString();
            for (int s = 0; s < 4; ++s) {
                auto* radio = qobject_cast<QAbstractButton*>(FindDlgItem(window, IDC_SLOT_RADIO[s]));
                if (radio->isChecked())
                    checked = s;
                texts.push_back(radio->text().toStdString());
                descriptions.push_back(qobject_cast<QLabel*>(FindDlgItem(window, IDC_SLOT_TEXT[s]))->text().toStdString());
            }
            ClickDlgItem(window, IDC_SLOT_RADIO[3]);
            ClickDlgItem(window, IDOK);
        });
        EXPECT_EQ(3, panels->m_ExpansionSlotDialog(&module, 12));
        EXPECT_EQ(c.preselected, checked);
        EXPECT_EQ("Select Slot for Board \"" + std::string(SOUND_BANK[12].LongName) + "\"", caption);
        if (&c == &cases[0]) {
            const std::string board10 = SOUND_BANK[10].ShortName, board11 = SOUND_BANK[11].ShortName;
            EXPECT_EQ("Expansion Slot A: \"" + board10 + "\"", texts[0]);
            EXPECT_EQ("Expansion Slot C: \"---\"", texts[2]);
            EXPECT_EQ("Part 3 and 1 further parts are using the board " + board10, descriptions[0]);
            EXPECT_EQ("Sounds of \"" + board11 + "\" currently not assigned to any part", descriptions[1]);
        }
    }
    // Cancel: no slot.
    m_Vexa.World().Modals().PushClick(IDCANCEL);
    EXPECT_EQ(-1, panels->m_ExpansionSlotDialog(&module, 12));
    for (int s = 0; s < 4; ++s)
        SoundModuleData().Slots[s] = -1;
}

// Without any MIDI port on the system a first start tells that there is no device and asks how the
// instrument is connected once, though the settings run of the first start checks the devices
// again after its OK.
TEST_F(DeviceChoiceTest, WithoutAnyPortTheFirstStartTellsAndAsksOnce)
{
    std::vector<std::string> windows;
    for (int i = 0; i < 4; ++i)
        m_Vexa.World().Modals().Push([&windows](QDialog* window) {
            windows.push_back(window->windowTitle().toStdString());
            if (window->windowTitle() == "Global Settings")
                ClickDlgItem(window, IDOK);
            else
                ClickDlgItem(window, IDC_BUTTON_RIGHT);  // "not connected"
        });
    Start();
    EXPECT_EQ((std::vector<std::string>{"Connection between instrument and PC", "Global Settings"}), windows);
    std::vector<std::string> boxes;
    for (const MessageBoxRequest& box : m_Vexa.Boxes().Shown())
        boxes.push_back(box.text);
    EXPECT_EQ((std::vector<std::string>{"Cannot find any MIDI OUT devices!", "Cannot find any MIDI IN devices!"}), boxes);
    EXPECT_FALSE(Model().m_InitialConfigPending);

    // "Re-Connect all MIDI Links" asked for: the missing devices are told of and asked about again.
    windows.clear();
    m_Vexa.Boxes().Clear();
    Model().OnReconnect();
    EXPECT_EQ((std::vector<std::string>{"Connection between instrument and PC"}), windows);
    boxes.clear();
    for (const MessageBoxRequest& box : m_Vexa.Boxes().Shown())
        boxes.push_back(box.text);
    EXPECT_EQ((std::vector<std::string>{"Cannot find any MIDI OUT devices!", "Cannot find any MIDI IN devices!"}), boxes);
}
