/*
 * Holds the state of one part of an instrument and carries its changes to the instrument. Current
 * values live in a PART_LUT, whose sub-tables keep a received half and a defined half; access to
 * its values is guarded by CPartLutLock. Incoming values pass through AdaptControllerValue and the
 * patch setters, while edits go through SetControllerValue, which raises redraw flags that
 * TakePageRefresh later consumes. Outgoing values are packed into messages for the owner's input
 * thread, or sent through the owner and its arranger model. Without a table or an owner, methods
 * fall back to defaults or do nothing.
 */
#include "app/instruments/CInstrumentPart.h"

#include <algorithm>
#include <cstdlib>

#include "app/instruments/CArrangerModel.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CSubstitute.h"
#include "app/instruments/InstrumentPause.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SysExAddressMaps.h"
#include "app/shared/OperationMode.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "suite/PartParameters.h"

namespace {

// Packs a patch into one integer: program in the low byte, bank MSB in the next, bank LSB above
// it. Program 5 with MSB 121 and LSB 3 gives 0x037905. Unpack reverses this, so both must keep the
// same layout.
int PackKey(int program, int msb, int lsb)
{
    return (lsb & 0xFF) << 16 | (msb & 0xFF) << 8 | (program & 0xFF);
}

bool ValidEntry(int entry)
{
    return entry >= 0 && entry < LUT_ENTRIES;
}

// Works without an application object too, so callers can pass a null app and still get the user's
// answer.
int Ask(CInstrumentApplication* app, const char* text, UINT style)
{
    return app ? app->ShowMessageBox(text, style) : AfxMessageBox(text, style);
}

// The sub-table that GetControllerValue and AdaptControllerValue use: the default one for a
// negative sub-part, else the part's sub-table for it.
SUBPART_LUT* ValueSubTable(PART_LUT* lut, int subPart)
{
    return subPart < 0 ? &lut->DefaultSubPart : PartLutGetSubPart(lut, subPart);
}

} // namespace

CInstrumentPart::CInstrumentPart()
{
    ResetState();
}

CInstrumentPart::~CInstrumentPart()
{
    FreeFilters();
    ResetState();
}

// Leaves the filters and the lookup table alone; callers that want those reset handle them
// separately. The constructor, the destructor, Clear and Reinitialise share it.
void CInstrumentPart::ResetState()
{
    m_State = 0;
    // Raising all seven flags makes the first refresh of either page report that it must redraw.
    for (int i = 0; i <= 6; ++i)
        m_Redraw[i] = 1;
    // The slots are bank MSB, bank LSB and program. 0xFF lies outside the 0 to 127 that
    // SetControllerValue accepts, so it marks a byte that has not arrived yet.
    m_Patch[0] = m_Patch[1] = m_Patch[2] = 0xFF;
    m_OutputPort[0] = m_OutputPort[1] = 0;
    m_MfxModule[0] = 0;
    m_MfxModule[1] = 1;
    m_EffectUnit.Reset();
}

void CInstrumentPart::Clear()
{
    FreeFilters();
    ResetState();
}

// Resets the part but keeps its table; of the table only the drum flag may change. With mark set,
// the part pane and the owner are told about the change as well.
void CInstrumentPart::Reinitialise(CInstrumentApplication* app, bool mark)
{
    if (PART_LUT* lut = GetPartLut()) {
        CPartLutLock lock(lut);
        // The part with index 9, shown to users as part 10, keeps a drum flag of 1; on the other
        // parts the flag is cleared.
        if (!(m_Index == 9 && lut->DrumFlag == 1))
            lut->DrumFlag = 0;
    }
    ResetState();
    if (mark) {
        if (app)
            app->SetPartPaneDirty();
        if (m_pOwner)
            m_pOwner->MarkPartChanged(m_Index);
    }
}

// Gives each list filter an array with one flag per list entry, all switched on. A count of zero
// or less leaves that slot null with a count of 0, which the filter tests read as not filtering.
void CInstrumentPart::AllocateFilters(int categories, int first, int moduleCategories, int banks, int seventh,
                                      int sixth, int favorites)
{
    FreeFilters();
    // The slot order differs from the parameter order: favorites goes to slot 4 and seventh to
    // slot 6. The Is...FilterActive methods rely on these slot numbers.
    const int counts[PART_FILTERS] = {categories, first, moduleCategories, banks, favorites, sixth, seventh};
    for (int f = 0; f < PART_FILTERS; ++f) {
        if (counts[f] <= 0)
            continue;
        // Memory comes from malloc because FreeFilters releases it with free; the two must change
        // together.
        m_Filters[f] = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * static_cast<size_t>(counts[f])));
        if (!m_Filters[f])
            continue;
        std::fill(m_Filters[f], m_Filters[f] + counts[f], 1);
        // The count is set after the allocation has succeeded, so a failed slot stays null with a
        // count of 0.
        m_FilterCounts[f] = counts[f];
    }
}

// Can be called repeatedly: freeing null does nothing, and each pointer is nulled and its count
// zeroed after release.
void CInstrumentPart::FreeFilters()
{
    for (int f = 0; f < PART_FILTERS; ++f) {
        std::free(m_Filters[f]);
        m_Filters[f] = nullptr;
        m_FilterCounts[f] = 0;
    }
}

namespace {
// A filter is active once at least one entry is switched off. A null array counts as nothing
// switched off.
bool AnyOff(const std::int32_t* flags, int count)
{
    return flags && std::any_of(flags, flags + count, [](std::int32_t f) { return f == 0; });
}
} // namespace

