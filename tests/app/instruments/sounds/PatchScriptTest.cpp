// The patch-name script of a sound list, against a golden file.
#include <sys/stat.h>

#include "platform/base/MessageBox.h"
#include "tests/app/instruments/sounds/SoundTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

// Tones of programs 0, 1 and 127 in several banks, a user sound, and two drum kits (MSB 111,
// LSB 4) listed among the tones.
void MakeArranger(CInstrument& instrument)
{
    instrument.m_TypeId = INSTRUMENT_QL_4M;
    instrument.m_MakerName = "Zorvan";
    instrument.m_ModelName = "QL-4m";
    MakeSoundList(instrument, {
                                  {0, 0, 0, "Concert Grand"},
                                  {0, 8, 0, "Grand Wide"},
                                  {1, 0, 0, "Bright Piano"},
                                  {0, 111, 4, "Standard Kit"},
                                  {0, 16, 64, "Grand Soft"},
                                  {127, 0, 0, "Gunshot"},
                                  {1, 111, 0, "User Tone"},
                                  {25, 111, 4, "Room Kit"},
                              });
}

} // namespace

TEST(PatchScript, GoldenFile)
{
    ScriptedMessageBoxes boxes;
    TempFolder folder("patch-script");
    CInstrument gm;
    ASSERT_EQ(0, gm.InitGeneralMidi(INSTRUMENT_GM));
    CInstrument arranger;
    MakeArranger(arranger);
    const std::string path = folder.File("CubasePatchNames Tones.txt");
    ASSERT_TRUE(arranger.WriteCubasePatchScript(path.c_str(), &gm));
    EXPECT_EQ(ReadWholeFile(FixturePath("patch-names.txt")), ReadWholeFile(path));

    // Written anew at every start.
    MakeSoundList(arranger, {{0, 0, 0, "Only"}});
    ASSERT_TRUE(arranger.WriteCubasePatchScript(path.c_str(), &gm));
    EXPECT_NE(std::string::npos, ReadWholeFile(path).find("\n\n[g1] Acoustic Grand Piano\n[p2,   0,   0,   0] Only"));
    EXPECT_EQ(std::string::npos, ReadWholeFile(path).find("Grand Wide"));
    EXPECT_EQ(0u, boxes.Count());
}

TEST(PatchScript, AFolderThatCannotBeWrittenLeavesNothingAndSaysSo)
{
    TempFolder folder("patch-script");
    CInstrument arranger;
    MakeArranger(arranger);
    EXPECT_FALSE(arranger.WriteCubasePatchScript(folder.File("missing/names.txt").c_str(), nullptr));
    EXPECT_FALSE(arranger.WriteCubasePatchScript(nullptr, nullptr));
    // Without a reference the group lines carry no name.
    const std::string path = folder.File("names.txt");
    ASSERT_TRUE(arranger.WriteCubasePatchScript(path.c_str(), nullptr));
    EXPECT_NE(std::string::npos, ReadWholeFile(path).find("\n\n[g1] \n[p2,   0,   0,   0] Concert Grand"));
}
