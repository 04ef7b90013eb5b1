/*
 * Maps the layout of a style file to the song grid through constant tables and three stateless
 * lookup functions. To find a pattern, the writer turns a section and file index into a division
 * slot with StyleDivisionSlot, reads the song's kind and variation from DIVISION_ORDER_STYLE, and
 * takes the part's track from PART_INDEX_STYLE.
 */
#include "stylelib/StyleInternal.h"
#include "stylelib/StyleTables.h"

const char PART_NAME_STYLE[STYLE_PARTS][8] = {"DRUMS", "BASS", "ACC 1", "ACC 2", "ACC 3", "ACC 4", "ACC 5", "ACC 6"};
const int PART_INDEX_STYLE[STYLE_PARTS] = {9, 1, 0, 2, 4, 6, 7, 8};

const char PART_LABEL_STYLE[STYLE_PARTS][16] = {"Drums", "Bass ", "ACC 1", "ACC 2", "ACC 3", "ACC 4", "ACC 5", "ACC 6"};

// The position of an entry is its slot, so the order must agree with the tables in
// StyleDivisionSlot. The last two numbers select the song: slot 7, Main 2, has kind 1 and
// variation 1.
const DIVISION_ORDER_TYPE DIVISION_ORDER_STYLE[STYLE_DIVISION_SLOTS] = {
    {0, "Intro 3    ", 0, 2},     {1, "Main 1     ", 1, 0},     {2, "Main 3     ", 1, 2},
    {3, "Fill Down 1", 4, 0},     {4, "Fill Up 1  ", 3, 0},     {5, "Ending 3   ", 2, 2},
    {6, "Intro 4    ", 0, 3},     {7, "Main 2     ", 1, 1},     {8, "Main 4     ", 1, 3},
    {9, "Fill Down 3", 4, 2},     {10, "Fill Up 3  ", 3, 2},    {11, "Ending 4   ", 2, 3},
    {12, "Intro 1    ", 0, 0},    {13, "Fill Down 2", 4, 1},    {14, "Fill Up 2  ", 3, 1},
    {15, "Ending 1   ", 2, 0},    {16, "Intro 2    ", 0, 1},    {17, "Ending 2   ", 2, 1},
};

const CHORD_NAME_TYPE CHORD_NAME_STYLE[STYLE_CHORD_TYPES] = {{0, "Major"}, {1, "Minor"}, {2, "7th"}};

const char TRACK_NAME_STYLE[17][8] = {"UP  1", "UP  2", "UP  3", "LWR 1", "LWR 2", "MBS  ",
                                      "HV ? ", "?????", "DRUMS", "BASS ", "ACC 1", "ACC 2",
                                      "ACC 3", "ACC 4", "ACC 5", "ACC 6", " COM."};

const char EQ_PARAMETER_NAME[MAKEUP_EQ_BYTES][9] = {"On / Off", "Low Freq", "Low Gain", "Mid Freq",
                                                    "Mid Gain", "Mid Q   ", "High Fq ", "HighGain"};

const unsigned char STATE_TAG_STYLE[STYLE_STATE_SLOTS] = {0, 0, 0x87, 0x88, 0x80, 0x82, 0x81, 0x84, 0x85, 0xC0, 0, 0};

const unsigned char MAKEUP_EQ_DEFAULT[MAKEUP_EQ_BYTES] = {0, 1, 15, 5, 15, 0, 2, 15};

int StyleStateSlotOfTag(int tag)
{
    // A zero entry marks a slot without a tag, so tag 0 gives -1 and not slot 0.
    for (int slot = 0; slot < STYLE_STATE_SLOTS; ++slot)
        if (STATE_TAG_STYLE[slot] != 0 && STATE_TAG_STYLE[slot] == tag)
            return slot;
    return -1;
}

int StyleDivisionSlot(int index, int section)
{
    // The two sections share no slot: index 4 gives slot 3 (Fill Down 1) here, but slot 13 (Fill
    // Down 2) in section 1.
    static const int section0[STYLE_FILE_INDEXES] = {0, 1, 2, -99, 3, 4, -99, 5, 6, 7, 8, -99, 9, 10, -99, 11};
    static const int section1[STYLE_FILE_INDEXES] = {12, -99, -99, -99, 13, 14, -99, 15, 16, -99, -99, -99, -99, -99, -99, 17};
    if (index < 0 || index >= STYLE_FILE_INDEXES)
        return STYLE_NO_DIVISION;
    if (section == 0)
        return section0[index];
    if (section == 1)
        return section1[index];
    return STYLE_NO_DIVISION;
}

// The status must come without channel bits: 0xB0 with data1 91 gives 7, while 0xB3 gives -1. For
// 0xE0 and 0xC0, data1 plays no part.
int StyleMakeUpSlot(unsigned char status, unsigned char data1)
{
    switch (status) {
    case 0xB0:
        switch (data1) {
        case 0: return 0;
        case 32: return 1;
        case 1: return 4;
        case 11: return 5;
        case 10: return 6;
        case 91: return 7;
        case 93: return 8;
        default: return -1;
        }
    case 0xE0:
        return 2;
    case 0xC0:
        return 3;
    default:
        return -1;
    }
}
