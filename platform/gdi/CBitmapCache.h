// The drawn pictures of bitmaps that come from a recipe, held within a memory bound: the picture
// used least recently is dropped first. The picture used last always stays, whatever its size.
// A dropped picture that packs small is kept packed, the packed pictures within a bound of their
// own (least recently used go first); it is unpacked when it is next used, else its recipe draws it
// again. Pictures given as images are not held here.
#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <mutex>

#include <QImage>

class CBitmapData;

class CBitmapCache {
public:
    static constexpr size_t kDefaultBound = 12u << 20;
    static constexpr size_t kDefaultPackedBound = 4u << 20;

    static CBitmapCache& Instance();

    // Notes that a picture of so many bytes was just used; drops older ones beyond the bound.
    void Touch(const std::shared_ptr<const CBitmapData>& data, size_t bytes);
    // Drops the pictures used least recently until the data's picture fits beside the others
    // within the bound (all of them where it is larger); returns the pixels of one of them that has
    // its size and depth and that no other image shares, for it to draw into (else a null image).
    QImage MakeRoom(const CBitmapData& data);
    // Notes that a packed picture of so many bytes is held or was just unpacked; drops older
    // packed pictures beyond their bound.
    void TouchPacked(const std::shared_ptr<const CBitmapData>& data, size_t bytes);
    // The picture's object goes: it is no longer held.
    void Forget(const CBitmapData* data);
    // The bound in bytes; returns the previous one. Pictures beyond a lower bound go at once.
    size_t SetBound(size_t bytes);
    // The same for the packed pictures; 0 keeps none.
    size_t SetPackedBound(size_t bytes);
    size_t Bytes() const;
    size_t Count() const;
    size_t PackedBytes() const;

private:
    CBitmapCache() = default;
    struct Entry {
        const CBitmapData* key;
        std::weak_ptr<const CBitmapData> data;
        size_t bytes;
    };
    // Pictures used most recently first, within a bound of their bytes.
    struct Tier {
        explicit Tier(size_t most) : bound(most) {}

        std::list<Entry> entries;
        std::map<const CBitmapData*, std::list<Entry>::iterator> index;
        size_t bytes = 0;
        size_t bound;

        // Under the lock: the picture becomes the most recent one, of so many bytes.
        void Use(const std::shared_ptr<const CBitmapData>& data, size_t size);
        void Remove(const CBitmapData* data);
        // Under the lock: takes entries beyond the bound, less the room, out into victims, keeping
        // at least so many.
        void Trim(std::list<Entry>* victims, size_t kept, size_t room = 0);
    };
    // Drops the drawn pictures of the victims, keeping them packed within the packed bound; returns
    // the pixels that one of them gives to the wanting picture (MakeRoom).
    QImage Drop(std::list<Entry>& victims, const CBitmapData* wanting = nullptr);
    static void DropPacked(std::list<Entry>& victims);

    mutable std::mutex m_Lock;
    Tier m_Drawn{kDefaultBound};
    Tier m_Packed{kDefaultPackedBound};
};
