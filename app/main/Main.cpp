// VEXA: the one application object, made here on the main thread, runs start-up, the event loop
// and shutdown.
#include "app/main/CVexaApp.h"

int main(int argc, char** argv)
{
    CVexaApp app;
    app.SetCommandLine(CVexaApp::CommandLineText(argc, argv));
    if (!app.InitInstance())
        return app.ExitInstance();
    app.Run();
    return app.ExitInstance();
}
