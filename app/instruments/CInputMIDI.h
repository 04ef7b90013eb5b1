// The input thread of an instrument, a controller or the online monitor: it owns the MIDI IN port,
// receives its messages (MM_MIM_DATA, MM_MIM_LONGDATA) and those the program plays or makes for a
// part, hands them to the processing threads, maps them per part through the part look-up tables
// it keeps, and passes them on through internal THRU to the output threads of its targets. A short
// message or a built data set for an output thread that idles is sent from here, in that thread's
// place (COutputMIDI::SendInPlace), so that it wakes one thread, not two; otherwise it is posted.
// Likewise a received message that is only passed on may be handled on the back-end's thread that
// delivers it, in this thread's place while it idles (DispatchInPlace).
//
// The class is split by concern: CInputMIDI.cpp (thread, port, THRU, receiving and routing),
// CInputMIDILookUp.cpp (the part look-up tables: mapping and table commands),
// CInputMIDIParts.cpp (part values sent to the THRU targets), CInputMIDILog.cpp (the IN traffic
// log, whose lines the traffic-log writer writes, the look-up recording file and the table dump).
//
// Everything runs on the thread itself, except what is marked: the THRU count, the ready value, the
// switches, the channel-seen flags and the counters are atomics that other threads read; the part
// tables are changed only here, under their lock, and read by others under it.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "app/instruments/InstrumentTypes.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/ShortMessageRoute.h"
#include "app/instruments/TrafficLogWriter.h"
#include "app/midi/MidiPortTypes.h"
#include "platform/base/CString.h"
#include "platform/base/Files.h"
#include "platform/thread/CEvent.h"
#include "platform/thread/CWinThread.h"

class CController;
class CInstrument;
class CInstrumentApplication;
class CInstrumentPart;
struct INSTRUMENT_SETTINGS;
struct MESSAGE_RING;

// At most this many sub-tables (one per sound) per part; a further sound is handled without one.
constexpr int INPUT_MAX_SUB_PARTS = 128;

// MapPartControllerValue results.
constexpr int MAP_VALUE_OK = 0;
constexpr int MAP_VALUE_NOTHING = 1;        // neither value nor sub-part
constexpr int MAP_VALUE_DATA_ENTRY = -2;    // the row is of kind 5
constexpr int MAP_VALUE_UNKNOWN_ROW = -3;   // the row is neither defined nor received

// MapReceivedProgram results.
constexpr int MAP_PROGRAM_UNCHANGED = 0;
constexpr int MAP_PROGRAM_NO_TABLE = 1;     // channel not used, or no sub-table for the sound
constexpr int MAP_PROGRAM_PERFORMANCE = 2;  // a performance was selected on the arranger
constexpr int MAP_PROGRAM_LIST = 4;         // a performance list was chosen
constexpr int MAP_PROGRAM_KNOWN = 48;       // a known sub-part became active
constexpr int MAP_PROGRAM_NEW = 64;         // a new sub-part was made

// Maps a value of row through a part's tables: the sub-table's adaption of a defined row, or the
// value itself. value < 0: the sub-table's received value. Called with the table's lock held; it
// changes the sub-table (and the default one) as told in the tables' rules. 0 mapped; else a
// MAP_VALUE_* code. changed (optional) is set when a defined value was taken over.
int MapPartControllerValue(PART_LUT* lut, SUBPART_LUT* sub, int row, int value, int* out, bool* changed);

// Whether a SysEx is the arranger's status block (a DT1 F0 41 10 42 12 00 xx 6E of 23 bytes or
// more), which the IN log leaves out unless "Show Messages 6E" is on.
bool IsStatusDataReply(const BYTE* bytes, int length);

class CInputMIDI : public CWinThread {
public:
    CInputMIDI();
    ~CInputMIDI() override;

    // The instrument the thread serves (set by the application before TM_IN_INIT); its part tables
    // count one per part. The thread sets the instrument's hand-shake events through it.
    void BindInstrument(CInstrument* instrument);
    CInstrument* GetInstrument() const { return m_pInstrument.load(); }

