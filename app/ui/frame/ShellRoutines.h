// The shell's services for the program: opening a file or link, choosing a folder.
#pragma once

#include "platform/ui/UiTypes.h"

// Opens the path or link with its program; above 32 on success, 0 for an empty or null text.
int ShellOpenFile(const char* target);

// Lets the user choose a folder, starting at the buffer's path ("Please choose a folder:"), over the
// owner window (*owner; null: the window the user works in). On a
// choice the buffer holds its path (the file system's bytes), with a final separator when trailingSeparator is set and
// without one otherwise (the root keeps its "/"), and the result is true. Cancel, a choice without
// a path, or a path that does not fit the buffer (length bytes with the string end) leave the
// buffer as it was and give false.
bool BrowseForFolder(HWND* owner, char* folder, int length, bool trailingSeparator);
