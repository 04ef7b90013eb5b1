// Doubly linked list with POSITION handles. A position stays valid while other nodes are added
// or removed; nodes come from blocks of blockSize nodes and are reused after removal. With a
// maxBlockSize above blockSize the blocks grow with the list: a new block holds as many nodes as
// the list has so far (blockSize at least, maxBlockSize at most, more when a large block is
// rounded up to whole huge pages), so a long list takes few large blocks. A block's nodes are
// taken in order as they are needed: memory the list does not use yet is not touched. A list told
// to fill from an arena takes its nodes from there, a few at a time, while the arena gives them.
#pragma once

#include <cassert>
#include <cstdlib>
#include <new>
#include <utility>

#include "platform/base/BlockMemory.h"
#include "platform/base/Types.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
public:
    explicit CList(int blockSize = 10, int maxBlockSize = 0)
        : m_nBlockSize(blockSize > 0 ? blockSize : 10), m_nMaxBlockSize(maxBlockSize)
    {
    }
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    ~CList() { RemoveAll(); }

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    TYPE& GetHead() { assert(m_pNodeHead); return m_pNodeHead->data; }
    const TYPE& GetHead() const { assert(m_pNodeHead); return m_pNodeHead->data; }
    TYPE& GetTail() { assert(m_pNodeTail); return m_pNodeTail->data; }
    const TYPE& GetTail() const { assert(m_pNodeTail); return m_pNodeTail->data; }

    POSITION GetHeadPosition() const { return ToPos(m_pNodeHead); }
    POSITION GetTailPosition() const { return ToPos(m_pNodeTail); }

    // The element at pos; pos moves to the next (or previous) node, null after the end.
    TYPE& GetNext(POSITION& pos) { Node* n = ToNode(pos); pos = ToPos(n->next); return n->data; }
    const TYPE& GetNext(POSITION& pos) const { Node* n = ToNode(pos); pos = ToPos(n->next); return n->data; }
    TYPE& GetPrev(POSITION& pos) { Node* n = ToNode(pos); pos = ToPos(n->prev); return n->data; }
    const TYPE& GetPrev(POSITION& pos) const { Node* n = ToNode(pos); pos = ToPos(n->prev); return n->data; }
    TYPE& GetAt(POSITION pos) { return ToNode(pos)->data; }
    const TYPE& GetAt(POSITION pos) const { return ToNode(pos)->data; }
    void SetAt(POSITION pos, ARG_TYPE value) { ToNode(pos)->data = value; }

    POSITION AddHead(ARG_TYPE value) { return InsertNode(nullptr, m_pNodeHead, value); }
    POSITION AddTail(ARG_TYPE value) { return InsertNode(m_pNodeTail, nullptr, value); }
    POSITION InsertBefore(POSITION pos, ARG_TYPE value)
    {
        if (!pos)
            return AddHead(value);
        Node* n = ToNode(pos);
        return InsertNode(n->prev, n, value);
    }
    POSITION InsertAfter(POSITION pos, ARG_TYPE value)
    {
        if (!pos)
            return AddTail(value);
        Node* n = ToNode(pos);
        return InsertNode(n, n->next, value);
    }

    TYPE RemoveHead()
    {
        assert(m_pNodeHead);
        TYPE value = std::move(m_pNodeHead->data);
        FreeNode(m_pNodeHead);
        return value;
    }
    TYPE RemoveTail()
    {
        assert(m_pNodeTail);
        TYPE value = std::move(m_pNodeTail->data);
        FreeNode(m_pNodeTail);
        return value;
    }
    void RemoveAt(POSITION pos) { FreeNode(ToNode(pos)); }

    void RemoveAll()
    {
        for (Node* n = m_pNodeHead; n;) {
            Node* next = n->next;
            n->data.~TYPE();
            n = next;
        }
        m_pNodeHead = m_pNodeTail = nullptr;
        m_pNodeFree = nullptr;
        m_pFresh = nullptr;
        m_nFresh = 0;
        m_nCount = 0;
        m_nAllocated = 0;
        if (m_pArena) {
            m_pArena->Release();
            m_pArena = nullptr;
        }
        while (m_pBlocks) {
            Block* next = m_pBlocks->next;
            BlockFree(m_pBlocks);
            m_pBlocks = next;
        }
    }

    // New nodes come from the arena while it gives them; the list holds on to it until the list is
    // emptied. A list that holds another arena keeps to that one.
    void FillFrom(BlockArena* arena)
    {
        if (m_pArena || !arena)
            return;
        arena->Retain();
        m_pArena = arena;
    }

    // First node at or after start (from the head when null) whose element equals value.
    POSITION Find(ARG_TYPE value, POSITION start = nullptr) const
    {
        for (Node* n = start ? ToNode(start) : m_pNodeHead; n; n = n->next)
            if (n->data == value)
                return ToPos(n);
        return nullptr;
    }
    POSITION FindIndex(int index) const
    {
        if (index < 0 || index >= m_nCount)
            return nullptr;
        Node* n = m_pNodeHead;
        while (index-- > 0)
            n = n->next;
        return ToPos(n);
    }

