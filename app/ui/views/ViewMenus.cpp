/*
 * Describes the context menus as flat lists of rows and builds a QMenu from such a list.
 * GetViewMenuItems picks the rows for a menu id, often with a shared tail of options; MakeViewMenu
 * walks them once and binds the commands to a target through CCommandActions. A row with a nonzero
 * id is a command; a row with id 0 is a submenu title if it has a text and a separator if it has
 * none. Level 1 puts a row into the submenu opened last, so the order of the rows decides the
 * layout.
 */
#include "app/ui/views/ViewMenus.h"

#include <memory>

#include <QMenu>

#include "app/ui/views/ViewIds.h"
#include "platform/gdi/Text1252.h"
#include "platform/ui/CCmdTarget.h"
#include "platform/ui/CCommandActions.h"

namespace {

// Starts with a separator that sets it off from the commands before it. IDR_TRACK_OTHER, which has
// no commands of its own, skips this row by position, so it must stay first.
const std::vector<VIEW_MENU_ITEM> kDisplayOptions = {
    {0, nullptr, 0},
    {ID_SHOW_NUMBER_EVENTS, "Show Number MIDI Events", 0},
    {ID_HIDE_NUMBER_EVENTS, "Hide Number MIDI Events", 0},
    {ID_SHOW_CHANNEL, "Show MIDI Channel of Track", 0},
    {ID_HIDE_CHANNEL, "Hide MIDI Channel of Track", 0},
    {ID_SHOW_ASSIGNMENT, "Show Instrument Assignment", 0},
    {ID_HIDE_ASSIGNMENT, "Hide Instrument Assignment", 0},
    {ID_GROUP_BY_TRACKS, "Group by Song Tracks", 0},
    {ID_GROUP_BY_INSTRUMENTS, "Group by Instruments", 0},
};

// The tail of the four table menus, with its separator first as in kDisplayOptions.
const std::vector<VIEW_MENU_ITEM> kTableOptions = {
    {0, nullptr, 0},
    {ID_TABLE_SHOW_CONTROLLERS, "Show Controller Settings", 0},
    {ID_TABLE_SHOW_CHANNELS, "Show MIDI Channels", 0},
    {ID_TABLE_SHOW_ORIGINAL, "Show Original Settings", 0},
};

// Takes the first list by value, so the result can grow without touching the caller's list. The
// tail is copied, which leaves the shared options unchanged for the next menu.
std::vector<VIEW_MENU_ITEM> With(std::vector<VIEW_MENU_ITEM> items, const std::vector<VIEW_MENU_ITEM>& tail)
{
    items.insert(items.end(), tail.begin(), tail.end());
    return items;
}

// Gives 17 rows: the submenu title and one command per channel, the commands at level 1 so that
// they land under the title.
std::vector<VIEW_MENU_ITEM> ChannelItems()
{
    static const char* const names[16] = {"Channel  1", "Channel  2", "Channel  3", "Channel  4",
                                          "Channel  5", "Channel  6", "Channel  7", "Channel  8",
                                          "Channel  9", "Channel 10", "Channel 11", "Channel 12",
                                          "Channel 13", "Channel 14", "Channel 15", "Channel 16"};
    std::vector<VIEW_MENU_ITEM> items = {{0, "Change MIDI Channel", 0}, {ID_CHANNEL_1, names[0], 1}};
    // Channels 2 to 16 take their ids by counting: c = 1 gives ID_CHANNEL_2 and c = 15 gives
    // ID_CHANNEL_2 + 14. These 15 ids must stay consecutive; ID_CHANNEL_1 is named above and need
    // not precede them.
    for (int c = 1; c < 16; ++c)
        items.push_back({ID_CHANNEL_2 + static_cast<UINT>(c - 1), names[c], 1});
    return items;
}

}  // namespace

