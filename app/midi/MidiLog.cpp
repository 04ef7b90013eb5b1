/*
 * Formats a printf-style line, cut to 511 characters, and passes it to one receiver: the installed
 * hook, else the log.
 */
#include "app/midi/MidiLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "platform/base/Log.h"

namespace {
std::atomic<MidiLogHook> g_Hook{nullptr};
}

MidiLogHook SetMidiLogHook(MidiLogHook hook)
{
    return g_Hook.exchange(hook);
}

void MidiLogWrite(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // Loaded once, so the pointer tested is the one called.
    if (MidiLogHook hook = g_Hook.load())
        hook(text);
    else
        LogWrite(LogCategory::Midi, "%s", text);
}
