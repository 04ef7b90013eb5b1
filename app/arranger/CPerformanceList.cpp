// CPerformanceList: records, name fields and edits.
#include "app/arranger/CPerformanceList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/arranger/CArrangerApplication.h"
#include "app/instruments/CInstrumentApplication.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"

namespace {

// The bytes of positions 1321 to 1523 of a new record; 1524 to 1528 are 0.
constexpr BYTE kExtensionDefaults[203] = {
    0x23, 0x21, 0x08, 0x07, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x08, 0x07, 0x08, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x07, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x08, 0x08, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x0C, 0x08, 0x03, 0x07,
    0x0A, 0x07, 0x28, 0x05, 0x46, 0x00, 0x2E, 0x7F, 0x01, 0x05, 0x01, 0x01, 0x00, 0x08, 0x08, 0x78, 0x7F, 0x3A,
    0x56, 0x36, 0x5A, 0x0D, 0x15, 0x6A, 0x74, 0x01, 0x01, 0x03, 0x00, 0x00, 0x00, 0x3E, 0x00, 0x00, 0x78, 0x1B,
    0x00, 0x40, 0x40, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x7F, 0x00, 0x7F, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x73,
    0x40, 0x5A, 0x00, 0x00, 0x7F, 0x03, 0x01, 0x00, 0x00, 0x09, 0x00, 0x01, 0x32, 0x00, 0x32, 0x00, 0x32, 0x00,
    0x32, 0x01, 0x00, 0x00, 0x00, 0x02, 0x19, 0x02, 0x0A, 0x00, 0x32, 0x00, 0x32, 0x01, 0x02, 0x00, 0x00, 0x01,
    0x02, 0x03, 0x01, 0x02, 0x03
};

} // namespace

// Grow calls this for record 0 alone; later records copy these bytes from the record before them.
// The tests run in order and the first match wins, so positions below 1252 and above 1797 fall
// through to 255. Position 1324, for example, reads table index 3 and gives 0x07.
int PerformanceExtensionDefault(int position)
{
    if (position == 1252)
        return 0xAA;
    if (position == 1253)
        return 0x55;
    if (position == 1254)
        return 2;
    if (position >= 1255 && position <= 1320)
        return 255;
    if (position >= 1321 && position < 1321 + static_cast<int>(sizeof(kExtensionDefaults)))
        return kExtensionDefaults[position - 1321];
    // The table has already answered 1321 to 1523, so in effect this covers 1524 to 1797.
    if (position >= 1321 && position <= 1797)
        return 0;
    return 255;
}

CPerformanceList::CPerformanceList() = default;

CPerformanceList::~CPerformanceList()
{
    // The block comes from realloc, so it goes back through free, which accepts the null of a list
    // that never grew.
    std::free(m_Records);
}

int CPerformanceList::MessageBox(CInstrumentApplication* app, const char* text, UINT style) const
{
    // Without an application the global one is tried, and only when that is null too does the free
    // function show the text.
    if (!app)
        app = GetInstrumentApplication();
    return app ? app->ShowMessageBox(text, style) : ::ShowMessageBox(text, style);
}

void CPerformanceList::FreeRecords()
{
    // The count has to be tested before it is zeroed below. Freeing an empty list leaves the
    // modified flag as it was.
    if (m_Count > 0)
        m_Modified.store(1);
    std::free(m_Records);
    // A null pointer together with capacity 0 lets the next Grow start afresh, since realloc of
    // null allocates a new block.
    m_Records = nullptr;
    m_Capacity = 0;
    m_Count = 0;
    std::memset(&m_WorkRecord, 0, sizeof(m_WorkRecord));
    m_Path.Empty();
    m_SongName.Empty();
}

void CPerformanceList::ResetFormat()
{
    FreeRecords();
    // This must follow FreeRecords, which sets the flag when it drops records. With the field
    // lengths zeroed below, GetFieldText gives empty texts and SetFieldText writes nothing until
    // SetNameFields is called.
    m_Modified.store(0);
    m_HeaderLength = 0;
    m_RecordLength = 0;
    for (int k = 0; k < PERFORMANCE_FIELDS; ++k) {
        m_FieldLengths[k] = 0;
        m_FieldOffsets[k] = 0;
    }
}

// The pointer leads into the record block, so it may dangle after any call that grows the list,
// and after Delete or an insertion it may show a different performance.
QL_PERFORMANCE* CPerformanceList::GetRecord(int i)
{
    return i >= 0 && i < m_Count ? &m_Records[i] : nullptr;
}

const QL_PERFORMANCE* CPerformanceList::GetRecord(int i) const
{
    return i >= 0 && i < m_Count ? &m_Records[i] : nullptr;
}

