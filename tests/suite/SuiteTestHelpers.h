// Small helpers of the MIRUVO tests.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <csignal>

#include <sys/resource.h>

#include "suite/Miruvo.h"
#include "tests/support/TempFolder.h"

// While it lives, no file of the process grows beyond bytes: writes beyond fail as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_Old);
        m_OldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_Old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_Old);
        std::signal(SIGXFSZ, m_OldSignal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_Old{};
    void (*m_OldSignal)(int) = SIG_DFL;
};

inline CEventMIDI MakeEvent(int ticks, unsigned char status, unsigned char data1 = 0, unsigned char data2 = 0)
{
    CEventMIDI e;
    e.m_Ticks = ticks;
    e.m_Status = status;
    e.m_Data1 = data1;
    e.m_Data2 = data2;
    return e;
}

// A meta event (or, with status 0xF0, a SysEx) with its payload as extended bytes.
inline CEventMIDI MakeExtended(int ticks, unsigned char status, unsigned char type, const std::string& payload)
{
    CEventMIDI e = MakeEvent(ticks, status, 0, type);
    e.DataAllocate(static_cast<int>(payload.size()));
    for (size_t i = 0; i < payload.size(); ++i)
        e.SetDataExtended(static_cast<unsigned char>(payload[i]), static_cast<int>(i));
    return e;
}

inline std::string Extended(const CDataMIDI& e)
{
    if (!e.m_DataExtended || e.m_SizeDataExtended <= 0)
        return {};
    return std::string(reinterpret_cast<const char*>(e.m_DataExtended), static_cast<size_t>(e.m_SizeDataExtended));
}

// (ticks, status) of every event of a track, in list order.
inline std::vector<std::pair<int, int>> Events(const CTrackMIDI& track)
{
    std::vector<std::pair<int, int>> out;
    for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = track.m_EventList.GetNext(pos);
        out.emplace_back(e.m_Ticks, e.m_Status);
    }
    return out;
}

// What write puts into a stream, as text.
inline std::string Captured(const std::function<void(FILE*)>& write)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buffer, &size);
    write(f);
    std::fclose(f);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}
