/*
 * Feeds broken style data to CStyleZorvan and checks the return code, the message and what was
 * still read. WithPattern builds a good file with one pattern, and a fault is then made by
 * changing a header, a table value or a block, or by cutting the bytes. Structural faults end the
 * read with a non-zero code, while addresses outside the file and blocks that are no MIDI are
 * passed over and the read returns 0. Reading from memory and reading from a file have to agree in
 * code, message, events and logs. With a dump, the messages go into its text instead of a box.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/stylelib/StyleTestHelpers.h"

using namespace stylefile;

namespace {

// Part 1, slot 1 and chord 0 are what PartTrack(style, 1, 0, 1) looks up in the tests below, so
// these numbers must stay in step.
StyleFile WithPattern(const std::vector<Block>& blocks, int length = 480)
{
    StyleFile file = TwoSections();
    Pattern p;
    p.part = 1;
    p.slot = 1;
    p.length = length;
    p.blocks = blocks;
    file.section0.patterns.push_back(p);
    return file;
}

// Keeps the first bytes of the built file. Without the min, a size above the file's own would make
// resize add zero bytes to it.
Bytes Cut(const StyleFile& file, size_t size)
{
    Bytes bytes = file.Build();
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

// Applies the change to both sections, since a measure that differs between them is a fault of its
// own and could hide the one under test.
template <typename F>
StyleFile Headers(F change)
{
    StyleFile file = WithPattern({Note(0, 60, 100, 10)});
    change(file.section0.header);
    change(file.section1->header);
    return file;
}

// Shared start of the structure messages. Each case adds its number with the full stop, so "10."
// cannot match a box that says 101.
const std::string STRUCTURE = "Error in the structure of the file.\nError Code ";
const std::string MEASURE = "Error in the definition of the measure.\nNot all parts of the style have the same "
                            "measure.\nThis is not supported!";

} // namespace

TEST(StyleMalformed, EveryFaultIsAnErrorWithItsMessage)
{
    struct Case {
        const char* name;
        std::function<Bytes()> make;
        // For structure faults the box shows the code without its sign: -102 appears as 102.
        int result;
        std::string message;  // text of the box shown
    };
    // The cut sizes are file offsets. The header ends at 58, the length table starts at 1594 and
    // the blocks at 3130, which leaves 1536 bytes for each of the two tables. 58 + 26 cuts a
    // 4-byte address in half, and 3130 + 9 keeps one 6-byte block and half of the next.
    const Case cases[] = {
        {"version G9", [] { return Headers([](Header& h) { h.version = "G9"; }).Build(); }, 2,
         "Style file has version ID G9.\nThis is not supported!"},
        {"resolution LE", [] { return Headers([](Header& h) { h.resolutionLE[0] = 0x77; }).Build(); }, 3,
         "Style file has wrong data\nThis is not supported!"},
        {"resolution BE", [] { return Headers([](Header& h) { h.resolutionBE[1] = 0; }).Build(); }, 3,
         "Style file has wrong data\nThis is not supported!"},
        {"tempo 0", [] { return Headers([](Header& h) { h.tempoMicros = 0; }).Build(); }, 4,
         "Error in the definition of the tempo.\nCannot read the file!"},
        {"numerator 0", [] { return Headers([](Header& h) { h.numerator = 0; }).Build(); }, 5, MEASURE},
        {"exponent 31", [] { return Headers([](Header& h) { h.exponent = 31; }).Build(); }, 5, MEASURE},
        {"exponent 7", [] { return Headers([](Header& h) { h.exponent = 7; }).Build(); }, 5, MEASURE},
        {"one pair differs",
         [] { return Headers([](Header& h) { h.odd = std::make_pair(7, std::make_pair(3, 2)); }).Build(); }, 5, MEASURE},
        {"section 1 has another measure",
         [] {
             // Each header is valid by itself here; the fault is only that the two sections
             // disagree.
             StyleFile file = WithPattern({});
             file.section1->header.numerator = 3;
             return file.Build();
         },
         5, MEASURE},
        {"empty file", [] { return Bytes{}; }, 58, STRUCTURE + "58."},
        {"header cut", [] { return Cut(WithPattern({}), 40); }, 58, STRUCTURE + "58."},
        {"address entry cut", [] { return Cut(WithPattern({}), 58 + 26); }, 6,
         "Error in the address 2 in the file.\nCannot read file!"},
        {"filler of an index without division cut", [] { return Cut(WithPattern({}), 58 + 40); }, -10,
         STRUCTURE + "10."},
        {"length table cut", [] { return Cut(WithPattern({}), 1594 + 10); }, -10, STRUCTURE + "10."},
        {"blocks cut", [] { return Cut(WithPattern({Note(0, 60, 100, 10), Note(0, 61, 100, 10)}), 3130 + 9); }, -101,
         STRUCTURE + "101."},
        {"section 1 header cut", [] {
             StyleFile file = WithPattern({});
             file.section1.reset();
             // The five bytes begin like a header, so this counts as a section 1 that was cut. A
             // file that just ends after section 0 would be read.
             file.trailing = {'G', '8', 0, 0, 0};
             return file.Build();
         },
         58, STRUCTURE + "58."},
        {"more blocks than the size holds",
         [] {
             StyleFile file = WithPattern({Note(0, 60, 100, 10), Note(0, 61, 100, 10)});
             // The stated size has room for one block, while two notes follow.
             file.section0.patterns[0].size = 6;
             return file.Build();
         },
         -102, STRUCTURE + "102."},
        {"block in bar 128",
         [] {
             // One beat per bar makes a bar 120 ticks long. 60 extenders of 255 reach tick 15300,
             // still in bar 127; the 61st leads to 15555, past 15360 where bar 128 starts.
             StyleFile file = Headers([](Header& h) { h.numerator = 1; });
             file.section0.patterns[0].blocks.assign(61, TimeExtender(255));
             return file.Build();
         },
         -119, STRUCTURE + "119."},
        {"length beyond the bar counters",
         [] {
             StyleFile file = Headers([](Header& h) { h.numerator = 1; });
             // 65535 ticks at 120 per bar are 546 bars, so the length alone breaks the bar limit
             // although the pattern holds a single note.
             file.section0.patterns[0].lengthEntry = 65535;
             return file.Build();
         },
         -119, STRUCTURE + "119."},
        {"long notes of one key started again before they end",
         [] {
             // Key 60 is started twenty times at tick 0 with no end in between. The extenders move
             // on by 5100 ticks and the only end comes 1 tick later, so the notes overlap all the
             // way. A length of 9600 ticks, 20 bars of 480, keeps the end of the pattern out of
             // play.
             std::vector<Block> blocks(20, LongNoteStart(0, 60, 100));
             blocks.insert(blocks.end(), 20, TimeExtender(255));
             blocks.push_back(LongNoteEnd(0, 60, 100, 1));
             return WithPattern(blocks, 9600).Build();
         },
         -103, STRUCTURE + "103."},
        {"bar-state block of 1023 bytes or more",
         [] {
             StyleFile file = WithPattern({Note(0, 60, 100, 10)});
             // The raw bytes take the place of the built bar records and go past the 1023-byte
             // limit.
             file.section0.patterns[0].rawBarStates = Bytes(1100, 0xFF);
             return file.Build();
         },
         1, STRUCTURE + "1."},
        {"pattern does not end where the next starts",
         [] {
             StyleFile file = WithPattern({Note(0, 60, 100, 10)});
             Pattern next = file.section0.patterns[0];
             // Another chord gives the copy its own table entry, so two patterns lie one behind
             // the other.
             next.chord = 1;
             file.section0.patterns.push_back(next);
             // 24 bytes are two blocks and two 6-byte bar records, one record more than a pattern
             // of 480 ticks needs, so the claimed end lies beyond the start of the next pattern.
             file.section0.patterns[0].size = 6 * 2 + 6 + 6;
             return file.Build();
         },
         1, STRUCTURE + "1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From memory and from the file alike.
        for (bool fromFile : {false, true}) {
            SCOPED_TRACE(fromFile ? "file" : "memory");
            // A new folder, box list and style for each pass, so that nothing from the memory pass
            // can be taken for a result of the file pass.
            TempFolder folder("style");
            ScriptedMessageBoxes boxes;
            CStyleZorvan style;
            EXPECT_EQ(fromFile ? ReadBytesFromFile(style, folder, c.make()) : ReadBytes(style, folder, c.make()),
                      c.result);
            // A fault has to be reported once, not again on the way out of the read.
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.LastText().substr(0, c.message.size()), c.message);
        }
    }
}

TEST(StyleMalformed, MemoryReadsAsTheFileWithItsDumpAndLogs)
{
    // The times 255 and 245 add up to 500, which puts the second note into bar 1 (ticks 480 to
    // 959) of three.
    StyleFile file = WithPattern({Controller(0, 1, 64), Note(255, 60, 100, 50), TimeExtender(245),
                                  Note(0, 62, 100, 50)},
                                 1440);
    file.section0.patterns[0].barStates = {BarState{{0x80, 10}}};  // the check marks bar 1
    // Default keyword blocks bring in the one-touch data, so the comparison reaches beyond the
    // patterns.
    file.keywords = Keywords{};
    const Bytes bytes = file.Build();
    std::string texts[2];
    std::vector<Ev> events[2];
    for (int fromFile = 0; fromFile < 2; ++fromFile) {
        TempFolder folder("style");
        ScriptedMessageBoxes boxes;
        CStyleZorvan style;
        const std::string logBase = folder.File("rules");
        EXPECT_EQ(fromFile ? ReadBytesFromFile(style, folder, bytes, true, false, logBase.c_str())
                           : ReadBytes(style, folder, bytes, true, false, logBase.c_str()),
                  0);
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(style.m_OtsTotalSize, 32);
        events[fromFile] = TrackEvents(*PartTrack(style, 1, 0, 1));
        // The folder's name differs: the texts name the file without it.
        auto local = [&](std::string text) {
            for (size_t at; (at = text.find(folder.Path())) != std::string::npos;)
                text.replace(at, folder.Path().size(), "<folder>");
            return text;
        };
        texts[fromFile] = local(ReadWholeFile(folder.File("style.txt"))) + local(ReadWholeFile(logBase + ".Error.log"));
    }
    EXPECT_EQ(events[0], events[1]);
    // Two empty texts would be equal too; these checks on the memory pass prove that the dump and
    // the log were written.
    EXPECT_NE(texts[0].find("END OF FILE"), std::string::npos);
    EXPECT_NE(texts[0].find("****** <folder>/style.stl"), std::string::npos);
    EXPECT_NE(texts[0].find(" ==> ERROR "), std::string::npos);
    EXPECT_EQ(texts[0], texts[1]);
}

TEST(StyleMalformed, MemoryWithoutBytesOrName)
{
    ScriptedMessageBoxes boxes;
    CStyleZorvan style;
    // Starts as true so that clearing it can be seen, even though the read fails at once.
    bool flag = true;
    // No bytes: a file cut before its header.
    EXPECT_EQ(style.ReadMemory(nullptr, 0, nullptr, true, &flag, nullptr, false), 58);
    EXPECT_FALSE(flag);
    // rfind with position 0 returns 0 exactly when the text starts with the given string.
    EXPECT_EQ(boxes.LastText().rfind("Error in the structure of the file.\nError Code 58.", 0), 0u);
    // A null address with a size is refused as a file that cannot be opened.
    EXPECT_EQ(style.ReadMemory(nullptr, 10, nullptr, false, nullptr, nullptr, false), 1);
    // With no name given, the box shows just the extension that the reader adds.
    EXPECT_EQ(boxes.LastText(), "Cannot open selected file\n\".stl\"!");
}

TEST(StyleMalformed, MissingFileGivesItsMessage)
{
    TempFolder folder("style");
    ScriptedMessageBoxes boxes;
    CStyleZorvan style;
    CString path(folder.File("absent").c_str());
    EXPECT_EQ(style.ReadFile(&path, false, nullptr, nullptr, false), 1);
    EXPECT_EQ(boxes.LastText(), "Cannot open selected file\n\"" + folder.File("absent") + ".stl\"!");
}

TEST(StyleMalformed, AddressesBeyondTheFileAreNoPatterns)
{
    TempFolder folder("style");
    ScriptedMessageBoxes boxes;
    CStyleZorvan style;

    StyleFile far = WithPattern({Note(0, 60, 100, 10)});
    far.section0.patterns[0].address = 0x7FFFFFFFu;
    // No data is written for the pattern, so only its table entry points at the place beyond the
    // end.
    far.section0.patterns[0].writeData = false;
    EXPECT_EQ(ReadBytes(style, folder, far.Build()), 0);
    EXPECT_EQ(PartTrack(style, 1, 0, 1)->m_EventList.GetCount(), 0);

    // An entry of section 1 within the file size that passes the file once the section's start is
    // added.
    StyleFile shifted = WithPattern(std::vector<Block>(200, Controller(1, 7, 1)));
    Pattern late;
    late.part = 2;
    late.slot = 12;
    late.blocks = {Note(0, 60, 100, 10)};
    late.writeData = false;
    shifted.section1->patterns.push_back(late);
    // Builds section 0 alone to learn its size, which is also the offset where section 1 starts.
    const size_t section0 = [&] {
        Bytes bytes;
        PutSection(bytes, shifted.section0, 0);
        return bytes.size();
    }();
    // Addresses count from the start of their section, so this entry points to 2 * section0 in the
    // file. Comparing the bare entry with the file size would let it pass.
    shifted.section1->patterns[0].address = static_cast<std::uint32_t>(section0);
    Bytes bytes = shifted.Build();
    // These two keep the test to its purpose: the entry alone fits into the file, the sum does
    // not. If the builder's sizes change, the test stops here instead of passing for nothing.
    ASSERT_LE(section0, bytes.size());
    ASSERT_GT(2 * section0, bytes.size());
    EXPECT_EQ(ReadBytes(style, folder, bytes), 0);
    EXPECT_EQ(PartTrack(style, 12, 0, 2)->m_EventList.GetCount(), 0);
    // The controllers of section 0 still arrive, so a bad entry costs only its own pattern.
    EXPECT_EQ(PlainEvents(*PartTrack(style, 1, 0, 1)).size(), 200u);
    for (const auto& box : boxes.Shown())
        ADD_FAILURE() << box.text;
}

TEST(StyleMalformed, BlocksThatAreNoMidiAreReportedAndSkipped)
{
    struct Case {
        Block block;
        const char* message;
    };
    // The message gives the second byte of the block and then its four data bytes in decimal, so
    // 0x99 reads 153. Data above 127 is no MIDI data and is refused. An MFX switch is stored under
    // 128 as well, yet a block with 128 and other contents stays unknown.
    const Case cases[] = {
        {{0, 0x99, 1, 2, 3, 4}, "Unknown event 153  001  002  003  004"},
        {{0, 0x80, 1, 2, 3, 4}, "Unknown event 128  001  002  003  004"},
        {Controller(0, 7, 200), "Unknown event 230  000  000  007  200"},
        {Controller(0, 130, 1), "Unknown event 230  000  000  130  001"},
        {PitchWheel(0, 0, 128), "Unknown event 235  000  000  000  128"},
        {Nrpn(0, 1, 2, 200), "Unknown event 234  000  200  001  002"},
        {PatchChange(0, 200, 0, 0), "Unknown event 229  000  000  200  000"},
        {MfxSwitch(0, 120, 1), "Unknown event 128  120  001  002  024"},
        {MfxSwitch(0, 1, 130), "Unknown event 128  001  130  002  024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TempFolder folder("style");
        ScriptedMessageBoxes boxes;
        CStyleZorvan style;
        // The result is still 0: an unknown block is reported but does not fail the read.
        ASSERT_EQ(ReadBytes(style, folder, WithPattern({c.block, Note(0, 60, 100, 10)}).Build()), 0);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.LastText(), c.message);
        // Reading goes on with the next block.
        EXPECT_EQ(PlainEvents(*PartTrack(style, 1, 0, 1)),
                  (std::vector<Ev>{{0, 0x90, 60, 100}, {10, 0x80, 60, 0}}));
    }
}

TEST(StyleMalformed, WithADumpTheFailureGoesIntoTheDump)
{
    TempFolder folder("style");
    ScriptedMessageBoxes boxes;
    CStyleZorvan style;
    StyleFile file = WithPattern({{0, 0x99, 1, 2, 3, 4}, Note(0, 60, 100, 10), Note(0, 61, 100, 10)});
    // 13 bytes are two whole blocks and the first byte of a third. The unknown block is reported
    // first, then the cut ends the read with -101.
    EXPECT_EQ(ReadBytes(style, folder, Cut(file, 3130 + 13), true), -101);
    EXPECT_EQ(boxes.Count(), 0u);
    std::string dump = ReadWholeFile(folder.File("style.txt"));
    EXPECT_NE(dump.find("Unknown event 153  001  002  003  004"), std::string::npos);
    // The error mark is the last thing written, so the final 6 characters are compared.
    EXPECT_EQ(dump.substr(dump.size() - 6), " ERROR");
}
