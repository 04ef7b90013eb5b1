// CInstrument: sound lists, banks, the sound-number remap, sound look-up and the GM and GM2
// reference instruments.
#include "app/instruments/CInstrument.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "app/instruments/CPatchINS.h"
#include "platform/base/MessageBox.h"

namespace {

// One row of the built-in GM and GM2 sound tables.
struct GENERAL_MIDI_ROW {
    // GM rows repeat the program here, GM2 rows hold 0.
    std::int32_t Number;
    // Room for 30 characters and the terminator; a longer literal in the tables does not compile.
    char Name[31];
    BYTE Category;
    std::int32_t Type;   // 0 a melodic sound, 1 a drum set
    std::int32_t Board;  // 29 the General MIDI set, 30 the GM2 set
    // GM rows hold 0xFF in both bank bytes, the value of an unset byte, since that set has no
    // banks.
    BYTE BankMSB;
    BYTE BankLSB;
    BYTE Program;
    BYTE DrumProgram;    // 0xFF for melodic sounds
};

constexpr int kBoardGM = 29;

// Guards the indexes of m_SoundTable, which has 128 entries in each dimension; an unset byte,
// 0xFF, fails.
bool IsDataByte(int value)
{
    return value >= 0 && value < 128;
}
constexpr int kBoardGM2 = 30;

constexpr GENERAL_MIDI_ROW kGeneralMidi[] = {
#define GM(program, category, name) {program, name, category, 0, kBoardGM, 0xFF, 0xFF, program, 0xFF},
#include "app/instruments/GeneralMidiSounds.inc"
#undef GM
};

// The melodic sounds use bank MSB 121 and the drum sets 120. The rows are copied in this order, so
// the drum sets must come after the 256 melodic sounds for m_MelodicCount to mark where they
// start.
constexpr GENERAL_MIDI_ROW kGeneralMidi2[] = {
#define GM2(program, lsb, category, name) {0, name, category, 0, kBoardGM2, 121, lsb, program, 0xFF},
#define GM2_KIT(program, name) {0, name, SOUND_CATEGORY_DRUM_SET, 1, kBoardGM2, 120, 0, program, 128},
#include "app/instruments/GeneralMidi2Sounds.inc"
#undef GM2
#undef GM2_KIT
};

static_assert(std::size(kGeneralMidi) == 128, "the GM set has 128 sounds");
// InitGeneralMidi sets the same 256 and 9 by hand, and their sum is the number of rows read, so
// both places must change together.
static_assert(std::size(kGeneralMidi2) == 265, "the GM2 set has 256 sounds and 9 drum sets");

// Checks neighbouring rows at compile time. Within a bank MSB the pair of program and LSB must
// rise strictly, so program 0, LSB 1 followed by program 0, LSB 1 or 0 fails. Where the MSB
// changes the order may start again, as it does at the drum sets.
constexpr bool RowsOrdered(const GENERAL_MIDI_ROW* rows, size_t count)
{
    for (size_t i = 1; i < count; ++i) {
        const GENERAL_MIDI_ROW& a = rows[i - 1];
        const GENERAL_MIDI_ROW& b = rows[i];
        if (a.BankMSB != b.BankMSB)
            continue;
        if (a.Program > b.Program || (a.Program == b.Program && a.BankLSB >= b.BankLSB))
            return false;
    }
    return true;
}
static_assert(RowsOrdered(kGeneralMidi2, std::size(kGeneralMidi2)), "GM2 rows go by program, then bank LSB");

} // namespace

// Sets up the instrument as GM2 for that id and as GM for any other. The counts must be set before
// the sounds are written, as they tell how many rows to copy. Returns 0, or 1 if memory ran out.
int CInstrument::InitGeneralMidi(int id)
{
    bool gm2 = id == INSTRUMENT_GM2;
    if (gm2) {
        m_MakerName = "General MIDI 2";
        m_ModelName = "GM 2";
        m_MelodicCount = 256;
        m_DrumSetCount = 9;
        m_TypeId = INSTRUMENT_GM2;
    } else {
        m_MakerName = "General MIDI";
        m_ModelName = "GM";
        m_MelodicCount = 128;
        m_DrumSetCount = 0;
        m_TypeId = INSTRUMENT_GM;
    }
    return WriteGeneralMidiSounds(gm2);
}

