// The item words of the three panes and the rules that follow from a selection.
#include <gtest/gtest.h>

#include "app/ui/views/ViewIds.h"
#include "app/ui/views/ViewWords.h"

// Checks the part pane's 32-bit word in both directions: fields to word against a literal, then
// the word back to the same fields. A change of the layout has to change the literals too.
TEST(PartNodeWords, FieldsSumIntoTheWordAndComeBack)
{
    struct Case {
        int part, subPart, id, kind;
        DWORD word;
    };
    // One byte per field, from the top: kind, instrument id, sub-part plus one, part. In
    // 0x0502030F the kind is 5, the id 2, the sub-part 3 - 1 = 2 and the part 0x0F = 15. The plus
    // one lets -1, no sub-part, be stored as 0.
    const Case cases[] = {
        {0, -1, 0, PART_NODE_INSTRUMENT, 0x00000000},
        {0, -1, 3, PART_NODE_GROUP, 0x01030000},
        {23, -1, 1, PART_NODE_PART, 0x02010017},
        {15, 2, 2, PART_NODE_SUB_PART, 0x0502030F},
        {8, -1, 1, PART_NODE_PAGE, 0x04010008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(c.word, MakePartNodeWord(c.part, c.subPart, c.id, c.kind));
        const PART_NODE_FIELDS fields = DecodePartNodeWord(c.word);
        EXPECT_EQ(c.kind, fields.Kind);
        EXPECT_EQ(c.id, fields.InstrumentId);
        EXPECT_EQ(c.subPart, fields.SubPart);
        EXPECT_EQ(c.part, fields.Part);
    }
    // "General" and "Mixers": kind 255, no node kind, menu 174.
    EXPECT_EQ(255, DecodePartNodeWord(PART_NODE_FOLDER_WORD).Kind);
    // 255 is the folder's kind and no real node kind, yet it gets a menu: the same one as a group.
    EXPECT_EQ(IDR_PART_VIEW_OTHER, PartViewMenuForKind(255));
    EXPECT_EQ(IDR_PART_VIEW_INSTRUMENT, PartViewMenuForKind(PART_NODE_INSTRUMENT));
    EXPECT_EQ(IDR_PART_VIEW_PART, PartViewMenuForKind(PART_NODE_PART));
    EXPECT_EQ(IDR_PART_VIEW_SUB_PART, PartViewMenuForKind(PART_NODE_SUB_PART));
    EXPECT_EQ(IDR_PART_VIEW_OTHER, PartViewMenuForKind(PART_NODE_GROUP));
}

// One table over every kind of Track View row and its fields; negative instrument ids included.
TEST(TrackViewWords, EveryKindDecodesItsFields)
{
    struct Case {
        const char* name;
        std::uint64_t word;
        int kind, track, id, part, division, variation, substitute;
    };
    // Index words store the index counted from one, so 4 decodes to substitute 3 and 0 to -1,
    // meaning none. They carry no instrument and decode to id -120. Part words keep the id,
    // negative ones too, but a part of -1 comes back as 0xFFF and not as -1. TRACK_NONE comes back
    // as 127.
    const Case cases[] = {
        {"original of control track", MakeTrackIndexWord(0, TRACK_NONE, 4), 0, 127, -120, -1, -1, -1, 3},
        {"song track", MakeTrackPartWord(1, 31, 1, 15), 1, 31, 1, 15, -1, -1, -1},
        {"song track on GM", MakeTrackPartWord(1, 2, -1, 0), 1, 2, -1, 0, -1, -1, -1},
        {"song track on GM2", MakeTrackPartWord(1, 3, -2, 5), 1, 3, -2, 5, -1, -1, -1},
        {"song track on user", MakeTrackPartWord(1, 4, -80, 7), 1, 4, -80, 7, -1, -1, -1},
        {"song track without instrument", MakeTrackPartWord(1, 5, -120, -1), 1, 5, -120, 0xFFF, -1, -1, -1},
        {"sub-track", MakeTrackIndexWord(2, 7, 12), 2, 7, -120, -1, -1, -1, 11},
        {"instrument part", MakeTrackPartWord(3, TRACK_NONE, 3, 22), 3, 127, 3, 22, -1, -1, -1},
        {"instrument", MakeTrackPartWord(4, TRACK_NONE, 0, 0xFFF), 4, 127, 0, 0xFFF, -1, -1, -1},
        {"original of sub-track", MakeTrackIndexWord(5, 9, 1), 5, 9, -120, -1, -1, -1, 0},
        {"events", MakeTrackIndexWord(6, TRACK_NONE, 2), 6, 127, -120, -1, -1, -1, 1},
        {"patch", MakeTrackIndexWord(7, TRACK_NONE, 3), 7, 127, -120, -1, -1, -1, 2},
        {"suggestion", MakeTrackIndexWord(9, 0, 65535), 9, 0, -120, -1, -1, -1, 65534},
        {"assignment", MakeTrackIndexWord(10, 1, 0), 10, 1, -120, -1, -1, -1, -1},
        {"file instrument", MakeTrackIndexWord(13, TRACK_NONE, 5), 13, 127, -120, -1, -1, -1, 4},
        {"root", MakeTrackIndexWord(14, TRACK_NONE, 0), 14, 127, -120, -1, -1, -1, -1},
        {"control track", MakeTrackPartWord(15, TRACK_NONE, 0, 0), 15, 127, 0, 0, -1, -1, -1},
        {"style modules", MakeTrackIndexWord(16, 9, 6), 16, 9, -120, -1, -1, -1, 5},
        {"style module", MakeStyleModuleWord(4, 2, 0xF, 8), 17, -1, -120, 15, 4, 2, 7},
        {"style module intro 4", MakeStyleModuleWord(0, 3, 0xF, 1), 17, -1, -120, 15, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new selection for each case, so no field can pass on a value left by the case before.
        TRACK_VIEW_SELECTION selection;
        DecodeItemWord(c.word, &selection);
        EXPECT_EQ(c.kind, selection.Kind);
        EXPECT_EQ(c.track, selection.Track);
        EXPECT_EQ(c.id, selection.InstrumentId);
        EXPECT_EQ(c.part, selection.PartIndex);
        EXPECT_EQ(c.division, selection.Division);
        EXPECT_EQ(c.variation, selection.Variation);
        EXPECT_EQ(c.substitute, selection.SubstituteIndex);
    }
    // The kind bits: 16 sets bit 24 only, 17 bits 24 and 20.
    EXPECT_EQ(0x01000000u, MakeTrackIndexWord(16, 0, 0) & 0x01F00000u);
    // The mask covers five bits from bit 20 up, which hold the kind: 17 is binary 10001, so its
    // ones land on bits 24 and 20.
    EXPECT_EQ(0x01100000u, MakeStyleModuleWord(0, 0, 0, 0) & 0x01F00000u);
    // The track fills the seven bits above the kind: TRACK_NONE is 127, and 127 shifted left by 25
    // gives 0xFE000000.
    EXPECT_EQ(0xFE000000u, MakeTrackIndexWord(14, TRACK_NONE, 0) & 0xFE000000u);
}

// Checks which commands a selected row allows and which popup menu it opens, in a song and in a
// style.
TEST(TrackViewWords, FlagsAndMenusFollowTheKind)
{
    struct Case {
        int kind;
        BYTE editName, sound, events, subTrack, assign;
        UINT songMenu, styleMenu;
    };
    // The menu differs between song and style only for kind 14, the root. A menu of 0 means none,
    // as for kinds 0, 4 and 16. Kinds 2 and 8 behave alike. Kinds 11 and 12 have no row here, so
    // nothing is fixed for them.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {1, 1, 0, 1, 0, 1, IDR_TRACK_SONG_TRACK, IDR_TRACK_SONG_TRACK},
        {2, 0, 1, 1, 1, 0, IDR_TRACK_SUB_TRACK, IDR_TRACK_SUB_TRACK},
        {8, 0, 1, 1, 1, 0, IDR_TRACK_SUB_TRACK, IDR_TRACK_SUB_TRACK},
        {3, 0, 0, 0, 0, 0, IDR_TRACK_OTHER, IDR_TRACK_OTHER},
        {4, 0, 0, 0, 0, 0, 0, 0},
        {5, 1, 0, 0, 0, 0, IDR_TRACK_FILE_DATA, IDR_TRACK_FILE_DATA},
        {6, 0, 1, 1, 0, 0, IDR_TRACK_EVENTS, IDR_TRACK_EVENTS},
        {7, 0, 0, 0, 0, 0, IDR_TRACK_OTHER, IDR_TRACK_OTHER},
        {9, 0, 0, 0, 0, 0, IDR_TRACK_SUGGESTION, IDR_TRACK_SUGGESTION},
        {10, 0, 0, 0, 0, 1, IDR_TRACK_ASSIGNMENT, IDR_TRACK_ASSIGNMENT},
        {13, 0, 0, 0, 0, 0, IDR_TRACK_OTHER, IDR_TRACK_OTHER},
        {14, 1, 0, 0, 0, 0, IDR_TRACK_SONG_ROOT, IDR_TRACK_STYLE_ROOT},
        {15, 0, 0, 1, 0, 1, IDR_TRACK_CONTROL, IDR_TRACK_CONTROL},
        {16, 0, 0, 0, 0, 0, 0, 0},
        {17, 0, 0, 0, 0, 0, IDR_TRACK_STYLE_MODULE, IDR_TRACK_STYLE_MODULE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const TRACK_COMMAND_FLAGS flags = TrackCommandFlags(c.kind);
        // These three flags are 1 for every kind in the table, so they have no column of their
        // own.
        EXPECT_EQ(1, flags.NumberEvents);
        EXPECT_EQ(1, flags.ChannelOptions);
        EXPECT_EQ(1, flags.AssignmentOptions);
        EXPECT_EQ(c.editName, flags.EditName);
        EXPECT_EQ(c.sound, flags.SoundSelection);
        EXPECT_EQ(c.events, flags.DisplayEvents);
        EXPECT_EQ(c.subTrack, flags.SubTrackEdit);
        EXPECT_EQ(c.assign, flags.AssignInstrument);
        // The second argument chooses the style menu when true and the song menu when false.
        EXPECT_EQ(c.songMenu, TrackViewMenuForKind(c.kind, false));
        EXPECT_EQ(c.styleMenu, TrackViewMenuForKind(c.kind, true));
    }
}

// Passes the fields through MakeTableWord and DecodeTableSelection and expects them back, except
// that the slot returns as a controller number.
TEST(TableViewWords, FieldsRoundTripAndTheRootNamesNoInstrument)
{
    struct Case {
        const char* name;
        int kind, channel, subChannel, part, id, slot;
        int decodedId, controller;
    };
    // Slot 3 decodes to controller 7, slot 55 to 169, and TABLE_SLOT_NONE to -1. The root carries
    // id 0x3F, which comes back as 63 and not as a negative number. Channel 0x0F stands in the
    // root and instrument rows as well as in the row of channel 15, so the channel means something
    // only together with the kind.
    const Case cases[] = {
        {"root", TABLE_ROW_ROOT, 0x0F, -1, -1, 0x3F, TABLE_SLOT_NONE, 63, -1},
        {"instrument", TABLE_ROW_INSTRUMENT, 0x0F, -1, -1, 1, TABLE_SLOT_NONE, 1, -1},
        {"channel", TABLE_ROW_CHANNEL, 9, -1, 9, 1, TABLE_SLOT_NONE, 1, -1},
        {"channel without part", TABLE_ROW_CHANNEL, 4, -1, -1, 0, TABLE_SLOT_NONE, 0, -1},
        {"sub-channel", TABLE_ROW_SUB_CHANNEL, 15, 2, 15, 3, TABLE_SLOT_NONE, 3, -1},
        {"controller", TABLE_ROW_CONTROLLER, 1, 0, 1, 2, 3, 2, 7},
        {"last controller", TABLE_ROW_CONTROLLER, 1, 0, 1, 2, 55, 2, 169},
        {"defined value", TABLE_ROW_DEFINED, 0, 4, 0, 0, 12, 0, 165},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TABLE_VIEW_SELECTION selection;
        DecodeTableSelection(MakeTableWord(c.kind, c.channel, c.subChannel, c.part, c.id, c.slot), &selection);
        EXPECT_EQ(c.kind, selection.Kind);
        EXPECT_EQ(c.channel, selection.Channel);
        EXPECT_EQ(c.subChannel, selection.SubChannel);
        EXPECT_EQ(c.part, selection.Part);
        EXPECT_EQ(c.decodedId, selection.InstrumentId);
        EXPECT_EQ(c.controller, selection.Controller);
    }
    TABLE_VIEW_SELECTION reset;
    // Gives the reset a value to undo; without it the check of Kind could pass on a selection that
    // was never touched.
    reset.Kind = 3;
    ResetTableSelection(&reset);
    EXPECT_EQ(TABLE_KIND_NONE, reset.Kind);
    // The same id that DecodeItemWord gives for track rows without an instrument.
    EXPECT_EQ(-120, reset.InstrumentId);
    EXPECT_EQ(0, reset.Part);
}

// Checks the menu of each row kind, then every listed command against seven selections, including
// no selection at all.
TEST(TableViewWords, MenusAndEnablingFollowTheKind)
{
    EXPECT_EQ(IDR_TABLE_ROOT, TableViewMenuForKind(0));
    EXPECT_EQ(0u, TableViewMenuForKind(1));
    // Kinds 2 and 4 share the channel menu, while kinds 1 and 7 have none and give 0.
    EXPECT_EQ(IDR_TABLE_CHANNEL, TableViewMenuForKind(2));
    EXPECT_EQ(IDR_TABLE_SUB_CHANNEL, TableViewMenuForKind(3));
    EXPECT_EQ(IDR_TABLE_CHANNEL, TableViewMenuForKind(4));
    EXPECT_EQ(IDR_TABLE_CONTROLLER, TableViewMenuForKind(6));
    EXPECT_EQ(0u, TableViewMenuForKind(7));

    struct Case {
        UINT command;
        int enabledKind;  // -1 never, 99 always
    };
    const Case cases[] = {
        {ID_TABLE_DELETE_ALL, 0},          {ID_TABLE_REINIT_ALL, 0},          {ID_TABLE_SHOW_LUT_ALL, 0},
        {ID_TABLE_EXPORT_ALL, -1},         {ID_TABLE_IMPORT_ALL, -1},         {ID_TABLE_DELETE_CHANNEL, 2},
        {ID_TABLE_REINIT_CHANNEL, 2},      {ID_MUTE_CHANNEL, 2},              {ID_TABLE_SHOW_LUT_CHANNEL, 2},
        {ID_TABLE_DELETE_SUB_CHANNEL, 3},  {ID_TABLE_REINIT_SUB_CHANNEL, 3},  {ID_TABLE_SHOW_LUT_SUB_CHANNEL, 3},
        {ID_TABLE_DELETE_CONTROLLER, 6},   {ID_TABLE_DELETE_SUBSTITUTION, 6}, {ID_TABLE_SHOW_LUT_CONTROLLER, 6},
        {ID_TABLE_SHOW_CONTROLLERS, 99},   {ID_TABLE_SHOW_CHANNELS, 99},      {ID_TABLE_SHOW_ORIGINAL, 99},
        {ID_TABLE_REFRESH, 99},
    };
    for (const Case& c : cases) {
        // The never value -1 works by matching none of these kinds, so no kind in this list may be
        // -1. TABLE_KIND_NONE shows that the always commands stay enabled with nothing selected.
        for (int kind : {0, 1, 2, 3, 6, 7, TABLE_KIND_NONE}) {
            SCOPED_TRACE(testing::Message() << c.command << " kind " << kind);
            // Each remaining command belongs to one kind only: ID_MUTE_CHANNEL is expected at kind
            // 2 and refused at the other six.
            const bool expected = c.enabledKind == 99 || c.enabledKind == kind;
            EXPECT_EQ(expected, TableCommandEnabled(c.command, kind));
        }
    }
}
