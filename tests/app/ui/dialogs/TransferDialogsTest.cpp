// The arranger's transfer dialogs: the groups of a configuration send (812) and the transfer
// progress window (750) in its three states, also driven from another thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QListWidget>

#include <cstdlib>
#include <map>
#include <thread>

#include "app/ui/dialogs/ArrangerDialogIds.h"
#include "app/ui/dialogs/CDialogTransfer.h"
#include "app/ui/dialogs/CDialogTransferSettings.h"
#include "app/ui/dialogs/TransferDialogPost.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/Screenshot.h"

namespace {

// Checks how the settings dialog turns a bit mask into ticked and enabled boxes and back, and how
// the progress window counts, logs and changes its look. The settings tests queue a script on a
// local ModalScript before the call that blocks, and the script ends the dialog. The progress
// window is modeless, so its tests call it directly: it must be created before steps count, and
// its position is -1 while it has no window. Calls posted from a worker thread take effect only
// when the test's own thread pumps them.
QImage Screenshot(QWidget* widget, const char* name)
{
    return GrabWindow(widget, name);
}

// Gives null when the id is missing or is not a check box, so a caller that is not sure of the id
// has to test the result.
QCheckBox* Box(QWidget* window, int id)
{
    return qobject_cast<QCheckBox*>(FindDlgItem(window, id));
}

// Whether a pixel is the colour, within a few steps (the pictures are gradients).
bool Near(QRgb pixel, COLORREF colour)
{
    // Each channel may differ by up to 6: for RGB(75, 175, 205) red may be 69 to 81, green 169 to
    // 181 and blue 199 to 211. All three must fit.
    return std::abs(qRed(pixel) - GetRValue(colour)) <= 6 && std::abs(qGreen(pixel) - GetGValue(colour)) <= 6 &&
           std::abs(qBlue(pixel) - GetBValue(colour)) <= 6;
}

} // namespace

