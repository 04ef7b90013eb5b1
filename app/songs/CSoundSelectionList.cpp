/*
 * Turns the sounds of one instrument or user-defined instrument into filtered, sortable rows and
 * joins each row with its entry in the substitution table. SetInstrument resolves the id to one of
 * two pointers, which decide how Build collects sounds, how banks are named and how MakeEntry
 * reads a row's Data back, so it has to run before Build. Build remembers the filter because
 * CellText, MakeEntry and the rebuild in SubstituteRows depend on it. SubstituteRows has the
 * workspace find a substitute for the first selected sound, stores it for the valid selected rows
 * and builds the rows again.
 */
#include "app/songs/CSoundSelectionList.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CPatchINS.h"
#include "app/instruments/CSoundBox.h"
#include "app/instruments/CSubstitute.h"
#include "app/instruments/InstrumentTypes.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/CSongApplication.h"
#include "app/songs/CSubstitutionLists.h"

namespace {

// A sound's source key in the table: instrument id (16 bits) and the three patch bytes.
std::uint64_t SourceKey(int instrumentId, const MIDI_PATCH_TYPE& patch)
{
    // Program takes bits 0 to 7, MSB 8 to 15, LSB 16 to 23 and the instrument the bits above:
    // instrument 2 with program 5, MSB 1 and LSB 3 gives 0x02030105. The 16-bit cast keeps the
    // sign extension of a negative id out of the key.
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(instrumentId)) << 24 |
           static_cast<std::uint64_t>(patch.Program) | static_cast<std::uint64_t>(patch.BankMSB) << 8 |
           static_cast<std::uint64_t>(patch.BankLSB) << 16;
}

CString InstrumentName(CSongApplication* app, int id)
{
    CInstrumentApplication* instruments = app ? app->Instruments() : nullptr;
    if (CInstrument* instrument = instruments ? instruments->FindInstrument(id) : nullptr) {
        CString text;
        text.Format("%s %s", instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
        return text;
    }
    // A user-defined instrument is tried only when the first lookup found nothing; an id unknown
    // to both gives an empty name.
    if (CSoundBox* box = app && IsUserInstrumentId(id) ? app->FindUserInstrument(id) : nullptr)
        return box->m_Name;
    return CString();
}

// A patch byte that is not sent (no bank select): shown as nothing.
constexpr int kUnsetPatchByte = 0xFF;

CString PatchByteText(int value)
{
    CString text;
    if (value != kUnsetPatchByte)
        text.Format("%03d", value);
    return text;
}

// "MSB: %03d,  LSB: %03d" of a bank without name; an unset byte is left out.
CString BankText(int msb, int lsb)
{
    CString text;
    if (msb != kUnsetPatchByte && lsb != kUnsetPatchByte)
        text.Format("MSB: %03d,  LSB: %03d", msb, lsb);
    else if (msb != kUnsetPatchByte)
        text.Format("MSB: %03d", msb);
    else if (lsb != kUnsetPatchByte)
        text.Format("LSB: %03d", lsb);
    return text;
}

} // namespace

// The table pointer is fetched once and kept. Without a table, Build still lists the sounds but
// marks none, and SubstituteRows returns 1.
CSoundSelectionList::CSoundSelectionList(CSongApplication* app)
    : m_pApp(app), m_pTable(app ? app->GetSubstitutionTable() : nullptr)
{
}

bool CSoundSelectionList::SetInstrument(int instrumentId)
{
    // The id is kept even when the lookup fails. Both pointers are reset first, so at most one is
    // set and none is left over from the previous instrument.
    m_InstrumentId = instrumentId;
    m_pInstrument = nullptr;
    m_pUserInstrument = nullptr;
    if (instrumentId == INSTRUMENT_NONE || !m_pApp)
        return false;
    if (IsUserInstrumentId(instrumentId)) {
        m_pUserInstrument = m_pApp->FindUserInstrument(instrumentId);
    } else if (CInstrumentApplication* instruments = m_pApp->Instruments()) {
        m_pInstrument = instruments->FindInstrument(instrumentId);
    }
    return m_pInstrument || m_pUserInstrument;
}

