// The settings dialogs in the running program, driven through their controls, with the simulated
// QL-4m and QL-6 arrangers and a controller's keys on the virtual back-end: Global Settings switches
// the arranger to the QL-6, which connects at once, and its choices survive a restart through the
// profile; the QL settings choose the operation mode with the mode dialog (the "Local Off" buttons
// choose none), the show-mode flag and the styles folder; the device check of the instrument
// settings (OK and Cancel with missing devices, Yes and No; Cancel of an instrument that is not
// enabled asks nothing); the controller settings (name, priority, key assignments that stay after
// Cancel) and their key dialog; the mode dialogs. With VEXA_SHOTS_DIR set each dialog is saved as a
// picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QThread>

#include "app/instruments/COutputMIDI.h"
#include "app/instruments/InstrumentPause.h"
#include "app/main/CAppCommands.h"
#include "app/midi/KeyOperations.h"
#include "app/ui/dialogs/CDialogInstrumentModeChanges.h"
#include "app/ui/dialogs/CDialogSettingsCantara.h"
#include "app/ui/dialogs/CDialogSettingsController.h"
#include "app/ui/dialogs/CDialogSettingsModeQL.h"
#include "app/ui/dialogs/CDialogSettingsQL.h"
#include "app/ui/dialogs/DeviceDialogIds.h"
#include "app/ui/dialogs/MidiDialogIds.h"
#include "app/ui/dialogs/SettingsDialogIds.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/FrameIds.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CViewTree.h"
#include "app/ui/views/ViewIds.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/CColumnList.h"
#include "platform/ui/CComboBox.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CCantaraPeer.h"
#include "tests/peers/CQLArrangerPeer.h"
#include "tests/support/Screenshot.h"

namespace {

struct NoPauses {
    NoPauses() : previous(SetInstrumentPause([](DWORD) {})) {}
    ~NoPauses() { SetInstrumentPause(previous); }
    InstrumentPauseFunction previous;
};

void Settle()
{
    for (int i = 0; i < 5; ++i) {
        PumpUIThread();
        QApplication::processEvents();
    }
}

void Shoot(QWidget* window, const char* name)
{
    Settle();
    QImage picture = GrabWindow(window, name);
    EXPECT_GT(picture.width(), 150) << name;
}

CComboBox* Combo(QWidget* window, int id)
{
    return dynamic_cast<CComboBox*>(FindDlgItem(window, id));
}

// Selects the entry of the item data, as the user picks it.
void PickItem(QWidget* window, int id, int data)
{
    CComboBox* box = Combo(window, id);
    ASSERT_NE(box, nullptr) << id;
    for (int i = 0; i < box->GetCount(); ++i)
        if (static_cast<int>(box->GetItemData(i)) == data) {
            box->SetCurSel(i);
            return;
        }
    FAIL() << "no item " << data << " in " << id;
}

int PickedItem(QWidget* window, int id)
{
    CComboBox* box = Combo(window, id);
    const int index = box ? box->GetCurSel() : -1;
    return index >= 0 ? static_cast<int>(box->GetItemData(index)) : -1;
}

std::string Text(QWidget* window, int id)
{
    QWidget* control = FindDlgItem(window, id);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text().toStdString();
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return group->title().toStdString();
    return "<none " + std::to_string(id) + ">";
}

void Type(QWidget* window, int id, const char* text)
{
    auto* edit = qobject_cast<QLineEdit*>(FindDlgItem(window, id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(QString::fromLatin1(text));
}

bool Checked(QWidget* window, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(FindDlgItem(window, id));
    return button && button->isChecked();
}

void Check(QWidget* window, int id, bool on)
{
    auto* button = qobject_cast<QAbstractButton*>(FindDlgItem(window, id));
    ASSERT_NE(button, nullptr) << id;
    if (button->isChecked() != on)
        button->click();
}

bool Visible(QWidget* window, int id)
{
    QWidget* control = FindDlgItem(window, id);
    return control && control->isVisibleTo(window);
}

bool Enabled(QWidget* window, int id)
{
    QWidget* control = FindDlgItem(window, id);
    return control && control->isEnabled();
}

QLPeerSettings QL6Settings()
{
    QLPeerSettings settings;
    settings.model = QLModel::QL6;
    return settings;
}

class SettingsDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_QL4.OpenVirtual("QL-4m");
        m_QL6.OpenVirtual("QL-6");
        m_Keys.OpenVirtual("Keys");
        m_Vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
            VexaWorld::Enable(settings, 1, "QL-4m");
            VexaWorld::Enable(settings, 3, "QL-6");
            settings.GetInstrumentSettings(3)->m_Enabled = 0;
            settings.GetInstrumentSettings(-101)->m_MidiInDeviceName = "Keys";
            settings.GetInstrumentSettings(-101)->m_ControllerTarget1 = 1;  // plays the QL-4m
            settings.m_OperationMode.store(OPERATION_MODE_STYLES_INSTRUMENT);
            settings.m_WindowRect = {0, 0, 1280, 800};
        });
        Start();
    }
    void TearDown() override
    {
        Stop();
        m_QL4.Close();
        m_QL6.Close();
        m_Keys.Close();
    }
    void Start()
    {
        CVexaApp& app = m_Vexa.MakeApp();
        // With one arranger enabled the start ends with the choice of what to send (812): all.
        m_Vexa.World().Modals().Push([](QDialog* dialog) { ClickDlgItem(dialog, IDOK); });
        ASSERT_TRUE(app.InitInstance());
        m_App = &app;
        Settle();
    }
    void Stop()
    {
        if (m_App)
            m_App->m_App.PrepareExit(true);
        m_Vexa.EndApp();
        m_App = nullptr;
    }
    CMiruvoApp& Model() { return m_App->m_App; }
    void Command(UINT id)
    {
        m_App->GetMainFrame()->OnCmdMsg(id);
        Settle();
    }
    ModalScript& Modals() { return m_Vexa.World().Modals(); }

    VexaWorld m_Vexa;
    CQLArrangerPeer m_QL4;
    CQLArrangerPeer m_QL6{QL6Settings()};
    CCantaraPeer m_Keys;
    NoPauses m_NoPauses;
    CVexaApp* m_App = nullptr;
};

} // namespace

