/*
 * Turns compile-time lists of sounds, styles and effect types into the record tables that the rest
 * of the program reads. The lists come from .inc files expanded through macros, and static
 * assertions check them against the capacity table and fixed counts, so a list that does not fit
 * stops the build. On the first call of a table function, the Make functions copy its lists into
 * function-local static arrays. Later calls hand out pointers into those same arrays, which stay
 * in place until the program ends. An unknown type or table number gives null and a count of 0.
 */
#include "app/arranger/QLModelTables.h"

#include <array>
#include <iterator>

#include "app/instruments/InstrumentTypes.h"
#include "app/instruments/ParameterValueText.h"
#include "app/instruments/SoundRecord.h"

namespace {

// The families of PatchCharts' sound list in program order: family f holds programs 8 f to 8 f + 7.
enum Family : int {
    // The order matters: the value of an enumerator is both program / 8 and the row in
    // kFamilyCategories, so an entry inserted in the middle would shift the families after it.
    PIANO,
    CHROMATIC,
    ORGAN,
    GUITAR,
    BASS,
    STRINGS,
    ENSEMBLE,
    BRASS,
    REED,
    PIPE,
    LEAD,
    PAD,
    SYNTHFX,
    ETHNIC,
    PERCUSSIVE,
    EFFECTS,
    // Comes to 16, and 16 families of 8 cover the programs 0 to 127. It also sizes
    // kFamilyCategories.
    FAMILIES,
};

// The sound category of each program of a family, as the part page's category buttons sort sounds:
// pianos, electric pianos, harpsichord and clavinet; organs, then accordions and harmonica; nylon
// and steel, clean, then distorted guitars; acoustic, electric, then synth basses; solo strings,
// harp, timpani; string ensembles, voices, the orchestra hit; trumpets, trombone and tuba, horn,
// brass section, synth brass; saxophones, then double reeds and clarinet.
constexpr BYTE kFamilyCategories[FAMILIES][8] = {
    {1, 1, 1, 1, 2, 2, 3, 3},
    {4, 4, 4, 4, 4, 4, 4, 4},
    {5, 5, 5, 5, 5, 6, 6, 6},
    {7, 7, 8, 8, 8, 9, 9, 8},
    {10, 11, 11, 11, 11, 11, 12, 12},
    {13, 13, 13, 13, 13, 13, 29, 30},
    {14, 14, 14, 14, 16, 16, 16, 15},
    {17, 18, 18, 17, 19, 20, 21, 21},
    {22, 22, 22, 22, 23, 23, 23, 23},
    {24, 24, 24, 24, 24, 24, 24, 24},
    {25, 25, 25, 25, 25, 25, 25, 25},
    {26, 26, 26, 26, 26, 26, 26, 26},
    {27, 27, 27, 27, 27, 27, 27, 27},
    {28, 28, 28, 28, 28, 28, 28, 28},
    {4, 31, 31, 31, 31, 31, 31, 31},
    {32, 32, 32, 32, 32, 32, 32, 32},
};

// The category of a sound of the family; -1 (refused by SoundsFit) for a program outside it.
constexpr int FamilyCategory(int family, int program)
{
    // Program 37 listed under BASS gives 37 / 8 = 4, which matches, and column 37 % 8 = 5, so
    // category 11. The same program under LEAD gives -1, and the build stops at the assertion.
    return family == program / 8 ? kFamilyCategories[family][program % 8] : -1;
}

constexpr BYTE kDrumSet = SOUND_CATEGORY_DRUM_SET;

// One line of a sound list before it becomes a record. A drumProgram of 255 marks a melodic sound;
// a drum set repeats its program there, and since programs end at 127 the two cannot be confused.
struct SoundLine {
    int msb, lsb, program, category, drumProgram;
    const char* name;
};

// The fourth argument of TONE here is a family, which FamilyCategory turns into a category and
// checks against the program. The flags of a KIT line are dropped.
constexpr SoundLine kSounds4m[] = {
#define TONE(msb, lsb, program, family, name) {msb, lsb, program, FamilyCategory(family, program), 255, name},
#define KIT(msb, lsb, program, flags, name) {msb, lsb, program, kDrumSet, program, name},
#include "data/patchcharts/SoundList.inc"
#undef TONE
#undef KIT
};

// Unlike the list above, these lines state their category directly, so no family is checked
// against the program, and KIT takes four arguments instead of five.
constexpr SoundLine kSounds3[] = {
#define TONE(msb, lsb, program, category, name) {msb, lsb, program, category, 255, name},
#define KIT(msb, lsb, program, name) {msb, lsb, program, kDrumSet, program, name},
#include "app/arranger/QL3Sounds.inc"
#undef TONE
#undef KIT
};

constexpr SoundLine kSounds6[] = {
#define TONE(msb, lsb, program, category, name) {msb, lsb, program, category, 255, name},
#define KIT(msb, lsb, program, name) {msb, lsb, program, kDrumSet, program, name},
#include "app/arranger/QL6Sounds.inc"
#undef TONE
#undef KIT
};

struct StyleLine {
    int msb, lsb, category, tempo, numerator, denominator;
    const char* name;
};

// The trailing comma lets the lines of a list follow each other without separators. The macro
// stays defined across the three lists below and is removed after the last.
#define STYLE(msb, lsb, category, tempo, numerator, denominator, name) \
    {msb, lsb, category, tempo, numerator, denominator, name},
constexpr StyleLine kStyles4m[] = {
#include "app/arranger/QL4mStyles.inc"
};
constexpr StyleLine kStyles3[] = {
#include "app/arranger/QL3Styles.inc"
};
constexpr StyleLine kStyles6[] = {
#include "app/arranger/QL6Styles.inc"
};
#undef STYLE

// Gives the style with this bank pair its number. MakeStyles looks it up by msb and lsb, so the
// order of these lines need not follow the style list.
struct StyleNumber {
    int msb, lsb, number;
};
constexpr StyleNumber kStyleNumbers4m[] = {
#define STYLE_NUMBER(msb, lsb, number) {msb, lsb, number},
#include "app/arranger/QL4mStyleNumbers.inc"
#undef STYLE_NUMBER
};

// The row is the type id minus 1, the column is the kind passed to GetQLModelCapacity. Columns 0,
// 1 and 2 hold the counts of melodic sounds, drum sets and styles, and the assertions below tie
// them to the lists: adding a line to a list means changing its count here too.
constexpr int kCapacity[3][10] = {
    {1131, 62, 433, 1, 3, 84, 8, 8, 12, 8},
    {1172, 61, 305, 1, 2, 84, 8, 8, 8, 8},
    {1720, 94, 540, 2, 3, 84, 8, 8, 12, 8},
};

// Evaluated at compile time, so the table functions need no checks of their own at run time. The
// type must be one that has a row in kCapacity.
template <size_t N>
constexpr bool SoundsFit(const SoundLine (&lines)[N], int type)
{
    // For type 1 this asks for 1131 + 62 = 1193 lines, of which 0 to 1130 must be melodic and 1131
    // to 1192 drum sets.
    if (N != static_cast<size_t>(kCapacity[type - 1][0] + kCapacity[type - 1][1]))
        return false;
    for (size_t i = 0; i < N; ++i) {
        const SoundLine& l = lines[i];
        bool drum = l.drumProgram != 255;
        if (drum != (i >= static_cast<size_t>(kCapacity[type - 1][0])))
            return false;  // melodic sounds first, then the drum sets
        if (l.msb < 0 || l.msb > 127 || l.lsb < 0 || l.lsb > 127 || l.program < 0 || l.program > 127)
            return false;
        // This is where the -1 of FamilyCategory is caught.
        if (l.category < 0 || l.category >= SOUND_CATEGORY_COUNT)
            return false;
        int n = 0;
        while (l.name[n])
            ++n;
        // MakeSounds copies at most 15 characters, so a longer name would be cut there.
        if (n < 1 || n > 15)
            return false;
    }
    return true;
}
static_assert(SoundsFit(kSounds4m, INSTRUMENT_QL_4M), "the QL-4m's sounds: counts, order, bytes, names");
static_assert(SoundsFit(kSounds3, INSTRUMENT_QL_3), "the QL-3's sounds: counts, order, bytes, names");
static_assert(SoundsFit(kSounds6, INSTRUMENT_QL_6), "the QL-6's sounds: counts, order, bytes, names");

// Does for styles what SoundsFit does for sounds: the count must equal column 2 of the capacity
// row, and the bank bytes, category and name length must stay in range. The limit of 31 characters
// matches the copy in MakeStyles.
template <size_t N>
constexpr bool StylesFit(const StyleLine (&lines)[N], int type)
{
    if (N != static_cast<size_t>(kCapacity[type - 1][2]))
        return false;
    for (size_t i = 0; i < N; ++i) {
        const StyleLine& l = lines[i];
        if (l.msb < 0 || l.msb > 127 || l.lsb < 0 || l.lsb > 127 || l.category < 1 || l.category > 28)
            return false;
        int n = 0;
        while (l.name[n])
            ++n;
        if (n < 1 || n > 31)
            return false;
    }
    return true;
}
static_assert(StylesFit(kStyles4m, INSTRUMENT_QL_4M), "the QL-4m's styles: count, banks, categories, names");
static_assert(StylesFit(kStyles3, INSTRUMENT_QL_3), "the QL-3's styles: count, banks, categories, names");
static_assert(StylesFit(kStyles6, INSTRUMENT_QL_6), "the QL-6's styles: count, banks, categories, names");

template <size_t N>
std::array<QL_SOUND_RECORD, N> MakeSounds(const SoundLine (&lines)[N])
{
    std::array<QL_SOUND_RECORD, N> records{};
    for (size_t i = 0; i < N; ++i) {
        const SoundLine& l = lines[i];
        QL_SOUND_RECORD& r = records[i];
        // The number is the position in the list, so reordering the list renumbers its sounds.
        r.Number = static_cast<std::int32_t>(i);
        // The array was zeroed when it was created, so the characters after a shorter name remain
        // zero.
        for (int c = 0; c < 15 && l.name[c]; ++c)
            r.Name[c] = l.name[c];
        r.Category = static_cast<BYTE>(l.category);
        r.BankMSB = static_cast<BYTE>(l.msb);
        r.BankLSB = static_cast<BYTE>(l.lsb);
        r.Program = static_cast<BYTE>(l.program);
        r.DrumProgram = static_cast<BYTE>(l.drumProgram);
    }
    return records;
}

// Builds the style records. With numbered false a style's number is its position in the list; with
// true it comes from kStyleNumbers4m.
template <size_t N>
std::array<QL_STYLE_RECORD, N> MakeStyles(const StyleLine (&lines)[N], bool numbered)
{
    std::array<QL_STYLE_RECORD, N> records{};
    for (size_t i = 0; i < N; ++i) {
        const StyleLine& l = lines[i];
        QL_STYLE_RECORD& r = records[i];
        r.Number = static_cast<std::int32_t>(i);
        if (numbered) {
            // Stays -1 when no line of kStyleNumbers4m has this bank pair, which keeps such a
            // style apart from one numbered 0. The loop runs to the end, so if a pair occurred
            // twice the later line would win.
            r.Number = -1;
            for (const StyleNumber& n : kStyleNumbers4m)
                if (n.msb == l.msb && n.lsb == l.lsb)
                    r.Number = n.number;
        }
        for (int c = 0; c < 31 && l.name[c]; ++c)
            r.Name[c] = l.name[c];
        r.Category = l.category;
        r.Tempo = l.tempo;
        r.Numerator = l.numerator;
        r.Denominator = l.denominator;
        r.BankMSB = static_cast<BYTE>(l.msb);
        r.BankLSB = static_cast<BYTE>(l.lsb);
    }
    return records;
}

// Effect types.
enum ParameterId {
// The same include file is expanded once for each kind of line, with a different macro defined
// each time. Here the parameter lines become enumerators counting from 0, and PARAMETER_IDS after
// them is their number.
#define PARAMETER(id, name, display, value) id,
#include "app/arranger/EffectTypes.inc"
#undef PARAMETER
    PARAMETER_IDS
};

// Expands the same lines in the same order as the enum, so a ParameterId is the index of its
// record. The value ranges are filled in later, on the copies made by MakeTypes.
constexpr EFFECT_PARAMETER_RECORD kParameters[PARAMETER_IDS] = {
#define PARAMETER(id, name, display, value) {name, display, value},
#include "app/arranger/EffectTypes.inc"
#undef PARAMETER
};

// Unused entries of ids are 0, which is also the id of the first parameter, so ids must be read
// only up to count.
struct TypeLine {
    int index;
    const char* name;
    int count;
    int ids[EFFECT_TYPE_PARAMETERS];
};

template <class... T>
constexpr int CountOf(T...)
{
    return static_cast<int>(sizeof...(T));
}

// Every MFX type starts with the dry, chorus and reverb levels, followed by its own parameters. A
// type listing 5 ids gets a count of 8, with its own ids at positions 3 to 7; one listing none
// gets 3, and __VA_OPT__ then leaves out the comma.
constexpr TypeLine kMfx[] = {
#define MFX(index, name, ...) {index, name, 3 + CountOf(__VA_ARGS__), {LEVEL_DRY, LEVEL_CHORUS, LEVEL_REVERB __VA_OPT__(, ) __VA_ARGS__}},
#include "app/arranger/EffectTypes.inc"
#undef MFX
};
// The reverb and chorus types get no added levels, so count is just the number of ids listed.
constexpr TypeLine kToneReverb[] = {
#define TONE_REVERB(index, name, ...) {index, name, CountOf(__VA_ARGS__), {__VA_ARGS__}},
#include "app/arranger/EffectTypes.inc"
#undef TONE_REVERB
};
constexpr TypeLine kSongReverb[] = {
#define SONG_REVERB(index, name, ...) {index, name, CountOf(__VA_ARGS__), {__VA_ARGS__}},
#include "app/arranger/EffectTypes.inc"
#undef SONG_REVERB
};
constexpr TypeLine kToneChorus[] = {
#define TONE_CHORUS(index, name, ...) {index, name, CountOf(__VA_ARGS__), {__VA_ARGS__}},
#include "app/arranger/EffectTypes.inc"
#undef TONE_CHORUS
};
constexpr TypeLine kSongChorus[] = {
#define SONG_CHORUS(index, name, ...) {index, name, CountOf(__VA_ARGS__), {__VA_ARGS__}},
#include "app/arranger/EffectTypes.inc"
#undef SONG_CHORUS
};

// The index written in each line must equal its position, because callers reach a type by its
// place in the array. The upper limit on count keeps the loops of MakeTypes inside ids and
// Parameters.
template <size_t N>
constexpr bool TypesFit(const TypeLine (&lines)[N], size_t count)
{
    if (N != count)
        return false;
    for (size_t i = 0; i < N; ++i)
        if (lines[i].index != static_cast<int>(i) || lines[i].count < 1 || lines[i].count > EFFECT_TYPE_PARAMETERS)
            return false;
    return true;
}
static_assert(TypesFit(kMfx, 84), "84 MFX types in index order");
static_assert(TypesFit(kToneReverb, 12), "12 tone reverb types in index order");
static_assert(TypesFit(kSongReverb, 8), "8 song and style reverb types in index order");
static_assert(TypesFit(kToneChorus, 8), "8 tone chorus types in index order");
static_assert(TypesFit(kSongChorus, 8), "8 song and style chorus types in index order");

template <size_t N>
std::array<EFFECT_TYPE_RECORD, N> MakeTypes(const TypeLine (&lines)[N])
{
    std::array<EFFECT_TYPE_RECORD, N> records{};
    for (size_t i = 0; i < N; ++i) {
        EFFECT_TYPE_RECORD& r = records[i];
        r.Name = lines[i].name;
        r.ParameterCount = lines[i].count;
        r.AddressCount = lines[i].count;
        // Copies the parameter records into the type, so each type owns its set. Slots from count
        // on get an empty name and zeros instead of the record with id 0.
        for (int p = 0; p < EFFECT_TYPE_PARAMETERS; ++p)
            r.Parameters[p] = p < lines[i].count ? kParameters[lines[i].ids[p]] : EFFECT_PARAMETER_RECORD{"", 0, 0};
        // The range follows from the display type and is written to this type's copy, leaving
        // kParameters unchanged. The empty slots are passed over.
        for (int p = 0; p < lines[i].count; ++p)
            EffectValueRange(r.Parameters[p].DisplayType, &r.Parameters[p].Minimum, &r.Parameters[p].Maximum);
    }
    return records;
}

} // namespace

