// The rows of a column list (CColumnList), as its owner keeps them: how many there are and, for one
// row, the texts of its cells, its text colour and its data word. The list asks only for the rows it
// draws, so an owner with very many rows makes each row's texts when they are asked for.
//
// CColumnListTexts is the plain kind for short lists: rows of texts kept as they were added.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/base/Types.h"
#include "platform/ui/UiTypes.h"

class CColumnListRows {
public:
    virtual ~CColumnListRows() = default;
    virtual int RowCount() const = 0;
    // The 8-bit text of a cell.
    virtual CString CellText(int row, int column) const = 0;
    // The row's text colour (COLORREF); false: the list's own.
    virtual bool RowColour(int /*row*/, DWORD* /*colour*/) const { return false; }
    // The row's background colour (COLORREF); false: the list's own.
    virtual bool RowBackground(int /*row*/, DWORD* /*colour*/) const { return false; }
    // The row's icon, an index into the list's images; -1 none.
    virtual int RowIcon(int /*row*/) const { return -1; }
    virtual DWORD_PTR RowData(int /*row*/) const { return 0; }
};

class CColumnListTexts : public CColumnListRows {
public:
    // A row of cells; the index of the row.
    int AddRow(std::vector<CString> cells, DWORD_PTR data = 0);
    // A row from a text whose cells are separated by tabs (as a list box with tab stops shows it).
    int AddTabbedRow(const char* text, DWORD_PTR data = 0);
    void SetRowColour(int row, DWORD colour);
    void Clear() { m_Rows.clear(); }

    int RowCount() const override { return static_cast<int>(m_Rows.size()); }
    CString CellText(int row, int column) const override;
    bool RowColour(int row, DWORD* colour) const override;
    DWORD_PTR RowData(int row) const override;

private:
    struct Row {
        std::vector<CString> cells;
        DWORD_PTR data = 0;
        bool coloured = false;
        DWORD colour = 0;
    };
    std::vector<Row> m_Rows;
};
