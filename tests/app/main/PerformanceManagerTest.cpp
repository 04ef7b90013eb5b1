// The Performance List Manager in the running program with the simulated QL-4m: a list loaded from
// a *.ups file, every operation of its buttons, saved and read back, exported; the list commands
// that set an open manager up again; the names read from the arranger (mode 2) with a performance
// chosen on it; the modified lists asked about at exit, the arranger's saved list not. Both modes
// are grabbed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QThread>

#include "app/arranger/CPerformanceList.h"
#include "app/arranger/PerformanceListManager.h"
#include "app/arranger/PerformanceTransfer.h"
#include "app/instruments/InstrumentPause.h"
#include "app/main/CVexaApp.h"
#include "app/ui/dialogs/CDialogPerformanceList.h"
#include "app/ui/dialogs/PerformanceDialogIds.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/FrameIds.h"
#include "platform/base/Clock.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/CCommandActions.h"
#include "platform/ui/CListBox.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/support/Screenshot.h"

namespace {

using Bytes = std::vector<BYTE>;

class PerformanceManagerTest : public ArrangerProgramTest {
protected:
    void Configure(CWorkspaceSettings& settings) override { settings.m_WindowRect = {0, 0, 1280, 800}; }

    CMiruvoApp& App() { return m_App->m_App; }
    CDialogPerformanceList* Manager() { return App().m_DlgPerformanceList.get(); }
    CListBox* Rows() { return Manager()->GetDlgItemAs<CListBox>(IDC_PERFORMANCE_LIST); }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        CListBox* rows = Rows();
        for (int i = 0; i < rows->GetCount(); ++i) {
            CString text;
            rows->GetText(i, text);
            const std::string row = text.GetString();
            names.push_back(row.substr(row.rfind('\t') + 1));
        }
        return names;
    }
    void Select(std::initializer_list<int> rows)
    {
        Rows()->SetSel(-1, FALSE);
        for (int row : rows)
            Rows()->SetSel(row, TRUE);
        Settle();
    }
    void Click(int id)
    {
        ASSERT_TRUE(ClickDlgItem(Manager(), id)) << id;
        ASSERT_TRUE(QL().WaitForJobs(60000));
        Settle();
    }
    // A list of the QL-4m's format with the names, written to the file.
    std::string WriteList(const std::string& name, const std::vector<std::string>& names)
    {
        CPerformanceList list;
        QL().InitPerformanceRecordFormat(&list, &App());
        for (const std::string& performance : names)
            EXPECT_GE(list.InsertPerformance(performance.c_str(), nullptr, nullptr, nullptr, INSERT_AT_TAIL, 0, &App()), 0);
        const std::string path = m_Vexa.World().File(name);
        EXPECT_EQ(0, list.WriteFile(path.c_str(), &QL(), &App()));
        return path;
    }
    std::vector<std::string> ReadNames(const std::string& path)
    {
        CPerformanceList list;
        QL().InitPerformanceRecordFormat(&list, &App());
        EXPECT_EQ(0, list.ReadFile(path.c_str(), false, false, &QL(), true, &App()));
        std::vector<std::string> names;
        for (int i = 0; i < list.GetCount(); ++i) {
            CString text;
            list.GetFieldText(i, &text, PERFORMANCE_FIELD_NAME);
            names.push_back(text.GetString());
        }
        return names;
    }
    // Until the read of the arranger's names ended.
    void WaitForRead()
    {
        const DWORD deadline = timeGetTime() + 20000;
        while (App().m_PerformanceTransfer.GetTransferRequest() != 0 && timeGetTime() < deadline) {
            Settle();
            QThread::msleep(5);
        }
        Settle();
        ASSERT_EQ(0, App().m_PerformanceTransfer.GetTransferRequest());
    }
    bool ButtonShown(int id) { return Manager()->GetDlgItem(id) && !Manager()->GetDlgItem(id)->isHidden(); }
    bool ButtonEnabled(int id) { return Manager()->GetDlgItem(id) && Manager()->GetDlgItem(id)->isEnabled(); }
};

using NameList = std::vector<std::string>;

} // namespace