int GetQLModelCapacity(int type, int kind)
{
    // Both indexes are checked before the table is read: type 1 with kind 2 gives 433, while kind
    // 10 gives 0.
    if (!IsArrangerId(type) || kind < 0 || kind > 9)
        return 0;
    return kCapacity[type - 1][kind];
}

const QL_SOUND_RECORD* QLSoundTable(int type, int* count)
{
    // All three tables are built on the first call, whichever type it asks for. The language makes
    // this initialization run once even when threads call at the same time.
    static const auto sounds4m = MakeSounds(kSounds4m);
    static const auto sounds3 = MakeSounds(kSounds3);
    static const auto sounds6 = MakeSounds(kSounds6);
    const QL_SOUND_RECORD* table = nullptr;
    int n = 0;
    switch (type) {
    case INSTRUMENT_QL_4M:
        table = sounds4m.data(), n = static_cast<int>(sounds4m.size());
        break;
    case INSTRUMENT_QL_3:
        table = sounds3.data(), n = static_cast<int>(sounds3.size());
        break;
    case INSTRUMENT_QL_6:
        table = sounds6.data(), n = static_cast<int>(sounds6.size());
        break;
    default:
        break;
    }
    // The count is optional, and it is written for an unknown type too, as 0.
    if (count)
        *count = n;
    return table;
}

