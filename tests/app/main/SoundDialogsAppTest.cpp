// The sound dialogs in the started program (offscreen) with the simulated sound module and QL-4m:
// the MFX editor and the sound mode through the panel windows' hooks reach the arranger, the style
// filters reach its style control, the module's bank filter changes the shown sounds, a song
// sub-track's interactive search and its assignment reach both instruments, the look-up-table
// dialog follows the input threads, the commands open their dialogs, the substitution table and the
// user-defined instruments survive a restart, and the external styles are scanned, added and turned
// into a performance list.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QSlider>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include "app/arranger/CInstrumentQL.h"
#include "app/arranger/CPerformanceList.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/InstrumentPause.h"
#include "app/instruments/LookUpTableRows.h"
#include "app/instruments/CPatchINS.h"
#include "app/instruments/CSoundBox.h"
#include "app/instruments/SoundModule.h"
#include "app/shared/ThreadMessages.h"
#include "app/main/CAppCommands.h"
#include "app/main/CVexaApp.h"
#include "app/shared/TimeSignatures.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CEditorSong.h"
#include "app/ui/dialogs/CDialogLookUpTable.h"
#include "app/ui/dialogs/CDialogLookUpTables.h"
#include "app/ui/dialogs/CDialogSoundMode.h"
#include "app/ui/dialogs/CParameterEditMFX.h"
#include "app/ui/dialogs/CDialogStylesExternal.h"
#include "app/ui/dialogs/CSoundSelection.h"
#include "app/ui/dialogs/DialogIds.h"
#include "app/ui/dialogs/SoundDialogIds.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelSwitch.h"
#include "app/ui/panel/CPanelWindows.h"
#include "app/ui/panel/PanelDrawing.h"
#include "tests/app/main/PanelPage.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CTableView.h"
#include "app/ui/views/CViewTree.h"
#include "app/ui/views/ViewIds.h"
#include "app/ui/views/ViewWords.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/CColumnList.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/ModalScript.h"
#include "suite/CEventMIDI.h"
#include "suite/CSongMIDI.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CCantaraPeer.h"
#include "tests/peers/CQLArrangerPeer.h"
#include "tests/stylelib/StyleFileBuilder.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TextFit.h"

namespace {

using Bytes = std::vector<BYTE>;

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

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

bool Visible(QWidget* window, int id)
{
    QWidget* control = FindDlgItem(window, id);
    return control && control->isVisibleTo(window);
}

// Whether a command of a pane is enabled, as its menu item would show it.
class ProbeCmdUI : public CCmdUI {
public:
    explicit ProbeCmdUI(UINT id) : CCmdUI(id, static_cast<QAction*>(nullptr)) {}
    void Enable(BOOL on) override { enabled = on != 0; }
    void SetCheck(int) override {}
    void SetText(const char*) override {}
    bool enabled = false;
};

bool Enabled(CDockablePane* pane, UINT id)
{
    ProbeCmdUI ui(id);
    pane->OnUpdateCmdUI(&ui);
    return ui.enabled;
}

struct NoPauses {
    NoPauses() : previous(SetInstrumentPause([](DWORD) {})) {}
    ~NoPauses() { SetInstrumentPause(previous); }
    InstrumentPauseFunction previous;
};

// An effect parameter's value in a data set: four nibbles before the checksum, offset by 32768.
int NibbleValue(const Bytes& message)
{
    if (message.size() < 7)
        return -1;
    const size_t n = message.size() - 6;
    return (message[n] << 12 | message[n + 1] << 8 | message[n + 2] << 4 | message[n + 3]) - 32768;
}

// The first data set of an effect parameter (four nibbles) that carries the value, or none: what
// the start-up still sends the arranger comes between.
Bytes ParameterDataSet(const CInstrumentPeer& peer, int value)
{
    for (const Bytes& message : peer.Received())
        if (message.size() > 8 && message[0] == 0xF0 && NibbleValue(message) == value)
            return message;
    return {};
}

bool HasBytes(const std::vector<Bytes>& received, const Bytes& bytes)
{
    for (const Bytes& message : received)
        if (std::search(message.begin(), message.end(), bytes.begin(), bytes.end()) != message.end())
            return true;
    return false;
}

// A system-exclusive message of no maker through the instrument's output, after all it sent before;
// true when the peer got it.
bool SendMarker(CInstrument* instrument, CInstrumentPeer& peer)
{
    static const BYTE marker[5] = {0xF0, 0x7D, 0x5A, 0x01, 0xF7};
    MIDI_MESSAGE message;
    MidiMessageSet(&message, marker, 5);
    instrument->SendMessage(&message, -1, -1, -1, 0);
    return PumpUntil([&] { return HasBytes(peer.Received(), Bytes(marker, marker + 5)); });
}

// Whether a data set after the message `after` carries the value's four nibbles (the parameter
// alone, or the unit's whole block).
bool SentAgainWith(const std::vector<Bytes>& received, const Bytes& after, int value)
{
    auto at = std::find(received.begin(), received.end(), after);
    if (at == received.end())
        return false;
    const int v = value + 32768;
    const Bytes nibbles = {static_cast<BYTE>(v >> 12 & 0xF), static_cast<BYTE>(v >> 8 & 0xF),
                           static_cast<BYTE>(v >> 4 & 0xF), static_cast<BYTE>(v & 0xF)};
    for (auto it = at + 1; it != received.end(); ++it)
        if (std::search(it->begin(), it->end(), nibbles.begin(), nibbles.end()) != it->end())
            return true;
    return false;
}

class SoundDialogsApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Cantara.OpenVirtual("Cantara-2");
        m_QL.OpenVirtual("QL-4m");
    }
    void TearDown() override
    {
        m_Vexa.EndApp();
        m_Cantara.Close();
        m_QL.Close();
    }
    CVexaApp& Start(int mode)
    {
        m_Vexa.StoreSettings([mode](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
            VexaWorld::Enable(settings, 0, "Cantara-2");
            VexaWorld::Enable(settings, 1, "QL-4m");
            settings.m_WindowRect = {0, 0, 1280, 800};
            settings.m_OperationMode.store(mode);
        });
        CVexaApp& app = m_Vexa.MakeApp();
        EXPECT_TRUE(app.InitInstance());
        Settle();
        // The start-up's sends to the arranger (the mode's job) are over before a test sends.
        if (CInstrumentQL* ql = QL()) {
            EXPECT_TRUE(PumpUntil([&] { return !ql->IsBusy(); }, 30000));
            EXPECT_TRUE(SendMarker(ql, m_QL));
        }
        return app;
    }
    CMiruvoApp& Model() { return m_Vexa.App().m_App; }
    CPanelWindows* Panels() { return m_Vexa.App().GetCommands()->GetPanels(); }
    CInstrumentQL* QL() { return Model().FindArrangerQL(INSTRUMENT_QL_4M); }

    VexaWorld m_Vexa;
    CCantaraPeer m_Cantara;
    CQLArrangerPeer m_QL;
    NoPauses m_NoPauses;
};

} // namespace

