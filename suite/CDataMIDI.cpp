#include "suite/CDataMIDI.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/base/MessageBox.h"

namespace {

void ReportDataLost()
{
    AfxMessageBox("MIDI data got lost due to memory problems!");
}

} // namespace

CDataMIDI::CDataMIDI(const CDataMIDI& other)
{
    CopyFrom(other);
}

CDataMIDI::CDataMIDI(CDataMIDI&& other) noexcept
{
    TakeFrom(other);
}

CDataMIDI::~CDataMIDI()
{
    ReleaseData();
}

CDataMIDI& CDataMIDI::operator=(const CDataMIDI& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

CDataMIDI& CDataMIDI::operator=(CDataMIDI&& other) noexcept
{
    if (this != &other) {
        ReleaseData();
        TakeFrom(other);
    }
    return *this;
}

void CDataMIDI::CopyFrom(const CDataMIDI& other)
{
    // The copy is made before the old buffer goes: the source may lend bytes of this record.
    unsigned char* copy = nullptr;
    int size = 0;
    if (other.m_DataExtended && other.m_SizeDataExtended > 0) {
        size = other.m_SizeDataExtended;
        copy = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
        if (copy)
            std::memcpy(copy, other.m_DataExtended, static_cast<size_t>(size));
        else
            size = 0;
    }
    bool lost = size == 0 && other.m_DataExtended && other.m_SizeDataExtended > 0;
    ReleaseData();
    m_Status = other.m_Status;
    m_Data1 = other.m_Data1;
    m_Data2 = other.m_Data2;
    m_SubChannel = other.m_SubChannel;
    m_DataExtended = copy;
    m_SizeDataExtended = static_cast<short>(size);
    m_OwnsData = copy != nullptr;
    if (lost)
        ReportDataLost();
}

void CDataMIDI::TakeFrom(CDataMIDI& other)
{
    m_Status = other.m_Status;
    m_Data1 = other.m_Data1;
    m_Data2 = other.m_Data2;
    m_SubChannel = other.m_SubChannel;
    m_SizeDataExtended = other.m_SizeDataExtended;
    m_DataExtended = other.m_DataExtended;
    m_OwnsData = other.m_OwnsData;
    other.m_DataExtended = nullptr;
    other.m_SizeDataExtended = 0;
    other.m_OwnsData = false;
}

void CDataMIDI::ReleaseData()
{
    if (m_OwnsData)
        std::free(m_DataExtended);
    m_DataExtended = nullptr;
    m_SizeDataExtended = 0;
    m_OwnsData = false;
}

int CDataMIDI::DataAllocate(int n)
{
    if (n < 0 || n > MIDI_DATA_MAX_EXTENDED)
        return MIDI_DATA_BAD_SIZE;
    if (n == 0) {
        ReleaseData();
        return MIDI_DATA_OK;
    }
    int old = m_DataExtended && m_SizeDataExtended > 0 ? m_SizeDataExtended : 0;
    unsigned char* block;
    if (m_OwnsData && m_DataExtended) {
        block = static_cast<unsigned char*>(std::realloc(m_DataExtended, static_cast<size_t>(n)));
        if (block)
            m_DataExtended = block;  // the old block is gone
    } else {
        // A lent buffer stays with its owner: its bytes move into a block of the record's own.
        block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(n)));
        if (block && old > 0)
            std::memcpy(block, m_DataExtended, static_cast<size_t>(std::min(old, n)));
        if (block) {
            m_DataExtended = block;
            m_OwnsData = true;
        }
    }
    if (!block) {
        ReleaseData();
        ReportDataLost();
        return MIDI_DATA_NO_MEMORY;
    }
    if (n > old)
        std::memset(block + old, 0, static_cast<size_t>(n - old));
    m_SizeDataExtended = static_cast<short>(n);
    return MIDI_DATA_OK;
}

int CDataMIDI::SetDataExtended(unsigned char value, int index)
{
    if (index < 0)
        return 1;
    if (index >= m_SizeDataExtended)
        return 2;
    if (!m_DataExtended)
        return 3;
    m_DataExtended[index] = value;
    return 0;
}

unsigned char* CDataMIDI::GetData3Ptr(int index) const
{
    if (!m_DataExtended || index < 0 || index >= m_SizeDataExtended)
        return nullptr;
    return m_DataExtended + index;
}

void CDataMIDI::SetData3Ptr(unsigned char* buffer, int size)
{
    if (size < 0 || size > MIDI_DATA_MAX_EXTENDED)
        return;
    if (buffer && buffer == m_DataExtended) {
        m_SizeDataExtended = static_cast<short>(size);  // the record's own block stays its own
        return;
    }
    ReleaseData();
    m_DataExtended = buffer;
    m_SizeDataExtended = static_cast<short>(buffer ? size : 0);
    m_OwnsData = false;
}

int CDataMIDI::GetNrBytes() const
{
    switch (m_Status & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
        return 3;
    case 0xC0:
    case 0xD0:
        return 2;
    default:
        break;
    }
    if (m_Status == 0xF0)
        return m_SizeDataExtended + 1;
    if (m_Status == 0xFF)
        return m_SizeDataExtended + 2;
    return 1;
}

void CDataMIDI::InitData()
{
    ReleaseData();
    m_Status = m_Data1 = m_Data2 = 0;
    m_SubChannel = 0;
}

int CDataMIDI::SetFromBytes(const unsigned char* bytes, const short* length)
{
    InitData();
    if (!bytes || !length || *length < 1)
        return 1;
    int n = *length;
    m_Status = bytes[0];
    if (n <= 3) {
        if (n >= 2)
            m_Data1 = bytes[1];
        if (n >= 3)
            m_Data2 = bytes[2];
        return 0;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(n - 1)));
    if (!block)
        return 1;
    std::memcpy(block, bytes + 1, static_cast<size_t>(n - 1));
    m_DataExtended = block;
    m_SizeDataExtended = static_cast<short>(n - 1);
    m_OwnsData = true;
    return 0;
}
