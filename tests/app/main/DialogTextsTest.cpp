// The dialogs that are filled as they open, in the started program with the simulated QL-4m: each
// shows its texts whole, whatever it was filled with: the message sender's choice boxes in both of
// its windows (also after a file of longer descriptions is added), the online monitor's columns, the
// original-instrument dialog and the track editor's original sound of a song, and the MIDI file
// reader's channel box. Pictures of the windows are written when VEXA_SHOTS_DIR names a folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include "app/songs/CEditorPlayer.h"
#include "app/songs/COnlineMonitorMIDI.h"
#include "app/shared/CommandIds.h"
#include "app/ui/dialogs/CDialogMessageSenderMIDI.h"
#include "app/ui/dialogs/CEditorEventsMIDI.h"
#include "app/ui/dialogs/DialogIds.h"
#include "app/ui/dialogs/EditorDialogIds.h"
#include "app/ui/dialogs/MidiDialogIds.h"
#include "app/ui/views/CTrackView.h"
#include "app/ui/views/CViewTree.h"
#include "app/ui/views/ViewIds.h"
#include "app/ui/views/ViewWords.h"
#include "platform/base/Files.h"
#include "platform/ui/CComboBox.h"
#include "suite/CSongMIDI.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TextFit.h"

namespace {

using Texts = std::vector<std::string>;

// The entry of a choice box whose text begins so.
void Choose(QWidget* window, int id, const char* start)
{
    auto* box = qobject_cast<QComboBox*>(FindDlgItem(window, id));
    ASSERT_NE(nullptr, box) << id;
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).startsWith(QLatin1String(start))) {
            box->setCurrentIndex(i);
            return;
        }
    FAIL() << start;
}

// The texts of the window that do not show whole, after a picture of it.
Texts CutTextsShot(QWidget* window, const char* name)
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    GrabWindow(window, name);
    return CutTexts(window);
}

class DialogTextsTest : public ArrangerProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SONG_EDITOR; }
    void Configure(CWorkspaceSettings& settings) override { settings.m_WindowRect = {0, 0, 1280, 800}; }
};

} // namespace

// Both windows of the message sender: the message files' window with the descriptions of a file
// that the program exported and its "All messages in selected file", then a file of longer
// descriptions added while the window is open; the controller board with "CC 123 (All Notes Off)"
// chosen.
TEST_F(DialogTextsTest, TheMessageSendersChoiceBoxesShowTheirEntriesWhole)
{
    const std::string first = m_Vexa.World().File("GS.mmh");
    ASSERT_TRUE(WriteWholeFile(first, "# written by the export\n"
                                      " \"SYS EX (GS Mode) Song Part  1: Part Level\" F0;41;10;42;12;40;11;0E;VAR;CS;F7;\n"
                                      " \"CONTROL Volume\" B0;07;VAR;\n"));
    m_Vexa.World().FileDialogs().PushChoice(first);
    Command(ID_MESSAGE_SENDER_FILES);
    CDialogMessageSenderMIDI* sender = m_App->m_App.m_DlgMessageSender[1].get();
    ASSERT_NE(nullptr, sender);
    SettleUntil([&] { return sender->GetMessages().Count() >= 2; });
    ASSERT_EQ(2, sender->GetMessages().Count());
    Choose(sender, IDC_SENDER_CHOICE[0], "All messages in selected file");
    Choose(sender, IDC_SENDER_CHOICE[1], "SYS EX (GS Mode) Song Part  1: Part Level");
    EXPECT_EQ(Texts(), CutTextsShot(sender, "message-sender-whole"));

    const std::string second = m_Vexa.World().File("Long.mmd");
    ASSERT_TRUE(WriteWholeFile(second, " \"SYS EX (GS Mode) Song Part 16: Vibrato Rate of the Upper Part\" "
                                       "240;65;16;66;18;64;31;1;VAR;CS;247;\n"));
    m_Vexa.World().FileDialogs().PushChoice(second);
    ClickDlgItem(sender, IDC_SENDER_ADD_FILE);
    SettleUntil([&] { return sender->GetMessages().Count() >= 3; });
    ASSERT_EQ(3, sender->GetMessages().Count());
    Choose(sender, IDC_SENDER_CHOICE[5], "SYS EX (GS Mode) Song Part 16: Vibrato Rate of the Upper Part");
    EXPECT_EQ(Texts(), CutTextsShot(sender, "message-sender-added"));
    Command(ID_MESSAGE_SENDER_FILES);

    Command(ID_MESSAGE_SENDER_CONTROLLERS);
    CDialogMessageSenderMIDI* board = m_App->m_App.m_DlgMessageSender[0].get();
    ASSERT_NE(nullptr, board);
    Choose(board, IDC_SENDER_CHOICE[0], "CC 123 (All Notes Off)");
    Choose(board, IDC_SENDER_CHOICE[3], "CC 70 (Sound Control 1: Variation)");
    EXPECT_EQ(Texts(), CutTextsShot(board, "message-sender-controllers"));
    Command(ID_MESSAGE_SENDER_CONTROLLERS);
}