// The effects page's hot spot opens the editor: a slider sends its parameter to the arranger at
// once; OK keeps the values in the unit, Cancel puts the saved ones back and sends the whole block
// again.
TEST_F(SoundDialogsApp, AnMfxSliderReachesTheArrangerAndCancelSendsTheBlockAgain)
{
    Start(1);
    ASSERT_TRUE(Panels()->m_MfxParameterDialog);
    CInstrumentQL* ql = QL();
    ASSERT_NE(nullptr, ql);
    // MFX 1 with a type of several parameters, not sent; the units on.
    ql->SelectEffectType(QL_CODE_MFX_1, -1, 5, false, true, false, nullptr, &Model(), 0);
    CEffectUnit* unit = ql->GetEffectBlockByType(QL_CODE_MFX_1);
    CEffectUnit* reverb = ql->GetEffectBlockByType(QL_CODE_SONG_REVERB);
    ASSERT_NE(nullptr, unit);
    ASSERT_NE(nullptr, reverb);
    {
        auto data = ql->LockData();
        unit->m_Valid = 1;
        reverb->m_Valid = 1;
    }
    // The effects subpage: hot spot 0 is MFX 1's editor, 8 the song and style reverb's.
    Panels()->OpenInstrumentPage(INSTRUMENT_QL_4M, 4, 6, -1);
    Settle();
    CMiruvoView* view = Panels()->FindInstrumentView(INSTRUMENT_QL_4M, 4, 6, -1);
    ASSERT_NE(nullptr, view);
    view->BindPage();
    auto hotSpot = [&](int index) { return ql->DispatchPageCommand(view, PANEL_ACTION_HOT_SPOT, index, 0, -1, &Model()); };
    const int before = unit->GetParameter(3);
    const int moved = before == 100 ? 90 : 100;
    m_QL.ClearTrace();
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        auto* editor = dynamic_cast<CParameterEditMFX*>(window);
        ASSERT_NE(nullptr, editor);
        GrabWindow(window, "vexa-mfx-editor");
        EXPECT_NE(std::string::npos, window->windowTitle().toStdString().find(": Edit Parameter"));
        auto* slider = qobject_cast<QSlider*>(FindDlgItem(editor->GetActivePage(), IDC_MFX_SLIDER[3]));
        ASSERT_NE(nullptr, slider);
        slider->setValue(moved);
        EXPECT_TRUE(PumpUntil([&] { return !ParameterDataSet(m_QL, moved).empty(); }))
            << ::testing::PrintToString(m_QL.Received());
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(0, hotSpot(0));
    EXPECT_EQ(1, m_Vexa.World().Modals().Shown());
    EXPECT_EQ(moved, unit->GetParameter(3));
    EXPECT_EQ(0u, m_QL.WrongChecksums());

    // Cancel: the unit as before and the block sent again, the parameter with its saved value.
    m_QL.ClearTrace();
    Bytes seven;
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        auto* editor = dynamic_cast<CParameterEditMFX*>(window);
        ASSERT_NE(nullptr, editor);
        qobject_cast<QSlider*>(FindDlgItem(editor->GetActivePage(), IDC_MFX_SLIDER[3]))->setValue(7);
        ASSERT_TRUE(PumpUntil([&] { return !ParameterDataSet(m_QL, 7).empty(); }));
        seven = ParameterDataSet(m_QL, 7);
        ClickDlgItem(window, IDCANCEL);
    });
    EXPECT_EQ(0, hotSpot(0));
    EXPECT_EQ(moved, unit->GetParameter(3));
    ASSERT_FALSE(seven.empty());
    EXPECT_EQ(7, NibbleValue(seven));
    EXPECT_TRUE(PumpUntil([&] { return SentAgainWith(m_QL.Received(), seven, moved); }))
        << ::testing::PrintToString(m_QL.Received());

    // The song reverb: Cancel sends its reverb macro (GS 40 01 30) again with the unit's type.
    ASSERT_GE(reverb->m_Type, 0);
    m_QL.ClearTrace();
    m_Vexa.World().Modals().Push([&](QDialog* window) { ClickDlgItem(window, IDCANCEL); });
    EXPECT_EQ(0, hotSpot(8));
    const Bytes macro = {0x40, 0x01, 0x30, static_cast<BYTE>(reverb->m_Type)};
    EXPECT_TRUE(PumpUntil([&] { return HasBytes(m_QL.Received(), macro); }))
        << ::testing::PrintToString(m_QL.Received());
}

// "Send" of the sound-mode dialog sets the arranger's addresses 01 00 00 0C (tone), 18 (style) and
// 00 (song), and the arranger keeps the modes.
TEST_F(SoundDialogsApp, TheSoundModeGoesToItsThreeAddresses)
{
    Start(1);
    ASSERT_TRUE(Panels()->m_SoundModeDialog);
    m_Vexa.World().Modals().Push([](QDialog* window) {
        GrabWindow(window, "vexa-sound-mode");
        qobject_cast<QAbstractButton*>(FindDlgItem(window, IDC_SOUND_MODE_TONE[1]))->click();
        qobject_cast<QAbstractButton*>(FindDlgItem(window, IDC_SOUND_MODE_SONG[0]))->click();
        qobject_cast<QAbstractButton*>(FindDlgItem(window, IDC_SOUND_MODE_STYLE[0]))->click();
        ClickDlgItem(window, IDOK);
    });
    m_QL.ClearTrace();
    EXPECT_TRUE(Panels()->m_SoundModeDialog(QL()));
    // The marker comes after the three data sets.
    ASSERT_TRUE(SendMarker(QL(), m_QL));
    for (BYTE offset : {0x0C, 0x18, 0x00})
        EXPECT_TRUE(HasBytes(m_QL.Received(), {0x12, 0x01, 0x00, 0x00, offset})) << int(offset);
    EXPECT_EQ(1, m_QL.OwnByte(0x01, 0x00, 0x00, 0x0C));
    EXPECT_EQ(0, m_QL.OwnByte(0x01, 0x00, 0x00, 0x18));
    EXPECT_EQ(0, m_QL.OwnByte(0x01, 0x00, 0x00, 0x00));
    EXPECT_EQ(1, QL()->m_SoundModeValues[0]);
    EXPECT_EQ(0, QL()->m_SoundModeValues[1]);
    EXPECT_EQ(0, QL()->m_SoundModeValues[2]);
    // Cancel sends and stores nothing.
    m_QL.ClearTrace();
    m_Vexa.World().Modals().PushClick(IDCANCEL);
    EXPECT_FALSE(Panels()->m_SoundModeDialog(QL()));
    EXPECT_EQ(1, QL()->m_SoundModeValues[0]);
    ASSERT_TRUE(SendMarker(QL(), m_QL));
    for (BYTE offset : {0x0C, 0x18, 0x00})
        EXPECT_FALSE(HasBytes(m_QL.Received(), {0x12, 0x01, 0x00, 0x00, offset}));
}

