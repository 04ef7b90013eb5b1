// The performance lists of the application and of an arranger: new lists and their refusals, the
// list file loaded for the manager or for the arranger, opening the manager, and the commands'
// states with one arranger enabled.
#include <gtest/gtest.h>

#include <string>

#include "app/arranger/CPerformanceLists.h"
#include "app/arranger/PerformanceTransfer.h"
#include "platform/base/MessageBox.h"
#include "tests/app/arranger/ArrangerTestSupport.h"

namespace {

// The list file that answers the open dialog in the load test. It holds three performances, and
// the counts of 3 below depend on that.
const std::string kFixture = std::string(VEXA_ARRANGER_FIXTURES) + "/ThreeQL4m.ups";

// The fixture for one arranger that is both built and enabled. Two lists are in play: the one
// inside m_QL, and m_AppLists, which the manager works on. The commands run through m_Transfer,
// which reaches both by way of m_App, so a test changes settings or queued answers on m_App and
// then looks at the lists directly.
class PerformanceCommands : public ArrangerModelTest {
protected:
    void SetUp() override
    {
        ArrangerModelTest::SetUp();
        MakeModel(m_QL, INSTRUMENT_QL_4M);
        // Leaves one of these instruments enabled, because the command states depend on that. An
        // id without a settings record gives null and is passed over.
        for (int id : {0, 1, 2, 3, -14})
            if (INSTRUMENT_SETTINGS* record = m_App.m_Settings.GetInstrumentSettings(id))
                record->m_Enabled = id == INSTRUMENT_QL_4M ? 1 : 0;
        // The application only points at the fixture's member, so a manager command and the checks
        // on m_AppLists see the same object.
        m_App.m_AppLists = &m_AppLists;
    }
    // The arranger's own list with n records.
    void FillOwnList(int n)
    {
        CPerformanceList& list = m_QL.m_PerformanceLists.List();
        // The record format is set before the first insert. Records are added at the tail and
        // nothing is cleared, so a second call makes the list longer.
        m_QL.InitPerformanceRecordFormat(&list, &m_App);
        for (int i = 0; i < n; ++i) {
            QL_PERFORMANCE record{};
            // A failed ASSERT leaves only this helper; the calling test carries on with a shorter
            // list.
            ASSERT_GE(list.InsertPerformance("P", &record, nullptr, nullptr, INSERT_AT_TAIL, 0, &m_App), 0);
        }
    }
    PERFORMANCE_COMMAND_STATE State(UINT id)
    {
        PERFORMANCE_COMMAND_STATE state;
        // Also checks that the id is a known command, since an unknown one gives false.
        EXPECT_TRUE(m_Transfer.GetCommandState(id, &state));
        return state;
    }

    CInstrumentQL m_QL;
    CPerformanceLists m_AppLists;
    CPerformanceTransfer m_Transfer{&m_App};
};

TEST_F(PerformanceCommands, ANewListOfTheArrangerAndItsRefusals)
{
    // SetUp builds only the 4M model, so there is no instrument behind this id and the call ends
    // with 1.
    EXPECT_EQ(1, m_Transfer.NewPerformanceList(INSTRUMENT_QL_6, false));
    EXPECT_EQ("Cannot create new performance list\nbecause no access to the instrument!", m_App.Boxes().back().text);

    FillOwnList(2);
    // The refusals are reached one after another: 3 for a disabled instrument, 4 when the user
    // keeps the data, 5 when the mode question is cancelled. Each obstacle is removed again before
    // the next call, or the earlier code would come back.
    m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M)->m_Enabled = 0;
    EXPECT_EQ(3, m_Transfer.NewPerformanceList(INSTRUMENT_QL_4M, false));
    m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M)->m_Enabled = 1;
    m_App.m_DiscardAnswer = false;
    EXPECT_EQ(4, m_Transfer.NewPerformanceList(INSTRUMENT_QL_4M, false));
    m_App.m_DiscardAnswer = true;
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_SOUND_MODULE);
    m_App.m_BoxAnswers.push_back(IDCANCEL);
    EXPECT_EQ(5, m_Transfer.NewPerformanceList(INSTRUMENT_QL_4M, false));
    EXPECT_EQ(2, m_QL.m_PerformanceLists.List().GetCount());  // every refusal keeps the list

    // Mode 6 is left for mode 3 in the mode dialog: the list is new, its mode that of a file.
    m_App.m_BoxAnswers.push_back(IDOK);
    m_App.m_ModeAnswers = {3};
    // Set to names beforehand, so that finding the file mode afterwards proves the new list
    // changed it.
    m_QL.m_PerformanceLists.SetModeValue(PERFORMANCE_MODE_NAMES);
    EXPECT_EQ(0, m_Transfer.NewPerformanceList(INSTRUMENT_QL_4M, false));
    EXPECT_EQ(0, m_QL.m_PerformanceLists.List().GetCount());
    EXPECT_EQ(PERFORMANCE_MODE_FILE, m_QL.m_PerformanceLists.GetMode());
    EXPECT_EQ(OPERATION_MODE_SONGS_INSTRUMENT, m_App.m_Settings.m_OperationMode.load());
}

