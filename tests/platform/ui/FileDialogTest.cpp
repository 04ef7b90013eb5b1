/*
 * Checks the file and folder dialogs from the filter text and request they are given to the paths
 * they hand back. ScriptedFileDialogs queues finished answers and keeps the requests for
 * inspection, while ModalScript queues callbacks that operate the real Qt dialog. Steps are pushed
 * before the call that uses them, because DoModal and ShowFileDialog return after the dialog has
 * been answered. The later tests follow paths as UTF-8 bytes through Qt and back to fopen, and
 * check which window a dialog opens over.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>

#include "platform/ui/Ui.h"
#include "tests/support/UiTestApp.h"

TEST(FileDialogs, FilterTextsBecomeNameFilters)
{
    // The name already carries its pattern, so it is not added again, and the closing bar does not
    // start another filter.
    EXPECT_EQ(FileDialogNameFilters("CSV File (*.csv)|*.csv|"), (std::vector<std::string>{"CSV File (*.csv)"}));
    // "MIDI" has no pattern in its name, so "*.mid;*.midi" is appended in brackets with the
    // semicolon turned into a space, as Qt expects. The double bar at the end adds no empty
    // filter.
    EXPECT_EQ(FileDialogNameFilters("MIDI|*.mid;*.midi|All Files (*.*)|*.*||"),
              (std::vector<std::string>{"MIDI (*.mid *.midi)", "All Files (*.*)"}));
    EXPECT_TRUE(FileDialogNameFilters("").empty());
    // Without a bar there is a name but no pattern to go with it, so no filter results.
    EXPECT_TRUE(FileDialogNameFilters("no pattern").empty());
}

TEST(FileDialogs, ScriptedAnswersReachTheFileDialog)
{
    ScriptedFileDialogs script;
    // Answers are used in the order pushed: this one for the save dialog, the cancel for the
    // second, the pair of paths for the third.
    script.PushChoice("/data/songs/Export");
    script.PushCancel();
    script.PushChoice(std::vector<std::string>{"/a/one.ups", "/a/two.ups"});

    CFileDialog save(FALSE, "csv", "Proposal.csv", OFN_OVERWRITEPROMPT, "CSV File (*.csv)|*.csv|");
    ASSERT_EQ(save.DoModal(), IDOK);
    // The choice "/data/songs/Export" has no extension, so the default "csv" is added; the name,
    // title and extension below are parts of the completed path.
    EXPECT_STREQ(save.GetPathName(), "/data/songs/Export.csv");
    EXPECT_STREQ(save.GetFileName(), "Export.csv");
    EXPECT_STREQ(save.GetFileTitle(), "Export");
    EXPECT_STREQ(save.GetFileExt(), "csv");
    EXPECT_STREQ(save.GetFolderPath(), "/data/songs");

    CFileDialog cancelled(TRUE);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_STREQ(cancelled.GetPathName(), "");

    CFileDialog open(TRUE, "ups", nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, "Lists (*.ups)|*.ups|");
    ASSERT_EQ(open.DoModal(), IDOK);
    std::vector<std::string> paths;
    // GetNextPathName moves pos on to the next path, and a null position ends the loop.
    for (POSITION pos = open.GetStartPosition(); pos;)
        paths.push_back(open.GetNextPathName(pos).Str());
    EXPECT_EQ(paths, (std::vector<std::string>{"/a/one.ups", "/a/two.ups"}));

    auto requests = script.Requests();
    // The cancelled dialog is recorded as well, so the open request is at index 2.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].kind, FileDialogRequest::Save);
    EXPECT_EQ(requests[0].initialPath, "Proposal.csv");
    EXPECT_TRUE(requests[0].overwritePrompt);
    EXPECT_EQ(requests[2].kind, FileDialogRequest::Open);
    EXPECT_TRUE(requests[2].multiSelect);
    EXPECT_TRUE(requests[2].mustExist);
    EXPECT_EQ(requests[2].filter, "Lists (*.ups)|*.ups|");
}

TEST(FileDialogs, QtFolderDialogIsDrivenLikeAUser)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir(QStringLiteral("Styles"));
    QString target = dir.path() + QStringLiteral("/Styles");
    ModalScript script;
    QString title;
    // The callback runs inside ShowFileDialog below, while the locals it captures by reference are
    // still alive. A failed ASSERT here leaves the callback, not the test.
    script.Push([&](QDialog* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        dialog->setDirectory(target);
        dialog->selectFile(target);
        // QFileDialog::accept is protected, so it is called by name through Qt's meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    FileDialogRequest request;
    request.kind = FileDialogRequest::Folder;
    request.title = "Please choose a folder:";
    request.initialPath = dir.path().toStdString();
    FileDialogAnswer answer = ShowFileDialog(request);
    EXPECT_EQ(title, QStringLiteral("Please choose a folder:"));
    ASSERT_TRUE(answer.ok);
    ASSERT_EQ(answer.paths.size(), 1u);
    // Both sides are made canonical, because a temporary folder reached through a symbolic link
    // may be spelled in two ways.
    EXPECT_EQ(QDir(QString::fromStdString(answer.paths[0])).canonicalPath(), QDir(target).canonicalPath());

    script.Push([](QDialog* window) { window->reject(); });
    EXPECT_FALSE(ShowFileDialog(request).ok);
}

namespace {

// A shown top-level window that stands for the window that asks.
struct OwnerWindow {
    // The window has to be shown: a widget has no windowHandle until its native window exists, and
    // the owner test compares handles.
    OwnerWindow()
    {
        window.resize(300, 200);
        window.MarkCreated(false);
        window.show();
    }
    ~OwnerWindow() { window.DestroyWindow(); }
    QWindow* Handle() { return window.windowHandle(); }

    CWndT<QWidget> window;
};

// Gives null both when the dialog has no native window yet and when it has no parent window.
QWindow* OwnerOf(QDialog* dialog)
{
    return dialog->windowHandle() ? dialog->windowHandle()->transientParent() : nullptr;
}

}  // namespace

TEST(FileDialogs, PathsAreTheFileSystemsBytesFromTheDialogToFopen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // "Künstler/Кино" in UTF-8, made and opened by bytes.
    const std::string folder = PathFromQString(dir.path()) + "/K\xC3\xBCnstler/\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE";
    const std::string file = folder + "/Lied.mid";
    std::filesystem::create_directories(folder);
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        // These four bytes are read back later through the path the dialog returns, which proves
        // that the path names this very file.
        std::fputs("MThd", out);
        std::fclose(out);
    }

    ModalScript script;
    QString shownFolder;
    script.Push([&](QDialog* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        shownFolder = dialog->directory().absolutePath();
        dialog->selectFile(QString::fromUtf8(file.c_str()));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // The slash at the end makes the proposal a folder without a file name, so the dialog should
    // start inside it.
    CFileDialog open(TRUE, "mid", (folder + "/").c_str(), OFN_FILEMUSTEXIST, "MIDI Files (*.mid)|*.mid|");
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(shownFolder, QString::fromUtf8(folder.c_str()));  // the proposed path shown decoded as UTF-8
    EXPECT_EQ(open.GetPathName().Str(), file);
    EXPECT_EQ(open.GetFolderPath().Str(), folder);
    FILE* in = std::fopen(open.GetPathName(), "rb");
    ASSERT_NE(in, nullptr);
    // Five zeroed bytes for four read: the last stays zero and ends the string for the comparison.
    char head[5] = {};
    EXPECT_EQ(std::fread(head, 1, 4, in), 4u);
    std::fclose(in);
    EXPECT_STREQ(head, "MThd");

    // The folder dialog hands the folder back as its bytes too.
    script.Push([&](QDialog* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(QString::fromUtf8(folder.c_str()));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    FileDialogRequest request;
    request.kind = FileDialogRequest::Folder;
    request.initialPath = PathFromQString(dir.path());
    FileDialogAnswer answer = ShowFileDialog(request);
    ASSERT_TRUE(answer.ok);
    ASSERT_EQ(answer.paths.size(), 1u);
    // Compared byte for byte; a conversion through another encoding would change the non-ASCII
    // letters.
    EXPECT_EQ(answer.paths[0], folder);
    in = std::fopen((answer.paths[0] + "/Lied.mid").c_str(), "rb");
    EXPECT_NE(in, nullptr);
    if (in)
        std::fclose(in);
}

TEST(FileDialogs, OpenOverTheWindowThatAsked)
{
    OwnerWindow asking;
    OwnerWindow main;
    // The application object outlives this test, while main is destroyed at its end. The old
    // pointer is kept and put back before that, so that no dangling one stays behind.
    CWnd* previousMain = TestApp()->m_pMainWnd;
    TestApp()->m_pMainWnd = &main.window;
    ModalScript script;
    QWindow* owners[3] = {};
    // owner is a reference to an array element, so the capture refers to that element and stays
    // valid after the loop step. The three dialogs fill owners[0] to owners[2] in the order they
    // open.
    for (QWindow*& owner : owners)
        script.Push([&owner](QDialog* dialog) {
            owner = OwnerOf(dialog);
            dialog->reject();
        });

    CFileDialog withParent(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, nullptr, &asking.window);
    EXPECT_EQ(withParent.DoModal(), IDCANCEL);
    FileDialogRequest request;
    request.kind = FileDialogRequest::Folder;
    request.owner = asking.window.GetWidget();
    EXPECT_FALSE(ShowFileDialog(request).ok);
    // Asked for by no window: over the window the user works in (here the active one or the main
    // window, never none).
    request.owner = nullptr;
    EXPECT_FALSE(ShowFileDialog(request).ok);
    TestApp()->m_pMainWnd = previousMain;

    EXPECT_EQ(owners[0], asking.Handle());
    EXPECT_EQ(owners[1], asking.Handle());
    EXPECT_NE(owners[2], nullptr);
}

TEST(Paths, ShownDecodedAsUtf8AndHandedOnUnchanged)
{
    const char* path = "/home/user/K\xC3\xBCnstler/\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE/Lied.mid";
    EXPECT_EQ(PathToQString(path), QString::fromUtf8(path));
    EXPECT_EQ(PathFromQString(PathToQString(path)), path);
    // A plain path becomes a local file URL, while a text that already is a web address stays as
    // it is.
    EXPECT_EQ(ShellOpenUrl(path).toLocalFile(), QString::fromUtf8(path));
    EXPECT_EQ(ShellOpenUrl("https://www.ostrix.example/vexa").toString(), QStringLiteral("https://www.ostrix.example/vexa"));

    struct Case {
        const char* text;
        QString shown;
    };
    // Valid UTF-8 is shown as such; otherwise the bytes are read as Windows-1252. A lone 0x80 is
    // not valid UTF-8 and becomes the euro sign, and 0xFC before "n" becomes "ü".
    const Case cases[] = {
        {"Cannot open file \"/data/K\xC3\xBCnstler/\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE.mid\" to read data!",
         QString::fromUtf8("Cannot open file \"/data/K\xC3\xBCnstler/\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE.mid\" to read data!")},
        {"Price: 5 \x80", QString::fromUtf8("Price: 5 \xE2\x82\xAC")},     // Windows-1252
        {"K\xFCnstler", QString::fromUtf8("K\xC3\xBCnstler")},                // Windows-1252
        {"plain", QStringLiteral("plain")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayText(c.text), c.shown) << c.text;
}
