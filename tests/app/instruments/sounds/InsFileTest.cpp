// Instrument definition files (*.ins) read into user-defined instruments, and the ids they get.
#include <string>
#include <utility>
#include <vector>

#include "app/instruments/CSoundBox.h"
#include "app/instruments/SoundRecord.h"
#include "platform/base/MessageBox.h"
#include "tests/app/instruments/sounds/SoundTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

// Loads instrument definition files into CSoundBox objects and checks the patches they list, the
// ids they take and the message boxes they show. A fixture, or a text written to the temporary
// folder, goes through LoadInsFile or ReadInsFile, which give 0 for success and 1 for failure;
// Entries and CountEntries then turn the lists into plain values to compare. The id counter is
// shared by all boxes, so SetUp restarts it at a fixed time, and an id held by a living box is
// passed over. Message boxes collect in m_Boxes, so a test that loads again clears them first when
// it counts them.
constexpr std::int64_t kIdEpoch = 1457827200;  // 13 March 2016, 00:00 UTC

struct Entry {
    std::string name;
    int program, msb, lsb;
};

// Flattens one list in its stored order, so a comparison checks order as well as content. An empty
// list gives an empty vector, because its head position is null.
std::vector<Entry> Entries(const CSoundBox& box, int list)
{
    std::vector<Entry> entries;
    for (POSITION pos = box.m_Lists[list].GetHeadPosition(); pos;) {
        // GetNext returns the current element and moves pos on; pos becomes null after the last
        // element, which ends the loop.
        const CPatchINS& patch = box.m_Lists[list].GetNext(pos);
        // Checked here so that every test that reads a list also proves that the packed id agrees
        // with the three separate bytes.
        EXPECT_EQ(PatchDetermineID(patch.m_Patch.Program, patch.m_Patch.BankMSB, patch.m_Patch.BankLSB),
                  patch.m_Patch.ID);
        entries.push_back({patch.m_Name.Str(), patch.m_Patch.Program, patch.m_Patch.BankMSB, patch.m_Patch.BankLSB});
    }
    return entries;
}

// Sums all lists, the drum list included, so a kit that stands both under its program and in the
// drum list counts twice.
int CountEntries(const CSoundBox& box)
{
    int count = 0;
    for (const CPatchListINS& list : box.m_Lists)
        count += list.GetCount();
    return count;
}

// Needed to compare vectors of Entry. It stays in the namespace of Entry so that
// argument-dependent lookup finds it from inside the test library.
bool operator==(const Entry& a, const Entry& b)
{
    return a.name == b.name && a.program == b.program && a.msb == b.msb && a.lsb == b.lsb;
}

// GoogleTest finds this by argument-dependent lookup and prints entries readably when a comparison
// fails; Choir would show as "Choir " 5 1/1.
void PrintTo(const Entry& e, std::ostream* out)
{
    *out << "\"" << e.name << "\" " << e.program << " " << e.msb << "/" << e.lsb;
}

class InsFile : public ::testing::Test {
protected:
    // 100 seconds after the origin makes 600 the first id (500 + 100), so tests can expect fixed
    // numbers instead of depending on the clock.
    void SetUp() override { UserInstrumentIdsRestart(kIdEpoch + 100); }

    ScriptedMessageBoxes m_Boxes;
    TempFolder m_Folder{"ins"};
};

} // namespace

