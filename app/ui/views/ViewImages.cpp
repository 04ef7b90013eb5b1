// Recipes of the pane images: a 16 x 16 cell per image, each a small shape in a colour, on the mask
// colour of its list (magenta for 175 and 825, pure red for 176).
#include "app/ui/views/ViewImages.h"

#include <QPainter>
#include <QPainterPath>

#include "app/ui/views/ViewIds.h"
#include "platform/gdi/BitmapResources.h"

namespace {

// Picks the branch of DrawCell that draws a cell. A new value needs its own case there, as a cell
// without one stays in the mask colour.
enum Shape { Keyboard, Folder, Note, Drum, Mixer, Dot, Sheet, Track, Star, Wave, Gear, Stop, Film };

// One picture of a strip; its position in the array is the image index. The colour is written
// 0xRRGGBB without alpha, which QColor::fromRgb ignores, so the picture is opaque.
struct Cell {
    Shape shape;
    QRgb colour;
};

// 175: instrument and groups, -, -, part, drum part, sub-part, drum sub-part, tone mixer,
// expansion, effects, styles, performances, style mixer, fifth mixer, song mixer, setup.
const Cell kPartCells[PART_VIEW_IMAGE_COUNT] = {
    {Keyboard, 0x305080}, {Folder, 0xC09030}, {Folder, 0xC09030}, {Note, 0x2060C0}, {Drum, 0xC04020},
    {Dot, 0x3080E0},      {Dot, 0xE06030},    {Mixer, 0x208040},  {Star, 0x9040B0}, {Wave, 0x2090A0},
    {Film, 0x806020},     {Sheet, 0x506070},  {Mixer, 0x806020},  {Mixer, 0x404040}, {Mixer, 0x2060C0},
    {Gear, 0x606060}};

// 176: root, patch, original, instrument 1, instrument 0, other instrument, part/events, -, patch
// not found, -, control track, track complete, track incomplete, muted, -, -, -, sub-track
// states 17 to 19, style modules, -, style module, highlighted modules by division (23 to 27).
const Cell kTrackCells[TRACK_VIEW_IMAGE_COUNT] = {
    {Sheet, 0x305080}, {Wave, 0x2090A0},   {Film, 0x806020},  {Keyboard, 0x9040B0}, {Keyboard, 0x305080},
    {Keyboard, 0x507050}, {Dot, 0x608090}, {Dot, 0x909090},   {Stop, 0xC02020},     {Dot, 0x909090},
    {Gear, 0x404040},  {Track, 0x208040},  {Track, 0xD09020}, {Stop, 0x808080},     {Dot, 0x909090},
    {Dot, 0x909090},   {Dot, 0x909090},    {Note, 0xD09020},  {Note, 0x208040},     {Note, 0xC06020},
    {Folder, 0xC09030}, {Dot, 0x909090},   {Film, 0x707070},  {Film, 0x2060C0},     {Film, 0x208040},
    {Film, 0xC04020},  {Film, 0x9040B0},   {Film, 0xC09030}};

// 825: root (0), received value (3 defined, 4 received), instrument (5), controller (22), channel
// states 11 to 18, sub-channels 7 and 19.
const Cell kTableCells[TABLE_VIEW_IMAGE_COUNT] = {
    {Sheet, 0x305080}, {Dot, 0x909090},  {Dot, 0x909090},  {Gear, 0x208040},  {Wave, 0x2060C0},
    {Keyboard, 0x305080}, {Dot, 0x909090}, {Note, 0x208040}, {Dot, 0x909090}, {Dot, 0x909090},
    {Dot, 0x909090},   {Track, 0x2060C0}, {Dot, 0x909090}, {Stop, 0x808080}, {Track, 0xB0B0B0},
    {Drum, 0xC04020},  {Dot, 0x909090},  {Stop, 0xA06060}, {Drum, 0xC0A0A0}, {Note, 0x909090},
    {Dot, 0x909090},   {Dot, 0x909090},  {Mixer, 0x806020}, {Dot, 0x909090}, {Dot, 0x909090},
    {Dot, 0x909090},   {Dot, 0x909090},  {Dot, 0x909090}};

// Draws in cell coordinates from 0 to 16 after moving the origin to x. Fill and outline are set
// before the switch, and a case overrides them where its shape needs something else.
void DrawCell(QPainter& p, int x, const Cell& cell)
{
    const QColor colour = QColor::fromRgb(cell.colour);
    p.save();
    p.translate(x, 0);
    // Blended edge pixels would no longer equal the mask colour, and LoadViewImages would leave
    // them as a fringe around the shape.
    p.setRenderHint(QPainter::Antialiasing, false);
    // The outline has the hue of the fill at 100/160 of its brightness: a value of 144 becomes 90.
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(colour);
    switch (cell.shape) {
    case Keyboard:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 4.5, 13, 8));
        p.setBrush(colour);
        for (int k : {3, 6, 10, 13})
            p.drawRect(QRectF(k - 1, 4.5, 2, 4.5));
        break;
    case Folder: {
        QPainterPath path;
        path.moveTo(1.5, 4.5);
        path.lineTo(6, 4.5);
        path.lineTo(7.5, 6);
        path.lineTo(14.5, 6);
        path.lineTo(14.5, 13.5);
        path.lineTo(1.5, 13.5);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Note:
        p.drawEllipse(QRectF(3, 10, 5, 4));
        p.drawRect(QRectF(7, 2.5, 1.2, 9));
        p.drawRect(QRectF(7, 2.5, 5, 1.5));
        break;
    case Drum:
        p.drawEllipse(QRectF(2, 3, 12, 4));
        p.drawRect(QRectF(2, 5, 12, 7));
        p.drawEllipse(QRectF(2, 10, 12, 4));
        break;
    case Mixer:
        // Each knob is centred on its line and sits 3 lower than the one before: lines at x = 3.5,
        // 8 and 12.5, knobs from y = 4, 7 and 10.
        for (int k = 0; k < 3; ++k) {
            p.drawLine(QPointF(3.5 + k * 4.5, 2), QPointF(3.5 + k * 4.5, 14));
            p.drawRect(QRectF(2 + k * 4.5, 4 + (k * 3) % 8, 3, 3));
        }
        break;
    case Dot:
        p.drawEllipse(QRectF(4, 4, 8, 8));
        break;
    case Sheet:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        // Changed after the frame, which keeps the darker outline; the text lines get the plain
        // colour.
        p.setPen(QPen(colour, 1));
        for (int y : {5, 8, 11})
            p.drawLine(QPointF(5, y), QPointF(11, y));
        break;
    case Track:
        p.drawRoundedRect(QRectF(1.5, 4.5, 13, 7), 2, 2);
        p.setPen(QPen(Qt::white, 1));
        p.drawLine(QPointF(4, 8), QPointF(12, 8));
        break;
    case Star: {
        QPainterPath path;
        path.moveTo(8, 1.5);
        path.lineTo(10, 6);
        path.lineTo(14.5, 6.5);
        path.lineTo(11, 9.5);
        path.lineTo(12, 14.5);
        path.lineTo(8, 12);
        path.lineTo(4, 14.5);
        path.lineTo(5, 9.5);
        path.lineTo(1.5, 6.5);
        path.lineTo(6, 6);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Wave: {
        // An open path would be filled as if it were closed, so the brush is taken away.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour, 1.6));
        QPainterPath path;
        path.moveTo(1, 8);
        path.cubicTo(4, 1, 6, 1, 8, 8);
        // The control points (6, 1) and (10, 15) lie on a line through (8, 8), so the two halves
        // join without a kink.
        path.cubicTo(10, 15, 12, 15, 15, 8);
        p.drawPath(path);
        break;
    }
    case Gear:
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(6, 6, 4, 4));
        break;
    case Stop:
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
        p.setPen(QPen(Qt::white, 1.4));
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
        break;
    case Film:
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.setBrush(Qt::white);
        // Without a pen the holes have no dark rim; they start at x = 3, 6, 9 and 12 in two rows.
        p.setPen(Qt::NoPen);
        for (int k = 0; k < 4; ++k) {
            p.drawRect(QRectF(3 + k * 3, 4.5, 1.5, 1.5));
            p.drawRect(QRectF(3 + k * 3, 10, 1.5, 1.5));
        }
        break;
    }
    // Undoes the translation as well as pen and brush. Otherwise the offsets would add up and the
    // third cell would land at 16 + 32 = 48 instead of 32.
    p.restore();
}

