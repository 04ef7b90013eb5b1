#include "platform/ui/CColumnList.h"

#include <algorithm>
#include <set>
#include <utility>

#include <QHeaderView>
#include <QIcon>
#include <QPixmap>

#include "platform/gdi/BitmapResources.h"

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
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (OnColumnClick)
            OnColumnClick(column);
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (OnRowDoubleClick && index.isValid())
            OnRowDoubleClick(index.row());
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                if (m_Quiet > 0 || !OnRowSelection)
                    return;
                std::set<int> in;
                std::set<int> out;
                for (const QModelIndex& index : selected.indexes())
                    in.insert(index.row());
                for (const QModelIndex& index : deselected.indexes())
                    out.insert(index.row());
                for (int row : out)
                    if (!in.count(row))
                        OnRowSelection(row, false);
                for (int row : in)
                    if (!out.count(row))
                        OnRowSelection(row, true);
            });
}

void CColumnList::SetMultipleSelection(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

std::vector<int> CColumnList::GetSelectedRows() const
{
    std::vector<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CColumnList::SetRowSelected(int row, bool selected)
{
    if (row < 0 || row >= m_Model.KnownRows() || !selectionModel())
        return;
    ++m_Quiet;
    selectionModel()->select(m_Model.index(row, 0), (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                        QItemSelectionModel::Rows);
    --m_Quiet;
}

void CColumnList::ClearSelection()
{
    ++m_Quiet;
    clearSelection();
    --m_Quiet;
}

void CColumnList::SetImages(const std::vector<UINT>& bitmapIds)
{
    std::vector<QIcon> images;
    for (UINT id : bitmapIds) {
        std::shared_ptr<CBitmapData> data = FindBitmapResource(id);
        images.push_back(data ? QIcon(QPixmap::fromImage(data->Image())) : QIcon());
    }
    setIconSize(QSize(16, 16));
    m_Model.SetImages(std::move(images));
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
    ++m_Quiet;
    m_Model.Reset();
    --m_Quiet;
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