TEST_F(SettingsDialogsTest, GlobalSettingsSwitchToTheQL6ConnectsItAndSurvivesARestart)
{
    CInstrument* ql4 = Model().FindInstrument(1);
    CInstrument* ql6 = Model().FindInstrument(3);
    ASSERT_TRUE(ql4->ArePortsOpen(true, true));
    EXPECT_EQ(ql6->GetInputThread(), nullptr);

    bool shown = false;
    Modals().Push([&](QDialog* dialog) {
        shown = true;
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Global Settings");
        // The arranger list: QL-3, QL-4m, QL-6 by the application's names, then none; the
        // enabled QL-4m chosen.
        CComboBox* arrangers = Combo(dialog, IDC_SETTINGS_ARRANGER);
        ASSERT_NE(arrangers, nullptr);
        ASSERT_EQ(arrangers->GetCount(), 4);
        CString item;
        arrangers->GetLBText(3, item);
        EXPECT_STREQ(item, "-- No Arranger --");
        arrangers->GetLBText(2, item);
        EXPECT_STREQ(item, "Zorvan QL-6");
        EXPECT_EQ(PickedItem(dialog, IDC_SETTINGS_ARRANGER), 15001);
        // The module is never offered; the controllers by their default names, their buttons
        // only while enabled.
        EXPECT_FALSE(Visible(dialog, IDC_SETTINGS_MODULE));
        EXPECT_EQ(Text(dialog, IDC_SETTINGS_CONTROLLER_2), "Controller 2");
        EXPECT_FALSE(Visible(dialog, IDC_SETTINGS_CONTROLLER_1_SETTINGS));
        // A preset shows its factor, read only.
        EXPECT_FALSE(Enabled(dialog, IDC_SETTINGS_FACTOR));
        Shoot(dialog, "settings-global");

        PickItem(dialog, IDC_SETTINGS_ARRANGER, 15003);
        PickItem(dialog, IDC_SETTINGS_SCREEN_SIZE, 4);
        EXPECT_TRUE(Enabled(dialog, IDC_SETTINGS_FACTOR));
        Type(dialog, IDC_SETTINGS_FACTOR, "1.15");
        // The profile's part window mode 1 and song mode 1 turned round.
        EXPECT_TRUE(Checked(dialog, IDC_SETTINGS_PART_SAME_WINDOW));
        Check(dialog, IDC_SETTINGS_PART_WINDOWS, true);
        Check(dialog, IDC_SETTINGS_SONG_MODE, false);
        Check(dialog, IDC_SETTINGS_LOG_HEX, true);
        ClickDlgItem(dialog, IDOK);
    });
    Command(ID_GLOBAL_SETTINGS);
    ASSERT_TRUE(shown);
    EXPECT_EQ(Modals().Unanswered(), 0);

    // The QL-6 connected without a restart; the QL-4m's threads gone.
    EXPECT_TRUE(Model().m_Settings.IsInstrumentEnabled(3));
    EXPECT_FALSE(Model().m_Settings.IsInstrumentEnabled(1));
    EXPECT_EQ(ql4->GetInputThread(), nullptr);
    ASSERT_NE(ql6->GetInputThread(), nullptr);
    EXPECT_TRUE(ql6->ArePortsOpen(true, true));
    EXPECT_EQ(Model().GetActiveArrangerQL(), Model().FindArrangerQL(3));
    EXPECT_EQ(Model().m_FrameTitle.Find("BLOCKED"), -1) << Model().m_FrameTitle.GetString();
    EXPECT_TRUE(m_QL6.WaitForTrace(1, PeerDirection::Received, 10000));
    EXPECT_GT(m_QL6.CheckedSysEx(), 0u);
    EXPECT_EQ(m_QL6.WrongChecksums(), 0u);
    EXPECT_EQ(Model().m_Settings.m_ScreenSizeFactor, 115);
    EXPECT_EQ(m_Vexa.Boxes().Count(), 0u) << m_Vexa.Boxes().LastText();

    // OK again without a change keeps the factor (no rounding down over repeated OKs).
    Modals().PushClick(IDOK);
    Command(ID_GLOBAL_SETTINGS);
    EXPECT_EQ(Model().m_Settings.m_ScreenSizeFactor, 115);

    // After a restart from the profile.
    Stop();
    Modals().Push([](QDialog* dialog) { ClickDlgItem(dialog, IDOK); });
    CVexaApp& again = m_Vexa.MakeApp();
    ASSERT_TRUE(again.InitInstance());
    m_App = &again;
    Settle();
    const CWorkspaceSettings& settings = Model().m_Settings;
    EXPECT_TRUE(settings.IsInstrumentEnabled(3));
    EXPECT_FALSE(settings.IsInstrumentEnabled(1));
    EXPECT_EQ(settings.m_ScreenSize, 4);
    EXPECT_EQ(settings.m_ScreenSizeFactor, 115);
    EXPECT_EQ(settings.m_PartWindowMode, 0);
    EXPECT_EQ(settings.m_SongMode, 0);
    EXPECT_EQ(settings.m_LogfileHex, 1);
    EXPECT_TRUE(Model().FindInstrument(3)->ArePortsOpen(true, true));

    // The dialog shows them again.
    Modals().Push([](QDialog* dialog) {
        EXPECT_EQ(PickedItem(dialog, IDC_SETTINGS_ARRANGER), 15003);
        EXPECT_EQ(PickedItem(dialog, IDC_SETTINGS_SCREEN_SIZE), 4);
        EXPECT_EQ(Text(dialog, IDC_SETTINGS_FACTOR), "1.15");
        EXPECT_TRUE(Checked(dialog, IDC_SETTINGS_PART_WINDOWS));
        EXPECT_FALSE(Checked(dialog, IDC_SETTINGS_SONG_MODE));
        EXPECT_TRUE(Checked(dialog, IDC_SETTINGS_LOG_HEX));
        ClickDlgItem(dialog, IDCANCEL);
    });
    Command(ID_GLOBAL_SETTINGS);
    EXPECT_EQ(Modals().Unanswered(), 0);
}

