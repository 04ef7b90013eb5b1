/*
 * Keeps a fixed table of names that is allocated once and never resized, so storing a name only
 * copies bytes into its row. The rows, the list name and the writes of the count share one mutex,
 * while the count and the modified flag are atomics that can be read without it. Index checks come
 * before the lock, because the number of rows is constant.
 */
#include "app/arranger/CPerformanceNameList.h"

#include <cstring>

CPerformanceNameList::CPerformanceNameList() : m_Rows(new Row[PERFORMANCE_NAME_ROWS])
{
    Reset();
}

CPerformanceNameList::~CPerformanceNameList() = default;

void CPerformanceNameList::Reset()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Count.store(0, std::memory_order_release);
    m_Modified.store(0);
    m_ListName.Empty();
    std::memset(m_Rows.get(), 0, sizeof(Row) * PERFORMANCE_NAME_ROWS);
}

void CPerformanceNameList::Empty()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Count.load() > 0)
        m_Modified.store(1);
    m_Count.store(0, std::memory_order_release);
}

bool CPerformanceNameList::SetName(int index, const char* name)
{
    if (index < 0 || index >= PERFORMANCE_NAME_ROWS)
        return false;
    std::lock_guard<std::mutex> lock(m_Lock);
    char* row = m_Rows[index];
    // A name of 256 characters or more fills the row without a closing NUL, so readers must bound
    // their length as GetName does. A null name gives n = 0 and clears the row.
    const size_t n = name ? strnlen(name, PERFORMANCE_NAME_SIZE) : 0;
    std::memcpy(row, name ? name : "", n);
    std::memset(row + n, 0, PERFORMANCE_NAME_SIZE - n);
    // The count only rises here: row 5 stored in an empty list makes it 6, and row 2 after that
    // leaves it at 6.
    if (m_Count.load(std::memory_order_relaxed) < index + 1)
        m_Count.store(index + 1, std::memory_order_release);
    m_Modified.store(1);
    return true;
}

CString CPerformanceNameList::GetName(int index) const
{
    if (index < 0 || index >= PERFORMANCE_NAME_ROWS)
        return CString();
    std::lock_guard<std::mutex> lock(m_Lock);
    const char* row = m_Rows[index];
    return CString(row, static_cast<int>(strnlen(row, PERFORMANCE_NAME_SIZE)));
}

char CPerformanceNameList::GetFirstCharacter(int index) const
{
    if (index < 0 || index >= PERFORMANCE_NAME_ROWS)
        return 0;
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Rows[index][0];
}

CString CPerformanceNameList::GetListName() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_ListName;
}

void CPerformanceNameList::SetListName(const char* name)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_ListName = name;
}
