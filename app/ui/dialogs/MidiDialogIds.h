// Dialog and control ids of the MIDI tools: the pages of the MIDI-settings check, the test and
// supervisor dialogs, the event list, the message sender, the SysEx composer and the small MIDI
// dialogs (channel messages, Local Control, key assignment, file reader).
#pragma once

#include "platform/base/Types.h"

// The pages of the MIDI-settings check.
constexpr UINT IDD_CHECK_PARTS_SONG_RX = 831;
constexpr UINT IDD_CHECK_PARTS_SONG_TX = 833;
constexpr UINT IDD_CHECK_PARTS_STYLE_TX = 834;
constexpr UINT IDD_CHECK_SYSTEM_BASIC = 835;
constexpr UINT IDD_CHECK_SYSTEM_SYNC = 836;
constexpr UINT IDD_CHECK_SYSTEM_STYLE = 838;
constexpr UINT IDD_CHECK_SYSTEM_PARAMETER = 839;
constexpr UINT IDD_CHECK_PARTS_TONE_RX = 842;
constexpr int IDC_CHECK_CURRENT_TEST = 1665;
// A page's rows: row r, value column c (0 to 3) is an edit of id IDC_CHECK_VALUE + 4 r + c.
constexpr int IDC_CHECK_VALUE = 1700;
// The check buttons: row r is IDC_CHECK_BUTTON + r; every part at once IDC_CHECK_ALL.
constexpr int IDC_CHECK_BUTTON = 1800;
constexpr int IDC_CHECK_ALL = 1830;

// "MIDI Connection": one note or control change to an instrument.
constexpr UINT IDD_TEST_MIDI = 564;
constexpr int IDC_TEST_INSTRUMENT = 1022;
constexpr int IDC_TEST_OUT_DEVICE = 1142;
constexpr int IDC_TEST_IN_DEVICE = 1143;
constexpr int IDC_TEST_CHANNEL = 1009;
constexpr int IDC_TEST_TYPE = 1010;
constexpr int IDC_TEST_NUMBER = 1011;
constexpr int IDC_TEST_VALUE = 1012;
constexpr int IDC_TEST_SEND = 1137;

// "MIDI Supervisor": what the instrument sends, or whether its own THRU echoes.
constexpr UINT IDD_SUPERVISOR_MIDI = 840;
constexpr int IDC_SUPERVISOR_CAPTION = 1308;
constexpr int IDC_SUPERVISOR_LIST = 1198;
constexpr int IDC_SUPERVISOR_TEXT = 1666;
constexpr int IDC_SUPERVISOR_RESTART = 1667;

// "MIDI Events": the event list of a track or of captured traffic.
constexpr UINT IDD_EVENTS_MIDI = 557;
constexpr int IDC_EVENTS_NOTES = 1131;
constexpr int IDC_EVENTS_CONTROLLERS = 1167;
constexpr int IDC_EVENTS_PATCHES = 1168;
constexpr int IDC_EVENTS_PRESSURE = 1169;
constexpr int IDC_EVENTS_PITCH_BEND = 1170;
constexpr int IDC_EVENTS_SYSEX = 1132;
constexpr int IDC_EVENTS_LIST = 1171;
constexpr int IDC_EVENTS_DECIMAL = 1351;
constexpr int IDC_EVENTS_HEXADECIMAL = 1352;
constexpr int IDC_EVENTS_DIVISION = 1127;
constexpr int IDC_EVENTS_VARIATION = 1128;
constexpr int IDC_EVENTS_CHORD = 1025;
constexpr int IDC_EVENTS_TRACK = 1026;
constexpr int IDC_EVENTS_SUB_CHANNEL = 1129;
constexpr int IDC_EVENTS_CHANNEL = 1009;
constexpr int IDC_EVENTS_DELETE = 1205;
constexpr int IDC_EVENTS_CAPTION = 1216;
constexpr int IDC_EVENTS_EXPORT_CSV = 1286;
constexpr int IDC_EVENTS_EXPORT_MMH = 1206;
constexpr int IDC_EVENTS_EXPORT_MID = 1287;

// "MIDI Controllers": the message sender's six slots.
constexpr UINT IDD_MESSAGE_SENDER = 635;
constexpr int IDC_SENDER_SLIDER[6] = {1346, 1347, 1354, 1360, 1366, 1372};
constexpr int IDC_SENDER_VALUE[6] = {1518, 1182, 1183, 1184, 1185, 1186};
constexpr int IDC_SENDER_CHOICE[6] = {1285, 1286, 1287, 1288, 1289, 1290};
// "+" and "-" of slot s: IDC_SENDER_PLUS + s, IDC_SENDER_MINUS + s.
constexpr int IDC_SENDER_PLUS = 1900;
constexpr int IDC_SENDER_MINUS = 1910;
constexpr int IDC_SENDER_CHANNEL = 1009;
constexpr int IDC_SENDER_INSTRUMENT = 1008;
constexpr int IDC_SENDER_FILES = 1464;
constexpr int IDC_SENDER_PREVIEW = 1283;
constexpr int IDC_SENDER_PREVIEW_CAPTION = 1519;
constexpr int IDC_SENDER_SEND = 1137;
constexpr int IDC_SENDER_ADD_FILE = 1199;
constexpr int IDC_SENDER_CLEAR = 1200;
constexpr int IDC_SENDER_IMMEDIATELY = 1278;
// The scale labels ("7F", "40", "00") of slot s: IDC_SENDER_LABEL + 3 s + 0 to 2.
constexpr int IDC_SENDER_LABEL = 1930;
// The number of slot s over its slider: IDC_SENDER_NUMBER + s; before its choice box:
// IDC_SENDER_NUMBER + 6 + s.
constexpr int IDC_SENDER_NUMBER = 1960;
constexpr int IDC_SENDER_GROUP = 1920;
constexpr int IDC_SENDER_FILES_CAPTION = 1921;

