/*
 * Describes the panel's context menus as plain data, translates between item codes and command
 * ids, and turns the data into Qt menus. PanelBuildMenu takes its entries from MenuEntries, a
 * switch over the menu id that composes them from a few small builders. PanelMakeQMenu walks the
 * entries recursively and gives each item the command id that PanelMenuCommandOfCode finds for its
 * code, while PanelMenuCodeOfCommand leads back from the id to the code. Both directions read
 * kCommands, so a new code needs a range there before it can be chosen. The slot menu takes one
 * more step between building and showing: PanelFillSlotMenu writes names into its blank items.
 */
#include "app/ui/panel/PanelMenus.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include <QAction>
#include <QMenu>

#include "app/shared/CommandIds.h"
#include "platform/gdi/Text1252.h"

namespace {

using Entry = PANEL_MENU_ENTRY;
using Entries = std::vector<PANEL_MENU_ENTRY>;

// Kind, Enabled and Greyed keep their defaults, so the entry is a plain item that can be chosen
// until something like PanelFillSlotMenu changes its flags.
Entry Item(std::string text, int code)
{
    Entry entry;
    entry.Text = std::move(text);
    entry.Code = code;
    return entry;
}

// Its Code stays 0, the same code the "OFF" items carry, so a reader of entries must look at Kind
// before it trusts Code.
Entry Separator()
{
    Entry entry;
    entry.Kind = Entry::Type::Separator;
    return entry;
}

// Takes the children by value and moves them in, so a caller that hands over a list with std::move
// pays no copy. The popup's own Code stays 0 and is not read by AddEntries.
Entry Popup(std::string text, Entries children)
{
    Entry entry;
    entry.Kind = Entry::Type::Popup;
    entry.Text = std::move(text);
    entry.Children = std::move(children);
    return entry;
}

// The texts in order, with the codes from first on.
Entries List(std::initializer_list<const char*> texts, int first = 0)
{
    // A text's code is its position plus first, so inserting or swapping a text renumbers the
    // entries after it. With first = 4 the texts "1" to "8" get the codes 4 to 11.
    Entries entries;
    for (const char* text : texts)
        entries.push_back(Item(text, first++));
    return entries;
}

// The type names of an effect table, each with its type number as code; none without names.
Entries TypeItems(const std::function<std::vector<std::string>()>& names)
{
    Entries entries;
    // Calling an empty std::function throws, so a source that was not supplied has to be caught
    // here; the menu then simply has no entries.
    if (names) {
        // The type number is the position in the returned list, so the source has to keep type
        // order and may not leave a type out.
        int code = 0;
        for (const std::string& name : names())
            entries.push_back(Item(name, code++));
    }
    return entries;
}

// The format must consume exactly one int. snprintf cuts text that does not fit the 64 bytes and
// still terminates it, so a long caption is shortened rather than written past the buffer.
std::string Format(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Numbers first to last, each its own code, in submenus of ten.
Entries NumberPopups(int first, int last, const char* firstCaption)
{
    // For 0 to 64 this gives seven popups: 0 to 9, 10 to 19 and so on up to 60 to 64. If first is
    // greater than last, the result is empty.
    Entries popups;
    for (int from = first; from <= last; from += 10) {
        // Keeps the last popup from running past the range: from 60 with last 64 it ends at 64,
        // not 69.
        const int to = std::min(from + 9, last);
        Entries numbers;
        for (int n = from; n <= to; ++n)
            numbers.push_back(Item(Format("%d", n), n));
        // The caller's caption replaces only that of the first popup, which lets it pad the single
        // digits with spaces; a null firstCaption leaves the built text in place there too.
        const std::string caption = from == first && firstCaption
                                        ? std::string(firstCaption)
                                        : std::to_string(from) + " ... " + std::to_string(to);
        popups.push_back(Popup(caption, std::move(numbers)));
    }
    return popups;
}

// Names for the MIDI control change numbers 1 to 95 that have one. Gives null for the rest, so
// callers must test the result before joining it to text. 6 and 38 share a name because they are
// the coarse and fine halves of the same MIDI value.
const char* ControllerName(int n)
{
    switch (n) {
    case 1: return "(Modulation)";
    case 2: return "(Breath)";
    case 4: return "(Foot Type)";
    case 5: return "(Portamento Time)";
    case 6: return "(Data Entry)";
    case 7: return "(Volume)";
    case 8: return "(Balance)";
    case 10: return "(Pan)";
    case 11: return "(Expression)";
    case 16: return "(General 1)";
    case 17: return "(General 2)";
    case 18: return "(General 3)";
    case 19: return "(General 4)";
    case 38: return "(Data Entry)";
    case 64: return "(Hold - 1)";
    case 65: return "(Portamento)";
    case 66: return "(Sostenuto)";
    case 67: return "(Soft)";
    case 68: return "(Legato)";
    case 69: return "(Hold - 2)";
    case 71: return "(Resonance)";
    case 72: return "(Release Time)";
    case 73: return "(Attack Time)";
    case 74: return "(Cutoff Freq)";
    case 75: return "(Decay Time)";
    case 76: return "(Vibrato Rate)";
    case 77: return "(Vibrato Depth)";
    case 78: return "(Vibrato Delay)";
    case 80: return "(General - 5)";
    case 81: return "(General - 6)";
    case 82: return "(General - 7)";
    case 83: return "(General - 8)";
    case 84: return "(Portamento Ctrl)";
    case 91: return "Send Level  Reverb";
    case 92: return "Send Level Tremolo";
    case 93: return "Send Level Chorus";
    case 94: return "Celeste";
    case 95: return "Phaser";
    default: return nullptr;
    }
}

// The controller menus 763, 765 and 810.
Entries ControllerMenu(bool systemControls)
{
    Entries entries{Item("OFF", 0), Separator()};
    // System Control 1 to 4 get the codes 98 to 101 (97 + i), right behind Aftertouch's 97.
    // Together with Pitch Bender's 96 they fill the 96 to 101 range of kCommands.
    if (systemControls) {
        for (int i = 1; i <= 4; ++i)
            entries.push_back(Item(Format("System Control %d", i), 97 + i));
        entries.push_back(Separator());
    }
    // 97 and 96 lie above 95, the last controller listed below, so these two sources can share a
    // menu with the controller numbers without a clash of codes.
    entries.push_back(Item("Aftertouch", 97));
    entries.push_back(Item("Pitch Bender", 96));
    entries.push_back(Separator());
    // Starts at 1 because code 0 is already "OFF", then jumps to 10 so that the later groups begin
    // on full tens: 1, 10, 20 and so on to 90. Adding ten to 1 would give groups such as 11 to 20.
    for (int from = 1; from <= 95; from = from == 1 ? 10 : from + 10) {
        // The first group holds nine numbers and the last is cut at 95, so it holds six, 90 to 95.
        const int to = from == 1 ? 9 : std::min(from + 9, 95);
        Entries controllers;
        for (int n = from; n <= to; ++n) {
            std::string text = Format("%d", n);
            // A controller without a name shows its bare number; the code is the number in either
            // case.
            if (const char* name = ControllerName(n))
                text += std::string("    ") + name;
            controllers.push_back(Item(text, n));
        }
        std::string caption;
        if (from == 1)
            caption = "CC    1 ... 9";
        else if (from == 10)
            caption = "CC   10 ... 19";
        else
            caption = "CC    " + std::to_string(from) + " ... " + std::to_string(to);
        entries.push_back(Popup(caption, std::move(controllers)));
    }
    return entries;
}

// The codes 17 to 22 lie above the sixteen song parts, so both can stand in one menu. They do not
// follow the display order: "UP 3" is 21 and "LWR" is 19.
Entries TonePartItems()
{
    return {Item("UP 1", 17), Item("UP 2", 18), Item("UP 3", 21), Item("LWR", 19), Item("LW 2", 22), Item("MBS", 20)};
}

// The codes are the same as in the PANEL_MENU_STYLE_PARTS menu, only the captions differ; a change
// to one list has to be made in the other. They leave 4, 6 and 11 to 16 free.
Entries StylePartItems()
{
    return {Item("DRUMS  (Style)", 10),    Item("BASS      (Style)", 2), Item("ACC 1    (Style)", 1),
            Item("ACC 2    (Style)", 3),   Item("ACC 3    (Style)", 5), Item("ACC 4    (Style)", 7),
            Item("ACC 5    (Style)", 8),   Item("ACC 6    (Style)", 9)};
}

// The second list is a by-value copy that is emptied here, so the caller's own list is untouched
// unless it was moved in.
void Append(Entries& to, Entries from)
{
    std::move(from.begin(), from.end(), std::back_inserter(to));
}

// Each string is both the caption of a submenu and the key passed to names.MfxTypes, and
// SeparatorAfter compares against it as well. Rewording a caption here therefore also changes
// which types are found and where separators fall.
const char* const kMfxGroups[] = {"Equalizer / Filter", "Enhancer", "Reverb", "Chorus", "Flanger", "Delay",
                                  "3D Effects", "Dynamics", "Overdrive", "Distortion", "Modulation", "Rotary",
                                  "Pan", "Phaser", "Pitch", "LoFi", "Piano"};

// Separators of menu 565 stand after these groups.
bool SeparatorAfter(const char* group)
{
    static const char* const kAfter[] = {"Enhancer", "3D Effects", "Distortion", "Phaser", "LoFi"};
    // One side is made a std::string so that the texts are compared; two const char pointers would
    // compare addresses.
    return std::any_of(std::begin(kAfter), std::end(kAfter),
                       [group](const char* name) { return std::string(name) == group; });
}

// Entries made with List count their codes from 0 unless a start is given, and the others state
// their codes outright. Every code returned here should lie in a range of kCommands, because the
// item can reach the view only through an id.
Entries MenuEntries(int id, const PANEL_MENU_NAMES& names)
{
    switch (id) {
    case PANEL_MENU_CHANNELS: {
        // Codes are the channel numbers themselves, 1 to 16, not zero-based; "%02d" shows channel
        // 1 as "01".
        Entries entries;
        for (int channel = 1; channel <= 16; ++channel)
            entries.push_back(Item(Format("%02d", channel), channel));
        return entries;
    }
    case PANEL_MENU_EQ_LOW_FREQ: return List({"90 Hz", "150 Hz", "180 Hz", "300 Hz", "360 Hz", "600 Hz"});
    case PANEL_MENU_MODULE_EQ_LOW_FREQ: return List({"200 Hz", "400 Hz"});
    case PANEL_MENU_EQ_MID_FREQ:
        return List({"200 Hz", "250 Hz", "315 Hz", "400 Hz", "500 Hz", "630 Hz", "800 Hz", "1000 Hz", "1250 Hz",
                     "1600 Hz", "2000 Hz", "2500 Hz", "3150 Hz", "4000 Hz", "5000 Hz", "6300 Hz", "8000 Hz"});
    case PANEL_MENU_EQ_HIGH_FREQ:
        return List({"1000 Hz", "2000 Hz", "3000 Hz", "4000 Hz", "6000 Hz", "8000 Hz", "12000 Hz"});
    case PANEL_MENU_MODULE_EQ_HIGH_FREQ: return List({"2000 Hz", "4000 Hz", "8000 Hz"});
    case PANEL_MENU_EQ_MID_Q: return List({"0.5", "1.0", "2.0", "4.0", "8.0"});
    case PANEL_MENU_OUTPUT_PORTS: {
        // The letters take the codes 0 to 3 and the digits go on from there, so port "1" is 4 and
        // port "8" is 11.
        Entries entries = List({"A", "B", "C", "D"});
        Append(entries, List({"1", "2", "3", "4", "5", "6", "7", "8"}, 4));
        return entries;
    }
    case PANEL_MENU_MONO_POLY_TONE: return List({"Mono", "Poly", "Tone"});
    case PANEL_MENU_LEGATO: return List({"OFF", "ON", "Tone"});
    case PANEL_MENU_VOICE_RESERVE: return NumberPopups(0, 64, " 0 ...  9");
    case PANEL_MENU_TONE_REVERB_TYPES:
        return TypeItems(names.ToneReverbTypes);
    case PANEL_MENU_SONG_MFX_3:
        // 114, 116 and 118 each have a one-id range of their own in kCommands; the numbers between
        // them have none and would find no command.
        return {Item("OFF (Direct Output)", 0), Item("MFX A", 114), Item("MFX B", 116), Item("MFX C", 118)};
    case PANEL_MENU_MFX_TYPES: {
        Entries entries{Item("Thru", 0), Separator()};
        for (const char* group : kMfxGroups) {
            // The popup is added even if it stays empty, so the submenus keep their order and
            // number whether or not a source of names was given.
            Entries types;
            if (names.MfxTypes) {
                for (const auto& [type, name] : names.MfxTypes(group))
                    types.push_back(Item(name, type));
            }
            entries.push_back(Popup(group, std::move(types)));
            if (SeparatorAfter(group))
                entries.push_back(Separator());
        }
        if (names.LastMfxType) {
            // A type of 0 or below means there is none. Otherwise the item stands on the top level
            // behind the last submenu, not inside one.
            const auto [type, name] = names.LastMfxType();
            if (type > 0)
                entries.push_back(Item(name, type));
        }
        return entries;
    }
    case PANEL_MENU_TONE_CHORUS_TYPES:
        return TypeItems(names.ToneChorusTypes);
    case PANEL_MENU_TONE_MFX_1: return {Item("OFF (Direct Output)", 0), Item("MFX 1", 2)};
    case PANEL_MENU_SONG_MFX_2: return {Item("OFF Direct Output)", 0), Item("MFX A", 114), Item("MFX B", 116)};
    case PANEL_MENU_TONE_MFX_2: return {Item("OFF (Direct Output)", 0), Item("MFX 1", 2), Item("MFX 2 ", 8)};
    case PANEL_MENU_SONG_REVERB_TYPES:
        return List({"Room 1", "Room 2", "Room 3", "Hall 1", "Hall 2", "Plate", "Delay", "Panning Delay"});
    case PANEL_MENU_SONG_CHORUS_TYPES:
        return List({"Chorus 1", "Chorus 2", "Chorus 3", "Chorus 4", "Feedback Chorus", "Flanger", "Short Delay",
                     "Short Delay (FB)"});
    case PANEL_MENU_AFTERTOUCH:
        return List({"Off", "Filter Up", "Filter Dowm", "Modulation", "Pitch Up", "Pitch Down", "Volume Up",
                     "Volume Down"});
    case PANEL_MENU_HOLD_PEDAL: return List({"Auto", "On", "Off"});
    case PANEL_MENU_MONO_POLY: return List({"Mono", "Poly"});
    // Starting at 60 puts "0" on code 64, with "-4" at 60 and "+4" at 68. The shorter module menu
    // starts at 61 with "-3" and so has "0" on 64 too; a change of either list must keep that
    // centre.
    case PANEL_MENU_OCTAVE_SHIFT: return List({"-4", "-3", "-2", "-1", "0", "+1", "+2", "+3", "+4"}, 60);
    case PANEL_MENU_CONTROLLER_NUMBERS: return NumberPopups(0, 95, " 0 ...  9");
    case PANEL_MENU_ARRANGER_MODES:
        // The codes follow the mode numbers, not the display order: "Intelligent" is 7 although it
        // stands second.
        return {Item("Stanndard", 0),      Item("Intelligent", 7),    Item("Easy", 8),
                Separator(),               Item("Pianist 1", 1),      Item("Pianist 2", 2),
                Separator(),               Item("Accordeonist 1", 3), Item("Accordeonist 2", 4),
                Item("Accordeonist 3", 5), Separator(),               Item("Guitarist", 6)};
    case PANEL_MENU_STYLE_PARTS:
        return {Item("OFF", 0),    Item("DRUMS", 10), Item("BASS", 2),  Item("ACC 1", 1), Item("ACC 2", 3),
                Item("ACC 3", 5),  Item("ACC 4", 7),  Item("ACC 5", 8), Item("ACC 6", 9)};
    case PANEL_MENU_HARMONY_TYPES:
        return List({"Duet", "Organ", "Combo", "Strings", "Choir", "Block", "Big Band", "Country", "Traditional",
                     "Broadway", "Gospel", "Romance", "Latin", "Country Guitar", "Country Ballad", "Waltz Organ",
                     "Octave Type 1", "Octave Type 2"});
    case PANEL_MENU_TRANSPOSE_MODES:
        return List({"Song and StyleParts *", "Tone Parts*", "Song, Style, and Tone Parts"});
    case PANEL_MENU_STYLE_EDITOR_PARTS: {
        // Tone parts use 17 to 22 and style parts stay within 1 to 10, so the code alone tells
        // which part was chosen.
        Entries entries = TonePartItems();
        entries.push_back(Separator());
        Append(entries, StylePartItems());
        return entries;
    }
    case PANEL_MENU_SONG_MODE_PARTS: {
        Entries entries = TonePartItems();
        entries.push_back(Separator());
        for (int part = 1; part <= 16; ++part)
            entries.push_back(Item(Format("Song Part %d", part), part));
        return entries;
    }
    case PANEL_MENU_STYLE_MODE_PARTS: {
        Entries entries = TonePartItems();
        Append(entries, StylePartItems());
        entries.push_back(Separator());
        // The song parts offered are exactly those whose numbers the style parts do not use: 4, 6
        // and 11 to 16. Adding another would give two items of this menu the same code.
        Entries songParts{Item("Song Part 4", 4), Item("Song Part 6", 6)};
        for (int part = 11; part <= 16; ++part)
            songParts.push_back(Item(Format("Song Part %d", part), part));
        entries.push_back(Popup("Song Parts", std::move(songParts)));
        return entries;
    }
    case PANEL_MENU_CONTROLLER_MODES: return List({"System Exclusive", "Control Change"});
    case PANEL_MENU_FAVORITE_RANKS:
        // Listed from best to lowest with the rank as code, so List, which counts upwards, does
        // not fit here.
        return {Item("5: Premium Class; Excellent", 5), Item("4: Very good", 4),
                Item("3: Gool; Better than Standard", 3), Item("2: Standard Quality", 2),
                Item("1: Below Atandard", 1)};
    case PANEL_MENU_MODULE_OCTAVE_SHIFT: return List({"-3", "-2", "-1", "0", "+1", "+2", "+3"}, 61);
    case PANEL_MENU_BENDER_RANGE: {
        Entries entries;
        for (int n = 0; n <= 24; ++n)
            entries.push_back(Item(Format("%d", n), n));
        // 25 is the first code behind the semitone values 0 to 24 and so cannot be mistaken for a
        // range.
        entries.push_back(Item("Tone", 25));
        return entries;
    }
    case PANEL_MENU_MONO_OFF_ON_TONE: return List({"Off", "On", "Tone"});
    case PANEL_MENU_MIDI_SETS: {
        // The sets are zero-based, "MIDI SET 1" being 0 and "MIDI SET 8" being 7, which makes 8
        // the first free code for "Disabled".
        Entries entries{Item("Disabled", 8), Separator()};
        for (int set = 1; set <= 8; ++set)
            entries.push_back(Item(Format("MIDI SET %d", set), set - 1));
        return entries;
    }
    case PANEL_MENU_EFFECT_CONTROLLERS:
    case PANEL_MENU_TONE_CONTROLLERS: return ControllerMenu(true);
    case PANEL_MENU_CONTROL_SLOTS: {
        // Slots 1 to 5 are blank until PanelFillSlotMenu writes their texts; it finds them by
        // these codes, not by their place in the list.
        Entries entries{Item("OFF", 0), Separator()};
        for (int slot = 1; slot <= 5; ++slot)
            entries.push_back(Item("", slot));
        return entries;
    }
    case PANEL_MENU_SYSTEM_CONTROLLERS: return ControllerMenu(false);
    case PANEL_MENU_EQ_SWITCH: return {Item("Enable EQ", 1), Item("Disable EQ", 0)};
    case PANEL_MENU_CHORUS_OUTPUTS:
        return {Item("Main Out", 0), Item("Main Out + Reverb Out", 2), Item("Reverb Out", 1)};
    case PANEL_MENU_PART_OUTPUTS: return {Item("MFX Out", 0), Item("Dry Out (Parts)", 1), Item("Dry Out (Backing)", 3)};
    case PANEL_MENU_COMPRESSOR_PRESETS:
        return List({"Hard Comp", "Soft Comp", "Low Boost", "Mid Boost", "High Boost", "Standard", "User-defined"});
    case PANEL_MENU_EQUALIZER_PRESETS:
        return List({"Flat", "Rock", "Pop", "Jazz", "Classic", "Standard", "User-Defined"});
    case PANEL_MENU_MASTER_EQ_LOW_FREQ:
        return List({"50 Hz", "80 Hz", "100 Hz", "150 Hz", "200 Hz", "250 Hz", "300 Hz", "4000 Hz"});
    case PANEL_MENU_MASTER_EQ_HIGH_FREQ:
        return List({"20000 Hz", "3000 Hz", "4000 Hz", "5000 Hz", "6000 Hz", "7000 Hz", "8000 Hz", "9000 Hz",
                     "10000 Hz", "11000 Hz", "12000 Hz"});
    case PANEL_MENU_MASTER_EQ_HIGH_BAND:
        return List({"2000 Hz", "2500 Hz", "3150 Hz", "4000 Hz", "5000 Hz", "6800 Hz", "8000 Hz", "10000 Hz",
                     "12000 Hz"});
    case PANEL_MENU_MASTER_EQ_LOW_BAND:
        return List(
            {"80 Hz", "100 Hz", "150 Hz", "200 Hz", "250 Hz", "315 Hz", "400 Hz", "500 Hz", "680 Hz", "800 Hz"});
    case PANEL_MENU_TONE_CONTROL_MODES:
        return {Item("Use System Controllers", 0), Item("Use Individual Tone Controllers", 1)};
    default:
        // An id without a case gives an empty list rather than an error, so a caller can tell it
        // from a known menu by the missing entries.
        return {};
    }
}

// Command ids and the codes they carry, in ranges.
struct COMMAND_RANGE {
    UINT First;
    UINT Last;
    int Code;  // of First; the following ids count up
};

// Lookups add an offset to the start of a row, so a row may only span ids that run without a gap:
// code 20 is three ids after ID_PANEL_CODE_17. The slot rows repeat the codes 0 to 5, which is why
// the way from code to id must skip them. The last row maps an id to -1 and is not used in the
// other direction.
constexpr COMMAND_RANGE kCommands[] = {
    {ID_PANEL_CODE_0, ID_PANEL_CODE_16, 0},
    {ID_PANEL_CODE_17, ID_PANEL_CODE_64, 17},
    {ID_PANEL_CODE_65, ID_PANEL_CODE_65, 65},
    {ID_PANEL_CODE_66, ID_PANEL_CODE_66, 66},
    {ID_PANEL_CODE_67, ID_PANEL_CODE_67, 67},
    {ID_PANEL_CODE_68, ID_PANEL_CODE_79, 68},
    {ID_PANEL_CODE_80, ID_PANEL_CODE_80, 80},
    {ID_PANEL_CODE_81, ID_PANEL_CODE_83, 81},
    {ID_PANEL_CODE_84, ID_PANEL_CODE_95, 84},
    {ID_PANEL_CODE_96, ID_PANEL_CODE_101, 96},
    {ID_PANEL_CODE_114, ID_PANEL_CODE_114, 114},
    {ID_PANEL_CODE_116, ID_PANEL_CODE_116, 116},
    {ID_PANEL_CODE_118, ID_PANEL_CODE_118, 118},
    {ID_PANEL_SLOT_0, ID_PANEL_SLOT_0, 0},
    {ID_PANEL_SLOT_1, ID_PANEL_SLOT_1, 1},
    {ID_PANEL_SLOT_2, ID_PANEL_SLOT_2, 2},
    {ID_PANEL_SLOT_3, ID_PANEL_SLOT_3, 3},
    {ID_PANEL_SLOT_4, ID_PANEL_SLOT_4, 4},
    {ID_PANEL_SLOT_5, ID_PANEL_SLOT_5, 5},
    {ID_PANEL_CODE_128, ID_PANEL_CODE_135, 128},
    {ID_PANEL_CODE_NONE, ID_PANEL_CODE_NONE, -1},
};

// The items of menu 764, by code.
constexpr UINT kSlotCommands[6] = {ID_PANEL_SLOT_0, ID_PANEL_SLOT_1, ID_PANEL_SLOT_2,
                                   ID_PANEL_SLOT_3, ID_PANEL_SLOT_4, ID_PANEL_SLOT_5};

// Tells the slot rows of kCommands from the general ones, whose codes 0 to 5 they share.
bool IsSlotCommand(UINT id)
{
    return std::find(std::begin(kSlotCommands), std::end(kSlotCommands), id) != std::end(kSlotCommands);
}

// Recurses into popups and passes menuId down unchanged, because an item in a submenu still needs
// the id of the top menu to find its command. The submenus belong to the menu they are added to.
void AddEntries(QMenu* menu, const Entries& entries, const std::function<void(UINT)>& command, int menuId)
{
    for (const Entry& entry : entries) {
        switch (entry.Kind) {
        case Entry::Type::Separator:
            menu->addSeparator();
            break;
        case Entry::Type::Popup: {
            QMenu* sub = menu->addMenu(FromWindows1252(entry.Text));
            AddEntries(sub, entry.Children, command, menuId);
            break;
        }
        case Entry::Type::Item: {
            QAction* action = menu->addAction(FromWindows1252(entry.Text));
            const UINT id = PanelMenuCommandOfCode(menuId, entry.Code);
            // The id is kept as the action's data besides being captured below, so code that only
            // has the QAction can read which command it stands for.
            action->setData(static_cast<int>(id));
            // Greyed and disabled items look the same, but only Enabled decides whether the
            // command is connected. The connection copies the command and the id, so the caller's
            // function object may go away, and having the menu as context ends the connection with
            // the menu.
            action->setEnabled(entry.Enabled && !entry.Greyed);
            if (entry.Enabled)
                QObject::connect(action, &QAction::triggered, menu, [command, id] { command(id); });
            break;
        }
        }
    }
}

} // namespace

// The id is stored with the entries because PanelMakeQMenu needs it later to choose between the
// slot ids and the general ones.
PANEL_MENU PanelBuildMenu(int menuId, const PANEL_MENU_NAMES& names)
{
    PANEL_MENU menu;
    menu.Id = menuId;
    menu.Entries = MenuEntries(menuId, names);
    return menu;
}

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. Nothing ties it to the switch in MenuEntries: a new case there needs its id added here by
// hand.
const std::vector<int>& PanelMenuIds()
{
    static const std::vector<int> ids = {
        PANEL_MENU_CHANNELS, PANEL_MENU_EQ_LOW_FREQ, PANEL_MENU_MODULE_EQ_LOW_FREQ, PANEL_MENU_EQ_MID_FREQ,
        PANEL_MENU_EQ_HIGH_FREQ, PANEL_MENU_MODULE_EQ_HIGH_FREQ, PANEL_MENU_EQ_MID_Q, PANEL_MENU_OUTPUT_PORTS,
        PANEL_MENU_MONO_POLY_TONE, PANEL_MENU_LEGATO, PANEL_MENU_VOICE_RESERVE, PANEL_MENU_TONE_REVERB_TYPES,
        PANEL_MENU_SONG_MFX_3, PANEL_MENU_MFX_TYPES, PANEL_MENU_TONE_CHORUS_TYPES, PANEL_MENU_TONE_MFX_1,
        PANEL_MENU_SONG_MFX_2, PANEL_MENU_TONE_MFX_2, PANEL_MENU_SONG_REVERB_TYPES, PANEL_MENU_SONG_CHORUS_TYPES,
        PANEL_MENU_AFTERTOUCH, PANEL_MENU_HOLD_PEDAL, PANEL_MENU_MONO_POLY, PANEL_MENU_OCTAVE_SHIFT,
        PANEL_MENU_CONTROLLER_NUMBERS, PANEL_MENU_ARRANGER_MODES, PANEL_MENU_STYLE_PARTS, PANEL_MENU_HARMONY_TYPES,
        PANEL_MENU_TRANSPOSE_MODES, PANEL_MENU_STYLE_EDITOR_PARTS, PANEL_MENU_SONG_MODE_PARTS,
        PANEL_MENU_STYLE_MODE_PARTS, PANEL_MENU_CONTROLLER_MODES, PANEL_MENU_FAVORITE_RANKS,
        PANEL_MENU_MODULE_OCTAVE_SHIFT, PANEL_MENU_BENDER_RANGE, PANEL_MENU_MONO_OFF_ON_TONE, PANEL_MENU_MIDI_SETS,
        PANEL_MENU_EFFECT_CONTROLLERS, PANEL_MENU_CONTROL_SLOTS, PANEL_MENU_SYSTEM_CONTROLLERS, PANEL_MENU_EQ_SWITCH,
        PANEL_MENU_CHORUS_OUTPUTS, PANEL_MENU_PART_OUTPUTS, PANEL_MENU_COMPRESSOR_PRESETS,
        PANEL_MENU_EQUALIZER_PRESETS, PANEL_MENU_MASTER_EQ_LOW_FREQ, PANEL_MENU_MASTER_EQ_HIGH_FREQ,
        PANEL_MENU_MASTER_EQ_HIGH_BAND, PANEL_MENU_MASTER_EQ_LOW_BAND, PANEL_MENU_TONE_CONTROLLERS,
        PANEL_MENU_TONE_CONTROL_MODES,
    };
    return ids;
}

// Works for slot ids as well, giving 0 to 5. ID_PANEL_CODE_NONE is a match with code -1, so test
// the return value and not the code. If nothing matches, *code is left as it was; a null code just
// asks whether the id is a menu command.
bool PanelMenuCodeOfCommand(UINT id, int* code)
{
    for (const COMMAND_RANGE& range : kCommands) {
        if (id >= range.First && id <= range.Last) {
            if (code)
                *code = range.Code + static_cast<int>(id - range.First);
            return true;
        }
    }
    return false;
}

// Gives 0 if no range holds the code, and also for -1, since the row with the negative code is
// passed over. The same code can lead to different ids: 3 in the slot menu is ID_PANEL_SLOT_3, in
// any other menu it is counted from ID_PANEL_CODE_0.
UINT PanelMenuCommandOfCode(int menuId, int code)
{
    if (menuId == PANEL_MENU_CONTROL_SLOTS && code >= 0 && code <= 5)
        return kSlotCommands[code];
    for (const COMMAND_RANGE& range : kCommands) {
        // These rows come after the general ones, but skipping them keeps the result independent
        // of the order of the table.
        if (IsSlotCommand(range.First))
            continue;  // the ids of menu 764
        const int last = range.Code + static_cast<int>(range.Last - range.First);
        if (code >= range.Code && code <= last && range.Code >= 0)
            return range.First + static_cast<UINT>(code - range.Code);
    }
    return 0;
}

// May be called again on the same menu: texts and grey marks are set anew from the names each
// time. names is really a pointer, so it must lead to five strings; the 5 in the declaration is
// not checked.
bool PanelFillSlotMenu(PANEL_MENU* menu, const std::string names[5])
{
    if (!menu || !names)
        return false;
    bool any = false;
    for (PANEL_MENU_ENTRY& entry : menu->Entries) {
        // Passes over "OFF" and the separator, both with code 0, and keeps the index into names
        // within 0 to 4.
        if (entry.Kind != PANEL_MENU_ENTRY::Type::Item || entry.Code < 1 || entry.Code > 5)
            continue;
        const std::string& name = names[entry.Code - 1];
        any = any || !name.empty();
        entry.Text = name;
        // Item 5 loses Enabled in both cases, so AddEntries connects no command to it; the name
        // only decides the grey mark.
        if (entry.Code == 5) {
            entry.Greyed = !name.empty();
            entry.Enabled = false;
        } else {
            // Enabled is left alone here, so AddEntries still connects a command to a slot without
            // a name although its action is shown disabled.
            entry.Greyed = name.empty();
        }
    }
    return any;
}

// The command must not be an empty function, since a chosen item calls it without a test. The
// object name carries the menu id, for example "PanelMenu565", so the popup can be found by name.
QMenu* PanelMakeQMenu(const PANEL_MENU& menu, QWidget* parent, const std::function<void(UINT)>& command)
{
    auto* popup = new QMenu(parent);
    popup->setObjectName(QStringLiteral("PanelMenu%1").arg(menu.Id));
    AddEntries(popup, menu.Entries, command, menu.Id);
    return popup;
}

// Copied once from kMfxGroups, so the captions stay the same pointers that MenuEntries passes to
// names.MfxTypes.
const std::vector<const char*>& PanelMfxGroups()
{
    static const std::vector<const char*> groups(std::begin(kMfxGroups), std::end(kMfxGroups));
    return groups;
}
