// The arrangers' face of the application: found through the instruments' services of the
// application an arranger is given, else the answers of a program without the arrangers' windows.
#include <gtest/gtest.h>

#include "app/arranger/CArrangerApplication.h"
#include "app/arranger/PerformanceRecord.h"
#include "platform/base/MessageBox.h"
#include "tests/app/arranger/FakeArrangerApplication.h"

TEST(ArrangerApplication, TheFaceIsTheApplicationTheArrangerIsGiven)
{
    FakeArrangerApplication app;
    CInstrumentApplication* instruments = &app;
    CArrangerApplication& face = ArrangerApplication(instruments);
    EXPECT_EQ(static_cast<CArrangerApplication*>(&app), &face);
    EXPECT_EQ(instruments, face.Instruments());
    // Its calls reach the application's windows.
    app.m_ButtonAnswers.push_back(1);
    EXPECT_EQ(1, face.ShowMessageBoxButtons("Remove?", "Remove list", "Ignore message"));
    EXPECT_EQ(std::vector<std::string>{"Remove?|Remove list|Ignore message"}, app.m_ButtonBoxes);
}

TEST(ArrangerApplication, WithoutTheFaceTheDialogsAnswerAsAProgramWithoutWindows)
{
    FakeInstrumentApplication instrumentsOnly;
    for (CInstrumentApplication* app : {static_cast<CInstrumentApplication*>(nullptr),
                                        static_cast<CInstrumentApplication*>(&instrumentsOnly)}) {
        CArrangerApplication& face = ArrangerApplication(app);
        EXPECT_EQ(nullptr, face.Instruments());
        // Nothing confirmed, nothing chosen, nothing opened or started; the check boxes come back
        // unticked.
        DWORD mask = 0x7F;
        EXPECT_FALSE(face.ShowTransferSettingsDialog(nullptr, &mask));
        EXPECT_EQ(0x7Fu, mask);
        EXPECT_EQ(-1, face.ShowOperationModeDialog(2));
        EXPECT_NE(0, face.SelectOperationMode(2));
        EXPECT_EQ(2, face.ShowMessageBoxButtons("text", "first", "second"));
        EXPECT_EQ(nullptr, face.MakeMidiCheckPage(0, nullptr));
        EXPECT_EQ(nullptr, face.FindInstrumentView(1, 4, 4, -1));
        EXPECT_EQ(1, face.ShowExternalStylesDialog(nullptr, true, false));
        EXPECT_FALSE(face.ShowPerformanceListManager(1, nullptr));
        EXPECT_EQ(nullptr, face.GetApplicationPerformanceLists());
        PERFORMANCE_NAME_REQUEST request;
        EXPECT_FALSE(face.AskPerformanceName(&request));
        EXPECT_EQ(3, face.LoadPerformanceListFile(1, true, 0));
        EXPECT_EQ(0, face.RequestPerformances(1, 1, 0, 0, 0));
        bool ticked = true;
        EXPECT_EQ(IDCANCEL, face.ShowExternalStyleNotice(1, &ticked));
        EXPECT_FALSE(ticked);
        ticked = true;
        EXPECT_EQ(2, face.ShowExternalStyleSendNotice(1, &ticked));
        EXPECT_FALSE(ticked);
        ticked = true;
        EXPECT_EQ(2, face.ShowExternalStyleReminder(1, "USB Pop", "Pop 1", &ticked));  // the internal style
        EXPECT_FALSE(ticked);
        // Changes may be dropped: there is nobody to ask.
        EXPECT_TRUE(face.QueryDiscardChanges(false, false, true));
    }
}
