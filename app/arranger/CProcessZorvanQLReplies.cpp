// CProcessZorvanQL: the evaluation of the arranger's SysEx replies.
//
// A reply is m[0] (0x41, the byte after F0) to m[n - 1] (F7). Every rule first checks that the
// reply holds the bytes it reads; one too short changes nothing and is logged as not processed.
#include "app/arranger/CProcessZorvanQL.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "app/arranger/ArrangerPages.h"
#include "app/arranger/CArrangerApplication.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SysExClassifier.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "suite/CEventMIDI.h"
#include "suite/Exporter.h"
#include "suite/NamePacking.h"

namespace {

constexpr const char* kProgramName = "VEXA";

// The fields of the arranger's own messages (m[i], i counted after F0).
constexpr int kMarker = 22;       // 0x50 data, 0x51 accepted and ignored
constexpr int kNameStart = 23;    // packed names start here; n - 25 bytes

// Whether m[index] is a data byte of a reply of n bytes (the checksum m[n - 2] and F7 are not).
constexpr bool Has(int n, int index)
{
    // In a reply of 25 bytes m[23] is the checksum and m[24] is F7, so Has(25, 22) is true and
    // Has(25, 23) is false.
    return index <= n - 3;
}

// Tone parts 16 to 23 and the offset of their sound number in the tone-sound reply.
constexpr int kToneSoundOffsets[8] = {8, 10, 14, 18, 12, 16, 23, 20};

// The part-reply table: Controller4Parts entry of the offsets 0x00 to 0x4B of a part block; -1 none.
int PartReplyEntry(int offset)
{
    // The offsets are hexadecimal and the entries decimal: offset 0x21 gives entry 93. An offset
    // that yields -1 makes EvaluatePartParameterReply return 1, and the reply is logged as not
    // processed.
    switch (offset) {
    case 0x00:
        return 0;
    case 0x19:
        return 7;
    case 0x1C:
        return 10;
    case 0x21:
        return 93;
    case 0x22:
        return 91;
    case 0x30:
        return 76;
    case 0x31:
        return 77;
    case 0x32:
        return 74;
    case 0x33:
        return 71;
    case 0x34:
        return 73;
    case 0x35:
        return 75;
    case 0x36:
        return 72;
    case 0x37:
        return 78;
    default:
        return -1;  // 0x17 and 0x18 (a two-byte value) are not taken for the tone
    }
}

// The tone part of a channel slot (3, 5, 10 to 15); -1 for another part.
int TonePartOfSlot(int slot)
{
    // EvaluatePartStatus uses this for the slots that two parts share: slot 3 can mean part 3 or
    // tone part 16, depending on the slot's mode.
    switch (slot) {
    case 3:
        return 16;
    case 5:
        return 17;
    case 10:
        return 18;
    case 11:
        return 19;
    case 12:
        return 20;
    case 13:
        return 21;
    case 14:
        return 22;
    case 15:
        return 23;
    default:
        return -1;
    }
}

int& SettingsValue(INSTRUMENT_SETTINGS* record, int INSTRUMENT_SETTINGS::*field)
{
    return record->*field;
}

// The settings are plain ints, so an atomic_ref makes this one access atomic. That holds only
// against accesses made the same way, which is why loads and stores of these fields here go
// through this pair of helpers.
int LoadSetting(INSTRUMENT_SETTINGS* record, int INSTRUMENT_SETTINGS::*field)
{
    return std::atomic_ref<int>(SettingsValue(record, field)).load();
}

void StoreSetting(INSTRUMENT_SETTINGS* record, int INSTRUMENT_SETTINGS::*field, int value)
{
    std::atomic_ref<int>(SettingsValue(record, field)).store(value);
}

} // namespace

// The counter is raised before logging is looked at, so the totals stay right while logging is off
// or when the event's buffer cannot be allocated.
void CProcessZorvanQL::LogNotProcessed(const BYTE* m, int n, bool undefined)
{
    (undefined ? m_Undefined : m_NotProcessed).fetch_add(1);
    if (!m_pApp->IsLogging())
        return;
    CEventMIDI event;
    if (n <= 0 || event.DataAllocate(n) != 0)
        return;
    event.SetTicks(static_cast<int>(timeGetTime() - m_pApp->GetStartTime()));
    // The reply comes without its F0, so the status byte is put back here and m[0] becomes the
    // first data byte of the event.
    event.SetStatus(0xF0);
    for (int i = 0; i < n; ++i)
        event.SetDataExtended(m[i], i);
    m_ArrangerApp.CountLoggedReply(undefined);
    ExportEventASCII(nullptr, m_InstrumentId, -1, -1, -1, -1, &event, nullptr, nullptr, nullptr, true, 0, false, true,
                     false, false, false, 1);
}

