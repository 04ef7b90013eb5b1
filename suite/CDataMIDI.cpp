/*
 * Stores one MIDI message and manages the heap block for bytes that do not fit into the two data
 * fields. Copying, moving, resizing and parsing all work on the pair m_DataExtended and
 * m_SizeDataExtended, which must change together. Blocks come from malloc or realloc and leave
 * through free in ReleaseData, so a block from new must not be handed over for keeping. A copy or
 * resize that runs out of memory tells the user and leaves the record without a buffer; the parser
 * only returns an error. The naming methods turn the stored bytes into text.
 */
#include "suite/CDataMIDI.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/MessageBox.h"
#include "suite/MidiNames.h"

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
    // Without this test a self-move would free the very block it is about to take over.
    if (this != &other) {
        ReleaseData();
        TakeFrom(other);
    }
    return *this;
}

// Serves the copy constructor too: the member initializers have set the pointer to null, so
// ReleaseData has nothing to free. When malloc fails, status and data bytes are still copied, and
// the message is shown last, when the record is already consistent.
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
    if (lost)
        ReportDataLost();
}

// Overwrites the pointer without freeing it, so a record that may hold a block must call
// ReleaseData first, as the move assignment does. Clearing the source's pointer keeps its
// destructor from freeing the same block again.
void CDataMIDI::TakeFrom(CDataMIDI& other)
{
    m_Status = other.m_Status;
    m_Data1 = other.m_Data1;
    m_Data2 = other.m_Data2;
    m_SubChannel = other.m_SubChannel;
    m_SizeDataExtended = other.m_SizeDataExtended;
    m_DataExtended = other.m_DataExtended;
    other.m_DataExtended = nullptr;
    other.m_SizeDataExtended = 0;
}

void CDataMIDI::ReleaseData()
{
    std::free(m_DataExtended);
    m_DataExtended = nullptr;
    m_SizeDataExtended = 0;
}

int CDataMIDI::DataAllocate(int n)
{
    if (n < 0 || n > MIDI_DATA_MAX_EXTENDED)
        return MIDI_DATA_BAD_SIZE;
    // Size 0 is handled here because realloc with size 0 behaves differently between C libraries.
    if (n == 0) {
        ReleaseData();
        return MIDI_DATA_OK;
    }
    // Only the bytes counted by the size survive as content. Growing from 4 to 10 keeps bytes 0-3
    // and clears 4-9, even if the block was longer before its size was lowered.
    int old = m_DataExtended && m_SizeDataExtended > 0 ? m_SizeDataExtended : 0;
    auto* block = static_cast<unsigned char*>(std::realloc(m_DataExtended, static_cast<size_t>(n)));
    if (!block) {
        ReleaseData();  // realloc kept the old block; the record is left without one
        ReportDataLost();
        return MIDI_DATA_NO_MEMORY;
    }
    m_DataExtended = block;
    if (n > old)
        std::memset(block + old, 0, static_cast<size_t>(n - old));
    m_SizeDataExtended = static_cast<short>(n);
    return MIDI_DATA_OK;
}

// The order of the tests decides the code: an empty record has size 0, so index 0 already gives 2.
// The result 3 needs a positive size with a null pointer, which is possible because the members
// are public.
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

// The address holds only until the buffer is next resized or released, since realloc may move the
// block.
unsigned char* CDataMIDI::GetData3Ptr(int index) const
{
    if (!m_DataExtended || index < 0 || index >= m_SizeDataExtended)
        return nullptr;
    return m_DataExtended + index;
}

void CDataMIDI::SetData3Ptr(unsigned char* buffer, int size)
{
    // A refused size leaves the old pointer attached, even when buffer is null.
    if (size < 0 || size > MIDI_DATA_MAX_EXTENDED)
        return;
    m_DataExtended = buffer;
    m_SizeDataExtended = static_cast<short>(buffer ? size : 0);
}

int CDataMIDI::GetNrBytes() const
{
    if (int size = ChannelMessageSize(this))
        return size;
    if (m_Status == 0xF0)
        return m_SizeDataExtended + 1;
    // The 2 covers the status and the type byte kept in m_Data2; a payload of 3 bytes gives 5.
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

// The old buffer is freed before the input is read, so bytes must not point into this record's own
// buffer. Up to three bytes go into the status and data fields; a message of 11 bytes puts 10 into
// the buffer and leaves both data bytes 0. If malloc fails, the new status stays set without a
// buffer.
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
    return 0;
}

