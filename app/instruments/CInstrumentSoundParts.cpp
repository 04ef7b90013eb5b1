// CInstrument: the sounds of the parts: a part's sound, the parts on a board, and the filters that
// show or hide sounds for a part.
#include "app/instruments/CArrangerModel.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundModule.h"

namespace {

constexpr int kFavoriteFilter = 4;

// The defined and received key of a part's sub-table; false without one.
bool ReadPartKeys(const CInstrumentPart* part, int subPart, int* definedKey, int* receivedKey)
{
    PART_LUT* lut = part ? part->GetPartLut() : nullptr;
    if (!lut)
        return false;
    CPartLutLock lock(lut);
    const SUBPART_LUT* sub = PartLutGetSubPart(lut, subPart);
    if (!sub)
        return false;
    *definedKey = sub->DefinedKey;
    *receivedKey = sub->ReceivedKey;
    return true;
}

} // namespace

SOUND_TYPE* CInstrument::FindPartSound(int part, int subPart)
{
    if (!PartExists(part))
        return nullptr;
    int definedKey = LUT_KEY_NONE, receivedKey = LUT_KEY_NONE;
    if (!ReadPartKeys(m_Parts[part], subPart, &definedKey, &receivedKey))
        return nullptr;
    return FindSoundByKey(definedKey >= 0 ? definedKey : receivedKey, false);
}

int CInstrument::CountPartsOnBoard(int board, int* firstPart)
{
    if (firstPart)
        *firstPart = 0;
    int count = 0;
    for (int part = 0; part < m_PartCount; ++part) {
        if (!m_Parts || !m_Parts[part])
            continue;
        int definedKey = LUT_KEY_NONE, receivedKey = LUT_KEY_NONE;
        const SOUND_TYPE* sound = nullptr;
        if (ReadPartKeys(m_Parts[part], -1, &definedKey, &receivedKey))
            sound = FindSoundByKey(definedKey, true);
        const int soundBoard = sound ? SoundGetBoardIndex(sound) : -1;
        if (soundBoard != board)
            continue;
        if (count == 0 && firstPart)
            *firstPart = part + 1;
        ++count;
    }
    return count;
}

void CInstrument::ApplySoundFilters(int part, int subPart)
{
    if (!PartExists(part)) {
        for (int k = 0; k < m_SoundCount; ++k)
            SoundSetShown(m_Sounds[k], true);
        return;
    }
    PART_LUT* lut = nullptr;
    if (GetPartLuts(&lut, nullptr, nullptr, part, subPart) != 0 || !lut)
        return;
    {
        CPartLutLock lock(lut);
        if (lut->DrumFlag == 1)
            return;
    }
    const CInstrumentPart* partObject = m_Parts[part];
    CArrangerModel* arranger = ArrangerModel();
    const bool favorites = partObject->IsFavoriteFilterActive();
    const std::int32_t* favoriteSwitches = partObject->m_Filters[kFavoriteFilter];
    const int favoriteCount = partObject->m_FilterCounts[kFavoriteFilter];
    for (int k = 0; k < m_SoundCount; ++k) {
        SOUND_TYPE* sound = m_Sounds[k];
        bool shown = true;
        if (m_TypeId == INSTRUMENT_SOUND_MODULE)
            shown = SoundModuleIsParameterAvailable(sound, partObject);
        if (arranger)
            shown = shown && arranger->IsSoundAllowedForPart(sound, partObject);
        if (favorites && shown && favoriteSwitches) {
            const int rank = SoundGetFavoriteRank(sound) - 1;
            if (rank >= 0 && rank < favoriteCount)
                shown = favoriteSwitches[rank] != 0;
        }
        SoundSetShown(sound, shown);
    }
}
