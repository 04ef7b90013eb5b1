// CPerformanceList: the byte map of a performance record. One row per byte position says what the
// byte means (its description), where it goes in the model when a record is applied and where its
// value comes from when the model is captured. Most rows are plain: a value of a part's look-up
// table, of an effect unit or of the style control; the others have a coding of their own.
//
// Apply writes the model itself, under its locks (the data lock for the arranger's fields, the
// table's lock for a part's values): no address of a model byte leaves the map.
#include "app/arranger/CPerformanceList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "stylelib/StyleTables.h"

namespace {

// A coding picks the case that runs in Capture and in Apply, and so decides what part, value and
// extra of its row mean. A new coding needs a case in both: without one, Capture falls through to
// 0 and Apply does nothing.
enum class Coding : std::uint8_t {
    Unknown,
    Constant,         // capture value; nothing applied
    Lut,              // LUT(value) of part
    LutCaptureOnly,   // captured from LUT(value) of part; nothing applied
    ExpressionMin,    // LUT(139) and LUT(140) of part; extra: the byte captured when LUT(139) is not 1
    RxTone,           // LUT(165) := 1 when bit 7 is clear; capture 16
    RxStyleMute,      // LUT(165) := byte == 0; capture 128 when muted
    EffectType,       // unit value
    EffectSwitch,
    EffectParameter,  // unit value, parameter extra
    EffectPair,       // unit value, base extra: low byte at base + 2k, high at base + 2k + 1
    ReverbCategory,
    ChorusCategory,
    PolyMono,
    Patch,            // part, value 0 bank MSB, 1 bank LSB, 2 program
    // Captured on its own, but not applied: StyleLsb reads both bytes and selects the style once.
    StyleMsb,
    StyleLsb,
    IntroEnding,
    Variation,
    DynamicArranger,  // value: slot 0 to 7
    Tempo,
    TransposeMode,
    Transpose,
    HarmonyFourth,
    RitardandoFill,
    Ritardando,
    ChangeLength,
    // Applies both halves of the 14-bit value; FineTuneLow is there for capture and description.
    FineTuneHigh,     // part
    FineTuneLow,      // part
    SplitNote,
    ToneRx,
    // This and the next two pack unrelated flags into one byte, partly the same model fields that
    // other positions carry as well.
    Byte638,
    Byte640,
    Byte642,
    SongBank,
    StyleBank,
    HoldLeft,
    HarmonyType,
    HarmonyThreshold,
    ToneMfx,
    SongMode,
    HoldLowerBass,
    HoldUpper,
    OctaveShift,      // part
    MidiSet,
    SplitOn,
    AutoFill,
};

// A default row stands for a position nobody has described: it captures 0, applies nothing and is
// described with question marks.
struct ByteRow {
    Coding coding = Coding::Unknown;
    std::int16_t part = -1;
    std::int16_t value = 0;
    std::int16_t extra = 0;
    // Affects Apply alone, where the bit is dropped before the coding is looked at; Capture
    // returns the value unmasked.
    bool clearBit7 = false;
    const char* format = nullptr;
    const char* name = nullptr;  // the %s of the format; null: the unit's name (EffectPair)
    int number = -1;             // the %d of the format
};

// The order is that of consecutive bytes in a record and must match the first four of kToneNames,
// since both are indexed by the same k.
constexpr int kToneParts[4] = {16, 17, 18, 19};
constexpr const char* kToneNames[5] = {"UP1", "UP2", "LWR", "MBS", "HV"};
// Runs parallel to kToneNames with all five entries, HV being part 22.
constexpr int kToneAndHv[5] = {16, 17, 18, 19, 22};
// Bits of the tone-part bytes 636 and 657: UP 1, UP 2, UP 3, LWR, LW 2, MBS, FULL, HV.
constexpr int kToneBits[8] = {16, 17, 20, 18, 21, 19, 23, 22};

// The output port (entry 129) of a part on its MFX.
constexpr int kMfxOutputPort = 0;
// The coarse tune a part takes: 64 none, 24 semitones down or up.
constexpr int kCoarseLowest = 40;
constexpr int kCoarseHighest = 88;

using ByteMap = std::array<ByteRow, QL_PERFORMANCE_SIZE>;

// The position is not checked, so callers must stay below QL_PERFORMANCE_SIZE. Setting a position
// twice keeps the later row.
void Set(ByteMap& map, int position, ByteRow row)
{
    map[static_cast<size_t>(position)] = row;
}

// For positions without a counterpart in the model: capture yields the fixed value and apply
// leaves the model as it is.
ByteRow Constant(const char* format, int value)
{
    ByteRow row;
    row.coding = Coding::Constant;
    row.value = static_cast<std::int16_t>(value);
    row.format = format;
    return row;
}

// The meaning of value and extra depends on the coding, for instance unit and parameter number for
// EffectParameter, or unit and base for EffectPair.
ByteRow Of(Coding coding, const char* format, int part = -1, int value = 0, int extra = 0, const char* name = nullptr)
{
    ByteRow row;
    row.coding = coding;
    row.part = static_cast<std::int16_t>(part);
    row.value = static_cast<std::int16_t>(value);
    row.extra = static_cast<std::int16_t>(extra);
    row.format = format;
    row.name = name;
    return row;
}

ByteRow Lut(const char* format, int part, int entry, const char* name, bool clear = false)
{
    ByteRow row = Of(Coding::Lut, format, part, entry, 0, name);
    // Set for bytes whose bit 7 is not part of the value: a volume byte of 0xE4 is applied as
    // 0x64, that is 100.
    row.clearBit7 = clear;
    return row;
}

// Four rows, one per tone part UP 1 to MBS, from first.
void ToneRows(ByteMap& map, int first, const char* format, int entry, bool clear = false)
{
    // With first = 256, UP1 gets 256 and MBS gets 259.
    for (int k = 0; k < 4; ++k)
        Set(map, first + k, Lut(format, kToneParts[k], entry, kToneNames[k], clear));
}

// Effect parameters in pairs from a base: parameters first to last.
void PairRows(ByteMap& map, int unit, int base, int first, int last)
{
    // The base is where parameter 0 would lie, not the first row written. Base 448 with parameters
    // 1 to 20 fills 450 to 489, so 448 and 449 remain free for rows of another coding.
    for (int k = first; k <= last; ++k)
        for (int half = 0; half < 2; ++half) {
            ByteRow row = Of(Coding::EffectPair, "%s;[Parts];Parameter %d;", -1, unit, base);
            row.number = k;
            Set(map, base + 2 * k + half, row);
        }
}

// Builds the rows roughly in ascending position. The table says nothing about order of
// application, but several rows write the same model field, and ApplyRecord's ascending walk then
// lets the highest position win.
ByteMap BuildMap()
{
    ByteMap map{};
    // Name bytes are constants, here and for the style and song names further down, so applying a
    // record leaves names alone; they are read and written through GetFieldText and SetFieldText.
    for (int p = 0; p <= 255; ++p)
        Set(map, p, Constant("Name;;Performance;", 0));
    ToneRows(map, 256, "%s;Volume;;", 7, true);
    Set(map, 260, Lut("HV;Volume;;", 22, 7, nullptr));
    for (int s = 0; s < STYLE_PARTS; ++s)
        Set(map, 261 + s, Lut("%s;Volume;;", PART_INDEX_STYLE[s], 7, PART_NAME_STYLE[s], true));
    ToneRows(map, 269, "%s;Pan;;", 10, true);
    Set(map, 273, Of(Coding::LutCaptureOnly, "HV??;Pan??;??; ", 22, 10));
    ToneRows(map, 274, "%s;Reverb;Send;", 91, true);
    ToneRows(map, 278, "%s;Chorus;Send;", 93, true);
    for (int p = 282; p <= 284; ++p)
        Set(map, p, Constant("?????;0..255;????;", 0));
    for (int k = 0; k < 5; ++k) {
        ByteRow row = Constant("%s ??;0..0;????;", 0);
        row.name = kToneNames[k];
        Set(map, 285 + k, row);
    }
    // Minimum and maximum alternate: UP1 has 290 and 291, MBS has 296 and 297.
    for (int k = 0; k < 4; ++k) {
        Set(map, 290 + 2 * k, Of(Coding::ExpressionMin, "%s;Expr. Pedal;Min Value;", kToneParts[k], 0, 0, kToneNames[k]));
        Set(map, 291 + 2 * k, Lut("%s;Expr. Pedal;Max Value;[127]", kToneParts[k], 141, kToneNames[k]));
    }
    Set(map, 298, Constant("HV ??;Expr. Pedal;??;[0] ", 0));
    Set(map, 299, Constant("HV ??;Expr. Pedal;??;[127]", 127));
    // The extra of 128 is what is captured while LUT(139) is not 1. Its bit 7 makes Apply write 0
    // to LUT(139), so that state survives a capture followed by an apply.
    for (int s = 0; s < STYLE_PARTS; ++s) {
        Set(map, 300 + 2 * s,
            Of(Coding::ExpressionMin, "%s;Expr. Pedal;Min. Value;", PART_INDEX_STYLE[s], 0, 128, PART_NAME_STYLE[s]));
        Set(map, 301 + 2 * s, Lut("%s;Expr. Pedal;Max Value;[127]", PART_INDEX_STYLE[s], 141, PART_NAME_STYLE[s]));
    }
    for (int k = 0; k < 5; ++k)
        Set(map, 316 + k, Of(Coding::RxTone, "?? %s;Bit 8: On/Off; Bit 4: ?? Bit 5: ??;[8]", kToneAndHv[k], 0, 0,
                             kToneNames[k]));
    for (int s = 0; s < STYLE_PARTS; ++s)
        Set(map, 321 + s, Of(Coding::RxStyleMute, "%s;Bit 8: Mute;;", PART_INDEX_STYLE[s], 0, 0, PART_NAME_STYLE[s]));

    const int songReverb = QL_UNIT_SONG_REVERB;
    const int songChorus = QL_UNIT_SONG_CHORUS;
    Set(map, 329, Of(Coding::EffectType, "Reverb;[Style/Song];Macro;", -1, songReverb));
    // Shares the unit's type with 329. On a full apply this byte comes second, so it decides
    // whenever it is a valid type.
    Set(map, 330, Of(Coding::EffectType, "Reverb;[Style/Song];Character;", -1, songReverb));
    // The record's order differs from the unit's parameter numbers, which is why each row names
    // its own: 331 is parameter 4, 332 is parameter 0.
    Set(map, 331, Of(Coding::EffectParameter, "Reverb;[Style/Song];Pre-LPF;", -1, songReverb, 4));
    Set(map, 332, Of(Coding::EffectParameter, "Reverb;[Style/Song];Level;", -1, songReverb, 0));
    Set(map, 333, Of(Coding::EffectParameter, "Reverb;[Style/Song];Time;", -1, songReverb, 1));
    Set(map, 334, Of(Coding::EffectParameter, "Reverb;[Style/Song];Feedback;", -1, songReverb, 2));
    Set(map, 335, Of(Coding::EffectParameter, "Reverb;[Style/Song];Pre-Delay;", -1, songReverb, 3));
    Set(map, 336, Of(Coding::EffectType, "Chorus;[Style/Song];Macro;", -1, songChorus));
    Set(map, 337, Of(Coding::EffectParameter, "Chorus;[Style/Song];Pre-LPF;", -1, songChorus, 5));
    Set(map, 338, Of(Coding::EffectParameter, "Chorus;[Style/Song];Level;", -1, songChorus, 0));
    Set(map, 339, Of(Coding::EffectParameter, "Chorus;[Style/Song];Feedback;", -1, songChorus, 2));
    Set(map, 340, Of(Coding::EffectParameter, "Chorus;[Style/Song];Delay;", -1, songChorus, 3));
    Set(map, 341, Of(Coding::EffectParameter, "Chorus;[Style/Song];Rate;", -1, songChorus, 4));
    Set(map, 342, Of(Coding::EffectParameter, "Chorus;[Style/Song];Depth;", -1, songChorus, 1));
    Set(map, 343, Of(Coding::EffectParameter, "Chorus;[Style/Song];Level Reverb;", -1, songChorus, 6));
    Set(map, 344, Of(Coding::EffectParameter, "Chorus;[Style/Song];Level Delay;", -1, songChorus, 7));
    // One byte carries a bit for each of the four tone parts, so the row names no part.
    Set(map, 345, Of(Coding::PolyMono, "Poly/Mono Mode; Portamento Mode (Bit 2-6);;Bit 1&7&8 ???"));

    static const char* const kPatchFormats[3] = {"%s;Sound;CC00;", "%s;Sound;CC32;", "%s;Sound;PC;"};
    // Three bytes per part: UP1 has 346 to 348 and MBS 355 to 357. Bit 7 is dropped from the bank
    // MSB only.
    for (int k = 0; k < 4; ++k)
        for (int b = 0; b < 3; ++b) {
            ByteRow row = Of(Coding::Patch, kPatchFormats[b], kToneParts[k], b, 0, kToneNames[k]);
            row.clearBit7 = b == 0;
            Set(map, 346 + 3 * k + b, row);
        }
    Set(map, 358, Of(Coding::Patch, "HV ????;Sound;CC00;", 22, 0));
    Set(map, 359, Of(Coding::Patch, "HV ???;Sound;CC32;", 22, 1));
    Set(map, 360, Of(Coding::Patch, "HV ???;Sound;PC;", 22, 2));
    for (int s = 0; s < STYLE_PARTS; ++s)
        for (int b = 0; b < 3; ++b)
            Set(map, 361 + 3 * s + b, Of(Coding::Patch, kPatchFormats[b], PART_INDEX_STYLE[s], b, 0, PART_NAME_STYLE[s]));
    // The two style bytes must stay adjacent in meaning: 385 is only stored at capture, and 386
    // applies the pair.
    Set(map, 385, Of(Coding::StyleMsb, " STYLE;Style;Index;MSB"));
    Set(map, 386, Of(Coding::StyleLsb, " STYLE;Style;Index;LSB"));
    Set(map, 387, Of(Coding::IntroEnding, "STYLE; Intro (0/1); Ending (0/2);"));
    Set(map, 388, Of(Coding::Variation, "STYLE; Variation;;"));
    for (int p = 389; p <= 393; ++p)
        Set(map, p, Constant("????;;;[1] ", 0));
    for (int p = 394; p <= 398; ++p)
        Set(map, p, Constant("????;;;[127] ", 10));
    // The value is the slot s in m_DynamicArranger, not a part index; the part supplies only the
    // name.
    for (int s = 0; s < STYLE_PARTS; ++s)
        Set(map, 399 + s, Of(Coding::DynamicArranger, "%s;Dynamic Arranger;-127..0..+127;[0...255]", -1, s, 0,
                             PART_NAME_STYLE[s]));
    Set(map, 407, Of(Coding::Tempo, "STYLE; Tempo; ;"));
    // These blocks are grouped by parameter first and by part second, so UP1 has 408 for the rate,
    // 412 for the depth, and so on in steps of four.
    ToneRows(map, 408, "%s;Sound Edit; Vibrato;Rate", 76);
    ToneRows(map, 412, "%s;Sound Edit; Vibrato;Depth", 77);
    ToneRows(map, 416, "%s;Sound Edit;Vibrato;Delay", 78);
    ToneRows(map, 420, "%s;Sound Edit; Filter;Cutoff", 74);
    ToneRows(map, 424, "%s;Sound Edit;Filter;Resonance", 71);
    ToneRows(map, 428, "%s;Sound Edit;Envelope;Attack", 73);
    ToneRows(map, 432, "%s;Sound Edit;Envelope;Decay", 75);
    ToneRows(map, 436, "%s;Sound Edit;Envelope;Release", 72);
    ToneRows(map, 440, "%s;Controller;C1;", 143);
    Set(map, 444, Constant("???;0...0;;[0] ", 0));
    Set(map, 445, Constant("???;0...0;;[0] ", 0));

    const int toneReverb = QL_UNIT_TONE_REVERB;
    const int toneChorus = QL_UNIT_TONE_CHORUS;
    Set(map, 446, Of(Coding::EffectType, "Reverb;(Tone Parts); Type;", -1, toneReverb));
    Set(map, 447, Of(Coding::EffectSwitch, "Reverb;(Tone Parts); On/Off;", -1, toneReverb));
    // The category follows from the type in 446 at capture, and Apply ignores it.
    Set(map, 448, Of(Coding::ReverbCategory, "Reverb;(Tone Parts); Category;", -1, toneReverb));
    Set(map, 449, Of(Coding::EffectParameter, "Reverb;(Tone Parts); Level;", -1, toneReverb, 0));
    // Fills 450 to 489, directly before the chorus block.
    PairRows(map, toneReverb, 448, 1, 20);
    Set(map, 490, Of(Coding::EffectType, "Chorus;(Tone Parts); Type;", -1, toneChorus));
    Set(map, 491, Of(Coding::EffectSwitch, "Chorus;(Tone Parts); On/Off;", -1, toneChorus));
    Set(map, 492, Of(Coding::ChorusCategory, "Chorus;(Tone Parts); Category;", -1, toneChorus));
    Set(map, 493, Of(Coding::EffectParameter, "Chorus;(Tone Parts]; Level;", -1, toneChorus, 0));
    Set(map, 494, Of(Coding::EffectParameter, "Chorus;(Tone Parts]; Output;", -1, toneChorus, 1));
    // Parameters 0 and 1 have single bytes above, so the pairs begin with 2 at 491 + 4 = 495 and
    // end with 21 at 534.
    PairRows(map, toneChorus, 491, 2, 21);
    // Both MFX units have the same layout of 66 bytes: six single rows, then parameters 3 to 32 in
    // pairs. These fill 541 to 600 for the first unit and 1261 to 1320 for the second.
    for (int base : {535, 1255}) {
        const int unit = base == 535 ? QL_UNIT_MFX_1 : QL_UNIT_MFX_2;
        const bool first = base == 535;
        Set(map, base, Of(Coding::EffectType, first ? "MFX 1;(Parts]; Type;" : "MFX 2;(Parts]; Type;", -1, unit));
        Set(map, base + 1, Of(Coding::EffectSwitch, first ? "MFX 1;(Parts]; On/Off;" : "MFX 2;(Parts]; On/Off;", -1, unit));
        // The type a second time. On a full apply it follows base + 0 and overrides it when valid.
        Set(map, base + 2, Of(Coding::EffectType, first ? "MFX 1;(Parts]; Type;" : "MFX 2;(Parts]; Type;", -1, unit));
        Set(map, base + 3, Of(Coding::EffectParameter,
                              first ? "MFX 1;(Parts]; Send Level;Dry" : "MFX 2;(Parts]; Send Level;Dry", -1, unit, 0));
        Set(map, base + 4, Of(Coding::EffectParameter,
                              first ? "MFX 1;(Parts];Send Level;Chorus" : "MFX 2;(Parts];Send Level;Chorus", -1, unit, 1));
        Set(map, base + 5, Of(Coding::EffectParameter,
                              first ? "MFX 1;(Parts]; Send Level;Reverb" : "MFX 2;(Parts]; Send Level;Reverb", -1, unit, 2));
        PairRows(map, unit, base, 3, 32);
    }
    Set(map, 601, Of(Coding::TransposeMode, "Transpose; Mode;;"));
    Set(map, 602, Of(Coding::Transpose, "Transpose; Shift Value;;"));
    ToneRows(map, 603, "%s ;Pitch Bend;0...255;[0..24] ", 163);
    Set(map, 607, Of(Coding::HarmonyFourth, "HV ;Pitch Bend;0...255;[0..24] "));
    Set(map, 608, Of(Coding::RitardandoFill, "STYLE;Tempo Change;Fill Ritard;"));
    Set(map, 609, Of(Coding::Ritardando, "STYLE;Tempo Change;Ritardando;"));
    Set(map, 610, Of(Coding::ChangeLength, "STYLE;Tempo Change;CPT;"));
    ToneRows(map, 611, "%s;Portamento;Time;", 5);
    // Coarse, fine high and fine low lie together for each part: UP1 has 615 to 617, MBS 624 to
    // 626. The high byte's Apply reads the position after it, so these two rows must stay
    // neighbours.
    for (int k = 0; k < 4; ++k) {
        Set(map, 615 + 3 * k, Lut("%s;Tune;Coarse ;", kToneParts[k], 132, kToneNames[k]));
        Set(map, 616 + 3 * k, Of(Coding::FineTuneHigh, "%s;Tune;Fine;", kToneParts[k], 0, 0, kToneNames[k]));
        Set(map, 617 + 3 * k, Of(Coding::FineTuneLow, "%s;Tune;Fine;", kToneParts[k], 0, 0, kToneNames[k]));
    }
    ToneRows(map, 627, "%s;Key Range;Lower;", 145);
    ToneRows(map, 631, "%s;Key Range;Upper;", 148);
    Set(map, 635, Of(Coding::SplitNote, "Split;Point;;"));
    Set(map, 636, Of(Coding::ToneRx, "Tone Parts;On/Off;HV,MBS,LWR,UP2,UP1;"));
    Set(map, 637, Constant("???;0...254;???;[0]", 0));
    // The split state is written by 638, 642 and 671, and the left hold by 638 and 651. On a full
    // apply 671 and 651 come last and settle them.
    Set(map, 638, Of(Coding::Byte638, "? STYLE; Arranger Hold; Arranger Type;Split"));
    Set(map, 639, Constant("???;Bit 8: ?;Bit 6: ?;[0]", 0));
    Set(map, 640, Of(Coding::Byte640, "STYLE; Arranger Type;Fill Ritardando;Bass Invers"));
    Set(map, 641, Constant("STYLE; ????? ; ??? ;[0]", 0));
    Set(map, 642, Of(Coding::Byte642, "STYLE; Arranger On/Off; Sync Start;Half Bar Fill"));
    Set(map, 643, Constant("???;Bit 5: ?;???;[0]", 0));
    Set(map, 644, Lut("UP1;AfterTouch;;", 16, 138, nullptr));
    Set(map, 645, Lut("UP2;AfterTouch;;", 17, 138, nullptr));
    Set(map, 646, Constant("???;0...255;???;[0]", 0));
    Set(map, 647, Lut("LWR;AfterTouch;;", 18, 138, nullptr));
    Set(map, 648, Lut("MBS;AfterTouch;;", 19, 138, nullptr));
    Set(map, 649, Of(Coding::SongBank, "Song Bank;;(internal=32/USB=80);"));
    Set(map, 650, Of(Coding::StyleBank, "Style Bank;;(internal = 0x20 / USB = 0x50);"));
    Set(map, 651, Of(Coding::HoldLeft, "SPLIT; Lower Hold;;"));
    Set(map, 652, Of(Coding::HarmonyType, "Harmovia;; Type;"));
    Set(map, 653, Of(Coding::HarmonyThreshold, "Harmovia;; Threshold;"));
    Set(map, 654, Constant("???;0..255;???;[0]", 0));
    Set(map, 655, Constant("???;0...255;???;[127]", 127));
    Set(map, 656, Constant("???;0..255;???;[0]", 0));
    Set(map, 657, Of(Coding::ToneMfx, "MFX; Tone Parts; On/Off;"));
    // Must stay behind 649, which assigns the whole song bank value and so wipes the flag bit that
    // this row sets or clears.
    Set(map, 658, Of(Coding::SongMode, "?? QL Mode;Style (0);Song (1);[0]"));
    for (int p = 659; p <= 662; ++p)
        Set(map, p, Constant("???;0..255;???;[0]", 0));
    Set(map, 663, Of(Coding::HoldLowerBass, "MBS/LWR;Hold Pedal;;"));
    Set(map, 664, Of(Coding::HoldUpper, "UP1/UP2;Hold Pedal;;"));
    for (int k = 0; k < 4; ++k)
        Set(map, 665 + k, Of(Coding::OctaveShift, "%s;Octave Shift;;", kToneParts[k], 0, 0, kToneNames[k]));
    Set(map, 669, Constant("???;0...255;???;[0]", 0));
    Set(map, 670, Of(Coding::MidiSet, "MIDI SET;MIDI SET;Bit 8 = Use it;Bit 1-3: Index of Set"));
    Set(map, 671, Of(Coding::SplitOn, "Split;;;"));
    Set(map, 672, Constant("???;21..21;???;[21]", 21));
    Set(map, 673, Constant("---;0...0;???;[0]", 0));
    Set(map, 674, Constant("---;0...0;???;[0, 255]", 0));
    Set(map, 675, Of(Coding::AutoFill, "STYLE;Auto Fill-In;Arranger Type;"));
    Set(map, 676, Constant("???;0...0;???;[0]", 0));
    static const char* const kEqFormats[8] = {"%s;EQ;On/Off;",      "%s;EQ;Low;Frequency", "%s;EQ; Low;Gain",
                                              "%s;EQ; Mid;Frequency", "%s;EQ; Mid;Gain",    "%s;EQ; Mid;Q",
                                              "%s;EQ; High;Frequency", "%s;EQ; High;Gain"};
    // Eight bytes per part for entries 154 to 161: UP1 has 677 to 684, MBS 701 to 708. The formats
    // must stay in the order of the entries.
    for (int k = 0; k < 4; ++k)
        for (int e = 0; e < 8; ++e)
            Set(map, 677 + 8 * k + e, Lut(kEqFormats[e], kToneParts[k], 154 + e, kToneNames[k]));
    Set(map, 709, Constant(";0...255;;[0] ", 0));
    Set(map, 710, Constant(";0...255;;[0] ", 0));
    for (int k = 0; k < 4; ++k)
        Set(map, 711 + k, Lut("%s;Keys;Fixed Velocity;[100]", kToneParts[k], 169, kToneNames[k]));
    for (int p = 715; p <= 970; ++p)
        Set(map, p, Constant("Name;;Style;", 0));
    for (int p = 971; p <= 1226; ++p)
        Set(map, p, Constant("Name;;Song;", 0));
    static constexpr std::pair<int, int> kAdditional[] = {{1227, 18},  {1228, 0x34}, {1229, 1},    {1242, 0},
                                                          {1243, 255}, {1244, 255},  {1245, 255},  {1246, 255},
                                                          {1247, 255}, {1248, 255},  {1249, 0x5A}, {1250, 0x43},
                                                          {1251, 0}};
    // These values are produced at capture only; applying a record does not read them.
    for (const auto& [position, value] : kAdditional)
        Set(map, position, Constant("Additional;parameters; of QL 4 / QL 6;", value));
    for (int p = 1230; p <= 1241; ++p)
        Set(map, p, Constant("Additional;parameters; ? Scale Tuning ? ;", 14));
    for (int p = 1252; p <= 1254; ++p)
        Set(map, p, Constant("Additional;parameters;of QL 6; ", 0));
    for (int p = 1321; p < QL_PERFORMANCE_SIZE; ++p)
        Set(map, p, Constant("Additional;parameters;of QL 6; ", 0));
    return map;
}

const ByteMap& Map()
{
    // Built on the first call; the language makes this initialisation safe across threads. The
    // table is constant afterwards and can be read without a lock.
    static const ByteMap map = BuildMap();
    return map;
}

// ---- Model access ---------------------------------------------------------------------------------

// The default sub-table's defined value of an entry of a part; 0 without the part or its table.
int LutValue(CInstrumentQL* instrument, int part, int entry)
{
    // A missing part or table reads as 0, which callers cannot tell from a stored 0. The entry
    // itself is not range-checked.
    if (part < 0 || part >= instrument->m_PartCount || !instrument->m_Parts[part])
        return 0;
    PART_LUT* lut = instrument->m_Parts[part]->GetPartLut();
    if (!lut)
        return 0;
    // Held for this one read. A row that needs two entries takes the lock twice, so the two values
    // need not belong to the same moment.
    CPartLutLock lock(lut);
    return lut->DefaultSubPart.DefinedValues[entry];
}

void SetLutValue(CInstrumentQL* instrument, int part, int entry, int value)
{
    // A part the instrument lacks is skipped silently, so the remaining rows of a record still
    // apply. Just the low eight bits of the value are stored.
    if (part < 0 || part >= instrument->m_PartCount || !instrument->m_Parts[part])
        return;
    PART_LUT* lut = instrument->m_Parts[part]->GetPartLut();
    if (!lut)
        return;
    CPartLutLock lock(lut);
    lut->DefaultSubPart.DefinedValues[entry] = static_cast<BYTE>(value);
}

CInstrumentPart* PartOf(CInstrumentQL* instrument, int part)
{
    // A part in range may still be null, so callers test the result in both cases.
    return part >= 0 && part < instrument->m_PartCount ? instrument->m_Parts[part] : nullptr;
}

bool SongModes(CInstrumentApplication* app)
{
    // Without an application the mode counts as OPERATION_MODE_STYLES_INSTRUMENT, the same default
    // that the song bank's capture uses.
    const int mode = app ? app->GetOperationMode() : OPERATION_MODE_STYLES_INSTRUMENT;
    return mode >= OPERATION_MODE_SONGS_INSTRUMENT && mode <= OPERATION_MODE_SOUND_MODULE;
}

// Sets a parameter of an effect type only for a type of the unit's table.
void ApplyEffectType(CInstrumentQL* instrument, int unit, int type)
{
    // Starts at 0 so that a type is refused if the call reports no table length. A byte that is no
    // index into the table leaves the unit's present type.
    int count = 0;
    instrument->GetEffectTypeTable(CInstrumentQL::EffectCodeOfUnit(unit), &count);
    if (type >= 0 && type < count)
        instrument->m_EffectUnits[unit].m_Type = type;
}

// The 14-bit fine tune of a LUT(133) value.
int FineTuneWord(int value)
{
    // 100 is the centre: it gives 8192, 150 gives 12288 and 0 gives 0. A value of 200 gives 16384,
    // one more than 14 bits hold, so the clamp makes it 16383. The added 0.5 rounds to the nearest
    // number.
    int word = static_cast<int>((value - 100) * 0.01 * 8192 + 8192 + 0.5);
    return std::clamp(word, 0, 0x3FFF);
}

// Computes the value a record byte would have for the present model state. The result may be
// negative or wider than a byte; DescribeByte keeps the low eight bits. It expects the data lock
// to be held by the caller.
int Capture(const ByteRow& row, CInstrumentQL* instrument, int position, CInstrumentApplication* app)
{
    CArrangerControl& control = instrument->m_Control;
    switch (row.coding) {
    case Coding::Unknown:
        return 0;
    case Coding::Constant:
        return row.value;
    case Coding::Lut:
    case Coding::LutCaptureOnly:
        return LutValue(instrument, row.part, row.value);
    case Coding::ExpressionMin:
        // LUT(139) acts as a switch for the minimum in LUT(140); while it is not 1, the row's own
        // substitute is stored.
        return LutValue(instrument, row.part, 139) == 1 ? LutValue(instrument, row.part, 140) : row.extra;
    case Coding::RxTone:
        // Fixed, whatever the part's state. Bit 7 is clear, so applying the byte sets LUT(165) to
        // 1.
        return 16;
    case Coding::RxStyleMute:
        return LutValue(instrument, row.part, 165) == 0 ? 128 : 0;
    case Coding::EffectType:
        return instrument->m_EffectUnits[row.value].m_Type;
    case Coding::EffectSwitch:
        return instrument->m_EffectUnits[row.value].m_Valid;
    case Coding::EffectParameter:
        return instrument->m_EffectUnits[row.value].GetParameter(row.extra);
    case Coding::EffectPair: {
        // Base 535 and position 542 give 7 / 2 = 3 with remainder 1, the high byte of parameter 3.
        const int k = (position - row.extra) / 2;
        const int value = instrument->m_EffectUnits[row.value].GetParameter(k);
        // The high byte of a negative value is its upper eight bits (-5: FB FF).
        return (position - row.extra) % 2 == 0 ? value & 0xFF : (value >> 8) & 0xFF;
    }
    case Coding::ReverbCategory:
        // Derived from the type, so there is no state of its own to restore: types 0 to 3 give 3,
        // others 1.
        return instrument->m_EffectUnits[row.value].m_Type < 4 ? 3 : 1;
    case Coding::ChorusCategory: {
        const int type = instrument->m_EffectUnits[row.value].m_Type;
        // Type 0 gives 0, type 5 gives 2, type 4 gives 3 and the rest give 1.
        return type == 0 ? 0 : type == 5 ? 2 : type == 4 ? 3 : 1;
    }
    case Coding::PolyMono: {
        // Bit numbers for UP1, UP2, LWR and MBS; bit 3 is left out. A bit is set when LUT(135) is
        // 0, so UP1 and MBS at 0 give 0x20 + 0x02 = 0x22. Apply holds the same table, and both
        // must change together.
        static constexpr int kBits[4] = {5, 4, 2, 1};
        int byte = 0;
        for (int k = 0; k < 4; ++k)
            if (LutValue(instrument, kToneParts[k], 135) == 0)
                byte |= 1 << kBits[k];
        return byte;
    }
    case Coding::Patch: {
        CInstrumentPart* part = PartOf(instrument, row.part);
        return part ? part->m_Patch[row.value] : 0;
    }
    case Coding::StyleMsb:
    case Coding::StyleLsb: {
        // An external style, or no selected one, leaves the pointer null and stores 255 in both
        // bytes. A high byte of 255 is how GetStyleIndex and Apply recognise an external style.
        STYLE_TYPE* style = control.m_SelectedKind == STYLE_KIND_INTERNAL ? control.GetSelectedStyle(instrument) : nullptr;
        if (!style)
            return 255;
        return row.coding == Coding::StyleMsb ? (style->Number >> 8) & 0xFF : style->Number & 0xFF;
    }
    case Coding::IntroEnding:
        return (control.m_IntroArmed ? 1 : 0) | (control.m_EndingArmed ? 2 : 0);
    case Coding::Variation:
        return control.m_Variation;
    case Coding::DynamicArranger:
        return instrument->m_DynamicArranger[row.value];
    case Coding::Tempo:
        return control.m_Tempo;
    case Coding::TransposeMode:
        // Mode 2 is stored as 7 and turned back by Apply; other modes are stored unchanged.
        return instrument->m_TransposeMode == 2 ? 7 : instrument->m_TransposeMode;
    case Coding::Transpose:
        // The model's centre is 64 and the record's is 0: 62 becomes -2, stored as 0xFE, and 66
        // becomes 2.
        return instrument->m_Transpose - 64;
    case Coding::HarmonyFourth:
        return instrument->m_HarmonyValue;
    case Coding::RitardandoFill:
        return control.m_TempoRitardandoFill;
    case Coding::Ritardando:
        return control.m_TempoRitardando;
    case Coding::ChangeLength:
        // The record counts in steps of 15 and the division drops the rest: 100 is stored as 6 and
        // comes back as 90.
        return control.m_TempoChangeLength / 15;
    case Coding::FineTuneHigh:
        // The upper seven of the 14 bits. A table value of 150 gives the word 12288, stored as 96
        // here and 0 in the byte after it.
        return FineTuneWord(LutValue(instrument, row.part, 133)) >> 7;
    case Coding::FineTuneLow:
        return FineTuneWord(LutValue(instrument, row.part, 133)) & 0x7F;
    case Coding::SplitNote:
        return instrument->m_SplitNote;
    case Coding::ToneRx:
    case Coding::ToneMfx: {
        // Both bytes use the same bit order, kToneBits, and differ just in the condition for a set
        // bit. LWR, part 18, is bit 3 in either.
        const bool rx = row.coding == Coding::ToneRx;
        int byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
            const int part = kToneBits[bit];
            // A part on its MFX: its output goes to the MFX, which its module names.
            const bool set = rx ? LutValue(instrument, part, PART_PARAMETER_RX_STYLE_TONE) != 0
                                : LutValue(instrument, part, PART_PARAMETER_EFFECT_MODULE) != 0 &&
                                      LutValue(instrument, part, PART_PARAMETER_OUTPUT_PORT) == kMfxOutputPort;
            if (set)
                byte |= 1 << bit;
        }
        return byte;
    }
    case Coding::Byte638: {
        // The mode falls into one of three groups or into none, in which case Byte640 describes
        // it. With left hold on, mode 1 and the split on, the byte is 1 + 8 + 0x40 = 0x49.
        const int type = control.m_ArrangerMode;
        int byte = (instrument->m_HoldLeft ? 1 : 0) | (control.m_HoldArranger ? 2 : 0);
        if (type == 7)
            byte += 4;
        if (type == 1 || type == 2)
            byte += 8;
        if (type == 0 || type == 6)
            byte += 16;
        // Adding cannot carry into the upper bits: the lower part is at most 3 + 16, while the
        // split pattern starts at bit 5.
        return byte + (instrument->m_SplitOn ? 0x40 : 0xA0);
    }
    case Coding::Byte640: {
        const int type = control.m_ArrangerMode;
        int byte = (control.m_FillInRitardando ? 4 : 0) | (control.m_BassInversion ? 8 : 0);
        // Modes 3 to 5 share one bit, 6 and 8 have their own. Mode 6 is also marked by Byte638,
        // and Apply wants both marks to keep it.
        if (type >= 3 && type <= 5)
            byte |= 0x20;
        if (type == 6)
            byte |= 0x40;
        if (type == 8)
            byte |= 0x80;
        return byte;
    }
    case Coding::Byte642:
        // Bit 0 is set unconditionally and not read back by Apply. The split bit is inverted: 0x40
        // means the split is off.
        return 1 | (control.m_SyncStartStop ? 2 : 0) | (control.m_SyncStart ? 4 : 0) |
               (control.m_FillInHalfBar ? 8 : 0) | (instrument->m_SplitOn ? 0 : 0x40) |
               (control.m_ArrangerModeFixed ? 0x80 : 0);
    case Coding::SongBank: {
        const int mode = app ? app->GetOperationMode() : OPERATION_MODE_STYLES_INSTRUMENT;
        // The controllers mode lies outside the styles range but counts as one of them. A mode in
        // neither range gives 0.
        const bool styles = (mode >= OPERATION_MODE_STYLES_INSTRUMENT && mode <= OPERATION_MODE_STYLE_EDITOR) ||
                            mode == OPERATION_MODE_CONTROLLERS;
        const bool songs = mode >= OPERATION_MODE_SONGS_INSTRUMENT && mode <= OPERATION_MODE_SOUND_MODULE;
        return styles ? 32 : songs ? 80 : 0;
    }
    case Coding::StyleBank:
        // Any kind other than 0 is stored as 80; Apply takes 80 for external and every other byte
        // for internal.
        return control.m_SelectedKind != 0 ? 80 : 32;
    case Coding::HoldLeft:
        return instrument->m_HoldLeft;
    case Coding::HarmonyType:
        return instrument->m_HarmonyType;
    case Coding::HarmonyThreshold:
        return instrument->m_HarmonyThreshold;
    case Coding::SongMode:
        return SongModes(app) ? 1 : 0;
    case Coding::HoldLowerBass:
    case Coding::HoldUpper: {
        const bool lower = row.coding == Coding::HoldLowerBass;
        const int first = lower ? 18 : 16;   // LWR / UP 1
        const int second = lower ? 19 : 17;  // MBS / UP 2
        // Each part owns two neighbouring bits, the lower for LUT(142) = 1 and the upper for 2.
        // LWR has bits 2 and 3, MBS 6 and 7, UP1 0 and 1, UP2 2 and 3. So UP1 at 1 and UP2 at 2
        // give 1 + 8 = 9.
        const int firstBit = lower ? 2 : 0;
        const int secondBit = lower ? 6 : 2;
        int byte = 0;
        for (auto [part, bit] : {std::pair{first, firstBit}, std::pair{second, secondBit}}) {
            const int value = LutValue(instrument, part, 142);
            if (value == 1)
                byte |= 1 << bit;
            else if (value == 2)
                byte |= 1 << (bit + 1);
        }
        return byte;
    }
    case Coding::OctaveShift:
        // The table's centre 64 becomes 0 in the record; 63 becomes -1, stored as 0xFF.
        return LutValue(instrument, row.part, 162) - 64;
    case Coding::MidiSet:
        instrument->m_MidiSet |= 0x80;  // the value keeps the bit, as the arranger's own does
        return instrument->m_MidiSet;
    case Coding::SplitOn:
        return instrument->m_SplitOn;
    case Coding::AutoFill:
        return (control.m_FillInAuto ? 1 : 0) | (control.m_ArrangerMode == 0 || control.m_ArrangerMode == 1 ? 2 : 0);
    }
    return 0;
}

