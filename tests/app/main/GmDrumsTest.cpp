// Songs made for General MIDI (GM and GM2) played on the simulated QL-4m arranger and the simulated
// Cantara-2 sound module: the drums of channel 10 reach the instrument as one of its drum sets, the
// suggested one, which accepting all suggestions makes the part's sound.
#include <gtest/gtest.h>

#include "app/shared/OperationMode.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/GmDrumSong.h"
#include "tests/app/main/SoundModuleProgram.h"

namespace {

class GmDrumsOnArranger : public ArrangerProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SONG_EDITOR; }
};

TEST_F(GmDrumsOnArranger, DrumsOfAGmSongReachTheArrangerAsItsSuggestedDrumSet)
{
    CheckGmSongSounds(m_Vexa, *m_App, &QL(), m_QL, [this] { Settle(); });
    Frame()->GetTrackView()->FillTrackView();
    Grab("gm-drums-arranger");
}

class GmDrumsOnSoundModule : public SoundModuleProgramTest {};

TEST_F(GmDrumsOnSoundModule, DrumsOfAGmSongReachTheModuleAsItsSuggestedDrumSet)
{
    CheckGmSongSounds(m_Vexa, *m_App, &Module(), m_Cantara, [this] { Settle(); });
    m_App->GetMainFrame()->GetTrackView()->FillTrackView();
    Grab("gm-drums-module");
}

} // namespace
