/*
 * Checks message boxes as real Qt windows: the buttons, default button, text and title that a set
 * of flags yields, and the answer that comes back. The calls under test block until the box
 * closes, so handlers are queued on a ModalScript beforehand; a handler runs while its window is
 * open, records what it sees and closes it. Expectations on the recorded values follow once the
 * call has returned. ScriptedMessageBoxes stand in for the Qt boxes in one test, and the last test
 * covers which window owns a box.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include "platform/ui/Ui.h"
#include "tests/support/UiTestApp.h"

TEST(QtMessageBox, ShowsTheTypesButtonsAndReturnsTheAnswer)
{
    struct Case {
        UINT type;
        std::vector<int> buttons;
        int defaultAnswer;
    };
    const Case cases[] = {
        {MB_OK, {IDOK}, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL},
        {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, {IDYES, IDNO, IDCANCEL}, IDNO},
        {MB_YESNO, {IDYES, IDNO}, IDYES},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ModalScript script;
        std::vector<int> seen;
        int defaultSeen = 0;
        QString text;
        QString title;
        script.Push([&](QDialog* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            // A failed ASSERT here leaves only the lambda, not the test.
            ASSERT_NE(box, nullptr);
            text = box->text();
            title = box->windowTitle();
            for (QAbstractButton* b : box->buttons())
                seen.push_back(CWnd::GetControlId(b));
            defaultSeen = CWnd::GetControlId(box->defaultButton());
            // The last button is clicked, not the default one. For MB_YESNO the default is IDYES
            // but IDNO is clicked, so an answer merely taken from the default button would fail.
            ClickDlgItem(window, c.buttons.back());
        });
        EXPECT_EQ(AfxMessageBox("Price: 5 \x80", c.type), c.buttons.back());
        // Both lists are sorted because only the set of buttons matters, not the order in which Qt
        // lists them.
        std::sort(seen.begin(), seen.end());
        std::vector<int> expected = c.buttons;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(defaultSeen, c.defaultAnswer);
        // The single byte 0x80 must arrive as the euro sign, which takes three bytes in UTF-8.
        EXPECT_EQ(text, QString::fromUtf8("Price: 5 \xE2\x82\xAC"));
        EXPECT_EQ(title, QStringLiteral("VEXA"));
    }
}

TEST(QtMessageBox, EscapeAndUnansweredBoxesGiveTheCancelOrDefaultAnswer)
{
    ModalScript script;
    script.Push([](QDialog* window) { SendKey(window, Qt::Key_Escape); });
    EXPECT_EQ(AfxMessageBox("Escape", MB_OKCANCEL), IDCANCEL);
    script.Push([](QDialog* window) { SendKey(window, Qt::Key_Escape); });
    EXPECT_EQ(AfxMessageBox("Escape", MB_OK), IDOK);
    // No handler is queued for this box, so the answer comes from the default button:
    // MB_DEFBUTTON2 of Yes and No gives IDNO.
    EXPECT_EQ(ShowMessageBox("Nobody answers", MB_YESNO | MB_DEFBUTTON2, "Caption"), IDNO);
    EXPECT_EQ(script.Unanswered(), 1);
    EXPECT_EQ(script.Titles().back(), "Caption");
}

TEST(QtMessageBox, ScriptedBoxesReplaceTheQtBoxesWhileTheyLive)
{
    {
        ScriptedMessageBoxes boxes({IDNO});
        EXPECT_EQ(AfxMessageBox("scripted", MB_YESNO), IDNO);
        EXPECT_EQ(boxes.LastText(), "scripted");
    }
    ModalScript script;
    script.PushClick(IDYES);
    EXPECT_EQ(AfxMessageBox("real again", MB_YESNO), IDYES);
    EXPECT_EQ(script.Shown(), 1);
}

TEST(QtMessageBox, OpensOverTheWindowThatAskedAndShowsPathsDecoded)
{
    CWndT<QWidget> main;
    main.resize(400, 300);
    main.MarkCreated(false);
    main.show();
    // The application object is shared by the tests while main is a local, so the old pointer is
    // put back before main goes.
    CWnd* previousMain = TestApp()->m_pMainWnd;
    TestApp()->m_pMainWnd = &main;

    ModalScript script;
    QWindow* boxOwner = nullptr;
    QString text;
    script.Push([&](QDialog* box) {
        boxOwner = box->windowHandle()->transientParent();
        text = qobject_cast<QMessageBox*>(box)->text();
        ClickDlgItem(box, IDOK);
    });
    AfxMessageBox("Cannot open file \"/data/K\xC3\xBCnstler/\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE.mid\" to read data!");
    EXPECT_NE(boxOwner, nullptr);  // the main window, or the active window: never none
    EXPECT_EQ(text, QString::fromUtf8("Cannot open file \"/data/K\xC3\xBCnstler/\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE.mid\" to read data!"));

    // A box asked for while a dialog runs opens over that dialog; a dialog over its parent.
    CDialog dialog(700, &main);
    QWindow* dialogOwner = nullptr;
    QWindow* dialogWindow = nullptr;
    int answer = 0;
    // Handlers are taken in the order pushed: this one serves the dialog, and the box it asks for
    // takes the next one while this one is still running.
    script.Push([&](QDialog* window) {
        dialogWindow = window->windowHandle();
        dialogOwner = dialogWindow->transientParent();
        answer = AfxMessageBox("From the dialog", MB_YESNO);
        window->accept();
    });
    script.Push([&](QDialog* box) {
        boxOwner = box->windowHandle()->transientParent();
        ClickDlgItem(box, IDNO);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(dialogOwner, main.windowHandle());
    ASSERT_NE(dialogWindow, nullptr);
    EXPECT_EQ(boxOwner, dialogWindow);

    TestApp()->m_pMainWnd = previousMain;
    main.DestroyWindow();
}
