/*
 * Checks the text that MIDI export produces, by writing events or whole tracks through the
 * exporters and comparing the result with literal strings or golden files. Small builders make
 * events and attach a sent or received mark; Line holds one set of export switches and returns the
 * text of a single event. Whole-track tests write into a temporary folder and read the file back,
 * while the recorded message boxes show whether a failure was reported. The event writer can also
 * write into the global log, so the test for that depends on no log being open when it begins.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "SuiteTestHelpers.h"
#include "platform/base/MessageBox.h"
#include "suite/Miruvo.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Values for m_UserData2. In the expected lines SENT shows as the arrow ==>> and RECEIVED as <<==;
// with a mark of 0 the direction column stays empty.
constexpr int SENT = 0x80;
constexpr int RECEIVED = 0x81;

// The bytes follow the F0 status, which is passed separately, so callers leave F0 out but include
// the closing F7. Building the string from iterators keeps zero bytes, which a conversion from a C
// string would cut off.
CEventMIDI SysEx(int ticks, const Bytes& bytes)
{
    return MakeExtended(ticks, 0xF0, 0, std::string(bytes.begin(), bytes.end()));
}

// Takes the event by value, so it can wrap a freshly built event in an initializer list and leave
// the caller's own event unmarked.
CEventMIDI Marked(CEventMIDI e, int mark)
{
    e.m_UserData2 = mark;
    return e;
}

// One set of switches for ExportEventASCII. The defaults give a hexadecimal CSV line without
// counts or dump handling, so a test sets just the fields it is about. Performance values of -1
// are the defaults; the tests that expect a performance pass real numbers.
struct Line {
    bool hexadecimal = true;
    int mode = 0;
    bool recogniseDumps = false;
    bool beforeCounts = false;
    bool dumpLines = false;
    bool continueLine = false;
    bool noBlankLines = false;
    int unrecognised = 0;
    int performance1 = -1;
    int performance2 = -1;

    // The event comes by value because the exporter wants its address and callers pass
    // temporaries. For a line that depends on earlier events, give the track and the position
    // after the event, which is null for the last one.
    std::string Of(CEventMIDI event, CSongPara* para = nullptr, CTrackMIDI* track = nullptr,
                   POSITION next = nullptr) const
    {
        return Captured([&](FILE* f) {
            ExportEventASCII(&f, -120, -1, -1, performance1, performance2, &event, para, track, next, hexadecimal, mode,
                             recogniseDumps, beforeCounts, dumpLines, continueLine, noBlankLines, unrecognised);
        });
    }
};

// Goes up from this source file's folder to the tests folder and down into fixtures/suite. It
// relies on the path the compiler puts into __FILE__, so a relative one resolves against the
// working directory of the test run.
std::filesystem::path Fixtures()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "suite";
}

// Replies of the arranger's display area: bar 3 / beat 4, and the version of its system "1.20".
Bytes BarBeatReply()
{
    // All bytes start at 0 and the meaningful ones are set by index. The high nibble of 0x30 gives
    // bar 3; the high nibble of 0x20 is 2, doubled to beat 4. Index 0 is the byte after F0, so
    // indices here are one lower than in the complete message.
    Bytes m(31, 0);
    const unsigned char head[8] = {0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x00};
    std::copy(head, head + 8, m.begin());
    m[24] = 0x11;
    m[25] = 0x40;
    m[26] = 0x30;
    m[27] = 0x20;
    m[30] = 0xF7;
    return m;
}

Bytes VersionReply()
{
    // Differs from the bar and beat reply in the last byte of the head, 08 instead of 00, and is
    // one byte shorter. That one byte changes the number of semicolons expected after F7.
    Bytes m(30, 0);
    const unsigned char head[8] = {0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x08};
    std::copy(head, head + 8, m.begin());
    m[23] = '1';
    m[24] = '.';
    m[25] = '2';
    m[26] = '0';
    m[28] = 0x22;
    m[29] = 0xF7;
    return m;
}

// A small song track: names, a performance selection, notes, controllers and some SysEx that the
// exporters describe.
void FillGoldenTrack(CTrackMIDI* track)
{
    // Every golden file depends on this list, so a change here means regenerating all of them. The
    // two bank controllers stand before the program change at the same tick, because the
    // performance lookup needs the bank that was selected earlier.
    std::vector<CEventMIDI> events = {
        MakeExtended(0, 0xFF, 3, "Demo"),
        MakeEvent(0, 0xB0, 0, 122),
        MakeEvent(0, 0xB0, 32, 1),
        MakeEvent(0, 0xC0, 5),
        MakeEvent(0, 0xB0, 7, 100),
        SysEx(0, {0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x19, 0x64, 0x4A, 0xF7}),
        MakeEvent(60, 0x90, 60, 100),
        MakeEvent(120, 0x80, 60, 0),
        MakeEvent(120, 0x90, 64, 80),
        MakeEvent(240, 0x80, 64, 0),
        MakeEvent(300, 0xE1, 0, 64),
        SysEx(360, {0x7E, 0x7F, 0x09, 0x01, 0xF7}),
        SysEx(480, {0x7E, 0x10, 0x06, 0x01, 0xF7}),
        SysEx(490, BarBeatReply()),
        SysEx(495, VersionReply()),
        MakeExtended(500, 0xFF, 0x51, "\x07\xA1\x20"),
        MakeEvent(520, 0xFA),
        MakeExtended(600, 0xFF, 0x2F, ""),
    };
    for (const CEventMIDI& e : events)
        track->InsertEventSorted(&e);
}

// Writes the track in one format and compares the file with its golden copy. With
// VEXA_UPDATE_GOLDEN set, the golden copy is written instead.
void ExpectGolden(const std::string& golden, const std::string& written)
{
    std::filesystem::path path = Fixtures() / golden;
    // The variable only has to exist; its value is not looked at. In this mode nothing is
    // compared, so a run with it set proves nothing about the output and the rewritten files have
    // to be read by a person.
    if (std::getenv("VEXA_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << ReadWholeFile(written);
        return;
    }
    // A fatal assertion in a helper leaves just the helper. The calling test goes on with its next
    // format, so one run lists all missing golden files.
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(ReadWholeFile(written), ReadWholeFile(path.string())) << golden;
}

} // namespace

TEST(ExportEvent, CsvLines)
{
    // With these parameters a quarter has 120 ticks and a bar 480. Tick 1000 is two bars and 40
    // ticks, which gives 03:01:040. Without song parameters the ticks are shown as milliseconds,
    // so 65500 becomes 01:05:500.
    CSongPara para;
    para.ParaSet(4, 4, 120, 120);
    Line hex;
    Line decimal;
    decimal.hexadecimal = false;
    // The channel column is the low nibble of the status plus one: 8F gives 16 and B2 gives 3.
    // System and meta events have no channel and show -- instead. START begins with a newline,
    // which puts an empty line before it in the file.
    struct Case { const char* what; std::string got; const char* line; } cases[] = {
        {"note on", hex.Of(MakeEvent(0, 0x90, 60, 100), &para), " 01:01:000;;1;NOTE ON;C 4 ;3C;64;\n"},
        {"note on decimal", decimal.Of(MakeEvent(0, 0x90, 60, 100), &para), " 01:01:000;;1;NOTE ON;C 4 ;60;100;\n"},
        {"milliseconds", hex.Of(MakeEvent(65500, 0x90, 60, 100)), " 01:05:500;;1;NOTE ON;C 4 ;3C;64;\n"},
        {"bar, beat, tick", hex.Of(MakeEvent(1000, 0x8F, 61, 0), &para), " 03:01:040;;16;NOTE OFF; ;3D;00;\n"},
        {"controller", hex.Of(MakeEvent(0, 0xB2, 7, 5)), " 00:00:000;;3;CONTROL;Volume ;7;05;\n"},
        {"poly pressure", hex.Of(MakeEvent(0, 0xA0, 61, 5)), " 00:00:000;;1;POLY PRESS.;C#4 ;3D;05;\n"},
        {"program change", decimal.Of(MakeEvent(0, 0xC4, 5)), " 00:00:000;;5;PROGRAM; ;5;;\n"},
        {"pitch bend", hex.Of(MakeEvent(0, 0xE0, 0, 64)), " 00:00:000;;1;PITCH BEND; ;0;40;\n"},
        {"clock", hex.Of(MakeEvent(0, 0xF8)), " 00:00:000;; -- ;TIMING CLOCK; ;;;\n"},
        {"start", hex.Of(MakeEvent(0, 0xFA)), "\n 00:00:000;; -- ;START; ;;;\n"},
        {"track name", hex.Of(MakeExtended(0, 0xFF, 3, "Bass")), " 00:00:000;; -- ;META;Track Name ;Bass;03;42;61;73;73;\n"},
        {"tempo", decimal.Of(MakeExtended(0, 0xFF, 0x51, "\x07\xA1\x20")),
         " 00:00:000;; -- ;META;Tempo ;;81;7;161;32;\n"},
        {"received", hex.Of(Marked(MakeEvent(0, 0x90, 60, 100), RECEIVED)),
         " 00:00:000;  <<==  ;1;NOTE ON;C 4 ;3C;64;\n"},
        {"sent", hex.Of(Marked(MakeEvent(0, 0x90, 60, 100), SENT)), " 00:00:000;  ==>>  ;1;NOTE ON;C 4 ;3C;64;\n"},
    };
    // The label is printed on a mismatch, since the line number of this shared check would not
    // tell which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.line) << c.what;

    // The count column appears as soon as counts are switched on, but stays blank because no track
    // is given to count in. The prefix for an unrecognised event comes before the time.
    Line counted;
    counted.beforeCounts = true;
    counted.unrecognised = 1;
    EXPECT_EQ(counted.Of(MakeEvent(0, 0x90, 60, 100)), "UNKNOWN EVENT; 00:00:000;      ;;1;NOTE ON;C 4 ;3C;64;\n");
    // STOP is an event that would otherwise be preceded by an empty line, as START is above; the
    // switch removes that leading newline.
    Line noBlank;
    noBlank.noBlankLines = true;
    EXPECT_EQ(noBlank.Of(MakeEvent(0, 0xFC)), " 00:00:000;; -- ;STOP; ;;;\n");
}

TEST(ExportEvent, SysExLines)
{
    Line hex;
    Line decimal;
    decimal.hexadecimal = false;
    // Recognised messages fill fixed columns so that values line up in a spreadsheet: seven for
    // the head, five for the address, with ---- for unused ones. Model 42 takes one of the four
    // model columns and leaves three dashes, while 00 00 54 takes three and leaves one. That keeps
    // the command 12 in the seventh column in both cases. Unrecognised messages list their bytes
    // without padding.
    struct Case { const char* what; std::string got; const char* line; } cases[] = {
        {"identity request", hex.Of(SysEx(0, {0x7E, 0x10, 0x06, 0x01, 0xF7})),
         " 00:00:000;; -- ;SYS-EX;Identity Request  ; 7E ; 10 ; 06 ; 01 ; ---- ; ---- ; ---- ; ---- ; ---- ; ---- ;"
         " ---- ; ---- ;; F7\n"},
        {"GS part level",
         hex.Of(SysEx(0, {0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x19, 0x64, 0x4A, 0xF7})),
         " 00:00:000;;Song Part 1;SYS EX (GS Mode);Song Part  1: Part Level ; 41 ; 10 ; 42 ; ---- ; ---- ; ---- ; 12 ;;"
         " 40 ; 11 ; 19 ; ---- ; ---- ;; 64 ;; 4A ; F7\n"},
        {"GS reset decimal",
         decimal.Of(SysEx(0, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7})),
         " 00:00:000;;Common;SYS EX (GS Mode);GS Common GS Reset ; 65 ; 16 ; 66 ; ---- ; ---- ; ---- ; 18 ;; 64 ; 0 ;"
         " 127 ; ---- ; ---- ;; 0 ;; 65 ; 247\n"},
        {"module switch",
         hex.Of(SysEx(0, {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x00, 0x00, 0x36, 0x01, 0x48, 0xF7})),
         " 00:00:000;; -- ;SYS EX (WQ Mode);Effect On/Off Chorus On ; 41 ; 10 ; 00 ; 00 ; 54 ; ---- ; 12 ;; 01 ; 00 ;"
         " 00 ; 36 ; ---- ;; 01 ;; 48 ; F7\n"},
        {"GM1 System On (blank line)", hex.Of(SysEx(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7})),
         "\n 00:00:000;; -- ;SYS-EX;GM1 System On  ; 7E ; 7F ; 09 ; 01 ; ---- ; ---- ; ---- ; ---- ; ---- ; ---- ;"
         " ---- ; ---- ;; F7\n"},
        {"unknown", hex.Of(SysEx(0, {0x43, 0x10, 0x4C, 0x00, 0xF7})), " 00:00:000;; -- ;SYS-EX; ; 43 ; 10 ; 4C ; 00 ; F7\n"},
        {"too short to classify", hex.Of(SysEx(0, {0x7E, 0xF7})), " 00:00:000;; -- ;SYS-EX; ; 7E ; F7\n"},
        {"without bytes", hex.Of(MakeEvent(0, 0xF0)), " 00:00:000;; -- ;SYS-EX; ;\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.line) << c.what;

    // Continue line: the caller frames the line; the data begin with F0.
    Line continued;
    // The result has no newline at its end either, so the caller has to finish the line.
    continued.continueLine = true;
    EXPECT_EQ(continued.Of(SysEx(0, {0x43, 0x10, 0xF7})), " 00:00:000;; -- ;SYS-EX; ; F0; 43 ; 10 ; F7");

    // Mute tone parts: an empty line first unless the line continues.
    Bytes mute = {0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x02, 0x00, 0x00, 0x00, 0x7F, 0xF7};
    EXPECT_EQ(hex.Of(SysEx(0, mute)).substr(0, 2), "\n ");
    EXPECT_EQ(continued.Of(SysEx(0, mute)).substr(0, 1), " ");
}

TEST(ExportEvent, SysExDescriptionsAfterTheBytes)
{
    // The byte columns are followed by a run of semicolons that shrinks as the message grows, so
    // the description lands in the same column whatever the length.
    Line hex;
    // Bar and beat of the display area: high nibbles of bytes 26 and 27, the second doubled.
    std::string line = hex.Of(SysEx(0, BarBeatReply()));
    // The 58 is the length of the expected literal. Changing the text means changing this number
    // too, otherwise the comparison fails whatever the exporter does.
    EXPECT_EQ(line.substr(0, 58), " 00:00:000;; -- ;SYS EX (GS Mode);GS: Bar / Beat   3 / 4 ;") << line;
    // 40 - (32 - 7) = 15 semicolons before the description.
    EXPECT_NE(line.find(" F7" + std::string(15, ';') + "  3 / 4  ;\n"), std::string::npos) << line;

    // The version of the operating system: characters from byte 23 to the third-last byte.
    line = hex.Of(SysEx(0, VersionReply()));
    EXPECT_NE(line.find(";Version of OS in QL  1.20;"), std::string::npos) << line;
    // This reply is one byte shorter than the bar and beat reply, so one semicolon more is needed:
    // 40 - (31 - 7) = 16.
    EXPECT_NE(line.find(" F7" + std::string(16, ';') + " 1.20 ;\n"), std::string::npos) << line;
}

TEST(ExportEvent, MessageFileLines)
{
    // Modes 1 and 2 are the message file formats. Each event becomes a comment line starting with
    // # and then its quoted name followed by the raw bytes, status included. The hexadecimal
    // switch is independent of the mode, so a test has to set both to get the matching format.
    Line hex;
    hex.mode = 2;
    EXPECT_EQ(hex.Of(MakeEvent(0, 0xB0, 7, 100)), "\n# CONTROL Volume    \n \"CONTROL Volume\" B0;7;64;\n");
    Line decimal;
    decimal.mode = 1;
    decimal.hexadecimal = false;
    // The status is written as it is sent, channel included: 0x92 is 146 in decimal. No separate
    // channel column exists in this format.
    EXPECT_EQ(decimal.Of(MakeEvent(0, 0x92, 60, 100)), "\n# NOTE ON C 4    \n \"NOTE ON C 4\" 146;60;100;\n");
    EXPECT_EQ(decimal.Of(MakeEvent(0, 0xC0, 5)), "\n# PROGRAM     \n \"PROGRAM \" 192;5;;\n");
    // Two newlines come first: one belongs to every entry of this format, the other is the empty
    // line that also precedes GM1 System On in CSV mode.
    EXPECT_EQ(hex.Of(SysEx(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7})),
              "\n\n# SYS-EX GM1 System On     \n \"SYS-EX GM1 System On \" F0; 7E ; 7F ; 09 ; 01 ; F7\n");
    // Any other mode writes the data columns only.
    Line data;
    data.mode = 7;
    EXPECT_EQ(data.Of(MakeEvent(0, 0xB0, 7, 100)), "7;64;\n");
}

TEST(ExportEvent, DumpLinesInsteadOfEventLines)
{
    Bytes dump(30, 0);
    const unsigned char head[8] = {0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x09};
    std::copy(head, head + 8, dump.begin());
    // This value is the 4 in the expected dump line. The last byte of the head, 09, makes the
    // message the kind whose event line reads QL Special Info.
    dump[12] = 4;
    dump[22] = 80;
    dump[29] = 0xF7;
    Line line;
    line.recogniseDumps = true;
    line.dumpLines = true;
    EXPECT_EQ(line.Of(SysEx(0, dump)), "\n;  ;; 4 \n");
    // The copy keeps both dump switches on. In a message file mode a recognised dump then yields
    // no text at all, neither a dump line nor an event line.
    Line messages = line;
    messages.mode = 2;
    EXPECT_EQ(messages.Of(SysEx(0, dump)), "");
    // Without dump lines the message is an event line.
    Line plain;
    // Recognising dumps is not enough to get dump lines; with dumpLines off, the ordinary event
    // line is written. Only the first 49 characters are compared, which end with the description.
    plain.recogniseDumps = true;
    EXPECT_EQ(plain.Of(SysEx(0, dump)).substr(0, 49), " 00:00:000;; -- ;SYS EX (GS Mode);QL Special Info");
}

TEST(ExportEvent, CountsAndPerformanceFromTheTrack)
{
    CTrackMIDI track;
    // The order matters, since each line is checked against the events before it. Events 4 and 5
    // select the bank for the program change at 6. Event 7 carries the other mark and event 8
    // another channel, so neither may pick up that bank.
    std::vector<CEventMIDI> events = {
        Marked(MakeEvent(0, 0x90, 60, 100), SENT),      Marked(MakeEvent(1, 0x90, 60, 100), RECEIVED),
        Marked(MakeEvent(2, 0x90, 60, 100), SENT),      Marked(MakeEvent(3, 0x90, 60, 101), SENT),
        Marked(MakeEvent(4, 0xB0, 0, 122), SENT),       Marked(MakeEvent(5, 0xB0, 32, 3), SENT),
        Marked(MakeEvent(6, 0xC0, 9), SENT),            Marked(MakeEvent(7, 0xC0, 9), RECEIVED),
        Marked(MakeEvent(8, 0xC1, 9), SENT),
        Marked(SysEx(9, {0x43, 0x10, 0xF7}), RECEIVED), Marked(SysEx(10, {0x43, 0x10, 0xF7}), RECEIVED),
    };
    for (const CEventMIDI& e : events)
        track.InsertEventSorted(&e);
    std::vector<POSITION> positions;
    // The position is stored before GetNext moves it on, so positions[i] belongs to event i.
    for (POSITION pos = track.GetFirstEventPos(); pos; track.m_EventList.GetNext(pos))
        positions.push_back(pos);
    auto next = [&](size_t i) { return i + 1 < positions.size() ? positions[i + 1] : nullptr; };

    Line counted;
    counted.beforeCounts = true;
    counted.performance1 = 0;
    counted.performance2 = 13;
    // The number before the arrow counts equal sent events up to and including this one, the
    // number after it the equal received ones; zero is left blank. For the first three notes this
    // gives 1 and blank, then 1 and 1, then 2 and 1. Event 3 has velocity 101 instead of 100 and
    // starts again at 1. The two equal received SysEx messages reach 2.
    struct Case { size_t index; const char* line; } cases[] = {
        {0, " 00:00:000;  1;  ==>>  ;1;NOTE ON;C 4 ;3C;64;\n"},
        {1, " 00:00:001;  1;  <<==    1;1;NOTE ON;C 4 ;3C;64;\n"},
        {2, " 00:00:002;  2;  ==>>    1;1;NOTE ON;C 4 ;3C;64;\n"},
        {3, " 00:00:003;  1;  ==>>  ;1;NOTE ON;C 4 ;3C;65;\n"},
        // Program changes are never repetitions; with bank 122 on the same channel and mark they
        // select a performance.
        {6, " 00:00:006;  1;  ==>>  ;1;PROGRAM;Performance ;9;;\n"},
        {7, " 00:00:007;      ;  <<==    1;1;PROGRAM; ;9;;\n"},
        {8, " 00:00:008;  1;  ==>>  ;2;PROGRAM; ;9;;\n"},
        {10, " 00:00:010;      ;  <<==    2; -- ;SYS-EX; ; 43 ; 10 ; F7\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(counted.Of(track.m_EventList.GetAt(positions[c.index]), nullptr, &track, next(c.index)), c.line)
            << c.index;
    // Without a track nothing is counted and no performance is named.
    EXPECT_EQ(counted.Of(track.m_EventList.GetAt(positions[6])), " 00:00:006;      ;  ==>>  ;1;PROGRAM; ;9;;\n");
}

// A null stream address means the log. The address of a null FILE pointer is a different case, and
// here it has to pass without any effect.
TEST(ExportEvent, NullStreamWritesIntoTheLog)
{
    ScriptedMessageBoxes boxes;
    TempFolder folder;
    CEventMIDI event = MakeEvent(0, 0xB0, 7, 100);
    // No log open: nothing happens.
    ExportEventASCII(nullptr, -120, -1, -1, -1, -1, &event, nullptr, nullptr, nullptr, true, 0, false, false, false,
                     false, false, 0);
    FILE* none = nullptr;
    ExportEventASCII(&none, -120, -1, -1, -1, -1, &event, nullptr, nullptr, nullptr, true, 0, false, false, false,
                     false, false, 0);

    CString directory(folder.Path().c_str());
    CString path;
    CString run;
    // From here the same call with a null stream address has a destination. The start time is not
    // needed, so null is passed for it.
    LogFileStart(true, &directory, "VEXA", &path, &run, nullptr);
    ExportEventASCII(nullptr, -120, -1, -1, -1, -1, &event, nullptr, nullptr, nullptr, true, 0, false, false, false,
                     false, false, 0);
    LogFileStop();
    // The event line stands in the log as it is, without the time prefix that LogFileWrite puts
    // before its text. The log is stopped before reading, so the content is complete.
    EXPECT_EQ(ReadWholeFile(path.Str()), " 00:00:000;;1;CONTROL;Volume ;7;64;\n");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(ExportTrack, GoldenFiles)
{
    ScriptedMessageBoxes boxes;
    TempFolder folder;
    CTrackMIDI track;
    FillGoldenTrack(&track);
    CSongPara para;
    para.ParaSet(4, 4, 120, 100);
    // Covers each format once and CSV twice: decimal with bar positions, and hexadecimal with
    // times because no song parameters are passed. Different base names are needed, since both CSV
    // runs would otherwise write the same file.
    struct Case { const char* golden; const char* base; int mode; bool hexadecimal; bool withPara; } cases[] = {
        {"golden-track.csv", "a", EXPORT_MODE_CSV, false, true},
        {"golden-track-hex.csv", "b", EXPORT_MODE_CSV, true, false},
        {"golden-track.mmd", "c", EXPORT_MODE_MESSAGES_DECIMAL, false, true},
        {"golden-track.mmh", "d", EXPORT_MODE_MESSAGES_HEX, true, true},
        {"golden-track.txt", "e", EXPORT_MODE_ARDUINO, false, true},
    };
    for (const Case& c : cases) {
        CString base((folder.Path() + "/" + c.base).c_str());
        ExporterTrackASCII(&base, c.mode, -120, -1, -1, 0, 13, c.withPara ? &para : nullptr, &track, c.hexadecimal, true,
                           true, true);
        // The exporter adds the extension to the base name by itself, so the test has to derive
        // the same one from the mode to find the file.
        const char* extension = c.mode == 0 ? ".csv" : c.mode == 1 ? ".mmd" : c.mode == 2 ? ".mmh" : ".txt";
        ExpectGolden(c.golden, folder.Path() + "/" + c.base + extension);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

// Guards the counting pass of the track export against the slower walk for a single event. A
// change to how repetitions or banks are treated in one of them has to be made in the other as
// well.
TEST(ExportTrack, OnePassEqualsEventByEvent)
{
    // The track writer counts with one pass over the track; the single-event writer walks the
    // track for its event. Both give the same lines.
    ScriptedMessageBoxes boxes;
    TempFolder folder;
    CTrackMIDI track;
    const int marks[3] = {0, SENT, RECEIVED};
    for (int i = 0; i < 60; ++i) {
        // Mark and note both depend on i % 3 and the channel on i % 2, so equal events come back
        // every six steps and the counts grow beyond 1.
        CEventMIDI e = Marked(MakeEvent(i, static_cast<unsigned char>(0x90 | (i % 2)), 60 + i % 3, 100), marks[i % 3]);
        // Bank controllers replace every seventh note: number 0 at 14, 28 and so on, number 32 at
        // 7, 21 and so on. Program changes at multiples of 11 are applied afterwards and win where
        // both match, as at i = 0.
        if (i % 7 == 0)
            e = Marked(MakeEvent(i, 0xB0, i % 14 ? 32 : 0, 122), marks[i % 3]);
        if (i % 11 == 0)
            e = Marked(MakeEvent(i, 0xC0, 4), marks[i % 3]);
        track.InsertEventSorted(&e);
    }
    CString base((folder.Path() + "/track").c_str());
    ExporterTrackASCII(&base, EXPORT_MODE_CSV, -120, -1, -1, 0, 1, nullptr, &track, true, false, false, true);

    // The header names minutes, seconds and milliseconds because the export below gets no song
    // parameters.
    std::string expected = "Time;Sent;MIDI;Data;Further; ; ;\n[min:sec:msec];Before;Channel;Type;Info; ; ;\n";
    Line counted;
    counted.beforeCounts = true;
    counted.performance1 = 0;
    counted.performance2 = 1;
    for (POSITION pos = track.GetFirstEventPos(); pos;) {
        // GetNext returns the current event and moves pos on, so pos is already the following
        // position when it is passed to Of. The loop header has no step for that reason.
        CEventMIDI& e = track.m_EventList.GetNext(pos);
        expected += counted.Of(e, nullptr, &track, pos);
    }
    EXPECT_EQ(ReadWholeFile(folder.Path() + "/track.csv"), expected);
}

TEST(ExportTrack, ModesAndFailures)
{
    ScriptedMessageBoxes boxes;
    TempFolder folder;
    CTrackMIDI track;
    CEventMIDI e = MakeEvent(0, 0x90, 60, 100);
    track.InsertEventSorted(&e);

    // An unknown mode writes nothing.
    CString base((folder.Path() + "/x").c_str());
    ExporterTrackASCII(&base, 5, -120, -1, -1, -1, -1, nullptr, &track, true, false, false, false);
    // This must be checked before the header-only export further down, which creates x.csv in the
    // same folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));

    // A folder that does not exist.
    CString missing((folder.Path() + "/no/such").c_str());
    ExporterTrackASCII(&missing, EXPORT_MODE_MESSAGES_HEX, -120, -1, -1, -1, -1, nullptr, &track, true, false, false,
                       false);
    // Exactly one box also shows that the unknown mode above was passed over silently.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.LastText(), "Cannot open file \"" + folder.Path() + "/no/such.mmh\" to save data!");

    // Without a track: the header only.
    ExporterTrackASCII(&base, EXPORT_MODE_CSV, -120, -1, -1, -1, -1, nullptr, nullptr, true, false, false, false);
    EXPECT_EQ(ReadWholeFile(folder.Path() + "/x.csv"),
              "Time;Sent;MIDI;Data;Further; ; ;\n[min:sec:msec];Before;Channel;Type;Info; ; ;\n");
}

TEST(ExportTrack, ArduinoSketch)
{
    CSongPara para;
    para.ParaSet(4, 4, 120, 100);
    // Each call builds its own track, so no events carry over between the cases.
    auto sketch = [&](const std::vector<CEventMIDI>& events, CSongPara* p) {
        CTrackMIDI track;
        for (const CEventMIDI& e : events)
            track.InsertEventSorted(&e);
        return Captured([&](FILE* f) { ExportTrackArduino(&f, &track, p); });
    };
    // A pause between the notes, and the end after the last one.
    EXPECT_EQ(sketch({MakeEvent(100, 0x90, 60, 100), MakeEvent(200, 0x80, 60, 0), MakeEvent(300, 0x90, 62, 100),
                      MakeEvent(400, 0x80, 62, 0)},
                     &para),
              "\n    // Start: 0 Ticks  (Takt: 01:01:100)     Note: C 4      Dauer: 200 Ticks"
              "\n    colorLEDSpalte(8,523.3, 200 * s); "
              "\n    // Stop: 200 Ticks  (Takt: 01:02:080)          Pause      Dauer: 100 Ticks"
              "\n    colorLEDspalte(0,0,100 * s); \n"
              "\n    // Start: 300 Ticks  (Takt: 01:03:060)     Note: D 4      Dauer: 100 Ticks"
              "\n    colorLEDSpalte(8,587.3, 100 * s); "
              "\n    // Stop: 400 Ticks  (Takt: 01:04:040)           Ende"
              "\n    NoTone(8); ");
    // Other channels and statuses are skipped; without song parameters the bar fields are 0.
    EXPECT_EQ(sketch({MakeEvent(0, 0x91, 60, 100), MakeEvent(10, 0x90, 69, 100), MakeEvent(20, 0xB0, 7, 1),
                      MakeEvent(30, 0x81, 60, 0), MakeEvent(40, 0x80, 69, 0), MakeEvent(50, 0xB0, 7, 2)},
                     nullptr),
              "\n    // Start: 0 Ticks  (Takt: 00:00:000)     Note: A 4      Dauer: 40 Ticks"
              "\n    colorLEDSpalte(8,880.0, 40 * s); "
              "\n    NoTone(8); ");
    EXPECT_EQ(sketch({MakeEvent(0, 0x91, 60, 100), MakeEvent(10, 0x81, 60, 0)}, &para), "\n    NoTone(8); ");
    // There is nothing to compare for these two calls; the test passes if they return.
    FILE* none = nullptr;
    ExportTrackArduino(&none, nullptr, nullptr);
    ExportTrackArduino(nullptr, nullptr, nullptr);
}

TEST(ExporterFile, ReplacesTheFileOnlyWhenClosed)
{
    ScriptedMessageBoxes boxes;
    TempFolder folder;
    std::string path = folder.Path() + "/traffic.csv";
    std::ofstream(path) << "previous";

    // The name is passed as writable characters, hence data() on a string that is not const. A CSV
    // file gets its header on opening, and this one names bars and beats, unlike the header of a
    // track export without song parameters.
    FILE* f = ExporterFileOpen(path.data(), EXPORT_MODE_CSV);
    ASSERT_NE(f, nullptr);
    CEventMIDI e = MakeEvent(0, 0xB0, 7, 100);
    ExportEventASCII(&f, -120, -1, -1, -1, -1, &e, nullptr, nullptr, nullptr, true, 0, false, false, false, false,
                     false, 0);
    // The old content has to survive until the close, so a half-written export never takes the
    // place of a good file.
    EXPECT_EQ(ReadWholeFile(path), "previous");
    ExporterFileClose(&f);
    // The close takes the address of the pointer and sets it to null, which is what makes closing
    // twice harmless.
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(ReadWholeFile(path), "Location;Sent;MIDI;Data;Further; ; ;\n[bar:beat:ticks];Before;Channel;Type;Info; ; ;\n"
                              " 00:00:000;;1;CONTROL;Volume ;7;64;\n");
    ExporterFileClose(&f);  // closed: only the address is cleared
    ExporterFileClose(nullptr);

    std::string messages = folder.Path() + "/m.mmh";
    f = ExporterFileOpen(messages.data(), EXPORT_MODE_MESSAGES_HEX);
    ExporterFileClose(&f);
    // Message files have no header, so opening and closing one without events leaves an empty
    // file.
    EXPECT_EQ(ReadWholeFile(messages), "");
    EXPECT_EQ(boxes.Count(), 0u);

    std::string missing = folder.Path() + "/no/such.csv";
    EXPECT_EQ(ExporterFileOpen(missing.data(), EXPORT_MODE_CSV), nullptr);
    EXPECT_EQ(boxes.LastText(), "Cannot save data in file!");
    EXPECT_EQ(ExporterFileOpen(nullptr, EXPORT_MODE_CSV), nullptr);
}

TEST(ExporterFile, DumpNumbersCountPerStream)
{
    ScriptedMessageBoxes boxes;
    TempFolder folder;
    Bytes style(30, 0);
    const unsigned char head[8] = {0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x0B};
    std::copy(head, head + 8, style.begin());
    style[22] = 80;
    style[29] = 0xF7;
    CEventMIDI e = SysEx(0, style);
    // Writes the same style message with dump recognition and dump lines on, so the lines can
    // differ only in their running number.
    auto write = [&](FILE** f) {
        ExportEventASCII(f, -120, -1, -1, -1, -1, &e, nullptr, nullptr, nullptr, true, 0, true, false, true, false,
                         false, 0);
    };
    std::string first = folder.Path() + "/1.csv";
    std::string second = folder.Path() + "/2.csv";
    // Both files are open at once. With one shared counter the line in the second file would carry
    // number 2; it has to be 0, since each stream counts for itself. Mode 7 writes no header, so
    // the files hold dump lines alone.
    FILE* a = ExporterFileOpen(first.data(), 7);
    FILE* b = ExporterFileOpen(second.data(), 7);
    write(&a);
    write(&a);
    write(&b);
    ExporterFileClose(&a);
    ExporterFileClose(&b);
    EXPECT_EQ(ReadWholeFile(first), "\n    {;   0,;   0, ;   0, ;   0 ;;}, //;  0 ;   \n"
                               "\n    {;   1,;   0, ;   0, ;   0 ;;}, //;  0 ;   \n");
    EXPECT_EQ(ReadWholeFile(second), "\n    {;   0,;   0, ;   0, ;   0 ;;}, //;  0 ;   \n");
}
