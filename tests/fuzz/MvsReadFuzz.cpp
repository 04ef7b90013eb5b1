// Reads the input as a suite song file (*.mvs) into the song workspace. A song read must have its
// tracks in time order, and one written again must read back with the same tracks.
#include <cstdint>
#include <string>

#include "app/songs/CEditorSong.h"
#include "platform/base/MessageBox.h"
#include "tests/support/TempFolder.h"

namespace {

// Larger inputs only take longer: every count and length of the format fits far below this.
constexpr size_t kMaxInput = size_t{1} << 16;

bool InTimeOrder(const CTrackMIDI& track)
{
    int previous = INT32_MIN;
    for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = track.m_EventList.GetNext(pos);
        if (e.m_Ticks < previous)
            return false;
        previous = e.m_Ticks;
    }
    return true;
}

// The writer cuts SysEx into packets of 124 bytes and the reader ends a message at a packet whose
// last byte is F7: a body with F7 inside cannot come back whole.
bool HasInnerF7(const CTrackMIDI& track)
{
    for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = track.m_EventList.GetNext(pos);
        if (e.m_Status == 0xF0)
            for (int i = 0; i + 1 < e.m_SizeDataExtended; ++i)
                if (e.m_DataExtended[i] == 0xF7)
                    return true;
    }
    return false;
}

bool IsNameEvent(const CEventMIDI& e)
{
    return e.m_Status == 0xFF && e.m_Data2 == 0x03;
}

// The same name and the same events besides the name's: the writer writes a track's name once at
// its start (none for an empty one), wherever the events that made it stood.
bool SameEvents(const CTrackMIDI& a, const CTrackMIDI& b)
{
    if (a.m_Name != b.m_Name)
        return false;
    POSITION pa = a.m_EventList.GetHeadPosition();
    POSITION pb = b.m_EventList.GetHeadPosition();
    for (;;) {
        const CEventMIDI* x = nullptr;
        const CEventMIDI* y = nullptr;
        while (pa && !x)
            if (const CEventMIDI& e = a.m_EventList.GetNext(pa); !IsNameEvent(e))
                x = &e;
        while (pb && !y)
            if (const CEventMIDI& e = b.m_EventList.GetNext(pb); !IsNameEvent(e))
                y = &e;
        if (!x || !y)
            return !x && !y;
        if (x->m_Ticks != y->m_Ticks || x->m_Status != y->m_Status || x->m_Data1 != y->m_Data1 ||
            x->m_Data2 != y->m_Data2)
            return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        // Boxes are answered at once with their default button (overwrite: yes), silently.
        SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); });
        return true;
    }();
    (void)quiet;
    static TempFolder folderOfRun("mvs");  // removed when the run ends
    TempFolder* folder = &folderOfRun;
    if (size > kMaxInput)
        return 0;
    const std::string base = folder->File("input");
    if (!WriteWholeFile(base + ".mvs", std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    CEditorSong song;
    if (song.ReadOwnSongFile(base.c_str()) != 0)
        return 0;
    for (const CEditorTrack& track : song.m_Tracks)
        if (!InTimeOrder(track))
            __builtin_trap();

    // A song that the writer accepts comes back whole: each track at its place. Only songs whose
    // tracks keep one channel each (the reader splits mixed ones) and whose events the writer keeps
    // are compared.
    for (const CEditorTrack& track : song.m_Tracks)
        if (track.DetermineChannel() == TRACK_CHANNEL_SEVERAL || HasInnerF7(track))
            return 0;
    const std::string copy = folder->File("copy");
    if (song.WriteOwnSongFile(copy.c_str()) != 0)
        return 0;
    CEditorSong again;
    if (again.ReadOwnSongFile(copy.c_str()) != 0)
        __builtin_trap();
    for (int i = 1; i < SONG_TRACKS; ++i)
        if (!SameEvents(song.m_Tracks[i], again.m_Tracks[i]))
            __builtin_trap();
    return 0;
}
