/*
 * Turns stored parameter numbers into display text through two separate sets of display types. For
 * part parameters, FormatCommon handles the shared types first; a type it declines goes to the
 * formatter of the arranger or the sound module, and last to a plain three-digit number. For
 * effect parameters, types 0 to 50 index a table of names, while negative types run through
 * formulas that often change step size part-way. EffectValueRange reports the limits of those same
 * effect types, so its numbers have to move together with the table and the formulas. The code
 * keeps no mutable state, and names that depend on the instrument come in through the callbacks of
 * the source structure.
 */
#include "app/instruments/ParameterValueText.h"

#include <charconv>
#include <climits>
#include <cstddef>
#include <iterator>

#include "suite/MidiNames.h"

namespace {

// "%.<decimals>lf" of a value with '.' as the decimal separator, whatever the locale.
CString Decimal(double value, int decimals)
{
    char buffer[64];
    // to_chars ignores the locale and writes no terminating zero, so the text length comes from
    // the returned end pointer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // A fixed-notation value too long for the 64 bytes is reported as an error and gives an empty
    // text instead of a cut number.
    if (result.ec != std::errc())
        return CString();
    return CString(buffer, static_cast<int>(result.ptr - buffer));
}

// The format must hold exactly one conversion, and it must be an lld one, because the value goes
// through a variadic call as a long long and nothing checks the match.
CString Number(const char* format, long long value)
{
    CString text;
    text.Format(format, value);
    return text;
}

// Entry v of a list, null beyond it.
template <std::size_t N>
const char* Entry(const char* const (&list)[N], long long v)
{
    // The array length is deduced, so the bound follows the list when entries are added. Negative
    // values are refused too, which lets types 52 and 53 pass v - 1: a value of 0 becomes index -1
    // and yields null.
    return v >= 0 && v < static_cast<long long>(N) ? list[v] : nullptr;
}

// Null becomes an empty text, and FormatParameterValue reports an empty text of a common type as
// false. That is how a value beyond a list, or a gap inside one, reaches the caller.
CString Listed(const char* entry)
{
    return entry ? CString(entry) : CString();
}

// The number in the name of a frequency list is the display type it serves; this one serves type
// 30 as well. The entries carry no unit because FormatCommon appends it on request, and shorter
// numbers are padded on the left.
constexpr const char* Frequencies17[] = {" 200", " 250", " 315", " 400", " 500", " 630", " 800", "1000", "1250",
                                         "1690", "2000", "2500", "3150", "4000", "5000", "6300", "8000"};
constexpr const char* Octaves[] = {"0.5", "1.0", "2.0", "4.0", "8.0"};
constexpr const char* EqualizerPresets[] = {"Flat", "Rock", "Pop", "Jazz", "Classic", "Standard", "User defined"};
constexpr const char* CompressorPresets[] = {"Hard Comp",  "Soft Comp", "Low Boost",   "Mid Boost",
                                             "High Boost", "Standard",  "User defined"};
constexpr const char* Ratios[] = {"1:1.0", "1:1.1", "1:1.2", "1:1.4", "1:1.6", "1:1.8",  "1:2.0",
                                  "1:2.5", "1:3.2", "1:4.0", "1:5.6", "1:8.0", "1:16.0", "1:INF"};
constexpr const char* Frequencies31[] = {" 50", " 80", "100", "150", "200", "250", "300", "400"};
constexpr const char* Frequencies33[] = {" 80", "100", "150", "200", "250", "315", "400", "500", "630", "800"};
constexpr const char* Frequencies34[] = {"2000", "2500", "3150", "4000",  "5000",  "6300",
                                         "8000", "9000", "10000", "11000", "12000"};
constexpr const char* HarmonyTypes[] = {"Duet",        "Organ",       "Combo",       "Strings",  "Choir",
                                        "Block",       "Big Band",    "Country",     "Traditional", "Broadway",
                                        "Gospel",      "Romance",     "Latin",       "Ctry Guitar", "Ctry Ballad",
                                        "Waltz Organ", "Octave 1",    "Octave 2"};
constexpr const char* Rankings[] = {"1: Below Std", "2: Standard", "3: Good", "4: Very Good", "5: Excellent"};
constexpr const char* Digits[] = {"1", "2", "3", "4", "5"};
constexpr const char* Switches67[] = {"OFF", "ON", "On 2", "ON 3", "ON 4"};
constexpr const char* Modulations[] = {"Off",      "Filter Up",  "Filter Down", "Modulation",
                                       "Pitch Up", "Pitch Down", "Volume Up",   "Volume Dw"};
constexpr const char* ArrangerModes[] = {"Standard",    "Pianist 1", "Pianist 2",   "Accordion 1", "Accordion 2",
                                         "Accordion 3", "Guitarist", "Intelligent", "Easy"};
// The null entries hold the places of values 4 and 6, so that later values keep their index: 7 is
// "ACC 4" and 10 is "DRUMS". Removing a null would shift every name after it.
constexpr const char* StyleParts[] = {"----------", "ACC 1", "BASS",  "ACC 2", nullptr, "ACC 3",
                                      nullptr,      "ACC 4", "ACC 5", "ACC 6", "DRUMS"};

// Delay times of type 25 for v 0 to 100, about 50 ms x 10^(v/50).
constexpr const char* DelayTimes[] = {
    "  50 ms", "52 ms", "55 ms", "  57 ms", "  60 ms", "  63 ms", "  66 ms", "  69 ms", "  72 ms", "  76 ms",
    "  79 ms", "  83 ms", "  87 ms", "  91 ms", "  95 ms", "100 ms", "104 ms", "109 ms", "115 ms", "120 ms",
    "126 ms", "132 ms", "138 ms", "144 ms", "151 ms", "158 ms", "166 ms", "173 ms", "182 ms", "190 ms",
    "199 ms", "208 ms", "218 ms", "229 ms", "239 ms", "251 ms", "262 ms", "275 ms", "288 ms", "301 ms",
    "315 ms", "330 ms", "346 ms", "362 ms", "379 ms", "397 ms", "416 ms", "435 ms", "456 ms", "477 ms",
    "500 ms", "524 ms", "548 ms", "574 ms", "601 ms", "629 ms", "659 ms", "690 ms", "723 ms", "757 ms",
    "792 ms", "830 ms", "869 ms", "910 ms", "953 ms", "998 ms", "1.045s", "1.094s", "1.145s", "1.191s",
    "1.256s", "1.315s", "1.377s", "1.442s", "1.510s", "1.581s", "1.656s", "1.784s", "1.815s", "1.901s",
    "1.991s", "2.084s", "2.183s", "2.285s", "2.393s", "2.506s", "2.624s", "2.748s", "2.877s", "3.013s",
    "3.155s", "3.303s", "3.459s", "3.622s", "3.793s", "3.972s", "4.159s", "4.355s", "4.560s", "4.775s",
    "5.00 s",
};
// Entry accepts a list of any length, so without this check a dropped string would still compile
// and every later delay would show one step off.
static_assert(std::size(DelayTimes) == 101, "one delay time per value 0 to 100");

// Signed distance from the centre c.
CString Distance(long long v, long long c)
{
    // The sign is written as a literal and the number is always the positive difference, so that
    // the zero padding applies to the digits: with centre 64, a value of 60 gives "-04 " and 70
    // gives "+06 ".
    if (v < c)
        return Number("-%02lld ", c - v);
    if (v == c)
        return "   0  ";
    return Number("+%02lld ", v - c);
}

// Controller assignments (types 61 and 62; 62 also names the system controls and the controller).
CString ControllerText(long long v, bool system)
{
    // These values read the same for types 61 and 62. 0 means no controller, and 96 and 97 stand
    // for pitch bender and aftertouch rather than for controllers of those numbers.
    switch (v) {
    case 0:
        return "  OFF";
    case 1:
        return "CC 01: Modulation";
    case 2:
        return "CC 02: Breath";
    case 4:
        return "CC 04: Foot Pedal";
    case 96:
        return "Pitch Bender";
    case 97:
        return "Aftertouch";
    default:
        break;
    }
    // Type 61 stops here with the bare number, so 98 gives "Controller 98" there, while type 62
    // goes on and shows it as "System Ctrl 1".
    if (!system)
        return Number("Controller %02lld", v);
    if (v >= 98 && v <= 101)
        return Number("System Ctrl %lld", v - 97);
    // Zero-filled, so the %s below meets a terminated string even if the look-up writes nothing.
    char name[64] = {};
    // The look-up takes a single byte. A plain cast would fold 263 onto 7 and show the name of the
    // wrong controller, so anything outside 0 to 127 is passed as 128, while the text still prints
    // the real v.
    const unsigned char controller = v >= 0 && v <= 127 ? static_cast<unsigned char>(v) : 128;
    ControllerGetName(&controller, name, true);
    CString text;
    text.Format("CC %02lld (%s)", v, name);
    return text;
}

// The common display types; false for a type that the models format.
bool FormatCommon(const PARAMETER_TEXT_SOURCE& instrument, int type, long long v, int d, int b, CString* out)
{
    // The text must arrive empty, because several cases leave it untouched for values they do not
    // know. The value is a long long widened from the caller's int, which keeps sums such as 1000
    // * v + 2000 from overflowing at the ends of the int range.
    CString& t = *out;
    switch (type) {
    case 0:
    case 64:
    case 128:
        // For these three types the type number is itself the centre value.
        t = Distance(v, type);
        break;
    case 2:
        t = Number("%02lld", v + 1);
        break;
    case 3:
        // -1 is tested first, since it would otherwise pass the v < 16 test and print as "00".
        // Values 0 to 15 show as 01 to 16.
        t = v == -1 ? CString("SYS") : v < 16 ? Number("%02lld", v + 1) : CString("---");
        break;
    case 5:
        // Only these five codes have a label; the rest show dashes, which still count as a text,
        // so the result stays true.
        t = v == 2 ? "  1" : v == 8 ? "  2" : v == 114 ? "  A " : v == 116 ? "  B " : v == 118 ? "  C" : "-----";
        break;
    case 14:
        // 64 is the centre: 0 gives "L64" and 127 gives "R63".
        t = v < 64 ? Number("L%02lld", 64 - v) : v == 64 ? CString(" C ") : Number("R%02lld", v - 64);
        break;
    case 15:
        // Centred on 15, so 0 gives "-15" and 30 gives "+15". Type 20 uses the same centre without
        // zero padding.
        t = v > 15 ? Number("+%02lld", v - 15) : v < 15 ? Number("-%02lld", 15 - v) : CString("   0");
        break;
    case 17:
    case 30:
        t = Listed(Entry(Frequencies17, v));
        break;
    case 19:
    case 32:
        t = Listed(Entry(Octaves, v));
        break;
    case 20:
        t = v > 15 ? Number("+%lld", v - 15) : v < 15 ? Number("-%lld", 15 - v) : CString("   0");
        // The unit is added here because the unit step at the end of the function covers the
        // frequency lists only.
        if (d == -1)
            t += " dB";
        break;
    case 21:
        t = Listed(Entry(EqualizerPresets, v));
        break;
    case 23:
        t = Listed(Entry(CompressorPresets, v));
        break;
    case 24:
        t = Number("%3lld ms", v);
        break;
    case 25:
        t = Listed(Entry(DelayTimes, v));
        break;
    case 26:
        t = Number("%2lld dB", v - 36);
        break;
    case 27:
        t = Listed(Entry(Ratios, v));
        break;
    case 28:
        t = Number("%2lld dB", v - 24);
        break;
    case 29:
        t = Number("%lld", 1000 * v + 2000);
        break;
    case 31:
        t = Listed(Entry(Frequencies31, v));
        break;
    case 33:
        t = Listed(Entry(Frequencies33, v));
        break;
    case 34:
        t = Listed(Entry(Frequencies34, v));
        break;
    case 36:
        // The limits 55 and 74 are where the difference changes between one and two digits: 54
        // gives " -10" and 55 gives "   -9", 73 gives "   +9" and 74 gives " +10". One-digit
        // numbers get two more leading spaces.
        if (v < 55)
            t = Number(" -%lld", 64 - v);
        else if (v < 64)
            t = Number("   -%lld", 64 - v);
        else if (v == 64)
            t = "    0";
        else if (v < 74)
            t = Number("   +%lld", v - 64);
        else
            t = Number(" +%lld", v - 64);
        break;
    case 37:
        // The order differs from the switch of type 40: here 0 is "Auto", 1 is on, and everything
        // else is off.
        t = v == 0 ? "Auto" : v == 1 ? " ON" : " OFF";
        break;
    case 39:
        t = Listed(v == 0 ? "Mono" : v == 1 ? "Poly" : v == 2 ? "Tone" : nullptr);
        break;
    case 40:
        t = Listed(v == 0 ? "OFF" : v == 1 ? " ON" : v == 2 ? "Tone" : nullptr);
        break;
    case 41:
        t = v == 64 ? CString("Full") : Number("%02lld", v);
        break;
    case 44:
        t = Listed(Entry(HarmonyTypes, v));
        break;
    case 45:
        t = Listed(v == 0 ? "Song" : v == 1 ? "Tone" : v == 2 ? "  All" : nullptr);
        break;
    case 46:
    case 58:
        // Outside the key range the text stays empty and the caller gets false. The check also
        // protects the narrowing to one byte below.
        if (v >= 0 && v <= 127) {  // keys only
            const unsigned char note = static_cast<unsigned char>(v);
            char name[16] = {};
            NoteGetName(&note, name);
            t = name;
            // d is a key to mark here, not a unit request. With v and d both 60, "(060)" follows
            // the note name; -1 marks nothing, because v is at least 0 at this point.
            if (v == d)
                t.AppendFormat("(%03lld)", v);
        }
        break;
    case 47:
        t = Number("%3lld", 15 * v);
        break;
    case 48:
    case 49: {
        // A patch key; bit 7 marks an unset program.
        CString name;
        // The callback is tested before it is called, since calling an empty std::function throws.
        // An unset program, an absent callback and a failed look-up all end in the dashes, which
        // count as a text.
        if ((v & 0x80) == 0 && instrument.FindSoundName && instrument.FindSoundName(static_cast<int>(v), &name))
            t = name;
        else
            t = "---------";
        break;
    }
    case 51:
        // b picks between the long and the short label, and only when v is not 1.
        t = v == 1 ? "CC" : b == 1 ? "Sys-Ex" : "SE";
        break;
    case 52:
        t = Listed(Entry(Digits, v - 1));
        break;
    case 53:
        t = Listed(Entry(Rankings, v - 1));
        break;
    case 54:
        t = Number("%2lld", v);
        break;
    case 55:
        // 25 has its special label on the sound module alone (type id 0); on other instruments it
        // prints as a number. Type 57 treats 128 the same way.
        t = instrument.TypeId == 0 && v == 25 ? CString(" T") : Number("%lld", v);
        break;
    case 57:
        t = instrument.TypeId == 0 && v == 128 ? CString("Tone") : Number("  %03lld", v);
        break;
    case 59:
        t = v >= 8 ? CString("--------") : Number("Set %lld", v + 1);
        break;
    case 60:
        // Short forms of the special values that ControllerText spells out for type 62: 96, 97,
        // and 98 to 101 as S1 to S4.
        if (v == 0)
            t = "Off";
        else if (v == 96)
            t = "PB";
        else if (v == 97)
            t = "AT";
        else if (v >= 98 && v <= 101)
            t = Number("S%lld", v - 97);
        else
            t = Number("%02lld", v);
        break;
    case 61:
        t = ControllerText(v, false);
        break;
    case 62:
        t = ControllerText(v, true);
        break;
    case 63:
        t = v == 0 ? "System Ctrls" : v == 1 ? "Individ. Ctrls" : "Unknown";
        break;
    case 65: {
        // "  OFF" is the default and stays when v is below 1, when there is no callback, or when
        // the look-up fails.
        t = "  OFF";
        CString name;
        // The sign of d is dropped to get the group. INT_MIN has no positive counterpart in an
        // int, so negating it would be undefined behaviour; it is mapped to INT_MAX instead.
        const int group = d == INT_MIN ? INT_MAX : d < 0 ? -d : d;
        if (v >= 1 && instrument.MfxTypeName && instrument.MfxTypeName(group, static_cast<int>(v), &name))
            t = name;
        // Keeps the text within 11 characters: a name of 10 stays whole, and one of 11 or more is
        // cut to its first 9 plus two dots.
        if (t.GetLength() >= 11)
            t = t.Left(9) + "..";
        break;
    }
    case 66:
        t = v == 16 ? CString("Off") : Number("%02lld", v + 1);
        break;
    case 67:
        t = Listed(Entry(Switches67, v));
        break;
    case 68:
        t = v < 1 ? "Disabled" : "Enabled";
        break;
    case 69:
        t = v == 0 ? "Main" : v == 1 ? "Rev." : "M+R";
        break;
    case 70:
        t = Listed(Entry(Modulations, v));
        break;
    case 71:
        // Values from 9 up are named "unknown" and succeed, while a negative value falls out of
        // the list, leaves the text empty and so fails.
        t = v >= 9 ? CString("unknown") : Listed(Entry(ArrangerModes, v));
        break;
    case 72:
        t = Listed(Entry(StyleParts, v));
        break;
    case 77:
        t = Decimal(static_cast<double>(v) * 0.1, 1) + " Hz";
        break;
    case 78:
        t = v < 0 ? Number("%3lld", v) : v == 0 ? CString("  0 ") : Number("+%2lld", v);
        break;
    case 79:
        t = Number("%4lld", v - 100);
        break;
    case 256:
        t = v == 0 ? "Off" : "On";
        break;
    default:
        // False means that the type is not a common one, and the text has not been touched. A
        // known type with an unknown value returns true with an empty text instead, so the caller
        // does not pass it on to a model's formatter.
        return false;
    }
    // The frequency lists get their unit with d = -1 when they gave a text.
    if ((type == 17 || type == 30 || type == 31 || type == 33 || type == 34) && d == -1 && !t.IsEmpty())
        t += " Hz";
    return true;
}

// Value names of the effect display types 0 to 50: an entry count and up to 34 names.
struct EFFECT_VALUE_NAMES {
    // Written by hand beside the names and not checked against them. It sets both the highest
    // value EffectValueRange reports and the last one FormatEffectValue looks up, so it must
    // change with the list. Unused name slots are empty strings.
    int Count;
    char Names[34][32];
};

// The position in the table is the display type, so entries must stay in order and new ones belong
// at the end. The limit 50 is repeated in EffectValueRange and FormatEffectValue and has to grow
// with the table; an entry left out at the end would be zero-filled, with a count of 0 and so a
// maximum of -1.
constexpr EFFECT_VALUE_NAMES EffectValueNames[51] = {
    // 0
    {2, {"200 Hz", "400 Hz"}},
    // 1
    {17, {"200 Hz", "250 Hz", "315 Hz", "400 Hz", "500 Hz", "630 Hz", "800 Hz", "1000 Hz", "1250 Hz",
          "1600 Hz", "2000 Hz", "2500 Hz", "3150 Hz", "4000 Hz", "5000 Hz", "6300 Hz", "8000 Hz"}},
    // 2
    {3, {"2000 Hz", "4000 Hz", "8000 Hz"}},
    // 3
    {5, {"0.5", "1.0", "2.0", "4.0", "8.0"}},
    // 4
    {4, {"Small", "Built-In", "2-Stack", "3 Stack"}},
    // 5
    {4, {" 0 dB", "+6 dB", "+12 dB", "+18 dB"}},
    // 6
    {4, {"1.5:1", "2:1", "4:1", "100:1"}},
    // 7
    {6, {"Room 1", "Room 2", "Stage 1", "Stage 2", "Hall 1", "Hall 2"}},
    // 8
    {3, {"D100:0W", "D50:50W", "D0:100W"}},
    // 9
    {18, {"200 Hz", "250 Hz", "315 Hz", "400 Hz", "500 Hz", "630 Hz", "800 Hz", "1000 Hz", "1250 Hz",
          "1600 Hz", "2000 Hz", "2500 Hz", "3150 Hz", "4000 Hz", "5000 Hz", "6300 Hz", "8000 Hz", "Bypass"}},
    // 10
    {2, {"LPF", "BPF"}},
    // 11
    {2, {"Slow", "Fast"}},
    // 12
    {3, {"Off", "LPF", "HPF"}},
    // 13
    {17, {"200 Hz", "250 Hz", "315 Hz", "400 Hz", "500 Hz", "630 Hz", "800 Hz", "1000 Hz", "1250 Hz",
          "1600 Hz", "2000 Hz", "2500 Hz", "3150 Hz", "4000 Hz", "5000 Hz", "6300 Hz", "8000 Hz"}},
    // 14
    {2, {"Normal", "Inverse"}},
    // 15
    {2, {"Normal", "Cross"}},
    // 16
    {21, {"160 Hz", "200 Hz", "250 Hz", "320 Hz", "400 Hz", "500 Hz", "640 Hz", "800 Hz", "1000 Hz", "1250 Hz",
          "1600 Hz", "2000 Hz", "2500 Hz", "3200 Hz", "4000 Hz", "5000 Hz", "6400 Hz", "8000 Hz", "10000 Hz",
          "12500 Hz", "Bypass"}},
    // 17
    {20, {"50 Hz", "64 Hz", "80 Hz", "100 Hz", "125 Hz", "160 Hz", "200 Hz", "250 Hz", "320 Hz", "400 Hz",
          "500 Hz", "640 Hz", "800 Hz", "1000 Hz", "1250 Hz", "1600 Hz", "2000 Hz", "2500 Hz", "3200 Hz",
          "4000 Hz"}},
    // 18
    {6, {"4000 Hz", "5000 Hz", "6400 Hz", "8000 Hz", "10000 Hz", "12500 Hz"}},
    // 19
    {8, {"Room 1", "Room 2", "Room 3", "Hall 1", "Hall 2", "Plate", "Delay", "Pan Delay"}},
    // 20
    {3, {"Main", "Reverb", "Main + Rev."}},
    // 21
    {2, {"Hz", "Note"}},
    // 22
    {22, {"1/64", "1/64", "1/32T", "1/32", "1/16T", "1/32,", "1/16", "1/8T", "1/16.", "1/8", "1/4T", "1/8.",
          "1/4", "1/2T", "1/4.", "1/2", "1/1T", "1/2.", "1/1", "2/1T", "1/1.", "2/1"}},
    // 23
    {2, {"msec", "Note"}},
    // 24
    {2, {"Off", "On"}},
    // 25
    {2, {"Gate", "Duck"}},
    // 26
    {4, {"Normal", "Reverse", "Sweep 1", "Sweep 2"}},
    // 27: guitar amplifier models
    {13, {"Clean Combo", "Bright Clean", "Warm Crunch", "Blues Drive", "Overdrive", "Tube Overdrive",
          "Distortion", "Heavy Distortion", "Lead Stack", "Fuzz", "Jazz Combo", "Bass Combo", "Acoustic"}},
    // 28
    {3, {"Low", "Middle", "High"}},
    // 29: speaker cabinets
    {16, {"Small 1x8", "Small 1x10", "Small 1x12", "Built-In 1x12", "Built-In 2x10", "Built-In 2x12",
          "Open Back 1x12", "Open Back 2x12", "Closed 2x12", "Stack 4x10", "Stack 4x12", "Vintage 4x12",
          "Modern 4x12", "Bass 1x15", "Bass 4x10", "Bass 8x10"}},
    // 30
    {2, {"Speaker", "Phones"}},
    // 31
    {32, {"16 Hz", "20 Hz", "25 Hz", "32 Hz", "40 Hz", "50 Hz", "63 Hz", "80 Hz", "100 Hz", "125 Hz", "160 Hz",
          "200 Hz", "250 Hz", "315 Hz", "400 Hz", "500 Hz", "630 Hz", "800 Hz", "1000 Hz", "1250 Hz",
          "1600 Hz", "2000 Hz", "2500 Hz", "3150 Hz", "4000 Hz", "5000 Hz", "6300 Hz", "8000 Hz", "10 kHz",
          "12.5 kHz", "15 kHz", ""}},
    // 32
    {6, {"V-1", "V-2", "V-3", "C-1", "C-2", "C-3"}},
    // 33
    {3, {"'50s", "'60s", "'70s"}},
    // 34
    {33, {" ", "16 Hz", "20 Hz", "25 Hz", "32 Hz", "40 Hz", "50 Hz", "63 Hz", "80 Hz", "100 Hz", "125 Hz",
          "160 Hz", "200 Hz", "250 Hz", "315 Hz", "400 Hz", "500 Hz", "630 Hz", "800 Hz", "1000 Hz", "1250 Hz",
          "1600 Hz", "2000 Hz", "2500 Hz", "3150 Hz", "4000 Hz", "5000 Hz", "6300 Hz", "8000 Hz", "10 kHz",
          "12.5 kHz", "15 kHz", "Bypass"}},
    // 35
    {33, {"Bypass", "16 Hz", "20 Hz", "25 Hz", "32 Hz", "40 Hz", "50 Hz", "63 Hz", "80 Hz", "100 Hz", "125 Hz",
          "160 Hz", "200 Hz", "250 Hz", "315 Hz", "400 Hz", "500 Hz", "630 Hz", "800 Hz", "1000 Hz", "1250 Hz",
          "1600 Hz", "2000 Hz", "2500 Hz", "3150 Hz", "4000 Hz", "5000 Hz", "6300 Hz", "8000 Hz", "10 kHz",
          "12.5 kHz", "15 kHz", "Bypass"}},
    // 36
    {4, {"LP", "EP", "SP", "RND"}},
    // 37
    {2, {"Speaker", "Phones"}},
    // 38
    {2, {"50 Hz", "60 Hz"}},
    // 39
    {2, {"White", "Pink"}},
    // 40
    {6, {"S", "M", "L", "S+M", "S+L", "M+L"}},
    // 41
    {5, {"TRI", "SQR", "SIN", "SAW1", "SAW2"}},
    // 42
    {2, {"Legato", "Slash"}},
    // 43
    {1, {"Up"}},
    // 44
    {6, {"4.stage", "8-stage", "12-stage", "16-stage", "20-stage", "24-stage"}},
    // 45
    {2, {"Inverse", "Synchro"}},
    // 46
    {3, {"Wide", "Mid", "Narrow"}},
    // 47
    {9, {"50 Hz", "56 Hz", "63 Hz", "71 Hz", "80 Hz", "90 Hz", "100 Hz", "112 Hz", "125 Hz"}},
    // 48
    {4, {"LPF", "BPF", "HPF", "Notch"}},
    // 49
    {3, {"-12 dB", "-24 dB", "-36 dB"}},
    // 50
    {5, {"a", "e", "i", "o", "u"}},
};

// Note lengths of the tempo-synchronised values 116 to 125.
constexpr const char* NoteLengths[] = {"1/16", "1/8 T", "1/16.", "1/8", "1/4 T", "1/8.", "1/4", "1/2 T", "1/4.", "1/2"};

CString Milliseconds(double value)
{
    return Decimal(value, 1) + " ms";
}

CString Hertz(double value)
{
    return Decimal(value, 2) + " Hz";
}

// The negative effect display types; false leaves the "%d" text (also for v beyond the last
// range of a type).
bool FormatEffectRange(int type, long long v, CString* out)
{
    // On a false return the output is untouched. The stepped types test only upper limits, so a
    // negative v falls into their first formula.
    CString& t = *out;
    const double x = static_cast<double>(v);
    switch (type) {
    case -1:
        t = Number("%3lld", v);
        return true;
    case -2:
        t = v == 64 ? CString("  C") : v > 64 ? Number("R%2lld", v - 64) : Number("L%2lld", 64 - v);
        return true;
    case -3:
        t = v == 15 ? CString("  0 dB") : v > 15 ? Number("+%lld dB", v - 15) : Number("-%lld dB", 15 - v);
        return true;
    case -4:
        // The step grows with the value, and each piece starts where the last one ended: 50 gives
        // 5.0 ms, 60 gives 10.0 ms, 100 gives 50.0 ms and 125 gives 100.0 ms. Changing one formula
        // means checking its neighbours at the joint.
        if (v <= 50)
            t = Milliseconds(0.1 * x);
        else if (v <= 60)
            t = Milliseconds(0.5 * (x - 50) + 5);
        else if (v <= 100)
            t = Number("%lld.0 ms", v - 50);
        else if (v <= 125)
            t = Number("%lld.0 ms", 2 * v - 150);
        else
            return false;
        return true;
    case -5:
        // Steps of 10, 20 and 100 Hz that meet at 300 Hz (v = 20) and 1000 Hz (v = 55), running
        // from 100 Hz at 0 to 8000 Hz at 125.
        if (v <= 20)
            t = Number("%lld Hz", 10 * v + 100);
        else if (v <= 55)
            t = Number("%lld Hz", 20 * v - 100);
        else if (v <= 125)
            t = Number("%lld Hz", 100 * v - 4500);
        else
            return false;
        return true;
    case -8:
        // Steps of 0.05, 0.1 and 0.5 Hz: 0 gives 0.05 Hz, 99 gives 5.00 Hz, 119 gives 7.00 Hz and
        // 125 gives 10.00 Hz.
        if (v <= 99)
            t = Hertz(0.05 * x + 0.05);
        else if (v <= 119)
            t = Hertz(0.1 * (x - 99) + 5);
        else if (v <= 125)
            t = Hertz(0.5 * (x - 119) + 7);
        else
            return false;
        return true;
    case -9:
        // The rate runs from 0.10 Hz at 0 through 8.00 Hz at 79 and 14.00 Hz at 109 to 20.00 Hz at
        // 115. From 116 the value is a note length, and the tests before it guarantee that v - 116
        // is a valid index from 0 to 9.
        if (v <= 79)
            t = Hertz(0.1 * x + 0.1);
        else if (v <= 109)
            t = Hertz(0.2 * (x - 79) + 8);
        else if (v <= 115)
            t = Hertz(x - 95);
        else if (v <= 125)
            t = NoteLengths[v - 116];
        else
            return false;
        return true;
    case -10:
        // %lld writes the minus sign and the zero by itself; only positive results need the plus
        // added. Types -11 and -12 work the same way.
        t = v <= 64 ? Number("%lld", v - 64) : Number("+%lld", v - 64);
        return true;
    case -11:
        // Zero lies at 49, so 50 is the first value with a plus: "+2%".
        t = v < 50 ? Number("%lld%%", 2 * v - 98) : Number("+%lld%%", 2 * v - 98);
        return true;
    case -12:
        t = v <= 20 ? Number("%lld", v - 20) : Number("+%lld", v - 20);
        return true;
    case -13:
        t = Number("%lld", 2 * v);
        t += '\xB0';  // the degree sign of the 8-bit code page
        return true;
    case -14:
        // Starts like type -4 but climbs faster after 40.0 ms at 90: steps of 10 ms reach 300.0 ms
        // at 116, then steps of 20 ms reach 500.0 ms at 126.
        if (v <= 50)
            t = Milliseconds(0.1 * x);
        else if (v <= 60)
            t = Milliseconds(0.5 * (x - 50) + 5);
        else if (v <= 90)
            t = Number("%lld.0 ms", v - 50);
        else if (v <= 116)
            t = Number("%lld.0 ms", 10 * (v - 86));
        else if (v <= 126)
            t = Number("%lld.0 ms", 20 * (v - 101));
        else
            return false;
        return true;
    case -15:
        // 200 ms at 0, 550 ms at 70 and 1000 ms at 115; from 116 on the note lengths take over, as
        // in type -9.
        if (v <= 70)
            t = Number("%lld ms", 5 * v + 200);
        else if (v <= 115)
            t = Number("%lld ms", 10 * v - 150);
        else if (v <= 125)
            t = NoteLengths[v - 116];
        else
            return false;
        return true;
    case -16:
        t = Number("%lld", v + 1);
        return true;
    case -17:
        t = Number("%lld dB", v - 36);
        return true;
    case -18:
        t = Hertz(0.05 * x);
        return true;
    case -19:
        t = Number("%lld ms", 5 * v);
        return true;
    case -20:
        t = Number("%3lld", v - 127);
        return true;
    case -21:
        t = Hertz(0.1 * (x + 1));
        return true;
    case -22:
        t = Number("%lld ms", v);
        return true;
    case -23:
        // Two numbers go into this text, so it cannot use Number. The shares add up to 100: 30
        // gives "D070:030W".
        t.Format("D%03lld:%03lldW", 100 - v, v);
        return true;
    case -24:
        t.Format("A%03lld:%03lldB", 100 - v, v);
        return true;
    case -25:
        t = Number("%lld semi", v - 24);
        return true;
    case -26:
        // Two cents a step around 50: 0 gives -100, 50 gives 0 and 100 gives 100, without a plus
        // sign.
        t = Number("%lld cent", 2 * v - 100);
        return true;
    case -27:
        t = Number("%3lld", v - 100);
        return true;
    case -28:
        t = Number("%3lld", v - 60);
        return true;
    case -29:
        t = Number("%lld dB", v);
        return true;
    default:
        return false;
    }
}

bool IsArranger(int typeId)
{
    return typeId >= 1 && typeId <= 3;
}

} // namespace

