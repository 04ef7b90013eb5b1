// A list of rows in columns with a header (the system's report-style list view), over a
// CColumnListModel. The owner keeps the rows (CColumnListRows) and tells the list when they changed;
// the list draws only the rows in sight, so it holds tens of thousands of rows at no cost. Whole
// rows are selected, one at a time or, with SetMultipleSelection, several (Shift and Ctrl). A column
// is at least as wide as its title, and grows to hold the texts of the rows that come into sight.
//
//   list->SetColumns({{"Status", 60}, {"Data", 120}});
//   list->SetRows(&m_Rows);         // the owner's rows
//   m_Rows.Add...(); list->Append();  // rows added at the end
//   m_Rows.Rebuild(); list->Reset(); // rows changed
#pragma once

#include <functional>
#include <vector>

#include <QTreeView>

#include "platform/ui/CColumnListModel.h"
#include "platform/ui/CWndT.h"

class CColumnList : public CWndT<QTreeView> {
public:
    explicit CColumnList(QWidget* parent = nullptr);

    // Columns with their widths in pixels.
    void SetColumns(std::vector<COLUMN_LIST_COLUMN> columns);
    void SetRows(const CColumnListRows* rows);
    void Reset();
    // The rows added since the list last looked; the number that became visible.
    int Append();
    int GetItemCount() const { return m_Model.KnownRows(); }
    // The text of a cell as shown.
    CString GetItemText(int row, int column) const;
    int GetSelectedRow() const;
    void SelectRow(int row);
    // Scrolls the row into sight.
    void EnsureVisible(int row);
    CColumnListModel& Model() { return m_Model; }

    // Several rows at once (the report view's "several selection"): the selected rows in ascending
    // order, a row added to or taken out of the selection, and the selection cleared. The changes
    // made here are not told to OnRowSelection.
    void SetMultipleSelection(bool on);
    std::vector<int> GetSelectedRows() const;
    void SetRowSelected(int row, bool selected);
    void ClearSelection();
    // The images of the rows' icons, by index (see CColumnListRows::RowIcon), of the bitmap
    // resources of the ids.
    void SetImages(const std::vector<UINT>& bitmapIds);

    // The user's actions: a row came into or went out of the selection; a column's title was
    // clicked; a row was double-clicked.
    std::function<void(int row, bool selected)> OnRowSelection;
    std::function<void(int column)> OnColumnClick;
    std::function<void(int row)> OnRowDoubleClick;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Widens the columns to the texts of the rows in sight, once the events now queued have run.
    void FitColumnsSoon();
    void FitColumns();

    CColumnListModel m_Model;
    int m_Quiet = 0;  // selection changes made by the program
    bool m_FitPending = false;
};
