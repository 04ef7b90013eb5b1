// Controls of the arranger's panel pages in the started program with the simulated QL-4m, clicked
// on the page, their dialogs answered by the modal script: the styles page's "Ritard." and
// performance-list spots, the performance page's filter-kind switches, the Ctrl display of a part
// whose controller mode the operation mode fixes, the on switches of the effect blocks, and the
// setup page's Local Control, channel messages and part initialisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QLineEdit>
#include <QThread>

#include "app/arranger/ArrangerPages.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/ui/dialogs/CDialogLocalMIDI.h"
#include "app/ui/dialogs/CDialogStylesExternal.h"
#include "app/ui/dialogs/DeviceDialogIds.h"
#include "app/ui/dialogs/MidiDialogIds.h"
#include "app/ui/dialogs/SoundDialogIds.h"
#include "platform/base/Clock.h"
#include "platform/ui/CComboBox.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

using Bytes = std::vector<BYTE>;

// Clicks fixed points of the open pages and checks both the model behind them and the bytes the
// simulated arranger received. A dialog's answer is queued before the click that opens it. The
// usual order is Flush, ClearTrace, click, then Got for a message that must come; GotNow looks at
// the trace as it stands, for further messages or for ones that must be absent.
class ArrangerPageControlsTest : public ArrangerProgramTest {
protected:
    // The subpage goes where the part pages take their part number.
    CMiruvoView* Subpage(int subpage) { return OpenPage(VIEW_KIND_INSTRUMENT_PAGE, subpage); }
    void Click(CMiruvoView* view, POINT at)
    {
        PanelClick(view, at.x, at.y);
        Settle();
    }
    // Whether the peer got a message that starts with these bytes, waiting for it a while.
    bool Got(const Bytes& start)
    {
        Flush();
        const DWORD deadline = timeGetTime() + 5000;
        // The trace is searched before the clock is read, so a message already there returns at
        // once. The whole trace is searched in each round, whatever else came before or after it.
        while (!GotNow(start)) {
            if (timeGetTime() > deadline)
                return false;
            QThread::msleep(5);
            Settle();
        }
        return true;
    }
    // Whether the peer has got it so far.
    bool GotNow(const Bytes& start)
    {
        // A match on the first bytes is enough: {0xF0, 0x41} finds a longer message that begins
        // so. The size test comes first, as std::equal would otherwise read past the end of a
        // shorter message.
        for (const Bytes& m : m_QL.Received())
            if (m.size() >= start.size() && std::equal(start.begin(), start.end(), m.begin()))
                return true;
        return false;
    }
    static void SetText(QWidget* dialog, int id, const char* text)
    {
        // With an id that is missing or is no line edit the dialog stays as it was; the test
        // notices only through the value it expects later.
        if (auto* edit = qobject_cast<QLineEdit*>(FindDlgItem(dialog, id)))
            edit->setText(QString::fromLatin1(text));
    }
    static void Check(QWidget* dialog, int id, bool on)
    {
        // The cast is to the base class of check boxes and radio buttons, so both kinds work.
        // setChecked emits toggled but not clicked; a button that acts on clicked needs
        // ClickDlgItem.
        if (auto* box = qobject_cast<QAbstractButton*>(FindDlgItem(dialog, id)))
            box->setChecked(on);
    }
    bool ExternalStylesShown()
    {
        // The pointer may still be empty, so it is tested before isVisible. A dialog that exists
        // but is hidden counts as not shown.
        const auto& dialog = m_App->m_App.m_DlgStylesExternal;
        return dialog && dialog->isVisible();
    }
};

// The styles page's tempo section.
constexpr POINT kRitardando{53, 675};
constexpr POINT kPerformanceListFromStyles{237, 579};
// The performance page's filter-kind switches.
constexpr POINT kSingle{56, 260};
constexpr POINT kMulti{126, 260};
// The Ctrl display of the part pages.
constexpr POINT kControllerMode{342, 42};
// The setup page's buttons.
constexpr POINT kLocalControl{435, 122};
constexpr POINT kResetAllControllers{301, 122};
constexpr POINT kAllSoundsOff{366, 122};
constexpr POINT kPartInit{210, 122};

} // namespace

