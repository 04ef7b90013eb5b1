// Doubly linked list with POSITION handles. A position stays valid while other nodes are added
// or removed; nodes come from blocks of blockSize nodes and are reused after removal.
#pragma once

#include <cassert>
#include <cstdlib>
#include <new>
#include <utility>

#include "platform/base/Types.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
public:
    explicit CList(int blockSize = 10) : m_nBlockSize(blockSize > 0 ? blockSize : 10) {}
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
        m_nCount = 0;
        while (m_pBlocks) {
            Block* next = m_pBlocks->next;
            std::free(m_pBlocks);
            m_pBlocks = next;
        }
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

    static Node* NodeAt(Block* block, int i)
    {
        constexpr size_t head = (sizeof(Block) + alignof(Node) - 1) / alignof(Node) * alignof(Node);
        return reinterpret_cast<Node*>(reinterpret_cast<char*>(block) + head + sizeof(Node) * static_cast<size_t>(i));
    }

    Node* NewNode(Node* prev, Node* next)
    {
        if (!m_pNodeFree) {
            static_assert(alignof(Node) <= alignof(std::max_align_t));
            constexpr size_t head = (sizeof(Block) + alignof(Node) - 1) / alignof(Node) * alignof(Node);
            auto* block = static_cast<Block*>(std::malloc(head + sizeof(Node) * static_cast<size_t>(m_nBlockSize)));
            if (!block)
                throw std::bad_alloc();
            block->next = m_pBlocks;
            m_pBlocks = block;
            for (int i = m_nBlockSize - 1; i >= 0; --i) {
                Node* n = NodeAt(block, i);
                n->next = m_pNodeFree;
                m_pNodeFree = n;
            }
        }
        Node* n = m_pNodeFree;
        m_pNodeFree = n->next;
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
    // Read directly by the song workspace (head, tail and count of the event list).
    Node* m_pNodeHead = nullptr;
    Node* m_pNodeTail = nullptr;
    int m_nCount = 0;

private:
    Node* m_pNodeFree = nullptr;
    Block* m_pBlocks = nullptr;
    int m_nBlockSize;
};
