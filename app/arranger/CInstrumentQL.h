// A QL arranger (QL-4m, QL-3, QL-6): an instrument plus the arranger's own data block (mastering,
// style control, instrument-wide records, effect units, harmony and split, style lists, setup
// values, part lists per operation mode, refresh flags of the panel subpages), the set-up per
// model, its part naming and addressing, its own parameter messages, effects and mastering, the
// configuration send and report, and the configuration per operation mode.
//
// The class is split by concern: CInstrumentQL.cpp (object, model set-up, parts, names, addresses,
// styles, small operations), CInstrumentQLParameters.cpp (the arranger's parameter messages),
// CInstrumentQLEffects.cpp (effect units, mastering sends, value texts, the style patch-name
// script), CInstrumentQLConfiguration.cpp (configuration send and report),
// CInstrumentQLModes.cpp (configuration per operation mode and its single sends, the MIDI check
// sequence), CInstrumentQLJobs.cpp (the long sends as jobs of a worker thread),
// CInstrumentQLProcess.cpp (start and stop of the processing thread) and
// CInstrumentQLPerformances.cpp (performance records and *.ups lists of the model).
//
// Threads: the model runs on the user-interface thread. Long sends (a configuration, a mode
// change) run as jobs on the arranger's worker thread (RunJob); while one runs the instrument is
// busy. The arranger-wide fields that a job reads (effect units, mastering, style control, setup,
// harmony, sound-mode values) are read and written under the data lock (CArrangerDataLock); the
// parts' values live in their look-up tables under the tables' own locks. The processing thread
// (CProcessZorvanQL) writes what the arranger's replies report under the same locks.
#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

#include "app/arranger/CArrangerControl.h"
#include "app/arranger/CPerformanceLists.h"
#include "app/arranger/Mastering.h"
#include "app/arranger/QLModelTables.h"
#include "app/arranger/StyleRecord.h"
#include "app/instruments/CArrangerModel.h"
#include "app/instruments/CEffectUnit.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/PartLut.h"

class CArrangerJobs;
class CDC;
class CPerformanceList;
class CProcessZorvanQL;
struct INSTRUMENT_SETTINGS;

// Where a style folder scan writes its lines (the external-styles dialog's list box).
class CStyleScanOutput {
public:
    virtual ~CStyleScanOutput() = default;
    virtual void AddString(const char* text) = 0;
    // Empties the list.
    virtual void ResetContent() {}
};

// The nine effect units, in the order of the data block.
enum QL_EFFECT_UNIT {
    QL_UNIT_TONE_REVERB = 0,  // code 6
    QL_UNIT_SONG_REVERB = 1,  // code 120
    QL_UNIT_TONE_CHORUS = 2,  // code 4
    QL_UNIT_SONG_CHORUS = 3,  // code 122
    QL_UNIT_MFX_1 = 4,        // code 2
    QL_UNIT_MFX_2 = 5,        // code 8
    QL_UNIT_MFX_A = 6,        // code 114
    QL_UNIT_MFX_B = 7,        // code 116
    QL_UNIT_MFX_C = 8,        // code 118
    QL_EFFECT_UNITS = 9,
};

// Effect type codes.
constexpr int QL_CODE_MFX_1 = 2;
constexpr int QL_CODE_TONE_CHORUS = 4;
constexpr int QL_CODE_TONE_REVERB = 6;
constexpr int QL_CODE_MFX_2 = 8;
constexpr int QL_CODE_MFX_A = 114;
constexpr int QL_CODE_MFX_B = 116;
constexpr int QL_CODE_MFX_C = 118;
constexpr int QL_CODE_SONG_REVERB = 120;
constexpr int QL_CODE_SONG_CHORUS = 122;

// The tone chorus block's first byte: the chorus types share one byte and name themselves in the
// low nibble of the block's parameter 10; Feedback Chorus and Flanger have bytes of their own.
constexpr int QL_TONE_CHORUS_BYTE_CHORUS = 1;
constexpr int QL_TONE_CHORUS_BYTE_FLANGER = 2;
constexpr int QL_TONE_CHORUS_BYTE_FEEDBACK = 3;
constexpr int QL_TONE_CHORUS_FEEDBACK = 4;  // type index of Feedback Chorus
constexpr int QL_TONE_CHORUS_FLANGER = 5;   // type index of Flanger
constexpr int QL_TONE_CHORUS_TYPE_PARAMETER = 10;
constexpr int ToneChorusTypeByte(int type)
{
    return type == QL_TONE_CHORUS_FEEDBACK  ? QL_TONE_CHORUS_BYTE_FEEDBACK
           : type == QL_TONE_CHORUS_FLANGER ? QL_TONE_CHORUS_BYTE_FLANGER
                                            : QL_TONE_CHORUS_BYTE_CHORUS;
}

