// *.ups files and the edits of a performance list: the golden QL-4m list and its round trip,
// foreign formats, headers that promise more than the file holds, appending reads that fail, the
// growth of the record store, insertion, deletion and names.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/arranger/CPerformanceLists.h"
#include "platform/base/MessageBox.h"
#include "tests/app/arranger/ArrangerTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

// Builds *.ups files in memory or takes a stored one, reads them into a performance list and
// compares records, headers, return values and message boxes. UpsFile makes the bytes, WriteBytes
// puts them into a temporary folder, and ReadBytes brings a written file back for comparison. The
// first fixture works on a bare list, which must be given its record format before use; the second
// goes through a whole instrument model, with its dialogs answered in advance. Record length is
// the thread through the tests: 1252 bytes for the QL 4M and 1798 for the QL 6, and it decides
// which files a list accepts.
std::vector<BYTE> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes)
{
    // Opening for output empties an existing file, so a test can write a new version to the same
    // path. The stream closes on return, before the list reads the file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A *.ups file of count records of length bytes whose header promises promised records; record r
// starts with its name "Rec <r>" and carries r in byte 300.
std::vector<BYTE> UpsFile(int length, int count, int promised)
{
    // The header has 32 bytes; those not set below stay zero.
    std::vector<BYTE> file(32, 0);
    const char magic[] = "PRFS_QL4Ver01.00PERF";
    // Copies 20 characters and leaves out the array's terminator, since the size follows directly
    // at byte 20.
    std::copy(magic, magic + 20, file.begin());
    // The size field counts the header, two bytes and all records but one. Three records of 1252
    // give 32 + 2 + 2504 = 2538, or 0x09EA, the value the golden file carries. count must be at
    // least 1.
    const unsigned size = 32 + 2 + static_cast<unsigned>((count - 1) * length);
    file[20] = static_cast<BYTE>(size >> 24);
    file[21] = static_cast<BYTE>(size >> 16);
    file[22] = static_cast<BYTE>(size >> 8);
    file[23] = static_cast<BYTE>(size);
    // The promised count is stored apart from the real one, so a header can claim more than
    // follows. Two bytes, high byte first, make 65535 the largest claim.
    file[26] = static_cast<BYTE>(promised >> 8);
    file[27] = static_cast<BYTE>(promised);
    file[30] = static_cast<BYTE>((length >> 8) - 1);
    file[31] = static_cast<BYTE>(length & 0xFF);
    // The high byte of the record length is stored less one: 1252 is 0x04E4 and gives 03 E4, 1798
    // is 0x0706 and gives 06 06.
    for (int r = 0; r < count; ++r) {
        std::vector<BYTE> record(static_cast<size_t>(length), 0);
        std::string name = "Rec " + std::to_string(r);
        std::copy(name.begin(), name.end(), record.begin());
        // The marker lies behind the 256 bytes of the name, so a test can identify a record
        // without its text. length must be greater than 300.
        record[300] = static_cast<BYTE>(r);
        file.insert(file.end(), record.begin(), record.end());
    }
    return file;
}

class UpsFiles : public ::testing::Test {
protected:
    // Sets the 32-byte header, the record length and three text fields of 256 bytes. Names can't
    // be located in a record without the field table.
    void Format(CPerformanceList& list, int length)
    {
        list.SetFormat(32, length);
        const int lengths[3] = {256, 256, 256};
        list.SetNameFields(lengths, PERFORMANCE_FIELD_OFFSETS);
    }
    std::string Name(const CPerformanceList& list, int i)
    {
        CString text;
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning a string doesn't allow.
        EXPECT_EQ(0, list.GetFieldText(i, &text, PERFORMANCE_FIELD_NAME));
        return text.GetString();
    }

    TempFolder m_Folder{"ups"};
    FakeArrangerApplication m_App;
    CPerformanceList m_List;
};

TEST_F(UpsFiles, TheGoldenQL4mListReadsAndWritesBackByteForByte)
{
    const std::string golden = std::string(VEXA_PERFORMANCE_FIXTURES) + "/ThreeQL4m.ups";
    Format(m_List, 1252);
    ASSERT_EQ(0, m_List.ReadFile(golden.c_str(), false, false, nullptr, true, &m_App));
    ASSERT_EQ(3, m_List.GetCount());
    EXPECT_EQ("Alpha Strings", Name(m_List, 0));
    EXPECT_EQ("Charlie Brass", Name(m_List, 2));
    bool external = true;
    EXPECT_EQ(301, m_List.GetStyleIndex(1, &external));
    EXPECT_FALSE(external);
    CString style, song;
    m_List.GetFieldText(2, &style, PERFORMANCE_FIELD_STYLE);
    m_List.GetFieldText(2, &song, PERFORMANCE_FIELD_SONG);
    EXPECT_STREQ("Pop/Groove2.STL", style);
    EXPECT_STREQ("Song 3", song);
    // Reading takes over the file's path and leaves the list unmodified.
    EXPECT_FALSE(m_List.IsModified());
    EXPECT_STREQ(golden.c_str(), m_List.GetPath());

    const std::string copy = m_Folder.File("Copy.ups");
    ASSERT_EQ(0, m_List.WriteFile(copy.c_str(), nullptr, &m_App));
    const std::vector<BYTE> written = ReadBytes(copy);
    EXPECT_EQ(ReadBytes(golden), written);
    ASSERT_EQ(32u + 3 * 1252, written.size());
    // The size field for three records: 32 + 2 + 2 * 1252 = 2538 = 0x09EA, high byte first.
    EXPECT_EQ((std::vector<BYTE>{0x00, 0x00, 0x09, 0xEA}), std::vector<BYTE>(written.begin() + 20, written.begin() + 24));
    EXPECT_EQ(0x03, written[27]);
    EXPECT_EQ(0x03, written[30]);
    EXPECT_EQ(0xE4, written[31]);
    // Writing moves the list's path to the new file, unlike the export of a single performance
    // further down.
    EXPECT_STREQ(copy.c_str(), m_List.GetPath());
    EXPECT_TRUE(m_App.Boxes().empty());
}

TEST_F(UpsFiles, AQL6ListIsRefusedByAQL4mList)
{
    const std::string path = m_Folder.File("Six.ups");
    WriteBytes(path, UpsFile(1798, 2, 2));
    Format(m_List, 1252);
    // Records of 1798 bytes are longer than the 1252 this list holds, so nothing is taken from the
    // file.
    EXPECT_EQ(1, m_List.ReadFile(path.c_str(), false, false, nullptr, true, &m_App));
    EXPECT_EQ(0, m_List.GetCount());
    ASSERT_EQ(1u, m_App.Boxes().size());
    EXPECT_EQ("File Format not supported.\nPlease contact the support\nteam of MIRUVO!", m_App.Boxes()[0].text);
}

TEST_F(UpsFiles, AQL4mListReadsIntoAQL6ListWithZerosBehindItsRecords)
{
    const std::string path = m_Folder.File("Four.ups");
    WriteBytes(path, UpsFile(1252, 2, 2));
    Format(m_List, 1798);
    ASSERT_EQ(0, m_List.ReadFile(path.c_str(), false, false, nullptr, true, &m_App));
    ASSERT_EQ(2, m_List.GetCount());
    const QL_PERFORMANCE* record = m_List.GetRecord(1);
    // Records lie 1252 bytes apart in the file but 1798 in the list. The marker of the second
    // record shows that both distances were respected.
    EXPECT_EQ(1, record->Bytes[300]);
    // The 546 bytes a QL 4M record lacks are zero here, not the defaults that Grow gives to new QL
    // 6 records.
    for (int b = 1252; b < 1798; ++b)
        ASSERT_EQ(0, record->Bytes[b]) << b;
}

TEST_F(UpsFiles, AHeaderPromising65535RecordsYieldsThoseThereWithLittleRoom)
{
    const std::string path = m_Folder.File("Promise.ups");
    WriteBytes(path, UpsFile(1252, 3, 65535));
    Format(m_List, 1252);
    ASSERT_EQ(0, m_List.ReadFile(path.c_str(), false, false, nullptr, true, &m_App));
    EXPECT_EQ(3, m_List.GetCount());
    // Room for 65535 records would take about 82 MB; the capacity has to follow what was read and
    // not the promise.
    EXPECT_LE(m_List.GetCapacity(), 16);
    EXPECT_EQ("Rec 2", Name(m_List, 2));
    // Five promised, three there: three.
    WriteBytes(path, UpsFile(1252, 3, 5));
    ASSERT_EQ(0, m_List.ReadFile(path.c_str(), false, false, nullptr, true, &m_App));
    EXPECT_EQ(3, m_List.GetCount());
    // Whole records that are missing at the end cause no message; a record cut in the middle does.
    EXPECT_TRUE(m_App.Boxes().empty());
    // A cut last record is left out, and the user is told.
    std::vector<BYTE> cut = UpsFile(1252, 3, 3);
    // The third record keeps 1152 of its 1252 bytes, so two complete ones remain.
    cut.resize(cut.size() - 100);
    WriteBytes(path, cut);
    ASSERT_EQ(0, m_List.ReadFile(path.c_str(), false, false, nullptr, true, &m_App));
    EXPECT_EQ(2, m_List.GetCount());
    ASSERT_EQ(1u, m_App.Boxes().size());
    EXPECT_EQ("The file ends inside a performance.\nOnly the complete performances were read.", m_App.Boxes()[0].text);
}

TEST_F(UpsFiles, MissingFilesAndHeadersGiveTheirMessages)
{
    Format(m_List, 1252);
    EXPECT_EQ(1, m_List.ReadFile(m_Folder.File("None.ups").c_str(), false, false, nullptr, true, &m_App));
    const std::string path = m_Folder.File("Short.ups");
    // 20 bytes are fewer than the 32 of a header, which gives 2 instead of the 1 for a file that
    // can't be opened.
    WriteBytes(path, std::vector<BYTE>(20, 0));
    EXPECT_EQ(2, m_List.ReadFile(path.c_str(), false, false, nullptr, true, &m_App));
    EXPECT_EQ(1, m_List.WriteFile(m_Folder.File("Empty.ups").c_str(), nullptr, &m_App));
    std::vector<std::string> texts;
    for (const auto& box : m_App.Boxes())
        texts.push_back(box.text);
    EXPECT_EQ((std::vector<std::string>{"Cannot open selected file to read the performances!",
                                        "Error while reading the header of the selected file!",
                                        "No performances defined.\nNo data to be saved!"}),
              texts);
}

TEST_F(UpsFiles, AFailedGrowthKeepsTheList)
{
    Format(m_List, 1252);
    ASSERT_EQ(0, m_List.InsertPerformance("Keep", nullptr, nullptr, nullptr, INSERT_AT_TAIL, 0, &m_App));
    // One record above the limit is refused, and the record already there must survive the failed
    // call.
    EXPECT_EQ(1, m_List.Grow(UPS_MAX_RECORDS + 1, false));
    EXPECT_EQ(1, m_List.GetCount());
    EXPECT_EQ("Keep", Name(m_List, 0));
    // With true the count grows along with the store, from 1 to 4.
    EXPECT_EQ(0, m_List.Grow(4, true));
    EXPECT_EQ(4, m_List.GetCount());
}

TEST_F(UpsFiles, NewQL6RecordsCarryTheirDefaultsOrTheRecordBefore)
{
    Format(m_List, 1798);
    ASSERT_EQ(0, m_List.Grow(2, true));
    // The bytes from 1252 on exist only in the longer QL 6 record, and new records get a fixed
    // pattern there.
    EXPECT_EQ(0xAA, m_List.GetRecord(0)->Bytes[1252]);
    EXPECT_EQ(0x23, m_List.GetRecord(0)->Bytes[1321]);
    EXPECT_EQ(3, m_List.GetRecord(0)->Bytes[1523]);
    EXPECT_EQ(0, m_List.GetRecord(0)->Bytes[1528]);
    EXPECT_EQ(255, PerformanceExtensionDefault(1300));
    // The function takes an offset within the whole record; 12 lies before the extension and gives
    // 255.
    EXPECT_EQ(255, PerformanceExtensionDefault(12));
    EXPECT_EQ(0, PerformanceExtensionDefault(1797));
    EXPECT_EQ(0xAA, m_List.GetRecord(1)->Bytes[1252]);
}

TEST_F(UpsFiles, InsertionModesAndPositions)
{
    Format(m_List, 1252);
    // Alphabetically into an empty list, and after everything: at the end.
    EXPECT_EQ(0, m_List.InsertPerformance("Mango", nullptr, nullptr, nullptr, INSERT_ALPHABETICALLY, 0, &m_App));
    EXPECT_EQ(1, m_List.InsertPerformance("zebra", nullptr, nullptr, nullptr, INSERT_ALPHABETICALLY, 0, &m_App));
    // Case is ignored: by character codes "Mango" would come before "apple", yet "apple" goes to
    // row 0.
    EXPECT_EQ(0, m_List.InsertPerformance("apple", nullptr, nullptr, nullptr, INSERT_ALPHABETICALLY, 0, &m_App));
    EXPECT_EQ(2, m_List.InsertPerformance("Nut", nullptr, nullptr, nullptr, INSERT_ALPHABETICALLY, 0, &m_App));
    EXPECT_EQ((std::vector<std::string>{"apple", "Mango", "Nut", "zebra"}),
              (std::vector<std::string>{Name(m_List, 0), Name(m_List, 1), Name(m_List, 2), Name(m_List, 3)}));
    // At the count appends, one beyond fails.
    EXPECT_EQ(4, m_List.InsertPerformance("Tail", nullptr, nullptr, nullptr, INSERT_AT_POSITION, 4, &m_App));
    // The count is 5 after "Tail", so position 5 would append and 6 leaves a gap.
    EXPECT_EQ(-1, m_List.InsertPerformance("Beyond", nullptr, nullptr, nullptr, INSERT_AT_POSITION, 6, &m_App));
    // Insertion at the head ignores the position 3 and returns row 0.
    EXPECT_EQ(0, m_List.InsertPerformance("Head", nullptr, nullptr, nullptr, INSERT_AT_HEAD, 3, &m_App));
    EXPECT_EQ(6, m_List.GetCount());
    // Replacing needs a record there: at the count it fails and nothing is written.
    EXPECT_EQ(-1, m_List.InsertPerformance("Over", nullptr, nullptr, nullptr, INSERT_REPLACE, 6, &m_App));
    EXPECT_EQ(6, m_List.GetCount());
    // Row 5 holds "Tail", moved there by "Head"; it is overwritten and the count stays at 6.
    EXPECT_EQ(5, m_List.InsertPerformance("Over", nullptr, nullptr, nullptr, INSERT_REPLACE, 5, &m_App));
    EXPECT_EQ("Over", Name(m_List, 5));
    EXPECT_EQ(6, m_List.GetCount());
    // An unknown mode.
    EXPECT_EQ(-1, m_List.InsertPerformance("X", nullptr, nullptr, nullptr, 9, 0, &m_App));
    // The unknown mode accounts for the only box; the positions refused above returned -1
    // silently.
    ASSERT_EQ(1u, m_App.Boxes().size());
    EXPECT_EQ("Insert Mode not supported!", m_App.Boxes()[0].text);
}

TEST_F(UpsFiles, AFullBlockIsNeverWrittenPast)
{
    Format(m_List, 1252);
    ASSERT_EQ(0, m_List.Grow(2, true));
    ASSERT_EQ(2, m_List.GetCapacity());
    // Count and capacity are both 2, so row 2 would begin right behind the block. The call must
    // fail before it writes.
    EXPECT_EQ(-1, m_List.InsertPerformance("Over", nullptr, nullptr, nullptr, INSERT_REPLACE, 2, &m_App));
    EXPECT_EQ(2, m_List.GetCount());
}

TEST_F(UpsFiles, DeletingTheLastRecordOnlyLowersTheCount)
{
    Format(m_List, 1252);
    for (const char* name : {"A", "B", "C"})
        m_List.InsertPerformance(name, nullptr, nullptr, nullptr, INSERT_AT_TAIL, 0, &m_App);
    m_List.Delete(2);
    EXPECT_EQ(2, m_List.GetCount());
    EXPECT_EQ("B", Name(m_List, 1));
    // Removing the first of two records moves "B" down to row 0.
    m_List.Delete(0);
    EXPECT_EQ("B", Name(m_List, 0));
    // A row beyond the end is ignored.
    m_List.Delete(5);
    EXPECT_EQ(1, m_List.GetCount());
}

TEST_F(UpsFiles, ANameOf300CharactersIsCutTo254)
{
    Format(m_List, 1252);
    const std::string name(300, 'n');
    ASSERT_EQ(0, m_List.InsertPerformance(name.c_str(), nullptr, nullptr, nullptr, INSERT_AT_TAIL, 0, &m_App));
    // Of the 256 bytes, 254 take characters, byte 254 takes the terminator and byte 255 is not
    // part of the text.
    EXPECT_EQ(std::string(254, 'n'), Name(m_List, 0));
    // The field's last byte keeps its value.
    QL_PERFORMANCE* record = m_List.GetRecord(0);
    record->Bytes[255] = 0x7E;
    m_List.SetFieldText(record, "Short", PERFORMANCE_FIELD_NAME);
    EXPECT_EQ(0x7E, record->Bytes[255]);
    EXPECT_EQ(0, record->Bytes[254]);
}

TEST_F(UpsFiles, RenameAsksForTheNameAndCancelKeepsIt)
{
    Format(m_List, 1252);
    m_List.InsertPerformance("Old", nullptr, "Style.STL", "Song", INSERT_AT_TAIL, 0, &m_App);
    // No handler is set, which the fake treats as a cancelled dialog.
    EXPECT_EQ(-1, m_List.RenamePerformance(0, &m_App));
    EXPECT_EQ("Old", Name(m_List, 0));
    m_App.m_AnswerName = [](PERFORMANCE_NAME_REQUEST* request) {
        request->name = "New";
        return true;
    };
    EXPECT_EQ(0, m_List.RenamePerformance(0, &m_App));
    EXPECT_EQ("New", Name(m_List, 0));
    CString style;
    m_List.GetFieldText(0, &style, PERFORMANCE_FIELD_STYLE);
    // Only the name changes; the style text given at insertion stays.
    EXPECT_STREQ("Style.STL", style);
    const auto requests = m_App.Take(m_App.m_NameRequests);
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(INSERT_REPLACE, requests[1].mode);
    // The fake records the request before the handler runs, so it shows the proposed "Old" and not
    // the "New" filled in later.
    EXPECT_STREQ("Old", requests[1].name);
}

// ---- With the arranger ---------------------------------------------------------------------------

class UpsWithArranger : public ArrangerModelTest {
protected:
    TempFolder m_Folder{"ups"};
    // Each test picks the model itself, since both the QL 4M and the QL 6 are needed.
    CInstrumentQL m_QL;
};

TEST_F(UpsWithArranger, AnAppendingReadThatFailsKeepsTheList)
{
    MakeModel(m_QL, INSTRUMENT_QL_4M);
    const std::string good = m_Folder.File("Good.ups");
    const std::string bad = m_Folder.File("Six.ups");
    WriteBytes(good, UpsFile(1252, 3, 3));
    WriteBytes(bad, UpsFile(1798, 2, 2));
    CPerformanceLists lists;
    m_QL.InitPerformanceRecordFormat(&lists.List(), &m_App);
    m_App.m_OpenAnswers.push_back({good});
    // OpenPerformanceListFile returns true for an error, so success is the false checked here.
    ASSERT_FALSE(m_QL.OpenPerformanceListFile(false, &m_App, &lists, true, 0, 0));
    ASSERT_EQ(3, lists.List().GetCount());
    // Importing a file of the wrong model: an error, the list as it was.
    m_App.m_OpenAnswers.push_back({bad});
    // The first argument makes the read an import into the existing list. Its three records must
    // remain when the file is refused.
    EXPECT_TRUE(m_QL.OpenPerformanceListFile(true, &m_App, &lists, true, 0, 0));
    EXPECT_EQ(3, lists.List().GetCount());
    ASSERT_GE(m_App.Boxes().size(), 1u);
    EXPECT_EQ("Error while reading file!", m_App.Boxes().back().text);
    // A fresh read that fails leaves nothing.
    m_App.m_OpenAnswers.push_back({bad});
    // Without the import switch the old records are given up before the new file is accepted.
    EXPECT_TRUE(m_QL.OpenPerformanceListFile(false, &m_App, &lists, true, 0, 0));
    EXPECT_EQ(0, lists.List().GetCount());
}

TEST_F(UpsWithArranger, TheArrangersOwnListTellsThatItCannotTravelOverMidi)
{
    MakeModel(m_QL, INSTRUMENT_QL_4M);
    const std::string good = m_Folder.File("Live.ups");
    WriteBytes(good, UpsFile(1252, 2, 2));
    m_App.m_OpenAnswers.push_back({good});
    m_App.m_NoticeAnswer = 2;
    // With nullptr for the lists the instrument's own list is filled, and the notice about the
    // manual transfer appears.
    ASSERT_FALSE(m_QL.OpenPerformanceListFile(false, &m_App, nullptr, false, 1, 0));
    EXPECT_EQ(2, m_QL.m_PerformanceLists.List().GetCount());
    ASSERT_EQ(1u, m_App.Boxes().size());
    EXPECT_NE(std::string::npos, m_App.Boxes()[0].text.find("VEXA loaded successfully the performance list\n\"" + good));
    EXPECT_NE(std::string::npos, m_App.Boxes()[0].text.find("\"Live.ups\"\nmanually into the QL"));
    EXPECT_EQ((std::vector<int>{5}), m_App.Notices());
    EXPECT_EQ((std::vector<std::string>{"4|" + good}), m_App.Take(m_App.m_Folders));
    // Confirmed, but the read of the names does not start: the list is dropped.
    m_App.m_OpenAnswers.push_back({good});
    m_App.m_NoticeAnswer = 1;
    m_App.m_RequestAnswer = 0;
    EXPECT_TRUE(m_QL.OpenPerformanceListFile(false, &m_App, nullptr, false, 0, 0));
    EXPECT_EQ(0, m_QL.m_PerformanceLists.List().GetCount());
}

TEST_F(UpsWithArranger, SavingAsksForTheFileAndWritesTheModelsHeader)
{
    MakeModel(m_QL, INSTRUMENT_QL_6);
    CPerformanceList& list = m_QL.m_PerformanceLists.List();
    ASSERT_EQ(0, list.InsertPerformance("One", nullptr, nullptr, nullptr, INSERT_AT_TAIL, 0, &m_App));
    const std::string path = m_Folder.File("Saved.ups");
    m_App.m_SaveAnswers.push_back(path);
    m_QL.SavePerformanceListFile(true, &m_App, nullptr);
    const std::vector<BYTE> bytes = ReadBytes(path);
    ASSERT_EQ(32u + 1798, bytes.size());
    // 1798 is 0x0706, and the high byte is stored less one, so both bytes are 6.
    EXPECT_EQ(6, bytes[30]);
    EXPECT_EQ(6, bytes[31]);
    EXPECT_EQ(std::string("PRFS_QL4Ver01.00PERF"), std::string(bytes.begin(), bytes.begin() + 20));
    EXPECT_FALSE(list.IsModified());
    EXPECT_STREQ(path.c_str(), list.GetPath());
}

TEST_F(UpsWithArranger, ExportingAPerformanceWritesItAloneAndNeverOverItsList)
{
    MakeModel(m_QL, INSTRUMENT_QL_4M);
    const std::string source = m_Folder.File("Source.ups");
    WriteBytes(source, UpsFile(1252, 3, 3));
    CPerformanceList& list = m_QL.m_PerformanceLists.List();
    ASSERT_EQ(0, list.ReadFile(source.c_str(), false, false, nullptr, true, &m_App));
    const std::vector<BYTE> before = ReadBytes(source);
    // The list's own file is refused.
    m_App.m_SaveAnswers.push_back(source);
    // Writing one performance over the list's own file would destroy the others, so the call
    // returns 1 and the file stays as it was.
    EXPECT_EQ(1, list.ExportPerformance(1, &m_QL, &m_App));
    EXPECT_EQ(before, ReadBytes(source));
    // Another file gets the chosen performance, not the first.
    const std::string single = m_Folder.File("Single.ups");
    m_App.m_SaveAnswers.push_back(single);
    EXPECT_EQ(0, list.ExportPerformance(1, &m_QL, &m_App));
    CPerformanceList check;
    m_QL.InitPerformanceRecordFormat(&check, &m_App);
    ASSERT_EQ(0, check.ReadFile(single.c_str(), false, false, nullptr, true, &m_App));
    ASSERT_EQ(1, check.GetCount());
    // The marker is 1 for the second record; 0 would mean that the first one had been written.
    EXPECT_EQ(1, check.GetRecord(0)->Bytes[300]);
    // The list keeps pointing to its source file after the export.
    EXPECT_STREQ(source.c_str(), list.GetPath());
}

} // namespace
