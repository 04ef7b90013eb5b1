// The application object of VEXA. The program has one; it owns the settings and the run-time
// state that every thread reads.
#pragma once

#include <atomic>

#include "app/core/CWorkspaceSettings.h"
#include "app/core/OperationMode.h"
#include "app/core/TaskState.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CMiruvoApp {
public:
    CMiruvoApp() = default;
    CMiruvoApp(const CMiruvoApp&) = delete;
    CMiruvoApp& operator=(const CMiruvoApp&) = delete;

    // The settings' operation mode.
    int GetOperationMode() const;
    // Stores the state; 2 and 3 set the busy flag, 5 the play flag (the other flag unchanged),
    // every other state clears both. A state outside 0 to 12 is refused with a log line.
    void SetTaskState(int state);

    // Stores the folder of a chosen file as the last folder of its kind and saves the settings:
    // 0 saved configurations, 1 suite songs, 2 Standard MIDI Files, 3 Zorvan styles, 4 performance
    // lists, 5 Yamaha styles, 7 instrument definitions; other kinds store nothing but save. An
    // empty path does nothing.
    void RememberFolder(CString path, int kind);

    // The active arranger becomes the QL enabled first in the order QL-4m, QL-3, QL-6 (its id, or
    // -120 when none is enabled).
    int SelectActiveArranger();

    // The settings and what the profile keeps of this object (notice words, controller names):
    // CWorkspaceSettings::LoadFromRegistry and SaveToRegistry with them.
    bool LoadSettings();
    bool SaveSettings(bool toLog);

    // The name of controller -101, -102 or -103 ("NAME_CONTROLLER" in the profile); empty for
    // other ids. Setting a name for another id does nothing.
    CString GetControllerName(int id) const;
    void SetControllerName(int id, const CString& name);

    CWorkspaceSettings m_Settings;

    // TASK_STATE, written by the user-interface and playback threads, read by every thread.
    std::atomic<int> m_TaskState{0};
    std::atomic<BYTE> m_Busy{0};
    std::atomic<BYTE> m_Playing{0};

    // The application-wide suppression words of the notices.
    int m_NoticeBits[NoticeCount] = {};

    // Id of the QL arranger whose processing thread gets the input threads' messages; -120 none.
    std::atomic<int> m_ActiveArrangerId{-120};

private:
    CString m_ControllerNames[3];
};

// The one application object; set at the first step of start-up, null before.
extern CMiruvoApp* g_pMiruvoApp;