TEST_F(PerformanceManagerTest, ListOperationsSaveAndReadBack)
{
    const std::string live = WriteList("Live.ups", {"A", "B", "C", "D", "E", "F"});
    // "Load Performance List ..." into the manager, which opens with the file's rows.
    m_Vexa.World().FileDialogs().PushChoice(live);
    Command(ID_PERFORMANCE_LOAD);
    ASSERT_TRUE(App().IsPerformanceListManagerOpen());
    EXPECT_EQ(MANAGER_MODE_FILE, Manager()->GetMode());
    EXPECT_EQ(NameList({"A", "B", "C", "D", "E", "F"}), Names());
    CString row;
    Rows()->GetText(0, row);
    EXPECT_STREQ("\t001\tA", row);
    EXPECT_EQ(QStringLiteral("Performance List Manager - Live.ups"), Manager()->windowTitle());

    // The buttons by mode and selection.
    struct Controls {
        std::vector<int> rows;
        std::vector<int> enabled;
        std::vector<int> disabled;
    };
    const Controls kManagerControls[] = {
        {{}, {IDC_MANAGER_ADD, IDC_MANAGER_LOAD_LIST, IDC_MANAGER_SAVE_LIST, IDC_MANAGER_IMPORT_LIST},
         {IDC_MANAGER_SEND, IDC_MANAGER_RENAME, IDC_MANAGER_COPY, IDC_MANAGER_MOVE, IDC_MANAGER_DELETE,
          IDC_MANAGER_EXPORT_SELECTED}},
        {{2}, {IDC_MANAGER_SEND, IDC_MANAGER_RENAME, IDC_MANAGER_ADD, IDC_MANAGER_COPY, IDC_MANAGER_MOVE,
               IDC_MANAGER_DELETE, IDC_MANAGER_EXPORT_SELECTED}, {}},
        {{1, 3}, {IDC_MANAGER_COPY, IDC_MANAGER_MOVE, IDC_MANAGER_DELETE, IDC_MANAGER_EXPORT_SELECTED},
         {IDC_MANAGER_SEND, IDC_MANAGER_RENAME, IDC_MANAGER_ADD}},
    };
    for (const Controls& c : kManagerControls) {
        Rows()->SetSel(-1, FALSE);
        for (int r : c.rows)
            Rows()->SetSel(r, TRUE);
        Settle();
        for (int id : c.enabled)
            EXPECT_TRUE(ButtonShown(id) && ButtonEnabled(id)) << id << " of " << c.rows.size();
        for (int id : c.disabled)
            EXPECT_FALSE(ButtonEnabled(id)) << id << " of " << c.rows.size();
        EXPECT_TRUE(ButtonShown(IDC_MANAGER_EXPORT_LIST));
        EXPECT_FALSE(ButtonShown(IDC_MANAGER_RELOAD));
        EXPECT_FALSE(ButtonShown(IDC_MANAGER_LOAD_IN_ARRANGER));
    }
    Select({});
    GrabWindow(Manager(), "performance-manager-list");

    // Move 2 and 5 to position 1.
    Select({1, 4});
    m_Vexa.World().Modals().Push([](QDialog* dialog) {
        qobject_cast<QLineEdit*>(FindDlgItem(dialog, IDC_INSERT_POSITION))->setText(QStringLiteral("1"));
        ClickDlgItem(dialog, IDOK);
    });
    Click(IDC_MANAGER_MOVE);
    EXPECT_EQ(NameList({"B", "E", "A", "C", "D", "F"}), Names());
    // Move the last two to the last position: nothing lost.
    Select({4, 5});
    m_Vexa.World().Modals().Push([](QDialog* dialog) {
        qobject_cast<QLineEdit*>(FindDlgItem(dialog, IDC_INSERT_POSITION))->setText(QStringLiteral("6"));
        ClickDlgItem(dialog, IDOK);
    });
    Click(IDC_MANAGER_MOVE);
    EXPECT_EQ(NameList({"B", "E", "A", "C", "D", "F"}), Names());
    Select({0, 2});
    m_Vexa.World().Modals().Push([](QDialog* dialog) {
        qobject_cast<QLineEdit*>(FindDlgItem(dialog, IDC_INSERT_POSITION))->setText(QStringLiteral("6"));
        ClickDlgItem(dialog, IDOK);
    });
    Click(IDC_MANAGER_MOVE);
    EXPECT_EQ(NameList({"E", "C", "D", "F", "B", "A"}), Names());
    // Copy the first to the tail.
    Select({0});
    m_Vexa.World().Modals().Push([](QDialog* dialog) {
        qobject_cast<QRadioButton*>(FindDlgItem(dialog, IDC_INSERT_AT_TAIL))->click();
        ClickDlgItem(dialog, IDOK);
    });
    Click(IDC_MANAGER_COPY);
    EXPECT_EQ(NameList({"E", "C", "D", "F", "B", "A", "E"}), Names());
    // Rename the copy, delete the third.
    Select({6});
    m_Vexa.World().Modals().Push([](QDialog* dialog) {
        qobject_cast<QLineEdit*>(FindDlgItem(dialog, IDC_PERFORMANCE_NAME))->setText(QStringLiteral("Ballad"));
        ClickDlgItem(dialog, IDOK);
    });
    Click(IDC_MANAGER_RENAME);
    EXPECT_EQ("Ballad", Names().back());
    EXPECT_EQ(6, Manager()->GetSelectedIndex());
    Select({2});
    Click(IDC_MANAGER_DELETE);
    EXPECT_EQ(NameList({"E", "C", "F", "B", "A", "Ballad"}), Names());
    EXPECT_EQ(0, Manager()->GetSelectionCount());
    // Add the current set-up at the tail.
    Click(IDC_MANAGER_ADD);
    EXPECT_EQ("Performance 7 - Current Configuration", Names().back());

    // Export two into a list of their own: the manager's and the arranger's list paths stay.
    Select({0, 3});
    const std::string exported = m_Vexa.World().File("Two.ups");
    m_Vexa.World().FileDialogs().PushChoice(exported);
    Click(IDC_MANAGER_EXPORT_SELECTED);
    EXPECT_EQ(NameList({"E", "B"}), ReadNames(exported));
    EXPECT_TRUE(QL().m_PerformanceLists.List().GetPath().IsEmpty());
    EXPECT_EQ(live, std::string(App().m_PerformanceLists.List().GetPath()));

    // Saved under a new name and read back; the arranger's list path still empty.
    const std::string saved = m_Vexa.World().File("Saved.ups");
    m_Vexa.World().FileDialogs().PushChoice(saved);
    Click(IDC_MANAGER_SAVE_LIST);
    EXPECT_EQ(Names(), ReadNames(saved));
    EXPECT_TRUE(QL().m_PerformanceLists.List().GetPath().IsEmpty());
    EXPECT_EQ(QStringLiteral("Performance List Manager - Saved.ups"), Manager()->windowTitle());

    // Import appends; Load asks first and keeps the list on No.
    m_Vexa.World().FileDialogs().PushChoice(exported);
    Click(IDC_MANAGER_IMPORT_LIST);
    EXPECT_EQ(9u, Names().size());
    EXPECT_EQ("B", Names().back());
    const size_t boxes = m_Vexa.Boxes().Count();
    m_Vexa.Boxes().Push(IDNO);
    Click(IDC_MANAGER_LOAD_LIST);
    EXPECT_EQ(boxes + 1, m_Vexa.Boxes().Count());
    EXPECT_NE(std::string::npos, m_Vexa.Boxes().LastText().find("all former data in the Performance List Manager"));
    EXPECT_EQ(9u, Names().size());
    m_Vexa.Boxes().Push(IDYES);
    m_Vexa.World().FileDialogs().PushChoice(live);
    Click(IDC_MANAGER_LOAD_LIST);
    EXPECT_EQ(NameList({"A", "B", "C", "D", "E", "F"}), Names());

    // Export List of one performance: a report file.
    Select({1});
    m_Vexa.Boxes().Push(IDYES);
    const std::string report = m_Vexa.World().File("Report.csv");
    m_Vexa.World().FileDialogs().PushChoice(report);
    Click(IDC_MANAGER_EXPORT_LIST);
    EXPECT_TRUE(std::filesystem::exists(report));
    EXPECT_NE(std::string::npos, ReadWholeFile(report).find("PERFORMANCE 2:"));

    // Send: the performance's settings reach the arranger as data sets.
    m_QL.ClearTrace();
    Select({0});
    Click(IDC_MANAGER_SEND);
    EXPECT_TRUE(m_QL.WaitForTrace(20, PeerDirection::Received, 20000));
    size_t dataSets = 0;
    for (const Bytes& message : m_QL.Received())
        dataSets += message.size() > 8 && message[0] == 0xF0 && message[1] == 0x41;
    EXPECT_GT(dataSets, 10u);

    // A new list while the manager is open: its rows follow at once, even when that fails.
    m_Vexa.World().Modals().PushClick(IDOK);  // "Remove Data"
    Command(ID_PERFORMANCE_NEW_QL4M);
    EXPECT_TRUE(Names().empty());
    // A load that is cancelled after the list was dropped: the manager is empty too.
    m_Vexa.World().FileDialogs().PushChoice(live);
    Command(ID_PERFORMANCE_LOAD);
    EXPECT_EQ(6u, Names().size());
    m_Vexa.Boxes().Push(IDYES);
    m_Vexa.World().FileDialogs().PushCancel();
    Command(ID_PERFORMANCE_LOAD);
    EXPECT_TRUE(Names().empty());

    // "Show Performance List Manager" closes and opens it.
    m_Vexa.World().FileDialogs().PushChoice(live);
    Command(ID_PERFORMANCE_LOAD);
    Command(ID_PERFORMANCE_MANAGER);
    EXPECT_FALSE(App().IsPerformanceListManagerOpen());
    Command(ID_PERFORMANCE_MANAGER);
    EXPECT_TRUE(App().IsPerformanceListManagerOpen());
    EXPECT_EQ(6u, Names().size());
}