TEST_F(SettingsDialogsTest, TheQLSettingsChooseModeShowModeAndStylesFolder)
{
    const std::string folder = m_Vexa.World().File("styles root");
    m_Vexa.World().FileDialogs().PushChoice(folder);
    int modeDialogs = 0;
    // The settings of the QL-4m (ID_SETTINGS_QL_4M); the mode's "Change" opens the mode dialog.
    Modals().Push([&](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Settings Zorvan QL Series");
        EXPECT_EQ(Text(dialog, IDC_INSTRUMENT_OUT_DEVICE), "QL-4m");
        EXPECT_EQ(Text(dialog, IDC_INSTRUMENT_IN_DEVICE), "QL-4m");
        EXPECT_FALSE(Visible(dialog, IDC_QL_WIZARD_NOTE));
        EXPECT_EQ(Text(dialog, IDC_QL_MODE), OperationModeTable[0].Name);
        Shoot(dialog, "settings-ql");
        // First a "Local Off" button (no mode: asked again), then Escape (insists on a choice),
        // then the song mode with Local On.
        Modals().Push([&](QDialog* modes) {
            ++modeDialogs;
            EXPECT_EQ(modes->windowTitle().toStdString(), "Select the Mode of the Zorvan QL");
            EXPECT_EQ(Text(modes, IDC_MODE_NOTE_EDITORS),
                      "Tone Parts: MIDI Rx & Tx must be 'ON'\nSong Parts: Avoid MIDI channels of Tone Parts");
            for (int id : {IDC_MODE_STYLES_LOCAL_ON, IDC_MODE_STYLE_EDITOR, IDC_MODE_SONG_EDITOR, IDC_MODE_SOUND_EXPANDER})
                EXPECT_TRUE(Enabled(modes, id)) << id;
            Shoot(modes, "settings-mode-ql");
            ClickDlgItem(modes, IDC_MODE_STYLES_LOCAL_OFF);
        });
        Modals().Push([&](QDialog* modes) {
            ++modeDialogs;
            ClickDlgItem(modes, IDCANCEL);  // "Please select one of the three modes!": stays open
            EXPECT_TRUE(modes->isVisible());
            ClickDlgItem(modes, IDC_MODE_SONGS_LOCAL_ON);
        });
        ClickDlgItem(dialog, IDC_QL_CHANGE_MODE);
        EXPECT_EQ(Text(dialog, IDC_QL_MODE), OperationModeTable[3].Name);
        EXPECT_TRUE(Checked(dialog, IDC_QL_SHOW_MODE));
        Check(dialog, IDC_QL_SHOW_MODE, false);
        ClickDlgItem(dialog, IDC_QL_CHANGE_STYLES_FOLDER);
        EXPECT_EQ(Text(dialog, IDC_QL_STYLES_FOLDER), folder + "/My Styles");
        ClickDlgItem(dialog, IDOK);
    });
    m_Vexa.Boxes().Clear();
    Command(ID_SETTINGS_QL_4M);
    EXPECT_EQ(modeDialogs, 2);
    ASSERT_EQ(m_Vexa.Boxes().Count(), 1u);
    EXPECT_EQ(m_Vexa.Boxes().LastText(), "Please select one of the three modes!");
    // Stored, not entered: the mode command or "Init the Instrument for the selected Mode" enters it.
    const CWorkspaceSettings stored = m_Vexa.LoadSettings();
    EXPECT_EQ(stored.m_OperationMode.load(), 3);
    EXPECT_EQ(stored.GetInstrumentSettings(1)->m_ShowMode, 0);
    EXPECT_STREQ(stored.GetInstrumentSettings(1)->m_StylesRootFolder, (folder + "/My Styles").c_str());
    EXPECT_EQ(Modals().Unanswered(), 0);
}

TEST_F(SettingsDialogsTest, TheDeviceCheckOfTheInstrumentSettings)
{
    // The QL-3 (its record not enabled) with devices that exist or are gone; OK is refused while
    // one is missing, Cancel reports it and asks whether to disable the arranger.
    struct Case {
        const char* out;
        const char* in;
        bool ok;          // OK pressed (then Cancel), else Cancel only
        int disable;      // the answer to the question: IDYES or IDNO; 0 none asked
        int error;
        std::vector<std::string> boxes;
    } cases[] = {
        {"QL-6", "QL-6", true, 0, 0, {}},
        {"Gone", "Gone", true, IDYES, 1,
         {"MIDI devices not selected.\nError in configuration!\n\nPlease select the MIDI devices\nbefore you continue!",
          "MIDI devices not selected.\nError in configuration!",
          "Error with the selection of the MIDI devices.\nDo you want to disable the Zorvan QL-3 in VEXA?"}},
        {"Gone", "QL-6", false, IDNO, 1,
         {"MIDI OUT device not selected.\nError in configuration!",
          "Error with the selection of the MIDI devices.\nDo you want to disable the Zorvan QL-3 in VEXA?"}},
        {"QL-6", "Gone", true, IDNO, 2,
         {"MIDI IN device not selected.\nError in configuration!\n\nPlease select a MIDI IN device!",
          "MIDI IN device not selected.\nError in configuration!",
          "Error with the selection of the MIDI devices.\nDo you want to disable the Zorvan QL-3 in VEXA?"}},
    };
    // The application as the program gives it to the settings dialogs.
    CVexaDialogApplication dialogs(Model());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.out) + "/" + c.in);
        INSTRUMENT_SETTINGS record = *Model().m_Settings.GetInstrumentSettings(2);
        record.m_Enabled = 1;
        record.m_MidiOutDeviceName = c.out;
        record.m_MidiInDeviceName = c.in;
        m_Vexa.Boxes().Clear();
        if (c.ok && c.error != 0)
            m_Vexa.Boxes().Push(IDOK);
        if (c.error != 0) {
            m_Vexa.Boxes().Push(IDOK);
            m_Vexa.Boxes().Push(c.disable);
        }
        CDialogSettingsQL dialog(2, &record, &Model().m_MidiDevices, &dialogs);
        Modals().Push([&](QDialog* window) {
            const std::string missing = "Not specified";
            EXPECT_EQ(Text(window, IDC_INSTRUMENT_OUT_DEVICE), std::string(c.out) == "Gone" ? missing : c.out);
            EXPECT_EQ(Text(window, IDC_INSTRUMENT_IN_DEVICE), std::string(c.in) == "Gone" ? missing : c.in);
            if (std::string(c.out) == "Gone" && std::string(c.in) == "Gone")
                Shoot(window, "settings-ql-devices-missing");
            if (c.ok) {
                ClickDlgItem(window, IDOK);
                if (c.error == 0)
                    return;
                EXPECT_TRUE(window->isVisible());  // refused
            }
            ClickDlgItem(window, IDCANCEL);
        });
        const INT_PTR answer = dialog.DoModal();
        EXPECT_EQ(answer, c.error == 0 ? IDOK : IDCANCEL);
        EXPECT_EQ(dialog.m_Error, c.error);
        EXPECT_EQ(dialog.m_Record.m_Enabled, c.disable == IDYES ? 0 : 1);
        std::vector<std::string> shown;
        for (const MessageBoxRequest& box : m_Vexa.Boxes().Shown())
            shown.push_back(box.text);
        EXPECT_EQ(shown, c.boxes);
        // A missing device keeps no name in the copy ("Not specified" is no device).
        if (std::string(c.in) == "Gone")
            EXPECT_TRUE(dialog.m_Record.m_MidiInDeviceName.IsEmpty());
    }

    // The sound module's dialog asks the same about the Zorvan CANTARA.
    INSTRUMENT_SETTINGS module = *Model().m_Settings.GetInstrumentSettings(0);
    module.m_Enabled = 1;
    module.m_MidiOutDeviceName = "Gone";
    module.m_MidiInDeviceName = "Gone";
    m_Vexa.Boxes().Clear();
    m_Vexa.Boxes().Push(IDOK);
    m_Vexa.Boxes().Push(IDYES);
    CDialogSettingsCantara cantara(&module, &Model().m_MidiDevices, &dialogs);
    Modals().Push([](QDialog* window) {
        EXPECT_EQ(window->windowTitle().toStdString(), "Settings Zorvan Cantara 2");
        Shoot(window, "settings-cantara");
        ClickDlgItem(window, IDCANCEL);
    });
    EXPECT_EQ(cantara.DoModal(), IDCANCEL);
    EXPECT_EQ(cantara.m_Error, 1);
    EXPECT_EQ(m_Vexa.Boxes().LastText(),
              "Error with the selection of the MIDI devices.\nDo you want to disable the Zorvan CANTARA in VEXA?");
}