// Tells a page whether it must redraw and consumes the flags behind that answer, so asking twice
// can give true and then false. Other view kinds get false and leave the flags untouched.
bool CInstrumentPart::TakePageRefresh(int viewKind)
{
    if (viewKind == VIEW_KIND_PART_MAIN) {
        // The effect flag concerns both pages. The main page reads it without clearing it, and the
        // misc page is the one that takes it down.
        bool dirty = m_Redraw[PART_REDRAW_EFFECT].load() != 0;
        // The exchange stands left of the || so that it runs for each flag. With dirty first,
        // short-circuiting would leave later flags raised and cause another redraw.
        for (int flag : {PART_REDRAW_MAIN_PAGE, PART_REDRAW_SOUND, PART_REDRAW_CONTROLLER, PART_REDRAW_VALUE,
                         PART_REDRAW_SUBSTITUTE})
            dirty = m_Redraw[flag].exchange(0) != 0 || dirty;
        return dirty;
    }
    if (viewKind == VIEW_KIND_PART_MISC) {
        // Stored in a variable first, so that both flags are cleared even when the effect flag
        // alone already decides the result.
        const bool misc = m_Redraw[PART_REDRAW_MISC_PAGE].exchange(0) != 0;
        return m_Redraw[PART_REDRAW_EFFECT].exchange(0) != 0 || misc;
    }
    return false;
}

// Tests slot 2, which AllocateFilters sizes from moduleCategories, and not slot 0, which holds
// categories.
bool CInstrumentPart::IsCategoryFilterActive() const
{
    return AnyOff(m_Filters[2], m_FilterCounts[2]);
}

bool CInstrumentPart::IsBankFilterActive() const
{
    return AnyOff(m_Filters[3], m_FilterCounts[3]);
}

bool CInstrumentPart::IsFavoriteFilterActive() const
{
    return AnyOff(m_Filters[4], m_FilterCounts[4]);
}

int CInstrumentPart::GetRxChannel() const
{
    return GetRxChannelForKind(m_Kind);
}

// Maps a part kind to the table entry that holds its channel. Style and tone parts share one
// entry; -1 means the kind has no channel.
int CInstrumentPart::RxChannelEntry(int kind)
{
    if (kind == PART_KIND_SONG)
        return PART_PARAMETER_CHANNEL_SONG;
    if (kind == PART_KIND_STYLE || kind == PART_KIND_TONE)
        return PART_PARAMETER_CHANNEL_STYLE_TONE;
    return -1;
}

// Reads the defined channel from the default sub-table, since the channel belongs to the whole
// part and not to a sub-part. Returns -1 for a kind without a channel, after a message box, and
// also, silently, when there is no table.
int CInstrumentPart::GetRxChannelForKind(int kind) const
{
    const int entry = RxChannelEntry(kind);
    if (entry < 0) {
        AfxMessageBox("Cannot determine the MIDI channel of a part.", MB_OK | MB_ICONERROR);
        return -1;
    }
    PART_LUT* lut = GetPartLut();
    if (!lut)
        return -1;
    CPartLutLock lock(lut);
    return lut->DefaultSubPart.DefinedValues[entry];
}

// Reception counts as on when the stored value is exactly 1. Without a table the low byte of the
// controller's default decides. PART_KIND_OTHER is quietly off, while an unknown kind also raises
// a message box.
bool CInstrumentPart::IsRxEnabled(int kind) const
{
    int entry;
    if (kind == PART_KIND_SONG)
        entry = PART_PARAMETER_RX_SONG;
    else if (kind == PART_KIND_STYLE || kind == PART_KIND_TONE)
        entry = PART_PARAMETER_RX_STYLE_TONE;
    else if (kind == PART_KIND_OTHER)
        return false;
    else {
        AfxMessageBox("Critical error.\nCannot determine the GS\nstatus of a part", MB_OK | MB_ICONERROR);
        return false;
    }
    PART_LUT* lut = GetPartLut();
    if (!lut)
        return (Controller4Parts[entry].Default & 0xFF) == 1;
    CPartLutLock lock(lut);
    return lut->DefaultSubPart.DefinedValues[entry] == 1;
}

// Stores the value in the default sub-table without raising redraw flags or telling the
// instrument. Values outside 0 to 127 are logged and dropped, because the cast to a byte would
// otherwise cut them silently.
void CInstrumentPart::SetRxEnabled(int value, int kind)
{
    int entry;
    if (kind == PART_KIND_SONG)
        entry = PART_PARAMETER_RX_SONG;
    else if (kind == PART_KIND_STYLE || kind == PART_KIND_TONE)
        entry = PART_PARAMETER_RX_STYLE_TONE;
    else
        return;
    PART_LUT* lut = GetPartLut();
    if (!lut)
        return;
    if (value < 0 || value > 127) {
        LogWrite(LogCategory::Midi, "Part %d: MIDI Rx value %d refused (a data byte holds 0 to 127)", m_Index + 1, value);
        return;
    }
    CPartLutLock lock(lut);
    lut->DefaultSubPart.DefinedValues[entry] = static_cast<BYTE>(value);
}

// No lock is held on return, so a caller that reads or writes through the pointer must take
// CPartLutLock itself.
SUBPART_LUT* CInstrumentPart::GetSubPartLut(int subPart) const
{
    PART_LUT* lut = GetPartLut();
    return lut ? PartLutGetSubPart(lut, subPart) : nullptr;
}