// The styles subpage's filter dialogs: the values reach the style control, whose filter then
// shows the styles of the tempo range and time signatures only.
TEST_F(SoundDialogsApp, kStyleFilters)
{
    Start(1);
    CInstrumentQL* ql = QL();
    ASSERT_TRUE(Panels()->m_StyleTempoDialog && Panels()->m_StyleMeasureDialog && Panels()->m_TempoChangeDialog);
    struct Case {
        const char* what;
        int minimum, maximum;
        int measure;  // the one time signature checked, -1 all
    };
    const Case cases[] = {{"slow", 40, 90, -1}, {"two-four", 60, 200, 2}, {"swapped", 200, 100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Vexa.World().Modals().Push([&](QDialog* window) {
            CWnd::SetWidgetText(FindDlgItem(window, IDC_TEMPO_MINIMUM), std::to_string(c.minimum).c_str());
            CWnd::SetWidgetText(FindDlgItem(window, IDC_TEMPO_MAXIMUM), std::to_string(c.maximum).c_str());
            ClickDlgItem(window, IDOK);
        });
        ASSERT_TRUE(Panels()->m_StyleTempoDialog(ql));
        m_Vexa.World().Modals().Push([&](QDialog* window) {
            for (int i = 0; i < 7; ++i) {
                auto* box = qobject_cast<QAbstractButton*>(FindDlgItem(window, IDC_MEASURE_CHECK[i]));
                ASSERT_NE(nullptr, box);
                box->setChecked(c.measure < 0 || c.measure == i);
            }
            ClickDlgItem(window, IDOK);
        });
        ASSERT_TRUE(Panels()->m_StyleMeasureDialog(ql));
        const int low = std::min(c.minimum, c.maximum);
        const int high = std::max(c.minimum, c.maximum);
        int visible = 0;
        {
            auto data = ql->LockData();
            EXPECT_EQ(low, ql->m_Control.m_TempoMinimum);
            EXPECT_EQ(high, ql->m_Control.m_TempoMaximum);
            ql->m_Control.m_TempoFilterOn = 1;
            ql->m_Control.m_TimeSignatureFilterOn = 1;
            ql->m_Control.m_CategoryFilterMode = 0;
        }
        ql->m_Control.ApplyStyleFilter(ql);
        auto data = ql->LockData();
        for (int i = 0; i < ql->GetStyleCount(STYLE_KIND_INTERNAL); ++i) {
            const STYLE_TYPE* style = ql->GetStyle(i, STYLE_KIND_INTERNAL);
            const int index = TimeSignatureToIndex(style->Numerator, style->Denominator);
            const bool expected = style->Tempo >= low && style->Tempo <= high && (c.measure < 0 || index == c.measure);
            EXPECT_EQ(expected, style->Visible != 0) << style->Name;
            visible += style->Visible ? 1 : 0;
        }
        EXPECT_GT(visible, 0) << ql->GetStyleCount(STYLE_KIND_INTERNAL) << " "
                              << (ql->GetStyleCount(0) ? ql->GetStyle(0, 0)->Tempo : -1) << " "
                              << (ql->GetStyleCount(0) ? ql->GetStyle(0, 0)->Numerator : -1);
    }
    // The tempo variations.
    m_Vexa.World().Modals().Push([](QDialog* window) {
        CWnd::SetWidgetText(FindDlgItem(window, IDC_TEMPO_FILL_CHANGE), "12");
        CWnd::SetWidgetText(FindDlgItem(window, IDC_TEMPO_CHANGE_LENGTH), "960");
        ClickDlgItem(window, IDOK);
    });
    ASSERT_TRUE(Panels()->m_TempoChangeDialog(ql));
    EXPECT_EQ(12, ql->m_Control.m_TempoRitardandoFill);
    EXPECT_EQ(960, ql->m_Control.m_TempoChangeLength);
    m_Vexa.World().Modals().PushClick(IDCANCEL);
    EXPECT_FALSE(Panels()->m_TempoChangeDialog(ql));
}

// The module's bank filter through its part page: the dialog's banks decide the shown sounds.
TEST_F(SoundDialogsApp, TheModulesBankFilterChangesTheShownSounds)
{
    Start(1);
    CInstrument& module = Model().m_SoundModule;
    Panels()->OpenInstrumentPage(INSTRUMENT_SOUND_MODULE, 2, 0, -1);
    Settle();
    CMiruvoView* view = Panels()->FindInstrumentView(INSTRUMENT_SOUND_MODULE, 2, 0, -1);
    ASSERT_NE(nullptr, view);
    CPanelSwitch* banks = view->GetSwitch(0);
    ASSERT_NE(nullptr, banks);
    m_Vexa.World().Modals().Push([](QDialog* window) {
        EXPECT_EQ("Bank Filter", window->windowTitle().toStdString());
        GrabWindow(window, "vexa-bank-filter");
        ClickDlgItem(window, IDC_BANK_FIRST_OFF);
        ClickDlgItem(window, IDC_BANK_SAMPLED_OFF);
        qobject_cast<QAbstractButton*>(FindDlgItem(window, IDC_BANK_FILTER[0]))->setChecked(true);
        ClickDlgItem(window, IDOK);
    });
    const RECT& at = banks->GetStateRect();
    ClickPanel(view, at.left + 5, at.top + 5);
    Settle();
    EXPECT_EQ(1, m_Vexa.World().Modals().Shown());
    EXPECT_TRUE(module.m_Parts[0]->IsBankFilterActive());
    int shown = 0;
    for (int i = 0; i < module.m_SoundCount; ++i) {
        const SOUND_TYPE* sound = module.GetSound(i);
        if (sound && SoundIsShown(sound)) {
            ++shown;
            EXPECT_TRUE(sound->Board == 0 || sound->Board > 27) << sound->Name;
        }
    }
    EXPECT_GT(shown, 0);
    EXPECT_EQ(1, banks->IsOn());
}

namespace {

// A format-1 file: a piano on channel 1 (bank 0/0, program 0) and a bass on channel 2 (program 33).
std::string WriteSoundSong(VexaWorld& vexa)
{
    CSongMIDI file;
    const int programs[2] = {0, 33};
    for (int t = 0; t < 2; ++t) {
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
        add(0, 0xC0, programs[t], 0);
        for (int k = 0; k < 4; ++k) {
            add(480 * k + 10, 0x90, 48 + k, 100);
            add(480 * k + 250, 0x80, 48 + k, 0);
        }
    }
    const std::string base = vexa.World().File("Sounds");
    CString path = base.c_str();
    EXPECT_EQ(0, file.Write(&path, 1, false));
    return base + ".mid";
}

// Picks the first entry of the substitution dialog's list that names the model, and selects it.
void PickInList(QDialog* window, int list, const char* model, std::string* picked)
{
    auto* combo = qobject_cast<QComboBox*>(FindDlgItem(window, IDC_SUBSTITUTION_LIST[list]));
    ASSERT_NE(nullptr, combo);
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).toStdString().rfind(model, 0) == 0) {
            combo->setCurrentIndex(i);
            Q_EMIT combo->activated(i);
            *picked = combo->itemText(i).toStdString();
            ClickDlgItem(window, IDC_SUBSTITUTION_SELECT[list]);
            return;
        }
    }
    ADD_FAILURE() << "no entry of " << model;
    ClickDlgItem(window, IDCANCEL);
}

} // namespace

