// The arranger's mixer pages in the started program with the simulated QL-4m: after a General MIDI
// song is loaded in the song editor, each strip of the song mixer shows the channel its part
// receives on, as the Part View does, and so does each strip of the tone mixer in every mode that
// plays the tone parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/arranger/ArrangerPages.h"
#include "app/shared/OperationMode.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/GmDrumSong.h"
#include "tests/app/main/MixerStrips.h"

namespace {

class SongMixerTest : public ArrangerProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SONG_EDITOR; }
};

TEST_F(SongMixerTest, EachStripShowsTheChannelOfItsPart)
{
    // Tracks on channels 1 to 7 and 10, each on the part of its number.
    const std::string path = WriteGmSong(m_Vexa, {0, 1, 2, 3, 4, 5, 6, kGmDrumChannel});
    LoadGmSong(m_Vexa, m_App->m_App.m_EditorPlayer, path, kOriginalRowGm);
    Flush();
    CMiruvoView* mixer = OpenMixerFromPartView(Frame(), m_App->GetCommands()->GetPanels(), INSTRUMENT_QL_4M,
                                               ARRANGER_PAGE_SONG_PARTS);
    ASSERT_NE(nullptr, mixer);
    Grab("song-mixer-channels");
    const std::vector<PART_CHANNEL> parts = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
                                             {5, 5}, {6, 6}, {9, kGmDrumChannel}};
    ExpectStripChannels(Frame(), mixer, &QL(), parts);
}

// The tone mixer in each mode that plays the tone parts: its strips show the channels of the
// Part View, also where the song parts are addressed (the song modes).
class ToneMixerTest : public ArrangerProgramTest, public ::testing::WithParamInterface<int> {
protected:
    int StartMode() const override { return GetParam(); }
};

TEST_P(ToneMixerTest, EachStripShowsTheChannelOfItsPart)
{
    CMiruvoView* mixer =
        OpenMixerFromPartView(Frame(), m_App->GetCommands()->GetPanels(), INSTRUMENT_QL_4M, ARRANGER_PAGE_MIXER);
    ASSERT_NE(nullptr, mixer);
    Grab(("tone-mixer-channels-" + std::to_string(GetParam())).c_str());
    // The tone parts of the page's strips.
    std::vector<PART_CHANNEL> parts;
    for (int part : QL().m_PartLists[QL_LIST_TONE])
        if (part >= 0 && part < QL().m_PartCount && QL().m_Parts[part]->m_Kind == PART_KIND_TONE)
            parts.push_back({part, QL().m_Parts[part]->GetRxChannel()});
    ASSERT_FALSE(parts.empty());
    ExpectStripChannels(Frame(), mixer, &QL(), parts);
}

INSTANTIATE_TEST_SUITE_P(Modes, ToneMixerTest,
                         ::testing::Values(OPERATION_MODE_STYLES_INSTRUMENT, OPERATION_MODE_STYLES_THRU,
                                           OPERATION_MODE_SONGS_INSTRUMENT, OPERATION_MODE_SONGS_THRU),
                         [](const ::testing::TestParamInfo<int>& info) { return "Mode" + std::to_string(info.param); });

} // namespace

