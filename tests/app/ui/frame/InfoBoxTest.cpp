/*
 * Tests the information box with its numbered cases, two small dialogs for entering a text, and
 * the message box with its own button texts. DoModal and Show block until the window closes, so
 * each test first pushes a function to a ModalScript, which runs it on the open window. That
 * function reads the controls and closes the window; results are then checked from the return
 * value and the members of the dialog. One table, Cases(), drives both the test of the looks and
 * the test of the buttons.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include "app/ui/frame/Frame.h"
#include "platform/ui/Ui.h"
#include "tests/app/ui/frame/FrameTestSupport.h"
#include "tests/support/UiTestApp.h"

namespace {

// What one case of the box must show and return. An empty button text means that the button is
// hidden, and its entry in values is then not looked at. Of the lines only those listed are
// compared, but lineCount covers the whole list.
struct InfoCase {
    int caseNumber;
    short instrument;
    const char* title;
    int lineCount;
    std::vector<std::pair<int, const char*>> lines;  // index and text of lines checked
    const char* buttons[3];
    int values[3];  // the result values of the visible buttons
    bool checkShown;
};

const std::vector<InfoCase>& Cases()
{
    // Instrument -120 goes with cases whose expected texts name no instrument. Case 3 comes twice:
    // instrument 7 is unknown to the fake application, so both names are empty and the title ends
    // in two blanks, one before the family and one between the names. Cases 9 and 10 have no texts
    // and a single button, which ends the box as Cancel.
    static const std::vector<InfoCase> cases = {
        {0, -120, "Limitation of the MIDI Implementation of the QL series", 7,
         {{0, "VEXA should send the modified equalizer settings with MIDI messages to"},
          {1, "the QL. While the MIDI Implementation of the QL supports MIDI messages"},
          {2, "for the equalizers of the song and the style parts, it is not possible to"},
          {3, "send MIDI messages for the equalizers of the tone parts (UP1, LWR, etc.). "},
          {4, ""},
          {6, "settings of the equalizer will be saved in performances generated with VEXA"}},
         {"Send anyway", "", "Do not send"}, {1, 0, 0}, true},
        {1, -120, "Limitation of the MIDI Implementation of the QL series", 7,
         {{0, "VEXA should send the modified MFX assignment settings with MIDI messages to"},
          {3, "send MIDI messages for the MFX assignments of the tone parts (UP1, LWR, etc.). "}},
         {"Send anyway", "", "Do not send"}, {1, 0, 0}, true},
        {2, -120, "Check the MIDI settings of the instrument(s)", 4,
         {{0, "Current mode of VEXA: \"Live with Arranger\""},
          {1, ""},
          {2, "Do you want to start with a check of the MIDI settings in your instrument(s)?"},
          {3, "(to be sure that the MIDI settings in your instrument support the mode of VEXA)"}},
         {"Start now", "Start later", "Start never"}, {1, 0, -1}, false},
        {3, 1, "Please Check if there is a MIDI Feedback (Loop) in instrument Zorvan QL-4m", 2,
         {{1, "and if it is enabled, please disable the MIDI THRU in the MIDI settings."}},
         {"", "Ok", ""}, {0, 1, 0}, false},
        {3, 7, "Please Check if there is a MIDI Feedback (Loop) in instrument  ", 2, {}, {"", "Ok", ""}, {0, 1, 0}, false},
        {4, -120, "Comparison of Performance Lists", 7,
         {{1, "performance list into the QL."},
          {3, "content with the performance list currently loaded in VEXA"},
          {5, "Obviuously you can only continue with your work if the performance lists"},
          {6, "in the QL and in VEXA are identical!"}},
         {"Start Check", "", "Cancel"}, {1, 0, 0}, true},
        {5, -120, "Comparison of Performance Lists", 7,
         {{1, "performance list (with the external styles) into the QL."},
          {3, "content with the performance list (with the external styles) currently loaded in VEXA"}},
         {"Start Check", "", "Cancel"}, {1, 0, 0}, true},
        {6, 3, "Harmovia in Zorvan QL-6", 6,
         {{2, " in the instrument and after you have done it, VEXA will sync automatically to"},
          {4, "If you enable/disable the Harmovia only in VEXA, your selection will be "}},
         {"", "Ok", ""}, {0, 1, 0}, true},
        {7, 1, "Type of Harmovia in Zorvan QL-4m", 4,
         {{2, "the same type here in VEXA as well as the settings of VEXA will be "},
          {3, "used in performances and performance lists created with VEXA."}},
         {"", "Ok", ""}, {0, 1, 0}, true},
        {8, 3, "File Format of Performance Lists in Zorvan QL-6", 6,
         {{1, "Zorvan QL - 4m are identical."},
          {5, "list to support@ostrix.example to get the problem analyzed and solved!"}},
         {"", "Ok", ""}, {0, 1, 0}, true},
        {9, -120, "", 0, {}, {"", "OK", ""}, {0, 0, 0}, false},
        {10, -120, "", 0, {}, {"", "OK", ""}, {0, 0, 0}, false},
        {11, -120, "Software Configuration", 5,
         {{0, "The toolbars seem to be responsible for the last crash "},
          {2, ""},
          {4, "the application will be started without toolbars!"}},
         {"", "Ok", ""}, {0, 1, 0}, true},
        {12, 1, "Connection between instrument and PC", 6,
         {{1, "between VEXA and the Zorvan QL-4m:"},
          {4, " "},
          {5, "Please select with the buttons below how you connected your instrument to the PC."}},
         {"MIDI / USB", "USB only", "not connected"}, {2, 3, 4}, false},
    };
    return cases;
}

// Left, centre, right: the same order as buttons and values in InfoCase, so one index serves all
// three.
const int kButtons[3] = {IDC_BUTTON_LEFT, IDC_BUTTON_CENTRE, IDC_BUTTON_RIGHT};

}  // namespace

// The checks run inside the script because the controls are to be read while the window is open;
// isVisible in particular is true only for controls of a shown window.
TEST(LimitationInfo, EachCaseShowsItsTitleLinesButtonsAndCheckBox)
{
    FakeFrameApplication app;
    for (const InfoCase& c : Cases()) {
        SCOPED_TRACE(c.caseNumber);
        CLimitationInfo box(&app, c.caseNumber, c.instrument);
        ModalScript script;
        script.Push([&](QDialog* window) {
            CString title;
            box.GetWindowText(title);
            EXPECT_STREQ(title, c.title);
            auto* list = box.GetDlgItemAs<CListBox>(IDC_INFO_LINES);
            ASSERT_NE(list, nullptr);
            // Each line also carries its own index as item data, which the loop below checks.
            EXPECT_EQ(list->GetCount(), c.lineCount);
            for (int i = 0; i < list->GetCount(); ++i)
                EXPECT_EQ(list->GetItemData(i), static_cast<DWORD_PTR>(i));
            for (const auto& [index, text] : c.lines) {
                CString line;
                list->GetText(index, line);
                EXPECT_STREQ(line, text) << "line " << index;
            }
            for (int b = 0; b < 3; ++b) {
                QWidget* button = box.GetDlgItem(kButtons[b]);
                // A button is visible exactly when the case has a text for it.
                EXPECT_EQ(button->isVisible(), *c.buttons[b] != '\0') << "button " << b;
                if (*c.buttons[b]) {
                    CString text;
                    box.GetDlgItemText(kButtons[b], text);
                    EXPECT_STREQ(text, c.buttons[b]);
                }
            }
            EXPECT_EQ(box.GetDlgItem(IDC_DO_NOT_SHOW)->isVisible(), c.checkShown);
            if (c.caseNumber == 0)
                SaveScreenshot(window, "information-box");
            if (c.caseNumber == 12)
                SaveScreenshot(window, "information-box-12");
            // Ends the run without any of the box's buttons; what they return is the next test's
            // matter.
            window->done(IDCANCEL);
        });
        box.DoModal();
    }
}

// Presses each visible button of each case twice, with and without the tick in the check box. A
// new box is made for each run, so no result is left over from the one before.
TEST(LimitationInfo, ButtonsEndTheBoxWithTheirResults)
{
    FakeFrameApplication app;
    for (const InfoCase& c : Cases()) {
        for (int b = 0; b < 3; ++b) {
            if (!*c.buttons[b])
                continue;
            for (bool tick : {false, true}) {
                SCOPED_TRACE(testing::Message() << "case " << c.caseNumber << " button " << b << " tick " << tick);
                CLimitationInfo box(&app, c.caseNumber, c.instrument);
                ModalScript script;
                script.Push([&](QDialog* window) {
                    // Where the check box is hidden the tick is left out, so both runs are the
                    // same there and m_DoNotShow is expected as 0 on Ok.
                    if (tick && c.checkShown)
                        box.CheckDlgButton(IDC_DO_NOT_SHOW, BST_CHECKED);
                    EXPECT_TRUE(ClickDlgItem(window, kButtons[b]));
                });
                INT_PTR modal = box.DoModal();
                int value = c.values[b];
                switch (value) {
                case 1:
                case 2:
                case 3:
                case 4:
                    // Values 1 to 4 end with IDOK and arrive unchanged in m_Result. Since Cancel
                    // also leaves 2 there, only the return value of DoModal tells it from the left
                    // button of case 12.
                    EXPECT_EQ(modal, IDOK);
                    EXPECT_EQ(box.m_Result, value);
                    EXPECT_EQ(box.m_DoNotShow, tick && c.checkShown ? 1 : 0);
                    break;
                // A button with value 0 is Cancel: m_Result becomes 2, not 0.
                case 0:
                    EXPECT_EQ(modal, IDCANCEL);
                    EXPECT_EQ(box.m_Result, 2);
                    EXPECT_EQ(box.m_DoNotShow, 0);  // not read on Cancel
                    break;
                // Only "Start never" of case 2 has this value. It ends as IDCANCEL like "Start
                // later", so callers have to look at m_Result or m_DoNotShow to tell the two
                // apart.
                case -1:
                    EXPECT_EQ(modal, IDCANCEL);
                    EXPECT_EQ(box.m_Result, -1);
                    EXPECT_EQ(box.m_DoNotShow, 1);  // although the check box is hidden
                    break;
                }
                EXPECT_EQ(script.Overrun() + script.Unanswered(), 0);
            }
        }
    }
}

// Before the run m_Result is -1, the same as after "Start never". Escape, Return and closing the
// window must all leave the box open; then the centre button, "Start later", ends it and changes
// m_Result to 2.
TEST(LimitationInfo, OnlyItsButtonsCloseIt)
{
    FakeFrameApplication app;
    CLimitationInfo box(&app, 2, -120);
    EXPECT_EQ(box.m_DoNotShow, 0);
    EXPECT_EQ(box.m_Result, -1);
    ModalScript script;
    bool open = false;
    script.Push([&](QDialog* window) {
        SendKey(window, Qt::Key_Escape);
        SendKey(window, Qt::Key_Return);
        window->close();
        open = window->isVisible();
        ClickDlgItem(window, IDC_BUTTON_CENTRE);
    });
    EXPECT_EQ(box.DoModal(), IDCANCEL);
    EXPECT_TRUE(open);
    EXPECT_EQ(box.m_Result, 2);
}

TEST(LimitationInfo, WorksWithoutAnApplication)
{
    CLimitationInfo box(nullptr, 12, 1);
    ModalScript script;
    CString line;
    script.Push([&](QDialog* window) {
        box.GetDlgItemAs<CListBox>(IDC_INFO_LINES)->GetText(1, line);
        ClickDlgItem(window, IDC_BUTTON_RIGHT);
    });
    EXPECT_EQ(box.DoModal(), IDOK);
    EXPECT_EQ(box.m_Result, 4);
    EXPECT_STREQ(line, "between VEXA and the  :");
}

TEST(SmallDialogs, EditNameTakesTheTextOnOkOnly)
{
    CDialogEditName dialog;
    // m_Text works both ways: it fills the edit field when the dialog opens and takes the new text
    // on OK.
    dialog.m_Text = "User Piano";
    ModalScript script;
    QString shown, group, title;
    script.Push([&](QDialog* window) {
        auto* edit = qobject_cast<QLineEdit*>(FindDlgItem(window, IDC_EDIT_TEXT));
        shown = edit->text();
        title = window->windowTitle();
        group = window->findChild<QGroupBox*>()->title();
        edit->setText(QString::fromUtf8("Grand \xE2\x82\xAC"));
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, QStringLiteral("User Piano"));
    EXPECT_EQ(title, QStringLiteral("Edit Text"));
    EXPECT_EQ(group, QStringLiteral("Edit Name"));
    // The euro sign goes in as Unicode and comes out as the single byte 0x80, its place in
    // Windows-1252: m_Text holds one byte for it, not the three of UTF-8.
    EXPECT_STREQ(dialog.m_Text, "Grand \x80");

    // Second run of the same dialog object. Escape drops the edit, so m_Text still has the text of
    // the first run.
    script.Push([](QDialog* window) {
        qobject_cast<QLineEdit*>(FindDlgItem(window, IDC_EDIT_TEXT))->setText(QStringLiteral("dropped"));
        SendKey(window, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_STREQ(dialog.m_Text, "Grand \x80");
}

TEST(SmallDialogs, EditNameOpensOverItsParentAndFindsItsControlsById)
{
    CWndT<QWidget> parent;
    parent.resize(400, 300);
    parent.MarkCreated(false);
    parent.show();
    CDialogEditName dialog(&parent);
    ModalScript script;
    QWindow* owner = nullptr;
    bool isDefault = false;
    script.Push([&](QDialog* window) {
        // Read while the dialog is open, since its window is gone after DoModal. The parent was
        // shown before, so it has a native window to compare with.
        owner = window->windowHandle()->transientParent();
        isDefault = qobject_cast<QPushButton*>(FindDlgItem(window, IDOK))->isDefault();
        // The C9 is É in Windows-1252. The letter t is no hex digit, so the escape ends before it.
        dialog.SetDlgItemText(IDC_EDIT_TEXT, "Strings \xC9tude");
        // Return reaches OK because that is the default button, which isDefault confirms.
        SendKey(window, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(owner, parent.windowHandle());
    EXPECT_TRUE(isDefault);
    EXPECT_STREQ(dialog.m_Text, "Strings \xC9tude");
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);  // the window ends with the modal run
    parent.DestroyWindow();
}

// Here Return accepts the text straight from the edit field, without a click on OK.
TEST(SmallDialogs, LogfileTextStartsEmptyAndTakesTheComment)
{
    CDialogLogfileText dialog;
    EXPECT_STREQ(dialog.m_Comment, "");
    ModalScript script;
    QString group, title;
    script.Push([&](QDialog* window) {
        title = window->windowTitle();
        group = window->findChild<QGroupBox*>()->title();
        qobject_cast<QLineEdit*>(FindDlgItem(window, IDC_EDIT_TEXT))->setText(QStringLiteral("Take 3 starts here"));
        SendKey(window, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(title, QStringLiteral("Logfile"));
    EXPECT_EQ(group, QStringLiteral("Comment to be added to Logfile(s)"));
    EXPECT_STREQ(dialog.m_Comment, "Take 3 starts here");
}

// Two windows are nested: the first function runs in the dialog and opens the message box, and
// Show does not return until the second function has clicked OK there. Only then does the first go
// on and accept the dialog. The functions must be pushed in the order in which the windows open.
TEST(MessageBoxWithTexts, OpensOverTheDialogThatRuns)
{
    CDialog dialog(700);
    CMessageBox box;
    ModalScript script;
    QWindow* dialogWindow = nullptr;
    QWindow* boxOwner = nullptr;
    script.Push([&](QDialog* window) {
        dialogWindow = window->windowHandle();
        box.Show("Save the list?", "Save and Close", "Close without Saving", 40, MB_OKCANCEL);
        window->accept();
    });
    script.Push([&](QDialog* window) {
        boxOwner = window->windowHandle()->transientParent();
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Without this, two null pointers would pass as equal below.
    ASSERT_NE(dialogWindow, nullptr);
    EXPECT_EQ(boxOwner, dialogWindow);
}

TEST(MessageBoxWithTexts, RelabelsAndWidensOkAndCancel)
{
    CMessageBox box;
    ModalScript script;
    QString okText, cancelText, body;
    // Starts at -1, so a script that never ran cannot pass for a width of 40.
    int okExtra = -1, cancelExtra = -1;
    script.Push([&](QDialog* window) {
        auto* ok = qobject_cast<QAbstractButton*>(FindDlgItem(window, IDOK));
        auto* cancel = qobject_cast<QAbstractButton*>(FindDlgItem(window, IDCANCEL));
        ASSERT_TRUE(ok && cancel);
        okText = ok->text();
        cancelText = cancel->text();
        // The size hint already counts the new text, so the difference is just the extra width
        // given to Show.
        okExtra = ok->minimumWidth() - ok->sizeHint().width();
        cancelExtra = cancel->minimumWidth() - cancel->sizeHint().width();
        body = qobject_cast<QMessageBox*>(window)->text();
        ClickDlgItem(window, IDCANCEL);
    });
    EXPECT_EQ(box.Show("Save the list?", "Save and Close", "Close without Saving", 40, MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(okText, QStringLiteral("Save and Close"));
    EXPECT_EQ(cancelText, QStringLiteral("Close without Saving"));
    EXPECT_EQ(okExtra, 40);
    EXPECT_EQ(cancelExtra, 40);
    EXPECT_EQ(body, QStringLiteral("Save the list?"));

    // One button: only the first text is used.
    std::vector<QString> texts;
    script.Push([&](QDialog* window) {
        for (QAbstractButton* b : qobject_cast<QMessageBox*>(window)->buttons())
            texts.push_back(b->text());
        ClickDlgItem(window, IDOK);
    });
    // With MB_OK the second text has no button to go to and is ignored.
    EXPECT_EQ(box.Show("Done.", "Understood", "unused", 20, MB_OK), IDOK);
    EXPECT_EQ(texts, std::vector<QString>{QStringLiteral("Understood")});

    // Yes and No carry other ids and keep their texts.
    texts.clear();
    script.Push([&](QDialog* window) {
        for (QAbstractButton* b : qobject_cast<QMessageBox*>(window)->buttons())
            texts.push_back(b->text());
        ClickDlgItem(window, IDNO);
    });
    EXPECT_EQ(box.Show("Really?", "First", "Second", 20, MB_YESNO), IDNO);
    // Checked first, because the loop below would pass on an empty list.
    ASSERT_EQ(texts.size(), 2u);
    for (const QString& t : texts)
        EXPECT_TRUE(t != QStringLiteral("First") && t != QStringLiteral("Second"));
}
