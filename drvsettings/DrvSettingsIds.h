// Dialog, control, icon and string ids of DriverSettings.
#pragma once

#include "platform/base/Types.h"

// Dialogs.
constexpr UINT IDD_DRVPROP_DIALOG = 102;
constexpr UINT IDD_NODEVICE_DIALOG = 136;

// Program icon.
constexpr UINT IDR_MAINFRAME = 128;

// Controls (IDOK and IDCANCEL are 1 and 2).
constexpr int IDC_LIGHT_LOAD = 1000;
constexpr int IDC_NOTICE = 1032;
constexpr int IDC_VERSION = 1033;
constexpr int IDC_SHOW_README = 1035;
constexpr int IDC_MIDI_IN_GROUP = 1041;
constexpr int IDC_NODEVICE_TEXT = 1043;

// Strings.
constexpr UINT IDS_TITLE = 33088;
constexpr UINT IDS_DEVICE_BUSY = 33090;
constexpr UINT IDS_SWITCH_POWER = 33091;
// The text holds both __MODEL__ and __VERSION__, to be replaced before it is shown.
constexpr UINT IDS_VERSION_LINE = 33093;
constexpr UINT IDS_NOTICE = 33094;
// Not a text to show but a relative file path per language, written with a backslash;
// GetReadmePath completes it.
constexpr UINT IDS_README_FILE = 33095;
constexpr UINT IDS_NO_DEVICE = 33100;
constexpr UINT IDS_MIDI_IN_SETTING = 33112;
constexpr UINT IDS_LIGHT_LOAD = 33113;
constexpr UINT IDS_OK = 33114;
constexpr UINT IDS_CANCEL = 33115;
constexpr UINT IDS_SHOW_README = 33117;
// A single blank in all eight languages, so a lookup succeeds but shows nothing.
constexpr UINT AFX_IDS_APP_TITLE = 57344;
