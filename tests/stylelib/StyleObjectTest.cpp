/*
 * Checks the style object apart from file reading: its empty state, the grid of songs that Init
 * builds and Free removes, the conversion counters and the table that assigns parts to tracks. The
 * grid is reached through GetSong and GetSongData, which return null for an index outside it or a
 * grid that was not allocated.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/stylelib/StyleTestHelpers.h"

TEST(StyleObject, NewObjectIsEmpty)
{
    CStyleZorvan style;
    EXPECT_EQ(style.m_Kinds, 0);
    EXPECT_EQ(style.m_Songs, nullptr);
    EXPECT_EQ(style.m_OtsTotalSize, 0);
    EXPECT_EQ(style.m_OtsData, nullptr);
    EXPECT_EQ(style.GetSong(0, 0, 0), nullptr);
    for (const MAKEUP_PART_TYPE& part : style.m_MakeUp) {
        EXPECT_EQ(part.toneCount, 0);
        EXPECT_EQ(part.kits, nullptr);
    }
}

TEST(StyleObject, GridHoldsOneSongPerSlotAndRefusesIndexesOutside)
{
    CStyleZorvan style;
    style.Init(true);
    ASSERT_EQ(style.m_Kinds, 5);
    ASSERT_EQ(style.m_Variations, 4);
    ASSERT_EQ(style.m_ChordTypes, 3);
    // A set drops repeated pointers, so 5 * 4 * 3 = 60 entries at the end prove that no two slots
    // share a song.
    std::set<CSongMIDI*> songs;
    for (int k = 0; k < 5; ++k)
        for (int v = 0; v < 4; ++v)
            for (int c = 0; c < 3; ++c) {
                CSongMIDI* song = style.GetSong(k, v, c);
                ASSERT_NE(song, nullptr);
                STYLE_SONG* slot = style.GetSongData(k, v, c);
                ASSERT_NE(slot, nullptr);
                EXPECT_EQ(slot->song, song);
                songs.insert(song);
            }
    EXPECT_EQ(songs.size(), 60u);

    // Each entry leaves the range in one dimension only. In a flat table (0, 4, 0) would be
    // position 12, the same as (1, 0, 0), so each index needs its own check.
    const int outside[][3] = {{5, 0, 0}, {0, 4, 0}, {0, 0, 3}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    for (const auto& i : outside) {
        EXPECT_EQ(style.GetSong(i[0], i[1], i[2]), nullptr) << i[0] << " " << i[1] << " " << i[2];
        EXPECT_EQ(style.GetSongData(i[0], i[1], i[2]), nullptr);
    }

    style.Free();
    EXPECT_EQ(style.m_Kinds, 0);
    EXPECT_EQ(style.GetSong(0, 0, 0), nullptr);
    // Init has to work again after Free; (4, 3, 2) is the last slot of the grid.
    style.Init(true);
    EXPECT_NE(style.GetSong(4, 3, 2), nullptr);
}

TEST(StyleObject, InitWithoutAllocationLeavesNoGrid)
{
    CStyleZorvan style;
    style.Init(false);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(style.GetSong(k, 0, 0), nullptr);
    EXPECT_EQ(style.GetSongData(0, 0, 0), nullptr);
}

TEST(ConversionErrors, InitClearsAndAddSumsEveryCounter)
{
    CONVERSION_ERRORS sum, add;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 12; ++c) {
            // The 99 shows that Init really clears, and the different values from 0 to 35 would
            // reveal counters added to the wrong cell.
            sum.counts[r][c] = 99;
            add.counts[r][c] = r * 12 + c;
        }
    ConversionErrorInit(&sum);
    for (const auto& row : sum.counts)
        for (int v : row)
            EXPECT_EQ(v, 0);
    ConversionErrorAdd(&sum, &add);
    ConversionErrorAdd(&sum, &add);
    CONVERSION_ERRORS zero;
    ConversionErrorInit(&zero);
    ConversionErrorAdd(&sum, &zero);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 12; ++c)
            EXPECT_EQ(sum.counts[r][c], 2 * (r * 12 + c));
    ConversionErrorAdd(nullptr, &add);  // no effect, no crash
    ConversionErrorInit(nullptr);
}

TEST(StyleTables, PartNamesAndTracks)
{
    const char* names[8] = {"DRUMS", "BASS", "ACC 1", "ACC 2", "ACC 3", "ACC 4", "ACC 5", "ACC 6"};
    // Indexed by part, counted from 0: DRUMS goes to track 9, which is MIDI channel 10. Tracks 3
    // and 5 belong to no part.
    const int tracks[8] = {9, 1, 0, 2, 4, 6, 7, 8};
    for (int p = 0; p < 8; ++p) {
        EXPECT_STREQ(PART_NAME_STYLE[p], names[p]);
        EXPECT_EQ(PART_INDEX_STYLE[p], tracks[p]);
    }
}
