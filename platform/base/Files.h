// Files, folders and paths on Linux, for code written against a Windows-style file API.
#pragma once

#include <cstdio>
#include <string>

#include "platform/base/CString.h"

enum class DirResult { Created, Exists, Failed };

// One folder level; its parent must exist.
DirResult CreateDirectoryOne(const char* path);
// The folder with every missing parent; true when it exists afterwards.
bool CreateDirectoryTree(const char* path);

bool FileExists(const char* path);
bool DirectoryExists(const char* path);
bool DeleteFileAt(const char* path);

// The user's data folder of VEXA: $XDG_DATA_HOME/VEXA, else ~/.local/share/VEXA (not created).
CString UserDataDirectory();
// The folder of the running executable (the installation directory).
CString ExecutableDirectory();

// Accepts '/' and '\\' as separators: true for either.
inline bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// Writes a file through a temporary file in the same folder that replaces the target only when
// Commit succeeds; a failed or abandoned write leaves the previous file as it was.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();  // abandons an uncommitted write
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Opens the temporary file for writing ("wb"); false when it cannot be created.
    bool Open(const char* targetPath);
    FILE* Stream() const { return m_Stream; }
    bool IsOpen() const { return m_Stream != nullptr; }
    // Flushes, syncs and renames over the target; false (and the target untouched) on any error,
    // also after a write error on the stream.
    bool Commit();
    void Abandon();

private:
    FILE* m_Stream = nullptr;
    std::string m_Target;
    std::string m_Temp;
};
