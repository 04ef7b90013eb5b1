// Where the started program puts what the user reads, with the simulated QL-4m and Cantara-2: the
// boxes of the arranger's mixer and effects pages, the toolbars' choice boxes, the sound names
// beside their program numbers, the controller list and the substitutes list. Pictures of the
// windows are written when VEXA_SHOTS_DIR names a folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CEffectUnit.h"
#include "app/shared/CommandIds.h"
#include "app/songs/CEditorPlayer.h"
#include "app/ui/dialogs/CDialogLookUpTables.h"
#include "app/ui/dialogs/SoundDialogIds.h"
#include "app/ui/frame/CIconListBox.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelDisplay.h"
#include "app/ui/panel/CPanelHotSpot.h"
#include "app/ui/panel/CPanelKnob.h"
#include "app/ui/panel/CPanelSwitch.h"
#include "app/ui/panel/CPanelWindows.h"
#include "app/ui/panel/PanelDrawing.h"
#include "app/ui/panel/arranger/CArrangerPages.h"
#include "tests/app/main/PanelPage.h"
#include "app/ui/dialogs/CDialogMessageSenderMIDI.h"
#include "app/ui/dialogs/MidiDialogIds.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CListBox.h"
#include "platform/ui/CTabStopDelegate.h"
#include "platform/ui/CToolBar.h"
#include "tests/app/main/BothInstrumentsProgram.h"
#include "tests/app/main/GmDrumSong.h"
#include "tests/stylelib/StyleFileBuilder.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TextFit.h"

