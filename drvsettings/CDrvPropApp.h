// The application object of DriverSettings: the Qt application with the application title (a
// single blank) as the caption of its message boxes, and the start-up.
#pragma once

#include "platform/ui/CWinApp.h"

class CDrvPropApp : public CWinApp {
public:
    CDrvPropApp();

    // The whole start-up and the run of the dialog; always false, so the program ends after it.
    bool InitInstance() override;
};
