// The proposals of the sound substitution dialog, without windows: four growable lists of combined
// sound ids (instrument id x 1000000 + the sound's position in that instrument's sound list) that the
// substitution search fills and the dialog shows, list by list, as the entries of its combo boxes.
//
//   1 sounds with the same program, bank MSB and bank LSB
//   2 sounds with the same program
//   3 targets of the global substitution table
//   4 sounds of the same category, each marked: a preferred id v as -(v + 1), any other as v + 1
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CInstrumentApplication;
class CSubstitute;

constexpr int SOUND_ID_FACTOR = 1000000;
constexpr int SUBSTITUTION_LISTS = 4;

// The combined id of an existing sound of one of the instruments 0 to 3 (a position within its
// sound list); -1 for any other instrument, for a position outside the list and without an
// application.
int MakeSoundId(CInstrumentApplication* app, int instrumentId, int position);
// Splits a combined id; true (no sound, both outputs -1) when it is negative.
bool SplitSoundId(int soundId, int* instrumentId, int* position);

class CSubstitutionLists {
public:
    struct ITEM {
        int SoundId = -1;
        CString Text;
    };

    // Appends the id to every list whose flag is set (list 4 in its marked form). False on success;
    // true when a list cannot grow, all lists then emptied.
    bool AddToLists(bool first, bool second, bool third, bool fourth, bool preferred, int soundId);
    void Clear();
    // List 1 to 4 as stored; empty for another number.
    const std::vector<int>& GetList(int list) const;
    bool IsEmpty() const;

    // The entries a combo box of list 1 to 4 shows: the values whose instrument exists and whose
    // sound is a drum set (drums) or a melodic sound, as "%s:  %s (%03d:%03d:%03d)" (model, the sound's
    // name padded to 25 characters, program, bank MSB, bank LSB). List 4 shows its preferred values
    // first, then the others, each by its plain id.
    void GetItems(int list, bool drums, CInstrumentApplication* app, std::vector<ITEM>* items) const;

    // A bound of each list, so that a damaged table or file cannot make them grow without end.
    static constexpr size_t MAX_ENTRIES = 1u << 20;

private:
    std::vector<int> m_Lists[SUBSTITUTION_LISTS];
};

// Whether the sound to be replaced is a drum set: its patch selects a drum bank (BankIsSpecial),
// its sound on the original instrument is of the category "Drum Sets", or it plays on channel 10.
bool SubstituteIsDrumSet(const CSubstitute* substitute, CInstrumentApplication* app);
