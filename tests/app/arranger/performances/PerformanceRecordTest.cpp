// Performance records from the arranger model: the current set-up as a new performance, records
// that play a style file, one performance loaded, imported, and the text export.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/arranger/CPerformanceLists.h"
#include "app/instruments/CInstrumentPart.h"
#include "tests/app/arranger/ArrangerTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

// Moves performances between a QL 4M instrument model, its record list and files, and checks what
// arrives on the other side. A record is filled either from the model's present state or from a
// style, and is then read through its text fields or at fixed byte offsets. Loading goes the other
// way and writes the record's values into the model. The inherited m_App stands in for the user:
// answers for its dialogs are queued before a call, and the boxes, requests and task state are
// examined after it. Several calls depend on that task state, so tests that change it set it back
// to 1.
class PerformanceRecords : public ArrangerModelTest {
protected:
    void SetUp() override
    {
        // The override hides the base version, so the base set-up has to be called by hand before
        // the model is made.
        ArrangerModelTest::SetUp();
        MakeModel(m_QL, INSTRUMENT_QL_4M);
    }
    CPerformanceList& List() { return m_QL.m_PerformanceLists.List(); }
    std::string Field(const CPerformanceList& list, int i, int kind)
    {
        // The text is copied into a std::string because the CString ends with this function.
        CString text;
        list.GetFieldText(i, &text, kind);
        return text.GetString();
    }
    STYLE_TYPE Style(const char* path, const char* name)
    {
        STYLE_TYPE style;
        StyleInit(&style);
        StyleSetName(&style, name);
        // snprintf cuts a path that is too long for the field and still terminates it.
        std::snprintf(style.Path, sizeof(style.Path), "%s", path);
        style.Tempo = 96;
        style.Numerator = 4;
        style.Denominator = 4;
        style.Category = 3;
        return style;
    }

    TempFolder m_Folder{"records"};
    CInstrumentQL m_QL;
};

TEST_F(PerformanceRecords, AStylePerformanceNamesItsFileWithSlashes)
{
    QL_PERFORMANCE record{};
    STYLE_TYPE style = Style("D:\\Styles\\Pop", "Song1");
    // A known internal selection is made first, so that the check further down can tell whether it
    // was put back.
    m_QL.SelectStyle(4, STYLE_KIND_INTERNAL, false, false, false, &m_App);
    List().SetFieldText(&record, nullptr, PERFORMANCE_FIELD_STYLE);
    m_QL.MakeStylePerformance(&List(), &record, &style, &m_App);
    EXPECT_EQ(std::string("D:/Styles/Pop/Song1.stl"), reinterpret_cast<const char*>(record.Bytes + 715));
    // Numerator 4, denominator 4 and category 3, padded with spaces into one text.
    EXPECT_EQ(std::string(" 4  4  3"), reinterpret_cast<const char*>(record.Bytes + 971));
    EXPECT_EQ(255, record.Bytes[385]);
    // The mask compares the upper six bits; the lower two may have any value.
    EXPECT_EQ(0xFC, record.Bytes[386] & 0xFC);
    EXPECT_EQ('P', record.Bytes[650]);
    EXPECT_EQ(96, record.Bytes[407]);
    // The selection the capture ran with is put back.
    EXPECT_EQ(STYLE_KIND_INTERNAL, m_QL.m_Control.m_SelectedKind);

    // With an empty path the file name stands alone, without a leading slash. The same record is
    // used again, so the shorter text must also end properly over the longer one.
    STYLE_TYPE plain = Style("", "Song1");
    m_QL.MakeStylePerformance(&List(), &record, &plain, &m_App);
    EXPECT_EQ(std::string("Song1.stl"), reinterpret_cast<const char*>(record.Bytes + 715));
}

