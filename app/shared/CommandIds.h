// The command ids of the program's menus, toolbars and keys, grouped as the menus are. The numbers
// are fixed: key bindings, user toolbars and stored files name commands by them.
#pragma once

#include "platform/base/Types.h"

// ---- File ----
constexpr UINT ID_FILE_NEW = 57600;  // "New (Init)"
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_OPEN_CONFIGURATION = 32820;
constexpr UINT ID_SAVE_CONFIGURATION = 32819;
constexpr UINT ID_SAVE_CONFIGURATION_AS = 32818;
// The eight entries of the recently loaded files.
constexpr UINT ID_RECENT_FILE_1 = 33812;
constexpr UINT ID_RECENT_FILE_2 = 57616;
constexpr UINT ID_RECENT_FILE_3 = 57617;
constexpr UINT ID_RECENT_FILE_4 = 57618;
constexpr UINT ID_RECENT_FILE_5 = 57619;
constexpr UINT ID_RECENT_FILE_6 = 57620;
constexpr UINT ID_RECENT_FILE_7 = 57621;
constexpr UINT ID_RECENT_FILE_8 = 57622;
constexpr UINT ID_APP_EXIT = 57665;

// ---- Instrument ----
// The arranger selection.
constexpr UINT ID_SELECT_QL_3 = 33672;
constexpr UINT ID_SELECT_QL_4M = 33673;
constexpr UINT ID_SELECT_QL_6 = 33674;
// The operation modes, in mode order.
constexpr UINT ID_MODE_STYLES_INSTRUMENT = 34098;
constexpr UINT ID_MODE_STYLES_THRU = 34103;
constexpr UINT ID_MODE_STYLE_EDITOR = 33678;
constexpr UINT ID_MODE_SONGS_INSTRUMENT = 34099;
constexpr UINT ID_MODE_SONGS_THRU = 34104;
constexpr UINT ID_MODE_SONG_EDITOR = 33676;
constexpr UINT ID_MODE_SOUND_MODULE = 33675;
constexpr UINT ID_INIT_INSTRUMENT_FOR_MODE = 33920;
constexpr UINT ID_CHECK_MIDI_SETTINGS = 34158;
constexpr UINT ID_CHECK_INSTRUMENT_SETTINGS = 33929;  // a basic command of the user toolbars
// The main toolbar's combo box of the operation mode.
constexpr UINT ID_COMBO_OPERATION_MODE = 33806;

// ---- Songs ----
constexpr UINT ID_SONG_NEW = 33825;
constexpr UINT ID_SONG_LOAD = 32805;
constexpr UINT ID_SONG_SAVE = 32806;
constexpr UINT ID_SONG_SAVE_AS = 32815;
constexpr UINT ID_SONG_CLOSE = 32953;
// The play-control panel: of the song, of the style, and of whichever is loaded.
constexpr UINT ID_SONG_PLAY_PANEL = 33793;
constexpr UINT ID_PLAY_PANEL = 33607;
constexpr UINT ID_SONG_REINIT_ADAPTATIONS = 34105;
constexpr UINT ID_SONG_FREEZE = 33797;
// The event editor: of the song, of the style, and of the mode's song or style.
constexpr UINT ID_EVENT_EDITOR_SONG = 33798;
constexpr UINT ID_EVENT_EDITOR = 33005;
constexpr UINT ID_SONG_RESET_SOUNDS = 33788;
constexpr UINT ID_FREEZE_DATA = 33606;
constexpr UINT ID_ASSIGN_ALL_SUGGESTED = 33611;

