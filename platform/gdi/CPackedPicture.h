// A picture packed without loss: each row as runs of its difference to the row above, so that flat
// areas, vertical gradients and rows like the one above take a few bytes. Unpacking gives the same
// pixels, format and colour table.
#pragma once

#include <cstddef>
#include <vector>

#include <QImage>
#include <QList>

class CPackedPicture {
public:
    CPackedPicture() = default;

    // The picture packed; empty for a null image or when the packed bytes would exceed the most.
    static CPackedPicture Pack(const QImage& image, size_t most);
    // The picture; a null image when this is empty. Unpacks into the pixels of the given image when
    // it has the picture's size and format and shares them with no other image.
    QImage Unpack(QImage into = QImage()) const;

    bool IsEmpty() const { return m_Runs.empty(); }
    // The bytes this holds.
    size_t Bytes() const { return m_Runs.size() + static_cast<size_t>(m_Colours.size()) * sizeof(QRgb); }

private:
    int m_Width = 0;
    int m_Height = 0;
    QImage::Format m_Format = QImage::Format_Invalid;
    QList<QRgb> m_Colours;
    std::vector<unsigned char> m_Runs;
};
