// The arranger's mixer pages in the started program with the simulated QL-4m: after a General MIDI
// song is loaded in the song editor, each strip of the song mixer and each part's Main page show
// the channel its part receives on, as the Part View does, and so does each strip of the tone mixer
// in every mode that plays the tone parts; on the tone parts' page and on the styles page the sync
// switches draw lit while the arranger reports them on. The switches that show only one state over
// the page's picture read lit while on and unlit while off: the receive switches of the mixers and
// of the style parts, the setup page's mastering switches.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

#include "app/arranger/ArrangerPages.h"
#include "app/shared/OperationMode.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/GmDrumSong.h"
#include "tests/app/main/MixerStrips.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

QImage Shot(CMiruvoView* view)
{
    QImage image(view->viewport()->size(), QImage::Format_RGB32);
    view->viewport()->render(&image);
    return image;
}

// The picture of the switch's state image as the page shows it.
QImage StateImage(const QImage& shot, CMiruvoView* view, int index)
{
    const CPanelSwitch* item = view->GetSwitch(index);
    if (!item)
        return QImage();
    const RECT place = item->GetStatePlace();
    const QPoint corner = PanelWindowPoint(view, place.left, place.top);
    const double zoom = view->GetZoom();
    return shot.copy(corner.x(), corner.y(), PanelScale(place.right - place.left, zoom),
                     PanelScale(place.bottom - place.top, zoom));
}

// A click on the middle of the switch's image, as the user toggles it.
void ClickSwitch(CMiruvoView* view, int index)
{
    const RECT place = view->GetSwitch(index)->GetStatePlace();
    PanelClick(view, (place.left + place.right) / 2, (place.top + place.bottom) / 2);
}

class SongMixerTest : public ArrangerProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SONG_EDITOR; }
};

TEST_F(SongMixerTest, EachStripShowsTheChannelOfItsPart)
{
    // Tracks on channels 1 to 7 and 10, each on the part of its number.
    const std::string path = WriteGmSong(m_Vexa, {0, 1, 2, 3, 4, 5, 6, kGmDrumChannel});
    LoadGmSong(m_Vexa, m_App->m_App.m_EditorPlayer, path, kOriginalRowGm);
    Flush();
    CMiruvoView* mixer = OpenMixerFromPartView(Frame(), m_App->GetCommands()->GetPanels(), INSTRUMENT_QL_4M,
                                               ARRANGER_PAGE_SONG_PARTS);
    ASSERT_NE(nullptr, mixer);
    Grab("song-mixer-channels");
    const std::vector<PART_CHANNEL> parts = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
                                             {5, 5}, {6, 6}, {9, kGmDrumChannel}};
    ExpectStripChannels(Frame(), mixer, &QL(), parts);
    // The part's Main page, which shows the part's first sub-part, names the same channel.
    for (const PART_CHANNEL& p : parts) {
        SCOPED_TRACE("part " + std::to_string(p.Part + 1));
        CMiruvoView* page = OpenPage(VIEW_KIND_PART_MAIN, p.Part);
        ASSERT_NE(nullptr, page);
        char expected[4];
        std::snprintf(expected, sizeof expected, "%02d", p.Channel + 1);
        EXPECT_EQ(expected, std::string(page->GetDisplay(1)->GetText(&QL()).GetString()));
    }
}

// The tone mixer in each mode that plays the tone parts: its strips show the channels of the
// Part View, also where the song parts are addressed (the song modes).
class ToneMixerTest : public ArrangerProgramTest, public ::testing::WithParamInterface<int> {
protected:
    int StartMode() const override { return GetParam(); }
};

