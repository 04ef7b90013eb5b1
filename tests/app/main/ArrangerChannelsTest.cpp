// The arranger's style-control and performance channels in the started program: a controller key
// set to a style operation or a mute reaches the arranger on the channel its page shows, also after
// the channel was chosen anew on the page, and its release does not; a style chosen on the arranger and reported on its
// second style-control channel selects that style and gives no part a sound; the text export of a
// song track names a performance chosen on the performance channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QThread>

#include "app/arranger/ArrangerPages.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/KeyAssignment.h"
#include "app/main/CAppCommands.h"
#include "app/midi/KeyOperations.h"
#include "app/shared/CommandIds.h"
#include "app/shared/OperationMode.h"
#include "app/shared/TaskState.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CPlayThread.h"
#include "app/ui/dialogs/MidiDialogIds.h"
#include "suite/CSongMIDI.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "platform/base/Clock.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/ui/panel/PanelMouse.h"
#include "tests/peers/CCantaraPeer.h"

namespace {

using Bytes = std::vector<BYTE>;

constexpr int kVariationKey = 60;
constexpr int kMuteKey = 62;
constexpr int kVariation2 = 2;   // C0 01 on the first style-control channel
constexpr int kDrumsMute = 22;   // six control changes on the performance channel

class ArrangerChannelsTest : public ArrangerWithKeysTest<CCantaraPeer> {
protected:
    // The messages the arranger received within a while that satisfy the condition on them all.
    std::vector<Bytes> ReceivedUntil(const std::function<bool(const std::vector<Bytes>&)>& done)
    {
        const DWORD deadline = timeGetTime() + 10000;
        std::vector<Bytes> received = m_QL.Received();
        while (!done(received) && timeGetTime() < deadline) {
            Settle();
            QThread::msleep(5);
            received = m_QL.Received();
        }
        return received;
    }
    // What a key of the controller makes the arranger receive.
    std::vector<Bytes> PressKey(int key, size_t expected)
    {
        return Play({{0x90, static_cast<BYTE>(key), 100}}, expected);
    }
    // What the messages played on the controller make the arranger receive.
    std::vector<Bytes> Play(const std::vector<Bytes>& messages, size_t expected)
    {
        m_QL.ClearTrace();
        for (const Bytes& m : messages)
            EXPECT_TRUE(m_Keys.Send(m));
        std::vector<Bytes> received = ReceivedUntil([&](const std::vector<Bytes>& r) { return Played(r).size() >= expected; });
        // Nothing more follows.
        Settle();
        QThread::msleep(50);
        return Played(m_QL.Received());
    }
    // The channel messages among what the arranger received (no requests of the program).
    static std::vector<Bytes> Played(const std::vector<Bytes>& received)
    {
        std::vector<Bytes> played;
        for (const Bytes& m : received)
            if (!m.empty() && m[0] >= 0x80 && m[0] < 0xF0)
                played.push_back(m);
        return played;
    }
    static std::vector<Bytes> Mute(int channel, BYTE track)
    {
        const BYTE status = static_cast<BYTE>(0xB0 | channel);
        return {{status, 0x63, 0x4F}, {status, 0x62, track}, {status, 0x06, 0x00},
                {status, 0x26, 0x00}, {status, 0x63, 0x7F}, {status, 0x62, 0x7F}};
    }
    // Chooses the item of the menu of the display at (x, y) on the arranger's subpage.
    void ChooseOnPage(int subpage, int x, int y, const char* item)
    {
        CPanelWindows* panels = m_App->GetCommands()->GetPanels();
        panels->OpenInstrumentPage(INSTRUMENT_QL_4M, VIEW_KIND_INSTRUMENT_PAGE, subpage, -1);
        Settle();
        CMiruvoView* view = panels->FindInstrumentView(INSTRUMENT_QL_4M, VIEW_KIND_INSTRUMENT_PAGE, subpage, -1);
        ASSERT_NE(nullptr, view);
        view->parentWidget()->resize(1300, 900);
        view->BindPage();
        PanelPress(view, x, y);
        QMenu* menu = view->GetOpenMenu();
        PanelRelease(view, x, y);
        QAction* action = PanelMenuItem(menu, item);
        ASSERT_NE(nullptr, action) << item;
        action->trigger();
        menu->close();
        Settle();
    }
};

// The song editor with the arranger.
class ArrangerSongEditorTest : public ArrangerProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SONG_EDITOR; }
};