std::vector<SOUND_SELECTION_BANK> CSoundSelectionList::GetBanks() const
{
    std::vector<SOUND_SELECTION_BANK> banks;
    // A user-defined instrument offers no banks here; CellText then falls back to the MSB and LSB
    // numbers.
    if (!m_pInstrument)
        return banks;
    // For a sound module the filter value is a row of SOUND_BANK, which Build compares with the
    // sound's Board instead of its bank bytes.
    if (m_pInstrument->m_TypeId == INSTRUMENT_SOUND_MODULE) {
        for (int row = 0; row < SOUND_BANK_COUNT; ++row)
            banks.push_back({SOUND_BANK[row].LongName, row});
        return banks;
    }
    for (int i = 0; i < m_pInstrument->m_BankCount && m_pInstrument->m_Banks; ++i) {
        const CPatchINS* bank = m_pInstrument->m_Banks[i];
        if (!bank)
            continue;
        SOUND_SELECTION_BANK entry;
        // Same bit places as in SourceKey, with the program byte left 0: MSB 1 and LSB 3 give
        // 0x030100.
        entry.Value = bank->m_Patch.BankMSB << 8 | bank->m_Patch.BankLSB << 16;
        if (bank->m_Name.IsEmpty())
            entry.Text = BankText(bank->m_Patch.BankMSB, bank->m_Patch.BankLSB);
        else
            entry.Text = bank->m_Name;
        banks.push_back(entry);
    }
    return banks;
}

void CSoundSelectionList::Build(const SOUND_SELECTION_FILTER& filter)
{
    m_Filter = filter;
    m_Rows.clear();
    // The rows are already cleared, so a filter that cannot be used leaves an empty list instead
    // of the previous one.
    if (filter.InstrumentId == INSTRUMENT_NONE || (!m_pInstrument && !m_pUserInstrument) ||
        (filter.SoundType != 0 && filter.SoundType != 1))
        return;
    // The first entry of each source sound, found once for all rows.
    std::unordered_map<std::uint64_t, int> firstEntry;
    if (m_pTable && m_pTable->Entries) {
        // Running backwards lets a lower index overwrite a higher one: if entries 2 and 7 have the
        // same source, 7 is written first and 2 remains.
        for (int i = m_pTable->Count - 1; i >= 0; --i) {
            const SOUND_SUBSTITUTION& e = m_pTable->Entries[i];
            if (e.SourceInstrument != SUBSTITUTION_FREE)
                firstEntry[SourceKey(e.SourceInstrument, e.SourcePatch)] = i;
        }
    }
    const bool module = m_pInstrument && m_pInstrument->m_TypeId == INSTRUMENT_SOUND_MODULE;
    auto passes = [&](const SOUND_TYPE& sound, bool record) {
        if (filter.Program >= 0 && sound.Patch.Program != filter.Program)
            return false;
        if (filter.Bank >= 0) {
            // The meaning of filter.Bank follows GetBanks: a row number for a sound module,
            // otherwise a packed key, where 0x030100 asks for MSB 1 and LSB 3.
            if (module && record) {
                if (sound.Board != filter.Bank)
                    return false;
            } else if (sound.Patch.BankMSB != (filter.Bank >> 8 & 0xFF) || sound.Patch.BankLSB != (filter.Bank >> 16 & 0xFF)) {
                return false;
            }
        }
        if (filter.Category != 0) {
            // With sound type 1 the sound's own category is not looked at: the drum set category
            // lets everything through, any other nonzero category nothing.
            if (filter.SoundType == 1)
                return filter.Category == SOUND_SELECTION_DRUM_SETS;
            if (m_pInstrument && sound.Category != filter.Category)
                return false;
        }
        return true;
    };
    auto add = [&](const SOUND_TYPE& sound, std::uint64_t data) {
        SOUND_SELECTION_ROW& row = m_Rows.emplace_back();
        row.Sound = sound;
        // The row must not share this pointer with its source, because a user-defined sound is
        // handed to SoundFreeList right after it was added.
        row.Sound.KeyTexts = nullptr;
        row.Data = data;
        auto found = firstEntry.find(SourceKey(m_InstrumentId, sound.Patch));
        if (found != firstEntry.end()) {
            const SOUND_SUBSTITUTION& e = m_pTable->Entries[found->second];
            row.Image = e.Suggestion == 0 ? SOUND_SELECTION_IMAGE_SELECTED : SOUND_SELECTION_IMAGE_SUGGESTED;
            row.TargetInstrument = e.TargetInstrument;
            row.TargetSound = e.TargetSound;
        }
    };
    if (m_pInstrument) {
        // Melodic sounds come first in an instrument's list, so the melodic view can stop at
        // m_MelodicCount. The index becomes Data, the position MakeEntry later gives to GetSound.
        const int last = filter.SoundType == 0 ? m_pInstrument->m_MelodicCount : m_pInstrument->m_SoundCount;
        for (int i = 0; i < last; ++i) {
            const SOUND_TYPE* sound = m_pInstrument->GetSound(i);
            if (sound && passes(*sound, true))
                add(*sound, static_cast<std::uint64_t>(i));
        }
    } else {
        const int first = filter.SoundType == 0 ? 0 : SOUND_BOX_DRUM_LIST;
        for (int list = first; list < SOUND_BOX_LISTS; ++list) {
            for (POSITION at = m_pUserInstrument->m_Lists[list].GetHeadPosition(); at;) {
                const CPatchINS& patch = m_pUserInstrument->m_Lists[list].GetNext(at);
                SOUND_TYPE sound;
                SoundInit(&sound);
                // On a nonzero result the sound is made from the definition's own patch bytes and
                // name.
                if (m_pUserInstrument->GetSoundRecord(patch.m_Patch.ID, &sound) != 0) {
                    SoundSetPatch(&sound, patch.m_Patch.Program, patch.m_Patch.BankMSB, patch.m_Patch.BankLSB);
                    SoundSetName(&sound, patch.m_Name);
                }
                // Going through 32 unsigned bits keeps a negative id from filling the upper half
                // of Data; MakeEntry narrows it the same way to get the id back.
                if (passes(sound, false))
                    add(sound, static_cast<std::uint64_t>(static_cast<std::uint32_t>(patch.m_Patch.ID)));
                SoundFreeList(&sound);
            }
        }
    }
    Sort();
}

