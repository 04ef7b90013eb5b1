// The public header of app/midi, VEXA's MIDI core.
#pragma once

#include "app/midi/CDeviceListMIDI.h"
#include "app/midi/CInputMIDI.h"
#include "app/midi/CMessageThread.h"
#include "app/midi/COutputMIDI.h"
#include "app/midi/CDeviceMIDI.h"
#include "app/midi/MessageRing.h"
#include "platform/base/Log.h"
#include "app/midi/MidiPortTypes.h"
#include "app/midi/MidiPorts.h"
#include "app/midi/KeyOperations.h"
#include "app/midi/RecordResets.h"
#include "app/midi/SysExJob.h"
#include "app/midi/ThreadMessages.h"
#include "platform/base/MidiBytes.h"
