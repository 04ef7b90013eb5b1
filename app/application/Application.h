// The public header of app/application: the application object with its services, start-up and
// shutdown, files, ports, timers and command logic.
#pragma once

#include "app/application/CMiruvoApp.h"
#include "app/shared/Shared.h"
