// A control change that the MIDI controller tool sends to the simulated Cantara-2 is what the
// module's parts on that channel hold: the module's Mixer shows the value the module received.
#include <gtest/gtest.h>

#include <vector>

#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/SoundModule.h"
#include "app/shared/CommandIds.h"
#include "app/ui/dialogs/CDialogMessageSenderMIDI.h"
#include "app/ui/dialogs/MidiDialogIds.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/ModalScript.h"
#include "tests/app/main/PanelPage.h"
#include "tests/app/main/SoundModuleProgram.h"

namespace {

constexpr int kFirstPart = 0;
constexpr int kPanRow = 2;           // of a mixer strip's knobs, from the top: reverb, chorus, pan, volume
constexpr int kStripKnobs = 4;
constexpr int kPanChoice = 11;       // controller 10 in a slot's choice box
constexpr int kSlot = 2;
constexpr BYTE kPan = 10;
constexpr int kPanSteps = 5;

class SentControllerShownTest : public SoundModuleProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SOUND_MODULE; }
};

} // namespace

TEST_F(SentControllerShownTest, TheModulesMixerShowsThePanTheControllerToolSent)
{
    CMiruvoView* mixer = OpenPanelPage(Panels(), INSTRUMENT_SOUND_MODULE, VIEW_KIND_INSTRUMENT_PAGE,
                                       SOUND_MODULE_PAGE_MIXER, -1);
    ASSERT_NE(nullptr, mixer);
    CPanelKnob* pan = mixer->GetKnob(kFirstPart * kStripKnobs + kPanRow);
    ASSERT_NE(nullptr, pan);
    const int channel = Module().m_Parts[kFirstPart]->GetRxChannel();
    ASSERT_GE(channel, 0);

    m_App->GetMainFrame()->OnCmdMsg(ID_MESSAGE_SENDER_CONTROLLERS);
    Settle();
    CDialogMessageSenderMIDI* board = m_App->m_App.m_DlgMessageSender[0].get();
    ASSERT_NE(nullptr, board);
    auto* choice = dynamic_cast<CComboBox*>(FindDlgItem(board, IDC_SENDER_CHOICE[kSlot]));
    ASSERT_NE(nullptr, choice);
    choice->SetCurSel(kPanChoice);
    auto* channels = dynamic_cast<CComboBox*>(FindDlgItem(board, IDC_SENDER_CHANNEL));
    ASSERT_NE(nullptr, channels);
    channels->SetCurSel(channel);
    for (int step = 0; step < kPanSteps; ++step)
        ClickDlgItem(board, IDC_SENDER_PLUS + kSlot);
    ClickDlgItem(board, IDC_SENDER_SEND);
    Settle();

    // The last pan the module received on the part's channel.
    int held = -1;
    for (const std::vector<BYTE>& m : m_Cantara.Received())
        if (m.size() == 3 && m[0] == (0xB0 | channel) && m[1] == kPan)
            held = m[2];
    ASSERT_EQ(kPanSteps, held);
    EXPECT_EQ(held, pan->GetValue());
    m_App->GetMainFrame()->OnCmdMsg(ID_MESSAGE_SENDER_CONTROLLERS);
    GrabWindow(mixer, "module-mixer-pan-from-controller-tool");
}
