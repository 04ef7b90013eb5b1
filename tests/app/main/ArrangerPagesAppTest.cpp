// The arranger's panel pages in the started program against the simulated arranger, for each
// model: a control moved or a menu item chosen reaches the arranger as the bytes it stores
// (kControlMessages), and what the arranger reports shows on the open page after a tick of the
// display timer, without a click (kReplies).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QThread>

#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/COutputMIDI.h"
#include "app/instruments/InstrumentPause.h"
#include "app/main/CAppCommands.h"
#include "app/main/CVexaApp.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "platform/base/Clock.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/UIThread.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/PanelPage.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/app/ui/panel/PanelMouse.h"
#include "tests/peers/CQLArrangerPeer.h"

namespace {

using Bytes = std::vector<BYTE>;

// Left edge of a mixer strip. The fraction is dropped after multiplying, so it adds up over the
// strips: strip 1 gives 40 + 65 = 105, strip 3 gives 40 + 195 = 235.
int StripLeft(int strip)
{
    return 40 + static_cast<int>(65.1 * strip);
}

// The third address byte of a part's own block, not a MIDI channel. Where the mapping gives 1 the
// result is 33 = 0x21, the byte kReplies writes out for BASS; status bytes use GetRxChannel
// instead.
int Channel(int part)
{
    return CInstrumentQL::MapTonePartToChannel(part) + 32;
}

// Starts the whole program against a simulated arranger of the model under test. Tests act on a
// page, Flush until the bytes have passed the jobs, the output thread and the port, then compare
// the peer's memory with the model; for replies the path runs the other way. SetUp leaves the
// first jobs finished, so tests start from a settled model.
class ArrangerPagesAppTest : public ::testing::TestWithParam<QLModel> {
protected:
    void SetUp() override
    {
        QLPeerSettings settings;
        settings.model = GetParam();
        m_Peer = std::make_unique<CQLArrangerPeer>(settings);
        // Opened before the program starts, under the name its settings enable below, so that the
        // start finds the arranger there.
        m_Peer->OpenVirtual(QLModelName(GetParam()));
        m_Id = static_cast<int>(GetParam());
        const int id = m_Id;
        const char* name = QLModelName(GetParam());
        // Mode is virtual and works here because SetUp runs on the finished object: the replies'
        // fixture gets its own 4 instead of 3.
        const int mode = Mode();
        // Stored before MakeApp, so the program starts with these settings. The lambda captures
        // copies and does not depend on the fixture.
        m_Vexa.StoreSettings([id, name, mode](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
            VexaWorld::Enable(settings, id, name);
            settings.m_OperationMode.store(mode);
        });
        CVexaApp& app = m_Vexa.MakeApp();
        // An OK waits in the script for a dialog that comes up during the start.
        m_Vexa.World().Modals().Push([](QDialog* dialog) { ClickDlgItem(dialog, IDOK); });
        ASSERT_TRUE(app.InitInstance());
        // Set only after a successful start; otherwise it stays null and TearDown leaves out
        // PrepareExit.
        m_App = &app;
        // The start's jobs have to finish before a test sets values or clears the trace.
        ASSERT_TRUE(QL().WaitForJobs(60000));
        Settle();
        m_Panels = app.GetCommands()->GetPanels();
        ASSERT_NE(nullptr, m_Panels);
    }
    void TearDown() override
    {
        if (m_App)
            m_App->m_App.PrepareExit(true);
        // The program ends before the peer closes, so the arranger does not vanish while the
        // program still runs.
        m_Vexa.EndApp();
        m_Peer->Close();
    }

