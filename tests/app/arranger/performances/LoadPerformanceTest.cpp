// One performance of a list into the arranger model: the refusals, a performance of the fixture
// list with the operation-mode questions, the arranger type the performance names (and the notices
// when it cannot be set), the patches into the input thread's tables, and the operation modes the
// performance and style editors need.
#include <gtest/gtest.h>

#include <string>

#include "app/arranger/CPerformanceLists.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/shared/OperationMode.h"
#include "app/shared/TaskState.h"
#include "platform/base/MessageBox.h"
#include "tests/app/arranger/ArrangerTestSupport.h"

namespace {

// The directory is a macro the build has to define. The tests rely on the file's order: index 1 is
// linked to a song and index 2 to a style.
const std::string kFixture = std::string(VEXA_PERFORMANCE_FIXTURES) + "/ThreeQL4m.ups";

// Starts each test with a QL 4M model and an empty list in that model's record format, which
// ReadFixture or OneRecord then fills.
class LoadPerformance : public ArrangerModelTest {
protected:
    void SetUp() override
    {
        ArrangerModelTest::SetUp();
        MakeModel(m_QL, INSTRUMENT_QL_4M);
        // The list needs its record format before records are read or inserted.
        m_QL.InitPerformanceRecordFormat(&m_List, &m_App);
    }
    // The count is checked because the tests use indices 0 to 2 as present and 3 as the first one
    // missing.
    void ReadFixture()
    {
        ASSERT_EQ(0, m_List.ReadFile(kFixture.c_str(), false, false, nullptr, true, &m_App));
        ASSERT_EQ(3, m_List.GetCount());
    }
    // A list of one record whose bytes are these (the rest 0).
    void OneRecord(std::initializer_list<std::pair<int, int>> bytes)
    {
        QL_PERFORMANCE record{};
        for (auto [position, value] : bytes)
            record.Bytes[position] = static_cast<BYTE>(value);
        // Clearing first and setting the format again lets one test call this repeatedly, with its
        // record at index 0 each time.
        m_List.Clear(nullptr);
        m_QL.InitPerformanceRecordFormat(&m_List, &m_App);
        ASSERT_GE(m_List.InsertPerformance("One", &record, nullptr, nullptr, INSERT_AT_TAIL, 0, &m_App), 0);
    }
    // Copies the text of each box shown so far, oldest first. Boxes pile up over a test, so
    // callers look at back() for the latest or compare counts.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : m_App.Boxes())
            texts.push_back(box.text);
        return texts;
    }

    CInstrumentQL m_QL;
    CPerformanceList m_List;
};

TEST_F(LoadPerformance, RefusalsHaveTheirCodesAndMessages)
{
    ReadFixture();
    CPerformanceList empty;
    struct Case {
        CPerformanceList* list;
        int index;
        int taskState;
        int code;
        const char* text;
    };
    // The empty list is asked for index 0, which it does not have either, yet code 9 comes back:
    // emptiness is tested before the index. Index 3 is one past the last record. The last row has
    // a valid list and index, so only the task state 5 can refuse it.
    const Case cases[] = {
        {&empty, 0, 1, 9, "Performance list is empty. It is not\npossible to start the requested data transfer!"},
        {&m_List, 3, 1, 16, "Selected performance not found. It is not\npossible to start the requested data transfer!"},
        {&m_List, -1, 1, 16, "Selected performance not found. It is not\npossible to start the requested data transfer!"},
        {&m_List, 0, 5, 5, "Due to other tasks already running it is not\npossible to start the requested data transfer!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        m_App.SetTaskState(c.taskState);
        EXPECT_EQ(c.code, m_QL.LoadPerformance(c.list, c.index, false, &m_App));
        EXPECT_EQ(c.text, Texts().back());
        // A refused load must leave the task state as it found it, above all when that state
        // belongs to another running task.
        EXPECT_EQ(c.taskState, m_App.GetTaskState());
    }
}

TEST_F(LoadPerformance, AFixturePerformanceTakesItsStyleAndTempoAndAsksForTheSongsMode)
{
    ReadFixture();
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);  // a style mode
    m_App.m_BoxAnswers.push_back(IDNO);         // the song's mode is not taken
    // Declining the mode change does not stop the load: the result is still 0, and the style and
    // tempo are taken.
    ASSERT_EQ(0, m_QL.LoadPerformance(&m_List, 1, true, &m_App));
    EXPECT_EQ(TASK_READY, m_App.GetTaskState());
    {
        // The lock ends with this block, before the next load starts.
        auto data = m_QL.LockData();
        STYLE_TYPE* style = m_QL.m_Control.GetSelectedStyle(&m_QL);
        ASSERT_NE(nullptr, style);
        EXPECT_EQ(STYLE_KIND_INTERNAL, m_QL.m_Control.m_SelectedKind);
        EXPECT_EQ(301, style->Number);
        EXPECT_EQ(121, m_QL.m_Control.m_Tempo);
    }
    // Song linked, style mode 1: the question names mode 4.
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(std::string("The selected performance is linked to the song\n\"Song 2\".\nBut currently VEXA is in a style "
                          "based operation mode.\nDo you want to change the operation mode of VEXA to ") +
                  OperationModeTable[4].Name + "?",
              texts[0]);
    EXPECT_TRUE(m_App.m_ModesSelected.empty());

    // In a song mode the style's question follows; Yes selects mode 0.
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_SONGS_INSTRUMENT);
    m_App.m_BoxAnswers.push_back(IDYES);
    ASSERT_EQ(0, m_QL.LoadPerformance(&m_List, 2, true, &m_App));
    // The box of the first load is still in the list, so the new question is the last text.
    EXPECT_NE(std::string::npos, Texts().back().find("The selected performance is linked to the style\n\"Pop/Groove2.STL\"."));
    EXPECT_NE(std::string::npos, Texts().back().find(std::string("VEXA to ") + OperationModeTable[0].Name + "?"));
    EXPECT_EQ(std::vector<int>{0}, m_App.m_ModesSelected);
}

