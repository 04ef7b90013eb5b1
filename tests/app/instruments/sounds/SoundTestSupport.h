// Small helpers of the sound tests: sound lists made from rows, a sparse look-up table, and the
// fixture folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/instruments/CInstrument.h"

struct SoundRow {
    int program, msb, lsb;
    const char* name = "Sound";
    int category = 0;
    int board = 255;
};

// Fills the instrument's sound list from the rows: index and number = row, name, patch,
// category and board.
inline void MakeSoundList(CInstrument& instrument, std::initializer_list<SoundRow> rows, int melodic = -1)
{
    ASSERT_EQ(0, instrument.AllocateSounds(static_cast<int>(rows.size())));
    int i = 0;
    for (const SoundRow& row : rows) {
        SOUND_TYPE* sound = instrument.GetSound(i);
        sound->Index = sound->ListIndex = i;
        SoundSetName(sound, row.name);
        SoundSetPatch(sound, row.program, row.msb, row.lsb);
        SoundSetCategory(sound, row.category);
        SoundSetBoardIndex(sound, row.board);
        ++i;
    }
    instrument.m_MelodicCount = melodic < 0 ? i : melodic;
    instrument.m_DrumSetCount = i - instrument.m_MelodicCount;
}

inline int IndexOf(CInstrument& instrument, const SOUND_TYPE* sound)
{
    for (int i = 0; i < instrument.m_SoundCount; ++i)
        if (instrument.GetSound(i) == sound)
            return i;
    return -1;
}

// A [program][bank MSB][bank LSB] table of sound indexes, -1 everywhere at first; exactly 128 cells
// in each dimension, so that an index outside 0 to 127 reads outside it.
class SparseSoundTable {
public:
    SparseSoundTable() : m_Cells(128 * 128 * 128, -1), m_Rows(128 * 128), m_Planes(128)
    {
        for (size_t p = 0; p < 128; ++p) {
            for (size_t m = 0; m < 128; ++m)
                m_Rows[p * 128 + m] = &m_Cells[(p * 128 + m) * 128];
            m_Planes[p] = &m_Rows[p * 128];
        }
    }
    std::int16_t*** Table() { return m_Planes.data(); }
    void Set(int program, int msb, int lsb, int index)
    {
        m_Cells[static_cast<size_t>((program * 128 + msb) * 128 + lsb)] = static_cast<std::int16_t>(index);
    }

private:
    std::vector<std::int16_t> m_Cells;
    std::vector<std::int16_t*> m_Rows;
    std::vector<std::int16_t**> m_Planes;
};

inline std::string FixturePath(const std::string& name)
{
    return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "fixtures" /
            "instruments" / name)
        .string();
}
