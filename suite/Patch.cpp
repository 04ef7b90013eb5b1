/*
 * Keeps a patch's three bytes and its packed id in step, and classifies banks and controllers by
 * number. The id is not recomputed when a byte is written directly, so PatchDetermineID must
 * follow such a change, and PatchUnpackID a change of the id. Functions taking a pointer accept
 * null: they then do nothing, or return false or PATCH_ID_NONE.
 */
#include "suite/Patch.h"

void PatchInit(MIDI_PATCH_TYPE* patch)
{
    if (!patch)
        return;
    // Three 0xFF bytes pack to 0xFFFFFF, so the bytes and PATCH_ID_NONE agree.
    patch->BankMSB = patch->BankLSB = patch->Program = 0xFF;
    patch->ID = PATCH_ID_NONE;
}

void PatchDetermineID(MIDI_PATCH_TYPE* patch)
{
    if (patch)
        patch->ID = PatchDetermineID(patch->Program, patch->BankMSB, patch->BankLSB);
}

int PatchDetermineID(unsigned char program, unsigned char msb, unsigned char lsb)
{
    // Program 5, MSB 87 and LSB 64 give 0x405705; ids therefore order by LSB first, then MSB, then
    // program.
    return lsb << 16 | msb << 8 | program;
}

int PatchDetermineID(const MIDI_PATCH_TRIPLE* triple)
{
    return triple ? PatchDetermineID(triple->Program, triple->BankMSB, triple->BankLSB) : PATCH_ID_NONE;
}

void PatchSetValues(MIDI_PATCH_TYPE* patch, unsigned char program, unsigned char msb, unsigned char lsb)
{
    if (!patch)
        return;
    patch->Program = program;
    patch->BankMSB = msb;
    patch->BankLSB = lsb;
    PatchDetermineID(patch);
}

void PatchUnpackID(MIDI_PATCH_TYPE* patch)
{
    if (!patch)
        return;
    patch->Program = static_cast<unsigned char>(patch->ID & 0xFF);
    patch->BankMSB = static_cast<unsigned char>((patch->ID >> 8) & 0xFF);
    patch->BankLSB = static_cast<unsigned char>((patch->ID >> 16) & 0xFF);
}

void PatchTripleInit(MIDI_PATCH_TRIPLE* triple)
{
    if (triple)
        triple->BankMSB = triple->BankLSB = triple->Program = 0xFF;
}

// The three special-bank tests differ at MSB 120: this one accepts it with LSB 0 only,
// BankIsSpecialMsb with any LSB, PatchHasSpecialBank not at all.
bool BankIsSpecial(unsigned char, unsigned char msb, unsigned char lsb)
{
    return msb == 111 || msb == 127 || (msb == 120 && lsb == 0);
}

bool BankIsSpecialMsb(unsigned char, unsigned char msb, unsigned char, int)
{
    return msb == 120 || msb == 111 || msb == 127;
}

bool PatchHasSpecialBank(const MIDI_PATCH_TYPE* patch)
{
    return patch && (patch->BankMSB == 111 || patch->BankMSB == 127);
}

bool BankIsPerformance(unsigned char msb)
{
    return msb == 122;
}

void PatchAssign(MIDI_PATCH_TYPE* patch, std::uint64_t packed)
{
    if (!patch)
        return;
    patch->BankMSB = static_cast<unsigned char>(packed & 0xFF);
    patch->BankLSB = static_cast<unsigned char>((packed >> 8) & 0xFF);
    patch->Program = static_cast<unsigned char>((packed >> 16) & 0xFF);
    // The id is taken from the upper half as given, not derived from the three bytes, so the
    // caller must pack matching values.
    patch->ID = static_cast<int>(static_cast<std::uint32_t>(packed >> 32));
}

void PatchTripleSet(MIDI_PATCH_TRIPLE* triple, std::uint64_t packed)
{
    if (!triple)
        return;
    triple->BankMSB = static_cast<unsigned char>(packed & 0xFF);
    triple->BankLSB = static_cast<unsigned char>((packed >> 8) & 0xFF);
    triple->Program = static_cast<unsigned char>((packed >> 16) & 0xFF);
}

bool PatchControllerIsTracked(int controller)
{
    return controller == 7 || controller == 10 || controller == 11 || (controller >= 71 && controller <= 78) ||
           controller == 91 || controller == 93;
}

int PatchControllerDefault(int controller)
{
    // 64 is the middle of the 0 to 127 controller range; tracked controllers such as 7 and 11
    // start at 0 instead.
    return controller == 10 || (controller >= 71 && controller <= 78) ? 64 : 0;
}