// Songs through VEXA: the parts take the sounds received on their channels.
class ArrangerChannelsSongTest : public ArrangerChannelsTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SONGS_THRU; }
};

} // namespace

TEST_F(ArrangerChannelsTest, ControllerKeysPlayOnTheChannelsThePagesShow)
{
    CController* controller = m_App->m_App.FindController(kKeysController);
    ASSERT_NE(nullptr, controller);
    KeyAssignmentSet(&controller->m_KeyAssignment, kVariationKey, kVariation2);
    KeyAssignmentSet(&controller->m_KeyAssignment, kMuteKey, kDrumsMute);
    // The ports open again with the keys' operations.
    Command(ID_MIDI_RECONNECT);
    ASSERT_TRUE(controller->ArePortsOpen(false, true));

    // The arranger's own channels: style control on 10, performances on 13.
    EXPECT_EQ((std::vector<Bytes>{{0xC9, 0x01}}), PressKey(kVariationKey, 1));
    EXPECT_EQ(Mute(12, 0x1A), PressKey(kMuteKey, 6));

    // The channels chosen on the Styles and Performances pages.
    ChooseOnPage(ARRANGER_PAGE_STYLES, 160, 42, "05");
    ChooseOnPage(ARRANGER_PAGE_PERFORMANCES, 150, 42, "02");
    EXPECT_EQ((std::vector<Bytes>{{0xC4, 0x01}}), PressKey(kVariationKey, 1));
    EXPECT_EQ(Mute(1, 0x1A), PressKey(kMuteKey, 6));
    EXPECT_EQ(0u, m_QL.WrongChecksums());
}

