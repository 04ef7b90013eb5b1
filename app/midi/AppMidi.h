// The public header of app/midi: message rings, port records and the MIDI API's ports, device
// lists, key operations, the reset messages of recordings, the record tracks and the joiner of SysEx
// pieces.
#pragma once

#include "app/midi/CDeviceListMIDI.h"
#include "app/midi/CDeviceMIDI.h"
#include "app/midi/KeyOperations.h"
#include "app/midi/MessageRing.h"
#include "app/midi/MidiPortTypes.h"
#include "app/midi/MidiPorts.h"
#include "app/midi/RecordResets.h"
#include "app/midi/SysExJoiner.h"
#include "platform/base/Log.h"
#include "platform/base/MidiBytes.h"
