// The application as the instruments see it, for tests: objects by id, settings and device lists of
// its own, scripted answers for boxes, notices and device dialogs, and a record of what was asked.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/instruments/CMidiCapture.h"
#include "app/instruments/Instruments.h"
#include "app/instruments/SysExJob.h"
#include "app/midi/CDeviceListMIDI.h"
#include "app/shared/CWorkspaceSettings.h"
#include "platform/base/MessageBox.h"
#include "platform/thread/CEvent.h"

class FakeInstrumentApplication : public CInstrumentApplication {
public:
    struct Box {
        std::string text;
        UINT style;
    };
    struct Dialog {
        bool inFound;
        bool outFound;
        std::string text;
        std::string title;
    };

    // A message posted to the UI thread; texts as the owned copy they travel as.
    struct UiPost {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::string text;
        bool hasText;
    };
    struct MonitorRow {
        int id;
        std::vector<BYTE> bytes;
        int direction;
    };

    FakeInstrumentApplication();
    ~FakeInstrumentApplication() override;

    // Makes this the program's current application while it lives.
    void Install() { SetInstrumentApplication(this); }

    CInstrument* FindInstrument(int id) override;
    CInstrument* FindArranger(int id) override;
    CController* FindController(int id) override;
    CWorkspaceSettings* GetWorkspaceSettings() override { return &m_Settings; }
    CDeviceListMIDI* GetMidiDevices() override { return &m_Devices; }
    CSubstituteList* GetSettingsOwner(int) override { return m_SettingsOwner; }
    int GetOperationMode() override { return m_Settings.m_OperationMode.load(); }
    int GetTaskState() override { return std::atomic_ref<int>(m_TaskState).load(); }
    bool IsStartingUp() override { return m_StartingUp; }
    CEvent* GetInputAckEvent() override { return &m_InputAck; }
    char GetReportSeparator() override { return ';'; }
    void GetMidiInDeviceName(int id, CString* name) override;
    void GetMidiOutDeviceName(int id, int output, CString* name) override;
    void SetInstrumentFlag(int id, BYTE value) override;
    bool SaveSettings() override;
    CInputMIDI* BeginInputThread() override;
    COutputMIDI* BeginOutputThread() override;
    int ShowMessageBox(const char* text, UINT style) override;
    int ShowNotice(int notice, int bits, int id) override;
    int ShowDisconnectedDialog(bool inFound, bool outFound, const char* text, const char* title) override;
    bool ChooseMidiDevices(int kind, int id, CString* outName, CString* inName) override;
    void ShowBusyDisplay(int step, const char* text) override;
    void ReportProgress(const char* text, int options, int id) override;
    void WriteLogMarker(const char* text, int inId, int outId, bool withTime) override;
    void SetPartPaneDirty() override { std::atomic_ref<int>(m_PartPaneDirty).fetch_add(1); }
    void RefreshLookUpTableDialog() override { std::atomic_ref<int>(m_LookUpTableRefreshes).fetch_add(1); }
    void UpdatePartPane(int id, int part) override;
    void UpdatePartDocuments(const PANEL_PAGE_TYPE& page) override;
    void RequestTableViewUpdate(int id, int part, int subPart) override;
    bool GetViewPage(CMiruvoView* view, PANEL_PAGE_TYPE* page) override;
    FILE* ChooseConfigurationFile(int mode, CInstrument* instrument) override;
    void ShowProgressDialog(bool show) override;
    void UpdateProgressDialog(int position, int total) override;

