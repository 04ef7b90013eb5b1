// The QL-4m of the MIDI benchmarks on its own input and output threads, its ports open on virtual
// devices, set up as start-up and a change of the operation mode set it up; the application is the
// instrument tests' fake (or one derived from it).
#pragma once

class CInstrumentQL;
class FakeInstrumentApplication;

// The threads (time-critical), the model with its sounds and parts, the parts' roles for the mode
// (without the mode's sends to the instrument), the ports on the devices in and out, internal THRU
// on, and the priorities the program asks of the threads in that mode. The devices must exist.
// True when THRU runs to the arranger's output thread.
bool StartArrangerOnPorts(FakeInstrumentApplication& app, CInstrumentQL& ql, int mode, const char* in,
                          const char* out);
