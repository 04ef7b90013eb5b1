// CInstrument: operations on the parts.
#include "app/instruments/CInstrument.h"

#include <cstring>

#include "app/instruments/CArrangerModel.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/CSubstitute.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundModule.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "platform/base/MessageBox.h"

// Without an arranger every part counts as a song part, while IsStylePart and IsTonePart answer
// false. The part number is not checked here.
bool CInstrument::IsSongPart(int part)
{
    return IsArrangerQL() ? CArrangerModel::IsSongPart(part) : true;
}

bool CInstrument::IsStylePart(int part)
{
    return IsArrangerQL() && CArrangerModel::IsStylePart(part);
}

// The && chain stops early on an instrument without an arranger, so mappedPart is then left as the
// caller set it.
bool CInstrument::IsTonePart(int part, int* mappedPart)
{
    return IsArrangerQL() && CArrangerModel::IsTonePart(part, m_PartCount, mappedPart);
}

// The answer rests on the order of the mode constants, because both tests are ranges. In the style
// range all parts but the style parts are active, and in the song-to-module range every part is. A
// mode outside both ranges, or no application at all, gives false.
bool CInstrument::IsPartActiveInMode(int part, CInstrumentApplication* app)
{
    app = AppOrCurrent(app);
    if (!app)
        return false;
    int mode = app->GetOperationMode();
    if (mode >= OPERATION_MODE_STYLES_INSTRUMENT && mode <= OPERATION_MODE_STYLE_EDITOR)
        return !IsStylePart(part);
    return mode >= OPERATION_MODE_SONGS_INSTRUMENT && mode <= OPERATION_MODE_SOUND_MODULE;
}

bool CInstrument::IsChannelOfFixedParts(int channel)
{
    // These are zero-based part indexes; parts 3 and 5 are not among them. Each part is asked for
    // its style-side channel whatever its present kind, so the result does not change when a part
    // switches kind.
    static constexpr int kFixedParts[8] = {9, 1, 0, 2, 4, 6, 7, 8};
    for (int part : kFixedParts)
        if (PartExists(part) && m_Parts[part]->GetRxChannelForKind(PART_KIND_STYLE) == channel)
            return true;
    return false;
}

// The settings win when given, and the application is only consulted when they are null. With
// neither there is no mode to judge, so the answer is false.
bool CInstrument::IsArrangerModeActive(const CWorkspaceSettings* settings, CInstrumentApplication* app)
{
    if (!IsArrangerQL())
        return false;
    int mode;
    if (settings)
        mode = settings->m_OperationMode.load();
    else if ((app = AppOrCurrent(app)))
        mode = app->GetOperationMode();
    else
        return false;
    return mode == OPERATION_MODE_STYLES_INSTRUMENT || mode == OPERATION_MODE_STYLES_THRU ||
           mode == OPERATION_MODE_SONGS_INSTRUMENT || mode == OPERATION_MODE_SONGS_THRU;
}

bool CInstrument::SupportsFeature(const CWorkspaceSettings* settings, int feature)
{
    // The sound module is answered before the settings are looked at, so null settings matter only
    // to the arranger.
    if (m_TypeId == INSTRUMENT_SOUND_MODULE)
        return feature == 3 || feature == 5;
    if (!IsArrangerQL() || !settings)
        return false;
    // The mode is loaded once into a local, so the value that passed the range check is the one
    // that indexes the table even if another thread changes the setting meanwhile.
    int m = settings->m_OperationMode.load();
    // The mode table has rows 0 to 6 only.
    if (!IsValidOperationMode(m))
        return false;
    const OPERATION_MODE_TYPE& row = OperationModeTable[m];
    switch (feature) {
    case 0:
        return row.Flag(MODE_FLAG_TONE_PARTS) != 0;
    case 1:
        return m == OPERATION_MODE_STYLES_THRU || m == OPERATION_MODE_STYLE_EDITOR;
    case 4:
        return m == OPERATION_MODE_STYLES_INSTRUMENT || m == OPERATION_MODE_STYLES_THRU;
    case 5:
        return row.Flag(MODE_FLAG_SONG_PARTS) != 0;
    // These two hold in every valid mode, but an invalid mode has already returned false above.
    case 6:
    case 8:
        return true;
    case 7:
        return m == OPERATION_MODE_STYLES_INSTRUMENT || m == OPERATION_MODE_STYLES_THRU ||
               m == OPERATION_MODE_SONGS_INSTRUMENT || m == OPERATION_MODE_SONGS_THRU;
    default:
        return false;
    }
}