// Classifies the reply and hands it to the rule for its code. Each rule's own result is reduced to
// processed, which decides only about the log entry; the caller gets false for a rule that failed
// as well. True comes back only for empty input or when the classifier rejects the message, and
// then nothing is logged or counted.
bool CProcessZorvanQL::EvaluateSysExReply(const BYTE* m, int n)
{
    if (!m || n <= 0)
        return true;
    int code = -1;
    int part = -1;
    if (!SysExIdentify(m, n, false, &code, &part))
        return true;
    CInstrumentQL* instrument = m_pInstrument;
    bool processed = true;
    switch (code) {
    case 0x20004:
        processed = EvaluatePartSwitches(m, n) == 0;
        break;
    case 0x20005:
        processed = EvaluateConfigurationStatus(m, n) == 0;
        break;
    case 0x20006:
        EvaluatePerformanceName(m, n);
        break;
    case 0x20007:
        EvaluateListName(m, n);
        break;
    case 0x20008:
        processed = EvaluateToneSounds(m, n);
        break;
    case 0x20009:
        processed = EvaluateSelectionReply(m, n);
        break;
    case 0x2000A:
        processed = EvaluateVersion(m, n);
        break;
    // These two codes are known and need no action, so they are not logged either.
    case 0x40007:
    case 0x100002:
        break;
    case 0x100001:
        processed = EvaluateEffectSwitch(m, n);
        break;
    case 0x100003:
        processed = EvaluateEffectReply(m, n, instrument->GetEffectBlockByType(QL_CODE_MFX_1), QL_CODE_MFX_1) == 0;
        break;
    // For these units only a too short reply (49) counts as not processed; an unknown unit (35)
    // goes by without a log entry. For the first unit above, each nonzero result is logged.
    case 0x100004:
    case 0x100007:
    case 0x100008:
    case 0x100009: {
        const int unitCode = code == 0x100004   ? QL_CODE_MFX_2
                             : code == 0x100007 ? QL_CODE_MFX_A
                             : code == 0x100008 ? QL_CODE_MFX_B
                                                : QL_CODE_MFX_C;
        processed = EvaluateEffectReply(m, n, instrument->GetEffectBlockByType(unitCode), unitCode) != 49;
        break;
    }
    // The results listed here are the ones that get logged: too short, an offset other than 0 and
    // an invalid type. The chorus below has the same list with 7 in place of 9.
    case 0x100005: {
        int result = EvaluateEffectReply(m, n, instrument->GetEffectBlockByType(QL_CODE_TONE_REVERB),
                                         QL_CODE_TONE_REVERB);
        processed = result != 49 && result != 37 && result != 9;
        break;
    }
    case 0x100006: {
        int result = EvaluateEffectReply(m, n, instrument->GetEffectBlockByType(QL_CODE_TONE_CHORUS),
                                         QL_CODE_TONE_CHORUS);
        processed = result != 49 && result != 37 && result != 7;
        break;
    }
    case 0x10000A:
        processed = EvaluatePartStatus(m, n) == 0;
        break;
    case -1:
        LogNotProcessed(m, n, true);
        return false;
    default:
        // The part is the one the classifier found. A known code that matches neither this range
        // nor a case above leaves processed true, so it passes without a log entry.
        if (code >= 0x10002 && code <= 0x10025 && part >= 0)
            processed = EvaluatePartParameterReply(m, n, part) == 0;
        break;
    }
    if (!processed)
        LogNotProcessed(m, n, false);
    return false;
}

// Takes on or off states for four tone parts and the harmony state. The length must be exactly 25,
// which puts the marker in m[22], the last data byte; both marker values lead to the same
// evaluation.
int CProcessZorvanQL::EvaluatePartSwitches(const BYTE* m, int n)
{
    if (n != 25)
        return 1;
    if (m[kMarker] != 0x50 && m[kMarker] != 0x51)
        return 2;
    CInstrumentQL* instrument = m_pInstrument;
    auto data = instrument->LockData();
    // The two tables run in parallel: the switch of part 18 is m[11], that of part 19 is m[13]. A
    // part that does not exist is skipped and the others are still set.
    static constexpr int kParts[4] = {16, 17, 18, 19};
    static constexpr int kBytes[4] = {8, 9, 11, 13};
    bool changed = false;
    for (int k = 0; k < 4; ++k) {
        if (kParts[k] >= instrument->m_PartCount || !instrument->m_Parts || !instrument->m_Parts[kParts[k]])
            continue;
        CInstrumentPart* part = instrument->m_Parts[kParts[k]];
        // The state is read back from the part after it is set, so the page is refreshed only when
        // a switch really moved. A byte other than 1 switches off.
        bool before = part->IsRxEnabled(2);
        part->SetRxEnabled(m[kBytes[k]] == 1 ? 1 : 0, 2);
        if (part->IsRxEnabled(2) != before)
            changed = true;
    }
    if (changed)
        instrument->SetRefreshFlag(QL_REFRESH_TONE_PARTS, true);
    // Another value in m[15] leaves the harmony state as it is, and the reply still counts as
    // processed.
    if (m[15] == 0 || m[15] == 1) {
        if (instrument->m_HarmonyStatus != m[15]) {
            instrument->m_HarmonyStatus = m[15];
            instrument->SetRefreshFlag(QL_REFRESH_SETUP, true);
        }
    }
    return 0;
}