// Allocates when n exceeds the capacity and never shrinks the block. With setCount an n below the
// count cuts the list short. The modified flag is left alone, and m_RecordLength must be set
// beforehand, because it decides how far new records are prefilled.
int CPerformanceList::Grow(int n, bool setCount)
{
    if (n < 0)
        return 1;
    if (m_Capacity < n) {
        // A file holds at most 65,535 records; a larger block is never asked for honestly.
        if (n > UPS_MAX_RECORDS) {
            LogWrite(LogCategory::Files, "Performance list: room for %d records refused (at most %d)", n,
                     UPS_MAX_RECORDS);
            return 1;
        }
        // The result goes into a variable of its own because a failed realloc returns null while
        // the old block stays valid; assigning it directly would lose the records.
        void* block = std::realloc(m_Records, static_cast<size_t>(n) * sizeof(QL_PERFORMANCE));
        if (!block) {
            LogWrite(LogCategory::Files, "Performance list: no memory for %d records; the list keeps its %d", n,
                     m_Count);
            return 1;
        }
        m_Records = static_cast<QL_PERFORMANCE*>(block);
        // Starts at the old capacity, as slots below it were prepared by earlier calls. Growing
        // from 0 to 3 gives record 0 the defaults, then record 1 copies record 0 and record 2
        // copies record 1, so the order must be ascending.
        for (int r = m_Capacity; r < n; ++r) {
            std::memset(&m_Records[r], 0, sizeof(QL_PERFORMANCE));
            for (int b = QL_RECORD_LENGTH_SHORT; b < m_RecordLength && b < QL_PERFORMANCE_SIZE; ++b)
                m_Records[r].Bytes[b] =
                    r > 0 ? m_Records[r - 1].Bytes[b] : static_cast<BYTE>(PerformanceExtensionDefault(b));
        }
        m_Capacity = n;
    }
    if (setCount)
        m_Count = n;
    return 0;
}

int CPerformanceList::AppendRecord(const QL_PERFORMANCE* record)
{
    // Capacity goes 0, 16, 32, 64 and so on, capped at UPS_MAX_RECORDS. Once the list is full at
    // that cap, count + 1 is the larger value, and Grow refuses it.
    if (m_Count >= m_Capacity) {
        // Room grows in steps, so that a long run of appends copies the block only a few times.
        int wanted = std::max(m_Count + 1, std::min(std::max(16, m_Capacity * 2), UPS_MAX_RECORDS));
        if (Grow(wanted, false) != 0)
            return 5;
    }
    QL_PERFORMANCE* target = &m_Records[m_Count];
    // With null the slot keeps the bytes it already holds; InsertPerformance relies on this step
    // just for the room and the count, and fills the record itself.
    if (record)
        std::memcpy(target, record, sizeof(QL_PERFORMANCE));
    ++m_Count;
    m_Modified.store(1);
    return 0;
}

void CPerformanceList::Delete(int i)
{
    if (i < 0 || i >= m_Count)
        return;
    // With 5 records and i = 1, three records move down. For the last record the size is 0 and
    // nothing moves. The capacity stays as it is.
    std::memmove(&m_Records[i], &m_Records[i + 1], static_cast<size_t>(m_Count - i - 1) * sizeof(QL_PERFORMANCE));
    --m_Count;
    m_Modified.store(1);
}