// A song sub-track's sound searched interactively and then assigned: the chosen sound goes to the
// instrument that plays it, the module by its part's tone, the arranger by its part's sound.
TEST_F(SoundDialogsApp, AnInteractiveSearchAndTheAssignmentReachBothInstruments)
{
    Start(5);
    const std::string path = WriteSoundSong(m_Vexa);
    m_Vexa.World().Modals().Push([](QDialog* window) {
        // The instrument of the tracks: the arranger.
        auto* combo = window->findChild<QComboBox*>();
        ASSERT_NE(nullptr, combo);
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemText(i).contains(QStringLiteral("QL-4m")))
                combo->setCurrentIndex(i);
        ClickDlgItem(window, IDOK);
    });
    m_Vexa.World().Modals().PushClick(IDOK);  // the original instrument
    ASSERT_EQ(0, Model().m_EditorPlayer.CreateSong(path.c_str())) << m_Vexa.Boxes().LastText();
    Settle();
    CEditorSong* song = Model().m_EditorPlayer.GetSong();
    ASSERT_NE(nullptr, song);
    CSubstitute* piano = nullptr;
    for (CSubstitute& s : song->m_Substitutes)
        if (s.m_Track == 0 && !piano)
            piano = &s;
    ASSERT_NE(nullptr, piano);

    struct Case {
        const char* model;
        int instrument;
    };
    for (const Case& c : {Case{"Cantara", INSTRUMENT_SOUND_MODULE}, Case{"QL-4m:", INSTRUMENT_QL_4M}}) {
        SCOPED_TRACE(c.model);
        std::string picked;
        m_Vexa.World().Modals().Push([&](QDialog* window) {
            EXPECT_EQ("Sound Substitution", window->windowTitle().toStdString());
            if (c.instrument == 0)
                GrabWindow(window, "vexa-sound-substitution");
            PickInList(window, 1, c.model, &picked);
        });
        CSubstitute chosen = *piano;
        int index = -1;
        bool option = false;
        ASSERT_EQ(0, song->SuggestSubstitute(-1, piano, &chosen, &index, true, &option, true));
        ASSERT_GE(index, 0);
        EXPECT_EQ(c.instrument, chosen.m_InstrumentId);
        CInstrument* instrument = Model().FindInstrument(c.instrument);
        const SOUND_TYPE* sound = instrument->GetSound(index);
        ASSERT_NE(nullptr, sound);
        EXPECT_NE(std::string::npos, picked.find(sound->Name)) << picked;
        m_Cantara.ClearTrace();
        m_QL.ClearTrace();
        ASSERT_EQ(0, song->AssignSubstitute(piano, &chosen, &index, true, true));
        // The part's sound lands in the instrument's own memory, in the form each takes.
        CInstrumentPeer& peer = c.instrument == INSTRUMENT_SOUND_MODULE ? static_cast<CInstrumentPeer&>(m_Cantara)
                                                                         : static_cast<CInstrumentPeer&>(m_QL);
        const int part = chosen.m_PartIndex;
        auto held = [&] {
            if (c.instrument == INSTRUMENT_SOUND_MODULE)
                return m_Cantara.PartValue(part, 0x06) == sound->Patch.BankMSB &&
                       m_Cantara.PartValue(part, 0x07) == sound->Patch.BankLSB &&
                       m_Cantara.PartValue(part, 0x08) == sound->Patch.Program;
            const QLToneSound own = m_QL.PartSound(part);
            return own.msb == sound->Patch.BankMSB && own.lsb == sound->Patch.BankLSB && own.program == sound->Patch.Program;
        };
        EXPECT_TRUE(PumpUntil(held)) << ::testing::PrintToString(peer.Received());
        EXPECT_EQ(0u, peer.WrongChecksums());
        // The assigned part's table holds the sound as the sub-part's defined key.
        SUBPART_LUT table;
        ASSERT_TRUE(TakeLookUpTableSnapshot(instrument, chosen.m_PartIndex, chosen.m_SubPart, &table, nullptr));
        EXPECT_EQ(sound->Patch.ID, table.DefinedKey);
        *piano = chosen;
    }

    // The substitutes' dialog lists the song's sub-tracks with their parts; the chosen one's defined
    // half shows its sound.
    m_Vexa.App().ShowLookUpTablesDialog(true);
    ASSERT_TRUE(m_Vexa.App().IsLookUpTablesDialogOpen());
    CDialogLookUpTables* substitutes = Model().m_DlgLookUpTables.get();
    auto* first = qobject_cast<QListWidget*>(FindDlgItem(substitutes, IDC_LUTS_FIRST));
    auto* second = qobject_cast<QListWidget*>(FindDlgItem(substitutes, IDC_LUTS_SECOND));
    ASSERT_GE(first->count(), 2);
    EXPECT_EQ(0, first->item(0)->text().indexOf(QStringLiteral("\t01-A \t0\t")));
    first->setCurrentRow(0);
    ASSERT_GE(second->count(), 1);
    EXPECT_TRUE(second->item(0)->text().startsWith(QStringLiteral("Sound Patch\t")));
    GrabWindow(substitutes, "vexa-substitutes-song");
}

namespace {

// The first row of a tree whose word is the given one.
QTreeWidgetItem* FindRow(CViewTree* tree, std::uint64_t word)
{
    return tree ? tree->FindItem(word) : nullptr;
}

bool HasRowOf(const CDialogLookUpTable& dialog, int entry)
{
    for (const LUT_ROW& row : dialog.GetRows())
        if (row.Entry == entry)
            return true;
    return false;
}

} // namespace

