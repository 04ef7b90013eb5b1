/*
 * Gives a Qt combo box the calls, style bits and return values of the Windows control. Each entry
 * holds its shown text, its original 8-bit bytes and a data word, the last two under item roles of
 * their own. The style bits decide whether AddString sorts and whether a delegate lets the owner
 * draw the entries. The box sizes itself to its widest entry, a width that is kept until entries,
 * font or style change.
 */
#include "platform/ui/CComboBox.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "platform/gdi/Text1252.h"
#include "platform/ui/COwnerDrawDelegate.h"

CComboBox::CComboBox(QWidget* parent) : CWndT<QComboBox>(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The widest entry is measured again after the entries changed.
    auto changed = [this] { m_Widest = -1; };
    QObject::connect(model(), &QAbstractItemModel::rowsInserted, this, changed);
    QObject::connect(model(), &QAbstractItemModel::rowsRemoved, this, changed);
    QObject::connect(model(), &QAbstractItemModel::dataChanged, this, changed);
    QObject::connect(model(), &QAbstractItemModel::modelReset, this, changed);
}

void CComboBox::changeEvent(QEvent* event)
{
    CWndT<QComboBox>::changeEvent(event);
    // Both the text widths and the delegate's measurements depend on font and style, so the kept
    // width no longer holds.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_Widest = -1;
}

int CComboBox::WidestEntry() const
{
    // A value of -1 means not measured. 0 is a valid result, as for an empty box, and is kept like
    // any other.
    if (m_Widest >= 0)
        return m_Widest;
    int widest = 0;
    if (m_pDelegate) {
        // The entries as their owner draws them.
        QStyleOptionViewItem item;
        item.initFrom(view());
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, m_pDelegate->sizeHint(item, model()->index(i, modelColumn())).width());
    } else {
        // As the box draws its text: a text wider than its room is cut.
        const QFontMetrics metrics = fontMetrics();
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    }
    m_Widest = widest;
    return widest;
}

QSize CComboBox::sizeHint() const
{
    const QSize hint = CWndT<QComboBox>::sizeHint();
    if (sizeAdjustPolicy() != QComboBox::AdjustToContents || count() == 0)
        return hint;
    // What the frame and the arrow take beside the text area, as the style places that area.
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The field is placed in a trial box 200 wide and the difference taken: a field of 172 leaves
    // 28 for frame and arrow, so a widest entry of 150 needs 178. The style's extra space is taken
    // to be the same at other widths.
    constexpr int kProbe = 200;
    option.rect = QRect(0, 0, kProbe, hint.height());
    const int beside =
        kProbe - style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width();
    return QSize(std::max(hint.width(), WidestEntry() + beside), hint.height());
}

QSize CComboBox::minimumSizeHint() const
{
    QSize minimum = CWndT<QComboBox>::minimumSizeHint();
    // Without this a layout could squeeze the box below its widest entry and cut the text.
    if (sizeAdjustPolicy() == QComboBox::AdjustToContents)
        minimum.setWidth(std::max(minimum.width(), sizeHint().width()));
    return minimum;
}

void CComboBox::ModifyStyle(DWORD remove, DWORD add)
{
    // Bits are removed first and then added, so a bit named in both ends up set.
    m_Style = (m_Style & ~remove) | add;
    ApplyStyle();
}

void CComboBox::ApplyStyle()
{
    // The delegate exists just while the owner-draw bit is set, and other methods test m_pDelegate
    // for it. Calling this again with the bit unchanged leaves the delegate alone.
    bool ownerDraw = (m_Style & CBS_OWNERDRAWFIXED) != 0;
    if (ownerDraw && !m_pDelegate) {
        m_pDelegate = new COwnerDrawDelegate(
            this, ODT_COMBOBOX, [this](DRAWITEMSTRUCT* item) { DrawItem(item); },
            [this](MEASUREITEMSTRUCT* item) { MeasureItem(item); });
        setItemDelegate(m_pDelegate);
    } else if (!ownerDraw && m_pDelegate) {
        setItemDelegate(new QStyledItemDelegate(this));
        delete m_pDelegate;
        m_pDelegate = nullptr;
    }
    // Owner-drawn entries are measured by the delegate and plain ones by the font, so a width from
    // the other mode must not be reused.
    m_Widest = -1;
    updateGeometry();
    update();
}

