/*
 * Paints list entries as columns by splitting their text at tabs. paint lets the style draw the
 * row without its text, then places the parts itself, taking their edges from StopPixels.
 * StopPixels works in dialog units and converts to pixels only at the end.
 */
#include "platform/ui/CTabStopDelegate.h"

#include <utility>

#include <QApplication>
#include <QPainter>
#include <QStyle>

CTabStopDelegate::CTabStopDelegate(QObject* parent, std::vector<int> stops)
    : QStyledItemDelegate(parent), m_Stops(std::move(stops))
{
}

int CTabStopDelegate::StopPixels(const std::vector<int>& stops, int n, int averageCharWidth)
{
    // Without stops the system's default: every 32 dialog units.
    int units;
    if (stops.empty()) {
        units = 32 * (n + 1);
    } else if (n < static_cast<int>(stops.size())) {
        units = stops[static_cast<size_t>(n)];
    } else {
        const int last = stops.back();
        // Beyond the last stop the last distance repeats: stops 40 and 100 with n = 2 give 100 +
        // 60 * 1 = 160 units, 320 pixels at an average width of 8. A single stop serves as its own
        // distance; a distance of zero or less becomes 32.
        const int step = stops.size() > 1 ? last - stops[stops.size() - 2] : last;
        units = last + (step > 0 ? step : 32) * (n - static_cast<int>(stops.size()) + 1);
    }
    return units * averageCharWidth / 4;
}

void CTabStopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    // With the text cleared the style draws the rest of the row, and no tabbed text lies under the
    // parts.
    item.text.clear();
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    const int average = item.fontMetrics.averageCharWidth();
    painter->save();
    painter->setFont(item.font);
    const bool selected = (item.state & QStyle::State_Selected) != 0;
    painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QStringList parts = text.split(QLatin1Char('\t'));
    for (int i = 0; i < parts.size(); ++i) {
        const int left = area.left() + (i == 0 ? 0 : StopPixels(m_Stops, i - 1, average));
        const int right = i + 1 < parts.size() ? area.left() + StopPixels(m_Stops, i, average) : area.right();
        // A part that starts past the row's right edge, or whose stops do not ascend, has no
        // width.
        if (right <= left)
            continue;
        QRect cell(left, area.top(), right - left, area.height());
        painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                          item.fontMetrics.elidedText(parts[i], Qt::ElideRight, cell.width()));
    }
    painter->restore();
}