// The look-up-table dialog follows the arranger's input thread: a received program change makes a
// sub-part, a received controller shows in it, removing the sub-part empties the list; Re-Init
// reaches the input thread's own table; the instrument disabled leaves nothing to show.
TEST_F(SoundDialogsApp, TheLookUpTableDialogFollowsTheInputThread)
{
    Start(4);
    CMiruvoApp& model = Model();
    CInstrumentQL* ql = QL();
    CInputMIDI* input = ql->GetInputThread();
    ASSERT_NE(nullptr, input);
    PART_LUT* table = input->GetPartLut(0);
    ASSERT_EQ(table, ql->m_Parts[0]->GetPartLut());

    // A sound received on channel 1: part 0 gets its sub-part A.
    ASSERT_TRUE(m_QL.Send({0xB0, 0x00, 0x00}));
    ASSERT_TRUE(m_QL.Send({0xB0, 0x20, 0x00}));
    ASSERT_TRUE(m_QL.Send({0xC0, 0x05}));
    ASSERT_TRUE(PumpUntil([&] { return ql->GetSubPartCount(0) == 1; }));
    model.ShowLookUpTableDialog(true, INSTRUMENT_QL_4M, 0, 0);
    ASSERT_TRUE(model.IsLookUpTableDialogOpen());
    CDialogLookUpTable& dialog = *model.m_DlgLookUpTable;
    EXPECT_FALSE(HasRowOf(dialog, 7));

    // A controller: shown at the display timer's next tick.
    ASSERT_TRUE(m_QL.Send({0xB0, 0x07, 0x64}));
    ASSERT_TRUE(PumpUntil([&] { return HasRowOf(dialog, 7); }));
    GrabWindow(&dialog, "vexa-look-up-table");
    EXPECT_EQ(std::vector<std::string>(), CutTexts(&dialog));
    for (const LUT_ROW& row : dialog.GetRows())
        if (row.Entry == 7)
            EXPECT_STREQ("100", row.Received);

    // Command 24 removes the sub-part: the dialog shows nothing.
    ql->PostToInput(TM_IN_LUT_SET, 0, static_cast<LPARAM>(0) << 16 | LUT_COMMAND_REMOVE_SUB_PART);
    ASSERT_TRUE(PumpUntil([&] { return dialog.GetRows().empty(); }));

    // Again a sound, a defined value; Re-Init resets the input thread's table itself.
    ASSERT_TRUE(m_QL.Send({0xC0, 0x06}));
    ASSERT_TRUE(PumpUntil([&] { return ql->GetSubPartCount(0) == 1; }));
    {
        CPartLutLock lock(table);
        BYTE value = 90;
        SubPartLutSetValue(&table->SubParts[0], 10, nullptr, &value, nullptr);
        table->DefaultSubPart.DefinedFlags[7] = 1;
    }
    dialog.ShowPart(INSTRUMENT_QL_4M, 0, 0);
    ASSERT_TRUE(HasRowOf(dialog, 10));
    ClickDlgItem(&dialog, IDC_LUT_REINIT_PART);
    {
        CPartLutLock lock(table);
        EXPECT_EQ(0, table->SubPartCount);
        EXPECT_EQ(0, table->DefaultSubPart.DefinedFlags[7]);
    }
    EXPECT_TRUE(dialog.GetRows().empty());

    // The table commands 16, 18, 19 and 22 tell the dialog through TM_UI_LUT_CHANGED, one message
    // per instrument until it is taken.
    ASSERT_TRUE(m_QL.Send({0xC0, 0x07}));
    ASSERT_TRUE(PumpUntil([&] { return ql->GetSubPartCount(0) == 1; }));
    // What was received with the sound (the input thread may still be writing it).
    ASSERT_TRUE(PumpUntil([&] {
        dialog.ShowPart(INSTRUMENT_QL_4M, 0, 0);
        return dialog.GetRows().size() > 1;
    }));
    ql->PostToInput(TM_IN_LUT_SET, 0, static_cast<LPARAM>(0) << 16 | LUT_COMMAND_CLEAR_RECEIVED);
    ql->PostToInput(TM_IN_LUT_SET, 0, static_cast<LPARAM>(0) << 16 | LUT_COMMAND_CLEAR_DEFINED_FLAGS);
    ASSERT_TRUE(PumpUntil([&] { return ql->m_LutChange.load() == 0 && dialog.GetRows().size() == 1; }));
    EXPECT_STREQ("---", dialog.GetRows()[0].Received);

    // Disabled: the instrument's tables go with its threads; nothing is left to show.
    model.SetInstrumentFlag(INSTRUMENT_QL_4M, 0);
    ql->StopThreads(true, &model);
    ASSERT_TRUE(PumpUntil([&] { return dialog.GetRows().empty(); }));
    auto* instruments = qobject_cast<QComboBox*>(FindDlgItem(&dialog, IDC_LUT_INSTRUMENT));
    for (int i = 0; i < instruments->count(); ++i)
        EXPECT_FALSE(instruments->itemText(i).contains(QStringLiteral("QL-4m")));
}

