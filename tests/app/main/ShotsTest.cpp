// Pictures of the started program, its busy display and its system directory dialog, for a person to
// look at: written only when VEXA_SHOTS_DIR names a folder. Without it the windows still render, and
// must not be empty.
#include <gtest/gtest.h>

#include <string>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QTimer>

#include "app/main/CDialogSystemDirectory.h"
#include "app/ui/frame/CDialogBusyDisplay.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/COutputRowModel.h"
#include "app/ui/frame/COutputTab.h"
#include "app/ui/frame/COutputWnd.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CCantaraPeer.h"
#include "tests/peers/CQLArrangerPeer.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TextFit.h"

namespace {

// Also called from inside a running modal dialog, so it pumps the event queue itself instead of
// relying on the caller's loop.
void Shoot(QWidget* window, const std::string& name)
{
    // Let the layouts and the pending paints settle.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QImage picture = GrabWindow(window, name.c_str());
    EXPECT_FALSE(picture.isNull());
    // A window that was never laid out could still give a picture that is not null; the width
    // catches it. The main window is stored 1280 wide, well above 200.
    EXPECT_GT(picture.width(), 200) << name;
}

} // namespace

TEST(Shots, TheStartedWindowTheBusyDisplayAndTheDirectoryDialog)
{
    VexaWorld vexa;
    CCantaraPeer module;
    CQLArrangerPeer arranger;
    // The port names must equal those enabled in the settings below, and the ports must be open
    // before InitInstance looks for them.
    module.OpenVirtual("Cantara-2");
    arranger.OpenVirtual("QL-4m");
    // Stored before MakeApp and InitInstance, so that the start-up reads these values and not
    // defaults.
    vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
        VexaWorld::Enable(settings, 0, "Cantara-2");
        VexaWorld::Enable(settings, 1, "QL-4m");
        settings.m_WindowRect = {0, 0, 1280, 800};
        settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);
    });
    CVexaApp& app = vexa.MakeApp();
    ASSERT_TRUE(app.InitInstance());
    // The status lines that the port threads posted meanwhile reach the message window.
    QTimer::singleShot(200, [&app] { app.Quit(0); });
    // Blocks until the timer set above calls Quit after 200 ms; without that timer the loop would
    // have nothing here to end it.
    app.Run();
    Shoot(app.GetMainFrame(), "vexa-started");

    // The start-up's lines are in the general tab, the instruments' in theirs.
    COutputWnd* messages = app.GetMainFrame()->GetOutputWnd();
    // True if a cell of a tab in use with this id contains the text, so a time or prefix around it
    // does not matter. A tab without a match does not end the search.
    auto holds = [messages](int id, const char* text) {
        for (int t = 0; t < messages->GetTabCount(); ++t) {
            COutputTab* tab = messages->GetTab(t);
            if (!tab || !tab->m_bInUse || tab->m_InstrumentId != id)
                continue;
            for (int row = 0; row < tab->GetModel()->rowCount(); ++row)
                for (int column = 0; column < tab->GetModel()->columnCount(); ++column)
                    if (tab->GetModel()->CellText(row, column).contains(QString::fromLatin1(text)))
                        return true;
        }
        return false;
    };
    // The general tab, asked for below as -112, and one for each of the two enabled instruments.
    EXPECT_EQ(messages->GetTabCount(), 3);
    EXPECT_TRUE(holds(-112, "Read settings of MIDI controllers started ..."));
    EXPECT_TRUE(holds(-112, "Check MIDI Devices done"));
    EXPECT_TRUE(holds(-112, "Read configuration of the instruments completed"));
    EXPECT_TRUE(holds(1, "Loading external styles - 1"));

    app.m_App.ShowBusyDisplay("Check the MIDI devices", BUSY_BITMAP);
    // Must stop the test on failure, because the next line takes the dialog's pointer.
    ASSERT_TRUE(app.HasBusyDisplay());
    Shoot(app.m_App.m_DlgBusy.get(), "vexa-busy");
    app.m_App.ShowBusyDisplay("Initialization completed", BUSY_CLOSE);

    // Queued before ChooseSystemDirectory, which does not return until the dialog is closed. The
    // reject in it yields the IDCANCEL expected below.
    vexa.World().Modals().Push([](QDialog* dialog) {
        Shoot(dialog, "vexa-system-directory");
        // The proposed folder shows whole.
        EXPECT_EQ(std::vector<std::string>(), CutTexts(dialog));
        dialog->reject();
    });
    CString proposal = (vexa.World().File("data") + "/MIRUVO/VEXA/").c_str();
    EXPECT_EQ(app.ChooseSystemDirectory(&proposal), IDCANCEL);
    // Shows that a dialog really came up; the checks in the callback would otherwise be skipped in
    // silence.
    EXPECT_EQ(vexa.World().Modals().Shown(), 1);

    // The program ends before the peers close, so its ports do not vanish while it still runs.
    app.m_App.PrepareExit(true);
    vexa.EndApp();
    module.Close();
    arranger.Close();
}

TEST(SystemDirectoryDialog, ShowsTheProposalAndTakesTheChosenFolder)
{
    VexaWorld vexa;
    CVexaApp& app = vexa.MakeApp();
    (void)app;
    std::string chosen = vexa.World().File("chosen");
    // The answer for the folder browser, queued before the click on Change that opens it.
    vexa.World().FileDialogs().PushChoice(chosen);
    vexa.World().Modals().Push([](QDialog* dialog) {
        CString shown;
        auto* wnd = dynamic_cast<CDialogSystemDirectory*>(dialog);
        // A failure here leaves only the callback, not the test: OK is then not clicked.
        ASSERT_NE(wnd, nullptr);
        wnd->GetDlgItemText(1202, shown);
        EXPECT_STREQ(shown, "/proposed/");
        CString title;
        wnd->GetWindowText(title);
        EXPECT_STREQ(title, "System Directory");
        ClickDlgItem(dialog, 1396);  // Change: the folder browser
        ClickDlgItem(dialog, IDOK);
    });
    CDialogSystemDirectory dialog;
    dialog.m_Directory = "/proposed/";
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The browser's choice has no final slash and the dialog adds it: ".../chosen" comes back as
    // ".../chosen/", replacing "/proposed/".
    EXPECT_STREQ(dialog.m_Directory, (chosen + "/").c_str());
}