    // Read by other threads.
    int GetThruPortCount() const { return m_ThruPortCount.load(); }
    int GetPartLutCount() const { return m_PartLutCount.load(); }
    PART_LUT* GetPartLut(int index) { return index >= 0 && index < INSTRUMENT_MAX_PARTS ? &m_PartLuts[index] : nullptr; }
    PART_LUT* GetPartLuts() { return m_PartLuts; }
    bool HasOpenPort() const { return m_PortOpen.load() != 0; }
    int GetPortRecordState() const { return m_PortRecordState.load(); }
    int GetReady() const { return m_Ready.load(); }
    bool IsChannelSeen(int channel) const { return channel >= 0 && channel < 16 && m_ChannelSeen[channel].load(); }
    bool IsProbeAcknowledged() const { return m_ProbeAcknowledged.load() != 0; }
    bool IsRedundancyFilterOn() const { return m_RedundancyFilter.load() != 0; }
    int GetThruMode() const { return m_ThruMode.load(); }
    // Set by the active arranger's processing thread once it has evaluated a performance selection.
    CEvent* GetPerformanceEvent() { return &m_PerformanceEvent; }
    bool IsWaitingForPerformance() const { return m_Waiting.load() != 0; }
    // The input log's path ("" while none is open).
    CString GetInputLogPath() const;

    std::atomic<int> m_ErrorCode{0};       // connect result: 0 connected, 1 no device, 3 cannot open, 7 already open
    std::atomic<DWORD> m_RecheckTime{0};   // last input time; the connection check sets it ahead
    std::atomic<BYTE> m_Direct{0};         // 1: the user-interface thread resets the tables itself
    std::atomic<int> m_ThruPortCount{0};
    std::atomic<int> m_PortOpen{0};
    std::atomic<int> m_PortRecordState{0};  // the port context's "open attempted"

    // Counters, for tests and diagnosis.
    std::atomic<DWORD> m_ShortReceived{0};   // MM_MIM_DATA taken in
    std::atomic<DWORD> m_ShortInPlace{0};    // of them, handled by the port's thread in this one's place
    std::atomic<DWORD> m_LongReceived{0};    // SysEx buffers taken in
    std::atomic<DWORD> m_HeadersIgnored{0};  // returned buffers of a closed port, not read
    std::atomic<DWORD> m_ThruPosted{0};      // messages handed to THRU targets
    std::atomic<DWORD> m_ThruInPlace{0};     // of them, short ones sent from here while the target idled
    std::atomic<DWORD> m_ThruRefused{0};     // posts to THRU targets that failed (target ended)

    // Bounds: the wait for a performance evaluation (1000 ms). Returns the previous bound.
    static DWORD SetPerformanceWaitBound(DWORD milliseconds);

    // A short message received on the port, handled on the back-end's thread while this thread
    // idles, when it is only passed on and looked at (a route that acts, maps or asks the user is
    // left to this thread).
    bool DispatchInPlace(const MSG& msg) override;

protected:
    bool InitInstance() override;
    int ExitInstance() override;

    // Thread messages.
    void OnInit(WPARAM wParam, LPARAM lParam);
    void OnConnect(WPARAM wParam, LPARAM lParam);
    void OnDisconnect(WPARAM wParam, LPARAM lParam);
    // MM_MIM_CLOSE of the open port: its device went; the port is closed and reported.
    void OnPortGone(WPARAM wParam, LPARAM lParam);
    void OnThru(WPARAM wParam, LPARAM lParam);
    void OnResetCounters(WPARAM wParam, LPARAM lParam);
    void OnPriority(WPARAM wParam, LPARAM lParam);
    void OnMonitorOn(WPARAM wParam, LPARAM lParam);
    void OnMonitorOff(WPARAM wParam, LPARAM lParam);
    void OnRecordOn(WPARAM wParam, LPARAM lParam);
    void OnRecordOff(WPARAM wParam, LPARAM lParam);
    void OnInjectShort(WPARAM wParam, LPARAM lParam);
    void OnPartMessage(WPARAM wParam, LPARAM lParam);
    void OnLutSet(WPARAM wParam, LPARAM lParam);
    void OnLutSetSubPart(WPARAM wParam, LPARAM lParam);
    void OnLogFile(WPARAM wParam, LPARAM lParam);
    void OnLogFileOpen(WPARAM wParam, LPARAM lParam);
    void OnTerminate(WPARAM wParam, LPARAM lParam);
    void OnShortData(WPARAM wParam, LPARAM lParam);
    void OnLongData(WPARAM wParam, LPARAM lParam);

public:
    // Routing (CInputMIDI.cpp). status: the status byte, or INPUT_INJECTED_CONTROLLER (row, value)
    // and INPUT_INJECTED_PROGRAM (value) for an injected value of part, subPart. Classifies the
    // message (ClassifyShortMessage), then acts on what it is.
    void ProcessShortMessage(DWORD message, int status, int row, int value, int part, int subPart);
    void ForwardLongMessage(const BYTE* bytes, int length, WPARAM source);
    // Writes a long message for the processing threads into their ring; its number, 0 if refused.
    DWORD WriteInputRing(MESSAGE_RING* ring, const BYTE* bytes, int length);

