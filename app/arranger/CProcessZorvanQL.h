// The processing thread of a QL arranger. It receives, as posted thread messages, every message the
// arranger's input thread received and every message its output thread echoed: it writes them as
// rows of the MIDI monitor, hands them to the IN and OUT recordings while those are on, and
// evaluates every received SysEx reply into the arranger's model (CProcessZorvanQLReplies.cpp). It
// answers the input thread's performance-selection hand-shake and counts performance names while
// a list is read.
//
// The class is split by concern: CProcessZorvanQL.cpp (thread, messages, monitor, recording,
// hand-shakes) and CProcessZorvanQLReplies.cpp (the evaluation of the replies).
//
// Threads: started and ended by its arranger (CInstrumentQL::StartProcessThread, StopProcessThread)
// on the user-interface thread, on the pattern of CWorkerThread. A long message is copied out of
// its ring slot when the thread comes to it, together with the MIDI messages queued right behind
// it (their slots copied before they are handled); one that was overwritten first is counted as
// lost, never read. A SysEx that came in pieces is listed, recorded and evaluated once it is whole,
// each sender's pieces put together by themselves; one that lost a piece is dropped whole.
// Monitor rows and recordings are posted to the user-interface thread; the thread waits for it
// only for the dialogs and boxes the evaluation asks for. The evaluation writes the model under the
// arranger's data lock (the parts' values under their tables' locks) and never holds a lock while
// it waits for a dialog.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/midi/SysExJoiner.h"
#include "platform/base/Types.h"
#include "platform/thread/CWorkerThread.h"

class CArrangerApplication;
class CEffectUnit;
class CInstrumentApplication;
class CInstrumentQL;
struct MESSAGE_RING;

class CProcessZorvanQL : public CWorkerThread {
public:
    // The thread of the arranger of instrumentId; the application must outlive it.
    CProcessZorvanQL(CInstrumentApplication* app, int instrumentId);
    ~CProcessZorvanQL() override;

    CInstrumentQL* GetInstrument() const { return m_pInstrument; }
    int GetInstrumentId() const { return m_InstrumentId; }

    // The arranger's operating-system version x 100 from the last version reply; 0 until one came.
    int GetOsVersion() const { return m_OsVersion.load(); }
    int GetPerformancesReceived() const { return m_PerformancesReceived.load(); }
    bool IsCounting() const { return m_CountPerformances.load(); }

    // ---- Evaluation (CProcessZorvanQLReplies.cpp) ----------------------------------------------
    // A reply given as the bytes after F0 (m[0] = 0x41) up to and including F7, n bytes. False when
    // the classifier knew it (evaluated or not), true when not. A reply too short for what its rule
    // reads changes nothing and is logged as not processed.
    bool EvaluateSysExReply(const BYTE* m, int n);
    // 0 ok, 1 wrong length, 2 wrong marker byte.
    int EvaluatePartSwitches(const BYTE* m, int n);
    // 0, or 1 when the reply is too short for its fields.
    int EvaluateConfigurationStatus(const BYTE* m, int n);
    // Kind 0 a style chosen by number bytes (high, low) or by the bank of a patch key; kind 1 an
    // external style or performance. Null: not given. May ask the user (on the user-interface
    // thread). 0.
    int EvaluatePerformanceSelection(CInstrumentQL* instrument, int kind, const int* high, const int* low,
                                     const int* key);
    // 0 ok; 49 too short, 37 offset not 0 (chorus, reverb), 9 or 7 invalid type, 35 unknown unit.
    int EvaluateEffectReply(const BYTE* m, int n, CEffectUnit* unit, int code);
    // 0 ok, 1 no part or no parameter for the address, 2 no reply, 3 shorter than 9.
    int EvaluatePartParameterReply(const BYTE* m, int n, int part);
    // 0 ok, 1 unknown part or offset, 2 no part, 3 or 4 no part record, 5 too short.
    int EvaluatePartStatus(const BYTE* m, int n);

    // Counters, read by tests and diagnosis.
    std::atomic<DWORD> m_RepliesEvaluated{0};  // long messages handed to the evaluation
    std::atomic<DWORD> m_RepliesLost{0};       // long messages overwritten before they were handled
    std::atomic<DWORD> m_MessagesBlocked{0};   // received messages dropped while the task state blocks input
    std::atomic<DWORD> m_NotProcessed{0};      // replies logged as defined but not processed
    std::atomic<DWORD> m_Undefined{0};         // replies logged as undefined
    std::atomic<DWORD> m_EchoesHandled{0};

