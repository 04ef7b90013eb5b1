// The recent-file list: the last files opened, newest first, kept in the profile (section
// "Recent File List", "File1" ...).
#pragma once

#include <vector>

#include "platform/base/CString.h"

class CRecentFileList {
public:
    // Reads the list (at most size entries).
    void Load(int size);
    void Save() const;
    // Puts the path first (an entry of the same path moves up); the oldest beyond the size goes.
    void Add(const char* path);
    int GetCount() const { return static_cast<int>(m_Paths.size()); }
    // Entry n, or an empty text beyond the list.
    CString Get(int index) const;
    // The name shown in a menu: the file's name without its folder.
    CString GetDisplayName(int index) const;

private:
    std::vector<CString> m_Paths;
    int m_Size = 8;
};
