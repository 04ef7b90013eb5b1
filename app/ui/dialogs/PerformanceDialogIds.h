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

// "External Styles" (the arranger's selection cannot travel over MIDI) and "Reminder".
constexpr UINT IDD_EX_STYLES_QL = 647;
constexpr UINT IDD_EX_STYLES_REMINDER = 797;
constexpr int IDC_DONT_SHOW_AGAIN = 1278;
constexpr int IDC_REMINDER_EXTERNAL = 1500;
constexpr int IDC_REMINDER_INTERNAL = 1501;
