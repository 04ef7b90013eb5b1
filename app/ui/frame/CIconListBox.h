// An owner-drawn list box whose entries carry an icon, a colour class and a 24-bit value in their
// item data. Texts of any length are drawn.
//
// Item data: bits 27 to 31 the icon (0 to 31), bits 24 to 26 the colour class, bits 0 to 23 the
// value.
#pragma once

#include "platform/gdi/CImageList.h"
#include "platform/ui/CListBox.h"

class CIconListBox : public CListBox {
public:
    explicit CIconListBox(QWidget* parent = nullptr);

    // Adds the text with the icon index in bits 27 to 31, the low three bits of the colour class in
    // bits 24 to 26 and bits 0 to 23 of the value. Returns the index, or the box's negative error
    // code.
    int AddItem(CString text, int icon, int colourClass, DWORD value);

    // Text colour of a colour class: 1 grey, 2 red, 3 yellow, 4 green, 5 blue (0, 0, 250); others
    // window text.
    static COLORREF ColourOfClass(int colourClass);

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;

    CImageList* m_pImageList = nullptr;  // not owned
};
