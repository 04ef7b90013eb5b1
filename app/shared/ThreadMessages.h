// The thread messages of VEXA: one id per message, WM_APP + n, never reused. The prefix names the
// receiver: TM_UI_ the user-interface thread, TM_IN_ CInputMIDI, TM_OUT_ COutputMIDI, TM_PROC_ the
// processing threads, TM_PLAY_ CPlayThread, TM_MSG_ CMessageThread, TM_NEWS_ CUpdateCheckThread,
// TM_LOG_ the traffic-log writer.
#pragma once

#include <cstdint>

#include "platform/thread/ThreadTypes.h"

constexpr UINT TM_UI_PLAY_STATUS = 0x800B;          // playback started, stopped or position report
constexpr UINT TM_PLAY_COMMAND = 0x800C;            // start, pause, stop, set position, end
constexpr UINT TM_UI_PROGRAM_CHANGE_SENT = 0x800D;  // a program change went out on a channel
constexpr UINT TM_UI_THRU_PORT_COUNT = 0x800E;      // number of THRU targets after a THRU switch
constexpr UINT TM_UI_PORT_STATUS = 0x8010;          // a MIDI port opened, failed or closed
constexpr UINT TM_UI_MIDI_LOOP_DETECTED = 0x8012;   // the loop probe came back on a MIDI IN
constexpr UINT TM_IN_CONNECT = 0x8013;              // open the MIDI IN port
constexpr UINT TM_IN_THRU = 0x8014;                 // internal THRU on (lParam 22) or off (23)
constexpr UINT TM_IN_DISCONNECT = 0x8015;           // close the MIDI IN port
constexpr UINT TM_IN_INJECT_SHORT = 0x8016;         // apply a value to a part as if received
constexpr UINT TM_IN_RESET_COUNTERS = 0x8017;       // reset the input counters and acknowledge
constexpr UINT TM_IN_PRIORITY = 0x8018;             // set the thread priority
constexpr UINT TM_IN_MONITOR_ON = 0x8019;           // feed the MIDI monitor pane
constexpr UINT TM_IN_MONITOR_OFF = 0x801A;
constexpr UINT TM_IN_RECORD_ON = 0x801B;            // capture received messages
constexpr UINT TM_IN_RECORD_OFF = 0x801C;
constexpr UINT TM_PROC_MIDI_IN = 0x801D;            // one received message
constexpr UINT TM_IN_INIT = 0x801E;                 // bind to an instrument and report ready
constexpr UINT TM_IN_TERMINATE = 0x801F;            // end the thread
constexpr UINT TM_IN_LUT_SET = 0x8020;              // change a part's look-up table
constexpr UINT TM_IN_LUT_SET_CC = 0x8021;           // set a sub-table's received or defined sound
constexpr UINT TM_IN_LOG_FILE = 0x8022;             // IN traffic log file control
constexpr UINT TM_IN_LOG_FILE_OPEN = 0x8023;
constexpr UINT TM_IN_PART_MESSAGE = 0x8025;         // a part-addressed message for mapping and sending
constexpr UINT TM_PROC_CONTROL = 0x8027;            // priority, performance counting, attach a controller
constexpr UINT TM_OUT_CONNECT = 0x8028;             // open the MIDI OUT port
constexpr UINT TM_OUT_DISCONNECT = 0x8029;          // close the MIDI OUT port
constexpr UINT TM_OUT_CONTROL = 0x802A;             // thread priority, per-channel note block
constexpr UINT TM_OUT_PANE_ECHO_ON = 0x802B;        // echo sent messages to the monitor pane
constexpr UINT TM_OUT_PANE_ECHO_OFF = 0x802C;
constexpr UINT TM_OUT_CAPTURE_ECHO_ON = 0x802D;     // echo sent messages to the online monitor
constexpr UINT TM_OUT_CAPTURE_ECHO_OFF = 0x802E;
constexpr UINT TM_OUT_SHORT_MESSAGE = 0x802F;       // send one short message
constexpr UINT TM_OUT_LONG_MESSAGE = 0x8030;        // send one long message from a ring slot
constexpr UINT TM_PROC_MIDI_OUT_ECHO = 0x8031;      // copy of a message that was sent
constexpr UINT TM_OUT_INIT = 0x8033;                // bind to an instrument and report ready
constexpr UINT TM_OUT_TERMINATE = 0x8034;           // close the port and end the thread
constexpr UINT TM_OUT_LOG_FILE = 0x8035;            // OUT traffic log file control
constexpr UINT TM_NEWS_FETCH = 0x8036;              // download the news list or the versions list
constexpr UINT TM_UI_NEWS_STATUS = 0x8037;          // download progress, new date to store
constexpr UINT TM_NEWS_TERMINATE = 0x8038;          // end the thread
constexpr UINT TM_PROC_TERMINATE = 0x8039;          // end the thread
constexpr UINT TM_UI_STATUS_TEXT = 0x803A;          // a status line for the message window
constexpr UINT TM_MSG_SHOW_MESSAGE = 0x803C;        // show a message box by case number
constexpr UINT TM_MSG_RUN_JOB = 0x803D;             // run a long SysEx scan or send job
constexpr UINT TM_MSG_TERMINATE = 0x803E;           // end the thread
constexpr UINT TM_UI_JOB_PROGRESS = 0x8040;         // progress of a SysEx job
constexpr UINT TM_UI_LUT_CHANGED = 0x8041;          // an input thread changed look-up tables
constexpr UINT TM_UI_PART_CHANGED = 0x8042;         // a part's value changed by received MIDI
constexpr UINT TM_UI_STEP = 0x8043;                 // next sound-scan step (UI thread)
constexpr UINT TM_PROC_PERFORMANCE_SELECT = 0x8043; // a performance was selected (CProcessZorvanQL)
constexpr UINT TM_PROC_PERFORMANCE_LIST_ID = 0x8044;  // the arranger's performance-list id changed
constexpr UINT TM_LOG_ATTACH = 0x8050;              // a traffic log file to write (owned record)
constexpr UINT TM_LOG_TEXT = 0x8051;                // a text for a traffic log (owned)
constexpr UINT TM_LOG_MESSAGE = 0x8052;             // a message for a traffic log
constexpr UINT TM_LOG_CLOSE = 0x8053;               // write what came before, close the file, answer