QImage DrawStrip(const Cell* cells, int count, QColor mask)
{
    // RGB32 has no usable alpha, so the mask colour stands for the background until LoadViewImages
    // clears it.
    QImage image(16 * count, 16, QImage::Format_RGB32);
    image.fill(mask);
    QPainter p(&image);
    for (int i = 0; i < count; ++i)
        DrawCell(p, 16 * i, cells[i]);
    return image;
}

// Ties a bitmap id to its cells. The count must match the array, because DrawStrip walks a bare
// pointer.
struct List {
    UINT id;
    const Cell* cells;
    int count;
    QRgb mask;
};

// Static storage matters: the callback registered in LoadViewImages keeps a pointer to an entry.
const List kLists[] = {
    {IDB_PART_VIEW_IMAGES, kPartCells, PART_VIEW_IMAGE_COUNT, qRgb(255, 0, 255)},
    {IDB_TRACK_VIEW_IMAGES, kTrackCells, TRACK_VIEW_IMAGE_COUNT, qRgb(255, 0, 0)},
    {IDB_TABLE_VIEW_IMAGES, kTableCells, TABLE_VIEW_IMAGE_COUNT, qRgb(255, 0, 255)},
};

}  // namespace

// Gives an empty vector for an id that kLists lacks or a bitmap that cannot be found.
std::vector<QIcon> LoadViewImages(UINT bitmapId)
{
    std::vector<QIcon> icons;
    for (const List& list : kLists) {
        if (list.id != bitmapId)
            continue;
        // A bitmap already registered under the id is used as it is; the recipe only fills a gap.
        if (!FindBitmapResource(list.id)) {
            const List* entry = &list;
            RegisterBitmapResource(list.id, 16 * list.count, 16, 24,
                                   [entry] { return DrawStrip(entry->cells, entry->count, QColor::fromRgb(entry->mask)); });
        }
        std::shared_ptr<CBitmapData> data = FindBitmapResource(list.id);
        if (!data)
            return icons;
        QImage strip = data->Image().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < strip.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
            for (int x = 0; x < strip.width(); ++x) {
                // Alpha is left out of the comparison, as the mask from qRgb carries 0xFF there.
                // Writing 0 makes the pixel fully transparent.
                if ((line[x] & 0xFFFFFF) == (list.mask & 0xFFFFFF))
                    line[x] = 0;
            }
        }
        for (int i = 0; i < list.count; ++i)
            icons.emplace_back(QPixmap::fromImage(strip.copy(16 * i, 0, 16, 16)));
    }
    return icons;
}

