// The MIDI tools in the running program with the simulated QL-4m arranger on the virtual back-end:
// the check of the arranger's MIDI settings (its pages, the receive tests, the supervisor in both
// modes, the offer after a mode change), the connection test, the channel messages, the message
// sender with message files (the program's own exports and a large file among them), the SysEx
// composer's jobs on the message thread, the event list of a song track and of live MIDI IN, and
// the conversion of a MIDI file by its channels. Pictures of the windows are written when VEXA_SHOTS_DIR names a folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "app/application/CommandRules.h"
#include "app/instruments/InstrumentPause.h"
#include "app/instruments/MessageFile.h"
#include "app/main/CAppCommands.h"
#include "app/main/CVexaApp.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/COutputMIDI.h"
#include "app/shared/TaskState.h"
#include "app/songs/COnlineMonitorMIDI.h"
#include "app/songs/CPlayThread.h"
#include "app/ui/dialogs/CDialogChannelMessages.h"
#include "app/ui/dialogs/CDialogMessageSenderMIDI.h"
#include "app/ui/dialogs/CDialogMidiCheck.h"
#include "app/ui/dialogs/CDialogSupervisorMIDI.h"
#include "app/ui/dialogs/CDialogSysExWQ.h"
#include "app/ui/dialogs/CEditorEventsMIDI.h"
#include "app/ui/dialogs/MidiDialogIds.h"
#include "app/ui/frame/CDialogProgress.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/FrameIds.h"
#include "app/ui/views/CTrackView.h"
#include "app/ui/views/ViewIds.h"
#include "app/ui/views/ViewWords.h"
#include "platform/thread/CEvent.h"
#include "platform/thread/ThreadPayload.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/UiWait.h"
#include "suite/CSongMIDI.h"
#include "tests/app/instruments/MessageFileText.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CQLArrangerPeer.h"
#include "tests/suite/SuiteTestHelpers.h"
#include "tests/support/Screenshot.h"

namespace {

using Bytes = std::vector<BYTE>;
using Clock = std::chrono::steady_clock;

// The sends' pauses between messages are not waited for here.
struct NoPauses {
    NoPauses() : previous(SetInstrumentPause([](DWORD) {})) {}
    ~NoPauses() { SetInstrumentPause(previous); }
    InstrumentPauseFunction previous;
};

// The dialogs' pauses are counted, not waited (unless a test wants them real).
DWORD g_Waited = 0;
struct CountedWaits {
    CountedWaits() : previous(SetUiWait([](DWORD ms) { g_Waited += ms; })) { g_Waited = 0; }
    ~CountedWaits() { SetUiWait(previous); }
    UiWaitFunction previous;
};

// Runs the windows and the user-interface thread's calls until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& condition, int milliseconds = 10000)
{
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        PumpUIThread();
        if (condition())
            return true;
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Pump(int milliseconds)
{
    PumpUntil([] { return false; }, milliseconds);
}

// Counts the showings of the application's progress window.
class ProgressShows : public QObject {
public:
    ProgressShows() { QApplication::instance()->installEventFilter(this); }
    ~ProgressShows() override { QApplication::instance()->removeEventFilter(this); }
    int Count() const { return m_Count; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show && dynamic_cast<CDialogProgress*>(object))
            ++m_Count;
        return false;
    }

private:
    int m_Count = 0;
};

bool Shown(QWidget* window, int id)
{
    QWidget* control = FindDlgItem(window, id);
    return control && control->isVisibleTo(window);
}

void SetField(QWidget* window, int id, const char* text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(FindDlgItem(window, id)))
        edit->setText(QString::fromLatin1(text));
}

class MidiToolsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_App)
            m_App->m_App.PrepareExit(true);
        m_Vexa.EndApp();
        m_QL.Close();
    }
    // The program with the QL-4m enabled in the mode; offerCheck: the offer of the MIDI check was
    // never declined.
    void Start(int mode, bool offerCheck = false)
    {
        m_QL.OpenVirtual("QL-4m");
        m_Vexa.StoreSettings([&](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
            VexaWorld::Enable(settings, 1, "QL-4m");
            settings.m_OperationMode.store(mode);
            settings.m_WindowRect = {0, 0, 1280, 800};
            if (offerCheck)
                settings.GetInstrumentSettings(1)->m_NoticeBits[VexaWorld::kMidiCheckNotice] = 0;
        });
        CVexaApp& app = m_Vexa.MakeApp("VEXA -logfile -logname \"" + m_Vexa.LogDir() + "\"");
        if (offerCheck)
            m_Vexa.World().Modals().PushClick(IDC_BUTTON_CENTRE);  // "Start later" at start-up
        // The arranger asks which groups to send at the end of the start (dialog 812): all.
        m_Vexa.World().Modals().Push([](QDialog* dialog) { ClickDlgItem(dialog, IDOK); });
        ASSERT_TRUE(app.InitInstance());
        m_App = &app;
        ASSERT_TRUE(QL().WaitForJobs(60000));
        Pump(200);
        // The start's last sends have left the arranger's threads (and so reached the peer) before
        // the trace starts anew: what the test's own commands send is all it holds.
        for (CWinThread* thread : {static_cast<CWinThread*>(QL().GetInputThread()),
                                   static_cast<CWinThread*>(QL().GetOutputThread())}) {
            ASSERT_NE(nullptr, thread);
            CEvent handled{true, false};
            ASSERT_TRUE(PostThreadCall(thread->m_nThreadID, [&handled] { handled.SetEvent(); }));
            ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(&handled, 10000));
        }
        m_QL.ClearTrace();
        m_Vexa.Boxes().Clear();
    }
    CInstrumentQL& QL() { return m_App->m_App.m_ArrangersQL[0]; }
    CMainFrame* Frame() { return m_App->GetMainFrame(); }
    void Command(UINT id)
    {
        Frame()->OnCmdMsg(id);
        Pump(50);
    }
    // The messages the peer received since the last look.
    std::vector<Bytes> Received(size_t count, DWORD timeout = 10000)
    {
        m_QL.WaitForTrace(count, PeerDirection::Received, timeout);
        std::vector<Bytes> received = m_QL.Received();
        m_QL.ClearTrace();
        return received;
    }
    std::vector<Bytes> Notes(const std::vector<Bytes>& messages)
    {
        std::vector<Bytes> notes;
        for (const Bytes& m : messages)
            if (!m.empty() && (m[0] & 0xE0) == 0x80)
                notes.push_back(m);
        return notes;
    }
    std::string LogText()
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Vexa.LogDir()))
            if (entry.path().filename() == "Logfile.csv")
                return ReadWholeFile(entry.path().string());
        return "";
    }

    VexaWorld m_Vexa;
    CQLArrangerPeer m_QL;
    NoPauses m_NoPauses;
    CVexaApp* m_App = nullptr;
};

} // namespace

