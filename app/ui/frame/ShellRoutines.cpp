/*
 * Opens a target through the shell and lets the user pick a folder, whose path goes back into the
 * caller's buffer.
 */
#include "app/ui/frame/ShellRoutines.h"

#include <cstring>
#include <string>

#include "platform/base/Files.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Shell.h"

int ShellOpenFile(const char* target)
{
    if (!target || !*target)
        return 0;
    return ShellOpen(target);
}

bool BrowseForFolder(HWND* owner, char* folder, int length, bool trailingSeparator)
{
    if (!folder || length <= 0)
        return false;
    FileDialogRequest request;
    request.kind = FileDialogRequest::Folder;
    request.title = "Please choose a folder:";
    // The search for the terminator stops at length, so an unterminated buffer is not overrun.
    request.initialPath = std::string(folder, strnlen(folder, static_cast<size_t>(length)));
    request.owner = owner ? *owner : nullptr;
    FileDialogAnswer answer = ShowFileDialog(request);
    if (!answer.ok || answer.paths.empty() || answer.paths.front().empty())
        return false;
    std::string path = answer.paths.front();
    bool endsWithSeparator = IsPathSeparator(path.back());
    if (trailingSeparator && !endsWithSeparator)
        path += '/';
    else if (!trailingSeparator && endsWithSeparator && path.size() > 1)
        path.pop_back();
    // Counts the terminator too; a path that does not fit leaves the buffer unchanged.
    if (path.size() + 1 > static_cast<size_t>(length))
        return false;
    std::memcpy(folder, path.c_str(), path.size() + 1);
    return true;
}
