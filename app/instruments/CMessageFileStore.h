// The messages read from message files, kept compactly: one block holds each message's
// description and bytes one after the other, a record of 8 bytes per message tells where they lie,
// how many bytes there are and where the variable and checksum bytes stand (the records in blocks
// of a fixed size, so that growing copies none), and the files are runs
// of messages. What it holds stays within a small multiple of the files' sizes: every byte kept
// came from a character of a file, every record from a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"

constexpr int MESSAGE_FILE_MAX_BYTES = 200;       // bytes of one message
constexpr int MESSAGE_FILE_MAX_DESCRIPTION = 127;  // characters of a description

// One message as the sender shows it (CMessageFileStore::Entry).
struct MESSAGE_FILE_ENTRY {
    char description[MESSAGE_FILE_MAX_DESCRIPTION + 1];  // the quoted text, or "No description"
    std::int32_t byteCount;                              // 0 to 200
    BYTE bytes[512];                                     // VAR and CS are rewritten at each send
    std::int32_t varIndex;                               // -1 none
    std::int32_t csIndex;                                // -1 none
    std::int32_t fileIndex;                              // the file in the sender's file list
};

class CMessageFileStore {
public:
    // The most bytes (descriptions and messages) it holds.
    static constexpr size_t kMostBytes = 0xFFFFFFFFu;
    // The description of a message whose line had none.
    static constexpr std::string_view kNoDescription = "No description";

    int Count() const { return static_cast<int>(m_Records.size()); }
    bool Empty() const { return m_Records.empty(); }

    // Appends a message of the file (description null: none; count 0 to 200; var and cs -1 or a
    // position inside the message). False, with nothing added, when the store cannot grow: memory
    // runs out, or its block would pass 4 GiB.
    bool Add(const std::string_view* description, const BYTE* bytes, int count, int varIndex, int csIndex,
             int fileIndex);
    // Appends the messages of another store as those of the file; the other store is left empty.
    // False, with nothing added, when this one cannot grow.
    bool Take(CMessageFileStore& other, int fileIndex);
    void Clear();
    // Gives back what the blocks hold beyond their messages.
    void ShrinkToFit();

    // The index must lie below Count().
    std::string_view Description(int index) const;
    int ByteCount(int index) const { return m_Records[static_cast<size_t>(index)].byteCount; }
    const BYTE* Bytes(int index) const { return m_Data.data() + BytesAt(index); }
    // The bytes, whose variable and checksum bytes a send rewrites.
    BYTE* Bytes(int index) { return m_Data.data() + BytesAt(index); }
    int VarIndex(int index) const { return Position(m_Records[static_cast<size_t>(index)].varIndex); }
    int CsIndex(int index) const { return Position(m_Records[static_cast<size_t>(index)].csIndex); }
    int FileIndex(int index) const;
    // The message unpacked.
    MESSAGE_FILE_ENTRY Entry(int index) const;

    // Whether any message has a variable byte.
    bool AnyVariable() const { return m_Variables > 0; }
    // The runs of messages by file: the first message of each run and its file, in order.
    struct FILE_RUN {
        int first;
        int fileIndex;
    };
    const std::vector<FILE_RUN>& Runs() const { return m_Runs; }

    // The bytes its blocks take from the heap.
    size_t BytesHeld() const;

private:
    static constexpr std::uint8_t kNone = 0xFF;
    // Where a message lies in the block: its description (kNone: none) and then its bytes.
    struct RECORD {
        std::uint32_t at;
        std::uint8_t byteCount;
        std::uint8_t descriptionLength;
        std::uint8_t varIndex;
        std::uint8_t csIndex;
    };
    static_assert(sizeof(RECORD) == 8);

    // The records in blocks of a fixed size: growing moves none of them, so that a store that grows
    // takes no more than its records and one block (a vector that doubles takes three times its
    // records while it moves them); shrink_to_fit cuts the last block to its records.
    class RecordBlocks {
    public:
        size_t size() const { return m_Size; }
        bool empty() const { return m_Size == 0; }
        const RECORD& operator[](size_t index) const { return m_Blocks[index / kBlock][index % kBlock]; }
        // Throws std::bad_alloc, with nothing added, when no block can be had.
        void push_back(const RECORD& record);
        // Drops the records from count on.
        void Shorten(size_t count);
        void clear();
        size_t capacity() const { return m_Capacity; }
        void shrink_to_fit();

    private:
        static constexpr size_t kBlock = 4096;
        std::vector<std::unique_ptr<RECORD[]>> m_Blocks;
        size_t m_Size = 0;
        size_t m_Capacity = 0;  // a whole block each, but the last one after shrink_to_fit
    };

    static int Position(std::uint8_t index) { return index == kNone ? -1 : index; }
    size_t BytesAt(int index) const;

    std::vector<BYTE> m_Data;
    RecordBlocks m_Records;
    std::vector<FILE_RUN> m_Runs;
    int m_Variables = 0;
};
