/*
 * Stores each entry's icon, colour class and value as one packed number through AddItem, and
 * DrawItem unpacks the same bits when a row is painted. With tab stops, DrawItem, EntryWidth and
 * the title row's Place all take their column positions from ColumnX, so drawn text, measured
 * widths and titles line up. FitWidthToEntries measures the entries present when it is called, so
 * it has to run after the list is filled and the image list is set.
 */
#include "app/ui/frame/CIconListBox.h"

#include <algorithm>

#include <QLabel>
#include <QScrollBar>

#include "platform/gdi/CDC.h"
#include "platform/gdi/Text1252.h"
#include "platform/ui/SystemMetrics.h"

namespace {

// The entry's text starts right of the icon.
constexpr int kIconWidth = 16;

} // namespace

CIconListBox::CIconListBox(QWidget* parent) : CListBox(parent)
{
    ModifyStyle(0, LBS_OWNERDRAWFIXED);
}

int CIconListBox::AddItem(CString text, int icon, int colourClass, DWORD value)
{
    int index = AddString(text);
    if (index < 0)
        return index;
    // Each field is masked so that it cannot spill into its neighbour. Icon 3, class 2 and value 5
    // give 0x18000000 | 0x02000000 | 5 = 0x1A000005; an icon of 32 wraps to 0.
    DWORD data = (static_cast<DWORD>(icon) & 0x1Fu) << 27 | (static_cast<DWORD>(colourClass) & 0x7u) << 24 |
                 (value & 0x00FFFFFFu);
    SetItemData(index, data);
    return index;
}

COLORREF CIconListBox::ColourOfClass(int colourClass)
{
    // The item data holds three bits of the class, so a stored entry can bring 0, 6 or 7 here as
    // well; they take the default.
    switch (colourClass) {
    case 1: return RGB(127, 127, 127);
    case 2: return RGB(255, 0, 0);
    case 3: return RGB(255, 255, 0);
    case 4: return RGB(0, 155, 50);
    case 5: return RGB(0, 0, 250);
    default: return GetSysColor(COLOR_WINDOWTEXT);
    }
}

