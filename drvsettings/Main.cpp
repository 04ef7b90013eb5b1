// DriverSettings: the application object runs the start-up and the dialog, then the program ends.
#include "drvsettings/CDrvPropApp.h"

int main()
{
    CDrvPropApp app;
    app.InitInstance();
    return app.ExitInstance();
}
