// What the Performance List Manager does with its list: copies and moves of the selected
// performances to every kind of place (each record's bytes go with it, nothing is lost), the
// buttons by mode and selection, the rows and the caption.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/arranger/CPerformanceLists.h"
#include "app/arranger/PerformanceListManager.h"
#include "tests/app/arranger/ArrangerTestSupport.h"

namespace {

// Works on a bare list with no instrument model; the application is a fake one.
class ManagerEdits : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_List.SetFormat(32, 1252);
        // The three name fields get 256 each. Fill clears the list without setting the format or
        // these fields again, so it relies on this setup.
        const int lengths[3] = {256, 256, 256};
        m_List.SetNameFields(lengths, PERFORMANCE_FIELD_OFFSETS);
    }
    void Fill(const std::vector<std::string>& names)
    {
        m_List.Clear();
        for (size_t i = 0; i < names.size(); ++i) {
            QL_PERFORMANCE record{};
            // Marks the record with its 1-based starting place, so six names give A1 to F6. The
            // mark sits in the record's bytes, apart from the name.
            record.Bytes[300] = static_cast<BYTE>(i + 1);
            ASSERT_EQ(static_cast<int>(i), m_List.InsertPerformance(names[i].c_str(), &record, nullptr, nullptr,
                                                                    INSERT_AT_TAIL, 0, &m_App));
        }
    }
    // Each record as its name and the mark of where it came from.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int i = 0; i < m_List.GetCount(); ++i) {
            CString name;
            m_List.GetFieldText(i, &name, PERFORMANCE_FIELD_NAME);
            // Joining name and mark shows whether they stayed together: a B that picked up the
            // bytes of E would read B5 and not B2.
            rows.push_back(std::string(name) + std::to_string(m_List.GetRecord(i)->Bytes[300]));
        }
        return rows;
    }

    FakeArrangerApplication m_App;
    CPerformanceList m_List;
};

using RowList = std::vector<std::string>;

} // namespace

TEST_F(ManagerEdits, kCopyMove)
{
    struct Case {
        const char* what;
        // Indices are 0-based here, while the texts in what count from 1: {2,5} is {1, 4}.
        std::vector<int> selected;
        bool move;
        int mode;
        int position;  // 0-based, as the name dialog gives it
        RowList expected;
    };
    // In a move the position counts among the rows that remain once the selected ones are taken
    // out. Moving {1} to 3 leaves B C D E F, and place 2 there puts A after C. For {4,5} to the
    // last, only four rows remain, so position 5 means the end. A copy past the end is likewise
    // appended. Copies carry their source's mark, so B2 appears twice.
    const Case kCopyMove[] = {
        {"{2,5} to 1", {1, 4}, true, INSERT_AT_POSITION, 0, {"B2", "E5", "A1", "C3", "D4", "F6"}},
        {"{4,5} to the last", {3, 4}, true, INSERT_AT_POSITION, 5, {"A1", "B2", "C3", "F6", "D4", "E5"}},
        {"{1,3} to the last", {0, 2}, true, INSERT_AT_POSITION, 5, {"B2", "D4", "E5", "F6", "A1", "C3"}},
        {"{6} to 1", {5}, true, INSERT_AT_POSITION, 0, {"F6", "A1", "B2", "C3", "D4", "E5"}},
        {"{1} to 3", {0}, true, INSERT_AT_POSITION, 2, {"B2", "C3", "A1", "D4", "E5", "F6"}},
        {"{5,6} to the head", {4, 5}, true, INSERT_AT_HEAD, 0, {"E5", "F6", "A1", "B2", "C3", "D4"}},
        {"{1,2} to the tail", {0, 1}, true, INSERT_AT_TAIL, 0, {"C3", "D4", "E5", "F6", "A1", "B2"}},
        {"{6,1} alphabetically", {5, 0}, true, INSERT_ALPHABETICALLY, 0, {"A1", "B2", "C3", "D4", "E5", "F6"}},
        {"copy {2,5} to 1", {1, 4}, false, INSERT_AT_POSITION, 0,
         {"B2", "E5", "A1", "B2", "C3", "D4", "E5", "F6"}},
        {"copy {6} past the end", {5}, false, INSERT_AT_POSITION, 9, {"A1", "B2", "C3", "D4", "E5", "F6", "F6"}},
        {"copy {1,2} to the tail", {0, 1}, false, INSERT_AT_TAIL, 0,
         {"A1", "B2", "C3", "D4", "E5", "F6", "A1", "B2"}},
        {"copy {3} alphabetically", {2}, false, INSERT_ALPHABETICALLY, 0,
         {"A1", "B2", "C3", "C3", "D4", "E5", "F6"}},
    };
    for (const Case& c : kCopyMove) {
        SCOPED_TRACE(c.what);
        // The list is filled afresh for each row, so no case depends on the one before.
        Fill({"A", "B", "C", "D", "E", "F"});
        EXPECT_EQ(0, CopyOrMovePerformances(&m_List, c.selected, c.move, c.mode, c.position, &m_App));
        EXPECT_EQ(c.expected, Rows());
    }
    // A record that cannot be read: "Internal error!" and nothing lost.
    Fill({"A", "B"});
    // Index 7 does not exist in a list of two. This is tried as a move because a move also
    // deletes, and nothing may be deleted when the read fails.
    EXPECT_EQ(1, CopyOrMovePerformances(&m_List, {7}, true, INSERT_AT_HEAD, 0, &m_App));
    EXPECT_EQ(RowList({"A1", "B2"}), Rows());
}

