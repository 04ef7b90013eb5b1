/*
 * Checks the constant table Controller4Parts against expected values written as short exception
 * lists. A test walks the rows, asks Column for the expected value or In for a yes/no flag, and
 * compares the result with the field of that row. Rows outside the lists must hold the common
 * value, so a changed field fails even where no exception names the row. The tests only read the
 * table and share no other state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "suite/Miruvo.h"

// Each column of the table as documented: its most common value, and the exceptions by row.

namespace {

// Rows given as single numbers and closed ranges {first, last}.
using Rows = std::initializer_list<std::pair<int, int>>;

// Both ends of a range count: {10, 11} matches rows 10 and 11. An empty list matches no row.
bool In(int row, Rows rows)
{
    for (const auto& r : rows)
        if (row >= r.first && row <= r.second)
            return true;
    return false;
}

constexpr std::pair<int, int> R(int row) { return {row, row}; }
// first must not exceed last: a reversed pair matches no row, and its exception would be lost
// without an error.
constexpr std::pair<int, int> R(int first, int last) { return {first, last}; }

// The value of the first exception list that holds the row, else the common value.
template <class T>
T Column(int row, T common, std::initializer_list<std::pair<T, Rows>> exceptions)
{
    // The first hit wins, so a row entered in two lists takes the earlier value and the later
    // entry goes unnoticed.
    for (const auto& e : exceptions)
        if (In(row, e.second))
            return e.first;
    return common;
}

} // namespace

TEST(PartParameters, NumbersAndNames)
{
    for (int row = 0; row < PART_PARAMETER_COUNT; ++row) {
        // The position in the table must equal Number, because rows are looked up by using a
        // controller number as the index, as below.
        EXPECT_EQ(Controller4Parts[row].Number, row);
        // Leaves room for the terminating zero in a 32-byte buffer like the one used below.
        EXPECT_LT(std::strlen(Controller4Parts[row].Name), 32u) << row;
    }
    // Exact comparison: the space at the end of row 154 counts too.
    struct Case { int row; const char* name; } cases[] = {
        {0, "Bank Select [MSB]"}, {3, ""},           {7, "Volume"},              {32, "Bank Select LSB"},
        {36, "Foot Controller LSB"}, {48, "Tonde Modifier 1 LSB"}, {70, ""},      {74, "Filter Cutoff"},
        {80, "ZE: Staccacto"},    {81, "ZE: Fall"},  {88, "High Res. Velocity: Prefix"}, {98, "NRPN: LSB"},
        {119, ""},                {121, "Reset All Controllers"}, {122, "Local On/Off"}, {127, "Poly Mode On"},
        {128, "Program Change"},  {129, "Output Port"}, {139, "Expr. Pedal (On/Off)"}, {143, "C1"},
        {154, "EQ Enabled "},     {164, "MIDI Rx (Song Parts)"}, {167, "MIDI Ch (Style/Tone)"},
        {169, "Fixed Velocity"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Controller4Parts[c.row].Name, c.name) << c.row;
    // The unnamed rows are the controller numbers without a name.
    for (int row = 0; row < PART_PARAMETER_COUNT; ++row) {
        bool unnamed = In(row, {R(3), R(9), R(14, 15), R(20, 31), R(35), R(41), R(46, 47), R(52, 63), R(70), R(79),
                                R(85, 87), R(89, 90), R(102, 119)});
        EXPECT_EQ(Controller4Parts[row].Name[0] == '\0', unnamed) << row;
    }
    // Controllers 80 and 81 carry the same names as in the controller names.
    for (unsigned char controller : {80, 81}) {
        char name[32];
        ControllerGetName(&controller, name);
        EXPECT_STREQ(Controller4Parts[controller].Name, name);
    }
}

TEST(PartParameters, KindsAndFlags)
{
    for (int row = 0; row < PART_PARAMETER_COUNT; ++row) {
        const PART_PARAMETER_TYPE& p = Controller4Parts[row];
        // The common value depends on the row: 3 for controller numbers below 128, 1 from there
        // on. Exceptions are looked up first, so row 127 gives 4 and row 169 gives 2.
        int kind = Column<int>(row, row < 128 ? 3 : 1,
                               {{6, {R(0), R(32)}},
                                {5, {R(6), R(38), R(96, 101)}},
                                {4, {R(120, 127)}},
                                {2, {R(5), R(7), R(10, 11), R(71, 78), R(91), R(93), R(169)}}});
        EXPECT_EQ(p.Kind, kind) << row;
        // Relative follows kind 2, except that rows 5 and 169 have that kind without the flag and
        // row 0 has the flag with kind 6.
        EXPECT_EQ(p.Relative, In(row, {R(0), R(7), R(10, 11), R(71, 78), R(91), R(93)}) ? 1 : 0) << row;
        EXPECT_EQ(p.Marked, In(row, {R(1, 2), R(4, 5), R(7, 8), R(10, 13), R(16, 19), R(64, 67), R(69), R(71, 78),
                                     R(84), R(91), R(93)})
                                ? 1
                                : 0)
            << row;
        EXPECT_EQ(p.Kept, In(row, {R(0), R(5), R(7), R(10, 11), R(32), R(71, 78), R(91), R(93), R(128, 130), R(134),
                                   R(145, 163), R(169)})
                              ? 1
                              : 0)
            << row;
        // R(91, 95) takes in rows 92, 94 and 95 as well, which are neither Relative nor Marked.
        EXPECT_EQ(p.RepeatFilter, In(row, {R(1, 2), R(4, 5), R(7, 8), R(10, 11), R(16, 19), R(71, 78), R(91, 95),
                                           R(128, 163), R(169)})
                                      ? 1
                                      : 0)
            << row;
    }
}

TEST(PartParameters, DefaultsAndCentres)
{
    for (int row = 0; row < PART_PARAMETER_COUNT; ++row) {
        int value = Column<int>(row, 0,
                                {{64, {R(8), R(10), R(71, 78), R(132), R(149), R(162)}},
                                 {1, {R(135), R(154, 155), R(157), R(160), R(164, 167)}},
                                 {127, {R(11), R(134), R(147, 148), R(152, 153)}},
                                 {15, {R(156), R(158), R(161)}},
                                 {100, {R(133), R(169)}},
                                 {120, {R(7)}},
                                 {4, {R(32)}},
                                 {20, {R(91)}},
                                 {16, {R(143)}},
                                 {17, {R(144)}},
                                 {2, {R(163)}}});
        EXPECT_EQ(Controller4Parts[row].Default, value) << row;
        // A nonzero centre equals the row's default, but not every default has a centre: row 169
        // defaults to 100 with centre 0. Moving a centred default means changing both lists.
        int centre = Column<int>(row, 0,
                                 {{64, {R(8), R(10), R(71, 78), R(132), R(149), R(162)}},
                                  {15, {R(156), R(158), R(161)}},
                                  {1, {R(157), R(160)}},
                                  {100, {R(133)}}});
        EXPECT_EQ(Controller4Parts[row].Centre, centre) << row;
    }
    // Readers take the receive switches and channels as 1 when a part has no table.
    for (int row = PART_PARAMETER_RX_SONG; row <= PART_PARAMETER_CHANNEL_STYLE_TONE; ++row)
        EXPECT_EQ(Controller4Parts[row].Default & 0xFF, 1);
}

TEST(PartParameters, PartMasksAndDisplayTypes)
{
    for (int row = 0; row < PART_PARAMETER_COUNT; ++row) {
        const PART_PARAMETER_TYPE& p = Controller4Parts[row];
        // One bit per part index: 0x2B0000 sets bits 16, 17, 19 and 21, the low half 0x03D7 sets
        // 0, 1, 2, 4, 6, 7, 8 and 9, and row 7 adds bit 22.
        unsigned maskP = Column<unsigned>(row, 0,
                                          {{0x2B03D7u, {R(0), R(10), R(32), R(128)}},
                                           {0x6B03D7u, {R(7)}},
                                           {0x2B0000u, {R(71, 78), R(91), R(93), R(129, 130), R(132, 133), R(138, 145),
                                                        R(148), R(154, 163), R(165), R(167), R(169)}}});
        EXPECT_EQ(p.PartMaskP, maskP) << row;
        // From row 129 on only the low 16 bits are set, except for 137 and 138 with all 32 and 131
        // with none.
        unsigned maskM = Column<unsigned>(row, 0xFFFFu, {{0xFFFFFFFFu, {R(0, 128), R(137, 138)}}, {0u, {R(131)}}});
        EXPECT_EQ(p.PartMaskM, maskM) << row;
        int display = Column<int>(row, 1,
                                  {{64, {R(71, 78), R(149), R(162)}}, {58, {R(145, 148)}}, {256, {R(139), R(164, 165)}},
                                   {15, {R(156), R(158), R(161)}},   {54, {R(143, 144)}},  {2, {R(166, 167)}},
                                   {14, {R(10)}},  {38, {R(129)}}, {65, {R(130)}}, {36, {R(132)}}, {79, {R(133)}},
                                   {39, {R(135)}}, {40, {R(136)}}, {41, {R(137)}}, {70, {R(138)}}, {68, {R(154)}},
                                   {16, {R(155)}}, {17, {R(157)}}, {19, {R(159)}}, {18, {R(160)}}, {51, {R(168)}}});
        EXPECT_EQ(p.DisplayType, display) << row;
    }
    // Style part indexes 0, 1, 2, 4, 6, 7, 8, 9 and tone parts 16, 17, 19, 21.
    EXPECT_EQ(Controller4Parts[0].PartMaskP, 0x3D7u | 1u << 16 | 1u << 17 | 1u << 19 | 1u << 21);
}

TEST(PartParameters, Addresses)
{
    struct Gs { int row; unsigned char offset; } gs[] = {
        {0, 0x00},   {7, 0x19},   {10, 0x1C},  {71, 0x33},  {72, 0x36},  {73, 0x34},  {74, 0x32},
        {75, 0x35},  {76, 0x30},  {77, 0x31},  {78, 0x37},  {91, 0x22},  {93, 0x21},  {128, 0x01},
        {132, 0x16}, {143, 0x1F}, {144, 0x20}, {145, 0x1D}, {148, 0x1E},
    };
    struct Own { int row; unsigned char offset; } own[] = {
        {0, 0x60},   {7, 0x09},   {10, 0x10},  {32, 0x07},  {71, 0x14},  {72, 0x17},  {73, 0x15},  {74, 0x13},
        {75, 0x16},  {76, 0x18},  {77, 0x19},  {78, 0x1A},  {91, 0x28},  {93, 0x27},  {128, 0x08}, {129, 0x29},
        {130, 0x2A}, {132, 0x0B}, {133, 0x0C}, {134, 0x26}, {135, 0x0D}, {136, 0x0E}, {145, 0x1D}, {146, 0x1F},
        {147, 0x20}, {148, 0x1E}, {149, 0x1C}, {150, 0x21}, {151, 0x23}, {152, 0x24}, {153, 0x22}, {154, 0x44},
        {155, 0x45}, {156, 0x46}, {157, 0x47}, {158, 0x48}, {159, 0x49}, {160, 0x4A}, {161, 0x4B}, {162, 0x1B},
    };
    for (int row = 0; row < PART_PARAMETER_COUNT; ++row) {
        const PART_PARAMETER_TYPE& p = Controller4Parts[row];
        // A row missing from gs keeps four zeros. Row 7 gives 40 10 19 00 and row 0 gives 40 00 00
        // 00; the last byte stays 0.
        unsigned char gsExpected[4] = {0, 0, 0, 0};
        for (const Gs& g : gs)
            if (g.row == row) {
                gsExpected[0] = 0x40;
                gsExpected[1] = row == 0 ? 0x00 : 0x10;
                gsExpected[2] = g.offset;
            }
        EXPECT_EQ(std::memcmp(p.GsAddress, gsExpected, 4), 0) << row;

        unsigned char ownExpected[4] = {0, 0, 0, 0};
        // These rows have nonzero bytes although they count as having no address, so a test for an
        // own address must look at the first byte, not for four zeros.
        if (row >= 163) {
            ownExpected[2] = 0x20;
            ownExpected[3] = 0x0F;
        }
        for (const Own& o : own)
            if (o.row == row) {
                ownExpected[0] = 0x18;
                // The third byte sets rows 71 to 78 apart: row 74 gives 18 00 02 13, row 128 gives
                // 18 00 20 08.
                ownExpected[2] = row >= 71 && row <= 78 ? 0x02 : 0x20;
                ownExpected[3] = o.offset;
            }
        EXPECT_EQ(std::memcmp(p.OwnAddress, ownExpected, 4), 0) << row;
    }
    // The rows without own address are those documented as having none.
    for (int row = 0; row < PART_PARAMETER_COUNT; ++row) {
        // The complement of the rows in own, so a row that gains or loses its address has to be
        // changed in both places.
        bool none = In(row, {R(1, 6), R(8, 9), R(11, 31), R(33, 70), R(79, 90), R(92), R(94, 127), R(131), R(137, 144),
                             R(163, 169)});
        EXPECT_EQ(Controller4Parts[row].OwnAddress[0] == 0, none) << row;
    }
}

TEST(PartParameters, ChangeFlags)
{
    for (int row = 0; row < PART_PARAMETER_COUNT; ++row) {
        // 0x30000 combines 0x10000 and 0x20000, and 0x3000F adds the low four bits. Rows in no
        // list, such as 163 and 169, must have no flag.
        unsigned flags = Column<unsigned>(row, 0,
                                          {{0x3000Fu, {R(7), R(10), R(91), R(93), R(128, 130), R(154), R(164, 167)}},
                                           {0x30000u, {R(138, 144), R(155, 162), R(168)}},
                                           {0x10000u, {R(71, 78), R(131, 133)}},
                                           {0x20000u, {R(134), R(145, 153)}}});
        EXPECT_EQ(Controller4Parts[row].ChangeFlags, flags) << row;
    }
}