bool CInstrument::HasPageForMode(const PANEL_PAGE_TYPE* page, int argument, CInstrumentApplication* app)
{
    // For the sound module the page and its argument play no part; only the application decides.
    if (m_TypeId == INSTRUMENT_SOUND_MODULE)
        return SoundModuleCheckModePage(AppOrCurrent(app));
    app = AppOrCurrent(app);
    if (IsArrangerQL() && app) {
        CArrangerModel* arranger = ArrangerOfApp(app);
        return arranger && arranger->IsPageAvailable(page, argument, app);
    }
    return false;
}

void CInstrument::GetPartName(int part, int variant, CString* text)
{
    if (!text)
        return;
    // The fallback name counts from one, so part 0 becomes "Part 1".
    if (CArrangerModel* arranger = ArrangerModel())
        arranger->GetPartName(part, variant, text, nullptr);
    else
        text->Format("Part %d", part + 1);
}

void CInstrument::FormatPartLabel(int labelKind, CString* text, bool shortForm, int number, int subPart,
                                  const CWorkspaceSettings* settings)
{
    if (!text)
        return;
    if (CArrangerModel* arranger = ArrangerModel()) {
        arranger->FormatPartName(labelKind, text, shortForm, number, subPart, settings);
        return;
    }
    if (m_TypeId == INSTRUMENT_SOUND_MODULE) {
        SoundModuleGetPartName(this, labelKind, text, shortForm, number, subPart, settings);
        return;
    }
    // The text stays empty when the number is zero or negative. Number 5 with sub-part -1 gives
    // "05"; with a sub-part of 0 or more, a hyphen and the sub-part's letter text follow.
    CString numberText;
    if (number > 0) {
        if (subPart < 0) {
            numberText.Format("%02d", number);
        } else {
            char letter[4] = {};
            SubTrackLetter(subPart, letter);
            numberText.Format("%02d-%s", number, letter);
        }
    }
    if (labelKind == OPERATION_MODE_CONTROLLERS)
        text->Format("MIDI Ch %s", numberText.GetString());
    else if (shortForm)
        *text = numberText;
    else
        text->Format("%s %s", m_GroupLabels[4].GetString(), numberText.GetString());
}

int CInstrument::MapPartIndex(int argument, int part)
{
    if (CArrangerModel* arranger = ArrangerModel())
        return arranger->MapPartForOperationMode(argument, part);
    return part;
}

// The part maps to itself on the sound module and through the arranger's table on an arranger. Any
// other instrument has no mapping and gets -1.
int CInstrument::MapSoundIndex(int part, CInstrumentApplication*)
{
    if (m_TypeId == INSTRUMENT_SOUND_MODULE)
        return part;
    if (IsArrangerQL())
        return CArrangerModel::MapTonePartToChannelPart(part);
    return -1;
}

// Part -1 recomputes all parts and replaces the whole in-use table. A single part can only add its
// channel: another part may be using the channel it left, so clearing an entry takes the full
// pass. EnablePartForMode runs with m_ChannelLock held and must not take that lock itself, as
// std::mutex is not recursive.
void CInstrument::UpdatePartEnables(int part, int modeKind)
{
    std::lock_guard<std::mutex> lock(m_ChannelLock);
    if (part == -1) {
        // Built aside from zeros, so channels that no enabled part receives on any longer drop out
        // when the copy is made.
        BYTE inUse[16] = {};
        for (int i = 0; i < m_PartCount; ++i) {
            const int channel = EnablePartForMode(i, modeKind);
            if (channel >= 0 && channel < 16)
                inUse[channel] = 1;
        }
        std::memcpy(m_ChannelInUse, inUse, sizeof(m_ChannelInUse));
        return;
    }
    const int channel = EnablePartForMode(part, modeKind);
    if (channel >= 0 && channel < 16)
        m_ChannelInUse[channel] = 1;
}