TEST_P(ToneMixerTest, EachStripShowsTheChannelOfItsPart)
{
    CMiruvoView* mixer =
        OpenMixerFromPartView(Frame(), m_App->GetCommands()->GetPanels(), INSTRUMENT_QL_4M, ARRANGER_PAGE_MIXER);
    ASSERT_NE(nullptr, mixer);
    Grab(("tone-mixer-channels-" + std::to_string(GetParam())).c_str());
    // The tone parts of the page's strips.
    std::vector<PART_CHANNEL> parts;
    for (int part : QL().m_PartLists[QL_LIST_TONE])
        if (part >= 0 && part < QL().m_PartCount && QL().m_Parts[part]->m_Kind == PART_KIND_TONE)
            parts.push_back({part, QL().m_Parts[part]->GetRxChannel()});
    ASSERT_FALSE(parts.empty());
    ExpectStripChannels(Frame(), mixer, &QL(), parts);
}

INSTANTIATE_TEST_SUITE_P(Modes, ToneMixerTest,
                         ::testing::Values(OPERATION_MODE_STYLES_INSTRUMENT, OPERATION_MODE_STYLES_THRU,
                                           OPERATION_MODE_SONGS_INSTRUMENT, OPERATION_MODE_SONGS_THRU),
                         [](const ::testing::TestParamInfo<int>& info) { return "Mode" + std::to_string(info.param); });

// The two sync switches of a style control section as the arranger reports sync (0 off, 1 sync
// start, 2 sync start/stop): the one switched on draws lit as the lit variation switch of its page
// does, the other unlit as an unselected variation switch.
class SyncSwitchesTest : public ArrangerProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_STYLES_INSTRUMENT; }
};

TEST_F(SyncSwitchesTest, TheSyncSwitchOnDrawsLit)
{
    struct PAGE {
        const char* name;
        int subpage;
        int sync, syncStop;   // the two switches
        int variation;        // the first variation switch
    };
    const PAGE pages[] = {{"tone parts", ARRANGER_PAGE_MIXER, 87, 88, 72},
                          {"styles", ARRANGER_PAGE_STYLES, 38, 39, 30}};
    enum { kSyncOff, kSyncStart, kSyncStartStop };
    for (int sync : {kSyncStartStop, kSyncStart, kSyncOff}) {
        SCOPED_TRACE("sync " + std::to_string(sync));
        QLArrangerState state = m_QL.State();
        state.sync = sync;
        state.variation = 0;
        m_QL.SetState(state);
        ASSERT_TRUE(m_QL.PanelSendStatus());
        const DWORD deadline = timeGetTime() + 10000;
        while ((QL().m_Control.m_SyncStart != (sync == kSyncStart) ||
                QL().m_Control.m_SyncStartStop != (sync == kSyncStartStop)) &&
               timeGetTime() < deadline) {
            Settle();
            QThread::msleep(5);
        }
        ASSERT_EQ(QL().m_Control.m_SyncStartStop, sync == kSyncStartStop);
        ASSERT_EQ(QL().m_Control.m_SyncStart, sync == kSyncStart);
        for (const PAGE& page : pages) {
            SCOPED_TRACE(page.name);
            CMiruvoView* view = OpenPage(VIEW_KIND_INSTRUMENT_PAGE, page.subpage);
            ASSERT_NE(nullptr, view);
            // The page takes the new state when its refresh comes: it is waited for.
            QImage shot;
            QImage lit;
            QImage unlit;
            auto showsTheState = [&] {
                return (StateImage(shot, view, page.sync) == lit) == (sync == kSyncStart) &&
                       (StateImage(shot, view, page.syncStop) == lit) == (sync == kSyncStartStop);
            };
            const DWORD shown = timeGetTime() + 10000;
            for (;;) {
                Settle();
                shot = Shot(view);
                lit = StateImage(shot, view, page.variation);
                unlit = StateImage(shot, view, page.variation + 1);
                if (showsTheState() || timeGetTime() >= shown)
                    break;
                QThread::msleep(5);
            }
            if (sync == kSyncStartStop)
                GrabWindow(view->viewport(), (std::string("sync-start-stop-") + page.name).c_str());
            ASSERT_FALSE(lit.isNull());
            ASSERT_NE(lit, unlit);
            EXPECT_EQ(StateImage(shot, view, page.sync) == lit, sync == kSyncStart);
            EXPECT_EQ(StateImage(shot, view, page.sync) == unlit, sync != kSyncStart);
            EXPECT_EQ(StateImage(shot, view, page.syncStop) == lit, sync == kSyncStartStop);
            EXPECT_EQ(StateImage(shot, view, page.syncStop) == unlit, sync != kSyncStartStop);
        }
    }
}

} // namespace