void CSoundSelectionList::OnColumnClick(int column)
{
    // From the initial state, clicking 0, 0, 3 sorts by name ascending, by name descending, then
    // by program still descending, as the sign is not reset.
    if (column == m_SortColumn)
        m_SortSign = -m_SortSign;
    else
        m_SortColumn = column;
    Sort();
}

void CSoundSelectionList::Sort()
{
    const int column = m_SortColumn;
    // No title has been clicked yet, so the rows stay in the order Build collected them.
    if (column < 0)
        return;
    auto compare = [column](const SOUND_SELECTION_ROW& a, const SOUND_SELECTION_ROW& b) {
        switch (column) {
        case 0:
            return std::strcmp(a.Sound.Name, b.Sound.Name);
        case 1: {
            CString x, y;
            SoundFormatCategory(&a.Sound, &x);
            SoundFormatCategory(&b.Sound, &y);
            return std::strcmp(x, y);
        }
        case 3:
            // Both bytes are widened to int before subtracting, so a smaller program gives a
            // negative difference instead of wrapping.
            return static_cast<int>(a.Sound.Patch.Program) - static_cast<int>(b.Sound.Patch.Program);
        case 4:
            return static_cast<int>(a.Sound.Patch.BankMSB) - static_cast<int>(b.Sound.Patch.BankMSB);
        case 5:
            return static_cast<int>(a.Sound.Patch.BankLSB) - static_cast<int>(b.Sound.Patch.BankLSB);
        default:
            return 0;
        }
    };
    const int sign = m_SortSign;
    // Being stable, the sort leaves equal rows in their previous order, also when the sign is
    // reversed. A column without a comparison yields 0 throughout and moves nothing.
    std::stable_sort(m_Rows.begin(), m_Rows.end(), [&](const SOUND_SELECTION_ROW& a, const SOUND_SELECTION_ROW& b) {
        return compare(a, b) * sign < 0;
    });
}

CString CSoundSelectionList::CellText(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(m_Rows.size()))
        return CString();
    const SOUND_SELECTION_ROW& r = m_Rows[static_cast<size_t>(row)];
    CString text;
    switch (column) {
    case 0:
        text = CString(r.Sound.Name).Left(119);
        break;
    case 1:
        SoundFormatCategory(&r.Sound, &text);
        break;
    case 2: {
        const int board = SoundGetBoardIndex(&r.Sound);
        if (m_pInstrument && m_pInstrument->m_TypeId == INSTRUMENT_SOUND_MODULE && board < SOUND_BANK_COUNT) {
            text = SOUND_BANK[board].LongName;
            break;
        }
        // The loop does not stop at a match, so of several banks with the same MSB and LSB the
        // last one gives the text.
        for (const SOUND_SELECTION_BANK& bank : GetBanks())
            if ((bank.Value >> 8 & 0xFF) == r.Sound.Patch.BankMSB && (bank.Value >> 16 & 0xFF) == r.Sound.Patch.BankLSB)
                text = bank.Text;
        if (text.IsEmpty())
            text = BankText(r.Sound.Patch.BankMSB, r.Sound.Patch.BankLSB);
        break;
    }
    case 3:
        // Only the shown number shifts: program 0 reads "001" with numbering from 1, while the row
        // and the filter keep 0.
        text.Format("%03d", r.Sound.Patch.Program + (m_Filter.Numbering == 1 ? 1 : 0));
        break;
    case 4:
        text = PatchByteText(r.Sound.Patch.BankMSB);
        break;
    case 5:
        text = PatchByteText(r.Sound.Patch.BankLSB);
        break;
    case 6:
        if (r.TargetInstrument != INSTRUMENT_NONE)
            text = InstrumentName(m_pApp, r.TargetInstrument);
        break;
    case 7: {
        CInstrumentApplication* instruments = m_pApp ? m_pApp->Instruments() : nullptr;
        CInstrument* target = instruments && r.TargetInstrument != INSTRUMENT_NONE
                                  ? instruments->FindInstrument(r.TargetInstrument)
                                  : nullptr;
        if (const SOUND_TYPE* sound = target ? target->GetSound(r.TargetSound) : nullptr)
            RecordGetName(sound, &text);
        break;
    }
    default:
        break;
    }
    return text;
}

