// The output thread of an instrument: it owns the MIDI OUT port and sends everything VEXA sends to
// the instrument: short messages packed in the thread message, long ones from a ring slot (the
// instrument's output ring or an input thread's THRU ring) or built here from an address and a
// value. It blocks notes per channel, counts what the port accepted, echoes what it sent to the
// arranger's processing thread (or, for an instrument without one, to the MIDI monitor), reports
// program changes in the editor modes and hands the lines of the optional OUT traffic log to the
// traffic-log writer. A short message may also be handled on another thread in its place while it
// idles (SendInPlace); then it takes no message until that is done.
//
// A SysEx passed on in pieces (a long SysEx arrives in buffers of 256 bytes) stays whole on the
// wire: while one is open (its first piece went out without F7), other messages but real-time ones
// wait until its last piece has gone out, a new SysEx starts, or 500 ms have passed (the open one is
// then ended with F7). Its pieces are echoed as they go out, the F7 that ends it included; where
// the row goes to the monitor from here, it goes once the SysEx is whole.
#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>

#include "app/instruments/InstrumentTypes.h"
#include "app/instruments/TrafficLogWriter.h"
#include "app/midi/MidiPortTypes.h"
#include "app/midi/SysExJoiner.h"
#include "platform/base/CString.h"
#include "platform/thread/CWinThread.h"

class CInstrument;
class CInstrumentApplication;
struct INSTRUMENT_SETTINGS;

class COutputMIDI : public CWinThread {
public:
    COutputMIDI();
    ~COutputMIDI() override;

    void BindInstrument(CInstrument* instrument) { m_pInstrument.store(instrument); }
    CInstrument* GetInstrument() const { return m_pInstrument.load(); }

    bool HasOpenPort() const { return m_PortOpen.load() != 0; }
    int GetPortRecordState() const { return m_PortRecordState.load(); }
    bool IsInitialised() const { return m_Initialised.load() != 0; }
    bool IsEchoOn() const { return m_EchoOn.load() != 0; }
    // The OUT log's path ("" while none is open).
    CString GetLogPath() const;

    std::atomic<int> m_ErrorCode{0};    // connect result: 0, 1 initialisation failed, 2 no device, 4 cannot open
    std::atomic<DWORD> m_SentCount{0};  // messages the port accepted; read by the connection check
    std::atomic<int> m_PortOpen{0};
    std::atomic<int> m_PortRecordState{0};

    // Counters, for tests and diagnosis.
    std::atomic<DWORD> m_SendFailures{0};   // sends the port refused
    std::atomic<DWORD> m_EchoDropped{0};    // echo copies dropped: their ring slot was not taken yet
    std::atomic<DWORD> m_SlotsLost{0};      // ring messages overwritten before they were read
    std::atomic<DWORD> m_Held{0};           // messages that waited for an open SysEx to end
    std::atomic<DWORD> m_Dropped{0};        // messages dropped (switch off, task state, no port, block)