namespace {

using Texts = std::vector<std::string>;

// UP 1, the first tone part of the arranger.
constexpr int kUpper1 = 16;

struct Box {
    std::string name;
    RECT rect;
};

bool Empty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

bool Intersect(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

std::string Describe(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// The visible controls of a page with their places (panel units).
std::vector<Box> Controls(CMiruvoView* view)
{
    std::vector<Box> controls;
    for (int i = 0; i < view->GetDisplayCount(); ++i)
        if (const CPanelDisplay* d = view->GetDisplay(i); d && d->IsVisible())
            controls.push_back({"display " + std::to_string(i), d->GetRedrawRect()});
    for (int i = 0; i < view->GetKnobCount(); ++i)
        if (const CPanelKnob* k = view->GetKnob(i); k && k->IsVisible()) {
            int x = 0, y = 0, w = 0, h = 0;
            k->GetBounds(&x, &y, &w, &h);
            controls.push_back({"knob " + std::to_string(i), RECT{x, y, x + w, y + h}});
        }
    for (int i = 0; i < view->GetSwitchCount(); ++i)
        if (const CPanelSwitch* s = view->GetSwitch(i); s && s->IsVisible())
            controls.push_back({"switch " + std::to_string(i), s->GetStatePlace()});
    for (int i = 0; i < view->GetHotSpotCount(); ++i)
        if (const CPanelHotSpot* h = view->GetHotSpot(i); h && h->IsVisible()) {
            int l = 0, t = 0, r = 0, b = 0;
            h->GetArea(&l, &t, &r, &b);
            controls.push_back({"hot spot " + std::to_string(i), RECT{l, t, r, b}});
        }
    std::vector<Box> placed;
    for (const Box& c : controls)
        if (!Empty(c.rect))
            placed.push_back(c);
    return placed;
}

// The boxes of the effect blocks a subpage lays out, as each stores its place for the page.
std::vector<Box> EffectBoxes(CInstrumentQL& arranger, int page)
{
    std::vector<std::pair<std::string, int>> keys;
    const bool tone = page == ARRANGER_PAGE_MIXER || page == ARRANGER_PAGE_EFFECTS;
    const bool style = page != ARRANGER_PAGE_MIXER;
    if (tone) {
        keys.push_back({"MFX 1", QL_CODE_MFX_1});
        if (arranger.m_ToneMfxCount > 1)
            keys.push_back({"MFX 2", QL_CODE_MFX_2});
        keys.push_back({"tone reverb", QL_CODE_TONE_REVERB});
        keys.push_back({"tone chorus", QL_CODE_TONE_CHORUS});
    }
    if (style) {
        const std::pair<std::string, int> mfx[3] = {{"MFX A", QL_CODE_MFX_A}, {"MFX B", QL_CODE_MFX_B},
                                                    {"MFX C", QL_CODE_MFX_C}};
        for (int k = 0; k < arranger.m_SongMfxCount && k < 3; ++k)
            keys.push_back(mfx[k]);
        keys.push_back({"reverb", QL_CODE_SONG_REVERB});
        keys.push_back({"chorus", QL_CODE_SONG_CHORUS});
    }
    std::vector<Box> boxes;
    for (const auto& [name, key] : keys) {
        PANEL_RECT rect;
        if (CEffectUnit* unit = arranger.GetEffectBlockByType(key))
            unit->GetControlRect(&rect, page);
        boxes.push_back({name, RECT{rect.left, rect.top, rect.right, rect.bottom}});
    }
    return boxes;
}

// What of the page lies where it must not: boxes over each other or over the page's edge, a cover
// over a box, a control partly in a box.
Texts Misplaced(CInstrumentQL& arranger, CMiruvoView* view)
{
    const int page = view->GetPart();
    Texts wrong;
    const std::vector<Box> boxes = EffectBoxes(arranger, page);
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (!Inside(boxes[i].rect, RECT{0, 0, 1200, 800}))
            wrong.push_back(boxes[i].name + " " + Describe(boxes[i].rect) + " leaves the page");
        for (size_t j = i + 1; j < boxes.size(); ++j)
            if (Intersect(boxes[i].rect, boxes[j].rect))
                wrong.push_back(boxes[i].name + " " + Describe(boxes[i].rect) + " over " + boxes[j].name + " " +
                                Describe(boxes[j].rect));
    }
    for (const PANEL_RECT& c : CArrangerPages::ArrangerEffectsCovers(&arranger, page)) {
        const RECT cover{c.left, c.top, c.right, c.bottom};
        for (const Box& box : boxes)
            if (Intersect(cover, box.rect))
                wrong.push_back("cover " + Describe(cover) + " over " + box.name);
    }
    for (const Box& control : Controls(view))
        for (const Box& box : boxes)
            if (Intersect(control.rect, box.rect) && !Inside(control.rect, box.rect))
                wrong.push_back(control.name + " " + Describe(control.rect) + " partly in " + box.name + " " +
                                Describe(box.rect));
    return wrong;
}

// The effect type displays of a page whose names do not fit their field, each type tried.
Texts CutTypeNames(CInstrumentQL& arranger, CMiruvoView* view)
{
    Texts cut;
    const double zoom = view->GetZoom();
    for (int i = 0; i < view->GetDisplayCount(); ++i) {
        CPanelDisplay* display = view->GetDisplay(i);
        const int type = display ? display->GetDisplayType() : 0;
        if (!display || !display->IsVisible() || !(type == 42 || (type >= 73 && type <= 76)))
            continue;
        const int kept = display->GetValue();
        const int room = PanelScale(display->GetRedrawRect().right - display->GetTextX(), zoom);
        if (!display->GetFont()) {
            cut.push_back("display " + std::to_string(i) + " has no font");
            continue;
        }
        const QFontMetrics metrics(display->GetFont()->GetQFont());
        for (int value = 0; value < (type == 42 ? 84 : 12); ++value) {
            display->SetValue(value);
            const CString text = display->GetText(&arranger);
            const int needed = metrics.horizontalAdvance(QString::fromLatin1(text.GetString()));
            if (!text.IsEmpty() && needed > room)
                cut.push_back("display " + std::to_string(i) + ": \"" + text.GetString() + "\" needs " +
                              std::to_string(needed) + ", has " + std::to_string(room));
        }
        display->SetValue(kept);
    }
    return cut;
}

class WindowLayoutTest : public BothInstrumentsProgramTest {
public:
    using BothInstrumentsProgramTest::SettleUntil;


protected:
    int StartMode() const override { return OPERATION_MODE_STYLES_INSTRUMENT; }
    void Configure(CWorkspaceSettings& settings) override
    {
        BothInstrumentsProgramTest::Configure(settings);
        settings.m_WindowRect = {0, 0, 1280, 800};
    }
    CMiruvoView* Page(int instrumentId, int kind, int part, int subPart = -1)
    {
        return OpenPanelPage(m_App->GetCommands()->GetPanels(), instrumentId, kind, part, subPart);
    }
    // The page drawn as the user sees it (and its picture).
    QImage Shoot(CMiruvoView* view, const char* name)
    {
        if (!view)
            return QImage();
        Settle();
        QImage image(view->viewport()->size(), QImage::Format_RGB32);
        view->viewport()->render(&image);
        GrabWindow(view->parentWidget(), name);
        return image;
    }
};

} // namespace

// The tone mixer, the style mixer and the effects page of the QL-4m (one tone MFX, three style
// MFX): every effect box in a place of its own, clear of the style and tone boxes, the strips and
// the covers of absent blocks; every type name whole in its field. The same after the views are
// drawn again.
TEST_F(WindowLayoutTest, TheMixerAndEffectsPagesKeepEachBoxInItsPlace)
{
    for (int page : {ARRANGER_PAGE_MIXER, ARRANGER_PAGE_STYLE_MIXER, ARRANGER_PAGE_EFFECTS}) {
        CMiruvoView* view = Page(INSTRUMENT_QL_4M, VIEW_KIND_INSTRUMENT_PAGE, page);
        ASSERT_NE(nullptr, view) << page;
        Shoot(view, ("layout-arranger-page-" + std::to_string(page)).c_str());
        EXPECT_EQ(Texts(), Misplaced(QL(), view)) << "page " << page;
        EXPECT_EQ(Texts(), CutTypeNames(QL(), view)) << "page " << page;
    }
    // The song and style parts' chorus names its type as its menu does.
    CMiruvoView* styles = Page(INSTRUMENT_QL_4M, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLE_MIXER);
    CPanelDisplay* chorus = styles->GetDisplay(74);
    ASSERT_NE(nullptr, chorus);
    const int kept = chorus->GetValue();
    chorus->SetValue(4);
    EXPECT_STREQ("Feedback Chorus", chorus->GetText(&QL()));
    chorus->SetValue(kept);

    Command(ID_REDRAW_VIEWS);
    CMiruvoView* mixer = Page(INSTRUMENT_QL_4M, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_MIXER);
    ASSERT_NE(nullptr, mixer);
    Shoot(mixer, "layout-tone-mixer-redrawn");
    EXPECT_EQ(Texts(), Misplaced(QL(), mixer));
}

// Whether the page shows text in the columns (panel units) left of a label, over the rows: the
// light blue or white of the page's texts.
bool TextBetween(const QImage& image, double zoom, int left, int right, int top, int bottom)
{
    for (int x = PanelScale(left, zoom); x <= PanelScale(right, zoom); ++x)
        for (int y = PanelScale(top, zoom); y <= PanelScale(bottom, zoom); ++y) {
            if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
                continue;
            const QColor c = image.pixelColor(x, y);
            if ((c.blue() >= 150 && c.blue() - c.red() >= 60) || (c.red() >= 200 && c.green() >= 200 && c.blue() >= 200))
                return true;
        }
    return false;
}

// A click at a point of the page (panel units); then the page is drawn once.
void ClickOnPage(CMiruvoView* view, int x, int y)
{
    ClickPanel(view, x, y);
    for (int i = 0; i < 5; ++i) {
        PumpUIThread();
        QApplication::processEvents();
    }
    QImage image(view->viewport()->size(), QImage::Format_RGB32);
    view->viewport()->render(&image);
}

// The sound list of UP 1's Main page and the part strip of its pages: each sound name ends before
// the "PC: nnn" beside it, long names too.
TEST_F(WindowLayoutTest, SoundNamesEndBeforeTheirProgramNumbers)
{
    CMiruvoView* main = Page(INSTRUMENT_QL_4M, VIEW_KIND_PART_MAIN, kUpper1);
    ASSERT_NE(nullptr, main);
    const double zoom = main->GetZoom();
    // The screen of the list with a name of 15 letters (the longest the arranger has), reached
    // with "next"; that sound chosen for the part as the user does.
    int chosen = -1;
    // The whole list, not one category's.
    if (main->GetSwitch(32) && main->GetSwitch(32)->GetOwnState())
        ClickOnPage(main, 56, 260);
    for (int screen = 0; screen < 40 && chosen < 0; ++screen) {
        for (int i = 0; i < 35 && chosen < 0; ++i) {
            CPanelDisplay* entry = main->GetDisplay(15 + i);
            const SOUND_TYPE* sound =
                entry && entry->GetValue() >= 0 ? QL().FindSoundByKey(entry->GetValue(), true) : nullptr;
            if (sound && std::string(sound->Name).size() >= 15)
                chosen = 15 + i;
        }
        if (chosen < 0)
            ClickOnPage(main, 126, 140);  // NEXT
    }
    ASSERT_GE(chosen, 0) << "no long name in the list";
    const int longest = main->GetDisplay(chosen)->GetValue();
    const RECT& place = main->GetDisplay(chosen)->GetRedrawRect();
    ClickOnPage(main, place.left + 20, place.top + 8);
    ASSERT_EQ(longest, main->GetDisplay(chosen)->GetValue());
    for (int kind : {VIEW_KIND_PART_MAIN, VIEW_KIND_PART_MISC}) {
        CMiruvoView* view = Page(INSTRUMENT_QL_4M, kind, kUpper1);
        ASSERT_NE(nullptr, view);
        const QImage image = Shoot(view, kind == VIEW_KIND_PART_MAIN ? "layout-up1-main" : "layout-up1-misc");
        // The strip's sound name and its "PC: nnn" at 630.
        EXPECT_FALSE(TextBetween(image, zoom, 625, 629, 33, 52)) << "strip of page kind " << kind;
        if (kind != VIEW_KIND_PART_MAIN)
            continue;
        for (int i = 0; i < 35; ++i) {
            const CPanelDisplay* entry = view->GetDisplay(15 + i);
            if (!entry || entry->GetValue() < 0)
                continue;
            const int x = 315 + 198 * (i / 7);
            const int y = 99 + 34 * (i % 7);
            EXPECT_FALSE(TextBetween(image, zoom, x - 5, x - 1, y - 8, y + 8)) << "list entry " << i;
        }
    }
}

// The controller board's "List with all Controllers": the names of controllers 0 to 9 and of 10
// and up in one column, after every number.
TEST_F(WindowLayoutTest, TheControllerListPutsItsNamesInOneColumn)
{
    Command(ID_MESSAGE_SENDER_CONTROLLERS);
    CDialogMessageSenderMIDI* board = m_App->m_App.m_DlgMessageSender[0].get();
    ASSERT_NE(nullptr, board);
    GrabWindow(board, "layout-controllers");
    auto* list = dynamic_cast<CListBox*>(FindDlgItem(board, IDC_SENDER_FILES));
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(128, list->GetCount());
    EXPECT_NE(nullptr, dynamic_cast<CTabStopDelegate*>(list->itemDelegate())) << "tabs not at the list's stops";
    const int column = list->TabStopPixels(0);
    for (int row = 0; row < list->GetCount(); ++row) {
        CString text;
        list->GetText(row, text);
        const int tab = text.Find('\t');
        ASSERT_GT(tab, 0) << row;
        EXPECT_LT(list->fontMetrics().horizontalAdvance(QString::fromLatin1(text.Left(tab).GetString())), column)
            << text.GetString();
    }
    Command(ID_MESSAGE_SENDER_CONTROLLERS);
}

class SongLayoutTest : public WindowLayoutTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SONG_EDITOR; }
};

