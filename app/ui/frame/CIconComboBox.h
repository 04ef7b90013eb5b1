// An owner-drawn combo box whose entries carry an icon, a colour class and a 24-bit value in their
// item data, drawn in two text columns: the first 15 characters, and the text from its 17th
// character on (the 16th separates them). Texts of any length are drawn.
//
// Item data: bits 28 to 31 the icon (signed; icons 0 to 7 are drawn), bits 24 to 27 the colour
// class, bits 0 to 23 the value.
#pragma once

#include "platform/gdi/CImageList.h"
#include "platform/ui/CComboBox.h"

class CIconComboBox : public CComboBox {
public:
    explicit CIconComboBox(QWidget* parent = nullptr);

    // Adds the text (in sort order when the box sorts) with the item data taken from bits 28 to 31
    // of iconBits, 24 to 27 of colourBits and 0 to 23 of value (callers pass icon and colour
    // already shifted). Returns the index, or the box's negative error code.
    int AddItem(const char* text, DWORD iconBits, DWORD colourBits, DWORD value);

    // Text colour of a colour class: 1 window text, 2 grey, 3 red, 4 yellow, 5 green, 6 blue,
    // 7 black; others window text.
    static COLORREF ColourOfClass(int colourClass);

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;

    CImageList* m_pImageList = nullptr;  // not owned
};
