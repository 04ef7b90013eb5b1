// The thread messages of VEXA: one id per message, WM_APP + n, never reused. The prefix names the
// receiver: TM_UI_ the user-interface thread, TM_IN_ CInputMIDI, TM_OUT_ COutputMIDI, TM_PROC_ the
// processing threads, TM_PLAY_ CPlayThread, TM_MSG_ CMessageThread, TM_NEWS_ CUpdateCheckThread.
#pragma once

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
constexpr UINT TM_UI_PART_CHANGED = 0x8042;         // a part's value changed by received MIDI
constexpr UINT TM_UI_STEP = 0x8043;                 // next sound-scan step (UI thread)
constexpr UINT TM_PROC_PERFORMANCE_SELECT = 0x8043; // a performance was selected (CProcessZorvanQL)
constexpr UINT TM_PROC_PERFORMANCE_LIST_ID = 0x8044;  // the arranger's performance-list id changed

// Bits of the wParam of TM_OUT_SHORT_MESSAGE and TM_OUT_LONG_MESSAGE. A long message's length is in
// bits 0 to 19 (and its ring message number in bits 32 to 63, MessageRingWParam).
constexpr WPARAM OUT_MESSAGE_LENGTH_MASK = 0x000FFFFF;
constexpr WPARAM OUT_MESSAGE_PROGRAM_MADE = 0x02000000;  // made by the program, not received
constexpr WPARAM OUT_MESSAGE_NO_ECHO = 0x40000000;       // a request: echoed only while that is switched on

// The top byte of a packed short message that the program made itself (MM_MIM_DATA to an input
// thread); a received one has 0 there.
constexpr DWORD SHORT_MESSAGE_PROGRAM_MADE = 0x0F000000;

// lParam of TM_IN_THRU.
constexpr LPARAM IN_THRU_ON = 22;
constexpr LPARAM IN_THRU_OFF = 23;

// Commands of TM_IN_LUT_SET (the low 16 bits of lParam; the part index in the high 16 bits).
constexpr int LUT_COMMAND_RESET_TABLES = 16;
constexpr int LUT_COMMAND_CLEAR_RECEIVED = 18;
constexpr int LUT_COMMAND_CLEAR_DEFINED_FLAGS = 19;
constexpr int LUT_COMMAND_CREATE_SUB_PARTS = 22;
constexpr int LUT_COMMAND_REMOVE_SUB_PART = 24;
constexpr int LUT_COMMAND_FREE_SUB_PARTS = 25;
constexpr int LUT_COMMAND_CHANNEL_CHANGE = 27;

// Kinds of TM_IN_PART_MESSAGE (the low four bits of wParam) for short messages.
constexpr int PART_MESSAGE_PROGRAM = 4;
constexpr int PART_MESSAGE_CONTROLLER = 5;
constexpr int PART_MESSAGE_PATCH_KEY = 6;
