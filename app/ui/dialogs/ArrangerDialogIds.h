// Ids of the arranger's transfer dialogs: dialogs, controls and pictures.
#pragma once

#include "platform/base/Types.h"

// Dialogs.
constexpr UINT IDD_TRANSFER = 750;
constexpr UINT IDD_TRANSFER_SETTINGS = 812;

// The pictures of the transfer dialog's three states.
constexpr UINT IDB_TRANSFER_FROM_INSTRUMENT = 751;  // state 1
constexpr UINT IDB_TRANSFER_TO_INSTRUMENT = 762;    // state 2
constexpr UINT IDB_TRANSFER_RUNNING = 790;          // state 0

// The transfer dialog.
constexpr int IDC_TRANSFER_LOG = 1175;
constexpr int IDC_TRANSFER_PROGRESS = 1432;

// The transfer-settings dialog's check boxes.
constexpr int IDC_SEND_TONE_SETTINGS = 1522;
constexpr int IDC_SEND_TONE_MFX = 1523;
constexpr int IDC_SEND_TONE_REVERB_CHORUS = 1524;
constexpr int IDC_SEND_TONE_EQUALIZERS = 1525;
constexpr int IDC_SEND_SONG_SETTINGS = 1526;
constexpr int IDC_SEND_SONG_MFX = 1527;
constexpr int IDC_SEND_SONG_REVERB_CHORUS = 1528;
constexpr int IDC_SEND_SONG_EQUALIZERS = 1529;
constexpr int IDC_SEND_ARRANGER = 1530;
constexpr int IDC_SEND_SETUP = 1531;
constexpr int IDC_SEND_MASTERING_EQUALIZER = 1532;
constexpr int IDC_SEND_MASTERING_COMPRESSOR = 1533;
constexpr int IDC_SEND_STYLES = 1534;
constexpr int IDC_SEND_TONE_OUTPUT = 1535;
constexpr int IDC_SEND_SONG_OUTPUT = 1536;
constexpr int IDC_SEND_HARMONY = 1537;
