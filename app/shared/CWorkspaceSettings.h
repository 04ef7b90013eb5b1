// The settings record of VEXA: one INSTRUMENT_SETTINGS record per instrument and controller and
// every display, window, folder and mode setting; stored in the user profile. The record knows
// nothing of the application object: what it stores of the application (APP_STORED_VALUES) and
// where the active arranger goes are handed to it.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/shared/OperationMode.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

// The notices that a tick box can keep from showing again; one suppression word each, per
// instrument and for the whole application.
constexpr int NoticeCount = 13;

struct INSTRUMENT_SETTINGS {
    BYTE m_Enabled = 1;   // the instrument or controller takes part
    BYTE m_MidiThru = 1;  // internal THRU from this instrument's input
    BYTE m_ShowMode = 1;  // show option of the instrument's settings dialog
    BYTE m_Flags[3] = {1, 1, 1};  // copied with the record; nothing reads them
    int m_AnswerExternalStylesQL = 0;      // remembered answers of the external-style boxes
    int m_AnswerExternalStylesMiruvo = 0;
    int m_ReminderExternalStyles = 0;
    int m_ProcessThreadPriority = -1;
    int m_OutThreadPriority = 0;
    int m_InThreadPriority = 0;
    BYTE m_PortOptions[2] = {0, 0};  // copied into the port record when the ports are prepared
    int m_DeviceOutNumber = 1;
    std::int16_t m_ControllerTarget1 = -1;  // instruments a controller plays (controllers only)
    std::int16_t m_ControllerTarget2 = -1;
    CString m_MidiOutDeviceName;  // instruments only
    CString m_MidiInDeviceName;
    // Why the record needs the settings dialog at start-up: 1 no stored enable value, 4 no OUT
    // device although enabled, 8 no IN device although enabled; 0 none.
    int m_ConfigurationNeed = 0;
    int m_NoticeBits[NoticeCount] = {};
    CString m_StylesRootFolder;  // root folder of a QL arranger's external styles

    bool operator==(const INSTRUMENT_SETTINGS&) const = default;
};

struct WINDOW_RECT {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WINDOW_RECT&) const = default;
};

// Every setting that copies as a plain value (all but the operation mode).
struct WORKSPACE_VALUES {
    // In this order: Cantara-2 (0), QL-3 (2), QL-4m (1), QL-6 (3), the record of id -14 (never
    // stored), controllers -101, -102, -103.
    INSTRUMENT_SETTINGS m_Instruments[8];

    int m_PartWindowMode = 1;
    signed char m_Toolbars = 1;
    BYTE m_ToolbarsDisplay = 2;
    int m_ToolbarIconSize = 24;
    int m_ScreenSize = 0;          // preset 0 to 6
    int m_ScreenSizeFactor = 100;  // per cent, for preset 4
    double m_DisplayScale = 1.0;   // from the two above (ComputeDisplayScale)
    int m_SongMode = 1;
    int m_InfoDisplayX = 100;
    int m_InfoDisplayY = 100;
    int m_NewsMode = 1;
    int m_NewsUpdateLast = 0;  // yyyymmdd
    int m_OutputWindowMode = 0;
    std::int16_t m_PerformanceListFormat = 1;
    WINDOW_RECT m_MonitorRect{10, 10, 400, 300};
    char m_MonitorDocking = 'l';  // 'r' docks the MIDI monitor on the right
    BYTE m_ShowMessages6E = 1;
    BYTE m_TableViewShowChannel = 1;
    BYTE m_TableViewShowControllers = 1;
    BYTE m_TableViewShowOriginal = 1;
    BYTE m_TrackViewShowNrEvents = 0;
    BYTE m_TrackViewShowChannel = 1;
    BYTE m_TrackViewShowInstruments = 1;
    BYTE m_DisplayFeedbackMessages = 1;
    WINDOW_RECT m_WindowRect{-1, -1, 1582, 864};
    int m_PartWindowWidth = 350;
    int m_WriteAccessInstallDir = 0;

    CString m_SystemDataDirectory;
    CString m_FolderConfigurations;
    CString m_FolderSongsMiruvo;
    CString m_FolderSongsSMF;
    CString m_FolderStylesZorvan;
    CString m_FolderStylesYamaha;
    CString m_FolderPerformanceLists;
    CString m_FolderMidiMessages;
    CString m_FolderCsvExport;
    CString m_FolderUserInstruments;

    // The metronome of the playback thread; not stored.
    BYTE m_MetronomeOn = 1;
    int m_MetronomeA = 1;
    int m_MetronomeB = 4;
    std::int16_t m_MetronomeInstrument = 1;
    int m_MetronomeChannel = 9;  // 0-based
    int m_MetronomeNote = 37;

    BYTE m_LogfileHex = 0;  // traffic logs in hexadecimal

    bool operator==(const WORKSPACE_VALUES&) const = default;
};

// The values of the application object that the profile keeps with the settings.
struct APP_STORED_VALUES {
    int m_NoticeBits[NoticeCount] = {};  // the application-wide notice words
    CString m_ControllerNames[3];        // controllers -101, -102, -103 ("NAME_CONTROLLER")

    bool operator==(const APP_STORED_VALUES&) const = default;
};

class CWorkspaceSettings : public WORKSPACE_VALUES {
public:
    CWorkspaceSettings();
    CWorkspaceSettings(const CWorkspaceSettings& other);
    CWorkspaceSettings& operator=(const CWorkspaceSettings& other);
    bool operator==(const CWorkspaceSettings& other) const;

    // The record of 0, 1, 2, 3, -101, -102, -103; null for every other id.
    INSTRUMENT_SETTINGS* GetInstrumentSettings(int id);
    const INSTRUMENT_SETTINGS* GetInstrumentSettings(int id) const;
    bool IsInstrumentEnabled(int id) const;
    // Sets the enable byte. With the application's active-arranger id (null: none), that id becomes
    // GetActiveQLModel() afterwards, as CMiruvoApp::SelectActiveArranger sets it.
    void SetInstrumentFlag(int id, BYTE value, std::atomic<int>* activeArrangerId);
    // The number of enabled records among the sound module, the three QL and the record of -14;
    // *id is the enabled one when exactly one is, else INSTRUMENT_NONE.
    int GetSingleEnabledInstrument(int* id) const;
    // 1 when the QL-4m is enabled, else 2 for the QL-3, else 3 for the QL-6, else INSTRUMENT_NONE.
    int GetActiveQLModel() const;
    // Enables the QL of id 1, 2 or 3 and disables the other two (all three for another id).
    void SelectQLModel(int id);
    // The display scale from the screen size preset; a preset outside 0 to 6 becomes 0.
    void ComputeDisplayScale();

    // Reads the profile over the current values, and the application's stored values into *app
    // (null: they are not read); true only when the stored settings are complete.
    bool LoadFromRegistry(APP_STORED_VALUES* app);
    // Writes every setting and the application's stored values to the profile in one replacement
    // of the file (toLog false), or each as a log line (toLog true). Nothing without the
    // application's values (null). True when written.
    bool SaveToRegistry(bool toLog, const APP_STORED_VALUES* app);

    // OPERATION_MODE 0 to 6; the MIDI threads read it while the user-interface thread changes it.
    std::atomic<int> m_OperationMode{OPERATION_MODE_STYLES_INSTRUMENT};
};

// The profile of VEXA: company key "Ostrix", profile name NameOfTool.
void SelectRegistryProfile();