// The refresh flags of the arranger's panel subpages (subpage 5, the song parts, is the base's
// modified flag).
enum QL_REFRESH_FLAG {
    QL_REFRESH_TONE_PARTS = 0,    // subpage 0
    QL_REFRESH_STYLE_PARTS = 1,   // subpage 1
    QL_REFRESH_SUBPAGE_2 = 2,     // subpage 2
    QL_REFRESH_STYLES = 3,        // subpage 4, first byte
    QL_REFRESH_STYLES_2 = 4,      // subpage 4, second byte
    QL_REFRESH_PERFORMANCES = 5,  // subpage 7
    QL_REFRESH_SETUP = 6,         // subpage 8
    QL_REFRESH_EFFECTS = 7,       // subpage 6
    QL_REFRESH_FLAGS = 8,
};

// The part lists kept per operation mode.
enum QL_PART_LIST {
    QL_LIST_SONG = 0,
    QL_LIST_TONE = 1,
    QL_LIST_STYLE = 2,
    QL_LIST_TONE_CHANNEL = 3,
    QL_PART_LISTS = 4,
};
constexpr int QL_PART_LIST_SIZE = 17;

// Groups of the configuration send (its selection mask).
constexpr DWORD QL_SEND_TONE_SETTINGS = 0x00000001;
constexpr DWORD QL_SEND_TONE_OUTPUT = 0x00000002;
constexpr DWORD QL_SEND_TONE_MFX = 0x00000004;
constexpr DWORD QL_SEND_TONE_REVERB_CHORUS = 0x00000008;
constexpr DWORD QL_SEND_TONE_EQUALIZERS = 0x00000010;
constexpr DWORD QL_SEND_PART_SWITCHES = 0x00000020;
constexpr DWORD QL_SEND_MASTERING_EQUALIZER = 0x00000040;
constexpr DWORD QL_SEND_MASTERING_COMPRESSOR = 0x00000080;
constexpr DWORD QL_SEND_SONG_SETTINGS = 0x00000100;
constexpr DWORD QL_SEND_SONG_OUTPUT = 0x00000200;
constexpr DWORD QL_SEND_SONG_MFX = 0x00000400;
constexpr DWORD QL_SEND_SONG_REVERB_CHORUS = 0x00000800;
constexpr DWORD QL_SEND_SONG_EQUALIZERS = 0x00001000;
constexpr DWORD QL_SEND_ARRANGER = 0x00FF0000;
constexpr DWORD QL_SEND_TEMPO = 0x01000000;
constexpr DWORD QL_SEND_STYLE_SELECTION = 0x02000000;
constexpr DWORD QL_SEND_STYLES = 0x0F000000;
constexpr DWORD QL_SEND_HARMONY = 0x40000000;
constexpr DWORD QL_SEND_SETUP = 0x80000000;
constexpr DWORD QL_SEND_DIALOG_DEFAULT = 0xBFFFFFED;
constexpr DWORD QL_SEND_ALL = 0xFFFFFFFF;

// The pages of the MIDI-settings check, in the order they are shown.
enum QL_MIDI_CHECK_PAGE {
    MIDI_CHECK_SYSTEM_PARAMETER = 0,
    MIDI_CHECK_SYSTEM_SYNC = 1,
    MIDI_CHECK_SYSTEM_STYLE = 2,
    MIDI_CHECK_SYSTEM_BASIC = 3,
    MIDI_CHECK_PARTS_STYLE_TX = 4,
    MIDI_CHECK_PARTS_SONG_TX = 5,
    MIDI_CHECK_PARTS_SONG_RX = 6,
    MIDI_CHECK_PARTS_TONE_RX = 7,
    MIDI_CHECK_PAGES = 8,
};

// One page of the MIDI-settings check, as the windows make it.
class CMidiCheckPage {
public:
    virtual ~CMidiCheckPage() = default;
    // Whether the page applies to the current operation mode.
    virtual bool GetRequiredChecks() = 0;
    // Shown modally: IDOK when the user goes on, anything else ends the check.
    virtual INT_PTR DoModal() = 0;
};
// Whether a page applies in an operation mode (the pages' own tests answer the same).
bool MidiCheckPageApplies(int page, int mode);

// The values of the style control that the sends read, copied under the data lock.
struct ARRANGER_CONTROL_VALUES {
    int SelectedKind = -1;
    int SelectedIndex = -1;
    int Tempo = 120;
    int Variation = 1;
    BYTE IntroArmed = 0;
    BYTE EndingArmed = 0;
    BYTE FillInAuto = 1;
    BYTE FillInHalfBar = 0;
    BYTE BassInversion = 1;
    BYTE HoldArranger = 1;
    BYTE SyncStart = 0;
    BYTE SyncStartStop = 0;
    BYTE FillInRitardando = 0;
    int ArrangerMode = 0;
    int TempoRitardandoFill = 8;
    int TempoRitardando = 20;
    int TempoChangeLength = 480;
    int StyleChannel = 9;
};