// Bits of the wParam of TM_OUT_SHORT_MESSAGE and TM_OUT_LONG_MESSAGE. A long message's length is in
// bits 0 to 19 (and its ring message number in bits 32 to 63, MessageRingWParam).
constexpr WPARAM OUT_MESSAGE_LENGTH_MASK = 0x000FFFFF;
constexpr WPARAM OUT_MESSAGE_DATA_SET_11 = 0x00100000;   // build an 11-byte data set from lParam
constexpr WPARAM OUT_MESSAGE_DATA_SET_14 = 0x00200000;   // build a 14-byte data set from lParam
// Both: a part's sound (lParam part << 24 | LSB << 16 | MSB << 8 | program), built in the form the
// output thread's instrument takes.
constexpr WPARAM OUT_MESSAGE_PART_SOUND = OUT_MESSAGE_DATA_SET_11 | OUT_MESSAGE_DATA_SET_14;
constexpr WPARAM OUT_MESSAGE_RECEIVED = 0x01000000;      // passed on from a MIDI IN (internal THRU)
constexpr WPARAM OUT_MESSAGE_PROGRAM_MADE = 0x02000000;  // made by the program, not received
constexpr WPARAM OUT_MESSAGE_NO_ECHO = 0x40000000;       // a request: echoed only while that is switched on

// TM_PROC_MIDI_IN (from the input threads) and TM_PROC_MIDI_OUT_ECHO (from the output threads).
// wParam: bits 0-15 the sender's status id (its instrument id + 1024, all 16 bits); bits 16-27 the
// length; bit 29 marks a short message, bit 30 instead a control change that came in while the
// monitor's control-change echo is off; bits 32-63 the ring message number of a long message.
// lParam: the packed short message, or the slot index of a long one in the sender's own ring
// (InputRings of the sender for TM_PROC_MIDI_IN, OutputRings for the echo).
constexpr WPARAM PROC_MESSAGE_ID_MASK = 0x0000FFFF;
constexpr int PROC_MESSAGE_LENGTH_SHIFT = 16;
constexpr WPARAM PROC_MESSAGE_LENGTH_MASK = 0x0FFF;
constexpr WPARAM PROC_MESSAGE_SHORT = 0x20000000;
constexpr WPARAM PROC_MESSAGE_CONTROL_NO_ECHO = 0x40000000;