TEST_F(InsFile, BanksBracketedNamesQuotesAndDrumKits)
{
    CSoundBox box;
    const std::string path = FixturePath("ins/Studio Synth.ins");
    ASSERT_EQ(0, box.LoadInsFile(path.c_str(), false));
    EXPECT_EQ(0u, m_Boxes.Count());
    EXPECT_STREQ("Studio Synth", box.m_Name);
    EXPECT_EQ(path, box.m_Path.Str());
    EXPECT_EQ(600, box.GetId());

    // The list index is the program number. The Standard Kit has program 0 and therefore shares
    // list 0 with a melodic sound, told apart by bank MSB 127. Names come out of the reader with a
    // space at the end, so the expected texts carry one.
    EXPECT_EQ((std::vector<Entry>{{"Warm Pad ", 0, 0, 0}, {"Standard Kit ", 0, 127, 0}}), Entries(box, 0));
    EXPECT_EQ((std::vector<Entry>{{"Bright Lead, Solo ", 1, 0, 0}}), Entries(box, 1));
    EXPECT_EQ((std::vector<Entry>{{"Bass ", 2, 0, 0}}), Entries(box, 2));
    // A bank number splits into MSB = bank / 128 and LSB = bank % 128, so 129 gives 1 and 1.
    EXPECT_EQ((std::vector<Entry>{{"Choir ", 5, 1, 1}}), Entries(box, 5));  // bank 129
    EXPECT_EQ((std::vector<Entry>{{"Power Kit ", 16, 127, 0}}), Entries(box, 16));
    EXPECT_EQ((std::vector<Entry>{{"Sweep FX ", 127, 0, 0}}), Entries(box, 127));
    EXPECT_EQ((std::vector<Entry>{{"Standard Kit ", 0, 127, 0}, {"Power Kit ", 16, 127, 0}}),
              Entries(box, SOUND_BOX_DRUM_LIST));
    // Seven entries in the program lists plus the two kits again in the drum list make nine.
    EXPECT_EQ(9, CountEntries(box));  // the note and controller names are not read

    // Look-ups: 0x80 and above match any bank byte; a sound record needs the exact key.
    EXPECT_STREQ("Standard Kit ", box.FindPatch(0 | 127 << 8 | 0 << 16)->m_Name);
    // With both bank bytes open, the first entry of list 0 wins, which makes the list order part
    // of the result.
    EXPECT_STREQ("Warm Pad ", box.FindPatch(0 | 0xFF << 8 | 0xFF << 16)->m_Name);
    EXPECT_STREQ("Standard Kit ", box.FindPatch(0 | 127 << 8 | 0x80 << 16)->m_Name);
    EXPECT_EQ(nullptr, box.FindPatch(0 | 5 << 8));
    EXPECT_EQ(nullptr, box.FindPatch(-1));
    SOUND_TYPE sound{};
    SoundInit(&sound);
    // The key that FindPatch has just resolved by wildcard is refused here, since no stored patch
    // has the bank bytes 0xFF.
    EXPECT_EQ(1, box.GetSoundRecord(0 | 0xFF << 8 | 0xFF << 16, &sound));
    EXPECT_EQ(1, box.GetSoundRecord(200, &sound));
    // Key 1 is program 1 with both bank bytes 0. The record also takes the id of the box as its
    // owner.
    ASSERT_EQ(0, box.GetSoundRecord(1, &sound));
    EXPECT_STREQ("Bright Lead, Solo ", sound.Name);
    EXPECT_EQ(1, sound.Patch.ID);
    EXPECT_EQ(600, sound.Owner);
}

TEST_F(InsFile, FailuresShowTheLineAndLeaveTheRecordEmpty)
{
    struct Case {
        const char* file;
        // Holds one %s for the path. Null means that only the closing message is expected, so the
        // count of boxes is 1 instead of 2.
        const char* first;  // the reader's message, before "Was not possible to read file"
    };
    const Case cases[] = {
        {"undefined-bank.ins",
         "Error in line 8 of\n%s.\nSound bank \"Strings\"\n is not defined in file.\nNot possible to read file!"},
        {"program-128.ins",
         "Error in line 8 of\n%s.\nProgram Change is not in\nthe range between 0 and 127!\nNot possible to read file!"},
        {"bank-16384.ins",
         "Error in line 4 of\n%s.\nBank number is not in\nthe range between 0 and 16383!\nNot possible to read file!"},
        {"small.txt", nullptr},
        {"missing.ins", "Cannot open file \"%s\" to read data!"},
    };
    for (const Case& c : cases) {
        m_Boxes.Clear();
        const std::string path = FixturePath(std::string("ins/") + c.file);
        // A new box for each case, so that the checks for emptiness cannot be met or spoiled by an
        // earlier load.
        CSoundBox box;
        EXPECT_EQ(1, box.LoadInsFile(path.c_str(), false)) << c.file;
        EXPECT_EQ(SOUND_BOX_EMPTY_ID, box.GetId()) << c.file;
        EXPECT_EQ(0, CountEntries(box)) << c.file;
        EXPECT_TRUE(box.m_Name.IsEmpty()) << c.file;
        const std::vector<MessageBoxRequest> shown = m_Boxes.Shown();
        ASSERT_EQ(c.first ? 2u : 1u, shown.size()) << c.file;
        if (c.first) {
            CString first;
            first.Format(c.first, path.c_str());
            EXPECT_EQ(first.Str(), shown[0].text) << c.file;
        }
        EXPECT_EQ("Was not possible to read file\n\"" + path + "\".", shown.back().text) << c.file;
    }
}