// A list cut inside its last performance: the manager shows the complete ones, one box tells of the
// cut, and the file stays as it was.
TEST_F(PerformanceManagerTest, ACutListShowsItsCompletePerformancesAndSaysSo)
{
    const std::string path = WriteList("Cut.ups", {"A", "B", "C"});
    std::string bytes = ReadWholeFile(path);
    bytes.resize(bytes.size() - 100);
    ASSERT_TRUE(WriteWholeFile(path, bytes));
    m_Vexa.Boxes().Clear();
    m_Vexa.World().FileDialogs().PushChoice(path);
    Command(ID_PERFORMANCE_LOAD);
    ASSERT_TRUE(App().IsPerformanceListManagerOpen());
    EXPECT_EQ(NameList({"A", "B"}), Names());
    ASSERT_EQ(1u, m_Vexa.Boxes().Count());
    EXPECT_EQ("The file ends inside a performance.\nOnly the complete performances were read.",
              m_Vexa.Boxes().LastText());
    EXPECT_EQ(bytes, ReadWholeFile(path));
}

TEST_F(PerformanceManagerTest, NamesOfTheArrangerAndAPerformanceChosenOnIt)
{
    std::vector<std::string> names;
    for (int i = 0; i < 140; ++i)
        names.push_back("Perf " + std::to_string(i + 1));
    m_QL.SetPerformanceList("Live", names);
    App().m_PerformanceTransfer.m_TimerPeriod = 200;
    // The USB memory at the arranger: its names are read.
    Command(ID_USB_MOUNTED_AT_QL);
    WaitForRead();
    App().m_PerformanceTransfer.OpenPerformanceListManager(INSTRUMENT_QL_4M, true);
    Settle();
    ASSERT_TRUE(App().IsPerformanceListManagerOpen());
    EXPECT_EQ(MANAGER_MODE_NAMES, Manager()->GetMode());
    for (int id : {IDC_MANAGER_SEND, IDC_MANAGER_ADD, IDC_MANAGER_COPY, IDC_MANAGER_LOAD_LIST, IDC_MANAGER_EXPORT_LIST})
        EXPECT_FALSE(ButtonShown(id)) << id;
    EXPECT_TRUE(ButtonShown(IDC_MANAGER_RELOAD));
    EXPECT_TRUE(ButtonShown(IDC_MANAGER_LOAD_IN_ARRANGER));

    // "Re-Load Performance List from QL": the read ends with the names in the manager.
    m_Vexa.Boxes().Push(IDYES);  // the names read before are overwritten
    Click(IDC_MANAGER_RELOAD);
    EXPECT_TRUE(Names().empty());
    WaitForRead();
    EXPECT_EQ(MANAGER_MODE_NAMES, Manager()->GetMode());
    ASSERT_EQ(140u, Names().size()) << m_Vexa.Boxes().LastText();
    EXPECT_EQ("Perf 130", Names()[129]);
    GrabWindow(Manager(), "performance-manager-names");

    // A double click on entry 130: CC 32 = 1, CC 0 = 122, program 1 on the performance channel.
    m_QL.ClearTrace();
    Select({129});
    EXPECT_TRUE(ButtonEnabled(IDC_MANAGER_LOAD_IN_ARRANGER));
    Q_EMIT Rows()->itemDoubleClicked(Rows()->item(129));
    ASSERT_TRUE(m_QL.WaitForTrace(3, PeerDirection::Received, 5000));
    const int channel = QL().m_PerformanceLists.m_PerformanceChannel.load();
    const std::vector<Bytes> received = m_QL.Received();
    const Bytes bank{static_cast<BYTE>(0xB0 | channel), 32, 1};
    const Bytes msb{static_cast<BYTE>(0xB0 | channel), 0, 122};
    const Bytes program{static_cast<BYTE>(0xC0 | channel), 1};
    auto at = [&received](const Bytes& m) { return std::find(received.begin(), received.end(), m) - received.begin(); };
    ASSERT_LT(at(bank), static_cast<long>(received.size()));
    EXPECT_LT(at(bank), at(msb));
    EXPECT_LT(at(msb), at(program));
    EXPECT_LT(at(program), static_cast<long>(received.size()));
}