// The adaptation commands open their dialogs: ID_LOOK_UP_TABLES the look-up tables (checked while
// open), ID_SOUND_SELECTION the sound selection (the user-defined instruments put back when it is
// cancelled), and the Part and Table Views' commands the look-up-table dialog and the substitutes'
// dialog.
TEST_F(SoundDialogsApp, TheCommandsOpenTheirDialogs)
{
    CVexaApp& app = Start(4);
    CMiruvoApp& model = Model();
    CMainFrame* frame = app.GetMainFrame();
    CAppCommands* commands = app.GetCommands();
    commands->UpdateActions();
    ASSERT_TRUE(commands->GetActions().Find(ID_LOOK_UP_TABLES)->isEnabled());
    frame->OnCmdMsg(ID_LOOK_UP_TABLES);
    ASSERT_TRUE(model.IsLookUpTableDialogOpen());
    commands->UpdateActions();
    EXPECT_TRUE(commands->GetActions().Find(ID_LOOK_UP_TABLES)->isChecked());
    int id = 0, part = 0, subPart = 0;
    model.m_DlgLookUpTable->GetSelection(&id, &part, &subPart);
    EXPECT_EQ(-120, id);  // two instruments enabled: none chosen yet
    frame->OnCmdMsg(ID_LOOK_UP_TABLES);
    EXPECT_FALSE(model.IsLookUpTableDialogOpen());
    EXPECT_TRUE(commands->GetActions().Find(ID_SOUND_SELECTION)->isEnabled());

    // ID_SOUND_SELECTION with a user-defined instrument changed in the dialog: put back on Cancel.
    auto box = std::make_unique<CSoundBox>();
    box->m_Name = "Rack";
    box->SetId(700);
    model.m_UserInstruments.push_back(std::move(box));
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        EXPECT_EQ("Sound Substitution Table", window->windowTitle().toStdString());
        auto* models = qobject_cast<QComboBox*>(FindDlgItem(window, IDC_SELECTION_MODEL));
        EXPECT_EQ(QStringLiteral("Rack"), models->itemText(models->count() - 1));
        GrabWindow(window, "vexa-sound-selection");
        EXPECT_EQ(std::vector<std::string>(), CutTexts(window));
        model.m_UserInstruments[0]->m_Name = "Changed";
        ClickDlgItem(window, IDCANCEL);
    });
    frame->OnCmdMsg(ID_SOUND_SELECTION);
    EXPECT_EQ(1, m_Vexa.World().Modals().Shown());
    EXPECT_STREQ("Rack", model.m_UserInstruments[0]->m_Name);
    EXPECT_EQ(700, model.m_UserInstruments[0]->GetId());

    // The Part View's 33903 on part 0 of the arranger.
    CPartView* partView = frame->GetPartView();
    QTreeWidgetItem* row = FindRow(partView->GetTree(), MakePartNodeWord(0, -1, INSTRUMENT_QL_4M, PART_NODE_PART));
    ASSERT_NE(nullptr, row);
    partView->GetTree()->SelectItem(row);
    partView->OnCmdMsg(ID_SHOW_SUBSTITUTION_TABLE);
    ASSERT_TRUE(model.IsLookUpTableDialogOpen());
    model.m_DlgLookUpTable->GetSelection(&id, &part, &subPart);
    EXPECT_EQ(INSTRUMENT_QL_4M, id);
    EXPECT_EQ(0, part);
    partView->OnCmdMsg(ID_SHOW_SUBSTITUTION_TABLE);
    EXPECT_FALSE(model.IsLookUpTableDialogOpen());

    // The Table View: its root opens the dialog for the instrument and the substitutes' dialog; a
    // channel row for its part.
    CTableView* tableView = frame->GetTableView();
    CViewTree* tables = tableView->GetTree();
    ASSERT_GE(tables->topLevelItemCount(), 1);
    tables->SelectItem(tables->topLevelItem(0));
    EXPECT_TRUE(Enabled(tableView, ID_TABLE_SHOW_SUBSTITUTES));
    tableView->OnCmdMsg(ID_TABLE_SHOW_SUBSTITUTES);
    ASSERT_TRUE(app.IsLookUpTablesDialogOpen());
    GrabWindow(model.m_DlgLookUpTables.get(), "vexa-substitutes");
    app.ShowLookUpTablesDialog(false);
    QTreeWidgetItem* channel = FindRow(tables, MakeTableWord(TABLE_ROW_CHANNEL, 2, -1, 3, INSTRUMENT_QL_4M, TABLE_SLOT_NONE));
    if (!channel) {
        // The channel's row word as the pane made it.
        for (QTreeWidgetItemIterator it(tables); *it && !channel; ++it) {
            TABLE_VIEW_SELECTION s;
            DecodeTableSelection(CViewTree::ItemWord(*it), &s);
            if (s.Kind == TABLE_ROW_CHANNEL && s.InstrumentId == INSTRUMENT_QL_4M)
                channel = *it;
        }
    }
    ASSERT_NE(nullptr, channel);
    tables->SelectItem(channel);
    EXPECT_TRUE(Enabled(tableView, ID_TABLE_SHOW_LUT_CHANNEL));
    tableView->OnCmdMsg(ID_TABLE_SHOW_LUT_CHANNEL);
    ASSERT_TRUE(model.IsLookUpTableDialogOpen());
    model.m_DlgLookUpTable->GetSelection(&id, &part, &subPart);
    EXPECT_EQ(INSTRUMENT_QL_4M, id);
    EXPECT_EQ(tableView->GetSelection().Channel, part);
    app.ShowLookUpTableDialog(false, -120, -1, -1);

    // The root names no instrument: its 34141 opens the dialog on what it showed last.
    tables->SelectItem(tables->topLevelItem(0));
    ASSERT_TRUE(Enabled(tableView, ID_TABLE_SHOW_LUT_ALL));
    tableView->OnCmdMsg(ID_TABLE_SHOW_LUT_ALL);
    ASSERT_TRUE(model.IsLookUpTableDialogOpen());
    model.m_DlgLookUpTable->GetSelection(&id, &part, &subPart);
    EXPECT_EQ(INSTRUMENT_QL_4M, id);
    app.ShowLookUpTableDialog(false, -120, -1, -1);

    // A sound received on channel 1 gives the channel a sub-channel and controller rows: a
    // controller's "(Received via MIDI)" row (34141) opens the dialog for the instrument alone, a
    // sub-channel's 34140 and a controller's 34156 for the sub-part.
    CInstrumentQL* ql = QL();
    ASSERT_TRUE(m_QL.Send({0xB0, 0x00, 0x00}));
    ASSERT_TRUE(m_QL.Send({0xB0, 0x20, 0x00}));
    ASSERT_TRUE(m_QL.Send({0xC0, 0x05}));
    ASSERT_TRUE(m_QL.Send({0xB0, 0x07, 0x64}));
    PART_LUT* table = ql->GetInputThread()->GetPartLut(0);
    ASSERT_TRUE(PumpUntil([&] {
        CPartLutLock lock(table);
        return table->SubPartCount == 1 && table->SubParts[0].ReceivedFlags[7] == 1;
    }));
    model.m_Settings.m_TableViewShowControllers = 1;
    tableView->OnCmdMsg(ID_TABLE_REFRESH);
    // The rows below the sub-channels are made when their parents open.
    std::function<QTreeWidgetItem*(QTreeWidgetItem*, int, TABLE_VIEW_SELECTION*)> findIn =
        [&](QTreeWidgetItem* item, int kind, TABLE_VIEW_SELECTION* found) -> QTreeWidgetItem* {
        DecodeTableSelection(CViewTree::ItemWord(item), found);
        if (found->Kind == kind && found->InstrumentId == INSTRUMENT_QL_4M && found->Channel >= 0)
            return item;
        item->setExpanded(true);
        for (int i = 0; i < item->childCount(); ++i)
            if (QTreeWidgetItem* hit = findIn(item->child(i), kind, found))
                return hit;
        return nullptr;
    };
    auto findKind = [&](int kind, TABLE_VIEW_SELECTION* found) -> QTreeWidgetItem* {
        for (int i = 0; i < tables->topLevelItemCount(); ++i)
            if (QTreeWidgetItem* hit = findIn(tables->topLevelItem(i), kind, found))
                return hit;
        return nullptr;
    };
    const struct {
        const char* what;
        int kind;
        UINT command;
        bool subPart;
    } rows[] = {{"received", TABLE_ROW_ROOT, ID_TABLE_SHOW_LUT_ALL, false},
                {"sub-channel", TABLE_ROW_SUB_CHANNEL, ID_TABLE_SHOW_LUT_SUB_CHANNEL, true},
                {"controller", TABLE_ROW_CONTROLLER, ID_TABLE_SHOW_LUT_CONTROLLER, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        TABLE_VIEW_SELECTION row{};
        QTreeWidgetItem* item = findKind(r.kind, &row);
        ASSERT_NE(nullptr, item);
        tables->SelectItem(item);
        ASSERT_TRUE(Enabled(tableView, r.command));
        tableView->OnCmdMsg(r.command);
        ASSERT_TRUE(model.IsLookUpTableDialogOpen());
        model.m_DlgLookUpTable->GetSelection(&id, &part, &subPart);
        EXPECT_EQ(INSTRUMENT_QL_4M, id);
        EXPECT_EQ(r.subPart ? row.Channel : -1, part);
        EXPECT_EQ(r.subPart ? row.SubChannel : -1, subPart);
        if (r.subPart)
            EXPECT_TRUE(PumpUntil([&] { return HasRowOf(*model.m_DlgLookUpTable, 7); }));
        app.ShowLookUpTableDialog(false, -120, -1, -1);
    }
}

