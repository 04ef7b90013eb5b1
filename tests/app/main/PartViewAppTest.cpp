// The Part View of the started program follows the parts: tone sounds the arranger reports, a sound
// and a channel chosen on a part's Main page show in the part's row once the display timer has run,
// as a rebuild of the pane would show them; made to float, it is minimised apart from the main
// window, and on X11 it is a window of its own for the window manager too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QThread>
#include <QTreeWidgetItem>
#include <QWindow>

#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundRecord.h"
#include "app/main/CAppCommands.h"
#include "app/shared/OperationMode.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CViewTree.h"
#include "app/ui/views/ViewWords.h"
#include "platform/base/Clock.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/BothInstrumentsProgram.h"
#include "tests/app/main/ChildProgram.h"
#include "tests/app/main/GmDrumSong.h"
#include "tests/app/main/SoundModuleProgram.h"
#include "tests/app/main/XServer.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

constexpr int kUp1 = 16;  // the first tone part
constexpr int kBass = 1;

class PartViewAppTest : public ArrangerProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SONGS_THRU; }

    // The text of a part's row in the Part View.
    std::string Row(int part)
    {
        CPartView* pane = Frame()->GetPartView();
        const DWORD word = CPartView::MakeItemData(part, -1, INSTRUMENT_QL_4M, PART_NODE_PART, nullptr);
        QTreeWidgetItem* item = pane->GetTree()->FindItem(word);
        return item ? item->text(0).toStdString() : std::string();
    }
    // Ticks the display timer for at most one round of its jobs (every job once) until the part's
    // row satisfies the condition.
    bool RowWithinOneRound(int part, const std::function<bool(const std::string&)>& condition)
    {
        for (int tick = 0; tick < kDisplayRound && !condition(Row(part)); ++tick) {
            m_App->m_App.OnDisplayTimer();
            Settle();
        }
        return condition(Row(part));
    }
    static bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
    // The row as a rebuild of the pane shows it.
    std::string RebuiltRow(int part)
    {
        Frame()->GetPartView()->FillPartView();
        return Row(part);
    }
    CMiruvoView* OpenMainPage(int part)
    {
        CPanelWindows* panels = m_App->GetCommands()->GetPanels();
        panels->OpenInstrumentPage(INSTRUMENT_QL_4M, VIEW_KIND_PART_MAIN, part, -1);
        Settle();
        CMiruvoView* view = panels->FindInstrumentView(INSTRUMENT_QL_4M, VIEW_KIND_PART_MAIN, part, -1);
        if (view) {
            view->parentWidget()->resize(1300, 900);
            view->BindPage();
        }
        return view;
    }
};

} // namespace

TEST_F(PartViewAppTest, ThePartRowsFollowTheArrangerAndThePanel)
{
    CInstrumentQL& ql = QL();
    ASSERT_FALSE(Row(kUp1).empty());
    ASSERT_FALSE(Row(kBass).empty());
    // The panes settle first.
    for (int i = 0; i < 20; ++i) {
        m_App->m_App.OnDisplayTimer();
        Settle();
    }

    // Tone sounds reported by the arranger: a sound the part does not have yet.
    const std::string before = Row(kUp1);
    int number = 1;
    CString name;
    for (; number < 200; ++number) {
        const SOUND_TYPE* sound = ql.GetSoundByNumber(number);
        if (!sound)
            continue;
        RecordGetName(sound, &name);
        if (!name.IsEmpty() && !Contains(before, std::string(": ") + name.GetString()))
            break;
    }
    ASSERT_LT(number, 200);
    std::array<int, 8> numbers;
    numbers.fill(number);
    ASSERT_TRUE(m_QL.PanelSendToneSounds(numbers));
    // The reply taken into UP 1's table.
    const int key = ql.GetSoundByNumber(number)->Patch.ID;
    PART_LUT* lut = ql.m_Parts[kUp1]->GetPartLut();
    ASSERT_NE(nullptr, lut);
    auto taken = [&] {
        CPartLutLock lock(lut);
        return lut->DefaultSubPart.DefinedKey == key;
    };
    const DWORD deadline = timeGetTime() + 10000;
    while (!taken() && timeGetTime() < deadline) {
        Settle();
        QThread::msleep(5);
    }
    ASSERT_TRUE(taken());
    const std::string sound = std::string(": ") + name.GetString();
    EXPECT_TRUE(RowWithinOneRound(kUp1, [&](const std::string& row) { return Contains(row, sound); }))
        << before << " -> " << Row(kUp1) << ", not " << sound;
    GrabWindow(Frame()->GetPartView(), "part-view-tone-sounds");

    EXPECT_EQ(Row(kUp1), RebuiltRow(kUp1));

    // A sound of BASS's list chosen on its Main page: the third of the first column.
    CMiruvoView* view = OpenMainPage(kBass);
    ASSERT_NE(nullptr, view);
    const std::string unchosen = Row(kBass);
    PanelClick(view, 173 + 20, 88 + 34 * 2 + 10);
    Settle();
    // The row changed, as a rebuilt pane shows it.
    EXPECT_TRUE(RowWithinOneRound(kBass, [&](const std::string& row) { return row != unchosen; })) << unchosen;
    const std::string chosen = Row(kBass);
    EXPECT_EQ(chosen, RebuiltRow(kBass));
    GrabWindow(Frame()->GetPartView(), "part-view-main-page-sound");

    // BASS's channel chosen on its Main page.
    const int channel = ql.m_Parts[kBass]->GetRxChannel() == 4 ? 5 : 4;
    const std::string item = channel + 1 < 10 ? "0" + std::to_string(channel + 1) : std::to_string(channel + 1);
    PanelPress(view, 260, 42);
    QMenu* menu = view->GetOpenMenu();
    PanelRelease(view, 260, 42);
    QAction* action = PanelMenuItem(menu, QString::fromStdString(item));
    ASSERT_NE(nullptr, action);
    action->trigger();
    menu->close();
    Settle();
    EXPECT_EQ(channel, ql.m_Parts[kBass]->GetRxChannel());
    const std::string shown = "(Ch " + std::to_string(channel + 1) + "):";
    EXPECT_TRUE(RowWithinOneRound(kBass, [&](const std::string& row) { return Contains(row, shown); }))
        << Row(kBass) << ", not " << shown;
    EXPECT_EQ(Row(kBass), RebuiltRow(kBass));
    GrabWindow(Frame()->GetPartView(), "part-view-channel");
}

