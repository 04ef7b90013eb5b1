/*
 * Exercises the list box, combo box, progress bar, shell calls and system metrics through return
 * values and drawn output. Owner-drawn subclasses keep a copy of each draw request, and grab()
 * forces the painting that produces them, so no window has to be shown. List and combo styles are
 * set before entries are added, since sorting takes effect at insertion.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/ui/Ui.h"
#include "tests/support/UiTestApp.h"

namespace {

// An owner-drawn list box that records what it was asked to draw.
class CRecordingList : public CListBox {
public:
    CRecordingList() { ModifyStyle(0, LBS_OWNERDRAWFIXED); }
    std::vector<DRAWITEMSTRUCT> m_Drawn;

    void DrawItem(LPDRAWITEMSTRUCT item) override
    {
        // The request is copied because the tests read it after the call; they use only its plain
        // values, not its device context.
        m_Drawn.push_back(*item);
        // Selected entries come out blue and others green, which lets a single pixel tell whether
        // the selection state reached the drawing code.
        item->hDC->FillSolidRect(&item->rcItem, (item->itemState & ODS_SELECTED) ? RGB(0, 0, 200) : RGB(0, 200, 0));
    }
    void MeasureItem(LPMEASUREITEMSTRUCT item) override { item->itemHeight = 16; }
};

class CRecordingCombo : public CComboBox {
public:
    CRecordingCombo() { ModifyStyle(0, CBS_OWNERDRAWFIXED); }
    std::vector<DRAWITEMSTRUCT> m_Drawn;

    void DrawItem(LPDRAWITEMSTRUCT item) override { m_Drawn.push_back(*item); }
    void MeasureItem(LPMEASUREITEMSTRUCT item) override { item->itemHeight = 24; }
};

}  // namespace

TEST(ListBox, EntriesKeepTheirBytesAndItemData)
{
    CListBox list;
    EXPECT_EQ(list.AddString("b\x80"), 0);
    EXPECT_EQ(list.AddString("a"), 1);
    // Inserting at 0 moves "b\x80" to index 1 and "a" to index 2, so the item data set next
    // belongs to "a" and index 3 is out of range.
    EXPECT_EQ(list.InsertString(0, "first"), 0);
    EXPECT_EQ(list.SetItemData(2, 0xDEADBEEFu), 0);
    EXPECT_EQ(list.SetItemData(3, 1), LB_ERR);
    EXPECT_EQ(list.GetItemData(2), 0xDEADBEEFu);
    // Item data is unsigned, so the error value has to be cast before it can be compared.
    EXPECT_EQ(list.GetItemData(9), static_cast<DWORD_PTR>(LB_ERR));
    CString text;
    // The result is the length in bytes: "b\x80" counts 2, although the Qt item shows the euro
    // sign as one character.
    EXPECT_EQ(list.GetText(1, text), 2);
    EXPECT_STREQ(text, "b\x80");
    EXPECT_EQ(list.item(1)->text(), QString::fromUtf8("b\xE2\x82\xAC"));
    EXPECT_EQ(list.GetText(5, text), LB_ERR);
    // Deleting returns how many entries remain, here 3 - 1 = 2.
    EXPECT_EQ(list.DeleteString(0), 2);
    EXPECT_EQ(list.DeleteString(7), LB_ERR);
    EXPECT_EQ(list.SetCurSel(1), 1);
    EXPECT_EQ(list.GetCurSel(), 1);
    // Clearing the selection returns LB_ERR even though it succeeds, so GetCurSel is what confirms
    // it.
    EXPECT_EQ(list.SetCurSel(-1), LB_ERR);
    EXPECT_EQ(list.GetCurSel(), -1);
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(ListBox, SortedBoxesInsertIgnoringCase)
{
    CListBox list;
    list.ModifyStyle(0, LBS_SORT);
    for (const char* s : {"delta", "Alpha", "charlie", "Bravo"})
        list.AddString(s);
    std::vector<std::string> order;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString text;
        list.GetText(i, text);
        order.push_back(text.Str());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "Bravo", "charlie", "delta"}));
    CComboBox combo;
    combo.ModifyStyle(0, CBS_SORT);
    combo.AddString("b");
    // A sorted insert returns the place the entry took: "A" goes ahead of "b", at 0.
    EXPECT_EQ(combo.AddString("A"), 0);
}

TEST(ListBox, OwnerDrawnEntriesAreDrawnByTheBox)
{
    CRecordingList list;
    list.resize(120, 80);
    list.AddString("one");
    list.AddString("two");
    list.SetItemData(1, 0x1234);
    list.SetCurSel(1);
    QImage image = list.grab().toImage();
    ASSERT_GE(list.m_Drawn.size(), 2u);
    const DRAWITEMSTRUCT* second = nullptr;
    // An entry may be painted more than once, so the last request for it is kept. The pointer
    // stays valid because nothing is drawn after this.
    for (const DRAWITEMSTRUCT& d : list.m_Drawn) {
        if (d.itemID == 1)
            second = &d;
    }
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->CtlType, ODT_LISTBOX);
    EXPECT_EQ(second->itemData, 0x1234u);
    EXPECT_TRUE(second->itemAction & ODA_DRAWENTIRE);
    EXPECT_TRUE(second->itemState & ODS_SELECTED);
    EXPECT_EQ(second->rcItem.bottom - second->rcItem.top, 16);
    // rcItem counts from the viewport while the image covers the whole box with its frame, hence
    // the mapping. Adding 8 lands halfway down the 16-pixel row.
    QPoint inside = list.viewport()->mapTo(&list, QPoint(5, second->rcItem.top + 8));
    EXPECT_EQ(image.pixel(inside), qRgb(0, 0, 200));
}

TEST(ComboBox, OwnerDrawnBoxDrawsItsCurrentEntryInTheClosedBox)
{
    CRecordingCombo combo;
    combo.resize(200, 30);
    combo.AddString("first");
    combo.AddString("second");
    combo.SetItemData(1, 77);
    combo.SetCurSel(1);
    combo.grab();
    ASSERT_FALSE(combo.m_Drawn.empty());
    const DRAWITEMSTRUCT& shown = combo.m_Drawn.back();
    EXPECT_EQ(shown.itemID, 1u);
    EXPECT_EQ(shown.itemData, 77u);
    EXPECT_TRUE(shown.itemState & ODS_COMBOBOXEDIT);
    EXPECT_EQ(shown.CtlType, ODT_COMBOBOX);

    // Old requests are dropped first, so an empty list proves that a box without a current entry
    // asks for no drawing.
    combo.m_Drawn.clear();
    combo.SetCurSel(-1);
    combo.grab();
    EXPECT_TRUE(combo.m_Drawn.empty());
}

TEST(ProgressCtrl, CountsPositionsSet)
{
    CProgressCtrl bar;
    // SetPos returns the position before the call: 0, then 30.
    EXPECT_EQ(bar.SetPos(30), 0);
    EXPECT_EQ(bar.SetPos(40), 30);
    EXPECT_EQ(bar.GetPos(), 40);
    EXPECT_EQ(bar.PositionsSet(), 2);
    // The previous bar colour comes back, here the default. The new one shows up in the style
    // sheet as hex: 255, 100, 0 is ff6400.
    EXPECT_EQ(bar.SetBarColor(RGB(255, 100, 0)), RGB(0, 120, 215));
    EXPECT_TRUE(bar.styleSheet().contains(QStringLiteral("#ff6400")));
}

TEST(Shell, ScriptedShellRecordsOpensAndBeeps)
{
    ScriptedShell shell(2);
    EXPECT_EQ(ShellOpen("https://example.org/x"), 2);
    // Empty and null targets return 0 instead of the scripted 2, and neither is recorded as
    // opened.
    EXPECT_EQ(ShellOpen(""), 0);
    EXPECT_EQ(ShellOpen(nullptr), 0);
    MessageBeep(0);
    EXPECT_EQ(shell.Opened(), (std::vector<std::string>{"https://example.org/x"}));
    EXPECT_EQ(shell.Beeps(), 1);
}

TEST(SystemMetrics, ColoursComeFromThePalette)
{
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), FromQColor(QApplication::palette().color(QPalette::Active, QPalette::Highlight)));
    // An unknown colour index gives black.
    EXPECT_EQ(GetSysColor(999), RGB(0, 0, 0));
    LONG units = GetDialogBaseUnits();
    // The low word holds the horizontal unit and the high word the vertical one.
    EXPECT_GT(units & 0xFFFF, 0);
    EXPECT_GT(units >> 16, 0);
}
