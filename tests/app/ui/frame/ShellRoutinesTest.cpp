/*
 * Checks BrowseForFolder against scripted file dialogs: each scripted answer is queued before the
 * call that consumes it, and what the dialog was asked is read back afterwards. The caller's
 * buffer carries the start folder in and the chosen folder out, so the checks cover both the
 * request and the text left in the buffer.
 */
#include <gtest/gtest.h>

#include "app/ui/frame/Frame.h"
#include "platform/ui/Ui.h"
#include "tests/support/UiTestApp.h"

TEST(BrowseForFolder, ChosenFolderWithOrWithoutTheFinalSeparator)
{
    struct Case {
        const char* chosen;
        bool trailing;
        const char* result;
    };
    // The root keeps its separator even when none is wanted, since without it the path would be
    // empty.
    const Case cases[] = {
        {"/home/user/Data", true, "/home/user/Data/"},
        {"/home/user/Data/", true, "/home/user/Data/"},
        {"/home/user/Data/", false, "/home/user/Data"},
        {"/home/user/Data", false, "/home/user/Data"},
        {"/", false, "/"},
        {"/", true, "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        ScriptedFileDialogs dialogs;
        dialogs.PushChoice(c.chosen);
        char buffer[260] = "/start/here";
        HWND owner = nullptr;
        EXPECT_TRUE(BrowseForFolder(&owner, buffer, sizeof(buffer), c.trailing));
        EXPECT_STREQ(buffer, c.result);
        auto requests = dialogs.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].kind, FileDialogRequest::Folder);
        EXPECT_EQ(requests[0].title, "Please choose a folder:");
        EXPECT_EQ(requests[0].initialPath, "/start/here");
    }
}

TEST(BrowseForFolder, CancelEmptyOrTooLongLeavesTheBuffer)
{
    ScriptedFileDialogs dialogs;
    dialogs.PushCancel();
    dialogs.PushChoice("");
    dialogs.PushChoice("/a/b/c/d/e");   // 10 characters and the separator: 12 bytes
    dialogs.PushChoice("/a/b/c/d/");    // 10 bytes with the string end: fits exactly
    char buffer[11] = "/old";
    // The three refusals take the first three scripted answers in order: the cancel, the empty
    // path and the path too long for 11 bytes.
    EXPECT_FALSE(BrowseForFolder(nullptr, buffer, sizeof(buffer), false));
    EXPECT_FALSE(BrowseForFolder(nullptr, buffer, sizeof(buffer), false));
    EXPECT_FALSE(BrowseForFolder(nullptr, buffer, sizeof(buffer), true));
    EXPECT_STREQ(buffer, "/old");
    // The size passed, not the array's, sets the limit: 9 characters and the string end make 10,
    // and the separator already there is not doubled.
    EXPECT_TRUE(BrowseForFolder(nullptr, buffer, 10, true));
    EXPECT_STREQ(buffer, "/a/b/c/d/");
    EXPECT_FALSE(BrowseForFolder(nullptr, nullptr, 10, true));
}

TEST(BrowseForFolder, OpensOverTheOwnerAndKeepsThePathsBytes)
{
    CWndT<QWidget> owner;
    ScriptedFileDialogs dialogs;
    // UTF-8 with two-byte characters, which must pass unchanged both as the start folder and as
    // the result.
    const char* chosen = "/home/user/K\xC3\xBCnstler/\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE";
    dialogs.PushChoice(chosen);
    char buffer[260] = "/home/user/K\xC3\xBCnstler";
    HWND handle = owner.GetWidget();
    EXPECT_TRUE(BrowseForFolder(&handle, buffer, sizeof(buffer), false));
    EXPECT_STREQ(buffer, chosen);
    auto requests = dialogs.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].owner, owner.GetWidget());
    EXPECT_EQ(requests[0].initialPath, "/home/user/K\xC3\xBCnstler");
}
