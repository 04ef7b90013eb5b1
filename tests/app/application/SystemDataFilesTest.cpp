// The system data files: Controller.mvd, Favorites.mvd, UserInstruments.mvd (and SubTable.mvd at
// exit): round trips, damaged and foreign files, the Favorites rewrite, writes that fail.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/instruments/KeyAssignment.h"
#include "app/instruments/SoundRecord.h"
#include "tests/app/application/AppTestSupport.h"

namespace {

// Little-endian bytes of a file under construction.
class Bytes {
public:
    // Appends four bytes, lowest first. The cast to unsigned comes before the shift so that
    // negative ids give fixed bytes: -101 is 0xFFFFFF9B and becomes 9B FF FF FF.
    Bytes& I32(std::int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_Text.push_back(static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i) & 0xFF));
        return *this;
    }
    Bytes& U8(int v)
    {
        m_Text.push_back(static_cast<char>(v));
        return *this;
    }
    // A text is its length as 32 bits and then the characters, without a terminator, so an empty
    // text is just four zero bytes.
    Bytes& Text(const std::string& text)
    {
        I32(static_cast<std::int32_t>(text.size()));
        m_Text += text;
        return *this;
    }
    // One favourite record: instrument, sound index (16 bits), rank.
    Bytes& Favorite(int id, int index, int rank) { return U8(id).U8(index & 0xFF).U8(index >> 8).U8(rank); }
    const std::string& Str() const { return m_Text; }

private:
    std::string m_Text;
};

// Fixture in which each test writes and reads real files through DataFile, while m_App holds the
// state that the files are loaded into and saved from. Bytes supplies both the damaged input and
// the exact expected content.
class SystemDataTest : public AppTest {
protected:
    void SetUp() override
    {
        StoreSettings();
        m_App.ResetRunTimeState();
        m_App.ReadRegistry();
        ASSERT_TRUE(m_App.CheckSystemDirectory());
        m_App.AllocateInstruments();
        m_App.AllocateControllers();
        // With 40 sounds, indexes 0 to 39 can be ranked; the tests rely on this both for valid
        // records and for 999 being out of range.
        ASSERT_EQ(0, m_App.m_SoundModule.AllocateSounds(40));
        // Output and message boxes from the set-up are dropped, so the counts and texts checked
        // later come from the test itself.
        m_Windows.lines.clear();
        m_World.Boxes().Clear();
    }
    void Write(const std::string& name, const std::string& bytes) { WriteWholeFile(DataFile(name), bytes); }
    std::string Read(const std::string& name) { return ReadWholeFile(DataFile(name)); }
    SOUND_TYPE* Sound(int index) { return m_App.m_SoundModule.GetSound(index); }
    // Rank 2 is the neutral one: a full write leaves out sounds that have it, so after this call
    // only the ranks a test sets itself reach the file.
    void ResetRanks()
    {
        for (int i = 0; i < m_App.m_SoundModule.m_SoundCount; ++i)
            Sound(i)->FavoriteRank = 2;
    }
};

} // namespace

TEST_F(SystemDataTest, ControllersGoAndComeBackWithAllTheirKeys)
{
    CController& first = m_App.m_MidiControllers[0];
    CController& third = m_App.m_MidiControllers[2];
    first.m_ModelName = "Pedals";
    KeyAssignmentSet(&first.m_KeyAssignment, 60, 7);
    first.m_KeyAssignment.Name = "Live set";
    third.m_ModelName = "";
    // The operations run from 1 to 37 and start again (key 36 gets 37, key 37 gets 1). None is 0,
    // so all 128 keys count as assigned.
    for (int key = 0; key < 128; ++key)
        KeyAssignmentSet(&third.m_KeyAssignment, key, key % 37 + 1);
    // The result is true on failure, hence ASSERT_FALSE for a successful write.
    ASSERT_FALSE(m_App.WriteControllers(true));

    std::string bytes = Read("Controller.mvd");
    // The header is the version, 2, and the number of controller records, 3.
    EXPECT_EQ(bytes.substr(0, 8), Bytes().I32(2).I32(3).Str());
    // The first record starts at byte 8. The 18 bytes compared are the id and a zero (8), the
    // length of the name (4) and "Pedals" (6).
    EXPECT_EQ(bytes.substr(8, 8 + 4 + 6), Bytes().I32(-101).I32(0).Text("Pedals").Str());

    // Everything in memory is overwritten first, so what the checks below find can only have come
    // from the file.
    for (CController& controller : m_App.m_MidiControllers) {
        controller.m_ModelName = "changed";
        KeyAssignmentClear(&controller.m_KeyAssignment);
    }
    m_App.ReadControllers(true);
    EXPECT_STREQ(first.m_ModelName, "Pedals");
    EXPECT_STREQ(m_App.GetControllerName(-101), "Pedals");  // kept in the profile as well
    EXPECT_STREQ(first.m_KeyAssignment.Name, "Live set");
    int operation = 0;
    KeyAssignmentGet(&first.m_KeyAssignment, 60, &operation);
    EXPECT_EQ(operation, 7);
    // An empty name is a value too: it has to replace "changed" and not be skipped.
    EXPECT_STREQ(third.m_ModelName, "");
    EXPECT_EQ(KeyAssignmentCount(&third.m_KeyAssignment), 128);
    // The two spaces after "for" are where the third controller's empty name stands.
    EXPECT_TRUE(m_Windows.Shows("         ==> 128 key assignments for  read"));
    EXPECT_TRUE(m_Windows.Shows("   Nr controllers in file: 3"));
    EXPECT_EQ(m_World.Boxes().Count(), 0u);
}

