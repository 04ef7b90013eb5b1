// Reads the input as a Standard MIDI File from memory in each routing mode. A song read into the
// master track whose master track the writer accepts must read back with the same master track.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/base/MessageBox.h"
#include "suite/Miruvo.h"

namespace {

// Larger inputs only take longer: every count and length of the format fits far below this.
constexpr size_t kMaxInput = size_t{1} << 16;

void Setup()
{
    // Boxes are answered at once with their default button, silently.
    SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); });
}

bool SameEvents(const CTrackMIDI& a, const CTrackMIDI& b)
{
    if (a.m_EventList.GetCount() != b.m_EventList.GetCount())
        return false;
    POSITION pa = a.m_EventList.GetHeadPosition();
    POSITION pb = b.m_EventList.GetHeadPosition();
    while (pa && pb) {
        const CEventMIDI& x = a.m_EventList.GetNext(pa);
        const CEventMIDI& y = b.m_EventList.GetNext(pb);
        if (x.m_Ticks != y.m_Ticks || x.m_Status != y.m_Status || x.m_Data1 != y.m_Data1 || x.m_Data2 != y.m_Data2 ||
            x.m_SubChannel != y.m_SubChannel || x.m_SizeDataExtended != y.m_SizeDataExtended)
            return false;
        for (int i = 0; i < x.m_SizeDataExtended; ++i)
            if (x.m_DataExtended[i] != y.m_DataExtended[i])
                return false;
    }
    return true;
}

// The writer cuts SysEx into packets of 124 bytes and the reader ends a message at a packet whose
// last byte is F7: a body with F7 at such a cut (no valid SysEx has) cannot come back whole.
bool SysExSplitsAmbiguously(const CTrackMIDI& track)
{
    for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = track.m_EventList.GetNext(pos);
        if (e.m_Status != 0xF0)
            continue;
        for (int end = 123; end < e.m_SizeDataExtended - 1; end += 124)
            if (e.m_DataExtended[end] == 0xF7)
                return true;
    }
    return false;
}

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

// The master track as a format-0 file in memory, written by the writer's track writer (which
// seeks back to fill in the length); false when the writer refuses the track or it does not fit.
bool WriteMasterTrack(CSongMIDI& song, std::vector<unsigned char>& buffer, size_t* length)
{
    FILE* out = fmemopen(buffer.data(), buffer.size(), "w+");
    if (!out)
        return false;
    const int division = song.m_Para.m_Resolution;
    const unsigned char header[14] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1,
                                      static_cast<unsigned char>(division >> 8), static_cast<unsigned char>(division)};
    std::fwrite(header, 1, sizeof header, out);
    bool written = song.WriteTrack(out, -1, nullptr) == 0;
    std::fflush(out);
    const long end = std::ftell(out);
    written = written && !std::ferror(out) && end > 0 && static_cast<size_t>(end) < buffer.size();
    std::fclose(out);
    *length = written ? static_cast<size_t>(end) : 0;
    return written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (Setup(), true);
    (void)ready;
    if (size > kMaxInput)
        return 0;
    {
        CSongMIDI song;  // by chunk, with the repair of mixed channels
        if (song.ReadMemory(data, size, 0, 1) == 0)
            for (const CTrackMIDI& t : song.m_Tracks)
                if (!InTimeOrder(t))
                    __builtin_trap();
    }

    CSongMIDI song;
    if (song.ReadMemory(data, size, 1, 1) != 0)
        return 0;
    if (!InTimeOrder(song.m_MasterTrack))
        __builtin_trap();
    if (SysExSplitsAmbiguously(song.m_MasterTrack))
        return 0;
    // Every input byte becomes at most a few output bytes (no running status, 4-byte deltas).
    static std::vector<unsigned char> buffer;
    buffer.resize(8 * size + 4096);
    size_t length = 0;
    if (WriteMasterTrack(song, buffer, &length)) {  // gaps of 2^28 ticks and more have no delta time
        CSongMIDI back;
        if (back.ReadMemory(buffer.data(), length, 1, 1) != 0 || !SameEvents(song.m_MasterTrack, back.m_MasterTrack))
            __builtin_trap();
    }
    return 0;
}