// The setup, harmony and split values the sends and reports read, copied under the data lock.
struct ARRANGER_SETUP_VALUES {
    int MasterVolume = 127;
    int MasterTune = 4400;
    int Transpose = 64;
    int TransposeMode = 2;
    BYTE HarmonyStatus = 0;
    int HarmonyType = 0;
    int HarmonyThreshold = 0;
    int ToneControlMode = 1;
    int ToneControllers[4] = {1, 97, 2, 4};
    int SystemControllers[4] = {1, 97, 2, 4};
    BYTE SplitOn = 0;
    BYTE SplitNote = 48;
    BYTE HoldLeft = 0;
};

class CInstrumentQL : public CInstrument, public CArrangerModel {
public:
    CInstrumentQL();
    ~CInstrumentQL();

    CArrangerModel* GetArrangerModel() override { return this; }

    // The data lock: held by whoever reads or writes the arranger-wide fields while a job may run.
    std::unique_lock<std::recursive_mutex> LockData() const { return std::unique_lock<std::recursive_mutex>(m_DataLock); }

    // ---- Parts of all three models -------------------------------------------------------------
    // Song parts 0 to 15; style parts 0, 1, 2, 4, 6, 7, 8, 9; tone parts 16 up to the part count,
    // playing on the channels of parts 3, 5, 10 to 15.
    using CArrangerModel::IsSongPart;
    using CArrangerModel::IsStylePart;
    using CArrangerModel::IsTonePart;
    using CArrangerModel::MapTonePartToChannelPart;
    static int MapTonePartToChannel(int part) { return MapTonePartToChannelPart(part); }
    using CInstrument::IsTonePart;

    // ---- Model set-up --------------------------------------------------------------------------
    // Sets the object up as model type (1 QL-4m, 2 QL-3, 3 QL-6); 0 on success, 1 for another type
    // or when sounds or parts cannot be had.
    int InitModel(int type, CInstrumentApplication* app) override;
    void InitPart(CInstrumentPart* part, int number, CInstrumentApplication* app) override;
    // The part's direct output and MFX slots as the model has them (a reset clears them).
    void InitPartOutputSlots(CInstrumentPart* part, int number);
    // Unless keep, the table cleared; then its defined half filled with the defaults (entries 164
    // to 168 kept), the drum flag as given.
    void InitPartMapRecord(CInstrumentPart* part, PART_LUT* lut, int keep, int drumFlag, int unused,
                           CInstrumentApplication* app) override;
    // The flag byte of the part's table in the input thread; 0 for a bad part or no table.
    int GetPartMapState(int part);
    // Frees the style lists and filter arrays, ends the worker (waiting for a running job) and the
    // processing thread.
    void StopThreads();
    using CInstrument::StopThreads;
    // Whether the part's sound filter lets the sound through: mode 1 one category (the first entry
    // of the one-entry filter), 2 a set of categories (a category beyond the filter passes), 3 and 4
    // one program (the first entry of the sixth and of the seventh filter); other modes pass all.
    bool IsSoundAllowedForPart(const SOUND_TYPE* sound, const CInstrumentPart* part) const override;

    // ---- Names, roles and addresses ------------------------------------------------------------
    // Style parts carry their names only in the modes whose flag 0 is set, tone parts always; every
    // other part is "Part %d" / "P%02d". Either output may be null.
    void GetPartName(int part, int mode, CString* longName, CString* shortName = nullptr) override;
    // numbered: "Part %02d" / "P%02d" of the number; else the names of part number - 1. A sub-part
    // of 0 or more appends "-A", "-B", ...
    void FormatPartName(int mode, CString* longName, CString* shortName, bool numbered, int number, int subPart);
    // The label the instrument's parts show (label kind = the operation mode; short or long name).
    void FormatPartName(int labelKind, CString* text, bool shortForm, int number, int subPart,
                        const CWorkspaceSettings* settings) override;
    // Block (0x40 or 0x50, 0 for a role that has none) and address byte (0x10 + the GS part number
    // of its channel) of a part for a role (null: its own); false for a part outside the parts.
    bool GetPartAddress(int part, const int* role, int* block, int* address);
    // The part shown at a position in the part order of an operation mode.
    int MapPartForOperationMode(int mode, int position) override;
    // The role of a part in an operation mode (0 song, 1 style, 2 tone, 3 not used).
    static int PartRoleForMode(int mode, int part);
    // Whether the operation mode fixes the part's controller mode to channel messages: the style
    // parts in the style modes, UP 3, LW 2 and FULL in every mode.
    static bool IsControllerModeFixed(int mode, int part);