TEST_F(PerformanceRecords, TheCurrentSetUpGoesToTheTailOfAListOfFour)
{
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(i, List().InsertPerformance(("P" + std::to_string(i)).c_str(), nullptr, nullptr, nullptr,
                                              INSERT_AT_TAIL, 0, &m_App));
    m_QL.SelectStyle(2, STYLE_KIND_INTERNAL, false, false, false, &m_App);
    List().SetSongName("My Song");
    // Position 4 equals the count, so the record is appended. Its default name counts from 1,
    // which makes row 4 "Performance 5".
    EXPECT_EQ(0, List().AddFromCurrentConfiguration(4, &m_QL, false, &m_App));
    ASSERT_EQ(5, List().GetCount());
    EXPECT_EQ("Performance 5 - Current Configuration", Field(List(), 4, PERFORMANCE_FIELD_NAME));
    STYLE_TYPE* style = m_QL.GetStyle(2, STYLE_KIND_INTERNAL);
    EXPECT_EQ(std::string(style->Name) + ".STL", Field(List(), 4, PERFORMANCE_FIELD_STYLE));
    EXPECT_EQ("My Song", Field(List(), 4, PERFORMANCE_FIELD_SONG));
    // Starts as true so that the false expected below can only come from the call.
    bool external = true;
    EXPECT_EQ(style->Number, List().GetStyleIndex(4, &external));
    EXPECT_FALSE(external);
    // Without an instrument, or cancelled in the dialog: 255.
    EXPECT_EQ(255, List().AddFromCurrentConfiguration(4, nullptr, false, &m_App));
    // Position -1 asks for a name first. No answer is prepared, which the fake treats as a cancel,
    // but the request with its proposed name is still recorded.
    EXPECT_EQ(255, List().AddFromCurrentConfiguration(-1, &m_QL, false, &m_App));
    EXPECT_EQ("New Performance", std::string(m_App.Take(m_App.m_NameRequests).at(0).name.GetString()));
}

// Each part's performance patch is the sound it plays: a tone part that reported its sound and has
// none chosen records that one.
TEST_F(PerformanceRecords, EachPartRecordsTheSoundItPlays)
{
    CInstrumentPart* part = m_QL.m_Parts[16];
    const SOUND_TYPE* sound = m_QL.GetSound(5);
    ASSERT_NE(nullptr, sound);
    part->SetReceivedSound(-1, true, false, sound->Patch.Program, sound->Patch.BankMSB, sound->Patch.BankLSB, nullptr,
                           nullptr);
    // Precondition of the test: the reported program and bank numbers must lead back to the same
    // sound entry.
    ASSERT_EQ(sound, m_QL.FindPartSound(16, -1));
    ASSERT_EQ(0, List().AddFromCurrentConfiguration(0, &m_QL, false, &m_App));
    // The patch is kept as bank MSB, bank LSB, program, while SetReceivedSound takes the program
    // first.
    EXPECT_EQ(sound->Patch.BankMSB, part->m_Patch[0]);
    EXPECT_EQ(sound->Patch.BankLSB, part->m_Patch[1]);
    EXPECT_EQ(sound->Patch.Program, part->m_Patch[2]);
}

TEST_F(PerformanceRecords, APerformanceLoadedGivesTheModelItsValues)
{
    List().SetFieldText(List().GetWorkRecord(), "", PERFORMANCE_FIELD_NAME);
    {
        // The inner block limits how long the data stays locked: the lock object is gone before
        // the model is captured.
        auto data = m_QL.LockData();
        m_QL.m_Control.m_Tempo = 133;
        m_QL.m_SplitNote = 60;
    }
    ASSERT_EQ(0, List().AddFromCurrentConfiguration(0, &m_QL, false, &m_App));
    {
        auto data = m_QL.LockData();
        // Both values are moved away from the captured ones, so 133 and 60 can return only through
        // the load.
        m_QL.m_Control.m_Tempo = 90;
        m_QL.m_SplitNote = 40;
    }
    EXPECT_EQ(0, m_QL.LoadPerformance(nullptr, 0, false, &m_App));
    EXPECT_EQ(133, m_QL.m_Control.m_Tempo);
    EXPECT_EQ(60, m_QL.m_SplitNote);
    EXPECT_EQ(1, m_App.GetTaskState());
    // The list has one record, so row 3 does not exist and the answer is 16.
    EXPECT_EQ(16, m_QL.LoadPerformance(nullptr, 3, false, &m_App));
    m_App.SetTaskState(8);
    // The row is valid this time; task state 8 alone makes the load fail with 5.
    EXPECT_EQ(5, m_QL.LoadPerformance(nullptr, 0, false, &m_App));
    m_App.SetTaskState(1);
}

