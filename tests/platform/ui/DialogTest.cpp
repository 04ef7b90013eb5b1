/*
 * Drives dialogs and a painted window through their whole life: creation, data exchange, commands,
 * timers, closing and painting. DoModal blocks, so each modal test first queues steps in a
 * ModalScript, which then act on the window from inside the call. Modeless tests use Create and
 * DestroyWindow and pump events themselves. Public counters in the test classes record which
 * overrides ran, and the tests compare them afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/ui/Ui.h"
#include "tests/support/UiTestApp.h"

namespace {

// Processes events until the condition holds or a second has passed.
template <class Condition>
bool ProcessUntil(Condition condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    // The condition is asked once more, so one that came true in the last round of events still
    // counts when the time is up.
    return condition();
}

class CTestDialog : public CDialog {
public:
    CTestDialog() : CDialog(500) {}

    CString m_Name;
    int m_Check = 0;
    int m_Actions = 0;
    int m_Inits = 0;
    int m_Destroys = 0;
    int m_Ticks = 0;
    // A control held by value: the exchange puts it in the place of the static built with id 1001,
    // and it outlives every window it is used in.
    CStatic m_Title;

protected:
    void BuildDialog() override
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(AddControl<CStatic>(1001, "Title"));
        layout->addWidget(AddControl<CEdit>(1002));
        layout->addWidget(AddControl<QCheckBox>(1003, "Check"));
        // The static inside has the group box between it and the dialog, so a lookup by id must
        // search deeper than direct children.
        auto* group = new QGroupBox(QStringLiteral("Group"), this);
        auto* inside = new QHBoxLayout(group);
        inside->addWidget(AddControl<CStatic>(1004, "Inside"));
        layout->addWidget(group);
        layout->addWidget(AddButton(1005, "Action"));
        layout->addWidget(AddButton(IDOK, "OK", true));
        layout->addWidget(AddButton(IDCANCEL, "Cancel"));
    }
    BOOL OnInitDialog() override
    {
        ++m_Inits;
        return CDialog::OnInitDialog();
    }
    // One function serves both directions: members fill the controls when the dialog opens, and OK
    // writes the controls back. Cancel leaves the members alone.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, 1001, m_Title);
        DDX_Text(dx, 1002, m_Name);
        DDX_Check(dx, 1003, m_Check);
    }
    void OnDestroy() override { ++m_Destroys; }
    void OnTimer(UINT_PTR id) override
    {
        if (id == 7)
            ++m_Ticks;
    }
    void OnAction() { ++m_Actions; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
    ON_BN_CLICKED(1005, OnAction)
END_MESSAGE_MAP()

// A dialog that refuses OK and Cancel, as some information windows do.
class CStubbornDialog : public CDialog {
public:
    CStubbornDialog() : CDialog(501) {}
    int m_Refused = 0;

protected:
    void BuildDialog() override
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(AddButton(1600, "Close"));
    }
    // Neither override calls the base class, so OK and Cancel only raise the count and the window
    // stays open. Button 1600 is the one way out, through EndDialog in OnClose.
    void OnOK() override { ++m_Refused; }
    void OnCancel() override { ++m_Refused; }
    void OnClose() { EndDialog(IDOK); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CStubbornDialog, CDialog)
    ON_BN_CLICKED(1600, OnClose)
END_MESSAGE_MAP()

}  // namespace

TEST(Dialog, DataExchangeRunsBothWaysWithWindows1252Text)
{
    CTestDialog dialog;
    // In Windows-1252, \xEB is ë and \x80 is the euro sign; the edit must show both as Unicode.
    dialog.m_Name = "Zo\xEB \x80";
    dialog.m_Check = 1;
    ModalScript script;
    QString shown;
    bool checked = false;
    // The step captures locals by reference, which works because it runs during DoModal below,
    // while they still exist.
    script.Push([&](QDialog* window) {
        auto* edit = qobject_cast<QLineEdit*>(FindDlgItem(window, 1002));
        ASSERT_NE(edit, nullptr);
        shown = edit->text();
        checked = dialog.IsDlgButtonChecked(1003) == BST_CHECKED;
        edit->setText(QString::fromUtf8("\xC3\x84 \xE2\x80\x9Cq\xE2\x80\x9D"));  // Ä “q”
        dialog.CheckDlgButton(1003, BST_UNCHECKED);
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, QString::fromUtf8("Zo\xC3\xAB \xE2\x82\xAC"));
    EXPECT_TRUE(checked);
    // The typed text returns as single bytes: Ä is \xC4 and the curly quotes are \x93 and \x94.
    EXPECT_STREQ(dialog.m_Name, "\xC4 \x93q\x94");
    EXPECT_EQ(dialog.m_Check, 0);
    EXPECT_EQ(script.Unanswered(), 0);
}

TEST(Dialog, CancelAndEscapeKeepTheMembers)
{
    CTestDialog dialog;
    dialog.m_Name = "kept";
    ModalScript script;
    // Each DoModal takes one step: the first edits the text and leaves by Escape, the second
    // clicks Cancel.
    script.Push([](QDialog* window) {
        qobject_cast<QLineEdit*>(FindDlgItem(window, 1002))->setText(QStringLiteral("changed"));
        SendKey(window, Qt::Key_Escape);
    });
    script.Push([](QDialog* window) { ClickDlgItem(window, IDCANCEL); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_STREQ(dialog.m_Name, "kept");
}

TEST(Dialog, EnterPressesTheDefaultButtonAndButtonsRunTheCommandTable)
{
    CTestDialog dialog;
    ModalScript script;
    bool stillOpen = false;
    script.Push([&](QDialog* window) {
        ClickDlgItem(window, 1005);
        ClickDlgItem(window, 1005);
        // Read between the clicks and Enter, to show that a command button does not close the
        // dialog.
        stillOpen = window->isVisible();
        SendKey(window, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_Actions, 2);
    EXPECT_TRUE(stillOpen);
}

TEST(Dialog, ControlsAreFoundByIdAlsoInsideGroupBoxes)
{
    CTestDialog dialog;
    ASSERT_TRUE(dialog.Create(500));
    EXPECT_NE(dialog.GetDlgItem(1004), nullptr);
    EXPECT_NE(dialog.GetDlgItemAs<CEdit>(1002), nullptr);
    // The typed lookup checks the control's class, so a known id of the wrong kind gives null just
    // like an unknown one.
    EXPECT_EQ(dialog.GetDlgItemAs<CEdit>(1001), nullptr);  // a static, not an edit
    EXPECT_EQ(dialog.GetDlgItem(9999), nullptr);
    CString text;
    dialog.GetDlgItemText(1004, text);
    EXPECT_STREQ(text, "Inside");
    dialog.DestroyWindow();
}

TEST(Dialog, MemberControlTakesOverItsControlForEachCreation)
{
    CTestDialog dialog;
    ASSERT_TRUE(dialog.Create(500));
    // The lookup must return the member's own address, not the placeholder from BuildDialog.
    EXPECT_EQ(dialog.GetDlgItem(1001), static_cast<QWidget*>(&dialog.m_Title));
    EXPECT_EQ(dialog.m_Title.GetSafeHwnd(), &dialog.m_Title);
    EXPECT_EQ(dialog.m_Title.text(), QStringLiteral("Title"));
    EXPECT_EQ(dialog.m_Title.GetDlgCtrlID(), 1001);

    EXPECT_TRUE(dialog.DestroyWindow());
    // A second destroy finds no window and returns false, and OnDestroy is not run again:
    // m_Destroys stays at 1.
    EXPECT_FALSE(dialog.DestroyWindow());
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    EXPECT_EQ(dialog.m_Title.GetSafeHwnd(), nullptr);
    // The member must be detached by now: a Qt parent deletes its children, and m_Title is part of
    // the dialog object, not a heap allocation.
    EXPECT_EQ(dialog.m_Title.parentWidget(), nullptr);
    EXPECT_EQ(dialog.GetDlgItem(1002), nullptr);
    EXPECT_EQ(dialog.m_Destroys, 1);

    ASSERT_TRUE(dialog.Create(500));
    // Creating over a live window fails without another OnInitDialog, so m_Inits is 2 for the two
    // windows really made.
    EXPECT_FALSE(dialog.Create(500));
    EXPECT_EQ(dialog.m_Inits, 2);
    EXPECT_EQ(dialog.GetDlgItem(1001), static_cast<QWidget*>(&dialog.m_Title));
    EXPECT_NE(dialog.GetDlgItem(1002), nullptr);
    dialog.DestroyWindow();
}

TEST(Dialog, WindowTimersRunWhileTheWindowExists)
{
    CTestDialog dialog;
    EXPECT_EQ(dialog.SetTimer(7, 5), 0u);  // no window yet
    ASSERT_TRUE(dialog.Create(500));
    EXPECT_EQ(dialog.SetTimer(7, 5), 7u);
    EXPECT_TRUE(ProcessUntil([&] { return dialog.m_Ticks >= 2; }));
    EXPECT_TRUE(dialog.KillTimer(7));
    // Killing a timer that is no longer running returns false.
    EXPECT_FALSE(dialog.KillTimer(7));
    int ticks = dialog.m_Ticks;
    QApplication::processEvents(QEventLoop::AllEvents, 30);
    EXPECT_EQ(dialog.m_Ticks, ticks);

    // The timer is left running on purpose, so that only destroying the window can end it.
    dialog.SetTimer(7, 5);
    dialog.DestroyWindow();
    ticks = dialog.m_Ticks;
    QElapsedTimer wait;
    wait.start();
    // Thirty milliseconds is six periods of the 5 ms timer, long enough for a surviving one to
    // tick.
    while (wait.elapsed() < 30)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(dialog.m_Ticks, ticks);
}

TEST(Dialog, ScriptClosesWindowsItCannotAnswer)
{
    CStubbornDialog stubborn;
    {
        ModalScript script(200);
        // All three attempts end in OnOK or OnCancel, so m_Refused reaches 3 with the window still
        // open. The script then closes it itself, which gives IDCANCEL and one overrun.
        script.Push([](QDialog* window) {
            SendKey(window, Qt::Key_Escape);
            SendKey(window, Qt::Key_Return);
            window->close();
        });
        EXPECT_EQ(stubborn.DoModal(), IDCANCEL);
        EXPECT_EQ(script.Overrun(), 1);
        EXPECT_EQ(stubborn.m_Refused, 3);
    }
    {
        // With no step queued, the window is closed with IDCANCEL, counted as unanswered, and its
        // title is recorded.
        ModalScript script;
        EXPECT_EQ(stubborn.DoModal(), IDCANCEL);
        EXPECT_EQ(script.Unanswered(), 1);
        ASSERT_EQ(script.Titles().size(), 1u);
    }
    ModalScript script;
    // The scripted click on 1600 reaches OnClose, so the result is IDOK this time.
    script.PushClick(1600);
    EXPECT_EQ(stubborn.DoModal(), IDOK);
}

namespace {

// A plain window that erases in red and paints a blue square.
class CPaintedWnd : public CWndT<QWidget> {
public:
    int m_Erased = 0;

protected:
    BOOL OnEraseBkgnd(CDC* dc) override
    {
        ++m_Erased;
        dc->FillSolidRect(0, 0, width(), height(), RGB(255, 0, 0));
        // TRUE reports the background as done.
        return TRUE;
    }
    void OnPaint() override
    {
        CPaintDC dc(this);
        // The square covers pixels 10 to 14 both ways, so (12, 12) lies inside it and (0, 0) keeps
        // the erase colour.
        dc.FillSolidRect(10, 10, 5, 5, RGB(0, 0, 255));
    }
};

}  // namespace

TEST(Window, PaintRunsEraseThenPaint)
{
    CPaintedWnd window;
    window.resize(40, 30);
    QImage image = window.grab().toImage();
    EXPECT_GE(window.m_Erased, 1);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    // Blue here also proves the order: an erase after the paint would have covered the square in
    // red.
    EXPECT_EQ(image.pixel(12, 12), qRgb(0, 0, 255));
}