void CInstrumentPart::SetOutputPort(int a, int b)
{
    m_OutputPort[0] = a;
    m_OutputPort[1] = b;
}

// The arguments are stored in reverse: a goes to slot 1 and b to slot 0. SetMfxModule(1, 0)
// therefore gives the same state as ResetState.
void CInstrumentPart::SetMfxModule(int a, int b)
{
    m_MfxModule[0] = b;
    m_MfxModule[1] = a;
}

namespace {
// Splits a PackKey value back into its bytes; a null pointer skips that byte. 0x037905 gives
// program 5, MSB 121 and LSB 3.
void Unpack(int key, int* program, int* msb, int* lsb)
{
    if (program)
        *program = key & 0xFF;
    if (msb)
        *msb = (key >> 8) & 0xFF;
    if (lsb)
        *lsb = (key >> 16) & 0xFF;
}
} // namespace

// Without a table the three bytes of LUT_KEY_NONE are returned, so callers still get defined
// output.
void CInstrumentPart::GetReceivedPatch(int subPart, int* program, int* bankMSB, int* bankLSB) const
{
    int key = LUT_KEY_NONE;
    if (PART_LUT* lut = GetPartLut()) {
        CPartLutLock lock(lut);
        key = PartLutGetSubPart(lut, subPart)->ReceivedKey;
    }
    Unpack(key, program, bankMSB, bankLSB);
}

void CInstrumentPart::GetDefinedPatch(int subPart, int* program, int* bankMSB, int* bankLSB) const
{
    int key = LUT_KEY_NONE;
    if (PART_LUT* lut = GetPartLut()) {
        CPartLutLock lock(lut);
        key = PartLutGetSubPart(lut, subPart)->DefinedKey;
    }
    Unpack(key, program, bankMSB, bankLSB);
}

namespace {
// Writes the key, the three value bytes and their flags under one lock, so a reader holding the
// lock cannot see a key that disagrees with its bytes. The packed key is returned even when there
// is no table to store it in.
int SetPatchHalf(PART_LUT* lut, int subPart, int program, int msb, int lsb, bool received)
{
    int key = PackKey(program, msb, lsb);
    if (!lut)
        return key;
    CPartLutLock lock(lut);
    SUBPART_LUT* sub = PartLutGetSubPart(lut, subPart);
    BYTE* values = received ? sub->ReceivedValues : sub->DefinedValues;
    BYTE* flags = received ? sub->ReceivedFlags : sub->DefinedFlags;
    (received ? sub->ReceivedKey : sub->DefinedKey) = key;
    values[PART_PARAMETER_PROGRAM] = static_cast<BYTE>(program);
    values[PART_PARAMETER_BANK_MSB] = static_cast<BYTE>(msb);
    values[PART_PARAMETER_BANK_LSB] = static_cast<BYTE>(lsb);
    flags[PART_PARAMETER_PROGRAM] = flags[PART_PARAMETER_BANK_MSB] = flags[PART_PARAMETER_BANK_LSB] = 1;
    return key;
}
} // namespace

int CInstrumentPart::SetReceivedPatch(int program, int bankMSB, int bankLSB, int subPart)
{
    return SetPatchHalf(GetPartLut(), subPart, program, bankMSB, bankLSB, true);
}

int CInstrumentPart::SetDefinedPatch(int program, int bankMSB, int bankLSB, int subPart)
{
    return SetPatchHalf(GetPartLut(), subPart, program, bankMSB, bankLSB, false);
}

// Records a sound in the received half, the defined half or both. The redraw flags and change
// notices belong to the received case; a call with asDefined alone updates the table silently.
// False means that the part has no table.
bool CInstrumentPart::SetReceivedSound(int subPart, bool asReceived, bool asDefined, int program, int bankMSB,
                                       int bankLSB, CInstrument* instrument, CInstrumentApplication* app)
{
    PART_LUT* lut = GetPartLut();
    if (!lut)
        return false;
    // Bank MSB 111 and 127 mean drums whatever the LSB, but MSB 120 does so with LSB 0 alone:
    // 120/0 gives 1 and 120/1 gives 0.
    BYTE drum = (bankMSB == 111 || bankMSB == 127 || (bankMSB == 120 && bankLSB == 0)) ? 1 : 0;
    if (asDefined) {
        // Called before the lock below is taken, as SetDefinedPatch takes the same lock itself.
        SetDefinedPatch(program, bankMSB, bankLSB, subPart);
        CPartLutLock lock(lut);
        lut->DrumFlag = drum;
    }
    if (asReceived) {
        SetReceivedPatch(program, bankMSB, bankLSB, subPart);
        {
            // The inner block releases the table before the application and the instrument are
            // notified.
            CPartLutLock lock(lut);
            lut->DrumFlag = drum;
        }
        m_Redraw[PART_REDRAW_SOUND] = 1;
        m_Redraw[PART_REDRAW_VALUE] = 1;
        if (app)
            app->SetPartPaneDirty();
        if (instrument)
            instrument->MarkPartChanged(m_Index);
    }
    return true;
}

