/*
 * Fills, changes and reads single sound records, and holds the two fixed tables whose rows the
 * category and board bytes select. A record starts with SoundInit; setters then replace one field
 * at a time, and getters check the stored bytes against the table sizes before using them as rows.
 * Null records are accepted throughout: setters do nothing and getters give a neutral answer. The
 * per-key texts are owned heap memory, so SoundFreeList has to run before SoundInit is used again
 * on a record that holds them.
 */
#include "app/instruments/SoundRecord.h"

#include <cstring>

#include "app/shared/InstrumentIds.h"

// The name functions use the category byte directly as the row and do not search for Code, so each
// row must stand at the position its code gives. A row inserted in the middle would rename the
// sounds of the categories after it.
const SOUND_CATEGORY_TYPE SOUND_CATEGORY[SOUND_CATEGORY_COUNT] = {
    {0, "Unknown", "Unknown"},
    {1, "Ac.Piano", "Acoustic Piano"},
    {2, "E.Piano", "Electric Piano"},
    {3, "Keyboards", "Harpsichord and Clavinet"},
    {4, "Bell&Mallet", "Bell and Mallet"},
    {5, "Organ", "Organ"},
    {6, "Accordion", "Accordion and Harmonica"},
    {7, "Ac.Guitar", "Acoustic Guitar"},
    {8, "E.Guitar", "Electric Guitar"},
    {9, "Dist.Guitar", "Distortion Guitar"},
    {10, "Ac.Bass", "Acoustic Bass"},
    {11, "E.Bass", "Electric Bass"},
    {12, "Synth Bass", "Synth Bass"},
    {13, "Strings", "Strings"},
    {14, "Orchestra", "Orchestra and Ensemble"},
    {15, "Hit", "Orchestra Hit"},
    {16, "Choir", "Choir and Voice"},
    {17, "Trumpet", "Trumpet"},
    {18, "Trombone", "Trombone and Tuba"},
    {19, "Horn", "French Horn"},
    {20, "Brass", "Brass Section"},
    {21, "Synth Brass", "Synth Brass"},
    {22, "Sax", "Saxophone"},
    {23, "Reed", "Woodwind Reed"},
    {24, "Flute", "Flute and Pipe"},
    {25, "Synth Lead", "Synth Lead"},
    {26, "Synth Pad", "Synth Pad"},
    {27, "Synth FX", "Synth Effects"},
    {28, "Ethnic", "Ethnic Instruments"},
    {29, "Plucked", "Plucked Strings"},
    {30, "Tuned Perc.", "Tuned Percussion"},
    {31, "Drum", "Melodic Drum and Percussion"},
    {32, "Sound FX", "Sound Effects"},
    {33, "Beat&Groove", "Beat and Groove"},
    {34, "Drum Set", "Drum Set"},
    {35, "Layer", "Layered Sound"},
    {36, "User", "User Sound"},
    {37, "Special", "Special Sound"},
};

