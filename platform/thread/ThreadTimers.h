// Thread timers without a window: the timer posts WM_TIMER to the thread that set it, and the
// thread's loop (or pump) calls the timer's procedure. Like the system's, a timer has at most one
// WM_TIMER waiting at a time.
#pragma once

#include <cstddef>

#include "platform/thread/ThreadTypes.h"

// Sets a timer of the calling thread that fires every elapse ms (at least 1). id 0 makes a new
// timer; the id of a timer of this thread changes that timer. Returns the timer's id, 0 on failure.
UINT_PTR SetTimer(std::nullptr_t window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
// Removes the timer; a WM_TIMER still queued for it does nothing. False for an unknown id.
bool KillTimer(std::nullptr_t window, UINT_PTR id);
