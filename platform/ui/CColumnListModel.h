// The table model of a column list: its columns (title, width, alignment) and the rows its owner
// keeps (CColumnListRows), whose texts it asks for only as the view draws them. The owner tells the
// model when its rows changed: all of them (Reset) or rows added at the end (Append).
#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QIcon>

#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CColumnListRows;

struct COLUMN_LIST_COLUMN {
    CString title;
    int width = 80;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

class CColumnListModel : public QAbstractTableModel {
public:
    explicit CColumnListModel(QObject* parent = nullptr);

    void SetColumns(std::vector<COLUMN_LIST_COLUMN> columns);
    const std::vector<COLUMN_LIST_COLUMN>& GetColumns() const { return m_Columns; }
    // The rows shown (not owned; null: none). Shows them as they are now.
    void SetRows(const CColumnListRows* rows);
    const CColumnListRows* GetRows() const { return m_pRows; }
    // The rows changed altogether.
    void Reset();
    // Rows were added at the end: the views learn of those beyond the count they know. The number
    // of rows that became visible.
    int Append();
    // The rows the views know.
    int KnownRows() const { return m_Known; }
    // The images that rows show by index (RowIcon) in their first cell.
    void SetImages(std::vector<QIcon> images);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int OwnerRows() const;

    std::vector<COLUMN_LIST_COLUMN> m_Columns;
    const CColumnListRows* m_pRows = nullptr;
    int m_Known = 0;
    std::vector<QIcon> m_Images;
};
