// Opening and closing one MIDI IN or OUT device by name, on the thread that owns the port: the
// MIDI API then posts the port's notifications to that thread.
#pragma once

#include "app/midi/MidiPortTypes.h"

// Opens the input named (a device's capability name, or the full name of a device whose name is
// listed shortened) with the context's callback thread and port slot, queues the slot's eight
// headers and starts it. Null for no name, "(None)", an unknown device or a failing call;
// nothing stays open then.
MIDI_IN_PORT_TYPE* MidiInPortOpen(const char* name, MIDI_IN_PORT_CONTEXT* context);
// 1: closed (or nothing to close); 0: a call failed, the port stays open and recorded.
int MidiInPortClose(MIDI_IN_PORT_TYPE** port);
// As MidiInPortOpen; "Default" and "MIDI Mapper" open the system's mapper.
MIDI_OUT_PORT_TYPE* MidiOutPortOpen(const char* name, MIDI_OUT_PORT_CONTEXT* context);
int MidiOutPortClose(MIDI_OUT_PORT_TYPE** port);

// Waits (1 ms sleeps) until the record is free, then takes it; the holder sets busy to 0 itself.
void PortLock(MIDI_IN_PORT_TYPE* port);
// Frees the record that PortLock took.
void PortUnlock(MIDI_IN_PORT_TYPE* port);

// Holds a record's PortLock from construction to destruction.
class CPortLockGuard {
public:
    explicit CPortLockGuard(MIDI_IN_PORT_TYPE* port) : m_Port(port) { PortLock(m_Port); }
    ~CPortLockGuard() { PortUnlock(m_Port); }
    CPortLockGuard(const CPortLockGuard&) = delete;
    CPortLockGuard& operator=(const CPortLockGuard&) = delete;

private:
    MIDI_IN_PORT_TYPE* m_Port;
};

// Fills the buffer with zeros and copies the device's capability name, cut to size - 1
// characters; returns the characters copied, 0 (buffer untouched) when the capabilities cannot be
// read.
int MidiInGetDeviceName(int deviceId, char* buffer, int size);
int MidiOutGetDeviceName(int deviceId, char* buffer, int size);

// The port contexts, called by the thread that owns them.
void MidiInContextReset(MIDI_IN_PORT_CONTEXT* context);
MIDI_IN_PORT_TYPE* MidiInContextOpen(const char* name, MIDI_IN_PORT_CONTEXT* context, MONITOR_STATE_TYPE* state,
                                     DWORD threadId);
// 1: closed and the context reset; 0: the port refused to close and stays in the context.
int MidiInContextClose(MIDI_IN_PORT_CONTEXT* context);
void MidiOutContextReset(MIDI_OUT_PORT_CONTEXT* context);
MIDI_OUT_PORT_TYPE* MidiOutContextOpen(const char* name, MIDI_OUT_PORT_CONTEXT* context, MONITOR_STATE_TYPE* state,
                                       DWORD threadId);
int MidiOutContextClose(MIDI_OUT_PORT_CONTEXT* context);

// Sets THRU target `which` (0 or 1) of the input context to the output thread of target, when its
// port is open, with the channel mask (all 1 when null); no target removes it. 0 done; 1 no
// context; 3 which < 0; 4 which > 1.
int ThruTargetSet(const BYTE* channelMask, const MIDI_OUT_PORT_CONTEXT* target, MIDI_IN_PORT_CONTEXT* context,
                  int which);
