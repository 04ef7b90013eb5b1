// Constants and records of VEXA's thread model: thread messages, waits, priorities.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/base/Types.h"

// A thread message as a message loop receives it.
struct MSG {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;  // timeGetTime when it was posted
    // The JACK frame at which the received MIDI event that led to the message was due: the origin
    // of the thread that posted it (CurrentOrigin); none for anything else.
    std::optional<std::uint32_t> origin;
};

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_TIMER = 0x0113;
// A call posted to a thread (PostThreadCall, UIThreadPost); its loop runs it.
constexpr UINT WM_THREAD_CALL = 0x03F0;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// Waits.
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// Thread priorities as the code sets them. Other values are recorded as given and applied as the
// nearest of these.
constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// Procedure of a thread timer without window: (no window, WM_TIMER, timer id, timeGetTime).
using TIMERPROC = void (*)(void* window, UINT message, UINT_PTR id, DWORD time);