    // Look-up tables (CInputMIDILookUp.cpp).
    int LutCommand(int command, int channel, int part, int subPart, int value, int data);
    int MapReceivedController(int channel, int part, PART_LUT* lut, int row, int value, WPARAM source);
    // played: a program change of a song or style the program plays, always a sound of its part
    // (never a performance or list choice on the arranger's channels).
    int MapReceivedProgram(int channel, int part, PART_LUT* lut, int program, int* key, bool played = false);
    void ResetReceivedValues();
    // "Look Up Table.csv" in the output folder with the tables of a part (-1 all): replaced, and the
    // question whether to open it; or (append) added in one write, without the question.
    void WriteLutCsv(int part, bool append);

    // Part values (CInputMIDIParts.cpp).
    void SendPartParameter(int channel, int part, int subPart, int row, int value);
    // The sound of a program or key sent to the part; with defines, a sound the instrument has
    // becomes the sub-part's (or the part's) defined one.
    void SendPartSound(int channel, int part, int subPart, int programOrKey, bool isKey, bool defines = true);
    void SendPartValue(int part, int row, int value, WPARAM source);
    void SendPartKey(int part, int key, WPARAM source);
    void SendAllSoundsOff();

    // Logs (CInputMIDILog.cpp). kind 1 input log (n < 0), n > 0 look-up recording file n.
    void OpenInputLog(int n, bool ask);
    void CloseLogs();
    void WriteLogLine(const char* text, bool stamp);
    void RecordMessage(const BYTE* bytes, int length, WPARAM source);

private:
    void ResetState();
    // The part tables' sub-tables freed and, unless subPartsOnly, their default tables cleared.
    void ReleaseTables(bool subPartsOnly = false);
    void PostUi(UINT message, WPARAM wParam, LPARAM lParam);
    void PostStatus(int textClass, int flag, const CString& text, int id);
    void SetInstrumentEvent(int event);
    void SetPartEvent(int part, int event);
    void Box(const CString& text);
    // A problem of THRU target which (0, 1): its box, unless the same one was shown for that
    // target since the port was last connected (then only logged).
    void ThruProblem(int which, const CString& text);
    void ClosePort();
    // Hands a message to an output thread: a short one or a built data set goes out from here while
    // that thread idles (COutputMIDI::SendInPlace), anything else is posted. False when the thread
    // has ended.
    bool HandToOutput(DWORD target, UINT message, WPARAM wParam, LPARAM lParam);
    // Hands to THRU target 0 and then 1 (each when set and not the thread skip; with activeOnly,
    // only while its active flag is 1).
    void PostThru(UINT message, WPARAM wParam, LPARAM lParam, bool activeOnly, DWORD skip = 0);
    // Posts a long message to the THRU targets (but skip) through this thread's THRU ring.
    void PostThruLong(const BYTE* bytes, int length, WPARAM source, bool activeOnly, DWORD skip = 0);
    // Where the part messages go: the THRU targets, or (flag 5 of the mode) the own output thread.
    void SendToDestination(UINT message, WPARAM wParam, LPARAM lParam);
    void SendShortToDestination(const BYTE* bytes, int length, WPARAM source);
    void PostToProcessing(WPARAM wParam, LPARAM lParam, bool received);
    // The acting steps of ProcessShortMessage.
    SHORT_MESSAGE_CONTEXT ShortMessageContext() const;
    // Applies the message's repeat filter: true (drop it) when it repeats the last value, which
    // it keeps otherwise.
    bool RepeatsLastValue(const SHORT_MESSAGE_ROUTE& r);
    void KeepBank(const SHORT_MESSAGE_ROUTE& r);
    void RunShortAction(ShortAction action);
    void MapToParts(const SHORT_MESSAGE_ROUTE& r, int part, int subPart);
    int PartsOfMessage(const SHORT_MESSAGE_ROUTE& r, int part, int* parts) const;
    bool HasActiveSubPart(const SHORT_MESSAGE_ROUTE& r, int part, int subPart);
    void MapProgramToPart(const SHORT_MESSAGE_ROUTE& r, int part, bool thruActive);
    void SendSubPartDifferences(int part, WPARAM source);
    void RunKeyOperation(DWORD message, int op, WPARAM source);
    void SelectPerformance(int program);
    bool ModeFlag(int flag) const;
    int TaskState() const;
    bool InputAllowed() const;
    int PartRxChannel(int part) const;
    CInstrumentPart* Part(int part) const;
    void ReportPartChanged(int subPart, LPARAM lParam);
    int CommandForParts(int command, int channel, int part, int subPart, int value, int data);
    int SubPartCommand(int command, int part, PART_LUT* lut, int subPart, int value, int data);
    // The tables of a part (-1 all) changed by a table command: TM_UI_LUT_CHANGED, one pending per
    // instrument.
    void ReportLutChanged(int part, int subPart);
    void WriteLogText(const char* text);
    void SetThru(int which, DWORD targetThread, const BYTE* mask);
    void SwitchThruInstrument(bool on);
    void SwitchThruController(bool on);

