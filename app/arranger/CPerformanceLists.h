// The Performance List Manager's lists. This holds what the application uses of them (the
// modified flag); the performance-list issue fills in the lists.
#pragma once

#include <atomic>

#include "platform/base/Types.h"

class CPerformanceLists {
public:
    CPerformanceLists() = default;
    ~CPerformanceLists() = default;
    CPerformanceLists(const CPerformanceLists&) = delete;
    CPerformanceLists& operator=(const CPerformanceLists&) = delete;

    bool IsModified() const { return m_Modified.load() != 0; }
    void SetModified(bool modified) { m_Modified.store(modified ? 1 : 0); }

private:
    std::atomic<BYTE> m_Modified{0};
};