// The substitutes of a General MIDI song: the titles over their columns, the entries within the
// lists, each part of an entry in its column ("Volume" and its value too).
TEST_F(SongLayoutTest, TheSubstitutesListKeepsItsColumns)
{
    // The instrument to play it on: the one offered first.
    m_Vexa.World().Modals().PushClick(IDOK);
    LoadGmSong(m_Vexa, m_App->m_App.m_EditorPlayer, WriteGmSong(m_Vexa), kOriginalRowGm);
    Settle();
    ASSERT_NE(nullptr, m_App->m_App.m_EditorPlayer.GetSong())
        << m_Vexa.Boxes().LastText() << ::testing::PrintToString(m_Vexa.World().Modals().Titles());
    m_App->ShowLookUpTablesDialog(true);
    QWidget* dialog = static_cast<QWidget*>(m_App->m_App.m_DlgLookUpTables.get());
    ASSERT_NE(nullptr, dialog);
    auto* first = dynamic_cast<CIconListBox*>(FindDlgItem(dialog, IDC_LUTS_FIRST));
    auto* second = dynamic_cast<CIconListBox*>(FindDlgItem(dialog, IDC_LUTS_SECOND));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    ASSERT_GT(first->GetCount(), 0);
    first->setCurrentRow(0);
    Settle();
    auto* half = qobject_cast<QComboBox*>(FindDlgItem(dialog, IDC_LUTS_HALF));
    ASSERT_NE(nullptr, half);
    std::vector<CColumnTitles*> rows;
    for (QWidget* child : dialog->findChildren<QWidget*>())
        if (auto* titles = dynamic_cast<CColumnTitles*>(child))
            rows.push_back(titles);
    EXPECT_EQ(2u, rows.size());
    // Each half of the table: received, defined, sent.
    for (int shown = 0; shown < half->count(); ++shown) {
        half->setCurrentIndex(shown);
        Q_EMIT half->activated(shown);
        Settle();
        ASSERT_GT(second->GetCount(), 0);
        GrabWindow(dialog, ("layout-substitutes-" + std::to_string(shown)).c_str());
        for (CColumnTitles* titles : rows) {
            for (const auto& [label, part] : titles->GetTitles()) {
                CIconListBox* list = titles->GetList();
                const int at = label->mapTo(dialog, QPoint(0, 0)).x() - list->viewport()->mapTo(dialog, QPoint(0, 0)).x();
                EXPECT_EQ(list->ColumnX(part), at) << label->text().toStdString();
            }
        }
        for (CIconListBox* list : {first, second})
            for (int row = 0; row < list->GetCount(); ++row) {
                CString text;
                list->GetText(row, text);
                EXPECT_LE(list->EntryWidth(row), list->viewport()->width()) << text.GetString();
                int part = 0;
                for (int start = 0;; ++part) {
                    const int tab = text.Find('\t', start);
                    if (tab < 0)
                        break;
                    const QString piece = QString::fromLatin1(text.Mid(start, tab - start).GetString());
                    EXPECT_LE(list->fontMetrics().horizontalAdvance(piece), list->ColumnX(part + 1) - list->ColumnX(part))
                        << text.GetString();
                    start = tab + 1;
                }
            }
    }
    m_App->ShowLookUpTablesDialog(false);
}

