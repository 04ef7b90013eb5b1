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
#include <tuple>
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
    bool ShowTransferSettingsDialog(CInstrumentQL* arranger, DWORD* mask) override;
    void ShowTransferDialog(bool show, bool first, bool second) override;
    void AddTransferLogLine(const char* text) override;
    void StepTransferProgress(int counter, int total) override;
    void ShowProgressDialog(bool show) override;
    void UpdateProgressDialog(int position, int total) override;
    void WriteLogSeparator(int id) override;
    bool ShowInstrumentModeChanges(CInstrument* instrument, int newMode, int (*columns)[16]) override;
    CMidiCheckPage* MakeMidiCheckPage(int page, CInstrumentQL* arranger) override;

    // The arrangers' style control, pages and performance commands (user-interface thread): the
    // views by (id, kind, page), counters of the redraws asked for, scripted notice ticks.
    CMiruvoView* FindInstrumentView(int id, int viewKind, int page, int) override
    {
        auto found = m_Views.find({id, viewKind, page});
        return found == m_Views.end() ? nullptr : found->second;
    }
    void SetTrackAndTablePanesDirty() override { ++m_TrackTablePanesDirty; }
    void RedrawOrReopenDocument(const PANEL_PAGE_TYPE& page) override
    {
        std::lock_guard<std::mutex> lock(m_ReopenedLock);
        m_Reopened.push_back(page);
    }
    void RedrawEditorPages() override { ++m_EditorPageRedraws; }
    int ShowExternalStyleSendNotice(int id, bool* dontShowAgain) override
    {
        m_SendNotices.push_back(id);
        bool tick = !m_SendNoticeTicks.empty() && m_SendNoticeTicks.front();
        if (!m_SendNoticeTicks.empty())
            m_SendNoticeTicks.pop_front();
        if (dontShowAgain)
            *dontShowAgain = tick;
        return IDOK;
    }
    std::map<std::tuple<int, int, int>, CMiruvoView*> m_Views;
    std::atomic<int> m_TrackTablePanesDirty{0};  // asked for by the arrangers' threads too
    std::mutex m_ReopenedLock;
    std::vector<PANEL_PAGE_TYPE> m_Reopened;
    int m_EditorPageRedraws = 0;
    std::vector<int> m_SendNotices;       // the instrument ids, per showing
    std::deque<bool> m_SendNoticeTicks;   // the check box, per showing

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
    // What the arrangers' sends showed: transfer-dialog lines ("show 0/1", text lines, "step n/t")
    // and progress-dialog events ("progress on/off", "progress n/t"), in order.
    std::vector<std::string> TransferEvents() const;
    std::vector<std::string> ProgressEvents() const;
    int Separators() const;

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
    // The transfer-settings dialog: its answer, and the mask it hands back (m_TransferMaskKeep:
    // the mask it was opened with); the masks it was opened with.
    bool m_TransferSettingsAnswer = true;
    bool m_TransferMaskKeep = true;
    DWORD m_TransferMask = 0;
    std::vector<DWORD> m_TransferSettingsOpened;
    // The mode-changes dialog: its answer and the modes it was opened for.
    bool m_ModeChangesAnswer = true;
    std::vector<int> m_ModeChangesOpened;
    // The pages of the MIDI check (null: none).
    std::function<CMidiCheckPage*(int page, CInstrumentQL* arranger)> m_MakeCheckPage;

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
    std::vector<std::string> m_TransferEvents;
    std::vector<std::string> m_ProgressEvents;
    int m_Separators = 0;

