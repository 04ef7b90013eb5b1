// The drawn pictures of bitmaps that come from a recipe, held within a memory bound: the picture
// drawn least recently is dropped first (its recipe draws it again when it is next used). The
// picture used last always stays, whatever its size. Pictures given as images are not held here.
#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <mutex>

class CBitmapData;

class CBitmapCache {
public:
    static constexpr size_t kDefaultBound = 12u << 20;

    static CBitmapCache& Instance();

    // Notes that a picture of so many bytes was just used; drops older ones beyond the bound.
    void Touch(const std::shared_ptr<const CBitmapData>& data, size_t bytes);
    // The picture's object goes: it is no longer held.
    void Forget(const CBitmapData* data);
    // The bound in bytes; returns the previous one. Pictures beyond a lower bound go at once.
    size_t SetBound(size_t bytes);
    size_t Bytes() const;
    size_t Count() const;

private:
    CBitmapCache() = default;
    struct Entry {
        const CBitmapData* key;
        std::weak_ptr<const CBitmapData> data;
        size_t bytes;
    };
    // Under the lock: takes entries beyond the bound out, into victims.
    void Trim(std::list<Entry>* victims);
    static void Drop(std::list<Entry>& victims);

    mutable std::mutex m_Lock;
    std::list<Entry> m_Entries;  // most recently used first
    std::map<const CBitmapData*, std::list<Entry>::iterator> m_Index;
    size_t m_Bytes = 0;
    size_t m_Bound = kDefaultBound;
};
