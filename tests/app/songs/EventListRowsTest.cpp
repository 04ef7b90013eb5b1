// The rows of the MIDI event list: which events the filters show, the cells of each column in
// both number formats, SysEx byte rows and the cut of captured SysEx, sub-channels, and appends
// that list every event that came since the last one looked at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/songs/CEventListRows.h"
#include "suite/CEventMIDI.h"
#include "suite/CSongPara.h"
#include "suite/CTrackMIDI.h"

namespace {

using Bytes = std::vector<BYTE>;

void Add(CTrackMIDI* track, int ticks, const Bytes& bytes, int sub = 0)
{
    CEventMIDI event;
    short length = static_cast<short>(bytes.size());
    ASSERT_EQ(0, event.SetFromBytes(bytes.data(), &length));
    event.m_Ticks = ticks;
    event.m_SubChannel = static_cast<unsigned char>(sub);
    track->m_EventList.AddTail(event);
}

std::string Cell(const CEventListRows& rows, int row, int column)
{
    return rows.CellText(row, column).GetString();
}

std::vector<std::string> Statuses(const CEventListRows& rows)
{
    std::vector<std::string> statuses;
    for (int r = 0; r < rows.RowCount(); ++r)
        if (!rows.IsByteRow(r))
            statuses.push_back(Cell(rows, r, 2));
    return statuses;
}

class EventListRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Options.para = &m_Para;
        Add(&m_Track, 0, {0xB0, 0x00, 0x01});        // bank select
        Add(&m_Track, 0, {0xC0, 0x05});              // program
        Add(&m_Track, 0, {0xB0, 0x07, 0x64});        // volume
        Add(&m_Track, 120, {0x92, 0x3C, 0x64});      // note on, channel 3
        Add(&m_Track, 240, {0xA2, 0x3C, 0x10});      // poly pressure
        Add(&m_Track, 300, {0xE0, 0x00, 0x40});      // pitch bend
        Add(&m_Track, 600, {0x82, 0x3C, 0x00});      // its note off: 480 ticks
        Add(&m_Track, 700, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
        Add(&m_Track, 800, {0xFF, 0x01, 'h', 'i'});  // text meta event
    }
    CEventListRows Rows(void (*change)(EVENT_LIST_OPTIONS&) = nullptr)
    {
        EVENT_LIST_OPTIONS options = m_Options;
        if (change)
            change(options);
        CEventListRows rows;
        rows.SetOptions(options);
        rows.Rebuild(&m_Track);
        return rows;
    }

    CSongPara m_Para;  // 4/4, resolution 120
    CTrackMIDI m_Track;
    EVENT_LIST_OPTIONS m_Options;
};

} // namespace

TEST_F(EventListRowsTest, FiltersChooseTheRows)
{
    struct Case {
        void (*change)(EVENT_LIST_OPTIONS&);
        std::vector<std::string> statuses;
    };
    const Case cases[] = {
        {nullptr, {"CONTROL", "PROGRAM", "CONTROL", "NOTE ON", "POLY PRESS.", "PITCH BEND", "META"}},
        {[](EVENT_LIST_OPTIONS& o) { o.showControllers = false; },
         {"CONTROL", "PROGRAM", "NOTE ON", "POLY PRESS.", "PITCH BEND", "META"}},
        {[](EVENT_LIST_OPTIONS& o) { o.showPatches = false; },
         {"CONTROL", "NOTE ON", "POLY PRESS.", "PITCH BEND", "META"}},
        {[](EVENT_LIST_OPTIONS& o) {
             o.showNotes = o.showPressure = o.showPitchBend = false;
             o.showSysEx = true;
         },
         {"CONTROL", "PROGRAM", "CONTROL", "SYS EX (GS Mode)", "META"}},
        {[](EVENT_LIST_OPTIONS& o) { o.channelFilter = 3; }, {"NOTE ON", "POLY PRESS."}},
        {[](EVENT_LIST_OPTIONS& o) {
             o.channelFilter = EVENT_CHANNEL_NONE;
             o.showSysEx = true;
         },
         {"SYS EX (GS Mode)", "META"}},
    };
    for (const Case& c : cases) {
        CEventListRows rows = Rows(c.change);
        EXPECT_EQ(c.statuses, Statuses(rows));
    }
}

