// A style file opened for reading or writing: byte reads and writes, positions and the size.
// A file made with Create replaces the file of that name only when Commit succeeds.
#pragma once

#include <cstdio>

#include "platform/base/Files.h"

class CStyleFile {
public:
    CStyleFile() = default;
    ~CStyleFile() { Close(); }
    CStyleFile(const CStyleFile&) = delete;
    CStyleFile& operator=(const CStyleFile&) = delete;

    // fopen modes ("rb", "wb"); the size is taken when the file opens.
    bool Open(const char* name, const char* mode);
    // A new file for writing, kept aside until Commit; Close abandons it and the previous file
    // of that name stays as it was.
    bool Create(const char* name);
    // Completes a file made with Create; false (the previous file kept) on any write error.
    bool Commit();
    void Close();
    bool IsOpen() const { return m_File != nullptr; }
    long long Size() const { return m_Size; }
    long long Tell() const;
    bool Seek(long long position);
    bool SeekEnd();
    // The number of bytes read (fewer at the end of the file).
    int Read(void* buffer, int count);
    bool ReadAll(void* buffer, int count) { return Read(buffer, count) == count; }
    // The next byte, or -1 at the end of the file.
    int ReadByte();
    bool Write(const void* buffer, int count);

private:
    FILE* m_File = nullptr;
    AtomicFile m_Atomic;  // owns m_File while a Create is open
    long long m_Size = 0;
};