// The check in mode 1 shows its seven pages in order; the receive tests play through the program,
// the supervisor watches what the arranger sends and whether its own THRU echoes the probe.
TEST_F(MidiToolsTest, TheCheckOfTheArrangersMidiSettings)
{
    CountedWaits waits;
    Start(1);
    std::vector<std::string> pages;
    // Each page's answer, pushed when the page before it goes on, so that the windows a page
    // opens get theirs first.
    struct Page {
        const char* shot;
        std::function<void(QDialog*)> more;
    };
    std::vector<Page> script;
    size_t nextPage = 0;
    std::function<void()> pushNext = [&] {
        if (nextPage >= script.size())
            return;
        const Page page = script[nextPage++];
        m_Vexa.World().Modals().Push([&, page](QDialog* window) {
            pages.push_back(window->windowTitle().toStdString());
            GrabWindow(window, page.shot);
            if (page.more)
                page.more(window);
            pushNext();
            ClickDlgItem(window, IDOK);
        });
    };
    std::vector<std::string> thruRows, outRows, restartedRows;
    // System parameters: the Soft Thru check, with the arranger echoing the probe.
    script.push_back({"check-system-parameter", [&](QDialog* window) {
        m_QL.SetMode(PeerMode::LoopBack);
        m_Vexa.World().Modals().Push([&](QDialog* supervisor) {
            auto* dialog = dynamic_cast<CDialogSupervisorMIDI*>(supervisor);
            ASSERT_NE(nullptr, dialog);
            EXPECT_TRUE(PumpUntil([&] {
                return dialog->Rows().RowCount() == 16 &&
                       std::string(dialog->Rows().CellText(0, 3).GetString()) == "MIDI THRU active ??? ";
            }));
            EXPECT_EQ(0u, DlgItemText(supervisor, IDC_SUPERVISOR_CAPTION).find("MIDI THRU:Zorvan QL-4m"));
            GrabWindow(supervisor, "supervisor-thru");
            for (int r = 0; r < dialog->Rows().RowCount(); ++r)
                thruRows.push_back(dialog->Rows().CellText(r, 3).GetString());
            ClickDlgItem(supervisor, IDOK);
        });
        ClickDlgItem(window, IDC_CHECK_BUTTON + 2);
        m_QL.SetMode(PeerMode::Normal);
    }});
    script.push_back({"check-system-sync-style", {}});
    // The channel rows of the style and basic pages: the arranger's channels, counted from 1.
    std::vector<std::string> channelRows;
    auto channels = [&](QDialog* window) {
        for (int row : {1, 5})
            channelRows.push_back(DlgItemText(window, IDC_CHECK_VALUE + 4 * row));
    };
    script.push_back({"check-system-style", channels});
    script.push_back({"check-system-basic-mode-1", channels});
    // The style parts' transmit settings: the supervisor sees what the arranger plays.
    script.push_back({"check-parts-style-tx", [&](QDialog* window) {
        m_Vexa.World().Modals().Push([&](QDialog* supervisor) {
            auto* dialog = dynamic_cast<CDialogSupervisorMIDI*>(supervisor);
            ASSERT_NE(nullptr, dialog);
            // The arranger plays its drums (channel 10) and bass (channel 2).
            m_QL.Send({0x99, 36, 100});
            m_QL.Send({0x91, 40, 100});
            EXPECT_TRUE(PumpUntil([&] {
                return dialog->Rows().RowCount() == 8 &&
                       std::string(dialog->Rows().CellText(0, 3).GetString()) == "Active MIDI channel" &&
                       std::string(dialog->Rows().CellText(1, 3).GetString()) == "Active MIDI channel";
            }));
            GrabWindow(supervisor, "supervisor-out");
            for (int r = 0; r < dialog->Rows().RowCount(); ++r)
                outRows.push_back(dialog->Rows().CellText(r, 3).GetString());
            ClickDlgItem(supervisor, IDC_SUPERVISOR_RESTART);
            PumpUntil([&] { return std::string(dialog->Rows().CellText(0, 3).GetString()) == "Inactive MIDI channel"; });
            restartedRows.push_back(dialog->Rows().CellText(0, 3).GetString());
            ClickDlgItem(supervisor, IDOK);
        });
        ClickDlgItem(window, IDC_CHECK_ALL);
    }});
    // The song parts' receive test of part 3.
    std::vector<Bytes> songTest;
    script.push_back({"check-parts-song-rx-mode-1", [&](QDialog* window) {
        ClickDlgItem(window, IDC_CHECK_BUTTON + 2);
        PumpUntil([&] { return Notes(m_QL.Received()).size() >= 4; });
        songTest = Received(0);
    }});
    // The tone parts' receive test of UP 1.
    std::vector<Bytes> toneTest;
    script.push_back({"check-parts-tone-rx-mode-1", [&](QDialog* window) {
        ClickDlgItem(window, IDC_CHECK_BUTTON + 0);
        PumpUntil([&] { return Notes(m_QL.Received()).size() >= 4; });
        toneTest = Received(0);
    }});
    QL().SetStyleControlChannels(2, 3);
    QL().SetPerformanceChannels(4, 5);
    pushNext();
    Command(ID_CHECK_MIDI_SETTINGS);

    EXPECT_EQ(7u, pages.size());
    // Style page: Rx the first style-control channel, Tx the second; basic page: Rx the second
    // performance channel, Tx the first.
    EXPECT_EQ((std::vector<std::string>{"3", "4", "6", "5"}), channelRows);
    EXPECT_EQ(0, m_Vexa.World().Modals().Pending());
    EXPECT_EQ(0, m_Vexa.World().Modals().Unanswered());
    // THRU: every song part shows the echoed probe.
    EXPECT_EQ(std::vector<std::string>(16, "MIDI THRU active ??? "), thruRows);
    ASSERT_EQ(8u, outRows.size());
    EXPECT_EQ("Active MIDI channel", outRows[0]);
    EXPECT_EQ("Active MIDI channel", outRows[1]);
    EXPECT_EQ("Inactive MIDI channel", outRows[2]);
    EXPECT_EQ((std::vector<std::string>{"Inactive MIDI channel"}), restartedRows);
    // The receive tests: notes and sound changes reached the arranger, checksums right.
    EXPECT_EQ((std::vector<Bytes>{{0x92, 62, 0x40}, {0x82, 62, 0x40}, {0x92, 62, 0x40}, {0x82, 62, 0x40}}),
              Notes(songTest));
    // (The display timer's status requests may come between them.)
    std::vector<Bytes> soundChanges;
    for (const Bytes& m : songTest)
        if (m.size() == 16 && m[7] == 0x18 && m[9] == 0x22)
            soundChanges.push_back(m);
    ASSERT_EQ(2u, soundChanges.size());
    EXPECT_EQ(0, soundChanges[0][13]);
    EXPECT_EQ(49, soundChanges[1][13]);
    EXPECT_EQ(2, std::count_if(toneTest.begin(), toneTest.end(), [](const Bytes& m) { return m.size() == 30; }));
    EXPECT_EQ((std::vector<Bytes>{{0x93, 76, 0x40}, {0x83, 76, 0x40}, {0x93, 76, 0x40}, {0x83, 76, 0x40}}),
              Notes(toneTest));
    EXPECT_EQ(0u, m_QL.WrongChecksums());
    // The boxes before the two tests.
    ASSERT_EQ(2u, m_Vexa.Boxes().Count());
}

