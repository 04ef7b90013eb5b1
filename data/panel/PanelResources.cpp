/*
 * Describes pictures as data: a row gives a picture's id, size, depth, recipe, colour set and
 * caption, but no pixels. Four maps at the end name these rows by id for the slots of the
 * background, controller, module and sound bank tables. A slot leads to its picture in two steps:
 * its map gives the id, and PanelFindResource turns that id into a row. The lookup is a binary
 * search, so the rows must stay in ascending id order, which is checked at compile time.
 * Everything is constant and lives as long as the library is loaded, so the pointers handed out
 * stay valid until then.
 */
#include "data/panel/PanelResources.h"

#include <algorithm>
#include <iterator>

namespace {

// id, width, height, bits per pixel, picture, colours, caption
constexpr PANEL_RESOURCE kResources[] = {
    {383, 2400, 1600, 24, PanelPicture::ArrangerPartGroup, 1, "PART GROUP"},
    {384, 2400, 1600, 24, PanelPicture::ArrangerPartMain, 1, "PART"},
    {387, 57, 36, 24, PanelPicture::Button, 0, ""},
    {388, 57, 36, 24, PanelPicture::SwitchOff, 0, ""},
    {389, 57, 36, 24, PanelPicture::SwitchOn, 0, ""},
    {390, 1200, 800, 24, PanelPicture::Face, 0, "PAGE 3"},
    {391, 1200, 800, 24, PanelPicture::MixerFace, 0, "MIXER"},
    {392, 100, 100, 24, PanelPicture::Knob, 0, ""},
    {393, 1200, 800, 24, PanelPicture::Face, 0, "PART MISC"},
    {394, 292, 267, 24, PanelPicture::Element, 0, "SECTION"},
    {395, 388, 253, 24, PanelPicture::Element, 0, "SECTION"},
    {397, 1200, 800, 24, PanelPicture::Face, 0, "PART"},
    {398, 78, 18, 24, PanelPicture::FaderCapHorizontal, 0, ""},
    {399, 18, 78, 24, PanelPicture::FaderCapVertical, 0, ""},
    {400, 1200, 800, 24, PanelPicture::Face, 0, "INSTRUMENT"},
    {401, 190, 233, 24, PanelPicture::Card, 0, "SAMPLE B"},
    {402, 100, 122, 24, PanelPicture::Card, 0, "SAMPLE B"},
    {403, 190, 233, 24, PanelPicture::Card, 0, "SAMPLE USER B"},
    {404, 100, 122, 24, PanelPicture::Card, 0, "SAMPLE USER B"},
    {405, 190, 233, 24, PanelPicture::Card, 0, "SAMPLE A"},
    {406, 100, 122, 24, PanelPicture::Card, 0, "SAMPLE A"},
    {407, 190, 233, 24, PanelPicture::Card, 0, "SAMPLE USER A"},
    {408, 100, 122, 24, PanelPicture::Card, 0, "SAMPLE USER A"},
    {409, 190, 233, 24, PanelPicture::Card, 0, "PRESET A"},
    {410, 100, 122, 24, PanelPicture::Card, 0, "PRESET A"},
    {411, 190, 233, 24, PanelPicture::Card, 0, "USER A"},
    {412, 100, 122, 24, PanelPicture::Card, 0, "USER A"},
    {413, 190, 233, 24, PanelPicture::Card, 0, "PRESET C"},
    {415, 100, 122, 24, PanelPicture::Card, 0, "PRESET C"},
    {418, 190, 233, 24, PanelPicture::Card, 0, "USER C"},
    {419, 100, 122, 24, PanelPicture::Card, 0, "USER C"},
    {420, 190, 233, 24, PanelPicture::Card, 0, "PRESET B"},
    {421, 100, 122, 24, PanelPicture::Card, 0, "PRESET B"},
    {422, 190, 233, 24, PanelPicture::Card, 0, "USER B"},
    {423, 100, 122, 24, PanelPicture::Card, 0, "USER B"},
    {424, 190, 233, 24, PanelPicture::Card, 0, "BOARD 1"},
    {425, 100, 122, 8, PanelPicture::CardDragged, 0, "BOARD 1"},
    {426, 100, 122, 24, PanelPicture::Card, 0, "BOARD 1"},
    {427, 190, 233, 24, PanelPicture::Card, 0, "BOARD 2"},
    {428, 100, 122, 8, PanelPicture::CardDragged, 0, "BOARD 2"},
    {429, 100, 122, 24, PanelPicture::Card, 0, "BOARD 2"},
    {430, 190, 233, 24, PanelPicture::Card, 0, "BOARD 3"},
    {431, 100, 122, 8, PanelPicture::CardDragged, 0, "BOARD 3"},
    {432, 100, 122, 24, PanelPicture::Card, 0, "BOARD 3"},
    {434, 190, 233, 24, PanelPicture::Card, 0, "BOARD 4"},
    {435, 100, 122, 8, PanelPicture::CardDragged, 0, "BOARD 4"},
    {436, 100, 122, 24, PanelPicture::Card, 0, "BOARD 4"},
    {437, 190, 233, 24, PanelPicture::Card, 0, "BOARD 5"},
    {438, 100, 122, 8, PanelPicture::CardDragged, 0, "BOARD 5"},
    {439, 100, 122, 24, PanelPicture::Card, 0, "BOARD 5"},
    {440, 190, 233, 24, PanelPicture::Card, 0, "BOARD 6"},
    {441, 100, 122, 8, PanelPicture::CardDragged, 0, "BOARD 6"},
    {442, 100, 122, 24, PanelPicture::Card, 0, "BOARD 6"},
    {443, 190, 233, 24, PanelPicture::Card, 0, "EXP-01"},
    {444, 100, 122, 8, PanelPicture::CardDragged, 0, "EXP-01"},
    {445, 100, 122, 24, PanelPicture::Card, 0, "EXP-01"},
    {446, 190, 233, 24, PanelPicture::Card, 0, "EXP-02"},
    {447, 100, 122, 8, PanelPicture::CardDragged, 0, "EXP-02"},
    {448, 100, 122, 24, PanelPicture::Card, 0, "EXP-02"},
    {449, 190, 233, 24, PanelPicture::Card, 0, "EXP-03"},
    {450, 100, 122, 8, PanelPicture::CardDragged, 0, "EXP-03"},
    {451, 100, 122, 24, PanelPicture::Card, 0, "EXP-03"},
    {452, 190, 233, 24, PanelPicture::Card, 0, "EXP-04"},
    {453, 100, 122, 8, PanelPicture::CardDragged, 0, "EXP-04"},
    {454, 100, 122, 24, PanelPicture::Card, 0, "EXP-04"},
    {455, 190, 233, 24, PanelPicture::Card, 0, "EXP-05"},
    {456, 100, 122, 8, PanelPicture::CardDragged, 0, "EXP-05"},
    {457, 100, 122, 24, PanelPicture::Card, 0, "EXP-05"},
    {458, 190, 233, 24, PanelPicture::Card, 0, "EXP-06"},
    {459, 100, 122, 8, PanelPicture::CardDragged, 0, "EXP-06"},
    {460, 100, 122, 24, PanelPicture::Card, 0, "EXP-06"},
    {461, 190, 233, 24, PanelPicture::Card, 0, "EXP-07"},
    {462, 100, 122, 8, PanelPicture::CardDragged, 0, "EXP-07"},
    {463, 100, 122, 24, PanelPicture::Card, 0, "EXP-07"},
    {464, 190, 233, 24, PanelPicture::Card, 0, "EXP-08"},
    {465, 100, 122, 8, PanelPicture::CardDragged, 0, "EXP-08"},
    {466, 100, 122, 24, PanelPicture::Card, 0, "EXP-08"},
    {467, 190, 233, 24, PanelPicture::Card, 0, "EXP-09"},
    {468, 100, 122, 8, PanelPicture::CardDragged, 0, "EXP-09"},
    {469, 100, 122, 24, PanelPicture::Card, 0, "EXP-09"},
    {470, 190, 233, 24, PanelPicture::Card, 0, "EXP-10"},
    {471, 100, 122, 8, PanelPicture::CardDragged, 0, "EXP-10"},
    {472, 100, 122, 24, PanelPicture::Card, 0, "EXP-10"},
    {473, 190, 233, 24, PanelPicture::Card, 0, "EXP-11"},
    {474, 100, 122, 8, PanelPicture::CardDragged, 0, "EXP-11"},
    {475, 100, 122, 24, PanelPicture::Card, 0, "EXP-11"},
    {476, 190, 233, 24, PanelPicture::Card, 0, "EXP-12"},
    {477, 100, 122, 8, PanelPicture::CardDragged, 0, "EXP-12"},
    {478, 100, 122, 24, PanelPicture::Card, 0, "EXP-12"},
    {485, 2400, 1600, 24, PanelPicture::ArrangerSongMixer, 1, "SONG MIXER"},
    {486, 81, 50, 24, PanelPicture::SwitchOn, 1, ""},
    {487, 81, 50, 24, PanelPicture::SwitchOff, 1, ""},
    {488, 81, 50, 24, PanelPicture::SwitchOff, 1, ""},
    {489, 81, 50, 24, PanelPicture::SwitchOn, 1, ""},
    {490, 100, 100, 24, PanelPicture::Knob, 1, ""},
    {491, 78, 18, 24, PanelPicture::FaderCapHorizontal, 1, ""},
    {492, 18, 78, 24, PanelPicture::FaderCapVertical, 1, ""},
    {493, 95, 65, 24, PanelPicture::Button, 1, ""},
    {494, 1200, 800, 24, PanelPicture::Face, 1, "INSTRUMENT"},
    {495, 130, 51, 24, PanelPicture::SwitchOff, 1, ""},
    {496, 130, 51, 24, PanelPicture::SwitchOn, 1, ""},
    {497, 857, 220, 24, PanelPicture::ArrangerCategoryList, 1, "CATEGORY LIST"},
    {498, 857, 220, 24, PanelPicture::ArrangerNumberGrid, 1, "NUMBER GRID"},
    {499, 246, 165, 24, PanelPicture::ArrangerGroup, 1, "GROUP 1"},
    {500, 246, 165, 24, PanelPicture::ArrangerGroup, 1, "GROUP 2"},
    {501, 246, 165, 24, PanelPicture::ArrangerGroup, 1, "GROUP 3"},
    {502, 246, 165, 24, PanelPicture::ArrangerGroup, 1, "GROUP 4"},
    {503, 246, 165, 24, PanelPicture::ArrangerGroup, 1, "GROUP 5"},
    {504, 246, 165, 24, PanelPicture::ArrangerGroup, 1, "GROUP 6"},
    {505, 246, 165, 24, PanelPicture::ArrangerGroup, 1, "GROUP 7"},
    {506, 246, 165, 24, PanelPicture::ArrangerGroup, 1, "GROUP 8"},
    {507, 246, 165, 24, PanelPicture::ArrangerGroup, 1, "GROUP 9"},
    {508, 246, 165, 24, PanelPicture::ArrangerGroup, 1, "GROUP 10"},
    {509, 246, 165, 24, PanelPicture::ArrangerGroup, 1, "GROUP 11"},
    {510, 246, 165, 24, PanelPicture::ArrangerGroup, 1, "GROUP 12"},
    {511, 246, 165, 24, PanelPicture::ArrangerGroup, 1, "GROUP 13"},
    {512, 246, 165, 24, PanelPicture::ArrangerGroup, 1, "GROUP 14"},
    {513, 246, 165, 24, PanelPicture::ArrangerGroup, 1, "GROUP 15"},
    {514, 246, 165, 24, PanelPicture::ArrangerGroup, 1, "GROUP 16"},
    {515, 285, 253, 24, PanelPicture::ArrangerEqualizerOff, 1, "EQUALIZER OFF"},
    {516, 63, 664, 24, PanelPicture::Element, 1, ""},
    {546, 1200, 800, 24, PanelPicture::Face, 0, "PART GROUP"},
    {547, 1200, 800, 24, PanelPicture::Face, 0, "SUB-PART"},
    {548, 2400, 1600, 24, PanelPicture::ArrangerDrumPart, 1, "DRUM PART"},
    {549, 1200, 800, 24, PanelPicture::Face, 0, "DRUM PART"},
    {558, 2400, 1600, 24, PanelPicture::ArrangerSetup, 1, "SETUP"},
    {573, 263, 37, 24, PanelPicture::Badge, 1, "QL-6"},
    {574, 2400, 1600, 24, PanelPicture::Badge, 1, "QL-3"},
    {577, 230, 188, 24, PanelPicture::Cover, 1, ""},
    {589, 2400, 1600, 24, PanelPicture::ArrangerStyles, 1, "STYLES"},
    {613, 2400, 1600, 24, PanelPicture::ArrangerToneMixer, 1, "TONE MIXER"},
    {614, 2400, 1600, 24, PanelPicture::ArrangerStyleMixer, 1, "STYLE MIXER"},
    {617, 845, 68, 24, PanelPicture::Element, 1, ""},
    {621, 2400, 1600, 24, PanelPicture::ArrangerPerformances, 1, "PERFORMANCES"},
    {630, 285, 253, 24, PanelPicture::ArrangerEqualizerOff, 1, "EQUALIZER OFF"},
    {634, 1200, 800, 24, PanelPicture::ArrangerChannelMixer, 1, "SONG PARTS"},
    {720, 2400, 1600, 24, PanelPicture::ArrangerEffects, 1, "EFFECTS"},
    {721, 2400, 1600, 24, PanelPicture::ArrangerPartMisc, 1, "PART MISC"},
    {722, 220, 154, 24, PanelPicture::ArrangerMfxOff, 1, "MFX"},
    {724, 260, 267, 24, PanelPicture::ArrangerNoMfx, 1, "NO MFX"},
    {725, 266, 112, 24, PanelPicture::ArrangerEqBypass, 1, "EQ BYPASS"},
    {726, 190, 60, 24, PanelPicture::Element, 1, ""},
    {727, 835, 87, 24, PanelPicture::ArrangerChorusOff, 1, "CHORUS OFF"},
    {729, 853, 90, 24, PanelPicture::ArrangerReverbOff, 1, "REVERB OFF"},
    {730, 1726, 426, 24, PanelPicture::Element, 1, "PERFORMANCE"},
    {731, 578, 1379, 24, PanelPicture::Element, 1, "COMPRESSOR OFF"},
    {733, 583, 845, 24, PanelPicture::Element, 1, "EQUALIZER OFF"},
    {735, 557, 766, 24, PanelPicture::Element, 1, "EQUALIZER: SET ON THE INSTRUMENT"},
    {736, 557, 1305, 24, PanelPicture::Element, 1, "COMPRESSOR: SET ON THE INSTRUMENT"},
    {737, 429, 257, 24, PanelPicture::Element, 1, "TONE CONTROLLERS"},
    {741, 2400, 1600, 24, PanelPicture::ArrangerDrumMisc, 1, "DRUM MISC"},
    {743, 1200, 800, 24, PanelPicture::Face, 1, "PAGE"},
};

// Runs only in the compiler, as the condition of the assertion below. A row inserted out of place
// thus stops the build; without this check the binary search in PanelFindResource could miss rows
// that are present, and their slots would look as if no resource existed.
constexpr bool SortedById()
{
    // Starts at 1 because each row is compared with the one before it. The comparison also refuses
    // equal ids: 516 followed by 546 passes, while a second 516 would fail. Gaps in the numbering
    // are allowed, as between 478 and 485.
    for (size_t i = 1; i < std::size(kResources); ++i)
        if (kResources[i - 1].Id >= kResources[i].Id)
            return false;
    // Comparing neighbours is enough: if each id is greater than the one before it, the whole
    // table ascends and no id occurs twice.
    return true;
}
// Insert a new row at the place its id demands, not at the end or beside rows of a similar kind.
// The two equalizer pictures 515 and 630, for example, stand far apart for this reason.
static_assert(SortedById());
// Catches a row lost or added by accident, which the order check cannot see because the remaining
// rows still ascend. Change the number together with the table. Neither assertion looks at the
// slot maps, so after removing a row search them for its id: the id would still stand in its slot,
// but the lookup would answer null.
static_assert(std::size(kResources) == 152);

}  // namespace

