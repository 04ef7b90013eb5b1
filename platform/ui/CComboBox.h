// A drop-down list combo box. Entries are 8-bit texts with pointer-sized item data. With
// CBS_OWNERDRAWFIXED the derived class draws the entries of the list and the entry shown in the
// closed box (ODS_COMBOBOXEDIT) through DrawItem, and sizes them through MeasureItem; with
// CBS_SORT new entries go in sorted order. The box is as wide as its longest entry (owner-drawn:
// the widest MeasureItem gives), and a layout does not make it narrower; a box given another size
// policy keeps Qt's sizing.
#pragma once

#include <QComboBox>

#include "platform/base/CString.h"
#include "platform/ui/CWndT.h"

class COwnerDrawDelegate;

class CComboBox : public CWndT<QComboBox> {
public:
    explicit CComboBox(QWidget* parent = nullptr);

    DWORD GetStyle() const { return m_Style; }
    void ModifyStyle(DWORD remove, DWORD add);

    // Index of the new entry; negative (CB_ERR) on failure.
    int AddString(const char* text);
    int InsertString(int index, const char* text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const { return count(); }
    int GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    int GetCurSel() const { return currentIndex(); }
    int SetCurSel(int index);

    virtual void DrawItem(LPDRAWITEMSTRUCT /*item*/) {}
    virtual void MeasureItem(LPMEASUREITEMSTRUCT /*item*/) {}

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int SortedPosition(const CString& text) const;
    void ApplyStyle();
    // The width the widest entry needs in the box's text area.
    int WidestEntry() const;

    DWORD m_Style = 0;
    COwnerDrawDelegate* m_pDelegate = nullptr;
    mutable int m_Widest = -1;  // -1: to be measured
};