// Zeroes the candidate flags of modes that a record byte rules out. Nothing in the map sets a
// flag, so the flags must be filled before a record is applied, and the remaining ones are what
// several bytes together allow.
void ClearCandidates(CArrangerControl& control, std::initializer_list<int> types)
{
    for (int type : types)
        control.m_ArrangerModeCandidates[type] = 0;
}

// Writes one record byte into the model; a few codings also read its neighbour. Expects the data
// lock to be held. Since fields are shared between positions, the outcome for a whole record
// depends on the ascending order that ApplyRecord keeps.
void Apply(const ByteRow& row, CInstrumentQL* instrument, const QL_PERFORMANCE* record, int position,
           CInstrumentApplication* app)
{
    CArrangerControl& control = instrument->m_Control;
    int byte = record->Bytes[position];
    // Done ahead of the switch, so a row with this mark gets 0 to 127 whatever its coding.
    if (row.clearBit7)
        byte &= 0x7F;
    switch (row.coding) {
    case Coding::Unknown:
    case Coding::Constant:
    case Coding::LutCaptureOnly:
    // The categories are derived from the type, and the style's high byte and the fine tune's low
    // byte are handled by their partner positions, so these have nothing left to write.
    case Coding::ReverbCategory:
    case Coding::ChorusCategory:
    case Coding::StyleMsb:
    case Coding::FineTuneLow:
        break;
    case Coding::Lut:
        // A coarse tune outside what the part takes goes to its nearest end.
        if (row.value == PART_PARAMETER_PITCH_COARSE)
            byte = std::clamp(byte, kCoarseLowest, kCoarseHighest);
        SetLutValue(instrument, row.part, row.value, byte);
        break;
    case Coding::ExpressionMin:
        // Bit 7 switches the minimum off. Byte 0x20 gives LUT(139) = 1 and LUT(140) = 32; byte
        // 0x80 gives 0 and 0.
        SetLutValue(instrument, row.part, 139, (byte & 0x80) == 0 ? 1 : 0);
        SetLutValue(instrument, row.part, 140, byte & 0x7F);
        break;
    case Coding::RxTone:
        // Works one way only: with bit 7 set, the entry keeps its present value.
        if ((byte & 0x80) == 0)
            SetLutValue(instrument, row.part, 165, 1);
        break;
    case Coding::RxStyleMute:
        SetLutValue(instrument, row.part, 165, byte == 0 ? 1 : 0);
        break;
    case Coding::EffectType:
        ApplyEffectType(instrument, row.value, byte);
        break;
    case Coding::EffectSwitch:
        instrument->m_EffectUnits[row.value].m_Valid = byte == 1 ? 1 : 0;
        break;
    case Coding::EffectParameter:
        instrument->m_EffectUnits[row.value].SetParameter(row.extra, byte);
        break;
    case Coding::EffectPair:
        // The low byte's position writes the whole parameter, and the high byte's does nothing, so
        // the parameter is set once and not from a half-updated value. FB FF becomes 0xFFFB, which
        // the 16-bit cast turns into -5.
        if ((position - row.extra) % 2 == 0 && position + 1 < QL_PERFORMANCE_SIZE) {
            const int k = (position - row.extra) / 2;
            const std::int16_t value = static_cast<std::int16_t>(record->Bytes[position + 1] << 8 | byte);
            instrument->m_EffectUnits[row.value].SetParameter(k, value);
        }
        break;
    case Coding::PolyMono: {
        // Same bits as in Capture, inverted: a set bit writes 0. Byte 0x22 gives UP1 and MBS 0,
        // UP2 and LWR 1.
        static constexpr int kBits[4] = {5, 4, 2, 1};
        for (int k = 0; k < 4; ++k)
            SetLutValue(instrument, kToneParts[k], 135, (byte >> kBits[k] & 1) ? 0 : 1);
        break;
    }
    case Coding::Patch:
        if (CInstrumentPart* part = PartOf(instrument, row.part))
            part->m_Patch[row.value] = static_cast<BYTE>(byte);
        break;
    case Coding::StyleLsb: {
        // External exactly when the number's high byte is 255, as GetStyleIndex reads the record.
        STYLE_TYPE* style;
        if (record->Bytes[PERFORMANCE_STYLE_MSB] == 255) {
            style = instrument->GetStyle(-1, STYLE_KIND_EXTERNAL);
        } else {
            // Bytes 1 and 4 look up style 260. A number the instrument does not know gives a
            // negative index and therefore no style.
            const int index = instrument->FindStyleIndex(record->Bytes[PERFORMANCE_STYLE_MSB] << 8 | byte);
            style = index >= 0 ? instrument->GetStyle(index, STYLE_KIND_INTERNAL) : nullptr;
        }
        // With no style found, the present selection stays. Intro, variation and tempo have higher
        // positions, so on a full apply the record's own values replace whatever the selection put
        // there.
        if (style)
            control.SelectStyle(style, instrument, false, app);
        break;
    }
    case Coding::IntroEnding:
        control.m_IntroArmed = byte & 1;
        control.m_EndingArmed = (byte >> 1) & 1;
        break;
    case Coding::Variation:
        control.m_Variation = byte;
        break;
    case Coding::DynamicArranger:
        instrument->m_DynamicArranger[row.value] = byte;
        break;
    case Coding::Tempo:
        control.m_Tempo = byte;
        break;
    case Coding::TransposeMode:
        instrument->m_TransposeMode = byte == 7 ? 2 : byte;
        break;
    case Coding::Transpose:
        // Reads the byte as signed around 64: 254 gives 62 and 2 gives 66. The halves 0 to 127 and
        // 128 to 255 become 64 to 191 and -64 to 63.
        instrument->m_Transpose = byte >= 128 ? byte - 192 : byte + 64;
        break;
    case Coding::HarmonyFourth:
        instrument->m_HarmonyValue = byte;
        break;
    case Coding::RitardandoFill:
        control.m_TempoRitardandoFill = byte;
        break;
    case Coding::Ritardando:
        control.m_TempoRitardando = byte;
        break;
    case Coding::ChangeLength:
        control.m_TempoChangeLength = byte * 15;
        break;
    case Coding::FineTuneHigh: {
        // Bytes 96 and 0 give 12288, then 50 cents and the table value 150. The clamped word 16383
        // gives 99.99, which lround takes to 100, so a table value of 200 is restored as well.
        const int word = byte * 128 + record->Bytes[position + 1];
        const double cents = (word - 8192) / 8192.0 * 100.0;
        SetLutValue(instrument, row.part, 133, static_cast<int>(std::lround(cents)) + 100);
        break;
    }
    case Coding::SplitNote:
        instrument->m_SplitNote = static_cast<BYTE>(byte);
        break;
    case Coding::ToneRx:
    case Coding::ToneMfx:
        for (int bit = 0; bit < 8; ++bit) {
            const bool set = (byte >> bit & 1) != 0;
            const int part = kToneBits[bit];
            if (row.coding == Coding::ToneRx) {
                SetLutValue(instrument, part, PART_PARAMETER_RX_STYLE_TONE, set ? 1 : 0);
            } else if (const CInstrumentPart* object = PartOf(instrument, part)) {
                // On its MFX the part's output goes to MFX 1; off, to its direct output.
                SetLutValue(instrument, part, PART_PARAMETER_EFFECT_MODULE, set ? QL_CODE_MFX_1 : 0);
                SetLutValue(instrument, part, PART_PARAMETER_OUTPUT_PORT,
                            set ? kMfxOutputPort : object->GetOutputPort(true));
            }
        }
        break;
    case Coding::Byte638:
        instrument->m_HoldLeft = byte & 1;
        control.m_HoldArranger = (byte >> 1) & 1;
        // The groups narrow the candidates down together with Byte640 and AutoFill. For a captured
        // mode 2, this byte leaves 1 and 2 of modes 0 to 2, 6 and 7; Byte640 removes 3 to 6 and 8,
        // and AutoFill removes 0 and 1, so that 2 remains.
        if (!(byte & 4))
            ClearCandidates(control, {7});
        if (!(byte & 8))
            ClearCandidates(control, {1, 2});
        if (!(byte & 16))
            ClearCandidates(control, {0, 6});
        // Bits 5 to 7 as captured: 010 with the split on, 101 with it off.
        if ((byte & 0xE0) == 0x40)
            instrument->m_SplitOn = 1;
        else if ((byte & 0xE0) == 0xA0)
            instrument->m_SplitOn = 0;
        break;
    case Coding::Byte640:
        control.m_FillInRitardando = (byte >> 2) & 1;
        control.m_BassInversion = (byte >> 3) & 1;
        if (!(byte & 0x20))
            ClearCandidates(control, {3, 4, 5});
        // Mode 6 was tested in Byte638 too, where it shares a bit with mode 0; this bit tells the
        // two apart.
        if (!(byte & 0x40))
            ClearCandidates(control, {6});
        if (!(byte & 0x80))
            ClearCandidates(control, {8});
        break;
    case Coding::Byte642:
        control.m_SyncStartStop = (byte >> 1) & 1;
        control.m_SyncStart = (byte >> 2) & 1;
        control.m_FillInHalfBar = (byte >> 3) & 1;
        // Overwrites what Byte638 set, with the bit inverted: 0x40 means off.
        instrument->m_SplitOn = (byte & 0x40) ? 0 : 1;
        control.m_ArrangerModeFixed = (byte >> 7) & 1;
        break;
    case Coding::SongBank:
        // Replaces the whole value, including the 0x10000 flag, which SongMode puts back at a
        // later position.
        instrument->m_SongBank = byte;
        break;
    case Coding::StyleBank:
        control.m_SelectedKind = byte == 80 ? STYLE_KIND_EXTERNAL : STYLE_KIND_INTERNAL;
        break;
    case Coding::HoldLeft:
        instrument->m_HoldLeft = byte == 1 ? 1 : 0;
        break;
    case Coding::HarmonyType:
        instrument->m_HarmonyType = byte;
        break;
    case Coding::HarmonyThreshold:
        instrument->m_HarmonyThreshold = byte;
        break;
    case Coding::SongMode:
        // The flag follows the application's present operation mode; the record byte is not looked
        // at. It sits above the low byte, so the bank number is preserved.
        if (SongModes(app))
            instrument->m_SongBank |= 0x10000;
        else
            instrument->m_SongBank &= ~0x10000;
        break;
    case Coding::HoldLowerBass:
    case Coding::HoldUpper: {
        const bool lower = row.coding == Coding::HoldLowerBass;
        const int first = lower ? 18 : 16;
        const int second = lower ? 19 : 17;
        const int firstBit = lower ? 2 : 0;
        const int secondBit = lower ? 6 : 2;
        // The lower bit of a pair has priority, so both bits set count as 1. Byte 9 gives UP1 the
        // value 1 and UP2 the value 2.
        for (auto [part, bit] : {std::pair{first, firstBit}, std::pair{second, secondBit}})
            SetLutValue(instrument, part, 142, (byte >> bit & 1) ? 1 : (byte >> (bit + 1) & 1) ? 2 : 0);
        break;
    }
    case Coding::OctaveShift:
        // Undoes the capture's subtraction; the mask brings 0xFF + 64 = 319 back to 63.
        SetLutValue(instrument, row.part, 162, (byte + 64) & 0xFF);
        break;
    case Coding::MidiSet:
        // Bit 7 says that the set is to be used: 0x83 stores 3. Without it the field becomes 8,
        // whatever the lower bits say.
        instrument->m_MidiSet = (byte & 0x80) ? (byte & 0x7F) : 8;
        break;
    case Coding::SplitOn:
        // The highest of the three positions that carry the split state, so it has the last word
        // on a full apply.
        instrument->m_SplitOn = byte == 1 ? 1 : 0;
        break;
    case Coding::AutoFill:
        control.m_FillInAuto = byte & 1;
        // A clear bit excludes modes 0 and 1; a set one adds nothing back that another byte has
        // excluded.
        if (!(byte & 2))
            ClearCandidates(control, {0, 1});
        break;
    }
}