TEST_F(PerformanceRecords, ATextExportThatEndsEarlyStillRestoresTheSetUp)
{
    ASSERT_EQ(0, List().AddFromCurrentConfiguration(0, &m_QL, false, &m_App));
    const std::string path = m_Folder.File("Export");
    m_App.m_SaveAnswers.push_back(path);
    // The counter is sampled before the export, because earlier calls may have caused redraws of
    // their own.
    const int redraws = m_App.m_Redraws.load();
    // One performance that is not there: the export ends with 2.
    EXPECT_EQ(2, List().ExportText(&m_QL, true, 7, true, &m_App));
    EXPECT_EQ(1, m_App.GetTaskState());
    EXPECT_GT(m_App.m_Redraws.load(), redraws);  // the backup was loaded back
    // Not ready: 23, nothing asked.
    m_App.SetTaskState(8);
    EXPECT_EQ(23, List().ExportText(&m_QL, false, -1, true, &m_App));
    m_App.SetTaskState(1);
    // No file chosen: 1.
    EXPECT_EQ(1, List().ExportText(&m_QL, false, -1, true, &m_App));
}

TEST_F(PerformanceRecords, ATextExportWritesEachPerformanceWithItsUnknownBytes)
{
    // The list's path supplies the name proposed in the save dialog: folder and extension are
    // removed, leaving "Gig".
    List().SetPath((m_Folder.File("Gig") + ".ups").c_str());
    ASSERT_EQ(0, List().AddFromCurrentConfiguration(0, &m_QL, false, &m_App));
    ASSERT_EQ(0, List().AddFromCurrentConfiguration(1, &m_QL, false, &m_App));
    m_App.m_SaveAnswers.push_back(m_Folder.File("Gig"));
    // Row -1 without the single-performance switch exports the whole list.
    ASSERT_EQ(0, List().ExportText(&m_QL, false, -1, true, &m_App));
    EXPECT_EQ(std::string("Export Performances|Gig"), m_App.SaveDialogs().back());
    std::ifstream in(m_Folder.File("Gig.csv"));
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find("\n\n\n PERFORMANCE 1: ;;; Performance 1 - Current Configuration"));
    EXPECT_NE(std::string::npos, text.find("\n\n\n PERFORMANCE 2: ;;; Performance 2 - Current Configuration"));
    EXPECT_NE(std::string::npos, text.find("\n\nUNKNOWN DATA\n;Unknown Values [QL 4 and QL 6]:;;"));
    EXPECT_NE(std::string::npos, text.find("; 0 ; Tone Parts (UP1... MBS) ? "));
    // 1227 to 1229 are 18, 52, 1 in a captured record.
    EXPECT_NE(std::string::npos, text.find("; 18; 52; 1\n; ;;;"));
    EXPECT_EQ(1, m_App.GetTaskState());
    const auto progress = m_App.ProgressEvents();
    EXPECT_NE(progress.end(), std::find(progress.begin(), progress.end(), "progress 2/2"));
}

TEST_F(PerformanceRecords, ImportTakesTheFirstPerformanceOfAFile)
{
    // A list of two written by the arranger's own format.
    CPerformanceList source;
    // The list needs its record format before anything is inserted or written.
    m_QL.InitPerformanceRecordFormat(&source, &m_App);
    source.InsertPerformance("First", nullptr, "A.STL", "Song A", INSERT_AT_TAIL, 0, &m_App);
    source.InsertPerformance("Second", nullptr, nullptr, nullptr, INSERT_AT_TAIL, 0, &m_App);
    const std::string path = m_Folder.File("Two.ups");
    ASSERT_EQ(0, source.WriteFile(path.c_str(), &m_QL, &m_App));

    m_App.m_OpenAnswers.push_back({path});
    EXPECT_EQ(0, List().ImportPerformance(&m_App, &m_QL));
    ASSERT_EQ(1, List().GetCount());
    EXPECT_EQ("First", Field(List(), 0, PERFORMANCE_FIELD_NAME));
    EXPECT_EQ("A.STL", Field(List(), 0, PERFORMANCE_FIELD_STYLE));
    ASSERT_EQ(1u, m_App.Boxes().size());
    EXPECT_EQ("Performance list contains\nmore than one performance!\nOnly first performance\nwill be imported.!",
              m_App.Boxes()[0].text);
    // A missing instrument is reported as -8, distinct from the -2 of a cancelled dialog.
    EXPECT_EQ(-8, List().ImportPerformance(&m_App, nullptr));
    // Cancelled: nothing imported, no error boxes.
    EXPECT_EQ(-2, List().ImportPerformance(&m_App, &m_QL));
    // Still the one box from the first import.
    EXPECT_EQ(1u, m_App.Boxes().size());
}

} // namespace
