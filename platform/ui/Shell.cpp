/*
 * Routes opens and beeps either to an installed handler or, when there is none, to Qt's desktop
 * services. The handlers are process-wide and share one mutex, which is held just long enough to
 * swap or copy them.
 */
#include "platform/ui/Shell.h"

#include <mutex>

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

#include "platform/ui/PathText.h"

namespace {

std::mutex g_Lock;
ShellOpenHandler g_Open;
BeepHandler g_Beep;

int DesktopOpen(const char* target)
{
    QUrl url = ShellOpenUrl(target);
    if (!url.isValid())
        return 2;
    // Callers take a result above 32 as success, so 42 reports an open and 2 a refusal.
    return QDesktopServices::openUrl(url) ? 42 : 2;
}

}  // namespace

ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    ShellOpenHandler previous = std::move(g_Open);
    g_Open = std::move(handler);
    return previous;
}

BeepHandler SetBeepHandler(BeepHandler handler)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    BeepHandler previous = std::move(g_Beep);
    g_Beep = std::move(handler);
    return previous;
}

QUrl ShellOpenUrl(const char* target)
{
    return QUrl::fromUserInput(PathToQString(target));
}

int ShellOpen(const char* target)
{
    if (!target || !*target)
        return 0;
    // The handler is copied under the lock and called after its release, so it may install another
    // handler without a deadlock.
    ShellOpenHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        handler = g_Open;
    }
    return handler ? handler(target) : DesktopOpen(target);
}

void MessageBeep(UINT type)
{
    BeepHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        handler = g_Beep;
    }
    // Without an application object there is nothing to beep with, and the call does nothing.
    if (handler)
        handler(type);
    else if (qApp)
        QApplication::beep();
}
