// A pause of the user-interface thread that keeps the windows alive: for the given milliseconds
// the Qt events and the calls handed to the user-interface thread go on, while the caller's code
// waits (a test note that sounds for half a second, the pause between two messages a dialog sends).
// The caller keeps its buttons off meanwhile, so that nothing it started runs twice.
//
// Tests may put another wait in its place (to count the pauses without waiting them).
#pragma once

#include "platform/base/Types.h"

using UiWaitFunction = void (*)(DWORD milliseconds);

void UiWait(DWORD milliseconds);
// Installs a wait (null: the real one again); returns the one installed before.
UiWaitFunction SetUiWait(UiWaitFunction function);
