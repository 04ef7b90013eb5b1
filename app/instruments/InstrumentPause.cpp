/*
 * Keeps the pause function in one atomic pointer that is never null, so a replacement made during
 * a send applies from the next pause.
 */
#include "app/instruments/InstrumentPause.h"

#include <atomic>

#include "platform/thread/CEvent.h"

namespace {

void DefaultPause(DWORD milliseconds)
{
    Sleep(milliseconds);
}

std::atomic<InstrumentPauseFunction> g_Pause{&DefaultPause};

} // namespace

void InstrumentPause(DWORD milliseconds)
{
    g_Pause.load()(milliseconds);
}

InstrumentPauseFunction SetInstrumentPause(InstrumentPauseFunction function)
{
    return g_Pause.exchange(function ? function : &DefaultPause);
}
