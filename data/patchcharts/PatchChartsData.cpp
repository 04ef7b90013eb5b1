/*
 * Turns the included sound list into constant arrays while compiling and answers row queries from
 * them. The list is checked first, then copied into the public sound records and sorted into an
 * index by program, MSB and LSB. PatchChartsDenseRow fills a row with a fallback and overlays the
 * sounds found through that index. A sound's number is its line position, so reordering the list
 * renumbers sounds.
 */
#include "data/patchcharts/PatchChartsData.h"

#include <algorithm>
#include <iterator>

namespace {

struct SoundLine {
    int BankMSB;
    int BankLSB;
    int Program;
    int Flags;
    const char* Name;
};

// Both macros give the same record; TONE ignores its family argument and sets the flags to 0xFF.
constexpr SoundLine kSoundLines[] = {
#define TONE(msb, lsb, program, family, name) {msb, lsb, program, 0xFF, name},
#define KIT(msb, lsb, program, flags, name) {msb, lsb, program, flags, name},
#include "data/patchcharts/SoundList.inc"
#undef TONE
#undef KIT
};
static_assert(std::size(kSoundLines) == PATCH_CHARTS_SOUNDS, "the sound list has one line per sound");

// Packs three 7-bit values so that integer order equals order by program, MSB, LSB. Program 5, MSB
// 87, LSB 64 gives 81920 + 11136 + 64 = 93120.
constexpr int Key(int program, int bankMSB, int bankLSB)
{
    return program << 14 | bankMSB << 7 | bankLSB;
}

constexpr int NameLength(const char* name)
{
    int n = 0;
    while (name[n])
        ++n;
    return n;
}

constexpr bool CheckLines()
{
    for (const SoundLine& line : kSoundLines) {
        if (line.BankMSB < 0 || line.BankMSB > 127 || line.BankLSB < 0 || line.BankLSB > 127 ||
            line.Program < 0 || line.Program > 127 || line.Flags < 0 || line.Flags > 255)
            return false;
        int length = NameLength(line.Name);
        if (length < 1 || length > 15)
            return false;
    }
    // The fallbacks of programs 0 to 119: sound p is program p of bank MSB 0, LSB 0.
    for (int p = 0; p < 120; ++p) {
        // PatchChartsDenseRow uses the program number itself as a sound number, which holds only
        // while these lines stay first.
        const SoundLine& line = kSoundLines[p];
        if (line.Program != p || line.BankMSB != 0 || line.BankLSB != 0)
            return false;
    }
    return true;
}
static_assert(CheckLines(), "every line has indexes 0 to 127 and a name of 1 to 15 characters");

constexpr std::array<PATCH_CHARTS_SOUND, PATCH_CHARTS_SOUNDS> BuildSounds()
{
    std::array<PATCH_CHARTS_SOUND, PATCH_CHARTS_SOUNDS> sounds{};
    std::array<DWORD, 128 * 128> inBank{};
    for (int i = 0; i < PATCH_CHARTS_SOUNDS; ++i) {
        const SoundLine& line = kSoundLines[i];
        PATCH_CHARTS_SOUND& sound = sounds[static_cast<size_t>(i)];
        // Counts separately for each bank: its first sound gets 0, the next 1, even if other
        // banks' lines lie between.
        sound.Index = inBank[static_cast<size_t>(line.BankMSB << 7 | line.BankLSB)]++;
        // The terminator is not copied; the zero-initialised record already supplies it.
        for (int c = 0; line.Name[c]; ++c)
            sound.Name[c] = line.Name[c];
        sound.BankMSB = static_cast<BYTE>(line.BankMSB);
        sound.BankLSB = static_cast<BYTE>(line.BankLSB);
        sound.Program = static_cast<BYTE>(line.Program);
        sound.Flags = static_cast<BYTE>(line.Flags);
    }
    return sounds;
}

// Sound numbers ordered by program, bank MSB and bank LSB: the dense tables' own entries.
constexpr std::array<std::int16_t, PATCH_CHARTS_SOUNDS> BuildOrder()
{
    std::array<std::int16_t, PATCH_CHARTS_SOUNDS> order{};
    for (int i = 0; i < PATCH_CHARTS_SOUNDS; ++i)
        order[static_cast<size_t>(i)] = static_cast<std::int16_t>(i);
    std::sort(order.begin(), order.end(), [](std::int16_t a, std::int16_t b) {
        const SoundLine& x = kSoundLines[a];
        const SoundLine& y = kSoundLines[b];
        return Key(x.Program, x.BankMSB, x.BankLSB) < Key(y.Program, y.BankMSB, y.BankLSB);
    });
    return order;
}

constexpr std::array<std::int16_t, PATCH_CHARTS_SOUNDS> kOrder = BuildOrder();

constexpr int OrderKey(std::int16_t sound)
{
    const SoundLine& line = kSoundLines[sound];
    return Key(line.Program, line.BankMSB, line.BankLSB);
}

constexpr bool EveryPatchOnce()
{
    // Sorting has put equal keys side by side, so comparing neighbours finds any duplicate.
    for (size_t i = 1; i < kOrder.size(); ++i)
        if (OrderKey(kOrder[i - 1]) == OrderKey(kOrder[i]))
            return false;
    return true;
}
static_assert(EveryPatchOnce(), "no two sounds share program, bank MSB and bank LSB");

}  // namespace

constexpr std::array<PATCH_CHARTS_SOUND, PATCH_CHARTS_SOUNDS> PatchChartsSounds = BuildSounds();

// The delivered list places no drum set of its own (none has bank MSB 120).
constexpr std::array<PATCH_CHARTS_DRUM_SET, PATCH_CHARTS_SOUNDS> PatchChartsDrumSets{};

void PatchChartsDenseRow(int program, int bankMSB, std::int16_t row[128])
{
    std::int16_t fallback = static_cast<std::int16_t>(program < 120 ? program : 0);
    std::fill(row, row + 128, fallback);
    // The row's keys run from first to first + 127. For program 5, MSB 87 that is 93056 to 93183;
    // 93184 already belongs to MSB 88.
    int first = Key(program, bankMSB, 0);
    auto it = std::lower_bound(kOrder.begin(), kOrder.end(), first,
                               [](std::int16_t sound, int key) { return OrderKey(sound) < key; });
    // Ends at the first key of the next bank or program, so cells without their own sound keep the
    // fallback.
    for (; it != kOrder.end() && OrderKey(*it) < first + 128; ++it)
        row[kSoundLines[*it].BankLSB] = *it;
}