namespace {

std::vector<int> Indexes(int from, int to)
{
    std::vector<int> indexes;
    for (int i = from; i <= to; ++i)
        indexes.push_back(i);
    return indexes;
}

// A page whose receive switches are checked: the groups of them (of each the first one shown is
// switched off and on again) and the switches of the same size that show the page's lit and unlit
// look.
struct RECEIVE_PAGE {
    const char* name;
    int mode;
    int subpage;
    std::vector<std::vector<int>> groups;
    std::vector<int> references;
};

void PrintTo(const RECEIVE_PAGE& page, std::ostream* out)
{
    *out << page.name;
}

class ReceiveSwitchesTest : public ArrangerProgramTest, public ::testing::WithParamInterface<RECEIVE_PAGE> {
protected:
    int StartMode() const override { return GetParam().mode; }

    bool Shown(CMiruvoView* view, int index) { return view->GetSwitch(index) && view->GetSwitch(index)->IsVisible(); }
    // The lit and the unlit look of the reference switches; when none shows one of them, the first
    // one shown is clicked.
    void References(CMiruvoView* view, QImage* lit, QImage* unlit)
    {
        for (int round = 0; round < 2 && (lit->isNull() || unlit->isNull()); ++round) {
            const QImage shot = Shot(view);
            int first = -1;
            for (int index : GetParam().references) {
                if (!Shown(view, index))
                    continue;
                if (first < 0)
                    first = index;
                QImage* look = view->GetSwitch(index)->IsOn() == 1 ? lit : unlit;
                if (look->isNull())
                    *look = StateImage(shot, view, index);
            }
            ASSERT_GE(first, 0);
            if (lit->isNull() || unlit->isNull()) {
                ClickSwitch(view, first);
                Flush();
            }
        }
        ASSERT_FALSE(lit->isNull());
        ASSERT_FALSE(unlit->isNull());
        ASSERT_NE(*lit, *unlit);
    }
    // Each receive switch shown draws lit while on and unlit while off.
    void ExpectLooks(CMiruvoView* view, const QImage& lit, const QImage& unlit)
    {
        const QImage shot = Shot(view);
        for (const std::vector<int>& group : GetParam().groups) {
            for (int index : group) {
                if (!Shown(view, index))
                    continue;
                const int on = view->GetSwitch(index)->IsOn();
                EXPECT_TRUE(StateImage(shot, view, index) == (on == 1 ? lit : unlit))
                    << "switch " << index << (on == 1 ? " on" : " off");
            }
        }
    }
};

// The receive switches of the mixers' strips, of the style parts on the tone parts' page and of
// the style parts on the styles page, as the user switches them off and on: lit while the part
// receives, unlit while not, as the strips' EQ switches (on the styles page HOLD and the style
// lists' switches) draw.
TEST_P(ReceiveSwitchesTest, EachDrawsLitWhileItsPartReceives)
{
    const RECEIVE_PAGE& page = GetParam();
    CMiruvoView* view = OpenPage(VIEW_KIND_INSTRUMENT_PAGE, page.subpage);
    ASSERT_NE(nullptr, view);
    QImage lit, unlit;
    ASSERT_NO_FATAL_FAILURE(References(view, &lit, &unlit));
    std::vector<int> first;
    for (const std::vector<int>& group : page.groups) {
        for (int index : group) {
            if (Shown(view, index)) {
                first.push_back(index);
                break;
            }
        }
    }
    ASSERT_EQ(page.groups.size(), first.size());
    std::vector<int> was;
    for (int index : first)
        was.push_back(view->GetSwitch(index)->IsOn());
    ExpectLooks(view, lit, unlit);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "switched" : "switched back");
        for (int index : first)
            ClickSwitch(view, index);
        Flush();
        for (size_t k = 0; k < first.size(); ++k)
            ASSERT_EQ(round == 0 ? !was[k] : was[k], view->GetSwitch(first[k])->IsOn()) << "switch " << first[k];
        ExpectLooks(view, lit, unlit);
        if (round == 0)
            GrabWindow(view->viewport(), (std::string("receive-switches-") + page.name).c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ReceiveSwitchesTest,
    ::testing::Values(
        RECEIVE_PAGE{"tone", OPERATION_MODE_STYLES_INSTRUMENT, ARRANGER_PAGE_MIXER,
                     {Indexes(32, 63), Indexes(89, 96)}, Indexes(0, 31)},
        RECEIVE_PAGE{"style", OPERATION_MODE_STYLES_INSTRUMENT, ARRANGER_PAGE_STYLE_MIXER, {Indexes(32, 63)},
                     Indexes(0, 31)},
        RECEIVE_PAGE{"song", OPERATION_MODE_SONGS_INSTRUMENT, ARRANGER_PAGE_SONG_MIXER, {Indexes(32, 63)},
                     Indexes(0, 31)},
        RECEIVE_PAGE{"song_parts", OPERATION_MODE_SONG_EDITOR, ARRANGER_PAGE_SONG_PARTS, {Indexes(32, 63)},
                     Indexes(0, 31)},
        RECEIVE_PAGE{"styles", OPERATION_MODE_STYLES_INSTRUMENT, ARRANGER_PAGE_STYLES, {Indexes(51, 58)},
                     {29, 49, 50}}),
    [](const ::testing::TestParamInfo<RECEIVE_PAGE>& info) { return std::string(info.param.name); });

enum class SwitchLook { Empty, Unlit, Lit };

const char* LookName(SwitchLook look)
{
    return look == SwitchLook::Lit ? "lit" : look == SwitchLook::Unlit ? "unlit" : "empty";
}

// How a switch's place reads: lit (its lamp glows in the accent colour), unlit (a switch's grey
// body without the glow) or an empty well.
SwitchLook Look(const QImage& image)
{
    int glowing = 0, body = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.blue() >= 200 && colour.blue() - colour.red() >= 80)
                ++glowing;
            if (qGray(colour.rgb()) >= 70)
                ++body;
        }
    }
    const int all = image.width() * image.height();
    if (glowing * 50 >= all)
        return SwitchLook::Lit;
    return body * 3 >= all ? SwitchLook::Unlit : SwitchLook::Empty;
}

