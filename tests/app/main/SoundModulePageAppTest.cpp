// The sound module's part page in the started program (offscreen) with the simulated Cantara-2:
// values not read from the module yet show as unset, a sound chosen in the list reaches the
// module, and a page whose sub-part a newly loaded song lacks goes back to its part.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>

#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/main/CAppCommands.h"
#include "app/main/CVexaApp.h"
#include "app/songs/CEditorPlayer.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/panel/CMiruvoDoc.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelDisplay.h"
#include "app/ui/panel/CPanelWindows.h"
#include "app/ui/panel/PanelDrawing.h"
#include "tests/app/main/PanelPage.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/CColourTabWidget.h"
#include "platform/ui/CMDIChildWndEx.h"
#include "platform/ui/ModalScript.h"
#include "suite/CEventMIDI.h"
#include "suite/CSongMIDI.h"
#include "tests/app/main/SoundModuleProgram.h"
#include "tests/peers/CCantaraPeer.h"

namespace {

using Bytes = std::vector<BYTE>;

// Part 06 of the module: the page the tests open.
constexpr int kPart = 5;
// The displays of the part's settings and equalizer on the page.
constexpr int kChannelDisplay = 35;
constexpr int kOctaveDisplay = 38;
constexpr int kLowFreqDisplay = 40;

// Pumps the user-interface thread until the condition holds or the bound passes (real time).
bool PumpUntil(const std::function<bool()>& condition, int milliseconds = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        PumpUIThread();
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void ClickDisplay(CMiruvoView* view, int index)
{
    const RECT r = view->GetDisplay(index)->GetRedrawRect();
    ClickPanel(view, r.left + 10, r.top + 10);
}

// A format-1 file of `tracks` tracks on channels 1 to `tracks`, each with its own program; the
// track `twoSounds` changes its program halfway (two sub-tracks).
std::string WriteSong(VexaWorld& vexa, const char* name, int tracks, int twoSounds)
{
    CSongMIDI file;
    for (int t = 0; t < tracks; ++t) {
        auto add = [&](int ticks, int status, int d1, int d2) {
            CEventMIDI event;
            event.m_Ticks = ticks;
            event.m_Status = static_cast<unsigned char>(status | t);
            event.m_Data1 = static_cast<unsigned char>(d1);
            event.m_Data2 = static_cast<unsigned char>(d2);
            file.m_Tracks[t].m_EventList.AddTail(event);
        };
        add(0, 0xB0, 0, 0);
        add(0, 0xB0, 32, 0);
        add(0, 0xC0, 4 * t, 0);
        for (int k = 0; k < 4; ++k) {
            if (t == twoSounds && k == 2)
                add(480 * k, 0xC0, 40, 0);
            add(480 * k + 10, 0x90, 48 + k, 100);
            add(480 * k + 250, 0x80, 48 + k, 0);
        }
    }
    const std::string base = vexa.World().File(name);
    CString path = base.c_str();
    EXPECT_EQ(0, file.Write(&path, 1, false));
    return base + ".mid";
}

class SoundModulePageApp : public SoundModuleProgramTest {
protected:
    // The module's page of the part (the sub-parts' list while it has some), laid out.
    CMiruvoView* OpenPartPage(int part)
    {
        Panels()->OpenInstrumentPage(INSTRUMENT_SOUND_MODULE, 2, part, -1);
        Settle();
        CMiruvoView* view = Panels()->FindInstrumentView(INSTRUMENT_SOUND_MODULE, 2, part, -1);
        if (view)
            view->BindPage();
        return view;
    }
    // The one part page that is open, laid out.
    CMiruvoView* PartPage()
    {
        CMiruvoView* found = nullptr;
        for (const PANEL_DOCUMENT& document : m_App->GetPanelDocuments())
            if (document.Page.ViewKind == 2 && document.View)
                found = document.View;
        if (found)
            found->BindPage();
        return found;
    }
    std::string Text(CMiruvoView* view, int display)
    {
        return view->GetDisplay(display)->GetText(&Module()).GetString();
    }
    // The tab of the view's window, as the user reads it.
    std::string TabText(CMiruvoView* view)
    {
        CColourTabWidget* tabs = m_App->GetMainFrame()->GetDocumentArea();
        const int index = tabs->indexOf(view->GetParentFrame());
        return index < 0 ? std::string() : tabs->tabText(index).toStdString();
    }
    // Loads a song: its tracks stay with the module (the only instrument).
    void LoadSong(const std::string& path)
    {
        m_Vexa.World().Modals().Push([](QDialog* window) { ClickDlgItem(window, IDOK); });
        ASSERT_EQ(0, m_App->m_App.m_EditorPlayer.CreateSong(path.c_str())) << m_Vexa.Boxes().LastText();
        Settle();
    }
    // Whether the module holds the sound as the part's bank MSB, bank LSB and program.
    bool ModuleHolds(int part, const SOUND_TYPE* sound)
    {
        return m_Cantara.PartValue(part, 0x06) == sound->Patch.BankMSB &&
               m_Cantara.PartValue(part, 0x07) == sound->Patch.BankLSB &&
               m_Cantara.PartValue(part, 0x08) == sound->Patch.Program;
    }
};

} // namespace

// Nothing read from the module yet: the part's settings (but its channel, its own) and equalizer
// show as unset, not as raw bytes; a defined value shows as its text.
TEST_F(SoundModulePageApp, UnreadValuesShowAsUnset)
{
    CMiruvoView* view = OpenPartPage(kPart);
    ASSERT_NE(nullptr, view);
    Grab("vexa-module-part-unread");
    // The part receives on its own channel from the start; nothing else is known.
    EXPECT_EQ("06", Text(view, kChannelDisplay));
    for (int display = kChannelDisplay + 1; display <= 43; ++display)
        EXPECT_EQ("---", Text(view, display)) << display;

    struct Case {
        int display;
        int entry;
        int value;
        const char* text;
    };
    const Case cases[] = {
        {kChannelDisplay, PART_PARAMETER_CHANNEL_SONG, 5, "06"},
        {kOctaveDisplay, 162, 64, "   0  "},
        {kLowFreqDisplay, 155, 1, "400 Hz"},
    };
    CInstrumentPart* part = Module().m_Parts[kPart];
    for (const Case& c : cases) {
        part->SetControllerValue(c.entry, -1, c.value, false);
        EXPECT_EQ(c.text, Text(view, c.display)) << c.display;
    }
}

// A sound clicked in the page's list goes to the module as the part's bank and program, and the
// page names it.
TEST_F(SoundModulePageApp, AChosenSoundReachesTheModule)
{
    CMiruvoView* view = OpenPartPage(kPart);
    ASSERT_NE(nullptr, view);
    // An entry of the second column, a sound whose patch the fresh module does not hold.
    const int entry = 9;
    const SOUND_TYPE* sound = Module().GetSound(view->GetDisplay(entry)->GetValue());
    ASSERT_NE(nullptr, sound);
    ASSERT_FALSE(ModuleHolds(kPart, sound)) << sound->Name;

    m_Cantara.ClearTrace();
    ClickDisplay(view, entry);
    EXPECT_TRUE(PumpUntil([&] { return ModuleHolds(kPart, sound); })) << ::testing::PrintToString(m_Cantara.Received());
    EXPECT_EQ(0u, m_Cantara.WrongChecksums());
    int program = -1, msb = -1, lsb = -1;
    Module().m_Parts[kPart]->GetDefinedPatch(-1, &program, &msb, &lsb);
    EXPECT_EQ(sound->Patch.Program, program);
    EXPECT_EQ(sound->Patch.BankMSB, msb);
    EXPECT_EQ(sound->Patch.BankLSB, lsb);
    Grab("vexa-module-part-chosen");
}

// The page shows sub-part B of a song's part; the next song has no sub-parts there: the page goes
// back to the part (its tab and title name it), and a sound clicked then reaches the module.
TEST_F(SoundModulePageApp, APageOfASubPartTheNextSongLacksGoesBackToItsPart)
{
    LoadSong(WriteSong(m_Vexa, "TwoSounds", 8, kPart));
    ASSERT_EQ(2, Module().GetSubPartCount(kPart));
    CMiruvoView* view = OpenPartPage(kPart);
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(1, view->GetDisplay(1)->GetValue());  // the list of the sub-parts: B second
    ClickDisplay(view, 1);
    Settle();
    view = PartPage();
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(1, view->GetSubPart());
    EXPECT_EQ("Part 06-B", TabText(view));

    LoadSong(WriteSong(m_Vexa, "ThreeTracks", 3, -1));
    ASSERT_TRUE(PumpUntil([&] { return Module().GetSubPartCount(kPart) == 0; }));
    Settle();
    view = PartPage();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(kPart, view->GetPart());
    EXPECT_EQ(-1, view->GetSubPart());
    EXPECT_EQ("Part 06", TabText(view));
    Grab("vexa-module-part-after-song");

    const int entry = 9;
    const SOUND_TYPE* sound = Module().GetSound(view->GetDisplay(entry)->GetValue());
    ASSERT_NE(nullptr, sound);
    ASSERT_FALSE(ModuleHolds(kPart, sound)) << sound->Name;
    m_Cantara.ClearTrace();
    ClickDisplay(view, entry);
    EXPECT_TRUE(PumpUntil([&] { return ModuleHolds(kPart, sound); })) << ::testing::PrintToString(m_Cantara.Received());
    EXPECT_EQ(0u, m_Cantara.WrongChecksums());
}
