// The records of VEXA's MIDI ports: the header pools, the open-port records, the port contexts of
// the input and output threads and the monitor state an instrument hands to its threads.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/midi/MessageRing.h"
#include "platform/base/CString.h"
#include "platform/midi/Midi.h"

constexpr int MIDI_PORT_HEADERS = 8;       // headers per port
constexpr int MIDI_PORT_BUFFER_SIZE = 256;  // bytes per header
constexpr int MIDI_IN_PORT_SLOTS = 8;      // 0-3 instruments, 4-6 controllers, 7 the online monitor
constexpr int MIDI_OUT_PORT_SLOTS = 4;     // instrument ids 0 to 3
constexpr int MIDI_IN_WORK_AREA_SIZE = 1024;

// Header pools, for the whole run; a port slot is used by one port at a time.
extern MIDIHDR MidiOutHeaders[MIDI_OUT_PORT_SLOTS][MIDI_PORT_HEADERS];
extern BYTE MidiOutBuffers[MIDI_OUT_PORT_SLOTS][MIDI_PORT_HEADERS][MIDI_PORT_BUFFER_SIZE];
extern MIDIHDR MidiInHeaders[MIDI_IN_PORT_SLOTS][MIDI_PORT_HEADERS];
extern BYTE MidiInBuffers[MIDI_IN_PORT_SLOTS][MIDI_PORT_HEADERS][MIDI_PORT_BUFFER_SIZE];
extern BYTE MidiInWorkAreas[MIDI_IN_PORT_SLOTS][MIDI_IN_WORK_AREA_SIZE];

// One open MIDI IN device.
struct MIDI_IN_PORT_TYPE {
    HMIDIIN handle = nullptr;
    CString name;
    std::int32_t kind = 0;  // always 0
    MIDIHDR* headers[MIDI_PORT_HEADERS] = {};
    std::int32_t started = 0;
    BYTE* workArea = nullptr;
    std::int32_t workAreaSize = 0;
    std::atomic<std::int32_t> busy{0};  // PortLock
};

// One open MIDI OUT device.
struct MIDI_OUT_PORT_TYPE {
    HMIDIOUT handle = nullptr;
    CString name;
    std::int32_t kind = 1;  // always 1
    MIDIHDR* headers[MIDI_PORT_HEADERS] = {};
    void* reserved = nullptr;
};

// One internal THRU destination of an input port.
struct THRU_TARGET {
    DWORD threadId;       // the target's output thread, 0 = none
    BYTE channelMask[16];  // stored with the target, read by nobody
};

// Filled by the instrument before its ports open; its MIDI threads read it. The MIDI monitor's
// switches (what it shows, and whether the MIDI IN and MIDI OUT monitors run) are changed by the
// user-interface thread while the threads read them, so they are atomic.
struct MONITOR_STATE_TYPE {
    std::int32_t instrumentId;
    BYTE controller;                         // 1: a received SysEx reaches the processing threads only while monitoring or recording
    std::atomic<BYTE> forwardClock;          // from the instrument's settings; the monitor's "MIDI Clock"
    std::atomic<BYTE> forwardActiveSensing;  // from the instrument's settings; the monitor's "Active Sensing"
    std::int32_t spare;
    std::atomic<BYTE> echoNotes;             // the monitor shows notes
    std::atomic<BYTE> echoProgramChanges;    // program changes
    std::atomic<BYTE> echoControlChanges;    // controllers
    std::atomic<BYTE> echoPolyPressure;      // polyphonic key pressure
    std::atomic<BYTE> echoChannelPressure;   // channel key pressure
    std::atomic<BYTE> echoPitchBend;         // pitch bend
    std::atomic<BYTE> echoSysEx;             // SysEx
    std::atomic<BYTE> echoRequests;          // the program's request messages
    MESSAGE_RING* inputRing;
    MESSAGE_RING* outputRing;
    MESSAGE_RING* thruRing;
    std::int32_t keyCount;
    std::int32_t keyOperation[128];
    // The MIDI monitor's MIDI IN (received messages reach it) and MIDI OUT (sent messages are
    // echoed to it) monitors; 0 until the monitor pane starts them.
    std::atomic<BYTE> monitorIn{0};
    std::atomic<BYTE> monitorOut{0};
};

// The MIDI IN port of an input thread.
struct MIDI_IN_PORT_CONTEXT {
    MIDI_IN_PORT_TYPE* port;
    std::int32_t openAttempted;
    MONITOR_STATE_TYPE* monitorState;
    DWORD callbackThread;  // receives the port's notifications
    THRU_TARGET thru[2];
    std::int32_t portSlot;
    std::int32_t spare;
    char deviceName[64];
};

// The MIDI OUT port of an output thread.
struct MIDI_OUT_PORT_CONTEXT {
    MIDI_OUT_PORT_TYPE* port;
    std::int32_t openAttempted;
    MONITOR_STATE_TYPE* monitorState;
    DWORD callbackThread;
    std::int32_t portSlot;        // = instrument id
    std::int32_t headerRotation;  // 0 to 7, the header used last
    std::int32_t spare;
    char deviceName[64];
};

// Per MIDI channel of an output thread: byte 0 = 1 blocks note on and off.
struct CHANNEL_BLOCK_TYPE {
    BYTE block[6];
};
