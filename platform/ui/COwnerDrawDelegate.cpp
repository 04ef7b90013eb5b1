/*
 * Lets a control draw and size its own entries inside a Qt item view, by filling Windows-style
 * structures and handing them to two callbacks. paint translates Qt's style state into state bits
 * and goes on to DrawEntry, which can also be called directly for a rectangle outside the view's
 * own painting. sizeHint offers Qt's size as the default and returns what the callback leaves in
 * the structure.
 */
#include "platform/ui/COwnerDrawDelegate.h"

#include <QPainter>

#include "platform/gdi/CDC.h"
#include "platform/ui/CWnd.h"

COwnerDrawDelegate::COwnerDrawDelegate(QWidget* control, UINT controlType, Draw draw, Measure measure)
    : QStyledItemDelegate(control), m_pControl(control), m_Type(controlType), m_Draw(std::move(draw)),
      m_Measure(std::move(measure))
{
}

void COwnerDrawDelegate::DrawEntry(QPainter* painter, const QRect& rect, int entry, ULONG_PTR data,
                                   UINT state) const
{
    // Saving and restoring keeps the font set here, and what the callback changes on the painter,
    // from carrying over to the next entry.
    painter->save();
    painter->setFont(m_pControl->font());
    CDC dc(painter);
    DRAWITEMSTRUCT item;
    item.CtlType = m_Type;
    item.CtlID = static_cast<UINT>(CWnd::GetControlId(m_pControl));
    // An entry of -1 becomes the largest UINT value, so the callback must test for it before using
    // itemID as an index.
    item.itemID = static_cast<UINT>(entry);
    // Every draw is whole; the focused entry's draw includes its focus.
    item.itemAction = ODA_DRAWENTIRE | ((state & ODS_FOCUS) ? ODA_FOCUS : 0);
    item.itemState = state;
    item.hwndItem = m_pControl;
    item.hDC = &dc;
    item.rcItem = CRect(rect);
    item.itemData = data;
    m_Draw(&item);
    painter->restore();
}

void COwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    UINT state = 0;
    if (option.state & QStyle::State_Selected)
        state |= ODS_SELECTED;
    if (option.state & QStyle::State_HasFocus)
        state |= ODS_FOCUS;
    // A disabled entry or a disabled control is enough to set the bit.
    if (!(option.state & QStyle::State_Enabled) || !m_pControl->isEnabled())
        state |= ODS_DISABLED;
    ULONG_PTR data = static_cast<ULONG_PTR>(index.data(kItemDataRole).toULongLong());
    DrawEntry(painter, option.rect, index.row(), data, state);
}

QSize COwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize base = QStyledItemDelegate::sizeHint(option, index);
    MEASUREITEMSTRUCT measure;
    measure.CtlType = m_Type;
    measure.CtlID = static_cast<UINT>(CWnd::GetControlId(m_pControl));
    measure.itemID = static_cast<UINT>(index.row());
    measure.itemWidth = static_cast<UINT>(base.width());
    measure.itemHeight = static_cast<UINT>(base.height());
    measure.itemData = static_cast<ULONG_PTR>(index.data(kItemDataRole).toULongLong());
    m_Measure(&measure);
    return QSize(static_cast<int>(measure.itemWidth), static_cast<int>(measure.itemHeight));
}