    // The counting switch of performance names (TM_PROC_CONTROL 5; the user-interface thread also
    // switches it off after its last wait).
    std::atomic<bool> m_CountPerformances{false};

protected:
    bool InitInstance() override;
    int ExitInstance() override;

    void OnProcessMidiIn(WPARAM wParam, LPARAM lParam);
    void OnProcessMidiOut(WPARAM wParam, LPARAM lParam);
    void OnSelectPerformance(WPARAM wParam, LPARAM lParam);
    void OnPerformanceListChanged(WPARAM wParam, LPARAM lParam);
    void OnProcessControl(WPARAM wParam, LPARAM lParam);
    void OnProcessTerminate(WPARAM wParam, LPARAM lParam);

private:
    // A received or echoed message, copied out of its ring slot as soon as the thread sees it.
    struct Taken {
        UINT message;
        WPARAM wParam;
        int sender;
        int length;
        DWORD time;
        bool lost;        // a long message that could not be read: its SysEx lost this piece
        bool lostBefore;  // a long message of the sender before it could not be queued
        BYTE bytes[256];
    };
    static constexpr int kTakenCapacity = 512;
    // The senders whose received SysEx are put together: the instruments 0 to 3 and the General
    // MIDI instrument (a controller's are its own processing thread's).
    static constexpr int kJoinedSenders = 5;
    // One sender's SysEx pieces put together; pieceLost while one of its long messages could not
    // be queued and no later one was.
    struct Joined {
        CSysExJoiner sysEx;
        bool pieceLost = false;
    };

    // The ring a sender's long message lies in (InputRings for received, OutputRings for echoed);
    // null when the sender has none.
    static MESSAGE_RING* InputRingOf(int senderId);
    static MESSAGE_RING* OutputRingOf(int senderId);
    // The bytes of a posted message: packed short ones, long ones copied out of their slot. False
    // (and the slot released) when there is nothing to handle.
    bool TakeMessage(WPARAM wParam, LPARAM lParam, MESSAGE_RING* ring, BYTE* bytes, int* length);
    // Copies a posted MIDI message into the queue of taken ones (a received one only while the
    // task state lets input in); time: when it came in (its MSG::time).
    void Take(UINT message, WPARAM wParam, LPARAM lParam, DWORD time);
    // Takes the MIDI messages that wait in the thread's queue right behind the one handled, so
    // that their ring slots are copied before the senders come round to them; stops at the first
    // message of another kind, which keeps its place.
    void TakeQueued();
    // Handles the taken messages in order.
    void HandleTaken();
    void HandleReceived(const Taken& taken);
    void HandleEchoed(const Taken& taken);
    // Where a sender's received or echoed SysEx pieces are put together; null for a sender whose
    // are not.
    Joined* JoinedOf(UINT message, int senderId);
    // A long message taken into its sender's joiner: true, with the whole message, once it is whole.
    static bool Join(Joined* joined, const Taken& taken, const BYTE** bytes, int* length);
    // Releases the ring slots of the messages still queued: nobody will read them.
    void ReleaseQueued();
    bool InputAllowed() const;
    // Writes the reply into the log file as not processed (while logging is on) and counts it.
    void LogNotProcessed(const BYTE* m, int n, bool undefined);
    // Rules of the dispatcher without an operation of their own.
    void EvaluatePerformanceName(const BYTE* m, int n);
    void EvaluateListName(const BYTE* m, int n);
    bool EvaluateToneSounds(const BYTE* m, int n);
    bool EvaluateSelectionReply(const BYTE* m, int n);
    bool EvaluateVersion(const BYTE* m, int n);
    bool EvaluateEffectSwitch(const BYTE* m, int n);
    // The nibble groups of an effect reply into the unit's parameters from first on.
    void TakeNibbleParameters(const BYTE* m, int n, int start, int first, CEffectUnit* unit);

    CInstrumentApplication* const m_pApp;
    // The arrangers' face of the application.
    CArrangerApplication& m_ArrangerApp;
    const int m_InstrumentId;
    CInstrumentQL* m_pInstrument = nullptr;
    // The taken messages, a ring of their own (the message path allocates nothing).
    Taken m_Taken[kTakenCapacity];
    int m_TakenFirst = 0;
    int m_TakenCount = 0;
    bool m_Handling = false;
    Joined m_Received[kJoinedSenders];
    Joined m_Echoed;
    std::atomic<int> m_OsVersion{0};
    std::atomic<int> m_PerformancesReceived{0};

    DECLARE_THREAD_MESSAGE_MAP()
};