int CComboBox::SortedPosition(const CString& text) const
{
    for (int i = 0; i < count(); ++i) {
        CString other;
        GetLBText(i, other);
        // The first entry that is greater, ignoring case, marks the place, so an equal text goes
        // after those already there: "Beta" added to "alpha", "beta", "gamma" gets index 2. This
        // relies on the entries being in order already.
        if (other.CompareNoCase(text) > 0)
            return i;
    }
    return count();
}

int CComboBox::AddString(const char* text)
{
    // Only AddString sorts; InsertString keeps to the position it is given, and -1 there means the
    // end.
    return InsertString((m_Style & CBS_SORT) ? SortedPosition(CString(text)) : -1, text);
}

int CComboBox::InsertString(int index, const char* text)
{
    if (index < 0 || index > count())
        index = count();
    std::string_view bytes = text ? std::string_view(text) : std::string_view();
    insertItem(index, FromWindows1252(bytes));
    // The bytes are kept beside the converted text, so that GetLBText returns them as they came
    // in, without converting back.
    setItemData(index, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), kItemTextRole);
    // A new entry starts with data 0 until SetItemData is called.
    setItemData(index, QVariant::fromValue<qulonglong>(0), kItemDataRole);
    return index;
}

int CComboBox::DeleteString(UINT index)
{
    // The index is unsigned, so a negative number passed in becomes very large and is refused here
    // as well.
    if (index >= static_cast<UINT>(count()))
        return CB_ERR;
    removeItem(static_cast<int>(index));
    return count();
}

void CComboBox::ResetContent()
{
    clear();
}

int CComboBox::GetLBText(int index, CString& text) const
{
    // On failure the caller's text is left as it was.
    if (index < 0 || index >= count())
        return CB_ERR;
    QByteArray bytes = itemData(index, kItemTextRole).toByteArray();
    text = CString(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
    return text.GetLength();
}

int CComboBox::GetLBTextLen(int index) const
{
    CString text;
    return GetLBText(index, text);
}

int CComboBox::SetItemData(int index, DWORD_PTR data)
{
    if (index < 0 || index >= count())
        return CB_ERR;
    setItemData(index, QVariant::fromValue<qulonglong>(data), kItemDataRole);
    return 0;
}

DWORD_PTR CComboBox::GetItemData(int index) const
{
    // The error comes back in the type of the data, so an entry holding that same value looks like
    // a failure to the caller.
    if (index < 0 || index >= count())
        return static_cast<DWORD_PTR>(CB_ERR);
    return static_cast<DWORD_PTR>(itemData(index, kItemDataRole).toULongLong());
}

int CComboBox::SetCurSel(int index)
{
    // Passing -1 is the way to clear the choice. It returns CB_ERR although it worked, as the
    // Windows control does.
    if (index < 0 || index >= count()) {
        setCurrentIndex(-1);
        return CB_ERR;
    }
    setCurrentIndex(index);
    return index;
}

void CComboBox::paintEvent(QPaintEvent* event)
{
    if (!m_pDelegate) {
        CWndT<QComboBox>::paintEvent(event);
        return;
    }
    // The frame and arrow as the style draws them, the current entry by the owner.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are emptied so that the style has nothing of its own to show under the owner's
    // drawing.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    int entry = currentIndex();
    UINT state = ODS_COMBOBOXEDIT;
    // The closed box shows its entry as selected while it has the focus, as a Windows combo box
    // does.
    if (hasFocus())
        state |= ODS_SELECTED | ODS_FOCUS;
    if (!isEnabled())
        state |= ODS_DISABLED;
    // With no current entry the owner is not called, and the field stays as the style drew it.
    if (entry >= 0)
        m_pDelegate->DrawEntry(&painter, field, entry, GetItemData(entry), state);
}
