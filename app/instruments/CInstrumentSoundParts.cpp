// CInstrument: the sounds of the parts: a part's sound, the parts on a board, and the filters that
// show or hide sounds for a part.
#include "app/instruments/CArrangerModel.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/CSubstitute.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundModule.h"
#include "app/instruments/SuggestedSound.h"

namespace {

// Works out which sound a part or sub-part plays and uses the answer to count the parts on a
// board. GetSubPartSound locks the part's table and lets GetSubTableSound go through the chosen,
// suggested, sent and received keys down to a channel default; FindPartSound turns the resulting
// key into an entry of the sound list. A key holds the program in its low byte, the bank MSB above
// it and the bank LSB above that. ApplySoundFilters works separately and marks the listed sounds
// as shown or hidden for one part.
constexpr int kFavoriteFilter = 4;
constexpr int kGmBankMsb = 121;  // the General MIDI sounds of a GM2 instrument

// Keeps the 24 key bits and notes where the key came from; a negative key yields a default
// SUBPART_SOUND without an origin being set.
SUBPART_SOUND Sound(std::int32_t key, int origin)
{
    SUBPART_SOUND sound;
    if (key >= 0) {
        sound.Key = key & 0xFFFFFF;
        sound.Origin = origin;
    }
    return sound;
}

} // namespace

// Gives the reserved key only if the instrument lists such a sound. An instrument with an empty
// list has nothing to compare with, so its key is accepted as it is.
std::int32_t SuggestedSoundKey(CInstrument* instrument, const SUBPART_LUT* sub)
{
    const bool listed = instrument && sub && sub->ReservedKey >= 0 &&
                        (instrument->m_SoundCount == 0 || instrument->HasSoundOfKey(sub->ReservedKey));
    return listed ? sub->ReservedKey : LUT_KEY_NONE;
}

// Finds the drum set for a program, falling back step by step: the drum bank's entry, a listed
// drum set with that program, the drum bank's program 0, a listed set with program 0, then the
// first drum set. Null means the instrument lists no drum sets.
SOUND_TYPE* CInstrument::FindDrumSet(int program)
{
    SOUND_TYPE* sound = FindSoundEntry(program, GM_DRUM_BANK_MSB, 0);
    // The sound table decides which entry comes back, so the bank is checked before the sound is
    // taken for a drum set.
    if (sound && sound->Patch.BankMSB == GM_DRUM_BANK_MSB)
        return sound;
    SOUND_TYPE* standard = nullptr;
    // Drum sets follow the melodic sounds in m_Sounds, so the scan starts at m_MelodicCount.
    for (int k = m_MelodicCount; k < m_SoundCount; ++k) {
        SOUND_TYPE* drums = GetSound(k);
        if (drums && drums->Patch.Program == program)
            return drums;
        if (drums && !standard && drums->Patch.Program == 0)
            standard = drums;
    }
    // For program 0 the first look-up has already asked for this same entry.
    if (program != 0) {
        if (SOUND_TYPE* kit = FindSoundEntry(0, GM_DRUM_BANK_MSB, 0); kit && kit->Patch.BankMSB == GM_DRUM_BANK_MSB)
            return kit;
    }
    if (standard)
        return standard;
    return m_MelodicCount < m_SoundCount ? GetSound(m_MelodicCount) : nullptr;
}

// Goes from the most specific default to the least: a drum set on the drum channel, program 0 of
// bank 121, program 0 of bank 0, a loose search for program 0, and finally the first sound.
// LUT_KEY_NONE is left for an empty list.
std::int32_t CInstrument::ChannelDefaultSoundKey(int channel)
{
    const SOUND_TYPE* sound = nullptr;
    if (channel == GM_DRUM_CHANNEL)
        sound = FindDrumSet(0);
    if (!sound)
        sound = FindSoundEntry(0, kGmBankMsb, 0);
    if (!sound)
        sound = FindSoundEntry(0, 0, 0);
    if (!sound) {
        const BYTE piano[3] = {0, 0, 0};
        sound = FindSound(piano, false);
    }
    if (!sound)
        sound = GetSound(0);
    return sound ? sound->Patch.ID & 0xFFFFFF : LUT_KEY_NONE;
}

