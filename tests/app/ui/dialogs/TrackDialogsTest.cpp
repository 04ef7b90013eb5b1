// The track editor and the record dialog driven through their controls, over an application
// object that has not started: the sub-track's letter, the original patch without its unset
// values, the mode's controls; the record dialog without any MIDI IN device, and over the choices
// it is given.
#include <string>
#include <vector>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include "app/application/CMiruvoApp.h"
#include "app/songs/CEditorSong.h"
#include "app/ui/dialogs/CDialogTrackEditor.h"
#include "app/ui/dialogs/CDialogTrackRecord.h"
#include "app/ui/dialogs/EditorDialogIds.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/Screenshot.h"
#include "tests/support/UiTestWorld.h"

namespace {

// Runs each dialog's modal loop under a script. A test builds its input records and the dialog,
// pushes a lambda onto m_World.Modals(), and only then calls DoModal, which blocks until the
// script clicks OK or Cancel. The lambda copies what the controls show into locals, and the
// expectations run on those locals after DoModal has returned. Results then come from GetResult or
// m_Values, and message boxes are looked up in m_World.Boxes(). The fixture supplies one enabled
// instrument, which the tests refer to by id.
class TrackDialogsUiTest : public UiWorldTest {
protected:
    void SetUp() override
    {
        CInstrument* ql = m_App.FindInstrument(INSTRUMENT_QL_4M);
        ql->m_TypeId = INSTRUMENT_QL_4M;
        ql->m_MakerName = "Zorvan";
        ql->m_ModelName = "QL-4m";
        // The first test finds 16 entries in the part list although the instrument has 24 parts,
        // so the list is not simply one entry per part.
        ql->m_PartCount = 24;
        ql->m_GroupLabels[4] = "Part";
        m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M)->m_Enabled = 1;
    }
    std::string Text(QDialog* dialog, int id)
    {
        // The cast gives null both for a missing control and for one that is not a line edit. The
        // "?" keeps that apart from an edit that is really empty, which matters for the bank field
        // expected to be "".
        auto* edit = qobject_cast<QLineEdit*>(FindDlgItem(dialog, id));
        return edit ? edit->text().toStdString() : std::string("?");
    }

    CMiruvoApp m_App;
    CEditorSong m_Song;
};

} // namespace

