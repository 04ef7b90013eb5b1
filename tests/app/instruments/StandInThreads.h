// Small stand-ins for the instrument's MIDI threads: they answer the hand-shakes (ready, port
// opened and closed, THRU, table commands, counters, end) as the instrument expects and record what
// is posted to them, long messages with the bytes read from their ring slot.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "app/instruments/CInputMIDI.h"
#include "app/instruments/COutputMIDI.h"
#include "platform/base/Types.h"

class CEvent;

struct StandInPost {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::vector<BYTE> bytes;  // a ring slot's message, read when the post named one
    bool slotRead = false;
};

// What a stand-in got, shared with the test (it outlives the thread, which deletes itself).
class StandInLog {
public:
    void Add(StandInPost post);
    std::vector<StandInPost> Posts() const;
    // The posts of one message id.
    std::vector<StandInPost> Posts(UINT message) const;
    // The messages an output stand-in was asked to send (short and long), in order.
    std::vector<std::vector<BYTE>> Messages() const;
    // Waits (real time) until at least count posts of that id (0: any) arrived.
    bool WaitFor(size_t count, UINT message = 0, int milliseconds = 10000) const;
    void Clear();

private:
    mutable std::mutex m_Lock;
    mutable std::condition_variable m_Changed;
    std::vector<StandInPost> m_Posts;
};

// How a stand-in answers; the test may change it while the thread runs.
struct StandInBehaviour {
    std::atomic<bool> answerConnect{true};      // set the port-opened event
    std::atomic<int> connectError{0};           // the thread's error code after a connect
    std::atomic<bool> answerDisconnect{true};   // set the port-closed event
    std::atomic<bool> answerTables{true};       // set the events of the table commands
    std::atomic<bool> answerAcknowledge{true};  // set the input-acknowledge event
    std::atomic<bool> stall{false};             // long messages (input: the end) wait here until released
    std::atomic<int> thruPorts{0};
    CEvent* inputAck = nullptr;                 // the application's input-acknowledge event

    // Releases a stall.
    void Release();
    // Waits while stalled (bounded, real time).
    void WaitWhileStalled();

    std::mutex lock;
    std::condition_variable changed;
};

class StandInOutput : public COutputMIDI {
public:
    StandInOutput(std::shared_ptr<StandInLog> log, std::shared_ptr<StandInBehaviour> behaviour);

    // Opened as the real thread does on TM_OUT_CONNECT (no device is opened).
    void MarkPortOpen(bool open) { m_PortOpen.store(open ? 1 : 0); }

protected:
    void OnInit(WPARAM wParam, LPARAM lParam);
    void OnConnect(WPARAM wParam, LPARAM lParam);
    void OnDisconnect(WPARAM wParam, LPARAM lParam);
    void OnShort(WPARAM wParam, LPARAM lParam);
    void OnLong(WPARAM wParam, LPARAM lParam);
    void OnPaneEchoOff(WPARAM wParam, LPARAM lParam);
    void OnCaptureEchoOff(WPARAM wParam, LPARAM lParam);
    void OnTerminate(WPARAM wParam, LPARAM lParam);

private:
    void SetInstrumentEvent(int event);
    std::shared_ptr<StandInLog> m_Log;
    std::shared_ptr<StandInBehaviour> m_Behaviour;

    DECLARE_THREAD_MESSAGE_MAP()
};

class StandInInput : public CInputMIDI {
public:
    StandInInput(std::shared_ptr<StandInLog> log, std::shared_ptr<StandInBehaviour> behaviour);

    void MarkPortOpen(bool open) { m_PortOpen.store(open ? 1 : 0); }

protected:
    void OnInit(WPARAM wParam, LPARAM lParam);
    void OnConnect(WPARAM wParam, LPARAM lParam);
    void OnDisconnect(WPARAM wParam, LPARAM lParam);
    void OnThru(WPARAM wParam, LPARAM lParam);
    void OnTable(WPARAM wParam, LPARAM lParam);
    void OnResetCounters(WPARAM wParam, LPARAM lParam);
    void OnPartMessage(WPARAM wParam, LPARAM lParam);
    void OnSetSound(WPARAM wParam, LPARAM lParam);
    void OnMonitorOff(WPARAM wParam, LPARAM lParam);
    void OnRecordOff(WPARAM wParam, LPARAM lParam);
    // Priority requests and the switch of note THRU, recorded.
    void OnPriorityRequest(WPARAM wParam, LPARAM lParam);
    void OnShortData(WPARAM wParam, LPARAM lParam);
    void OnTerminate(WPARAM wParam, LPARAM lParam);

private:
    void Record(UINT message, WPARAM wParam, LPARAM lParam);
    void SetInstrumentEvent(int event);
    std::shared_ptr<StandInLog> m_Log;
    std::shared_ptr<StandInBehaviour> m_Behaviour;

    DECLARE_THREAD_MESSAGE_MAP()
};

// A pair of stand-ins for one instrument: the factories the fake application hands out.
struct StandInPair {
    std::shared_ptr<StandInLog> outLog = std::make_shared<StandInLog>();
    std::shared_ptr<StandInLog> inLog = std::make_shared<StandInLog>();
    std::shared_ptr<StandInBehaviour> outBehaviour = std::make_shared<StandInBehaviour>();
    std::shared_ptr<StandInBehaviour> inBehaviour = std::make_shared<StandInBehaviour>();

    COutputMIDI* MakeOutput();
    CInputMIDI* MakeInput();
};