// The returned pointer leads straight into the constant table. The caller must not free it, and it
// may be kept or compared, since the rows never move. Any int may be passed: the id 0 of an empty
// slot needs no test beforehand, because the smallest id is 383 and the lookup then gives null.
const PANEL_RESOURCE* PanelFindResource(int id)
{
    // Finds the first row whose id is not below the wanted one, in about eight comparisons for 152
    // rows. The lambda takes a row on the left and a bare id on the right, so no dummy row has to
    // be built for the search.
    auto it = std::lower_bound(std::begin(kResources), std::end(kResources), id,
                               [](const PANEL_RESOURCE& r, int key) { return r.Id < key; });
    // The search yields a position even when the id is absent, hence both tests. For 385 it stops
    // at row 387, and the unequal id gives null. For 800 it stops at the end, where there is no
    // row to read, so the end test has to come first.
    return it != std::end(kResources) && it->Id == id ? &*it : nullptr;
}

// Serves callers that walk over all pictures instead of looking up one. The result is the first
// element of an array without an end marker, so a walk needs the count to know where to stop.
const PANEL_RESOURCE* PanelResources(int* count)
{
    // The count may be left out by passing null, for instance when only the first row is wanted.
    // It is taken from the array itself and so follows the table without a second constant to
    // maintain.
    if (count)
        *count = static_cast<int>(std::size(kResources));
    // The array decays to a pointer to its first row, the one with the lowest id.
    return kResources;
}

