/*
 * Keeps a colour for single tabs inside Qt's own tab data and paints those tabs a second time over
 * the style's drawing. Because the colour lives in the tab data, it moves and goes with its tab
 * and needs no list of its own. Setting or clearing a colour asks for a repaint, and the paint
 * code reads the colour back through GetTabColour.
 */
#include "platform/ui/CColourTabBar.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionTab>

namespace {

constexpr const char* kColourKey = "vexaTabColour";

QColor TextColourOn(const QColor& background)
{
    // Perceived brightness; light backgrounds get black text.
    int brightness = (background.red() * 299 + background.green() * 587 + background.blue() * 114) / 1000;
    // Pure red gives 255 * 299 / 1000 = 76 and so white text; yellow gives 225 and so black text.
    return brightness >= 140 ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace

CColourTabBar::CColourTabBar(QWidget* parent) : QTabBar(parent)
{
}

void CColourTabBar::SetTabColour(int index, COLORREF colour)
{
    if (index < 0 || index >= count())
        return;
    // The colour is one entry in a map, so other entries of the tab's data are kept; data that is
    // not a map is replaced.
    QVariantMap data = tabData(index).toMap();
    data.insert(QString::fromLatin1(kColourKey), ToQColor(colour));
    setTabData(index, data);
    update();
}

void CColourTabBar::ClearTabColour(int index)
{
    if (index < 0 || index >= count())
        return;
    QVariantMap data = tabData(index).toMap();
    data.remove(QString::fromLatin1(kColourKey));
    setTabData(index, data);
    update();
}

bool CColourTabBar::GetTabColour(int index, COLORREF* colour) const
{
    if (index < 0 || index >= count())
        return false;
    QVariant value = tabData(index).toMap().value(QString::fromLatin1(kColourKey));
    if (!value.isValid())
        return false;
    if (colour)
        *colour = FromQColor(value.value<QColor>());
    return true;
}

void CColourTabBar::paintEvent(QPaintEvent* event)
{
    QTabBar::paintEvent(event);
    // The coloured tabs are painted over the style's tabs: the face in the colour, then the text.
    QPainter painter(this);
    for (int i = 0; i < count(); ++i) {
        COLORREF colour;
        if (!GetTabColour(i, &colour))
            continue;
        // The inset leaves the tab's border as the style drew it; for tabs below the pages the
        // larger gap is at the bottom.
        QRect face = tabRect(i).adjusted(2, 2, -2, -1);
        if (shape() == QTabBar::RoundedSouth || shape() == QTabBar::TriangularSouth)
            face = tabRect(i).adjusted(2, 1, -2, -2);
        if (!face.isValid() || !event->rect().intersects(face))
            continue;
        QColor background = ToQColor(colour);
        painter.fillRect(face, background);
        QStyleOptionTab option;
        initStyleOption(&option, i);
        QRect textArea = face.adjusted(4, 0, -4, 0);
        // A visible button at the right, such as a close button, shortens the text area so that
        // the text ends before it.
        if (QWidget* button = tabButton(i, QTabBar::RightSide); button && button->isVisible())
            textArea.setRight(button->geometry().left() - 2);
        painter.setPen(TextColourOn(background));
        painter.setFont(font());
        QString text = fontMetrics().elidedText(option.text, elideMode(), textArea.width());
        painter.drawText(textArea, Qt::AlignCenter, text);
    }
}