// After a mode change the program offers the check for the connected arranger; "Start now" runs it.
TEST_F(MidiToolsTest, AModeChangeOffersTheCheck)
{
    Start(0, true);
    std::vector<std::string> titles = m_Vexa.World().Modals().Titles();
    ASSERT_GE(titles.size(), 1u);
    EXPECT_EQ("Check the MIDI settings of the instrument(s)", titles[0]);  // at start-up: "Start later"
    m_Vexa.World().Modals().Push([](QDialog* notice) {
        GrabWindow(notice, "check-offer");
        ClickDlgItem(notice, IDC_BUTTON_LEFT);  // Start now
    });
    m_Vexa.World().Modals().PushClick(IDCANCEL);  // the first page ends the check
    Command(ID_MODE_SONGS_INSTRUMENT);  // mode 3
    Pump(100);
    titles = m_Vexa.World().Modals().Titles();
    ASSERT_GE(titles.size(), 3u);
    EXPECT_EQ("Check the MIDI settings of the instrument(s)", titles[titles.size() - 2]);
    EXPECT_EQ("Check the MIDI Settings of the Zorvan QL", titles.back());
    const std::string log = LogText();
    EXPECT_NE(std::string::npos, log.find("User wants to check the settings of the instrument"));
    EXPECT_NE(std::string::npos, log.find("Check of the settings of the instrument completed"));
    EXPECT_EQ(0, m_Vexa.World().Modals().Unanswered());
}

TEST_F(MidiToolsTest, TheConnectionTestPlaysANoteForASecond)
{
    Start(0);
    m_Vexa.World().Modals().Push([](QDialog* window) {
        dynamic_cast<CComboBox*>(FindDlgItem(window, IDC_TEST_CHANNEL))->SetCurSel(4);
        ClickDlgItem(window, IDC_TEST_SEND);
        ClickDlgItem(window, IDOK);
    });
    Command(ID_TEST_MIDI_CONNECTION);
    ASSERT_TRUE(m_QL.WaitForTrace(2));
    std::vector<PeerTraceEntry> trace = m_QL.Trace();
    ASSERT_EQ(2u, trace.size());
    EXPECT_EQ((Bytes{0x94, 60, 45}), trace[0].bytes);
    EXPECT_EQ((Bytes{0x84, 60, 45}), trace[1].bytes);
    EXPECT_GE(trace[1].time - trace[0].time, std::chrono::milliseconds(950));
}

// A message file of bad lines: one box for the file (its first bad line), every further line in the
// log; the good line is read.
TEST_F(MidiToolsTest, AMessageFileOfBadLinesShowsOneBox)
{
    Start(0);
    std::string text;
    for (int i = 1; i <= 40; ++i)
        text += " \"Bad\" B0 Q" + std::to_string(i) + " 00\n";
    text += " \"Vol\" B0 07 64\n";
    const std::string file = m_Vexa.World().File("garbage.mmh");
    ASSERT_TRUE(WriteWholeFile(file, text));
    m_Vexa.World().FileDialogs().PushChoice(file);
    Command(ID_MESSAGE_SENDER_FILES);
    CDialogMessageSenderMIDI* sender = m_App->m_App.m_DlgMessageSender[1].get();
    ASSERT_NE(nullptr, sender);
    ASSERT_TRUE(PumpUntil([&] { return sender->GetMessages().Count() == 1; }));
    ASSERT_EQ(1u, m_Vexa.Boxes().Count());
    EXPECT_EQ(m_Vexa.Boxes().LastText(),
              "Error in line 1 in file \"" + file + "\"!\n\"Q1\" is not a number.\nMessage will be ignored!");
    ASSERT_TRUE(PumpUntil([&] {
        for (const std::string& line : m_Vexa.LogFileTexts())
            if (line.find("Error in line 40 in file \"" + file + "\"! \"Q40\" is not a number.") != std::string::npos)
                return true;
        return false;
    }));
    Command(ID_MESSAGE_SENDER_FILES);
}

