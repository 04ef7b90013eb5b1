// The text dumps of the reader and the writer.
#include <gtest/gtest.h>

#include "tests/stylelib/StyleTestHelpers.h"

using namespace stylefile;

namespace {

// Main 1 of BASS with one block of every kind, in two bars of 4/4; an empty section 1.
StyleFile EveryKind()
{
    StyleFile file = TwoSections();
    Pattern p;
    p.part = 1;
    p.slot = 1;
    // The length also fixes the number of bar records: (960 + 479) / 480 gives 2. Bar 0's record
    // takes no entries, so barStates below needs just one element, for bar 1.
    p.length = 960;
    // Each delta counts to the next block, so start times are running sums: the first three blocks
    // start at tick 0, the long note at 30, its extension at 285 and its end at 540. Bar 1 begins
    // at 480, which puts five blocks in bar 0 and the other thirteen in bar 1. Several blocks
    // share kind 0x80 and differ only in their operands. Adding or moving a block shifts the line
    // numbers, times and addresses expected by both tests that use this fixture.
    p.blocks = {PatchChange(0, 5, 8, 3),       Controller(0, 1, 64),         Note(30, 60, 100, 30),
                LongNoteStart(255, 48, 90),    LongNoteExtension(255, 48, 90), LongNoteEnd(0, 48, 90, 45),
                MfxSwitch(0, 2, 3),            MfxSwitch(0, 20, 3),          TrackMarker1(0, 5, 6),
                TrackMarker2(0, 3, 4),         BarMarker(0, 1, 2),           AlterationMode(0, 7),
                ChordVoicing(0, 1, 2),         EndIndicator(0, 1, 2),        Nrpn(0, 1, 2, 64),
                PitchWheel(0, 0, 64),          TimeExtender(200),            Note(0, 62, 100, 0)};
    // These are the values in force when bar 1 begins: modulation 64 after tag 0x80, then program
    // 5 with bank 8 and 3 after tag 0x88. They repeat what the controller and patch blocks set at
    // tick 0, so a change to either block needs the same change here.
    p.barStates = {BarState{{0x80, 64, 0x88, 5, 8, 3}}};
    file.section0.patterns = {p};
    return file;
}

// Each part is searched from the start of the text, so neither order nor repetition is checked.
// EXPECT rather than ASSERT keeps the loop going, and one run reports every missing part.
void ExpectAll(const std::string& text, const std::vector<std::string>& parts)
{
    for (const std::string& part : parts)
        EXPECT_NE(text.find(part), std::string::npos) << "missing: " << part;
}

} // namespace