public:
    // ---- What the arrangers' processing threads and performance lists use ----------------------
    // Records and scripted answers of their own, under their own lock; the dialogs answer on the
    // calling thread.
    struct TrafficEvent {
        int id;
        int direction;
        std::vector<BYTE> bytes;
    };
    void CountLoggedReply(bool undefined) override { (undefined ? m_LoggedUndefined : m_LoggedNotProcessed).fetch_add(1); }
    void RecordTrafficEvent(int id, int direction, const BYTE* bytes, int length, DWORD) override
    {
        std::lock_guard<std::mutex> lock(m_ReplyLock);
        m_Traffic.push_back({id, direction, std::vector<BYTE>(bytes, bytes + length)});
    }
    void RefreshViews(int viewKind, int page, int id) override
    {
        std::lock_guard<std::mutex> lock(m_ReplyLock);
        m_ViewRefreshes.push_back({viewKind, page, id});
    }
    void NotifyPartChanged(int id, int part) override
    {
        std::lock_guard<std::mutex> lock(m_ReplyLock);
        m_PartsChanged.push_back({id, part});
    }
    void InvalidateArrangerElements(int, int code, int type) override
    {
        std::lock_guard<std::mutex> lock(m_ReplyLock);
        m_EffectRedraws.push_back({code, type});
    }
    void OnPerformanceNameReceived(int id) override
    {
        m_NamesReceived.fetch_add(1);
        if (m_NameReceivedHook)
            m_NameReceivedHook(id);
    }
    void StepTransferDialog(int n) override { m_TransferSteps.fetch_add(n); }
    int ShowMessageBoxButtons(const char* text, const char* first, const char* second) override
    {
        std::lock_guard<std::mutex> lock(m_ReplyLock);
        m_ButtonBoxes.push_back(std::string(text ? text : "") + "|" + (first ? first : "") + "|" + (second ? second : ""));
        if (m_ButtonAnswers.empty())
            return 2;
        const int answer = m_ButtonAnswers.front();
        m_ButtonAnswers.pop_front();
        return answer;
    }
    int ShowOperationModeDialog(int current) override
    {
        std::lock_guard<std::mutex> lock(m_ReplyLock);
        m_ModeDialogs.push_back(current);
        if (m_ModeAnswers.empty())
            return -1;
        const int answer = m_ModeAnswers.front();
        m_ModeAnswers.pop_front();
        return answer;
    }
    int SelectOperationMode(int mode) override
    {
        m_Settings.m_OperationMode.store(mode);
        m_ModesSelected.push_back(mode);
        return 0;
    }
    bool QueryDiscardChanges(bool, bool, bool) override { return m_DiscardAnswer; }
    bool ShowPerformanceListManager(int model, CPerformanceLists*) override
    {
        m_ManagerShown.push_back(model);
        m_ManagerOpen = true;
        return true;
    }
    bool IsPerformanceListManagerOpen() override { return m_ManagerOpen; }
    void ClosePerformanceListManager() override { m_ManagerOpen = false; }
    int ShowExternalStyleNotice(int, bool* dontShowAgain) override
    {
        std::lock_guard<std::mutex> lock(m_ReplyLock);
        ++m_NoticesShown;
        bool tick = !m_NoticeTicks.empty() && m_NoticeTicks.front();
        if (!m_NoticeTicks.empty())
            m_NoticeTicks.pop_front();
        if (dontShowAgain)
            *dontShowAgain = tick;
        return IDOK;
    }
    int ShowExternalStyleReminder(int, const char* external, const char* internal, bool* remember) override
    {
        std::lock_guard<std::mutex> lock(m_ReplyLock);
        m_Reminders.push_back(std::string(external ? external : "") + "|" + (internal ? internal : ""));
        std::pair<int, bool> answer = m_ReminderAnswers.empty() ? std::pair<int, bool>{2, false} : m_ReminderAnswers.front();
        if (!m_ReminderAnswers.empty())
            m_ReminderAnswers.pop_front();
        if (remember)
            *remember = answer.second;
        return answer.first;
    }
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
    void RememberFolder(const char* path, int kind) override
    {
        std::lock_guard<std::mutex> lock(m_ReplyLock);
        m_Folders.push_back(std::to_string(kind) + "|" + (path ? path : ""));
    }
    CPerformanceLists* GetApplicationPerformanceLists() override { return m_AppLists; }
    int RequestPerformances(int a, int id, int b, int c, int d) override
    {
        {
            std::lock_guard<std::mutex> lock(m_ReplyLock);
            m_PerformanceRequests.push_back({a, id, b, c, d});
        }
        return m_RequestHook ? m_RequestHook(a, id, b, c, d) : m_RequestAnswer;
    }
    int LoadPerformanceListFile(int id, bool manager, int) override
    {
        std::lock_guard<std::mutex> lock(m_ReplyLock);
        m_ListLoads.push_back({id, manager ? 1 : 0});
        return m_LoadAnswer;
    }
    template <class T>
    std::vector<T> Take(std::vector<T>& records) const
    {
        std::lock_guard<std::mutex> lock(m_ReplyLock);
        return records;
    }

    std::atomic<int> m_LoggedUndefined{0};
    std::atomic<int> m_LoggedNotProcessed{0};
    std::atomic<int> m_NamesReceived{0};
    // Where the received performance names and the performance requests go on (the arranger's
    // performance-list transfer; unset: recorded and answered only).
    std::function<void(int id)> m_NameReceivedHook;
    std::function<int(int a, int id, int b, int c, int d)> m_RequestHook;
    std::atomic<int> m_TransferSteps{0};
    std::vector<std::string> m_ButtonBoxes;  // "text|first|second"
    std::deque<int> m_ButtonAnswers;         // 1 first, 2 second; past the script: 2
    std::vector<int> m_ModeDialogs;          // the mode each operation-mode dialog opened with
    std::deque<int> m_ModeAnswers;           // past the script: closed without a mode
    std::vector<int> m_ModesSelected;
    bool m_DiscardAnswer = true;
    std::vector<int> m_ManagerShown;
    bool m_ManagerOpen = false;
    std::vector<TrafficEvent> m_Traffic;
    std::vector<std::vector<int>> m_ViewRefreshes;
    std::vector<std::pair<int, int>> m_PartsChanged;
    std::vector<std::pair<int, int>> m_EffectRedraws;
    int m_NoticesShown = 0;
    std::deque<bool> m_NoticeTicks;                       // the notice's check box, per showing
    std::vector<std::string> m_Reminders;                 // "external|internal"
    std::deque<std::pair<int, bool>> m_ReminderAnswers;   // (1 external / 2 internal, remember)
    std::vector<std::string> m_OpenDialogs;
    std::deque<std::vector<std::string>> m_OpenAnswers;  // chosen paths; past the script: cancelled
    std::vector<std::string> m_Folders;                   // "kind|path"
    CPerformanceLists* m_AppLists = nullptr;
    std::vector<std::vector<int>> m_PerformanceRequests;
    int m_RequestAnswer = 1;
    std::vector<std::pair<int, int>> m_ListLoads;
    int m_LoadAnswer = 3;
    mutable std::mutex m_ReplyLock;
};
