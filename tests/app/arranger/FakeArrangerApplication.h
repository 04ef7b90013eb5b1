// The application as the arrangers see it, for tests: the instruments' fake with the arrangers'
// face (CArrangerApplication): scripted answers of its dialogs and a record of what was asked.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "app/arranger/CArrangerApplication.h"
#include "app/arranger/PerformanceRecord.h"
#include "tests/app/instruments/FakeInstrumentApplication.h"

class FakeArrangerApplication : public FakeInstrumentApplication, public CArrangerApplication {
public:
    CInstrumentApplication* Instruments() override { return this; }

    // ---- The sends' and mode changes' dialogs ---------------------------------------------------
    bool ShowTransferSettingsDialog(CInstrumentQL*, DWORD* mask) override
    {
        m_TransferSettingsOpened.push_back(*mask);
        if (!m_TransferSettingsAnswer)
            return false;
        if (!m_TransferMaskKeep)
            *mask = m_TransferMask;
        return true;
    }
    void ShowTransferDialog(bool show, bool, bool) override { AddTransferEvent(show ? "show 1" : "show 0"); }
    void AddTransferLogLine(const char* text) override { AddTransferEvent(text ? text : ""); }
    void StepTransferProgress(int counter, int total) override
    {
        AddTransferEvent("step " + std::to_string(counter) + "/" + std::to_string(total));
    }
    void WriteLogSeparator(int) override
    {
        std::lock_guard<std::mutex> lock(m_ReplyLock);
        ++m_Separators;
    }
    bool ShowInstrumentModeChanges(CInstrument*, int newMode, int (*)[16]) override
    {
        m_ModeChangesOpened.push_back(newMode);
        return m_ModeChangesAnswer;
    }
    CMidiCheckPage* MakeMidiCheckPage(int page, CInstrumentQL* arranger) override
    {
        return m_MakeCheckPage ? m_MakeCheckPage(page, arranger) : nullptr;
    }
    // What the arrangers' sends showed: transfer-dialog lines ("show 0/1", text lines, "step n/t"),
    // in order; the separators written.
    std::vector<std::string> TransferEvents() const
    {
        std::lock_guard<std::mutex> lock(m_ReplyLock);
        return m_TransferEvents;
    }
    int Separators() const
    {
        std::lock_guard<std::mutex> lock(m_ReplyLock);
        return m_Separators;
    }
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

    // ---- The name dialog of a performance, recorded and answered by script ----------------------
    bool AskPerformanceName(PERFORMANCE_NAME_REQUEST* request) override
    {
        std::lock_guard<std::mutex> lock(m_ReplyLock);
        m_NameRequests.push_back(*request);
        return m_AnswerName ? m_AnswerName(request) : false;
    }
    std::vector<PERFORMANCE_NAME_REQUEST> m_NameRequests;
    std::function<bool(PERFORMANCE_NAME_REQUEST*)> m_AnswerName;

    // ---- Style control, pages and performance commands (user-interface thread) -----------------
    // The views by (id, kind, page), counters of the redraws asked for, scripted notice ticks.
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

    // ---- What the arrangers' processing threads and performance lists use ----------------------
    // Records and scripted answers of their own, under m_ReplyLock; the dialogs answer on the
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
    std::vector<std::string> m_Folders;                   // "kind|path"
    CPerformanceLists* m_AppLists = nullptr;
    std::vector<std::vector<int>> m_PerformanceRequests;
    int m_RequestAnswer = 1;
    std::vector<std::pair<int, int>> m_ListLoads;
    int m_LoadAnswer = 3;

private:
    void AddTransferEvent(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_ReplyLock);
        m_TransferEvents.push_back(event);
    }

    std::vector<std::string> m_TransferEvents;
    int m_Separators = 0;
};
