// Ids of the sound dialogs: the MFX parameter editor, the look-up-table dialogs, the sound filter
// and sound-mode dialogs, the sound selection and substitution dialogs, the external styles and the
// style filters of tempo and tempo variations.
#pragma once

#include "platform/base/Types.h"

// The MFX parameter editor: up to three pages of twelve rows (label, slider, value box).
constexpr UINT IDD_PARAMETER_PAGE_MFX = 587;
constexpr int MFX_PAGE_ROWS = 12;
constexpr int MFX_PAGES = 3;
constexpr int IDC_MFX_LABEL[MFX_PAGE_ROWS] = {1274, 1273, 1272, 1269, 1270, 1271, 1250, 1249, 1248, 1238, 1241, 1244};
constexpr int IDC_MFX_SLIDER[MFX_PAGE_ROWS] = {1204, 1207, 1210, 1213, 1216, 1219, 1228, 1231, 1234, 1237, 1240, 1243};
constexpr int IDC_MFX_VALUE[MFX_PAGE_ROWS] = {1205, 1209, 1212, 1215, 1218, 1221, 1230, 1233, 1236, 1239, 1242, 1245};
// The three texts of a type without parameters.
constexpr int IDC_MFX_TEXT[3] = {1208, 1214, 1217};

// "Look Up Table".
constexpr UINT IDD_LOOK_UP_TABLE = 767;
constexpr int IDC_LUT_LIST = 1198;
constexpr int IDC_LUT_INSTRUMENT = 1022;
constexpr int IDC_LUT_PART = 1023;
constexpr int IDC_LUT_SUB_PART = 1460;
constexpr int IDC_LUT_DECIMAL = 1351;
constexpr int IDC_LUT_HEXADECIMAL = 1352;
constexpr int IDC_LUT_REFRESH = 1207;
constexpr int IDC_LUT_REINIT_PART = 1458;
constexpr int IDC_LUT_REINIT_ALL = 1205;
constexpr int IDC_LUT_EXPORT_PART = 1457;
constexpr int IDC_LUT_EXPORT_ALL = 1459;

// The substitutes of the loaded song or style.
constexpr UINT IDD_LOOK_UP_TABLES = 738;
constexpr int IDC_LUTS_FIRST = 1021;
constexpr int IDC_LUTS_SECOND = 1403;
constexpr int IDC_LUTS_HALF = 1424;
constexpr int IDC_LUTS_INSTRUMENT = 1425;
constexpr int IDC_LUTS_REFRESH = 1423;
// Its pictures: 16 x 15 each, white transparent.
constexpr UINT IDB_LOOK_UP_TABLES = 689;

// "Bank Filter": one check box per bank row 0 to 27, four group buttons.
constexpr UINT IDD_SOUND_FILTER_BANK = 332;
constexpr int BANK_FILTER_CONTROLS = 28;
constexpr int IDC_BANK_FILTER[BANK_FILTER_CONTROLS] = {
    1052, 1007, 1041, 1015, 1040, 1008,                                // first technology, internal
    1019, 1020, 1021, 1022,                                            // sampled, internal
    1004, 1044, 1045, 1011, 1017, 1012, 1005, 1046, 1047, 1013, 1018, 1014,  // sample expansions
    1003, 1042, 1043, 1009, 1016, 1010};                               // expansions of the first technology
constexpr int IDC_BANK_FIRST_ON = 1048;
constexpr int IDC_BANK_FIRST_OFF = 1050;
constexpr int IDC_BANK_SAMPLED_ON = 1049;
constexpr int IDC_BANK_SAMPLED_OFF = 1051;

// "Sound Filter": check box 1306 - (r - 1) for the ranking r.
constexpr UINT IDD_SOUND_FILTER_FAVORITE = 638;
constexpr int IDC_FAVORITE_RANKING_1 = 1306;

// "Sound Mode": per group an address box and five radio buttons (modes 0 to 4).
constexpr UINT IDD_SOUND_MODE = 780;
constexpr int IDC_SOUND_MODE_ADDRESS_TONE = 1483;
constexpr int IDC_SOUND_MODE_ADDRESS_SONG = 1484;
constexpr int IDC_SOUND_MODE_ADDRESS_STYLE = 1486;
constexpr int IDC_SOUND_MODE_TONE[5] = {1482, 1669, 1670, 1671, 1023};
constexpr int IDC_SOUND_MODE_SONG[5] = {1485, 1024, 1025, 1026, 1027};
constexpr int IDC_SOUND_MODE_STYLE[5] = {1487, 1028, 1029, 1030, 1031};

// "Sound Substitution Table" (the sound selection).
constexpr UINT IDD_SOUND_SELECTION = 319;
constexpr int IDC_SELECTION_MODEL = 1022;
constexpr int IDC_SELECTION_TYPE = 1024;
constexpr int IDC_SELECTION_SORT = 1023;
constexpr int IDC_SELECTION_CATEGORY = 1001;
constexpr int IDC_SELECTION_PROGRAM = 1035;
constexpr int IDC_SELECTION_BANK = 1026;
constexpr int IDC_SELECTION_LIST = 1071;
// Its three row pictures: no entry, an entry taken without asking, an entry offered.
constexpr UINT IDB_SELECTION_NONE = 693;
constexpr UINT IDB_SELECTION_SELECTED = 691;
constexpr UINT IDB_SELECTION_SUGGESTED = 692;

// "Sound Substitution".
constexpr UINT IDD_SOUND_SUBSTITUTION = 540;
constexpr int IDC_SUBSTITUTION_SOUND = 1031;
constexpr int IDC_SUBSTITUTION_PC = 1028;
constexpr int IDC_SUBSTITUTION_CC00 = 1029;
constexpr int IDC_SUBSTITUTION_CC32 = 1030;
constexpr int IDC_SUBSTITUTION_DRUMS = 1058;
constexpr int IDC_SUBSTITUTION_CONTINUE = 1042;
constexpr int IDC_SUBSTITUTION_LIST[4] = {1033, 1035, 1037, 1001};
constexpr int IDC_SUBSTITUTION_SELECT[4] = {1034, 1036, 1038, 1040};

// The external styles.
constexpr UINT IDD_STYLES_EXTERNAL = 618;
constexpr int IDC_EXTERNAL_ROOT = 1219;
constexpr int IDC_EXTERNAL_CHANGE = 1227;
constexpr int IDC_EXTERNAL_SUBFOLDERS = 1229;
constexpr int IDC_EXTERNAL_LIST = 1220;
constexpr int IDC_EXTERNAL_ADD = 1199;
constexpr int IDC_EXTERNAL_GENERATE = 1228;

// "Style Filter: Tempo".
constexpr UINT IDD_TEMPO = 597;
constexpr int IDC_TEMPO_MINIMUM = 1210;
constexpr int IDC_TEMPO_MAXIMUM = 1211;

// "Tempo Variations".
constexpr UINT IDD_TEMPO_CHANGE = 612;
constexpr int IDC_TEMPO_FILL_RITARDANDO = 1212;
constexpr int IDC_TEMPO_FILL_CHANGE = 1213;
constexpr int IDC_TEMPO_CHANGE = 1182;
constexpr int IDC_TEMPO_CHANGE_LENGTH = 1183;
