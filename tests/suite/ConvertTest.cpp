#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "MidiFileTestHelpers.h"
#include "suite/Miruvo.h"

namespace {

// A format-0 file of 120 ticks per quarter: meter, a volume, a GS part level and two notes on
// channel 1.
Bytes SmallSong()
{
    return Cat({Header(0, 1, 120),
                Track(Cat({Meter(),
                           {0x00, 0xB0, 0x07, 0x64},
                           {0x00, 0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x19, 0x64, 0x4A, 0xF7},
                           {0x3C, 0x90, 0x3C, 0x64},
                           {0x3C, 0x80, 0x3C, 0x00},
                           {0x00, 0x90, 0x40, 0x50},
                           {0x78, 0x80, 0x40, 0x00}}))});
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(SongConvert, WritesTheChosenOutputsOfTheMasterTrack)
{
    ScriptedMessageBoxes boxes;
    SongFile file(SmallSong());
    CString base = file.Base();
    CSongMIDI song;
    ASSERT_EQ(song.Convert(&base, true, 0, false, 0, 1, 1, 1, 1, 1, false), 0);
    EXPECT_EQ(boxes.Count(), 0u);

    const std::string b = file.BasePath();
    std::string decimal = LoadText(b + " Dec.csv");
    EXPECT_EQ(decimal.substr(0, 37), "Location;Sent;MIDI;Data;Further; ; ;\n");
    EXPECT_TRUE(Contains(decimal, "\n 01:01:060;;1;NOTE ON;C 4 ;60;100;\n")) << decimal;
    EXPECT_TRUE(Contains(decimal, ";;Song Part 1;SYS EX (GS Mode);Song Part  1: Part Level ; 65 ;")) << decimal;
    std::string hex = LoadText(b + " Hex.csv");
    EXPECT_TRUE(Contains(hex, "\n 01:01:060;;1;NOTE ON;C 4 ;3C;64;\n")) << hex;
    EXPECT_TRUE(Contains(LoadText(b + ".mmh"), "\n \"NOTE ON C 4\" 90;3C;64;\n"));
    EXPECT_TRUE(Contains(LoadText(b + ".mmd"), "\n \"CONTROL Volume\" 176;7;100;\n"));
    std::string sketch = LoadText(b + ".txt");
    EXPECT_TRUE(Contains(sketch, "Note: C 4      Dauer: 120 Ticks")) << sketch;
    EXPECT_TRUE(Contains(sketch, "Note: E 4      Dauer: 120 Ticks")) << sketch;
    // The CSV lines are those of the event exporter with the song's meter.
    EXPECT_EQ(song.m_Para.m_Resolution, 120);
}

TEST(SongConvert, OnlyTheChosenOutputsAndTracks)
{
    ScriptedMessageBoxes boxes;
    SongFile file(SmallSong());
    CString base = file.Base();
    CSongMIDI song;
    // Track 2 is channel track 0: everything went into the master track, so it is empty.
    ASSERT_EQ(song.Convert(&base, true, 0, false, 2, 0, 0, 0, 1, 0, false), 0);
    EXPECT_FALSE(std::filesystem::exists(file.BasePath() + " Dec.csv"));
    EXPECT_FALSE(std::filesystem::exists(file.BasePath() + ".mmd"));
    EXPECT_FALSE(std::filesystem::exists(file.BasePath() + ".txt"));
    EXPECT_EQ(LoadText(file.BasePath() + ".mmh"), "");
    // A track number beyond the song exports nothing.
    ASSERT_EQ(song.Convert(&base, true, 0, false, 99, 1, 0, 0, 0, 0, false), 0);
    EXPECT_EQ(LoadText(file.BasePath() + " Dec.csv"),
              "Location;Sent;MIDI;Data;Further; ; ;\n[bar:beat:ticks];Before;Channel;Type;Info; ; ;\n");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(SongConvert, Failures)
{
    ScriptedMessageBoxes boxes;
    CSongMIDI song;
    TempFolder folder;
    CString missing((folder.Path() + "/none").c_str());
    EXPECT_EQ(song.Convert(&missing, true, 0, false, 0, 1, 1, 1, 1, 1, false), 1);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
    EXPECT_EQ(song.Convert(nullptr, true, 0, false, 0, 1, 1, 1, 1, 1, false), 1);

    // A name that leaves no room for the CSV's suffix: both messages, result 2.
    std::string base = folder.Path() + "/" + std::string(250, 's');
    SaveBytes(base + ".mid", SmallSong());
    CString path(base.c_str());
    boxes.Clear();
    EXPECT_EQ(song.Convert(&path, true, 0, false, 0, 1, 0, 0, 0, 0, false), 2);
    std::vector<std::string> texts = Texts(boxes);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Cannot save data in file!");
    EXPECT_EQ(texts[1], "Cannot open file \"" + base + " Dec.csv\" to save data!");
    // The shorter names of the message files fit.
    EXPECT_EQ(song.Convert(&path, true, 0, false, 0, 0, 1, 0, 0, 0, false), 0);
    EXPECT_TRUE(std::filesystem::exists(base + ".mmd"));
}

TEST(SongConvert, OutputThatCannotBeWrittenWholeFailsWithItsMessages)
{
    ScriptedMessageBoxes boxes;
    SongFile file(SmallSong());
    CString base = file.Base();
    CSongMIDI song;
    int result;
    {
        FileSizeLimit limit(100);  // the CSV header fits, its lines do not
        result = song.Convert(&base, true, 0, false, 0, 1, 1, 0, 0, 0, false);
    }
    EXPECT_EQ(result, 2);
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Cannot save data in file!",
                                                      "Cannot open file \"" + file.BasePath() +
                                                          " Dec.csv\" to save data!"}));
    EXPECT_FALSE(std::filesystem::exists(file.BasePath() + " Dec.csv"));
    EXPECT_FALSE(std::filesystem::exists(file.BasePath() + ".mmd"));  // the outputs after it are not written
}
