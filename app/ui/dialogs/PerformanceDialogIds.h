// Ids of the performance and external-style dialogs: dialogs and controls.
#pragma once

#include "platform/base/Types.h"

// "Performance": a performance's name and where it goes in its list.
constexpr UINT IDD_PARA_NAME_PERFORM = 586;
constexpr int IDC_PERFORMANCE_NAME_GROUP = 1193;
constexpr int IDC_PERFORMANCE_NAME = 1202;
constexpr int IDC_INSERT_AT_HEAD = 1203;
constexpr int IDC_INSERT_ALPHABETICALLY = 1204;
constexpr int IDC_INSERT_AT_TAIL = 1205;
constexpr int IDC_INSERT_AT_POSITION = 1206;
constexpr int IDC_INSERT_POSITION = 1207;
constexpr int IDC_INSERT_MODE_GROUP = 1308;

// "External Styles" (a selection cannot travel over MIDI, either way) and "Reminder".
constexpr UINT IDD_EX_STYLES_QL = 647;
constexpr UINT IDD_EX_STYLES_MIRUVO = 646;
constexpr UINT IDD_EX_STYLES_REMINDER = 797;
constexpr int IDC_DONT_SHOW_AGAIN = 1278;
constexpr int IDC_REMINDER_EXTERNAL = 1500;
constexpr int IDC_REMINDER_INTERNAL = 1501;

// "Performance List Manager": the list of the performances and the operations on it.
constexpr UINT IDD_PERFORMANCE_LIST = 585;
constexpr int IDC_PERFORMANCE_LIST = 1198;
constexpr int IDC_MANAGER_LOAD_LIST = 1203;
constexpr int IDC_MANAGER_SAVE_LIST = 1202;
constexpr int IDC_MANAGER_IMPORT_LIST = 1206;
constexpr int IDC_MANAGER_EXPORT_LIST = 1209;
constexpr int IDC_MANAGER_MOVE = 1137;
constexpr int IDC_MANAGER_COPY = 1201;
constexpr int IDC_MANAGER_RENAME = 1205;
constexpr int IDC_MANAGER_DELETE = 1136;
constexpr int IDC_MANAGER_EXPORT_SELECTED = 1204;
constexpr int IDC_MANAGER_ADD = 1200;
constexpr int IDC_MANAGER_SEND = 1674;
constexpr int IDC_MANAGER_RELOAD = 1207;
constexpr int IDC_MANAGER_LOAD_IN_ARRANGER = 1208;