    // Port and binding.
    MIDI_IN_PORT_CONTEXT m_Port{};
    CInstrumentApplication* m_pApp = nullptr;
    std::atomic<CInstrument*> m_pInstrument{nullptr};
    CInstrument* m_pBound = nullptr;  // the instrument of TM_IN_INIT (null: unbound or monitor)
    CInstrument* m_pArranger = nullptr;
    CController* m_pController = nullptr;
    INSTRUMENT_SETTINGS* m_pSettings = nullptr;
    MONITOR_STATE_TYPE* m_pMonitorState = nullptr;
    int m_InstrumentId = INSTRUMENT_NONE;
    WORD m_StatusId = 0;
    CString m_DeviceName;
    CString m_MessageText;

    // Switches and state read by other threads.
    std::atomic<BYTE> m_MonitorOn{0};
    std::atomic<BYTE> m_RecordOn{0};
    std::atomic<BYTE> m_Forward{0};
    std::atomic<int> m_Ready{0};
    std::atomic<BYTE> m_ChannelSeen[16] = {};
    std::atomic<BYTE> m_ProbeAcknowledged{0};
    std::atomic<BYTE> m_Waiting{0};
    std::atomic<BYTE> m_RedundancyFilter{0};
    std::atomic<int> m_ThruActive[2] = {};
    std::atomic<int> m_ThruMode{0};
    CString m_ThruProblemShown[2];  // per THRU target, the problem shown since the last connect
    CEvent m_PerformanceEvent{true, false};
    BYTE m_PassNotes = 1;
    bool m_InputRingStalled = false;  // the processing thread let a wait for its ring run out

    // Part tables.
    std::atomic<int> m_PartLutCount{0};
    PART_LUT m_PartLuts[INSTRUMENT_MAX_PARTS];
    bool m_SubPartCapLogged[INSTRUMENT_MAX_PARTS] = {};

    // Redundancy filter and bank select per channel.
    BYTE m_LastValues[16][LUT_ENTRIES];
    BYTE m_BankMSB[16];
    BYTE m_BankLSB[16];
    int m_LastPerformance = -1;
    int m_LastPerformanceList = -1;

    // Files.
    CTrafficLog m_InputLog;
    CString m_InputLogPath;
    mutable std::mutex m_LogPathLock;
    AtomicFile m_LookUpRecording;

    DECLARE_THREAD_MESSAGE_MAP()
};
