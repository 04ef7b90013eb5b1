/*
 * Appends, merges and reads back messages held in three containers that must agree: the byte
 * block, the records that point into it, and the runs that map message indexes to files. Add
 * writes one message at the end of the block, while Take moves or copies a whole store in and
 * shifts its offsets. Both check the limits first and cut the containers back to their earlier
 * sizes when memory runs out, so a failed call leaves the messages as they were. The readers work
 * out a message's place from its record, so they need an index below Count().
 */
#include "app/instruments/CMessageFileStore.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// The block's offsets are 32 bits; a message's choice in the sender is its index + 2, an int.
constexpr size_t kMaxData = CMessageFileStore::kMostBytes;
// RECORD::at has 32 bits, so the limit must equal the largest value that type can hold.
static_assert(kMaxData == std::numeric_limits<std::uint32_t>::max());
constexpr size_t kMaxMessages = static_cast<size_t>(std::numeric_limits<int>::max() - 2);

} // namespace

void CMessageFileStore::RecordBlocks::push_back(const RECORD& record)
{
    // Capacity may end inside a block after shrink_to_fit. With 5000 records it is 5000, so inLast
    // is 904: those are copied into a full block and the capacity becomes 8192.
    if (m_Size == m_Capacity) {
        const size_t inLast = m_Capacity % kBlock;
        // Allocated before a member changes, so a std::bad_alloc here leaves the container as it
        // was.
        auto block = std::make_unique<RECORD[]>(kBlock);
        if (inLast != 0) {
            // The last block was cut to its records: it takes a whole block's room again.
            std::copy_n(m_Blocks.back().get(), inLast, block.get());
            m_Blocks.back() = std::move(block);
            m_Capacity += kBlock - inLast;
        } else {
            m_Blocks.push_back(std::move(block));
            m_Capacity += kBlock;
        }
    }
    m_Blocks[m_Size / kBlock][m_Size % kBlock] = record;
    ++m_Size;
}

void CMessageFileStore::RecordBlocks::Shorten(size_t count)
{
    // The blocks and the capacity stay, so later records reuse the room. Take needs this to undo a
    // half-finished append without allocating.
    m_Size = std::min(m_Size, count);
}

void CMessageFileStore::RecordBlocks::clear()
{
    std::vector<std::unique_ptr<RECORD[]>>().swap(m_Blocks);
    m_Size = 0;
    m_Capacity = 0;
}

void CMessageFileStore::RecordBlocks::shrink_to_fit()
{
    // Rounded up to whole blocks: 5000 records keep two, and blocks left empty by Shorten are
    // dropped.
    m_Blocks.resize((m_Size + kBlock - 1) / kBlock);
    m_Blocks.shrink_to_fit();
    // The minimum matters when the last block was cut earlier: its real room is then less than a
    // whole block.
    m_Capacity = std::min(m_Capacity, m_Blocks.size() * kBlock);
    // The last block keeps no more room than its records.
    const size_t inLast = m_Size % kBlock;
    if (inLast != 0 && m_Capacity > m_Size) {
        auto block = std::make_unique<RECORD[]>(inLast);
        std::copy_n(m_Blocks.back().get(), inLast, block.get());
        m_Blocks.back() = std::move(block);
        m_Capacity = m_Size;
    }
}

bool CMessageFileStore::Add(const std::string_view* description, const BYTE* bytes, int count, int varIndex,
                            int csIndex, int fileIndex)
{
    // A null pointer is accepted for a message of no bytes, and such a message can have neither
    // position. As positions stay below 200 and descriptions within 127 characters, none collides
    // with kNone (255).
    if (count < 0 || count > MESSAGE_FILE_MAX_BYTES || (count > 0 && !bytes) || varIndex >= count ||
        csIndex >= count || varIndex < -1 || csIndex < -1)
        return false;
    if (description && description->size() > static_cast<size_t>(MESSAGE_FILE_MAX_DESCRIPTION))
        return false;
    const size_t text = description ? description->size() : 0;
    if (m_Data.size() + text + static_cast<size_t>(count) > kMaxData || m_Records.size() >= kMaxMessages)
        return false;
    RECORD record;
    // Taken before the block grows. With 100 bytes held, a description of 5 characters and 10
    // message bytes, at is 100, the bytes start at 105 and the next message at 115.
    record.at = static_cast<std::uint32_t>(m_Data.size());
    record.byteCount = static_cast<std::uint8_t>(count);
    // Null and empty descriptions differ: null becomes kNone and reads back as kNoDescription,
    // empty is stored as length 0.
    record.descriptionLength = description ? static_cast<std::uint8_t>(text) : kNone;
    record.varIndex = varIndex < 0 ? kNone : static_cast<std::uint8_t>(varIndex);
    record.csIndex = csIndex < 0 ? kNone : static_cast<std::uint8_t>(csIndex);
    const size_t data = m_Data.size();
    const size_t runs = m_Runs.size();
    try {
        // The record is not appended yet, so Count() is the index this message will get.
        if (m_Runs.empty() || m_Runs.back().fileIndex != fileIndex)
            m_Runs.push_back(FILE_RUN{Count(), fileIndex});
        if (description)
            m_Data.insert(m_Data.end(), description->begin(), description->end());
        m_Data.insert(m_Data.end(), bytes, bytes + count);
        // Comes last, so a failure here or earlier leaves just the block and the runs to cut back.
        m_Records.push_back(record);
    } catch (const std::bad_alloc&) {
        m_Data.resize(data);
        m_Runs.resize(runs);
        return false;
    }
    if (varIndex >= 0)
        ++m_Variables;
    return true;
}

