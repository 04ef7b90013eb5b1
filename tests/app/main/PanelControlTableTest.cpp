// Every knob, fader, switch, selector display and menu display of the panel pages, worked one step
// as the user works it in the started program with the simulated instruments, and judged by what
// the instrument then holds in its own memory: the parameter the control names holds the value the
// control shows, and nothing else of the instruments was written (a control that by its definition
// sets more names what and why, and what it writes again keeps the value it had); the release ends
// the step (a move without the button then writes nothing); a step that cannot be made fails unless
// the row names why and the check or test that covers it; a menu step chooses an item of another
// value.
//
// A step waits until the instrument holds what the step sends, then until a pass through every
// thread that passes messages on brings nothing more; what arrives after that counts as after the
// release.
//
// With VEXA_CONTROL_TABLE naming a file, each test adds its rows to a table there (page, control,
// what it shows, the step, what the step sent and wrote, whether nothing came after the release,
// the verdict); a new or empty file gets the table's head first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fnmatch.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>

#include "app/arranger/ArrangerPages.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/SoundModule.h"
#include "app/ui/panel/PanelMenuCodes.h"
#include "app/ui/panel/PanelMenus.h"
#include "suite/PartParameters.h"
#include "tests/app/main/BothInstrumentsProgram.h"
#include "tests/app/main/GmDrumSong.h"
#include "tests/app/main/PanelControlSteps.h"
#include "tests/app/main/SoundModuleProgram.h"