class MasteringSwitchesTest : public ArrangerProgramTest {};

// The setup page's mastering EQ and COMP switches switched on and off by the user: lit while the
// section is set here, unlit while the instrument runs it; the split and hold switches beside
// them read as their states say.
TEST_F(MasteringSwitchesTest, EachDrawsLitWhileOn)
{
    enum { kSplit = 1, kHold = 2, kMasteringEq = 5, kMasteringComp = 6 };
    CMiruvoView* view = OpenPage(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_SETUP);
    ASSERT_NE(nullptr, view);
    std::vector<int> states;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const QImage shot = Shot(view);
        for (int index : {kSplit, kHold, kMasteringEq, kMasteringComp}) {
            const int on = view->GetSwitch(index)->IsOn();
            if (index == kMasteringEq)
                states.push_back(on);
            const SwitchLook look = Look(StateImage(shot, view, index));
            EXPECT_EQ(on == 1 ? SwitchLook::Lit : SwitchLook::Unlit, look)
                << "switch " << index << (on == 1 ? " on" : " off") << " reads " << LookName(look);
        }
        GrabWindow(view->viewport(), ("mastering-switches-" + std::to_string(round)).c_str());
        ClickSwitch(view, kMasteringEq);
        ClickSwitch(view, kMasteringComp);
        Flush();
    }
    // Both states were seen.
    EXPECT_NE(states[0], states[1]);
}

} // namespace