// The lists that changed are asked about when the program ends: the arranger's once, the
// manager's once; Yes clears both flags of the arranger's lists.
TEST_F(PerformanceManagerTest, ModifiedListsAreAskedAboutAtExit)
{
    QL().m_PerformanceLists.List().SetModified(true);
    QL().m_PerformanceLists.Names().SetModified(true);
    App().m_PerformanceLists.List().SetModified(true);
    const size_t before = m_Vexa.Boxes().Count();
    m_Vexa.Boxes().Push(IDYES);
    m_Vexa.Boxes().Push(IDYES);
    EXPECT_TRUE(App().QueryDiscardChanges(true, true, true));
    const std::vector<MessageBoxRequest> shown = m_Vexa.Boxes().Shown();
    ASSERT_EQ(before + 2, shown.size());
    EXPECT_NE(std::string::npos, shown[before].text.find("The modifications of the performance lists"));
    EXPECT_NE(std::string::npos, shown[before + 1].text.find("in the Performance List Manager might be lost"));
    EXPECT_FALSE(QL().m_PerformanceLists.IsModified());
    // Asked again: nothing left to ask.
    EXPECT_TRUE(App().QueryDiscardChanges(true, true, true));
    EXPECT_EQ(before + 2, m_Vexa.Boxes().Count());
    // No keeps the program running.
    QL().m_PerformanceLists.Names().SetModified(true);
    m_Vexa.Boxes().Push(IDNO);
    EXPECT_FALSE(App().QueryDiscardChanges(true, true, true));
    EXPECT_TRUE(QL().m_PerformanceLists.IsModified());
}

