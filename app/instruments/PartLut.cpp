/*
 * Maintains the tables that hold, per part, the received, defined and last sent values with their
 * flags and sound keys. A part has one default sub-table and a growable array of further ones, of
 * which one may be active; lookups fall back from the requested to the active to the default one.
 * The part-level operations take the lock, change the array and leave the contents to the
 * sub-table helpers, which take no lock. As the mutex is not recursive, code that already holds it
 * must call only those helpers or the variants named Held. Further functions export a table as CSV
 * text and turn a parameter into a message for a given instrument type.
 */
#include "app/instruments/PartLut.h"

#include <cstdlib>
#include <cstring>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/ParameterMessage.h"
#include "app/instruments/SysExAddressMaps.h"
#include "platform/base/Files.h"
#include "suite/MidiNames.h"

// The sub-table's arrays have no initializers of their own, and its empty state is not all zero:
// values are 0xFF and keys -1.
PART_LUT::PART_LUT()
{
    SubPartLutClear(&DefaultSubPart);
}

// Takes no lock, so no other thread may still be using the table.
PART_LUT::~PART_LUT()
{
    std::free(SubParts);
}

namespace {

// The caller holds the lock. The default sub-table is left alone, and with the count at 0 and no
// active index every lookup then lands on it.
void FreeSubPartsHeld(PART_LUT* lut)
{
    for (int i = 0; i < lut->SubPartCount; ++i)
        SubPartLutClear(&lut->SubParts[i]);
    std::free(lut->SubParts);
    lut->SubParts = nullptr;
    lut->SubPartCount = 0;
    lut->ActiveSubPart = -1;
}

// The value of an entry by the table defaults, as SubPartLutFillDefaults takes it.
int DefaultValue(int entry, BYTE drumFlag, const CInstrumentPart* part, CInstrumentApplication* app)
{
    int value = Controller4Parts[entry].Default & 0xFF;
    if (entry == PART_PARAMETER_BANK_MSB && drumFlag == 1)
        value = 111;
    if (part) {
        if (entry == PART_PARAMETER_OUTPUT_PORT)
            value = part->GetOutputPort(true);
        else if (entry == PART_PARAMETER_EFFECT_MODULE)
            value = part->GetMfxModule(false);
        else if (entry == PART_PARAMETER_CHANNEL_SONG || entry == PART_PARAMETER_CHANNEL_STYLE_TONE)
            value = part->GetOwner() ? part->GetOwner()->MapSoundIndex(part->GetIndex(), app) : -1;
    }
    return value;
}

// The own address of a part's values in the parameter table: 18 00, the part's place, the offset.
constexpr unsigned char kOwnBlock[3] = {OWN_PART_BLOCK, 0x00, 0x20};

// Only these five entries can be held back; the mask has no effect on others.
bool Skipped(int entry, int mask)
{
    switch (entry) {
    case PART_PARAMETER_RX_SONG:
        return mask & LUT_SKIP_RX_SONG;
    case PART_PARAMETER_RX_STYLE_TONE:
        return mask & LUT_SKIP_RX_STYLE;
    case PART_PARAMETER_CHANNEL_SONG:
        return mask & LUT_SKIP_CHANNEL_SONG;
    case PART_PARAMETER_CHANNEL_STYLE_TONE:
        return mask & LUT_SKIP_CHANNEL_STYLE;
    case PART_PARAMETER_CONTROLLER_MODE:
        return mask & LUT_SKIP_CONTROLLER_MODE;
    default:
        return false;
    }
}

} // namespace

// The pointer holds only while the lock is held, since adding a sub-table may move the array and
// other operations free it. With two sub-tables and number 1 active, a request for 5 gives
// SubParts[1]; with none active it gives the default. Null comes back only for a null table.
SUBPART_LUT* PartLutGetSubPart(PART_LUT* lut, int subPart)
{
    if (!lut)
        return nullptr;
    if (subPart >= 0 && subPart < lut->SubPartCount)
        return &lut->SubParts[subPart];
    if (lut->ActiveSubPart >= 0 && lut->ActiveSubPart < lut->SubPartCount)
        return &lut->SubParts[lut->ActiveSubPart];
    return &lut->DefaultSubPart;
}

