// The back-end over RtMidi: the ALSA sequencer or JACK. Device names leave out what changes from
// run to run (ALSA's client:port numbers) and VEXA's own ports. What RtMidi reports is logged
// (thread log, "MIDI IN/OUT ..."), and a send it reports as failed returns false; on JACK a send
// also fails when the port is gone, VEXA's connection to it was removed or the server stopped.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/midi/MidiBackend.h"

enum class RtMidiSystem { Alsa, Jack };

// Null when the system cannot be reached (no sequencer, no JACK server).
std::unique_ptr<IMidiBackend> CreateRtMidiBackend(RtMidiSystem system);

// A port's name without what changes from run to run: "client:port 14:0" loses " 14:0".
std::string RtMidiStableName(const std::string& portName);
// The names the ports are listed under, from the system's port names in its order: the stable
// names made short and distinct as MidiDeviceNames does.
std::vector<std::string> RtMidiDeviceNames(const std::vector<std::string>& portNames);