    // ---- Change marking ------------------------------------------------------------------------
    void MarkAllPartsModified() override;
    void MarkPartModified(int part) override;
    void MarkPartGroupModified(int part) override;
    void MarkEffectPagesChanged() override;
    void ApplyAndMarkPartParameter(CInstrumentPart* part, int partIndex, int subPart, int entry, int value,
                                   bool mark, CInstrumentApplication* app, FILE* report, int outputKind);
    bool GetRefreshFlag(int flag) const;
    // Whether subpage s needs redrawing, clearing what it read: its refresh flag (subpage 4 either
    // of its two, subpage 5 the instrument's modified flag) or a change flag of an effect block on
    // it.
    bool TakeSubpageRefresh(int subpage);
    void SetRefreshFlag(int flag, bool on);

    // ---- Styles --------------------------------------------------------------------------------
    int GetStyleCount(int kind) const;
    // Index below 0: the current style; beyond its kind's count: null.
    STYLE_TYPE* GetStyle(int index, int kind);
    int FindStyleIndex(int number) const;
    // 255 counts as -1.
    STYLE_TYPE* FindStyleByBank(int bankMSB, int bankLSB);
    void SetStyleCounts(const int* internal, const int* external, const int* performance);
    int GetStyleListPosition(int kind) const;
    void SetStyleListPosition(int kind, int value);
    // 0 done, 1 failed (after a message; the kind is empty then). Kinds other than 0 to 2: 0.
    int GrowStyleArray(int count, int kind, CInstrumentApplication* app = nullptr);
    void ResizeStyleArray(int count, int kind, CInstrumentApplication* app = nullptr);
    void ClearStyles(int kind) { ResizeStyleArray(0, kind); }
    // (CInstrumentQLStyleScan.cpp) Reads the style files (*.stl in any case) of the folder root +
    // relative and, recursively, of its subfolders (symbolic links to folders are not followed)
    // into the external list (external), or into the performance-based list with one performance
    // per style inserted into list (performanceBased); without either flag they are only read and
    // counted. A subfolder named after a style category (any case) gives its styles that
    // category, else they keep the parent's. Lines go to listBox, else to the progress lines;
    // counters (29, zeroed at depth 0) count the styles per category. The number of styles added.
    int LoadStylesFromDirectory(CInstrumentApplication* app, CPerformanceList* list, CStyleScanOutput* listBox,
                                int depth, int* counters, const char* root, const char* relative, int category,
                                bool performanceBased, bool external);
    // The external styles of a root folder and its subfolders (category User) added to the
    // external list; *message (when given) says how many were found where, and stays empty when
    // there is no folder.
    void LoadExternalStyleFolder(CInstrumentApplication* app, const CString& folder, CString* message);
    // The external-styles dialog for the arranger's external-style root (the application's,
    // CArrangerApplication::ShowExternalStylesDialog): the styles subpage opens it with add shown
    // (the directory form) or generate shown (the performance-list form). 0, or 1 without a
    // settings record.
    int ShowExternalStyles(CInstrumentApplication* app, bool showAdd, bool showGenerate);
    void SetStyleControlChannels(int channel, int secondChannel);
    void SetPerformanceChannels(int channel, int listChannel);
    // The channel of a kind (KEY_PATCH_STYLE_CONTROL to KEY_PATCH_PERFORMANCE_2: the two
    // style-control channels, the performance channel and its second channel; 0-based, -1 off);
    // -1 for any other kind. Takes no lock: the input thread asks for every message.
    int GetArrangerChannel(int kind) const;

    // ---- Requests ------------------------------------------------------------------------------
    // The connection status request, then (when it went out) the configuration status request;
    // true when both went out.
    bool RequestStatus(CInstrumentApplication* app, int a);
    // The operating-system version and identity requests; the result is the second's.
    bool RequestVersion(CInstrumentApplication* app) override;
    // The connection check: nothing unless enabled and an output thread exists; timed, it is left
    // out while the output sent something since the last look or the last check is less than
    // 2000 ms ago. It sends the stored check message as a configuration-status request.
    void SendConnectionCheck(bool timed);

    // ---- Parameter messages --------------------------------------------------------------------
    // The arranger's own kinds; called through CInstrument::SendPartParameterFull.
    int SendParameterGroup(int part, int subPart, int value, int data, const int* values,
                           PARAMETER_MESSAGE_TYPE* message, CInstrumentApplication* app) override;

