#include "app/instruments/SoundRecord.h"

#include <cstring>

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
    sound->Owner = -120;
}

void SoundFreeList(SOUND_TYPE* sound)
{
    if (!sound || !sound->KeyTexts)
        return;
    delete[] sound->KeyTexts;
    sound->KeyTexts = nullptr;
}

void SoundSetPatch(SOUND_TYPE* sound, int program, int bankMSB, int bankLSB)
{
    if (!sound)
        return;
    PatchSetValues(&sound->Patch, static_cast<unsigned char>(program), static_cast<unsigned char>(bankMSB),
                   static_cast<unsigned char>(bankLSB));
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
    std::memset(sound->Name, 0, sizeof(sound->Name));
    if (name)
        std::strncpy(sound->Name, name, SOUND_NAME_SIZE - 1);
}

void RecordGetName(const SOUND_TYPE* sound, CString* name)
{
    if (sound && name)
        name->Format("%s", sound->Name);
}

void SoundSetBoardIndex(SOUND_TYPE* sound, int board)
{
    if (sound)
        sound->Board = static_cast<BYTE>(board & 0xFF);
}

int SoundGetBoardIndex(const SOUND_TYPE* sound)
{
    if (!sound)
        return 255;
    return sound->Board <= 33 ? sound->Board : 255;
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
    if (sound->FavoriteRank == rank)
        return false;
    sound->FavoriteRank = rank;
    return true;
}

int SoundGetFavoriteRank(const SOUND_TYPE* sound)
{
    return sound ? sound->FavoriteRank : SOUND_RANK_STANDARD;
}

void SoundSetShown(SOUND_TYPE* sound, bool shown)
{
    if (sound)
        sound->Shown = shown ? 1 : 0;
}

bool SoundIsShown(const SOUND_TYPE* sound)
{
    return sound && sound->Shown == 1;
}

bool SoundCheckKind(const SOUND_TYPE* sound)
{
    if (!sound)
        return false;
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
    return sound ? sound->ListIndex : -1;
}

void SoundSetListIndex(SOUND_TYPE* sound, int listIndex)
{
    if (sound)
        sound->ListIndex = listIndex;
}
