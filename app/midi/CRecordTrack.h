// A track that collects recorded MIDI traffic: the suite's track with appending, clearing and the
// channel summary. The instruments record their MIDI IN and OUT into two of them; the song
// workspace's tracks build on it.
#pragma once

#include <mutex>

#include "suite/CTrackMIDI.h"

class CRecordTrack : public CTrackMIDI {
public:
    CRecordTrack();

    // Appends a copy of the event; 0, or 1 for a null event or no memory.
    int AppendEvent(const CEventMIDI* event);
    // Empties the events, the snapshots and the name.
    void Clear();
    bool HasEvents() const { return !m_EventList.IsEmpty(); }
    // 21 without channel events, the channel when all share one, 28 for several.
    int DetermineChannel() const;
};

// The lock of the capture tracks (the instruments' IN and OUT recording tracks) between the
// processing threads that append and the user-interface thread that shows, saves or clears them.
std::mutex& CaptureTrackLock();
