// One MIDI instrument the program drives: the sound module (0), the QL arrangers (1 to 3, as the
// base of CInstrumentQL), the GM and GM2 reference instruments (-1, -2) and the external controllers
// (-101 to -103, as CController). Behaviour that differs by model is chosen by the type id; what
// only the arranger knows it answers through its CArrangerModel.
//
// The class is split by concern: CInstrument.cpp (object, set-up, parts and rings),
// CInstrumentParts.cpp (operations on the parts), CInstrumentPorts.cpp (ports and MIDI threads),
// CInstrumentSend.cpp (message sending), CInstrumentParameters.cpp (part-parameter messages),
// CInstrumentSounds.cpp (sound lists, banks, remap and look-up), CInstrumentSoundParts.cpp (the
// sounds of the parts: part sound, boards, filters) and CInstrumentPatchScript.cpp (the patch-name
// script).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "app/instruments/InstrumentTypes.h"
#include "app/instruments/KeyAssignment.h"
#include "app/instruments/MessageTables.h"
#include "app/instruments/ParameterMessage.h"
#include "app/instruments/SoundRecord.h"
#include "app/midi/CRecordTrack.h"
#include "app/midi/MidiPortTypes.h"
#include "platform/base/CString.h"
#include "platform/thread/CEvent.h"

class CController;
class CInstrument;
class CDeviceListMIDI;
class CInputMIDI;
class CInstrumentApplication;
class CInstrumentPart;
class CArrangerModel;
class CMiruvoView;
class COutputMIDI;
class CPatchINS;
class CSubstitute;
class CSubstituteList;
class CWinThread;
class CWorkspaceSettings;
class CEventMIDI;
struct INSTRUMENT_SETTINGS;
struct PANEL_RECT;
struct PART_LUT;
struct SUBPART_LUT;

// The hand-shake events, each set by the thread named and reset before the command is posted.
enum InstrumentEvent {
    EVENT_TABLES_RESET = 0,       // input thread, table command 16
    EVENT_RECEIVED_CLEARED = 1,   // input thread, command 18
    EVENT_DEFINED_CLEARED = 2,    // input thread, command 19
    EVENT_INPUT_READY = 3,        // input thread at TM_IN_INIT
    EVENT_OUTPUT_READY = 4,       // output thread at TM_OUT_INIT
    EVENT_PROCESS_ACK = 5,        // processing thread
    EVENT_PORT_OPENED = 6,        // after TM_IN_CONNECT / TM_OUT_CONNECT
    EVENT_PORT_CLOSED = 7,        // after TM_IN_DISCONNECT / TM_OUT_DISCONNECT
    EVENT_THRU_SWITCHED = 8,      // after TM_IN_THRU
    EVENT_SPARE = 9,
    EVENT_INPUT_ENDED = 10,       // input thread at TM_IN_TERMINATE
    EVENT_OUTPUT_ENDED = 11,      // output thread at TM_OUT_TERMINATE
    EVENT_COUNT = 12
};

// Connection state.
constexpr int CONNECTION_DISABLED = 0;     // the user gave the instrument up
constexpr int CONNECTION_WITHOUT = 1;      // the user chose to go on without a connection
constexpr int CONNECTION_UNCHECKED = 2;    // no check done yet
constexpr int CONNECTION_CONNECTED = 3;    // both assigned devices are present

constexpr int INSTRUMENT_GROUP_LABELS = 11;
constexpr int INSTRUMENT_COLOURS = 12;
constexpr int ARRANGER_STATE_SIZE = 1800;
constexpr int CHANNEL_PARTS_ROW = 32;

// Three pointers to an instrument: its settings record, the object and the sound module.
struct INSTRUMENT_REF {
    INSTRUMENT_SETTINGS* Settings = nullptr;
    CInstrument* Instrument = nullptr;
    CInstrument* SoundModule = nullptr;
};
void InstrumentRefClear(INSTRUMENT_REF* ref);
void InstrumentRefSet(INSTRUMENT_REF* ref, CInstrumentApplication* app, int id);

