// The processing thread of an external controller. It receives every message the controller's
// input thread hands on (TM_PROC_MIDI_IN), writes the MIDI monitor rows of the controller's input
// and appends the messages to the controller's MIDI IN capture track while the online monitor
// captures it.
//
// Threads: started by CController::StartProcessThread on the pattern of CWorkerThread; it is bound
// to its controller by TM_PROC_CONTROL 22 and ended by TM_PROC_TERMINATE (the object deletes
// itself). Short messages are kept in a buffer of the thread's own; long ones are copied out of the
// controller's input ring when the thread comes to them (one overwritten first is counted, never
// taken for the newer message), and a SysEx that came in pieces is monitored and captured once
// it is whole. The capture track is appended to under CaptureTrackLock. A message is stamped with
// the time it came in at the controller's input.
#pragma once

#include <atomic>

#include "app/midi/SysExJoiner.h"
#include "platform/base/Types.h"
#include "platform/thread/CWorkerThread.h"

class CController;
class CInstrumentApplication;
struct MESSAGE_RING;

// TM_PROC_CONTROL wParam: set the thread priority (lParam), attach the controller of id lParam.
constexpr WPARAM PROC_CONTROL_PRIORITY = 21;
constexpr WPARAM PROC_CONTROL_ATTACH = 22;

class CProcessController : public CWorkerThread {
public:
    static constexpr int kBufferSize = 2040;

    explicit CProcessController(CInstrumentApplication* app);
    ~CProcessController() override;

    CController* GetController() const { return m_pController.load(); }
    // Where the next short message goes in the buffer.
    int GetWriteIndex() const { return m_WriteIndex.load(); }

    // Counters, for tests, benchmarks and diagnosis.
    std::atomic<DWORD> m_Handled{0};    // messages taken (monitored and/or captured)
    std::atomic<DWORD> m_Captured{0};   // events appended to the capture track
    std::atomic<DWORD> m_Blocked{0};    // dropped: not attached, or the task state blocks input
    std::atomic<DWORD> m_Lost{0};       // long messages overwritten before they were taken
    std::atomic<DWORD> m_Wraps{0};      // times the buffer started again at 0

    // The buffer position a short message of length goes to when the write index is index: the
    // index itself, or 0 when the message would pass the end of the buffer.
    static int PlaceInBuffer(int index, int length);

protected:
    bool InitInstance() override;
    int ExitInstance() override;

    void OnProcessMidiIn(WPARAM wParam, LPARAM lParam);
    void OnProcessControl(WPARAM wParam, LPARAM lParam);
    void OnProcessTerminate(WPARAM wParam, LPARAM lParam);

private:
    void Attach(int id);
    bool InputAllowed() const;
    // The time stamp of the message being handled: when it came in.
    int TimeStamp() const;
    // Releases the ring slots of the long messages still queued: nobody will read them.
    void ReleaseQueued();

    CInstrumentApplication* const m_pApp;
    std::atomic<CController*> m_pController{nullptr};
    std::atomic<int> m_WriteIndex{0};
    BYTE m_Buffer[kBufferSize] = {};
    DWORD m_Counter = 0;
    CSysExJoiner m_SysEx;

    DECLARE_THREAD_MESSAGE_MAP()
};