    // Song control in the instrument: every page's change goes to the arranger itself.
    virtual int Mode() const { return 3; }
    // The ids count from 1, the array from 0.
    CInstrumentQL& QL() { return m_App->m_App.m_ArrangersQL[m_Id - 1]; }
    void Settle()
    {
        // Handling a thread message can post Qt events and the other way round, so both queues are
        // served in turn. Five rounds are a fixed bound, not a wait for work on other threads.
        for (int i = 0; i < 5; ++i) {
            PumpUIThread();
            QApplication::processEvents();
        }
    }
    CMiruvoView* Open(int kind, int part, int subPart = -1)
    {
        return OpenPanelPage(m_Panels, m_Id, kind, part, subPart);
    }
    // What was sent so far has reached the peer.
    void Flush()
    {
        // The order follows the data: jobs produce the output, the output thread sends it, and the
        // short sleep leaves time for delivery. A failed ASSERT returns from Flush only; the
        // calling test goes on.
        ASSERT_TRUE(QL().WaitForJobs(60000));
        ASSERT_TRUE(OutputSent(QL().GetOutputThread()));
        QThread::msleep(20);
        Settle();
    }
    int Value(int part, int entry) { return PartTableValue(&QL(), part, entry); }
    void SetValue(int part, int entry, int v)
    {
        // Writes through a panel value bound to the part, as preparation that needs no open page.
        CPanelValue value;
        value.BindPart(&QL(), part, PANEL_SUBPART_ACTIVE, entry);
        value.Write(v);
    }
    void Drag(CMiruvoView* view, int x, int y, int dx, int dy)
    {
        PanelPress(view, x, y);
        // The whole distance is covered in one move. Negative dy goes up, and the release is at
        // the point the move reached.
        PanelMove(view, x + dx, y + dy);
        PanelRelease(view, x + dx, y + dy);
    }
    // Opens the display's menu at (x, y) and chooses the item.
    bool Choose(CMiruvoView* view, int x, int y, const QString& item)
    {
        PanelPress(view, x, y);
        QMenu* menu = view->GetOpenMenu();
        PanelRelease(view, x, y);  // the open menu takes it
        QAction* action = PanelMenuItem(menu, item);
        if (!action)
            return false;
        // The action is triggered directly, so the item's place in the menu does not matter. The
        // page settles only after the menu is closed.
        action->trigger();
        menu->close();
        Settle();
        return true;
    }

    VexaWorld m_Vexa;
    std::unique_ptr<CQLArrangerPeer> m_Peer;
    NoPauses m_NoPauses;
    CVexaApp* m_App = nullptr;
    CPanelWindows* m_Panels = nullptr;
    int m_Id = 0;
};

// Songs through VEXA: received controllers go through the parts' tables.
class ArrangerRepliesAppTest : public ArrangerPagesAppTest {
protected:
    int Mode() const override { return 4; }
};

} // namespace