const SUBPART_LUT* PartLutGetSubPart(const PART_LUT* lut, int subPart)
{
    return PartLutGetSubPart(const_cast<PART_LUT*>(lut), subPart);
}

void SubPartLutClear(SUBPART_LUT* sub)
{
    if (!sub)
        return;
    SubPartLutReset(sub, true, true, true);
    std::memset(sub->AdaptStatus, 0, sizeof(sub->AdaptStatus));
}

// Each flag clears one third of the table. ReservedKey goes with the defined third and the
// adaption state with the sent third, so clearing received values alone leaves a scale factor in
// force.
void SubPartLutReset(SUBPART_LUT* sub, bool received, bool defined, bool sent)
{
    if (!sub)
        return;
    if (received) {
        sub->ReceivedKey = LUT_KEY_NONE;
        std::memset(sub->ReceivedFlags, 0, sizeof(sub->ReceivedFlags));
        std::memset(sub->ReceivedValues, LUT_UNSET, sizeof(sub->ReceivedValues));
    }
    if (defined) {
        sub->DefinedKey = LUT_KEY_NONE;
        sub->ReservedKey = LUT_KEY_NONE;
        std::memset(sub->DefinedFlags, 0, sizeof(sub->DefinedFlags));
        std::memset(sub->DefinedValues, LUT_UNSET, sizeof(sub->DefinedValues));
    }
    if (sent) {
        sub->SentKey = LUT_KEY_NONE;
        std::memset(sub->SentFlags, 0, sizeof(sub->SentFlags));
        std::memset(sub->SentValues, LUT_UNSET, sizeof(sub->SentValues));
        // A loop, because the factors are 32-bit numbers and memset could only repeat a single
        // byte.
        for (int i = 0; i < LUT_ENTRIES; ++i)
            sub->AdaptFactor[i] = LUT_FACTOR_ONE;
        std::memset(sub->AdaptStatus, 0, sizeof(sub->AdaptStatus));
    }
}

void SubPartLutCopy(SUBPART_LUT* target, const SUBPART_LUT* source)
{
    // Copying a table onto itself is skipped, as memcpy must not be given overlapping memory.
    if (target && source && target != source)
        std::memcpy(target, source, sizeof(SUBPART_LUT));
}

void SubPartLutAssign(SUBPART_LUT* target, const SUBPART_LUT* source)
{
    SubPartLutCopy(target, source);
}

// The flags are not consulted, so a default or an unset 0xFF is handed over just like a value that
// was really received or defined.
void SubPartLutGetPatch(const SUBPART_LUT* sub, MIDI_PATCH_TYPE* patch, bool received)
{
    if (!sub || !patch)
        return;
    const BYTE* values = received ? sub->ReceivedValues : sub->DefinedValues;
    patch->BankMSB = values[PART_PARAMETER_BANK_MSB];
    patch->BankLSB = values[PART_PARAMETER_BANK_LSB];
    patch->Program = values[PART_PARAMETER_PROGRAM];
    patch->ID = received ? sub->ReceivedKey : sub->DefinedKey;
}

void SubPartLutSetValue(SUBPART_LUT* sub, int entry, const BYTE* received, const BYTE* defined, const BYTE* sent)
{
    if (!sub)
        return;
    if (received) {
        sub->ReceivedValues[entry] = *received;
        sub->ReceivedFlags[entry] = 1;
    }
    if (defined) {
        sub->DefinedValues[entry] = *defined;
        sub->DefinedFlags[entry] = 1;
    }
    // The factor was worked out from the earlier values, so a change of either one calls for a new
    // computation. Entries on ADAPT_REPLACE use no factor and stay as they are.
    if ((received || defined) && sub->AdaptStatus[entry] == ADAPT_SCALE)
        sub->AdaptStatus[entry] = ADAPT_COMPUTE;
    if (sent) {
        sub->SentValues[entry] = *sent;
        sub->SentFlags[entry] = 1;
    }
}

