/*
 * Fits a line edit's size hints to its text. TextWidth feeds both hints, but the minimum only
 * while the control is read-only. A text change in that state, or a switch of the state itself,
 * calls updateGeometry so that the layout asks for the hints again.
 */
#include "platform/ui/CEdit.h"

#include <algorithm>

#include <QEvent>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// The line edit's own margin on each side of its text.
constexpr int kTextMargin = 2;

} // namespace

CEdit::CEdit(QWidget* parent) : CWndT<QLineEdit>(parent)
{
    QObject::connect(this, &QLineEdit::textChanged, this, [this] {
        if (isReadOnly())
            updateGeometry();
    });
}

void CEdit::SetLimitText(UINT limit)
{
    setMaxLength(limit == 0 ? 32767 : static_cast<int>(std::min<UINT>(limit, 0x7FFFFFFF)));
}

void CEdit::SetSel(int start, int end)
{
    // 0 and -1 select everything and a negative start selects nothing; otherwise end is exclusive,
    // so 3 and 7 select four characters from index 3.
    if (start == 0 && end == -1)
        selectAll();
    else if (start < 0)
        deselect();
    else
        setSelection(start, std::max(0, end - start));
}

int CEdit::TextWidth() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QMargins margins = textMargins();
    // horizontalAdvance covers the text alone; the margins are added here and the style adds its
    // frame below.
    const QSize contents(fontMetrics().horizontalAdvance(text()) + margins.left() + margins.right() + 2 * kTextMargin,
                         fontMetrics().height());
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, this).width();
}

QSize CEdit::sizeHint() const
{
    QSize hint = CWndT<QLineEdit>::sizeHint();
    hint.setWidth(std::max(hint.width(), TextWidth()));
    return hint;
}

QSize CEdit::minimumSizeHint() const
{
    QSize minimum = CWndT<QLineEdit>::minimumSizeHint();
    if (isReadOnly())
        minimum.setWidth(std::max(minimum.width(), TextWidth()));
    return minimum;
}

void CEdit::changeEvent(QEvent* event)
{
    CWndT<QLineEdit>::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange)
        updateGeometry();
}
