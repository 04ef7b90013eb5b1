/*
 * Tests a static that works as a link, a combo box and a list box that draw their own entries, and
 * the routine that opens a file. The link tests send mouse events and read from a ScriptedShell
 * what was opened and how often it beeped. The box tests check how AddItem packs icon, colour and
 * value into one number of item data, then let DrawEntry paint single entries into a picture.
 * Counting pixels by colour and area in that picture shows what was drawn and where, without a
 * window on the screen.
 */
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "app/ui/frame/Frame.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/Ui.h"
#include "tests/app/ui/frame/FrameTestSupport.h"
#include "tests/support/UiTestApp.h"

namespace {

// Sends a left press without a release, so the link has to act on the press. sendEvent delivers at
// once, which lets a test check the effects on the next line.
void Click(QWidget* widget)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// A dialog with one static, 2000, for links to take over.
class CLinkDialog : public CDialog {
public:
    CLinkDialog() : CDialog(900) {}

protected:
    void BuildDialog() override
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(AddControl<CStatic>(2000, "https://www.ostrix.example/vexa"));
    }
};

// Draws one entry of an owner-drawn box into a picture, as the box's DrawItem does.
template <class Box>
QImage DrawEntry(Box& box, int index, UINT state, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    dc.GetPainter()->setFont(box.font());
    DRAWITEMSTRUCT item;
    item.itemID = static_cast<UINT>(index);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state;
    item.hDC = &dc;
    item.rcItem = CRect(0, 0, width, height);
    // Index -1 is the empty entry: itemID becomes 0xFFFFFFFF and the item data 0, without asking
    // the box for data.
    item.itemData = index >= 0 ? box.GetItemData(index) : 0;
    box.DrawItem(&item);
    dc.ReleaseImage();
    return image;
}

// Text drawn big and bold enough to have pixels of the pure text colour.
QFont TestFont(int pixels)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

QImage Solid(QRgb colour, int width = 16, int height = 16)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

}  // namespace

// Text and link differ here, so the opened address shows that a given link goes before the text.
// grab() makes the link paint itself, and the palette is read only after that.
TEST(StaticLink, ClickOpensTheLinkAndTurnsPurple)
{
    ScriptedShell shell;
    CStaticLink link("https://example.org/manual");
    link.setText(QStringLiteral("Manual"));
    link.resize(120, 20);
    link.grab();
    EXPECT_TRUE(link.font().underline());
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    Click(&link);
    EXPECT_EQ(shell.Opened(), (std::vector<std::string>{"https://example.org/manual"}));
    EXPECT_EQ(link.m_Colour, RGB(128, 0, 128));
    link.grab();
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(128, 0, 128));
    EXPECT_EQ(shell.Beeps(), 0);
}

TEST(StaticLink, FailureBeepsAndEmptyLinksUseTheText)
{
    // The shell answers 2, and ShellExecute reports success only above 32. The click therefore
    // beeps and the colour stays blue, although m_Link has been filled from the text.
    ScriptedShell shell(2);
    CStaticLink link;
    link.setText(QStringLiteral("https://www.ostrix.example/vexa"));
    Click(&link);
    EXPECT_STREQ(link.m_Link, "https://www.ostrix.example/vexa");
    EXPECT_EQ(shell.Beeps(), 1);
    EXPECT_EQ(link.m_Colour, RGB(0, 0, 255));

    // With neither link nor text a click does nothing: both counts stay at 1, left by the first
    // link.
    CStaticLink empty;
    Click(&empty);
    EXPECT_EQ(shell.Opened().size(), 1u);
    EXPECT_EQ(shell.Beeps(), 1);
}

TEST(StaticLink, ShowsTheLinkCursorAndPicturesStayPlain)
{
    CStaticLink link("x");
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&link, &enter);
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(link.OnSetCursor());

    CStaticLink picture;
    picture.SetBitmapResource(IDB_ABOUT_PICTURE);
    picture.grab();
    EXPECT_FALSE(picture.font().underline());
}

