// The configuration report: its blocks, rows and cells for a part with two sub-parts, the effects,
// the style section and the setup, against a golden file; and what a report refuses.
#include <cstdlib>

#include "tests/app/arranger/ArrangerTestSupport.h"

namespace {

std::string Golden(const char* name)
{
    return std::string(VEXA_ARRANGER_GOLDEN_DIR) + "/" + name;
}

// DRUMS with two sub-parts: the second kit set apart, volume and pan of each its own.
void GiveDrumsTwoSubParts(CInstrumentQL& ql)
{
    CInstrumentPart* drums = ql.m_Parts[9];
    PART_LUT* lut = drums->GetPartLut();
    ASSERT_NE(nullptr, lut);
    ASSERT_EQ(0, PartLutAllocSubParts(lut, 2));
    {
        CPartLutLock lock(lut);
        for (int s = 0; s < 2; ++s)
            SubPartLutCopy(&lut->SubParts[s], &lut->DefaultSubPart);
        lut->ActiveSubPart = 0;
    }
    const SOUND_TYPE* first = ql.GetSound(ql.m_MelodicCount);
    const SOUND_TYPE* second = ql.GetSound(ql.m_MelodicCount + 3);
    drums->SetDefinedPatch(first->Patch.Program, first->Patch.BankMSB, first->Patch.BankLSB, 0);
    drums->SetDefinedPatch(second->Patch.Program, second->Patch.BankMSB, second->Patch.BankLSB, 1);
    drums->SetControllerValue(7, 0, 100, false);
    drums->SetControllerValue(7, 1, 90, false);
    drums->SetControllerValue(10, 1, 40, false);
    {
        CPartLutLock lock(lut);
        lut->SubParts[1].ReceivedFlags[10] = 1;
        lut->SubParts[1].ReceivedValues[10] = 70;
    }
}

} // namespace

TEST_F(ArrangerModelTest, ReportOfAPartWithTwoSubPartsMatchesTheGoldenFile)
{
    CInstrumentQL ql;
    MakeModel(ql);
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLE_EDITOR);
    int mode = OPERATION_MODE_STYLE_EDITOR;
    ASSERT_EQ(0, ql.ConfigureForOperationMode(&mode, true, false, m_App.m_Settings.GetInstrumentSettings(1), &m_App));
    GiveDrumsTwoSubParts(ql);
    ASSERT_EQ(2, ql.GetSubPartCount(9));
    {
        auto data = ql.LockData();
        ql.m_Control.m_SelectedKind = STYLE_KIND_INTERNAL;
        ql.m_Control.m_SelectedIndex = 3;
        ql.m_HarmonyStatus = 1;
        ql.m_SplitOn = 1;
    }
    TempFolder folder("arranger-report");
    const std::string path = folder.File("report.csv");
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    const DWORD mask = QL_SEND_SONG_SETTINGS | QL_SEND_SONG_MFX | QL_SEND_SONG_REVERB_CHORUS | QL_SEND_ARRANGER |
                       QL_SEND_STYLES | QL_SEND_SETUP;
    EXPECT_TRUE(ql.SendConfiguration(mask, 9, -1, 0, &m_App, 1, file, false));
    std::fclose(file);
    const std::string report = ReadWholeFile(path);
    if (std::getenv("VEXA_UPDATE_GOLDEN"))
        WriteWholeFile(Golden("DrumsReport.csv"), report);
    const std::string golden = ReadWholeFile(Golden("DrumsReport.csv"));
    EXPECT_EQ(golden, report) << "(VEXA_UPDATE_GOLDEN=1 writes the golden file anew)";
    // The blocks: PARTS with its first rows, then one per sub-part without them.
    EXPECT_NE(std::string::npos, report.find("\n\nPARTS\n; Parts ;;; DRUMS"));
    EXPECT_NE(std::string::npos, report.find("\n\nSUBPARTS 1\n; Tone ;; P M ;"));
    EXPECT_NE(std::string::npos, report.find("\n\nSUBPARTS 2\n; Tone ;; P M ;"));
    EXPECT_EQ(std::string::npos, report.find("SUBPARTS 3"));
    EXPECT_EQ(1u, [&] {
        size_t n = 0;
        for (size_t at = report.find("MIDI Rx Channel"); at != std::string::npos; at = report.find("MIDI Rx Channel", at + 1))
            ++n;
        return n;
    }());
    // Nothing went out.
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(ql.IsBusy());
}

TEST_F(ArrangerModelTest, ReportRefusals)
{
    CInstrumentQL ql;
    MakeModel(ql);
    EXPECT_FALSE(ql.SendConfiguration(QL_SEND_ALL, -1, -1, 0, &m_App, 1, nullptr, false));
    EXPECT_FALSE(ql.SendConfiguration(QL_SEND_ALL, -1, -1, 0, &m_App, 2, nullptr, false));
    ASSERT_EQ(1u, m_App.Boxes().size());
    EXPECT_EQ("Configuration Output not possible", m_App.Boxes()[0].text);
    // A single-parameter send for a start of 0 or more is refused.
    EXPECT_EQ(1, ql.SendSinglePartParameter(nullptr, 0, -1, false, nullptr, 0, 4, 0, false, QL_SEND_ALL, false, &m_App));
    ASSERT_EQ(2u, m_App.Boxes().size());
    EXPECT_EQ("Sending the value pf single parameter for each part is not supported", m_App.Boxes()[1].text);
    // The transfer-settings dialog cancelled: nothing sent, true.
    m_App.m_TransferSettingsAnswer = false;
    EXPECT_TRUE(ql.SendConfiguration(0, -1, -1, 0, &m_App, 0, nullptr, false));
    EXPECT_FALSE(ql.IsBusy());
    ASSERT_EQ(1u, m_App.m_TransferSettingsOpened.size());
    // Opened with the default groups, the mastering groups left out while their sections are off.
    EXPECT_EQ(QL_SEND_DIALOG_DEFAULT & ~(QL_SEND_MASTERING_EQUALIZER | QL_SEND_MASTERING_COMPRESSOR),
              m_App.m_TransferSettingsOpened[0]);
}
