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
// The client under which the driver host (tools/tqmx-host) offers its devices' MIDI ports: on JACK
// "<device> playback" (to the device) and "<device> capture" (from it), on the ALSA sequencer one
// port "<device>" each way. Such a port is listed under the device's name alone ("QL-4m",
// "QL-4m 2"), the name VEXA looks for; no other program's port changes its name, so names stored
// before stay as they were.
constexpr const char* kDriverHostClient = "Tqmx4402";
// The device name of a stable name of the driver host's port ("Tqmx4402:QL-4m capture" gives
// "QL-4m"); empty for any other port.
std::string RtMidiDriverHostName(const std::string& stableName);
// The names the ports are listed under, from the system's port names in its order: the stable
// names made short and distinct as MidiDeviceNames does, the driver host's ports by their device.
std::vector<std::string> RtMidiDeviceNames(const std::vector<std::string>& portNames);