// Reads the whole status into locals, compares it with the arranger's control state, then stores
// it, all under one hold of the data lock so that other users of that lock see no half-updated
// state. The views are refreshed after the lock is released.
int CProcessZorvanQL::EvaluateConfigurationStatus(const BYTE* m, int n)
{
    // The fields run up to the style-page indicator, m[24].
    if (!Has(n, 24)) {
        LogWrite(LogCategory::Midi, "MIDI PROCESS %d: arranger status of %d bytes is too short", m_InstrumentId, n);
        return 1;
    }
    // Another marker returns 0, so the reply is dropped without being logged as not processed.
    if (m[kMarker] != 0x50)
        return 0;
    CInstrumentQL* instrument = m_pInstrument;
    bool tones = false;
    bool styles = false;
    bool indicator = false;
    {
        auto data = instrument->LockData();
        CArrangerControl& control = instrument->m_Control;
        const BYTE fillIn = m[8] == 1;
        const BYTE intro = m[13] == 1;
        const BYTE ending = m[14] == 1;
        // Both start from the present state, so a reply in which none of m[9] to m[12] is 1 keeps
        // the variation. If more than one is 1, the last wins.
        int variation = control.m_Variation;
        int value64 = control.m_ActiveVariation;
        for (int i = 0; i < 4; ++i) {
            if (m[9 + i] == 1) {
                variation = i;
                // While an intro or ending is armed the active variation stays behind. With m[11]
                // = 1 and m[13] = 1, variation becomes 2 and value64 keeps its old value until a
                // status without intro and ending arrives.
                if (!intro && !ending)
                    value64 = i;
            }
        }
        const BYTE bass = m[16] == 1;
        const int arrangerType = m[17];
        const BYTE syncStart = m[20] == 1;
        const BYTE syncStartStop = m[20] == 2;
        // Two seven-bit halves with the marker m[22] between them: m[21] = 1 and m[23] = 12 give
        // 128 + 12 = 140.
        const int tempo = m[21] * 128 + m[23];

        // The comparisons must stay ahead of the stores below; after them each field would equal
        // its new value and no refresh would be raised.
        const bool tempoChanged = tempo != control.m_Tempo;
        const bool variationChanged = variation != control.m_Variation;
        const bool syncChanged = syncStart != control.m_SyncStart || syncStartStop != control.m_SyncStartStop;
        const bool introEndingChanged = intro != control.m_IntroArmed || ending != control.m_EndingArmed;
        const bool value64Changed = value64 != control.m_ActiveVariation;
        styles = tempoChanged || introEndingChanged || fillIn != control.m_FillInAuto || variationChanged ||
                 syncChanged || bass != control.m_BassInversion || arrangerType != control.m_ArrangerMode;
        // This works out as a plain "or" of the five changes, since the variation test inside the
        // brackets is already covered outside them. Fill-in, bass and arranger mode alone refresh
        // only the styles, and a changed active variation alone refreshes only the tone parts.
        tones = tempoChanged || variationChanged || syncChanged ||
                (!variationChanged && (introEndingChanged || value64Changed));

        control.m_FillInAuto = fillIn;
        control.m_IntroArmed = intro;
        control.m_EndingArmed = ending;
        control.m_Variation = variation;
        control.m_ActiveVariation = value64;
        control.m_BassInversion = bass;
        control.m_ArrangerMode = arrangerType;
        control.m_SyncStart = syncStart;
        control.m_SyncStartStop = syncStartStop;
        control.m_Tempo = tempo;
        // An indicator of 5 or more is ignored and the old one stays.
        if (m[24] < 5 && m[24] != instrument->m_StyleIndicator.load()) {
            instrument->m_StyleIndicator.store(m[24]);
            indicator = true;
        }
        if (styles)
            instrument->SetRefreshFlag(QL_REFRESH_STYLES, true);
        if (tones)
            instrument->SetRefreshFlag(QL_REFRESH_TONE_PARTS, true);
        if (indicator)
            instrument->SetRefreshFlag(QL_REFRESH_STYLES_2, true);
    }
    // The views of the flags as they now stand.
    const bool tonePage = instrument->GetRefreshFlag(QL_REFRESH_TONE_PARTS);
    // The flags are read back instead of using the locals, so a refresh that was already pending
    // is passed on too, even when this reply changed nothing.
    const bool first = instrument->GetRefreshFlag(QL_REFRESH_STYLES);
    const bool second = instrument->GetRefreshFlag(QL_REFRESH_STYLES_2);
    if (tonePage)
        m_ArrangerApp.RefreshViews(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_MIXER, m_InstrumentId);
    if (first)
        m_ArrangerApp.RefreshViews(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLE_MIXER, m_InstrumentId);
    // The styles page depends on both flags, so it is refreshed once when either is set.
    if (first || second)
        m_ArrangerApp.RefreshViews(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLES, m_InstrumentId);
    return 0;
}

namespace {

// The packed name of a name reply (at least 25 bytes): at most a ring slot of it, so that a longer
// message cannot write past the buffer.
void DecryptReceivedName(const BYTE* m, int n, CString* name)
{
    BYTE packed[MESSAGE_RING_SLOT_SIZE];
    // The 25 bytes taken off are the 23 before the name, the checksum and F7: a reply of 41 bytes
    // holds 16 packed bytes, m[23] to m[38]. Callers must rule out n below 25, because a negative
    // count would turn into a huge size in the copy.
    const int count = std::min(n - 25, static_cast<int>(sizeof(packed)));
    std::memcpy(packed, m + kNameStart, static_cast<size_t>(count));
    int skip = 0;
    DecryptName(name, packed, count, &skip, 0);
}

} // namespace