// Two spots of one page are told apart by two signs: the first click raises the count of modal
// dialogs by one and leaves the external styles hidden, the second shows them and leaves the count
// alone.
TEST_F(ArrangerPageControlsTest, RitardOpensTheTempoVariationsAndTheSpotBesideItTheExternalStyles)
{
    CMiruvoView* styles = Subpage(ARRANGER_PAGE_STYLES);
    ASSERT_NE(nullptr, styles);
    // Only the difference to this count is tested, so dialogs shown earlier do not matter.
    const int before = m_Vexa.World().Modals().Shown();
    // Queued before the click, so that the script has its answer when the dialog comes up.
    m_Vexa.World().Modals().Push([](QDialog* dialog) {
        SetText(dialog, IDC_TEMPO_CHANGE, "30");
        ClickDlgItem(dialog, IDOK);
    });
    Click(styles, kRitardando);
    // Fatal on failure, because back() below needs at least one title in the list.
    ASSERT_EQ(before + 1, m_Vexa.World().Modals().Shown());
    EXPECT_EQ("Tempo Variations", m_Vexa.World().Modals().Titles().back());
    EXPECT_EQ(30, QL().m_Control.m_TempoRitardando);
    EXPECT_FALSE(ExternalStylesShown());

    // "Create a performance list from styles": the external styles' window, no dialog of the tempo.
    Click(styles, kPerformanceListFromStyles);
    EXPECT_TRUE(ExternalStylesShown());
    EXPECT_EQ(before + 1, m_Vexa.World().Modals().Shown());
}

