/*
 * Fixes the dialog id and the IN device type for CDialogSelectMIDI and hands every other argument
 * on unchanged.
 */
#include "app/ui/dialogs/CDialogInputSelectMIDI.h"

#include "app/midi/CDeviceListMIDI.h"
#include "app/ui/dialogs/DeviceDialogIds.h"

CDialogInputSelectMIDI::CDialogInputSelectMIDI(bool inUseFilter, const CString* currentName,
                                               CDeviceDialogApplication* app, CWnd* parent)
    : CDialogSelectMIDI(IDD_INPUT_SELECT_MIDI, CDeviceListMIDI::TYPE_IN, inUseFilter, currentName, app, parent)
{
}