TEST(TransferSettingsDialog, TheDefaultGroupsAreTickedAndTheOthersDisabled)
{
    CDialogTransferSettings dialog;
    // Three bits are clear in this default, 0x2, 0x10 and 0x40000000, and three boxes are expected
    // below to be unticked and disabled.
    EXPECT_EQ(0xBFFFFFEDu, dialog.m_Mask);
    ModalScript script;
    QString title;
    std::map<int, std::pair<bool, bool>> shown;  // ticked, enabled
    QStringList groups;
    script.Push([&](QDialog* window) {
        title = window->windowTitle();
        for (const CDialogTransferSettings::Box& box : CDialogTransferSettings::kBoxes) {
            QCheckBox* check = Box(window, box.id);
            ASSERT_NE(nullptr, check) << box.id;
            shown[box.id] = {check->isChecked(), check->isEnabled()};
        }
        for (QGroupBox* group : window->findChildren<QGroupBox*>())
            groups << group->title();
        window->resize(window->sizeHint());
        Screenshot(window, "transfer-settings");
        // The window is read and pictured before these two are unticked, so the recorded states
        // are those of the untouched dialog.
        Box(window, IDC_SEND_SONG_MFX)->setChecked(false);
        Box(window, IDC_SEND_ARRANGER)->setChecked(false);
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(QStringLiteral("Transfer current configuration of VEXA to the instrument"), title);
    for (int id : {IDC_SEND_HARMONY, IDC_SEND_TONE_OUTPUT, IDC_SEND_TONE_EQUALIZERS}) {
        EXPECT_FALSE(shown[id].first) << id;
        EXPECT_FALSE(shown[id].second) << id;
    }
    for (int id : {IDC_SEND_SETUP, IDC_SEND_TONE_SETTINGS, IDC_SEND_SONG_OUTPUT, IDC_SEND_STYLES, IDC_SEND_ARRANGER,
                   IDC_SEND_MASTERING_COMPRESSOR}) {
        EXPECT_TRUE(shown[id].first) << id;
        EXPECT_TRUE(shown[id].second) << id;
    }
    EXPECT_TRUE(groups.contains(QStringLiteral("Setings for Tone Parts")));
    EXPECT_TRUE(groups.contains(QStringLiteral("Harmovia")));
    EXPECT_EQ(6, groups.size());
    // Unticking the two boxes removes 0x400 and the eight bits 0xFF0000, leaving 0xBF00FBED. A
    // single box can therefore own several bits.
    EXPECT_EQ(0xBFFFFFEDu & ~0x400u & ~0xFF0000u, dialog.m_Mask);
}

TEST(TransferSettingsDialog, CancelKeepsTheMaskAndBitsLeftOutStayOut)
{
    // The value is 0x81000101. Of the styles box's bits 0xF000000 it holds just 0x1000000.
    DWORD mask = 0x80000000 | 0x1 | 0x100 | 0x1000000;  // setup, both part groups, the tempo
    ModalScript script;
    bool stylesTicked = false, mastering = true;
    script.Push([&](QDialog* window) {
        stylesTicked = Box(window, IDC_SEND_STYLES)->isChecked();
        mastering = Box(window, IDC_SEND_MASTERING_EQUALIZER)->isEnabled();
        // Escape cancels the dialog, and the mask behind the pointer may be written on OK only.
        SendKey(window, Qt::Key_Escape);
    });
    EXPECT_FALSE(RunTransferSettingsDialog(&mask));
    EXPECT_EQ(0x80000000u | 0x1u | 0x100u | 0x1000000u, mask);
    EXPECT_TRUE(stylesTicked);  // one of its bits is in the mask
    EXPECT_FALSE(mastering);
    // OK takes a ticked box's bits whole.
    script.Push([](QDialog* window) { ClickDlgItem(window, IDOK); });
    // The ticked styles box widens 0x1000000 to 0xF000000, so 0x81000101 becomes 0x8F000101
    // although nobody clicked a box. Bits of boxes without any bit in the mask stay out.
    EXPECT_TRUE(RunTransferSettingsDialog(&mask));
    EXPECT_EQ(0x80000000u | 0x1u | 0x100u | 0xF000000u, mask);
    // A null mask is answered with false, the same result as a cancel.
    EXPECT_FALSE(RunTransferSettingsDialog(nullptr));
}

TEST(TransferDialog, StatesStepsAndTheLastLine)
{
    CDialogTransfer dialog;
    EXPECT_EQ(-1, dialog.GetPosition());
    // The two flags select the state: false and true give 0, true and false give 1, and both false
    // give 2. This works before the window exists.
    dialog.SetDirection(false, true);
    EXPECT_EQ(0, dialog.GetState());
    ASSERT_TRUE(dialog.CreateModeless());
    EXPECT_FALSE(dialog.CreateModeless());  // the window exists
    EXPECT_EQ(0, dialog.GetPosition());
    EXPECT_EQ(CDialogTransfer::kRange, dialog.m_Bar.maximum());
    dialog.StepProgress(2500);
    EXPECT_EQ(2500, dialog.GetPosition());
    EXPECT_EQ(2500, dialog.m_Bar.GetPos());
    // 2500 + 8000 is 10500, which wraps to 500.
    dialog.StepProgress(8000);  // past 9999: modulo 10000
    EXPECT_EQ(500, dialog.GetPosition());
    // The argument is a percentage of the 10000 range, so 42 puts the bar at 4200.
    dialog.SetProgress(42);  // the bar only
    EXPECT_EQ(4200, dialog.m_Bar.GetPos());
    EXPECT_EQ(500, dialog.GetPosition());
    dialog.AddLogLine("Start sending the configuration via MIDI");
    dialog.AddLogLine("Transfer Settings of UP1");
    QListWidget* list = qobject_cast<QListWidget*>(dialog.GetDlgItem(IDC_TRANSFER_LOG));
    ASSERT_NE(nullptr, list);
    // Two lines were added but one is kept: a new line replaces the one before it.
    ASSERT_EQ(1, list->count());
    EXPECT_EQ(QStringLiteral("Transfer Settings of UP1"), list->item(0)->text());
    QImage running = Screenshot(&dialog, "transfer-state0");
    EXPECT_TRUE(Near(running.pixel(4, 4), RGB(255, 255, 255)));

    // State 1 counts down from 10000 on blue; state 2 counts up again.
    dialog.SetDirection(true, false);
    EXPECT_EQ(1, dialog.GetState());
    EXPECT_EQ(CDialogTransfer::kRange, dialog.GetPosition());
    dialog.StepProgress(100);
    EXPECT_EQ(9900, dialog.GetPosition());
    // 9900 - 9900 is 0, and counting down restarts at the full range there instead of stopping.
    dialog.StepProgress(9900);  // 0 or below starts again
    EXPECT_EQ(CDialogTransfer::kRange, dialog.GetPosition());
    dialog.StepProgress(2500);
    dialog.AddLogLine("Reading performances from QL started ...");
    QImage reading = Screenshot(&dialog, "transfer-state1");
    EXPECT_TRUE(Near(reading.pixel(4, 4), RGB(75, 175, 205)));
    dialog.SetDirection(false, false);
    EXPECT_EQ(2, dialog.GetState());
    EXPECT_EQ(0, dialog.GetPosition());
    dialog.StepProgress(3000);
    dialog.AddLogLine("Transfer Mastering Equalizer (Tone Parts) ");
    Screenshot(&dialog, "transfer-state2");

    dialog.DestroyWindow();
    EXPECT_EQ(-1, dialog.GetPosition());
    dialog.StepProgress(10);  // no window: nothing
    EXPECT_EQ(-1, dialog.GetPosition());
}

TEST(TransferDialog, DrivenFromAnotherThread)
{
    CDialogTransfer dialog;
    // The worker only posts and never touches the window itself. It holds the dialog by reference,
    // so it has to be joined before the dialog goes out of scope.
    std::thread worker([&dialog] {
        PostShowTransferDialog(&dialog, true, false, false);
        PostTransferLogLine(&dialog, "Transfer Settings of DRM");
        PostTransferProgress(&dialog, 11, 22);
    });
    worker.join();
    // The join comes first so that all three posts are queued by now. Pumping runs them here, on
    // the thread that owns the window.
    PumpUIThread();
    ASSERT_NE(nullptr, dialog.GetSafeHwnd());
    EXPECT_EQ(2, dialog.GetState());
    EXPECT_STREQ("Transfer Settings of DRM", dialog.m_LastLine);
    // 11 of 22 is half, so the bar stands at 5000 of 10000.
    EXPECT_EQ(5000, dialog.m_Bar.GetPos());
    // The first flag asks for the window to be shown or closed: true created it above, false
    // destroys it once pumped.
    std::thread ender([&dialog] { PostShowTransferDialog(&dialog, false, false, false); });
    ender.join();
    PumpUIThread();
    EXPECT_EQ(nullptr, dialog.GetSafeHwnd());
    EXPECT_EQ(-1, dialog.GetPosition());
}
