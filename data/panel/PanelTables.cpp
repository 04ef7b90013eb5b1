// The four exported tables and the library's application object. The tables are constant-
// initialised (empty) before any code of the library runs; the application object fills them
// when the library is loaded, and their bitmaps are released when it is unloaded.
#include "data/panel/CPanelApp.h"
#include "data/panel/Panel.h"

constinit BACKGROUND_BITMAPS_TYPE PanelBackgrounds[2];
constinit CONTROLLER_BITMAPS_TYPE PanelControllers[2];
constinit MODULES_BITMAPS_TYPE PanelModules[47];
constinit SOUND_BANK_BITMAPS_TYPE PanelSoundBanks[33];

namespace {

CPanelApp thePanelApp;
const BOOL theLoad = thePanelApp.InitInstance();

}  // namespace
