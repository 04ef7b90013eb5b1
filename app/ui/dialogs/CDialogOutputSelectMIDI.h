// "MIDI OUT Monitor" (dialog 616): the MIDI OUT device the online monitor captures, among all.
#pragma once

#include "app/ui/dialogs/CDialogSelectMIDI.h"

class CDialogOutputSelectMIDI : public CDialogSelectMIDI {
public:
    CDialogOutputSelectMIDI(const CString* currentName, CDeviceDialogApplication* app, CWnd* parent = nullptr);
};
