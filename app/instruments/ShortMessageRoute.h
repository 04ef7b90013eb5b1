// What the input thread does with a short message, decided before it does anything: what the
// message is (its kind, channel, length, row and value), where it goes (the processing threads,
// THRU, a key operation, the parts' look-up tables), which repeat filter may drop it and what a
// real-time message starts. A pure function of the message, the thread's switches and its
// instrument's monitor state; CInputMIDI::ProcessShortMessage acts on the record it fills.
#pragma once

#include "app/midi/MidiPortTypes.h"
#include "platform/base/Types.h"

// The status of a value injected for a part (TM_IN_INJECT_SHORT): a controller row, the program.
constexpr int INPUT_INJECTED_CONTROLLER = 300;
constexpr int INPUT_INJECTED_PROGRAM = 301;

// Where a message goes after the processing threads and the IN log.
enum class ShortRoute {
    None,        // nowhere: a system message, a status not passed on, a row outside the tables
    Plain,       // to the THRU targets as it came (while plainThru)
    Key,         // a note on while keys carry operations: the key's operation
    Mapping,     // through the look-up tables of the parts on its channel (or the injected part)
    BankSelect,  // kept as the channel's bank for the program change that follows
};

// The repeat filter that drops the message when it repeats the last value (the filter is on).
enum class ShortFilter { None, Controller, Program, PitchBend };

// What a real-time message makes the thread do.
enum class ShortAction {
    None,
    StartPlaying,  // FA while received messages go THRU: the received values are reset
    AllSoundsOff,  // FC while the repeat filter is on
};

// What the classification reads of the input thread.
struct SHORT_MESSAGE_CONTEXT {
    const MONITOR_STATE_TYPE* state = nullptr;  // the echo flags and key operations; null: none
    bool bound = false;                         // an instrument is bound
    bool controller = false;                    // the bound instrument is a controller
    bool thruProgram = false;                   // the mode passes what the program plays to THRU
    bool thruReceived = false;                  // the mode passes what is received to THRU
    bool mapControllers = false;                // the mode maps part controllers through the tables
    bool passNotes = true;                      // notes go to THRU
    bool forwarding = false;                    // monitoring or recording: on to the processing threads
    bool redundancyFilter = false;              // repeated values are dropped
};

struct SHORT_MESSAGE_ROUTE {
    DWORD message = 0;         // the packed bytes, without the program's marker
    int status = 0;            // as given: a status byte or an INPUT_INJECTED_* value
    BYTE data1 = 0;
    BYTE data2 = 0;
    bool injected = false;     // a part value, not a MIDI message
    bool received = false;     // from the port (neither injected nor made by the program)
    WPARAM source = 0;         // OUT_MESSAGE_RECEIVED or OUT_MESSAGE_PROGRAM_MADE
    bool channelMessage = false;
    int kind = 0;              // the status's high nibble for a channel message, else the status;
                               // 0xB0 or 0xC0 for an injected value
    int channel = -1;          // -1: none
    int length = 0;            // bytes passed on and logged; 0: nothing is
    int row = -1;              // a controller's row and value
    int value = 0;
    int program = 0;
    bool forward = false;      // on to the processing threads
    WPARAM marker = 0;         // the short-message flag of that post
    bool plainThru = false;
    ShortRoute route = ShortRoute::None;
    ShortFilter filter = ShortFilter::None;
    ShortAction action = ShortAction::None;
};

// row and value: those of an injected value (status INPUT_INJECTED_*); injectedChannel the receive
// channel of its part (-1 none).
SHORT_MESSAGE_ROUTE ClassifyShortMessage(DWORD message, int status, int row, int value, int injectedChannel,
                                         const SHORT_MESSAGE_CONTEXT& context);