TEST_F(InsFile, DrumKitBanksAndProgramsAreChecked)
{
    // Banks end at 16383, which is 127 * 128 + 127, and programs at 127, so 16384 and 128 are the
    // first values refused. The long row of nines does not fit a signed 64-bit integer and must
    // still be reported as out of range, not wrap into it.
    const std::pair<const char*, const char*> lines[] = {
        {"Key[16384,0]=Kit", "Bank number is not in"},
        {"Key[-1,0]=Kit", "Bank number is not in"},
        {"Key[0,128]=Kit", "Program Change is not in"},
        {"Patch[99999999999999999999]=Huge", "Bank number is not in"},
        {"Patch[-1]=Negative", "Bank number is not in"},
    };
    for (const auto& [line, message] : lines) {
        m_Boxes.Clear();
        const std::string path = m_Folder.File("kit.ins");
        ASSERT_TRUE(WriteWholeFile(path, std::string(".Instrument Definitions\n[Kits]\n") + line + "\n"));
        CSoundBox box;
        // Calls the reader directly, without the file name handling of LoadInsFile; the first box
        // is the reader's own.
        EXPECT_EQ(1, box.ReadInsFile(path.c_str())) << line;
        EXPECT_NE(std::string::npos, m_Boxes.Shown().at(0).text.find("Error in line 3 of")) << line;
        EXPECT_NE(std::string::npos, m_Boxes.Shown().at(0).text.find(message)) << line;
    }
}

TEST_F(InsFile, ExtensionsAndNames)
{
    // One box serves all loads of this test, so each load also has to replace the name left by the
    // one before.
    CSoundBox box;
    ASSERT_EQ(0, box.LoadInsFile(FixturePath("ins/SMALL.INS").c_str(), false));
    EXPECT_STREQ("SMALL", box.m_Name);
    EXPECT_EQ((std::vector<Entry>{{"Grand ", 4, 0, 8}}), Entries(box, 4));

    // The name is split at either separator; a name of four characters or fewer stays whole.
    const std::string small = ReadWholeFile(FixturePath("ins/SMALL.INS"));
    // "ins" has three characters and keeps them all, while "a.ins" has five and loses its
    // extension. The backslash is an ordinary character in a POSIX file name, yet the name still
    // starts after it.
    const std::pair<const char*, const char*> names[] = {
        {"Strings.ins", "Strings"},
        {"back\\slash.ins", "slash"},
        {"ins", "ins"},
        {"a.ins", "a"},
    };
    for (const auto& [file, name] : names) {
        const std::string path = m_Folder.File(file);
        ASSERT_TRUE(WriteWholeFile(path, small));
        ASSERT_EQ(0, box.LoadInsFile(path.c_str(), false)) << file;
        EXPECT_STREQ(name, box.m_Name) << file;
    }
}

TEST_F(InsFile, TooManyFieldsEndTheReading)
{
    std::string line = "Patch[0]=Pianos";
    // 28 more words on a line that is otherwise valid, so the number of fields alone stops the
    // reader.
    for (int i = 0; i < 28; ++i)
        line += " w";
    const std::string path = m_Folder.File("wide.ins");
    ASSERT_TRUE(WriteWholeFile(path, ".Instrument Definitions\n" + line + "\n"));
    CSoundBox box;
    EXPECT_EQ(1, box.LoadInsFile(path.c_str(), false));
    EXPECT_EQ("Error while reading file \"" + path + "\"!\n    ", m_Boxes.Shown().at(0).text);
}