int CInstrument::WriteGeneralMidiSounds(bool gm2)
{
    const GENERAL_MIDI_ROW* rows = gm2 ? kGeneralMidi2 : kGeneralMidi;
    int count = m_MelodicCount + m_DrumSetCount;
    if (AllocateSounds(count) != 0)
        return 1;
    for (int i = 0; i < count; ++i) {
        const GENERAL_MIDI_ROW& row = rows[i];
        SOUND_TYPE* sound = m_Sounds[i];
        // Position and list number are the same here, so GetSoundByNumber finds these sounds
        // without a remap.
        sound->Index = i;
        sound->ListIndex = i;
        SoundSetName(sound, row.Name);
        SoundSetCategory(sound, row.Category);
        SoundSetType(sound, row.Type);
        SoundSetBoardIndex(sound, row.Board);
        SoundSetPatch(sound, row.Program, row.BankMSB, row.BankLSB);
        // Drum sets get the reference program 128, outside the 0 to 127 of the melodic sounds,
        // which refer to their own program.
        sound->ReferenceProgram = row.DrumProgram != 0xFF ? row.DrumProgram : row.Program;
    }
    return 0;
}

// Replaces the sound list with fresh entries. The old list is freed first, even if the count is
// invalid or memory runs out, so pointers to earlier sounds must not be kept. m_MelodicCount and
// m_DrumSetCount are left to the caller.
int CInstrument::AllocateSounds(int count)
{
    FreeSounds();
    if (count < 0)
        return 1;
    if (count == 0)
        return 0;
    m_Sounds = new (std::nothrow) SOUND_TYPE*[count]();
    bool failed = !m_Sounds;
    for (int i = 0; !failed && i < count; ++i) {
        m_Sounds[i] = new (std::nothrow) SOUND_TYPE{};
        if (!m_Sounds[i]) {
            failed = true;
            break;
        }
        SoundInit(m_Sounds[i]);
        // Counts each sound as soon as it exists, so that after a failure FreeSounds releases
        // exactly those made so far.
        m_SoundCount = i + 1;
    }
    if (failed) {
        FreeSounds();
        AfxMessageBox("Not enough memory (2)", MB_OK | MB_ICONERROR);
        return 1;
    }
    return 0;
}

// Frees the sounds together with what SoundFreeList releases for each. Pointer and count are
// reset, so a second call does nothing.
void CInstrument::FreeSounds()
{
    if (m_Sounds) {
        for (int i = 0; i < m_SoundCount; ++i) {
            if (m_Sounds[i]) {
                SoundFreeList(m_Sounds[i]);
                delete m_Sounds[i];
            }
        }
    }
    delete[] m_Sounds;
    m_Sounds = nullptr;
    m_SoundCount = 0;
}

// Resizes the bank list and keeps the banks that still fit: going from 5 to 3 deletes the last
// two, from 5 to 6 adds one. If memory runs out, the existing banks are freed too and the list is
// left empty.
int CInstrument::AllocateBanks(int count)
{
    if (count < 0)
        return 1;
    if (count == 0) {
        FreeBanks();
        return 0;
    }
    const int kept = m_BankCount < count ? m_BankCount : count;
    // The new array is completed before m_Banks is touched, and its kept places stay null until
    // then.
    CPatchINS** banks = new (std::nothrow) CPatchINS*[count]();
    bool failed = !banks;
    for (int i = kept; !failed && i < count; ++i) {
        banks[i] = new (std::nothrow) CPatchINS;
        failed = !banks[i];
    }
    if (failed) {
        // Starts at the first new bank; places not reached before the failure are null, which
        // delete ignores.
        if (banks)
            for (int i = kept; i < count; ++i)
                delete banks[i];
        delete[] banks;
        FreeBanks();
        AfxMessageBox("Not enough memory (2)", MB_OK | MB_ICONERROR);
        return 1;
    }
    // Moves the pointers, so a kept bank stays at its address. Only the old array is deleted
    // afterwards, not these banks.
    for (int i = 0; i < kept; ++i)
        banks[i] = m_Banks[i];
    for (int i = kept; i < m_BankCount; ++i)
        delete m_Banks[i];
    delete[] m_Banks;
    m_Banks = banks;
    m_BankCount = count;
    return 0;
}