// Settings -> an instrument's item -> Cancel, its devices missing: an instrument that is not
// enabled needs none, so nothing is reported or asked and its record stays as it was; an enabled
// one is told and asked. The same for a controller's dialog.
TEST_F(SettingsDialogsTest, CancelOfAnInstrumentThatIsNotEnabledAsksNothing)
{
    for (int id : {1, 3})
        for (CString* name : {&Model().m_Settings.GetInstrumentSettings(id)->m_MidiOutDeviceName,
                              &Model().m_Settings.GetInstrumentSettings(id)->m_MidiInDeviceName})
            *name = "Gone";
    struct Case {
        const char* item;
        int id;
        std::vector<std::string> boxes;
    } cases[] = {
        {"Zorvan QL-6 ...", 3, {}},
        {"Zorvan QL-3 ...", 2, {}},
        {"Zorvan CANTARA 2 ...", 0, {}},
        {"Zorvan QL-4m ...", 1,
         {"MIDI devices not selected.\nError in configuration!",
          "Error with the selection of the MIDI devices.\nDo you want to disable the Zorvan QL-4m in VEXA?"}},
    };
    QMenu* menu = m_App->GetCommands()->FindMenu("Settings");
    ASSERT_NE(menu, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const INSTRUMENT_SETTINGS before = *Model().m_Settings.GetInstrumentSettings(c.id);
        QAction* item = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().toStdString() == c.item)
                item = action;
        ASSERT_NE(item, nullptr);
        m_Vexa.Boxes().Clear();
        if (!c.boxes.empty()) {
            m_Vexa.Boxes().Push(IDOK);
            m_Vexa.Boxes().Push(IDNO);
        }
        int opened = 0;
        Modals().Push([&](QDialog* dialog) {
            ++opened;
            EXPECT_EQ(Text(dialog, IDC_INSTRUMENT_OUT_DEVICE), "Not specified");
            ClickDlgItem(dialog, IDCANCEL);
            EXPECT_FALSE(dialog->isVisible());
        });
        m_App->GetCommands()->UpdateActions();
        item->trigger();
        Settle();
        EXPECT_EQ(opened, 1);
        std::vector<std::string> shown;
        for (const MessageBoxRequest& box : m_Vexa.Boxes().Shown())
            shown.push_back(box.text);
        EXPECT_EQ(shown, c.boxes);
        const INSTRUMENT_SETTINGS& after = *Model().m_Settings.GetInstrumentSettings(c.id);
        EXPECT_EQ(after.m_Enabled, before.m_Enabled);
        EXPECT_EQ(after.m_MidiOutDeviceName, before.m_MidiOutDeviceName);
        EXPECT_EQ(after.m_MidiInDeviceName, before.m_MidiInDeviceName);
    }
    EXPECT_TRUE(Model().m_Settings.IsInstrumentEnabled(1));

    // Controller 2, not enabled and without a device: its dialog's Cancel tells nothing and leaves
    // no error for the caller.
    CVexaDialogApplication dialogs(Model());
    INSTRUMENT_SETTINGS record = *Model().m_Settings.GetInstrumentSettings(-102);
    ASSERT_EQ(record.m_Enabled, 0);
    m_Vexa.Boxes().Clear();
    CDialogSettingsController controller(-102, &record, &Model().m_MidiDevices, nullptr, &dialogs);
    Modals().Push([](QDialog* dialog) {
        EXPECT_EQ(Text(dialog, IDC_CONTROLLER_IN_DEVICE), "Not specified");
        ClickDlgItem(dialog, IDCANCEL);
    });
    EXPECT_EQ(controller.DoModal(), IDCANCEL);
    EXPECT_EQ(controller.m_Error, 0);
    EXPECT_EQ(m_Vexa.Boxes().Count(), 0u) << m_Vexa.Boxes().LastText();
    EXPECT_EQ(Modals().Unanswered(), 0);
}

TEST_F(SettingsDialogsTest, ControllerSettingsThroughGlobalSettings)
{
    CController* controller = Model().FindController(-101);
    ASSERT_NE(controller, nullptr);
    KeyAssignmentSet(&controller->m_KeyAssignment, 60, 5);
    KeyAssignmentSet(&controller->m_KeyAssignment, 62, 7);

    Modals().Push([&](QDialog* global) {
        // Enabling controller 1 shows its "Settings".
        ClickDlgItem(global, IDC_SETTINGS_CONTROLLER_1);
        EXPECT_TRUE(Visible(global, IDC_SETTINGS_CONTROLLER_1_SETTINGS));
        // Its dialog: cancelled after a deletion, which stays.
        Modals().Push([&](QDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle().toStdString(), "Settings MIDI Controller");
            EXPECT_EQ(Text(dialog, IDC_CONTROLLER_NAME), "Controller 1");
            EXPECT_EQ(Text(dialog, IDC_CONTROLLER_IN_DEVICE), "Keys");
            EXPECT_EQ(Text(dialog, IDC_CONTROLLER_TARGET_1), "Zorvan QL-4m");
            EXPECT_FALSE(Visible(dialog, IDC_CONTROLLER_TARGET_2));
            EXPECT_TRUE(Checked(dialog, IDC_CONTROLLER_PRIORITY_STANDARD));
            auto* keys = dynamic_cast<CColumnList*>(FindDlgItem(dialog, IDC_CONTROLLER_KEYS));
            ASSERT_NE(keys, nullptr);
            ASSERT_EQ(keys->GetItemCount(), 2);
            EXPECT_STREQ(keys->GetItemText(0, 1), "60");
            EXPECT_STREQ(keys->GetItemText(0, 3), KeyOperationTable[5].Name);
            Shoot(dialog, "settings-controller");
            // Delete without a row: refused.
            keys->SelectRow(-1);
            ClickDlgItem(dialog, IDC_CONTROLLER_DELETE_KEY);
            keys->SelectRow(0);
            ClickDlgItem(dialog, IDC_CONTROLLER_DELETE_KEY);
            EXPECT_EQ(keys->GetItemCount(), 1);
            ClickDlgItem(dialog, IDCANCEL);
        });
        ClickDlgItem(global, IDC_SETTINGS_CONTROLLER_1_SETTINGS);
        // Again: a new name, high priority, a key added through the key dialog, OK.
        Modals().Push([&](QDialog* dialog) {
            Type(dialog, IDC_CONTROLLER_NAME, "Foot pedal");
            Check(dialog, IDC_CONTROLLER_PRIORITY_HIGH, true);
            Modals().Push([](QDialog* key) {
                PickItem(key, IDC_KEY_KEY, 64);
                PickItem(key, IDC_KEY_OPERATION, 20);  // Start
                ClickDlgItem(key, IDOK);
            });
            ClickDlgItem(dialog, IDC_CONTROLLER_ADD_KEY);
            ClickDlgItem(dialog, IDOK);
        });
        ClickDlgItem(global, IDC_SETTINGS_CONTROLLER_1_SETTINGS);
        EXPECT_EQ(Text(global, IDC_SETTINGS_CONTROLLER_1), "Foot pedal");
        ClickDlgItem(global, IDOK);
    });
    m_Vexa.Boxes().Clear();
    Command(ID_GLOBAL_SETTINGS);
    EXPECT_EQ(Modals().Unanswered(), 0);
    EXPECT_EQ(m_Vexa.Boxes().Count(), 1u);  // "No key selected!"
    int operation = -1;
    KeyAssignmentGet(&controller->m_KeyAssignment, 60, &operation);
    EXPECT_EQ(operation, 0);
    KeyAssignmentGet(&controller->m_KeyAssignment, 64, &operation);
    EXPECT_EQ(operation, 20);
    EXPECT_STREQ(controller->GetModelName(), "Foot pedal");
    // The controller runs with its new settings: its threads started, its keys' port open.
    EXPECT_TRUE(Model().m_Settings.IsInstrumentEnabled(-101));
    EXPECT_EQ(Model().m_Settings.GetInstrumentSettings(-101)->m_InThreadPriority, 1);
    EXPECT_NE(controller->GetInputThread(), nullptr);
    EXPECT_TRUE(controller->ArePortsOpen(false, true));
    // The key added plays its operation on the QL-4m.
    m_QL4.ClearTrace();
    ASSERT_TRUE(m_Keys.Send({0x90, 64, 100}));
    bool started = false;
    for (int wait = 0; wait < 500 && !started; ++wait) {
        Settle();
        for (const std::vector<BYTE>& message : m_QL4.Received())
            started = started || message == std::vector<BYTE>{0xFA};
        if (!started)
            QThread::msleep(10);
    }
    EXPECT_TRUE(started);

    // After a restart: name, priority and enable from the profile.
    Stop();
    Start();
    EXPECT_STREQ(Model().FindController(-101)->m_ModelName, "Foot pedal");
    EXPECT_EQ(Model().m_Settings.GetInstrumentSettings(-101)->m_InThreadPriority, 1);
    EXPECT_TRUE(Model().m_Settings.IsInstrumentEnabled(-101));
}

