// What the settings dialogs decide apart from their windows (the factor of the panels, the
// arranger list, the controllers' box texts, the device checks), and the application's side of
// them: the device in use checked against the settings being edited, the question of a missing
// device asked once, and the settings taken over after OK.
#include <gtest/gtest.h>

#include <string>

#include "app/application/SettingsDialogRules.h"
#include "tests/app/application/AppTestSupport.h"

TEST(SettingsDialogRules, FactorsAreReadRoundedAndStayOverRepeatedExchanges)
{
    struct Case {
        const char* text;
        bool valid;
        int percent;
    } cases[] = {
        {"0.57", true, 57}, {"1.15", true, 115}, {"1.16", true, 116}, {"0.5", true, 50},  {"2.00", true, 200},
        {" 1.3 ", true, 130}, {"0.49", false, 0}, {"2.01", false, 0}, {"", false, 0},      {"abc", false, 0},
        {"1.2x", false, 0},   {"nan", false, 0},  {"inf", false, 0},
    };
    for (const Case& c : cases) {
        int percent = -1;
        EXPECT_EQ(ScreenSizeFactorPercent(c.text, &percent), c.valid) << c.text;
        if (c.valid)
            EXPECT_EQ(percent, c.percent) << c.text;
    }
    // Each OK shows the stored factor and reads the shown text again: the value must not sink.
    for (int start : {57, 115, 116, 85, 199}) {
        int percent = start;
        for (int ok = 0; ok < 5; ++ok) {
            CString shown = ScreenSizeFactorText(percent * 0.01);
            ASSERT_TRUE(ScreenSizeFactorPercent(shown, &percent)) << shown.GetString();
        }
        EXPECT_EQ(percent, start);
    }
}

TEST(SettingsDialogRules, TheArrangerListEnablesExactlyOneQLOrNone)
{
    struct Case {
        int item;
        bool ql4m, ql3, ql6;
    } cases[] = {
        {15001, true, false, false},
        {15002, false, true, false},
        {15003, false, false, true},
        {14880, false, false, false},
    };
    for (const Case& c : cases) {
        CWorkspaceSettings settings;
        for (int id : {1, 2, 3})
            settings.GetInstrumentSettings(id)->m_Enabled = 1;
        SelectArrangerItem(&settings, c.item);
        EXPECT_EQ(settings.IsInstrumentEnabled(1), c.ql4m) << c.item;
        EXPECT_EQ(settings.IsInstrumentEnabled(2), c.ql3) << c.item;
        EXPECT_EQ(settings.IsInstrumentEnabled(3), c.ql6) << c.item;
        EXPECT_EQ(ArrangerItemOfSettings(settings), c.item);
    }
    // The list's order: QL-3, QL-4m, QL-6, none; the first enabled QL counts in the order QL-4m,
    // QL-3, QL-6.
    EXPECT_EQ(ArrangerItems[0], 15002);
    EXPECT_EQ(ArrangerItems[3], 14880);
    CWorkspaceSettings both;
    SelectArrangerItem(&both, 14880);
    both.GetInstrumentSettings(2)->m_Enabled = 1;
    both.GetInstrumentSettings(3)->m_Enabled = 1;
    EXPECT_EQ(ArrangerItemOfSettings(both), 15002);
}

TEST(SettingsDialogRules, ControllerBoxesAndDeviceChecks)
{
    EXPECT_STREQ(ControllerBoxText("", 1), "Controller 1");
    EXPECT_STREQ(ControllerBoxText("Foot switch", 3), "Foot switch");
    EXPECT_STREQ(ControllerBoxText("A name of more than thirty-two characters", 2), "A name of more than thirty-two c");

    struct Case {
        bool outMissing, inMissing, confirming;
        int error;
        const char* text;
    } cases[] = {
        {false, false, true, 0, nullptr},
        {false, false, false, 0, nullptr},
        {true, true, true, 1,
         "MIDI devices not selected.\nError in configuration!\n\nPlease select the MIDI devices\nbefore you continue!"},
        {true, true, false, 1, "MIDI devices not selected.\nError in configuration!"},
        {true, false, true, 1, "MIDI OUT device not selected.\nError in configuration!\n\nPlease select a MIDI OUT device!"},
        {true, false, false, 1, "MIDI OUT device not selected.\nError in configuration!"},
        {false, true, true, 2, "MIDI IN device not selected.\nError in configuration!\n\nPlease select a MIDI IN device!"},
        {false, true, false, 2, "MIDI IN device not selected.\nError in configuration!"},
    };
    for (const Case& c : cases) {
        SETTINGS_DEVICE_CHECK check = CheckSettingsDevices(c.outMissing, c.inMissing, c.confirming);
        EXPECT_EQ(check.Error, c.error);
        EXPECT_STREQ(check.Text ? check.Text : "", c.text ? c.text : "");
    }
    EXPECT_EQ(CheckControllerDevice(false).Error, 0);
    EXPECT_EQ(CheckControllerDevice(true).Error, 2);
}

