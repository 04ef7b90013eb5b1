/*
 * Gives one read and position interface over two sources: a C stream or the caller's memory block.
 * A non-null m_Data selects memory, otherwise m_File is used; both null means closed. Each way of
 * opening closes what was open before, so a failed open leaves the object closed. Writing through
 * Create borrows the stream of the atomic file, and failures are collected until Commit reports
 * them.
 */
#include "stylelib/CStyleFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// Stands for the bytes of an empty memory file, so that an open file always has a source.
const unsigned char NO_BYTES[1] = {0};

} // namespace

bool CStyleFile::Open(const char* name, const char* mode)
{
    Close();
    const bool reading = mode[0] == 'r' && !std::strchr(mode, '+');  // only regular files are read
    m_File = !name ? nullptr : reading ? FOpenForReading(name) : std::fopen(name, mode);
    if (!m_File)
        return false;
    m_Size = 0;
    // The size is the offset of the end; if that can't be found it stays 0, though the file still
    // opens.
    if (std::fseek(m_File, 0, SEEK_END) == 0) {
        long size = std::ftell(m_File);
        m_Size = size > 0 ? size : 0;
    }
    std::fseek(m_File, 0, SEEK_SET);
    return true;
}

bool CStyleFile::OpenMemory(const unsigned char* data, size_t size)
{
    Close();
    if (!data && size > 0)
        return false;
    m_Data = data ? data : NO_BYTES;
    m_Size = size > static_cast<size_t>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(size);
    m_Position = 0;
    return true;
}

bool CStyleFile::Create(const char* name)
{
    Close();
    m_WriteFailed = false;
    m_WriteError = 0;
    if (!name || !m_Atomic.Open(name))
        return false;
    m_File = m_Atomic.Stream();
    return true;
}

bool CStyleFile::Commit()
{
    // Applies only to files made with Create; one opened with "wb" gets false here and is finished
    // by Close.
    if (!m_Atomic.IsOpen())
        return false;
    // The last buffered bytes are written here; a full disk shows now at the latest.
    if (std::fflush(m_File) != 0)
        NoteWriteFailure(errno);
    m_File = nullptr;
    m_Size = 0;
    const bool ok = m_Atomic.Commit() && !m_WriteFailed;
    // Completion failed with no earlier write failure, so there is no error number to keep and 0
    // is recorded.
    if (!ok && !m_WriteFailed)
        NoteWriteFailure(0);
    return ok;
}

void CStyleFile::Close()
{
    // A write failure stays readable after the close; the next Create clears it.
    if (m_Atomic.IsOpen())
        m_Atomic.Abandon();
    else if (m_File)
        std::fclose(m_File);
    m_File = nullptr;
    m_Data = nullptr;
    m_Size = 0;
    m_Position = 0;
}

void CStyleFile::NoteWriteFailure(int error)
{
    // Later failures are often consequences of the first, so the first number is kept.
    if (!m_WriteFailed)
        m_WriteError = error;
    m_WriteFailed = true;
}

long long CStyleFile::Tell() const
{
    if (m_Data)
        return m_Position;
    return m_File ? std::ftell(m_File) : 0;
}

bool CStyleFile::Seek(long long position)
{
    if (position < 0)
        return false;
    if (m_Data) {
        // A position past the end is accepted, as with a stream; reads there return 0 bytes and
        // ReadByte gives -1.
        m_Position = position;
        return true;
    }
    // fseek takes a long, which has 32 bits on some platforms, so larger positions are refused
    // rather than cut off.
    if (!m_File || position > LONG_MAX)
        return false;
    if (std::fseek(m_File, static_cast<long>(position), SEEK_SET) == 0)
        return true;
    // While a new file is being written, a failed seek would send the next bytes to the wrong
    // place, so it counts as a write failure.
    if (m_Atomic.IsOpen())
        NoteWriteFailure(errno);
    return false;
}

bool CStyleFile::SeekEnd()
{
    if (m_Data) {
        m_Position = m_Size;
        return true;
    }
    if (!m_File)
        return false;
    if (std::fseek(m_File, 0, SEEK_END) == 0)
        return true;
    if (m_Atomic.IsOpen())
        NoteWriteFailure(errno);
    return false;
}

int CStyleFile::Read(void* buffer, int count)
{
    if (count <= 0)
        return 0;
    if (m_Data) {
        if (m_Position >= m_Size)
            return 0;
        // With size 10, position 8 and count 4, this copies 2 bytes and leaves the position at 10.
        const long long n = std::min<long long>(count, m_Size - m_Position);
        std::memcpy(buffer, m_Data + m_Position, static_cast<size_t>(n));
        m_Position += n;
        return static_cast<int>(n);
    }
    if (!m_File)
        return 0;
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(count), m_File));
}

int CStyleFile::ReadByte()
{
    if (m_Data)
        return m_Position < m_Size ? m_Data[m_Position++] : -1;
    return m_File ? std::fgetc(m_File) : -1;
}

bool CStyleFile::Write(const void* buffer, int count)
{
    // Memory sources have no stream, so writing to them ends here. A count of 0 on an open file
    // succeeds.
    if (!m_File || count < 0)
        return false;
    // A short write counts as failed, even though part of the data may be in the file.
    if (std::fwrite(buffer, 1, static_cast<size_t>(count), m_File) == static_cast<size_t>(count))
        return true;
    NoteWriteFailure(errno);
    return false;
}