// Draws a new picture on each call. The background is transparent from the start, not a mask
// colour, so smooth edges do no harm here.
QIcon LoadTransportIcon(TransportPicture picture)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor dark(0x30, 0x40, 0x50);
    p.setPen(QPen(dark.darker(130), 1));
    p.setBrush(dark);
    // The tip is at y = 8, on the right for forward, else on the left: triangle(4, 13, true) runs
    // (4, 3), (13, 8), (4, 13).
    auto triangle = [&p](double left, double right, bool forward) {
        QPainterPath path;
        path.moveTo(forward ? left : right, 3);
        path.lineTo(forward ? right : left, 8);
        path.lineTo(forward ? left : right, 13);
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (picture) {
    case TransportPicture::Play:
        p.setBrush(QColor(0x20, 0x90, 0x40));
        triangle(4, 13, true);
        break;
    case TransportPicture::Stop:
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
        break;
    case TransportPicture::Pause:
        p.drawRect(QRectF(3.5, 3.5, 3, 9));
        p.drawRect(QRectF(9.5, 3.5, 3, 9));
        break;
    case TransportPicture::Record:
        p.setBrush(QColor(0xD0, 0x20, 0x20));
        p.drawEllipse(QRectF(3, 3, 10, 10));
        break;
    case TransportPicture::Rewind:
        // The tip of the right triangle touches the base of the left one at x = 8.
        triangle(1, 8, false);
        triangle(8, 15, false);
        break;
    case TransportPicture::Forward:
        triangle(1, 8, true);
        triangle(8, 15, true);
        break;
    }
    p.end();
    return QIcon(QPixmap::fromImage(image));
}
