// Writes arranger style files (*.stl) byte by byte from their documented layout, for the tests,
// the fuzz seeds and the benchmark: sections with header, address, length and size tables and
// patterns of 6-byte data blocks with their bar-state blocks, then optionally the keyword blocks
// (one-touch, MFX, make-up, equalizer, make-up addresses, style information).
//
// Every field has a sound default; a test changes the one field that shows the fault.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace stylefile {

using Bytes = std::vector<std::uint8_t>;

inline void PutLE16(Bytes& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void PutBE16(Bytes& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

inline void PutLE32(Bytes& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void PutBE32(Bytes& out, std::uint32_t value)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void PutText(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

inline void SetLE32(Bytes& out, size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// ---- data blocks -------------------------------------------------------------------------------

// One 6-byte data block: delta ticks to the next block, the kind and four operands.
struct Block {
    std::uint8_t delta = 0;
    std::uint8_t kind = 0;
    std::uint8_t b2 = 0;
    std::uint8_t b3 = 0;
    std::uint8_t b4 = 0;
    std::uint8_t b5 = 0;
};

// A note of at most 255 ticks: NOTE ON and NOTE OFF.
inline Block Note(int delta, int key, int velocity, int duration)
{
    return {std::uint8_t(delta), std::uint8_t(key), 0, std::uint8_t(velocity), 0, std::uint8_t(duration)};
}
// The start of a long note (NOTE ON only), its extensions every 255 ticks and its end (NOTE OFF).
inline Block LongNoteStart(int delta, int key, int velocity)
{
    return {std::uint8_t(delta), std::uint8_t(key), 0, std::uint8_t(velocity), 128, 255};
}
inline Block LongNoteExtension(int delta, int key, int velocity)
{
    return {std::uint8_t(delta), std::uint8_t(key), 0, std::uint8_t(velocity | 0x80), 128, 255};
}
inline Block LongNoteEnd(int delta, int key, int velocity, int remaining)
{
    return {std::uint8_t(delta), std::uint8_t(key), 0, std::uint8_t(velocity | 0x80), 0, std::uint8_t(remaining)};
}
inline Block TimeExtender(int delta)
{
    return {std::uint8_t(delta), 0x80, 0, 0, 0, 0};
}
inline Block MfxSwitch(int delta, int part, int type)
{
    return {std::uint8_t(delta), 0x80, std::uint8_t(part), std::uint8_t(type), 2, 0x18};
}
inline Block TrackMarker1(int delta, int data1, int data2)
{
    return {std::uint8_t(delta), 0x80, 0, std::uint8_t(data1), std::uint8_t(data2), 0x18};
}
inline Block TrackMarker2(int delta, int data1, int data2)  // data1 not 0
{
    return {std::uint8_t(delta), 0x80, std::uint8_t(data1), std::uint8_t(data2), 0, 0x18};
}
inline Block BarMarker(int delta, int data1, int data2)
{
    return {std::uint8_t(delta), 0x80, std::uint8_t(data1), std::uint8_t(data2), 0, 0};
}
inline Block AlterationMode(int delta, int data1)
{
    return {std::uint8_t(delta), 0x8A, 0, std::uint8_t(data1), 128, 128};
}
inline Block ChordVoicing(int delta, int data1, int data2)
{
    return {std::uint8_t(delta), 0x8A, 0, std::uint8_t(data1), std::uint8_t(data2), 0};
}
inline Block EndIndicator(int delta, int b2, int b3)
{
    return {std::uint8_t(delta), 0x8F, std::uint8_t(b2), std::uint8_t(b3), 1, 0};
}
inline Block PatchChange(int delta, int program, int bankMSB, int bankLSB)
{
    return {std::uint8_t(delta), 0xE5, 0, std::uint8_t(bankLSB), std::uint8_t(program), std::uint8_t(bankMSB)};
}
inline Block Controller(int delta, int controller, int value)
{
    return {std::uint8_t(delta), 0xE6, 0, 0, std::uint8_t(controller), std::uint8_t(value)};
}
inline Block Nrpn(int delta, int msb, int lsb, int value)
{
    return {std::uint8_t(delta), 0xEA, 0, std::uint8_t(value), std::uint8_t(msb), std::uint8_t(lsb)};
}
inline Block PitchWheel(int delta, int lsb, int msb)
{
    return {std::uint8_t(delta), 0xEB, 0, 0, std::uint8_t(lsb), std::uint8_t(msb)};
}
inline Block EndOfDivision()
{
    return {0, 0x8F, 0, 0, 0, 0};
}

// ---- patterns and sections ---------------------------------------------------------------------

constexpr int RESOLUTION = 120;

// Table index (0-15) of a division slot in its section: slots 0-11 in section 0, 12-17 in 1.
inline int IndexOfSlot(int slot)
{
    static const int index[18] = {0, 1, 2, 4, 5, 7, 8, 9, 10, 12, 13, 15, 0, 4, 5, 7, 8, 15};
    return index[slot];
}

inline int SectionOfSlot(int slot)
{
    return slot < 12 ? 0 : 1;
}

// The bar-state entries of one bar record after the first: carried notes, then tagged values.
struct BarState {
    Bytes entries;  // e.g. {0x80, 64} modulation 64; {key, velocity, ticks} a carried note
};

struct Pattern {
    int part = 0;   // style part 0-7 (DRUMS, BASS, ACC 1 .. ACC 6)
    int slot = 1;   // division slot 0-17 (1 = Main 1)
    int chord = 0;  // 0 major, 1 minor, 2 seventh
    int length = 4 * RESOLUTION;  // pattern length in ticks (length table)
    std::vector<Block> blocks;    // the data blocks; the end-of-division block is added
    bool addEnd = true;
    bool writeData = true;  // false: only the table entries (with address) are written
    // Entries of the bar records 1, 2, ... (bar 0's record has none).
    std::vector<BarState> barStates;
    // Raw bar-state block instead of the one built from barStates.
    std::optional<Bytes> rawBarStates;
    // Overrides of the table entries.
    std::optional<std::uint32_t> address;  // offset from the section start
    std::optional<unsigned> size;
    std::optional<unsigned> lengthEntry;
};

struct Header {
    std::string version = "G8";
    std::string name = "FIXTURE";
    std::uint8_t resolutionLE[2] = {0x78, 0x00};
    unsigned tempoMicros = 4166;  // per tick: 120 BPM
    std::uint8_t resolutionBE[2] = {0x00, 0x78};
    int numerator = 4;
    int exponent = 2;  // denominator 4
    // A pair (index 0-15) that differs from the others, when set.
    std::optional<std::pair<int, std::pair<int, int>>> odd;
};

struct Section {
    Header header;
    std::vector<Pattern> patterns;
    // Non-zero filler in the table entries of indexes that have no division.
    bool noisyFiller = false;
};

inline int BarTicks(const Header& h)
{
    return h.numerator * RESOLUTION;
}

// The bar-state block the instrument stores: per bar the distance back to the bar's first block,
// the ticks to its first event (0xFF when none), the entries and 0xFF.
inline Bytes BuildBarStates(const Pattern& p, const Header& h, size_t patternStart, size_t blockPosition)
{
    const int barTicks = std::max(1, BarTicks(h));
    std::vector<int> times;
    int t = 0;
    for (const Block& b : p.blocks) {
        times.push_back(t);
        t += b.delta;
    }
    int bars = std::max(1, (p.length + barTicks - 1) / barTicks);
    Bytes out;
    for (int bar = 0; bar < bars; ++bar) {
        size_t blocksBefore = 0;
        while (blocksBefore < times.size() && times[blocksBefore] < bar * barTicks)
            ++blocksBefore;
        long long distance = static_cast<long long>(patternStart + 6 * blocksBefore) -
                             static_cast<long long>(blockPosition + out.size());
        PutBE32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(distance)));
        int first = 0xFF;
        for (size_t i = 0; i < times.size(); ++i)
            if (times[i] >= bar * barTicks) {
                first = (times[i] - bar * barTicks) & 0xFF;
                break;
            }
        out.push_back(static_cast<std::uint8_t>(first));
        if (bar > 0 && static_cast<size_t>(bar - 1) < p.barStates.size()) {
            const Bytes& e = p.barStates[static_cast<size_t>(bar - 1)].entries;
            out.insert(out.end(), e.begin(), e.end());
        }
        out.push_back(0xFF);
    }
    return out;
}

inline void PutHeader(Bytes& out, const Header& h)
{
    for (int i = 0; i < 2; ++i)
        out.push_back(i < static_cast<int>(h.version.size()) ? static_cast<std::uint8_t>(h.version[static_cast<size_t>(i)]) : 0);
    for (int i = 0; i < 16; ++i)
        out.push_back(i < static_cast<int>(h.name.size()) ? static_cast<std::uint8_t>(h.name[static_cast<size_t>(i)]) : 0);
    out.push_back(h.resolutionLE[0]);
    out.push_back(h.resolutionLE[1]);
    PutBE16(out, h.tempoMicros);
    out.push_back(h.resolutionBE[0]);
    out.push_back(h.resolutionBE[1]);
    for (int pair = 0; pair < 16; ++pair) {
        int numerator = h.numerator, exponent = h.exponent;
        if (h.odd && h.odd->first == pair) {
            numerator = h.odd->second.first;
            exponent = h.odd->second.second;
        }
        out.push_back(static_cast<std::uint8_t>(numerator));
        out.push_back(static_cast<std::uint8_t>(exponent));
    }
    out.push_back(0x00);
    out.push_back(0x03);
}

// Appends one section at the end of out.
inline void PutSection(Bytes& out, const Section& section, int number)
{
    const size_t start = out.size();
    PutHeader(out, section.header);
    const size_t addressTable = out.size();
    out.resize(out.size() + 1536 + 768 + 768, 0);
    const size_t lengthTable = addressTable + 1536;
    const size_t sizeTable = lengthTable + 768;

    if (section.noisyFiller) {
        static const bool hasDivision[2][16] = {
            {1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0, 1},
            {1, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1}};
        for (int part = 0; part < 8; ++part)
            for (int index = 0; index < 16; ++index)
                if (!hasDivision[number][index]) {
                    for (int i = 0; i < 12; ++i)
                        out[addressTable + (part * 16 + index) * 12 + i] = 0x5A;
                    for (int i = 0; i < 6; ++i) {
                        out[lengthTable + (part * 16 + index) * 6 + i] = 0x5A;
                        out[sizeTable + (part * 16 + index) * 6 + i] = 0x5A;
                    }
                }
    }

    // Patterns in the reader's order: part, table index, chord.
    std::vector<const Pattern*> order;
    for (const Pattern& p : section.patterns)
        order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](const Pattern* a, const Pattern* b) {
        auto key = [](const Pattern* p) { return (p->part * 16 + IndexOfSlot(p->slot)) * 3 + p->chord; };
        return key(a) < key(b);
    });
    for (const Pattern* p : order) {
        const size_t patternStart = out.size();
        const size_t entry = static_cast<size_t>((p->part * 16 + IndexOfSlot(p->slot)) * 3 + p->chord);
        if (!p->writeData) {
            SetLE32(out, addressTable + 4 * entry, p->address.value_or(0));
            continue;
        }
        for (const Block& b : p->blocks)
            out.insert(out.end(), {b.delta, b.kind, b.b2, b.b3, b.b4, b.b5});
        if (p->addEnd) {
            Block e = EndOfDivision();
            out.insert(out.end(), {e.delta, e.kind, e.b2, e.b3, e.b4, e.b5});
        }
        Pattern counted = *p;
        if (p->addEnd)
            counted.blocks.push_back(EndOfDivision());
        Bytes states = p->rawBarStates ? *p->rawBarStates : BuildBarStates(counted, section.header, patternStart, out.size());
        out.insert(out.end(), states.begin(), states.end());

        SetLE32(out, addressTable + 4 * entry, p->address ? *p->address : static_cast<std::uint32_t>(patternStart - start));
        unsigned length = p->lengthEntry ? *p->lengthEntry : static_cast<unsigned>(p->length);
        out[lengthTable + 2 * entry] = static_cast<std::uint8_t>(length >> 8);
        out[lengthTable + 2 * entry + 1] = static_cast<std::uint8_t>(length);
        unsigned size = p->size ? *p->size : static_cast<unsigned>(out.size() - patternStart);
        out[sizeTable + 2 * entry] = static_cast<std::uint8_t>(size);
        out[sizeTable + 2 * entry + 1] = static_cast<std::uint8_t>(size >> 8);
    }
}

// ---- keyword blocks ----------------------------------------------------------------------------

struct Kit {
    Bytes kitBlock = Bytes(25, 0);  // bytes 10, 11, 12: bank MSB, bank LSB, program
    std::vector<int> selectedKeys;   // keys whose entry starts with a non-zero byte
    Bytes tail = Bytes(14, 0);
    Bytes equalizer = {0, 1, 15, 5, 15, 0, 2, 1};  // file order: on/off last
    std::vector<Bytes> keyEqualizers;               // one per selected key (file order)

    static Kit Make(int program, int bankMSB, int bankLSB, std::vector<int> keys)
    {
        Kit kit;
        kit.kitBlock[10] = static_cast<std::uint8_t>(bankMSB);
        kit.kitBlock[11] = static_cast<std::uint8_t>(bankLSB);
        kit.kitBlock[12] = static_cast<std::uint8_t>(program);
        kit.selectedKeys = std::move(keys);
        for (size_t i = 0; i < kit.selectedKeys.size(); ++i)
            kit.keyEqualizers.push_back({std::uint8_t(i), 2, 3, 4, 5, 6, 7, 1});
        return kit;
    }
};

struct Tone {
    Bytes block = Bytes(49, 0);  // bytes 9, 10, 11: bank MSB, bank LSB, program
    Bytes equalizer = {1, 2, 3, 4, 5, 6, 7, 1};  // file order: on/off last

    static Tone Make(int program, int bankMSB, int bankLSB)
    {
        Tone tone;
        tone.block[9] = static_cast<std::uint8_t>(bankMSB);
        tone.block[10] = static_cast<std::uint8_t>(bankLSB);
        tone.block[11] = static_cast<std::uint8_t>(program);
        return tone;
    }
};

struct Keywords {
    // One-touch settings.
    int otsSetSize = 8;
    std::vector<Bytes> otsSets = {Bytes(8, 1), Bytes(8, 2), Bytes(8, 3), Bytes(8, 4)};
    std::uint8_t otsZeroByte = 0;
    std::optional<int> otsCount;  // the count byte, when not the number of sets
    std::optional<std::uint32_t> otsPosition;
    // MFX settings: three sets and 5-byte rows.
    int mfxSetSize = 4;
    std::vector<Bytes> mfxRows = {{1, 10, 0, 0, 1}, {2, 20, 8, 0, 0}};
    // Make-up settings.
    std::vector<Kit> kits = {Kit::Make(0, 0, 0, {36, 38})};
    std::vector<std::vector<Tone>> tones = std::vector<std::vector<Tone>>(7, {Tone::Make(0, 0, 0)});  // BASS..ACC 6
    Bytes common = Bytes(16, 7);
    bool partPositionZero[8] = {};   // write the part's position as 0 (its data stays)
    std::optional<std::uint32_t> positionOverride[9];
    // Equalizer settings.
    unsigned eqEntrySize = 8;
    int eqExtraEntries = 0;
    // Style information after its keyword.
    Bytes info = Bytes(40, 0x20);
};

// Appends the keyword blocks at the end of out.
inline void PutKeywords(Bytes& out, const Keywords& k)
{
    // One-touch settings: the sets, a terminator, the keyword and its trailer.
    const size_t ots = out.size();
    for (const Bytes& set : k.otsSets)
        out.insert(out.end(), set.begin(), set.end());
    out.push_back(0);
    PutText(out, "Style OTc 1");
    out.push_back(k.otsZeroByte);
    PutLE32(out, k.otsPosition ? *k.otsPosition : static_cast<std::uint32_t>(ots));
    PutLE16(out, static_cast<unsigned>(k.otsSetSize));
    out.push_back(static_cast<std::uint8_t>(k.otsCount ? *k.otsCount : static_cast<int>(k.otsSets.size())));

    // MFX settings.
    const size_t mfx = out.size();
    for (int set = 0; set < 3; ++set)
        out.insert(out.end(), static_cast<size_t>(k.mfxSetSize), static_cast<std::uint8_t>(set + 1));
    for (const Bytes& row : k.mfxRows)
        out.insert(out.end(), row.begin(), row.end());
    PutText(out, "Style Mfx 1");
    out.push_back(0);
    PutLE32(out, static_cast<std::uint32_t>(mfx));
    PutLE16(out, static_cast<unsigned>(k.mfxSetSize));
    out.push_back(3);

    // Make-up settings: the kits of DRUMS, the tones of BASS .. ACC 6, the common block.
    std::uint32_t positions[9] = {};
    positions[0] = static_cast<std::uint32_t>(out.size());
    for (const Kit& kit : k.kits) {
        out.insert(out.end(), kit.kitBlock.begin(), kit.kitBlock.end());
        Bytes entries(512, 0);
        for (int key : kit.selectedKeys) {
            entries[static_cast<size_t>(4 * key)] = 1;
            entries[static_cast<size_t>(4 * key + 1)] = static_cast<std::uint8_t>(key);
        }
        out.insert(out.end(), entries.begin(), entries.end());
        out.insert(out.end(), {0, 0});
        out.insert(out.end(), kit.tail.begin(), kit.tail.end());
        for (int key : kit.selectedKeys) {
            Bytes block(23, 0);
            block[0] = static_cast<std::uint8_t>(key);
            block[1] = 127;
            out.insert(out.end(), block.begin(), block.end());
        }
    }
    for (size_t part = 0; part < 7; ++part) {
        positions[part + 1] = static_cast<std::uint32_t>(out.size());
        const auto& list = part < k.tones.size() ? k.tones[part] : std::vector<Tone>{};
        for (const Tone& tone : list)
            out.insert(out.end(), tone.block.begin(), tone.block.end());
    }
    positions[8] = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), k.common.begin(), k.common.end());
    for (int i = 0; i < 8; ++i)
        if (k.partPositionZero[i])
            positions[i] = 0;
    for (int i = 0; i < 9; ++i)
        if (k.positionOverride[i])
            positions[i] = *k.positionOverride[i];

    // Equalizer settings: kits with their keys, then the tones.
    const size_t eq = out.size();
    for (const Kit& kit : k.kits) {
        out.insert(out.end(), kit.equalizer.begin(), kit.equalizer.end());
        for (const Bytes& e : kit.keyEqualizers)
            out.insert(out.end(), e.begin(), e.end());
    }
    for (const auto& list : k.tones)
        for (const Tone& tone : list)
            out.insert(out.end(), tone.equalizer.begin(), tone.equalizer.end());
    for (int i = 0; i < k.eqExtraEntries; ++i)
        out.insert(out.end(), 8, 9);
    PutText(out, "Style Eqz 1");
    PutLE32(out, static_cast<std::uint32_t>(eq));
    PutLE16(out, k.eqEntrySize);

    // Make-up addresses, then the style information up to the end of the file.
    PutText(out, "Makeup-tool");
    for (std::uint32_t position : positions)
        PutLE32(out, position);
    out.push_back(0);
    out.push_back(0);
    PutText(out, "Style Info");
    out.insert(out.end(), k.info.begin(), k.info.end());
}

// ---- the whole file ----------------------------------------------------------------------------

struct StyleFile {
    Section section0;
    std::optional<Section> section1;
    std::optional<Keywords> keywords;
    Bytes trailing;  // bytes after everything else

    Bytes Build() const
    {
        Bytes out;
        PutSection(out, section0, 0);
        if (section1)
            PutSection(out, *section1, 1);
        if (keywords)
            PutKeywords(out, *keywords);
        out.insert(out.end(), trailing.begin(), trailing.end());
        return out;
    }
};

// A section with both halves' header defaults; section 1 copies section 0's header.
inline StyleFile TwoSections()
{
    StyleFile file;
    file.section1 = Section{};
    return file;
}

inline bool WriteBytes(const std::string& path, const Bytes& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace stylefile