TEST(StaticLink, FreesItselfWithItsWindowWhenAsked)
{
    ScriptedShell shell;
    CLinkDialog dialog;
    ASSERT_TRUE(dialog.Create(900));
    // Made with new and not deleted here: the second argument asks the link to free itself when
    // its window goes. QPointer turns null once its object is destroyed, so the last check touches
    // no freed memory.
    QPointer<CStaticLink> link = new CStaticLink(nullptr, true);
    ASSERT_TRUE(link->SubclassDlgItem(2000, &dialog));
    EXPECT_EQ(link->text(), QStringLiteral("https://www.ostrix.example/vexa"));
    Click(link.data());
    EXPECT_EQ(shell.Opened().size(), 1u);
    dialog.DestroyWindow();
    EXPECT_TRUE(link.isNull());
}

TEST(IconComboBox, PacksIconColourAndValueIntoTheItemData)
{
    struct Case {
        DWORD icon, colour, value, data;
    };
    // The three fields are masked but not shifted: the icon has the top 4 bits, the colour the
    // next 4, the value the low 24. So 0x30000000, 0x05000000 and 0x123456 join to 0x35123456.
    const Case cases[] = {
        {0x30000000, 0x05000000, 0x123456, 0x35123456},
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
        {0x0FFFFFFF, 0xF0FFFFFF, 0xFF000000, 0x00000000},  // bits outside each field are dropped
        {0x80000000, 0x01000000, 0x01ABCDEF, 0x81ABCDEF},
    };
    CIconComboBox combo;
    for (const Case& c : cases) {
        int index = combo.AddItem("entry", c.icon, c.colour, c.value);
        EXPECT_EQ(combo.GetItemData(index), c.data);
    }
    CIconComboBox sorted;
    // With CBS_SORT, Brass lands before Strings. AddItem returns the index where the entry ended
    // up, 0, and the data of Strings moves with it to index 1.
    sorted.ModifyStyle(0, CBS_SORT);
    sorted.AddItem("Strings", 0, 0, 2);
    EXPECT_EQ(sorted.AddItem("Brass", 0, 0, 1), 0);
    EXPECT_EQ(sorted.GetItemData(0), 1u);
    EXPECT_EQ(sorted.GetItemData(1), 2u);
}

TEST(IconListBox, PacksIconColourAndValueIntoTheItemData)
{
    struct Case {
        int icon, colour;
        DWORD value, data;
    };
    // The list takes small numbers and shifts them itself: icon << 27, colour << 24, then the
    // value. In the first row 0x28000000, 0x04000000 and 0x10 make 0x2C000010. Icon 32 would need
    // a 33rd bit, so nothing of it is left.
    const Case cases[] = {
        {5, 4, 0x10, 0x2C000010},
        {31, 7, 0xFFFFFF, 0xFFFFFFFF},
        {0, 13, 0x1234567, 0x05234567},  // the low three bits of the colour, 24 bits of value
        {32, 0, 1, 0x00000001},           // icon indexes above 31 do not fit
    };
    CIconListBox list;
    for (const Case& c : cases) {
        int index = list.AddItem("entry", c.icon, c.colour, c.value);
        EXPECT_EQ(list.GetItemData(index), c.data);
    }
}

