// The two callbacks that start-up registers with MIRUVO (CallbackSetProgressBarUpdate,
// CallbackSetConnectDevice).
#pragma once

// Progress of a MIRUVO job: the application's progress window shows position of total. 0, or 1
// while there is no application yet.
int OnProgressBarUpdate(int position, int total);
// MIRUVO asks for a MIDI device: request 0 whether the instrument's model ports are present,
// request 1 to let the user choose its devices; 1 for yes, 0 for no, -1 for another request, 1
// while there is no application yet.
int OnConnectDevice(int request, int instrumentId);
