// The application object of VEXA. The program has one; it owns the long-lived model objects by
// value (settings, run-time state; the instruments, threads and transport as they come) and holds
// the windows that the UI makes for it.
//
// This header stays free of Qt, gdi and ui: a window is held as a UiObject of a forward-declared
// class. Only the UI side makes one (MakeUiObject, where the class is complete), which also gives
// it the function that deletes it; the core never needs the class. The windows go with this
// object, in the reverse of the member order below, so the program's Qt application class keeps
// this object as a member: it is destroyed while the Qt application still exists.
#pragma once

#include <atomic>
#include <memory>
#include <utility>

#include "app/core/CWorkspaceSettings.h"
#include "app/core/OperationMode.h"
#include "app/core/TaskState.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CSplashWnd;
class CDialogBusyDisplay;
class CPartView;
class CTrackView;
class CTableView;
class CDialogProgress;
class CInfoDisplay;

// Deletes a window of the UI side with the function that MakeUiObject stored.
template <class T>
struct UiObjectDeleter {
    void (*destroy)(T*) = nullptr;
    void operator()(T* object) const
    {
        if (destroy)
            destroy(object);
    }
};

template <class T>
using UiObject = std::unique_ptr<T, UiObjectDeleter<T>>;

// Makes a window held by the application object. Called only by the UI side, where T is complete;
// the window has no Qt parent, so that nothing but its UiObject deletes it.
template <class T, class... Args>
UiObject<T> MakeUiObject(Args&&... args)
{
    return UiObject<T>(new T(std::forward<Args>(args)...), UiObjectDeleter<T>{[](T* object) { delete object; }});
}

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

    // timeGetTime() when the initial configuration of the start-up completed: the time base of
    // monitor rows and recorded MIDI.
    std::atomic<DWORD> m_MonitorTimeBase{0};

    // The main window's Part, Track and Table View panes, set when the main window makes them
    // (owned by it); null before.
    CPartView* m_pPartView = nullptr;
    CTrackView* m_pTrackView = nullptr;
    CTableView* m_pTableView = nullptr;

    // Windows of the UI side, null until it makes them; in the documented order of the members.
    // The main frame joins them (made by start-up, destroyed by shutdown), and the modeless dialogs
    // of the later issues take their places in this order: m_DlgSysEx, m_DlgHidden, the two
    // m_DlgMessageSender, m_DlgPerformanceList, m_DlgStylesExternal, m_DlgBusy, m_DlgProgress,
    // m_DlgTransfer, m_DlgLookUpTables, m_DlgLookUpTable, m_NewsTicker, m_InfoDisplay.
    UiObject<CSplashWnd> m_Splash;
    UiObject<CDialogBusyDisplay> m_DlgBusy;
    UiObject<CDialogProgress> m_DlgProgress;
    UiObject<CInfoDisplay> m_InfoDisplay;

private:
    CString m_ControllerNames[3];
};

// The one application object; set at the first step of start-up, null before.
extern CMiruvoApp* g_pMiruvoApp;