TEST_F(SystemDataTest, ControllerFileVersions)
{
    // Appends one controller record to the builder passed by reference. The last three calls are a
    // key count of 1 and its single entry of five bytes.
    auto block = [](Bytes& b, int id, const std::string& name) {
        b.I32(id).I32(0).Text(name).I32(2).Text("").I32(1).U8(5).I32(3);
    };
    Bytes v1;
    v1.I32(1).I32(1);
    block(v1, -102, "Version one");
    Write("Controller.mvd", v1.Str());
    m_App.ReadControllers(false);
    // The older version 1 is still accepted. Ids count down from -101, so -102 belongs to the
    // controller at index 1.
    EXPECT_STREQ(m_App.m_MidiControllers[1].m_ModelName, "Version one");

    Bytes v3;
    v3.I32(3).I32(1);
    block(v3, -101, "Version three");
    Write("Controller.mvd", v3.Str());
    m_App.ReadControllers(false);
    // Version 3 is refused as a whole, although its record is built just like the one accepted
    // above; the controller keeps its default name.
    EXPECT_STREQ(m_App.m_MidiControllers[0].m_ModelName, "Controller 1");
    // What could not be read is kept aside before exit writes the file anew.
    ASSERT_FALSE(m_App.WriteControllers(false));
    EXPECT_EQ(ReadWholeFile(DataFile("Controller.mvd.damaged")), v3.Str());
    EXPECT_EQ(Read("Controller.mvd").substr(0, 4), Bytes().I32(2).Str());
}

TEST_F(SystemDataTest, DamagedControllerRecords)
{
    // A key count above 128: that controller's assignments are cleared, with the message.
    Bytes b;
    // The file ends right after the key count of 129, so no entries follow it.
    b.I32(2).I32(2).I32(-101).I32(0).Text("First").I32(2).Text("").I32(129);
    Write("Controller.mvd", b.Str());
    // One assignment is set beforehand; without it the count of 0 below would hold even if nothing
    // had been cleared.
    KeyAssignmentSet(&m_App.m_MidiControllers[0].m_KeyAssignment, 1, 1);
    m_App.ReadControllers(true);
    ASSERT_EQ(m_World.Boxes().Count(), 1u);
    EXPECT_EQ(m_World.Boxes().LastText(),
              "Error while reading settings of MIDI Controller 1.\nSettings of this controller will be initialized!");
    EXPECT_EQ(KeyAssignmentCount(&m_App.m_MidiControllers[0].m_KeyAssignment), 0);

    // An id no controller has: the rest of the file is not read.
    Bytes unknown;
    // Ids -101 to -103 are taken by the three controllers, so -104 matches none. The record for
    // -102 behind it would rename the second controller if reading went on.
    unknown.I32(2).I32(2).I32(-104).I32(0).Text("X").I32(-102).I32(0).Text("Never");
    Write("Controller.mvd", unknown.Str());
    m_App.ReadControllers(true);
    EXPECT_TRUE(m_Windows.Shows("   Settings of controller 0 cannot be read"));
    EXPECT_STREQ(m_App.m_MidiControllers[1].m_ModelName, "Controller 2");

    // A name longer than the file, a count of a billion blocks: nothing is read beyond the file.
    Write("Controller.mvd", Bytes().I32(2).I32(1000000000).I32(-101).I32(0).I32(0x7FFFFFF0).Str());
    // The name's length claims 0x7FFFFFF0 bytes, but the file ends there; neither this length nor
    // the record count may be believed.
    m_App.ReadControllers(true);
    // "First" comes from the first file of this test: its name was taken over before the bad key
    // count was met, and the later reads must not disturb it.
    EXPECT_STREQ(m_App.m_MidiControllers[0].m_ModelName, "First");
}