// Stores the part's enabled flag for the mode and returns the channel it receives on, or -1 when
// it is missing or disabled. In the style editor mode, for example, style parts are switched on
// and song parts off. Parts of the tone, other and unset kinds are disabled in every mode.
int CInstrument::EnablePartForMode(int part, int modeKind)
{
    if (!PartExists(part))
        return -1;
    CInstrumentPart* p = m_Parts[part];
    bool enabled = false;
    if (p->m_Kind == PART_KIND_SONG)
        enabled = modeKind == OPERATION_MODE_STYLES_THRU || modeKind == OPERATION_MODE_SONGS_THRU ||
                  modeKind == OPERATION_MODE_SONG_EDITOR;
    else if (p->m_Kind == PART_KIND_STYLE)
        enabled = modeKind == OPERATION_MODE_STYLES_THRU || modeKind == OPERATION_MODE_STYLE_EDITOR;
    p->SetEnabled(enabled);
    return enabled ? p->GetRxChannel() : -1;
}

// Rebuilds one channel's row of part indexes, or all 16 rows when the channel is outside 0 to 15.
// Nothing is rebuilt without an input thread. The enabled flag is not consulted, so disabled parts
// are listed too.
void CInstrument::BuildChannelPartMap(int channel)
{
    if (!GetInputThread())
        return;
    int first = channel > 15 || channel < 0 ? 0 : channel;
    int last = channel > 15 || channel < 0 ? 15 : channel;
    // The cap keeps a row to 16 entries at most, and keeps part indexes well below the 0xFF that
    // marks an empty entry.
    int parts = m_PartCount < 16 ? m_PartCount : 16;
    std::lock_guard<std::mutex> lock(m_ChannelLock);
    for (int c = first; c <= last; ++c) {
        // Indexes are packed from the front in ascending order. If only parts 2 and 5 receive on
        // channel 3, its row is 2, 5 and then 0xFF to the end.
        BYTE row[CHANNEL_PARTS_ROW];
        std::memset(row, 0xFF, sizeof(row));
        int n = 0;
        for (int p = 0; p < parts; ++p) {
            if (!PartExists(p) || m_Parts[p]->m_Kind == PART_KIND_OTHER)
                continue;
            if (m_Parts[p]->GetRxChannel() == c)
                row[n++] = static_cast<BYTE>(p);
        }
        std::memcpy(m_ChannelParts[c], row, sizeof(row));
    }
}

bool CInstrument::IsChannelInUse(int channel) const
{
    if (channel < 0 || channel > 15)
        return false;
    std::lock_guard<std::mutex> lock(m_ChannelLock);
    return m_ChannelInUse[channel] != 0;
}

// The caller's row must hold CHANNEL_PARTS_ROW bytes. It is filled with 0xFF first, so an invalid
// channel yields an empty row. The copy is made under the lock and can then be read without it.
void CInstrument::GetChannelParts(int channel, BYTE* row) const
{
    std::memset(row, 0xFF, CHANNEL_PARTS_ROW);
    if (channel < 0 || channel > 15)
        return;
    std::lock_guard<std::mutex> lock(m_ChannelLock);
    std::memcpy(row, m_ChannelParts[channel], CHANNEL_PARTS_ROW);
}