// Stores one name of a list that is being read. While counting is off (OnProcessControl switches
// it) names are dropped without a log entry, so a stray reply cannot change the rows.
void CProcessZorvanQL::EvaluatePerformanceName(const BYTE* m, int n)
{
    if (!m_CountPerformances.load())
        return;
    if (n < 25) {
        LogNotProcessed(m, n, false);
        return;
    }
    // A row beyond the name list changes nothing: neither the count nor the rows.
    const int k = m[11] * 128 + m[12];
    // The row comes as two seven-bit halves: m[11] = 7 and m[12] = 102 give 998, the last row; 7
    // and 103 give 999 and are refused.
    if (k >= PERFORMANCE_NAME_ROWS) {
        LogWrite(LogCategory::Midi, "MIDI PROCESS %d: performance name %d is beyond the %d rows; ignored", m_InstrumentId,
                 k, PERFORMANCE_NAME_ROWS);
        return;
    }
    m_ArrangerApp.OnPerformanceNameReceived(m_InstrumentId);
    CString name;
    DecryptReceivedName(m, n, &name);
    m_pInstrument->m_PerformanceLists.SetReceivedName(k, name);
    // fetch_add returns the old value, hence the + 1. Replies are counted, not rows, so a name
    // sent twice counts twice. A progress line is written at 10, 20, 30 and so on.
    const int received = m_PerformancesReceived.fetch_add(1) + 1;
    if (received % 10 == 0) {
        CString line;
        line.Format("%3d Performances received", received);
        m_ArrangerApp.AddTransferLogLine(line);
    }
}

// Unlike the performance names, the list name is taken whether counting is on or not.
void CProcessZorvanQL::EvaluateListName(const BYTE* m, int n)
{
    if (n < 25) {
        LogNotProcessed(m, n, false);
        return;
    }
    CString name;
    DecryptReceivedName(m, n, &name);
    m_pInstrument->m_PerformanceLists.Names().SetListName(name);
}

// Gives each tone part from 16 to 23 the sound the arranger reports for it, and redraws only the
// parts whose sound differs. At the end the developer's sound scan is told what part 16 now holds.
bool CProcessZorvanQL::EvaluateToneSounds(const BYTE* m, int n)
{
    // The marker is checked before the full length, so a reply marked 0x51 counts as processed
    // even when it is too short for the sound numbers.
    if (!Has(n, kMarker))
        return false;
    if (m[kMarker] == 0x51)
        return true;
    if (m[kMarker] != 0x50)
        return false;
    // The sound numbers run up to m[24].
    if (!Has(n, 24))
        return false;
    CInstrumentQL* instrument = m_pInstrument;
    for (int i = 16; i < instrument->m_PartCount && i <= 23; ++i) {
        // Part 16 reads m[8] and m[9]; part 22 reads the furthest pair, m[23] and m[24], on the
        // far side of the marker. The high byte comes first: 2 and 5 give 2 * 128 + 5 = 261.
        const int o = kToneSoundOffsets[i - 16];
        const int number = m[o] * 128 + m[o + 1];
        CInstrumentPart* part = instrument->m_Parts ? instrument->m_Parts[i] : nullptr;
        SOUND_TYPE* sound = instrument->GetSoundByNumber(number);
        PART_LUT* lut = part ? part->GetPartLut() : nullptr;
        // One missing part or unknown sound number skips that part only; the rest are still
        // evaluated.
        if (!part || !sound || !lut)
            continue;
        MIDI_PATCH_TYPE patch = sound->Patch;
        bool changed = false;
        {
            CPartLutLock lock(lut);
            // When the part already has this key, nothing is written and the loop goes on, so
            // repeated replies cause no redraws.
            if (lut->DefaultSubPart.DefinedKey != patch.ID) {
                SubPartLutSetPatches(&lut->DefaultSubPart, &patch, 1, &patch, 1, &patch, 1);
                changed = true;
            }
        }
        if (!changed)
            continue;
        // The part's table lock was released with the block above, and the data lock is taken only
        // after this call, so the notification runs with neither of the two held here.
        m_ArrangerApp.NotifyPartChanged(m_InstrumentId, i);
        auto data = instrument->LockData();
        part->m_Redraw[PART_REDRAW_SOUND] = 1;
        part->m_Redraw[PART_REDRAW_VALUE] = 1;
        // The category is used as an index, so it must lie below the filter's count, and the
        // filter array must exist.
        if (sound->Category < part->m_FilterCounts[0] && part->m_Filters[0])
            part->m_Filters[0][sound->Category] = 1;
    }

    // The developer's sound scan takes the reply of the key it sent (under its own lock).
    CInstrumentPart* first = instrument->m_PartCount > 16 && instrument->m_Parts ? instrument->m_Parts[16] : nullptr;
    PART_LUT* lut = first ? first->GetPartLut() : nullptr;
    int received = -1, defined = -1;
    if (lut) {
        // Both keys are read under one lock so that they belong to the same moment. Without part
        // 16 or its table they stay -1 and the scan is told that no key was received.
        CPartLutLock lock(lut);
        received = lut->DefaultSubPart.ReceivedKey;
        defined = lut->DefaultSubPart.DefinedKey;
    }
    m_ArrangerApp.SoundScanReply(instrument, m[8], m[9], received >= 0, defined);
    return true;
}

bool CProcessZorvanQL::EvaluateSelectionReply(const BYTE* m, int n)
{
    // Outside the two styles modes the reply is ignored and counts as processed.
    const int mode = m_pApp->GetOperationMode();
    if (mode != OPERATION_MODE_STYLES_INSTRUMENT && mode != OPERATION_MODE_STYLES_THRU)
        return true;
    // The check below reads up to m[21].
    if (!Has(n, 21))
        return false;
    const int h = m[11];
    const int l = m[12];
    // The number pair 127, 127 stands for an external style or performance; another pair is the
    // number of an internal style.
    const int kind = h == 127 && l == 127 ? 1 : 0;
    EvaluatePerformanceSelection(m_pInstrument, kind, &h, &l, nullptr);
    // The selection has already been applied at this point. An unexpected value in the remaining
    // bytes only makes the reply appear in the log; it does not undo the choice.
    bool expected = m[21] == 0 && m[8] == 0 && m[9] == 0 && (m[10] == 0 || m[10] == 3);
    for (int i = 13; i <= 20 && expected; ++i)
        expected = m[i] == 0;
    return expected;
}

