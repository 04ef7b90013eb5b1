// The performance-list commands through the command table: each id reaches the transfer, and the
// update handlers enable and check the menu actions.
#include <gtest/gtest.h>

#include <QAction>

#include "app/arranger/CPerformanceLists.h"
#include "app/arranger/PerformanceTransfer.h"
#include "app/ui/dialogs/PerformanceCommands.h"
#include "platform/ui/CCmdUI.h"
#include "tests/app/arranger/FakeArrangerApplication.h"

namespace {

class PerformanceCommandTable : public ::testing::Test {
protected:
    // The action of an id after its update handler ran.
    void Update(UINT id)
    {
        CCmdUI ui(id, &m_Action);
        ui.DoUpdate(&m_Commands, TRUE);
    }

    FakeArrangerApplication m_App;
    CPerformanceLists m_Lists;
    CPerformanceTransfer m_Transfer{&m_App};
    CPerformanceCommands m_Commands{&m_Transfer};
    QAction m_Action{nullptr};
};

TEST_F(PerformanceCommandTable, EveryCommandHasAHandlerAndAnUpdate)
{
    for (UINT id : {ID_PERFORMANCE_NEW_QL3, ID_PERFORMANCE_NEW_QL4M, ID_PERFORMANCE_NEW_QL6, ID_PERFORMANCE_LOAD,
                    ID_PERFORMANCE_SAVE_AS, ID_PERFORMANCE_MANAGER, ID_PERFORMANCE_READ, ID_USB_MOUNTED_AT_QL,
                    ID_USB_MOUNTED_AT_PC}) {
        EXPECT_TRUE(m_Commands.HasCommandHandler(id)) << id;
        CCmdUI ui(id, &m_Action);
        EXPECT_TRUE(m_Commands.OnUpdateCmdUI(&ui)) << id;
    }
    EXPECT_FALSE(m_Commands.HasCommandHandler(ID_ALWAYS_ENABLED));
    m_Action.setEnabled(false);
    Update(ID_ALWAYS_ENABLED);
    EXPECT_TRUE(m_Action.isEnabled());
}

TEST_F(PerformanceCommandTable, UpdatesFollowTheListsAndTheModel)
{
    m_App.m_AppLists = &m_Lists;
    // Loading is always possible; the manager needs entries; nothing needs a single arranger here.
    Update(ID_PERFORMANCE_LOAD);
    EXPECT_TRUE(m_Action.isEnabled());
    Update(ID_PERFORMANCE_MANAGER);
    EXPECT_FALSE(m_Action.isEnabled());
    for (UINT id : {ID_PERFORMANCE_SAVE_AS, ID_PERFORMANCE_READ, ID_USB_MOUNTED_AT_QL, ID_USB_MOUNTED_AT_PC}) {
        m_Action.setEnabled(true);
        Update(id);
        EXPECT_FALSE(m_Action.isEnabled()) << id;
    }
    // The model's entry is checked.
    struct Case {
        UINT id;
        int model;
    };
    for (const Case c : {Case{ID_PERFORMANCE_NEW_QL4M, 1}, Case{ID_PERFORMANCE_NEW_QL3, 2}, Case{ID_PERFORMANCE_NEW_QL6, 3}}) {
        m_Transfer.SetPerformanceListModel(c.model);
        for (UINT id : {ID_PERFORMANCE_NEW_QL4M, ID_PERFORMANCE_NEW_QL3, ID_PERFORMANCE_NEW_QL6}) {
            Update(id);
            EXPECT_EQ(id == c.id, m_Action.isChecked()) << id << " model " << c.model;
        }
    }
}

TEST_F(PerformanceCommandTable, ANewListForAnUnknownModelKeepsTheModel)
{
    m_App.m_AppLists = &m_Lists;
    m_Transfer.SetPerformanceListModel(2);
    EXPECT_TRUE(m_Commands.OnCmdMsg(ID_PERFORMANCE_NEW_QL6));
    ASSERT_FALSE(m_App.Boxes().empty());
    EXPECT_EQ("Cannot create new performance list\nbecause type of instrument is not known!", m_App.Boxes().back().text);
    EXPECT_EQ(2, m_Transfer.GetPerformanceListModel());
    EXPECT_TRUE(m_App.m_ManagerShown.empty());
    // The QL-3 entry tells first that QL-3 and QL-4m lists share their format.
    EXPECT_TRUE(m_Commands.OnCmdMsg(ID_PERFORMANCE_NEW_QL3));
    EXPECT_EQ(std::vector<int>{8}, m_App.Notices());
}

} // namespace
