// The MIDI tools' dialogs driven through their controls against a QL-4m with stand-in MIDI threads:
// the pages of the MIDI-settings check, the connection test, the supervisor, the message sender, the
// SysEx composer's progress, and the small dialogs (channel messages, Local Control, key
// assignment, file reader), and the sender's reading of large files. The pauses the dialogs take
// are counted, not waited. With VEXA_SHOTS_DIR set, each dialog is also saved as a picture.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/PartLut.h"
#include "app/midi/MessageRing.h"
#include "app/instruments/SysExJob.h"
#include "app/shared/ThreadMessages.h"
#include "app/ui/dialogs/CDialogChannelMessages.h"
#include "app/ui/dialogs/CDialogCheckPartsSongRx.h"
#include "app/ui/dialogs/CDialogCheckPartsToneRx.h"
#include "app/ui/dialogs/CDialogCheckSystemBasic.h"
#include "app/ui/dialogs/CDialogCheckSystemSync.h"
#include "app/ui/dialogs/CDialogFileReaderMIDI.h"
#include "app/ui/dialogs/CDialogKeyAssignment.h"
#include "app/ui/dialogs/CDialogLocalMIDI.h"
#include "app/ui/dialogs/CDialogMessageSenderMIDI.h"
#include "app/ui/dialogs/CDialogSupervisorMIDI.h"
#include "app/ui/dialogs/CDialogSysExWQ.h"
#include "app/ui/dialogs/CDialogTestMIDI.h"
#include "app/ui/dialogs/MidiDialogIds.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CSliderCtrl.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/UiWait.h"
#include "suite/PartParameters.h"
#include "tests/app/instruments/InstrumentTestSupport.h"
#include "tests/app/instruments/MessageFileText.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UiTestWorld.h"

namespace {

using Bytes = std::vector<BYTE>;

// The pauses the dialogs ask for, in ms; they pass at once.
DWORD g_Waited = 0;
// SetUiWait takes a plain function, which can hold no state of its own, so the sum is kept in a
// global.
void CountWait(DWORD milliseconds)
{
    g_Waited += milliseconds;
}

// Gives an empty list both for an empty box and for an id that is missing or is no CComboBox. A
// test that expects an empty list cannot tell these apart.
std::vector<std::string> ComboTexts(QDialog* window, int id)
{
    std::vector<std::string> texts;
    if (auto* box = dynamic_cast<CComboBox*>(FindDlgItem(window, id)))
        for (int i = 0; i < box->GetCount(); ++i) {
            CString text;
            box->GetLBText(i, text);
            texts.push_back(text.GetString());
        }
    return texts;
}

// Null when the id is missing or its control is of another class; the tests use the result without
// a check.
CComboBox* Combo(QWidget* window, int id)
{
    return dynamic_cast<CComboBox*>(FindDlgItem(window, id));
}

bool Shown(QWidget* window, int id)
{
    QWidget* control = FindDlgItem(window, id);
    return control && control->isVisibleTo(window);
}

// Serves the windows until the sender has read its file.
bool WaitRead(CDialogMessageSenderMIDI& sender)
{
    // The deadline keeps a read that never ends from hanging the test run; the caller then gets
    // false.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sender.IsReading() && std::chrono::steady_clock::now() < end) {
        // Both queues are served in each round, Qt's events and the calls meant for the UI thread,
        // because this loop stands in for the program's message loop. The short sleep leaves the
        // processor to the worker.
        QApplication::processEvents();
        PumpUIThread();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !sender.IsReading();
}

// Reads the file in the sender and serves the windows until it is read.
bool ReadInto(CDialogMessageSenderMIDI& sender, const std::string& path)
{
    sender.ReadMessageFile(path.c_str());
    return WaitRead(sender);
}

class MidiToolsDialogsTest : public InstrumentTest {
protected:
    void SetUp() override
    {
        InstrumentTest::SetUp();
        // The QL is entered under its type id both as arranger and as instrument, and its device
        // names are set, before InitModel runs with the application. The dialogs later find the QL
        // and its names through m_App.
        m_QL.m_TypeId = INSTRUMENT_QL_4M;
        m_App.m_Arrangers[INSTRUMENT_QL_4M] = &m_QL;
        m_App.m_Instruments[INSTRUMENT_QL_4M] = &m_QL;
        m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M)->m_MidiOutDeviceName = "QL-4m Out";
        m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M)->m_MidiInDeviceName = "QL-4m In";
        StartThreads(m_QL);
        ASSERT_EQ(0, m_QL.InitModel(INSTRUMENT_QL_4M, &m_App));
        // The earlier wait function is kept for TearDown. The sum is global and outlives a test,
        // so it is set to zero last, and each test counts from its own first pause.
        m_PreviousWait = SetUiWait(&CountWait);
        g_Waited = 0;
    }
    void TearDown() override
    {
        // The wait function is set for the whole process; left in place it would also swallow the
        // pauses of later tests.
        SetUiWait(m_PreviousWait);
        m_QL.StopMidiThreads(true, &m_App);
    }
    // What went out of the QL's output stand-in, in order, and forgotten.
    std::vector<Bytes> Sent()
    {
        // Since the log is cleared, each call gives only what came after the one before. Call
        // WaitSent first: the messages pass through a thread and may not have arrived when the
        // dialog returns.
        std::vector<Bytes> sent = m_Threads.outLog->Messages();
        m_Threads.outLog->Clear();
        return sent;
    }
    // The count starts at the last Sent(), which emptied the log. False means that the messages
    // did not come in time.
    bool WaitSent(size_t count)
    {
        return m_Threads.outLog->WaitFor(count, 0, 10000);
    }
    // Channels count from 0 here, so 9 is shown as channel 10, and 16 means that the part's
    // channel is off. The lock is held until the value is written, as other threads may use the
    // table.
    void SetChannel(int part, int entry, int channel)
    {
        PART_LUT* lut = nullptr;
        ASSERT_EQ(0, m_QL.GetPartLut(&lut, part));
        CPartLutLock lock(lut);
        lut->DefaultSubPart.DefinedValues[entry] = static_cast<BYTE>(channel);
    }

    UiTestWorld m_World;
    CInstrumentQL m_QL;
    UiWaitFunction m_PreviousWait = nullptr;
};

} // namespace

