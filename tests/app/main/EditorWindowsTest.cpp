// The editors' windows in the running program with the simulated QL-4m on the virtual back-end: the
// play-control panel following a song the playback thread plays (position, tempo, its areas), its
// steps by a click and by holding a button; the program's keys while the panel or a floating pane
// has the focus; a track added and recorded from the arranger with the
// metronome's count-in; the style import of a marked song and the style export by their commands.
// The panel's three pictures are grabbed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QWindow>

#include "app/instruments/InstrumentPause.h"
#include "app/main/CAppCommands.h"
#include "app/main/CVexaApp.h"
#include "app/shared/CommandIds.h"
#include "app/shared/SongPosition.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CEditorStyle.h"
#include "app/songs/CPlayThread.h"
#include "app/songs/PlayControlPanel.h"
#include "app/ui/dialogs/CDialogMessageSenderMIDI.h"
#include "app/ui/dialogs/CDialogPerformanceList.h"
#include "app/ui/dialogs/CDialogPlayControlSong.h"
#include "app/ui/dialogs/EditorDialogIds.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CTrackView.h"
#include "app/ui/views/CViewApplication.h"
#include "app/ui/views/ViewIds.h"
#include "app/ui/views/ViewWords.h"
#include "platform/base/Clock.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/CColumnList.h"
#include "suite/CSongMIDI.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CQLArrangerPeer.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TextFit.h"

namespace {

using Bytes = std::vector<BYTE>;

struct NoPauses {
    NoPauses() : previous(SetInstrumentPause([](DWORD) {})) {}
    ~NoPauses() { SetInstrumentPause(previous); }
    InstrumentPauseFunction previous;
};

class EditorWindowsTest : public ::testing::Test {
protected:
    void Start(int mode)
    {
        m_QL.OpenVirtual("QL-4m");
        m_Vexa.StoreSettings([mode](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
            VexaWorld::Enable(settings, 1, "QL-4m");
            settings.m_OperationMode.store(mode);
            settings.m_WindowRect = {0, 0, 1280, 800};
        });
        CVexaApp& app = m_Vexa.MakeApp();
        ASSERT_TRUE(app.InitInstance());
        m_App = &app;
        Settle();
    }
    void TearDown() override
    {
        if (m_App)
            m_App->m_App.PrepareExit(true);
        m_Vexa.EndApp();
        m_QL.Close();
    }
    CMiruvoApp& App() { return m_App->m_App; }
    CEditorPlayer& Player() { return App().m_EditorPlayer; }
    void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            PumpUIThread();
            QApplication::processEvents();
        }
    }
    // Pumps the windows until the condition holds (real time bound).
    bool Until(const std::function<bool()>& condition, int milliseconds = 15000)
    {
        const DWORD deadline = timeGetTime() + static_cast<DWORD>(milliseconds);
        while (!condition()) {
            if (timeGetTime() > deadline)
                return false;
            Settle();
            QThread::msleep(5);
        }
        return true;
    }
    void Command(UINT id)
    {
        m_App->GetMainFrame()->OnCmdMsg(id);
        Settle();
    }
    int PlayState() { return Player().GetPlayThread() ? Player().GetPlayThread()->GetPlayState() : -1; }
    // A song of bars of four quarter notes on channel 1.
    std::string WriteSong(int bars, int tempo)
    {
        CSongMIDI file;
        file.m_Para.ParaSet(4, 4, 120, tempo);
        for (int k = 0; k < bars * 4; ++k) {
            CEventMIDI on;
            on.m_Ticks = 120 * k;
            on.m_Status = 0x90;
            on.m_Data1 = static_cast<unsigned char>(60 + k % 12);
            on.m_Data2 = 100;
            file.m_Tracks[0].m_EventList.AddTail(on);
            CEventMIDI off = on;
            off.m_Ticks += 60;
            off.m_Status = 0x80;
            off.m_Data2 = 0;
            file.m_Tracks[0].m_EventList.AddTail(off);
        }
        const std::string base = m_Vexa.World().File("Tune");
        CString path = base.c_str();
        EXPECT_EQ(0, file.Write(&path, 1, false));
        return base + ".mid";
    }
    // The song editor with a song of 16 bars at tempo 200 loaded.
    void StartWithSong()
    {
        Start(5);
        const std::string path = WriteSong(16, 200);
        m_Vexa.World().Modals().PushClick(IDOK);  // the original instrument, if asked
        ASSERT_EQ(0, Player().CreateSong(path.c_str()));
        Settle();
    }
    CDialogPlayControlSong* Panel() { return App().m_DlgPlayControl.get(); }
    void ClickArea(int area)
    {
        const CRect& r = Panel()->GetArea(area);
        Panel()->OnLButtonDown(r.CenterPoint());
        Panel()->OnLButtonUp();
        Settle();
    }
    // The panel's state text with its lamp as the window shows it now (not drawn anew) and as a
    // new drawing shows it.
    std::pair<QImage, QImage> StateShownAndDrawn()
    {
        const QRect state(276, 16, 100, 26);
        const QImage shown = Panel()->screen()->grabWindow(Panel()->winId()).toImage().copy(state);
        const QImage drawn = Panel()->grab().toImage().copy(state);
        return {shown.convertToFormat(QImage::Format_RGB32), drawn.convertToFormat(QImage::Format_RGB32)};
    }
    // The left button pressed or let go over the centre of an area, as the mouse does it.
    void Mouse(QEvent::Type type, int area)
    {
        const CPoint centre = Panel()->GetArea(area).CenterPoint();
        const QPointF at(centre.x, centre.y);
        QMouseEvent event(type, at, Panel()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Panel(), &event);
    }
    std::string Field(int id)
    {
        CString text;
        Panel()->GetDlgItemText(id, text);
        return text.GetString();
    }

    VexaWorld m_Vexa;
    CQLArrangerPeer m_QL;
    NoPauses m_NoPauses;
    CVexaApp* m_App = nullptr;
};

} // namespace

