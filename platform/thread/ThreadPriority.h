// The system's side of a thread priority. The values of the THREAD_PRIORITY_ constants and the
// numbers between them: up to THREAD_PRIORITY_HIGHEST a nice value; above it (3 to 15, time-critical
// 15) real-time scheduling at that real-time priority, within the user's real-time limit
// (RLIMIT_RTPRIO, as the audio group grants it). Where real-time scheduling is refused, such a
// thread stays time-shared (nice -10 or -15 where the user may set it), and one log line says so.
// A thread that sets highest or above for itself gets 1 us of timer slack (its timed waits end on
// time), the usual slack again below. A time-shared thread of highest priority or above gets the
// shortest slice the kernel grants (0.1 ms), so that it runs at once when woken; below, the usual
// slice.
#pragma once

#include <cstdint>

// The real-time priority a priority value asks for (0: none, the thread is time-shared).
int ThreadRealTimePriority(int priority);
// The nice value of a time-shared priority value.
int ThreadNiceValue(int priority);
// Applies a priority to the thread of system id tid. True when it runs with real-time scheduling.
bool ThreadApplyPriority(int tid, int priority);
// Switches real-time scheduling off (false) or on for later calls (from the environment:
// VEXA_REALTIME=0 switches it off).
void ThreadAllowRealTime(bool allowed);
// How often the calling thread lost its processor to another thread of this machine while it could
// run (the system's involuntary context switches); 0 where the system does not tell. A pause of the
// whole machine, such as a virtual machine held by its host, is not counted.
std::uint64_t ThreadInvoluntarySwitches();