// A key with an operation sends the operation when it goes down and nothing when it comes up;
// a key without one plays its note, down and up.
TEST_F(ArrangerChannelsTest, OnlyTheOperationOfAControllerKeyReachesTheArranger)
{
    CController* controller = m_App->m_App.FindController(kKeysController);
    ASSERT_NE(nullptr, controller);
    KeyAssignmentSet(&controller->m_KeyAssignment, kVariationKey, kVariation2);
    Command(ID_MIDI_RECONNECT);
    ASSERT_TRUE(controller->ArePortsOpen(false, true));
    const BYTE key = kVariationKey;
    const BYTE free = kVariationKey + 1;
    struct Case {
        const char* what;
        std::vector<Bytes> played;
        std::vector<Bytes> received;
    };
    const Case cases[] = {
        {"released with a note off", {{0x90, key, 100}, {0x80, key, 64}}, {{0xC9, 0x01}}},
        {"released with a note on of velocity 0", {{0x90, key, 100}, {0x90, key, 0}}, {{0xC9, 0x01}}},
        {"a release alone, then a key without an operation",
         {{0x80, key, 0}, {0x90, free, 100}, {0x80, free, 64}},
         {{0x90, free, 100}, {0x80, free, 64}}},
        {"a key without an operation, released by velocity 0",
         {{0x90, free, 100}, {0x90, free, 0}},
         {{0x90, free, 100}, {0x90, free, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.received, Play(c.played, c.received.size()));
    }
}

TEST_F(ArrangerChannelsSongTest, AStyleChosenOnTheArrangerIsNoSoundOfAPart)
{
    CInstrumentQL& ql = QL();
    // "Motown": bank 0, 3 of the internal list, reported with variation 2.
    const STYLE_TYPE* motown = ql.FindStyleByBank(0, 3);
    ASSERT_NE(nullptr, motown);
    const int index = motown->ListIndex;
    const int channel = ql.GetArrangerChannel(KEY_PATCH_STYLE_CONTROL_2);
    ASSERT_EQ(9, channel);
    std::vector<int> parts;
    for (int p = 0; p < ql.m_PartCount; ++p)
        if (ql.m_Parts[p] && ql.m_Parts[p]->GetRxChannel() == channel)
            parts.push_back(p);
    ASSERT_FALSE(parts.empty());
    const BYTE status = static_cast<BYTE>(0xB0 | channel);
    ASSERT_TRUE(m_QL.Send({status, 0x00, 0x00}));
    ASSERT_TRUE(m_QL.Send({status, 0x20, 0x03}));
    ASSERT_TRUE(m_QL.Send({static_cast<BYTE>(0xC0 | channel), 0x01}));
    auto selected = [&] {
        auto data = ql.LockData();
        return ql.m_Control.m_SelectedKind == STYLE_KIND_INTERNAL && ql.m_Control.m_SelectedIndex == index;
    };
    const DWORD deadline = timeGetTime() + 10000;
    while (!selected() && timeGetTime() < deadline) {
        Settle();
        QThread::msleep(5);
    }
    EXPECT_TRUE(selected());
    for (int p : parts)
        EXPECT_LT(ql.GetActiveSubPart(p), 0) << "part " << p;
}

// The text export of a song track in the event list names a performance chosen on the arranger's
// performance channel, and no sound chosen there.
TEST_F(ArrangerSongEditorTest, TheEventListExportNamesAPerformance)
{
    const int channel = QL().GetArrangerChannel(KEY_PATCH_PERFORMANCE);
    ASSERT_EQ(12, channel);
    CSongMIDI file;
    int ticks = 0;
    // A performance (bank MSB 122), then a sound.
    for (const BYTE msb : {BYTE{122}, BYTE{0}}) {
        for (const Bytes& m : std::vector<Bytes>{{static_cast<BYTE>(0xB0 | channel), 0x00, msb},
                                                 {static_cast<BYTE>(0xB0 | channel), 0x20, 0x01},
                                                 {static_cast<BYTE>(0xC0 | channel), 0x05}}) {
            CEventMIDI event;
            event.m_Ticks = ticks;
            event.m_Status = m[0];
            event.m_Data1 = m[1];
            event.m_Data2 = m.size() > 2 ? m[2] : 0;
            file.m_Tracks[1].m_EventList.AddTail(event);
            ticks += 10;
        }
    }
    CString base = m_Vexa.World().File("Performances").c_str();
    ASSERT_EQ(0, file.Write(&base, 1, false));
    m_Vexa.World().Modals().PushClick(IDOK);  // the original instrument, if asked
    ASSERT_EQ(0, m_App->m_App.m_EditorPlayer.CreateSong((m_Vexa.World().File("Performances") + ".mid").c_str()));
    const DWORD deadline = timeGetTime() + 30000;
    auto ready = [&] {
        CPlayThread* play = m_App->m_App.m_EditorPlayer.GetPlayThread();
        return m_App->m_App.m_TaskState.load() == TASK_READY && (!play || play->GetPlayState() == PLAY_STATE_IDLE);
    };
    while (!ready() && timeGetTime() < deadline) {
        Settle();
        QThread::msleep(5);
    }
    ASSERT_TRUE(ready());

    const std::string exported = m_Vexa.World().File("export.csv");
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        m_Vexa.World().FileDialogs().PushChoice(exported);
        ClickDlgItem(window, IDC_EVENTS_EXPORT_CSV);
        ClickDlgItem(window, IDOK);
    });
    Command(ID_EVENT_EDITOR_SONG);
    EXPECT_EQ(0, m_Vexa.World().Modals().Unanswered());
    const std::string text = ReadWholeFile(exported);
    ASSERT_FALSE(text.empty());
    std::vector<std::string> programs;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.find("PROGRAM") != std::string::npos)
            programs.push_back(line);
        start = end + 1;
    }
    ASSERT_EQ(2u, programs.size()) << text;
    EXPECT_NE(std::string::npos, programs[0].find("Performance")) << programs[0];
    EXPECT_EQ(std::string::npos, programs[1].find("Performance")) << programs[1];
}