TEST_F(SystemDataTest, FavoritesFullWriteAppendAndLastRecordCounts)
{
    ResetRanks();
    Sound(3)->FavoriteRank = 5;
    Sound(7)->FavoriteRank = 1;
    // Null pointers ask for a full write: the header, then a record of four bytes for each sound
    // whose rank is not 2, in index order.
    ASSERT_FALSE(m_App.WriteFavorites(nullptr, nullptr, true));
    EXPECT_EQ(Read("Favorites.mvd"), Bytes().I32(1).Favorite(0, 3, 5).Favorite(0, 7, 1).Str());

    int id = 0, index = 3;
    Sound(3)->FavoriteRank = 2;  // any rank is appended
    // Pointers to an instrument and an index ask for an append of that one sound. The older record
    // of sound 3 stays in the file, so the order of records matters when reading.
    ASSERT_FALSE(m_App.WriteFavorites(&id, &index, false));
    EXPECT_EQ(Read("Favorites.mvd"), Bytes().I32(1).Favorite(0, 3, 5).Favorite(0, 7, 1).Favorite(0, 3, 2).Str());

    ResetRanks();
    // Records are applied in file order: sound 3 goes to 5 and then back to 2.
    m_App.ReadFavorites(true);
    EXPECT_EQ(Sound(3)->FavoriteRank, 2);  // the last record counts
    EXPECT_EQ(Sound(7)->FavoriteRank, 1);

    // Appending to a file that is not there writes the header first.
    std::filesystem::remove(DataFile("Favorites.mvd"));
    index = 9;
    Sound(9)->FavoriteRank = 4;
    ASSERT_FALSE(m_App.WriteFavorites(&id, &index, false));
    EXPECT_EQ(Read("Favorites.mvd"), Bytes().I32(1).Favorite(0, 9, 4).Str());
}

TEST_F(SystemDataTest, FavoritesAreRewrittenAtThirteenChangesNotAtTwelve)
{
    // The first twelve records each move a sound from rank 2 to 4, which makes twelve changes. The
    // thirteenth record counts only if it alters sound 0 again, from 4 to 5.
    for (int changes : {12, 13}) {
        SCOPED_TRACE(changes);
        ResetRanks();
        Bytes b;
        b.I32(1);
        for (int i = 0; i < 12; ++i)
            b.Favorite(0, i, 4);
        // Sound 0 once more: with the same rank no change, with another one the thirteenth.
        b.Favorite(0, 0, changes == 13 ? 5 : 4);
        Write("Favorites.mvd", b.Str());
        m_App.ReadFavorites(true);
        // No write is called here, so any difference in the file was made by the read itself.
        std::string after = Read("Favorites.mvd");
        // Thirteen records took 4 + 13 * 4 = 56 bytes; 52 remain because the two records of sound
        // 0 have become one.
        if (changes == 13)
            EXPECT_EQ(after.size(), 4u + 12 * 4);  // rewritten: one record per ranked sound
        else
            EXPECT_EQ(after, b.Str());  // as it was
        EXPECT_EQ(Sound(0)->FavoriteRank, changes == 13 ? 5 : 4);
    }
}