// The Part View made to float is a window of its own: minimised, it goes alone and the main window
// stays; docked again it is in the main window.
TEST_F(PartViewAppTest, TheFloatingPartViewIsMinimisedAlone)
{
    CPartView* pane = Frame()->GetPartView();
    ASSERT_TRUE(Frame()->isVisible());
    pane->setFloating(true);
    pane->ShowPane(TRUE, FALSE, FALSE);
    Settle();
    ASSERT_TRUE(pane->IsFloating());
    ASSERT_NE(nullptr, pane->windowHandle());
    EXPECT_EQ(nullptr, pane->windowHandle()->transientParent());
    EXPECT_EQ(Qt::Window, pane->windowType());
    GrabWindow(pane, "part-view-floating");
    pane->showMinimized();
    Settle();
    EXPECT_TRUE(pane->isMinimized());
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_FALSE(Frame()->isMinimized());
    pane->showNormal();
    pane->setFloating(false);
    Settle();
    EXPECT_TRUE(pane->IsDocked());
    EXPECT_TRUE(PaneShown(pane));
}

namespace {

// Set in the environment of the child that runs on the X server of PartViewOnX11.
constexpr const char* kX11ChildSetting = "VEXA_TEST_X11_CHILD";
// Bound against a hang only: of the child's run.
constexpr auto kX11ChildBound = std::chrono::seconds(180);

// What xprop tells of the window's properties.
std::string WindowProperties(WId window, const char* properties)
{
    return CommandOutput("xprop -id " + std::to_string(window) + " " + properties);
}

// The child: the program on the X server, its Part View made to float.
class PartViewX11Child : public PartViewAppTest {
protected:
    void SetUp() override
    {
        if (!std::getenv(kX11ChildSetting))
            GTEST_SKIP() << "runs only as the child of PartViewOnX11.TheFloatingPartViewIsAWindowOfItsOwn";
        // The program's world chose the offscreen windows; the child's are the X server's.
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        PartViewAppTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    }
};

} // namespace

// What the window manager reads of the floating pane: no window it is transient for (the main
// window, or the program's group leader, with which the manager minimises its transients) and the
// type of a normal window, not a utility one.
TEST_F(PartViewX11Child, TheFloatingPaneIsANormalWindowTransientForNone)
{
    CPartView* pane = Frame()->GetPartView();
    pane->setFloating(true);
    pane->ShowPane(TRUE, FALSE, FALSE);
    ASSERT_TRUE(SettleUntil([&] { return pane->IsFloating() && pane->isVisible(); }));
    const WId window = pane->winId();
    ASSERT_NE(window, Frame()->winId());
    std::string properties;
    // Qt writes the properties as it shows the window and sends them with its next flush.
    EXPECT_TRUE(SettleUntil([&] {
        properties = WindowProperties(window, "WM_TRANSIENT_FOR _NET_WM_WINDOW_TYPE");
        return properties.find("_NET_WM_WINDOW_TYPE(ATOM)") != std::string::npos;
    })) << properties;
    EXPECT_NE(properties.find("WM_TRANSIENT_FOR:  not found"), std::string::npos) << properties;
    EXPECT_NE(properties.find("_NET_WM_WINDOW_TYPE_NORMAL"), std::string::npos) << properties;
    EXPECT_EQ(properties.find("_NET_WM_WINDOW_TYPE_UTILITY"), std::string::npos) << properties;
    GrabWindow(pane, "part-view-floating-x11");
    // Docked again, it is in the main window.
    pane->setFloating(false);
    Settle();
    EXPECT_TRUE(pane->IsDocked());
    EXPECT_TRUE(PaneShown(pane));
}