TEST_F(MidiToolsDialogsTest, KeyAssignmentOffersTheKeysAndTheOperations)
{
    // A given key is fixed: the key box holds that one entry. The operation is the row of its box,
    // so 3 preselects "Variation 3".
    CDialogKeyAssignment fixed(60, 3);
    m_World.Modals().Push([&](QDialog* window) {
        GrabWindow(window, "key-assignment");
        EXPECT_EQ((std::vector<std::string>{" 60: C 4"}), ComboTexts(window, IDC_KEY_KEY));
        std::vector<std::string> operations = ComboTexts(window, IDC_KEY_OPERATION);
        ASSERT_EQ(38u, operations.size());
        EXPECT_EQ("-- No assignment --", operations[0]);
        EXPECT_EQ("Variation 4", operations[4]);
        EXPECT_EQ("ACC 6 Un-Mute", operations[37]);
        EXPECT_EQ("Variation 3", Combo(window, IDC_KEY_OPERATION)->currentText().toStdString());
        Combo(window, IDC_KEY_OPERATION)->SetCurSel(21);
        ClickDlgItem(window, IDOK);
    });
    ASSERT_EQ(IDOK, fixed.DoModal());
    // GetAssignment returns the operation and writes the key through the pointer; -1 is no key, so
    // a key that was not written would show.
    int key = -1;
    EXPECT_EQ(21, fixed.GetAssignment(&key));
    EXPECT_EQ(60, key);

    // With 255 as the key the user may choose among all 128 keys. The rows start at key 0, so row
    // 36 gives key 36.
    CDialogKeyAssignment free(255, 0);
    m_World.Modals().Push([&](QDialog* window) {
        EXPECT_EQ(128u, ComboTexts(window, IDC_KEY_KEY).size());
        Combo(window, IDC_KEY_KEY)->SetCurSel(36);
        Combo(window, IDC_KEY_OPERATION)->SetCurSel(27);
        ClickDlgItem(window, IDOK);
    });
    ASSERT_EQ(IDOK, free.DoModal());
    EXPECT_EQ(27, free.GetAssignment(&key));
    EXPECT_EQ(36, key);
    // Cancel leaves the caller's choice as it was given.
    CDialogKeyAssignment cancelled(10, 5);
    m_World.Modals().PushClick(IDCANCEL);
    EXPECT_EQ(IDCANCEL, cancelled.DoModal());
}

TEST_F(MidiToolsDialogsTest, FileReaderChoices)
{
    struct Case {
        int entry;
        int channels;
    };
    // m_Channels takes the row itself, not a channel number. Two rows come before channel 1, so
    // channel 10 is at row 11, and the last of the 18 rows, 17, is channel 16.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{11, 11}, Case{17, 17}}) {
        CDialogFileReaderMIDI dialog;
        dialog.m_MessageFiles = 1;  // the preset of the conversion command
        m_World.Modals().Push([&](QDialog* window) {
            if (c.entry == 0)
                GrabWindow(window, "file-reader");
            std::vector<std::string> entries = ComboTexts(window, IDC_READER_CHANNELS);
            ASSERT_EQ(18u, entries.size());
            EXPECT_EQ("Read all MIDI messages on all channels", entries[0]);
            EXPECT_EQ("Read messages of MIDI channel 10", entries[11]);
            EXPECT_EQ(0, Combo(window, IDC_READER_CHANNELS)->GetCurSel());
            EXPECT_TRUE(FindDlgItem(window, IDC_READER_MESSAGES)->property("checked").toBool());
            Combo(window, IDC_READER_CHANNELS)->SetCurSel(c.entry);
            // Only this box is clicked. The preset for message files must survive it and the
            // decimal choice must stay off, which shows that the choices do not push each other
            // out.
            ClickDlgItem(window, IDC_READER_HEX_CSV);
            ClickDlgItem(window, IDOK);
        });
        ASSERT_EQ(IDOK, dialog.DoModal());
        EXPECT_EQ(c.channels, dialog.m_Channels);
        EXPECT_EQ(1, dialog.m_HexadecimalCsv);
        EXPECT_EQ(0, dialog.m_DecimalCsv);
        EXPECT_EQ(1, dialog.m_MessageFiles);
    }
}

