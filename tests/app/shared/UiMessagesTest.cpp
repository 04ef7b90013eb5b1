// The application's own user-interface thread messages: what each one causes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shared/ThreadMessages.h"
#include "app/shared/UiMessages.h"

namespace {

// A host that writes down each call as one line of text, in order, so that a case compares the
// whole list and an extra call fails too. The test sets what the two getters answer; asking them
// is not written down.
class FakeUiHost : public CUiMessageHost {
public:
    int GetTaskState() override { return taskState; }
    int GetOperationMode() override { return mode; }
    void OnPlayStatus(int status, LPARAM value) override
    {
        calls.push_back("play " + std::to_string(status) + " " + std::to_string(value));
    }
    void RefreshEditorPage(int id, int channel) override
    {
        calls.push_back("editor page " + std::to_string(id) + " " + std::to_string(channel));
    }
    void ReportStatus(const char* text, int textClass, int id, bool flag) override
    {
        // The class comes before the id here, the reverse of PackStatusParam: (2, 3, 1) is written
        // as 3 2 flag. A cleared flag adds no word.
        calls.push_back("status " + std::string(text) + " " + std::to_string(textClass) + " " + std::to_string(id) +
                        (flag ? " flag" : ""));
    }
    void NotifyPartChanged(int id, int part, int subPart, int row) override
    {
        calls.push_back("part " + std::to_string(id) + " " + std::to_string(part) + " " + std::to_string(subPart) +
                        " " + std::to_string(row));
    }
    void SoundScanStep(int create) override { calls.push_back("scan step " + std::to_string(create)); }
    void OnLookUpTableChanged(int id) override { calls.push_back("tables " + std::to_string(id)); }

    int taskState = 1;
    int mode = 5;
    std::vector<std::string> calls;
};

TEST(UiMessages, EachMessageCausesItsCall)
{
    struct Case {
        const char* name;
        int mode;
        int taskState;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        const char* text;
        std::vector<std::string> calls;
    };
    // Play status passes in modes 5 and 2, not in 1 and 6, and of wParam 0x32 only the 2 arrives.
    // In a part change the low 16 bits of lParam are the part and those above them the row: 17 | 7
    // << 16 gives part 17, row 7, and 0xFFF0000 gives row 4095. Ids and sub-parts travel in an
    // unsigned wParam, so -101 and -1 must get their sign back. A step counts with wParam 1 and
    // not with 2; its lParam is handed on as the create argument.
    const Case cases[] = {
        {"play status in the song editor", 5, 1, TM_UI_PLAY_STATUS, 0x32, 960, nullptr, {"play 2 960"}},
        {"play status in the style editor", 2, 1, TM_UI_PLAY_STATUS, 0x1, 0, nullptr, {"play 1 0"}},
        {"play status in a live mode changes nothing", 1, 1, TM_UI_PLAY_STATUS, 0x1, 0, nullptr, {}},
        {"play status in mode 6", 6, 1, TM_UI_PLAY_STATUS, 0x1, 0, nullptr, {}},
        {"program change sent", 5, 1, TM_UI_PROGRAM_CHANGE_SENT, 9, 1, nullptr, {"editor page 1 9"}},
        {"status line", 5, 1, TM_UI_STATUS_TEXT, PackStatusParam(2, 3, 1), 0, "Connected", {"status Connected 3 2 flag"}},
        {"status line of a controller", 5, 1, TM_UI_STATUS_TEXT, PackStatusParam(-101, 2, 0), 0, "Keys",
         {"status Keys 2 -101"}},
        {"no status line while closing", 5, 11, TM_UI_STATUS_TEXT, PackStatusParam(2, 3, 1), 0, "late", {}},
        {"part changed", 5, 1, TM_UI_PART_CHANGED, PartChangedWParam(1, 3), 17 | 7 << 16, nullptr, {"part 1 17 3 7"}},
        {"part changed of a controller: the id keeps its sign", 5, 1, TM_UI_PART_CHANGED, PartChangedWParam(-101, 0),
         2 | 128 << 16, nullptr, {"part -101 2 0 128"}},
        {"a new sub-part (made by a program change)", 5, 1, TM_UI_PART_CHANGED, PartChangedWParam(-1, 2),
         4 | PART_CHANGED_NEW_SUB_PART, nullptr, {"part -1 4 2 128"}},
        {"a flag change", 5, 1, TM_UI_PART_CHANGED, PartChangedWParam(0, 1), 3 | 0xFFF0000, nullptr,
         {"part 0 3 1 4095"}},
        {"no sub-part keeps its sign", 5, 1, TM_UI_PART_CHANGED, PartChangedWParam(1, -1), 6, nullptr,
         {"part 1 6 -1 0"}},
        {"look-up tables of a controller changed", 5, 1, TM_UI_LUT_CHANGED, LutChangedWParam(-102, 3), 1, nullptr,
         {"tables -102"}},
        {"sound scan step", 5, 1, TM_UI_STEP, 1, 0, nullptr, {"scan step 0"}},
        {"the first step may open the file", 5, 1, TM_UI_STEP, 1, 1, nullptr, {"scan step 1"}},
        {"other step values", 5, 1, TM_UI_STEP, 2, 0, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUiHost host;
        host.mode = c.mode;
        host.taskState = c.taskState;
        // True means that the message is known, not that it did something: a play status in mode 1
        // and a status text in task state 11 return it with no call made.
        EXPECT_TRUE(HandleUiMessage(&host, c.message, c.wParam, c.lParam, c.text));
        EXPECT_EQ(c.calls, host.calls);
    }
    FakeUiHost host;
    // False comes back for a message that is not handled here, and for a known one when there is
    // no host.
    EXPECT_FALSE(HandleUiMessage(&host, TM_UI_PORT_STATUS, 0, 0, nullptr));
    EXPECT_FALSE(HandleUiMessage(nullptr, TM_UI_STEP, 1, 0, nullptr));
}

} // namespace
