// The bar-state computation, seen through the writer: the notes carried over bar lines
// (m_Carry), the decided values per bar (the track's m_BarStates) and the bar-state block written.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/stylelib/StyleTestHelpers.h"

namespace {

using Elements = std::vector<stylefile::Bytes>;

// The entries (carried notes and tagged values) of each bar record of the written pattern (BASS,
// Main 1, major, the only pattern of the file).
std::vector<Elements> BarRecords(const std::string& path)
{
    // Finds the pattern through two tables in the file, skips its event blocks and cuts the bar
    // records that follow into elements. It reads without bounds checks, so it suits only a file
    // the writer has completed.
    const std::string file = ReadWholeFile(path);
    // Without the cast a byte from 0x80 up could turn negative, and the comparisons with tags and
    // 0xFF would fail.
    auto at = [&](size_t i) { return static_cast<unsigned char>(file[i]); };
    // The entry number is 17, scaled by 3 to 51. The start offset is then read at 58 + 204 = 262
    // as three bytes, low byte first, and the size at 2362 + 102 = 2464 as two.
    const size_t entry = (1 * 16 + 1) * 3;
    const size_t start = at(58 + 4 * entry) | at(58 + 4 * entry + 1) << 8 | at(58 + 4 * entry + 2) << 16;
    const size_t size = at(2362 + 2 * entry) | at(2362 + 2 * entry + 1) << 8;
    size_t i = start;
    // Event blocks are six bytes long. The search stops at the one with 0x8F as its second byte
    // and zeros elsewhere; its third byte is left open.
    while (!(at(i + 1) == 0x8F && at(i) == 0 && at(i + 3) == 0 && at(i + 4) == 0 && at(i + 5) == 0))
        i += 6;
    i += 6;
    std::vector<Elements> records;
    while (i < start + size) {
        Elements record;
        // The first five bytes of a record are skipped; its elements run up to a 0xFF.
        size_t j = i + 5;
        while (at(j) != 0xFF) {
            // The first byte decides the length: a key below 128 or tag 0x87 takes three bytes,
            // 0x88 and 0xC0 take four, other tags two. A wrong length would put every later
            // element out of step.
            int n = at(j) < 128 || at(j) == 0x87 ? 3 : (at(j) == 0x88 || at(j) == 0xC0 ? 4 : 2);
            record.emplace_back(file.begin() + static_cast<long>(j), file.begin() + static_cast<long>(j) + n);
            j += static_cast<size_t>(n);
        }
        records.push_back(record);
        i = j + 1;
    }
    return records;
}

bool Contains(const Elements& record, const stylefile::Bytes& element)
{
    return std::find(record.begin(), record.end(), element) != record.end();
}

bool HasTag(const Elements& record, int tag)
{
    for (const stylefile::Bytes& element : record)
        if (element[0] == tag)
            return true;
    return false;
}

// Indexed by the slot of m_BarStates; 0 marks a slot for which no tag is given here.
const int STATE_TAG[12] = {0, 0, 0x87, 0x88, 0x80, 0x82, 0x81, 0x84, 0x85, 0xC0, 0, 0};

struct Carried {
    int bar;
    int key;
    int velocity;  // with bit 7 for a note of more than 255 ticks
    int ticks;
};

struct Decided {
    int bar;
    int slot;
    int value;  // 255: none
};

} // namespace