// The online monitor lists what the arranger sends, with its SysEx shown: a GS data set, a control
// change and a song position pointer, each cell whole.
TEST_F(DialogTextsTest, TheOnlineMonitorShowsItsCellsWhole)
{
    m_App->m_App.m_OnlineMonitor.ChooseDevice = [](bool, CString* name) {
        *name = "QL-4m";
        return true;
    };
    Texts cut;
    std::vector<int> statusesListed;
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        auto* editor = dynamic_cast<CEditorEventsMIDI*>(window);
        ASSERT_NE(nullptr, editor);
        ClickDlgItem(window, IDC_EVENTS_SYSEX);  // SysEx shown too
        ASSERT_TRUE(m_QL.Send({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}));
        ASSERT_TRUE(m_QL.Send({0xB0, 0x7B, 0x00}));
        ASSERT_TRUE(m_QL.Send({0xF2, 0x10, 0x01}));
        // The monitor lists what the instrument sent, each message on a row of its own, in order:
        // the rows are waited for until the last one shows.
        const CEventListRows& rows = editor->GetRows();
        auto statuses = [&rows] {
            std::vector<int> listed;
            for (int row = 0; row < rows.RowCount(); ++row)
                if (const CEventMIDI* event = rows.RowEvent(row))
                    listed.push_back(event->m_Status);
            return listed;
        };
        SettleUntil([&] { return !statuses().empty() && statuses().back() == 0xF2; });
        statusesListed = statuses();
        cut = CutTextsShot(window, "online-monitor-whole");
        ClickDlgItem(window, IDOK);
    });
    Command(ID_ONLINE_MONITOR);
    EXPECT_EQ((std::vector<int>{0xF0, 0xB0, 0xF2}), statusesListed);
    EXPECT_EQ(Texts(), cut);
}

// A song whose track selects a sound by program and both bank bytes that no instrument knows: the
// original-instrument dialog as the song loads, then the track editor of its sub-track with the
// sound's patch as the original sound.
TEST_F(DialogTextsTest, TheSongsDialogsShowTheOriginalInstrumentAndSoundWhole)
{
    CSongMIDI file;
    file.m_Para.ParaSet(4, 4, 120, 120);
    CList<CEventMIDI>& events = file.m_Tracks[0].m_EventList;
    for (const std::vector<BYTE>& m : std::vector<std::vector<BYTE>>{{0xB0, 0x00, 99}, {0xB0, 0x20, 99}, {0xC0, 0x05},
                                                                     {0x90, 0x3C, 0x64}, {0x80, 0x3C, 0x00}}) {
        CEventMIDI event;
        short length = static_cast<short>(m.size());
        ASSERT_EQ(0, event.SetFromBytes(m.data(), &length));
        event.m_Ticks = m[0] == 0x80 ? 120 : 0;
        events.AddTail(event);
    }
    CString base = m_Vexa.World().File("Banks").c_str();
    ASSERT_EQ(0, file.Write(&base, 1, false));

    Texts originalCut;
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        EXPECT_EQ("Original Instrument", window->windowTitle().toStdString());
        Choose(window, IDC_ORIGINAL_COMBO, "GENERAL MIDI    GM Level 1");
        originalCut = CutTextsShot(window, "original-instrument");
        ClickDlgItem(window, IDOK);
    });
    ASSERT_EQ(0, m_App->m_App.m_EditorPlayer.CreateSong(m_Vexa.World().File("Banks.mid").c_str()));
    Settle();
    EXPECT_EQ(Texts(), originalCut);

    CTrackView* tracks = Frame()->GetTrackView();
    CViewTree* tree = tracks->GetTree();
    QTreeWidgetItem* subTrack = tree->FindItem(MakeTrackIndexWord(TRACK_ROW_SUB_TRACK, 0, 1));
    ASSERT_NE(nullptr, subTrack);
    tree->SelectItem(subTrack);
    std::string original;
    Texts editorCut;
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        original = qobject_cast<QLineEdit*>(FindDlgItem(window, IDC_EDITOR_ORIGINAL_SOUND))->text().toStdString();
        editorCut = CutTextsShot(window, "track-editor-original");
        ClickDlgItem(window, IDCANCEL);
    });
    tracks->OnCmdMsg(ID_SELECT_SOUND);
    Settle();
    EXPECT_EQ("PC = 005, CC00 = 099, CC32 = 099", original);
    EXPECT_EQ(Texts(), editorCut);
}

// The MIDI file reader's channel box, filled as it opens.
TEST_F(DialogTextsTest, TheFileReaderShowsItsChannelChoicesWhole)
{
    CSongMIDI file;
    CString base = m_Vexa.World().File("Reader").c_str();
    ASSERT_EQ(0, file.Write(&base, 1, false));
    m_Vexa.World().FileDialogs().PushChoice(m_Vexa.World().File("Reader.mid"));
    Texts cut;
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        EXPECT_EQ("MIDI File Reader", window->windowTitle().toStdString());
        cut = CutTextsShot(window, "file-reader-whole");
        ClickDlgItem(window, IDCANCEL);
    });
    Command(ID_CONVERT_MIDI_TO_CSV);
    EXPECT_EQ(Texts(), cut);
}