TEST_F(ManagerEdits, ButtonsRowsAndCaption)
{
    struct Buttons {
        int mode, selected;
        // The buttons that must be usable; each other one must be disabled or hidden.
        std::vector<int> enabled;
    };
    // The counts stand for none, one and several selected. Sending, renaming and loading into the
    // arranger need exactly one row, while copying, moving, deleting and exporting the selection
    // take one or more.
    const Buttons kManagerControls[] = {
        {MANAGER_MODE_FILE, 0, {MANAGER_ADD, MANAGER_LOAD_LIST, MANAGER_SAVE_LIST, MANAGER_IMPORT_LIST, MANAGER_EXPORT_LIST}},
        {MANAGER_MODE_FILE, 1, {MANAGER_SEND, MANAGER_ADD, MANAGER_COPY, MANAGER_MOVE, MANAGER_RENAME, MANAGER_DELETE,
                                MANAGER_EXPORT_SELECTED, MANAGER_LOAD_LIST, MANAGER_SAVE_LIST, MANAGER_IMPORT_LIST,
                                MANAGER_EXPORT_LIST}},
        {MANAGER_MODE_FILE, 2, {MANAGER_COPY, MANAGER_MOVE, MANAGER_DELETE, MANAGER_EXPORT_SELECTED, MANAGER_LOAD_LIST,
                                MANAGER_SAVE_LIST, MANAGER_IMPORT_LIST, MANAGER_EXPORT_LIST}},
        {MANAGER_MODE_NAMES, 0, {MANAGER_RELOAD}},
        {MANAGER_MODE_NAMES, 1, {MANAGER_RELOAD, MANAGER_LOAD_IN_ARRANGER}},
        {MANAGER_MODE_NAMES, 3, {MANAGER_RELOAD}},
    };
    for (const Buttons& b : kManagerControls) {
        SCOPED_TRACE(b.mode * 10 + b.selected);
        MANAGER_BUTTON_STATE states[MANAGER_BUTTONS];
        GetManagerButtonStates(b.mode, b.selected, states);
        for (int button = 0; button < MANAGER_BUTTONS; ++button) {
            // These two buttons belong to the names mode and the rest to the file mode, so a
            // button is shown exactly when both sides of the comparison below agree.
            const bool names = button == MANAGER_RELOAD || button == MANAGER_LOAD_IN_ARRANGER;
            EXPECT_EQ(names == (b.mode == MANAGER_MODE_NAMES), states[button].shown) << button;
            const bool enabled = std::find(b.enabled.begin(), b.enabled.end(), button) != b.enabled.end();
            // A hidden button counts as not enabled, whatever its enabled flag holds.
            EXPECT_EQ(enabled, states[button].shown && states[button].enabled) << button;
        }
    }
    Fill({"Piano", "Strings"});
    // A row is a tab, the 1-based number in three digits, a tab and the name.
    EXPECT_EQ((std::vector<CString>{"\t001\tPiano", "\t002\tStrings"}), ManagerRows(MANAGER_MODE_FILE, &m_List, nullptr));
    EXPECT_TRUE(ManagerRows(MANAGER_MODE_FILE, nullptr, nullptr).empty());
    EXPECT_EQ("Performance List Manager", std::string(ManagerCaption(&m_List)));
    // The caption takes only the file name from the path, not the folders.
    m_List.SetPath("/any/folder/Live.ups");
    EXPECT_EQ("Performance List Manager - Live.ups", std::string(ManagerCaption(&m_List)));
    CPerformanceLists names;
    names.SetReceivedName(0, "First");
    names.SetReceivedName(1, "Second");
    // In names mode the rows come from the received names, so the list may be null. Index 1 is
    // shown as 002.
    const std::vector<CString> rows = ManagerRows(MANAGER_MODE_NAMES, nullptr, &names);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ("\t002\tSecond", std::string(rows[1]));
}