// Where the sound a sub-part plays comes from (SUBPART_SOUND::Origin).
constexpr int SUBPART_SOUND_NONE = 0;
constexpr int SUBPART_SOUND_DEFINED = 1;
constexpr int SUBPART_SOUND_SUGGESTED = 2;
constexpr int SUBPART_SOUND_RECEIVED = 3;
constexpr int SUBPART_SOUND_CHANNEL_DEFAULT = 4;
constexpr int SUBPART_SOUND_SENT = 5;

struct SUBPART_SOUND {
    std::int32_t Key = -1;  // packed patch key; -1 none
    int Origin = SUBPART_SOUND_NONE;
};

class CInstrument {
public:
    CInstrument();
    virtual ~CInstrument();
    CInstrument(const CInstrument&) = delete;
    CInstrument& operator=(const CInstrument&) = delete;

    // Object, set-up, parts and rings.
    int Reset(bool names);
    void Clear();
    // 0 success, 1 failure.
    int InitByType(CInstrumentApplication* app, int type, int argument);
    static CInstrument* CreateGM();
    static void DestroyGM(CInstrument* instrument);
    int InitGeneralMidi(int id);
    // 0 success (1 to 25 parts, or none for 0 and for 26 or more after the message), 1 failure.
    int AllocateParts(int count, CInstrumentApplication* app);
    void FreeParts();
    void AttachPart(CInstrumentPart* part, int number);
    void InitPart(CInstrumentPart* part, int number, CInstrumentApplication* app);
    void AssignRings();
    bool IsArrangerQL() const { return IsArrangerId(m_TypeId); }
    bool IsArranger() const { return IsArrangerQL(); }
    // The object as the arranger model the instruments and their threads ask; null for every other
    // instrument.
    virtual CArrangerModel* GetArrangerModel() { return nullptr; }
    // The arranger model while the object's type is a QL model; null otherwise.
    CArrangerModel* ArrangerModel() { return IsArrangerQL() ? GetArrangerModel() : nullptr; }
    CInstrument* AsSoundModule() { return m_TypeId == INSTRUMENT_SOUND_MODULE ? this : nullptr; }
    bool IsController() const { return IsControllerId(m_TypeId); }
    CController* GetController(CInstrumentApplication* app);
    DWORD GetColour(int kind, int subKind) const;
    DWORD GetBaseColour() const { return m_Colours[0]; }
    void SetModified(CInstrumentApplication* app);
    void NotifyDataChanged(CInstrumentApplication* app);
    // Page operations of a panel view, handed on to the arranger of this id; 0 for other instruments.
    int ForwardPageCommand(CInstrumentApplication* app, CMiruvoView* view);
    int ForwardPageMouse(CInstrumentApplication* app, CMiruvoView* view, int x, int y, UINT flags, int control);
    int ForwardPageDraw(CInstrumentApplication* app, CMiruvoView* view);
    // The press at a panel point, handed to the arranger's page first: >= 0 when the page took it,
    // with *redraw the panel rectangle to repaint (left -1: none); 0 for other instruments.
    int ForwardPageHitTest(CInstrumentApplication* app, CMiruvoView* view, int x, int y, PANEL_RECT* redraw);
    int ForwardPageLayout(CInstrumentApplication* app, CMiruvoView* view);

