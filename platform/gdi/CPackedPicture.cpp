/*
 * Packs a picture by XORing each row with the one above and writing the result as literals and
 * runs, so that repeated rows become zeros and shrink to a few bytes. Pack and Unpack choose the
 * template instance by pixel size and must choose alike, since runs count whole units. PackRows
 * appends to one byte vector through RowPacker; UnpackRows walks it with one pointer, top row
 * first, because each row needs the restored one above. A failure gives an empty result, not part
 * of a picture.
 */
#include "platform/gdi/CPackedPicture.h"

#include <algorithm>
#include <cstring>

namespace {

// A control byte below kRun starts a literal of (byte + 1) units; from kRun to kLongRun - 1 it
// starts a run of (byte - kRun + 2) copies of one unit; kLongRun is followed by the run's length in
// two bytes (low first), then the unit.
constexpr unsigned char kRun = 0x80;
constexpr unsigned char kLongRun = 0xFF;
constexpr int kLongestLiteral = kRun;
// 0xFF marks the long form, so the last short control is 0xFE, which stands for 0xFE - 0x80 + 2 =
// 128 copies.
constexpr int kLongestShortRun = kLongRun - kRun + 1;
constexpr int kLongestRun = 0xFFFF;

// U is the number of bytes in a unit. Pack writes out everything pending before it returns, so no
// literal or run crosses into the next row.
template <int U>
class RowPacker {
public:
    explicit RowPacker(std::vector<unsigned char>* out) : m_Out(out) {}

    void Pack(const unsigned char* row, int units)
    {
        int literal = 0;  // the first unit not yet written
        int i = 0;
        while (i < units) {
            const unsigned char* unit = row + i * U;
            int same = 1;
            while (i + same < units && same < kLongestRun && std::memcmp(unit + same * U, unit, U) == 0)
                ++same;
            if (same < 2) {
                ++i;
                // A literal of 128 units has control 0x7F; one unit more would give 0x80, which
                // reads as a run of two.
                if (i - literal == kLongestLiteral) {
                    Literal(row + literal * U, i - literal);
                    literal = i;
                }
                continue;
            }
            // The pending literal goes out before the run, because the reader fills the row
            // strictly in the order of the bytes.
            if (i > literal)
                Literal(row + literal * U, i - literal);
            Run(unit, same);
            i += same;
            literal = i;
        }
        if (units > literal)
            Literal(row + literal * U, units - literal);
    }

private:
    void Literal(const unsigned char* units, int count)
    {
        m_Out->push_back(static_cast<unsigned char>(count - 1));
        m_Out->insert(m_Out->end(), units, units + count * U);
    }

    void Run(const unsigned char* unit, int count)
    {
        if (count <= kLongestShortRun) {
            m_Out->push_back(static_cast<unsigned char>(kRun + count - 2));
        } else {
            // 300 copies are written as 0xFF 0x2C 0x01, then the unit.
            m_Out->push_back(kLongRun);
            m_Out->push_back(static_cast<unsigned char>(count & 0xFF));
            m_Out->push_back(static_cast<unsigned char>(count >> 8));
        }
        m_Out->insert(m_Out->end(), unit, unit + U);
    }

