// The ids of the thread messages of VEXA's threads (WM_APP + n). The prefix names the receiver:
// TM_UI_ the user-interface thread, TM_IN_ an input thread, TM_OUT_ an output thread, TM_PROC_ the
// processing threads, TM_PLAY_ the playback thread, TM_NEWS_ the news thread, TM_MSG_ the message
// thread.
#pragma once

#include "platform/base/Types.h"

constexpr UINT TM_UI_PLAY_STATUS = 0x800B;
constexpr UINT TM_PLAY_COMMAND = 0x800C;
constexpr UINT TM_UI_PROGRAM_CHANGE_SENT = 0x800D;
constexpr UINT TM_UI_THRU_PORT_COUNT = 0x800E;
constexpr UINT TM_UI_PORT_STATUS = 0x8010;
constexpr UINT TM_UI_MIDI_LOOP_DETECTED = 0x8012;
constexpr UINT TM_IN_CONNECT = 0x8013;
constexpr UINT TM_IN_THRU = 0x8014;
constexpr UINT TM_IN_DISCONNECT = 0x8015;
constexpr UINT TM_IN_INJECT_SHORT = 0x8016;
constexpr UINT TM_IN_RESET_COUNTERS = 0x8017;
constexpr UINT TM_IN_PRIORITY = 0x8018;
constexpr UINT TM_IN_MONITOR_ON = 0x8019;
constexpr UINT TM_IN_MONITOR_OFF = 0x801A;
constexpr UINT TM_IN_RECORD_ON = 0x801B;
constexpr UINT TM_IN_RECORD_OFF = 0x801C;
constexpr UINT TM_PROC_MIDI_IN = 0x801D;
constexpr UINT TM_IN_INIT = 0x801E;
constexpr UINT TM_IN_TERMINATE = 0x801F;
constexpr UINT TM_IN_LUT_SET = 0x8020;
constexpr UINT TM_IN_LUT_SET_CC = 0x8021;
constexpr UINT TM_IN_LOG_FILE = 0x8022;
constexpr UINT TM_IN_LOG_FILE_OPEN = 0x8023;
constexpr UINT TM_IN_PART_MESSAGE = 0x8025;
constexpr UINT TM_PROC_CONTROL = 0x8027;
constexpr UINT TM_OUT_CONNECT = 0x8028;
constexpr UINT TM_OUT_DISCONNECT = 0x8029;
constexpr UINT TM_OUT_CONTROL = 0x802A;
constexpr UINT TM_OUT_PANE_ECHO_ON = 0x802B;
constexpr UINT TM_OUT_PANE_ECHO_OFF = 0x802C;
constexpr UINT TM_OUT_CAPTURE_ECHO_ON = 0x802D;
constexpr UINT TM_OUT_CAPTURE_ECHO_OFF = 0x802E;
constexpr UINT TM_OUT_SHORT_MESSAGE = 0x802F;
constexpr UINT TM_OUT_LONG_MESSAGE = 0x8030;
constexpr UINT TM_PROC_MIDI_OUT_ECHO = 0x8031;
constexpr UINT TM_OUT_INIT = 0x8033;
constexpr UINT TM_OUT_TERMINATE = 0x8034;
constexpr UINT TM_OUT_LOG_FILE = 0x8035;
constexpr UINT TM_NEWS_FETCH = 0x8036;
constexpr UINT TM_UI_NEWS_STATUS = 0x8037;
constexpr UINT TM_NEWS_TERMINATE = 0x8038;
constexpr UINT TM_PROC_TERMINATE = 0x8039;
constexpr UINT TM_UI_STATUS_TEXT = 0x803A;
constexpr UINT TM_MSG_SHOW_MESSAGE = 0x803C;