// The key dialog of the controller settings ("Add"): sized to its texts, and the digits typed in
// its key list select that key, a pause starting a new number, as letters typed in the operation
// list select an operation.
TEST_F(SettingsDialogsTest, TheKeyDialogShowsItsTextsWholeAndTakesTypedKeys)
{
    CController* controller = Model().FindController(-101);
    ASSERT_NE(controller, nullptr);
    auto type = [](QWidget* control, const char* text) {
        for (const char* c = text; *c; ++c) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar::fromLatin1(*c)));
            QApplication::sendEvent(control, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(QChar::fromLatin1(*c)));
            QApplication::sendEvent(control, &release);
        }
    };
    auto pause = [] { QThread::msleep(static_cast<unsigned long>(QApplication::keyboardInputInterval()) + 100); };
    // The box's text area holds its longest entry.
    auto shownWhole = [](CComboBox* box) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = false;
        option.frame = true;
        const int room =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
        for (int i = 0; i < box->GetCount(); ++i)
            if (box->fontMetrics().horizontalAdvance(box->itemText(i)) > room)
                return box->itemText(i).toStdString() + " in " + std::to_string(room) + " pixels";
        return std::string();
    };
    Modals().Push([&](QDialog* global) {
        ClickDlgItem(global, IDC_SETTINGS_CONTROLLER_1);
        Modals().Push([&](QDialog* dialog) {
            Modals().Push([&](QDialog* key) {
                Shoot(key, "key-assignment-program");
                EXPECT_EQ(key->windowTitle().toStdString(), "Key Assignment");
                EXPECT_GE(key->width(), key->fontMetrics().horizontalAdvance(key->windowTitle()) + 120);
                EXPECT_GE(key->width(), key->sizeHint().width());
                EXPECT_GE(key->height(), key->sizeHint().height());
                EXPECT_EQ(shownWhole(Combo(key, IDC_KEY_KEY)), "");
                EXPECT_EQ(shownWhole(Combo(key, IDC_KEY_OPERATION)), "");
                QWidget* keys = FindDlgItem(key, IDC_KEY_KEY);
                type(keys, "64");
                EXPECT_EQ(PickedItem(key, IDC_KEY_KEY), 64);
                pause();
                type(keys, "7");
                EXPECT_EQ(PickedItem(key, IDC_KEY_KEY), 7);
                pause();
                type(keys, "127");
                EXPECT_EQ(PickedItem(key, IDC_KEY_KEY), 127);
                pause();
                type(keys, "1x");  // a letter changes nothing
                EXPECT_EQ(PickedItem(key, IDC_KEY_KEY), 1);
                pause();
                // In the open list the digits move the list's mark; Enter takes it.
                Combo(key, IDC_KEY_KEY)->showPopup();
                QAbstractItemView* list = Combo(key, IDC_KEY_KEY)->view();
                type(list, "99");
                EXPECT_EQ(list->currentIndex().row(), 99);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(list, &enter);
                Settle();
                EXPECT_EQ(PickedItem(key, IDC_KEY_KEY), 99);
                pause();
                type(keys, "36");
                EXPECT_EQ(PickedItem(key, IDC_KEY_KEY), 36);
                type(FindDlgItem(key, IDC_KEY_OPERATION), "Sta");
                EXPECT_EQ(PickedItem(key, IDC_KEY_OPERATION), 20);  // Start
                ClickDlgItem(key, IDOK);
            });
            ClickDlgItem(dialog, IDC_CONTROLLER_ADD_KEY);
            ClickDlgItem(dialog, IDOK);
        });
        ClickDlgItem(global, IDC_SETTINGS_CONTROLLER_1_SETTINGS);
        ClickDlgItem(global, IDOK);
    });
    Command(ID_GLOBAL_SETTINGS);
    EXPECT_EQ(Modals().Unanswered(), 0);
    int operation = -1;
    KeyAssignmentGet(&controller->m_KeyAssignment, 36, &operation);
    EXPECT_EQ(operation, 20);
}