void SubPartLutSetPatches(SUBPART_LUT* sub, const MIDI_PATCH_TYPE* received, BYTE receivedFlag,
                          const MIDI_PATCH_TYPE* defined, BYTE definedFlag, const MIDI_PATCH_TYPE* sent, BYTE sentFlag)
{
    if (!sub)
        return;
    // Stores the key and the three bytes as the patch gives them, without comparing them. The
    // caller picks the flag, so 0 records a sound without marking it as set. Unlike
    // SubPartLutSetValue this leaves the adaption state alone.
    auto set = [](const MIDI_PATCH_TYPE* patch, BYTE flag, std::int32_t* key, BYTE* flags, BYTE* values) {
        *key = patch->ID;
        for (int entry : {PART_PARAMETER_BANK_MSB, PART_PARAMETER_BANK_LSB, PART_PARAMETER_PROGRAM})
            flags[entry] = flag;
        values[PART_PARAMETER_BANK_MSB] = patch->BankMSB;
        values[PART_PARAMETER_BANK_LSB] = patch->BankLSB;
        values[PART_PARAMETER_PROGRAM] = patch->Program;
    };
    if (received)
        set(received, receivedFlag, &sub->ReceivedKey, sub->ReceivedFlags, sub->ReceivedValues);
    if (defined)
        set(defined, definedFlag, &sub->DefinedKey, sub->DefinedFlags, sub->DefinedValues);
    if (sent)
        set(sent, sentFlag, &sub->SentKey, sub->SentFlags, sub->SentValues);
}

void SubPartLutClearDefinedFlags(SUBPART_LUT* sub)
{
    if (sub)
        std::memset(sub->DefinedFlags, 0, sizeof(sub->DefinedFlags));
}

void SubPartSetDefinedSound(SUBPART_LUT* sub, int key)
{
    if (!sub)
        return;
    sub->DefinedKey = key;
    const int entries[3] = {PART_PARAMETER_PROGRAM, PART_PARAMETER_BANK_MSB, PART_PARAMETER_BANK_LSB};
    for (int i = 0; i < 3; ++i) {
        // The key packs the program in bits 0 to 7, bank MSB in 8 to 15 and bank LSB in 16 to 23:
        // 0x036F05 is program 5, MSB 111, LSB 3. A negative key turns all three into LUT_UNSET,
        // which the test below treats like any byte above 127.
        const BYTE byte = key < 0 ? LUT_UNSET : static_cast<BYTE>(key >> (8 * i));
        if (byte > 127) {
            sub->DefinedValues[entries[i]] = LUT_UNSET;
            sub->DefinedFlags[entries[i]] = 0;
        } else {
            SubPartLutSetValue(sub, entries[i], nullptr, &byte, nullptr);
        }
    }
}

void SubPartLutFillDefaults(SUBPART_LUT* sub, int skipMask, BYTE drumFlag, const CInstrumentPart* part, bool received,
                            bool defined, CInstrumentApplication* app)
{
    if (!sub)
        return;
    for (int i = 0; i < LUT_ENTRIES; ++i) {
        if (Skipped(i, skipMask))
            continue;
        BYTE value = static_cast<BYTE>(DefaultValue(i, drumFlag, part, app) & 0xFF);
        // The flags become 0 although a value is stored: a default is usable but does not count as
        // defined or received.
        if (defined) {
            sub->DefinedValues[i] = value;
            sub->DefinedFlags[i] = 0;
        }
        if (received) {
            sub->ReceivedValues[i] = value;
            sub->ReceivedFlags[i] = 0;
        }
        if (defined || received) {
            sub->SentFlags[i] = 0;
            sub->AdaptStatus[i] = ADAPT_REPLACE;
        }
    }
    if (defined) {
        // The defaults' program and bank are no sound anyone chose.
        sub->DefinedKey = LUT_KEY_NONE;
        sub->ReservedKey = LUT_KEY_NONE;
    }
    if (received)
        sub->ReceivedKey = LUT_KEY_NONE;
    // This drops the sent values of every entry, including those the skip mask protects; the mask
    // covers only the received and defined ones. A caller that needs the sent values must save
    // them first, as PartLutResetToDefaults does.
    SubPartLutReset(sub, false, false, true);
}

