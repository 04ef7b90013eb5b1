/*
 * Holds the tracks of a song and derives its sections from the meta events of the master track.
 * EvaluateMarkers walks that track once, turns ticks into bars with GetTicksPerBar and hands each
 * finished section to AddMarker, which grows the marker array through MarkerAlloc. The array is a
 * malloc block owned by the song, and m_MarkerCount is both its length and the number of entries
 * in use. An allocation failure while growing drops the whole array, so no partial list of
 * sections remains.
 */
#include "suite/CSongMIDI.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/base/MessageBox.h"

namespace {

constexpr int kSectionNameSize = 128;

// The marker stores bars as short; bar 40000 is stored as 32767 instead of wrapping to a negative
// number.
short ClampBar(long long bar)
{
    if (bar > SHRT_MAX)
        return SHRT_MAX;
    if (bar < SHRT_MIN)
        return SHRT_MIN;
    return static_cast<short>(bar);
}

} // namespace

CSongMIDI::CSongMIDI() : m_MarkerCount(0), m_Markers(nullptr), m_Modified(false)
{
    for (int i = 0; i < SONG_TRACKS; ++i)
        m_Tracks[i].m_Index = i;
}

CSongMIDI::~CSongMIDI()
{
    DeleteAllTracks(false);
    ReleaseMarkers();
}

CSongMIDI& CSongMIDI::operator=(const CSongMIDI& other)
{
    // Without this test ReleaseMarkers would free the markers that are to be copied.
    if (this == &other)
        return *this;
    m_Para = other.m_Para;
    m_Modified = other.m_Modified;
    m_FileName = other.m_FileName;
    m_PathName = other.m_PathName;
    ReleaseMarkers();
    if (other.m_Markers && other.m_MarkerCount > 0) {
        size_t bytes = sizeof(MIDI_MARKER_TYPE) * static_cast<size_t>(other.m_MarkerCount);
        m_Markers = static_cast<MIDI_MARKER_TYPE*>(std::malloc(bytes));
        // If malloc fails, the song is left with no markers and a count of 0, without a message.
        if (m_Markers) {
            std::memcpy(m_Markers, other.m_Markers, bytes);
            m_MarkerCount = other.m_MarkerCount;
        }
    }
    return *this;
}

void CSongMIDI::ReleaseMarkers()
{
    std::free(m_Markers);
    m_Markers = nullptr;
    m_MarkerCount = 0;
}

void CSongMIDI::Init()
{
    for (int i = 0; i < SONG_TRACKS; ++i)
        m_Tracks[i].m_Index = i;
    m_Modified = false;
    m_FileName.Empty();
    m_PathName.Empty();
    ReleaseMarkers();
}

// Without keepSetup every track gets index 0, so a song that is used further needs Init afterwards
// to number its tracks again.
void CSongMIDI::DeleteAllTracks(bool keepSetup)
{
    CTrackMIDI* tracks[SONG_TRACKS + 2];
    for (int i = 0; i < SONG_TRACKS; ++i)
        tracks[i] = &m_Tracks[i];
    tracks[SONG_TRACKS] = &m_MasterTrack;
    tracks[SONG_TRACKS + 1] = &m_SuiteTrack;
    for (CTrackMIDI* track : tracks) {
        track->m_EventList.RemoveAll();  // the events release their extended bytes
        track->m_PatchList.RemoveAll();
        track->m_Name.Empty();
        track->m_CachedPos = nullptr;
        if (!keepSetup) {
            track->m_Index = 0;
            track->m_Reference = -1;
            track->m_StyleLength = -1;
            track->m_StyleSize = -1;
            track->m_Channel = TRACK_CHANNEL_UNDEFINED;
        }
    }
}

// Only grows; a count that is not larger, including a negative one, succeeds without a change. New
// entries are zeroed and get -1 as both bars until AddMarker fills them.
int CSongMIDI::MarkerAlloc(int count)
{
    if (count <= m_MarkerCount)
        return 0;
    if (static_cast<size_t>(count) > SIZE_MAX / sizeof(MIDI_MARKER_TYPE)) {
        ReleaseMarkers();
        return 1;
    }
    size_t bytes = sizeof(MIDI_MARKER_TYPE) * static_cast<size_t>(count);
    auto* block = static_cast<MIDI_MARKER_TYPE*>(m_Markers ? std::realloc(m_Markers, bytes) : std::malloc(bytes));
    if (!block) {
        ReleaseMarkers();
        return 1;
    }
    for (int i = m_MarkerCount; i < count; ++i) {
        MIDI_MARKER_TYPE& m = block[i];
        std::memset(&m, 0, sizeof m);
        m.StartBar = -1;
        m.EndBar = -1;
    }
    m_Markers = block;
    m_MarkerCount = count;
    return 0;
}

int CSongMIDI::GetNumberEvents(int track) const
{
    return track >= 0 && track < SONG_TRACKS ? m_Tracks[track].m_EventList.GetCount() : 0;
}

int CSongMIDI::GetNumberPatches(int track) const
{
    return track >= 0 && track < SONG_TRACKS ? m_Tracks[track].m_PatchList.GetCount() : 0;
}

void CSongMIDI::GetParameter(CSongPara* out) const
{
    if (out)
        *out = m_Para;
}