namespace {

class SettingsRunTest : public AppTest {
protected:
    void SetUp() override
    {
        StoreSettings([](CWorkspaceSettings& settings) {
            Enable(settings, 1, "QL4 port");
            Enable(settings, -101, "Keys");
        });
        m_App.ResetRunTimeState();
        m_App.ReadRegistry();
        m_App.AllocateInstruments();
        m_App.AllocateControllers();
        m_App.m_ArrangersQL[0].m_MakerName = "Zorvan";
        m_App.m_ArrangersQL[0].m_ModelName = "QL-4m";
        m_World.Boxes().Clear();
    }
};

} // namespace

TEST_F(SettingsRunTest, TheInUseCheckReadsTheSettingsBeingEdited)
{
    // In the dialog's copy the controller gave up "Keys" for "Drums" and the QL-4m took "Pads".
    CWorkspaceSettings edited(m_App.m_Settings);
    edited.GetInstrumentSettings(-101)->m_MidiInDeviceName = "Drums";
    edited.GetInstrumentSettings(1)->m_MidiInDeviceName = "Pads";
    EXPECT_TRUE(m_App.CheckMidiInDeviceFree(1, "Keys", &edited));
    EXPECT_FALSE(m_App.CheckMidiInDeviceFree(-102, "Pads", &edited));
    EXPECT_EQ(m_World.Boxes().LastText(), "Device \"Pads\"\nalready used by Zorvan QL-4m.\nSelection not allowed!");
    // The application's own settings still hold "Keys" for the controller.
    m_World.Boxes().Clear();
    EXPECT_FALSE(m_App.CheckMidiInDeviceFree(1, "Keys"));
    EXPECT_EQ(m_World.Boxes().Count(), 1u);

    // While a settings dialog chooses devices, every check reads its settings.
    struct Windows : FakeAppWindows {
        CMiruvoApp* app = nullptr;
        bool free = false;
        bool ChooseMidiDevices(int, int id, CString*, CString*) override
        {
            free = app->CheckMidiInDeviceFree(id, "Keys");
            return false;
        }
    } windows;
    windows.app = &m_App;
    m_App.m_pWindows = &windows;
    INSTRUMENT_SETTINGS record = *edited.GetInstrumentSettings(1);
    EXPECT_FALSE(m_App.ChooseMidiDevicesFor(0, 1, &record, &edited));
    EXPECT_TRUE(windows.free);
    EXPECT_EQ(m_App.m_pEditedSettings, nullptr);
    m_App.m_pWindows = &m_Windows;
}

TEST_F(SettingsRunTest, AMissingDeviceIsAskedAboutOnce)
{
    // Cancel with a missing device: the dialog asked and its answer decides; no second question.
    struct Case {
        int error;
        bool disable;
        bool enabledAfter;
        size_t boxes;
    } cases[] = {
        {1, true, false, 0u},
        {1, false, true, 0u},
        {2, true, false, 0u},
        {0, false, false, 1u},  // cancelled without a missing device: the run asks (answered Yes)
    };
    for (const Case& c : cases) {
        m_App.m_Settings.GetInstrumentSettings(1)->m_Enabled = 1;
        m_App.m_Settings.GetInstrumentSettings(1)->m_ConfigurationNeed = 1;
        m_Windows.settingsDialogs.clear();
        m_Windows.settingsError = c.error;
        m_Windows.settingsDisableAnswer = c.disable;
        m_World.Boxes().Clear();
        if (c.error == 0)
            m_World.Boxes().Push(IDYES);
        m_App.EditGlobalSettings(true);
        EXPECT_EQ(m_Windows.settingsDialogs, (std::vector<int>{1})) << c.error;
        EXPECT_EQ(m_App.m_Settings.IsInstrumentEnabled(1), c.enabledAfter) << c.error << c.disable;
        EXPECT_EQ(m_World.Boxes().Count(), c.boxes) << c.error << c.disable;
        EXPECT_EQ(m_App.m_Settings.GetInstrumentSettings(1)->m_ConfigurationNeed, 0);
    }
}
