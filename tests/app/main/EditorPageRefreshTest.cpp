// The editor page of the arranger (its song parts in the song editor, its style mixer in the style
// editor) in the started program is redrawn at the display timer's turn when a program change went
// out to the arranger; loading a song brings the closed page back.
#include <gtest/gtest.h>

#include <vector>

#include <QEvent>
#include <QPointer>
#include <QThread>

#include "app/arranger/ArrangerPages.h"
#include "app/main/CAppCommands.h"
#include "app/shared/OperationMode.h"
#include "app/shared/CommandIds.h"
#include "app/shared/ThreadMessages.h"
#include "app/songs/CEditorPlayer.h"
#include "app/ui/panel/CMiruvoDoc.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "platform/base/Clock.h"
#include "suite/CSongMIDI.h"
#include "tests/app/main/ArrangerProgram.h"

namespace {

using Bytes = std::vector<BYTE>;

// An editor mode and the arranger's subpage that is its editor page.
struct EDITOR_PAGE {
    int Mode;
    int Subpage;
};

class EditorPageRefreshTest : public ArrangerProgramTest, public ::testing::WithParamInterface<EDITOR_PAGE> {
protected:
    int StartMode() const override { return GetParam().Mode; }
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_App->m_App.OnDisplayTimer();
            Settle();
        }
    }
};

} // namespace

TEST_P(EditorPageRefreshTest, AProgramChangeSentRedrawsTheEditorPage)
{
    CPanelWindows* panels = m_App->GetCommands()->GetPanels();
    panels->OpenInstrumentPage(INSTRUMENT_QL_4M, VIEW_KIND_INSTRUMENT_PAGE, GetParam().Subpage, -1);
    Settle();
    CMiruvoView* view =
        panels->FindInstrumentView(INSTRUMENT_QL_4M, VIEW_KIND_INSTRUMENT_PAGE, GetParam().Subpage, -1);
    ASSERT_NE(nullptr, view);
    view->parentWidget()->resize(1300, 900);
    // The page settles: a round of the display timer draws nothing more.
    Ticks(3 * kDisplayRound);
    PaintCounter paints(view->viewport());
    Ticks(kDisplayRound);
    ASSERT_EQ(0, paints.Count());

    // The output thread sends a program change (as a song's playback or THRU hands it one).
    m_QL.ClearTrace();
    ASSERT_TRUE(QL().PostToOutput(TM_OUT_SHORT_MESSAGE, OUT_MESSAGE_PROGRAM_MADE | 2, 0x05C1));
    ASSERT_TRUE(m_QL.WaitForTrace(1));
    EXPECT_EQ((std::vector<Bytes>{{0xC1, 0x05}}), m_QL.Received());
    Ticks(kDisplayRound);
    EXPECT_GT(paints.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorPageRefreshTest,
                         ::testing::Values(EDITOR_PAGE{OPERATION_MODE_SONG_EDITOR, ARRANGER_PAGE_SONG_PARTS},
                                           EDITOR_PAGE{OPERATION_MODE_STYLE_EDITOR, ARRANGER_PAGE_STYLE_MIXER}),
                         [](const ::testing::TestParamInfo<EDITOR_PAGE>& info) {
                             return info.param.Mode == OPERATION_MODE_SONG_EDITOR ? "Songs" : "Styles";
                         });

namespace {

class SongEditorPageTest : public ArrangerProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SONG_EDITOR; }
};

} // namespace

// Loading a song brings back the song editor's page (the arranger's song parts) the user closed.
TEST_F(SongEditorPageTest, LoadingASongBringsBackTheClosedEditorPage)
{
    CPanelWindows* panels = m_App->GetCommands()->GetPanels();
    auto page = [&] {
        return panels->FindInstrumentView(INSTRUMENT_QL_4M, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_SONG_PARTS, -1);
    };
    while (CMiruvoView* open = page()) {
        panels->CloseDocument(dynamic_cast<CMiruvoDoc*>(open->GetDocument()));
        Settle();
    }
    ASSERT_EQ(nullptr, page());
    CSongMIDI file;
    CEventMIDI note;
    note.m_Status = 0x90;
    note.m_Data1 = 60;
    note.m_Data2 = 100;
    file.m_Tracks[1].m_EventList.AddTail(note);
    CString base = m_Vexa.World().File("Tune").c_str();
    ASSERT_EQ(0, file.Write(&base, 1, false));
    m_Vexa.World().FileDialogs().PushChoice(m_Vexa.World().File("Tune") + ".mid");
    m_Vexa.World().Modals().PushClick(IDOK);  // the original instrument, if asked
    Command(ID_SONG_LOAD);
    ASSERT_NE(nullptr, m_App->m_App.m_EditorPlayer.GetSong());
    EXPECT_NE(nullptr, page());
}