    // ---- Effects and mastering -----------------------------------------------------------------
    // The unit of a type code (null for another code) and of a descriptor.
    CEffectUnit* GetEffectBlockByType(int code);
    CEffectUnit* GetEffectBlock(const PARAMETER_MESSAGE_TYPE* message, bool* toneUnit);
    int GetEffectType(const PARAMETER_MESSAGE_TYPE* message);
    static int EffectUnitOfCode(int code);
    static int EffectCodeOfUnit(int unit);
    // A copy of a unit, taken under the data lock.
    CEffectUnit GetEffectUnit(int unit) const;
    // The type table and type count of a code; null for another code.
    const EFFECT_TYPE_RECORD* GetEffectTypeTable(int code, int* count) const;
    int GetEffectTypeParameterCount(int code, int type) override;
    int GetMfxTypeCount() const;
    void SelectEffectType(int code, int subPart, int index, bool keep, bool parametersToo, bool send,
                          CMiruvoView* view, CInstrumentApplication* app, int refreshKind);
    void SendEffect(int code, int subPart, bool switchPart, bool parameters, int reportOptions,
                    CInstrumentApplication* app, int outputKind, FILE* file);
    void SendMfx(int code, int subPart, bool switchPart, bool typePart, bool withControls,
                 CInstrumentApplication* app, int outputKind, FILE* file);
    void SendReverbChorus(int code, bool typePart, bool parameterPart, CInstrumentApplication* app, int outputKind,
                          FILE* file);
    void SendEffectParameter(CEffectUnit* unit, int code, const int* values, int index, CMiruvoView* view,
                             CInstrumentApplication* app, int refreshKind);
    void SendPartEffectSends(int code, CInstrumentApplication* app);
    void UpdatePartEffect(CInstrumentApplication* app, CMiruvoView* view, int part, int subPart, int refreshKind,
                          bool send);
    void UpdatePartEffect(CInstrumentPart* part, CInstrumentApplication* app) override;
    CString GetMfxTypeName(int index) const override;
    CString GetReverbTypeName(bool tone, int index) const;
    CString GetChorusTypeName(bool tone, int index) const;
    // The arranger's own display types; false when the type is not one of them.
    bool FormatParameterValue(int type, int value, int extra, CString* text) override;
    MASTERING_EQUALIZER GetMasteringEqualizer() const;
    MASTERING_COMPRESSOR GetMasteringCompressor() const;
    // The patch-name script of the internal styles (its folder made when missing); false when the
    // file was not written. StyleScriptPath: where the program writes it at start-up, in the
    // folder "Temp" of the user's data directory.
    bool ExportCubaseScript(const char* path);
    static CString StyleScriptPath();

    // ---- Configuration send and report ---------------------------------------------------------
    // mask 0 asks with the transfer dialog (on the user-interface thread), -1 sends everything with
    // the transfer progress; part -1 the whole part order; effect type -1 every unit; style mode
    // leaves the channel slots' parts and the song effects out; output kind 0 sends (as a job on
    // the worker thread unless called on it), 1 writes the report into file; noMastering leaves
    // 0x40, 0x80 and 0x80000000 out. True also when the user cancels.
    bool SendConfiguration(DWORD mask, int part, int effectType, int styleMode, CInstrumentApplication* app,
                           int outputKind, FILE* file, bool noMastering);
    // The order of the generic call (CInstrument::SendConfiguration).
    int SendConfiguration(int mask, int part, int effectType, int styleMode, int outputKind, FILE* file, int option,
                          CInstrumentApplication* app) override;
    void SendStyleControl(CInstrumentApplication* app, FILE* file);
    // The part's parameters of its send list (start < 0), or the report cells of report rows start
    // and start + 1 (all rows with start < 0).
    int SendSinglePartParameter(CInstrumentPart* part, int partIndex, int subPart, bool mark, FILE* file,
                                int outputKind, int start, int blankLines, bool checkMask, DWORD groupMask,
                                bool valueOnly, CInstrumentApplication* app);
    // The forms CInstrumentPart::SendSettings calls: the send of all its parameters with the group
    // mask (mode 0), or the report cell of one report row (mode 1, entry = the row).
    int SendSinglePartParameter(CInstrumentPart* part, int subPart, int entry, int mode, FILE* report,
                                DWORD groupMask, CInstrumentApplication* app) override;
    // SetPartSound of the key, sent (mode 1), not stored, marked.
    void SetPartSound(CInstrumentPart* part, int key, CInstrumentApplication* app) override;

    // ---- Configuration per operation mode ------------------------------------------------------
    // 0 done (the requested mode stored in the settings and written back), 1 no settings record,
    // 2 the user cancelled the mode-changes dialog. With send, the sends run as a job.
    int ConfigureForOperationMode(int* requestedMode, bool keepChannels, bool send, INSTRUMENT_SETTINGS* settings,
                                  CInstrumentApplication* app);
    void SetPartRoleForMode(int mode, int part);
    void SendSoundModeValues(int a, int b, int c, CInstrumentApplication* app);
    void SendSoundMode(int a, int b, int c, CInstrumentApplication* app);
    void SendLocalControl(int kind, CInstrumentApplication* app);
    // Flags null: each part's own Rx switch.
    void SendPartRxChannels(const int* toneFlag, const int* styleFlag, const int* songFlag, int part,
                            CInstrumentApplication* app);
    void SendPartStatus(int choice, int part, CInstrumentApplication* app = nullptr);
    // The check pages one after another, those that apply to the current mode, until one is not
    // closed with OK; the pages come from the application. The number of pages shown.
    int RunMidiCheckWizard(CInstrumentApplication* app) override;

