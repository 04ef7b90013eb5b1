// The rows of the message sender's preview: the lines of one call's messages (CSenderMessages),
// made when the list draws them, so that a preview of every message of large files holds no text.
// A line's cells are separated by tabs.
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/CColumnListRows.h"

class CSenderMessages;

class CSenderPreviewRows : public CColumnListRows {
public:
    explicit CSenderPreviewRows(const CSenderMessages* messages) : m_pMessages(messages) {}

    // The messages were planned anew.
    void Reset() { m_Row = -1; }

    int RowCount() const override;
    CString CellText(int row, int column) const override;

private:
    const CSenderMessages* m_pMessages;
    // The line of the row asked for last: the list asks for its cells one by one.
    mutable int m_Row = -1;
    mutable CString m_Line;
};