void CSongMIDI::SetParameter(const CSongPara* para)
{
    if (para)
        m_Para = *para;
}

int CSongMIDI::GetTicksPerBar() const
{
    // Multiplied in 64 bits and then limited to the int range. A numerator of 4 with resolution
    // 480 gives 1920.
    long long ticks = static_cast<long long>(m_Para.m_Numerator) * m_Para.m_Resolution;
    if (ticks > INT_MAX)
        return INT_MAX;
    if (ticks < INT_MIN)
        return INT_MIN;
    return static_cast<int>(ticks);
}

int CSongMIDI::AddMarker(const char* name, int startBar, int endBar, const int* counts)
{
    if (MarkerAlloc(m_MarkerCount + 1) != 0)
        return 1;
    // MarkerAlloc has already raised the count, so the new entry is the last one.
    MIDI_MARKER_TYPE& m = m_Markers[m_MarkerCount - 1];
    size_t length = std::strlen(name);
    // Names of up to 24 characters fit whole. Longer ones keep their end: from 30 characters,
    // "..." is followed by characters 6 to 29, filling 28 bytes with the zero.
    if (length < 25)
        std::memcpy(m.Name, name, length + 1);
    else {
        std::memcpy(m.Name, "...", 3);
        std::memcpy(m.Name + 3, name + length - 24, 25);  // the last 24 characters and the zero
    }
    m.StartBar = ClampBar(startBar);
    m.EndBar = ClampBar(endBar);
    std::memcpy(m.EventCount, counts, sizeof m.EventCount);
    return 0;
}

int CSongMIDI::EvaluateMarkers()
{
    // Checked before the old markers are released: a song without a usable bar length returns 2
    // and keeps them, and the divisions below never see 0.
    const int ticksPerBar = GetTicksPerBar();
    if (ticksPerBar <= 0) {
        AfxMessageBox("Tempo information in MIDI file not valid");
        return 2;
    }
    ReleaseMarkers();

    char name[kSectionNameSize] = "";
    int startBar = -1;
    int counts[16] = {};
    bool open = false;  // a marker opened a section that no End of Track has closed
    int lastTicks = 0;
    for (POSITION pos = m_MasterTrack.m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = m_MasterTrack.m_EventList.GetNext(pos);
        int bar = e.m_Ticks / ticksPerBar;
        lastTicks = e.m_Ticks;
        if (e.m_Status >= 0x80 && e.m_Status <= 0xEF)
            ++counts[e.m_Status & 0x0F];
        if (e.m_Status != 0xFF)
            continue;
        // End of Track closes the current section. If no marker came before it, the section starts
        // at bar 0 under a default name.
        if (e.m_Data2 == 0x2F) {
            if (startBar < 0)
                startBar = 0;
            if (name[0] == '\0')
                std::strcpy(name, "Auto Detect");
            if (AddMarker(name, startBar, bar, counts) != 0) {
                AfxMessageBox("Memory Problems during the evaluation of the markers!");
                return 10;
            }
            open = false;
        } else if (e.m_Data2 == 0x06) {
            // A marker first closes the section before it, then starts its own. Until the first
            // marker startBar is -1, so nothing is stored for the bars ahead of it, and their
            // event counts are cleared below.
            if (startBar >= 0 && AddMarker(name, startBar, bar, counts) != 0) {
                AfxMessageBox("Memory Problems during the evaluation of the markers!");
                return 10;
            }
            int length = e.m_DataExtended && e.m_SizeDataExtended > 0 ? e.m_SizeDataExtended : 0;
            if (length > kSectionNameSize - 1)
                length = kSectionNameSize - 1;  // longer marker texts are cut
            if (length > 0)
                std::memcpy(name, e.m_DataExtended, static_cast<size_t>(length));
            // Marker texts arrive without a closing zero; the cut to 127 characters above leaves
            // room for it.
            name[length] = '\0';
            startBar = bar;
            std::memset(counts, 0, sizeof counts);
            open = true;
        }
    }
    // Songs read from files have no End of Track: the last section then ends with the bar in
    // which the master track's last event lies (at the bar line when the event is on it).
    if (open) {
        // Rounds up to the next bar line. With 1920 ticks per bar, a last event at 3840 gives bar
        // 2 and one at 3841 gives bar 3. The 64-bit sum avoids an overflow for late events.
        long long endBar = lastTicks >= 0 ? (static_cast<long long>(lastTicks) + ticksPerBar - 1) / ticksPerBar
                                          : lastTicks / ticksPerBar;
        // A marker that sits on the last bar line with nothing after it would span no bars and is
        // left out. If it was the only one, the function ends with result 1.
        if (endBar > startBar && AddMarker(name, startBar, static_cast<int>(endBar), counts) != 0) {
            AfxMessageBox("Memory Problems during the evaluation of the markers!");
            return 10;
        }
    }
    if (m_MarkerCount > 0)
        return 0;
    AfxMessageBox("No valid marker (as meta event) found in\nthe tracks of the MIDI file!\nCannot use this data!\n"
                  "Please check if the markers in the MIDI file\nare defined correctly (e.g. \"MAIN 1\", \"MAIN 2\",\n"
                  "\"INTRO 3\", \"ENDING 2\"etc) and try it again!");
    return 1;
}