TEST_F(LoadPerformance, WithoutTheInputThreadNothingIsLoaded)
{
    ReadFixture();
    // Kept so that the same thread can be handed back at the end of the test.
    CInputMIDI* input = m_QL.GetInputThread();
    m_QL.ReleaseInputThread(input);
    EXPECT_EQ(1, m_QL.LoadPerformance(&m_List, 0, false, &m_App));
    EXPECT_EQ("Error while loading performance!", Texts().back());
    // The failed load still returns the task state to ready, so a later transfer is not refused as
    // busy.
    EXPECT_EQ(TASK_READY, m_App.GetTaskState());
    m_QL.SetInputThread(input);
}

TEST_F(LoadPerformance, TheArrangerTypeIsTakenOrTheUserIsTold)
{
    // Bytes 638 (bit 2) and 640, 675 clear: only "Intelligent" (7) is a candidate.
    struct Case {
        int fixedByte;   // byte 642
        int modeBefore;  // -1 none
        bool messages;
        int modeAfter;
        const char* text;  // null: no box
    };
    // With byte 642 clear the type is taken, so 2 becomes 7. With 0x80 the result depends on the
    // mode before. None (-1) takes 7; 7 stays, but the user is asked to select it at the
    // instrument; 2 stays, because the record fits both types, and the box names the two. The last
    // row turns messages off: same mode, no box.
    const Case cases[] = {
        {0x00, 2, true, 7, nullptr},
        {0x80, -1, true, 7, nullptr},
        {0x80, 7, true, 7,
         "Arranger type saved in performance\ncannot be sent via MIDI. \nPlease select the arranger type\n\"Intelligent\" "
         "manually at the QL!"},
        {0x80, 2, true, 2,
         "Arranger type saved in performance\nis not unique.\nEither \"Pianist 2\" or \"Intelligent\".\nPlease select "
         "manually at the QL!"},
        {0x80, 2, false, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fixedByte << " " << c.modeBefore << " " << c.messages);
        OneRecord({{638, 0x04}, {642, c.fixedByte}});
        {
            auto data = m_QL.LockData();
            m_QL.m_Control.m_ArrangerMode = c.modeBefore;
        }
        // The boxes of earlier rows are still there, so a new one shows only as a rise in the
        // count.
        const size_t before = m_App.Boxes().size();
        ASSERT_EQ(0, m_QL.ApplyPerformance(&m_List, 0, &m_App, c.messages));
        // Taken after the apply has returned and held to the end of the row.
        auto data = m_QL.LockData();
        EXPECT_EQ(c.modeAfter, m_QL.m_Control.m_ArrangerMode);
        if (c.text) {
            ASSERT_EQ(before + 1, m_App.Boxes().size());
            EXPECT_EQ(c.text, m_App.Boxes().back().text);
        } else {
            EXPECT_EQ(before, m_App.Boxes().size());
        }
    }
    // The list holds one record, so 1 is just past its end.
    EXPECT_EQ(1, m_QL.ApplyPerformance(&m_List, 1, &m_App, true));
    EXPECT_EQ(1, m_QL.ApplyPerformance(&m_List, -1, &m_App, true));
}