// "Syss Ex Messages": the SysEx composer.
constexpr UINT IDD_SYSEX_COMPOSER = 761;
constexpr int IDC_SYSEX_MONITOR = 1449;
constexpr int IDC_SYSEX_PROGRESS = 1417;
constexpr int IDC_SYSEX_TYPE_GS = 1520;
constexpr int IDC_SYSEX_TYPE_WQ = 1159;
constexpr int IDC_SYSEX_TYPE_GS_LONG = 1161;
constexpr int IDC_SYSEX_SINGLE = 1454;
constexpr int IDC_SYSEX_SCAN = 1455;
// Start, stop and increment field of rows 0 to 4.
constexpr int IDC_SYSEX_START[5] = {1433, 1203, 1434, 1436, 1437};
constexpr int IDC_SYSEX_STOP[5] = {1442, 1204, 1443, 1444, 1445};
constexpr int IDC_SYSEX_INCREMENT[5] = {1450, 1205, 1451, 1452, 1453};
constexpr int IDC_SYSEX_PAUSE = 1460;
constexpr int IDC_SYSEX_SEND = 1435;
constexpr int IDC_SYSEX_CANCEL = 1462;
constexpr int IDC_SYSEX_CLEAR = 3;
constexpr int IDC_SYSEX_EXPORT = 4;
constexpr int IDC_SYSEX_PERCENT = 1458;
// The fixed leading bytes (start and stop line), their "CS" and "F7" boxes, captions.
constexpr int IDC_SYSEX_FIXED_START = 1940;
constexpr int IDC_SYSEX_FIXED_STOP = 1941;
constexpr int IDC_SYSEX_TAIL_START = 1942;
constexpr int IDC_SYSEX_TAIL_STOP = 1943;
constexpr int IDC_SYSEX_CAPTION_START = 1944;
constexpr int IDC_SYSEX_CAPTION_STOP = 1945;
constexpr int IDC_SYSEX_CAPTION_INCREMENT = 1946;
constexpr int IDC_SYSEX_CAPTION_ADDRESS_GS = 1947;
constexpr int IDC_SYSEX_CAPTION_ADDRESS_WQ = 1948;
constexpr int IDC_SYSEX_PAUSE_CAPTION = 1949;
constexpr int IDC_SYSEX_PAUSE_UNIT = 1950;

// "Reset All Controllers" / "All Sounds Off" per channel.
constexpr UINT IDD_CHANNEL_MESSAGES = 778;
constexpr int IDC_CHANNEL_FIRST = 1465;  // channels 1 to 16: 1465 to 1480
constexpr int IDC_CHANNEL_ALL = 1034;
constexpr int IDC_CHANNEL_NONE = 1482;

// "MIDI Local Control".
constexpr UINT IDD_LOCAL_MIDI = 645;
constexpr int IDC_LOCAL_CAPTION[16] = {1679, 1680, 1681, 1682, 1683, 1684, 1685, 1694,
                                       1693, 1692, 1691, 1690, 1689, 1688, 1687, 1686};
// "Local Off" / "Local On" of row r: 1310 + 2 r / 1309 for row 1, then in pairs up to 1339 / 1340.
constexpr int IDC_LOCAL_OFF[16] = {1310, 1311, 1313, 1315, 1317, 1319, 1321, 1323,
                                   1325, 1327, 1329, 1331, 1333, 1335, 1337, 1339};
constexpr int IDC_LOCAL_ON[16] = {1309, 1312, 1314, 1316, 1318, 1320, 1322, 1324,
                                  1326, 1328, 1330, 1332, 1334, 1336, 1338, 1340};
constexpr int IDC_LOCAL_ALL_OFF = 1343;
constexpr int IDC_LOCAL_ALL_ON = 1341;
constexpr int IDC_LOCAL_GROUP = 1397;

// "Key Assignment".
constexpr UINT IDD_KEY_ASSIGNMENT = 637;
constexpr int IDC_KEY_KEY = 1293;
constexpr int IDC_KEY_OPERATION = 1294;

// "MIDI File Reader".
constexpr UINT IDD_FILE_READER = 620;
constexpr int IDC_READER_CHANNELS = 1009;
constexpr int IDC_READER_HEX_CSV = 1223;
constexpr int IDC_READER_DECIMAL_CSV = 1224;
constexpr int IDC_READER_MESSAGES = 1225;