// A *.ups list opened for the arranger (its USB memory at the PC) is compared with the names the
// arranger reports: a list of another length is reported, and the two lists may stay different.
TEST_F(PerformanceManagerTest, AListOpenedForTheArrangerIsComparedWithItsNames)
{
    m_QL.SetPerformanceList("Live", {"Piano", "Strings", "Organ"});
    App().m_PerformanceTransfer.m_TimerPeriod = 200;
    const std::string path = WriteList("Two.ups", {"Piano", "Strings"});
    // The USB memory at the arranger first: its names are read.
    Command(ID_USB_MOUNTED_AT_QL);
    WaitForRead();
    m_Vexa.World().FileDialogs().PushChoice(path);
    m_Vexa.World().Modals().PushClick(IDC_BUTTON_LEFT);  // the notice: "Start Check"
    m_Vexa.World().Modals().PushClick(IDCANCEL);  // "Use different lists"
    Command(ID_USB_MOUNTED_AT_PC);
    WaitForRead();
    EXPECT_EQ(2, QL().m_PerformanceLists.List().GetCount());
    EXPECT_EQ(3, QL().m_PerformanceLists.Names().GetCount());
    std::string texts;
    for (const MessageBoxRequest& box : m_Vexa.Boxes().Shown())
        texts += box.text + "\n|";
    EXPECT_NE(std::string::npos, texts.find("This performance list contains 2 performances."))
        << texts << ::testing::PrintToString(m_Vexa.World().Modals().Titles());
    EXPECT_NE(std::string::npos, texts.find("is loaded and this list contains 3 performancess")) << texts;
    // The lists stay different: the .ups list is kept.
    EXPECT_EQ(PERFORMANCE_MODE_FILE, QL().m_PerformanceLists.GetMode());
    EXPECT_EQ(path, std::string(QL().m_PerformanceLists.List().GetPath()));
}