TEST_F(InsFile, AGarbageFileShowsOneBoxOfTheReader)
{
    // Over-long lines in both passes, then a bank the file does not define: the reader's first
    // message, the rest in the log, and the failure message.
    std::string text = ".Instrument Definitions\n[Pianos]\nPatch[0]=Pianos\n";
    for (int i = 0; i < 20; ++i)
        text += std::string(300, 'z') + "\n";
    text += ".Patch Names\n";
    for (int i = 0; i < 20; ++i)
        text += std::string(300, 'y') + "\n";
    // Only Pianos is defined above, so this section makes the load fail; the over-long lines alone
    // would not, as the second half of the test shows.
    text += "[Strings]\n0=Violin\n";
    const std::string path = m_Folder.File("garbage.ins");
    ASSERT_TRUE(WriteWholeFile(path, text));
    CSoundBox box;
    EXPECT_EQ(1, box.LoadInsFile(path.c_str(), false));
    const std::vector<MessageBoxRequest> shown = m_Boxes.Shown();
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ("Error while reading file \"" + path + "\"!\n    ", shown[0].text);
    EXPECT_EQ("Was not possible to read file\n\"" + path + "\".", shown[1].text);

    // Over-long lines only: the file loads after one box.
    m_Boxes.Clear();
    // The long lines stand between valid ones in both parts, and 0=Grand after the last of them
    // must still be read.
    text = ".Instrument Definitions\n[Pianos]\nPatch[0]=Pianos\n" + std::string(300, 'z') + "\n" +
           std::string(300, 'z') + "\n.Patch Names\n[Pianos]\n" + std::string(300, 'y') + "\n0=Grand\n";
    ASSERT_TRUE(WriteWholeFile(path, text));
    EXPECT_EQ(0, box.LoadInsFile(path.c_str(), false));
    EXPECT_EQ(1u, m_Boxes.Count());
    EXPECT_EQ((std::vector<Entry>{{"Grand ", 0, 0, 0}}), Entries(box, 0));
}

TEST_F(InsFile, IdsCountUpWithinTheUserRangeAndSkipIdsInUse)
{
    const std::string path = FixturePath("ins/SMALL.INS");
    CSoundBox first, second;
    ASSERT_EQ(0, first.LoadInsFile(path.c_str(), false));
    ASSERT_EQ(0, second.LoadInsFile(path.c_str(), false));
    EXPECT_EQ(600, first.GetId());
    EXPECT_EQ(601, second.GetId());
    ASSERT_EQ(0, second.LoadInsFile(path.c_str(), true));  // reloaded: the id stays
    EXPECT_EQ(601, second.GetId());

    // The clock's first id wraps into 500 to 32767; ids in use are passed over.
    UserInstrumentIdsRestart(kIdEpoch + 32267);
    CSoundBox last, wrapped, skipping;
    ASSERT_EQ(0, last.LoadInsFile(path.c_str(), false));
    EXPECT_EQ(32767, last.GetId());
    ASSERT_EQ(0, wrapped.LoadInsFile(path.c_str(), false));
    EXPECT_EQ(500, wrapped.GetId());

    // The boxes loaded above must stay alive up to here, because their ids are what the restarted
    // counter has to step over.
    UserInstrumentIdsRestart(kIdEpoch + 100);  // a new run whose clock gives 600 again
    ASSERT_EQ(0, skipping.LoadInsFile(path.c_str(), false));
    EXPECT_EQ(602, skipping.GetId());  // 600 and 601 are alive

    // Times before the origin and far after it give ids of the range too.
    for (std::int64_t seconds : {std::int64_t{0}, kIdEpoch - 1, kIdEpoch + 65536 * 3 + 7, std::int64_t{4102444800}}) {
        UserInstrumentIdsRestart(seconds);
        const int id = UserInstrumentNextId();
        EXPECT_TRUE(IsUserInstrumentId(id)) << seconds << " gave " << id;
        // Drawing an id does not mark it as used.
        EXPECT_FALSE(UserInstrumentIdInUse(id));
    }
    // Clearing the box that holds 600 gives the id back.
    first.Clear();
    EXPECT_FALSE(UserInstrumentIdInUse(600));
}
