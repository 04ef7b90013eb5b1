// The desktop's services that windows call: open a file or link with its program, and the beep.
// Tests replace both (ScriptedShell).
#pragma once

#include <functional>

#include "platform/base/Types.h"

class QUrl;

// Result of an open: above 32 on success, as the code expects.
using ShellOpenHandler = std::function<int(const char* target)>;
using BeepHandler = std::function<void(UINT type)>;

// Install a handler (empty: the desktop's) and return the previous one.
ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler);
BeepHandler SetBeepHandler(BeepHandler handler);

// Opens the path (the file system's bytes) or link; 0 for an empty or null target, 2 when the
// desktop refused.
int ShellOpen(const char* target);
// The address the desktop opens for the target: a link as it stands, a path as a file address.
QUrl ShellOpenUrl(const char* target);
void MessageBeep(UINT type);
