// Resource, command and pane ids of the main window, its toolbars and panes and the message window
// and MIDI monitor; the program's commands are in CommandIds.h.
#pragma once

#include "app/shared/CommandIds.h"
#include "platform/base/Types.h"

// Toolbars (resource ids) and their 32-pixel image sets.
constexpr UINT IDR_MAINFRAME = 128;
constexpr UINT IDR_MAINFRAME_256 = 179;
constexpr UINT IDR_TOOLBAR_IMAGES = 687;
constexpr UINT IDR_TOOLBAR_IMAGES_256 = 724;
constexpr UINT IDR_TOOLBAR_STYLES = 708;
constexpr UINT IDR_TOOLBAR_STYLES_256 = 722;
constexpr UINT IDR_TOOLBAR_SONGS = 712;
constexpr UINT IDR_TOOLBAR_SONGS_256 = 723;
constexpr UINT IDR_TOOLBAR_MIDI = 710;
constexpr UINT IDR_TOOLBAR_MIDI_256 = 709;
constexpr UINT IDR_TOOLBAR_PERFORMANCES = 711;
constexpr UINT IDR_TOOLBAR_PERFORMANCES_256 = 721;
constexpr UINT IDR_OUTPUT_TOOLBAR = 661;
// The user-defined toolbars.
constexpr int MaxUserToolbars = 10;
constexpr UINT IDR_USER_TOOLBAR_FIRST = 900;  // 900 to 909

// Context menus of the message window's and the MIDI monitor's tabs.
constexpr UINT IDR_POPUP_MESSAGES = 182;
constexpr UINT IDR_POPUP_MONITOR = 185;

// Icons.
constexpr UINT IDI_PART_VIEW = 161;
constexpr UINT IDI_TRACK_VIEW = 163;
constexpr UINT IDI_MIDI_SENT = 654;
constexpr UINT IDI_MIDI_RECEIVED = 655;

// Strings.
constexpr const char* IDS_TOOLBAR_STANDARD = "Standard";  // 117
constexpr const char* IDS_TOOLBAR_CUSTOMIZE = "Customize...";  // 118
constexpr const char* IDS_WINDOWS_MANAGER = "&Windows...";  // 122

// Docking panes.
constexpr UINT ID_VIEW_PARTVIEW = 133;
constexpr UINT ID_VIEW_TRACKVIEW = 130;  // also the Table View's
constexpr UINT ID_VIEW_OUTPUTWND = 149;
constexpr UINT ID_VIEW_MONITORWND = 156;

// The frame's own commands.
constexpr UINT ID_VIEW_CUSTOMIZE = 126;
constexpr UINT ID_WINDOW_MANAGER = 132;
constexpr UINT ID_VIEW_APPLOOK_WIN_2000 = 210;
constexpr UINT ID_VIEW_APPLOOK_OFF_XP = 211;
constexpr UINT ID_VIEW_APPLOOK_WIN_XP = 212;
constexpr UINT ID_VIEW_APPLOOK_OFF_2003 = 213;
constexpr UINT ID_VIEW_APPLOOK_VS_2005 = 214;
constexpr UINT ID_VIEW_APPLOOK_OFF_2007_BLUE = 215;
constexpr UINT ID_VIEW_APPLOOK_OFF_2007_BLACK = 216;
constexpr UINT ID_VIEW_APPLOOK_OFF_2007_SILVER = 217;
constexpr UINT ID_VIEW_APPLOOK_OFF_2007_AQUA = 218;

// Window message of the frame: refill the toolbar combos.
constexpr UINT UM_REFRESH_TOOLBAR_COMBOS = 0x8045;

// Commands of the message window's and the MIDI monitor's tabs and of the monitor's toolbar (the
// ones of the menus, ID_MONITOR_MIDI_* and ID_OUTPUT_*_TOGGLE among them, in CommandIds.h).
constexpr UINT ID_OUTPUT_AUTO_SCROLL = 33487;
constexpr UINT ID_OUTPUT_SHOW_ON_NEW = 33587;
constexpr UINT ID_OUTPUT_COLOURS_NONE = 33481;
constexpr UINT ID_OUTPUT_COLOURS_EVENTS = 33482;
constexpr UINT ID_OUTPUT_COLOURS_DIRECTIONS = 33483;
constexpr UINT ID_OUTPUT_FORMAT_DECIMAL = 33446;
constexpr UINT ID_OUTPUT_FORMAT_HEX = 33447;
constexpr UINT ID_OUTPUT_SYSEX_DESCRIPTIONS = 33493;
constexpr UINT ID_FILTER_NOTE = 33472;
constexpr UINT ID_FILTER_CONTROL = 33473;
constexpr UINT ID_FILTER_PROGRAM = 33474;
constexpr UINT ID_FILTER_CHANNEL_PRESSURE = 33475;
constexpr UINT ID_FILTER_POLY_PRESSURE = 33476;
constexpr UINT ID_FILTER_PITCH_BEND = 33477;
constexpr UINT ID_FILTER_SYSEX = 33478;
constexpr UINT ID_FILTER_MIDI_CLOCK = 33479;
constexpr UINT ID_FILTER_ACTIVE_SENSING = 33480;
constexpr UINT ID_FILTER_REQUESTS = 33494;
constexpr UINT ID_EXPORT_CSV = 33509;
constexpr UINT ID_EXPORT_MID = 33510;
constexpr UINT ID_EXPORT_MMH = 33512;

// Instrument ids of the output panes.
constexpr int OutputGeneralId = -112;  // the message window's "General" tab

// The toolbar customisation dialog and the windows dialog.
constexpr UINT IDD_CUSTOMIZE = 920;
constexpr UINT IDD_WINDOWS = 921;
constexpr int IDC_TOOLBAR_LIST = 9201;
constexpr int IDC_TOOLBAR_BUTTONS = 9202;
constexpr int IDC_TOOLBAR_NEW = 9203;
constexpr int IDC_TOOLBAR_DELETE = 9204;
constexpr int IDC_WINDOW_LIST = 9211;
constexpr int IDC_WINDOW_ACTIVATE = 9212;
constexpr int IDC_WINDOW_CLOSE = 9213;
