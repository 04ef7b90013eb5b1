// The pixels behind a bitmap handle: a decoded QImage, or a recipe that draws the picture on first
// use. Bitmaps that show the same picture share one object, so it is decoded once.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include <QImage>

class CBitmapData {
public:
    // Draws the picture; its result is brought to the declared size and depth.
    using Recipe = std::function<QImage()>;

    // Null for an empty image.
    static std::shared_ptr<CBitmapData> FromImage(QImage image);
    // Null for a size below 1 or a depth that no bitmap has (1, 4, 8, 16, 24, 32 are valid).
    static std::shared_ptr<CBitmapData> FromRecipe(int width, int height, int bitsPixel, Recipe recipe);

    CBitmapData(const CBitmapData&) = delete;
    CBitmapData& operator=(const CBitmapData&) = delete;

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    int BitsPixel() const { return m_BitsPixel; }
    bool IsDecoded() const;
    // The picture, decoded on the first call (safe from several threads).
    const QImage& Image() const;

    // The QImage format that holds pixels of this many bits.
    static QImage::Format FormatForBitsPixel(int bitsPixel);

private:
    CBitmapData(int width, int height, int bitsPixel, Recipe recipe, QImage image);
    void Decode() const;

    int m_Width;
    int m_Height;
    int m_BitsPixel;
    mutable Recipe m_Recipe;
    mutable std::once_flag m_Once;
    mutable std::atomic<bool> m_Decoded{false};
    mutable QImage m_Image;
};

// The handle of a bitmap: null or the data it shows.
using HBITMAP = CBitmapData*;
