/*
 * Keeps a bounded list of file paths, newest first, in memory and copies it to and from numbered
 * profile entries; Load sets the bound that Add and Save follow.
 */
#include "app/application/RecentFileList.h"

#include <algorithm>

#include "platform/base/Files.h"
#include "platform/profile/Profile.h"

namespace {
constexpr const char* kSection = "Recent File List";
}

void CRecentFileList::Load(int size)
{
    m_Size = std::max(size, 0);
    m_Paths.clear();
    for (int i = 0; i < m_Size; ++i) {
        CString key;
        key.Format("File%d", i + 1);
        CString path = GetProfileString(kSection, key, "");
        if (!path.IsEmpty())
            m_Paths.push_back(path);
    }
}

void CRecentFileList::Save() const
{
    // All slots are written, the unused ones as empty text. Otherwise entries of an earlier,
    // longer list would come back with the next Load, which skips empty ones.
    for (int i = 0; i < m_Size; ++i) {
        CString key;
        key.Format("File%d", i + 1);
        WriteProfileString(kSection, key, i < GetCount() ? m_Paths[i].GetString() : "");
    }
}

void CRecentFileList::Add(const char* path)
{
    if (!path || !*path || m_Size == 0)
        return;
    CString entry(path);
    // Removing the path first keeps it unique: A, B, C with B added becomes B, A, C.
    m_Paths.erase(std::remove(m_Paths.begin(), m_Paths.end(), entry), m_Paths.end());
    m_Paths.insert(m_Paths.begin(), entry);
    if (GetCount() > m_Size)
        m_Paths.resize(m_Size);
}

CString CRecentFileList::Get(int index) const
{
    return index >= 0 && index < GetCount() ? m_Paths[index] : CString();
}

CString CRecentFileList::GetDisplayName(int index) const
{
    CString path = Get(index);
    int cut = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (IsPathSeparator(path[i]))
            cut = i;
    return cut < 0 ? path : path.Mid(cut + 1);
}
