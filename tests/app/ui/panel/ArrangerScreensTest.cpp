// Pictures of the arranger's pages at 100 % and 200 %, for a person to look at (VEXA_SHOTS_DIR):
// the Main page in list modes 1 and 4 and with sub-parts, the Misc page of a tone part and of a
// style part with fades, the mixers 0, 1, 2 and 5 and the effects page of the QL-3 and the QL-6.
// Without the folder they still paint, and their texts show.
#include <QApplication>

#include "app/instruments/CInstrumentPart.h"
#include "app/ui/panel/PanelDrawing.h"
#include "tests/app/ui/panel/ArrangerPagesSupport.h"

namespace {

// How many pixels of the picture are light text colour (the pages' texts).
int TextPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 200 && c.red() < 140 && c.green() > 110 && c.green() < 190)
                ++count;
        }
    return count;
}

} // namespace

class ArrangerScreensTest : public ArrangerPagesTest, public ::testing::WithParamInterface<QLModel> {};

TEST_P(ArrangerScreensTest, ThePagesAtBothSizes)
{
    const QLModel model = GetParam();
    Start(model, 1);
    const std::string name = model == QLModel::QL6 ? "ql6" : model == QLModel::QL3 ? "ql3" : "ql4m";
    // A style part with a fade zone, a part with sub-parts.
    SetValue(1, 145, 36);
    SetValue(1, 146, 48);
    SetValue(1, 147, 84);
    SetValue(1, 148, 96);
    m_Arranger.m_Parts[2]->CreateSubParts(4, true);
    struct Screen {
        const char* name;
        int kind, part;
        int listMode;  // Main pages: the part's list mode
    };
    const Screen screens[] = {
        {"main-mode1", 2, 16, 1}, {"main-mode4", 2, 17, 4},   {"main-subparts", 2, 2, 0},
        {"misc-tone", 3, 16, 0},  {"misc-style-fades", 3, 1, 0}, {"mixer-0", 4, 0, 0},
        {"mixer-1", 4, 1, 0},     {"mixer-2", 4, 2, 0},       {"mixer-5", 4, 5, 0},
        {"effects", 4, 6, 0},
    };
    for (double zoom : {1.0, 2.0}) {
        m_Windows->SetZoom(zoom);
        const std::string size = zoom == 1.0 ? "100" : "200";
        for (const Screen& s : screens) {
            SCOPED_TRACE(s.name);
            if (s.kind == 2)
                m_Arranger.m_Parts[s.part]->m_SoundFilterMode = s.listMode;
            if (s.listMode == 4)
                m_Arranger.m_Parts[s.part]->m_Filters[6][0] = 45;
            CMiruvoView* view = Page(s.kind, s.part);
            ASSERT_NE(nullptr, view);
            const QImage image = Shot(view, "arranger-" + name + "-" + s.name + "-" + size);
            EXPECT_GT(TextPixels(image), 100);
            m_Frame->CloseAllChildFrames();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, ArrangerScreensTest, ::testing::Values(QLModel::QL3, QLModel::QL6),
                         [](const ::testing::TestParamInfo<QLModel>& info) {
                             return std::string(info.param == QLModel::QL3 ? "QL3" : "QL6");
                         });