    // Operations on the parts (numbers outside the part range give the result stated, never an access).
    bool IsSongPart(int part);
    bool IsStylePart(int part);
    bool IsTonePart(int part, int* mappedPart);
    bool IsPartActiveInMode(int part, CInstrumentApplication* app);
    bool IsChannelOfFixedParts(int channel);
    bool IsArrangerModeActive(const CWorkspaceSettings* settings, CInstrumentApplication* app);
    bool SupportsFeature(const CWorkspaceSettings* settings, int feature);
    bool HasPageForMode(const PANEL_PAGE_TYPE* page, int argument, CInstrumentApplication* app);
    void GetPartName(int part, int variant, CString* text);
    void FormatPartLabel(int labelKind, CString* text, bool shortForm, int number, int subPart,
                         const CWorkspaceSettings* settings);
    int MapPartIndex(int argument, int part);
    int MapSoundIndex(int part, CInstrumentApplication* app);
    // The channel tables (channel-in-use bytes, channel-to-parts map) are rewritten whole under the
    // channel lock, which the input thread holds while it reads them: it sees them as they were
    // before a change or after it, never in between.
    void UpdatePartEnables(int part, int modeKind);
    void BuildChannelPartMap(int channel);
    // Whether an enabled part receives on the MIDI channel (false outside 0 to 15).
    bool IsChannelInUse(int channel) const;
    // The channel's row of the channel-to-parts map, CHANNEL_PARTS_ROW bytes (0xFF after the last
    // part; all 0xFF outside 0 to 15).
    void GetChannelParts(int channel, BYTE* row) const;
    void SetPartRxChannel(CSubstituteList* song, int part, int current, int channel, CInstrumentApplication* app);
    int SendPartSubstitutions(CSubstituteList* song, CSubstitute* substitute, bool all, bool second);
    int GetActiveSubPart(int part);
    int GetSubPartCount(int part);
    int HasSubParts(CInstrumentPart* part, int subPart);
    // The sub-table is used under its table's lock (CPartLutLock on the PART_LUT).
    SUBPART_LUT* GetSubPartLut(int part, int subPart);
    int GetPartLut(PART_LUT** lut, int part);
    int GetPartLuts(PART_LUT** lut, SUBPART_LUT** defaultSub, SUBPART_LUT** chosenSub, int part, int subPart);
    int InitPartSubParts(CInstrumentPart* part, int count);
    void ResetPartSubParts(CInstrumentPart* part);
    void ResetPartLut(CInstrumentPart* part, PART_LUT* lut, int a, int b, int c, CInstrumentApplication* app);
    void MarkPartChanged(int part);
    void SetPartModified(int part);
    int MarkPartSoundChanged(int part);
    void ShowPartInViews(int part, int subPart, bool onlyWhenDifferent, CMiruvoView* view,
                         CInstrumentApplication* app);
    void RunMidiCheck(CInstrumentApplication* app);
    // The input thread's table command 16: the tables of all parts (or of the style parts only) to
    // their defaults, receive switches, channels and controller mode kept. With forgetSent the
    // instrument was reset too: values sent before are forgotten, the parts hold what the reset left.
    void ResetPartLuts(PART_LUT* luts, int count, bool styleOnly, CInstrumentApplication* app,
                       bool forgetSent = false);

    // A change of the part's tables noted (any thread); true when none was pending, so that the one
    // message that tells the user-interface thread is to be posted.
    bool MergeLutChange(int part, int subPart);
    // The noted changes taken (user-interface thread): false when none; part and sub-part -1 for
    // any.
    bool TakeLutChange(int* part, int* subPart);

    // Ports and MIDI threads.
    void StartMidiThreads(CInstrumentApplication* app);
    void StopMidiThreads(bool wait, CInstrumentApplication* app);
    void StartThreads(CInstrumentApplication* app);
    void StopThreads(bool wait, CInstrumentApplication* app);
    void BindPortThreads(CInstrumentApplication* app);
    void BindThreads(CInstrumentApplication* app);
    void PreparePortContext(CWorkspaceSettings* settings);
    // 0 success; 1 no settings record, device missing or no output thread; 2 no input thread; 3 OUT
    // port error; 4 IN port error.
    int OpenPorts(bool openIn, bool openOut, CInstrumentApplication* app, CWorkspaceSettings* settings, bool checkFirst);
    void ClosePorts(bool closeIn, bool closeOut, bool noWait, CInstrumentApplication* app);
    // Checks the assigned devices against the device lists: connected when both are there, else the
    // user is asked what to do. Devices the user chose to go on without are not asked about again
    // while they stay assigned and missing.
    void CheckConnection(CDeviceListMIDI* devices, CWorkspaceSettings* settings, CInstrumentApplication* app);
    bool ChooseMidiDevices(CInstrumentApplication* app);
    void CheckControlledInstruments(CWorkspaceSettings* settings, CInstrumentApplication* app);
    void ReportPortError(int code, CInstrumentApplication* app);
    // 0 done or nothing to do; 1 no input thread to switch on; 2 no settings record; 23 no settings.
    int SetMidiThru(CWorkspaceSettings* settings, bool switchOff);
    bool GetPortStatus(int mode, int* count, CWorkspaceSettings* settings);
    void GetOpenPorts(bool* inOpen, bool* outOpen);
    bool ArePortsOpen(bool needOut, bool needIn);
    bool IsEnabled(const CWorkspaceSettings* settings) const;
    void StopInputCapture();
    void StopOutputEcho();
    void CleanLookUpTables(CInstrumentApplication* app, bool allParts, bool defaults);
    void ClearReceivedValues();
    void ClearDefinedFlags();