// Brings the model in line with a selection made on the arranger. The present selection is copied
// under the data lock, the decision and its dialogs run without it, and the lock is taken again
// for each later access. A missing instrument or settings record is allowed.
int CProcessZorvanQL::EvaluatePerformanceSelection(CInstrumentQL* instrument, int kind, const int* high,
                                                   const int* low, const int* key)
{
    if (!instrument)
        return 0;
    CWorkspaceSettings* settings = m_pApp->GetWorkspaceSettings();
    INSTRUMENT_SETTINGS* record = settings ? settings->GetInstrumentSettings(instrument->m_TypeId) : nullptr;
    int selectedKind, selectedIndex, previousKind, previousIndex;
    {
        auto data = instrument->LockData();
        selectedKind = instrument->m_Control.m_SelectedKind;
        selectedIndex = instrument->m_Control.m_SelectedIndex;
        previousKind = instrument->m_Control.m_PreviousKind;
        previousIndex = instrument->m_Control.m_PreviousIndex;
    }
    if (kind == 0) {
        int d = -1;
        {
            auto data = instrument->LockData();
            if (high && low) {
                // The number pair wins over a key when both are given: high 2 and low 5 make style
                // number 2 * 128 + 5 = 261.
                d = instrument->FindStyleIndex(*high << 7 | *low);
            } else if (key) {
                // The key packs three bytes. For 0x010203 the style is looked up with 0x02 and
                // 0x01, and the low byte 0x03 becomes the active variation. If no style matches,
                // the variation stays and d remains -1.
                if (STYLE_TYPE* style = instrument->FindStyleByBank(*key >> 8 & 0xFF, *key >> 16 & 0xFF)) {
                    d = style->ListIndex;
                    instrument->m_Control.m_ActiveVariation = *key & 0xFF;
                }
            }
        }
        // With nothing selected before (kind -1) this stays true, so the early return further down
        // cannot skip the first selection.
        bool changed = true;
        if (selectedKind != -1) {
            changed = selectedIndex != d;
            if (selectedKind == STYLE_KIND_EXTERNAL && previousKind == STYLE_KIND_INTERNAL && previousIndex == d) {
                // The arranger reports the internal style it played before the external one was
                // chosen here: ask which one stays (no lock held while the dialog waits).
                int choice = record ? LoadSetting(record, &INSTRUMENT_SETTINGS::m_ReminderExternalStyles) : 2;
                // 0 means ask each time; a remembered 1 or 2 is used without the dialog. Without a
                // settings record the choice is 2, the internal style.
                if (choice == 0) {
                    CString external;
                    CString internal;
                    {
                        auto data = instrument->LockData();
                        if (STYLE_TYPE* style = instrument->GetStyle(selectedIndex, STYLE_KIND_EXTERNAL))
                            StyleGetName(style, &external);
                        if (STYLE_TYPE* style = d >= 0 ? instrument->GetStyle(d, STYLE_KIND_INTERNAL) : nullptr)
                            StyleGetName(style, &internal);
                    }
                    bool remember = false;
                    // Only the answer 1 is kept as 1; other results, such as a closed dialog may
                    // give, become 2.
                    choice = m_ArrangerApp.ShowExternalStyleReminder(m_InstrumentId, external, internal, &remember) == 1 ? 1 : 2;
                    if (remember && record) {
                        StoreSetting(record, &INSTRUMENT_SETTINGS::m_ReminderExternalStyles, choice);
                        m_pApp->SaveSettings();
                    }
                }
                changed = false;
                if (choice == 1) {
                    // Re-arms the notice for external styles shown further down. A setting of 0
                    // means the user turned the notice off, so it must not be overwritten.
                    if (record && LoadSetting(record, &INSTRUMENT_SETTINGS::m_AnswerExternalStylesQL) != 0)
                        StoreSetting(record, &INSTRUMENT_SETTINGS::m_AnswerExternalStylesQL, 1);
                } else {
                    // The style is looked up and selected under the same lock, so the pointer is
                    // not carried past the time the lock is held.
                    auto data = instrument->LockData();
                    instrument->m_Control.SelectStyle(instrument->GetStyle(d, STYLE_KIND_INTERNAL), instrument,
                                                      false, m_pApp);
                    changed = true;
                }
            } else if (selectedKind == STYLE_KIND_PERFORMANCE) {
                changed = false;
            }
        }
        {
            auto data = instrument->LockData();
            // The control state is read again because a dialog may have waited since it was
            // copied. If the same internal style is still selected and nothing changed, there is
            // nothing to do.
            if (instrument->m_Control.m_SelectedIndex == d && instrument->m_Control.m_SelectedKind == 0 && !changed)
                return 0;
        }
        instrument->SelectStyle(d, STYLE_KIND_INTERNAL, true, true, false, m_pApp);
        return 0;
    }
    // An external style (or a performance) was chosen on the arranger.
    bool changed = false;
    if (selectedKind == STYLE_KIND_INTERNAL) {
        // A value above 0 means the notice is due. It is set to -1 before the notice opens, so it
        // will not come again until the branch above re-arms it to 1; 0 turns it off for good and
        // is saved.
        if (record && LoadSetting(record, &INSTRUMENT_SETTINGS::m_AnswerExternalStylesQL) > 0) {
            StoreSetting(record, &INSTRUMENT_SETTINGS::m_AnswerExternalStylesQL, -1);
            bool dontShow = false;
            m_ArrangerApp.ShowExternalStyleNotice(m_InstrumentId, &dontShow);
            if (dontShow) {
                StoreSetting(record, &INSTRUMENT_SETTINGS::m_AnswerExternalStylesQL, 0);
                m_pApp->SaveSettings();
            }
        }
        changed = true;
    }
    // An external style without an index is already selected, so the same report again changes
    // nothing.
    if (selectedIndex == -1 && selectedKind == STYLE_KIND_EXTERNAL && !changed)
        return 0;
    instrument->SelectStyle(-1, STYLE_KIND_EXTERNAL, true, true, false, m_pApp);
    return 0;
}

