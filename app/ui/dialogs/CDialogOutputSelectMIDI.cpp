/*
 * Sets up the base selection dialog for MIDI OUT devices with its own template; the class adds
 * nothing beyond these arguments.
 */
#include "app/ui/dialogs/CDialogOutputSelectMIDI.h"

#include "app/midi/CDeviceListMIDI.h"
#include "app/ui/dialogs/DeviceDialogIds.h"

CDialogOutputSelectMIDI::CDialogOutputSelectMIDI(const CString* currentName, CDeviceDialogApplication* app,
                                                 CWnd* parent)
    : CDialogSelectMIDI(IDD_OUTPUT_SELECT_MIDI, CDeviceListMIDI::TYPE_OUT, false, currentName, app, parent)
{
}
