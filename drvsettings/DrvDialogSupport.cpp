/*
 * Gives dialogs a caption-only frame, a painted icon, font-based measures and one text setter for
 * several control types. DluX scales by the letter width that BaseX derives from the font, while
 * DluY takes the font height directly. Nothing is kept between calls, so measures must be worked
 * out again after a font change.
 */
#include "drvsettings/DrvDialogSupport.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

namespace {

// Average letter width, rounded: an alphabet of 364 pixels gives 364 / 26 = 14 for an upper and
// lower case pair, and (14 + 1) / 2 = 7.
int BaseX(const QWidget* widget)
{
    QFontMetrics metrics(widget->font());
    int alphabet = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return (alphabet / 26 + 1) / 2;
}

// A small keyboard: the arranger's keys on a dark rounded plate.
QPixmap DrawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 32.0;
    QPainterPath plate;
    plate.addRoundedRect(QRectF(1 * unit, 5 * unit, 30 * unit, 22 * unit), 3 * unit, 3 * unit);
    painter.fillPath(plate, QColor(40, 60, 110));
    const QRectF keys(4 * unit, 9 * unit, 24 * unit, 15 * unit);
    painter.fillRect(keys, Qt::white);
    painter.setPen(QPen(QColor(40, 60, 110), unit));
    const int white = 6;
    const qreal width = keys.width() / white;
    for (int i = 1; i < white; ++i)
        painter.drawLine(QPointF(keys.left() + i * width, keys.top()), QPointF(keys.left() + i * width, keys.bottom()));
    // Gap 3 gets no black key, as between E and F on a keyboard that starts at C.
    for (int i : {1, 2, 4, 5}) {
        QRectF black(keys.left() + i * width - width * 0.3, keys.top(), width * 0.6, keys.height() * 0.6);
        painter.fillRect(black, QColor(20, 20, 30));
    }
    return pixmap;
}

}  // namespace

void SetDrvDialogFrame(QWidget* dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

QIcon DrvPropIcon()
{
    // Made each time: a pixmap must not outlive the application.
    QIcon icon;
    icon.addPixmap(DrawIcon(16));
    icon.addPixmap(DrawIcon(32));
    icon.addPixmap(DrawIcon(48));
    return icon;
}

int DluX(const QWidget* widget, int units)
{
    // A quarter of the base per unit, the 2 rounding to nearest: 50 units at base 7 give 352 / 4 =
    // 88.
    return (units * BaseX(widget) + 2) / 4;
}

int DluY(const QWidget* widget, int units)
{
    // An eighth of the font height per unit: 14 units at height 15 give 214 / 8 = 26.
    return (units * QFontMetrics(widget->font()).height() + 4) / 8;
}

bool SetControlText(QWidget* control, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
    else
        return false;
    return true;
}
