// The column list over rows its owner keeps (texts made as rows are drawn, appends, resets, colours,
// selection), the tabbed rows of the plain kind, the slider that tells only the user's moves, and
// the user-interface pause that lets the windows go on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTimer>

#include "platform/ui/CColumnList.h"
#include "platform/ui/CColumnListRows.h"
#include "platform/ui/CSliderCtrl.h"
#include "platform/ui/UiWait.h"
#include "tests/support/UiTestApp.h"

namespace {

// Rows that count how often a text was asked for.
class CountingRows : public CColumnListRows {
public:
    int count = 0;
    mutable int asked = 0;
    int RowCount() const override { return count; }
    CString CellText(int row, int column) const override
    {
        ++asked;
        CString text;
        text.Format("%d/%d", row, column);
        return text;
    }
    bool RowColour(int row, DWORD* colour) const override
    {
        *colour = row % 2 ? RGB(255, 0, 0) : RGB(0, 0, 255);
        return true;
    }
};

} // namespace

TEST(ColumnList, ShowsTheOwnersRowsAsTheyGrow)
{
    CColumnList list;
    list.SetColumns({{"Status", 60, Qt::AlignLeft}, {"Data \x80", 90, Qt::AlignHCenter}});
    EXPECT_EQ(2, list.Model().columnCount());
    EXPECT_EQ(QString::fromUtf8("Data \u20AC"), list.Model().headerData(1, Qt::Horizontal).toString());
    EXPECT_EQ(90, list.columnWidth(1));

    CountingRows rows;
    rows.count = 100000;
    list.SetRows(&rows);
    list.resize(300, 200);
    list.show();
    QApplication::processEvents();
    EXPECT_EQ(100000, list.GetItemCount());
    // Only the rows in sight were made.
    EXPECT_LT(rows.asked, 2000);
    EXPECT_STREQ("5/1", list.GetItemText(5, 1).GetString());
    EXPECT_EQ(QColor(255, 0, 0), list.Model().data(list.Model().index(1, 0), Qt::ForegroundRole).value<QColor>());

    rows.count = 100003;
    EXPECT_EQ(3, list.Append());
    EXPECT_EQ(0, list.Append());
    EXPECT_EQ(100003, list.GetItemCount());
    rows.count = 10;  // fewer rows: the list starts again
    EXPECT_EQ(0, list.Append());
    EXPECT_EQ(10, list.GetItemCount());
    EXPECT_STREQ("", list.GetItemText(10, 0).GetString());

    EXPECT_EQ(-1, list.GetSelectedRow());
    list.SelectRow(4);
    EXPECT_EQ(4, list.GetSelectedRow());
    list.EnsureVisible(9);
    list.SelectRow(-1);
    EXPECT_EQ(-1, list.GetSelectedRow());
}

TEST(ColumnList, PlainRowsOfTexts)
{
    CColumnListTexts texts;
    EXPECT_EQ(0, texts.AddTabbedRow("\tPart 1 \t 1 \tActive", 7));
    EXPECT_EQ(1, texts.AddRow({"a", "b"}));
    texts.SetRowColour(1, RGB(1, 2, 3));
    EXPECT_EQ(2, texts.RowCount());
    EXPECT_STREQ("", texts.CellText(0, 0).GetString());
    EXPECT_STREQ("Part 1 ", texts.CellText(0, 1).GetString());
    EXPECT_STREQ("Active", texts.CellText(0, 3).GetString());
    EXPECT_STREQ("", texts.CellText(0, 4).GetString());
    EXPECT_EQ(7u, texts.RowData(0));
    DWORD colour = 0;
    EXPECT_FALSE(texts.RowColour(0, &colour));
    EXPECT_TRUE(texts.RowColour(1, &colour));
    EXPECT_EQ(RGB(1, 2, 3), colour);
    CColumnList list;
    list.SetColumns({{"", 5}, {"Part", 85}, {"Ch", 50}, {"Status", 90}});
    list.SetRows(&texts);
    EXPECT_EQ(7u, list.Model().data(list.Model().index(0, 2), Qt::UserRole).toULongLong());
    texts.Clear();
    list.Reset();
    EXPECT_EQ(0, list.GetItemCount());
}

TEST(Slider, VerticalCountsFromTheTopAndTellsOnlyTheUsersMoves)
{
    CSliderCtrl slider;
    slider.SetRange(0, 127);
    slider.SetTicFreq(16);
    std::vector<int> told;
    slider.OnPositionChanged = [&](int position) { told.push_back(position); };
    slider.SetPos(200);
    EXPECT_EQ(127, slider.GetPos());
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(slider.invertedAppearance());
    slider.triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ((std::vector<int>{126}), told);
    EXPECT_EQ(16, slider.tickInterval());
}

TEST(UiWaitTest, TheWindowsGoOnWhileItWaits)
{
    bool ran = false;
    QTimer::singleShot(10, [&] { ran = true; });
    UiWait(60);
    EXPECT_TRUE(ran);
    // A function pointer takes no captures: the count lives in a static, started afresh each run.
    static DWORD counted;
    counted = 0;
    UiWaitFunction previous = SetUiWait([](DWORD ms) { counted += ms; });
    UiWait(500);
    UiWait(100);
    EXPECT_EQ(600u, counted);
    SetUiWait(previous);
}
