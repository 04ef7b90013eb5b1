// One track: a time-ordered list of events and a list of sound snapshots.
#pragma once

#include "platform/base/CList.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"
#include "suite/CEventMIDI.h"
#include "suite/CPatchMIDI.h"
#include "suite/MiruvoApi.h"

// m_Channel summary codes beside the channels 0-15.
constexpr unsigned char TRACK_CHANNEL_NO_DATA = 21;
constexpr unsigned char TRACK_CHANNEL_SEVERAL = 28;
constexpr unsigned char TRACK_CHANNEL_UNKNOWN = 32;
constexpr unsigned char TRACK_CHANNEL_UNDEFINED = 120;

constexpr int TRACK_BAR_ROWS = 32;
constexpr int TRACK_BAR_STATES = 12;

class MIRUVO_API CTrackMIDI {
public:
    CTrackMIDI();
    // Deep copies: every event with its own extended bytes; the position cache starts empty.
    CTrackMIDI(const CTrackMIDI& other);
    CTrackMIDI& operator=(const CTrackMIDI& other);
    ~CTrackMIDI();

    // Part 0: all events; otherwise those of that part or of every part (sub-channel 0).
    int GetNumberEvents(int part) const;
    // Part 0: all events; otherwise channel events of that part or of every part.
    int GetNumberChannelEvents(int part) const;
    POSITION GetFirstEventPos() const { return m_EventList.GetHeadPosition(); }
    // The event at pos goes to *event; the result is the next position (null after the tail).
    POSITION GetNextEventPtr(CEventMIDI** event, POSITION pos);

    // The inserts store a deep copy and give 0 (1 for a null event or no memory).
    // At the head; m_Modified unchanged.
    int PrependEvent(const CEventMIDI* event);
    // Before the first event with larger ticks, else at the tail.
    int InsertEventSorted(const CEventMIDI* event);
    // In time order from the tail; at equal ticks NOTE OFF (0x80) first, then other events, then
    // program changes (0xC0), then NOTE ON (0x90). The flag is not used.
    int InsertEventReverse(const CEventMIDI* event, bool unused);
    // From pos itself on, the end of the note: status 0x80 with the same note, or 0x90 with the
    // same note and velocity 0. 0 and the event in *noteOff, or 1 when none.
    int GetNoteOff(const CEventMIDI* noteOn, POSITION pos, CEventMIDI** noteOff);
    // Note extensions (0xF9) every 255 ticks of a note, and for length > 0 time extenders (0xF8)
    // in every gap above 255 ticks up to length.
    void StyleControlInsert(int length);
    // Removes every 0xF8 and 0xF9 event.
    void StyleControlRemove();

    int m_Index;
    int m_Reference;
    POSITION m_CachedPos;
    CString m_Name;
    int m_StyleLength;
    int m_StyleSize;
    int m_BarStates[TRACK_BAR_ROWS][TRACK_BAR_STATES];
    CList<CPatchMIDI> m_PatchList;
    CList<CEventMIDI> m_EventList;
    unsigned char m_Modified;
    unsigned char m_Channel;

private:
    int InsertCopy(POSITION before, const CEventMIDI& event);
};