// The three flags choose what is cleared in the default sub-table only; the other sub-tables are
// freed whatever they say.
int PartLutInit(PART_LUT* lut, bool received, bool defined, bool sent)
{
    if (!lut)
        return 1;
    CPartLutLock lock(lut);
    lut->DrumFlag = 0;
    FreeSubPartsHeld(lut);
    SubPartLutReset(&lut->DefaultSubPart, received, defined, sent);
    return 0;
}

int PartLutInitDefaults(PART_LUT* lut, int skipMask, BYTE drumFlag, const CInstrumentPart* part, bool received,
                        bool defined, CInstrumentApplication* app)
{
    if (!lut)
        return 1;
    CPartLutLock lock(lut);
    // Kept with the table, so that a later PartLutResetToDefaults fills in the same drum or
    // non-drum bank.
    lut->DrumFlag = drumFlag;
    FreeSubPartsHeld(lut);
    SubPartLutFillDefaults(&lut->DefaultSubPart, skipMask, drumFlag, part, received, defined, app);
    return 0;
}

int PartLutAllocSubParts(PART_LUT* lut, int count)
{
    if (!lut)
        return 1;
    CPartLutLock lock(lut);
    // The old sub-tables go first, so they are lost even when the count is negative or the
    // allocation fails. A count of 0 is a plain way to free them; after success none is active
    // yet.
    FreeSubPartsHeld(lut);
    if (count <= 0)
        return count < 0 ? 1 : 0;
    auto* subParts = static_cast<SUBPART_LUT*>(std::malloc(sizeof(SUBPART_LUT) * static_cast<size_t>(count)));
    if (!subParts)
        return 1;
    for (int i = 0; i < count; ++i)
        SubPartLutClear(&subParts[i]);
    lut->SubParts = subParts;
    lut->SubPartCount = count;
    return 0;
}

int PartLutAddSubPart(PART_LUT* lut, bool clear)
{
    if (!lut)
        return 1;
    CPartLutLock lock(lut);
    return PartLutAddSubPartHeld(lut, clear);
}

int PartLutAddSubPartHeld(PART_LUT* lut, bool clear)
{
    size_t count = static_cast<size_t>(lut->SubPartCount) + 1;
    // With no array yet, realloc acts as malloc. Growth may move the block, so pointers taken
    // earlier from PartLutGetSubPart are no longer valid.
    auto* grown = static_cast<SUBPART_LUT*>(std::realloc(lut->SubParts, sizeof(SUBPART_LUT) * count));
    if (!grown) {
        // A failed realloc leaves the old block allocated, so it is still ours to free.
        FreeSubPartsHeld(lut);
        return 1;
    }
    lut->SubParts = grown;
    lut->SubPartCount = static_cast<std::int32_t>(count);
    SUBPART_LUT* added = &grown[count - 1];
    if (clear)
        SubPartLutClear(added);
    else
        SubPartLutReset(added, true, true, true);  // the caller fills it; never left undefined
    return 0;
}

int PartLutRemoveSubPart(PART_LUT* lut, int index)
{
    if (!lut)
        return 1;
    CPartLutLock lock(lut);
    if (lut->SubPartCount <= 0 || index < 0 || index >= lut->SubPartCount)
        return 1;
    // The last sub-table takes the array with it, keeping the rule that SubParts is null when the
    // count is 0.
    if (lut->SubPartCount == 1) {
        FreeSubPartsHeld(lut);
        return 0;
    }
    // Keeps the index on the same sub-table after the shift: with 2 active, removing 1 makes it 1.
    // If the active one itself is removed, its predecessor becomes active, or none (-1) when it
    // was the first.
    if (lut->ActiveSubPart >= index)
        --lut->ActiveSubPart;
    for (int i = index; i + 1 < lut->SubPartCount; ++i)
        SubPartLutCopy(&lut->SubParts[i], &lut->SubParts[i + 1]);
    // The block is not shrunk, so the slot left over at the end is cleared before the count
    // excludes it.
    SubPartLutClear(&lut->SubParts[lut->SubPartCount - 1]);
    --lut->SubPartCount;
    return 0;
}

