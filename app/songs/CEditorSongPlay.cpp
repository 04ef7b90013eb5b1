// CEditorSong: what the playback thread uses of the workspace.
#include "app/songs/CEditorSong.h"

double CEditorSong::GetTicksPerMs(const int* tempo) const
{
    const int t = tempo ? *tempo : m_Para.m_Tempo;
    return static_cast<double>(m_Para.m_Resolution) * t / 60000.0;
}

void CEditorSong::RewindTracks(int soloTrack)
{
    const bool solo = soloTrack >= 0 && soloTrack < SONG_TRACKS;
    m_ControlTrack.Rewind();
    m_ControlTrack.m_NextTick = m_ControlTrack.HasEvents() && !solo ? 0 : TRACK_NOTHING_DUE;
    for (int i = 0; i < SONG_TRACKS; ++i) {
        CEditorTrack& track = m_Tracks[i];
        track.Rewind();
        track.m_NextTick = track.HasEvents() && (!solo || i == soloTrack) ? 0 : TRACK_NOTHING_DUE;
    }
}

void CEditorSong::ChaseTo(int position, int soloTrack)
{
    m_ControlTrack.Chase(position);
    for (CEditorTrack& track : m_Tracks)
        track.Chase(position);
    // The next-event ticks as a rewind sets them: the cursors stay where the chase left them.
    const bool solo = soloTrack >= 0 && soloTrack < SONG_TRACKS;
    m_ControlTrack.m_NextTick = m_ControlTrack.HasEvents() && !solo ? 0 : TRACK_NOTHING_DUE;
    for (int i = 0; i < SONG_TRACKS; ++i) {
        CEditorTrack& track = m_Tracks[i];
        track.m_NextTick = track.HasEvents() && (!solo || i == soloTrack) ? 0 : TRACK_NOTHING_DUE;
    }
}

bool CEditorSong::SendDueEvents(const int* position, const int* filter, const int* usedTrackCount, int* pendingCount,
                                int* nextTick)
{
    const int p = position ? *position : 0;
    const int f = filter ? *filter : 0;
    int pending = 0;
    int next = TRACK_NOTHING_DUE;

    if (m_ControlTrack.m_NextTick < p) {
        const int all = 0;
        if (m_ControlTrack.SendDueEvents(&p, false, &all, &next))
            ++pending;
    } else if (m_ControlTrack.m_NextTick < next) {
        next = m_ControlTrack.m_NextTick;  // not pending, but the loop wakes for it
    }
    const int used = usedTrackCount ? *usedTrackCount : 0;
    for (int i = 0; i < used && i < SONG_TRACKS; ++i) {
        CEditorTrack& track = m_Tracks[i];
        if (track.m_NextTick >= p) {
            if (track.m_NextTick >= 0) {
                ++pending;
                if (track.m_NextTick < next)
                    next = track.m_NextTick;
            }
            continue;
        }
        // A track that has sent its last event still takes part: playing ends by stop or pause
        // while the song has a used track.
        if (track.SendDueEvents(&p, track.IsMuted(), &f, &next) || track.m_NextTick >= 0)
            ++pending;
    }
    if (pendingCount)
        *pendingCount = pending;
    if (nextTick)
        *nextTick = next;
    return pending > 0;
}

void CEditorSong::SendSoundOffAll()
{
    for (CEditorTrack& track : m_Tracks)
        track.SendSoundOff();
}
