// Pictures of the arranger's pages at 100 % and 200 %, for a person to look at (VEXA_SHOTS_DIR);
// without it they still paint, and show their controls' texts.
#include <QApplication>

#include "tests/app/ui/panel/ArrangerPagesSupport.h"

TEST_F(ArrangerPagesTest, ScreensOfThePagesAtBothSizes)
{
    Start(QLModel::QL6, 1);
    for (double zoom : {1.0, 2.0}) {
        m_Windows->SetZoom(zoom);
        const std::string size = zoom == 1.0 ? "100" : "200";
        struct Screen {
            int kind, part;
            const char* name;
        };
        for (const Screen& s : {Screen{2, 16, "main-tone"}, Screen{3, 16, "misc-tone"}, Screen{3, 1, "misc-style"},
                              Screen{4, 0, "mixer-0"}, Screen{4, 1, "mixer-1"}, Screen{4, 2, "mixer-2"},
                              Screen{4, 5, "mixer-5"}, Screen{4, 6, "effects-ql6"}}) {
            CMiruvoView* view = Page(s.kind, s.part);
            ASSERT_NE(nullptr, view) << s.name;
            Shot(view, std::string("arranger-") + s.name + "-" + size);
            m_Frame->CloseAllChildFrames();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}