// The controller's device dialog, opened from its settings inside Global Settings, offers the
// instruments the edited settings enable and puts the target chosen into the settings' copy: a
// Global Settings cancelled afterwards leaves the stored target as it was.
TEST_F(SettingsDialogsTest, TheControllerDeviceDialogWorksOnTheEditedSettings)
{
    std::vector<std::string> targets;
    Modals().Push([&](QDialog* global) {
        PickItem(global, IDC_SETTINGS_ARRANGER, 15003);  // the QL-6 instead of the QL-4m
        ClickDlgItem(global, IDC_SETTINGS_CONTROLLER_1);
        Modals().Push([&](QDialog* dialog) {
            EXPECT_EQ(Text(dialog, IDC_CONTROLLER_TARGET_1), "Zorvan QL-4m");
            Modals().Push([&](QDialog* devices) {
                auto* list = qobject_cast<QComboBox*>(FindDlgItem(devices, IDC_DEVICE_FIRST));
                ASSERT_NE(list, nullptr);
                for (int i = 0; i < list->count(); ++i)
                    targets.push_back(list->itemText(i).toStdString());
                const int ql6 = list->findText("Zorvan QL-6");
                ASSERT_GE(ql6, 0);
                list->setCurrentIndex(ql6);
                ClickDlgItem(devices, IDOK);
            });
            ClickDlgItem(dialog, IDC_CONTROLLER_CHANGE);
            EXPECT_EQ(Text(dialog, IDC_CONTROLLER_TARGET_1), "Zorvan QL-6");
            EXPECT_EQ(Text(dialog, IDC_CONTROLLER_IN_DEVICE), "Keys");
            ClickDlgItem(dialog, IDOK);
        });
        ClickDlgItem(global, IDC_SETTINGS_CONTROLLER_1_SETTINGS);
        ClickDlgItem(global, IDCANCEL);
    });
    Command(ID_GLOBAL_SETTINGS);
    EXPECT_EQ(Modals().Unanswered(), 0);
    EXPECT_EQ(targets, (std::vector<std::string>{"-- no instrument assigned --", "Zorvan QL-6"}));  // sorted
    const INSTRUMENT_SETTINGS* stored = Model().m_Settings.GetInstrumentSettings(-101);
    EXPECT_EQ(stored->m_ControllerTarget1, 1);
    EXPECT_EQ(stored->m_Enabled, 0);
    EXPECT_TRUE(Model().m_Settings.IsInstrumentEnabled(1));
    EXPECT_FALSE(Model().m_Settings.IsInstrumentEnabled(3));
}

