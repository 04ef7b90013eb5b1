/*
 * Keeps one track's events in time order and copies, searches and changes that list. The two
 * sorted inserts differ at equal ticks: one puts the new event behind its equals, the other ranks
 * it by status. StyleControlInsert uses the note search and the first of these inserts to spread
 * filler events over long stretches, and StyleControlRemove takes them out again. Whatever changes
 * the event list also drops the cached position, which could otherwise point to a removed node.
 */
#include "suite/CTrackMIDI.h"

#include <algorithm>
#include <new>

namespace {

// The event list's blocks grow with it up to this many events: a long track (a file read) takes
// few large blocks, a short one small ones.
constexpr int kEventBlockMax = 1 << 16;

// At equal ticks, whether an event of status next may stand behind one of status prev.
bool MayFollow(unsigned char next, unsigned char prev)
{
    // A false answer sends InsertEventReverse one event further towards the head. A new 0xC0 steps
    // over a 0x90 of the same tick, so the program changes before the note starts.
    switch (next) {
    case 0x80:
        return prev < 0x90;
    case 0x90:
        return true;
    case 0xC0:
        return prev != 0x90;
    default:
        return prev != 0x90 && prev != 0xC0;
    }
}

bool EndsNote(const CEventMIDI& event, unsigned char note)
{
    return event.m_Data1 == note && (event.m_Status == 0x80 || (event.m_Status == 0x90 && event.m_Data2 == 0));
}

} // namespace

CTrackMIDI::CTrackMIDI()
    : m_Index(0), m_Reference(-1), m_CachedPos(nullptr), m_StyleLength(-1), m_StyleSize(-1), m_BarStates{},
      m_PatchList(10), m_EventList(10, kEventBlockMax), m_Modified(0), m_Channel(TRACK_CHANNEL_UNDEFINED)
{
}

// Starts from a constructed track, because operator= empties both lists before it fills them.
CTrackMIDI::CTrackMIDI(const CTrackMIDI& other) : CTrackMIDI()
{
    *this = other;
}

CTrackMIDI& CTrackMIDI::operator=(const CTrackMIDI& other)
{
    // Without this test RemoveAll would empty the source as well.
    if (this == &other)
        return *this;
    m_EventList.RemoveAll();
    m_PatchList.RemoveAll();
    m_Index = other.m_Index;
    m_Reference = other.m_Reference;
    m_CachedPos = nullptr;
    m_Name = other.m_Name;
    m_StyleLength = other.m_StyleLength;
    m_StyleSize = other.m_StyleSize;
    std::copy(&other.m_BarStates[0][0], &other.m_BarStates[0][0] + TRACK_BAR_ROWS * TRACK_BAR_STATES, &m_BarStates[0][0]);
    for (POSITION pos = other.m_PatchList.GetHeadPosition(); pos;)
        m_PatchList.AddTail(other.m_PatchList.GetNext(pos));
    for (POSITION pos = other.m_EventList.GetHeadPosition(); pos;)
        m_EventList.AddTail(other.m_EventList.GetNext(pos));
    m_Modified = other.m_Modified;
    m_Channel = other.m_Channel;
    return *this;
}

CTrackMIDI::~CTrackMIDI() = default;

int CTrackMIDI::GetNumberEvents(int part) const
{
    if (part == 0)
        return m_EventList.GetCount();
    int n = 0;
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = m_EventList.GetNext(pos);
        // An event with sub-channel 0 counts for each part, so the counts of the parts can add up
        // to more than the list holds.
        if (e.m_SubChannel == 0 || e.m_SubChannel == part)
            ++n;
    }
    return n;
}

int CTrackMIDI::GetNumberChannelEvents(int part) const
{
    if (part == 0)
        return m_EventList.GetCount();
    int n = 0;
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = m_EventList.GetNext(pos);
        if (e.m_Status < 0xF0 && (e.m_SubChannel == 0 || e.m_SubChannel == part))
            ++n;
    }
    return n;
}

POSITION CTrackMIDI::GetNextEventPtr(CEventMIDI** event, POSITION pos)
{
    if (!pos)
        return nullptr;
    CEventMIDI& e = m_EventList.GetNext(pos);
    if (event)
        *event = &e;
    return pos;
}