// A file larger than the sender can hold is refused before it is read, with one box; a line of
// zero bytes longer than any message is refused as it is read, and the line after it is loaded.
TEST_F(MidiToolsTest, AMessageFileTooLargeOrWithALineTooLongIsRefusedWithOneBox)
{
    Start(0);
    const std::string huge = m_Vexa.World().File("huge.mmh");
    const std::string zeros = m_Vexa.World().File("zeros.mmh");
    for (const auto& [file, size] : {std::pair{huge, MESSAGE_FILE_MAX_SIZE}, std::pair{zeros, 64ull << 20}}) {
        std::ofstream out(file, std::ios::binary);
        out.seekp(static_cast<std::streamoff>(size));
        out << "\n B0 07 64\n";
        ASSERT_TRUE(out.good());
    }
    m_Vexa.World().FileDialogs().PushChoice(huge);
    Command(ID_MESSAGE_SENDER_FILES);
    CDialogMessageSenderMIDI* sender = m_App->m_App.m_DlgMessageSender[1].get();
    ASSERT_NE(nullptr, sender);
    ASSERT_TRUE(PumpUntil([&] { return m_Vexa.Boxes().Count() == 1; }));
    EXPECT_EQ(0u, m_Vexa.Boxes().LastText().find("File \"" + huge + "\" is too large!\n")) << m_Vexa.Boxes().LastText();
    EXPECT_EQ(0, sender->GetMessages().Count());

    sender->ReadMessageFile(zeros.c_str());
    ASSERT_TRUE(PumpUntil([&] { return sender->GetMessages().Count() == 1; }));
    ASSERT_EQ(2u, m_Vexa.Boxes().Count());
    EXPECT_EQ("Line 1 in file \"" + zeros + "\" too long!\nContent will be ignored", m_Vexa.Boxes().LastText());
    Command(ID_MESSAGE_SENDER_FILES);
}

TEST_F(MidiToolsTest, ChannelMessagesReachTheArranger)
{
    CountedWaits waits;
    Start(0);
    m_Vexa.World().Modals().Push([](QDialog* window) {
        ClickDlgItem(window, IDC_CHANNEL_NONE);
        ClickDlgItem(window, IDC_CHANNEL_FIRST + 9);
        ClickDlgItem(window, IDOK);
    });
    CDialogChannelMessages dialog(&QL(), 1, &m_App->m_App, Frame());
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ((std::vector<Bytes>{{0xB9, 0x78, 0x00}}), Received(1));
    EXPECT_EQ(800u, g_Waited);
}

// The message sender of message files: opened by its command with the file dialog, every message
// of the file with the slider in its variable byte, the checksum computed, the BREAK's pause, a
// 200-byte SysEx, a note on all sixteen channels; closed by the command again.
TEST_F(MidiToolsTest, TheMessageSenderSendsAFileOfMessages)
{
    Start(0);
    std::string longSysEx = " \"Long\" F0 7D";
    for (int i = 0; i < 197; ++i)
        longSysEx += " 11";
    longSysEx += " F7\n";
    const std::string file = m_Vexa.World().File("messages.mmh");
    ASSERT_TRUE(WriteWholeFile(file, "# written by hand\n \"Vol\" B0;07;VAR;\n \"Data\" F0 41 10 00 00 54 12 01 02 03 "
                                     "04 VAR CS F7\n \"BREAK\" 96\n \"Note\" 90;3C;64;\n" +
                                         longSysEx));
    m_Vexa.World().FileDialogs().PushChoice(file);
    Command(ID_MESSAGE_SENDER_FILES);
    CDialogMessageSenderMIDI* sender = m_App->m_App.m_DlgMessageSender[1].get();
    ASSERT_NE(nullptr, sender);
    ASSERT_TRUE(PumpUntil([&] { return sender->GetMessages().Count() == 5; }));
    EXPECT_TRUE(m_App->GetCommands()->BuildState().MessageSenderOpen[1]);
    EXPECT_FALSE(m_App->GetCommands()->BuildState().MessageSenderOpen[0]);
    EXPECT_EQ(INSTRUMENT_QL_4M, sender->GetTargetId());

    auto* all = dynamic_cast<CComboBox*>(FindDlgItem(sender, IDC_SENDER_CHOICE[0]));
    ASSERT_NE(nullptr, all);
    all->SetCurSel(all->GetCount() - 1);  // every message of the file
    sender->Settings().slotValue[0] = 0x22;
    GrabWindow(sender, "message-sender");
    ClickDlgItem(sender, IDC_SENDER_SEND);
    std::vector<PeerTraceEntry> trace;
    ASSERT_TRUE(m_QL.WaitForTrace(4));
    trace = m_QL.Trace();
    ASSERT_EQ(4u, trace.size());
    EXPECT_EQ((Bytes{0xB0, 0x07, 0x22}), trace[0].bytes);
    EXPECT_EQ((Bytes{0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x02, 0x03, 0x04, 0x22, 0x54, 0xF7}), trace[1].bytes);
    EXPECT_EQ((Bytes{0x90, 0x3C, 0x64}), trace[2].bytes);
    EXPECT_EQ(200u, trace[3].bytes.size());
    EXPECT_EQ(0xF7, trace[3].bytes.back());
    // The BREAK of 96h = 150 ms between the data set and the note.
    EXPECT_GE(trace[2].time - trace[1].time, std::chrono::milliseconds(140));
    EXPECT_EQ(0u, m_QL.WrongChecksums());
    m_QL.ClearTrace();

    // The note alone on all sixteen channels.
    auto* note = dynamic_cast<CComboBox*>(FindDlgItem(sender, IDC_SENDER_CHOICE[0]));
    note->SetCurSel(4);  // Disabled, Vol, Data, BREAK, Note
    dynamic_cast<CComboBox*>(FindDlgItem(sender, IDC_SENDER_CHANNEL))->SetCurSel(17);  // All Channels
    ClickDlgItem(sender, IDC_SENDER_SEND);
    std::vector<Bytes> notes = Received(16);
    ASSERT_EQ(16u, notes.size());
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ((Bytes{static_cast<BYTE>(0x90 + c), 0x3C, 0x64}), notes[static_cast<size_t>(c)]);

    Command(ID_MESSAGE_SENDER_FILES);
    EXPECT_FALSE(sender->HasWindow());
    EXPECT_FALSE(m_App->GetCommands()->BuildState().MessageSenderOpen[1]);
    // Opened again, the file is still there; no file dialog this time.
    Command(ID_MESSAGE_SENDER_FILES);
    Pump(50);
    EXPECT_TRUE(sender->HasWindow());
    EXPECT_EQ(5, sender->GetMessages().Count());
    EXPECT_EQ(1u, m_Vexa.World().FileDialogs().Requests().size());

    // The controller board is the other window.
    CountedWaits waits;
    Command(ID_MESSAGE_SENDER_CONTROLLERS);
    CDialogMessageSenderMIDI* board = m_App->m_App.m_DlgMessageSender[0].get();
    ASSERT_NE(nullptr, board);
    EXPECT_TRUE(m_App->GetCommands()->BuildState().MessageSenderOpen[0]);
    dynamic_cast<CComboBox*>(FindDlgItem(board, IDC_SENDER_CHOICE[2]))->SetCurSel(11);  // controller 10
    ClickDlgItem(board, IDC_SENDER_PLUS + 2);
    ClickDlgItem(board, IDC_SENDER_SEND);
    EXPECT_EQ((std::vector<Bytes>{{0xB0, 10, 1}}), Received(1));
    Command(ID_MESSAGE_SENDER_CONTROLLERS);
    Command(ID_MESSAGE_SENDER_FILES);
}

