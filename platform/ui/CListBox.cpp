/*
 * Gives a QListWidget the calls and return codes of a Windows list box. InsertString stores a
 * row's text twice, as converted display text and as the original bytes under kItemTextRole, plus
 * a number under kItemDataRole; GetText reads the bytes, so nothing is lost in conversion. Style
 * bits gathered in m_Style take effect through ApplyStyle, which picks the selection mode and
 * switches between two delegates: owner drawing while its bit is set, else the tab stops.
 */
#include "platform/ui/CListBox.h"

#include <algorithm>

#include "platform/gdi/Text1252.h"
#include "platform/ui/COwnerDrawDelegate.h"
#include "platform/ui/CTabStopDelegate.h"

CListBox::CListBox(QWidget* parent) : CWndT<QListWidget>(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void CListBox::ModifyStyle(DWORD remove, DWORD add)
{
    // Removal comes first, so a bit in both masks ends up set.
    m_Style = (m_Style & ~remove) | add;
    ApplyStyle();
}

void CListBox::ApplyStyle()
{
    bool ownerDraw = (m_Style & LBS_OWNERDRAWFIXED) != 0;
    if (ownerDraw && !m_pDelegate) {
        m_pDelegate = new COwnerDrawDelegate(
            this, ODT_LISTBOX, [this](DRAWITEMSTRUCT* item) { DrawItem(item); },
            [this](MEASUREITEMSTRUCT* item) { MeasureItem(item); });
        setItemDelegate(m_pDelegate);
        setUniformItemSizes(true);
    } else if (!ownerDraw && m_pDelegate) {
        // The view does not own its delegate, so the other one goes in before this one is deleted.
        setItemDelegate(m_pTabStops);
        delete m_pDelegate;
        m_pDelegate = nullptr;
        setUniformItemSizes(false);
    }
    // The extended style wins when both multiple-selection bits are set.
    if (m_Style & LBS_EXTENDEDSEL)
        setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (m_Style & LBS_MULTIPLESEL)
        setSelectionMode(QAbstractItemView::MultiSelection);
    else
        setSelectionMode(QAbstractItemView::SingleSelection);
}

int CListBox::GetSelCount() const
{
    if (selectionMode() == QAbstractItemView::SingleSelection)
        return LB_ERR;
    return static_cast<int>(GetSelectedIndices().size());
}

std::vector<int> CListBox::GetSelectedIndices() const
{
    std::vector<int> rows;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

int CListBox::GetSelItems(int max, int* items) const
{
    if (selectionMode() == QAbstractItemView::SingleSelection)
        return LB_ERR;
    int n = 0;
    for (int row : GetSelectedIndices()) {
        if (n >= max || !items)
            break;
        items[n++] = row;
    }
    return n;
}

int CListBox::SetSel(int index, BOOL select)
{
    if (selectionMode() == QAbstractItemView::SingleSelection || index < -1 || index >= count())
        return LB_ERR;
    if (index == -1) {
        for (int i = 0; i < count(); ++i)
            item(i)->setSelected(select != FALSE);
        return 0;
    }
    item(index)->setSelected(select != FALSE);
    return 0;
}

int CListBox::GetSel(int index) const
{
    QListWidgetItem* entry = item(index);
    return entry ? (entry->isSelected() ? 1 : 0) : LB_ERR;
}

BOOL CListBox::SetTabStops(int count, const int* stops)
{
    std::vector<int> units;
    for (int i = 0; i < count && stops; ++i)
        units.push_back(stops[i]);
    m_TabStops = units;
    auto* previous = m_pTabStops;
    m_pTabStops = new CTabStopDelegate(this, std::move(units));
    // While owner drawing is on, the new delegate only waits in m_pTabStops for ApplyStyle to
    // install it. The old one is deleted after the swap, so the view is not left with a dead
    // pointer.
    if (!m_pDelegate)
        setItemDelegate(m_pTabStops);
    delete previous;
    return TRUE;
}

// Works out the stops from the widest text of each column but the last, which nothing follows. A
// unit is a quarter of the average character width. With firstUnits 0, an average of 7 and a
// widest text of 50 pixels, the first stop is (60 * 4 + 6) / 7 = 35 units; that is 61 pixels, from
// which the next column is measured.
void CListBox::SetTabStopsFor(int firstUnits, const std::vector<std::vector<QString>>& columns)
{
    // Pixels between a column's widest text and the next column.
    constexpr int kGap = 10;
    const QFontMetrics metrics = fontMetrics();
    const int average = std::max(1, metrics.averageCharWidth());
    std::vector<int> stops;
    if (firstUnits > 0)
        stops.push_back(firstUnits);
    int pixels = firstUnits * average / 4;
    for (size_t c = 0; c + 1 < columns.size(); ++c) {
        int widest = 0;
        for (const QString& text : columns[c])
            widest = std::max(widest, metrics.horizontalAdvance(text));
        // Rounded up, so that the stop lies past the column's texts.
        stops.push_back(((pixels + widest + kGap) * 4 + average - 1) / average);
        pixels = stops.back() * average / 4;
    }
    SetTabStops(static_cast<int>(stops.size()), stops.data());
}

int CListBox::TabStopPixels(int n) const
{
    return CTabStopDelegate::StopPixels(m_TabStops, n, fontMetrics().averageCharWidth());
}

int CListBox::SortedPosition(const CString& text) const
{
    // Stops at the first greater row, so a text equal to others but for case goes after them. This
    // relies on the rows being in order already; InsertString at a given index can break that.
    for (int i = 0; i < count(); ++i) {
        CString other;
        GetText(i, other);
        if (other.CompareNoCase(text) > 0)
            return i;
    }
    return count();
}

int CListBox::AddString(const char* text)
{
    CString string(text);
    return InsertString((m_Style & LBS_SORT) ? SortedPosition(string) : -1, text);
}

int CListBox::InsertString(int index, const char* text)
{
    // An index outside the list appends, which is how AddString and TakeOver use -1.
    if (index < 0 || index > count())
        index = count();
    std::string_view bytes = text ? std::string_view(text) : std::string_view();
    auto* item = new QListWidgetItem(FromWindows1252(bytes));
    item->setData(kItemTextRole, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    item->setData(kItemDataRole, QVariant::fromValue<qulonglong>(0));
    insertItem(index, item);
    return index;
}

int CListBox::DeleteString(UINT index)
{
    // As the index is unsigned, a caller's -1 becomes huge and is refused here too.
    if (index >= static_cast<UINT>(count()))
        return LB_ERR;
    // takeItem hands the item over, so it must be deleted here.
    delete takeItem(static_cast<int>(index));
    return count();
}

void CListBox::ResetContent()
{
    clear();
}

int CListBox::GetText(int index, CString& text) const
{
    QListWidgetItem* entry = item(index);
    if (!entry)
        return LB_ERR;
    QByteArray bytes = entry->data(kItemTextRole).toByteArray();
    text = CString(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
    return text.GetLength();
}

int CListBox::GetTextLen(int index) const
{
    CString text;
    return GetText(index, text);
}

int CListBox::SetItemData(int index, DWORD_PTR data)
{
    QListWidgetItem* entry = item(index);
    if (!entry)
        return LB_ERR;
    entry->setData(kItemDataRole, QVariant::fromValue<qulonglong>(data));
    return 0;
}

DWORD_PTR CListBox::GetItemData(int index) const
{
    QListWidgetItem* entry = item(index);
    if (!entry)
        return static_cast<DWORD_PTR>(LB_ERR);
    return static_cast<DWORD_PTR>(entry->data(kItemDataRole).toULongLong());
}

int CListBox::GetCurSel() const
{
    return currentRow();
}

int CListBox::SetCurSel(int index)
{
    if (index < 0 || index >= count()) {
        setCurrentRow(-1);
        return LB_ERR;  // also for -1, which clears the selection
    }
    setCurrentRow(index);
    return index;
}

void CListBox::TakeOver(QWidget* placeholder)
{
    if (auto* list = dynamic_cast<CListBox*>(placeholder)) {
        // Copies texts and item data after the rows already here, in the old order even with
        // LBS_SORT; selection, style and tab stops are not taken, and the placeholder keeps its
        // rows.
        for (int i = 0; i < list->GetCount(); ++i) {
            CString text;
            list->GetText(i, text);
            int index = InsertString(-1, text);
            SetItemData(index, list->GetItemData(i));
        }
    }
}