namespace {

// Chooses a model in the sound selection, double-clicks its first sound and picks the first
// Cantara sound of the substitution dialog's second list (pushed for the nested dialog).
void SubstituteFirstSound(VexaWorld& vexa, QDialog* window, const QString& model)
{
    auto* selection = dynamic_cast<CSoundSelection*>(window);
    ASSERT_NE(nullptr, selection);
    auto* models = qobject_cast<QComboBox*>(FindDlgItem(window, IDC_SELECTION_MODEL));
    const int index = models->findText(model);
    ASSERT_GE(index, 0) << model.toStdString();
    models->setCurrentIndex(index);
    Q_EMIT models->activated(index);
    ASSERT_GE(selection->GetList()->GetItemCount(), 1);
    selection->GetList()->SelectRow(0);
    std::string picked;
    vexa.World().Modals().Push([&picked](QDialog* nested) { PickInList(nested, 1, "Cantara", &picked); });
    selection->OnDoubleClick();
    EXPECT_FALSE(picked.empty());
}

} // namespace

// An entry for an arranger's sound and one for a user-defined instrument's sound, stored with the
// sound selection, and the user-defined instrument itself come back after a restart
// (SubTable.mvd, UserInstruments.mvd).
TEST_F(SoundDialogsApp, EntriesAndUserInstrumentsSurviveARestart)
{
    CVexaApp& app = Start(4);
    CMiruvoApp& model = Model();
    auto box = std::make_unique<CSoundBox>();
    box->m_Name = "Rack";
    box->SetId(700);
    CPatchINS patch;
    patch.m_Name = "Rack Piano";
    PatchSetValues(&patch.m_Patch, 0, 1, 2);
    PatchListAppend(&box->m_Lists[0], patch);
    model.m_UserInstruments.push_back(std::move(box));
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        SubstituteFirstSound(m_Vexa, window, QStringLiteral("Zorvan QL-4m"));
        SubstituteFirstSound(m_Vexa, window, QStringLiteral("Rack"));
        ClickDlgItem(window, IDOK);
    });
    app.GetMainFrame()->OnCmdMsg(ID_SOUND_SELECTION);
    ASSERT_EQ(2, model.m_SubstitutionTable.Count);
    const SOUND_SUBSTITUTION first = model.m_SubstitutionTable.Entries[0];
    const SOUND_SUBSTITUTION second = model.m_SubstitutionTable.Entries[1];
    EXPECT_EQ(INSTRUMENT_QL_4M, first.SourceInstrument);
    EXPECT_EQ(700, second.SourceInstrument);
    EXPECT_STREQ("Rack Piano", second.SourceName);
    EXPECT_EQ(INSTRUMENT_SOUND_MODULE, second.TargetInstrument);

    model.PrepareExit(true);
    m_Vexa.EndApp();
    CVexaApp& again = m_Vexa.MakeApp();
    ASSERT_TRUE(again.InitInstance());
    CMiruvoApp& restarted = again.m_App;
    ASSERT_EQ(2, restarted.m_SubstitutionTable.Count);
    for (int i = 0; i < 2; ++i) {
        const SOUND_SUBSTITUTION& was = i == 0 ? first : second;
        const SOUND_SUBSTITUTION& is = restarted.m_SubstitutionTable.Entries[i];
        EXPECT_EQ(was.SourceInstrument, is.SourceInstrument);
        EXPECT_EQ(was.SourcePatch.ID & 0xFFFFFF, is.SourcePatch.ID & 0xFFFFFF);
        EXPECT_EQ(was.TargetInstrument, is.TargetInstrument);
        EXPECT_EQ(was.TargetSound, is.TargetSound);
        EXPECT_STREQ(was.SourceName, is.SourceName);
    }
    CSoundBox* rack = restarted.FindUserInstrument(700);
    ASSERT_NE(nullptr, rack);
    EXPECT_STREQ("Rack", rack->m_Name);
    EXPECT_NE(nullptr, rack->FindPatch(0 | 1 << 8 | 2 << 16));
}

namespace {

std::vector<BYTE> StyleFileBytes()
{
    stylefile::StyleFile file = stylefile::TwoSections();
    const stylefile::Bytes bytes = file.Build();
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

void WriteStyles(const std::string& folder, int count, const std::string& prefix = "Style")
{
    std::filesystem::create_directories(folder);
    const std::vector<BYTE> bytes = StyleFileBytes();
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s %04d.stl", prefix.c_str(), i);
        ASSERT_TRUE(WriteWholeFile(folder + "/" + name, std::string(bytes.begin(), bytes.end())));
    }
}

// The dialog's list box lines.
std::vector<std::string> ListLines(CDialogStylesExternal* dialog)
{
    std::vector<std::string> lines;
    auto* list = qobject_cast<QListWidget*>(FindDlgItem(dialog, IDC_EXTERNAL_LIST));
    for (int i = 0; list && i < list->count(); ++i)
        lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

} // namespace

// The external styles: start-up loads them; the dialog lists them, adds them again only after the
// question, generates a performance list that reads back, refuses more than 999 styles (and keeps
// no performance-based styles), creates the category folders once, and keeps the root and its
// styles when the new folder chosen is no copy of "My Styles".
TEST_F(SoundDialogsApp, kExternalStyles)
{
    const std::string root = m_Vexa.World().File("Backup/My Styles");
    WriteStyles(root, 3);
    WriteStyles(root + "/Rock", 2, "Rocker");
    std::filesystem::create_directories(m_Vexa.World().File("Backup/My Performances"));
    m_Vexa.StoreSettings([&](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
        VexaWorld::Enable(settings, 0, "Cantara-2");
        VexaWorld::Enable(settings, 1, "QL-4m");
        settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);
        settings.GetInstrumentSettings(1)->m_StylesRootFolder = root.c_str();
    });
    CVexaApp& app = m_Vexa.MakeApp();
    ASSERT_TRUE(app.InitInstance());
    CMiruvoApp& model = app.m_App;
    CInstrumentQL* ql = QL();
    EXPECT_EQ(5, ql->GetStyleCount(STYLE_KIND_EXTERNAL));
    EXPECT_EQ(1, ql->m_Control.m_ExternalStylesShown);

