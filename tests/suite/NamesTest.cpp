/*
 * Checks the text, colour and size lookups for MIDI events against tables of expected values. Most
 * tests build an event or pass a raw number, call the lookup and compare the result exactly, so a
 * changed spelling or space in a name fails here. Where one name can be reached through several
 * functions, the same table row is run through each of them. Buffers and flags are often preset to
 * a value the call should replace or leave, which shows whether it wrote to them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SuiteTestHelpers.h"
#include "suite/Miruvo.h"

namespace {

// The buffer starts out empty, so a lookup that writes nothing shows up as an empty string.
std::string StatusName(unsigned char status)
{
    char name[32] = "";
    MakeEvent(0, status).GetStatusName(name);
    return name;
}

// The lookup takes the controller number by address. The buffer of 32 must hold the longest name,
// "Sound Control 1: Variation", with its 26 characters and the terminator.
std::string ControllerName(unsigned char controller, bool shortName = false)
{
    char name[32] = "";
    ControllerGetName(&controller, name, shortName);
    return name;
}

// Takes the bytes as they are and adds no 0xF7, so a test can leave the end byte out or pass an
// empty body.
CEventMIDI SysEx(const std::vector<unsigned char>& bytes)
{
    return MakeExtended(0, 0xF0, 0, std::string(bytes.begin(), bytes.end()));
}

} // namespace

TEST(Names, StatusNames)
{
    // For channel messages the low four bits do not matter: 0x80 and 0x8F give the same name.
    // Statuses without a name give three decimal digits, so 0x45 becomes "069".
    struct Case { unsigned char status; const char* name; } cases[] = {
        {0x80, "NOTE OFF"},   {0x8F, "NOTE OFF"},    {0x95, "NOTE ON"},
        {0xA0, "POLY PRESS."}, {0xB3, "CONTROL"},    {0xC0, "PROGRAM"},
        {0xDF, "CH PRESSURE"}, {0xE1, "PITCH BEND"}, {0xF0, "SYS-EX"},
        {0xF7, "SYS-EX"},     {0xF1, "TIME CODE QUARTER FRAME"}, {0xF2, "SONG POSITION POINTER"},
        {0xF3, "SONG SELECT"}, {0xF6, "TUNE REQUEST"}, {0xF8, "TIMING CLOCK"},
        {0xFA, "START"},      {0xFB, "CONTINUE"},    {0xFC, "STOP"},
        {0xFE, "ACTIVE SENSING"}, {0xFF, "META"},
        // Statuses without name show their number.
        {0x45, "069"},        {0x00, "000"},         {0xF4, "244"},
        {0xF5, "245"},        {0xF9, "249"},         {0xFD, "253"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusName(c.status), c.name) << int(c.status);
}

TEST(Names, TypeNamesOfTheTwoSysExModes)
{
    // The GS name needs 0x41 first, 0x42 and 0x12 as third and fourth byte, and at least 8 bytes;
    // the closing 0xF7 is not required. The WQ rows differ in one byte, 0x54 against 0x55, and the
    // second falls back to the plain name.
    struct Case { std::vector<unsigned char> bytes; unsigned char status; const char* name; } cases[] = {
        {{0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, 0xF0, "SYS EX (GS Mode)"},
        {{0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00}, 0xF0, "SYS EX (GS Mode)"},
        {{0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F}, 0xF0, "SYS-EX"},  // 7 bytes are too few
        {{0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x20, 0xF7}, 0xF0, "SYS EX (WQ Mode)"},
        {{0x41, 0x10, 0x00, 0x00, 0x55, 0x12, 0x18, 0x00, 0x20, 0xF7}, 0xF0, "SYS-EX"},
        {{0x41, 0x10, 0x42, 0x11, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, 0xF0, "SYS-EX"},
        {{0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, 0xF7, "SYS-EX"},  // only status F0
        {{0x7E, 0x7F, 0x09, 0x01, 0xF7}, 0xF0, "SYS-EX"},
        {{}, 0x93, "NOTE ON"},
    };
    for (const Case& c : cases) {
        CEventMIDI e = SysEx(c.bytes);
        // Set after building, so the same body can be tried under another status.
        e.m_Status = c.status;
        EXPECT_EQ(std::string(e.GetTypeName()), c.name) << c.bytes.size();
    }
}

TEST(Names, NoteNamesAndFrequencies)
{
    // The octave is note / 12 - 1: 60 gives 4, and 255 gives 21 - 1 = 20 with remainder 3, hence
    // "D#20". Frequencies are anchored at 440 Hz for note 57 and double every 12 notes, so 69 is
    // 880. Note 255 lies 21 octaves above note 3, which is the factor 2097152.
    struct Case { unsigned char note; const char* name; double hz; } cases[] = {
        {60, "C 4", 523.251136},  {61, "C#4", 554.365248}, {0, "C -1", 16.351598},
        {69, "A 4", 880.0},       {11, "B -1", 30.867706}, {127, "G 9", 25087.7088},
        {57, "A 3", 440.0},       {255, "D#20", 19.445436 * 2097152.0},
    };
    for (const Case& c : cases) {
        char name[32] = "";
        NoteGetName(&c.note, name);
        EXPECT_STREQ(name, c.name);
        CEventMIDI e = MakeEvent(0, 0x90, c.note, 100);
        EXPECT_EQ(std::string(e.GetNoteNameString()), c.name);
        char fromEvent[8] = "";
        e.GetNoteName(fromEvent);
        EXPECT_STREQ(fromEvent, c.name);
        // The tolerance is relative, since the values run from about 16 Hz to over 40 million.
        EXPECT_NEAR(NoteGetFrequency(&e), c.hz, c.hz * 1e-6) << int(c.note);
    }
}

TEST(Names, ControllerNames)
{
    // Numbers below 128 without a name give "CC" and three digits; from 128 on the result is
    // "UNKNOWN".
    struct Case { unsigned char controller; const char* name; } cases[] = {
        {0, "Bank Select MSB"},  {2, "Breath Controller"}, {3, "CC 003"},          {7, "Volume"},
        {10, "Pan"},             {20, "CC 020"},           {31, "CC 031"},          {32, "Bank Select LSB"},
        {36, "Foot Ctrl  LSB"},  {44, "Effect Ctrl 1 LB"}, {48, "Tone Modif. 1 LB"}, {63, "CC 063"},
        {64, "Hold"},            {70, "Sound Control 1: Variation"},                {74, "Cutoff"},
        {79, "Sound Ctrl 10"},   {80, "ZE: Staccacto"},    {81, "ZE: Fall"},        {82, "General Purp. 7"},
        {85, "CC 085"},          {88, "HR Velo. Prefix"},  {90, "CC 090"},          {91, "Reverb"},
        {101, "RPN MSB"},        {102, "CC 102"},          {119, "CC 119"},         {120, "All Sounds Off"},
        {121, "Reset All Ctrls"}, {127, "POLY Mode On"},   {128, "UNKNOWN"},        {130, "UNKNOWN"},
        {255, "UNKNOWN"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ControllerName(c.controller), c.name) << int(c.controller);
        CEventMIDI e = MakeEvent(0, 0xB0, c.controller, 1);
        EXPECT_EQ(std::string(e.GetControllerName()), c.name);
        char twoArguments[32] = "";
        // Leaving out the third argument must select the long name.
        ControllerGetName(&c.controller, twoArguments);
        EXPECT_STREQ(twoArguments, c.name);
    }
    // Short names differ only for 2 and 70.
    for (int controller = 0; controller < 256; ++controller) {
        // Apart from the two exceptions, the short name is compared with what the long lookup
        // returns, so a renamed controller needs no change here.
        std::string expected = controller == 2    ? "Breath Ctrl"
                               : controller == 70 ? "Sound Ctrl 1 Var"
                                                  : ControllerName(static_cast<unsigned char>(controller));
        EXPECT_EQ(ControllerName(static_cast<unsigned char>(controller), true), expected) << controller;
    }
}

// Checks the list in both directions: a listed controller must give its number, and one not listed
// must not.
TEST(Names, UnnamedControllersAreNumbered)
{
    const std::vector<int> unnamed = {3,  9,  14, 15, 20, 21, 22, 23, 24, 25, 26,  27,  28,  29,  30,  31,  35,
                                      41, 46, 47, 52, 53, 54, 55, 56, 57, 58, 59,  60,  61,  62,  63,  85,  86,
                                      87, 89, 90, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
                                      114, 115, 116, 117, 118, 119};
    for (int controller = 0; controller < 128; ++controller) {
        bool numbered = std::find(unnamed.begin(), unnamed.end(), controller) != unnamed.end();
        char expected[32];
        std::snprintf(expected, sizeof expected, "CC %03d", controller);
        EXPECT_EQ(ControllerName(static_cast<unsigned char>(controller)) == expected, numbered) << controller;
        EXPECT_FALSE(ControllerName(static_cast<unsigned char>(controller)).empty());
    }
}

TEST(Names, MetaNames)
{
    struct Case { unsigned char type; const char* name; bool text; } cases[] = {
        {0x00, "Seq of track", false}, {0x01, "Text", true},       {0x02, "Copyright", true},
        {0x03, "Track Name", true},     {0x04, "Instrument", true}, {0x05, "Lyrics", true},
        {0x06, "Marker", true},         {0x07, "Comment", true},    {0x08, "Event 8", false},
        {0x20, "MIDI Channnel Prefix", false}, {0x21, "MIDI Port", false}, {0x2F, "End of Track", false},
        {0x51, "Tempo", false},         {0x54, "SMPTE Offset", false}, {0x58, "Time Sign.", false},
        {0x59, "Key Sign.", false},     {0x60, "Event 96", false},  {0x7F, "Manufacturer specific.", false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a call that fails to write the flag is
        // caught.
        bool text = !c.text;
        EXPECT_EQ(std::string(MakeEvent(0, 0xFF, 0, c.type).GetMetaName(&text)), c.name);
        EXPECT_EQ(text, c.text) << int(c.type);
    }
    // Other statuses: empty, and the flag is not written.
    bool untouched = true;
    EXPECT_EQ(std::string(MakeEvent(0, 0xF0, 0, 3).GetMetaName(&untouched)), "");
    EXPECT_TRUE(untouched);
    // The flag is optional: a null pointer still yields the name.
    EXPECT_EQ(std::string(MakeEvent(0, 0xFF, 0, 3).GetMetaName(nullptr)), "Track Name");
}

TEST(Names, ManufacturerNames)
{
    // A name is looked up for status 0xF0 with at least 2 bytes. An unknown first byte such as
    // 0x7E still counts as found, but with an empty name.
    struct Case { unsigned char status; std::vector<unsigned char> bytes; bool found; const char* name; } cases[] = {
        {0xF0, {0x43, 0x10, 0x4C, 0x00}, true, "Yamaha"},
        {0xF0, {0x41, 0x10, 0x42, 0x12, 0x40}, true, "GS (Zorvan)"},
        {0xF0, {0x41, 0x10, 0x42}, true, "Zorvan"},  // 3 bytes: no GS
        {0xF0, {0x41, 0x10, 0x00, 0x00}, true, "Zorvan"},
        {0xF0, {0x40, 0x00}, true, "Kawai"},
        {0xF0, {0x42, 0x00}, true, "Korg"},
        {0xF0, {0x44, 0x00}, true, "Casio"},
        {0xF0, {0x47, 0x00}, true, "Akai"},
        {0xF0, {0x5F, 0x01, 0x01, 0xF7}, true, "SD Card"},
        {0xF0, {0x7E, 0x7F}, true, ""},
        {0xF0, {0x43}, false, ""},  // fewer than 2 bytes
        {0xF0, {}, false, ""},
        {0xF7, {0x43, 0x10}, false, ""},
    };
    for (const Case& c : cases) {
        CEventMIDI e = SysEx(c.bytes);
        e.m_Status = c.status;
        // A successful call copies the first SysEx byte into m_Data1. The preset 0x99 shows that a
        // failed call leaves the field alone.
        e.m_Data1 = 0x99;
        // The old text must be gone in either case: a failed call empties the string instead of
        // keeping it.
        CString name = "before";
        EXPECT_EQ(e.GetManufacturerName(&name), c.found);
        EXPECT_EQ(std::string(name), c.name);
        EXPECT_EQ(e.m_Data1, c.found ? c.bytes[0] : 0x99);
    }
}

TEST(Names, ChannelSummaries)
{
    // Codes 0 to 15 are channels shown counting from 1, so 9 gives "Ch 10". The four special codes
    // have fixed texts.
    struct Case { int code; const char* text; } cases[] = {
        {0, "Ch 1"}, {9, "Ch 10"}, {15, "Ch 16"}, {21, "no channel data"}, {28, "multiple channels"},
        {32, "not determined"}, {120, "not defined"},
        {16, "kept"}, {-1, "kept"}, {22, "kept"}, {255, "kept"},  // other codes leave the buffer
    };
    for (const Case& c : cases) {
        char text[32] = "kept";
        ChannelSummaryGetText(c.code, text);
        EXPECT_STREQ(text, c.text) << c.code;
    }
}

TEST(Names, ListColours)
{
    // The channel bits are not masked off: 0x90 has a colour but 0x91 gives 0, so a caller must
    // pass the status class without its channel.
    struct Case { int value; DWORD colour; } cases[] = {
        {0x80, 0x880000}, {0x90, 0xFF0000}, {0xA0, 0x009977}, {0xB0, 0x008000}, {0xC0, 0x8515AA},
        {0xD0, 0x005577}, {0xE0, 0x00CCBB}, {0xF0, 0x0000FF},
        {0x91, 0}, {0xFF, 0}, {0, 0}, {-1, 0},  // only the exact class values
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusGetColour(c.value), c.colour) << c.value;
}

TEST(Names, ChannelMessageSizes)
{
    // The size counts the status byte itself: 3 for two data bytes, 2 for the 0xC0 and 0xD0
    // groups. Statuses outside 0x80 to 0xEF are not channel messages and give 0.
    struct Case { unsigned char status; int size; } cases[] = {
        {0x80, 3}, {0x9F, 3}, {0xA3, 3}, {0xB0, 3}, {0xEF, 3}, {0xC5, 2}, {0xD0, 2},
        {0x7F, 0}, {0x00, 0}, {0xF0, 0}, {0xF8, 0}, {0xFF, 0},
    };
    for (const Case& c : cases) {
        CEventMIDI e = MakeEvent(0, c.status);
        EXPECT_EQ(ChannelMessageSize(&e), c.size) << int(c.status);
    }
    // A null event is allowed and counts as size 0.
    EXPECT_EQ(ChannelMessageSize(nullptr), 0);
}