// A song converted by the program into message files, both opened in the message sender: no box,
// the meta events (a track name, a lyric, the tempo) left out, and every other message sent to the
// arranger as the song holds it, from the decimal file and from the hexadecimal one.
TEST_F(MidiToolsTest, TheProgramsMessageFilesReadBackInTheMessageSender)
{
    Start(0);
    CSongMIDI file;
    file.m_MasterTrack.m_EventList.AddTail(MakeExtended(0, 0xFF, 0x51, "\x07\xA1\x20"));
    CTrackMIDI& track = file.m_Tracks[0];
    track.m_EventList.AddTail(MakeExtended(0, 0xFF, 0x03, "Demo Song"));
    const std::vector<Bytes> messages = {{0xB0, 0x00, 0x7A},
                                         {0xC0, 0x05},
                                         {0xB0, 0x07, 0x64},
                                         {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
                                         {0x90, 0x3C, 0x64},
                                         {0x80, 0x3C, 0x00}};
    int ticks = 0;
    for (const Bytes& m : messages) {
        CEventMIDI event;
        short length = static_cast<short>(m.size());
        ASSERT_EQ(0, event.SetFromBytes(m.data(), &length));
        event.m_Ticks = ticks += 10;
        track.m_EventList.AddTail(event);
        if (m[0] == 0x90)
            track.m_EventList.AddTail(MakeExtended(ticks, 0xFF, 0x05, "la; \"la\" / la"));
    }
    CString base = m_Vexa.World().File("Song").c_str();
    ASSERT_EQ(0, file.Write(&base, 1, false));
    m_Vexa.World().FileDialogs().PushChoice(m_Vexa.World().File("Song.mid"));
    m_Vexa.World().Modals().PushClick(IDOK);  // all channels, the message files
    Command(ID_CONVERT_MIDI_TO_CSV);

    m_Vexa.World().FileDialogs().PushChoice(m_Vexa.World().File("Song.mmd"));
    Command(ID_MESSAGE_SENDER_FILES);
    CDialogMessageSenderMIDI* sender = m_App->m_App.m_DlgMessageSender[1].get();
    ASSERT_NE(nullptr, sender);
    ASSERT_TRUE(PumpUntil([&] { return sender->GetMessages().Count() == static_cast<int>(messages.size()); }));
    m_Vexa.World().FileDialogs().PushChoice(m_Vexa.World().File("Song.mmh"));
    ClickDlgItem(sender, IDC_SENDER_ADD_FILE);
    ASSERT_TRUE(PumpUntil([&] { return sender->GetMessages().Count() == static_cast<int>(2 * messages.size()); }));
    EXPECT_EQ(0u, m_Vexa.Boxes().Count()) << m_Vexa.Boxes().LastText();

    auto* all = dynamic_cast<CComboBox*>(FindDlgItem(sender, IDC_SENDER_CHOICE[0]));
    ASSERT_NE(nullptr, all);
    all->SetCurSel(all->GetCount() - 1);  // every message of both files
    GrabWindow(sender, "message-sender-exports");
    ClickDlgItem(sender, IDC_SENDER_SEND);
    std::vector<Bytes> expected = messages;
    expected.insert(expected.end(), messages.begin(), messages.end());
    EXPECT_EQ(expected, Received(expected.size()));
    EXPECT_EQ(0u, m_Vexa.Boxes().Count()) << m_Vexa.Boxes().LastText();
    Command(ID_MESSAGE_SENDER_FILES);
}

// A large file of the program's export form opened in the message sender: read by the worker with
// the progress window shown and driven to its end, every message kept (the meta events left out)
// in less memory than the file takes, and every message sent to the arranger as the file holds it.
TEST_F(MidiToolsTest, ALargeMessageFileReadsWholeAndSendsWhatItHolds)
{
    CountedWaits waits;  // the pause after each message
    Start(0);
    // The arranger's connection check asks the arranger whenever nothing went out for seconds: a
    // machine that holds the send that long gets its request between the file's messages.
    QL().m_ConnectionCheck = 0;
    const MESSAGE_FILE_TEXT made = MakeMessageFileText(2u << 20, false);
    const std::string file = m_Vexa.World().File("large.mmd");
    ASSERT_TRUE(WriteWholeFile(file, made.text));
    ProgressShows progress;
    m_Vexa.World().FileDialogs().PushChoice(file);
    Command(ID_MESSAGE_SENDER_FILES);
    CDialogMessageSenderMIDI* sender = m_App->m_App.m_DlgMessageSender[1].get();
    ASSERT_NE(nullptr, sender);
    ASSERT_TRUE(PumpUntil([&] { return !sender->IsReading() && !sender->GetMessages().Empty(); }, 60000));
    const CMessageFileStore& messages = sender->GetMessages();
    ASSERT_EQ(made.messages.size(), static_cast<size_t>(messages.Count()));
    for (int i = 0; i < messages.Count(); ++i)
        ASSERT_EQ(made.messages[static_cast<size_t>(i)], Bytes(messages.Bytes(i), messages.Bytes(i) + messages.ByteCount(i)))
            << i;
    EXPECT_LE(messages.BytesHeld(), made.text.size());
    EXPECT_EQ(0u, m_Vexa.Boxes().Count()) << m_Vexa.Boxes().LastText();
    EXPECT_EQ(1, progress.Count());
    ASSERT_TRUE(m_App->m_App.m_DlgProgress);
    EXPECT_EQ(nullptr, m_App->m_App.m_DlgProgress->GetSafeHwnd());
    EXPECT_EQ(100, m_App->m_App.m_DlgProgress->m_LastPosition);

    auto* all = dynamic_cast<CComboBox*>(FindDlgItem(sender, IDC_SENDER_CHOICE[0]));
    ASSERT_NE(nullptr, all);
    ASSERT_EQ(messages.Count() + 2, all->GetCount());  // "Disabled", the messages, every message
    all->SetCurSel(all->GetCount() - 1);
    GrabWindow(sender, "message-sender-large");
    ClickDlgItem(sender, IDC_SENDER_SEND);
    const std::vector<Bytes> received = Received(made.messages.size(), 60000);
    for (size_t i = 0; i < std::min(received.size(), made.messages.size()); ++i)
        ASSERT_EQ(made.messages[i], received[i]) << i;
    ASSERT_EQ(made.messages.size(), received.size())
        << "after the file's messages: "
        << ::testing::PrintToString(std::vector<Bytes>(received.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                           received.size(), made.messages.size())),
                                                       received.end()));
    EXPECT_EQ(0u, m_QL.WrongChecksums());
    Command(ID_MESSAGE_SENDER_FILES);
}