    // ---- Jobs ----------------------------------------------------------------------------------
    // Runs job on the arranger's worker thread after the jobs before it; the instrument is busy
    // until the last ends. False (nothing run) when the worker cannot start.
    bool RunJob(std::function<void()> job, const char* name);
    bool IsBusy() const;
    // Waits (bounded, real time on the platform clock) until no job is left; true when none is.
    bool WaitForJobs(DWORD milliseconds);
    bool IsJobThread() const;
    // Set while the worker ends: a running send leaves out what it has not sent yet.
    bool IsJobStopping() const;
    void StopJobs() override;

    // ---- Pages (CInstrumentQLPages.cpp; the routines are the panel's, ArrangerPages.h) ---------
    // Whether the panel page of a part exists in the operation mode of the settings (null: the
    // application's mode); a mode without pages says so in a box. The page form takes the part
    // index as its argument (CInstrument::HasPageForMode).
    bool IsPageAvailable(const CWorkspaceSettings* settings, int part, CInstrumentApplication* app = nullptr);
    bool IsPageAvailable(const PANEL_PAGE_TYPE* page, int argument, CInstrumentApplication* app) override;
    // The view's panel controls and their layout for its page: 0 done, 1 no controls (or another
    // view kind than 2, 3, 4), 2 an unknown subpage of kind 4.
    int GetPageLayout(CMiruvoView* view, CInstrumentApplication* app = nullptr) override;
    int DrawPage(CDC* dc, CMiruvoView* view, CInstrumentApplication* app = nullptr) override;
    int DrawPage(CMiruvoView* view) { return DrawPage(nullptr, view); }
    // A mouse action on the view's page: x the action, y the control's index, flags its value,
    // control -1. On a mixer subpage a control of 0 or more asks for the strip under the panel
    // point (x, y) instead. The result is the page routine's.
    int DispatchPageCommand(CMiruvoView* view, int x, int y, UINT flags, int control,
                            CInstrumentApplication* app = nullptr) override;
    int RefreshPartStrip(CMiruvoView* view) override;
    // The styles subpage after its lists changed: the show flags of empty lists cleared, and on
    // the open page the filter applied and the lists redrawn.
    void LayoutStylePage(CInstrumentApplication* app = nullptr);
    // The switch of the styles subpage that shows the external styles.
    void SetExternalStylesShown(bool shown);
    // After the performance lists changed: kind 2 marks the performance and styles pages for
    // redraw; kind 1 redraws the open pages and applies the letter filter.
    void OnPerformancesChanged(CInstrumentApplication* app, int kind);
    // Variation, intro and ending by program change on the style-control channel (commands 0,
    // 1, 8, 9, 64 to 67, 72 to 75; 21 the intro, 22 the ending of the current variation), with
    // the arming and toggling of intro and ending.
    void SendArrangerCommand(CMiruvoView* view, int command, CInstrumentApplication* app = nullptr);
    // CInstrument::SelectPartSound; with its result 1 and mark, the part pages and the panes are
    // marked for redraw.
    int SetPartSound(CInstrumentPart* partObject, int part, int subPart, const int* key, const BYTE* patch, bool store,
                     int mode, bool mark, CInstrumentApplication* app);
    // A parameter sent on a channel passed on to the tone parts that receive on it (outside the
    // arranger modes); for the sound kinds 270 and 271 patchBytes (MSB, program, LSB) receives the
    // part's sound.
    void ForwardToneParameter(int channel, int value, int length, int* patchBytes,
                              const PARAMETER_MESSAGE_TYPE* message, CInstrumentApplication* app);

    // ---- Threads --------------------------------------------------------------------------------
    int MixerControlHitTest(CMiruvoView* view, int x, int y, PANEL_RECT* redraw) override;
    void StartProcessThread(CInstrumentApplication* app) override;
    void StopProcessThread() override;
    void NameProcessThread() override;