// ---- Styles ----
constexpr UINT ID_STYLE_NEW = 33977;
constexpr UINT ID_STYLE_LOAD = 32986;
constexpr UINT ID_STYLE_SAVE = 32987;
constexpr UINT ID_STYLE_SAVE_AS = 32988;
// Styles of the *.sty files: loaded, never written.
constexpr UINT ID_STY_STYLE_LOAD = 33025;
constexpr UINT ID_STY_STYLE_SAVE = 33026;
constexpr UINT ID_STY_STYLE_SAVE_AS = 33027;
constexpr UINT ID_STYLE_IMPORT_MODULES = 33973;
constexpr UINT ID_STYLE_EXPORT_MODULES = 33974;
constexpr UINT ID_STYLE_PLAY_PANEL = 33792;
constexpr UINT ID_STYLE_REINIT_ADAPTATIONS = 34106;
constexpr UINT ID_STYLE_FREEZE = 34088;
constexpr UINT ID_EVENT_EDITOR_STYLE = 33796;
constexpr UINT ID_STYLE_RESET_SOUNDS = 33790;
constexpr UINT ID_STYLE_FREEZE_VARIANT_1 = 34081;
constexpr UINT ID_STYLE_FREEZE_VARIANT_2 = 34082;
constexpr UINT ID_STYLE_FREEZE_VARIANT_3 = 34083;
constexpr UINT ID_STYLE_FREEZE_VARIANT_4 = 34084;
// The style divisions.
constexpr UINT ID_DIVISION_INTRO_1 = 33734;
constexpr UINT ID_DIVISION_INTRO_2 = 33735;
constexpr UINT ID_DIVISION_INTRO_3 = 33736;
constexpr UINT ID_DIVISION_INTRO_4 = 33737;
constexpr UINT ID_DIVISION_MAIN_1 = 33738;
constexpr UINT ID_DIVISION_MAIN_2 = 33739;
constexpr UINT ID_DIVISION_MAIN_3 = 33740;
constexpr UINT ID_DIVISION_MAIN_4 = 33741;
constexpr UINT ID_DIVISION_ENDING_1 = 33752;
constexpr UINT ID_DIVISION_ENDING_2 = 33743;
constexpr UINT ID_DIVISION_ENDING_3 = 33753;
constexpr UINT ID_DIVISION_ENDING_4 = 33745;
constexpr UINT ID_DIVISION_FILL_UP_1 = 33746;
constexpr UINT ID_DIVISION_FILL_UP_2 = 33747;
constexpr UINT ID_DIVISION_FILL_UP_3 = 33748;
constexpr UINT ID_DIVISION_FILL_DOWN_1 = 33749;
constexpr UINT ID_DIVISION_FILL_DOWN_2 = 33750;
constexpr UINT ID_DIVISION_FILL_DOWN_3 = 33751;
// The chord types.
constexpr UINT ID_CHORD_MAJOR = 33754;
constexpr UINT ID_CHORD_MINOR = 33755;
constexpr UINT ID_CHORD_SEVENTH = 33756;
constexpr UINT ID_STYLE_LOAD_WITH_OPTION = 33843;  // Ctrl+Alt+Q
constexpr UINT ID_STYLE_DISCARD_QUERY = 32989;
constexpr UINT ID_STYLE_DISABLED = 33330;
// The style toolbar's combo boxes.
constexpr UINT ID_COMBO_STYLE_DIVISION = 33772;
constexpr UINT ID_COMBO_STYLE_VARIATION = 33249;
constexpr UINT ID_COMBO_STYLE_CHORD_TYPE = 33759;

// ---- Performances ----
constexpr UINT ID_PERFORMANCE_NEW_QL3 = 34010;
constexpr UINT ID_PERFORMANCE_NEW_QL4M = 34011;
constexpr UINT ID_PERFORMANCE_NEW_QL6 = 34012;
constexpr UINT ID_PERFORMANCE_LOAD = 33682;
constexpr UINT ID_PERFORMANCE_SAVE_AS = 34014;
constexpr UINT ID_PERFORMANCE_MANAGER = 34015;
constexpr UINT ID_PERFORMANCE_READ = 34025;  // the MIDI menu's "Transfer current Performance List ..." too
constexpr UINT ID_ALWAYS_ENABLED = 33841;    // Shift+Ctrl+Alt+B