TEST(StyleBarState, CarriedNotesAndDecidedValues)
{
    // Bars count from 0. What is carried or decided for bar n is looked for in the written record
    // n + 1.
    struct Case {
        const char* name;
        int numerator;
        int length;
        std::function<void(CTrackMIDI*)> events;
        std::vector<Carried> carried;
        std::vector<Decided> decided;
    };
    // Carried ticks are what sounds beyond the bar line: 400 + 200 - 480 = 120. A long note is cut
    // into pieces of 255, so the second piece of the 600-tick note ends at 510 and carries 30 over
    // 480.
    const Case cases[] = {
        {"a note at 400 of 200 ticks in a one-bar pattern", 4, 480, [](CTrackMIDI* t) { AddNote(t, 400, 60, 100, 200); },
         {{0, 60, 100, 120}},
         {}},
        {"a note at 0 of 600 ticks: its extension at 255 carries 30", 4, 960,
         [](CTrackMIDI* t) { AddNote(t, 0, 60, 100, 600); }, {{0, 60, 0x80 | 100, 30}, {1, 60, 0, 255}}, {}},
        {"a modulation before the first note is bar 0's final value", 4, 960,
         [](CTrackMIDI* t) {
             AddEvent(t, 0, 0xB0, 1, 64);
             AddNote(t, 10, 60, 100, 10);
         },
         {},
         {{0, 4, 64}}},
        {"a modulation after the first note, overtaken at the next bar line where no note starts", 4, 960,
         [](CTrackMIDI* t) {
             AddNote(t, 0, 60, 100, 10);
             // The value 10 would be final for bar 0, but the change to 20 falls exactly on the
             // bar line at 480, so nothing is decided (255).
             AddEvent(t, 100, 0xB0, 1, 10);
             AddEvent(t, 480, 0xB0, 1, 20);
         },
         {},
         {{0, 4, 255}}},
        {"a program change without bank select", 4, 960,
         [](CTrackMIDI* t) {
             // Only the low byte holds the program, 5. The two upper bytes stay 0xFF, and the
             // record must read 0x88, 5, 0xFF, 0xFF.
             AddEvent(t, 0, 0xC0, 5, 0);
             AddNote(t, 10, 60, 100, 10);
         },
         {},
         {{0, 3, 0xFFFF05}}},
        {"2/4: a gap of 255 ticks passes bar 1 before a long note", 2, 960,
         [](CTrackMIDI* t) {
             AddNote(t, 230, 60, 100, 5);
             // Bars are 240 ticks here and the note starts in bar 2. Its first piece ends at 485 +
             // 255 = 740, 20 ticks past the line at 720, and bar 1 must carry nothing.
             AddNote(t, 485, 62, 100, 300);
         },
         {{2, 62, 0x80 | 100, 20}, {1, 62, 0, 255}},
         {}},
        {"2/4: a modulation after a gap of 255 ticks belongs to bar 2", 2, 960,
         [](CTrackMIDI* t) {
             AddNote(t, 230, 60, 100, 5);
             AddEvent(t, 485, 0xB0, 1, 50);
             AddNote(t, 740, 64, 100, 5);
         },
         {},
         {{2, 4, 50}, {1, 4, 255}}},
    };
    ScriptedMessageBoxes boxes;
    TempFolder folder("style");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStyleZorvan style;
        style.Init(true);
        style.m_Tempo = 120;
        style.m_Numerator = c.numerator;
        style.m_Denominator = 4;
        // This must be the track whose table entry BarRecords reads.
        CTrackMIDI* track = &style.GetSong(1, 0, 0)->m_Tracks[1];
        c.events(track);
        track->m_StyleLength = c.length;
        CString path(folder.File("bars").c_str());
        ASSERT_EQ(style.WriteFile(&path, false, nullptr), 0);
        const std::vector<Elements> records = BarRecords(folder.File("bars.stl"));
        // One record per bar of the length.
        const int barTicks = c.numerator * 120;
        // Rounded up, so a last bar that is only partly filled would still count as one.
        ASSERT_EQ(static_cast<int>(records.size()), (c.length + barTicks - 1) / barTicks);
        for (const Carried& n : c.carried) {
            // One row of m_Carry holds the velocity at the key and the ticks 128 places further
            // on.
            EXPECT_EQ(style.m_Carry[n.bar][n.key], n.velocity) << n.bar;
            EXPECT_EQ(style.m_Carry[n.bar][128 + n.key], n.ticks) << n.bar;
            if (static_cast<size_t>(n.bar + 1) >= records.size())
                continue;  // carried past the pattern's end: no record takes it
            const stylefile::Bytes triple = {static_cast<std::uint8_t>(n.key), static_cast<std::uint8_t>(n.velocity),
                                             static_cast<std::uint8_t>(n.ticks)};
            // Velocity 0 means nothing is carried, and then the triple must be absent.
            EXPECT_EQ(Contains(records[static_cast<size_t>(n.bar + 1)], triple), n.velocity != 0) << n.bar;
        }
        for (const Decided& d : c.decided) {
            EXPECT_EQ(track->m_BarStates[d.bar][d.slot], d.value) << d.bar;
            // Unlike the carried notes there is no skip here, so a decided case must name a bar
            // that has another after it.
            const Elements& record = records[static_cast<size_t>(d.bar + 1)];
            EXPECT_EQ(HasTag(record, STATE_TAG[d.slot]), d.value != 255) << d.bar;
            if (d.slot == 3 && d.value != 255) {
                EXPECT_TRUE(Contains(record, {0x88, static_cast<std::uint8_t>(d.value & 0xFF),
                                              static_cast<std::uint8_t>(d.value >> 8 & 0xFF),
                                              static_cast<std::uint8_t>(d.value >> 16 & 0xFF)}));
            } else if (d.value != 255) {
                EXPECT_TRUE(Contains(record, {static_cast<std::uint8_t>(STATE_TAG[d.slot]),
                                              static_cast<std::uint8_t>(d.value)}));
            }
        }
    }
    EXPECT_EQ(boxes.Count(), 0u);
}