class ComposerTest : public MidiToolsTest {
protected:
    void Open()
    {
        Command(ID_SYSEX_COMPOSER);
        m_Composer = m_App->m_App.m_DlgSysEx.get();
        ASSERT_NE(nullptr, m_Composer);
        ASSERT_TRUE(m_Composer->HasWindow());
    }
    // The fields of a row: start, stop, increment.
    void Row(int row, const char* start, const char* stop = "00", const char* increment = "01")
    {
        SetField(m_Composer, IDC_SYSEX_START[row], start);
        SetField(m_Composer, IDC_SYSEX_STOP[row], stop);
        SetField(m_Composer, IDC_SYSEX_INCREMENT[row], increment);
    }
    // How the windows went on while a job ran: the turns they took (none when the job ran in one go
    // on the user-interface thread), the longest time between two turns, from the send to the end,
    // and that whole time.
    struct Turns {
        int count = 0;
        Clock::duration longestGap{};
        Clock::duration whole{};
    };
    // Sends and waits until the job ended.
    Turns SendAndWait(int milliseconds = 30000)
    {
        Turns turns;
        const auto sent = Clock::now();
        auto last = sent;
        ClickDlgItem(m_Composer, IDC_SYSEX_SEND);
        EXPECT_TRUE(PumpUntil([&] {
            const auto now = Clock::now();
            turns.longestGap = std::max(turns.longestGap, now - last);
            last = now;
            if (!m_Composer->IsRunning())
                return true;
            ++turns.count;
            return false;
        }, milliseconds));
        turns.whole = last - sent;
        Pump(50);
        return turns;
    }
    CDialogSysExWQ* m_Composer = nullptr;
};

TEST_F(ComposerTest, OneMessageAndAScanRunOnTheMessageThread)
{
    Start(0);
    Open();
    // One GS data set: 40 00 7F 00, listed in red.
    ClickDlgItem(m_Composer, IDC_SYSEX_TYPE_GS);
    ClickDlgItem(m_Composer, IDC_SYSEX_SINGLE);
    Row(1, "40");
    Row(2, "00");
    Row(3, "7F");
    Row(4, "00");
    SendAndWait();
    EXPECT_EQ((std::vector<Bytes>{{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}}), Received(1));
    ASSERT_EQ(1, m_Composer->GetMonitorRows().RowCount());
    DWORD colour = 0;
    ASSERT_TRUE(m_Composer->GetMonitorRows().RowColour(0, &colour));
    EXPECT_EQ(RGB(255, 0, 0), colour);
    EXPECT_STREQ("41", m_Composer->GetMonitorRows().CellText(0, 9).GetString());

    // A WQ scan of row 3 over 00 to 0F: sixteen messages in blue, to 100 %; the windows keep going.
    ClickDlgItem(m_Composer, IDC_SYSEX_TYPE_WQ);
    ClickDlgItem(m_Composer, IDC_SYSEX_SCAN);
    for (int r = 0; r < 5; ++r)
        Row(r, "10", "10", "00");
    Row(3, "00", "0F", "01");
    SetField(m_Composer, IDC_SYSEX_PAUSE, "50");
    GrabWindow(m_Composer, "sysex-composer-scan");
    const Turns turns = SendAndWait();
    std::vector<Bytes> scan = Received(16);
    ASSERT_EQ(16u, scan.size());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i, scan[static_cast<size_t>(i)][10]);
    EXPECT_EQ(0u, m_QL.WrongChecksums());
    EXPECT_EQ(17, m_Composer->GetMonitorRows().RowCount());
    ASSERT_TRUE(m_Composer->GetMonitorRows().RowColour(16, &colour));
    EXPECT_EQ(RGB(0, 0, 255), colour);
    EXPECT_EQ(100, m_Composer->GetPercent());
    EXPECT_TRUE(Shown(m_Composer, IDC_SYSEX_SEND));
    // The scan lasts at least 16 pauses of 50 ms on its own thread: the windows took turns meanwhile,
    // and none waited for half of it (a loaded machine holds them up now and then, for a fraction of
    // that; windows held up by the scan wait for all of it).
    using std::chrono::milliseconds;
    EXPECT_GE(turns.whole, milliseconds(16 * 50));
    EXPECT_GE(turns.count, 2);
    EXPECT_LT(turns.longestGap, turns.whole / 2)
        << "the longest wait of the windows " << std::chrono::duration_cast<milliseconds>(turns.longestGap).count()
        << " ms, the scan " << std::chrono::duration_cast<milliseconds>(turns.whole).count() << " ms";
    GrabWindow(m_Composer, "sysex-composer-done");
}

