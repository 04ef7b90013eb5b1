// A bitmap object: owns one bitmap handle or none. The pixels live in a shared CBitmapData, which
// may hold its picture as a recipe until it is first drawn; size and depth are known without it.
#pragma once

#include <memory>

#include <QImage>

#include "platform/base/Types.h"
#include "platform/gdi/CBitmapData.h"

// Size and format of a bitmap, as GetBitmap reports it.
struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;  // bytes per row, rounded up to an even count
    WORD bmPlanes = 0;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr;
};

class CBitmap {
public:
    constexpr CBitmap() = default;
    ~CBitmap() = default;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // Takes the data as this object's bitmap; FALSE when it is null or this already holds one.
    BOOL Attach(std::shared_ptr<CBitmapData> data);
    // Gives the bitmap up without releasing it; null when there was none.
    std::shared_ptr<CBitmapData> Detach();
    // Releases the bitmap; FALSE when there was none.
    BOOL DeleteObject();
    // Takes the registered picture of the resource id (BitmapResources.h); FALSE when none is
    // registered or this already holds a bitmap.
    BOOL LoadBitmap(UINT id);

    HBITMAP GetSafeHandle() const { return m_Data.get(); }
    operator HBITMAP() const { return m_Data.get(); }
    const std::shared_ptr<CBitmapData>& GetData() const { return m_Data; }

    // Fills the record without decoding the picture; 0 when there is no bitmap, else the size of
    // the record.
    int GetBitmap(BITMAP* info) const;
    // The picture for drawing (drawn when it is not held); a null image when there is no bitmap.
    QImage GetImage() const;

private:
    std::shared_ptr<CBitmapData> m_Data;
};