// The common types come first, so a model's formatter is never asked about a type that
// FormatCommon knows.
bool FormatParameterValue(const PARAMETER_TEXT_SOURCE& instrument, int type, int v, int d, CString* text, int b)
{
    CString made;
    bool result = true;
    if (FormatCommon(instrument, type, v, d, b, &made)) {
        // The one way to a false result. Once FormatCommon has declined the type, the result stays
        // true, because the number fallback can always make a text.
        result = !made.IsEmpty();
    } else {
        bool done = false;
        // The two formatters exclude each other by type id. An instrument that is neither, or
        // whose callback is empty, drops through to the plain number.
        if (IsArranger(instrument.TypeId) && instrument.ArrangerFormat)
            done = instrument.ArrangerFormat(type, v, d, &made);
        if (!done && instrument.TypeId == 0 && instrument.SoundModuleFormat)
            done = instrument.SoundModuleFormat(type, v, d, &made);
        if (!done)
            made.Format("%03d", v);
    }
    // Written on failure as well, so the caller's old text is replaced by an empty one. A null
    // pointer asks for the result alone.
    if (text)
        *text = made;
    return result;
}

void EffectValueRange(int type, int* minimum, int* maximum)
{
    // Holds for the types not listed below, including numbers above 50. For type -10, for example,
    // 0 to 127 reads as -64 to +63.
    int high = 127;
    if (type >= 0 && type <= 50) {
        // Values count from 0, so the 17 names of type 1 give a maximum of 16.
        high = EffectValueNames[type].Count - 1;
    } else {
        switch (type) {
        case -3:
            high = 30;  // -15 to +15 dB
            break;
        case -4:
        case -5:
        case -8:
        case -9:
        case -15:
            // One step further and FormatEffectRange would return false, leaving the bare number
            // on show.
            high = 125;  // the last value the type names
            break;
        case -14:
            high = 126;
            break;
        case -11:
            high = 98;  // -98 % to +98 %
            break;
        case -12:
            high = 40;  // -20 to +20
            break;
        case -13:
            high = 90;  // 0 to 180 degrees
            break;
        case -23:
        case -24:
        case -26:
            // For the two balance types a value above 100 would turn the first share, 100 - v,
            // negative.
            high = 100;
            break;
        case -25:
            high = 48;  // -24 to +24 semitones
            break;
        default:
            break;
        }
    }
    if (minimum)
        *minimum = 0;
    if (maximum)
        *maximum = high;
}

CString FormatEffectValue(int type, int v, CString* text)
{
    CString made;
    // The bare number is made first and replaced only on success, so a type above 50 or a value
    // outside the names or ranges still shows something readable.
    made.Format("%d", v);
    if (type >= 0 && type <= 50) {
        const EFFECT_VALUE_NAMES& names = EffectValueNames[type];
        if (v >= 0 && v < names.Count)
            made = names.Names[v];
    } else if (type < 0) {
        CString ranged;
        if (FormatEffectRange(type, v, &ranged))
            made = ranged;
    }
    if (text)
        *text = made;
    // Returned as well as stored, so a caller may use either one and leave the pointer null.
    return made;
}
