/*
 * Puts workspace settings and the application's own stored values through the profile and checks
 * what comes back. Most round trips save a record or write profile text by hand, reopen the
 * profile, load into a second record and compare whole records, so a value lost on the way shows
 * up without a check of its own. Two helpers fill a record with values unlike the defaults, and
 * several tests derive their expected numbers from the order in which those helpers walk the
 * instrument ids. Loading also rates how complete the instrument records are, and that rating is
 * cleared where whole records are compared with expected ones. The later tests cover broken,
 * truncated and hand-typed profiles, a failing save, and the rules for display scale, remembered
 * folders and enabled instruments.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/profile/Profile.h"
#include "tests/app/application/ApplicationTestFixture.h"

namespace fs = std::filesystem;

namespace {

// The order matters: SetEveryStoredValue numbers the records 1 to 7 along this list, so -102 is
// number 6, and the stored profile is checked against that number.
const int StoredIds[] = {0, 1, 2, 3, -101, -102, -103};

// Meant for ids out of StoredIds; the bare comparison would also accept -120, which stands for "no
// instrument" in the results below.
bool IsController(int id)
{
    return id <= -101;
}

// Every value that the profile keeps, set away from its default.
void SetEveryStoredValue(CWorkspaceSettings& s, APP_STORED_VALUES& app)
{
    s.m_PartWindowMode = 0;
    s.m_Toolbars = 0;
    s.m_ToolbarsDisplay = 1;
    s.m_ToolbarIconSize = 32;
    s.m_ScreenSize = 4;
    // Preset 4 is the one that takes its scale from the factor, so 80 gives 0.8. The scale is
    // computed after both are set; otherwise it would still belong to the old preset and the
    // comparison with a loaded record would fail.
    s.m_ScreenSizeFactor = 80;
    s.ComputeDisplayScale();
    s.m_SongMode = 0;
    // Negative positions are legal here, so the sign has to survive the text form.
    s.m_InfoDisplayX = -20;
    s.m_InfoDisplayY = 700;
    s.m_NewsMode = 3;
    s.m_NewsUpdateLast = 20260213;
    s.m_OutputWindowMode = 1;
    s.m_PerformanceListFormat = -2;
    s.m_OperationMode = 5;
    s.m_MonitorRect = {-5, 20, 640, 480};
    s.m_MonitorDocking = 'r';
    s.m_ShowMessages6E = 0;
    s.m_TableViewShowChannel = 0;
    s.m_TableViewShowControllers = 0;
    s.m_TableViewShowOriginal = 0;
    s.m_TrackViewShowNrEvents = 1;
    s.m_TrackViewShowChannel = 0;
    s.m_TrackViewShowInstruments = 0;
    s.m_DisplayFeedbackMessages = 0;
    s.m_WindowRect = {100, 50, 1024, 700};
    s.m_PartWindowWidth = 226;
    s.m_WriteAccessInstallDir = 1;
    s.m_SystemDataDirectory = "/home/user/VEXA data";
    // The folder texts are chosen to strain the profile's quoting: backslashes here, then blanks
    // at both ends, embedded quotes, and bytes above 0x7f. Plain paths in their place would leave
    // the escaping untested.
    s.m_FolderConfigurations = "D:\\Configurations";
    s.m_FolderSongsMiruvo = " songs with blanks ";
    s.m_FolderSongsSMF = "/smf";
    s.m_FolderStylesZorvan = "/stl \"quoted\"";
    s.m_FolderStylesYamaha = "/sty";
    s.m_FolderPerformanceLists = "/ups \xe9\xff";
    s.m_FolderMidiMessages = "/mmd";
    s.m_FolderCsvExport = "/csv";
    s.m_FolderUserInstruments = "/ins";
    s.m_LogfileHex = 1;
    for (int i = 0; i < NoticeCount; ++i)
        app.m_NoticeBits[i] = 1000 + i;

    // Counts 1 to 7 along StoredIds and is worked into most numbers and names below, so that
    // values swapped between two records are noticed. The QL-4m, for example, gets k = 2 and thus
    // answers 21 and 22 and the reminder 23.
    int k = 0;
    for (int id : StoredIds) {
        INSTRUMENT_SETTINGS& r = *s.GetInstrumentSettings(id);
        ++k;
        r.m_Enabled = id != 1;  // the QL-4m disabled, the others enabled
        r.m_MidiThru = 0;
        r.m_ShowMode = 0;
        r.m_AnswerExternalStylesQL = 10 * k + 1;
        r.m_AnswerExternalStylesMiruvo = 10 * k + 2;
        r.m_ReminderExternalStyles = 10 * k + 3;
        r.m_ProcessThreadPriority = 15;
        r.m_OutThreadPriority = 2;
        // Runs from -3 for the first record to -9 for the last, so negative numbers are stored
        // too.
        r.m_InThreadPriority = -2 - k;
        r.m_DeviceOutNumber = k + 4;
        // Controllers store two targets and a name, the other instruments an OUT device name.
        // Giving a controller an OUT name would break the round trip, as its section has no entry
        // for one.
        if (IsController(id)) {
            r.m_ControllerTarget1 = static_cast<std::int16_t>(k);
            r.m_ControllerTarget2 = -120;
            // Turns the descending ids into indexes: -101 gives 0, -102 gives 1 and -103 gives 2.
            app.m_ControllerNames[-101 - id] = CString("Keys ") + CString(std::to_string(k));
        } else {
            r.m_MidiOutDeviceName = CString("OUT ") + CString(std::to_string(k));
        }
        r.m_MidiInDeviceName = CString("IN ") + CString(std::to_string(k));
        // The hundreds tell the record and the rest the index, so a mix-up of either is visible.
        for (int i = 0; i < NoticeCount; ++i)
            r.m_NoticeBits[i] = 100 * k + i;
        r.m_StylesRootFolder = CString("/styles ") + CString(std::to_string(k));
    }
}

// A record whose every stored value differs from that of a new record.
void ChangeEveryStoredValue(CWorkspaceSettings& s, APP_STORED_VALUES& app)
{
    SetEveryStoredValue(s, app);
    s.GetInstrumentSettings(1)->m_AnswerExternalStylesQL = 77;
}

// A profile as VEXA writes it, with every value away from its default.
const fs::path StoredSettings = fs::path(__FILE__).parent_path() / "StoredSettings.ini";

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class SettingsTest : public ApplicationTest {};

} // namespace

// Pins the defaults that other tests lean on: with the QL-4m enabled and without devices, a load
// from an empty profile is bound to come out incomplete.
TEST_F(SettingsTest, ANewRecordPlaysTheQL4mAlone)
{
    const CWorkspaceSettings s;
    for (int id : {0, 2, 3, -101, -102, -103, -14})
        EXPECT_FALSE(s.IsInstrumentEnabled(id)) << id;
    EXPECT_TRUE(s.IsInstrumentEnabled(1));
    int single = 0;
    // The return value is the count of enabled instruments, while the id goes through the pointer
    // and is meaningful when the count is 1.
    EXPECT_EQ(s.GetSingleEnabledInstrument(&single), 1);
    EXPECT_EQ(single, 1);
    EXPECT_EQ(s.GetActiveQLModel(), 1);
    // Its display scale is the one of its preset.
    CWorkspaceSettings scaled = s;
    // Recomputing on a copy must change nothing, which shows that the default scale agrees with
    // the default preset.
    scaled.ComputeDisplayScale();
    EXPECT_TRUE(scaled == s);
    // Every instrument record starts alike, but the QL-4m also answers the external-styles boxes.
    INSTRUMENT_SETTINGS ql4m = *s.GetInstrumentSettings(1);
    EXPECT_EQ(ql4m.m_AnswerExternalStylesQL, 1);
    EXPECT_EQ(ql4m.m_AnswerExternalStylesMiruvo, 1);
    // Levels out the known differences of the QL-4m, so that one comparison per record proves all
    // other fields equal.
    ql4m.m_Enabled = 0;
    ql4m.m_AnswerExternalStylesQL = ql4m.m_AnswerExternalStylesMiruvo = 0;
    for (int id : {0, 2, 3, -101, -102, -103})
        EXPECT_TRUE(*s.GetInstrumentSettings(id) == ql4m) << id;
}

// Loads defaults over a record full of other values. Loading into a new record would prove little,
// since a value that was skipped would look right anyway.
TEST_F(SettingsTest, ANewRecordSavedAndLoadedOverAnotherGivesANewRecord)
{
    CWorkspaceSettings fresh;
    const APP_STORED_VALUES freshApp;
    ASSERT_TRUE(fresh.SaveToRegistry(false, &freshApp));

    TestProfile::Reopen();
    CWorkspaceSettings s;
    APP_STORED_VALUES app;
    ChangeEveryStoredValue(s, app);
    s.LoadFromRegistry(&app);
    // An empty text counts as not stored: names and the folders that are read only when stored keep
    // what they held.
    CWorkspaceSettings expected;
    APP_STORED_VALUES expectedApp;
    // The expected record starts from the defaults and takes over just the texts that an empty
    // stored value leaves alone.
    expected.m_SystemDataDirectory = s.m_SystemDataDirectory;
    for (int id : StoredIds) {
        INSTRUMENT_SETTINGS& r = *s.GetInstrumentSettings(id);
        INSTRUMENT_SETTINGS& e = *expected.GetInstrumentSettings(id);
        // The rating goes by what is stored, not by what the record holds: the QL-4m still has its
        // old device names in memory, yet gets 8 because the stored names are empty. The others
        // are stored as disabled and need no devices.
        EXPECT_EQ(r.m_ConfigurationNeed, id == 1 ? 8 : 0) << id;
        // The rating is a result of loading and not a stored setting, so it is cleared before the
        // records are compared.
        r.m_ConfigurationNeed = 0;
        e.m_MidiOutDeviceName = r.m_MidiOutDeviceName;
        e.m_MidiInDeviceName = r.m_MidiInDeviceName;
        e.m_StylesRootFolder = r.m_StylesRootFolder;
    }
    for (int i = 0; i < 3; ++i)
        expectedApp.m_ControllerNames[i] = app.m_ControllerNames[i];
    // Guards the test itself: if the kept texts were empty, copying them into the expected record
    // would prove nothing.
    EXPECT_FALSE(s.m_SystemDataDirectory.IsEmpty());
    EXPECT_FALSE(s.GetInstrumentSettings(-102)->m_MidiInDeviceName.IsEmpty());
    EXPECT_TRUE(s == expected);
    EXPECT_TRUE(app == expectedApp);
}

// With nothing stored, the load returns false but leaves defaults and names as they were. The call
// still rates the records, so the ratings are checked first and then cleared for the comparison.
TEST_F(SettingsTest, AnEmptyProfileKeepsTheDefaultsAndIsIncomplete)
{
    CWorkspaceSettings s;
    APP_STORED_VALUES app;
    app.m_ControllerNames[1] = "Pads";
    EXPECT_FALSE(s.LoadFromRegistry(&app));
    EXPECT_EQ(app.m_ControllerNames[1], "Pads");  // kept while none is stored
    // The enabled QL-4m lacks both devices (8 wins over 4); the others lack their enable value.
    for (int id : StoredIds)
        EXPECT_EQ(s.GetInstrumentSettings(id)->m_ConfigurationNeed, id == 1 ? 8 : 1) << id;
    for (int id : StoredIds)
        s.GetInstrumentSettings(id)->m_ConfigurationNeed = 0;
    EXPECT_TRUE(s == CWorkspaceSettings());
    EXPECT_FALSE(fs::exists(m_Profile.File()));  // reading writes nothing
}

// The full round trip. Records are compared one by one first, so that a failure names the
// instrument before the comparison of the whole reports it.
TEST_F(SettingsTest, SaveThenLoadGivesTheSameRecord)
{
    CWorkspaceSettings saved;
    APP_STORED_VALUES savedApp;
    SetEveryStoredValue(saved, savedApp);
    ASSERT_TRUE(saved.SaveToRegistry(false, &savedApp));

    TestProfile::Reopen();
    CWorkspaceSettings loaded;
    APP_STORED_VALUES loadedApp;
    // True although the controllers have no OUT device: an enabled controller needs just its IN
    // device, and the QL-4m, being disabled, needs none.
    EXPECT_TRUE(loaded.LoadFromRegistry(&loadedApp));
    for (int id : StoredIds)
        EXPECT_TRUE(*loaded.GetInstrumentSettings(id) == *saved.GetInstrumentSettings(id)) << "instrument " << id;
    EXPECT_TRUE(loaded == saved);
    EXPECT_DOUBLE_EQ(loaded.m_DisplayScale, 0.8);
    EXPECT_TRUE(loadedApp == savedApp);

    // Without the application's values the settings load alike and those values are not read.
    CWorkspaceSettings alone;
    // Loading accepts a null pointer for the application's values; saving refuses it, as the log
    // test shows.
    EXPECT_TRUE(alone.LoadFromRegistry(nullptr));
    EXPECT_TRUE(alone == saved);

    // A dialog's copy holds every setting, the operation mode too.
    CWorkspaceSettings copy;
    copy = loaded;
    EXPECT_TRUE(copy == saved);
    // The mode is read through load() like an atomic, which the language does not copy by itself,
    // so the assignment has to carry it over explicitly.
    EXPECT_EQ(copy.m_OperationMode.load(), 5);
}

// Ties the format to a file kept beside the tests. Changing an entry name, the order or the number
// format makes this test fail, which means that profiles already stored would be affected as well.
TEST_F(SettingsTest, AStoredProfileLoadsAndIsWrittenBackAsItWas)
{
    const std::string stored = ReadWholeFile(StoredSettings);
    ASSERT_FALSE(stored.empty()) << StoredSettings;
    m_Profile.WriteFile(stored);
    TestProfile::Reopen();
    EXPECT_TRUE(m_App.LoadSettings());
    const CWorkspaceSettings& s = m_App.m_Settings;
    // The second escape ends at the letter s because that is no hex digit. A letter from a to f in
    // its place would be read as part of the escape.
    EXPECT_EQ(s.m_FolderPerformanceLists, "M\xc3\xbasica/Listen");
    EXPECT_EQ(s.m_FolderStylesZorvan, "/stl \"quoted\"");
    EXPECT_EQ(s.m_OperationMode.load(), 5);
    EXPECT_DOUBLE_EQ(s.m_DisplayScale, 0.8);
    // Controller -102 is number 6 in StoredIds, hence target 6 here and the name "Keys 6" below.
    EXPECT_EQ(s.GetInstrumentSettings(-102)->m_ControllerTarget1, 6);
    EXPECT_EQ(m_App.GetControllerName(-102), "Keys 6");
    // Follows from 1000 + i with i = 12.
    EXPECT_EQ(m_App.m_NoticeBits[12], 1012);

    // Written over itself, and written afresh: the same text, every value in its documented place.
    ASSERT_TRUE(m_App.SaveSettings(false));
    EXPECT_EQ(m_Profile.ReadFile(), stored);
    // Removing the file forces a save from nothing. Writing over the old file could keep its order
    // by accident, whereas here the order has to come from the save itself.
    fs::remove(m_Profile.File());
    TestProfile::Reopen();
    ASSERT_TRUE(m_App.SaveSettings(false));
    EXPECT_EQ(m_Profile.ReadFile(), stored);

    // The log lists the values in the same order.
    std::string expected;
    std::istringstream lines(stored);
    std::string line;
    std::string section;
    // Rebuilds "section ; entry" for each value in file order. A section line loses its two
    // brackets, so "[Settings]" with 10 characters gives the 8 from index 1. Other lines are split
    // at their first equals sign, and lines without one are skipped.
    while (std::getline(lines, line)) {
        if (line.starts_with("["))
            section = line.substr(1, line.size() - 2);
        else if (size_t equals = line.find('='); equals != std::string::npos)
            expected += section + " ; " + line.substr(0, equals) + "\n";
    }
    StartLog();
    ASSERT_TRUE(m_App.SaveSettings(true));
    std::string listed;
    std::istringstream log(LogText());
    while (std::getline(log, line)) {
        size_t at = line.find(" ; Registry; ");
        if (at == std::string::npos)
            continue;
        // The marker is 13 characters long, so the rest begins with the section. Cutting at the
        // last " ; " drops the value: "Settings ; Version ; 2" becomes "Settings ; Version". A
        // stored value that contained " ; " itself would upset this.
        std::string rest = line.substr(at + 13);
        listed += rest.substr(0, rest.rfind(" ; ")) + "\n";
    }
    EXPECT_EQ(listed, expected);
}

// Goes through the application instead of the bare record, which shows that notices and controller
// names travel with the settings: notice 4 lands in the main section, and the name of -103 in the
// section of controller 3.
TEST_F(SettingsTest, TheApplicationSavesAndLoadsItsOwnValuesWithTheSettings)
{
    m_App.m_Settings.m_SongMode = 0;
    m_App.m_NoticeBits[4] = 16;
    m_App.SetControllerName(-103, "Drum Pads");
    ASSERT_TRUE(m_App.SaveSettings(false));
    EXPECT_EQ(GetProfileString("Settings", "Limitation Info 4"), "16");
    EXPECT_EQ(GetProfileString("Settings\\Controller 3", "NAME_CONTROLLER"), "Drum Pads");

    TestProfile::Reopen();
    CMiruvoApp other;
    // A name set before loading, so that the last check can tell a kept name from one that was
    // overwritten.
    other.SetControllerName(-101, "Keys");
    other.LoadSettings();
    EXPECT_EQ(other.m_Settings.m_SongMode, 0);
    EXPECT_EQ(other.m_NoticeBits[4], 16);
    EXPECT_EQ(other.GetControllerName(-103), "Drum Pads");
    EXPECT_EQ(other.GetControllerName(-101), "Keys");  // an empty stored name changes nothing
}

// Fixes names and texts of entries for a new record. The null rows matter as much as the others: a
// QL section has no controller entries, a controller has no OUT device name, and "Directory
// System" is read from older profiles but not written.
TEST_F(SettingsTest, TheProfileHoldsTheDocumentedValues)
{
    CWorkspaceSettings s;
    APP_STORED_VALUES app;
    app.m_ControllerNames[1] = "Pads";
    ASSERT_TRUE(s.SaveToRegistry(false, &app));
    struct Case {
        const char* section;
        const char* entry;
        const char* text;  // null: not stored
    } cases[] = {
        {"Settings", "Version", "2"},
        {"Settings", "Window Pos and Size", "-1 -1 1582 864"},
        {"Settings", "Monitor MIDI", "10 10 400 300"},
        {"Settings", "Monitor MIDI Docking", "l"},
        {"Settings", "Logfile Hex Values", "10"},
        {"Settings", "Show Messages 6E", "1"},
        {"Settings", "Track View Show Nr Events MIDI", "0"},
        {"Settings", "Limitation Info 12", "0"},
        {"Settings", "Directory System Data", ""},
        {"Settings", "Directory System", nullptr},
        {"Settings\\Zorvan QL-4m", "ENABLED", "1"},
        {"Settings\\Zorvan QL-4m", "MODE", "0"},
        {"Settings\\Zorvan QL-4m", "Messagebox External Styles MIRUVO", "1"},
        {"Settings\\Zorvan QL-4m", "MIDI DEVICE OUT NAME", ""},
        {"Settings\\Zorvan QL-4m", "MIDI INSTRUMENT OUT 1 ID", nullptr},
        {"Settings\\Zorvan QL-4m", "NAME_CONTROLLER", nullptr},
        {"Settings\\Zorvan Cantara-2", "ENABLED", "0"},
        {"Settings\\Zorvan QL-3", "MIDI PROCESS THREAD PRIORITY", "-1"},
        {"Settings\\Zorvan QL-6", "Limitation Info 0", "0"},
        {"Settings\\Controller 2", "NAME_CONTROLLER", "Pads"},
        {"Settings\\Controller 2", "MIDI INSTRUMENT OUT 2 ID", "-1"},
        {"Settings\\Controller 3", "MIDI DEVICE OUT NAME", nullptr},
        {"Settings\\Korg PA 600", "ENABLED", nullptr},
    };
    for (const Case& c : cases) {
        // Asks for the type first, because it tells a missing entry from one stored as an empty
        // text.
        ProfileType type = GetProfileValueType(c.section, c.entry);
        if (!c.text) {
            EXPECT_EQ(type, ProfileType::None) << c.section << " / " << c.entry;
            continue;
        }
        // Numbers are stored as text too, so the expected type is the same for all stored rows.
        EXPECT_EQ(type, ProfileType::String) << c.section << " / " << c.entry;
        // The fallback "absent" differs from all expected texts, so a missing entry cannot pass
        // for an empty one.
        EXPECT_EQ(GetProfileString(c.section, c.entry, "absent"), c.text) << c.section << " / " << c.entry;
    }
}

// With true as first argument the save lists its values in the log and leaves the profile alone.
TEST_F(SettingsTest, SavingToTheLogWritesLinesAndNoProfile)
{
    StartLog();
    CWorkspaceSettings s;
    const APP_STORED_VALUES app;
    ASSERT_TRUE(s.SaveToRegistry(true, &app));
    std::string log = LogText();
    EXPECT_NE(log.find(" ; Registry; Settings ; Version ; 2\n"), std::string::npos);
    EXPECT_NE(log.find(" ; Registry; Settings ; Window Pos and Size ; -1 -1 1582 864\n"), std::string::npos);
    EXPECT_NE(log.find(" ; Registry; Settings\\Controller 3 ; Limitation Info 12 ; 0\n"), std::string::npos);
    // Compares positions in the log to check the order. The sections run QL-4m, QL-6, QL-3, which
    // is not the order of their ids 1, 3, 2 sorted by number.
    EXPECT_LT(log.find("; Screen Size ;"), log.find("; Screen Size Factor ;"));
    EXPECT_LT(log.find("Settings\\Zorvan QL-4m ;"), log.find("Settings\\Zorvan QL-6 ;"));
    EXPECT_LT(log.find("Settings\\Zorvan QL-6 ;"), log.find("Settings\\Zorvan QL-3 ;"));
    EXPECT_FALSE(fs::exists(m_Profile.File()));

    // Without the application's values nothing is saved.
    EXPECT_FALSE(s.SaveToRegistry(false, nullptr));
    EXPECT_FALSE(s.SaveToRegistry(true, nullptr));
    EXPECT_FALSE(fs::exists(m_Profile.File()));
}

// Each bad value must give the default, not the value held before, and must be named in the log.
// "Operation Mode=7", for instance, turns the held 5 into 0.
TEST_F(SettingsTest, ValuesOfTheWrongKindOrOutOfRangeLoadWithTheirDefaults)
{
    using Get = std::function<double(const CWorkspaceSettings&)>;
    // A new row needs a field whose default differs from what ChangeEveryStoredValue sets, or the
    // check against the earlier record fails. The getter returns double so that numbers, switches
    // and the docking letter fit one type.
    struct Case {
        const char* section;
        const char* entry;
        const char* line;  // as typed in the file
        Get get;  // the field: a wrong value gives that of a new record
    } cases[] = {
        {"Settings", "Operation Mode", "7", [](auto& s) { return s.m_OperationMode.load(); }},
        {"Settings", "Screen Size", "9", [](auto& s) { return s.m_ScreenSize; }},
        {"Settings", "Screen Size Factor", "abc", [](auto& s) { return s.m_ScreenSizeFactor; }},
        {"Settings", "Part Window Width", "-5", [](auto& s) { return s.m_PartWindowWidth; }},
        {"Settings", "Toolbar Icon Size", "20", [](auto& s) { return s.m_ToolbarIconSize; }},
        {"Settings", "Toolbars", "300", [](auto& s) { return s.m_Toolbars; }},
        {"Settings", "Toolbars Display", "-1", [](auto& s) { return s.m_ToolbarsDisplay; }},
        {"Settings", "Window Pos and Size", "\"1 2 3\"", [](auto& s) { return s.m_WindowRect.width; }},
        {"Settings", "Monitor MIDI", "\"1 2 0 5\"", [](auto& s) { return s.m_MonitorRect.width; }},
        {"Settings", "Performance List Format", "70000", [](auto& s) { return s.m_PerformanceListFormat; }},
        {"Settings", "Song Mode", "\"1x\"", [](auto& s) { return s.m_SongMode; }},
        {"Settings", "News Mode", "hex:05", [](auto& s) { return s.m_NewsMode; }},
        {"Settings", "INFO DISPLAY POSITION X", "1e3", [](auto& s) { return s.m_InfoDisplayX; }},
        {"Settings", "Show Messages 6E", "yes", [](auto& s) { return s.m_ShowMessages6E; }},
        {"Settings", "Display Feedback Messages", "\"open", [](auto& s) { return s.m_DisplayFeedbackMessages; }},
        {"Settings", "Monitor MIDI Docking", "hex:72", [](auto& s) { return s.m_MonitorDocking; }},
        {"Settings\\Zorvan QL-4m", "MIDI DEVICE OUT NR", "two",
         [](auto& s) { return s.GetInstrumentSettings(1)->m_DeviceOutNumber; }},
        {"Settings\\Zorvan QL-4m", "MIDI PROCESS THREAD PRIORITY", "-1.5",
         [](auto& s) { return s.GetInstrumentSettings(1)->m_ProcessThreadPriority; }},
        {"Settings\\Zorvan QL-4m", "Messagebox External Styles QL", "hex:",
         [](auto& s) { return s.GetInstrumentSettings(1)->m_AnswerExternalStylesQL; }},
        {"Settings\\Controller 1", "MIDI INSTRUMENT OUT 1 ID", "40000",
         [](auto& s) { return s.GetInstrumentSettings(-101)->m_ControllerTarget1; }},
        {"Settings\\Controller 1", "ENABLED", "hex:31",
         [](auto& s) { return s.GetInstrumentSettings(-101)->m_Enabled; }},
    };
    // A record that differs from the defaults everywhere, so that a value kept as it was shows.
    CWorkspaceSettings s;
    APP_STORED_VALUES app;
    ChangeEveryStoredValue(s, app);
    const CWorkspaceSettings before = s;
    const CWorkspaceSettings fresh;

    // Gathers the lines by section, so that each section heading is written once although the rows
    // are free to mix sections.
    std::map<std::string, std::string> sections;
    for (const Case& c : cases)
        sections[c.section] += std::string(c.entry) + "=" + c.line + "\n";
    sections["Settings"] += "Part Window Mode=\" 0 \"\n";  // blanks around a number are fine
    std::string text;
    for (const auto& [name, lines] : sections)
        text += "[" + name + "]\n" + lines;
    m_Profile.WriteFile(text);
    TestProfile::Reopen();
    // The log has to run before the load, since the complaints about bad values are written while
    // loading.
    StartLog();

    s.LoadFromRegistry(&app);
    std::string log = LogText();
    for (const Case& c : cases) {
        EXPECT_EQ(c.get(s), c.get(fresh)) << c.section << " / " << c.entry << " = " << c.line;
        EXPECT_NE(c.get(s), c.get(before)) << c.section << " / " << c.entry << " = " << c.line;
        EXPECT_NE(log.find(std::string("\"") + c.entry + "\" of section \"" + c.section + "\" is not valid"), std::string::npos)
            << c.entry;
    }
    // Zero is what the record held already, so this shows that the padded text was accepted and
    // not replaced by the default.
    EXPECT_EQ(s.m_PartWindowMode, 0);
    // Preset and factor were both rejected, so the scale has to be recomputed from the defaults
    // and must not stay at 0.8.
    EXPECT_EQ(s.m_DisplayScale, fresh.m_DisplayScale);
    // The mode indexes its table.
    m_App.m_Settings = s;
    // A mode of 7 let through would be used as an index here; after the fallback to 0 the lookup
    // gives the first entry.
    EXPECT_STREQ(OperationModeTable[m_App.GetOperationMode()].Name, "Play Styles (Style Control in Instrument)");
}

// Simulates a file that ends in the middle of a quoted text. Entries before the cut must load,
// while the broken one and those after it keep their defaults.
TEST_F(SettingsTest, AProfileCutShortLoadsWhatIsComplete)
{
    CWorkspaceSettings saved;
    APP_STORED_VALUES app;
    SetEveryStoredValue(saved, app);
    ASSERT_TRUE(saved.SaveToRegistry(false, &app));
    std::string file = m_Profile.ReadFile();
    size_t cut = file.find("Directory Style Zorvan STL=\"/stl \\\"quo");
    ASSERT_NE(cut, std::string::npos);
    // The entry name with its equals sign takes 27 characters, so 30 keep the opening quote and
    // "/s". The text is left without a closing quote.
    m_Profile.WriteFile(file.substr(0, cut + 30));
    TestProfile::Reopen();

    CWorkspaceSettings loaded;
    EXPECT_FALSE(loaded.LoadFromRegistry(nullptr));  // no instrument section made it
    EXPECT_EQ(loaded.m_FolderSongsSMF, "/smf");
    // The fragment "/s" must be dropped; taken as a folder it would look valid and point to the
    // wrong place.
    EXPECT_TRUE(loaded.m_FolderStylesZorvan.IsEmpty());
    EXPECT_TRUE(loaded.m_FolderCsvExport.IsEmpty());
    EXPECT_EQ(loaded.m_OperationMode.load(), 5);
    // Saved as disabled, but its section was cut off, so the default counts: enabled, with no
    // devices stored.
    EXPECT_EQ(loaded.GetInstrumentSettings(1)->m_ConfigurationNeed, 8);
}

// The save must be all or nothing: when writing breaks off, it reports failure and the old file
// stays byte for byte.
TEST_F(SettingsTest, ASaveThatFailsLeavesThePreviousProfile)
{
    CWorkspaceSettings first;
    const APP_STORED_VALUES firstApp;
    ASSERT_TRUE(first.SaveToRegistry(false, &firstApp));
    const std::string before = m_Profile.ReadFile();

    // The file size limit is set in a child process, so that it cannot affect the tests that
    // follow; an ordinary process could not raise the lowered hard limit again.
    pid_t pid = ::fork();
    if (pid == 0) {
        // Files of this process may not grow past 1000 bytes: the save breaks off part-way.
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the
        // process, so the save gets the chance to report it.
        struct rlimit limit = {1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CWorkspaceSettings second;
        APP_STORED_VALUES secondApp;
        // The long record makes sure that there is other content to write than the first save
        // left, so a partial overwrite would be seen.
        SetEveryStoredValue(second, secondApp);
        ::_exit(second.SaveToRegistry(false, &secondApp) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The child turns the result round: it exits with 0 when the save returned false. It leaves
    // through _exit, which skips the exit handlers and buffers inherited from the test program.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save did not report its failure";
    EXPECT_EQ(m_Profile.ReadFile(), before);

    CWorkspaceSettings loaded;
    loaded.LoadFromRegistry(nullptr);
    // These are the values of the first save; the second would have given 5 and "/smf".
    EXPECT_EQ(loaded.m_OperationMode.load(), 0);
    EXPECT_TRUE(loaded.m_FolderSongsSMF.IsEmpty());
}

// Separates the ratings: 8 for a missing IN device and 4 for a missing OUT device. It also shows
// that the older folder entry is used when the newer one is not stored, and gives way to it
// otherwise.
TEST_F(SettingsTest, IncompleteSettingsAndTheOlderSystemFolder)
{
    struct Case {
        const char* text;
        bool complete;
        int needQL4m;
        const char* systemFolder;
    } cases[] = {
        // Everything stored, the QL-4m without its IN device.
        {"[Settings]\nWindow Pos and Size=\"0 0 800 600\"\nPart Window Mode=1\nSong Mode=1\n"
         "[Settings\\Zorvan QL-4m]\nENABLED=\"1\"\nMIDI DEVICE OUT NAME=\"out\"\n",
         false, 8, ""},
        {"[Settings]\nWindow Pos and Size=\"0 0 800 600\"\nPart Window Mode=1\nSong Mode=1\n"
         "[Settings\\Zorvan QL-4m]\nENABLED=\"1\"\nMIDI DEVICE IN NAME=\"in\"\n",
         false, 4, ""},
        {"[Settings]\nDirectory System=\"D:\\\\Data\"\n", false, 8, "D:\\Data"},
        {"[Settings]\nDirectory System=\"D:\\\\Data\"\nDirectory System Data=\"/new\"\n", false, 8, "/new"},
    };
    for (const Case& c : cases) {
        // All instruments present, disabled, so that only the case's own values decide.
        std::string text = c.text;
        // Without these sections the other records would lack their enable value and make the
        // result incomplete whatever the case holds.
        for (const char* section : {"Zorvan Cantara-2", "Zorvan QL-3", "Zorvan QL-6", "Controller 1", "Controller 2",
                                    "Controller 3"})
            text += std::string("[Settings\\") + section + "]\nENABLED=\"0\"\n";
        m_Profile.WriteFile(text);
        TestProfile::Reopen();
        CWorkspaceSettings s;
        EXPECT_EQ(s.LoadFromRegistry(nullptr), c.complete) << c.text;
        EXPECT_EQ(s.GetInstrumentSettings(1)->m_ConfigurationNeed, c.needQL4m) << c.text;
        EXPECT_EQ(s.m_SystemDataDirectory, c.systemFolder) << c.text;
    }

    // Complete: the three values present and every enabled record with its devices.
    m_Profile.WriteFile(
        "[Settings]\nWindow Pos and Size=\"0 0 800 600\"\nPart Window Mode=1\nSong Mode=1\n"
        "[Settings\\Zorvan QL-4m]\nENABLED=\"1\"\nMIDI DEVICE OUT NAME=\"out\"\nMIDI DEVICE IN NAME=\"in\"\n"
        "[Settings\\Zorvan Cantara-2]\nENABLED=\"0\"\n[Settings\\Zorvan QL-3]\nENABLED=\"0\"\n"
        "[Settings\\Zorvan QL-6]\nENABLED=\"0\"\n[Settings\\Controller 1]\nENABLED=\"0\"\n"
        "[Settings\\Controller 2]\nENABLED=\"0\"\n[Settings\\Controller 3]\nENABLED=\"1\"\nMIDI DEVICE IN NAME=\"c\"\n");
    TestProfile::Reopen();
    CWorkspaceSettings s;
    // Controller 3 is enabled with an IN device alone, which is enough for a controller.
    EXPECT_TRUE(s.LoadFromRegistry(nullptr));
}

// The switches do not share one rule for odd numbers: 2 turns the 6E messages off but the event
// numbers on. For the hex log 16 means on, while 10 and 1 mean off.
TEST_F(SettingsTest, SwitchesReadFromTheirNumbers)
{
    struct Case {
        const char* entry;
        const char* value;
        std::function<int(const CWorkspaceSettings&)> get;
        int expected;
    } cases[] = {
        {"Logfile Hex Values", "16", [](auto& s) { return s.m_LogfileHex; }, 1},
        {"Logfile Hex Values", "10", [](auto& s) { return s.m_LogfileHex; }, 0},
        {"Logfile Hex Values", "1", [](auto& s) { return s.m_LogfileHex; }, 0},
        {"Show Messages 6E", "0", [](auto& s) { return s.m_ShowMessages6E; }, 0},
        {"Show Messages 6E", "2", [](auto& s) { return s.m_ShowMessages6E; }, 0},
        {"Table View Show Original", "0", [](auto& s) { return s.m_TableViewShowOriginal; }, 0},
        {"Track View Show Nr Events MIDI", "2", [](auto& s) { return s.m_TrackViewShowNrEvents; }, 1},
        {"Monitor MIDI Docking", "\"right\"", [](auto& s) { return s.m_MonitorDocking; }, 'r'},
    };
    for (const Case& c : cases) {
        m_Profile.WriteFile(std::string("[Settings]\n") + c.entry + "=" + c.value + "\n");
        TestProfile::Reopen();
        CWorkspaceSettings s;
        // Starts switched on, so that an expected 0 must come from the load and not from the
        // default.
        s.m_LogfileHex = 1;
        s.LoadFromRegistry(nullptr);
        EXPECT_EQ(c.get(s), c.expected) << c.entry << " = " << c.value;
    }
}

TEST_F(SettingsTest, DisplayScaleFollowsThePreset)
{
    // The factor is 80 in all rows, yet only preset 4 gives 0.8; the others have a fixed scale and
    // ignore it.
    const std::pair<int, double> cases[] = {{0, 1.0}, {1, 0.85}, {2, 0.65}, {3, 0.5}, {4, 0.8}, {5, 2.0}, {6, 1.5}};
    for (const auto& [preset, scale] : cases) {
        CWorkspaceSettings s;
        s.m_ScreenSize = preset;
        s.m_ScreenSizeFactor = 80;
        s.ComputeDisplayScale();
        EXPECT_DOUBLE_EQ(s.m_DisplayScale, scale) << preset;
        EXPECT_EQ(s.m_ScreenSize, preset);
    }
    // Presets outside 0 to 6 fall back to preset 0 with scale 1.0, and the preset itself is
    // corrected along with the scale.
    for (int preset : {7, 9, -1}) {
        CWorkspaceSettings s;
        s.m_ScreenSize = preset;
        // An unlikely value, so that the 1.0 below is known to have been written by the call.
        s.m_DisplayScale = 3.0;
        s.ComputeDisplayScale();
        EXPECT_EQ(s.m_ScreenSize, 0);
        EXPECT_EQ(s.m_DisplayScale, 1.0);
    }
}

// The kind selects the folder field and the path loses its file name, with either slash or
// backslash as separator. A bare name such as "lists.ups" stores an empty folder.
TEST_F(SettingsTest, RememberFolderStoresTheFolderOfItsKind)
{
    struct Case {
        int kind;
        const char* path;
        // A pointer to member lets one loop read and set a different folder field per row.
        CString WORKSPACE_VALUES::*field;  // null: nothing stored
        const char* folder;
    } cases[] = {
        {0, "D:\\Configs\\a.mcf", &WORKSPACE_VALUES::m_FolderConfigurations, "D:\\Configs"},
        {1, "/songs/x.mvs", &WORKSPACE_VALUES::m_FolderSongsMiruvo, "/songs"},
        {2, "D:\\Songs\\a.mid", &WORKSPACE_VALUES::m_FolderSongsSMF, "D:\\Songs"},
        {3, "/st/y/z.stl", &WORKSPACE_VALUES::m_FolderStylesZorvan, "/st/y"},
        {4, "lists.ups", &WORKSPACE_VALUES::m_FolderPerformanceLists, ""},
        {5, "/sty/b.sty", &WORKSPACE_VALUES::m_FolderStylesYamaha, "/sty"},
        {7, "/ins/c.ins", &WORKSPACE_VALUES::m_FolderUserInstruments, "/ins"},
        {6, "/x/y.mmd", nullptr, nullptr},
        {9, "/x/y.mmd", nullptr, nullptr},
    };
    // An empty path changes and saves nothing.
    m_App.RememberFolder("", 2);
    EXPECT_FALSE(fs::exists(m_Profile.File()));

    for (const Case& c : cases) {
        // Reset before the copy is taken, so that a call writing this folder under the wrong kind
        // would show in the comparison.
        m_App.m_Settings.m_FolderSongsSMF = "unchanged";
        CWorkspaceSettings before = m_App.m_Settings;
        // The file is removed before each call, so its presence afterwards proves that this call
        // saved, even for kinds that have no folder.
        fs::remove(m_Profile.File());
        m_App.RememberFolder(c.path, c.kind);
        if (c.field) {
            EXPECT_EQ(m_App.m_Settings.*c.field, c.folder) << c.kind;
            // Applies the one permitted change to the earlier copy; the comparison then fails if
            // any other compared setting moved.
            before.*c.field = c.folder;
        }
        EXPECT_TRUE(m_App.m_Settings == before) << c.kind;
        EXPECT_TRUE(fs::exists(m_Profile.File())) << c.kind;  // saved in every case
    }
    // The last save was made for kind 9, which has no folder, yet the folder from kind 7 is still
    // there: a save writes the whole record, not just what changed.
    CWorkspaceSettings loaded;
    loaded.LoadFromRegistry(nullptr);
    EXPECT_EQ(loaded.m_FolderUserInstruments, "/ins");
}

TEST_F(SettingsTest, InstrumentRecordsByIdAndTheEnabledOnes)
{
    CWorkspaceSettings s;
    for (int id : StoredIds)
        EXPECT_NE(s.GetInstrumentSettings(id), nullptr) << id;
    // -14 has a record in the array, but the lookup by id does not hand it out and gives null as
    // for unknown ids.
    for (int id : {-14, -1, -2, 4, -100, -104, -120, 500})
        EXPECT_EQ(s.GetInstrumentSettings(id), nullptr) << id;
    EXPECT_FALSE(s.IsInstrumentEnabled(-14));

    struct Case {
        std::vector<int> enabled;  // records to enable; 4 stands for the record of -14
        int count;
        int single;
        int activeQL;
    } cases[] = {
        {{}, 0, -120, -120},     {{0}, 1, 0, -120},       {{2}, 1, 2, 2},     {{2, 3}, 2, -120, 2},
        {{1, 2, 3}, 3, -120, 1}, {{3, -101}, 1, 3, 3},    {{4}, 1, -14, -120}, {{4, 0}, 2, -120, -120},
    };
    for (const Case& c : cases) {
        CWorkspaceSettings t;
        // A new record has the QL-4m enabled, which would add 1 to the counts.
        t.SelectQLModel(0);  // all three QL off
        for (int id : c.enabled) {
            // The record of -14 is reached by its index, because the lookup by id gives null for
            // it.
            if (id == 4)
                t.m_Instruments[4].m_Enabled = 1;
            else
                t.SetInstrumentFlag(id, 1, &m_App.m_ActiveArrangerId);
        }
        // Neither an id nor -120, so a call that left the variable alone would be caught. The
        // expected -120 means none or several: {2, 3} counts 2 and gives -120, while {3, -101}
        // counts 1 and gives 3, as controllers are left out of the count.
        int single = 99;
        EXPECT_EQ(t.GetSingleEnabledInstrument(&single), c.count);
        EXPECT_EQ(single, c.single);
        EXPECT_EQ(t.GetActiveQLModel(), c.activeQL);
    }

    // The application's active arranger follows the enable switches.
    m_App.m_Settings.SelectQLModel(0);
    // Among the enabled QL models the lowest id wins: enabling 3 and then 2 makes 2 active, and
    // disabling 2 brings back 3.
    std::atomic<int>& active = m_App.m_ActiveArrangerId;
    m_App.m_Settings.SetInstrumentFlag(3, 1, &active);
    m_App.m_Settings.SetInstrumentFlag(2, 1, &active);
    EXPECT_EQ(active.load(), 2);
    m_App.m_Settings.SetInstrumentFlag(2, 0, &active);
    EXPECT_EQ(active.load(), 3);
    EXPECT_EQ(m_App.SelectActiveArranger(), 3);  // the application's own choice agrees
    m_App.m_Settings.SetInstrumentFlag(3, 0, nullptr);
    EXPECT_EQ(active.load(), 3);  // without the application nothing follows
    // An id that is no QL model leaves the active arranger as it is.
    m_App.m_Settings.SetInstrumentFlag(-14, 1, &active);
    EXPECT_EQ(m_App.m_ActiveArrangerId.load(), 3);

    // Selecting a model enables it and turns the other two off; 5 matches none of them, so all
    // three end up off.
    for (int id : {1, 2, 3, 5}) {
        CWorkspaceSettings t;
        t.SelectQLModel(id);
        for (int ql : {1, 2, 3})
            EXPECT_EQ(t.IsInstrumentEnabled(ql), ql == id) << id << " " << ql;
    }
}