// Gives each sound the board of its bank and adds a bank for each MSB and LSB pair not yet listed.
// Banks already present are reused, so a repeated call adds no duplicates. The GM, GM2 and sound
// module types are left out.
void CInstrument::BuildBankList()
{
    if (m_TypeId == INSTRUMENT_GM || m_TypeId == INSTRUMENT_GM2 || m_TypeId == INSTRUMENT_SOUND_MODULE)
        return;
    for (int k = 0; k < m_SoundCount; ++k) {
        SOUND_TYPE* sound = m_Sounds[k];
        int bank = -1;
        for (int b = 0; b < m_BankCount; ++b) {
            if (m_Banks[b]->m_Patch.BankMSB == sound->Patch.BankMSB && m_Banks[b]->m_Patch.BankLSB == sound->Patch.BankLSB) {
                bank = b;
                break;
            }
        }
        if (bank < 0) {
            if (AllocateBanks(m_BankCount + 1) != 0) {
                FreeBanks();
                return;
            }
            bank = m_BankCount - 1;
            // The program is 0xFF, unset, because the entry describes a whole bank.
            PatchSetValues(&m_Banks[bank]->m_Patch, 0xFF, sound->Patch.BankMSB, sound->Patch.BankLSB);
        }
        // The first bank becomes board -24 and the 25th board 0, so the board follows from the
        // bank's place in the list.
        SoundSetBoardIndex(sound, bank - 24);
    }
}

// Makes an empty remap in place of the old one. A count of 0 or less means no remap at all, which
// is not an error: sound numbers then serve directly as positions.
int CInstrument::AllocateSoundRemap(int count)
{
    delete[] m_SoundRemap;
    m_SoundRemap = nullptr;
    m_SoundRemapCount = 0;
    if (count <= 0)
        return 0;
    m_SoundRemap = new (std::nothrow) std::int16_t[count];
    if (!m_SoundRemap)
        return 1;
    // The new array is uninitialized; -1 marks a number without a sound.
    std::fill(m_SoundRemap, m_SoundRemap + count, static_cast<std::int16_t>(-1));
    m_SoundRemapCount = count;
    return 0;
}

// Builds the reverse of ListIndex: if sound 7 has list number 40, entry 40 becomes 7. It must run
// again whenever the sounds or their list numbers change, and it needs AllocateSoundRemap before
// it.
void CInstrument::BuildSoundRemap()
{
    if (!m_SoundRemap)
        return;
    std::fill(m_SoundRemap, m_SoundRemap + m_SoundRemapCount, static_cast<std::int16_t>(-1));
    for (int k = 0; k < m_SoundCount; ++k) {
        const int number = m_Sounds[k]->ListIndex;
        // The first sound with a number keeps it; later duplicates and numbers outside the remap
        // are ignored.
        if (number >= 0 && number < m_SoundRemapCount && m_SoundRemap[number] < 0)
            m_SoundRemap[number] = static_cast<std::int16_t>(k);
    }
}

SOUND_TYPE* CInstrument::GetSoundByNumber(int number)
{
    int index = number;
    if (m_SoundRemap && m_SoundRemapCount >= 1) {
        if (number < 0 || number >= m_SoundRemapCount)
            return nullptr;
        // An entry of -1 passes on to GetSound, which answers it with null.
        index = m_SoundRemap[number];
    }
    return GetSound(index);
}

void CInstrument::FreeBanks()
{
    if (m_Banks) {
        for (int i = 0; i < m_BankCount; ++i)
            delete m_Banks[i];
    }
    delete[] m_Banks;
    m_Banks = nullptr;
    m_BankCount = 0;
}

// Accepts any index, so the look-ups can pass on their -1 and get null. The sound stays owned by
// the instrument and lives until the list is freed.
SOUND_TYPE* CInstrument::GetSound(int index)
{
    if (index < 0 || index >= m_SoundCount || !m_Sounds)
        return nullptr;
    return m_Sounds[index];
}

