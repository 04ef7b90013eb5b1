// The traffic-log writer: one thread that writes and flushes the IN and OUT traffic logs of every
// MIDI thread, so that no log file is written on a MIDI thread (it may run with real-time priority,
// and a write may block).
//
// A MIDI thread makes its log file itself (TrafficLogCreate; the save-file dialog may come first)
// and attaches it to its CTrafficLog, which hands the file to the writer. From then on the MIDI
// thread hands over lines: texts it has formatted (connection reports, markers: they allocate, and
// are never written on the message path) and messages, which allocate nothing: a message of up to
// three bytes travels in the thread message itself, a longer one in a slot of the log's message
// ring, and the writer formats its line. Every line is written and flushed in the order it was
// handed over. Close hands the file back: the writer writes what was handed over before, closes the
// file and then answers; Close waits (bounded) for the answer, so that a closed log is complete.
//
// A full ring: a burst of long messages that outruns the writer (it runs at normal priority) makes
// the MIDI thread wait for a slot, at most the slot wait bound (100 ms), so that a burst loses
// nothing; a writer that lets that wait run out is held up (a disk that blocks), and until it takes
// lines again long lines are dropped without waiting. Short lines are dropped while 4096 lines of
// the log wait, which bounds the writer's queue. Dropped lines are counted and reported at close.
//
// The writer runs while any log is attached: the first attach starts it, the close of the last
// ends it, so it starts and ends with the MIDI threads that log (their end closes their logs).
#pragma once

#include <cstdio>
#include <memory>

#include "app/instruments/TrafficLog.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

struct TRAFFIC_LOG_FILE;

// The logs attached at once, at most.
constexpr int TRAFFIC_LOG_MAX = 64;

// The MIDI thread's side of one traffic log; used only on that thread.
class CTrafficLog {
public:
    CTrafficLog() = default;
    ~CTrafficLog();
    CTrafficLog(const CTrafficLog&) = delete;
    CTrafficLog& operator=(const CTrafficLog&) = delete;

    // Hands an open file to the writer (started when none runs); an attached file is closed first.
    // False, and the file closed, when no writer takes it.
    bool Attach(FILE* file);
    bool IsOpen() const { return m_File != nullptr; }
    // A text, written as it is. Allocates: never on the message path.
    void WriteText(const CString& text);
    // The line of a message (TrafficLogMessageLine), stamped elapsed ms after the start. Allocates
    // nothing; a line the writer cannot take in time is dropped and counted.
    void WriteMessage(TrafficLogMessage kind, const BYTE* bytes, int length, DWORD elapsed, bool hexadecimal);
    // Every line handed over is written, then the file is closed; waits for that up to 5000 ms.
    void Close();
    // Lines dropped since the attach.
    DWORD Dropped() const;

private:
    void Drop();

    std::shared_ptr<TRAFFIC_LOG_FILE> m_File;
    DWORD m_Writer = 0;
    bool m_Stalled = false;  // the writer let a wait for a ring slot run out
};

// The bound of the wait for a ring slot (100 ms) and the lines of one log that may wait (4096);
// each returns the previous value.
DWORD TrafficLogSetSlotWaitBound(DWORD milliseconds);
DWORD TrafficLogSetPendingMax(DWORD lines);

// Called on the writing thread with its id before every write to a log file; null: none. For
// tests, which check where the files are written. Returns the previous hook.
using TrafficLogWriteHook = void (*)(DWORD threadId);
TrafficLogWriteHook TrafficLogSetWriteHook(TrafficLogWriteHook hook);
// Waits up to bound ms until the lines handed over before the call have been written. True when
// they have, or when no writer runs.
bool TrafficLogWriterSync(DWORD bound);
// The writer thread's id; 0 while none runs.
DWORD TrafficLogWriterThreadId();
