// Files, folders and paths on Linux, for code written against a Windows-style file API.
#pragma once

#include <cstdio>
#include <string>
#include <vector>
#include <sys/types.h>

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

// Opens a regular file for reading (close-on-exec). Anything else is refused without blocking
// or reading from it: a FIFO, a device or a socket (errno EINVAL), a folder (EISDIR).
int OpenForReading(const char* path);
// The same as a stream ("rb"); null when refused or not there.
FILE* FOpenForReading(const char* path);
// The whole regular file at the path, as it is named, added to bytes: false when it cannot be
// opened or read, or memory runs out.
bool ReadWholeFile(const char* path, std::vector<unsigned char>* bytes);
// Adds the text at the end of the file (made when missing) with one write, so that writers of
// several threads never interleave; false when it cannot be opened or not all was written.
bool AppendWholeText(const char* path, const std::string& text);

// Removes the regular file at the path when no process holds a lock (flock) on it: one that its
// holder, killed, left behind. True when the name is free afterwards.
bool RemoveUnheldFile(const std::string& path);

// The path as AtomicFile replaces it: the symbolic links of its last part followed (the path
// itself when they cannot be).
std::string FollowedPath(const char* path);

// Told of every replacement an AtomicFile makes, on the thread that commits: Replacing before the
// new file takes the target's place (the target as FollowedPath gives it), Replaced once it did.
class FileReplaceObserver {
public:
    virtual void Replacing(const std::string& target) = 0;
    virtual void Replaced(const std::string& target) = 0;

protected:
    ~FileReplaceObserver() = default;
};
// Installs the observer (null: none) and returns the one before; a call that is under way ends
// first.
FileReplaceObserver* SetFileReplaceObserver(FileReplaceObserver* observer);

// Writes a file through a temporary file in the target's folder that replaces the target only
// when Commit succeeds; a failed or abandoned write leaves the previous file as it was.
//
// A symbolic link is followed: its final target is replaced and the link stays. The replacement
// keeps the target's permission bits (and, where allowed, its owner and group); a new file gets
// the mode the umask gives. A target that cannot be opened for writing, or is a FIFO, a device or
// a socket, is refused; a folder is not replaced. The temporary file is ".<name>.tmp-vexa<n>" (a long name is shortened
// and marked with a hash), held under a lock while in use; one that a killed save left behind is
// removed by the next save of that target.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();  // abandons an uncommitted write
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Opens the temporary file for writing ("wb"); false (errno set) when the target may not be
    // written or the temporary file cannot be created.
    bool Open(const char* targetPath);
    FILE* Stream() const { return m_Stream; }
    bool IsOpen() const { return m_Stream != nullptr; }
    // Flushes, syncs and renames over the target; false (and the target untouched) on any error,
    // also after a write error on the stream. Unsynced: without the sync, for files that are only
    // made again at will, such as dumps (a crash may then leave the target empty).
    enum class Sync { Synced, Unsynced };
    bool Commit(Sync sync = Sync::Synced);
    void Abandon();

private:
    FILE* m_Stream = nullptr;
    int m_LockFd = -1;       // keeps the temporary file's lock until it is renamed or removed
    std::string m_Target;    // the resolved target: no symbolic link in its last part
    std::string m_Temp;
    bool m_Replaces = false; // the target exists: its mode and owner are copied
    mode_t m_Mode = 0;
    uid_t m_Uid = 0;
    gid_t m_Gid = 0;
};