// Finds a sound for the bytes MSB, LSB and program, in this order. It tries the sound table, then
// an identical patch in the list, then the nearest sound with the same program. With exact set, a
// result that differs from the request in any byte is turned into null.
SOUND_TYPE* CInstrument::FindSound(const BYTE* patch, bool exact)
{
    if (!patch)
        return nullptr;
    const int msb = patch[0];
    const int lsb = patch[1];
    const int program = patch[2];
    // On a GM instrument the bank bytes do not count, so the first sound with the program is
    // taken.
    const bool msbValid = msb < 128 && m_TypeId != INSTRUMENT_GM;
    const bool lsbValid = lsb < 128 && m_TypeId != INSTRUMENT_GM;
    int found = -1;
    // The table is indexed only with bytes 0 to 127 (an unset byte is 0xFF).
    if (m_SoundTable && program < 128) {
        if (msbValid && lsbValid)
            found = m_SoundTable[program][msb][lsb];
        // This type gets a second try at LSB 4 of the same bank, or at MSB 16, LSB 4 if the
        // request has no valid MSB.
        if (m_TypeId == INSTRUMENT_QL_4M && !exact && found < 0)
            found = msbValid ? m_SoundTable[program][msb][4] : m_SoundTable[program][16][4];
    }
    // A sound with exactly this patch is the one (a drum bank's patch too, which the search below
    // takes to the instrument's own drum bank).
    for (int k = 0; found < 0 && msbValid && lsbValid && k < m_SoundCount; ++k) {
        const MIDI_PATCH_TYPE& own = m_Sounds[k]->Patch;
        if (own.Program == program && own.BankMSB == msb && own.BankLSB == lsb)
            found = k;
    }
    if (found < 0) {
        // Special patches are searched in the special bank; one that names this bank without being
        // special is searched in bank 0 instead.
        int searchMsb = msb;
        if (BankIsSpecial(static_cast<unsigned char>(program), static_cast<unsigned char>(msb),
                          static_cast<unsigned char>(lsb)))
            searchMsb = m_SpecialBankMsb;
        else if (msb == m_SpecialBankMsb)
            searchMsb = 0;
        // Both fallbacks keep the last candidate seen, and one with the right MSB is preferred.
        // Asked for program 5, MSB 1, LSB 3, a list with LSB 0 and then LSB 2 in that bank gives
        // LSB 2.
        int bankFallback = -1;
        int programFallback = -1;
        for (int k = 0; k < m_SoundCount; ++k) {
            const SOUND_TYPE* sound = m_Sounds[k];
            if (sound->Patch.Program != program)
                continue;
            programFallback = k;
            if (!msbValid) {
                found = k;
                break;
            }
            if (sound->Patch.BankMSB != searchMsb)
                continue;
            if (!lsbValid || sound->Patch.BankLSB == lsb) {
                found = k;
                break;
            }
            bankFallback = k;
        }
        if (found < 0)
            found = bankFallback >= 0 ? bankFallback : programFallback;
    }
    SOUND_TYPE* sound = GetSound(found);
    // Compares with the bytes asked for, not with searchMsb, so a sound reached through a replaced
    // bank is rejected too.
    if (sound && exact &&
        (sound->Patch.Program != program || sound->Patch.BankMSB != msb || sound->Patch.BankLSB != lsb))
        return nullptr;
    return sound;
}

// Unpacks a key into the byte order FindSound expects: 0x017905 is MSB 121, LSB 1, program 5.
SOUND_TYPE* CInstrument::FindSoundByKey(int key, bool exact)
{
    const BYTE patch[3] = {static_cast<BYTE>(key >> 8 & 0xFF), static_cast<BYTE>(key >> 16 & 0xFF),
                           static_cast<BYTE>(key & 0xFF)};
    return FindSound(patch, exact);
}

SOUND_TYPE* CInstrument::FindSoundByPatch(const MIDI_PATCH_TYPE* patch, bool exact)
{
    if (!patch)
        return nullptr;
    const BYTE bytes[3] = {patch->BankMSB, patch->BankLSB, patch->Program};
    return FindSound(bytes, exact);
}

