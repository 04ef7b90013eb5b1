// The application's services: look-ups and names of instruments, patch texts, notices, the
// progress window, the questions before destructive actions, reports, devices in use, the
// toolbar guard and the controllers' names.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <thread>

#include "app/instruments/CInputMIDI.h"
#include "app/instruments/COutputMIDI.h"
#include "tests/app/application/AppTestSupport.h"

namespace {

// Prepares the application object without starting its threads: settings are stored, read back,
// and the instrument lists filled by hand. Instruments 0 and 2 and controller -101 are enabled,
// while controller -102 has a device name but stays disabled. The tests then call single services
// and look at the recorded message boxes, notices and lines instead of real windows.
class ServicesTest : public AppTest {
protected:
    void SetUp() override
    {
        StoreSettings([](CWorkspaceSettings& settings) {
            Enable(settings, 0, "Module");
            Enable(settings, 2, "QL3 port");
            Enable(settings, -101, "Keys");
            settings.GetInstrumentSettings(-102)->m_MidiInDeviceName = "Disabled keys";
        });
        // The settings must be stored before this point, since ReadRegistry() is what brings them
        // into m_App.
        m_App.ResetRunTimeState();
        m_App.ReadRegistry();
        // The lists as start-up fills them, without threads.
        m_App.m_InstrumentList = {&m_App.m_SoundModule, &m_App.m_ArrangersQL[0], &m_App.m_ArrangersQL[1],
                                  &m_App.m_ArrangersQL[2]};
        // The id of an instrument equals its place in the list: 0 for the sound module, 1 to 3 for
        // the arrangers at index id - 1.
        for (int i = 0; i < 4; ++i)
            m_App.m_InstrumentList[i]->m_TypeId = static_cast<std::int16_t>(i);
        // The count is kept apart from the list, so filling the list alone is not enough.
        m_App.m_InstrumentCount.store(4);
        m_App.AllocateControllers();
        // The names are set by hand because the expected texts below quote them, such as "Zorvan
        // Cantara-2" in a refused device.
        m_App.m_SoundModule.m_MakerName = "Zorvan";
        m_App.m_SoundModule.m_ModelName = "Cantara-2";
        m_App.m_ArrangersQL[1].m_MakerName = "Zorvan";
        m_App.m_ArrangersQL[1].m_ModelName = "QL-3";
        // Message boxes from the set-up are forgotten, so the counts in the tests begin at 0.
        m_World.Boxes().Clear();
    }
};

} // namespace