// The arranger's names read (USB memory at the arranger), then a list opened for it and saved: the
// quit asks nothing about unsaved lists.
TEST_F(PerformanceManagerTest, TheArrangersListSavedIsNotCalledUnsavedAtQuit)
{
    m_QL.SetPerformanceList("Live", {"Piano", "Strings", "Organ"});
    App().m_PerformanceTransfer.m_TimerPeriod = 200;
    const std::string path = WriteList("Three.ups", {"Piano", "Strings", "Organ"});
    Command(ID_USB_MOUNTED_AT_QL);
    WaitForRead();
    m_Vexa.World().FileDialogs().PushChoice(path);
    m_Vexa.World().Modals().PushClick(IDC_BUTTON_LEFT);  // the notice: "Start Check"
    Command(ID_USB_MOUNTED_AT_PC);
    WaitForRead();
    ASSERT_EQ(3, QL().m_PerformanceLists.List().GetCount());
    ASSERT_TRUE(QL().m_PerformanceLists.IsModified());

    // "Save Performance List As ...".
    const std::string saved = m_Vexa.World().File("Saved.ups");
    m_Vexa.World().FileDialogs().PushChoice(saved);
    Command(ID_PERFORMANCE_SAVE_AS);
    EXPECT_EQ(NameList({"Piano", "Strings", "Organ"}), ReadNames(saved));
    EXPECT_FALSE(QL().m_PerformanceLists.IsModified());

    // Quit: the one question, and the program ends.
    m_Vexa.Boxes().Clear();
    m_Vexa.Boxes().Push(IDYES);
    Frame()->close();
    Settle();
    ASSERT_EQ(1u, m_Vexa.Boxes().Count()) << m_Vexa.Boxes().LastText();
    EXPECT_EQ("Do you really want to quit?", m_Vexa.Boxes().LastText());
    EXPECT_EQ(TASK_CLOSING, App().m_TaskState.load());
}

// "Zorvan QL 3 ..." of the Performances menu: the box about the file format that the QL 3 shares
// with the QL-4m names the QL-3 in its title. The manager's list is then one made for the QL-3, and
// the menu's check mark, which marks the model of that list, moves from QL 4m to QL 3; with the
// QL-3 not enabled, the program says so instead of opening the manager.
TEST_F(PerformanceManagerTest, TheQL3FormatBoxNamesTheQL3AndTheMarkFollowsTheListsModel)
{
    CAppCommands* commands = m_App->GetCommands();
    CCommandActions& actions = commands->GetActions();
    QAction* ql3 = actions.Find(ID_PERFORMANCE_NEW_QL3);
    QAction* ql4m = actions.Find(ID_PERFORMANCE_NEW_QL4M);
    ASSERT_TRUE(ql3 && ql4m);
    ql4m->trigger();
    Settle();
    ASSERT_TRUE(App().IsPerformanceListManagerOpen());
    commands->UpdateActions();
    EXPECT_TRUE(ql4m->isChecked());
    EXPECT_FALSE(ql3->isChecked());

    QString title;
    m_Vexa.World().Modals().Push([&title](QDialog* box) {
        title = box->windowTitle();
        GrabWindow(box, "performance-list-format-ql3");
        ClickDlgItem(box, IDC_BUTTON_CENTRE);  // "Ok"
    });
    m_Vexa.Boxes().Clear();
    ql3->trigger();
    Settle();
    EXPECT_EQ(title.toStdString(), "File Format of Performance Lists in Zorvan QL-3");
    ASSERT_EQ(1u, m_Vexa.Boxes().Count());
    EXPECT_EQ(m_Vexa.Boxes().LastText(),
              "The data format of the currently loaded performance\nlist is valid for the Zorvan QL-3.\n"
              "Currently this instrument is not activated in VEXA.\nPlease activate this instrument and try it again!");
    commands->UpdateActions();
    EXPECT_TRUE(ql3->isChecked());
    EXPECT_FALSE(ql4m->isChecked());
    EXPECT_EQ(App().m_PerformanceTransfer.GetPerformanceListModel(), 2);
}
