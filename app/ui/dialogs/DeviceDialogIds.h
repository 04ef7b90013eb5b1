// Ids of the MIDI device dialogs, the user-defined instruments, the part initialisation and the
// expansion-slot choice: dialogs and controls.
#pragma once

#include "platform/base/Types.h"

// "MIDI Connection": the OUT and IN devices of an instrument, or the IN device and target of a
// controller.
constexpr UINT IDD_DEVICE_MIDI = 523;
constexpr int IDC_DEVICE_FIRST_FRAME = 1295;
constexpr int IDC_DEVICE_FIRST = 1288;
constexpr int IDC_DEVICE_SECOND_FRAME = 1296;
constexpr int IDC_DEVICE_SECOND = 1289;
constexpr int IDC_DEVICE_ONE_OUT_NOTE = 1290;
constexpr int IDC_DEVICE_IN_FRAME = 1695;
constexpr int IDC_DEVICE_IN = 1009;
// Item data of the lists: OUT devices index + 1 (0 none), target instruments id + 15000.
constexpr int DEVICE_ITEM_NO_DEVICE = 0;
constexpr int DEVICE_ITEM_INSTRUMENT_OFFSET = 15000;
constexpr int DEVICE_ITEM_NO_INSTRUMENT = 14999;

// "MIDI Devices": both device lists.
constexpr UINT IDD_DEVICES_MIDI = 534;
constexpr int IDC_DEVICES_OUT = 1009;
constexpr int IDC_DEVICES_IN = 1010;

// "MIDI IN Monitor" and "MIDI OUT Monitor": the port the online monitor captures.
constexpr UINT IDD_INPUT_SELECT_MIDI = 615;
constexpr UINT IDD_OUTPUT_SELECT_MIDI = 616;
constexpr int IDC_SELECT_IN = 1009;
constexpr int IDC_SELECT_OUT = 1008;

// "Problem with MIDI Connection": what to do about an instrument that did not connect.
constexpr UINT IDD_DISCONNECTED = 686;
constexpr int IDC_DISCONNECTED_TEXT = 1384;
constexpr int IDC_DISCONNECTED_RECONNECT = 1383;
constexpr int IDC_DISCONNECTED_LATER = 2;
constexpr int IDC_DISCONNECTED_SELECT = 4;
constexpr int IDC_DISCONNECTED_DISABLE = 3;

// "User-defined Instruments".
constexpr UINT IDD_INSTRUMENTS_USER = 690;
constexpr int IDC_USER_LIST = 1392;
constexpr int IDC_USER_ADD = 1203;
constexpr int IDC_USER_DELETE = 1136;
constexpr int IDC_USER_RENAME = 1205;
constexpr int IDC_USER_GM_MAP = 1020;
// The picture strip of its list: 16 x 15 icons.
constexpr UINT IDB_USER_INSTRUMENT_ICONS = 689;

// "Initialise Parts": controllers of chosen parts reset by CC or SysEx.
constexpr UINT IDD_PART_INIT = 802;
constexpr int IDC_PART_INIT_PARTS = 1023;
constexpr int IDC_PART_INIT_CC = 1517;
constexpr int IDC_PART_INIT_SYSEX = 1518;
constexpr int IDC_PART_INIT_ALL = 1034;
constexpr int IDC_PART_INIT_NONE = 1482;
// The check boxes 1501 to 1516 in the order of the groups.
constexpr int IDC_PART_INIT_FIRST_CHECK = 1501;

// "Expansion Slot": the slot of a sound board.
constexpr UINT IDD_EXPANSION_SLOT = 333;
constexpr int IDC_SLOT_CAPTION = 1658;
constexpr int IDC_SLOT_RADIO[4] = {1054, 1057, 1059, 1061};
constexpr int IDC_SLOT_TEXT[4] = {1063, 1065, 1066, 1069};
