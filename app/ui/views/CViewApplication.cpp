/*
 * Publishes one process-wide application pointer, which reads as null until set.
 */
#include "app/ui/views/CViewApplication.h"

#include <atomic>

namespace {
std::atomic<CViewApplication*> g_ViewApplication{nullptr};
}

void SetViewApplication(CViewApplication* application)
{
    // The previous object is not deleted.
    g_ViewApplication.store(application);
}

CViewApplication* GetViewApplication()
{
    return g_ViewApplication.load();
}