inline WPARAM ProcMessageWParam(int instrumentId, int length, WPARAM flags, DWORD ringNumber = 0)
{
    return (static_cast<WPARAM>(instrumentId + 1024) & PROC_MESSAGE_ID_MASK) |
           (static_cast<WPARAM>(length) & PROC_MESSAGE_LENGTH_MASK) << PROC_MESSAGE_LENGTH_SHIFT | flags |
           static_cast<WPARAM>(ringNumber) << 32;
}
// The instrument id of the sender.
inline int ProcMessageSenderId(WPARAM wParam)
{
    return static_cast<int>(wParam & PROC_MESSAGE_ID_MASK) - 1024;
}
inline int ProcMessageLength(WPARAM wParam)
{
    return static_cast<int>(wParam >> PROC_MESSAGE_LENGTH_SHIFT & PROC_MESSAGE_LENGTH_MASK);
}
inline bool ProcMessageIsShort(WPARAM wParam)
{
    return (wParam & (PROC_MESSAGE_SHORT | PROC_MESSAGE_CONTROL_NO_ECHO)) != 0;
}

// The status word of TM_UI_STATUS_TEXT: flag << 30 | text class << 16 | (instrument id + 1024) as
// 16 bits. Classes: 2 MIDI IN port texts, 3 MIDI OUT, 4 THRU. The text is an owned copy.
inline WPARAM PackStatusParam(int instrumentId, int textClass, int flag)
{
    return static_cast<WPARAM>(flag & 3) << 30 | static_cast<WPARAM>(textClass & 0x3FFF) << 16 |
           (static_cast<WPARAM>(instrumentId + 1024) & 0xFFFF);
}

// TM_UI_PART_CHANGED: wParam instrument id (16 bits; the receiver sign-extends) | sub-part << 16;
// lParam part (16 bits) | row << 16 (128 the program change, 0xFFF a flag change), bit 23 set when a
// new sub-part was made.
constexpr LPARAM PART_CHANGED_NEW_SUB_PART = 0x00800000;
inline WPARAM PartChangedWParam(int instrumentId, int subPart)
{
    return (static_cast<WPARAM>(instrumentId) & 0xFFFF) | (static_cast<WPARAM>(subPart) & 0xFFFF) << 16;
}
inline int PartChangedInstrumentId(WPARAM wParam)
{
    return static_cast<std::int16_t>(wParam & 0xFFFF);
}

// TM_UI_LUT_CHANGED: wParam instrument id (16 bits; the receiver sign-extends) | (part + 1) << 16;
// lParam sub-part + 1 (0: none or all).
inline WPARAM LutChangedWParam(int instrumentId, int part)
{
    return (static_cast<WPARAM>(instrumentId) & 0xFFFF) | (static_cast<WPARAM>(part + 1) & 0xFFFF) << 16;
}
inline int LutChangedInstrumentId(WPARAM wParam)
{
    return static_cast<std::int16_t>(wParam & 0xFFFF);
}

// The top byte of a packed short message that the program made itself (MM_MIM_DATA to an input
// thread); a received one has 0 there.
constexpr DWORD SHORT_MESSAGE_PROGRAM_MADE = 0x0F000000;

// lParam of TM_IN_THRU.
constexpr LPARAM IN_THRU_ON = 22;
constexpr LPARAM IN_THRU_OFF = 23;

// Commands of TM_IN_LUT_SET (the low 16 bits of lParam; the part index in the high 16 bits; wParam
// bits 0-7 a channel, bits 8 and up the value).
constexpr int LUT_COMMAND_RECEIVED_KEY = 0;
constexpr int LUT_COMMAND_DEFINED_KEY = 1;
constexpr int LUT_COMMAND_CLEAR_SUB_PART_DEFINED = 2;
constexpr int LUT_COMMAND_RECEIVED_VALUE = 3;
constexpr int LUT_COMMAND_DEFINED_VALUE = 4;
constexpr int LUT_COMMAND_RESET_TABLES = 16;
// The bit of command 16's value that tells the instrument was reset as well: the values sent to its
// parts before are gone, and the tables forget them (the sound last sent is kept for the names).
constexpr int LUT_RESET_FORGET_SENT = 0x20;
constexpr int LUT_COMMAND_WRITE_ALL = 17;
// The value of command 17 that appends the tables to "Look Up Table.csv" in one write, without the
// question (the song dump, which empties the file and has every instrument's thread append).
constexpr int LUT_WRITE_APPEND = 1;
constexpr int LUT_COMMAND_CLEAR_RECEIVED = 18;
constexpr int LUT_COMMAND_CLEAR_DEFINED_FLAGS = 19;
constexpr int LUT_COMMAND_WRITE_PART = 20;
constexpr int LUT_COMMAND_DRUM_FLAG = 21;
constexpr int LUT_COMMAND_CREATE_SUB_PARTS = 22;
constexpr int LUT_COMMAND_REMOVE_SUB_PART = 24;
constexpr int LUT_COMMAND_FREE_SUB_PARTS = 25;
// The value of command 25 that leaves the part's own table with what was sent to the part and
// nothing else (the part is released: the instrument keeps what it got, nothing more is known).
constexpr int LUT_FREE_KEEP_SENT = 1;
constexpr int LUT_COMMAND_CHANNEL_CHANGE = 27;
constexpr int LUT_COMMAND_CLEAR_PART_DEFINED = 29;
constexpr int LUT_COMMAND_DEFAULT_DEFINED_KEY = 30;
// The data of commands 3 and 4 that clears the row's defined flag instead of storing a value.
constexpr int LUT_VALUE_CLEAR = 0xFFFFFF;