namespace {

using Messages = std::vector<std::vector<BYTE>>;

// Rows are matched by page and control with shell patterns ('*' any text, [0-9] one of).
bool Matches(const char* pattern, const std::string& text)
{
    return fnmatch(pattern, text.c_str(), 0) == 0;
}

// A control matches with its tags or without them.
bool MatchesControl(const char* pattern, const std::string& control, const std::string& tags)
{
    return Matches(pattern, control) || Matches(pattern, control + tags);
}

std::string Hex(const std::vector<BYTE>& m)
{
    std::string text;
    for (BYTE b : m) {
        char hex[4];
        std::snprintf(hex, sizeof(hex), "%02X ", b);
        text += hex;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

std::string HexList(const Messages& messages)
{
    std::string text;
    for (const std::vector<BYTE>& m : messages)
        text += (text.empty() ? "" : "; ") + Hex(m);
    return text.empty() ? "nothing" : text;
}

std::string Byte(int value)
{
    char hex[4];
    std::snprintf(hex, sizeof(hex), "%02X", static_cast<unsigned>(value & 0x7F));
    return hex;
}

std::string Words(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : ", ") + w;
    return text.empty() ? "nothing" : text;
}

// ---- What an instrument holds --------------------------------------------------------------------------

// The memory lines of a simulated instrument by the address each names (the line's head) and the
// value: "gs 40 11 19 64" holds 64 at "gs 40 11 19".
using Memory = std::map<std::string, std::string>;

Memory ReadMemory(const std::vector<std::string>& lines)
{
    // The words of an address, by the kind of line.
    static const std::map<std::string, size_t> kAddressWords = {
        {"gs", 4},  {"own", 5},     {"sound", 2}, {"arranger", 2}, {"cc", 3},      {"program", 2},
        {"bend", 2}, {"rpn", 4},    {"nrpn", 4},  {"rpn-lsb", 4},  {"nrpn-lsb", 4}, {"slots", 1}};
    Memory memory;
    for (const std::string& line : lines) {
        std::vector<std::string> words;
        size_t at = 0;
        while (at < line.size()) {
            const size_t end = std::min(line.find(' ', at), line.size());
            words.push_back(line.substr(at, end - at));
            at = end + 1;
        }
        if (words.empty())
            continue;
        auto found = kAddressWords.find(words[0]);
        const size_t n = std::min(found == kAddressWords.end() ? 1 : found->second, words.size());
        std::string head, value;
        for (size_t i = 0; i < words.size(); ++i)
            (i < n ? head : value) += (i == 0 || i == n ? "" : " ") + words[i];
        memory[head] = value;
    }
    return memory;
}

// The byte held at the address; -1 when none is held (or the value is not one byte).
int HeldByte(const Memory& memory, const std::string& head)
{
    auto found = memory.find(head);
    if (found == memory.end() || found->second.size() != 2)
        return -1;
    return static_cast<int>(std::strtol(found->second.c_str(), nullptr, 16));
}

// ---- Where an instrument keeps a part's parameters --------------------------------------------------
//
// From the instruments' address maps, not from the program's tables: the parameter's offset in
// the part's GS block and in the instrument's own part block, the controller (or NRPN) that carries
// it on the part's channel (-1 none each), and the value a part has before any is written.

struct PART_PARAMETER {
    int entry;
    int gs;
    int own;
    int controller;
    int initial;
    int nrpn = -1;  // NRPN MSB << 8 | LSB
};

constexpr int kNoOffset = -1;

const PART_PARAMETER kPartParameters[] = {
    {5, kNoOffset, kNoOffset, 5, 0},      // portamento time
    {7, 0x19, 0x09, 7, 120},              // volume
    {10, 0x1C, 0x10, 10, 64},             // pan
    {65, kNoOffset, kNoOffset, 65, 0},    // portamento
    {71, 0x33, 0x14, 71, 64},             // resonance
    {72, 0x36, 0x17, 72, 64},             // release
    {73, 0x34, 0x15, 73, 64},             // attack
    {74, 0x32, 0x13, 74, 64},             // cutoff
    {75, 0x35, 0x16, 75, 64},             // decay
    {76, 0x30, 0x18, 76, 64},             // vibrato rate
    {77, 0x31, 0x19, 77, 64},             // vibrato depth
    {78, 0x37, 0x1A, 78, 64},             // vibrato delay
    {91, 0x22, 0x28, 91, 20},             // reverb send
    {93, 0x21, 0x27, 93, 0},              // chorus send
    {129, kNoOffset, 0x29, -1, -1},       // output port
    {131, kNoOffset, kNoOffset, 11, 127},  // the expression offset goes as expression
    {132, 0x16, 0x0B, -1, 64, 0x0002},    // pitch coarse
    {133, 0x17, 0x0C, -1, 100, 0x0001},   // pitch fine: GS 17 and 18 hold the two nibbles of V - 128
    {134, kNoOffset, 0x26, -1, 127},      // level dry
    {135, 0x13, 0x0D, -1, 1},             // mono/poly
    {136, kNoOffset, 0x0E, -1, 0},        // legato
    {143, 0x1F, kNoOffset, -1, 16},       // C1
    {144, 0x20, kNoOffset, -1, 17},       // C2
    {145, 0x1D, 0x1D, -1, 0},             // key range lower
    {146, kNoOffset, 0x1F, -1, 0},        // key fade lower
    {147, kNoOffset, 0x20, -1, 127},      // key fade upper
    {148, 0x1E, 0x1E, -1, 127},           // key range upper
    {149, kNoOffset, 0x1C, -1, 64},       // velocity offset
    {150, kNoOffset, 0x21, -1, 0},        // velocity lower
    {151, kNoOffset, 0x23, -1, 0},        // velocity fade lower
    {152, kNoOffset, 0x24, -1, 127},      // velocity fade upper
    {153, kNoOffset, 0x22, -1, 127},      // velocity upper
    {154, kNoOffset, 0x44, -1, 1},        // EQ on
    {155, kNoOffset, 0x45, -1, 1},        // EQ low frequency
    {156, kNoOffset, 0x46, -1, 15},       // EQ low gain
    {157, kNoOffset, 0x47, -1, 1},        // EQ mid frequency
    {158, kNoOffset, 0x48, -1, 15},       // EQ mid gain
    {159, kNoOffset, 0x49, -1, 0},        // EQ mid Q
    {160, kNoOffset, 0x4A, -1, 1},        // EQ high frequency
    {161, kNoOffset, 0x4B, -1, 15},       // EQ high gain
    {162, kNoOffset, 0x1B, -1, 64},       // octave shift
    {164, 0x02, kNoOffset, -1, -1},       // receive switch of a song part: its receive channel, 16 off
    {166, 0x02, kNoOffset, -1, -1},       // receive channel of a song part
    {167, 0x02, kNoOffset, -1, -1},       // receive channel of a style or tone part
};

const PART_PARAMETER* FindPartParameter(int entry)
{
    for (const PART_PARAMETER& p : kPartParameters)
        if (p.entry == entry)
            return &p;
    return nullptr;
}

constexpr int kPitchFine = 133;
constexpr int kSongReceiveSwitch = 164;
constexpr int kSongChannel = 166;
constexpr int kStyleToneChannel = 167;
constexpr int kChannelOff = 16;  // a receive channel of 16: the part receives nothing

// A part as the instrument addresses it: the heads of its GS part block ("gs 40 11"), of its GS
// controller block (the byte 2p: "gs 40 21"), of its own part block ("own 18 00 20"), and the
// channel its controllers go on.
struct PART_PLACE {
    std::string gs;
    std::string gsControl;
    std::string own;
    int channel = -1;
    bool module = false;
};

// An address the step may write, as a shell pattern, and the value it has before any is written
// (-1: not known).
struct ALLOWED {
    std::string pattern;
    int initial = -1;
    bool keeps = true;  // false: its definition sets it anew
    // A GS part address whose parameter the arranger keeps at this offset of the part's own block as
    // well: written again, it may take the value held there.
    int ownTwin = kNoOffset;
};

// The arranger's own block of the part at a GS part address byte (of either block): 18 00 20 + the
// part's channel part; empty for a byte of no part.
std::string ArrangerOwnPart(int gsByte)
{
    const int part = CQLArrangerPeer::PartOfAddressByte(static_cast<BYTE>(gsByte), 0x40);
    return part < 0 ? std::string() : "own 18 00 " + Byte(0x20 + part);
}

// The own address of a GS part address ("gs 40 11 22") at the offset, or empty.
std::string OwnTwin(const std::string& gsHead, int offset)
{
    if (offset == kNoOffset || gsHead.size() != 11 || gsHead.rfind("gs ", 0) != 0)
        return {};
    const std::string part = ArrangerOwnPart(static_cast<int>(std::strtol(gsHead.substr(6, 2).c_str(), nullptr, 16)));
    return part.empty() ? part : part + " " + Byte(offset);
}

// The addresses of a part parameter: the step writes one of them with the shown value.
std::vector<std::string> ParameterAddresses(const PART_PLACE& place, const PART_PARAMETER& p)
{
    std::vector<std::string> heads;
    auto own = [&](int offset) { heads.push_back(place.own + " " + Byte(offset)); };
    if (p.gs != kNoOffset) {
        // The module keeps a GS part parameter where its own map does.
        const int alias = place.module ? CCantaraPeer::OwnOffsetOfGs(p.gs) : -1;
        if (alias >= 0)
            own(alias);
        else
            heads.push_back(place.gs + " " + Byte(p.gs));
    }
    if (p.own != kNoOffset)
        own(p.own);
    if (p.controller >= 0 && place.channel >= 0) {
        const int alias = place.module ? CCantaraPeer::OwnOffsetOfController(p.controller) : -1;
        if (alias >= 0)
            own(alias);
        else
            heads.push_back("cc " + Byte(place.channel) + " " + Byte(p.controller));
    }
    if (p.nrpn >= 0 && place.channel >= 0)
        heads.push_back("nrpn " + Byte(place.channel) + " " + Byte(p.nrpn >> 8) + " " + Byte(p.nrpn & 0x7F));
    std::sort(heads.begin(), heads.end());
    heads.erase(std::unique(heads.begin(), heads.end()), heads.end());
    return heads;
}

// A channel chosen for a part that receives nothing (its receive switch off; the instrument held
// OFF) is kept for the switch: the group's channel message sends OFF while the switch is off.
bool ChannelKeptOff(const PART_PARAMETER& p, int was)
{
    return (p.entry == kSongChannel || p.entry == kStyleToneChannel) && was == kChannelOff;
}

// Whether what the address holds is the value shown (OFF where ChannelKeptOff); -1 when the address
// holds nothing. was: what it held before the step.
int HoldsShown(const Memory& memory, const std::string& head, const PART_PARAMETER& p, int shown, bool on, int was)
{
    const int held = HeldByte(memory, head);
    if (held < 0)
        return -1;
    if (ChannelKeptOff(p, was))
        return held == kChannelOff ? 1 : 0;
    if (p.entry == kPitchFine && head.rfind("gs ", 0) == 0) {
        // The two nibbles of V - 128 at 17 and 18.
        const int low = HeldByte(memory, head.substr(0, head.size() - 2) + Byte(p.gs + 1));
        if (low < 0)
            return -1;
        const int high = held >= 8 ? held - 16 : held;
        return 128 + high * 16 + low == shown ? 1 : 0;
    }
    if (p.entry == kSongReceiveSwitch)
        return (held == kChannelOff) == !on ? 1 : 0;
    return held == shown ? 1 : 0;
}

// ---- What each control sets --------------------------------------------------------------------------

// Controls that by their definition write more than their own parameter; the part's heads replace
// {gs}, {gsControl}, {own} and {channel}. What they write again keeps the value it had.
struct SETS_MORE {
    std::vector<int> entries;         // the controls bound to these part entries
    std::vector<ALLOWED> allowed;
    const char* why;
};

const SETS_MORE kSetsMore[] = {
    {{154, 155, 156, 157, 158, 159, 160, 161},
     {{"{own} 44", 1}, {"{own} 45", 1}, {"{own} 46", 15}, {"{own} 47", 1}, {"{own} 48", 15}, {"{own} 49", 0},
      {"{own} 4A", 1}, {"{own} 4B", 15}},
     "the equalizer goes to the instrument as the part's whole equalizer block"},
    {{kStyleToneChannel},
     {{"arranger 02"}},
     "a channel of UP 1, UP 2, LWR or MBS (parts 17 to 20) sends the part switches after it"},
    {{145, 146, 147, 148},
     {{"{own} 1D", 0, false}, {"{own} 1E", 127, false}, {"{own} 1F", 0, false}, {"{own} 20", 127, false},
      {"{gs} 1D", 0, false}, {"{gs} 1E", 127, false}},
     "the page sends the key row as a whole, each end and fade as its rule keeps them"},
    {{kPitchFine}, {{"{gs} 18", -1, false}},
     "the pitch fine takes two bytes: 17 and 18 hold the nibbles of V - 128, read together as the value shown"},
};

// Controls whose step writes addresses that the part map does not name, as their definition has
// them; the part is the control's (its binding's, else the page's).
struct NAMED {
    const char* page;
    const char* control;
    std::vector<ALLOWED> allowed;
    const char* why;
    bool writes = true;  // false: writing nothing is right as well
};

const std::vector<NAMED> kNamed = {
    // Part strips and pages.
    {"*", "* (bound to entry 130)", {{"{own} 29"}, {"{own} 2A"}, {"own 01 00 00 *"}},
     "an MFX assignment sets the part's output and MFX unit (ToneMixerChoicesTest checks the values)"},
    {"*", "* (bound to entry 138)", {{"{gsControl} *"}},
     "the aftertouch choice goes to the part's controller block (its design message 406 addresses "
     "BB 2p 20); the part block 1p holds C2 (20) and the effect sends (21, 22)"},
    {"*", "* (bound to entry 139)", {{"gs 40 10 0E"}}, "the design's message 402, 64, 16, 14 names one address"},
    {"*", "* (bound to entry 165)", {{"nrpn ?? 4F ??"}, {"{gs} 02"}, {"arranger 02"}},
     "a style or tone part's receive switch: the arranger's NRPN of the part, its receive channel or the "
     "part switches"},
    {"*", "display * (selector 10) on a tone part", {{"arranger 00"}, {"program {channel}"}},
     "a sound of the list goes as the tone change, or as bank select and program on the part's channel"},
    {"*", "display * (selector 10) on a style part", {{"program {channel}"}},
     "a sound of the list goes as bank select and program on the part's channel"},
    {"*", "display * (selector 10) on a song part", {{"sound {part}"}},
     "a sound of the list goes as the part's sound (SelectorClickTest checks the sound held)"},
    // Arranger commands and style control.
    {"Styles", "switch 28", {{"arranger 03"}}, "the bass inversion command"},
    {"Mixer Tone Parts", "switch 86", {{"arranger 03"}}, "the bass inversion command"},
    {"Styles", "switch 3[0-5]", {{"program ??"}}, "a variation, intro or ending on the style-control channel"},
    {"Mixer Tone Parts", "switch 7[2-9]", {{"program ??"}}, "a variation, intro or ending on the style-control channel"},
    {"Mixer Tone Parts", "switch 8[0-3]", {{"program ??"}}, "an intro or ending on the style-control channel"},
    {"Styles", "switch 3[689]", {{"arranger 03"}}, "an arranger command (fill-in, sync)"},
    {"Mixer Tone Parts", "switch 8[478]", {{"arranger 03"}}, "an arranger command (fill-in, sync)"},
    {"Styles", "display * (selector 11)", {{"arranger 01"}}, "the style chosen"},
    {"Styles", "display 41 (menu 28)", {{"arranger 03"}}, "the arranger type command"},
    {"Mixer * Parts", "vertical fader 29", {{"cc ?? 07"}}, "the parts' master volume as volume on the style channel"},
    // The arranger's system values.
    {"Setup", "knob 0", {{"gs 40 00 0[0-3]"}}, "the master tune in its four bytes"},
    {"Setup", "knob 2", {{"gs 40 00 05"}}, "the master key shift"},
    {"Setup", "vertical fader 0", {{"gs 40 00 04"}, {"own 02 00 00 05"}},
     "the GS master volume goes to the arranger's own address as well"},
    {"Song mixer", "vertical fader 28", {{"gs 40 00 04"}, {"own 02 00 00 05"}},
     "the GS master volume goes to the arranger's own address as well"},
    {"Setup", "switch 0", {{"arranger 02"}}, "the part switches"},
    {"Setup", "switch [56]", {{"own 02 00 02 *"}}, "the mastering equalizer and compressor block"},
    {"Setup", "display [4-9] (menu *)", {{"own 02 00 02 *"}}, "the mastering equalizer and compressor block"},
    {"Setup", "display 1[0-3] (menu 44)", {{"own 02 00 00 2?"}}, "a system controller"},
    {"Setup", "display 18 (menu 46)", {{"own 02 00 00 24"}}, "the tone control mode"},
    {"Setup", "display 1[4-7] (menu 45)", {{"own 18 00 00 4?"}}, "a tone controller"},
};

// The addresses of each effect block (by its key), and what its definition writes besides.
struct EFFECT_BLOCK {
    int key;
    std::vector<ALLOWED> allowed;
    std::vector<ALLOWED> more;  // what its switch or type writes besides
    const char* why;
};

const EFFECT_BLOCK kEffectBlocks[] = {
    {2, {{"own 18 00 02 *"}, {"own 18 00 03 *"}, {"own 01 00 00 33"}},
     {{"own 18 00 2[35A-F] 29", -1, false}, {"own 18 00 2[35A-F] 2A", -1, false}},
     "MFX 1's switch routes the tone parts to it or to their direct output"},
    {8, {{"own 18 00 08 *"}, {"own 18 00 09 *"}, {"own 01 00 00 34"}}, {}, ""},
    {4, {{"own 18 00 04 *"}, {"own 18 00 05 *"}, {"own 01 00 00 36"}}, {}, ""},
    {6, {{"own 18 00 06 *"}, {"own 18 00 07 *"}, {"own 01 00 00 37"}}, {}, ""},
    {114, {{"own 18 00 72 *"}, {"own 18 00 73 *"}, {"own 01 00 00 3C"}}, {}, ""},
    {116, {{"own 18 00 74 *"}, {"own 18 00 75 *"}, {"own 01 00 00 3D"}}, {}, ""},
    {118, {{"own 18 00 76 *"}, {"own 18 00 77 *"}, {"own 01 00 00 3E"}}, {}, ""},
    // The Misc page's send knobs of a song or style part set the send at the part's own block (27, 28);
    // the type sends the part's send as it is held to the GS address, which then takes that value.
    {120, {{"gs 40 01 3[0-7]"}}, {{"gs [45]0 1? 22", -1, true, 0x28}},
     "a reverb type sends every part's reverb send again, as the part holds it"},
    {122, {{"gs 40 01 3[8-F]"}, {"gs 40 01 40"}}, {{"gs [45]0 1? 21", -1, true, 0x27}},
     "a chorus type sends every part's chorus send again, as the part holds it"},
};

// Menus whose choice sends nothing: it sets a value of the program's own (the part a page
// shows, the channels it uses for style control and performances, the transpose and Harmovia
// modes, a part's controller mode, favourite rating and hold pedal, the MIDI set).
const std::vector<int> kMenusThatSendNothing = {2, 29, 30, 31, 33, 34, 35, 36, 37, 38, 39, 42};

// Other controls that send nothing, with the reason.
struct SILENT {
    const char* page;
    const char* control;
    const char* reason;
};
const std::vector<SILENT> kSilent = {
    {"Song part Main (sub-parts)", "display * (selector 10)", "a sub-part's cell shows that sub-part's page"},
};

// A variation's program change goes out twice in a row, as the arranger's style control takes it.
struct TWICE {
    const char* page;
    const char* control;
};
const std::vector<TWICE> kTwiceInARow = {
    {"Styles", "switch 3[0-3]"},
    {"Mixer Tone Parts", "switch 7[2-5]"},
};

// A tone part's receive switch sends the switch by NRPN, then the receive channel, each followed
// by the arranger's part switches: that message comes twice.
const std::vector<TWICE> kPartSwitchesTwice = {
    {"Mixer Tone Parts", "switch 4[89]"},
    {"Mixer Tone Parts", "switch 5[01]"},
};

// Steps that cannot be made by their design, each checked here or named with the test that covers it.
enum class Instead { NoMenuOutsideMode, Message, MainPage };
struct NOT_STEPPED {
    const char* page;
    const char* control;
    Instead instead;
    const char* text;  // the message, or the test that covers it
};
const std::vector<NOT_STEPPED> kNotStepped = {
    {"*", "display * (menu 1)*", Instead::NoMenuOutsideMode, "a part the mode does not play offers no channel"},
    {"*", "display * (menu 37)*", Instead::Message,
     "The currrently selected operation mode\n\"%\" requires the control mode"},
    {"*", "display * (menu 12)*", Instead::Message,
     "The output of the chorus of song or style parts\ncan only be connected to the Main OUT!"},
    {"*", "display * (menu 56)*", Instead::MainPage, "PanelMenuTest.MenuCode56OpensThePartsMainPageInsteadOfAMenu"},
};

// What a control is bound to, in words.
std::string BindingText(const CPanelValue& value, const PARAMETER_MESSAGE_TYPE* message)
{
    std::string text;
    if (value.IsPartBound()) {
        const int entry = value.GetEntry();
        text = "part " + std::to_string(value.GetPart() + 1) + " entry " + std::to_string(entry);
        if (entry >= 0 && entry < PART_PARAMETER_COUNT && Controller4Parts[entry].Name[0])
            text += std::string(" (") + Controller4Parts[entry].Name + ")";
    } else if (value.IsEffectBound()) {
        char key[48];
        std::snprintf(key, sizeof(key), "effect block %02X member %d", value.GetEffectKey(), value.GetEffectMember());
        text = key;
    } else if (value.IsBound()) {
        text = "a value of the arranger";
    } else {
        text = "no value";
    }
    if (message && message->Kind != PARAMETER_KIND_NONE) {
        char kind[80];
        std::snprintf(kind, sizeof(kind), "; message kind %d (%d %d %d %d) id %d", message->Kind, message->Value1,
                      message->Value2, message->Value3, message->Value4, message->Id);
        text += kind;
    }
    return text;
}

struct ROW {
    std::string page;
    std::string control;
    std::string tags;  // " on a tone part", " (bound to entry 7)": what rules match besides the control
    std::string shows;
    std::string step;  // what the step did (a menu choice), or why it could not be made
    Messages sent;
    std::vector<std::string> written;       // on the page's instrument
    std::vector<std::string> writtenOther;  // on the other instrument
    Messages after;
    std::vector<std::string> writtenAfter;
    bool made = false;
    int menu = 0;             // the menu code of a menu display
    bool ownMessage = false;  // the control has a message of its own (a kind)
    std::string verdict;
};

void WriteRows(const std::vector<ROW>& rows)
{
    const char* path = std::getenv("VEXA_CONTROL_TABLE");
    if (!path || !*path)
        return;
    bool empty = true;
    {
        std::ifstream in(path);
        empty = !in || in.peek() == std::ifstream::traits_type::eof();
    }
    std::ofstream out(path, std::ios::app);
    if (empty)
        out << "| page | control | shows (parameter, value before) | step | sent by the step | written by the step "
               "| nothing after the release | verdict |\n|---|---|---|---|---|---|---|---|\n";
    for (const ROW& r : rows)
        out << "| " << r.page << " | " << r.control << r.tags << " | " << r.shows << " | " << r.step << " | "
            << (r.made ? HexList(r.sent) : "-") << " | " << (r.made ? Words(r.written) : "-")
            << (r.writtenOther.empty() ? "" : "; the other instrument: " + Words(r.writtenOther)) << " | "
            << (r.made ? (r.after.empty() && r.writtenAfter.empty() ? "yes" : "no: " + HexList(r.after)) : "-")
            << " | " << r.verdict << " |\n";
}

// A page of the table: how it is opened, its instrument and the simulated one that gets its
// messages, how that one's memory reads, and the part map of that instrument.
struct PAGE {
    std::string name;
    std::function<CMiruvoView*()> open;
    CInstrument* instrument;
    CInstrumentPeer* peer;
    std::function<std::vector<std::string>()> memory;
    std::function<PART_PLACE(int part, const Memory& held)> place;
};

// The world the table steps in: the program's passing on, the other instrument, the boxes.
struct WORLD {
    std::function<void()> flush;   // the instruments' jobs and MIDI threads passed
    std::function<void()> settle;  // the user-interface thread's posts
    std::vector<CInstrumentPeer*> peers;
    ScriptedMessageBoxes* boxes = nullptr;
    CPanelWindows* panels = nullptr;
};

// Works every control of the pages and judges each row.
class ControlTable {
public:
    explicit ControlTable(WORLD world) : m_World(std::move(world)) {}

    void Run(const PAGE& page)
    {
        CMiruvoView* view = page.open();
        ASSERT_NE(nullptr, view) << page.name;
        const int counts[5] = {view->GetKnobCount(), view->GetHorizontalFaderCount(), view->GetVerticalFaderCount(),
                               view->GetSwitchCount(), view->GetDisplayCount()};
        const PanelControl kinds[5] = {PanelControl::Knob, PanelControl::HorizontalFader,
                                       PanelControl::VerticalFader, PanelControl::Switch, PanelControl::Display};
        // Knobs from the last: a key row's Upper is turned while its Lower is as the part had it.
        for (int i = counts[0] - 1; i >= 0; --i)
            One(page, kinds[0], i);
        for (int k = 1; k < 5; ++k)
            for (int i = 0; i < counts[k]; ++i)
                One(page, kinds[k], i);
    }

    const std::vector<ROW>& Rows() const { return m_Rows; }

private:
    // A step's control as it is seen before and after the step.
    struct CONTROL {
        CPanelValue binding;
        int value = -1;
        bool on = false;
        std::string text;
    };

    static CONTROL Look(CMiruvoView* view, PanelControl kind, int index, CInstrument* instrument)
    {
        CONTROL c;
        switch (kind) {
        case PanelControl::Knob:
            if (CPanelKnob* knob = view->GetKnob(index)) {
                c = {knob->GetBinding(), knob->GetValue(), false, knob->GetText(instrument).GetString()};
            }
            break;
        case PanelControl::HorizontalFader:
        case PanelControl::VerticalFader: {
            CPanelFader* fader = kind == PanelControl::HorizontalFader
                                     ? static_cast<CPanelFader*>(view->GetHorizontalFader(index))
                                     : static_cast<CPanelFader*>(view->GetVerticalFader(index));
            if (fader) {
                c.binding = fader->GetBinding();
                c.value = kind == PanelControl::HorizontalFader ? view->GetHorizontalFader(index)->GetValue()
                                                                : view->GetVerticalFader(index)->GetValue();
                c.text = std::to_string(c.value);
            }
            break;
        }
        case PanelControl::Switch:
            if (CPanelSwitch* item = view->GetSwitch(index))
                c = {item->GetBinding(), item->GetValue(), item->IsOn() != 0, item->IsOn() ? "on" : "off"};
            break;
        case PanelControl::Display:
            if (CPanelDisplay* display = view->GetDisplay(index))
                c = {display->GetBinding(), display->GetValue(), false,
                     "\"" + std::string(display->GetText(instrument).GetString()) + "\""};
            break;
        }
        return c;
    }

    void One(const PAGE& page, PanelControl kind, int index)
    {
        // The page as it opens: an earlier step may have shown another one in its window.
        CMiruvoView* view = page.open();
        ASSERT_NE(nullptr, view) << page.name;
        const QPointer<CMiruvoView> window(view);
        ROW row;
        row.page = page.name;
        const CONTROL before = Look(view, kind, index, page.instrument);
        std::string selectorPart;  // the kind of part a selector display's sound goes to
        std::function<PANEL_STEP()> act;
        switch (kind) {
        case PanelControl::Knob: {
            CPanelKnob* knob = view->GetKnob(index);
            if (!knob || !knob->IsVisible())
                return;
            row.control = "knob " + std::to_string(index);
            row.shows = BindingText(knob->GetBinding(), knob->GetMessage()) + "; " + before.text;
            row.ownMessage = knob->GetMessageKind() != PARAMETER_KIND_NONE;
            act = [view, knob] { return PanelKnobStep(view, knob); };
            break;
        }
        case PanelControl::HorizontalFader:
        case PanelControl::VerticalFader: {
            const bool h = kind == PanelControl::HorizontalFader;
            CPanelFader* fader = h ? static_cast<CPanelFader*>(view->GetHorizontalFader(index))
                                   : static_cast<CPanelFader*>(view->GetVerticalFader(index));
            if (!fader || !fader->IsVisible())
                return;
            row.control = std::string(h ? "horizontal" : "vertical") + " fader " + std::to_string(index);
            row.shows = BindingText(fader->GetBinding(), fader->GetMessage()) + "; " + before.text;
            row.ownMessage = fader->GetMessageKind() != PARAMETER_KIND_NONE;
            act = [view, index, h] {
                return h ? PanelFaderStep(view, view->GetHorizontalFader(index), true)
                         : PanelFaderStep(view, view->GetVerticalFader(index), false);
            };
            break;
        }
        case PanelControl::Switch: {
            CPanelSwitch* item = view->GetSwitch(index);
            if (!item || !item->IsVisible())
                return;
            row.control = "switch " + std::to_string(index);
            row.shows = BindingText(item->GetBinding(), item->GetMessage()) + "; " + before.text;
            row.ownMessage = item->GetMessageKind() != PARAMETER_KIND_NONE;
            act = [view, item] { return PanelSwitchStep(view, item); };
            break;
        }
        case PanelControl::Display: {
            CPanelDisplay* display = view->GetDisplay(index);
            if (!display || !display->IsVisible())
                return;
            const int type = display->GetDisplayType();
            const bool selector = type == PANEL_DISPLAY_SELECTOR_9 || type == PANEL_DISPLAY_SELECTOR_10 ||
                                  type == PANEL_DISPLAY_SELECTOR_11;
            const bool menu = display->GetMenuCode() > 0;
            if (!selector && !menu)
                return;
            if (selector && display->GetValue() < 0)
                return;  // an empty cell
            row.control = "display " + std::to_string(index) +
                          (selector ? " (selector " + std::to_string(type) + ")"
                                    : " (menu " + std::to_string(display->GetMenuCode()) + ")");
            row.shows = BindingText(display->GetBinding(), display->GetMessage()) + "; " + before.text;
            row.menu = menu ? display->GetMenuCode() : 0;
            // A selector's choice goes to the page; a menu's to the command of its code.
            row.ownMessage = true;
            act = [this, view, display, selector, &page] {
                return selector ? PanelSelectorStep(view, display)
                                : PanelMenuStep(view, display, page.instrument, m_World.settle);
            };
            break;
        }
        }
        // The part the step addresses: its binding's, else the page's part.
        int part = before.binding.IsPartBound() ? before.binding.GetPart() : -1;
        if (part < 0 && (view->GetViewKind() == VIEW_KIND_PART_MAIN || view->GetViewKind() == VIEW_KIND_PART_MISC))
            part = view->GetPart();
        if (row.control.find("(selector 10)") != std::string::npos && part >= 0 && part < page.instrument->m_PartCount) {
            const int partKind = page.instrument->m_Parts[part]->m_Kind.load();
            row.tags += partKind == PART_KIND_TONE ? " on a tone part"
                        : partKind == PART_KIND_STYLE ? " on a style part"
                                                      : " on a song part";
        }
        if (before.binding.IsPartBound())
            row.tags += " (bound to entry " + std::to_string(before.binding.GetEntry()) + ")";

        // The step, once what went before it has passed.
        Quiet();
        const Memory held = ReadMemory(page.memory());
        for (CInstrumentPeer* peer : m_World.peers)
            peer->ClearTrace();
        const size_t boxes = m_World.boxes ? m_World.boxes->Count() : 0;
        const PANEL_STEP step = act();
        m_World.settle();
        row.step = step.Note;
        row.made = step.Made;

        const EXPECTED expected = Expect(page, row, before, part, held);
        // The instrument holds what the step sent (or something arrived), or the time is up; then
        // the rest of it.
        if (row.made && expected.wait)
            WaitUntil(m_World.flush, [&] { return expected.wait(ReadMemory(page.memory()), page.peer->Written()); });
        Quiet();
        row.sent = PanelSettingMessages(page.peer->Received());
        row.written = page.peer->Written();
        for (CInstrumentPeer* peer : m_World.peers)
            if (peer != page.peer)
                for (const std::string& w : peer->Written())
                    row.writtenOther.push_back(w);
        const Memory after = ReadMemory(page.memory());
        const CONTROL now = window ? Look(window, kind, index, page.instrument) : CONTROL{};

        if (row.made) {
            // The mouse goes on over the same window without a button: nothing more may come.
            for (CInstrumentPeer* peer : m_World.peers)
                peer->ClearTrace();
            for (int k = 1; window && k <= 6; ++k)
                PanelPlainMove(window, step.At.x - 10 * k, step.At.y + 10 * k);
            Quiet();
            for (CInstrumentPeer* peer : m_World.peers) {
                for (const std::vector<BYTE>& m : PanelSettingMessages(peer->Received()))
                    row.after.push_back(m);
                for (const std::string& w : peer->Written())
                    row.writtenAfter.push_back(w);
            }
        }
        Judge(&row, expected, page, held, after, before, now, part, boxes);
        m_Rows.push_back(row);
    }

    // What the step is to write: the addresses one of which holds the shown value, what else it may
    // write (keeping what it held), why; and the condition that ends the wait for it.
    struct EXPECTED {
        enum class Kind { Parameter, Allowed, Silent, PageActs } kind = Kind::PageActs;
        const PART_PARAMETER* parameter = nullptr;
        std::vector<std::string> addresses;  // one of them holds the value shown
        std::vector<ALLOWED> allowed;        // it may write these as well; they keep their values
        std::vector<ALLOWED> named;          // what it writes instead of a parameter of the map
        std::string why;
        bool mustWrite = true;
        bool valueChecked = true;
        std::function<bool(const Memory&, const std::vector<std::string>&)> wait;
    };

    static std::string Fill(const std::string& pattern, const PART_PLACE& place, int part)
    {
        std::string text = pattern;
        auto replace = [&text](const std::string& from, const std::string& to) {
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        };
        replace("{gsControl}", place.gsControl);
        replace("{gs}", place.gs);
        replace("{own}", place.own);
        replace("{channel}", place.channel >= 0 ? Byte(place.channel) : "??");
        replace("{part}", part >= 0 ? Byte(part) : "??");
        return text;
    }

    EXPECTED Expect(const PAGE& page, const ROW& row, const CONTROL& before, int part, const Memory& held)
    {
        EXPECTED e;
        const PART_PLACE place = part >= 0 ? page.place(part, held) : PART_PLACE{};
        auto fill = [&](std::vector<ALLOWED> list) {
            for (ALLOWED& a : list)
                a.pattern = Fill(a.pattern, place, part);
            return list;
        };
        auto anyWritten = [](const Memory&, const std::vector<std::string>& written) { return !written.empty(); };

        bool silent = row.menu != 0 && std::find(kMenusThatSendNothing.begin(), kMenusThatSendNothing.end(),
                                                 row.menu) != kMenusThatSendNothing.end();
        for (const SILENT& s : kSilent)
            if (Matches(s.page, row.page) && MatchesControl(s.control, row.control, row.tags)) {
                silent = true;
                e.why = s.reason;
            }
        if (silent) {
            e.kind = EXPECTED::Kind::Silent;
            if (e.why.empty())
                e.why = "sets the program's own value";
            return e;
        }
        for (const NAMED& n : kNamed) {
            if (Matches(n.page, row.page) && MatchesControl(n.control, row.control, row.tags)) {
                e.kind = EXPECTED::Kind::Allowed;
                e.named = fill(n.allowed);
                e.why = n.why;
                e.mustWrite = n.writes;
                e.valueChecked = false;
                if (n.writes)
                    e.wait = anyWritten;
                return e;
            }
        }
        if (before.binding.IsPartBound()) {
            const int entry = before.binding.GetEntry();
            if (const PART_PARAMETER* p = FindPartParameter(entry)) {
                e.kind = EXPECTED::Kind::Parameter;
                e.parameter = p;
                e.addresses = ParameterAddresses(place, *p);
                for (const SETS_MORE& more : kSetsMore)
                    if (std::find(more.entries.begin(), more.entries.end(), entry) != more.entries.end()) {
                        e.allowed = fill(more.allowed);
                        e.why = more.why;
                    }
                return e;
            }
        }
        if (before.binding.IsEffectBound()) {
            for (const EFFECT_BLOCK& block : kEffectBlocks) {
                if (block.key != before.binding.GetEffectKey())
                    continue;
                e.kind = EXPECTED::Kind::Allowed;
                e.named = block.allowed;
                e.allowed = block.more;
                e.why = std::string("its effect block; EffectKnobsTest and PanelChoicesTest check the values") +
                        (block.more.empty() ? "" : std::string("; ") + block.why);
                e.valueChecked = false;
                // Without a message of its own its page acts: it may write nothing.
                e.mustWrite = row.ownMessage;
                if (row.ownMessage)
                    e.wait = anyWritten;
                return e;
            }
        }
        // Nothing of the map names what it sets: it writes nothing.
        e.kind = row.ownMessage ? EXPECTED::Kind::Allowed : EXPECTED::Kind::PageActs;
        e.why = row.ownMessage ? "no address of the instrument's map is named for it" : "no message of its own";
        return e;
    }

    bool Allowed(const std::string& head, const EXPECTED& e) const
    {
        if (std::find(e.addresses.begin(), e.addresses.end(), head) != e.addresses.end())
            return true;
        for (const std::vector<ALLOWED>* list : {&e.allowed, &e.named})
            for (const ALLOWED& a : *list)
                if (Matches(a.pattern.c_str(), head))
                    return true;
        return false;
    }

    // What it writes besides its parameter keeps the value it held (or the initial one).
    std::vector<std::string> Changed(const EXPECTED& e, const std::vector<std::string>& written, const Memory& before,
                                     const Memory& after) const
    {
        std::vector<std::string> changed;
        for (const std::string& head : written) {
            if (std::find(e.addresses.begin(), e.addresses.end(), head) != e.addresses.end())
                continue;
            for (const ALLOWED& a : e.allowed) {
                if (!Matches(a.pattern.c_str(), head))
                    continue;
                if (!a.keeps)
                    break;
                auto was = before.find(head);
                auto is = after.find(head);
                const std::string now = is == after.end() ? "-" : is->second;
                auto twin = before.find(OwnTwin(head, a.ownTwin));
                if (twin != before.end() && twin->second == now)
                    break;
                std::string held;
                if (twin != before.end())
                    held = " (" + twin->first + " holds " + twin->second + ")";
                if (was != before.end() ? was->second != now : a.initial >= 0 && Byte(a.initial) != now)
                    changed.push_back(head + " " + (was != before.end() ? was->second : Byte(a.initial)) + " -> " + now +
                                      held);
                break;
            }
        }
        return changed;
    }

    // The key row after a step of one of its knobs, as the page keeps it: the end stepped takes the
    // value shown; Lower follows Upper down; the fades stay within the ends (on a tone part, whose
    // block has no fades, they are the ends). Each end and fade the instrument holds is so.
    static std::vector<std::string> KeyRowFaults(int entry, const std::string& written, int shown,
                                                 const Memory& before, const Memory& after)
    {
        constexpr int kLower = 145, kFadeLower = 146, kFadeUpper = 147, kUpper = 148;
        if (entry < kLower || entry > kUpper)
            return {};
        const bool gs = written.rfind("gs ", 0) == 0;
        const std::string block = written.substr(0, written.size() - 2);
        struct END {
            int entry;
            std::string head;
            int value;
        };
        std::vector<END> ends;
        for (int e : {kLower, kFadeLower, kFadeUpper, kUpper}) {
            const PART_PARAMETER* p = FindPartParameter(e);
            const int offset = gs ? p->gs : p->own;
            const std::string head = offset == kNoOffset ? std::string() : block + Byte(offset);
            const int held = head.empty() ? -1 : HeldByte(before, head);
            ends.push_back({e, head, held >= 0 ? held : p->initial});
        }
        int& lower = ends[0].value;
        int& fadeLower = ends[1].value;
        int& fadeUpper = ends[2].value;
        int& upper = ends[3].value;
        ends[static_cast<size_t>(entry - kLower)].value = shown;
        if (upper < lower)
            lower = upper;
        if (gs) {
            fadeLower = lower;
            fadeUpper = upper;
        }
        fadeLower = std::max(fadeLower, lower);
        fadeUpper = std::min(fadeUpper, upper);
        std::vector<std::string> faults;
        for (const END& end : ends) {
            if (end.head.empty())
                continue;
            const int held = HeldByte(after, end.head);
            const int was = HeldByte(before, end.head);
            if (held != end.value && !(held < 0 && was < 0))
                faults.push_back(end.head + " holds " + (held < 0 ? std::string("nothing") : Byte(held)) +
                                 ", the key row keeps " + Byte(end.value));
        }
        return faults;
    }

    void Judge(ROW* row, const EXPECTED& e, const PAGE& page, const Memory& before, const Memory& after,
               const CONTROL& was, const CONTROL& now, int part, size_t boxes)
    {
        const std::string what = row->page + ", " + row->control + row->tags + " (" + row->shows + ") " + row->step;
        std::vector<std::string> faults;
        if (!row->made) {
            const NOT_STEPPED* known = nullptr;
            for (const NOT_STEPPED& n : kNotStepped)
                if (Matches(n.page, row->page) && MatchesControl(n.control, row->control, row->tags))
                    known = &n;
            bool ok = false;
            std::string how;
            if (known && row->step == "a press opens no menu") {
                switch (known->instead) {
                case Instead::NoMenuOutsideMode:
                    ok = part >= 0 && !page.instrument->IsPartActiveInMode(part, nullptr);
                    how = known->text;
                    break;
                case Instead::Message: {
                    const std::string text = m_World.boxes ? m_World.boxes->LastText() : "";
                    const std::string start = std::string(known->text).substr(0, std::string(known->text).find('%'));
                    ok = m_World.boxes && m_World.boxes->Count() == boxes + 1 && text.rfind(start, 0) == 0;
                    how = "the message instead: \"" + text + "\"";
                    break;
                }
                case Instead::MainPage:
                    ok = m_World.panels && page.instrument &&
                         m_World.panels->FindInstrumentView(page.instrument->m_TypeId, VIEW_KIND_PART_MAIN, part,
                                                            -1) != nullptr;
                    how = std::string("the part's Main page instead (") + known->text + ")";
                    break;
                }
            }
            row->verdict = ok ? "ok: " + how
                              : "FAILS: not stepped (" + row->step + ")" + (how.empty() ? "" : "; not " + how);
            EXPECT_TRUE(ok) << what << ": " << row->verdict;
            return;
        }
        // Nothing after the release; one step sends its message(s) once.
        if (!row->after.empty() || !row->writtenAfter.empty())
            faults.push_back("after the release: " + HexList(row->after) + " (wrote " + Words(row->writtenAfter) + ")");
        if (std::any_of(kTwiceInARow.begin(), kTwiceInARow.end(), [&](const TWICE& t) {
                return Matches(t.page, row->page) && MatchesControl(t.control, row->control, row->tags);
            })) {
            if (!(row->sent.size() == 2 && row->sent[0] == row->sent[1]))
                faults.push_back("not one message twice in a row: " + HexList(row->sent));
        } else if (std::none_of(kPartSwitchesTwice.begin(), kPartSwitchesTwice.end(), [&](const TWICE& t) {
                       return Matches(t.page, row->page) && MatchesControl(t.control, row->control, row->tags);
                   })) {
            std::set<std::vector<BYTE>> distinct(row->sent.begin(), row->sent.end());
            if (distinct.size() != row->sent.size())
                faults.push_back("a message twice: " + HexList(row->sent));
        }
        if (!row->writtenOther.empty())
            faults.push_back("wrote the other instrument: " + Words(row->writtenOther));
        if (row->menu != 0 && was.binding.IsBound() && now.value == was.value)
            faults.push_back("the choice left the value " + std::to_string(was.value));

        std::string verdict;
        switch (e.kind) {
        case EXPECTED::Kind::Silent:
        case EXPECTED::Kind::PageActs:
            if (!row->written.empty())
                faults.push_back("wrote " + Words(row->written) + " (" + e.why + ")");
            // A control that only sets the program's own value sends nothing at all.
            if (e.kind == EXPECTED::Kind::Silent && !row->sent.empty())
                faults.push_back("sent " + HexList(row->sent) + " (" + e.why + ")");
            verdict = e.kind == EXPECTED::Kind::Silent ? "ok: writes nothing (" + e.why + ")"
                                                       : "ok: writes nothing (" + e.why + ")";
            break;
        case EXPECTED::Kind::Allowed: {
            std::vector<std::string> strays;
            for (const std::string& w : row->written)
                if (!Allowed(w, e))
                    strays.push_back(w);
            if (!strays.empty())
                faults.push_back("wrote " + Words(strays) + " besides what it sets (" + e.why + ")");
            if (e.mustWrite && row->written.empty())
                faults.push_back("nothing reached the instrument");
            for (const std::string& c : Changed(e, row->written, before, after))
                faults.push_back("changed " + c);
            verdict = "ok: " + Words(row->written) + " (" + e.why + ")";
            break;
        }
        case EXPECTED::Kind::Parameter: {
            std::vector<std::string> strays;
            for (const std::string& w : row->written)
                if (!Allowed(w, e))
                    strays.push_back(w);
            if (!strays.empty())
                faults.push_back("wrote " + Words(strays) + " besides " + Words(e.addresses));
            std::vector<std::string> mine;
            for (const std::string& w : row->written)
                if (std::find(e.addresses.begin(), e.addresses.end(), w) != e.addresses.end())
                    mine.push_back(w);
            if (mine.empty())
                faults.push_back("none of " + Words(e.addresses) + " written");
            bool keptOff = false;
            for (const std::string& m : mine) {
                keptOff = keptOff || ChannelKeptOff(*e.parameter, HeldByte(before, m));
                const int holds = HoldsShown(after, m, *e.parameter, now.value, now.on, HeldByte(before, m));
                if (holds != 1) {
                    auto is = after.find(m);
                    faults.push_back(m + " holds " + (is == after.end() ? "nothing" : is->second) + ", the control shows " +
                                     std::to_string(now.value) + " (" + now.text + ")");
                }
            }
            for (const std::string& c : Changed(e, row->written, before, after))
                faults.push_back("changed " + c + " (" + e.why + ")");
            if (!mine.empty())
                for (const std::string& k : KeyRowFaults(e.parameter->entry, mine.front(), now.value, before, after))
                    faults.push_back(k);
            verdict = "ok: " + Words(mine) + " holds " +
                      (keptOff ? "OFF, the part's receive switch is off (" + now.text + " kept for it)" : now.text) +
                      (e.why.empty() ? "" : " (" + e.why + ")");
            break;
        }
        }
        std::string all;
        for (const std::string& f : faults)
            all += (all.empty() ? "" : "; ") + f;
        EXPECT_TRUE(faults.empty()) << what << ": " << all << "\n  sent: " << HexList(row->sent);
        row->verdict = faults.empty() ? verdict : "FAILS: " + all;
    }

    // Every thread that passes the program's messages on has passed them, until that brings nothing
    // more.
    void Quiet()
    {
        std::vector<const CInstrumentPeer*> peers(m_World.peers.begin(), m_World.peers.end());
        EXPECT_TRUE(PanelQuiet(m_World.flush, peers));
    }

    WORLD m_World;
    std::vector<ROW> m_Rows;
};

// The arranger's part map: a song part in block 40, a style or tone part in block 50 (a tone part
// at the byte of the channel part it plays on), its own block at 20 + that channel part, its
// controllers on the channel it receives (as the arranger holds it, else as the program has it).
PART_PLACE ArrangerPlace(CInstrument* arranger, int part, const Memory& held)
{
    PART_PLACE place;
    if (part < 0 || part >= arranger->m_PartCount || !arranger->m_Parts[part])
        return place;
    const int block = arranger->m_Parts[part]->m_Kind.load() == PART_KIND_SONG ? 0x40 : 0x50;
    const int byte = CQLArrangerPeer::PartAddressByte(part, block);
    if (byte < 0)
        return place;
    place.gs = "gs " + Byte(block) + " " + Byte(byte);
    place.gsControl = "gs " + Byte(block) + " " + Byte(byte + 0x10);
    place.own = ArrangerOwnPart(byte);
    const int channel = HeldByte(held, place.gs + " 02");
    place.channel = channel >= 0 && channel < kChannelOff ? channel : arranger->m_Parts[part]->GetRxChannel();
    return place;
}

// The module's part map: part n in its own block 20 + n and GS byte of the part, receiving on
// channel n + 1.
PART_PLACE ModulePlace(int part)
{
    PART_PLACE place;
    place.module = true;
    if (part < 0 || part >= CCantaraPeer::kParts)
        return place;
    place.gs = "gs 40 " + Byte(CCantaraPeer::PartGsByte(part));
    place.gsControl = "gs 40 " + Byte(CCantaraPeer::PartGsByte(part) + 0x10);
    place.own = "own 18 00 " + Byte(CCantaraPeer::PartOwnByte(part));
    place.channel = part;
    return place;
}

// ---- Play Styles: the arranger alone -------------------------------------------------------------------

class StylesControlTableTest : public ArrangerProgramTest {};

constexpr int kUp1 = 16;

} // namespace

TEST_F(StylesControlTableTest, EveryControlOfTheArrangersPagesSetsWhatItShowsOnTheArrangerAndNothingElse)
{
    const int style = FirstStylePart();
    ASSERT_LT(style, QL().m_PartCount);
    auto page = [this](const char* name, int kind, int part) {
        return PAGE{name,
                    [this, kind, part] { return OpenPage(kind, part); },
                    &QL(),
                    &m_QL,
                    [this] { return m_QL.MemoryLines(); },
                    [this](int p, const Memory& held) { return ArrangerPlace(&QL(), p, held); }};
    };
    ControlTable table(
        WORLD{[this] { Flush(); }, [this] { Settle(); }, {&m_QL}, &m_Vexa.Boxes(), m_App->GetCommands()->GetPanels()});
    // The part pages first: their equalizer and levels are then the parts' own when the mixers
    // send them again.
    for (const PAGE& p : {page("UP 1 Main", VIEW_KIND_PART_MAIN, kUp1), page("UP 1 Misc", VIEW_KIND_PART_MISC, kUp1),
                          page("Style part Main", VIEW_KIND_PART_MAIN, style),
                          page("Style part Misc", VIEW_KIND_PART_MISC, style),
                          page("Effects", VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_EFFECTS),
                          page("Mixer Style Parts", VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLE_MIXER),
                          page("Mixer Tone Parts", VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_MIXER),
                          page("Styles", VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLES),
                          page("Setup", VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_SETUP)}) {
        SCOPED_TRACE(p.name);
        table.Run(p);
    }
    WriteRows(table.Rows());
    EXPECT_EQ(0u, m_QL.WrongChecksums());
}

// ---- Editor Songs: a GM song on the arranger, the module beside it ---------------------------------------

namespace {

class SongsControlTableTest : public BothInstrumentsProgramTest {};

} // namespace

TEST_F(SongsControlTableTest, EveryControlOfTheSongPagesAndTheModulesSetsWhatItShowsAndNothingElse)
{
    LoadGmFileFor(WriteEightTrackGmSong(m_Vexa), "QL");
    const int part = Player().GetSong()->m_Tracks[0].m_PartIndex;
    CPanelWindows* panels = m_App->GetCommands()->GetPanels();
    auto page = [&](const char* name, int id, int kind, int p, int subPart,
                    const std::function<void()>& first = {}) {
        const bool module = id == INSTRUMENT_SOUND_MODULE;
        CInstrument* instrument = module ? &Module() : static_cast<CInstrument*>(&QL());
        CInstrumentPeer* peer = module ? static_cast<CInstrumentPeer*>(&m_Cantara) : &m_QL;
        auto once = std::make_shared<std::function<void()>>(first);
        return PAGE{name,
                    [this, panels, id, kind, p, subPart, once] {
                        if (*once)
                            std::exchange(*once, {})();
                        CMiruvoView* view = OpenPanelPage(panels, id, kind, p, subPart);
                        Settle();
                        return view;
                    },
                    instrument,
                    peer,
                    [this, module] { return module ? m_Cantara.MemoryLines() : m_QL.MemoryLines(); },
                    [this, module](int q, const Memory& held) {
                        return module ? ModulePlace(q) : ArrangerPlace(&QL(), q, held);
                    }};
    };
    // Part 1's channel display on the module's mixer pressed, as the user goes for another channel;
    // then Part 01's page, whose controls still reach part 1 on its channel. The module's parts
    // receive on fixed channels: the press opens no menu and changes nothing (the choice is covered
    // by ChosenModuleChannelTest.TheModulesPartKeepsTheChannelItReceivesOn).
    auto pressChannel = [this, panels] {
        CMiruvoView* mixer = OpenPanelPage(panels, INSTRUMENT_SOUND_MODULE, VIEW_KIND_INSTRUMENT_PAGE,
                                           SOUND_MODULE_PAGE_MIXER);
        ASSERT_NE(nullptr, mixer);
        for (int i = 0; i < mixer->GetDisplayCount(); ++i) {
            CPanelDisplay* display = mixer->GetDisplay(i);
            const CPanelValue& b = display->GetBinding();
            if (!display->IsVisible() || !b.IsPartBound() || b.GetPart() != 0 ||
                b.GetEntry() != PART_PARAMETER_CHANNEL_SONG)
                continue;
            FlushBoth();
            const std::vector<std::string> before = m_Cantara.MemoryLines();
            const PANEL_STEP step = PanelMenuStep(mixer, display, &Module(), [this] { Settle(); });
            FlushBoth();
            EXPECT_EQ("a press opens no menu", step.Note)
                << "part 1's channel display (ChosenModuleChannelTest.TheModulesPartKeepsTheChannelItReceivesOn)";
            EXPECT_EQ(before, m_Cantara.MemoryLines());
            EXPECT_EQ("01", std::string(display->GetText(&Module()).GetString()));
            return;
        }
        FAIL() << "no channel display of part 1 on the module's mixer";
    };
    // The equalizer of the first strip's part whose Misc page shows it is raised there first (LOW and
    // MID +6 dB): the mixer's switch then shows whether it keeps it.
    auto raiseEqualizer = [this, panels] {
        CMiruvoView* mixer =
            OpenPanelPage(panels, INSTRUMENT_QL_4M, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_SONG_MIXER, -1);
        ASSERT_NE(nullptr, mixer);
        std::vector<int> strips;
        for (int i = 0; i < mixer->GetSwitchCount(); ++i) {
            const CPanelValue& b = mixer->GetSwitch(i)->GetBinding();
            if (mixer->GetSwitch(i)->IsVisible() && b.IsPartBound() && b.GetEntry() == PART_PARAMETER_EQ_ENABLED)
                strips.push_back(b.GetPart());
        }
        for (int strip : strips) {
            const int subPart = QL().GetSubPartCount(strip) > 0 ? 0 : -1;
            CMiruvoView* misc = OpenPanelPage(panels, INSTRUMENT_QL_4M, VIEW_KIND_PART_MISC, strip, subPart);
            if (!misc || !misc->GetSwitch(0) || !misc->GetVerticalFader(1))
                continue;
            // The gains show while the equalizer is on (a first click may only tell the arranger it is
            // off).
            for (int click = 0; click < 2 && !misc->GetSwitch(0)->IsOn(); ++click) {
                ASSERT_TRUE(PanelSwitchStep(misc, misc->GetSwitch(0)).Made);
                FlushBoth();
                misc = OpenPanelPage(panels, INSTRUMENT_QL_4M, VIEW_KIND_PART_MISC, strip, subPart);
            }
            if (!misc->GetVerticalFader(1)->IsVisible())
                continue;
            const std::string own = ArrangerPlace(&QL(), strip, {}).own;
            for (const auto& [fader, offset] : {std::pair<int, int>{0, 0x46}, std::pair<int, int>{1, 0x48}}) {
                CPanelFaderVertical* gain = misc->GetVerticalFader(fader);
                const int before = gain->GetValue();
                ASSERT_TRUE(PanelSlideFader(misc, gain, 6));
                ASSERT_GT(gain->GetValue(), before);
                const std::string head = own + " " + Byte(offset);
                ASSERT_TRUE(WaitUntil([this] { FlushBoth(); }, [&] {
                    return HeldByte(ReadMemory(m_QL.MemoryLines()), head) == gain->GetValue();
                })) << head;
            }
            return;
        }
        FAIL() << "no part of the song mixer's strips shows its equalizer on its Misc page";
    };
    ControlTable table(WORLD{[this] { FlushBoth(); }, [this] { Settle(); }, {&m_QL, &m_Cantara}, &m_Vexa.Boxes(),
                             panels});
    for (const PAGE& p :
         {page("Song part Main (sub-parts)", INSTRUMENT_QL_4M, VIEW_KIND_PART_MAIN, part, -1),
          page("Song part A Main", INSTRUMENT_QL_4M, VIEW_KIND_PART_MAIN, part, 0),
          page("Song part A Misc", INSTRUMENT_QL_4M, VIEW_KIND_PART_MISC, part, 0),
          page("Song part Misc (the part as a whole)", INSTRUMENT_QL_4M, VIEW_KIND_PART_MISC, part, -1),
          page("Song mixer", INSTRUMENT_QL_4M, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_SONG_MIXER, -1,
               raiseEqualizer),
          page("Module Mixer (Editor Songs)", INSTRUMENT_SOUND_MODULE, VIEW_KIND_INSTRUMENT_PAGE,
               SOUND_MODULE_PAGE_MIXER, -1),
          page("Module Part 01 after a press on its channel (Editor Songs)", INSTRUMENT_SOUND_MODULE,
               VIEW_KIND_PART_MAIN, 0, -1, pressChannel)}) {
        SCOPED_TRACE(p.name);
        table.Run(p);
    }
    WriteRows(table.Rows());
    EXPECT_EQ(0u, m_QL.WrongChecksums());
    EXPECT_EQ(0u, m_Cantara.WrongChecksums());
}

// ---- The Sound Module mode: the module alone --------------------------------------------------------------

namespace {

class ModuleControlTableTest : public SoundModuleProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SOUND_MODULE; }
};

} // namespace