    // The listing scan when the dialog opens.
    ASSERT_EQ(0, ql->ShowExternalStyles(&model, true, false));
    ASSERT_TRUE(model.m_DlgStylesExternal && model.m_DlgStylesExternal->GetSafeHwnd());
    CDialogStylesExternal* dialog = model.m_DlgStylesExternal.get();
    std::vector<std::string> lines = ListLines(dialog);
    EXPECT_TRUE(Contains(lines, "SUMMARY"));
    EXPECT_TRUE(Contains(lines, "5 styles found in \"" + root + "\""));
    EXPECT_TRUE(Visible(dialog, IDC_EXTERNAL_ADD));
    EXPECT_FALSE(Visible(dialog, IDC_EXTERNAL_GENERATE));
    GrabWindow(dialog, "vexa-external-styles");

    // Add: No keeps the styles and leaves the list empty; Yes scans them in again.
    m_Vexa.Boxes().Push(IDNO);
    ClickDlgItem(dialog, IDC_EXTERNAL_ADD);
    EXPECT_NE(std::string::npos, m_Vexa.Boxes().LastText().find("Currently 5 extneral styles are defined in VEXA"));
    EXPECT_EQ(5, ql->GetStyleCount(STYLE_KIND_EXTERNAL));
    EXPECT_FALSE(dialog->GetSafeHwnd());  // the command closes the dialog
    ASSERT_EQ(0, ql->ShowExternalStyles(&model, true, false));
    m_Vexa.Boxes().Push(IDYES);
    ClickDlgItem(dialog, IDC_EXTERNAL_ADD);
    EXPECT_EQ(5, ql->GetStyleCount(STYLE_KIND_EXTERNAL));

    // Generate: proposed beside "My Styles", written, read back; no performance-based style stays.
    ASSERT_EQ(0, ql->ShowExternalStyles(&model, false, true));
    EXPECT_TRUE(Visible(dialog, IDC_EXTERNAL_GENERATE));
    const std::string ups = m_Vexa.World().File("Backup/My Performances/ExternalStyles.ups");
    m_Vexa.World().FileDialogs().PushChoice(ups);
    ClickDlgItem(dialog, IDC_EXTERNAL_GENERATE);
    ASSERT_TRUE(std::filesystem::exists(ups));
    EXPECT_EQ(0, ql->GetStyleCount(STYLE_KIND_PERFORMANCE));
    CPerformanceList list;
    ql->InitPerformanceRecordFormat(&list, &model);
    ASSERT_EQ(0, list.ReadFile(ups.c_str(), false, false, ql, true, &model));
    EXPECT_EQ(5, list.GetCount());

    // More than 999 styles: told, nothing written, no performance-based style left.
    const std::string big = m_Vexa.World().File("Big/My Styles");
    WriteStyles(big, 1000);
    model.m_Settings.GetInstrumentSettings(1)->m_StylesRootFolder = big.c_str();
    ASSERT_EQ(0, ql->ShowExternalStyles(&model, false, true));
    ClickDlgItem(dialog, IDC_EXTERNAL_GENERATE);
    EXPECT_NE(std::string::npos, m_Vexa.Boxes().LastText().find("1000 styles found in the selected"));
    EXPECT_EQ(0, ql->GetStyleCount(STYLE_KIND_PERFORMANCE));
    EXPECT_FALSE(std::filesystem::exists(m_Vexa.World().File("Big/My Performances/ExternalStyles.ups")));
    // 999 are possible.
    std::filesystem::remove(big + "/Style 0999.stl");
    std::filesystem::create_directories(m_Vexa.World().File("Big/My Performances"));
    const std::string bigList = m_Vexa.World().File("Big/My Performances/ExternalStyles.ups");
    m_Vexa.World().FileDialogs().PushChoice(bigList);
    ASSERT_EQ(0, ql->ShowExternalStyles(&model, false, true));
    ClickDlgItem(dialog, IDC_EXTERNAL_GENERATE);
    ASSERT_TRUE(std::filesystem::exists(bigList));
    CPerformanceList many;
    ql->InitPerformanceRecordFormat(&many, &model);
    ASSERT_EQ(0, many.ReadFile(bigList.c_str(), false, false, ql, true, &model));
    EXPECT_EQ(999, many.GetCount());

    // The category folders: all the first time, none the second.
    model.m_Settings.GetInstrumentSettings(1)->m_StylesRootFolder = root.c_str();
    ASSERT_EQ(0, ql->ShowExternalStyles(&model, true, false));
    ClickDlgItem(dialog, IDC_EXTERNAL_SUBFOLDERS);
    EXPECT_NE(std::string::npos, m_Vexa.Boxes().LastText().find("27 new subdirectories created"));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/Jazz"));  // Rock was there already
    ClickDlgItem(dialog, IDC_EXTERNAL_SUBFOLDERS);
    EXPECT_EQ(0u, m_Vexa.Boxes().LastText().find("0 new subdirectories created"));

    // Another root that is no copy of "My Styles": refused before anything is lost.
    m_Vexa.World().FileDialogs().PushChoice(m_Vexa.World().File("Elsewhere"));
    ClickDlgItem(dialog, IDC_EXTERNAL_CHANGE);
    EXPECT_NE(std::string::npos, m_Vexa.Boxes().LastText().find("does not contain\nthe directory \"My Styles\""));
    EXPECT_STREQ(root.c_str(), model.m_Settings.GetInstrumentSettings(1)->m_StylesRootFolder);
    EXPECT_EQ(5, ql->GetStyleCount(STYLE_KIND_EXTERNAL));
    // A copy elsewhere: taken after the question; the listing follows.
    const std::string other = m_Vexa.World().File("Copy/My Styles");
    WriteStyles(other, 2);
    m_Vexa.World().FileDialogs().PushChoice(other);
    m_Vexa.Boxes().Push(IDYES);
    ClickDlgItem(dialog, IDC_EXTERNAL_CHANGE);
    EXPECT_STREQ(other.c_str(), model.m_Settings.GetInstrumentSettings(1)->m_StylesRootFolder);
    EXPECT_EQ(0, ql->GetStyleCount(STYLE_KIND_EXTERNAL));
    EXPECT_TRUE(Contains(ListLines(dialog), "2 styles found in \"" + other + "\""));
    ClickDlgItem(dialog, IDOK);
    EXPECT_FALSE(dialog->GetSafeHwnd());
}