    // ---- Processing thread and performances (CInstrumentQLProcess.cpp, CInstrumentQLPerformances.cpp)
    // The processing thread (null while none runs).
    CProcessZorvanQL* GetProcessingThread() const;
    // Bounds of the waits for the processing thread: its ready report and its end. Returns the
    // previous bound.
    static DWORD SetProcessStopBound(DWORD milliseconds);
    // Header length, record length and name fields of the model's *.ups records (list null: the
    // arranger's own list). Another type: a message, the format kept.
    void InitPerformanceRecordFormat(CPerformanceList* list, CInstrumentApplication* app = nullptr);
    // The *.ups header of a list for this model (types 1 to 3; otherwise left zero). 0.
    int BuildPerformanceListHeader(BYTE* header, const CPerformanceList* list);
    // The open dialog for *.ups files, read into lists (null: the application's lists when
    // applicationList is set, else the arranger's); noticeC and noticeD as the loading notice takes
    // them. True on failure or cancel.
    bool OpenPerformanceListFile(bool append, CInstrumentApplication* app, CPerformanceLists* lists, bool applicationList,
                                 int noticeC, int noticeD);
    // Writes list (null: the arranger's) to its own path, asking for it with ask (or when it has
    // none); the chosen path becomes that list's.
    void SavePerformanceListFile(bool ask, CInstrumentApplication* app, CPerformanceList* list);
    // Every byte of the record captured from the model (the byte map); 0, or 1 when the map refused.
    int CapturePerformance(QL_PERFORMANCE* record, CInstrumentApplication* app);
    // A record that plays an external style file: the model captured as with an external style,
    // then the style's bytes and its two name fields.
    void MakeStylePerformance(CPerformanceList* list, QL_PERFORMANCE* record, const STYLE_TYPE* style,
                              CInstrumentApplication* app);
    // A value for a part as if the arranger had sent it: through the input thread's look-up path
    // when the part's table has sub-tables, else into the default sub-table's received and defined
    // values. The value.
    int InjectShortMessage(CInstrumentPart* part, int controller, int value, int partIndex, int subPart);
    // (CInstrumentQLStyles.cpp) Selects a style of a kind (index -1: the current-style record)
    // through the style control; with takeTempo the control takes the style's tempo. The part
    // tables are cleaned, the filter widened so that the style stays visible, and with refresh the
    // panes and the arranger's pages redrawn.
    void SelectStyle(int index, int kind, bool takeTempo, bool refresh, bool send, CInstrumentApplication* app);
    // A performance of a list (number = its index) that refers to an external style (byte 650
    // 'P') as a new performance-based style: 0 (the style in *out), -5 a negative number, -6 999
    // or more, -99 not in the list, 999 no external style, -1 no memory.
    std::int16_t AddPerformanceStyle(int number, CPerformanceLists* lists, STYLE_TYPE** out);
    std::int16_t AddPerformanceStyle(int number, CPerformanceList* list, STYLE_TYPE** out,
                                     CInstrumentApplication* app = nullptr);

    // ---- Performance transfer (CInstrumentQLTransfer.cpp) ---------------------------------------
    // The read of the arranger's performance names: asks before received names or performance-
    // based styles are lost, then requests the names and the list name. 0 when the requests went
    // out, 1 otherwise.
    int ReadPerformances(CInstrumentApplication* app, int flag);
    int RequestListName(CInstrumentApplication* app, int flag);
    // Loads performance index of list (null: the arranger's own) into the model: 0, or 5 no list,
    // 9 empty, 16 no such performance, 5 not ready, 1 no input thread or the byte map stopped. With
    // open, offers the operation mode the performance's song or style needs.
    int LoadPerformance(CPerformanceList* list, int index, bool open, CInstrumentApplication* app);
    // The record into the model (the parts' patches into the input thread's tables, under their
    // locks), and the arranger mode it names: 0, or 1 for an index outside the list or when the
    // byte map stopped (no input thread).
    int ApplyPerformance(CPerformanceList* list, int index, CInstrumentApplication* app, bool showMessages);
    // Performance bank LSB * 128 + program on the arranger: CC 32, CC 0 = 122 and the program on
    // the performance channel, or the arranger message of type 20 without one.
    void SelectPerformance(int program, int bankLSB, CInstrumentApplication* app);
    // The operation mode the performance and style editors need, asked for with the mode
    // dialogs; false without a settings record or when refused. *changed: the mode changed.
    bool EnsurePerformanceEditorMode(CInstrumentApplication* app, bool* changed);
    bool EnsureStyleEditorMode(CInstrumentApplication* app, bool* changed);

