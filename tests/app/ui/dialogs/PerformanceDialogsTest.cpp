// The performance-name dialog (586) and the external-style notices (646, 647, 797), driven through
// their controls (offscreen Qt); with VEXA_SHOTS_DIR set, their pictures are saved there.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "app/arranger/PerformanceRecord.h"
#include "app/ui/dialogs/CDialogExStylesQL.h"
#include "app/ui/dialogs/CDialogExStylesReminder.h"
#include "app/ui/dialogs/CDialogParaNamePerform.h"
#include "app/ui/dialogs/PerformanceDialogIds.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/Screenshot.h"

namespace {

// qobject_cast gives null when the control is not a line edit, and callers use the result
// unchecked, so the id must belong to a line edit of that window.
QLineEdit* Edit(QWidget* window, int id)
{
    return qobject_cast<QLineEdit*>(FindDlgItem(window, id));
}

// The same rule holds here: the id must name a radio button, because the result is dereferenced at
// once.
QRadioButton* Radio(QWidget* window, int id)
{
    return qobject_cast<QRadioButton*>(FindDlgItem(window, id));
}

} // namespace

// The position is counted from 0 in the object and from 1 in the edit field. The 2 passed in is
// shown as "3", and a typed "7" comes back as 6.
TEST(PerformanceNameDialog, ShowsTheNameModeAndPositionAndTakesThemOnOk)
{
    // Mode 1 starts with the tail button checked, and in that mode the position field is disabled
    // although it already shows a number.
    CDialogParaNamePerform dialog("Ballad Piano", 1, 2, 10, true);
    EXPECT_EQ(2, dialog.GetPosition());
    ModalScript script;
    QString title, name, position;
    bool tailChecked = false, positionEnabled = true, groupVisible = false;
    // The step has to be queued before DoModal(), which blocks until the dialog closes. It
    // captures by reference, so what it reads can be checked afterwards.
    script.Push([&](QDialog* window) {
        title = window->windowTitle();
        name = Edit(window, IDC_PERFORMANCE_NAME)->text();
        position = Edit(window, IDC_INSERT_POSITION)->text();
        tailChecked = Radio(window, IDC_INSERT_AT_TAIL)->isChecked();
        positionEnabled = Edit(window, IDC_INSERT_POSITION)->isEnabled();
        // isVisible() is true only while the window itself is shown, so it must be read in here
        // and not after DoModal() has returned.
        groupVisible = FindDlgItem(window, IDC_INSERT_MODE_GROUP)->isVisible();
        window->adjustSize();
        GrabWindow(window, "performance-name");
        Edit(window, IDC_PERFORMANCE_NAME)->setText(QStringLiteral("Ballad Strings"));
        // click() acts like a user's click and emits clicked(), which setChecked() would not. The
        // position field has to be enabled right after it.
        Radio(window, IDC_INSERT_AT_POSITION)->click();
        EXPECT_TRUE(Edit(window, IDC_INSERT_POSITION)->isEnabled());
        Edit(window, IDC_INSERT_POSITION)->setText(QStringLiteral("7"));
        ClickDlgItem(window, IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(QStringLiteral("Performance"), title);
    EXPECT_EQ(QStringLiteral("Ballad Piano"), name);
    EXPECT_EQ(QStringLiteral("3"), position);
    EXPECT_TRUE(tailChecked);
    EXPECT_FALSE(positionEnabled);
    EXPECT_TRUE(groupVisible);
    EXPECT_STREQ("Ballad Strings", dialog.m_Name);
    // Mode 3 is insertion at a given position, the choice made by the radio click. It replaces the
    // initial mode 1.
    EXPECT_EQ(3, dialog.m_Mode);
    EXPECT_EQ(6, dialog.GetPosition());
}

// The limits are 1 and the count, here 10. "11" raises the message and leaves the dialog open;
// "10", the last valid entry, closes it and is stored as 9.
TEST(PerformanceNameDialog, APositionBeyondTheCountIsRefusedByTheRangeCheck)
{
    ScriptedMessageBoxes boxes;
    CDialogParaNamePerform dialog("Live", 3, 0, 10, true);
    ModalScript script;
    bool stillOpen = false;
    script.Push([&](QDialog* window) {
        Edit(window, IDC_INSERT_POSITION)->setText(QStringLiteral("11"));
        ClickDlgItem(window, IDOK);
        // Read between the two OK clicks, since the second one closes the window and the refusal
        // could no longer be seen.
        stillOpen = window->isVisible();
        Edit(window, IDC_INSERT_POSITION)->setText(QStringLiteral("10"));
        ClickDlgItem(window, IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_TRUE(stillOpen);
    // Exactly one box: the refused "11" raised it, and the accepted "10" added none.
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("Please enter an integer between 1 and 10.", boxes.LastText());
    EXPECT_EQ(9, dialog.GetPosition());
}

// Mode 4 shows the dialog without the insert choices. Mode and position must then come back as
// they went in, 4 and 5.
TEST(PerformanceNameDialog, RenameOnlyHidesTheInsertModesAndAFixedNameCannotBeEdited)
{
    ModalScript script;
    // Both flags start as true, the opposite of what is expected, so the checks fail if a step
    // never runs.
    bool headVisible = true, nameEnabled = true;
    script.Push([&](QDialog* window) {
        headVisible = Radio(window, IDC_INSERT_AT_HEAD)->isVisible();
        window->adjustSize();
        GrabWindow(window, "performance-rename");
        ClickDlgItem(window, IDOK);
    });
    PERFORMANCE_NAME_REQUEST request;
    request.name = "Old Name";
    request.mode = 4;
    request.position = 5;
    request.count = 9;
    EXPECT_TRUE(RunPerformanceNameDialog(&request));
    EXPECT_FALSE(headVisible);
    EXPECT_EQ(4, request.mode);
    EXPECT_EQ(5, request.position);

    // Each dialog run takes its own step, so the second run needs another one.
    script.Push([&](QDialog* window) {
        nameEnabled = Edit(window, IDC_PERFORMANCE_NAME)->isEnabled();
        SendKey(window, Qt::Key_Escape);
    });
    // The request is reused: count and position stay from the first run, and only the editable
    // flag and the mode change.
    request.nameEditable = false;
    request.mode = 3;
    EXPECT_FALSE(RunPerformanceNameDialog(&request));
    EXPECT_FALSE(nameEnabled);
}

// The tick is handed back through the pointer, and the return value tells only how the notice was
// closed.
TEST(ExternalStyleNotice, ShowsItsLinesAndHandsBackTheBox)
{
    ModalScript script;
    QString title;
    QStringList lines;
    QString box;
    script.Push([&](QDialog* window) {
        title = window->windowTitle();
        for (QLabel* label : window->findChildren<QLabel*>())
            lines << label->text();
        box = qobject_cast<QCheckBox*>(FindDlgItem(window, IDC_DONT_SHOW_AGAIN))->text();
        GrabWindow(window, "external-styles-ql");
        qobject_cast<QCheckBox*>(FindDlgItem(window, IDC_DONT_SHOW_AGAIN))->setChecked(true);
        ClickDlgItem(window, IDOK);
    });
    bool dontShow = false;
    EXPECT_EQ(IDOK, RunExternalStyleNotice(&dontShow));
    EXPECT_TRUE(dontShow);
    EXPECT_EQ(QStringLiteral("External Styles"), title);
    EXPECT_EQ(4, lines.size());
    // The two spaces after "from" belong to the dialog's text, and the comparison is exact.
    EXPECT_TRUE(lines.contains(QStringLiteral("this information cannot be sent via MIDI from  the QL to MIRUVO.")));
    EXPECT_EQ(QStringLiteral("Do not show this message again when an external style is selected"), box);
    // Closed without the box: shown again next time.
    script.Push([](QDialog* window) { ClickDlgItem(window, IDOK); });
    // dontShow is still true from the first run, so this also shows that an unticked box
    // overwrites it with false.
    EXPECT_EQ(IDOK, RunExternalStyleNotice(&dontShow));
    EXPECT_FALSE(dontShow);
}

// Here the whole list of labels is compared, so their order and number count too, as do the
// trailing and double spaces.
TEST(ExternalStyleSendNotice, ShowsItsLinesAndHandsBackTheBox)
{
    ModalScript script;
    QString title;
    QStringList lines;
    script.Push([&](QDialog* window) {
        title = window->windowTitle();
        for (QLabel* label : window->findChildren<QLabel*>())
            lines << label->text();
        GrabWindow(window, "external-styles-miruvo");
        qobject_cast<QCheckBox*>(FindDlgItem(window, IDC_DONT_SHOW_AGAIN))->setChecked(true);
        ClickDlgItem(window, IDOK);
    });
    bool dontShow = false;
    EXPECT_EQ(IDOK, RunExternalStyleSendNotice(&dontShow));
    EXPECT_TRUE(dontShow);
    EXPECT_EQ(QStringLiteral("External Styles"), title);
    const QStringList expected = {QStringLiteral("You selected an external style from the USB stick. "),
                                  QStringLiteral("Due to limitations in the MIDI implementation of the QL, "),
                                  QStringLiteral("this information cannot be sent via MIDI from MIRUVO to the QL."),
                                  QStringLiteral("So you have to select the  same style in the QL manually.")};
    EXPECT_EQ(expected, lines);
    // Closed by Escape with the box ticked: not taken.
    script.Push([](QDialog* window) {
        qobject_cast<QCheckBox*>(FindDlgItem(window, IDC_DONT_SHOW_AGAIN))->setChecked(true);
        SendKey(window, Qt::Key_Escape);
    });
    // The flag enters as true and the box is ticked, yet Escape must leave false: a tick counts
    // only together with OK.
    EXPECT_EQ(IDCANCEL, RunExternalStyleSendNotice(&dontShow));
    EXPECT_FALSE(dontShow);
}

// The result is the number of the button, 1 or 2, and the tick comes back separately through the
// pointer.
TEST(ExternalStyleReminder, NamesBothStylesAndAnswersByItsButtons)
{
    ModalScript script;
    QString external, internal, title;
    script.Push([&](QDialog* window) {
        title = window->windowTitle();
        external = Edit(window, IDC_REMINDER_EXTERNAL)->text();
        internal = Edit(window, IDC_REMINDER_INTERNAL)->text();
        window->adjustSize();
        GrabWindow(window, "external-styles-reminder");
        ClickDlgItem(window, 1);
    });
    // Starts as true so that the false expected after an unticked run must have been written by
    // the call.
    bool remember = true;
    EXPECT_EQ(1, RunExternalStyleReminder("Rock/Groove.stl", "Pop Ballad", &remember));
    EXPECT_FALSE(remember);
    EXPECT_EQ(QStringLiteral("Reminder"), title);
    EXPECT_EQ(QStringLiteral("Rock/Groove.stl"), external);
    EXPECT_EQ(QStringLiteral("Pop Ballad"), internal);

    script.Push([](QDialog* window) {
        qobject_cast<QCheckBox*>(FindDlgItem(window, IDC_DONT_SHOW_AGAIN))->setChecked(true);
        ClickDlgItem(window, 2);
    });
    EXPECT_EQ(2, RunExternalStyleReminder("A", "B", &remember));
    EXPECT_TRUE(remember);
    // Escape counts as the internal style.
    script.Push([](QDialog* window) { SendKey(window, Qt::Key_Escape); });
    EXPECT_EQ(2, RunExternalStyleReminder("A", "B", &remember));
}