// Replaces the key alone; the separate program and bank bytes and their defined flags keep their
// earlier values.
void CInstrumentPart::SetDefinedKeyFromSubstitute(const CSubstitute* substitute, bool mark, int subPart)
{
    PART_LUT* lut = GetPartLut();
    if (!lut || !substitute)
        return;
    {
        CPartLutLock lock(lut);
        PartLutGetSubPart(lut, subPart)->DefinedKey = substitute->m_SelectedSound;
    }
    if (mark)
        m_Redraw[PART_REDRAW_SOUND] = m_Redraw[PART_REDRAW_CONTROLLER] = m_Redraw[PART_REDRAW_SUBSTITUTE] = 1;
}

// Reads one value from the received or the defined half. The optional flag turns 0 just for a
// defined value whose entry is not marked defined; received values and the defaults used without a
// table report 1. An invalid entry returns 0 and leaves the flag as the caller had it.
int CInstrumentPart::GetControllerValue(int entry, int subPart, int* definedFlag, bool received) const
{
    if (!ValidEntry(entry)) {
        AfxMessageBox("Invalid controller processed!", MB_OK | MB_ICONERROR);
        return 0;
    }
    if (definedFlag)
        *definedFlag = 1;
    PART_LUT* lut = GetPartLut();
    if (!lut)
        return Controller4Parts[entry].Default & 0xFF;
    CPartLutLock lock(lut);
    const SUBPART_LUT* sub = ValueSubTable(lut, subPart);
    if (received)
        return sub->ReceivedValues[entry];
    if (definedFlag && sub->DefinedFlags[entry] == 0)
        *definedFlag = 0;
    return sub->DefinedValues[entry];
}

// Stores a defined value and, if it differs from the old one and mark is set, raises the redraws
// listed in the controller's ChangeFlags. The entry's DefinedFlags byte is not touched here.
void CInstrumentPart::SetControllerValue(int entry, int subPart, int value, bool mark)
{
    if (!ValidEntry(entry)) {
        AfxMessageBox("Invalid controller processed!", MB_OK | MB_ICONERROR);
        return;
    }
    PART_LUT* lut = GetPartLut();
    if (!lut)
        return;
    if (value < 0 || value > 127) {
        LogWrite(LogCategory::Midi, "Part %d: value %d of \"%s\" refused (a data byte holds 0 to 127)", m_Index + 1,
                 value, Controller4Parts[entry].Name);
        return;
    }
    bool changed;
    {
        CPartLutLock lock(lut);
        SUBPART_LUT* sub = subPart < 0 ? &lut->DefaultSubPart : PartLutGetSubPart(lut, subPart);
        // Bank bytes are remembered in m_Patch and do not change the key by themselves. The buffer
        // belongs to the part, so all its sub-parts share it.
        if (entry == PART_PARAMETER_BANK_MSB)
            m_Patch[0] = static_cast<BYTE>(value);
        else if (entry == PART_PARAMETER_BANK_LSB)
            m_Patch[1] = static_cast<BYTE>(value);
        else if (entry == PART_PARAMETER_PROGRAM) {
            // The program completes the patch, so bank bytes must be set before it. After MSB 121
            // and LSB 3, program 5 gives key 0x037905; with no bank bytes since the reset it gives
            // 0xFFFF05.
            m_Patch[2] = static_cast<BYTE>(value);
            sub->DefinedKey = PackKey(m_Patch[2], m_Patch[0], m_Patch[1]);
        }
        // The comparison has to precede the store, or no change would ever be seen.
        changed = value != sub->DefinedValues[entry];
        sub->DefinedValues[entry] = static_cast<BYTE>(value);
    }
    if (mark && changed) {
        // Bit 16 asks for a sound redraw and bit 17 for a controller redraw. Any of the low four
        // bits asks for a value redraw and also reports the part to its owner.
        unsigned flags = Controller4Parts[entry].ChangeFlags;
        if (flags & (1u << 16))
            m_Redraw[PART_REDRAW_SOUND] = 1;
        if (flags & (1u << 17))
            m_Redraw[PART_REDRAW_CONTROLLER] = 1;
        if (flags & 0xFu) {
            m_Redraw[PART_REDRAW_VALUE] = 1;
            if (m_pOwner)
                m_pOwner->MarkPartChanged(m_Index);
        }
    }
}

// For a relative controller, turns an incoming value into a shift of the defined one, so that the
// part keeps its own level while following the movement. Other controllers, and parts without a
// table, get the value back unchanged.
int CInstrumentPart::AdaptControllerValue(int entry, int subPart, int value)
{
    if (!ValidEntry(entry)) {
        AfxMessageBox("Invalid controller processed!", MB_OK | MB_ICONERROR);
        return value;
    }
    PART_LUT* lut = GetPartLut();
    if (Controller4Parts[entry].Relative == 0 || !lut)
        return value;
    CPartLutLock lock(lut);
    SUBPART_LUT* sub = ValueSubTable(lut, subPart);
    int received = sub->ReceivedValues[entry];
    bool defined = sub->DefinedFlags[entry] != 0;
    int result = value;
    // With 100 defined and 64 received last, an incoming 70 gives 100 + (70 - 64) = 106. The first
    // value to arrive has nothing to be compared with, so the defined value stands.
    if (defined)
        result = received == LUT_UNSET ? sub->DefinedValues[entry] : sub->DefinedValues[entry] + (value - received);
    // A large move can leave the data byte range: 120 defined and a step from 64 to 127 gives 183,
    // which is held at 127.
    result = std::clamp(result, 0, 127);
    // Only the 7-bit value goes into the table; bit 7 of the result marks an entry not defined.
    sub->DefinedValues[entry] = static_cast<BYTE>(result);
    // Becomes the reference for the next call, so each step is measured from the value received
    // before it.
    sub->ReceivedValues[entry] = static_cast<BYTE>(std::clamp(value, 0, 127));
    // An incoming 70 for an undefined entry is stored as 70 but returned as 198.
    if (!defined)
        result |= 0x80;
    return result;
}

