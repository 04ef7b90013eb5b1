// A list box. Entries are 8-bit texts, each with a pointer-sized item data value. With
// LBS_OWNERDRAWFIXED the derived class draws the entries (DrawItem) and sizes them (MeasureItem);
// with LBS_SORT new entries go in sorted order.
#pragma once

#include <vector>

#include <QListWidget>

#include "platform/base/CString.h"
#include "platform/ui/CWndT.h"

class COwnerDrawDelegate;
class CTabStopDelegate;

class CListBox : public CWndT<QListWidget> {
public:
    explicit CListBox(QWidget* parent = nullptr);

    DWORD GetStyle() const { return m_Style; }
    void ModifyStyle(DWORD remove, DWORD add);

    // Index of the new entry; negative (LB_ERR) on failure.
    int AddString(const char* text);
    // At the index (-1: the end).
    int InsertString(int index, const char* text);
    // The count left, or LB_ERR for a bad index.
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const { return count(); }
    // Length of the text, or LB_ERR for a bad index.
    int GetText(int index, CString& text) const;
    int GetTextLen(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    // LB_ERR (as DWORD_PTR) for a bad index.
    DWORD_PTR GetItemData(int index) const;
    int GetCurSel() const;
    int SetCurSel(int index);

    // With LBS_MULTIPLESEL or LBS_EXTENDEDSEL several entries are selected at once: their number,
    // their indices in ascending order (at most max), an entry's selection (-1: every entry).
    int GetSelCount() const;
    int GetSelItems(int max, int* items) const;
    std::vector<int> GetSelectedIndices() const;
    int SetSel(int index, BOOL select = TRUE);
    int GetSel(int index) const;
    // Tab stops in dialog units for entries with tabs (LBS_USETABSTOPS); TRUE.
    BOOL SetTabStops(int count, const int* stops);
    // Tab stops for columns of texts: the first column starts at the first stop (dialog units, 0:
    // at the entry's start), and each next column past the widest text of the one before it.
    void SetTabStopsFor(int firstUnits, const std::vector<std::vector<QString>>& columns);
    // The left edge in pixels, from the start of an entry's text, of the part after tab n (0 the
    // first tab), by the stops set and the list's font.
    int TabStopPixels(int n) const;

    virtual void DrawItem(LPDRAWITEMSTRUCT /*item*/) {}
    virtual void MeasureItem(LPMEASUREITEMSTRUCT /*item*/) {}

protected:
    void TakeOver(QWidget* placeholder) override;

private:
    int SortedPosition(const CString& text) const;
    void ApplyStyle();

    DWORD m_Style = 0;
    COwnerDrawDelegate* m_pDelegate = nullptr;
    CTabStopDelegate* m_pTabStops = nullptr;
    std::vector<int> m_TabStops;  // dialog units
};
