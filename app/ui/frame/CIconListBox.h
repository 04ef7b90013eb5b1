// An owner-drawn list box whose entries carry an icon, a colour class and a 24-bit value in their
// item data. Texts of any length are drawn; with LBS_USETABSTOPS each part after a tab starts at
// its tab stop, and CColumnTitles puts titles over those columns.
//
// Item data: bits 27 to 31 the icon (0 to 31), bits 24 to 26 the colour class, bits 0 to 23 the
// value.
#pragma once

#include <utility>
#include <vector>

#include <QWidget>

#include "platform/gdi/CImageList.h"
#include "platform/ui/CListBox.h"

class QLabel;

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

    // Where part n of an entry (the text between tabs n - 1 and n) starts, in pixels from the
    // left of the list's viewport.
    int ColumnX(int part) const;
    // The width an entry's text takes, from the viewport's left to the end of its last part.
    int EntryWidth(int index) const;
    // Widens the list so that its viewport shows every entry whole (never narrower than it is made).
    void FitWidthToEntries();

    CImageList* m_pImageList = nullptr;  // not owned

private:
    int m_MadeWidth = -1;
};

// A row of titles over the columns of an icon list: each title starts where its part of the
// entries starts.
class CColumnTitles : public QWidget {
public:
    CColumnTitles(CIconListBox* list, const std::vector<std::pair<const char*, int>>& titles, QWidget* parent);

    CIconListBox* GetList() const { return m_pList; }
    // The title labels with the part each stands over.
    const std::vector<std::pair<QLabel*, int>>& GetTitles() const { return m_Titles; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Place();

    CIconListBox* m_pList;
    std::vector<std::pair<QLabel*, int>> m_Titles;
};