TEST_F(TrackDialogsUiTest, TheEditorShowsTheSubTrackAndItsOriginalPatch)
{
    CSubstitute record;
    // Track and sub-track count from 0: track 4 is shown as "5" and sub-track 2 as the letter "C".
    // The program number is shown as it is stored, 10 as "10".
    record.m_Track = 4;
    record.m_SubTrack = 2;
    record.m_InstrumentId = INSTRUMENT_QL_4M;
    record.m_PartIndex = 4;
    record.m_EventCount = 17;
    record.m_OriginalPatch.Program = 10;
    // 255 stands for a bank byte that is not set, so its field stays blank, while the 5 of the
    // other byte is shown.
    record.m_OriginalPatch.BankMSB = 255;
    record.m_OriginalPatch.BankLSB = 5;
    record.m_OriginalSoundName = "Warm Pad";
    CDialogTrackEditor editor(&m_App, &m_Song, record, false, 0);
    std::string track, sub, pc, msb, lsb, original, events;
    // Each start value is the opposite of what is expected, so a script that never ran fails the
    // checks.
    bool targetShown = true, suggestShown = false;
    int parts = 0;
    m_World.Modals().Push([&](QDialog* dialog) {
        track = Text(dialog, IDC_EDITOR_TRACK);
        sub = Text(dialog, IDC_EDITOR_SUB_TRACK);
        pc = Text(dialog, IDC_EDITOR_ORIGINAL_PC);
        msb = Text(dialog, IDC_EDITOR_ORIGINAL_CC0);
        lsb = Text(dialog, IDC_EDITOR_ORIGINAL_CC32);
        original = Text(dialog, IDC_EDITOR_ORIGINAL_SOUND);
        events = Text(dialog, IDC_EDITOR_EVENTS);
        // isHidden reports the control's own hidden flag. isVisible would also depend on whether
        // the dialog around it is on the screen.
        targetShown = !FindDlgItem(dialog, IDC_EDITOR_TARGET_TRACK)->isHidden();
        suggestShown = !FindDlgItem(dialog, IDC_EDITOR_SUGGEST)->isHidden();
        parts = qobject_cast<QComboBox*>(FindDlgItem(dialog, IDC_TRACK_PART))->count();
        ClickDlgItem(dialog, IDOK);
    });
    ASSERT_EQ(IDOK, editor.DoModal());
    EXPECT_EQ("5", track);
    EXPECT_EQ("C", sub);
    EXPECT_EQ("10", pc);
    EXPECT_EQ("", msb);
    EXPECT_EQ("5", lsb);
    EXPECT_EQ("Warm Pad", original);
    EXPECT_EQ("17", events);
    EXPECT_FALSE(targetShown);
    EXPECT_TRUE(suggestShown);
    EXPECT_EQ(16, parts);
    // Nothing was changed before OK, so the instrument and part of the record must come back. Null
    // is passed for the outputs this test does not need.
    int id = 0, part = 0;
    EXPECT_EQ(0, editor.GetResult(&id, &part, nullptr, nullptr, nullptr));
    EXPECT_EQ(INSTRUMENT_QL_4M, id);
    EXPECT_EQ(4, part);

    // A track to a song track: no sub-track, the target tracks instead of the original.
    record.m_SubTrack = -1;
    // The second dialog reuses the record, now without a sub-track, and switches to target tracks
    // through the last two arguments.
    CDialogTrackEditor target(&m_App, &m_Song, record, true, 1);
    // The script overwrites the locals of the first run. Their old values, "C", hidden and shown,
    // all differ from what is expected now, so leftovers cannot pass.
    m_World.Modals().Push([&](QDialog* dialog) {
        sub = Text(dialog, IDC_EDITOR_SUB_TRACK);
        targetShown = !FindDlgItem(dialog, IDC_EDITOR_TARGET_TRACK)->isHidden();
        suggestShown = !FindDlgItem(dialog, IDC_EDITOR_SUGGEST)->isHidden();
        dialog->adjustSize();
        GrabWindow(dialog, "track-editor-target");
        ClickDlgItem(dialog, IDOK);
    });
    ASSERT_EQ(IDOK, target.DoModal());
    EXPECT_EQ("--", sub);
    EXPECT_TRUE(targetShown);
    EXPECT_FALSE(suggestShown);
    // Starting at -1 proves that GetResult wrote the 0. That is the destination when 1 was passed
    // to the constructor and the list was left alone.
    int destination = -1;
    target.GetResult(&id, &part, &destination, nullptr, nullptr);
    EXPECT_EQ(0, destination);
}