// Expects the caller to hold the table's lock, as GetSubPartSound does. The result's origin tells
// which of the keys won.
SUBPART_SOUND CInstrument::GetSubTableSound(const PART_LUT* lut, const SUBPART_LUT* sub, int partKind)
{
    if (!lut || !sub)
        return {};
    // Compares addresses, not contents: the part's own table is the DefaultSubPart member itself.
    if (sub != &lut->DefaultSubPart) {
        // A sub-part: its own sound, else its suggestion, else what it received; a sound the
        // instrument lacks (of those it lists: one another instrument chose, say) is none of them.
        if (IsSoundChosen(sub->DefinedKey))
            return Sound(sub->DefinedKey, SUBPART_SOUND_DEFINED);
        if (const std::int32_t suggested = SuggestedSoundKey(this, sub); suggested >= 0)
            return Sound(suggested, SUBPART_SOUND_SUGGESTED);
        // Needs an exact match, while the part's own table below accepts a loose one.
        if (sub->ReceivedKey >= 0 && FindSoundByKey(sub->ReceivedKey, true))
            return Sound(sub->ReceivedKey, SUBPART_SOUND_RECEIVED);
    } else {
        // The part's own table: a sound chosen for it, else the one last sent to the instrument,
        // else the one the instrument reported, else the table's default one.
        const bool chosen = sub->DefinedFlags[PART_PARAMETER_PROGRAM] == 1;
        // A flagged choice is returned without looking it up, even if the instrument does not list
        // it.
        if (chosen && sub->DefinedKey >= 0)
            return Sound(sub->DefinedKey, SUBPART_SOUND_DEFINED);
        const bool sent = sub->SentFlags[PART_PARAMETER_PROGRAM] == 1;
        if (sent && sub->SentKey >= 0 && FindSoundByKey(sub->SentKey, false))
            return Sound(sub->SentKey, SUBPART_SOUND_SENT);
        // The reserved key comes before a received one, but only while no key is defined.
        if (sub->DefinedKey < 0 && sub->ReservedKey >= 0)
            return Sound(sub->ReservedKey, SUBPART_SOUND_SUGGESTED);
        const bool received = sub->ReceivedFlags[PART_PARAMETER_PROGRAM] == 1;
        if (received && sub->ReceivedKey >= 0 && FindSoundByKey(sub->ReceivedKey, false))
            return Sound(sub->ReceivedKey, SUBPART_SOUND_RECEIVED);
        // Reached when no flagged key was usable: the defined and then the received key now count
        // without their flags.
        if (sub->DefinedKey >= 0 && FindSoundByKey(sub->DefinedKey, false))
            return Sound(sub->DefinedKey, SUBPART_SOUND_DEFINED);
        if (sub->ReceivedKey >= 0 && FindSoundByKey(sub->ReceivedKey, false))
            return Sound(sub->ReceivedKey, SUBPART_SOUND_RECEIVED);
        // Nothing known of the part's sound: the instrument plays what it had, which it never told.
        return {};
    }
    // A part that plays a drum bank plays a drum set as channel 10 does.
    const int entry = CInstrumentPart::RxChannelEntry(partKind);
    // Without a receive channel entry the channel is -1, which ChannelDefaultSoundKey treats like
    // any melodic channel.
    const int channel = lut->DrumFlag ? GM_DRUM_CHANNEL : entry >= 0 ? lut->DefaultSubPart.DefinedValues[entry] : -1;
    return Sound(ChannelDefaultSoundKey(channel), SUBPART_SOUND_CHANNEL_DEFAULT);
}

