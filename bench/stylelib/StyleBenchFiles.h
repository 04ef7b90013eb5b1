// The style file of the style benchmarks: 60 full patterns (5 parts x 12 divisions of section 0,
// 8 bars of 4/4 each), written next to the benchmark and removed with it.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

#include "stylelib/Zorvan.h"
#include "suite/Miruvo.h"
#include "tests/stylelib/StyleFileBuilder.h"

namespace stylebench {

constexpr int PATTERNS = 60;
constexpr int BARS = 8;

// Per bar: a controller and a pitch-wheel value on the beat, and sixteen notes of a sixteenth.
inline stylefile::Pattern FullPattern(int part, int slot)
{
    using namespace stylefile;
    Pattern p;
    p.part = part;
    p.slot = slot;
    p.length = BARS * 4 * RESOLUTION;
    for (int bar = 0; bar < BARS; ++bar) {
        p.blocks.push_back(Controller(0, 11, 100 - bar));
        p.blocks.push_back(PitchWheel(0, 0, 64));
        for (int n = 0; n < 16; ++n)
            p.blocks.push_back(Note(30, 36 + (bar * 16 + n) % 48, 100, 25));
    }
    return p;
}

// Both sections; section 0 full.
inline stylefile::StyleFile FullStyle()
{
    stylefile::StyleFile file = stylefile::TwoSections();
    for (int part = 0; part < 5; ++part)
        for (int slot = 0; slot < 12; ++slot)
            file.section0.patterns.push_back(FullPattern(part, slot));
    return file;
}

class StyleFileOnDisk {
public:
    explicit StyleFileOnDisk(const std::string& name) : m_Base(name + "-" + std::to_string(::getpid()))
    {
        stylefile::WriteBytes(m_Base + ".stl", FullStyle().Build());
    }
    ~StyleFileOnDisk()
    {
        std::remove((m_Base + ".stl").c_str());
        std::remove((m_Base + ".txt").c_str());
    }
    StyleFileOnDisk(const StyleFileOnDisk&) = delete;
    StyleFileOnDisk& operator=(const StyleFileOnDisk&) = delete;
    CString Path() const { return CString(m_Base.c_str()); }

private:
    std::string m_Base;
};

inline long long CountEvents(CStyleZorvan& style)
{
    long long events = 0;
    for (int k = 0; k < 5; ++k)
        for (int v = 0; v < 4; ++v)
            for (int c = 0; c < 3; ++c)
                if (CSongMIDI* song = style.GetSong(k, v, c))
                    for (const CTrackMIDI& track : song->m_Tracks)
                        events += track.m_EventList.GetCount();
    return events;
}

} // namespace stylebench