// Writable, unlike the category table: the empty last initialiser leaves the three bitmap pointers
// null until they are filled at run time. A short name has room for 13 characters and the NUL;
// "TX-04 Ensembl" in row 25 fills the field exactly.
SOUND_BANK_TYPE SOUND_BANK[SOUND_BANK_COUNT] = {
    {0, "Tone Pre A", "Tone Technology Preset A", {0, 0, 0, 1}, {}},
    {1, "Tone User A", "Tone Technology User A", {0, 0, 0, 0}, {}},
    {2, "Tone Pre B", "Tone Technology Preset B", {0, 0, 0, 1}, {}},
    {3, "Tone User B", "Tone Technology User B", {0, 0, 0, 0}, {}},
    {4, "Tone Kit Pre", "Tone Technology Drum Kits Preset", {0, 0, 0, 1}, {}},
    {5, "Tone Kit User", "Tone Technology Drum Kits User", {0, 0, 0, 0}, {}},
    {6, "Smpl Pre", "Sampled Tones Preset", {0, 0, 0, 1}, {}},
    {7, "Smpl User", "Sampled Tones User", {0, 0, 0, 0}, {}},
    {8, "Smpl Kit Pre", "Sampled Drum Kits Preset", {0, 0, 0, 1}, {}},
    {9, "Smpl Kit User", "Sampled Drum Kits User", {0, 0, 0, 0}, {}},
    {10, "SX-01 Piano", "Sample Expansion 01 Piano Collection", {0, 0, 0, 1}, {}},
    {11, "SX-02 Strings", "Sample Expansion 02 String Sections", {0, 0, 0, 1}, {}},
    {12, "SX-03 Brass", "Sample Expansion 03 Brass and Reeds", {0, 0, 0, 1}, {}},
    {13, "SX-04 Guitar", "Sample Expansion 04 Guitars", {0, 0, 0, 1}, {}},
    {14, "SX-05 Organ", "Sample Expansion 05 Organs", {0, 0, 0, 1}, {}},
    {15, "SX-06 Choir", "Sample Expansion 06 Voices and Choirs", {0, 0, 0, 1}, {}},
    {16, "SX-07 World", "Sample Expansion 07 World Instruments", {0, 0, 0, 1}, {}},
    {17, "SX-08 Vintage", "Sample Expansion 08 Vintage Keyboards", {0, 0, 0, 1}, {}},
    {18, "SX-09 Drums", "Sample Expansion 09 Studio Drums", {0, 0, 0, 1}, {}},
    {19, "SX-10 Orch", "Sample Expansion 10 Orchestra", {0, 0, 0, 1}, {}},
    {20, "SX-11 Synth", "Sample Expansion 11 Analog Synths", {0, 0, 0, 1}, {}},
    {21, "SX-12 Bass", "Sample Expansion 12 Basses", {0, 0, 0, 1}, {}},
    {22, "TX-01 Keys", "Tone Expansion 01 Keys", {0, 0, 0, 1}, {}},
    {23, "TX-02 Pads", "Tone Expansion 02 Pads", {0, 0, 0, 1}, {}},
    {24, "TX-03 Leads", "Tone Expansion 03 Leads", {0, 0, 0, 1}, {}},
    {25, "TX-04 Ensembl", "Tone Expansion 04 Ensembles", {0, 0, 0, 1}, {}},
    {26, "TX-05 Rhythm", "Tone Expansion 05 Rhythm", {0, 0, 0, 1}, {}},
    {27, "TX-06 FX", "Tone Expansion 06 Effects", {0, 0, 0, 1}, {}},
    {28, "SX Extra", "Sample Expansion Extra", {0, 0, 0, 1}, {}},
    {29, "GM", "General MIDI", {0, 0, 0, 1}, {}},
    {30, "GM2", "General MIDI 2", {0, 0, 0, 1}, {}},
    {31, "Tone Tech", "Tone Technology", {0, 0, 0, 1}, {}},
    {32, "Sampled Tech", "Sampled Technology", {0, 0, 0, 1}, {}},
};

void SoundInit(SOUND_TYPE* sound)
{
    if (!sound)
        return;
    std::memset(sound->Name, 0, sizeof(sound->Name));
    std::strcpy(sound->Name, "Unknown");
    sound->Index = 0;
    sound->ListIndex = 0;
    PatchInit(&sound->Patch);
    sound->KeyTexts = nullptr;
    sound->ReferenceProgram = 255;
    sound->Type = 0;
    sound->Board = 255;
    sound->Category = SOUND_CATEGORY_UNKNOWN;
    sound->FavoriteRank = SOUND_RANK_STANDARD;
    sound->Owner = INSTRUMENT_NONE;
}

void SoundFreeList(SOUND_TYPE* sound)
{
    if (!sound || !sound->KeyTexts)
        return;
    // The array form of delete runs the destructor of each CString, so the table must have been
    // created with new[].
    delete[] sound->KeyTexts;
    // Clearing the pointer lets a second call return early instead of deleting the same array
    // twice.
    sound->KeyTexts = nullptr;
}

void SoundSetPatch(SOUND_TYPE* sound, int program, int bankMSB, int bankLSB)
{
    if (!sound)
        return;
    // The casts keep the low byte of each value, so -1 becomes 0xFF, the value of an unset patch
    // byte.
    PatchSetValues(&sound->Patch, static_cast<unsigned char>(program), static_cast<unsigned char>(bankMSB),
                   static_cast<unsigned char>(bankLSB));
    // Runs after the three bytes are in place, because the packed id has to agree with them.
    PatchDetermineID(&sound->Patch);
}