void CInstrument::SetPartRxChannel(CSubstituteList* song, int part, int current, int channel, CInstrumentApplication* app)
{
    // Only the low seven bits are compared, so a current value of 0x83 counts as channel 3 and
    // asking for 3 does nothing. An invalid channel also returns silently; the message below is
    // for a missing application or part.
    if (channel < 0 || channel > 15 || (channel & 0x7F) == (current & 0x7F))
        return;
    app = AppOrCurrent(app);
    if (app && PartExists(part)) {
        CInstrumentPart* p = m_Parts[part];
        // The new channel is set before the substitutions go out, and the previous one is handed
        // to SendSubstitutions by pointer, since the part no longer holds it by then.
        p->SetRxChannel(channel, 4, true, false, app);
        if (song)
            p->SendSubstitutions(song, &current, false, -1);
        app->UpdatePartPane(m_TypeId, part);
        return;
    }
    AfxMessageBox("Fatal Error.\nCannot change the MIDI channel!", MB_OK | MB_ICONERROR);
}

// With a substitution, only its part is sent: 2 means it has a negative part index, 3 that the
// instrument lacks the part, and otherwise the part's own result comes back. Without one, all
// existing parts are sent.
int CInstrument::SendPartSubstitutions(CSubstituteList* song, CSubstitute* substitute, bool all, bool onlyItsSubPart)
{
    if (substitute) {
        int part = substitute->m_PartIndex;
        if (part < 0)
            return 2;
        if (part >= m_PartCount || !PartExists(part))
            return 3;
        return m_Parts[part]->SendSubstitutions(song, nullptr, all, onlyItsSubPart ? substitute->m_SubPart : -1);
    }
    int result = 0;
    // A failing part does not stop the loop. The remaining parts are still sent, and the
    // individual codes are reduced to a single 5.
    for (int i = 0; i < m_PartCount; ++i)
        if (PartExists(i) && m_Parts[i]->SendSubstitutions(song, nullptr, all, -1) != 0)
            result = 5;
    return result;
}

// Returns -1 for a missing part, a disabled one or one without a table, so a caller cannot tell
// these cases apart here.
int CInstrument::GetActiveSubPart(int part)
{
    if (!PartExists(part) || !m_Parts[part]->IsEnabled())
        return -1;
    PART_LUT* lut = m_Parts[part]->GetPartLut();
    if (!lut)
        return -1;
    CPartLutLock lock(lut);
    return lut->ActiveSubPart;
}

// Unlike GetActiveSubPart, this separates the cases: -1 means the part does not exist, and 0 that
// it is disabled, has no table or has no sub-parts.
int CInstrument::GetSubPartCount(int part)
{
    if (!PartExists(part))
        return -1;
    PART_LUT* lut = m_Parts[part]->GetPartLut();
    if (!m_Parts[part]->IsEnabled() || !GetInputThread() || !lut)
        return 0;
    CPartLutLock lock(lut);
    return lut->SubPartCount;
}

// A sub-part number of 0 or more gives 2 at once, without looking at the part. Otherwise the
// result is 1 when the table has at least one sub-part and 0 when it has none or there is no
// table.
int CInstrument::HasSubParts(CInstrumentPart* part, int subPart)
{
    if (subPart >= 0)
        return 2;
    PART_LUT* lut = part ? part->GetPartLut() : nullptr;
    if (!lut)
        return 0;
    CPartLutLock lock(lut);
    return lut->SubPartCount >= 1 ? 1 : 0;
}

SUBPART_LUT* CInstrument::GetSubPartLut(int part, int subPart)
{
    return PartExists(part) ? m_Parts[part]->GetSubPartLut(subPart) : nullptr;
}

// The range is that of the input thread's tables, not of the instrument's parts. On a nonzero
// result the caller's pointer is not written; a null pointer turns the call into a plain check.
int CInstrument::GetPartLut(PART_LUT** lut, int part)
{
    CInputMIDI* input = GetInputThread();
    if (!input)
        return 3;
    if (part < 0 || part >= input->GetPartLutCount())
        return 1;
    if (lut)
        *lut = input->GetPartLut(part);
    return 0;
}