// Rejects a key whose program byte is above 127: 0x0000FF names a bank but no program. With an
// empty sound list any other key counts as chosen.
bool CInstrument::IsSoundChosen(std::int32_t definedKey)
{
    if (definedKey < 0 || (definedKey & 0xFF) > 127)
        return false;
    return m_SoundCount == 0 || HasSoundOfKey(definedKey);
}

SUBPART_SOUND CInstrument::GetSubPartSound(int part, int subPart)
{
    if (!PartExists(part))
        return {};
    const CInstrumentPart* partObject = m_Parts[part];
    const PART_LUT* lut = partObject->GetPartLut();
    if (!lut)
        return {};
    CPartLutLock lock(lut);
    return GetSubTableSound(lut, PartLutGetSubPart(lut, subPart), partObject->GetKind());
}

// The loose search may return a substitute, so program and bank MSB are compared again. The LSB
// may differ: key 0x020005 is satisfied by program 5, MSB 0, LSB 0.
bool CInstrument::HasSoundOfKey(int key)
{
    if (key < 0)
        return false;
    const SOUND_TYPE* sound = FindSoundByKey(key, false);
    return sound && sound->Patch.Program == (key & 0xFF) && sound->Patch.BankMSB == (key >> 8 & 0xFF);
}

// Returns the list entry for what the part plays. The key is cleared first, so it stays
// LUT_KEY_NONE whenever null is returned.
SOUND_TYPE* CInstrument::FindPartSound(int part, int subPart, int* key)
{
    if (key)
        *key = LUT_KEY_NONE;
    const SUBPART_SOUND playing = GetSubPartSound(part, subPart);
    if (playing.Origin == SUBPART_SOUND_NONE)
        return nullptr;
    SOUND_TYPE* sound = FindSoundByKey(playing.Key, false);
    // Found loosely but not exactly, so this is a substitute. A drum set must not stand in for the
    // sound of a part that is not a drum part.
    if (sound && !FindSoundByKey(playing.Key, true)) {
        bool drumPart = false;
        if (const PART_LUT* lut = m_Parts[part]->GetPartLut()) {
            CPartLutLock lock(lut);
            drumPart = lut->DrumFlag != 0;
        }
        bool drumSet = false;
        for (int k = m_MelodicCount; k < m_SoundCount && !drumSet; ++k)
            drumSet = m_Sounds[k] == sound;
        if (drumSet && !drumPart)
            sound = nullptr;
    }
    // Hands out the key the part plays, which can differ from the patch of a substitute sound.
    if (key && sound)
        *key = playing.Key;
    return sound;
}

// Counts the parts whose sound lies on the board; board -1 also counts parts without a sound. The
// first part is reported from 1 up, so 0 means none was found.
int CInstrument::CountPartsOnBoard(int board, int* firstPart)
{
    if (firstPart)
        *firstPart = 0;
    int count = 0;
    for (int part = 0; part < m_PartCount; ++part) {
        if (!m_Parts || !m_Parts[part])
            continue;
        const SOUND_TYPE* sound = FindPartSound(part, -1);
        const int soundBoard = sound ? SoundGetBoardIndex(sound) : -1;
        if (soundBoard != board)
            continue;
        if (count == 0 && firstPart)
            *firstPart = part + 1;
        ++count;
    }
    return count;
}

// Sets the shown mark of each sound in the list. The marks belong to the instrument's sounds, not
// to the part, so a call for another part overwrites them. A part that does not exist shows
// everything.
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
        // A drum part leaves the marks as they were.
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
        // Favorites can only hide further sounds, never bring back one hidden above. Ranks count
        // from 1, so rank 3 reads switch 2; a sound without a rank or switch stays as it is.
        if (favorites && shown && favoriteSwitches) {
            const int rank = SoundGetFavoriteRank(sound) - 1;
            if (rank >= 0 && rank < favoriteCount)
                shown = favoriteSwitches[rank] != 0;
        }
        SoundSetShown(sound, shown);
    }
}