    // ---- Data ----------------------------------------------------------------------------------
    MASTERING_EQUALIZER m_MasteringEqualizer{};
    MASTERING_COMPRESSOR m_MasteringCompressor{};
    CArrangerControl m_Control;
    // Instrument-wide parameter records; the defined value of controller 7 in the second is the
    // master volume.
    SUBPART_LUT m_WideRecords[3]{};
    // MFX types, reverbs of the tone parts, of the song and style parts, choruses of the tone
    // parts, of the song and style parts.
    const EFFECT_TYPE_RECORD* m_EffectTables[5] = {};
    int m_EffectTableCounts[5] = {};
    CEffectUnit m_EffectUnits[QL_EFFECT_UNITS];
    int m_ToneMfxCount = 0;
    int m_SongMfxCount = 0;
    std::atomic<int> m_BusyCounter{0};
    std::atomic<BYTE> m_RedrawRequest{0};
    // Harmony.
    BYTE m_HarmonyStatus = 0;
    int m_HarmonyType = 0;
    int m_HarmonyThreshold = 0;
    int m_HarmonyValue = 2;
    int m_ToneControlMode = 1;
    int m_ToneControllers[4] = {1, 97, 2, 4};
    int m_SystemControllers[4] = {1, 97, 2, 4};
    // The two mode bytes: the first 1 outside the song modes and the sound module, the second set in
    // styles via MIDI THRU and the style editor (channel parts change as style parts, song parts keep
    // their Rx switches).
    std::atomic<BYTE> m_ModeBytes[2] = {1, 0};
    // Style lists (internal, external, performance-based) and the current style.
    int m_StyleCounts[STYLE_KINDS] = {};
    STYLE_TYPE** m_Styles[STYLE_KINDS] = {};
    STYLE_TYPE m_CurrentStyle{};
    // Setup values.
    int m_MasterTune = 4400;  // 440.0 Hz
    int m_Transpose = 64;     // none
    int m_TransposeMode = 2;
    // Split.
    BYTE m_SplitOn = 0;
    BYTE m_SplitNote = 48;
    BYTE m_HoldLeft = 0;
    BYTE m_SplitFourth = 1;
    int m_SplitValue = 0;
    int m_SoundModeValues[3] = {1, 1, 1};
    int m_PartLists[QL_PART_LISTS][QL_PART_LIST_SIZE];
    // Effect assignment: song/style parts, tone parts, the same for the second parameter.
    PARAMETER_MESSAGE_TYPE m_EffectAssignments[4];
    // Selected part of the list kinds 5 (song parts), 0 (tone parts), 1 (style parts), 2 (tone
    // channels).
    int m_SelectedParts[4] = {0, 16, 9, 3};
    std::atomic<BYTE> m_RefreshFlags[QL_REFRESH_FLAGS] = {};
    // The channels of the performance lists: performance selection and list reports (0-based, -1
    // off).
    std::atomic<int> m_PerformanceChannel{12};
    std::atomic<int> m_ListChannel{12};
    // The two style-control channels of m_Control as last set, for readers without the data lock.
    std::atomic<int> m_StyleControlChannels[2] = {9, 9};
    // The performance lists (names read over MIDI, or a *.ups list).
    CPerformanceLists m_PerformanceLists;
    // Per channel part 0 to 15 the mode of its slot as the arranger reported it: 1 its tone part,
    // 3 the channel part itself, 0 not known.
    std::atomic<BYTE> m_ChannelSlotModes[16] = {};
    // The style page's indicator (0 to 4) as the arranger reported it.
    std::atomic<BYTE> m_StyleIndicator{0};
    // Performance values no other page keeps: the dynamic-arranger value of each style part (in the
    // order DRUMS, BASS, ACC 1 to ACC 6), the song-bank value (-1 none; bit 16 set in the song
    // modes) and the MIDI-set value.
    int m_DynamicArranger[8] = {};
    int m_SongBank = -1;
    int m_MidiSet = 8;

    // The replaceable sleep of the sends' pauses (InstrumentPause).
    static void Pause(DWORD milliseconds);

private:
    // The configuration send itself, on the calling thread.
    void RunConfigurationSend(DWORD mask, int part, int effectType, int styleMode, CInstrumentApplication* app,
                              bool withProgress, bool noMastering);
    bool WriteConfigurationReport(DWORD mask, int part, int effectType, int styleMode, CInstrumentApplication* app,
                                  FILE* file, bool noMastering);
    void RunModeSends(int newMode, bool keepChannels, const int soundMode[3], CInstrumentApplication* app);
    // Arranger message (26 bytes) of a type with twelve data bytes; byte after the two 00.
    void SendArrangerMessage(int type, const int data[12], int marker, CInstrumentApplication* app);
    // Kinds 416 to 422: part is one part index or -1 for the whole group.
    void SendPartGroup(int kind, int part, int data, PARAMETER_MESSAGE_TYPE* message, CInstrumentApplication* app);
    void SendNrpn(int channel, int msb, int lsb, int data);
    void SendPartSwitches(int kind, CInstrumentApplication* app);
    ARRANGER_CONTROL_VALUES GetControlValues() const;
    ARRANGER_SETUP_VALUES GetSetupValues() const;
    int PartMessageMode(int part) const;
    // The current settings captured as a performance of the style, inserted into list under the
    // style's name; 0 done.
    int AddStylePerformance(CPerformanceList* list, const STYLE_TYPE* style, CInstrumentApplication* app);
    // Sends the marker text into the instrument's traffic logs.
    void Marker(CInstrumentApplication* app, const char* text);
    void Separator(CInstrumentApplication* app);

    mutable std::recursive_mutex m_DataLock;
    std::atomic<bool> m_CheckDone{false};
    std::atomic<DWORD> m_LastCheckTime{0};
    std::atomic<DWORD> m_LastSentCount{0};
    const std::unique_ptr<CArrangerJobs> m_Jobs;  // its worker starts with the first job
};

// The QL arranger an instrument is; null for every other instrument (and for null).
CInstrumentQL* AsArrangerQL(CInstrument* instrument);
// The application's QL arranger of id 1, 2 or 3, and its active arranger; null without an
// application or for another id.
CInstrumentQL* FindArrangerQL(CInstrumentApplication* app, int id);
CInstrumentQL* GetActiveArrangerQL(CInstrumentApplication* app);