    std::vector<unsigned char>* m_Out;
};

// Fills the row's units from the runs at *at; false when the runs end early or overrun the row.
template <int U>
bool UnpackRow(const unsigned char** at, const unsigned char* end, unsigned char* row, int units)
{
    const unsigned char* p = *at;
    int i = 0;
    while (i < units) {
        if (p >= end)
            return false;
        const unsigned char control = *p++;
        if (control < kRun) {
            const int count = control + 1;
            // Both the room left in the row and the bytes left to read are checked before copying;
            // damaged runs end in false instead.
            if (count > units - i || end - p < count * U)
                return false;
            std::memcpy(row + i * U, p, static_cast<size_t>(count * U));
            p += count * U;
            i += count;
            continue;
        }
        int count = control - kRun + 2;
        if (control == kLongRun) {
            if (end - p < 2)
                return false;
            count = p[0] | p[1] << 8;
            p += 2;
        }
        if (count > units - i || end - p < U)
            return false;
        unsigned char* out = row + i * U;
        // A zero unit means pixels equal to those above, the usual long run, so one memset
        // replaces the copying unit by unit.
        if (std::all_of(p, p + U, [](unsigned char b) { return b == 0; })) {
            std::memset(out, 0, static_cast<size_t>(count * U));
        } else {
            for (int k = 0; k < count; ++k)
                std::memcpy(out + k * U, p, U);
        }
        p += U;
        i += count;
    }
    *at = p;
    return true;
}

// Bytes a pixel for the runs: whole pixels, or single bytes below 8 bits a pixel.
int UnitOf(int depth)
{
    return depth >= 8 ? depth / 8 : 1;
}

// The bytes of a row that hold pixels (without the padding).
int RowBytes(int width, int depth)
{
    // The product is taken in 64 bits as it can exceed an int. A row of 10 pixels at 1 bit gives
    // (10 + 7) / 8 = 2 bytes.
    return static_cast<int>((static_cast<long long>(width) * depth + 7) / 8);
}

template <int U>
bool PackRows(const QImage& image, int rowBytes, size_t most, std::vector<unsigned char>* out)
{
    RowPacker<U> packer(out);
    std::vector<unsigned char> difference(static_cast<size_t>(rowBytes));
    // The first row is XORed with zeros and so stored as it is, which is why UnpackRows leaves row
    // 0 alone.
    std::vector<unsigned char> above(static_cast<size_t>(rowBytes), 0);
    for (int y = 0; y < image.height(); ++y) {
        const unsigned char* row = image.constScanLine(y);
        for (int b = 0; b < rowBytes; ++b)
            difference[static_cast<size_t>(b)] = row[b] ^ above[static_cast<size_t>(b)];
        std::memcpy(above.data(), row, static_cast<size_t>(rowBytes));
        packer.Pack(difference.data(), rowBytes / U);
        // Checked after each row, so the vector may pass the limit by up to one packed row before
        // the work stops. The limit covers the runs only, not the colour table.
        if (out->size() > most)
            return false;
    }
    return true;
}

template <int U>
bool UnpackRows(const std::vector<unsigned char>& runs, int rowBytes, QImage* image)
{
    const unsigned char* at = runs.data();
    const unsigned char* end = at + runs.size();
    for (int y = 0; y < image->height(); ++y) {
        unsigned char* row = image->scanLine(y);
        if (!UnpackRow<U>(&at, end, row, rowBytes / U))
            return false;
        if (y > 0) {
            const unsigned char* above = image->constScanLine(y - 1);
            for (int b = 0; b < rowBytes; ++b)
                row[b] ^= above[b];
        }
    }
    // Bytes left over after the last row also count as failure.
    return at == end;
}

}  // namespace

CPackedPicture CPackedPicture::Pack(const QImage& image, size_t most)
{
    CPackedPicture packed;
    if (image.isNull())
        return packed;
    const int depth = image.depth();
    const int rowBytes = RowBytes(image.width(), depth);
    bool fits = false;
    switch (UnitOf(depth)) {
    case 1: fits = PackRows<1>(image, rowBytes, most, &packed.m_Runs); break;
    case 2: fits = PackRows<2>(image, rowBytes, most, &packed.m_Runs); break;
    case 3: fits = PackRows<3>(image, rowBytes, most, &packed.m_Runs); break;
    case 4: fits = PackRows<4>(image, rowBytes, most, &packed.m_Runs); break;
    default: break;
    }
    if (!fits) {
        // Empty runs are what IsEmpty tests, so the rows already packed must go.
        packed.m_Runs.clear();
        return packed;
    }
    packed.m_Runs.shrink_to_fit();
    packed.m_Width = image.width();
    packed.m_Height = image.height();
    packed.m_Format = image.format();
    packed.m_Colours = image.colorTable();
    return packed;
}

QImage CPackedPicture::Unpack(QImage into) const
{
    if (IsEmpty())
        return QImage();
    // The caller has to move its image in: a plain copy still shares pixels with the original,
    // isDetached is then false, and a new image is allocated.
    const bool reused =
        into.width() == m_Width && into.height() == m_Height && into.format() == m_Format && into.isDetached();
    QImage image = reused ? std::move(into) : QImage(m_Width, m_Height, m_Format);
    if (image.isNull())
        return image;
    // A reused image may carry another colour table, and its format alone does not show that.
    image.setColorTable(m_Colours);
    const int depth = image.depth();
    const int rowBytes = RowBytes(m_Width, depth);
    bool whole = false;
    switch (UnitOf(depth)) {
    case 1: whole = UnpackRows<1>(m_Runs, rowBytes, &image); break;
    case 2: whole = UnpackRows<2>(m_Runs, rowBytes, &image); break;
    case 3: whole = UnpackRows<3>(m_Runs, rowBytes, &image); break;
    case 4: whole = UnpackRows<4>(m_Runs, rowBytes, &image); break;
    default: break;
    }
    return whole ? image : QImage();
}