// Finds a part's table, its default sub-table and the sub-table that applies to the request.
// Results 2, 6 and 1 come before anything is written. With 3 or 5 the table and default pointers
// are already set, but chosenSub is not.
int CInstrument::GetPartLuts(PART_LUT** lut, SUBPART_LUT** defaultSub, SUBPART_LUT** chosenSub, int part, int subPart)
{
    if (!PartExists(part))
        return 2;
    CInputMIDI* input = GetInputThread();
    if (!input)
        return 6;
    if (part >= input->GetPartLutCount())
        return 1;
    PART_LUT* table = input->GetPartLut(part);
    CPartLutLock lock(table);
    SUBPART_LUT* chosen = &table->DefaultSubPart;
    if (lut)
        *lut = table;
    if (defaultSub)
        *defaultSub = &table->DefaultSubPart;
    // A disabled part uses the default sub-table whatever was asked for. For an enabled one, 0 or
    // more names a sub-part and -1 means the active one, falling back to the default when none is
    // active. With three sub-parts and number 1 active, -1 picks SubParts[1], while asking for 3
    // returns 3.
    if (m_Parts[part]->IsEnabled()) {
        if (subPart >= 0) {
            if (subPart >= table->SubPartCount)
                return 3;
            chosen = &table->SubParts[subPart];
        } else if (subPart == -1 && table->ActiveSubPart >= 0) {
            if (table->ActiveSubPart >= table->SubPartCount)
                return 5;
            chosen = &table->SubParts[table->ActiveSubPart];
        }
    }
    if (chosenSub)
        *chosenSub = chosen;
    return 0;
}

// Returns 0 only when exactly the requested number of sub-parts was made. The table is reset
// before the count is checked, so a count of zero or less still empties it and then returns 1.
int CInstrument::InitPartSubParts(CInstrumentPart* part, int count)
{
    if (!part)
        return 1;
    part->ResetInputTable();
    if (count <= 0)
        return 1;
    part->CreateSubParts(count, false);
    PART_LUT* lut = part->GetPartLut();
    int made = 0;
    if (lut) {
        CPartLutLock lock(lut);
        made = lut->SubPartCount;
    }
    if (made != count)
        return 1;
    // Enabling comes last, so a part switched on here already has all its sub-parts when other
    // code starts to use them.
    part->SetEnabled(true);
    return 0;
}

void CInstrument::ResetPartSubParts(CInstrumentPart* part)
{
    if (part)
        part->ResetInputTable();
}

void CInstrument::ResetPartLut(CInstrumentPart* part, PART_LUT* lut, int a, int b, int c, CInstrumentApplication* app)
{
    if (m_TypeId == INSTRUMENT_SOUND_MODULE) {
        PartLutInit(lut, true, true, true);
        // Each part keeps receiving on its own channel (parts 0 to 15 on channels 1 to 16).
        if (part && lut) {
            CPartLutLock lock(lut);
            // The mask wraps the index into the 16 channels, so index 16 gets channel 0 again. The
            // same channel goes into the song entry and the style and tone entry, so it holds for
            // either kind.
            const BYTE channel = static_cast<BYTE>(part->GetIndex() & 0x0F);
            lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CHANNEL_SONG] = channel;
            lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CHANNEL_STYLE_TONE] = channel;
        }
    } else if (CArrangerModel* arranger = ArrangerModel())
        arranger->InitPartMapRecord(part, lut, a, b, c, app);
}

// Sets the instrument's modified flag in every case, in addition to the arranger's own mark.
// SetPartModified sets that flag only when there is no arranger.
void CInstrument::MarkPartChanged(int part)
{
    if (CArrangerModel* arranger = ArrangerModel())
        arranger->MarkPartModified(part);
    m_Modified.store(1);
}

void CInstrument::SetPartModified(int part)
{
    if (CArrangerModel* arranger = ArrangerModel())
        arranger->MarkPartGroupModified(part);
    else
        m_Modified.store(1);
}

// Only raises the flag; the redraw happens when the part's page next picks it up through
// TakePageRefresh.
int CInstrument::MarkPartSoundChanged(int part)
{
    if (!PartExists(part))
        return 1;
    m_Parts[part]->m_Redraw[PART_REDRAW_SOUND] = 1;
    return 0;
}

