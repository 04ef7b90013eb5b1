/*
 * Checks the text file reader by writing small files, reading them back call by call and comparing
 * what each call gave. ReadAll takes a file from OpenTextFile through repeated ReadTextFileLine
 * calls to CloseTextFile and keeps a Line for each call; ReadOne returns just the first. The line
 * number and the error flag are handed from call to call, and either can end the reading. Tests
 * that look at messages create ScriptedMessageBoxes before they read, so the boxes they count come
 * from that reading.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/shared/TextFile.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "tests/support/FifoGuard.h"

namespace {

// The arguments of ReadTextFileLine that a case may change. By default a colon does not separate,
// and the 250-byte buffer takes a line of 247 characters with its line break.
struct Switches {
    BYTE tabOnly = 0;
    BYTE comments = 1;
    BYTE equal = 1;
    BYTE colon = 0;
    BYTE comma = 1;
    BYTE braces = 1;
    int bufferSize = 250;
};

// What one ReadTextFileLine call gave. The call that meets the end of the file makes a Line too,
// with lineNumber -1.
struct Line {
    int result;
    std::vector<std::string> fields;
    int lineNumber;
    int error;
};

std::string WriteFile(const std::string& content)
{
    static int n = 0;
    std::string path = "textfile-" + std::to_string(++n) + ".txt";
    // Binary mode keeps \r\n and \n as the test wrote them. The unnamed stream closes at the end
    // of this statement, so the content is in the file before it is opened for reading.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// Reads the whole file as the callers do: until the end or an error.
std::vector<Line> ReadAll(const std::string& content, const Switches& s = Switches())
{
    std::string path = WriteFile(content);
    FILE* file = OpenTextFile(path.c_str(), 1);
    EXPECT_NE(file, nullptr);
    std::vector<Line> lines;
    std::vector<char> buffer(static_cast<size_t>(s.bufferSize));
    char* fields[TEXT_FILE_FIELDS];
    int lineNumber = 0;
    int error = 0;
    // The condition is checked before the next call, so the Line of the call that ended the loop,
    // by -1 or by an error, is still kept as the last one.
    while (lineNumber != -1 && error == 0) {
        int count = 0;
        int result = ReadTextFileLine(file, path.c_str(), &count, &lineNumber, fields, buffer.data(), s.tabOnly,
                                      s.comments, s.equal, s.colon, s.comma, s.braces, s.bufferSize, &error);
        Line line{result, {}, lineNumber, error};
        // The texts are copied at once, since the next call gets the same buffer and array. After
        // an error the pointers are not followed; the count alone is kept, as that many empty
        // strings.
        for (int i = 0; i < count && error == 0; ++i)
            line.fields.emplace_back(fields[i]);
        if (error)
            line.fields.resize(static_cast<size_t>(count));
        lines.push_back(line);
    }
    CloseTextFile(file);
    std::remove(path.c_str());
    return lines;
}

// The fields of a file of one line.
Line ReadOne(const std::string& text, const Switches& s = Switches())
{
    return ReadAll(text + "\n", s).front();
}

using Fields = std::vector<std::string>;

}  // namespace

TEST(TextFile, LinesOfTheStartupFileAndInstrumentDefinitions)
{
    struct Case {
        const char* line;
        int result;
        Fields fields;
    };
    // A line that starts with [ gives the text up to ] as one field, commas and = included, while
    // brackets later on separate: Patch[*] gives Patch and *. Result 0 marks a line to ignore, but
    // its fields can still be filled, as for a # after blanks, so a caller must look at the result
    // first.
    const Case cases[] = {
        {"LOGFILE ON", 1, {"LOGFILE", "ON"}},
        {"LOGFILE=ON", 1, {"LOGFILE", "ON"}},
        {"LOGFILE = ON", 1, {"LOGFILE", "ON"}},
        {"LOGFILE,ON;", 1, {"LOGFILE", "ON"}},
        {"LOGFILE\tOFF", 1, {"LOGFILE", "OFF"}},
        {"KEY:ON", 1, {"KEY:ON"}},
        {"LOGFILE_PATH \"/home/user/My Logs\"", 1, {"LOGFILE_PATH", "/home/user/My Logs"}},
        {"LOGFILE_PATH C:\\Logs", 1, {"LOGFILE_PATH", "C:\\Logs"}},
        {"\"A B\",C", 1, {"A B", "C"}},
        {"a,,;  b", 1, {"a", "b"}},
        {"\"x=y; z\"=1", 1, {"x=y; z", "1"}},
        {"[Section Name]", 1, {"Section Name"}},
        {"[Zorvan QL-4m, GS = on]", 1, {"Zorvan QL-4m, GS = on"}},
        {"[Name] {x}", 1, {"Name", "x}"}},
        {".Patch Names", 1, {".Patch", "Names"}},
        {"Patch[*]=General MIDI", 1, {"Patch", "*", "General", "MIDI"}},
        {"{a}{b}", 1, {"a", "b"}},
        {"0=Acoustic Grand Piano", 1, {"0", "Acoustic", "Grand", "Piano"}},
        {"#comment", 0, {}},
        {"*star", 0, {}},
        {";semicolon", 0, {}},
        {"", 0, {}},
        {"   ", 0, {}},
        {"  # comment after blanks", 0, {"#", "comment", "after", "blanks"}},
        {"\"*\" quoted star", 0, {"*", "quoted", "star"}},
    };
    ScriptedMessageBoxes boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Line line = ReadOne(c.line);
        EXPECT_EQ(line.result, c.result);
        EXPECT_EQ(line.fields, c.fields);
        EXPECT_EQ(line.lineNumber, 1);
        EXPECT_EQ(line.error, 0);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(TextFile, SwitchesChangeWhatSeparates)
{
    struct Case {
        const char* line;
        Switches switches;
        Fields fields;
    };
    Switches colon;
    colon.colon = 1;
    Switches noEqual;
    noEqual.equal = 0;
    Switches noComma;
    noComma.comma = 0;
    Switches noBraces;
    noBraces.braces = 0;
    Switches noComments;
    noComments.comments = 0;
    Switches tabs;
    tabs.tabOnly = 1;
    // In tab mode each tab ends a field, so two in a row leave an empty one between them, while
    // blanks, quotes and = stay text. A comma at the very start of a line still separates there,
    // and also with the comma switch off.
    const Case cases[] = {
        {"KEY:ON", colon, {"KEY", "ON"}},
        {"\"KEY:ON\"", colon, {"KEY:ON"}},
        {"A=B", noEqual, {"A=B"}},
        {"1,000 x", noComma, {"1,000", "x"}},
        {",a", noComma, {"a"}},
        {"{a}", noBraces, {"{a}"}},
        {" #tag", noComments, {"#tag"}},
        {"a b\t\tc", tabs, {"a b", "", "c"}},
        {"\tx", tabs, {"", "x"}},
        {"\"q\" = 1,2", tabs, {"\"q\" = 1,2"}},
        {",x", tabs, {"", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Line line = ReadOne(c.line, c.switches);
        EXPECT_EQ(line.fields, c.fields);
    }
}

TEST(TextFile, LineNumbersCountEveryPhysicalLineAndCrLfIsALineEnd)
{
    std::vector<Line> lines = ReadAll("# MIRUVO.cfg\r\n\r\nLOGFILE ON\r\n;old\r\nTOOLBARS OFF");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].lineNumber, 1);
    EXPECT_EQ(lines[2].fields, (Fields{"LOGFILE", "ON"}));
    EXPECT_EQ(lines[2].lineNumber, 3);
    EXPECT_EQ(lines[4].fields, (Fields{"TOOLBARS", "OFF"}));
    EXPECT_EQ(lines[4].lineNumber, 5);
    EXPECT_EQ(lines[5].result, 0);
    EXPECT_EQ(lines[5].lineNumber, -1);
}

TEST(TextFile, TwentyNineFieldsFitTheThirtiethIsAnError)
{
    // The last word is followed by a blank too, which must not count as a thirtieth field.
    std::string words;
    for (int i = 0; i < 29; ++i)
        words += "w" + std::to_string(i) + " ";
    ScriptedMessageBoxes boxes;
    Line fit = ReadOne(words);
    EXPECT_EQ(fit.result, 1);
    EXPECT_EQ(fit.fields.size(), 29u);
    EXPECT_EQ(fit.fields.back(), "w28");
    EXPECT_EQ(boxes.Count(), 0u);

    std::vector<Line> lines = ReadAll(words + "w29\nNEXT ON\n");
    ASSERT_EQ(lines.size(), 1u);  // the callers stop at the error
    EXPECT_EQ(lines[0].result, 0);
    EXPECT_EQ(lines[0].error, 1);
    EXPECT_EQ(lines[0].fields.size(), static_cast<size_t>(TEXT_FILE_FIELDS));
    ASSERT_EQ(boxes.Count(), 1u);
    // The number in the file name depends on what ran before, so only the start and the last 7
    // characters are compared: quote, exclamation mark, line break and four blanks.
    EXPECT_EQ(boxes.LastText().rfind("Error while reading file \"textfile-", 0), 0u);
    EXPECT_EQ(boxes.LastText().substr(boxes.LastText().size() - 7), "\"!\n    ");
}

TEST(TextFile, AnOverlongLineIsAnErrorForThatLineOnly)
{
    ScriptedMessageBoxes boxes;
    std::string longLine(300, 'A');
    std::vector<Line> lines = ReadAll("FIRST 1\n" + longLine + "\nNEXT ON\n");
    // Three lines and the end of the file. The error flag stays 0 for a long line, or ReadAll
    // would stop at the second one.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].result, 0);
    EXPECT_EQ(lines[1].error, 0);
    EXPECT_EQ(lines[1].lineNumber, 2);
    EXPECT_EQ(lines[2].fields, (Fields{"NEXT", "ON"}));  // not the rest of the long line
    EXPECT_EQ(lines[2].lineNumber, 3);
    EXPECT_EQ(boxes.Count(), 1u);

    // 247 characters and the line break are read whole; 248 are too many; at the end of the
    // file without a line break 248 fit.
    boxes.Clear();
    std::vector<Line> edge = ReadAll(std::string(247, 'B') + "\n" + std::string(248, 'C') + "\nX\n" +
                                     std::string(248, 'D'));
    ASSERT_EQ(edge.size(), 5u);
    EXPECT_EQ(edge[0].fields, (Fields{std::string(247, 'B')}));
    EXPECT_EQ(edge[1].result, 0);
    EXPECT_EQ(edge[2].fields, (Fields{"X"}));
    EXPECT_EQ(edge[3].fields, (Fields{std::string(248, 'D')}));
    EXPECT_EQ(boxes.Count(), 1u);

    // An overlong comment is passed over quietly, its rest too.
    boxes.Clear();
    // KEY ON lies beyond the buffer and would come back as a setting if the rest of the comment
    // were not skipped.
    std::vector<Line> comment = ReadAll("#" + std::string(400, 'x') + " KEY ON\nREAL 1\n");
    EXPECT_EQ(comment[0].result, 0);
    EXPECT_EQ(comment[1].fields, (Fields{"REAL", "1"}));
    EXPECT_EQ(comment[1].lineNumber, 2);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(TextFile, ADamagedFileShowsOneBoxAndLogsTheRest)
{
    // Many over-long lines and then too many fields: one box for the file, the rest in the log.
    ScriptedMessageBoxes boxes;
    LogCapture log;
    std::string garbage;
    // Lengths run from 260 to 299, all over the limit, and each line starts with a letter so that
    // none passes as a quiet comment.
    for (int i = 0; i < 40; ++i)
        garbage += std::string(260 + i, static_cast<char>('a' + i % 26)) + "\n";
    garbage += "KEY ON\n";
    std::string wide;
    for (int i = 0; i < 31; ++i)
        wide += "w ";
    std::vector<Line> lines = ReadAll(garbage + wide + "\n");
    EXPECT_EQ(lines.back().error, 1);
    EXPECT_EQ(boxes.Count(), 1u);
    // Forty long lines and the line of 31 words make 41 errors: one for the box, 40 for the log.
    EXPECT_EQ(log.CountContaining("Error while reading file"), 40u);

    // The next reading of a damaged file tells again.
    ReadAll(std::string(300, 'x') + "\n" + std::string(300, 'y') + "\n");
    // Both lines of this file are too long, yet the count only goes from 1 to 2.
    EXPECT_EQ(boxes.Count(), 2u);
}

TEST(TextFile, StrangeBytesNeverReadPastTheLine)
{
    ScriptedMessageBoxes boxes;
    // The length 11 is given because the string would otherwise end at the NUL. The fields stop at
    // that byte, CD EF is dropped, and G still comes as the next line.
    std::string nul("AB\0CD EF\nG\n", 11);
    std::vector<Line> lines = ReadAll(nul);
    EXPECT_EQ(lines[0].fields, (Fields{"AB"}));
    EXPECT_EQ(lines[1].fields, (Fields{"G"}));
    Switches tiny;
    tiny.bufferSize = 2;
    std::vector<Line> small = ReadAll("A\nBC\n", tiny);
    EXPECT_EQ(small.back().lineNumber, -1);
    // An open quote runs to the end of its line, separators included; the quote on the second line
    // does not close it.
    std::vector<Line> quotes = ReadAll("\"unterminated quote, with = signs\n\"\n");
    EXPECT_EQ(quotes[0].fields, (Fields{"unterminated quote, with = signs"}));
}

TEST(TextFile, AStartupFileReadsAsItsKeysAndValues)
{
    const char* config =
        "# MIRUVO.cfg\n"
        "LOGFILE ON\n"
        "LOGFILE_PATH \"/home/user/VEXA Logs\"\n"
        "REGISTRY_DELETE = OFF\n"
        "REGISTRY_IGNORE=ON\n"
        "; toolbars switched off after a crash\n"
        "TOOLBARS, OFF\n";
    std::vector<std::pair<std::string, std::string>> settings;
    for (const Line& line : ReadAll(config)) {
        // Comments and the Line of the end of the file have result 0 and drop out here.
        if (line.result == 1 && line.fields.size() >= 2)
            settings.emplace_back(line.fields[0], line.fields[1]);
    }
    EXPECT_EQ(settings, (std::vector<std::pair<std::string, std::string>>{{"LOGFILE", "ON"},
                                                                            {"LOGFILE_PATH", "/home/user/VEXA Logs"},
                                                                            {"REGISTRY_DELETE", "OFF"},
                                                                            {"REGISTRY_IGNORE", "ON"},
                                                                            {"TOOLBARS", "OFF"}}));
}

TEST(TextFile, OpeningAMissingFileTellsUnlessQuiet)
{
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(OpenTextFile("missing/Instrument.ins", 1), nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(OpenTextFile("missing/Instrument.ins", 0), nullptr);
    EXPECT_EQ(boxes.LastText(), "Cannot open file \"missing/Instrument.ins\" to read data!");
    EXPECT_EQ(boxes.Shown().back().type, MB_OK);
    // A null file is accepted, so a caller may close without asking whether the open worked.
    CloseTextFile(nullptr);
}

TEST(TextFile, AFifoIsRefusedWithoutWaiting)
{
    std::string fifo = "textfile-fifo.ins";
    ::unlink(fifo.c_str());
    // Without a FIFO in place the open would fail as for a missing file and prove nothing, so the
    // test stops here if none was made.
    ASSERT_TRUE(MakeFifo(fifo));
    ScriptedMessageBoxes boxes;
    FILE* file = nullptr;
    // Opening a FIFO for reading normally waits until someone opens it for writing, which would
    // hang the caller. Here it must return null by itself, with the same box as for a missing
    // file.
    EXPECT_TRUE(ReturnsWithoutBlocking(fifo, [&] { file = OpenTextFile(fifo.c_str(), 0); }));
    EXPECT_EQ(file, nullptr);
    CloseTextFile(file);
    EXPECT_EQ(boxes.LastText(), "Cannot open file \"textfile-fifo.ins\" to read data!");
    ::unlink(fifo.c_str());
}
