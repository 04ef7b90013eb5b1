// The pauses of the instruments' long sends (between a part's messages, after a part, between
// groups, after a reset): one replaceable sleep on the platform clock. A test or benchmark may
// put another in its place (shorter pauses, or counting them); the messages themselves are not
// touched by it.
#pragma once

#include "platform/base/Types.h"

using InstrumentPauseFunction = void (*)(DWORD milliseconds);

// Sleeps for the pause through the installed function (Sleep on the platform clock by default).
void InstrumentPause(DWORD milliseconds);
// Installs a function (null: the default again); returns the one installed before.
InstrumentPauseFunction SetInstrumentPause(InstrumentPauseFunction function);