void Describe(const ByteRow& row, CInstrumentQL* instrument, int position, CString* text)
{
    if (!row.format) {
        *text = "??????; ?????? ; ??????; ";
        return;
    }
    // Comes before the test for a name because these rows have none: their format takes the unit's
    // name and a parameter number. The number is worked out from the position, so 541 and 542 both
    // read as parameter 3 with base 535.
    if (row.coding == Coding::EffectPair) {
        CString unit = instrument ? instrument->m_EffectUnits[row.value].m_Name : CString();
        // Without an instrument, or for a unit that has no name yet, a fixed name stands in for
        // the four units that use pairs.
        if (unit.IsEmpty())
            unit = row.value == QL_UNIT_TONE_REVERB ? "Reverb" : row.value == QL_UNIT_TONE_CHORUS ? "Chorus"
                   : row.value == QL_UNIT_MFX_1     ? "MFX 1"
                                                    : "MFX 2";
        text->Format(row.format, unit.GetString(), (position - row.extra) / 2);
    } else if (row.name) {
        // Only rows with a name go through Format, and theirs must hold exactly one %s. The others
        // are copied as they stand, so a placeholder in them would show up literally.
        text->Format(row.format, row.name);
    } else {
        *text = row.format;
    }
}

} // namespace

// Looks up the row of a position, describes it if asked, then captures or applies. The description
// works without an instrument and is delivered even if the call then returns 1 for lack of an
// input thread.
int CPerformanceList::DescribeByte(CInstrumentQL* instrument, const QL_PERFORMANCE* record, int position, int mode,
                                   BYTE* captured, CString* description, CInstrumentApplication* app)
{
    if (position < 0 || position >= QL_PERFORMANCE_SIZE)
        return 1;
    const ByteRow& row = Map()[static_cast<size_t>(position)];
    if (description)
        Describe(row, instrument, position, description);
    if (mode == BYTE_MAP_DESCRIBE)
        return 0;
    // The parts' values live in the input thread's tables.
    if (!instrument || !instrument->GetInputThread())
        return 1;
    // Taken before any table lock, which LutValue and SetLutValue acquire inside it; other code
    // that needs both must keep this order. It is held until the return.
    auto data = instrument->LockData();
    if (mode == BYTE_MAP_CAPTURE) {
        // The mask turns negative values into their byte form, for example -2 into 0xFE.
        if (captured)
            *captured = static_cast<BYTE>(Capture(row, instrument, position, app) & 0xFF);
    } else if (mode == BYTE_MAP_APPLY && record) {
        Apply(row, instrument, record, position, app);
    }
    return 0;
}

int CPerformanceList::ApplyRecord(CInstrumentQL* instrument, const QL_PERFORMANCE* record, CInstrumentApplication* app)
{
    if (!record)
        return 1;
    // Ascending order is part of the meaning: style before tempo, song bank before its flag, the
    // split byte last. The lock is taken anew for each position, so another thread can see a
    // record half applied. Without an instrument or input thread the walk ends at position 0,
    // before anything has changed.
    for (int position = 0; position < QL_PERFORMANCE_SIZE; ++position)
        if (DescribeByte(instrument, record, position, BYTE_MAP_APPLY, nullptr, nullptr, app) != 0)
            return 1;
    return 0;
}