    // The threads, set and read by the instrument and its threads. A thread that ends clears its own
    // pointer with Release...Thread (only while the pointer is still that thread).
    CInputMIDI* GetInputThread() const { return m_pInputThread.load(); }
    COutputMIDI* GetOutputThread() const { return m_pOutputThread.load(); }
    CWinThread* GetProcessThread() const { return m_pProcessThread.load(); }
    void SetInputThread(CInputMIDI* thread);
    void SetOutputThread(COutputMIDI* thread);
    void SetProcessThread(CWinThread* thread) { m_pProcessThread.store(thread); }
    CWinThread* TakeProcessThread() { return m_pProcessThread.exchange(nullptr); }
    void ReleaseInputThread(CInputMIDI* thread);
    void ReleaseOutputThread(COutputMIDI* thread);
    void ReleaseProcessThread(CWinThread* thread);
    CEvent* GetEvent(int event) { return event >= 0 && event < EVENT_COUNT ? &m_Events[event] : nullptr; }
    // Posts to the input or output thread, if any; false when there is none or the post failed.
    bool PostToInput(UINT message, WPARAM wParam, LPARAM lParam);
    bool PostToOutput(UINT message, WPARAM wParam, LPARAM lParam);
    // Names the processing thread "MIDI Processing: %s" (model name).
    void SetProcessThreadName();

    // Bounds of the waits for the port threads (5000 ms) and for an output-ring slot (1000 ms);
    // each setter returns the previous bound.
    static DWORD SetPortWaitBound(DWORD milliseconds);
    static DWORD SetSlotWaitBound(DWORD milliseconds);
    static DWORD GetPortWaitBound();
    static DWORD GetSlotWaitBound();
    // The bound of the waits for the input thread's table commands 16, 22, 24 and 25 (the wait
    // keeps serving the user-interface thread); the previous bound is returned.
    static DWORD SetTableWaitBound(DWORD milliseconds);
    static DWORD GetTableWaitBound();

    // Message sending.
    void SendMessage(MIDI_MESSAGE* message, int checksumStart, int part, int subPart, int partKind);
    bool SendPredefinedMessage(int code);
    void InjectInputMessage(bool muteNotes, const CEventMIDI* event, int* channel);
    void SendLoopProbe(int probe, CInstrumentApplication* app);
    void RequestVersionInfo(CInstrumentApplication* app);
    // The message that gives a part a sound, in the form the instrument takes: the arranger's sound
    // data set F0 41 dev 42 12 <part> <LSB> <MSB> <program> sum F7, the sound module's own data set of
    // the part's bank MSB, bank LSB and program (address 18 00 2p 06). False for an instrument that
    // takes neither, or a part it lacks.
    bool BuildPartSoundMessage(int part, BYTE msb, BYTE lsb, BYTE program, MIDI_MESSAGE* message) const;

