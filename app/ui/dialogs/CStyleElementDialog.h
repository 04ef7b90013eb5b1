// What the style export and import dialogs share: the four filter combo boxes, "Display tracks",
// the element list (several selection, row colours by assignment state, icons, sorting by a
// column click) and the selected flag that the list's selection sets in the element tracks.
#pragma once

#include <vector>

#include "app/songs/StyleElementList.h"
#include "platform/ui/CColumnListRows.h"
#include "platform/ui/CDialog.h"

class CColumnList;
class CComboBox;
class CEditorStyle;
class CSongApplication;
class CSongMIDI;
class QBoxLayout;

// The rows of the element list as the list shows them.
class CStyleElementRows : public CColumnListRows {
public:
    std::vector<STYLE_ELEMENT_ROW> m_Rows;

    int RowCount() const override { return static_cast<int>(m_Rows.size()); }
    CString CellText(int row, int column) const override;
    bool RowColour(int row, DWORD* colour) const override;
    bool RowBackground(int row, DWORD* colour) const override;
    // 0 (a track with events) or 1 (none).
    int RowIcon(int row) const override;
    DWORD_PTR RowData(int row) const override;
};

class CStyleElementDialog : public CDialog {
public:
    CStyleElementDialog(UINT templateId, CSongApplication* app, CEditorStyle* style, CWnd* parent);

    // The list built anew from the filters.
    void BuildList();
    // A filter combo's new value (its item data), as a user's choice.
    void OnFilterChanged(int comboId);
    void OnDisplayTracks();
    // A click on a column's title.
    void OnColumnClick(int column);
    void OnRowSelection(int row, bool selected);

    CColumnList* GetList() const;
    // A combo box refilled with the first entry and the choices of the kind; the entry of value
    // selected. Tells nothing to the combo's handler.
    static void FillStyleCombo(CComboBox* combo, const char* first, int firstValue, int kind, int division, int value);
    const CStyleElementRows& GetRows() const { return m_Rows; }

    CSongApplication* m_pApp;
    CEditorStyle* m_pStyle;
    STYLE_ELEMENT_FILTER m_Filter;
    int m_SortColumn = 0;
    int m_SortSign = 1;

protected:
    // The filter group (combo boxes with labels) and the list with its columns.
    void AddFilters(QBoxLayout* layout, bool withTrackFilter);
    CColumnList* AddElementList(const std::vector<std::pair<const char*, int>>& columns);
    BOOL OnInitDialog() override;
    // The markers of the import's song (null for the export).
    virtual const CSongMIDI* Markers() const { return nullptr; }

private:
    void FillCombo(int comboId);
    void SortRows();

    CStyleElementRows m_Rows;
};