TEST_F(EventListRowsTest, CellsOfEachColumn)
{
    // The editors' marks in the events stay as they are: the rows keep their events themselves.
    for (POSITION pos = m_Track.m_EventList.GetHeadPosition(); pos;)
        m_Track.m_EventList.GetNext(pos).m_UserData1 = 77;
    CEventListRows rows = Rows();
    for (POSITION pos = m_Track.m_EventList.GetHeadPosition(); pos;)
        EXPECT_EQ(77, m_Track.m_EventList.GetNext(pos).m_UserData1);
    // The note: bar 1, beat 2; channel 3; four quarter notes long.
    EXPECT_EQ("  1:02:000", Cell(rows, 3, 0));
    EXPECT_EQ(" 3", Cell(rows, 3, 1));
    EXPECT_EQ("060   C 4", Cell(rows, 3, 3).substr(0, 9));
    EXPECT_EQ("100", Cell(rows, 3, 4));
    EXPECT_EQ("  4:000", Cell(rows, 3, 5));
    EXPECT_EQ("--", Cell(rows, 3, 6));
    EXPECT_EQ("", Cell(rows, 1, 4));  // a program has no second byte
    EXPECT_EQ("", Cell(rows, 6, 1));  // a meta event no channel
    EXPECT_EQ("", Cell(rows, 6, 3));
    EXPECT_NE(std::string::npos, Cell(rows, 2, 3).find("Volume"));

    CEventListRows hex = Rows([](EVENT_LIST_OPTIONS& o) { o.hexadecimal = true; });
    EXPECT_EQ("3C    C 4", Cell(hex, 3, 3).substr(0, 9));
    EXPECT_EQ("64", Cell(hex, 3, 4));

    // Without song parameters the times are milliseconds.
    CEventListRows noPara = Rows([](EVENT_LIST_OPTIONS& o) { o.para = nullptr; });
    EXPECT_EQ("  0:00:000", Cell(noPara, 3, 0));
    EXPECT_EQ(" 480", Cell(noPara, 3, 5));
    // Shorter than a quarter note: ticks.
    Add(&m_Track, 900, {0x90, 0x40, 0x50});
    Add(&m_Track, 990, {0x90, 0x40, 0x00});
    CEventListRows shortNote = Rows();
    // (A note-on of velocity 0 that ends it is listed as a note on.)
    EXPECT_EQ("     90", Cell(shortNote, shortNote.RowCount() - 2, 5));
    EXPECT_EQ("  2:04:060", Cell(shortNote, shortNote.RowCount() - 2, 0));
}

TEST_F(EventListRowsTest, SysExOfATrackHasARowPerByte)
{
    CEventListRows rows = Rows([](EVENT_LIST_OPTIONS& o) { o.showSysEx = true; });
    // The F0 row and one row for each further byte up to F7: 41 10 42 12 40 00 7F 00 41 F7.
    const int first = 6;
    EXPECT_EQ("SYS EX (GS Mode)", Cell(rows, first, 2));
    EXPECT_EQ("065   GS (Zorvan)", Cell(rows, first, 3));
    EXPECT_EQ("01", Cell(rows, first, 4));
    std::vector<std::string> bytes, numbers;
    for (int r = first + 1; r < rows.RowCount() && rows.IsByteRow(r); ++r) {
        EXPECT_EQ("", Cell(rows, r, 0));
        EXPECT_EQ("", Cell(rows, r, 2));
        bytes.push_back(Cell(rows, r, 3));
        numbers.push_back(Cell(rows, r, 4));
    }
    EXPECT_EQ((std::vector<std::string>{"016", "066", "018", "064", "000", "127", "000", "065", "247"}), bytes);
    EXPECT_EQ((std::vector<std::string>{"02", "03", "04", "05", "06", "07", "08", "09", "10"}), numbers);
    EXPECT_EQ("META", Cell(rows, first + 10, 2));
    // With the filter off no row of it shows.
    EXPECT_EQ(7, Rows().RowCount());
}