    // Part-parameter messages. bytes: three values (bank MSB, program, bank LSB) or none.
    int SendPartParameter(int part, int subPart, int entry, int value, const int* bytes,
                          PARAMETER_MESSAGE_TYPE* message, CInstrumentApplication* app);
    int SendPartParameterFull(int part, int subPart, int entry, int value, const int* bytes,
                              PARAMETER_MESSAGE_TYPE* message, CInstrumentApplication* app);
    bool PrepareSpecialParameter(int* kind, int* entry, PARAMETER_MESSAGE_TYPE* message);
    // The part-parameter messages refused on the calling thread so far (a part without a receive
    // channel, a data byte out of range): a sender compares the count before and after its send to
    // learn whether its message was refused.
    static unsigned RefusedParameterCount();
    static void CountRefusedParameter();
    // False when the message given was refused: the value is then not recorded as sent.
    bool ApplyPartParameter(CInstrumentPart* partObject, int part, int subPart, int entry, int value,
                            PARAMETER_MESSAGE_TYPE* message, CInstrumentApplication* app, FILE* report,
                            int reportMode);
    int SelectPartSound(CInstrumentPart* partObject, int part, int subPart, const int* key, const BYTE* patch,
                        bool store, int mode, CInstrumentApplication* app);
    // Sends the sound a sub-part plays now (GetSubPartSound) to the part when the sub-part is its
    // active one, through the input thread as a sound for the part goes, without defining it; 1
    // posted, else 0.
    int SendSubPartSound(int part, int subPart);
    int SendConfiguration(int selector1, int selector2, int selector3, int selector4, CInstrumentApplication* app,
                          int reportMode, FILE* report, int option);

    // Sound lists and look-up.
    int AllocateSounds(int count);
    void FreeSounds();
    // Grows (or cuts) the bank list to count entries, new ones empty; 0 frees it. 0 ok; 1 for a
    // negative count, or no memory (after a message, the list freed).
    int AllocateBanks(int count);
    void FreeBanks();
    // Collects the distinct banks (MSB, LSB) of the sound list in list order; each sound's board
    // byte becomes its bank's index - 24. Nothing for the GM, GM2 and sound-module instruments.
    void BuildBankList();
    // A remap of count entries, all -1 (none for count <= 0); 0 ok, 1 no memory.
    int AllocateSoundRemap(int count);
    // Entry k := the index of the first sound whose number (list index) is k, else -1.
    void BuildSoundRemap();
    SOUND_TYPE* GetSound(int index);
    // The sound of a sound number, through the remap when there is one.
    SOUND_TYPE* GetSoundByNumber(int number);
    // patch: bank MSB, bank LSB, program.
    SOUND_TYPE* FindSound(const BYTE* patch, bool exact);
    SOUND_TYPE* FindSoundByKey(int key, bool exact);
    SOUND_TYPE* FindSoundByPatch(const MIDI_PATCH_TYPE* patch, bool exact);
    // The sound a part's sub-part plays and its views name, with where it comes from: the sound
    // defined for it, else the one suggested, else the one it received where the instrument has
    // that sound, else the default of the part's channel (a drum set where the part plays a drum
    // bank). A sub-part the part lacks (-1): the active one, else the part's own table, where a
    // received sound comes before the table's default one and nothing known is none. Takes the
    // table's lock.
    SUBPART_SOUND GetSubPartSound(int part, int subPart);
    // The same for a table whose lock the caller holds: sub is one of lut's sub-parts or its
    // default one; partKind the part's kind, which names the channel entry.
    SUBPART_SOUND GetSubTableSound(const PART_LUT* lut, const SUBPART_LUT* sub, int partKind);
    // Whether a sound has been chosen for a sub-part whose defined key this is: a program 0 to 127
    // that the instrument has (any while it lists no sounds); one chosen for another instrument is
    // none. A chosen sound is what GetSubTableSound answers with.
    bool IsSoundChosen(std::int32_t definedKey);
    // What a channel (0 to 15) plays while nothing else is known: the instrument's standard drum set
    // on channel 10, its General MIDI program 0 on any other; LUT_KEY_NONE without sounds.
    std::int32_t ChannelDefaultSoundKey(int channel);
    // The instrument's drum set of a General MIDI drum program: its sound of bank 120 (a look-up
    // table may give a melodic sound of another bank for it), else its first drum set of that
    // program, else its standard drum set (program 0), else its first; none without drum sets.
    SOUND_TYPE* FindDrumSet(int program);
    // Whether the key names a sound of the instrument: one of its program and bank MSB (the QL-4m
    // finds its sounds of another LSB too).
    bool HasSoundOfKey(int key);
    // The sound of GetSubPartSound, found not exactly (a melodic part is not named after a drum set
    // that only shares the program), and its key; none when the sub-part names no sound.
    SOUND_TYPE* FindPartSound(int part, int subPart, int* key = nullptr);
    // The sound of exactly these bytes (QL-4m: LSB 4 of the MSB in its place); none for a byte
    // outside 0 to 127.
    SOUND_TYPE* FindSoundEntry(int program, int bankMSB, int bankLSB);
    int FindSoundIndex(int program, int bankMSB, int bankLSB);
    int FindSoundIndexByKey(int key);
    // As FindSoundIndex within the drum sets (drumSets 1) or the melodic sounds; the list is
    // searched from the range's first index to its end.
    int FindSoundIndexInRange(int program, int bankMSB, int bankLSB, int drumSets);
    // 0 consistent, 1 after a message.
    int ValidateSoundList();
    // The number of parts whose current sound lies on the board (-1: parts without a sound); the
    // first such part's number + 1 into *firstPart (0 when none).
    int CountPartsOnBoard(int board, int* firstPart);
    // Marks every sound shown or hidden by the part's filters.
    void ApplySoundFilters(int part, int subPart);
    // Writes the patch-name script of the sound list for an outside sequencer, with the names of
    // the reference instrument's sounds 0 to 127 as group names; false when it was not written.
    bool WriteCubasePatchScript(const char* path, CInstrument* reference);

