#include "platform/ui/CColumnList.h"

#include <utility>

#include <QHeaderView>

#include "platform/ui/CColumnListRows.h"

CColumnList::CColumnList(QWidget* parent) : CWndT<QTreeView>(parent), m_Model(this)
{
    setModel(&m_Model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
}

void CColumnList::SetColumns(std::vector<COLUMN_LIST_COLUMN> columns)
{
    std::vector<int> widths;
    for (const COLUMN_LIST_COLUMN& column : columns)
        widths.push_back(column.width);
    m_Model.SetColumns(std::move(columns));
    for (size_t i = 0; i < widths.size(); ++i)
        setColumnWidth(static_cast<int>(i), widths[i]);
}

void CColumnList::SetRows(const CColumnListRows* rows)
{
    m_Model.SetRows(rows);
}

void CColumnList::Reset()
{
    m_Model.Reset();
}

int CColumnList::Append()
{
    return m_Model.Append();
}

CString CColumnList::GetItemText(int row, int column) const
{
    const CColumnListRows* rows = m_Model.GetRows();
    if (!rows || row < 0 || row >= m_Model.KnownRows())
        return CString();
    return rows->CellText(row, column);
}

int CColumnList::GetSelectedRow() const
{
    const QModelIndex current = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
    if (!current.isValid() || !selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return -1;
    return current.row();
}

void CColumnList::SelectRow(int row)
{
    if (row < 0 || row >= m_Model.KnownRows()) {
        clearSelection();
        return;
    }
    setCurrentIndex(m_Model.index(row, 0));
}

void CColumnList::EnsureVisible(int row)
{
    if (row >= 0 && row < m_Model.KnownRows())
        scrollTo(m_Model.index(row, 0));
}