TEST(IconComboBox, DrawsTwoColumnsInTheColourOfTheClass)
{
    CIconComboBox combo;
    combo.setFont(TestFont(18));
    // The low word of the dialog base units is the width of four horizontal dialog units, so x0 is
    // one unit in pixels. The areas below count from it: x0 + 30 for the first column, x0 + 124
    // for the second.
    const int x0 = (GetDialogBaseUnits() & 0xFFFF) / 4;
    combo.AddItem("Strings", 0, 6u << 24, 1);                 // blue
    combo.AddItem("iiiiiiiiiiiiiiiW", 0, 6u << 24, 2);        // 16 characters: the 16th is not drawn
    combo.AddItem("iiiiiiiiiiiiiiiWWWWW", 0, 3u << 24, 3);    // red, second column
    combo.AddItem(std::string(300, 'W').c_str(), 0, 5u << 24, 4);  // longer than any fixed buffer
    combo.AddItem("Plain", 0, 0, 5);

    QImage blue = DrawEntry(combo, 0, 0, 400, 24);
    EXPECT_GT(CountPixels(blue, qRgb(0, 0, 255), QRect(x0 + 30, 0, 100, 24), 40), 10);
    EXPECT_EQ(CountPixels(blue, qRgb(0, 0, 255), QRect(0, 0, x0 + 29, 24), 40), 0);
    EXPECT_EQ(QColor(blue.pixel(399, 0)), ToQColor(GetSysColor(COLOR_WINDOW)));

    QImage sixteen = DrawEntry(combo, 1, 0, 400, 24);
    EXPECT_EQ(CountPixels(sixteen, qRgb(0, 0, 255), QRect(x0 + 124, 0, 276, 24), 40), 0);
    QImage second = DrawEntry(combo, 2, 0, 400, 24);
    EXPECT_GT(CountPixels(second, qRgb(255, 0, 0), QRect(x0 + 124, 0, 276, 24), 40), 10);
    QImage longText = DrawEntry(combo, 3, 0, 600, 24);
    EXPECT_GT(CountPixels(longText, qRgb(0, 155, 50), QRect(x0 + 124, 0, 476, 24), 40), 10);

    QImage plain = DrawEntry(combo, 4, 0, 200, 24);
    EXPECT_GT(CountPixels(plain, ToQColor(GetSysColor(COLOR_WINDOWTEXT)).rgb(), QRect(0, 0, 200, 24), 40), 10);

    // Selection wins over the class: the entry that was blue above now has no blue pixel.
    QImage selected = DrawEntry(combo, 0, ODS_SELECTED, 200, 24);
    EXPECT_EQ(QColor(selected.pixel(x0 + 31, 1)), ToQColor(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_GT(CountPixels(selected, ToQColor(GetSysColor(COLOR_HIGHLIGHTTEXT)).rgb(), selected.rect(), 40), 10);
    EXPECT_EQ(CountPixels(selected, qRgb(0, 0, 255), selected.rect(), 40), 0);

    EXPECT_EQ(CIconComboBox::ColourOfClass(6), RGB(0, 0, 255));
    EXPECT_EQ(CIconComboBox::ColourOfClass(7), RGB(0, 0, 0));
    EXPECT_EQ(CIconComboBox::ColourOfClass(9), GetSysColor(COLOR_WINDOWTEXT));
}

TEST(IconComboBox, DrawsIconsZeroToSevenOnly)
{
    CImageList icons;
    icons.Create(16, 16);
    // The icons differ only in red, from 10 to 17, so one pixel tells which was drawn: icon 3
    // gives 13.
    for (int i = 0; i < 8; ++i)
        icons.Add(Solid(qRgb(10 + i, 200, 30)));
    CIconComboBox combo;
    combo.m_pImageList = &icons;
    const int x0 = (GetDialogBaseUnits() & 0xFFFF) / 4;
    combo.AddItem("Icon three", 3u << 28, 0, 0);
    // 8 << 28 sets the top bit, which makes the item data negative when read as signed. Neither
    // the first nor the last icon may show up for it.
    combo.AddItem("Negative icon", 0x8u << 28, 0, 0);
    EXPECT_EQ(DrawEntry(combo, 0, 0, 300, 24).pixel(x0 + 2, 3), qRgb(13, 200, 30));
    QImage none = DrawEntry(combo, 1, 0, 300, 24);
    EXPECT_EQ(CountPixels(none, qRgb(10, 200, 30), none.rect()) + CountPixels(none, qRgb(17, 200, 30), none.rect()), 0);
    // The empty entry draws nothing.
    QImage empty = DrawEntry(combo, -1, 0, 300, 24);
    EXPECT_EQ(CountPixels(empty, qRgb(255, 255, 255), empty.rect()), 300 * 24);
}

TEST(IconListBox, DrawsInTheColourOfTheClass)
{
    CIconListBox list;
    list.setFont(TestFont(13));
    list.AddItem("Violins", 0, 5, 1);
    list.AddItem("Brass", 0, 6, 2);
    list.AddItem(CString(std::string(400, 'W')), 0, 2, 3);
    QImage blue = DrawEntry(list, 0, 0, 200, 16);
    // (0, 0, 250), not (0, 0, 255): over white, the well covered text pixels keep blue at 250.
    int covered = 0, off = 0;
    // CountPixels with tolerance 40 would take a blue of 255 for 250. This loop allows red and
    // green up to 39, which leaves out the white background, but wants blue between 249 and 251.
    for (int y = 0; y < blue.height(); ++y) {
        for (int x = 0; x < blue.width(); ++x) {
            QRgb p = blue.pixel(x, y);
            if (qRed(p) < 40 && qGreen(p) < 40) {
                ++covered;
                off += qBlue(p) > 251 || qBlue(p) < 249;
            }
        }
    }
    EXPECT_GT(covered, 5);
    EXPECT_EQ(off, 0);
    QImage other = DrawEntry(list, 1, 0, 200, 16);
    EXPECT_EQ(CountPixels(other, qRgb(0, 0, 250), other.rect(), 40), 0);
    EXPECT_GT(CountPixels(other, ToQColor(GetSysColor(COLOR_WINDOWTEXT)).rgb(), other.rect(), 40), 5);
    QImage longText = DrawEntry(list, 2, 0, 2000, 16);
    EXPECT_GT(CountPixels(longText, qRgb(255, 0, 0), QRect(1500, 0, 500, 16), 40), 5);

    QImage selected = DrawEntry(list, 0, ODS_SELECTED, 200, 16);
    EXPECT_EQ(QColor(selected.pixel(199, 15)), ToQColor(GetSysColor(COLOR_HIGHLIGHT)));
    QImage disabled = DrawEntry(list, 0, ODS_DISABLED, 200, 16);
    EXPECT_EQ(CountPixels(disabled, qRgb(0, 0, 250), disabled.rect(), 40), 0);
    EXPECT_GT(CountPixels(disabled, ToQColor(GetSysColor(COLOR_GRAYTEXT)).rgb(), disabled.rect(), 20), 5);

    // The list has its own colour table: class 6 is blue in the combo box and plain window text
    // here.
    EXPECT_EQ(CIconListBox::ColourOfClass(5), RGB(0, 0, 250));
    EXPECT_EQ(CIconListBox::ColourOfClass(1), RGB(127, 127, 127));
    EXPECT_EQ(CIconListBox::ColourOfClass(6), GetSysColor(COLOR_WINDOWTEXT));
}

TEST(IconListBox, IconsMoveTheTextRight)
{
    CImageList icons;
    icons.Create(16, 16);
    icons.Add(Solid(qRgb(1, 2, 3)));
    icons.Add(Solid(qRgb(4, 5, 6)));
    CIconListBox list;
    list.setFont(TestFont(13));
    // The same entry is drawn twice. Without an image list its icon index is ignored and the text
    // starts within the first 16 columns; with one, the second icon fills them and the text starts
    // further right.
    list.AddItem("WWWW", 1, 2, 0);
    QImage without = DrawEntry(list, 0, 0, 200, 16);
    list.m_pImageList = &icons;
    QImage with = DrawEntry(list, 0, 0, 200, 16);
    EXPECT_EQ(with.pixel(0, 0), qRgb(4, 5, 6));
    EXPECT_GT(CountPixels(without, qRgb(255, 0, 0), QRect(0, 0, 16, 16), 40), 0);
    EXPECT_EQ(CountPixels(with, qRgb(255, 0, 0), QRect(0, 0, 16, 16), 40), 0);
    EXPECT_GT(CountPixels(with, qRgb(255, 0, 0), QRect(16, 0, 184, 16), 40), 0);
}

TEST(IconBoxes, EntriesHaveTheirFixedHeights)
{
    CIconComboBox combo;
    CIconListBox list;
    MEASUREITEMSTRUCT measure;
    combo.MeasureItem(&measure);
    EXPECT_EQ(measure.itemHeight, 24u);
    list.MeasureItem(&measure);
    EXPECT_EQ(measure.itemHeight, 16u);
}

TEST(SmallRoutines, ShellOpenFileOpensOnlyNonEmptyTexts)
{
    ScriptedShell shell(33);
    // Empty and null texts give 0 and never reach the shell, as Opened() shows below. Otherwise
    // the shell's own answer, 33, is passed on.
    EXPECT_EQ(ShellOpenFile(""), 0);
    EXPECT_EQ(ShellOpenFile(nullptr), 0);
    EXPECT_EQ(ShellOpenFile("/data/Readme.txt"), 33);
    EXPECT_EQ(shell.Opened(), (std::vector<std::string>{"/data/Readme.txt"}));
}
