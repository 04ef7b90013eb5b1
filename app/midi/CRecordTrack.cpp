/*
 * Stores recorded events, sums up their channels and provides the lock for the capture tracks. No
 * track method takes that lock itself; callers hold it.
 */
#include "app/midi/CRecordTrack.h"

#include <new>

CRecordTrack::CRecordTrack()
{
    m_StyleLength = 0;
    m_StyleSize = 0;
}

int CRecordTrack::AppendEvent(const CEventMIDI* event)
{
    if (!event)
        return 1;
    try {
        m_EventList.AddTail(*event);
    } catch (const std::bad_alloc&) {
        // Lack of memory becomes a result code, so the exception does not reach the recording
        // thread.
        return 1;
    }
    return 0;
}

void CRecordTrack::Clear()
{
    m_EventList.RemoveAll();
    m_PatchList.RemoveAll();
    m_Name.Empty();
    // A position kept from the removed events would dangle.
    m_CachedPos = nullptr;
}

int CRecordTrack::DetermineChannel() const
{
    int channel = TRACK_CHANNEL_NO_DATA;
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = m_EventList.GetNext(pos);
        const int c = e.GetChannel();
        // Events without a channel do not count.
        if (c < 0)
            continue;
        if (channel == TRACK_CHANNEL_NO_DATA)
            channel = c;
        else if (channel != c)
            return TRACK_CHANNEL_SEVERAL;
    }
    return channel;
}

std::mutex& CaptureTrackLock()
{
    static std::mutex lock;
    return lock;
}
