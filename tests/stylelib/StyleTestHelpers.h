// Helpers of the style library's tests: reading built files, the events of a track.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "platform/base/MessageBox.h"
#include "stylelib/Zorvan.h"
#include "suite/Miruvo.h"
#include "tests/stylelib/StyleFileBuilder.h"
#include "tests/support/TempFolder.h"

struct Ev {
    int ticks;
    int status;
    int data1;
    int data2;
    bool operator==(const Ev& o) const
    {
        return ticks == o.ticks && status == o.status && data1 == o.data1 && data2 == o.data2;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Ev& e)
{
    return os << "{" << e.ticks << ", 0x" << std::hex << e.status << std::dec << ", " << e.data1 << ", " << e.data2 << "}";
}

inline std::vector<Ev> TrackEvents(const CTrackMIDI& track)
{
    std::vector<Ev> out;
    for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = track.m_EventList.GetNext(pos);
        out.push_back({e.m_Ticks, e.m_Status, e.m_Data1, e.m_Data2});
    }
    return out;
}

// The events of a track without the control events that a read without dump leaves (0xF8, 0xF9).
inline std::vector<Ev> PlainEvents(const CTrackMIDI& track)
{
    std::vector<Ev> out;
    for (const Ev& e : TrackEvents(track))
        if (e.status != 0xF8 && e.status != 0xF9)
            out.push_back(e);
    return out;
}

// Reads the bytes from memory as the file "<folder>/<name>.stl" (not written): messages, dump and
// rule logs are named after it.
inline int ReadBytes(CStyleZorvan& style, const TempFolder& folder, const stylefile::Bytes& bytes,
                     bool dump = false, bool headerOnly = false, const char* logBase = nullptr,
                     const std::string& name = "style")
{
    CString path(folder.File(name).c_str());
    CString logs(logBase ? logBase : "");
    bool flag = true;
    return style.ReadMemory(bytes.data(), bytes.size(), &path, dump, &flag, logBase ? &logs : nullptr, headerOnly);
}

// Writes the bytes as "<folder>/<name>.stl" and reads the file.
inline int ReadBytesFromFile(CStyleZorvan& style, const TempFolder& folder, const stylefile::Bytes& bytes,
                             bool dump = false, bool headerOnly = false, const char* logBase = nullptr,
                             const std::string& name = "style")
{
    std::string base = folder.File(name);
    if (!stylefile::WriteBytes(base + ".stl", bytes))
        return -1000;
    CString path(base.c_str());
    CString logs(logBase ? logBase : "");
    bool flag = true;
    return style.ReadFile(&path, dump, &flag, logBase ? &logs : nullptr, headerOnly);
}

// The track of a style part in a grid slot given by its division slot (0-17).
inline CTrackMIDI* PartTrack(CStyleZorvan& style, int slot, int chord, int part)
{
    static const int kind[18] = {0, 1, 1, 4, 3, 2, 0, 1, 1, 4, 3, 2, 0, 4, 3, 2, 0, 2};
    static const int variation[18] = {2, 0, 2, 0, 0, 2, 3, 1, 3, 2, 2, 3, 0, 1, 1, 0, 1, 1};
    CSongMIDI* song = style.GetSong(kind[slot], variation[slot], chord);
    return song ? &song->m_Tracks[PART_INDEX_STYLE[part]] : nullptr;
}

// Adds an event to a track in time order.
inline void AddEvent(CTrackMIDI* track, int ticks, int status, int data1, int data2)
{
    CEventMIDI e;
    e.m_Ticks = ticks;
    e.SetData(static_cast<unsigned char>(status), static_cast<unsigned char>(data1), static_cast<unsigned char>(data2));
    track->InsertEventReverse(&e, false);
}

// A NOTE ON and its NOTE OFF duration ticks later.
inline void AddNote(CTrackMIDI* track, int ticks, int key, int velocity, int duration)
{
    AddEvent(track, ticks, 0x90, key, velocity);
    AddEvent(track, ticks + duration, 0x80, key, 0);
}

inline bool AnyBoxContains(const ScriptedMessageBoxes& boxes, const std::string& text)
{
    for (const auto& box : boxes.Shown())
        if (box.text.find(text) != std::string::npos)
            return true;
    return false;
}
