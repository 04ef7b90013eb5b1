#include "stylelib/CStyleFile.h"

#include <cstring>

bool CStyleFile::Open(const char* name, const char* mode)
{
    Close();
    const bool reading = mode[0] == 'r' && !std::strchr(mode, '+');  // only regular files are read
    m_File = !name ? nullptr : reading ? FOpenForReading(name) : std::fopen(name, mode);
    if (!m_File)
        return false;
    m_Size = 0;
    if (std::fseek(m_File, 0, SEEK_END) == 0) {
        long size = std::ftell(m_File);
        m_Size = size > 0 ? size : 0;
    }
    std::fseek(m_File, 0, SEEK_SET);
    return true;
}

bool CStyleFile::Create(const char* name)
{
    Close();
    if (!name || !m_Atomic.Open(name))
        return false;
    m_File = m_Atomic.Stream();
    return true;
}

bool CStyleFile::Commit()
{
    if (!m_Atomic.IsOpen())
        return false;
    m_File = nullptr;
    m_Size = 0;
    return m_Atomic.Commit();
}

void CStyleFile::Close()
{
    if (m_Atomic.IsOpen())
        m_Atomic.Abandon();
    else if (m_File)
        std::fclose(m_File);
    m_File = nullptr;
    m_Size = 0;
}

long long CStyleFile::Tell() const
{
    return m_File ? std::ftell(m_File) : 0;
}

bool CStyleFile::Seek(long long position)
{
    if (!m_File || position < 0)
        return false;
    return std::fseek(m_File, static_cast<long>(position), SEEK_SET) == 0;
}

bool CStyleFile::SeekEnd()
{
    return m_File && std::fseek(m_File, 0, SEEK_END) == 0;
}

int CStyleFile::Read(void* buffer, int count)
{
    if (!m_File || count <= 0)
        return 0;
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(count), m_File));
}

int CStyleFile::ReadByte()
{
    return m_File ? std::fgetc(m_File) : -1;
}

bool CStyleFile::Write(const void* buffer, int count)
{
    if (!m_File || count < 0)
        return false;
    return std::fwrite(buffer, 1, static_cast<size_t>(count), m_File) == static_cast<size_t>(count);
}