int CTrackMIDI::InsertCopy(POSITION before, const CEventMIDI& event)
{
    try {
        if (before)
            m_EventList.InsertBefore(before, event);
        else
            m_EventList.AddTail(event);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    m_CachedPos = nullptr;
    return 0;
}

int CTrackMIDI::PrependEvent(const CEventMIDI* event)
{
    if (!event)
        return 1;
    // The ticks are not compared, so the caller has to keep the time order. In an empty list the
    // head position is null and the event is appended, which comes to the same.
    return InsertCopy(m_EventList.GetHeadPosition(), *event);
}

int CTrackMIDI::InsertEventSorted(const CEventMIDI* event)
{
    if (!event)
        return 1;
    POSITION before = nullptr;
    // The list is kept in time order: an event not earlier than the tail is appended at once.
    if (m_EventList.m_pNodeTail && m_EventList.GetTail().m_Ticks > event->m_Ticks) {
        for (POSITION pos = m_EventList.GetHeadPosition(); pos; m_EventList.GetNext(pos)) {
            // Strictly larger, so a new event lands behind those of its own tick: 10 put into 0,
            // 10, 10, 20 goes before the 20.
            if (m_EventList.GetAt(pos).m_Ticks > event->m_Ticks) {
                before = pos;
                break;
            }
        }
    }
    int result = InsertCopy(before, *event);
    if (result == 0)
        m_Modified = 1;
    return result;
}

int CTrackMIDI::InsertEventReverse(const CEventMIDI* event, bool)
{
    if (!event)
        return 1;
    POSITION after = nullptr;
    for (POSITION pos = m_EventList.GetTailPosition(); pos;) {
        POSITION here = pos;
        const CEventMIDI& e = m_EventList.GetPrev(pos);
        if (e.m_Ticks < event->m_Ticks || (e.m_Ticks == event->m_Ticks && MayFollow(event->m_Status, e.m_Status))) {
            after = here;
            break;
        }
    }
    int result;
    try {
        if (after)
            m_EventList.InsertAfter(after, *event);
        else
            m_EventList.AddHead(*event);
        result = 0;
    } catch (const std::bad_alloc&) {
        result = 1;
    }
    if (result == 0) {
        m_CachedPos = nullptr;
        m_Modified = 1;
    }
    return result;
}

int CTrackMIDI::GetNoteOff(const CEventMIDI* noteOn, POSITION pos, CEventMIDI** noteOff)
{
    if (!noteOn)
        return 1;
    while (pos) {
        CEventMIDI& e = m_EventList.GetNext(pos);
        // Neither ticks nor sub-channel are compared: the first matching event from pos on ends
        // the note, so a caller passes the position behind the note on.
        if (EndsNote(e, noteOn->m_Data1)) {
            if (noteOff)
                *noteOff = &e;
            return 0;
        }
    }
    return 1;
}

void CTrackMIDI::StyleControlInsert(int length)
{
    constexpr long long step = 255;
    CEventMIDI filler;

    // Note extensions, every 255 ticks of each note's length.
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& note = m_EventList.GetNext(pos);
        if (note.m_Status != 0x90)
            continue;
        long long start = note.m_Ticks;
        unsigned char key = note.m_Data1;
        unsigned char velocity = note.m_Data2;
        CEventMIDI* end = nullptr;
        // A note without an end counts as length 0 and gets no extension. One from 100 to 700 gets
        // two, at 355 and 610, as 3 * 255 is not below 600. The walk meets them later and skips
        // them by their status.
        long long stop = GetNoteOff(&note, pos, &end) == 0 ? end->m_Ticks : start;
        for (long long k = 1; step * k < stop - start; ++k) {
            filler.m_Status = 0xF9;
            filler.m_Data1 = key;
            filler.m_Data2 = static_cast<unsigned char>(velocity + 128);
            filler.m_Ticks = static_cast<int>(start + step * k);
            InsertEventSorted(&filler);
        }
    }

    // Time extenders in every gap above 255 ticks between the events (NOTE OFFs not counted).
    if (length > 0) {
        // The extensions added above count as events here, so a long note already divides its gap.
        // Between events at 0 and 600, extenders go to 255 with the value 255 and to 510 with 600
        // - 510 = 90. They land before the event just taken, so this walk does not meet them.
        long long t = 0;
        POSITION pos = m_EventList.GetHeadPosition();
        while (t < length) {
            long long u = length;
            if (pos) {
                const CEventMIDI& e = m_EventList.GetNext(pos);
                if (e.m_Status == 0x80)
                    continue;
                u = e.m_Ticks;
            }
            for (long long k = 1; step * k < u - t; ++k) {
                filler.m_Status = 0xF8;
                filler.m_Data1 = 0xFF;
                filler.m_Data2 = static_cast<unsigned char>(std::min(step, u - t - step * k));
                filler.m_Ticks = static_cast<int>(t + step * k);
                InsertEventSorted(&filler);
            }
            t = u;
        }
    }
    m_CachedPos = nullptr;
    m_Modified = 1;
}

void CTrackMIDI::StyleControlRemove()
{
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        // GetNext has to move on first, since RemoveAt takes away the node at here.
        POSITION here = pos;
        const CEventMIDI& e = m_EventList.GetNext(pos);
        if (e.m_Status == 0xF8 || e.m_Status == 0xF9)
            m_EventList.RemoveAt(here);
    }
    m_CachedPos = nullptr;
    m_Modified = 1;
}
