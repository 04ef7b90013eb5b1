/*
 * Builds, reads and frees one global three-level table that turns program, bank MSB and bank LSB
 * into a sound number. Generation allocates all levels, then copies in the dense rows and lays the
 * drum sets over them. Lookups need a generated table, and readers must be finished before
 * PatchChartsRemove frees it.
 */
#include "data/patchcharts/PatchCharts.h"

#include <cstdlib>

#include "data/patchcharts/PatchChartsData.h"

PATCH_CHARTS PatchCharts;

namespace {

constexpr int kSize = 128;

void PatchChartsFree()
{
    std::int16_t*** table = PatchCharts.Table;
    PatchCharts.Table = nullptr;
    if (!table)
        return;
    // Also copes with a half-built table: calloc left unreached entries null, and free accepts
    // null.
    for (int p = 0; p < kSize; ++p) {
        if (!table[p])
            continue;
        for (int msb = 0; msb < kSize; ++msb)
            std::free(table[p][msb]);
        std::free(table[p]);
    }
    std::free(table);
}

// Every level is its own block; at the first block that cannot be had everything goes again.
bool PatchChartsAllocate()
{
    auto*** table = static_cast<std::int16_t***>(std::calloc(kSize, sizeof(std::int16_t**)));
    if (!table)
        return false;
    // Published before it is complete, because PatchChartsFree finds the blocks to release through
    // this global.
    PatchCharts.Table = table;
    for (int p = 0; p < kSize; ++p) {
        table[p] = static_cast<std::int16_t**>(std::calloc(kSize, sizeof(std::int16_t*)));
        if (!table[p]) {
            PatchChartsFree();
            return false;
        }
        for (int msb = 0; msb < kSize; ++msb) {
            auto* row = static_cast<std::int16_t*>(std::malloc(kSize * sizeof(std::int16_t)));
            if (!row) {
                PatchChartsFree();
                return false;
            }
            // Marks the cell as unset; PatchChartsFill replaces only negative cells.
            for (int lsb = 0; lsb < kSize; ++lsb)
                row[lsb] = -1;
            table[p][msb] = row;
        }
    }
    return true;
}

void PatchChartsFill()
{
    std::int16_t*** table = PatchCharts.Table;
    std::int16_t dense[kSize];
    for (int p = 0; p < kSize; ++p) {
        for (int msb = 0; msb < kSize; ++msb) {
            PatchChartsDenseRow(p, msb, dense);
            std::int16_t* row = table[p][msb];
            for (int lsb = 0; lsb < kSize; ++lsb)
                if (row[lsb] < 0)
                    row[lsb] = dense[lsb];
        }
    }
    for (const PATCH_CHARTS_DRUM_SET& set : PatchChartsDrumSets) {
        // Drum sets come last and overwrite the dense value. The range tests protect the indexes,
        // as these fields are bytes and can reach 255.
        if (set.BankMSB == 120 && set.Program < kSize && set.BankLSB < kSize)
            table[set.Program][120][set.BankLSB] = set.Sound;
    }
}

bool IsIndex(int value)
{
    return value >= 0 && value < kSize;
}

}  // namespace

void PatchChartsGenerate(bool generate)
{
    // A second generation would leave the first table unreleased or pull it from under its
    // readers; the table never changes, so the one that exists stays.
    if (!generate || PatchCharts.Table)
        return;
    if (PatchChartsAllocate())
        PatchChartsFill();
}

int PatchChartsGetName(int program, int bankMSB, int bankLSB, CString* name)
{
    if (name)
        name->Empty();
    std::int16_t*** table = PatchCharts.Table;
    if (!table)
        return -1;
    // Checked before indexing, since the levels are raw pointers without bounds: program 128 would
    // read past the first block.
    if (!IsIndex(program) || !IsIndex(bankMSB) || !IsIndex(bankLSB))
        return 1;
    int sound = table[program][bankMSB][bankLSB];
    if (sound < 0)
        return 1;
    // Keeps a bad cell from indexing beyond the sound list.
    if (sound >= PATCH_CHARTS_SOUNDS)
        return 2;
    if (name)
        *name = PatchChartsSounds[static_cast<size_t>(sound)].Name;
    return 0;
}

void PatchChartsRemove()
{
    PatchChartsFree();
}
