// The pixels behind a bitmap handle: a decoded QImage, or a recipe that draws the picture on first
// use. Bitmaps that show the same picture share one object, so it is decoded once. A picture drawn
// by its recipe is held in CBitmapCache within its memory bound; when it is dropped it is kept
// packed where that is small (within the cache's bound of packed pictures) and unpacked when it is
// used again, else drawn again.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include <QImage>

#include "platform/gdi/CPackedPicture.h"

class CBitmapData : public std::enable_shared_from_this<CBitmapData> {
public:
    // Draws the picture; its result is brought to the declared size and depth.
    using Recipe = std::function<QImage()>;

    // Null for an empty image.
    static std::shared_ptr<CBitmapData> FromImage(QImage image);
    // Null for a size below 1 or a depth that no bitmap has (1, 4, 8, 16, 24, 32 are valid).
    static std::shared_ptr<CBitmapData> FromRecipe(int width, int height, int bitsPixel, Recipe recipe);

    ~CBitmapData();
    CBitmapData(const CBitmapData&) = delete;
    CBitmapData& operator=(const CBitmapData&) = delete;

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    int BitsPixel() const { return m_BitsPixel; }
    // Whether the picture is drawn now (a recipe's picture may have been dropped since).
    bool IsDecoded() const;
    // The picture, drawn when it is not held (safe from several threads). The copy shares the
    // pixels and stays valid when the cache drops its own.
    QImage Image() const;
    // Whether the picture is held packed now.
    bool IsPacked() const;
    // The bytes of the drawn picture.
    size_t DrawnBytes() const;
    // For CBitmapCache: drops a recipe's drawn picture (nothing for a picture given as an image),
    // packing it first when it packs into at most so many bytes and a quarter of its own; returns
    // the bytes of the packed picture held then, 0 for none. Pixels that no other image shares go
    // to *spare when it is null and the wanting picture has the same size and depth.
    size_t DropPicture(size_t packedMost, const CBitmapData* wanting = nullptr, QImage* spare = nullptr) const;
    // For CBitmapCache: drops the packed picture.
    void DropPacked() const;

    // The QImage format that holds pixels of this many bits.
    static QImage::Format FormatForBitsPixel(int bitsPixel);

private:
    CBitmapData(int width, int height, int bitsPixel, Recipe recipe, QImage image);
    QImage Draw() const;

    int m_Width;
    int m_Height;
    int m_BitsPixel;
    const Recipe m_Recipe;  // null for a picture given as an image
    mutable std::mutex m_Lock;
    mutable std::atomic<bool> m_Decoded{false};
    mutable QImage m_Image;  // under m_Lock
    mutable CPackedPicture m_Packed;  // under m_Lock
};

// The handle of a bitmap: null or the data it shows.
using HBITMAP = CBitmapData*;
