/*
 * Exercises the song object and the time arithmetic around it: construction, clearing, copying,
 * the split into marked sections, and the conversion of ticks into bars or a quantization grid. A
 * song holds its tracks, its marker array and its parameters, whose numerator and resolution give
 * the ticks per bar that sections and bar positions rest on. Failures come back as nonzero
 * results, in some cases with a message box, which ScriptedMessageBoxes records for checking.
 * Several tests also pin down what a refused call leaves untouched.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MidiFileTestHelpers.h"
#include "platform/base/MessageBox.h"
#include "suite/Miruvo.h"

TEST(SongMIDI, ConstructedEmptyWithDefaultParameters)
{
    CSongMIDI song;
    for (int i = 0; i < SONG_TRACKS; ++i)
        EXPECT_EQ(song.m_Tracks[i].m_Index, i);
    EXPECT_EQ(song.m_MarkerCount, 0);
    EXPECT_EQ(song.m_Markers, nullptr);
    EXPECT_FALSE(song.GetModifiedFlag());
    EXPECT_EQ(song.GetTicksPerBar(), 480);
    song.SetModifiedFlag();
    EXPECT_TRUE(song.GetModifiedFlag());
    song.ResetModifiedFlag();
    EXPECT_FALSE(song.GetModifiedFlag());
}

TEST(SongMIDI, ANewSongIsAFileOf120TicksPerQuarterAt60BpmIn4By4)
{
    SongFile file;
    ScriptedMessageBoxes boxes;
    CSongMIDI song;
    ASSERT_EQ(file.Write(song, 0), SMF_WRITE_OK);
    // FF 58 holds 4 beats, the denominator as a power of two (2 for 4), 24 clocks and 8
    // thirty-seconds per quarter. FF 51 holds microseconds per quarter note: 0F 42 40 is
    // 1,000,000, or 60 beats per minute.
    const Bytes meter = {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40};
    EXPECT_EQ(LoadBytes(file.BasePath() + ".mid"), Cat({Header(0, 1, 120), Track(meter)}));

    CSongMIDI back;
    ASSERT_EQ(file.Read(back), SMF_READ_OK);
    EXPECT_EQ(back.GetTicksPerBar(), song.GetTicksPerBar());
    EXPECT_EQ(back.GetParaPtr()->m_Tempo, song.GetParaPtr()->m_Tempo);
}

TEST(SongMIDI, TicksPerBarIgnoresTheDenominator)
{
    CSongMIDI song;
    CSongPara para;
    // The arguments are numerator, denominator, resolution and tempo. A bar is 6 * 120 = 720
    // ticks, so the resolution counts per beat, not per quarter.
    para.ParaSet(6, 8, 120, 100);
    song.SetParameter(&para);
    EXPECT_EQ(song.GetTicksPerBar(), 720);
    CSongPara out;
    song.GetParameter(&out);
    EXPECT_EQ(out.m_Tempo, 100);
    EXPECT_EQ(out.m_Denominator, 8);
}

TEST(SongMIDI, DeleteAllTracksEmptiesAndOptionallyResets)
{
    for (bool keepSetup : {true, false}) {
        CSongMIDI song;
        CTrackMIDI* tracks[] = {&song.m_Tracks[5], &song.m_MasterTrack, &song.m_SuiteTrack};
        for (CTrackMIDI* t : tracks) {
            CEventMIDI e = MakeExtended(0, 0xF0, 0, "\x5E\x01\xF7");
            t->InsertEventSorted(&e);
            t->m_PatchList.AddTail(CPatchMIDI());
            t->m_Name = "name";
            t->m_Reference = 2;
            t->m_StyleLength = 10;
            t->m_StyleSize = 11;
            t->m_Channel = 4;
            // A position into the event list dies with the events, so it must be cleared even when
            // the setup is kept.
            t->m_CachedPos = t->GetFirstEventPos();
        }
        song.DeleteAllTracks(keepSetup);
        for (CTrackMIDI* t : tracks) {
            EXPECT_EQ(t->GetNumberEvents(0), 0);
            EXPECT_EQ(t->m_PatchList.GetCount(), 0);
            EXPECT_TRUE(t->m_Name.IsEmpty());
            EXPECT_EQ(t->m_CachedPos, nullptr);
            EXPECT_EQ(t->m_Modified, 1);  // untouched
            EXPECT_EQ(t->m_Channel, keepSetup ? 4 : 120);
            EXPECT_EQ(t->m_Reference, keepSetup ? 2 : -1);
            EXPECT_EQ(t->m_StyleSize, keepSetup ? 11 : -1);
        }
        // The full reset also sets the index to 0, so Init has to follow before m_Index can be
        // relied on.
        EXPECT_EQ(song.m_Tracks[5].m_Index, keepSetup ? 5 : 0);
        song.Init();
        EXPECT_EQ(song.m_Tracks[5].m_Index, 5);
    }
}

TEST(SongMIDI, MarkerAllocGrowsAndInitialisesNewRecords)
{
    CSongMIDI song;
    ASSERT_EQ(song.MarkerAlloc(2), 0);
    ASSERT_EQ(song.m_MarkerCount, 2);
    std::strcpy(song.m_Markers[0].Name, "INTRO 1");
    song.m_Markers[0].StartBar = 3;
    // 0 is also the result when nothing had to grow.
    EXPECT_EQ(song.MarkerAlloc(1), 0);  // not above the count: nothing
    EXPECT_EQ(song.m_MarkerCount, 2);
    ASSERT_EQ(song.MarkerAlloc(5), 0);
    EXPECT_EQ(song.m_MarkerCount, 5);
    EXPECT_STREQ(song.m_Markers[0].Name, "INTRO 1");
    EXPECT_EQ(song.m_Markers[0].StartBar, 3);
    // Record 0 was filled in above; record 1 dates from the first call, 2 to 4 from the growth.
    for (int i = 1; i < 5; ++i) {
        EXPECT_STREQ(song.m_Markers[i].Name, "");
        EXPECT_EQ(song.m_Markers[i].StartBar, -1);
        EXPECT_EQ(song.m_Markers[i].EndBar, -1);
        EXPECT_EQ(song.m_Markers[i].Value, 0);
        EXPECT_EQ(song.m_Markers[i].EventCount[15], 0);
    }
}

TEST(SongMIDI, AssignmentCopiesNamesMarkersAndParametersButNotTracks)
{
    CSongMIDI source;
    source.m_FileName = "song.mid";
    source.m_PathName = "/songs/song.mid";
    source.m_Para.ParaSet(3, 4, 96, 132);
    source.SetModifiedFlag();
    source.MarkerAlloc(2);
    std::strcpy(source.m_Markers[1].Name, "MAIN 2");
    CEventMIDI e = MakeEvent(0, 0x90, 60, 1);
    source.m_Tracks[0].InsertEventSorted(&e);

    CSongMIDI target;
    target.MarkerAlloc(7);  // replaced, not leaked
    target = source;
    // Self-assignment must keep the markers; releasing the target's array before copying would
    // destroy the source as well.
    const CSongMIDI& alias = target;
    target = alias;
    EXPECT_EQ(target.m_FileName, "song.mid");
    EXPECT_EQ(target.m_PathName, "/songs/song.mid");
    EXPECT_EQ(target.m_Para.m_Tempo, 132);
    EXPECT_EQ(target.m_Para.m_Resolution, 96);
    EXPECT_TRUE(target.GetModifiedFlag());
    ASSERT_EQ(target.m_MarkerCount, 2);
    // A shared array would let a change in one song show in the other.
    EXPECT_NE(target.m_Markers, source.m_Markers);
    EXPECT_STREQ(target.m_Markers[1].Name, "MAIN 2");
    EXPECT_EQ(target.GetNumberEvents(0), 0);
    EXPECT_EQ(source.GetNumberEvents(0), 1);
    EXPECT_EQ(target.GetNumberEvents(32), 0);

    target.Init();
    EXPECT_EQ(target.m_MarkerCount, 0);
    EXPECT_EQ(target.m_Markers, nullptr);
    EXPECT_TRUE(target.m_FileName.IsEmpty());
    EXPECT_FALSE(target.GetModifiedFlag());
}

namespace {

// One section in a form that can be compared and printed. Printing reads counts[0] to counts[2],
// so an expected value must list three numbers.
struct Marker {
    std::string name;
    int start, end;
    std::vector<int> counts;  // channels 0, 1, 2
};

std::vector<Marker> Markers(const CSongMIDI& song)
{
    std::vector<Marker> out;
    for (int i = 0; i < song.m_MarkerCount; ++i) {
        const MIDI_MARKER_TYPE& m = song.m_Markers[i];
        out.push_back({m.Name, m.StartBar, m.EndBar, {m.EventCount[0], m.EventCount[1], m.EventCount[2]}});
    }
    return out;
}

// EXPECT_EQ needs this operator for vectors of Marker, and lookup finds it because it shares
// Marker's namespace.
bool operator==(const Marker& a, const Marker& b)
{
    return a.name == b.name && a.start == b.start && a.end == b.end && a.counts == b.counts;
}

std::ostream& operator<<(std::ostream& os, const Marker& m)
{
    return os << m.name << " " << m.start << "-" << m.end << " [" << m.counts[0] << "," << m.counts[1] << ","
              << m.counts[2] << "]";
}

constexpr int kBar = 480;  // 4/4 at 120 ticks per quarter

// Bars count from 0 here, so bar 4 lies at tick 1920. Type 0x06 is the marker meta event.
CEventMIDI MarkerEvent(int bar, const std::string& name)
{
    return MakeExtended(bar * kBar, 0xFF, 0x06, name);
}

// 0x2F, the End of Track type, goes into the last argument, while a marker passes its type as the
// third.
CEventMIDI EndOfTrack(int ticks)
{
    return MakeEvent(ticks, 0xFF, 0, 0x2F);
}

} // namespace

// A section runs from its marker to the next one, the last to the end of the song. Events are
// counted by channel, the low four bits of the status, so 0x92 goes into counts[2].
TEST(SongMIDI, EvaluateMarkersBuildsSections)
{
    struct Case {
        const char* what;
        std::vector<CEventMIDI> events;
        int result;
        std::vector<Marker> markers;
    };
    // End bars are ticks divided by 480. End of Track rounds down: 5 * 480 + 10 gives 5. A last
    // event without it rounds up: 3 * 480 + 100 gives 4, but exactly 4 * 480 stays 4. Long names
    // keep their last 24 characters behind three dots.
    std::vector<Case> cases = {
        {"two markers and End of Track",
         {MarkerEvent(0, "MAIN 1"), MakeEvent(10, 0x90, 60, 1), MakeEvent(20, 0x91, 60, 1), MarkerEvent(4, "MAIN 2"),
          MakeEvent(4 * kBar + 5, 0x92, 1, 1), MakeEvent(4 * kBar + 6, 0x92, 1, 1), EndOfTrack(8 * kBar)},
         0,
         {{"MAIN 1", 0, 4, {1, 1, 0}}, {"MAIN 2", 4, 8, {0, 0, 2}}}},
        {"no markers, End of Track",
         {MakeEvent(0, 0x90, 60, 1), MakeEvent(kBar * 3, 0x80, 60, 0), EndOfTrack(kBar * 5 + 10)},
         0,
         {{"Auto Detect", 0, 5, {2, 0, 0}}}},
        {"long marker name",
         {MarkerEvent(1, "INTRO 1 with a long"), MarkerEvent(2, "123456789012345678901234567890"),
          EndOfTrack(3 * kBar)},
         0,
         {{"INTRO 1 with a long", 1, 2, {0, 0, 0}}, {"...789012345678901234567890", 2, 3, {0, 0, 0}}}},
        // A song read from a file has no End of Track: the last section ends with the bar of the
        // last event (at the bar line when the event lies on it).
        {"no End of Track, last event inside a bar",
         {MarkerEvent(0, "MAIN 1"), MarkerEvent(2, "MAIN 2"), MakeEvent(3 * kBar + 100, 0x80, 60, 0)},
         0,
         {{"MAIN 1", 0, 2, {0, 0, 0}}, {"MAIN 2", 2, 4, {1, 0, 0}}}},
        {"no End of Track, last event on a bar line",
         {MarkerEvent(0, "MAIN 1"), MakeEvent(4 * kBar, 0x80, 60, 0)},
         0,
         {{"MAIN 1", 0, 4, {1, 0, 0}}}},
        {"a closing marker on the last bar makes no empty section",
         {MarkerEvent(0, "MAIN 1"), MakeEvent(100, 0x90, 60, 1), MarkerEvent(2, "END")},
         0,
         {{"MAIN 1", 0, 2, {1, 0, 0}}}},
        {"no markers, no End of Track", {MakeEvent(0, 0x90, 60, 1), MakeEvent(900, 0x80, 60, 0)}, 1, {}},
        {"empty master track", {}, 1, {}},
    };
    for (const Case& c : cases) {
        ScriptedMessageBoxes boxes;
        CSongMIDI song;
        for (const CEventMIDI& e : c.events)
            song.m_MasterTrack.InsertEventSorted(&e);
        song.MarkerAlloc(3);  // earlier records are dropped
        EXPECT_EQ(song.EvaluateMarkers(), c.result) << c.what;
        // Result 1 also has to leave the list empty, so the records allocated above are gone on
        // failure too.
        EXPECT_EQ(Markers(song), c.markers) << c.what;
        if (c.result == 1) {
            ASSERT_EQ(boxes.Count(), 1u) << c.what;
            EXPECT_EQ(boxes.LastText(),
                      "No valid marker (as meta event) found in\nthe tracks of the MIDI file!\nCannot use this data!\n"
                      "Please check if the markers in the MIDI file\nare defined correctly (e.g. \"MAIN 1\", "
                      "\"MAIN 2\",\n\"INTRO 3\", \"ENDING 2\"etc) and try it again!");
        } else {
            EXPECT_EQ(boxes.Count(), 0u) << c.what;
        }
    }
}

TEST(SongMIDI, EvaluateMarkersCutsLongMarkerTexts)
{
    ScriptedMessageBoxes boxes;
    CSongMIDI song;
    std::string text(300, 'x');
    // The text is first cut to 127 characters, so the Y at index 126 becomes the last one; the
    // name then keeps the final 24, 23 times x and the Y.
    text.replace(126, 1, "Y");
    CEventMIDI marker = MarkerEvent(0, text);
    song.m_MasterTrack.InsertEventSorted(&marker);
    CEventMIDI end = EndOfTrack(kBar);
    song.m_MasterTrack.InsertEventSorted(&end);
    ASSERT_EQ(song.EvaluateMarkers(), 0);
    EXPECT_STREQ(song.m_Markers[0].Name, ("..." + std::string(23, 'x') + "Y").c_str());
}

TEST(SongMIDI, EvaluateMarkersRefusesAMissingTimeSignature)
{
    ScriptedMessageBoxes boxes;
    CSongMIDI song;
    song.MarkerAlloc(2);
    // A bar of 0 ticks cannot be divided by. The refusal comes before the old records are dropped,
    // so both are still there.
    song.m_Para.m_Numerator = 0;
    EXPECT_EQ(song.EvaluateMarkers(), 2);
    EXPECT_EQ(boxes.LastText(), "Tempo information in MIDI file not valid");
    EXPECT_EQ(song.m_MarkerCount, 2);
}

TEST(SongPara, CheckParaLimitsTheTempo)
{
    // 10 and 240 themselves are allowed. CheckPara returns true even after changing the tempo, so
    // its result does not report the change.
    struct Case { int tempo, after; bool warns; } cases[] = {
        {300, 240, true}, {5, 10, true}, {10, 10, false}, {240, 240, false}, {120, 120, false},
    };
    for (const Case& c : cases) {
        ScriptedMessageBoxes boxes;
        CSongPara para;
        para.m_Tempo = c.tempo;
        EXPECT_TRUE(para.CheckPara());
        EXPECT_EQ(para.m_Tempo, c.after);
        ASSERT_EQ(boxes.Count(), c.warns ? 1u : 0u) << c.tempo;
        if (c.warns) {
            std::string text = "Selected song/style has a tempo of " + std::to_string(c.tempo) +
                               " BPM.\nMIRUVO supports only a tempo between 10 and 240!\nThe tempo will be set to " +
                               std::to_string(c.after);
            EXPECT_EQ(boxes.Shown()[0].text, text);
            // The type can carry button bits as well, so only the icon is compared.
            EXPECT_EQ(boxes.Shown()[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
        }
    }
}

TEST(SongTime, QuantizationGrid)
{
    using Grid = std::vector<std::pair<int, int>>;
    Grid sixteenths;
    for (int beat = 0; beat < 4; ++beat)
        for (int tick = 0; tick < 120; tick += 30)
            sixteenths.emplace_back(beat, tick);
    // The step works out as resolution * denominator / noteValue, 120 * 4 / 16 = 30, but not above
    // one beat: for half notes the points are two beats apart and the step stays 120.
    struct Case { int numerator, denominator, noteValue, step; Grid grid; } cases[] = {
        {4, 4, 16, 30, sixteenths},
        {4, 4, 2, 120, {{0, 0}, {2, 0}}},
        {4, 4, 4, 120, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {6, 8, 8, 120, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
        {3, 4, 8, 60, {{0, 0}, {0, 60}, {1, 0}, {1, 60}, {2, 0}, {2, 60}}},
    };
    for (const Case& c : cases) {
        CSongPara para;
        para.ParaSet(c.numerator, c.denominator, 120, 100);
        QUANTIZE_TYPE* grid = nullptr;
        int count = 0, step = 0;
        ASSERT_EQ(GetQuantization(&para, &grid, &count, &step, c.noteValue), 0) << c.noteValue;
        EXPECT_EQ(step, c.step) << c.noteValue;
        Grid got;
        for (int i = 0; i < count; ++i)
            got.emplace_back(grid[i].Beat, grid[i].Tick);
        EXPECT_EQ(got, c.grid) << c.numerator << "/" << c.denominator << " by " << c.noteValue;
        // GetQuantization allocates the array and the caller releases it. The pointer is set to
        // null, which makes the repeated call below one on null.
        FreeQuantization(&grid);
        EXPECT_EQ(grid, nullptr);
        FreeQuantization(&grid);
    }
    CSongPara para;
    QUANTIZE_TYPE* grid = nullptr;
    int count = 0;
    ASSERT_EQ(GetQuantization(&para, &grid, &count, nullptr, 4), 0);  // the step is optional
    EXPECT_EQ(count, 4);
    FreeQuantization(&grid);
}

TEST(SongTime, QuantizationRefusesGridsWithoutEnd)
{
    // In the first case 2 * 4 / 32 is 0 in whole numbers; steps of 0 would never reach the end of
    // the bar.
    struct Case { int resolution, numerator, denominator, noteValue; } cases[] = {
        {2, 4, 4, 32},   // step 0 ticks
        {120, 4, 0, 16}, // no denominator
        {120, 4, 4, 0},  // no note value
        {120, 0, 4, 16}, // no beats
        {0, 4, 4, 4},    // no ticks
    };
    for (const Case& c : cases) {
        CSongPara para;
        para.ParaSet(c.numerator, c.denominator, c.resolution, 120);
        QUANTIZE_TYPE* grid = nullptr;
        int count = -1;
        EXPECT_EQ(GetQuantization(&para, &grid, &count, nullptr, c.noteValue), 1) << c.resolution << "/" << c.noteValue;
        // A refusal writes neither the pointer nor the count.
        EXPECT_EQ(grid, nullptr);
        EXPECT_EQ(count, -1);
    }
}

TEST(SongTime, TicksToBarBeat)
{
    // Bars and beats count from 1, ticks from 0. With 3 beats of 96 ticks a bar has 288: 725 - 2 *
    // 288 = 149 lies in bar 3, and 149 - 96 = 53 gives beat 2, tick 53.
    struct Case { unsigned ticks; int numerator, resolution; int bar, beat; unsigned tick; } cases[] = {
        {0, 4, 120, 1, 1, 0}, {479, 4, 120, 1, 4, 119}, {480, 4, 120, 2, 1, 0}, {725, 3, 96, 3, 2, 53},
    };
    for (const Case& c : cases) {
        CSongPara para;
        para.ParaSet(c.numerator, 4, c.resolution, 120);
        int bar = -1, beat = -1;
        unsigned tick = 99;
        EXPECT_EQ(TicksToBarBeat(c.ticks, &para, &bar, &beat, &tick), 0);
        EXPECT_EQ(bar, c.bar) << c.ticks;
        EXPECT_EQ(beat, c.beat) << c.ticks;
        EXPECT_EQ(tick, c.tick) << c.ticks;
    }
    int bar = -1, beat = -1;
    unsigned tick = 99;
    // Unlike GetQuantization, this failing call writes its outputs: 0, which no valid bar or beat
    // can be.
    EXPECT_EQ(TicksToBarBeat(100, nullptr, &bar, &beat, &tick), 1);
    EXPECT_EQ(bar, 0);
    EXPECT_EQ(beat, 0);
    EXPECT_EQ(tick, 0u);
    CSongPara broken;
    broken.m_Resolution = 0;
    // The resolution is a divisor, so 0 is refused in the same way as missing parameters.
    EXPECT_EQ(TicksToBarBeat(100, &broken, &bar, nullptr, nullptr), 1);
    CSongPara para;
    EXPECT_EQ(TicksToBarBeat(600, &para, &bar, nullptr, nullptr), 0);  // only the bar wanted
    EXPECT_EQ(bar, 2);
}