TEST_F(ComposerTest, CancelAFiveRowScanAndReopenDuringAScan)
{
    Start(0);
    Open();
    ClickDlgItem(m_Composer, IDC_SYSEX_TYPE_WQ);
    ClickDlgItem(m_Composer, IDC_SYSEX_SCAN);
    // Every row over 00 to 7F: 2^35 steps, cancelled after some.
    for (int r = 0; r < 5; ++r)
        Row(r, "00", "7F", "01");
    SetField(m_Composer, IDC_SYSEX_PAUSE, "1");
    ClickDlgItem(m_Composer, IDC_SYSEX_SEND);
    ASSERT_TRUE(PumpUntil([&] { return m_QL.Received().size() >= 20; }));
    EXPECT_TRUE(m_Composer->IsRunning());
    EXPECT_TRUE(Shown(m_Composer, IDC_SYSEX_CANCEL));
    EXPECT_EQ("0%", DlgItemText(m_Composer, IDC_SYSEX_PERCENT));
    ClickDlgItem(m_Composer, IDC_SYSEX_CANCEL);
    ASSERT_TRUE(PumpUntil([&] { return !m_Composer->IsRunning(); }));
    EXPECT_TRUE(Shown(m_Composer, IDC_SYSEX_SEND));
    EXPECT_EQ(0u, m_QL.WrongChecksums());
    m_QL.ClearTrace();

    // A scan of 128 messages, the window closed and opened again while it runs.
    for (int r = 0; r < 5; ++r)
        Row(r, "00", "00", "01");
    Row(4, "00", "7F", "01");
    SetField(m_Composer, IDC_SYSEX_PAUSE, "5");
    ClickDlgItem(m_Composer, IDC_SYSEX_SEND);
    ASSERT_TRUE(PumpUntil([&] { return m_QL.Received().size() >= 10; }));
    Command(ID_SYSEX_COMPOSER);
    EXPECT_FALSE(m_Composer->HasWindow());
    Pump(100);
    Command(ID_SYSEX_COMPOSER);
    ASSERT_TRUE(m_Composer->HasWindow());
    if (m_QL.Received().size() < 128) {
        EXPECT_TRUE(m_Composer->IsRunning());
        EXPECT_TRUE(Shown(m_Composer, IDC_SYSEX_CANCEL));
        EXPECT_FALSE(Shown(m_Composer, IDC_SYSEX_SEND));
        GrabWindow(m_Composer, "sysex-composer-reopened");
    }
    ASSERT_TRUE(PumpUntil([&] { return !m_Composer->IsRunning(); }));
    Pump(50);
    EXPECT_TRUE(Shown(m_Composer, IDC_SYSEX_SEND));
    EXPECT_EQ(128u, m_QL.Received().size());
    EXPECT_EQ(100, m_Composer->GetPercent());
    // Clear Monitor empties the list.
    ClickDlgItem(m_Composer, IDC_SYSEX_CLEAR);
    ASSERT_TRUE(PumpUntil([&] { return m_Composer->GetMonitorRows().RowCount() == 0; }));
}

// More than 64 KiB of SysEx in one scan reaches the arranger whole and in order.
TEST_F(ComposerTest, SixtyFourKilobytesOfSysExReachTheArrangerWhole)
{
    Start(0);
    Open();
    ClickDlgItem(m_Composer, IDC_SYSEX_TYPE_WQ);
    ClickDlgItem(m_Composer, IDC_SYSEX_SCAN);
    for (int r = 0; r < 5; ++r)
        Row(r, "00", "00", "01");
    Row(3, "00", "7F", "01");
    Row(4, "00", "24", "01");
    SetField(m_Composer, IDC_SYSEX_PAUSE, "0");
    SendAndWait(120000);
    const size_t expected = 128 * 37;  // 66,304 bytes
    std::vector<Bytes> received = Received(expected, 60000);
    ASSERT_EQ(expected, received.size());
    size_t bytes = 0;
    for (size_t i = 0; i < received.size(); ++i) {
        ASSERT_EQ(14u, received[i].size()) << i;
        EXPECT_EQ(static_cast<BYTE>(i / 37), received[i][10]) << i;
        EXPECT_EQ(static_cast<BYTE>(i % 37), received[i][11]) << i;
        bytes += received[i].size();
    }
    EXPECT_GE(bytes, 65536u);
    EXPECT_EQ(0u, m_QL.WrongChecksums());
    EXPECT_EQ(0u, m_QL.Malformed());
}

// A song's track in the event list: by the menu command and from the Track View.
TEST_F(MidiToolsTest, TheEventListOfASongTrack)
{
    Start(5);
    CSongMIDI file;
    for (int k = 0; k < 4; ++k) {
        CEventMIDI on;
        on.m_Ticks = 480 * k;
        on.m_Status = 0x90;
        on.m_Data1 = static_cast<unsigned char>(60 + k);
        on.m_Data2 = 100;
        file.m_Tracks[1].m_EventList.AddTail(on);
        CEventMIDI off = on;
        off.m_Ticks += 480;
        off.m_Status = 0x80;
        off.m_Data2 = 0;
        file.m_Tracks[1].m_EventList.AddTail(off);
    }
    CString base = m_Vexa.World().File("Tune").c_str();
    ASSERT_EQ(0, file.Write(&base, 1, false));
    m_Vexa.World().Modals().PushClick(IDOK);  // the original instrument, if asked
    ASSERT_EQ(0, m_App->m_App.m_EditorPlayer.CreateSong((m_Vexa.World().File("Tune") + ".mid").c_str()));
    Pump(100);
    // The list opens only while the program is ready and nothing plays: a loaded machine may take
    // a while to finish the song's start.
    ASSERT_TRUE(PumpUntil(
        [&] {
            CPlayThread* play = m_App->m_App.m_EditorPlayer.GetPlayThread();
            return m_App->m_App.m_TaskState.load() == TASK_READY && (!play || play->GetPlayState() == PLAY_STATE_IDLE);
        },
        30000));

    std::vector<std::string> rows;
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        auto* editor = dynamic_cast<CEditorEventsMIDI*>(window);
        ASSERT_NE(nullptr, editor);
        GrabWindow(window, "event-list-song");
        for (int r = 0; r < editor->GetRows().RowCount(); ++r)
            rows.push_back(std::string(editor->GetRows().CellText(r, 0).GetString()) + "|" +
                           editor->GetRows().CellText(r, 3).GetString() + "|" + editor->GetRows().CellText(r, 5).GetString());
        EXPECT_FALSE(FindDlgItem(window, IDC_EVENTS_EXPORT_MID)->isEnabled());
        EXPECT_EQ(" Track 01", dynamic_cast<CComboBox*>(FindDlgItem(window, IDC_EVENTS_TRACK))->currentText().toStdString());
        ClickDlgItem(window, IDOK);
    });
    Command(ID_EVENT_EDITOR_SONG);
    // The first track with events; four notes of four quarter notes each.
    ASSERT_EQ(4u, rows.size());
    EXPECT_EQ("  1:01:000|060   C 4|  4:000", rows[0]);
    EXPECT_EQ("  4:01:000|063   D#4|  4:000", rows[3]);

    // From the Track View: the track's row opens the list of that track.
    CTrackView* tracks = Frame()->GetTrackView();
    int listed = -1;
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        listed = dynamic_cast<CEditorEventsMIDI*>(window)->GetRows().RowCount();
        EXPECT_EQ(nullptr, FindDlgItem(window, IDC_EVENTS_TRACK));
        ClickDlgItem(window, IDOK);
    });
    tracks->GetTree()->SelectItem(tracks->GetTree()->FindItem(MakeTrackIndexWord(TRACK_ROW_SUB_TRACK, 0, 1)));
    tracks->OnCmdMsg(ID_DISPLAY_EVENTS);
    Pump(50);
    EXPECT_EQ(4, listed);
    EXPECT_EQ(0, m_Vexa.World().Modals().Unanswered());
}