TEST_F(EventListRowsTest, CapturedSysExIsCutAfter495Characters)
{
    CTrackMIDI capture;
    Bytes sysEx{0xF0};
    while (sysEx.size() < 199)
        sysEx.push_back(0x11);
    sysEx.push_back(0xF7);
    Add(&capture, 61234, sysEx);
    Add(&capture, 61300, {0x90, 0x3C, 0x64});
    EVENT_LIST_OPTIONS options;
    options.kind = EVENT_SOURCE_CAPTURE;
    options.showSysEx = true;
    options.hexadecimal = true;
    options.sysExByteRows = false;
    CEventListRows rows;
    rows.SetOptions(options);
    rows.Rebuild(&capture);
    ASSERT_EQ(2, rows.RowCount());
    EXPECT_EQ("  1:01:234", Cell(rows, 0, 0));
    const std::string bytes = Cell(rows, 0, 6);
    EXPECT_EQ(495u + 4u, bytes.size());
    EXPECT_EQ(" F0 11 11", bytes.substr(0, 9));
    EXPECT_EQ(" ...", bytes.substr(495));
    EXPECT_EQ("", Cell(rows, 1, 6));
    EXPECT_STREQ("Time [m:s:ms]", CEventListRows::ColumnTitle(EVENT_SOURCE_CAPTURE, 0));
    EXPECT_STREQ("Sys-Ex Data", CEventListRows::ColumnTitle(EVENT_SOURCE_CAPTURE, 6));
    EXPECT_EQ(380, CEventListRows::ColumnWidth(EVENT_SOURCE_CAPTURE, 6));
    EXPECT_STREQ("Sub-Ch", CEventListRows::ColumnTitle(EVENT_SOURCE_SONG, 6));
}

TEST_F(EventListRowsTest, SubChannels)
{
    CTrackMIDI track;
    Add(&track, 0, {0x90, 0x3C, 0x64}, 0);
    Add(&track, 10, {0x90, 0x3D, 0x64}, 1);
    Add(&track, 20, {0x90, 0x3E, 0x64}, 2);
    Add(&track, 30, {0x90, 0x3F, 0x64}, 25);
    EVENT_LIST_OPTIONS options;
    options.subChannelCount = 3;
    CEventListRows rows;
    rows.SetOptions(options);
    rows.Rebuild(&track);
    EXPECT_EQ("All", Cell(rows, 0, 6));
    EXPECT_EQ("  A", Cell(rows, 1, 6));
    EXPECT_EQ("  B", Cell(rows, 2, 6));
    EXPECT_EQ(" 25", Cell(rows, 3, 6));
    options.subFilter = 2;
    rows.SetOptions(options);
    rows.Rebuild(&track);
    ASSERT_EQ(2, rows.RowCount());  // every sub-channel's events, and sub-channel 2's
    EXPECT_EQ("  B", Cell(rows, 1, 6));
}

// Events appended between two calls are all listed, each once, the hidden ones looked at too.
TEST_F(EventListRowsTest, AppendsListEveryEventAfterTheLastOneLookedAt)
{
    CTrackMIDI capture;
    EVENT_LIST_OPTIONS options;
    options.kind = EVENT_SOURCE_CAPTURE;
    CEventListRows rows;
    rows.SetOptions(options);
    rows.Rebuild(&capture);
    EXPECT_EQ(0, rows.RowCount());
    EXPECT_EQ(0, rows.Append());
    Add(&capture, 1, {0x90, 0x3C, 0x64});
    Add(&capture, 2, {0x81, 0x3C, 0x00});  // never shown; another channel's
    Add(&capture, 3, {0x91, 0x3C, 0x64});
    EXPECT_EQ(2, rows.Append());
    Add(&capture, 4, {0xB0, 0x07, 0x64});
    Add(&capture, 5, {0x80, 0x3C, 0x00});
    EXPECT_EQ(1, rows.Append());
    EXPECT_EQ(0, rows.Append());
    ASSERT_EQ(3, rows.RowCount());
    EXPECT_EQ("  0:00:004", Cell(rows, 2, 0));
    EXPECT_EQ("   4", Cell(rows, 0, 5));  // the note's end arrived after it was listed
    // Row colours follow the status class.
    EXPECT_EQ(rows.RowColour(0), rows.RowColour(1));
    EXPECT_NE(rows.RowColour(0), rows.RowColour(2));
    EXPECT_EQ(nullptr, rows.RowEvent(3));
    EXPECT_EQ("", Cell(rows, 3, 0));
    EXPECT_EQ("", Cell(rows, 0, 7));
}
