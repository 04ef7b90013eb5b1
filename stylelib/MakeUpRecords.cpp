// The make-up records of the style parts: growing and releasing the tone, kit and key arrays, and
// the values taken from the blocks as read.
#include <cstring>
#include <new>

#include "stylelib/StyleInternal.h"

namespace {

// A new tone is zero except for reserved, which starts at -1, and the equalizer, which gets the
// default bytes.
void ToneInit(MAKEUP_TONE_TYPE* tone)
{
    std::memset(tone, 0, sizeof(*tone));
    tone->reserved = -1;
    std::memcpy(tone->equalizer, MAKEUP_EQ_DEFAULT, MAKEUP_EQ_BYTES);
}

void KitInit(MAKEUP_KIT_TYPE* kit)
{
    std::memset(kit, 0, sizeof(*kit));
    std::memcpy(kit->equalizer, MAKEUP_EQ_DEFAULT, MAKEUP_EQ_BYTES);
}

void KeyInit(MAKEUP_KEY_TYPE* key)
{
    std::memset(key, 0, sizeof(*key));
    std::memcpy(key->equalizer, MAKEUP_EQ_DEFAULT, MAKEUP_EQ_BYTES);
}

// Frees the key records but leaves the kit's other fields, so the kit can take new records through
// MakeUpKeysAllocate.
void KitRelease(MAKEUP_KIT_TYPE* kit)
{
    delete[] kit->keyRecords;
    kit->keyRecords = nullptr;
    kit->keyCount = 0;
}

// Grows *array from count to n records (a plain copy of the old ones, init for the new ones).
template <typename T, typename F>
bool Grow(T** array, int count, int n, F init)
{
    T* grown = new (std::nothrow) T[static_cast<size_t>(n)];
    // On failure *array is still the old array; the callers then release it and report 1.
    if (!grown)
        return false;
    // The byte copy hands each kit's keyRecords pointer to the new array. Deleting the old array
    // must therefore not free the key records, so the record types must not get a destructor that
    // does.
    if (count > 0)
        std::memcpy(static_cast<void*>(grown), *array, sizeof(T) * static_cast<size_t>(count));
    for (int i = count; i < n; ++i)
        init(&grown[i]);
    delete[] *array;
    *array = grown;
    return true;
}

} // namespace

void MakeUpPartRelease(MAKEUP_PART_TYPE* part)
{
    if (!part)
        return;
    delete[] part->tones;
    part->tones = nullptr;
    part->toneCount = 0;
    // The kits' own key arrays go first; once the kits array is deleted their pointers are lost.
    if (part->kits) {
        for (int i = 0; i < part->kitCount; ++i)
            KitRelease(&part->kits[i]);
        delete[] part->kits;
    }
    part->kits = nullptr;
    part->kitCount = 0;
}

// Counts grow but do not shrink: with 3 tones present, a request for 2 leaves 3. Zero for both
// releases the part. A failed allocation releases the whole part, including what it held before.
int MakeUpTonesAllocate(MAKEUP_PART_TYPE* part, int tones, int kits)
{
    if (!part)
        return 1;
    if (tones <= 0 && kits <= 0) {
        MakeUpPartRelease(part);
        return 0;
    }
    if (tones > part->toneCount) {
        if (!Grow(&part->tones, part->toneCount, tones, ToneInit)) {
            MakeUpPartRelease(part);
            return 1;
        }
        part->toneCount = tones;
    }
    if (kits > part->kitCount) {
        if (!Grow(&part->kits, part->kitCount, kits, KitInit)) {
            MakeUpPartRelease(part);
            return 1;
        }
        part->kitCount = kits;
    }
    return 0;
}

// Unlike the tone and kit counts, keyCount also goes down: from 10 records, n = 4 keeps the array
// and uses its first 4. A later n = 6 copies those 4 and initialises 2 new ones.
int MakeUpKeysAllocate(MAKEUP_KIT_TYPE* kit, int n)
{
    if (!kit)
        return 1;
    if (n <= 0) {
        KitRelease(kit);
        kit->keyBytes = 0;
        std::memset(kit->keys, 0, sizeof(kit->keys));
        return 0;
    }
    if (n > kit->keyCount) {
        if (!Grow(&kit->keyRecords, kit->keyCount, n, KeyInit)) {
            KitRelease(kit);
            return 1;
        }
    }
    kit->keyCount = n;
    return 0;
}

void MakeUpTonePatch(MAKEUP_TONE_TYPE* tone)
{
    tone->bankMSB = tone->tone[9];
    tone->bankLSB = tone->tone[10];
    tone->program = tone->tone[11];
}

void MakeUpKitPatch(MAKEUP_KIT_TYPE* kit)
{
    // A stored bank of 0 becomes 120 in bankMSB; the raw byte in kit[10] stays as read.
    kit->bankMSB = kit->kit[10] == 0 ? 120 : kit->kit[10];
    kit->bankLSB = kit->kit[11];
    kit->program = kit->kit[12];
}

// Moves the file's last byte to the front: 1 2 3 4 5 6 7 8 becomes 8 1 2 3 4 5 6 7. The two
// buffers must not overlap, since the first assignment would overwrite a byte still to be copied.
void MakeUpEqualizerFromFile(unsigned char* record, const unsigned char* file)
{
    record[0] = file[7];
    for (int i = 0; i < 7; ++i)
        record[i + 1] = file[i];
}
