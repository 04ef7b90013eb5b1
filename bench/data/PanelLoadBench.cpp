// Resident memory that loading Panel adds to a process: first with the libraries it needs (Qt and
// platform/gdi) counted in, then for Panel alone with those already loaded. Goal: below 40 MiB.
#include <dlfcn.h>

#include <cstdio>

#include "bench/data/Rss.h"

int main()
{
    double start = ResidentMiB();
    void* gdi = dlopen(GDI_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    if (!gdi) {
        std::fprintf(stderr, "cannot load %s: %s\n", GDI_LIBRARY, dlerror());
        return 1;
    }
    double withQt = ResidentMiB();
    void* panel = dlopen(PANEL_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    if (!panel) {
        std::fprintf(stderr, "cannot load %s: %s\n", PANEL_LIBRARY, dlerror());
        return 1;
    }
    double loaded = ResidentMiB();
    bool exported = dlsym(panel, "PanelBackgrounds") != nullptr;
    std::printf("resident memory before loading:         %8.2f MiB\n", start);
    std::printf("Qt and platform/gdi add:                 %8.2f MiB\n", withQt - start);
    std::printf("Panel adds (its tables and recipes):     %8.2f MiB\n", loaded - withQt);
    std::printf("Panel with the libraries it needs adds:  %8.2f MiB (goal: below 40 MiB%s)\n",
                loaded - start, loaded - start < 40.0 ? "" : ", MISSED");
    if (!exported) {
        std::fprintf(stderr, "Panel exports no PanelBackgrounds\n");
        return 1;
    }
    return 0;
}