TEST_F(SystemDataTest, DamagedFavoritesAreReadAsFarAsTheyGoAndKeptAside)
{
    struct Case {
        const char* name;
        std::string bytes;
        // The rank expected after reading: 5 where the good record comes before the damage, 2
        // where the version already rules the file out.
        int rankOfSound1;
    } cases[] = {
        {"other version", Bytes().I32(2).Favorite(0, 1, 5).Str(), 2},
        {"unknown instrument", Bytes().I32(1).Favorite(0, 1, 5).Favorite(9, 1, 3).Favorite(0, 2, 3).Str(), 5},
        {"a record cut short", Bytes().I32(1).Favorite(0, 1, 5).U8(0).U8(2).Str(), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRanks();
        Write("Favorites.mvd", c.bytes);
        m_App.ReadFavorites(false);
        EXPECT_EQ(Sound(1)->FavoriteRank, c.rankOfSound1);
        // In the last two cases sound 2 appears only at or after the damage, so its rank must stay
        // neutral.
        EXPECT_EQ(Sound(2)->FavoriteRank, 2);
        // The copy from the previous round is removed, so that the comparison below can only
        // succeed with one made by this write.
        std::filesystem::remove(DataFile("Favorites.mvd.damaged"));
        ASSERT_FALSE(m_App.WriteFavorites(nullptr, nullptr, false));
        EXPECT_EQ(ReadWholeFile(DataFile("Favorites.mvd.damaged")), c.bytes);
    }
    // An index beyond the instrument's sounds is passed over.
    ResetRanks();
    Write("Favorites.mvd", Bytes().I32(1).Favorite(0, 999, 5).Favorite(0, 4, 3).Str());
    m_App.ReadFavorites(false);
    // Unlike an unknown instrument, a bad index does not end the reading: the record after it
    // still takes effect.
    EXPECT_EQ(Sound(4)->FavoriteRank, 3);
}

TEST_F(SystemDataTest, UserInstrumentsGoAndComeBack)
{
    for (const char* name : {"Synth A", ""}) {
        auto box = std::make_unique<CSoundBox>();
        box->m_Name = name;
        // The id matters for saving: a box without one counts as empty and is left out of the
        // file.
        box->SetId(UserInstrumentNextId());
        CPatchINS patch;
        patch.m_Name = "Warm Pad";
        PatchSetValues(&patch.m_Patch, 5, 1, 2);
        box->m_Lists[5].AddTail(patch);
        m_App.m_UserInstruments.push_back(std::move(box));
    }
    m_App.m_UserInstruments.push_back(std::make_unique<CSoundBox>());  // an empty record is not written
    // The id is noted before the boxes are freed, to show that the instrument read back can be
    // found under the same one.
    int first = m_App.m_UserInstruments[0]->GetId();
    ASSERT_EQ(m_App.WriteUserInstruments(true), 0);
    // Three boxes are in the list but the count is 2, as the empty one is neither written nor
    // counted.
    EXPECT_EQ(Read("UserInstruments.mvd").substr(0, 8), Bytes().I32(1).I32(2).Str());
    EXPECT_TRUE(m_Windows.Shows("        Write Synth A"));

    m_App.FreeUserInstruments();
    m_App.ReadUserInstruments(true);
    ASSERT_EQ(m_App.m_UserInstruments.size(), 2u);
    EXPECT_STREQ(m_App.m_UserInstruments[0]->m_Name, "Synth A");
    EXPECT_STREQ(m_App.m_UserInstruments[1]->m_Name, "");
    EXPECT_EQ(m_App.m_UserInstruments[0]->m_Lists[5].GetCount(), 1);
    EXPECT_EQ(m_App.FindUserInstrument(first), m_App.m_UserInstruments[0].get());
    EXPECT_EQ(m_World.Boxes().Count(), 0u);
}

TEST_F(SystemDataTest, DamagedUserInstrumentsAreNotTrustedAndKeptAside)
{
    std::string record = [] {
        // One whole record: id 600 (and two spare bytes), flag, name, 129 empty lists, trailing 0.
        Bytes b;
        // The id is stored low byte first: 600 is 0x0258, so the bytes are 58 and 02.
        b.U8(600 & 0xFF).U8(600 >> 8).U8(0).U8(0).U8(0).Text("Kept");
        // The 130 zeros are the counts of the 129 empty lists and the trailing 0.
        for (int i = 0; i < 130; ++i)
            b.I32(0);
        return b.Str();
    }();
    struct Case {
        const char* name;
        std::string bytes;
        // How many instruments must survive the read: whole records before the damage are kept,
        // while a bad version or count rejects everything.
        size_t kept;
    } cases[] = {
        {"version 2", Bytes().I32(2).I32(1).Str() + record, 0},
        {"a count beyond the file", Bytes().I32(1).I32(0x7FFFFFFF).Str() + record, 0},
        {"a negative count", Bytes().I32(1).I32(-1).Str(), 0},
        // The second record's name reaches beyond the end of the file.
        {"the second record damaged",
         Bytes().I32(1).I32(2).Str() + record + Bytes().U8(1).U8(2).U8(0).U8(0).U8(0).I32(0x7FFFFFF0).Str() +
             std::string(600, '\0'),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("UserInstruments.mvd", c.bytes);
        m_App.ReadUserInstruments(false);
        // Only boxes with a real id are counted, so a blank entry in the list does not pass for a
        // kept instrument.
        size_t named = 0;
        for (auto& box : m_App.m_UserInstruments)
            if (box->GetId() != SOUND_BOX_EMPTY_ID)
                ++named;
        EXPECT_EQ(named, c.kept);
        std::filesystem::remove(DataFile("UserInstruments.mvd.damaged"));
        EXPECT_EQ(m_App.WriteUserInstruments(false), 0);
        EXPECT_EQ(ReadWholeFile(DataFile("UserInstruments.mvd.damaged")), c.bytes);
    }
    // A file that is missing: a report and, verbose, the message.
    std::filesystem::remove(DataFile("UserInstruments.mvd"));
    m_App.ReadUserInstruments(true);
    EXPECT_EQ(m_World.Boxes().LastText(),
              "Cannot read user defined instruments from\n" + DataFile("UserInstruments.mvd") + ".\nPlease try again later!");
}

TEST_F(SystemDataTest, AFailedWriteKeepsThePreviousFileAndSaysSo)
{
    Write("Favorites.mvd", Bytes().I32(1).Favorite(0, 1, 5).Str());
    // Each target made a folder: nothing can replace it.
    for (const char* name : {"Controller.mvd", "UserInstruments.mvd", "SubTable.mvd"})
        std::filesystem::create_directories(DataFile(name));
    EXPECT_TRUE(m_App.WriteControllers(true));
    EXPECT_EQ(m_World.Boxes().LastText(), "Cannot open file " + DataFile("Controller.mvd") + " to write controller settings!");
    // This one returns a number, with 0 for success, while WriteControllers and WriteFavorites
    // return true for failure.
    EXPECT_NE(m_App.WriteUserInstruments(true), 0);
    EXPECT_EQ(m_World.Boxes().LastText(),
              "Cannot write user defined instruments to \n" + DataFile("UserInstruments.mvd") + ".\nPlease try again later!");
    // Here false means failure, the reverse of WriteControllers. The folders make some of the
    // writes fail, yet the favourites must still be written.
    EXPECT_FALSE(m_App.WriteSystemDataAndCloseLogs(false, false));
    EXPECT_TRUE(std::filesystem::is_directory(DataFile("Controller.mvd")));
    // The one that could be written was.
    EXPECT_EQ(Read("Favorites.mvd"), Bytes().I32(1).Str());
}

namespace {

// Files may grow to at most limit bytes while it lives: a longer write fails (EFBIG) as on a full
// disk.
class FileSizeLimit {
public:
    // The limit holds for the whole process, so an object of this class should live only around
    // the writes under test.
    explicit FileSizeLimit(rlim_t limit)
    {
        // By default SIGXFSZ ends the process. It is ignored before the limit is set, so that an
        // oversized write returns an error instead.
        m_Signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_Old);
        rlimit now = m_Old;
        // Only the soft limit is lowered; the hard one stays as it was, which lets the destructor
        // raise the limit again without privileges.
        now.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &now);
    }
    ~FileSizeLimit()
    {
        // Undone in reverse order: the signal stays ignored until the old limit is back.
        setrlimit(RLIMIT_FSIZE, &m_Old);
        std::signal(SIGXFSZ, m_Signal);
    }

private:
    rlimit m_Old{};
    void (*m_Signal)(int);
};

} // namespace

