/*
 * Checks how CStyleZorvan writes style files. A style comes either from block fixtures read from
 * memory or from an empty grid filled event by event. Write saves it, and FindPattern decodes the
 * saved bytes without using the library's reader, so a mistake shared by reader and writer still
 * shows. Many tests then load the file through ReadBack and compare events, lengths and sizes. The
 * fixture class shares one temporary folder and one recorder of message boxes between these steps,
 * so boxes have to be cleared before a test counts new ones.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/base/Files.h"
#include "tests/stylelib/StyleTestHelpers.h"
#include "tests/support/TestWorld.h"

using namespace stylefile;

namespace {

// A pattern as the writer left it in the file: its blocks (end-of-division block not included,
// each with its time), its table entries and its bar-state block.
struct Written {
    // The time is the sum of the deltas before the block, so a block's own delta is the gap to the
    // block after it.
    std::vector<std::pair<int, Block>> blocks;
    int end = 0;  // time of the end-of-division block
    // Length and size are the raw table values. The size spans the blocks, the end-of-division
    // block and the bar states together.
    int length = 0;
    int size = 0;
    Bytes barStates;
};

// The top byte is cast before its shift because a value of 0x80 or more would otherwise be shifted
// into the sign bit of an int.
unsigned LE32At(const Bytes& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<unsigned>(b[at + 3]) << 24;
}

// Section 1 starts behind the last pattern of section 0.
size_t SectionStart(const Bytes& file, int section)
{
    // Section 1 has no stored offset to look up, so its start is worked out from the tables of
    // section 0.
    if (section == 0)
        return 0;
    // 3130 is the size of a section without patterns: 58 header bytes, 384 addresses of 4 bytes
    // (up to 1594), 384 lengths of 2 (up to 2362) and 384 sizes of 2. The 384 entries are 8 parts
    // by 16 divisions by 3 chords.
    size_t end = 3130;
    for (size_t entry = 0; entry < 8 * 16 * 3; ++entry) {
        // Entries with address 0 are skipped even if their size is set, since an empty track may
        // still store a size, such as the 12 of the grid test.
        unsigned address = LE32At(file, 58 + 4 * entry);
        unsigned size = file[2362 + 2 * entry] | file[2362 + 2 * entry + 1] << 8;
        if (address != 0)
            end = std::max(end, static_cast<size_t>(address) + size);
    }
    // The maximum is taken over the entries, so patterns need not lie in table order. Without
    // patterns the result stays 3130.
    return end;
}

// Gives nothing if the address entry is 0, which is how a track without a pattern appears.
// Otherwise the pattern has to contain an end-of-division block, as that is what stops the walk
// over the blocks.
std::optional<Written> FindPattern(const Bytes& file, int part, int slot, int chord)
{
    const size_t start = SectionStart(file, SectionOfSlot(slot));
    // Table order is part, then division within the section, then chord. BASS (1) with division
    // index d and chord 0 gives entry (16 + d) * 3.
    const size_t entry = static_cast<size_t>((part * 16 + IndexOfSlot(slot)) * 3 + chord);
    const unsigned address = LE32At(file, start + 58 + 4 * entry);
    if (address == 0)
        return std::nullopt;
    Written w;
    // The two tables differ in byte order: lengths are big-endian, sizes little-endian. A length
    // of 300 is stored as 1, 44 and a size of 12 as 12, 0.
    w.length = file[start + 1594 + 2 * entry] << 8 | file[start + 1594 + 2 * entry + 1];
    w.size = file[start + 2362 + 2 * entry] | file[start + 2362 + 2 * entry + 1] << 8;
    // Addresses count from the start of their own section, not from the start of the file.
    size_t at = start + address;
    int time = 0;
    for (;;) {
        Block b{file[at], file[at + 1], file[at + 2], file[at + 3], file[at + 4], file[at + 5]};
        at += 6;
        // All the other bytes must be zero too, so the kind alone does not end the walk.
        if (b.kind == 0x8F && b.delta == 0 && b.b3 == 0 && b.b4 == 0 && b.b5 == 0) {
            w.end = time;
            break;
        }
        // The block is stored before its delta is added, which gives it its own start time.
        w.blocks.emplace_back(time, b);
        time += b.delta;
    }
    // What remains between the end block and the size given by the table is the bar-state block. A
    // wrong size entry therefore shows up here as wrong bar records.
    w.barStates.assign(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(start + address + w.size));
    return w;
}

// The blocks other than time extenders, each as its time and bytes b1 to b5.
std::vector<std::vector<int>> Content(const std::vector<std::pair<int, Block>>& blocks)
{
    // Extenders only bridge gaps and their effect is already in the times. Dropping them lets a
    // test state the musical content without fixing how a gap is split. The delta is left out for
    // the same reason.
    std::vector<std::vector<int>> out;
    for (const auto& [time, b] : blocks)
        if (!(b.kind == 0x80 && b.b2 == 0 && b.b3 == 0 && b.b4 == 0 && b.b5 == 0))
            out.push_back({time, b.kind, b.b2, b.b3, b.b4, b.b5});
    return out;
}

// The number of bar records of a bar-state block: distance, first event, entries, 0xFF.
int BarRecordCount(const Bytes& states)
{
    // Counts by walking the records, so the entry lengths below have to match the format or the
    // count drifts.
    int records = 0;
    // Five bytes stand before the entries of a record. A rest shorter than that is not counted as
    // a record.
    for (size_t i = 0; i + 5 <= states.size(); ++records) {
        size_t j = i + 5;
        while (j < states.size() && states[j] != 0xFF) {
            const int first = states[j];
            // Entries take 3 bytes if they start below 128 or with 0x87, 4 with 0x88 or 0xC0, else
            // 2. Stepping by whole entries keeps a 0xFF inside an entry from being taken for the
            // end of the record.
            j += first < 128 || first == 0x87 ? 3 : (first == 0x88 || first == 0xC0 ? 4 : 2);
        }
        // Skips the closing 0xFF.
        i = j + 1;
    }
    return records;
}

// What an instrument plays from the events: a bank select only sets the bank that the next
// program change selects, so each program change stands with the bank it selects and bank
// selects themselves drop out.
std::vector<Ev> Played(const std::vector<Ev>& events)
{
    std::vector<Ev> out;
    // -1 stands for a bank half not selected yet. It lies outside the data range, so it differs
    // from a selected bank 0.
    int bank[2] = {-1, -1};
    for (const Ev& e : events) {
        // Both halves persist across program changes. They are packed into data2 of the program
        // change: 8 and 3 become 8003, none selected becomes -1001. Data values stay below 128, so
        // different pairs cannot collide.
        if (e.status == 0xB0 && (e.data1 == 0 || e.data1 == 32))
            bank[e.data1 == 0 ? 0 : 1] = e.data2;
        else if (e.status == 0xC0)
            out.push_back({e.ticks, 0xC0, e.data1, bank[0] * 1000 + bank[1]});
        else
            out.push_back(e);
    }
    return out;
}

// Gives fixture blocks the same shape as Written::blocks, so both can go through Content. Deltas
// 0, 100, 20 give the times 0, 0, 100.
std::vector<std::pair<int, Block>> Timed(const std::vector<Block>& blocks)
{
    std::vector<std::pair<int, Block>> out;
    int time = 0;
    for (const Block& b : blocks) {
        out.emplace_back(time, b);
        time += b.delta;
    }
    return out;
}

// The base has no extension, as WriteFile adds ".stl" itself. The flag goes in as true and must
// come back false whether the write succeeds or fails. The result is left to the caller, because
// the error tests expect other values than 0.
int Write(CStyleZorvan& style, const std::string& base, bool dump = false)
{
    CString path(base.c_str());
    bool flag = true;
    int result = style.WriteFile(&path, dump, &flag);
    EXPECT_FALSE(flag);
    return result;
}

// Passes null for the flag and the log base, so these tests also cover a read without them.
int ReadBack(CStyleZorvan& style, const std::string& base, bool dump = false)
{
    CString path(base.c_str());
    return style.ReadFile(&path, dump, nullptr, nullptr, false);
}

// The pattern goes to section 0 only, but the time signature is set in both section headers so
// that they agree. The exponent is the power of two of the denominator: 3 means 8.
StyleFile OnePattern(const std::vector<Block>& blocks, int length = 480, int numerator = 4, int exponent = 2)
{
    StyleFile file = TwoSections();
    for (Section* s : {&file.section0, &*file.section1}) {
        s->header.numerator = numerator;
        s->header.exponent = exponent;
    }
    Pattern p;
    p.part = 1;  // BASS, track 1
    p.slot = 1;  // Main 1
    p.length = length;
    p.blocks = blocks;
    file.section0.patterns.push_back(p);
    return file;
}

// A style with a grid of empty songs, 4/4 at 120.
void EmptyStyle(CStyleZorvan& style, int numerator = 4, int denominator = 4)
{
    // Init(true) has to come first, because the tests fetch the grid's songs right afterwards.
    // Tempo and time signature are values that WriteFile accepts, so an error test can spoil one
    // thing at a time.
    style.Init(true);
    style.m_Tempo = 120;
    style.m_Numerator = numerator;
    style.m_Denominator = denominator;
}

// The references are bound to objects of the base class's m_World, which is constructed before the
// members here.
class StyleWriter : public WorldTest {
protected:
    TempFolder& m_Folder = m_World.Folder();
    ScriptedMessageBoxes& m_Boxes = m_World.Boxes();

    std::string Base(const std::string& name) const { return m_Folder.File(name); }
    // Takes the name with its extension, unlike Write and ReadBack.
    Bytes FileBytes(const std::string& name) const
    {
        std::string text = ReadWholeFile(Base(name));
        return Bytes(text.begin(), text.end());
    }
    void ExpectNoBoxes()
    {
        // Adds a failure for each box instead of stopping at the first, so the log shows all the
        // texts. Clearing afterwards keeps a box from being reported again in the next case of a
        // loop.
        for (const auto& box : m_Boxes.Shown())
            ADD_FAILURE() << box.text;
        m_Boxes.Clear();
    }
};

} // namespace

// Each fixture runs through read, write, read and write. The first file is checked block by block,
// the second read event by event, and the second file against the first, so a loss at any step has
// its own check.
TEST_F(StyleWriter, ReadWriteReadKeepsWhatTheReaderProduced)
{
    struct Case {
        const char* name;
        std::vector<Block> blocks;
        int length = 480;
        int numerator = 4;
        int exponent = 2;
        bool sameBlocks = true;  // the written blocks (time extenders aside) are the fixture's
        // The events read back are the first read's; else they play the same (bank selects
        // travel in the program changes).
        bool sameEvents = true;
    };
    // Bank selects are what makes cases differ. A lone one gets no block, and in "second program
    // after a bank select" the program 6 picks up bank 8/3, so its block changes but not its
    // sound. In the 2/4 gap case bars have 240 ticks and the blocks start at 0, 230 and 485, so no
    // block starts in the second bar.
    const Case cases[] = {
        {"short notes", {Note(0, 60, 100, 30), Note(100, 64, 90, 0), Note(20, 67, 80, 255)}},
        {"long note", {LongNoteStart(255, 48, 90), LongNoteExtension(255, 48, 90), LongNoteEnd(0, 48, 90, 45)}, 960},
        {"note across the bar line", {TimeExtender(200), Note(200, 62, 70, 250), Note(0, 50, 1, 1)}, 960},
        {"pattern starts after a rest", {TimeExtender(200), Note(0, 60, 1, 1)}},
        {"lone controllers", {Controller(10, 7, 100), Controller(0, 10, 64), Controller(5, 91, 40)}},
        {"lone bank select", {Controller(10, 0, 8), Note(10, 60, 100, 10)}, 480, 4, 2, false, false},
        {"bank and program", {PatchChange(0, 5, 8, 3), Note(0, 60, 100, 10)}},
        {"controller and patch change at one tick",
         {PatchChange(0, 5, 8, 3), Controller(0, 1, 64), Note(0, 60, 100, 10)}, 480, 4, 2, false, false},
        {"program without bank", {PatchChange(0, 5, 0xFF, 0xFF), Note(0, 60, 100, 10)}},
        {"program with only its bank LSB", {PatchChange(0, 5, 0xFF, 3)}},
        {"second program after a bank select", {PatchChange(100, 5, 8, 3), PatchChange(0, 6, 0xFF, 0xFF)}, 480, 4, 2,
         false, false},
        {"pitch wheel", {PitchWheel(10, 0, 64), PitchWheel(10, 127, 127)}},
        {"markers", {TrackMarker1(5, 5, 6), TrackMarker2(5, 3, 4), BarMarker(5, 1, 2)}},
        {"nrpn", {Nrpn(10, 1, 2, 64), Note(0, 60, 100, 10)}},
        {"nrpn then a data entry of its own", {Nrpn(10, 1, 2, 64), Controller(10, 6, 5), Controller(0, 99, 3)}},
        {"alteration and chord voicing",
         {AlterationMode(0, 7), ChordVoicing(10, 1, 2), Block{10, 0x8A, 3, 4, 5, 6}}},
        {"mfx switches", {MfxSwitch(0, 2, 3), MfxSwitch(10, 20, 1), Note(0, 60, 100, 10)}},
        {"empty pattern of two bars", {}, 960},
        {"four bars with a note in the first", {Note(0, 60, 100, 30)}, 1920},
        {"length not on a bar line", {Note(0, 60, 100, 30)}, 1000},
        {"2/4 with a gap of 255 ticks over a bar", {Note(230, 60, 100, 5), Note(255, 62, 100, 10), Controller(0, 1, 3)},
         960, 2, 2},
        {"6/8", {Note(0, 60, 100, 30), LongNoteStart(255, 48, 90), LongNoteEnd(0, 48, 90, 100)}, 1440, 6, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two folders allow the same base name for both files. The header stores that name, so
        // different names would break the byte comparison below.
        std::filesystem::create_directories(Base("a"));
        std::filesystem::create_directories(Base("b"));
        CStyleZorvan first;
        const StyleFile fixture = OnePattern(c.blocks, c.length, c.numerator, c.exponent);
        // The assertions stop the test here because the steps after them use the loaded grid and
        // the written file.
        ASSERT_EQ(ReadBytes(first, m_Folder, fixture.Build()), 0);
        const CTrackMIDI* track = PartTrack(first, 1, 0, 1);
        // Taken before the write, since a write without dump may put control events into the
        // track. PlainEvents leaves them out on both sides.
        const std::vector<Ev> events = PlainEvents(*track);

        ASSERT_EQ(Write(first, Base("a/style")), 0);
        const Bytes written = FileBytes("a/style.stl");
        std::optional<Written> pattern = FindPattern(written, 1, 1, 0);
        ASSERT_TRUE(pattern.has_value());
        EXPECT_EQ(pattern->length, c.length);
        if (c.sameBlocks) {
            EXPECT_EQ(Content(pattern->blocks), Content(Timed(c.blocks)));
        }

        CStyleZorvan second;
        ASSERT_EQ(ReadBack(second, Base("a/style")), 0);
        const CTrackMIDI* again = PartTrack(second, 1, 0, 1);
        if (c.sameEvents) {
            EXPECT_EQ(PlainEvents(*again), events);
        }
        // This weaker comparison runs for the cases with equal events as well as for those whose
        // bank selects were absorbed.
        EXPECT_EQ(Played(PlainEvents(*again)), Played(events));
        EXPECT_EQ(again->m_StyleLength, c.length);
        // The size the reader stores must be the one the writer put in the table.
        EXPECT_EQ(again->m_StyleSize, pattern->size);
        EXPECT_EQ(second.m_Numerator, c.numerator);
        EXPECT_EQ(second.m_Denominator, 1 << c.exponent);
        EXPECT_EQ(second.m_Tempo, 120);

        // Writing what was read back gives the same file (the same blocks where a bank select
        // moved into a program change).
        ASSERT_EQ(Write(second, Base("b/style")), 0);
        if (c.sameEvents) {
            EXPECT_TRUE(FileBytes("b/style.stl") == written);
        } else {
            // Where bank selects were absorbed, only the content of the pattern is compared.
            std::optional<Written> again = FindPattern(FileBytes("b/style.stl"), 1, 1, 0);
            ASSERT_TRUE(again.has_value());
            EXPECT_EQ(Content(again->blocks), Content(pattern->blocks));
        }
        ExpectNoBoxes();
    }
}

// Writing may insert control events (0xF8, 0xF9) into the track. Repeated writes must not pile
// them up, and they must not change the file.
TEST_F(StyleWriter, DumpReadsBackAndControlEventsAreInsertedOnce)
{
    // The blocks start at 0, 255, 510 and 510, and the long note lasts 255 + 255 + 45 = 555 ticks.
    // From 510 on, steps of 255 lead to 765, 1020 and 1275, and the last 165 ticks to 1440 fit in
    // one delta.
    const StyleFile fixture = OnePattern({LongNoteStart(255, 48, 90), LongNoteExtension(255, 48, 90),
                                          LongNoteEnd(0, 48, 90, 45), Note(0, 60, 100, 10)},
                                         1440);
    // A read without dump leaves control events in the track and a read with dump does not. The
    // counts after writing must be the same from both starting points.
    for (bool readDump : {false, true}) {
        SCOPED_TRACE(readDump);
        CStyleZorvan style;
        ASSERT_EQ(ReadBytes(style, m_Folder, fixture.Build(), readDump), 0);
        CTrackMIDI* track = PartTrack(style, 1, 0, 1);
        const std::vector<Ev> events = PlainEvents(*track);
        // Counts in TrackEvents, because PlainEvents would hide exactly these events. The track is
        // looked at anew on each call.
        auto count = [&](int status) {
            int n = 0;
            for (const Ev& e : TrackEvents(*track))
                n += e.status == status;
            return n;
        };
        // Written twice without dump: the control events stay in the track, once.
        ASSERT_EQ(Write(style, Base("out")), 0);
        const Bytes once = FileBytes("out.stl");
        ASSERT_EQ(Write(style, Base("out")), 0);
        EXPECT_TRUE(FileBytes("out.stl") == once);
        EXPECT_EQ(count(0xF9), 2);  // the long note's extensions at 255 and 510
        EXPECT_EQ(count(0xF8), 3);  // 765, 1020, 1275 up to the end at 1440
        // With a dump they are taken out again.
        ASSERT_EQ(Write(style, Base("out"), true), 0);
        // The dump option must affect the track and the text output only, not the bytes of the
        // file.
        EXPECT_TRUE(FileBytes("out.stl") == once);
        EXPECT_EQ(count(0xF9) + count(0xF8), 0);
        EXPECT_EQ(PlainEvents(*track), events);

        CStyleZorvan back;
        ASSERT_EQ(ReadBack(back, Base("out")), 0);
        EXPECT_EQ(PlainEvents(*PartTrack(back, 1, 0, 1)), events);
    }
    ExpectNoBoxes();
}

// Places patterns in both sections and looks them up by table position, so a swapped part,
// division or chord would be found.
TEST_F(StyleWriter, GridLandsInBothSectionsAndEmptyTracksHaveNoPattern)
{
    CStyleZorvan style;
    EmptyStyle(style);
    // Main 2 minor (section 0) for DRUMS, Ending 1 seventh (section 1) for ACC 6.
    CTrackMIDI* drums = &style.GetSong(1, 1, 1)->m_Tracks[9];
    AddNote(drums, 0, 36, 127, 20);
    drums->m_StyleLength = 480;
    CTrackMIDI* acc6 = &style.GetSong(2, 0, 2)->m_Tracks[8];
    AddNote(acc6, 120, 64, 80, 60);
    acc6->m_StyleLength = 960;
    // A track without events keeps its style fields in the tables.
    CTrackMIDI* bass = &style.GetSong(1, 0, 0)->m_Tracks[1];
    // Length and size are set without adding an event. The tables must carry them while the
    // address stays 0.
    bass->m_StyleLength = 300;
    bass->m_StyleSize = 12;
    ASSERT_EQ(Write(style, Base("grid")), 0);

    const Bytes file = FileBytes("grid.stl");
    // In PartTrack's table slot 7 is kind 1, variation 1, and slot 15 is kind 2, variation 0.
    // These are the songs filled above.
    std::optional<Written> main2 = FindPattern(file, 0, 7, 1);
    ASSERT_TRUE(main2.has_value());
    EXPECT_EQ(Content(main2->blocks), (std::vector<std::vector<int>>{{0, 36, 0, 127, 0, 20}}));
    std::optional<Written> ending1 = FindPattern(file, 7, 15, 2);
    ASSERT_TRUE(ending1.has_value());
    // The note keeps its time 120 although nothing precedes it. An extender covers the leading
    // rest, and Content leaves it out.
    EXPECT_EQ(Content(ending1->blocks), (std::vector<std::vector<int>>{{120, 64, 0, 80, 0, 60}}));
    EXPECT_EQ(ending1->length, 960);
    // The writer also stores the size it computed in the track, so the object matches the file
    // after saving.
    EXPECT_EQ(acc6->m_StyleSize, ending1->size);
    EXPECT_FALSE(FindPattern(file, 1, 1, 0).has_value());
    const size_t entry = (1 * 16 + IndexOfSlot(1)) * 3;  // BASS, Main 1, major
    EXPECT_EQ(file[1594 + 2 * entry], 300 >> 8);          // length BE16
    EXPECT_EQ(file[1594 + 2 * entry + 1], 300 & 0xFF);
    EXPECT_EQ(file[2362 + 2 * entry], 12);                // size LE16
    EXPECT_EQ(file[2362 + 2 * entry + 1], 0);
    // Tracks whose fields were never set (-1) store 0.
    const size_t unset = (2 * 16 + IndexOfSlot(1)) * 3;  // ACC 1, Main 1, major
    for (size_t at : {1594 + 2 * unset, 1594 + 2 * unset + 1, 2362 + 2 * unset, 2362 + 2 * unset + 1})
        EXPECT_EQ(file[at], 0) << at;
    // The second section starts with the same header.
    const size_t second = SectionStart(file, 1);
    // Comparing 58 bytes covers the header alone, as the tables behind it differ between the
    // sections.
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 58, file.begin() + static_cast<long>(second)));

    CStyleZorvan back;
    ASSERT_EQ(ReadBack(back, Base("grid")), 0);
    EXPECT_EQ(PlainEvents(back.GetSong(1, 1, 1)->m_Tracks[9]), PlainEvents(*drums));
    EXPECT_EQ(PlainEvents(back.GetSong(2, 0, 2)->m_Tracks[8]), PlainEvents(*acc6));
    EXPECT_EQ(back.GetSong(1, 0, 0)->m_Tracks[1].m_EventList.GetCount(), 0);
    ExpectNoBoxes();
}

// Builds tracks from plain MIDI events and states the expected blocks byte by byte. In the
// 300-tick note, the first block covers 255 ticks and the second the remaining 45. The second also
// carries the velocity with its top bit set: 100 + 128 = 228.
TEST_F(StyleWriter, EncodingOfEvents)
{
    struct Case {
        const char* name;
        std::function<void(CTrackMIDI*)> events;
        int length;
        std::vector<std::vector<int>> blocks;  // time, b1 to b5 (time extenders left out)
    };
    const Case cases[] = {
        {"a note of 300 ticks: start block and end block from its extension",
         [](CTrackMIDI* t) { AddNote(t, 0, 60, 100, 300); }, 480,
         {{0, 60, 0, 100, 128, 255}, {255, 60, 0, 228, 0, 45}}},
        {"bank selects travel in the program change",
         [](CTrackMIDI* t) {
             // The two bank halves come at ticks 0 and 10, but the single block stands at tick 20,
             // the time of the program change.
             AddEvent(t, 0, 0xB0, 0, 8);
             AddEvent(t, 10, 0xB0, 32, 3);
             AddEvent(t, 20, 0xC0, 5, 0);
         },
         480, {{20, 0xE5, 0, 3, 5, 8}}},
        {"a program change without bank select carries 0xFF",
         [](CTrackMIDI* t) { AddEvent(t, 0, 0xC0, 5, 0); }, 480, {{0, 0xE5, 0, 0xFF, 5, 0xFF}}},
        {"a later program change carries the bank selected before",
         [](CTrackMIDI* t) {
             // Only one half changes at tick 200, so program 7 goes out with the new 9 and the
             // earlier 3.
             AddEvent(t, 0, 0xB0, 0, 8);
             AddEvent(t, 0, 0xB0, 32, 3);
             AddEvent(t, 0, 0xC0, 5, 0);
             AddEvent(t, 100, 0xC0, 6, 0);
             AddEvent(t, 200, 0xB0, 0, 9);
             AddEvent(t, 300, 0xC0, 7, 0);
         },
         480, {{0, 0xE5, 0, 3, 5, 8}, {100, 0xE5, 0, 3, 6, 8}, {300, 0xE5, 0, 3, 7, 9}}},
        {"only the bank LSB seen",
         [](CTrackMIDI* t) {
             // The half that was never selected is stored as 0xFF, not as 0, which would be a real
             // bank.
             AddEvent(t, 0, 0xB0, 32, 3);
             AddEvent(t, 10, 0xC0, 5, 0);
         },
         480, {{10, 0xE5, 0, 3, 5, 0xFF}}},
        {"a bank select without a program change after it gives no block",
         [](CTrackMIDI* t) {
             // Neither bank select is followed by a program change, so both vanish, while the
             // controller 7 between the same kind of events keeps its block.
             AddEvent(t, 0, 0xB0, 0, 8);
             AddNote(t, 10, 60, 100, 10);
             AddEvent(t, 30, 0xB0, 32, 2);
             AddEvent(t, 40, 0xB0, 7, 100);
         },
         480, {{10, 60, 0, 100, 0, 10}, {40, 0xE6, 0, 0, 7, 100}}},
        {"channel nibble is dropped",
         [](CTrackMIDI* t) {
             // Status 0xB3 and 0xE3 must give the same kinds of block as 0xB0 and 0xE0.
             AddEvent(t, 0, 0xB3, 7, 90);
             AddEvent(t, 5, 0xE3, 1, 2);
         },
         480, {{0, 0xE6, 0, 0, 7, 90}, {5, 0xEB, 0, 0, 1, 2}}},
        {"nrpn from number, number and data entry",
         [](CTrackMIDI* t) {
             // The three events merge into one block at tick 1, the time of the data entry. Its
             // value 64 comes first, then 1 from controller 99 and 2 from controller 98.
             AddEvent(t, 0, 0xB0, 99, 1);
             AddEvent(t, 0, 0xB0, 98, 2);
             AddEvent(t, 1, 0xB0, 6, 64);
         },
         480, {{1, 0xEA, 0, 64, 1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStyleZorvan style;
        EmptyStyle(style);
        CTrackMIDI* track = &style.GetSong(1, 0, 0)->m_Tracks[1];
        c.events(track);
        // The length is required: a track with events but no length makes the write fail with 432.
        track->m_StyleLength = c.length;
        ASSERT_EQ(Write(style, Base("enc")), 0);
        std::optional<Written> w = FindPattern(FileBytes("enc.stl"), 1, 1, 0);
        ASSERT_TRUE(w.has_value());
        EXPECT_EQ(Content(w->blocks), c.blocks);
    }
    ExpectNoBoxes();
}

// An event that has no block form costs a message box each time, but the write still succeeds with
// 0.
TEST_F(StyleWriter, EventsWithoutBlockAreReportedAndTheRestIsKept)
{
    CStyleZorvan style;
    EmptyStyle(style);
    CTrackMIDI* track = &style.GetSong(1, 0, 0)->m_Tracks[1];
    // Dropped events stand before and between the kept ones, to show that they do not shift the
    // times. The last gap of 355 ticks needs an extender, as a delta holds at most 255.
    AddEvent(track, 0, 0xA0, 60, 10);  // poly pressure
    AddEvent(track, 100, 0xB0, 7, 90);
    AddEvent(track, 200, 0xD0, 5, 0);  // channel pressure
    AddEvent(track, 455, 0xB0, 7, 91);  // 355 ticks after the last block
    track->m_StyleLength = 480;
    ASSERT_EQ(Write(style, Base("ignored")), 0);
    ASSERT_EQ(m_Boxes.Count(), 2u);
    // The status appears in decimal, 0xA0 being 160, and the data bytes are padded to three
    // digits.
    EXPECT_EQ(m_Boxes.Shown()[0].text, "MIDI Event with Status 160 and\nData1 060 and Data2 010 cannot\nbe considered in "
                                       "style.\nEvent will be ignored!");
    std::optional<Written> w = FindPattern(FileBytes("ignored.stl"), 1, 1, 0);
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(Content(w->blocks), (std::vector<std::vector<int>>{{100, 0xE6, 0, 0, 7, 90}, {455, 0xE6, 0, 0, 7, 91}}));
    CStyleZorvan back;
    ASSERT_EQ(ReadBack(back, Base("ignored")), 0);
    EXPECT_EQ(PlainEvents(*PartTrack(back, 1, 0, 1)), (std::vector<Ev>{{100, 0xB0, 7, 90}, {455, 0xB0, 7, 91}}));
}

// The two tempo bytes equal 500000 divided by the tempo, rounded down, high byte first: 120 gives
// 4166, or 0x1046, and 10 gives 50000, or 0xC350. The name field takes 16 characters, so the 20
// letters lose their last four, and a dot in the name is kept.
TEST_F(StyleWriter, HeaderBytes)
{
    struct Case {
        int tempo;
        int numerator;
        int denominator;
        std::string name;
        int tempoHigh;
        int tempoLow;
        int exponent;
        std::string stored;  // header bytes 2-17 up to the first zero
    };
    const Case cases[] = {
        {120, 4, 4, "POP", 0x10, 0x46, 2, "POP"},
        {100, 6, 8, "Waltz", 0x13, 0x88, 3, "Waltz"},
        {240, 4, 16, "ABCDEFGHIJKLMNOPQRST", 0x08, 0x23, 4, "ABCDEFGHIJKLMNOP"},
        {10, 3, 4, "slow.one", 0xC3, 0x50, 2, "slow.one"},
        {90, 2, 2, "x", 0x15, 0xB3, 1, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStyleZorvan style;
        EmptyStyle(style, c.numerator, c.denominator);
        style.m_Tempo = c.tempo;
        ASSERT_EQ(Write(style, Base(c.name)), 0);
        const Bytes file = FileBytes(c.name + ".stl");
        // Stops before the raw pointer below could run past the end of a short file.
        ASSERT_GE(file.size(), 2u * 3130u);
        for (size_t section : {size_t{0}, size_t{3130}}) {  // an empty grid: two bare sections
            const std::uint8_t* h = file.data() + section;
            EXPECT_EQ(h[0], 0x47);
            EXPECT_EQ(h[1], 0x38);
            std::string stored;
            // The bound matters for a name of 16 characters, which fills the field and leaves no
            // terminating zero.
            for (int i = 2; i < 18 && h[i]; ++i)
                stored += static_cast<char>(h[i]);
            EXPECT_EQ(stored, c.stored);
            // Unused name bytes must be zero, so no leftover memory reaches the file.
            for (size_t i = 2 + stored.size(); i < 18; ++i)
                EXPECT_EQ(h[i], 0) << i;
            EXPECT_EQ(h[18], 0x78);
            EXPECT_EQ(h[19], 0x00);
            EXPECT_EQ(h[20], c.tempoHigh);
            EXPECT_EQ(h[21], c.tempoLow);
            EXPECT_EQ(h[22], 0x00);
            EXPECT_EQ(h[23], 0x78);
            // The same time signature is repeated in all sixteen pairs.
            for (int pair = 0; pair < 16; ++pair) {
                EXPECT_EQ(h[24 + 2 * pair], c.numerator);
                EXPECT_EQ(h[25 + 2 * pair], c.exponent);
            }
            EXPECT_EQ(h[56], 0x00);
            EXPECT_EQ(h[57], 0x03);
            // The object keeps the header it wrote.
            EXPECT_TRUE(std::equal(h, h + 58, style.m_Header));
        }
        EXPECT_EQ(file.size(), 2u * 3130u);
        EXPECT_EQ(style.m_Resolution, 120);
        CStyleZorvan back;
        ASSERT_EQ(ReadBack(back, Base(c.name)), 0);
        EXPECT_EQ(back.m_Numerator, c.numerator);
        EXPECT_EQ(back.m_Denominator, c.denominator);
    }
    ExpectNoBoxes();
}

// Each case spoils one property of a valid empty style and expects a result code, exactly one box
// and no file left behind.
TEST_F(StyleWriter, ErrorResults)
{
    const std::string structure = "Error in the structure of the file.\nError Code ";
    struct Case {
        const char* name;
        std::function<void(CStyleZorvan&)> make;  // on a style with an empty grid
        int result;
        std::string message;  // the start of the box's text
    };
    // The cases capture this helper by reference, so it must outlive the table.
    auto track = [](CStyleZorvan& s) { return &s.GetSong(1, 0, 0)->m_Tracks[1]; };
    const Case cases[] = {
        {"empty object", [](CStyleZorvan& s) { s.Free(); }, 2, "No style data defined.\nNo data to be saved!"},
        {"a division without its song",
         [](CStyleZorvan& s) {
             // The pointer is cleared after the delete so that the slot does not keep the address
             // of the freed song.
             STYLE_SONG* slot = s.GetSongData(2, 1, 2);
             delete slot->song;
             slot->song = nullptr;
         },
         2, "No style data defined."},
        {"tempo 9", [](CStyleZorvan& s) { s.m_Tempo = 9; }, 3,
         "The tempo 9 of the style cannot be saved.\nThe tempo must lie between 10 and 240!"},
        {"tempo 241", [](CStyleZorvan& s) { s.m_Tempo = 241; }, 3, "The tempo 241"},
        {"tempo 0", [](CStyleZorvan& s) { s.m_Tempo = 0; }, 3, "The tempo 0"},
        {"numerator 0", [](CStyleZorvan& s) { s.m_Numerator = 0; }, 4, "The time signature 0/4 of the style"},
        {"numerator 256", [](CStyleZorvan& s) { s.m_Numerator = 256; }, 4, "The time signature 256/4"},
        {"denominator 3", [](CStyleZorvan& s) { s.m_Denominator = 3; }, 4, "The time signature 4/3"},
        {"denominator 128", [](CStyleZorvan& s) { s.m_Denominator = 128; }, 4, "The time signature 4/128"},
        {"note without its NOTE OFF",
         [&](CStyleZorvan& s) {
             AddEvent(track(s), 0, 0x90, 60, 100);
             track(s)->m_StyleLength = 480;
         },
         35, structure + "35."},
        {"events beyond the bars of the length",
         [&](CStyleZorvan& s) {
             // A length of 480 in 4/4 is one bar, so tick 500 already lies in the second.
             AddEvent(track(s), 500, 0xB0, 7, 1);
             track(s)->m_StyleLength = 480;
         },
         432, structure + "432."},
        {"events and no length",
         [&](CStyleZorvan& s) { AddEvent(track(s), 0, 0xB0, 7, 1); }, 432, structure + "432."},
        {"a block in bar 128",
         [&](CStyleZorvan& s) {
             // A numerator of 1 makes bars of 120 ticks, so tick 15360 is in bar 128 counted from
             // 0. The length of 129 bars contains it, which rules out error 432 as the cause. The
             // result is negative, but the message shows 119 without a sign.
             s.m_Numerator = 1;
             AddEvent(track(s), 128 * 120, 0xB0, 7, 1);
             track(s)->m_StyleLength = 129 * 120;
         },
         -119, structure + "119."},
        {"an event in bar 31",
         [&](CStyleZorvan& s) {
             // Bars count from 0, so this is the 32nd bar. A pattern of 31 bars is still written,
             // as a later test shows.
             AddEvent(track(s), 31 * 480, 0xB0, 7, 1);
             track(s)->m_StyleLength = 32 * 480;
         },
         1, "Too many bars in one section"},
        {"events out of time order",
         [&](CStyleZorvan& s) {
             // AddTail is used because AddEvent would sort the events by time. The message gives
             // the step from one event to the next: 50 - 100 = -50.
             CEventMIDI e;
             e.SetData(0xB0, 7, 1);
             e.m_Ticks = 100;
             track(s)->m_EventList.AddTail(e);
             e.m_Ticks = 50;
             track(s)->m_EventList.AddTail(e);
             track(s)->m_StyleLength = 480;
         },
         6, "Wrong time stamp (-50) of MIDI event!"},
        {"an event before the pattern's start",
         [&](CStyleZorvan& s) {
             // The first step is measured from tick 0, so a negative time fails like a step
             // backwards.
             AddEvent(track(s), -10, 0xB0, 7, 1);
             track(s)->m_StyleLength = 480;
         },
         6, "Wrong time stamp (-10) of MIDI event!"},
        {"a length beyond 16 bits",
         [&](CStyleZorvan& s) {
             // The table entry has 16 bits, so 65535 is the largest length. The limit also holds
             // for tracks without events, as their fields are stored too.
             AddEvent(track(s), 0, 0xB0, 7, 1);
             track(s)->m_StyleLength = 70000;
         },
         5, "The pattern Main 1      Major of BASS (70000 ticks"},
        {"a length beyond 16 bits in a track without events",
         [&](CStyleZorvan& s) { track(s)->m_StyleLength = 70000; }, 5, "The pattern Main 1      Major of BASS"},
        {"a size beyond 16 bits in a track without events", [&](CStyleZorvan& s) { track(s)->m_StyleSize = 65536; },
         5, "The pattern Main 1      Major of BASS (0 ticks, 65536 bytes)"},
        {"a pattern of more than 65535 bytes",
         [&](CStyleZorvan& s) {
             // 11000 blocks of 6 bytes are 66000 bytes, just over the limit. With 32 events on
             // each tick the last one is at 343, so the pattern stays within one bar and only its
             // size is at fault.
             for (int i = 0; i < 11000; ++i)
                 AddEvent(track(s), i / 32, 0xB0, 7, i % 128);
             track(s)->m_StyleLength = 480;
         },
         5, "The pattern Main 1      Major of BASS"},
        {"bar states beyond 1022 bytes",
         [&](CStyleZorvan& s) {
             // Every key sounds across the bar lines of bars 0 to 2.
             for (int bar = 0; bar < 3; ++bar)
                 for (int key = 0; key < 128; ++key)
                     AddNote(track(s), bar * 480 + 470, key, 100, 20);
             // Each note starts 10 ticks before a bar line and ends 10 after it, so 128 keys are
             // held over each of three bar lines. The length of four bars leaves room for the last
             // notes to end.
             track(s)->m_StyleLength = 1920;
         },
         1, "The bar states of the pattern Main 1      Major of BASS need more than 1022 bytes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStyleZorvan style;
        EmptyStyle(style);
        c.make(style);
        // Drops anything left from the case before, so the count below belongs to this write.
        m_Boxes.Clear();
        EXPECT_EQ(Write(style, Base("bad")), c.result);
        ASSERT_EQ(m_Boxes.Count(), 1u);
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix.
        EXPECT_EQ(m_Boxes.LastText().rfind(c.message, 0), 0u) << m_Boxes.LastText();
        EXPECT_FALSE(FileExists(Base("bad.stl").c_str()));
    }
    // Every file of the folder was taken away again.
    EXPECT_TRUE(std::filesystem::is_empty(m_Folder.Path()));
}

TEST_F(StyleWriter, AddressesBeyondTheirFieldAreAnError)
{
    // Seventeen patterns of about 64 KiB in section 0: the last ones start beyond 1 MiB.
    CStyleZorvan style;
    EmptyStyle(style);
    // Twelve slots with two chords are 24 patterns. Each has 10700 blocks, or 64200 bytes, and
    // stays below the 65535 allowed for one pattern. Together they exceed 1540000 bytes, so it is
    // the total that fails.
    for (int slot = 0; slot < 12; ++slot) {
        for (int chord = 0; chord < 2; ++chord) {
            CTrackMIDI* track = PartTrack(style, slot, chord, 1);
            for (int i = 0; i < 10700; ++i)
                AddEvent(track, i / 32, 0xB0, 7, i % 128);
            track->m_StyleLength = 480;
        }
    }
    // The code is the same as for a single pattern that is too large, so the text tells the two
    // apart.
    EXPECT_EQ(Write(style, Base("big")), 5);
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(),
              "The style is too large for a style file.\nA section holds at most 1048576 bytes of patterns!");
    EXPECT_FALSE(FileExists(Base("big.stl").c_str()));
}

// Provokes failures at different stages of the write. Whatever the stage, the bytes of the earlier
// file must survive.
TEST_F(StyleWriter, AFailedWriteKeepsTheOriginalFile)
{
    CStyleZorvan style;
    EmptyStyle(style);
    CTrackMIDI* intro1 = PartTrack(style, 12, 0, 2);  // section 1: written last
    AddNote(intro1, 0, 60, 100, 10);
    intro1->m_StyleLength = 480;
    ASSERT_EQ(Write(style, Base("keep")), 0);
    const Bytes original = FileBytes("keep.stl");

    // Section 0 is written, then section 1's pattern fails.
    AddNote(PartTrack(style, 1, 0, 0), 0, 36, 100, 10);
    PartTrack(style, 1, 0, 0)->m_StyleLength = 480;
    // Tick 600 lies beyond the one bar of the length, which gives 432.
    AddEvent(intro1, 600, 0xB0, 7, 1);
    EXPECT_EQ(Write(style, Base("keep")), 432);
    EXPECT_TRUE(FileBytes("keep.stl") == original);
    // With a dump the error goes into the dump, and the file stays as well.
    m_Boxes.Clear();
    // With a dump, the error is expected in the text file and not in a box.
    EXPECT_EQ(Write(style, Base("keep"), true), 432);
    EXPECT_TRUE(FileBytes("keep.stl") == original);
    EXPECT_EQ(m_Boxes.Count(), 0u);
    const std::string dump = ReadWholeFile(Base("keep.txt"));
    EXPECT_NE(dump.find("}n\n ERROR 432 !!!!!!!!!!!!!!!!!!!!!!!!!!!"), std::string::npos);
    // A file that cannot take the place of the old one.
    std::filesystem::create_directories(Base("dir.stl"));
    m_Boxes.Clear();
    // The folder "missing" does not exist, so no output can be opened there.
    EXPECT_EQ(Write(style, Base("missing/keep")), 1);
    EXPECT_EQ(m_Boxes.LastText(), "Cannot open the selected file\n\"" + Base("missing/keep") + ".stl\"!");
    // A null path is handled as an empty name, which leaves just the extension in the message.
    EXPECT_EQ(style.WriteFile(nullptr, true, nullptr), 1);
    EXPECT_EQ(m_Boxes.LastText(), "Cannot open the selected file\n\".stl\"!");
    // The event at 600 has to go, or the next write would end with 432 before it tries to replace
    // the target. The cached position is reset along with the list it refers to.
    intro1->m_EventList.RemoveAll();
    intro1->m_CachedPos = nullptr;
    // A directory already has the target's name, so writing works but the final replacement does
    // not.
    EXPECT_EQ(Write(style, Base("dir")), 1);
    EXPECT_EQ(m_Boxes.LastText(), "Cannot write the selected file\n\"" + Base("dir") + ".stl\"!\nThe previous file is kept.");
    EXPECT_TRUE(std::filesystem::is_directory(Base("dir.stl")));
    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder.Path()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(StyleWriter, ProgressRunsOverEveryPatternSlotOfTheSecondHalf)
{
    // Static because the callback is a lambda without captures, which can only reach such storage.
    // It is cleared since static data outlives one run of the test.
    static std::vector<std::pair<int, int>> calls;
    calls.clear();
    CallbackSetProgressBarUpdate(
        [](int position, int range) {
            calls.emplace_back(position, range);
            return 0;
        },
        nullptr);
    CStyleZorvan style;
    EmptyStyle(style);
    ASSERT_EQ(Write(style, Base("progress")), 0);
    // Removed before the assertions, which may leave the test early and would otherwise leave the
    // callback active for later tests.
    CallbackSetProgressBarUpdate(nullptr, nullptr);
    ASSERT_EQ(calls.size(), 432u);
    // 432 is 18 slots by 3 chords by 8 parts. The positions run from 432 to 863 of 864, one call
    // for each.
    for (int i = 0; i < 432; ++i)
        EXPECT_EQ(calls[static_cast<size_t>(i)], std::make_pair(432 + i, 864));
}

// The number of bars follows from the length, not from the last event, and a started bar counts:
// 1000 ticks in 4/4 give 3 bars. In the 2/4 case bars have 240 ticks, so 960 makes 4 although the
// note ends at 490.
TEST_F(StyleWriter, EndOfDivisionLiesInTheLastBarAndTheBarsStay)
{
    struct Case {
        const char* name;
        int numerator;
        int length;  // ticks in the length table
        std::function<void(CTrackMIDI*)> events;
        int bars;
    };
    const Case cases[] = {
        {"one bar", 4, 480, [](CTrackMIDI* t) { AddNote(t, 0, 60, 100, 30); }, 1},
        {"four bars, a note in the first", 4, 1920, [](CTrackMIDI* t) { AddNote(t, 0, 60, 100, 30); }, 4},
        {"four bars, a note at the end of the last", 4, 1920, [](CTrackMIDI* t) { AddNote(t, 1900, 60, 100, 20); }, 4},
        {"31 bars", 4, 31 * 480,
         [](CTrackMIDI* t) {
             // Notes in the first and the last bar show that the long gap between them is bridged.
             // 30 * 480 is the first tick of bar 30, the last one.
             AddNote(t, 0, 60, 100, 30);
             AddNote(t, 30 * 480, 62, 100, 30);
         },
         31},
        {"a length not on a bar line", 4, 1000, [](CTrackMIDI* t) { AddNote(t, 0, 60, 100, 30); }, 3},
        {"2/4: the blocks end two bars before the length", 2, 960, [](CTrackMIDI* t) { AddNote(t, 460, 60, 100, 30); },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStyleZorvan style;
        EmptyStyle(style, c.numerator, 4);
        CTrackMIDI* track = &style.GetSong(1, 0, 0)->m_Tracks[1];
        c.events(track);
        track->m_StyleLength = c.length;
        const std::vector<Ev> events = PlainEvents(*track);
        ASSERT_EQ(Write(style, Base("bars")), 0);
        // The writer must not round the length up to a bar line.
        EXPECT_EQ(track->m_StyleLength, c.length);

        std::optional<Written> w = FindPattern(FileBytes("bars.stl"), 1, 1, 0);
        ASSERT_TRUE(w.has_value());
        const int barTicks = c.numerator * 120;
        EXPECT_EQ(w->length, c.length);
        // For 1000 ticks in 4/4 the end block has to lie from 960 to 1439, that is in bar 2
        // counted from 0.
        EXPECT_EQ(w->end / barTicks, c.bars - 1) << w->end;
        EXPECT_EQ(BarRecordCount(w->barStates), c.bars);

        // Read back, the pattern has as many bars (the dump's blocks per bar) and its events.
        CStyleZorvan back;
        // Read with a dump because the text file shows how many bars the reader itself found.
        ASSERT_EQ(ReadBack(back, Base("bars"), true), 0);
        const std::string dump = ReadWholeFile(Base("bars.txt"));
        int shown = 0;
        // The line break in the search text ties the match to the start of a line. Moving on by
        // one character keeps the same hit from being counted twice.
        for (size_t at = 0; (at = dump.find("\n            Bar ", at)) != std::string::npos; ++at)
            ++shown;
        EXPECT_EQ(shown, c.bars);
        EXPECT_EQ(PlainEvents(*PartTrack(back, 1, 0, 1)), events);
        EXPECT_EQ(PartTrack(back, 1, 0, 1)->m_StyleLength, c.length);
    }
    ExpectNoBoxes();
}

TEST_F(StyleWriter, TwoBarFixtureKeepsTwoBarRecordsThroughReadAndWrite)
{
    // The blocks start at 0, 255, 500 and 500, so the last two lie in the second bar, which begins
    // at 480.
    StyleFile fixture =
        OnePattern({Note(255, 60, 100, 30), TimeExtender(245), Controller(0, 1, 20), Note(0, 62, 90, 10)}, 960);
    fixture.section0.patterns[0].barStates = {BarState{{0x80, 20}}};
    const Bytes original = fixture.Build();
    // Confirms that the built fixture has two records before the writer's output is held against
    // it.
    ASSERT_EQ(BarRecordCount(FindPattern(original, 1, 1, 0)->barStates), 2);

    CStyleZorvan style;
    ASSERT_EQ(ReadBytes(style, m_Folder, original), 0);
    ASSERT_EQ(Write(style, Base("two")), 0);
    const Bytes written = FileBytes("two.stl");
    std::optional<Written> w = FindPattern(written, 1, 1, 0);
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->length, 960);
    EXPECT_EQ(BarRecordCount(w->barStates), 2);
    // The end block must be in the second bar, or the pattern would shrink to one.
    EXPECT_GE(w->end, 480);
    EXPECT_LT(w->end, 960);
    // Again through read and write: the same file.
    CStyleZorvan again;
    ASSERT_EQ(ReadBack(again, Base("two")), 0);
    // Another folder with the same base name, since the header contains the name and the files are
    // compared byte by byte.
    std::filesystem::create_directories(Base("again"));
    ASSERT_EQ(Write(again, Base("again/two")), 0);
    EXPECT_TRUE(FileBytes("again/two.stl") == written);
    ExpectNoBoxes();
}

namespace {

// Files of this process may grow to at most limit bytes while it lives: a write beyond fails as on
// a full disk (with "File too large").
class FileSizeLimit {
public:
    // The signal is ignored before the limit is lowered, because SIGXFSZ ends the process by
    // default. Once ignored, an oversized write returns EFBIG instead.
    explicit FileSizeLimit(rlim_t limit)
    {
        m_Signal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_Old);
        rlimit small = m_Old;
        // Only the soft limit changes. The hard limit stays, so the destructor can raise the soft
        // one again without special rights.
        small.rlim_cur = limit;
        m_Set = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    // Undone in reverse order: the old limit is back before the signal regains its former
    // handling.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_Old);
        std::signal(SIGXFSZ, m_Signal);
    }
    // Tells the test whether the limit took effect, as the constructor cannot use a fatal
    // assertion itself.
    bool Set() const { return m_Set; }

private:
    rlimit m_Old{};
    void (*m_Signal)(int) = nullptr;
    bool m_Set = false;
};

} // namespace

// The limit of 4096 bytes lets the first section of at least 3130 pass but not the whole file of
// over 6260, so the write breaks off midway.
TEST_F(StyleWriter, AWriteErrorSaysSoAndKeepsTheOriginalFile)
{
    CStyleZorvan style;
    EmptyStyle(style);
    AddNote(PartTrack(style, 1, 0, 1), 0, 60, 100, 10);
    PartTrack(style, 1, 0, 1)->m_StyleLength = 480;
    ASSERT_EQ(Write(style, Base("full")), 0);
    const Bytes original = FileBytes("full.stl");
    // The new note makes the style differ from the saved file, so an overwritten original would be
    // noticed.
    AddNote(PartTrack(style, 1, 0, 1), 100, 62, 100, 10);
    const std::string expected = "Cannot write the selected file\n\"" + Base("full") + ".stl\"!\n" +
                                 std::strerror(EFBIG) + ".\nThe previous file is kept.";
    for (bool dump : {false, true}) {
        SCOPED_TRACE(dump);
        m_Boxes.Clear();
        // Declared outside the inner block so that the limit is lifted before the checks run,
        // which may themselves write output.
        int result = 0;
        {
            FileSizeLimit limit(4096);  // a section alone has 3130 bytes
            ASSERT_TRUE(limit.Set());
            result = Write(style, Base("full"), dump);
        }
        EXPECT_NE(result, 0);
        // The box says what happened, with or without a dump.
        ASSERT_EQ(m_Boxes.Count(), 1u);
        // Unlike an error in the pattern data, a failed write has to show its box even when a dump
        // is requested.
        EXPECT_EQ(m_Boxes.LastText(), expected);
        EXPECT_TRUE(FileBytes("full.stl") == original);
    }
}
