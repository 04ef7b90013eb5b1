#include "app/ui/frame/CIconListBox.h"

#include "platform/gdi/CDC.h"
#include "platform/ui/SystemMetrics.h"

CIconListBox::CIconListBox(QWidget* parent) : CListBox(parent)
{
    ModifyStyle(0, LBS_OWNERDRAWFIXED);
}

int CIconListBox::AddItem(CString text, int icon, int colourClass, DWORD value)
{
    int index = AddString(text);
    if (index < 0)
        return index;
    DWORD data = (static_cast<DWORD>(icon) & 0x1Fu) << 27 | (static_cast<DWORD>(colourClass) & 0x7u) << 24 |
                 (value & 0x00FFFFFFu);
    SetItemData(index, data);
    return index;
}

COLORREF CIconListBox::ColourOfClass(int colourClass)
{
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
    if (static_cast<int>(item->itemID) < 0) {
        if (item->itemAction & ODA_FOCUS)
            dc->DrawFocusRect(&rect);
        return;
    }
    CRect textRect = rect;
    textRect.top += 2;
    if (m_pImageList)
        textRect.left += 16;
    bool selected = (item->itemState & ODS_SELECTED) != 0;
    if (selected && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        dc->FillSolidRect(&rect, GetSysColor(COLOR_HIGHLIGHT));
    if (!selected && (item->itemAction & ODA_SELECT))
        dc->FillSolidRect(&rect, GetSysColor(COLOR_WINDOW));
    if (item->itemAction & ODA_FOCUS)
        dc->DrawFocusRect(&rect);

    auto data = static_cast<DWORD>(item->itemData);
    COLORREF text;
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
    UINT format = DT_SINGLELINE | DT_VCENTER;
    if (GetStyle() & LBS_USETABSTOPS)
        format |= DT_EXPANDTABS;
    dc->DrawText(entry, &textRect, format | DT_CALCRECT);
    dc->DrawText(entry, &textRect, format);

    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
}

void CIconListBox::MeasureItem(LPMEASUREITEMSTRUCT item)
{
    item->itemHeight = 16;
}