private:
    struct Node {
        Node* next;
        Node* prev;
        TYPE data;
    };
    struct Block {
        Block* next;
    };

    static Node* ToNode(POSITION pos) { assert(pos); return reinterpret_cast<Node*>(pos); }
    static POSITION ToPos(Node* node) { return reinterpret_cast<POSITION>(node); }

    static constexpr int kArenaNodes = 64;  // taken from an arena at a time
    static constexpr size_t kBlockHead = (sizeof(Block) + alignof(Node) - 1) / alignof(Node) * alignof(Node);

    static Node* NodeAt(Block* block, int i)
    {
        return reinterpret_cast<Node*>(reinterpret_cast<char*>(block) + kBlockHead +
                                       sizeof(Node) * static_cast<size_t>(i));
    }

    // The nodes of the next block.
    int NextBlockSize() const
    {
        if (m_nMaxBlockSize <= m_nBlockSize)
            return m_nBlockSize;
        return m_nAllocated < m_nBlockSize ? m_nBlockSize : m_nAllocated < m_nMaxBlockSize ? m_nAllocated : m_nMaxBlockSize;
    }

    // A new block becomes the one new nodes are taken from: kArenaNodes nodes of the arena while it
    // gives them, else a block of the list's own of at least nodes nodes.
    void AddBlock(int nodes)
    {
        static_assert(alignof(Node) <= alignof(std::max_align_t));
        if (m_pArena) {
            if (void* taken = m_pArena->Take(sizeof(Node) * kArenaNodes)) {
                m_pFresh = static_cast<Node*>(taken);
                m_nFresh = kArenaNodes;
                m_nAllocated += kArenaNodes;
                return;
            }
        }
        size_t usable = 0;
        auto* block = static_cast<Block*>(BlockAllocate(kBlockHead + sizeof(Node) * static_cast<size_t>(nodes), &usable));
        if (!block)
            throw std::bad_alloc();
        block->next = m_pBlocks;
        m_pBlocks = block;
        m_pFresh = NodeAt(block, 0);
        m_nFresh = static_cast<int>((usable - kBlockHead) / sizeof(Node));
        m_nAllocated += m_nFresh;
    }

    Node* NewNode(Node* prev, Node* next)
    {
        Node* n = m_pNodeFree;
        if (n) {
            m_pNodeFree = n->next;
        } else {
            if (m_nFresh == 0)
                AddBlock(NextBlockSize());
            n = m_pFresh++;
            --m_nFresh;
        }
        n->prev = prev;
        n->next = next;
        return n;
    }

    POSITION InsertNode(Node* prev, Node* next, ARG_TYPE value)
    {
        Node* n = NewNode(prev, next);
        try {
            new (&n->data) TYPE(value);
        } catch (...) {
            n->next = m_pNodeFree;
            m_pNodeFree = n;
            throw;
        }
        (prev ? prev->next : m_pNodeHead) = n;
        (next ? next->prev : m_pNodeTail) = n;
        ++m_nCount;
        return ToPos(n);
    }

    void FreeNode(Node* n)
    {
        (n->prev ? n->prev->next : m_pNodeHead) = n->next;
        (n->next ? n->next->prev : m_pNodeTail) = n->prev;
        n->data.~TYPE();
        n->next = m_pNodeFree;
        m_pNodeFree = n;
        if (--m_nCount == 0)
            RemoveAll();  // give the blocks back once the list is empty
    }

public:
    static constexpr size_t kNodeBytes = sizeof(Node);  // of an element, for an arena's expected size

    // Read directly by the song workspace (head, tail and count of the event list).
    Node* m_pNodeHead = nullptr;
    Node* m_pNodeTail = nullptr;
    int m_nCount = 0;

private:
    Node* m_pNodeFree = nullptr;
    Node* m_pFresh = nullptr;  // the newest block's nodes not taken yet
    int m_nFresh = 0;
    Block* m_pBlocks = nullptr;
    int m_nBlockSize;
    int m_nMaxBlockSize;
    int m_nAllocated = 0;  // nodes in the blocks
    BlockArena* m_pArena = nullptr;
};