const QL_STYLE_RECORD* QLStyleTable(int type, int* count)
{
    // Only this model's styles take their numbers from kStyleNumbers4m; the other two are numbered
    // by position.
    static const auto styles4m = MakeStyles(kStyles4m, true);
    static const auto styles3 = MakeStyles(kStyles3, false);
    static const auto styles6 = MakeStyles(kStyles6, false);
    const QL_STYLE_RECORD* table = nullptr;
    int n = 0;
    switch (type) {
    case INSTRUMENT_QL_4M:
        table = styles4m.data(), n = static_cast<int>(styles4m.size());
        break;
    case INSTRUMENT_QL_3:
        table = styles3.data(), n = static_cast<int>(styles3.size());
        break;
    case INSTRUMENT_QL_6:
        table = styles6.data(), n = static_cast<int>(styles6.size());
        break;
    default:
        break;
    }
    if (count)
        *count = n;
    return table;
}

// Selects by effect table, not by arranger type, so there is one set of effect types for all
// models. The returned records belong to the static arrays and must not be freed.
const EFFECT_TYPE_RECORD* QLEffectTable(int table, int* count)
{
    static const auto mfx = MakeTypes(kMfx);
    static const auto reverb1 = MakeTypes(kToneReverb);
    static const auto reverb2 = MakeTypes(kSongReverb);
    static const auto chorus1 = MakeTypes(kToneChorus);
    static const auto chorus2 = MakeTypes(kSongChorus);
    const EFFECT_TYPE_RECORD* records = nullptr;
    int n = 0;
    switch (table) {
    case EFFECT_TABLE_MFX:
        records = mfx.data(), n = static_cast<int>(mfx.size());
        break;
    case EFFECT_TABLE_REVERB_1:
        records = reverb1.data(), n = static_cast<int>(reverb1.size());
        break;
    case EFFECT_TABLE_REVERB_2:
        records = reverb2.data(), n = static_cast<int>(reverb2.size());
        break;
    case EFFECT_TABLE_CHORUS_1:
        records = chorus1.data(), n = static_cast<int>(chorus1.size());
        break;
    case EFFECT_TABLE_CHORUS_2:
        records = chorus2.data(), n = static_cast<int>(chorus2.size());
        break;
    default:
        break;
    }
    if (count)
        *count = n;
    return records;
}
