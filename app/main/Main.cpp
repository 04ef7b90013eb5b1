// VEXA: the one application object, made here on the main thread, runs start-up, the event loop
// and shutdown.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/main/CVexaApp.h"

int main(int argc, char** argv)
{
    if (!CVexaApp::PrepareMemory()) {
        std::fprintf(stderr, "%s\n", CVexaApp::NoMemoryText);
        return EXIT_FAILURE;
    }
    try {
        CVexaApp app;
        app.SetCommandLine(CVexaApp::CommandLineText(argc, argv));
        if (!app.InitInstance())
            return app.ExitInstance();
        app.Run();
        return app.ExitInstance();
    } catch (const std::bad_alloc&) {
        // The program object itself could not be made (start-up short of memory ends in InitInstance).
        std::fprintf(stderr, "%s\n", CVexaApp::NoMemoryText);
        return EXIT_FAILURE;
    }
}
