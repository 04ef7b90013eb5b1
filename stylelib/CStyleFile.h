// A style file opened for reading or writing: byte reads and writes, positions and the size.
#pragma once

#include <cstdio>

class CStyleFile {
public:
    CStyleFile() = default;
    ~CStyleFile() { Close(); }
    CStyleFile(const CStyleFile&) = delete;
    CStyleFile& operator=(const CStyleFile&) = delete;

    // fopen modes ("rb", "wb"); the size is taken when the file opens.
    bool Open(const char* name, const char* mode);
    void Close();
    bool IsOpen() const { return m_File != nullptr; }
    long long Size() const { return m_Size; }
    long long Tell() const;
    bool Seek(long long position);
    // The number of bytes read (fewer at the end of the file).
    int Read(void* buffer, int count);
    bool ReadAll(void* buffer, int count) { return Read(buffer, count) == count; }
    // The next byte, or -1 at the end of the file.
    int ReadByte();
    bool Write(const void* buffer, int count);

private:
    FILE* m_File = nullptr;
    long long m_Size = 0;
};