    // TM_OUT_SHORT_MESSAGE, or TM_OUT_LONG_MESSAGE of a data set built from lParam, for the output
    // thread threadId, handled on the calling thread when that thread idles (no message waits, none
    // is being handled) and no SysEx is open on its wire: the message goes out without waking the
    // output thread, as the thread would send it. False when it was not handled: the caller posts it.
    static bool SendInPlace(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

    // The bound of the wait for the rest of an open SysEx (500 ms); returns the previous one.
    static DWORD SetSysExHoldBound(DWORD milliseconds);

protected:
    bool InitInstance() override;
    int ExitInstance() override;

    void OnInit(WPARAM wParam, LPARAM lParam);
    void OnConnect(WPARAM wParam, LPARAM lParam);
    void OnDisconnect(WPARAM wParam, LPARAM lParam);
    // MM_MOM_CLOSE of the open port: its device went; the port is closed and reported.
    void OnPortGone(WPARAM wParam, LPARAM lParam);
    void OnControl(WPARAM wParam, LPARAM lParam);
    void OnPaneEchoOn(WPARAM wParam, LPARAM lParam);
    void OnPaneEchoOff(WPARAM wParam, LPARAM lParam);
    void OnCaptureEchoOn(WPARAM wParam, LPARAM lParam);
    void OnCaptureEchoOff(WPARAM wParam, LPARAM lParam);
    void OnShortMessage(WPARAM wParam, LPARAM lParam);
    void OnLongMessage(WPARAM wParam, LPARAM lParam);
    void OnLogFile(WPARAM wParam, LPARAM lParam);
    void OnTerminate(WPARAM wParam, LPARAM lParam);

private:
    // A message that waits while a SysEx is open on the wire.
    struct HeldMessage {
        bool isShort;
        DWORD packed;               // a short message
        int length;
        bool request;
        const MESSAGE_RING* source;  // the ring a long message came from (null: built here)
        BYTE bytes[MIDI_PORT_BUFFER_SIZE];
    };
    static constexpr int kHeldMax = 64;
    static void HoldTimerExpired(void* window, UINT message, UINT_PTR id, DWORD time);

    int Initialise(LPARAM id);
    void ResetState();
    bool OutputAllowed(bool longMessage) const;
    // The message road: what may go now goes, the rest waits for an open SysEx to end.
    void DispatchShort(DWORD packed, int length);
    void DispatchLong(const BYTE* bytes, int length, bool request, const MESSAGE_RING* source);
    void SendShort(DWORD packed, int length);
    void SendLong(const BYTE* bytes, int length, bool request);
    bool SendLongRaw(const BYTE* bytes, int length);
    void Hold(bool isShort, DWORD packed, const BYTE* bytes, int length, bool request, const MESSAGE_RING* source);
    // Ends the open SysEx on the wire with F7 (its rest did not come).
    void EndOpenSysEx(const char* reason);
    void ReleaseHeld();
    // Whether a long message sent is echoed (a request only while requests are).
    bool EchoesLong(bool request) const;
    void Echo(const BYTE* bytes, int length, bool shortMessage, DWORD packed, bool request);
    // Follows the echoed pieces: whether an echoed SysEx waits for its rest.
    void EchoedPiece(const BYTE* bytes, int length);
    // A long message sent or dropped without its echo: the echoed SysEx that waits for its rest is
    // dropped where it is put together, never completed without this piece.
    void EchoPieceLost();
    void ClosePort();
    void PostUi(UINT message, WPARAM wParam, LPARAM lParam);
    void PostStatus(int flag, const CString& text);
    void SetInstrumentEvent(int event);
    void Box(const CString& text);
    // The OUT log.
    void OpenLog(bool ask);
    void CloseLog();
    void WriteLogLine(const char* text, bool newLine);
    void LogMessage(const BYTE* bytes, int length, bool shortMessage);

    MIDI_OUT_PORT_CONTEXT m_Port{};
    CInstrumentApplication* m_pApp = nullptr;
    std::atomic<CInstrument*> m_pInstrument{nullptr};
    CInstrument* m_pBound = nullptr;
    CInstrument* m_pArranger = nullptr;
    INSTRUMENT_SETTINGS* m_pSettings = nullptr;
    MONITOR_STATE_TYPE* m_pMonitorState = nullptr;
    int m_InstrumentId = INSTRUMENT_NONE;
    std::atomic<BYTE> m_Initialised{0};
    std::atomic<BYTE> m_EchoToPane{0};
    std::atomic<BYTE> m_EchoToCapture{0};
    std::atomic<BYTE> m_EchoOn{0};
    BYTE m_NoteBlockActive = 0;
    CHANNEL_BLOCK_TYPE m_ChannelBlocks[16];

    // The SysEx open on the wire (its first piece went out without F7) and its source ring.
    bool m_SysExOpen = false;
    const MESSAGE_RING* m_SysExSource = nullptr;
    HeldMessage* m_HeldMessages = nullptr;  // kHeldMax, allocated with the thread
    int m_HeldCount = 0;
    UINT_PTR m_HoldTimer = 0;
    // The pieces of the SysEx echoed to the monitor from here, put together.
    CSysExJoiner m_EchoSysEx;
    bool m_EchoOpen = false;

    CTrafficLog m_Log;
    CString m_LogPath;
    mutable std::mutex m_LogPathLock;

    DECLARE_THREAD_MESSAGE_MAP()
};