bool CProcessZorvanQL::EvaluateVersion(const BYTE* m, int n)
{
    // "d.dd" in m[28] to m[31].
    if (!Has(n, 31))
        return false;
    // Without a point in this place the reply is not in the expected form; it is passed over as
    // processed and the stored version is kept.
    if (m[29] != '.')
        return true;
    auto digit = [](BYTE b) { return b >= '0' && b <= '9'; };
    if (!digit(m[28]) || !digit(m[30]) || !digit(m[31]))
        return false;
    // The text "1.07" gives 1 * 100 + 0 * 10 + 7 = 107, the form that GetOsVersion returns and the
    // check below compares.
    const int version = (m[28] - '0') * 100 + (m[30] - '0') * 10 + (m[31] - '0');
    m_OsVersion.store(version);
    if (m_InstrumentId == INSTRUMENT_QL_4M && version != 107) {
        CString text;
        text.Format("Version of  the operating system in the QL-4m is %.2f\n%s was designed for OS version "
                    "1.07.\nPlease upgrade the operating system of your QL-4m",
                    version / 100.0, kProgramName);
        m_pApp->ShowMessageBox(text, MB_OK | MB_ICONINFORMATION);
    }
    return true;
}

// Here m[9] names the effect unit and m[10] is its switch, where a value other than 1 means off.
// An unknown address or a missing unit gives false, so the reply is logged.
bool CProcessZorvanQL::EvaluateEffectSwitch(const BYTE* m, int n)
{
    if (!Has(n, 10))
        return false;
    int code;
    switch (m[9]) {
    case 0x33:
        code = QL_CODE_MFX_1;
        break;
    case 0x34:
        code = QL_CODE_MFX_2;
        break;
    case 0x36:
        code = QL_CODE_TONE_CHORUS;
        break;
    case 0x37:
        code = QL_CODE_TONE_REVERB;
        break;
    case 0x3C:
        code = QL_CODE_MFX_A;
        break;
    case 0x3D:
        code = QL_CODE_MFX_B;
        break;
    case 0x3E:
        code = QL_CODE_MFX_C;
        break;
    default:
        return false;
    }
    CEffectUnit* unit = m_pInstrument->GetEffectBlockByType(code);
    if (!unit)
        return false;
    auto data = m_pInstrument->LockData();
    unit->m_Valid = m[10] == 1 ? 1 : 0;
    return true;
}

void CProcessZorvanQL::TakeNibbleParameters(const BYTE* m, int n, int start, int first, CEffectUnit* unit)
{
    // Four nibbles a value, offset 0x8000; only data bytes (the checksum m[n - 2] and F7 are not).
    auto data = m_pInstrument->LockData();
    // A group is taken only when all four of its bytes are data bytes, so a cut-off last group is
    // dropped. The index stops at parameter 31 however long the reply is.
    for (int j = start, k = first; k <= 31 && Has(n, j + 3); j += 4, ++k) {
        // The nibbles 8, 0, 1, 4 make 0x8014, which is 20 after the offset; 7, 15, 15, 15 make
        // 0x7FFF, which is -1.
        const int value = m[j] * 4096 + m[j + 1] * 256 + m[j + 2] * 16 + m[j + 3] - 0x8000;
        unit->SetParameter(k, value);
    }
}

