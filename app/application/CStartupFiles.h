// What a start may change in the user's folders before it is sure to run: the profile with its
// lock files, the system data files and the folders that hold them. Each is noted before the start
// may change it; a start that ends puts back what it changed: a file as it was, byte for byte (and
// not written at all when it is), a file that was not there removed, a folder made meanwhile
// removed once it is empty again (what else is in it, such as the log, stays).
#pragma once

#include <string>
#include <vector>

#include "platform/base/CString.h"

class CStartupFiles {
public:
    // Notes the file (its bytes, or that there is none) unless it was noted already.
    void NoteFile(const CString& path);
    // Notes the folder and every folder above it that is not there.
    void NoteFolder(const CString& path);
    // Puts back what was noted and forgets it; false when something could not be put back.
    bool Restore();
    void Clear();

private:
    struct File {
        std::string path;
        bool existed = false;
        std::vector<unsigned char> bytes;
    };
    std::vector<File> m_Files;
    std::vector<std::string> m_MadeFolders;  // not there when noted; the deepest last
};