int PartLutFreeSubParts(PART_LUT* lut)
{
    if (!lut)
        return 1;
    CPartLutLock lock(lut);
    FreeSubPartsHeld(lut);
    return 0;
}

// Empties the table but does not delete it; it can be filled again afterwards.
int PartLutFree(PART_LUT* lut)
{
    if (!lut)
        return 1;
    CPartLutLock lock(lut);
    FreeSubPartsHeld(lut);
    lut->DrumFlag = 0;
    SubPartLutClear(&lut->DefaultSubPart);
    return 0;
}

int PartLutCopy(PART_LUT* target, const PART_LUT* source)
{
    if (!target || !source)
        return 1;
    if (target == source)
        return 0;
    // Takes both mutexes without deadlock, even if another thread copies the opposite way. The
    // test for the same table has to come first, as one mutex cannot be locked twice.
    std::scoped_lock lock(target->Lock, source->Lock);
    target->DrumFlag = source->DrumFlag;
    target->ActiveSubPart = source->ActiveSubPart;
    SubPartLutCopy(&target->DefaultSubPart, &source->DefaultSubPart);
    std::free(target->SubParts);
    target->SubParts = nullptr;
    target->SubPartCount = 0;
    if (source->SubPartCount > 0) {
        size_t bytes = sizeof(SUBPART_LUT) * static_cast<size_t>(source->SubPartCount);
        auto* copy = static_cast<SUBPART_LUT*>(std::malloc(bytes));
        if (!copy) {
            // The active index was already copied and would point into an array that does not
            // exist. The drum flag and default sub-table stay copied despite the failure.
            target->ActiveSubPart = -1;
            return 1;
        }
        std::memcpy(copy, source->SubParts, bytes);
        target->SubParts = copy;
        target->SubPartCount = source->SubPartCount;
    }
    return 0;
}

int PartLutResetToDefaults(PART_LUT* lut, const CInstrumentPart* part, CInstrumentApplication* app,
                           bool unsetDefaults, bool forgetSent)
{
    if (!lut)
        return 1;
    CPartLutLock lock(lut);
    FreeSubPartsHeld(lut);
    constexpr int keep = LUT_SKIP_RX_SONG | LUT_SKIP_RX_STYLE | LUT_SKIP_CHANNEL_SONG | LUT_SKIP_CHANNEL_STYLE |
                         LUT_SKIP_CONTROLLER_MODE;
    SUBPART_LUT* own = &lut->DefaultSubPart;
    // What was sent is what the instrument still holds: it stays, and is the part's value.
    const std::int32_t sentKey = own->SentKey;
    BYTE sentFlags[LUT_ENTRIES];
    BYTE sentValues[LUT_ENTRIES];
    // Saved here because the fill below clears everything sent.
    std::memcpy(sentFlags, own->SentFlags, sizeof(sentFlags));
    std::memcpy(sentValues, own->SentValues, sizeof(sentValues));
    if (forgetSent) {
        std::memset(sentFlags, 0, sizeof(sentFlags));
        std::memset(sentValues, LUT_UNSET, sizeof(sentValues));
    }
    SubPartLutFillDefaults(own, keep, lut->DrumFlag, part, true, true, app);
    own->SentKey = sentKey;
    std::memcpy(own->SentFlags, sentFlags, sizeof(sentFlags));
    std::memcpy(own->SentValues, sentValues, sizeof(sentValues));
    for (int entry = 0; entry < LUT_ENTRIES; ++entry) {
        if (Skipped(entry, keep))
            continue;
        // If entry 7 was last sent as 90, its defined value becomes 90, still with flag 0. An
        // entry never sent keeps the default, or becomes 0xFF with unsetDefaults. The received
        // values keep the defaults either way.
        if (sentFlags[entry] == 1)
            own->DefinedValues[entry] = sentValues[entry];
        else if (unsetDefaults)
            own->DefinedValues[entry] = LUT_UNSET;
    }
    return 0;
}

