// Draws the entries of an owner-drawn list or combo box through the box's DrawItem, with a DC on
// the view's painter, and sizes them through its MeasureItem.
#pragma once

#include <functional>

#include <QStyledItemDelegate>

#include "platform/ui/UiTypes.h"

// Item roles of the list and combo boxes: the 8-bit text and the item data.
constexpr int kItemTextRole = Qt::UserRole + 1;
constexpr int kItemDataRole = Qt::UserRole + 2;

class COwnerDrawDelegate : public QStyledItemDelegate {
public:
    using Draw = std::function<void(DRAWITEMSTRUCT*)>;
    using Measure = std::function<void(MEASUREITEMSTRUCT*)>;

    COwnerDrawDelegate(QWidget* control, UINT controlType, Draw draw, Measure measure);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Draws one entry (or -1 for none) into the rectangle with the state bits.
    void DrawEntry(QPainter* painter, const QRect& rect, int entry, ULONG_PTR data, UINT state) const;

private:
    QWidget* m_pControl;
    UINT m_Type;
    Draw m_Draw;
    Measure m_Measure;
};
