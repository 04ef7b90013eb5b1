// What the tests of the traffic logs see of the writer: the threads that wrote to a log file, a
// writer held up at its first write (as by a disk that blocks), and the writer's bounds for the
// time of a test. One probe at a time.
#pragma once

#include <atomic>
#include <mutex>
#include <set>

#include "app/instruments/TrafficLogWriter.h"
#include "platform/thread/CEvent.h"

class TrafficLogProbe {
public:
    // holdFirstWrite: the writer waits at its first write until Release.
    explicit TrafficLogProbe(bool holdFirstWrite = false) : m_Hold(holdFirstWrite)
    {
        s_Probe.store(this);
        m_PreviousHook = TrafficLogSetWriteHook(&Hook);
    }
    ~TrafficLogProbe()
    {
        Release();
        TrafficLogSetWriteHook(m_PreviousHook);
        if (m_SlotWaitBoundSet)
            TrafficLogSetSlotWaitBound(m_SlotWaitBound);
        if (m_PendingMaxSet)
            TrafficLogSetPendingMax(m_PendingMax);
        s_Probe.store(nullptr);
    }
    TrafficLogProbe(const TrafficLogProbe&) = delete;
    TrafficLogProbe& operator=(const TrafficLogProbe&) = delete;

    // The ids of the threads that wrote so far.
    std::set<DWORD> Writers() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Writers;
    }
    // Whether the writer waits at its first write (within 10 s).
    bool WaitHeld() { return WaitForSingleObject(&m_Held, 10000) == WAIT_OBJECT_0; }
    void Release() { m_Released.SetEvent(); }
    // Bounds for the time of the probe.
    void SetSlotWaitBound(DWORD milliseconds)
    {
        DWORD previous = TrafficLogSetSlotWaitBound(milliseconds);
        if (!m_SlotWaitBoundSet) {
            m_SlotWaitBound = previous;
            m_SlotWaitBoundSet = true;
        }
    }
    void SetPendingMax(DWORD lines)
    {
        DWORD previous = TrafficLogSetPendingMax(lines);
        if (!m_PendingMaxSet) {
            m_PendingMax = previous;
            m_PendingMaxSet = true;
        }
    }

private:
    static void Hook(DWORD threadId)
    {
        TrafficLogProbe* probe = s_Probe.load();
        if (!probe)
            return;
        bool first;
        {
            std::lock_guard<std::mutex> lock(probe->m_Lock);
            first = probe->m_Writers.empty();
            probe->m_Writers.insert(threadId);
        }
        if (first && probe->m_Hold) {
            probe->m_Held.SetEvent();
            WaitForSingleObject(&probe->m_Released, 10000);
        }
    }

    static inline std::atomic<TrafficLogProbe*> s_Probe{nullptr};
    const bool m_Hold;
    mutable std::mutex m_Lock;
    std::set<DWORD> m_Writers;
    CEvent m_Held{true, false};
    CEvent m_Released{true, false};
    TrafficLogWriteHook m_PreviousHook = nullptr;
    DWORD m_SlotWaitBound = 0;
    bool m_SlotWaitBoundSet = false;
    DWORD m_PendingMax = 0;
    bool m_PendingMaxSet = false;
};