TEST_F(MidiToolsDialogsTest, AllSoundsOffOnTheTickedChannels)
{
    // The second argument chooses the message: 1 is All Sounds Off, controller 0x78, and 0 is
    // Reset All Controllers, controller 121.
    CDialogChannelMessages dialog(&m_QL, 1, &m_App);
    m_World.Modals().Push([&](QDialog* window) {
        GrabWindow(window, "channel-messages");
        EXPECT_EQ("All Sounds Off", window->windowTitle().toStdString());
        // The channels start ticked, so they are cleared first. The offset counts from 0: 9 is
        // channel 10, which gives the status byte 0xB9.
        ClickDlgItem(window, IDC_CHANNEL_NONE);
        ClickDlgItem(window, IDC_CHANNEL_FIRST + 9);
        ClickDlgItem(window, IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal());
    ASSERT_TRUE(WaitSent(1));
    EXPECT_EQ((std::vector<Bytes>{{0xB9, 0x78, 0x00}}), Sent());
    EXPECT_EQ(16u * 50u, g_Waited);  // also for the channels not ticked
    std::vector<std::string> progress = m_App.ProgressEvents();
    // One event for on, one for each of the 16 channels and one for off. The steps count from 0,
    // so the last of them is 15/16 at index 16.
    ASSERT_EQ(18u, progress.size());
    EXPECT_EQ("progress on", progress[0]);
    EXPECT_EQ("progress 15/16", progress[16]);
    EXPECT_EQ("progress off", progress[17]);

    // Reset All Controllers on all channels; Cancel sends nothing.
    CDialogChannelMessages reset(&m_QL, 0, &m_App);
    m_World.Modals().Push([&](QDialog* window) {
        EXPECT_EQ("Reset All Controllers", window->windowTitle().toStdString());
        ClickDlgItem(window, IDOK);
    });
    ASSERT_EQ(IDOK, reset.DoModal());
    // No tick was touched, so all 16 channels get the message; the last has the status 0xB0 + 15 =
    // 0xBF.
    ASSERT_TRUE(WaitSent(16));
    std::vector<Bytes> sent = Sent();
    ASSERT_EQ(16u, sent.size());
    EXPECT_EQ((Bytes{0xBF, 121, 0}), sent[15]);
    CDialogChannelMessages cancelled(&m_QL, 0, &m_App);
    m_World.Modals().PushClick(IDCANCEL);
    EXPECT_EQ(IDCANCEL, cancelled.DoModal());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(MidiToolsDialogsTest, LocalControlForSongAndStyleParts)
{
    {
        // The lock lives only in this block, so it is released before the dialog is made and reads
        // the flags.
        auto data = m_QL.LockData();
        for (int c = 0; c < 16; ++c)
            m_QL.m_ChannelFlags[c] = c == 4 ? 2 : 1;  // channel 5: style Local only
    }
    // ACC 3 (part 4) has its channel off: its row cannot stand for a channel.
    SetChannel(4, PART_PARAMETER_CHANNEL_STYLE_TONE, 16);
    // DRUMS is part 9 but the first row of the style group, so its caption shows channel 9 as "Ch
    // 10".
    SetChannel(9, PART_PARAMETER_CHANNEL_STYLE_TONE, 9);
    CDialogLocalMIDI dialog(&m_QL);
    // The dialog opens with the song parts. Flag 2 on channel 5 means Local for the style only, so
    // it starts off here, while a channel with flag 1 starts on.
    EXPECT_EQ(0, dialog.m_Local[4]);
    EXPECT_EQ(1, dialog.m_Local[0]);
    m_World.Modals().Push([&](QDialog* window) {
        EXPECT_EQ("Channel 01", DlgItemText(window, IDC_LOCAL_CAPTION[0]));
        EXPECT_TRUE(FindDlgItem(window, IDC_LOCAL_OFF[4])->property("checked").toBool());
        // The change of group gives the rows a new meaning: they now stand for the eight style
        // parts and no longer for the 16 channels. Rows 0 to 7 stay visible and those from 8 on
        // are hidden.
        Combo(window, IDC_LOCAL_GROUP)->SetCurSel(1);
        GrabWindow(window, "local-control-style");
        EXPECT_EQ("DRUMS (Ch 10)", DlgItemText(window, IDC_LOCAL_CAPTION[0]));
        EXPECT_EQ("ACC 3 (Ch Off)", DlgItemText(window, IDC_LOCAL_CAPTION[4]));
        // Channel 16 is outside the 16 entries of m_Local, so this row must not be open to a
        // click.
        EXPECT_FALSE(FindDlgItem(window, IDC_LOCAL_ON[4])->isEnabled());
        EXPECT_TRUE(Shown(window, IDC_LOCAL_ON[7]));
        EXPECT_FALSE(Shown(window, IDC_LOCAL_ON[8]));
        EXPECT_TRUE(FindDlgItem(window, IDC_LOCAL_ON[0])->property("checked").toBool());
        // The button reaches only the channels that a shown part uses. The result is stored by
        // channel and not by row: row 0 is DRUMS on channel 9, so m_Local[9] becomes 0.
        ClickDlgItem(window, IDC_LOCAL_ALL_OFF);
        ClickDlgItem(window, IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal());
    // The group counts from 1 where the box counts from 0: 1 is the song parts and 2 the style
    // parts.
    EXPECT_EQ(2, dialog.GetPartGroup());
    EXPECT_EQ(0, dialog.m_Local[9]);  // DRUMS' channel
    EXPECT_EQ(1, dialog.m_Local[15]); // no style part there: as the group change set it

    CDialogLocalMIDI back(&m_QL);
    m_World.Modals().Push([&](QDialog* window) {
        // Going to the style parts and back must restore the 16 channel captions and show all 16
        // rows on, whatever the flags were when the dialog opened, because a change of group sets
        // the rows anew.
        Combo(window, IDC_LOCAL_GROUP)->SetCurSel(1);
        Combo(window, IDC_LOCAL_GROUP)->SetCurSel(0);
        GrabWindow(window, "local-control-song");
        for (int r = 0; r < 16; ++r) {
            CString caption;
            caption.Format("Channel %02d", r + 1);
            EXPECT_EQ(caption.GetString(), DlgItemText(window, IDC_LOCAL_CAPTION[r]));
            EXPECT_TRUE(FindDlgItem(window, IDC_LOCAL_ON[r])->property("checked").toBool());
        }
        ClickDlgItem(window, IDOK);
    });
    ASSERT_EQ(IDOK, back.DoModal());
    EXPECT_EQ(1, back.GetPartGroup());
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(1, back.m_Local[c]);
}

TEST_F(MidiToolsDialogsTest, TestDialogSendsANoteOrAControlChange)
{
    CDialogTestMIDI dialog(&m_App);
    m_World.Modals().Push([&](QDialog* window) {
        GrabWindow(window, "test-midi");
        EXPECT_EQ((std::vector<std::string>{"Zorvan QL-4m"}), ComboTexts(window, IDC_TEST_INSTRUMENT));
        EXPECT_EQ("QL-4m Out", DlgItemText(window, IDC_TEST_OUT_DEVICE));
        EXPECT_EQ("QL-4m In", DlgItemText(window, IDC_TEST_IN_DEVICE));
        EXPECT_EQ("  045", Combo(window, IDC_TEST_VALUE)->currentText().toStdString());
        EXPECT_EQ(7u, ComboTexts(window, IDC_TEST_NUMBER).size());
        // The channel box counts from 0, so row 2 is channel 3 and gives the status bytes 0x92,
        // 0x82 and 0xB2 below.
        Combo(window, IDC_TEST_CHANNEL)->SetCurSel(2);
        ClickDlgItem(window, IDC_TEST_SEND);
        // The control change selects controller 7 with value 100.
        Combo(window, IDC_TEST_TYPE)->SetCurSel(1);
        // A change of the type fills the number and value boxes anew with their own defaults; the
        // note's 45 becomes 100. The channel stays as chosen.
        EXPECT_EQ(127u, ComboTexts(window, IDC_TEST_NUMBER).size());
        EXPECT_EQ(" 007   (Volume)", Combo(window, IDC_TEST_NUMBER)->currentText().toStdString());
        EXPECT_EQ("  100", Combo(window, IDC_TEST_VALUE)->currentText().toStdString());
        ClickDlgItem(window, IDC_TEST_SEND);
        ClickDlgItem(window, IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal());
    // Two sends make three messages, for a note goes out as note on and note off. The pauses add
    // up to 1000 ms, of which nothing is really waited.
    ASSERT_TRUE(WaitSent(3));
    EXPECT_EQ((std::vector<Bytes>{{0x92, 60, 45}, {0x82, 60, 45}, {0xB2, 7, 100}}), Sent());
    EXPECT_EQ(1000u, g_Waited);
    EXPECT_TRUE(m_App.Boxes().empty());
}

// With no instrument enabled nothing is chosen: a send says so and goes nowhere.
TEST_F(MidiToolsDialogsTest, TestDialogWithoutInstruments)
{
    // Must be switched off before the dialog is made, so that it finds no instrument to list.
    m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M)->m_Enabled = 0;
    CDialogTestMIDI dialog(&m_App);
    m_World.Modals().Push([&](QDialog* window) {
        EXPECT_TRUE(ComboTexts(window, IDC_TEST_INSTRUMENT).empty());
        EXPECT_EQ("Unknown device", DlgItemText(window, IDC_TEST_OUT_DEVICE));
        ClickDlgItem(window, IDC_TEST_SEND);
        ClickDlgItem(window, IDOK);
    });
    dialog.DoModal();
    auto boxes = m_App.Boxes();
    // The application records its message boxes and does not show them, so the test can compare
    // their texts and order without a user.
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ("No instrument enabled in the \"Global Settings\".\nCannot test MIDI connection!", boxes[0].text);
    EXPECT_EQ("Selected instrument not available!\nCannot test MIDI connection!", boxes[1].text);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(MidiToolsDialogsTest, CheckPagesShowTheValuesOfTheMode)
{
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_SONGS_THRU);
    // A page is made anew for each mode, after the mode is stored, because its rows and the need
    // for the check depend on the mode.
    CDialogCheckSystemSync sync(&m_QL, &m_App);
    EXPECT_TRUE(sync.GetRequiredChecks());
    m_World.Modals().Push([&](QDialog* window) {
        GrabWindow(window, "check-system-sync");
        EXPECT_EQ("Check the MIDI Settings of the Zorvan QL", window->windowTitle().toStdString());
        // The controls of a row lie four ids apart, so + 4 * 2 is the value in row 2, the one
        // whose label is compared below.
        EXPECT_EQ("On", DlgItemText(window, IDC_CHECK_VALUE + 4 * 2));
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(IDOK, sync.DoModal());
    ASSERT_EQ(4u, sync.GetRows().size());
    EXPECT_STREQ("SMF Start/Stop Tx", sync.GetRows()[2].label.GetString());
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);
    CDialogCheckSystemSync styleSync(&m_QL, &m_App);
    m_World.Modals().PushClick(IDCANCEL);
    EXPECT_EQ(IDCANCEL, styleSync.DoModal());
    // The same row 2 names the style's start and stop in the styles mode, where the songs mode has
    // that of the SMF.
    EXPECT_STREQ("Stl Start/Stop Tx", styleSync.GetRows()[2].label.GetString());
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_INSTRUMENT);
    // When the styles run in the instrument itself there is nothing to check for synchronisation,
    // and the page reports that it is not needed.
    EXPECT_FALSE(CDialogCheckSystemSync(&m_QL, &m_App).GetRequiredChecks());

    // The channels of the arranger, "Off" while unknown.
    m_App.m_ArrangerChannels[2] = 11;
    CDialogCheckSystemBasic basic(&m_QL, &m_App);
    m_World.Modals().Push([&](QDialog* window) {
        GrabWindow(window, "check-system-basic");
        // The arranger's channels count from 0 and are shown from 1, so the 11 stored at index 2
        // appears as "12", in row 5. Row 1 has no known channel and says "Off".
        EXPECT_EQ("Off", DlgItemText(window, IDC_CHECK_VALUE + 4 * 1));
        EXPECT_EQ("12", DlgItemText(window, IDC_CHECK_VALUE + 4 * 5));
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(IDOK, basic.DoModal());
}

// "Check Part 3": the box, then note 62 on channel 3 twice, after programs 0 and 49.
TEST_F(MidiToolsDialogsTest, SongReceiveTestOfAPart)
{
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_SONG_EDITOR);
    CDialogCheckPartsSongRx page(&m_QL, &m_App);
    std::string currentAfter;
    m_World.Modals().Push([&](QDialog* window) {
        GrabWindow(window, "check-parts-song-rx");
        // The buttons count from 0, so + 2 is part 3. The click returns only after the whole test
        // has run, hence the name of the current test is already blank again when it is read.
        ClickDlgItem(window, IDC_CHECK_BUTTON + 2);
        currentAfter = DlgItemText(window, IDC_CHECK_CURRENT_TEST);
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(IDOK, page.DoModal());
    // Two rounds of three messages: a SysEx that sets the program, in its byte 13, then note on
    // and note off. The 1200 ms are the pauses of both rounds together.
    ASSERT_TRUE(WaitSent(6));
    std::vector<Bytes> sent = Sent();
    ASSERT_EQ(6u, sent.size());
    EXPECT_EQ(0x22, sent[0][9]);
    EXPECT_EQ(0x00, sent[0][13]);
    EXPECT_EQ((Bytes{0x92, 62, 0x40}), sent[1]);
    EXPECT_EQ((Bytes{0x82, 62, 0x40}), sent[2]);
    EXPECT_EQ(49, sent[3][13]);
    EXPECT_EQ((Bytes{0x92, 62, 0x40}), sent[4]);
    EXPECT_EQ(1200u, g_Waited);
    EXPECT_EQ("", currentAfter);
    auto boxes = m_App.Boxes();
    ASSERT_EQ(1u, boxes.size());
    // find giving 0 means that the text starts with this sentence; what follows it is left open.
    EXPECT_EQ(0u, boxes[0].text.find("A note will be played on MIDI Channel 3."));
}

TEST_F(MidiToolsDialogsTest, ToneReceiveTestOfAllPartsSkipsAChannelThatIsOff)
{
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_INSTRUMENT);
    // Part 18 is one of the eight parts of this page, 16 to 23. With the value 16 its channel is
    // off, and the test of all parts has to pass over it.
    SetChannel(18, PART_PARAMETER_CHANNEL_STYLE_TONE, 16);
    CDialogCheckPartsToneRx page(&m_QL, &m_App);
    m_World.Modals().Push([&](QDialog* window) {
        GrabWindow(window, "check-parts-tone-rx");
        ClickDlgItem(window, IDC_CHECK_ALL);
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(IDOK, page.DoModal());
    // Seven parts played twice: 16, 17, 19 by SysEx, 20 to 23 by bank and program.
    const size_t expected = 3 * 2 * 3 + 4 * 2 * 5;
    // 18 + 40 = 58 messages. A round takes three for a part set by SysEx, with its note on and
    // off, and five for a part set by bank and program. Part 18 would add more, so the exact count
    // also shows that it was skipped.
    ASSERT_TRUE(WaitSent(expected));
    std::vector<Bytes> sent = Sent();
    EXPECT_EQ(expected, sent.size());
    // A channel of 16 added to note on, 0x90, would carry into the upper half of the byte and give
    // 0xA0, another kind of message. SysEx is left out, as its first byte holds no channel.
    for (const Bytes& message : sent)
        if (message[0] >= 0x80 && message[0] < 0xF0)
            EXPECT_NE(0xA0, message[0] & 0xF0);  // no note on a "channel 17"
}

TEST_F(MidiToolsDialogsTest, SupervisorStopsNoteThruWhileItIsOpen)
{
    CDialogSupervisorMIDI supervisor(-1, 0, -1, INSTRUMENT_QL_4M, 1, &m_App);
    m_World.Modals().Push([&](QDialog* window) {
        GrabWindow(window, "supervisor");
        EXPECT_EQ("Check MIDI Settings of Zorvan QL-4m", window->windowTitle().toStdString());
        EXPECT_EQ("MIDI OUT:Zorvan QL-4m (\"QL-4m Out\")", DlgItemText(window, IDC_SUPERVISOR_CAPTION));
        EXPECT_EQ(0u, DlgItemText(window, IDC_SUPERVISOR_TEXT).find("Select a Style  in the QL and start the Style"));
        SendKey(window, Qt::Key_Escape);
    });
    EXPECT_EQ(IDCANCEL, supervisor.DoModal());
    // One post comes when the dialog opens and one when it closes. lParam tells whether notes
    // pass: 0 stops them and 1 lets them through, so a way out of the dialog without the second
    // post would leave the keyboard's notes blocked.
    ASSERT_TRUE(m_Threads.inLog->WaitFor(2, TM_IN_PRIORITY));
    std::vector<StandInPost> posts = m_Threads.inLog->Posts(TM_IN_PRIORITY);
    ASSERT_EQ(2u, posts.size());
    EXPECT_EQ(2u, posts[0].wParam);
    EXPECT_EQ(0, posts[0].lParam);
    EXPECT_EQ(1, posts[1].lParam);  // Escape lets notes pass again
    // The style rows in the style order.
    const CColumnListTexts& rows = supervisor.Rows();
    // The rows can still be read after the dialog has ended. Column 1 names the part and column 3
    // gives the finding; with no style playing, the channel of DRUMS counts as inactive.
    ASSERT_EQ(8, rows.RowCount());
    EXPECT_STREQ("Style: DRUMS Channel ", rows.CellText(0, 1).GetString());
    EXPECT_STREQ("Inactive MIDI channel", rows.CellText(0, 3).GetString());
    EXPECT_STREQ("Style: ACC 6 Channel ", rows.CellText(7, 1).GetString());
}

TEST_F(MidiToolsDialogsTest, MessageSenderPreviewsAndSendsFileMessages)
{
    TempFolder folder("sender");
    // The numbers are hexadecimal, so the BREAK of 64 is 100 ms. VAR marks the byte that the
    // slider supplies and CS the checksum that the sender works out.
    ASSERT_TRUE(folder.Write("m.mmh", " \"Vol\" B0;07;VAR;\n \"GS\" F0 41 10 42 12 40 00 7F 00 CS F7\n"
                                      " \"BREAK\" 64\n"));
    CDialogMessageSenderMIDI sender(&m_App);
    // 1 opens the window for messages from files; 0 opens it as a board of controllers.
    ASSERT_TRUE(sender.CreateModeless(1));
    ASSERT_TRUE(ReadInto(sender, folder.File("m.mmh")));
    ASSERT_EQ(3, sender.GetMessages().Count());
    // The instrument box shows the target: the enabled QL.
    EXPECT_EQ(INSTRUMENT_QL_4M, sender.GetTargetId());
    std::vector<std::string> choices = ComboTexts(&sender, IDC_SENDER_CHOICE[0]);
    // The messages lie between two fixed entries, so message n, counted from 1, is row n of the
    // box.
    EXPECT_EQ((std::vector<std::string>{"Disabled", "Vol", "GS", "BREAK", "All messages in selected file"}), choices);
    EXPECT_FALSE(Shown(&sender, IDC_SENDER_SLIDER[0]));
    Combo(&sender, IDC_SENDER_CHOICE[0])->SetCurSel(1);
    // The slider appears only once the chosen message has a VAR to fill.
    EXPECT_TRUE(Shown(&sender, IDC_SENDER_SLIDER[0]));
    auto* slider = dynamic_cast<CSliderCtrl*>(FindDlgItem(&sender, IDC_SENDER_SLIDER[0]));
    ASSERT_NE(nullptr, slider);
    // The slider runs upside down, with 127 at the position 0. The position 127 - 0x40 = 63
    // therefore stands for the value 0x40.
    slider->setValue(127 - 0x40);  // as the user drags it
    EXPECT_EQ("40", DlgItemText(&sender, IDC_SENDER_VALUE[0]));
    EXPECT_EQ("Message of Parameter 1", DlgItemText(&sender, IDC_SENDER_PREVIEW_CAPTION));
    ASSERT_EQ(4, sender.GetPreview().RowCount());
    EXPECT_STREQ("003 var", sender.GetPreview().CellText(2, 0).GetString());
    EXPECT_STREQ("40", sender.GetPreview().CellText(2, 1).GetString());
    ClickDlgItem(&sender, IDC_SENDER_PLUS);
    EXPECT_EQ("41", DlgItemText(&sender, IDC_SENDER_VALUE[0]));
    // The three parameters are sent in their order: "Vol" from the first, "GS" from the second and
    // the BREAK from the third.
    Combo(&sender, IDC_SENDER_CHOICE[1])->SetCurSel(2);
    Combo(&sender, IDC_SENDER_CHOICE[2])->SetCurSel(3);
    Combo(&sender, IDC_SENDER_CHANNEL)->SetCurSel(3);  // Channel 3
    GrabWindow(&sender, "message-sender-files");
    g_Waited = 0;
    ClickDlgItem(&sender, IDC_SENDER_SEND);
    // Only two messages are awaited, for the BREAK is a pause and sends nothing.
    ASSERT_TRUE(WaitSent(2));
    // Channel 3 turns B0 into B2, and VAR is the 0x41 after the click on plus. The checksum brings
    // the sum of the data to a multiple of 128: 40 + 00 + 7F + 00 is 0xBF = 191, 191 modulo 128 is
    // 63, and 128 - 63 = 65 = 0x41. The SysEx has no channel to change.
    EXPECT_EQ((std::vector<Bytes>{{0xB2, 0x07, 0x41}, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}}),
              Sent());
    EXPECT_EQ(100u + 3u * 2u, g_Waited);  // the BREAK's 100 ms and 2 ms after each message
    sender.DestroyWindow();
}

// A file is read by the worker: the call returns at once while the window goes on, the file
// buttons rest and no second file is taken meanwhile; a large file drives the progress window to
// its end, a small one shows none. A sender that goes while a file is read leaves nothing behind.
TEST_F(MidiToolsDialogsTest, MessageSenderReadsFilesWhileTheWindowGoesOn)
{
    LogCapture log;  // a line for each meta event left out
    TempFolder folder("sender-large");
    // The text is made large enough that the read is still under way during the checks that
    // follow. made.count tells how many messages the sender must end up with.
    const MESSAGE_FILE_TEXT made = MakeMessageFileText(2u << 20, false, false);
    ASSERT_TRUE(folder.Write("large.mmd", made.text));
    ASSERT_TRUE(folder.Write("small.mmh", " \"Vol\" B0;07;VAR;\n"));
    CDialogMessageSenderMIDI sender(&m_App);
    ASSERT_TRUE(sender.CreateModeless(1));
    sender.ReadMessageFile(folder.File("large.mmd").c_str());
    EXPECT_TRUE(sender.IsReading());
    // The messages read so far are not to be seen yet; the list is filled when the read is
    // complete.
    EXPECT_TRUE(sender.GetMessages().Empty());
    EXPECT_FALSE(FindDlgItem(&sender, IDC_SENDER_ADD_FILE)->isEnabled());
    EXPECT_FALSE(FindDlgItem(&sender, IDC_SENDER_CLEAR)->isEnabled());
    EXPECT_FALSE(GrabWindow(&sender, "message-sender-reading").isNull());
    sender.ReadMessageFile(folder.File("small.mmh").c_str());  // refused while the other is read
    ASSERT_TRUE(WaitRead(sender));
    // The exact count also proves that the small file was refused: had it been taken, there would
    // be one more.
    ASSERT_EQ(static_cast<int>(made.count), sender.GetMessages().Count());
    EXPECT_TRUE(FindDlgItem(&sender, IDC_SENDER_ADD_FILE)->isEnabled());
    EXPECT_TRUE(FindDlgItem(&sender, IDC_SENDER_CLEAR)->isEnabled());
    std::vector<std::string> progress = m_App.ProgressEvents();
    // On, off and at least one step between them. This is asserted first because the index size()
    // - 2 below relies on it.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ("progress on", progress.front());
    EXPECT_EQ("progress 100/100", progress[progress.size() - 2]);
    EXPECT_EQ("progress off", progress.back());
    int last = 0;
    // The loop leaves out the first and last event, on and off. Each percentage must be greater
    // than the one before, and the first greater than 0, so a step that repeats its number fails
    // as well.
    for (size_t i = 1; i + 1 < progress.size(); ++i) {
        int percent = 0;
        ASSERT_EQ(1, std::sscanf(progress[i].c_str(), "progress %d/100", &percent)) << progress[i];
        EXPECT_GT(percent, last);
        last = percent;
    }
    const std::vector<std::string> choices = ComboTexts(&sender, IDC_SENDER_CHOICE[0]);
    // Two more than the messages: "Disabled" in front and "All messages in selected file" at the
    // end.
    ASSERT_EQ(made.count + 2, choices.size());
    EXPECT_EQ("Disabled", choices.front());
    EXPECT_EQ("NOTE ON", choices[1]);
    EXPECT_EQ("All messages in selected file", choices.back());

    ASSERT_TRUE(ReadInto(sender, folder.File("small.mmh")));
    // A second file is added to the first and does not replace it. Its one message comes last and
    // carries the file index 1, counted from 0. The number of progress events has not grown, so no
    // progress was shown for it.
    EXPECT_EQ(static_cast<int>(made.count) + 1, sender.GetMessages().Count());
    EXPECT_EQ(progress.size(), m_App.ProgressEvents().size());
    EXPECT_EQ(1, sender.GetMessages().FileIndex(sender.GetMessages().Count() - 1));
    sender.DestroyWindow();

    // Held by a pointer so that the sender can be destroyed in the middle of the read.
    auto going = std::make_unique<CDialogMessageSenderMIDI>(&m_App);
    ASSERT_TRUE(going->CreateModeless(1));
    going->ReadMessageFile(folder.File("large.mmd").c_str());
    going.reset();
    // Serves what the worker may still have posted for the sender that is gone. There is nothing
    // to compare; the test is passed when nothing touches the destroyed object.
    PumpUIThread();
    QApplication::processEvents();
}

TEST_F(MidiToolsDialogsTest, MessageSenderControllerBoard)
{
    CDialogMessageSenderMIDI board(&m_App);
    ASSERT_TRUE(board.CreateModeless(0));
    EXPECT_EQ("Controllers for MIDI CC Messages", board.windowTitle().toStdString());
    // One row comes before the 128 controllers, so controller n is at row n + 1 and CC 7 at row 8.
    EXPECT_EQ(129u, ComboTexts(&board, IDC_SENDER_CHOICE[0]).size());
    EXPECT_EQ("CC  7 (Volume)", ComboTexts(&board, IDC_SENDER_CHOICE[0])[8]);
    EXPECT_EQ("Channel 1", Combo(&board, IDC_SENDER_CHANNEL)->currentText().toStdString());
    EXPECT_FALSE(Shown(&board, IDC_SENDER_ADD_FILE));
    Combo(&board, IDC_SENDER_CHOICE[0])->SetCurSel(8);
    // Ticked after the controller is chosen. From here a change of the value is sent without the
    // send button: the value starts at 0 and the two clicks give 1 and 2.
    ClickDlgItem(&board, IDC_SENDER_IMMEDIATELY);
    ClickDlgItem(&board, IDC_SENDER_PLUS);  // each move goes out at once
    ClickDlgItem(&board, IDC_SENDER_PLUS);
    GrabWindow(&board, "message-sender-controllers");
    ASSERT_TRUE(WaitSent(2));
    EXPECT_EQ((std::vector<Bytes>{{0xB0, 7, 1}, {0xB0, 7, 2}}), Sent());
    board.DestroyWindow();
}

// The composer's progress reaches the object with or without its window; it runs only once a job
// was posted.
TEST_F(MidiToolsDialogsTest, ComposerProgressWithAndWithoutItsWindow)
{
    // The job and its control belong to the test and the application only points to them, so both
    // must outlive the composer's use of them.
    SYSEX_JOB_TYPE job{};
    SYSEX_JOB_CONTROL control;
    SysExJobInit(&job);
    m_App.m_SysExJob = &job;
    m_App.m_SysExControl = &control;
    CDialogSysExWQ composer(&m_App);
    ASSERT_TRUE(composer.CreateModeless());
    // No message thread: nothing was posted, so nothing runs.
    ClickDlgItem(&composer, IDC_SYSEX_SEND);
    EXPECT_FALSE(composer.IsRunning());
    EXPECT_TRUE(Shown(&composer, IDC_SYSEX_SEND));
    // The report alone switches the buttons: Cancel shows although this window started no job.
    composer.OnJobProgress(2, 0);
    EXPECT_TRUE(Shown(&composer, IDC_SYSEX_CANCEL));
    composer.DestroyWindow();
    // Reports while closed, and the window opened again during the scan.
    SysExJobAppend(&job, Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}.data(), 11);
    // There is no window now, so the object itself has to keep the phase and the percentage; the
    // window made next shows 40% from them and takes its one monitor row from the message appended
    // to the job.
    composer.OnJobProgress(1, 40);
    ASSERT_TRUE(composer.CreateModeless());
    EXPECT_TRUE(composer.IsRunning());
    EXPECT_TRUE(Shown(&composer, IDC_SYSEX_CANCEL));
    EXPECT_FALSE(Shown(&composer, IDC_SYSEX_SEND));
    EXPECT_EQ("40%", DlgItemText(&composer, IDC_SYSEX_PERCENT));
    EXPECT_EQ(1, composer.GetMonitorRows().RowCount());
    GrabWindow(&composer, "sysex-composer-running");
    // Phase 3 is the end of the job: the composer no longer runs and the send button comes back in
    // place of Cancel.
    composer.OnJobProgress(3, 100);
    EXPECT_FALSE(composer.IsRunning());
    EXPECT_TRUE(Shown(&composer, IDC_SYSEX_SEND));
    composer.DestroyWindow();
    // Cleared only after the window is gone, since the composer shows the job's messages.
    SysExJobClear(&job);
}
