/*
 * Cuts single cells out of tab-separated message lines, fetching a line when one of its cells is
 * asked for.
 */
#include "app/ui/dialogs/CSenderPreviewRows.h"

#include <algorithm>
#include <climits>

#include "app/instruments/CSenderMessages.h"

int CSenderPreviewRows::RowCount() const
{
    return m_pMessages ? static_cast<int>(std::min<size_t>(m_pMessages->LineCount(), INT_MAX)) : 0;
}

CString CSenderPreviewRows::CellText(int row, int column) const
{
    if (row < 0 || row >= RowCount() || column < 0)
        return CString();
    // Neighbouring cells reuse the line kept here. It is keyed by row number alone, so Reset must
    // follow new planning or the old text would stay.
    if (row != m_Row) {
        m_Line = m_pMessages->Line(static_cast<size_t>(row));
        m_Row = row;
    }
    // The column-th cell between tabs.
    int start = 0;
    for (int c = 0; c < column; ++c) {
        start = m_Line.Find('\t', start);
        if (start < 0)
            return CString();
        ++start;
    }
    const int end = m_Line.Find('\t', start);
    return end < 0 ? m_Line.Mid(start) : m_Line.Mid(start, end - start);
}