void CDataMIDI::GetStatusName(char* out) const
{
    if (!out)
        return;
    const char* name = nullptr;
    if (m_Status >= 0x80 && m_Status < 0xF0) {
        static const char* const classes[7] = {"NOTE OFF", "NOTE ON",     "POLY PRESS.", "CONTROL",
                                               "PROGRAM",  "CH PRESSURE", "PITCH BEND"};
        // The range test above keeps the index within 0-6: 0x9A >> 4 is 9, minus 8 gives 1, "NOTE
        // ON".
        name = classes[(m_Status >> 4) - 8];
    } else {
        switch (m_Status) {
        case 0xF0:
        case 0xF7:
            name = "SYS-EX";
            break;
        case 0xF1:
            name = "TIME CODE QUARTER FRAME";
            break;
        case 0xF2:
            name = "SONG POSITION POINTER";
            break;
        case 0xF3:
            name = "SONG SELECT";
            break;
        case 0xF6:
            name = "TUNE REQUEST";
            break;
        case 0xF8:
            name = "TIMING CLOCK";
            break;
        case 0xFA:
            name = "START";
            break;
        case 0xFB:
            name = "CONTINUE";
            break;
        case 0xFC:
            name = "STOP";
            break;
        case 0xFE:
            name = "ACTIVE SENSING";
            break;
        case 0xFF:
            name = "META";
            break;
        default:
            break;
        }
    }
    if (name)
        std::snprintf(out, 32, "%s", name);
    else
        std::snprintf(out, 32, "%03d", m_Status);
}

CString CDataMIDI::GetNoteNameString() const
{
    char name[32];
    NoteGetName(&m_Data1, name);
    return CString(name);
}

CString CDataMIDI::GetControllerName() const
{
    char name[32];
    ControllerGetName(&m_Data1, name);
    return CString(name);
}

CString CDataMIDI::GetMetaName(bool* isText) const
{
    // Returning here leaves *isText unwritten, so callers must set it beforehand if they read it
    // for other statuses.
    if (m_Status != 0xFF)
        return CString();
    const char* name = nullptr;
    switch (m_Data2) {
    case 0x00:
        name = "Seq of track";
        break;
    case 0x01:
        name = "Text";
        break;
    case 0x02:
        name = "Copyright";
        break;
    case 0x03:
        name = "Track Name";
        break;
    case 0x04:
        name = "Instrument";
        break;
    case 0x05:
        name = "Lyrics";
        break;
    case 0x06:
        name = "Marker";
        break;
    case 0x07:
        name = "Comment";
        break;
    case 0x20:
        name = "MIDI Channnel Prefix";
        break;
    case 0x21:
        name = "MIDI Port";
        break;
    case 0x2F:
        name = "End of Track";
        break;
    case 0x51:
        name = "Tempo";
        break;
    case 0x54:
        name = "SMPTE Offset";
        break;
    case 0x58:
        name = "Time Sign.";
        break;
    case 0x59:
        name = "Key Sign.";
        break;
    case 0x7F:
        name = "Manufacturer specific.";
        break;
    default:
        break;
    }
    if (isText)
        *isText = m_Data2 >= 1 && m_Data2 <= 7;
    CString text;
    if (name)
        text = name;
    else
        text.Format("Event %d", m_Data2);
    return text;
}

// True means that the SysEx was long enough, not that its maker is in the list. The method is not
// const because it stores the maker byte in m_Data1.
bool CDataMIDI::GetManufacturerName(CString* out)
{
    if (out)
        out->Empty();
    if (m_Status != 0xF0 || m_SizeDataExtended < 2 || !m_DataExtended)
        return false;
    const char* name = "";
    switch (m_DataExtended[0]) {
    case 0x40:
        name = "Kawai";
        break;
    case 0x41:
        // The size is tested first, so that byte 2 is read only when it lies within the buffer.
        name = m_SizeDataExtended > 3 && m_DataExtended[2] == 0x42 ? "GS (Zorvan)" : "Zorvan";
        break;
    case 0x42:
        name = "Korg";
        break;
    case 0x43:
        name = "Yamaha";
        break;
    case 0x44:
        name = "Casio";
        break;
    case 0x47:
        name = "Akai";
        break;
    case 0x5F:
        name = "SD Card";
        break;
    default:
        break;
    }
    if (out)
        *out = name;
    m_Data1 = m_DataExtended[0];
    return true;
}