TEST_F(EditorWindowsTest, ThePanelFollowsASongThatPlaysAndItsAreasAct)
{
    StartWithSong();
    // The Track View's command answers what can be played; "Song Control Panel ..." opens it.
    EXPECT_TRUE(GetViewApplication()->CanOpenControlPanel());
    Command(ID_SONG_PLAY_PANEL);
    ASSERT_TRUE(App().IsPlayPanelOpen());
    EXPECT_NE(std::string::npos, Panel()->windowTitle().toStdString().find("Tune"));
    EXPECT_EQ("200", Field(IDC_PANEL_TEMPO));
    EXPECT_EQ("0", Field(IDC_PANEL_BAR));
    GrabWindow(Panel(), "play-panel-idle");
    EXPECT_EQ(PANEL_PICTURE_IDLE, Panel()->GetPicture());
    const QImage idle = StateShownAndDrawn().second;

    // Play: the thread plays, the panel shows the bars going by.
    ClickArea(PANEL_AREA_PLAY);
    ASSERT_TRUE(Until([&] { return PlayState() == PLAY_STATE_PLAYING && SongPosition.load() > 2 * 480; }));
    ASSERT_TRUE(Until([&] { return std::atoi(Field(IDC_PANEL_BAR).c_str()) >= 2; }));
    EXPECT_EQ(PANEL_PICTURE_PLAYING, Panel()->GetPicture());
    // The window shows "PLAY", not the "READY" it showed before.
    const auto [shown, drawn] = StateShownAndDrawn();
    EXPECT_EQ(drawn, shown);
    EXPECT_NE(idle, shown);
    GrabWindow(Panel(), "play-panel-playing");
    // The song's notes reach the arranger.
    EXPECT_TRUE(m_QL.WaitForTrace(8, PeerDirection::Received, 5000));
    // Play and the steps do nothing while playing; pause stops, at the position.
    ClickArea(PANEL_AREA_PLAY);
    ClickArea(PANEL_AREA_TEMPO_UP);
    EXPECT_EQ(200, Player().GetSong()->GetTempo());
    ClickArea(PANEL_AREA_PAUSE);
    ASSERT_TRUE(Until([&] { return PlayState() == PLAY_STATE_IDLE; }));
    EXPECT_GT(SongPosition.load(), 0);
    // Stop works in every state.
    ClickArea(PANEL_AREA_STOP);
    Settle();

    // Tempo up while idle: the repeat steps it on until the button is let go.
    const CRect up = Panel()->GetArea(PANEL_AREA_TEMPO_UP);
    Panel()->OnLButtonDown(up.CenterPoint());
    ASSERT_TRUE(Until([&] { return Player().GetSong()->GetTempo() > 200; }, 3000));
    Panel()->OnLButtonUp();
    Settle();
    const int tempo = Player().GetSong()->GetTempo();
    EXPECT_EQ(std::to_string(tempo), Field(IDC_PANEL_TEMPO));
    QThread::msleep(400);
    Settle();
    EXPECT_EQ(tempo, Player().GetSong()->GetTempo());

    // Sound off: controllers 121 and 120 on every channel of the arranger.
    m_QL.ClearTrace();
    ClickArea(PANEL_AREA_SOUND_OFF);
    ASSERT_TRUE(m_QL.WaitForTrace(32, PeerDirection::Received, 5000));
    const std::vector<Bytes> received = m_QL.Received();
    for (int channel = 0; channel < 16; ++channel) {
        const Bytes reset{static_cast<BYTE>(0xB0 | channel), 121, 0};
        const Bytes off{static_cast<BYTE>(0xB0 | channel), 120, 0};
        EXPECT_NE(received.end(), std::find(received.begin(), received.end(), reset)) << channel;
        EXPECT_NE(received.end(), std::find(received.begin(), received.end(), off)) << channel;
    }

    // The command closes the panel again.
    Command(ID_SONG_PLAY_PANEL);
    EXPECT_FALSE(App().IsPlayPanelOpen());
}

