/*
 * Adds time and user marks to the MIDI message and offers the track-level operations on it:
 * channel changes, buffer sizing, the SysEx checksum and bar positions. The bytes and their
 * ownership stay with CDataMIDI, so assignment and InitData call the base version first and then
 * handle the three added fields. Neither InitData is virtual, at least not in the base
 * declaration; a call through a CDataMIDI pointer leaves time and marks as they are.
 */
#include "suite/CEventMIDI.h"

#include "suite/MidiNames.h"
#include "suite/SongTime.h"

CEventMIDI& CEventMIDI::operator=(const CEventMIDI& other)
{
    if (this != &other) {
        CDataMIDI::operator=(other);
        m_Ticks = other.m_Ticks;
        m_UserData1 = other.m_UserData1;
        m_UserData2 = other.m_UserData2;
    }
    return *this;
}

void CEventMIDI::InitData()
{
    CDataMIDI::InitData();
    m_Ticks = m_UserData1 = m_UserData2 = 0;
}

void CEventMIDI::SetData(unsigned char status, unsigned char data1, unsigned char data2)
{
    // Subtracting 0x10 changes the message class and keeps the channel: 0x93 with velocity 0
    // becomes 0x83.
    if ((status & 0xF0) == 0x90 && data2 == 0)
        status = static_cast<unsigned char>(status - 0x10);
    m_Status = status;
    m_Data1 = data1;
    m_Data2 = data2;
}

void CEventMIDI::GetData2(unsigned char* out) const
{
    if (out)
        *out = m_Data2;
}

void CEventMIDI::GetData(CDataMIDI* data, unsigned char* status, unsigned char* data1, unsigned char* data2) const
{
    if (data)
        *data = static_cast<const CDataMIDI&>(*this);
    if (status)
        *status = m_Status;
    if (data1)
        *data1 = m_Data1;
    if (data2)
        *data2 = m_Data2;
}

int CEventMIDI::GetChannel() const
{
    if (m_Status >= 0x80 && m_Status <= 0xEF)
        return m_Status & 0x0F;
    return -1;
}

void CEventMIDI::SetChannel(unsigned char channel)
{
    // Channel values above 15 wrap to their low four bits; 18 on status 0x95 gives 0x92.
    if (m_Status >= 0x80 && m_Status <= 0xEF)
        m_Status = static_cast<unsigned char>((m_Status & 0xF0) | (channel & 0x0F));
}

int CEventMIDI::SetSizeDataExtended(int n)
{
    if (n < 0 || n > MIDI_DATA_MAX_EXTENDED)
        return MIDI_DATA_BAD_SIZE;
    if (n > m_SizeDataExtended)
        return DataAllocate(n);
    // Shrinking keeps the block, even at size 0, whereas DataAllocate(0) frees it. It therefore
    // cannot fail for lack of memory.
    m_SizeDataExtended = static_cast<short>(n);
    return MIDI_DATA_OK;
}

int CEventMIDI::GetDataExtended(unsigned char* out, int index) const
{
    const unsigned char* p = GetData3Ptr(index);
    if (!p)
        return 1;
    if (out)
        *out = *p;
    return 0;
}

void CEventMIDI::GetNoteName(char* out) const
{
    NoteGetName(&m_Data1, out);
}

CString CEventMIDI::GetTypeName() const
{
    const unsigned char* b = m_DataExtended;
    // The minimum of 8 bytes also covers the reads up to b[4] below.
    if (m_Status == 0xF0 && b && m_SizeDataExtended >= 8 && b[0] == 0x41 && b[1] == 0x10) {
        if (b[2] == 0x42 && b[3] == 0x12)
            return CString("SYS EX (GS Mode)");
        if (b[2] == 0x00 && b[3] == 0x00 && b[4] == 0x54)
            return CString("SYS EX (WQ Mode)");
    }
    char name[32];
    GetStatusName(name);
    return CString(name);
}

unsigned char CEventMIDI::ComputeCheckSumDT1(int start) const
{
    if (!m_DataExtended)
        return 0;
    // Widened before adding 1, so the largest int cannot overflow.
    long long first = static_cast<long long>(start) + 1;
    if (first < 0)
        first = 0;
    int sum = 0;
    for (long long i = first; i < m_SizeDataExtended - 2; ++i)
        sum += m_DataExtended[i];
    // The result brings the sum up to a multiple of 128: a sum of 200 leaves 72 and gives 56. A
    // remainder of 0 must give 0, as 128 would not fit into a 7-bit data byte.
    int rest = sum % 128;
    return static_cast<unsigned char>(rest ? 128 - rest : 0);
}

bool CEventMIDI::IsPatchSelect() const
{
    return m_Status == 0xC0 || (m_Status == 0xB0 && (m_Data1 == 0 || m_Data1 == 32));
}

void CEventMIDI::SetUserData(int value1, int value2)
{
    m_UserData1 = value1;
    if (value2 != 0)
        m_UserData2 = value2;
}

int CEventMIDI::GetBarBeatTick(const CSongPara* para, int* bar, int* beat, unsigned* tick) const
{
    return TicksToBarBeat(static_cast<unsigned>(m_Ticks), para, bar, beat, tick);
}