    // What the MIDI threads use.
    bool IsMidiInActive() override { return m_MidiInActive.load(); }
    bool IsMidiOutActive() override { return m_MidiOutActive.load(); }
    void SetTaskState(int state) override;
    bool ExchangeTaskState(int expected, int state) override;
    CInstrument* GetActiveArranger() override { return m_ActiveArranger.load(); }
    DWORD GetProcessThreadId(int instrumentId) override;
    int GetArrangerChannel(int arrangerId, int kind) override;
    bool PostToUserInterface(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool PostTextToUserInterface(UINT message, WPARAM wParam, const CString& text) override;
    void AddMonitorEvent(int instrumentId, const BYTE* bytes, int length, int direction) override;
    void RequestRedraw() override { m_Redraws.fetch_add(1); }
    bool IsLogging() override { return m_Logging.load(); }
    CString GetLogFolder() override;
    DWORD GetStartTime() override { return m_StartTime.load(); }
    CString GetLogMarkerText(int n) override;
    bool ChooseSaveFile(const char* title, const char* filter, const char* defaultExtension, const char* initialFolder,
                        const char* initialName, CString* path) override;
    bool ShellOpenFile(const char* path) override;
    SYSEX_JOB_TYPE* GetSysExJob() override { return m_SysExJob; }
    SYSEX_JOB_CONTROL* GetSysExJobControl() override { return m_SysExControl; }
    void SetCsvExportFolder(const CString& folder) override;
    CMidiCapture* GetOnlineMonitor() override { return m_OnlineMonitor; }

    // Records of the MIDI threads' calls.
    std::vector<UiPost> UiPosts() const;
    std::vector<UiPost> UiPosts(UINT message) const;
    // Waits (real time) until count posts of that message arrived.
    bool WaitForUiPosts(size_t count, UINT message, int milliseconds = 10000) const;
    std::vector<MonitorRow> MonitorRows() const;
    std::vector<std::string> SaveDialogs() const;
    std::vector<std::string> ShellOpens() const;
    void ClearRecords();
    void SetProcessThread(int instrumentId, DWORD threadId);
    std::vector<std::vector<int>> TableViewUpdates() const;

    std::vector<Box> Boxes() const;
    std::vector<std::string> Progress() const;
    std::vector<std::string> LogMarkers() const;
    std::vector<Dialog> Dialogs() const;
    std::vector<int> Notices() const;
    // The progress-dialog events ("progress on/off", "progress n/t"), in order.
    std::vector<std::string> ProgressEvents() const;

    // Objects by id.
    std::map<int, CInstrument*> m_Instruments;
    std::map<int, CInstrument*> m_Arrangers;
    std::map<int, CController*> m_Controllers;
    CWorkspaceSettings m_Settings;
    CDeviceListMIDI m_Devices;
    CEvent m_InputAck{true, false};
    int m_TaskState = 1;  // read and written through atomic_ref (SetTaskState)
    std::atomic<bool> m_MidiInActive{true};
    std::atomic<bool> m_MidiOutActive{true};
    std::atomic<CInstrument*> m_ActiveArranger{nullptr};
    int m_ArrangerChannels[4] = {-1, -1, -1, -1};  // style control 1, 2, performance 1, 2
    std::atomic<int> m_Redraws{0};
    std::atomic<bool> m_Logging{false};
    std::string m_LogFolder;  // with its closing '/'
    std::atomic<DWORD> m_StartTime{0};
    std::deque<std::string> m_SaveAnswers;  // chosen paths; past the script: cancelled
    SYSEX_JOB_TYPE* m_SysExJob = nullptr;
    SYSEX_JOB_CONTROL* m_SysExControl = nullptr;
    std::string m_CsvFolder;
    bool m_StartingUp = false;
    CSubstituteList* m_SettingsOwner = nullptr;
    // The online monitor (null: none); its device name is the MIDI IN of the monitor's own thread.
    CMidiCapture* m_OnlineMonitor = nullptr;

    // The threads Begin... gives (null: none can start).
    std::function<CInputMIDI*()> m_MakeInput;
    std::function<COutputMIDI*()> m_MakeOutput;

    // Scripted answers; past the script: boxes their default answer, the disconnected dialog 1
    // (go on without connection), notices m_NoticeAnswer.
    std::deque<int> m_BoxAnswers;
    std::deque<int> m_DialogAnswers;
    int m_NoticeAnswer = 1;
    bool m_ChooseAnswer = false;
    CString m_ChosenIn;
    CString m_ChosenOut;
    int m_Saves = 0;
    int m_PartPaneDirty = 0;
    int m_LookUpTableRefreshes = 0;
    std::vector<PANEL_PAGE_TYPE> m_Documents;
    std::vector<std::vector<int>> m_TableViewUpdates;
    std::vector<std::pair<int, int>> m_PartPaneUpdates;
    PANEL_PAGE_TYPE m_ViewPage;
    // When set, the page a view shows (the panel windows' answer); else every view shows m_ViewPage.
    std::function<bool(CMiruvoView* view, PANEL_PAGE_TYPE* page)> m_ViewPageOf;
    FILE* m_ConfigurationFile = nullptr;

private:
    mutable std::mutex m_Lock;
    mutable std::condition_variable m_Posted;
    std::vector<UiPost> m_UiPosts;
    std::vector<MonitorRow> m_MonitorRows;
    std::vector<std::string> m_SaveDialogs;
    std::vector<std::string> m_ShellOpens;
    std::map<int, DWORD> m_ProcessThreads;
    std::vector<Box> m_Boxes;
    std::vector<std::string> m_Progress;
    std::vector<std::string> m_LogMarkers;
    std::vector<Dialog> m_Dialogs;
    std::vector<int> m_Notices;
    std::vector<std::string> m_ProgressEvents;

public:
    // ---- The open-file dialog: a record of its titles and names, scripted answers -----------------
    bool ChooseOpenFiles(const char* title, const char*, const char*, const char* initialName, bool,
                         std::vector<CString>* paths) override
    {
        std::lock_guard<std::mutex> lock(m_ReplyLock);
        m_OpenDialogs.push_back(std::string(title ? title : "") + "|" + (initialName ? initialName : ""));
        if (m_OpenAnswers.empty())
            return false;
        for (const std::string& path : m_OpenAnswers.front())
            paths->push_back(path.c_str());
        m_OpenAnswers.pop_front();
        return true;
    }
    // A copy of records kept under m_ReplyLock.
    template <class T>
    std::vector<T> Take(std::vector<T>& records) const
    {
        std::lock_guard<std::mutex> lock(m_ReplyLock);
        return records;
    }

    std::vector<std::string> m_OpenDialogs;
    std::deque<std::vector<std::string>> m_OpenAnswers;  // chosen paths; past the script: cancelled
    // Guards the records of the dialogs that other threads ask for.
    mutable std::mutex m_ReplyLock;
};
