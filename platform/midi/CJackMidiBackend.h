// The back-end on a JACK server: VEXA's one client "VEXA" (CJackClient). The devices are the MIDI
// ports of other clients, listed as MidiPortDeviceNames names them; opening one registers a port
// of VEXA's client named after the device as listed ("<device> in", "<device> out") and connects
// it to the device's port. A port whose device goes (its port unregistered, the connection removed
// by another program, the server stopped) fails its sends with the reason and tells the MIDI API
// (IMidiPortEvents). After the server stopped, the next listing reaches a new server.
#pragma once

#include <memory>
#include <string>

#include "platform/midi/MidiBackend.h"

// Null, with the reason ("no JACK server runs", "the JACK server does not answer"), when no server
// can be reached.
std::unique_ptr<IMidiBackend> CreateJackMidiBackend(std::string* reason = nullptr);