TEST_F(ModuleControlTableTest, EveryControlOfTheModulesPagesSetsWhatItShowsOnTheModuleAndNothingElse)
{
    auto page = [this](const char* name, int kind, int p) {
        return PAGE{name,
                    [this, kind, p] {
                        CMiruvoView* view = OpenPanelPage(Panels(), INSTRUMENT_SOUND_MODULE, kind, p);
                        Settle();
                        return view;
                    },
                    &Module(),
                    &m_Cantara,
                    [this] { return m_Cantara.MemoryLines(); },
                    [](int q, const Memory&) { return ModulePlace(q); }};
    };
    auto flush = [this] {
        Settle();
        ASSERT_TRUE(InstrumentsSent({&Module()}));
        Settle();
    };
    ControlTable table(WORLD{flush, [this] { Settle(); }, {&m_Cantara}, &m_Vexa.Boxes(), Panels()});
    for (const PAGE& p : {page("Module Mixer (Sound Module)", VIEW_KIND_INSTRUMENT_PAGE, SOUND_MODULE_PAGE_MIXER),
                          page("Module Part 01 (Sound Module)", VIEW_KIND_PART_MAIN, 0)}) {
        SCOPED_TRACE(p.name);
        table.Run(p);
    }
    WriteRows(table.Rows());
    EXPECT_EQ(0u, m_Cantara.WrongChecksums());
}