TEST_F(SettingsDialogsTest, TheModeChangesOfTheQLForEveryMode)
{
    CInstrument* ql4 = Model().FindInstrument(1);
    for (int mode = 0; mode <= 6; ++mode) {
        SCOPED_TRACE(mode);
        CDialogInstrumentModeChanges dialog(ql4, mode, &Model().m_Settings, true);
        Modals().Push([&](QDialog* window) {
            const std::string name = OperationModeTable[mode].Name;
            EXPECT_EQ(window->windowTitle().toStdString(),
                      "Recommended Settings for the Zorvan QL-4m in the mode \"" + name + "\"");
            EXPECT_EQ(Text(window, IDC_CHANGES_INFO_GROUP), "Information for Operation mode \"" + name + "\"");
            EXPECT_EQ(Text(window, IDC_CHANGES_THRU_CAPTION), "MIDI THRU in VEXA");
            EXPECT_EQ(Text(window, IDC_CHANGES_PATCHES_CAPTION), "Sound Patches receivevd");
            EXPECT_FALSE(Visible(window, IDCANCEL));
            auto* list = dynamic_cast<CColumnList*>(FindDlgItem(window, IDC_CHANGES_LIST));
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->GetItemCount(), 16);
            // What the mode needs in the instrument: its lines.
            static const int kLines[7] = {2, 4, 3, 3, 4, 1, 0};
            const std::string info = Text(window, IDC_CHANGES_INFO);
            EXPECT_EQ(info.rfind("The mode \"" + name + "\" requires the following settings in the Zorvan QL-4m", 0), 0u);
            size_t lines = 0;
            for (size_t at = info.find("\n  - "); at != std::string::npos; at = info.find("\n  - ", at + 1))
                ++lines;
            EXPECT_EQ(lines, static_cast<size_t>(kLines[mode])) << info;
            // In modes 3 to 5 the first tone part is named under no channel.
            if (mode >= 3 && mode <= 5)
                EXPECT_EQ(dialog.Settings().PartChannel(16), -1);
            if (mode == 0 || mode == 5) {
                CString name;
                name.Format("settings-mode-changes-%d", mode);
                Shoot(window, name);
            }
            // The patch handling of part 1's channel turned round: every row on that channel
            // changes, nothing else.
            list->SelectRow(0);
            const std::string caption = Text(window, IDC_CHANGES_PART_GROUP);
            EXPECT_EQ(caption.rfind("Settings for MIDI Channel ", 0), 0u) << caption;
            const int channel = dialog.Settings().PartChannel(0);
            ASSERT_GE(channel, 0);
            Check(window, ql4->m_ChannelValues[1][channel] ? IDC_CHANGES_USE_RECEIVED : IDC_CHANGES_SUBSTITUTION, true);
            ClickDlgItem(window, IDOK);
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        int columns[4][16] = {};
        dialog.CopyColumns(columns);
        const int channel = dialog.Settings().PartChannel(0);
        ASSERT_GE(channel, 0);
        const int turned = ql4->m_ChannelValues[1][channel] ? 0 : 1;
        EXPECT_EQ(columns[MODE_COLUMN_SUBSTITUTION][channel], turned);
        for (int c = 0; c < 16; ++c)
            if (c != channel)
                EXPECT_EQ(columns[MODE_COLUMN_SUBSTITUTION][c], ql4->m_ChannelValues[1][c]) << c;
        for (int row = 0; row < 16; ++row)
            if (dialog.Settings().PartChannel(row) == channel)
                EXPECT_NE(dialog.Settings().RowText(row).Find(turned ? "Substitution" : "Original"), -1) << row;
    }
}

TEST_F(SettingsDialogsTest, PartsWithoutLookUpTableHaveNoChannelSettings)
{
    // The QL-3 is not enabled: no input thread, so its parts have no look-up tables.
    CInstrument* ql3 = Model().FindInstrument(2);
    ASSERT_EQ(ql3->GetInputThread(), nullptr);
    int before[16];
    for (int c = 0; c < 16; ++c)
        before[c] = ql3->m_ChannelValues[1][c];
    CDialogInstrumentModeChanges dialog(ql3, 0, &Model().m_Settings, true);
    Modals().Push([&](QDialog* window) {
        auto* list = dynamic_cast<CColumnList*>(FindDlgItem(window, IDC_CHANGES_LIST));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), 16);
        EXPECT_STREQ(list->GetItemText(3, 1), "--");
        for (int id : {IDC_CHANGES_LOCAL_ON, IDC_CHANGES_THRU_OFF, IDC_CHANGES_USE_RECEIVED})
            EXPECT_FALSE(Enabled(window, id)) << id;
        EXPECT_EQ(Text(window, IDC_CHANGES_PART_GROUP), "Settings for Part");
        Shoot(window, "settings-mode-changes-no-tables");
        ClickDlgItem(window, IDC_CHANGES_SUBSTITUTION);
        ClickDlgItem(window, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.Settings().PartChannel(0), -1);
    int columns[4][16] = {};
    dialog.CopyColumns(columns);
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(columns[MODE_COLUMN_SUBSTITUTION][c], before[c]) << c;
    EXPECT_EQ(m_Vexa.Boxes().Count(), 0u) << m_Vexa.Boxes().LastText();
}

TEST_F(SettingsDialogsTest, ANewSystemDirectoryGetsTheSystemFilesOrIsNotTaken)
{
    // A folder under a plain file cannot be written, by anyone.
    const std::string blocked = m_Vexa.World().File("plain.txt");
    WriteWholeFile(blocked, "x");
    const std::string unwritable = blocked + "/system";
    const std::string chosen = m_Vexa.World().File("new system");
    std::filesystem::create_directories(chosen);

    // The unwritable one is refused with the box, the next choice gets the files.
    m_Vexa.World().FileDialogs().PushChoice(unwritable);
    m_Vexa.World().FileDialogs().PushChoice(chosen);
    m_Vexa.Boxes().Clear();
    Modals().Push([&](QDialog* dialog) {
        ClickDlgItem(dialog, IDC_SETTINGS_CHANGE_DIRECTORY);
        EXPECT_EQ(Text(dialog, IDC_SETTINGS_DIRECTORY), chosen + "/");
        ClickDlgItem(dialog, IDOK);
    });
    Command(ID_GLOBAL_SETTINGS);
    ASSERT_EQ(m_Vexa.Boxes().Count(), 1u);
    EXPECT_EQ(m_Vexa.Boxes().LastText(),
              "Problem to write system files into the new system directory!\nPlease check if you have access to " +
                  unwritable + "/ or select a new directory and try it again!");
    for (const char* file : {"SubTable.mvd", "Controller.mvd", "Favorites.mvd"})
        EXPECT_TRUE(std::filesystem::exists(chosen + "/" + file)) << file;
    EXPECT_STREQ(Model().m_Settings.m_SystemDataDirectory, (chosen + "/").c_str());
    EXPECT_STREQ(m_Vexa.LoadSettings().m_SystemDataDirectory, (chosen + "/").c_str());

    // Nothing writable and the picker cancelled: the loop ends, the directory stays.
    m_Vexa.World().FileDialogs().PushChoice(unwritable);
    m_Vexa.World().FileDialogs().PushCancel();
    m_Vexa.Boxes().Clear();
    Modals().Push([&](QDialog* dialog) {
        ClickDlgItem(dialog, IDC_SETTINGS_CHANGE_DIRECTORY);
        EXPECT_EQ(Text(dialog, IDC_SETTINGS_DIRECTORY), chosen + "/");
        ClickDlgItem(dialog, IDCANCEL);
    });
    Command(ID_GLOBAL_SETTINGS);
    EXPECT_EQ(m_Vexa.Boxes().Count(), 1u);
    EXPECT_STREQ(Model().m_Settings.m_SystemDataDirectory, (chosen + "/").c_str());
    EXPECT_EQ(Modals().Unanswered(), 0);
}

TEST_F(SettingsDialogsTest, ThePartViewAndTheMenuOpenTheInstrumentSettings)
{
    // "Settings of Instrument..." on the arranger's node of the Part View.
    CViewTree* parts = m_App->GetMainFrame()->GetPartView()->GetTree();
    ASSERT_GE(parts->topLevelItemCount(), 1);
    parts->SelectItem(parts->topLevelItem(0));
    std::vector<std::string> titles;
    Modals().Push([&](QDialog* dialog) {
        titles.push_back(dialog->windowTitle().toStdString());
        ClickDlgItem(dialog, IDCANCEL);
    });
    m_App->GetMainFrame()->GetPartView()->OnCmdMsg(ID_INSTRUMENT_SETTINGS);
    Settle();
    // The menu's commands of the three arrangers and the sound module; every one is enabled.
    CAppCommands* commands = m_App->GetCommands();
    ASSERT_NE(commands, nullptr);
    commands->UpdateActions();
    for (UINT id : {ID_GLOBAL_SETTINGS, ID_SETTINGS_QL_4M, ID_SETTINGS_QL_3, ID_SETTINGS_QL_6, ID_SETTINGS_SOUND_MODULE})
        EXPECT_TRUE(commands->GetActions().Find(id)->isEnabled()) << id;
    for (UINT id : {ID_SETTINGS_QL_4M, ID_SETTINGS_QL_3, ID_SETTINGS_QL_6, ID_SETTINGS_SOUND_MODULE}) {
        Modals().Push([&](QDialog* dialog) {
            titles.push_back(dialog->windowTitle().toStdString());
            ClickDlgItem(dialog, IDOK);  // refused without devices: then Cancel
            if (dialog->isVisible())
                ClickDlgItem(dialog, IDCANCEL);
        });
        Command(id);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Settings Zorvan QL Series", "Settings Zorvan QL Series",
                                                "Settings Zorvan QL Series", "Settings Zorvan QL Series",
                                                "Settings Zorvan Cantara 2"}));
    EXPECT_EQ(Modals().Unanswered(), 0);
    // The QL-6 has its devices: OK took its record (still disabled: the menu only edits it).
    EXPECT_FALSE(Model().m_Settings.IsInstrumentEnabled(3));
}