int PartLutKeepSent(PART_LUT* lut, const CInstrumentPart* part, CInstrumentApplication* app)
{
    if (!lut)
        return 1;
    {
        // The lock ends with this inner block, because PartLutResetToDefaults takes the same mutex
        // and would otherwise block on it.
        CPartLutLock lock(lut);
        SUBPART_LUT* own = &lut->DefaultSubPart;
        // Lays one sub-table's sent values over the default one, so the last call wins for each
        // entry. With 100 in the default, 90 in an inactive and 70 in the active sub-table, 70
        // remains; if the active one never sent the entry, 90 does.
        auto fold = [own](const SUBPART_LUT& sub) {
            if (sub.SentKey != LUT_KEY_NONE)
                own->SentKey = sub.SentKey;
            for (int entry = 0; entry < LUT_ENTRIES; ++entry) {
                if (sub.SentFlags[entry] != 1)
                    continue;
                own->SentFlags[entry] = 1;
                own->SentValues[entry] = sub.SentValues[entry];
            }
        };
        for (int j = 0; j < lut->SubPartCount; ++j)
            if (j != lut->ActiveSubPart)
                fold(lut->SubParts[j]);
        if (lut->ActiveSubPart >= 0 && lut->ActiveSubPart < lut->SubPartCount)
            fold(lut->SubParts[lut->ActiveSubPart]);
    }
    return PartLutResetToDefaults(lut, part, app, true);
}

bool IsOwnBlockValue(int entry)
{
    // The range is tested first, since the entry indexes the parameter table below.
    if (entry < 0 || entry >= LUT_ENTRIES || entry == PART_PARAMETER_BANK_MSB || entry == PART_PARAMETER_BANK_LSB ||
        entry == PART_PARAMETER_PROGRAM || entry == PART_PARAMETER_EFFECT_MODULE)
        return false;
    const unsigned char* own = Controller4Parts[entry].OwnAddress;
    return own[0] == kOwnBlock[0] && own[1] == kOwnBlock[1] && own[2] == kOwnBlock[2];
}

void PartLutNoteOwnSent(PART_LUT* lut, int offset, const BYTE* values, int count)
{
    if (!lut || !values)
        return;
    CPartLutLock lock(lut);
    for (int entry = 0; entry < LUT_ENTRIES; ++entry) {
        // Position of the entry's value within the sent run. For a run of 3 values from offset
        // 0x10, an entry at 0x12 reads values[2], while one at 0x13 gives 3 and is passed over.
        const int at = Controller4Parts[entry].OwnAddress[3] - offset;
        if (!IsOwnBlockValue(entry) || at < 0 || at >= count || values[at] > 127)
            continue;
        SubPartLutSetValue(&lut->DefaultSubPart, entry, nullptr, nullptr, &values[at]);
        if (Controller4Parts[entry].Kept && lut->ActiveSubPart >= 0 && lut->ActiveSubPart < lut->SubPartCount)
            SubPartLutSetValue(&lut->SubParts[lut->ActiveSubPart], entry, nullptr, nullptr, &values[at]);
    }
}

int PartLutWriteCsv(const PART_LUT* lut, int channel, bool hexadecimal, FILE* file)
{
    if (!file)
        return 1;
    if (!lut)
        return 0;
    static constexpr int kColumns[] = {128, 0, 32, 7, 10, 91, 93, 73, 75, 72, 71, 74, 76, 77, 78};
    // Held through all the output, so the rows show one state of the table; threads that need the
    // lock wait until the text is written.
    CPartLutLock lock(lut);
    std::fprintf(file, "\n\n\nMIDI Ch;%02d\n", channel + 1);
    std::fprintf(file, "Nr Subs;%d", lut->SubPartCount);
    // Sub-parts are numbered from 1 in the text, so an active index of -1 prints as 0.
    if (lut->SubPartCount >= 0)
        std::fprintf(file, "\nActive Sub;%d", lut->ActiveSubPart + 1);
    auto values = [&](const BYTE* row) {
        for (int entry : kColumns) {
            BYTE value = row[entry];
            // Values above 127, LUT_UNSET among them, print as dashes. A value of 100 prints as
            // 100, or as 64 in hexadecimal.
            if (value > 127)
                std::fprintf(file, "; --- ");
            else
                std::fprintf(file, hexadecimal ? "; %02X" : "; %03d", value);
        }
    };
    for (int j = 0; j < lut->SubPartCount; ++j) {
        const SUBPART_LUT& sub = lut->SubParts[j];
        std::fprintf(file, "\n");
        std::fprintf(file, "\n;SubPart %d;", j + 1);
        if (j == lut->ActiveSubPart)
            std::fprintf(file, "(active)");
        std::fprintf(file, "\n;;Controllers");
        for (int entry : kColumns)
            std::fprintf(file, ";%s", Controller4Parts[entry].Name);
        std::fprintf(file, "\n;;Received");
        values(sub.ReceivedValues);
        std::fprintf(file, "\n;;GUI     ");
        values(sub.DefinedValues);
    }
    return 0;
}

