/*
 * Bounds the memory of pictures with two least-recently-used tiers, drawn and packed, under one
 * lock. Each tier lists its entries from newest to oldest and indexes them by address. Trim moves
 * the oldest into a list of victims, which are dropped only after the lock is released. Dropping a
 * drawn picture can leave a packed form, which enters the packed tier and may push others out
 * there.
 */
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

void CBitmapCache::Tier::Use(const std::shared_ptr<const CBitmapData>& data, size_t size)
{
    auto found = index.find(data.get());
    if (found != index.end()) {
        Entry& entry = *found->second;
        // Takes the old size off first, as a picture may come back with another one.
        bytes = bytes - entry.bytes + size;
        entry.bytes = size;
        // splice moves the node without invalidating its iterator, so the index stays right.
        entries.splice(entries.begin(), entries, found->second);
    } else {
        entries.push_front(Entry{data.get(), data, size});
        index[data.get()] = entries.begin();
        bytes += size;
    }
}

void CBitmapCache::Tier::Remove(const CBitmapData* data)
{
    auto found = index.find(data);
    if (found == index.end())
        return;
    bytes -= found->second->bytes;
    entries.erase(found->second);
    index.erase(found);
}

void CBitmapCache::Tier::Trim(std::list<Entry>* victims, size_t kept, size_t room)
{
    // room is space to keep free on top of what is held, kept the number of newest entries that
    // stay even above the bound. With bound 100, entries of 50 and 40 and room 30, the older one
    // goes: 90 + 30 is too much, 50 + 30 fits.
    while (bytes + room > bound && entries.size() > kept) {
        auto last = std::prev(entries.end());
        bytes -= last->bytes;
        index.erase(last->key);
        victims->splice(victims->begin(), entries, last);
    }
}

void CBitmapCache::Touch(const std::shared_ptr<const CBitmapData>& data, size_t bytes)
{
    if (!data)
        return;
    std::list<Entry> victims;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Drawn.Use(data, bytes);
        // Keeps the picture just used, even when it alone exceeds the bound.
        m_Drawn.Trim(&victims, 1);
    }
    Drop(victims);  // outside the lock: a picture's own lock is taken there
}

QImage CBitmapCache::MakeRoom(const CBitmapData& data)
{
    std::list<Entry> victims;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Trims before the new picture adds its bytes, so old and new need not be held together;
        // here even the newest entry may go.
        m_Drawn.Trim(&victims, 0, data.DrawnBytes());
    }
    return Drop(victims, &data);
}

void CBitmapCache::TouchPacked(const std::shared_ptr<const CBitmapData>& data, size_t bytes)
{
    if (!data)
        return;
    std::list<Entry> victims;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Packed.Use(data, bytes);
        // Unlike the drawn tier this keeps none: a packed form larger than the bound is dropped at
        // once.
        m_Packed.Trim(&victims, 0);
    }
    DropPacked(victims);
}

void CBitmapCache::Forget(const CBitmapData* data)
{
    // Compares the address only. Entries must go with their picture, since a later one may get the
    // same address.
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Drawn.Remove(data);
    m_Packed.Remove(data);
}

size_t CBitmapCache::SetBound(size_t bytes)
{
    std::list<Entry> victims;
    size_t previous;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        previous = m_Drawn.bound;
        m_Drawn.bound = bytes;
        // A smaller bound takes effect at once, except for the newest picture.
        m_Drawn.Trim(&victims, 1);
    }
    Drop(victims);
    return previous;
}

size_t CBitmapCache::SetPackedBound(size_t bytes)
{
    std::list<Entry> victims;
    size_t previous;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        previous = m_Packed.bound;
        m_Packed.bound = bytes;
        m_Packed.Trim(&victims, 0);
    }
    DropPacked(victims);
    return previous;
}

size_t CBitmapCache::Bytes() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Drawn.bytes;
}

size_t CBitmapCache::Count() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Drawn.entries.size();
}

size_t CBitmapCache::PackedBytes() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Packed.bytes;
}

QImage CBitmapCache::Drop(std::list<Entry>& victims, const CBitmapData* wanting)
{
    size_t packedMost;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Read under the lock but used after it, because TouchPacked below takes the same lock
        // again.
        packedMost = m_Packed.bound;
    }
    QImage spare;
    for (Entry& victim : victims) {
        // Entries do not own their pictures: one already gone is skipped, and the reference taken
        // here keeps the others alive during the drop.
        std::shared_ptr<const CBitmapData> data = victim.data.lock();
        if (!data)
            continue;
        // Zero means there is no packed form to account for.
        if (const size_t packed = data->DropPicture(packedMost, wanting, &spare))
            TouchPacked(data, packed);
    }
    return spare;
}

void CBitmapCache::DropPacked(std::list<Entry>& victims)
{
    for (Entry& victim : victims)
        if (std::shared_ptr<const CBitmapData> data = victim.data.lock())
            data->DropPacked();
}