    // The model name as a copy, for any thread; its change under the name's lock (a controller's
    // name is the user's and changes while its threads run). The user-interface thread, which alone
    // changes it, reads m_ModelName directly.
    CString GetModelName() const;
    void SetModelName(const char* name);

    // Data.
    CString m_ModelName;
    CString m_MakerName;
    std::int16_t m_TypeId = INSTRUMENT_NONE;
    std::int32_t m_Initialised = 0;
    CString m_GroupLabels[INSTRUMENT_GROUP_LABELS];
    std::int32_t m_AllocatedParts = 0;
    std::int32_t m_PartCount = 0;
    CInstrumentPart** m_Parts = nullptr;
    std::int32_t* m_PartOrder = nullptr;
    std::int32_t m_BankCount = 0;
    CPatchINS** m_Banks = nullptr;
    std::int32_t m_DrumSetCount = 0;
    std::int32_t m_MelodicCount = 0;
    std::int32_t m_SoundCount = 0;
    SOUND_TYPE** m_Sounds = nullptr;
    KEY_ASSIGNMENT m_KeyAssignment;
    std::int32_t m_LayoutValues[2] = {9, 9};
    std::atomic<BYTE> m_Modified{0};
    // The look-up-table changes the input thread reported that the user-interface thread has not
    // taken yet: 0 none, else bit 31 set, part + 1 in bits 16 to 27 and sub-part + 1 in bits 0 to
    // 15, a field 0 (any) once two changes differ in it.
    std::atomic<std::uint32_t> m_LutChange{0};
    BYTE m_ArrangerState[ARRANGER_STATE_SIZE] = {};
    std::atomic<BYTE> m_InDeviceAvailable{0};
    std::atomic<BYTE> m_InPortOpen{0};
    std::atomic<BYTE> m_OutDeviceAvailable{0};
    std::atomic<BYTE> m_OutPortOpen{0};
    std::atomic<int> m_ConnectionState{CONNECTION_UNCHECKED};
    MESSAGE_RING* m_InputRing = nullptr;
    CRecordTrack m_InRecordTrack;
    CString m_InPortTexts[10];
    MESSAGE_RING* m_OutputRing = nullptr;
    CRecordTrack m_OutRecordTrack;
    CString m_OutPortTexts[5];
    std::atomic<BYTE> m_InRecording{0};
    std::atomic<BYTE> m_OutRecording{0};
    BYTE m_ConnectionCheck = 0;
    MIDI_MESSAGE m_CheckMessage;
    MESSAGE_RING* m_ThruRing = nullptr;
    std::int32_t m_ChannelValues[2][16] = {};
    BYTE m_ChannelFlags[16] = {};
    BYTE m_ChannelInUse[16] = {};  // written under m_ChannelLock
    MONITOR_STATE_TYPE m_MonitorState{};
    std::int16_t*** m_SoundTable = nullptr;  // [program][bank MSB][bank LSB]; not owned
    std::int16_t* m_SoundRemap = nullptr;
    std::int32_t m_SoundRemapCount = 0;
    BYTE m_ChannelParts[16][CHANNEL_PARTS_ROW] = {};  // written under m_ChannelLock
    DWORD m_ConnectTime = 0;
    // The MIDI IN and OUT device names the user chose to go on without (user-interface thread).
    bool m_DevicesDeclined = false;
    CString m_DeclinedIn;
    CString m_DeclinedOut;
    std::int32_t m_MakerId = 0;
    std::int32_t m_ModelByte = 0;
    std::int32_t m_DeviceId = 16;
    // While 1, each long message goes out between the two framing messages (switched on the
    // user-interface thread, read by every sender).
    std::atomic<BYTE> m_Framing{0};
    MIDI_MESSAGE m_FramingMessages[2];
    DWORD m_Colours[INSTRUMENT_COLOURS] = {};
    std::int32_t m_SpecialBankMsb = -1;

protected:
    // Routes and hands over one message; the output thread is known.
    void SendChecked(MIDI_MESSAGE* message, int checksumStart, int part, int subPart, int partKind);
    // Copies a long message into an output-ring slot and posts it; false when nothing was posted.
    bool PostLong(UINT msg, DWORD threadId, const BYTE* bytes, int length, WPARAM low);
    // Sends a built part-parameter message after checking its data bytes.
    void SendBuilt(MIDI_MESSAGE* message, int checksumStart, int part, int subPart, int partKind);
    // Waits for a hand-shake event; true when it was set in time.
    bool WaitEvent(int event, DWORD timeout);
    // Waits for a thread's answer within the table-wait bound; a log line names what did not come.
    bool WaitForThread(int event, const char* what);
    // Waits for an event of a thread (its answer, or its own end) within the same bound; a log
    // line names what did not come.
    bool WaitForThreadGone(CEvent* gone, const char* what);
    bool PartExists(int part) const { return part >= 0 && part < m_PartCount && m_Parts && m_Parts[part]; }
    // Sets the part's enabled flag by its kind and the mode; its receive channel when enabled, else
    // -1. The caller holds the channel lock.
    int EnablePartForMode(int part, int modeKind);
    CInstrumentApplication* AppOrCurrent(CInstrumentApplication* app) const;
    // The model of the application's arranger of this type id; null without an application, for
    // another id or an arranger without a model.
    CArrangerModel* ArrangerOfApp(CInstrumentApplication* app) const;
    bool IsOwnSettingsEnabled(const CWorkspaceSettings* settings) const;
    int WriteGeneralMidiSounds(bool gm2);

    std::atomic<CInputMIDI*> m_pInputThread{nullptr};
    std::atomic<COutputMIDI*> m_pOutputThread{nullptr};
    std::atomic<CWinThread*> m_pProcessThread{nullptr};
    // Held while a sender uses the thread pointers and while they are cleared, so that no message
    // goes to a thread that has been told to end.
    std::mutex m_ThreadLock;
    mutable std::mutex m_NameLock;
    // Held while the channel tables are rewritten or read on another thread; taken before a part
    // table's lock (the writers read the parts' receive channels under it), never after one.
    mutable std::mutex m_ChannelLock;
    CEvent m_Events[EVENT_COUNT] = {CEvent(true), CEvent(true), CEvent(true), CEvent(true), CEvent(true),
                                    CEvent(true), CEvent(true), CEvent(true), CEvent(true), CEvent(true),
                                    CEvent(true), CEvent(true)};
};
