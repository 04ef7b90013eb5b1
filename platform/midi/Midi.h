// The public header of platform/midi.
#pragma once

#include "platform/midi/MidiApi.h"
#include "platform/midi/MidiBackend.h"
#include "platform/midi/MidiTypes.h"
#include "platform/midi/VirtualMidi.h"
