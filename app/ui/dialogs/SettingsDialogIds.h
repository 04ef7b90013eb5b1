// Dialog and control ids of the settings dialogs: global, instrument and controller settings, and
// the mode dialogs.
#pragma once

#include "platform/base/Types.h"

// "Global Settings".
constexpr UINT IDD_SETTINGS = 517;
// A control id has to be unique only within its own dialog, so numbers come back further down:
// 1202 is the directory here and the name field under IDD_SETTINGS_CONTROLLER.
constexpr int IDC_SETTINGS_MODULE = 1000;
constexpr int IDC_SETTINGS_PART_WINDOWS = 1004;
constexpr int IDC_SETTINGS_PART_SAME_WINDOW = 1005;
constexpr int IDC_SETTINGS_MODULE_SETTINGS = 1006;
constexpr int IDC_SETTINGS_ARRANGER_SETTINGS = 1007;
// The settings id is the controller's id plus one (1011 and 1012, 1015 and 1016, 1017 and 1018),
// but the step between controllers is four, then two. A loop over the three needs a list of ids,
// not a computed offset.
constexpr int IDC_SETTINGS_CONTROLLER_1 = 1011;
constexpr int IDC_SETTINGS_CONTROLLER_1_SETTINGS = 1012;
constexpr int IDC_SETTINGS_CONTROLLER_2 = 1015;
constexpr int IDC_SETTINGS_CONTROLLER_2_SETTINGS = 1016;
constexpr int IDC_SETTINGS_CONTROLLER_3 = 1017;
constexpr int IDC_SETTINGS_CONTROLLER_3_SETTINGS = 1018;
constexpr int IDC_SETTINGS_SONG_MODE = 1068;
constexpr int IDC_SETTINGS_FACTOR = 1141;
constexpr int IDC_SETTINGS_DIRECTORY = 1202;
constexpr int IDC_SETTINGS_LOG_HEX = 1223;
constexpr int IDC_SETTINGS_CHANGE_DIRECTORY = 1396;
constexpr int IDC_SETTINGS_ARRANGER_LABEL = 1399;
constexpr int IDC_SETTINGS_ARRANGER = 1421;
constexpr int IDC_SETTINGS_SCREEN_SIZE = 1422;

// "Settings Zorvan QL Series" and "Settings Zorvan Cantara 2".
constexpr UINT IDD_SETTINGS_QL = 520;
constexpr UINT IDD_SETTINGS_CANTARA = 568;
constexpr int IDC_INSTRUMENT_OUT_DEVICE = 1138;
constexpr int IDC_INSTRUMENT_IN_DEVICE = 1139;
constexpr int IDC_INSTRUMENT_CHANGE_DEVICES = 1140;
constexpr int IDC_QL_MODE = 1178;
constexpr int IDC_QL_STYLES_FOLDER = 1217;
constexpr int IDC_QL_CHANGE_STYLES_FOLDER = 1218;
constexpr int IDC_QL_CHANGE_MODE = 1219;
constexpr int IDC_QL_WIZARD_NOTE = 1230;
constexpr int IDC_QL_SHOW_MODE = 1278;

// "Settings MIDI Controller".
constexpr UINT IDD_SETTINGS_CONTROLLER = 636;
constexpr int IDC_CONTROLLER_EDIT_KEY = 1133;
constexpr int IDC_CONTROLLER_DELETE_KEY = 1136;
// Same number as IDC_INSTRUMENT_IN_DEVICE, which works while the two sit in different dialogs.
constexpr int IDC_CONTROLLER_IN_DEVICE = 1139;
constexpr int IDC_CONTROLLER_CHANGE_2 = 1143;
constexpr int IDC_CONTROLLER_TARGET_2 = 1146;
constexpr int IDC_CONTROLLER_NAME = 1202;
constexpr int IDC_CONTROLLER_ADD_KEY = 1203;
constexpr int IDC_CONTROLLER_KEYS = 1292;
// The three priorities run without a gap from 1297 (high) to 1299 (low); keep them together if
// they are renumbered.
constexpr int IDC_CONTROLLER_PRIORITY_HIGH = 1297;
constexpr int IDC_CONTROLLER_PRIORITY_STANDARD = 1298;
constexpr int IDC_CONTROLLER_PRIORITY_LOW = 1299;
constexpr int IDC_CONTROLLER_TARGET_1 = 1300;
constexpr int IDC_CONTROLLER_CHANGE = 1301;

// "Select the Mode of the Zorvan QL".
constexpr UINT IDD_SETTINGS_MODE_QL = 627;
constexpr int IDC_MODE_STYLE_EDITOR = 1275;
constexpr int IDC_MODE_SOUND_EXPANDER = 1276;
constexpr int IDC_MODE_STYLES_LOCAL_ON = 1277;
constexpr int IDC_MODE_SONG_EDITOR = 1278;
constexpr int IDC_MODE_SONGS_LOCAL_ON = 1279;
constexpr int IDC_MODE_NOTE_STYLES = 1280;
constexpr int IDC_MODE_NOTE_SONGS = 1281;
constexpr int IDC_MODE_NOTE_EDITORS = 1282;
// The off ids do not follow their on ids: the range from 1277 to 1283 also takes in the song
// editor and the notes. Name the two buttons of a pair instead of using an id range.
constexpr int IDC_MODE_STYLES_LOCAL_OFF = 1283;
constexpr int IDC_MODE_SONGS_LOCAL_OFF = 1284;
// These are bitmap resources, not controls; RegisterSettingsBitmaps has to run before a window
// loads its pictures.
constexpr UINT IDB_MODE_STYLES = 727;
constexpr UINT IDB_MODE_SONGS = 728;
constexpr UINT IDB_MODE_EDITORS = 729;

// "Settings for new Mode".
constexpr UINT IDD_MODE_CHANGES = 706;
constexpr int IDC_CHANGES_USE_RECEIVED = 1024;
// Local on and off are 1400 and 1407, thru on and off 1402 and 1406, so the thru pair lies inside
// the local range. Address these buttons one by one.
constexpr int IDC_CHANGES_LOCAL_ON = 1400;
constexpr int IDC_CHANGES_SUBSTITUTION = 1401;
constexpr int IDC_CHANGES_THRU_ON = 1402;
constexpr int IDC_CHANGES_LIST = 1403;
constexpr int IDC_CHANGES_PART_GROUP = 1404;
constexpr int IDC_CHANGES_ALL_GROUP = 1405;
constexpr int IDC_CHANGES_THRU_OFF = 1406;
constexpr int IDC_CHANGES_LOCAL_OFF = 1407;
constexpr int IDC_CHANGES_PATCHES_CAPTION = 1408;
constexpr int IDC_CHANGES_THRU_CAPTION = 1412;
constexpr int IDC_CHANGES_LOCAL_CAPTION = 1413;
constexpr int IDC_CHANGES_INFO_GROUP = 1414;
constexpr int IDC_CHANGES_INFO = 1415;