// The switches exclude each other but may both be off. A click on the dark one selects its kind, a
// click on the lit one sets the kind back to 0; 1 is single and 2 is multi.
TEST_F(ArrangerPageControlsTest, TheFilterKindSwitchesShowTheKind)
{
    CMiruvoView* page = Subpage(ARRANGER_PAGE_PERFORMANCES);
    ASSERT_NE(nullptr, page);
    CPerformanceLists& lists = QL().m_PerformanceLists;
    // Reads both switches anew at each call, so one lambda serves before and after the clicks.
    auto lit = [page] { return std::make_pair(page->GetSwitch(28)->IsOn(), page->GetSwitch(29)->IsOn()); };
    // As the page opens, then with the filter off.
    const int kind = lists.m_FilterKind;
    // The kind the page opens with is not assumed: kind 2, for instance, expects the pair (0, 1).
    EXPECT_EQ(std::make_pair(kind == 1 ? 1 : 0, kind == 2 ? 1 : 0), lit());
    // A click on the lit switch clears the filter. Without this step the table could start at kind
    // 1, and its first click on "single" would give 0 instead of 1.
    if (kind != 0)
        Click(page, kind == 1 ? kSingle : kMulti);
    ASSERT_EQ(0, lists.m_FilterKind);
    EXPECT_EQ(std::make_pair(0, 0), lit());
    struct Case {
        const char* what;
        POINT at;
        int kind;
        std::pair<int, int> lit;
    };
    // Each row starts from the state the row before has left: 0, then 1, 2, 0, 1, 0. Moving or
    // adding a row changes what the later ones must expect.
    const Case cases[] = {
        {"single", kSingle, 1, {1, 0}},
        {"multi", kMulti, 2, {0, 1}},
        {"multi again: no filter", kMulti, 0, {0, 0}},
        {"single again", kSingle, 1, {1, 0}},
        {"single once more: no filter", kSingle, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Click(page, c.at);
        EXPECT_EQ(c.kind, lists.m_FilterKind);
        EXPECT_EQ(c.lit, lit());
    }
    // The table ends without a filter, so this click gives kind 2 and the picture shows a lit
    // switch.
    Click(page, kMulti);
    GrabWindow(page, "performance-page-multi");
}

// One press has two outcomes: for a free part it opens the menu, for a fixed one a message box
// comes instead and no menu is open.
TEST_F(ArrangerPageControlsTest, TheCtrlDisplayRefusesAControllerModeTheOperationModeFixes)
{
    struct Case {
        const char* what;
        int part;
        bool fixed;
    };
    const Case cases[] = {
        {"BASS, a style part while styles play", 1, true},
        {"UP 3, in every mode", 20, true},
        {"UP 1", 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMiruvoView* main = OpenPage(VIEW_KIND_PART_MAIN, c.part);
        ASSERT_NE(nullptr, main);
        // Emptied for each part, since "UP 1" comes after two refusals and expects a count of
        // zero.
        m_Vexa.Boxes().Clear();
        PanelPress(main, kControllerMode.x, kControllerMode.y);
        // Asked for between press and release, because the press is what opens the menu.
        QMenu* menu = main->GetOpenMenu();
        PanelRelease(main, kControllerMode.x, kControllerMode.y);
        if (c.fixed) {
            EXPECT_EQ(nullptr, menu);
            // The text has to match to the letter, with its spacing and line breaks.
            EXPECT_EQ("The currrently selected operation mode\n\"Play Styles (Style Control in Instrument)\" requires "
                      "the control mode \"CC\"\nfor the selected part .\nTherefore it is not possible to \nchange "
                      "control mode of this part!",
                      m_Vexa.Boxes().LastText());
        } else {
            EXPECT_NE(nullptr, menu);
            EXPECT_EQ(0u, m_Vexa.Boxes().Count());
        }
        // An open menu is closed before the next part's page is opened.
        if (menu)
            menu->close();
        Settle();
    }
}

// The tone parts' reverb and chorus have switches on the arranger; the song and style parts' have
// none (they are always on), so their switches take no click.
TEST_F(ArrangerPageControlsTest, TheEffectSwitchesShowWhatTheArrangerHas)
{
    struct Case {
        const char* what;
        int subpage;
        POINT at;
        int unit;
        int arrangerSwitch;  // the last address byte of the arranger's switch; -1 none
    };
    // The song and style units appear on several pages, so the same unit is clicked through
    // different controls. A row with -1 expects the click to change nothing.
    const Case cases[] = {
        {"effects page: tone reverb", ARRANGER_PAGE_EFFECTS, {55, 157}, QL_UNIT_TONE_REVERB, 0x37},
        {"effects page: song and style reverb", ARRANGER_PAGE_EFFECTS, {522, 157}, QL_UNIT_SONG_REVERB, -1},
        {"effects page: song and style chorus", ARRANGER_PAGE_EFFECTS, {754, 157}, QL_UNIT_SONG_CHORUS, -1},
        {"style mixer: song and style reverb", ARRANGER_PAGE_STYLE_MIXER, {73, 616}, QL_UNIT_SONG_REVERB, -1},
        {"song mixer: song and style chorus", ARRANGER_PAGE_SONG_MIXER, {322, 616}, QL_UNIT_SONG_CHORUS, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMiruvoView* page = Subpage(c.subpage);
        ASSERT_NE(nullptr, page);
        // The click toggles, so the unit has to be on beforehand for the expected 0 to mean
        // anything.
        ASSERT_EQ(1, QL().GetEffectUnit(c.unit).m_Valid);
        // What opening the page has sent must arrive before the trace is cleared; coming later, it
        // would count as an effect of the click.
        Flush();
        m_QL.ClearTrace();
        Click(page, c.at);
        Flush();
        if (c.arrangerSwitch >= 0) {
            EXPECT_EQ(0, QL().GetEffectUnit(c.unit).m_Valid);
            // This prefix only shows that some message of this kind came. The next line proves the
            // content, by reading the switch's byte from the peer's memory.
            EXPECT_TRUE(Got({0xF0, 0x41}));
            EXPECT_EQ(0, m_QL.OwnByte(0x01, 0x00, 0x00, static_cast<BYTE>(c.arrangerSwitch)));
            // The second click switches the unit on again, so the common check after the branches
            // holds and later rows find it on.
            Click(page, c.at);
            Flush();
        } else {
            EXPECT_EQ(1, QL().GetEffectUnit(c.unit).m_Valid);
            // Nothing to the song and style parts' effects (GS 40 01 xx).
            EXPECT_FALSE(GotNow({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01}));
        }
        EXPECT_EQ(1, QL().GetEffectUnit(c.unit).m_Valid);
    }
    CMiruvoView* effects = Subpage(ARRANGER_PAGE_EFFECTS);
    ASSERT_NE(nullptr, effects);
    EXPECT_EQ(1, effects->GetSwitch(8)->IsOn());
    EXPECT_EQ(1, effects->GetSwitch(9)->IsOn());
    GrabWindow(effects, "effects-page-switches");
    EXPECT_EQ(0u, m_QL.WrongChecksums());
}

// Three rounds through the same dialog: one channel on and the rest off, then the style parts'
// group all off, then Cancel. Bit 1 of m_ChannelFlags holds the song parts' choice and bit 2 the
// style parts', so one group can change without the other.
TEST_F(ArrangerPageControlsTest, LocalControlSendsTheDialogsChoice)
{
    CMiruvoView* setup = Subpage(ARRANGER_PAGE_SETUP);
    ASSERT_NE(nullptr, setup);
    std::string title;
    m_Vexa.World().Modals().Push([&title](QDialog* dialog) {
        title = dialog->windowTitle().toStdString();
        GrabWindow(dialog, "local-control");
        // All off first, then one on, so the outcome does not depend on what the dialog opened
        // with. Index 3 counts from zero and belongs to status byte 0xB3.
        ClickDlgItem(dialog, IDC_LOCAL_ALL_OFF);
        Check(dialog, IDC_LOCAL_ON[3], true);
        ClickDlgItem(dialog, IDOK);
    });
    Flush();
    m_QL.ClearTrace();
    Click(setup, kLocalControl);
    EXPECT_EQ("MIDI Local Control", title);
    // Controller 122 is Local Control, with 127 for on and 0 for off. Got waits for the first
    // message; the checks after it read the trace without waiting.
    EXPECT_TRUE(Got({0xB3, 122, 127}));
    EXPECT_TRUE(GotNow({0xB0, 122, 0}));
    EXPECT_TRUE(GotNow({0xB4, 122, 0}));
    EXPECT_FALSE(GotNow({0xB0, 122, 127}));
    {
        // The lock ends with this block, before the next click runs the dialog.
        auto data = QL().LockData();
        EXPECT_EQ(1, QL().m_ChannelFlags[3] & 1);
        EXPECT_EQ(0, QL().m_ChannelFlags[4] & 1);
    }

    // The style parts' group, all off: their channels get Local Off, the song parts' bits stay.
    std::vector<int> styleChannels;
    m_Vexa.World().Modals().Push([&styleChannels](QDialog* dialog) {
        auto* group = dynamic_cast<CComboBox*>(FindDlgItem(dialog, IDC_LOCAL_GROUP));
        // A failed ASSERT leaves the lambda, not the test. The check that styleChannels is not
        // empty is what stops the test itself.
        ASSERT_NE(nullptr, group);
        // The group is chosen before "all off", which is to reach the style parts' rows and no
        // others.
        group->setCurrentIndex(1);
        ClickDlgItem(dialog, IDC_LOCAL_ALL_OFF);
        // The rows' channels are collected while the dialog still exists. A negative entry is a
        // row without a channel; put into a status byte, -1 would give 0xFF.
        for (int channel : dynamic_cast<CDialogLocalMIDI*>(dialog)->m_ChannelOfRow)
            if (channel >= 0)
                styleChannels.push_back(channel);
        ClickDlgItem(dialog, IDOK);
    });
    m_QL.ClearTrace();
    Click(setup, kLocalControl);
    // With an empty list the loop below would pass without having checked anything.
    ASSERT_FALSE(styleChannels.empty());
    for (int channel : styleChannels) {
        EXPECT_TRUE(Got({static_cast<BYTE>(0xB0 | channel), 122, 0})) << channel;
        // Taken only after Got has returned, so the lock is not held while waiting for the
        // message.
        auto data = QL().LockData();
        EXPECT_EQ(0, QL().m_ChannelFlags[channel] & 2) << channel;
    }
    {
        auto data = QL().LockData();
        // Channel 3 was switched on in the first round; the style group's round must leave that
        // bit at 1.
        EXPECT_EQ(1, QL().m_ChannelFlags[3] & 1);
    }

    // Cancelled: nothing goes out.
    m_Vexa.World().Modals().PushClick(IDCANCEL);
    m_QL.ClearTrace();
    Click(setup, kLocalControl);
    // Flushed before the trace is looked at, so that a message still on its way would be noticed.
    Flush();
    EXPECT_TRUE(m_QL.Received().empty());
    EXPECT_EQ(0, m_Vexa.World().Modals().Unanswered());
}

// Both buttons lead to a list of channels and differ in title and controller: 121 resets the
// controllers, 120 silences the sounds.
TEST_F(ArrangerPageControlsTest, TheChannelMessagesGoToTheChannelsTicked)
{
    CMiruvoView* setup = Subpage(ARRANGER_PAGE_SETUP);
    ASSERT_NE(nullptr, setup);
    struct Case {
        POINT at;
        const char* title;
        BYTE controller;
    };
    const Case cases[] = {{kResetAllControllers, "Reset All Controllers", 121}, {kAllSoundsOff, "All Sounds Off", 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::string title;
        m_Vexa.World().Modals().Push([&title](QDialog* dialog) {
            title = dialog->windowTitle().toStdString();
            // All ticks are removed first, so those the dialog opens with do not count. The
            // offsets 1 and 4 count from zero and give the status bytes 0xB1 and 0xB4.
            ClickDlgItem(dialog, IDC_CHANNEL_NONE);
            Check(dialog, IDC_CHANNEL_FIRST + 1, true);
            Check(dialog, IDC_CHANNEL_FIRST + 4, true);
            ClickDlgItem(dialog, IDOK);
        });
        Flush();
        m_QL.ClearTrace();
        Click(setup, c.at);
        EXPECT_EQ(c.title, title);
        EXPECT_TRUE(Got({0xB4, c.controller, 0}));
        EXPECT_TRUE(GotNow({0xB1, c.controller, 0}));
        // Tries neighbours of the ticked channels and both ends of the range. The value byte is
        // left out, so the controller with any value would fail the check.
        for (BYTE channel : {0, 2, 3, 5, 15})
            EXPECT_FALSE(GotNow({static_cast<BYTE>(0xB0 | channel), c.controller})) << int(channel);
    }
    EXPECT_EQ(0, m_Vexa.World().Modals().Unanswered());
    EXPECT_EQ(0, m_Vexa.World().Modals().Overrun());
}

TEST_F(ArrangerPageControlsTest, ThePartInitialisationResetsThePartChosen)
{
    CMiruvoView* setup = Subpage(ARRANGER_PAGE_SETUP);
    ASSERT_NE(nullptr, setup);
    const int bass = 1;
    // The part is asked for its channel, so the test does not depend on which one BASS has.
    const BYTE channel = static_cast<BYTE>(QL().m_Parts[bass]->GetRxChannel());
    // A higher number would spoil the status byte unnoticed: 0xB0 | 16 is still 0xB0 and would
    // look like the first channel.
    ASSERT_LE(channel, 15);
    std::string title;
    bool chosen = false;
    m_Vexa.World().Modals().Push([&](QDialog* dialog) {
        title = dialog->windowTitle().toStdString();
        auto* parts = dynamic_cast<CComboBox*>(FindDlgItem(dialog, IDC_PART_INIT_PARTS));
        ASSERT_NE(nullptr, parts);
        // The position in the list need not be the part number, so the entry is found by its item
        // data. "chosen" tells a part missing from the list from a message that did not come.
        for (int i = 0; i < parts->GetCount(); ++i)
            if (static_cast<int>(parts->GetItemData(i)) == bass) {
                parts->SetCurSel(i);
                chosen = true;
            }
        // One tick remains, so only controller 91 may go out; 93 is checked below as one that was
        // not ticked.
        ClickDlgItem(dialog, IDC_PART_INIT_NONE);
        Check(dialog, IDC_PART_INIT_FIRST_CHECK + 10, true);  // "CC 91 (Chorus)"
        GrabWindow(dialog, "part-init");
        ClickDlgItem(dialog, IDOK);
    });
    Flush();
    m_QL.ClearTrace();
    Click(setup, kPartInit);
    EXPECT_EQ("Initialize Part Settings", title);
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(Got({static_cast<BYTE>(0xB0 | channel), 91, 0}));
    EXPECT_FALSE(GotNow({static_cast<BYTE>(0xB0 | channel), 93}));
    const std::vector<Bytes> received = m_QL.Received();
    // Goes through the whole trace. Status bytes 0x80 to 0xEF carry a channel in their low four
    // bits, which must be the part's; system messages from 0xF0 up carry none and pass.
    EXPECT_TRUE(std::all_of(received.begin(), received.end(), [channel](const Bytes& m) {
        return m.empty() || m[0] < 0x80 || m[0] >= 0xF0 || (m[0] & 0x0F) == channel;
    }));
    EXPECT_EQ(0, m_Vexa.World().Modals().Unanswered());
    EXPECT_EQ(0, m_Vexa.World().Modals().Overrun());
}
