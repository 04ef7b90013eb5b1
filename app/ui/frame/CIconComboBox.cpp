/*
 * Draws combo box entries with an icon and text in two columns. AddItem packs icon, colour class
 * and value into the item's 32-bit data, and DrawItem unpacks it. MeasureItem repeats DrawItem's
 * column layout to find the width, so the two must change together.
 */
#include "app/ui/frame/CIconComboBox.h"

#include <algorithm>

#include "platform/gdi/CDC.h"
#include "platform/gdi/Text1252.h"
#include "platform/ui/SystemMetrics.h"

namespace {

// Where the two text columns of an entry start, right of the left margin.
constexpr int kFirstColumn = 30;
constexpr int kSecondColumn = 124;

} // namespace

CIconComboBox::CIconComboBox(QWidget* parent) : CComboBox(parent)
{
    ModifyStyle(0, CBS_OWNERDRAWFIXED);
}

int CIconComboBox::AddItem(const char* text, DWORD iconBits, DWORD colourBits, DWORD value)
{
    int index = AddString(text);
    if (index < 0)
        return index;
    // The icon takes bits 28 to 31, the colour class bits 24 to 27 and the value the low 24;
    // callers pass the first two already shifted. 0x20000000, 0x03000000 and 0x1234 give
    // 0x23001234: icon 2, class 3 (red), value 0x1234.
    SetItemData(index, (iconBits & 0xF0000000u) | (colourBits & 0x0F000000u) | (value & 0x00FFFFFFu));
    return index;
}

COLORREF CIconComboBox::ColourOfClass(int colourClass)
{
    switch (colourClass) {
    case 2: return RGB(127, 127, 127);
    case 3: return RGB(255, 0, 0);
    case 4: return RGB(255, 255, 0);
    case 5: return RGB(0, 155, 50);
    case 6: return RGB(0, 0, 255);
    case 7: return RGB(0, 0, 0);
    default: return GetSysColor(COLOR_WINDOWTEXT);
    }
}

void CIconComboBox::DrawItem(LPDRAWITEMSTRUCT item)
{
    // An item id of -1 means there is no entry to draw.
    if (static_cast<int>(item->itemID) < 0)
        return;
    CDC* dc = CDC::FromHandle(item->hDC);
    CRect rect(item->rcItem);
    auto data = static_cast<DWORD>(item->itemData);
    bool selected = (item->itemState & ODS_SELECTED) != 0;
    COLORREF text = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ColourOfClass(static_cast<int>(data >> 24 & 0xF));
    COLORREF back = selected ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_WINDOW);
    COLORREF oldText = dc->SetTextColor(text);
    COLORREF oldBack = dc->SetBkColor(back);

    CString entry;
    GetLBText(static_cast<int>(item->itemID), entry);
    int height = dc->GetTextExtent(entry).cy;
    int y = (rect.top + rect.bottom - height) / 2;
    int x0 = (GetDialogBaseUnits() & 0xFFFF) / 4;
    // Characters 0 to 14 form the first column and those from 16 on the second; character 15 is a
    // separator and is not drawn.
    CString first = entry.Left(15);
    // ETO_OPAQUE fills the whole row, so this call comes first and the second column and the icon
    // are drawn over it without filling.
    dc->ExtTextOut(x0 + kFirstColumn, y, ETO_OPAQUE | ETO_CLIPPED, &rect, first, first.GetLength());
    if (entry.GetLength() > 16) {
        CString second = entry.Mid(16);
        dc->ExtTextOut(x0 + kSecondColumn, y, ETO_CLIPPED, &rect, second, second.GetLength());
    }
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);

    // The signed shift turns icon bits 8 to 15 into negative numbers, so 0xF becomes -1 and draws
    // no icon.
    int icon = static_cast<std::int32_t>(data) >> 28;
    if (m_pImageList && icon >= 0 && icon <= 7)
        m_pImageList->Draw(dc, icon, CPoint(x0, rect.top + 1), ILD_TRANSPARENT);
    if (item->itemState & ODS_FOCUS)
        dc->DrawFocusRect(&rect);
}

void CIconComboBox::MeasureItem(LPMEASUREITEMSTRUCT item)
{
    item->itemHeight = 24;
    // The width DrawItem draws the entry in, with the icon's margin on the right as well.
    CString entry;
    if (GetLBText(static_cast<int>(item->itemID), entry) < 0)
        return;
    const int x0 = (GetDialogBaseUnits() & 0xFFFF) / 4;
    const QFontMetrics metrics = fontMetrics();
    int width = x0 + kFirstColumn + metrics.horizontalAdvance(FromWindows1252(entry.Left(15).GetString()));
    // The wider column end counts: with x0 = 2, texts of 60 and 40 pixels end at 92 and 166, and
    // the width becomes 168.
    if (entry.GetLength() > 16)
        width = std::max(width, x0 + kSecondColumn + metrics.horizontalAdvance(FromWindows1252(entry.Mid(16).GetString())));
    item->itemWidth = static_cast<UINT>(width + x0);
}