TEST_F(PerformanceCommands, ANewManagerListAsksBeforeItRemovesData)
{
    QL_PERFORMANCE record{};
    m_QL.InitPerformanceRecordFormat(&m_AppLists.List(), &m_App);
    ASSERT_GE(m_AppLists.List().InsertPerformance("Old", &record, nullptr, nullptr, INSERT_AT_TAIL, 0, &m_App), 0);
    // Answers count the buttons from 1 in the order of the captions: 1 is Remove Data and 2 is
    // Cancel. Cancel gives 35 and keeps the old record.
    m_App.m_ButtonAnswers = {2};
    EXPECT_EQ(35, m_Transfer.NewPerformanceList(INSTRUMENT_QL_4M, true));
    EXPECT_EQ(1, m_AppLists.List().GetCount());
    EXPECT_NE(std::string::npos, m_App.m_ButtonBoxes.back().find("|Remove Data|Cancel"));
    m_App.m_ButtonAnswers = {1};
    EXPECT_EQ(0, m_Transfer.NewPerformanceList(INSTRUMENT_QL_4M, true));
    EXPECT_EQ(0, m_AppLists.List().GetCount());
    EXPECT_EQ(PERFORMANCE_MODE_FILE, m_AppLists.GetMode());
}

TEST_F(PerformanceCommands, LoadingAListFileForTheManagerThenOpeningIt)
{
    m_App.m_OpenAnswers.push_back({kFixture});
    EXPECT_TRUE(m_Transfer.OnCommand(ID_PERFORMANCE_LOAD));
    EXPECT_EQ(3, m_AppLists.List().GetCount());
    // Loading for the manager also opens its window, once and for this instrument.
    EXPECT_EQ(std::vector<int>{INSTRUMENT_QL_4M}, m_App.m_ManagerShown);
    EXPECT_TRUE(State(ID_PERFORMANCE_MANAGER).enabled);
    // The manager's command closes the open window.
    EXPECT_TRUE(m_Transfer.OnCommand(ID_PERFORMANCE_MANAGER));
    EXPECT_FALSE(m_App.m_ManagerOpen);

    // Loading again asks first; No keeps the list. Yes with the dialog cancelled: nothing loaded.
    m_App.m_BoxAnswers = {IDNO};
    EXPECT_TRUE(m_Transfer.OnCommand(ID_PERFORMANCE_LOAD));
    EXPECT_EQ(3, m_AppLists.List().GetCount());
    m_App.m_BoxAnswers = {IDYES};
    m_App.m_ButtonAnswers = {1};
    // No second file was queued in m_OpenAnswers, so the open dialog counts as cancelled. The 3 is
    // a result of loading; NewPerformanceList uses the same number for a disabled instrument.
    EXPECT_EQ(3, m_Transfer.LoadPerformanceListFile(INSTRUMENT_QL_4M, true, 0));
    EXPECT_EQ("No performances loaded!", m_App.Boxes().back().text);
}

