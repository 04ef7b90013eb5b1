// The kinds of the last folders the settings remember: the folder of a chosen file is kept as the
// last folder of its kind, and the next file dialog of that kind starts there.
#pragma once

#include "platform/base/CString.h"

struct WORKSPACE_VALUES;

constexpr int FOLDER_KIND_CONFIGURATION = 0;     // m_FolderConfigurations
constexpr int FOLDER_KIND_SUITE_SONG = 1;        // m_FolderSongsMiruvo
constexpr int FOLDER_KIND_MIDI_FILE = 2;         // m_FolderSongsSMF
constexpr int FOLDER_KIND_STYLE_FILE = 3;        // m_FolderStylesZorvan
constexpr int FOLDER_KIND_PERFORMANCE_LIST = 4;  // m_FolderPerformanceLists
constexpr int FOLDER_KIND_YAMAHA_STYLE = 5;      // m_FolderStylesYamaha
constexpr int FOLDER_KIND_USER_INSTRUMENT = 7;   // m_FolderUserInstruments

// The settings' last folder of a kind; null for another kind or without settings.
CString* LastFolder(WORKSPACE_VALUES* settings, int kind);