// The first index is the colour set and agrees with the Set of every row named here; the second is
// the background slot. Slots match across the sets where both have a page: slot 0 is INSTRUMENT in
// both, slot 7 a mixer. An id may fill several slots: the arrangers use 384 for slots 1 and 3,
// where the sound module has 397 and 546's neighbour 547. These arrays are const, so they would be
// private to this source without the extern declarations in the header.
const int PanelBackgroundIds[2][16] = {
    {400, 397, 546, 547, 549, 393, 0, 391, 0, 0, 390, 0, 0, 0, 0, 0},
    {494, 384, 383, 384, 548, 721, 741, 485, 720, 589, 0, 613, 614, 634, 621, 558},
};

// Both sets use the same slot order: switch on, switch off, a second on and off pair, vertical
// fader cap, horizontal fader cap, knob, button. On comes before off although its id is the higher
// one, as in 389 and 388. The sound module repeats one switch for both pairs; the arrangers have a
// switch of 81 x 50 in slots 0 and 1 and a wider one of 130 x 51 in slots 2 and 3.
const int PanelControllerIds[2][8] = {
    {389, 388, 389, 388, 399, 398, 392, 387},
    {489, 488, 496, 495, 492, 491, 490, 493},
};

// One list serves both sets: slots 0 and 1 hold pictures in the sound module's colours, the filled
// slots from 9 on those in the arrangers'. Slots 11 to 26 are the sixteen groups in order, so
// GROUP n sits in slot 10 + n: GROUP 9 is slot 19, id 507. Slot 33 borrows the switch 488 that
// also serves as a controller picture. The position is the slot number, so an entry must never be
// inserted or dropped in the middle; put 0 in its place instead.
const int PanelModuleIds[47] = {
    395, 394, 0, 0, 0, 0, 0, 0, 0, 497,                               // 0 to 9
    498, 499, 500, 501, 502, 503, 504, 505, 506, 507,                 // 10 to 19
    508, 509, 510, 511, 512, 513, 514, 515, 516, 573,                 // 20 to 29
    574, 617, 577, 488, 630, 722, 724, 727, 729, 725,                 // 30 to 39
    726, 730, 733, 735, 731, 736, 737,                                // 40 to 46
};

const int PanelSoundBankIds[33][3] = {
    {410, 409, 0},
    {412, 411, 0},
    {421, 420, 0},
    {423, 422, 0},
    {415, 413, 0},
    {419, 418, 0},
    {406, 405, 0},
    {408, 407, 0},
    {402, 401, 0},
    {404, 403, 0},
    {445, 443, 444},
    {448, 446, 447},
    {451, 449, 450},
    {454, 452, 453},
    {457, 455, 456},
    {460, 458, 459},
    {463, 461, 462},
    {466, 464, 465},
    {469, 467, 468},
    {472, 470, 471},
    {475, 473, 474},
    {478, 476, 477},
    {426, 424, 425},
    {429, 427, 428},
    {432, 430, 431},
    {436, 434, 435},
    {439, 437, 438},
    {442, 440, 441},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
};