// Takes the type first and the parameters after it, so the values of the reply are the last ones
// written. Each step checks its own bytes, so a shorter reply still delivers the part it holds.
// Errors found along the way return before the known flag is set and before the views are
// invalidated.
int CProcessZorvanQL::EvaluateEffectReply(const BYTE* m, int n, CEffectUnit* unit, int code)
{
    if (!Has(n, 9))
        return 49;
    if (!unit)
        return 35;
    CInstrumentQL* instrument = m_pInstrument;
    // The offset within the unit's block at which the data in m[10] begins. Only a reply from
    // offset 0 carries the type.
    const int a4 = m[9];
    switch (code) {
    case QL_CODE_MFX_1:
    case QL_CODE_MFX_2:
    case QL_CODE_MFX_A:
    case QL_CODE_MFX_B:
    case QL_CODE_MFX_C:
        if (a4 == 0 && Has(n, 10))
            instrument->SelectEffectType(code, -1, m[10], true, false, false, nullptr, m_pApp, 0);
        if (a4 == 0 && Has(n, 13)) {
            auto data = instrument->LockData();
            unit->SetParameter(0, m[11]);
            unit->SetParameter(1, m[12]);
            unit->SetParameter(2, m[13]);
        }
        // From offset 0 the nibble groups begin at m[27], which is offset 17 of the block. A reply
        // that starts at or after offset 17 has them at m[10]: offset 17 begins with parameter 3,
        // offset 25 with (25 - 17) / 4 + 3 = 5.
        if (a4 == 0)
            TakeNibbleParameters(m, n, 27, 3, unit);
        else if (a4 >= 17)
            TakeNibbleParameters(m, n, 10, (a4 - 17) / 4 + 3, unit);
        else
            TakeNibbleParameters(m, n, 20, 0, unit);
        break;
    case QL_CODE_TONE_REVERB: {
        if (a4 != 0)
            return 37;
        int type = Has(n, 10) ? m[10] : -1;
        if (Has(n, 16)) {
            if (m[10] == 0)
                return 9;
            // Value 1 is split further by m[16]: m[16] = 2 gives type 6. Other values are shifted
            // down by two, so m[10] = 3 gives type 1. A result above 12 selects no type, but the
            // parameters below are still taken.
            type = m[10] == 1 ? m[16] + 4 : m[10] - 2;
            if (type <= 12)
                instrument->SelectEffectType(code, -1, type, true, false, false, nullptr, m_pApp, 0);
        }
        if (Has(n, 11)) {
            auto data = instrument->LockData();
            unit->SetParameter(0, m[11]);
        }
        // Type 1 has its nibble groups four bytes later than the other types.
        TakeNibbleParameters(m, n, type == 1 ? 17 : 13, 1, unit);
        break;
    }
    case QL_CODE_TONE_CHORUS: {
        if (a4 != 0)
            return 37;
        // The type needs m[49], the last nibble of the ninth group counted from m[14], which is
        // stored below as parameter 10. A shorter reply leaves the type alone and still delivers
        // its parameters.
        if (Has(n, 49)) {
            int type = -1;
            switch (m[10]) {
            case QL_TONE_CHORUS_BYTE_CHORUS: {
                // The low nibble of the type parameter.
                static constexpr int kMapped[13] = {0, 1, 2, 3, 4, 5, 6, 7, 1, -1, 2, -1, 3};
                // Values 0 to 7 stand for themselves, while 8, 10 and 12 become 1, 2 and 3. For 9,
                // 11 and values above 12 the result is -1 and the present type is kept.
                type = m[49] <= 12 ? kMapped[m[49]] : -1;
                break;
            }
            case QL_TONE_CHORUS_BYTE_FLANGER:
                type = QL_TONE_CHORUS_FLANGER;
                break;
            case QL_TONE_CHORUS_BYTE_FEEDBACK:
                type = QL_TONE_CHORUS_FEEDBACK;
                break;
            default:
                // Returned before a parameter is written, so an unknown type byte leaves the unit
                // as it was.
                return 7;
            }
            if (type >= 0)
                instrument->SelectEffectType(code, -1, type, true, false, false, nullptr, m_pApp, 0);
        }
        if (Has(n, 13)) {
            auto data = instrument->LockData();
            unit->SetParameter(0, m[11]);
            // Parameter 1 comes from m[13]; m[12] is not used.
            unit->SetParameter(1, m[13]);
        }
        TakeNibbleParameters(m, n, 14, 2, unit);
        break;
    }
    default:
        return 35;
    }
    int type;
    {
        auto data = instrument->LockData();
        // Read back from the unit, because the reply may have carried no type or one that was not
        // selected. The views are invalidated after the lock is released.
        type = unit->m_Type;
        // A reply from the block's start reports its type and parameters.
        if (a4 == 0)
            unit->SetKnown(true);
    }
    m_ArrangerApp.InvalidateArrangerElements(m_InstrumentId, code, type);
    return 0;
}

int CProcessZorvanQL::EvaluatePartParameterReply(const BYTE* m, int n, int partIndex)
{
    if (!m)
        return 2;
    // The offset and its value; the tone's program follows in m[8].
    if (!Has(n, 7))
        return 3;
    CInstrumentQL* instrument = m_pInstrument;
    // m[6] is the offset and m[7] its value. Offsets above 0x4B are not looked up.
    const int entry = m[6] <= 0x4B ? PartReplyEntry(m[6]) : -1;
    if (entry < 0 || partIndex < 0 || partIndex >= instrument->m_PartCount || !instrument->m_Parts ||
        !instrument->m_Parts[partIndex] || m[7] > 127)
        return 1;
    CInstrumentPart* part = instrument->m_Parts[partIndex];
    // No return lies between raising this counter and lowering it at the end; an early return
    // added in between would leave it raised.
    instrument->m_BusyCounter.fetch_add(1);
    part->SetControllerValue(entry, -1, m[7], false);
    // Entry 0 sets the whole sound: m[7] is the bank MSB and m[8] the program. The reply has no
    // bank LSB, so the one the part holds now is used.
    if (entry == 0 && Has(n, 8) && m[8] <= 127) {
        const int lsb = part->GetControllerValue(PART_PARAMETER_BANK_LSB, -1, nullptr, false);
        auto data = instrument->LockData();
        part->SetReceivedSound(-1, true, false, m[8], m[7], lsb, instrument, m_pApp);
    }
    instrument->m_BusyCounter.fetch_sub(1);
    return 0;
}