void CInstrument::ShowPartInViews(int part, int subPart, bool onlyWhenDifferent, CMiruvoView* view,
                                  CInstrumentApplication* app)
{
    app = AppOrCurrent(app);
    if (!view || !app)
        return;
    PANEL_PAGE_TYPE shown;
    // The update is skipped only if the view's page could be read and both part and sub-part
    // match. When the page cannot be read, the update goes ahead.
    if (onlyWhenDifferent && app->GetViewPage(view, &shown) && shown.Page == part && shown.SubPart == subPart)
        return;
    PANEL_PAGE_TYPE page;
    PanelPageInit(&page);
    page.InstrumentId = m_TypeId;
    page.Page = part;
    page.SubPart = subPart;
    app->UpdatePartDocuments(page);
}

void CInstrument::RunMidiCheck(CInstrumentApplication* app)
{
    if (CArrangerModel* arranger = ArrangerModel())
        arranger->RunMidiCheckWizard(app);
}

// The table array is indexed by part number, so it must hold at least count entries, of which
// INSTRUMENT_MAX_PARTS at most are reset. A table whose part does not exist is still reset, with a
// null part. With styleOnly set, an instrument without an arranger resets nothing, as it has no
// style parts.
void CInstrument::ResetPartLuts(PART_LUT* luts, int count, bool styleOnly, CInstrumentApplication* app,
                                bool forgetSent)
{
    if (!GetInputThread() || !luts)
        return;
    for (int i = 0; i < count && i < INSTRUMENT_MAX_PARTS; ++i) {
        if (styleOnly && !IsStylePart(i))
            continue;
        // The module's tables start unset (ResetPartLut): a reset leaves them so, but for what was sent.
        PartLutResetToDefaults(&luts[i], PartExists(i) ? m_Parts[i] : nullptr, app,
                               m_TypeId == INSTRUMENT_SOUND_MODULE, forgetSent);
    }
}

// Folds a change into one pending word without a lock: bit 31 says a change is pending, bits 16 to
// 27 hold part + 1 and the low 16 bits sub-part + 1. A field of 0 therefore stands for -1, no
// single part or sub-part. Returns true when nothing was pending before this call.
bool CInstrument::MergeLutChange(int part, int subPart)
{
    const std::uint32_t partField = static_cast<std::uint32_t>(part + 1) & 0xFFF;
    const std::uint32_t subField = static_cast<std::uint32_t>(subPart + 1) & 0xFFFF;
    std::uint32_t old = m_LutChange.load();
    for (;;) {
        std::uint32_t merged;
        if (!(old & 0x80000000u)) {
            merged = 0x80000000u | partField << 16 | subField;
        } else {
            const std::uint32_t oldPart = old >> 16 & 0xFFF;
            const std::uint32_t oldSub = old & 0xFFFF;
            // Fields that differ widen to 0 and stay so until the change is taken. Part 2 with
            // sub-part 0 stores 0x80030001; adding part 2 with sub-part 1 gives 0x80030000, which
            // TakeLutChange reads as part 2, sub-part -1.
            merged = 0x80000000u | (oldPart == partField ? partField : 0) << 16 | (oldSub == subField ? subField : 0);
        }
        // A failed exchange reloads old with the current word, so the next round merges with what
        // another thread has just stored instead of overwriting it.
        if (m_LutChange.compare_exchange_weak(old, merged))
            return !(old & 0x80000000u);
    }
}

bool CInstrument::TakeLutChange(int* part, int* subPart)
{
    // Reading and clearing are one atomic step, so a change merged at the same moment lands either
    // in this result or in the next one. With nothing pending both outputs are -1, the same as for
    // a widened change, so only the return value tells the two apart.
    const std::uint32_t taken = m_LutChange.exchange(0);
    if (part)
        *part = static_cast<int>(taken >> 16 & 0xFFF) - 1;
    if (subPart)
        *subPart = static_cast<int>(taken & 0xFFFF) - 1;
    return (taken & 0x80000000u) != 0;
}
