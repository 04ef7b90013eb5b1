#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>

#include "platform/ui/Ui.h"
#include "tests/platform/ui/UiTestApp.h"

TEST(FileDialogs, FilterTextsBecomeNameFilters)
{
    EXPECT_EQ(FileDialogNameFilters("CSV File (*.csv)|*.csv|"), (std::vector<std::string>{"CSV File (*.csv)"}));
    EXPECT_EQ(FileDialogNameFilters("MIDI|*.mid;*.midi|All Files (*.*)|*.*||"),
              (std::vector<std::string>{"MIDI (*.mid *.midi)", "All Files (*.*)"}));
    EXPECT_TRUE(FileDialogNameFilters("").empty());
    EXPECT_TRUE(FileDialogNameFilters("no pattern").empty());
}

TEST(FileDialogs, ScriptedAnswersReachTheFileDialog)
{
    ScriptedFileDialogs script;
    script.PushChoice("/data/songs/Export");
    script.PushCancel();
    script.PushChoice(std::vector<std::string>{"/a/one.ups", "/a/two.ups"});

    CFileDialog save(FALSE, "csv", "Proposal.csv", OFN_OVERWRITEPROMPT, "CSV File (*.csv)|*.csv|");
    ASSERT_EQ(save.DoModal(), IDOK);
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
    for (POSITION pos = open.GetStartPosition(); pos;)
        paths.push_back(open.GetNextPathName(pos).Str());
    EXPECT_EQ(paths, (std::vector<std::string>{"/a/one.ups", "/a/two.ups"}));

    auto requests = script.Requests();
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
    script.Push([&](QDialog* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        dialog->setDirectory(target);
        dialog->selectFile(target);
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
    EXPECT_EQ(QDir(QString::fromStdString(answer.paths[0])).canonicalPath(), QDir(target).canonicalPath());

    script.Push([](QDialog* window) { window->reject(); });
    EXPECT_FALSE(ShowFileDialog(request).ok);
}
