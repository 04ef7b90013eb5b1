/*
 * Checks how a command number finds its handler through chained message maps, and how actions
 * bound to a target mirror its state. Handlers of both target classes append to one m_Calls list
 * in the base, so a test sees which handler ran and in what order. State flows from target to
 * actions when UpdateAll runs, and a triggered action sends its command back to the target.
 */
#include <gtest/gtest.h>

#include <QAction>

#include "platform/ui/Ui.h"
#include "tests/support/UiTestApp.h"

namespace {

class CBaseTarget : public CCmdTarget {
public:
    std::vector<std::string> m_Calls;

protected:
    void OnBaseA() { m_Calls.push_back("base A"); }
    void OnBaseOnly() { m_Calls.push_back("base only"); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseTarget, CCmdTarget)
    ON_COMMAND(100, OnBaseA)
    ON_COMMAND(103, OnBaseOnly)
END_MESSAGE_MAP()

class CTarget : public CBaseTarget {
public:
    bool m_Enabled = false;
    int m_Check = 0;

protected:
    void OnA() { m_Calls.push_back("A"); }
    void OnUpdateA(CCmdUI* ui)
    {
        ui->Enable(m_Enabled);
        ui->SetCheck(m_Check);
        // Byte \x96 is the Windows-1252 en dash, so the action's text must arrive as the UTF-8
        // sequence \xE2\x80\x93.
        ui->SetText(m_Enabled ? "Stop \x96 now" : "Start");
    }
    void OnB() { m_Calls.push_back("B"); }

    DECLARE_MESSAGE_MAP()
};

// Number 100 stands in both maps and 103 only in the base map, so 100 stops at OnA while 103 falls
// through to OnBaseOnly.
BEGIN_MESSAGE_MAP(CTarget, CBaseTarget)
    ON_COMMAND(100, OnA)
    ON_UPDATE_COMMAND_UI(100, OnUpdateA)
    ON_COMMAND(101, OnB)
END_MESSAGE_MAP()

}  // namespace

TEST(CommandTable, ClassEntriesComeBeforeTheBaseClasses)
{
    CTarget target;
    EXPECT_TRUE(target.OnCmdMsg(100));
    EXPECT_TRUE(target.OnCmdMsg(103));
    EXPECT_FALSE(target.OnCmdMsg(104));
    EXPECT_EQ(target.m_Calls, (std::vector<std::string>{"A", "base only"}));
    CBaseTarget base;
    base.OnCmdMsg(100);
    EXPECT_EQ(base.m_Calls, (std::vector<std::string>{"base A"}));
}

TEST(CommandTable, ActionsRunHandlersAndTakeTheUpdateHandlersState)
{
    CTarget target;
    QObject owner;
    CCommandActions actions(&target);
    QAction* a = actions.Add(100, "A", &owner);
    QAction* b = actions.Add(101, "B", &owner);
    QAction* c = actions.Add(102, "C", &owner);
    EXPECT_EQ(actions.Find(101), b);

    actions.UpdateAll();
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(a->isChecked());
    EXPECT_EQ(a->text(), QStringLiteral("Start"));
    EXPECT_TRUE(b->isEnabled());   // handled, no update handler
    EXPECT_FALSE(c->isEnabled());  // nobody handles it

    target.m_Enabled = true;
    target.m_Check = 1;
    actions.UpdateAll();
    EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(a->isChecked());
    EXPECT_EQ(a->text(), QString::fromUtf8("Stop \xE2\x80\x93 now"));

    a->trigger();
    b->trigger();
    EXPECT_EQ(target.m_Calls, (std::vector<std::string>{"A", "B"}));

    // Deleting the action directly must also make its number unknown to the table.
    delete c;
    EXPECT_EQ(actions.Find(102), nullptr);
    actions.UpdateAll();  // a deleted action is passed over
}
