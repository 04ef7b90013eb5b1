// The application object of the Panel library: fills the four bitmap tables when the library is
// loaded.
#pragma once

#include "platform/base/Types.h"

class CPanelApp {
public:
    // For every slot of the slot map, finds the slot's bitmap resource and attaches its picture; a
    // resource used in several slots gives them one picture. A picture that cannot be had leaves
    // its slot empty. Returns TRUE.
    BOOL InitInstance();
};
