/*
 * Packs an instrument id and a sound position into one number, collects such numbers in four lists
 * and turns them into combo box texts. AddToLists stores without checking the id; GetItems
 * resolves each one through SoundOfId and silently leaves out those that no longer fit. The fourth
 * list stores its ids with a mark that GetItems removes, so values from GetList(4) are not plain
 * ids. A separate function decides whether a substitute stands for a drum set.
 */
#include "app/songs/CSubstitutionLists.h"

#include <cstdlib>
#include <new>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CSubstitute.h"
#include "app/instruments/SoundRecord.h"
#include "suite/Patch.h"

namespace {

constexpr int kInstrumentsInList = 4;  // ids 0 to 3

// GetList returns a reference, so an invalid list number needs an empty vector that outlives the
// call.
const std::vector<int> kNoList;

// The sound of a combined id: its instrument and position checked, its kind as asked.
const SOUND_TYPE* SoundOfId(CInstrumentApplication* app, int soundId, bool drums, CInstrument** owner)
{
    int id = -1;
    int position = -1;
    if (!app || SplitSoundId(soundId, &id, &position))
        return nullptr;
    CInstrument* instrument = id < kInstrumentsInList ? app->FindInstrument(id) : nullptr;
    if (!instrument)
        return nullptr;
    // Melodic sounds fill the positions below m_MelodicCount and drum sets the rest: with 100
    // melodic sounds of 110, position 99 is melodic and 100 a drum set.
    const bool kindMatches = drums ? position >= instrument->m_MelodicCount && position < instrument->m_SoundCount
                                   : position < instrument->m_MelodicCount;
    if (!kindMatches)
        return nullptr;
    if (owner)
        *owner = instrument;
    return instrument->GetSound(position);
}

} // namespace

int MakeSoundId(CInstrumentApplication* app, int instrumentId, int position)
{
    // A position of SOUND_ID_FACTOR or more would spill into the instrument part of the id.
    // Instrument 2 at position 15 gives 2000015, which SplitSoundId divides back into 2 and 15.
    if (!app || instrumentId < 0 || instrumentId >= kInstrumentsInList || position < 0 || position >= SOUND_ID_FACTOR)
        return -1;
    CInstrument* instrument = app->FindInstrument(instrumentId);
    if (!instrument || position >= instrument->m_SoundCount || !instrument->GetSound(position))
        return -1;
    return instrumentId * SOUND_ID_FACTOR + position;
}

bool SplitSoundId(int soundId, int* instrumentId, int* position)
{
    const bool none = soundId < 0;
    if (instrumentId)
        *instrumentId = none ? -1 : soundId / SOUND_ID_FACTOR;
    if (position)
        *position = none ? -1 : soundId % SOUND_ID_FACTOR;
    return none;
}

bool CSubstitutionLists::AddToLists(bool first, bool second, bool third, bool fourth, bool preferred, int soundId)
{
    const bool flags[SUBSTITUTION_LISTS] = {first, second, third, fourth};
    // Adding 1 before the sign is applied keeps id 0 distinct: preferred it becomes -1, otherwise
    // 1.
    const int marked = preferred ? -(soundId + 1) : soundId + 1;
    try {
        for (int n = 0; n < SUBSTITUTION_LISTS; ++n) {
            if (!flags[n])
                continue;
            // A full list takes the same way out as failed memory, so the caller never keeps lists
            // in which only some of the flagged ones got the id.
            if (m_Lists[n].size() >= MAX_ENTRIES)
                throw std::bad_alloc();
            m_Lists[n].push_back(n == 3 ? marked : soundId);
        }
    } catch (const std::bad_alloc&) {
        Clear();
        return true;
    }
    return false;
}

void CSubstitutionLists::Clear()
{
    for (std::vector<int>& list : m_Lists) {
        list.clear();
        // clear alone keeps the capacity; this asks for the memory to be given back.
        list.shrink_to_fit();
    }
}

const std::vector<int>& CSubstitutionLists::GetList(int list) const
{
    return list >= 1 && list <= SUBSTITUTION_LISTS ? m_Lists[list - 1] : kNoList;
}

bool CSubstitutionLists::IsEmpty() const
{
    for (const std::vector<int>& list : m_Lists)
        if (!list.empty())
            return false;
    return true;
}

void CSubstitutionLists::GetItems(int list, bool drums, CInstrumentApplication* app, std::vector<ITEM>* items) const
{
    if (!items)
        return;
    items->clear();
    auto add = [&](int soundId) {
        CInstrument* instrument = nullptr;
        const SOUND_TYPE* sound = SoundOfId(app, soundId, drums, &instrument);
        if (!sound)
            return;
        CString name;
        RecordGetName(sound, &name);
        while (name.GetLength() < 25)
            name += ' ';
        ITEM& item = items->emplace_back();
        item.SoundId = soundId;
        item.Text.Format("%s:  %s (%03d:%03d:%03d)", instrument->m_ModelName.GetString(), name.GetString(),
                         sound->Patch.Program, sound->Patch.BankMSB, sound->Patch.BankLSB);
    };
    const std::vector<int>& values = GetList(list);
    // Lists 1 to 3 hold plain ids. List 4 is walked twice and unmarked by magnitude minus 1, so -8
    // and 8 both mean id 7; widening before llabs keeps the negation from overflowing.
    if (list != SUBSTITUTION_LISTS) {
        for (int value : values)
            add(value);
        return;
    }
    // The preferred values (stored negative) first.
    for (int pass = 0; pass < 2; ++pass)
        for (int value : values)
            if ((value < 0) == (pass == 0))
                add(static_cast<int>(std::llabs(static_cast<long long>(value)) - 1));
}

// Tests the patch, then the channel, and searches the original instrument last. A program of 0xFF
// skips both patch tests, leaving only the channel to decide.
bool SubstituteIsDrumSet(const CSubstitute* substitute, CInstrumentApplication* app)
{
    if (!substitute)
        return false;
    const MIDI_PATCH_TYPE& patch = substitute->m_OriginalPatch;
    if (patch.Program != 0xFF && BankIsSpecial(patch.Program, patch.BankMSB, patch.BankLSB))
        return true;
    if (substitute->m_OriginalChannel == GM_DRUM_CHANNEL)
        return true;
    CInstrument* original = app ? app->FindInstrument(substitute->m_OriginalInstrumentId) : nullptr;
    const SOUND_TYPE* sound = original && patch.Program != 0xFF ? original->FindSoundByPatch(&patch, true) : nullptr;
    return sound && sound->Category == SOUND_CATEGORY_DRUM_SET;
}
