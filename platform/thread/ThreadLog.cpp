/*
 * Formats each line once, then gives it to the installed hook or, when there is none, to the log.
 */
#include "platform/thread/ThreadLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "platform/base/Log.h"

namespace {
std::atomic<ThreadLogHook> g_Hook{nullptr};
}

ThreadLogHook SetThreadLogHook(ThreadLogHook hook)
{
    return g_Hook.exchange(hook);
}

void ThreadLogWrite(const char* format, ...)
{
    // Longer text is cut to 511 characters plus the terminating null.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (ThreadLogHook hook = g_Hook.load())
        hook(text);
    else
        LogWrite(LogCategory::Thread, "%s", text);
}