TEST(StyleDump, ReaderDescribesHeadersTablesBlocksAndAddresses)
{
    ScriptedMessageBoxes boxes;
    TempFolder folder("style");
    CStyleZorvan style;
    // A failed read ends the test here, before a missing or partial dump can produce a long list
    // of misleading mismatches.
    ASSERT_EQ(ReadBytes(style, folder, EveryKind().Build(), true), 0);
    const std::string dump = ReadWholeFile(folder.File("style.txt"));
    // The addresses follow from the builder's layout. The header takes 58 bytes (0x3A) and the
    // tables 3072, so the first pattern starts at 0xC3A. BASS, Main 1, major is entry (1 * 16 + 1)
    // * 3 = 51, at 0x3A + 4 * 51 = 0x106. Its 19 blocks, end block included, take 114 bytes and
    // its bar records 6 + 12, so section 2 starts at 0xC3A + 132 = 0xCBE. Velocity 218 is 90 with
    // the top bit set, the mark of a continued note.
    ExpectAll(dump, {
        "\n****** Header in Section 1 of File *****************************************************",
        "File Address: 00000000\n\nFile Format:\n071 056  [G 8]\n\nUnknown:\n   F    I    X    T ",
        "\n\nTempo:\n 016  070 \n\nResolution ? :\n  000  120 \n\nMeasures in different divisions:\n 004  002 ",
        "\n\nUnknown:\n 000  003 ",
        "\n****** Divisions in Section 1 of file **************************************************",
        "File Address: 0000003A\n",
        "\n 00000106:  00000C3A (00000C3A)  Track: Bass    Division: Main 1      Major",
        "\n****** Further Data for the Divisions in Section 1 of file *****************************",
        "\n  ******* Duration of Pattern: Nr of Ticks (Nr of Beats) *********\n",
        "\n   Bass   - Main 1     : 03C0 ( 8)  0000 ( 0)  0000 ( 0)  ",
        "\n  ******* Nr of Data Blocks in File ******************************\n",
        "\n\n*****************************************************************"
        "\n   00000C3A   Track: Bass      Division: Main 1      Major"
        "\n*****************************************************************\n",
        "\n   0      1:  0000  01:01:000 Patch 006  008  003        Patch Change [PC: 005; CC00: 008; CC32 003]",
        "\n   0      2:  0000  01:01:000 Ctrl  001  064             Controller Modulation",
        "\n   0      3:  0030  01:01:000 Note  060  100  030  C 4   Note: Start Duration 030  (End : 01:01:029) ",
        "Note  048  090  255  C 3   Note: Start Duration 255  (till: 01:03:044) ",
        "Note  048  218  255  C 3   Note: Ext   Duration 255  (till: 02:01:059)  ==> overlap bar\n                    ",
        "\n   1      6:  0000  02:01:060 Note  048  218  045  C 3   Note:  End  Duration 045  (End : 02:01:104) ",
        "SysEx 002  003  002  024   MFX OFF  ",
        "SysEx 020  003  002  024   MFX ON => MFX  A",
        "Trk1  000  005  006  024",
        "Trk2 003  004  000  024",
        "Bar  001  002  000  000",
        "Alteration Mode   000  007  128  128",
        "Adaptive Chord Voicing 000  001  002  000",
        "End of division indicator 001  002  001  000",
        "Ctrl  000  064             NRPN MSB (CC99): 001   LSB (CC98): 002 = D -1   Value = 064",
        "Pitch 000  000  000  064   Pitch Wheel",
        "0200  02:01:060 Time                       Time Extender",
        "\n         19:  ========= End of Pattern =========",
        "\n\n  => Data blocks read: 19 (each with 6 bytes)",
        "Current Pattern File Address                  : 00000C3A  (3130)",
        "Nr Bytes reserved for separator",
        "Nr of bytes (as defined in header of file)",
        "Nr of bytes already read (current pattern)",
        "\n         Nr of data sets (with 6 byte) in each bar:\n            Bar 00:      5  (  30 Bytes)\n"
        "            Bar 01:     13  (  78 Bytes)\n            No Bar:      1  (   6 Bytes)\n"
        "            Total :     19  ( 114 Bytes)\n",
        "Parameter : |     Reference",
        "\n  File Address: 00000CBE\n",
        "\n****** Header in Section 2 of File *****************************************************",
        "File Address: 00000CBE\n",
        "\n        ============== END OF FILE ==============",
    });
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(StyleDump, WriterDescribesWhatItWrites)
{
    ScriptedMessageBoxes boxes;
    TempFolder folder("style");
    CStyleZorvan style;
    // This read leaves out the dump argument used in the reader test; the text checked below comes
    // from WriteFile.
    ASSERT_EQ(ReadBytes(style, folder, EveryKind().Build()), 0);
    // The name has no extension, and its last part also shows up in the written header: the dump
    // expects "out" where the fixture had FIXTURE.
    CString path(folder.File("out").c_str());
    ASSERT_EQ(style.WriteFile(&path, true, nullptr), 0);
    const std::string dump = ReadWholeFile(folder.File("out.txt"));
    ExpectAll(dump, {
        "\n****** Header in Section 1 of File *****************************************************",
        "File Format:\n071 056  [G 8]\n\nUnknown:\n   o    u    t ",
        "\n   00000C3A   Track: Bass      Division: Main 1      Major",
        "\n   0      2:  0000  01:01:000 Patch 006  008  003        Patch Change [PC: 005; CC00: 008; CC32 003]",
        "\n   0      3:  0030  01:01:000 Note  060  100  030  C 4   Note: Start Duration 030  (End : 01:01:030) ",
        "Note  048  218  255  C 3   Note: Ext   Duration 255  (till: 02:01:060)  ==> overlap bar",
        "SysEx 020  003  002  024   MFX ON => MFX  A",
        "\n              ========= End of Pattern =========",
        "\n\n  => Data blocks written: 17 (each with 6 bytes)",
        "Nr Bytes used for separator",
        "Nr of bytes (to be written in file header)",
        "Current address in this pattern (Start Sep.)",
        "Nr of bytes (this pattern, without separator)",
        "File size (nr of bytes) of separator block",
        "\n  Bar  0 => 0 :  FF FF FF 9A 00 FF ",
        "\n   Overlapping Notes:    [048 218] 060",
        "\n    Patch:          88 05 08 03 ",
        "\n    Modulation:     80 40 ",
        "\n****** Divisions in Section 1 of file **************************************************",
        " File Address: 0000003A\n",
        "\n 00000106:  00000C3A (00000C3A)  Track: Bass    Division: Main 1      Major",
        "\n\n  ******* Nr of Data Blocks in File ******************************\n",
        "\n Offset of file addresses for section 2: ",
        "\n****** Header in Section 2 of File *****************************************************",
        "\n        ============== END OF FILE ==============",
    });
    // The dump does not describe the end-of-division block as a data block.
    EXPECT_EQ(dump.find("End of division indicator 000  000  000  000"), std::string::npos);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(StyleDump, RuleLogGetsTheBlockLinesOfTheMarkedPattern)
{
    ScriptedMessageBoxes boxes;
    TempFolder folder("style");
    StyleFile file = TwoSections();
    Pattern p;
    p.part = 1;
    p.slot = 1;
    // Three bars of 480 ticks; only bar 1 gets bar-state entries, and bar 2's record is built
    // without them.
    p.length = 1440;
    // A delta is one byte, so the 500 ticks between the two notes are split into 255 on the first
    // note and 245 on the time extender. Note 62 then starts at tick 20 of bar 1.
    p.blocks = {Controller(0, 1, 64), Note(255, 60, 100, 50), TimeExtender(245), Note(0, 62, 100, 50)};
    p.barStates = {BarState{{0x80, 70}}};  // the file's modulation differs from the computed 64
    file.section0.patterns = {p};
    CStyleZorvan style;
    // The name is kept in a variable because the read receives a bare pointer to its characters
    // and the log's path is built from it again afterwards.
    const std::string base = folder.File("rules");
    ASSERT_EQ(ReadBytes(style, folder, file.Build(), true, false, base.c_str()), 0);
    const std::string log = ReadWholeFile(base + ".Error.log");
    // The log must hold the pattern's ordinary block lines as well as the error mark, so that the
    // mismatch can be seen in its context.
    ExpectAll(log, {"Track: Bass ", "\n   0      1:  0000  01:01:000 Ctrl  001  064             Controller Modulation",
                    "========= End of Pattern =========", " ==> ERROR "});
    EXPECT_EQ(boxes.Count(), 0u);
}