// TM_IN_LUT_SET_CC, the commands 0 to 4 for one sub-part. wParam: bits 0-7 the receive channel
// (0 to 15: every part of the instrument on that channel; 0xFF none: the part of lParam), bits 8
// and up the value (a sound key for codes 0 and 1, a row for codes 3 and 4). lParam: bits 0-3 the
// code, bits 4-19 the sub-part, bits 20-31 the part. Codes 3 and 4 clear the row's defined flag.
constexpr int LUT_CC_NO_CHANNEL = 0xFF;
inline WPARAM LutSetCcWParam(int channel, int value)
{
    return static_cast<WPARAM>(value & 0xFFFFFF) << 8 | static_cast<WPARAM>(channel & 0xFF);
}
inline LPARAM LutSetCcLParam(int code, int subPart, int part)
{
    return static_cast<LPARAM>(part & 0xFFF) << 20 | static_cast<LPARAM>(subPart & 0xFFFF) << 4 | (code & 0xF);
}

// Kinds of TM_IN_PART_MESSAGE (the low four bits of wParam) for short messages.
constexpr int PART_MESSAGE_PROGRAM = 4;
constexpr int PART_MESSAGE_CONTROLLER = 5;
constexpr int PART_MESSAGE_PATCH_KEY = 6;
constexpr int PART_MESSAGE_PLAYING_KEY = 7;  // a sound sent to the part, not defined for the sub-part
// Long kinds: lParam the slot of the message in the instrument's output ring.
constexpr int PART_MESSAGE_GS = 10;         // a GS part message F0 41 dev 42 12 40 1p oo ...
constexpr int PART_MESSAGE_ARRANGER = 11;   // the arranger's own part message
constexpr int PART_MESSAGE_OWN = 13;        // a part parameter at the instrument's own address 18 00 2p oo
constexpr int PART_MESSAGE_DATA_SET = 14;   // the arranger's own 14-byte data set

// TM_MSG_RUN_JOB kinds.
constexpr WPARAM SYSEX_JOB_SEND = 0;
constexpr WPARAM SYSEX_JOB_CLEAR = 2;
constexpr WPARAM SYSEX_JOB_EXPORT = 3;

// TM_UI_JOB_PROGRESS wParam.
constexpr WPARAM JOB_PROGRESS_PERCENT = 1;
constexpr WPARAM JOB_PROGRESS_STARTED = 2;
constexpr WPARAM JOB_PROGRESS_ENDED = 3;
constexpr WPARAM JOB_PROGRESS_CLEARED = 4;

// TM_UI_PORT_STATUS lParam.
constexpr LPARAM PORT_STATUS_IN_OPEN = 0x51;
constexpr LPARAM PORT_STATUS_OUT_OPEN = 0x52;
constexpr LPARAM PORT_STATUS_IN_FAILED = 0x91;
constexpr LPARAM PORT_STATUS_OUT_FAILED = 0x92;
constexpr LPARAM PORT_STATUS_IN_CLOSED = 0x21;   // the device of the open IN port went
constexpr LPARAM PORT_STATUS_OUT_CLOSED = 0x22;
constexpr LPARAM PORT_STATUS_SERVER_STOPPED = 0x100;  // with a closed port: the MIDI server it was on stopped

// Whether a thread message's value is a thread priority. The operation modes post the levels 3 to
// 5 and 12 to 14: between highest and time-critical, they run the thread with real-time scheduling
// at that real-time priority where the user may have it (platform/thread/ThreadPriority.h).
inline bool IsThreadPriorityValue(LPARAM value)
{
    return value == -15 || (value >= -2 && value <= 15);
}
