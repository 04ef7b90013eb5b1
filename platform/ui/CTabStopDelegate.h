// Draws the entries of a list box with tab stops: the parts of an entry's text between tabs start
// at the stops (dialog units, a quarter of the font's average character width each); past the last
// stop every further part starts one stop distance on.
#pragma once

#include <vector>

#include <QStyledItemDelegate>

class CTabStopDelegate : public QStyledItemDelegate {
public:
    CTabStopDelegate(QObject* parent, std::vector<int> stops);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The left edge in pixels of the part that follows tab number n (0 the first tab).
    static int StopPixels(const std::vector<int>& stops, int n, int averageCharWidth);

private:
    std::vector<int> m_Stops;
};