// Styles are edited with the arranger alone.
class ToolbarLayoutTest : public ArrangerProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_STYLE_EDITOR; }
    void Configure(CWorkspaceSettings& settings) override { settings.m_WindowRect = {0, 0, 1280, 800}; }
};

// The main toolbar's mode box and, with a style loaded, the style toolbar's boxes show each of
// their entries whole.
TEST_F(ToolbarLayoutTest, TheToolbarsShowTheirChoicesWhole)
{
    const std::vector<std::uint8_t> bytes = stylefile::TwoSections().Build();
    const std::string path = m_Vexa.World().File("Layout.stl");
    ASSERT_TRUE(WriteWholeFile(path, std::string(bytes.begin(), bytes.end())));
    m_App->m_App.AddToRecentFileList(path.c_str());
    // Its original instrument confirmed.
    m_Vexa.World().Modals().PushClick(IDOK);
    Command(ID_RECENT_FILE_1);
    ASSERT_NE(nullptr, m_App->m_App.m_EditorPlayer.GetStyle())
        << m_Vexa.Boxes().LastText() << ::testing::PrintToString(m_Vexa.World().Modals().Titles());
    ASSERT_EQ(3, Frame()->FindComboButton(ID_COMBO_STYLE_CHORD_TYPE)->GetCount());
    Grab("layout-toolbars");
    for (CToolBar* toolbar : Frame()->GetCustomizableToolBars())
        EXPECT_EQ(Texts(), CutTexts(toolbar)) << toolbar->objectName().toStdString();
}