TEST_F(SystemDataTest, AWriteThatFailsHalfWayLeavesThePreviousFile)
{
    // A previous file of each kind, and what would replace it: larger than the disk takes.
    Write("UserInstruments.mvd", "previous users");
    // These texts are not valid files, which does not matter: they are only compared byte for byte
    // and never loaded.
    Write("Controller.mvd", "previous controllers");
    Write("Favorites.mvd", "previous favorites");
    for (int i = 0; i < 3; ++i) {
        auto box = std::make_unique<CSoundBox>();
        // Each new file must exceed the limit of 100 bytes: a single name of 300 characters does
        // so here, one of 400 for the controllers, and 40 favourites take 4 + 40 * 4 = 164 bytes.
        box->m_Name = std::string(300, 'n').c_str();
        box->SetId(UserInstrumentNextId());
        m_App.m_UserInstruments.push_back(std::move(box));
    }
    m_App.m_MidiControllers[0].m_ModelName = std::string(400, 'c').c_str();
    for (int i = 0; i < 40; ++i)
        Sound(i)->FavoriteRank = 4;
    {
        // The inner block ends the limit before the files are checked, so just the three writes
        // run under it.
        FileSizeLimit limit(100);
        EXPECT_NE(m_App.WriteUserInstruments(false), 0);
        EXPECT_TRUE(m_App.WriteControllers(false));
        EXPECT_TRUE(m_App.WriteFavorites(nullptr, nullptr, false));
    }
    EXPECT_EQ(Read("UserInstruments.mvd"), "previous users");
    EXPECT_EQ(Read("Controller.mvd"), "previous controllers");
    EXPECT_EQ(Read("Favorites.mvd"), "previous favorites");
    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(m_World.File("data") + "/VEXA"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}