// Strict look-up without a nearest match. If there is a sound table its answer is final and the
// list is not scanned; an unset byte in the request gives null.
SOUND_TYPE* CInstrument::FindSoundEntry(int program, int bankMSB, int bankLSB)
{
    if (!IsDataByte(program) || !IsDataByte(bankMSB) || !IsDataByte(bankLSB))
        return nullptr;
    if (m_SoundTable) {
        int index = m_SoundTable[program][bankMSB][bankLSB];
        if (index < 0 && m_TypeId == INSTRUMENT_QL_4M)
            index = m_SoundTable[program][bankMSB][4];
        return index >= 0 ? GetSound(index) : nullptr;
    }
    for (int k = 0; k < m_SoundCount; ++k) {
        const MIDI_PATCH_TYPE& patch = m_Sounds[k]->Patch;
        if (patch.Program == program && patch.BankMSB == bankMSB && patch.BankLSB == bankLSB)
            return m_Sounds[k];
    }
    return nullptr;
}

int CInstrument::FindSoundIndexInRange(int program, int bankMSB, int bankLSB, int drumSets)
{
    // The list holds the melodic sounds first and the drum sets from m_MelodicCount on.
    const int first = drumSets == 1 ? m_MelodicCount : 0;
    const int end = drumSets == 1 ? m_SoundCount : m_MelodicCount;
    // The table is indexed only with bytes 0 to 127 (an unset byte is 0xFF).
    if (m_SoundTable && IsDataByte(program) && IsDataByte(bankMSB) && IsDataByte(bankLSB)) {
        const int index = m_SoundTable[program][bankMSB][bankLSB];
        // An answer of the table counts only if it lies in the half of the list asked for.
        if (index >= first && index < end && index < m_SoundCount)
            return index;
    }
    for (int k = first < 0 ? 0 : first; k < m_SoundCount; ++k) {
        const MIDI_PATCH_TYPE& patch = m_Sounds[k]->Patch;
        if (patch.Program != program)
            continue;
        if (m_TypeId == INSTRUMENT_GM || (patch.BankMSB == bankMSB && patch.BankLSB == bankLSB))
            return k;
    }
    return -1;
}

// Returns a position rather than a sound, and -1 if nothing matches. An unset bank byte skips the
// table but is still compared in the scan, so it can match a sound whose bank is unset as well.
int CInstrument::FindSoundIndex(int program, int bankMSB, int bankLSB)
{
    // The table is indexed only with bytes 0 to 127 (an unset byte is 0xFF).
    if (m_SoundTable && program >= 0 && program < 128 && bankMSB >= 0 && bankMSB < 128 && bankLSB >= 0 &&
        bankLSB < 128) {
        int index = m_SoundTable[program][bankMSB][bankLSB];
        if (index >= 0)
            return index;
    }
    for (int k = 0; k < m_SoundCount; ++k) {
        const MIDI_PATCH_TYPE& patch = m_Sounds[k]->Patch;
        if (patch.Program != program)
            continue;
        // GM sounds are told apart by program alone.
        if (m_TypeId == INSTRUMENT_GM || (patch.BankMSB == bankMSB && patch.BankLSB == bankLSB))
            return k;
    }
    return -1;
}

int CInstrument::FindSoundIndexByKey(int key)
{
    return FindSoundIndex(key & 0xFF, key >> 8 & 0xFF, key >> 16 & 0xFF);
}

// Checks that look-ups lead back to each sound, both by patch and by list number, and stops with a
// message at the first that fails. If a remap is used it must be built before. Returns 0 if the
// list holds together, else 1.
int CInstrument::ValidateSoundList()
{
    for (int k = 0; k < m_SoundCount; ++k) {
        const SOUND_TYPE* sound = m_Sounds[k];
        // A patch can lead to one position only, so of two sounds with the same patch at least one
        // fails here.
        bool good = FindSoundIndex(sound->Patch.Program, sound->Patch.BankMSB, sound->Patch.BankLSB) == k;
        if (good) {
            int number = sound->ListIndex;
            int index = number;
            // Follows the same path as GetSoundByNumber, with -1 for a number outside the remap.
            if (m_SoundRemap && m_SoundRemapCount >= 1)
                index = number >= 0 && number < m_SoundRemapCount ? m_SoundRemap[number] : -1;
            const SOUND_TYPE* target = GetSound(index);
            good = target && target->Patch.ID == sound->Patch.ID;
        }
        if (!good) {
            CString text;
            text.Format("Error in definition of instrument %s %s:\nSound with index %d is not correct!",
                        m_MakerName.GetString(), m_ModelName.GetString(), k);
            AfxMessageBox(text, MB_OK | MB_ICONERROR);
            return 1;
        }
    }
    return 0;
}