// Looks up the sound through the owner. The key is preset to -1, so it stays that way on each
// early return.
SOUND_TYPE* CInstrumentPart::GetSoundName(int subPart, int* key) const
{
    if (key)
        *key = -1;
    PART_LUT* lut = GetPartLut();
    if (!lut || !m_pOwner)
        return nullptr;
    int count;
    {
        CPartLutLock lock(lut);
        count = lut->SubPartCount;
    }
    // A sub-part the part lacks names nothing.
    if (count > 0 && subPart >= count)
        return nullptr;
    // A part without sub-parts is asked for as -1, whatever sub-part the caller named. The lock
    // has already been released at this point.
    return m_pOwner->FindPartSound(m_Index, count > 0 ? subPart : -1, key);
}

// Returns the index of the first substitute that matches instrument, part and sub-part, or -1 if
// there is none or no list.
int CInstrumentPart::FindSubstitution(CSubstituteList* song, int instrumentId, int partIndex, int subPart)
{
    if (!song)
        return -1;
    auto matches = [&](int i) {
        const CSubstitute& s = song->m_Substitutes[static_cast<size_t>(i)];
        return s.m_InstrumentId == instrumentId && s.m_PartIndex == partIndex && s.m_SubPart == subPart;
    };
    int count = static_cast<int>(song->m_Substitutes.size());
    // The remembered index is a hint: the list may have shrunk or changed since, so both its range
    // and its content are checked before it is used.
    if (m_SubstitutionCache >= 0 && m_SubstitutionCache < count && matches(m_SubstitutionCache))
        return m_SubstitutionCache;
    for (int i = 0; i < count; ++i) {
        if (matches(i)) {
            m_SubstitutionCache = i;
            return i;
        }
    }
    return -1;
}

// Walks back from start, counting start itself, until n visible sounds have been passed. With all
// sounds visible, start 10 and n 3 give index 8. Reaching the front first gives 0, and a start
// beyond the end begins at the last entry.
int CInstrumentPart::StepBackInSoundList(SOUND_TYPE** sounds, int count, int start, int n) const
{
    if (!sounds || count <= 0)
        return 0;
    bool drum = false;
    if (PART_LUT* lut = GetPartLut()) {
        CPartLutLock lock(lut);
        drum = lut->DrumFlag == 1;
    }
    int shown = 0;
    for (int i = std::min(start, count - 1); i >= 0; --i) {
        // For a drum part each entry counts, whatever its Shown flag, and null entries count too.
        if (drum || (sounds[i] && sounds[i]->Shown == 1))
            ++shown;
        if (shown == n)
            return i;
    }
    return 0;
}