TEST_F(PerformanceCommands, TheManagerNeedsItsInstrumentEnabled)
{
    m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M)->m_Enabled = 0;
    m_Transfer.OpenPerformanceListManager(INSTRUMENT_QL_4M);
    EXPECT_TRUE(m_App.m_ManagerShown.empty());
    // Built from the model's own maker and model names, so the check does not depend on what these
    // are.
    const std::string expected = std::string("The data format of the currently loaded performance\nlist is valid for the ") +
                                 m_QL.m_MakerName.GetString() + " " + m_QL.m_ModelName.GetString() +
                                 ".\nCurrently this instrument is not activated in VEXA.\nPlease activate this "
                                 "instrument and try it again!";
    EXPECT_EQ(expected, m_App.Boxes().back().text);
}

TEST_F(PerformanceCommands, StatesWithOneArrangerEnabled)
{
    struct Case {
        int mode;
        int records;
        bool save;
        bool read;
        int usbAtQL;
        int usbAtPC;
    };
    // Read is offered only in names mode, and save only for the list that has records: file mode
    // with 0 records has neither, with 4 it has save. The check mark follows the mode, at the QL
    // for names and at the PC for file.
    const Case cases[] = {
        {PERFORMANCE_MODE_NAMES, 0, false, true, 1, 0},
        {PERFORMANCE_MODE_FILE, 0, false, false, 0, 1},
        {PERFORMANCE_MODE_FILE, 4, true, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        // Needed because FillOwnList appends; the records of the case before would otherwise count
        // as well.
        m_QL.m_PerformanceLists.List().Clear(nullptr);
        FillOwnList(c.records);
        m_QL.m_PerformanceLists.SetModeValue(c.mode);
        EXPECT_EQ(c.save, State(ID_PERFORMANCE_SAVE_AS).enabled);
        EXPECT_EQ(c.read, State(ID_PERFORMANCE_READ).enabled);
        EXPECT_TRUE(State(ID_USB_MOUNTED_AT_QL).enabled);
        EXPECT_EQ(c.usbAtQL, State(ID_USB_MOUNTED_AT_QL).checked);
        EXPECT_EQ(c.usbAtPC, State(ID_USB_MOUNTED_AT_PC).checked);
    }
    // A second instrument enabled: none of them.
    m_App.m_Settings.GetInstrumentSettings(0)->m_Enabled = 1;
    EXPECT_FALSE(State(ID_PERFORMANCE_SAVE_AS).enabled);
    EXPECT_FALSE(State(ID_USB_MOUNTED_AT_PC).enabled);
    // An unknown id is turned down with false, here even with a null state pointer.
    EXPECT_FALSE(m_Transfer.GetCommandState(12345, nullptr));
    EXPECT_FALSE(m_Transfer.OnCommand(12345));
}

TEST_F(PerformanceCommands, UsbMemoryAtTheComputerLoadsAListFile)
{
    m_QL.m_PerformanceLists.SetModeValue(PERFORMANCE_MODE_NAMES);
    // Starts from names mode, so the command has to switch to file mode and ask for a list file
    // for this arranger.
    EXPECT_TRUE(m_Transfer.OnCommand(ID_USB_MOUNTED_AT_PC));
    EXPECT_EQ(PERFORMANCE_MODE_FILE, m_QL.m_PerformanceLists.GetMode());
    EXPECT_EQ((std::vector<std::pair<int, int>>{{INSTRUMENT_QL_4M, 0}}), m_App.Take(m_App.m_ListLoads));
    // Already there: nothing.
    EXPECT_TRUE(m_Transfer.OnCommand(ID_USB_MOUNTED_AT_PC));
    // Still the one entry from the first command, so choosing the current place again starts no
    // second load.
    EXPECT_EQ(1u, m_App.Take(m_App.m_ListLoads).size());
}

} // namespace