// TEMPO +/- and FWD/BACK: a click, let go before the repeat's first tick, steps once; held down,
// the step repeats until the button is let go.
TEST_F(EditorWindowsTest, APanelClickStepsOnceAndHoldingRepeats)
{
    StartWithSong();
    Command(ID_SONG_PLAY_PANEL);
    ASSERT_TRUE(App().IsPlayPanelOpen());
    SongPosition.store(0);
    auto tempo = [this] { return Player().GetSong()->GetTempo(); };
    auto position = [] { return SongPosition.load(); };
    struct Case {
        const char* what;
        int area;
        std::function<int()> value;
        int step;  // of one click; a quarter note (120 ticks) for the position
    };
    const Case cases[] = {
        {"TEMPO +", PANEL_AREA_TEMPO_UP, tempo, 1},
        {"TEMPO -", PANEL_AREA_TEMPO_DOWN, tempo, -1},
        {"FWD", PANEL_AREA_FORWARD, position, 120},
        {"BACK", PANEL_AREA_BACK, position, -120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A click, then longer than the repeat's period with the button up.
        SongPosition.store(480);
        const int before = c.value();
        Mouse(QEvent::MouseButtonPress, c.area);
        Mouse(QEvent::MouseButtonRelease, c.area);
        Settle();
        EXPECT_EQ(before + c.step, c.value());
        QThread::msleep(400);
        Settle();
        EXPECT_EQ(before + c.step, c.value());
        // Held down: step after step until it is let go, then no more.
        SongPosition.store(480);
        const int start = c.value();
        Mouse(QEvent::MouseButtonPress, c.area);
        EXPECT_TRUE(Until([&] { return c.value() == start + 3 * c.step; }, 5000));
        Mouse(QEvent::MouseButtonRelease, c.area);
        Settle();
        const int held = c.value();
        QThread::msleep(400);
        Settle();
        EXPECT_EQ(held, c.value());
    }
    EXPECT_EQ(std::to_string(tempo()), Field(IDC_PANEL_TEMPO));
    Command(ID_SONG_PLAY_PANEL);
}

// The program's keys act in whichever of its windows has the focus, once per press: F12 ("All Notes
// Off") pressed after PLAY or STOP was clicked on the floating panel, or in a floating pane, sends
// what it sends with the main window focused; Shift+F12 connects the instruments anew. A modal
// dialog keeps them.
TEST_F(EditorWindowsTest, TheProgramsKeysActInThePanelAndTheFloatingPanes)
{
    StartWithSong();
    Command(ID_SONG_PLAY_PANEL);
    ASSERT_TRUE(App().IsPlayPanelOpen());
    CAppCommands* commands = m_App->GetCommands();
    int notesOffRuns = 0;
    int reconnectRuns = 0;
    QObject::connect(commands->GetActions().Find(ID_MIDI_ALL_NOTES_OFF), &QAction::triggered,
                     [&notesOffRuns] { ++notesOffRuns; });
    QObject::connect(commands->GetActions().Find(ID_MIDI_RECONNECT), &QAction::triggered,
                     [&reconnectRuns] { ++reconnectRuns; });
    COutputMIDI* output = App().m_ArrangersQL[0].GetOutputThread();
    // What the arranger was sent so far has reached it; then the trace starts anew.
    auto flush = [&] {
        Settle();
        ASSERT_TRUE(OutputSent(output));
        m_QL.ClearTrace();
    };
    // The key pressed in the focused widget of the active window (or the window itself), as the
    // keyboard sends it; what it sent has reached the arranger.
    auto press = [&](QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* active = QApplication::activeWindow();
        ASSERT_EQ(window, active) << "the active window: " << (active ? active->windowTitle().toStdString() : "none");
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window, key, modifiers);
        Settle();
        ASSERT_TRUE(OutputSent(output));
    };
    // Controllers 121 and 120 received, 0 each.
    auto silencing = [&] {
        size_t count = 0;
        for (const Bytes& m : m_QL.Received())
            count += m.size() == 3 && (m[0] & 0xF0) == 0xB0 && (m[1] == 121 || m[1] == 120) && m[2] == 0;
        return count;
    };
    // The window brought to the front, as the window system does on a click into it.
    auto activate = [&](QWidget* window) {
        window->activateWindow();
        ASSERT_TRUE(Until([window] { return QApplication::activeWindow() == window; }));
    };
    auto clickPanel = [&](int area) {
        activate(Panel());
        const CPoint centre = Panel()->GetArea(area).CenterPoint();
        QTest::mouseClick(Panel(), Qt::LeftButton, Qt::NoModifier, QPoint(centre.x, centre.y));
        Settle();
    };
    // 16 channels, two controllers each.
    constexpr size_t kSilencing = 32;

    struct Case {
        const char* what;
        std::function<QWidget*()> focus;  // makes the window active, returns it
    };
    CPartView* pane = m_App->GetMainFrame()->GetPartView();
    ASSERT_NE(pane, nullptr);
    const Case cases[] = {
        {"the main window",
         [&] {
             activate(m_App->GetMainFrame());
             return m_App->GetMainFrame();
         }},
        {"the panel after PLAY",
         [&] {
             clickPanel(PANEL_AREA_PLAY);
             EXPECT_TRUE(Until([&] { return PlayState() == PLAY_STATE_PLAYING && SongPosition.load() > 480; }));
             return Panel();
         }},
        {"the panel after STOP",
         [&] {
             clickPanel(PANEL_AREA_STOP);
             EXPECT_TRUE(Until([&] { return PlayState() == PLAY_STATE_IDLE; }));
             return Panel();
         }},
        {"a floating pane",
         [&] {
             pane->setFloating(true);
             pane->ShowPane(TRUE, FALSE, FALSE);
             EXPECT_TRUE(Until([&] { return pane->isFloating() && pane->isVisible(); }));
             activate(pane);
             return pane;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* window = c.focus();
        flush();
        const int runs = notesOffRuns;
        press(window, Qt::Key_F12, Qt::NoModifier);
        EXPECT_EQ(runs + 1, notesOffRuns);
        EXPECT_EQ(kSilencing, silencing());
    }

    // A modal dialog keeps the keys to itself.
    flush();
    const int runs = notesOffRuns;
    const int shown = m_Vexa.World().Modals().Shown();
    m_Vexa.World().Modals().Push([&](QDialog* dialog) {
        activate(dialog);
        press(dialog, Qt::Key_F12, Qt::NoModifier);
        dialog->reject();
    });
    Command(ID_APP_ABOUT);
    EXPECT_EQ(shown + 1, m_Vexa.World().Modals().Shown());
    EXPECT_EQ(runs, notesOffRuns);
    EXPECT_EQ(0u, silencing());

    // Shift+F12 in the panel: the ports are opened anew, and the arranger gets the loop probe that
    // follows.
    clickPanel(PANEL_AREA_STOP);
    flush();
    press(Panel(), Qt::Key_F12, Qt::ShiftModifier);
    EXPECT_EQ(1, reconnectRuns);
    const Bytes probe{0xF0, 0x5F, 0x02, static_cast<BYTE>(INSTRUMENT_QL_4M), 0xF7};
    const std::vector<Bytes> received = m_QL.Received();
    EXPECT_NE(received.end(), std::find(received.begin(), received.end(), probe));
    pane->setFloating(false);
    Command(ID_SONG_PLAY_PANEL);
}

TEST_F(EditorWindowsTest, ATrackAddedAndRecordedFromTheArranger)
{
    Start(5);
    // A song that plays while a new track is recorded along with it.
    const std::string path = WriteSong(16, 200);
    m_Vexa.World().Modals().PushClick(IDOK);
    ASSERT_EQ(0, Player().CreateSong(path.c_str()));
    Settle();
    CEditorSong* song = Player().GetSong();
    ASSERT_NE(nullptr, song);
    Command(ID_SONG_PLAY_PANEL);
    ASSERT_TRUE(App().IsPlayPanelOpen());
    CTrackView* view = m_App->GetMainFrame()->GetTrackView();
    view->FillTrackView();
    Settle();
    CViewTree* tree = view->GetTree();
    ASSERT_GE(tree->topLevelItemCount(), 1) << ::testing::PrintToString(m_Vexa.World().Modals().Titles())
                                            << m_Vexa.Boxes().LastText();
    tree->SelectItem(tree->topLevelItem(0));
    m_Vexa.World().Modals().PushClick(IDOK);
    view->OnCmdMsg(ID_ADD_TRACK);
    Settle();
    const int track = 1;
    ASSERT_EQ(INSTRUMENT_QL_4M, song->m_Tracks[track].m_InstrumentId);
    const int channel = song->m_Tracks[track].GetChannel();
    ASSERT_LE(channel, 15);

    // Record: the dialog offers every click channel and note; the metronome with a count-in bar.
    int channels = 0, notes = 0, devices = 0;
    std::string recording, playing;
    m_Vexa.World().Modals().Push([&](QDialog* dialog) {
        channels = qobject_cast<QComboBox*>(FindDlgItem(dialog, IDC_RECORD_CLICK_CHANNEL))->count();
        notes = qobject_cast<QComboBox*>(FindDlgItem(dialog, IDC_RECORD_CLICK_NOTE))->count();
        auto* device = qobject_cast<QComboBox*>(FindDlgItem(dialog, IDC_RECORD_DEVICE));
        devices = device->count();
        device->setCurrentIndex(device->findText(QStringLiteral("QL-4m"), Qt::MatchStartsWith));
        recording = qobject_cast<QLabel*>(FindDlgItem(dialog, IDC_RECORD_COMMENT1))->text().toStdString();
        playing = qobject_cast<QLabel*>(FindDlgItem(dialog, IDC_RECORD_COMMENT2))->text().toStdString();
        qobject_cast<QCheckBox*>(FindDlgItem(dialog, IDC_RECORD_METRONOME))->setChecked(true);
        qobject_cast<QCheckBox*>(FindDlgItem(dialog, IDC_RECORD_COUNT_IN))->setChecked(true);
        auto* clickChannel = qobject_cast<QComboBox*>(FindDlgItem(dialog, IDC_RECORD_CLICK_CHANNEL));
        clickChannel->setCurrentIndex(15);
        dialog->adjustSize();
        GrabWindow(dialog, "track-record");
        ClickDlgItem(dialog, IDOK);
    });
    m_QL.ClearTrace();
    ASSERT_EQ(0, song->RecordTrack(track, GetViewApplication()->GetRecordTarget()));
    EXPECT_EQ(16, channels);
    EXPECT_EQ(128, notes);
    EXPECT_GE(devices, 1);
    // The comment lines name the chosen device's instrument and the one the song plays on.
    EXPECT_EQ("Recording: \"QL-4m\" ==> \"Zorvan QL-4m\"", recording);
    EXPECT_EQ("Play Song: MIDI messages will be sent to \"QL-4m Zorvan\"", playing);
    EXPECT_EQ(1, App().m_RecordingSettings.MetronomeOn);
    EXPECT_EQ(15, App().m_RecordingSettings.ClickChannel);
    // The count-in clicks on channel 16.
    ASSERT_TRUE(Until([&] {
        const std::vector<Bytes> received = m_QL.Received();
        return std::any_of(received.begin(), received.end(),
                           [](const Bytes& m) { return m.size() == 3 && m[0] == 0x9F && m[2] > 0; });
    })) << m_Vexa.Boxes().LastText();
    ASSERT_TRUE(Until([&] { return PlayState() == PLAY_STATE_PLAYING; }));
    EXPECT_EQ(PANEL_PICTURE_RECORDING, Panel()->GetPicture());
    GrabWindow(Panel(), "play-panel-recording");
    // The arranger plays three notes on the track's channel.
    for (int note : {60, 64, 67}) {
        ASSERT_TRUE(m_QL.Send({static_cast<BYTE>(0x90 | channel), static_cast<BYTE>(note), 100}));
        QThread::msleep(30);
        ASSERT_TRUE(m_QL.Send({static_cast<BYTE>(0x80 | channel), static_cast<BYTE>(note), 0}));
        Settle();
    }
    QThread::msleep(100);
    Settle();
    Player().OnPlayCommand(PLAY_COMMAND_STOP, -1, 0x30000);
    ASSERT_TRUE(Until([&] { return PlayState() == PLAY_STATE_IDLE && App().GetCaptureKind() == 0; }));
    Settle();
    int noteOns = 0;
    for (POSITION pos = song->m_Tracks[track].m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = song->m_Tracks[track].m_EventList.GetNext(pos);
        noteOns += (e.m_Status & 0xF0) == 0x90 && e.m_Data2 > 0;
    }
    EXPECT_EQ(3, noteOns) << ::testing::PrintToString(m_Vexa.Boxes().LastText());
    bool substitute = false;
    for (const CSubstitute& s : song->m_Substitutes)
        substitute = substitute || (s.m_Track == track && s.m_InstrumentId == INSTRUMENT_QL_4M);
    EXPECT_TRUE(substitute);

    // A recording on another channel is refused with its message and keeps nothing.
    m_Vexa.World().Modals().PushClick(IDOK);
    m_Vexa.World().Modals().PushClick(IDOK);
    tree->SelectItem(tree->topLevelItem(0));
    view->OnCmdMsg(ID_ADD_TRACK);
    Settle();
    const int second = 2;
    ASSERT_EQ(INSTRUMENT_QL_4M, song->m_Tracks[second].m_InstrumentId);
    ASSERT_EQ(0, song->RecordTrack(second, GetViewApplication()->GetRecordTarget()));
    ASSERT_TRUE(Until([&] { return PlayState() == PLAY_STATE_PLAYING; }));
    const int wrong = (song->m_Tracks[second].GetChannel() + 5) % 16;
    ASSERT_TRUE(m_QL.Send({static_cast<BYTE>(0x90 | wrong), 50, 100}));
    ASSERT_TRUE(m_QL.Send({static_cast<BYTE>(0x80 | wrong), 50, 0}));
    QThread::msleep(100);
    Settle();
    const size_t boxes = m_Vexa.Boxes().Count();
    Player().OnPlayCommand(PLAY_COMMAND_STOP, -1, 0x30000);
    ASSERT_TRUE(Until([&] { return PlayState() == PLAY_STATE_IDLE && App().GetCaptureKind() == 0; }));
    Settle();
    EXPECT_GT(m_Vexa.Boxes().Count(), boxes);
    EXPECT_FALSE(song->m_Tracks[second].HasEvents());
}

TEST_F(EditorWindowsTest, AMarkedSongImportedAsAStyleAndExportedAgain)
{
    Start(2);
    // A marked song: "Main 1 Major" and "Fill Up 2" with drums and bass.
    CSongMIDI file;
    file.m_Para.ParaSet(4, 4, 120, 120);
    auto meta = [](int ticks, const std::string& text) {
        CEventMIDI e;
        e.m_Ticks = ticks;
        e.m_Status = 0xFF;
        e.m_Data2 = 6;
        e.DataAllocate(static_cast<int>(text.size()));
        for (size_t i = 0; i < text.size(); ++i)
            e.SetDataExtended(static_cast<unsigned char>(text[i]), static_cast<int>(i));
        return e;
    };
    file.m_MasterTrack.m_EventList.AddTail(meta(0, "Main 1 Major"));
    file.m_MasterTrack.m_EventList.AddTail(meta(960, "Fill Up 2"));
    for (int beat = 0; beat < 12; ++beat) {
        CEventMIDI kick;
        kick.m_Ticks = beat * 120;
        kick.m_Status = 0x99;
        kick.m_Data1 = 36;
        kick.m_Data2 = 100;
        file.m_Tracks[0].m_EventList.AddTail(kick);
        CEventMIDI bass = kick;
        bass.m_Status = 0x91;
        bass.m_Data1 = 40;
        file.m_Tracks[1].m_EventList.AddTail(bass);
    }
    const std::string base = m_Vexa.World().File("Marked");
    CString basePath = base.c_str();
    ASSERT_EQ(0, file.Write(&basePath, 1, false));

    // The marked song loaded as a new style: the import dialog, its proposal and confirmation, OK.
    std::string importTitle, fileName;
    int rows = 0;
    m_Vexa.World().Modals().Push([&](QDialog* dialog) {
        importTitle = dialog->windowTitle().toStdString();
        fileName = qobject_cast<QLineEdit*>(FindDlgItem(dialog, IDC_IMPORT_FILE_NAME))->text().toStdString();
        rows = dynamic_cast<CColumnList*>(FindDlgItem(dialog, IDC_ELEMENT_LIST))->GetItemCount();
        // "Show": the defaults dialog (OK), the proposal's message, then "Confirm".
        m_Vexa.World().Modals().Push([](QDialog* defaults) {
            EXPECT_EQ(QStringLiteral("Default Parameters for Import of Styles"), defaults->windowTitle());
            // The fills offer three variations.
            auto* division = qobject_cast<QComboBox*>(FindDlgItem(defaults, IDC_DEFAULT_DIVISION));
            auto* variation = qobject_cast<QComboBox*>(FindDlgItem(defaults, IDC_DEFAULT_VARIATION));
            EXPECT_EQ(5, variation->count());
            division->setCurrentIndex(4);
            EXPECT_EQ(4, variation->count());
            division->setCurrentIndex(0);
            defaults->adjustSize();
            GrabWindow(defaults, "import-defaults");
            ClickDlgItem(defaults, IDOK);
        });
        m_Vexa.World().Modals().PushClick(IDOK);  // then the original instrument
        ClickDlgItem(dialog, IDC_IMPORT_SHOW);
        ClickDlgItem(dialog, IDC_IMPORT_CONFIRM);
        dialog->adjustSize();
        GrabWindow(dialog, "style-import");
        EXPECT_EQ(std::vector<std::string>(), CutTexts(dialog));
        ClickDlgItem(dialog, IDOK);
    });
    ASSERT_EQ(0, Player().LoadStyle((base + ".mid").c_str(), false, false));
    Settle();
    EXPECT_EQ("Style Import", importTitle);
    EXPECT_EQ("Marked.mid", fileName);
    EXPECT_EQ(54, rows);
    CEditorStyle* style = Player().GetStyle();
    std::string texts;
    for (const MessageBoxRequest& box : m_Vexa.Boxes().Shown())
        texts += box.text + " | ";
    ASSERT_NE(nullptr, style) << ::testing::PrintToString(m_Vexa.World().Modals().Titles()) << " " << texts;
    EXPECT_TRUE(style->GetElement(1, 0, 0)->m_Tracks[9].HasEvents());
    EXPECT_TRUE(style->GetElement(1, 0, 0)->m_Tracks[1].HasEvents());
    EXPECT_TRUE(style->GetElement(3, 1, 0)->m_Tracks[9].HasEvents());
    EXPECT_FALSE(style->GetElement(2, 0, 0)->m_Tracks[9].HasEvents());

    // "Export Style Modules ...": the export dialog, all elements into a new song file.
    const std::string exported = m_Vexa.World().File("Exported.mid");
    std::string exportTitle;
    m_Vexa.World().Modals().Push([&](QDialog* dialog) {
        exportTitle = dialog->windowTitle().toStdString();
        auto* list = dynamic_cast<CColumnList*>(FindDlgItem(dialog, IDC_ELEMENT_LIST));
        list->SelectRow(0);
        dialog->adjustSize();
        GrabWindow(dialog, "style-export");
        m_Vexa.World().FileDialogs().PushChoice(exported);
        ClickDlgItem(dialog, IDC_EXPORT_ALL);
        ClickDlgItem(dialog, IDOK);
    });
    Command(ID_STYLE_EXPORT_MODULES);
    EXPECT_EQ("Style Export", exportTitle);
    ASSERT_TRUE(std::filesystem::exists(exported));
    // The style is still the transport's, and the song read back holds both elements' markers.
    EXPECT_EQ(style, Player().GetStyle());
    CSongMIDI back;
    const std::string bytes = ReadWholeFile(exported);
    ASSERT_EQ(0, back.ReadMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 1, 1, nullptr));
    ASSERT_EQ(0, back.EvaluateMarkers());
    std::vector<std::string> markers;
    for (int m = 0; m < back.m_MarkerCount; ++m)
        markers.push_back(back.m_Markers[m].Name);
    EXPECT_NE(markers.end(), std::find(markers.begin(), markers.end(), "MAIN 1 MAJOR"));
    EXPECT_NE(markers.end(), std::find(markers.begin(), markers.end(), "FILL-UP 2 MAJOR"));
}

// The play panel, the message sender and the Performance List Manager are tool windows of the
// main window: the window system keeps them above it, also when they are opened again.
TEST_F(EditorWindowsTest, ToolWindowsStayAboveTheMainWindow)
{
    Start(5);
    const std::string path = WriteSong(4, 120);
    m_Vexa.World().Modals().PushClick(IDOK);  // the original instrument, if asked
    ASSERT_EQ(0, Player().CreateSong(path.c_str()));
    Settle();
    QWidget* frame = m_App->GetMainFrame();
    struct Tool {
        UINT command;
        std::function<QWidget*()> window;
    };
    const Tool kTools[] = {
        {ID_SONG_PLAY_PANEL, [this] { return static_cast<QWidget*>(Panel()); }},
        {ID_MESSAGE_SENDER_CONTROLLERS, [this] { return static_cast<QWidget*>(App().m_DlgMessageSender[0].get()); }},
        {ID_PERFORMANCE_NEW_QL4M, [this] { return static_cast<QWidget*>(App().m_DlgPerformanceList.get()); }},
    };
    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.command);
        Command(tool.command);
        QWidget* window = tool.window();
        ASSERT_NE(nullptr, window);
        ASSERT_TRUE(window->isVisible());
        EXPECT_EQ(Qt::Tool, window->windowType());
        ASSERT_NE(nullptr, window->windowHandle());
        EXPECT_EQ(frame->windowHandle(), window->windowHandle()->transientParent());
        // Owned, not parented: the window is the program's to delete.
        EXPECT_EQ(nullptr, window->parentWidget());
    }
    // Closed and opened again: still above the main window.
    for (UINT command : {ID_SONG_PLAY_PANEL, ID_SONG_PLAY_PANEL, ID_MESSAGE_SENDER_CONTROLLERS,
                         ID_MESSAGE_SENDER_CONTROLLERS})
        Command(command);
    for (QWidget* window : {kTools[0].window(), kTools[1].window()}) {
        ASSERT_TRUE(window->isVisible());
        EXPECT_EQ(frame->windowHandle(), window->windowHandle()->transientParent());
    }
}