// Builds a new list on each call and needs no window or target, so the rows can be examined
// without making a menu.
std::vector<VIEW_MENU_ITEM> GetViewMenuItems(UINT menuId)
{
    switch (menuId) {
    // The & marks the letter that picks the row from the keyboard. ID_OPEN_WINDOW also serves
    // IDR_PART_VIEW_OTHER under another text, so the id alone does not tell the two menus apart.
    case IDR_PART_VIEW_INSTRUMENT:
        return {{ID_INSTRUMENT_SETTINGS, "&Settings of Instrument...", 0},
                {ID_INSTRUMENT_MIDI_DEVICE, "MIDI Device used for Connection...", 0},
                {ID_RESET_SOUND_ASSIGNMENT, "Reset Sound Assignment", 0},
                {0, nullptr, 0},
                {ID_OPEN_INSTRUMENT_WINDOWS, "Open all Windows of this Instrument", 0},
                {ID_CLOSE_INSTRUMENT_WINDOWS, "Close all Windows of this Instrument", 0},
                {ID_OPEN_WINDOW, "&Open Title Window of Instrument", 0}};
    case IDR_PART_VIEW_PART:
        return {{ID_RESET_SUBSTITUTION_TABLE, "Reset Substitution Table", 0},
                {ID_OPEN_SUB_PART_WINDOW, "Open Window of this Sub Part ", 0}};
    case IDR_PART_VIEW_SUB_PART:
        return {{ID_SHOW_SUBSTITUTION_TABLE, "Show Substitution Table ...", 0},
                {ID_RESET_SUBSTITUTION_TABLE, "Reset Substitution Table", 0},
                {ID_OPEN_SUB_PART_WINDOW, "Open Window of this Sub Part ", 0}};
    case IDR_PART_VIEW_OTHER:
        return {{ID_OPEN_WINDOW, "&Open Window", 0}, {ID_DRUMS_PART, "Drums Track", 0}};

    case IDR_TRACK_SUB_TRACK:
        return With({{ID_SELECT_SOUND, "Select Sound / Patch ...", 0},
                     {ID_ASSIGN_SUGGESTED, "Assign suggested Sound / Patch", 0},
                     {ID_DISPLAY_EVENTS, "Display MIDI Events ...", 0},
                     {ID_PLAY_SUB_TRACK, "Play SubTrack", 0},
                     {ID_EXTRACT_SUB_TRACK, "Extract Sub-Track to new Track ...", 0},
                     {ID_DELETE_SUB_TRACK_EVENTS, "Delete all MIDI Events in Sub-Track", 0}},
                    kDisplayOptions);
    case IDR_TRACK_FILE_DATA:
        return With({{ID_EDIT_NAME, "Edit Name .....", 0}}, kDisplayOptions);
    case IDR_TRACK_EVENTS:
        return With({{ID_DISPLAY_EVENTS, "Display MIDI Events ...", 0}}, kDisplayOptions);
    // Built in steps because the channel rows come from a function: 5 + 17 + 3 rows and the 9 of
    // the tail make 34.
    case IDR_TRACK_SONG_TRACK: {
        std::vector<VIEW_MENU_ITEM> items = {{ID_EDIT_NAME, "Edit Name .....", 0},
                                             {ID_MUTE_TRACK, "Mute Track", 0},
                                             {ID_PLAY_TRACK, "Play Track", 0},
                                             {ID_RECORD_TRACK, "Record Track ...", 0},
                                             {ID_DELETE_TRACK, "Delete Track ...", 0}};
        items = With(items, ChannelItems());
        // Level 0 ends the channel submenu: these rows go into the main menu again.
        items = With(items, {{ID_DRUMS_TRACK, "Drums Track", 0},
                             {ID_ASSIGN_INSTRUMENT, "Assign Instrument ...", 0},
                             {ID_DISPLAY_EVENTS, "Display MIDI Events ...", 0}});
        return With(items, kDisplayOptions);
    }
    case IDR_TRACK_ASSIGNMENT:
        return With({{ID_ASSIGN_INSTRUMENT, "Assign Instrument ...", 0}}, kDisplayOptions);
    case IDR_TRACK_CONTROL:
        return With({{ID_MUTE_TRACK, "Mute Track", 0},
                     {ID_DELETE_TRACK, "Delete Track ...", 0},
                     {ID_DISPLAY_EVENTS, "Display MIDI Events ...", 0},
                     {ID_PLAY_TRACK, "Play Track", 0},
                     {ID_ASSIGN_INSTRUMENT, "Assign Instrument ...", 0}},
                    kDisplayOptions);
    case IDR_TRACK_SONG_ROOT:
        return With({{ID_EDIT_NAME, "Edit Name .....", 0},
                     {ID_ADD_TRACK, "Add new Track ...", 0},
                     {0, "Instrument Assignment", 0},
                     {ID_SAME_INSTRUMENT, "All Tracks must be assigned to the same Instrument", 1},
                     {ID_DIFFERENT_INSTRUMENTS, "Tracks can be assigned to different Instruments", 1}},
                    kDisplayOptions);
    // Two submenus in a row: the second title replaces the first as the place for level 1 rows, so
    // 3 chord types go into one and 18 style modules into the other.
    case IDR_TRACK_STYLE_ROOT:
        return With({{0, "Change Chord Type", 0},
                     {ID_CHORD_MAJOR, "Major", 1},
                     {ID_CHORD_MINOR, "minor", 1},
                     {ID_CHORD_SEVENTH, "7th", 1},
                     {0, "Change Style Module", 0},
                     {ID_DIVISION_INTRO_1, "Intro 1", 1},
                     {ID_DIVISION_INTRO_2, "Intro 2", 1},
                     {ID_DIVISION_INTRO_3, "Intro 3", 1},
                     {ID_DIVISION_INTRO_4, "Intro 4", 1},
                     {ID_DIVISION_MAIN_1, "Main 1", 1},
                     {ID_DIVISION_MAIN_2, "Main 2", 1},
                     {ID_DIVISION_MAIN_3, "Main 3", 1},
                     {ID_DIVISION_MAIN_4, "Main 4", 1},
                     {ID_DIVISION_ENDING_1, "Ending 1", 1},
                     {ID_DIVISION_ENDING_2, "Ending 2", 1},
                     {ID_DIVISION_ENDING_3, "Ending 3", 1},
                     {ID_DIVISION_ENDING_4, "Ending 4", 1},
                     {ID_DIVISION_FILL_UP_1, "Fill-Up 1", 1},
                     {ID_DIVISION_FILL_UP_2, "Fill-Up 2", 1},
                     {ID_DIVISION_FILL_UP_3, "Fill-Up 3", 1},
                     {ID_DIVISION_FILL_DOWN_1, "Fill Down 1", 1},
                     {ID_DIVISION_FILL_DOWN_2, "Fill Down 2", 1},
                     {ID_DIVISION_FILL_DOWN_3, "Fill Down 3", 1}},
                    kDisplayOptions);
    case IDR_TRACK_STYLE_MODULE:
        return {{ID_GENERAL_SETTINGS, "General Settings", 0}, {ID_INDIVIDUAL_SETTINGS, "Individual Settings", 0}};
    case IDR_TRACK_SUGGESTION:
        return With({{ID_SELECT_SUGGESTED, "Select suggested Sound/Patch", 0}}, kDisplayOptions);
    // Leaves out the leading separator, which would have nothing above it.
    case IDR_TRACK_OTHER:
        return std::vector<VIEW_MENU_ITEM>(kDisplayOptions.begin() + 1, kDisplayOptions.end());

    // The look-up table command has the same text in all four table menus but an id of its own in
    // each, so the id tells which menu it came from.
    case IDR_TABLE_ROOT:
        return With({{ID_TABLE_DELETE_ALL, "Delete All Channels/Parts", 0},
                     {ID_TABLE_REINIT_ALL, "Re-Init All Channels/Parts", 0},
                     {ID_TABLE_SHOW_LUT_ALL, "Show Look-Up Table ...", 0},
                     {ID_TABLE_SHOW_SUBSTITUTES, "Show Substitutes ...", 0},
                     {0, nullptr, 0},
                     {ID_TABLE_EXPORT_ALL, "Export All Channels/Parts ", 0},
                     {ID_TABLE_IMPORT_ALL, "Import All Channels/Styles", 0}},
                    kTableOptions);
    case IDR_TABLE_CHANNEL:
        return With({{ID_TABLE_DELETE_CHANNEL, "Delete Channel/Part", 0},
                     {ID_TABLE_REINIT_CHANNEL, "Re-Initialize Channel/Part", 0},
                     {ID_MUTE_CHANNEL, "Mute Channel/Part", 0},
                     {ID_TABLE_SHOW_LUT_CHANNEL, "Show Look-Up Table ...", 0}},
                    kTableOptions);
    case IDR_TABLE_SUB_CHANNEL:
        return With({{ID_TABLE_DELETE_SUB_CHANNEL, "Delete SubChannel/SubPart", 0},
                     {ID_TABLE_REINIT_SUB_CHANNEL, "Re-Initialize SubChannel/SubPart", 0},
                     {ID_TABLE_SHOW_LUT_SUB_CHANNEL, "Show Look-Up Table ...", 0}},
                    kTableOptions);
    case IDR_TABLE_CONTROLLER:
        return With({{ID_TABLE_DELETE_CONTROLLER, "Delete Controller", 0},
                     {ID_TABLE_DELETE_SUBSTITUTION, "Delete Substitution of Controller's Value", 0},
                     {ID_TABLE_SHOW_LUT_CONTROLLER, "Show Look-Up Table ...", 0}},
                    kTableOptions);
    // MakeViewMenu turns the empty list into a null menu.
    default:
        return {};
    }
}