TEST_F(TrackDialogsUiTest, WithoutAnyMidiInDeviceTheRecordDialogSaysSo)
{
    RECORD_TARGET request;
    request.PlayInstrumentId = INSTRUMENT_QL_4M;
    // The values and both choice lists come from the same application object. The last constructor
    // argument is null, so this dialog runs without a function for the comment lines.
    const TRACK_RECORD_VALUES values = InitTrackRecord(&m_App, request);
    CDialogTrackRecord dialog(values, TrackRecordDeviceChoices(&m_App), TrackInstrumentChoices(&m_App), nullptr);
    // -1 cannot come from count(), so a 0 later means that the script ran and found the list
    // empty.
    int devices = -1;
    m_World.Modals().Push([&](QDialog* window) {
        devices = qobject_cast<QComboBox*>(FindDlgItem(window, IDC_RECORD_DEVICE))->count();
        ClickDlgItem(window, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ(0, devices);
    bool said = false;
    // Searches the recorded boxes for the text, so another box or a different order would not fail
    // the test.
    for (const MessageBoxRequest& box : m_World.Boxes().Shown())
        said = said || box.text == "Cannot find any MIDI IN device!";
    EXPECT_TRUE(said);
}

// The dialog shows the values and choices it is given: the comment lines follow the device chosen,
// and after OK the values hold the choices; no box while there are devices.
TEST_F(TrackDialogsUiTest, TheRecordDialogTakesItsChoicesAndGivesTheValues)
{
    TRACK_RECORD_VALUES values;
    values.DeviceIndex = 1;
    values.Settings.ClickResolution = 8;
    values.Settings.ClickInstrumentId = INSTRUMENT_QL_4M;
    values.Settings.ClickChannel = 9;
    values.Settings.ClickNote = 37;
    const std::vector<TRACK_CHOICE> devices = {{"Keys IN", 0}, {"QL-4m IN - Zorvan QL-4m", 1}};
    const std::vector<TRACK_CHOICE> instruments = {{"Zorvan Cantara-2", INSTRUMENT_SOUND_MODULE},
                                                   {"Zorvan QL-4m", INSTRUMENT_QL_4M}};
    // Writes the values it receives into the lines, so the label text tells which state the dialog
    // passed in: "device 1" at first, "device 0" once "Keys IN" is chosen.
    auto comments = [](const TRACK_RECORD_VALUES& shown, CString* line1, CString* line2) {
        line1->Format("device %d", shown.DeviceIndex);
        line2->Format("click %d", shown.Settings.ClickInstrumentId);
    };
    CDialogTrackRecord dialog(values, devices, instruments, comments);
    std::string device, instrument, before, after, second;
    m_World.Modals().Push([&](QDialog* window) {
        auto* devicesBox = qobject_cast<QComboBox*>(FindDlgItem(window, IDC_RECORD_DEVICE));
        auto* instrumentsBox = qobject_cast<QComboBox*>(FindDlgItem(window, IDC_RECORD_CLICK_INSTRUMENT));
        device = devicesBox->currentText().toStdString();
        instrument = instrumentsBox->currentText().toStdString();
        before = qobject_cast<QLabel*>(FindDlgItem(window, IDC_RECORD_COMMENT1))->text().toStdString();
        // Changing the index emits the combo's signal at once, so the label can be read on the
        // next line. Looking the entry up by text keeps the test independent of its position.
        devicesBox->setCurrentIndex(devicesBox->findText(QStringLiteral("Keys IN")));
        after = qobject_cast<QLabel*>(FindDlgItem(window, IDC_RECORD_COMMENT1))->text().toStdString();
        // Read before the instrument is changed below, so it still names INSTRUMENT_QL_4M, giving
        // "click 1".
        second = qobject_cast<QLabel*>(FindDlgItem(window, IDC_RECORD_COMMENT2))->text().toStdString();
        instrumentsBox->setCurrentIndex(instrumentsBox->findText(QStringLiteral("Zorvan Cantara-2")));
        ClickDlgItem(window, IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ("QL-4m IN - Zorvan QL-4m", device);
    EXPECT_EQ("Zorvan QL-4m", instrument);
    EXPECT_EQ("device 1", before);
    EXPECT_EQ("device 0", after);
    EXPECT_EQ("click 1", second);
    EXPECT_EQ(0, dialog.m_Values.DeviceIndex);
    EXPECT_EQ(INSTRUMENT_SOUND_MODULE, dialog.m_Values.Settings.ClickInstrumentId);
    // The script did not touch these three, so OK must hand them back as they were given.
    EXPECT_EQ(8, dialog.m_Values.Settings.ClickResolution);
    EXPECT_EQ(9, dialog.m_Values.Settings.ClickChannel);
    EXPECT_EQ(37, dialog.m_Values.Settings.ClickNote);
    EXPECT_EQ(0u, m_World.Boxes().Count());
}