TEST_F(ServicesTest, FindInstrumentByIdTable)
{
    // Controllers are numbered downwards from -101, so their index is -101 - id: -103 gives index
    // 2, and -104 lies past the last one. Ids outside the known groups give a null pointer, which
    // callers have to expect.
    struct Case {
        int id;
        CInstrument* expected;
    } cases[] = {
        {0, &m_App.m_SoundModule},         {1, &m_App.m_ArrangersQL[0]},     {2, &m_App.m_ArrangersQL[1]},
        {3, &m_App.m_ArrangersQL[2]},      {-1, &m_App.m_InstrumentGM},      {-2, &m_App.m_InstrumentGM2},
        {-101, &m_App.m_MidiControllers[0]}, {-103, &m_App.m_MidiControllers[2]}, {-80, nullptr},
        {-120, nullptr},                   {-13, nullptr},                   {5, nullptr},
        {600, nullptr},                    {-104, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_App.FindInstrument(c.id), c.expected) << c.id;
    EXPECT_EQ(m_App.FindArrangerQL(3), &m_App.m_ArrangersQL[2]);
    // The look-ups by kind refuse ids of another kind, even when FindInstrument() knows them: 0 is
    // the sound module and no arranger.
    EXPECT_EQ(m_App.FindArrangerQL(0), nullptr);
    EXPECT_EQ(m_App.FindController(-102), &m_App.m_MidiControllers[1]);
    EXPECT_EQ(m_App.FindController(1), nullptr);
}

TEST_F(ServicesTest, NamesAndClassesOfInstruments)
{
    CString name;
    // The result is true when the name is not known, so false means success. Id -13 has a name
    // here although FindInstrument() returns no object for it.
    EXPECT_FALSE(m_App.GetInstrumentName(-13, &name));
    EXPECT_STREQ(name, "Zorvan T-21/T-22");
    // An unknown id still overwrites the text, with a single blank, so no earlier name is left in
    // it.
    EXPECT_TRUE(m_App.GetInstrumentName(999, &name));
    EXPECT_STREQ(name, " ");
    EXPECT_FALSE(m_App.GetInstrumentName(0, &name));
    EXPECT_STREQ(name, "Zorvan Cantara-2");
    EXPECT_FALSE(m_App.GetInstrumentName(-101, &name));
    EXPECT_STREQ(name, "MIDI Controller 1");

    struct Case {
        int id, level, arranger, gm2, result;
    } cases[] = {{-1, 1, 0, 0, 0},  {0, 2, 0, 0, 0},  {-15, 2, 0, 0, 0}, {2, 2, 1, 0, 0}, {-11, 2, 1, 0, 0},
                 {-2, 2, 0, 1, 0},  {-18, 2, 0, 1, 0}, {5, 0, 0, 0, 836}, {-120, 0, 0, 0, 836}};
    for (const Case& c : cases) {
        // Preset to 9, a value no case expects, so an output that is left unwritten shows up. For
        // an unknown id the function returns 836 and still sets all three to 0.
        int level = 9, arranger = 9, gm2 = 9;
        EXPECT_EQ(m_App.ClassifyInstrument(c.id, &level, &arranger, &gm2), c.result) << c.id;
        EXPECT_EQ(level, c.level) << c.id;
        EXPECT_EQ(arranger, c.arranger) << c.id;
        EXPECT_EQ(gm2, c.gm2) << c.id;
    }
    EXPECT_EQ(m_App.GetFirstEnabledInstrument(), 0);
    // Only instruments 0 and 2 count; the enabled controller -101 is left out.
    EXPECT_EQ(m_App.CountEnabledInstruments(), 2);
}

TEST(PatchText, Table)
{
    // A bank byte of 255 means that none is given, and its part of the text is left out, while 0
    // is a real value and is printed. A program of 255 makes the whole patch invalid, whatever the
    // bank bytes are.
    struct Case {
        int msb, lsb, program;
        const char* text;
    } cases[] = {{255, 255, 0, "PC = 000"},           {0, 255, 5, "PC = 005, CC00 = 000"},
                 {255, 3, 7, "PC = 007, CC32 = 003"},   {1, 2, 3, "PC = 003, CC00 = 001, CC32 = 002"},
                 {0, 0, 255, "Invalid Sound"}};
    for (const Case& c : cases) {
        MIDI_PATCH_TYPE patch{static_cast<unsigned char>(c.msb), static_cast<unsigned char>(c.lsb),
                              static_cast<unsigned char>(c.program), 0};
        CString text;
        CMiruvoApp::FormatPatchText(&patch, nullptr, &text);
        EXPECT_STREQ(text, c.text);
        // The packed form holds the program in the lowest byte, then msb, then lsb: msb 1, lsb 2
        // and program 3 give 0x020103. Both forms have to produce the same text.
        int packed = c.program | c.msb << 8 | c.lsb << 16;
        CMiruvoApp::FormatPatchText(nullptr, &packed, &text);
        EXPECT_STREQ(text, c.text);
    }
    // With neither a patch nor a packed value the old text is replaced, not kept.
    CString text("old");
    CMiruvoApp::FormatPatchText(nullptr, nullptr, &text);
    EXPECT_STREQ(text, "Invalid Sound");
}

TEST_F(ServicesTest, NoticesAndTheirSuppressionWords)
{
    // Id -120 selects the application's own suppression words instead of those of an instrument.
    // Word 4 has bit 0 set, which the mask 0xFFFF covers, so the answer is 2 and no notice
    // appears.
    m_App.m_NoticeBits[4] = 1;
    EXPECT_EQ(m_App.ShowNotice(4, 0, -120), 2);  // mask 0 counts as 0xFFFF: suppressed
    EXPECT_TRUE(m_Windows.notices.empty());
    // This call and the next two return 1 without showing a notice; the count at the end of the
    // test confirms it.
    EXPECT_EQ(m_App.ShowNotice(13, 1, -120), 1);
    EXPECT_EQ(m_App.ShowNotice(2, 1, 7), 1);  // no such instrument
    EXPECT_EQ(m_App.ShowNotice(2, 1, -1), 1);  // an instrument without a settings record

    // An answer chosen in the window is passed on unchanged, while closing the window, -1, is
    // turned into 2.
    m_Windows.noticeAnswer = 3;
    EXPECT_EQ(m_App.ShowNotice(12, 1, 0), 3);
    m_Windows.noticeAnswer = -1;  // closed without OK
    EXPECT_EQ(m_App.ShowNotice(12, 1, 0), 2);
    // With the box ticked, the mask 0x10 is stored in word 2 of instrument 0. The same call
    // afterwards finds the bit set and returns 2 without a window.
    m_Windows.noticeDoNotShow = true;
    EXPECT_EQ(m_App.ShowNotice(2, 0x10, 0), 2);
    EXPECT_EQ(m_App.m_Settings.GetInstrumentSettings(0)->m_NoticeBits[2], 0x10);
    EXPECT_EQ(m_App.ShowNotice(2, 0x10, 0), 2);
    // Shown were notice 12 twice and notice 2 once.
    EXPECT_EQ(m_Windows.notices.size(), 3u);  // the last one was suppressed
}

TEST_F(ServicesTest, ProgressInPerCentAlsoForLargePositions)
{
    // A total of 0 gives no percentage, so the window is not opened.
    m_App.UpdateProgressDialog(5, 0, 0);
    EXPECT_FALSE(m_Windows.progressOpen);
    m_App.UpdateProgressDialog(10, 200, 0);  // not open: nothing
    EXPECT_TRUE(m_Windows.progress.empty());
    // Position 0 opens the window, a later position only updates it, and -1 closes it. An update
    // before the opening is ignored.
    m_App.UpdateProgressDialog(0, 200, 0);
    EXPECT_TRUE(m_Windows.progressOpen);
    m_App.UpdateProgressDialog(50, 200, 0);
    // Positions whose hundredfold does not fit 32 bits.
    m_App.UpdateProgressDialog(30000000, 60000000, 0);
    m_App.UpdateProgressDialog(INT_MAX, INT_MAX, 0);
    // INT_MAX / 4 is 536870911, just under a quarter of INT_MAX; the percentage is cut off, not
    // rounded, so 24 is expected and not 25.
    m_App.UpdateProgressDialog(INT_MAX / 4, INT_MAX, 0);
    EXPECT_EQ(m_Windows.progress, (std::vector<int>{0, 25, 50, 100, 24}));
    m_App.UpdateProgressDialog(-1, 200, 0);
    EXPECT_FALSE(m_Windows.progressOpen);
}

TEST_F(ServicesTest, TheManagersQuestionIsAskedOnceAYesDropsTheChanges)
{
    m_App.m_PerformanceLists.SetModified();
    // The answer has to be queued before the call that shows the box. After No the list stays
    // modified, so the question comes again next time.
    m_World.Boxes().Push(IDNO);
    EXPECT_FALSE(m_App.QueryDiscardChanges(true, true, true));
    EXPECT_TRUE(m_App.m_PerformanceLists.IsModified());
    m_World.Boxes().Push(IDYES);
    EXPECT_TRUE(m_App.QueryDiscardChanges(true, true, true));
    EXPECT_FALSE(m_App.m_PerformanceLists.IsModified());
    // The Yes before cleared the modified mark, so this call succeeds without a box and the count
    // stays at 2.
    EXPECT_TRUE(m_App.QueryDiscardChanges(true, true, true));  // nothing to ask any more
    ASSERT_EQ(m_World.Boxes().Count(), 2u);
    EXPECT_EQ(m_World.Boxes().Shown()[0].text,
              "If you continue, all modifications of\nthe currently loaded performance list\nin the Performance List "
              "Manager might be lost.\nDo you really want to skip all\nyour modifications?");
    // Without the manager's question nothing is asked.
    m_App.m_PerformanceLists.SetModified();
    // The first argument controls the question about the performance list. With false the call
    // returns true although the list is modified again.
    EXPECT_TRUE(m_App.QueryDiscardChanges(false, true, true));
    EXPECT_EQ(m_World.Boxes().Count(), 2u);
}

TEST_F(ServicesTest, StoppingMonitoringAsksWithTheNumbers)
{
    // With nothing recorded or monitored there is nothing to stop, so the result is true and no
    // question appears.
    EXPECT_TRUE(m_App.ConfirmStopMonitoring("The global settings can only be modified"));
    EXPECT_EQ(m_World.Boxes().Count(), 0u);

    // Threads that are not started still count as there.
    CInputMIDI moduleIn, ql3In;
    COutputMIDI moduleOut, ql3Out;
    m_App.m_SoundModule.SetInputThread(&moduleIn);
    m_App.m_SoundModule.SetOutputThread(&moduleOut);
    m_App.m_ArrangersQL[1].SetInputThread(&ql3In);
    m_App.m_ArrangersQL[1].SetOutputThread(&ql3Out);
    // One recorded input and two monitored outputs, to cover both wordings: "1 MIDI IN port is"
    // and "2 MIDI OUT ports are".
    m_App.m_SoundModule.m_InRecording.store(1);
    m_App.m_SoundModule.m_MonitorState.monitorOut.store(1);
    m_App.m_ArrangersQL[1].m_MonitorState.monitorOut.store(1);
    m_World.Boxes().Push(IDNO);
    EXPECT_FALSE(m_App.ConfirmStopMonitoring("The global settings can only be modified"));
    EXPECT_EQ(m_World.Boxes().LastText(),
              "1 MIDI IN port is currently recorded.\n\n2 MIDI OUT ports are currently forwarded to the MIDI monitor"
              "\n\nThe global settings can only be modified\nwhen the MIDI connections are neither\nrecorded nor "
              "monitored. \nTerminate the recording and monitoring?");
    // The thread objects are local to this test and end before m_App does, so the pointers to them
    // must be taken out again.
    m_App.m_SoundModule.SetInputThread(nullptr);
    m_App.m_SoundModule.SetOutputThread(nullptr);
    m_App.m_ArrangersQL[1].SetInputThread(nullptr);
    m_App.m_ArrangersQL[1].SetOutputThread(nullptr);
}

TEST_F(ServicesTest, DevicesInUseAreRefused)
{
    // Each row asks whether the instrument with this id may take the device. Only use by another
    // enabled instrument or controller in the same direction refuses it, so an instrument can
    // choose its own device again.
    struct Case {
        bool in;
        int id;
        const char* device;
        bool allowed;
        const char* refusal;
    } cases[] = {
        // The MIDI IN of an enabled controller, for an instrument: refused, naming the controller.
        {true, 1, "Keys", false, "Device \"Keys\"\nalready used by MIDI Controller 1.\nSelection not allowed!"},
        {true, 0, "QL3 port", false, "Device \"QL3 port\"\nalready used by Zorvan QL-3.\nSelection not allowed!"},
        {true, 0, "Module", true, ""},           // its own device
        {true, 1, "Disabled keys", true, ""},    // a disabled controller blocks nothing
        {true, 1, "keys", true, ""},             // names compare exactly
        {false, 3, "Module", false, "Device \"Module\"\nalready used by Zorvan Cantara-2.\nSelection not allowed!"},
        {false, 0, "Keys", true, ""},            // controllers have no MIDI OUT
        {false, 2, "QL3 port", true, ""},
    };
    for (const Case& c : cases) {
        // Cleared for each row, as exactly one box is expected for a refusal and none otherwise.
        m_World.Boxes().Clear();
        bool allowed = c.in ? m_App.CheckMidiInDeviceFree(c.id, c.device) : m_App.CheckMidiOutDeviceFree(c.id, c.device);
        EXPECT_EQ(allowed, c.allowed) << c.device << " for " << c.id;
        EXPECT_EQ(m_World.Boxes().Count(), c.allowed ? 0u : 1u) << c.device;
        if (!c.allowed) {
            EXPECT_EQ(m_World.Boxes().LastText(), c.refusal);
        }
    }
}

TEST_F(ServicesTest, ReportsAndStatusTextsFromOtherThreads)
{
    // Needed for the log check below; the lines in the window are recorded separately from the
    // log.
    m_App.m_Logging.store(true);
    m_App.ReportProgress("Line one", TEXT_CLASS_PORTS, TAB_GENERAL, 1, 0);
    m_App.ReportWithBlank("Line two", TEXT_CLASS_FILES);
    // ReportProgress() adds one line, while ReportWithBlank() adds its text and an empty line
    // after it, which makes three.
    ASSERT_EQ(m_Windows.lines.size(), 3u);
    EXPECT_EQ(m_Windows.lines[0].textClass, TEXT_CLASS_PORTS);
    EXPECT_EQ(m_Windows.lines[2].text, "");
    EXPECT_EQ(m_World.Log().CountContaining("Line two"), 1u);

    // A thread's status line: class, instrument and flag travel in wParam, the text as a copy.
    PostThreadText(GetUIThreadId(), TM_UI_STATUS_TEXT, CMiruvoApp::PackStatusParam(2, 7, 1), "From the thread");
    // The posted text becomes a line only when the message is handled here; Pump() returns how
    // many messages it handled.
    EXPECT_EQ(Pump(), 1);
    ASSERT_EQ(m_Windows.lines.size(), 4u);
    EXPECT_EQ(m_Windows.lines[3].text, "From the thread");
    EXPECT_EQ(m_Windows.lines[3].textClass, 7);
    EXPECT_EQ(m_Windows.lines[3].tabId, 2);
    EXPECT_EQ(m_Windows.lines[3].flag, 1);
    // A negative id is stored as 1024 plus the id, so that it does not spill into the text class
    // above it: -112 becomes 912 in the low bits, and class 13 starts at bit 16.
    EXPECT_EQ(CMiruvoApp::PackStatusParam(-112, 13, 0), static_cast<WPARAM>(13 << 16 | (1024 - 112)));

    // While exiting nothing is reported.
    m_App.SetTaskState(11);
    m_App.ReportProgress("Late", 0, TAB_GENERAL, 0, 0);
    PostThreadText(GetUIThreadId(), TM_UI_STATUS_TEXT, 0, "Late too");
    Pump();
    EXPECT_EQ(m_Windows.lines.size(), 4u);
    m_App.SetTaskState(1);
}

TEST_F(ServicesTest, BusyDisplayOpensSetsAndCloses)
{
    // Even a call that only closes first shows its text, so "At once" is among the recorded texts
    // although nothing was open before.
    m_App.ShowBusyDisplay("At once", BUSY_CLOSE);  // opened with the text, then closed
    EXPECT_FALSE(m_Windows.busyOpen);
    m_App.ShowBusyDisplay("First", BUSY_BITMAP);
    // The second call finds the display open and only changes its text; it stays open until
    // BUSY_CLOSE.
    m_App.ShowBusyDisplay("Second", BUSY_KEEP_BITMAP);
    EXPECT_TRUE(m_Windows.busyOpen);
    m_App.ShowBusyDisplay("Done", BUSY_CLOSE);
    EXPECT_FALSE(m_Windows.busyOpen);
    EXPECT_EQ(m_Windows.busyTexts, (std::vector<std::string>{"At once", "First", "Second", "Done"}));
}

TEST_F(ServicesTest, UniqueFileNames)
{
    std::string a = m_World.File("a.csv");
    CString path(a.c_str());
    // The file does not exist yet, so its name is free and the path is left as it is.
    MakeUniqueFileName(&path);
    EXPECT_STREQ(path, a.c_str());
    WriteWholeFile(a, "1");
    WriteWholeFile(a + "_", "2");
    // Underscores are added after the extension until a free name is found: "a.csv" and "a.csv_"
    // exist, so "a.csv__" is the result.
    MakeUniqueFileName(&path);
    EXPECT_STREQ(path, (a + "__").c_str());
}

TEST_F(ServicesTest, ToolbarGuard)
{
    // A display value of 1 becomes 2 when a start with toolbars is marked. If toolbars are wanted
    // but the value is 0, they are switched off, and a notice explains it unless suppressed.
    struct Case {
        int toolbars, display, noticeWord;
        bool ticked;
        bool noticeShown;
        int toolbarsAfter, displayAfter, wordAfter;
    } cases[] = {
        {1, 1, 0, false, false, 1, 2, 0},            // a start with toolbars is marked first
        {0, 1, 0, false, false, 0, 1, 0},            // switched off by the user
        {1, 0, 0, false, true, 0, 0, 0},             // off after a crash: the notice
        {1, 0, 0, true, true, 0, 0, 0xFFFF},         // ticked once ...
        {1, 0, 0x10000, false, true, 0, 0, 0x10000}, // only the low 16 bits count
        {1, 0, 1, false, false, 0, 0, 1},            // ... never again
    };
    // Every input is set again for each row, the tick box included, so no row depends on the one
    // before.
    for (const Case& c : cases) {
        m_Windows.notices.clear();
        m_App.m_Settings.m_Toolbars = static_cast<signed char>(c.toolbars);
        m_App.m_Settings.m_ToolbarsDisplay = static_cast<BYTE>(c.display);
        // The suppression word of notice 11. With 0x10000 the low 16 bits are 0 and the notice
        // appears; with 1 it stays away, but the toolbars are switched off all the same.
        m_App.m_NoticeBits[11] = c.noticeWord;
        m_Windows.noticeDoNotShow = c.ticked;
        m_App.ApplyToolbarGuard();
        EXPECT_EQ(m_Windows.notices.size(), c.noticeShown ? 1u : 0u) << c.display << c.noticeWord;
        if (c.noticeShown) {
            EXPECT_EQ(m_Windows.notices[0], (std::pair<int, int>{11, -120}));
        }
        EXPECT_EQ(m_App.m_Settings.m_Toolbars, c.toolbarsAfter);
        EXPECT_EQ(m_App.m_Settings.m_ToolbarsDisplay, c.displayAfter);
        EXPECT_EQ(m_App.m_NoticeBits[11], c.wordAfter);
    }
    // The mark of a start with toolbars is in the profile before the main window exists.
    m_App.m_Settings.m_Toolbars = 1;
    m_App.m_Settings.m_ToolbarsDisplay = 1;
    m_App.ApplyToolbarGuard();
    // Read into a fresh object after reopening the profile, so the 2 must have been written there
    // and cannot come from the memory of m_App.
    CWorkspaceSettings stored;
    TestProfile::Reopen();
    stored.LoadFromRegistry(nullptr);
    EXPECT_EQ(stored.m_ToolbarsDisplay, 2);
}

TEST_F(AppTest, ControllersKeepTheirStoredNames)
{
    StoreSettings([](CWorkspaceSettings&) {});
    {
        // A second application object writes the name and is destroyed before m_App reads the
        // profile, so only the stored value can carry it over.
        CMiruvoApp stored;
        stored.SetControllerName(-102, "Foot switch");
        ASSERT_TRUE(stored.SaveSettings(false));
    }
    TestProfile::Reopen();
    m_App.ResetRunTimeState();
    m_App.ReadRegistry();
    m_App.AllocateControllers();
    // Controllers without a stored name get "Controller" and their number, counted from 1, which
    // is index + 1.
    EXPECT_STREQ(m_App.m_MidiControllers[0].m_ModelName, "Controller 1");
    EXPECT_STREQ(m_App.m_MidiControllers[1].m_ModelName, "Foot switch");
    EXPECT_STREQ(m_App.m_MidiControllers[1].m_MakerName, "MIDI");
    EXPECT_STREQ(m_App.m_MidiControllers[2].m_ModelName, "Controller 3");
    EXPECT_EQ(m_App.m_MidiControllers[2].m_TypeId, -103);
}

TEST_F(AppTest, TheSettingsRunAsksForWhatIsMissingBeforeTheGlobalDialog)
{
    // The QL-3 and controller 1 enabled without their devices: their dialogs are due.
    StoreSettings([](CWorkspaceSettings& settings) {
        // Enabled, but with no device name stored; this gap is what makes ReadRegistry() set
        // m_InitialConfigPending.
        settings.GetInstrumentSettings(2)->m_Enabled = 1;
        settings.GetInstrumentSettings(-101)->m_Enabled = 1;
    });
    m_App.ResetRunTimeState();
    m_App.ReadRegistry();
    EXPECT_TRUE(m_App.m_InitialConfigPending);
    // This test runs on AppTest directly, so the instruments and controllers that ServicesTest
    // would set up are created here.
    m_App.AllocateInstruments();
    m_App.AllocateControllers();
    m_App.m_ArrangersQL[1].m_MakerName = "Zorvan";
    m_App.m_ArrangersQL[1].m_ModelName = "QL-3";
    m_World.Boxes().Clear();
    // Only one answer is queued because one question is expected: the instrument is disabled after
    // a Yes, the controller without being asked.
    m_World.Boxes().Push(IDYES);  // disable the QL-3
    m_App.EditGlobalSettings(true);
    // The dialogs (the stand-ins cancel), the question for the instrument, none for the controller.
    EXPECT_EQ(m_Windows.settingsDialogs, (std::vector<int>{2, -101}));
    ASSERT_EQ(m_World.Boxes().Count(), 1u);
    EXPECT_EQ(m_World.Boxes().LastText(), "Do you want to disable the\nZorvan QL-3 in VEXA?");
    EXPECT_FALSE(m_App.m_Settings.IsInstrumentEnabled(2));
    EXPECT_FALSE(m_App.m_Settings.IsInstrumentEnabled(-101));
    // Disabling the instrument also clears its configuration need, so its dialog is no longer due.
    EXPECT_EQ(m_App.m_Settings.GetInstrumentSettings(2)->m_ConfigurationNeed, 0);
    // The global dialog was cancelled: nothing re-opened, the settings still pending.
    EXPECT_EQ(m_Windows.globalDialogs, 1);
    EXPECT_TRUE(m_Windows.Shows("Edit Global Settings ... "));
    EXPECT_FALSE(m_Windows.Shows("Close MIDI Connections"));
    EXPECT_TRUE(m_App.m_InitialConfigPending);
}

TEST_F(AppTest, AnInstrumentGoingOnWithoutItsConnectionIsNotAsked)
{
    // The same gap as in the test before, an enabled instrument without a device, but here the
    // connection check runs first and changes the outcome.
    StoreSettings([](CWorkspaceSettings& settings) { settings.GetInstrumentSettings(1)->m_Enabled = 1; });
    m_App.ResetRunTimeState();
    m_App.ReadRegistry();
    m_App.AllocateInstruments();
    m_App.AllocateControllers();
    // Notice 12 answered "not connected": the connection check leaves it unconnected.
    m_Windows.noticeAnswer = 4;
    // Has to come before EditGlobalSettings(): it sets the state CONNECTION_WITHOUT, for which the
    // settings run then opens no dialog and asks no question.
    m_App.CheckMidiDevices();
    EXPECT_EQ(m_App.m_ArrangersQL[0].m_ConnectionState.load(), CONNECTION_WITHOUT);
    m_World.Boxes().Clear();
    m_App.EditGlobalSettings(true);
    EXPECT_TRUE(m_Windows.settingsDialogs.empty());
    // Going on without a connection is not the same as disabling: the instrument stays enabled in
    // the settings.
    EXPECT_TRUE(m_App.m_Settings.IsInstrumentEnabled(1));
    EXPECT_EQ(m_World.Boxes().Count(), 0u);
}

TEST_F(AppTest, NoDevicesChosenForAMissingOneMeansConnectLater)
{
    // The notice closed without a choice, or not shown any more (its tick box): both lead to the
    // device dialog; cancelling it ends the check instead of asking again.
    for (bool suppressed : {false, true}) {
        // Stored anew in each round, so the second round does not start from what the first one
        // left in the settings.
        StoreSettings([](CWorkspaceSettings& settings) { Enable(settings, 0, "Missing module"); });
        m_App.ResetRunTimeState();
        m_App.ReadRegistry();
        // Set after ReadRegistry(), which would otherwise load the stored words over it. All 16
        // bits are set, so notice 12 is suppressed whatever mask is used.
        if (suppressed)
            m_App.m_Settings.GetInstrumentSettings(0)->m_NoticeBits[12] = 0xFFFF;
        m_App.AllocateInstruments();
        m_Windows.notices.clear();
        m_Windows.noticeAnswer = -1;
        // Counted from 0 in each round; exactly one dialog afterwards shows that the check ended
        // after the cancel and did not loop.
        m_Windows.deviceDialogs = 0;
        m_World.Boxes().Clear();
        m_App.CheckMidiDevices();
        EXPECT_EQ(m_App.m_SoundModule.m_ConnectionState.load(), CONNECTION_WITHOUT) << suppressed;
        EXPECT_EQ(m_Windows.deviceDialogs, 1) << suppressed;
        EXPECT_EQ(m_Windows.notices.size(), suppressed ? 0u : 1u);
        int selectBoxes = 0;
        // Picks out the request to select devices by its text, so other boxes shown during the
        // check do not disturb the count.
        for (const MessageBoxRequest& box : m_World.Boxes().Shown())
            selectBoxes += box.text.find("Please select in the drop down lists") != std::string::npos ? 1 : 0;
        EXPECT_EQ(selectBoxes, 1) << suppressed;
        // Ends the threads of this round before the next one resets the run-time state and
        // allocates the instruments again.
        m_App.TerminateThreads();
    }
}

TEST_F(ServicesTest, TaskStatesSetAndExchanged)
{
    // The busy and playing flags follow the state: busy is 1 in state 2 and 0 in state 4, and
    // playing is 1 in state 5 and 0 in state 1.
    m_App.SetTaskState(2);
    EXPECT_EQ(m_App.m_Busy.load(), 1);
    // The exchange happens only if the current state equals the first argument, and the result
    // tells whether it did, so a caller can claim a state without a separate check.
    EXPECT_FALSE(m_App.ExchangeTaskState(3, 4));  // not in 3: nothing changes
    EXPECT_EQ(m_App.m_TaskState.load(), 2);
    EXPECT_TRUE(m_App.ExchangeTaskState(2, 4));
    EXPECT_EQ(m_App.m_TaskState.load(), 4);
    EXPECT_EQ(m_App.m_Busy.load(), 0);
    EXPECT_TRUE(m_App.ExchangeTaskState(4, 5));
    EXPECT_EQ(m_App.m_Playing.load(), 1);
    EXPECT_FALSE(m_App.ExchangeTaskState(5, 13));  // no such state
    // SetTaskState() returns no result to test here; an invalid state leaves the old one, 5, in
    // place and writes a log entry.
    m_App.SetTaskState(13);
    EXPECT_EQ(m_App.m_TaskState.load(), 5);
    EXPECT_EQ(m_World.Log().CountContaining("Task state 13 is not valid"), 1u);
    m_App.SetTaskState(1);
    EXPECT_EQ(m_App.m_Playing.load(), 0);
}

TEST_F(ServicesTest, ProgressAndTransferFromAnotherThreadReachTheWindows)
{
    m_App.m_Logging.store(true);
    // Calls made outside the user-interface thread are passed to it as messages instead of
    // touching the windows directly.
    std::thread worker([this] {
        m_App.UpdateProgressDialog(0, 10, 0);
        m_App.UpdateProgressDialog(4, 10, 0);
        m_App.AddTransferLogLine("Part 1 sent");
        m_App.AddTransferLogLine("");  // an empty line is no line
    });
    // Joined before the checks, so all messages are already queued when Pump() runs and the worker
    // no longer uses the fixture.
    worker.join();
    EXPECT_TRUE(m_Windows.progress.empty());  // nothing before the user-interface thread runs it
    Pump();
    EXPECT_TRUE(m_Windows.progressOpen);
    // Both calls arrive in the order they were made: opening at 0, then 4 of 10 as 40 per cent.
    EXPECT_EQ(m_Windows.progress, (std::vector<int>{0, 40}));
}