// Applies one status address to a part: m[8] names the channel slot, m[9] the value's address and
// m[10] the first data byte. The slot decides which part is meant, and only then is the value
// injected or stored.
int CProcessZorvanQL::EvaluatePartStatus(const BYTE* m, int n)
{
    // Address 18 00 2x yy and at least one data byte.
    if (!m || !Has(n, 10))
        return 5;
    CInstrumentQL* instrument = m_pInstrument;
    const int x = m[8] - 0x20;
    const int yy = m[9];
    const int v = m[10];
    if (x < 0 || x > 15)
        return 1;
    // The slot's mode is updated before the part is chosen below, so a reply that switches the
    // mode is already applied to the part of the new mode. For address 0x29 a value of 0 leaves
    // the mode unchanged.
    if (yy == 0x29 && v != 0)
        instrument->m_ChannelSlotModes[x].store(v == 1 ? 1 : v == 3 ? 3 : 0);
    else if (yy == 0x2A)
        instrument->m_ChannelSlotModes[x].store(v > 2 ? 3 : 1);

    int partIndex = x;
    const int tone = TonePartOfSlot(x);
    // A shared slot needs its mode to tell the two parts apart. With m[8] = 0x23 the slot is 3:
    // mode 1 with the arranger mode active leads to part 16, mode 3 to part 3, and the other cases
    // return 1. The eight slots without a tone part lead straight to the part of the same number.
    if (tone >= 0) {
        const BYTE mode = instrument->m_ChannelSlotModes[x].load();
        if (mode == 1 && instrument->IsArrangerModeActive(nullptr, m_pApp))
            partIndex = tone;
        else if (mode != 3)
            return 1;
    }
    if (partIndex >= instrument->m_PartCount)
        return 1;
    if (!instrument->m_Parts)
        return 2;
    CInstrumentPart* part = instrument->m_Parts[partIndex];
    if (!part)
        return 3;
    PART_LUT* lut = part->GetPartLut();
    if (!lut)
        return 4;
    int subPart;
    {
        CPartLutLock lock(lut);
        // Copied under the table's lock so that count and active sub-part fit together; -1 when
        // the part has no sub-parts.
        subPart = lut->SubPartCount > 0 ? lut->ActiveSubPart : -1;
    }
    instrument->m_BusyCounter.fetch_add(1);
    // Takes the data lock itself, and the cases below call it after the injection has returned.
    auto mark = [&] {
        auto data = instrument->LockData();
        part->m_Redraw[PART_REDRAW_SOUND] = 1;
        part->m_Redraw[PART_REDRAW_VALUE] = 1;
        instrument->MarkPartChanged(partIndex);
    };
    switch (yy) {
    case 0x06:
        // With three data bytes the reply holds a complete sound, bank MSB, bank LSB and program
        // in m[10] to m[12], applied in one step. With fewer, only the bank MSB is taken.
        if (!Has(n, 12)) {
            instrument->InjectShortMessage(part, PART_PARAMETER_BANK_MSB, v, partIndex, subPart);
        } else {
            auto data = instrument->LockData();
            part->SetReceivedSound(-1, true, true, m[12], m[10], m[11], instrument, m_pApp);
        }
        break;
    case 0x07:
        instrument->InjectShortMessage(part, PART_PARAMETER_BANK_LSB, v, partIndex, subPart);
        mark();
        break;
    case 0x08:
        instrument->InjectShortMessage(part, PART_PARAMETER_PROGRAM, v, partIndex, subPart);
        mark();
        break;
    case 0x09:
        instrument->InjectShortMessage(part, 7, v, partIndex, subPart);
        mark();
        break;
    case 0x0A:
        instrument->InjectShortMessage(part, 10, v, partIndex, subPart);
        mark();
        break;
    case 0x29: {
        // The old value must be read before the injection; afterwards there would be nothing to
        // compare, and an unchanged value should cause no redraw.
        const int before = part->GetControllerValue(129, subPart, nullptr, true);
        instrument->InjectShortMessage(part, 129, v, partIndex, subPart);
        if (before != v)
            mark();
        break;
    }
    case 0x2A: {
        static constexpr int kAssignments[6] = {QL_CODE_MFX_1, QL_CODE_MFX_2, -1,
                                                QL_CODE_MFX_A, QL_CODE_MFX_B, QL_CODE_MFX_C};
        // The value is an index into the table, so the range test comes first. Value 2 has no unit
        // and is ignored, as are values above 5.
        if (v > 5 || kAssignments[v] < 0)
            break;
        instrument->InjectShortMessage(part, 42, kAssignments[v], partIndex, subPart);
        mark();
        break;
    }
    default:
        if (yy >= 0x44 && yy <= 0x4B) {
            bool groupModified = false;
            {
                CPartLutLock lock(lut);
                // One reply may carry several neighbouring values: address 0x46 with three data
                // bytes fills entries 156, 157 and 158 from m[10] to m[12]. The run ends at entry
                // 161, so extra bytes cannot reach other entries.
                for (int i = 10, entry = 154 + (yy - 0x44); Has(n, i) && entry <= 161; ++i, ++entry) {
                    // Entry 154 is a switch and is reduced to 0 or 1; the others are stored as
                    // received. Only a reply that includes this switch marks the part as modified.
                    const BYTE value = entry == 154 ? (m[i] == 1 ? 1 : 0) : m[i];
                    lut->DefaultSubPart.ReceivedValues[entry] = value;
                    groupModified = groupModified || entry == 154;
                }
            }
            // The table's lock ended with the block above, so the two locks are not held together
            // here.
            auto data = instrument->LockData();
            if (groupModified)
                instrument->MarkPartModified(partIndex);
            part->m_Redraw[PART_REDRAW_EFFECT] = 1;  // the part's EQ changed
        }
        break;
    }
    // The cases above leave with break, not return, so that each path through the switch reaches
    // this line and lowers the counter.
    instrument->m_BusyCounter.fetch_sub(1);
    return 0;
}
