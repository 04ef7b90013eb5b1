// CEditorSong: the assignment steps of loading and saving. The processing data stored in songs and
// the first processing of a song come with the style workspace; until then a song is loaded without
// substitutes and saved without processing data.
#include "app/songs/CEditorSong.h"

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/songs/CSongApplication.h"
#include "app/songs/SongsInternal.h"
#include "platform/base/MessageBox.h"

int CEditorSong::SaveProcessingData(CEditorTrack* track)
{
    if (!track)
        return 1;
    track->Clear();
    return 0;
}

int CEditorSong::ReconstructOriginal(CEditorTrack* track)
{
    return track ? 0 : 1;
}

int CEditorSong::FirstProcessing(int /*styleFlag*/)
{
    return 0;
}

int CEditorSong::ConfigureInstruments(CEditorSong* /*settings*/, bool /*allocate*/, bool /*report*/)
{
    return 0;
}

void CEditorSong::ApplySubTrackSettings(CEditorSong* settings)
{
    CInstrumentApplication* instruments = m_pApp ? m_pApp->Instruments() : nullptr;
    for (int i = 0; i < static_cast<int>(m_Substitutes.size()); ++i) {
        CEditorTrack* track = GetSubstituteTrack(i);
        CSubstitute* substitute = GetSubstituteFor(i, settings);
        if (!track || !substitute || track == &m_ControlTrack)
            continue;
        track->SendTrackSetup(substitute->m_InstrumentId, substitute->m_PartIndex, substitute->m_SubPart, true,
                              instruments);
    }
}

void CEditorSong::RemoveSubstitutesOfTrack(int track)
{
    for (auto it = m_Substitutes.begin(); it != m_Substitutes.end();) {
        if (it->m_Track == track)
            it = m_Substitutes.erase(it);
        else
            ++it;
    }
}

int CEditorSong::RemoveTrackAssignment(int track, bool ask)
{
    if (track < 0 || track >= SONG_TRACKS)
        return 1;
    CEditorTrack& t = m_Tracks[track];
    RemoveSubstitutesOfTrack(track);
    if (t.m_pPart)
        t.m_pPart->ResetInputTable();
    t.Clear();
    SetModifiedFlag();
    if (ask) {
        CString text;
        if (t.m_pInstrument)
            text.Format("The track %d of the song was assigned to the part %d\nin the instrument %s %s.", track + 1,
                        t.m_PartIndex + 1, t.m_pInstrument->m_MakerName.GetString(),
                        t.m_pInstrument->m_ModelName.GetString());
        else
            text.Format("The track %d of the song was assigned to the part %d\nin the instrument.", track + 1,
                        t.m_PartIndex + 1);
        text += "\nDo you want to remove the assignment of track and part\nto re-use this part for other purposes?";
        if (SongBox(m_pApp, text, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 2;
    }
    t.AssignInstrument(-120, -1, false, nullptr);
    return 0;
}