// Each row works a control, flushes, and compares the peer's byte with the model's value. Drags
// therefore need no exact result: wherever the fader or knob ends up, both sides must agree.
TEST_P(ArrangerPagesAppTest, kControlMessages)
{
    CInstrumentQL& ql = QL();
    // The base differs by kind of part: the tone parts UP 1 and UP 2 are addressed in block 0x50,
    // BASS in block 0x40, as in the rows' GsByte calls.
    const BYTE up1 = static_cast<BYTE>(CQLArrangerPeer::PartAddressByte(16, 0x50));
    const BYTE up2 = static_cast<BYTE>(CQLArrangerPeer::PartAddressByte(17, 0x50));
    const BYTE bass = static_cast<BYTE>(CQLArrangerPeer::PartAddressByte(1, 0x40));
    // The rows for BASS rely on the operation mode having made it a song part.
    ASSERT_EQ(PART_KIND_SONG, ql.m_Parts[1]->m_Kind);
    // Both equalizers must be on beforehand: the Main page hides the gain faders while the switch
    // is off, and the "Disable EQ" row needs something to switch off.
    SetValue(1, PART_PARAMETER_EQ_ENABLED, 1);
    SetValue(16, PART_PARAMETER_EQ_ENABLED, 1);
    // Takes the first type that has a name, as the row chooses its menu item by that name. If 1
    // and 2 were unnamed it would be 3; the search ends at 83 at the latest.
    int mfxType = 1;
    while (mfxType < 83 && ql.GetMfxTypeName(mfxType).IsEmpty())
        ++mfxType;
    struct Case {
        const char* what;
        int kind, page;
        std::function<void(CMiruvoView*)> act;
        std::function<int()> stored;    // what the peer holds afterwards
        std::function<int()> expected;  // what the model holds
    };
    // "page" holds a part number for kinds 2 and 3 and a subpage for kind 4. Both values are
    // functions because they are read after the action; a constant 3 stands where the chosen menu
    // item already fixes the byte.
    const std::vector<Case> cases = {
        {"Main: UP 1's volume fader", 2, 16,
         [this](CMiruvoView* v) {
             // The cap moves with the value, so its place is asked for just before the drag.
             const POINT cap = v->GetHorizontalFader(0)->GetCapCentre();
             Drag(v, cap.x, cap.y, -30, 0);
         },
         [&] { return m_Peer->GsByte(0x50, up1, 0x19); }, [&] { return Value(16, 7); }},
        {"Main: UP 1's attack knob", 2, 16, [this](CMiruvoView* v) { Drag(v, 629, 622, 0, -9); },
         [&] { return m_Peer->GsByte(0x50, up1, 0x34); }, [&] { return Value(16, 73); }},
        {"Main: BASS's equalizer low gain", 2, 1,
         [this](CMiruvoView* v) {
             const POINT cap = v->GetVerticalFader(0)->GetCapCentre();
             Drag(v, cap.x, cap.y, 0, -20);
         },
         [&] { return m_Peer->OwnByte(0x18, 0, static_cast<BYTE>(Channel(1)), 0x46); }, [&] { return Value(1, 156); }},
        {"Main: UP 1's MFX assignment", 2, 16,
         [this](CMiruvoView* v) { EXPECT_TRUE(Choose(v, 137, 577, "MFX 1")); },
         [&] { return m_Peer->OwnByte(0x18, 0, static_cast<BYTE>(Channel(16)), 0x29); },
         [&] { return Value(16, PART_PARAMETER_OUTPUT_PORT); }},
        {"Misc: UP 1's lowest key", 3, 16, [this](CMiruvoView* v) { Drag(v, 402, 675, 0, -12); },
         [&] { return m_Peer->GsByte(0x50, up1, 0x1D); }, [&] { return Value(16, 145); }},
        {"Misc: BASS's lowest velocity", 3, 1, [this](CMiruvoView* v) { Drag(v, 110, 705, 0, -7); },
         [&] { return m_Peer->OwnByte(0x18, 0, static_cast<BYTE>(Channel(1)), 0x21); }, [&] { return Value(1, 150); }},
        {"Misc: BASS's dry level", 3, 1, [this](CMiruvoView* v) { Drag(v, 402, 151, 0, 6); },
         [&] { return m_Peer->OwnByte(0x18, 0, static_cast<BYTE>(Channel(1)), 0x26); }, [&] { return Value(1, 134); }},
        {"Misc: UP 1's equalizer off", 3, 16,
         [this](CMiruvoView* v) { EXPECT_TRUE(Choose(v, 220, 164, "Disable EQ")); },
         [&] { return m_Peer->OwnByte(0x18, 0, static_cast<BYTE>(Channel(16)), 0x44); },
         [&] { return Value(16, PART_PARAMETER_EQ_ENABLED); }},
        {"Effects: the tone chorus's type", 4, 6,
         [this](CMiruvoView* v) { EXPECT_TRUE(Choose(v, 380, 158, "Feedback Chorus")); },
         [&] { return m_Peer->OwnByte(0x18, 0, 0x04, 0x00); }, [] { return 3; }},
        {"Effects: the song and style reverb's type", 4, 6,
         [this](CMiruvoView* v) { EXPECT_TRUE(Choose(v, 620, 158, "Hall 1")); },
         [&] { return m_Peer->GsByte(0x40, 0x01, 0x30); }, [] { return 3; }},
        {"Effects: the song and style chorus's level", 4, 6, [this](CMiruvoView* v) { Drag(v, 824, 223, 0, -8); },
         [&] { return m_Peer->GsByte(0x40, 0x01, 0x3A); },
         [&] { return ql.GetEffectUnit(QL_UNIT_SONG_CHORUS).GetParameter(0); }},
        {"Effects: MFX A's type", 4, 6,
         [&](CMiruvoView* v) { EXPECT_TRUE(Choose(v, 600, 428, ql.GetMfxTypeName(mfxType).GetString())); },
         [&] { return m_Peer->OwnByte(0x18, 0, 0x72, 0x00); }, [&] { return mfxType; }},
        {"Effects: MFX 1's first knob", 4, 6, [this](CMiruvoView* v) { Drag(v, 106, 338, 0, -5); },
         [&] { return m_Peer->OwnByte(0x18, 0, 0x02, 0x01); },
         [&] { return ql.GetEffectUnit(QL_UNIT_MFX_1).GetParameter(0); }},
        {"Song mixer: BASS's pan", 4, 5, [this](CMiruvoView* v) { Drag(v, StripLeft(1) + 21, 435, 0, -6); },
         [&] { return m_Peer->GsByte(0x40, bass, 0x1C); }, [&] { return Value(1, 10); }},
        {"Tone mixer: UP 2's receive switch", 4, 0,
         [](CMiruvoView* v) { PanelClick(v, StripLeft(10) + 26, 495); },
         [&] { return m_Peer->GsByte(0x50, up2, 0x02); },
         [&] {
             // The peer holds one byte for channel and switch together: the part's channel while
             // receiving, and 16, one past the last channel, when off.
             return Value(17, PART_PARAMETER_RX_STYLE_TONE) == 1 ? ql.m_Parts[17]->GetRxChannel() : 16;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMiruvoView* view = Open(c.kind, c.page);
        ASSERT_NE(nullptr, view);
        c.act(view);
        // The model changes at once but the peer only when the bytes arrive, so the comparison has
        // to wait for them.
        Flush();
        // Two negative results would also compare equal, so the model must first have a real
        // value.
        EXPECT_GE(c.expected(), 0);
        EXPECT_EQ(c.expected(), c.stored());
    }
    // The portamento switch of BASS sends its controller.
    CMiruvoView* main = Open(2, 1);
    ASSERT_NE(nullptr, main);
    // Cleared right before the click, so that a portamento message from earlier cannot satisfy the
    // search.
    m_Peer->ClearTrace();
    PanelClick(main, 1044, 747);
    Flush();
    const int channel = ql.m_Parts[1]->GetRxChannel();
    // The value is read after the click, so the message must carry whatever state the switch has
    // now. The search compares all three bytes.
    const Bytes portamento{static_cast<BYTE>(0xB0 | channel), 65, static_cast<BYTE>(Value(1, 65))};
    const std::vector<Bytes> received = m_Peer->Received();
    EXPECT_NE(received.end(), std::find(received.begin(), received.end(), portamento));
    EXPECT_EQ(0u, m_Peer->Refused());
    EXPECT_EQ(0u, m_Peer->WrongChecksums());
}

// Each row changes something on the arranger's side and watches the open page. The control's value
// must follow without a click, and a display timer tick must then redraw the page.
TEST_P(ArrangerRepliesAppTest, kReplies)
{
    CInstrumentQL& ql = QL();
    struct Case {
        const char* what;
        int kind, page;
        std::function<bool()> send;
        std::function<int(CMiruvoView*)> shown;  // the control's value
        int expected;
        // Stays -1 for the effects and mixer pages; the rows on BASS's own page name the sub-part
        // made by the received sound.
        int subPart = -1;
    };
    // A sound received on BASS's channel gives it a sub-part; a controller received then takes
    // its value while the user has set none.
    const int bassChannel = ql.m_Parts[1]->GetRxChannel();
    {
        // Entry 91 is the controller a row below sends. It is made inactive on the default
        // sub-part before the sound creates the new one.
        CPanelValue reverb;
        reverb.BindPart(&ql, 1, PANEL_SUBPART_DEFAULT, 91);
        reverb.SetActive(false);
    }
    ASSERT_TRUE(m_Peer->Send({static_cast<BYTE>(0xC0 | bassChannel), 5}));
    // The sound is handled after Send has returned, so the sub-part is waited for, ten seconds at
    // most.
    const DWORD created = timeGetTime() + 10000;
    while (ql.GetActiveSubPart(1) < 0 && timeGetTime() < created) {
        Settle();
        QThread::msleep(5);
    }
    const int sound = ql.GetActiveSubPart(1);
    // Without this check the rows would be opened with -1, which means no particular sub-part.
    ASSERT_GE(sound, 0);
    // BASS's volume is set twice, to 77 and then to 55. The values differ so that the mixer row
    // cannot pass on what the first row left behind.
    const std::vector<Case> cases = {
        {"the volume of part 2 (BASS) set on the arranger", 2, 1,
         [this] { return m_Peer->PanelSendDataSet({0x18, 0x00, 0x21, 0x09}, {77}); },
         [](CMiruvoView* v) { return v->GetHorizontalFader(0)->GetValue(); }, 77, sound},
        {"BASS's reverb send by controller 91", 2, 1,
         [this, bassChannel] {
             return m_Peer->Send({static_cast<BYTE>(0xB0 | bassChannel), 91, 33});
         },
         [](CMiruvoView* v) { return v->GetHorizontalFader(3)->GetValue(); }, 33, sound},
        {"MFX 1's type chosen on the arranger", 4, 6,
         [this] { return m_Peer->PanelSendDataSet({0x18, 0x00, 0x02, 0x00}, {9}); },
         [](CMiruvoView* v) { return v->GetDisplay(0)->GetValue(); }, 9},
        {"the song mixer's BASS volume", 4, 5,
         [this] { return m_Peer->PanelSendDataSet({0x18, 0x00, 0x21, 0x09}, {55}); },
         [](CMiruvoView* v) { return v->GetVerticalFader(1)->GetValue(); }, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMiruvoView* view = Open(c.kind, c.page, c.subPart);
        ASSERT_NE(nullptr, view);
        // The page and the panes settle first.
        for (int i = 0; i < 40; ++i)
            m_App->m_App.OnDisplayTimer();
        Settle();
        PaintCounter paints(view->viewport());
        ASSERT_TRUE(c.send());
        const DWORD deadline = timeGetTime() + 10000;
        // No timer tick is given in this loop, so the control's value has to follow the message by
        // itself.
        while (c.shown(view) != c.expected && timeGetTime() < deadline) {
            Settle();
            QThread::msleep(5);
        }
        EXPECT_EQ(c.expected, c.shown(view));
        Settle();
        // Read after the value has arrived and settled, so that only a paint during the ticks
        // below counts. The loop ends at the first one, or after 40 ticks.
        const int before = paints.Count();
        for (int tick = 0; tick < 40 && paints.Count() == before; ++tick) {
            m_App->m_App.OnDisplayTimer();
            Settle();
        }
        EXPECT_GT(paints.Count(), before) << "no redraw after the display timer's ticks";
    }
}

// GoogleTest allows only letters, digits and underscores in these names, so they are spelled out
// here and not taken from the model's display name.
std::string ModelTestName(const ::testing::TestParamInfo<QLModel>& info)
{
    return info.param == QLModel::QL4m ? "QL4m" : info.param == QLModel::QL3 ? "QL3" : "QL6";
}

// 0xFF is not zero, so a page that took any nonzero value for on would show the switch lit; only
// the change to 1 may light it and bring the faders.
TEST_P(ArrangerPagesAppTest, AnUnsetEqualizerSwitchIsOff)
{
    const int part = 1;
    // The part's switch not read yet: the Main page shows the equalizer off, without its faders.
    SetValue(part, PART_PARAMETER_EQ_ENABLED, 0xFF);
    // Makes sure the model keeps 0xFF as written; a value altered on the way would make the checks
    // below test something else.
    ASSERT_EQ(0xFF, Value(part, PART_PARAMETER_EQ_ENABLED));
    CMiruvoView* view = Open(VIEW_KIND_PART_MAIN, part);
    ASSERT_NE(nullptr, view);
    ASSERT_NE(nullptr, view->GetSwitch(0));
    EXPECT_EQ(0, view->GetSwitch(0)->IsOn());
    EXPECT_EQ(0, view->GetVerticalFader(0)->IsVisible());
    // Switched on, the same page shows it on.
    SetValue(part, PART_PARAMETER_EQ_ENABLED, 1);
    // The page is opened again after the change, and the pointer is taken anew and not carried
    // over.
    view = Open(VIEW_KIND_PART_MAIN, part);
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(1, view->GetSwitch(0)->IsOn());
    EXPECT_EQ(1, view->GetVerticalFader(0)->IsVisible());
}

// A parameterised suite runs only where it is instantiated, here once for each of the three
// models.
INSTANTIATE_TEST_SUITE_P(Models, ArrangerPagesAppTest, ::testing::Values(QLModel::QL4m, QLModel::QL3, QLModel::QL6),
                         ModelTestName);
// Needed besides the one above: the derived fixture is a suite of its own and does not inherit the
// base suite's tests or its instantiation.
INSTANTIATE_TEST_SUITE_P(Models, ArrangerRepliesAppTest, ::testing::Values(QLModel::QL4m, QLModel::QL3, QLModel::QL6),
                         ModelTestName);
