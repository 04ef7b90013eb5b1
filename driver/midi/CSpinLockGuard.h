// A spin lock held for a scope; it may be dropped and taken again inside the scope (around calls
// into the USB stack), and is released at the end only when held.
#pragma once

#include "platform/kernel/Ke.h"

namespace tqmx {

class CSpinLockGuard {
public:
    explicit CSpinLockGuard(KSPIN_LOCK* lock, bool acquire = true) : m_Lock(lock)
    {
        if (acquire)
            Acquire();
    }
    ~CSpinLockGuard() { Release(); }
    CSpinLockGuard(const CSpinLockGuard&) = delete;
    CSpinLockGuard& operator=(const CSpinLockGuard&) = delete;

    void Acquire()
    {
        if (!m_Held) {
            m_Irql = KeAcquireSpinLockRaiseToDpc(m_Lock);
            m_Held = true;
        }
    }
    void Release()
    {
        if (m_Held) {
            m_Held = false;
            KeReleaseSpinLock(m_Lock, m_Irql);
        }
    }
    bool Held() const { return m_Held; }

private:
    KSPIN_LOCK* m_Lock;
    bool m_Held = false;
    KIRQL m_Irql = PASSIVE_LEVEL;
};

} // namespace tqmx
