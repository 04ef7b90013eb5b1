/*
 * Checks the display texts for instrument parameters and effect values against tables of inputs
 * and exact strings, padding included. FormatParameterValue takes a description of the instrument,
 * whose optional callbacks supply names and model-specific texts, and reports whether a text was
 * made. FormatEffectValue needs just a type and a value, and gives its text both as result and
 * through a pointer. The texts with decimals sit in a function of their own, because they run
 * twice: in the C locale and under one with a decimal comma.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/instruments/ParameterValueText.h"
#include "tests/support/TempFolder.h"

namespace {

// Values for TypeId, which decides whose formatter is asked: 2 leads to ArrangerFormat, 0 to
// SoundModuleFormat, and -1 is used for the texts common to the instruments.
constexpr int GeneralMidi = -1;
constexpr int SoundModule = 0;
constexpr int Arranger = 2;

// Sets nothing but the type; the callbacks keep their defaults until a test assigns them.
PARAMETER_TEXT_SOURCE Instrument(int typeId)
{
    PARAMETER_TEXT_SOURCE source;
    source.TypeId = typeId;
    return source;
}

// The tables list b before the text, while the call takes it last, after the output pointer. The
// meaning of d depends on the type: -1 asks for the unit in frequency lists, a key number marks
// that note, and for type 65 it is the group to look the name up in.
struct ParameterCase {
    int type;
    int v;
    int d;
    int b;
    const char* text;
    bool made;
};

void ExpectParameterTexts(const PARAMETER_TEXT_SOURCE& instrument, std::initializer_list<ParameterCase> cases)
{
    for (const ParameterCase& c : cases) {
        // Starting from a text that no case expects shows that the function replaces it even when
        // it fails: a row with "" and false demands an emptied string.
        CString text = "stale";
        const bool made = FormatParameterValue(instrument, c.type, c.v, c.d, &text, c.b);
        EXPECT_EQ(std::string(text), c.text) << "type " << c.type << " value " << c.v << " d " << c.d;
        // Checked apart from the text, since a placeholder such as "---------" still counts as
        // made, while an empty text from a list that ends earlier does not.
        EXPECT_EQ(made, c.made) << "type " << c.type << " value " << c.v;
    }
}

struct EffectCase {
    int type;
    int v;
    const char* text;
};

void ExpectEffectTexts(std::initializer_list<EffectCase> cases)
{
    for (const EffectCase& c : cases) {
        CString text = "stale";
        // The returned string and the one behind the pointer must agree, so both are compared.
        const CString result = FormatEffectValue(c.type, c.v, &text);
        EXPECT_EQ(std::string(text), c.text) << "type " << c.type << " value " << c.v;
        EXPECT_EQ(std::string(result), c.text) << "type " << c.type << " value " << c.v;
    }
}

// The texts with decimals, checked in the C locale and again under a German numeric locale.
void ExpectDecimalTexts()
{
    // Type 77 counts in tenths: 15 gives 1.5 Hz.
    ExpectParameterTexts(Instrument(GeneralMidi), {
        {77, 15, 0, 0, "1.5 Hz", true},
        {77, 0, 0, 0, "0.0 Hz", true},
        {77, 127, 0, 0, "12.7 Hz", true},
    });
    // Several scales change their step on the way, and the values sit at those joints. Type -4
    // goes up by 0.1 ms to 5.0 at 50, then by 0.5, so 51 gives 5.5 and 60 gives 10.0. Type -8
    // starts at 0.05 Hz and reaches 5.00 at 99, from where the step is 0.1 and later 0.5.
    ExpectEffectTexts({
        {-4, 0, "0.0 ms"}, {-4, 37, "3.7 ms"}, {-4, 51, "5.5 ms"}, {-4, 60, "10.0 ms"},
        {-8, 0, "0.05 Hz"}, {-8, 1, "0.10 Hz"}, {-8, 99, "5.00 Hz"}, {-8, 100, "5.10 Hz"}, {-8, 120, "7.50 Hz"},
        {-8, 125, "10.00 Hz"},
        {-9, 0, "0.10 Hz"}, {-9, 79, "8.00 Hz"}, {-9, 80, "8.20 Hz"}, {-9, 109, "14.00 Hz"}, {-9, 112, "17.00 Hz"},
        {-14, 55, "7.5 ms"}, {-18, 20, "1.00 Hz"}, {-18, 3, "0.15 Hz"}, {-21, 9, "1.00 Hz"}, {-21, 0, "0.10 Hz"},
    });
}

// LC_NUMERIC switched to a German locale (decimal comma) while the object lives: the system's
// own, or one made with localedef in a test folder. Name() is empty when none can be had.
class GermanNumericLocale {
public:
    GermanNumericLocale()
    {
        // A null locale asks for the current setting without changing it. The answer is copied at
        // once, because later setlocale calls may overwrite the string it points to.
        const char* previous = std::setlocale(LC_NUMERIC, nullptr);
        m_Previous = previous ? previous : "C";
        // The spelling of the name differs between systems; the first one accepted is used and
        // nothing has to be generated.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE@euro", "de_DE"}) {
            if (std::setlocale(LC_NUMERIC, name)) {
                m_Name = name;
                return;
            }
        }
        const std::string folder = m_Folder.Path() + "/locales";
        std::filesystem::create_directories(folder);
        // The quotes keep a folder path with spaces in one piece, and the output is discarded so
        // that it does not mix with the test log.
        const std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
        [[maybe_unused]] int status = std::system(command.c_str());  // warnings give a status of 1
        // Whether localedef worked is judged by the folder it creates, as its status is not
        // conclusive. Without the folder m_Name stays empty and the test is skipped.
        if (!std::filesystem::exists(folder + "/de_DE.UTF-8"))
            return;
        ::setenv("LOCPATH", folder.c_str(), 1);
        // Remembered so that the destructor removes LOCPATH just when it was set here. The
        // variable has to be in place before the next setlocale, which searches that folder for
        // the locale.
        m_LocPath = true;
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            m_Name = "de_DE.UTF-8 (generated)";
    }
    // The locale belongs to the whole process, so leaving it switched would put decimal commas
    // into tests that run later.
    ~GermanNumericLocale()
    {
        std::setlocale(LC_NUMERIC, m_Previous.c_str());
        if (m_LocPath)
            ::unsetenv("LOCPATH");
    }
    const std::string& Name() const { return m_Name; }

private:
    // As a member, the folder outlives the destructor's body, so a generated locale is still on
    // disk while the previous one is being restored.
    TempFolder m_Folder{"locale"};
    std::string m_Previous;
    std::string m_Name;
    bool m_LocPath = false;
};

} // namespace

TEST(FormatParameterValue, CommonTypes)
{
    // Two kinds of failure appear in the rows. Most lists of names give an empty text and false
    // beyond their end, like type 17 from value 17 on, whereas some types show a placeholder and
    // return true, like type 3 with "---". Padding is part of the text and can change within a
    // type: type 36 gives " -10" for 54 but "   -9" for 55. In note names key 60 is C 4, as 60 /
    // 12 - 1 = 4, and the number in brackets appears when d equals the key.
    ExpectParameterTexts(Instrument(GeneralMidi), {
        // Signed distance from the type number.
        {0, 0, 0, 0, "   0  ", true}, {0, 5, 0, 0, "+05 ", true}, {0, -3, 0, 0, "-03 ", true},
        {64, 70, 0, 0, "+06 ", true}, {64, 60, 0, 0, "-04 ", true}, {128, 128, 0, 0, "   0  ", true},
        {128, 0, 0, 0, "-128 ", true},
        {2, 0, 0, 0, "01", true}, {2, 15, 0, 0, "16", true},
        {3, -1, 0, 0, "SYS", true}, {3, 0, 0, 0, "01", true}, {3, 15, 0, 0, "16", true}, {3, 16, 0, 0, "---", true},
        {5, 2, 0, 0, "  1", true}, {5, 8, 0, 0, "  2", true}, {5, 114, 0, 0, "  A ", true},
        {5, 116, 0, 0, "  B ", true}, {5, 118, 0, 0, "  C", true}, {5, 3, 0, 0, "-----", true},
        // Pan.
        {14, 0, 0, 0, "L64", true}, {14, 63, 0, 0, "L01", true}, {14, 64, 0, 0, " C ", true},
        {14, 127, 0, 0, "R63", true},
        {15, 15, 0, 0, "   0", true}, {15, 20, 0, 0, "+05", true}, {15, 3, 0, 0, "-12", true},
        // Frequency lists: units only with d = -1 and a text.
        {17, 0, -1, 0, " 200 Hz", true}, {17, 9, -1, 0, "1690 Hz", true}, {17, 9, 0, 0, "1690", true},
        {17, 16, -1, 0, "8000 Hz", true}, {17, 17, -1, 0, "", false}, {17, 20, -1, 0, "", false},
        {17, -1, -1, 0, "", false}, {30, 3, 0, 0, " 400", true},
        {31, 0, -1, 0, " 50 Hz", true}, {31, 7, -1, 0, "400 Hz", true}, {31, 8, -1, 0, "", false},
        {33, 9, 0, 0, "800", true}, {33, 10, -1, 0, "", false},
        {34, 10, -1, 0, "12000 Hz", true}, {34, 11, -1, 0, "", false},
        {19, 0, 0, 0, "0.5", true}, {32, 4, 0, 0, "8.0", true}, {19, 5, 0, 0, "", false},
        {20, 15, -1, 0, "   0 dB", true}, {20, 18, 0, 0, "+3", true}, {20, 10, -1, 0, "-5 dB", true},
        {21, 0, 0, 0, "Flat", true}, {21, 6, 0, 0, "User defined", true}, {21, 7, 0, 0, "", false},
        {23, 0, 0, 0, "Hard Comp", true}, {23, 4, 0, 0, "High Boost", true}, {23, -1, 0, 0, "", false},
        {24, 5, 0, 0, "  5 ms", true}, {24, 1000, 0, 0, "1000 ms", true},
        {26, 36, 0, 0, " 0 dB", true}, {26, 0, 0, 0, "-36 dB", true},
        {27, 0, 0, 0, "1:1.0", true}, {27, 13, 0, 0, "1:INF", true}, {27, 14, 0, 0, "", false},
        {28, 30, 0, 0, " 6 dB", true}, {29, 3, 0, 0, "5000", true},
        {36, 0, 0, 0, " -64", true}, {36, 54, 0, 0, " -10", true}, {36, 55, 0, 0, "   -9", true},
        {36, 63, 0, 0, "   -1", true}, {36, 64, 0, 0, "    0", true}, {36, 65, 0, 0, "   +1", true},
        {36, 73, 0, 0, "   +9", true}, {36, 74, 0, 0, " +10", true}, {36, 127, 0, 0, " +63", true},
        {37, 0, 0, 0, "Auto", true}, {37, 1, 0, 0, " ON", true}, {37, 2, 0, 0, " OFF", true},
        {39, 0, 0, 0, "Mono", true}, {39, 2, 0, 0, "Tone", true}, {39, 3, 0, 0, "", false},
        {40, 0, 0, 0, "OFF", true}, {40, 1, 0, 0, " ON", true}, {40, 3, 0, 0, "", false},
        {41, 64, 0, 0, "Full", true}, {41, 5, 0, 0, "05", true},
        {44, 0, 0, 0, "Duet", true}, {44, 17, 0, 0, "Octave 2", true}, {44, 18, 0, 0, "", false},
        {45, 0, 0, 0, "Song", true}, {45, 2, 0, 0, "  All", true}, {45, 3, 0, 0, "", false},
        // Note names; the key d is marked.
        {46, 60, 0, 0, "C 4", true}, {46, 60, 60, 0, "C 4(060)", true}, {58, 61, -1, 0, "C#4", true},
        {58, 0, 0, 0, "C -1(000)", true}, {46, 127, 0, 0, "G 9", true}, {46, 128, 128, 0, "", false},
        {47, 2, 0, 0, " 30", true},
        {51, 1, 0, 0, "CC", true}, {51, 0, 0, 0, "SE", true}, {51, 0, 0, 1, "Sys-Ex", true},
        {52, 1, 0, 0, "1", true}, {52, 5, 0, 0, "5", true}, {52, 0, 0, 0, "", false}, {52, 6, 0, 0, "", false},
        {53, 1, 0, 0, "1: Below Std", true}, {53, 5, 0, 0, "5: Excellent", true}, {53, 6, 0, 0, "", false},
        {54, 5, 0, 0, " 5", true},
        {55, 25, 0, 0, "25", true}, {57, 128, 0, 0, "  128", true}, {57, 7, 0, 0, "  007", true},
        {59, 0, 0, 0, "Set 1", true}, {59, 7, 0, 0, "Set 8", true}, {59, 8, 0, 0, "--------", true},
        {60, 0, 0, 0, "Off", true}, {60, 96, 0, 0, "PB", true}, {60, 97, 0, 0, "AT", true},
        {60, 98, 0, 0, "S1", true}, {60, 101, 0, 0, "S4", true}, {60, 5, 0, 0, "05", true},
        {60, 102, 0, 0, "102", true},
        {61, 0, 0, 0, "  OFF", true}, {61, 1, 0, 0, "CC 01: Modulation", true}, {61, 2, 0, 0, "CC 02: Breath", true},
        {61, 4, 0, 0, "CC 04: Foot Pedal", true}, {61, 96, 0, 0, "Pitch Bender", true},
        {61, 97, 0, 0, "Aftertouch", true}, {61, 7, 0, 0, "Controller 07", true},
        {61, 98, 0, 0, "Controller 98", true},
        {62, 2, 0, 0, "CC 02: Breath", true}, {62, 98, 0, 0, "System Ctrl 1", true},
        {62, 101, 0, 0, "System Ctrl 4", true}, {62, 7, 0, 0, "CC 07 (Volume)", true},
        {62, 70, 0, 0, "CC 70 (Sound Ctrl 1 Var)", true}, {62, 200, 0, 0, "CC 200 (UNKNOWN)", true},
        {63, 0, 0, 0, "System Ctrls", true}, {63, 1, 0, 0, "Individ. Ctrls", true}, {63, 2, 0, 0, "Unknown", true},
        {65, 3, 1, 0, "  OFF", true},
        {66, 16, 0, 0, "Off", true}, {66, 0, 0, 0, "01", true}, {66, 15, 0, 0, "16", true},
        {67, 0, 0, 0, "OFF", true}, {67, 2, 0, 0, "On 2", true}, {67, 4, 0, 0, "ON 4", true}, {67, 5, 0, 0, "", false},
        {68, 0, 0, 0, "Disabled", true}, {68, -1, 0, 0, "Disabled", true}, {68, 1, 0, 0, "Enabled", true},
        {69, 0, 0, 0, "Main", true}, {69, 1, 0, 0, "Rev.", true}, {69, 2, 0, 0, "M+R", true},
        {70, 0, 0, 0, "Off", true}, {70, 7, 0, 0, "Volume Dw", true}, {70, 8, 0, 0, "", false},
        {71, 0, 0, 0, "Standard", true}, {71, 8, 0, 0, "Easy", true}, {71, 9, 0, 0, "unknown", true},
        {71, -1, 0, 0, "", false},
        {72, 0, 0, 0, "----------", true}, {72, 1, 0, 0, "ACC 1", true}, {72, 4, 0, 0, "", false},
        {72, 6, 0, 0, "", false}, {72, 10, 0, 0, "DRUMS", true}, {72, 11, 0, 0, "", false},
        {78, -5, 0, 0, " -5", true}, {78, 0, 0, 0, "  0 ", true}, {78, 7, 0, 0, "+ 7", true},
        {79, 100, 0, 0, "   0", true}, {79, 0, 0, 0, "-100", true},
        {256, 0, 0, 0, "Off", true}, {256, 2, 0, 0, "On", true},
    });
}

TEST(FormatParameterValue, DelayTimes)
{
    // The form changes twice: up to 65 the time is in milliseconds, from 66 in seconds with three
    // decimals, and 100 has two decimals and a space. Outside 0 to 100 there is no text.
    ExpectParameterTexts(Instrument(GeneralMidi), {
        {25, 0, 0, 0, "  50 ms", true}, {25, 1, 0, 0, "52 ms", true}, {25, 2, 0, 0, "55 ms", true},
        {25, 3, 0, 0, "  57 ms", true}, {25, 15, 0, 0, "100 ms", true}, {25, 37, 0, 0, "275 ms", true},
        {25, 39, 0, 0, "301 ms", true}, {25, 65, 0, 0, "998 ms", true}, {25, 66, 0, 0, "1.045s", true},
        {25, 99, 0, 0, "4.775s", true}, {25, 100, 0, 0, "5.00 s", true}, {25, 101, 0, 0, "", false},
        {25, -1, 0, 0, "", false},
    });
    // v 38 lies between its neighbours and has their form.
    CString text;
    ASSERT_TRUE(FormatParameterValue(Instrument(GeneralMidi), 25, 38, 0, &text));
    // Has to hold before the next line, since substr throws when its start lies beyond the end of
    // the string.
    ASSERT_EQ(text.GetLength(), 6);
    EXPECT_EQ(std::string(text).substr(3), " ms");
    // atoi stops at the space before the unit. The bounds are the times for 37 and 39.
    const int ms = std::atoi(text);
    EXPECT_GT(ms, 275);
    EXPECT_LT(ms, 301);
}

TEST(FormatParameterValue, InstrumentLookUpsAndModels)
{
    PARAMETER_TEXT_SOURCE gm = Instrument(GeneralMidi);
    int asked = -1;
    // The key packs three numbers into one int, 8 bits apart: 5, 1 and 2 make 131333. The callback
    // notes the key it was last asked for and knows this one sound, so other keys lead to the
    // dashes.
    gm.FindSoundName = [&asked](int key, CString* name) {
        asked = key;
        if (key != (5 | 1 << 8 | 2 << 16))
            return false;
        *name = "Bright Piano";
        return true;
    };
    // Answers for group 3 alone. The names have 6, 10, 11 and 12 characters, to find the length at
    // which they are shortened.
    gm.MfxTypeName = [](int group, int type, CString* name) {
        if (group != 3)
            return false;
        *name = type == 1 ? "Chorus" : type == 2 ? "TenLetters" : type == 3 ? "Eleven Char" : "Twelve Chars";
        return true;
    };
    // Ten characters fit; a longer name keeps its first nine and gets two dots. Group -3 finds the
    // same names as 3, so the sign of d is dropped before the callback is asked. Value 0 and a
    // refused lookup both read "  OFF". A type without a form of its own is shown as a number with
    // at least three digits.
    ExpectParameterTexts(gm, {
        {48, 5 | 1 << 8 | 2 << 16, 0, 0, "Bright Piano", true},
        {49, 6 | 1 << 8 | 2 << 16, 0, 0, "---------", true},
        {48, 0x85 | 1 << 8, 0, 0, "---------", true},
        {48, -1, 0, 0, "---------", true},
        {65, 0, 3, 0, "  OFF", true},
        {65, 1, 3, 0, "Chorus", true},
        {65, 1, -3, 0, "Chorus", true},
        {65, 2, 3, 0, "TenLetters", true},
        {65, 3, 3, 0, "Eleven Ch..", true},
        {65, 4, -3, 0, "Twelve Ch..", true},
        {65, 1, 2, 0, "  OFF", true},
        // An unknown type on a GM instrument.
        {1, 7, 0, 0, "007", true},
        {300, 42, 0, 0, "042", true},
        {-5, 1234, 0, 0, "1234", true},
    });
    CString text;
    FormatParameterValue(gm, 48, 0x85 | 1 << 8, 0, &text);
    // The last key asked for is still the one from the table's second row. Neither 0x85 nor -1,
    // which have bit 7 of the lowest byte set, reached the callback.
    EXPECT_EQ(asked, 6 | 1 << 8 | 2 << 16) << "an unset program is not looked up";
    // The output pointer may be null; the result still tells whether there is a text. The second
    // call is true because the dashes count as one.
    EXPECT_FALSE(FormatParameterValue(Instrument(GeneralMidi), 17, 40, -1, nullptr));
    EXPECT_TRUE(FormatParameterValue(Instrument(GeneralMidi), 48, 5, 0, nullptr));

    // The models: the arranger's formatter for an arranger, the sound module's for the module.
    int arrangerAsked = 0;
    int moduleAsked = 0;
    // Handles type 16 and refuses the rest, which sends the caller back to the common texts. The
    // "?" would show up if d did not arrive as -1.
    auto arranger = [&arrangerAsked](int type, int v, int d, CString* out) {
        ++arrangerAsked;
        if (type != 16)
            return false;
        out->Format("%d Hz%s", 90 * v, d == -1 ? "" : "?");
        return true;
    };
    auto module = [&moduleAsked](int type, int v, int, CString* out) {
        ++moduleAsked;
        if (type != 38)
            return false;
        out->Format("M%d", v);
        return true;
    };
    // Both instruments get both callbacks, so it is the type id that has to pick the right one;
    // the counters would betray a call to the other.
    PARAMETER_TEXT_SOURCE ql = Instrument(Arranger);
    ql.ArrangerFormat = arranger;
    ql.SoundModuleFormat = module;
    PARAMETER_TEXT_SOURCE cantara = Instrument(SoundModule);
    cantara.ArrangerFormat = arranger;
    cantara.SoundModuleFormat = module;
    ExpectParameterTexts(ql, {
        {16, 2, -1, 0, "180 Hz", true},
        {38, 5, 0, 0, "005", true},
        {55, 25, 0, 0, "25", true},
        {14, 64, 0, 0, " C ", true},
    });
    // Two calls for four rows: type 16 is answered and type 38 refused, which gives "005". Types
    // 55 and 14 have common texts and do not ask.
    EXPECT_EQ(arrangerAsked, 2);
    EXPECT_EQ(moduleAsked, 0);
    // The sound module has special texts that its callback here does not supply: " T" for 25 under
    // type 55 and "Tone" for 128 under type 57. The values just below them keep the ordinary
    // number.
    ExpectParameterTexts(cantara, {
        {38, 5, 0, 0, "M5", true},
        {16, 2, -1, 0, "002", true},
        {55, 25, 0, 0, " T", true},
        {55, 24, 0, 0, "24", true},
        {57, 128, 0, 0, "Tone", true},
        {57, 127, 0, 0, "  127", true},
    });
    EXPECT_EQ(arrangerAsked, 2);
    EXPECT_EQ(moduleAsked, 2);
}

TEST(FormatEffectValue, NamedValues)
{
    // The value is an index into the list of its type. One outside the list, negative ones
    // included, is shown as the plain number: type 0 has two entries, so 2 gives "2" and -1 gives
    // "-1". An entry that is itself empty or blank, as 31 under type 31, is shown as it is.
    ExpectEffectTexts({
        {0, 0, "200 Hz"}, {0, 1, "400 Hz"}, {0, 2, "2"}, {0, -1, "-1"},
        {1, 16, "8000 Hz"}, {1, 17, "17"},
        {3, 0, "0.5"}, {5, 0, " 0 dB"}, {6, 3, "100:1"}, {8, 1, "D50:50W"},
        {9, 17, "Bypass"}, {16, 20, "Bypass"}, {17, 19, "4000 Hz"}, {18, 5, "12500 Hz"},
        {19, 7, "Pan Delay"}, {20, 2, "Main + Rev."},
        {22, 0, "1/64"}, {22, 5, "1/32,"}, {22, 21, "2/1"}, {22, 22, "22"},
        {26, 3, "Sweep 2"},
        {27, 12, "Acoustic"}, {27, 13, "13"},
        {29, 0, "Small 1x8"}, {29, 15, "Bass 8x10"}, {29, 16, "16"},
        {31, 30, "15 kHz"}, {31, 31, ""}, {31, 32, "32"},
        {34, 0, " "}, {34, 32, "Bypass"}, {34, 33, "33"}, {35, 0, "Bypass"}, {35, 29, "10 kHz"},
        {36, 3, "RND"}, {40, 5, "M+L"}, {41, 4, "SAW2"},
        {43, 0, "Up"}, {43, 1, "1"},
        {44, 0, "4.stage"}, {47, 8, "125 Hz"}, {49, 2, "-36 dB"},
        {50, 0, "a"}, {50, 4, "u"}, {50, 5, "5"},
        {51, 0, "0"}, {200, 7, "7"},
    });
    // Every count fits its table, and an entry beyond it keeps the number.
    const int counts[51] = {2, 17, 3,  5,  4,  4, 4, 6, 3, 18, 2, 2, 3, 17, 2, 2, 21, 20, 6, 8, 3, 2, 22, 2, 2, 2,
                            4, 13, 3, 16, 2, 32, 6, 3, 33, 33, 4, 2, 2, 2, 6, 5, 2, 1, 6, 2, 3, 9, 4, 3, 5};
    // Probes both sides of each list's end. For type 0 the count is 2, so index 2 must give "2"
    // and index 1 a text. A list that grows or shrinks needs its count changed here too.
    for (int type = 0; type <= 50; ++type) {
        EXPECT_EQ(std::string(FormatEffectValue(type, counts[type])), std::to_string(counts[type])) << type;
        if (type != 31) {  // its last entry is empty
            EXPECT_FALSE(FormatEffectValue(type, counts[type] - 1).IsEmpty()) << type;
        }
    }
}

TEST(FormatEffectValue, Ranges)
{
    // Negative types compute their text from the value. Rows sit on both sides of a change of
    // step: type -5 goes by 10 Hz up to 300 at 20, by 20 Hz up to 1000 at 55, then by 100 Hz.
    // Types -9 and -15 turn from Hz or ms into note lengths at 116. Past the end of a scale, and
    // for types without one, the number itself appears. The degree sign is the single byte B0.
    ExpectEffectTexts({
        {-1, 5, "  5"}, {-1, 127, "127"},
        {-2, 0, "L64"}, {-2, 63, "L 1"}, {-2, 64, "  C"}, {-2, 65, "R 1"}, {-2, 127, "R63"},
        {-3, 15, "  0 dB"}, {-3, 20, "+5 dB"}, {-3, 0, "-15 dB"},
        {-4, 50, "5.0 ms"}, {-4, 61, "11.0 ms"}, {-4, 100, "50.0 ms"}, {-4, 101, "52.0 ms"},
        {-4, 125, "100.0 ms"}, {-4, 126, "126"},
        {-5, 0, "100 Hz"}, {-5, 20, "300 Hz"}, {-5, 21, "320 Hz"}, {-5, 55, "1000 Hz"}, {-5, 56, "1100 Hz"},
        {-5, 125, "8000 Hz"}, {-5, 126, "126"},
        {-6, 5, "5"}, {-7, 5, "5"},
        {-8, 126, "126"},
        {-9, 110, "15.00 Hz"}, {-9, 115, "20.00 Hz"}, {-9, 116, "1/16"}, {-9, 117, "1/8 T"}, {-9, 118, "1/16."},
        {-9, 119, "1/8"}, {-9, 120, "1/4 T"}, {-9, 121, "1/8."}, {-9, 122, "1/4"}, {-9, 123, "1/2 T"},
        {-9, 124, "1/4."}, {-9, 125, "1/2"}, {-9, 126, "126"},
        {-10, 0, "-64"}, {-10, 64, "0"}, {-10, 65, "+1"},
        {-11, 0, "-98%"}, {-11, 49, "0%"}, {-11, 50, "+2%"}, {-11, 127, "+156%"},
        {-12, 20, "0"}, {-12, 21, "+1"}, {-12, 0, "-20"},
        {-13, 45, "90\xB0"}, {-13, 0, "0\xB0"},
        {-14, 50, "5.0 ms"}, {-14, 90, "40.0 ms"}, {-14, 91, "50.0 ms"}, {-14, 116, "300.0 ms"},
        {-14, 117, "320.0 ms"}, {-14, 126, "500.0 ms"}, {-14, 127, "127"},
        {-15, 0, "200 ms"}, {-15, 70, "550 ms"}, {-15, 71, "560 ms"}, {-15, 115, "1000 ms"}, {-15, 116, "1/16"},
        {-15, 125, "1/2"}, {-15, 126, "126"},
        {-16, 0, "1"}, {-17, 36, "0 dB"}, {-17, 0, "-36 dB"}, {-18, 0, "0.00 Hz"}, {-19, 3, "15 ms"},
        {-20, 127, "  0"}, {-20, 0, "-127"}, {-22, 7, "7 ms"},
        {-23, 30, "D070:030W"}, {-24, 100, "A000:100B"}, {-24, 0, "A100:000B"},
        {-25, 24, "0 semi"}, {-25, 0, "-24 semi"}, {-26, 50, "0 cent"}, {-26, 100, "100 cent"},
        {-27, 100, "  0"}, {-28, 60, "  0"}, {-29, 3, "3 dB"},
        {-30, 3, "3"}, {-1000, 9, "9"},
    });
    // Wide values never overflow.
    EXPECT_EQ(std::string(FormatEffectValue(-13, 2147483647)), "4294967294\xB0");
    // Type -16 adds 1 to the value, which for the largest 32-bit int needs a wider type.
    EXPECT_EQ(std::string(FormatEffectValue(-16, 2147483647)), "2147483648");
    CString text;
    EXPECT_TRUE(FormatParameterValue(Instrument(GeneralMidi), 29, 2147483647, 0, &text));
    // Type 29 shows (v + 2) * 1000, so 3 gives 5000 and the largest int gives 2147483649000, far
    // beyond 32 bits.
    EXPECT_EQ(std::string(text), "2147483649000");
}

TEST(ValueTextDecimals, PointInTheCLocale)
{
    // A C program starts in the C locale, so nothing is switched here.
    ExpectDecimalTexts();
}

TEST(ValueTextDecimals, PointUnderAGermanNumericLocale)
{
    // Lives until the end of the test, so the old locale comes back on the early returns of
    // GTEST_SKIP too.
    GermanNumericLocale locale;
    if (locale.Name().empty())
        GTEST_SKIP() << "no de_DE locale on this system and localedef could not make one";
    char probe[16];
    // Proves that printf really writes a comma now. Otherwise the texts below would match without
    // having tested anything.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    if (std::string(probe) != "1,5")
        GTEST_SKIP() << "the locale " << locale.Name() << " does not use a decimal comma";
    // The same strings, with points, are expected as in the C locale: the texts must not follow
    // LC_NUMERIC.
    ExpectDecimalTexts();
}
