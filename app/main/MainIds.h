// Ids of the program's own dialogs.
#pragma once

constexpr unsigned IDD_SYSTEM_DIRECTORY = 694;
constexpr int IDC_SYSTEM_DIRECTORY = 1202;
constexpr int IDC_SYSTEM_DIRECTORY_CHANGE = 1396;
