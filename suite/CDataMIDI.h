// One MIDI message: status byte, two data bytes and, for SysEx and meta events, an extended
// buffer (the SysEx body after F0 with its F7, or the meta payload).
#pragma once

#include "platform/base/CString.h"
#include "suite/MiruvoApi.h"

// Results of the operations that size the extended buffer.
constexpr int MIDI_DATA_OK = 0;
constexpr int MIDI_DATA_NO_MEMORY = 1;
constexpr int MIDI_DATA_BAD_SIZE = 2;  // negative, or beyond the 16-bit size field
constexpr int MIDI_DATA_MAX_EXTENDED = 32767;

// The record owns the block its m_DataExtended points at, however it got there (the setters, or a
// caller that wrote the members with a block of the runtime heap, malloc): the destructor,
// DataFree and InitData free it, DataAllocate reallocates it; copy and assignment make a deep copy.
// A buffer lent with SetData3Ptr stays its lender's: the lender detaches it with
// SetData3Ptr(nullptr, 0) before the record is released, resized, assigned to or destroyed.
class MIRUVO_API CDataMIDI {
public:
    CDataMIDI() = default;
    CDataMIDI(const CDataMIDI& other);
    CDataMIDI(CDataMIDI&& other) noexcept;
    ~CDataMIDI();
    // Deep copy of status, data bytes, sub-channel and extended bytes; self-assignment keeps all.
    CDataMIDI& operator=(const CDataMIDI& other);
    CDataMIDI& operator=(CDataMIDI&& other) noexcept;

    void SetStatus(unsigned char status) { m_Status = status; }
    unsigned char GetStatus() const { return m_Status; }
    unsigned char GetData1() const { return m_Data1; }
    void SetData1(unsigned char value) { m_Data1 = value; }
    unsigned char GetData2() const { return m_Data2; }
    void SetData2(unsigned char value) { m_Data2 = value; }
    unsigned char GetSubChannel() const { return m_SubChannel; }
    void SetSubChannel(unsigned char part) { m_SubChannel = part; }
    int GetSizeDataExtended() const { return m_SizeDataExtended; }

    // Makes the buffer n bytes long, keeping its bytes and zeroing the new ones: 0 ok, 1 no
    // memory (the record is left without buffer), 2 n negative or above 32767 (nothing changes).
    int DataAllocate(int n);
    // 1 index < 0, 2 index >= size, 3 no buffer, 0 stored.
    int SetDataExtended(unsigned char value, int index);
    // Address of extended byte index; null outside 0 to size - 1 or without buffer.
    unsigned char* GetData3Ptr(int index) const;
    // Attaches a caller's buffer as the extended data, without copying and without releasing
    // what the record held (release it first with DataFree). Detach with (nullptr, 0). A size
    // outside 0 to 32767 is refused.
    void SetData3Ptr(unsigned char* buffer, int size);
    // Length of the message on the wire.
    int GetNrBytes() const;
    // All members 0, no buffer (the record's buffer is released).
    void InitData();
    // A message of *length bytes (status first): 0 ok, 1 length below 1 or no memory.
    int SetFromBytes(const unsigned char* bytes, const short* length);

    // Names (out holds at least 32 characters): the status ("NOTE ON", "SYS-EX", "%03d" for
    // statuses without name), the note and the controller of data1, and for a meta event the
    // name of its type (*isText: 1 for the text types 1-7); "" for other statuses.
    void GetStatusName(char* out) const;
    CString GetNoteNameString() const;
    CString GetControllerName() const;
    CString GetMetaName(bool* isText) const;
    // The maker of a SysEx of at least 2 extended bytes by its first byte; data1 becomes that
    // byte. false (and *out empty) for anything else.
    bool GetManufacturerName(CString* out);

protected:
    // Frees the buffer; afterwards no buffer and size 0.
    void ReleaseData();

public:
    unsigned char m_Status = 0;
    unsigned char m_Data1 = 0;
    unsigned char m_Data2 = 0;
    short m_SizeDataExtended = 0;
    unsigned char* m_DataExtended = nullptr;
    unsigned char m_SubChannel = 0;

private:
    void CopyFrom(const CDataMIDI& other);
    void TakeFrom(CDataMIDI& other);
};