TEST_F(SettingsDialogsTest, GlobalSettingsWithMissingDevicesAndAFactorOutOfRange)
{
    // The QL-3's record names devices that are gone; controller 2 has none.
    Model().m_Settings.GetInstrumentSettings(2)->m_MidiOutDeviceName = "Gone";
    Model().m_Settings.GetInstrumentSettings(2)->m_MidiInDeviceName = "Gone";
    m_Vexa.Boxes().Clear();
    // The QL dialog's Cancel: the device box, then the question (No, then Yes); the controller's
    // Cancel: its box only.
    for (int answer : {IDOK, IDNO, IDOK, IDYES, IDOK, IDOK})
        m_Vexa.Boxes().Push(answer);
    int opened = 0;
    Modals().Push([&](QDialog* global) {
        PickItem(global, IDC_SETTINGS_ARRANGER, 14880);
        ClickDlgItem(global, IDC_SETTINGS_ARRANGER_SETTINGS);  // no arranger: nothing opens
        PickItem(global, IDC_SETTINGS_ARRANGER, 15002);
        for (int round = 0; round < 2; ++round) {
            Modals().Push([&](QDialog* ql) {
                ++opened;
                EXPECT_EQ(Text(ql, IDC_INSTRUMENT_OUT_DEVICE), "Not specified");
                ClickDlgItem(ql, IDCANCEL);
            });
            ClickDlgItem(global, IDC_SETTINGS_ARRANGER_SETTINGS);
            // No keeps the QL-3, Yes disables it.
            EXPECT_EQ(PickedItem(global, IDC_SETTINGS_ARRANGER), round == 0 ? 15002 : 14880);
        }
        ClickDlgItem(global, IDC_SETTINGS_CONTROLLER_2);
        Modals().Push([&](QDialog* controller) {
            ++opened;
            ClickDlgItem(controller, IDCANCEL);
        });
        ClickDlgItem(global, IDC_SETTINGS_CONTROLLER_2_SETTINGS);
        EXPECT_FALSE(Checked(global, IDC_SETTINGS_CONTROLLER_2));
        EXPECT_FALSE(Visible(global, IDC_SETTINGS_CONTROLLER_2_SETTINGS));
        // A factor outside 0.5 to 2.0 keeps the dialog open.
        PickItem(global, IDC_SETTINGS_SCREEN_SIZE, 4);
        Type(global, IDC_SETTINGS_FACTOR, "2.5");
        ClickDlgItem(global, IDOK);
        EXPECT_TRUE(global->isVisible());
        // Back to a preset: its factor.
        PickItem(global, IDC_SETTINGS_SCREEN_SIZE, 1);
        EXPECT_EQ(Text(global, IDC_SETTINGS_FACTOR), "0.85");
        ClickDlgItem(global, IDOK);
    });
    Command(ID_GLOBAL_SETTINGS);
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(Modals().Unanswered(), 0);
    std::vector<std::string> shown;
    for (const MessageBoxRequest& box : m_Vexa.Boxes().Shown())
        shown.push_back(box.text);
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[1], "Error with the selection of the MIDI devices.\nDo you want to disable the Zorvan QL-3 in VEXA?");
    EXPECT_EQ(shown[4], "MIDI IN device not selected.\nError in configuration!\n\nPlease select a MIDI IN device!");
    EXPECT_EQ(shown[5].rfind("Please enter a number between", 0), 0u) << shown[5];
    // No arranger, controller 2 off, the preset's factor.
    for (int id : {1, 2, 3, -102})
        EXPECT_FALSE(Model().m_Settings.IsInstrumentEnabled(id)) << id;
    EXPECT_EQ(Model().m_Settings.m_ScreenSize, 1);
    EXPECT_EQ(Model().m_Settings.m_ScreenSizeFactor, 85);
}

TEST_F(SettingsDialogsTest, TheEditorModesOpenTheirFileDialog)
{
    // The mode commands enter the editor modes and open the editor's file dialog (cancelled here);
    // the other modes open none.
    struct Case {
        UINT command;
        int mode;
        const char* filter;
    } cases[] = {
        {ID_MODE_STYLE_EDITOR, 2, "Zorvan Style (*.stl)|*.stl|"},
        {ID_MODE_SONGS_INSTRUMENT, 3, nullptr},
        {ID_MODE_SONG_EDITOR, 5, "Song File (*.mid;*.mvs)|*.mid;*.mvs|"},
    };
    size_t requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Command(c.command);
        EXPECT_EQ(Model().GetOperationMode(), c.mode);
        const std::vector<FileDialogRequest> asked = m_Vexa.World().FileDialogs().Requests();
        ASSERT_EQ(asked.size(), requests + (c.filter ? 1u : 0u));
        if (c.filter)
            EXPECT_EQ(asked.back().filter.rfind(c.filter, 0), 0u) << asked.back().filter;
        requests = asked.size();
    }
}

// The first start: an empty profile, the QL-4m plugged in. The settings run shows Global
// Settings; the musician picks the QL-4m, chooses its devices in its settings and OKs: the
// arranger ends connected, the title not blocked.
TEST(SettingsFirstStart, AnEmptyProfileEndsWithTheArrangerConnected)
{
    VexaWorld vexa;
    CQLArrangerPeer arranger;
    arranger.OpenVirtual("QL-4m");
    NoPauses noPauses;
    CVexaApp& app = vexa.MakeApp();
    std::function<void(QDialog*)> answer = [&](QDialog* dialog) {
        const std::string title = dialog->windowTitle().toStdString();
        vexa.World().Modals().Push(answer);
        if (title == "Connection between instrument and PC") {
            EXPECT_TRUE(ClickDlgItem(dialog, IDC_BUTTON_LEFT));  // "MIDI / USB"
        } else if (title == "Check the MIDI settings of the instrument(s)") {
            EXPECT_TRUE(ClickDlgItem(dialog, IDC_BUTTON_CENTRE));  // "Start later"
        } else if (title == "Global Settings") {
            PickItem(dialog, IDC_SETTINGS_ARRANGER, 15001);
            ClickDlgItem(dialog, IDOK);
        } else if (FindDlgItem(dialog, IDC_DEVICE_FIRST) && FindDlgItem(dialog, IDC_DEVICE_IN)) {
            for (int id : {IDC_DEVICE_FIRST, IDC_DEVICE_IN}) {
                auto* list = qobject_cast<QComboBox*>(FindDlgItem(dialog, id));
                const int index = list ? list->findText("QL-4m") : -1;
                if (index >= 0)
                    list->setCurrentIndex(index);
            }
            ClickDlgItem(dialog, IDOK);
        } else if (FindDlgItem(dialog, IDC_INSTRUMENT_CHANGE_DEVICES) &&
                   Text(dialog, IDC_INSTRUMENT_IN_DEVICE) != "QL-4m") {
            ClickDlgItem(dialog, IDC_INSTRUMENT_CHANGE_DEVICES);
            ClickDlgItem(dialog, IDOK);
        } else {
            EXPECT_TRUE(ClickDlgItem(dialog, IDOK)) << title;
        }
    };
    vexa.World().Modals().Push(answer);
    ASSERT_TRUE(app.InitInstance());
    Settle();
    EXPECT_EQ(vexa.World().Modals().Overrun(), 0);
    EXPECT_EQ(vexa.World().Modals().Unanswered(), 0);
    const std::vector<std::string>& titles = vexa.World().Modals().Titles();
    ASSERT_GE(titles.size(), 4u);
    EXPECT_EQ(titles[0], "Connection between instrument and PC");
    EXPECT_EQ(titles[1], "Select MIDI Ports (Devices) for Zorvan QL-4m");
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Global Settings"), titles.end());
    for (const MessageBoxRequest& box : vexa.Boxes().Shown())
        EXPECT_EQ(box.text.find("Please select in the drop down lists"), 0u) << box.text;
    EXPECT_EQ(app.m_App.m_Settings.GetInstrumentSettings(1)->m_MidiInDeviceName, CString("QL-4m"));
    EXPECT_EQ(app.m_App.m_Settings.GetInstrumentSettings(1)->m_MidiOutDeviceName, CString("QL-4m"));
    EXPECT_FALSE(app.m_App.m_InitialConfigPending);
    CInstrument* ql4 = app.m_App.FindInstrument(1);
    EXPECT_TRUE(app.m_App.m_Settings.IsInstrumentEnabled(1));
    EXPECT_TRUE(ql4->ArePortsOpen(true, true));
    EXPECT_EQ(app.GetMainFrame()->windowTitle().toStdString().find("BLOCKED"), std::string::npos);
    app.m_App.PrepareExit(true);
    vexa.EndApp();
    arranger.Close();
}
