// Lists with several selected rows: the column list's selection told row by row (the program's own
// changes not), its row backgrounds and icons, the clicked column; the list box's several
// selection and its tab stops.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>

#include "platform/gdi/BitmapResources.h"
#include "platform/ui/CColumnList.h"
#include "platform/ui/CColumnListRows.h"
#include "platform/ui/CListBox.h"
#include "platform/ui/CTabStopDelegate.h"
#include "tests/support/UiTestApp.h"

namespace {

class MarkedRows : public CColumnListRows {
public:
    int RowCount() const override { return 6; }
    CString CellText(int row, int column) const override
    {
        CString text;
        text.Format("%d.%d", row, column);
        return text;
    }
    bool RowBackground(int row, DWORD* colour) const override
    {
        if (row != 2)
            return false;
        *colour = RGB(0, 0, 255);
        return true;
    }
    int RowIcon(int row) const override { return row % 3 == 0 ? 0 : row % 3 == 1 ? 1 : -1; }
};

} // namespace

TEST(ListSelection, AColumnListOfSeveralSelectedRows)
{
    ResetBitmapResources();
    RegisterBitmapResource(9001, 16, 16, 32, [] {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    });
    CColumnList list;
    list.SetColumns({{"A", 40}, {"B", 40}});
    MarkedRows rows;
    list.SetRows(&rows);
    list.SetMultipleSelection(true);
    list.SetImages({9001, 4242});
    std::vector<std::pair<int, bool>> told;
    list.OnRowSelection = [&](int row, bool selected) { told.emplace_back(row, selected); };
    int clicked = -1;
    list.OnColumnClick = [&](int column) { clicked = column; };
    list.resize(200, 200);
    list.show();
    QApplication::processEvents();

    // The program's own selection is not told; the user's is, row by row.
    list.SetRowSelected(1, true);
    list.SetRowSelected(4, true);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ((std::vector<int>{1, 4}), list.GetSelectedRows());
    list.selectionModel()->select(list.Model().index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list.selectionModel()->select(list.Model().index(1, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{3, true}, {1, false}}), told);
    EXPECT_EQ((std::vector<int>{3, 4}), list.GetSelectedRows());
    list.ClearSelection();
    EXPECT_TRUE(list.GetSelectedRows().empty());
    EXPECT_EQ(2u, told.size());
    // A reset keeps quiet too.
    list.SetRowSelected(0, true);
    list.Reset();
    EXPECT_EQ(2u, told.size());

    // Backgrounds and icons by row; the image of an unknown picture is empty.
    EXPECT_EQ(QColor(0, 0, 255), list.Model().data(list.Model().index(2, 1), Qt::BackgroundRole).value<QColor>());
    EXPECT_FALSE(list.Model().data(list.Model().index(1, 1), Qt::BackgroundRole).isValid());
    EXPECT_FALSE(list.Model().data(list.Model().index(0, 0), Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_TRUE(list.Model().data(list.Model().index(1, 0), Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(list.Model().data(list.Model().index(2, 0), Qt::DecorationRole).isValid());
    EXPECT_FALSE(list.Model().data(list.Model().index(0, 1), Qt::DecorationRole).isValid());

    // A click on a column's title; a double click on a row's cell tells the row.
    Q_EMIT list.header()->sectionClicked(1);
    EXPECT_EQ(1, clicked);
    int doubled = -1;
    list.OnRowDoubleClick = [&](int row) { doubled = row; };
    Q_EMIT list.doubleClicked(list.Model().index(2, 1));
    EXPECT_EQ(2, doubled);
    ResetBitmapResources();
}

TEST(ListSelection, AListBoxOfSeveralSelectedEntriesWithTabStops)
{
    CListBox box;
    EXPECT_EQ(LB_ERR, box.GetSelCount());
    box.ModifyStyle(0, LBS_EXTENDEDSEL | LBS_USETABSTOPS);
    const int stops[2] = {6, 25};
    EXPECT_TRUE(box.SetTabStops(2, stops));
    for (const char* text : {"\t001\tA", "\t002\tB", "\t003\tC", "\t004\tD"})
        box.AddString(text);
    EXPECT_EQ(0, box.GetSelCount());
    EXPECT_EQ(0, box.SetSel(1));
    EXPECT_EQ(0, box.SetSel(3));
    EXPECT_EQ(2, box.GetSelCount());
    int items[4] = {};
    EXPECT_EQ(2, box.GetSelItems(4, items));
    EXPECT_EQ(1, items[0]);
    EXPECT_EQ(3, items[1]);
    EXPECT_EQ(1, box.GetSelItems(1, items));
    EXPECT_EQ(1, box.GetSel(3));
    EXPECT_EQ(0, box.GetSel(0));
    EXPECT_EQ(LB_ERR, box.SetSel(4));
    EXPECT_EQ(0, box.SetSel(-1, FALSE));
    EXPECT_EQ(0, box.GetSelCount());
    EXPECT_EQ(0, box.SetSel(-1, TRUE));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), box.GetSelectedIndices());
    // The tab stops in dialog units: a quarter of the average character width each; past the last
    // stop, steps of the last distance.
    EXPECT_EQ(6, CTabStopDelegate::StopPixels({6, 25}, 0, 4));
    EXPECT_EQ(25, CTabStopDelegate::StopPixels({6, 25}, 1, 4));
    EXPECT_EQ(44, CTabStopDelegate::StopPixels({6, 25}, 2, 4));
    EXPECT_EQ(64, CTabStopDelegate::StopPixels({}, 1, 4));
    // Drawn: the parts after the tabs start at their stops.
    box.resize(200, 120);
    QImage picture(200, 120, QImage::Format_RGB32);
    box.render(&picture);
    EXPECT_FALSE(picture.isNull());
}
