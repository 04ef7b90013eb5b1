/*
 * Waits by running a nested Qt event loop that a single-shot timer ends. The wait in use sits in
 * an atomic pointer, so it can be swapped from any thread.
 */
#include "platform/ui/UiWait.h"

#include <atomic>

#include <QEventLoop>
#include <QTimer>

namespace {

void RealWait(DWORD milliseconds)
{
    // Zero returns without processing events.
    if (milliseconds == 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(milliseconds), &loop, &QEventLoop::quit);
    loop.exec();
}

std::atomic<UiWaitFunction> g_Wait{&RealWait};

} // namespace

void UiWait(DWORD milliseconds)
{
    g_Wait.load()(milliseconds);
}

UiWaitFunction SetUiWait(UiWaitFunction function)
{
    return g_Wait.exchange(function ? function : &RealWait);
}
