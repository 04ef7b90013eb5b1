// A style file opened for reading or writing: byte reads and writes, positions and the size.
// A file made with Create replaces the file of that name only when Commit succeeds. A file read
// from memory works on the caller's bytes, which must stay while it is open.
#pragma once

#include <cstddef>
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
    // Reads from size bytes at data (null only with size 0); nothing can be written.
    bool OpenMemory(const unsigned char* data, size_t size);
    // A new file for writing, kept aside until Commit; Close abandons it and the previous file
    // of that name stays as it was.
    bool Create(const char* name);
    // Completes a file made with Create; false (the previous file kept) on any write error.
    bool Commit();
    void Close();
    bool IsOpen() const { return m_File != nullptr || m_Data != nullptr; }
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
    // Whether a write, a seek while writing or the completion failed, and the system's error
    // number of the first such failure (0 when it gave none).
    bool WriteFailed() const { return m_WriteFailed; }
    int WriteError() const { return m_WriteError; }

private:
    void NoteWriteFailure(int error);

    FILE* m_File = nullptr;
    AtomicFile m_Atomic;  // owns m_File while a Create is open
    long long m_Size = 0;
    const unsigned char* m_Data = nullptr;  // reading from memory
    long long m_Position = 0;
    bool m_WriteFailed = false;
    int m_WriteError = 0;
};
