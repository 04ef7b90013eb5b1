// "MIDI IN Monitor" (dialog 615): the MIDI IN device the online monitor captures. The monitor opens
// it with the in-use filter on: only devices of enabled instruments and controllers are listed.
#pragma once

#include "app/ui/dialogs/CDialogSelectMIDI.h"

class CDialogInputSelectMIDI : public CDialogSelectMIDI {
public:
    CDialogInputSelectMIDI(bool inUseFilter, const CString* currentName, CDeviceDialogApplication* app,
                           CWnd* parent = nullptr);
};