// The floating Part View under X11 (a child of this test on an X server of its own): the window
// manager is told nothing that ties the pane to the main window.
TEST(PartViewOnX11, TheFloatingPartViewIsAWindowOfItsOwn)
{
    if (std::getenv(kX11ChildSetting))
        GTEST_SKIP() << "the child runs its own case only";
    if (OnPath("xprop").empty())
        GTEST_SKIP() << "xprop is not installed";
    XServer server;
    const std::string reason = server.Start();
    if (!reason.empty())
        GTEST_SKIP() << "no X server: " << reason;
    const XChildLeaks leaks;
    ASSERT_TRUE(leaks.Made());
    ChildProgram child;
    ASSERT_TRUE(child.Start({"/proc/self/exe", "--gtest_filter=PartViewX11Child.*"},
                            {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb", std::string(kX11ChildSetting) + "=1",
                             leaks.Setting()}));
    const ChildProgram::End end = child.Wait(kX11ChildBound);
    ASSERT_TRUE(end.ended) << "the child hangs";
    EXPECT_TRUE(end.exited) << "the child ended by signal " << end.code;
    EXPECT_EQ(0, end.exited ? end.code : 0) << "the child's checks failed";
}

namespace {

// The Cantara-2 alone.
class ModulePartView : public SoundModuleProgramTest {
protected:
    std::string Row(int part)
    {
        CPartView* pane = m_App->GetMainFrame()->GetPartView();
        const DWORD word = CPartView::MakeItemData(part, -1, INSTRUMENT_SOUND_MODULE, PART_NODE_PART, nullptr);
        QTreeWidgetItem* item = pane->GetTree()->FindItem(word);
        return item ? item->text(0).toStdString() : std::string();
    }
};

} // namespace

// A module part that holds a patch of a bank the module's list lacks (every part starts on bank 0,
// LSB 4) is named by the sound the module plays for it, the General MIDI sound of the program.
TEST_F(ModulePartView, APartOnABankTheListLacksNamesTheSoundItPlays)
{
    struct HELD {
        int part;
        int program;
        const char* sound;
    };
    constexpr HELD kHeld[] = {{0, 0, "Grand Piano GM"}, {4, 5, "Reed EP GM"}};
    for (const HELD& h : kHeld) {
        SCOPED_TRACE(h.sound);
        // The module reports the part's patch.
        Module().m_Parts[h.part]->SetReceivedSound(-1, true, false, h.program, 0, 4, &Module(), &m_App->m_App);
        std::string row;
        for (int tick = 0; tick < kDisplayRound && row.find(h.sound) == std::string::npos; ++tick) {
            m_App->m_App.OnDisplayTimer();
            Settle();
            row = Row(h.part);
        }
        EXPECT_NE(row.find(std::string(": ") + h.sound), std::string::npos) << row;
        EXPECT_EQ(row.find("PC:"), std::string::npos) << row;
    }
}

namespace {

using ClosedSongPartView = BothInstrumentsProgramTest;

} // namespace

// A GM song played on the arranger and closed with Songs -> Close Song: the arranger keeps the
// sounds it was sent, and every part names the sound its instrument holds, or "---" where none was
// sent; none is named after program 0.
TEST_F(ClosedSongPartView, AfterCloseSongThePartsNameWhatTheInstrumentsHold)
{
    // Bass, organ, sax and flute on channels 2, 4, 6 and 7.
    const std::vector<std::pair<int, int>> voices = {{1, 33}, {3, 16}, {5, 65}, {6, 73}};
    const std::string path = WriteGmVoices(m_Vexa, voices, "Closed");
    m_Vexa.World().Modals().Push([](QDialog* window) {
        EXPECT_TRUE(Choose(window, IDC_INSTRUMENT_COMBO, "QL-4m"));
        ClickDlgItem(window, IDOK);
    });
    LoadGmSong(m_Vexa, Player(), path, kOriginalRowGm);
    FlushBoth();
    ASSERT_NE(Player().GetSong(), nullptr);
    const size_t from = m_QL.Received().size();
    PlayUntil([&] { return NoteOnsReceived(m_QL, from).size() >= voices.size(); });

    m_Vexa.Boxes().Push(IDNO);  // not saved
    Frame()->OnCmdMsg(ID_SONG_CLOSE);
    FlushBoth();
    ASSERT_EQ(Player().GetSong(), nullptr);
    for (const auto& [channel, program] : voices) {
        SCOPED_TRACE(channel + 1);
        EXPECT_NE(HeldSoundName(INSTRUMENT_QL_4M, channel), "---");
        EXPECT_FALSE(PartViewSound(INSTRUMENT_QL_4M, channel).empty());
    }
    ExpectPartsNameHeldSounds();
    Frame()->GetPartView()->ShowPane(TRUE, FALSE, TRUE);
    Grab("part-view-song-closed");
}