// Initialises the entry before checking anything, so on false it holds partly filled data and must
// not be stored. The target fields are left to the caller.
bool CSoundSelectionList::MakeEntry(const SOUND_SELECTION_ROW& row, SOUND_SUBSTITUTION* entry) const
{
    SoundSubstitutionInit(entry);
    entry->SourceInstrument = static_cast<std::int16_t>(m_InstrumentId);
    const SOUND_TYPE* sound = nullptr;
    CString name;
    if (m_pInstrument) {
        const int position = static_cast<int>(row.Data);
        // The same upper bound as in Build, chosen by the remembered filter, so the position is
        // checked against the range the rows came from.
        const int limit = m_Filter.SoundType == 1 ? m_pInstrument->m_SoundCount : m_pInstrument->m_MelodicCount;
        if (position < 0 || position >= limit || !(sound = m_pInstrument->GetSound(position)))
            return false;
        RecordGetName(sound, &name);
        entry->SourcePatch = sound->Patch;
        entry->Category = sound->Category;
        entry->Board = sound->Board;
    } else if (m_pUserInstrument) {
        // The id holds the patch in the bit places of SourceKey: 0x030105 is program 5, MSB 1, LSB
        // 3. PatchDetermineID follows once all three bytes are set.
        const int key = static_cast<int>(static_cast<std::uint32_t>(row.Data));
        CPatchINS* patch = m_pUserInstrument->FindPatch(key);
        if (!patch)
            return false;
        name = patch->m_Name;
        entry->SourcePatch.Program = static_cast<unsigned char>(key & 0xFF);
        entry->SourcePatch.BankMSB = static_cast<unsigned char>(key >> 8 & 0xFF);
        entry->SourcePatch.BankLSB = static_cast<unsigned char>(key >> 16 & 0xFF);
        PatchDetermineID(&entry->SourcePatch);
        entry->Category = row.Sound.Category;
        entry->Board = row.Sound.Board;
    } else {
        return false;
    }
    // The name is cut to leave room for the terminator, which is written separately because
    // strncpy adds none when the text fills the count.
    std::strncpy(entry->SourceName, name.Left(SUBSTITUTION_NAME_SIZE - 1).GetString(), SUBSTITUTION_NAME_SIZE - 1);
    entry->SourceName[SUBSTITUTION_NAME_SIZE - 1] = '\0';
    return true;
}

int CSoundSelectionList::SubstituteRows(const std::vector<int>& rows, CEditorSong* workspace)
{
    if (rows.empty() || !m_pTable)
        return 1;
    int targetInstrument = INSTRUMENT_NONE;
    int targetSound = -1;
    for (size_t k = 0; k < rows.size(); ++k) {
        const int index = rows[k];
        if (index < 0 || index >= static_cast<int>(m_Rows.size()))
            continue;
        SOUND_SUBSTITUTION entry;
        const bool valid = MakeEntry(m_Rows[static_cast<size_t>(index)], &entry);
        // The first sound alone is put to the workspace; later rows reuse its target. Any failure
        // here returns before an entry has been stored.
        if (k == 0) {
            if (!valid || !workspace)
                return 1;
            // The substitute of this sound outside any song: no track, no part.
            CSubstitute substitute;
            substitute.m_OriginalInstrumentId = entry.SourceInstrument;
            substitute.m_OriginalPatch = entry.SourcePatch;
            substitute.m_OriginalSoundName = entry.SourceName;
            int soundIndex = -1;
            if (workspace->SuggestSubstitute(-1, &substitute, nullptr, &soundIndex, true, nullptr, false) != 0 ||
                soundIndex < 0)
                return 1;
            if (workspace->AssignSubstitute(nullptr, &substitute, nullptr, false, false) != 0)
                return 1;
            targetInstrument = substitute.m_InstrumentId;
            targetSound = soundIndex;
        }
        if (!valid)
            continue;
        entry.TargetInstrument = static_cast<std::int16_t>(targetInstrument);
        entry.TargetSound = targetSound;
        // A nonzero value makes Build give the row the suggested picture, not the selected one.
        entry.Suggestion = 1;
        // A failure stops the loop with the entries of earlier rows already stored and the rows
        // not rebuilt.
        if (SubstitutionTableStore(m_pTable, &entry) != 0)
            return 1;
    }
    // Must wait until the loop is done, since it clears and sorts anew the rows that the indexes
    // refer to.
    Build(m_Filter);
    return 0;
}