// ---- Adaptation ----
constexpr UINT ID_LOOK_UP_TABLES = 34109;
constexpr UINT ID_USER_INSTRUMENTS = 33699;
constexpr UINT ID_SOUND_SELECTION = 32978;
constexpr UINT ID_LOAD_LOOK_UP_TABLE = 34000;  // a basic command of the user toolbars

// ---- MIDI ----
constexpr UINT ID_SHOW_MIDI_DEVICES = 32793;
constexpr UINT ID_MIDI_CONNECT = 33634;
constexpr UINT ID_MIDI_DISCONNECT = 33652;  // a basic command of the user toolbars
constexpr UINT ID_MIDI_OUT_ALL_PORTS = 34163;
constexpr UINT ID_MIDI_IN_ALL_PORTS = 34162;
constexpr UINT ID_MIDI_RECONNECT = 33895;
constexpr UINT ID_MESSAGE_SENDER_CONTROLLERS = 34030;
constexpr UINT ID_MESSAGE_SENDER_FILES = 34028;
constexpr UINT ID_SYSEX_COMPOSER = 33846;
constexpr UINT ID_MIDI_ALL_NOTES_OFF = 33017;
constexpr UINT ID_TEST_MIDI_CONNECTION = 33073;
constexpr UINT ID_SHOW_MIDI_MONITOR = 33435;
constexpr UINT ID_ONLINE_MONITOR = 33322;
constexpr UINT ID_RECORD_MIDI_OUT = 33836;
constexpr UINT ID_RECORD_MIDI_IN = 33837;
constexpr UINT ID_CONVERT_MIDI_TO_CSV = 33820;
constexpr UINT ID_CONVERT_MIDI_TO_MIDI = 33819;
constexpr UINT ID_SEND_SETTINGS = 32810;
constexpr UINT ID_READ_SETTINGS = 32809;

// ---- Settings ----
constexpr UINT ID_GLOBAL_SETTINGS = 32772;
constexpr UINT ID_SETTINGS_QL_6 = 33350;
constexpr UINT ID_SETTINGS_QL_4M = 33348;
constexpr UINT ID_SETTINGS_QL_3 = 33349;
constexpr UINT ID_SETTINGS_SOUND_MODULE = 33351;
// Where the arranger's USB memory is mounted.
constexpr UINT ID_USB_MOUNTED_AT_PC = 33997;
constexpr UINT ID_USB_MOUNTED_AT_QL = 33996;

// ---- View ----
// The screen sizes of the panels.
constexpr UINT ID_SCREEN_600X400 = 34180;
constexpr UINT ID_SCREEN_800X600 = 34174;
constexpr UINT ID_SCREEN_1024X768 = 34175;
constexpr UINT ID_SCREEN_1200X800 = 34176;
constexpr UINT ID_SCREEN_1800X1200 = 34177;
constexpr UINT ID_SCREEN_2400X1600 = 34179;
constexpr UINT ID_SCREEN_USER_DEFINED = 34181;
constexpr UINT ID_SHOW_TOOLBARS = 34192;
// The toolbar icon sizes.
constexpr UINT ID_TOOLBAR_ICONS_16 = 33784;
constexpr UINT ID_TOOLBAR_ICONS_24 = 33783;
constexpr UINT ID_TOOLBAR_ICONS_32 = 33782;
constexpr UINT ID_REDRAW_VIEWS = 34187;
constexpr UINT ID_REINIT_VIEWS = 34186;
constexpr UINT ID_REOPEN_VIEWS = 34188;
constexpr UINT ID_REDRAW = 33415;  // a basic command of the user toolbars
constexpr UINT ID_VIEW_STATUS_BAR = 59393;
constexpr UINT ID_SHOW_MESSAGE_WINDOW = 33431;
// The display of the MIDI monitor's active tab.
constexpr UINT ID_OUTPUT_HIDE = 33434;
constexpr UINT ID_OUTPUT_CLEAR = 33452;
constexpr UINT ID_OUTPUT_COLOURS_TOGGLE = 33488;
constexpr UINT ID_OUTPUT_FORMAT_TOGGLE = 33489;
constexpr UINT ID_OUTPUT_AUTO_SCROLL_TOGGLE = 33490;
constexpr UINT ID_MONITOR_CLEAR = 33952;  // the whole MIDI monitor pane

