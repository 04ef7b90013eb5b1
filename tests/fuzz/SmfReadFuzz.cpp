// Reads the input as a Standard MIDI File in each routing mode. A song read into the master track
// that the writer accepts must read back with the same master track.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/base/Files.h"
#include "platform/base/MessageBox.h"
#include "suite/Miruvo.h"

namespace {

std::string g_Folder;

void RemoveFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(g_Folder, ec);
}

void Setup()
{
    // Boxes are answered at once with their default button, silently.
    SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); });
    g_Folder = ExecutableDirectory().Str() + "/fuzz_smf_read." + std::to_string(::getpid());
    std::filesystem::create_directories(g_Folder);
    std::atexit(RemoveFolder);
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (Setup(), true);
    (void)ready;
    CString base((g_Folder + "/input").c_str());
    if (FILE* f = std::fopen((g_Folder + "/input.mid").c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    {
        CSongMIDI song;  // by chunk, with the repair of mixed channels
        if (song.Read(&base, 0, 0, false, 1) == 0)
            for (const CTrackMIDI& t : song.m_Tracks)
                if (!InTimeOrder(t))
                    __builtin_trap();
    }

    CSongMIDI song;
    if (song.Read(&base, 1, 0, false, 1) != 0)
        return 0;
    if (!InTimeOrder(song.m_MasterTrack))
        __builtin_trap();
    if (SysExSplitsAmbiguously(song.m_MasterTrack))
        return 0;
    CString copy((g_Folder + "/copy").c_str());
    if (song.Write(&copy, 0, false) != 0)
        return 0;  // gaps of 2^28 ticks and more have no delta time
    CSongMIDI back;
    if (back.Read(&copy, 1, 0, false, 1) != 0 || !SameEvents(song.m_MasterTrack, back.m_MasterTrack))
        __builtin_trap();
    return 0;
}