// Live MIDI IN: every one of 1,000 messages the arranger sends is listed once.
TEST_F(MidiToolsTest, TheEventListOfLiveMidiInListsEveryMessageOnce)
{
    Start(0);
    // The device chooser picks the arranger's MIDI IN.
    m_App->m_App.m_OnlineMonitor.ChooseDevice = [](bool, CString* name) {
        *name = "QL-4m";
        return true;
    };
    std::vector<Bytes> sent;
    for (int i = 0; i < 1000; ++i)
        sent.push_back({static_cast<BYTE>(0x90 | (i % 16)), static_cast<BYTE>(i / 16 % 128), static_cast<BYTE>(1 + i % 100)});
    std::vector<Bytes> listed;
    std::string caption, button;
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        auto* editor = dynamic_cast<CEditorEventsMIDI*>(window);
        ASSERT_NE(nullptr, editor);
        caption = DlgItemText(window, IDC_EVENTS_CAPTION);
        for (const Bytes& message : sent)
            ASSERT_TRUE(m_QL.Send(message));
        EXPECT_TRUE(PumpUntil([&] { return editor->GetRows().RowCount() >= 1000; }, 30000));
        Pump(200);
        button = DlgItemText(window, IDOK);
        for (int r = 0; r < editor->GetRows().RowCount(); ++r) {
            const CEventMIDI* event = editor->GetRows().RowEvent(r);
            listed.push_back({event->m_Status, event->m_Data1, event->m_Data2});
        }
        GrabWindow(window, "event-list-live");
        ClickDlgItem(window, IDOK);
    });
    Command(ID_ONLINE_MONITOR);
    EXPECT_EQ("Data received at MIDI Ports of \"Zorvan QL-4m\":", caption);
    EXPECT_EQ("Stop", button);
    EXPECT_EQ(sent, listed);
    EXPECT_EQ(CAPTURE_NONE, m_App->m_App.m_OnlineMonitor.GetInKind());
}

// A MIDI file converted by its channels: all, the master channel only, one MIDI channel.
TEST_F(MidiToolsTest, ConversionKeepsTheChannelsChosen)
{
    Start(0);
    CSongMIDI file;
    CEventMIDI tempo;
    const BYTE tempoBytes[] = {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    short length = sizeof(tempoBytes);
    ASSERT_EQ(0, tempo.SetFromBytes(tempoBytes, &length));
    file.m_MasterTrack.m_EventList.AddTail(tempo);
    for (int c : {0, 9}) {
        CEventMIDI note;
        note.m_Ticks = 10 * (c + 1);
        note.m_Status = static_cast<unsigned char>(0x90 | c);
        note.m_Data1 = 60;
        note.m_Data2 = 100;
        file.m_Tracks[c].m_EventList.AddTail(note);
    }
    CString base = m_Vexa.World().File("Convert").c_str();
    ASSERT_EQ(0, file.Write(&base, 1, false));
    struct Case {
        int entry;
        std::vector<BYTE> statuses;  // of the messages in the *.mmd file
    };
    const Case cases[] = {{0, {0x90, 0x99}}, {1, {}}, {11, {0x99}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        std::filesystem::remove(m_Vexa.World().File("Convert.mmd"));
        m_Vexa.World().FileDialogs().PushChoice(m_Vexa.World().File("Convert.mid"));
        m_Vexa.World().Modals().Push([&](QDialog* window) {
            if (c.entry == 11)
                GrabWindow(window, "file-reader-program");
            EXPECT_TRUE(FindDlgItem(window, IDC_READER_MESSAGES)->property("checked").toBool());
            dynamic_cast<CComboBox*>(FindDlgItem(window, IDC_READER_CHANNELS))->SetCurSel(c.entry);
            ClickDlgItem(window, IDOK);
        });
        Command(ID_CONVERT_MIDI_TO_CSV);
        CMessageFileStore entries;
        MESSAGE_FILE_RESULT result = ReadMessageFile(m_Vexa.World().File("Convert.mmd").c_str(), 0, &entries);
        ASSERT_TRUE(result.opened);
        std::vector<BYTE> statuses;
        for (int i = 0; i < entries.Count(); ++i)
            statuses.push_back(entries.Bytes(i)[0]);
        EXPECT_EQ(c.statuses, statuses);
        EXPECT_TRUE(std::filesystem::exists(m_Vexa.World().File("Convert.mmh")));
        EXPECT_FALSE(std::filesystem::exists(m_Vexa.World().File("Convert Dec.csv")));
    }
}