void CIconListBox::DrawItem(LPDRAWITEMSTRUCT item)
{
    CDC* dc = CDC::FromHandle(item->hDC);
    CRect rect(item->rcItem);
    // Without an entry the id is negative. There is no text or item data to read then, so at most
    // the focus frame is drawn.
    if (static_cast<int>(item->itemID) < 0) {
        if (item->itemAction & ODA_FOCUS)
            dc->DrawFocusRect(&rect);
        return;
    }
    CRect textRect = rect;
    textRect.top += 2;
    if (m_pImageList)
        textRect.left += kIconWidth;
    bool selected = (item->itemState & ODS_SELECTED) != 0;
    if (selected && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        dc->FillSolidRect(&rect, GetSysColor(COLOR_HIGHLIGHT));
    // Wipes the old highlight when a row loses the selection.
    if (!selected && (item->itemAction & ODA_SELECT))
        dc->FillSolidRect(&rect, GetSysColor(COLOR_WINDOW));
    if (item->itemAction & ODA_FOCUS)
        dc->DrawFocusRect(&rect);

    auto data = static_cast<DWORD>(item->itemData);
    COLORREF text;
    // The highlight colour wins over the disabled grey, and both win over the entry's own colour
    // class.
    if (selected)
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    else if (item->itemState & ODS_DISABLED)
        text = GetSysColor(COLOR_GRAYTEXT);
    else
        text = ColourOfClass(static_cast<int>(data >> 24 & 0x7));
    COLORREF oldText = dc->SetTextColor(text);
    int oldMode = dc->SetBkMode(TRANSPARENT);

    if (m_pImageList)
        m_pImageList->Draw(dc, static_cast<int>(data >> 27), rect.TopLeft(), ILD_TRANSPARENT);

    CString entry;
    GetText(static_cast<int>(item->itemID), entry);
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (GetStyle() & LBS_USETABSTOPS) {
        // Each part in its column, cut at the next column.
        int part = 0;
        for (int start = 0; start <= entry.GetLength(); ++part) {
            int tab = entry.Find('\t', start);
            const int end = tab < 0 ? entry.GetLength() : tab;
            CRect cell = textRect;
            cell.left = rect.left + ColumnX(part);
            if (tab >= 0)
                cell.right = rect.left + ColumnX(part + 1);
            // An empty part, or one whose column has no width, draws nothing, but the part counter
            // still advances and later parts keep their columns.
            if (cell.right > cell.left && end > start) {
                const CString text = entry.Mid(start, end - start);
                dc->DrawText(text, &cell, format);
            }
            if (tab < 0)
                break;
            start = tab + 1;
        }
    } else {
        dc->DrawText(entry, &textRect, format);
    }

    // The device context belongs to the caller, so its colour and mode are put back.
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
}

void CIconListBox::MeasureItem(LPMEASUREITEMSTRUCT item)
{
    item->itemHeight = 16;
}

int CIconListBox::ColumnX(int part) const
{
    const int text = m_pImageList ? kIconWidth : 0;
    if (part <= 0 || !(GetStyle() & LBS_USETABSTOPS))
        return text;
    // Part 0 has no tab before it, so part 1 uses tab stop 0. With an image list and that stop at
    // 60 pixels, part 1 starts at 16 + 60 = 76.
    return text + TabStopPixels(part - 1);
}

int CIconListBox::EntryWidth(int index) const
{
    CString entry;
    if (GetText(index, entry) < 0)
        return 0;
    const QFontMetrics metrics = fontMetrics();
    if (!(GetStyle() & LBS_USETABSTOPS))
        return ColumnX(0) + metrics.horizontalAdvance(FromWindows1252(entry.GetString()));
    int width = 0;
    int part = 0;
    // The <= admits a start just past a trailing tab; that last part is empty, no further tab is
    // found, and the break ends the loop.
    for (int start = 0; start <= entry.GetLength(); ++part) {
        const int tab = entry.Find('\t', start);
        const int end = tab < 0 ? entry.GetLength() : tab;
        if (end > start)
            width = std::max(width, ColumnX(part) +
                                        metrics.horizontalAdvance(FromWindows1252(entry.Mid(start, end - start).GetString())));
        if (tab < 0)
            break;
        start = tab + 1;
    }
    return width;
}

void CIconListBox::FitWidthToEntries()
{
    // Remembered once, before setMinimumWidth below overwrites it, so a later call can narrow the
    // list again, though not below this width.
    if (m_MadeWidth < 0)
        m_MadeWidth = minimumWidth();
    int widest = 0;
    for (int i = 0; i < GetCount(); ++i)
        widest = std::max(widest, EntryWidth(i));
    // The frame on both sides and room for the vertical scroll bar.
    const int needed = widest + 2 * frameWidth() + verticalScrollBar()->sizeHint().width() + 4;
    setMinimumWidth(std::max(m_MadeWidth, needed));
}

CColumnTitles::CColumnTitles(CIconListBox* list, const std::vector<std::pair<const char*, int>>& titles,
                             QWidget* parent)
    : QWidget(parent), m_pList(list)
{
    int height = 0;
    for (const auto& [text, part] : titles) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setMargin(0);
        label->setIndent(0);
        label->adjustSize();
        height = std::max(height, label->height());
        m_Titles.emplace_back(label, part);
    }
    setMinimumHeight(height);
}

void CColumnTitles::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Place();
}

void CColumnTitles::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Place();
}

void CColumnTitles::Place()
{
    if (!m_pList)
        return;
    // The viewport's left edge in this widget's own coordinates. mapTo needs the parent widget to
    // be an ancestor of the list's viewport.
    const int left = m_pList->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
    for (size_t i = 0; i < m_Titles.size(); ++i) {
        QLabel* label = m_Titles[i].first;
        const int at = left + m_pList->ColumnX(m_Titles[i].second);
        // As far as the next title.
        const int next = i + 1 < m_Titles.size() ? left + m_pList->ColumnX(m_Titles[i + 1].second) : width();
        // A title is never cut below its own text width, even if it then reaches over the next
        // column.
        label->setGeometry(at, 0, std::max(label->sizeHint().width(), next - at), height());
    }
}
