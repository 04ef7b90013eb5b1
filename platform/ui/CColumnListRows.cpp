/*
 * Stores short lists row by row, with cell texts, a data word and an optional text colour. Rows
 * are numbered in the order they were added, and reading a row or column that does not exist gives
 * an empty text, no colour or 0.
 */
#include "platform/ui/CColumnListRows.h"

#include <utility>

int CColumnListTexts::AddRow(std::vector<CString> cells, DWORD_PTR data)
{
    Row row;
    row.cells = std::move(cells);
    row.data = data;
    m_Rows.push_back(std::move(row));
    return RowCount() - 1;
}

int CColumnListTexts::AddTabbedRow(const char* text, DWORD_PTR data)
{
    std::vector<CString> cells;
    CString cell;
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '\t') {
            cells.push_back(cell);
            cell.Empty();
        } else {
            cell.AppendChar(*c);
        }
    }
    // The last cell has no tab after it and is added here: "a\tb" gives two cells, "a\t" gives "a"
    // and an empty one, and a null or empty text gives one empty cell.
    cells.push_back(cell);
    return AddRow(std::move(cells), data);
}

void CColumnListTexts::SetRowColour(int row, DWORD colour)
{
    if (row < 0 || row >= RowCount())
        return;
    // The flag tells a row set to black, colour 0, from a row without a colour.
    m_Rows[static_cast<size_t>(row)].coloured = true;
    m_Rows[static_cast<size_t>(row)].colour = colour;
}

CString CColumnListTexts::CellText(int row, int column) const
{
    if (row < 0 || row >= RowCount() || column < 0)
        return CString();
    const std::vector<CString>& cells = m_Rows[static_cast<size_t>(row)].cells;
    // Rows may have fewer cells than the list has columns; the rest read as empty.
    return column < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(column)] : CString();
}

bool CColumnListTexts::RowColour(int row, DWORD* colour) const
{
    if (row < 0 || row >= RowCount() || !m_Rows[static_cast<size_t>(row)].coloured)
        return false;
    if (colour)
        *colour = m_Rows[static_cast<size_t>(row)].colour;
    return true;
}

DWORD_PTR CColumnListTexts::RowData(int row) const
{
    return row >= 0 && row < RowCount() ? m_Rows[static_cast<size_t>(row)].data : 0;
}
