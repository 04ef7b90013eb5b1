// One event from the input (first byte the status, the rest its extended bytes) written as CSV,
// message-file and data lines, with data dumps recognised, into a stream that discards them.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "suite/Miruvo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    static FILE* sink = std::fopen("/dev/null", "w");
    if (!sink)
        return 0;
    CEventMIDI event;
    event.m_Status = data[0] >= 0x80 ? data[0] : 0xF0;
    event.m_Data1 = size > 1 ? data[1] & 0x7F : 0;
    event.m_Data2 = size > 2 ? data[2] : 0;
    event.m_UserData2 = 0x80 + (data[0] & 1);
    if (size > 1) {
        event.DataAllocate(static_cast<int>(size - 1));
        for (std::size_t i = 1; i < size; ++i)
            event.SetDataExtended(data[i], static_cast<int>(i - 1));
    }
    CTrackMIDI track;
    track.m_EventList.AddTail(event);
    CSongPara para;
    for (int mode : {0, 1, 2, 7}) {
        FILE* stream = sink;
        ExportEventASCII(&stream, -120, -1, -1, 0, 13, &event, mode ? nullptr : &para, &track, nullptr, mode != 1,
                         mode, true, true, true, mode == 7, false, 1);
    }
    return 0;
}
