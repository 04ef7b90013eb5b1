// The names of the performances of a QL arranger's list as the arranger sent them over MIDI: one
// row per performance number (0 to 998) and the name of the list.
//
// Threads: the arranger's processing thread writes the names while the user-interface thread reads
// them. A row is written and read under the list's lock; the count is published after the row it
// counts, so that a reader sees at worst a shorter list.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/base/CString.h"
#include "platform/base/Types.h"

constexpr int PERFORMANCE_NAME_ROWS = 999;
constexpr int PERFORMANCE_NAME_SIZE = 256;

class CPerformanceNameList {
public:
    CPerformanceNameList();
    ~CPerformanceNameList();
    CPerformanceNameList(const CPerformanceNameList&) = delete;
    CPerformanceNameList& operator=(const CPerformanceNameList&) = delete;

    // Count 0, not modified, no list name, every row zeroed.
    void Reset();
    // Count 0; modified when there were names.
    void Empty();
    // The number of names: the highest row received + 1.
    int GetCount() const { return m_Count.load(std::memory_order_acquire); }
    // Stores the name in row index (at most 256 characters, NUL-padded after a shorter one) and
    // raises the count to index + 1 when below; marks the list modified. A row outside 0 to 998
    // changes nothing (false).
    bool SetName(int index, const char* name);
    // The name of row index (read up to 256 characters); empty outside the rows.
    CString GetName(int index) const;
    // The first character of row index; 0 outside the rows or for an empty row.
    char GetFirstCharacter(int index) const;
    CString GetListName() const;
    void SetListName(const char* name);
    bool IsModified() const { return m_Modified.load() != 0; }
    void SetModified(bool modified) { m_Modified.store(modified ? 1 : 0); }

private:
    using Row = char[PERFORMANCE_NAME_SIZE];

    mutable std::mutex m_Lock;
    std::atomic<BYTE> m_Modified{0};
    CString m_ListName;
    std::atomic<int> m_Count{0};
    std::unique_ptr<Row[]> m_Rows;
};
