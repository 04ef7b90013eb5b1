// The task states of the application and the table of what each state lets through.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

// 0 starting, 1 ready, 2 editor playback running, 3 editor playback starting, 4 editor playback
// stopping or pausing, 5 arranger playing in a THRU mode, 6 leaving an operation mode, 7 loading
// a performance, 8 receiving performances, 9 converting style files, 10 exporting performance
// data, 11 closing, 12 never set. Kept in CMiruvoApp::m_TaskState.
using TASK_STATE = std::int32_t;

constexpr int TASK_STARTING = 0;
constexpr int TASK_READY = 1;
constexpr int TASK_EDITOR_PLAYING = 2;
constexpr int TASK_EDITOR_STARTING = 3;
constexpr int TASK_EDITOR_STOPPING = 4;
constexpr int TASK_ARRANGER_PLAYING = 5;
constexpr int TASK_LEAVING_MODE = 6;
constexpr int TASK_LOADING_PERFORMANCE = 7;
constexpr int TASK_READING_PERFORMANCES = 8;
constexpr int TASK_TRANSFER = 9;
constexpr int TASK_EXPORTING = 10;
constexpr int TASK_CLOSING = 11;
constexpr int TaskStateCount = 13;

struct TASK_STATE_TYPE {
    std::int32_t State;  // equal to the index
    BYTE InputAllowed;   // received SysEx is taken in, processing threads handle what reaches them
    BYTE OutputAllowed;  // the output threads send
    BYTE Reserved[2];    // 1 only in state 1; no reader
};

extern const TASK_STATE_TYPE TaskStateTable[TaskStateCount];

inline bool IsValidTaskState(int state)
{
    return state >= 0 && state < TaskStateCount;
}