// First the mode is turned into a position, then a gap is opened unless a record is replaced, then
// record and texts are written. In replace mode a null record keeps the existing one and changes
// just the fields whose texts are given.
int CPerformanceList::InsertPerformance(const char* name, const QL_PERFORMANCE* record, const char* styleText,
                                        const char* songText, int mode, int position, CInstrumentApplication* app)
{
    switch (mode) {
    case INSERT_AT_HEAD:
        position = 0;
        break;
    case INSERT_AT_TAIL:
        position = m_Count;
        break;
    case INSERT_ALPHABETICALLY: {
        // The first record whose name sorts after the new one; after all of them at the end.
        CString newName(name ? name : "");
        position = m_Count;
        for (int r = 0; r < m_Count; ++r) {
            CString other;
            GetFieldText(r, &other, PERFORMANCE_FIELD_NAME);
            // The strict comparison puts a new name behind existing equal ones: "Ballad" inserted
            // into "Ballad", "Swing" lands at 1. The search stops at the first larger name, so the
            // result is in order only if the list already was.
            if (newName.CompareNoCase(other) < 0) {
                position = r;
                break;
            }
        }
        break;
    }
    case INSERT_AT_POSITION:
        break;
    case INSERT_REPLACE:
        // Replacing needs a record there.
        if (position < 0 || position >= m_Count)
            return -1;
        break;
    default:
        MessageBox(app, "Insert Mode not supported!", MB_OK | MB_ICONERROR);
        return -1;
    }
    // A position equal to the count is valid here and means appending.
    if (position < 0 || position > m_Count)
        return -1;
    if (mode != INSERT_REPLACE) {
        // AppendRecord raises m_Count, so the old value is kept for the size of the move. With 4
        // records and position 1, records 1 to 3 move to 2 to 4; the ranges overlap, hence
        // memmove.
        const int oldCount = m_Count;
        if (AppendRecord(nullptr) != 0)
            return -1;
        std::memmove(&m_Records[position + 1], &m_Records[position],
                     static_cast<size_t>(oldCount - position) * sizeof(QL_PERFORMANCE));
        // The gap may still hold the bytes of the record that moved up, so it is cleared when
        // nothing is copied over it.
        if (!record)
            std::memset(&m_Records[position], 0, sizeof(QL_PERFORMANCE));
    }
    QL_PERFORMANCE* target = &m_Records[position];
    if (record && record != target)
        std::memmove(target, record, sizeof(QL_PERFORMANCE));
    // The texts come after the copy so that they replace the names inside the given record; a null
    // text leaves the record's own.
    if (name)
        SetFieldText(target, name, PERFORMANCE_FIELD_NAME);
    if (styleText)
        SetFieldText(target, styleText, PERFORMANCE_FIELD_STYLE);
    if (songText)
        SetFieldText(target, songText, PERFORMANCE_FIELD_SONG);
    m_Modified.store(1);
    return position;
}

int CPerformanceList::ReinsertPerformance(int i, const char* name, int, int target, CInstrumentApplication* app)
{
    if (i < 0 || i >= m_Count)
        return -1;
    if (!app)
        app = GetInstrumentApplication();
    CString newName;
    bool cancelled = false;
    if (name) {
        newName = name;
    } else {
        GetFieldText(i, &newName, PERFORMANCE_FIELD_NAME);
        PERFORMANCE_NAME_REQUEST request;
        request.name = newName;
        request.mode = INSERT_REPLACE;
        request.position = target;
        request.count = m_Count;
        request.nameEditable = true;
        if (ArrangerApplication(app).AskPerformanceName(&request))
            newName = request.name;
        else
            cancelled = true;
    }
    if (target < 0 || target >= m_Count)
        return -1;
    CString styleText;
    CString songText;
    GetFieldText(i, &styleText, PERFORMANCE_FIELD_STYLE);
    GetFieldText(i, &songText, PERFORMANCE_FIELD_SONG);
    // memcpy must not be given overlapping ranges, so a record rewritten in place, as
    // RenamePerformance does, skips the copy.
    if (i != target)
        std::memcpy(&m_Records[target], &m_Records[i], sizeof(QL_PERFORMANCE));
    SetFieldText(&m_Records[target], newName, PERFORMANCE_FIELD_NAME);
    SetFieldText(&m_Records[target], styleText, PERFORMANCE_FIELD_STYLE);
    SetFieldText(&m_Records[target], songText, PERFORMANCE_FIELD_SONG);
    m_Modified.store(1);
    return cancelled ? -1 : target;
}

int CPerformanceList::RenamePerformance(int i, CInstrumentApplication* app)
{
    if (i < 0 || i >= m_Count)
        return -1;
    if (!app)
        app = GetInstrumentApplication();
    PERFORMANCE_NAME_REQUEST request;
    GetFieldText(i, &request.name, PERFORMANCE_FIELD_NAME);
    request.mode = INSERT_REPLACE;
    request.position = i;
    request.count = m_Count;
    request.nameEditable = true;
    if (!ArrangerApplication(app).AskPerformanceName(&request))
        return -1;
    // The name is passed on, so ReinsertPerformance shows no second dialog. Source and target are
    // both i, which leaves just the name fields to be rewritten.
    int result = ReinsertPerformance(i, request.name, request.mode, i, app);
    m_Modified.store(1);
    return result;
}

int CPerformanceList::GetFieldText(int i, CString* text, int kind) const
{
    // Emptied before the checks, so the caller gets an empty text rather than an old one when the
    // index or kind is bad. A null text is allowed.
    if (text)
        text->Empty();
    if (i < 0 || i >= m_Count || kind < 0 || kind >= PERFORMANCE_FIELDS)
        return 1;
    const int offset = m_FieldOffsets[kind];
    const int length = std::min(m_FieldLengths[kind], QL_PERFORMANCE_SIZE - offset);
    if (offset < 0 || length <= 0)
        return 0;
    const char* field = reinterpret_cast<const char*>(m_Records[i].Bytes + offset);
    // A field filled to its end has no NUL, so the length is bounded by strnlen instead of relying
    // on a terminator.
    if (text)
        *text = CString(field, static_cast<int>(strnlen(field, static_cast<size_t>(length))));
    return 0;
}

