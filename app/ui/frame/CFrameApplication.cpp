/*
 * Holds the installed application pointer in an atomic, null at first and not owned here.
 */
#include "app/ui/frame/CFrameApplication.h"

#include <atomic>

namespace {
std::atomic<CFrameApplication*> g_Application{nullptr};
}

void SetFrameApplication(CFrameApplication* application)
{
    g_Application = application;
}

CFrameApplication* GetFrameApplication()
{
    return g_Application.load();
}
