/*
 * Sets up a flat tree view as a report list and passes the user's clicks and selection changes on
 * to the owner's callbacks. Rows and columns go through the model, whose count of known rows is
 * the limit for the row numbers taken here. Changes made inside a raised m_Quiet count are not
 * reported. Whatever may bring other texts into sight (scrolling, resizing, new rows or columns)
 * asks for one delayed pass that widens the columns.
 */
#include "platform/ui/CColumnList.h"

#include <algorithm>
#include <set>
#include <utility>

#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include "platform/gdi/BitmapResources.h"
#include "platform/gdi/Text1252.h"

#include "platform/ui/CColumnListRows.h"

namespace {

// The rows measured in a list that has no size yet.
constexpr int kUnlaidRows = 64;

} // namespace

CColumnList::CColumnList(QWidget* parent) : CWndT<QTreeView>(parent), m_Model(this)
{
    setModel(&m_Model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // With equal heights the view works out row positions from one row instead of measuring all of
    // them, which long lists depend on.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    // The callback is looked up at each click, so the owner may set or change it after
    // construction.
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (OnColumnClick)
            OnColumnClick(column);
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FitColumnsSoon(); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (OnRowDoubleClick && index.isValid())
            OnRowDoubleClick(index.row());
    });
    // Connected after setModel, since setModel gives the view a new selection model and a
    // connection to the earlier one would hear nothing.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                if (m_Quiet > 0 || !OnRowSelection)
                    return;
                // Qt reports cells, not rows: selecting one row of three columns gives three
                // indexes. The sets bring them down to one call per row, in ascending order.
                std::set<int> in;
                std::set<int> out;
                for (const QModelIndex& index : selected.indexes())
                    in.insert(index.row());
                for (const QModelIndex& index : deselected.indexes())
                    out.insert(index.row());
                // Rows that leave are told before rows that come in, and a row found in both sets
                // has not changed and is not told.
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
    // Qt gives the rows in the order of its selection ranges, not by number.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CColumnList::SetRowSelected(int row, bool selected)
{
    // The limit is the count the model has announced, so a row the owner has added can be selected
    // only after Append or Reset.
    if (row < 0 || row >= m_Model.KnownRows() || !selectionModel())
        return;
    // The selection signal arrives during the call, so raising the count around it is enough. A
    // count, unlike a flag, also stays right when quiet calls are nested.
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
        // An id without a bitmap still takes its place as an empty icon; otherwise the later
        // images would no longer match the indexes from RowIcon.
        images.push_back(data ? QIcon(QPixmap::fromImage(data->Image())) : QIcon());
    }
    setIconSize(QSize(16, 16));
    m_Model.SetImages(std::move(images));
}

void CColumnList::SetColumns(std::vector<COLUMN_LIST_COLUMN> columns)
{
    // The widths are worked out before the columns are moved into the model. With a width of 60, a
    // title of 70 pixels and a header margin of 4, the column gets max(60, 70 + 8) = 78.
    std::vector<int> widths;
    const QFontMetrics titles = header()->fontMetrics();
    // The header's margin around a title, as the style draws it.
    const int titleMargin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header());
    for (const COLUMN_LIST_COLUMN& column : columns)
        widths.push_back(std::max(column.width, titles.horizontalAdvance(FromWindows1252(column.title.GetString())) +
                                                    titleMargin));
    m_Model.SetColumns(std::move(columns));
    // The header has sections for the new columns only after the model's reset, so the widths are
    // set last.
    for (size_t i = 0; i < widths.size(); ++i)
        setColumnWidth(static_cast<int>(i), widths[i]);
    FitColumnsSoon();
}

void CColumnList::SetRows(const CColumnListRows* rows)
{
    m_Model.SetRows(rows);
    FitColumnsSoon();
}

void CColumnList::Reset()
{
    // The model's reset drops the selection; the owner caused that itself and is not told.
    ++m_Quiet;
    m_Model.Reset();
    --m_Quiet;
    FitColumnsSoon();
}

int CColumnList::Append()
{
    const int added = m_Model.Append();
    if (added > 0)
        FitColumnsSoon();
    return added;
}

void CColumnList::resizeEvent(QResizeEvent* event)
{
    CWndT<QTreeView>::resizeEvent(event);
    FitColumnsSoon();
}

void CColumnList::FitColumnsSoon()
{
    // Many requests in a row, such as a run of Append calls, end in a single pass. With the list
    // as the timer's context, the pass is dropped if the list is destroyed first.
    if (m_FitPending)
        return;
    m_FitPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the fit, so that a scroll or resize caused by the new widths can ask for
        // another pass.
        m_FitPending = false;
        FitColumns();
    });
}

void CColumnList::FitColumns()
{
    const int rows = m_Model.KnownRows();
    if (rows == 0)
        return;
    // The rows in sight; a list not laid out yet shows a screen from its first row.
    const QModelIndex top = indexAt(QPoint(0, 0));
    const int first = top.isValid() ? top.row() : 0;
    const QModelIndex bottom = indexAt(QPoint(0, viewport()->height() - 1));
    // No row at the bottom edge means that the rows end above it or are not laid out. With 10 rows
    // the last is then 9; with 1000 rows from row 0 it is 63.
    const int last = bottom.isValid() ? bottom.row() : std::min(rows - 1, first + kUnlaidRows - 1);
    // Each cell as the list's delegate sizes it: its text, its image and their margins.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int column = 0; column < m_Model.columnCount(); ++column) {
        // Starting from the present width means a column only grows here: at 80 pixels with cells
        // of 75 and 112 it becomes 112, and a column the user has widened stays as it is.
        int widest = columnWidth(column);
        for (int row = first; row <= last; ++row) {
            const QModelIndex cell = m_Model.index(row, column);
            widest = std::max(widest, itemDelegateForIndex(cell)->sizeHint(option, cell).width());
        }
        if (widest > columnWidth(column))
            setColumnWidth(column, widest);
    }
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
    // Qt keeps the current index when the selection is cleared, so the current row counts only
    // while it is really selected.
    if (!current.isValid() || !selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return -1;
    return current.row();
}

// Works outside m_Quiet, unlike SetRowSelected, so OnRowSelection hears of the change. A row out
// of range, such as -1, clears the selection.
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