// ---- MIDI monitor ----
constexpr UINT ID_MONITOR_MIDI_OUT = 34195;
constexpr UINT ID_MONITOR_MIDI_IN = 34196;

// ---- Help ----
constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT ID_NEWS_TICKER = 33241;
constexpr UINT ID_LATEST_VERSION = 33243;

// ---- Keys only ----
constexpr UINT ID_LOG_FILE = 33404;
constexpr UINT ID_SUBSTITUTE_TABLE = 33773;
constexpr UINT ID_LOG_TEXT = 33982;
constexpr UINT ID_MIDI_SYSEX_REQUESTS = 33407;
constexpr UINT ID_SHOW_MESSAGES_6E = 33926;
constexpr UINT ID_TOGGLE_FRAMING = 34096;  // the QL-4m's message framing
constexpr UINT ID_EFFECT_SWITCH_ON = 33960;
constexpr UINT ID_EFFECT_SWITCH_OFF = 33961;
constexpr UINT ID_KEY_CTRL_W = 33776;
constexpr UINT ID_KEY_CTRL_H = 33859;
// The developer's tools.
constexpr UINT ID_SONG_DUMP = 33636;
constexpr UINT ID_SOUND_SCAN = 33484;
constexpr UINT ID_CONVERT_STYLE_FOLDER = 33966;

// ---- The image toolbar ----
// An image of its own ("Reset"); no menu or key runs it.
constexpr UINT ID_IMAGE_RESET = 33795;

// ---- The panel menus ----
// Each item of a panel menu carries an item code in its command id; in each run the ids count up
// with the codes (ID_PANEL_CODE_n carries code n).
constexpr UINT ID_PANEL_CODE_0 = 32773;  // to 16
constexpr UINT ID_PANEL_CODE_16 = 32789;
constexpr UINT ID_PANEL_CODE_17 = 32902;  // to 64
constexpr UINT ID_PANEL_CODE_64 = 32949;
constexpr UINT ID_PANEL_CODE_65 = 33170;
constexpr UINT ID_PANEL_CODE_66 = 33172;
constexpr UINT ID_PANEL_CODE_67 = 33171;
constexpr UINT ID_PANEL_CODE_68 = 33173;  // to 79
constexpr UINT ID_PANEL_CODE_79 = 33184;
constexpr UINT ID_PANEL_CODE_80 = 33188;
constexpr UINT ID_PANEL_CODE_81 = 33185;  // to 83
constexpr UINT ID_PANEL_CODE_83 = 33187;
constexpr UINT ID_PANEL_CODE_84 = 33303;  // to 95
constexpr UINT ID_PANEL_CODE_95 = 33314;
constexpr UINT ID_PANEL_CODE_96 = 33867;  // to 101
constexpr UINT ID_PANEL_CODE_101 = 33872;
constexpr UINT ID_PANEL_CODE_114 = 33931;
constexpr UINT ID_PANEL_CODE_116 = 33932;
constexpr UINT ID_PANEL_CODE_118 = 33933;
constexpr UINT ID_PANEL_CODE_128 = 33851;  // to 135
constexpr UINT ID_PANEL_CODE_135 = 33858;
constexpr UINT ID_PANEL_CODE_NONE = 33336;  // code -1
// The control slots' menu: its items 0 to 5.
constexpr UINT ID_PANEL_SLOT_0 = 33880;
constexpr UINT ID_PANEL_SLOT_1 = 33873;
constexpr UINT ID_PANEL_SLOT_2 = 33874;
constexpr UINT ID_PANEL_SLOT_3 = 33879;
constexpr UINT ID_PANEL_SLOT_4 = 33876;
constexpr UINT ID_PANEL_SLOT_5 = 33877;
