// Dialog, control and picture ids of the editors' dialogs: the play-control panel, the style export
// and import with the import defaults, and the track dialogs.
#pragma once

#include "platform/base/Types.h"

// "Play Control Song": the picture, its eight areas and the four fields.
constexpr UINT IDD_PLAY_CONTROL_SONG = 536;
constexpr UINT IDB_PLAY_PANEL_IDLE = 677;
constexpr UINT IDB_PLAY_PANEL_PLAYING = 845;
constexpr UINT IDB_PLAY_PANEL_RECORDING = 846;
constexpr int IDC_PANEL_TEMPO = 1013;
constexpr int IDC_PANEL_BAR = 1015;
constexpr int IDC_PANEL_BEAT = 1016;
constexpr int IDC_PANEL_TICK = 1017;
// The picture controls of the areas, in the order of the areas (stop, play, pause, forward, back,
// tempo up, tempo down, sound off).
constexpr int IDC_PANEL_AREAS[8] = {1375, 1371, 1373, 1372, 1672, 1380, 1379, 1374};

// "Style Export" and "Style Import": the filters, the element list and its icons.
constexpr UINT IDD_STYLE_EXPORT = 792;
constexpr UINT IDD_STYLE_IMPORT = 791;
constexpr UINT IDB_ELEMENT_WITH_EVENTS = 793;
constexpr UINT IDB_ELEMENT_EMPTY = 795;
constexpr int IDC_FILTER_DIVISION = 1127;
constexpr int IDC_FILTER_VARIATION = 1128;
constexpr int IDC_FILTER_CHORD = 1025;
constexpr int IDC_FILTER_TRACK = 1026;
constexpr int IDC_FILTER_TRACK_LABEL = 1038;
constexpr int IDC_ELEMENT_LIST = 1498;
constexpr int IDC_DISPLAY_TRACKS = 1497;
constexpr int IDC_EXPORT_ALL = 1459;
constexpr int IDC_EXPORT_VISIBLE = 1501;
constexpr int IDC_EXPORT_SELECTED = 1457;
constexpr int IDC_IMPORT_FILE_NAME = 1500;
constexpr int IDC_IMPORT_MARKERS = 1490;
constexpr int IDC_IMPORT_ASSIGN = 1035;
constexpr int IDC_IMPORT_SHOW = 1496;
constexpr int IDC_IMPORT_CONFIRM = 1494;
constexpr int IDC_IMPORT_IGNORE = 1491;
constexpr int IDC_IMPORT_RESET_SELECTED = 1495;
constexpr int IDC_IMPORT_RESET_ALL = 1492;

// "Default Parameters for Import of Styles".
constexpr UINT IDD_IMPORT_DEFAULTS = 796;
constexpr int IDC_DEFAULT_DIVISION = 1127;
constexpr int IDC_DEFAULT_VARIATION = 1128;
constexpr int IDC_DEFAULT_CHORD = 1025;

// "Add new track", "Track Editor", "Track Record".
constexpr UINT IDD_TRACK_ADD = 740;
constexpr UINT IDD_TRACK_EDITOR = 539;
constexpr UINT IDD_TRACK_RECORD = 744;
constexpr int IDC_TRACK_NAME = 1202;
constexpr int IDC_TRACK_INSTRUMENT = 1022;
constexpr int IDC_TRACK_PART = 1023;
constexpr int IDC_TRACK_DRUMS = 1056;
constexpr int IDC_TRACK_NOTE = 1040;
constexpr int IDC_EDITOR_TRACK = 1026;
constexpr int IDC_EDITOR_SUB_TRACK = 1032;
constexpr int IDC_EDITOR_ORIGINAL_PC = 1028;
constexpr int IDC_EDITOR_ORIGINAL_CC0 = 1029;
constexpr int IDC_EDITOR_ORIGINAL_CC32 = 1030;
constexpr int IDC_EDITOR_ORIGINAL_SOUND = 1027;
constexpr int IDC_EDITOR_CHOSEN_PC = 1033;
constexpr int IDC_EDITOR_CHOSEN_CC0 = 1034;
constexpr int IDC_EDITOR_CHOSEN_CC32 = 1036;
constexpr int IDC_EDITOR_CHOSEN_SOUND = 1024;
constexpr int IDC_EDITOR_EVENTS = 1031;
constexpr int IDC_EDITOR_TARGET_TRACK = 1025;
constexpr int IDC_EDITOR_TARGET_LABEL = 1370;
constexpr int IDC_EDITOR_SUGGEST = 1035;
constexpr int IDC_EDITOR_SAVE_SUBSTITUTION = 1361;
constexpr int IDC_EDITOR_ORIGINAL_GROUP = 1369;
constexpr int IDC_EDITOR_ORIGINAL_LABELS[4] = {1362, 1363, 1364, 1368};
constexpr int IDC_EDITOR_CHOSEN_LABELS[4] = {1365, 1366, 1367, 1041};
constexpr int IDC_RECORD_METRONOME = 1225;
constexpr int IDC_RECORD_COUNT_IN = 1429;
constexpr int IDC_RECORD_RESOLUTION = 1010;
constexpr int IDC_RECORD_CLICK_INSTRUMENT = 1022;
constexpr int IDC_RECORD_CLICK_CHANNEL = 1014;
constexpr int IDC_RECORD_CLICK_NOTE = 1012;
constexpr int IDC_RECORD_DEVICE = 1009;
constexpr int IDC_RECORD_COMMENT1 = 1431;
constexpr int IDC_RECORD_COMMENT2 = 1432;
