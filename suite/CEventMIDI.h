// One timed MIDI message of a track: the data part, the absolute time and two user marks.
#pragma once

#include "suite/CDataMIDI.h"
#include "suite/MiruvoApi.h"

class CSongPara;

class MIRUVO_API CEventMIDI : public CDataMIDI {
public:
    CEventMIDI() = default;
    CEventMIDI(const CEventMIDI& other) = default;  // deep copy through CDataMIDI
    CEventMIDI(CEventMIDI&& other) noexcept = default;
    ~CEventMIDI() = default;
    CEventMIDI& operator=(const CEventMIDI& other);
    CEventMIDI& operator=(CEventMIDI&& other) noexcept = default;

    // Every member 0, no buffer (the event's buffer is released).
    void InitData();

    void SetTicks(int ticks) { m_Ticks = ticks; }
    int GetTicks() const { return m_Ticks; }

    // A NOTE ON with velocity 0 is stored as NOTE OFF on the same channel.
    void SetData(unsigned char status, unsigned char data1, unsigned char data2);
    using CDataMIDI::GetData2;
    void GetData2(unsigned char* out) const;
    // Deep copy of the data part into data and the three bytes; null arguments are skipped.
    void GetData(CDataMIDI* data, unsigned char* status, unsigned char* data1, unsigned char* data2) const;

    // 0-15 for statuses 0x80-0xEF, else -1.
    int GetChannel() const;
    // Replaces the channel nibble of a channel message; other statuses stay.
    void SetChannel(unsigned char channel);

    // Frees the extended buffer; no buffer and size 0 afterwards. Safe to call again.
    void DataFree() { ReleaseData(); }
    // Grows the buffer (DataAllocate's result) or only lowers the size (0); 2 for a size outside
    // 0 to 32767.
    int SetSizeDataExtended(int n);
    // 1 when the index is outside the buffer or there is none, else the byte goes to out and 0.
    int GetDataExtended(unsigned char* out, int index) const;

    // Note name of data1, such as "C#4"; out holds at least 8 characters.
    void GetNoteName(char* out) const;
    // The status name, or "SYS EX (GS Mode)" / "SYS EX (WQ Mode)" for the two SysEx modes.
    CString GetTypeName() const;
    // The data-set checksum over the extended bytes start + 1 up to size - 3.
    unsigned char ComputeCheckSumDT1(int start) const;

    bool IsChannelMessage() const { return m_Status < 0xF0; }
    bool IsPatchSelect() const;
    using CDataMIDI::SetData1;
    using CDataMIDI::SetData2;
    void SetData1(const unsigned char* value) { if (value) m_Data1 = *value; }
    void SetData2(const unsigned char* value) { if (value) m_Data2 = *value; }
    // m_UserData1 = value1; m_UserData2 = value2 only when value2 is not 0.
    void SetUserData(int value1, int value2);
    // The event's time as bar, beat and tick (TicksToBarBeat).
    int GetBarBeatTick(const CSongPara* para, int* bar, int* beat, unsigned* tick) const;

    int m_Ticks = 0;
    int m_UserData1 = 0;
    int m_UserData2 = 0;
};