int CPerformanceList::SetFieldText(QL_PERFORMANCE* record, const char* text, int kind)
{
    if (!record || kind < 0 || kind >= PERFORMANCE_FIELDS)
        return 0;
    const int offset = m_FieldOffsets[kind];
    const int length = std::min(m_FieldLengths[kind], QL_PERFORMANCE_SIZE - offset);
    // Below 2 the subtraction of 2 further down would turn negative and become a huge size_t.
    if (offset < 0 || length < 2)
        return 0;
    BYTE* field = record->Bytes + offset;
    // For a field of 16 bytes, bytes 0 to 14 are zeroed and at most 14 characters are copied, so
    // byte 14 stays NUL and ends the text.
    std::memset(field, 0, static_cast<size_t>(length - 1));
    if (text) {
        const size_t n = strnlen(text, static_cast<size_t>(length - 2));
        std::memcpy(field, text, n);
    }
    m_Modified.store(1);
    return 0;
}

// Bytes 1 and 4 give 1 << 8 | 4 = 260. A result of -1 has two meanings, which the external flag
// tells apart; it is cleared first so that a bad index does not read as an external style.
int CPerformanceList::GetStyleIndex(int i, bool* external) const
{
    if (external)
        *external = false;
    const QL_PERFORMANCE* record = GetRecord(i);
    if (!record)
        return -1;
    if (record->Bytes[PERFORMANCE_STYLE_MSB] == 255) {
        if (external)
            *external = true;
        return -1;
    }
    return record->Bytes[PERFORMANCE_STYLE_MSB] << 8 | record->Bytes[PERFORMANCE_STYLE_LSB];
}

// Only the lengths change: records already in the list are neither converted nor resized.
void CPerformanceList::SetFormat(int headerLength, int recordLength, CInstrumentApplication* app)
{
    if (headerLength < 0 || headerLength > QL_HEADER_MAX || recordLength < 0 || recordLength > QL_PERFORMANCE_SIZE) {
        // Lengths beyond the record and header buffers would be read and written past them.
        MessageBox(app, "Memory problems in the definition of the Performances", MB_OK | MB_ICONERROR);
        return;
    }
    m_HeaderLength = headerLength;
    m_RecordLength = recordLength;
}

void CPerformanceList::SetNameFields(const int lengths[PERFORMANCE_FIELDS], const int offsets[PERFORMANCE_FIELDS])
{
    for (int k = 0; k < PERFORMANCE_FIELDS; ++k) {
        // The offset is clamped first because the room left for the length depends on it. In a
        // record of 1800 bytes, offset 1700 with length 256 becomes length 100.
        const int offset = std::clamp(offsets[k], 0, QL_PERFORMANCE_SIZE);
        m_FieldOffsets[k] = offset;
        m_FieldLengths[k] = std::clamp(lengths[k], 0, QL_PERFORMANCE_SIZE - offset);
    }
}

void CPerformanceList::BuildHeader(BYTE* header, int headerLength) const
{
    if (!header || headerLength <= 0)
        return;
    std::memset(header, 0, static_cast<size_t>(headerLength));
    std::memcpy(header, UPS_MAGIC, static_cast<size_t>(std::min(headerLength, UPS_MAGIC_LENGTH)));
    // The fields below reach up to byte 31, so a shorter header gets the magic and zeros only.
    if (headerLength < 32)
        return;
    // Computed in 64 bits before narrowing. Header length 40, record length 1800 and 3 records
    // give 40 + 2 + 3600 = 3642, stored high byte first as 00 00 0E 3A.
    const std::uint32_t size =
        static_cast<std::uint32_t>(m_HeaderLength + 2 + (m_Count - 1) * static_cast<std::int64_t>(m_RecordLength));
    header[20] = static_cast<BYTE>(size >> 24);
    header[21] = static_cast<BYTE>(size >> 16);
    header[22] = static_cast<BYTE>(size >> 8);
    header[23] = static_cast<BYTE>(size);
    header[26] = static_cast<BYTE>(m_Count >> 8);
    header[27] = static_cast<BYTE>(m_Count);
    // The high byte is stored less one: 1800 is 0x0708, so bytes 30 and 31 become 6 and 8.
    header[30] = static_cast<BYTE>((m_RecordLength >> 8) - 1);
    header[31] = static_cast<BYTE>(m_RecordLength & 0xFF);
}
