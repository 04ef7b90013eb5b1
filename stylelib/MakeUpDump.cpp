// The make-up settings of the style parts as text in the dump.
#include <cstring>

#include "data/patchcharts/PatchCharts.h"
#include "stylelib/StyleInternal.h"

namespace {

const char* const SEPARATOR = "\n ---------------------------------------------------------------------------------"
                              "-----------------";

// Falls back to a title with just the number when a value exceeds 127 or the lookup returns
// nonzero. The range test comes first, so the patch charts are not asked for such values. The
// column headings appear only together with a name.
void DumpSoundTitle(FILE* dump, int number, int program, int msb, int lsb)
{
    CString name;
    if (program > 127 || msb > 127 || lsb > 127 || PatchChartsGetName(program, msb, lsb, &name) != 0) {
        std::fprintf(dump, "\n\n Tone %d:", number);
        return;
    }
    std::fprintf(dump, "\n\n Tone %d: %s", number, static_cast<const char*>(name));
    // Pads the name to 21 characters so that the headings line up; a longer name is not cut and
    // pushes them to the right.
    for (int n = name.GetLength(); n < 21; ++n)
        std::fputc(' ', dump);
    std::fprintf(dump, "  Patch      CC00     CC32     .......  ........  .......    .......  ......  Mute (1=Muted)");
}

// position is the file address of the kit's first byte. Head and tail are printed first, then the
// key table that lies between them in the file, then the key records from offset 553.
void DumpKit(FILE* dump, const MAKEUP_KIT_TYPE& kit, int number, long long position)
{
    DumpSoundTitle(dump, number, kit.program, kit.bankMSB, kit.bankLSB);
    // i numbers head and tail as one run, while the printed address jumps by 514 bytes at the
    // first tail byte.
    for (int i = 0; i < MAKEUP_KIT_BYTES + MAKEUP_KIT_TAIL_BYTES; ++i) {
        // The tail block lies behind the key entries and two further bytes.
        long long filePosition = position + i + (i >= MAKEUP_KIT_BYTES ? 514 : 0);
        if (i == 0 || i == 10 || i == 25)
            std::fprintf(dump, "\n %04d (%08X):  ", i, static_cast<unsigned>(filePosition));
        int byte = i < MAKEUP_KIT_BYTES ? kit.kit[i] : kit.tail[i - MAKEUP_KIT_BYTES];
        std::fprintf(dump, "%4d [%02X] ", byte, byte);
        if (i == 24 || i == 38)
            std::fprintf(dump, "   End Address: %X", static_cast<unsigned>(filePosition));
    }
    std::fprintf(dump, "\n\n Data for selected (i.e. used) keys of the Drum Kit\n");
    for (int k = 0; k < MAKEUP_KIT_KEYS; ++k) {
        const unsigned char* entry = kit.keys[k];
        // A key counts as used when one of its four bytes is not zero. Keys 0 and 127 are listed
        // even when empty, so both ends of the table show.
        bool used = entry[0] || entry[1] || entry[2] || entry[3];
        if (!used && k != 0 && k != 127)
            continue;
        int offset = MAKEUP_KIT_BYTES + 4 * k;
        std::fprintf(dump, "\n %04d (%08X):  Key %03d: ", offset, static_cast<unsigned>(position + offset), k);
        for (int b = 0; b < 4; ++b)
            std::fprintf(dump, "%04d [%02X] ", entry[b], entry[b]);
    }
    std::fprintf(dump, "\n\n Selected keys: %d\n", kit.keyCount);
    // Relies on keyRecords holding keyCount records, which MakeUpKeysAllocate sets together.
    for (int r = 0; r < kit.keyCount; ++r) {
        long long keyPosition = position + 553 + static_cast<long long>(MAKEUP_KEY_BYTES) * r;
        for (int i = 0; i < MAKEUP_KEY_BYTES; ++i) {
            if (i == 0 || i == 6 || i == 15)
                std::fprintf(dump, "\n %04d (%08X):  ", i, static_cast<unsigned>(keyPosition + i));
            std::fprintf(dump, "%4d [%02X] ", kit.keyRecords[r].block[i], kit.keyRecords[r].block[i]);
        }
    }
    // keyBytes is the length noted for the kit, not computed from keyCount: with keyBytes 100 the
    // line shows 653 Bytes [28D Bytes].
    int size = 553 + kit.keyBytes;
    std::fprintf(dump, " \n Total size of data block for sound %d: %d Bytes [%02X Bytes]\n", number, size, size);
}

void DumpTone(FILE* dump, const MAKEUP_TONE_TYPE& tone, int number, long long position)
{
    DumpSoundTitle(dump, number, tone.program, tone.bankMSB, tone.bankLSB);
    for (int i = 0; i < MAKEUP_TONE_BYTES; ++i) {
        // The headings are printed for tone 0 alone and stand over the bytes from 9 and from 29;
        // bytes 9 to 11 are the bank and program values that MakeUpTonePatch takes.
        if (number == 0 && i == 9)
            std::fprintf(dump, "\n                     Bank CC00 Bank CC32  Patch    Volume     Pan      Octave    "
                               "Reverb    Chorus   Velocity            Cutoff   Resonance   Attack    Decay     "
                               "Vib.Rate  Vib.Depth Vib.Delay Release   Edit 7    Mute");
        if (number == 0 && i == 29)
            std::fprintf(dump, "\n                     Bank CC00 Bank CC32  Patch    Volume     Pan      Octave    "
                               "Reverb    Chorus   Velocity  EQ [Off(0),On(1)]");
        if (i == 0 || i == 9 || i == 29)
            std::fprintf(dump, "\n %04d (%08X):  ", i, static_cast<unsigned>(position + i));
        std::fprintf(dump, "%4d [%02X] ", tone.tone[i], tone.tone[i]);
    }
}

} // namespace

// Both makeUp and positions must have STYLE_PARTS entries. A part without sounds still gets its
// title, with a count of 0.
void StyleMakeUpDump(FILE* dump, const MAKEUP_PART_TYPE* makeUp, const long long* positions)
{
    if (!dump || !makeUp || !positions)
        return;
    for (int p = 0; p < STYLE_PARTS; ++p) {
        const MAKEUP_PART_TYPE& part = makeUp[p];
        // Kits and tones are counted together, as the title does not tell them apart.
        int count = part.kitCount + part.toneCount;
        std::fprintf(dump, "%s", SEPARATOR);
        std::fprintf(dump, "\n Vantrel Block for Part %s with %d Tone %s", TRACK_NAME_STYLE[8 + p], count,
                     count == 1 ? "Definition" : "Definitions");
        std::fprintf(dump, "%s", SEPARATOR);
        long long position = positions[p];
        for (int k = 0; k < part.kitCount; ++k) {
            DumpKit(dump, part.kits[k], k, position);
            // Kits differ in length, so the address is carried from one to the next: 553 fixed
            // bytes plus this kit's key data.
            position += 553 + part.kits[k].keyBytes;
        }
        for (int t = 0; t < part.toneCount; ++t)
            DumpTone(dump, part.tones[t], t, positions[p] + static_cast<long long>(MAKEUP_TONE_BYTES) * t);
    }
}
