// VEXA: the one application object, made here on the main thread, runs start-up, the event loop
// and shutdown.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/main/AddressSpaceRoom.h"
#include "app/main/CVexaApp.h"
#include "platform/midi/MidiBackend.h"

namespace {

// Runs before any library is initialised (the program's pre-initialisation): libraries that
// allocate as they are loaded would abort or hang short of memory, so the room start-up needs is
// there first, or the program ends with its refusal.
void CheckRoomBeforeLibraries(int, char**, char**)
{
    if (AddressSpaceRoom(CVexaApp::StartupRoom))
        return;
    const char* text = CVexaApp::NoMemoryText;
    if (write(STDERR_FILENO, text, std::strlen(text)) >= 0)
        (void)!write(STDERR_FILENO, "\n", 1);
    _exit(EXIT_FAILURE);
}

__attribute__((section(".preinit_array"), used)) void (*g_CheckRoomBeforeLibraries)(int, char**, char**) =
    CheckRoomBeforeLibraries;

// An exit() while the program runs ends the process here, with exit's status: the MIDI back-end
// lets go of what other programs wait for, and no static object is destroyed under the program's
// threads, which run on until the end.
void EndAtOnce(int status, void*)
{
    MidiBackendLetGo();
    std::fflush(nullptr);
    _exit(status);
}

// exit() destroys the calling thread's thread_local objects before it calls any exit function or
// destroys any static object: while the program runs, the main thread's watch then puts EndAtOnce
// first among the exit functions.
struct ExitWatch {
    bool programRuns = false;
    ~ExitWatch()
    {
        if (programRuns)
            on_exit(&EndAtOnce, nullptr);
    }
};
thread_local ExitWatch t_ExitWatch;

// While it lives, an exit() on the main thread from outside main() (Qt's X11 plugin calls it when
// the connection to the display breaks) ends the process at once (EndAtOnce).
class ProgramRuns {
public:
    ProgramRuns() { t_ExitWatch.programRuns = true; }
    ~ProgramRuns() { t_ExitWatch.programRuns = false; }
    ProgramRuns(const ProgramRuns&) = delete;
    ProgramRuns& operator=(const ProgramRuns&) = delete;
};

} // namespace

int main(int argc, char** argv)
{
    if (!CVexaApp::PrepareMemory()) {
        std::fprintf(stderr, "%s\n", CVexaApp::NoMemoryText);
        return EXIT_FAILURE;
    }
    // Without a display the program says so and ends, before it reads or writes anything.
    if (!CWinApp::CheckWindowSystem("VEXA"))
        return EXIT_FAILURE;
    try {
        const ProgramRuns runs;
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
