// The back-end over RtMidi on the ALSA sequencer. Device names leave out what changes from run to
// run (ALSA's client:port numbers) and VEXA's own ports. What RtMidi reports is logged ("MIDI
// IN/OUT ..."), and a send it reports as failed returns false.
#pragma once

#include <memory>

#include "platform/midi/MidiBackend.h"

// Null when the system has no sequencer that RtMidi reaches.
std::unique_ptr<IMidiBackend> CreateRtMidiBackend();
