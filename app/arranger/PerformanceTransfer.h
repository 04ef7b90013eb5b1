// The application's performance-list transfer and performance commands: the read of an arranger's
// performance names over MIDI with the transfer dialog and the end-of-reply timer, the comparison
// with a loaded *.ups list, new and loaded lists for an arranger or for the Performance List
// Manager, and the menu commands of the performance lists with their update handlers. The
// application object owns one and answers the services RequestPerformances,
// LoadPerformanceListFile and OnPerformanceNameReceived with it; its windows bind the commands.
//
// Threads: everything runs on the user-interface thread, except OnPerformanceNameReceived, which
// the arranger's processing thread calls for every name (it only marks and counts). The waits for
// the processing thread (3000 and 1500 ms) keep serving boxes; the end-of-reply timer is a timer
// of the user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/shared/CommandIds.h"
#include "app/shared/TaskState.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CArrangerApplication;
class CInstrumentQL;

// The bits of the transfer request beside the arranger id (low 16 bits).
constexpr int TRANSFER_OPEN_MANAGER = 0xF0000;
constexpr int TRANSFER_COMPARE = 0xF00000;

struct PERFORMANCE_COMMAND_STATE {
    bool enabled = true;
    int checked = -1;  // -1 leaves the check state alone
};

class CPerformanceTransfer {
public:
    explicit CPerformanceTransfer(CArrangerApplication* app);
    ~CPerformanceTransfer();
    CPerformanceTransfer(const CPerformanceTransfer&) = delete;
    CPerformanceTransfer& operator=(const CPerformanceTransfer&) = delete;

    // ---- Reading an arranger's performance names -----------------------------------------------
    // 1 while the read runs (the timer ends it), else 0. A read starts only in the task state
    // `request` (1, ready) for an arranger with a processing thread; a refused read changes
    // nothing.
    int RequestPerformances(int request, int arrangerId, int openManager, int unused, int compare);
    // Ends the read (every read ends: task state 1, request cleared, timer stopped, dialog closed),
    // switches the counting off, reports, and with byTimer opens the manager or compares as the
    // request asked. listName null: the one received. 0.
    int EvaluateReceivedPerformances(bool byTimer, const char* listName = nullptr);
    // True when no difference was reported (always without a loaded list).
    bool ComparePerformanceLists(int arrangerId);
    // Any thread: a name arrived (the mark of the end-of-reply timer, the counter, a step).
    void OnPerformanceNameReceived(int arrangerId);
    // In task state 8 a step of 100, in 9 a step of value, otherwise nothing.
    void UpdateTransferProgress(int value);
    // The 1000 ms end-of-reply timer of the calling (user-interface) thread: started with the mark
    // cleared; each tick in task state 8 either sees a reply since the last one or ends the read;
    // in any other state it stops.
    void StartPerformanceReceiveTimer();
    void StopPerformanceReceiveTimer();
    // One tick of the timer (what the timer calls).
    void OnPerformanceTimer();
    bool IsTimerRunning() const { return m_TimerId.load() != 0; }

    // ---- Lists ---------------------------------------------------------------------------------
    void ClearPerformanceLists(int arrangerId);
    // The Performance List Manager with the application's lists for the model (an arranger id), or
    // with the arranger's names (names set), when that arranger is enabled; else a message. An open
    // manager is set up again.
    void OpenPerformanceListManager(int instrumentId, bool names = false);
    // An open manager set up again with the application's lists (after they changed).
    void RefreshOpenManager();
    // 0 done; 1 not possible; 2 no settings record; 3 instrument not enabled; 4 the user kept
    // unsaved data; 5 the performance editor mode was refused; 35 the user cancelled the removal.
    int NewPerformanceList(int model, bool manager);
    // 0 loaded, 1 no new list, 2 no arranger, 3 nothing loaded.
    int LoadPerformanceListFile(int model, bool manager, int flag);

    // ---- Commands ------------------------------------------------------------------------------
    // Runs the command; false for an id that is not one of these.
    bool OnCommand(UINT id);
    // The enabled and checked state of a command; false for an id that is not one of these.
    bool GetCommandState(UINT id, PERFORMANCE_COMMAND_STATE* state);

    int GetTransferRequest() const { return m_TransferRequest.load(); }
    int GetPerformanceListModel() const { return m_PerformanceListModel.load(); }
    void SetPerformanceListModel(int model) { m_PerformanceListModel.store(static_cast<std::int16_t>(model)); }
    int GetNamesReceived() const { return m_NamesReceived.load(); }

    // The bounds of the waits for the processing thread (3000 and 1500 ms); tests shorten them.
    DWORD m_StartBound = 3000;
    DWORD m_StopBound = 1500;
    // The period of the end-of-reply timer (1000 ms); tests shorten it.
    UINT m_TimerPeriod = 1000;

private:
    // The arranger that exactly one enabled instrument is, else null.
    CInstrumentQL* SingleEnabledArranger(int* id = nullptr) const;

    CArrangerApplication* const m_pApp;
    std::atomic<int> m_TransferRequest{0};
    std::atomic<std::int16_t> m_PerformanceListModel{1};
    std::atomic<bool> m_ReplyReceived{false};
    std::atomic<int> m_NamesReceived{0};
    std::atomic<UINT_PTR> m_TimerId{0};
};