bool CMessageFileStore::Take(CMessageFileStore& other, int fileIndex)
{
    if (other.Empty()) {
        other.Clear();
        return true;
    }
    if (Empty()) {
        // The one step of this branch that allocates runs before the moves, so a failure leaves
        // both stores untouched. The other store's own runs are replaced by a single one.
        try {
            m_Runs = {FILE_RUN{0, fileIndex}};
        } catch (const std::bad_alloc&) {
            return false;
        }
        m_Data = std::move(other.m_Data);
        m_Records = std::move(other.m_Records);
        m_Variables = other.m_Variables;
        // Needed after the moves: moving RecordBlocks copies its size and capacity, so the other
        // store would still count records whose blocks are gone.
        other.Clear();
        return true;
    }
    if (m_Data.size() + other.m_Data.size() > kMaxData || m_Records.size() + other.m_Records.size() > kMaxMessages)
        return false;
    const size_t data = m_Data.size();
    const size_t records = m_Records.size();
    const size_t runs = m_Runs.size();
    try {
        if (m_Runs.back().fileIndex != fileIndex)
            m_Runs.push_back(FILE_RUN{Count(), fileIndex});
        // Gets the whole room in one step, so the insert below does not have to reallocate.
        m_Data.reserve(data + other.m_Data.size());
        m_Data.insert(m_Data.end(), other.m_Data.begin(), other.m_Data.end());
        for (size_t i = 0; i < other.m_Records.size(); ++i) {
            RECORD record = other.m_Records[i];
            // Offsets counted from the start of the other block. With 1000 bytes already here, 20
            // becomes 1020.
            record.at += static_cast<std::uint32_t>(data);
            m_Records.push_back(record);
        }
    } catch (const std::bad_alloc&) {
        m_Data.resize(data);
        m_Records.Shorten(records);
        m_Runs.resize(runs);
        return false;
    }
    m_Variables += other.m_Variables;
    other.Clear();
    return true;
}

void CMessageFileStore::Clear()
{
    // Swapped out, so that the memory goes as well.
    std::vector<BYTE>().swap(m_Data);
    m_Records.clear();
    std::vector<FILE_RUN>().swap(m_Runs);
    m_Variables = 0;
}

void CMessageFileStore::ShrinkToFit()
{
    m_Data.shrink_to_fit();
    m_Records.shrink_to_fit();
    m_Runs.shrink_to_fit();
}

size_t CMessageFileStore::BytesAt(int index) const
{
    const RECORD& record = m_Records[static_cast<size_t>(index)];
    // kNone must count as length 0, or the bytes would be looked for 255 places too far on.
    return record.at + (record.descriptionLength == kNone ? 0 : record.descriptionLength);
}

std::string_view CMessageFileStore::Description(int index) const
{
    const RECORD& record = m_Records[static_cast<size_t>(index)];
    if (record.descriptionLength == kNone)
        return kNoDescription;
    // The view points into the block, so it must not be kept across a call that changes or shrinks
    // the store.
    return std::string_view(reinterpret_cast<const char*>(m_Data.data()) + record.at, record.descriptionLength);
}

int CMessageFileStore::FileIndex(int index) const
{
    // Finds the first run that starts after the index; the one before it holds the message. With
    // runs starting at 0 and 10, index 9 belongs to the first and 12 to the second. An index
    // before the first run gives -1.
    auto after = std::upper_bound(m_Runs.begin(), m_Runs.end(), index,
                                  [](int i, const FILE_RUN& run) { return i < run.first; });
    return after == m_Runs.begin() ? -1 : std::prev(after)->fileIndex;
}

MESSAGE_FILE_ENTRY CMessageFileStore::Entry(int index) const
{
    MESSAGE_FILE_ENTRY entry;
    // The zeros also end the description, which fills at most 127 of its 128 characters.
    std::memset(&entry, 0, sizeof(entry));
    const std::string_view description = Description(index);
    if (!description.empty())
        std::memcpy(entry.description, description.data(), description.size());
    entry.byteCount = ByteCount(index);
    if (entry.byteCount > 0)
        std::memcpy(entry.bytes, Bytes(index), static_cast<size_t>(entry.byteCount));
    entry.varIndex = VarIndex(index);
    entry.csIndex = CsIndex(index);
    entry.fileIndex = FileIndex(index);
    return entry;
}

size_t CMessageFileStore::BytesHeld() const
{
    // Counts capacity, not size, so the figure can fall after ShrinkToFit while the messages stay
    // the same.
    return m_Data.capacity() * sizeof(BYTE) + m_Records.capacity() * sizeof(RECORD) +
           m_Runs.capacity() * sizeof(FILE_RUN);
}