// Call order for an export: open, one PartLutWriteCsv per part on the opened file, then
// PartLutCsvClose, which commits it.
int PartLutCsvOpen(AtomicFile* file, const char* name)
{
    if (!file || !name)
        return 1;
    CString path;
    path.Format("%s.%s", name, "csv");
    return file->Open(path) ? 0 : 1;
}

int PartLutCsvClose(AtomicFile* file)
{
    if (!file || !file->IsOpen())
        return 1;
    return file->Commit() ? 0 : 1;
}

bool IsSpecialPartController(int entry)
{
    switch (entry) {
    case 7:
    case 10:
    case 91:
    case 93:
    case 129:
    case 130:
    case 154:
    case 164:
    case 165:
    case 166:
    case 167:
        return true;
    default:
        return false;
    }
}

CString PartControllerGetName(int entry)
{
    if (entry >= 0 && entry < 128) {
        // Zeroed, so the name is an empty string if nothing gets written to it.
        char name[64] = {};
        unsigned char controller = static_cast<unsigned char>(entry);
        ControllerGetName(&controller, name);
        return CString(name);
    }
    if (entry >= 128 && entry < LUT_ENTRIES)
        return CString(Controller4Parts[entry].Name);
    return CString();
}

// Types 0 to 3 use the part's own block for entries that have no GS address; types 1 to 3 use the
// GS address when there is one. Other combinations give -5, and the message is then left
// untouched, as it is initialised only after the checks.
int PartControllerBuildMessage(int entry, int instrumentType, int partIndex, int partKind,
                               PARAMETER_MESSAGE_TYPE* message)
{
    if (entry < 0 || entry >= LUT_ENTRIES || !message)
        return -5;
    const PART_PARAMETER_TYPE& row = Controller4Parts[entry];
    bool ql = instrumentType >= 1 && instrumentType <= 3;
    bool hasGs = row.GsAddress[0] != 0;
    bool hasOwn = row.OwnAddress[0] != 0;
    if ((instrumentType == 0 || ql) && !hasGs && hasOwn) {
        // Song parts may use each such entry, parts of kind 1 only those from 129 on, and kind 2
        // none.
        bool allowed = partKind == 0 || (partKind == 1 && entry >= 129);
        if (!allowed)
            return -5;
        ParameterMessageInit(message);
        message->Kind = 351;
        // Address bytes 1 and 2 of the instrument address (18 00), the part's byte, byte 4.
        message->Value1 = row.OwnAddress[0];
        message->Value2 = row.OwnAddress[1];
        // Part 9 gives 0x29 and part 16 gives 0x23, the byte it shares with part 3.
        message->Value3 = PartToSystemAddressByte(partIndex, 0x18);
        message->Value4 = row.OwnAddress[3];
        message->ValueWord = -1;
        return 0;
    }
    if (ql && hasGs) {
        if (row.GsAddress[0] != 0x40 || partKind < 0 || partKind > 2)
            return -5;
        // The same mapping as PartAddressBase for kinds 0 to 2, so song part 0 gets the bytes 0x40
        // and 0x11.
        int block = partKind == 0 ? 0x40 : 0x50;
        ParameterMessageInit(message);
        message->Kind = entry == PART_PARAMETER_PITCH_FINE ? 405 : 402;
        message->Value1 = block;
        message->Value2 = PartToAddressByte(partIndex, block);
        message->Value3 = row.GsAddress[2];
        message->Value4 = 0;
        message->ValueWord = -1;
        return 0;
    }
    return -5;
}