TEST_F(LoadPerformance, ACompletePatchGoesIntoTheInputThreadsTable)
{
    ReadFixture();
    ASSERT_EQ(0, m_QL.ApplyPerformance(&m_List, 0, &m_App, false));
    // Every part whose patch the record completes has it in its table's default sub-table.
    int checked = 0;
    for (int p = 0; p < m_QL.m_PartCount; ++p) {
        if (!m_QL.m_Parts[p])
            continue;
        const BYTE* patch = m_QL.m_Parts[p]->m_Patch;
        // A byte above 127 marks a patch the record did not complete, and such a part is passed
        // over.
        if (patch[0] > 127 || patch[1] > 127 || patch[2] > 127)
            continue;
        PART_LUT* lut = m_QL.m_Parts[p]->GetPartLut();
        ASSERT_NE(nullptr, lut);
        CPartLutLock lock(lut);
        MIDI_PATCH_TYPE stored{};
        SubPartLutGetPatch(&lut->DefaultSubPart, &stored, true);
        // The ID packs the bytes out of order: patch[2] lowest, patch[0] in bits 8 to 15, patch[1]
        // in bits 16 to 23. A patch of 1, 2, 3 gives 3 + 256 + 131072 = 131331.
        EXPECT_EQ(patch[2] | patch[0] << 8 | patch[1] << 16, stored.ID) << "part " << p;
        ++checked;
    }
    // Without this the test would pass even if each part had been skipped.
    EXPECT_GT(checked, 0);
}

TEST_F(LoadPerformance, EditorModes)
{
    struct Case {
        int mode;
        std::vector<int> modeAnswers;  // the operation-mode dialog
        int box;                       // the request's OK/Cancel
        bool result;
        int modeAfter;
        bool changed;
        size_t modeChanges;  // times the mode-changes dialog opened
    };
    // Modes 0 and 4 serve as they are. Modes 2 and 5 are accepted too, but the mode-changes dialog
    // opens once. Modes 6 and 7 need another mode, so a box asks first; Cancel, or closing the
    // mode dialog, returns false and keeps the mode. In the last row the dialog answers 8 and then
    // 3: 8 is not accepted, the dialog comes again, and 3 is taken.
    const Case cases[] = {
        {0, {}, 0, true, 0, false, 0},
        {4, {}, 0, true, 4, false, 0},
        {2, {}, 0, true, 2, false, 1},
        {5, {}, 0, true, 5, false, 1},
        {6, {}, IDCANCEL, false, 6, false, 0},
        {6, {}, IDOK, false, 6, false, 0},  // the dialog closed without a mode
        {7, {8, 3}, IDOK, true, 3, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        m_App.m_Settings.m_OperationMode.store(c.mode);
        // Assigning replaces answers an earlier row may have left unused.
        m_App.m_ModeAnswers.assign(c.modeAnswers.begin(), c.modeAnswers.end());
        // A 0 stands for a row in which no box is expected, so no answer is queued.
        if (c.box)
            m_App.m_BoxAnswers.push_back(c.box);
        m_App.m_ModeChangesOpened.clear();
        // Starts as the opposite of the expected value, so the call has to write it even when
        // nothing changed.
        bool changed = !c.changed;
        EXPECT_EQ(c.result, m_QL.EnsurePerformanceEditorMode(&m_App, &changed));
        EXPECT_EQ(c.modeAfter, m_App.m_Settings.m_OperationMode.load());
        EXPECT_EQ(c.changed, changed);
        EXPECT_EQ(c.modeChanges, m_App.m_ModeChangesOpened.size());
    }
    // The style editor needs mode 2.
    bool changed = false;
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLE_EDITOR);
    m_App.m_ModeChangesOpened.clear();
    EXPECT_TRUE(m_QL.EnsureStyleEditorMode(&m_App, &changed));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(m_App.m_ModeChangesOpened.empty());
    // Here the opened dialog does count as a change, unlike modes 2 and 5 in the table above. The
    // recorded entry is the mode it was opened for.
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_INSTRUMENT);
    EXPECT_TRUE(m_QL.EnsureStyleEditorMode(&m_App, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(std::vector<int>{2}, m_App.m_ModeChangesOpened);
}

} // namespace
