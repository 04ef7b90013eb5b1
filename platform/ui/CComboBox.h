// A drop-down list combo box. Entries are 8-bit texts with pointer-sized item data. With
// CBS_OWNERDRAWFIXED the derived class draws the entries of the list and the entry shown in the
// closed box (ODS_COMBOBOXEDIT) through DrawItem, and sizes them through MeasureItem; with
// CBS_SORT new entries go in sorted order.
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int SortedPosition(const CString& text) const;
    void ApplyStyle();

    DWORD m_Style = 0;
    COwnerDrawDelegate* m_pDelegate = nullptr;
};
