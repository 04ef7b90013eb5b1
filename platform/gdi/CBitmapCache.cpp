#include "platform/gdi/CBitmapCache.h"

#include "platform/gdi/CBitmapData.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

CBitmapCache& CBitmapCache::Instance()
{
    // Never destroyed: bitmaps of static objects may go after it would.
    static CBitmapCache* cache = [] {
#if defined(__GLIBC__)
        // Pictures (and other blocks) of 128 KiB and more get mappings of their own, so that a
        // dropped picture gives its memory back. The allocator would otherwise raise this
        // threshold to the largest block freed so far and keep such blocks in its heap, where
        // freed ones stay resident.
        mallopt(M_MMAP_THRESHOLD, 128 << 10);
#endif
        return new CBitmapCache;
    }();
    return *cache;
}

void CBitmapCache::Touch(const std::shared_ptr<const CBitmapData>& data, size_t bytes)
{
    if (!data)
        return;
    std::list<Entry> victims;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        auto found = m_Index.find(data.get());
        if (found != m_Index.end()) {
            Entry& entry = *found->second;
            m_Bytes = m_Bytes - entry.bytes + bytes;
            entry.bytes = bytes;
            m_Entries.splice(m_Entries.begin(), m_Entries, found->second);
        } else {
            m_Entries.push_front(Entry{data.get(), data, bytes});
            m_Index[data.get()] = m_Entries.begin();
            m_Bytes += bytes;
        }
        Trim(&victims);
    }
    Drop(victims);  // outside the lock: a picture's own lock is taken there
}

void CBitmapCache::Forget(const CBitmapData* data)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    auto found = m_Index.find(data);
    if (found == m_Index.end())
        return;
    m_Bytes -= found->second->bytes;
    m_Entries.erase(found->second);
    m_Index.erase(found);
}

size_t CBitmapCache::SetBound(size_t bytes)
{
    std::list<Entry> victims;
    size_t previous;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        previous = m_Bound;
        m_Bound = bytes;
        Trim(&victims);
    }
    Drop(victims);
    return previous;
}

size_t CBitmapCache::Bytes() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Bytes;
}

size_t CBitmapCache::Count() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Entries.size();
}

void CBitmapCache::Trim(std::list<Entry>* victims)
{
    while (m_Bytes > m_Bound && m_Entries.size() > 1) {
        auto last = std::prev(m_Entries.end());
        m_Bytes -= last->bytes;
        m_Index.erase(last->key);
        victims->splice(victims->begin(), m_Entries, last);
    }
}

void CBitmapCache::Drop(std::list<Entry>& victims)
{
    for (Entry& victim : victims)
        if (std::shared_ptr<const CBitmapData> data = victim.data.lock())
            data->DropPicture();
}