void SoundGetPatch(const SOUND_TYPE* sound, MIDI_PATCH_TYPE* patch)
{
    if (sound && patch)
        *patch = sound->Patch;
}

void SoundSetName(SOUND_TYPE* sound, const char* name)
{
    if (!sound)
        return;
    // Zeroing the whole field and copying at most 31 bytes guarantees the closing NUL, which
    // strncpy leaves out when the source is longer. A null name leaves the field empty. The
    // argument must not point into this same field, which is erased before the copy.
    std::memset(sound->Name, 0, sizeof(sound->Name));
    if (name)
        std::strncpy(sound->Name, name, SOUND_NAME_SIZE - 1);
}

void RecordGetName(const SOUND_TYPE* sound, CString* name)
{
    // The name is passed as an argument to "%s", so a percent sign in it is copied as text and not
    // read as a format.
    if (sound && name)
        name->Format("%s", sound->Name);
}

void SoundSetBoardIndex(SOUND_TYPE* sound, int board)
{
    // The mask turns -1 into 255, the value for no board. No range check is made here;
    // SoundGetBoardIndex does it when reading.
    if (sound)
        sound->Board = static_cast<BYTE>(board & 0xFF);
}

int SoundGetBoardIndex(const SOUND_TYPE* sound)
{
    if (!sound)
        return 255;
    // Board 32 is returned as it is, while 33 and above become 255, so a result other than 255 can
    // be used as a row of SOUND_BANK.
    return sound->Board < SOUND_BANK_COUNT ? sound->Board : 255;
}

void SoundSetCategory(SOUND_TYPE* sound, int category)
{
    if (sound)
        sound->Category = static_cast<BYTE>(category & 0xFF);
}

void SoundFormatCategory(const SOUND_TYPE* sound, CString* text)
{
    if (!text)
        return;
    // SoundSetCategory stores any byte, so the range is tested here: 37 gives "Special Sound",
    // while 38 gives the same text as row 0.
    if (sound && sound->Category < SOUND_CATEGORY_COUNT)
        *text = SOUND_CATEGORY[sound->Category].LongName;
    else
        *text = "Unknown";
}

void SoundGetCategoryName(const SOUND_TYPE* sound, CString* text)
{
    if (!text)
        return;
    if (sound && sound->Category < SOUND_CATEGORY_COUNT)
        *text = SOUND_CATEGORY[sound->Category].ShortName;
    else
        *text = "Unknown";
}

void SoundSetType(SOUND_TYPE* sound, int type)
{
    if (sound)
        sound->Type = type;
}

bool SoundSetFavoriteRank(SOUND_TYPE* sound, int rank)
{
    if (!sound)
        return false;
    if (rank < 1)
        rank = 1;
    if (rank > 5)
        rank = 5;
    // The comparison uses the clamped rank: asking for 9 when 5 is stored counts as no change and
    // returns false.
    if (sound->FavoriteRank == rank)
        return false;
    sound->FavoriteRank = rank;
    return true;
}

int SoundGetFavoriteRank(const SOUND_TYPE* sound)
{
    // A null record reads as the standard rank 2, the same as a freshly initialised one.
    return sound ? sound->FavoriteRank : SOUND_RANK_STANDARD;
}

void SoundSetShown(SOUND_TYPE* sound, bool shown)
{
    if (sound)
        sound->Shown = shown ? 1 : 0;
}

bool SoundIsShown(const SOUND_TYPE* sound)
{
    // SoundInit does not set Shown, so the answer has a meaning only after SoundSetShown or
    // another explicit assignment.
    return sound && sound->Shown == 1;
}

bool SoundCheckKind(const SOUND_TYPE* sound)
{
    if (!sound)
        return false;
    // The raw board byte is tested, not the checked one from SoundGetBoardIndex, so 255 and values
    // beyond the bank table count as true.
    switch (sound->Board) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 9:
        return false;
    default:
        return true;
    }
}

int SoundGetListIndex(const SOUND_TYPE* sound)
{
    // The -1 for a null record cannot be confused with a position, since numbering can start at 0.
    return sound ? sound->ListIndex : -1;
}

void SoundSetListIndex(SOUND_TYPE* sound, int listIndex)
{
    if (sound)
        sound->ListIndex = listIndex;
}
