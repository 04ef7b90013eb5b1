// Resource, control and command ids of the main window's small windows.
#pragma once

#include "app/application/Maker.h"
#include "platform/base/Types.h"

// Dialogs.
constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDD_INFO_DISPLAY = 623;
constexpr UINT IDD_BUSY_DISPLAY = 649;
constexpr UINT IDD_PROGRESS = 716;
constexpr UINT IDD_EDIT_NAME = 758;
constexpr UINT IDD_LOGFILE_TEXT = 782;
constexpr UINT IDD_LIMITATION_INFO = 813;
constexpr UINT IDD_NEWS_TICKER = 584;

// Bitmaps (drawn by FrameBitmaps.cpp).
constexpr UINT IDB_SPLASH = 110;
constexpr UINT IDB_VEXA_LOGO = 542;
constexpr UINT IDB_BUSY_BACKGROUND = 651;
constexpr UINT IDB_BUSY_PICTURE = 653;
constexpr UINT IDB_ABOUT_PICTURE = 704;
constexpr UINT IDB_PROGRESS_PICTURE = 718;
constexpr UINT IDB_PROGRESS_PICTURE_ONLY = 771;
constexpr UINT IDB_PROGRESS_FRAME = 848;
constexpr UINT IDB_PROGRESS_BACKGROUND = 850;
constexpr UINT IDB_NEWS_PICTURE = 578;

// Cursors.
constexpr UINT IDC_CURSOR_LINK = 543;

// Controls.
constexpr int IDC_LINK = 1038;
constexpr int IDC_PRODUCT_NAME = 1039;
constexpr int IDC_VERSION = 1077;
constexpr int IDC_BUILD = 1078;
constexpr int IDC_STATUS_LIST = 1175;
constexpr int IDC_EDIT_TEXT = 1202;
constexpr int IDC_BUSY_PICTURE = 1357;
constexpr int IDC_BUSY_LOGO = 1358;
constexpr int IDC_PROGRESS_BAR = 1417;
constexpr int IDC_ABOUT_PICTURE = 1485;
constexpr int IDC_DO_NOT_SHOW = 1530;
constexpr int IDC_INFO_LINES = 1531;
constexpr int IDC_BUTTON_LEFT = 1675;
constexpr int IDC_BUTTON_CENTRE = 1676;
constexpr int IDC_BUTTON_RIGHT = 1677;
// The news ticker (dialog 584): the list, the download button, the subtitle and the picture's frame.
constexpr int IDC_NEWS_LIST = 1175;
constexpr int IDC_NEWS_DOWNLOAD = 1176;
constexpr int IDC_NEWS_SUBTITLE = 1197;
constexpr int IDC_NEWS_PICTURE = 1677;

