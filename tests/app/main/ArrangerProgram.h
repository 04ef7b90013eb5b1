// The program started with the simulated QL-4m arranger (virtual back-end) enabled, in an operation
// mode of the test's choice: the fixture of the tests that drive the running program's commands,
// panes and panel pages.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QDialog>
#include <QWidget>

#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/COutputMIDI.h"
#include "app/instruments/InstrumentPause.h"
#include "app/main/CAppCommands.h"
#include "app/main/CVexaApp.h"
#include "app/songs/CPlayThread.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/views/CTrackView.h"
#include "platform/thread/ThreadPayload.h"
#include "platform/thread/UIThread.h"
#include "tests/app/main/PanelPage.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CQLArrangerPeer.h"
#include "tests/support/Screenshot.h"

// How often part occurs in text.
inline size_t CountLines(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Counts the paints of a widget and collects the region they painted.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) : m_Widget(widget) { widget->installEventFilter(this); }
    ~PaintCounter() override
    {
        if (m_Widget)
            m_Widget->removeEventFilter(this);
    }
    int Count() const { return m_Count; }
    const QRegion& Region() const { return m_Region; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++m_Count;
            m_Region += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }

private:
    QPointer<QWidget> m_Widget;
    int m_Count = 0;
    QRegion m_Region;
};

// The display timer's ticks in which it runs each of its jobs once (jobs -1 to 34, one part window
// per part).
constexpr int kDisplayRound = 36;

// The sends' pauses between messages are not waited for here.
struct NoPauses {
    NoPauses() : previous(SetInstrumentPause([](DWORD) {})) {}
    ~NoPauses() { SetInstrumentPause(previous); }
    InstrumentPauseFunction previous;
};

class ArrangerProgramTest : public ::testing::Test {
protected:
    // The operation mode the program starts in.
    virtual int StartMode() const { return 0; }
    // More of the stored settings, before the program starts.
    virtual void Configure(CWorkspaceSettings&) {}
    // Whether the start ends with the question which groups go to the arranger: only while it is
    // the one instrument enabled.
    virtual bool AsksSendGroups() const { return true; }

    void SetUp() override
    {
        m_QL.OpenVirtual("QL-4m");
        const int mode = StartMode();
        m_Vexa.StoreSettings([this, mode](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
            VexaWorld::Enable(settings, 1, "QL-4m");
            settings.m_OperationMode.store(mode);
            Configure(settings);
        });
        CVexaApp& app = m_Vexa.MakeApp("VEXA -logfile -logname \"" + m_Vexa.LogDir() + "\"");
        // The arranger asks which groups to send at the end of the start (dialog 812): all.
        if (AsksSendGroups())
            m_Vexa.World().Modals().Push([](QDialog* dialog) { ClickDlgItem(dialog, IDOK); });
        ASSERT_TRUE(app.InitInstance());
        m_App = &app;
        ASSERT_TRUE(QL().WaitForJobs(60000));
        Settle();
    }
    void TearDown() override
    {
        if (m_App)
            m_App->m_App.PrepareExit(true);
        m_Vexa.EndApp();
        m_QL.Close();
    }

    CInstrumentQL& QL() { return m_App->m_App.m_ArrangersQL[0]; }
    // The first part that acts as a style part; the part count when there is none.
    int FirstStylePart()
    {
        int part = 0;
        while (part < QL().m_PartCount && QL().m_Parts[part]->m_Kind.load() != PART_KIND_STYLE)
            ++part;
        return part;
    }
    CMainFrame* Frame() { return m_App->GetMainFrame(); }
    // What the threads posted to the user-interface thread, and the windows' events.
    void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            PumpUIThread();
            QApplication::processEvents();
        }
    }
    // Settles until the condition holds or the time is up: for what workers and threads finish in
    // their own time, however loaded the machine.
    bool SettleUntil(const std::function<bool()>& condition, int milliseconds = 30000)
    {
        return WaitUntil([this] { Settle(); }, condition, milliseconds);
    }
    void Command(UINT id)
    {
        Frame()->OnCmdMsg(id);
        Flush();
    }
    // The arranger's jobs done, and what they and the user-interface thread handed to its MIDI
    // threads has reached the peer.
    void Flush()
    {
        ASSERT_TRUE(QL().WaitForJobs(60000));
        Settle();
        ASSERT_TRUE(InstrumentsSent({&QL()}));
        Settle();
    }
    // The playback thread's state; -1 without the thread.
    int PlayState()
    {
        CPlayThread* thread = m_App->m_App.m_EditorPlayer.GetPlayThread();
        return thread ? thread->GetPlayState() : -1;
    }
    // A command of the Track View (its buttons and menu).
    void TrackCommand(UINT id)
    {
        Frame()->GetTrackView()->OnCmdMsg(id);
        Settle();
    }
    std::string LogText()
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Vexa.LogDir()))
            if (entry.path().filename() == "Logfile.csv")
                return ReadWholeFile(entry.path().string());
        return "";
    }
    bool PaneShown(QWidget* pane) { return pane && !pane->isHidden(); }
    // A panel page of the arranger; null when it cannot be had.
    CMiruvoView* OpenPage(int kind, int part, int subPart = -1)
    {
        return OpenPanelPage(m_App->GetCommands()->GetPanels(), 1, kind, part, subPart);
    }
    // The window with the message window put away, as the user sees the panes of the mode.
    void Grab(const char* name)
    {
        m_App->ShowOutputPane(false, 0);
        Settle();
        GrabWindow(Frame(), name);
    }

    VexaWorld m_Vexa;
    CQLArrangerPeer m_QL;
    NoPauses m_NoPauses;
    CVexaApp* m_App = nullptr;
};

// The same with controller 1 enabled on the device "Keys", aimed at the QL-4m; the peer m_Keys
// plays it.
template <class KeysPeer>
class ArrangerWithKeysTest : public ArrangerProgramTest {
protected:
    static constexpr int kKeysController = INSTRUMENT_CONTROLLER_1;

    void SetUp() override
    {
        m_Keys.OpenVirtual("Keys");
        ArrangerProgramTest::SetUp();
    }
    void TearDown() override
    {
        ArrangerProgramTest::TearDown();
        m_Keys.Close();
    }
    void Configure(CWorkspaceSettings& settings) override
    {
        INSTRUMENT_SETTINGS* keys = settings.GetInstrumentSettings(kKeysController);
        keys->m_Enabled = 1;
        keys->m_MidiInDeviceName = "Keys";
        keys->m_ControllerTarget1 = INSTRUMENT_QL_4M;
    }

    KeysPeer m_Keys;
};