// Changes the part's channel after asking the user, then refreshes the owner's maps and, if
// wanted, sends the change. With init set, the value is stored even if equal and the refresh steps
// are skipped. Channels are 0 to 15 here and shown as 1 to 16.
void CInstrumentPart::SetRxChannel(int channel, int kind, bool send, bool init, CInstrumentApplication* app)
{
    CInstrument* owner = m_pOwner;
    if (!owner)
        return;
    // A kind of 4 stands for the part's own kind. If that has no channel, the call ends quietly
    // instead of reporting an internal error.
    int k = kind == 4 ? GetKind() : kind;
    if (kind == 4 && k == PART_KIND_OTHER)
        return;
    if (k != PART_KIND_SONG && k != PART_KIND_STYLE && k != PART_KIND_TONE) {
        Ask(app, "Internal Error 23", MB_OK | MB_ICONERROR);
        return;
    }
    if (channel < 0 || channel > 15) {
        LogWrite(LogCategory::Midi, "Part %d of %s %s: MIDI channel %d refused", m_Index + 1,
                 owner->m_MakerName.GetString(), owner->m_ModelName.GetString(), channel + 1);
        return;
    }
    int entry = k == PART_KIND_SONG ? PART_PARAMETER_CHANNEL_SONG : PART_PARAMETER_CHANNEL_STYLE_TONE;
    // Read before the new channel is written, because the old one is needed below to rebuild its
    // map.
    int stored = GetControllerValue(entry, -1, nullptr, false);
    if (channel == stored && !init)
        return;
    // No question is asked while the application is starting up. Without an application object the
    // question does appear.
    if (!app || !app->IsStartingUp()) {
        CString name;
        owner->GetPartName(m_Index, app ? app->GetOperationMode() : OPERATION_MODE_STYLES_INSTRUMENT, &name);
        CString question;
        question.Format("Do you want to set the MIDI Rx channel\nof the part %s in the %s %s\nto channel %d?",
                        name.GetString(), owner->m_MakerName.GetString(), owner->m_ModelName.GetString(), channel + 1);
        if (Ask(app, question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    if (PART_LUT* lut = GetPartLut()) {
        CPartLutLock lock(lut);
        lut->DefaultSubPart.DefinedValues[entry] = static_cast<BYTE>(channel);
    }
    if (!init) {
        owner->UpdatePartEnables(m_Index, app ? app->GetOperationMode() : OPERATION_MODE_STYLES_INSTRUMENT);
        // The part leaves one channel and joins another, so both maps are rebuilt, after the table
        // holds the new channel. A stored value outside 0 to 15 has no map to rebuild.
        if (stored >= 0 && stored <= 15)
            owner->BuildChannelPartMap(stored);
        owner->BuildChannelPartMap(channel);
    }
    if (send && owner->IsArrangerQL()) {
        int code = 0;
        // The message code follows the kind, but is set only if the owner also counts the part in
        // that group; otherwise nothing is sent.
        if (k == PART_KIND_TONE && owner->IsTonePart(m_Index, nullptr))
            code = 416;
        else if (k == PART_KIND_STYLE && owner->IsStylePart(m_Index))
            code = 419;
        else if (k == PART_KIND_SONG && owner->IsSongPart(m_Index))
            code = 422;
        if (code) {
            // The group's sender takes the entry as the one part to send (-1: the whole group).
            PARAMETER_MESSAGE_TYPE message;
            ParameterMessageInit(&message);
            message.Kind = code;
            owner->SendPartParameterFull(m_Index, -1, m_Index, -1, nullptr, &message, app);
        }
    }
    if (!init) {
        m_ChannelChanged = 1;
        if (owner->IsArrangerQL())
            owner->MarkPartChanged(m_Index);
        if (app)
            app->UpdatePartPane(owner->m_TypeId, m_Index);
    }
}

// Mode 1 writes the settings to the report file and mode 0 sends them to the instrument; any other
// mode does nothing and returns true. False means that the part cannot be handled: no instrument,
// input thread, table or usable kind, or mode 1 without a file.
bool CInstrumentPart::SendSettings(CInstrumentApplication* app, FILE* report, CInstrument* instrument, int subPart,
                                   int mode, int entry, int option)
{
    CInstrument* inst = instrument ? instrument : m_pOwner;
    PART_LUT* lut = GetPartLut();
    if (!inst || !inst->GetInputThread() || m_Kind == PART_KIND_OTHER || m_Kind == PART_KIND_UNSET || !lut)
        return false;
    CArrangerModel* ql = inst->ArrangerModel();
    if (mode == 1) {
        if (!report)
            return false;
        if (ql)
            ql->SendSinglePartParameter(this, subPart, entry, 1, report, static_cast<DWORD>(option), app);
        return true;
    }
    if (mode != 0)
        return true;
    if (ql) {
        int operationMode = app ? app->GetOperationMode() : OPERATION_MODE_STYLES_INSTRUMENT;
        // A style part uses the song entries while the application runs in
        // OPERATION_MODE_STYLES_THRU, and the style and tone entries otherwise.
        bool song =
            m_Kind == PART_KIND_SONG || (m_Kind == PART_KIND_STYLE && operationMode == OPERATION_MODE_STYLES_THRU);
        int rxEntry = song ? PART_PARAMETER_RX_SONG : PART_PARAMETER_RX_STYLE_TONE;
        int channelEntry = song ? PART_PARAMETER_CHANNEL_SONG : PART_PARAMETER_CHANNEL_STYLE_TONE;
        // Channels take 0 to 15, so 16 is free to stand for reception switched off.
        int value = GetControllerValue(rxEntry, -1, nullptr, false) == 0 ? 16
                                                                          : GetControllerValue(channelEntry, -1, nullptr, false);
        PARAMETER_MESSAGE_TYPE message;
        ParameterMessageInit(&message);
        message.Kind = 402;
        message.Value1 = PartAddressBase(m_Kind);
        message.Value2 = m_Number;
        message.Value3 = 2;
        inst->SendPartParameterFull(m_Index, -1, -1, value, nullptr, &message, app);
    }
    // Pauses separate the steps: channel first, then the sound, then the remaining parameters.
    InstrumentPause(20);
    if (ql) {
        // The sound the active sub-part plays, as the instrument names it.
        int key;
        {
            // The lock covers just the lookup. The key is copied out so that the table is free
            // during the sending and the pauses below.
            CPartLutLock lock(lut);
            key = inst->GetSubTableSound(lut, PartLutGetSubPart(lut, -1), m_Kind).Key;
        }
        ql->SetPartSound(this, key, app);
        InstrumentPause(20);
        ql->SendSinglePartParameter(this, subPart, -1, 0, nullptr, static_cast<DWORD>(option), app);
        InstrumentPause(20);
    }
    // Effect and equaliser settings go out for the part as a whole, so a call for one sub-part
    // skips them. Tone parts have none sent here.
    if (subPart == -1) {
        if (ql && m_Kind != PART_KIND_TONE) {
            if (option & 0x200)
                ql->UpdatePartEffect(this, app);
            // A negative result means that the part has no byte in this address block, and the
            // equaliser message is then left out.
            int system = PartToSystemAddressByte(m_Index, 0x18);
            if ((option & 0x1000) && system >= 0) {
                const PART_PARAMETER_TYPE& eq = Controller4Parts[PART_PARAMETER_EQ_ENABLED];
                PARAMETER_MESSAGE_TYPE message;
                ParameterMessageInit(&message);
                message.Kind = 450;
                message.Value1 = eq.OwnAddress[0];  // 18 00 <part's byte> <offset>
                message.Value2 = eq.OwnAddress[1];
                message.Value3 = system;
                message.Value4 = eq.OwnAddress[3];
                inst->SendPartParameterFull(m_Index, -1, PART_PARAMETER_EQ_ENABLED,
                                            GetControllerValue(PART_PARAMETER_EQ_ENABLED, -1, nullptr, false), nullptr,
                                            &message, app);
            }
        }
        InstrumentPause(20);
    } else {
        InstrumentPause(20);
    }
    return true;
}

// Sends a table command to the input thread and waits for its answer on the given event. Creating
// uses event 0, removing a sub-part event 1 and freeing event 2. A timeout is logged but not
// reported to the caller.
void CInstrumentPart::PostTableCommand(int command, int value, int event)
{
    if (!m_pOwner || !m_pOwner->GetInputThread())
        return;
    // Stays -1 without a table or for a kind without a channel, and then travels as 0xFF in the
    // message.
    int channel = -1;
    if (PART_LUT* lut = GetPartLut()) {
        CPartLutLock lock(lut);
        if (m_Kind == PART_KIND_SONG)
            channel = lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CHANNEL_SONG];
        else if (m_Kind == PART_KIND_STYLE || m_Kind == PART_KIND_TONE)
            channel = lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CHANNEL_STYLE_TONE];
    }
    // Must come before the post: an old signal would end the wait at once, and a reset after
    // posting could wipe out a quick answer.
    m_Events[event].ResetEvent();
    // The value sits above the channel byte: value 4 on channel 9 gives 0x409. The other word
    // carries the part index from bit 16 up and the command below it.
    WPARAM wParam = static_cast<WPARAM>(value) << 8 | static_cast<WPARAM>(channel & 0xFF);
    LPARAM lParam = static_cast<LPARAM>(m_Index & 0xFFF) << 16 | command;
    if (!m_pOwner->PostToInput(TM_IN_LUT_SET, wParam, lParam))
        return;
    // A bounded wait: the user-interface thread keeps serving boxes meanwhile.
    const DWORD bound = CInstrument::GetTableWaitBound();
    if (WaitForSingleObject(&m_Events[event], bound) != WAIT_OBJECT_0)
        LogWrite(LogCategory::Midi, "%s: table command %d of part %d not answered within %u ms",
                 m_pOwner->m_ModelName.GetString(), command, m_Index + 1, bound);
}

// Each command waits for its answer, so the reset has normally finished before the new sub-parts
// are requested.
void CInstrumentPart::CreateSubParts(int count, bool resetFirst)
{
    if (resetFirst)
        ResetInputTable();
    PostTableCommand(LUT_COMMAND_CREATE_SUB_PARTS, count, 0);
}

void CInstrumentPart::DeleteSubPart(int subPart)
{
    if (subPart < 0)
        return;
    PostTableCommand(LUT_COMMAND_REMOVE_SUB_PART, subPart, 1);
}

void CInstrumentPart::ResetInputTable()
{
    PostTableCommand(LUT_COMMAND_FREE_SUB_PARTS, 0, 2);
}

// Posts the same command as ResetInputTable and shares its event, but passes LUT_FREE_KEEP_SENT as
// the value.
void CInstrumentPart::ReleaseInputTable()
{
    PostTableCommand(LUT_COMMAND_FREE_SUB_PARTS, LUT_FREE_KEEP_SENT, 2);
}

// Queues one value for the input thread and keeps it in the matching substitute. Returns 0 once
// handed on, 1 without an owner, 2 without an input thread and 3 without a valid channel; in the
// last three cases the substitute is not updated.
int CInstrumentPart::PostValue(int entry, int value, CSubstituteList* song, int partIndex, int subPart)
{
    if (!m_pOwner)
        return 1;
    if (!m_pOwner->GetInputThread())
        return 2;
    int channel = GetRxChannel();
    if (channel < 0 || channel > 15) {
        LogWrite(LogCategory::Midi, "Part %d of %s %s has no MIDI channel (%d): value of entry %d not posted",
                 m_Index + 1, m_pOwner->m_MakerName.GetString(), m_pOwner->m_ModelName.GetString(), channel, entry);
        return 3;
    }
    int kind;
    LPARAM lParam;
    if (entry == PART_PARAMETER_PROGRAM) {
        kind = PART_MESSAGE_PROGRAM;
        // Programs and keys sit above a 4-bit channel: program 5 on channel 9 becomes 0x59.
        lParam = static_cast<LPARAM>(value & 0xFF) << 4 | channel;
    } else if (entry == LUT_ENTRY_PATCH_KEY || entry == LUT_ENTRY_PLAYING_KEY) {
        kind = entry == LUT_ENTRY_PATCH_KEY ? PART_MESSAGE_PATCH_KEY : PART_MESSAGE_PLAYING_KEY;
        lParam = static_cast<LPARAM>(value & 0xFFFFFF) << 4 | channel;
    } else {
        kind = PART_MESSAGE_CONTROLLER;
        // A controller needs room for its entry number, so the channel moves to bit 24, with 12
        // bits each for entry and value. Channel 2, entry 7 and value 100 give 0x02007064.
        lParam = static_cast<LPARAM>(channel) << 24 | static_cast<LPARAM>(entry & 0xFFF) << 12 | (value & 0xFFF);
    }
    // 0xFFF stands for no particular sub-part, as a negative number does not fit the 12-bit field.
    int sub = subPart < 0 ? 0xFFF : (subPart & 0xFFF);
    WPARAM wParam = static_cast<WPARAM>(kind) | static_cast<WPARAM>(partIndex & 0xFFF) << 4 |
                    static_cast<WPARAM>(sub) << 16;
    m_pOwner->PostToInput(TM_IN_PART_MESSAGE, wParam, lParam);
    KeepSubstitutionValue(entry, value, song, subPart);
    return 0;
}

// Enters a value straight into the tables, without posting a message, and then updates the
// substitute as PostValue does.
void CInstrumentPart::DefineSentValue(int entry, int value, CSubstituteList* song, int subPart)
{
    PART_LUT* lut = GetPartLut();
    if (!m_pOwner || !lut || entry < 0 || entry >= LUT_ENTRIES)
        return;
    {
        // As the input thread defines a value it is given, in the part's table and the sub-part's,
        // and records a kept one as sent, in the part's table and the active sub-part's.
        CPartLutLock lock(lut);
        const BYTE byte = static_cast<BYTE>(value & 0xFF);
        // The null pointer for an entry that is not kept also switches off the active sub-part's
        // update below.
        const BYTE* sent = Controller4Parts[entry].Kept ? &byte : nullptr;
        SubPartLutSetValue(&lut->DefaultSubPart, entry, nullptr, &byte, sent);
        if (subPart >= 0 && subPart < lut->SubPartCount && lut->SubParts)
            SubPartLutSetValue(&lut->SubParts[subPart], entry, nullptr, &byte, nullptr);
        if (sent && lut->ActiveSubPart >= 0 && lut->ActiveSubPart < lut->SubPartCount && lut->SubParts)
            SubPartLutSetValue(&lut->SubParts[lut->ActiveSubPart], entry, nullptr, nullptr, sent);
    }
    KeepSubstitutionValue(entry, value, song, subPart);
}

// Copies a value into the song's substitute for this sub-part. If there is no table, list, owner
// or matching substitute, nothing happens.
void CInstrumentPart::KeepSubstitutionValue(int entry, int value, CSubstituteList* song, int subPart)
{
    PART_LUT* lut = GetPartLut();
    if (!lut || !song || !m_pOwner)
        return;
    int count;
    {
        CPartLutLock lock(lut);
        count = lut->SubPartCount;
    }
    // A negative sub-part passes this test as well, even when the part has no sub-parts, so a
    // substitute stored under -1 can be found.
    if (subPart < count) {
        int index = FindSubstitution(song, m_pOwner->m_TypeId, m_Index, subPart);
        if (index >= 0)
            song->m_Substitutes[static_cast<size_t>(index)].SetParameterValue(entry, value);
    }
}

// Passes the song's substitutes for this part to the input thread. Returns 1 without an owner, 2
// without an input thread and otherwise 0, which also covers the cases with nothing to send.
int CInstrumentPart::SendSubstitutions(CSubstituteList* song, const int* oldChannel, bool all, int subPart)
{
    if (!m_pOwner)
        return 1;
    if (!m_pOwner->GetInputThread())
        return 2;
    // Tone parts take no substitutes, so their channel is not looked up and the call ends just
    // below.
    int channel = m_Kind == PART_KIND_TONE ? -1 : GetRxChannel();
    if (m_pOwner->IsTonePart(m_Index, nullptr) || channel < 0 || channel > 15)
        return 0;
    // A changed channel is announced by itself, old channel in the second byte and new in the
    // lowest: from 3 to 5 gives 0x0305. No substitutes are posted in that call.
    if (oldChannel && *oldChannel != channel) {
        WPARAM wParam = static_cast<WPARAM>(*oldChannel & 0xFF) << 8 | static_cast<WPARAM>(channel);
        m_pOwner->PostToInput(TM_IN_LUT_SET, wParam, LUT_COMMAND_CHANNEL_CHANGE);
        return 0;
    }
    if (all) {
        PART_LUT* lut = GetPartLut();
        int count = 0;
        if (lut) {
            CPartLutLock lock(lut);
            count = lut->SubPartCount;
        }
        // The sub-parts are rebuilt before the substitutes are posted, so that the reset does not
        // wipe them. A table with no sub-parts ends the call here.
        if (!lut)
            ResetInputTable();
        else if (count > 0)
            CreateSubParts(count, true);
        else
            return 0;
    }
    if (!song)
        return 0;
    for (const CSubstitute& substitute : song->m_Substitutes) {
        // Another instrument's part of the same number is not this one.
        if (substitute.m_PartIndex != m_Index || substitute.m_InstrumentId != m_pOwner->m_TypeId)
            continue;
        // A negative sub-part or the all flag lets each substitute of this part through.
        if (!(subPart < 0 || subPart == substitute.m_SubPart || all))
            continue;
        LPARAM sub = static_cast<LPARAM>(substitute.m_SubPart & 0xFFF) << 4;
        // A program of 0xFF marks a substitute without an original patch. Bit 0 of the last word
        // tells the two posts apart: for sub-part 2 the original patch goes with 0x20 and the
        // selected sound with 0x21.
        if (substitute.m_OriginalPatch.Program != 0xFF) {
            WPARAM wParam = static_cast<WPARAM>(substitute.m_OriginalPatch.ID & 0xFFFFFF) << 8 | static_cast<WPARAM>(channel);
            m_pOwner->PostToInput(TM_IN_LUT_SET_CC, wParam, sub);
        }
        // A negative key means that no replacement sound has been selected, so just the original
        // patch is posted.
        if (substitute.m_SelectedSound >= 0) {
            WPARAM wParam = static_cast<WPARAM>(substitute.m_SelectedSound & 0xFFFFFF) << 8 | static_cast<WPARAM>(channel);
            m_pOwner->PostToInput(TM_IN_LUT_SET_CC, wParam, sub | 1);
        }
    }
    return 0;
}