// Returns null for an unknown id or a null target, so the caller must check before showing the
// menu. The menu deletes itself when closed; the pointer must not be used after that.
QMenu* MakeViewMenu(UINT menuId, CCmdTarget* target, QWidget* parent)
{
    const std::vector<VIEW_MENU_ITEM> items = GetViewMenuItems(menuId);
    if (items.empty() || !target)
        return nullptr;
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The bindings live as long as the menu.
    auto* actions = new CCommandActions(target);
    // The menu can go by closing or together with its parent; the destroyed signal covers both.
    QObject::connect(menu, &QObject::destroyed, [actions] { delete actions; });
    QMenu* submenu = nullptr;
    for (const VIEW_MENU_ITEM& item : items) {
        // A level 1 row before the first title falls back to the main menu.
        QMenu* into = item.Level > 0 && submenu ? submenu : menu;
        if (item.Id == 0) {
            // Titles are added to the main menu, not to the open submenu, so submenus do not nest.
            if (item.Text)
                submenu = menu->addMenu(FromWindows1252(item.Text));
            else
                into->addSeparator();
            continue;
        }
        QAction* action = actions->Add(item.Id, item.Text, into);
        into->addAction(action);
    }
    // Runs after the loop, when the commands of the main menu and its submenus have all been
    // added.
    actions->UpdateAll();
    return menu;
}
