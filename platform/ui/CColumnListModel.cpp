/*
 * Presents the owner's rows to Qt's views without copying them: texts, colours, icons and data
 * words are fetched on each request. The views go by m_Known, the row count last announced to
 * them, not by the owner's present count. The two are brought together only between Qt's begin and
 * end calls, so the owner must call Append or Reset after changing its rows.
 */
#include "platform/ui/CColumnListModel.h"

#include <utility>

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Text1252.h"
#include "platform/ui/CColumnListRows.h"

CColumnListModel::CColumnListModel(QObject* parent) : QAbstractTableModel(parent) {}

void CColumnListModel::SetColumns(std::vector<COLUMN_LIST_COLUMN> columns)
{
    beginResetModel();
    m_Columns = std::move(columns);
    m_Known = OwnerRows();
    endResetModel();
}

void CColumnListModel::SetRows(const CColumnListRows* rows)
{
    beginResetModel();
    m_pRows = rows;
    m_Known = OwnerRows();
    endResetModel();
}

void CColumnListModel::Reset()
{
    beginResetModel();
    m_Known = OwnerRows();
    endResetModel();
}

// With 100 known rows and 103 at the owner, rows 100 to 102 are announced and 3 is returned.
int CColumnListModel::Append()
{
    const int rows = OwnerRows();
    // Fewer rows than before cannot be an addition, so everything is read anew and no row counts
    // as added.
    if (rows < m_Known) {
        Reset();
        return 0;
    }
    if (rows == m_Known)
        return 0;
    const int added = rows - m_Known;
    // Qt expects rowCount to give the old count until beginInsertRows has returned, so m_Known
    // changes after it.
    beginInsertRows(QModelIndex(), m_Known, rows - 1);
    m_Known = rows;
    endInsertRows();
    return added;
}

void CColumnListModel::SetImages(std::vector<QIcon> images)
{
    m_Images = std::move(images);
    // Icons appear only in column 0, so only that column is announced for redrawing.
    if (m_Known > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_Known - 1, 0), {Qt::DecorationRole});
}

int CColumnListModel::OwnerRows() const
{
    return m_pRows ? m_pRows->RowCount() : 0;
}

int CColumnListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children; a tree view would otherwise look for
    // rows beneath each row.
    return parent.isValid() ? 0 : m_Known;
}

int CColumnListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_Columns.size());
}

QVariant CColumnListModel::data(const QModelIndex& index, int role) const
{
    if (!m_pRows || !index.isValid() || index.row() >= m_Known || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return FromWindows1252(m_pRows->CellText(index.row(), index.column()).GetString());
    case Qt::ForegroundRole: {
        DWORD colour = 0;
        // The row decides by its return value, not by the colour, so black (0) is a usable colour.
        // Without one, the empty answer leaves the view's own colour in place.
        if (m_pRows->RowColour(index.row(), &colour))
            return ToQColor(colour);
        return {};
    }
    case Qt::BackgroundRole: {
        DWORD colour = 0;
        if (m_pRows->RowBackground(index.row(), &colour))
            return ToQColor(colour);
        return {};
    }
    case Qt::DecorationRole: {
        const int image = index.column() == 0 ? m_pRows->RowIcon(index.row()) : -1;
        // A negative index, or one beyond the images set so far, shows no icon.
        if (image >= 0 && image < static_cast<int>(m_Images.size()))
            return m_Images[static_cast<size_t>(image)];
        return {};
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_Columns[static_cast<size_t>(index.column())].alignment);
    case Qt::UserRole:
        // Sent as a 64-bit number, so that a data word holding a pointer is not cut short.
        return QVariant::fromValue<qulonglong>(m_pRows->RowData(index.row()));
    default:
        return {};
    }
}

QVariant CColumnListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return FromWindows1252(m_Columns[static_cast<size_t>(section)].title.GetString());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_Columns[static_cast<size_t>(section)].alignment);
    return {};
}
